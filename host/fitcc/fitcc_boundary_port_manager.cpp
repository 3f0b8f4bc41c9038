/*
 * Maps atoms to partitions and input terminals to boundary port numbers. Partitions come from the
 * setting's name=hierarchy list. An atom with an explicit assignment is in that partition;
 * otherwise it is in the deepest listed hierarchy its short path lies under. Port records live in
 * m_ports, indexed by port number, and record 0 is the default signal. Crossing ports are found
 * when first asked for by get_boundary_port_id and keyed by their source output. Ports set or
 * declared on a terminal are keyed by that terminal and hold only while its source stays the same.
 */
#include "host/fitcc/fitcc_boundary_port_manager.h"

#include <algorithm>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

const char* const s_setting = "fitcc_design_partitions";
const char* const s_top_name = "Top";
const char* const s_open_name = "(no partition)";

// Keys an output by its atom id, port type and bit; input_key builds a key of the same shape for
// an input.
std::tuple<unsigned, int, unsigned short> source_key(const CDB_ATOM_OTERM* source) {
    return std::tuple<unsigned, int, unsigned short>(source->get_my_node()->get_id(), source->get_port_type(),
                                                     source->get_literal_index());
}

std::tuple<unsigned, int, unsigned short> input_key(const CDB_ATOM_ITERM* iterm) {
    return std::tuple<unsigned, int, unsigned short>(iterm->get_my_node()->get_id(), iterm->get_port_type(),
                                                     iterm->get_literal_index());
}

}  // namespace

FITCC_BOUNDARY_PORT_MANAGER::PARTITION_LIST FITCC_BOUNDARY_PORT_MANAGER::parse_partition_list(
    const std::string& text) {
    PARTITION_LIST partitions;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        const size_t equal = entry.find('=');
        // An entry is kept only with a non-empty name before the first '=' and a non-empty
        // hierarchy after it, so "core=u_top|u_core,=x,bad,y=" keeps only ("core",
        // "u_top|u_core"). Entries are not trimmed, so a blank after a comma stays part of the
        // name.
        if (equal != std::string::npos && equal > 0 && equal + 1 < entry.size())
            partitions.emplace_back(entry.substr(0, equal), entry.substr(equal + 1));
        start = end + 1;
    }
    return partitions;
}

FITCC_BOUNDARY_PORT_MANAGER* FITCC_BOUNDARY_PORT_MANAGER::create_from_settings() {
    const PARTITION_LIST partitions = parse_partition_list(cfg_get_value(s_setting));
    if (partitions.empty()) return nullptr;
    return new FITCC_BOUNDARY_PORT_MANAGER(partitions);
}

// One default record is made at once, so port 0 exists as the default signal before any port is
// added.
FITCC_BOUNDARY_PORT_MANAGER::FITCC_BOUNDARY_PORT_MANAGER(const PARTITION_LIST& partitions)
    : m_partitions(partitions), m_ports(1) {}

const FITCC_BOUNDARY_PORT_MANAGER::PORT& FITCC_BOUNDARY_PORT_MANAGER::port_record(int port) const {
    // Any number out of range falls back to record 0.
    if (port < 0 || port >= get_num_boundary_ports()) return m_ports.front();
    return m_ports[static_cast<size_t>(port)];
}

int FITCC_BOUNDARY_PORT_MANAGER::add_port(const PORT& port) {
    m_ports.push_back(port);
    return get_num_boundary_ports() - 1;
}

int FITCC_BOUNDARY_PORT_MANAGER::get_boundary_port_partition_id(int port) const {
    return port_record(port).partition_id;
}

int FITCC_BOUNDARY_PORT_MANAGER::get_boundary_port_direction(int port) const { return port_record(port).direction; }

int FITCC_BOUNDARY_PORT_MANAGER::get_boundary_port_iname_id(int port) const { return port_record(port).iname_id; }

int FITCC_BOUNDARY_PORT_MANAGER::get_boundary_port_connected_from(int port) const {
    return port_record(port).connected_from;
}

bool FITCC_BOUNDARY_PORT_MANAGER::get_boundary_port_driver(int port, TERM_KEY* driver) const {
    const PORT& record = port_record(port);
    // *driver is written only when the port has a driver.
    if (record.has_driver) *driver = record.driver;
    return record.has_driver;
}

int FITCC_BOUNDARY_PORT_MANAGER::add_boundary_port(int partition_id, int direction, const CDB_ATOM_ITERM* iterm,
                                                   int connected_from, int iname_id) {
    PORT port;
    port.partition_id = partition_id;
    port.direction = direction;
    port.iname_id = iname_id;
    port.connected_from = connected_from;
    const bool driven = iterm != nullptr && cdb_is_connected(iterm);
    if (driven) {
        port.has_driver = true;
        port.driver = source_key(iterm->get_source());
    }
    const int id = add_port(port);
    // Keying the port by its terminal and current source lets get_boundary_port_id return this
    // number while that source stays.
    if (driven) m_set_port_ids[input_key(iterm)] = std::make_pair(id, port.driver);
    return id;
}

void FITCC_BOUNDARY_PORT_MANAGER::assign_atom_to_partition(const CDB_ATOM_NODE* atom, int partition_id) {
    if (atom == nullptr) return;
    // An atom outside a netlist is keyed by its pointer until atom_inserted moves the entry to its
    // id.
    if (atom->get_netlist() == nullptr)
        m_pending_partitions[atom] = partition_id;
    else
        m_assigned_partitions[atom->get_id()] = partition_id;
}

