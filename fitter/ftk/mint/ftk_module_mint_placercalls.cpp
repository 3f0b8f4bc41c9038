/*
 * Placer callbacks for memory-interface cells: setup_placement_callbacks hands PLL groups, DQ
 * groups, leveling delay chains and DLLs to this module and gives the PLL groups their
 * requirements, which add_mint_pll_resources matches with resources on PLL group locations. During
 * placement, can_likely_place sends each candidate to a per-type legality filter,
 * next_cell_to_place steers the placer from a DQ group up through its chain, DLL, PLL and
 * reference-clock I/O, and sort_locations puts chain candidates of the interface's quadrant first.
 * The edge helpers classify device coordinates against the current device's size and are shared by
 * the DLL filter and the PLL resource setup.
 */
#include "fitter/ftk/mint/ftk_module_mint_placercalls.h"

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_memint_op_group.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_region_constraint.h"

namespace {

// DLL positions use a wider margin, so a DLL up to 25 columns or rows in from an edge still counts
// as lying at that edge.
constexpr int FTK_MINT_DLL_EDGE_MARGIN = 25;
constexpr int FTK_MINT_EDGE_MARGIN = 1;

// The bounds of the compile's current device, read on every call: a later compile in
// the same process may run on another device.
int ftk_mint_device_nx() {
    const FITCC_DEVICE* device = FITCC_ENV::s_env != nullptr ? FITCC_ENV::s_env->get_device() : nullptr;
    return device != nullptr ? device->get_nx() : 0;
}

int ftk_mint_device_ny() {
    const FITCC_DEVICE* device = FITCC_ENV::s_env != nullptr ? FITCC_ENV::s_env->get_device() : nullptr;
    return device != nullptr ? device->get_ny() : 0;
}

// Returns 0 for the low edge, 1 for the high edge and 2 for the interior. For example, with max
// 100 and margin 25, coordinate 10 gives 0, 80 gives 1 and 50 gives 2; with margin 1, only 0 gives
// 0 and only 99 or more gives 1.
int ftk_mint_edge_class(int coordinate, int max, int margin) {
    if (coordinate < margin) return 0;
    if (coordinate < max - margin) return 2;
    return 1;
}

// Gives null if the singleton has not been created yet; it does not create one.
FTK_IO_BANK_UTIL* ftk_mint_io_bank_util() {
    FTK_PERIPHERY_PLACEMENT_UTIL* util =
        FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created() ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton() : nullptr;
    return util != nullptr ? util->get_io_bank_util() : nullptr;
}

// The chip edges that a DQ group either sits on or may still be placed on.
struct FTK_MINT_REACH {
    bool left = false;
    bool right = false;
    bool bottom = false;
    bool top = false;
};

}  // namespace

// Unlike the non-DLL variants, these two also require a non-negative coordinate; both require the
// device size to be known.
int get_horiz_edge_enum_dll(int x) {
    FTK_IE_UNLESS(x >= 0);
    const int X_MAX = ftk_mint_device_nx();
    FTK_IE_UNLESS(X_MAX > 0);
    return ftk_mint_edge_class(x, X_MAX, FTK_MINT_DLL_EDGE_MARGIN);
}

int get_vert_edge_enum_dll(int y) {
    FTK_IE_UNLESS(y >= 0);
    const int Y_MAX = ftk_mint_device_ny();
    FTK_IE_UNLESS(Y_MAX > 0);
    return ftk_mint_edge_class(y, Y_MAX, FTK_MINT_DLL_EDGE_MARGIN);
}

int get_horiz_edge_enum(int x) {
    const int X_MAX = ftk_mint_device_nx();
    FTK_IE_UNLESS(X_MAX > 0);
    return ftk_mint_edge_class(x, X_MAX, FTK_MINT_EDGE_MARGIN);
}

int get_vert_edge_enum(int y) {
    const int Y_MAX = ftk_mint_device_ny();
    FTK_IE_UNLESS(Y_MAX > 0);
    return ftk_mint_edge_class(y, Y_MAX, FTK_MINT_EDGE_MARGIN);
}

