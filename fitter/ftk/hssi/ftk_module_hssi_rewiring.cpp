#include <algorithm>
#include <climits>
#include <cstdint>

#include "fitter/ftk/hssi/ftk_hssi_tx_pll_split.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/mem/mem.h"

namespace {

unsigned short rewiring_iport_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    return WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1).size;
}

}  // namespace

CDB_ATOM_ITERM* ftk_hssi_create_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, unsigned literal_index) {
    FTK_IE_UNLESS(atom != NULL && atom->implements(iport) && literal_index <= USHRT_MAX);
    const unsigned short index = static_cast<unsigned short>(literal_index);
    if (CDB_ATOM_ITERM* existing = atom->get_input_term_by_type(iport, index)) return existing;
    CDB_ATOM_ITERM* iterm = atom->create_input_term(iport, MEM_MANAGER::get_default_segment());
    if (!atom->has_ordered_input_position(iport)) {
        atom->insert_type_unsafe_unordered_fanin_term(iterm);
        iterm->set_literal_index(index);
    } else {
        FTK_IE_UNLESS_TEXT(index == 0, "Expect iterm in ordered section");
        atom->set_input_term_by_type(iterm, iport, index);
    }
    return iterm;
}

void ftk_hssi_retype_iterm(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port) {
    while (iterm->begin_usage() != iterm->end_usage()) iterm->clear_usage_as(*iterm->begin_usage());
    iterm->set_usage_as(port);
    iterm->set_port_type(port);
}

void ftk_hssi_set_iterm_logical_vcc(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, unsigned literal_index) {
    ftk_hssi_create_iterm(atom, iport, literal_index)->set_logical_vcc();
}

void FTK_MODULE_HSSI::move_bundle_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type,
                                        DB_INPUT_PORT_TYPE new_iport_type) {
    FTK_IE_UNLESS(atom != NULL);
    FTK_IE_UNLESS(old_iport_type != DB_MAX_INPUT_PORT_TYPE);
    FTK_IE_UNLESS(new_iport_type != DB_MAX_INPUT_PORT_TYPE);
    const WYS_INPUT_PORT_MAP_VALUE old_port_map_value =
        WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), old_iport_type, 1);
    const WYS_INPUT_PORT_MAP_VALUE new_port_map_value =
        WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), new_iport_type, 1);
    FTK_IE_UNLESS(old_port_map_value.size > 0);
    FTK_IE_UNLESS(old_port_map_value.size == new_port_map_value.size);
    for (unsigned short i = 0; i < old_port_map_value.size; ++i) {
        CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(old_iport_type, i);
        if (iterm == nullptr || !iterm->is_marked_connected() || iterm->get_source() == nullptr) continue;
        if (atom->has_ordered_input_position(iterm->get_any_usage_as())) {
            atom->set_type_unsafe_ordered_input_term(atom->get_input_port_position(old_iport_type), nullptr);
            atom->set_type_unsafe_ordered_input_term(atom->get_input_port_position(new_iport_type), iterm);
        }
        ftk_hssi_retype_iterm(iterm, new_iport_type);
    }
}

