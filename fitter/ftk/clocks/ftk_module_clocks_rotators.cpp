// The clock module's port rotators: which ports of a PLL group the periphery placer may
// permute, how their permutation reaches the netlist, and the terminal moves that the
// PLL parameter updates after placement share.
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_postproc.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

namespace {

using FTK_CLOCKS_CONNECTION_VECTOR = std::vector<AMM_CONNECTION, MEM_STL_ALLOCATOR<AMM_CONNECTION>>;

// A symbol the module made already; its absence is "<text> != FPP_NULL".
FPP_SYMBOL ftk_clocks_existing_symbol(const char* text) {
    const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(text);
    FTK_IE_UNLESS_TEXT(symbol != FPP_NULL, (std::string(text) + " != FPP_NULL").c_str());
    return symbol;
}

AMM_ATOM_MOD_UTILITY* ftk_clocks_amu() {
    return FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility();
}

// The full PLL groups of the device; the half groups repeat parts of them.
std::vector<FPP_LOCATION*> ftk_clocks_full_ffpll_groups(const FTK_MODULE_CLOCKS* module, FPP_SYMBOL ffpll_group,
                                                        FPP_SYMBOL half_ffpll_group) {
    std::vector<FPP_LOCATION*> groups;
    for (FPP_LOCATION* group : module->get_fpp_device()->locations(ffpll_group)) {
        // A location of the group type that also holds the half-group resource is a half group and
        // is left out, so each full group is visited once and a rotator never spans a half group.
        if (!group->has_resource(half_ffpll_group)) groups.push_back(group);
    }
    return groups;
}

// One input rotator per location of the type in the groups, over the location's inputs
// that some source setting selects (only those of `only_port`, unless that is
// DB_MAX_INPUT_PORT_TYPE) and that have a routing node; none without such an input.
template <class TRANSLATE>
void ftk_clocks_add_input_rotators(FTK_MODULE_CLOCKS* module, const std::vector<FPP_LOCATION*>& groups,
                                   FPP_SYMBOL type, int num_values, DB_INPUT_PORT_TYPE only_port,
                                   TRANSLATE translate, FTK_ROTATION_CALLBACK callback) {
    for (FPP_LOCATION* group : groups) {
        for (FPP_LOCATION* location : group->descendants(type)) {
            std::vector<FPP_RR_NODE*> ports;
            std::vector<FTK_ROTATION_IPORT> iports;
            // Each value of the source setting is translated to an input port and index; values
            // that translate to DB_MAX_INPUT_PORT_TYPE select no input and are skipped.
            for (int v = 0; v < num_values; ++v) {
                const FTK_ROTATION_IPORT iport = translate(v);
                if (iport.first == DB_MAX_INPUT_PORT_TYPE) continue;
                if (only_port != DB_MAX_INPUT_PORT_TYPE && iport.first != only_port) continue;
                const std::pair<FPP_SYMBOL, FPP_SYMBOL> symbols =
                    module->iport_enum_to_symbol(type, iport.first, iport.second);
                // The input lives on an ancestor of the location whose type the symbol pair names,
                // and the nearest one found first is taken; every selectable input must have such
                // an owner.
                const std::vector<FPP_LOCATION*> owners = location->ancestors(symbols.first);
                FPP_LOCATION* port_location = owners.empty() ? nullptr : owners.front();
                FTK_IE_UNLESS(port_location != NULL);
                FPP_RR_NODE* node = port_location->rr_node(symbols.second);
                // An input with no routing node cannot be permuted. Skipping it before both pushes
                // keeps ports and iports parallel, entry for entry, as the rotator expects.
                if (node == nullptr) continue;
                ports.push_back(node);
                iports.push_back(iport);
            }
            if (ports.empty()) continue;
            FTK_PORT_ROTATION_UTIL* rotator =
                FTK_PORT_ROTATION_UTIL::create_input_rotator(ports, {location}, iports, callback);
            FTK_IE_UNLESS(rotator);
            // The rotator goes into both lists: rotate_iterms walks the input list, and
            // pre_placement_legality_checks walks the combined list.
            module->m_input_port_rotators.push_back(rotator);
            module->m_all_port_rotators.push_back(rotator);
        }
    }
}

// Disconnects the input and returns its connection moved to the given input.
AMM_CONNECTION ftk_clocks_disconnect(AMM_ATOM_MOD_UTILITY* amu, CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port,
                                     unsigned short index) {
    AMM_CONNECTION connection;
    // The returned connection has only its destination rewritten and is not connected yet; the
    // caller must pass it to ftk_clocks_connect once the new destination is free.
    const bool success = amu->disconnect_iterm(iterm, connection);
    FTK_IE_UNLESS(success);
    connection.dst_port_type = port;
    connection.dst_port_index = index;
    return connection;
}

void ftk_clocks_connect(AMM_ATOM_MOD_UTILITY* amu, const AMM_CONNECTION& connection) {
    const bool success = amu->connect_iterm(connection);
    FTK_IE_UNLESS(success);
}

std::string ftk_clocks_port_name(DB_INPUT_PORT_TYPE port) {
    // The port value indexes the name table directly, so it must be a real port type below the
    // table's size.
    return DB_INPUT_PORT_TYPE_STRING[port];
}

}  // namespace

