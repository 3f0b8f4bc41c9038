// The memory-interface module's queries of I/O clusters, pads and DQS logic blocks, on
// a memory interface whose clusters the I/O module made and whose blocks and links are
// made by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "fitter/h/fpp_module_export.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;

const FTK_TEST_MINT_INTERFACE_OPTIONS NO_LINKS = {true, false, {"cps0", "cps1"}};

// Runs the DQS-block query into a fresh vector, because the query raises the "io_cells.empty()"
// internal error when handed a filled one. It returns the cluster names, so each check compares
// both membership and order.
STRINGS ios(INTERFACE& t, FPP_CELL* block, FTK_PATH_TO_FOLLOW path) {
    std::vector<FPP_CELL*> io_cells;
    t.mint()->get_dq_dqs_ios_from_dqslb(block, path, io_cells);
    return INTERFACE::names(io_cells);
}

// The four DQ clusters in the order every query here reports them. The strobe cluster is left out,
// so a test prepends "dqs~CLUSTER" itself when the strobe is expected first.
const STRINGS ALL_DQ = {"dq0~CLUSTER", "dq1~CLUSTER", "dq2~CLUSTER", "dq3~CLUSTER"};

}  // namespace

// Checks how the strobe-bus, negative-bus and DQSSIGS paths read the block's links. The order of
// steps matters: each link added here stays in place for every later check in this test.
TEST(FtkModuleMintDqsQueries, StrobeAndBusPathsFollowTheLinks) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* block = t.block();
    STRINGS expected = {"dqs~CLUSTER"};
    // The expected list is the strobe first, then dq0 to dq3. On the DQSBUS path the strobe is
    // found through its DQSIN link, and the DQ clusters through the bus links.
    expected.insert(expected.end(), ALL_DQ.begin(), ALL_DQ.end());
    EXPECT_EQ(ios(t, block, FTK_PATH_DQSBUS), expected);
    // No strobe input on the negative side: its bus is not looked at.
    t.link(block, mint->N_DQSBUS, t.cluster("dq2"), mint->N_DQSBUS);
    // The N_DQSBUS link to dq2 exists now, but nothing feeds the block's N_DQSIN yet, so the
    // negative path yields nothing at all.
    EXPECT_TRUE(ios(t, block, FTK_PATH_N_DQSBUS).empty());
    // A bus link back to the strobe lists it once, first.
    t.link(block, mint->DQSBUS, t.cluster("dqs"), mint->DQSBUS);
    // The new bus link makes the strobe reachable a second time. The unchanged expectation shows
    // that a cluster already listed is not added again and keeps its first place.
    EXPECT_EQ(ios(t, block, FTK_PATH_DQSBUS), expected);
    // DQSSIGS in link order, the strobe's link made first.
    EXPECT_EQ(ios(t, block, FTK_PATH_DQSSIGS), expected);
    EXPECT_TRUE(t.capture().internal_errors().empty());

    // With dq3 feeding N_DQSIN, the negative path comes alive. It lists the strobe input dq3
    // first, then dq2 from the N_DQSBUS link made earlier.
    t.link(t.cluster("dq3"), mint->DATAOUT, block, mint->N_DQSIN);
    EXPECT_EQ(ios(t, block, FTK_PATH_N_DQSBUS), (STRINGS{"dq3~CLUSTER", "dq2~CLUSTER"}));

    // The output vector must start empty. A vector already holding the block trips the
    // precondition before any link is read.
    std::vector<FPP_CELL*> not_empty = {block};
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dq_dqs_ios_from_dqslb(block, FTK_PATH_DQSSIGS, not_empty),
                              "io_cells.empty()");
    std::vector<FPP_CELL*> io_cells;
    // The starting cell must be a DQS logic block. A cluster is rejected by the same assertion
    // that also guards a null cell.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dq_dqs_ios_from_dqslb(t.cluster("dq0"), FTK_PATH_DQSSIGS, io_cells),
                              "dqslb_cell && dqslb_cell->type() == DQS_LOGIC_BLOCK");
    // A value outside the named paths reaches the query's fallback case and reports an unexpected
    // path.
    FTK_EXPECT_INTERNAL_ERROR(
        mint->get_dq_dqs_ios_from_dqslb(block, static_cast<FTK_PATH_TO_FOLLOW>(4), io_cells),
        "Unexpected PATH to follow");
}