// Cell types without a filter of their own are always accepted.
bool FTK_MODULE_MINT::can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST** message) {
    if (cell->type() == DLL) return can_likely_place_dll(cell, location, cost, message);
    if (cell->type() == LEVELING_DELAY_CHAIN) return can_likely_place_ldc(cell, location, cost, message);
    if (cell->type() == DQ_GROUP) return can_likely_place_dq_group(cell, location, cost, message);
    return true;
}

// Rejects the DLL location if some placed or region-constrained group, reached through DLL to
// chain to group, lies on no edge that matches the location's edge class. A location in the
// interior on both axes (h and v both 2) matches no edge, so it is rejected whenever at least one
// such group exists.
bool FTK_MODULE_MINT::can_likely_place_dll(FPP_CELL* dll_cell, FPP_LOCATION* location, int* cost,
                                           MSG_POST** message) {
    (void)cost;
    FTK_IE_UNLESS(dll_cell->type() == DLL);
    FTK_IO_BANK_UTIL* io_bank_util = ftk_mint_io_bank_util();
    FTK_IE_UNLESS(io_bank_util);
    // The static flag limits the banner to once per process.
    static bool s_banner_shown = false;
    ftk_hack_banner(s_banner_shown, "ftk_module_mint_placercalls.cpp", __LINE__, "the memory-interface team",
                    "giving the DLL locations their reach over the chip edges in the device model");

    const int h = get_horiz_edge_enum_dll(location->x());
    const int v = get_vert_edge_enum_dll(location->y());

    std::vector<FPP_CELL*> groups;
    std::vector<FPP_CELL*> ldcs;
    get_linked_cells_through_port(dll_cell, DELAYCTRL, ldcs);
    for (FPP_CELL* ldc : ldcs) {
        if (ldc->type() == LEVELING_DELAY_CHAIN) get_linked_cells_through_port(ldc, CLKOUT, groups);
    }

    const bool torvik = m_family_enum == DEV_FAMILY_TORVIK;
    for (FPP_CELL* dq_group_cell : groups) {
        if (dq_group_cell->type() == HPHY || dq_group_cell->type() == HMC || dq_group_cell->type() == HMCPHY) continue;
        FTK_IE_UNLESS(dq_group_cell->type() == DQ_GROUP || dq_group_cell->type() == ADD_CMD_GROUP);
        FTK_MINT_REACH reach;
        FPP_REGION_CONSTRAINT* dq_group_region = nullptr;
        if (dq_group_cell->location() != nullptr) {
            FPP_LOCATION* curr_io_bank = io_bank_util->get_bank_from_loc(dq_group_cell->location());
            FTK_IE_UNLESS(curr_io_bank);
            // A placed group reaches exactly the edge of the bank it is in.
            switch (io_bank_util->get_bank_info(curr_io_bank)->m_edge) {
                case FTK_TOP_EDGE:
                    reach.top = true;
                    break;
                case FTK_BOTTOM_EDGE:
                    reach.bottom = true;
                    break;
                case FTK_LEFT_EDGE:
                    reach.left = true;
                    break;
                case FTK_RIGHT_EDGE:
                    reach.right = true;
                    break;
                default:
                    FTK_IE("Illegal edge type");
            }
            // On Torvik these named banks also count as top or bottom, so a DLL may match either
            // the bank's own edge or that extra one.
            if (torvik) {
                const std::string& bank = curr_io_bank->name();
                if (bank == "1A" || bank == "6A") reach.top = true;
                if (bank == "2A" || bank == "5A") reach.bottom = true;
            }
        } else {
            dq_group_region = dq_group_cell->region_constraint();
            // An unplaced group the user left unconstrained may still land on any edge.
            if (dq_group_region == nullptr) continue;
            // The stand-in constraint is one box.
            const FPP_BBOX box = dq_group_region->bbox();
            // The box reaches the left edge only if its left side is in column 0, and the right
            // edge only if its right side is in the last column.
            if (get_horiz_edge_enum(box.x0()) == 0) reach.left = true;
            if (get_horiz_edge_enum(box.x1()) == 1) reach.right = true;
            // On Torvik the box's lower y picks exactly one of bottom or top, according to which
            // half of the chip the box starts in.
            if (torvik) {
                (box.y0() < ftk_mint_device_ny() / 2 ? reach.bottom : reach.top) = true;
            } else {
                if (get_vert_edge_enum(box.y0()) == 0) reach.bottom = true;
                if (get_vert_edge_enum(box.y1()) == 1) reach.top = true;
            }
        }
        // For example, a DLL at x=10 on a 100-column device has h=0, so it is accepted for a group
        // whose bank is on the left edge.
        const bool compatible = (h == 0 && reach.left) || (h == 1 && reach.right) || (v == 0 && reach.bottom) ||
                                (v == 1 && reach.top);
        if (compatible) continue;
        if (m_debug) {
            ftk_msg_debug(
                "FTK_MODULE_MINT: Rejected placing DLL cell %d to location %d because of conflict with region "
                "constraint to DQ_GROUP %d",
                dll_cell->id(), location->id(), dq_group_cell->id());
        }
        // A message is built only when the caller passes somewhere to put it.
        if (message != nullptr) {
            // The stand-in's region constraints carry no message of their own to attach.
            *message = MSG_FTK_MODULE_MINT::E::DLL_CELL_UNPLACEABLE_TO_DUE_TO_INCOMPATIBLE_DQS_LOCATION_CONSTRAINT(
                user_cell_description(dll_cell).c_str(), location->name().c_str(),
                user_cell_description(dq_group_cell).c_str());
        }
        return false;
    }
    return true;
}