bool FTK_MODULE_CLOCKS::pre_placement_legality_checks() {
    bool result = true;
    for (FTK_PORT_ROTATION_UTIL* rotator : m_all_port_rotators) {
        // The check runs before the && so that every rotator reports its problems even after an
        // earlier one has failed; writing result && check would stop checking at the first
        // failure.
        result = rotator->pre_placement_legality_checks() && result;
    }
    return result;
}

void FTK_MODULE_CLOCKS::create_port_rotators() {
    // Every creator below has its own switch as well; this one turns off all rotation, and the
    // lists then stay empty, so the checks and the rotate passes do nothing.
    if (!cfg_is_on("ftk_module_clocks_rotate_ports", true)) return;
    ftk_clocks_create_port_rotators_for_ffpll_outputs(this, PLL_OUTPUT_COUNTER, OPORT_DIVCLK);
    ftk_clocks_create_port_rotators_for_ffpll_outputs(this, PLL_EXTCLK_OUTPUT, OPORT_EXTCLK);
    ftk_clocks_create_port_rotators_for_pll_refclk_selectors(this);
    ftk_clocks_create_port_rotators_for_pll_dll_output_clkins(this);
}

bool FTK_MODULE_CLOCKS::rotate_cell_ports() {
    for (FTK_PORT_ROTATION_UTIL* rotator : m_output_port_rotators) {
        bool placement_changed = false;
        // The first rotator that fails ends the pass, and later rotators are not processed.
        // Whether the placement changed is not used here.
        if (!rotator->process_routing(placement_changed)) return false;
    }
    return true;
}

bool FTK_MODULE_CLOCKS::rotate_iterms() {
    for (FTK_PORT_ROTATION_UTIL* rotator : m_input_port_rotators) {
        bool placement_changed = false;
        // Same as rotate_cell_ports, but over the input rotators, which move input terminals and
        // invoke the parameter callbacks.
        if (!rotator->process_routing(placement_changed)) return false;
    }
    return true;
}

void ftk_clocks_create_port_rotators_for_ffpll_outputs(FTK_MODULE_CLOCKS* module, FPP_SYMBOL cell_type,
                                                       FPP_SYMBOL port) {
    ftk_clocks_existing_symbol("F_PLL_GROUP");
    const FPP_SYMBOL FFPLL_GROUP = ftk_clocks_existing_symbol("FFPLL_GROUP");
    const FPP_SYMBOL HALF_FFPLL_GROUP = ftk_clocks_existing_symbol("HALF_FFPLL_GROUP");

    // The switch name is built from the cell type, so PLL_OUTPUT_COUNTER gives
    // "ftk_module_clocks_rotate_PLL_OUTPUT_COUNTER", and each output kind can be turned off on its
    // own.
    const std::string key = "ftk_module_clocks_rotate_" + cell_type.name();
    if (!cfg_is_on(key.c_str(), true)) {
        ftk_msg_debug("Skipped output rotation of %s.%s due to INI %s", cell_type.cname(), port.cname(), key.c_str());
        return;
    }
    for (FPP_LOCATION* group : ftk_clocks_full_ffpll_groups(module, FFPLL_GROUP, HALF_FFPLL_GROUP)) {
        std::vector<FPP_LOCATION*> target_locations;
        for (FPP_LOCATION* location : group->descendants(cell_type)) {
            // descendants may include the group itself when it has the cell type; only the
            // locations inside it take part.
            if (location != group) target_locations.push_back(location);
        }
        FTK_IE_UNLESS(target_locations.size() > 0);
        std::vector<FPP_LOCATION*> rotatable_locations;
        std::vector<FPP_RR_NODE*> ports;
        for (FPP_LOCATION* location : target_locations) {
            FPP_RR_NODE* node = location->rr_node(port);
            // A location without the output port keeps its place and is left out of the rotation;
            // the two vectors grow together, which the check below asserts.
            if (node != nullptr) {
                rotatable_locations.push_back(location);
                ports.push_back(node);
            }
            FTK_IE_UNLESS(rotatable_locations.size() == ports.size());
        }
        // One port has nothing to trade places with.
        if (ports.size() < 2) continue;
        // Output rotators get no callback; the netlist side of their moves is handled elsewhere,
        // not by a parameter update here.
        FTK_PORT_ROTATION_UTIL* rotator = FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, rotatable_locations);
        FTK_IE_UNLESS(rotator);
        module->m_output_port_rotators.push_back(rotator);
        module->m_all_port_rotators.push_back(rotator);
    }
}

