// The control-plane bonding fix-ups both transceiver modules share: the above/below coding
// of placed slaves, the PIPE copies of the 8G receive coding and the chain inputs rewired
// from each physical neighbour. Each module passes itself (its device walk and list steps).
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_hssi_routing_steps.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"

// Walks the device chain from gid one hop at a time: each call to m.find_dst_blks asks which block
// of pcs_type the output port at index 0 reaches through in_port at index 0, within
// FTK_HSSI_CP_BONDING_MAX_RR_DEPTH. Each block found is appended in walk order. gid itself is
// never appended. The walk ends when a lookup finds nothing. The list is appended to and never
// cleared, so a caller can walk one direction and then the other into the same vector.
template <class MODULE>
void ftk_hssi_find_chained_gids(const MODULE& m, std::vector<unsigned>* chained_gid_list, DEV_ELEMENT_ENUM pcs_type,
                                unsigned gid, DB_OUTPUT_PORT_TYPE out_port, DB_INPUT_PORT_TYPE in_port) {
    FTK_IE_UNLESS(chained_gid_list != NULL);
    std::vector<unsigned int> dst_blk_gid_list;
    m.find_dst_blks(gid, out_port, 0, pcs_type, in_port, 0, FTK_HSSI_CP_BONDING_MAX_RR_DEPTH, dst_blk_gid_list);
    while (!dst_blk_gid_list.empty()) {
        // A bonding chain must not fork: two or more blocks reached from one block is an internal
        // error.
        FTK_IE_UNLESS(dst_blk_gid_list.size() == 1);
        const unsigned next = dst_blk_gid_list.front();
        chained_gid_list->push_back(next);
        dst_blk_gid_list.clear();
        m.find_dst_blks(next, out_port, 0, pcs_type, in_port, 0, FTK_HSSI_CP_BONDING_MAX_RR_DEPTH, dst_blk_gid_list);
    }
}

// Uses the same hop-by-hop walk as ftk_hssi_find_chained_gids, with the caller's port indices. It
// returns true as soon as a block reached from src_gid equals target_gid, and false when the chain
// ends first. src_gid itself is never compared, so the walk only answers whether the target lies
// strictly beyond the source in this one direction.
template <class MODULE>
bool ftk_hssi_check_if_location_part_of_chain(const MODULE& m, unsigned src_gid, DB_OUTPUT_PORT_TYPE out_port,
                                              unsigned short out_index, unsigned target_gid, DEV_ELEMENT_ENUM pcs_type,
                                              DB_INPUT_PORT_TYPE in_port, unsigned short in_index) {
    std::vector<unsigned int> dst_blk_gid_list;
    m.find_dst_blks(src_gid, out_port, out_index, pcs_type, in_port, in_index, FTK_HSSI_CP_BONDING_MAX_RR_DEPTH,
                    dst_blk_gid_list);
    while (!dst_blk_gid_list.empty()) {
        FTK_IE_UNLESS(dst_blk_gid_list.size() == 1);
        const unsigned gid = dst_blk_gid_list.front();
        if (gid == target_gid) return true;
        dst_blk_gid_list.clear();
        m.find_dst_blks(gid, out_port, out_index, pcs_type, in_port, in_index, FTK_HSSI_CP_BONDING_MAX_RR_DEPTH,
                        dst_blk_gid_list);
    }
    return false;
}

// `visit(cell, atom, master_gid)` for every placed master of the PCS type, in the
// design's cell order.
template <class MODULE, class VISIT>
void ftk_hssi_for_each_placed_master(MODULE& m, FPP_DESIGN* fpp_design, DEV_ELEMENT_ENUM pcs_type,
                                     const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util, VISIT visit) {
    // The element type is turned into its FPP symbol once, so the design only hands back cells of
    // that kind.
    const FPP_SYMBOL type_symbol = m.dev_element_enum_to_symbol(pcs_type);
    for (FPP_CELL* cell : fpp_design->get_cells(type_symbol)) {
        CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(atom != NULL);
        // Slaves and unbonded atoms are skipped through is_master. A master cell without a
        // location is skipped as well, because its gid is read from the location.
        if (!param_util->is_master(atom) || cell->location() == nullptr) continue;
        visit(cell, atom, static_cast<unsigned>(FTK_MODULE::get_gid_from_fpp_location(cell->location())));
    }
}

