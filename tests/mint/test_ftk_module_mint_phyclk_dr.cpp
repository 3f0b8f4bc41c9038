// The Dralen and Mirtel PHY-clock module: its modes, its symbol translation, and whole
// fits of the memory-interface parts' interfaces in each mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_phyclk_dr.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_defaults.h"
#include "host/design/design_mint.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_helpers.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_mint_module.h"
#include "tests/support/ftk_test_part_device.h"

namespace {

using PHYCLK_DR = FTK_MODULE_MINT_PHYCLK_DR;

struct PHYCLK_DR_MODE_CASE {
    DEV_FAMILY_ENUM family;
    const char* do_not_model;
    const char* use_logical;
    bool expect_unmodelled;
    bool expect_logical;
};

const CDB_ATOM_NODE* phyclk_dr_atom(const DESIGN& design, const char* name) {
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name));
}

}  // namespace

TEST(FtkModuleMintPhyclkDr, ModeFromFamilyAndSettings) {
    const PHYCLK_DR_MODE_CASE cases[] = {
        {DEV_FAMILY_DRALEN, nullptr, nullptr, false, true},
        {DEV_FAMILY_MIRTEL, nullptr, nullptr, false, false},
        {DEV_FAMILY_MIRTEL, nullptr, "on", false, true},
        {DEV_FAMILY_DRALEN, nullptr, "off", false, false},
        {DEV_FAMILY_DRALEN, "on", "on", true, false},
        {DEV_FAMILY_MIRTEL, "on", "on", true, false},
    };
    for (const PHYCLK_DR_MODE_CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + (c.do_not_model ? " unmodelled" : "") +
                     (c.use_logical ? std::string(" logical=") + c.use_logical : ""));
        FTK_TEST_MINT_MODULE_FIXTURE f(c.family);
        if (c.do_not_model != nullptr) f.compile.set_setting("ftk_module_mint_do_not_model_phyclk", c.do_not_model);
        if (c.use_logical != nullptr) f.compile.set_setting("ftk_module_mint_use_logical_phyclk", c.use_logical);
        f.create();
        std::unique_ptr<FTK_MODULE> module(ftk_create_mint_phyclk_module(c.family));
        const PHYCLK_DR* phyclk = dynamic_cast<PHYCLK_DR*>(module.get());
        ASSERT_NE(phyclk, nullptr);
        EXPECT_EQ(phyclk->do_not_model_phyclk(), c.expect_unmodelled);
        EXPECT_EQ(phyclk->use_logical_phyclk(), c.expect_logical);
    }
}

TEST(FtkModuleMintPhyclkDr, SymbolsAndPortTranslation) {
    FTK_TEST_MINT_MODULE_FIXTURE f(DEV_FAMILY_MIRTEL);
    f.create();
    std::unique_ptr<FTK_MODULE> module(ftk_create_mint_phyclk_module(DEV_FAMILY_MIRTEL));
    PHYCLK_DR* m = dynamic_cast<PHYCLK_DR*>(module.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_phy_clkbuf_in_symbols[0].name(), "IPORT_PHYCLK_IN_CLK[0]");
    EXPECT_EQ(m->m_phy_clkbuf_out_symbols[3].name(), "OPORT_PHYCLK_OUT_CLK[3]");
    EXPECT_EQ(m->name(), "FPP_MODULE");
    EXPECT_EQ(m->iport_enum_to_symbol(m->PHY_CLKBUF, DB_IPORT_IN_CLK, 2),
              std::make_pair(m->PHY_CLKBUF, m->m_phy_clkbuf_in_symbols[2]));
    EXPECT_EQ(m->iport_enum_to_symbol(m->LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 0),
              std::make_pair(m->LEVELING_DELAY_CHAIN, m->IPORT_LEVELING_DELAY_CLKIN));
    EXPECT_EQ(m->oport_enum_to_symbol(m->PHY_CLKBUF, DB_OPORT_CLOCK_OUT, 1),
              std::make_pair(m->PHY_CLKBUF, m->m_phy_clkbuf_out_symbols[1]));
    FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(m->LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 1),
                              "index == 0");
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->PHY_CLKBUF, DB_OPORT_CLOCK_OUT, 4),
                              "index < PHY_CLKBUF_CLK_WIDTH");
    FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(m->PHY_CLKBUF, DB_IPORT_PHASE_CLKIN, 0),
                              "atom_type == LEVELING_DELAY_CHAIN");
    std::vector<FPP_SYMBOL> symbols;
    m->get_cell_type_symbols_from_dev_element(DEV_ELEMENT_PHY_CLKBUF, symbols);
    EXPECT_EQ(symbols, std::vector<FPP_SYMBOL>{m->PHY_CLKBUF});
}

