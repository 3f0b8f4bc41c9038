// The Torvik LVDS module's placer callbacks: the class of the cells handed to it, the port
// rotators around placement, the user texts of its cells and the messages of the clock
// links the placer cannot route.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_lvds_design.h"
#include "tests/support/ftk_test_lvds_module.h"
#include "tests/support/ftk_test_msg_cases.h"

namespace {

// Builds the default channels design. Passing a location name locks the PLL to that site, while
// nullptr leaves the PLL free.
DESIGN* lvds_calls_design(const char* pll_location = nullptr) {
    FTK_TEST_LVDS_CHANNELS channels;
    channels.pll_location = pll_location;
    return ftk_test_lvds_channels_design(channels);
}

// Scans every cell of the design and returns the first one with the given name. An unknown name
// records a non-fatal failure and returns nullptr.
FPP_CELL* lvds_calls_cell(const FPP_DESIGN* design, const std::string& name) {
    for (FPP_CELL* cell : design->get_cells(FPP_NULL))
        if (cell->name() == name) return cell;
    ADD_FAILURE() << "no cell " << name;
    return nullptr;
}

// A cell of the probe's design that stands for no atom.
FPP_CELL* lvds_calls_new_cell(FTK_TEST_LVDS_FIXTURE& f, const char* type, const char* name) {
    FPP_CELL* cell = FPP_CELL::create(f.design(), f.probe());
    cell->set_type(ftk_symbol(type));
    cell->set_name(name);
    return cell;
}

// Keeps only error records, in the order they were posted.
std::vector<MSG_RECORD> lvds_calls_errors(const FTK_TEST_CAPTURE& capture) {
    std::vector<MSG_RECORD> errors;
    for (const MSG_RECORD& record : capture.records())
        if (record.type == MSG_POST_TYPE_ERROR) errors.push_back(record);
    return errors;
}

// Answers as told and writes each call into a log the test reads.
class LVDS_CALLS_ROTATOR : public FTK_PORT_ROTATION_UTIL {
public:
    // The log is shared with the test and not owned by the rotator. Both overrides append "check
    // <name>" or "route <name>" and return the same passes flag.
    LVDS_CALLS_ROTATOR(std::vector<std::string>* log, std::string name, bool passes)
        : m_log(log), m_name(std::move(name)), m_passes(passes) {}
    MSG_POST* generate_error_message(FPP_CELL*, FPP_LINK, int, bool*) override { return nullptr; }
    bool pre_placement_legality_checks() override {
        m_log->push_back("check " + m_name);
        return m_passes;
    }
    bool process_routing(bool& placement_changed) override {
        // Every call reports that the placement changed, whatever the result.
        placement_changed = true;
        m_log->push_back("route " + m_name);
        return m_passes;
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    bool m_passes;
};

}  // namespace

// On the engineering sample the module is handed the PLL group and the DPA receiver's
// cluster; it answers for no other cell.
TEST(FtkModuleLvdsPlacerCalls, EquivalenceClassOfTheCellsHandedToTheModule) {
    // Only on the engineering sample are the group and the receiver's cluster handed to the
    // module.
    FTK_TEST_LVDS_FIXTURE f("TRV44A-ES", {}, lvds_calls_design());
    ASSERT_TRUE(f.refresh());
    FTK_TEST_LVDS_PROBE* p = f.probe();
    FPP_CELL* rx = lvds_calls_cell(f.design(), "rx");
    // The PLL group is reached as the FFPLL_GROUP ancestor of the pll~lvds cell.
    FPP_CELL* group = lvds_calls_cell(f.design(), "pll~lvds")->ancestor(ftk_symbol("FFPLL_GROUP"));
    // rx->parent() is the receiver's cluster; it is checked before any dereference.
    ASSERT_TRUE(rx && group && rx->parent());
    EXPECT_EQ(group->handed_module(), p);
    EXPECT_EQ(rx->parent()->handed_module(), p);
    // The two handed cells share equivalence class 0.
    EXPECT_EQ(p->get_equivalence_class(group), 0);
    EXPECT_EQ(p->get_equivalence_class(rx->parent()), 0);

    FPP_CELL* quadrant = lvds_calls_cell(f.design(), "pll~lvds~quadrant");
    ASSERT_NE(quadrant, nullptr);
    // The quadrant is not handed to the module. Asking the class of the quadrant, or of a fresh
    // CLKMUX_GROUP cell, raises "Unexpected cell type".
    EXPECT_EQ(quadrant->handed_module(), nullptr);
    for (FPP_CELL* other : {quadrant, lvds_calls_new_cell(f, "CLKMUX_GROUP", "driver")}) {
        SCOPED_TRACE(other->name());
        FTK_EXPECT_INTERNAL_ERROR(p->get_equivalence_class(other), "Unexpected cell type");
    }
}

// The module answers the placer for the cells handed to it.
TEST(FtkModuleLvdsPlacerCalls, AWholeFitOnTheEngineeringSamplePlacesWithTheModulesCallbacks) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, lvds_calls_design(),
                             catalogue_build_device(*catalogue_find_part_by_name("TRV44A-ES")));
    // A clean whole fit, with no errors posted, is the evidence that the callbacks answer
    // correctly during real placement.
    ASSERT_TRUE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_TRUE(lvds_calls_errors(compile.capture()).empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

namespace {

// A module that holds off the last of a set of cells until the placer has taken one of
// them off again, so that the placer backtracks over the set.
class LVDS_CALLS_BLOCKER : public FPP_MODULE {
public:
    // held lists the cells registered to the blocker. departures counts the moves with a null
    // destination, meaning a cell was taken off its location.
    std::vector<FPP_CELL*> held;
    int departures = 0;
    // A removal is always allowed and is counted. After the first removal every placement is
    // accepted. Before that, a cell is placed only while some other held cell is still unplaced.
    // With tx and rx placed, the quadrant is refused, so the placer has to take one of them off
    // before the set can go down.
    bool move(FPP_CELL* cell, FPP_LOCATION*, FPP_LOCATION* to, MSG_POST**) override {
        if (to == nullptr) {
            ++departures;
            return true;
        }
        if (departures > 0) return true;
        for (const FPP_CELL* other : held)
            if (other != cell && other->location() == nullptr) return true;
        return false;
    }
};

// Hands the cells over to the blocker when the placement operation checks, once the
// operation's design is built.
class LVDS_CALLS_BLOCKING_ROTATOR : public FTK_PORT_ROTATION_UTIL {
public:
    // Neither the fixture nor the blocker is owned by the rotator.
    LVDS_CALLS_BLOCKING_ROTATOR(FTK_TEST_LVDS_FIXTURE* f, LVDS_CALLS_BLOCKER* blocker) : m_f(f), m_blocker(blocker) {}
    MSG_POST* generate_error_message(FPP_CELL*, FPP_LINK, int, bool*) override { return nullptr; }
    bool pre_placement_legality_checks() override {
        // At check time none of the three cells belongs to a module yet, so the blocker becomes
        // the module of each.
        for (const char* name : {"tx", "rx", "pll~lvds~quadrant"}) {
            FPP_CELL* cell = lvds_calls_cell(m_f->design(), name);
            EXPECT_EQ(cell->handed_module(), nullptr) << name;
            cell->register_module(m_blocker);
            m_blocker->held.push_back(cell);
        }
        return true;
    }
    bool process_routing(bool&) override { return true; }

private:
    FTK_TEST_LVDS_FIXTURE* m_f;
    LVDS_CALLS_BLOCKER* m_blocker;
};

}  // namespace

// The placer backtracks over the quadrant and channels the module made and never asks
// the module their class.
TEST(FtkModuleLvdsPlacerCalls, BacktrackingOverTheModulesOwnCellsAsksNoClass) {
    FTK_TEST_LVDS_CHANNELS channels;
    channels.pins = false;
    FTK_TEST_LVDS_FIXTURE f("TRV44A", {}, ftk_test_lvds_channels_design(channels));
    ASSERT_TRUE(f.refresh());
    LVDS_CALLS_BLOCKER blocker;
    // The rotator is added only to m_all_rotators; its check hands the cells to the blocker before
    // placing starts.
    f.probe()->m_all_rotators.push_back(new LVDS_CALLS_BLOCKING_ROTATOR(&f, &blocker));
    EXPECT_TRUE(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->do_placement());
    // Three held cells and at least one departure show that the placer backtracked. The absence of
    // any internal error shows the module was never asked the class of these cells, which would
    // raise "Unexpected cell type".
    EXPECT_EQ(blocker.held.size(), 3u);
    EXPECT_GT(blocker.departures, 0);
    EXPECT_TRUE(lvds_calls_errors(f.capture()).empty());
    EXPECT_TRUE(f.capture().internal_errors().empty());
}

TEST(FtkModuleLvdsPlacerCalls, RotatorsBeforeAndAfterPlacement) {
    const struct {
        bool rotate_ports;
        bool check_result;
        bool modify_result;
        std::vector<std::string> calls;
    } cases[] = {
        // Every check runs; the routing stops at the first rotator that fails.
        {true, false, false, {"check r0", "check r1", "check r2", "route r0"}},
        {false, false, true, {"check r0", "check r1", "check r2"}},
    };
    // The failing r0 comes first. Every check still runs, and the overall result is false. With
    // rotation on, routing stops after r0. With rotation off, nothing is routed and
    // modify_placement reports success.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate_ports);
        // The fixture's option sets m_rotate_ports, which the ASSERT below confirms before any
        // rotator is run.
        FTK_TEST_LVDS_FIXTURE f("TRV44A", {{"ftk_module_lvds_rotate_ports", c.rotate_ports}});
        FTK_TEST_LVDS_PROBE* p = f.probe();
        ASSERT_EQ(p->m_rotate_ports, c.rotate_ports);
        std::vector<std::string> log;
        for (int i = 0; i < 3; ++i) {
            // The module deletes its rotators.
            auto* rotator = new LVDS_CALLS_ROTATOR(&log, "r" + std::to_string(i), i != 0);
            p->m_all_rotators.push_back(rotator);
            p->m_output_rotators.push_back(rotator);
        }
        EXPECT_EQ(p->pre_placement_legality_checks(), c.check_result);
        EXPECT_EQ(p->modify_placement(), c.modify_result);
        EXPECT_EQ(log, c.calls);
    }
    // Without rotators both pass.
    FTK_TEST_LVDS_FIXTURE f("TRV44A");
    EXPECT_TRUE(f.probe()->pre_placement_legality_checks());
    EXPECT_TRUE(f.probe()->modify_placement());
}

