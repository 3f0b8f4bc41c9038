#include "fitter/ftk/fpp/ftk_port_rotation_util.h"

#include <climits>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

namespace {

FPP_SYMBOL ftk_lookup_or_create_symbol(FPP_SYMBOL& symbol, const char* text) {
    if (symbol == FPP_NULL) {
        symbol = FPP_SYMBOL::lookup(text);
        if (symbol == FPP_NULL) symbol = FPP_SYMBOL::create(text, 0);
    }
    return symbol;
}

}  // namespace

FPP_SYMBOL FTK_PORT_ROTATION_UTIL::source_rotator() {
    return ftk_lookup_or_create_symbol(SOURCE_ROTATOR, "SOURCE_ROTATOR");
}

FPP_SYMBOL FTK_PORT_ROTATION_UTIL::dest_rotator() {
    return ftk_lookup_or_create_symbol(DEST_ROTATOR, "DEST_ROTATOR");
}

FTK_PORT_ROTATION_UTIL* FTK_PORT_ROTATION_UTIL::create_output_rotator(const std::vector<FPP_RR_NODE*>& ports,
                                                                      const std::vector<FPP_LOCATION*>& locations) {
    return new FTK_PORT_ROTATION_UTIL_CELLS(ports, locations, true);
}

FTK_PORT_ROTATION_UTIL* FTK_PORT_ROTATION_UTIL::create_input_rotator(const std::vector<FPP_RR_NODE*>& ports,
                                                                     const std::vector<FPP_LOCATION*>& locations,
                                                                     const std::vector<FTK_ROTATION_IPORT>& iports,
                                                                     FTK_ROTATION_CALLBACK callback) {
    return new FTK_PORT_ROTATION_UTIL_ITERMS(ports, locations, iports, callback);
}

FTK_PORT_ROTATION_UTIL_BASE::FTK_PORT_ROTATION_UTIL_BASE(const std::vector<FPP_RR_NODE*>& ports, bool is_output)
    : m_unconnected_port_symbol(FPP_SYMBOL::lookup("UNCONNECTED_PORT")),
      m_is_output(is_output),
      m_num_ports(0),
      m_logical_ports(ports.begin(), ports.end()),
      m_unconnected_rr_node(nullptr),
      m_debug(cfg_is_on("ftk_port_rot_debug", false)) {
    if (m_unconnected_port_symbol == FPP_NULL) m_unconnected_port_symbol = FPP_SYMBOL::create("UNCONNECTED_PORT", 0);
    source_rotator();
    dest_rotator();
}

FTK_PORT_ROTATION_UTIL_BASE::~FTK_PORT_ROTATION_UTIL_BASE() {}

MSG_POST* FTK_PORT_ROTATION_UTIL_BASE::generate_error_message(FPP_CELL*, FPP_LINK, int, bool*) {
    return nullptr;
}

bool FTK_PORT_ROTATION_UTIL_BASE::pre_placement_legality_checks() {
    return true;
}

void FTK_PORT_ROTATION_UTIL_BASE::update_routing_graph() {
    const int n = static_cast<int>(m_logical_ports.size());
    m_num_ports = n;
    if (n == 0) return;

    FPP_DEVICE* device = m_logical_ports[0]->device();
    m_physical_ports.assign(n, nullptr);
    m_rotated_ports.assign(n, nullptr);

    for (int i = 0; i < n; ++i) {
        FPP_RR_NODE* log_port = m_logical_ports[i];
        const std::string& name = log_port->name();

        FPP_RR_NODE* phys_port = nullptr;
        if (m_is_output || !log_port->fanin().empty()) {
            phys_port = FPP_RR_NODE::create(device);
            phys_port->set_name(name + "~phys");
        }
        m_physical_ports[i] = phys_port;

        FPP_RR_NODE* rot_port = FPP_RR_NODE::create(device);
        rot_port->set_name(name + "~rot");
        m_rotated_ports[i] = rot_port;

        if (!cfg_is_on("ftk_disable_port_rotation_locking_links", false)) {
            rot_port->mark(m_is_output ? SOURCE_ROTATOR : DEST_ROTATOR);
        }

        if (m_is_output && m_unconnected_rr_node == nullptr) {
            FPP_LOCATION* location = FPP_LOCATION::create(device);
            if (log_port->location() != nullptr) location->set_bbox(log_port->location()->bbox());
            m_unconnected_rr_node = FPP_RR_NODE::create(location, m_unconnected_port_symbol);
            m_unconnected_rr_node->set_name(name + "~unconnected");
            m_unconnected_rr_node->set_capacity(INT_MAX);
        }

        if (m_is_output) {
            build_output_port_subgraph(log_port, rot_port, phys_port);
        } else {
            build_input_port_subgraph(log_port, rot_port, phys_port);
        }
    }

    if (m_is_output) {
        build_crossbar(m_rotated_ports, m_physical_ports);
    } else {
        build_crossbar(m_physical_ports, m_rotated_ports);
    }
}