void FTK_MODULE_HSSI::move_fanout_to(CDB_ATOM_ITERM* fanout_iterm, CDB_ATOM_NODE* new_src_atom,
                                     DB_OUTPUT_PORT_TYPE new_src_port_type, uint16_t new_src_port_index) {
    FTK_IE_UNLESS(fanout_iterm != NULL && new_src_atom != NULL && new_src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    AMM_ATOM_MOD_UTILITY* atom_mod_util = ftk_hssi_get_atom_mod_util();
    CDB_ATOM_OTERM* new_src_oterm = new_src_atom->get_output_term_by_type(new_src_port_type, new_src_port_index);
    if (new_src_oterm == nullptr) {
        new_src_oterm = atom_mod_util->create_oterm(new_src_atom, new_src_port_type, new_src_port_index);
        FTK_IE_UNLESS(new_src_oterm != NULL);
    }
    if (fanout_iterm->get_source() == new_src_oterm) return;
    atom_mod_util->move_fanout(fanout_iterm, new_src_oterm);
}

void FTK_MODULE_HSSI::transfer_connections(const FTK_ITERM_VECTOR& iterms, CDB_ATOM_OTERM* new_oterm) {
    ftk_hssi_split_transfer_connections(iterms, new_oterm);
}

void FTK_MODULE_HSSI::disconnect_iport_bundle(CDB_ATOM_NODE* atom, unsigned num_ports, const DB_INPUT_PORT_TYPE* iports,
                                              AMM_ATOM_MOD_UTILITY* atom_mod_util) {
    for (unsigned p = 0; p < num_ports; ++p) {
        const unsigned short width = rewiring_iport_width(atom, iports[p]);
        for (unsigned short i = 0; i < width; ++i) {
            const bool disconnected = atom_mod_util->disconnect_iterm(atom->get_input_term_by_type(iports[p], i));
            FTK_IE_UNLESS_TEXT(disconnected, "Unexpected wiring failure");
        }
    }
}

void FTK_MODULE_HSSI::connect_iport_bundle(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom, unsigned num_ports,
                                           const DB_OUTPUT_PORT_TYPE* oports, const DB_INPUT_PORT_TYPE* iports,
                                           AMM_ATOM_MOD_UTILITY* atom_mod_util) {
    for (unsigned p = 0; p < num_ports; ++p) {
        const unsigned short width = rewiring_iport_width(dst_atom, iports[p]);
        for (unsigned short i = 0; i < width; ++i)
            atom_mod_util->connect_oterm_to_iterm(src_atom, oports[p], i, dst_atom, iports[p], i);
    }
}

void FTK_MODULE_HSSI::find_chained_atoms(FTK_ATOM_LIST* chained_atom_list, CDB_ATOM_NODE* atom,
                                         DB_OUTPUT_PORT_TYPE oport, DB_INPUT_PORT_TYPE iport) const {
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

void FTK_MODULE_HSSI::reorder_atom_list_by_placement(FTK_ATOM_LIST* ordered_atom_list, const GID_VECTOR& gids,
                                                     const FTK_ATOM_LIST& atoms) const {
    FTK_IE_UNLESS(ordered_atom_list != NULL);
    ordered_atom_list->clear();
    FTK_IE_UNLESS(m_fpp_design != NULL);
    for (DEV_GLOBAL_ID gid : gids) {
        for (CDB_ATOM_NODE* atom : atoms) {
            const FPP_CELL* cell = m_fpp_design->get_cell_by_payload(atom->get_id());
            if (cell == nullptr || cell->location() == nullptr) continue;
            if (get_gid_from_fpp_location(cell->location()) == gid) ordered_atom_list->push_back(atom);
        }
    }
}

void FTK_MODULE_HSSI::rewire_chained_atoms(const FTK_ATOM_LIST& atoms, DB_OUTPUT_PORT_TYPE oport, uint16_t oport_index,
                                           DB_INPUT_PORT_TYPE iport, uint16_t iport_index) {
    if (atoms.empty()) return;
    AMM_ATOM_MOD_UTILITY* atom_mod_util = ftk_hssi_get_atom_mod_util();
    CDB_ATOM_ITERM* head_iterm = atoms.front()->get_input_term_by_type(iport, iport_index);
    if (head_iterm != nullptr && head_iterm->get_source() != nullptr) atom_mod_util->disconnect_iterm(head_iterm);
    CDB_ATOM_NODE* prev_atom = atoms.front();
    for (auto it = std::next(atoms.begin()); it != atoms.end(); prev_atom = *it, ++it) {
        CDB_ATOM_NODE* atom = *it;
        CDB_ATOM_OTERM* prev_oterm = prev_atom->get_output_term_by_type(oport, oport_index);
        FTK_IE_UNLESS(prev_oterm != NULL);
        CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(iport, iport_index);
        FTK_IE_UNLESS(iterm != NULL);
        if (iterm->get_source() == prev_oterm) continue;
        AMM_CONNECTION connection;
        atom_mod_util->disconnect_iterm(iterm, connection);
        connection.src_atom = prev_atom;
        connection.src_port_type = oport;
        connection.src_port_index = oport_index;
        connection.src_oterm = prev_oterm;
        connection.dst_atom = atom;
        connection.dst_port_type = iport;
        connection.dst_port_index = iport_index;
        if (connection.inverted || connection.programmable_invert) {
            FTK_IE_UNLESS(atom->is_active_high(iport));
            connection.inverted = false;
            connection.programmable_invert = false;
            connection.inversion_required = false;
        }
        FTK_IE_UNLESS(connection.boundary_port_id == BPM_OPEN);
        atom_mod_util->connect_iterm(connection);
    }
}

CDB_ATOM_OTERM* FTK_MODULE_HSSI::find_pll_lock_oterm(CDB_ATOM_NODE* atom, bool create) {
    return ftk_hssi_split_find_lock(FTK_HSSI_TX_PLL_SPLIT, atom, create);
}

void FTK_MODULE_HSSI::find_pll_lock_oterm(OTERM_VECTOR* oterm_list, const FTK_ATOM_VECTOR& atoms, bool create) {
    ftk_hssi_split_find_locks(FTK_HSSI_TX_PLL_SPLIT, oterm_list, atoms, create);
}

CDB_ATOM_OTERM* FTK_MODULE_HSSI::create_and_lcell(const OTERM_VECTOR& oterm_list, CDB_ATOM_OTERM* original_oterm) {
    return ftk_hssi_split_create_and_lcell(FTK_HSSI_TX_PLL_SPLIT, oterm_list, original_oterm);
}

CDB_ATOM_OTERM* FTK_MODULE_HSSI::build_and_logic_tree(const OTERM_VECTOR& oterm_list, CDB_ATOM_OTERM* original_oterm) {
    return ftk_hssi_split_build_and_tree(FTK_HSSI_TX_PLL_SPLIT, oterm_list, original_oterm);
}
