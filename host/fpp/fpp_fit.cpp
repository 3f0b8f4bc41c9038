#include "host/fpp/fpp_fit.h"

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_region_constraint.h"

FPP_CELL* fpp_top_cell(const FPP_CELL* cell) {
    const FPP_CELL* top = cell;
    while (top != nullptr && top->parent() != nullptr) top = top->parent();
    return const_cast<FPP_CELL*>(top);
}

bool fpp_is_strictly_above(const FPP_LOCATION* upper, const FPP_LOCATION* lower) {
    if (upper == nullptr || lower == nullptr || upper == lower) return false;
    // Most locations have one parent: their ancestors are a chain, walked without a list.
    const FPP_LOCATION* location = lower;
    while (location->parents().size() == 1) {
        location = location->parents().front();
        if (location == upper) return true;
    }
    if (location->parents().empty()) return false;
    for (const FPP_LOCATION* above : location->ancestors(FPP_NULL))
        if (above == upper) return true;
    return false;
}

namespace {

// Whether a placed cell below `cell` sits outside the locations below `location`.
bool fpp_placed_below_outside(const FPP_CELL* cell, const FPP_LOCATION* location) {
    for (const FPP_CELL* child : cell->children()) {
        if (child->location() != nullptr && !fpp_is_strictly_above(location, child->location())) return true;
        if (fpp_placed_below_outside(child, location)) return true;
    }
    return false;
}

}  // namespace

bool fpp_requirement_may_go_unmet(const FPP_REQUIREMENT& requirement, int code) {
    if (requirement.kind() == FPP_REQUIREMENT_PREFERENCE) return true;
    return requirement.kind() == FPP_REQUIREMENT_WHERE_OFFERED && code == FPP_REQUIREMENT::CODE_NO_RESOURCE;
}

FPP_FIT fpp_fit_kind(const FPP_CELL* cell, FPP_LOCATION* location) {
    FPP_FIT fit;
    if (!location->has_type(cell->type())) {
        fit.result = FPP_FIT::FIT_WRONG_TYPE;
        return fit;
    }
    const std::vector<FPP_CELL*>& there = location->get_cells();
    if (!location->is_shareable() && !there.empty() && !(there.size() == 1 && there.front() == cell)) {
        fit.result = FPP_FIT::FIT_NO_ROOM;
        return fit;
    }
    if (cell->region_constraint() != nullptr && !cell->region_constraint()->allows(location)) {
        fit.result = FPP_FIT::FIT_OUTSIDE_REGION;
        return fit;
    }
    const std::vector<FPP_REQUIREMENT>& requirements = cell->requirements();
    for (size_t i = 0; i < requirements.size(); ++i) {
        const FPP_REQUIREMENT& requirement = requirements[i];
        int code = FPP_REQUIREMENT::CODE_NO_RESOURCE;
        bool satisfied = false;
        for (FPP_RESOURCE* resource : location->resources()) {
            if (resource->name() != requirement.name()) continue;
            int cost = 0;
            int status = FPP_REQUIREMENT::CODE_NOT_OFFERED;
            if (resource->satisfies(requirement, &cost, &status)) {
                fit.cost += cost;
                satisfied = true;
                break;
            }
            // The most telling reason: a resource that offers the value beats one that does not.
            if (code == FPP_REQUIREMENT::CODE_NO_RESOURCE ||
                (code == FPP_REQUIREMENT::CODE_NOT_OFFERED && status != FPP_REQUIREMENT::CODE_NOT_OFFERED))
                code = status;
        }
        if (!satisfied && fpp_requirement_may_go_unmet(requirement, code)) {
            if (requirement.kind() == FPP_REQUIREMENT_PREFERENCE) fit.cost += FPP_PREFERENCE_MISS_COST;
            continue;
        }
        if (!satisfied) {
            fit.result = FPP_FIT::FIT_REQUIREMENT;
            fit.requirement = static_cast<int>(i);
            fit.code = code;
            return fit;
        }
    }
    return fit;
}

FPP_FIT fpp_fit(const FPP_CELL* cell, FPP_LOCATION* location) {
    FPP_FIT fit = fpp_fit_kind(cell, location);
    if (!fit.ok()) return fit;

    const FPP_CELL* parent = cell->parent();
    if (parent != nullptr && parent->location() != nullptr && !fpp_is_strictly_above(parent->location(), location)) {
        fit.result = FPP_FIT::FIT_OUTSIDE_TREE;
        return fit;
    }
    if (fpp_placed_below_outside(cell, location)) {
        fit.result = FPP_FIT::FIT_OUTSIDE_TREE;
        return fit;
    }

    const FPP_CELL* top = fpp_top_cell(cell);
    for (const FPP_CELL* other : location->get_cells()) {
        if (other == cell) continue;
        if (fpp_top_cell(other) == top) {
            fit.result = FPP_FIT::FIT_NO_ROOM;
            return fit;
        }
        for (const std::pair<const FPP_SYMBOL, int>& signal : cell->port_signals()) {
            if (!other->has_port_signal(signal.first) || other->port_signal(signal.first) == signal.second) continue;
            fit.result = FPP_FIT::FIT_PORT_SIGNAL;
            fit.code = other->port_signal(signal.first);
            return fit;
        }
    }
    return fit;
}
