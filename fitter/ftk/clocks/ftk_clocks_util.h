// Free helpers of the clock module: clock-type rules, reference-clock source settings
// of PLL reference-clock selectors, the port mapping of I/O registers, and the atom,
// terminal and assignment predicates the clock design model shares.
#pragma once

#include <utility>

#include "fitter/h/fpp_symbols_export.h"
#include "host/acf/acf_variables.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_port_types.h"
#include "host/gen/gen_profile_bins.h"

class DYGR_PLACE_INFO;
class FTK_MODULE_CLOCKS;
class HDB_INSTANCE_NAME;

// A profiler bin open for the object's lifetime, so that an internal error closes it too.
class FTK_CLOCKS_PROFILE_BIN {
public:
    explicit FTK_CLOCKS_PROFILE_BIN(const char* title, int level = 0x7ffffeff) : m_title(title) {
        GEN_PROFILE_BINS::open("FTK", title, level);
    }
    ~FTK_CLOCKS_PROFILE_BIN() { GEN_PROFILE_BINS::close(m_title); }
    FTK_CLOCKS_PROFILE_BIN(const FTK_CLOCKS_PROFILE_BIN&) = delete;
    FTK_CLOCKS_PROFILE_BIN& operator=(const FTK_CLOCKS_PROFILE_BIN&) = delete;

private:
    const char* m_title;
};

// The selector input the setting selects; DB_MAX_INPUT_PORT_TYPE for a setting without
// an input.
std::pair<DB_INPUT_PORT_TYPE, unsigned short> ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(
    CDB_PLL_CLKIN_0_SRC_ENUM value);
// The first setting from 0 to 12 that selects the input; -1 when none does, and for
// DB_MAX_INPUT_PORT_TYPE.
int ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_INPUT_PORT_TYPE port, unsigned short index);
// The same for the sources of PLL DLL outputs (settings 0 to 22) and PLL external-clock
// outputs (settings 0 to 24): the first setting that selects the input, -1 for none.
std::pair<DB_INPUT_PORT_TYPE, unsigned short> ftk_clocks_get_pll_dll_src_iport_and_index(CDB_PLL_DLL_SRC_ENUM value);
int ftk_clocks_get_pll_dll_src_enum(DB_INPUT_PORT_TYPE port, unsigned short index);
std::pair<DB_INPUT_PORT_TYPE, unsigned short> ftk_clocks_get_extclk_src_iport_and_index(
    CDB_PLL_EXTCLK_CNT_SRC_ENUM value);
int ftk_clocks_get_extclk_src_enum(DB_INPUT_PORT_TYPE port, unsigned short index);
// Maps a device-graph port of an I/O register onto the atom port it stands for; false
// when the register's atom has no such port. Other types pass unchanged.
bool ftk_clocks_get_mapped_iport(FPP_SYMBOL type, DB_INPUT_PORT_TYPE* port, unsigned short* index);

// The narrower of two clock types; the second on equal width. The only comparison of
// clock types by value.
FPP_SYMBOL ftk_clocks_min_clock_type(FPP_SYMBOL clock_type1, FPP_SYMBOL clock_type2);

// Registers in a logic block, logic cells, DSP, RAM and LUT-RAM blocks.
bool ftk_clocks_atom_is_in_core(const CDB_ATOM_NODE* atom);
bool ftk_clocks_atom_is_virtual_pin(const CDB_ATOM_NODE* atom);
// Automatic for an input left to the fitter, invalid for one that forbids a clock
// network.
CDB_CLKBUF_CLOCK_TYPE_ENUM ftk_clocks_convert_iterm_global_to_clkbuf_clock_type(
    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type);

// Per-instance assignments of variables that apply to the family: the enumeration's
// value (else 0), the integer (else -1), on or off (else false).
int ftk_clocks_get_enum_option(const HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable,
                               DEV_FAMILY_ENUM family);
int ftk_clocks_get_int_option(const HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable,
                              DEV_FAMILY_ENUM family);
bool ftk_clocks_get_bool_option(const CDB_ATOM_OTERM* oterm, ACF_VARIABLE_TYPE_ENUM variable, DEV_FAMILY_ENUM family);
// The user's global-signal assignment as a clock-buffer type; -1 for none.
int ftk_clocks_get_global_signal_clock_type(const HDB_INSTANCE_NAME* instance, DEV_FAMILY_ENUM family);
// An input buffer without an assignment of its own takes its pad's.
int ftk_clocks_get_global_signal_clock_type(const CDB_ATOM_OTERM* oterm, DEV_FAMILY_ENUM family);

// A transceiver channel's clock output that a clock network may carry into the core.
bool ftk_clocks_is_oterm_hssi_channel_clkout(const CDB_ATOM_OTERM* oterm);
// The output clears a register that resets a transceiver PLL.
bool ftk_clocks_is_oterm_hssi_pll_reset_reg_clear_input(const CDB_ATOM_OTERM* oterm);

// Whether a register's input carries data: neither its clock nor its clear.
bool ftk_clocks_check_if_lcell_iterm_is_data(const CDB_ATOM_ITERM* iterm);

// Whether some physical implementation of the block has a global route into that bit
// of the port.
bool ftk_clocks_is_valid_routing_dest_to_block(const DYGR_PLACE_INFO* place_info, DEV_ELEMENT_ENUM element,
                                               DB_INPUT_PORT_TYPE port_type, unsigned short index);
// Whether a global clock network may drive the input at all.
bool ftk_clocks_is_valid_routing_dest(const DYGR_PLACE_INFO* place_info, const CDB_ATOM_ITERM* iterm);
// The same, and the input's own global setting does not forbid a clock network.
bool ftk_clocks_is_valid_global_dest(const DYGR_PLACE_INFO* place_info, const CDB_ATOM_ITERM* iterm);
// The netlist clock-buffer type the output requires; -1 for none.
int ftk_clocks_get_oterm_required_clock_type(const DYGR_PLACE_INFO* place_info, const CDB_ATOM_OTERM* oterm);

// Destination classes of an input, by the port types it is used as.
bool ftk_clocks_is_output_enable(const CDB_ATOM_ITERM* iterm);
bool ftk_clocks_is_memory_control(const CDB_ATOM_ITERM* iterm);
bool ftk_clocks_is_synchronous_register_control(const CDB_ATOM_ITERM* iterm);
bool ftk_clocks_is_asynchronous_register_control(const CDB_ATOM_ITERM* iterm);
bool ftk_clocks_is_clock(const CDB_ATOM_ITERM* iterm);
int ftk_clocks_number_of_clock_fanouts(const CDB_ATOM_OTERM* oterm);
int ftk_clocks_number_of_memory_control_fanouts(const CDB_ATOM_OTERM* oterm);
int ftk_clocks_number_of_asynchronous_register_control_fanouts(const CDB_ATOM_OTERM* oterm);

// A debug table of the clock-driver groups by decreasing promotion weight, when the
// library's debug area is on.
void ftk_clocks_debug_dump_clkmux_group_placement(FTK_MODULE_CLOCKS* module);
