/*
 * Keeps translated BCM content in a netlist, and builds that netlist from the configuration-record
 * database. generate_bcm_netlist collects each record's atoms and translates them with a
 * factory-chosen translator. The resulting nodes move into a new netlist entry, and every atom id
 * maps to that entry's index. The finished netlist is then handed to the chip entry.
 */
#include "host/u2b/u2b_bcm_netlist.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen.h"

U2B_BCM_NETLIST::~U2B_BCM_NETLIST() {
    // Each entry owns its nodes, so they are deleted before the entries.
    for (U2B_BCM_INFO* info : m_info) mem_stl_delete_all_pointers(info->bcm_nodes);
    mem_stl_delete_all_pointers(m_info);
}

void U2B_BCM_NETLIST::add_content(U2B_BCM_CONTENT* content) {
    U2B_BCM_INFO* info = new U2B_BCM_INFO;
    info->ip_type = content->get_ip_type();
    info->atom_ids = content->get_atom_ids();
    info->bcm_nodes = content->release_bcm_nodes();
    const int index = static_cast<int>(m_info.size());
    // If a later content lists the same atom id, its entry replaces the earlier index.
    for (unsigned atom_id : info->atom_ids) m_index[atom_id] = index;
    m_info.push_back(info);
}

int U2B_BCM_NETLIST::get_index(unsigned atom_id) const {
    auto found = m_index.find(atom_id);
    return found == m_index.end() ? -1 : found->second;
}

bool U2B_DB_UTIL::generate_bcm_netlist() {
    U2B_CONFIG_DB* db = m_chip_entry ? m_chip_entry->get_u2b_config_db() : nullptr;
    // The trace check runs before the database check, and the operation can be made to fail here.
    if (!fitcc_trace_run("u2b_generate_bcm_netlist", m_final_netlist ? "final" : "draft")) return false;
    if (db == nullptr) return false;
    U2B_BCM_NETLIST* netlist = new U2B_BCM_NETLIST;
    for (U2B_CONFIG* config : db->get_configs()) {
        // LUT-RAM records are skipped in a draft netlist.
        if (config->get_type() == U2B_CONFIG_TYPE_LUTRAM && !m_final_netlist) continue;
        U2B_ATOM_CONTENT content;
        if (!config->collect_atoms(content) || !config->update_atom_locations()) continue;
        U2B_TRANSLATOR* translator = U2B_TRANSLATOR_FACTORY::get_translator(content, config);
        if (translator == nullptr) continue;
        U2B_BCM_CONTENT* bcm_content = translator->translate(content, config);
        // The translator is released as soon as translation is done, whatever the result.
        translator->release();
        if (bcm_content == nullptr) continue;
        netlist->add_content(bcm_content);
        // Only the emptied shell is deleted; its nodes now belong to the netlist.
        delete bcm_content;
    }
    // The netlist is installed even when no record translated.
    m_chip_entry->set_bcm_netlist(netlist);
    return true;
}
