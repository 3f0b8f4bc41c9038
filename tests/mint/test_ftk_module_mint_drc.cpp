// The post-placement checks of the memory-interface module: run once every group pad is
// placed, and on the Torvik engineering samples the check of x8/x9 groups whose pins
// all sit in one x4 half.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_gid_info_database.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_mint_postplace.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using PLACEMENT = FTK_TEST_MINT_PLACEMENT;
using PINS = std::vector<std::pair<std::string, size_t>>;

const char* const CHECKS_LINE = "~~~ FTK_MODULE_MINT - Memory Interface Post-Placement Design Rule Checks ~~~";
// The exact text the engineering-sample check logs. It is absent on the default part and when
// ftk_skip_g3_es_pin_loc_checks is on, so its presence tells which parts ran.
const char* const ES_LINE = " * Running DRC Check for Torvik ES x4 DQ GRoup Silicon Bug";
// Each affected DQS group raises one record with this number. That record carries one sub-message
// numbered ES_ERROR_SUB per affected pin, and the first test case below asserts both counts.
constexpr unsigned ES_ERROR = 181051;
constexpr unsigned ES_ERROR_SUB = 181052;

// On the part (the default part when null), on a device of the test's own: the tests
// set the register groups of its I/O blocks.
FTK_TEST_MINT_INTERFACE_OPTIONS on_part(const char* part) {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    // A null name leaves options.part null, which selects the default part. A named part is looked
    // up in the catalogue.
    options.part = part != nullptr ? catalogue_find_part_by_name(part) : nullptr;
    options.device = FTK_TEST_PART_DEVICE::OWN;
    return options;
}

// The x8/x9 group location holding a location.
FPP_LOCATION* x9_of(INTERFACE& t, FPP_LOCATION* loc) {
    // Climbs through the DQ_GROUP ancestors and returns the first one that carries the DQ_X9
    // resource, skipping groups without it. It returns null when no ancestor qualifies, which
    // regions_of relies on.
    for (FPP_LOCATION* group : loc->ancestors(t.mint()->DQ_GROUP))
        if (group->has_resource(t.mint()->DQ_X9)) return group;
    return nullptr;
}

// Regions of the placement: another in the x8/x9 group of region 0, and one in another
// x8/x9 group.
struct REGIONS {
    // Zero means "not found". This is safe to use because region 0 is the reference and is never a
    // candidate, and callers assert nonzero before using a field.
    size_t same_group = 0;
    size_t other_group = 0;
};

REGIONS regions_of(INTERFACE& t, const PLACEMENT& p) {
    REGIONS r;
    FPP_LOCATION* home = x9_of(t, p.block_location(0));
    // Starts at 1 because region 0 defines the home group that every other region is compared
    // against.
    for (size_t i = 1; i < p.num_regions(); ++i) {
        FPP_LOCATION* x9 = x9_of(t, p.block_location(i));
        // The zero guard keeps the first match. With regions 3 and 5 both in the home group,
        // same_group stays 3.
        if (x9 == home && r.same_group == 0) r.same_group = i;
        // A null x9 is excluded, so a region that sits in no x8/x9 group is never mistaken for one
        // in another group.
        if (x9 != home && x9 != nullptr && r.other_group == 0) r.other_group = i;
    }
    return r;
}

// The register-group string of the pad's composite I/O block.
void set_register_group(INTERFACE& t, const std::string& pad, const std::string& text) {
    FPP_LOCATION* loc = t.cell(pad)->location();
    // The pad must already be placed, so call this only after ftk_test_place_cluster_pads. The
    // ASSERT returns early from this void helper and reports the pad name.
    ASSERT_NE(loc, nullptr) << pad;
    DYGR_DIE_INFO* die = FITCC_ENV::s_env->get_device()->get_dev_device()->get_die_info()->get_dygr_die_info();
    // Finds the DEV_ELEMENT_IO element that is the parent of the pad's location GID. The
    // register-group string lives on that element, not on the pad location itself.
    const DEV_GLOBAL_ID io = die->get_place_info()->get_hierarchy_info()->find_parent(
        FTK_MODULE::get_gid_from_fpp_location(loc), DEV_ELEMENT_IO);
    // Overwrites the string in the die's GID database. The post-placement check reads it later, so
    // the edit must come before the check is called.
    die->get_gid_info_database()->edit_data(io).set_string(DEV_DIE_INFO_STRING_IO_REGISTER_GROUP, text);
}

