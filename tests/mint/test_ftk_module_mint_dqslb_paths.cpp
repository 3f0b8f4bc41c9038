// The memory-interface module's path cells of DQS logic blocks built from the netlist:
// postamble and VFIFO paths, the clock phase selects' mux paths and the DQS bus paths,
// on the test interface's netlist.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_cell_tree.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using EDIT = std::function<void(DESIGN_BUILDER&)>;

// The design after the postamble step; the mux and bus steps pass without running.
// with_module_paths() below runs all three.
FTK_TEST_MINT_INTERFACE_OPTIONS paths_bare() {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.block = false;
    return options;
}

// Renders each DQS logic block as its cell-tree string, in the order get_cells returns them. The
// expected vectors list DQS_LOGIC_BLOCK_0 first, so they depend on that order following block
// numbering.
STRINGS blocks(const INTERFACE& t) {
    STRINGS result;
    for (FPP_CELL* block : t.design()->get_cells(t.mint()->DQS_LOGIC_BLOCK))
        result.push_back(ftk_test_mint_cell_tree(block));
    return result;
}

// Returns an edit that adds enable control pa_en on the DQS delay chain and a postamble DDIO
// pa_ddio feeding pa_en's DQSENABLE data input. t11_chains is captured by value, so the lambda
// still holds it after this call returns.
EDIT postamble_ddio_on_enable(bool t11_chains) {
    return [t11_chains](DESIGN_BUILDER& b) {
        ftk_test_add_mint_enable_ctrl(b, "pa_en", "dqs_delay_chain", t11_chains);
        ftk_test_add_mint_postamble_ddio(b, "pa_ddio", "pa_en", DB_IPORT_DQSENABLE_DATAIN);
    };
}

}  // namespace

// Each case builds the interface from paths_bare with one family and one edit, then compares the
// block trees. Torvik with no edit yields no block at all. On Dralen and Mirtel, the expected
// lists also hold vfifo/lfifo blocks that no edit adds.
TEST(FtkModuleMintDqslbPaths, PostambleAndVfifoPaths) {
    struct CASE {
        const char* what;
        DEV_FAMILY_ENUM family;
        EDIT edit;
        STRINGS expected;
    };
    const CASE cases[] = {
        {"nothing to build", DEV_FAMILY_TORVIK, {}, {}},
        {"postamble DDIO under the postamble path", DEV_FAMILY_TORVIK, postamble_ddio_on_enable(false),
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_POSTAMBLE[pa_en,pa_ddio]]"}},
        {"postamble DDIO as the low VFIFO writer, tracking register, the VFIFO alone", DEV_FAMILY_DRALEN,
         [](DESIGN_BUILDER& b) {
             // Same netlist as the previous case plus tracking register pa_trk, clocked from
             // pa_en's DQSENABLEOUT. The expected tree puts pa_trk into the postamble path and
             // moves pa_ddio under the VFIFO path as DDIO_OUT_LOW.
             postamble_ddio_on_enable(false)(b);
             ftk_test_add_mint_clocked_ff(b, "pa_trk", "pa_en", DB_OPORT_DQSENABLEOUT);
         },
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_POSTAMBLE[pa_en,pa_trk],"
          "DQS_LOGIC_BLOCK_0_VFIFO_PATH[pa_ddio:DDIO_OUT_LOW]]",
          "DQS_LOGIC_BLOCK_1[DQS_LOGIC_BLOCK_1_VFIFO_PATH[vfifo]]", "DQS_LOGIC_BLOCK_2[DQS_LOGIC_BLOCK_2_LFIFO_PATH[lfifo]]"}},
        {"T11 chains, output chain, VFIFO with both writers", DEV_FAMILY_MIRTEL,
         [](DESIGN_BUILDER& b) {
             // With T11 chains on, the expected postamble path holds three extra cells derived
             // from pa_en: ~t11_en, ~t11_dis and ~out_dc.
             ftk_test_add_mint_enable_ctrl(b, "pa_en", "dqs_delay_chain", true);
             // vfifo drives pa_en directly, so the two DDIOs below write the VFIFO rather than the
             // enable control. The expected VFIFO path lists them low first, then high, whatever
             // order they are added in.
             b.connect(b.atom("vfifo"), DB_OPORT_DATAOUT, b.atom("pa_en"), DB_IPORT_DQSENABLE_DATAIN);
             ftk_test_add_mint_postamble_ddio(b, "vf_hi", "vfifo", DB_IPORT_VFIFO_DATAINHI);
             ftk_test_add_mint_postamble_ddio(b, "vf_lo", "vfifo", DB_IPORT_VFIFO_DATAINLO);
         },
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_POSTAMBLE[pa_en,pa_en~t11_en,pa_en~t11_dis,pa_en~out_dc],"
          "DQS_LOGIC_BLOCK_0_VFIFO_PATH[vfifo,vf_lo:DDIO_OUT_LOW,vf_hi:DDIO_OUT_HIGH]]",
          "DQS_LOGIC_BLOCK_1[DQS_LOGIC_BLOCK_1_LFIFO_PATH[lfifo]]"}},
        {"one block per enable control, seeds in id order", DEV_FAMILY_TORVIK,
         [](DESIGN_BUILDER& b) {
             // The nDQS chain must exist before pa_en_b can attach to dqs_b_delay_chain. pa_en_b
             // is added before pa_en and lands in block 0, which is the id order the case name
             // refers to.
             ftk_test_add_mint_ndqs_delay_chain(b);
             ftk_test_add_mint_enable_ctrl(b, "pa_en_b", "dqs_b_delay_chain", false);
             ftk_test_add_mint_enable_ctrl(b, "pa_en", "dqs_delay_chain", false);
         },
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_POSTAMBLE[pa_en_b]]",
          "DQS_LOGIC_BLOCK_1[DQS_LOGIC_BLOCK_1_POSTAMBLE[pa_en]]"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The interface is built from the family, the options and the edit; built() reports
        // whether that build succeeded.
        INTERFACE t(c.family, paths_bare(), c.edit);
        ASSERT_NE(t.mint(), nullptr);
        ASSERT_TRUE(t.built());
        // A skip message for the postamble step would mean the trees compared below were not made
        // by that step, so each captured debug line is checked against it.
        for (const std::string& line : t.capture().debug_texts())
            EXPECT_NE(line, "create_dqslb_postamble_sampling_path_cells not available: skipped");
        EXPECT_EQ(blocks(t), c.expected);
        // A build can succeed and still have logged internal errors, so their absence is checked
        // separately.
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

