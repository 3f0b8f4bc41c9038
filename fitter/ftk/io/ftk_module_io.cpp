/*
 * Builds the one FTK_MODULE_IO object that the fitter's I/O code looks up, and answers its
 * questions about I/O device elements, pad kinds and bank supplies. The constructor interns one
 * symbol per I/O device element and per pad or requirement kind, maps each element enum to its
 * index, and fills per-standard tables of VCCIO, VREF and VCCPD voltage symbols from the device's
 * default standard descriptions. The other methods turn element enums into symbols and back,
 * derive a VCCPD from a VCCIO, and build user texts for types, cells and failed placement
 * requirements. ftk_create_io_module must run once before ftk_get_io_module returns anything but
 * null.
 */
#include "fitter/ftk/io/ftk_module_io.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io_msgs.h"
#include "host/acf/acf_variables.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_family_manager.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/hdb/hdb_option.h"

namespace {

// The one module: set by ftk_create_io_module and reset to null by that object's destructor.
FTK_MODULE_IO* s_ftk_module_io = nullptr;

// Index order is the order of FTK_MODULE_IO's element symbols; the last is the bank.
const DEV_ELEMENT_ENUM s_io_dev_elements[FTK_MODULE_IO::s_io_dev_element_size] = {
    DEV_ELEMENT_IO_OE_PATH,
    DEV_ELEMENT_IO_OUTPUT_PATH,
    DEV_ELEMENT_IO_INPUT_PATH,
    DEV_ELEMENT_IO_PAD,
    DEV_ELEMENT_IO_OUTPUT_BUFFER,
    DEV_ELEMENT_IO_INPUT_BUFFER,
    DEV_ELEMENT_IO_CONFIG,
    DEV_ELEMENT_MP_DDIO_IN,
    DEV_ELEMENT_DDIO_IN,
    DEV_ELEMENT_HALF_RATE_INPUT,
    DEV_ELEMENT_INPUT_PHASE_ALIGNMENT,
    DEV_ELEMENT_READ_FIFO,
    DEV_ELEMENT_READ_FIFO_READ_CLOCK_SELECT,
    DEV_ELEMENT_IR_FIFO_USERDES,
    DEV_ELEMENT_MP_DDIO_OUT,
    DEV_ELEMENT_DDIO_OUT,
    DEV_ELEMENT_PSEUDO_DIFF_OUT,
    DEV_ELEMENT_OUTPUT_ALIGNMENT,
    DEV_ELEMENT_MP_DDIO_OE,
    DEV_ELEMENT_DDIO_OE,
    DEV_ELEMENT_OUTPUT_PHASE_ALIGNMENT,
    DEV_ELEMENT_DUTY_CYCLE_ADJUSTMENT,
    DEV_ELEMENT_DELAY_CHAIN,
    DEV_ELEMENT_FF,
    DEV_ELEMENT_IO_BANK,
};

// Kept in their own map, whose values are the positions in this array (0 and 1).
const DEV_ELEMENT_ENUM s_io_dev_elements_ignored[] = {DEV_ELEMENT_IO_CLOCK_DIVIDER, DEV_ELEMENT_DQS_CONFIG};

// Inclusive ranges of enum values that the constructor walks to fill the voltage and standard
// tables.
const int FTK_FIRST_VOLTAGE = 1;
const int FTK_LAST_VOLTAGE = 31;
const int FTK_FIRST_IO_STD = 1;
const int FTK_LAST_IO_STD = 92;

// Standards whose pads take no bank VCCIO of their own (the first one may still have
// one implied by its VCCPD), and those that take no VCCPD either.
const DEV_IO_STANDARD_ENUM s_io_stds_without_vccio[] = {
    DEV_IO_STANDARD_LVPECL,   DEV_IO_STANDARD_HCSL,     DEV_IO_STANDARD_PCML_1V2,
    DEV_IO_STANDARD_PCML_1V4, DEV_IO_STANDARD_PCML_1V5, DEV_IO_STANDARD_PCML_2V5,
};
// Each entry here is also in the list above; LVPECL is the only standard that loses its VCCIO but
// keeps a VCCPD, so it is the one that can get an implied VCCIO.
const DEV_IO_STANDARD_ENUM s_io_stds_without_vccpd[] = {
    DEV_IO_STANDARD_HCSL,     DEV_IO_STANDARD_PCML_1V2, DEV_IO_STANDARD_PCML_1V4,
    DEV_IO_STANDARD_PCML_1V5, DEV_IO_STANDARD_PCML_2V5,
};

// Ranges of standards whose input buffers VCCPD powers.
struct FTK_IO_STD_RANGE {
    // First enum value of the range, included.
    int first;
    // Last enum value of the range, also included, so {55, 55} covers the single value 55.
    int last;
};
// Read only by is_input_powered_by_vccpd, which tests the ranges in order and stops at the first
// that holds the standard.
const FTK_IO_STD_RANGE s_io_stds_input_powered_by_vccpd[] = {
    {26, 35}, {37, 38}, {41, 42}, {44, 47}, {55, 55}, {59, 62}, {64, 66}, {68, 77},
};

// VCCIO voltages that are their own VCCPD; every other VCCIO needs the default.
const DEV_VOLTAGE_ENUM s_self_powered_vccio[] = {DEV_VOLTAGE_3V0, DEV_VOLTAGE_3V3};
// The VCCPD that get_vccpd_for_vccio gives every VCCIO outside s_self_powered_vccio.
const DEV_VOLTAGE_ENUM s_default_vccpd = DEV_VOLTAGE_2V5;

// The only families for which get_vccpd_for_vccio accepts the device; any other raises an internal
// error.
const DEV_FAMILY_ENUM s_io_families[] = {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL};

// Linear search of a fixed array; N comes from the array type, so a table grows without any count
// to keep in step.
template <class T, size_t N>
bool ftk_io_table_has(const T (&table)[N], T value) {
    for (const T& entry : table)
        if (entry == value) return true;
    return false;
}

// One row of user_type_description's table, keyed by a member pointer so that one static table
// serves whichever module object holds the interned symbols.
struct FTK_TYPE_DESCRIPTION {
    // Member of the module that holds the symbol the row matches.
    FPP_SYMBOL FTK_MODULE_IO::*type;
    // Text copied into the caller's string on a match.
    const char* text;
    // What user_type_description returns on a match; the SE_IO row gives its text but returns
    // false.
    bool result;
};

// First match wins.
const FTK_TYPE_DESCRIPTION s_type_descriptions[] = {
    {&FTK_MODULE_IO::IO_CLUSTER, "pin", true},
    {&FTK_MODULE_IO::SE_IO, "single-ended", false},
    {&FTK_MODULE_IO::NEGATIVE_PAD, "negative pad", true},
    {&FTK_MODULE_IO::NEGATIVE_OBUF, "negative i/o output buffer", true},
    {&FTK_MODULE_IO::OCT_RZQ_PAD, "RZQ pin", true},
    {&FTK_MODULE_IO::DIFF_IO_IN, "differential input", true},
    {&FTK_MODULE_IO::DIFF_IO_OUT, "differential output", true},
    {&FTK_MODULE_IO::HALF_RATE, "half-rate", true},
    {&FTK_MODULE_IO::FULL_RATE, "full-rate", true},
    {&FTK_MODULE_IO::OUT_FF, "I/O output register", true},
    {&FTK_MODULE_IO::OUT_2X_FF, "2X I/O output register", true},
    {&FTK_MODULE_IO::OE_2X_FF, "2X I/O output enable register", true},
    {&FTK_MODULE_IO::VCCIO, "Vccio", true},
    {&FTK_MODULE_IO::VREF, "Vref", true},
    {&FTK_MODULE_IO::PSEUDO_DIFF_IO_OUT, "pseudo-differential output", true},
    {&FTK_MODULE_IO::T1, "T1 delay chain", true},
    {&FTK_MODULE_IO::T7, "T7 delay chain", true},
    {&FTK_MODULE_IO::T8, "T8 delay chain", true},
    {&FTK_MODULE_IO::T9, "T9 delay chain", true},
    {&FTK_MODULE_IO::T10, "T10 delay chain", true},
    {&FTK_MODULE_IO::T11, "T11 delay chain", true},
    {&FTK_MODULE_IO::TRF, "Trf delay chain", true},
};

// The symbol members interned from their own texts, in creation order; the GPIO_HSSI
// banner comes between LVDS and GPIO_HSSI.
struct FTK_NAMED_SYMBOL {
    // Member that receives the interned symbol.
    FPP_SYMBOL FTK_MODULE_IO::*member;
    // Text interned into that member.
    const char* text;
};

// Interned by the constructor before the banner; the split into two tables only keeps the banner
// at its place among the symbols.
const FTK_NAMED_SYMBOL s_symbols_before_banner[] = {
    {&FTK_MODULE_IO::TYPE, "TYPE"},
    {&FTK_MODULE_IO::IO_CLUSTER, "IO_CLUSTER"},
    {&FTK_MODULE_IO::CLKMUX_GROUP, "CLKMUX_GROUP"},
    {&FTK_MODULE_IO::PLL_REFCLK_SELECT, "PLL_REFCLK_SELECT"},
    {&FTK_MODULE_IO::PLL_REFCLK_SELECT_N, "PLL_REFCLK_SELECT_N"},
    {&FTK_MODULE_IO::SE_IO, "SE_IO"},
    {&FTK_MODULE_IO::DIFF_IO_IN, "DIFF_IO_IN"},
    {&FTK_MODULE_IO::DIFF_IO_OUT, "DIFF_IO_OUT"},
    {&FTK_MODULE_IO::NEGATIVE_PAD, "NEGATIVE_PAD"},
    {&FTK_MODULE_IO::NEGATIVE_OBUF, "NEGATIVE_OBUF"},
    {&FTK_MODULE_IO::PSEUDO_DIFF_IO_OUT, "PSEUDO_DIFF_IO_OUT"},
    {&FTK_MODULE_IO::GPIO, "GPIO"},
    {&FTK_MODULE_IO::HSSI, "HSSI"},
    {&FTK_MODULE_IO::HSSI_REFCLK, "HSSI_REFCLK"},
    {&FTK_MODULE_IO::LVDS, "LVDS"},
};

// Interned by the constructor after the banner, continuing the creation order.
const FTK_NAMED_SYMBOL s_symbols_after_banner[] = {
    {&FTK_MODULE_IO::GPIO_HSSI, "GPIO_HSSI"},
    {&FTK_MODULE_IO::BONDED_IO_PAD, "BONDED_IO_PAD"},
    {&FTK_MODULE_IO::NEGATIVE_PAD, "NEGATIVE_PAD"},
    {&FTK_MODULE_IO::OCT_RZQ_PAD, "OCT_RZQ_PAD"},
    {&FTK_MODULE_IO::PROGRAMMING_PAD, "PROGRAMMING_PAD"},
    {&FTK_MODULE_IO::DUAL_PURPOSE_PROGRAMMING_PAD, "DUAL_PURPOSE_PROGRAMMING_PAD"},
    {&FTK_MODULE_IO::JTAG_PAD, "JTAG_PAD"},
    {&FTK_MODULE_IO::HALF_RATE, "HALF_RATE"},
    {&FTK_MODULE_IO::FULL_RATE, "FULL_RATE"},
    {&FTK_MODULE_IO::OE_FF, "OE_FF"},
    {&FTK_MODULE_IO::OUT_FF, "OUT_FF"},
    {&FTK_MODULE_IO::OUT_2X_FF, "OUT_2X_FF"},
    {&FTK_MODULE_IO::OE_2X_FF, "OE_2X_FF"},
    {&FTK_MODULE_IO::T1, "T1"},
    {&FTK_MODULE_IO::T7, "T7"},
    {&FTK_MODULE_IO::T8, "T8"},
    {&FTK_MODULE_IO::T9, "T9"},
    {&FTK_MODULE_IO::T10, "T10"},
    {&FTK_MODULE_IO::T11, "T11"},
    {&FTK_MODULE_IO::TRF, "TRF"},
    {&FTK_MODULE_IO::OCT_LOGIC_BLOCK, "OCT_LOGIC_BLOCK"},
    {&FTK_MODULE_IO::OCT_CAL_BLOCK, "OCT_CAL_BLOCK"},
    {&FTK_MODULE_IO::IOSTD, "IOSTD"},
    {&FTK_MODULE_IO::VCCIO, "VCCIO"},
    {&FTK_MODULE_IO::VREF, "VREF"},
    {&FTK_MODULE_IO::VCCPD, "VCCPD"},
    {&FTK_MODULE_IO::VCCPD_GROUP, "VCCPD_GROUP"},
    {&FTK_MODULE_IO::HSSI_TX_CHANNEL_CLUSTER, "HSSI_TX_CHANNEL_CLUSTER"},
    {&FTK_MODULE_IO::HSSI_RX_CHANNEL_CLUSTER, "HSSI_RX_CHANNEL_CLUSTER"},
    {&FTK_MODULE_IO::HSSI_TX_ATT_CHANNEL_CLUSTER, "HSSI_TX_ATT_CHANNEL_CLUSTER"},
    {&FTK_MODULE_IO::HSSI_RX_ATT_CHANNEL_CLUSTER, "HSSI_RX_ATT_CHANNEL_CLUSTER"},
    {&FTK_MODULE_IO::HSSI_REFCLK_CLUSTER, "HSSI_REFCLK_CLUSTER"},
    {&FTK_MODULE_IO::OPORT_BUFFEROUT, "OPORT_BUFFEROUT"},
};

// The element-symbol members, in the order of s_io_dev_elements.
FPP_SYMBOL FTK_MODULE_IO::* const s_element_symbol_members[FTK_MODULE_IO::s_io_dev_element_size] = {
    &FTK_MODULE_IO::IO_OE_PATH,
    &FTK_MODULE_IO::IO_OUTPUT_PATH,
    &FTK_MODULE_IO::IO_INPUT_PATH,
    &FTK_MODULE_IO::IO_PAD,
    &FTK_MODULE_IO::IO_OUTPUT_BUFFER,
    &FTK_MODULE_IO::IO_INPUT_BUFFER,
    &FTK_MODULE_IO::IO_CONFIG,
    &FTK_MODULE_IO::MP_DDIO_IN,
    &FTK_MODULE_IO::DDIO_IN,
    &FTK_MODULE_IO::HALF_RATE_INPUT,
    &FTK_MODULE_IO::INPUT_PHASE_ALIGNMENT,
    &FTK_MODULE_IO::READ_FIFO,
    &FTK_MODULE_IO::READ_FIFO_READ_CLOCK_SELECT,
    &FTK_MODULE_IO::IR_FIFO_USERDES,
    &FTK_MODULE_IO::MP_DDIO_OUT,
    &FTK_MODULE_IO::DDIO_OUT,
    &FTK_MODULE_IO::PSEUDO_DIFF_OUT,
    &FTK_MODULE_IO::OUTPUT_ALIGNMENT,
    &FTK_MODULE_IO::MP_DDIO_OE,
    &FTK_MODULE_IO::DDIO_OE,
    &FTK_MODULE_IO::OUTPUT_PHASE_ALIGNMENT,
    &FTK_MODULE_IO::DUTY_CYCLE_ADJUSTMENT,
    &FTK_MODULE_IO::DELAY_CHAIN,
    &FTK_MODULE_IO::FF,
    &FTK_MODULE_IO::IO_BANK,
};

// Owner text passed to each ftk_hack_banner call in this file.
const char* const FTK_IO_BANNER_OWNER = "the I/O team";

// Passed by reference to ftk_hack_banner, one flag per banner; as namespace-scope values they
// outlive any module object, so a second module in the same process sees the flags as the first
// left them.
bool s_io_std_banner_shown = false;
bool s_gpio_hssi_banner_shown = false;
bool s_vccpd_input_banner_shown = false;

}  // namespace

