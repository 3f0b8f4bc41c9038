// After placement: a clock phase select of a group spanning two sub-banks must be
// clocked from the leveling delay chain group of its own DQS logic block, so it moves
// onto the group's chain of the same kind placed there; then the chains that share one
// location become one atom, and with nothing copied a placed chain left without
// fan-out goes.
#include <map>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_atom_mod.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_msg_location.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_atom_util.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"

namespace {

// True when the location has ldc_group_loc among its ancestors of that location's type. An
// unplaced chain, whose location is null, is never within.
bool ftk_ldc_location_within(const FPP_LOCATION* loc, const FPP_LOCATION* ldc_group_loc) {
    if (loc == nullptr) return false;
    for (const FPP_LOCATION* above : loc->ancestors(ldc_group_loc->type()))
        if (above == ldc_group_loc) return true;
    return false;
}

}  // namespace

// For each placed clock phase select of a DQ group whose span is above one, finds the leveling
// delay chain group location of the select's DQS logic block. A select fed from a chain outside
// that location moves onto the group's chain of the same LDC_TYPE placed inside it. If no such
// chain is placed there, the select waits while a chain of that kind is still unplaced; otherwise
// this is an internal error. Returns true.
bool FTK_MODULE_MINT::rewire_leveling_delay_chains() {
    if (m_arch->dqs_max_subbanks_span_in_group(FTK_DQS_MODE_INVALID) == 1) return true;

    const FPP_SYMBOL LDC_TYPE = ftk_symbol("LDC_TYPE");
    // Fetched only when the first rewire is made.
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = nullptr;
    // A copy: the rewiring edits the netlist under the design's cells.
    const std::vector<FPP_CELL*> cps_cells = m_fpp_design->get_cells(CLK_PHASE_SELECT);
    for (FPP_CELL* cps_cell : cps_cells) {
        FPP_CELL* dq_group = cps_cell->ancestor(DQ_GROUP);
        FPP_LOCATION* cps_loc = cps_cell->location();
        // Selects outside any DQ group, or still unplaced, are left alone.
        if (dq_group == nullptr || cps_loc == nullptr) continue;
        if (m_arch->dqs_max_subbanks_span_in_group(get_dqs_mode_of_dqsxn_group_cell(dq_group)) <= 1) continue;

        const std::vector<FPP_LOCATION*> dqslb_locs = cps_loc->ancestors(DQS_LOGIC_BLOCK);
        // The first DQS_LOGIC_BLOCK ancestor the location reports; one must exist.
        FPP_LOCATION* dqslb_loc = dqslb_locs.empty() ? nullptr : dqslb_locs.front();
        FTK_IE_UNLESS_TEXT(dqslb_loc != NULL, "dqslb_loc");
        FPP_LOCATION* ldc_group_loc = get_ldc_group_for_dqslb(dqslb_loc);
        FTK_IE_UNLESS_TEXT(ldc_group_loc != NULL, "ldc_group_loc");

        CDB_ATOM_NODE* cps_atom = get_atom_from_fpp_cell(cps_cell);
        FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());
        CDB_ATOM_NODE* orig_ldc_atom = get_db_iport_source(cps_atom, DB_IPORT_PHASE_CLKIN);
        FTK_IE_UNLESS(orig_ldc_atom && orig_ldc_atom->is_leveling_delay_chain());
        FPP_CELL* orig_ldc_cell = get_cell_of_atom(orig_ldc_atom);
        FTK_IE_UNLESS(orig_ldc_cell && orig_ldc_cell->type() == LEVELING_DELAY_CHAIN);
        // The current chain must be one of the group's linked chains, which are also where the new
        // chain is sought.
        FTK_IE_UNLESS(link_exists(orig_ldc_cell, dq_group, CLKOUT, CLKIN, true));

        const int cps_id = static_cast<int>(cps_atom->get_id());
        const FPP_LOCATION* orig_ldc_loc = orig_ldc_cell->location();
        // A chain already placed inside the target location needs no change, whether it is an
        // original or a copy.
        if (ftk_ldc_location_within(orig_ldc_loc, ldc_group_loc)) {
            ftk_msg_debug("LDC_REWIRE: CPS %d (cell %d) is already connected to the correct LDC %d (cell %d)", cps_id,
                          cps_cell->id(), static_cast<int>(orig_ldc_atom->get_id()), orig_ldc_cell->id());
            continue;
        }
        ftk_msg_debug("LDC_REWIRE: CPS %d (cell %d) is connected to LDC %d (cell %d), which is %s", cps_id,
                      cps_cell->id(), static_cast<int>(orig_ldc_atom->get_id()), orig_ldc_cell->id(),
                      orig_ldc_loc == nullptr ? "unplaced" : "placed in another bank");

        // Only a chain with the same LDC_TYPE requirement value can take over.
        const FPP_SYMBOL ldc_kind = orig_ldc_cell->requirement(LDC_TYPE).value();
        std::vector<FPP_CELL*> linked_cells;
        get_linked_cells_through_port(dq_group, CLKIN, linked_cells);
        FPP_CELL* new_ldc_cell = nullptr;
        bool found_unplaced = false;
        // The first same-kind candidate placed within the target wins. For example, with candidate
        // A of another kind, B of this kind unplaced and C of this kind inside, C is taken and
        // found_unplaced records B.
        for (FPP_CELL* candidate : linked_cells) {
            if (candidate->requirement(LDC_TYPE).value() != ldc_kind) continue;
            if (ftk_ldc_location_within(candidate->location(), ldc_group_loc)) {
                new_ldc_cell = candidate;
                break;
            }
            if (candidate->location() == nullptr) found_unplaced = true;
        }
        if (new_ldc_cell == nullptr) {
            ftk_msg_debug("LDC_REWIRE:     Cannot find a new LDC to rewire CPS %d (cell %d)", cps_id, cps_cell->id());
            // While a chain of the kind waits for placement, the next pass may find it.
            if (!found_unplaced) FTK_IE("All LDC cells of DQ group are placed, but failed to find an LDC for rewire");
            continue;
        }

        CDB_ATOM_NODE* new_ldc_atom = get_atom_from_fpp_cell(new_ldc_cell);
        FTK_IE_UNLESS_TEXT(new_ldc_atom != NULL, "new_ldc_atom");
        // The original failed the location test, so the chosen chain must be a different atom.
        FTK_IE_UNLESS(new_ldc_atom != orig_ldc_atom);

        std::vector<CDB_ATOM_ITERM*, MEM_STL_ALLOCATOR<CDB_ATOM_ITERM*>> cps_iterms_for_rewire;
        // Every input term the old chain feeds is moved, not only PHASE_CLKIN, so no pin stays on
        // the old chain.
        for (CDB_ATOM_ITERM* iterm : cps_atom->get_input_terms()) {
            if (cdb_is_connected(iterm) && iterm->get_source()->get_my_node() == orig_ldc_atom)
                cps_iterms_for_rewire.push_back(iterm);
        }
        if (amm_atom_mod_util == nullptr) amm_atom_mod_util = ftk_mint_lent_atom_mod_util();
        ftk_msg_debug("LDC_REWIRE:     Rewiring CPS %d (cell %d) to LDC %d (cell %d)", cps_id, cps_cell->id(),
                      static_cast<int>(new_ldc_atom->get_id()), new_ldc_cell->id());
        FTK_IE_UNLESS(amm_atom_mod_util->change_iterms_source(cps_iterms_for_rewire, new_ldc_atom));
    }
    return true;
}

