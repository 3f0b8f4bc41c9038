/*
 * Rewrites clock-select parameters on HSSI atoms after their input terms are moved to other ports.
 * move_single_iterm records each move through a shared helper that shares m_deferred_iterm_swaps.
 * fixup_atom_parameters_for_iterm_rotation writes the matching enum at once for LC PLL, PMA AUX,
 * CDR refclk mux and TX CGB atoms. It skips the CDR refclk mux write and the TX CGB clock-mux
 * write for atoms whose id is a key in that map; fixup_parameters_for_deferred_atoms instead
 * derives those values from a list of swaps. The set_logical_to_physical_mapping family writes an
 * enum key chosen by the logical port, with a value taken from the physical port, and records each
 * physical port per atom in m_mapped_iports so that port is applied once.
 */
#include <algorithm>
#include <cstdint>
#include <set>

#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_torvik_hssi_clk_sel_to_input_port_mapper.h"

namespace {

using X1_SEL = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM;

// Enum keys passed to set_enum_data by the rotation fixup below; each constant is used only as a
// key to write.
constexpr CGA_ENUM_DATA_ENUM SWAP_CDR_REFCLK_SELECT = static_cast<CGA_ENUM_DATA_ENUM>(3562);
constexpr CGA_ENUM_DATA_ENUM SWAP_XN_CLOCK_SOURCE_SEL = static_cast<CGA_ENUM_DATA_ENUM>(3594);
constexpr CGA_ENUM_DATA_ENUM SWAP_LC_PLL_REFCLK_SEL = static_cast<CGA_ENUM_DATA_ENUM>(7317);
constexpr CGA_ENUM_DATA_ENUM SWAP_PMA_AUX_CAL_CLK_SOURCE = static_cast<CGA_ENUM_DATA_ENUM>(3557);

// CDR refclk mux input ports that port_needs_post_processing reports; the same thirteen ports open
// SWAP_LOGICAL_TO_PHYSICAL_PARAMETER.
constexpr DB_INPUT_PORT_TYPE SWAP_CDR_REFCLK_INPUTS[] = {
    static_cast<DB_INPUT_PORT_TYPE>(4696), static_cast<DB_INPUT_PORT_TYPE>(4697),
    static_cast<DB_INPUT_PORT_TYPE>(4698), static_cast<DB_INPUT_PORT_TYPE>(4699),
    static_cast<DB_INPUT_PORT_TYPE>(4700), static_cast<DB_INPUT_PORT_TYPE>(4701),
    static_cast<DB_INPUT_PORT_TYPE>(4702), static_cast<DB_INPUT_PORT_TYPE>(4703),
    static_cast<DB_INPUT_PORT_TYPE>(4704), static_cast<DB_INPUT_PORT_TYPE>(4705),
    static_cast<DB_INPUT_PORT_TYPE>(4706), static_cast<DB_INPUT_PORT_TYPE>(4707),
    static_cast<DB_INPUT_PORT_TYPE>(4708)};

// One row of the logical-to-physical table: an input port and the enum key to write when that port
// is the logical side of a mapping.
struct SWAP_VALUE_OF_PORT {
    int iport;
    int value;
};

// Searched in order by get_enum_to_change_from_iport; a port missing from this table is an
// internal error, so each logical port handed to the set_logical_to_physical_mapping helpers must
// appear here.
constexpr SWAP_VALUE_OF_PORT SWAP_LOGICAL_TO_PHYSICAL_PARAMETER[] = {
    {4696, 7219}, {4697, 7218}, {4698, 7194}, {4699, 7195}, {4700, 7204}, {4701, 7196},
    {4702, 7197}, {4703, 7198}, {4704, 7199}, {4705, 7200}, {4706, 7201}, {4707, 7202},
    {4708, 7203}, {4767, 7295}, {4768, 7294}, {4769, 7293}, {5978, 7297}, {5979, 7296},
};
// x1 clock source selector values that name a single source; is_dual_x1_selector treats every
// other value as a dual selector.
constexpr int SWAP_SINGLE_X1_SELECTORS[] = {3, 4, 5, 11, 12};

// Taking the array by reference keeps its size N, so std::begin and std::end bound a linear
// search.
template <size_t N>
bool swap_port_in(const DB_INPUT_PORT_TYPE (&ports)[N], DB_INPUT_PORT_TYPE port) {
    return std::find(std::begin(ports), std::end(ports), port) != std::end(ports);
}

// Writes one enum on the atom through the current CGA interface and raises an internal error with
// the given text if the write fails.
void swap_write_enum(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, int value, const char* failure) {
    FTK_IE_UNLESS_TEXT(cga_current_interface()->set_enum_data(atom, key, value), failure);
}

// The port enum is used directly as an index into the string table, so it must be within that
// table's range.
const char* swap_port_name(DB_INPUT_PORT_TYPE port) { return DB_INPUT_PORT_TYPE_STRING[port]; }

}  // namespace

