// After every constraint propagation and every placement: the netlist is rewritten to
// fit where the memory-interface cells went. Steps that always run are ANDed into the
// result, so that one failed rewrite does not leave the others undone.
#include <map>
#include <set>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_logdb_merge_log.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_order.h"

namespace {

using FTK_MINT_LOC_TO_DQSLB_MMAP = std::multimap<FPP_LOCATION*, FPP_CELL*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>,
                                                 MEM_STL_ALLOCATOR<std::pair<FPP_LOCATION* const, FPP_CELL*>>>;
using FTK_MINT_LOC_SET = std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*>>;

}  // namespace

bool FTK_MODULE_MINT::post_process_legal_placement() {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT::post_process_legal_placement");
    bool result = true;
    // These two flags gate the steps that need a final placement: deleting chains without fan-out,
    // the FIFO bypass, the second placement request and the DRC checks.
    bool all_dqslbs_placed = true;
    bool duplicated = false;

    for (FPP_CELL* dqslb_cell : m_dqslb_cells) {
        FTK_IE_UNLESS(dqslb_cell);
        // An unplaced block is skipped rather than failed; it only clears all_dqslbs_placed.
        if (dqslb_cell->location() == nullptr) {
            all_dqslbs_placed = false;
            continue;
        }
        const bool bus_width_set = do_post_process_set_cga_dqs_bus_width(*dqslb_cell);
        const bool pad_info_set = do_post_process_set_cga_dq_pad_info(*dqslb_cell);
        // Unlike the later steps, the first failing block ends this loop, so blocks after it are
        // not visited.
        if (!bus_width_set || !pad_info_set) {
            result = false;
            break;
        }
    }

    // Blocks of one group that share a location each get their own copy of the logic
    // driving their I/Os.
    for (FPP_CELL* dq_group_cell : m_dqs_xn_cells) {
        FTK_IE_UNLESS(dq_group_cell);
        FTK_MINT_LOC_TO_DQSLB_MMAP dqslbs_by_loc;
        bool all_children_placed = true;
        for (FPP_CELL* dqslb_cell : dq_group_cell->children(DQS_LOGIC_BLOCK)) {
            FTK_IE_UNLESS(dqslb_cell);
            // The multimap keeps blocks with the same location next to each other, ordered by
            // location id. A null location is still inserted, but the whole group is then skipped,
            // so the loop below never sees it.
            dqslbs_by_loc.emplace(dqslb_cell->location(), dqslb_cell);
            if (dqslb_cell->location() == nullptr) all_children_placed = false;
        }
        // A group with any unplaced block gets no duplication in this pass.
        if (!all_children_placed) continue;
        for (auto it = dqslbs_by_loc.begin(); it != dqslbs_by_loc.end();) {
            FPP_LOCATION* dqslb_loc = it->first;
            FTK_IE_UNLESS(dqslb_loc);
            std::vector<FPP_CELL*> dqslb_cells_for_dup_operations;
            // Collects one run of equal keys. For example, four blocks on two locations, two on
            // each, give two calls with two cells each.
            for (; it != dqslbs_by_loc.end() && it->first == dqslb_loc; ++it) {
                dqslb_cells_for_dup_operations.push_back(it->second);
            }
            FTK_IE_UNLESS(!dqslb_cells_for_dup_operations.empty());
            // duplicated is passed by reference and may be set here; it later asks for the second
            // placement and holds back the steps that need a final placement.
            result = do_post_process_atom_dup_operations(dqslb_cells_for_dup_operations, duplicated) && result;
        }
    }

    result = rewire_leveling_delay_chains() && result;

    for (FPP_CELL* dq_group_cell : m_dqs_xn_cells) {
        FTK_IE_UNLESS(dq_group_cell);
        result = do_post_process_io_clk_divider_chaining(*dq_group_cell) && result;
    }

    // The clock-buffer merge, the chain merge and the level-mux step run only while nothing
    // earlier has failed.
    if (result) {
        if (m_allow_phy_clkbuf_merge) {
            if (!commonize_phy_clkbuf_fanins()) {
                result = false;
            } else {
                FTK_LOGDB_MERGE_LOG merge_log;
                // The merge log stays local and is dropped when this block ends.
                merge_atoms_with_custom_checker(PHY_CLKBUF, nullptr, &merge_log, nullptr, false);
            }
        }
        if (result) {
            // A chain without fan-out may go only once nothing will be placed again.
            const bool delete_unused_ldcs = all_dqslbs_placed && !duplicated;
            for (FPP_LOCATION* ldc_loc : m_ldc_locs) {
                FTK_IE_UNLESS(ldc_loc && ldc_loc->type() == LEVELING_DELAY_CHAIN);
                result = merge_ldc_atoms(ldc_loc->get_cells(), delete_unused_ldcs) && result;
            }
        }
        // Without a level-mux manager, this step counts as passed.
        if (result) result = m_lvl_mux_mgr != nullptr ? m_lvl_mux_mgr->do_post_process_lvl_mux_ops(m_fpp_design) : true;
    }

    // Runs whether or not the earlier steps failed.
    result = do_post_process_add_cmd_merge_ops() && result;

    if (m_arch->has_hard_phy() && all_dqslbs_placed && !duplicated) {
        result = do_post_process_lfifo_bypass() && result;
    }

    if (result) {
        // The copies need cells and locations of their own: the whole periphery is placed again.
        if (duplicated) FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->request_second_placement();
        // The DRC checks run only once every block has a location.
        if (all_dqslbs_placed) result = do_post_placement_drc_checks();
    }
    return result;
}

