/*
 * Clock-planning helpers for the fitter. They translate PLL selector settings to and from (input
 * port, index) pairs, read per-instance global-signal assignments, classify atom terminals of
 * transceivers, registers and memories, and decide whether an atom input may be driven by a global
 * clock network. The central path is ftk_clocks_is_valid_routing_dest: block reachability from the
 * placement info sets a shared legality flag r, then the first matching row of a kind-indexed rule
 * table either decides or rewrites r, then a partial-reconfiguration check and configuration
 * overrides apply. ftk_clocks_get_oterm_required_clock_type scans a source's fan-outs with that
 * test. Several configuration switches are cached in function-local statics on first call.
 */
#include "fitter/ftk/clocks/ftk_clocks_util.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <functional>
#include <set>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cut/cut_atom_io.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/cut/cut_lcell_util.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cfg/cfg.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/msg/msg.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_blk_type_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/gen/gen.h"
#include "host/ytk/ytk_pr_utility.h"
#include "host/fitcc/fitcc_env.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/hdb/hdb_option.h"

namespace {

// One row of s_ff_mapped_iports: a port seen on the device graph paired with the atom port it
// stands for.
struct FTK_CLOCKS_MAPPED_IPORT {
    // Compared against the caller's port; only an exact match is rewritten.
    DB_INPUT_PORT_TYPE device_port;
    // Written back through the caller's port pointer when device_port matches.
    DB_INPUT_PORT_TYPE atom_port;
};

// Device-graph ports of an I/O register and the atom ports they carry; clock and
// enable map onto themselves.
const FTK_CLOCKS_MAPPED_IPORT s_ff_mapped_iports[] = {
    {DB_IPORT_CLK, DB_IPORT_CLK},
    {DB_IPORT_ENA, DB_IPORT_ENA},
    {static_cast<DB_INPUT_PORT_TYPE>(20), DB_IPORT_DATAIN},
    {static_cast<DB_INPUT_PORT_TYPE>(547), DB_IPORT_DATAIN},
    {static_cast<DB_INPUT_PORT_TYPE>(70), DB_IPORT_ACLR},
    {static_cast<DB_INPUT_PORT_TYPE>(71), DB_IPORT_SCLR},
};

}  // namespace

std::pair<DB_INPUT_PORT_TYPE, unsigned short> ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(
    CDB_PLL_CLKIN_0_SRC_ENUM value) {
    // The pair starts at port 0, index 0; the lookup writes through the two pointers into it.
    std::pair<DB_INPUT_PORT_TYPE, unsigned short> result(static_cast<DB_INPUT_PORT_TYPE>(0), 0);
    CUT_FFPLL_LOC_INFO::get_pll_refclk_select_clkin_src_iport_and_index(value, &result.first, &result.second);
    return result;
}

// Reverse of the lookup above: finds the selector setting whose (port, index) pair equals the
// arguments, or -1.
int ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_INPUT_PORT_TYPE port, unsigned short index) {
    // "No port" is no clock input, although the settings that tie the input off say so.
    if (port == DB_MAX_INPUT_PORT_TYPE) return -1;
    // Linear scan over every setting value, so the lowest matching setting wins when two settings
    // translate to the same pair.
    for (int v = 0; v < CDB_PLL_CLKIN_0_SRC_MAX; ++v) {
        const std::pair<DB_INPUT_PORT_TYPE, unsigned short> selected =
            ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(static_cast<CDB_PLL_CLKIN_0_SRC_ENUM>(v));
        // Both members must match: with port P, a setting that yields (P, 1) does not satisfy a
        // request for (P, 0).
        if (selected.first == port && selected.second == index) return v;
    }
    // No setting below CDB_PLL_CLKIN_0_SRC_MAX produced the pair.
    return -1;
}

namespace {

// The first setting below `num_settings` that selects the input; -1 for none.
template <class SETTING>
int ftk_clocks_first_setting_of(int num_settings,
                                std::pair<DB_INPUT_PORT_TYPE, unsigned short> (*translate)(SETTING),
                                DB_INPUT_PORT_TYPE port, unsigned short index) {
    // Example: if settings 0, 1, 2 translate to (A,0), (B,0), (B,1), a request for (B,1) returns 2
    // and a request for (C,0) returns -1.
    for (int v = 0; v < num_settings; ++v) {
        // std::pair equality compares port first, then index; both must be equal.
        if (translate(static_cast<SETTING>(v)) == std::make_pair(port, index)) return v;
    }
    return -1;
}

}  // namespace

// Same shape as the reference-clock selector lookup, for the DLL source setting.
std::pair<DB_INPUT_PORT_TYPE, unsigned short> ftk_clocks_get_pll_dll_src_iport_and_index(CDB_PLL_DLL_SRC_ENUM value) {
    std::pair<DB_INPUT_PORT_TYPE, unsigned short> result(static_cast<DB_INPUT_PORT_TYPE>(0), 0);
    CUT_FFPLL_LOC_INFO::get_pll_dll_src_iport_and_index(value, &result.first, &result.second);
    return result;
}

// First DLL source setting mapping to (port, index), or -1; it has no "no port" short cut, so
// DB_MAX_INPUT_PORT_TYPE is searched like any other port.
int ftk_clocks_get_pll_dll_src_enum(DB_INPUT_PORT_TYPE port, unsigned short index) {
    return ftk_clocks_first_setting_of(CDB_PLL_DLL_SRC_MAX, ftk_clocks_get_pll_dll_src_iport_and_index, port, index);
}

// Same shape again, for the external-clock counter source setting.
std::pair<DB_INPUT_PORT_TYPE, unsigned short> ftk_clocks_get_extclk_src_iport_and_index(
    CDB_PLL_EXTCLK_CNT_SRC_ENUM value) {
    std::pair<DB_INPUT_PORT_TYPE, unsigned short> result(static_cast<DB_INPUT_PORT_TYPE>(0), 0);
    CUT_FFPLL_LOC_INFO::get_extclk_src_iport_and_index(value, &result.first, &result.second);
    return result;
}

// First external-clock counter setting mapping to (port, index), or -1.
int ftk_clocks_get_extclk_src_enum(DB_INPUT_PORT_TYPE port, unsigned short index) {
    return ftk_clocks_first_setting_of(CDB_PLL_EXTCLK_CNT_SRC_MAX, ftk_clocks_get_extclk_src_iport_and_index, port,
                                       index);
}

// Only cells of type FF get remapped; for any other type the port is left as is and the call
// succeeds. For FF, a port found in s_ff_mapped_iports is rewritten to its atom port and true is
// returned; an unlisted port is left unchanged and false is returned.
bool ftk_clocks_get_mapped_iport(FPP_SYMBOL type, DB_INPUT_PORT_TYPE* port, unsigned short* index) {
    (void)index;
    // The symbol is looked up on every call; an unknown "FF" symbol is an internal error.
    const FPP_SYMBOL FF = FPP_SYMBOL::lookup("FF");
    FTK_IE_UNLESS(FF != FPP_NULL);
    // Non-FF types report success without touching port.
    if (type != FF) return true;
    for (const FTK_CLOCKS_MAPPED_IPORT& entry : s_ff_mapped_iports) {
        if (entry.device_port != *port) continue;
        *port = entry.atom_port;
        return true;
    }
    return false;
}

// Returns whichever symbol has the smaller integer value; for values 3 and 5 the symbol with 3
// comes back, and on a tie clock_type2 is returned because the comparison is strict.
FPP_SYMBOL ftk_clocks_min_clock_type(FPP_SYMBOL clock_type1, FPP_SYMBOL clock_type2) {
    // Symbols with value 0 are rejected as internal errors before comparing.
    FTK_IE_UNLESS(clock_type1.value().i != 0);
    FTK_IE_UNLESS(clock_type2.value().i != 0);
    return clock_type1.value().i < clock_type2.value().i ? clock_type1 : clock_type2;
}

