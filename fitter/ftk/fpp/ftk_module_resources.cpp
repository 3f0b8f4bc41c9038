/*
 * Adds placement resources to device locations and matching requirements to design cells. Three
 * pairs of calls keep the two sides in step. The first pair uses an index resource and
 * requirement, both named LOC_INDEX and keyed by an integer. The second pair uses high/low
 * resources and requirements, whose names are built by get_high_low_symbol from a type name. The
 * third pair rolls up summary resources or requirements from descendants into a parent location or
 * cell. Each single add is an internal error if the target already has the entry.
 */
#include "fitter/ftk/fpp/ftk_module_resources.h"

#include <functional>
#include <set>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

namespace {

using FTK_LOCATION_ID_SET = std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*>>;
using FTK_CELL_ID_SET = std::set<FPP_CELL*, FPP_CELL_SORTER, MEM_STL_ALLOCATOR<FPP_CELL*>>;

// The location resource and the cell requirement both use this name, so each index pair names the
// same symbol.
const char* const s_loc_index_name = "LOC_INDEX";
// Indexed by FTK_LOC_IDX_TYPE.
const char* const s_high_low_suffixes[FTK_LOC_IDX_TYPE_MAX] = {"_HIGH", "_LOW"};


}  // namespace

// Example: base type BLK with FTK_LOC_IDX_LOW gives the symbol BLK_LOW. The suffix table is
// indexed by the enum value, so HIGH (0) maps to "_HIGH".
FPP_SYMBOL get_high_low_symbol(const FPP_SYMBOL& base_type, FTK_LOC_IDX_TYPE loc_idx_type) {
    FTK_IE_UNLESS(base_type != FPP_NULL);
    FTK_IE_UNLESS(loc_idx_type < FTK_LOC_IDX_TYPE_MAX);
    std::string name = base_type.name();
    if (loc_idx_type == FTK_LOC_IDX_HIGH || loc_idx_type == FTK_LOC_IDX_LOW) {
        name += s_high_low_suffixes[loc_idx_type];
    } else {
        FTK_IE("Illegal FTK_LOC_IDX_TYPE");
    }
    return ftk_symbol(name);
}

// Pairs with add_index_requirement_to_cell, which uses the same LOC_INDEX name and index value.
// Calling it twice on one location, or with a negative index, is an internal error.
void FTK_MODULE::add_index_resource_to_location(FPP_LOCATION* loc, int index) {
    FTK_IE_UNLESS(loc);
    FTK_IE_UNLESS(index >= 0);
    const FPP_SYMBOL loc_index = ftk_symbol(s_loc_index_name);
    FTK_IE_UNLESS_TEXT(!loc->has_resource(loc_index), "Location already has index resource");
    loc->add_resource(FPP_RESOURCE::create_consumable(loc_index, FPP_SYMBOL(index), 1, 1), true);
}

void FTK_MODULE::add_index_requirement_to_cell(FPP_CELL* cell, int index) {
    FTK_IE_UNLESS(cell);
    FTK_IE_UNLESS(index >= 0);
    const FPP_SYMBOL loc_index = ftk_symbol(s_loc_index_name);
    FTK_IE_UNLESS_TEXT(!cell->has_requirement(loc_index), "Cell already has index requirement");
    cell->add_requirement(FPP_REQUIREMENT(loc_index, FPP_SYMBOL(index), 1, 0));
}

// The first of the location's types is the base, so the name matches what
// add_high_low_requirement_to_cell builds from the cell type.
void FTK_MODULE::add_high_low_resource_to_location(FPP_LOCATION* loc, FTK_LOC_IDX_TYPE loc_idx_type) {
    FTK_IE_UNLESS(loc);
    const std::vector<FPP_SYMBOL>& types = loc->types();
    FTK_IE_UNLESS(!types.empty());
    const FPP_SYMBOL name = get_high_low_symbol(types.front(), loc_idx_type);
    loc->add_resource(FPP_RESOURCE::create_consumable(name, FPP_NULL, 1, 1), true);
}

