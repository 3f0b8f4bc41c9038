/*
 * Rewrites the atom netlist after a legal LVDS placement so that it matches what the placer
 * decided. Each DPA location holding two cells has its transmitter and receiver atoms checked for
 * compatibility. Compatible pairs are then given each other's parameters and input connections and
 * handed to merge_atoms. After merging, every DPA whose transmit output drives a
 * pseudo-differential output has its ULVDSOUT input rewired. modify_placement only runs the port
 * rotators built in the rotators file. Every atom edit goes through the atom modification utility
 * held by the periphery placement singleton, which must exist.
 */
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_msgs.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/wys_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"

bool FTK_MODULE_LVDS_DR_MT_IMPL::modify_placement() {
    const FTK_PROFILE_BIN bin(m_family.post_process_title);
    ftk_msg_debug("%s post_process_legal_placement", m_family.prefix);
    return rotate_cell_ports();
}

// Stops at the first rotator whose process_routing reports failure and returns false, so later
// rotators are not run. With no rotators the result is true.
bool FTK_MODULE_LVDS_DR_MT_IMPL::rotate_cell_ports() {
    bool placement_changed = false;
    for (FTK_PORT_ROTATION_UTIL* rotator : m_cell_port_rotators)
        if (!rotator->process_routing(placement_changed)) return false;
    return true;
}

bool FTK_MODULE_LVDS_DR_MT_IMPL::post_process_legal_placement() {
    const FTK_PROFILE_BIN bin(m_family.post_process_title);
    ftk_msg_debug("%s post_process_legal_placement", m_family.prefix);
    // The dump counter lives in m_family and persists across calls. Only the after-dump advances
    // it: with count 3, the before file gets 3 and the after file 4, and the next call starts at
    // 4.
    FTK_LVDS_DUMP_STATE& dumps = *m_family.post_process_dumps;
    const bool dump = dump_switch_on(dumps);
    if (dump) dump_netlist("ftk_lvds_before_post_placement_netlist_update", dumps.count);
    // With merging disabled this counts as success and no atom is touched. The pseudo-differential
    // fix below runs whatever the merge result is, and only the merge result is returned.
    const bool merged = !m_enable_merging || merge_atoms_after_placement();
    fix_lvds_pseudo_diff_buffer_connection();
    if (dump) dump_netlist("ftk_lvds_after_post_placement_netlist_update", ++dumps.count);
    ftk_msg_debug("%s post_process_legal_placement .. DONE", m_family.prefix);
    return merged;
}

namespace {

// Receiver and transmitter must agree on these to share a block.
constexpr CGA_BOOL_DATA_ENUM s_dpa_shared_bools[] = {
    static_cast<CGA_BOOL_DATA_ENUM>(43),  static_cast<CGA_BOOL_DATA_ENUM>(560),
    static_cast<CGA_BOOL_DATA_ENUM>(561), static_cast<CGA_BOOL_DATA_ENUM>(562),
    static_cast<CGA_BOOL_DATA_ENUM>(563), static_cast<CGA_BOOL_DATA_ENUM>(564),
};
// The transmitter's own settings, which the merged atom must keep.
constexpr CGA_BOOL_DATA_ENUM s_dpa_tx_bools[] = {
    static_cast<CGA_BOOL_DATA_ENUM>(50),
    static_cast<CGA_BOOL_DATA_ENUM>(51),
    static_cast<CGA_BOOL_DATA_ENUM>(49),
};
// Integer settings copied from the transmitter onto the receiver atom, together with
// s_dpa_tx_bools, before the pair is merged.
constexpr CGA_INT_DATA_ENUM s_dpa_tx_ints[] = {
    static_cast<CGA_INT_DATA_ENUM>(96),
    static_cast<CGA_INT_DATA_ENUM>(402),
    static_cast<CGA_INT_DATA_ENUM>(403),
    static_cast<CGA_INT_DATA_ENUM>(404),
};
// Parameters the host may refuse on a DPA without harm to the merge.
constexpr int s_dpa_optional_bools[] = {150, 151, 152};
constexpr int s_dpa_optional_enums[] = {0};

// Linear search of a small int table. The key is cast to int so one helper serves both the bool
// and the enum key types.
template <typename KEY, size_t N>
bool lvds_postproc_key_in(const int (&keys)[N], KEY key) {
    for (int k : keys)
        if (k == static_cast<int>(key)) return true;
    return false;
}

// Every caller needs the utility, so a missing one is an internal error rather than a skip.
AMM_ATOM_MOD_UTILITY* lvds_postproc_atom_mod_util() {
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility();
    FTK_IE_UNLESS(amm_atom_mod_util);
    return amm_atom_mod_util;
}

}  // namespace

