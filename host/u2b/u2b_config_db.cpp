/*
 * Implements configuration records and a database that indexes them by atom id. add_config checks
 * a record's atoms for null, for duplicates and for atoms already recorded, then indexes each id.
 * Lookup by atom also confirms that the record still holds that very atom under the id.
 * synch_database_to_atom_netlist drops atoms the netlist no longer holds at their ids and deletes
 * records left empty. Each record keeps its atoms, their ids and their locations in the same
 * order.
 */
#include "host/u2b/u2b_config_db.h"

#include <algorithm>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"

bool U2B_CONFIG::collect_atoms(U2B_ATOM_LIST& atoms) const {
    if (m_atoms.empty()) return false;
    // Appends to whatever the caller's list already holds.
    atoms.insert(atoms.end(), m_atoms.begin(), m_atoms.end());
    return true;
}

void U2B_CONFIG::update_pulse_width_and_delay_chain_properties() {
    const CGA_INTERFACE* cga = cga_current_interface();
    for (const CDB_ATOM_NODE* atom : m_atoms) {
        int pulse_width = -1;
        // The pulse width only grows, across atoms and across calls: from -1, atoms with widths 1
        // and 3 leave 3.
        if (cga->get_enum_data(atom, CGA_ENUM_TDC_PULSE_WIDTH, &pulse_width) && pulse_width > m_pulse_width) {
            m_pulse_width = pulse_width;
        }
        bool local_delay_chain = false;
        // Once set, the delay-chain flag stays set.
        if (cga->get_bool_data(atom, CGA_BOOL_USES_LOCAL_DELAY_CHAIN, &local_delay_chain) && local_delay_chain) {
            m_uses_local_delay_chain = true;
        }
    }
    // Counts calls, whether or not anything changed.
    ++m_num_timing_updates;
}

bool U2B_CONFIG::update_atom_locations() {
    m_atom_locations.clear();
    for (const CDB_ATOM_NODE* atom : m_atoms) {
        if (atom == nullptr || atom->get_netlist() == nullptr) {
            // Cleared on failure so no partial location list remains.
            m_atom_locations.clear();
            return false;
        }
        m_atom_locations.push_back(atom->get_location_index());
    }
    return true;
}

U2B_CONFIG_DB::~U2B_CONFIG_DB() { mem_stl_delete_all_pointers(m_configs); }

bool U2B_CONFIG_DB::add_config(const U2B_ATOM_LIST& atoms, U2B_CONFIG* config) {
    if (config == nullptr) return false;
    // The record's own atoms take precedence over the argument.
    U2B_ATOM_LIST listed = config->m_atoms.empty() ? atoms : config->m_atoms;
    bool ok = !listed.empty();
    for (size_t i = 0; ok && i < listed.size(); ++i) {
        // Refuses null atoms, ids already recorded, and atoms repeated earlier in the list; [a, b,
        // a] fails at i = 2.
        ok = listed[i] != nullptr && m_by_atom.count(listed[i]->get_id()) == 0 &&
             std::find(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(i), listed[i]) ==
                 listed.begin() + static_cast<std::ptrdiff_t>(i);
    }
    if (!ok) {
        // A refused record is deleted, so the caller must not use it afterwards.
        delete config;
        return false;
    }
    config->m_atoms = listed;
    config->m_atom_ids.clear();
    for (CDB_ATOM_NODE* atom : listed) {
        config->m_atom_ids.push_back(atom->get_id());
        m_by_atom[atom->get_id()] = config;
    }
    m_configs.push_back(config);
    return true;
}

U2B_CONFIG* U2B_CONFIG_DB::lookup_config(const CDB_ATOM_NODE* atom) const {
    if (atom == nullptr) return nullptr;
    U2B_CONFIG* config = lookup_config(atom->get_id());
    // An id reused by another atom (the record's atom is gone) has no record.
    if (config == nullptr) return nullptr;
    const auto& ids = config->m_atom_ids;
    // When the id is absent, at equals the size and the check below fails.
    const size_t at = static_cast<size_t>(std::find(ids.begin(), ids.end(), atom->get_id()) - ids.begin());
    return at < config->m_atoms.size() && config->m_atoms[at] == atom ? config : nullptr;
}

U2B_CONFIG* U2B_CONFIG_DB::lookup_config(unsigned atom_id) const {
    auto found = m_by_atom.find(atom_id);
    return found == m_by_atom.end() ? nullptr : found->second;
}

void U2B_CONFIG_DB::synch_database_to_atom_netlist(const CDB_ATOM_NETLIST* netlist) {
    if (netlist == nullptr) return;
    for (U2B_CONFIG* config : m_configs) {
        // Walking backwards means erasing position i never shifts a position still to be visited.
        for (size_t i = config->m_atoms.size(); i-- > 0;) {
            const unsigned id = config->m_atom_ids[i];
            if (netlist->get_node(id) == config->m_atoms[i]) continue;
            m_by_atom.erase(id);
            // The hook runs before the erase, so it can still read the atom at position i.
            config->on_atom_dropped(i);
            // Locations no longer line up with the atoms once one is removed.
            config->m_atom_locations.clear();
            config->m_atoms.erase(config->m_atoms.begin() + static_cast<std::ptrdiff_t>(i));
            config->m_atom_ids.erase(config->m_atom_ids.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Empty records are deleted and nulled first, then all nulls are erased in one pass.
    for (U2B_CONFIG*& config : m_configs) {
        if (config->m_atoms.empty()) {
            delete config;
            config = nullptr;
        }
    }
    std::erase(m_configs, nullptr);
}

size_t U2B_CONFIG_DB::count_configs_of_type(U2B_CONFIG_TYPE type) const {
    return static_cast<size_t>(std::count_if(m_configs.begin(), m_configs.end(),
                                             [type](const U2B_CONFIG* c) { return c->get_type() == type; }));
}