// Each case breaks one rule of the link layout and names the assertion it trips. Paths that fail
// nowhere else are covered here.
TEST(FtkModuleMintDqsQueries, BrokenLinksOfTheStrobeAndBusPaths) {
    // One broken layout: a label for the trace, the path to query, a function that adds the bad
    // link, and the expected assertion text.
    struct CASE {
        const char* name;
        FTK_PATH_TO_FOLLOW path;
        void (*add)(INTERFACE& t);
        const char* condition;
    };
    const CASE cases[] = {
        {"two strobes", FTK_PATH_DQSBUS,
         [](INTERFACE& t) { t.link(t.cluster("dq0"), t.mint()->DATAOUT, t.block(), t.mint()->DQSIN); },
         "links_busin.size() == 1"},
        {"strobe not a cluster", FTK_PATH_N_DQSBUS,
         [](INTERFACE& t) { t.link(t.group(), t.mint()->DATAOUT, t.block(), t.mint()->N_DQSIN); },
         "dqs_io && dqs_io->type() == IO_CLUSTER"},
        {"bus to a block", FTK_PATH_DQSBUS,
         [](INTERFACE& t) { t.link(t.block(), t.mint()->DQSBUS, t.group(), t.mint()->DQSBUS); },
         "dq_io && dq_io->type() == IO_CLUSTER"},
        {"DQSSIGS into the block", FTK_PATH_DQSSIGS,
         [](INTERFACE& t) { t.link(t.cluster("dq0"), t.mint()->DQSSIGS, t.block(), t.mint()->DQSSIGS); },
         "l.src() == dqslb_cell"},
        {"DQSSIGS to a block", FTK_PATH_DQSSIGS,
         [](INTERFACE& t) { t.link(t.block(), t.mint()->DQSSIGS, t.group(), t.mint()->DQSSIGS); },
         "io->type() == IO_CLUSTER"},
    };
    // Every case builds its own interface. Without that, links from earlier cases would pile up,
    // and a later case could trip an earlier case's assertion instead of its own.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK);
        ASSERT_NE(t.mint(), nullptr);
        c.add(t);
        std::vector<FPP_CELL*> io_cells;
        FTK_EXPECT_INTERNAL_ERROR(t.mint()->get_dq_dqs_ios_from_dqslb(t.block(), c.path, io_cells), c.condition);
    }
}

