// Clock phase selects and DQS configurations into DQS logic blocks, on the test
// interface with its clustering cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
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

// Builds without the interface's ready-made DQS logic block, the one t.block() returns in other
// tests. Every block here is made by the calls under test, and the first one is named
// DQS_LOGIC_BLOCK_0.
FTK_TEST_MINT_INTERFACE_OPTIONS clustering_bare() {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.block = false;
    return options;
}

// Cast to int so the id fits the %d conversions in the expected messages.
int id_of(INTERFACE& t, const char* atom) { return static_cast<int>(t.atom(atom)->get_id()); }

// The block holding the cell on its leveling-mux path; null when it is not on one.
FPP_CELL* lmux_block_of(FTK_MODULE_MINT* mint, FPP_CELL* cell) {
    // Clustering a select puts its cell under a DQSLB_LMUX_PATH cell whose parent is the block.
    // Any other parent, or none, gives null, so tests can check both where a cell went and that it
    // went nowhere.
    FPP_CELL* path = cell->parent();
    if (path == nullptr || path->type() != mint->DQSLB_LMUX_PATH) return nullptr;
    return path->parent();
}

// A clock phase select "name" fed by dqs_config and clocking `clocked` on its half-rate clock.
void add_configured_cps(DESIGN_BUILDER& b, const char* name, unsigned short config_bit, const char* clocked) {
    CDB_ATOM_NODE* cps = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, name);
    // A data clock: no address/command select.
    b.set_enum(cps, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 2);
    // config_bit picks which configuration output bit feeds the select's phase control input 0.
    // The tests give each select its own bit.
    b.connect(b.atom("dqs_config"), DB_OPORT_CONFIGOUT, config_bit, cps, DB_IPORT_PHASECTRLIN, 0);
    // This half-rate clock connection is the fan-out that find_dqslb_for_cps_by_fanout follows to
    // the register's cluster and to the block linked to it.
    b.connect(cps, DB_OPORT_PHASE_CLKOUT, b.atom(clocked), DB_IPORT_CLK_HALF_RATE);
}

}  // namespace

TEST(FtkModuleMintCpsClustering, ZeroPhasePartnerOrANewBlock) {
    INTERFACE t(DEV_FAMILY_TORVIK, clustering_bare(), ftk_test_add_mint_zero_phase_pair);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // cps0 has no zero-phase partner, while cps_zero finds cps0 as its partner. The pair comes
    // from ftk_test_add_mint_zero_phase_pair.
    FPP_CELL* cps0 = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps0"));
    EXPECT_EQ(mint->get_cps_partner_for_zero_phase(cps0), nullptr);
    FPP_CELL* cps_zero = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps_zero"));
    EXPECT_EQ(mint->get_cps_partner_for_zero_phase(cps_zero), cps0);

    // The partner has no block yet: a new block, numbered by the blocks made so far.
    mint->create_new_dqslb_cell();
    // True means a new block was made. cps0 has no block yet and DQS_LOGIC_BLOCK_0 already exists,
    // so the new block is DQS_LOGIC_BLOCK_1, leaving two blocks.
    EXPECT_TRUE(mint->cluster_cps_cell(cps_zero, true));
    FPP_CELL* own = lmux_block_of(mint, cps_zero);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->name(), "DQS_LOGIC_BLOCK_1");
    EXPECT_EQ(mint->m_dqslb_cells.size(), 2u);
    // cps0 clocks the DQ clusters and finds no block either.
    EXPECT_TRUE(mint->cluster_cps_cell(cps0, false));
    // Numbering continues from the blocks made so far, which gives DQS_LOGIC_BLOCK_2.
    EXPECT_EQ(lmux_block_of(mint, cps0)->name(), "DQS_LOGIC_BLOCK_2");
    EXPECT_TRUE(t.capture().internal_errors().empty());
    // Handing a block cell where a select cell is expected trips each method's type assertion.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_cps_partner_for_zero_phase(own),
                              "zero_phase_cps && zero_phase_cps->type() == CLK_PHASE_SELECT");
    FTK_EXPECT_INTERNAL_ERROR(mint->cluster_cps_cell(own, true), "cps_cell && cps_cell->type() == CLK_PHASE_SELECT");
}

