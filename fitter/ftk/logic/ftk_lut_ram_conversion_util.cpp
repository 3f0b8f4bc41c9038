/*
 * Answers the host's block-RAM to LUT-RAM conversion for the current device family. The
 * constructor copies a per-family row of limits into class-wide static fields, so every instance
 * and every caller reads the limits of the most recently constructed object. The three create and
 * duplicate methods build a fresh FSAC helper on the global environment for each call and keep no
 * state of their own. get_lutram_iterm_port_usage maps one block-RAM input terminal to at most two
 * LUT-RAM ports, and hands clocks, enables and clears to private helpers that read the RAM's mode
 * flags. is_lutram_dataout_registered_packable counts the LAB-wide secondary signals a registered
 * read output would need and compares the count with the family limit.
 */
#include "fitter/ftk/logic/ftk_lut_ram_conversion_util.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_ram_port_widths.h"
#include "host/cut/cut_ram_util.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fsac/fsac_hram_conversion_util.h"
#include "host/fsac/fsac_lut_ram_conversion_util.h"

// Start-up values that the constructor overwrites with the family's row. Until an object is
// constructed, the getters return these values.
unsigned short FTK_LUT_RAM_CONVERSION_UTIL::s_lutram_max_addr_width = 6;
unsigned short FTK_LUT_RAM_CONVERSION_UTIL::s_lutrom_max_addr_width = 6;
unsigned short FTK_LUT_RAM_CONVERSION_UTIL::s_lutram_num_lsim = 6;
bool FTK_LUT_RAM_CONVERSION_UTIL::s_lutram_byteena_usable = true;
bool FTK_LUT_RAM_CONVERSION_UTIL::s_lutram_can_have_dataout_registered = true;
bool FTK_LUT_RAM_CONVERSION_UTIL::s_lutram_ena2_usable = true;