// A register counts as core only when its mode is the logic-block implementation; combinational
// cells, DSP blocks and their outputs, RAMs and LUT RAMs always count, and every other atom kind
// does not.
bool ftk_clocks_atom_is_in_core(const CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    if (atom->is_ff()) return atom->get_mode() == DEV_PHYS_IMPL_LAB;
    return atom->is_lcell_comb() || atom->is_mac() || atom->is_mac_out() || atom->is_ram() || atom->is_lutram();
}

// The bit is read only where it is legal for the atom, so atoms without the bit report false
// rather than reading an undefined bit.
bool ftk_clocks_atom_is_virtual_pin(const CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    return atom->is_bit_legal(CDB_ATOM_BITS_VIRTUAL_PIN) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_PIN);
}

namespace {

// Global settings that leave the choice to the fitter or forbid a clock network.
struct FTK_CLOCKS_ITERM_GLOBAL_RULE {
    // Terminal global setting being looked up.
    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type;
    // Clock-buffer type returned for it; INVALID when the setting rules a clock network out.
    CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type;
};

// Checked before the general converter, so these four settings never reach CUT_CLKBUF_UTIL.
const FTK_CLOCKS_ITERM_GLOBAL_RULE s_iterm_global_rules[] = {
    {CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL, CDB_CLKBUF_CLOCK_TYPE_AUTO},
    {CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL, CDB_CLKBUF_CLOCK_TYPE_INVALID},
    {CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL, CDB_CLKBUF_CLOCK_TYPE_INVALID},
    {CDB_ATOM_ITERM_GLOBAL_TYPE_OFF, CDB_CLKBUF_CLOCK_TYPE_INVALID},
};

// Values of the global-signal assignment and the clock-buffer type each asks for.
struct FTK_CLOCKS_GLOBAL_SIGNAL_VALUE {
    // Enum value of the global-signal assignment as returned by ftk_clocks_get_enum_option.
    int value;
    // Clock type to return, or -1 when the value asks for none; -1 also covers the 0 that an
    // absent assignment yields.
    int clock_type;
};

// Values not listed here make ftk_clocks_get_global_signal_clock_type warn and return -1.
const FTK_CLOCKS_GLOBAL_SIGNAL_VALUE s_global_signal_values[] = {
    {0, -1}, {3, -1}, {2, CDB_CLKBUF_CLOCK_TYPE_GLOBAL}, {150, CDB_CLKBUF_CLOCK_TYPE_GLOBAL},
    {151, CDB_CLKBUF_CLOCK_TYPE_REGIONAL}, {154, CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL},
    {155, CDB_CLKBUF_CLOCK_TYPE_PERIPHERY},
};

using FTK_CLOCKS_ATOM_KIND = bool (CDB_ATOM_NODE::*)() const;

// A terminal of an atom kind used as one of two port types.
struct FTK_CLOCKS_KIND_OPORTS {
    // Member predicate selecting the atom kind.
    FTK_CLOCKS_ATOM_KIND kind;
    // Either port usage qualifies; rows with only one port repeat it in both slots.
    DB_OUTPUT_PORT_TYPE ports[2];
};

// Terminals that count as channel clock outputs on every family.
const FTK_CLOCKS_KIND_OPORTS s_channel_clock_outputs[] = {
    {&CDB_ATOM_NODE::is_hssi_rx_pld_pcs_interface, {DB_OPORT_RX_PMA_CLK, DB_OPORT_RX_PLD_CLK}},
    {&CDB_ATOM_NODE::is_hssi_tx_pld_pcs_interface, {DB_OPORT_TX_PMA_CLK, DB_OPORT_TX_PLD_CLK}},
};

// The parallel clocks of the PMA, which reach the core only on the smaller families.
const FTK_CLOCKS_KIND_OPORTS s_pma_parallel_clocks[] = {
    {&CDB_ATOM_NODE::is_hssi_pma_rx_deser, {DB_OPORT_RX_PARALLEL_CLK, DB_OPORT_RX_PARALLEL_CLK}},
    {&CDB_ATOM_NODE::is_hssi_pma_tx_ser, {DB_OPORT_TX_PARALLEL_CLK, DB_OPORT_TX_PARALLEL_CLK}},
};

// Families where ftk_clocks_is_oterm_hssi_channel_clkout also examines the PMA parallel clocks.
const DEV_FAMILY_ENUM s_pma_parallel_clock_families[] = {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL};

// Fan-outs of a parallel clock that stay inside the transceiver; DB_MAX_INPUT_PORT_TYPE
// for any port.
struct FTK_CLOCKS_KIND_IPORT {
    // Member predicate selecting the atom kind of the fan-out.
    FTK_CLOCKS_ATOM_KIND kind;
    // Port the fan-out must be used as; DB_MAX_INPUT_PORT_TYPE means any port of that atom kind
    // matches.
    DB_INPUT_PORT_TYPE port;
};

// A parallel clock whose only connected fan-outs match these rows is not treated as a channel
// clock output.
const FTK_CLOCKS_KIND_IPORT s_transceiver_internal_fanouts[] = {
    {&CDB_ATOM_NODE::is_hssi_tx_pcs_pma_interface, DB_MAX_INPUT_PORT_TYPE},
    {&CDB_ATOM_NODE::is_hssi_rx_pcs_pma_interface, DB_MAX_INPUT_PORT_TYPE},
    {&CDB_ATOM_NODE::is_pll_refclk_select, DB_IPORT_IQTXRXCLK},
    {&CDB_ATOM_NODE::is_fractional_pll, DB_IPORT_IQTXRXCLK_FPLL},
    {&CDB_ATOM_NODE::is_hssi_channel_pll, DB_IPORT_CDR_REFCLK},
};

// The reset inputs of the transceiver PLLs.
const FTK_CLOCKS_KIND_IPORT s_transceiver_pll_resets[] = {
    {&CDB_ATOM_NODE::is_hssi_channel_pll, DB_IPORT_PLL_RESET},
    {&CDB_ATOM_NODE::is_hssi_lc_pll, DB_IPORT_LC_PLL_RESET},
    {&CDB_ATOM_NODE::is_hssi_lc_pll, DB_IPORT_LC_PLL_POWERDOWN},
};

// True when the terminal's atom answers to some row's kind and the terminal is used as one of that
// row's two ports; rows are tried in order and the first hit returns.
template <size_t N>
bool ftk_clocks_matches_kind_oport(const FTK_CLOCKS_KIND_OPORTS (&table)[N], const CDB_ATOM_OTERM* oterm) {
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    for (const FTK_CLOCKS_KIND_OPORTS& entry : table) {
        if ((atom->*entry.kind)() && (oterm->is_used_as(entry.ports[0]) || oterm->is_used_as(entry.ports[1])))
            return true;
    }
    return false;
}

// Input-side counterpart: the atom must answer to the row's kind and the terminal must use the
// row's port, unless that port is the wildcard DB_MAX_INPUT_PORT_TYPE.
template <size_t N>
bool ftk_clocks_matches_kind_iport(const FTK_CLOCKS_KIND_IPORT (&table)[N], const CDB_ATOM_ITERM* iterm) {
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    for (const FTK_CLOCKS_KIND_IPORT& entry : table) {
        if ((atom->*entry.kind)() && (entry.port == DB_MAX_INPUT_PORT_TYPE || iterm->is_used_as(entry.port)))
            return true;
    }
    return false;
}

}  // namespace

// Settings in s_iterm_global_rules are answered from the table; every other setting falls through
// to the shared converter with AUTO as its fallback argument.
CDB_CLKBUF_CLOCK_TYPE_ENUM ftk_clocks_convert_iterm_global_to_clkbuf_clock_type(
    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type) {
    for (const FTK_CLOCKS_ITERM_GLOBAL_RULE& rule : s_iterm_global_rules) {
        if (rule.global_type == global_type) return rule.clock_type;
    }
    return CUT_CLKBUF_UTIL::convert_from_iterm_global_type(global_type, CDB_CLKBUF_CLOCK_TYPE_AUTO);
}

