// The memory-interface module's building blocks of DQS logic block cells: the module's
// cell creation, new blocks and delay chains, the leveling-mux path, the nDQS tests and
// the walks of dynamic termination paths and of the DQS tracking register, on the test
// interface's netlist.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using EDIT = std::function<void(DESIGN_BUILDER&)>;

// Default interface options with block turned off. Debug defaults to false; only the dynamic
// termination chain cases pass true, to capture the module's trace.
FTK_TEST_MINT_INTERFACE_OPTIONS bare(bool debug = false) {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.block = false;
    options.debug = debug;
    return options;
}

// The far ends of the block's DQSSIGS links, in link order.
STRINGS dqssigs_of(FPP_CELL* block, FTK_MODULE_MINT* mint) {
    // Destination names are collected in link order. The tests compare whole vectors, so both
    // order and duplicates matter.
    STRINGS names;
    for (const FPP_LINK& link : block->links(mint->DQSSIGS)) names.push_back(link.dst()->name());
    return names;
}

// Names are looked up through the static module helper, keeping list order and any repeated atoms.
STRINGS atom_names(const FTK_ATOM_LIST& atoms) {
    STRINGS names;
    for (CDB_ATOM_NODE* atom : atoms) names.push_back(FTK_MODULE::get_atom_name(atom));
    return names;
}

}  // namespace

// New block cells are numbered by their position in the module's block list. They have no parent
// and a payload of -1, and clearing the list starts the numbering again from 0.
TEST(FtkModuleMintDqslbCells, BlocksAreNumberedWithinTheDesign) {
    INTERFACE t(DEV_FAMILY_TORVIK, bare());
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    EXPECT_TRUE(mint->m_dqslb_cells.empty());
    std::vector<FPP_CELL*> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(mint->create_new_dqslb_cell());
    EXPECT_EQ(INTERFACE::names(blocks), (STRINGS{"DQS_LOGIC_BLOCK_0", "DQS_LOGIC_BLOCK_1", "DQS_LOGIC_BLOCK_2"}));
    // The module's list holds the same cells in creation order.
    EXPECT_EQ(std::vector<FPP_CELL*>(mint->m_dqslb_cells.begin(), mint->m_dqslb_cells.end()), blocks);
    for (FPP_CELL* block : blocks) {
        EXPECT_EQ(block->type(), mint->DQS_LOGIC_BLOCK);
        EXPECT_EQ(block->parent(), nullptr);
        EXPECT_EQ(block->payload(), -1);
    }
    // The design's clean-up empties the list: the next design numbers from 0 again.
    mint->m_dqslb_cells.clear();
    EXPECT_EQ(mint->create_new_dqslb_cell()->name(), "DQS_LOGIC_BLOCK_0");
}

// Creating a cell from an atom gives it the atom's name and id as payload, removes the atom from
// the unclustered map, and raises an error if the atom is clustered a second time.
TEST(FtkModuleMintDqslbCells, AnAtomCellLeavesTheLedgerOnce) {
    INTERFACE t(DEV_FAMILY_DRALEN, bare());
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    CDB_ATOM_NODE* cps0 = t.atom("cps0");
    CDB_ATOM_NODE* cps1 = t.atom("cps1");
    // Of what the design scan recorded, only these two count here.
    mint->m_unclustered_mint_atom_map.clear();
    // With the map reduced to cps0 and cps1, clustering cps0 should leave exactly one entry, cps1.
    mint->m_unclustered_mint_atom_map[cps0->get_id()] = cps0;
    mint->m_unclustered_mint_atom_map[cps1->get_id()] = cps1;
    FPP_CELL* cell = mint->create_cell(mint->CLK_PHASE_SELECT, cps0);
    EXPECT_EQ(cell->name(), "cps0");
    EXPECT_EQ(cell->payload(), static_cast<int64_t>(cps0->get_id()));
    // The design finds the new cell by the atom id stored as its payload.
    EXPECT_EQ(t.design()->get_cell_by_payload(cps0->get_id()), cell);
    ASSERT_EQ(mint->m_unclustered_mint_atom_map.size(), 1u);
    EXPECT_EQ(mint->m_unclustered_mint_atom_map.begin()->second, cps1);
    // An atom the scan did not list gets its cell all the same.
    EXPECT_NE(mint->create_cell(mint->DQS_CONFIG, t.atom("dqs_config")), nullptr);
    EXPECT_EQ(mint->m_unclustered_mint_atom_map.size(), 1u);
    // The string overload makes a cell with payload -1, which is not tied to any atom.
    FPP_CELL* named = mint->create_cell(mint->DQSLB_LMUX_PATH, std::string("named"));
    EXPECT_EQ(named->payload(), -1);
    EXPECT_EQ(named->type(), mint->DQSLB_LMUX_PATH);
    EXPECT_TRUE(t.capture().internal_errors().empty());

    FTK_EXPECT_INTERNAL_ERROR(mint->create_cell(mint->CLK_PHASE_SELECT, cps0),
                              "FPP_CELL clustering error - Trying to cluster atom into more than one cell");
    // A null atom trips an assertion whose text contains "atom".
    FTK_EXPECT_INTERNAL_ERROR(mint->create_cell(mint->CLK_PHASE_SELECT, static_cast<CDB_ATOM_NODE*>(nullptr)),
                              "atom");
}