// Chains may merge only when they share one DELAYCTRLIN source, where having no source counts as
// one source. Because the multimap orders its keys, all chains share a source exactly when the
// first key's count equals the cell count. Sources A, A and none give a count of 1 for none
// against 3, and fail. A failure posts one error with a sub-message per chain and returns false;
// an empty list passes.
bool FTK_MODULE_MINT::do_ldc_merge_check(const std::vector<FPP_CELL*>& ldc_cells) const {
    // Keyed by the DLL driving the chain's delay control; unconnected chains first.
    FTK_MULTIMAP<CDB_ATOM_NODE*, CDB_ATOM_NODE*, LESS_PTR_BY_GET_ID<CDB_ATOM_NODE>> dll_to_ldc_mmap;
    for (FPP_CELL* cell : ldc_cells) {
        FTK_IE_UNLESS_TEXT(cell != NULL, "cell");
        CDB_ATOM_NODE* ldc_atom = get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(ldc_atom && ldc_atom->is_leveling_delay_chain());
        dll_to_ldc_mmap.emplace(CUT_ATOM_UTIL::get_atom_via_atom_iterm(ldc_atom, DB_IPORT_DELAYCTRLIN, 0), ldc_atom);
    }
    if (dll_to_ldc_mmap.empty() || dll_to_ldc_mmap.count(dll_to_ldc_mmap.begin()->first) == ldc_cells.size())
        return true;

    MSG_POST* error = MSG_FTK_MODULE_MINT::E::LDC_MERGE_CONFLICT_NO_DLL();
    for (const auto& [dll, ldc] : dll_to_ldc_mmap) {
        FTK_IE_UNLESS(ldc && ldc->is_leveling_delay_chain());
        MSG_POST* sub = dll != nullptr
                            ? MSG_FTK::I::FTK_IPORT_IS_DRIVEN_BY("DELAYCTRLIN", ldc->get_string_hpath(),
                                                                 dll->get_string_hpath())
                            : MSG_FTK::I::FTK_IPORT_IS_NOT_CONNECTED("DELAYCTRLIN", ldc->get_string_hpath());
        cdb_add_msg_location(sub, ldc, false);
        error->add_sub_message(sub);
    }
    error->post();
    return false;
}

