// Copies of the leveling delay chains of DQ groups that may span two sub-banks, so that
// the placer finds a chain for each sub-bank. The netlist keeps the copies; every later
// design build links them to their group again from the saved duplicate groups, since
// no netlist connection ties a copy to the group's clock phase selects.
#include <algorithm>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_port_types.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// The atom's id as an int; a null atom is an internal error.
int ftk_atom_id_of(const CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS_TEXT(atom, "atom");
    return static_cast<int>(atom->get_id());
}

}  // namespace

// Returns at once when the architecture reports a span of one for FTK_DQS_MODE_INVALID. The first
// call clones the leveling delay chains of each spanning DQ group and saves them in a duplicate
// group keyed by the group's pad atom id. m_ldc_duplication_done then sends every later call down
// the relink branch.
bool FTK_MODULE_MINT::duplicate_ldc_cells() {
    if (m_arch->dqs_max_subbanks_span_in_group(FTK_DQS_MODE_INVALID) == 1) return true;

    // Each saved pad and chain must still have a cell, looked up with its atom id as payload.
    // Chains already linked by netlist connections are struck off the group's linked list, and the
    // rest are linked again. Any linked chain left over is unknown to the saved group and is an
    // internal error.
    if (m_ldc_duplication_done) {
        for (const auto& [pad_atom_id, dup_group] : m_ldc_atom_to_dup_group) {
            const int pad_id = static_cast<int>(pad_atom_id);
            FPP_CELL* pad_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(pad_atom_id));
            if (pad_cell == nullptr) {
                ftk_msg_debug("LDC_DUP: Pad %d is removed during FPP placement", pad_id);
                FTK_IE("I/O pad atom is removed during FPP placement");
                continue;
            }
            FTK_IE_UNLESS(pad_cell->type() == IO_PAD);
            FPP_CELL* dq_group = pad_cell->ancestor(DQ_GROUP);
            FTK_IE_UNLESS(dq_group);
            std::vector<FPP_CELL*> linked_ldc_cells;
            get_linked_cells_through_port(dq_group, CLKIN, linked_ldc_cells);
            for (unsigned ldc_atom_id : dup_group->m_atom_ids) {
                const int ldc_id = static_cast<int>(ldc_atom_id);
                FPP_CELL* dup_ldc_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(ldc_atom_id));
                if (dup_ldc_cell == nullptr) {
                    ftk_msg_debug("LDC_DUP: Pad %d (DQ group %d): LDC atom %d is removed during FPP placement", pad_id,
                                  dq_group->id(), ldc_id);
                    FTK_IE("LDC dup out of sync");
                    continue;
                }
                FTK_IE_UNLESS(dup_ldc_cell->type() == LEVELING_DELAY_CHAIN);
                if (link_exists(dup_ldc_cell, dq_group, CLKOUT, CLKIN, true)) {
                    ftk_msg_debug("LDC_DUP: Pad %d (DQ group %d): Link from LDC atom %d (cell %d) is discovered from "
                                  "netlist connections",
                                  pad_id, dq_group->id(), ldc_id, dup_ldc_cell->id());
                    const auto ldc_it = std::find(linked_ldc_cells.begin(), linked_ldc_cells.end(), dup_ldc_cell);
                    FTK_IE_UNLESS(ldc_it != linked_ldc_cells.end());
                    linked_ldc_cells.erase(ldc_it);
                } else {
                    ftk_msg_debug("LDC_DUP: Pad %d (DQ group %d): Link from LDC atom %d (cell %d) is reconnected using "
                                  "saved information",
                                  pad_id, dq_group->id(), ldc_id, dup_ldc_cell->id());
                    FPP_LINK::create(dup_ldc_cell, CLKOUT, dq_group, CLKIN, std::vector<FPP_SYMBOL>());
                }
            }
            if (linked_ldc_cells.empty()) continue;
            for (FPP_CELL* cell : linked_ldc_cells) {
                ftk_msg_debug("LDC_DUP: Pad %d (DQ group %d): LDC %d (cell %d) is linked but is missing from LDC dup",
                              pad_id, dq_group->id(), static_cast<int>(cell->payload()), cell->id());
            }
            FTK_IE("Not all linked LDC atoms are captured by LDC dup");
        }
        return true;
    }

    // The first call starts from an empty map, since one duplicate group is made per pad.
    FTK_IE_UNLESS(m_ldc_atom_to_dup_group.empty());
    for (FPP_CELL* dq_group : m_fpp_design->get_cells(DQ_GROUP)) {
        // The span depends on the group's DQS mode; a group with a span of one gets neither copies
        // nor a saved group.
        const int span = m_arch->dqs_max_subbanks_span_in_group(get_dqs_mode_of_dqsxn_group_cell(dq_group));
        if (span == 1) continue;

        // The DQS pad, or else any pad in the group, names the saved group; later calls find its
        // cell again by this id.
        FPP_CELL* pad_cell = get_dqs_pad_cell(dq_group);
        if (pad_cell == nullptr) pad_cell = dq_group->contained_cell(IO_PAD);
        CDB_ATOM_NODE* pad_atom = pad_cell != nullptr ? get_atom_from_fpp_cell(pad_cell) : nullptr;
        FTK_IE_UNLESS(pad_atom && pad_atom->is_io_pad());
        const unsigned pad_atom_id = pad_atom->get_id();

        // The set holds each chain once, even when it feeds several clock phase selects. For
        // example, four selects fed by two chains with a span of 2 give two originals and two
        // clones, so one group holds four ids.
        FTK_ATOM_SET ldc_atoms;
        for (FPP_CELL* cps_cell : dq_group->descendants(CLK_PHASE_SELECT)) {
            CDB_ATOM_NODE* cps_atom = get_atom_from_fpp_cell(cps_cell);
            FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());
            CDB_ATOM_NODE* ldc_atom = get_db_iport_source(cps_atom, DB_IPORT_PHASE_CLKIN);
            FTK_IE_UNLESS(ldc_atom && ldc_atom->is_leveling_delay_chain());
            ldc_atoms.insert(ldc_atom);
        }

        FTK_DUP_ATOM_GROUP* dup_group = nullptr;
        // The first chain the set yields becomes the group's original; the rest join as plain
        // members.
        for (CDB_ATOM_NODE* ldc_atom : ldc_atoms) {
            FPP_CELL* ldc_cell = get_cell_of_atom(ldc_atom);
            FTK_IE_UNLESS(ldc_cell && ldc_cell->type() == LEVELING_DELAY_CHAIN);
            // Each original must already be linked to the group's CLKIN.
            FTK_IE_UNLESS(link_exists(ldc_cell, dq_group, CLKOUT, CLKIN, true));
            if (dup_group == nullptr) {
                // A second DQ group resolving to the same pad atom would overwrite a saved group,
                // so it is an internal error.
                FTK_IE_UNLESS(m_ldc_atom_to_dup_group.find(pad_atom_id) == m_ldc_atom_to_dup_group.end());
                dup_group = new FTK_DUP_ATOM_GROUP(ldc_atom->get_id());
                m_ldc_atom_to_dup_group[pad_atom_id] = dup_group;
            } else {
                dup_group->m_atom_ids.insert(static_cast<unsigned>(ftk_atom_id_of(ldc_atom)));
            }
            ftk_msg_debug("LDC_DUP: Pad %d (DQ group %d): Original LDC atom %d (cell %d)", static_cast<int>(pad_atom_id),
                          dq_group->id(), ftk_atom_id_of(ldc_atom), ldc_cell->id());
            // span - 1 clones per chain, so with the original there are span chains of each.
            for (int copy = 1; copy < span; ++copy) {
                FPP_CELL* new_ldc_cell = clone_cell(ldc_cell);
                FPP_LINK::create(new_ldc_cell, CLKOUT, dq_group, CLKIN, std::vector<FPP_SYMBOL>());
                CDB_ATOM_NODE* new_ldc_atom = get_atom_from_fpp_cell(new_ldc_cell);
                FTK_IE_UNLESS(new_ldc_atom && new_ldc_atom->is_leveling_delay_chain());
                dup_group->m_atom_ids.insert(static_cast<unsigned>(ftk_atom_id_of(new_ldc_atom)));
                ftk_msg_debug("LDC_DUP: Pad %d (DQ group %d): Duplicated LDC atom %d (cell %d)",
                              static_cast<int>(pad_atom_id), dq_group->id(), ftk_atom_id_of(new_ldc_atom),
                              new_ldc_cell->id());
            }
        }
    }
    // Set only after all groups are done, so a later call relinks instead of cloning again.
    m_ldc_duplication_done = true;
    return true;
}