// Null before ftk_create_io_module has run and again once the created module is destroyed.
FTK_MODULE_IO* ftk_get_io_module() { return s_ftk_module_io; }

// Raises an internal error when a module already exists, so only one can be live at a time.
FTK_MODULE_IO* ftk_create_io_module() {
    FTK_IE_UNLESS(s_ftk_module_io == NULL);
    s_ftk_module_io = new FTK_MODULE_IO();
    FTK_IE_UNLESS(s_ftk_module_io != NULL);
    return s_ftk_module_io;
}

// Every symbol starts as FPP_NULL and is filled in the body, element symbols first, then the named
// ones.
FTK_MODULE_IO::FTK_MODULE_IO()
    : TYPE(FPP_NULL),
      IO_CLUSTER(FPP_NULL),
      CLKMUX_GROUP(FPP_NULL),
      PLL_REFCLK_SELECT(FPP_NULL),
      PLL_REFCLK_SELECT_N(FPP_NULL),
      IO_OE_PATH(FPP_NULL),
      IO_OUTPUT_PATH(FPP_NULL),
      IO_INPUT_PATH(FPP_NULL),
      IO_PAD(FPP_NULL),
      IO_OUTPUT_BUFFER(FPP_NULL),
      IO_INPUT_BUFFER(FPP_NULL),
      IO_CONFIG(FPP_NULL),
      MP_DDIO_IN(FPP_NULL),
      DDIO_IN(FPP_NULL),
      HALF_RATE_INPUT(FPP_NULL),
      INPUT_PHASE_ALIGNMENT(FPP_NULL),
      READ_FIFO(FPP_NULL),
      READ_FIFO_READ_CLOCK_SELECT(FPP_NULL),
      IR_FIFO_USERDES(FPP_NULL),
      MP_DDIO_OUT(FPP_NULL),
      DDIO_OUT(FPP_NULL),
      PSEUDO_DIFF_OUT(FPP_NULL),
      OUTPUT_ALIGNMENT(FPP_NULL),
      MP_DDIO_OE(FPP_NULL),
      DDIO_OE(FPP_NULL),
      OUTPUT_PHASE_ALIGNMENT(FPP_NULL),
      DUTY_CYCLE_ADJUSTMENT(FPP_NULL),
      DELAY_CHAIN(FPP_NULL),
      FF(FPP_NULL),
      OPORT_BUFFEROUT(FPP_NULL),
      IO_BANK(FPP_NULL),
      VCCPD_GROUP(FPP_NULL),
      SE_IO(FPP_NULL),
      DIFF_IO_IN(FPP_NULL),
      DIFF_IO_OUT(FPP_NULL),
      NEGATIVE_PAD(FPP_NULL),
      NEGATIVE_OBUF(FPP_NULL),
      PSEUDO_DIFF_IO_OUT(FPP_NULL),
      GPIO(FPP_NULL),
      HSSI(FPP_NULL),
      HSSI_REFCLK(FPP_NULL),
      LVDS(FPP_NULL),
      GPIO_HSSI(FPP_NULL),
      BONDED_IO_PAD(FPP_NULL),
      OCT_RZQ_PAD(FPP_NULL),
      PROGRAMMING_PAD(FPP_NULL),
      DUAL_PURPOSE_PROGRAMMING_PAD(FPP_NULL),
      JTAG_PAD(FPP_NULL),
      HALF_RATE(FPP_NULL),
      FULL_RATE(FPP_NULL),
      OE_FF(FPP_NULL),
      OUT_FF(FPP_NULL),
      OUT_2X_FF(FPP_NULL),
      OE_2X_FF(FPP_NULL),
      T1(FPP_NULL),
      T7(FPP_NULL),
      T8(FPP_NULL),
      T9(FPP_NULL),
      T10(FPP_NULL),
      T11(FPP_NULL),
      TRF(FPP_NULL),
      OCT_LOGIC_BLOCK(FPP_NULL),
      OCT_CAL_BLOCK(FPP_NULL),
      IOSTD(FPP_NULL),
      VCCIO(FPP_NULL),
      VREF(FPP_NULL),
      VCCPD(FPP_NULL),
      HSSI_TX_CHANNEL_CLUSTER(FPP_NULL),
      HSSI_RX_CHANNEL_CLUSTER(FPP_NULL),
      HSSI_TX_ATT_CHANNEL_CLUSTER(FPP_NULL),
      HSSI_RX_ATT_CHANNEL_CLUSTER(FPP_NULL),
      HSSI_REFCLK_CLUSTER(FPP_NULL),
      m_vpr_io_moves_enabled(false),
      m_fio_mgr(nullptr),
      m_clocks_module(nullptr),
      m_num_move_place_calls(0),
      m_num_move_place_failures(0),
      m_num_move_unplace_calls(0),
      m_num_skipped_pad_atoms(0),
      m_skip_fpp_vccio_checking_for_inputs(false) {
    // Both switches come from cfg and default to off.
    m_debug = cfg_is_on("ftk_module_io_debug", false);
    m_skip_fpp_vccio_checking_for_inputs = cfg_is_on("skip_fpp_vccio_checking_for_inputs", false);

    // The basic info is fetched and checked here but kept only in a local.
    DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(dev_device != NULL);
    DEV_BASIC_INFO* basic_info = dev_device->get_basic_info();
    FTK_IE_UNLESS(basic_info != NULL);

    m_fio_mgr = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(m_fio_mgr != NULL);

    // The answer is cached for the whole process by ftk_are_vpr_io_moves_enabled.
    m_vpr_io_moves_enabled = ftk_are_vpr_io_moves_enabled();
    ftk_msg_debug("FTK_MODULE_IO --> I/O moves will be %s in VPR", m_vpr_io_moves_enabled ? "Enabled" : "Disabled");

    // A new module must start with empty pad maps.
    FTK_IE_UNLESS(m_pad_to_io_loc_map.size() == 0);
    FTK_IE_UNLESS(m_pad_atom_id_to_cell_hash.size() == 0);
    m_io_dev_element_index_map.clear();
    m_io_dev_element_ignored_map.clear();

    // The index map and m_io_dev_element_symbols are filled side by side, so index i means
    // s_io_dev_elements[i] in both; each symbol is interned from the element's debug string, which
    // must not be empty.
    for (int i = 0; i < s_io_dev_element_size; ++i) {
        m_io_dev_element_index_map[s_io_dev_elements[i]] = i;
        const std::string element_name = dstr_get_debug_string(s_io_dev_elements[i]);
        FTK_IE_UNLESS_TEXT(!element_name.empty(), "element_name != NULL");
        m_io_dev_element_symbols[i] = ftk_symbol(element_name);
    }
    // Values are positions in s_io_dev_elements_ignored, 0 and 1.
    for (int j = 0; j < static_cast<int>(std::size(s_io_dev_elements_ignored)); ++j)
        m_io_dev_element_ignored_map[s_io_dev_elements_ignored[j]] = j;

    // s_voltage_symbols is indexed by voltage enum value 1 through 31, each symbol interned from
    // the voltage's user string; no entry below 1 is written here.
    for (int v = FTK_FIRST_VOLTAGE; v <= FTK_LAST_VOLTAGE; ++v)
        s_voltage_symbols[v] = FPP_SYMBOL::get_or_create(dstr_get_user_string(static_cast<DEV_VOLTAGE_ENUM>(v)));

    // Needs s_voltage_symbols filled first, since the standard tables copy symbols from it.
    for (int s = FTK_FIRST_IO_STD; s <= FTK_LAST_IO_STD; ++s)
        initialize_io_std_tables(static_cast<DEV_IO_STANDARD_ENUM>(s));

    // Counters reset in the body as well as in the initialiser list.
    m_num_move_place_calls = 0;
    m_num_move_place_failures = 0;
    m_num_move_unplace_calls = 0;

    // Must follow the index-map loop above, because get_symbol_by_dev_element_enum raises an
    // internal error for any enum not yet in that map; the member table is in the same order, so
    // the last entry, IO_BANK, gets DEV_ELEMENT_IO_BANK's symbol.
    for (int i = 0; i < s_io_dev_element_size; ++i)
        this->*s_element_symbol_members[i] = get_symbol_by_dev_element_enum(s_io_dev_elements[i]);

    for (const FTK_NAMED_SYMBOL& named : s_symbols_before_banner) this->*named.member = ftk_symbol(named.text);
    // Banner placed between the two symbol tables, after LVDS and before GPIO_HSSI.
    ftk_hack_banner(s_gpio_hssi_banner_shown, "ftk_module_io.cpp", __LINE__, FTK_IO_BANNER_OWNER,
                    "a pad kind of its own for general-purpose pins in transceiver banks");
    for (const FTK_NAMED_SYMBOL& named : s_symbols_after_banner) this->*named.member = ftk_symbol(named.text);
}