// Each faulty netlist must make the build fail with exactly one internal error carrying the quoted
// condition text. may_fail is set because built() is expected to be false here.
TEST(FtkModuleMintDqslbPaths, PostambleFaultsAreInternalErrors) {
    struct CASE {
        const char* what;
        DEV_FAMILY_ENUM family;
        EDIT edit;
        const char* condition;
    };
    const CASE cases[] = {
        {"a VFIFO without a VFIFO path", DEV_FAMILY_TORVIK,
         [](DESIGN_BUILDER& b) { b.add_atom(CDB_ATOM_BASIC_VFIFO, "vfifo"); }, "vfifo_atom == NULL"},
        {"an enable control reaching no DQS delay chain", DEV_FAMILY_DRALEN,
         [](DESIGN_BUILDER& b) {
             // pa_en is added bare rather than through the helper, so it is wired to no DQS delay
             // chain; pa_ff is clocked from its DQSENABLEOUT.
             b.add_atom(CDB_ATOM_BASIC_DQS_ENABLE_CTRL, "pa_en");
             ftk_test_add_mint_clocked_ff(b, "pa_ff", "pa_en", DB_OPORT_DQSENABLEOUT);
         },
         "DQS_ENABLE_CTRL not correcly connected to DQS_DELAY_CHAIN"},
        {"a high VFIFO writer without a low one", DEV_FAMILY_DRALEN,
         [](DESIGN_BUILDER& b) { ftk_test_add_mint_postamble_ddio(b, "vf_hi", "vfifo", DB_IPORT_VFIFO_DATAINHI); },
         "ddio_out_high_atom == NULL"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        FTK_TEST_MINT_INTERFACE_OPTIONS options = paths_bare();
        // These builds are expected to fail, so may_fail is turned on before construction.
        options.may_fail = true;
        INTERFACE t(c.family, options, c.edit);
        EXPECT_FALSE(t.built());
        const std::vector<MSG_INTERNAL_ERROR_RECORD> errors = t.capture().internal_errors();
        // ASSERT rather than EXPECT, so front() below is read only when exactly one record exists.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front().condition, c.condition);
    }
}

namespace {

// module_paths is added on top of paths_bare so that the mux and bus steps also run.
FTK_TEST_MINT_INTERFACE_OPTIONS with_module_paths() {
    FTK_TEST_MINT_INTERFACE_OPTIONS options = paths_bare();
    options.module_paths = true;
    return options;
}

// "source->destination" of every DQSSIGSINTOUT link of the design's blocks.
STRINGS internal_links(INTERFACE& t) {
    // The src check keeps each link once, under its source block, even if links() also returns it
    // on the destination block.
    STRINGS result;
    for (FPP_CELL* block : t.design()->get_cells(t.mint()->DQS_LOGIC_BLOCK))
        for (const FPP_LINK& link : block->links(t.mint()->DQSSIGSINTOUT))
            if (link.src() == block) result.push_back(link.src()->name() + "->" + link.dst()->name());
    return result;
}

// Counts exact matches only. Callers expect 1, so a summary line that is missing or repeated fails
// the test.
int count_debug_line(INTERFACE& t, const std::string& text) {
    int count = 0;
    for (const std::string& line : t.capture().debug_texts()) count += line == text ? 1 : 0;
    return count;
}

}  // namespace

TEST(FtkModuleMintDqslbPaths, MuxPathsPutEveryClockPhaseSelectIntoABlock) {
    // The test interface's selects have no configuration source: cps0 waits for the last
    // pass (on Dralen for the VFIFO-path pass, as it clocks the VFIFO) and makes a block;
    // cps1 follows it there through the clusters the block then serves.
    const EDIT enable_clocked = [](DESIGN_BUILDER& b) {
        ftk_test_add_mint_enable_ctrl(b, "pa_en", "dqs_delay_chain", false);
        CDB_ATOM_NODE* cps_en = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps_en");
        // No chain feeds it: it carries its kind (postamble clock).
        b.set_enum(cps_en, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 7);
        // cps_en clocks pa_en. The expected trees show cps_en's leveling muxes in pa_en's block 0.
        b.connect(cps_en, DB_OPORT_PHASE_CLKOUT, b.atom("pa_en"), DB_IPORT_CLK);
    };
    // A second enable control on the nDQS chain with its tracking register "trk_b",
    // which drives pa_en's first DQS signal input; its own second input comes from
    // trk_b too (its own block) and pa_en's second from a core register (no block).
    const EDIT signals_between_blocks = [enable_clocked](DESIGN_BUILDER& b) {
        enable_clocked(b);
        ftk_test_add_mint_ndqs_delay_chain(b);
        ftk_test_add_mint_enable_ctrl(b, "pa_en_b", "dqs_b_delay_chain", false);
        ftk_test_add_mint_clocked_ff(b, "trk_b", "pa_en_b", DB_OPORT_DQSENABLEOUT);
        // trk_b sits in pa_en_b's block 1, so feeding pa_en's DQSSIGSIN_A crosses blocks. This is
        // the only link expected: DQS_LOGIC_BLOCK_1->DQS_LOGIC_BLOCK_0.
        b.connect(b.atom("trk_b"), DB_OPORT_Q, b.atom("pa_en"), DB_IPORT_DQSSIGSIN_A);
        // The source trk_b is in pa_en_b's own block, so this connection adds no link.
        b.connect(b.atom("trk_b"), DB_OPORT_Q, b.atom("pa_en_b"), DB_IPORT_DQSSIGSIN_B);
        ftk_test_add_mint_clocked_ff(b, "core_ff", "cps_en", DB_OPORT_PHASE_CLKOUT);
        // core_ff belongs to no block, so this connection adds no link either.
        b.connect(b.atom("core_ff"), DB_OPORT_Q, b.atom("pa_en"), DB_IPORT_DQSSIGSIN_B);
    };
    struct CASE {
        const char* what;
        DEV_FAMILY_ENUM family;
        EDIT edit;
        STRINGS expected;
        const char* line;
        STRINGS links;
    };
    // Case counts: Torvik creates 2 CPS cells (cps0 and cps1) in one new block 0. On Dralen there
    // are 3 (cps_en plus cps0 and cps1) and no new block, because each select joins an existing
    // block.
    const CASE cases[] = {
        {"no configuration source: the last pass", DEV_FAMILY_TORVIK, {},
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps0,cps1]]",
          "DQS_LOGIC_BLOCK_1[dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain]]"},
         "MINT: Created 2 CPS cells and 1 new DQSLBs", {}},
        {"the pass of the VFIFO families: enable control and VFIFO path", DEV_FAMILY_DRALEN, enable_clocked,
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_POSTAMBLE[pa_en],DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps_en],"
          "dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain]]",
          "DQS_LOGIC_BLOCK_1[DQS_LOGIC_BLOCK_1_VFIFO_PATH[vfifo],DQS_LOGIC_BLOCK_1_LEVELING_MUXES[cps0,cps1],"
          "DQS_LOGIC_BLOCK_1_LFIFO_PATH[lfifo]]"},
         "MINT: Created 3 CPS cells and 0 new DQSLBs", {}},
        {"DQS signals from another block link the blocks", DEV_FAMILY_DRALEN, signals_between_blocks,
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_POSTAMBLE[pa_en],DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps_en],"
          "dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain]]",
          "DQS_LOGIC_BLOCK_1[DQS_LOGIC_BLOCK_1_POSTAMBLE[pa_en_b,trk_b],"
          "dqs_b_delay_chain_DELAY_CHAIN_PATH[dqs_b_delay_chain]]",
          "DQS_LOGIC_BLOCK_2[DQS_LOGIC_BLOCK_2_VFIFO_PATH[vfifo],DQS_LOGIC_BLOCK_2_LEVELING_MUXES[cps0,cps1],"
          "DQS_LOGIC_BLOCK_2_LFIFO_PATH[lfifo]]"},
         "MINT: Created 3 CPS cells and 0 new DQSLBs", {"DQS_LOGIC_BLOCK_1->DQS_LOGIC_BLOCK_0"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        INTERFACE t(c.family, with_module_paths(), c.edit);
        ASSERT_NE(t.mint(), nullptr);
        ASSERT_TRUE(t.built());
        EXPECT_EQ(blocks(t), c.expected);
        // The summary debug line with this case's CPS and block counts must appear exactly once.
        EXPECT_EQ(count_debug_line(t, c.line), 1);
        // Every clock phase select must end up under some DQS logic block; the cell name is
        // streamed so that a failure points to the select left out.
        for (FPP_CELL* cps : t.design()->get_cells(t.mint()->CLK_PHASE_SELECT))
            EXPECT_NE(cps->ancestor(t.mint()->DQS_LOGIC_BLOCK), nullptr) << cps->name();
        EXPECT_EQ(internal_links(t), c.links);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintDqslbPaths, DqsSignalLinkBetweenTwoBlocks) {
    // The first test shows that Torvik with paths_bare and no edit has no blocks, so a and b below
    // are the only blocks that internal_links inspects.
    INTERFACE t(DEV_FAMILY_TORVIK, paths_bare());
    ASSERT_NE(t.mint(), nullptr);
    FTK_MODULE_MINT* mint = t.mint();
    FPP_CELL* a = mint->create_new_dqslb_cell();
    FPP_CELL* b = mint->create_new_dqslb_cell();
    // A block linked to itself adds no link.
    mint->link_dqslbs_with_dqssigs_internal(a, a);
    EXPECT_TRUE(internal_links(t).empty());
    mint->link_dqslbs_with_dqssigs_internal(a, b);
    // Repeating the same a->b link still leaves a single link.
    mint->link_dqslbs_with_dqssigs_internal(a, b);
    EXPECT_EQ(internal_links(t), (STRINGS{a->name() + "->" + b->name()}));
    // Linking in the reverse direction while a->b exists raises the quoted internal error.
    FTK_EXPECT_INTERNAL_ERROR(mint->link_dqslbs_with_dqssigs_internal(b, a),
                              "!FPP_LINK::exists(dst_dqslb, src_dqslb, DQSSIGSINTOUT, DQSSIGSINTIN)");
}

