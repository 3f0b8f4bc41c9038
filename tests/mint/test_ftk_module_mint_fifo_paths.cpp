// The read-FIFO control paths and the I/O clock dividers of the memory-interface
// module's design stage, and the divider chaining after placement, on the test
// interface's netlist.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_cell_tree.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using EDIT = std::function<void(DESIGN_BUILDER&)>;

// The module's own path steps, on the netlist alone.
FTK_TEST_MINT_INTERFACE_OPTIONS module_paths() {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    // The interface is built without a block and runs the module's own path-creation steps, so the
    // DQS logic blocks seen here are the ones the module creates.
    options.block = false;
    options.module_paths = true;
    return options;
}

// The blocks holding a path of that type, and the clusters each serves by DQSSIGS.
STRINGS blocks_with(const INTERFACE& t, FPP_SYMBOL path_type) {
    STRINGS result;
    for (FPP_CELL* block : t.design()->get_cells(t.mint()->DQS_LOGIC_BLOCK)) {
        // A block with no child of the requested path type is left out of the result.
        if (block->children(path_type).empty()) continue;
        // Each entry is the block's cell tree, then "->", then the names of the clusters it links
        // to. For example: "DQS_LOGIC_BLOCK_0[...] -> dq0~CLUSTER dq1~CLUSTER ...".
        std::string text = ftk_test_mint_cell_tree(block) + " ->";
        // Only links whose source is this block count, so links that point into it are not listed.
        for (const FPP_LINK& link : block->links(t.mint()->DQSSIGS))
            if (link.src() == block) text += " " + link.dst()->name();
        result.push_back(text);
    }
    return result;
}

// A read-FIFO read enable "fifo_re" of the read FIFOs "dqN~read_fifo" behind the DQ
// input registers, whose write enables come from the registers `writers` in turn ("" for none).
EDIT read_enable(const STRINGS& writers) {
    // writers is captured by value because the lambda runs later, during the interface build.
    return [writers](DESIGN_BUILDER& b) {
        CDB_ATOM_NODE* fifo_re = b.add_atom(CDB_ATOM_BASIC_READ_FIFO_READ_ENABLE, "fifo_re");
        for (const std::string& writer : writers)
            if (!writer.empty()) b.add_atom(CDB_ATOM_BASIC_FF, writer.c_str());
        for (int i = 0; i < INTERFACE::NUM_DQ; ++i) {
            const std::string pin = "dq" + std::to_string(i);
            CDB_ATOM_NODE* fifo = b.add_atom(CDB_ATOM_BASIC_READ_FIFO, (pin + "~read_fifo").c_str());
            // Each DQ pin gets its own read FIFO, fed by the high output of the pin's DDIO input
            // register.
            b.connect(b.atom((pin + "~ddio_in").c_str()), DB_OPORT_REGOUTHI, fifo, DB_IPORT_DATAIN);
            b.connect(fifo_re, DB_OPORT_READENABLEOUT, fifo, DB_IPORT_READENABLE);
            b.output(fifo, DB_OPORT_DATAOUT);
            // Writers are assigned round-robin by modulo. {"we_ff"} feeds every FIFO from one
            // register. {"we_a","we_b"} gives dq0/dq2 we_a and dq1/dq3 we_b, so there are two
            // distinct drivers.
            const std::string& writer = writers[static_cast<size_t>(i) % writers.size()];
            // An empty writer leaves FIFO_DATAIN unconnected, which yields a FIFO control path
            // holding fifo_re alone.
            if (writer.empty()) continue;
            b.connect(b.atom(writer.c_str()), DB_OPORT_Q, fifo, DB_IPORT_FIFO_DATAIN);
        }
    };
}

}  // namespace