void ftk_clocks_create_port_rotators_for_pll_refclk_selectors(FTK_MODULE_CLOCKS* module) {
    const FPP_SYMBOL FFPLL_GROUP = ftk_clocks_existing_symbol("FFPLL_GROUP");
    const FPP_SYMBOL HALF_FFPLL_GROUP = ftk_clocks_existing_symbol("HALF_FFPLL_GROUP");
    const FPP_SYMBOL PLL_REFCLK_SELECT = ftk_clocks_existing_symbol("PLL_REFCLK_SELECT");
    if (!cfg_is_on("ftk_module_clocks_rotate_pll_refclk_selectors", true)) return;
    // DB_MAX_INPUT_PORT_TYPE as the port filter means no filter: every input that some CLKIN_0_SRC
    // value selects is a candidate for permutation.
    ftk_clocks_add_input_rotators(
        module, ftk_clocks_full_ffpll_groups(module, FFPLL_GROUP, HALF_FFPLL_GROUP), PLL_REFCLK_SELECT,
        CDB_PLL_CLKIN_0_SRC_MAX, DB_MAX_INPUT_PORT_TYPE,
        [](int v) {
            return ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(static_cast<CDB_PLL_CLKIN_0_SRC_ENUM>(v));
        },
        ftk_clocks_on_rotate_iterm_of_pll_refclk_select);
}

void ftk_clocks_create_port_rotators_for_pll_dll_output_clkins(FTK_MODULE_CLOCKS* module) {
    const FPP_SYMBOL FFPLL_GROUP = ftk_clocks_existing_symbol("FFPLL_GROUP");
    const FPP_SYMBOL HALF_FFPLL_GROUP = ftk_clocks_existing_symbol("HALF_FFPLL_GROUP");
    ftk_clocks_existing_symbol("FRACTIONAL_PLL");
    const FPP_SYMBOL PLL_DLL_OUTPUT = ftk_clocks_existing_symbol("PLL_DLL_OUTPUT");
    if (!cfg_is_on("ftk_module_clocks_rotate_pll_dll_output_clkins", true)) return;
    // Only the CLKIN inputs among those the PLL_DLL_SRC setting can select are permuted; inputs of
    // other port types keep their places.
    ftk_clocks_add_input_rotators(
        module, ftk_clocks_full_ffpll_groups(module, FFPLL_GROUP, HALF_FFPLL_GROUP), PLL_DLL_OUTPUT,
        CDB_PLL_DLL_SRC_MAX, DB_IPORT_CLKIN,
        [](int v) { return ftk_clocks_get_pll_dll_src_iport_and_index(static_cast<CDB_PLL_DLL_SRC_ENUM>(v)); },
        ftk_clocks_on_rotate_iterm_of_pll_dll_output);
}

void ftk_clocks_on_rotate_iterm_of_pll_refclk_select(const AMM_CONNECTION& old_connection,
                                                     const AMM_CONNECTION& new_connection) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool verbose_post_proc_ini = cfg_is_on("ftk_module_clocks_verbose_post_proc", false);
    FTK_IE_UNLESS(old_connection.dst_atom != NULL);
    FTK_IE_UNLESS(old_connection.dst_atom->is_pll_refclk_select());
    if (verbose_post_proc_ini) {
        ftk_msg_debug("CLOCKS Postproc: Rotated PLL_REFCLK_SELECT %d iterm %s[%u] to %s[%u]",
                      static_cast<int>(old_connection.dst_atom->get_id()),
                      ftk_clocks_port_name(old_connection.dst_port_type).c_str(), old_connection.dst_port_index,
                      ftk_clocks_port_name(new_connection.dst_port_type).c_str(), new_connection.dst_port_index);
    }
    // Both source parameters are offered the move. Each changes only if it selected the input that
    // moved, so a parameter pointing at another input keeps its value.
    ftk_clocks_update_pll_refclk_select_clkin_parameter(old_connection.dst_atom, CGA_ENUM_PLL_CLKIN_0_SRC,
                                                        old_connection, new_connection);
    ftk_clocks_update_pll_refclk_select_clkin_parameter(old_connection.dst_atom, CGA_ENUM_PLL_CLKIN_1_SRC,
                                                        old_connection, new_connection);
}

