// The check of the user's I/O assignments against the atoms they name: a recording
// stand-in that lives between `create_utility` and `destroy_utility`.
#pragma once

#include "host/mem/mem.h"

class CDB_ATOM_NETLIST;
class CMP_FACADE;

class CUT_ATOM_IO_ASSIGNMENT_LEGALITY {
public:
    MEM_CLASS_NEW_DELETE(CUT_ATOM_IO_ASSIGNMENT_LEGALITY)

    // The utility of the compile, created on the first call; null without a facade.
    static CUT_ATOM_IO_ASSIGNMENT_LEGALITY* create_utility(CMP_FACADE* facade);
    // Null when none exists.
    static CUT_ATOM_IO_ASSIGNMENT_LEGALITY* get_utility();
    static void destroy_utility();

    bool work(CDB_ATOM_NETLIST* netlist);

private:
    explicit CUT_ATOM_IO_ASSIGNMENT_LEGALITY(CMP_FACADE* facade) : m_facade(facade) {}
    ~CUT_ATOM_IO_ASSIGNMENT_LEGALITY() = default;

    CMP_FACADE* m_facade;
};