// Returns 0 both when the assignment does not apply to the family and when the instance has no
// such option, so callers cannot tell those cases from a real value of 0.
int ftk_clocks_get_enum_option(const HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable,
                               DEV_FAMILY_ENUM family) {
    // Family check first, so no option lookup happens for variables that do not apply.
    if (!acf_variable_includes_family(variable, family)) return 0;
    const HDB_ENUM_OPTION* option = HDB_ENUM_OPTION::get_enum_option(instance, variable);
    return option != NULL ? option->get_value() : 0;
}

// Integer counterpart that uses -1 for "not applicable" and "not set".
int ftk_clocks_get_int_option(const HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable,
                              DEV_FAMILY_ENUM family) {
    if (!acf_variable_includes_family(variable, family)) return -1;
    const HDB_INT_OPTION* option = HDB_INT_OPTION::get_int_option(instance, variable);
    // The value is parsed as base-10 text; text with no leading digits parses to 0, and values
    // outside int are narrowed by the cast.
    return option != NULL ? static_cast<int>(std::strtol(option->get_value_str(), nullptr, 10)) : -1;
}

// An oterm without an instance name, an assignment not applying to the family, or no option all
// give false; otherwise the option's on/off text decides.
bool ftk_clocks_get_bool_option(const CDB_ATOM_OTERM* oterm, ACF_VARIABLE_TYPE_ENUM variable, DEV_FAMILY_ENUM family) {
    FTK_IE_UNLESS(oterm != NULL);
    const HDB_INSTANCE_NAME* instance = oterm->get_name();
    if (instance == NULL || !acf_variable_includes_family(variable, family)) return false;
    const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_bool_option(instance, variable);
    return option != NULL && HDB_BOOL_OPTION::parse_on_off_value(option->get_value_str());
}

// Reads the GLOBAL_SIGNAL assignment and maps it through s_global_signal_values; an absent
// assignment reads as 0, which the table maps to -1 without a warning.
int ftk_clocks_get_global_signal_clock_type(const HDB_INSTANCE_NAME* instance, DEV_FAMILY_ENUM family) {
    const int value = ftk_clocks_get_enum_option(instance, ACF_GLOBAL_SIGNAL, family);
    for (const FTK_CLOCKS_GLOBAL_SIGNAL_VALUE& entry : s_global_signal_values) {
        if (entry.value == value) return entry.clock_type;
    }
    // Reached only for an assignment value missing from the table; the message still goes out when
    // instance is null, with an empty name.
    ftk_msg_debug("CLOCKS: critical warning: Unsupported GLOBAL_SIGNAL YSF value %s on oterm %s!",
                  acf_get_enum_value_ui_string(ACF_GLOBAL_SIGNAL, value).c_str(),
                  instance != NULL ? instance->get_short_hpath().c_str() : "");
    return -1;
}

// Looks at the oterm's own assignment first; only when that yields -1 and the oterm belongs to an
// input buffer is the assignment of the buffer's pad output tried.
int ftk_clocks_get_global_signal_clock_type(const CDB_ATOM_OTERM* oterm, DEV_FAMILY_ENUM family) {
    FTK_IE_UNLESS(oterm != NULL);
    const int clock_type = ftk_clocks_get_global_signal_clock_type(oterm->get_name(), family);
    if (clock_type != -1) return clock_type;
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    // Non-buffer atoms have no pad to fall back to.
    if (atom == NULL || !atom->is_io_ibuf()) return -1;
    // The pad is found from the buffer; either the pad or its primary output can be missing, and
    // both cases end in -1.
    const CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(atom, true);
    const CDB_ATOM_OTERM* pad_oterm = pad != NULL ? pad->get_primary_output_term() : NULL;
    if (pad_oterm == NULL) return -1;
    // Result from the pad's name, including -1 and the unsupported-value warning when that name
    // has none either.
    return ftk_clocks_get_global_signal_clock_type(pad_oterm->get_name(), family);
}

// A null oterm is simply not a channel clock output; a non-null one must have an owning atom.
bool ftk_clocks_is_oterm_hssi_channel_clkout(const CDB_ATOM_OTERM* oterm) {
    if (oterm == NULL) return false;
    const CDB_ATOM_NODE* src_atom = oterm->get_my_node();
    FTK_IE_UNLESS(src_atom != NULL);
    // Channel clock outputs listed in s_channel_clock_outputs qualify directly on every family.
    bool result = ftk_clocks_matches_kind_oport(s_channel_clock_outputs, oterm);
    // The family comes from the global fitter environment, which must exist by the time this runs.
    FTK_IE_UNLESS(FITCC_ENV::s_env != NULL);
    const DEV_FAMILY_ENUM family = FITCC_ENV::s_env->get_base_family_code();
    const bool parallel_clock_family =
        std::find(std::begin(s_pma_parallel_clock_families), std::end(s_pma_parallel_clock_families), family) !=
        std::end(s_pma_parallel_clock_families);
    // On the listed families a PMA parallel clock qualifies too, but only when it leaves the
    // transceiver.
    if (parallel_clock_family && ftk_clocks_matches_kind_oport(s_pma_parallel_clocks, oterm)) {
        // The loop stops at the first qualifying fan-out, and does not run at all when result is
        // already true.
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != NULL && !result;
             fanout = fanout->get_next_fanout()) {
            // A fan-out counts when it is connected and not one of s_transceiver_internal_fanouts;
            // a parallel clock feeding only internal sinks stays false.
            result = cdb_is_connected(fanout) && !ftk_clocks_matches_kind_iport(s_transceiver_internal_fanouts, fanout);
        }
    }
    return result;
}

// Looks two atoms ahead: true when the oterm clears some register asynchronously and that
// register's first Q output feeds a transceiver PLL reset or power-down input.
bool ftk_clocks_is_oterm_hssi_pll_reset_reg_clear_input(const CDB_ATOM_OTERM* oterm) {
    if (oterm == NULL) return false;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != NULL; fanout = fanout->get_next_fanout()) {
        const CDB_ATOM_NODE* reg = fanout->get_my_node();
        // Only asynchronous-clear fan-outs into registers are followed; data, clock and other
        // inputs are skipped.
        if (!reg->is_ff() || !fanout->is_used_as(DB_IPORT_ACLR)) continue;
        // Registers without a Q output at index 0 are skipped.
        const CDB_ATOM_OTERM* q = reg->get_output_term_by_type(DB_OPORT_Q, 0);
        if (q == NULL) continue;
        for (const CDB_ATOM_ITERM* reset = q->get_first_fanout(); reset != NULL; reset = reset->get_next_fanout()) {
            // Any match on any register ends the whole search with true.
            if (ftk_clocks_matches_kind_iport(s_transceiver_pll_resets, reset)) return true;
        }
    }
    return false;
}

// The terminal must belong to a register; any usage other than clock and asynchronous clear counts
// as data, so enables and synchronous controls are data here.
bool ftk_clocks_check_if_lcell_iterm_is_data(const CDB_ATOM_ITERM* iterm) {
    FTK_IE_UNLESS(iterm != NULL);
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    FTK_IE_UNLESS(atom->is_ff());
    return !iterm->is_used_as(DB_IPORT_CLK) && !iterm->is_used_as(DB_IPORT_ACLR);
}