// The interface placed in one x4 half with its pad "dq0" in the register group `group`.
void place_with_dq0_in(INTERFACE& t, const std::string& group) {
    PLACEMENT p(t);
    // With no overrides every interface pin lands in the first x4 half of region 0's x8/x9 group.
    ASSERT_TRUE(p.place_interface());
    // Gives each pad a location, which set_register_group asserts on.
    ftk_test_place_cluster_pads(t);
    // Only dq0 is edited. Every other pad keeps the register group it already has, which the
    // expectations below treat as "ioreg_a".
    set_register_group(t, "dq0", group);
}

std::string pin_line(INTERFACE& t, const std::string& pad, const std::string& text, const std::string& group,
                     bool affected) {
    // Rebuilds the ES check's per-pin debug line character for character. For example, dq1 with
    // "ioreg_b" and affected set yields "...(ioreg_b) -> I/O cell(<cell>) -> IO_REG Group b -->
    // Affected by Bug? Y".
    return "\t\t* " + t.cell(pad)->location()->name() + " (" + text + ") -> I/O cell(" + t.cell(pad)->name() +
           ") -> IO_REG Group " + group + " --> Affected by Bug? " + (affected ? "Y" : "N");
}

}  // namespace

TEST(FtkModuleMintPostPlacementChecks, OnAPartWithoutTheDefectOnlyThePinChecksRun) {
    INTERFACE t(DEV_FAMILY_TORVIK, on_part(nullptr));
    ASSERT_TRUE(t.built());
    // dq0 sits in group b, which would be flagged on an ES part. Here the result is still 0
    // warnings because the ES check never runs.
    place_with_dq0_in(t, "ioreg_b");
    EXPECT_TRUE(t.mint()->do_post_placement_drc_checks());
    EXPECT_TRUE(t.capture().has_debug_line_containing(CHECKS_LINE));
    EXPECT_FALSE(t.capture().has_debug_line_containing(ES_LINE));
    EXPECT_TRUE(t.capture().has_debug_line_containing(
        "FTK_MODULE_MINT - Design has 0 Memory Interface Design Rule Check Warnings "));
    // Set only after a full run. The other tests show it stays false when the checks are deferred
    // or skipped.
    EXPECT_TRUE(t.mint()->m_post_placement_drc_done);
    // Once per module.
    t.capture().clear_debug_lines();
    // The flag makes a repeat call return true at once without logging CHECKS_LINE again.
    EXPECT_TRUE(t.mint()->do_post_placement_drc_checks());
    EXPECT_FALSE(t.capture().has_debug_line_containing(CHECKS_LINE));
}