// A location with zero or one cell has nothing to merge, and three or more cells is an internal
// error. merge_dpa_atoms sits before the && so every location is still attempted after an earlier
// failure. The result is false if any merge failed.
bool FTK_MODULE_LVDS_DR_MT_IMPL::merge_atoms_after_placement() {
    bool merged = true;
    for (FPP_LOCATION* dpa_loc : m_dpa_locations) {
        FTK_IE_UNLESS(dpa_loc && dpa_loc->type() == this->get_fpp_symbol(DEV_ELEMENT_SERDES_DPA));
        const std::vector<FPP_CELL*>& dpa_cells = dpa_loc->get_cells();
        if (dpa_cells.size() < 2) continue;
        FTK_IE_UNLESS(dpa_cells.size() == 2);
        merged = merge_dpa_atoms(dpa_cells) && merged;
    }
    return merged;
}

bool FTK_MODULE_LVDS_DR_MT_IMPL::merge_dpa_atoms(const std::vector<FPP_CELL*>& dpa_cells) {
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = lvds_postproc_atom_mod_util();
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> dpa_oport_symbol_pair = oport_enum_to_symbol(
        get_fpp_symbol(DEV_ELEMENT_SERDES_DPA), DB_OPORT_ULVDSIN, 0);
    // The destination is the cell that has a link on the output symbol mapped from ULVDSIN. If the
    // first cell lacks that link, the second must have it.
    // move_dpa_atom_input_ports_and_parameters repeats this same choice, and the two must stay in
    // step.
    FPP_CELL* preferred_cell = dpa_cells[0];
    FPP_CELL* other_cell = dpa_cells[1];
    if (!preferred_cell->has_link(dpa_oport_symbol_pair.second)) {
        preferred_cell = dpa_cells[1];
        other_cell = dpa_cells[0];
        FTK_IE_UNLESS(preferred_cell->has_link(dpa_oport_symbol_pair.second));
    }
    CDB_ATOM_NODE* dst_atom = get_atom_from_fpp_cell(preferred_cell);
    FTK_IE_UNLESS(dst_atom != NULL);
    CDB_ATOM_NODE* src_atom = get_atom_from_fpp_cell(other_cell);
    FTK_IE_UNLESS(src_atom != NULL);
    // An unmergeable pair is left unchanged and counted as success when reporting is off.
    // Otherwise an error naming both atoms and the location is posted and false is returned.
    if (!are_dpa_atoms_mergeable(src_atom, dst_atom)) {
        if (!m_family.report_unmergeable_dpa_atoms) return true;
        // Two DPAs the placer let share a block without a role each come from the design.
        ftk_msg_debug("%s DPA atoms %s and %s on %s cannot be merged", m_family.prefix, get_atom_name(dst_atom).c_str(),
                      get_atom_name(src_atom).c_str(), preferred_cell->location()->cname());
        MSG_E* error = MSG_FTK_MODULE_LVDS::E::DPA_ATOMS_NOT_MERGEABLE(
            get_atom_name(dst_atom).c_str(), get_atom_name(src_atom).c_str(), preferred_cell->location()->cname());
        error->add_atom_location(dst_atom->get_id(), dst_atom->get_string_hpath());
        error->add_atom_location(src_atom->get_id(), src_atom->get_string_hpath());
        error->post();
        return false;
    }
    // Parameters and inputs are unified first, so the two atoms passed to merge_atoms already
    // agree on both.
    move_dpa_atom_input_ports_and_parameters(dpa_cells);
    const AMM_ATOM_VECTOR atoms = {src_atom, dst_atom};
    CDB_ATOM_NODE* merged_atom = nullptr;
    amm_atom_mod_util->merge_atoms(atoms, dst_atom, nullptr, &merged_atom);
    return true;
}