// Merges the given chains into one cell after do_ldc_merge_check, and puts the merged atom's id in
// place of the old ids in every saved duplicate group. With delete_unused, the resulting chain,
// which must be placed, is deleted when nothing hangs on its PHASE_CLKOUT. Its id is then struck
// from every group. Returns false only when the merge check fails; an empty list returns true.
bool FTK_MODULE_MINT::merge_ldc_atoms(const std::vector<FPP_CELL*>& ldc_cells, bool delete_unused) {
    if (ldc_cells.empty()) return true;

    // A single chain is kept as it is and only faces the deletion test.
    FPP_CELL* merged_ldc_cell = ldc_cells.front();
    if (ldc_cells.size() > 1) {
        if (!do_ldc_merge_check(ldc_cells)) return false;
        // The ids are taken before merge_atoms, whose result may carry a different atom.
        std::vector<unsigned> merged_ids;
        for (FPP_CELL* cell : ldc_cells) {
            CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
            FTK_IE_UNLESS_TEXT(atom != NULL, "atom");
            merged_ids.push_back(atom->get_id());
            ftk_msg_debug("LDC_MERGE: LDC atom %d (cell %d) is merged", static_cast<int>(atom->get_id()), cell->id());
        }
        merged_ldc_cell = merge_atoms(ldc_cells, nullptr);
        CDB_ATOM_NODE* merged_atom = get_atom_from_fpp_cell(merged_ldc_cell);
        FTK_IE_UNLESS_TEXT(merged_atom != NULL, "merged_atom");
        ftk_msg_debug("LDC_MERGE:        with LDC atom %d (cell %d)", static_cast<int>(merged_atom->get_id()),
                      merged_ldc_cell->id());
        for (const auto& entry : m_ldc_atom_to_dup_group) {
            FTK_DUP_ATOM_GROUP* dup_group = entry.second;
            bool member = false;
            // erase comes first in the test, so every merged id leaves the group. For example,
            // group {5, 6, 9} with merged ids 6 and 7 loses 6, counts as a member, and gains the
            // merged id.
            for (unsigned id : merged_ids) member = dup_group->m_atom_ids.erase(id) > 0 || member;
            if (member) dup_group->m_atom_ids.insert(merged_atom->get_id());
        }
    }

    if (merged_ldc_cell != nullptr && delete_unused) {
        FTK_IE_UNLESS(merged_ldc_cell->type() == LEVELING_DELAY_CHAIN);
        FTK_IE_UNLESS(merged_ldc_cell->location());
        CDB_ATOM_NODE* ldc_atom = get_atom_from_fpp_cell(merged_ldc_cell);
        FTK_IE_UNLESS_TEXT(ldc_atom != NULL && ldc_atom->is_leveling_delay_chain(),
                           "ldc_atom->is_leveling_delay_chain()");
        if (CUT_ATOM_UTIL::get_atoms_via_atom_oterm(ldc_atom, DB_OPORT_PHASE_CLKOUT, 0).empty()) {
            ftk_msg_debug("LDC_MERGE: LDC atom %d (cell %d) is deleted because it is placed and has no fanouts",
                          static_cast<int>(ldc_atom->get_id()), merged_ldc_cell->id());
            // The relink branch of duplicate_ldc_cells fails on a saved chain that has no cell, so
            // the deleted atom is taken out of every group.
            for (const auto& entry : m_ldc_atom_to_dup_group) entry.second->m_atom_ids.erase(ldc_atom->get_id());
            AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_mint_lent_atom_mod_util();
            // A refused delete is an internal error.
            FTK_IE_UNLESS(amm_atom_mod_util->delete_atom(ldc_atom));
        }
    }
    return true;
}