// Fills the symbol, description and three supply entries of one standard; with no default
// description all three supplies stay FPP_NULL. Otherwise VCCIO starts as the description's
// voltage, VCCPD is derived from that voltage, and the VCCIO may then be dropped and restored as
// implied. Example: LVPECL whose voltage is 3V0 gets VCCPD 3V0 from get_vccpd_for_vccio, loses its
// VCCIO, then gets 3V0 back as an implied VCCIO; at any voltage outside s_self_powered_vccio its
// VCCPD is 2V5 and its VCCIO stays FPP_NULL.
void FTK_MODULE_IO::initialize_io_std_tables(DEV_IO_STANDARD_ENUM io_std) {
    const FPP_SYMBOL io_std_symbol = FPP_SYMBOL::get_or_create(dstr_get_debug_string(io_std));
    s_io_std_symbols[io_std] = io_std_symbol;
    // The description is keyed by the standard's symbol, which lets user_error_requirement find it
    // from a requirement value.
    std::string& description = s_io_std_descriptions[io_std_symbol];
    description = dstr_get_user_string(io_std);

    // A module built for an earlier compile may have left another device's voltages.
    s_vccio_for_std[io_std] = FPP_NULL;
    s_vref_for_std[io_std] = FPP_NULL;
    s_vccpd_for_std[io_std] = FPP_NULL;

    // No default description means no supplies, leaving the three entries at FPP_NULL from the
    // reset above.
    const DEV_IO_STANDARD_DESC* desc = m_pad_info->get_default_desc_for_io_standard(io_std);
    if (desc == nullptr) return;
    const DEV_VOLTAGE_ENUM voltage = desc->get_voltage_enum();
    // The supply voltage is read from get_voltage_enum; a description that also sets a VIO voltage
    // raises an internal error.
    FTK_IE_UNLESS(desc->get_vio_voltage_enum() == DEV_VOLTAGE_INVALID);
    s_vccio_for_std[io_std] = s_voltage_symbols[voltage];
    const DEV_VOLTAGE_ENUM vref = desc->get_vref_voltage_enum();
    // An invalid VREF voltage leaves the standard without a VREF.
    s_vref_for_std[io_std] = vref == DEV_VOLTAGE_INVALID ? FPP_NULL : s_voltage_symbols[vref];

    // Raised for each standard that has a default description.
    ftk_hack_banner(s_io_std_banner_shown, "ftk_module_io.cpp", __LINE__, FTK_IO_BANNER_OWNER,
                    "device data that gives each I/O standard its bank supplies");
    // Uses the description's voltage, which is why VCCPD is set before the VCCIO entry is cleared
    // below.
    if (!ftk_io_table_has(s_io_stds_without_vccpd, io_std))
        s_vccpd_for_std[io_std] = s_voltage_symbols[get_vccpd_for_vccio(voltage)];
    // Runs after VCCPD is derived, so a standard without VCCIO still gets a VCCPD from its
    // voltage.
    if (ftk_io_table_has(s_io_stds_without_vccio, io_std)) s_vccio_for_std[io_std] = FPP_NULL;

    // Reference into the table, so it reflects the VCCPD just stored.
    const FPP_SYMBOL& vccpd = s_vccpd_for_std[io_std];
    // An empty VCCIO takes the VCCPD's value when that VCCPD is one of the self-powered voltages;
    // the first match ends the search.
    if (s_vccio_for_std[io_std] == FPP_NULL) {
        for (DEV_VOLTAGE_ENUM self_powered : s_self_powered_vccio) {
            if (vccpd != s_voltage_symbols[self_powered]) continue;
            s_vccio_for_std[io_std] = vccpd;
            if (m_debug)
                ftk_msg_debug("Setting implied VCCIO: %s for IOSTD: %s", s_vccio_for_std[io_std].cname(),
                              description.c_str());
            break;
        }
    }
    // One summary per standard when debug is on, shown after the implied VCCIO has been applied.
    if (m_debug)
        ftk_msg_debug("IOSTD: %s\n\tVCCIO: %s\n\tVREF: %s\n\tVCCPD: %s\n", description.c_str(),
                      s_vccio_for_std[io_std].cname(), s_vref_for_std[io_std].cname(), vccpd.cname());
}