TEST(FtkModuleMintFifoPaths, ControlPathsUnderTheBlockOfTheirIos) {
    struct CASE {
        const char* what;
        DEV_FAMILY_ENUM family;
        FTK_TEST_MINT_INTERFACE_OPTIONS options;
        EDIT edit;
        bool lfifo;
        STRINGS expected;
    };
    FTK_TEST_MINT_INTERFACE_OPTIONS no_bus = module_paths();
    // With these two steps listed in passed_steps, no DQS logic block exists when the LFIFO stage
    // runs. The expected output is therefore a newly made DQS_LOGIC_BLOCK_1 linked to every
    // cluster.
    no_bus.passed_steps = {"create_dqslb_mux_paths_cells", "create_dqslb_bus_path_cells"};
    const CASE cases[] = {
        {"the LFIFO in the block that serves its I/Os", DEV_FAMILY_DRALEN, module_paths(), {}, true,
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_VFIFO_PATH[vfifo],DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps0,cps1],"
          "DQS_LOGIC_BLOCK_0_LFIFO_PATH[lfifo]] -> dq0~CLUSTER dq1~CLUSTER dq2~CLUSTER dq3~CLUSTER"}},
        {"no block yet: a new one linked to each cluster; the DDIO outputs low then high", DEV_FAMILY_MIRTEL, no_bus,
         [](DESIGN_BUILDER& b) {
             for (const char* ddio : {"lfifo~lo", "lfifo~hi"}) b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, ddio);
             // The low and high DDIO outputs feed the LFIFO's low and high data inputs. They
             // appear inside the LFIFO path tagged DDIO_OUT_LOW and DDIO_OUT_HIGH.
             b.connect(b.atom("lfifo~lo"), DB_OPORT_DATAOUT, b.atom("lfifo"), DB_IPORT_LFIFO_DATAINLO);
             b.connect(b.atom("lfifo~hi"), DB_OPORT_DATAOUT, b.atom("lfifo"), DB_IPORT_LFIFO_DATAINHI);
         },
         true,
         {"DQS_LOGIC_BLOCK_1[DQS_LOGIC_BLOCK_1_LFIFO_PATH[lfifo,lfifo~lo:DDIO_OUT_LOW,lfifo~hi:DDIO_OUT_HIGH]]"
          " -> dq0~CLUSTER dq1~CLUSTER dq2~CLUSTER dq3~CLUSTER"}},
        {"the read enable with its one write-enable register", DEV_FAMILY_TORVIK, module_paths(),
         read_enable({"we_ff"}), false,
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps0,cps1],"
          "DQS_LOGIC_BLOCK_0_FIFO_CTRL_PATH[fifo_re,we_ff:FIFO_CTRL_FF]]"
          " -> dq0~CLUSTER dq1~CLUSTER dq2~CLUSTER dq3~CLUSTER"}},
        {"no write enable driven: the read enable alone", DEV_FAMILY_TORVIK, module_paths(), read_enable({""}),
         false,
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps0,cps1],DQS_LOGIC_BLOCK_0_FIFO_CTRL_PATH[fifo_re]]"
          " -> dq0~CLUSTER dq1~CLUSTER dq2~CLUSTER dq3~CLUSTER"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        INTERFACE t(c.family, c.options, c.edit);
        ASSERT_NE(t.mint(), nullptr);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        // LFIFO cases inspect the LFIFO path. The read-enable cases inspect the FIFO control path.
        EXPECT_EQ(blocks_with(t, c.lfifo ? mint->DQSLB_LFIFO_PATH : mint->DQSLB_FIFO_CONTROL_PATH), c.expected);
        // The other family's stage does nothing.
        const size_t cells = t.design()->get_cells().size();
        EXPECT_TRUE(c.lfifo ? mint->create_dqslb_fifo_control_cells() : mint->create_dqslb_lfifo_path_cells());
        // An unchanged cell count shows the other family's stage returned true without creating
        // anything.
        EXPECT_EQ(t.design()->get_cells().size(), cells);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintFifoPaths, FaultsAreInternalErrors) {
    struct CASE {
        const char* what;
        DEV_FAMILY_ENUM family;
        EDIT edit;
        const char* condition;
    };
    const CASE cases[] = {
        {"two write-enable drivers", DEV_FAMILY_TORVIK, read_enable({"we_a", "we_b"}),
         "mp_ddio_write_enable_atom == NULL || tmp_atom == mp_ddio_write_enable_atom"},
        {"an LFIFO enabling no read FIFO", DEV_FAMILY_DRALEN,
         [](DESIGN_BUILDER& b) { b.add_atom(CDB_ATOM_BASIC_LFIFO, "lfifo_b"); }, "!lfifo_dsts.empty()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        FTK_TEST_MINT_INTERFACE_OPTIONS options = module_paths();
        // may_fail lets the build fail without failing the test. The build must then report
        // exactly one internal error with the listed condition.
        options.may_fail = true;
        INTERFACE t(c.family, options, c.edit);
        EXPECT_FALSE(t.built());
        const std::vector<MSG_INTERNAL_ERROR_RECORD> errors = t.capture().internal_errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front().condition, c.condition);
    }
}