// Requires src in transmitter mode and dst in receiver mode, equal test-select modes, and equal
// values for every key in s_dpa_shared_bools. It also requires that no input or output term with
// the same usage and index is connected on both atoms. Example: src is a transmitter using an
// input at index 0, and dst is a receiver with that input unconnected. If both have test-select
// off and matching shared bools, the result is true. If dst also used that input at index 0, the
// result is false.
bool FTK_MODULE_LVDS_DR_MT_IMPL::are_dpa_atoms_mergeable(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) {
    FTK_IE_UNLESS(src_atom != NULL && dst_atom != NULL);
    const CGA_INTERFACE* cga_iface = cga_current_interface();
    YTL_ENUM_TYPE<CDB_ATOM_SERDES_DPA_MODE_ENUM> autil_dpa_mode(CDB_ATOM_SERDES_DPA_MODE_TRANSMITTER);
    FTK_IE_UNLESS(cga_iface->get_enum_data(src_atom, CGA_ENUM_SERDES_DPA_MODE, &autil_dpa_mode));
    bool mergeable = autil_dpa_mode.get_value() == CDB_ATOM_SERDES_DPA_MODE_TRANSMITTER;
    // Resets the holder so the read for dst starts from a known value rather than from src's mode.
    // Each read must succeed or it is an internal error.
    autil_dpa_mode.set_value(CDB_ATOM_SERDES_DPA_MODE_TRANSMITTER);
    FTK_IE_UNLESS(cga_iface->get_enum_data(dst_atom, CGA_ENUM_SERDES_DPA_MODE, &autil_dpa_mode));
    mergeable = mergeable && autil_dpa_mode.get_value() == CDB_ATOM_SERDES_DPA_MODE_RECEIVER;

    YTL_ENUM_TYPE<CDB_ATOM_DPA_TEST_SELECT_MODE_ENUM> autil_test_select_mode(CDB_ATOM_DPA_TEST_SELECT_MODE_OFF);
    FTK_IE_UNLESS(cga_iface->get_enum_data(src_atom, CGA_ENUM_DPA_TEST_SELECT_MODE, &autil_test_select_mode));
    const CDB_ATOM_DPA_TEST_SELECT_MODE_ENUM src_test_select = autil_test_select_mode.get_value();
    autil_test_select_mode.set_value(CDB_ATOM_DPA_TEST_SELECT_MODE_OFF);
    FTK_IE_UNLESS(cga_iface->get_enum_data(dst_atom, CGA_ENUM_DPA_TEST_SELECT_MODE, &autil_test_select_mode));
    mergeable = mergeable && src_test_select == autil_test_select_mode.get_value();
    // Mode and test-select are checked first, so the key and term scans run only for a
    // transmitter/receiver pair.
    if (!mergeable) return false;

    for (CGA_BOOL_DATA_ENUM cga_enum : s_dpa_shared_bools) {
        bool src_data = false;
        bool dst_data = false;
        FTK_IE_UNLESS(cga_iface->get_bool_data(src_atom, cga_enum, &src_data));
        FTK_IE_UNLESS(cga_iface->get_bool_data(dst_atom, cga_enum, &dst_data));
        if (src_data != dst_data) return false;
    }
    for (const CDB_ATOM_ITERM* iterm : src_atom->get_input_terms()) {
        if (!cdb_is_connected(iterm)) continue;
        if (cdb_is_connected(dst_atom->get_input_term_by_type(iterm->get_any_usage_as(), iterm->get_literal_index())))
            return false;
    }
    for (const CDB_ATOM_OTERM* oterm : src_atom->get_output_terms()) {
        if (!cdb_is_connected(oterm)) continue;
        if (cdb_is_connected(dst_atom->get_output_term_by_type(oterm->get_any_usage_as(), oterm->get_literal_index())))
            return false;
    }
    return true;
}

