// Whether a cell fits a location as things stand, links aside: the checks that
// propagation, placement and the error reports share.
#pragma once

#include "fitter/h/fpp_symbols_export.h"

class FPP_CELL;
class FPP_LOCATION;
class FPP_REQUIREMENT;
class FPP_RESOURCE;

struct FPP_FIT {
    enum RESULT {
        FIT_OK = 0,
        FIT_WRONG_TYPE = 1,
        // An exclusive location that holds a cell, or a location that holds another cell
        // of the same tree.
        FIT_NO_ROOM = 2,
        FIT_OUTSIDE_REGION = 3,
        // Not below the location of the cell's placed parent, or not above the location of
        // one of its placed descendants.
        FIT_OUTSIDE_TREE = 4,
        FIT_REQUIREMENT = 5,
        FIT_PORT_SIGNAL = 6
    };
    int result = FIT_OK;
    // FIT_REQUIREMENT: the index of the requirement no resource satisfies, and its
    // FPP_REQUIREMENT::CODE. FIT_PORT_SIGNAL: the signal that the cells already there
    // carry on the port where they disagree.
    int requirement = -1;
    int code = 0;
    // The sum of the costs that the resources report for the requirements, and what a
    // pad of a special role adds (FPP_DUAL_PURPOSE_PAD_COST).
    int cost = 0;
    // The cells placed there already, which the cell would join (and be merged with after
    // placement). Of locations alike in cost the placer takes those it joins last, so cells
    // share a location only where none as cheap is free.
    int joins = 0;

    bool ok() const { return result == FIT_OK; }
};

// What a dual-purpose programming pad (FPP_LOCATION::is_dual_purpose_pad) costs more for a
// cell without a PROGRAMMING_PAD requirement: a user pin takes such a pad (and its
// warning) only where no ordinary pad as cheap is left, whatever the pin's name.
constexpr int FPP_DUAL_PURPOSE_PAD_COST = 100;
// The symbols of that pad role and of a programming pin's need, once a module made them
// (FPP_NULL before).
FPP_SYMBOL fpp_dual_purpose_pad_symbol();
FPP_SYMBOL fpp_programming_pad_symbol();

// How a requirement binds, by its kind: a hard one must be met; a conditional one only
// on a location that has a resource of its name; a preference never refuses a location,
// it makes one that misses it dearer.
enum FPP_REQUIREMENT_KIND { FPP_REQUIREMENT_HARD = 0, FPP_REQUIREMENT_WHERE_OFFERED = 1, FPP_REQUIREMENT_PREFERENCE = 2 };
constexpr int FPP_PREFERENCE_MISS_COST = 1000;
// Whether a requirement that no resource of the location satisfies still lets the cell
// go there; `code` is why it is not satisfied (FPP_REQUIREMENT::CODE).
bool fpp_requirement_may_go_unmet(const FPP_REQUIREMENT& requirement, int code);

// The requirement as `resource` weighs it for `cell`. A resource that only reads what its
// parts have left answers a cell whose amount sums its descendants' needs: what the
// cell's placed descendants took of those parts for the same need is already counted
// in the amount, so the cell asks only for the rest.
FPP_REQUIREMENT fpp_requirement_left(const FPP_CELL* cell, const FPP_REQUIREMENT& requirement, FPP_RESOURCE* resource);
// Whether a descendant of the cell asks for what one of the cell's requirements asks
// (name and value): then fpp_requirement_left may answer for the cell alone.
bool fpp_sums_descendants(const FPP_CELL* cell);

// Type, room, region and requirements: what depends on the kind of the cell, and for a
// cell that sums its descendants' needs (fpp_sums_descendants) on the cell itself.
// Requirements are weighed one by one; placing checks them together.
FPP_FIT fpp_fit_kind(const FPP_CELL* cell, FPP_LOCATION* location);
// fpp_fit_kind, then the cell's tree and the port signals of the cells already there.
FPP_FIT fpp_fit(const FPP_CELL* cell, FPP_LOCATION* location);

// The cell at the top of the cell's tree (the cell itself when it has no parent).
FPP_CELL* fpp_top_cell(const FPP_CELL* cell);
// Whether `upper` lies above `lower` in the location graph (not the same location).
bool fpp_is_strictly_above(const FPP_LOCATION* upper, const FPP_LOCATION* lower);