// The interface of each memory-interface part fits through the memory-interface and
// PHY-clock modules: Dralen folds and then deletes its buffer, Mirtel keeps it placed,
// and without the model both lose it before placement. The unmodelled fits also run
// the routing self-check.
TEST(FtkModuleMintPhyclkDr, InterfacesFitInEveryMode) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* part;
        bool unmodelled;
        bool buffer_kept;
    };
    const CASE cases[] = {
        {DEV_FAMILY_DRALEN, "DRL8M", false, false},
        {DEV_FAMILY_MIRTEL, "MRT15M", false, true},
        {DEV_FAMILY_DRALEN, "DRL8M", true, false},
        {DEV_FAMILY_MIRTEL, "MRT15M", true, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.unmodelled ? " unmodelled" : ""));
        DESIGN* design = design_create_mint(c.family);
        ASSERT_NE(design, nullptr);
        FTK_TEST_COMPILE compile(c.family, design, ftk_test_shared_part_device(c.part));
        compile.set_on("ftk_module_mint_debug");
        if (c.unmodelled) {
            compile.set_on("ftk_module_mint_do_not_model_phyclk");
            compile.set_on("ftk_module_mint_do_all_device_checks");
        }
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_TRUE(compile.capture().has_debug_line_containing("MINT: Created 1 ADDR_CMD CPS cells"));
        EXPECT_TRUE(fitcc_fit_report().unplaced_by_type.empty());
        bool buffer_placed = false;
        for (const FITCC_PLACED_ATOM& atom : fitcc_fit_report().periphery_placed) {
            if (atom.location.rfind("PHY_CLKBUF:", 0) == 0) buffer_placed = true;
        }
        EXPECT_EQ(buffer_placed, c.buffer_kept);
        EXPECT_EQ(phyclk_dr_atom(*design, "mem:u_mem|phy_clkbuf") != nullptr, c.buffer_kept);
        // Without the buffer each chain is driven by the LVDS port that drove the
        // buffer's matching input.
        for (const char* ldc_name : {"mem:u_mem|dqs_ldc", "mem:u_mem|dq_ldc"}) {
            const CDB_ATOM_NODE* ldc = phyclk_dr_atom(*design, ldc_name);
            ASSERT_NE(ldc, nullptr) << ldc_name;
            const CDB_ATOM_ITERM* clock = ldc->get_input_term_by_type(DB_IPORT_PHASE_CLKIN, 0);
            ASSERT_TRUE(cdb_is_connected(clock)) << ldc_name;
            const CDB_ATOM_OTERM* source = clock->get_source();
            if (c.buffer_kept) {
                EXPECT_TRUE(source->get_my_node()->is_phy_clkbuf()) << ldc_name;
            } else {
                EXPECT_TRUE(source->get_my_node()->is_pll_lvds_output()) << ldc_name;
                EXPECT_EQ(source->get_port_type(), DB_OPORT_LVDSCLK) << ldc_name;
            }
        }
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

namespace {

// An edit of the embedded interface's netlist: the input `port`, bit `index`, of atom
// `atom` is driven by output `src_port` of `src`, or left open without a source.
struct PHYCLK_DR_EDIT {
    const char* atom;
    DB_INPUT_PORT_TYPE port;
    unsigned short index;
    const char* src;
    DB_OUTPUT_PORT_TYPE src_port;
};

CDB_ATOM_NODE* phyclk_dr_atom_of(DESIGN* design, const char* name) {
    CDB_ATOM_NETLIST* netlist = design->get_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name));
}

void phyclk_dr_apply(DESIGN* design, const PHYCLK_DR_EDIT& edit) {
    CDB_ATOM_NODE* atom = phyclk_dr_atom_of(design, edit.atom);
    ASSERT_NE(atom, nullptr) << edit.atom;
    CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(edit.port, edit.index);
    ASSERT_NE(iterm, nullptr) << edit.atom;
    if (edit.src == nullptr) {
        iterm->disconnect();
        return;
    }
    CDB_ATOM_NODE* src = phyclk_dr_atom_of(design, edit.src);
    ASSERT_NE(src, nullptr) << edit.src;
    iterm->connect(src->get_output_term_by_type(edit.src_port, 0));
}

}  // namespace