void FTK_PORT_ROTATION_UTIL_BASE::build_output_port_subgraph(FPP_RR_NODE* log_port, FPP_RR_NODE* rot_port,
                                                             FPP_RR_NODE* phys_port) {
    // A copy: moving the edges changes the fan-out being walked.
    const std::vector<FPP_RR_NODE*> fanout = log_port->fanout();
    for (FPP_RR_NODE* dest : fanout) phys_port->add_fanout(dest);
    while (!log_port->fanout().empty()) log_port->remove_fanout(log_port->fanout().back());
    log_port->add_fanout(phys_port);
    log_port->add_default_dest(m_unconnected_rr_node);
    phys_port->add_fanout(m_unconnected_rr_node);
    log_port->add_fanout(rot_port);
}

void FTK_PORT_ROTATION_UTIL_BASE::build_input_port_subgraph(FPP_RR_NODE* log_port, FPP_RR_NODE* rot_port,
                                                            FPP_RR_NODE* phys_port) {
    if (phys_port != nullptr) {
        const std::vector<FPP_RR_NODE*> fanin = log_port->fanin();
        for (FPP_RR_NODE* src : fanin) src->add_fanout(phys_port);
        while (!log_port->fanin().empty()) log_port->fanin().back()->remove_fanout(log_port);
        phys_port->add_fanout(log_port);
        phys_port->set_default_route();
    } else {
        FTK_IE_UNLESS(log_port->fanin().size() == 0);
    }
    rot_port->add_fanout(log_port);
}

void FTK_PORT_ROTATION_UTIL_BASE::build_crossbar(const NODE_VECTOR& in, const NODE_VECTOR& out) {
    FTK_IE_UNLESS((int)in.size() == m_num_ports);
    FTK_IE_UNLESS((int)out.size() == m_num_ports);
    for (int i = 0; i < m_num_ports; ++i) {
        if (in[i] == nullptr) continue;
        for (int j = 0; j < m_num_ports; ++j) {
            // A port keeps its place through the direct edge of its subgraph.
            if (j == i || out[j] == nullptr) continue;
            in[i]->add_fanout(out[j]);
        }
    }
}

int FTK_PORT_ROTATION_UTIL_BASE::scan_physical_ports(int log_idx, FPP_RR_NODE* log_port, FPP_RR_NODE* src) {
    int result = -1;
    for (int j = 0; j < m_num_ports; ++j) {
        FPP_RR_NODE* phys_port = m_physical_ports[j];
        if (phys_port == nullptr || !phys_port->is_source(src)) continue;
        if (result < 0) {
            result = j;
            if (m_debug) {
                ftk_msg_debug("Por rot: logical port %d (node %d - %s) is rotated to index %d (node %d - %s)", log_idx,
                              log_port->id(), log_port->cname(), j, phys_port->id(), phys_port->cname());
            }
        } else {
            rotation_error(log_idx, result, j);
        }
    }
    return result;
}