TEST(FtkModuleMintPostPlacementChecks, EngineeringSampleGroupsWithAllPinsInOneHalf) {
    struct CASE {
        const char* name;
        // Pins placed in the other half of the group; the others are in the first.
        bool other_half;
        std::vector<std::pair<std::string, std::string>> groups;
        STRINGS affected;
    };
    // Cases, in order. Splitting dq2/dq3 into the other half clears everything even with dq0 in b.
    // One half with no b pin warns but raises no error. One b pin gives one error. Among the odd
    // strings, "ioreg_b_io" and "" name no group, while a bare "b" counts as b.
    const CASE cases[] = {
        {"pins in both halves", true, {{"dq0", "ioreg_b"}}, {}},
        {"one half, no pin of group b", false, {}, {}},
        {"one half, one pin of group b", false, {{"dq1", "ioreg_b"}}, {"dq1"}},
        {"group strings that name no group", false, {{"dq1", "ioreg_b_io"}, {"dq2", ""}, {"dq3", "b"}}, {"dq3"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh interface per case keeps the register edits of one case from reaching the next.
        INTERFACE t(DEV_FAMILY_TORVIK, on_part("TRV44A-ES"));
        ASSERT_TRUE(t.built());
        PLACEMENT p(t);
        const REGIONS r = regions_of(t, p);
        // The other-half case needs a second region inside the home x8/x9 group, so the part must
        // provide one.
        ASSERT_NE(r.same_group, 0u);
        const PINS elsewhere =
            c.other_half ? PINS{{"dq2", r.same_group}, {"dq3", r.same_group}} : PINS{};
        ASSERT_TRUE(p.place_interface(elsewhere));
        ftk_test_place_cluster_pads(t);
        for (const auto& [pad, text] : c.groups) set_register_group(t, pad, text);

        // The checks return true exactly when no pin is affected.
        EXPECT_EQ(t.mint()->do_post_placement_drc_checks(), c.affected.empty());
        EXPECT_TRUE(t.capture().has_debug_line_containing(ES_LINE));
        FPP_LOCATION* x9 = x9_of(t, p.block_location(0));
        ASSERT_NE(x9, nullptr);
        // The illegal-group warning names the home x8/x9 group. It appears only when every pin
        // sits in one half, which happens in every case except the first.
        EXPECT_EQ(t.capture().has_debug_line_containing("Mem Interface DRC Warning: Detected possible illegal DQ group " +
                                                        x9->name()),
                  !c.other_half);
        const std::vector<MSG_RECORD> errors = t.capture().records_with_number(ES_ERROR);
        // All pins share one DQS group fed by pad "dqs", so there is at most one error record.
        EXPECT_EQ(errors.size(), c.affected.empty() ? 0u : 1u);
        // The size guard keeps errors[0] from being read when the count assertion has already
        // failed.
        if (!c.affected.empty() && errors.size() == 1) {
            EXPECT_EQ(errors[0].text, "The DQS Group fed by DQS I/O pin \"I/O pad dqs\", might not function correctly "
                                      "on the selected Torvik ES Device");
            ASSERT_EQ(errors[0].sub_messages.size(), c.affected.size());
            EXPECT_EQ(errors[0].sub_messages[0].number, ES_ERROR_SUB);
            // rfind with position 0 matches only at the start, so this is a prefix test on the
            // sub-message.
            EXPECT_EQ(errors[0].sub_messages[0].text.rfind("I/O pad " + c.affected[0] + " was placed into ", 0), 0u);
        }
        if (!c.other_half) {
            for (const auto& [pad, text] : c.groups) {
                const bool affected = !c.affected.empty() && c.affected[0] == pad;
                // Expected parsed group: an affected pad shows "b"; "ioreg_b_io" or "" shows an
                // empty group; any other text shows "b". So dq2 with "" gives "Group  --> ... N".
                const std::string group = affected ? "b" : text == "ioreg_b_io" || text.empty() ? "" : "b";
                EXPECT_TRUE(t.capture().has_debug_line_containing(pin_line(t, pad, text, group, affected))) << pad;
            }
            // dq0 is edited in no one-half case, so its default "ioreg_a" parses to group a and is
            // not affected.
            EXPECT_TRUE(t.capture().has_debug_line_containing(pin_line(t, "dq0", "ioreg_a", "a", false)));
            // Exactly two usage lines exist, one per x4 half: one half full and the other empty.
            EXPECT_EQ(t.capture().debug_lines_containing(" memory interface I/Os").size(), 2u);
            EXPECT_EQ(t.capture().debug_lines_containing(" is using 6 / 6 memory interface I/Os").size(), 1u);
            EXPECT_EQ(t.capture().debug_lines_containing(" is using 0 / 6 memory interface I/Os").size(), 1u);
        }
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintPostPlacementChecks, TwoAffectedGroupsAreTwoErrors) {
    INTERFACE t(DEV_FAMILY_TORVIK, on_part("TRV44A-ES"));
    ASSERT_TRUE(t.built());
    PLACEMENT p(t);
    const REGIONS r = regions_of(t, p);
    ASSERT_NE(r.other_group, 0u);
    // dq2 and dq3 go to a region in another x8/x9 group. Each group then holds its pins in one
    // half, and dq0 and dq3 each make their group affected.
    ASSERT_TRUE(p.place_interface({{"dq2", r.other_group}, {"dq3", r.other_group}}));
    ftk_test_place_cluster_pads(t);
    set_register_group(t, "dq0", "ioreg_b");
    set_register_group(t, "dq3", "ioreg_b");
    // The ES check alone returns the number of affected groups, and each group logs one ES_ERROR.
    EXPECT_EQ(t.mint()->do_torvik_es_silicon_bug_drc_checks(), 2);
    EXPECT_EQ(t.capture().count_with_number(ES_ERROR), 2u);
    t.capture().clear_debug_lines();
    // The full run returns false and reports the same count of 2 as warnings.
    EXPECT_FALSE(t.mint()->do_post_placement_drc_checks());
    EXPECT_TRUE(t.capture().has_debug_line_containing(
        "FTK_MODULE_MINT - Design has 2 Memory Interface Design Rule Check Warnings "));
}

TEST(FtkModuleMintPostPlacementChecks, AnUnplacedPadLeavesTheChecksForLater) {
    INTERFACE t(DEV_FAMILY_TORVIK, on_part("TRV44A-ES"));
    ASSERT_TRUE(t.built());
    PLACEMENT p(t);
    // The block is placed directly instead of through place_interface, so pins can be placed one
    // at a time and dq3 left out.
    ASSERT_TRUE(PLACEMENT::place(t.block(), p.block_location(0)));
    for (const char* pin : {"dqs", "dq0", "dq1", "dq2"}) ASSERT_TRUE(p.place_pin(pin, 0));
    ftk_test_place_cluster_pads(t);
    set_register_group(t, "dq0", "ioreg_b");
    // With a pad still unplaced, the checks return true without logging or setting the flag, so a
    // later call can still run them.
    EXPECT_TRUE(t.mint()->do_post_placement_drc_checks());
    EXPECT_FALSE(t.capture().has_debug_line_containing(CHECKS_LINE));
    EXPECT_FALSE(t.mint()->m_post_placement_drc_done);
    ASSERT_TRUE(p.place_pin("dq3", 0));
    ftk_test_place_cluster_pads(t);
    // Once dq3 is placed the checks run and fail on dq0's group b, giving one ES error.
    EXPECT_FALSE(t.mint()->do_post_placement_drc_checks());
    EXPECT_TRUE(t.mint()->m_post_placement_drc_done);
    EXPECT_EQ(t.capture().count_with_number(ES_ERROR), 1u);
}

TEST(FtkModuleMintPostPlacementChecks, APinOutsideEveryDqGroupIsIgnored) {
    // "extra" sits in the interface's x4 half; it is in no DQ group.
    INTERFACE t(DEV_FAMILY_TORVIK, on_part("TRV44A-ES"),
                [](DESIGN_BUILDER& b) { ftk_test_add_mint_input_pins(b, {"extra"}); });
    ASSERT_TRUE(t.built());
    PLACEMENT p(t);
    ASSERT_TRUE(p.place_interface());
    ftk_test_place_cluster_pads(t);
    FPP_CELL* extra = t.cluster("extra");
    ASSERT_NE(extra, nullptr);
    FPP_LOCATION* free_loc = nullptr;
    for (FPP_LOCATION* loc : x9_of(t, p.block_location(0))->descendants(t.mint()->IO_CLUSTER)) {
        // The free_loc test comes before place() in the condition. Short-circuiting therefore
        // stops further placements once one has succeeded. Locations whose name contains "~DIFF"
        // are skipped.
        if (loc->get_cells().empty() && loc->name().find("~DIFF") == std::string::npos && free_loc == nullptr &&
            extra->place(loc))
            free_loc = loc;
    }
    ASSERT_NE(free_loc, nullptr);
    ftk_test_place_cluster_pads(t);
    // "extra" is put in group b, yet it must raise nothing because it belongs to no DQ group.
    set_register_group(t, "extra", "ioreg_b");
    EXPECT_EQ(t.mint()->do_torvik_es_silicon_bug_drc_checks(), 0);
    // The "name)" fragment matches the "I/O cell(name)" part of a per-pin line, so the pin got no
    // line at all.
    EXPECT_FALSE(t.capture().has_debug_line_containing(t.cell("extra")->name() + ")"));
}

TEST(FtkModuleMintPostPlacementChecks, AGroupStringStartingWithItsSeparator) {
    INTERFACE t(DEV_FAMILY_TORVIK, on_part("TRV44A-ES"));
    ASSERT_TRUE(t.built());
    place_with_dq0_in(t, "_b");
    // A group string that begins with its separator makes the parse fail the "found > 0"
    // condition, reported as an internal error.
    FTK_EXPECT_INTERNAL_ERROR(t.mint()->do_torvik_es_silicon_bug_drc_checks(), "found > 0");
}

TEST(FtkModuleMintPostPlacementChecks, AllChecksCanBeSkipped) {
    INTERFACE t(DEV_FAMILY_TORVIK, on_part("TRV44A-ES"));
    ASSERT_TRUE(t.built());
    t.compile().set_on("ftk_skip_memint_post_placement_checks");
    place_with_dq0_in(t, "ioreg_b");
    // With the whole-module skip on, the call returns true, logs nothing and leaves the flag
    // false.
    EXPECT_TRUE(t.mint()->do_post_placement_drc_checks());
    EXPECT_FALSE(t.capture().has_debug_line_containing(CHECKS_LINE));
    EXPECT_FALSE(t.mint()->m_post_placement_drc_done);
}

TEST(FtkModuleMintPostPlacementChecks, TheEarlySiliconCheckCanBeSkipped) {
    INTERFACE t(DEV_FAMILY_TORVIK, on_part("TRV44A-ES"));
    ASSERT_TRUE(t.built());
    t.compile().set_on("ftk_skip_g3_es_pin_loc_checks");
    place_with_dq0_in(t, "ioreg_b");
    // Skipping only the ES check still runs the general checks and sets the flag, but raises no ES
    // line or error.
    EXPECT_TRUE(t.mint()->do_post_placement_drc_checks());
    EXPECT_TRUE(t.capture().has_debug_line_containing(CHECKS_LINE));
    EXPECT_FALSE(t.capture().has_debug_line_containing(ES_LINE));
    EXPECT_TRUE(t.mint()->m_post_placement_drc_done);
    EXPECT_EQ(t.capture().count_with_number(ES_ERROR), 0u);
}