// True when some physical implementation of the element's block type has an input port matching
// port_type that is a WYSIWYG port, is wide enough for index, has a valid element and uses normal
// routing at that index.
bool ftk_clocks_is_valid_routing_dest_to_block(const DYGR_PLACE_INFO* place_info, DEV_ELEMENT_ENUM element,
                                               DB_INPUT_PORT_TYPE port_type, unsigned short index) {
    FTK_IE_UNLESS(place_info != NULL);
    // An element with no block type in the placement info cannot be a destination.
    const DYGR_BLK_TYPE_INFO* block_type = place_info->get_block_type(element);
    if (block_type == NULL) return false;
    for (const DYGR_PHYS_IMPL_INFO* impl : block_type->get_physical_implementation_list()) {
        for (const DYGR_BLK_PORT_INFO& port : impl->get_port_list()) {
            // Example: for a bus of width 2, index 1 passes the width test and index 2 fails it.
            if (port.get_type() == DYGR_BLK_PORT_INFO::TYPE_INPUT && port.matches_wysiwyg_port() &&
                port.get_port_type_index() == port_type && port.get_bus_width() > index &&
                port.get_element_enum() != DEV_ELEMENT_INVALID &&
                port.get_route_type(index) == DEV_ROUTE_TYPE_NORMAL) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// What one atom kind's rule says of a terminal: illegal at once, legal, or the block
// reachability (possibly replaced by the rule) decides.
enum FTK_CLOCKS_DEST_VERDICT : int { FTK_CLOCKS_DEST_ILLEGAL, FTK_CLOCKS_DEST_LEGAL, FTK_CLOCKS_DEST_KEEP };

// Shared inputs for the per-kind rules, built once per call of ftk_clocks_is_valid_routing_dest.
struct FTK_CLOCKS_DEST_CONTEXT {
    // Terminal whose legality as a global destination is asked.
    const CDB_ATOM_ITERM* iterm;
    // Atom owning iterm; rules read its other inputs through it.
    const CDB_ATOM_NODE* atom;
    // Device data some rules read limits and switches from.
    const DEV_BASIC_INFO* basic_info;
    // The logic-block limit of global signals; 0 switches the logic-block counts off.
    int lab_limit;
    // The caller's running legality flag; rules may overwrite it, and a KEEP verdict then returns
    // whatever it holds.
    bool* r;
};

// True for every global setting other than AUTO and GLOBAL, so LOCAL, REGIONAL, OFF and any other
// setting all return true.
bool ftk_clocks_is_marked_global(const CDB_ATOM_ITERM* iterm) {
    const CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type = iterm->get_global_type();
    return global_type != CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO && global_type != CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL;
}

// An input counts toward global-signal limits when its setting passes the test above or its source
// is a clock-buffer output.
bool ftk_clocks_is_global_or_clkbuf_fed(const CDB_ATOM_ITERM* iterm) {
    return ftk_clocks_is_marked_global(iterm) || iterm->get_source()->is_used_as(DB_OPORT_CLOCK_OUT);
}

// Distinct sources of the terminal and of the atom's other inputs on global signals;
// only counted, so the set's order does not matter.
size_t ftk_clocks_count_global_sources(const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    // Example: the terminal fed by S1, one other input fed by S2 on a global signal and a third
    // also fed by S1 give the set {S1, S2}, so 2.
    std::set<const CDB_ATOM_OTERM*, std::less<const CDB_ATOM_OTERM*>, MEM_STL_ALLOCATOR<const CDB_ATOM_OTERM*> >
        sources;
    // The terminal's own source always counts, whatever its global setting; a terminal with no
    // source adds nothing.
    if (ctx.iterm->get_source() != NULL) sources.insert(ctx.iterm->get_source());
    for (const CDB_ATOM_ITERM* other : ctx.atom->get_input_terms()) {
        // The terminal itself and undriven inputs are not counted.
        if (other == ctx.iterm || other->get_source() == NULL) continue;
        if (ftk_clocks_is_global_or_clkbuf_fed(other)) sources.insert(other->get_source());
    }
    return sources.size();
}

// True when the terminal is used as any of the listed ports.
template <size_t N>
bool ftk_clocks_iterm_is_used_as_any(const CDB_ATOM_ITERM* iterm, const DB_INPUT_PORT_TYPE (&ports)[N]) {
    return std::any_of(std::begin(ports), std::end(ports), [iterm](DB_INPUT_PORT_TYPE port) {
        return iterm->is_used_as(port);
    });
}

// Builds an input-port type from a raw number used in the rule tables.
constexpr DB_INPUT_PORT_TYPE port(int number) { return static_cast<DB_INPUT_PORT_TYPE>(number); }
// Output-port counterpart of port.
constexpr DB_OUTPUT_PORT_TYPE oport(int number) { return static_cast<DB_OUTPUT_PORT_TYPE>(number); }

// A base-revision partial-reconfiguration compile lets the receive PCS-PMA interface's
// clock keep its own type.
bool ftk_clocks_is_pr_pcs_pma_exception(const CDB_ATOM_OTERM* oterm) {
    // The utility is fetched without creating it; when none exists, or the flow is not a
    // base-revision partial-reconfiguration compile, there is no exception.
    const YTK_PR_UTILITY* ytk = YTK_PR_UTILITY::get_instance(false);
    return ytk != NULL && ytk->is_pr_flow() && ytk->is_base_revision_compile() &&
           oterm->get_my_node()->is_hssi_rx_pcs_pma_interface() && oterm->is_used_as(oport(5821));
}

// Rejects carry and share chain inputs, then rejects when the distinct global sources of the cell
// exceed the logic-block limit, then rejects the latch port; otherwise the cell is legal without
// consulting block reachability.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_lcell_comb_rule(const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    static const DB_INPUT_PORT_TYPE s_chain_inputs[] = {DB_IPORT_CIN, DB_IPORT_SHAREIN};
    if (ftk_clocks_iterm_is_used_as_any(ctx.iterm, s_chain_inputs)) return FTK_CLOCKS_DEST_ILLEGAL;
    // Skipped when lab_limit is 0; with limit 4, five distinct sources make the terminal illegal.
    if (ctx.lab_limit > 0 && ftk_clocks_count_global_sources(ctx) > static_cast<size_t>(ctx.lab_limit)) {
        return FTK_CLOCKS_DEST_ILLEGAL;
    }
    // Flag bits 0 and 2 name a port that no global signal may drive.
    CUT_LCELL_LATCH_INFO latch;
    // All four conditions must hold: latch info exists, flag bit 0 or 2 is set, the latch port is
    // not port(6069), and the terminal is used as that port.
    if (CUT_LCELL_UTIL::get_latch_info(ctx.atom, &latch) && (latch.flags & 0x5u) != 0 && latch.port != port(6069) &&
        ctx.iterm->is_used_as(latch.port)) {
        return FTK_CLOCKS_DEST_ILLEGAL;
    }
    return FTK_CLOCKS_DEST_LEGAL;
}

// LUT RAM is legal when the limit is off or the distinct global sources are within it; block
// reachability is not consulted.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_lutram_rule(const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    if (ctx.lab_limit < 1) return FTK_CLOCKS_DEST_LEGAL;
    return ftk_clocks_count_global_sources(ctx) <= static_cast<size_t>(ctx.lab_limit) ? FTK_CLOCKS_DEST_LEGAL
                                                                                       : FTK_CLOCKS_DEST_ILLEGAL;
}

// Not deduplicated: every other data input on a global signal counts.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_ff_rule(const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    // A non-data terminal such as the clock or asynchronous clear is legal without counting, and
    // so is any terminal when the limit is off.
    if (ctx.lab_limit <= 0 || !ftk_clocks_check_if_lcell_iterm_is_data(ctx.iterm)) return FTK_CLOCKS_DEST_LEGAL;
    // Starts at 1 for the terminal itself, whatever its own global setting.
    int count = 1;
    for (const CDB_ATOM_ITERM* other : ctx.atom->get_input_terms()) {
        if (other == ctx.iterm || other->get_source() == NULL) continue;
        // Only other data inputs that are global or clock-buffer fed add to the count; with limit
        // 4, the terminal plus four such inputs gives 5 and is illegal.
        if (ftk_clocks_is_global_or_clkbuf_fed(other) && ftk_clocks_check_if_lcell_iterm_is_data(other)) ++count;
    }
    return count > ctx.lab_limit ? FTK_CLOCKS_DEST_ILLEGAL : FTK_CLOCKS_DEST_LEGAL;
}