// Returns the next unplaced cell to try after this one, or null. Each later step overwrites the
// candidate: first the group's first unplaced chain, then that chain's DLL, then the DLL's PLL,
// then the PLL group's reference-clock I/O cluster. The unplaced cell furthest up that chain wins.
FPP_CELL* FTK_MODULE_MINT::next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>& cells) {
    (void)cells;
    FPP_CELL* candidate = nullptr;
    FPP_CELL* last_ldc = nullptr;
    if (cell->type() == DQ_GROUP) {
        std::vector<FPP_CELL*> ldc_cells;
        get_linked_cells_through_port(cell, CLKIN, ldc_cells);
        for (FPP_CELL* ldc_cell : ldc_cells) {
            FTK_IE_UNLESS(ldc_cell && ldc_cell->type() == LEVELING_DELAY_CHAIN);
            // When every chain of the group is placed, the last one still leads the search on to
            // its DLL.
            last_ldc = ldc_cell;
            if (ldc_cell->location() == nullptr) {
                candidate = ldc_cell;
                break;
            }
        }
    }

    FPP_CELL* dll = nullptr;
    FPP_CELL* ldc = cell->type() == LEVELING_DELAY_CHAIN ? cell : last_ldc;
    if (ldc != nullptr) {
        // The chain may be swapped for one from another, partly placed interface group; the DLL
        // looked up afterwards is then that chain's DLL.
        if (FPP_CELL* other_ldc = next_ldc_cell_to_place(ldc)) ldc = other_ldc;
        std::vector<FPP_CELL*> dll_cells;
        get_linked_cells_through_port(ldc, DELAYCTRL, dll_cells);
        // A chain has at most one DLL driving it.
        FTK_IE_UNLESS(dll_cells.size() <= 1);
        if (!dll_cells.empty()) {
            FPP_CELL* dll_cell = dll_cells.front();
            FTK_IE_UNLESS(dll_cell && dll_cell->type() == DLL);
            if (dll_cell->location() == nullptr) candidate = dll_cell;
            dll = dll_cell;
        }
    }

    if (cell->type() == DLL) {
        dll = cell;
    } else if (candidate != nullptr && candidate->type() == DLL) {
        dll = candidate;
    }
    if (dll != nullptr) {
        std::vector<FPP_CELL*> pll_cells;
        get_linked_cells_through_port(dll, CLKIN, pll_cells);
        if (!pll_cells.empty()) {
            // A DLL has at most one clock source.
            FTK_IE_UNLESS(pll_cells.size() <= 1);
            FPP_CELL* pll = pll_cells.front();
            FTK_IE_UNLESS(pll);
            if (pll->location() == nullptr) {
                candidate = pll;
            } else if (pll->type() == FFPLL_GROUP) {
                // The PLL's reference clock comes next.
                for (const FPP_LINK* link : pll->links()) {
                    FPP_CELL* src = link->src();
                    if (src != nullptr && src->type() == IO_CLUSTER && src->location() == nullptr) {
                        candidate = src;
                        break;
                    }
                }
            }
        }
    }
    return candidate;
}

