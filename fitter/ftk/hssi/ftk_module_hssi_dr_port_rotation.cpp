/*
 * Repairs the netlist after input and output clock ports have been rotated on this family's
 * transceivers. Input rotation is driven by a table of rows, each pairing a source element and
 * port with a destination element and its candidate ports. Iterm moves off CDR refclk or clkcdr
 * ports are not applied at once: they are held in m_deferred_iterm_swaps. Later they are sorted,
 * committed and, for refclk select muxes, given their parameters, after which the map is cleared.
 * Each rotation also rewrites the select enum of the moved atom (refclk select, x1 or bonded clock
 * source, or cal clock source) so that it names the new port. m_touched_tx_cgb_atoms records which
 * CGBs have already had their x1 selection rewritten.
 */
#include <algorithm>
#include <cstdint>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_torvik_hssi_clk_sel_to_input_port_mapper.h"

namespace {

using DRPR_X1_SEL = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM;

// These are raw enum keys and port numbers. Each FIRST/LAST pair is an inclusive range tested by
// drpr_in_range.
constexpr CGA_ENUM_DATA_ENUM DRPR_CDR_REFCLK_SELECT = static_cast<CGA_ENUM_DATA_ENUM>(3562);
constexpr CGA_ENUM_DATA_ENUM DRPR_BONDED_CLOCK_SOURCE_SEL = static_cast<CGA_ENUM_DATA_ENUM>(3594);
constexpr CGA_ENUM_DATA_ENUM DRPR_PMA_AUX_CAL_CLK_SOURCE = static_cast<CGA_ENUM_DATA_ENUM>(3557);
constexpr int DRPR_FIRST_CDR_REFCLK_IPORT = 4696;
constexpr int DRPR_LAST_CDR_REFCLK_IPORT = 4708;
constexpr int DRPR_FIRST_CLKCDR_IPORT = 4767;
constexpr int DRPR_LAST_CLKCDR_IPORT = 4769;
constexpr int DRPR_FIRST_BONDED_LEAD = 4773;
constexpr int DRPR_LAST_BONDED_LEAD = 4776;

// The single x1 selections and the CGB input each one alone selects.
struct DRPR_SINGLE_X1_SELECTOR {
    int value;
    int iport;
};
// Reading the table: value 3 selects only input 4768, value 4 only 4767, and value 5 only 4769.
// Any value not listed here counts as a dual selector.
constexpr DRPR_SINGLE_X1_SELECTOR DRPR_SINGLE_X1_SELECTORS[] = {{3, 4768}, {4, 4767}, {5, 4769}};

constexpr DB_INPUT_PORT_TYPE DRPR_PMA_AUX_CAL_CLK_PORTS[] = {DB_IPORT_PMA_AUX_REFCLK};
constexpr DB_INPUT_PORT_TYPE DRPR_PMA_AUX_REF_IQCLK_PORTS[] = {DB_IPORT_PMA_AUX_CAL_CLK};
// The bundle-leading ports, in the order the bonded clock's patterns are tried.
constexpr DB_INPUT_PORT_TYPE DRPR_BONDED_CLK_LEADS[] = {
    static_cast<DB_INPUT_PORT_TYPE>(4774), static_cast<DB_INPUT_PORT_TYPE>(4773),
    static_cast<DB_INPUT_PORT_TYPE>(4775), static_cast<DB_INPUT_PORT_TYPE>(4776)};

// No LC PLL rows: these families have none.
const FTK_HSSI_INPUT_ROTATION_ROW DRPR_INPUT_ROTATION_ROWS[] = {
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
     FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY, 1},
    {DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
     FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY, 1},
    {DEV_ELEMENT_CDR_PLL, DB_OPORT_CLKCDR, DEV_ELEMENT_HSSI_PMA_TX_CGB, FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY, 1},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, 5800, DEV_ELEMENT_HSSI_PMA_TX_CGB, DRPR_BONDED_CLK_LEADS, 1},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, DEV_ELEMENT_HSSI_PMA_AUX, DRPR_PMA_AUX_CAL_CLK_PORTS, 1},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, DEV_ELEMENT_HSSI_PMA_AUX, DRPR_PMA_AUX_REF_IQCLK_PORTS,
     FTK_DR_HSSI_NUMBER_OF_REF_IQCLKS},
};

