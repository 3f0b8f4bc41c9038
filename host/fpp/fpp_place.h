// The periphery placer: places the cells of a periphery design on the locations of its
// device, routes their links (fpp_route.h) and asks the modules' callbacks on the way.
//
// What the resources mean to the placer (fpp_resource.h makes them):
// - A cell may go to a location that has the cell's type, has room, lies in the cell's
//   region constraint, and whose resources satisfy every requirement of the cell, taken
//   in turn (two requirements of one name cannot both count on the last unit).
// - An exclusive location holds one cell. A shareable location holds as many cells as its
//   resources allow; cells placed there together must agree on the signal of every port
//   they both carry a port signal for. This is what keeps cells apart that must not
//   merge: a constant resource takes one value at a time, so cells whose requirements
//   name different values of it (partitions, "YIC_PARTITION_HARD") never share its
//   location; a range-option resource takes at most its number of different values, so
//   with one value it keeps apart cells of different merge groups; a cell resource takes
//   the cells of one owner only; a consumable resource runs out.
// - The cost of a location for a cell is the sum of the costs that the resources report
//   for its requirements plus the cost that the module's can_likely_place reports; a
//   location offering DUAL_PURPOSE_PROGRAMMING_PAD (or the differential cluster of such
//   a pad) costs FPP_DUAL_PURPOSE_PAD_COST more for a cell without a PROGRAMMING_PAD
//   requirement. Costs order a window only (step 3).
// - The cells of one tree (a top-level cell and everything below it) go to distinct
//   locations, each strictly below the location of its parent.
//
// Placement of a design (fpp_std_place with a design):
// 1. The narrowing of fpp_propagate.h gives each cell its candidates (it places nothing
//    here); links whose two cells are already placed are routed.
// 2. Trees are placed one at a time, every unplaced cell of a tree in pre-order, the top
//    cell first. The next tree is the least flexible (fewest candidates for its first
//    unplaced cell, as the module of its top cell adjusts them with adjust_flexibility;
//    values are refreshed when a tree comes up and when a cell linked to it is placed),
//    ties by the type of its top cell, then by the tree's key: what its cells are (type,
//    requirements, region, placement, candidates) and what they are linked to, parent and
//    children, a few links out, never a name or an id. Trees of one key take numbers,
//    each class of them in turn as the trees numbered before that they link to are
//    numbered (so a copy's trees number alike), where nothing else tells them apart by
//    the smallest name of an atom the tree holds (of any of its cells when it holds none;
//    then by the top cell's id): names then only swap like for like. The module of that
//    top cell may name another with next_cell_to_place, among the top cells of the trees
//    still to place, in that order.
// 3. A cell's candidates are looked at in windows of at most FPP_PLACE_WINDOW locations,
//    in id order, skipping exclusive locations that are taken. A window is ordered by
//    cost, equal costs by the cells placed there already (fewest first: a cell joins
//    others, and is merged with them after placement, only where no location as cheap is
//    free), then in an order drawn from the environment's seed, the cell's key and its
//    tree's number (step 2) and the location's name, and then by the module's
//    sort_locations; locations that do not fit, or that can_likely_place
//    refuses, are left out. The next window is only looked at when none of the current
//    one takes the cell.
// 4. Trying a location: the cell is placed, its links to placed cells are routed, the
//    candidates of the unplaced cells linked to it are narrowed to what the routing graph
//    reaches from there (none left refuses the location), and those of its unplaced
//    members to the locations below it (none left with room, that is shareable or free,
//    refuses it too); an unplaced ancestor of a narrowed cell keeps only the locations
//    above the cell's candidates (none left refuses the location too), and the cells
//    still to place whose candidates are all exclusive locations, however many, must
//    keep distinct free locations of their lists each (a matching; the decisions that
//    took or narrowed what the unmatched cells could reach are the refusal's causes;
//    unchecked when the design has no such matching before the search), and the move of each
//    module registered with the cell is told (the module that made the cell only when it
//    registered too); the first refusal undoes the try through the memento manager.
// 5. A cell that no candidate takes (a dead end) goes back to the latest decision among
//    its causes: the decisions whose placed cells took its candidates (an exclusive
//    location, a resource its location shares, a member of its tree), narrowed its list
//    or a list its try emptied (links, members), or kept its class off a location
//    (below). A refusal by a module (can_likely_place, move) counts every earlier
//    decision. Where a route found room depends on every route before it, other
//    signals' too: a route that fails counts the other end's decision and every decision
//    up to the latest that made a route of its signal or the first route of a signal
//    holding a full node around what its search reached (every earlier one where this
//    try made such a route); the exit a signal's routes took counts every decision up to
//    the latest route a narrowing saw; and every narrowing counts every earlier decision
//    once a module's move has set a node's cost. The decisions in
//    between are undone (their modules' move told that they leave) without trying their
//    other candidates, which cannot change the dead end; the decision gone back to takes
//    over the dead end's other causes, undoes its placement and tries its next candidate.
//    A dead end whose causes are at most FPP_PLACE_MAX_LEARNT_SIZE decisions is learnt:
//    that combination of placements is not made again in the call. Cells of one
//    equivalence class (get_equivalence_class of the module a cell was handed to with
//    set_module; -1 for none, and for a cell never handed) are interchangeable: once
//    everything below one of them at a location has failed, no cell of the class tries
//    that location again until the search backs out past that point. The call fails when
//    a dead end has no cause (no decision can give the cell a location), or when the
//    search in the order above (the main run) meets more than FPP_PLACE_MAX_BACKTRACKS
//    plus ten per cell dead ends or makes more than FPP_PLACE_MAX_TRIES plus twenty per
//    cell tries. The search of a design probes: when the main run has met
//    FPP_PLACE_RUN_BACKTRACKS dead ends, and again each time it has met twice as many
//    as at the time before, having learnt a combination or seen a cell run out of
//    locations for the first time since the last probe, a probe of as many dead ends
//    (and of no more tries than the greater of the main run's and four per cell) searches from the
//    start with what was learnt: the trees come up by
//    how often their cells ran out of locations so far (most first; trees of one
//    top-cell type, size and candidate count alike take the greatest), then as in step
//    2; windows are ordered by cost, the cells there and then location id, from the last id in the
//    first probe and from either end in turn after it, without the modules'
//    sort_locations; and the lists a try narrows narrow in turn their unplaced members
//    and linked cells (lists of up to 64 locations, a bounded number of steps a try).
//    After a probe that places nothing the main run starts again from the start with what
//    was learnt, its n-th start taking trees alike (step 2) by the cells of the unplaced
//    trees within two links of them (most first; not through a tree of more than 64
//    links), then in an order drawn from the seed salted by n and their keys, and equally
//    costly locations (step 3) in id order, from the end the last probe started from, so that no spelling of the names decides where
//    the copies go: the copies that need the most take their room first and fill the
//    device from one end, as the larger items of a packing do. The probes and the main
//    run's later starts take first, among trees equally flexible, the one most recently
//    linked to a cell just placed, so a copy's trees come up together. So the probes cost
//    at most the main run's dead ends, and what the main run's first slice finds it still
//    finds. A design without a matching before the search (a look that ran out of work
//    aside) has no placement: its main run stops
//    where it would probe first, its dead ends having shown what explains the failure,
//    and neither bound is a stop then. When the call fails, the cells it placed
//    are taken off again (cells placed before the call, and by its propagation, stay)
//    and the cell that ran out most often, as far as other trees' cells refused it (its
//    own tree's are an arrangement tried over), is explained (fpp_place_errors.h), with a
//    message posted when `report_errors` is set; a search stopped at its bound says so
//    instead, with its tries, naming the cell it was placing.
// 6. At the end every node with default destinations that carries no route is routed by
//    default.
// The same seed, design and device give the same placement.
#pragma once