// Both the HIGH and the LOW names are checked, so a cell can carry at most one of them.
void FTK_MODULE::add_high_low_requirement_to_cell(FPP_CELL* cell, FTK_LOC_IDX_TYPE loc_idx_type) {
    FTK_IE_UNLESS(cell);
    const FPP_SYMBOL high = get_high_low_symbol(cell->type(), FTK_LOC_IDX_HIGH);
    const FPP_SYMBOL low = get_high_low_symbol(cell->type(), FTK_LOC_IDX_LOW);
    for (const FPP_REQUIREMENT& requirement : cell->requirements()) {
        if (requirement.name() == high || requirement.name() == low) {
            FTK_IE("Cell already has a HIGH/LOW requirement");
        }
    }
    cell->add_requirement(FPP_REQUIREMENT(get_high_low_symbol(cell->type(), loc_idx_type), FPP_NULL, 1, 0));
}

// Descendants are visited in id order, so the order of the summed resources does not depend on the
// order descendants() returns. Descendants without the resource are skipped, and no sum is added
// when none has it.
void FTK_MODULE::add_summary_resources(FPP_LOCATION* parent_loc, FPP_SYMBOL type_of_descendant,
                                       FPP_SYMBOL type_of_resource) {
    FTK_IE_UNLESS(parent_loc);
    FTK_IE_UNLESS(type_of_descendant != FPP_NULL);
    FTK_IE_UNLESS(type_of_resource != FPP_NULL);
    const std::vector<FPP_LOCATION*> descendants = parent_loc->descendants(type_of_descendant);
    const FTK_LOCATION_ID_SET sorted(descendants.begin(), descendants.end());
    std::vector<FPP_RESOURCE*> resources;
    for (FPP_LOCATION* loc : sorted) {
        FTK_IE_UNLESS(loc);
        FPP_RESOURCE* resource = loc->resource(type_of_resource, FPP_NULL);
        if (resource != NULL) resources.push_back(resource);
    }
    if (resources.empty()) return;
    parent_loc->add_resource(FPP_RESOURCE::create_sum_constant(resources, type_of_resource), true);
}

// Applies the per-location overload to every location of the parent type on the device.
void FTK_MODULE::add_summary_resources(FPP_DEVICE* fpp_device, FPP_SYMBOL type_of_parent_loc,
                                       FPP_SYMBOL type_of_descendant, FPP_SYMBOL type_of_resource) {
    FTK_IE_UNLESS(fpp_device);
    FTK_IE_UNLESS(type_of_parent_loc != FPP_NULL);
    for (FPP_LOCATION* parent_loc : fpp_device->locations(type_of_parent_loc)) {
        add_summary_resources(parent_loc, type_of_descendant, type_of_resource);
    }
}

// Sums the requirement amounts of the descendants that have it. Example: amounts 2 and 3 plus one
// descendant without it give a requirement of 5. A total of zero adds nothing.
void FTK_MODULE::add_summary_requirements(FPP_CELL* parent_cell, FPP_SYMBOL type_of_descendant,
                                          FPP_SYMBOL type_of_requirement) {
    FTK_IE_UNLESS(parent_cell);
    FTK_IE_UNLESS(type_of_descendant != FPP_NULL);
    FTK_IE_UNLESS(type_of_requirement != FPP_NULL);
    const std::vector<FPP_CELL*> descendants = parent_cell->descendants(type_of_descendant);
    if (descendants.empty()) return;
    const FTK_CELL_ID_SET sorted(descendants.begin(), descendants.end());
    int total = 0;
    for (FPP_CELL* descendant : sorted) {
        if (descendant->has_requirement(type_of_requirement)) {
            total += descendant->requirement(type_of_requirement).amount();
        }
    }
    if (total > 0) parent_cell->add_requirement(FPP_REQUIREMENT(type_of_requirement, FPP_NULL, total, 0));
}

// Applies the per-cell overload to every cell of the parent type in the design.
void FTK_MODULE::add_summary_requirements(FPP_DESIGN* fpp_design, FPP_SYMBOL type_of_parent_cell,
                                          FPP_SYMBOL type_of_descendant, FPP_SYMBOL type_of_requirement) {
    FTK_IE_UNLESS(fpp_design);
    FTK_IE_UNLESS(type_of_parent_cell != FPP_NULL);
    for (FPP_CELL* parent_cell : fpp_design->get_cells(type_of_parent_cell)) {
        add_summary_requirements(parent_cell, type_of_descendant, type_of_requirement);
    }
}
