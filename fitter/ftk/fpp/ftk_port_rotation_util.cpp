/*
 * Lets the router choose which physical port a logical port uses, then applies that choice.
 * update_routing_graph, called by both subclass constructors, gives each logical port a ~rot node
 * and, where needed, a ~phys node, moves the port's own edges through them, and joins rotated and
 * physical nodes in a crossbar, so a route through the rotated node means the port moved. After
 * routing, get_physical_idx_of_logical_idx reads each port's physical index back from the routed
 * sources. The CELLS rotator, built by create_output_rotator, applies the result by moving cells
 * between the ports' locations; the ITERMS rotator, built by create_input_rotator, rewires the
 * atoms' input terms instead.
 */
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"

#include <climits>
#include <set>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

using FTK_ROT_CELL_VECTOR = std::vector<FPP_CELL*, MEM_STL_ALLOCATOR<FPP_CELL*>>;
using FTK_ROT_LOCATION_VECTOR = std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*>>;
using FTK_ROT_CELL_SET = std::set<FPP_CELL*, FPP_CELL_SORTER, MEM_STL_ALLOCATOR<FPP_CELL*>>;
using FTK_ROT_NODE_SET = std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>;

// The one constraint source that the module base class reads.
constexpr FMAIN_CONSTRAINT_SOURCE s_rotation_constraint_source(0x40000000u, 0);

// A location that holds no cell reads as cell -1 of 0, unnamed.
struct FTK_ROT_LOCATION_TEXT {
    int id = -1;
    const char* name = "";
    int first_cell_id = -1;
    int num_cells = 0;
    const char* first_cell_name = "";
};

// Describes a location for the debug text: a null location gives the defaults, only the first cell
// is named, and num_cells counts them all.
FTK_ROT_LOCATION_TEXT ftk_rot_describe(const FPP_LOCATION* location) {
    FTK_ROT_LOCATION_TEXT text;
    if (location == nullptr) return text;
    text.id = location->id();
    text.name = location->cname();
    const std::vector<FPP_CELL*>& cells = location->get_cells();
    text.num_cells = static_cast<int>(cells.size());
    if (!cells.empty()) {
        text.first_cell_id = cells.front()->id();
        text.first_cell_name = cells.front()->cname();
    }
    return text;
}

// The port type (first) indexes DB_INPUT_PORT_TYPE_STRING; callers print the port index (second)
// beside the name.
const char* ftk_rot_iport_name(const FTK_ROTATION_IPORT& iport) {
    return DB_INPUT_PORT_TYPE_STRING[iport.first];
}

// The design's exactly locked place of the atom, as the device names it; false when
// the atom is not locked to one site.
bool ftk_rot_exact_lock_name(CDB_ATOM_NODE* atom, std::string& name) {
    // The global environment's design must exist; name is written only on the true path.
    FITCC_ENV* env = FITCC_ENV::s_env;
    FITCC_DESIGN* fitcc_design = env != nullptr ? env->get_design() : nullptr;
    FTK_IE_UNLESS(fitcc_design != NULL);
    const FMAIN_LOCATION_CONSTRAINT& constraint =
        fitcc_design->get_atom_location_constraint(static_cast<int>(atom->get_id()));
    FMAIN_LOCKED_CONSTRAINT locked;
    constraint.get_locked_constraint(locked, s_rotation_constraint_source);
    // Anything short of an exact lock, such as a box or a block, reports false.
    if (!locked.is_specified_exactly()) return false;

    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(dev_device != NULL);
    const DEV_DIE_INFO* dev_die_info = dev_device->get_die_info();
    const DYGR_DIE_INFO* die_info = dev_die_info != nullptr ? dev_die_info->get_dygr_die_info() : nullptr;
    FTK_IE_UNLESS(die_info != NULL);
    const DYGR_PLACE_INFO* place_info = die_info->get_place_info();
    FTK_IE_UNLESS(place_info != NULL);
    // The lock's element and coordinates are turned into a global id through the current device's
    // place info, and the die info then names that id.
    const DEV_GLOBAL_ID gid =
        place_info->get_global_id(locked.get_element(), locked.get_x(), locked.get_y(), locked.get_sub_location());
    name = die_info->get_name(gid);
    return true;
}

}  // namespace

// Interns the symbol on first use and caches it in SOURCE_ROTATOR.
FPP_SYMBOL FTK_PORT_ROTATION_UTIL::source_rotator() {
    if (SOURCE_ROTATOR == FPP_NULL) SOURCE_ROTATOR = ftk_symbol("SOURCE_ROTATOR");
    return SOURCE_ROTATOR;
}

FPP_SYMBOL FTK_PORT_ROTATION_UTIL::dest_rotator() {
    if (DEST_ROTATOR == FPP_NULL) DEST_ROTATOR = ftk_symbol("DEST_ROTATOR");
    return DEST_ROTATOR;
}