namespace {

constexpr DB_INPUT_PORT_TYPE FTK_LR_BYTEENA = static_cast<DB_INPUT_PORT_TYPE>(170);
constexpr DB_INPUT_PORT_TYPE FTK_LR_DATAIN = static_cast<DB_INPUT_PORT_TYPE>(80);
constexpr DB_INPUT_PORT_TYPE FTK_LR_PORTA_ADDR = static_cast<DB_INPUT_PORT_TYPE>(106);
constexpr DB_INPUT_PORT_TYPE FTK_LR_PORTB_ADDR = static_cast<DB_INPUT_PORT_TYPE>(107);
// The enable code steps from FTK_LR_ENA0 to DB_IPORT_ENA3 by adding one, and it gets an index by
// subtracting FTK_LR_ENA0. Both rely on the four enable port values being consecutive.
constexpr DB_INPUT_PORT_TYPE FTK_LR_CLK0 = DB_IPORT_CLK0;
constexpr DB_INPUT_PORT_TYPE FTK_LR_CLK1 = DB_IPORT_CLK1;
constexpr DB_INPUT_PORT_TYPE FTK_LR_CLR0 = DB_IPORT_CLR0;
constexpr DB_INPUT_PORT_TYPE FTK_LR_CLR1 = DB_IPORT_CLR1;
constexpr DB_INPUT_PORT_TYPE FTK_LR_ENA0 = DB_IPORT_ENA0;
constexpr DB_INPUT_PORT_TYPE FTK_LR_ENA1 = DB_IPORT_ENA1;
constexpr DB_INPUT_PORT_TYPE FTK_LR_ENA2 = DB_IPORT_ENA2;
constexpr DB_INPUT_PORT_TYPE FTK_LR_LUTRAM_ACLR = static_cast<DB_INPUT_PORT_TYPE>(5);
constexpr DB_INPUT_PORT_TYPE FTK_LR_INTERNAL_REGISTERED = static_cast<DB_INPUT_PORT_TYPE>(534);

// Buried output types are stored next to the input port in the same slot by ftk_lr_add. Slots with
// no buried output get DB_MAX_OUTPUT_PORT_TYPE.
constexpr DB_OUTPUT_PORT_TYPE FTK_LR_BURIED_DATAIN = static_cast<DB_OUTPUT_PORT_TYPE>(120);
constexpr DB_OUTPUT_PORT_TYPE FTK_LR_BURIED_PORTA_ADDR = static_cast<DB_OUTPUT_PORT_TYPE>(122);
constexpr DB_OUTPUT_PORT_TYPE FTK_LR_BURIED_PORTB_ADDR = static_cast<DB_OUTPUT_PORT_TYPE>(123);
constexpr DB_OUTPUT_PORT_TYPE FTK_LR_BURIED_BYTEENA = static_cast<DB_OUTPUT_PORT_TYPE>(124);

// Block-RAM inputs the LUT-RAM has no use for.
constexpr DB_INPUT_PORT_TYPE s_ignored_ports[] = {static_cast<DB_INPUT_PORT_TYPE>(100), DB_IPORT_PORTAWE,
                                                  DB_IPORT_PORTARE};
// The only ports lutram_iterm_port_is_internal_registered reports as true.
constexpr DB_INPUT_PORT_TYPE s_internal_registered_ports[] = {FTK_LR_DATAIN, FTK_LR_PORTA_ADDR,
                                                              FTK_LR_INTERNAL_REGISTERED};

// Mode flags are read through CUT_RAM_UTIL::ram_mode_is, either on port A or on the read port
// chosen by ftk_ram_read_port.
constexpr CDB_RAM_FLAG_ENUM FTK_RAM_ROM = static_cast<CDB_RAM_FLAG_ENUM>(1);
constexpr CDB_RAM_FLAG_ENUM FTK_RAM_SHARED_ADDRESS = static_cast<CDB_RAM_FLAG_ENUM>(4);
constexpr CDB_RAM_FLAG_ENUM FTK_RAM_DATAOUT_REGISTERED = static_cast<CDB_RAM_FLAG_ENUM>(9);
constexpr CDB_RAM_FLAG_ENUM FTK_RAM_OUTPUT_CLEAR = static_cast<CDB_RAM_FLAG_ENUM>(21);
constexpr CDB_RAM_FLAG_ENUM FTK_RAM_OUTPUT_CLOCK1 = static_cast<CDB_RAM_FLAG_ENUM>(26);
constexpr CDB_RAM_FLAG_ENUM FTK_RAM_OUTPUT_CLEAR1 = static_cast<CDB_RAM_FLAG_ENUM>(27);
// Clock enable k (0 to 3) is tested as flag base + k. For the terminal on ENA2, k is 2, so flags
// 67 and 71 are queried.
constexpr int FTK_RAM_ENA_TO_ENA2_BASE = 65;
constexpr int FTK_RAM_ENA_TO_ENA0_BASE = 69;
constexpr CDB_RAM_FLAG_ENUM FTK_RAM_OUTPUT_ENA_A = static_cast<CDB_RAM_FLAG_ENUM>(73);
constexpr CDB_RAM_FLAG_ENUM FTK_RAM_OUTPUT_ENA_B = static_cast<CDB_RAM_FLAG_ENUM>(74);
// Number of enable ports walked by the secondary-signal count. It matches the four entries of the
// enables array in perform_lutram_clock_enable_port_map.
constexpr int FTK_RAM_NUM_CLOCK_ENABLES = 4;

// One row per supported family. The fields map one to one onto the statics the constructor sets.
struct FTK_LUT_RAM_LIMITS {
    DEV_FAMILY_ENUM m_family;
    unsigned short m_max_addr_width;
    unsigned short m_max_rom_addr_width;
    unsigned short m_num_lsim;
    bool m_ena2_usable;
};

// A family missing from this table is an internal error in the constructor.
const FTK_LUT_RAM_LIMITS s_lut_ram_limits[] = {
    {DEV_FAMILY_TORVIK, 6, 6, 6, false},
    {DEV_FAMILY_DRALEN, 5, 5, 4, false},
    {DEV_FAMILY_MIRTEL, 5, 5, 4, false},
};

bool ftk_ram_flag(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag) {
    return CUT_RAM_UTIL::ram_mode_is(atom, port, flag);
}

// Lets callers pass base + k arithmetic directly; the value is cast to the flag enum.
bool ftk_ram_flag(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, int flag) {
    return ftk_ram_flag(atom, port, static_cast<CDB_RAM_FLAG_ENUM>(flag));
}

// The ROM flag is read from port A's mode only.
bool ftk_ram_is_rom(const CDB_ATOM_NODE* ram) { return ftk_ram_flag(ram, CDB_RAM_PORT_A, FTK_RAM_ROM); }

// Port A is the read port when the address is shared or the RAM is a ROM; otherwise port B is. The
// registered-output, clock1, clear and output-enable flags are then read from this port.
CDB_RAM_PORT_ENUM ftk_ram_read_port(const CDB_ATOM_NODE* ram) {
    return ftk_ram_flag(ram, CDB_RAM_PORT_A, FTK_RAM_SHARED_ADDRESS) || ftk_ram_is_rom(ram) ? CDB_RAM_PORT_A
                                                                                            : CDB_RAM_PORT_B;
}

// A LAB-wide signal counts twice unless it comes over local routing.
bool ftk_lr_uses_global_setting(const CDB_ATOM_ITERM* iterm) {
    // Global types 0, 2 and 3 give true. The caller adds a second count for a clock pair, or one
    // count for a clear, that behaves this way.
    const CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type = iterm->get_global_type();
    return global_type == 0 || global_type == 2 || global_type == 3;
}

// The first of `ports` the terminal serves as, or DB_MAX_INPUT_PORT_TYPE.
template <size_t N>
DB_INPUT_PORT_TYPE ftk_lr_usage(const CDB_ATOM_ITERM* iterm, const DB_INPUT_PORT_TYPE (&ports)[N]) {
    // The ports are tried in array order, and the first port the terminal serves as wins.
    for (DB_INPUT_PORT_TYPE port : ports) {
        if (iterm->is_used_as(port)) return port;
    }
    // Falling through means the terminal serves none of the listed ports. This is reported as an
    // internal error, and the sentinel is still returned.
    FTK_IE_UNLESS_TEXT(false, "orig_usage != DB_MAX_INPUT_PORT_TYPE");
    return DB_MAX_INPUT_PORT_TYPE;
}

// The host's arrays have room for two ports.
void ftk_lr_add(DB_INPUT_PORT_TYPE port, DB_OUTPUT_PORT_TYPE buried, DB_INPUT_PORT_TYPE* iterm_usage,
                DB_OUTPUT_PORT_TYPE* buried_oterm_type, int* num_port_usage) {
    // Each call writes the port and its buried type at the same index and then advances the count.
    // A third call in one mapping trips this check.
    FTK_IE_UNLESS(*num_port_usage < 2);
    iterm_usage[*num_port_usage] = port;
    buried_oterm_type[*num_port_usage] = buried;
    ++*num_port_usage;
}

}  // namespace

