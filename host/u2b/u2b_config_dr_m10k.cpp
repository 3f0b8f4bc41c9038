/*
 * Implements slice port lookups and slice atom placement for M10K records. The record's atom list
 * is rebuilt from the slice array on every addition. Dropping an atom empties the slice that held
 * it.
 */
#include "host/u2b/u2b_config_dr_m10k.h"

#include "host/cdb/cdb_atom_node.h"

U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_TYPE U2B_CFG_DR_M10K_SLICE_PORT_INFO::get_input_port(
    DB_INPUT_PORT_TYPE input) const {
    auto found = m_types.find(input);
    // Unset inputs are reported as invalid rather than added to the map.
    return found == m_types.end() ? M10K_INPUT_PORT_INVALID : found->second;
}

bool U2B_CONFIG_DR_M10K::add_atom_to_config(CDB_ATOM_NODE* atom, int slice) {
    // With two slices, 1 - slice is the other one, which must not already hold the same atom.
    if (atom == nullptr || !atom->is_ram() || slice < 0 || slice >= NUM_SLICES || m_slice_atoms[slice] != nullptr ||
        m_slice_atoms[1 - slice] == atom) {
        return false;
    }
    m_slice_atoms[slice] = atom;
    U2B_ATOM_LIST& atoms = edit_atom_list();
    // The list is rebuilt in slice order: filling slice 1 and then slice 0 yields [slice 0 atom,
    // slice 1 atom].
    atoms.clear();
    for (CDB_ATOM_NODE* slice_atom : m_slice_atoms) {
        if (slice_atom != nullptr) atoms.push_back(slice_atom);
    }
    return true;
}

CDB_ATOM_NODE* U2B_CONFIG_DR_M10K::get_slice_atom(int slice) const {
    return slice >= 0 && slice < NUM_SLICES ? m_slice_atoms[slice] : nullptr;
}

U2B_CFG_DR_M10K_SLICE_PORT_INFO* U2B_CONFIG_DR_M10K::get_slice_port_info(int slice) {
    return slice >= 0 && slice < NUM_SLICES ? &m_port_info[slice] : nullptr;
}

const U2B_CFG_DR_M10K_SLICE_PORT_INFO* U2B_CONFIG_DR_M10K::get_slice_port_info(int slice) const {
    return slice >= 0 && slice < NUM_SLICES ? &m_port_info[slice] : nullptr;
}

void U2B_CONFIG_DR_M10K::on_atom_dropped(size_t position) {
    // The database calls this before erasing position, so the atom is still there to read.
    const CDB_ATOM_NODE* atom = get_atom_list()[position];
    for (CDB_ATOM_NODE*& slice_atom : m_slice_atoms) {
        if (slice_atom == atom) slice_atom = nullptr;
    }
}