// Each placed slave of every placed master is coded by the side of the master its
// block lies on.
template <class MODULE>
void ftk_hssi_fixup_atom_parameters_for_control_plane_bonding(MODULE& m, FPP_DESIGN* fpp_design,
                                                              DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out,
                                                              DB_INPUT_PORT_TYPE down_in,
                                                              DB_OUTPUT_PORT_TYPE down_out, DB_INPUT_PORT_TYPE up_in,
                                                              const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util) {
    // Consumption values 2 and 3 are written through the table-driven param_util, so it is
    // required before any master is visited.
    FTK_IE_UNLESS(param_util != NULL);
    const auto code_slaves = [&](FPP_CELL* cell, CDB_ATOM_NODE* atom, unsigned master_gid) {
        // A placed master must sit inside a parent cell; one without a parent is an internal
        // error.
        const FPP_CELL* master_channel_cluster_cell = cell->parent();
        FTK_IE_UNLESS(master_channel_cluster_cell != NULL);

        FTK_ATOM_LIST slaves;
        // The netlist chains up and down from the master are both appended into one list. The
        // order of slaves does not matter here, because each slave is classified on its own below.
        m.find_chained_atoms(&slaves, atom, up_out, down_in);
        m.find_chained_atoms(&slaves, atom, down_out, up_in);
        for (CDB_ATOM_NODE* slave : slaves) {
            const FPP_CELL* slave_cell = fpp_design->get_cell_by_payload(slave->get_id());
            FTK_IE_UNLESS(slave_cell != NULL);
            // A slave without a location has no gid to compare against the chain, so it keeps
            // whatever consumption it already has.
            if (slave_cell->location() == nullptr) continue;
            const unsigned slave_gid =
                static_cast<unsigned>(FTK_MODULE::get_gid_from_fpp_location(slave_cell->location()));
            const FPP_CELL* slave_channel_cluster_cell = slave_cell->parent();
            FTK_IE_UNLESS(slave_channel_cluster_cell != NULL);
            // The up direction is tried first: a slave reached by following up_out into down_in
            // from the master's block lies above it and gets code 3. One reached through down_out
            // into up_in lies below and gets code 2. Being on neither device chain is an internal
            // error.
            if (m.check_if_location_part_of_chain(master_gid, up_out, 0, slave_gid, pcs_type, down_in, 0)) {
                param_util->set_consumption_above(slave);
            } else if (m.check_if_location_part_of_chain(master_gid, down_out, 0, slave_gid, pcs_type, up_in, 0)) {
                param_util->set_consumption_below(slave);
            } else {
                FTK_IE("Cannot determine if slave channel location is above or below the master channel location");
            }
        }
    };
    ftk_hssi_for_each_placed_master(m, fpp_design, pcs_type, param_util, code_slaves);
}