// Reads the family from the global environment, which must already exist.
FTK_LUT_RAM_CONVERSION_UTIL::FTK_LUT_RAM_CONVERSION_UTIL() {
    FITCC_ENV* fitcc_env = FITCC_ENV::s_env;
    FTK_IE_UNLESS(fitcc_env);
    const DEV_FAMILY_ENUM family = fitcc_env->get_internal_family_code();
    const FTK_LUT_RAM_LIMITS* limits = nullptr;
    // The whole table is scanned with no early exit, so if one family had two rows the last row
    // would be used.
    for (const FTK_LUT_RAM_LIMITS& entry : s_lut_ram_limits) {
        if (entry.m_family == family) limits = &entry;
    }
    // On an unsupported family the statics keep whatever values they held before.
    if (limits == nullptr) {
        FTK_IE("Bad code broke again: FTK_LUT_RAM_CONVERSION_UTIL does not support this family");
        return;
    }
    // Only these four statics depend on the family; the byteena and dataout-registered flags keep
    // their initializer values. For the second table row, the values are addresses of 5 bits, ROM
    // addresses of 5 bits, 4 secondary signals and no ena2.
    s_lutram_max_addr_width = limits->m_max_addr_width;
    s_lutrom_max_addr_width = limits->m_max_rom_addr_width;
    s_lutram_num_lsim = limits->m_num_lsim;
    s_lutram_ena2_usable = limits->m_ena2_usable;
}

