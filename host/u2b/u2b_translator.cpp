/*
 * Turns a configuration record and its atoms into BCM content. The factory makes one translator
 * per supported record type. translate first checks that the content matches the record's atom
 * list, that each atom is of a kind the type configures and, for block RAM, that every used slice
 * has resolved inputs. It then copies each atom into a new node at its block, applies any LAB-wide
 * overrides and returns content the caller owns. U2B_STREAM_DEBUG prints that content line by line
 * through to_text.
 */
#include "host/u2b/u2b_translator.h"

#include <algorithm>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/gen/gen.h"
#include "host/msg/msg.h"
#include "host/u2b/u2b_config_dr_m10k.h"
#include "host/u2b/u2b_config_tk_lab.h"

namespace {

// Types not listed here accept any atom, so a SIMPLE record configures whatever it holds.
bool configures(U2B_CONFIG_TYPE type, const CDB_ATOM_NODE* atom) {
    switch (type) {
        case U2B_CONFIG_TYPE_LAB:
            return atom->is_lcell_comb() || atom->is_ff() || atom->is_lutram();
        case U2B_CONFIG_TYPE_LUTRAM:
            return atom->is_lutram();
        case U2B_CONFIG_TYPE_DR_M10K:
            return atom->is_ram();
        default:
            return true;
    }
}

// A null record fails. Slices without an atom are skipped. A used slice needs at least one input
// port and no port marked invalid. A record whose slices are all unused passes.
bool slices_resolved(const U2B_CONFIG_DR_M10K* config) {
    if (config == nullptr) return false;
    for (int slice = 0; slice < U2B_CONFIG_DR_M10K::NUM_SLICES; ++slice) {
        if (config->get_slice_atom(slice) == nullptr) continue;
        const auto& ports = config->get_slice_port_info(slice)->get_input_ports();
        if (ports.empty()) return false;
        for (const auto& port : ports) {
            if (port.second == U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_INVALID) return false;
        }
    }
    return true;
}

// A configured copy of the atom: its primitive, mode, parameters and block.
CDB_ATOM_NODE* make_bcm_node(const CDB_ATOM_NODE* atom, int location) {
    // The copy keeps the atom's primitive type and mode; its location is the one the caller chose,
    // which may differ from the atom's own.
    CDB_ATOM_NODE* node = new CDB_ATOM_NODE(atom->get_wysiwyg_type(), false);
    node->set_mode(atom->get_mode());
    node->set_location_index(location);
    const CGA_INTERFACE* cga = cga_current_interface();
    // Each parameter kind is copied key by key. A key the atom lists but whose value cannot be
    // read is left unset on the node.
    for (CGA_BOOL_DATA_ENUM key : cga->get_bool_keys(atom)) {
        bool value = false;
        if (cga->get_bool_data(atom, key, &value)) cga->set_bool_data(node, key, value);
    }
    for (CGA_INT_DATA_ENUM key : cga->get_int_keys(atom)) {
        int value = 0;
        if (cga->get_int_data(atom, key, &value)) cga->set_int_data(node, key, value);
    }
    for (CGA_ENUM_DATA_ENUM key : cga->get_enum_keys(atom)) {
        int value = 0;
        if (cga->get_enum_data(atom, key, &value)) cga->set_enum_data(node, key, value);
    }
    for (CGA_LUTMASK_DATA_ENUM key : cga->get_lutmask_keys(atom)) {
        CDB_LUTMASK mask;
        if (cga->get_lutmask_data(atom, key, &mask)) cga->set_lutmask_data(node, key, mask);
    }
    return node;
}

}  // namespace

// The three tables stay in step: node i came from atom id i, and the map finds a node by atom id.
// A repeated atom id keeps both nodes in the vectors, while the map points at the later one.
void U2B_BCM_CONTENT::add_bcm_node(unsigned atom_id, CDB_ATOM_NODE* node) {
    m_nodes.push_back(node);
    m_atom_ids.push_back(atom_id);
    m_node_by_atom[atom_id] = node;
}

// Swapping hands the nodes over without copying and leaves the node vector empty; the id list and
// map are cleared so they still match it.
U2B_BCM_NODE_VECTOR U2B_BCM_CONTENT::release_bcm_nodes() {
    U2B_BCM_NODE_VECTOR nodes;
    nodes.swap(m_nodes);
    m_atom_ids.clear();
    m_node_by_atom.clear();
    return nodes;
}