// Works on the shared flag for the limit check and may return ILLEGAL for the paired-enable check;
// otherwise KEEP, so block reachability possibly cleared here decides.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_ram_rule(const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    static const DB_INPUT_PORT_TYPE s_enable_inputs[] = {DB_IPORT_PORTARE, DB_IPORT_PORTBRE, DB_IPORT_PORTAWE,
                                                         DB_IPORT_PORTBWE};
    static const DB_INPUT_PORT_TYPE s_global_inputs[] = {DB_IPORT_CLK0,    DB_IPORT_CLK1,    DB_IPORT_CLR0,
                                                         DB_IPORT_CLR1,    DB_IPORT_PORTARE, DB_IPORT_PORTBRE,
                                                         DB_IPORT_PORTAWE, DB_IPORT_PORTBWE};
    // A write enable and the read enable of the same port share one global signal.
    static const DB_INPUT_PORT_TYPE s_paired_inputs[][2] = {{DB_IPORT_PORTAWE, DB_IPORT_PORTARE},
                                                            {DB_IPORT_PORTBWE, DB_IPORT_PORTBRE}};
    const bool limit_valid = ctx.basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_RAM_MAX_GLOBALS);
    // Falls back to 6 when the device gives no RAM limit.
    const int limit = limit_valid ? ctx.basic_info->get_int_data(DEV_BASIC_INFO_INT_RAM_MAX_GLOBALS) : 6;
    // The count runs only for read and write enables, and only when the limit is absent or between
    // 1 and 7; a device limit of 0 or 8 skips it.
    if ((!limit_valid || (limit >= 1 && limit <= 7)) && ftk_clocks_iterm_is_used_as_any(ctx.iterm, s_enable_inputs)) {
        std::set<const CDB_ATOM_OTERM*, std::less<const CDB_ATOM_OTERM*>, MEM_STL_ALLOCATOR<const CDB_ATOM_OTERM*> >
            sources;
        if (ctx.iterm->get_source() != NULL) sources.insert(ctx.iterm->get_source());
        // Only index 0 of each listed port is checked, and only where the atom has that port.
        for (DB_INPUT_PORT_TYPE global_port : s_global_inputs) {
            if (ctx.atom->get_input_port_width(global_port) == 0) continue;
            const CDB_ATOM_ITERM* other = ctx.atom->get_input_term_by_type(global_port, 0);
            // Unlike the logic-block counts, a clock-buffer-fed source does not count here unless
            // its terminal's setting passes ftk_clocks_is_marked_global.
            if (other != NULL && other->get_source() != NULL && ftk_clocks_is_marked_global(other)) {
                sources.insert(other->get_source());
            }
        }
        // Exceeding the limit clears r instead of returning ILLEGAL, so the paired check below
        // still runs.
        if (static_cast<int>(sources.size()) > limit) *ctx.r = false;
    }
    if (ctx.basic_info->is_valid_bool_enum(DEV_BASIC_INFO_BOOL_RAM_PAIRED_CLOCKS_SHARE_GLOBAL) &&
        ctx.basic_info->get_bool_data(DEV_BASIC_INFO_BOOL_RAM_PAIRED_CLOCKS_SHARE_GLOBAL)) {
        for (const auto& pair : s_paired_inputs) {
            // Only the write-enable side of each pair triggers the check; a read enable terminal
            // skips both pairs.
            if (!ctx.iterm->is_used_as(pair[0])) continue;
            const CDB_ATOM_ITERM* second =
                ctx.atom->get_input_port_width(pair[1]) > 0 ? ctx.atom->get_input_term_by_type(pair[1], 0) : NULL;
            // Illegal when the partner enable is driven by a different source and passes the
            // marked-global test; the same source, or an undriven partner, is allowed.
            if (second != NULL && second->get_source() != ctx.iterm->get_source() &&
                ftk_clocks_is_marked_global(second)) {
                return FTK_CLOCKS_DEST_ILLEGAL;
            }
            // Only the first pair whose write enable the terminal uses is checked.
            break;
        }
    }
    return FTK_CLOCKS_DEST_KEEP;
}

// A reference-clock output of a refclk divider.
bool ftk_clocks_source_is_refclk_divider(const CDB_ATOM_OTERM* source) {
    return source->is_used_as(DB_OPORT_REFCLKOUT) && source->get_my_node()->is_hssi_refclk_divider();
}

// Non-PLD-clock inputs are illegal when dedicated and legal otherwise; the PLD clock needs both
// reachability and the configuration switch, and is then illegal only from a refclk divider.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_lc_pll_rule(const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_enable_lc_pll_pldclk = cfg_is_on("ftk_module_clocks_enable_lc_pll_pldclk", false);
    static const DB_INPUT_PORT_TYPE s_dedicated_inputs[] = {
        port(3560),          DB_IPORT_LC_PLL_REFCLK, port(6066), port(6067), DB_IPORT_LC_PLL_REFCLK_ALT,
        port(6059),          port(6060),             port(6061),
    };
    // Any terminal not used as the PLD clock is decided here from the dedicated list alone,
    // ignoring r.
    if (!ctx.iterm->is_used_as(DB_IPORT_LC_PLL_PLDCLK)) {
        return ftk_clocks_iterm_is_used_as_any(ctx.iterm, s_dedicated_inputs) ? FTK_CLOCKS_DEST_ILLEGAL
                                                                               : FTK_CLOCKS_DEST_LEGAL;
    }
    // r here still holds the block-reachability result, since no other rule has run.
    if (!*ctx.r || !s_enable_lc_pll_pldclk) return FTK_CLOCKS_DEST_ILLEGAL;
    const CDB_ATOM_OTERM* source = ctx.iterm->get_source();
    // An undriven PLD clock input is legal.
    if (source == NULL) return FTK_CLOCKS_DEST_LEGAL;
    return ftk_clocks_source_is_refclk_divider(source) ? FTK_CLOCKS_DEST_ILLEGAL : FTK_CLOCKS_DEST_LEGAL;
}

// The reference-clock input keeps r, except that a REFCLKOUT source sets r to whether it is not a
// refclk divider; the calibration and test clocks are illegal; every other input is legal.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_pma_aux_rule(const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    static const DB_INPUT_PORT_TYPE s_internal_clocks[] = {DB_IPORT_PMA_AUX_CAL_CLK, DB_IPORT_PMA_AUX_TEST_CLK};
    if (ctx.iterm->is_used_as(DB_IPORT_PMA_AUX_REFCLK)) {
        const CDB_ATOM_OTERM* source = ctx.iterm->get_source();
        // A source used otherwise leaves r as block reachability set it.
        if (source != NULL && source->is_used_as(DB_OPORT_REFCLKOUT)) {
            *ctx.r = !source->get_my_node()->is_hssi_refclk_divider();
        }
        return FTK_CLOCKS_DEST_KEEP;
    }
    return ftk_clocks_iterm_is_used_as_any(ctx.iterm, s_internal_clocks) ? FTK_CLOCKS_DEST_ILLEGAL
                                                                          : FTK_CLOCKS_DEST_LEGAL;
}

// For the first clock input the terminal is used as, r becomes true only when that clock does not
// come from the DQS bus; other inputs keep r untouched.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_ddio_in_rule(const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    static const DB_INPUT_PORT_TYPE s_clock_inputs[] = {DB_IPORT_CLK, DB_IPORT_CLKN};
    for (DB_INPUT_PORT_TYPE clock_input : s_clock_inputs) {
        if (ctx.iterm->is_used_as(clock_input)) {
            *ctx.r = !CUT_ATOM_IO::is_ddio_clock_port_from_dqsbus(ctx.atom, clock_input);
            break;
        }
    }
    return FTK_CLOCKS_DEST_KEEP;
}