// Both bounds are inclusive. For example, 4708 is inside the CDR refclk range and 4709 is not.
bool drpr_in_range(DB_INPUT_PORT_TYPE port, int first, int last) { return port >= first && port <= last; }

// Raises an internal error carrying the failure text when set_enum_data reports failure.
void drpr_write_enum(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, int value, const char* failure) {
    FTK_IE_UNLESS_TEXT(cga_current_interface()->set_enum_data(atom, key, value), failure);
}

}  // namespace

// Built again and returned by value on each call. It hands the shared rotation steps this module's
// design, device, placement and routing state together with this family's prefix, indent and
// lookup callbacks.
FTK_HSSI_ROTATION_CONTEXT FTK_MODULE_HSSI_DR::rotation_context() const {
    return FTK_HSSI_ROTATION_CONTEXT{m_fpp_design,
                                     m_fpp_device,
                                     m_fitcc_design,
                                     m_die_info,
                                     m_route_info,
                                     m_place_info,
                                     &ftk_dr_hssi_prefix,
                                     ftk_dr_hssi_indent_up,
                                     ftk_dr_hssi_indent_dn,
                                     ftk_dr_hssi_get_atom_mod_util,
                                     ftk_dr_hssi_find_output_rotation_info,
                                     FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO,
                                     FPP_NULL};
}

// Searches the bonded clock rows for the one whose first entry equals lead and returns the entry
// at column. For example, lead 4773 with column 2 gives 4781. It returns DB_MAX_INPUT_PORT_TYPE
// when no row starts with lead. The column is not checked, so it must be below
// FTK_DR_HSSI_BONDED_CLK_COLUMNS.
DB_INPUT_PORT_TYPE FTK_MODULE_HSSI_DR::bonded_clk_bundle_port(DB_INPUT_PORT_TYPE lead, int column) {
    for (const int (&bundle)[FTK_DR_HSSI_BONDED_CLK_COLUMNS] : FTK_DR_HSSI_BONDED_CLK_IPORTS)
        if (bundle[0] == lead) return static_cast<DB_INPUT_PORT_TYPE>(bundle[column]);
    return DB_MAX_INPUT_PORT_TYPE;
}

// The deferred swaps are committed after the row pass, so any swaps deferred during that pass are
// applied before this method returns.
void FTK_MODULE_HSSI_DR::fixup_netlist_for_clock_input_rotation() {
    ftk_msg_debug("%s fixup_netlist_for_clock_input_rotation", ftk_dr_hssi_prefix.c_str());
    ftk_hssi_fixup_netlist_for_input_rotation_rows(*this, DRPR_INPUT_ROTATION_ROWS);
    post_process_input_rotation_for_deferred_atoms();
    ftk_msg_debug("%s fixup_netlist_for_clock_input_rotation .. DONE", ftk_dr_hssi_prefix.c_str());
}

void FTK_MODULE_HSSI_DR::post_process_input_rotation_for_deferred_atoms() {
    // Handles one atom at a time: its recorded swaps are ordered into a single sequence, then
    // committed to that atom. An id that no longer resolves to an atom is an internal error.
    for (const auto& [atom_id, swaps] : m_deferred_iterm_swaps) {
        CDB_ATOM_NODE* atom = atom_node_from_id(atom_id);
        FTK_IE_UNLESS(atom != NULL);
        const ITERM_SWAP_VECTOR existing = swaps;
        ftk_msg_debug("Currently un-buffering the following atom  = %s, it has a total of %d swaps",
                      ftk_hssi_rotation_short_path(atom).c_str(), static_cast<int>(existing.size()));
        ITERM_SWAP_VECTOR sorted;
        create_sorted_swaps(existing, sorted);
        commit_sorted_swaps(sorted, atom);
        // Only refclk select muxes get their parameters here.
        // fixup_atom_parameters_for_iterm_rotation skips a mux while it is deferred, so this is
        // the only place its selection is set.
        if (atom->get_atom_type() == CDB_ATOM_DRALEN_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM)
            fixup_parameters_for_deferred_atoms(atom, existing);
    }
    // Clearing the map makes the next pass start empty. It also means
    // fixup_atom_parameters_for_iterm_rotation no longer treats these atoms as deferred.
    m_deferred_iterm_swaps.clear();
}