void ftk_clocks_update_pll_refclk_select_clkin_parameter(CDB_ATOM_NODE* pll_refclk_select,
                                                         CGA_ENUM_DATA_ENUM parameter,
                                                         const AMM_CONNECTION& old_connection,
                                                         const AMM_CONNECTION& new_connection) {
    FTK_IE_UNLESS(pll_refclk_select != NULL);
    FTK_IE_UNLESS(pll_refclk_select->is_pll_refclk_select());
    // The value starts as invalid in case the read leaves it unwritten; a failed read is an
    // internal error.
    int value = CDB_PLL_CLKIN_0_SRC_INVALID;
    const bool clkin_src_enum_valid = cga_current_interface()->get_enum_data(pll_refclk_select, parameter, &value);
    FTK_IE_UNLESS(clkin_src_enum_valid);
    const FTK_ROTATION_IPORT selected =
        ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(static_cast<CDB_PLL_CLKIN_0_SRC_ENUM>(value));
    // The parameter selects another input than the one that moved.
    if (selected.first != old_connection.dst_port_type || selected.second != old_connection.dst_port_index) return;
    const int clkin_src_enum =
        ftk_clocks_get_pll_refclk_select_clkin_src_enum(new_connection.dst_port_type, new_connection.dst_port_index);
    // The new input must be one that some source value can select; otherwise nothing could
    // describe the moved connection.
    FTK_IE_UNLESS(clkin_src_enum != CDB_PLL_CLKIN_0_SRC_INVALID);
    cga_current_interface()->set_enum_data(pll_refclk_select, parameter, clkin_src_enum);
}

void ftk_clocks_on_rotate_iterm_of_pll_dll_output(const AMM_CONNECTION& old_connection,
                                                  const AMM_CONNECTION& new_connection) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool verbose_post_proc_ini = cfg_is_on("ftk_module_clocks_verbose_post_proc", false);
    FTK_IE_UNLESS(old_connection.dst_atom != NULL);
    // A rotation of this kind stays on one atom; only the port and index change.
    FTK_IE_UNLESS(old_connection.dst_atom == new_connection.dst_atom);
    FTK_IE_UNLESS(old_connection.dst_atom->is_pll_dll_output());
    if (verbose_post_proc_ini) {
        ftk_msg_debug("CLOCKS Postproc: Rotated PLL_DLL_OUTPUT %d iterm %s[%u] to %s[%u]",
                      static_cast<int>(old_connection.dst_atom->get_id()),
                      ftk_clocks_port_name(old_connection.dst_port_type).c_str(), old_connection.dst_port_index,
                      ftk_clocks_port_name(new_connection.dst_port_type).c_str(), new_connection.dst_port_index);
    }
    ftk_clocks_update_pll_dll_output_src_parameter(old_connection.dst_atom, old_connection.dst_port_type,
                                                   old_connection.dst_port_index, new_connection.dst_port_type,
                                                   new_connection.dst_port_index);
}

void ftk_clocks_update_pll_dll_output_src_parameter(CDB_ATOM_NODE* pll_dll_output, DB_INPUT_PORT_TYPE old_port,
                                                    unsigned short old_index, DB_INPUT_PORT_TYPE new_port,
                                                    unsigned short new_index) {
    FTK_IE_UNLESS(pll_dll_output != NULL);
    FTK_IE_UNLESS(pll_dll_output->is_pll_dll_output());
    int value = CDB_PLL_DLL_SRC_INVALID;
    const bool enum_valid = cga_current_interface()->get_enum_data(pll_dll_output, CGA_ENUM_PLL_DLL_SRC, &value);
    FTK_IE_UNLESS(enum_valid);
    const FTK_ROTATION_IPORT selected = ftk_clocks_get_pll_dll_src_iport_and_index(static_cast<CDB_PLL_DLL_SRC_ENUM>(value));
    // The setting follows the move only if it named the input that moved, exactly as for the
    // refclk selector.
    if (selected.first != old_port || selected.second != old_index) return;
    const int pll_dll_source_enum = ftk_clocks_get_pll_dll_src_enum(new_port, new_index);
    FTK_IE_UNLESS(pll_dll_source_enum != CDB_PLL_DLL_SRC_INVALID);
    cga_current_interface()->set_enum_data(pll_dll_output, CGA_ENUM_PLL_DLL_SRC, pll_dll_source_enum);
}

