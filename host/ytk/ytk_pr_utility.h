// The toolkit's partial-reconfiguration utility: the flow of a partial-reconfiguration
// compile. The stand-in compiles no such designs, so there is none unless a test
// installs one.
#pragma once

#include <set>

#include "host/cdb/cdb_atom_term.h"
#include "host/mem/mem.h"

class CDB_ATOM_OTERM;

class YTK_PR_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(YTK_PR_UTILITY)

    // The compile's utility; null outside a partial-reconfiguration compile. `create`
    // asks for one only where such a compile runs.
    static YTK_PR_UTILITY* get_instance(bool create);
    // The caller keeps the utility and takes it out again (null) before destroying it.
    static void set_instance(YTK_PR_UTILITY* utility);

    // A partial-reconfiguration flow, and within it the compile of the base revision.
    bool is_pr_flow() const { return m_pr_flow; }
    bool is_base_revision_compile() const { return m_base_revision; }
    void set_flow(bool pr_flow, bool base_revision) {
        m_pr_flow = pr_flow;
        m_base_revision = base_revision;
    }

    // A signal the user promoted that is already carried by a clock driver keeps it even
    // where the partitions would refuse it.
    bool is_already_promoted_exemption_enabled() const { return m_already_promoted_exemption; }
    void set_already_promoted_exemption(bool enabled) { m_already_promoted_exemption = enabled; }
    // Whether the boundary ports are told of a clock buffer inserted without destinations.
    bool notifies_boundary_of_unloaded_clkbufs() const { return m_notify_unloaded_clkbufs; }
    void set_notifies_boundary_of_unloaded_clkbufs(bool notify) { m_notify_unloaded_clkbufs = notify; }
    // A user promotion of the signal that must stay even without destinations.
    bool is_forced_promotion(const CDB_ATOM_OTERM* oterm) const;
    void force_promotion(const CDB_ATOM_OTERM* oterm);

private:
    bool m_pr_flow = false;
    bool m_base_revision = false;
    bool m_already_promoted_exemption = false;
    bool m_notify_unloaded_clkbufs = false;
    std::set<CDB_TERM_KEY> m_forced_promotions;
};