TEST(FtkModuleMintDqsQueries, ClockPhaseSelectPathWalksTheNetlist) {
    // A core register on the termination control of dq2, clocked by cps1.
    const auto edit = [](DESIGN_BUILDER& b) {
        // The flip-flop drives dq2's dynamic termination control and is clocked from cps1's phase
        // output. dq2 is therefore reachable from cps1 only through this extra register.
        CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, "dq2~oct_ff");
        b.connect(b.atom("cps1"), DB_OPORT_PHASE_CLKOUT, ff, DB_IPORT_CLK);
        b.connect(ff, DB_OPORT_Q, b.atom("dq2~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
    };
    {
        // With both clock phase selects present, the path has to merge the clusters that each
        // select reaches.
        INTERFACE t(DEV_FAMILY_DRALEN, NO_LINKS, edit);
        FTK_MODULE_MINT* mint = t.mint();
        ASSERT_NE(mint, nullptr);
        // The termination registers are outside every cluster.
        EXPECT_EQ(mint->get_io_cluster(t.atom("dq0~oct_ddio")), nullptr);
        EXPECT_EQ(mint->get_io_cluster(t.atom("dq2~oct_ff")), nullptr);
        EXPECT_EQ(mint->get_io_cluster(t.atom("dq1~ddio_oe")), t.cluster("dq1"));
        // dq0 and dq1 are clocked by both selects and listed once; the clusters in id order.
        EXPECT_EQ(ios(t, t.block(), FTK_PATH_CLK_PHASE_SELECT), ALL_DQ);
        // Without clock phase selects: nothing.
        FPP_CELL* empty = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_1", nullptr);
        EXPECT_TRUE(ios(t, empty, FTK_PATH_CLK_PHASE_SELECT).empty());
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
    // cps1 alone: dq1 through its output-enable register, dq0 through a DDIO output and
    // a delay chain, dq2 through a flip-flop.
    INTERFACE t(DEV_FAMILY_DRALEN, {true, false, {"cps1"}}, edit);
    ASSERT_NE(t.mint(), nullptr);
    EXPECT_EQ(ios(t, t.block(), FTK_PATH_CLK_PHASE_SELECT), (STRINGS{"dq0~CLUSTER", "dq1~CLUSTER", "dq2~CLUSTER"}));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

// Covers telling strobe clusters apart, finding a cluster's pads, and finding the strobe pad from
// any cell in or near the DQ group.
TEST(FtkModuleMintDqsQueries, StrobeClustersAndTheirPads) {
    INTERFACE t(DEV_FAMILY_MIRTEL);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* dqs = t.cluster("dqs");
    FPP_CELL* dq0 = t.cluster("dq0");
    // is_io_cluster_dqs is static. It holds for the cluster whose DATAOUT feeds a block's DQSIN,
    // and gives false for plain DQ clusters, null, and non-cluster cells.
    EXPECT_TRUE(FTK_MODULE_MINT::is_io_cluster_dqs(dqs));
    EXPECT_FALSE(FTK_MODULE_MINT::is_io_cluster_dqs(dq0));
    EXPECT_FALSE(FTK_MODULE_MINT::is_io_cluster_dqs(nullptr));
    EXPECT_FALSE(FTK_MODULE_MINT::is_io_cluster_dqs(t.block()));
    EXPECT_FALSE(mint->is_io_cluster_cq_b(dqs));
    EXPECT_FALSE(mint->is_io_cluster_cq_b(dq0));
    // A cluster feeding the block's N_DQSIN counts as cq_b. It still fails the strobe test, so the
    // two tests split on which block port the cluster feeds.
    t.link(t.cluster("dq3"), mint->DATAOUT, t.block(), mint->N_DQSIN);
    EXPECT_TRUE(mint->is_io_cluster_cq_b(t.cluster("dq3")));
    EXPECT_FALSE(FTK_MODULE_MINT::is_io_cluster_dqs(t.cluster("dq3")));

    // neg starts out holding dq0, so the next check shows that a one-pad cluster overwrites it
    // with null rather than leaving it as it was.
    FPP_CELL* pos = nullptr;
    FPP_CELL* neg = dq0;
    // The strobe cluster's pair comes back as positive and negative, "dqs" then "dqs_n".
    mint->get_pad_cells_from_io_cluster(dqs, &pos, &neg);
    EXPECT_EQ(pos, t.cell("dqs"));
    EXPECT_EQ(neg, t.cell("dqs_n"));
    mint->get_pad_cells_from_io_cluster(dq0, &pos, &neg);
    EXPECT_EQ(pos, t.cell("dq0"));
    EXPECT_EQ(neg, nullptr);
    // Null output pointers are accepted. The empty error list checked further down shows this
    // raises no internal error.
    mint->get_pad_cells_from_io_cluster(dq0, nullptr, nullptr);

    // get_dqs_pad_atom gives the strobe's positive pad atom, and null for a non-strobe cluster or
    // a null cell.
    EXPECT_EQ(mint->get_dqs_pad_atom(dqs), t.atom("dqs"));
    EXPECT_EQ(mint->get_dqs_pad_atom(dq0), nullptr);
    EXPECT_EQ(mint->get_dqs_pad_atom(nullptr), nullptr);

    // The group is its own DQ group; a member finds its group's strobe.
    EXPECT_EQ(mint->get_dqs_pad_cell(t.group()), t.cell("dqs"));
    EXPECT_EQ(mint->get_dqs_pad_cell(dq0), t.cell("dqs"));
    // A cell inside the group, here the clock phase select, also resolves to the strobe pad.
    EXPECT_EQ(mint->get_dqs_pad_cell(t.cell("cps0")), t.cell("dqs"));
    EXPECT_EQ(mint->get_dqs_pad_cell(dqs), t.cell("dqs"));
    EXPECT_EQ(mint->get_dqs_pad_cell(nullptr), nullptr);
    // A block added with no parent belongs to no group, so it finds no strobe pad.
    FPP_CELL* outside = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_1", nullptr);
    EXPECT_EQ(mint->get_dqs_pad_cell(outside), nullptr);
    // The PHY's cell holds the group but is not inside it.
    ASSERT_NE(t.hmcphy(), nullptr);
    EXPECT_EQ(mint->get_dqs_pad_cell(t.hmcphy()), nullptr);
    // lfifo, unlike the PHY cell, resolves to the strobe pad.
    EXPECT_EQ(mint->get_dqs_pad_cell(t.cell("lfifo")), t.cell("dqs"));
    EXPECT_TRUE(t.capture().internal_errors().empty());

    // The strobe's DATAOUT may feed one block only.
    t.link(dqs, mint->DATAOUT, outside, mint->DQSIN);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_MINT::is_io_cluster_dqs(dqs), "dqs_out_link.size() == 1");
    FTK_EXPECT_INTERNAL_ERROR(mint->is_io_cluster_cq_b(dqs), "dqs_out_link.size() == 1");
}

// Covers clusters with no pads, two unmarked pads, or three pads, plus the rule that a strobe
// cluster needs a positive pad.
TEST(FtkModuleMintDqsQueries, PadCountsOfAClusterOtherThanOneOrAPair) {
    INTERFACE t(DEV_FAMILY_TORVIK, NO_LINKS);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // A group without a strobe cluster has no strobe pad.
    EXPECT_EQ(mint->get_dqs_pad_cell(t.group()), nullptr);

    FPP_CELL* two = t.add_cell(mint->IO_CLUSTER, "two~CLUSTER", nullptr);
    t.add_cell(mint->IO_PAD, "two_a", two);
    // The second pad sits under an intermediate cell, so the pad search must look below the
    // cluster's direct children.
    FPP_CELL* pads = t.add_cell(mint->TYPE, "pads", two);
    FPP_CELL* second = t.add_cell(mint->IO_PAD, "two_b", pads);
    FPP_CELL* pos = nullptr;
    FPP_CELL* neg = nullptr;
    // Two pads with no NEGATIVE_PAD requirement on either cannot be split into a pair.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_pad_cells_from_io_cluster(two, &pos, &neg),
                              "Couldnt find negative pad in cluster");
    // The first of the pair with the requirement is the negative one, at any depth.
    second->add_requirement(FPP_REQUIREMENT(mint->NEGATIVE_PAD, FPP_NULL, 1, 0));
    // Once the nested pad carries the requirement, it is returned as negative and the other pad as
    // positive.
    mint->get_pad_cells_from_io_cluster(two, &pos, &neg);
    EXPECT_EQ(pos, t.cell("two_a"));
    EXPECT_EQ(neg, second);

    // A cluster with no pads reports the same message as one with three. Either count is an error.
    FPP_CELL* none = t.add_cell(mint->IO_CLUSTER, "none~CLUSTER", nullptr);
    FTK_EXPECT_INTERNAL_ERROR(mint->get_pad_cells_from_io_cluster(none, &pos, &neg),
                              "More than 2 pads associated with an I/O cluster");
    t.add_cell(mint->IO_PAD, "third", two);
    FTK_EXPECT_INTERNAL_ERROR(mint->get_pad_cells_from_io_cluster(two, &pos, &neg),
                              "More than 2 pads associated with an I/O cluster");
    // The cluster argument is type-checked, so a DQS logic block is rejected.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_pad_cells_from_io_cluster(t.block(), &pos, &neg),
                              "io_cluster_cell && io_cluster_cell->type() == IO_CLUSTER");
    // A strobe cluster must have a positive pad.
    t.link(none, mint->DATAOUT, t.block(), mint->DQSIN);
    // Linking the padless cluster to DQSIN makes it a strobe. Looking up its pad atom then fails
    // inside the pad search.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_pad_atom(none), "More than 2 pads associated with an I/O cluster");
}