// Output rotation moves cells, so the CELLS variant is built with is_output true; the object is
// allocated with new and returned to the caller.
FTK_PORT_ROTATION_UTIL* FTK_PORT_ROTATION_UTIL::create_output_rotator(const std::vector<FPP_RR_NODE*>& ports,
                                                                      const std::vector<FPP_LOCATION*>& locations) {
    return new FTK_PORT_ROTATION_UTIL_CELLS(ports, locations, true);
}

// Input rotation rewires input terms, so the ITERMS variant is built; the callback is told of each
// connection that is moved.
FTK_PORT_ROTATION_UTIL* FTK_PORT_ROTATION_UTIL::create_input_rotator(const std::vector<FPP_RR_NODE*>& ports,
                                                                     const std::vector<FPP_LOCATION*>& locations,
                                                                     const std::vector<FTK_ROTATION_IPORT>& iports,
                                                                     FTK_ROTATION_CALLBACK callback) {
    return new FTK_PORT_ROTATION_UTIL_ITERMS(ports, locations, iports, callback);
}

// Only stores the ports; the subclass constructors call update_routing_graph once their own
// members are set. m_debug is read from the config once, here.
FTK_PORT_ROTATION_UTIL_BASE::FTK_PORT_ROTATION_UTIL_BASE(const std::vector<FPP_RR_NODE*>& ports, bool is_output)
    : m_unconnected_port_symbol(ftk_symbol("UNCONNECTED_PORT")),
      m_is_output(is_output),
      m_num_ports(0),
      m_logical_ports(ports.begin(), ports.end()),
      m_unconnected_rr_node(nullptr),
      m_debug(cfg_is_on("ftk_port_rot_debug", false)) {
    // Interns both symbols now, since update_routing_graph marks nodes with the members
    // SOURCE_ROTATOR and DEST_ROTATOR directly rather than through these getters.
    source_rotator();
    dest_rotator();
}

FTK_PORT_ROTATION_UTIL_BASE::~FTK_PORT_ROTATION_UTIL_BASE() {}

// Default: no message.
MSG_POST* FTK_PORT_ROTATION_UTIL_BASE::generate_error_message(FPP_CELL*, FPP_LINK, int, bool*) {
    return nullptr;
}

// Default: nothing to check, so placement may go ahead.
bool FTK_PORT_ROTATION_UTIL_BASE::pre_placement_legality_checks() {
    return true;
}