namespace {

// Dividers "div_a" and "div_b" clocked by cps0, on the half-rate clocks of dq0 and dq1
// (the block of the clock phase selects serves them); "div_c" clocked by cps1 on a core
// register, which no block serves; div_b's master input fed by the DQS configuration.
void add_fifo_path_dividers(DESIGN_BUILDER& b) {
    CDB_ATOM_NODE* core_ff = b.add_atom(CDB_ATOM_BASIC_FF, "div_c~ff");
    // The FF is made a design output, so div_c's load is a plain core register that no DQS block
    // serves.
    b.output(core_ff, DB_OPORT_Q);
    const struct {
        const char* name;
        const char* clock;
        CDB_ATOM_NODE* load;
        DB_INPUT_PORT_TYPE port;
    } dividers[] = {
        {"div_a", "cps0", b.atom("dq0~ddio_in"), DB_IPORT_CLK_HALF_RATE},
        {"div_b", "cps0", b.atom("dq1~ddio_in"), DB_IPORT_CLK_HALF_RATE},
        {"div_c", "cps1", core_ff, DB_IPORT_CLK},
    };
    for (const auto& d : dividers) {
        CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_IO_CLOCK_DIVIDER, d.name);
        // Each divider sits between its clock phase select and its load, passing the phase clock
        // through.
        b.connect(b.atom(d.clock), DB_OPORT_PHASE_CLKOUT, divider, DB_IPORT_CLK);
        b.connect(divider, DB_OPORT_PHASE_CLKOUT, d.load, d.port);
    }
    // Feeds div_b's master input from output index 2 of the DQS configuration. The rewiring test
    // later replaces this source with div_a's master output.
    b.connect(b.atom("dqs_config"), DB_OPORT_CONFIGOUT, 2, b.atom("div_b"), DB_IPORT_MASTERIN, 0);
}

// The netlist edits of the chaining run where a periphery operation lends the utility.
struct LENT_ATOM_MOD_UTIL {
    // Sets up the singleton's atom-modification utility for this object's lifetime and destroys it
    // in the destructor. Edits through the utility must happen while an instance is in scope.
    LENT_ATOM_MOD_UTIL() { FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->setup_atom_mod_util(); }
    ~LENT_ATOM_MOD_UTIL() { FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->destroy_atom_mod_util(); }
};

CDB_ATOM_NODE* source_atom(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
    // Returns the node that drives the input, or null when the input is unconnected.
    return cdb_is_connected(iterm) ? iterm->get_source()->get_my_node() : nullptr;
}

}  // namespace

TEST(FtkModuleMintIoClockDividers, EachJoinsTheBlockOfItsLoadsOrANewOne) {
    INTERFACE t(DEV_FAMILY_TORVIK, module_paths(), add_fifo_path_dividers);
    ASSERT_NE(t.mint(), nullptr);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // Three dividers are created but only one new block: div_c, whose core load no existing block
    // serves.
    EXPECT_TRUE(t.capture().has_debug_line_containing("MINT: Created 3 IO_CLK_DIV cells and 1 new DQSLBs"));
    const STRINGS expected = {"DQS_LOGIC_BLOCK_0_LEVELING_MUXES", "DQS_LOGIC_BLOCK_0_LEVELING_MUXES",
                              "DQS_LOGIC_BLOCK_2_LEVELING_MUXES"};
    STRINGS paths;
    for (const char* divider : {"div_a", "div_b", "div_c"}) {
        ASSERT_NE(t.cell(divider), nullptr) << divider;
        EXPECT_EQ(t.cell(divider)->type(), mint->IO_CLOCK_DIVIDER);
        paths.push_back(t.cell(divider)->parent()->name());
    }
    EXPECT_EQ(paths, expected);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintIoClockDividers, ChainTestAndRewiring) {
    INTERFACE t(DEV_FAMILY_TORVIK, module_paths(), add_fifo_path_dividers);
    ASSERT_NE(t.mint(), nullptr);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    FPP_CELL* a = t.cell("div_a");
    FPP_CELL* b = t.cell("div_b");
    FPP_CELL* c = t.cell("div_c");
    CDB_ATOM_NODE* div_a = t.atom("div_a");
    CDB_ATOM_NODE* div_b = t.atom("div_b");

    // One clock driver: the first divider's clock source; a second driver fails.
    CDB_ATOM_OTERM* oterm = nullptr;
    // The map's keys order the chain. The reported driver is the first divider's clock source,
    // cps0.
    EXPECT_TRUE(mint->can_rewire_io_clk_dividers({{-2, a}, {-1, b}}, &oterm));
    ASSERT_NE(oterm, nullptr);
    EXPECT_EQ(oterm->get_my_node(), t.atom("cps0"));
    // div_c is clocked by cps1, a second driver, so the test fails and resets oterm to null.
    EXPECT_FALSE(mint->can_rewire_io_clk_dividers({{-2, a}, {-1, b}, {0, c}}, &oterm));
    EXPECT_EQ(oterm, nullptr);

    CDB_ATOM_OTERM* cps0_out = t.atom("cps0")->get_output_term_by_type(DB_OPORT_PHASE_CLKOUT, 0);
    // The lent utility stays in scope to the end of the test, covering every rewire below.
    LENT_ATOM_MOD_UTIL lent;
    // A master whose master input is free keeps everything.
    cut_cga_set_bool_data(div_a, CGA_BOOL_IO_CLOCK_DIVIDER_SLAVE, true);
    mint->rewire_io_clkdiv_master(a, cps0_out);
    EXPECT_TRUE(cut_cga_get_bool_data(div_a, CGA_BOOL_IO_CLOCK_DIVIDER_SLAVE, false));
    EXPECT_EQ(source_atom(div_a, DB_IPORT_CLK), t.atom("cps0"));
    // The slave's master input leaves the configuration for the master's output.
    mint->rewire_io_clkdiv_master_to_slave(a, b);
    // div_b's master input now comes from div_a's master output instead of the DQS configuration.
    EXPECT_EQ(source_atom(div_b, DB_IPORT_MASTERIN), div_a);
    EXPECT_EQ(div_b->get_input_term_by_type(DB_IPORT_MASTERIN, 0)->get_source()->get_port_type(), DB_OPORT_MASTEROUT);
    EXPECT_TRUE(cut_cga_get_bool_data(div_b, CGA_BOOL_IO_CLOCK_DIVIDER_SLAVE, false));
    // Made the master, it gives its master input up.
    mint->rewire_io_clkdiv_master(b, cps0_out);
    // Once div_b becomes master its master input is disconnected, and its slave flag is cleared.
    EXPECT_EQ(source_atom(div_b, DB_IPORT_MASTERIN), nullptr);
    EXPECT_FALSE(cut_cga_get_bool_data(div_b, CGA_BOOL_IO_CLOCK_DIVIDER_SLAVE, true));
    EXPECT_TRUE(t.capture().internal_errors().empty());

    // div_c's clock source, cps1, differs from div_a's, so chaining them is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(mint->rewire_io_clkdiv_master_to_slave(a, c),
                              "Found two I/O clock dividers in a chain with different clock sources");
    // Forces the utility's connect_iterm to fail, so the rewire reports the failed connection as
    // an internal error.
    t.compile().set_setting("host_fail_ops", "AMM_ATOM_MOD_UTILITY::connect_iterm");
    FTK_EXPECT_INTERNAL_ERROR(mint->rewire_io_clkdiv_master_to_slave(a, b), "amm_atom_mod_util->connect_iterm(cnct)");
}

