// The control paths of output buffers: what drives a buffer's dynamic termination
// control or its I/O configuration's multi-rank write select becomes one path cell
// under the DQS logic block that serves the buffer's I/O.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/h/fpp_module_export.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_ctrl_paths.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using PATH = FTK_TEST_MINT_CTRL_PATH;
using EDIT = std::function<void(DESIGN_BUILDER&)>;

// The `%d` is filled with the atom's id by `packing_line`. The tests compare whole debug lines, so
// the format must match the module's text character for character.
const char* const PACKING_LINE =
    "FTK_MODULE_MINT: Automatically packing OCT FF %d into an DEV_PHYS_IMPL_IO_OE_FF because it is driven by DDR "
    "hardware";

// When `links` is true, the interface's block is linked to its clusters before the stage runs. The
// second case needs it off so that it reaches the clusters through the group. When `dq_group` is
// false, the I/Os sit outside any group, which is what `AnIoOutsideEveryGroupIsAUserError` relies
// on.
FTK_TEST_MINT_INTERFACE_OPTIONS ctrl_options(bool links, bool dq_group = true) {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.links = links;
    options.dq_group = dq_group;
    options.orphan_cells = false;
    return options;
}

// The interface's own termination path of dq0 is replaced by what the case builds.
EDIT without_dq0_path(const EDIT& edit) {
    // The lambda copies `edit` so the returned function does not depend on the caller's object.
    // Disconnecting first leaves dq0's termination control to whatever the case builds. A null
    // `edit`, as in the last case, leaves it unconnected.
    return [edit](DESIGN_BUILDER& b) {
        b.input(b.atom("dq0~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL)->disconnect();
        if (edit) edit(b);
    };
}

// "name(TYPE)[children]"; the 2x register's requirement follows its type.
std::string ctrl_tree(const FPP_CELL* cell, const FTK_MODULE_MINT* mint) {
    // A path cell's parent is the DQS logic block, so the top of each tree prints its bare name.
    // Every cell below it adds its type and, for the 2x register, "+OCT_2X_FF". For example, a
    // path with `t~oct_ff` and `t~2x_ff` yields "P[t~oct_ff(MP_DDIO_OE),t~2x_ff(FF+OCT_2X_FF)]".
    std::string text = cell->name();
    if (cell->parent() != nullptr && cell->parent()->type() != mint->DQS_LOGIC_BLOCK) {
        text += "(" + cell->type().name();
        if (cell->has_requirement(mint->OCT_2X_FF)) text += "+OCT_2X_FF";
        text += ")";
    }
    // A leaf gets no brackets, so an empty path prints as its name alone, as in the first case's
    // `{p}`.
    if (cell->children().empty()) return text;
    text += "[";
    // Children are printed in the cell's own order, with a comma before every child except the
    // first. The expected strings therefore fix the order of the children.
    for (size_t i = 0; i < cell->children().size(); ++i) text += (i ? "," : "") + ctrl_tree(cell->children()[i], mint);
    return text + "]";
}

// There is one tree per path cell of `path_type`, in the order `get_cells` returns them. No path
// cells gives an empty list.
STRINGS path_trees(INTERFACE& t, FPP_SYMBOL path_type) {
    STRINGS trees;
    for (FPP_CELL* path : t.design()->get_cells(path_type)) trees.push_back(ctrl_tree(path, t.mint()));
    return trees;
}

// The clusters the block's DQSSIGS links reach, by name.
STRINGS dqssigs_clusters(INTERFACE& t, FPP_CELL* block) {
    STRINGS names;
    for (const FPP_LINK& link : block->links(t.mint()->DQSSIGS)) names.push_back(link.dst()->name());
    // Links are compared by destination name after sorting, so the expected lists do not depend on
    // the order in which links were made.
    std::sort(names.begin(), names.end());
    return names;
}

// Only whole-line matches count, so a debug line that merely contains `line` is not counted.
int count_line(INTERFACE& t, const std::string& line) {
    const STRINGS texts = t.capture().debug_texts("FTK");
    return static_cast<int>(std::count(texts.begin(), texts.end(), line));
}

// The format text plus an atom id fits well within 256 characters. `snprintf` would truncate
// rather than overrun anything longer.
std::string packing_line(INTERFACE& t, const char* atom) {
    char text[256];
    std::snprintf(text, sizeof(text), PACKING_LINE, static_cast<int>(t.atom(atom)->get_id()));
    return text;
}

// The path cell of block 0, the block the interface builds before the stage.
const char* const OCT_PATH = "DQS_LOGIC_BLOCK_0_DQSLB_DYNAMIC_OCT_CONTROL_PATH";

}  // namespace

// Each case builds a fresh interface, runs the termination-control stage twice, and checks the
// path cells, the block's DQSSIGS clusters, register modes and packing lines.
TEST(FtkModuleMintCtrlPaths, WhatDrivesTheTerminationControlBecomesOnePathCell) {
    struct CASE {
        const char* name;
        DEV_FAMILY_ENUM family;
        bool links;
        EDIT edit;
        STRINGS trees;
        STRINGS dqssigs;
        // Register modes after the stage; a register the stage packed writes its line once.
        std::vector<std::pair<const char*, DEV_PHYS_IMPL_ENUM>> modes;
        STRINGS packed;
    };
    // With links on, the block already reaches all five clusters. Unlinked cases expect only the
    // clusters whose buffers gained a path.
    const STRINGS all_clusters = {"dq0~CLUSTER", "dq1~CLUSTER", "dq2~CLUSTER", "dq3~CLUSTER", "dqs~CLUSTER"};
    // This edit is shared by a DEV_FAMILY_TORVIK case and a DEV_FAMILY_MIRTEL case, so the
    // expected trees differ only by family: both chains plus the DDIO output enable, against
    // `c~dc0` alone.
    const EDIT two_chains_and_ddio_oe = [](DESIGN_BUILDER& b) {
        PATH path;
        path.delay_chains = 2;
        path.driver = PATH::DDIO_OE;
        ftk_test_add_mint_ctrl_path(b, "c", "dq3~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, path);
    };
    // This is block 0's path. `p1` names a path under a second block that the stage makes.
    const std::string p = OCT_PATH;
    // A register path of a cluster that no block serves yet gets a block of its own.
    const std::string p1 = "DQS_LOGIC_BLOCK_1_DQSLB_DYNAMIC_OCT_CONTROL_PATH";
    // The fields are: name, family, whether the clusters are linked, the design edit, the expected
    // trees, the expected DQSSIGS clusters, the expected register modes, and the registers
    // expected to write one packing line.
    const CASE cases[] = {
        {"buffers driven from the core share the block's empty path", DEV_FAMILY_TORVIK, true,
         [](DESIGN_BUILDER& b) {
             ftk_test_add_mint_ctrl_path(b, "a", "dq0~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, {});
             ftk_test_add_mint_ctrl_path(b, "b", "dq2~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, {});
         },
         {p}, all_clusters, {{"a~core_ff", DEV_PHYS_IMPL_LAB}}, {}},
        {"the same, found through the group when no cluster is linked yet", DEV_FAMILY_DRALEN, false,
         [](DESIGN_BUILDER& b) {
             ftk_test_add_mint_ctrl_path(b, "a", "dq0~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, {});
             ftk_test_add_mint_ctrl_path(b, "b", "dq2~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, {});
         },
         {p}, {"dq0~CLUSTER", "dq2~CLUSTER"}, {}, {}},
        {"buffers sharing their termination register share its path", DEV_FAMILY_TORVIK, false,
         [](DESIGN_BUILDER& b) {
             PATH path;
             path.driver = PATH::OCT_FF;
             path.ddio_out = true;
             ftk_test_add_mint_ctrl_path(b, "s", "dq0~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, path);
             // The same `s~oct_ff` Q now also drives dq2, so one path holds it and the block's
             // DQSSIGS reach both dq0 and dq2.
             b.connect(b.atom("s~oct_ff"), DB_OPORT_Q, b.atom("dq2~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
         },
         {p1 + "[s~oct_ff(MP_DDIO_OE),s~ddio_out(DDIO_OUT)]"}, {"dq0~CLUSTER", "dq2~CLUSTER"},
         {{"s~oct_ff", DEV_PHYS_IMPL_IO_OE_FF}}, {"s~oct_ff"}},
        {"two chains, the 2x register, the alignment and the DDIO output", DEV_FAMILY_TORVIK, false,
         [](DESIGN_BUILDER& b) {
             PATH path;
             path.delay_chains = 2;
             path.driver = PATH::OCT_FF_2X;
             path.alignment = true;
             path.ddio_out = true;
             ftk_test_add_mint_ctrl_path(b, "t", "dq1~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, path);
         },
         {p + "[t~dc0(DELAY_CHAIN),t~dc1(DELAY_CHAIN),t~oct_ff(MP_DDIO_OE),t~align(OUTPUT_ALIGNMENT),"
              "t~ddio_out(DDIO_OUT),t~2x_ff(FF+OCT_2X_FF)]"},
         {"dq1~CLUSTER"},
         {{"t~oct_ff", DEV_PHYS_IMPL_IO_OE_FF}, {"t~2x_ff", DEV_PHYS_IMPL_IO_OUTPUT_FF}}, {"t~oct_ff"}},
        {"Torvik takes two chains", DEV_FAMILY_TORVIK, false,
         two_chains_and_ddio_oe,
         {p + "[c~dc0(DELAY_CHAIN),c~dc1(DELAY_CHAIN),c~ddio_oe(MP_DDIO_OE)]"}, {"dq3~CLUSTER"}, {}, {}},
        {"Mirtel takes one chain", DEV_FAMILY_MIRTEL, false,
         two_chains_and_ddio_oe,
         {p + "[c~dc0(DELAY_CHAIN)]"}, {"dq3~CLUSTER"}, {}, {}},
        {"a register already in the I/O output-enable mode stays so, unwritten", DEV_FAMILY_DRALEN, false,
         [](DESIGN_BUILDER& b) {
             PATH path;
             path.driver = PATH::OCT_FF;
             path.ddio_out = true;
             ftk_test_add_mint_ctrl_path(b, "r", "dq0~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, path);
             // The register already has the mode the stage would give it. The case expects the
             // mode to stay and no packing line to be written.
             b.set_mode(b.atom("r~oct_ff"), DEV_PHYS_IMPL_IO_OE_FF);
         },
         {p1 + "[r~oct_ff(MP_DDIO_OE),r~ddio_out(DDIO_OUT)]"}, {"dq0~CLUSTER"}, {{"r~oct_ff", DEV_PHYS_IMPL_IO_OE_FF}},
         {}},
        {"a buffer whose termination control is not connected gets none", DEV_FAMILY_TORVIK, false, nullptr, {}, {},
         {}, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case builds its own interface, so no cells or messages carry over between cases.
        INTERFACE t(c.family, ctrl_options(c.links), without_dq0_path(c.edit));
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        EXPECT_TRUE(mint->create_dqslb_dynamic_oct_ctrl_path_cells());
        EXPECT_EQ(path_trees(t, mint->DQSLB_DYNAMIC_OCT_CONTROL_PATH), c.trees);
        const std::vector<FPP_CELL*> paths = t.design()->get_cells(mint->DQSLB_DYNAMIC_OCT_CONTROL_PATH);
        // When the stage made no path cell, as in the unconnected case, the interface's own block
        // is checked instead of a path's parent.
        FPP_CELL* block = paths.empty() ? t.block() : paths.front()->parent();
        ASSERT_EQ(block->type(), mint->DQS_LOGIC_BLOCK);
        EXPECT_EQ(block->parent(), t.group());
        EXPECT_EQ(dqssigs_clusters(t, block), c.dqssigs);
        for (const auto& [atom, mode] : c.modes) EXPECT_EQ(t.atom(atom)->get_mode(), mode) << atom;
        // Each register the stage packs must write exactly one packing line on the first pass.
        for (const std::string& atom : c.packed) EXPECT_EQ(count_line(t, packing_line(t, atom.c_str())), 1) << atom;
        // When nothing was packed, no packing line of any kind may appear. This is how the
        // "already in the mode" case shows it was left unwritten.
        if (c.packed.empty()) {
            for (const std::string& line : t.capture().debug_texts("FTK"))
                EXPECT_EQ(line.find("Automatically packing OCT FF"), std::string::npos) << line;
        }
        // A successful stage issues no user message records.
        EXPECT_TRUE(t.capture().records().empty());
        // A second pass finds every cell in place and makes no more.
        const size_t cells = t.design()->get_cells().size();
        EXPECT_TRUE(mint->create_dqslb_dynamic_oct_ctrl_path_cells());
        EXPECT_EQ(t.design()->get_cells().size(), cells);
    }
}

TEST(FtkModuleMintCtrlPaths, TheTwoTimesRegisterIsSetEveryTime) {
    // With links off, dq0's cluster has no block serving it, so the path lands under block 1.
    INTERFACE t(DEV_FAMILY_TORVIK, ctrl_options(false), without_dq0_path([](DESIGN_BUILDER& b) {
                    PATH path;
                    path.driver = PATH::OCT_FF_2X;
                    ftk_test_add_mint_ctrl_path(b, "t", "dq0~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, path);
                }));
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_TRUE(mint->create_dqslb_dynamic_oct_ctrl_path_cells());
    EXPECT_EQ(path_trees(t, mint->DQSLB_DYNAMIC_OCT_CONTROL_PATH),
              (STRINGS{"DQS_LOGIC_BLOCK_1_DQSLB_DYNAMIC_OCT_CONTROL_PATH[t~oct_ff(MP_DDIO_OE),t~2x_ff(FF+OCT_2X_FF)]"}));
    // After the first pass, `t~oct_ff` has been packed once.
    EXPECT_EQ(count_line(t, packing_line(t, "t~oct_ff")), 1);
    // Both modes are reset here so the second pass has to write them again rather than find them
    // already set.
    t.atom("t~2x_ff")->set_mode(DEV_PHYS_IMPL_LAB);
    t.atom("t~oct_ff")->set_mode(DEV_PHYS_IMPL_LAB);
    ASSERT_TRUE(mint->create_dqslb_dynamic_oct_ctrl_path_cells());
    EXPECT_EQ(t.atom("t~2x_ff")->get_mode(), DEV_PHYS_IMPL_IO_OUTPUT_FF);
    EXPECT_EQ(t.atom("t~oct_ff")->get_mode(), DEV_PHYS_IMPL_IO_OE_FF);
    // The second pass writes the packing line again, giving two lines in total: the mode is
    // applied on every pass, not only when the cell is created.
    EXPECT_EQ(count_line(t, packing_line(t, "t~oct_ff")), 2);
}

TEST(FtkModuleMintCtrlPaths, ABlockPathWithHardenedLogicCannotServeTheCoreToo) {
    // Links are on, so dq0's DDIO-driven path and dq2's core-driven path meet under the same
    // block, and the stage reports an internal error.
    INTERFACE t(DEV_FAMILY_TORVIK, ctrl_options(true), without_dq0_path([](DESIGN_BUILDER& b) {
                    PATH path;
                    path.driver = PATH::DDIO_OE;
                    ftk_test_add_mint_ctrl_path(b, "h", "dq0~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, path);
                    ftk_test_add_mint_ctrl_path(b, "c", "dq2~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, {});
                }));
    ASSERT_TRUE(t.built());
    FTK_EXPECT_INTERNAL_ERROR(t.mint()->create_dqslb_dynamic_oct_ctrl_path_cells(),
                              "DQ_GROUP driven by two different (Dyn OCT or MULTI_RANK_WRITE) control paths - One "
                              "has hardened logic, the other is driven by the core.");
}

// With I/Os outside every group, each stage returns false, creates no cells, and reports one
// record per offending atom with the expected message number.
TEST(FtkModuleMintCtrlPaths, AnIoOutsideEveryGroupIsAUserError) {
    struct CASE {
        const char* name;
        bool multi_rank;
        EDIT edit;
        STRINGS texts;
    };
    const CASE cases[] = {
        {"termination control, every buffer told", false,
         [](DESIGN_BUILDER& b) {
             ftk_test_add_mint_ctrl_path(b, "a", "dq2~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, {});
             ftk_test_add_mint_ctrl_path(b, "b", "dq3~output", DB_IPORT_DYNAMICTERMINATIONCONTROL, {});
         },
         {"torvik_obuf primitive \"dq2~output\" has its DYNAMICTERMINATIONCONTROL connected. Dynamic on-chip "
          "termination control is only supported for I/Os that are part of memory interface DQ_GROUPs in the current "
          "version of the Norvane software. ",
          "torvik_obuf primitive \"dq3~output\" has its DYNAMICTERMINATIONCONTROL connected. Dynamic on-chip "
          "termination control is only supported for I/Os that are part of memory interface DQ_GROUPs in the current "
          "version of the Norvane software. "}},
        {"multi-rank write select", true,
         [](DESIGN_BUILDER& b) {
             ftk_test_add_mint_io_config(b, "dq2");
             ftk_test_add_mint_ctrl_path(b, "m", "dq2~io_config", DB_IPORT_MULTIRANKSELECTWRITE, {});
         },
         {"Fitter detected an unsupported memory interface hardware configuration -- IO_CONFIG primitive "
          "\"dq2~io_config\" has MULTIRANKSELECTWRITE port connected, but related I/O \"dq2~output\" is not part of a "
          "DQ_GROUP"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument, false, puts every I/O outside a DQ_GROUP.
        INTERFACE t(DEV_FAMILY_TORVIK, ctrl_options(false, false), without_dq0_path(c.edit));
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        const size_t cells = t.design()->get_cells().size();
        // The multi-rank case runs only the write-select stage; the other case runs only the
        // termination stage.
        EXPECT_FALSE(c.multi_rank ? mint->create_dqslb_multi_rank_write_ctrl_path_cells()
                                  : mint->create_dqslb_dynamic_oct_ctrl_path_cells());
        STRINGS texts;
        for (const MSG_RECORD& record : t.capture().records()) {
            // Every record must carry the number expected for its kind of stage.
            EXPECT_EQ(record.number, c.multi_rank ? 184048 : 184022);
            texts.push_back(record.text);
        }
        EXPECT_EQ(texts, c.texts);
        // A failed stage must leave the cell count unchanged.
        EXPECT_EQ(t.design()->get_cells().size(), cells);
    }
}

namespace {

// dq2's I/O configuration has its write select driven from the core.
void multi_rank_select(DESIGN_BUILDER& b) {
    // The I/O configuration must exist before the write-select path can be attached to its port.
    ftk_test_add_mint_io_config(b, "dq2");
    ftk_test_add_mint_ctrl_path(b, "m", "dq2~io_config", DB_IPORT_MULTIRANKSELECTWRITE, {});
}

}  // namespace

TEST(FtkModuleMintCtrlPaths, AMultiRankWriteSelectGetsItsPath) {
    INTERFACE t(DEV_FAMILY_TORVIK, ctrl_options(false), without_dq0_path(multi_rank_select));
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // The interface places `dq2~io_config` under dq2's cluster before the stage runs.
    ASSERT_NE(t.cell("dq2~io_config"), nullptr);
    EXPECT_EQ(t.cell("dq2~io_config")->parent(), t.cluster("dq2"));
    EXPECT_TRUE(mint->create_dqslb_multi_rank_write_ctrl_path_cells());
    // A core-driven write select yields a childless path under block 0.
    EXPECT_EQ(path_trees(t, mint->DQSLB_MULTI_RANK_WRITE_CONTROL_PATH),
              STRINGS{"DQS_LOGIC_BLOCK_0_DQSLB_MULTI_RANK_WRITE_CONTROL_PATH"});
    // With links off, the block's DQSSIGS reach only the cluster whose I/O configuration has a
    // path.
    EXPECT_EQ(dqssigs_clusters(t, t.block()), STRINGS{"dq2~CLUSTER"});
    // The termination walk does not follow the write select.
    EXPECT_TRUE(mint->create_dqslb_dynamic_oct_ctrl_path_cells());
    EXPECT_TRUE(path_trees(t, mint->DQSLB_DYNAMIC_OCT_CONTROL_PATH).empty());
}

TEST(FtkModuleMintCtrlPaths, NoMultiRankWritePathOnDralen) {
    // On DEV_FAMILY_DRALEN the write-select stage succeeds but creates nothing, so the cell count
    // is unchanged.
    INTERFACE t(DEV_FAMILY_DRALEN, ctrl_options(false), without_dq0_path(multi_rank_select));
    ASSERT_TRUE(t.built());
    const size_t cells = t.design()->get_cells().size();
    EXPECT_TRUE(t.mint()->create_dqslb_multi_rank_write_ctrl_path_cells());
    EXPECT_EQ(t.design()->get_cells().size(), cells);
}
