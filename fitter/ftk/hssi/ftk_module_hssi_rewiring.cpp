/*
 * Creates, retypes and ties off atom input terms, and lets FTK_MODULE_HSSI disconnect or connect
 * whole bundles of input ports one bit at a time. The port width comes from WYS_INFO's input port
 * map for the atom's WYSIWYG type, so each bit index from 0 to width-1 of every listed port is
 * visited. The bundle methods take parallel arrays of num_ports entries, and connect pairs
 * oports[p] with iports[p] and output bit i with input bit i. Placement reordering and chain
 * rewiring are passed to shared ftk_hssi helpers, with the module's design and atom-mod utility.
 */
#include <algorithm>
#include <climits>
#include <cstdint>

#include "fitter/ftk/hssi/ftk_hssi_tx_pll_split.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"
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

// The bit count of the port on the atom's WYSIWYG type, read from WYS_INFO's port map; both bundle
// loops use it as the bound on term indices.
unsigned short rewiring_iport_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    return WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1).size;
}

}  // namespace

// Returns the term at (iport, literal_index), creating it only when absent. It asserts that the
// atom is non-null, implements the port, and that the index fits unsigned short, so 70000 fails
// because USHRT_MAX is 65535. On unordered ports the new term goes into the unordered fanin and
// carries the literal index. Ordered ports accept only index 0, placed by set_input_term_by_type.
CDB_ATOM_ITERM* ftk_hssi_create_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, unsigned literal_index) {
    FTK_IE_UNLESS(atom != NULL && atom->implements(iport) && literal_index <= USHRT_MAX);
    const unsigned short index = static_cast<unsigned short>(literal_index);
    // Reusing the existing term keeps a second term from appearing at the same type and index.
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

// The loop rereads begin_usage after each clear, so it ends only when no usage is left and the
// term is then used as exactly the new port.
void ftk_hssi_retype_iterm(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port) {
    while (iterm->begin_usage() != iterm->end_usage()) iterm->clear_usage_as(*iterm->begin_usage());
    iterm->set_usage_as(port);
    iterm->set_port_type(port);
}

// Creates the term first when the atom has none at that port and index.
void ftk_hssi_set_iterm_logical_vcc(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, unsigned literal_index) {
    ftk_hssi_create_iterm(atom, iport, literal_index)->set_logical_vcc();
}

// Every bit of every listed port must disconnect; any failure reported by disconnect_iterm is an
// internal error.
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
        // The width is taken from the destination atom's input port, so the source output is
        // assumed to have at least that many bits.
        const unsigned short width = rewiring_iport_width(dst_atom, iports[p]);
        for (unsigned short i = 0; i < width; ++i)
            atom_mod_util->connect_oterm_to_iterm(src_atom, oports[p], i, dst_atom, iports[p], i);
    }
}

void FTK_MODULE_HSSI::reorder_atom_list_by_placement(FTK_ATOM_LIST* ordered_atom_list, const GID_VECTOR& gids,
                                                     const FTK_ATOM_LIST& atoms) const {
    ftk_hssi_reorder_atom_list_by_placement(m_fpp_design, ordered_atom_list, gids, atoms);
}

void FTK_MODULE_HSSI::rewire_chained_atoms(const FTK_ATOM_LIST& atoms, DB_OUTPUT_PORT_TYPE oport, uint16_t oport_index,
                                           DB_INPUT_PORT_TYPE iport, uint16_t iport_index) {
    // An empty list returns before the atom-mod utility is fetched.
    if (atoms.empty()) return;
    ftk_hssi_rewire_chained_atoms(ftk_hssi_get_atom_mod_util(), atoms, oport, oport_index, iport, iport_index);
}
