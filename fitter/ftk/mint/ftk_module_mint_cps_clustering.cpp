// Which DQS logic block a clock phase select belongs to, and the DQS configuration that
// programs the block. The evidence, in order of trust: the configuration driving the
// select, the atoms it clocks, and the block of its zero-phase partner.
#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cut/cut_atom_util.h"
#include "host/fpp/fpp_cell.h"

// Picks the select's block in this order: the block found through its DQS configuration, then the
// one found through its fanout, then, if allowed, the block of its zero-phase partner. If none is
// found, a new block is created. If the first two sources both give a block and they differ, that
// is an internal error. The select joins the leveling mux path of the chosen block. Returns true
// only when a new block was created.
bool FTK_MODULE_MINT::cluster_cps_cell(FPP_CELL* cps_cell, bool allow_zero_phase_partner) {
    FTK_IE_UNLESS(cps_cell && cps_cell->type() == CLK_PHASE_SELECT);
    FPP_CELL* by_dqs_config = find_dqslb_for_cps_by_dqsconfig(cps_cell);
    FPP_CELL* by_fanout = find_dqslb_for_cps_by_fanout(cps_cell);
    if (by_dqs_config != nullptr && by_fanout != nullptr && by_dqs_config != by_fanout) {
        ftk_msg_debug("Error: Can't tell if clock_phase_select atom id=%d belongs in DQSLB %s (ID=%d) or %s (ID=%d)",
                      static_cast<int>(cps_cell->payload()), by_dqs_config->cname(), by_dqs_config->id(),
                      by_fanout->cname(), by_fanout->id());
        FTK_IE("CPS in inconsistent DQSLBs");
    }

    bool created = false;
    FPP_CELL* dqslb = by_dqs_config != nullptr ? by_dqs_config : by_fanout;
    if (dqslb == nullptr && allow_zero_phase_partner) dqslb = get_dqslb_cell(get_cps_partner_for_zero_phase(cps_cell));
    if (dqslb == nullptr) {
        dqslb = create_new_dqslb_cell();
        created = true;
    }
    add_cell_to_leveling_mux_path(cps_cell, dqslb);
    return created;
}

// Walks from the select's input-side DQS configuration to its cell, then to the parent scan-chain
// path, then to the parent block, and requires exactly that nesting. Returns null when no
// configuration drives the select or when the configuration has no cell yet.
FPP_CELL* FTK_MODULE_MINT::find_dqslb_for_cps_by_dqsconfig(FPP_CELL* cps_cell) const {
    FTK_IE_UNLESS(cps_cell && cps_cell->type() == CLK_PHASE_SELECT);
    CDB_ATOM_NODE* cps_atom = get_atom_from_fpp_cell(cps_cell);
    FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());

    CDB_ATOM_NODE* dqs_config_atom = get_dqs_config_from_inputs(cps_atom);
    if (dqs_config_atom == nullptr) return nullptr;
    FPP_CELL* dqslb_dqs_config_cell = get_cell_of_atom(dqs_config_atom);
    if (dqslb_dqs_config_cell == nullptr) return nullptr;

    FTK_IE_UNLESS(dqslb_dqs_config_cell->type() == DQS_CONFIG);
    FPP_CELL* ip_scan_chain_cell = dqslb_dqs_config_cell->parent();
    FTK_IE_UNLESS(ip_scan_chain_cell && ip_scan_chain_cell->type() == DQSLB_IP_SCAN_CHAIN_CONTROL_PATH);
    FPP_CELL* dqslb = ip_scan_chain_cell->parent();
    FTK_IE_UNLESS(dqslb && dqslb->type() == DQS_LOGIC_BLOCK);
    return dqslb;
}