// A terminal that is there but carries nothing has nothing to move, so it counts as
// missing.
bool ftk_clocks_swap_iterms(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port_a, unsigned short index_a,
                            DB_INPUT_PORT_TYPE port_b, unsigned short index_b) {
    FTK_IE_UNLESS(atom != NULL);
    AMM_ATOM_MOD_UTILITY* amu = ftk_clocks_amu();
    FTK_IE_UNLESS(amu != NULL);
    CDB_ATOM_ITERM* iterm_a = atom->get_input_term_by_type(port_a, index_a);
    CDB_ATOM_ITERM* iterm_b = atom->get_input_term_by_type(port_b, index_b);
    const bool has_a = iterm_a != nullptr && iterm_a->is_marked_connected();
    const bool has_b = iterm_b != nullptr && iterm_b->is_marked_connected();
    AMM_CONNECTION connection_a;
    // The order matters. A is freed first and its connection is kept aimed at B. B is then freed
    // and reconnected at the now empty A. Last, A's old connection lands on the now empty B. When
    // only one side is connected, it simply moves.
    if (has_a) connection_a = ftk_clocks_disconnect(amu, iterm_a, port_b, index_b);
    if (has_b) ftk_clocks_connect(amu, ftk_clocks_disconnect(amu, iterm_b, port_a, index_a));
    if (has_a) ftk_clocks_connect(amu, connection_a);
    return true;
}

bool ftk_clocks_swap_oterms(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port_a, unsigned short index_a,
                            DB_OUTPUT_PORT_TYPE port_b, unsigned short index_b) {
    FTK_IE_UNLESS(atom != NULL);
    AMM_ATOM_MOD_UTILITY* amu = ftk_clocks_amu();
    FTK_IE_UNLESS(amu != NULL);
    // The fan-outs of one output, first to last; disconnecting changes the list.
    auto fanouts_of = [atom](DB_OUTPUT_PORT_TYPE port, unsigned short index) {
        std::vector<CDB_ATOM_ITERM*> fanouts;
        const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, index);
        for (CDB_ATOM_ITERM* fanout = oterm != nullptr ? oterm->get_first_fanout() : nullptr; fanout != nullptr;
             fanout = fanout->get_next_fanout())
            fanouts.push_back(fanout);
        return fanouts;
    };
    // A fan-out's connection, coming from the other output.
    auto moved = [amu](CDB_ATOM_ITERM* fanout, DB_OUTPUT_PORT_TYPE port, unsigned short index) {
        // The destination stays where it is; only the source side of the connection is changed
        // below, and the source atom is unchanged.
        AMM_CONNECTION connection = ftk_clocks_disconnect(amu, fanout, fanout->get_port_type(),
                                                          fanout->get_literal_index());
        connection.src_port_type = port;
        connection.src_port_index = index;
        return connection;
    };
    // Both lists are taken before any change, so A's fan-outs moved onto B are not moved back to
    // A.
    const std::vector<CDB_ATOM_ITERM*> fanouts_a = fanouts_of(port_a, index_a);
    const std::vector<CDB_ATOM_ITERM*> fanouts_b = fanouts_of(port_b, index_b);
    FTK_CLOCKS_CONNECTION_VECTOR kept;
    // A's fan-outs are held until B's fan-outs have been moved to A, then attached to B. The
    // result is that the two outputs exchange their whole fan-out sets.
    for (CDB_ATOM_ITERM* fanout : fanouts_a) kept.push_back(moved(fanout, port_b, index_b));
    for (CDB_ATOM_ITERM* fanout : fanouts_b) ftk_clocks_connect(amu, moved(fanout, port_a, index_a));
    for (const AMM_CONNECTION& connection : kept) ftk_clocks_connect(amu, connection);
    return true;
}

