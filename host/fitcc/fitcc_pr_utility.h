// Partial reconfiguration: the check of its assignments, the insertion of boundary
// logic at the partitions and the post-fit operations, recording stand-ins ("PR check
// assignments", "PR insert boundary logic", "PR post fit operations"). The environment
// owns the compile's utility.
#pragma once

#include <set>

#include "host/cdb/cdb_atom_term.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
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

    // Whether the compile is a partial-reconfiguration compile: never in the stand-in's
    // own flow; a test may make it one.
    bool is_pr_compile() const { return m_pr_compile; }
    void set_pr_compile(bool pr_compile) { m_pr_compile = pr_compile; }
    // Whether a clock driver may carry the signal without crossing a reconfigurable
    // partition's boundary: always outside a partial-reconfiguration compile; inside one
    // for every signal not refused.
    bool is_global_promotion_allowed(const CDB_ATOM_OTERM* oterm) const;
    void refuse_global_promotion(const CDB_ATOM_OTERM* oterm);
    // A wire logic cell of the boundary logic: in a partial-reconfiguration compile the
    // cells the boundary insertion marked (atom bit 54).
    bool is_boundary_wire(const CDB_ATOM_NODE* atom) const;
    // Whether the boundary logic is an OR gate followed by a wire cell rather than a
    // wire cell alone.
    bool uses_or_gate_boundary_logic() const { return m_or_gate_boundary_logic; }
    void set_or_gate_boundary_logic(bool or_gate) { m_or_gate_boundary_logic = or_gate; }

private:
    FITCC_ENV* m_env;
    bool m_pr_compile = false;
    bool m_or_gate_boundary_logic = false;
    // Refused output terminals: atom id, port type, bit.
    std::set<CDB_TERM_KEY> m_refused_promotions;
};