// In the placement operation the checks come before any cell is placed and the routing
// after every one is.
TEST(FtkModuleLvdsPlacerCalls, ThePlacementOperationChecksBeforeAndRoutesAfterPlacing) {
    // Pins would need the complements the fitter makes before placement.
    FTK_TEST_LVDS_CHANNELS channels;
    channels.pins = false;
    FTK_TEST_LVDS_FIXTURE f("TRV44A", {}, ftk_test_lvds_channels_design(channels));
    ASSERT_TRUE(f.refresh());
    FTK_TEST_LVDS_PROBE* p = f.probe();
    // The rotator list must already be non-empty for this part, which shows the module built its
    // own rotators.
    ASSERT_FALSE(p->m_output_rotators.empty()) << "the part has a group of two LVDS outputs";

    std::vector<std::string> log;
    // Returns one character each for tx, rx and the quadrant, "+" when placed and "-" when not.
    // "---" therefore means nothing is placed yet, and "+++" means all three are.
    const auto placed = [&f]() {
        std::string text;
        for (const char* name : {"tx", "rx", "pll~lvds~quadrant"})
            text += lvds_calls_cell(f.design(), name)->location() ? "+" : "-";
        return text;
    };
    class PLACED_ROTATOR : public FTK_PORT_ROTATION_UTIL {
    public:
        PLACED_ROTATOR(std::vector<std::string>* log, std::function<std::string()> placed)
            : m_log(log), m_placed(std::move(placed)) {}
        MSG_POST* generate_error_message(FPP_CELL*, FPP_LINK, int, bool*) override { return nullptr; }
        bool pre_placement_legality_checks() override {
            m_log->push_back("check " + m_placed());
            return true;
        }
        bool process_routing(bool&) override {
            m_log->push_back("route " + m_placed());
            return true;
        }

    private:
        std::vector<std::string>* m_log;
        std::function<std::string()> m_placed;
    };
    // The rotator goes into both lists, like the rotators in RotatorsBeforeAndAfterPlacement.
    auto* rotator = new PLACED_ROTATOR(&log, placed);
    p->m_all_rotators.push_back(rotator);
    p->m_output_rotators.push_back(rotator);
    const bool did_place = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->do_placement();
    ASSERT_TRUE(did_place);
    // The check sees all three cells unplaced and the routing sees all three placed, and each runs
    // once.
    EXPECT_EQ(log, (std::vector<std::string>{"check ---", "route +++"}));
    EXPECT_TRUE(lvds_calls_errors(f.capture()).empty());
    EXPECT_TRUE(f.capture().internal_errors().empty());
}

