// After placement: DQS network widths and pad roles, copies of a DQS logic block's
// control paths for the I/Os of other primitive block locations, and the clock phase
// select fix-up that the next design build starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using PLACEMENT = FTK_TEST_MINT_PLACEMENT;

// The stored width the post-placement step overwrites.
void set_network_width(DESIGN_BUILDER& b, int width) {
    // Runs as the build callback of the interface, so the delay chain already carries this width
    // before the mint module is created. The tests then compare the logged OLD value against it.
    b.set_int(b.atom("dqs_delay_chain"), CGA_INT_DQS_NETWORK_WIDTH, width);
}

// Attaches a requirement naming the DQ size symbol to the group cell. Without one, the width step
// fails its dqs_mode check, as DqsNetworkWidthNeedsAStoredWidthAndAGroupMode shows.
void add_group_mode(INTERFACE& t, FPP_SYMBOL size) {
    t.group()->add_requirement(FPP_REQUIREMENT(size, FPP_NULL, 1, 0));
}

// The default -1 keeps a missing value apart from any width the step could write.
int network_width(INTERFACE& t) {
    return cut_cga_get_int_data(t.atom("dqs_delay_chain"), CGA_INT_DQS_NETWORK_WIDTH, -1);
}

}  // namespace

// Each case stores a width at build time, adds the group mode, and expects the step to replace the
// stored width with the mode's width and to log OLD and NEW once. For Dralen DQ_X9, the stored 4
// becomes 9 and the line ends "from OLD=4 to NEW=9".
TEST(FtkModuleMintPostPlacement, DqsNetworkWidthOfTheGroupMode) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* size;
        int stored;
        int written;
    };
    // x4 on Torvik, x8/x9 on Dralen; a stored width equal to the new one is written again.
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, "DQ_X4", 36, 4}, {DEV_FAMILY_DRALEN, "DQ_X9", 4, 9}, {DEV_FAMILY_DRALEN, "DQ_X18", 18, 18}};
    // Each case builds a fresh interface, so the netlist, the capture and the group requirements
    // never carry over from one case to the next.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.size);
        // The lambda captures c by reference; it is only called during construction, while c is
        // still the current case.
        INTERFACE t(c.family, {}, [&](DESIGN_BUILDER& b) { set_network_width(b, c.stored); });
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        // The mode is added after the build, so only the post-process call sees it, not the
        // module's own construction.
        add_group_mode(t, ftk_symbol(c.size));
        EXPECT_TRUE(mint->do_post_process_set_cga_dqs_bus_width(*t.block()));
        EXPECT_EQ(network_width(t), c.written);
        // The expected line is rebuilt from the atom's id and both numbers. The DQ_X18 case, where
        // 18 is stored and 18 written, still needs exactly one such line.
        const std::string line = "FTK_MODULE_MINT: Setting CGA_INT_DQS_NETWORK_WIDTH for dqs_delay_chain atom " +
                                 std::to_string(t.atom("dqs_delay_chain")->get_id()) +
                                 " from OLD=" + std::to_string(c.stored) + " to NEW=" + std::to_string(c.written);
        EXPECT_EQ(t.capture().debug_lines_containing(line).size(), 1u);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

// Covers the paths where the step writes nothing: a block without a delay chain, a failing host
// write, and cells of the wrong kind or outside a group. The stored 9 differs from the x4 mode's
// width, so any write would show.
TEST(FtkModuleMintPostPlacement, DqsNetworkWidthWithoutDelayChainAndItsFaults) {
    INTERFACE t(DEV_FAMILY_TORVIK, {}, [](DESIGN_BUILDER& b) { set_network_width(b, 9); });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    add_group_mode(t, mint->DQ_X4);
    // A block of the group without a DQS delay chain writes nothing.
    FPP_CELL* bare = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_BARE", t.group());
    EXPECT_TRUE(mint->do_post_process_set_cga_dqs_bus_width(*bare));
    // The width stays 9 because the bare block has no delay chain of its own, and t.block()'s
    // chain is not reached through it.
    EXPECT_EQ(network_width(t), 9);
    EXPECT_FALSE(t.capture().has_debug_line_containing("Setting CGA_INT_DQS_NETWORK_WIDTH"));

    // Makes the host's set_int_data call fail; the step turns that failure into an internal error
    // and the stored value stays 9. The setting is emptied right after, so the later calls run
    // against a working host.
    t.compile().set_setting("host_fail_ops", "CGA_INTERFACE::set_int_data");
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dqs_bus_width(*t.block()),
                              "Failed setting CGA_INT_DQS_NETWORK_WIDTH int data");
    t.compile().set_setting("host_fail_ops", "");
    EXPECT_EQ(network_width(t), 9);

    // A null parent leaves the block outside every DQ group, which trips the group check before
    // any width is read.
    FPP_CELL* outside = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_OUTSIDE", nullptr);
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dqs_bus_width(*outside),
                              "xn_group_cell && xn_group_cell->type() == DQ_GROUP");
    // Passing the group cell itself instead of a logic block trips the type check.
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dqs_bus_width(*t.group()),
                              "dqslb_cell.type() == DQS_LOGIC_BLOCK");
}

TEST(FtkModuleMintPostPlacement, DqsNetworkWidthNeedsAStoredWidthAndAGroupMode) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // The first call has no group mode yet, so it fails on the mode. Only after a mode is added
    // does the missing stored width surface as the error.
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dqs_bus_width(*t.block()),
                              "dqs_mode != FTK_DQS_MODE_INVALID");
    add_group_mode(t, mint->DQ_X4);
    // A new chain carries the width 0; one whose parameters were cleared has none to read.
    cga_current_interface()->clear_all_data(t.atom("dqs_delay_chain"));
    FTK_EXPECT_INTERNAL_ERROR(
        mint->do_post_process_set_cga_dqs_bus_width(*t.block()),
        "cga_current_interface()->get_int_data(dqs_dc_atom, CGA_INT_DQS_NETWORK_WIDTH, &prev_network_width)");
}