// Builds the rotation nodes for every logical port and the crossbar between them; with no ports it
// only sets m_num_ports to 0.
void FTK_PORT_ROTATION_UTIL_BASE::update_routing_graph() {
    const int n = static_cast<int>(m_logical_ports.size());
    m_num_ports = n;
    if (n == 0) return;

    // Every new node is created on the device of the first port.
    FPP_DEVICE* device = m_logical_ports[0]->device();
    m_physical_ports.assign(n, nullptr);
    m_rotated_ports.assign(n, nullptr);

    for (int i = 0; i < n; ++i) {
        FPP_RR_NODE* log_port = m_logical_ports[i];
        const std::string& name = log_port->name();

        FPP_RR_NODE* phys_port = nullptr;
        // Output ports always get a physical node. An input port gets one only when something
        // drives it; otherwise it keeps a null entry that the crossbar and later lookups skip.
        if (m_is_output || !log_port->fanin().empty()) {
            phys_port = FPP_RR_NODE::create(device);
            phys_port->set_name(name + "~phys");
        }
        m_physical_ports[i] = phys_port;

        FPP_RR_NODE* rot_port = FPP_RR_NODE::create(device);
        rot_port->set_name(name + "~rot");
        m_rotated_ports[i] = rot_port;

        // The mark on the rotated node is skipped when the config option is on.
        if (!cfg_is_on("ftk_disable_port_rotation_locking_links", false)) {
            rot_port->mark(m_is_output ? SOURCE_ROTATOR : DEST_ROTATOR);
        }

        // One sink serves all output ports. It is created with the first port, takes that port's
        // bounding box, and has capacity INT_MAX so every unconnected port can route to it at
        // once.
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

    // Edges run in signal direction: for output ports from rotated to physical nodes, for input
    // ports from physical to rotated nodes.
    if (m_is_output) {
        build_crossbar(m_rotated_ports, m_physical_ports);
    } else {
        build_crossbar(m_physical_ports, m_rotated_ports);
    }
}

// Rewires an output port. Before, the edges are log -> dests. After, they are log -> phys ->
// dests, log -> rot and phys -> unconnected, and log has the unconnected sink as its default
// destination. With the crossbar rot_i -> phys_j, port i can reach its own dests directly, reach
// the dests of port j through rot_i, or reach the sink.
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

// Rewires an input port. Before, the edges are srcs -> log. After, they are srcs -> phys -> log
// and rot -> log. With the crossbar phys_j -> rot_i, port i takes its own sources directly or
// those of port j through rot_i.
void FTK_PORT_ROTATION_UTIL_BASE::build_input_port_subgraph(FPP_RR_NODE* log_port, FPP_RR_NODE* rot_port,
                                                            FPP_RR_NODE* phys_port) {
    if (phys_port != nullptr) {
        const std::vector<FPP_RR_NODE*> fanin = log_port->fanin();
        for (FPP_RR_NODE* src : fanin) src->add_fanout(phys_port);
        while (!log_port->fanin().empty()) log_port->fanin().back()->remove_fanout(log_port);
        phys_port->add_fanout(log_port);
        phys_port->set_default_route();
    } else {
        // A null physical node is allowed only for a port with no fan-in, matching
        // update_routing_graph.
        FTK_IE_UNLESS(log_port->fanin().size() == 0);
    }
    rot_port->add_fanout(log_port);
}

// Joins every non-null in[i] to every non-null out[j] with j != i; for 3 ports with all nodes
// present that gives 3 x 2 = 6 edges. Both vectors must have m_num_ports entries.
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

// Returns the one physical index whose node has src as a source, or -1 when none does. A second
// match goes to rotation_error, which in both subclasses ends in an internal error.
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

// Reads the router's choice for one port: -1 when the port is unconnected, log_idx when it kept
// its place, otherwise the physical index it was routed to.
int FTK_PORT_ROTATION_UTIL_BASE::get_physical_idx_of_logical_idx(int log_idx) {
    FPP_RR_NODE* log_port = m_logical_ports[log_idx];
    if (m_is_output) {
        // An output port routed to the shared sink drives nothing.
        if (m_unconnected_rr_node->is_source(log_port)) {
            if (m_debug) {
                ftk_msg_debug("Por rot: logical port %d (node %d - %s) is unconnected", log_idx, log_port->id(),
                              log_port->cname());
            }
            return -1;
        }
        // A route through the rotated node means rotation; the logical port itself is the source
        // that the physical nodes are checked against.
        if (m_rotated_ports[log_idx]->is_source(log_port)) return scan_physical_ports(log_idx, log_port, log_port);
        if (m_debug) {
            ftk_msg_debug("Por rot: logical port %d (node %d - %s) is not rotated", log_idx, log_port->id(),
                          log_port->cname());
        }
        // Otherwise the direct edge to the port's own physical node must be the one in use.
        FTK_IE_UNLESS(m_physical_ports[log_idx]->is_source(log_port));
        return log_idx;
    }

    // An input port reads its first routed source, and has none when nothing was routed to it.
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
    // Not rotated: the rotated node must carry no route, and the port's own physical node must
    // carry src.
    FTK_IE_UNLESS(m_rotated_ports[log_idx]->get_occupancy() == 0);
    // A port that had no fan-in has no physical node and so cannot keep its place.
    FTK_IE_UNLESS_TEXT(m_physical_ports[log_idx] != nullptr && m_physical_ports[log_idx]->is_source(src),
                       "m_physical_ports[log_idx]->is_source(src)");
    return log_idx;
}

// One location per port, where m_locations[i] holds the cells behind port i; the counts must
// match.
FTK_PORT_ROTATION_UTIL_CELLS::FTK_PORT_ROTATION_UTIL_CELLS(const std::vector<FPP_RR_NODE*>& ports,
                                                           const std::vector<FPP_LOCATION*>& locations, bool is_output)
    : FTK_PORT_ROTATION_UTIL_BASE(ports, is_output), m_locations(locations.begin(), locations.end()) {
    FTK_IE_UNLESS(m_logical_ports.size() == m_locations.size());
    update_routing_graph();
}

// Clears the costs of the port's logical node, rotated node and, when present, physical node.
void FTK_PORT_ROTATION_UTIL_CELLS::reset_port_costs(int idx) {
    m_logical_ports[idx]->reset_cost();
    m_rotated_ports[idx]->reset_cost();
    if (m_physical_ports[idx] != nullptr) m_physical_ports[idx]->reset_cost();
}

// Pins every port whose location already holds cells before placement. The cells are lifted out,
// the port is unrouted, and its rotated node is set to cost INT_MAX. Each such port is then routed
// by default again and its cells are put back. Returns false when a cell cannot be put back; the
// config option skips all of it.
bool FTK_PORT_ROTATION_UTIL_CELLS::pre_placement_legality_checks() {
    if (cfg_is_on("ftk_disable_port_rotation_locking_nodes", false)) return true;

    std::vector<FTK_ROT_CELL_VECTOR, MEM_STL_ALLOCATOR<FTK_ROT_CELL_VECTOR>> locked_cells(m_num_ports);
    bool any_locked = false;
    for (int i = 0; i < m_num_ports; ++i) {
        FPP_LOCATION* loc = m_locations[i];
        if (loc == nullptr) continue;
        // A copy, since unplacing changes the location's cell list.
        const FTK_ROT_CELL_VECTOR cells(loc->get_cells().begin(), loc->get_cells().end());
        if (cells.empty()) {
            if (m_debug) {
                ftk_msg_debug("Cell port rotator: no locked cells at location %d (%s)", loc->id(), loc->cname());
            }
            continue;
        }
        // Placed before placement began: the port keeps its place.
        if (m_debug) {
            ftk_msg_debug("Cell port rotator: found locked cells at location %d (%s)", loc->id(), loc->cname());
        }
        any_locked = true;
        locked_cells[i] = cells;
        for (FPP_CELL* cell : cells) {
            if (m_debug) ftk_msg_debug("   Cell %s %d: %s", cell->type().cname(), cell->id(), cell->cname());
            // All locked ports are unplaced and blocked in this pass before any of them is routed
            // again in the next.
            fpp_std_unplace(cell, nullptr);
        }

        FPP_RR_NODE* rot_port = m_rotated_ports[i];
        fpp_unroute_default(m_logical_ports[i]);
        rot_port->reset_cost();
        if (m_physical_ports[i] != nullptr) m_physical_ports[i]->reset_cost();
        FTK_IE_UNLESS(rot_port->get_occupancy() == 0);
        // The rotated node is blocked only after its cost reset, so the next default route goes
        // through the physical node, as checked below.
        rot_port->set_cost(INT_MAX);
        const FPP_CELL* first = cells.front();
        ftk_msg_debug("Port rotation: disabling RR node %d (%s) due to presence of %s %d (%s)", rot_port->id(),
                      rot_port->cname(), first->type().cname(), first->id(), first->cname());
    }
    if (!any_locked) return true;

    for (int i = 0; i < m_num_ports; ++i) {
        if (locked_cells[i].empty()) continue;
        FPP_RR_NODE* phys_port = m_physical_ports[i];
        FPP_RR_NODE* rot_port = m_rotated_ports[i];
        fpp_route_default(m_logical_ports[i]);
        // After the default route, the physical node must carry exactly one route and the rotated
        // node none, which shows the port kept its own place; a port with no physical node fails
        // here.
        FTK_IE_UNLESS_TEXT(phys_port != nullptr && phys_port->get_occupancy() == 1, "phys_port->get_occupancy() == 1");
        FTK_IE_UNLESS(rot_port->get_occupancy() == 0);
    }

    bool result = true;
    for (int i = 0; i < m_num_ports; ++i) {
        if (locked_cells[i].empty()) continue;
        FPP_LOCATION* loc = m_locations[i];
        // The location must still be empty, since its cells were lifted out above.
        FTK_IE_UNLESS(loc && loc->get_cells().empty());
        for (FPP_CELL* cell : locked_cells[i]) {
            if (m_debug) {
                ftk_msg_debug("... replacing %s %d at location %d (%s)", cell->type().cname(), cell->id(), loc->id(),
                              loc->cname());
            }
            // A cell that cannot be put back makes the result false, but the remaining cells are
            // still tried.
            if (!fpp_std_place(cell, loc, true, false)) result = false;
        }
    }
    return result;
}

// Applies the routed rotation to output cells in steps. It collects the moves, lifts moved and
// unlinked cells out, reroutes every port along its own path, places the moved cells at their new
// locations, puts the unlinked cells back, and checks that no port still reads as rotated. Returns
// false only when a moved cell cannot be placed.
bool FTK_PORT_ROTATION_UTIL_CELLS::process_routing(bool& placement_changed) {
    FTK_ROT_CELL_SET kept_cells;
    FTK_ROT_CELL_VECTOR moved_cells;
    FTK_ROT_LOCATION_VECTOR new_locations;
    int num_moved = 0;
    FTK_ROT_CELL_VECTOR unlinked_cells;
    bool header_written = false;

    for (int i = 0; i < m_num_ports; ++i) {
        if (m_rotated_ports[i] == nullptr) continue;
        // Costs are reset before the index is read.
        reset_port_costs(i);
        const int j = get_physical_idx_of_logical_idx(i);
        if (j < 0) continue;
        FPP_LOCATION* old_location = m_locations[i];
        FTK_IE_UNLESS(old_location);
        if (j == i) {
            // Cells of ports that keep their place are recorded so the unlinked pass below leaves
            // them alone.
            kept_cells.insert(old_location->get_cells().begin(), old_location->get_cells().end());
            continue;
        }
        FPP_LOCATION* new_location = m_locations[j];
        FTK_IE_UNLESS(new_location);
        if (!header_written) ftk_msg_debug("Rotating the following set of output cells:");
        header_written = true;
        ftk_msg_debug("   From idx %d to %d (location %d to %d, or %s to %s):", i, j, old_location->id(),
                      new_location->id(), old_location->cname(), new_location->cname());
        FTK_IE_UNLESS(old_location->get_cells().size() > 0);
        // Moves are paired by index: cell k goes to new_locations[k]. With ports 0 and 1 swapped,
        // the cells of location 0 are listed for location 1 and those of location 1 for location
        // 0, all collected before any cell is lifted.
        for (FPP_CELL* cell : old_location->get_cells()) {
            moved_cells.push_back(cell);
            new_locations.push_back(new_location);
            ++num_moved;
            ftk_msg_debug("      Cell %d: %s", cell->id(), cell->cname());
        }
    }

    // Nothing moved: every rotated node is blocked with cost INT_MAX and the placement is left as
    // it is.
    if (num_moved == 0) {
        for (FPP_RR_NODE* rot_port : m_rotated_ports) {
            if (rot_port != nullptr) rot_port->set_cost(INT_MAX);
        }
        return true;
    }

    // Set before any placement work, and kept even when placing fails later.
    placement_changed = true;
    for (FPP_CELL* cell : moved_cells) fpp_std_unplace(cell, nullptr);

    // Cells whose port drives nothing would stand in the way of the moved ones.
    if (m_is_output) {
        // Cells at locations of unconnected ports (index -1) are not in kept_cells either, so they
        // are moved aside too.
        for (int k = 0; k < m_num_ports; ++k) {
            FPP_LOCATION* loc = m_locations[k];
            FTK_IE_UNLESS(loc);
            // A copy, since unplacing changes the location's cell list.
            const FTK_ROT_CELL_VECTOR cells(loc->get_cells().begin(), loc->get_cells().end());
            for (FPP_CELL* cell : cells) {
                if (kept_cells.count(cell) != 0) continue;
                ftk_msg_debug("   Moving unlinked cell idx %d or %s (location %d or %s) out of the way", cell->id(),
                              cell->cname(), loc->id(), loc->cname());
                fpp_std_unplace(cell, nullptr);
                unlinked_cells.push_back(cell);
            }
        }
    }

    for (int i = 0; i < m_num_ports; ++i) {
        if (m_rotated_ports[i] == nullptr) continue;
        FPP_RR_NODE* log_port = m_logical_ports[i];
        // Each port must still be routed exactly once at this point.
        FTK_IE_UNLESS(m_logical_ports[i]->get_occupancy() == 1);
        // A port routed to the unconnected sink is unrouted so the next loop can route it along
        // its own path; any other port must now read as keeping its index.
        if (m_unconnected_rr_node != nullptr && m_unconnected_rr_node->is_source(log_port)) {
            fpp_unroute_default(log_port);
            FTK_IE_UNLESS(m_logical_ports[i]->get_occupancy() == 0);
        } else {
            FTK_IE_UNLESS(get_physical_idx_of_logical_idx(i) == i);
        }
    }

    // The freed ports go back to their own physical port, the rotation path closed.
    for (int i = 0; i < m_num_ports; ++i) {
        // Only the ports just unrouted have occupancy 0.
        if (m_rotated_ports[i] == nullptr || m_logical_ports[i]->get_occupancy() != 0) continue;
        reset_port_costs(i);
        m_rotated_ports[i]->set_cost(INT_MAX);
        fpp_route_default(m_logical_ports[i]);
        FTK_IE_UNLESS(m_rotated_ports[i]->get_occupancy() == 0);
    }

    bool failed = false;
    for (size_t k = 0; k < moved_cells.size(); ++k) {
        // Every moved cell is tried even after a failure. Any failure returns before the unlinked
        // cells are put back, so they stay unplaced.
        if (!place_moved_cell(moved_cells[k], new_locations[k])) failed = true;
    }
    if (failed) return false;

    for (FPP_CELL* cell : unlinked_cells) put_back_unlinked_cell(cell);

    bool ok = true;
    // A port that still reads as rotated to another index is dumped, and the run ends in an
    // internal error.
    for (int i = 0; i < m_num_ports; ++i) {
        if (m_rotated_ports[i] == nullptr) continue;
        const int j = get_physical_idx_of_logical_idx(i);
        if (j == -1 || j == i) continue;
        describe_unrotated_port(i, j);
        ok = false;
    }
    if (!ok) FTK_IE("Port rotation failed");
    return ok;
}

// Places the cell at its new location. On failure it posts a user error when the cell's atom is
// locked to one exact site; otherwise it retries with the third argument true and asserts that
// this attempt fails too. Returns false on every failure.
bool FTK_PORT_ROTATION_UTIL_CELLS::place_moved_cell(FPP_CELL* cell, FPP_LOCATION* location) {
    if (fpp_std_place(cell, location, false, false)) return true;

    CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
    std::string locked_name;
    if (atom != nullptr && ftk_rot_exact_lock_name(atom, locked_name)) {
        MSG_FTK::E::FAILED_TO_ROTATE_CELL_DUE_TO_LOCATION_CONSTRAINT(cell->cname(), location->cname(),
                                                                     locked_name.c_str())
            ->post();
    } else {
        const bool second_placement = fpp_std_place(cell, location, true, false);
        FTK_IE_UNLESS(!second_placement);
    }
    ftk_msg_debug("Error: couldn't place cell %d at %d (%s <- %s)", cell->id(), location->id(), location->cname(),
                  cell->cname());
    return false;
}

// Puts an unlinked cell at the first location that takes it, and raises an internal error when
// none does.
void FTK_PORT_ROTATION_UTIL_CELLS::put_back_unlinked_cell(FPP_CELL* cell) {
    // Free locations first, so that the cell does not crowd a moved one.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 tries only empty locations and pass 1 only occupied ones: with A holding a moved
        // cell and B empty, B is tried first.
        const bool want_empty = pass == 0;
        for (FPP_LOCATION* loc : m_locations) {
            FTK_IE_UNLESS(loc);
            if (loc->get_cells().empty() != want_empty) continue;
            if (!fpp_std_place(cell, loc, false, false)) continue;
            ftk_msg_debug("   Moved unlinked cell idx %d or %s(location %d or %s) to ", cell->id(), cell->cname(),
                          loc->id(), loc->cname());
            return;
        }
    }
    ftk_msg_debug("Error: Unable to replace unlinked cell idx %d (%s)", cell->id(), cell->cname());
    FTK_IE("placed");
}