// A new FSAC helper is built on each call, so repeated calls share nothing through this object.
CDB_ATOM_NODE* FTK_LUT_RAM_CONVERSION_UTIL::create_new_lutram_atom_from_ram_slice(CDB_ATOM_NODE* ram, int* port_map,
                                                                                  int width, int depth) {
    FSAC_LUT_RAM_CONVERSION_UTIL util(FITCC_ENV::s_env);
    return util.create_new_lutram_atom_from_ram_slice(ram, port_map, width, depth);
}

CDB_ATOM_NODE* FTK_LUT_RAM_CONVERSION_UTIL::create_new_hram_atom_from_ram_slice(CDB_ATOM_NODE** rams, int num_rams,
                                                                                int* port_map, int* widths) {
    FSAC_HRAM_CONVERSION_UTIL util(FITCC_ENV::s_env);
    return util.create_new_hram_atom_from_ram_slice(rams, num_rams, port_map, widths);
}

bool FTK_LUT_RAM_CONVERSION_UTIL::duplicate_lutram_datain_register(CDB_ATOM_NODE* lutram, CDB_ATOM_NODE* reg) {
    FSAC_LUT_RAM_CONVERSION_UTIL util(FITCC_ENV::s_env);
    return util.duplicate_lutram_datain_register(lutram, reg);
}

// A linear scan of the three internally registered ports.
bool FTK_LUT_RAM_CONVERSION_UTIL::lutram_iterm_port_is_internal_registered(DB_INPUT_PORT_TYPE port) {
    for (DB_INPUT_PORT_TYPE registered : s_internal_registered_ports) {
        if (port == registered) return true;
    }
    return false;
}

