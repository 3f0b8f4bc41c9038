/*
 * Holds the partial-reconfiguration state of one compile and answers the fitter's questions about
 * it. The three flow steps only record themselves in the trace and fail when host_fail_ops names
 * them. The rest keeps tables the partition flow and clock allocation fill: reconfigurable
 * partitions with their regions, refused global promotions, static and partition destinations,
 * reserved routing nodes and region dependencies. Positions and blocks come from the design's
 * in-force location constraints, and boundary-port drivers from the environment's boundary-port
 * manager. Several answers depend on set_pr_compile: outside a partial-reconfiguration compile
 * promotions are allowed, no atom is a boundary wire and no destination is constrained.
 */
#include "host/fitcc/fitcc_pr_utility.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_location_constraint.h"

// The instance is taken from the current environment; `create` is not used, so the result is null
// whenever no environment exists.
FITCC_PR_UTILITY* FITCC_PR_UTILITY::get_instance(bool create) {
    (void)create;
    return FITCC_ENV::s_env != nullptr ? FITCC_ENV::s_env->get_pr_utility() : nullptr;
}

bool FITCC_PR_UTILITY::check_all_assignments(bool post_messages) {
    // The argument text "post" or "quiet" goes into the trace entry; the result is false only when
    // host_fail_ops names the operation.
    return fitcc_trace_run("PR check assignments", post_messages ? "post" : "quiet");
}

bool FITCC_PR_UTILITY::post_fit_operations() { return fitcc_trace_run("PR post fit operations"); }

bool FITCC_PR_UTILITY::insert_boundary_logic(int direction) {
    // Any direction other than FITCC_PR_BOUNDARY_INPUT is traced as "output".
    return fitcc_trace_run("PR insert boundary logic", direction == FITCC_PR_BOUNDARY_INPUT ? "input" : "output");
}

bool FITCC_PR_UTILITY::is_legal_global_dest(const CDB_ATOM_ITERM* iterm) const {
    (void)iterm;
    // Every input, null included, is reported as a legal destination.
    return true;
}

bool FITCC_PR_UTILITY::is_global_promotion_allowed(const CDB_ATOM_OTERM* oterm) const {
    // A null terminal is allowed, as is every terminal outside a partial-reconfiguration compile,
    // whatever the refused set holds.
    if (!m_pr_compile || oterm == nullptr) return true;
    return m_refused_promotions.count(cdb_term_key(oterm)) == 0;
}

void FITCC_PR_UTILITY::refuse_global_promotion(const CDB_ATOM_OTERM* oterm) {
    // The set keeps one key per terminal, so refusing the same output twice changes nothing; a
    // null terminal is ignored.
    if (oterm != nullptr) m_refused_promotions.insert(cdb_term_key(oterm));
}

bool FITCC_PR_UTILITY::is_boundary_wire(const CDB_ATOM_NODE* atom) const {
    // The bit is tested only when is_bit_legal reports it defined for the atom; other atoms count
    // as no boundary wire.
    return m_pr_compile && atom != nullptr && atom->is_bit_legal(CDB_ATOM_BITS_PR_WIRE_CELL) &&
           atom->test_bit(CDB_ATOM_BITS_PR_WIRE_CELL);
}

void FITCC_PR_UTILITY::set_partition_reconfigurable(int partition_id, int region_id) {
    // Declaring a partition again replaces its region id.
    m_reconfigurable_partitions[partition_id] = region_id;
}

bool FITCC_PR_UTILITY::is_partition_reconfigurable(int partition_id) const {
    return m_reconfigurable_partitions.count(partition_id) != 0;
}

int FITCC_PR_UTILITY::get_region_id_of_partition(int partition_id) const {
    const auto found = m_reconfigurable_partitions.find(partition_id);
    // A partition declared with region -1 also returns -1, so use is_partition_reconfigurable to
    // tell it from an undeclared one.
    return found != m_reconfigurable_partitions.end() ? found->second : -1;
}

CDB_ATOM_OTERM* FITCC_PR_UTILITY::get_oterm_driving_boundary_port(int port) const {
    FITCC_BOUNDARY_PORT_MANAGER* ports = m_env->get_boundary_port_manager();
    CDB_TERM_KEY driver;
    if (ports == nullptr || !ports->get_boundary_port_driver(port, &driver)) return nullptr;
    // The driver key is a tuple of atom id, output port type and bit, taken apart with std::get in
    // that order.
    const CDB_ATOM_NODE* atom = m_env->get_design()->get_atom(static_cast<int>(std::get<0>(driver)));
    if (atom == nullptr) return nullptr;
    return atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(std::get<1>(driver)), std::get<2>(driver));
}

bool FITCC_PR_UTILITY::is_atom_in_reconfigurable_partition(const CDB_ATOM_NODE* atom) const {
    const FITCC_BOUNDARY_PORT_MANAGER* ports = m_env->get_boundary_port_manager();
    // With no boundary-port manager or a null atom the answer is false, the same as for a static
    // atom.
    return ports != nullptr && atom != nullptr && is_partition_reconfigurable(ports->get_partition_id(atom));
}

namespace {

// Fills `locked` with the atom's in-force locked constraint and succeeds only when the atom exists
// and both coordinates are non-negative; a region-only constraint fails here.
bool fitcc_pr_atom_position(const FITCC_ENV* env, int atom_id, FMAIN_LOCKED_CONSTRAINT* locked) {
    const FITCC_DESIGN* design = env->get_design();
    if (design == nullptr || design->get_atom(atom_id) == nullptr) return false;
    return design->get_atom_location_constraint(atom_id).get_locked_constraint(*locked, FMAIN_IN_FORCE_SOURCE) &&
           locked->get_x() >= 0 && locked->get_y() >= 0;
}

}  // namespace