// What the module cannot model stops the fit with its internal error: a buffer whose
// clock inputs are all open, one clocked by anything but a PLL LVDS output, and, in the
// modelled mode, a chain clocked straight by an LVDS output.
TEST(FtkModuleMintPhyclkDr, NetlistsTheModuleCannotModel) {
    const char* const BUFFER = "mem:u_mem|phy_clkbuf";
    const struct {
        DEV_FAMILY_ENUM family;
        const char* part;
        PHYCLK_DR_EDIT edits[2];
        int num_edits;
        const char* condition;
    } cases[] = {
        {DEV_FAMILY_DRALEN,
         "DRL8M",
         {{BUFFER, DB_IPORT_IN_CLK, 0, nullptr, DB_OPORT_LVDSCLK},
          {BUFFER, DB_IPORT_IN_CLK, 1, nullptr, DB_OPORT_LVDSCLK}},
         2,
         "Found PHY_CLKBUF without associated ffpll"},
        {DEV_FAMILY_DRALEN,
         "DRL8M",
         {{BUFFER, DB_IPORT_IN_CLK, 1, "mem:u_mem|pll~counter0", DB_OPORT_DIVCLK}},
         1,
         "pll_lvds_output_atom && pll_lvds_output_atom->is_pll_lvds_output()"},
        {DEV_FAMILY_MIRTEL,
         "MRT15M",
         {{"mem:u_mem|dqs_ldc", DB_IPORT_PHASE_CLKIN, 0, "mem:u_mem|pll~lvds_output", DB_OPORT_LVDSCLK}},
         1,
         "m_use_logical_phyclk || m_do_not_model_phyclk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        DESIGN* design = design_create_mint(c.family);
        ASSERT_NE(design, nullptr);
        for (int i = 0; i < c.num_edits; ++i) phyclk_dr_apply(design, c.edits[i]);
        FTK_TEST_COMPILE compile(c.family, design, ftk_test_shared_part_device(c.part));
        EXPECT_FALSE(compile.run());
        const std::vector<MSG_INTERNAL_ERROR_RECORD> errors = compile.capture().internal_errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front().condition, c.condition);
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

// Without a memory interface the module is not required, says why once, and keeps its
// answer.
TEST(FtkModuleMintPhyclkDr, NotRequiredWithoutTheMemoryInterfaceModule) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_MIRTEL, design_create_default(DEV_FAMILY_MIRTEL));
    ASSERT_TRUE(compile.run());
    int lines = 0;
    for (const std::string& line : compile.capture().debug_texts("FTK")) {
        if (line == "FTK_MODULE_MINT_PHYCLK_DR will be disabled -- FTK_MODULE_MINT was disabled!") ++lines;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(compile.capture().has_debug_line_containing("No PHY_CLKBUF atoms were found"));
}

namespace {

// Buffer locations under PLL group locations on an empty periphery device, each bit of
// each buffer fed by a node of its own and feeding one of its own.
struct PHYCLK_DR_FOLD_FIXTURE {
    PHYCLK_DR_FOLD_FIXTURE() : f(DEV_FAMILY_DRALEN) {
        f.create_for_device();
        module.reset(ftk_create_mint_phyclk_module(DEV_FAMILY_DRALEN));
        phyclk = dynamic_cast<PHYCLK_DR*>(module.get());
        phyclk->set_device(f.fpp_device.get());
    }
    ~PHYCLK_DR_FOLD_FIXTURE() { module.reset(); }
    FPP_LOCATION* group() { return f.location(phyclk->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID); }
    FPP_LOCATION* buffer(FPP_LOCATION* parent) {
        FPP_LOCATION* loc = f.location(phyclk->PHY_CLKBUF, DEV_ILLEGAL_GLOBAL_ID, parent);
        for (unsigned bit = 0; bit < PHYCLK_DR::PHY_CLKBUF_CLK_WIDTH; ++bit) {
            FPP_RR_NODE::create(f.fpp_device.get())->add_fanout(
                FPP_RR_NODE::create(loc, phyclk->m_phy_clkbuf_in_symbols[bit]));
            FPP_RR_NODE::create(loc, phyclk->m_phy_clkbuf_out_symbols[bit])
                ->add_fanout(FPP_RR_NODE::create(f.fpp_device.get()));
        }
        return loc;
    }

    FTK_TEST_MINT_MODULE_FIXTURE f;
    std::unique_ptr<FTK_MODULE> module;
    PHYCLK_DR* phyclk = nullptr;
};

}  // namespace

// The first buffer of a group takes every connection of the second, bit for bit, and
// the second is left unreachable; a second group listing the same pair folds nothing
// more, and a group without buffers is passed by.
TEST(FtkModuleMintPhyclkDr, FoldMovesTheSecondBuffersConnectionsOntoTheFirst) {
    PHYCLK_DR_FOLD_FIXTURE t;
    t.group();
    FPP_LOCATION* first_group = t.group();
    FPP_LOCATION* first = t.buffer(first_group);
    FPP_LOCATION* second = t.buffer(first_group);
    FPP_LOCATION* other_group = t.group();
    other_group->add_child(first);
    other_group->add_child(second);
    std::vector<FPP_RR_NODE*> second_fanins, second_fanouts;
    for (unsigned bit = 0; bit < PHYCLK_DR::PHY_CLKBUF_CLK_WIDTH; ++bit) {
        second_fanins.push_back(second->rr_node(t.phyclk->m_phy_clkbuf_in_symbols[bit])->fanin().front());
        second_fanouts.push_back(second->rr_node(t.phyclk->m_phy_clkbuf_out_symbols[bit])->fanout().front());
    }
    t.phyclk->fold_logical_phy_clkbufs();
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
    for (unsigned bit = 0; bit < PHYCLK_DR::PHY_CLKBUF_CLK_WIDTH; ++bit) {
        SCOPED_TRACE(bit);
        const FPP_RR_NODE* in = first->rr_node(t.phyclk->m_phy_clkbuf_in_symbols[bit]);
        const FPP_RR_NODE* out = first->rr_node(t.phyclk->m_phy_clkbuf_out_symbols[bit]);
        ASSERT_EQ(in->fanin().size(), 2u);
        EXPECT_EQ(in->fanin().back(), second_fanins[bit]);
        ASSERT_EQ(out->fanout().size(), 2u);
        EXPECT_EQ(out->fanout().back(), second_fanouts[bit]);
    }
    for (const FPP_RR_NODE* node : second->rr_nodes()) {
        EXPECT_TRUE(node->fanin().empty());
        EXPECT_TRUE(node->fanout().empty());
    }
}

TEST(FtkModuleMintPhyclkDr, FoldNeedsTwoBuffersPerGroup) {
    for (int buffers : {1, 3}) {
        SCOPED_TRACE(buffers);
        PHYCLK_DR_FOLD_FIXTURE t;
        FPP_LOCATION* group = t.group();
        for (int i = 0; i < buffers; ++i) t.buffer(group);
        FTK_EXPECT_INTERNAL_ERROR(t.phyclk->fold_logical_phy_clkbufs(), "phy_clkbufs.size() == 2");
    }
}

// A buffer location outside every PLL group stops the device stage, unless the device
// assertions are skipped: then it is named on the debug channel and passed by. One in a
// group needs its clock port nodes.
TEST(FtkModuleMintPhyclkDr, BufferLocationsOutsideEveryGroup) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        PHYCLK_DR_FOLD_FIXTURE t;
        if (skip) t.f.compile.set_on("ftk_module_mint_skip_device_assertions");
        FPP_LOCATION* lonely = t.buffer(nullptr);
        if (skip) {
            t.phyclk->check_phy_clkbuf_locations();
            EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
        } else {
            FTK_EXPECT_INTERNAL_ERROR(t.phyclk->check_phy_clkbuf_locations(),
                                      "Couldn't cluster PHY_CLKBUF device location into any FFPLL_GROUP");
        }
        EXPECT_TRUE(t.f.has_debug_line("Couldn't cluster phy_clkbuf device location into any FFPLL_GROUP"));
        EXPECT_TRUE(t.f.has_debug_line("\tPHY_CLKBUF location name: " + lonely->name()));
        EXPECT_EQ(t.f.has_debug_line("Couldn't cluster PHY_CLKBUF device location into any FFPLL_GROUP"), skip);
    }
    PHYCLK_DR_FOLD_FIXTURE t;
    t.f.location(t.phyclk->PHY_CLKBUF, DEV_ILLEGAL_GLOBAL_ID, t.group());
    FTK_EXPECT_INTERNAL_ERROR(t.phyclk->check_phy_clkbuf_locations(), "in_rr_node");
}
