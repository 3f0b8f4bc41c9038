// Leveling-mux managers: the kinds of leveling delay chains and clock phase selects as
// device resources, as design requirements inferred from the netlist, in validation and
// written back into the atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux_dr.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_phy_clock_usages.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_module.h"

namespace {

using STRINGS = std::vector<std::string>;

FTK_LEVELING_MUX_MGR_IMPL* manager_of(FTK_MODULE_MINT* mint) {
    return dynamic_cast<FTK_LEVELING_MUX_MGR_IMPL*>(mint->m_lvl_mux_mgr);
}

// The one value of the location's resource, "" without it.
std::string resource_value(FPP_LOCATION* loc, FPP_SYMBOL name) {
    const std::vector<FPP_RESOURCE*> resources = loc->resources(name);
    if (resources.size() != 1 || resources.front()->values().size() != 1) return "";
    return resources.front()->values().front().name();
}

std::string requirement_text(const FPP_CELL* cell, FPP_SYMBOL name) {
    return cell->has_requirement(name) ? cell->requirement(name).value().name() : "";
}

// Kind names by position (Z index) among the same blocks of the parent, over every
// location of the type.
std::map<int, STRINGS> kinds_by_z(FTK_TEST_MINT_DEVICE_FIXTURE& f, FPP_SYMBOL type, FPP_SYMBOL resource) {
    std::map<int, STRINGS> kinds;
    for (FPP_LOCATION* loc : f.device()->locations(type)) {
        const int z = f.mint()->get_index_relative_to_blocks_of_same_type(FTK_MODULE::get_gid_from_fpp_location(loc));
        const std::string value = resource_value(loc, resource);
        STRINGS& names = kinds[z];
        if (std::find(names.begin(), names.end(), value) == names.end()) names.push_back(value);
    }
    return kinds;
}

// The last location of the type at that position; null for none.
FPP_LOCATION* location_at(FTK_TEST_MINT_DEVICE_FIXTURE& f, FPP_SYMBOL type, int z) {
    FPP_LOCATION* found = nullptr;
    for (FPP_LOCATION* loc : f.device()->locations(type)) {
        if (f.mint()->get_index_relative_to_blocks_of_same_type(FTK_MODULE::get_gid_from_fpp_location(loc)) == z)
            found = loc;
    }
    return found;
}

}  // namespace

TEST(FtkModuleMintLvlMux, DeviceStageGivesEveryChainAndSelectItsKindByPosition) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        std::map<int, STRINGS> ldc;
        std::map<int, STRINGS> cps;
    };
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK,
         {{0, {"LDC_TYPE_DQS"}}, {1, {"LDC_TYPE_DQ"}}, {2, {"LDC_TYPE_RSC"}}},
         {{0, {"CPS_ADDR_CLK"}}, {1, {"CPS_DQS_CLK"}}}},
        {DEV_FAMILY_DRALEN,
         {{0, {"LDC_TYPE_DQS_2X"}}, {1, {"LDC_TYPE_DQS"}}, {2, {"LDC_TYPE_DQ"}}, {3, {"LDC_TYPE_HR"}}},
         {{0, {"CPS_DQS_2X_CLK"}},
          {1, {"CPS_DQS_CLK"}},
          {2, {"CPS_PST_0PHASE_CLK"}},
          {3, {"CPS_PST_CLK"}},
          {4, {"CPS_ADDR_CLK"}}}},
        {DEV_FAMILY_MIRTEL,
         {{0, {"LDC_TYPE_DQS_2X"}}, {1, {"LDC_TYPE_DQS"}}, {2, {"LDC_TYPE_DQ"}}, {3, {"LDC_TYPE_HR"}}},
         {{0, {"CPS_DQS_2X_CLK"}},
          {1, {"CPS_DQS_CLK"}},
          {2, {"CPS_PST_0PHASE_CLK"}},
          {3, {"CPS_PST_CLK"}},
          {4, {"CPS_ADDR_CLK"}}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.family);
        FTK_TEST_MINT_DEVICE_FIXTURE f(c.family);
        FTK_MODULE_MINT* mint = f.mint();
        FTK_LEVELING_MUX_MGR_IMPL* mgr = manager_of(mint);
        ASSERT_NE(mgr, nullptr);
        f.build_model();
        EXPECT_EQ(kinds_by_z(f, mint->LEVELING_DELAY_CHAIN, mgr->LDC_TYPE), c.ldc);
        EXPECT_EQ(kinds_by_z(f, mint->CLK_PHASE_SELECT, mgr->CPS_TYPE), c.cps);
        EXPECT_TRUE(f.capture().internal_errors().empty());

        // A second stage on the same device finds the resources there.
        FTK_EXPECT_INTERNAL_ERROR(mgr->create_device(f.device()), "ldc_loc->has_resource(LDC_TYPE) == false");
    }
}