// Forwards to the shared step; create_sorted_swaps calls it before add_new_swaps and passes the
// same sets to both.
void FTK_MODULE_HSSI_DR::collect_existing_swaps(const ITERM_SWAP_VECTOR& swaps, FTK_HSSI_SWAP_PORT_SET& all_ports,
                                                FTK_HSSI_SWAP_PORT_SET& old_ports, FTK_HSSI_SWAP_PORT_SET& new_ports,
                                                ITERM_SWAP_VECTOR& sorted_swaps) const {
    ftk_hssi_collect_existing_swaps(swaps, all_ports, old_ports, new_ports, sorted_swaps);
}

void FTK_MODULE_HSSI_DR::add_new_swaps(const ITERM_SWAP_VECTOR& swaps, FTK_HSSI_SWAP_PORT_SET& all_ports,
                                       FTK_HSSI_SWAP_PORT_SET& old_ports, FTK_HSSI_SWAP_PORT_SET& new_ports,
                                       ITERM_SWAP_VECTOR& sorted_swaps) const {
    ftk_hssi_add_new_swaps(swaps, all_ports, old_ports, new_ports, sorted_swaps);
}

// IQTXRX outputs are always fixed. At most one clkbuf source table follows, and the PMA-clock
// table wins when both flags are set.
void FTK_MODULE_HSSI_DR::fixup_netlist_for_output_port_rotation() {
    fixup_netlist_based_on_routing_for_output_port_rotation(FTK_DR_HSSI_IQTXRX_SOURCE_ARRAY,
                                                            FTK_DR_HSSI_IQTXRX_DESTINATION_ARRAY);
    if (m_enable_pma_clock_to_clkbuf)
        fixup_netlist_based_on_routing_for_output_port_rotation(FTK_DR_HSSI_PMA_CLOCK_TO_CLKBUF_SOURCE_ARRAY,
                                                                FTK_DR_HSSI_TO_CLKBUF_DESTINATION_ARRAY);
    else if (m_enable_hssi_to_clkbuf)
        fixup_netlist_based_on_routing_for_output_port_rotation(FTK_DR_HSSI_TO_CLKBUF_SOURCE_ARRAY,
                                                                FTK_DR_HSSI_TO_CLKBUF_DESTINATION_ARRAY);
}

// Only logs the destination port type. The atom is not used.
void FTK_MODULE_HSSI_DR::keep_routed_iport(CDB_ATOM_NODE*, DB_INPUT_PORT_TYPE dst_port_type) {
    ftk_msg_debug("dst_port type %d", static_cast<int>(dst_port_type));
}

void FTK_MODULE_HSSI_DR::rotate_iterms_to_routed_port(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type,
                                                      unsigned short dst_port_index,
                                                      DB_INPUT_PORT_TYPE routed_port_type,
                                                      unsigned short routed_port_index) {
    ftk_hssi_rotate_iterms_to_routed_port(*this, rotation_context(), dst_atom, dst_port_type, dst_port_index,
                                          routed_port_type, routed_port_index);
    // Marks the destination atom's netlist as modified, by atom id, once the shared rotation step
    // has moved its iterms.
    m_fitcc_design->get_env()->indicate_that_atom_netlist_is_modified(dst_atom->get_id());
}

void FTK_MODULE_HSSI_DR::move_single_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type,
                                           unsigned short old_iport_index, DB_INPUT_PORT_TYPE new_iport_type,
                                           unsigned short new_iport_index) {
    // Whether the move is deferred depends only on the old port type, through
    // port_needs_post_processing.
    ftk_hssi_move_single_iterm(m_deferred_iterm_swaps, port_needs_post_processing(old_iport_type), atom,
                               old_iport_type, old_iport_index, new_iport_type, new_iport_index);
}

// For example, 4700 (refclk) and 4767 (clkcdr) give true. 4773 (a bonded lead) gives false, so
// bonded-lead moves are not deferred.
bool FTK_MODULE_HSSI_DR::port_needs_post_processing(DB_INPUT_PORT_TYPE iport_type) {
    return drpr_in_range(iport_type, DRPR_FIRST_CDR_REFCLK_IPORT, DRPR_LAST_CDR_REFCLK_IPORT) ||
           drpr_in_range(iport_type, DRPR_FIRST_CLKCDR_IPORT, DRPR_LAST_CLKCDR_IPORT);
}