// Debug dump for a port still rotated after the final check: every routed destination, with the
// full path and the cost of each node on it.
void FTK_PORT_ROTATION_UTIL_CELLS::describe_unrotated_port(int idx, int phys_idx) {
    FPP_RR_NODE* log_port = m_logical_ports[idx];
    ftk_msg_debug("Error: port at idx %d still needs to be rotated to %d", idx, phys_idx);
    FTK_ROT_NODE_SET dests;
    fpp_get_routed_dests(log_port, dests, nullptr);
    const FTK_ROT_LOCATION_TEXT src = ftk_rot_describe(log_port->location());
    for (FPP_RR_NODE* dest : dests) {
        std::vector<FPP_RR_NODE*> route;
        fpp_get_route(log_port, dest, route, nullptr);
        const FTK_ROT_LOCATION_TEXT dst = ftk_rot_describe(dest->location());
        // The "+N others" count is the cell count less one, floored at 0: a location with 3 cells
        // prints its first cell id and +2.
        ftk_msg_debug("   Path from %d to %d (%s to %s) - cell %d (+%d others) to %d (+%d others) (%s to %s)",
                      log_port->id(), dest->id(), log_port->cname(), dest->cname(), src.first_cell_id,
                      src.num_cells > 0 ? src.num_cells - 1 : 0, dst.first_cell_id,
                      dst.num_cells > 0 ? dst.num_cells - 1 : 0, src.first_cell_name, dst.first_cell_name);
        for (const FPP_RR_NODE* node : route) {
            ftk_msg_debug("      Node %d (%s) - cost %d", node->id(), node->cname(), node->cost());
        }
    }
}