// Order matters here. dst is switched to transceiver mode and given src's transmit bools and ints.
// Then src is switched and receives every key dst now holds, so both atoms end with the same mode
// and values, including the transmit ones. Last, both atoms' input connections become the union of
// the two.
void FTK_MODULE_LVDS_DR_MT_IMPL::move_dpa_atom_input_ports_and_parameters(const std::vector<FPP_CELL*>& dpa_cells) {
    const FPP_SYMBOL dpa_rxout_type = oport_enum_to_symbol(get_fpp_symbol(DEV_ELEMENT_SERDES_DPA),
                                                           DB_OPORT_ULVDSIN, 0)
                                          .second;
    FPP_CELL* preferred_cell = dpa_cells[0];
    FPP_CELL* other_cell = dpa_cells[1];
    if (!preferred_cell->has_link(dpa_rxout_type)) {
        FPP_CELL* dpa_cell = dpa_cells[1];
        FTK_IE_UNLESS(dpa_cell->has_link(dpa_rxout_type));
        preferred_cell = dpa_cell;
        other_cell = dpa_cells[0];
    }
    CDB_ATOM_NODE* dst_atom = get_atom_from_fpp_cell(preferred_cell);
    FTK_IE_UNLESS(dst_atom != NULL);
    CDB_ATOM_NODE* src_atom = get_atom_from_fpp_cell(other_cell);
    FTK_IE_UNLESS(src_atom != NULL);

    const CGA_INTERFACE* cga_iface = cga_current_interface();
    FTK_IE_UNLESS(cga_iface->set_enum_data(dst_atom, CGA_ENUM_SERDES_DPA_MODE, CDB_ATOM_SERDES_DPA_MODE_TRANSCEIVER));
    std::vector<CGA_BOOL_DATA_ENUM> bool_keys(std::begin(s_dpa_tx_bools), std::end(s_dpa_tx_bools));
    copy_parameter_from_src_to_dst_atom(src_atom, dst_atom, bool_keys);
    std::vector<CGA_INT_DATA_ENUM> int_keys(std::begin(s_dpa_tx_ints), std::end(s_dpa_tx_ints));
    copy_parameter_from_src_to_dst_atom(src_atom, dst_atom, int_keys);
    FTK_IE_UNLESS(cga_iface->set_enum_data(src_atom, CGA_ENUM_SERDES_DPA_MODE, CDB_ATOM_SERDES_DPA_MODE_TRANSCEIVER));
    copy_parameter_from_src_to_dst_atom(dst_atom, src_atom);
    move_dpa_atom_input_ports(src_atom, dst_atom);
}

// Copies only the listed keys; any failed get or set is an internal error.
void FTK_MODULE_LVDS_DR_MT_IMPL::copy_parameter_from_src_to_dst_atom(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom,
                                                                     std::vector<CGA_BOOL_DATA_ENUM>& keys) {
    const CGA_INTERFACE* cga_iface = cga_current_interface();
    for (CGA_BOOL_DATA_ENUM cga_enum : keys) {
        bool src_data = false;
        FTK_IE_UNLESS(cga_iface->get_bool_data(src_atom, cga_enum, &src_data));
        FTK_IE_UNLESS(cga_iface->set_bool_data(dst_atom, cga_enum, src_data));
    }
}

void FTK_MODULE_LVDS_DR_MT_IMPL::copy_parameter_from_src_to_dst_atom(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom,
                                                                     std::vector<CGA_INT_DATA_ENUM>& keys) {
    const CGA_INTERFACE* cga_iface = cga_current_interface();
    for (CGA_INT_DATA_ENUM cga_enum : keys) {
        int src_data = 0;
        FTK_IE_UNLESS(cga_iface->get_int_data(src_atom, cga_enum, &src_data));
        FTK_IE_UNLESS(cga_iface->set_int_data(dst_atom, cga_enum, src_data));
    }
}

// Copies every bool, enum and int key that src reports, skipping any key src cannot read. A
// refused set is an internal error, except for bool and enum keys listed in the optional tables.
// Int sets must always succeed.
void FTK_MODULE_LVDS_DR_MT_IMPL::copy_parameter_from_src_to_dst_atom(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) {
    const CGA_INTERFACE* cga_iface = cga_current_interface();
    for (CGA_BOOL_DATA_ENUM key : cga_iface->get_bool_keys(src_atom)) {
        bool value = false;
        if (!cga_iface->get_bool_data(src_atom, key, &value)) continue;
        if (!cga_iface->set_bool_data(dst_atom, key, value) && !lvds_postproc_key_in(s_dpa_optional_bools, key))
            FTK_IE("Failed to set bool parameter of SERDES DPA");
    }
    for (CGA_ENUM_DATA_ENUM key : cga_iface->get_enum_keys(src_atom)) {
        int value = 0;
        if (!cga_iface->get_enum_data(src_atom, key, &value)) continue;
        if (!cga_iface->set_enum_data(dst_atom, key, value) && !lvds_postproc_key_in(s_dpa_optional_enums, key))
            FTK_IE("Failed to set enum parameter of SERDES DPA");
    }
    for (CGA_INT_DATA_ENUM key : cga_iface->get_int_keys(src_atom)) {
        int value = 0;
        if (!cga_iface->get_int_data(src_atom, key, &value)) continue;
        FTK_IE_UNLESS(cga_iface->set_int_data(dst_atom, key, value));
    }
}

