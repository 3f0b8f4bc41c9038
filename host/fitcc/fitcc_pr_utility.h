// Partial reconfiguration: the check of its assignments, the insertion of boundary
// logic at the partitions and the post-fit operations, recording stand-ins ("PR check
// assignments", "PR insert boundary logic", "PR post fit operations"). The environment
// owns the compile's utility.
#pragma once

#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class FITCC_ENV;

enum FITCC_PR_BOUNDARY_DIRECTION : int { FITCC_PR_BOUNDARY_INPUT = 0, FITCC_PR_BOUNDARY_OUTPUT = 1 };

class FITCC_PR_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FITCC_PR_UTILITY)

    // The running compile's utility, which its environment holds from the start; null
    // outside a compile. `create` asks for one to be built when missing.
    static FITCC_PR_UTILITY* get_instance(bool create);

    explicit FITCC_PR_UTILITY(FITCC_ENV* env) : m_env(env) {}

    FITCC_ENV* get_env() const { return m_env; }
    bool check_all_assignments(bool post_messages);
    bool insert_boundary_logic(int direction);
    bool post_fit_operations();
    // Whether a global network may drive the input across the compile's partitions;
    // every input may outside a partial-reconfiguration compile, the only kind the
    // stand-in runs.
    bool is_legal_global_dest(const CDB_ATOM_ITERM* iterm) const;

private:
    FITCC_ENV* m_env;
};
