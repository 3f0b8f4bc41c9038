// The pins of the Torvik LVDS channels default to the LVDS standard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_atom_io.h"
#include "host/design/design.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_lvds_design.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

// Finds the atom through the netlist's name table and reads its I/O standard through the CGA. A
// missing atom records a non-fatal failure and returns DEV_IO_STANDARD_INVALID, so the caller's
// comparison with LVDS fails instead of dereferencing null.
DEV_IO_STANDARD_ENUM lvds_io_std_of(const CDB_ATOM_NETLIST* netlist, const char* name) {
    CDB_ATOM_NODE* atom = netlist->find_node_by_name(netlist->get_name_table()->find(name));
    EXPECT_NE(atom, nullptr) << name;
    return atom ? CUT_ATOM_IO::get_atom_io_std_using_cga(atom) : DEV_IO_STANDARD_INVALID;
}

// "number text" of each warning, with its sub-messages indented.
std::vector<std::string> lvds_io_std_warnings(const FTK_TEST_CAPTURE& capture) {
    // Collects the captured warnings as "number text" strings, in posted order. Errors and other
    // post types are skipped, so the expected lists hold warnings alone.
    std::vector<std::string> warnings;
    for (const MSG_RECORD& record : capture.records()) {
        if (record.type != MSG_POST_TYPE_WARNING) continue;
        warnings.push_back(std::to_string(record.number) + " " + record.text);
        // Each sub-message gets a two-space prefix; pin() in ChannelPinsWithoutAStandardBecomeLvds
        // builds the same form when it is given an indent of "  ".
        for (const MSG_RECORD& sub : record.sub_messages)
            warnings.push_back("  " + std::to_string(sub.number) + " " + sub.text);
    }
    return warnings;
}

// Creates a bare cell owned by the fixture's probe, with the given type symbol and name. No atom
// is attached, and BrokenDesignsAreInternalErrors relies on that to reach the "no IO_PAD atom"
// check.
FPP_CELL* lvds_io_std_new_cell(FTK_TEST_LVDS_FIXTURE& f, const char* type, const char* name) {
    FPP_CELL* cell = FPP_CELL::create(f.design(), f.probe());
    cell->set_type(ftk_symbol(type));
    cell->set_name(name);
    return cell;
}

}  // namespace