// Both blocks of the same group must set IS_DQS and IS_DQ on the same pads: true/false for the
// strobe pads dqs and dqs_n, and false/true for the data pads.
TEST(FtkModuleMintPostPlacement, PadRolesOfEveryBlockOfTheGroup) {
    INTERFACE t(DEV_FAMILY_DRALEN);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // A second block of the group writes the same roles into the same pads.
    FPP_CELL* second = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_SECOND", t.group());
    const struct {
        const char* pad;
        bool dqs;
    } pads[] = {{"dqs", true}, {"dqs_n", true}, {"dq0", false}, {"dq3", false}};
    // Pads are reseeded before each block, so the second block's result is checked on its own and
    // not inherited from the first.
    for (FPP_CELL* block : {t.block(), second}) {
        SCOPED_TRACE(block->name());
        for (const auto& p : pads) {
            // Each pad is seeded with the opposite of its expected roles. For example, dqs starts
            // with IS_DQS false and IS_DQ true and must end with true and false, so a step that
            // writes nothing fails.
            cut_cga_set_bool_data(t.atom(p.pad), CGA_BOOL_PAD_IS_DQS, !p.dqs);
            cut_cga_set_bool_data(t.atom(p.pad), CGA_BOOL_PAD_IS_DQ, p.dqs);
        }
        EXPECT_TRUE(mint->do_post_process_set_cga_dq_pad_info(*block));
        for (const auto& p : pads) {
            // The read defaults are the wrong answers too, so a value the step failed to store
            // also fails the check.
            EXPECT_EQ(cut_cga_get_bool_data(t.atom(p.pad), CGA_BOOL_PAD_IS_DQS, !p.dqs), p.dqs) << p.pad;
            EXPECT_EQ(cut_cga_get_bool_data(t.atom(p.pad), CGA_BOOL_PAD_IS_DQ, p.dqs), !p.dqs) << p.pad;
        }
    }
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

// Two faults of the pad-role step: a group with no I/Os, and a strobe cluster linked out more than
// once.
TEST(FtkModuleMintPostPlacement, PadRoleFaults) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // A group without I/O clusters; its only block finds no I/Os in the group and trips the
    // emptiness check.
    FPP_CELL* empty_group = t.add_cell(mint->DQ_GROUP, "DQ_GROUP_EMPTY", nullptr);
    FPP_CELL* lonely = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_LONELY", empty_group);
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dq_pad_info(*lonely), "!ios_in_xn_group.empty()");
    // A strobe cluster with two DATAOUT links.
    FPP_CELL* other = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_OTHER", nullptr);
    // The extra link goes from the dqs cluster to a block outside any group, yet the fault is
    // raised when the original block is processed.
    t.link(t.cluster("dqs"), mint->DATAOUT, other, mint->DQSIN);
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dq_pad_info(*t.block()), "dqs_out_link.size() == 1");
}

namespace {

// A multi-rank write control register "mr_ff" and a FIFO control register
// "fifo_ctrl_ff" feeding the output registers of every DQ pin.
void add_control_registers(DESIGN_BUILDER& b) {
    // Each register drives one input port of every "dqN~ddio_out": mr_ff drives the half-rate
    // clock and fifo_ctrl_ff drives DATAINLO. CopiesDriveTheFarIosAndTheCopiesOfEarlierPaths
    // checks these same ports on dq0 after its move.
    const std::pair<const char*, DB_INPUT_PORT_TYPE> registers[] = {{"mr_ff", DB_IPORT_CLK_HALF_RATE},
                                                                    {"fifo_ctrl_ff", DB_IPORT_DATAINLO}};
    for (const auto& [name, port] : registers) {
        CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, name);
        // Pins are named dq0 up to dq(NUM_DQ-1), matching the atoms the interface builds.
        for (int i = 0; i < INTERFACE::NUM_DQ; ++i)
            b.connect(ff, DB_OPORT_Q, b.atom(("dq" + std::to_string(i) + "~ddio_out").c_str()), port);
    }
}

// Their path cells under the block, as the control-path steps make them.
void add_control_path_cells(INTERFACE& t) {
    FTK_MODULE_MINT* mint = t.mint();
    // Each path cell holds its register as an atom cell under the block, which is how the
    // duplication step reaches mr_ff and fifo_ctrl_ff.
    FPP_CELL* multi_rank =
        t.add_cell(mint->DQSLB_MULTI_RANK_WRITE_CONTROL_PATH, "DQS_LOGIC_BLOCK_0_MULTI_RANK_PATH", t.block());
    t.add_atom_cell(mint->FF, "mr_ff", multi_rank);
    FPP_CELL* fifo_ctrl = t.add_cell(mint->DQSLB_FIFO_CONTROL_PATH, "DQS_LOGIC_BLOCK_0_FIFO_CONTROL_PATH", t.block());
    t.add_atom_cell(mint->FIFO_CTRL_FF, "fifo_ctrl_ff", fifo_ctrl);
}

