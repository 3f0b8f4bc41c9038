#include "fitter/ftk/clocks/ftk_clocks_util.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cut/cut_atom_io.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/hdb/hdb_option.h"

namespace {

struct FTK_CLOCKS_MAPPED_IPORT {
    DB_INPUT_PORT_TYPE device_port;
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
    std::pair<DB_INPUT_PORT_TYPE, unsigned short> result(static_cast<DB_INPUT_PORT_TYPE>(0), 0);
    CUT_FFPLL_LOC_INFO::get_pll_refclk_select_clkin_src_iport_and_index(value, &result.first, &result.second);
    return result;
}

int ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_INPUT_PORT_TYPE port, unsigned short index) {
    // "No port" is no clock input, although the settings that tie the input off say so.
    if (port == DB_MAX_INPUT_PORT_TYPE) return -1;
    for (int v = 0; v < CDB_PLL_CLKIN_0_SRC_MAX; ++v) {
        const std::pair<DB_INPUT_PORT_TYPE, unsigned short> selected =
            ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(static_cast<CDB_PLL_CLKIN_0_SRC_ENUM>(v));
        if (selected.first == port && selected.second == index) return v;
    }
    return -1;
}

bool ftk_clocks_get_mapped_iport(FPP_SYMBOL type, DB_INPUT_PORT_TYPE* port, unsigned short* index) {
    (void)index;
    const FPP_SYMBOL FF = FPP_SYMBOL::lookup("FF");
    FTK_IE_UNLESS(FF != FPP_NULL);
    if (type != FF) return true;
    for (const FTK_CLOCKS_MAPPED_IPORT& entry : s_ff_mapped_iports) {
        if (entry.device_port != *port) continue;
        *port = entry.atom_port;
        return true;
    }
    return false;
}

FPP_SYMBOL ftk_clocks_min_clock_type(FPP_SYMBOL clock_type1, FPP_SYMBOL clock_type2) {
    FTK_IE_UNLESS(clock_type1.value().i != 0);
    FTK_IE_UNLESS(clock_type2.value().i != 0);
    return clock_type1.value().i < clock_type2.value().i ? clock_type1 : clock_type2;
}

bool ftk_clocks_atom_is_in_core(const CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    if (atom->is_ff()) return atom->get_mode() == DEV_PHYS_IMPL_LAB;
    return atom->is_lcell_comb() || atom->is_mac() || atom->is_mac_out() || atom->is_ram() || atom->is_lutram();
}

bool ftk_clocks_atom_is_virtual_pin(const CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    return atom->is_bit_legal(CDB_ATOM_BITS_VIRTUAL_PIN) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_PIN);
}

