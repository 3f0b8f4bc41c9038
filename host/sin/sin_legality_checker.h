// The host's netlist legality checker, run once before register packing: a recording
// stand-in that lives between `create_utility` and `destroy_utility`.
#pragma once

#include "host/mem/mem.h"

class CDB_ATOM_NETLIST;
class FITCC_ENV;

class SIN_LEGALITY_CHECKER {
public:
    MEM_CLASS_NEW_DELETE(SIN_LEGALITY_CHECKER)

    // The checker of the compile, created on the first call.
    static SIN_LEGALITY_CHECKER* create_utility(FITCC_ENV* env = nullptr);
    // Null when none exists.
    static SIN_LEGALITY_CHECKER* get_utility();
    static void destroy_utility();

    bool work(CDB_ATOM_NETLIST* netlist);

private:
    explicit SIN_LEGALITY_CHECKER(FITCC_ENV* env) : m_env(env) {}
    ~SIN_LEGALITY_CHECKER() = default;

    FITCC_ENV* m_env;
};