// Whole fits: the channels' pins without a standard become LVDS with the collector's
// warning; a pin the user gave the standard is not mentioned.
TEST(FtkModuleLvdsIoStd, ChannelPinsWithoutAStandardBecomeLvds) {
    const char* const single = "184027 Pin %s must use differential I/O standard -- the Fitter will automatically "
                               "assign LVDS differential I/O standard to pin";
    // Fills the single-pin template with a pin name and prefixes the indent; pin("rx_in", "  ")
    // gives "  184027 Pin rx_in must use differential I/O standard -- ...", the shape a
    // sub-message takes.
    const auto pin = [single](const char* name, const char* indent) {
        std::string text = single;
        text.replace(text.find("%s"), 2, name);
        return indent + text;
    };
    // In the third case the two pads of the pair share one 184028 parent warning, which carries
    // the count 2, with one sub-message per pin. The first case expects no warning because every
    // pin's standard is already given.
    const struct {
        const char* what;
        FTK_TEST_LVDS_CHANNELS channels;
        std::vector<std::string> warnings;
    } cases[] = {
        {"every standard named", {}, {}},
        {"the transmitter's unnamed", {nullptr, false, true, false, true}, {pin("tx_out", "")}},
        // Both pads of the receiver's pair cluster are passed.
        {"a receiver's pair unnamed",
         {nullptr, true, false, true, true},
         {"184028 2 pin(s) must use differential I/O standard -- the Fitter will automatically assign LVDS "
          "differential I/O standard to pin(s)",
          pin("rx_in", "  "), pin("rx_in_n", "  ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, ftk_test_lvds_channels_design(c.channels),
                                 catalogue_build_device(*catalogue_find_part_by_name("TRV44A")));
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(lvds_io_std_warnings(compile.capture()), c.warnings);
        const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        // rx_in_n exists only when the channels place a negative receiver pin, so it is checked
        // only then.
        std::vector<const char*> pins = {"tx_out", "rx_in"};
        if (c.channels.rx_negative_pin) pins.push_back("rx_in_n");
        // Every checked pin must end up LVDS, whether the user gave that standard or the collector
        // promoted it.
        for (const char* name : pins) EXPECT_EQ(lvds_io_std_of(netlist, name), DEV_IO_STANDARD_LVDS) << name;
    }
}

// The receiver's pin has no standard and the receiver's data does not come from that pin. Calling
// the stage directly must write only its entry and exit debug lines and must leave that pin's
// standard unchanged.
TEST(FtkModuleLvdsIoStd, TheStageWritesItsLinesAndLeavesAReceiverWithoutClusterAlone) {
    FTK_TEST_LVDS_CHANNELS channels;
    channels.rx_pin_standard = false;
    channels.rx_data_from_pin = false;
    FTK_TEST_LVDS_FIXTURE f("TRV44A", {}, ftk_test_lvds_channels_design(channels));
    ASSERT_TRUE(f.refresh());
    FITCC_DESIGN* design = FITCC_ENV::get_env()->get_design();
    CDB_ATOM_NODE* rx_pin = nullptr;
    // Walks every atom id up to and including the maximum. If the name occurred twice, the last
    // match would be kept.
    for (int id = 0; id <= design->get_max_atom_id(); ++id)
        if (std::string(design->get_atom_name(id)) == "rx_in") rx_pin = design->get_cdb_atom_node(id);
    ASSERT_NE(rx_pin, nullptr);
    const DEV_IO_STANDARD_ENUM before = CUT_ATOM_IO::get_atom_io_std_using_cga(rx_pin);
    // If the pin were already LVDS, the unchanged-standard check further down would prove nothing.
    ASSERT_NE(before, DEV_IO_STANDARD_LVDS);

    // Clearing the debug lines and noting the record count limits the comparisons below to what
    // this one call produced.
    f.capture().clear_debug_lines();
    const size_t posted = f.capture().records().size();
    EXPECT_TRUE(f.probe()->auto_promote_io_std());
    EXPECT_EQ(f.capture().debug_texts("FTK"),
              (std::vector<std::string>{"FTK_MODULE_LVDS   ::auto_promote_io_std  UNDER DEVELOPMENT",
                                        "FTK_MODULE_LVDS      --auto_promote_io_std"}));
    EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(rx_pin), before);
    // Posting the change collector would emit any promotion warnings. The record count must
    // therefore stay the same, since nothing was changed.
    FTK_CHANGE_IO_STD_UTIL::get_util()->post();
    FTK_CHANGE_IO_STD_UTIL::destroy_util();
    EXPECT_EQ(f.capture().records().size(), posted) << "nothing changed";
    EXPECT_TRUE(f.capture().internal_errors().empty());
}

// Each broken shape is meant to fail a different internal assertion inside the stage.
TEST(FtkModuleLvdsIoStd, BrokenDesignsAreInternalErrors) {
    {
        // This fixture is never refreshed, so no FPP design exists yet and the design-pointer
        // assertion fires.
        FTK_TEST_LVDS_FIXTURE f("TRV44A");
        FTK_EXPECT_INTERNAL_ERROR(f.probe()->auto_promote_io_std(), "m_fpp_design != NULL");
    }
    FTK_TEST_LVDS_FIXTURE f("TRV44A");
    ASSERT_TRUE(f.refresh());
    // An LVDS_RX under a parent that is not an IO_CLUSTER trips the parent-type check. Retyping
    // the parent and adding an atomless IO_PAD cell then moves the failure to the pad check.
    FPP_CELL* holder = lvds_io_std_new_cell(f, "FFPLL_GROUP", "holder");
    holder->add_child(lvds_io_std_new_cell(f, "LVDS_RX", "rx"));
    FTK_EXPECT_INTERNAL_ERROR(f.probe()->auto_promote_io_std(), "io->type() == IO_CLUSTER");
    holder->set_type(ftk_symbol("IO_CLUSTER"));
    holder->add_child(lvds_io_std_new_cell(f, "IO_PAD", "pad"));
    FTK_EXPECT_INTERNAL_ERROR(f.probe()->auto_promote_io_std(), "IO_PAD Cell with no IO_PAD atom");
    // Destroys the change-I/O-standard util that the stage calls above may have created.
    FTK_CHANGE_IO_STD_UTIL::destroy_util();
}