// The RAM must first fit: the registered-output capability must be on, and port A's address width
// must be within the ROM or RAM maximum. A 7-bit address fails against a maximum of 6.
bool FTK_LUT_RAM_CONVERSION_UTIL::is_lutram_dataout_registered_packable(CDB_ATOM_NODE* ram) {
    const bool rom = ftk_ram_is_rom(ram);
    bool ok = s_lutram_can_have_dataout_registered;
    if (ok) {
        const int address_width = cut_ram_get_address_width(ram, CDB_RAM_PORT_A);
        ok = address_width <= (rom ? s_lutrom_max_addr_width : s_lutram_max_addr_width);
    }
    const CDB_RAM_PORT_ENUM read_port = ftk_ram_read_port(ram);
    // An oversized RAM returns false here. A RAM that fits but has an unregistered read output
    // returns true here and is never counted.
    if (!ok || !ftk_ram_flag(ram, read_port, FTK_RAM_DATAOUT_REGISTERED)) return ok;
    // With more than 5 secondary signals available, the counting below cannot exceed the limit, so
    // it is skipped.
    if (s_lutram_num_lsim > 5) return true;

    // A register without its clock or clear cannot be counted, so it does not pack.
    const CDB_ATOM_ITERM* clk0 = ram->get_input_term_by_type(FTK_LR_CLK0);
    // Unless the output is clocked by clock1, the same CLK0 terminal stands for both clocks and is
    // tested twice below.
    const CDB_ATOM_ITERM* clk1 =
        ftk_ram_flag(ram, read_port, FTK_RAM_OUTPUT_CLOCK1) ? ram->get_input_term_by_type(FTK_LR_CLK1) : clk0;
    if (clk0 == nullptr || clk1 == nullptr) return false;

    // A global clock pair costs 2, otherwise 1. Then add one for any write enable, one for any
    // ena2 use, one for an output enable, and one for a global output clear. Global clock (2),
    // write enable (3), output enable (4) and global clear (5) give 5, which exceeds a limit of 4,
    // so the result is false.
    int num_lsim = ftk_lr_uses_global_setting(clk0) && ftk_lr_uses_global_setting(clk1) ? 2 : 1;
    bool write_enable = false;
    bool ena2 = false;
    for (int k = 0; k < FTK_RAM_NUM_CLOCK_ENABLES; ++k) {
        write_enable = write_enable || ftk_ram_flag(ram, CDB_RAM_PORT_A, FTK_RAM_ENA_TO_ENA0_BASE + k);
        ena2 = ena2 || ftk_ram_flag(ram, CDB_RAM_PORT_A, FTK_RAM_ENA_TO_ENA2_BASE + k);
    }
    if (write_enable) ++num_lsim;
    if (ena2) ++num_lsim;
    if (ftk_ram_flag(ram, read_port, FTK_RAM_OUTPUT_ENA_A) || ftk_ram_flag(ram, read_port, FTK_RAM_OUTPUT_ENA_B)) {
        ++num_lsim;
    }
    if (ftk_ram_flag(ram, read_port, FTK_RAM_OUTPUT_CLEAR)) {
        const DB_INPUT_PORT_TYPE clear_port =
            ftk_ram_flag(ram, read_port, FTK_RAM_OUTPUT_CLEAR1) ? FTK_LR_CLR1 : FTK_LR_CLR0;
        const CDB_ATOM_ITERM* clear = ram->get_input_term_by_type(clear_port);
        if (clear == nullptr) return false;
        if (ftk_lr_uses_global_setting(clear)) ++num_lsim;
    }
    return num_lsim <= s_lutram_num_lsim;
}