// Reports a logical port whose source reaches two physical ports. Every cell at the port's
// location is dumped with the port's routed destinations, then the three locations are dumped, and
// the run ends in an internal error. Only output rotators may reach this.
void FTK_PORT_ROTATION_UTIL_CELLS::rotation_error(int logical_idx, int physical_idx_a, int physical_idx_b) {
    FTK_IE_UNLESS(m_is_output);
    FPP_RR_NODE* log_port = m_logical_ports[logical_idx];
    FPP_LOCATION* loc = m_locations[logical_idx];
    FPP_LOCATION* loc_a = m_locations[physical_idx_a];
    FPP_LOCATION* loc_b = m_locations[physical_idx_b];
    const FTK_ROT_LOCATION_TEXT from = ftk_rot_describe(loc);
    const FTK_ROT_LOCATION_TEXT to_a = ftk_rot_describe(loc_a);
    const FTK_ROT_LOCATION_TEXT to_b = ftk_rot_describe(loc_b);
    if (loc != nullptr) {
        const FTK_ROT_CELL_VECTOR cells(loc->get_cells().begin(), loc->get_cells().end());
        for (FPP_CELL* cell : cells) {
            ftk_msg_debug(
                "Error: output port cell %d wants to move from %d to both %d and %d (%s: from %s to %s and %s)",
                cell->id(), from.id, to_a.id, to_b.id, cell->cname(), from.name, to_a.name, to_b.name);
            ftk_msg_debug("   Source node is %d (%s), location %d (%s) and cell %d (of %d: %s)", log_port->id(),
                          log_port->cname(), from.id, from.name, from.first_cell_id, from.num_cells,
                          from.first_cell_name);
            FTK_ROT_NODE_SET dests;
            fpp_get_routed_dests(log_port, dests, nullptr);
            for (FPP_RR_NODE* dest : dests) {
                FPP_LOCATION* dst_loc = dest->location();
                FTK_IE_UNLESS(dst_loc);
                const FTK_ROT_LOCATION_TEXT dst = ftk_rot_describe(dst_loc);
                ftk_msg_debug("      Dest node is %d (%s), location %d (%s) and cell %d (of %d: %s)", dest->id(),
                              dest->cname(), dst.id, dst.name, dst.first_cell_id, dst.num_cells, dst.first_cell_name);
            }
            write_fpp_to_vdebug(cell);
        }
    }
    // Null locations among the three are skipped.
    for (FPP_LOCATION* dumped : {loc, loc_a, loc_b}) {
        if (dumped != nullptr) write_fpp_to_vdebug(dumped);
    }
    FTK_IE("inconsistent output port rotation results");
}