// One test per part keeps each within the test time limit.
class FtkModuleMintLvlMuxParts : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(FtkModuleMintLvlMuxParts, FullLevelingMuxPathsHoldEveryKind) {
    const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name(GetParam().first);
    ASSERT_NE(part, nullptr);
    FTK_TEST_MINT_DEVICE_FIXTURE f(*part);
    FTK_LEVELING_MUX_MGR_IMPL* mgr = manager_of(f.mint());
    ASSERT_NE(mgr, nullptr);
    f.build_model();
    const std::map<int, STRINGS> ldc = kinds_by_z(f, f.mint()->LEVELING_DELAY_CHAIN, mgr->LDC_TYPE);
    const std::map<int, STRINGS> cps = kinds_by_z(f, f.mint()->CLK_PHASE_SELECT, mgr->CPS_TYPE);
    EXPECT_EQ(static_cast<int>(ldc.size()), mgr->max_ldc_kind());
    ASSERT_EQ(static_cast<int>(cps.size()), mgr->max_cps_kind());
    EXPECT_EQ(cps.rbegin()->second, STRINGS{GetParam().second});
    EXPECT_TRUE(f.capture().internal_errors().empty());
}

INSTANTIATE_TEST_SUITE_P(MintParts, FtkModuleMintLvlMuxParts,
                         testing::Values(std::make_pair("TRV44M", "CPS_CK_2X_CLK"),
                                         std::make_pair("DRL8M", "CPS_HR_CLK")));

TEST(FtkModuleMintLvlMux, PositionsBeyondTheKindsAreInternalErrors) {
    // The Torvik table meets a Dralen group's fourth chain; the Dralen table a Torvik
    // memory-interface part's eighth clock phase select.
    {
        FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN);
        f.build();
        FTK_LEVELING_MUX_MGR_TK tk(*f.mint());
        FPP_LOCATION* fourth = location_at(f, f.mint()->LEVELING_DELAY_CHAIN, 3);
        ASSERT_NE(fourth, nullptr);
        FTK_EXPECT_INTERNAL_ERROR(tk.add_ldc_resource(fourth), "Unexpected Z-coordinate");
        const std::string line =
            stl_sprintf("Unexpected Z-coordinate of Z=3 for LEVELING_DELAY_CHAIN with GID=%d",
                        static_cast<int>(FTK_MODULE::get_gid_from_fpp_location(fourth)));
        const STRINGS lines = f.capture().debug_texts("FTK");
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end());
    }
    {
        const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name("TRV44M");
        ASSERT_NE(part, nullptr);
        FTK_TEST_MINT_DEVICE_FIXTURE f(*part);
        f.build();
        FTK_LEVELING_MUX_MGR_DR dr(*f.mint());
        FPP_LOCATION* eighth = location_at(f, f.mint()->CLK_PHASE_SELECT, 7);
        ASSERT_NE(eighth, nullptr);
        FTK_EXPECT_INTERNAL_ERROR(dr.add_cps_resource(eighth), "z_idx < static_cast<int>(max_tk_cps_z_idx)");
    }
}