// Each destination reached through the select's phase clock output votes for a block. Postamble
// destinations vote with the blocks of the other selects that clock them. Other destinations vote
// with the nearest block of their cell; an atom without a cell votes through its dynamic OCT path
// or, for an LFIFO, through the read FIFO it enables. Conflicting votes are an internal error.
// Destinations that give no vote fall back to the block of the postamble members.
FPP_CELL* FTK_MODULE_MINT::find_dqslb_for_cps_by_fanout(FPP_CELL* cps_cell) {
    FTK_IE_UNLESS(cps_cell && cps_cell->type() == CLK_PHASE_SELECT);
    CDB_ATOM_NODE* cps_atom = get_atom_from_fpp_cell(cps_cell);
    FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());

    FTK_MINT_ATOM_LIST dests;
    get_oport_dests_if_any(dests, cps_atom, DB_OPORT_PHASE_CLKOUT);
    // A cell counts as postamble when it is an enable control or when it lies anywhere under a
    // VFIFO path.
    const auto is_postamble_type = [this](const FPP_CELL* cell) {
        return cell != nullptr && (cell->type() == DQS_ENABLE_CTRL || cell->ancestor(DQSLB_VFIFO_PATH) != nullptr);
    };

    // A select that clocks one postamble atom of a block answers for all of them: the
    // block's other enable controls, VFIFOs and their DDIO outputs join the destinations.
    FTK_ATOM_SET postamble_atoms;
    FPP_CELL* postamble_parent_dqslb = nullptr;
    // The postamble expansion runs only on architectures that have a VFIFO path.
    if (m_arch->has_vfifo_path()) {
        for (CDB_ATOM_NODE* atom : dests) {
            FTK_IE_UNLESS(atom);
            FPP_CELL* dst_cell = get_cell_of_atom(atom);
            if (!is_postamble_type(dst_cell)) continue;
            FPP_CELL* tmp_dqslb = dst_cell->ancestor(DQS_LOGIC_BLOCK);
            FTK_IE_UNLESS(tmp_dqslb);
            // All postamble destinations must lie in one block; only the first one found triggers
            // the expansion.
            if (postamble_parent_dqslb != nullptr) {
                FTK_IE_UNLESS(postamble_parent_dqslb == tmp_dqslb);
                continue;
            }
            std::vector<FPP_CELL*> postamble_cells;
            const std::vector<FPP_CELL*> postamble_paths = tmp_dqslb->children(DQSLB_POSTAMBLE_PATH);
            // A block may hold at most one postamble path and at most one VFIFO path.
            if (postamble_paths.size() > 1) FTK_IE("postamble_paths.size() == 1");
            if (!postamble_paths.empty()) postamble_cells = postamble_paths.front()->children(DQS_ENABLE_CTRL);
            const std::vector<FPP_CELL*> vfifo_paths = tmp_dqslb->children(DQSLB_VFIFO_PATH);
            if (vfifo_paths.size() > 1) FTK_IE("vfifo_paths.size() == 1");
            if (!vfifo_paths.empty()) {
                for (FPP_SYMBOL type : {VFIFO, DDIO_OUT}) {
                    const std::vector<FPP_CELL*> members = vfifo_paths.front()->children(type);
                    postamble_cells.insert(postamble_cells.end(), members.begin(), members.end());
                }
            }
            bool found = false;
            for (FPP_CELL* postamble_cell : postamble_cells) {
                FTK_IE_UNLESS(postamble_cell);
                CDB_ATOM_NODE* postamble_atom = get_atom_from_fpp_cell(postamble_cell);
                FTK_IE_UNLESS(postamble_atom);
                // Only members not already among the destinations are added; the set removes
                // repeats.
                if (std::find(dests.begin(), dests.end(), postamble_atom) == dests.end())
                    postamble_atoms.insert(postamble_atom);
                if (postamble_atom == atom) found = true;
            }
            // The destination that led here must itself be one of the block's postamble members.
            FTK_IE_UNLESS(found);
            postamble_parent_dqslb = tmp_dqslb;
        }
        for (CDB_ATOM_NODE* other_postamble_atom : postamble_atoms) {
            FTK_IE_UNLESS(other_postamble_atom);
            FTK_IE_UNLESS(other_postamble_atom->is_dqs_enable_ctrl() || other_postamble_atom->is_vfifo() ||
                          other_postamble_atom->is_ddio_out());
            dests.push_back(other_postamble_atom);
        }
    }

    const int cps_atom_id = static_cast<int>(cps_atom->get_id());
    FPP_CELL* dqslb = nullptr;
    int witness_atom_id = -1;
    for (CDB_ATOM_NODE* atom : dests) {
        FTK_IE_UNLESS(atom);
        FPP_CELL* dst_cell = get_cell_of_atom(atom);
        // The select under study is skipped. Every other select that clocks this destination and
        // already has a block contributes that block as its vote.
        if (is_postamble_type(dst_cell)) {
            FTK_ATOM_VECTOR cps_srcs;
            get_src_atoms_via_iterm_oterm(atom, cps_srcs, DB_MAX_INPUT_PORT_TYPE, DB_OPORT_PHASE_CLKOUT,
                                          is_clk_phase_select_atom);
            bool found_this_atom = false;
            for (CDB_ATOM_NODE* other_cps_atom : cps_srcs) {
                FTK_IE_UNLESS(other_cps_atom && other_cps_atom->is_clk_phase_select());
                if (other_cps_atom == cps_atom) {
                    found_this_atom = true;
                    continue;
                }
                FPP_CELL* other_dqslb = get_dqslb_cell(get_cell_of_atom(other_cps_atom));
                if (other_dqslb == nullptr) continue;
                witness_atom_id = static_cast<int>(other_cps_atom->get_id());
                if (dqslb != nullptr && dqslb != other_dqslb) {
                    ftk_msg_debug(
                        "Error: Can't tell if clock_phase_select atom id=%d belongs in DQSLB %d or %d (conflicting "
                        "cps atoms %d and %d)",
                        cps_atom_id, dqslb->id(), other_dqslb->id(), cps_atom_id, witness_atom_id);
                    FTK_IE("CPS in inconsistent DQSLBs");
                }
                dqslb = other_dqslb;
            }
            // Original destinations must list this select as a source; only atoms added by the
            // expansion are allowed not to.
            FTK_IE_UNLESS_TEXT(postamble_atoms.count(atom) != 0 || found_this_atom, "found_this_atom");
            continue;
        }

        FPP_CELL* candidate = nullptr;
        if (dst_cell != nullptr) {
            // A cell's payload is the id of its atom.
            FTK_IE_UNLESS(dst_cell->payload() == atom->get_id());
            candidate = get_nearest_dqslb_cell(dst_cell);
        } else {
            candidate = get_nearest_dqslb_cell_for_dynamic_oct_path_atom(atom);
            if (candidate == nullptr && atom->is_lfifo()) {
                CDB_ATOM_NODE* rfifo_atom = get_atom_via_atom_oterm(atom, DB_OPORT_LFIFO_RDATAEN);
                // An LFIFO with no read FIFO on its RDATAEN output gives no vote.
                if (rfifo_atom == nullptr) continue;
                FTK_IE_UNLESS(rfifo_atom->is_ir_fifo_userdes());
                candidate = get_nearest_dqslb_cell(get_cell_of_atom(rfifo_atom));
            }
        }
        if (candidate == nullptr) continue;
        if (dqslb != nullptr && dqslb != candidate) {
            ftk_msg_debug(
                "Error: Can't tell if clock_phase_select atom id=%d belongs in DQSLB %d or %d (conflicting dst atoms "
                "%d and %d)",
                cps_atom_id, dqslb->id(), candidate->id(), witness_atom_id, static_cast<int>(atom->get_id()));
            FTK_IE("CPS in inconsistent DQSLBs");
        }
        // Remembered so that the next conflict can name both of the atoms that disagree.
        witness_atom_id = static_cast<int>(atom->get_id());
        dqslb = candidate;
    }
    // For example, when every destination is postamble and the other selects have no block yet, no
    // vote is cast and the postamble members' block is returned.
    return dqslb != nullptr ? dqslb : postamble_parent_dqslb;
}