// Clock outputs of the transceiver that reach a PLL's reference-clock selector.
const FTK_CLOCKS_KIND_OPORTS s_transceiver_clock_outputs[] = {
    {&CDB_ATOM_NODE::is_hssi_tx_pld_pcs_interface, {DB_OPORT_TX_PLD_CLK, DB_OPORT_TX_PMA_CLK}},
    {&CDB_ATOM_NODE::is_hssi_rx_pld_pcs_interface, {DB_OPORT_RX_PLD_CLK, DB_OPORT_RX_PMA_CLK}},
    {&CDB_ATOM_NODE::is_hssi_pma_tx_ser, {DB_OPORT_TX_PARALLEL_CLK, DB_OPORT_TX_PARALLEL_CLK}},
    {&CDB_ATOM_NODE::is_hssi_pma_rx_deser, {DB_OPORT_RX_PARALLEL_CLK, DB_OPORT_RX_PARALLEL_CLK}},
    {&CDB_ATOM_NODE::is_hssi_pma_tx_cgb, {DB_OPORT_TX_CGB_PCLK, DB_OPORT_TX_CGB_PCLK}},
};

// Only terminals that correspond to some clock-input source setting are judged here; all others
// fall back to r.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_pll_refclk_select_rule(const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    // The terminal's usage and literal index are looked up as a (port, index) pair in the
    // selector's settings.
    if (ftk_clocks_get_pll_refclk_select_clkin_src_enum(ctx.iterm->get_any_usage_as(),
                                                        ctx.iterm->get_literal_index()) == -1) {
        return FTK_CLOCKS_DEST_KEEP;
    }
    const CDB_ATOM_OTERM* source = ctx.iterm->get_source();
    // An undriven clock input is legal.
    if (source == NULL) return FTK_CLOCKS_DEST_LEGAL;
    // Refclk dividers and input-buffer outputs may not reach the selector through a global
    // network.
    if (ftk_clocks_source_is_refclk_divider(source) ||
        (source->is_used_as(DB_OPORT_BUFFER_OUT) && source->get_my_node()->is_io_ibuf())) {
        return FTK_CLOCKS_DEST_ILLEGAL;
    }
    // Transceiver clock outputs are legal only when the terminal passes
    // ftk_clocks_is_marked_global.
    if (ftk_clocks_matches_kind_oport(s_transceiver_clock_outputs, source)) {
        return ftk_clocks_is_marked_global(ctx.iterm) ? FTK_CLOCKS_DEST_LEGAL : FTK_CLOCKS_DEST_ILLEGAL;
    }
    return FTK_CLOCKS_DEST_LEGAL;
}

FTK_CLOCKS_DEST_VERDICT ftk_clocks_dqs_delay_chain_rule(const FTK_CLOCKS_DEST_CONTEXT&) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_prevent =
        cfg_is_on("ftk_clocks_util_prevent_clkena_from_driving_dqs_delay_chain", true);
    // With the switch on, which is its default, every input of a DQS delay chain is illegal; with
    // it off, r decides.
    return s_prevent ? FTK_CLOCKS_DEST_ILLEGAL : FTK_CLOCKS_DEST_KEEP;
}

// Rejects every input of the atom kinds mapped to it, without looking at the terminal.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_illegal_rule(const FTK_CLOCKS_DEST_CONTEXT&) { return FTK_CLOCKS_DEST_ILLEGAL; }

// The simple rows: used as a listed port is illegal, or r becomes whether the terminal
// is or is not used as one of them.
enum FTK_CLOCKS_PORT_RULE_KIND : int {
    // No port test; used when a rule function decides.
    FTK_CLOCKS_PORT_RULE_NONE,
    // Using a listed port returns ILLEGAL; anything else keeps r.
    FTK_CLOCKS_PORT_RULE_ILLEGAL_WHEN_USED,
    // r is set to whether the terminal uses none of the listed ports, overwriting the reachability
    // result.
    FTK_CLOCKS_PORT_RULE_R_WHEN_NOT_USED,
    // r is set to whether the terminal uses one of the listed ports, overwriting the reachability
    // result.
    FTK_CLOCKS_PORT_RULE_R_WHEN_USED,
};

// One row of the destination rule table.
struct FTK_CLOCKS_DEST_RULE {
    // Member predicate that selects the row for an atom.
    FTK_CLOCKS_ATOM_KIND kind;
    // Port test applied when rule is null.
    FTK_CLOCKS_PORT_RULE_KIND port_rule;
    // Ports for port_rule; NO_PORT marks an unused slot and never matches.
    DB_INPUT_PORT_TYPE ports[2];
    // Rule function; when set it alone decides and port_rule and ports are not read.
    FTK_CLOCKS_DEST_VERDICT (*rule)(const FTK_CLOCKS_DEST_CONTEXT&);
};

// Filler for unused port slots in s_dest_rules, distinct from every real port.
constexpr DB_INPUT_PORT_TYPE NO_PORT = DB_MAX_INPUT_PORT_TYPE;

// In order; the first kind the atom answers to decides.
const FTK_CLOCKS_DEST_RULE s_dest_rules[] = {
    {&CDB_ATOM_NODE::is_lcell_comb, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_lcell_comb_rule},
    {&CDB_ATOM_NODE::is_lutram, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_lutram_rule},
    {&CDB_ATOM_NODE::is_ff, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_ff_rule},
    {&CDB_ATOM_NODE::is_ram, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_ram_rule},
    {&CDB_ATOM_NODE::is_lvds_rx, FTK_CLOCKS_PORT_RULE_ILLEGAL_WHEN_USED, {DB_IPORT_CLK0, DB_IPORT_SERDES_FAST_CLK},
     NULL},
    {&CDB_ATOM_NODE::is_lvds_tx, FTK_CLOCKS_PORT_RULE_ILLEGAL_WHEN_USED, {DB_IPORT_CLK0, DB_IPORT_SERDES_FAST_CLK},
     NULL},
    {&CDB_ATOM_NODE::is_hssi_pma_rx_buf, FTK_CLOCKS_PORT_RULE_ILLEGAL_WHEN_USED,
     {DB_IPORT_PMA_RX_BUF_REFCLK, DB_IPORT_PMA_BUF_SERIAL_CLK}, NULL},
    {&CDB_ATOM_NODE::is_hssi_pma_tx_buf, FTK_CLOCKS_PORT_RULE_R_WHEN_NOT_USED, {DB_IPORT_PMA_BUF_SERIAL_CLK, NO_PORT},
     NULL},
    {&CDB_ATOM_NODE::is_hssi_cdr_refclk_select_mux, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT},
     ftk_clocks_illegal_rule},
    {&CDB_ATOM_NODE::is_hssi_pma_tx_cgb, FTK_CLOCKS_PORT_RULE_R_WHEN_NOT_USED, {DB_IPORT_PMA_CGB_CLKIN, NO_PORT}, NULL},
    {&CDB_ATOM_NODE::is_hssi_channel_pll, FTK_CLOCKS_PORT_RULE_R_WHEN_NOT_USED, {DB_IPORT_CDR_REFCLK, NO_PORT}, NULL},
    {&CDB_ATOM_NODE::is_hssi_lc_pll, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_lc_pll_rule},
    {&CDB_ATOM_NODE::is_hssi_pma_aux, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_pma_aux_rule},
    {&CDB_ATOM_NODE::is_ddio_in, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_ddio_in_rule},
    {&CDB_ATOM_NODE::is_io_obuf, FTK_CLOCKS_PORT_RULE_R_WHEN_USED, {DB_IPORT_OE, DB_IPORT_BUFFER_IN}, NULL},
    {&CDB_ATOM_NODE::is_pll_dll_output, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_illegal_rule},
    {&CDB_ATOM_NODE::is_clkburst, FTK_CLOCKS_PORT_RULE_R_WHEN_NOT_USED, {port(4057), NO_PORT}, NULL},
    {&CDB_ATOM_NODE::is_clkselect, FTK_CLOCKS_PORT_RULE_R_WHEN_NOT_USED, {DB_IPORT_IN_CLK, NO_PORT}, NULL},
    {&CDB_ATOM_NODE::is_clkbuf, FTK_CLOCKS_PORT_RULE_R_WHEN_NOT_USED, {DB_IPORT_IN_CLK, NO_PORT}, NULL},
    {&CDB_ATOM_NODE::is_pll_refclk_select, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT},
     ftk_clocks_pll_refclk_select_rule},
    {&CDB_ATOM_NODE::is_fractional_pll, FTK_CLOCKS_PORT_RULE_R_WHEN_NOT_USED, {DB_IPORT_IQTXRXCLK_FPLL, NO_PORT}, NULL},
    {&CDB_ATOM_NODE::is_phy_clkbuf, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_illegal_rule},
    {&CDB_ATOM_NODE::is_pll_dpa_output, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_illegal_rule},
    {&CDB_ATOM_NODE::is_pll_output_counter, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_illegal_rule},
    {&CDB_ATOM_NODE::is_pll_lvds_output, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_illegal_rule},
    {&CDB_ATOM_NODE::is_pll_extclk_output, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_illegal_rule},
    {&CDB_ATOM_NODE::is_dqs_delay_chain, FTK_CLOCKS_PORT_RULE_NONE, {NO_PORT, NO_PORT}, ftk_clocks_dqs_delay_chain_rule},
};

