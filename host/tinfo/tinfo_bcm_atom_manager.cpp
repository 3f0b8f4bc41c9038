/*
 * Defines one attribute language, the LAB table, plus the translator that maps each BCM node's
 * pulse width and local delay-chain use to ids in that table. An attribute id is its row index:
 * ids 0 to 3 are pulse widths "0" to "3", 4 is the delay chain off and 5 is it on. The manager
 * hands out the shared static language and translator only for the Torvik family and the
 * LAB-attribute IP type.
 */
#include "host/tinfo/tinfo_bcm_atom_manager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"

namespace {

// The LAB's attributes: the pulse width of its cells and their local delay chain.
constexpr TINFO_BCM_ATOM_LANGUAGE::ATTRIBUTE s_lab_attributes[] = {
    {"lab", "tdc_pulse_width", "0"},         {"lab", "tdc_pulse_width", "1"},
    {"lab", "tdc_pulse_width", "2"},         {"lab", "tdc_pulse_width", "3"},
    {"lab|ff", "local_delay_chain", "off"}, {"lab|ff", "local_delay_chain", "on"},
};

// The count comes from the table itself, so a new row extends the language with the next id.
const TINFO_BCM_ATOM_LANGUAGE s_lab_language(s_lab_attributes, static_cast<int>(std::size(s_lab_attributes)));
const TINFO_BCM_ATOM_TRANSLATOR s_lab_translator(&s_lab_language);

// A linear search keeps first-seen order and skips ids already listed.
void add_once(TINFO_ATTRIBUTE_ID_LIST& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

}  // namespace

const char* TINFO_BCM_ATOM_LANGUAGE::get_schematic_instance(int attribute_id) const {
    // Both ends are checked, so a negative id gives null just as an id of m_count or more does.
    return attribute_id >= 0 && attribute_id < m_count ? m_attributes[attribute_id].schematic_instance : nullptr;
}

const char* TINFO_BCM_ATOM_LANGUAGE::get_attribute_name(int attribute_id) const {
    return attribute_id >= 0 && attribute_id < m_count ? m_attributes[attribute_id].attribute_name : nullptr;
}

const char* TINFO_BCM_ATOM_LANGUAGE::get_setting_name(int attribute_id) const {
    return attribute_id >= 0 && attribute_id < m_count ? m_attributes[attribute_id].setting_name : nullptr;
}

// A linear scan that returns the first row whose three strings all match exactly; strcmp needs
// non-null arguments.
int TINFO_BCM_ATOM_LANGUAGE::find_attribute_id(const char* schematic_instance, const char* attribute_name,
                                               const char* setting_name) const {
    for (int id = 0; id < m_count; ++id) {
        const ATTRIBUTE& attribute = m_attributes[id];
        if (std::strcmp(attribute.schematic_instance, schematic_instance) == 0 &&
            std::strcmp(attribute.attribute_name, attribute_name) == 0 &&
            std::strcmp(attribute.setting_name, setting_name) == 0) {
            return id;
        }
    }
    return -1;
}

bool TINFO_BCM_ATOM_TRANSLATOR::translate(const U2B_ATOM_CONTENT& content, const U2B_BCM_CONTENT* bcm_content,
                                          TINFO_ATTRIBUTE_ID_LIST& attribute_ids) const {
    // Only the counts are compared: one BCM node is expected per atom, but nodes are not matched
    // to atoms.
    if (bcm_content == nullptr || bcm_content->get_bcm_nodes().size() != content.size()) return false;
    const CGA_INTERFACE* cga = cga_current_interface();
    for (const CDB_ATOM_NODE* node : bcm_content->get_bcm_nodes()) {
        if (node == nullptr) return false;
        int pulse_width = 0;
        // Only nodes that carry a pulse width add an id: width 2 gives setting "2" and id 2, while
        // width 4 has no row and fails the whole call, leaving ids already appended in place.
        if (cga->get_enum_data(node, CGA_ENUM_TDC_PULSE_WIDTH, &pulse_width)) {
            const std::string setting = std::to_string(pulse_width);
            const int id = m_language->find_attribute_id("lab", "tdc_pulse_width", setting.c_str());
            if (id < 0) return false;
            add_once(attribute_ids, id);
        }
        bool local_delay_chain = false;
        if (cga->get_bool_data(node, CGA_BOOL_USES_LOCAL_DELAY_CHAIN, &local_delay_chain)) {
            // With the LAB table, true gives "on" and id 5, false gives "off" and id 4.
            add_once(attribute_ids,
                     m_language->find_attribute_id("lab|ff", "local_delay_chain", local_delay_chain ? "on" : "off"));
        }
    }
    // Empty content with an empty node list also succeeds.
    return true;
}

const TINFO_BCM_ATOM_LANGUAGE* TINFO_BCM_ATOM_MANAGER::get_bcm_atom_language(int ip_type) const {
    // Every caller gets the same static objects.
    return m_family == DEV_FAMILY_TORVIK && ip_type == TINFO_BCM_IP_TYPE_LAB_ATTRIBUTES ? &s_lab_language : nullptr;
}

const TINFO_BCM_ATOM_TRANSLATOR* TINFO_BCM_ATOM_MANAGER::get_atom_translator(int ip_type) const {
    return m_family == DEV_FAMILY_TORVIK && ip_type == TINFO_BCM_IP_TYPE_LAB_ATTRIBUTES ? &s_lab_translator : nullptr;
}