void FITCC_PR_UTILITY::get_atom_coordinates(int atom_id, int* x, int* y) const {
    FMAIN_LOCKED_CONSTRAINT locked;
    const bool placed = fitcc_pr_atom_position(m_env, atom_id, &locked);
    *x = placed ? locked.get_x() : -1;
    *y = placed ? locked.get_y() : -1;
}

DEV_GLOBAL_ID FITCC_PR_UTILITY::get_atom_block_gid(const CDB_ATOM_NODE* atom) const {
    FMAIN_LOCKED_CONSTRAINT locked;
    // Only a constraint that pins the exact spot yields a block; a bare position is turned away
    // with DEV_ILLEGAL_GLOBAL_ID.
    if (atom == nullptr || !fitcc_pr_atom_position(m_env, static_cast<int>(atom->get_id()), &locked) ||
        !locked.is_specified_exactly())
        return DEV_ILLEGAL_GLOBAL_ID;
    // The block id is looked up in the current device's placement info from the element, x, y and
    // sub-location; without a device or place info the result is DEV_ILLEGAL_GLOBAL_ID.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_PLACE_INFO* place_info =
        device != nullptr ? device->get_die_info()->get_dygr_die_info()->get_place_info() : nullptr;
    if (place_info == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    return place_info->get_global_id(locked.get_element(), locked.get_x(), locked.get_y(), locked.get_sub_location());
}

void FITCC_PR_UTILITY::prepare_clock_allocation() {
    // The counter counts every allocation; only the two destination lists are emptied, while
    // reserved routing nodes and region dependencies stay.
    ++m_num_clock_allocations;
    m_static_destinations.clear();
    m_pr_destinations.clear();
}

void FITCC_PR_UTILITY::record_static_destination(const CDB_ATOM_OTERM* oterm, int x0, int y0, int x1, int y1) {
    if (oterm != nullptr) m_static_destinations.push_back(STATIC_DESTINATION{cdb_term_key(oterm), x0, y0, x1, y1});
}

void FITCC_PR_UTILITY::record_pr_destination(int x, int y, const CDB_ATOM_OTERM* oterm) {
    if (oterm != nullptr) m_pr_destinations.push_back(PR_DESTINATION{x, y, cdb_term_key(oterm)});
}

bool FITCC_PR_UTILITY::is_global_wire_element(DEV_ELEMENT_ENUM element) const {
    // The global, spine and row clock wires.
    static const DEV_ELEMENT_ENUM s_global_wires[] = {DEV_ELEMENT_GCLK, DEV_ELEMENT_SCLK, DEV_ELEMENT_LABC,
                                                      DEV_ELEMENT_TBIOC};
    // A linear scan of the four clock-wire kinds; any other element kind is not a global wire.
    for (DEV_ELEMENT_ENUM wire : s_global_wires) {
        if (wire == element) return true;
    }
    return false;
}

void FITCC_PR_UTILITY::add_empty_partition_reserved_rr_node(DEV_ELEMENT_ENUM element, int x, int y, int sub_location,
                                                            int index, const std::string& net_name) {
    // Entries are kept in call order and duplicates are kept.
    m_reserved_rr_nodes.push_back(RESERVED_RR_NODE{element, x, y, sub_location, index, net_name});
}

// Each call appends newly allocated objects after whatever `nodes` already holds, so filling twice
// adds every node twice.
void FITCC_PR_UTILITY::fill_reserved_rr_nodes(YTK_RESERVED_RR_NODE_VECTOR* nodes) const {
    for (const RESERVED_RR_NODE& node : m_reserved_rr_nodes) {
        nodes->push_back(
            new YTK_EMPTY_UTIL_RESERVED_RR_NODE(node.element, node.x, node.y, node.sub_location, node.index, node.net_name));
    }
}

bool FITCC_PR_UTILITY::should_constrain_destination(const CDB_ATOM_ITERM* iterm) const {
    // Outside a partial-reconfiguration compile, or for an input with no source, nothing is
    // constrained.
    if (!m_pr_compile || iterm == nullptr || iterm->get_source() == nullptr) return false;
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    if (atom == nullptr || is_atom_in_reconfigurable_partition(atom)) return false;
    int x = -1;
    int y = -1;
    // Atoms with no exact in-force position come back as (-1, -1) and are turned away below.
    get_atom_coordinates(static_cast<int>(atom->get_id()), &x, &y);
    if (x < 0 || y < 0) return false;
    const CDB_TERM_KEY source = cdb_term_key(iterm->get_source());
    // Box bounds are inclusive: for a box from (2,3) to (5,6) an atom at (5,3) matches and one at
    // (6,3) does not; only boxes recorded for the same driving output count.
    for (const STATIC_DESTINATION& box : m_static_destinations) {
        if (box.oterm == source && x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1) return true;
    }
    return false;
}

void FITCC_PR_UTILITY::record_region_dependency(DEV_GLOBAL_ID gid, DEV_GLOBAL_ID previous_gid,
                                                const CDB_ATOM_OTERM* oterm, const FPP_BBOX& bbox) {
    // A dependency without a signal is dropped; the box corners are copied, so later changes to
    // `bbox` do not reach the record.
    if (oterm == nullptr) return;
    m_region_dependencies.push_back(
        REGION_DEPENDENCY{gid, previous_gid, cdb_term_key(oterm), bbox.x0(), bbox.y0(), bbox.x1(), bbox.y1()});
}