// Returns the last unplaced chain, in group order, of the first other group in map order that
// already has at least one placed chain. Returns null for a non-chain cell, when there is no group
// manager, or when no group qualifies.
FPP_CELL* FTK_MODULE_MINT::next_ldc_cell_to_place(FPP_CELL* cell) {
    if (cell == nullptr || cell->type() != LEVELING_DELAY_CHAIN || m_optimization_group_mgr == nullptr) return nullptr;
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP* own = m_optimization_group_mgr->get_memory_interface_group(cell);
    FPP_CELL* result = nullptr;
    int result_group_id = UNASSIGNED_MEMINT_GROUP_ID;
    for (auto& [idx, group] : m_optimization_group_mgr->m_idx_to_group_map) {
        // A chain that belongs to no group skips no group at all.
        if (own != nullptr && group.m_id == own->m_id) continue;
        std::vector<FPP_CELL*> ldcs;
        group.get_cells(ldcs, LEVELING_DELAY_CHAIN);
        bool any_placed = false;
        FPP_CELL* unplaced_ldc_cell = nullptr;
        for (FPP_CELL* ldc : ldcs) {
            if (ldc->location() != nullptr) {
                any_placed = true;
            } else {
                unplaced_ldc_cell = ldc;
            }
        }
        if (!any_placed || unplaced_ldc_cell == nullptr) continue;
        FTK_IE_UNLESS(unplaced_ldc_cell && unplaced_ldc_cell->location() == NULL);
        result = unplaced_ldc_cell;
        result_group_id = group.m_id;
        break;
    }
    if (m_debug && result != nullptr) {
        ftk_msg_debug("FTK_MODULE_MINT: Replacing LDC cell %d from MEMINT_OP_GROUP %d with LDC cell %d from "
                      "MEMINT_OP_GROUP %d",
                      cell->id(), own != nullptr ? own->m_id : UNASSIGNED_MEMINT_GROUP_ID, result->id(),
                      result_group_id);
    }
    return result;
}

void FTK_MODULE_MINT::sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) {
    // One candidate has no order to change.
    if (locations.size() < 2) return;
    // Only chain candidates are reordered; every other type keeps the caller's order.
    if (cell->type() == LEVELING_DELAY_CHAIN) sort_locations_leveling_delay_chain(cell, locations);
}

// Values of 2 or less are left alone. A DQ group fed by a placed chain drops to 2. A chain that
// drives an unplaced address/command group gains one, so 5 becomes 6. Only the first matching link
// has an effect.
void FTK_MODULE_MINT::adjust_flexibility(FPP_CELL* cell, int& flexibility) {
    if (flexibility <= 2) return;
    if (cell->type() == DQ_GROUP) {
        for (const FPP_LINK* link : cell->links()) {
            FPP_CELL* src = link->src();
            if (link->dst() == cell && src != nullptr && src->type() == LEVELING_DELAY_CHAIN &&
                src->location() != nullptr) {
                flexibility = 2;
                return;
            }
        }
    } else if (cell->type() == LEVELING_DELAY_CHAIN) {
        for (const FPP_LINK* link : cell->links()) {
            FPP_CELL* dst = link->dst();
            if (link->src() == cell && dst != nullptr && dst->type() == ADD_CMD_GROUP && dst->location() == nullptr) {
                ++flexibility;
                return;
            }
        }
    }
}

// PLL groups and DQ groups share class 0, while every DLL and chain is a class of its own through
// its id. Any other type is an internal error.
int FTK_MODULE_MINT::get_equivalence_class(FPP_CELL* cell) const {
    if (cell->type() == FFPLL_GROUP) return 0;
    if (cell->type() == DLL) return cell->id();
    if (cell->type() == LEVELING_DELAY_CHAIN) return cell->id();
    if (cell->type() == DQ_GROUP) return 0;
    FTK_IE("Unexpected cell type");
    return -1;
}

