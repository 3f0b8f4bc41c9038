// The memory-interface fixture placed as the post-placement stage finds it: the pads of
// its placed I/O clusters, and I/O clock dividers with their locations, which the
// module's device model does not make yet, made by hand on the die's divider blocks,
// the divider atoms and the routing between the dividers' blocks. For the library's
// tests only.
#pragma once

#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/fpp/fpp_location.h"

class DESIGN_BUILDER;
class FTK_TEST_MINT_INTERFACE;

// The pads of every placed I/O cluster of the design placed below it, as the placer
// places a cluster with its members.
void ftk_test_place_cluster_pads(FTK_TEST_MINT_INTERFACE& t);

// Every clock phase select cell without a kind gets the one the leveling-mux manager's
// design stage gives it (the hand-made ones are made after that stage).
void ftk_test_give_cps_kinds(FTK_TEST_MINT_INTERFACE& t);

// An IO_CLOCK_DIVIDER location of the module for each of the first `count` divider blocks
// of the I/Os' input paths (every one for -1), in GID order. Made after the periphery
// device; the next rebuild drops them.
std::vector<FPP_LOCATION*> ftk_test_add_io_clkdiv_locations(FTK_MODULE_MINT* mint, int count = -1);

// The location of the i-th input-path divider block alone (counted from the last one when
// negative).
FPP_LOCATION* ftk_test_add_io_clkdiv_location(FTK_MODULE_MINT* mint, int i);

// Dividers `names`, clocked by `clock` (an atom with a phase-clock output).
void ftk_test_add_io_clkdiv_atoms(DESIGN_BUILDER& b, const std::vector<std::string>& names, const std::string& clock);

// Their cells on the leveling-mux path of the interface's block, in order.
std::vector<FPP_CELL*> ftk_test_add_io_clkdiv_cells(FTK_TEST_MINT_INTERFACE& t, const std::vector<std::string>& names);

// The first of the locations whose chain index is `index`; a test failure when none is.
FPP_LOCATION* ftk_test_io_clkdiv_location_with_index(FTK_MODULE_MINT* mint, const std::vector<FPP_LOCATION*>& locs,
                                                     int index);

// The die's I/O bank of a divider location (its composite I/O block's).
int ftk_test_io_clkdiv_bank(const FPP_LOCATION* loc);

// A path of `hops` edges from the master output of the divider at `from` to the master
// input of the divider at `to`, made in the die's routing graph.
void ftk_test_route_io_clkdivs(const FPP_LOCATION* from, const FPP_LOCATION* to, int hops);

// The atom that drives the divider's master input; null when none does.
CDB_ATOM_NODE* ftk_test_io_clkdiv_master(const CDB_ATOM_NODE* divider);
