/*
 * Exercises the resource and requirement helpers of FTK_MODULE on a small hand-built device: index
 * resources, HIGH/LOW side resources, summary requirements that total a cell's descendants, and
 * summary resources that pool a location's descendants. The fixture's device stage builds a bank
 * location over four sites, plus a bare location, and the description adds two SITE cells. Tests
 * add resources and requirements and then probe placement by placing and unplacing a cell at each
 * site in turn. Argument checks are verified through FTK_EXPECT_INTERNAL_ERROR, matched on the
 * text of the failing condition.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Locations site0 to site3 of types SITE and SPARE, a cluster location "bank" of
// type BANK over them, and a bare location without types; cells of type SITE.
class FtkModuleResources : public ::testing::Test {
protected:
    void SetUp() override {
        FTK_TEST_MODULE_DESC desc;
        // The lambda captures this and stores the locations it creates in the members, which the
        // tests read only after SetUp has asserted a successful refresh.
        desc.device_stage = [this](FTK_TEST_MODULE& module) {
            m_bank = module.create_location(ftk_test_symbol("BANK"), "bank", true);
            for (int i = 0; i < 4; ++i) {
                // Each site gets two types with SITE first; the HIGH/LOW test relies on the first
                // type being the one that names the side resource.
                m_sites.push_back(module.create_location({ftk_test_symbol("SITE"), ftk_test_symbol("SPARE")},
                                                         "site" + std::to_string(i), true));
                // Making every site a child of the bank is what the summary-resource test pools
                // over.
                m_bank->add_child(m_sites.back());
            }
            // A location with an empty type list, used to trip the non-empty types check of the
            // HIGH/LOW resource helper.
            m_bare = module.create_location(std::vector<FPP_SYMBOL>(), "bare", true);
            return true;
        };
        // Two cells named first and second, both of type SITE, which the tests fetch by name
        // through the module.
        desc.cells = {{"first", "SITE", false, ""}, {"second", "SITE", false, ""}};
        m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(DEV_FAMILY_MIRTEL, desc);
        ASSERT_TRUE(m_fixture->refresh());
        m_module = m_fixture->module();
    }

    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    FTK_TEST_MODULE* m_module = nullptr;
    FPP_LOCATION* m_bank = nullptr;
    std::vector<FPP_LOCATION*> m_sites;
    FPP_LOCATION* m_bare = nullptr;
};

// Returns the indices into sites where the cell's place call succeeds, unplacing after each try so
// that every attempt starts from an unplaced cell; a cell steered to index 2 over four sites
// yields {2}.
std::vector<int> placeable_sites(FPP_CELL* cell, const std::vector<FPP_LOCATION*>& sites) {
    std::vector<int> placeable;
    for (size_t i = 0; i < sites.size(); ++i) {
        if (cell->place(sites[i])) placeable.push_back(static_cast<int>(i));
        cell->unplace();
    }
    return placeable;
}

}  // namespace

TEST_F(FtkModuleResources, IndexResourcesSteerCellsToTheirLocation) {
    // Site i carries index resource i, so exactly one site can satisfy any index requirement from
    // 0 to 3.
    for (int i = 0; i < 4; ++i) m_module->add_index_resource_to_location(m_sites[i], i);
    FPP_CELL* cell = m_module->cell("first");
    m_module->add_index_requirement_to_cell(cell, 2);

    // The index helpers work through a resource named LOC_INDEX, so that symbol must exist once
    // they have run.
    const FPP_SYMBOL loc_index = FPP_SYMBOL::lookup("LOC_INDEX");
    ASSERT_NE(loc_index, FPP_NULL);
    FPP_RESOURCE* resource = m_sites[2]->resource(loc_index, FPP_NULL);
    ASSERT_NE(resource, nullptr);
    // The site's resource holds the single value 2 with one unit remaining, and the cell's
    // requirement asks for one unit of value 2 under the same name.
    EXPECT_EQ(resource->values(), std::vector<FPP_SYMBOL>{FPP_SYMBOL(2)});
    EXPECT_EQ(resource->get_remaining(FPP_SYMBOL(2)), 1);
    ASSERT_EQ(cell->requirements().size(), 1u);
    const FPP_REQUIREMENT requirement = cell->requirements()[0];
    EXPECT_EQ(requirement.name(), loc_index);
    EXPECT_EQ(requirement.value(), FPP_SYMBOL(2));
    EXPECT_EQ(requirement.amount(), 1);
    EXPECT_EQ(requirement.kind(), 0);
    // Only site 2 places the cell, because sites 0, 1 and 3 offer other index values.
    EXPECT_EQ(placeable_sites(cell, m_sites), std::vector<int>{2});

    // Index 0 is an index like any other.
    FPP_CELL* other = m_module->cell("second");
    m_module->add_index_requirement_to_cell(other, 0);
    EXPECT_EQ(placeable_sites(other, m_sites), std::vector<int>{0});
}

TEST_F(FtkModuleResources, HighLowResourcesSteerCellsToTheirSide) {
    // Only sites 0 and 1 get a side; sites 2 and 3 carry neither resource, so no side requirement
    // can place there.
    m_module->add_high_low_resource_to_location(m_sites[0], FTK_LOC_IDX_HIGH);
    m_module->add_high_low_resource_to_location(m_sites[1], FTK_LOC_IDX_LOW);
    // The first type names the resource.
    EXPECT_TRUE(m_sites[0]->has_resource(FPP_SYMBOL::lookup("SITE_HIGH")));
    EXPECT_TRUE(m_sites[1]->has_resource(FPP_SYMBOL::lookup("SITE_LOW")));
    // Lookup returns FPP_NULL for a symbol that was never created, so no resource was named after
    // the second type.
    EXPECT_EQ(FPP_SYMBOL::lookup("SPARE_HIGH"), FPP_NULL);

    FPP_CELL* high = m_module->cell("first");
    FPP_CELL* low = m_module->cell("second");
    m_module->add_high_low_requirement_to_cell(high, FTK_LOC_IDX_HIGH);
    m_module->add_high_low_requirement_to_cell(low, FTK_LOC_IDX_LOW);
    ASSERT_EQ(low->requirements().size(), 1u);
    EXPECT_EQ(low->requirements()[0].name(), FPP_SYMBOL::lookup("SITE_LOW"));
    // A side requirement asks for presence only: no value and an amount of 1, named after the
    // cell's type with the side suffix.
    EXPECT_EQ(low->requirements()[0].value(), FPP_NULL);
    EXPECT_EQ(low->requirements()[0].amount(), 1);
    // The high cell places only on site 0 and the low cell only on site 1.
    EXPECT_EQ(placeable_sites(high, m_sites), std::vector<int>{0});
    EXPECT_EQ(placeable_sites(low, m_sites), std::vector<int>{1});

    // Either selector is refused once the cell has a side; the requirement is kept.
    FTK_EXPECT_INTERNAL_ERROR(m_module->add_high_low_requirement_to_cell(low, FTK_LOC_IDX_HIGH),
                              "Cell already has a HIGH/LOW requirement");
    FTK_EXPECT_INTERNAL_ERROR(m_module->add_high_low_requirement_to_cell(low, FTK_LOC_IDX_LOW),
                              "Cell already has a HIGH/LOW requirement");
    EXPECT_EQ(low->requirements().size(), 1u);
}

TEST_F(FtkModuleResources, HighLowSymbols) {
    const FPP_SYMBOL base = ftk_test_symbol("DQS");
    // The name is the base name with _HIGH or _LOW appended, and a later lookup returns the same
    // interned symbol.
    EXPECT_EQ(get_high_low_symbol(base, FTK_LOC_IDX_HIGH).name(), "DQS_HIGH");
    EXPECT_EQ(get_high_low_symbol(base, FTK_LOC_IDX_LOW).name(), "DQS_LOW");
    EXPECT_EQ(get_high_low_symbol(base, FTK_LOC_IDX_LOW), FPP_SYMBOL::lookup("DQS_LOW"));
    // Asking for one side makes both symbols.
    m_module->add_high_low_requirement_to_cell(m_module->cell("first"), FTK_LOC_IDX_LOW);
    EXPECT_NE(FPP_SYMBOL::lookup("SITE_HIGH"), FPP_NULL);

    // The base must be non-null and the selector must lie below FTK_LOC_IDX_TYPE_MAX; a negative
    // selector hits a separate illegal-value error instead of the range assertion.
    FTK_EXPECT_INTERNAL_ERROR(get_high_low_symbol(FPP_NULL, FTK_LOC_IDX_HIGH), "base_type != FPP_NULL");
    FTK_EXPECT_INTERNAL_ERROR(get_high_low_symbol(base, FTK_LOC_IDX_TYPE_MAX), "loc_idx_type < FTK_LOC_IDX_TYPE_MAX");
    FTK_EXPECT_INTERNAL_ERROR(get_high_low_symbol(base, static_cast<FTK_LOC_IDX_TYPE>(-1)), "Illegal FTK_LOC_IDX_TYPE");
}

TEST_F(FtkModuleResources, SummaryRequirementAddsUpTheDescendants) {
    const FPP_SYMBOL leaf = ftk_test_symbol("LEAF");
    const FPP_SYMBOL other = ftk_test_symbol("OTHER");
    const FPP_SYMBOL group = ftk_test_symbol("GROUP");
    const FPP_SYMBOL lanes = ftk_test_symbol("LANES");
    std::vector<FPP_CELL*> parents;
    for (int p = 0; p < 3; ++p) {
        parents.push_back(m_module->create_cell(group, "group" + std::to_string(p)));
    }
    // group0: amounts 1, 1 and 2, a leaf without the requirement, and a cell of
    // another type; group1: leaves without it; group2: no leaves.
    const int amounts[] = {1, 1, 2};
    for (int amount : amounts) {
        // Leaf names come from the parent's current child count, giving leaf0, leaf1 and leaf2.
        FPP_CELL* child = m_module->create_cell(leaf, "leaf" + std::to_string(parents[0]->children().size()));
        child->add_requirement(FPP_REQUIREMENT(lanes, FPP_NULL, amount, 0));
        parents[0]->add_child(child);
    }
    parents[0]->add_child(m_module->create_cell(leaf, "bare_leaf"));
    FPP_CELL* stranger = m_module->create_cell(other, "stranger");
    // The stranger carries 5 lanes but is of type OTHER, so it must stay out of the total.
    stranger->add_requirement(FPP_REQUIREMENT(lanes, FPP_NULL, 5, 0));
    parents[0]->add_child(stranger);
    parents[1]->add_child(m_module->create_cell(leaf, "empty_leaf"));

    // The design-wide overload visits every cell of type group; group0 totals 1 + 1 + 2 = 4 from
    // its LEAF children, leaving out bare_leaf, which has no requirement, and stranger, which has
    // the wrong type.
    FTK_MODULE::add_summary_requirements(m_fixture->design(), group, leaf, lanes);
    ASSERT_TRUE(parents[0]->has_requirement(lanes));
    const FPP_REQUIREMENT total = parents[0]->requirement(lanes);
    EXPECT_EQ(total.amount(), 4);
    EXPECT_EQ(total.value(), FPP_NULL);
    EXPECT_EQ(total.kind(), 0);
    // group1's leaves carry no lanes requirement, so no zero-amount requirement is added, and
    // group2, without children, gets nothing at all.
    EXPECT_FALSE(parents[1]->has_requirement(lanes));
    EXPECT_TRUE(parents[2]->requirements().empty());

    // A second summary is not merged into the first.
    FTK_MODULE::add_summary_requirements(parents[0], leaf, lanes);
    // The per-cell overload appends a second lanes requirement beside the first.
    EXPECT_EQ(parents[0]->requirements().size(), 2u);
}

TEST_F(FtkModuleResources, SummaryResourcePoolsTheDescendants) {
    const FPP_SYMBOL lanes = ftk_test_symbol("LANES");
    const FPP_SYMBOL site = ftk_test_symbol("SITE");
    // Sites 0 and 2 hold 2 and 3 lanes, so the bank's pool should come to 2 + 3 = 5, with sites 1
    // and 3 adding nothing.
    m_sites[0]->add_resource(FPP_RESOURCE::create_consumable(lanes, FPP_NULL, 2, 2), true);
    m_sites[2]->add_resource(FPP_RESOURCE::create_consumable(lanes, FPP_NULL, 3, 3), true);
    // Not below the bank: left out.
    m_bare->add_resource(FPP_RESOURCE::create_consumable(lanes, FPP_NULL, 7, 7), true);
    // A second BANK whose only child, site 3, has no lanes resource, showing that a summary with
    // nothing to pool adds no resource.
    FPP_LOCATION* empty_bank = m_module->create_location(ftk_test_symbol("BANK"), "empty_bank", true);
    empty_bank->add_child(m_sites[3]);

    // The device overload summarizes every BANK location over its SITE descendants, which yields
    // one pooled resource on the bank.
    FTK_MODULE::add_summary_resources(m_fixture->device(), ftk_test_symbol("BANK"), site, lanes);
    ASSERT_EQ(m_bank->resources(lanes).size(), 1u);
    EXPECT_EQ(m_bank->resource(lanes, FPP_NULL)->get_remaining(FPP_NULL), 5);
    EXPECT_FALSE(empty_bank->has_resource(lanes));
    // The descendants keep their own resources.
    EXPECT_EQ(m_sites[0]->resources(lanes).size(), 1u);

    // A descendant type none of them has gives nothing.
    FTK_MODULE::add_summary_resources(m_bank, ftk_test_symbol("NOTHING"), lanes);
    EXPECT_EQ(m_bank->resources(lanes).size(), 1u);
}

TEST_F(FtkModuleResources, ArgumentErrors) {
    const FPP_SYMBOL name = ftk_test_symbol("LANES");
    FPP_CELL* cell = m_module->cell("first");
    // Site 0 and the first cell already carry an index, so asking for another index on either
    // reaches the duplicate checks instead of the argument checks.
    m_module->add_index_resource_to_location(m_sites[0], 0);
    m_module->add_index_requirement_to_cell(cell, 0);
    // Each case pairs a call with the condition text its internal error must report.
    struct ERROR_CASE {
        std::function<void()> call;
        const char* condition;
    };
    const std::vector<ERROR_CASE> cases = {
        {[&] { m_module->add_index_resource_to_location(nullptr, 0); }, "loc"},
        {[&] { m_module->add_index_resource_to_location(m_sites[1], -1); }, "index >= 0"},
        {[&] { m_module->add_index_resource_to_location(m_sites[0], 1); }, "Location already has index resource"},
        {[&] { m_module->add_index_requirement_to_cell(nullptr, 0); }, "cell"},
        {[&] { m_module->add_index_requirement_to_cell(m_module->cell("second"), -1); }, "index >= 0"},
        {[&] { m_module->add_index_requirement_to_cell(cell, 1); }, "Cell already has index requirement"},
        {[&] { m_module->add_high_low_resource_to_location(nullptr, FTK_LOC_IDX_HIGH); }, "loc"},
        {[&] { m_module->add_high_low_resource_to_location(m_bare, FTK_LOC_IDX_HIGH); }, "!types.empty()"},
        {[&] { m_module->add_high_low_requirement_to_cell(nullptr, FTK_LOC_IDX_LOW); }, "cell"},
        {[&] { FTK_MODULE::add_summary_resources(static_cast<FPP_LOCATION*>(nullptr), name, name); }, "parent_loc"},
        {[&] { FTK_MODULE::add_summary_resources(m_bank, FPP_NULL, name); }, "type_of_descendant != FPP_NULL"},
        {[&] { FTK_MODULE::add_summary_resources(m_bank, name, FPP_NULL); }, "type_of_resource != FPP_NULL"},
        {[&] { FTK_MODULE::add_summary_resources(static_cast<FPP_DEVICE*>(nullptr), name, name, name); }, "fpp_device"},
        {[&] { FTK_MODULE::add_summary_resources(m_fixture->device(), FPP_NULL, name, name); },
         "type_of_parent_loc != FPP_NULL"},
        {[&] { FTK_MODULE::add_summary_requirements(static_cast<FPP_CELL*>(nullptr), name, name); }, "parent_cell"},
        {[&] { FTK_MODULE::add_summary_requirements(cell, FPP_NULL, name); }, "type_of_descendant != FPP_NULL"},
        {[&] { FTK_MODULE::add_summary_requirements(cell, name, FPP_NULL); }, "type_of_requirement != FPP_NULL"},
        {[&] { FTK_MODULE::add_summary_requirements(static_cast<FPP_DESIGN*>(nullptr), name, name, name); },
         "fpp_design"},
        {[&] { FTK_MODULE::add_summary_requirements(m_fixture->design(), FPP_NULL, name, name); },
         "type_of_parent_cell != FPP_NULL"},
    };
    for (const ERROR_CASE& c : cases) {
        // Tracing the expected condition names the failing case inside the loop.
        SCOPED_TRACE(c.condition);
        FTK_EXPECT_INTERNAL_ERROR(c.call(), c.condition);
    }
}