// Follows the select's phase clock output at index 0 to output phase alignment atoms, then their
// DATAOUT fanouts, then back through each fanout's CLK input to the select that drives it. Returns
// the cell of the first such select found, or null when there is none.
FPP_CELL* FTK_MODULE_MINT::get_cps_partner_for_zero_phase(FPP_CELL* zero_phase_cps) const {
    FTK_IE_UNLESS(zero_phase_cps && zero_phase_cps->type() == CLK_PHASE_SELECT);
    CDB_ATOM_NODE* cps_atom = get_atom_from_fpp_cell(zero_phase_cps);
    for (CDB_ATOM_NODE* alignment : CUT_ATOM_UTIL::get_atoms_via_atom_oterm(cps_atom, DB_OPORT_PHASE_CLKOUT, 0)) {
        if (!alignment->is_output_phase_alignment()) continue;
        for (CDB_ATOM_NODE* aligned : CUT_ATOM_UTIL::get_atoms_via_atom_oterm(alignment, DB_OPORT_DATAOUT, 0)) {
            CDB_ATOM_NODE* partner =
                CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(aligned, DB_IPORT_CLK, DB_OPORT_PHASE_CLKOUT, 0);
            if (partner != nullptr && partner->is_clk_phase_select()) return get_cell_of_atom(partner);
        }
    }
    return nullptr;
}