// A delay chain on the DQS bus, set by the DQS configuration, becomes a DELAY_CHAIN cell under the
// block with T7 and DELAY_CHAIN_LOW requirements. Non-chain, null and parentless inputs are
// refused.
TEST(FtkModuleMintDqslbCells, DelayChainCellTakesTheIoModulesRequirements) {
    // A delay chain behind the DQS bus, set by the configuration: no I/O delay chain.
    INTERFACE t(DEV_FAMILY_TORVIK, bare(), [](DESIGN_BUILDER& b) {
        // The chain takes the DQS delay chain's bus output as data and the configuration's bus
        // delay setting as its control, and it drives a design output.
        CDB_ATOM_NODE* dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dqs_bus_dc");
        b.connect(b.atom("dqs_delay_chain"), DB_OPORT_DQSBUSOUT, dc, DB_IPORT_DATAIN);
        b.connect(b.atom("dqs_config"), DB_OPORT_DQSBUSOUTDELAYSETTING, dc, DB_IPORT_DELAYCTRLIN);
        b.output(dc, DB_OPORT_DATAOUT);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* block = mint->create_new_dqslb_cell();
    CDB_ATOM_NODE* dc = t.atom("dqs_bus_dc");
    // The design scan recorded the chain, on the DQS bus, with the interface's atoms.
    ASSERT_EQ(mint->m_unclustered_mint_atom_map.count(dc->get_id()), 1u);
    mint->m_unclustered_mint_atom_map.clear();
    mint->m_unclustered_mint_atom_map[dc->get_id()] = dc;
    FPP_CELL* cell = mint->create_new_delay_chain_cell(dc, block);
    EXPECT_EQ(cell->type(), mint->DELAY_CHAIN);
    EXPECT_EQ(cell->parent(), block);
    EXPECT_TRUE(cell->has_requirement(ftk_symbol("T7")));
    EXPECT_TRUE(cell->has_requirement(ftk_symbol("DELAY_CHAIN_LOW")));
    EXPECT_TRUE(mint->m_unclustered_mint_atom_map.empty());

    // A DQS delay chain atom is not a basic delay chain and fails the precondition, and so does a
    // null atom.
    FTK_EXPECT_INTERNAL_ERROR(mint->create_new_delay_chain_cell(t.atom("dqs_delay_chain"), block),
                              "delay_chain_atom && delay_chain_atom->is_delay_chain()");
    FTK_EXPECT_INTERNAL_ERROR(mint->create_new_delay_chain_cell(nullptr, block),
                              "delay_chain_atom && delay_chain_atom->is_delay_chain()");
    FTK_EXPECT_INTERNAL_ERROR(mint->create_new_delay_chain_cell(dc, nullptr), "parent_cell");
}

TEST(FtkModuleMintDqslbCells, LevelingMuxPathLinksEachClusterOnce) {
    // cps1 clocks two registers of dq1; the divider and cps1 take a configuration input.
    FTK_TEST_MINT_INTERFACE_OPTIONS options = bare();
    options.passed_steps = {"create_io_clock_divider_cells"};
    INTERFACE t(DEV_FAMILY_TORVIK, options, [](DESIGN_BUILDER& b) {
        b.connect(b.atom("cps1"), DB_OPORT_PHASE_CLKOUT, b.atom("dq1~ddio_out"), DB_IPORT_CLK_HALF_RATE);
        // cps1 takes configuration output bit 1 on its phase control input, and the divider takes
        // bit 2 on its master input.
        b.connect(b.atom("dqs_config"), DB_OPORT_CONFIGOUT, 1, b.atom("cps1"), DB_IPORT_PHASECTRLIN, 0);
        CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_IO_CLOCK_DIVIDER, "io_clkdiv");
        b.connect(b.atom("dqs_config"), DB_OPORT_CONFIGOUT, 2, divider, DB_IPORT_MASTERIN, 0);
        b.connect(divider, DB_OPORT_PHASE_CLKOUT, b.atom("dq2~ddio_in"), DB_IPORT_CLK_HALF_RATE);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* divider = mint->create_cell(mint->IO_CLOCK_DIVIDER, t.atom("io_clkdiv"));
    FPP_CELL* cps1 = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps1"));
    FPP_CELL* cps0 = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps0"));
    FPP_CELL* first = mint->create_new_dqslb_cell();
    FPP_CELL* second = mint->create_new_dqslb_cell();

    // A divider joins the path but brings no configuration along.
    mint->add_cell_to_leveling_mux_path(divider, first);
    const std::vector<FPP_CELL*> paths = first->children(mint->DQSLB_LMUX_PATH);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths.front()->name(), "DQS_LOGIC_BLOCK_0_LEVELING_MUXES");
    EXPECT_EQ(paths.front()->payload(), -1);
    EXPECT_EQ(divider->parent(), paths.front());
    EXPECT_EQ(dqssigs_of(first, mint), (STRINGS{"dq2~CLUSTER"}));
    // The divider's configuration input does not create a cell for the configuration atom.
    EXPECT_EQ(t.cell("dqs_config"), nullptr);

    // cps1's registers of dq1 make one link; dq0's termination register has no cluster.
    mint->add_cell_to_leveling_mux_path(cps1, first);
    // The existing path is reused: the children vector is unchanged.
    EXPECT_EQ(first->children(mint->DQSLB_LMUX_PATH), paths);
    EXPECT_EQ(cps1->parent(), paths.front());
    // The new link is appended after the divider's. dq1 appears once even though cps1 clocks two
    // of its registers.
    EXPECT_EQ(dqssigs_of(first, mint), (STRINGS{"dq2~CLUSTER", "dq1~CLUSTER"}));
    // A clock phase select fed by the configuration brings it into the block.
    FPP_CELL* config = t.cell("dqs_config");
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->parent(), nullptr);
    // The configuration is placed under the block's IP scan-chain path, which is a direct child of
    // the first block.
    EXPECT_EQ(config->parent()->name(), "DQS_LOGIC_BLOCK_0_IP_SCAN_CHAIN_PATH");
    EXPECT_EQ(config->parent()->parent(), first);

    // Clusters already served by the first block are not linked again.
    mint->add_cell_to_leveling_mux_path(cps0, second);
    EXPECT_EQ(dqssigs_of(second, mint), (STRINGS{"dq0~CLUSTER", "dq3~CLUSTER"}));
    // The second block's path takes its name from the block, giving index 1.
    EXPECT_EQ(second->children(mint->DQSLB_LMUX_PATH).front()->name(), "DQS_LOGIC_BLOCK_1_LEVELING_MUXES");
    EXPECT_TRUE(t.capture().internal_errors().empty());

    // A phase-select cell made without an atom fails the atom check when it is added.
    FPP_CELL* bare_cps = t.add_cell(mint->CLK_PHASE_SELECT, "no_atom", nullptr);
    FTK_EXPECT_INTERNAL_ERROR(mint->add_cell_to_leveling_mux_path(bare_cps, second), "atom");
    const char* const cell_condition =
        "cell && ((cell->type() == CLK_PHASE_SELECT) || (cell->type() == IO_CLOCK_DIVIDER))";
    // A block cell, or null, fails the cell-type check, which accepts only clock phase selects and
    // I/O clock dividers.
    FTK_EXPECT_INTERNAL_ERROR(mint->add_cell_to_leveling_mux_path(second, first), cell_condition);
    FTK_EXPECT_INTERNAL_ERROR(mint->add_cell_to_leveling_mux_path(nullptr, first), cell_condition);
    // Passing the path cell in place of a block fails the block-type check.
    FTK_EXPECT_INTERNAL_ERROR(mint->add_cell_to_leveling_mux_path(cps0, paths.front()),
                              "dqslb && dqslb->type() == DQS_LOGIC_BLOCK");
    t.add_cell(mint->DQSLB_LMUX_PATH, "extra", second);
    // With a second leveling-mux path added by hand, the block has two, which the size check
    // refuses.
    FTK_EXPECT_INTERNAL_ERROR(mint->add_cell_to_leveling_mux_path(cps0, second), "dqslb_lmux_paths.size() <= 1");
}

// Checks whether a DQS delay chain drives the negative DQS bus on Torvik: the first DDIO input's
// negative clock, a path through basic delay chains, no fan-out, and a chain that reaches no DDIO
// input.
TEST(FtkModuleMintDqslbCells, DqsDelayChainOnTheNegativeBus) {
    struct CASE {
        const char* name;
        EDIT edit;
        const char* chain;
        bool drives;
    };
    // The support helper adds the nDQS delay chain that several cases build on.
    const auto base = [](DESIGN_BUILDER& b) { ftk_test_add_mint_ndqs_delay_chain(b); };
    // Each case gives a label, a design edit, the chain atom to query, and the expected result.
    const CASE cases[] = {
        {"negative clock of the first DDIO input", base, "dqs_b_delay_chain", true},
        {"first DDIO input without its negative clock", base, "dqs_delay_chain", false},
        {"negative clock from another chain",
         [base](DESIGN_BUILDER& b) {
             base(b);
             b.connect(b.atom("dqs_b_delay_chain"), DB_OPORT_DQSBUSOUT, b.atom("dq0~ddio_in"), DB_IPORT_CLKN);
             b.set_bool(b.atom("dq0~ddio_in"), CGA_BOOL_DDIO_IN_USE_CLKN, true);
         },
         "dqs_delay_chain", false},
        {"through delay chains both ways",
         [](DESIGN_BUILDER& b) {
             CDB_ATOM_NODE* chain = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_b_delay_chain");
             CDB_ATOM_NODE* dc0 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dqs_b_dc0");
             CDB_ATOM_NODE* dc1 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dqs_b_dc1");
             b.connect(chain, DB_OPORT_DQSBUSOUT, dc0, DB_IPORT_DATAIN);
             b.connect(dc0, DB_OPORT_DATAOUT, dc1, DB_IPORT_DATAIN);
             b.connect(dc1, DB_OPORT_DATAOUT, b.atom("dq2~ddio_in"), DB_IPORT_CLKN);
             b.set_bool(b.atom("dq2~ddio_in"), CGA_BOOL_DDIO_IN_USE_CLKN, true);
         },
         "dqs_b_delay_chain", true},
        {"no fan-out",
         [](DESIGN_BUILDER& b) { b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_b_delay_chain"); },
         "dqs_b_delay_chain", false},
        {"only a delay chain without DDIO input",
         [](DESIGN_BUILDER& b) {
             CDB_ATOM_NODE* chain = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_b_delay_chain");
             CDB_ATOM_NODE* dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dqs_b_dc0");
             b.connect(chain, DB_OPORT_DQSBUSOUT, dc, DB_IPORT_DATAIN);
             b.output(dc, DB_OPORT_DATAOUT);
         },
         "dqs_b_delay_chain", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, bare(), c.edit);
        ASSERT_NE(t.mint(), nullptr);
        EXPECT_EQ(t.mint()->does_dqs_delay_chain_drive_ndqsbus(t.atom(c.chain)), c.drives);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }

    // A negative clock in use that no DQS delay chain drives.
    INTERFACE t(DEV_FAMILY_TORVIK, bare(), [](DESIGN_BUILDER& b) {
        b.set_bool(b.atom("dq0~ddio_in"), CGA_BOOL_DDIO_IN_USE_CLKN, true);
    });
    ASSERT_NE(t.mint(), nullptr);
    // A DDIO input whose negative clock is in use but not driven by any DQS delay chain makes the
    // walk fail its source assertion.
    FTK_EXPECT_INTERNAL_ERROR(t.mint()->does_dqs_delay_chain_drive_ndqsbus(t.atom("dqs_delay_chain")),
                              "ddio_in_src_atom && ddio_in_src_atom->is_dqs_delay_chain()");
    // A basic delay chain fails the precondition that the argument is a DQS delay chain.
    FTK_EXPECT_INTERNAL_ERROR(t.mint()->does_dqs_delay_chain_drive_ndqsbus(t.atom("dq0~oct_dc")),
                              "dqs_delay_chain && dqs_delay_chain->is_dqs_delay_chain()");
}

// A block counts as an nDQS delay-chain block only when it has both a delay-chain path child and
// an N_DQSBUS link. A non-block argument, or null, is refused.
TEST(FtkModuleMintDqslbCells, NegativeBlockNeedsItsDelayChainPathAndBus) {
    INTERFACE t(DEV_FAMILY_TORVIK, bare());
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* block = mint->create_new_dqslb_cell();
    EXPECT_FALSE(mint->is_dqslb_n_dqslb_delay_chain_path(block));
    t.add_cell(mint->DQSLB_DELAY_CHAIN_PATH, "DQS_LOGIC_BLOCK_0_DELAY_CHAIN_PATH", block);
    // The delay-chain path alone is not enough.
    EXPECT_FALSE(mint->is_dqslb_n_dqslb_delay_chain_path(block));
    t.link(block, mint->N_DQSBUS, t.cluster("dq3"), mint->N_DQSBUS);
    EXPECT_TRUE(mint->is_dqslb_n_dqslb_delay_chain_path(block));
    // The bus alone is not enough.
    FPP_CELL* other = mint->create_new_dqslb_cell();
    t.link(other, mint->N_DQSBUS, t.cluster("dq2"), mint->N_DQSBUS);
    EXPECT_FALSE(mint->is_dqslb_n_dqslb_delay_chain_path(other));
    // A cluster cell fails the block-type precondition.
    FTK_EXPECT_INTERNAL_ERROR(mint->is_dqslb_n_dqslb_delay_chain_path(t.cluster("dq3")),
                              "dqslb && dqslb->type() == DQS_LOGIC_BLOCK");
    FTK_EXPECT_INTERNAL_ERROR(mint->is_dqslb_n_dqslb_delay_chain_path(nullptr),
                              "dqslb && dqslb->type() == DQS_LOGIC_BLOCK");
}

// Walks back from dq2's termination control through delay chain number c.chain and checks, per
// family and setting port, which configuration outputs are accepted. On acceptance, it returns the
// chain, its configuration and the chain's data input.
TEST(FtkModuleMintDqslbCells, DynamicTerminationDelayChainsAndTheirConfiguration) {
    // dq2's termination control through two delay chains from its register: the outer
    // one set through the given output, the inner one through OCTDELAYSETTING1.
    const auto edit_with = [](DB_OUTPUT_PORT_TYPE outer_setting) {
        // The chain order is register, then inner chain, then outer chain, then the output's
        // termination control. The configuration sets the outer chain through outer_setting and
        // the inner chain through OCTDELAYSETTING1.
        return [outer_setting](DESIGN_BUILDER& b) {
            CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, "dq2~oct_ddio");
            CDB_ATOM_NODE* inner = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dq2~oct_dc_inner");
            CDB_ATOM_NODE* outer = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dq2~oct_dc_outer");
            b.connect(b.atom("cps1"), DB_OPORT_PHASE_CLKOUT, reg, DB_IPORT_CLK);
            b.connect(reg, DB_OPORT_DATAOUT, inner, DB_IPORT_DATAIN);
            b.connect(inner, DB_OPORT_DATAOUT, outer, DB_IPORT_DATAIN);
            b.connect(outer, DB_OPORT_DATAOUT, b.atom("dq2~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
            b.connect(b.atom("dqs_config"), outer_setting, outer, DB_IPORT_DELAYCTRLIN);
            b.connect(b.atom("dqs_config"), DB_OPORT_OCTDELAYSETTING1, inner, DB_IPORT_DELAYCTRLIN);
        };
    };
    struct CASE {
        DEV_FAMILY_ENUM family;
        DB_OUTPUT_PORT_TYPE outer_setting;
        int chain;
        bool accepted;
    };
    // Each case gives the family, the configuration port that drives the outer chain, the chain
    // number asked for, and whether the walk accepts it.
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, DB_OPORT_OCTDELAYSETTING2, 0, true},
        // Chain 0 falls back from the second setting to the first.
        {DEV_FAMILY_TORVIK, DB_OPORT_OCTDELAYSETTING1, 0, true},
        {DEV_FAMILY_TORVIK, DB_OPORT_OCTDELAYSETTING2, 1, false},
        {DEV_FAMILY_TORVIK, DB_OPORT_OCTDELAYSETTING1, 1, true},
        {DEV_FAMILY_TORVIK, DB_OPORT_DQSBUSOUTFINEDELAYSETTING, 0, false},
        {DEV_FAMILY_DRALEN, DB_OPORT_DQSBUSOUTFINEDELAYSETTING, 0, true},
        {DEV_FAMILY_DRALEN, DB_OPORT_OCTDELAYSETTING2, 0, false},
        {DEV_FAMILY_MIRTEL, DB_OPORT_OCTDELAYSETTING1, 0, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " setting " << c.outer_setting << " chain " << c.chain);
        INTERFACE t(c.family, bare(true), edit_with(c.outer_setting));
        FTK_MODULE_MINT* mint = t.mint();
        ASSERT_NE(mint, nullptr);
        CDB_ATOM_ITERM* start = t.atom("dq2~output")->get_input_term_by_type(DB_IPORT_DYNAMICTERMINATIONCONTROL, 0);
        CDB_ATOM_ITERM* iterm = start;
        // Both outputs start as dq0, so a rejected call can be seen to leave them untouched.
        CDB_ATOM_NODE* delay_chain = t.atom("dq0");
        CDB_ATOM_NODE* config = t.atom("dq0");
        t.capture().clear_debug_lines();
        EXPECT_EQ(mint->parse_dyn_oct_delay_chain(c.chain, &iterm, &delay_chain, &config), c.accepted);
        // Accepted or not, each walk logs exactly one entry line and one exit line under FTK.
        EXPECT_EQ(t.capture().debug_texts("FTK"),
                  (STRINGS{"FTK_MODULE_LVDS_MT         ::parse_output_delay_chain",
                           "FTK_MODULE_LVDS_MT            --::parse_output_delay_chain"}));
        if (c.accepted) {
            EXPECT_EQ(delay_chain, t.atom("dq2~oct_dc_outer"));
            EXPECT_EQ(config, t.atom("dqs_config"));
            // The input term moves to the outer chain's data input, so the next call continues the
            // walk from there.
            EXPECT_EQ(iterm, t.atom("dq2~oct_dc_outer")->get_input_term_by_type(DB_IPORT_DATAIN, 0));
        } else {
            EXPECT_EQ(iterm, start);
            EXPECT_EQ(delay_chain, t.atom("dq0"));
            EXPECT_EQ(config, t.atom("dq0"));
        }
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }

    // Torvik walks the second chain after the first; outputs may be left out.
    INTERFACE t(DEV_FAMILY_TORVIK, bare(), edit_with(DB_OPORT_OCTDELAYSETTING2));
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    CDB_ATOM_ITERM* iterm = t.atom("dq2~output")->get_input_term_by_type(DB_IPORT_DYNAMICTERMINATIONCONTROL, 0);
    // The output pointers may be null. The input term still moves to the outer chain's data input.
    ASSERT_TRUE(mint->parse_dyn_oct_delay_chain(0, &iterm, nullptr, nullptr));
    CDB_ATOM_NODE* delay_chain = nullptr;
    // Chain 1, walked from that point, is the inner chain.
    ASSERT_TRUE(mint->parse_dyn_oct_delay_chain(1, &iterm, &delay_chain, nullptr));
    EXPECT_EQ(delay_chain, t.atom("dq2~oct_dc_inner"));
    // The register is no delay chain; a quiet module writes no debug line.
    EXPECT_FALSE(mint->parse_dyn_oct_delay_chain(1, &iterm, &delay_chain, nullptr));
    EXPECT_FALSE(t.capture().has_debug_line_containing("parse_output_delay_chain"));
    // Chains 0 and 1 pass the limit check and 2 fails it, so Torvik's maximum number of
    // output-path delay chains is 2.
    FTK_EXPECT_INTERNAL_ERROR(mint->parse_dyn_oct_delay_chain(2, &iterm, nullptr, nullptr),
                              "delay_chain_number < m_arch->max_delay_chains_in_ouput_path()");
}

// Collects the output buffers that a dynamic termination path atom reaches within a depth. Depth n
// reaches buffers n+1 connections away: ff1 is six connections from dq3 and is found at depth 5
// but not at 4.
TEST(FtkModuleMintDqslbCells, OutputBuffersOfADynamicTerminationPath) {
    INTERFACE t(DEV_FAMILY_TORVIK, bare(), [](DESIGN_BUILDER& b) {
        // Core registers "ff1" to "ff6" in series after cps1, the last driving dq3's
        // termination control: six connections from ff1, seven from cps1.
        CDB_ATOM_NODE* previous = b.atom("cps1");
        DB_OUTPUT_PORT_TYPE previous_port = DB_OPORT_PHASE_CLKOUT;
        for (int i = 1; i <= 6; ++i) {
            CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, ("ff" + std::to_string(i)).c_str());
            // cps1 clocks ff1, and each later register takes the previous register's Q as data.
            b.connect(previous, previous_port, ff, i == 1 ? DB_IPORT_CLK : DB_IPORT_DATAIN);
            previous = ff;
            previous_port = DB_OPORT_Q;
        }
        b.connect(previous, DB_OPORT_Q, b.atom("dq3~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
        // "fork" reaches dq2's termination control along two paths that meet in "join".
        CDB_ATOM_NODE* fork = b.add_atom(CDB_ATOM_BASIC_FF, "fork");
        CDB_ATOM_NODE* left = b.add_atom(CDB_ATOM_BASIC_FF, "left");
        CDB_ATOM_NODE* right = b.add_atom(CDB_ATOM_BASIC_FF, "right");
        CDB_ATOM_NODE* join = b.add_atom(CDB_ATOM_BASIC_FF, "join");
        b.connect(fork, DB_OPORT_Q, left, DB_IPORT_DATAIN);
        b.connect(fork, DB_OPORT_Q, right, DB_IPORT_DATAIN);
        b.connect(left, DB_OPORT_Q, join, DB_IPORT_DATAIN);
        b.connect(right, DB_OPORT_Q, join, DB_IPORT_ENA);
        b.connect(join, DB_OPORT_Q, b.atom("dq2~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // Each call starts from an empty list, so the result shows only what this walk found.
    const auto obufs = [&](const char* from, unsigned depth) {
        FTK_ATOM_LIST found;
        mint->find_obufs_from_dynamic_oct_path_atom(t.atom(from), found, depth);
        return atom_names(found);
    };
    // The delay chain drives the buffer directly, so depth 0 is enough. The register sits one
    // connection further back and needs depth 1.
    EXPECT_EQ(obufs("dq0~oct_dc", 0), (STRINGS{"dq0~output"}));
    EXPECT_EQ(obufs("dq0~oct_ddio", 0), STRINGS{});
    EXPECT_EQ(obufs("dq0~oct_ddio", 1), (STRINGS{"dq0~output"}));
    // The configuration sets dq0's termination delay chain, but a walk stops at it.
    EXPECT_EQ(obufs("dqs_config", 5), STRINGS{});
    EXPECT_EQ(obufs("ff1", 5), (STRINGS{"dq3~output"}));
    EXPECT_EQ(obufs("ff1", 4), STRINGS{});
    EXPECT_EQ(obufs("cps1", 5), (STRINGS{"dq0~output"}));
    // cps1 is seven connections from dq3 and needs depth 6; dq0's buffer, through its termination
    // register and chain, is already reached at depth 5.
    EXPECT_EQ(obufs("cps1", 6), (STRINGS{"dq0~output", "dq3~output"}));
    // Both branches from fork arrive at dq2's buffer, so it is listed once per path. At depth 1
    // neither branch reaches it.
    EXPECT_EQ(obufs("fork", 2), (STRINGS{"dq2~output", "dq2~output"}));
    EXPECT_EQ(obufs("fork", 1), STRINGS{});
    // A buffer already listed is not walked through.
    EXPECT_EQ(obufs("join", 5), (STRINGS{"dq2~output"}));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

// Finds the block whose DQSSIGS links reach the clusters of the buffers a termination path atom
// drives. Blocks that do not reach a cluster are passed over, and an atom whose buffers belong to
// two different blocks raises an error.
TEST(FtkModuleMintDqslbCells, BlockOfADynamicTerminationPath) {
    // cps1 reaches dq0's buffer through its termination register and delay chain, and
    // then dq3's through a core register. Registers "far0" to "far6" in series drive
    // dq2's termination control: far0 is seven connections away, far1 six.
    INTERFACE t(DEV_FAMILY_TORVIK, bare(), [](DESIGN_BUILDER& b) {
        CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, "dq3~oct_ff");
        b.connect(b.atom("cps1"), DB_OPORT_PHASE_CLKOUT, ff, DB_IPORT_CLK);
        b.connect(ff, DB_OPORT_Q, b.atom("dq3~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
        CDB_ATOM_NODE* previous = nullptr;
        for (int i = 0; i <= 6; ++i) {
            CDB_ATOM_NODE* far = b.add_atom(CDB_ATOM_BASIC_FF, ("far" + std::to_string(i)).c_str());
            if (previous != nullptr) b.connect(previous, DB_OPORT_Q, far, DB_IPORT_DATAIN);
            previous = far;
        }
        b.connect(previous, DB_OPORT_Q, b.atom("dq2~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    CDB_ATOM_NODE* cps1 = t.atom("cps1");
    // With no block cells yet, no block can be found.
    EXPECT_EQ(mint->get_nearest_dqslb_cell_for_dynamic_oct_path_atom(cps1), nullptr);
    FPP_CELL* first = mint->create_new_dqslb_cell();
    FPP_CELL* second = mint->create_new_dqslb_cell();
    // dq0 without a block is passed over.
    t.link(second, mint->DQSSIGS, t.cluster("dq3"), mint->DQSSIGS);
    // Only dq3's cluster is linked, to the second block, so cps1 resolves to that block.
    EXPECT_EQ(mint->get_nearest_dqslb_cell_for_dynamic_oct_path_atom(cps1), second);
    t.link(first, mint->DQSSIGS, t.cluster("dq0"), mint->DQSSIGS);
    EXPECT_EQ(mint->get_nearest_dqslb_cell_for_dynamic_oct_path_atom(t.atom("dq0~oct_ddio")), first);
    t.link(first, mint->DQSSIGS, t.cluster("dq2"), mint->DQSSIGS);
    // far1 is six connections from dq2's buffer and resolves to the first block. far0 is seven
    // connections away, out of reach, and gets null.
    EXPECT_EQ(mint->get_nearest_dqslb_cell_for_dynamic_oct_path_atom(t.atom("far1")), first);
    EXPECT_EQ(mint->get_nearest_dqslb_cell_for_dynamic_oct_path_atom(t.atom("far0")), nullptr);
    EXPECT_TRUE(t.capture().internal_errors().empty());

    t.capture().clear_debug_lines();
    // Now cps1 reaches dq0, linked to the first block, and dq3, linked to the second, so the walk
    // reports a conflict.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_nearest_dqslb_cell_for_dynamic_oct_path_atom(cps1),
                              "Dynamic OCT path in inconsistent DQSLBs");
    // The expected line fills in the atom id, both block ids, and the two buffer atom ids in
    // order.
    char line[256];
    std::snprintf(line, sizeof(line),
                  "Error: Can't tell if dynamic OCT path atom id=%d belongs in DQSLB %d or %d (conflicting dst atoms "
                  "%d and %d)",
                  static_cast<int>(cps1->get_id()), first->id(), second->id(),
                  static_cast<int>(t.atom("dq0~output")->get_id()), static_cast<int>(t.atom("dq3~output")->get_id()));
    // The conflict writes exactly one FTK debug line.
    EXPECT_EQ(t.capture().debug_texts("FTK"), STRINGS{line});
}

// Finds the core register clocked by the tracking source that feeds the DQS delay chain. The input
// port used depends on the family. A tied input gives null, a wrong atom type is refused, and two
// such registers raise an error.
TEST(FtkModuleMintDqslbCells, TrackingSampleRegister) {
    // The tracking source "trk_clk" clocks the register "trk_ff" (and feeds the data of
    // "trk_data_ff"); Dralen and Mirtel take it on the DQS enable input, Torvik on the
    // tracking clock input.
    const auto edit_with = [](DB_INPUT_PORT_TYPE tracking_input, int registers) {
        // Registers are clocked by the source; trk_data_ff takes the source only on its data
        // input.
        return [tracking_input, registers](DESIGN_BUILDER& b) {
            CDB_ATOM_NODE* src = b.add_atom(CDB_ATOM_BASIC_FF, "trk_clk");
            b.connect(src, DB_OPORT_Q, b.atom("dqs_delay_chain"), tracking_input);
            CDB_ATOM_NODE* data_ff = b.add_atom(CDB_ATOM_BASIC_FF, "trk_data_ff");
            b.connect(src, DB_OPORT_Q, data_ff, DB_IPORT_DATAIN);
            b.output(data_ff, DB_OPORT_Q);
            for (int i = 0; i < registers; ++i) {
                CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, i == 0 ? "trk_ff" : "trk_ff2");
                b.connect(src, DB_OPORT_Q, ff, DB_IPORT_CLK);
                b.output(ff, DB_OPORT_Q);
            }
        };
    };
    struct CASE {
        DEV_FAMILY_ENUM family;
        DB_INPUT_PORT_TYPE tracking_input;
        const char* expected;
    };
    // Torvik accepts only the alternate input and Dralen accepts DQSIN; Mirtel on the alternate
    // input finds nothing.
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, DB_IPORT_DQSIN_ALT, "trk_ff"},
        {DEV_FAMILY_TORVIK, DB_IPORT_DQSIN, nullptr},
        {DEV_FAMILY_DRALEN, DB_IPORT_DQSIN, "trk_ff"},
        {DEV_FAMILY_MIRTEL, DB_IPORT_DQSIN_ALT, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " input " << c.tracking_input);
        INTERFACE t(c.family, bare(), edit_with(c.tracking_input, 1));
        ASSERT_NE(t.mint(), nullptr);
        EXPECT_EQ(t.mint()->find_core_tracking_sample_ff(t.atom("dqs_delay_chain")),
                  c.expected ? t.atom(c.expected) : nullptr);
    }
    {
        // A tied tracking input has no source.
        INTERFACE t(DEV_FAMILY_TORVIK, bare(),
                    [](DESIGN_BUILDER& b) { b.tie_to_vcc(b.atom("dqs_delay_chain"), DB_IPORT_DQSIN_ALT); });
        ASSERT_NE(t.mint(), nullptr);
        EXPECT_EQ(t.mint()->find_core_tracking_sample_ff(t.atom("dqs_delay_chain")), nullptr);
        FTK_EXPECT_INTERNAL_ERROR(t.mint()->find_core_tracking_sample_ff(t.atom("dq0~oct_dc")),
                                  "dqs_dc_atom && dqs_dc_atom->is_dqs_delay_chain()");
    }
    INTERFACE t(DEV_FAMILY_TORVIK, bare(), edit_with(DB_IPORT_DQSIN_ALT, 2));
    ASSERT_NE(t.mint(), nullptr);
    // A second register clocked by the same source trips the assertion that no register was found
    // before.
    FTK_EXPECT_INTERNAL_ERROR(t.mint()->find_core_tracking_sample_ff(t.atom("dqs_delay_chain")),
                              "core_tracking_sample_ff == NULL");
}