// One input-port descriptor per logical port, asserted; the location count is not checked here,
// although rotation_error needs exactly one location.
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

// Applies the routed rotation to the atoms at the given locations by moving their input
// connections from each rotated port to its new port; cells are not moved. Every path that does
// not end in an internal error returns true.
bool FTK_PORT_ROTATION_UTIL_ITERMS::process_routing(bool& placement_changed) {
    // The connection editor comes from the periphery placement singleton and must exist.
    AMM_ATOM_MOD_UTILITY* amu = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility();
    FTK_IE_UNLESS(amu);

    FTK_ROT_CELL_VECTOR cells;
    for (FPP_LOCATION* loc : m_locations) {
        if (loc != nullptr) cells.insert(cells.end(), loc->get_cells().begin(), loc->get_cells().end());
    }
    // With no cells there is nothing to rewire, and the rotated-node costs below are left
    // unchanged.
    if (cells.empty()) return true;

    std::vector<FTK_ROTATION_IPORT, MEM_STL_ALLOCATOR<FTK_ROTATION_IPORT>> old_ports;
    std::vector<FTK_ROTATION_IPORT, MEM_STL_ALLOCATOR<FTK_ROTATION_IPORT>> new_ports;
    for (int i = 0; i < m_num_ports; ++i) {
        if (m_rotated_ports[i] == nullptr) continue;
        // The cost is set on every rotated node before its index is read, whether or not the port
        // moved.
        m_rotated_ports[i]->set_cost(100);
        const int j = get_physical_idx_of_logical_idx(i);
        // Unconnected ports and ports that kept their place need no rewiring.
        if (j < 0 || j == i) continue;
        // Reported as a placement change, although only connections move.
        placement_changed = true;
        if (old_ports.empty()) ftk_msg_debug("The following rotations:");
        ftk_msg_debug("   %s:%d to %s:%d", ftk_rot_iport_name(m_iports[i]), m_iports[i].second,
                      ftk_rot_iport_name(m_iports[j]), m_iports[j].second);
        // old_ports[k] and new_ports[k] pair the port a connection leaves with the port it moves
        // to.
        old_ports.push_back(m_iports[i]);
        new_ports.push_back(m_iports[j]);
    }
    if (old_ports.empty()) return true;

    ftk_msg_debug("apply to the following atoms:");
    const DEV_FAMILY_ENUM family = static_cast<DEV_FAMILY_ENUM>(FTK_MODULE::get_family_code());
    for (FPP_CELL* cell : cells) {
        // Every cell here must stand for an atom.
        FTK_IE_UNLESS_TEXT(cell->payload() != FPP_UNUSED_CELL_PAYLOAD, "payload != FPP_UNUSED_CELL_PAYLOAD");
        CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(atom);
        const char* type_name = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), family);
        const std::string atom_name = atom->get_name() != nullptr ? atom->get_name()->get_short_hpath() : "";
        ftk_msg_debug("   %s %d at location %d (%s) (atom name: %s)", type_name ? type_name : "",
                      static_cast<int>(atom->get_id()), cell->location()->id(), cell->location()->cname(),
                      atom_name.c_str());

        // Every rotated input leaves first, so that ports trading places do not meet.
        std::vector<AMM_CONNECTION, MEM_STL_ALLOCATOR<AMM_CONNECTION>> detached(old_ports.size());
        // With ports A and B swapped, old = [A, B] and new = [B, A]. Both are detached here, so
        // moving A's connection to B later does not find B still connected and treat it as an
        // occupant.
        for (size_t k = 0; k < old_ports.size(); ++k) {
            CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(old_ports[k].first, old_ports[k].second);
            // Only connected terms are detached; otherwise detached[k] stays as constructed.
            if (iterm != nullptr && iterm->is_marked_connected()) amu->disconnect_iterm(iterm, detached[k]);
        }

        for (size_t k = 0; k < old_ports.size(); ++k) {
            const AMM_CONNECTION& orig = detached[k];
            if (orig.dst_atom == nullptr) continue;
            AMM_CONNECTION moved = orig;
            moved.dst_port_type = new_ports[k].first;
            moved.dst_port_index = new_ports[k].second;

            // A port that is not rotated itself, such as a tie to GND or VCC, trades places.
            AMM_CONNECTION displ_orig;
            AMM_CONNECTION moved_back;
            bool has_moved_back = false;
            // The target port may still be connected when it was not rotated itself. Its
            // connection is detached, must lead to this same atom, and is moved back to the port
            // just vacated.
            CDB_ATOM_ITERM* occupant = atom->get_input_term_by_type(new_ports[k].first, new_ports[k].second);
            if (occupant != nullptr && occupant->is_marked_connected()) {
                amu->disconnect_iterm(occupant, displ_orig);
                ftk_msg_debug("      (also updated gnd/vcc)");
                FTK_IE_UNLESS(displ_orig.dst_atom == atom);
                moved_back = displ_orig;
                moved_back.dst_port_type = old_ports[k].first;
                moved_back.dst_port_index = old_ports[k].second;
                has_moved_back = true;
            }

            // The moved connection is made first, then the displaced one; the callback receives
            // each as its original and new connection.
            amu->connect_iterm(moved, false);
            if (m_rotation_callback != nullptr) m_rotation_callback(orig, moved);
            if (has_moved_back) {
                amu->connect_iterm(moved_back, false);
                if (m_rotation_callback != nullptr) m_rotation_callback(displ_orig, moved_back);
            }
        }
    }
    return true;
}

