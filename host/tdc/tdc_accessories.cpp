/*
 * Builds a skew analysis's node and edge graph, and runs the clock-path mark store that
 * TDC_ACCESSORIES lends out. The analysis owns its nodes and numbers edges 0, 1, 2… as they are
 * added. The accessories hand out at most one mark store at a time, sized by that edge count. The
 * expected order is get_clock_path_marks, then prepare_clock_path_marks to copy each edge's two
 * marks in by edge id, then release_clock_path_marks. tdc_get_accessories reaches the accessories
 * through the global environment.
 */
#include "host/tdc/tdc_accessories.h"

#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_tdc_utility.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/msg/msg.h"
#include "host/tdb/tdb_graph.h"

TDC_SKEW_ANALYSIS::~TDC_SKEW_ANALYSIS() {
    for (TDB_NODE* node : m_nodes) delete node;
}

TDB_NODE* TDC_SKEW_ANALYSIS::add_node(CDB_ATOM_ITERM* iterm, bool annotated) {
    // A node's id is its index in m_nodes, so the first node added gets 0.
    m_nodes.push_back(new TDB_NODE(static_cast<int>(m_nodes.size()), iterm, annotated));
    return m_nodes.back();
}

TDB_EDGE* TDC_SKEW_ANALYSIS::add_edge(TDB_NODE* src, TDB_NODE* dst, bool clock_path_mark, bool clock_path_end_mark) {
    if (src == nullptr || dst == nullptr) MSG_INTERNAL_ERROR::report("src && dst", "TDC", __FILE__, __LINE__);
    // The post-increment makes edge ids dense from 0, so they index the mark vectors directly.
    TDB_EDGE* edge = new TDB_EDGE(m_num_edges++, dst, clock_path_mark, clock_path_end_mark);
    src->add_edge(edge);
    return edge;
}

TDC_CLOCK_PATH_MARKS* TDC_ACCESSORIES::get_clock_path_marks() {
    // A second request while a store is still out is reported as an internal error.
    if (m_marks != nullptr) MSG_INTERNAL_ERROR::report("m_marks == NULL", "TDC", __FILE__, __LINE__);
    m_marks = new TDC_CLOCK_PATH_MARKS;
    // Without a skew analysis both vectors are empty; with 3 edges each holds 3 false flags.
    const size_t num_edges = m_skew_analysis != nullptr ? static_cast<size_t>(m_skew_analysis->get_num_edges()) : 0;
    m_marks->first.assign(num_edges, false);
    m_marks->second.assign(num_edges, false);
    return m_marks;
}

void TDC_ACCESSORIES::prepare_clock_path_marks() {
    fitcc_trace_note("tdc_prepare_clock_path_marks");
    // The trace note is recorded even when there is nothing to fill.
    if (m_marks == nullptr || m_skew_analysis == nullptr) return;
    for (const TDB_NODE* node : m_skew_analysis->get_nodes()) {
        for (TDB_EDGE_ITER it(node->get_first_edge()); it.valid(); it.next()) {
            const size_t id = static_cast<size_t>(it.get()->get_id());
            // Mark 0 goes to first and mark 1 to second.
            m_marks->first[id] = it.get()->get_mark(0);
            m_marks->second[id] = it.get()->get_mark(1);
        }
    }
}

void TDC_ACCESSORIES::release_clock_path_marks(TDC_CLOCK_PATH_MARKS* marks) {
    // Only the store this object handed out may come back.
    if (marks != m_marks) MSG_INTERNAL_ERROR::report("marks == m_marks", "TDC", __FILE__, __LINE__);
    delete m_marks;
    m_marks = nullptr;
}

TDC_ACCESSORIES* tdc_get_accessories() {
    const FITCC_ENV* env = FITCC_ENV::s_env;
    // Null when either the environment or its timing utility is missing.
    FITCC_TDC_UTILITY* utility = env != nullptr ? env->get_tdc_utility() : nullptr;
    return utility != nullptr ? utility->get_accessories() : nullptr;
}