TEST(FtkModuleMintLvlMux, NoChainOrSelectLocationsNothingAdded) {
    FTK_TEST_MINT_MODULE_FIXTURE f(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = f.create_for_device();
    FTK_LEVELING_MUX_MGR_IMPL* mgr = manager_of(mint);
    ASSERT_NE(mgr, nullptr);
    FPP_LOCATION* other = f.location(mint->DLL, DEV_ILLEGAL_GLOBAL_ID);
    mgr->create_device(f.fpp_device.get());
    EXPECT_TRUE(other->resources(mgr->LDC_TYPE).empty() && other->resources(mgr->CPS_TYPE).empty());
    EXPECT_TRUE(f.compile.capture().internal_errors().empty());
    FTK_EXPECT_INTERNAL_ERROR(mgr->create_device(nullptr), "device");
}

namespace {

constexpr int OPEN_CLOCK_SOURCE = 13;

CDB_ATOM_NODE* add_ldc(DESIGN_BUILDER& b, const char* name, int clock_source) {
    CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, name);
    b.set_enum(ldc, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, clock_source);
    return ldc;
}

// A clock phase select fed by the chain `ldc` (none when null).
CDB_ATOM_NODE* add_lvl_cps(DESIGN_BUILDER& b, const char* name, const char* ldc, int clock_source = OPEN_CLOCK_SOURCE) {
    CDB_ATOM_NODE* cps = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, name);
    b.set_enum(cps, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, clock_source);
    if (ldc != nullptr) b.connect(b.atom(ldc), DB_OPORT_PHASE_CLKOUT, cps, DB_IPORT_PHASE_CLKIN);
    return cps;
}

// A register whose output is used as that clock only, to drive phase controls.
void add_phase_source(DESIGN_BUILDER& b, const char* name, DB_OUTPUT_PORT_TYPE usage) {
    CDB_ATOM_OTERM* out = b.output(b.add_atom(CDB_ATOM_BASIC_FF, name), DB_OPORT_Q);
    out->clear_usage_as(DB_OPORT_Q);
    out->set_usage_as(usage);
}

void drive_phase_control(DESIGN_BUILDER& b, const char* cps, const char* source) {
    b.connect(b.atom(source), DB_OPORT_Q, b.atom(cps), DB_IPORT_PHASECTRLIN);
}

FTK_TEST_MINT_INTERFACE_OPTIONS bare_without_ldc_cells() {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.block = false;
    options.dll_and_ldc_cells = false;
    options.debug = true;
    return options;
}

// The cells of the chains, then each group of selects on a leveling-mux path of its own,
// in the order given (so cell ids follow it).
void add_cells(FTK_TEST_MINT_INTERFACE& t, const STRINGS& ldcs, const std::vector<STRINGS>& paths) {
    FTK_MODULE_MINT* mint = t.mint();
    for (const std::string& ldc : ldcs) mint->create_cell(mint->LEVELING_DELAY_CHAIN, t.atom(ldc));
    int n = 0;
    for (const STRINGS& selects : paths) {
        FPP_CELL* path = t.add_cell(mint->DQSLB_LMUX_PATH, "PATH_" + std::to_string(n++), nullptr);
        for (const std::string& cps : selects) t.add_atom_cell(mint->CLK_PHASE_SELECT, cps, path);
    }
}