// get_nearest_dqslb_cell finds the block either by ancestry or through a DQSSIGS link. get_io_cell
// and get_dqslb_cell return the enclosing cluster or block of a cell, and null when there is none.
TEST(FtkModuleMintDqsQueries, NearestBlockOfACell) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    EXPECT_EQ(mint->get_nearest_dqslb_cell(nullptr), nullptr);
    EXPECT_EQ(mint->get_nearest_dqslb_cell(t.cell("cps0")), t.block());
    EXPECT_EQ(mint->get_nearest_dqslb_cell(t.block()), t.block());
    EXPECT_EQ(mint->get_nearest_dqslb_cell(t.cluster("dq2")), t.block());
    EXPECT_EQ(mint->get_nearest_dqslb_cell(t.cell("dq2~output")), t.block());
    // The group holds the block but is neither inside it nor reached by DQSSIGS, so it gives null.
    EXPECT_EQ(mint->get_nearest_dqslb_cell(t.group()), nullptr);
    EXPECT_EQ(mint->get_io_cell(t.cell("dq2~output")), t.cluster("dq2"));
    EXPECT_EQ(mint->get_io_cell(nullptr), nullptr);
    EXPECT_EQ(mint->get_dqslb_cell(t.cell("dqs_config")), t.block());
    EXPECT_EQ(mint->get_dqslb_cell(nullptr), nullptr);
    // dq0 is not inside the block, so get_dqslb_cell, unlike get_nearest_dqslb_cell, gives null
    // for it.
    EXPECT_EQ(mint->get_dqslb_cell(t.cluster("dq0")), nullptr);

    // A cluster that no DQSSIGS link reaches has none.
    FPP_CELL* lone = t.add_cell(mint->IO_CLUSTER, "lone~CLUSTER", nullptr);
    EXPECT_EQ(mint->get_nearest_dqslb_cell(lone), nullptr);
    EXPECT_TRUE(t.capture().internal_errors().empty());

    FPP_CELL* second = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_1", nullptr);
    t.link(second, mint->DQSSIGS, t.cluster("dq2"), mint->DQSSIGS);
    // A second block also driving dq2's DQSSIGS gives two candidate blocks, and the single-block
    // rule fails.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_nearest_dqslb_cell(t.cluster("dq2")), "dqslb == NULL");
    t.link(second, mint->DQSBUS, lone, mint->DQSSIGS);
    // A link arriving on lone's DQSSIGS port from the block's DQSBUS port is rejected by the
    // source-port check.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_nearest_dqslb_cell(lone), "link.src_port() == DQSSIGS");
    t.link(t.group(), mint->DQSSIGS, t.cluster("dq3"), mint->DQSSIGS);
    // A DQSSIGS link from the group, which is not a block, also counts toward that rule and fails
    // it.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_nearest_dqslb_cell(t.cluster("dq3")), "dqslb == NULL");
    FPP_CELL* inside = t.add_cell(mint->IO_CLUSTER, "inside~CLUSTER", t.block());
    // A cluster placed inside a block has the block both as an ancestor and through being a
    // cluster, which the query forbids.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_nearest_dqslb_cell(inside), "!dqslb || !io");
}