TEST(FtkModuleMintCpsClustering, ZeroPhaseSelectJoinsItsPartnersBlockOnlyWhenAllowed) {
    // With allow false, the zero-phase select gets its own block and the call returns true. With
    // allow true, it joins cps0's block, returns false and no block is added.
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        INTERFACE t(DEV_FAMILY_TORVIK, clustering_bare(), ftk_test_add_mint_zero_phase_pair);
        FTK_MODULE_MINT* mint = t.mint();
        ASSERT_NE(mint, nullptr);
        FPP_CELL* cps0 = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps0"));
        // cps0 is clustered first so that its block exists when the partner is clustered.
        EXPECT_TRUE(mint->cluster_cps_cell(cps0, false));
        FPP_CELL* partner_block = lmux_block_of(mint, cps0);
        FPP_CELL* cps_zero = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps_zero"));
        EXPECT_EQ(mint->cluster_cps_cell(cps_zero, allow), !allow);
        EXPECT_EQ(lmux_block_of(mint, cps_zero) == partner_block, allow);
        EXPECT_EQ(mint->m_dqslb_cells.size(), allow ? 1u : 2u);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintCpsClustering, ConfigurationAndFanoutDecide) {
    // Each select is fed by dqs_config and clocks one more register: cps1 already
    // clocks dq1's output-enable register; "cps_same" dq1's output register, "cps_other"
    // dq2's. "cps_free" has no configuration and clocks dq3's.
    INTERFACE t(DEV_FAMILY_TORVIK, clustering_bare(), [](DESIGN_BUILDER& b) {
        b.connect(b.atom("dqs_config"), DB_OPORT_CONFIGOUT, 0, b.atom("cps1"), DB_IPORT_PHASECTRLIN, 0);
        add_configured_cps(b, "cps_same", 1, "dq1~ddio_out");
        add_configured_cps(b, "cps_other", 2, "dq2~ddio_out");
        CDB_ATOM_NODE* cps_free = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps_free");
        b.set_enum(cps_free, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 2);
        b.connect(cps_free, DB_OPORT_PHASE_CLKOUT, b.atom("dq3~ddio_out"), DB_IPORT_CLK_HALF_RATE);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    const auto cell = [&](const char* name) { return mint->create_cell(mint->CLK_PHASE_SELECT, t.atom(name)); };
    // x is DQS_LOGIC_BLOCK_0 and y is DQS_LOGIC_BLOCK_1, the names the error text below quotes.
    FPP_CELL* x = mint->create_new_dqslb_cell();
    FPP_CELL* y = mint->create_new_dqslb_cell();
    // Links y's DQS signals to the clusters of dq2 and dq3, so a select clocking registers there
    // points to y by fan-out.
    t.link(y, mint->DQSSIGS, t.cluster("dq2"), mint->DQSSIGS);
    t.link(y, mint->DQSSIGS, t.cluster("dq3"), mint->DQSSIGS);
    // Puts dqs_config into x, so the configuration search answers x for every select that
    // dqs_config feeds.
    mint->cluster_dqs_config_if_necessary(t.atom("dqs_config"), x);

    // By configuration alone; the select's registers link dq1 to the block.
    FPP_CELL* cps1 = cell("cps1");
    // cps1's fan-out into dq1 is not yet linked to any block, so only the configuration answers.
    // Clustering into an existing block returns false.
    EXPECT_EQ(mint->find_dqslb_for_cps_by_dqsconfig(cps1), x);
    EXPECT_EQ(mint->find_dqslb_for_cps_by_fanout(cps1), nullptr);
    EXPECT_FALSE(mint->cluster_cps_cell(cps1, false));
    EXPECT_EQ(lmux_block_of(mint, cps1), x);
    // Both searches agree.
    FPP_CELL* cps_same = cell("cps_same");
    // dq1 is now linked to x through cps1's clustering, so cps_same finds x by fan-out as well as
    // by configuration.
    EXPECT_EQ(mint->find_dqslb_for_cps_by_fanout(cps_same), x);
    EXPECT_FALSE(mint->cluster_cps_cell(cps_same, false));
    EXPECT_EQ(lmux_block_of(mint, cps_same), x);
    // By fan-out alone.
    FPP_CELL* cps_free = cell("cps_free");
    // cps_free has no configuration, its fan-out into dq3 gives y, and the block count stays at
    // two.
    EXPECT_EQ(mint->find_dqslb_for_cps_by_dqsconfig(cps_free), nullptr);
    EXPECT_FALSE(mint->cluster_cps_cell(cps_free, false));
    EXPECT_EQ(lmux_block_of(mint, cps_free), y);
    EXPECT_EQ(mint->m_dqslb_cells.size(), 2u);
    EXPECT_TRUE(t.capture().internal_errors().empty());

    // The configuration says x, the fan-out y.
    FPP_CELL* cps_other = cell("cps_other");
    // Cleared so that the only line compared is the one the failing call writes.
    t.capture().clear_debug_lines();
    // The configuration says x, while the fan-out through dq2 says y. The conflict asserts and
    // writes one line naming both blocks with their ids.
    FTK_EXPECT_INTERNAL_ERROR(mint->cluster_cps_cell(cps_other, true), "CPS in inconsistent DQSLBs");
    char line[256];
    std::snprintf(line, sizeof(line),
                  "Error: Can't tell if clock_phase_select atom id=%d belongs in DQSLB DQS_LOGIC_BLOCK_0 (ID=%d) or "
                  "DQS_LOGIC_BLOCK_1 (ID=%d)",
                  id_of(t, "cps_other"), x->id(), y->id());
    EXPECT_EQ(t.capture().debug_texts("FTK"), STRINGS{line});

    // cps0 clocks dq0 (no block), dq1 (x) and then dq2 (y).
    t.capture().clear_debug_lines();
    // The fan-out search alone meets dq1, linked to x, and then dq2, linked to y. Its message
    // names the two block ids and the two conflicting destination atoms in that order.
    FTK_EXPECT_INTERNAL_ERROR(mint->find_dqslb_for_cps_by_fanout(cell("cps0")), "CPS in inconsistent DQSLBs");
    std::snprintf(line, sizeof(line),
                  "Error: Can't tell if clock_phase_select atom id=%d belongs in DQSLB %d or %d (conflicting dst atoms "
                  "%d and %d)",
                  id_of(t, "cps0"), x->id(), y->id(), id_of(t, "dq1~ddio_out"), id_of(t, "dq2~ddio_out"));
    EXPECT_EQ(t.capture().debug_texts("FTK"), STRINGS{line});
}

TEST(FtkModuleMintCpsClustering, BrokenConfigurationHierarchy) {
    INTERFACE t(DEV_FAMILY_TORVIK, clustering_bare(), [](DESIGN_BUILDER& b) {
        b.connect(b.atom("dqs_config"), DB_OPORT_CONFIGOUT, 0, b.atom("cps1"), DB_IPORT_PHASECTRLIN, 0);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* cps1 = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps1"));
    // A select-typed cell made without a clock phase select atom trips the atom assertion of both
    // searches. A null cell trips the fan-out search's type assertion instead.
    FPP_CELL* wrong = t.add_cell(mint->CLK_PHASE_SELECT, "wrong", nullptr);
    FTK_EXPECT_INTERNAL_ERROR(mint->find_dqslb_for_cps_by_dqsconfig(wrong), "cps_atom && cps_atom->is_clk_phase_select()");
    FTK_EXPECT_INTERNAL_ERROR(mint->find_dqslb_for_cps_by_fanout(wrong), "cps_atom && cps_atom->is_clk_phase_select()");
    FTK_EXPECT_INTERNAL_ERROR(mint->find_dqslb_for_cps_by_fanout(nullptr),
                              "cps_cell && cps_cell->type() == CLK_PHASE_SELECT");
    // The configuration's cell, outside a scan-chain path of a block.
    FPP_CELL* config = mint->create_cell(mint->DQS_CONFIG, t.atom("dqs_config"));
    // The configuration search walks from the configuration's cell to its parent scan-chain path,
    // then to that path's parent block, asserting each type. Each step below supplies one more
    // level until the block is found.
    FTK_EXPECT_INTERNAL_ERROR(mint->find_dqslb_for_cps_by_dqsconfig(cps1),
                              "ip_scan_chain_cell && ip_scan_chain_cell->type() == DQSLB_IP_SCAN_CHAIN_CONTROL_PATH");
    FPP_CELL* path = t.add_cell(mint->DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, "path", nullptr);
    path->add_child(config);
    FTK_EXPECT_INTERNAL_ERROR(mint->find_dqslb_for_cps_by_dqsconfig(cps1),
                              "dqslb && dqslb->type() == DQS_LOGIC_BLOCK");
    t.add_cell(mint->DQS_LOGIC_BLOCK, "block", nullptr)->add_child(path);
    EXPECT_EQ(mint->find_dqslb_for_cps_by_dqsconfig(cps1), t.cell("block"));
}

TEST(FtkModuleMintCpsClustering, PostambleAtomsVouchForTheirBlockOnVfifoFamilies) {
    // Torvik, without a hard PHY, gets the VFIFO of the other families by hand.
    const auto edit_for = [](DEV_FAMILY_ENUM family) {
        return [family](DESIGN_BUILDER& b) {
            if (family == DEV_FAMILY_TORVIK) {
                CDB_ATOM_NODE* vfifo = b.add_atom(CDB_ATOM_BASIC_VFIFO, "vfifo");
                b.connect(b.atom("cps0"), DB_OPORT_PHASE_CLKOUT, vfifo, DB_IPORT_CLK);
                b.output(vfifo, DB_OPORT_DATAOUT);
            }
            ftk_test_add_mint_postamble_atoms(b);
        };
    };
    // Torvik has no VFIFO path: an enable control clocked by this select alone says nothing.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        INTERFACE t(family, {}, edit_for(family));
        FTK_MODULE_MINT* mint = t.mint();
        ASSERT_NE(mint, nullptr);
        FPP_CELL* cps_en = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps_en"));
        // Only the other families count the postamble path. There, the fan-out search returns the
        // interface's block and clustering joins it, returning false. On Torvik, the search
        // returns null and clustering makes a new block, returning true.
        const bool vfifo_family = family != DEV_FAMILY_TORVIK;
        // The VFIFO is clocked by cps0, on the block's leveling-mux path.
        EXPECT_EQ(mint->find_dqslb_for_cps_by_fanout(cps_en), vfifo_family ? t.block() : nullptr);
        EXPECT_EQ(mint->cluster_cps_cell(cps_en, false), !vfifo_family);
        EXPECT_EQ(lmux_block_of(mint, cps_en) == t.block(), vfifo_family);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }

    // The VFIFO's writer clocked from another block; cps_en also clocks "dqs_enable_ctrl2".
    INTERFACE t(DEV_FAMILY_DRALEN, {}, [edit_for](DESIGN_BUILDER& b) {
        edit_for(DEV_FAMILY_DRALEN)(b);
        CDB_ATOM_NODE* enable2 = b.add_atom(CDB_ATOM_BASIC_DQS_ENABLE_CTRL, "dqs_enable_ctrl2");
        b.connect(b.atom("cps_en"), DB_OPORT_PHASE_CLKOUT, enable2, DB_IPORT_CLK);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // A second block gets cps_wr on its leveling-mux path. The search then meets the interface's
    // block and this one, and the message names cps_en and cps_wr as the conflicting selects.
    FPP_CELL* other = mint->create_new_dqslb_cell();
    mint->add_cell_to_leveling_mux_path(mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps_wr")), other);
    FPP_CELL* cps_en = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps_en"));
    t.capture().clear_debug_lines();
    FTK_EXPECT_INTERNAL_ERROR(mint->find_dqslb_for_cps_by_fanout(cps_en), "CPS in inconsistent DQSLBs");
    char line[256];
    std::snprintf(line, sizeof(line),
                  "Error: Can't tell if clock_phase_select atom id=%d belongs in DQSLB %d or %d (conflicting cps atoms "
                  "%d and %d)",
                  id_of(t, "cps_en"), t.block()->id(), other->id(), id_of(t, "cps_en"), id_of(t, "cps_wr"));
    EXPECT_EQ(t.capture().debug_texts("FTK"), STRINGS{line});

    // The select's enable controls in two blocks' postamble paths.
    FPP_CELL* postamble = t.add_cell(mint->DQSLB_POSTAMBLE_PATH, "DQS_LOGIC_BLOCK_1_POSTAMBLE_PATH", other);
    t.add_atom_cell(mint->DQS_ENABLE_CTRL, "dqs_enable_ctrl2", postamble);
    FTK_EXPECT_INTERNAL_ERROR(mint->find_dqslb_for_cps_by_fanout(cps_en), "postamble_parent_dqslb == tmp_dqslb");
}

TEST(FtkModuleMintCpsClustering, ConfigurationIntoABlockOnce) {
    INTERFACE t(DEV_FAMILY_MIRTEL, clustering_bare(), [](DESIGN_BUILDER& b) {
        CDB_ATOM_NODE* second = b.add_atom(CDB_ATOM_BASIC_DQS_CONFIG, "dqs_config2");
        b.connect(second, DB_OPORT_CONFIGOUT, b.atom("cps0"), DB_IPORT_PHASECTRLIN);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    CDB_ATOM_NODE* config = t.atom("dqs_config");
    // Leaves only dqs_config in the unclustered map so the test can see clustering remove it.
    mint->m_unclustered_mint_atom_map.clear();
    mint->m_unclustered_mint_atom_map[config->get_id()] = config;
    FPP_CELL* block = mint->create_new_dqslb_cell();
    // The first call makes one scan-chain path, named after the block with the suffix
    // _IP_SCAN_CHAIN_PATH and with payload -1. The path holds a DQS_CONFIG cell for the atom, and
    // the atom is removed from the unclustered map.
    mint->cluster_dqs_config_if_necessary(config, block);
    const std::vector<FPP_CELL*> paths = block->children(mint->DQSLB_IP_SCAN_CHAIN_CONTROL_PATH);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths.front()->name(), block->name() + "_IP_SCAN_CHAIN_PATH");
    EXPECT_EQ(paths.front()->payload(), -1);
    EXPECT_EQ(INTERFACE::names(paths.front()->children()), STRINGS{"dqs_config"});
    EXPECT_EQ(t.cell("dqs_config")->type(), mint->DQS_CONFIG);
    EXPECT_TRUE(mint->m_unclustered_mint_atom_map.empty());
    // Again: nothing changes.
    const size_t cells = t.design()->get_cells().size();
    // A repeated call with the same configuration and block adds no cell and no child.
    mint->cluster_dqs_config_if_necessary(config, block);
    EXPECT_EQ(t.design()->get_cells().size(), cells);
    EXPECT_EQ(block->children().size(), 1u);
    EXPECT_TRUE(t.capture().internal_errors().empty());

    // A second configuration clustered into a block that already holds one is refused with the
    // user-error assertion.
    FTK_EXPECT_INTERNAL_ERROR(
        mint->cluster_dqs_config_if_necessary(t.atom("dqs_config2"), block),
        "User Error --> Multiple DQS_CONFIG primitives drive CLK_PHASE_SELECT primitive in the same DQS group.  "
        "TODO: Make this a user error instead of an assert");
    // The configuration's cell is in a block already.
    FPP_CELL* second = mint->create_new_dqslb_cell();
    // The configuration's cell already sits in the first block, so clustering it into a second
    // block asserts.
    FTK_EXPECT_INTERNAL_ERROR(mint->cluster_dqs_config_if_necessary(config, second),
                              "dqslb_dqs_config_cell == NULL");
    FTK_EXPECT_INTERNAL_ERROR(mint->cluster_dqs_config_if_necessary(t.atom("cps0"), second),
                              "dqs_config_atom && dqs_config_atom->is_dqs_config()");
    // A scan-chain path is not a block and trips the block-type assertion.
    FTK_EXPECT_INTERNAL_ERROR(mint->cluster_dqs_config_if_necessary(config, paths.front()),
                              "dqslb && dqslb->type() == DQS_LOGIC_BLOCK");
    FPP_CELL* empty_path = t.add_cell(mint->DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, "empty", second);
    // An empty scan-chain path in the second block trips the one-child assertion. After a second
    // path is added, the call trips the path-count assertion instead.
    FTK_EXPECT_INTERNAL_ERROR(mint->cluster_dqs_config_if_necessary(config, second), "scan_chain_children.size() == 1");
    t.add_cell(mint->DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, "another", second);
    FTK_EXPECT_INTERNAL_ERROR(mint->cluster_dqs_config_if_necessary(config, second),
                              "dqslb_scan_chain_path_vec.size() <= 1");
    EXPECT_NE(empty_path, nullptr);

    // A select fed by the second configuration and clustered into the first block.
    FPP_CELL* cps0 = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("cps0"));
    // cps0 is fed by dqs_config2, so adding it to the leveling-mux path of the block holding
    // dqs_config gives the same user error as clustering a second configuration.
    FTK_EXPECT_INTERNAL_ERROR(
        mint->add_cell_to_leveling_mux_path(cps0, block),
        "User Error --> Multiple DQS_CONFIG primitives drive CLK_PHASE_SELECT primitive in the same DQS group.  "
        "TODO: Make this a user error instead of an assert");
}

TEST(FtkModuleMintCpsClustering, BlocksOfAConfiguration) {
    // dqs_config sets dqs_delay_chain, dq0's termination delay chain (both in the
    // interface's block), dqs_b_delay_chain and "dqs_c_delay_chain".
    INTERFACE t(DEV_FAMILY_TORVIK, {}, [](DESIGN_BUILDER& b) {
        ftk_test_add_mint_ndqs_delay_chain(b);
        CDB_ATOM_NODE* third = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_c_delay_chain");
        b.connect(b.atom("dqs_config"), DB_OPORT_DQSBUSOUTDELAYSETTING, third, DB_IPORT_DELAYCTRLIN);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* normal = t.block();
    // Adds a second block with a delay-chain path holding dqs_b_delay_chain, which dqs_config also
    // sets.
    FPP_CELL* n_block = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_1", nullptr);
    FPP_CELL* n_path = t.add_cell(mint->DQSLB_DELAY_CHAIN_PATH, "DQS_LOGIC_BLOCK_1_DELAY_CHAIN_PATH", n_block);
    t.add_atom_cell(mint->DQS_DELAY_CHAIN, "dqs_b_delay_chain", n_path);

    CDB_ATOM_NODE* config = t.atom("dqs_config");
    FPP_CELL* primary = nullptr;
    // Starts non-null so the first expectation shows that the call writes null when it finds no
    // negative block.
    FPP_CELL* negative = n_block;
    const auto related = [&]() {
        mint->get_related_dqslb_cells_from_dqs_config(config, &primary, &negative);
        // Null cells print as "(null)".
        return INTERFACE::names({primary, negative});
    };
    // Two normal blocks: the first by destination atom id.
    EXPECT_EQ(related(), (STRINGS{"DQS_LOGIC_BLOCK_0", "(null)"}));
    // The first serves the negative bus: the roles swap.
    t.link(normal, mint->N_DQSBUS, t.cluster("dq2"), mint->N_DQSBUS);
    EXPECT_EQ(related(), (STRINGS{"DQS_LOGIC_BLOCK_1", "DQS_LOGIC_BLOCK_0"}));
    // Both do: the first stays primary.
    t.link(n_block, mint->N_DQSBUS, t.cluster("dq3"), mint->N_DQSBUS);
    EXPECT_EQ(related(), (STRINGS{"DQS_LOGIC_BLOCK_0", "DQS_LOGIC_BLOCK_1"}));
    // The negative pointer may be null when only the primary block is wanted, but a null primary
    // pointer asserts.
    mint->get_related_dqslb_cells_from_dqs_config(config, &primary, nullptr);
    EXPECT_EQ(primary, normal);
    EXPECT_TRUE(t.capture().internal_errors().empty());

    FTK_EXPECT_INTERNAL_ERROR(mint->get_related_dqslb_cells_from_dqs_config(config, nullptr, &negative),
                              "dqslb_cell_ptr != NULL");
    // A non-configuration atom trips the atom-type assertion.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_related_dqslb_cells_from_dqs_config(t.atom("cps0"), &primary, &negative),
                              "dqs_config_atom && dqs_config_atom->is_dqs_config()");
    // A third block beside a normal and a negative one.
    FPP_CELL* third = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_3", nullptr);
    t.add_atom_cell(mint->DQS_DELAY_CHAIN, "dqs_c_delay_chain", third);
    FTK_EXPECT_INTERNAL_ERROR(mint->get_related_dqslb_cells_from_dqs_config(config, &primary, &negative),
                              "DQS_CONFIG is associated with more than one DQS_B dqs_delay_chain");
}