int count_debug_lines(FTK_TEST_MINT_INTERFACE& t, const std::string& line) {
    const STRINGS lines = t.capture().debug_texts("FTK");
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::string mask_line(FTK_TEST_MINT_INTERFACE& t, const char* cps) {
    return stl_sprintf("CPS Atom %d has cps_allow_bitmask: ", static_cast<int>(t.atom(cps)->get_id()));
}

int count_mask_lines(FTK_TEST_MINT_INTERFACE& t, const char* cps) {
    const std::string prefix = mask_line(t, cps);
    int n = 0;
    for (const std::string& line : t.capture().debug_texts("FTK")) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

int physical_clock_source(CDB_ATOM_NODE* atom) {
    int value = -1;
    cga_current_interface()->get_enum_data(atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, &value);
    return value;
}

}  // namespace

TEST(FtkModuleMintLvlMux, KindsInferredInStrictThenRelaxedPassesAndWrittenBack) {
    struct EXPECTED {
        const char* cps;
        const char* kind;
        // Tries: 1 decided in the first strict pass, 3 in the relaxed pass after a
        // second strict pass that decided nothing; 0 pre-typed, never inferred.
        int tries;
        int written_source;
    };
    struct CASE {
        DEV_FAMILY_ENUM family;
        std::map<std::string, std::string> ldc_kinds;
        std::vector<EXPECTED> expected;
    };
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK,
         {{"ldc_dqs", "LDC_TYPE_DQS"}, {"ldc_dq", "LDC_TYPE_DQ"}, {"ldc_third", "LDC_TYPE_RSC"}},
         {{"cps_pre", "CPS_DQS_0PHASE_CLK", 0, 8},
          {"cps_dq", "CPS_DQ_CLK", 1, 2},
          {"cps_third", "CPS_CK_2X_CLK", 1, 12},
          {"cps_open", "CPS_DQ_0PHASE_CLK", 3, 9},
          {"cps_partner", "CPS_DQS_CLK", 0, 0},
          {"cps_zp", "CPS_DQS_0PHASE_CLK", 1, 8}}},
        {DEV_FAMILY_DRALEN,
         {{"ldc_dqs", "LDC_TYPE_DQS"}, {"ldc_dq", "LDC_TYPE_DQ"}, {"ldc_third", "LDC_TYPE_HR"}},
         {{"cps_pre", "CPS_DQS_2X_CLK", 0, 4},
          {"cps_dq", "CPS_DQ_CLK", 1, 2},
          {"cps_third", "CPS_HR_CLK", 1, 3},
          {"cps_open", "CPS_DQS_CLK", 3, 0},
          {"cps_partner", "CPS_DQS_CLK", 0, 0},
          {"cps_zp", "CPS_PST_0PHASE_CLK", 3, 6}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.family);
        const bool torvik = c.family == DEV_FAMILY_TORVIK;
        FTK_TEST_MINT_INTERFACE t(c.family, bare_without_ldc_cells(), [torvik](DESIGN_BUILDER& b) {
            add_ldc(b, "ldc_dqs", 0);
            add_ldc(b, "ldc_dq", 2);
            // Torvik: a chain of the read-strobe clocks; Dralen and Mirtel: of the half-rate clock.
            add_ldc(b, "ldc_third", torvik ? 1 : 3);
            // Pre-typed: no chain is even looked at.
            add_lvl_cps(b, "cps_pre", nullptr, torvik ? 8 : 4);
            // A data chain clocking an output register keeps the data clock alone.
            add_lvl_cps(b, "cps_dq", "ldc_dq");
            b.connect(b.atom("cps_dq"), DB_OPORT_PHASE_CLKOUT, b.atom("dq2~ddio_out"), DB_IPORT_CLK);
            // The phase control's source clock is the memory clock at double rate (Torvik).
            add_lvl_cps(b, "cps_third", "ldc_third");
            if (torvik) {
                add_phase_source(b, "ck_src", DB_OPORT_PHYCLK_CK_2X);
                drive_phase_control(b, "cps_third", "ck_src");
            }
            // Nothing clocked, no phase control: open until the relaxed pass.
            add_lvl_cps(b, "cps_open", "ldc_dqs");
            // The zero-phase select: its output alignment feeds a register its partner clocks.
            add_lvl_cps(b, "cps_partner", nullptr, 0);
            add_lvl_cps(b, "cps_zp", "ldc_dqs");
            CDB_ATOM_NODE* align = b.add_atom(CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, "zp_align");
            CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, "zp_ff");
            b.connect(b.atom("cps_zp"), DB_OPORT_PHASE_CLKOUT, align, DB_IPORT_CLK);
            b.connect(align, DB_OPORT_DATAOUT, ff, DB_IPORT_DATAIN);
            b.connect(b.atom("cps_partner"), DB_OPORT_PHASE_CLKOUT, ff, DB_IPORT_CLK);
            b.output(ff, DB_OPORT_Q);
        });
        ASSERT_TRUE(t.built());
        FTK_LEVELING_MUX_MGR_IMPL* mgr = manager_of(t.mint());
        ASSERT_NE(mgr, nullptr);
        add_cells(t, {"ldc_dqs", "ldc_dq", "ldc_third"},
                  {{"cps_pre"}, {"cps_dq"}, {"cps_third"}, {"cps_open"}, {"cps_partner", "cps_zp"}});
        EXPECT_TRUE(mgr->create_design(t.design()));
        for (const auto& [ldc, kind] : c.ldc_kinds) EXPECT_EQ(requirement_text(t.cell(ldc), mgr->LDC_TYPE), kind);
        for (const EXPECTED& e : c.expected) {
            SCOPED_TRACE(e.cps);
            EXPECT_EQ(requirement_text(t.cell(e.cps), mgr->CPS_TYPE), e.kind);
            EXPECT_EQ(count_mask_lines(t, e.cps), e.tries);
        }
        EXPECT_TRUE(t.capture().internal_errors().empty());
        FITCC_MSGR msgr(nullptr);
        EXPECT_TRUE(mgr->validate_design(t.design(), msgr));
        EXPECT_EQ(msgr.get_msg_count(), 0u);

        EXPECT_TRUE(mgr->do_post_process_lvl_mux_ops(t.design()));
        for (const EXPECTED& e : c.expected) {
            SCOPED_TRACE(e.cps);
            EXPECT_EQ(physical_clock_source(t.atom(e.cps)), e.written_source);
            // What a later design build reads back: the atom is pre-typed now.
            EXPECT_EQ(mgr->get_cps_symbol_from_atom(t.atom(e.cps)), mgr->get_cps_enum(t.cell(e.cps)));
        }
    }
}