CDB_ATOM_NODE* ftk_clocks_post_process_get_source_node(CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE port) {
    FTK_IE_UNLESS(atom_node != NULL);
    // Only index 0 of the port is looked at; a missing terminal or an unconnected one gives null.
    const CDB_ATOM_ITERM* iterm = atom_node->get_input_term_by_type(port, 0);
    if (iterm == nullptr || iterm->get_source() == nullptr) return nullptr;
    return iterm->get_source()->get_my_node();
}

bool ftk_clocks_change_iterm_source(CDB_ATOM_ITERM* iterm, DB_OUTPUT_PORT_TYPE port, unsigned short index) {
    FTK_IE_UNLESS(iterm != NULL);
    AMM_ATOM_MOD_UTILITY* amu = ftk_clocks_amu();
    FTK_IE_UNLESS(amu != NULL);
    const CDB_ATOM_OTERM* old_oterm = iterm->get_source();
    FTK_IE_UNLESS(old_oterm != NULL);
    CDB_ATOM_NODE* atom = old_oterm->get_my_node();
    FTK_IE_UNLESS(atom != NULL);
    // The terminal is reconnected at its own port and index. Only the source output changes, and
    // it stays on the atom that drove it.
    AMM_CONNECTION connection = ftk_clocks_disconnect(amu, iterm, iterm->get_port_type(), iterm->get_literal_index());
    connection.src_atom = atom;
    connection.src_port_type = port;
    connection.src_port_index = index;
    ftk_clocks_connect(amu, connection);
    return true;
}

bool ftk_clocks_rotate_iterms(CDB_ATOM_NODE* atom, const FTK_DB_IPORT_IDX_SWAP_INFO_VECTOR& port_rotations) {
    if (port_rotations.empty()) return true;
    AMM_ATOM_MOD_UTILITY* amu = ftk_clocks_amu();
    FTK_IE_UNLESS(amu != NULL);
    FTK_CLOCKS_CONNECTION_VECTOR new_connections;
    for (const FTK_DB_IPORT_IDX_SWAP_INFO& rotation : port_rotations) {
        // Every terminal in the rotation is freed before any is reconnected. A cycle such as A to
        // B, B to C and C to A then never finds its destination still taken by another member of
        // the rotation.
        new_connections.push_back(ftk_clocks_disconnect(amu, rotation.m_iterm, rotation.m_port_type, rotation.m_index));
    }
    FTK_IE_UNLESS(new_connections.size() == port_rotations.size());
    for (const AMM_CONNECTION& connection : new_connections) {
        // Members of the rotation are already disconnected at this point. A connected occupant is
        // therefore a terminal outside the rotation.
        CDB_ATOM_ITERM* occupant = atom->get_input_term_by_type(connection.dst_port_type, connection.dst_port_index);
        if (occupant != nullptr && occupant->is_marked_connected()) {
            // A terminal that stayed put where another arrives loses its connection.
            ftk_msg_debug("CLOCKS Postproc: %s loses the connection of input %s[%u] to a rotated input",
                          atom->get_string_hpath(), ftk_clocks_port_name(connection.dst_port_type).c_str(),
                          connection.dst_port_index);
            ftk_clocks_disconnect(amu, occupant, connection.dst_port_type, connection.dst_port_index);
        }
        ftk_clocks_connect(amu, connection);
    }
    return true;
}

unsigned short ftk_clocks_get_pll_output_counter_location_index(const DYGR_DIE_INFO* die_info,
                                                                FPP_LOCATION* pll_output_counter_location) {
    FTK_IE_UNLESS(pll_output_counter_location != NULL);
    // The counter is identified to the die lookup by the global id of its location; the result is
    // narrowed before the range check.
    const unsigned short index = static_cast<unsigned short>(CUT_FFPLL_LOC_INFO::get_pll_output_counter_index(
        die_info, FTK_MODULE::get_gid_from_fpp_location(pll_output_counter_location)));
    FTK_IE_UNLESS(index <= 17);
    return index;
}

int ftk_clocks_get_fpll_location_index(const DYGR_DIE_INFO* die_info, FPP_LOCATION* fpll_location) {
    // A full PLL group holds two fractional PLLs, so the lookup must give 0 or 1.
    const int fpll_index =
        CUT_FFPLL_LOC_INFO::get_fractional_pll_index(die_info, FTK_MODULE::get_gid_from_fpp_location(fpll_location));
    FTK_IE_UNLESS(fpll_index == 0 || fpll_index == 1);
    return fpll_index;
}
