// The toolkit's partial-reconfiguration utility: the flow of a partial-reconfiguration
// compile. The stand-in compiles no such designs, so there is none unless a test
// installs one.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "host/dev/dev_enums.h"

#include "host/cdb/cdb_atom_term.h"
#include "host/mem/mem.h"

class CDB_ATOM_OTERM;

// A routing element that an empty partition's routing keeps for a named net: the
// element's kind and its x, y, sub-location and index, as the route data's GIDs are
// looked up.
class YTK_EMPTY_UTIL_RESERVED_RR_NODE {
public:
    MEM_CLASS_NEW_DELETE(YTK_EMPTY_UTIL_RESERVED_RR_NODE)

    YTK_EMPTY_UTIL_RESERVED_RR_NODE(DEV_ELEMENT_ENUM element, int x, int y, int sub_location, int index,
                                    const std::string& net_name)
        : m_element(element),
          m_x(static_cast<unsigned short>(x)),
          m_y(static_cast<unsigned short>(y)),
          m_sub_location(static_cast<unsigned short>(sub_location)),
          m_index(static_cast<unsigned short>(index)),
          m_net_name(net_name) {}

    void get_data(DEV_ELEMENT_ENUM* element, unsigned short* x, unsigned short* y, unsigned short* sub_location,
                  unsigned short* index) const {
        *element = m_element;
        *x = m_x;
        *y = m_y;
        *sub_location = m_sub_location;
        *index = m_index;
    }
    // The hierarchical name of the net the element is kept for.
    const std::string& get_net_name() const { return m_net_name; }

private:
    DEV_ELEMENT_ENUM m_element;
    unsigned short m_x, m_y, m_sub_location, m_index;
    std::string m_net_name;
};

using YTK_RESERVED_RR_NODE_VECTOR = std::vector<YTK_EMPTY_UTIL_RESERVED_RR_NODE*>;

class YTK_PR_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(YTK_PR_UTILITY)

    // The compile's utility; null outside a partial-reconfiguration compile. `create`
    // asks for one only where such a compile runs.
    static YTK_PR_UTILITY* get_instance(bool create);
    // The caller keeps the utility and takes it out again (null) before destroying it.
    static void set_instance(YTK_PR_UTILITY* utility);

    YTK_PR_UTILITY() = default;
    ~YTK_PR_UTILITY();
    YTK_PR_UTILITY(const YTK_PR_UTILITY&) = delete;
    YTK_PR_UTILITY& operator=(const YTK_PR_UTILITY&) = delete;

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
    // A user promotion of the signal that must stay even without destinations.
    bool is_forced_promotion(const CDB_ATOM_OTERM* oterm) const;
    void force_promotion(const CDB_ATOM_OTERM* oterm);

    // Whether the reserved routing of empty partitions is left out of this compile: it is
    // when the flow has no empty partition to keep routing for.
    bool skip_reserved_rr_nodes() const { return m_skip_reserved_rr_nodes; }
    void set_skip_reserved_rr_nodes(bool skip) { m_skip_reserved_rr_nodes = skip; }
    // The routing elements kept for named nets; the utility owns the entries, which the
    // host's PR utility fills in when asked.
    YTK_RESERVED_RR_NODE_VECTOR* get_reserved_rr_nodes() { return &m_reserved_rr_nodes; }
    // Whether the compile writes routing constraints for its global signals: a base
    // revision compile of a partial-reconfiguration flow does, for the revisions after it.
    bool needs_routing_constraints_for_global_signals() const { return m_pr_flow && m_base_revision; }
    // The receiver of the routing constraints that keep the global signals' routing for
    // the revisions after this compile; each text handed over replaces the one before.
    void set_routing_constraints_for_global_signals(const std::string& text) {
        m_global_signal_routing_constraints = text;
        ++m_num_routing_constraint_texts;
    }
    const std::string& get_routing_constraints_for_global_signals() const { return m_global_signal_routing_constraints; }
    // How many texts were handed over.
    int get_num_routing_constraint_texts() const { return m_num_routing_constraint_texts; }

private:
    bool m_skip_reserved_rr_nodes = false;
    YTK_RESERVED_RR_NODE_VECTOR m_reserved_rr_nodes;
    bool m_pr_flow = false;
    bool m_base_revision = false;
    bool m_already_promoted_exemption = false;
    bool m_notify_unloaded_clkbufs = false;
    std::set<CDB_TERM_KEY> m_forced_promotions;
    std::string m_global_signal_routing_constraints;
    int m_num_routing_constraint_texts = 0;
};