// Passes the deferred-swap map and whether the old port belongs to the post-processing set to the
// shared helper along with the move itself.
void FTK_MODULE_HSSI::move_single_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type,
                                        uint16_t old_iport_index, DB_INPUT_PORT_TYPE new_iport_type,
                                        uint16_t new_iport_index) {
    ftk_hssi_move_single_iterm(m_deferred_iterm_swaps, port_needs_post_processing(old_iport_type), atom,
                               old_iport_type, old_iport_index, new_iport_type, new_iport_index);
}

// True for any of the thirteen CDR refclk mux inputs or a TX CGB clock-mux input; these are the
// port kinds whose enum writes fixup_atom_parameters_for_iterm_rotation skips for buffered atoms.
bool FTK_MODULE_HSSI::port_needs_post_processing(DB_INPUT_PORT_TYPE iport_type) {
    return swap_port_in(SWAP_CDR_REFCLK_INPUTS, iport_type) ||
           swap_port_in(FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY, iport_type);
}

void FTK_MODULE_HSSI::create_sorted_swaps(const ITERM_SWAP_VECTOR& recorded_swaps,
                                          ITERM_SWAP_VECTOR& completed_swaps) const {
    ftk_hssi_create_sorted_swaps(recorded_swaps, completed_swaps);
}

// Dispatches by atom type to the CDR refclk mux or TX CGB fixup; any other type only logs a debug
// message and writes nothing.
void FTK_MODULE_HSSI::fixup_parameters_for_deferred_atoms(CDB_ATOM_NODE* atom, ITERM_SWAP_VECTOR swaps) {
    switch (atom->get_atom_type()) {
    case CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM:
        fixup_parameters_for_deferred_cdr_refclk_mux_atoms(atom, swaps);
        break;
    case CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM:
        fixup_parameters_for_deferred_tx_cgb_atoms(atom, swaps);
        break;
    default:
        ftk_msg_debug("The atom type is not supported for fixup_params_for_deferred_atoms");
        break;
    }
}

// Delegates to the shared helper, handing it the debug format used to print the mux's current enum
// value.
void FTK_MODULE_HSSI::fixup_parameters_for_deferred_cdr_refclk_mux_atoms(CDB_ATOM_NODE* atom,
                                                                         const ITERM_SWAP_VECTOR& swaps) {
    ftk_hssi_fixup_parameters_for_deferred_cdr_refclk_mux_atom(atom, swaps,
                                                               "The Original Enum Value on the cdr-ref-clk-mux = %d");
}

