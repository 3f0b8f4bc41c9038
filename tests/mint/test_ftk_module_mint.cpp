/*
 * These are unit tests of FTK_MODULE_MINT, built through MINT_FIXTURE, together with whole fits
 * for every family. Each test gets the module from f.create(), and the fixture keeps it in
 * f.module. Creating a second module while one is alive is an internal error, so f.module must be
 * reset before a new module is made. The tests cover symbol interning, switches read from settings
 * at construction and the debug lines they log, and the factory guards. They also cover the
 * mappings from device elements, atoms and ports to cell-type symbols with their internal errors,
 * user type descriptions, and the teardown of duplication groups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_phyclk_dr.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux_dr.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "tests/support/ftk_test_mint_module.h"

namespace {

using MINT_FIXTURE = FTK_TEST_MINT_MODULE_FIXTURE;
using PORT = std::pair<FPP_SYMBOL, FPP_SYMBOL>;

// This line is expected exactly when phy clkbuf merging ends up off, whether through the family
// default or through the setting.
const char* const PHY_CLKBUF_OFF =
    "FTK_MODULE_MINT: ftk_allow_phy_clkbuf_merge=OFF --> Phy Clkbuf merging will be disabled";

}  // namespace

TEST(FtkModuleMint, SymbolsAreInternedAndSharedByText) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* m = f.create();
    // Every symbol member lies between the first and the last one.
    const FPP_SYMBOL* first = &m->TYPE;
    const FPP_SYMBOL* last = &m->LDC_TYPE;
    // Symbol members are counted by address from TYPE to LDC_TYPE, which treats them as one
    // contiguous run of FPP_SYMBOL. Adding or removing a symbol member changes the 470.
    ASSERT_EQ(last - first + 1, 470);
    for (const FPP_SYMBOL* symbol = first; symbol <= last; ++symbol) {
        // Every member in the run must be interned to a non-null symbol. The streamed offset names
        // the member that failed.
        EXPECT_NE(*symbol, FPP_NULL) << "member " << (symbol - first);
    }
    EXPECT_EQ(m->HPHY_DQ[7].name(), "HPHY_DQ[7]");
    EXPECT_EQ(m->HPHY_DQ[179].name(), "HPHY_DQ[179]");
    EXPECT_EQ(m->HPHY_A[63].name(), "HPHY_A[63]");
    EXPECT_EQ(m->HPHY_RDATA_VALID[4].name(), "HPHY_RDATA_VALID[4]");
    EXPECT_EQ(m->HPHY_CK[0].name(), "HPHY_CK[0]");
    EXPECT_EQ(m->IO_PAD.name(), "IO_PAD");
    // Both IO_CLUSTER and TYPE equal the I/O module's symbols, so symbols with the same text are
    // shared across modules rather than made per module.
    EXPECT_EQ(m->IO_CLUSTER, f.io_module->IO_CLUSTER);
    EXPECT_EQ(m->TYPE, f.io_module->TYPE);
    EXPECT_EQ(m->DLL_OFFSET_CTRL.name(), "DLL_OFFSET_CTRL");
    EXPECT_EQ(m->name(), "FTK_MODULE_MINT");
    // Two calls return the same address, so name() hands back a reference to one stored string,
    // not a fresh copy.
    EXPECT_EQ(&m->name(), &m->name());
}

TEST(FtkModuleMint, SwitchesPerFamilyAndTheirDebugLines) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* phy_clkbuf_merge;
        bool expected;
    };
    // Torvik defaults to no merging, while Dralen and Mirtel default to merging. The setting
    // overrides in either direction: "on" turns merging on for Torvik, and "off" turns it off for
    // Mirtel.
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, nullptr, false}, {DEV_FAMILY_DRALEN, nullptr, true}, {DEV_FAMILY_MIRTEL, nullptr, true},
        {DEV_FAMILY_TORVIK, "on", true},     {DEV_FAMILY_MIRTEL, "off", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + " " + (c.phy_clkbuf_merge ? c.phy_clkbuf_merge : "unset"));
        MINT_FIXTURE f(c.family);
        if (c.phy_clkbuf_merge != nullptr) f.compile.set_setting("ftk_allow_phy_clkbuf_merge", c.phy_clkbuf_merge);
        FTK_MODULE_MINT* m = f.create();
        EXPECT_EQ(m->m_allow_phy_clkbuf_merge, c.expected);
        EXPECT_EQ(f.has_debug_line(PHY_CLKBUF_OFF), !c.expected);
        // These defaults do not depend on the family: LDC merging and group placement optimization
        // are on, device checks and the memint feature are off, and no debug messenger exists
        // without the debug setting.
        EXPECT_TRUE(m->m_allow_ldc_merge);
        EXPECT_TRUE(m->m_allow_memint_group_placement_optimization);
        EXPECT_FALSE(m->m_do_all_device_checks || m->m_has_memint_feature);
        EXPECT_EQ(m->m_dbg_msgr, nullptr);
        EXPECT_TRUE(m->m_is_required);
        EXPECT_FALSE(m->m_netlist_scanned || m->m_post_placement_drc_done || m->m_atoms_duplicated ||
                     m->m_ldc_duplication_done);
        ASSERT_NE(m->m_arch, nullptr);
        // The architecture object reports four supported DQS modes on Torvik and three on the
        // other families.
        EXPECT_EQ(m->m_arch->num_supported_dqs_modes(), c.family == DEV_FAMILY_TORVIK ? 4u : 3u);
        EXPECT_NE(m->m_rand, nullptr);
        // The family's leveling-mux manager.
        if (c.family == DEV_FAMILY_TORVIK) {
            EXPECT_NE(dynamic_cast<FTK_LEVELING_MUX_MGR_TK*>(m->m_lvl_mux_mgr), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<FTK_LEVELING_MUX_MGR_DR*>(m->m_lvl_mux_mgr), nullptr);
        }
        // With flexible address/command placement (on by default) its manager.
        EXPECT_NE(m->m_add_cmd_mgr, nullptr);
        ASSERT_NE(m->m_optimization_group_mgr, nullptr);
        // The optimization group manager holds a back-reference to this module and starts with
        // index 0.
        EXPECT_EQ(&m->m_optimization_group_mgr->m_mint, m);
        EXPECT_EQ(m->m_optimization_group_mgr->m_last_idx, 0u);
    }

    // This part flips each switch away from its default on Dralen.
    MINT_FIXTURE f(DEV_FAMILY_DRALEN);
    f.compile.set_off("ftk_allow_ldc_merge");
    f.compile.set_off("ftk_allow_memint_group_placement_optimization");
    f.compile.set_on("ftk_module_mint_do_all_device_checks");
    // The memint feature comes from the device's basic info, not from a setting, so it must be set
    // before create(), which reads it.
    f.compile.device()->get_basic_info()->edit_data().set_bool(DEV_BASIC_INFO_BOOL_MEMINT_FEATURE, true);
    FTK_MODULE_MINT* m = f.create();
    EXPECT_FALSE(m->m_allow_ldc_merge || m->m_allow_memint_group_placement_optimization);
    EXPECT_TRUE(m->m_do_all_device_checks && m->m_has_memint_feature);
    EXPECT_TRUE(f.has_debug_line("FTK_MODULE_MINT: ftk_allow_ldc_merge=OFF --> leveling delay chain merging will be disabled"));
    EXPECT_TRUE(f.has_debug_line("FTK_MODULE_MINT: ftk_allow_memint_group_placement_optimization=OFF --> Memory interface "
                         "group placement optimizations will be disabled"));
    // With group placement optimization off, no optimization group manager is made.
    EXPECT_EQ(m->m_optimization_group_mgr, nullptr);
    // Nothing to group without the manager.
    f.compile.capture().clear_debug_lines();
    // Without the manager, alter_design still succeeds but logs nothing about MEMINT_OP_GROUPs.
    EXPECT_TRUE(m->alter_design());
    EXPECT_FALSE(f.compile.capture().has_debug_line_containing("MEMINT_OP_GROUPs"));
}

TEST(FtkModuleMint, AtomModUtilityDebugTurnedOnOnlyWhenUnsetAndDebugging) {
    struct CASE {
        bool debug;
        const char* preset;
        const char* expected;
    };
    // With module debugging on and the setting unset, the module sets it to "on". A preset "off"
    // is kept. Without debugging, the setting is left alone and reads back as empty.
    const CASE cases[] = {{true, nullptr, "on"}, {true, "off", "off"}, {false, nullptr, ""}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.debug ? "debug " : "quiet ") + (c.preset ? c.preset : "unset"));
        MINT_FIXTURE f;
        if (c.debug) f.compile.set_on("ftk_module_mint_debug");
        if (c.preset != nullptr) f.compile.set_setting("amm_atom_mod_utility_debug", c.preset);
        FTK_MODULE_MINT* m = f.create();
        EXPECT_EQ(m->m_dbg_msgr != nullptr, c.debug);
        EXPECT_STREQ(cfg_get_value("amm_atom_mod_utility_debug"), c.expected);
        // The setting is process-wide, so it is unset here to give the next case and later tests
        // an unset start.
        cfg_unset("amm_atom_mod_utility_debug");
    }
}

TEST(FtkModuleMint, OneModuleAtATimeAndANewOneAfterItIsFreed) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* m = f.create();
    // While the first module is alive, a second create raises the null-static check, and f.module
    // still holds the first module.
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_mint_module(), "s_ftk_module_mint == NULL");
    EXPECT_EQ(f.module.get(), m);
    // Freeing the module lets create() succeed again.
    f.module.reset();
    EXPECT_NE(f.create(), nullptr);
}

TEST(FtkModuleMint, PhyClockModuleFactoryChecks) {
    MINT_FIXTURE f(DEV_FAMILY_MIRTEL);
    // The phy clock factory requires the module to exist before it is called.
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_mint_phyclk_module(DEV_FAMILY_MIRTEL), "s_ftk_module_mint != NULL");
    f.create();
    // An invalid family raises "Unsupported family". Mirtel yields the DR variant, which the
    // caller owns, hence the unique_ptr.
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_mint_phyclk_module(DEV_FAMILY_INVALID), "Unsupported family");
    std::unique_ptr<FTK_MODULE> phyclk(ftk_create_mint_phyclk_module(DEV_FAMILY_MIRTEL));
    EXPECT_NE(dynamic_cast<FTK_MODULE_MINT_PHYCLK_DR*>(phyclk.get()), nullptr);
}

TEST(FtkModuleMint, DeviceElementKindsToCellTypes) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* m = f.create();
    // Raw element enum values are paired with the expected cell-type names. Two different values,
    // 604 and 607, both map to DDIO_OUT.
    const std::pair<int, const char*> table[] = {
        {394, "DLL"},
        {395, "DLL_GROUP"},
        {596, "FF"},
        {604, "DDIO_OUT"},
        {607, "DDIO_OUT"},
        {608, "MP_DDIO_OE"},
        {626, "DLL_OFFSET_CTRL"},
        {627, "DQS_DELAY_CHAIN"},
        {629, "DQS_ENABLE_CTRL"},
        {630, "DELAY_CHAIN"},
        {631, "IO_CLOCK_DIVIDER"},
        {635, "IO_CONFIG"},
        {636, "DQS_CONFIG"},
        {743, "LEVELING_DELAY_CHAIN"},
        {744, "LEVELING_DELAY_CHAIN_GROUP"},
        {834, "CLK_PHASE_SELECT"},
        {835, "DQS_LOGIC_BLOCK"},
        {838, "OUTPUT_ALIGNMENT"},
        {843, "DQSLB_DYNAMIC_OCT_CONTROL_PATH"},
        {844, "DQSLB_LMUX_PATH"},
        {845, "DQSLB_POSTAMBLE_PATH"},
        {846, "DQSLB_DELAY_CHAIN_PATH"},
        {847, "DQSLB_IP_SCAN_CHAIN_CONTROL_PATH"},
        {848, "DQSLB_FIFO_CONTROL_PATH"},
        {1046, "READ_FIFO_READ_ENABLE"},
        {1047, "PHY_CLKBUF"},
        {1131, "LFIFO"},
        {1138, "DQSLB_LFIFO_PATH"},
        {1204, "HMCPHY"},
        {1208, "DQSLB_MULTI_RANK_WRITE_CONTROL_PATH"},
        {1233, "HMC"},
        {1253, "HPHY"},
        {1261, "VFIFO"},
    };
    for (const auto& entry : table) {
        SCOPED_TRACE(entry.first);
        std::vector<FPP_SYMBOL> symbols;
        // Each element must yield exactly one symbol, and dev_element_to_symbol must return that
        // same symbol.
        m->get_cell_type_symbols_from_dev_element(static_cast<DEV_ELEMENT_ENUM>(entry.first), symbols);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].name(), entry.second);
        EXPECT_EQ(m->dev_element_to_symbol(static_cast<DEV_ELEMENT_ENUM>(entry.first)), symbols[0]);
    }

    std::vector<FPP_SYMBOL> symbols = {m->FF};
    // The output vector must come in empty; a vector already holding FF raises the precondition.
    FTK_EXPECT_INTERNAL_ERROR(m->get_cell_type_symbols_from_dev_element(DEV_ELEMENT_DLL, symbols),
                              "symbols.empty()");
    // The unknown kind is named by the device's user name of the element.
    f.compile.device()->get_basic_info()->add_element(DEV_ELEMENT_LAB)->edit_data().set_string(
        DEV_ELEMENT_DESC_STRING_USER_NAME, "%s Logic %n block");
    FTK_EXPECT_INTERNAL_ERROR(m->dev_element_to_symbol(DEV_ELEMENT_LAB),
                              "Unexpected dev_element: element %s Logic %n block");
    // I/O pad is also unmapped; its message uses the device's own user name for the element.
    FTK_EXPECT_INTERNAL_ERROR(m->dev_element_to_symbol(DEV_ELEMENT_IO_PAD), "Unexpected dev_element: element I/O pad");
}

TEST(FtkModuleMint, AtomKindsToCellTypes) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* m = f.create();
    DESIGN_BUILDER b("kinds", DEV_FAMILY_TORVIK);
    // A clock buffer atom maps to CLKENA, not to a clkbuf type of its own. An I/O pad atom and a
    // null atom both raise internal errors.
    EXPECT_EQ(m->get_atom_symbol(b.add_atom(CDB_ATOM_BASIC_CLKBUF, "clkbuf")), m->CLKENA);
    EXPECT_EQ(m->get_atom_symbol(b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, "ldc")), m->LEVELING_DELAY_CHAIN);
    EXPECT_EQ(m->get_atom_symbol(b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "phy_clkbuf")), m->PHY_CLKBUF);
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "pad");
    FTK_EXPECT_INTERNAL_ERROR(m->get_atom_symbol(pad), "MINT: Unexpected atom symbol");
    FTK_EXPECT_INTERNAL_ERROR(m->get_atom_symbol(nullptr), "atom != NULL");
}

TEST(FtkModuleMint, PortTranslations) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* m = f.create();
    // Translations return a pair of cell type and port symbol. The CLKENA output port belongs to
    // the CLKMUX_GROUP cell type, not to CLKENA.
    EXPECT_EQ(m->iport_enum_to_symbol(m->DQS_CONFIG, DB_IPORT_CLK, 0), PORT(m->DQS_CONFIG, m->DQS_CONFIG_CLKIN));
    EXPECT_EQ(m->iport_enum_to_symbol(m->IO_CONFIG, DB_IPORT_CLK, 0), PORT(m->IO_CONFIG, m->IO_CONFIG_CLKIN));
    EXPECT_EQ(m->iport_enum_to_symbol(m->LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 0),
              PORT(m->LEVELING_DELAY_CHAIN, m->IPORT_LEVELING_DELAY_CLKIN));
    EXPECT_EQ(m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_CLOCK_OUT, 0), PORT(m->CLKMUX_GROUP, m->CLKENA_OPORT_OUTCLK));

    // Only index 0 is accepted. The clock input is mapped only for DQS_CONFIG and IO_CONFIG, the
    // phase clock input only for the leveling delay chain, and the clock output only for CLKENA.
    FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(m->DQS_CONFIG, DB_IPORT_CLK, 1), "index == 0");
    FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(m->DLL, DB_IPORT_CLK, 0), "Unexpected atom type");
    FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_PHASE_CLKIN, 0),
                              "atom_type == LEVELING_DELAY_CHAIN");
    FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(m->LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 2),
                              "index == 0");
    // Unknown port types raise an error whose text names the port through the library's string
    // table.
    FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(m->DQS_CONFIG, DB_IPORT_DATAIN, 0),
                              std::string("MINT: Unknown iport type ") + DB_INPUT_PORT_TYPE_STRING[DB_IPORT_DATAIN]);
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->PHY_CLKBUF, DB_OPORT_CLOCK_OUT, 0), "atom_type == CLKENA");
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_CLOCK_OUT, 1), "index == 0");
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_DATAOUT, 0),
                              std::string("MINT: Unknown oport type ") + DB_OUTPUT_PORT_TYPE_STRING[DB_OPORT_DATAOUT]);
}

TEST(FtkModuleMint, UserTypeDescriptions) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* m = f.create();
    // Member pointers let the table name symbols before reading each one off the created module.
    const std::pair<FPP_SYMBOL FTK_MODULE_MINT::*, const char*> samples[] = {
        {&FTK_MODULE_MINT::DLL_GROUP, "DLL Group"},
        {&FTK_MODULE_MINT::DLL, "DLL"},
        {&FTK_MODULE_MINT::DQ_GROUP, "DQS Group"},
        {&FTK_MODULE_MINT::DQSLB_POSTAMBLE_PATH, "DQS Logic Block - Postamble/Sampling Path"},
        {&FTK_MODULE_MINT::MP_DDIO_OE, "Multi-purpose DDIO Output Enable "},
        {&FTK_MODULE_MINT::FF, "Register"},
        {&FTK_MODULE_MINT::OCT_2X_FF, "2X Dynamic OCT I/O register"},
        {&FTK_MODULE_MINT::IO_CONFIG, "I/O Configuration Block"},
        {&FTK_MODULE_MINT::FIFO_CTRL_FF, "DQSLB Fifo Control FF"},
        {&FTK_MODULE_MINT::DQ_X36, "DQS x36 Group"},
        {&FTK_MODULE_MINT::CQB_X4_IO, "CQB x4 I/O Pin"},
        {&FTK_MODULE_MINT::ADD_CMD_GROUP, "DQS address/command group"},
    };
    for (const auto& entry : samples) {
        std::string text;
        EXPECT_TRUE(m->user_type_description(m->*entry.first, text));
        EXPECT_EQ(text, entry.second);
    }
    // Forty types have words, each its own.
    std::set<std::string> texts;
    int described = 0;
    // The loop walks the same contiguous run as the first test. Of the 470 symbols, 40 have a
    // description, and the set shows all 40 texts differ.
    for (const FPP_SYMBOL* symbol = &m->TYPE; symbol <= &m->LDC_TYPE; ++symbol) {
        std::string text;
        if (!m->user_type_description(*symbol, text)) continue;
        ++described;
        texts.insert(text);
    }
    EXPECT_EQ(described, 40);
    EXPECT_EQ(texts.size(), 40u);
    // The default symbol and these types have no description. A false return must leave the output
    // string untouched.
    for (const FPP_SYMBOL& type : {FPP_SYMBOL(), m->PHY_CLKBUF, m->HMC, m->READ_FIFO, m->DQSLB_VFIFO_PATH}) {
        std::string text = "unchanged";
        EXPECT_FALSE(m->user_type_description(type, text)) << type.name();
        EXPECT_EQ(text, "unchanged");
    }
}

TEST(FtkModuleMint, TeardownFreesEachDuplicationGroupOnceAndCleanupEmptiesTheDevice) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* m = f.create();
    // Clean-up on a fresh module succeeds and leaves zero I/O banks.
    EXPECT_TRUE(m->cleanup_device());
    EXPECT_EQ(m->m_num_io_banks, 0);

    // One group is built around original atom 3, with 7 added, and is entered under both ids. The
    // map then has two keys sharing one pointer, which teardown must free only once.
    FTK_DUP_ATOM_GROUP* cps = new FTK_DUP_ATOM_GROUP(3);
    cps->m_atom_ids.insert(7);
    m->m_cps_atom_to_dup_group[3] = cps;
    m->m_cps_atom_to_dup_group[7] = cps;
    FTK_DUP_ATOM_GROUP* ldc = new FTK_DUP_ATOM_GROUP(5);
    m->m_ldc_atom_to_dup_group[5] = ldc;
    EXPECT_EQ(cps->size(), 2u);
    // is_orig is true only for the id the group was constructed with.
    EXPECT_TRUE(cps->is_orig(3));
    EXPECT_FALSE(cps->is_orig(7));

    // Each per-bank and per-location container is filled so that cleanup_device has something to
    // empty.
    m->m_num_io_banks = 2;
    m->m_bank_to_delayctrl_rr_node_vec.assign(2, nullptr);
    m->m_bank_to_offsetctrl_rr_node_vec.assign(2, nullptr);
    m->m_dqslb_locs.push_back(nullptr);
    m->m_ldc_locs.push_back(nullptr);
    m->m_bank_to_ldc_group_locs_map[0] = nullptr;
    EXPECT_TRUE(m->cleanup_device());
    EXPECT_EQ(m->m_num_io_banks, 0);
    EXPECT_TRUE(m->m_bank_to_delayctrl_rr_node_vec.empty() && m->m_bank_to_offsetctrl_rr_node_vec.empty() &&
                m->m_dqslb_locs.empty() && m->m_ldc_locs.empty() && m->m_bank_to_ldc_group_locs_map.empty());
    // The groups outlive the device clean-up; the sanitizers catch a second free.
    EXPECT_EQ(m->m_cps_atom_to_dup_group.size(), 2u);
    f.module.reset();
}

TEST(FtkModuleMint, WholeFitsBuildTheModuleAndLeaveNothing) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        // Two fits in a row for each family need the first compile to release its module, or the
        // second create would hit the single-module check.
        for (int fit = 0; fit < 2; ++fit) {
            FTK_TEST_COMPILE compile(family);
            EXPECT_TRUE(compile.run());
            EXPECT_TRUE(compile.capture().internal_errors().empty());
            // The phy clock module's debug line must appear in every family's fit.
            EXPECT_TRUE(compile.capture().has_debug_line_containing("FTK_MODULE_MINT_PHYCLK"));
            EXPECT_EQ(compile.library_objects_left(), 0u);
        }
    }
}