// Uses dst's port map for both atoms and visits every input index. A term connected only on src is
// copied onto dst, and one connected only on dst is copied onto src; a term connected on both is
// an internal error. Example: an input of size 4 driven at index 1 on src gains that driver at
// index 1 on dst.
void FTK_MODULE_LVDS_DR_MT_IMPL::move_dpa_atom_input_ports(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) {
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = lvds_postproc_atom_mod_util();
    const WYS_PORT_MAP_ENTRY* port_map_array = WYS_INFO::get_port_map(dst_atom->get_wysiwyg_type(), 1);
    const int port_map_size = WYS_INFO::get_port_map_size(dst_atom->get_wysiwyg_type(), 1);
    for (int entry = 0; entry < port_map_size; ++entry) {
        const WYS_PORT_MAP_ENTRY& port = port_map_array[entry];
        if (port.direction != WYS_PORT_INPUT) continue;
        // Indices are narrowed to unsigned short below, so wider ports could not be addressed.
        FTK_IE_UNLESS_TEXT(port.size <= 65535,
                           "Port index from port_map_array is beyond the max value supported by atoms");
        const DB_INPUT_PORT_TYPE port_type = static_cast<DB_INPUT_PORT_TYPE>(port.port_type_index);
        for (unsigned i = 0; i < port.size; ++i) {
            const unsigned short index = static_cast<unsigned short>(i);
            const CDB_ATOM_ITERM* src_iterm = src_atom->get_input_term_by_type(port_type, index);
            const CDB_ATOM_ITERM* dst_iterm = dst_atom->get_input_term_by_type(port_type, index);
            bool success = true;
            if (cdb_is_connected(src_iterm)) {
                FTK_IE_UNLESS(!::cdb_is_connected(dst_iterm));
                success = amm_atom_mod_util->copy_iterm(src_iterm, dst_atom, port_type, index);
            } else if (cdb_is_connected(dst_iterm)) {
                success = amm_atom_mod_util->copy_iterm(dst_iterm, src_atom, port_type, index);
            }
            FTK_IE_UNLESS(success);
        }
    }
}

// Runs after merging, so it sees the merged atoms. Null entries are skipped and only DPA atoms are
// passed on.
void FTK_MODULE_LVDS_DR_MT_IMPL::fix_lvds_pseudo_diff_buffer_connection() {
    CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        if (atom != nullptr && atom->is_serdes_dpa()) reconnect_lvds_pseudo_diff_buffer(atom);
    }
}

// Acts only when the DPA's TXOUT output feeds a pseudo-differential output. A plain output buffer,
// or nothing driven, leaves the DPA alone. In that case ULVDSOUT index 0 must be driven by a
// non-constant IR FIFO USERDES output. That input is disconnected, and adopt_fanout is then
// applied to the DPA's TXOUT term and the FIFO's output term.
void FTK_MODULE_LVDS_DR_MT_IMPL::reconnect_lvds_pseudo_diff_buffer(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL && atom->is_serdes_dpa());
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = lvds_postproc_atom_mod_util();
    CDB_ATOM_NODE* tx_obuf = get_atom_via_atom_oterm(atom, DB_OPORT_DPA_TXOUT);
    if (tx_obuf == nullptr) return;
    FTK_IE_UNLESS(tx_obuf->is_io_obuf() || tx_obuf->is_pseudo_diff_out());
    if (!tx_obuf->is_pseudo_diff_out()) return;
    CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_IPORT_DPA_ULVDSOUT, 0);
    FTK_IE_UNLESS(::cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd());
    CDB_ATOM_OTERM* fifo_oterm = iterm->get_source();
    CDB_ATOM_NODE* fifo_atom = fifo_oterm->get_my_node();
    FTK_IE_UNLESS(fifo_atom != NULL && fifo_atom->is_ir_fifo_userdes());
    amm_atom_mod_util->disconnect_iterm(iterm);
    amm_atom_mod_util->adopt_fanout(
        atom->get_output_term_by_type(DB_OPORT_DPA_TXOUT, 0), fifo_oterm, false);
}