TEST(FtkModuleMintLvlMux, TwoSelectsOfOnePathFitOnlyOneKind) {
    FTK_TEST_MINT_INTERFACE t(DEV_FAMILY_TORVIK, bare_without_ldc_cells(), [](DESIGN_BUILDER& b) {
        add_ldc(b, "ldc_dqs", 0);
        add_ldc(b, "ldc_dq", 2);
        // Both take their phase control from the strobe clock.
        add_phase_source(b, "dqs_src", DB_OPORT_PHYCLK_DQS);
        for (const char* name : {"cps_a", "cps_b"}) {
            add_lvl_cps(b, name, "ldc_dqs");
            drive_phase_control(b, name, "dqs_src");
        }
        // Later in id order, and alone it would be decided at once.
        add_lvl_cps(b, "cps_later", "ldc_dq");
        b.connect(b.atom("cps_later"), DB_OPORT_PHASE_CLKOUT, b.atom("dq2~ddio_out"), DB_IPORT_CLK);
    });
    ASSERT_TRUE(t.built());
    FTK_LEVELING_MUX_MGR_IMPL* mgr = manager_of(t.mint());
    ASSERT_NE(mgr, nullptr);
    FPP_DESIGN* design = t.design();
    FITCC_MSGR msgr(nullptr);
    // A path without selects is no fault.
    add_cells(t, {"ldc_dqs", "ldc_dq"}, {{}});
    EXPECT_TRUE(mgr->validate_design(design, msgr));
    add_cells(t, {}, {{"cps_a", "cps_b"}, {"cps_later"}});

    EXPECT_TRUE(mgr->create_design(design));
    EXPECT_EQ(requirement_text(t.cell("cps_a"), mgr->CPS_TYPE), "CPS_DQS_CLK");
    EXPECT_FALSE(t.cell("cps_b")->has_requirement(mgr->CPS_TYPE));
    EXPECT_FALSE(t.cell("cps_later")->has_requirement(mgr->CPS_TYPE));
    const int id_b = static_cast<int>(t.atom("cps_b")->get_id());
    EXPECT_EQ(count_debug_lines(t, stl_sprintf("Error: Can't determine type of CPS atom %d", id_b)), 1);
    EXPECT_EQ(count_debug_lines(t, stl_sprintf("CPS Atom %d has cps_allow_bitmask: 0x0", id_b)), 1);
    EXPECT_EQ(count_mask_lines(t, "cps_later"), 0);

    // Both paths are faulty: a kind twice would be too, but here one is missing in each.
    EXPECT_FALSE(mgr->validate_design(design, msgr));
    ASSERT_EQ(msgr.get_msg_count(), 2u);
    const MSG_RECORD error = msgr.get_msgs().front()->to_record();
    EXPECT_EQ(error.number, 181031u);
    EXPECT_NE(error.text.find("fed by DQS I/O \"NULL\""), std::string::npos) << error.text;
    ASSERT_EQ(error.sub_messages.size(), 2u);
    EXPECT_EQ(error.sub_messages[0].number, 181033u);
    EXPECT_NE(error.sub_messages[0].text.find("\"cps_a\" has type \"DQS_CLK\""), std::string::npos);
    EXPECT_EQ(error.sub_messages[0].atom_ids, std::vector<unsigned>{t.atom("cps_a")->get_id()});
    EXPECT_EQ(error.sub_messages[1].number, 181034u);
    EXPECT_NE(error.sub_messages[1].text.find("\"cps_b\" was not cagetorized"), std::string::npos);
    EXPECT_EQ(error.sub_messages[1].atom_ids, std::vector<unsigned>{t.atom("cps_b")->get_id()});
    const MSG_RECORD later = msgr.get_msgs().back()->to_record();
    ASSERT_EQ(later.sub_messages.size(), 1u);
    EXPECT_EQ(later.sub_messages[0].number, 181034u);

    // Writing back an undecided select.
    FTK_EXPECT_INTERNAL_ERROR(mgr->do_post_process_lvl_mux_ops(design), "cps_type != FTK_MAX_CPS_TYPE_ENUM");
}