// True when the terminal is used as any real port of the row; NO_PORT slots are skipped.
bool ftk_clocks_iterm_is_used_as_rule_port(const CDB_ATOM_ITERM* iterm, const FTK_CLOCKS_DEST_RULE& rule) {
    return std::any_of(std::begin(rule.ports), std::end(rule.ports), [iterm](DB_INPUT_PORT_TYPE rule_port) {
        return rule_port != NO_PORT && iterm->is_used_as(rule_port);
    });
}

// Dispatches one row: a rule function when present, otherwise the row's port test; rows with NONE
// and no function fall back to r.
FTK_CLOCKS_DEST_VERDICT ftk_clocks_apply_dest_rule(const FTK_CLOCKS_DEST_RULE& rule,
                                                   const FTK_CLOCKS_DEST_CONTEXT& ctx) {
    if (rule.rule != NULL) return rule.rule(ctx);
    const bool used = ftk_clocks_iterm_is_used_as_rule_port(ctx.iterm, rule);
    switch (rule.port_rule) {
    case FTK_CLOCKS_PORT_RULE_ILLEGAL_WHEN_USED:
        return used ? FTK_CLOCKS_DEST_ILLEGAL : FTK_CLOCKS_DEST_KEEP;
    case FTK_CLOCKS_PORT_RULE_R_WHEN_NOT_USED:
        *ctx.r = !used;
        return FTK_CLOCKS_DEST_KEEP;
    case FTK_CLOCKS_PORT_RULE_R_WHEN_USED:
        *ctx.r = used;
        return FTK_CLOCKS_DEST_KEEP;
    case FTK_CLOCKS_PORT_RULE_NONE:
        break;
    }
    return FTK_CLOCKS_DEST_KEEP;
}

}  // namespace

// Legality of a terminal as the destination of a global clock network, computed as described in
// the steps below and then passed through the optional partial-reconfiguration and configuration
// checks.
bool ftk_clocks_is_valid_routing_dest(const DYGR_PLACE_INFO* place_info, const CDB_ATOM_ITERM* iterm) {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_debug = cfg_is_on("ftk_module_clocks_debug_is_valid_global_dest", false);
    // Read once per process like s_debug; enables the per-port override read at the end.
    static const bool s_enable_override = cfg_is_on("ftk_module_clocks_enable_is_valid_global_dest_override", false);
    // When on, lab_limit stays 0, which switches off every logic-block count in the rules.
    static const bool s_override_lab_restriction = cfg_is_on("vpr_override_lab_global_restriction", false);
    FTK_IE_UNLESS(iterm != NULL);
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(device != NULL);
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    FTK_IE_UNLESS(basic_info != NULL);
    const CDB_ATOM_NODE* atom = iterm->get_my_node();

    // Block reachability becomes the starting value of r for every rule.
    bool r = ftk_clocks_is_valid_routing_dest_to_block(place_info, atom->get_dev_element_enum(), iterm->get_port_type(),
                                                       iterm->get_literal_index());
    int lab_limit = 0;
    if (!s_override_lab_restriction) {
        // The device's own limit when it has one, otherwise 4.
        lab_limit = basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_LAB_MAX_GLOBALS)
                        ? basic_info->get_int_data(DEV_BASIC_INFO_INT_LAB_MAX_GLOBALS)
                        : 4;
    }
    const FTK_CLOCKS_DEST_CONTEXT ctx = {iterm, atom, basic_info, lab_limit, &r};
    // Atoms that answer to no row in s_dest_rules end with this reachability result.
    bool result = r;
    // Only the first row whose kind the atom answers to is applied; an atom that answers to
    // several kinds is judged by the earliest.
    for (const FTK_CLOCKS_DEST_RULE& rule : s_dest_rules) {
        if (!(atom->*rule.kind)()) continue;
        const FTK_CLOCKS_DEST_VERDICT verdict = ftk_clocks_apply_dest_rule(rule, ctx);
        // KEEP reads r after the rule ran, so a rule that rewrote r returns that value.
        result = verdict == FTK_CLOCKS_DEST_KEEP ? r : verdict == FTK_CLOCKS_DEST_LEGAL;
        break;
    }

    // The partial-reconfiguration check is consulted only for a terminal already judged legal, and
    // only if the utility exists.
    if (result) {
        const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
        if (pr_util != NULL) result = pr_util->is_legal_global_dest(iterm);
    }
    // Both strings are built on every call, even when neither debug nor override is on.
    const std::string type_text = astr_get_debug_string(atom->get_basic_type());
    const std::string port_text = FTK_MODULE::get_port_str(const_cast<CDB_ATOM_ITERM*>(iterm));
    if (s_debug) {
        ftk_msg_debug("CLOCKS: Clock destination %s.%s (is_valid_global_dest is %d)", type_text.c_str(),
                      port_text.c_str(), result ? 1 : 0);
    }
    if (s_enable_override) {
        // The override key is built from atom type and port text; an unset key keeps the computed
        // result as its default.
        result = cfg_is_on(
            stl_sprintf("ftk_module_clocks_%s_%s_is_valid_global_dest_port", type_text.c_str(), port_text.c_str())
                .c_str(),
            result);
    }
    return result;
}

// A legal routing destination whose terminal global setting is not GLOBAL, REGIONAL or OFF.
bool ftk_clocks_is_valid_global_dest(const DYGR_PLACE_INFO* place_info, const CDB_ATOM_ITERM* iterm) {
    FTK_IE_UNLESS(iterm != NULL);
    const CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type = iterm->get_global_type();
    return ftk_clocks_is_valid_routing_dest(place_info, iterm) && global_type != CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL &&
           global_type != CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL && global_type != CDB_ATOM_ITERM_GLOBAL_TYPE_OFF;
}