// A true return with *num_port_usage left at 0 means the terminal is simply dropped. A false
// return means the LUT-RAM cannot take it.
bool FTK_LUT_RAM_CONVERSION_UTIL::get_lutram_iterm_port_usage(CDB_ATOM_NODE* ram_atom, CDB_ATOM_ITERM* ram_iterm,
                                                              CDB_ATOM_NODE* lutram_atom,
                                                              DB_INPUT_PORT_TYPE* iterm_usage,
                                                              DB_OUTPUT_PORT_TYPE* buried_oterm_type,
                                                              int* num_port_usage) {
    FTK_IE_UNLESS(ram_atom);
    FTK_IE_UNLESS(ram_iterm);
    FTK_IE_UNLESS(lutram_atom);
    FTK_IE_UNLESS(buried_oterm_type);
    FTK_IE_UNLESS(iterm_usage);
    FTK_IE_UNLESS(num_port_usage);

    // Resets the output, so a dropped terminal reports no usage and a sentinel in slot 0.
    buried_oterm_type[0] = DB_MAX_OUTPUT_PORT_TYPE;
    *num_port_usage = 0;
    const int index = ram_iterm->get_literal_index();
    const bool rom = ftk_ram_is_rom(ram_atom);
    const int max_width = rom ? get_max_lutrom_addr_width() : get_max_lutram_addr_width();
    const int address_width = cut_ram_get_address_width(ram_atom, CDB_RAM_PORT_A);

    // Bits at or above the byte-enable mask width are unused and dropped. Only bits 0 and 1 can
    // map. With a mask width of 4, bit 3 gives false and bit 5 is dropped.
    if (ram_iterm->is_used_as(FTK_LR_BYTEENA)) {
        if (index >= cut_ram_get_byte_enable_mask_width(ram_atom)) return true;
        if (index > 1) return false;
        ftk_lr_add(FTK_LR_BYTEENA, FTK_LR_BURIED_BYTEENA, iterm_usage, buried_oterm_type, num_port_usage);
        return true;
    }
    // Only data bit 0 maps. With a data width of 2, bit 1 gives false.
    if (ram_iterm->is_used_as(FTK_LR_DATAIN)) {
        if (index >= cut_ram_get_data_width(ram_atom)) return true;
        if (index != 0) return false;
        ftk_lr_add(FTK_LR_DATAIN, FTK_LR_BURIED_DATAIN, iterm_usage, buried_oterm_type, num_port_usage);
        return true;
    }
    if (ram_iterm->is_used_as(FTK_LR_PORTA_ADDR)) {
        // Address bits beyond the RAM's own width or the family maximum are dropped. With a width
        // of 7 and a maximum of 6, bit 6 is dropped.
        if (index >= address_width || index >= max_width) return true;
        // A ROM's port A address drives the LUT-RAM's port B address. A shared address fills both
        // slots, each tagged with the port A buried type.
        if (rom) {
            ftk_lr_add(FTK_LR_PORTB_ADDR, FTK_LR_BURIED_PORTA_ADDR, iterm_usage, buried_oterm_type, num_port_usage);
        } else if (ftk_ram_flag(ram_atom, CDB_RAM_PORT_A, FTK_RAM_SHARED_ADDRESS)) {
            ftk_lr_add(FTK_LR_PORTA_ADDR, FTK_LR_BURIED_PORTA_ADDR, iterm_usage, buried_oterm_type, num_port_usage);
            ftk_lr_add(FTK_LR_PORTB_ADDR, FTK_LR_BURIED_PORTA_ADDR, iterm_usage, buried_oterm_type, num_port_usage);
        } else {
            ftk_lr_add(FTK_LR_PORTA_ADDR, FTK_LR_BURIED_PORTA_ADDR, iterm_usage, buried_oterm_type, num_port_usage);
        }
        return true;
    }
    if (ram_iterm->is_used_as(FTK_LR_PORTB_ADDR)) {
        // Port B address bits are dropped for ROMs and shared-address RAMs, because port A's bits
        // already drive port B.
        if (rom || ftk_ram_flag(ram_atom, CDB_RAM_PORT_A, FTK_RAM_SHARED_ADDRESS) ||
            index >= cut_ram_get_address_width(ram_atom, CDB_RAM_PORT_B) || index >= max_width) {
            return true;
        }
        ftk_lr_add(FTK_LR_PORTB_ADDR, FTK_LR_BURIED_PORTB_ADDR, iterm_usage, buried_oterm_type, num_port_usage);
        return true;
    }
    if (ram_iterm->is_used_as(FTK_LR_CLK0) || ram_iterm->is_used_as(FTK_LR_CLK1)) {
        // Each helper resets *num_port_usage itself before appending entries.
        perform_lutram_clock_port_map(ram_atom, ram_iterm, lutram_atom, iterm_usage, buried_oterm_type, num_port_usage);
        return true;
    }
    // The first enable port the terminal serves as decides the mapping. The helper works out which
    // one again.
    for (DB_INPUT_PORT_TYPE enable = FTK_LR_ENA0; enable <= DB_IPORT_ENA3;
         enable = static_cast<DB_INPUT_PORT_TYPE>(enable + 1)) {
        if (!ram_iterm->is_used_as(enable)) continue;
        perform_lutram_clock_enable_port_map(ram_atom, ram_iterm, lutram_atom, iterm_usage, buried_oterm_type,
                                             num_port_usage);
        return true;
    }
    if (ram_iterm->is_used_as(FTK_LR_CLR0) || ram_iterm->is_used_as(FTK_LR_CLR1)) {
        perform_lutram_clear_port_map(ram_atom, ram_iterm, lutram_atom, iterm_usage, buried_oterm_type, num_port_usage);
        return true;
    }
    // Block-RAM-only inputs are accepted and dropped. Any other input makes the conversion fail.
    for (DB_INPUT_PORT_TYPE ignored : s_ignored_ports) {
        if (ram_iterm->is_used_as(ignored)) return true;
    }
    return false;
}

