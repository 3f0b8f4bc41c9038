/*
 * Decides whether a cell may go on a location, and what it costs there, as an FPP_FIT.
 * fpp_fit_kind checks type, room, region and each requirement against the location's resources of
 * that name. It retries an exhausted summary resource with only what the cell's placed descendants
 * have not already taken. fpp_fit adds the tree checks: a placed parent must sit above and placed
 * descendants below. It also rejects conflicts with cells already there. The helpers walk a cell's
 * descendants recursively, and the two symbols are looked up lazily and cached in function
 * statics.
 */
#include "host/fpp/fpp_fit.h"

#include <algorithm>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/fpp/fpp_resource.h"

FPP_CELL* fpp_top_cell(const FPP_CELL* cell) {
    const FPP_CELL* top = cell;
    while (top != nullptr && top->parent() != nullptr) top = top->parent();
    return const_cast<FPP_CELL*>(top);
}

bool fpp_is_strictly_above(const FPP_LOCATION* upper, const FPP_LOCATION* lower) {
    if (upper == nullptr || lower == nullptr || upper == lower) return false;
    return lower->is_below(upper);
}

namespace {

// Looks up only while the cache is null, so a lookup that still yields null is retried on the next
// call.
FPP_SYMBOL fpp_symbol_once_made(const char* text, FPP_SYMBOL* known) {
    if (known->is_null()) *known = FPP_SYMBOL::lookup(text);
    return *known;
}

// Whether a placed cell below `cell` sits outside the locations below `location`.
bool fpp_placed_below_outside(const FPP_CELL* cell, const FPP_LOCATION* location) {
    // Recurses through every level; a placed descendant on `location` itself, or anywhere not
    // strictly below it, makes this true.
    for (const FPP_CELL* child : cell->children()) {
        if (child->location() != nullptr && !fpp_is_strictly_above(location, child->location())) return true;
        if (fpp_placed_below_outside(child, location)) return true;
    }
    return false;
}

// Whether the units `provider` handed out came out of `parts`: it is one of them, or a sum
// that draws on them alone. A resource that only reads its parts hands out nothing.
bool fpp_drawn_from(FPP_RESOURCE* provider, const std::vector<FPP_RESOURCE*>& parts) {
    // A summary that reads its parts hands out nothing, even if listed in `parts`. Example: with
    // parts {A, B}, a sum over {A, B} counts, but a sum over {A, C} does not, because C is neither
    // listed nor drawn from them.
    const FPP_HOST_RESOURCE* host = dynamic_cast<const FPP_HOST_RESOURCE*>(provider);
    if (host != nullptr && host->reads_parts()) return false;
    if (std::find(parts.begin(), parts.end(), provider) != parts.end()) return true;
    if (host == nullptr || host->parts().empty()) return false;
    for (FPP_RESOURCE* part : host->parts())
        if (!fpp_drawn_from(part, parts)) return false;
    return true;
}

// The units of `parts` that the placed cells below `cell` took for what `requirement` asks.
int fpp_held_below(const FPP_CELL* cell, const FPP_REQUIREMENT& requirement, const std::vector<FPP_RESOURCE*>& parts) {
    int held = 0;
    for (const FPP_CELL* child : cell->children()) {
        if (child->location() != nullptr) {
            const std::vector<FPP_REQUIREMENT>& asked = child->requirements();
            const std::vector<FPP_RESOURCE*>& providers = child->providers();
            // Requirement i is paired with provider i; a null provider took nothing, and entries
            // past the shorter vector are ignored. Only the same name and value count, and their
            // amounts add up.
            for (size_t i = 0; i < providers.size() && i < asked.size(); ++i)
                if (providers[i] != nullptr && asked[i].name() == requirement.name() &&
                    asked[i].value() == requirement.value() && fpp_drawn_from(providers[i], parts))
                    held += asked[i].amount();
        }
        // Recurses whether or not the child is placed, so placed grandchildren under an unplaced
        // child still count.
        held += fpp_held_below(child, requirement, parts);
    }
    return held;
}

// Matches name and value at any depth, placed or not; amount and kind are ignored.
bool fpp_asked_below(const FPP_CELL* cell, const FPP_REQUIREMENT& requirement) {
    for (const FPP_CELL* child : cell->children()) {
        for (const FPP_REQUIREMENT& asked : child->requirements())
            if (asked.name() == requirement.name() && asked.value() == requirement.value()) return true;
        if (fpp_asked_below(child, requirement)) return true;
    }
    return false;
}

}  // namespace

FPP_SYMBOL fpp_dual_purpose_pad_symbol() {
    static FPP_SYMBOL s_known;
    return fpp_symbol_once_made("DUAL_PURPOSE_PROGRAMMING_PAD", &s_known);
}

FPP_SYMBOL fpp_programming_pad_symbol() {
    static FPP_SYMBOL s_known;
    return fpp_symbol_once_made("PROGRAMMING_PAD", &s_known);
}