void FTK_MODULE_HSSI_DR::fixup_atom_parameters_for_iterm_rotation(CDB_ATOM_NODE* atom,
                                                                  DB_INPUT_PORT_TYPE old_iport_type,
                                                                  DB_INPUT_PORT_TYPE new_iport_type) {
    // Neither port may be the not-found value DB_MAX_INPUT_PORT_TYPE; both are also used to index
    // DB_INPUT_PORT_TYPE_STRING for the debug lines.
    FTK_IE_UNLESS(atom != NULL);
    FTK_IE_UNLESS(old_iport_type != DB_MAX_INPUT_PORT_TYPE);
    FTK_IE_UNLESS(new_iport_type != DB_MAX_INPUT_PORT_TYPE);
    ftk_msg_debug("Fixup_atom_parameters_for_iterm_rotation:");
    ftk_msg_debug("\tatom      = %s", ftk_hssi_rotation_short_path(atom).c_str());
    ftk_msg_debug("\told_iterm = %s", DB_INPUT_PORT_TYPE_STRING[old_iport_type]);
    ftk_msg_debug("\tnew_iterm = %s", DB_INPUT_PORT_TYPE_STRING[new_iport_type]);
    const CDB_ATOM_TYPE atom_type = atom->get_atom_type();
    CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER mapper;
    // Only refclk select muxes, transmit CGBs and PMA aux atoms are handled. Any other element is
    // an internal error.
    switch (atom->get_dev_element_enum()) {
    case DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX: {
        // The completion of the atom's pending swaps sets the selection.
        if (m_deferred_iterm_swaps.count(static_cast<int>(atom->get_id())) > 0) break;
        ftk_msg_debug("\nCurrent atom is NOT buffered, hence performing the parameter updates");
        CDB_CDR_REFCLK_SELECT_ENUM value = CDB_CDR_REFCLK_SELECT_UNRECOGNISED;
        // The mapper turns the new port into the matching refclk select value. If no value
        // matches, it stays UNRECOGNISED and an internal error follows.
        mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_iport_type, 0, &value);
        FTK_IE_UNLESS_TEXT(value != CDB_CDR_REFCLK_SELECT_UNRECOGNISED, "Unrecognised port type");
        drpr_write_enum(atom, DRPR_CDR_REFCLK_SELECT, value, "Failed setting CGA enum data for CDR_REFCLK_SELECT_MUX atom");
        break;
    }
    case DEV_ELEMENT_HSSI_PMA_TX_CGB: {
        // The old port's range decides what changes. A clkcdr port rewrites the x1 selection, a
        // bonded lead rewrites the bonded clock source, and any other port is an internal error.
        if (drpr_in_range(old_iport_type, DRPR_FIRST_CLKCDR_IPORT, DRPR_LAST_CLKCDR_IPORT)) {
            const CGA_ENUM_DATA_ENUM enum_to_change = CGA_ENUM_X1_CLOCK_SOURCE_SEL;
            const CGA_INTERFACE* cga_iface = cga_current_interface();
            int autil_old_enum_value = 0;
            FTK_IE_UNLESS(cga_iface->get_enum_data(atom, enum_to_change, &autil_old_enum_value));
            ftk_msg_debug("Old Enum Value = :%d", autil_old_enum_value);
            // Rewrites only when the CGB is untouched or holds a dual value, and the old port is
            // the one selected. Example: an untouched CGB holding 4 that moves off 4767 is
            // rewritten and marked. The same CGB moving off 4768 keeps 4, because 4 selects 4767
            // alone. Once it holds a single value, later moves leave it alone.
            if ((!has_been_touched_before(atom) || is_dual_x1_selector(autil_old_enum_value)) &&
                need_to_update_x1_clock_source_sel(old_iport_type, autil_old_enum_value)) {
                if (m_debug) ftk_msg_debug("Changing the value of x1_clock_source_sel enum");
                DRPR_X1_SEL value = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED;
                // The mapper is given both the new and the old port along with the old value, so
                // the new selection can depend on what the old one was.
                mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_iport_type, 0, old_iport_type, 0,
                                           static_cast<DRPR_X1_SEL>(autil_old_enum_value), &value);
                FTK_IE_UNLESS_TEXT(value != CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED, "Unrecognised port type");
                drpr_write_enum(atom, enum_to_change, value, "Failed setting CGA enum data for CGB atom");
                mark_tx_cgb_atom_as_touched(atom);
            } else if (m_debug) {
                ftk_msg_debug("NOT changing the value of x1_clock_source_sel enum");
            }
        } else if (drpr_in_range(old_iport_type, DRPR_FIRST_BONDED_LEAD, DRPR_LAST_BONDED_LEAD)) {
            // A negative value from the shared helper means the new port is not a bonded clock
            // input.
            const int value = ftk_hssi_bonded_clock_source_sel(new_iport_type);
            if (value < 0) FTK_IE("Unrecognised port type");
            drpr_write_enum(atom, DRPR_BONDED_CLOCK_SOURCE_SEL, value, "Failed setting CGA enum data for CGB atom");
        } else {
            FTK_IE("Unrecognised port type");
        }
        break;
    }
    case DEV_ELEMENT_HSSI_PMA_AUX: {
        CDB_CAL_CLK_SOURCE_ENUM value = CDB_CAL_CLK_SOURCE_UNRECOGNISED;
        // The new port is mapped to a cal clock source value; if nothing matches, it is an
        // internal error.
        mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_iport_type, 0, &value);
        FTK_IE_UNLESS_TEXT(value != CDB_CAL_CLK_SOURCE_UNRECOGNISED, "Unrecognised port type");
        drpr_write_enum(atom, DRPR_PMA_AUX_CAL_CLK_SOURCE, value, "Failed setting CGA enum data for HSSI_PMA_AUX atom");
        break;
    }
    default:
        FTK_IE("Unrecognised atom type");
        break;
    }
}

