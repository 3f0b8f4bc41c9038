/*
 * Answers placer callbacks for IO cells: ordering candidate locations, moving a pin atom between
 * pads, adjusting flexibility and deciding whether a placed IO cluster stays locked.
 * sort_locations runs two optional reorderings, each gated by a configuration switch read once per
 * process. move turns FPP locations into pad ids, checks the atom's current pad against them, and
 * drives the IO manager's unassign and assign with rollback on failure, counting each call.
 * lock_placed_cells keeps a top-level single-ended IO cluster locked whenever it drives links,
 * feeds a clock output, holds an IO config or, with the switch on, holds OCT blocks.
 */
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_pad_info.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"

namespace {

using FTK_LOCATION_LIST = std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> >;

// Returns the first ancestor of the given type in the list FPP_LOCATION::ancestors gives, or null
// when there is none.
FPP_LOCATION* ftk_io_nearest_ancestor(const FPP_LOCATION* location, const FPP_SYMBOL& type) {
    const std::vector<FPP_LOCATION*> ancestors = location->ancestors(type);
    return ancestors.empty() ? nullptr : ancestors.front();
}

}  // namespace

void FTK_MODULE_IO::sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) {
    // Non-cluster cells keep the placer's order.
    if (cell->type() != IO_CLUSTER) return;
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_sort_in_bank_order = cfg_is_on("ftk_sort_ios_in_bank_order", true);
    static const bool s_avoid_refclks_as_gpios = cfg_is_on("ftk_avoid_refclks_as_gpios", false);
    if (s_sort_in_bank_order) sort_io_locations_in_bank_order(cell, locations);
    if (s_avoid_refclks_as_gpios) sort_io_locations_for_clkbuf_refclks(cell, locations);
}

// Groups locations by bank, keeping banks in first-seen order and locations in their order within
// each bank. Example: banks A,A,B,A become A,A,A,B; A,A,B,B is already grouped and left untouched.
// in_order turns false only when a bank reappears after another bank has started.
void FTK_MODULE_IO::sort_io_locations_in_bank_order(FPP_CELL* /*cell*/, std::vector<FPP_LOCATION*>& locations) {
    std::vector<int> bank_order;
    std::map<int, FTK_LOCATION_LIST, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, FTK_LOCATION_LIST> > >
        by_bank;
    int newest_bank = -1;
    bool in_order = true;
    for (FPP_LOCATION* location : locations) {
        const FPP_LOCATION* bank = ftk_io_nearest_ancestor(location, IO_BANK);
        // Every IO location must lie under a bank.
        FTK_IE_UNLESS(bank);
        const int bank_id = bank->id();
        if (by_bank.find(bank_id) == by_bank.end()) {
            bank_order.push_back(bank_id);
            newest_bank = bank_id;
        } else if (bank_id != newest_bank) {
            in_order = false;
        }
        by_bank[bank_id].push_back(location);
    }
    if (in_order) return;
    locations.clear();
    for (int bank_id : bank_order) {
        const FTK_LOCATION_LIST& bank_locations = by_bank[bank_id];
        locations.insert(locations.end(), bank_locations.begin(), bank_locations.end());
    }
}