TEST(FtkModuleMintIoClockDividers, ChainTestOfDividersWithoutAClock) {
    // div_b's clock moves to its master input: from div_a inside the map it passes, from
    // div_c outside it fails; with neither it is an internal error.
    INTERFACE t(DEV_FAMILY_TORVIK, module_paths(), [](DESIGN_BUILDER& b) {
        add_fifo_path_dividers(b);
        // div_b is chained to div_a up front, giving div_b a master input to fall back on once its
        // clock is removed.
        b.connect(b.atom("div_a"), DB_OPORT_MASTEROUT, b.atom("div_b"), DB_IPORT_MASTERIN);
    });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    FPP_CELL* a = t.cell("div_a");
    FPP_CELL* b = t.cell("div_b");
    FPP_CELL* c = t.cell("div_c");
    {
        // The utility lives only for this block, so it is destroyed before the chain test runs.
        LENT_ATOM_MOD_UTIL lent;
        AMM_CONNECTION old_connection;
        ASSERT_TRUE(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility()->disconnect_iterm(
            t.atom("div_b")->get_input_term_by_type(DB_IPORT_CLK, 0), old_connection));
    }
    // div_b has no clock, so its master input is traced. Its source, div_a, is in the map, so the
    // test passes. A null oterm pointer is accepted.
    EXPECT_TRUE(mint->can_rewire_io_clk_dividers({{-2, a}, {-1, b}}, nullptr));
    // Here the master input's source, div_a, is not in the map, so the test fails.
    EXPECT_FALSE(mint->can_rewire_io_clk_dividers({{-2, c}, {-1, b}}, nullptr));
    {
        LENT_ATOM_MOD_UTIL lent;
        AMM_CONNECTION old_connection;
        ASSERT_TRUE(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility()->disconnect_iterm(
            t.atom("div_b")->get_input_term_by_type(DB_IPORT_MASTERIN, 0), old_connection));
    }
    // With neither a clock nor a master input, there is no source to trace, and the
    // "masterin_src_atom" condition is reported as an internal error.
    FTK_EXPECT_INTERNAL_ERROR(mint->can_rewire_io_clk_dividers({{-2, a}, {-1, b}}, nullptr), "masterin_src_atom");
}