TEST(FtkModuleMintLvlMux, ConversionsAndTheirInternalErrors) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN}) {
        SCOPED_TRACE(family);
        const bool torvik = family == DEV_FAMILY_TORVIK;
        FTK_TEST_MINT_INTERFACE t(family, bare_without_ldc_cells(), [](DESIGN_BUILDER& b) {
            add_ldc(b, "ldc", 5);
            b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, "ldc_unset");
            add_lvl_cps(b, "cps", "ldc");
        });
        ASSERT_TRUE(t.built());
        FTK_LEVELING_MUX_MGR_IMPL* mgr = manager_of(t.mint());
        ASSERT_NE(mgr, nullptr);
        add_cells(t, {"ldc", "ldc_unset"}, {{"cps"}});
        FPP_CELL* cps = t.cell("cps");
        CDB_ATOM_NODE* cps_atom = t.atom("cps");
        // Without the requirement: no kind, silently; a chain's missing kind is an error.
        EXPECT_EQ(mgr->get_cps_enum(cps), mgr->max_cps_kind());
        EXPECT_TRUE(t.capture().internal_errors().empty());
        FTK_EXPECT_INTERNAL_ERROR(mgr->get_ldc_enum(t.cell("ldc")), "ldc_enum != FTK_MAX_LDC_TYPE_ENUM");
        FTK_EXPECT_INTERNAL_ERROR(mgr->add_ldc_requirement(t.cell("ldc")),
                                  "Unexpected LEVELING_DELAY_CHAIN.physical_clock_source");
        // A new chain is the strobe's; one whose parameters were cleared has no source to read.
        cga_current_interface()->clear_all_data(t.atom("ldc_unset"));
        FTK_EXPECT_INTERNAL_ERROR(mgr->add_ldc_requirement(t.cell("ldc_unset")), "enum_valid");
        // 13 leaves the kind open; 3 is no Torvik kind, 1 no Dralen one.
        EXPECT_EQ(mgr->get_cps_symbol_from_atom(cps_atom), mgr->max_cps_kind());
        cga_current_interface()->set_enum_data(cps_atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, torvik ? 3 : 1);
        FTK_EXPECT_INTERNAL_ERROR(mgr->get_cps_symbol_from_atom(cps_atom), "Unexpected clock phase select value");
        FTK_EXPECT_INTERNAL_ERROR(mgr->get_cps_symbol_from_enum(mgr->max_cps_kind()),
                                  "get_cps_symbol_from_enum() can't lookup symbol from enum");
        FTK_EXPECT_INTERNAL_ERROR(mgr->get_ldc_symbol_from_enum(mgr->max_ldc_kind()),
                                  "get_ldc_symbol_from_enum() can't lookup symbol from enum");
        FTK_EXPECT_INTERNAL_ERROR(mgr->get_cps_enum_from_symbol(mgr->LDC_TYPE),
                                  "get_cps_enum_from_symbol() -- FPP_SYMBOL \"LDC_TYPE\" does not represent a "
                                  "CLK_PHASE_SELECT type");
        FTK_EXPECT_INTERNAL_ERROR(mgr->get_ldc_enum(cps), "ldc_cell && ldc_cell->type() == LEVELING_DELAY_CHAIN");
        // A select whose chain has no kind yet.
        cga_current_interface()->set_enum_data(cps_atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, OPEN_CLOCK_SOURCE);
        FTK_EXPECT_INTERNAL_ERROR(mgr->add_cps_requirement_if_possible(cps, t.design(), false),
                                  "ldc_enum != FTK_MAX_LDC_TYPE_ENUM");
    }
}