// Reports an input port whose source reaches two physical ports. The ITERMS rotator must have
// exactly one location; its cells are dumped with the port names, both physical nodes and the
// logical port's routed sources, before an internal error.
void FTK_PORT_ROTATION_UTIL_ITERMS::rotation_error(int logical_idx, int physical_idx_a, int physical_idx_b) {
    FTK_IE_UNLESS(m_locations.size() == 1);
    FPP_LOCATION* loc = m_locations.front();
    FPP_RR_NODE* log_port = m_logical_ports[logical_idx];
    const FPP_RR_NODE* phys_a = m_physical_ports[physical_idx_a];
    const FPP_RR_NODE* phys_b = m_physical_ports[physical_idx_b];
    const FTK_ROTATION_IPORT& from = m_iports[logical_idx];
    const FTK_ROTATION_IPORT& to_a = m_iports[physical_idx_a];
    const FTK_ROTATION_IPORT& to_b = m_iports[physical_idx_b];
    if (loc != nullptr) {
        const FTK_ROT_LOCATION_TEXT at = ftk_rot_describe(loc);
        const FTK_ROT_CELL_VECTOR cells(loc->get_cells().begin(), loc->get_cells().end());
        for (FPP_CELL* cell : cells) {
            ftk_msg_debug("Error: input port iterm on %s (id %d) wants to move from %s[%d] to both %s[%d] and %s[%d]",
                          cell->cname(), cell->id(), ftk_rot_iport_name(from), from.second, ftk_rot_iport_name(to_a),
                          to_a.second, ftk_rot_iport_name(to_b), to_b.second);
            ftk_msg_debug("   Physical port nodes are %d and %d (%s and %s)", phys_a->id(), phys_b->id(),
                          phys_a->cname(), phys_b->cname());
            ftk_msg_debug("   Dest node is %d (%s), location %d (%s) and cell %d (of %d: %s)", log_port->id(),
                          log_port->cname(), at.id, at.name, at.first_cell_id, at.num_cells, at.first_cell_name);
            // A copy: the sources are the node's routing state.
            const std::vector<FPP_RR_NODE*> sources = log_port->routed_sources();
            for (const FPP_RR_NODE* source : sources) {
                FPP_LOCATION* src_loc = source->location();
                FTK_IE_UNLESS(src_loc);
                const FTK_ROT_LOCATION_TEXT src = ftk_rot_describe(src_loc);
                ftk_msg_debug("      Source node is %d (%s), location %d (%s) and cell %d (of %d: %s)", source->id(),
                              source->cname(), src.id, src.name, src.first_cell_id, src.num_cells,
                              src.first_cell_name);
            }
            write_fpp_to_vdebug(cell);
        }
        write_fpp_to_vdebug(loc);
    }
    FTK_IE("inconsistent input port rotation results");
}