namespace {

// "block port->cluster" of every DQSBUS, N_DQSBUS link and "cluster->block port" of
// every strobe link, by block in creation order.
STRINGS bus_links(INTERFACE& t) {
    FTK_MODULE_MINT* mint = t.mint();
    STRINGS result;
    for (FPP_CELL* block : t.design()->get_cells(mint->DQS_LOGIC_BLOCK)) {
        // Outgoing bus links name the destination cluster, and incoming strobe links name the
        // source cluster. Ports are visited DQSBUS before N_DQSBUS and DQSIN before N_DQSIN, and
        // the expected lists follow that order within each block.
        for (FPP_SYMBOL port : {mint->DQSBUS, mint->N_DQSBUS})
            for (const FPP_LINK& link : block->links(port))
                result.push_back(block->name() + " " + port.name() + "->" + link.dst()->name());
        for (FPP_SYMBOL port : {mint->DQSIN, mint->N_DQSIN})
            for (const FPP_LINK& link : block->links(port))
                result.push_back(link.src()->name() + "->" + block->name() + " " + port.name());
    }
    return result;
}

}  // namespace

TEST(FtkModuleMintDqslbPaths, BusPathsAndTheirLinks) {
    // Links expected when the DQS chain's block is block 1: its bus reaches the four clusters dq0
    // to dq3, and the dqs cluster feeds its DQSIN.
    const STRINGS block_1_on_every_dq = {
        "DQS_LOGIC_BLOCK_1 DQSBUS->dq0~CLUSTER", "DQS_LOGIC_BLOCK_1 DQSBUS->dq1~CLUSTER",
        "DQS_LOGIC_BLOCK_1 DQSBUS->dq2~CLUSTER", "DQS_LOGIC_BLOCK_1 DQSBUS->dq3~CLUSTER",
        "dqs~CLUSTER->DQS_LOGIC_BLOCK_1 DQSIN"};
    // On Torvik the mux step alone creates block 0 for cps0 and cps1, so the delay chain's block
    // is numbered 1.
    const std::string muxes = "DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps0,cps1]]";
    // The dqs_config path appears only in cases whose edit adds a delay chain next to the DQS
    // chain.
    const std::string scan = "DQS_LOGIC_BLOCK_1_IP_SCAN_CHAIN_PATH[dqs_config]";
    // The DQS bus also reaches the termination control of a pseudo-differential output
    // "ck" and of its positive buffer: neither is a bus destination.
    const EDIT bus_on_output_buffers = [](DESIGN_BUILDER& b) {
        CDB_ATOM_NODE* splitter = b.add_atom(CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, "ck~splitter");
        for (const char* pin : {"ck", "ck_n"}) {
            CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (std::string(pin) + "~output").c_str());
            b.connect(obuf, DB_OPORT_BUFFER_OUT, b.add_atom(CDB_ATOM_BASIC_IO_PAD, pin), DB_IPORT_PAD_IN);
        }
        // The splitter drives both output buffers, making ck/ck_n a pseudo-differential pair.
        b.connect(splitter, DB_OPORT_BUFFER_OUT, b.atom("ck~output"), DB_IPORT_BUFFER_IN);
        b.connect(splitter, DB_OPORT_BUFFER_OUT_BAR, b.atom("ck_n~output"), DB_IPORT_BUFFER_IN);
        // The DQS bus reaches the termination-control inputs of the splitter and of ck_n~output.
        // The expected links still name only the dq and dqs clusters.
        b.connect(b.atom("dqs_delay_chain"), DB_OPORT_DQSBUSOUT, splitter, DB_IPORT_DYNAMICTERMINATIONCONTROL);
        b.connect(b.atom("dqs_delay_chain"), DB_OPORT_DQSBUSOUT, b.atom("ck_n~output"),
                  DB_IPORT_DYNAMICTERMINATIONCONTROL);
    };
    struct CASE {
        const char* what;
        DEV_FAMILY_ENUM family;
        EDIT edit;
        STRINGS expected;
        STRINGS links;
    };
    const CASE cases[] = {
        {"the capture registers straight on the bus", DEV_FAMILY_TORVIK, {},
         {muxes, "DQS_LOGIC_BLOCK_1[dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain]]"}, block_1_on_every_dq},
        {"through one delay chain", DEV_FAMILY_TORVIK,
         [](DESIGN_BUILDER& b) { ftk_test_add_mint_bus_delay_chains(b, false); },
         {muxes, "DQS_LOGIC_BLOCK_1[dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain,bus_dc1]," + scan + "]"},
         block_1_on_every_dq},
        {"through a delay chain, then a second one: both in the path, destinations after the second",
         DEV_FAMILY_DRALEN, [](DESIGN_BUILDER& b) { ftk_test_add_mint_bus_delay_chains(b, true); },
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_VFIFO_PATH[vfifo],DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps0,cps1],"
          "DQS_LOGIC_BLOCK_0_LFIFO_PATH[lfifo]]",
          "DQS_LOGIC_BLOCK_1[dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain,bus_dc1,bus_dc2]," + scan + "]"},
         block_1_on_every_dq},
        {"a delay chain beside the capture registers: the direct fan-outs", DEV_FAMILY_TORVIK,
         [](DESIGN_BUILDER& b) {
             // bus_dc1 taps the bus beside the capture registers, takes its delay setting from
             // dqs_config and drives a design output. The expected path gains bus_dc1 and the scan
             // path, while the bus links still go straight to the four clusters.
             CDB_ATOM_NODE* dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "bus_dc1");
             b.connect(b.atom("dqs_delay_chain"), DB_OPORT_DQSBUSOUT, dc, DB_IPORT_DATAIN);
             b.connect(b.atom("dqs_config"), DB_OPORT_DQSBUSOUTDELAYSETTING, dc, DB_IPORT_DELAYCTRLIN);
             b.output(dc, DB_OPORT_DATAOUT);
         },
         {muxes, "DQS_LOGIC_BLOCK_1[dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain,bus_dc1]," + scan + "]"},
         block_1_on_every_dq},
        {"output buffers and pseudo-differential outputs are no destinations", DEV_FAMILY_TORVIK,
         bus_on_output_buffers,
         {muxes, "DQS_LOGIC_BLOCK_1[dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain]]"}, block_1_on_every_dq},
        {"an nDQS chain without enable control: a new block without the configuration", DEV_FAMILY_TORVIK,
         [](DESIGN_BUILDER& b) { ftk_test_add_mint_ndqs_delay_chain(b); },
         {muxes, "DQS_LOGIC_BLOCK_1[dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain]," + scan + "]",
          "DQS_LOGIC_BLOCK_2[dqs_b_delay_chain_DELAY_CHAIN_PATH[dqs_b_delay_chain]]"},
         {"DQS_LOGIC_BLOCK_1 DQSBUS->dq0~CLUSTER", "DQS_LOGIC_BLOCK_1 DQSBUS->dq1~CLUSTER",
          "DQS_LOGIC_BLOCK_1 DQSBUS->dq2~CLUSTER", "DQS_LOGIC_BLOCK_1 DQSBUS->dq3~CLUSTER",
          "dqs~CLUSTER->DQS_LOGIC_BLOCK_1 DQSIN", "DQS_LOGIC_BLOCK_2 N_DQSBUS->dq3~CLUSTER",
          "dqs~CLUSTER->DQS_LOGIC_BLOCK_2 N_DQSIN"}},
        {"the block of the enable control", DEV_FAMILY_DRALEN,
         [](DESIGN_BUILDER& b) { ftk_test_add_mint_enable_ctrl(b, "pa_en", "dqs_delay_chain", false); },
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_POSTAMBLE[pa_en],dqs_delay_chain_DELAY_CHAIN_PATH[dqs_delay_chain]]",
          "DQS_LOGIC_BLOCK_1[DQS_LOGIC_BLOCK_1_VFIFO_PATH[vfifo],DQS_LOGIC_BLOCK_1_LEVELING_MUXES[cps0,cps1],"
          "DQS_LOGIC_BLOCK_1_LFIFO_PATH[lfifo]]"},
         {"DQS_LOGIC_BLOCK_0 DQSBUS->dq0~CLUSTER", "DQS_LOGIC_BLOCK_0 DQSBUS->dq1~CLUSTER",
          "DQS_LOGIC_BLOCK_0 DQSBUS->dq2~CLUSTER", "DQS_LOGIC_BLOCK_0 DQSBUS->dq3~CLUSTER",
          "dqs~CLUSTER->DQS_LOGIC_BLOCK_0 DQSIN"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // with_module_paths is used here so the bus step runs; without it, bus_links would have
        // nothing to report.
        INTERFACE t(c.family, with_module_paths(), c.edit);
        ASSERT_NE(t.mint(), nullptr);
        ASSERT_TRUE(t.built());
        EXPECT_EQ(blocks(t), c.expected);
        EXPECT_EQ(bus_links(t), c.links);
        // The skipped destinations sit in clusters, so only the skip keeps them unlinked.
        if (t.atom("ck~splitter") != nullptr) {
            for (const char* skipped : {"ck~splitter", "ck_n~output"}) {
                // ASSERT, so the ancestor check below never dereferences a missing cell.
                ASSERT_NE(t.cell(skipped), nullptr) << skipped;
                EXPECT_NE(t.cell(skipped)->ancestor(t.mint()->IO_CLUSTER), nullptr) << skipped;
            }
        }
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintDqslbPaths, AClusterOnTwoBusesOfOneKind) {
    // A second DQS delay chain, in a block of its own, clocks dq0's capture register on
    // its negative clock (not used as such: a DQS bus); the nDQS chain reaches dq3 on
    // the other bus kind and the DQS chain's own block links each cluster once.
    const EDIT two_buses = [](DESIGN_BUILDER& b) {
        ftk_test_add_mint_ndqs_delay_chain(b);
        // The second chain shares the dqs input buffer, and its DQSBUSOUT drives dq0's capture
        // register on CLKN. dq0 therefore sits on two DQSBUS links, counted at the end of this
        // test.
        CDB_ATOM_NODE* second = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs2_delay_chain");
        b.connect(b.atom("dqs~input"), DB_OPORT_BUFFER_OUT, second, DB_IPORT_DQS_PAD_IN);
        b.connect(second, DB_OPORT_DQSBUSOUT, b.atom("dq0~ddio_in"), DB_IPORT_CLKN);
    };
    // Collects the text of every captured record numbered 181030. Both halves of the test expect
    // exactly one such record.
    const auto texts_of_181030 = [](INTERFACE& t) {
        STRINGS texts;
        for (const MSG_RECORD& record : t.capture().records())
            if (record.number == 181030) texts.push_back(record.text);
        return texts;
    };
    {
        // In the chain: the design build stops after the step.
        FTK_TEST_MINT_INTERFACE_OPTIONS options = with_module_paths();
        // The full build is expected to stop after the bus step, so may_fail is required.
        options.may_fail = true;
        INTERFACE t(DEV_FAMILY_TORVIK, options, two_buses);
        EXPECT_FALSE(t.built());
        const STRINGS texts = texts_of_181030(t);
        ASSERT_EQ(texts.size(), 1u);
        // The single message must name dq0, the cluster that sits on two buses of one kind.
        EXPECT_NE(texts.front().find("dq0"), std::string::npos) << texts.front();
        for (const std::string& line : t.capture().debug_texts())
            EXPECT_NE(line, "create_dqslb_lfifo_path_cells not available: skipped");
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
    // The step on its own leaves its cells and links.
    FTK_TEST_MINT_INTERFACE_OPTIONS options = with_module_paths();
    // Listed as passed, the bus step does not run during the build, so the direct call below is
    // its only run.
    options.passed_steps = {"create_dqslb_bus_path_cells"};
    INTERFACE t(DEV_FAMILY_TORVIK, options, two_buses);
    ASSERT_NE(t.mint(), nullptr);
    ASSERT_TRUE(t.built());
    // Run directly, the step returns false and emits the one 181030 message, yet the cells and
    // links it made stay in place.
    EXPECT_FALSE(t.mint()->create_dqslb_bus_path_cells());
    EXPECT_EQ(texts_of_181030(t).size(), 1u);
    // dq0 holds two DQSBUS links, one from each DQS chain's block.
    EXPECT_EQ(t.cluster("dq0")->links(t.mint()->DQSBUS).size(), 2u);
    EXPECT_EQ(t.cluster("dq3")->links(t.mint()->DQSBUS).size(), 1u);
    // dq3 holds one link of each kind: DQSBUS from the DQS chain and N_DQSBUS from the nDQS chain.
    EXPECT_EQ(t.cluster("dq3")->links(t.mint()->N_DQSBUS).size(), 1u);
    // The second chain's cell still exists after the failed step.
    EXPECT_NE(t.cell("dqs2_delay_chain"), nullptr);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}