// Computes a new x1 clock source selector for a buffered TX CGB from its swaps. It reads the
// current selector, maps it to the clock port or ports it selects, finds swaps whose old port
// matches, and maps the new ports back to a selector. A dual selector is rebuilt from both halves
// only when both source terms are connected.
void FTK_MODULE_HSSI::fixup_parameters_for_deferred_tx_cgb_atoms(CDB_ATOM_NODE* atom,
                                                                 const ITERM_SWAP_VECTOR& swaps) {
    const CDB_ATOM_TYPE atom_type = atom->get_atom_type();
    FTK_IE_UNLESS_TEXT(atom_type == CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM,
                       "atom_type == CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM");
    const CGA_ENUM_DATA_ENUM enum_to_change = CGA_ENUM_X1_CLOCK_SOURCE_SEL;
    const CGA_INTERFACE* cga_iface = cga_current_interface();
    int autil_original_enum_value = 0;
    FTK_IE_UNLESS(cga_iface->get_enum_data(atom, enum_to_change, &autil_original_enum_value));
    ftk_msg_debug("The Original Enum Value on the tx-cgb = %d", autil_original_enum_value);
    const X1_SEL original = static_cast<X1_SEL>(autil_original_enum_value);
    CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER mapper;
    unsigned short port_index = 0;

    // Example: a selector of 4 is in SWAP_SINGLE_X1_SELECTORS, so it takes the single-port branch;
    // a value outside that list is split into two single selectors.
    const bool is_dual = is_dual_x1_selector(original);
    X1_SEL gen2_sel = original;
    X1_SEL gen3_sel = original;
    DB_INPUT_PORT_TYPE original_gen2_port = DB_MAX_INPUT_PORT_TYPE;
    DB_INPUT_PORT_TYPE original_gen3_port = DB_MAX_INPUT_PORT_TYPE;
    DB_INPUT_PORT_TYPE original_port = DB_MAX_INPUT_PORT_TYPE;
    bool is_gen3 = false;
    if (is_dual) {
        ftk_msg_debug("The x1-clock-select is a dual source select.");
        CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::X1_SEL_VECTOR x1_clk_sel_vector;
        const bool result = mapper.tx_cgb_extract_single_source_selectors(original, x1_clk_sel_vector);
        // The mapper must split a dual selector into exactly two single selectors; index 0 is
        // taken as the Gen2 source and index 1 as the Gen3 source.
        FTK_IE_UNLESS(result == true && x1_clk_sel_vector.size() == 2);
        gen2_sel = x1_clk_sel_vector[0];
        gen3_sel = x1_clk_sel_vector[1];
        original_gen2_port = mapper.map_to_input_port(&port_index, atom_type, DB_IPORT_CLK, gen2_sel);
        original_gen3_port = mapper.map_to_input_port(&port_index, atom_type, DB_IPORT_CLK, gen3_sel);
        FTK_IE_UNLESS(original_gen2_port != DB_MAX_INPUT_PORT_TYPE && original_gen3_port != DB_MAX_INPUT_PORT_TYPE);
        const CDB_ATOM_ITERM* gen2_iterm = atom->get_input_term_by_type(original_gen2_port, 0);
        const CDB_ATOM_ITERM* gen3_iterm = atom->get_input_term_by_type(original_gen3_port, 0);
        // Gen3 mode needs the terms at index 0 of both source ports to be connected; with only one
        // connected, the dual selector is handled as Gen2.
        is_gen3 = cdb_is_connected(gen2_iterm) && cdb_is_connected(gen3_iterm);
        ftk_msg_debug(is_gen3 ? "This is really a dual-selector for Gen3"
                              : "Even though this is a dual selector, it is in Gen2 mode.");
    } else {
        original_port = mapper.map_to_input_port(&port_index, atom_type, DB_IPORT_CLK, original);
    }

    DB_INPUT_PORT_TYPE new_gen2_port = DB_MAX_INPUT_PORT_TYPE;
    DB_INPUT_PORT_TYPE new_gen3_port = DB_MAX_INPUT_PORT_TYPE;
    DB_INPUT_PORT_TYPE new_port = DB_MAX_INPUT_PORT_TYPE;
    // If several swaps share the same old port, the last one in the vector wins because each match
    // overwrites the new port.
    for (const FTK_HSSI_ITERM_SWAP& swap : swaps) {
        if (is_dual) {
            if (swap.old_iport_type == original_gen2_port)
                new_gen2_port = swap.new_iport_type;
            else if (swap.old_iport_type == original_gen3_port)
                new_gen3_port = swap.new_iport_type;
        } else if (swap.old_iport_type == original_port) {
            new_port = swap.new_iport_type;
        }
    }

    // Starting from the original means the selector is written back unchanged when no swap touches
    // its ports, including a dual selector not in Gen3 mode whose Gen2 port did not move.
    X1_SEL new_value = original;
    // In Gen3 mode a moved half is remapped with its own previous selector passed in, an unmoved
    // half keeps its selector, and the two are recombined into one dual value.
    if (is_dual && is_gen3 && (new_gen2_port != DB_MAX_INPUT_PORT_TYPE || new_gen3_port != DB_MAX_INPUT_PORT_TYPE)) {
        if (new_gen2_port != DB_MAX_INPUT_PORT_TYPE)
            mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_gen2_port, 0, gen2_sel, &gen2_sel);
        if (new_gen3_port != DB_MAX_INPUT_PORT_TYPE)
            mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_gen3_port, 0, gen3_sel, &gen3_sel);
        ftk_msg_debug("It really Gen3 mode, so we will make the call to the new function");
        new_value = mapper.get_dual_clk_sel(gen2_sel, gen3_sel);
        ftk_msg_debug("The new dual source x1-clock-select value = %d", static_cast<int>(new_value));
    } else if (is_dual && new_gen2_port != DB_MAX_INPUT_PORT_TYPE) {
        // Only the Gen2 source is in use; a moved Gen3 input changes nothing it selects.
        ftk_msg_debug("It is really only Gen2 mode, so we will make the call to the original function");
        // The original dual selector is passed along with the moved Gen2 port, and the mapper's
        // result replaces the whole value.
        mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_gen2_port, 0, original, &new_value);
        ftk_msg_debug("The new dual source x1-clock-select value = %d", static_cast<int>(new_value));
    } else if (!is_dual && new_port != DB_MAX_INPUT_PORT_TYPE) {
        mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_port, 0, original, &new_value);
        ftk_msg_debug("The new single source x1-clock-select value = %d", static_cast<int>(new_value));
    }
    // Every path reaches this write, so an atom with no matching swap still gets its original
    // value written again.
    FTK_IE_UNLESS_TEXT(new_value != CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED, "Unrecognised port type");
    swap_write_enum(atom, enum_to_change, new_value, "Failed setting CGA enum data for CGB atom");
}