// Every placed group whose members all sit on their master's chain is rewired in the
// placed order: down inputs from the neighbour below, up inputs from the one above.
template <class MODULE>
void ftk_hssi_rewire_atom_inputs_for_control_plane_bonding(
    MODULE& m, FPP_DESIGN* fpp_design, DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out,
    unsigned dn_iport_bundle_size, const DB_INPUT_PORT_TYPE* dn_iport_bundle, DB_OUTPUT_PORT_TYPE down_out,
    unsigned up_iport_bundle_size, const DB_INPUT_PORT_TYPE* up_iport_bundle,
    const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util) {
    // Both bundles are indexed at [0] to probe the chains, so each must be non-empty and non-null.
    FTK_IE_UNLESS(dn_iport_bundle_size > 0 && up_iport_bundle_size > 0);
    FTK_IE_UNLESS(dn_iport_bundle != NULL && up_iport_bundle != NULL);
    FTK_IE_UNLESS(param_util != NULL);
    const auto rewire_group = [&](FPP_CELL*, CDB_ATOM_NODE* atom, unsigned master_gid) {
        // The device chain through the master's block, from its far end below to its far end above.
        std::vector<unsigned> chain;
        // Worked example: with blocks B2 and B1 below the master M (B1 nearest) and A1 above, the
        // downward walk gives [B1, B2]. Reversing gives [B2, B1], pushing M gives [B2, B1, M], and
        // the upward walk gives [B2, B1, M, A1], ordered low to high.
        m.find_chained_gids(&chain, pcs_type, master_gid, down_out, up_iport_bundle[0]);
        std::reverse(chain.begin(), chain.end());
        chain.push_back(master_gid);
        m.find_chained_gids(&chain, pcs_type, master_gid, up_out, dn_iport_bundle[0]);

        // The member list starts with the master, then appends its netlist neighbours downward and
        // then upward. Its order is replaced below by the placement order.
        FTK_ATOM_LIST atoms{atom};
        m.find_chained_atoms(&atoms, atom, down_out, up_iport_bundle[0]);
        m.find_chained_atoms(&atoms, atom, up_out, dn_iport_bundle[0]);
        FTK_ATOM_LIST ordered;
        // ordered keeps only atoms whose cells are placed on a gid of the chain, in the chain's
        // low-to-high order. A size mismatch therefore means some member was dropped.
        m.reorder_atom_list_by_placement(&ordered, {chain.begin(), chain.end()}, atoms);
        // An unplaced member, or one off the chain, leaves the group's wiring as it is.
        if (ordered.empty() || ordered.size() != atoms.size()) return;
        // With ordered running low to high, the head is the lowest member. Each higher member's
        // down bundle is driven by the member just below it. After the reverse, the head is the
        // highest member, and each lower member's up bundle is driven by the member just above it.
        m.rewire_control_plane_bonding_bundle(ordered, dn_iport_bundle_size, dn_iport_bundle);
        ordered.reverse();
        m.rewire_control_plane_bonding_bundle(ordered, up_iport_bundle_size, up_iport_bundle);
    };
    ftk_hssi_for_each_placed_master(m, fpp_design, pcs_type, param_util, rewire_group);
}

// The atoms `oport` to `iport` reach from `atom`, in chain order; `atom` itself is not
// listed.
inline void ftk_hssi_find_chained_atoms(FTK_ATOM_LIST* chained_atom_list, CDB_ATOM_NODE* atom,
                                        DB_OUTPUT_PORT_TYPE oport, DB_INPUT_PORT_TYPE iport) {
    // The walk follows only bit 0 of oport. It ends at the first output term that reaches no atom
    // through iport, or at an atom already collected. Because atom is seeded into the set, a loop
    // back to the start also ends the walk. Results are appended without clearing, so callers can
    // gather both directions into one list.
    FTK_IE_UNLESS(chained_atom_list != NULL && atom != NULL);
    // Legal bonding chains have no loop; a broken netlist must still not hang the fit.
    FTK_ATOM_SET collected{atom};
    for (CDB_ATOM_NODE* current = atom;;) {
        CDB_ATOM_NODE* next = get_atom_via_oterm_iterm(current->get_output_term_by_type(oport, 0), iport);
        if (next == nullptr || !collected.insert(next).second) return;
        chained_atom_list->push_back(next);
        current = next;
    }
}

// The output is rebuilt from scratch. For each gid in the order given, every atom whose cell is
// placed at that gid is appended, so the result follows gids rather than atoms. Unplaced atoms and
// atoms placed off the gid list are dropped. Two atoms on one gid both appear, in atoms order. The
// cost is gids times atoms lookups.
template <class GIDS>
void ftk_hssi_reorder_atom_list_by_placement(const FPP_DESIGN* fpp_design, FTK_ATOM_LIST* ordered_atom_list,
                                             const GIDS& gids, const FTK_ATOM_LIST& atoms) {
    FTK_IE_UNLESS(ordered_atom_list != NULL);
    ordered_atom_list->clear();
    FTK_IE_UNLESS(fpp_design != NULL);
    for (const auto gid : gids) {
        for (CDB_ATOM_NODE* atom : atoms) {
            const FPP_CELL* cell = fpp_design->get_cell_by_payload(atom->get_id());
            if (cell == nullptr || cell->location() == nullptr) continue;
            if (FTK_MODULE::get_gid_from_fpp_location(cell->location()) == static_cast<DEV_GLOBAL_ID>(gid))
                ordered_atom_list->push_back(atom);
        }
    }
}