TEST(FtkModuleLvdsPlacerCalls, TypeAndCellTexts) {
    FTK_TEST_LVDS_FIXTURE f("TRV44A", {}, lvds_calls_design());
    ASSERT_TRUE(f.refresh());
    FTK_TEST_LVDS_PROBE* p = f.probe();
    const struct {
        const char* type;
        bool known;
        const char* text;
    } types[] = {
        {"LVDS_RX", true, "SERDES receiver"},      {"LVDS_TX", true, "SERDES transmitter"},
        {"LVDS_QUADRANT", true, "LVDS clock tree"}, {"FFPLL_GROUP", true, "FF-PLL"},
        {"FPLL_GROUP", true, "Fractional PLL"},     {"PLL_LVDS_OUTPUT", true, "PLL LVDS output"},
        {"IO_CLUSTER", false, "untouched"},         {"PLL_DPA_OUTPUT", false, "untouched"},
    };
    for (const auto& t : types) {
        // The text starts as "untouched". Unknown types must return false and leave the text as it
        // is.
        std::string text = "untouched";
        EXPECT_EQ(p->user_type_description(ftk_symbol(t.type), text), t.known) << t.type;
        EXPECT_EQ(text, t.text) << t.type;
    }

    FPP_CELL* rx = lvds_calls_cell(f.design(), "rx");
    ASSERT_NE(rx, nullptr);
    const struct {
        const FPP_CELL* cell;
        const char* text;
    } cells[] = {
        {rx, "rx"},
        {lvds_calls_cell(f.design(), "tx"), "tx"},
        {lvds_calls_cell(f.design(), "pll~lvds"), "pll~lvds"},
        {lvds_calls_cell(f.design(), "pll~lvds~quadrant"), "LVDS clock tree"},
        // A PLL group is named by its fractional PLL.
        {lvds_calls_cell(f.design(), "pll~lvds")->ancestor(ftk_symbol("FFPLL_GROUP")), "pll"},
        {rx->parent(), rx->parent()->name().c_str()},
    };
    for (const auto& c : cells) {
        ASSERT_NE(c.cell, nullptr);
        EXPECT_EQ(p->user_cell_description(c.cell), c.text) << c.cell->name();
    }
    FTK_EXPECT_INTERNAL_ERROR(p->user_cell_description(nullptr), "cell != NULL");
    for (const char* group_type : {"FFPLL_GROUP", "FPLL_GROUP"}) {
        // A group with no child atom cells has no fractional PLL to name it, which trips the size
        // assertion.
        FPP_CELL* empty_group = lvds_calls_new_cell(f, group_type, "no_pll");
        FTK_EXPECT_INTERNAL_ERROR(p->user_cell_description(empty_group), "atom_cells.size() > 0");
    }
}