// Updates the clock-select enum of an atom right after one of its input terms moves from
// old_iport_type to new_iport_type, choosing which enum by the atom's device element. The value
// comes from mapping the new port through the mapper; for TX CGB clock-mux ports the old selector
// is also passed in. Any element type other than the four handled is an internal error.
void FTK_MODULE_HSSI::fixup_atom_parameters_for_iterm_rotation(CDB_ATOM_NODE* atom,
                                                               DB_INPUT_PORT_TYPE old_iport_type,
                                                               DB_INPUT_PORT_TYPE new_iport_type) {
    FTK_IE_UNLESS(atom != NULL);
    FTK_IE_UNLESS(old_iport_type != DB_MAX_INPUT_PORT_TYPE);
    FTK_IE_UNLESS(new_iport_type != DB_MAX_INPUT_PORT_TYPE);
    ftk_msg_debug("Fixup_atom_parameters_for_iterm_rotation:");
    ftk_msg_debug("\tatom      = %s", atom->get_string_hpath());
    ftk_msg_debug("\told_iterm = %s", swap_port_name(old_iport_type));
    ftk_msg_debug("\tnew_iterm = %s", swap_port_name(new_iport_type));
    const CDB_ATOM_TYPE atom_type = atom->get_atom_type();
    // An atom whose id is a key in m_deferred_iterm_swaps counts as buffered: its CDR refclk mux
    // or TX CGB clock-mux write is skipped here, leaving the value to
    // fixup_parameters_for_deferred_atoms.
    const bool is_buffered = m_deferred_iterm_swaps.count(static_cast<int>(atom->get_id())) > 0;
    CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER mapper;
    switch (atom->get_dev_element_enum()) {
    case DEV_ELEMENT_LC_PLL: {
        CDB_REFCLK_SEL_ENUM value = CDB_REFCLK_SEL_UNRECOGNISED;
        mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_iport_type, 0, &value);
        FTK_IE_UNLESS_TEXT(value != CDB_REFCLK_SEL_UNRECOGNISED, "Unrecognised port type");
        swap_write_enum(atom, SWAP_LC_PLL_REFCLK_SEL, value, "Failed setting CGA enum data for LC_PLL atom");
        break;
    }
    case DEV_ELEMENT_HSSI_PMA_AUX: {
        CDB_CAL_CLK_SOURCE_ENUM value = CDB_CAL_CLK_SOURCE_UNRECOGNISED;
        mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_iport_type, 0, &value);
        FTK_IE_UNLESS_TEXT(value != CDB_CAL_CLK_SOURCE_UNRECOGNISED, "Unrecognised port type");
        swap_write_enum(atom, SWAP_PMA_AUX_CAL_CLK_SOURCE, value, "Failed setting CGA enum data for HSSI_PMA_AUX atom");
        break;
    }
    case DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX: {
        if (is_buffered) break;
        ftk_msg_debug("\nCurrent atom is NOT buffered, hence performing the parameter updates");
        CDB_CDR_REFCLK_SELECT_ENUM value = CDB_CDR_REFCLK_SELECT_UNRECOGNISED;
        mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_iport_type, 0, &value);
        FTK_IE_UNLESS_TEXT(value != CDB_CDR_REFCLK_SELECT_UNRECOGNISED, "Unrecognised port type");
        swap_write_enum(atom, SWAP_CDR_REFCLK_SELECT, value,
                        "Failed setting CGA enum data for CDR_REFCLK_SELECT_MUX atom");
        break;
    }
    case DEV_ELEMENT_HSSI_PMA_TX_CGB: {
        // Clock-mux ports carry an x1 selector whose old value is read first and passed to the
        // mapper with the new port; the read happens even for buffered atoms, which then break
        // before writing.
        if (swap_port_in(FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY, old_iport_type)) {
            const CGA_ENUM_DATA_ENUM enum_to_change = CGA_ENUM_X1_CLOCK_SOURCE_SEL;
            const CGA_INTERFACE* cga_iface = cga_current_interface();
            int autil_old_enum_value = 0;
            FTK_IE_UNLESS(cga_iface->get_enum_data(atom, enum_to_change, &autil_old_enum_value));
            ftk_msg_debug("Old Enum Value = :%d", autil_old_enum_value);
            if (is_buffered) break;
            if (m_debug) ftk_msg_debug("Changing the value of x1_clock_source_sel enum");
            X1_SEL value = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED;
            mapper.map_from_input_port(atom_type, DB_IPORT_CLK, new_iport_type, 0,
                                       static_cast<X1_SEL>(autil_old_enum_value), &value);
            FTK_IE_UNLESS_TEXT(value != CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED, "Unrecognised port type");
            swap_write_enum(atom, enum_to_change, value, "Failed setting CGA enum data for CGB atom");
        } else if (old_iport_type >= 4773 && old_iport_type <= 4776) {
            const int value = ftk_hssi_bonded_clock_source_sel(new_iport_type);
            if (value < 0) FTK_IE("Unrecognised port type");
            swap_write_enum(atom, SWAP_XN_CLOCK_SOURCE_SEL, value, "Failed setting CGA enum data for CGB atom");
        } else {
            FTK_IE("Unrecognised port type");
        }
        break;
    }
    default:
        FTK_IE("Unrecognised atom type");
        break;
    }
}