void FTK_LUT_RAM_CONVERSION_UTIL::perform_lutram_clock_port_map(CDB_ATOM_NODE* ram_atom, CDB_ATOM_ITERM* ram_iterm,
                                                                CDB_ATOM_NODE* lutram_atom,
                                                                DB_INPUT_PORT_TYPE* iterm_usage,
                                                                DB_OUTPUT_PORT_TYPE* buried_oterm_type,
                                                                int* num_port_usage) {
    static const DB_INPUT_PORT_TYPE clocks[] = {FTK_LR_CLK0, FTK_LR_CLK1};
    // Decides whether the terminal is the RAM's CLK0 or CLK1.
    const DB_INPUT_PORT_TYPE orig_usage = ftk_lr_usage(ram_iterm, clocks);
    FTK_IE_UNLESS(ram_atom->is_ram());
    *num_port_usage = 0;
    const CDB_RAM_PORT_ENUM read_port = ftk_ram_read_port(ram_atom);
    const bool output_clock1 = ftk_ram_flag(ram_atom, read_port, FTK_RAM_OUTPUT_CLOCK1);

    // For a non-ROM RAM, CLK0 is the write clock, so it always drives the LUT-RAM's CLK0.
    if (orig_usage == FTK_LR_CLK0 && !ftk_ram_is_rom(ram_atom)) {
        ftk_lr_add(FTK_LR_CLK0, DB_MAX_OUTPUT_PORT_TYPE, iterm_usage, buried_oterm_type, num_port_usage);
    }
    // CLK1 is added only when both atoms register their read output and this terminal is the
    // output's clock. A RAM whose registered output uses clock0 therefore sends its CLK0 terminal
    // to both CLK0 and CLK1.
    if (ftk_ram_flag(lutram_atom, CDB_RAM_PORT_B, FTK_RAM_DATAOUT_REGISTERED) &&
        ftk_ram_flag(ram_atom, read_port, FTK_RAM_DATAOUT_REGISTERED) &&
        ((orig_usage == FTK_LR_CLK0 && !output_clock1) || (orig_usage == FTK_LR_CLK1 && output_clock1))) {
        ftk_lr_add(FTK_LR_CLK1, DB_MAX_OUTPUT_PORT_TYPE, iterm_usage, buried_oterm_type, num_port_usage);
    }
}

// Fills at most one entry. A clear that fails the test reports no usage and is dropped by the
// caller.
void FTK_LUT_RAM_CONVERSION_UTIL::perform_lutram_clear_port_map(CDB_ATOM_NODE* ram_atom, CDB_ATOM_ITERM* ram_iterm,
                                                                CDB_ATOM_NODE* lutram_atom,
                                                                DB_INPUT_PORT_TYPE* iterm_usage,
                                                                DB_OUTPUT_PORT_TYPE* buried_oterm_type,
                                                                int* num_port_usage) {
    static const DB_INPUT_PORT_TYPE clears[] = {FTK_LR_CLR0, FTK_LR_CLR1};
    const DB_INPUT_PORT_TYPE orig_usage = ftk_lr_usage(ram_iterm, clears);
    FTK_IE_UNLESS(ram_atom->is_ram());
    *num_port_usage = 0;
    const CDB_RAM_PORT_ENUM read_port = ftk_ram_read_port(ram_atom);
    const bool clear1 = ftk_ram_flag(ram_atom, read_port, FTK_RAM_OUTPUT_CLEAR1);
    // Requires a registered, cleared output on both atoms, and requires this terminal to be the
    // clear that the read port's CLEAR1 flag selects.
    if (ftk_ram_flag(lutram_atom, CDB_RAM_PORT_B, FTK_RAM_DATAOUT_REGISTERED) &&
        ftk_ram_flag(lutram_atom, CDB_RAM_PORT_B, FTK_RAM_OUTPUT_CLEAR) &&
        ftk_ram_flag(ram_atom, read_port, FTK_RAM_DATAOUT_REGISTERED) &&
        ftk_ram_flag(ram_atom, read_port, FTK_RAM_OUTPUT_CLEAR) &&
        ((orig_usage == FTK_LR_CLR0 && !clear1) || (orig_usage == FTK_LR_CLR1 && clear1))) {
        ftk_lr_add(FTK_LR_LUTRAM_ACLR, DB_MAX_OUTPUT_PORT_TYPE, iterm_usage, buried_oterm_type, num_port_usage);
    }
}