// Merges the clock phase select cells of command groups that share a location. It then frees the
// duplication groups of the atoms the merge removed. The method always returns true; broken
// expectations go through FTK_IE_UNLESS instead.
bool FTK_MODULE_MINT::do_post_process_add_cmd_merge_ops() {
    // A set, so a location reached from several command groups is merged once.
    FTK_MINT_LOC_SET cps_locs;
    for (FPP_CELL* add_cmd_cell : m_fpp_design->get_cells(ADD_CMD_GROUP)) {
        FPP_CELL* cps_cell = add_cmd_cell->contained_cell(CLK_PHASE_SELECT);
        FTK_IE_UNLESS(cps_cell);
        if (cps_cell->location() != nullptr) cps_locs.insert(cps_cell->location());
    }
    for (FPP_LOCATION* cps_loc : cps_locs) {
        FTK_IE_UNLESS(cps_loc);
        const std::vector<FPP_CELL*> cps_cells = cps_loc->get_cells();
        // A location holding one cell has nothing to merge with.
        if (cps_cells.size() < 2) continue;
        merge_atoms(cps_cells, nullptr);
        // The atoms merged away take their duplication groups with them.
        for (FPP_CELL* cps_cell : cps_cells) {
            const unsigned atom_id = static_cast<unsigned>(cps_cell->payload());
            // An atom still found in the netlist survived the merge and keeps its group. If three
            // cells merge into one, the other two atoms lose their groups.
            if (m_fitcc_design->get_cdb_atom_node(static_cast<int>(atom_id)) != nullptr) continue;
            auto query = m_cps_atom_to_dup_group.find(atom_id);
            FTK_IE_UNLESS(query != m_cps_atom_to_dup_group.end());
            FTK_DUP_ATOM_GROUP* cps_dup_atom_group = query->second;
            FTK_IE_UNLESS(cps_dup_atom_group);
            // Only a group that holds nothing but this original atom may be deleted.
            FTK_IE_UNLESS(cps_dup_atom_group->size() == 1 && cps_dup_atom_group->is_orig(atom_id));
            delete cps_dup_atom_group;
            m_cps_atom_to_dup_group.erase(query);
        }
    }
    return true;
}