// The copies the netlist holds, by source name ("cps0 x2" for two copies of cps0).
STRINGS copies() {
    STRINGS result;
    // Every atom whose name contains "~DUP" counts as a copy of the name before the first "~DUP".
    for (const std::string& name : ftk_test_atom_names_containing("~DUP")) {
        const std::string source = name.substr(0, name.find("~DUP"));
        // Looks for an existing entry starting with source + " x" (rfind at 0 tests a prefix). The
        // space keeps "cps0 x1" from matching a source such as "cps".
        auto it = std::find_if(result.begin(), result.end(),
                               [&](const std::string& entry) { return entry.rfind(source + " x", 0) == 0; });
        if (it == result.end()) {
            result.push_back(source + " x1");
        } else {
            *it = source + " x" + std::to_string(std::stoi(it->substr(source.size() + 2)) + 1);
        }
    }
    return result;
}

// duplicated is the step's out-parameter; atoms_duplicated is the module flag that the clock phase
// select fix-up checks before doing anything.
struct DUP_RUN {
    bool duplicated = false;
    bool atoms_duplicated = false;
};

DUP_RUN run_dup(INTERFACE& t, std::vector<FPP_CELL*> blocks) {
    DUP_RUN run;
    // Every call of the duplication step in this file has an atom mod utility lent for its scope;
    // this one is released when run_dup returns.
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    EXPECT_TRUE(t.mint()->do_post_process_atom_dup_operations(blocks, run.duplicated));
    // Read right after the call, before anything else could change the member.
    run.atoms_duplicated = t.mint()->m_atoms_duplicated;
    return run;
}

}  // namespace

