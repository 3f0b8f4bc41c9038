// Whole fits of DRL8L's LVDS design: every module switch, the receivers that land on the
// pair whose DPA the pseudo-differential transmitter uses, and a design that leaves every
// optional DPA parameter to its default.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <utility>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design.h"
#include "host/design/design_json.h"
#include "host/design/design_lvds.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// The transmitter's DPA, which merges into a receiver's DPA sharing its block.
const char* const s_merge_fit_ptx_dpa = "lvds:u_lvds|ptx~dpa";

nlohmann::ordered_json merge_fit_design_json() {
    DESIGN* design = design_create_lvds(DEV_FAMILY_DRALEN);
    std::string text;
    std::string error;
    EXPECT_TRUE(design_write_json_text(*design, &text, &error)) << error;
    delete design;
    return nlohmann::ordered_json::parse(text);
}

nlohmann::ordered_json& merge_fit_atom(nlohmann::ordered_json& design, const std::string& name) {
    for (nlohmann::ordered_json& atom : design["atoms"])
        if (atom.value("name", "") == name) return atom;
    ADD_FAILURE() << "no atom " << name;
    return design;
}

DESIGN* merge_fit_read(const nlohmann::ordered_json& json) {
    std::string error;
    DESIGN* design = design_read_json_text(json.dump(), "drl8l.json", &error);
    EXPECT_NE(design, nullptr) << error;
    return design;
}

// The DPA mode of an atom after the fit; -1 when the atom is gone.
int merge_fit_dpa_mode(const FTK_TEST_COMPILE& compile, const char* name) {
    const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
    const CDB_ATOM_NODE* atom = netlist->find_node_by_name(netlist->get_name_table()->find(name));
    if (atom == nullptr) return -1;
    int mode = -1;
    cga_current_interface()->get_enum_data(atom, CGA_ENUM_SERDES_DPA_MODE, &mode);
    return mode;
}

void expect_merge_fit_clean(FTK_TEST_COMPILE& compile) {
    EXPECT_TRUE(compile.run()) << ::testing::PrintToString(compile.capture().texts());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

DEV_DEVICE* merge_fit_device() { return catalogue_build_device(*catalogue_find_part_by_name("DRL8L")); }

}  // namespace

// Each switch of the Dralen LVDS module, on and off, leaves a fit that succeeds; without
// the quadrants a receiver takes the transmitter's DPA pair, and the two DPAs merge
// unless merging is off.
TEST(FtkModuleLvdsDrMergeFit, EveryModuleSwitchOnAndOffFits) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "ftk_lvds_dr_merge_fit";
    const char* const switches[] = {
        "ftk_module_lvds_enable_merging",          "ftk_module_lvds_debug",
        "ftk_module_lvds_test_mode",               "ftk_module_lvds_dump_netlist",
        "ftk_module_lvds_enable_shared_re_handler", "ftk_module_lvds_create_lvds_quadrant",
        "ftk_module_lvds_verbose_debug",
    };
    for (const char* key : switches) {
        for (const char* value : {"on", "off"}) {
            SCOPED_TRACE(std::string(key) + "=" + value);
            FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design_create_lvds(DEV_FAMILY_DRALEN), merge_fit_device());
            compile.set_setting("dump_dir", folder.string().c_str());
            compile.set_setting(key, value);
            expect_merge_fit_clean(compile);
        }
    }
    std::filesystem::remove_all(folder);
    for (const char* merging : {"on", "off"}) {
        SCOPED_TRACE(std::string("no quadrants, merging ") + merging);
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design_create_lvds(DEV_FAMILY_DRALEN), merge_fit_device());
        compile.set_off("ftk_module_lvds_create_lvds_quadrant");
        compile.set_setting("ftk_module_lvds_enable_merging", merging);
        expect_merge_fit_clean(compile);
        EXPECT_EQ(merge_fit_dpa_mode(compile, s_merge_fit_ptx_dpa), std::string(merging) == "on" ? -1 : 0);
    }
}

// The soft-CDR receiver on PIN_C7, the pair of the transmitter's DPA, with the default
// settings; and the same with every DPA parameter but the mode and the soft-CDR flag
// left out of the design.
TEST(FtkModuleLvdsDrMergeFit, AReceiverOnTheTransmittersDpaMerges) {
    nlohmann::ordered_json design = merge_fit_design_json();
    merge_fit_atom(design, "rx_cdr")["location"] = "PIN_C7";
    nlohmann::ordered_json bare = design;
    for (nlohmann::ordered_json& atom : bare["atoms"]) {
        if (atom.value("type", "") != "dralen_serdes_dpa") continue;
        nlohmann::ordered_json& parameters = atom["parameters"];
        const int mode = parameters.contains("enum") ? parameters["enum"].value("191", 0) : 0;
        const bool soft_cdr = parameters.contains("bool") && parameters["bool"].value("44", false);
        parameters = nlohmann::ordered_json::object();
        if (mode != 0) parameters["enum"]["191"] = mode;
        if (soft_cdr) parameters["bool"]["44"] = true;
    }
    for (const auto& [what, json] : {std::make_pair("as shipped", &design), std::make_pair("bare DPAs", &bare)}) {
        SCOPED_TRACE(what);
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, merge_fit_read(*json), merge_fit_device());
        expect_merge_fit_clean(compile);
        EXPECT_EQ(merge_fit_dpa_mode(compile, s_merge_fit_ptx_dpa), -1);
        EXPECT_EQ(merge_fit_dpa_mode(compile, "lvds:u_lvds|rx_cdr~dpa"), CDB_ATOM_SERDES_DPA_MODE_TRANSCEIVER);
    }
}