namespace {

// Global settings that leave the choice to the fitter or forbid a clock network.
struct FTK_CLOCKS_ITERM_GLOBAL_RULE {
    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type;
    CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type;
};

const FTK_CLOCKS_ITERM_GLOBAL_RULE s_iterm_global_rules[] = {
    {CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL, CDB_CLKBUF_CLOCK_TYPE_AUTO},
    {CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL, CDB_CLKBUF_CLOCK_TYPE_INVALID},
    {CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL, CDB_CLKBUF_CLOCK_TYPE_INVALID},
    {CDB_ATOM_ITERM_GLOBAL_TYPE_OFF, CDB_CLKBUF_CLOCK_TYPE_INVALID},
};

// Values of the global-signal assignment and the clock-buffer type each asks for.
struct FTK_CLOCKS_GLOBAL_SIGNAL_VALUE {
    int value;
    int clock_type;
};

const FTK_CLOCKS_GLOBAL_SIGNAL_VALUE s_global_signal_values[] = {
    {0, -1}, {3, -1}, {2, CDB_CLKBUF_CLOCK_TYPE_GLOBAL}, {150, CDB_CLKBUF_CLOCK_TYPE_GLOBAL},
    {151, CDB_CLKBUF_CLOCK_TYPE_REGIONAL}, {154, CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL},
    {155, CDB_CLKBUF_CLOCK_TYPE_PERIPHERY},
};

using FTK_CLOCKS_ATOM_KIND = bool (CDB_ATOM_NODE::*)() const;

// A terminal of an atom kind used as one of two port types.
struct FTK_CLOCKS_KIND_OPORTS {
    FTK_CLOCKS_ATOM_KIND kind;
    DB_OUTPUT_PORT_TYPE ports[2];
};

const FTK_CLOCKS_KIND_OPORTS s_channel_clock_outputs[] = {
    {&CDB_ATOM_NODE::is_hssi_rx_pld_pcs_interface, {DB_OPORT_RX_PMA_CLK, DB_OPORT_RX_PLD_CLK}},
    {&CDB_ATOM_NODE::is_hssi_tx_pld_pcs_interface, {DB_OPORT_TX_PMA_CLK, DB_OPORT_TX_PLD_CLK}},
};

// The parallel clocks of the PMA, which reach the core only on the smaller families.
const FTK_CLOCKS_KIND_OPORTS s_pma_parallel_clocks[] = {
    {&CDB_ATOM_NODE::is_hssi_pma_rx_deser, {DB_OPORT_RX_PARALLEL_CLK, DB_OPORT_RX_PARALLEL_CLK}},
    {&CDB_ATOM_NODE::is_hssi_pma_tx_ser, {DB_OPORT_TX_PARALLEL_CLK, DB_OPORT_TX_PARALLEL_CLK}},
};

const DEV_FAMILY_ENUM s_pma_parallel_clock_families[] = {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL};

// Fan-outs of a parallel clock that stay inside the transceiver; DB_MAX_INPUT_PORT_TYPE
// for any port.
struct FTK_CLOCKS_KIND_IPORT {
    FTK_CLOCKS_ATOM_KIND kind;
    DB_INPUT_PORT_TYPE port;
};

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

template <size_t N>
bool ftk_clocks_matches_kind_oport(const FTK_CLOCKS_KIND_OPORTS (&table)[N], const CDB_ATOM_OTERM* oterm) {
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    for (const FTK_CLOCKS_KIND_OPORTS& entry : table) {
        if ((atom->*entry.kind)() && (oterm->is_used_as(entry.ports[0]) || oterm->is_used_as(entry.ports[1])))
            return true;
    }
    return false;
}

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

CDB_CLKBUF_CLOCK_TYPE_ENUM ftk_clocks_convert_iterm_global_to_clkbuf_clock_type(
    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type) {
    for (const FTK_CLOCKS_ITERM_GLOBAL_RULE& rule : s_iterm_global_rules) {
        if (rule.global_type == global_type) return rule.clock_type;
    }
    return CUT_CLKBUF_UTIL::convert_from_iterm_global_type(global_type, CDB_CLKBUF_CLOCK_TYPE_AUTO);
}

int ftk_clocks_get_enum_option(const HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable,
                               DEV_FAMILY_ENUM family) {
    if (!acf_variable_includes_family(variable, family)) return 0;
    const HDB_ENUM_OPTION* option = HDB_ENUM_OPTION::get_enum_option(instance, variable);
    return option != NULL ? option->get_value() : 0;
}

int ftk_clocks_get_int_option(const HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable,
                              DEV_FAMILY_ENUM family) {
    if (!acf_variable_includes_family(variable, family)) return -1;
    const HDB_INT_OPTION* option = HDB_INT_OPTION::get_int_option(instance, variable);
    return option != NULL ? static_cast<int>(std::strtol(option->get_value_str(), nullptr, 10)) : -1;
}

bool ftk_clocks_get_bool_option(const CDB_ATOM_OTERM* oterm, ACF_VARIABLE_TYPE_ENUM variable, DEV_FAMILY_ENUM family) {
    FTK_IE_UNLESS(oterm != NULL);
    const HDB_INSTANCE_NAME* instance = oterm->get_name();
    if (instance == NULL || !acf_variable_includes_family(variable, family)) return false;
    const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_bool_option(instance, variable);
    return option != NULL && HDB_BOOL_OPTION::parse_on_off_value(option->get_value_str());
}

int ftk_clocks_get_global_signal_clock_type(const HDB_INSTANCE_NAME* instance, DEV_FAMILY_ENUM family) {
    const int value = ftk_clocks_get_enum_option(instance, ACF_GLOBAL_SIGNAL, family);
    for (const FTK_CLOCKS_GLOBAL_SIGNAL_VALUE& entry : s_global_signal_values) {
        if (entry.value == value) return entry.clock_type;
    }
    ftk_msg_debug("CLOCKS: critical warning: Unsupported GLOBAL_SIGNAL YSF value %s on oterm %s!",
                  acf_get_enum_value_ui_string(ACF_GLOBAL_SIGNAL, value).c_str(),
                  instance != NULL ? instance->get_short_hpath().c_str() : "");
    return -1;
}

int ftk_clocks_get_global_signal_clock_type(const CDB_ATOM_OTERM* oterm, DEV_FAMILY_ENUM family) {
    FTK_IE_UNLESS(oterm != NULL);
    const int clock_type = ftk_clocks_get_global_signal_clock_type(oterm->get_name(), family);
    if (clock_type != -1) return clock_type;
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    if (atom == NULL || !atom->is_io_ibuf()) return -1;
    const CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(atom, true);
    const CDB_ATOM_OTERM* pad_oterm = pad != NULL ? pad->get_primary_output_term() : NULL;
    if (pad_oterm == NULL) return -1;
    return ftk_clocks_get_global_signal_clock_type(pad_oterm->get_name(), family);
}

bool ftk_clocks_is_oterm_hssi_channel_clkout(const CDB_ATOM_OTERM* oterm) {
    if (oterm == NULL) return false;
    const CDB_ATOM_NODE* src_atom = oterm->get_my_node();
    FTK_IE_UNLESS(src_atom != NULL);
    bool result = ftk_clocks_matches_kind_oport(s_channel_clock_outputs, oterm);
    FTK_IE_UNLESS(FITCC_ENV::s_env != NULL);
    const DEV_FAMILY_ENUM family = FITCC_ENV::s_env->get_base_family_code();
    const bool parallel_clock_family =
        std::find(std::begin(s_pma_parallel_clock_families), std::end(s_pma_parallel_clock_families), family) !=
        std::end(s_pma_parallel_clock_families);
    if (parallel_clock_family && ftk_clocks_matches_kind_oport(s_pma_parallel_clocks, oterm)) {
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != NULL && !result;
             fanout = fanout->get_next_fanout()) {
            result = cdb_is_connected(fanout) && !ftk_clocks_matches_kind_iport(s_transceiver_internal_fanouts, fanout);
        }
    }
    return result;
}

bool ftk_clocks_is_oterm_hssi_pll_reset_reg_clear_input(const CDB_ATOM_OTERM* oterm) {
    if (oterm == NULL) return false;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != NULL; fanout = fanout->get_next_fanout()) {
        const CDB_ATOM_NODE* reg = fanout->get_my_node();
        if (!reg->is_ff() || !fanout->is_used_as(DB_IPORT_ACLR)) continue;
        const CDB_ATOM_OTERM* q = reg->get_output_term_by_type(DB_OPORT_Q, 0);
        if (q == NULL) continue;
        for (const CDB_ATOM_ITERM* reset = q->get_first_fanout(); reset != NULL; reset = reset->get_next_fanout()) {
            if (ftk_clocks_matches_kind_iport(s_transceiver_pll_resets, reset)) return true;
        }
    }
    return false;
}

bool ftk_clocks_check_if_lcell_iterm_is_data(const CDB_ATOM_ITERM* iterm) {
    FTK_IE_UNLESS(iterm != NULL);
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    FTK_IE_UNLESS(atom->is_ff());
    return !iterm->is_used_as(DB_IPORT_CLK) && !iterm->is_used_as(DB_IPORT_ACLR);
}