void FTK_MODULE_IO::sort_io_locations_for_clkbuf_refclks(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) {
    // Runs only for cells that are not refclk IOs themselves, and only while refclk IOs remain
    // unplaced in the design.
    if (is_pll_or_clkbuf_refclk_io_cell(cell) || !design_has_unplaced_refclk_ios(cell)) return;
    std::vector<FPP_LOCATION*> normal;
    std::vector<FPP_LOCATION*> refclk_capable;
    std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*> > unplaced_refclk;
    // Splits into locations with a PLL refclk select resource and all others; the others go first,
    // so this cell tries them before refclk-capable ones.
    for (FPP_LOCATION* location : locations) {
        if (location->has_resource(PLL_REFCLK_SELECT) || location->has_resource(PLL_REFCLK_SELECT_N)) {
            refclk_capable.push_back(location);
            unplaced_refclk.insert(location);
        } else {
            normal.push_back(location);
        }
    }
    // With either group empty the order would not change.
    if (normal.empty() || refclk_capable.empty()) return;

    std::vector<FPP_LOCATION*> sorted = normal;
    for (FPP_LOCATION* location : refclk_capable) {
        // Refclk-capable locations without a single-ended IO resource keep their found order.
        if (!location->has_resource(SE_IO)) {
            sorted.push_back(location);
            continue;
        }
        // A location already added as a partner is skipped, so each appears once.
        if (unplaced_refclk.erase(location) == 0) continue;
        sorted.push_back(location);
        const std::vector<FPP_LOCATION*> pads = location->descendants(IO_PAD);
        FPP_LOCATION* diff_cluster = pads.empty() ? nullptr : get_diff_io_cluster_location(pads.front());
        // A pad without a pair has no partner to keep beside it.
        if (diff_cluster == nullptr) continue;
        FPP_LOCATION* pos_se_loc = nullptr;
        FPP_LOCATION* neg_se_loc = nullptr;
        get_se_io_cluster_locs_from_diff_cluster(diff_cluster, &pos_se_loc, &neg_se_loc);
        // The differential partner of a single-ended refclk location follows it when still unused;
        // example: P, N2, N with P and N paired become P, N, N2.
        FPP_LOCATION* partner = pos_se_loc == location ? neg_se_loc : pos_se_loc;
        if (unplaced_refclk.erase(partner) != 0) sorted.push_back(partner);
    }
    // The reorder must be a permutation of the input; a size mismatch is an internal error.
    if (sorted.size() != locations.size())
        FTK_IE("FTK_MODULE_IO::sort_locations added more locations to the list than were computed by FPP");
    locations.swap(sorted);
}

// Moves a pin atom between pads; either location may be null for pure placement or removal, but
// not both. Returns false when assignment to the new pad fails, after restoring the atom on
// from_pad if it had been removed.
bool FTK_MODULE_IO::move(FPP_CELL* cell, FPP_LOCATION* from, FPP_LOCATION* to, MSG_POST** message) {
    FTK_IE_UNLESS(cell);
    FTK_IE_UNLESS(from || to);
    CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS(atom && atom->is_pin());

    const int io_id = m_fio_mgr->get_io_id_at_atom(atom);
    const DEV_PAD* current_pad = io_id == -1 ? nullptr : m_fio_mgr->get_dev_pad(io_id);
    // -1 means the atom has no pad now.
    const int current = current_pad != nullptr ? current_pad->get_id() : -1;

    int from_pad = -1;
    if (from != nullptr) {
        const DEV_GLOBAL_ID gid = get_gid_from_fpp_location(from);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) FTK_IE("Invalid from location");
        from_pad = m_pad_info->get_pad_id_by_global_id(gid);
        if (from_pad == -1) {
            ftk_msg_debug("Error - trying to move pad from location %d with gid %d but it's not a pad", from->id(),
                          static_cast<int>(gid));
            FTK_IE("Invalid from location");
        }
    }
    int to_pad = -1;
    if (to != nullptr) {
        const DEV_GLOBAL_ID gid = get_gid_from_fpp_location(to);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) {
            ftk_msg_debug("Error - trying to move pad to FPP_LOCATION %d, which does not have a legal GID ", to->id());
            FTK_IE("Invalid to location");
        }
        to_pad = m_pad_info->get_pad_id_by_global_id(gid);
        if (to_pad == -1) {
            ftk_msg_debug("Error - trying to move pad to location %d with gid %d but it's not a pad", to->id(),
                          static_cast<int>(gid));
            FTK_IE("Invalid to location");
        }
    }
    // The atom must sit at one of the two given pads; an unplaced atom (-1) matches a null from or
    // to.
    if (current != from_pad && current != to_pad) {
        FTK_IE(stl_sprintf("Tried to move atom %d from pad %d to %d, but it is currently at %d",
                           static_cast<int>(atom->get_id()), from_pad, to_pad, current)
                   .c_str());
    }

    // The placer reads the message whenever it asked for one.
    if (message != nullptr) *message = nullptr;
    // A messenger is made only when the caller asked for a message; otherwise msgr.get() passes
    // null.
    std::unique_ptr<FITCC_MSGR> msgr(message != nullptr ? new FITCC_MSGR(m_env) : nullptr);
    bool removed = false;
    // The atom is unassigned only when from_pad is its current pad.
    if (from_pad != -1 && from_pad == current) {
        ++m_num_move_unplace_calls;
        m_fio_mgr->unassign_atom_from_pad(atom, from_pad, false, true);
        removed = true;
    }
    bool result = true;
    if (to_pad != -1) {
        ++m_num_move_place_calls;
        std::string detail;
        result = m_fio_mgr->assign_atom_to_pad(atom, to_pad, false, true, msgr.get(), &detail);
        if (!result) {
            ++m_num_move_place_failures;
            // On failure the atom goes back to from_pad, which must succeed; without a prior
            // removal nothing is restored.
            if (removed) {
                const bool replace_success =
                    m_fio_mgr->assign_atom_to_pad(atom, from_pad, false, true, msgr.get(), nullptr);
                FTK_IE_UNLESS(replace_success);
            }
        }
    }
    // Only the first failure message goes to the caller, who then holds it; any further ones are
    // deleted here.
    if (message != nullptr && !result) {
        FITCC_MSG_VECTOR messages = msgr->take_all_messages();
        if (!messages.empty()) {
            *message = messages.front();
            if (messages.size() > 1) {
                ftk_msg_debug("HACK HACK HACK: deal with %d messages properly", static_cast<int>(messages.size()));
                for (size_t i = 1; i < messages.size(); ++i) delete messages[i];
            }
        }
    }
    return result;
}