FPP_REQUIREMENT fpp_requirement_left(const FPP_CELL* cell, const FPP_REQUIREMENT& requirement, FPP_RESOURCE* resource) {
    const FPP_HOST_RESOURCE* summary = dynamic_cast<const FPP_HOST_RESOURCE*>(resource);
    // Only a summary resource that reads its parts, weighed for a cell with children, can shrink
    // the amount; every other case gets the requirement unchanged.
    if (summary == nullptr || !summary->reads_parts() || cell->children().empty()) return requirement;
    const int held = fpp_held_below(cell, requirement, summary->parts());
    if (held == 0) return requirement;
    // Example: amount 5 with 3 units held below asks for 2; with 7 held, it asks for 0 rather than
    // -2.
    return FPP_REQUIREMENT(requirement.name(), requirement.value(), std::max(0, requirement.amount() - held),
                           requirement.kind());
}

bool fpp_sums_descendants(const FPP_CELL* cell) {
    if (cell->children().empty()) return false;
    for (const FPP_REQUIREMENT& requirement : cell->requirements())
        if (fpp_asked_below(cell, requirement)) return true;
    return false;
}

bool fpp_requirement_may_go_unmet(const FPP_REQUIREMENT& requirement, int code) {
    // A preference is always allowed; a where-offered one only while the code is still
    // CODE_NO_RESOURCE, meaning no resource of its name exists there; a hard one never.
    if (requirement.kind() == FPP_REQUIREMENT_PREFERENCE) return true;
    return requirement.kind() == FPP_REQUIREMENT_WHERE_OFFERED && code == FPP_REQUIREMENT::CODE_NO_RESOURCE;
}

FPP_FIT fpp_fit_kind(const FPP_CELL* cell, FPP_LOCATION* location) {
    FPP_FIT fit;
    // The checks run in order and the first failure returns at once, leaving cost and joins at
    // zero.
    if (!location->has_type(cell->type())) {
        fit.result = FPP_FIT::FIT_WRONG_TYPE;
        return fit;
    }
    const std::vector<FPP_CELL*>& there = location->get_cells();
    // On an exclusive location the cell itself, alone there, still leaves room, so a placed cell
    // can be weighed again where it sits.
    if (!location->is_shareable() && !there.empty() && !(there.size() == 1 && there.front() == cell)) {
        fit.result = FPP_FIT::FIT_NO_ROOM;
        return fit;
    }
    if (cell->region_constraint() != nullptr && !cell->region_constraint()->allows(location)) {
        fit.result = FPP_FIT::FIT_OUTSIDE_REGION;
        return fit;
    }
    // joins counts only other cells, so a cell re-weighed on its own location has 0.
    for (const FPP_CELL* placed : there)
        if (placed != cell) ++fit.joins;
    const std::vector<FPP_REQUIREMENT>& requirements = cell->requirements();
    for (size_t i = 0; i < requirements.size(); ++i) {
        const FPP_REQUIREMENT& requirement = requirements[i];
        int code = FPP_REQUIREMENT::CODE_NO_RESOURCE;
        bool satisfied = false;
        // Resources of the requirement's name are tried in order; the first that satisfies it adds
        // its cost and ends the search.
        for (FPP_RESOURCE* resource : location->resources()) {
            if (resource->name() != requirement.name()) continue;
            int cost = 0;
            int status = FPP_REQUIREMENT::CODE_NOT_OFFERED;
            bool met = resource->satisfies(requirement, &cost, &status);
            // Only exhaustion triggers a retry with the reduced amount, and only when that amount
            // actually differs.
            if (!met && status == FPP_REQUIREMENT::CODE_EXHAUSTED) {
                const FPP_REQUIREMENT left = fpp_requirement_left(cell, requirement, resource);
                if (left.amount() != requirement.amount()) met = resource->satisfies(left, &cost, &status);
            }
            if (met) {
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
            // Each missed preference adds FPP_PREFERENCE_MISS_COST, 1000; an unmet where-offered
            // requirement adds nothing.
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
    // FPP_DUAL_PURPOSE_PAD_COST, 100, is added only after every requirement passed.
    if (location->is_dual_purpose_pad() && !cell->has_requirement(fpp_programming_pad_symbol()))
        fit.cost += FPP_DUAL_PURPOSE_PAD_COST;
    return fit;
}

FPP_FIT fpp_fit(const FPP_CELL* cell, FPP_LOCATION* location) {
    FPP_FIT fit = fpp_fit_kind(cell, location);
    // A failure from the kind checks is returned as is; the tree and signal checks below run only
    // on a fit that passed them.
    if (!fit.ok()) return fit;

    const FPP_CELL* parent = cell->parent();
    // The parent's own location fails too, since strictly above excludes equality.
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
        // A cell of the same tree refuses the location even when it is shareable.
        if (fpp_top_cell(other) == top) {
            fit.result = FPP_FIT::FIT_NO_ROOM;
            return fit;
        }
        for (const std::pair<const FPP_SYMBOL, int>& signal : cell->port_signals()) {
            // Ports the other cell lacks, or carries the same signal on, are skipped; code reports
            // the other cell's signal on the first port where they differ.
            if (!other->has_port_signal(signal.first) || other->port_signal(signal.first) == signal.second) continue;
            fit.result = FPP_FIT::FIT_PORT_SIGNAL;
            fit.code = other->port_signal(signal.first);
            return fit;
        }
    }
    return fit;
}
