// The timing accessories: analyses the timing-driven compile keeps beside its timing
// graph. The stand-in computes no timing; a skew analysis exists only where one was
// installed (tests do), and the clock-path marks are those its edges carry.
#pragma once

#include <memory>
#include <vector>

#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class TDB_EDGE;
class TDB_NODE;

// The nodes a skew analysis covers, with their edges; owns both.
class TDC_SKEW_ANALYSIS {
public:
    MEM_CLASS_NEW_DELETE(TDC_SKEW_ANALYSIS)

    TDC_SKEW_ANALYSIS() = default;
    ~TDC_SKEW_ANALYSIS();
    TDC_SKEW_ANALYSIS(const TDC_SKEW_ANALYSIS&) = delete;
    TDC_SKEW_ANALYSIS& operator=(const TDC_SKEW_ANALYSIS&) = delete;

    // A node for `iterm` (may be null); `annotated` false leaves it without timing
    // information.
    TDB_NODE* add_node(CDB_ATOM_ITERM* iterm, bool annotated = true);
    // Edge ids count from 0 in the order edges are added.
    TDB_EDGE* add_edge(TDB_NODE* src, TDB_NODE* dst, bool clock_path_mark, bool clock_path_end_mark);
    // In the order they were added.
    const std::vector<TDB_NODE*>& get_nodes() const { return m_nodes; }
    int get_num_edges() const { return m_num_edges; }

private:
    std::vector<TDB_NODE*> m_nodes;
    int m_num_edges = 0;
};

// Two flags per timing edge, indexed by edge id.
struct TDC_CLOCK_PATH_MARKS {
    MEM_CLASS_NEW_DELETE(TDC_CLOCK_PATH_MARKS)
    std::vector<bool> first;
    std::vector<bool> second;
};

class TDC_ACCESSORIES {
public:
    MEM_CLASS_NEW_DELETE(TDC_ACCESSORIES)

    TDC_ACCESSORIES() = default;
    // Marks a caller never handed back go with the accessories.
    ~TDC_ACCESSORIES() { delete m_marks; }
    TDC_ACCESSORIES(const TDC_ACCESSORIES&) = delete;
    TDC_ACCESSORIES& operator=(const TDC_ACCESSORIES&) = delete;

    // Null unless one was installed.
    TDC_SKEW_ANALYSIS* get_default_skew_analysis() const { return m_skew_analysis.get(); }
    // Takes ownership; replaces an installed one.
    void install_default_skew_analysis(TDC_SKEW_ANALYSIS* analysis) { m_skew_analysis.reset(analysis); }

    // Storage for the marks of every edge of the skew analysis, all clear until
    // prepare_clock_path_marks fills them; hand it back with release_clock_path_marks.
    TDC_CLOCK_PATH_MARKS* get_clock_path_marks();
    // Fills the marks handed out from the skew analysis' edges.
    void prepare_clock_path_marks();
    void release_clock_path_marks(TDC_CLOCK_PATH_MARKS* marks);

private:
    std::unique_ptr<TDC_SKEW_ANALYSIS> m_skew_analysis;
    TDC_CLOCK_PATH_MARKS* m_marks = nullptr;
};

// The accessories of the running compile's timing utility; null while it has none.
TDC_ACCESSORIES* tdc_get_accessories();