// Only the registered module clears the pointer, so destroying any other object leaves
// ftk_get_io_module's answer as it was.
FTK_MODULE_IO::~FTK_MODULE_IO() {
    // The next compile in this process builds its own module.
    if (s_ftk_module_io == this) s_ftk_module_io = nullptr;
}

// One static string shared by every call.
const std::string& FTK_MODULE_IO::name() const {
    static const std::string s_name("FTK_MODULE_IO");
    return s_name;
}

// Finds the element's index in the index map and returns the symbol at that index; an enum missing
// from s_io_dev_elements prints a debug line and raises an internal error.
const FPP_SYMBOL& FTK_MODULE_IO::get_symbol_by_dev_element_enum(DEV_ELEMENT_ENUM element) const {
    const FTK_ELEMENT_INDEX_MAP::const_iterator it = m_io_dev_element_index_map.find(element);
    if (it == m_io_dev_element_index_map.end()) {
        ftk_msg_debug("Error: Can't look up an FPP symbol for dev element %s", dstr_get_debug_string(element).c_str());
        FTK_IE("Error looking up DEV_ELEMENT_ENUM symbol when building composite I/O.  Add to table "
               "'s_io_dev_elements' in ftk_module_io");
    }
    const int type_idx = it->second;
    FTK_IE_UNLESS(type_idx >= 0 && type_idx < s_io_dev_element_size);
    return m_io_dev_element_symbols[type_idx];
}

