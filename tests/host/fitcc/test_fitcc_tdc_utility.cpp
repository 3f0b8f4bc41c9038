// The timing utility of a compile and its accessories: a skew analysis exists only once
// installed, and the clock-path marks are those of its edges.
#include <gtest/gtest.h>

#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_tdc_utility.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/tdb/tdb_graph.h"
#include "host/tdc/tdc_accessories.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

// No accessories exist before setup, nor after it; only the creation call installs them, and they
// are the ones the utility returns.
TEST(FitccTdcUtility, MadeOnceOnRequestAndFailable) {
    {
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
        EXPECT_EQ(tdc_get_accessories(), nullptr);
        compile.setup();
        EXPECT_EQ(tdc_get_accessories(), nullptr);
        FITCC_TDC_UTILITY* utility = nullptr;
        // Returns true and fills the out pointer. The flags are the same in every call here.
        EXPECT_TRUE(compile.env()->get_tdc_utility_or_create_if_necessary(0, &utility, false, false, false, true, true,
                                                                           true));
        ASSERT_NE(utility, nullptr);
        FITCC_TDC_UTILITY* again = nullptr;
        // The second call yields the same utility and records no new trace operation, so the last
        // one is still tdc_create_utility.
        compile.env()->get_tdc_utility_or_create_if_necessary(0, &again, false, false, false, true, true, true);
        EXPECT_EQ(again, utility);
        EXPECT_EQ(fitcc_trace_ops().back(), "tdc_create_utility");
        EXPECT_EQ(tdc_get_accessories(), utility->get_accessories());
        EXPECT_EQ(tdc_get_accessories()->get_default_skew_analysis(), nullptr);
    }
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.setup();
    // Set after setup but before the call, host_fail_ops makes the creation fail: the call returns
    // false and utility stays null.
    compile.set_setting("host_fail_ops", "tdc_create_utility");
    FITCC_TDC_UTILITY* utility = nullptr;
    EXPECT_FALSE(compile.env()->get_tdc_utility_or_create_if_necessary(0, &utility, false, false, false, true, true,
                                                                        true));
    EXPECT_EQ(utility, nullptr);
}

TEST(FitccTdcUtility, ClockPathMarksComeFromTheSkewAnalysisEdges) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.setup();
    FITCC_TDC_UTILITY* utility = nullptr;
    compile.env()->get_tdc_utility_or_create_if_necessary(0, &utility, false, false, false, true, true, true);
    TDC_ACCESSORIES* accessories = tdc_get_accessories();
    TDC_SKEW_ANALYSIS* analysis = new TDC_SKEW_ANALYSIS;
    TDB_NODE* a = analysis->add_node(nullptr);
    TDB_NODE* b = analysis->add_node(nullptr);
    // The false argument makes a node without annotation, which the last check reads.
    TDB_NODE* unannotated = analysis->add_node(nullptr, false);
    // Edges get ids 0, 1 and 2 in the order added. Each edge's two flags come back as its entries
    // in the marks' first and second vectors.
    analysis->add_edge(a, b, true, false);
    analysis->add_edge(b, a, false, true);
    analysis->add_edge(a, unannotated, true, true);
    accessories->install_default_skew_analysis(analysis);
    EXPECT_EQ(accessories->get_default_skew_analysis(), analysis);

    // A node's edges in the order they were added.
    std::vector<int> ids;
    for (TDB_EDGE_ITER it(a->get_first_edge()); it.valid(); it.next()) ids.push_back(it.get()->get_id());
    EXPECT_EQ(ids, (std::vector<int>{0, 2}));
    EXPECT_EQ(a->get_first_edge()->get_dst_node(), b);

    TDC_CLOCK_PATH_MARKS* marks = accessories->get_clock_path_marks();
    // Before prepare, both vectors are sized to the three edges and all false.
    EXPECT_EQ(marks->first, (std::vector<bool>{false, false, false}));
    accessories->prepare_clock_path_marks();
    EXPECT_EQ(marks->first, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(marks->second, (std::vector<bool>{false, true, true}));
    // Only one caller can hold the marks at a time: asking again before release_clock_path_marks
    // raises the internal error m_marks == NULL.
    FTK_EXPECT_INTERNAL_ERROR(accessories->get_clock_path_marks(), "m_marks == NULL");
    accessories->release_clock_path_marks(marks);

    // b has an annotation but no atom, so its iterm is nullptr; the unannotated node raises an
    // internal error instead.
    EXPECT_EQ(b->get_atom_iterm(), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(unannotated->get_atom_iterm(), "m_info != 0");
}