// Applies a logical-to-physical port mapping to a CDR refclk mux or TX CGB atom; other atom types
// are logged and ignored. A physical port is applied at most once per atom: it is recorded in
// m_mapped_iports after the write, and later calls with the same physical port return early.
void FTK_MODULE_HSSI::set_logical_to_physical_mapping(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE logical_iport,
                                                      DB_INPUT_PORT_TYPE physical_iport) {
    const CDB_ATOM_TYPE atom_type = atom->get_atom_type();
    if (atom_type != CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM &&
        atom_type != CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM) {
        ftk_msg_debug("The atom type is not supported for logical_to_physical_mapping");
        return;
    }
    if (logical_to_physical_mapping_already_set(atom, physical_iport)) return;
    if (atom_type == CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM)
        set_logical_to_physical_mapping_for_cdr_refclk_mux(atom, logical_iport, physical_iport);
    else
        set_logical_to_physical_mapping_for_tx_cgb(atom, logical_iport, physical_iport);
    m_mapped_iports[static_cast<int>(atom->get_id())].push_back(physical_iport);
}

// Only the physical port is compared, so a second mapping onto the same physical port from a
// different logical port is also treated as already set.
bool FTK_MODULE_HSSI::logical_to_physical_mapping_already_set(CDB_ATOM_NODE* atom,
                                                              DB_INPUT_PORT_TYPE physical_iport) const {
    const CDB_ATOM_TYPE atom_type = atom->get_atom_type();
    FTK_IE_UNLESS(atom_type == CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM ||
                  atom_type == CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM);
    auto entry = m_mapped_iports.find(static_cast<int>(atom->get_id()));
    if (entry == m_mapped_iports.end()) return false;
    const VECTOR<DB_INPUT_PORT_TYPE>& already_touched_ports = entry->second;
    // Entries are created only by the push_back in set_logical_to_physical_mapping, so an existing
    // entry is never empty.
    FTK_IE_UNLESS(already_touched_ports.size() > 0);
    if (std::find(already_touched_ports.begin(), already_touched_ports.end(), physical_iport) !=
        already_touched_ports.end())
        return true;
    ftk_msg_debug("The port %d has not been touched on the atom before", static_cast<int>(physical_iport));
    return false;
}