// get_dqs_config_for_io uses the configuration of the block linked by DQSSIGS. With no such link,
// or a block that has no configuration, it walks the netlist for a delay chain set by the
// configuration.
TEST(FtkModuleMintDqsQueries, DqsConfigurationOfAnIo) {
    // A pseudo-differential output "ck" whose splitter takes the termination control
    // from a delay chain the configuration sets; its buffer's control is the splitter.
    INTERFACE t(DEV_FAMILY_TORVIK, NO_LINKS, [](DESIGN_BUILDER& b) {
        // The splitter sits between the delay chain and ck's output buffer. Finding the
        // configuration for ck therefore needs a walk past one more atom than for dq0.
        CDB_ATOM_NODE* splitter = b.add_atom(CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, "ck~splitter");
        for (const char* pin : {"ck", "ck_n"}) {
            CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (std::string(pin) + "~output").c_str());
            CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, pin);
            b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
        }
        b.connect(splitter, DB_OPORT_BUFFER_OUT, b.atom("ck~output"), DB_IPORT_BUFFER_IN);
        b.connect(splitter, DB_OPORT_BUFFER_OUT_BAR, b.atom("ck_n~output"), DB_IPORT_BUFFER_IN);
        b.connect(splitter, DB_OPORT_BUFFER_OUT, b.atom("ck~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
        CDB_ATOM_NODE* dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "ck~oct_dc");
        b.connect(dc, DB_OPORT_DATAOUT, splitter, DB_IPORT_DYNAMICTERMINATIONCONTROL);
        b.connect(b.atom("dqs_config"), DB_OPORT_CONFIGOUT, dc, DB_IPORT_DELAYCTRLIN);
        // dq3's termination control tied: connected, driven by nothing.
        b.tie_to_gnd(b.atom("dq3~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
        // dq2's delay chain takes its setting from a DLL.
        CDB_ATOM_NODE* dll = b.add_atom(CDB_ATOM_BASIC_DLL, "dll");
        // dq2's delay chain is set by the DLL, not by the configuration, so its netlist walk finds
        // nothing.
        CDB_ATOM_NODE* dc2 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dq2~oct_dc");
        b.connect(dc2, DB_OPORT_DATAOUT, b.atom("dq2~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
        b.connect(dll, DB_OPORT_DELAYCTRLOUT, dc2, DB_IPORT_DELAYCTRLIN);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* dqs_config = t.cell("dqs_config");
    ASSERT_NE(dqs_config, nullptr);
    // Unlinked: dq0's termination delay chain takes its setting from the configuration.
    EXPECT_EQ(mint->get_dqs_config_for_io(t.cluster("dq0")), dqs_config);
    // dq1, the strobe, dq2 and dq3, whose control is tied with no driver, give null while
    // unlinked.
    EXPECT_EQ(mint->get_dqs_config_for_io(t.cluster("dq1")), nullptr);
    EXPECT_EQ(mint->get_dqs_config_for_io(t.cluster("dqs")), nullptr);
    EXPECT_EQ(mint->get_dqs_config_for_io(t.cluster("ck")), dqs_config);
    EXPECT_EQ(mint->get_dqs_config_for_io(t.cluster("dq2")), nullptr);
    EXPECT_EQ(mint->get_dqs_config_for_io(t.cluster("dq3")), nullptr);

    // A block without a configuration falls back on the netlist too.
    FPP_CELL* bare = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_1", nullptr);
    t.link(bare, mint->DQSSIGS, t.cluster("dq0"), mint->DQSSIGS);
    t.link(bare, mint->DQSSIGS, t.cluster("dq1"), mint->DQSSIGS);
    EXPECT_EQ(mint->get_dqs_config_for_io(t.cluster("dq0")), dqs_config);
    EXPECT_EQ(mint->get_dqs_config_for_io(t.cluster("dq1")), nullptr);
    // Through DQSSIGS, the block's own configuration, whatever the netlist says.
    t.link(t.block(), mint->DQSSIGS, t.cluster("dq2"), mint->DQSSIGS);
    // Linked to the block that owns the configuration, dq2 gets it even though its netlist leads
    // to a DLL.
    EXPECT_EQ(mint->get_dqs_config_for_io(t.cluster("dq2")), dqs_config);
    EXPECT_TRUE(t.capture().internal_errors().empty());

    t.link(t.block(), mint->DQSSIGS, t.cluster("dq1"), mint->DQSSIGS);
    // dq1 is now reached by DQSSIGS from two blocks, which breaks the one-link rule.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_config_for_io(t.cluster("dq1")), "links.size() == 1");
    t.link(t.group(), mint->DQSSIGS, t.cluster("dq3"), mint->DQSSIGS);
    // A DQSSIGS link from the group is accepted as a link, then rejected because its source is not
    // a block.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_config_for_io(t.cluster("dq3")),
                              "dqslb_cell && dqslb_cell->type() == DQS_LOGIC_BLOCK");
    // The argument must be a cluster. A block fails the first check.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_config_for_io(t.block()),
                              "io_cluster && io_cluster->type() == IO_CLUSTER");
}

// get_io_cells_driven_by_dqs_port lists the clusters a block drives on one port.
// get_io_cells_driven_by_dqssigs returns the same list as that port query on DQSSIGS.
TEST(FtkModuleMintDqsQueries, ClustersDrivenByABlockPort) {
    INTERFACE t(DEV_FAMILY_DRALEN);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* block = t.block();
    // Links into the block on the port, and to cells other than clusters, are skipped.
    t.link(t.cluster("dq0"), mint->DQSSIGS, block, mint->DQSSIGS);
    t.link(block, mint->DQSSIGS, t.group(), mint->DQSSIGS);
    std::vector<FPP_CELL*> io_cells;
    // On the Dralen interface, DQSSIGS reaches the strobe and all DQ clusters. The two added links
    // add nothing: one runs into the block, and the other leads to the group.
    mint->get_io_cells_driven_by_dqssigs(block, io_cells);
    STRINGS expected = {"dqs~CLUSTER"};
    expected.insert(expected.end(), ALL_DQ.begin(), ALL_DQ.end());
    EXPECT_EQ(INTERFACE::names(io_cells), expected);
    io_cells.clear();
    // DQSBUS leaves the strobe out. Unlike the DQSBUS path, this query does not add the cluster
    // feeding DQSIN.
    mint->get_io_cells_driven_by_dqs_port(block, io_cells, mint->DQSBUS);
    EXPECT_EQ(INTERFACE::names(io_cells), ALL_DQ);
    io_cells.clear();
    mint->get_io_cells_driven_by_dqs_port(block, io_cells, mint->N_DQSBUS);
    EXPECT_TRUE(io_cells.empty());
    EXPECT_TRUE(t.capture().internal_errors().empty());

    // The checks in their order: each case breaks its own and every later one.
    std::vector<FPP_CELL*> full = {block};
    FTK_EXPECT_INTERNAL_ERROR(mint->get_io_cells_driven_by_dqs_port(nullptr, full, mint->DQSIN), "dqslb_cell");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_io_cells_driven_by_dqs_port(t.group(), full, mint->DQSIN),
                              "dqslb_cell->type() == DQS_LOGIC_BLOCK");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_io_cells_driven_by_dqs_port(block, full, mint->DQSIN), "io_cells.empty()");
    // With an empty vector and a real block, only the port remains wrong. DQSIN is not one of the
    // three ports that drive clusters.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_io_cells_driven_by_dqs_port(block, io_cells, mint->DQSIN),
                              "port == DQSSIGS || port == DQSBUS || port == N_DQSBUS");
}

TEST(FtkModuleMintDqsQueries, ComplementOfAStrobePad) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // A null pad atom trips the non-zero check.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_b_from_dqs(nullptr), "dqs_pad_atom != 0");
    // The strobe's complement is the pin on its input buffer's other side, placed or not.
    EXPECT_EQ(mint->get_dqs_b_from_dqs(t.atom("dqs")), t.atom("dqs_n"));
}