void FTK_MODULE_IO::adjust_flexibility(FPP_CELL* cell, int& flexibility) {
    // Only IO clusters with flexibility of at least 2 are passed to the clocks module, which may
    // change the value in place.
    if (cell->type() == IO_CLUSTER && flexibility >= 2 && m_clocks_module != nullptr)
        m_clocks_module->adjust_flexibility(cell, flexibility);
}

// Returns true to keep the IO cluster locked and false to let later IO moves relocate it; each
// check below that finds a reason to keep it returns true at once.
bool FTK_MODULE_IO::lock_placed_cells(FPP_CELL* cell) {
    // With VPR IO moves off, everything stays locked.
    if (!m_vpr_io_moves_enabled) return true;
    FPP_CELL* io = cell->ancestor(IO_CLUSTER);
    if (io == nullptr) return true;
    if (!io->has_requirement(SE_IO)) return true;
    // Only top-level single-ended IO clusters can be released.
    if (io->parent() != nullptr) return true;

    static const FPP_SYMBOL s_clkmux_group = ftk_symbol("CLKMUX_GROUP");
    auto is_clock_output = [&](const FPP_LINK* link) {
        if (link->src() == nullptr || link->src()->type() != s_clkmux_group || m_clocks_module == nullptr) return false;
        // The clock module names the output buffer's data input, as it linked it.
        return link->dst_port() == m_clocks_module->iport_enum_to_symbol(IO_OUTPUT_BUFFER, DB_IPORT_BUFFER_IN, 0).second;
    };
    for (const FPP_LINK* link : io->links()) {
        // A cluster that is the source of any link, or receives a clock output, stays locked.
        if (link->src() == io || is_clock_output(link)) return true;
    }
    // The clustering links a clock into the output buffer's own cell, not into its cluster.
    for (const FPP_CELL* obuf : io->descendants(IO_OUTPUT_BUFFER)) {
        for (const FPP_LINK* link : obuf->links())
            if (is_clock_output(link)) return true;
    }
    // A cluster holding an IO config cell stays locked.
    if (!io->children(get_symbol_by_dev_element_enum(DEV_ELEMENT_IO_CONFIG)).empty()) return true;

    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_oct_enabled = cfg_is_on("ftk_periphery_placement_module_oct_enable", true);
    if (s_oct_enabled) {
        const FPP_SYMBOL oct_cal_block = FPP_SYMBOL::lookup("OCT_CAL_BLOCK");
        FTK_IE_UNLESS_TEXT(oct_cal_block != FPP_NULL, "OCT_CAL_BLOCK != FPP_NULL");
        const FPP_SYMBOL oct_logic_block = FPP_SYMBOL::lookup("OCT_LOGIC_BLOCK");
        FTK_IE_UNLESS_TEXT(oct_logic_block != FPP_NULL, "OCT_LOGIC_BLOCK != FPP_NULL");
        // With the switch on, clusters containing an OCT calibration or logic block stay locked;
        // both symbols must exist.
        if (!io->children(oct_cal_block).empty() || !io->children(oct_logic_block).empty()) return true;
    }
    if (m_debug) ftk_msg_debug("Not locking IO %d (%s)", io->id(), io->cname());
    return false;
}