// Each bit of the bundle is chained from the output some member's bit is driven by.
template <class MODULE>
void ftk_hssi_rewire_control_plane_bonding_bundle(MODULE& m, const FTK_ATOM_LIST& atoms, unsigned iport_bundle_size,
                                                  const DB_INPUT_PORT_TYPE* iport_bundle) {
    // An empty group leaves the netlist untouched. The port widths are read once from the first
    // atom's WYSIWYG type and applied to every member.
    FTK_IE_UNLESS(iport_bundle_size > 0 && iport_bundle != NULL);
    if (atoms.empty()) return;
    const auto wysiwyg_type = atoms.front()->get_wysiwyg_type();
    for (unsigned p = 0; p < iport_bundle_size; ++p) {
        const DB_INPUT_PORT_TYPE iport = iport_bundle[p];
        const unsigned short width = WYS_INFO::get_input_port_map_value(wysiwyg_type, iport, 1).size;
        for (unsigned short j = 0; j < width; ++j) {
            DB_OUTPUT_PORT_TYPE oport = DB_MAX_OUTPUT_PORT_TYPE;
            unsigned short oport_index = 0;
            // The chain's output port and bit come from the existing netlist. The first member
            // whose input bit is driven by a source with some usage as an output type supplies
            // both the port and the literal index. Undriven bits and sources with no usage are
            // passed over.
            for (CDB_ATOM_NODE* atom : atoms) {
                const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(iport, j);
                if (iterm == nullptr || iterm->get_source() == nullptr) continue;
                const CDB_ATOM_OTERM* source = iterm->get_source();
                const DB_OUTPUT_PORT_TYPE used_as = source->get_any_usage_as();
                if (used_as == DB_MAX_OUTPUT_PORT_TYPE) continue;
                oport = used_as;
                oport_index = source->get_literal_index();
                break;
            }
            // Every bit of the bundle must be driven in at least one member. Otherwise there is no
            // output to chain from, and that is an internal error.
            FTK_IE_UNLESS(oport != DB_MAX_OUTPUT_PORT_TYPE);
            m.rewire_chained_atoms(atoms, oport, oport_index, iport, j);
        }
    }
}

// The head's input is left undriven; every other atom's is driven by the atom before.
inline void ftk_hssi_rewire_chained_atoms(AMM_ATOM_MOD_UTILITY* atom_mod_util, const FTK_ATOM_LIST& atoms,
                                          DB_OUTPUT_PORT_TYPE oport, uint16_t oport_index, DB_INPUT_PORT_TYPE iport,
                                          uint16_t iport_index) {
    // Only the head loses its driver. Every later member is reconnected to the same output bit of
    // the atom just before it, because prev_atom is advanced before the iterator in the loop
    // header.
    if (atoms.empty()) return;
    CDB_ATOM_ITERM* head_iterm = atoms.front()->get_input_term_by_type(iport, iport_index);
    if (head_iterm != nullptr && head_iterm->get_source() != nullptr) atom_mod_util->disconnect_iterm(head_iterm);
    CDB_ATOM_NODE* prev_atom = atoms.front();
    for (auto it = std::next(atoms.begin()); it != atoms.end(); prev_atom = *it, ++it) {
        CDB_ATOM_NODE* atom = *it;
        CDB_ATOM_OTERM* prev_oterm = prev_atom->get_output_term_by_type(oport, oport_index);
        FTK_IE_UNLESS(prev_oterm != NULL);
        CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(iport, iport_index);
        FTK_IE_UNLESS(iterm != NULL);
        // An input already driven by the right output is left alone, so running the rewiring twice
        // changes nothing the second time.
        if (iterm->get_source() == prev_oterm) continue;
        AMM_CONNECTION connection;
        atom_mod_util->disconnect_iterm(iterm, connection);
        // The endpoints are overwritten after the disconnect. The inversion and boundary-port
        // fields are then checked as disconnect_iterm left them in the record.
        connection.src_atom = prev_atom;
        connection.src_port_type = oport;
        connection.src_port_index = oport_index;
        connection.src_oterm = prev_oterm;
        connection.dst_atom = atom;
        connection.dst_port_type = iport;
        connection.dst_port_index = iport_index;
        // A chained input cannot carry an inversion. Dropping it is allowed only when the input
        // port is active high; otherwise it is an internal error.
        if (connection.inverted || connection.programmable_invert) {
            FTK_IE_UNLESS(atom->is_active_high(iport));
            connection.inverted = false;
            connection.programmable_invert = false;
            connection.inversion_required = false;
        }
        // The new connection must not go through a boundary port; any other boundary-port id is an
        // internal error.
        FTK_IE_UNLESS(connection.boundary_port_id == BPM_OPEN);
        atom_mod_util->connect_iterm(connection);
    }
}