// Returns the core clock type an output must use: the value from CUT_CLKBUF_UTIL when it has one,
// -1 for a clock buffer's clock output, otherwise AUTO when some legal global fan-out is a PLL
// reference-clock selector clock input fed from a source the loop does not skip, else -1.
int ftk_clocks_get_oterm_required_clock_type(const DYGR_PLACE_INFO* place_info, const CDB_ATOM_OTERM* oterm) {
    int clock_type = CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(oterm);
    if (clock_type != -1) return clock_type;
    const CDB_ATOM_NODE* src_atom = oterm->get_my_node();
    FTK_IE_UNLESS(src_atom != NULL);
    if (src_atom->is_clkbuf() && oterm->is_used_as(DB_OPORT_CLOCK_OUT)) return -1;
    // Only fan-outs that are valid global destinations are examined.
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != NULL; fanout = fanout->get_next_fanout()) {
        if (!ftk_clocks_is_valid_global_dest(place_info, fanout)) continue;
        // Printed once per process, on the first valid global fan-out seen by any call; the
        // static's initializer runs the four messages in order.
        static const bool s_banner = (ftk_msg_debug("CLOCKS: ****************************************************"),
                                      ftk_msg_debug("CLOCKS: Warning: a clock source feeds a PLL reference-clock"),
                                      ftk_msg_debug("CLOCKS: selector through the core; checking its fan-outs"),
                                      ftk_msg_debug("CLOCKS: ****************************************************"),
                                      true);
        (void)s_banner;
        const CDB_ATOM_NODE* dest_atom = fanout->get_my_node();
        FTK_IE_UNLESS(dest_atom != NULL);
        // Input buffers and refclk dividers never turn the result into AUTO.
        if (src_atom->is_io_ibuf() || src_atom->is_hssi_refclk_divider()) continue;
        // The base-revision partial-reconfiguration exception also leaves the clock type
        // unchanged.
        if (ftk_clocks_is_pr_pcs_pma_exception(oterm)) continue;
        if (dest_atom->is_pll_refclk_select() &&
            ftk_clocks_get_pll_refclk_select_clkin_src_enum(fanout->get_any_usage_as(), fanout->get_literal_index()) !=
                -1) {
            // Later fan-outs cannot undo this; the result stays AUTO once set.
            clock_type = CDB_CLKBUF_CLOCK_TYPE_AUTO;
        }
    }
    return clock_type;
}

namespace {

// Raw port numbers compared against each usage of a terminal by the classifiers below.
constexpr int s_output_enable_ports[] = {20};
constexpr int s_memory_control_ports[] = {31, 43, 87, 88, 99, 100};
constexpr int s_synchronous_register_control_ports[] = {7, 28, 30, 38, 39, 66, 67, 69, 71, 85, 86, 97, 98};
constexpr int s_asynchronous_register_control_ports[] = {1, 5, 25, 36, 37, 70, 83, 84, 95, 96};
constexpr int s_clock_ports[] = {6, 32, 33, 65, 68, 81, 82, 93, 94, 108, 119, 179, 578, 579};
// A DDIO output's clock on this port counts as a clock only there.
constexpr int s_ddio_out_clock_port = 580;

template <size_t N>
bool ftk_clocks_usage_in(const CDB_ATOM_ITERM* iterm, const int (&ports)[N]) {
    // A terminal with several usages matches when any of them is in the list.
    for (auto usage = iterm->begin_usage(); usage != iterm->end_usage(); ++usage) {
        if (std::find(std::begin(ports), std::end(ports), static_cast<int>(*usage)) != std::end(ports)) return true;
    }
    return false;
}

// Counts the fan-outs of the oterm for which is_class returns true; each true adds 1.
int ftk_clocks_count_fanouts(const CDB_ATOM_OTERM* oterm, bool (*is_class)(const CDB_ATOM_ITERM*)) {
    int count = 0;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != NULL; fanout = fanout->get_next_fanout()) {
        count += is_class(fanout);
    }
    return count;
}

}  // namespace

bool ftk_clocks_is_output_enable(const CDB_ATOM_ITERM* iterm) {
    return ftk_clocks_usage_in(iterm, s_output_enable_ports);
}

bool ftk_clocks_is_memory_control(const CDB_ATOM_ITERM* iterm) {
    return ftk_clocks_usage_in(iterm, s_memory_control_ports);
}

bool ftk_clocks_is_synchronous_register_control(const CDB_ATOM_ITERM* iterm) {
    return ftk_clocks_usage_in(iterm, s_synchronous_register_control_ports);
}

bool ftk_clocks_is_asynchronous_register_control(const CDB_ATOM_ITERM* iterm) {
    return ftk_clocks_usage_in(iterm, s_asynchronous_register_control_ports);
}

// The listed clock ports match on any atom; the extra DDIO port matches only when the terminal's
// atom is a DDIO output.
bool ftk_clocks_is_clock(const CDB_ATOM_ITERM* iterm) {
    if (ftk_clocks_usage_in(iterm, s_clock_ports)) return true;
    return iterm->get_my_node()->is_ddio_out() && iterm->is_used_as(static_cast<DB_INPUT_PORT_TYPE>(s_ddio_out_clock_port));
}

int ftk_clocks_number_of_clock_fanouts(const CDB_ATOM_OTERM* oterm) {
    return ftk_clocks_count_fanouts(oterm, ftk_clocks_is_clock);
}

int ftk_clocks_number_of_memory_control_fanouts(const CDB_ATOM_OTERM* oterm) {
    return ftk_clocks_count_fanouts(oterm, ftk_clocks_is_memory_control);
}

int ftk_clocks_number_of_asynchronous_register_control_fanouts(const CDB_ATOM_OTERM* oterm) {
    return ftk_clocks_count_fanouts(oterm, ftk_clocks_is_asynchronous_register_control);
}

// Prints every clock-mux group of the module with its id, clock type, promotion weight, location
// and name, but only when FTK debug messages are on at level 2.
void ftk_clocks_debug_dump_clkmux_group_placement(FTK_MODULE_CLOCKS* module) {
    if (!MSG_D::debug_messages_enabled("FTK", MSG_D_LEVEL_2)) return;
    FTK_IE_UNLESS_TEXT(module != NULL, "module != NULL");
    // The internal-error check does not stop execution, so the null check is repeated to avoid
    // dereferencing.
    if (module == NULL) return;
    const FPP_SYMBOL CLKMUX_GROUP = FPP_SYMBOL::lookup("CLKMUX_GROUP");
    FTK_IE_UNLESS_TEXT(CLKMUX_GROUP != FPP_NULL, "CLKMUX_GROUP != FPP_NULL");
    // Without a CLKMUX_GROUP symbol there is nothing to list.
    if (CLKMUX_GROUP == FPP_NULL) return;
    FTK_MODULE_CLOCKS::FTK_CELL_VECTOR groups;
    module->get_cells_of_type(&groups, CLKMUX_GROUP);
    // Heaviest first; equal weights keep the order of the query.
    std::multimap<unsigned, FPP_CELL*, std::greater<unsigned>, MEM_STL_ALLOCATOR<std::pair<const unsigned, FPP_CELL*>>>
        by_weight;
    for (FPP_CELL* clkmux_group : groups) {
        FTK_IE_UNLESS_TEXT(clkmux_group != NULL, "clkmux_group != NULL");
        if (clkmux_group == NULL) continue;
        FTK_IE_UNLESS_TEXT(clkmux_group->type() == CLKMUX_GROUP, "clkmux_group->type() == CLKMUX_GROUP");
        // The weight is read once per group and used as the sort key.
        by_weight.insert(std::make_pair(module->get_global_promotion_weight(clkmux_group), clkmux_group));
    }
    // Shared by the two header lines so their columns line up with the data rows.
    static const char* const s_format = "\t%7s\t%8s\t%10s\t%-40s\t%s";
    ftk_msg_debug(s_format, "CLKMUXG", "Type", "Weight", "Location Name", "Cell Name");
    ftk_msg_debug(s_format, "-------", "----", "------", "-------------", "---------");
    for (const auto& entry : by_weight) {
        FPP_CELL* cell = entry.second;
        // Unplaced groups show "<unplaced>" in the location column.
        ftk_msg_debug("\t%7d\t%8s\t%10u\t%-40s\t%s", cell->id(), module->get_clock_type_of_cell(cell).name().c_str(),
                      entry.first, cell->location() != NULL ? cell->location()->cname() : "<unplaced>", cell->cname());
    }
    // Blank line after the table.
    ftk_msg_debug("%s", "");
}