// Reverse of get_symbol_by_dev_element_enum by linear search over the element symbols; returns the
// first element whose symbol matches, and DEV_ELEMENT_INVALID when none does.
DEV_ELEMENT_ENUM FTK_MODULE_IO::get_dev_element_by_symbol(const FPP_SYMBOL& symbol) const {
    for (int i = 0; i < s_io_dev_element_size; ++i) {
        if (m_io_dev_element_symbols[i] != symbol) continue;
        const DEV_ELEMENT_ENUM dev_enum = s_io_dev_elements[i];
        FTK_IE_UNLESS(dev_enum != DEV_ELEMENT_INVALID);
        return dev_enum;
    }
    return DEV_ELEMENT_INVALID;
}

// True when the standard's enum value falls in one of the inclusive ranges; the banner call comes
// first on every call.
bool FTK_MODULE_IO::is_input_powered_by_vccpd(DEV_IO_STANDARD_ENUM io_std) const {
    ftk_hack_banner(s_vccpd_input_banner_shown, "ftk_module_io.cpp", __LINE__, FTK_IO_BANNER_OWNER,
                    "device data that says which input buffers VCCPD powers");
    for (const FTK_IO_STD_RANGE& range : s_io_stds_input_powered_by_vccpd)
        if (io_std >= range.first && io_std <= range.last) return true;
    return false;
}