TEST(FtkModuleLvdsPlacerCalls, LinkErrorsByTheTypesOfTheirEnds) {
    FTK_TEST_LVDS_FIXTURE f("TRV44A");
    ASSERT_TRUE(f.refresh());
    FTK_TEST_LVDS_PROBE* p = f.probe();
    // Each cell is free-standing. Each PLL group holds a FRACTIONAL_PLL child, and that child's
    // name is the one the compensation message uses.
    FPP_CELL* quadrant = lvds_calls_new_cell(f, "LVDS_QUADRANT", "out0~quadrant");
    FPP_CELL* ffpll = lvds_calls_new_cell(f, "FFPLL_GROUP", "ffpll_group");
    ffpll->add_child(lvds_calls_new_cell(f, "FRACTIONAL_PLL", "pll0"));
    FPP_CELL* fpll = lvds_calls_new_cell(f, "FPLL_GROUP", "fpll_group");
    fpll->add_child(lvds_calls_new_cell(f, "FRACTIONAL_PLL", "pll1"));
    FPP_CELL* rx = lvds_calls_new_cell(f, "LVDS_RX", "rx7");
    FPP_CELL* tx = lvds_calls_new_cell(f, "LVDS_TX", "tx3");
    FPP_CELL* out = lvds_calls_new_cell(f, "PLL_LVDS_OUTPUT", "out0");
    FPP_CELL* dpa = lvds_calls_new_cell(f, "PLL_DPA_OUTPUT", "pll0~dpa");
    FPP_CELL* cluster = lvds_calls_new_cell(f, "IO_CLUSTER", "rx7_in~CLUSTER");
    FPP_CELL* clkena = lvds_calls_new_cell(f, "CLKENA", "rx7~pclk");

    // placing is the cell being placed when the link fails. A number of 0 with no text means the
    // module must post no message of its own.
    const struct {
        const char* what;
        FPP_CELL* src;
        FPP_CELL* dst;
        FPP_CELL* placing;
        unsigned number;
        const char* text;
    } cases[] = {
        {"compensation feedback", quadrant, ffpll, quadrant, 180000,
         "FF-PLL pll0 is attempting to compensate for multiple LVDS clock tree(s), but it can compensate only for "
         "one LVDS clock tree"},
        {"feedback to a fractional PLL group", quadrant, fpll, quadrant, 180000,
         "Fractional PLL pll1 is attempting to compensate for multiple LVDS clock tree(s), but it can compensate "
         "only for one LVDS clock tree"},
        {"clock to a receiver", quadrant, rx, rx, 180001,
         "Can't place SERDES receiver rx7 because too many LVDS SERDES channels are already placed into one LVDS "
         "clock tree"},
        {"clock to a transmitter", quadrant, tx, tx, 180001,
         "Can't place SERDES transmitter tx3 because too many LVDS SERDES channels are already placed into one LVDS "
         "clock tree"},
        {"output into the quadrant", out, quadrant, quadrant, 180002,
         "Can't place PLL LVDS output out0 because the LVDS clock tree is already driven by 4 clock and clock "
         "enable pairs"},
        {"phase clock to a receiver", dpa, rx, rx, 180003,
         "Can't place SERDES receiver rx7 because the DPA clock tree does not support overlapping DPA groups"},
        {"a source end missing", nullptr, rx, quadrant, 180001,
         "Can't place SERDES receiver rx7 because too many LVDS SERDES channels are already placed into one LVDS "
         "clock tree"},
        {"a destination end missing", out, nullptr, quadrant, 180002,
         "Can't place PLL LVDS output out0 because the LVDS clock tree is already driven by 4 clock and clock "
         "enable pairs"},
        {"quadrant to a cluster", quadrant, cluster, cluster, 0, nullptr},
        {"soft-CDR clock enable", rx, clkena, rx, 0, nullptr},
        {"loopback", rx, tx, tx, 0, nullptr},
        {"external clock", cluster, quadrant, quadrant, 0, nullptr},
        {"phase clock to a transmitter", dpa, tx, tx, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases with a missing end show that one known end is enough: a bare receiver end
        // gives 180001 and a bare output end gives 180002.
        ftk_test_expect_lvds_link_error(p, c.placing, c.src, c.dst, c.number, c.text);
    }
    // A link with both ends null must raise "src && dst".
    const FPP_LINK endless(nullptr, ftk_symbol("OUT"), nullptr, ftk_symbol("IN"), {});
    FTK_EXPECT_INTERNAL_ERROR(p->user_error_link(nullptr, endless, 0, nullptr), "src && dst");
}

// A PLL locked to a side group whose LVDS output reaches no quadrant: the fit fails with
// the module's text naming the output, not the placer's own.
TEST(FtkModuleLvdsPlacerCalls, AnUnreachableClockTreeFailsTheFitWithTheModulesMessage) {
    // The PLL is locked to FRACTIONALPLL_X0_Y2_N64, where its LVDS output reaches no quadrant.
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, lvds_calls_design("FRACTIONALPLL_X0_Y2_N64"),
                             catalogue_build_device(*catalogue_find_part_by_name("TRV44A")));
    EXPECT_FALSE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);
    const std::vector<MSG_RECORD> errors = lvds_calls_errors(compile.capture());
    // Exactly one error must appear: the module's 180002 naming pll~lvds, with no placer message
    // beside it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, 180002u);
    EXPECT_EQ(errors[0].text,
              "Can't place PLL LVDS output pll~lvds because the LVDS clock tree is already driven by 4 clock and "
              "clock enable pairs");
}