// Each bonded PIPE atom takes the coding of the first 8G receive PCS of its channel.
template <class MODULE>
void ftk_hssi_fixup_pipe_atom_parameters_for_control_plane_bonding(const MODULE& m, FPP_DESIGN* fpp_design,
                                                                   DEV_ELEMENT_ENUM pipe_element) {
    // Both element types are turned into symbols once. The constraint interface is fetched once
    // for all PIPE cells.
    const FPP_SYMBOL pipe_symbol = m.dev_element_enum_to_symbol(pipe_element);
    const FPP_SYMBOL rx_pcs_symbol = m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_RX_PCS);
    const CGA_INTERFACE* cga = cga_current_interface();
    for (FPP_CELL* cell : fpp_design->get_cells(pipe_symbol)) {
        CDB_ATOM_NODE* pipe_atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(pipe_atom != NULL);
        int pipe_consumption = 0;
        bool found_consumption = cga->get_enum_data(
            pipe_atom, CGA_ENUM_HD_PCS8G_PIPE_INTERFACE_TOP_CTRL_PLANE_BONDING_CONSUMPTION, &pipe_consumption);
        FTK_IE_UNLESS(found_consumption);
        // A PIPE atom coded 0 (not bonded) keeps its coding, and its channel is not searched.
        if (pipe_consumption == 0) continue;
        const FPP_CELL* channel_cluster = cell->parent();
        FTK_IE_UNLESS(channel_cluster != NULL);
        // The receive PCS is searched among all descendants of the PIPE cell's parent cluster. A
        // channel without one leaves the PIPE coding unchanged. When there are several, only the
        // first is read.
        const std::vector<FPP_CELL*> rx_pcs_cells = channel_cluster->descendants(rx_pcs_symbol);
        if (rx_pcs_cells.empty()) continue;
        CDB_ATOM_NODE* rx_pcs_atom = FTK_MODULE::get_atom_from_fpp_cell(rx_pcs_cells.front());
        FTK_IE_UNLESS(rx_pcs_atom != NULL);
        int rx_consumption = 0;
        found_consumption = cga->get_enum_data(
            rx_pcs_atom, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, &rx_consumption);
        FTK_IE_UNLESS(found_consumption);
        int value = 0;
        // Codes 0 to 3 are copied unchanged; for example, a receive PCS coded 3 (slave above its
        // master) makes the PIPE atom 3 as well. Any other code is an internal error.
        switch (rx_consumption) {
            case 0:
            case 1:
            case 2:
            case 3:
                value = rx_consumption;
                break;
            default:
                FTK_IE("Unknown 8G RX PCS control plane bonding consumption");
                break;
        }
        cga->set_enum_data(pipe_atom, CGA_ENUM_HD_PCS8G_PIPE_INTERFACE_TOP_CTRL_PLANE_BONDING_CONSUMPTION, value);
    }
}