// Each supported family maps 3V0 to 3V0 and 3V3 to 3V3, and every other VCCIO to 2V5; for example
// a 1V8 VCCIO gives 2V5.
DEV_VOLTAGE_ENUM FTK_MODULE_IO::get_vccpd_for_vccio(DEV_VOLTAGE_ENUM vccio) const {
    const DEV_FAMILY_ENUM user_family = m_dev_basic_info->get_family_enum();
    FTK_IE_UNLESS_TEXT(ftk_io_table_has(s_io_families, user_family),
                       "(user_family == DEV_FAMILY_TORVIK) || (user_family == DEV_FAMILY_DRALEN) || "
                       "(user_family == DEV_FAMILY_MIRTEL)");
    return ftk_io_table_has(s_self_powered_vccio, vccio) ? vccio : s_default_vccpd;
}

// Computed on the first call only. The placer option is read only for families with the VPR
// I/O-move trait; the cfg switch, on by default, can only turn the result off.
bool ftk_are_vpr_io_moves_enabled() {
    // With its setting, read once per process on purpose: every compile of the process keeps it.
    static const bool s_enabled = [] {
        FITCC_ENV* env = FITCC_ENV::get_env();
        FTK_IE_UNLESS(env != NULL);
        const DEV_FAMILY_ENUM family_enum = env->get_base_family_code();
        FTK_IE_UNLESS((DEV_FAMILY_INVALID < family_enum) && (family_enum < DEV_FAMILY_MAX));

        bool result = false;
        if (DEV_FAMILY_MANAGER().test_trait_of(family_enum, DEV_FAMILY_TRAIT_HAS_VPR_IO_MOVES)) {
            CMP_FACADE* cmp = env->get_cmp();
            FTK_IE_UNLESS(cmp != 0);
            const CMP_PROJECT_OPTIONS* cmp_action_pt_inst = cmp->get_option_interface();
            FTK_IE_UNLESS(cmp_action_pt_inst != 0);
            const HDB_BOOL_OPTION* bool_option =
                HDB_BOOL_OPTION::get_bool_option(cmp_action_pt_inst, ACF_PLACER_IO_MOVES);
            FTK_IE_UNLESS(bool_option != NULL);
            result = HDB_OPTION::parse_on_off_value(bool_option->get_value_str());
        }
        if (!cfg_is_on("ftk_unlock_ios_for_vpr", true)) result = false;
        return result;
    }();
    return s_enabled;
}