// If the block already has a scan-chain path, the single configuration in it must be this atom;
// any other atom is an internal error. Otherwise a configuration cell and a scan-chain path named
// after the block are created and nested under the block. The configuration atom must not have a
// cell yet.
void FTK_MODULE_MINT::cluster_dqs_config_if_necessary(CDB_ATOM_NODE* dqs_config_atom, FPP_CELL* dqslb) {
    FTK_IE_UNLESS(dqs_config_atom && dqs_config_atom->is_dqs_config());
    FTK_IE_UNLESS(dqslb && dqslb->type() == DQS_LOGIC_BLOCK);
    const std::vector<FPP_CELL*> dqslb_scan_chain_path_vec = dqslb->children(DQSLB_IP_SCAN_CHAIN_CONTROL_PATH);
    FTK_IE_UNLESS(dqslb_scan_chain_path_vec.size() <= 1);

    if (dqslb_scan_chain_path_vec.size() == 1) {
        FPP_CELL* scan_chain_path = dqslb_scan_chain_path_vec.front();
        if (scan_chain_path == nullptr || scan_chain_path->type() != DQSLB_IP_SCAN_CHAIN_CONTROL_PATH) {
            ftk_msg_debug("~~~Illegal DQSLB_IP_SCAN_CHAIN_CONTROL_PATH cluster");
            ftk_msg_debug("Printing scan chain path:");
            if (scan_chain_path != nullptr) write_fpp_to_vdebug(scan_chain_path);
            FTK_IE("Illegal DQSLB_IP_SCAN_CHAIN_CONTROL_PATH cluster");
        }
        const std::vector<FPP_CELL*> scan_chain_children = scan_chain_path->children(DQS_CONFIG);
        FTK_IE_UNLESS(scan_chain_children.size() == 1);
        FPP_CELL* dqslb_dqs_config_orig = scan_chain_children.front();
        FTK_IE_UNLESS(dqslb_dqs_config_orig && dqslb_dqs_config_orig->type() == DQS_CONFIG);
        CDB_ATOM_NODE* old_dqs_config_atom = get_atom_from_fpp_cell(dqslb_dqs_config_orig);
        FTK_IE_UNLESS(old_dqs_config_atom);
        if (old_dqs_config_atom != dqs_config_atom)
            FTK_IE(
                "User Error --> Multiple DQS_CONFIG primitives drive CLK_PHASE_SELECT primitive in the same DQS group.  "
                "TODO: Make this a user error instead of an assert");
        return;
    }

    FPP_CELL* dqslb_dqs_config_cell = get_cell_of_atom(dqs_config_atom);
    FTK_IE_UNLESS(dqslb_dqs_config_cell == NULL);
    dqslb_dqs_config_cell = create_cell(DQS_CONFIG, dqs_config_atom);
    FPP_CELL* scan_chain_path = create_cell(DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, dqslb->name() + "_IP_SCAN_CHAIN_PATH");
    dqslb->add_child(scan_chain_path);
    scan_chain_path->add_child(dqslb_dqs_config_cell);
}

// Collects the nearest blocks of all destinations of the configuration over every port pair. The
// first distinct block becomes the primary. A later block that is an n-block delay-chain path
// becomes the n-block. If the primary is the n-block path instead, the two swap roles; otherwise
// the later block is ignored. A new block seen once the n-block is set is an internal error.
// `n_dqslb` may be null when only the primary is wanted. For example, if X is an n-path and Y is
// not, seeing X and then Y gives primary Y and n-block X.
void FTK_MODULE_MINT::get_related_dqslb_cells_from_dqs_config(CDB_ATOM_NODE* dqs_config_atom, FPP_CELL** dqslb,
                                                              FPP_CELL** n_dqslb) {
    FTK_IE_UNLESS(dqs_config_atom && dqs_config_atom->is_dqs_config());
    FTK_IE_UNLESS_TEXT(dqslb != NULL, "dqslb_cell_ptr != NULL");

    FTK_ATOM_SET dsts;
    get_dst_atoms_via_oterm_iterm(dqs_config_atom, dsts, DB_MAX_OUTPUT_PORT_TYPE, DB_MAX_INPUT_PORT_TYPE, nullptr);
    FPP_CELL* primary = nullptr;
    FPP_CELL* n_block = nullptr;
    for (CDB_ATOM_NODE* dst : dsts) {
        FPP_CELL* dst_dqslb = get_nearest_dqslb_cell(get_cell_of_atom(dst));
        if (dst_dqslb == nullptr || dst_dqslb == primary || dst_dqslb == n_block) continue;
        if (primary == nullptr) {
            primary = dst_dqslb;
        } else if (n_block != nullptr) {
            FTK_IE("DQS_CONFIG is associated with more than one DQS_B dqs_delay_chain");
        } else if (is_dqslb_n_dqslb_delay_chain_path(dst_dqslb)) {
            n_block = dst_dqslb;
        } else if (is_dqslb_n_dqslb_delay_chain_path(primary)) {
            n_block = primary;
            primary = dst_dqslb;
        }
    }
    *dqslb = primary;
    if (n_dqslb != nullptr) *n_dqslb = n_block;
}