int FTK_PORT_ROTATION_UTIL_BASE::get_physical_idx_of_logical_idx(int log_idx) {
    FPP_RR_NODE* log_port = m_logical_ports[log_idx];
    if (m_is_output) {
        if (m_unconnected_rr_node->is_source(log_port)) {
            if (m_debug) {
                ftk_msg_debug("Por rot: logical port %d (node %d - %s) is unconnected", log_idx, log_port->id(),
                              log_port->cname());
            }
            return -1;
        }
        if (m_rotated_ports[log_idx]->is_source(log_port)) return scan_physical_ports(log_idx, log_port, log_port);
        if (m_debug) {
            ftk_msg_debug("Por rot: logical port %d (node %d - %s) is not rotated", log_idx, log_port->id(),
                          log_port->cname());
        }
        FTK_IE_UNLESS(m_physical_ports[log_idx]->is_source(log_port));
        return log_idx;
    }

    FPP_RR_NODE* src = log_port->routed_sources().empty() ? nullptr : log_port->routed_sources().front();
    if (src == nullptr) {
        if (m_debug) {
            ftk_msg_debug("Por rot: logical port %d (node %d - %s) is unconnected", log_idx, log_port->id(),
                          log_port->cname());
        }
        return -1;
    }
    if (m_rotated_ports[log_idx]->is_source(src)) return scan_physical_ports(log_idx, log_port, src);
    if (m_debug) {
        ftk_msg_debug("Por rot: logical port %d (node %d - %s) is not rotated", log_idx, log_port->id(),
                      log_port->cname());
    }
    FTK_IE_UNLESS(m_rotated_ports[log_idx]->get_occupancy() == 0);
    // A port that had no fan-in has no physical node and so cannot keep its place.
    FTK_IE_UNLESS_TEXT(m_physical_ports[log_idx] != nullptr && m_physical_ports[log_idx]->is_source(src),
                       "m_physical_ports[log_idx]->is_source(src)");
    return log_idx;
}

FTK_PORT_ROTATION_UTIL_CELLS::FTK_PORT_ROTATION_UTIL_CELLS(const std::vector<FPP_RR_NODE*>& ports,
                                                           const std::vector<FPP_LOCATION*>& locations, bool is_output)
    : FTK_PORT_ROTATION_UTIL_BASE(ports, is_output), m_locations(locations.begin(), locations.end()) {
    FTK_IE_UNLESS(m_logical_ports.size() == m_locations.size());
    update_routing_graph();
}

bool FTK_PORT_ROTATION_UTIL_CELLS::process_routing(bool&) {
    ftk_msg_debug("Port rotation: applying the routed permutation of output ports is not available");
    return false;
}

void FTK_PORT_ROTATION_UTIL_CELLS::rotation_error(int, int, int) {
    FTK_IE_UNLESS(m_is_output);
    FTK_IE("inconsistent output port rotation results");
}

FTK_PORT_ROTATION_UTIL_ITERMS::FTK_PORT_ROTATION_UTIL_ITERMS(const std::vector<FPP_RR_NODE*>& ports,
                                                             const std::vector<FPP_LOCATION*>& locations,
                                                             const std::vector<FTK_ROTATION_IPORT>& iports,
                                                             FTK_ROTATION_CALLBACK callback)
    : FTK_PORT_ROTATION_UTIL_BASE(ports, false),
      m_locations(locations.begin(), locations.end()),
      m_iports(iports.begin(), iports.end()),
      m_rotation_callback(callback) {
    FTK_IE_UNLESS(m_logical_ports.size() == m_iports.size());
    update_routing_graph();
}

bool FTK_PORT_ROTATION_UTIL_ITERMS::process_routing(bool&) {
    ftk_msg_debug("Port rotation: applying the routed permutation of input ports is not available");
    return false;
}

void FTK_PORT_ROTATION_UTIL_ITERMS::rotation_error(int, int, int) {
    FTK_IE_UNLESS(m_locations.size() == 1);
    FTK_IE("inconsistent input port rotation results");
}