// The type table is searched first and gives its own return value; an element symbol then gives
// the element's user string and true. For any other type it returns false and leaves text
// untouched.
bool FTK_MODULE_IO::user_type_description(FPP_SYMBOL type, std::string& text) {
    for (const FTK_TYPE_DESCRIPTION& description : s_type_descriptions) {
        if (type != this->*description.type) continue;
        text = description.text;
        return description.result;
    }
    for (int i = 0; i < s_io_dev_element_size; ++i) {
        if (m_io_dev_element_symbols[i] != type) continue;
        const DEV_ELEMENT_ENUM dev_enum = s_io_dev_elements[i];
        FTK_IE_UNLESS(dev_enum != DEV_ELEMENT_INVALID);
        std::string temp_name;
        FTK_IE_UNLESS(get_user_string(dev_enum, temp_name));
        text = temp_name;
        return true;
    }
    return false;
}

// An IO_CLUSTER with a positive pad is named by that pad; every other cell, or a cluster with no
// pads, uses the base module's description.
std::string FTK_MODULE_IO::user_cell_description(const FPP_CELL* cell) {
    if (cell->type() == IO_CLUSTER) {
        const FPP_CELL* pad_cell = get_pos_pad_io_cell(cell);
        if (pad_cell != nullptr) return "pin " + pad_cell->name();
    }
    return FTK_MODULE::user_cell_description(cell);
}

// Splits an IO_CLUSTER's IO_PAD children into positive and negative; either out-pointer may be
// null. No pads gives null for both, and a single pad is positive whatever its requirements. With
// several, the last pad carrying NEGATIVE_PAD is negative and the last without it is positive;
// when every pad carries it, the positive one stays the first pad.
void FTK_MODULE_IO::get_pad_io_cells(const FPP_CELL* io_cluster_cell, FPP_CELL** pos_pad, FPP_CELL** neg_pad) const {
    FTK_IE_UNLESS(io_cluster_cell->type() == IO_CLUSTER);
    const std::vector<FPP_CELL*> pads = io_cluster_cell->children(IO_PAD);
    FPP_CELL* pos = nullptr;
    FPP_CELL* neg = nullptr;
    if (pads.size() == 1) {
        pos = pads.front();
    } else if (pads.size() > 1) {
        pos = pads.front();
        for (FPP_CELL* pad : pads) {
            if (pad->has_requirement(NEGATIVE_PAD))
                neg = pad;
            else
                pos = pad;
        }
    }
    if (pos_pad != nullptr) *pos_pad = pos;
    if (neg_pad != nullptr) *neg_pad = neg;
}