void FTK_LUT_RAM_CONVERSION_UTIL::perform_lutram_clock_enable_port_map(
    CDB_ATOM_NODE* ram_atom, CDB_ATOM_ITERM* ram_iterm, CDB_ATOM_NODE* lutram_atom, DB_INPUT_PORT_TYPE* iterm_usage,
    DB_OUTPUT_PORT_TYPE* buried_oterm_type, int* num_port_usage) {
    static const DB_INPUT_PORT_TYPE enables[] = {FTK_LR_ENA0, FTK_LR_ENA1, FTK_LR_ENA2, DB_IPORT_ENA3};
    // k runs from 0 to 3, from the enable's position among the consecutive ENA0 to ENA3 values.
    const DB_INPUT_PORT_TYPE orig_usage = ftk_lr_usage(ram_iterm, enables);
    const int k = orig_usage - FTK_LR_ENA0;
    FTK_IE_UNLESS(ram_atom->is_ram());
    *num_port_usage = 0;
    const bool rom = ftk_ram_is_rom(ram_atom);
    const CDB_RAM_PORT_ENUM read_port = ftk_ram_read_port(ram_atom);
    const bool output_clock1 = ftk_ram_flag(ram_atom, read_port, FTK_RAM_OUTPUT_CLOCK1);

    // Write enable: for non-ROM RAMs, clock enable k that is flagged to ena0 drives the LUT-RAM's
    // ENA0.
    if (!rom && ftk_ram_flag(ram_atom, CDB_RAM_PORT_A, FTK_RAM_ENA_TO_ENA0_BASE + k)) {
        ftk_lr_add(FTK_LR_ENA0, DB_MAX_OUTPUT_PORT_TYPE, iterm_usage, buried_oterm_type, num_port_usage);
    }
    // ENA1 is the output enable. It is added only when both outputs are registered and enabled,
    // and the terminal is the enable paired with the output clock (ENA0 for clock0, ENA1 for
    // clock1).
    if (ftk_ram_flag(lutram_atom, CDB_RAM_PORT_B, FTK_RAM_DATAOUT_REGISTERED) &&
        ftk_ram_flag(lutram_atom, CDB_RAM_PORT_B, FTK_RAM_OUTPUT_ENA_B) &&
        ftk_ram_flag(ram_atom, read_port, FTK_RAM_DATAOUT_REGISTERED) &&
        (ftk_ram_flag(ram_atom, read_port, FTK_RAM_OUTPUT_ENA_A) ||
         ftk_ram_flag(ram_atom, read_port, FTK_RAM_OUTPUT_ENA_B)) &&
        ((orig_usage == FTK_LR_ENA0 && !output_clock1) || (orig_usage == FTK_LR_ENA1 && output_clock1))) {
        ftk_lr_add(FTK_LR_ENA1, DB_MAX_OUTPUT_PORT_TYPE, iterm_usage, buried_oterm_type, num_port_usage);
    }
    // When ena2 is flagged but the family cannot use it, no entry is added. In that case the
    // terminal must be tied to logical VCC, or an internal error is raised.
    if (rom || !ftk_ram_flag(ram_atom, CDB_RAM_PORT_A, FTK_RAM_ENA_TO_ENA2_BASE + k)) return;
    if (s_lutram_ena2_usable) {
        ftk_lr_add(FTK_LR_ENA2, DB_MAX_OUTPUT_PORT_TYPE, iterm_usage, buried_oterm_type, num_port_usage);
    } else {
        FTK_IE_UNLESS_TEXT(ram_iterm->is_logical_vcc(),
                           "FTK_LUT_RAM_CONVERSION_UTIL:  LUTRAM uses ena2 when it is not supported");
    }
}