// Null nodes are skipped. Only enum parameters are printed, as key=value pairs, so nodes that
// differ only in bool, int or lutmask data print alike.
std::string U2B_BCM_CONTENT::to_text() const {
    std::string text = stl_sprintf("bcm content ip %d nodes %zu\n", m_ip_type, m_nodes.size());
    const CGA_INTERFACE* cga = cga_current_interface();
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const CDB_ATOM_NODE* node = m_nodes[i];
        if (node == nullptr) continue;
        text += stl_sprintf("  atom %u %s block %d", m_atom_ids[i], node->get_type_desc()->stem,
                            node->get_location_index());
        for (CGA_ENUM_DATA_ENUM key : cga->get_enum_keys(node)) {
            int value = 0;
            cga->get_enum_data(node, key, &value);
            text += stl_sprintf(" enum %d=%d", static_cast<int>(key), value);
        }
        text += "\n";
    }
    return text;
}

// Always returns false. The reason reaches the debug channel only on a verbose translator.
bool U2B_TRANSLATOR::refuse(const U2B_CONFIG* config, const char* reason) const {
    if (m_verbose) {
        msg_local_debug("U2B", MSG_D_LEVEL_2, "record of type %d with %zu atoms does not translate: %s",
                        static_cast<int>(config->get_type()), config->get_atom_list().size(), reason);
    }
    return false;
}

U2B_BCM_CONTENT* U2B_TRANSLATOR::translate(const U2B_ATOM_CONTENT& content, const U2B_CONFIG* config) const {
    if (config == nullptr) return nullptr;
    const U2B_ATOM_LIST& atoms = config->get_atom_list();
    // A translator serves only the record type it was made for.
    if (config->get_type() != m_type) {
        refuse(config, "the translator is for another record type");
        return nullptr;
    }
    // The content must equal the record's atom list element by element and in order. Empty content
    // is refused even when the list is empty too.
    if (content.empty() || !std::equal(content.begin(), content.end(), atoms.begin(), atoms.end())) {
        refuse(config, "the content is not the record's atom list");
        return nullptr;
    }
    for (const CDB_ATOM_NODE* atom : content) {
        if (!configures(m_type, atom)) {
            refuse(config, "an atom is of a kind the record does not configure");
            return nullptr;
        }
    }
    // This is the record itself for a LAB record; when non-null, its overrides apply to every node
    // below.
    const U2B_CONFIG_TK_LAB* lab = config->get_tk_lab_config();
    if (m_type == U2B_CONFIG_TYPE_DR_M10K && !slices_resolved(config->get_dr_m10k_config())) {
        refuse(config, "an input of a slice is not resolved");
        return nullptr;
    }

    const auto& locations = config->get_atom_locations();
    U2B_BCM_CONTENT* result = new U2B_BCM_CONTENT(static_cast<int>(m_type));
    for (size_t i = 0; i < content.size(); ++i) {
        // Recorded locations are used only when there is exactly one per atom. Otherwise every
        // node takes its atom's own location index; for example, three atoms with two recorded
        // locations all fall back.
        const int location = locations.size() == content.size() ? locations[i] : content[i]->get_location_index();
        CDB_ATOM_NODE* node = make_bcm_node(content[i], location);
        // Overrides are written after the copy, so a key the atom already set takes the LAB-wide
        // value.
        if (lab != nullptr) {
            for (const auto& attribute : lab->get_override_attributes()) {
                cga_current_interface()->set_enum_data(node, static_cast<CGA_ENUM_DATA_ENUM>(attribute.first),
                                                       attribute.second);
            }
        }
        result->add_bcm_node(content[i]->get_id(), node);
    }
    return result;
}

// Only emptiness of the content is checked here; translate does the full match against the record.
U2B_TRANSLATOR* U2B_TRANSLATOR_FACTORY::get_translator(const U2B_ATOM_CONTENT& content, const U2B_CONFIG* config) {
    if (config == nullptr || content.empty()) return nullptr;
    switch (config->get_type()) {
        case U2B_CONFIG_TYPE_SIMPLE:
        case U2B_CONFIG_TYPE_LAB:
        case U2B_CONFIG_TYPE_LUTRAM:
        case U2B_CONFIG_TYPE_DR_M10K:
            // Each call makes a new translator, which the caller hands back through release.
            return new U2B_TRANSLATOR(config->get_type());
    }
    // Any other record type has no translator.
    return nullptr;
}

// Splits the text at newlines and sends each line as its own message. The trailing newline of
// to_text ends the loop without sending an empty message.
U2B_STREAM_DEBUG& U2B_STREAM_DEBUG::operator<<(const U2B_BCM_CONTENT* content) {
    if (m_enabled && content != nullptr) {
        const std::string text = content->to_text();
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            const size_t stop = end == std::string::npos ? text.size() : end;
            msg_local_debug("U2B", MSG_D_LEVEL_2, "%s", text.substr(start, stop - start).c_str());
            start = stop + 1;
        }
    }
    return *this;
}