#include <cstddef>

class FPP_CELL;
class FPP_DESIGN;
class FPP_DEVICE;
class FPP_LOCATION;
class FPP_PLACE_ERRORS;

const size_t FPP_PLACE_WINDOW = 64;
const int FPP_PLACE_MAX_BACKTRACKS = 10000;
// Tries of the main run, besides twenty per cell, after which the search gives up
// whatever its dead ends (step 5 above).
const long FPP_PLACE_MAX_TRIES = 1000000;
const size_t FPP_PLACE_MAX_LEARNT_SIZE = 16;
// Dead ends of the main run before its first probe (step 5 above).
const int FPP_PLACE_RUN_BACKTRACKS = 1000;

// What the last search of a design, or below one cell, did: cells decided, locations
// tried, dead ends, decisions undone without trying their other candidates, and
// combinations learnt; and whether it stopped at its bound rather than found a
// placement or that there is none.
struct FPP_PLACE_COUNTS {
    int decisions = 0;
    int tries = 0;
    int backtracks = 0;
    int skipped = 0;
    int learnt = 0;
    bool gave_up = false;
};
FPP_PLACE_COUNTS fpp_last_place_counts();
// With false, a dead end goes back to the decision just before it and learns nothing,
// and the search neither keeps the matching nor starts again: the plain search, for
// tests to compare. True by default.
void fpp_place_set_backjumping(bool on);
// The main run's bounds on dead ends and tries besides those per cell, for tests to meet
// them in a small design; a negative value restores FPP_PLACE_MAX_BACKTRACKS or
// FPP_PLACE_MAX_TRIES.
void fpp_place_set_bounds(int backtracks, long tries);

// Places every unplaced cell of the design; true when all are placed.
bool fpp_std_place(FPP_DESIGN* design, FPP_DEVICE* device, bool report_errors);

// Places one cell at `location` (a cell already there is left as it is; one placed
// elsewhere is refused), routes its links to placed cells and tells its registered
// modules' move; with `with_children` its unplaced descendants are placed below it too,
// as a design's trees are. Nothing of a refused attempt stays. `report_errors` posts the explanation.
bool fpp_std_place(FPP_CELL* cell, FPP_LOCATION* location, bool report_errors, bool with_children);

// Takes the cell off its location (when given, the location must be the cell's): its
// registered modules' move is told first and may refuse; its links are unrouted, and a
// source node left without routes that has default destinations is routed by default. True when the
// cell is unplaced afterwards.
bool fpp_std_unplace(FPP_CELL* cell, FPP_LOCATION* location);

// The single-cell placement without children, its reasons kept in `errors`.
bool fpp_place_cell_at(FPP_CELL* cell, FPP_LOCATION* location, FPP_PLACE_ERRORS* errors);