TEST(FtkModuleMintLvlMux, TheDesignStageGivesTheKindsAfterTheCellSteps) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_MINT_INTERFACE_OPTIONS options;
        options.block = false;
        options.module_paths = true;
        // Without the hand-made block the FIFO paths would each find a block of their own.
        options.passed_steps = {"create_dqslb_lfifo_path_cells", "create_dqslb_fifo_control_cells"};
        FTK_TEST_MINT_INTERFACE t(family, options, [](DESIGN_BUILDER& b) {
            add_ldc(b, "ldc_dq", 2);
            add_lvl_cps(b, "cps_dq", "ldc_dq");
            b.connect(b.atom("cps_dq"), DB_OPORT_PHASE_CLKOUT, b.atom("dq2~ddio_out"), DB_IPORT_CLK);
        });
        ASSERT_TRUE(t.built());
        FTK_LEVELING_MUX_MGR_IMPL* mgr = manager_of(t.mint());
        ASSERT_NE(mgr, nullptr);
        // The module's own steps made the cells; the manager gave them their kinds.
        EXPECT_EQ(requirement_text(t.cell("ldc_dq"), mgr->LDC_TYPE), "LDC_TYPE_DQ");
        EXPECT_EQ(requirement_text(t.cell("cps_dq"), mgr->CPS_TYPE), "CPS_DQ_CLK");
        // The fixture's own selects carry theirs.
        EXPECT_EQ(requirement_text(t.cell("cps1"), mgr->CPS_TYPE), "CPS_DQS_CLK");
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}