// Raises an internal error when the pad chosen as positive carries NEGATIVE_PAD, as with a lone
// negative pad; returns null when the cluster has no pads.
FPP_CELL* FTK_MODULE_IO::get_pos_pad_io_cell(const FPP_CELL* io_cluster_cell) const {
    FTK_IE_UNLESS(io_cluster_cell->type() == IO_CLUSTER);
    FPP_CELL* pos_pad = nullptr;
    get_pad_io_cells(io_cluster_cell, &pos_pad, nullptr);
    if (pos_pad != nullptr && pos_pad->has_requirement(NEGATIVE_PAD))
        FTK_IE("Couldn't lookup positive pad cell from an IO_CLUSTER cell");
    return pos_pad;
}

// Returns the message for a failed requirement, or null. Setting *handled and returning null marks
// the failure as needing no message; returning null without setting it leaves the caller's flag as
// it came.
MSG_POST* FTK_MODULE_IO::user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code,
                                                bool* handled) {
    const FPP_SYMBOL name = requirement.name();
    const FPP_SYMBOL value = requirement.value();
    const FPP_SYMBOL type = cell->type();
    const FPP_CELL* cluster = cell->ancestor(IO_CLUSTER);

    if (type == IO_CLUSTER) {
        // A cluster that cannot offer a differential or single-ended pin gets no message of its
        // own.
        if (code == FPP_REQUIREMENT::CODE_NOT_OFFERED) {
            if (name == DIFF_IO_IN || name == DIFF_IO_OUT || name == SE_IO) {
                *handled = true;
                return nullptr;
            }
            if (name == NEGATIVE_PAD) return MSG_FTK::E::FTK_IO_NO_NEGATIVE();
        }
        // For these requirement kinds a message is always produced below; for TYPE, only when some
        // child of the cluster has the required type.
        const bool pin_kind = name == DIFF_IO_IN || name == DIFF_IO_OUT || name == SE_IO || name == BONDED_IO_PAD ||
                              name == NEGATIVE_PAD || name == GPIO_HSSI || name == GPIO;
        const bool diff_in = cluster->has_requirement(DIFF_IO_IN);
        const bool diff_out = cluster->has_requirement(DIFF_IO_OUT);
        const bool pseudo_diff_out = cluster->has_requirement(PSEUDO_DIFF_IO_OUT);
        if (pin_kind || name == TYPE) {
            bool found = pin_kind;
            bool has_input_buffer = false;
            bool has_output_buffer = false;
            for (const FPP_CELL* child : cluster->children(FPP_NULL)) {
                if (child->type() == value) found = true;
                if (child->type() == IO_INPUT_BUFFER) has_input_buffer = true;
                if (child->type() == IO_OUTPUT_BUFFER) has_output_buffer = true;
            }
            if (found) {
                const char* pin = "";
                // The pin text is chosen in order: differential input, then differential output,
                // then the presence of input and output buffers; a cluster with neither buffer
                // raises an internal error.
                if (diff_in)
                    pin = pseudo_diff_out ? "differential input with pseudo-differential output" : "differential input";
                else if (diff_out)
                    pin = "differential output";
                else if (has_input_buffer)
                    pin = has_output_buffer ? "single-ended bidirectional" : "single-ended input";
                else if (has_output_buffer)
                    pin = "single-ended output";
                else
                    FTK_IE("weird IO");
                return MSG_FTK::E::FTK_IO_NONE(pin);
            }
        }
        // These two checks run only when no pin message was returned above.
        if (name == PROGRAMMING_PAD) return MSG_FTK::E::FTK_IO_NONE("programming");
        if (name == JTAG_PAD) return MSG_FTK::E::FTK_IO_NONE("jtag");
    } else {
        // On cells other than clusters, negative and differential requirement failures get no
        // message of their own.
        if (name == NEGATIVE_PAD || name == NEGATIVE_OBUF || name == DIFF_IO_IN || name == DIFF_IO_OUT) {
            *handled = true;
            return nullptr;
        }
        // Matches only when the requirement name is the delay-chain element symbol; the message
        // names it by that element's user string.
        if (get_dev_element_by_symbol(name) == DEV_ELEMENT_DELAY_CHAIN) {
            std::string subcomponent;
            user_type_description(name, subcomponent);
            return MSG_FTK_MODULE_IO::E::NOT_ENOUGH_OF_IO_SUBCOMPONENT(subcomponent.c_str());
        }
    }

    // Voltage failures on any cell type report the requirement name and the voltage value as
    // texts.
    if (name == VCCIO || name == VREF)
        return MSG_FTK_MODULE_IO::E::INCOMPATIBLE_IO_VOLTAGE(name.cname(), value.cname());
    // A standard with no description yields no message and falls through to null.
    if (name == IOSTD) {
        const std::string& description = s_io_std_descriptions[value];
        if (!description.empty()) return MSG_FTK_MODULE_IO::E::INCOMPATIBLE_IO_STANDARD(description.c_str());
    }
    // Any other failure leaves the message to the caller, with *handled unchanged.
    return nullptr;
}