// The enum key comes from the logical port and the value from the physical port. Example: logical
// port 4698 selects key 7194 from SWAP_LOGICAL_TO_PHYSICAL_PARAMETER, and the refclk select value
// mapped from the physical port is written under that key.
void FTK_MODULE_HSSI::set_logical_to_physical_mapping_for_cdr_refclk_mux(CDB_ATOM_NODE* atom,
                                                                         DB_INPUT_PORT_TYPE logical_iport,
                                                                         DB_INPUT_PORT_TYPE physical_iport) {
    const CDB_ATOM_TYPE atom_type = atom->get_atom_type();
    FTK_IE_UNLESS(atom_type == CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM);
    // Equal ports are only logged; the write still goes ahead.
    if (logical_iport == physical_iport)
        ftk_msg_debug("The old_iport and new_iport are the same, this is not a swap/move.");
    const int parameter = get_enum_to_change_from_iport(logical_iport);
    CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER mapper;
    CDB_CDR_REFCLK_SELECT_ENUM new_enum_value = CDB_CDR_REFCLK_SELECT_UNRECOGNISED;
    mapper.map_from_input_port(atom_type, DB_IPORT_CLK, physical_iport, 0, &new_enum_value);
    FTK_IE_UNLESS_TEXT(new_enum_value != CDB_CDR_REFCLK_SELECT_UNRECOGNISED, "Unrecognised port type");
    ftk_msg_debug("The parameter we are going to change = %d and new_enum_value = %d", parameter,
                  static_cast<int>(new_enum_value));
    swap_write_enum(atom, static_cast<CGA_ENUM_DATA_ENUM>(parameter), new_enum_value,
                    "Failed setting CGA enum data for CDR_REFCLK_SELECT_MUX atom");
}

void FTK_MODULE_HSSI::set_logical_to_physical_mapping_for_tx_cgb(CDB_ATOM_NODE* atom,
                                                                 DB_INPUT_PORT_TYPE logical_iport,
                                                                 DB_INPUT_PORT_TYPE physical_iport) {
    const CDB_ATOM_TYPE atom_type = atom->get_atom_type();
    FTK_IE_UNLESS(atom_type == CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM);
    // When both ports are bonded clock ports nothing is written.
    if (is_bonding_port_on_tx_cgb(logical_iport) && is_bonding_port_on_tx_cgb(physical_iport)) return;
    const int parameter = get_enum_to_change_from_iport(logical_iport);
    ftk_msg_debug("The old parameter we are going to change = %d", parameter);
    const CGA_INTERFACE* cga_iface = cga_current_interface();
    int autil_old_enum_value = 0;
    FTK_IE_UNLESS(cga_iface->get_enum_data(atom, CGA_ENUM_X1_CLOCK_SOURCE_SEL, &autil_old_enum_value));
    CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER mapper;
    X1_SEL new_enum_value = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED;
    // The new value is mapped from the physical port by the logical-to-physical variant of the
    // mapper, which is given no previous selector.
    mapper.map_from_input_port_for_logical_to_physical_params(atom_type, DB_IPORT_CLK, physical_iport, 0,
                                                              &new_enum_value);
    FTK_IE_UNLESS_TEXT(new_enum_value != CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED, "Unrecognised port type");
    ftk_msg_debug("The parameter we are going to change = %d and new_enum_value = %d", parameter,
                  static_cast<int>(new_enum_value));
    swap_write_enum(atom, static_cast<CGA_ENUM_DATA_ENUM>(parameter), new_enum_value,
                    "Failed setting CGA enum data for CGB atom");
}

// Scans the table in order and returns the key of the first row whose port matches; an unlisted
// port raises an internal error.
int FTK_MODULE_HSSI::get_enum_to_change_from_iport(DB_INPUT_PORT_TYPE iport_type) {
    for (const SWAP_VALUE_OF_PORT& row : SWAP_LOGICAL_TO_PHYSICAL_PARAMETER)
        if (row.iport == iport_type) return row.value;
    FTK_IE("Incorrect/Unsupported value for the input-port-type.");
    return 7194;
}

// True for any value not in SWAP_SINGLE_X1_SELECTORS: 11 gives false, while 6 gives true.
bool FTK_MODULE_HSSI::is_dual_x1_selector(int x1_clock_source_sel) {
    return std::find(std::begin(SWAP_SINGLE_X1_SELECTORS), std::end(SWAP_SINGLE_X1_SELECTORS), x1_clock_source_sel) ==
           std::end(SWAP_SINGLE_X1_SELECTORS);
}

// The port counts as bonding if it appears in any row of FTK_HSSI_BONDED_CLK_IPORTS.
bool FTK_MODULE_HSSI::is_bonding_port_on_tx_cgb(DB_INPUT_PORT_TYPE iport_type) {
    for (const auto& row : FTK_HSSI_BONDED_CLK_IPORTS)
        if (std::find(std::begin(row), std::end(row), iport_type) != std::end(row)) return true;
    return false;
}
