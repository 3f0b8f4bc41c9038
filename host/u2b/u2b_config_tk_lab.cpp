/*
 * Fills a LAB record's routing data. The first atom with a non-negative location index gives the
 * cell. With die information, that cell is lifted to its LAB-level parent and the LAB name is
 * read. The record is marked as having data even when no atom is placed.
 */
#include "host/u2b/u2b_config_tk_lab.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_die_info.h"
#include "host/dygr/dygr_blk_type_info.h"

void U2B_CONFIG_TK_LAB::set_configuration_data_from_routing(const DEV_DIE_INFO* die_info) {
    m_lab_gid = DEV_ILLEGAL_GLOBAL_ID;
    m_lab_name.clear();
    for (const CDB_ATOM_NODE* atom : get_atom_list()) {
        if (atom->get_location_index() < 0) continue;
        // The atom sits on one of the LAB's cells.
        m_lab_gid = static_cast<DEV_GLOBAL_ID>(atom->get_location_index());
        if (die_info == nullptr) break;
        // The parent lookup writes back into m_lab_gid, replacing the cell id with the LAB block's
        // id. Without die information the cell id itself stays and the name stays empty.
        die_info->get_parent_at_level(m_lab_gid, DYGR_HIERARCHY_LEVEL_LAB, m_lab_gid);
        m_lab_name = die_info->get_name(m_lab_gid);
        break;
    }
    m_has_configuration_data = true;
}
