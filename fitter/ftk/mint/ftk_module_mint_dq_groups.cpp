/*
 * Turns the DQ groups formed by DQ_GROUPING_UTILITY into DQ_GROUP cells of the design.
 * create_dq_groups runs three steps in order (grouping, publishing, clustering the remaining
 * atoms) and stops at the first that fails, then checks that every DQS logic block has a DQ_GROUP
 * ancestor. publish_groups_to_fpp makes one cell per group id and fills it with the group's I/O
 * clusters. It then fixes the group's DQS mode from the pad counts and the user's setting and adds
 * the mode and pad-id requirements. A second pass adds the logic blocks and names each cell after
 * its first block plus the mode, and a last pass links delay chains, the DLL and the offset
 * control to each group cell.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_dq_grouping.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_design.h"
#include "host/gen/gen.h"

bool FTK_MODULE_MINT::create_dq_groups() {
    // publish_groups_to_fpp appends every group cell it creates to m_dqs_xn_cells and later walks
    // all of it, so the list must start empty.
    FTK_IE_UNLESS(m_dqs_xn_cells.empty());
    FITCC_MSGR msgr(m_env);
    DQ_GROUPING_UTILITY grouping(*this, m_dqslb_cells, msgr);
    // The && short-circuits: publishing is skipped when the grouping fails, and clustering the
    // leftover atoms is skipped when publishing fails.
    bool ok = grouping.do_grouping() && publish_groups_to_fpp(grouping) && process_remaining_unclustered_atoms();
    if (ok) {
        std::string first_error;
        // Every block still outside a DQ_GROUP is dumped to the debug log; one with atoms gets a
        // user error, and one without atoms becomes an internal error.
        for (FPP_CELL* dqslb : m_dqslb_cells) {
            if (dqslb->ancestor(DQ_GROUP) != nullptr) continue;
            const std::string error = stl_sprintf("DQS Logic Block %s (id=%d) was not clustered into a DQ_GROUP cell",
                                                  dqslb->cname(), dqslb->id());
            ftk_msg_debug("%s", std::string(55, '~').c_str());
            ftk_msg_debug("%s", error.c_str());
            ftk_msg_debug("Printing DQSLB: %s (id=%d)", dqslb->cname(), dqslb->id());
            write_fpp_to_vdebug(dqslb);
            ftk_msg_debug("Printing Children:");
            for (FPP_CELL* child : dqslb->children()) write_fpp_to_vdebug(child);
            if (dqslb->children().empty()) ftk_msg_debug("\tDQLSB has no children\n");
            // A block made for atoms that reach no pin of a group (a clock phase select
            // clocking only core registers, say) is the design's; one without atoms is ours.
            if (post_dqs_logic_without_group(dqslb)) {
                // The user error is already posted, so this block adds no internal error.
                ok = false;
                continue;
            }
            if (first_error.empty()) first_error = error;
        }
        // Only the text of the first atom-less block reaches FTK_IE, and only after all blocks
        // have been dumped.
        if (!first_error.empty()) {
            FTK_IE(first_error.c_str());
            ok = false;
        }
    }
    // Posted on failure too, so messages gathered during grouping are never dropped.
    msgr.post();
    return ok;
}

// Collects the atoms of the block's used descendants. With none it returns false and posts
// nothing; otherwise it posts one error, names it after the atom with the lowest id and lists
// every atom's location.
bool FTK_MODULE_MINT::post_dqs_logic_without_group(FPP_CELL* dqslb) {
    std::vector<CDB_ATOM_NODE*> atoms;
    for (FPP_CELL* cell : dqslb->descendants(FPP_NULL)) {
        if (cell->payload() == FPP_UNUSED_CELL_PAYLOAD) continue;
        if (CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell)) atoms.push_back(atom);
    }
    if (atoms.empty()) return false;
    // Sorting by id keeps the message stable from run to run and puts the lowest id first.
    std::sort(atoms.begin(), atoms.end(),
              [](const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) { return a->get_id() < b->get_id(); });
    MSG_E* error = MSG_FTK_MODULE_MINT::E::DQS_LOGIC_WITHOUT_GROUP(atoms.front()->get_string_hpath());
    for (const CDB_ATOM_NODE* atom : atoms) error->add_atom_location(atom->get_id(), atom->get_string_hpath());
    error->post();
    return true;
}

bool FTK_MODULE_MINT::publish_groups_to_fpp(DQ_GROUPING_UTILITY& grouping) {
    std::map<int, FPP_CELL*> group_cells;
    std::vector<FPP_CELL*> cells;
    // The ids come in ascending order, so the cells are created and named DQ_GROUP_0, DQ_GROUP_3,
    // ... in that order.
    for (int idxn : grouping.get_xn_group_ids()) {
        FTK_IE_UNLESS(idxn > FTK_UNASSIGNED_XN_GROUP_ID);
        FPP_CELL* dqgroup_cell = create_cell(DQ_GROUP, stl_sprintf("DQ_GROUP_%d", idxn));
        FTK_IE_UNLESS(dqgroup_cell);
        m_dqs_xn_cells.push_back(dqgroup_cell);
        group_cells[idxn] = dqgroup_cell;

        // get_io_clusters replaces the contents of cells, so the vector is reused from group to
        // group without clearing.
        grouping.get_io_clusters(idxn, cells);
        bool has_cq_b = false;
        for (FPP_CELL* io_cluster : cells) {
            if (m_debug) ftk_msg_debug("\tAdding DQ %s", io_cluster->cname());
            dqgroup_cell->add_child(io_cluster);
            if (is_io_cluster_cq_b(io_cluster)) has_cq_b = true;
        }

        const FTK_DQS_MODE user_dqs_mode = grouping.get_dqs_mode_specified_by_user(dqgroup_cell);
        // The smallest mode the pad counts allow, or FTK_DQS_MODE_INVALID when no mode of the
        // architecture fits.
        FTK_DQS_MODE auto_dqs_mode = get_dqs_mode_by_num_pads(dqgroup_cell, nullptr);
        // CQn pads exist from the x8/x9 groups up.
        if (auto_dqs_mode == FTK_DQS_MODE_X4 && has_cq_b) auto_dqs_mode = FTK_DQS_MODE_X9;
        FTK_DQS_MODE mode = auto_dqs_mode;
        if (user_dqs_mode != FTK_DQS_MODE_INVALID) {
            ftk_msg_debug("FTK_MODULE_MINT: User manually specified DQS Mode of %s for DQ_GROUP: %s",
                          m_arch->user_dqs_mode_names(user_dqs_mode), dqgroup_cell->cname());
            // A user mode at or above the automatic one is kept. A smaller one fails with a size
            // error, unless the option ftk_module_mint_auto_increase_dq_group_size is on, in which
            // case the automatic mode stands.
            if (user_dqs_mode >= auto_dqs_mode) {
                mode = user_dqs_mode;
            } else if (!cfg_is_on("ftk_module_mint_auto_increase_dq_group_size", false)) {
                post_dq_group_exceeded_error_message(dqgroup_cell, user_dqs_mode);
                return false;
            } else {
                ftk_msg_debug("FTK_MODULE_MINT: Warning: Overriding user setting of %s with smallest legal size of %s",
                              m_arch->user_dqs_mode_names(user_dqs_mode), m_arch->user_dqs_mode_names(auto_dqs_mode));
            }
        }
        FTK_IE_UNLESS_TEXT(mode != FTK_DQS_MODE_INVALID, "user_dqs_mode != FTK_DQS_MODE_INVALID");
        // Reached when no mode fits the pads and no user mode replaced the invalid one.
        if (mode == FTK_DQS_MODE_INVALID) return false;
        // The size requirement (one cell of the mode's DQS type) that
        // get_dqs_mode_of_dqsxn_group_cell reads back in the next loop.
        dqgroup_cell->add_requirement(FPP_REQUIREMENT(get_dqs_cell_type_from_dqs_enum(mode), FPP_NULL, 1, 0));

        // Runs only after the mode is known: the strobe and CQn clusters each get the mode's
        // symbol, and the group gets one requirement per pad, carrying the pad's id.
        for (FPP_CELL* io_cluster : cells) {
            // A one-pad cluster yields only a positive-pad requirement; a two-pad cluster yields
            // both.
            const auto add_pad_ids = [this, dqgroup_cell, io_cluster](FPP_SYMBOL pos_id, FPP_SYMBOL neg_id) {
                FPP_CELL* pos_pad = nullptr;
                FPP_CELL* neg_pad = nullptr;
                get_pad_cells_from_io_cluster(io_cluster, &pos_pad, &neg_pad);
                if (pos_pad != nullptr) dqgroup_cell->add_requirement(FPP_REQUIREMENT(pos_id, FPP_SYMBOL(pos_pad->id()), 1, 0));
                if (neg_pad != nullptr) dqgroup_cell->add_requirement(FPP_REQUIREMENT(neg_id, FPP_SYMBOL(neg_pad->id()), 1, 0));
            };
            if (is_io_cluster_dqs(io_cluster)) {
                io_cluster->add_requirement(FPP_REQUIREMENT(get_dqs_symbol_by_mode(mode), FPP_NULL, 1, 0));
                add_pad_ids(DQS_IO_ID_POS, DQS_IO_ID_NEG);
            }
            if (is_io_cluster_cq_b(io_cluster)) {
                io_cluster->add_requirement(FPP_REQUIREMENT(get_cqb_symbol_by_mode(mode), FPP_NULL, 1, 0));
                add_pad_ids(CQB_IO_ID_POS, CQB_IO_ID_NEG);
            }
        }
    }

    // Second pass: the logic blocks join the group cells created above. Groups without blocks keep
    // their plain DQ_GROUP_<id> name.
    for (int idxn : grouping.get_xn_group_ids()) {
        FTK_IE_UNLESS(idxn > FTK_UNASSIGNED_XN_GROUP_ID);
        grouping.get_dqs_logic_blocks(idxn, cells);
        if (cells.empty()) continue;
        const std::map<int, FPP_CELL*>::const_iterator found = group_cells.find(idxn);
        // group_cells holds an entry for each id of the first loop, so a miss means the id set
        // changed between the two calls.
        if (found == group_cells.end()) {
            FTK_IE("Design has DQSLB without and DQS I/Os.  Should check earlier in flow");
            return false;
        }
        FPP_CELL* dqgroup_cell = found->second;
        for (FPP_CELL* dqslb_cell : cells) {
            FTK_IE_UNLESS(dqslb_cell && dqslb_cell->type() == DQS_LOGIC_BLOCK);
            dqgroup_cell->add_child(dqslb_cell);
            // The cell takes the first block's name, and the mode's name is appended below; a
            // block named B in an x9 group gives B plus the x9 mode name.
            if (dqslb_cell == cells.front()) dqgroup_cell->set_name(dqslb_cell->name());
        }
        const FTK_DQS_MODE mode = get_dqs_mode_of_dqsxn_group_cell(dqgroup_cell);
        FTK_IE_UNLESS(mode != FTK_DQS_MODE_INVALID);
        dqgroup_cell->set_name(dqgroup_cell->name() + m_arch->dqs_mode_names(mode));
    }

    // Last pass: connects each group cell to the clock and delay-control sources its members use
    // in the netlist.
    for (FPP_CELL* dqgroup_cell : m_dqs_xn_cells) {
        for (FPP_CELL* cps : dqgroup_cell->descendants(CLK_PHASE_SELECT)) {
            CDB_ATOM_NODE* cps_atom = get_atom_from_fpp_cell(cps);
            FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());
            // The leveling delay chain that feeds the phase select's PHASE_CLKIN. link_exists
            // keeps one CLKOUT-to-CLKIN link per chain even when several phase selects share it.
            CDB_ATOM_NODE* ldc_atom = get_db_iport_source(cps_atom, DB_IPORT_PHASE_CLKIN);
            FTK_IE_UNLESS(ldc_atom && ldc_atom->is_leveling_delay_chain());
            FPP_CELL* ldc = get_cell_of_atom(ldc_atom);
            FTK_IE_UNLESS(ldc && ldc->type() == LEVELING_DELAY_CHAIN);
            if (!link_exists(ldc, dqgroup_cell, CLKOUT, CLKIN, true)) {
                FPP_LINK::create(ldc, CLKOUT, dqgroup_cell, CLKIN, std::vector<FPP_SYMBOL>());
            }
        }

        // All DQS delay chains of a group must take their delay control from one DLL and their
        // offset from one offset control. The first one found fixes each, and a different one
        // later is an internal error.
        FPP_CELL* dll = nullptr;
        FPP_CELL* dll_offset_ctrl = nullptr;
        for (FPP_CELL* dqs_dc : dqgroup_cell->descendants(DQS_DELAY_CHAIN)) {
            CDB_ATOM_NODE* dqs_dc_atom = get_atom_from_fpp_cell(dqs_dc);
            FTK_IE_UNLESS(dqs_dc_atom && dqs_dc_atom->is_dqs_delay_chain());
            if (CDB_ATOM_NODE* dll_atom =
                    get_atom_via_atom_iterm_oterm(dqs_dc_atom, DB_IPORT_DELAYCTRLIN, DB_OPORT_DLL_DELAYCTRLOUT)) {
                FPP_CELL* temp = get_cell_of_atom(dll_atom);
                if (dll == nullptr) {
                    FTK_IE_UNLESS_TEXT(temp && temp->type() == DLL, "temp->type() == DLL");
                    dll = temp;
                }
                FTK_IE_UNLESS(dll == temp);
            }
            if (CDB_ATOM_NODE* offset_atom =
                    get_atom_via_atom_iterm_oterm(dqs_dc_atom, DB_IPORT_OFFSETCTRLIN, DB_OPORT_OFFSETCTRLOUT)) {
                FPP_CELL* temp = get_cell_of_atom(offset_atom);
                if (dll_offset_ctrl == nullptr) {
                    FTK_IE_UNLESS_TEXT(temp && temp->type() == DLL_OFFSET_CTRL, "temp->type() == DLL_OFFSET_CTRL");
                    dll_offset_ctrl = temp;
                }
                FTK_IE_UNLESS(dll_offset_ctrl == temp);
            }
        }
        if (dll != nullptr) create_link_unless_exists(dll, DELAYCTRL, dqgroup_cell, DELAYCTRL);
        if (dll_offset_ctrl != nullptr) create_link_unless_exists(dll_offset_ctrl, OFFSETCTRL, dqgroup_cell, OFFSETCTRL);
    }
    return true;
}