// Every PLL group gets the high-speed requirement. Those in a merge group also require the
// whole-group resource, keyed by their merge group.
void FTK_MODULE_MINT::add_mint_pll_requirements(const FTK_MEMINT_CELL_SET& pll_cells) {
    for (FPP_CELL* pll_cell : pll_cells) {
        FTK_IE_UNLESS(pll_cell && pll_cell->type() == FFPLL_GROUP);
        pll_cell->add_requirement(FPP_REQUIREMENT(MINT_HIGH_SPEED_PLL, FPP_NULL, 1, 2));
        if (pll_cell->has_requirement(FFPLL_MERGE_GROUP)) {
            const FPP_SYMBOL merge_group = pll_cell->requirement(FFPLL_MERGE_GROUP).value();
            pll_cell->add_requirement(FPP_REQUIREMENT(MINT_WHOLE_FFPLL_GROUP, merge_group, 1, 1));
        }
    }
}

// Only PLL groups that drive the clock input of a DLL or a chain are collected, and the set keeps
// each of them once. Setting the module on every listed cell routes their placer calls to this
// module.
bool FTK_MODULE_MINT::setup_placement_callbacks() {
    FTK_MEMINT_CELL_SET pll_cells;
    for (const FPP_SYMBOL cell_type : {DLL, LEVELING_DELAY_CHAIN}) {
        for (FPP_CELL* dst_cell : m_fpp_design->get_cells(cell_type)) {
            FTK_IE_UNLESS(dst_cell && dst_cell->type() == cell_type);
            std::vector<FPP_CELL*> sources;
            get_linked_cells_through_port(dst_cell, CLKIN, sources);
            for (FPP_CELL* source : sources) {
                if (source != nullptr && source->type() == FFPLL_GROUP) pll_cells.insert(source);
            }
        }
    }
    std::vector<FPP_CELL*> cells(pll_cells.begin(), pll_cells.end());
    for (const FPP_SYMBOL type : {DQ_GROUP, LEVELING_DELAY_CHAIN, DLL}) {
        const std::vector<FPP_CELL*> of_type = m_fpp_design->get_cells(type);
        cells.insert(cells.end(), of_type.begin(), of_type.end());
    }
    for (FPP_CELL* cell : cells) cell->set_module(this);
    add_mint_pll_requirements(pll_cells);
    return true;
}

// Each PLL group location is sorted by the die position of its first output counter, using the DLL
// margin: an interior row means side, an interior column means top/bottom middle, and the rest are
// corners. Locations without counters are skipped. Middle locations with GPPLL get the high-speed
// resource. Middle and corner locations with GPPLL share one whole-group resource with their other
// half, while side locations get neither.
void FTK_MODULE_MINT::add_mint_pll_resources() {
    std::vector<FPP_LOCATION*> side;
    std::vector<FPP_LOCATION*> top_bottom_middle;
    std::vector<FPP_LOCATION*> corner;
    for (FPP_LOCATION* ffpll_loc : m_fpp_device->locations(FFPLL_GROUP)) {
        const std::vector<FPP_LOCATION*> counters = ffpll_loc->descendants(PLL_OUTPUT_COUNTER);
        if (counters.empty()) continue;
        DEV_LOCATION position;
        m_die_info->get_location(get_gid_from_fpp_location(counters.front()), position);
        if (get_vert_edge_enum_dll(position[DEV_LOCATION_Y]) == 2) {
            side.push_back(ffpll_loc);
        } else if (get_horiz_edge_enum_dll(position[DEV_LOCATION_X]) == 2) {
            top_bottom_middle.push_back(ffpll_loc);
        } else {
            corner.push_back(ffpll_loc);
        }
    }
    for (FPP_LOCATION* ffpll_loc : top_bottom_middle) {
        if (!ffpll_loc->has_resource(GPPLL)) continue;
        ffpll_loc->add_resource(FPP_RESOURCE::create_constant(MINT_HIGH_SPEED_PLL, FPP_NULL, 1), true);
    }
    std::vector<FPP_LOCATION*> halves = top_bottom_middle;
    halves.insert(halves.end(), corner.begin(), corner.end());
    for (FPP_LOCATION* ffpll_loc : halves) {
        if (!ffpll_loc->has_resource(GPPLL)) continue;
        FPP_LOCATION* other_half = get_other_half_ffpll_group(ffpll_loc);
        if (other_half == nullptr) continue;
        FPP_RESOURCE* resource1 = ffpll_loc->resource(MINT_WHOLE_FFPLL_GROUP, FPP_NULL);
        FPP_RESOURCE* resource2 = other_half->resource(MINT_WHOLE_FFPLL_GROUP, FPP_NULL);
        // Both halves must hold the same resource object, or neither holds one.
        FTK_IE_UNLESS(resource1 == resource2);
        // Adding to the first half of a pair also adds to the other, so when the loop reaches the
        // second half it finds the shared resource and skips it.
        if (resource1 != nullptr) continue;
        FPP_RESOURCE* whole = FPP_RESOURCE::create_range_option(MINT_WHOLE_FFPLL_GROUP, 0, INT_MAX, 10000, 1);
        ffpll_loc->add_resource(whole, true);
        other_half->add_resource(whole, false);
    }
}