// True when the value is not in the single-selector table. For example, 3 gives false and 6 gives
// true.
bool FTK_MODULE_HSSI_DR::is_dual_x1_selector(int x1_clock_source_sel) {
    return std::none_of(std::begin(DRPR_SINGLE_X1_SELECTORS), std::end(DRPR_SINGLE_X1_SELECTORS),
                        [x1_clock_source_sel](const DRPR_SINGLE_X1_SELECTOR& single) {
                            return single.value == x1_clock_source_sel;
                        });
}

// For a single value, this returns true only if old_iport_type is the port that value selects. For
// a dual or unlisted value, it always returns true.
bool FTK_MODULE_HSSI_DR::need_to_update_x1_clock_source_sel(DB_INPUT_PORT_TYPE old_iport_type,
                                                            int x1_clock_source_sel) {
    for (const DRPR_SINGLE_X1_SELECTOR& single : DRPR_SINGLE_X1_SELECTORS)
        if (single.value == x1_clock_source_sel) return single.iport == old_iport_type;
    return true;
}

// Linear search of a vector. The same id can be pushed again when a touched CGB still holds a dual
// value, and the search still finds it.
bool FTK_MODULE_HSSI_DR::has_been_touched_before(CDB_ATOM_NODE* atom) const {
    const int id = static_cast<int>(atom->get_id());
    return std::find(m_touched_tx_cgb_atoms.begin(), m_touched_tx_cgb_atoms.end(), id) != m_touched_tx_cgb_atoms.end();
}

void FTK_MODULE_HSSI_DR::mark_tx_cgb_atom_as_touched(CDB_ATOM_NODE* atom) {
    m_touched_tx_cgb_atoms.push_back(static_cast<int>(atom->get_id()));
}

// The three port sets start empty on each call. Both steps append to completed_swaps, existing
// swaps first and new ones second.
void FTK_MODULE_HSSI_DR::create_sorted_swaps(const ITERM_SWAP_VECTOR& recorded_swaps,
                                             ITERM_SWAP_VECTOR& completed_swaps) const {
    FTK_HSSI_SWAP_PORT_SET all_ports;
    FTK_HSSI_SWAP_PORT_SET old_ports;
    FTK_HSSI_SWAP_PORT_SET new_ports;
    collect_existing_swaps(recorded_swaps, all_ports, old_ports, new_ports, completed_swaps);
    add_new_swaps(recorded_swaps, all_ports, old_ports, new_ports, completed_swaps);
}

// Takes the swaps by value and forwards them with the debug format used to print the original enum
// value.
void FTK_MODULE_HSSI_DR::fixup_parameters_for_deferred_atoms(CDB_ATOM_NODE* atom, ITERM_SWAP_VECTOR swaps) {
    ftk_hssi_fixup_parameters_for_deferred_cdr_refclk_mux_atom(atom, swaps, "The Original Enum Value = %d");
}
