/*
 * Prepares a placed memory-interface fixture for the post-placement stage. It places pads inside
 * their placed clusters, gives clock phase select cells their kind through the leveling-mux
 * manager, and builds I/O clock dividers by hand: locations on the die's input-path divider
 * blocks, atoms clocked from a phase-clock output, cells under block 0's leveling-mux cell, and
 * routing-graph paths between divider blocks. Every die lookup goes through the current compile
 * environment's device, so that environment must be set up first. Further helpers read a divider
 * location's chain index, its I/O bank and the atom driving its master input.
 */
#include "tests/support/ftk_test_mint_postplace.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_gid_info_database.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

// The catalogue's wire of a divider's master output, and the first index above the
// wires it puts at an I/O tile.
constexpr int MASTEROUT_WIRE_INDEX = 20;
constexpr int ROUTE_WIRE_FIRST_INDEX = 100;

DYGR_DIE_INFO* current_die() {
    return FITCC_ENV::s_env->get_device()->get_dev_device()->get_die_info()->get_dygr_die_info();
}

// The dividers in the I/Os' input paths, which the device model leaves without a location
// (those on the DQS logic blocks' leveling-mux paths have one), in GID order.
std::vector<DEV_GLOBAL_ID> io_path_dividers() {
    const DYGR_PLACE_INFO* place = current_die()->get_place_info();
    std::vector<DEV_GLOBAL_ID> dividers;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IO_CLOCK_DIVIDER); ++i) {
        const DEV_GLOBAL_ID gid = place->get_global_id(DEV_ELEMENT_IO_CLOCK_DIVIDER, i);
        // A divider block counts only when the place hierarchy finds an I/O parent for it.
        if (place->get_hierarchy_info()->find_parent(gid, DEV_ELEMENT_IO) != DEV_ILLEGAL_GLOBAL_ID)
            dividers.push_back(gid);
    }
    return dividers;
}

// Divider locations made here carry their block's GID as their payload.
DEV_GLOBAL_ID gid_of(const FPP_LOCATION* loc) { return static_cast<DEV_GLOBAL_ID>(loc->payload()); }

}  // namespace

void ftk_test_place_cluster_pads(FTK_TEST_MINT_INTERFACE& t) {
    for (FPP_CELL* cluster : t.design()->get_cells(t.mint()->IO_CLUSTER)) {
        FPP_LOCATION* cluster_loc = cluster->location();
        // Unplaced clusters are skipped and already placed pads keep their location, so a second
        // call places only pads still left.
        if (cluster_loc == nullptr) continue;
        for (FPP_CELL* pad : cluster->descendants(t.mint()->IO_PAD)) {
            if (pad->location() != nullptr) continue;
            bool placed = false;
            for (FPP_LOCATION* pad_loc : cluster_loc->descendants(t.mint()->IO_PAD)) {
                // A pad takes the first free pad location under its cluster's location that
                // accepts it; when none does, the failure is recorded and the loop goes on.
                if (pad_loc->get_cells().empty() && pad->place(pad_loc)) {
                    placed = true;
                    break;
                }
            }
            EXPECT_TRUE(placed) << pad->name();
        }
    }
}

void ftk_test_give_cps_kinds(FTK_TEST_MINT_INTERFACE& t) {
    auto* mgr = dynamic_cast<FTK_LEVELING_MUX_MGR_IMPL*>(t.mint()->m_lvl_mux_mgr);
    // On a failed assertion this function returns before any cell is touched.
    ASSERT_NE(mgr, nullptr);
    for (FPP_CELL* cps : t.design()->get_cells(t.mint()->CLK_PHASE_SELECT)) {
        // Cells that already carry the kind requirement are left as they are.
        if (cps->has_requirement(mgr->CPS_TYPE)) continue;
        mgr->add_cps_requirement_if_possible(cps, t.design(), true);
        EXPECT_TRUE(cps->has_requirement(mgr->CPS_TYPE)) << cps->name();
    }
}

std::vector<FPP_LOCATION*> ftk_test_add_io_clkdiv_locations(FTK_MODULE_MINT* mint, int count) {
    std::vector<FPP_LOCATION*> locs;
    const std::vector<DEV_GLOBAL_ID> io_dividers = io_path_dividers();
    // Any negative count, or one above the number of blocks, takes them all: with 6 blocks, count
    // 4 makes 4 locations and count 9 makes 6.
    const size_t dividers = count < 0 ? io_dividers.size() : std::min(static_cast<size_t>(count), io_dividers.size());
    for (size_t i = 0; i < dividers; ++i)
        locs.push_back(mint->create_location_with_gid(mint->IO_CLOCK_DIVIDER, io_dividers[i], true));
    return locs;
}