// Adds to the set without clearing it. On Mirtel it adds every bank driven by the chain's parent
// chain group; on other families it adds only the bank that contains the chain location.
void FTK_MODULE_MINT::get_banks_driven_by_ldc(FPP_LOCATION* ldc_loc, FTK_IO_BANK_LOC_SET& banks) {
    FTK_IO_BANK_UTIL* io_bank_util = ftk_mint_io_bank_util();
    FTK_IE_UNLESS(io_bank_util);
    if (m_family_enum == DEV_FAMILY_MIRTEL) {
        const DEV_GLOBAL_ID ldc_gid = get_gid_from_fpp_location(ldc_loc);
        FTK_IE_UNLESS(ldc_gid != DEV_ILLEGAL_GLOBAL_ID);
        FTK_IE_UNLESS(m_die_info->get_element_desc(ldc_gid)->get_element_enum() == DEV_ELEMENT_LEVELING_DELAY_CHAIN);
        const DEV_GLOBAL_ID ldc_group_gid =
            m_block_hierarchy_info->find_parent(ldc_gid, DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP);
        FTK_IE_UNLESS(ldc_group_gid != DEV_ILLEGAL_GLOBAL_ID);
        for (const int bank_id : get_banks_driven_by_gid(static_cast<unsigned>(ldc_group_gid))) {
            FPP_LOCATION* bank_loc = io_bank_util->get_bank_by_id(bank_id);
            FTK_IE_UNLESS(bank_loc);
            banks.insert(bank_loc);
        }
        return;
    }
    FPP_LOCATION* bank_loc = io_bank_util->get_bank_from_loc(ldc_loc);
    FTK_IE_UNLESS(bank_loc);
    banks.insert(bank_loc);
}