void FITCC_BOUNDARY_PORT_MANAGER::atom_inserted(const CDB_ATOM_NODE* atom) {
    const auto pending = m_pending_partitions.find(atom);
    // Nothing happens unless the atom was pending and is now in a netlist.
    if (pending == m_pending_partitions.end() || atom->get_netlist() == nullptr) return;
    m_assigned_partitions[atom->get_id()] = pending->second;
    m_pending_partitions.erase(pending);
}

void FITCC_BOUNDARY_PORT_MANAGER::move_fanouts(const CDB_ATOM_OTERM* from, const CDB_ATOM_OTERM* to) {
    if (from == nullptr || to == nullptr) return;
    const auto port = m_port_ids.find(source_key(from));
    // emplace leaves an existing entry for `to` unchanged, so a port of its own wins.
    if (port != m_port_ids.end()) m_port_ids.emplace(source_key(to), port->second);
}

int FITCC_BOUNDARY_PORT_MANAGER::get_partition_id(const CDB_ATOM_NODE* atom) const {
    if (atom == nullptr) return 0;
    // An explicit assignment is looked up in the map that matches whether the atom is in a
    // netlist; without one, the name decides.
    if (atom->get_netlist() == nullptr) {
        const auto pending = m_pending_partitions.find(atom);
        if (pending != m_pending_partitions.end()) return pending->second;
    } else {
        const auto assigned = m_assigned_partitions.find(atom->get_id());
        if (assigned != m_assigned_partitions.end()) return assigned->second;
    }
    if (atom->get_name() == nullptr) return 0;
    const std::string path = atom->get_name()->get_short_hpath();
    int best = 0;
    size_t best_length = 0;
    // The longest matching prefix wins, and a '|' must follow it. With core=u_top|u_core and
    // cpu=u_top|u_core|u_cpu, the path "u_top|u_core|u_cpu|r" gives cpu, numbered 2.
    // "u_top|u_core2|r" matches neither, and a path equal to a hierarchy is not inside it.
    for (size_t i = 0; i < m_partitions.size(); ++i) {
        const std::string& hierarchy = m_partitions[i].second;
        if (path.size() > hierarchy.size() && path.compare(0, hierarchy.size(), hierarchy) == 0 &&
            path[hierarchy.size()] == '|' && hierarchy.size() > best_length) {
            // Partition numbers are the list index plus 1, since 0 is Top.
            best = static_cast<int>(i) + 1;
            best_length = hierarchy.size();
        }
    }
    return best;
}

bool FITCC_BOUNDARY_PORT_MANAGER::is_partition_empty(int partition_id) const {
    if (partition_id < 0 || partition_id >= get_num_partitions()) return true;
    const FITCC_DESIGN* design = FITCC_ENV::s_env != nullptr ? FITCC_ENV::s_env->get_design() : nullptr;
    if (design == nullptr) return true;
    // Each atom id of the design is visited, so the cost grows with the netlist.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (atom != nullptr && get_partition_id(atom) == partition_id) return false;
    }
    return true;
}

int FITCC_BOUNDARY_PORT_MANAGER::get_boundary_port_id(const CDB_ATOM_ITERM* iterm) {
    if (iterm == nullptr || !cdb_is_connected(iterm)) return BPM_OPEN;
    const CDB_ATOM_OTERM* source = iterm->get_source();
    const auto set = m_set_port_ids.find(input_key(iterm));
    // A port set on this terminal is used only while its recorded source still drives it; after
    // rewiring, the crossing is worked out anew.
    if (set != m_set_port_ids.end() && set->second.second == source_key(source)) return set->second.first;
    // A source and sink in the same partition give no boundary port.
    if (get_partition_id(source->get_my_node()) == get_partition_id(iterm->get_my_node())) return BPM_OPEN;
    const auto known = m_port_ids.find(source_key(source));
    if (known != m_port_ids.end()) return known->second;
    PORT port;
    port.partition_id = get_partition_id(iterm->get_my_node());
    port.direction = 0;
    port.has_driver = true;
    port.driver = source_key(source);
    // Numbers follow the crossings asked for (moved fan-outs count among them); a
    // declared port's number is never taken again.
    const int id = std::max(static_cast<int>(m_port_ids.size()) + 1, get_num_boundary_ports());
    // Resizing to id makes add_port push the new record at exactly index id.
    m_ports.resize(static_cast<size_t>(id));
    add_port(port);
    m_port_ids.emplace(source_key(source), id);
    return id;
}

void FITCC_BOUNDARY_PORT_MANAGER::set_boundary_port_id(const CDB_ATOM_ITERM* iterm, int boundary_port_id) {
    if (iterm == nullptr || !cdb_is_connected(iterm)) return;
    // The source is recorded with the number, so the setting lapses once the terminal is rewired.
    m_set_port_ids[input_key(iterm)] = std::make_pair(boundary_port_id, source_key(iterm->get_source()));
}

std::string FITCC_BOUNDARY_PORT_MANAGER::get_partition_name(int partition_id) const {
    if (partition_id == 0) return s_top_name;
    // Listed partitions are numbered 1 to the list size, and their entry sits at index number
    // minus 1.
    if (partition_id < 0 || partition_id > static_cast<int>(m_partitions.size())) return s_open_name;
    return m_partitions[static_cast<size_t>(partition_id) - 1].first;
}