// Moves pins to other regions and counts the copies per source. In "two other regions", regions 1
// and 2 each get cps0, mr_ff and fifo_ctrl_ff (hence x2). Only region 2, which holds dq1 and its
// cps1-clocked output enable register, gets cps1.
TEST(FtkModuleMintAtomDuplication, EachOtherPrimitiveLocationGetsItsCopies) {
    struct CASE {
        const char* name;
        // Pairs of pin name and region index, where region 0 is the block's own.
        std::vector<std::pair<std::string, size_t>> pins_elsewhere;
        STRINGS copies;
    };
    // dq0's output buffer has its termination control connected, dq2's has not; every
    // path is copied once per other primitive location.
    const CASE cases[] = {
        {"all in the block's own region", {}, {}},
        {"a data pin without termination control", {{"dq2", 1}}, {"cps0 x1", "mr_ff x1", "fifo_ctrl_ff x1"}},
        {"a data pin with termination control",
         {{"dq0", 1}},
         {"cps0 x1", "cps1 x1", "dqs_config x1", "dq0~oct_ddio x1", "dq0~oct_dc x1", "mr_ff x1", "fifo_ctrl_ff x1"}},
        {"two other regions",
         {{"dq2", 1}, {"dq3", 2}, {"dq1", 2}},
         {"cps0 x2", "cps1 x1", "mr_ff x2", "fifo_ctrl_ff x2"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, {}, add_control_registers);
        ASSERT_TRUE(t.built());
        add_control_path_cells(t);
        PLACEMENT p(t);
        // The cases place pins in regions 1 and 2, so at least three regions are needed.
        ASSERT_GE(p.num_regions(), 3u);
        ASSERT_TRUE(p.place_interface(c.pins_elsewhere));
        const DUP_RUN run = run_dup(t, {t.block()});
        STRINGS got = copies();
        STRINGS expected = c.copies;
        // Both lists are sorted because the order in which copies are made is not part of what is
        // checked.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        // Both flags are true exactly when some pin left the block's region.
        EXPECT_EQ(run.duplicated, !c.pins_elsewhere.empty());
        EXPECT_EQ(run.atoms_duplicated, !c.pins_elsewhere.empty());
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintAtomDuplication, CopiesDriveTheFarIosAndTheCopiesOfEarlierPaths) {
    INTERFACE t(DEV_FAMILY_TORVIK, {}, add_control_registers);
    ASSERT_TRUE(t.built());
    add_control_path_cells(t);
    PLACEMENT p(t);
    ASSERT_TRUE(p.place_interface({{"dq0", 1}}));
    ASSERT_TRUE(run_dup(t, {t.block()}).duplicated);
    // Expects exactly one copy per source here, since only one other region is used. It returns
    // null otherwise, so the ASSERT below stops the test instead of dereferencing.
    const auto copy_of = [&t](const std::string& source) -> CDB_ATOM_NODE* {
        const STRINGS names = ftk_test_atom_names_containing(source + "~DUP");
        EXPECT_EQ(names.size(), 1u) << source;
        return names.empty() ? nullptr : t.atom(names.front());
    };
    CDB_ATOM_NODE* cps0_copy = copy_of("cps0");
    CDB_ATOM_NODE* cps1_copy = copy_of("cps1");
    CDB_ATOM_NODE* oct_ddio_copy = copy_of("dq0~oct_ddio");
    CDB_ATOM_NODE* oct_dc_copy = copy_of("dq0~oct_dc");
    ASSERT_TRUE(cps0_copy && cps1_copy && oct_ddio_copy && oct_dc_copy);
    // The far pin's registers and buffer leave the originals for the copies.
    EXPECT_EQ(ftk_test_source_atom(t.atom("dq0~ddio_out"), DB_IPORT_CLK), cps0_copy);
    EXPECT_EQ(ftk_test_source_atom(t.atom("dq0~ddio_out"), DB_IPORT_DATAINLO), copy_of("fifo_ctrl_ff"));
    EXPECT_EQ(ftk_test_source_atom(t.atom("dq0~ddio_out"), DB_IPORT_CLK_HALF_RATE), copy_of("mr_ff"));
    EXPECT_EQ(ftk_test_source_atom(t.atom("dq0~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL), oct_dc_copy);
    // A later path drives the copies of an earlier one.
    EXPECT_EQ(ftk_test_source_atom(oct_ddio_copy, DB_IPORT_CLK), cps1_copy);
    EXPECT_EQ(ftk_test_source_atom(oct_dc_copy, DB_IPORT_DELAYCTRLIN), copy_of("dqs_config"));
    // The near pins keep the originals.
    EXPECT_EQ(ftk_test_source_atom(t.atom("dq1~ddio_out"), DB_IPORT_CLK), t.atom("cps0"));
    EXPECT_EQ(ftk_test_source_atom(t.atom("dq1~ddio_oe"), DB_IPORT_CLK), t.atom("cps1"));
    // Each clock phase select copy joins the original's duplicate group.
    FTK_MODULE_MINT* mint = t.mint();
    for (const char* cps : {"cps0", "cps1"}) {
        // The module's duplicate-group map is keyed by atom id, and the copy and the original
        // share one group object.
        const auto query = mint->m_cps_atom_to_dup_group.find(t.atom(cps)->get_id());
        ASSERT_NE(query, mint->m_cps_atom_to_dup_group.end());
        const unsigned copy_id = copy_of(cps)->get_id();
        // After one move, the group holds exactly the original's and the copy's ids.
        EXPECT_EQ(query->second->m_atom_ids, (FTK_DUP_ATOM_GROUP::ATOM_ID_SET{t.atom(cps)->get_id(), copy_id}));
        // The copy's id maps to the same group pointer, not to an equal copy of it.
        EXPECT_EQ(mint->m_cps_atom_to_dup_group.at(copy_id), query->second);
    }
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintAtomDuplication, FifoPathsOnlyForReadFifosTheyFeed) {
    // The LFIFO enables every DQ pin's read FIFO, the VFIFO write-enables dq2's only;
    // dq1 also has an output enable register, clocked by cps1.
    struct CASE {
        const char* pin;
        STRINGS copies;
    };
    // Per moved pin, the copies are cps0 and lfifo, plus vfifo only for dq2 and cps1 only for dq1.
    const CASE cases[] = {{"dq1", {"cps0 x1", "cps1 x1", "lfifo x1"}}, {"dq2", {"cps0 x1", "lfifo x1", "vfifo x1"}}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pin);
        INTERFACE t(DEV_FAMILY_DRALEN, {}, [](DESIGN_BUILDER& b) {
            // A build-time connection that gives dq2 alone a VFIFO write-enable, so vfifo is
            // copied only when dq2 moves.
            b.connect(b.atom("vfifo"), DB_OPORT_DATAOUT, b.atom("dq2~userdes"), DB_IPORT_FIFO_WRITEENABLE);
        });
        ASSERT_TRUE(t.built());
        PLACEMENT p(t);
        ASSERT_TRUE(p.place_interface({{c.pin, 1}}));
        EXPECT_TRUE(run_dup(t, {t.block()}).duplicated);
        STRINGS got = copies();
        STRINGS expected = c.copies;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

// Each case leaves the step with no I/O it can move, so no copies are made and both flags stay
// false, even though dq0 sits in region 1.
TEST(FtkModuleMintAtomDuplication, NothingIsCopiedWithoutPlacedIosToCopyFor) {
    struct CASE {
        const char* name;
        // Places what it needs and returns the blocks to pass.
        std::function<std::vector<FPP_CELL*>(INTERFACE&, PLACEMENT&)> setup;
    };
    const CASE cases[] = {
        {"an unplaced pin",
         [](INTERFACE& t, PLACEMENT& p) {
             // Everything but dq3, whose region is unknown; dq0's region would get copies.
             EXPECT_TRUE(PLACEMENT::place(t.block(), p.block_location(0)));
             for (const char* pin : {"dqs", "dq1", "dq2"}) EXPECT_TRUE(p.place_pin(pin, 0));
             EXPECT_TRUE(p.place_pin("dq0", 1));
             return std::vector<FPP_CELL*>{t.block()};
         }},
        {"an unplaced block",
         [](INTERFACE& t, PLACEMENT& p) {
             // Only dq0 is placed; the block itself has no location.
             EXPECT_TRUE(p.place_pin("dq0", 1));
             return std::vector<FPP_CELL*>{t.block()};
         }},
        {"a block without DQSSIGS links or scan-chain configuration",
         [](INTERFACE& t, PLACEMENT& p) {
             FTK_MODULE_MINT* mint = t.mint();
             // The bare block has only a leveling-mux path, with no DQSSIGS links and no
             // scan-chain configuration, so the step finds no I/Os for it (see
             // IosOfABlockWithoutDqssigsComeFromTheNdqsBus).
             FPP_CELL* bare = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_BARE", t.group());
             t.add_cell(mint->DQSLB_LMUX_PATH, "DQS_LOGIC_BLOCK_BARE_LEVELING_MUXES", bare);
             EXPECT_TRUE(PLACEMENT::place(bare, p.block_location(0)));
             EXPECT_TRUE(p.place_pin("dq0", 1));
             return std::vector<FPP_CELL*>{bare};
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, {}, add_control_registers);
        ASSERT_TRUE(t.built());
        add_control_path_cells(t);
        PLACEMENT p(t);
        // setup runs after the control path cells are added and before the step, so its placement
        // is what the step sees.
        const DUP_RUN run = run_dup(t, c.setup(t, p));
        EXPECT_EQ(copies(), STRINGS{});
        EXPECT_FALSE(run.duplicated);
        EXPECT_FALSE(run.atoms_duplicated);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintAtomDuplication, Faults) {
    struct CASE {
        const char* name;
        std::function<std::vector<FPP_CELL*>(INTERFACE&, PLACEMENT&)> setup;
        const char* condition;
    };
    const CASE cases[] = {
        {"no block", [](INTERFACE&, PLACEMENT&) { return std::vector<FPP_CELL*>{}; }, "!dqslb_cells.empty()"},
        {"blocks at two locations",
         [](INTERFACE& t, PLACEMENT& p) {
             // A second block in the same group is placed at location 1 while the first sits at
             // location 0. Every block passed must share one location.
             FPP_CELL* other = t.add_cell(t.mint()->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_OTHER", t.group());
             EXPECT_TRUE(p.place_interface());
             EXPECT_TRUE(PLACEMENT::place(other, p.block_location(1)));
             return std::vector<FPP_CELL*>{t.block(), other};
         },
         "dqslb_cell->location() == dqslb_loc"},
        {"a clock phase select without duplicate group",
         [](INTERFACE& t, PLACEMENT& p) {
             FTK_MODULE_MINT* mint = t.mint();
             const auto query = mint->m_cps_atom_to_dup_group.find(t.atom("cps0")->get_id());
             // The entry's group is freed before its entry is erased, as the other tests that
             // remove groups do. Moving dq2 then makes the step look up cps0's group and fail.
             delete query->second;
             mint->m_cps_atom_to_dup_group.erase(query);
             EXPECT_TRUE(p.place_interface({{"dq2", 1}}));
             return std::vector<FPP_CELL*>{t.block()};
         },
         "query != m_cps_atom_to_dup_group.end()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // No control registers here; the faults need only the clock phase selects.
        INTERFACE t(DEV_FAMILY_TORVIK);
        ASSERT_TRUE(t.built());
        PLACEMENT p(t);
        std::vector<FPP_CELL*> blocks = c.setup(t, p);
        bool duplicated = false;
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        FTK_EXPECT_INTERNAL_ERROR(t.mint()->do_post_process_atom_dup_operations(blocks, duplicated), c.condition);
    }
}

// The block being copied from and DQS_LOGIC_BLOCK_OTHER both use DQSSIGS, so nothing is copied and
// the error names both.
TEST(FtkModuleMintAtomDuplication, TheDqssigsConflictNamesBothBlocks) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(t.built());
    PLACEMENT p(t);
    FPP_CELL* other = t.add_cell(t.mint()->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_OTHER", nullptr);
    // The other block is outside the group but takes DQSSIGS from dq3's cluster and sits at
    // location 1, the region dq2 moves to.
    t.link(other, t.mint()->DQSSIGS, t.cluster("dq3"), t.mint()->DQSSIGS);
    ASSERT_TRUE(p.place_interface({{"dq2", 1}}));
    ASSERT_TRUE(PLACEMENT::place(other, p.block_location(1)));
    std::vector<FPP_CELL*> blocks = {t.block()};
    bool duplicated = false;
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    FTK_EXPECT_INTERNAL_ERROR(
        t.mint()->do_post_process_atom_dup_operations(blocks, duplicated),
        "Unable to duplicate logic between DQSLB cells -> Use of DQSSIGS is required by both cells.");
    FPP_LOCATION* loc = p.block_location(0);
    // The two debug lines must appear back to back. The first gives the source location's name and
    // id with the target block's name and id; the second is the tab-indented reason.
    const STRINGS expected = {"Unable to duplicate logic from DQSLB loc " + loc->name() +
                                  " (ID=" + std::to_string(loc->id()) +
                                  ") into DQSLB cell DQS_LOGIC_BLOCK_OTHER (ID=" + std::to_string(other->id()) + ")",
                              "\tBoth DQSLB's use DQSSIGS, which is not allowed"};
    const STRINGS lines = t.capture().debug_texts("FTK");
    const auto first = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(first, lines.end());
    // min clamps the range when the first line is the last one, so a missing second line shows as
    // a shorter list instead of reading past the end.
    EXPECT_EQ(STRINGS(first, std::min(first + 2, lines.end())), expected);
    EXPECT_EQ(copies(), STRINGS{});
}

TEST(FtkModuleMintAtomDuplication, SortingIntoPrimitiveLocations) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    PLACEMENT p(t);
    // dq1 and dq2 go to region 1, while dq0 and the others stay in the block's region 0.
    ASSERT_TRUE(p.place_interface({{"dq2", 1}, {"dq1", 1}}));
    const auto loc = [&t](const char* pin) { return t.cluster(pin)->location(); };
    FTK_MODULE_MINT::FTK_PRIMITIVE_DQSLB_TO_PIN_MMAP mmap;
    // Each I/O location is keyed by the block location of its region: dq0 under location 0, and
    // dq1 and dq2 under location 1, with dq1 before dq2 as they were passed.
    mint->sort_pins_into_primitive_dqslb_locations({loc("dq1"), loc("dq0"), loc("dq2")}, mmap);
    std::vector<std::pair<FPP_LOCATION*, FPP_LOCATION*>> sorted(mmap.begin(), mmap.end());
    const std::vector<std::pair<FPP_LOCATION*, FPP_LOCATION*>> expected = {
        {p.block_location(0), loc("dq0")}, {p.block_location(1), loc("dq1")}, {p.block_location(1), loc("dq2")}};
    EXPECT_EQ(sorted, expected);
    // The step insists on an empty map to fill, so a second call without clearing is refused.
    FTK_EXPECT_INTERNAL_ERROR(mint->sort_pins_into_primitive_dqslb_locations({loc("dq0")}, mmap),
                              "primitve_dqslb_to_pin_mmap.empty()");
    mmap.clear();
    // A block location is not an I/O cluster, so passing one as a pin location is refused.
    FTK_EXPECT_INTERNAL_ERROR(mint->sort_pins_into_primitive_dqslb_locations({p.block_location(0)}, mmap),
                              "io_loc && io_loc->type() == IO_CLUSTER");
}

namespace {

// cps0 also clocks dq1's DDIO input at half rate, cps1 at full rate; "cps_idle" feeds nothing.
void add_fixup_clocks(DESIGN_BUILDER& b) {
    b.connect(b.atom("cps0"), DB_OPORT_PHASE_CLKOUT, b.atom("dq1~ddio_in"), DB_IPORT_CLK_HALF_RATE);
    b.connect(b.atom("cps1"), DB_OPORT_PHASE_CLKOUT, b.atom("dq1~ddio_in"), DB_IPORT_CLK_FULL_RATE);
    CDB_ATOM_NODE* idle = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps_idle");
    // Gives the unused select a physical clock source. It is built with its own duplicate group,
    // which AnIdleOneMemberGroupIsDeletedWithItsAtom relies on.
    b.set_enum(idle, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 2);
}

// A copy of the clock phase select that takes over the destinations, in its duplicate
// group, as the post-placement copying leaves it.
CDB_ATOM_NODE* copy_cps(INTERFACE& t, const char* cps, const STRINGS& dsts) {
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    AMM_ATOM_VECTOR dst_atoms;
    for (const std::string& dst : dsts) dst_atoms.push_back(t.atom(dst));
    AMM_ATOM_VECTOR dups;
    // The copy takes over only the listed destinations from the original; every other fan-out
    // stays with the original.
    EXPECT_TRUE(lent.get()->duplicate_atoms(AMM_ATOM_VECTOR{t.atom(cps)}, dups, dst_atoms, true));
    // Any number of copies other than one returns null, so callers' later comparisons fail instead
    // of touching the group map.
    if (dups.size() != 1) return nullptr;
    FTK_MODULE_MINT* mint = t.mint();
    // Adds the copy to the original's group, maps the copy's id to that same group, and then sets
    // the flag the fix-up checks first.
    FTK_DUP_ATOM_GROUP* group = mint->m_cps_atom_to_dup_group.at(t.atom(cps)->get_id());
    group->m_atom_ids.insert(dups.front()->get_id());
    mint->m_cps_atom_to_dup_group[dups.front()->get_id()] = group;
    mint->m_atoms_duplicated = true;
    return dups.front();
}

// cps0 made a copy of cps1 (a copy of lower id than its original).
void make_cps0_a_copy_of_cps1(INTERFACE& t) {
    FTK_MODULE_MINT* mint = t.mint();
    const unsigned cps0 = t.atom("cps0")->get_id();
    const unsigned cps1 = t.atom("cps1")->get_id();
    // The two single-member groups are freed first; then both ids point to one new group built
    // from cps1 that also holds cps0.
    delete mint->m_cps_atom_to_dup_group.at(cps0);
    delete mint->m_cps_atom_to_dup_group.at(cps1);
    FTK_DUP_ATOM_GROUP* group = new FTK_DUP_ATOM_GROUP(cps1);
    group->m_atom_ids.insert(cps0);
    mint->m_cps_atom_to_dup_group[cps0] = group;
    mint->m_cps_atom_to_dup_group[cps1] = group;
    mint->m_atoms_duplicated = true;
}

// Tests append the count and a space, so "1 " does not also match a count such as 10.
const char* const FIXUP_LINE = "FTK_MODULE_MINT::fixup_clk_phase_select_atoms() - Performed ";

}  // namespace

// For each group, a cluster that one member drives is moved over to that member. In "an original
// and its copy", the copy drives dq1~ddio_out, so dq1~ddio_in's half-rate clock also moves to the
// copy, while dq0 keeps cps0.
TEST(FtkModuleMintCpsFixup, EachClusterKeepsOneMemberOfEachGroup) {
    struct SOURCE {
        const char* atom;
        DB_INPUT_PORT_TYPE port;
        const char* source;
    };
    struct CASE {
        const char* name;
        std::function<void(INTERFACE&)> setup;
        int fixups;
        std::vector<SOURCE> sources;
    };
    // In the lower-id case, cps0 takes dq1's output enable and full-rate DDIO input from cps1,
    // while dq0's termination register keeps cps1. In "two groups", dq1's half-rate and full-rate
    // clocks move, one per group, giving fixups 2.
    const CASE cases[] = {
        {"an original and its copy",
         [](INTERFACE& t) { copy_cps(t, "cps0", {"dq1~ddio_out"}); },
         1,
         {{"dq1~ddio_in", DB_IPORT_CLK_HALF_RATE, "cps0~DUP"},
          {"dq1~ddio_out", DB_IPORT_CLK, "cps0~DUP"},
          {"dq0~ddio_out", DB_IPORT_CLK, "cps0"},
          {"dq1~ddio_oe", DB_IPORT_CLK, "cps1"}}},
        {"a copy of lower id than its original",
         make_cps0_a_copy_of_cps1,
         1,
         {{"dq1~ddio_oe", DB_IPORT_CLK, "cps0"},
          {"dq1~ddio_in", DB_IPORT_CLK_FULL_RATE, "cps0"},
          {"dq0~oct_ddio", DB_IPORT_CLK, "cps1"}}},
        {"two groups in one cluster",
         [](INTERFACE& t) {
             copy_cps(t, "cps0", {"dq1~ddio_out"});
             copy_cps(t, "cps1", {"dq1~ddio_oe"});
         },
         2,
         {{"dq1~ddio_in", DB_IPORT_CLK_HALF_RATE, "cps0~DUP"},
          {"dq1~ddio_in", DB_IPORT_CLK_FULL_RATE, "cps1~DUP"},
          {"dq1~ddio_out", DB_IPORT_CLK, "cps0~DUP"},
          {"dq1~ddio_oe", DB_IPORT_CLK, "cps1~DUP"}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, {}, add_fixup_clocks);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        // setup may copy selects and add members before the trace is cleared, so only the fix-up's
        // own operations are counted.
        c.setup(t);
        fitcc_trace_clear();
        mint->fixup_clk_phase_select_atoms();
        for (const SOURCE& s : c.sources) {
            CDB_ATOM_NODE* source = ftk_test_source_atom(t.atom(s.atom), s.port);
            ASSERT_NE(source, nullptr) << s.atom;
            const STRINGS named = ftk_test_atom_names_containing(s.source);
            ASSERT_FALSE(named.empty()) << s.source;
            EXPECT_EQ(source, t.atom(named.front())) << s.atom;
        }
        // The idle select leaves the netlist too.
        EXPECT_EQ(t.atom("cps_idle"), nullptr);
        // The logged count is one more than the moves because deleting cps_idle counts as an
        // operation too; the first case logs "Performed 2 ".
        EXPECT_TRUE(t.capture().has_debug_line_containing(FIXUP_LINE + std::to_string(c.fixups + 1) + " "));
        const STRINGS ops = fitcc_trace_ops();
        // With moves to make, the fix-up creates one atom mod utility and frees it once.
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "create atom mod utility"), 1);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "free atom mod utility"), 1);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintCpsFixup, AnIdleOneMemberGroupIsDeletedWithItsAtom) {
    INTERFACE t(DEV_FAMILY_TORVIK, {}, add_fixup_clocks);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    const unsigned idle = t.atom("cps_idle")->get_id();
    ASSERT_EQ(mint->m_cps_atom_to_dup_group.count(idle), 1u);
    // Registering the idle atom in the unclustered map lets the test check that its deletion
    // removes that entry too.
    mint->m_unclustered_mint_atom_map[idle] = t.atom("cps_idle");
    mint->m_atoms_duplicated = true;
    {
        // Without a move the fix-up makes no utility of its own: the lent one deletes.
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        fitcc_trace_clear();
        mint->fixup_clk_phase_select_atoms();
    }
    EXPECT_EQ(t.atom("cps_idle"), nullptr);
    EXPECT_EQ(mint->m_cps_atom_to_dup_group.count(idle), 0u);
    // The idle atom's id leaves both maps along with the atom.
    EXPECT_EQ(mint->m_unclustered_mint_atom_map.count(idle), 0u);
    EXPECT_TRUE(t.capture().has_debug_line_containing(std::string(FIXUP_LINE) + "1 "));
    const STRINGS ops = fitcc_trace_ops();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "create atom mod utility"), 0);
    // One timing refresh follows the deletion, even though no utility was created.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "timing refresh"), 1);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintCpsFixup, NothingToDoChangesNothing) {
    struct CASE {
        const char* name;
        bool copy;
        bool flag;
    };
    // A copy made but the flag clear; the flag set but every select in use.
    const CASE cases[] = {{"flag clear", true, false}, {"nothing to move", false, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // No add_fixup_clocks here, so there is no cps_idle to delete and no half-rate clock on
        // dq1 to move.
        INTERFACE t(DEV_FAMILY_TORVIK);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        CDB_ATOM_NODE* copy = c.copy ? copy_cps(t, "cps0", {"dq1~ddio_out"}) : nullptr;
        mint->m_atoms_duplicated = c.flag;
        const size_t groups = mint->m_cps_atom_to_dup_group.size();
        fitcc_trace_clear();
        mint->fixup_clk_phase_select_atoms();
        if (copy != nullptr) {
            // In the flag-clear case the copy keeps its destination, because the fix-up returned
            // before moving anything.
            EXPECT_EQ(ftk_test_source_atom(t.atom("dq1~ddio_out"), DB_IPORT_CLK), copy);
        }
        EXPECT_EQ(mint->m_cps_atom_to_dup_group.size(), groups);
        EXPECT_FALSE(t.capture().has_debug_line_containing(FIXUP_LINE));
        // Not even a utility creation or a timing refresh is traced.
        EXPECT_EQ(fitcc_trace_ops(), STRINGS{});
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintCpsFixup, TheSkipSettingIsReadOnce) {
    INTERFACE t(DEV_FAMILY_TORVIK, {}, add_fixup_clocks);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    mint->m_atoms_duplicated = true;
    // With the skip setting on at the first call, turning it off does not make a later call run;
    // cps_idle survives both calls and no count is logged.
    t.compile().set_on("ftk_module_mint_skip_fixup_cps");
    mint->fixup_clk_phase_select_atoms();
    EXPECT_NE(t.atom("cps_idle"), nullptr);
    t.compile().set_off("ftk_module_mint_skip_fixup_cps");
    mint->fixup_clk_phase_select_atoms();
    EXPECT_NE(t.atom("cps_idle"), nullptr);
    EXPECT_FALSE(t.capture().has_debug_line_containing(FIXUP_LINE));
}

TEST(FtkModuleMintCpsFixup, Faults) {
    struct CASE {
        const char* name;
        std::function<void(INTERFACE&)> setup;
        const char* condition;
    };
    // Each case corrupts a group after a real copy, and the fix-up stops with the named internal
    // error.
    const CASE cases[] = {
        {"a member that is no clock phase select",
         [](INTERFACE& t) {
             copy_cps(t, "cps0", {"dq1~ddio_out"});
             // An output register's id in a select's group fails the check that each member is a
             // clock phase select.
             t.mint()
                 ->m_cps_atom_to_dup_group.at(t.atom("cps0")->get_id())
                 ->m_atom_ids.insert(t.atom("dq0~ddio_out")->get_id());
         },
         "cps_atom && cps_atom->is_clk_phase_select()"},
        {"a driver without group",
         [](INTERFACE& t) {
             copy_cps(t, "cps0", {"dq1~ddio_out"});
             FTK_MODULE_MINT* mint = t.mint();
             FTK_DUP_ATOM_GROUP* group = mint->m_cps_atom_to_dup_group.at(t.atom("cps1")->get_id());
             mint->m_cps_atom_to_dup_group.erase(t.atom("cps1")->get_id());
             // dq1's output enable register joins cps0's group's fan-out, from a select without group.
             delete group;
             group = mint->m_cps_atom_to_dup_group.at(t.atom("cps0")->get_id());
             group->m_atom_ids.insert(t.atom("cps1")->get_id());
         },
         "query != m_cps_atom_to_dup_group.end()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, {}, add_fixup_clocks);
        ASSERT_TRUE(t.built());
        c.setup(t);
        FTK_EXPECT_INTERNAL_ERROR(t.mint()->fixup_clk_phase_select_atoms(), c.condition);
    }
}

TEST(FtkModuleMintCpsFixup, TheNextDesignBuildStartsWithIt) {
    // After a pass that copied clock phase selects, the next design build consolidates
    // the copies before it makes any cell.
    INTERFACE t(DEV_FAMILY_TORVIK, {}, add_fixup_clocks);
    ASSERT_TRUE(t.built());
    CDB_ATOM_NODE* cps0_copy = copy_cps(t, "cps0", {"dq1~ddio_out"});
    ASSERT_NE(cps0_copy, nullptr);
    // Clearing the debug lines and the trace first means every line and operation checked below
    // comes from the rebuild.
    t.capture().clear_debug_lines();
    fitcc_trace_clear();
    ASSERT_TRUE(t.rebuild());
    // The copy keeps dq1 and gains its half-rate DDIO input, dq0 keeps the original, and cps_idle
    // is gone.
    EXPECT_EQ(ftk_test_source_atom(t.atom("dq1~ddio_in"), DB_IPORT_CLK_HALF_RATE), cps0_copy);
    EXPECT_EQ(ftk_test_source_atom(t.atom("dq0~ddio_out"), DB_IPORT_CLK), t.atom("cps0"));
    EXPECT_EQ(t.atom("cps_idle"), nullptr);
    const STRINGS lines = t.capture().debug_texts("FTK");
    const auto fixed = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind(FIXUP_LINE, 0) == 0; });
    ASSERT_NE(fixed, lines.end());
    // 2 is one move plus the deletion of cps_idle.
    EXPECT_EQ(*fixed, std::string(FIXUP_LINE) + "2 clk_phase_select fixup operations");
    // Before the first cell-building step.
    const auto first_step = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("create_dll_and_ldc_cells") != std::string::npos ||
               line.find("MINT: Created") != std::string::npos;
    });
    // If no cell-building line is found, first_step is the end, and the check still holds.
    EXPECT_LT(fixed - lines.begin(), first_step - lines.begin());
    const STRINGS ops = fitcc_trace_ops();
    const auto created = std::find(ops.begin(), ops.end(), "create atom mod utility");
    ASSERT_NE(created, ops.end());
    // The timing refresh and the free are searched from the creation on, so both must come after
    // it.
    EXPECT_NE(std::find(created, ops.end(), "timing refresh"), ops.end());
    EXPECT_NE(std::find(created, ops.end(), "free atom mod utility"), ops.end());
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintAtomDuplication, IosOfABlockWithoutDqssigsComeFromTheNdqsBus) {
    // Without DQSSIGS links: the scan-chain configuration's two bus delay chains, one of
    // them on the complementary strobe's block, whose N_DQSBUS drives dq3.
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.links = false;
    // Built without DQSSIGS links, so the block can only find I/Os through the bus delay chains.
    INTERFACE t(DEV_FAMILY_TORVIK, options, [](DESIGN_BUILDER& b) { ftk_test_add_mint_bus_delay_chains(b, true); });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    std::vector<FPP_CELL*> ios;
    // With bus_dc1 not yet on any block's delay chain path, no complementary block exists and the
    // list stays empty.
    mint->get_ios_for_atom_dup_operations(*t.block(), ios);
    EXPECT_EQ(INTERFACE::names(ios), STRINGS{});

    FPP_CELL* n_block = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_N", t.group());
    // A complementary block whose delay chain path holds bus_dc1, and whose N_DQSBUS drives dq3,
    // makes dq3's cluster the only I/O found.
    FPP_CELL* n_path = t.add_cell(mint->DQSLB_DELAY_CHAIN_PATH, "DQS_LOGIC_BLOCK_N_DELAY_CHAIN_PATH", n_block);
    t.add_atom_cell(mint->DELAY_CHAIN, "bus_dc1", n_path);
    t.link(n_block, mint->N_DQSBUS, t.cluster("dq3"), mint->N_DQSBUS);
    mint->get_ios_for_atom_dup_operations(*t.block(), ios);
    EXPECT_EQ(INTERFACE::names(ios), STRINGS{"dq3~CLUSTER"});

    // DQSSIGS links come first and alone.
    t.link(t.block(), mint->DQSSIGS, t.cluster("dq1"), mint->DQSSIGS);
    ios.clear();
    mint->get_ios_for_atom_dup_operations(*t.block(), ios);
    // Once a DQSSIGS link exists, its cluster replaces the N_DQSBUS result instead of joining it.
    EXPECT_EQ(INTERFACE::names(ios), STRINGS{"dq1~CLUSTER"});
    EXPECT_TRUE(t.capture().internal_errors().empty());
}