FPP_LOCATION* ftk_test_add_io_clkdiv_location(FTK_MODULE_MINT* mint, int i) {
    const std::vector<DEV_GLOBAL_ID> io_dividers = io_path_dividers();
    // A negative i counts back from the end: with 6 blocks, i = -1 gives index 5, and an index out
    // of range makes at() throw.
    const int index = i < 0 ? static_cast<int>(io_dividers.size()) + i : i;
    return mint->create_location_with_gid(mint->IO_CLOCK_DIVIDER, io_dividers.at(static_cast<size_t>(index)), true);
}

void ftk_test_add_io_clkdiv_atoms(DESIGN_BUILDER& b, const std::vector<std::string>& names, const std::string& clock) {
    for (const std::string& name : names) {
        CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_IO_CLOCK_DIVIDER, name.c_str());
        // Each divider's clock input is driven by the clock atom's phase-clock output.
        b.connect(b.atom(clock.c_str()), DB_OPORT_PHASE_CLKOUT, divider, DB_IPORT_CLK);
    }
}

std::vector<FPP_CELL*> ftk_test_add_io_clkdiv_cells(FTK_TEST_MINT_INTERFACE& t, const std::vector<std::string>& names) {
    std::vector<FPP_CELL*> cells;
    FPP_CELL* lmux = t.cell("DQS_LOGIC_BLOCK_0_LEVELING_MUXES");
    EXPECT_NE(lmux, nullptr);
    // Every divider cell is added under the leveling-mux cell of DQS logic block 0, in the order
    // of names.
    for (const std::string& name : names) cells.push_back(t.add_atom_cell(t.mint()->IO_CLOCK_DIVIDER, name, lmux));
    return cells;
}

FPP_LOCATION* ftk_test_io_clkdiv_location_with_index(FTK_MODULE_MINT* mint, const std::vector<FPP_LOCATION*>& locs,
                                                     int index) {
    for (FPP_LOCATION* loc : locs)
        if (mint->get_io_clkdiv_loc_index(loc) == index) return loc;
    ADD_FAILURE() << "no divider location with index " << index;
    return nullptr;
}

int ftk_test_io_clkdiv_bank(const FPP_LOCATION* loc) {
    DYGR_DIE_INFO* die = current_die();
    const DEV_GLOBAL_ID io = die->get_place_info()->get_hierarchy_info()->find_parent(gid_of(loc), DEV_ELEMENT_IO);
    const DEV_NUMBERED_DATA& data = die->get_gid_info_database()->edit_data(io);
    // Gives -1 when the I/O block's data holds no valid bank id.
    return data.is_valid_int(DEV_DIE_INFO_INT_IO_BANK_ID) ? data.get_int(DEV_DIE_INFO_INT_IO_BANK_ID) : -1;
}

void ftk_test_route_io_clkdivs(const FPP_LOCATION* from, const FPP_LOCATION* to, int hops) {
    DYGR_ROUTE_INFO* route = current_die()->get_route_info();
    const DEV_GLOBAL_ID masterout = route->get_global_id(DEV_ELEMENT_IO_WIRE, from->x(), from->y(), from->z(),
                                                           MASTEROUT_WIRE_INDEX);
    const DEV_GLOBAL_ID masterin =
        route->get_global_id(DEV_ELEMENT_IO_CLOCK_DIVIDER_MASTER_IN, to->x(), to->y(), to->z(), 0);
    ASSERT_NE(masterout, DEV_ILLEGAL_GLOBAL_ID);
    ASSERT_NE(masterin, DEV_ILLEGAL_GLOBAL_ID);
    // The wires and edges are added between marking the graph unloaded and loaded again, so it
    // ends marked loaded.
    route->set_data_unloaded();
    DEV_GLOBAL_ID previous = masterout;
    // hops counts edges: hops 3 adds wires 101 and 102 on from's tile, giving masterout to 101 to
    // 102 to masterin, while hops 1 or less joins masterout straight to masterin.
    for (int k = 1; k < hops; ++k) {
        const DEV_GLOBAL_ID wire = route->add_route_element(DEV_ELEMENT_IO_WIRE, from->x(), from->y(), from->z(),
                                                            ROUTE_WIRE_FIRST_INDEX + k, 0);
        route->add_edge(previous, wire);
        previous = wire;
    }
    route->add_edge(previous, masterin);
    route->set_data_loaded();
}

CDB_ATOM_NODE* ftk_test_io_clkdiv_master(const CDB_ATOM_NODE* divider) {
    const CDB_ATOM_ITERM* iterm = divider->get_input_term_by_type(DB_IPORT_MASTERIN, 0);
    // cdb_is_connected decides between the driving atom and null.
    return cdb_is_connected(iterm) ? iterm->get_source()->get_my_node() : nullptr;
}