// Keeps the candidates but reorders them into four buckets, each keeping its own order: clean and
// in the target quadrant, clean and elsewhere, awkward and in the target, awkward and elsewhere. A
// location is awkward if it drives banks in more than one quadrant or any slow bank, but it counts
// as clean once the group already drives a slow bank.
void FTK_MODULE_MINT::sort_locations_leveling_delay_chain(FPP_CELL* ldc_cell, std::vector<FPP_LOCATION*>& locations) {
    if (!m_allow_memint_group_placement_optimization) return;
    FTK_IE_UNLESS(ldc_cell && ldc_cell->type() == LEVELING_DELAY_CHAIN);
    FTK_IE_UNLESS(m_optimization_group_mgr);
    FTK_IO_BANK_UTIL* io_bank_util = ftk_mint_io_bank_util();
    FTK_IE_UNLESS(io_bank_util);

    using FTK_QUADRANT_SET = std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>>;
    const auto add_quadrant = [io_bank_util](FPP_LOCATION* bank, FTK_QUADRANT_SET& quadrants, bool& slow) {
        const FTK_IO_BANK_INFO* info = io_bank_util->get_bank_info(bank);
        const FTK_QUADRANT_TYPE io_bank_quadrant = info->m_quadrant;
        FTK_IE_UNLESS(io_bank_quadrant != FTK_MAX_QUADRANT_TYPE);
        quadrants.insert(io_bank_quadrant);
        if (info->m_io_speed == FTK_IO_SPEED_SLOW) slow = true;
    };
    // The banks a candidate drives; a location of no bank is a broken device model.
    const auto banks_of = [this](FPP_LOCATION* loc) {
        FTK_IO_BANK_LOC_SET banks;
        get_banks_driven_by_ldc(loc, banks);
        FTK_IE_UNLESS_TEXT(!banks.empty(), "curr_io_bank");
        return banks;
    };

    // The target stays FTK_MAX_QUADRANT_TYPE, which matches every location, when the chain has no
    // group or its placed chains already span several quadrants.
    int target = FTK_MAX_QUADRANT_TYPE;
    bool group_slow = false;
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP* group = m_optimization_group_mgr->get_memory_interface_group(ldc_cell);
    if (group != nullptr) {
        std::vector<FPP_CELL*> group_ldcs;
        group->get_cells(group_ldcs, LEVELING_DELAY_CHAIN);
        FTK_QUADRANT_SET quadrants;
        for (FPP_CELL* ldc : group_ldcs) {
            if (ldc->location() == nullptr) continue;
            FTK_IO_BANK_LOC_SET banks;
            get_banks_driven_by_ldc(ldc->location(), banks);
            for (FPP_LOCATION* bank : banks) add_quadrant(bank, quadrants, group_slow);
        }
        if (quadrants.size() == 1) target = *quadrants.begin();
        // When none of the group's chains is placed, the target comes from the candidates' own
        // quadrants: a single quadrant is taken as it is, and otherwise the one with the most free
        // pads in fast banks wins.
        if (quadrants.empty()) {
            // The candidates' slow banks do not affect group_slow here.
            bool ignored = false;
            for (FPP_LOCATION* loc : locations) {
                for (FPP_LOCATION* bank : banks_of(loc)) add_quadrant(bank, quadrants, ignored);
            }
            FTK_IE_UNLESS_TEXT(!quadrants.empty(), "No quadrant is available");
            if (quadrants.size() == 1) {
                target = *quadrants.begin();
            } else {
                int best_count = -1;
                const bool torvik = m_family_enum == DEV_FAMILY_TORVIK;
                for (const int quadrant : quadrants) {
                    int free_pads = 0;
                    for (FPP_LOCATION* bank :
                         io_bank_util->get_io_banks_in_quadrant(static_cast<FTK_QUADRANT_TYPE>(quadrant))) {
                        const FTK_IO_BANK_INFO* info = io_bank_util->get_bank_info(bank);
                        if (info->m_io_speed == FTK_IO_SPEED_SLOW) continue;
                        // On Torvik only top- and bottom-edge banks count toward free pads.
                        if (torvik && info->m_edge != FTK_TOP_EDGE && info->m_edge != FTK_BOTTOM_EDGE) continue;
                        for (FPP_LOCATION* pad : bank->descendants(IO_PAD)) {
                            if (pad->get_cells().empty()) ++free_pads;
                        }
                    }
                    // Starting best_count at -1 lets a quadrant with no free pads still be chosen.
                    // Because the test is strict, a tie goes to the lowest quadrant: 12 free pads
                    // in quadrant 0 and 12 in quadrant 2 give 0.
                    if (free_pads > best_count) {
                        best_count = free_pads;
                        target = quadrant;
                    }
                }
                FTK_IE_UNLESS_TEXT(target != FTK_MAX_QUADRANT_TYPE, "preferred_quadrant != FTK_MAX_QUADRANT_TYPE");
            }
        }
    }

    const size_t orig_size = locations.size();
    std::vector<FPP_LOCATION*> parts[4];
    for (FPP_LOCATION* loc : locations) {
        FTK_QUADRANT_SET quadrants;
        bool slow = false;
        for (FPP_LOCATION* bank : banks_of(loc)) add_quadrant(bank, quadrants, slow);
        const bool awkward = quadrants.size() > 1 || slow;
        const bool matches = target == FTK_MAX_QUADRANT_TYPE || quadrants.count(target) != 0;
        const bool clean = !awkward || group_slow;
        // For example, with target 1, a location in quadrant 1 with no slow bank goes to bucket 0,
        // while one in quadrant 1 that drives a slow bank, in a group without one, goes to bucket
        // 2.
        parts[(clean ? 0 : 2) + (matches ? 0 : 1)].push_back(loc);
    }
    locations.clear();
    for (const std::vector<FPP_LOCATION*>& part : parts) locations.insert(locations.end(), part.begin(), part.end());
    // The buckets hold each original location exactly once.
    FTK_IE_UNLESS(orig_size == locations.size());
}
