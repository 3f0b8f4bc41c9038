/*
 * Holds the memory-interface module. It interns the symbols of DLL, leveling, DQS logic and
 * hard-PHY blocks, builds their placement-device locations, and answers questions relating DQ
 * pins, DQS pads and DQS logic blocks. The constructor reads config switches, picks a family
 * architecture object, builds the pad maps and then interns symbols through the member-pointer
 * tables below. create_device adds locations in a fixed order; cleanup_device drops the per-device
 * vectors, maps and index, while the pad maps stay for the module's life. File-level pointers hold
 * the single MINT module and the single PHY clock module, and the PHY clock module can be created
 * only while a MINT module exists.
 */
#include "fitter/ftk/mint/ftk_module_mint.h"

#include <iterator>
#include <set>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint_dq_grouping.h"
#include "fitter/ftk/mint/ftk_module_mint_add_cmd_ops.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "fitter/ftk/mint/ftk_module_mint_phyclk.h"
#include "fitter/ftk/mint/ftk_module_mint_phyclk_dr.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_pkg_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_location.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_rand.h"
#include "host/gen/gen.h"

namespace {

// Set by ftk_create_mint_module and cleared by the destructor; creating a second module while one
// is stored is an internal error.
FTK_MODULE_MINT* s_ftk_module_mint = nullptr;
// Set by ftk_create_mint_phyclk_module and cleared only through ftk_forget_mint_phyclk_module with
// the same pointer.
FTK_MODULE* s_ftk_module_mint_phyclk = nullptr;

// Passed by reference to ftk_hack_banner from each constructor, so its state outlives any single
// module in the process.
bool s_flexible_addr_cmd_banner_shown = false;

// Pairs a symbol's text with the member that receives it, so intern_symbols can fill the fields
// from a table.
struct FTK_MINT_NAMED_SYMBOL {
    const char* text;
    FPP_SYMBOL FTK_MODULE_MINT::*member;
};

// Stringizes the member name, so each field's symbol text equals its C++ name.
#define FTK_MINT_SYMBOL(NAME) \
    { #NAME, &FTK_MODULE_MINT::NAME }

// Interning order; the hard-PHY port names come between the two lists and the pad type
// last.
const FTK_MINT_NAMED_SYMBOL s_symbols_before_hphy[] = {
    FTK_MINT_SYMBOL(DLL_GROUP), FTK_MINT_SYMBOL(DLL), FTK_MINT_SYMBOL(DLL_OFFSET_CTRL),
    FTK_MINT_SYMBOL(LEVELING_DELAY_CHAIN_GROUP), FTK_MINT_SYMBOL(LEVELING_DELAY_CHAIN), FTK_MINT_SYMBOL(DQ_GROUP),
    FTK_MINT_SYMBOL(ADD_CMD_GROUP), FTK_MINT_SYMBOL(DQS_LOGIC_BLOCK), FTK_MINT_SYMBOL(DQSLB_LMUX_PATH),
    FTK_MINT_SYMBOL(CLK_PHASE_SELECT), FTK_MINT_SYMBOL(OUTPUT_ALIGNMENT), FTK_MINT_SYMBOL(MP_DDIO_OE),
    FTK_MINT_SYMBOL(IO_CLOCK_DIVIDER), FTK_MINT_SYMBOL(DQSLB_POSTAMBLE_PATH), FTK_MINT_SYMBOL(DDIO_OUT),
    FTK_MINT_SYMBOL(DQS_ENABLE_CTRL), FTK_MINT_SYMBOL(DELAY_CHAIN), FTK_MINT_SYMBOL(FF), FTK_MINT_SYMBOL(OCT_FF),
    FTK_MINT_SYMBOL(OCT_2X_FF), FTK_MINT_SYMBOL(DQSLB_DELAY_CHAIN_PATH), FTK_MINT_SYMBOL(DQSLB_FIFO_CONTROL_PATH),
    FTK_MINT_SYMBOL(DQSLB_MULTI_RANK_WRITE_CONTROL_PATH), FTK_MINT_SYMBOL(DQS_DELAY_CHAIN),
    FTK_MINT_SYMBOL(IO_CLUSTER), FTK_MINT_SYMBOL(IO_OUTPUT_BUFFER),
    FTK_MINT_SYMBOL(DQSLB_IP_SCAN_CHAIN_CONTROL_PATH), FTK_MINT_SYMBOL(DQSLB_DYNAMIC_OCT_CONTROL_PATH),
    FTK_MINT_SYMBOL(DQSLB_LFIFO_PATH), FTK_MINT_SYMBOL(DQSLB_VFIFO_PATH), FTK_MINT_SYMBOL(DQS_CONFIG),
    FTK_MINT_SYMBOL(PLL_DLL_OUTPUT), FTK_MINT_SYMBOL(IO_CONFIG), FTK_MINT_SYMBOL(IR_FIFO_USERDES),
    FTK_MINT_SYMBOL(READ_FIFO_READ_ENABLE), FTK_MINT_SYMBOL(LFIFO), FTK_MINT_SYMBOL(VFIFO),
    FTK_MINT_SYMBOL(FFPLL_GROUP), FTK_MINT_SYMBOL(F_PLL_GROUP), FTK_MINT_SYMBOL(GPPLL),
    FTK_MINT_SYMBOL(MEMINT_OPT_GROUP), FTK_MINT_SYMBOL(MINT_HIGH_SPEED_PLL),
    FTK_MINT_SYMBOL(MINT_WHOLE_FFPLL_GROUP), FTK_MINT_SYMBOL(FFPLL_MERGE_GROUP),
    FTK_MINT_SYMBOL(PLL_OUTPUT_COUNTER), FTK_MINT_SYMBOL(CLKENA), FTK_MINT_SYMBOL(CLKMUX_GROUP),
    FTK_MINT_SYMBOL(PHY_CLKBUF), FTK_MINT_SYMBOL(HMCPHY), FTK_MINT_SYMBOL(HPHY), FTK_MINT_SYMBOL(HMC),
    FTK_MINT_SYMBOL(DELAYCTRL), FTK_MINT_SYMBOL(OFFSETCTRL), FTK_MINT_SYMBOL(OFFSETCTRLOUT), FTK_MINT_SYMBOL(DLLIN),
    FTK_MINT_SYMBOL(DQSSIGS), FTK_MINT_SYMBOL(DQSSIGSINTIN), FTK_MINT_SYMBOL(DQSSIGSINTOUT),
    FTK_MINT_SYMBOL(DQSBUS), FTK_MINT_SYMBOL(N_DQSBUS), FTK_MINT_SYMBOL(DQSIN), FTK_MINT_SYMBOL(N_DQSIN),
    FTK_MINT_SYMBOL(CLKOUT), FTK_MINT_SYMBOL(CLKIN), FTK_MINT_SYMBOL(IO_CONFIG_CLKIN),
    FTK_MINT_SYMBOL(DQS_CONFIG_CLKIN), FTK_MINT_SYMBOL(IPORT_LEVELING_DELAY_CLKIN),
    FTK_MINT_SYMBOL(CLKENA_OPORT_OUTCLK), FTK_MINT_SYMBOL(DATAOUT), FTK_MINT_SYMBOL(DLLOUT),
    FTK_MINT_SYMBOL(RDATA_VALID), FTK_MINT_SYMBOL(HPHY_SIG),
};

// Pad roles, DQS group widths and per-pin kinds; many of these also have user texts in
// s_type_texts.
const FTK_MINT_NAMED_SYMBOL s_symbols_after_hphy[] = {
    FTK_MINT_SYMBOL(HALF_RATE), FTK_MINT_SYMBOL(FULL_RATE), FTK_MINT_SYMBOL(FIFO_CTRL_FF), FTK_MINT_SYMBOL(SE_IO),
    FTK_MINT_SYMBOL(DQ_X4), FTK_MINT_SYMBOL(DQ_X9), FTK_MINT_SYMBOL(DQ_X18), FTK_MINT_SYMBOL(DQ_X36),
    FTK_MINT_SYMBOL(DQS_X4_IO), FTK_MINT_SYMBOL(DQS_X9_IO), FTK_MINT_SYMBOL(DQS_X18_IO),
    FTK_MINT_SYMBOL(DQS_X36_IO), FTK_MINT_SYMBOL(CQB_X4_IO), FTK_MINT_SYMBOL(CQB_X9_IO),
    FTK_MINT_SYMBOL(CQB_X18_IO), FTK_MINT_SYMBOL(CQB_X36_IO), FTK_MINT_SYMBOL(BONDED_IO_PAD),
    FTK_MINT_SYMBOL(NEGATIVE_PAD), FTK_MINT_SYMBOL(OCT_CAL_BLOCK_ID), FTK_MINT_SYMBOL(DQS_IO_ID_POS),
    FTK_MINT_SYMBOL(DQS_IO_ID_NEG), FTK_MINT_SYMBOL(CQB_IO_ID_POS), FTK_MINT_SYMBOL(CQB_IO_ID_NEG),
    FTK_MINT_SYMBOL(LDC_TYPE), FTK_MINT_SYMBOL(TYPE), FTK_MINT_SYMBOL(READ_FIFO), FTK_MINT_SYMBOL(IPORT_IOCLK),
    FTK_MINT_SYMBOL(OCT_LOGIC_BLOCK),
};

#undef FTK_MINT_SYMBOL

// Maps a device element to the member that holds its cell-type symbol.
// get_cell_type_symbols_from_dev_element scans the table in order and stops at the first match.
struct FTK_MINT_ELEMENT_TYPE {
    DEV_ELEMENT_ENUM element;
    FPP_SYMBOL FTK_MODULE_MINT::*type;
};

// DEV_ELEMENT_DDIO_OUT and DEV_ELEMENT_MP_DDIO_OUT both map to DDIO_OUT, so a symbol cannot always
// be traced back to a single element.
const FTK_MINT_ELEMENT_TYPE s_element_types[] = {
    {DEV_ELEMENT_DLL, &FTK_MODULE_MINT::DLL},
    {DEV_ELEMENT_DLL_GROUP, &FTK_MODULE_MINT::DLL_GROUP},
    {DEV_ELEMENT_FF, &FTK_MODULE_MINT::FF},
    {DEV_ELEMENT_DDIO_OUT, &FTK_MODULE_MINT::DDIO_OUT},
    {DEV_ELEMENT_MP_DDIO_OUT, &FTK_MODULE_MINT::DDIO_OUT},
    {DEV_ELEMENT_MP_DDIO_OE, &FTK_MODULE_MINT::MP_DDIO_OE},
    {DEV_ELEMENT_DLL_OFFSET_CTRL, &FTK_MODULE_MINT::DLL_OFFSET_CTRL},
    {DEV_ELEMENT_DQS_DELAY_CHAIN, &FTK_MODULE_MINT::DQS_DELAY_CHAIN},
    {DEV_ELEMENT_DQS_ENABLE_CTRL, &FTK_MODULE_MINT::DQS_ENABLE_CTRL},
    {DEV_ELEMENT_DELAY_CHAIN, &FTK_MODULE_MINT::DELAY_CHAIN},
    {DEV_ELEMENT_IO_CLOCK_DIVIDER, &FTK_MODULE_MINT::IO_CLOCK_DIVIDER},
    {DEV_ELEMENT_IO_CONFIG, &FTK_MODULE_MINT::IO_CONFIG},
    {DEV_ELEMENT_DQS_CONFIG, &FTK_MODULE_MINT::DQS_CONFIG},
    {DEV_ELEMENT_LEVELING_DELAY_CHAIN, &FTK_MODULE_MINT::LEVELING_DELAY_CHAIN},
    {DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, &FTK_MODULE_MINT::LEVELING_DELAY_CHAIN_GROUP},
    {DEV_ELEMENT_CLK_PHASE_SELECT, &FTK_MODULE_MINT::CLK_PHASE_SELECT},
    {DEV_ELEMENT_DQS_LOGIC_BLOCK, &FTK_MODULE_MINT::DQS_LOGIC_BLOCK},
    {DEV_ELEMENT_OUTPUT_ALIGNMENT, &FTK_MODULE_MINT::OUTPUT_ALIGNMENT},
    {DEV_ELEMENT_DQSLB_DYNAMIC_OCT_CONTROL_PATH, &FTK_MODULE_MINT::DQSLB_DYNAMIC_OCT_CONTROL_PATH},
    {DEV_ELEMENT_DQSLB_LMUX_PATH, &FTK_MODULE_MINT::DQSLB_LMUX_PATH},
    {DEV_ELEMENT_DQSLB_POSTAMBLE_PATH, &FTK_MODULE_MINT::DQSLB_POSTAMBLE_PATH},
    {DEV_ELEMENT_DQSLB_DELAY_CHAIN_PATH, &FTK_MODULE_MINT::DQSLB_DELAY_CHAIN_PATH},
    {DEV_ELEMENT_DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, &FTK_MODULE_MINT::DQSLB_IP_SCAN_CHAIN_CONTROL_PATH},
    {DEV_ELEMENT_DQSLB_FIFO_CONTROL_PATH, &FTK_MODULE_MINT::DQSLB_FIFO_CONTROL_PATH},
    {DEV_ELEMENT_READ_FIFO_READ_ENABLE, &FTK_MODULE_MINT::READ_FIFO_READ_ENABLE},
    {DEV_ELEMENT_PHY_CLKBUF, &FTK_MODULE_MINT::PHY_CLKBUF},
    {DEV_ELEMENT_LFIFO, &FTK_MODULE_MINT::LFIFO},
    {DEV_ELEMENT_DQSLB_LFIFO_PATH, &FTK_MODULE_MINT::DQSLB_LFIFO_PATH},
    {DEV_ELEMENT_HMCPHY, &FTK_MODULE_MINT::HMCPHY},
    {DEV_ELEMENT_DQSLB_MULTI_RANK_WRITE_CONTROL_PATH, &FTK_MODULE_MINT::DQSLB_MULTI_RANK_WRITE_CONTROL_PATH},
    {DEV_ELEMENT_HMC, &FTK_MODULE_MINT::HMC},
    {DEV_ELEMENT_HPHY, &FTK_MODULE_MINT::HPHY},
    {DEV_ELEMENT_VFIFO, &FTK_MODULE_MINT::VFIFO},
};

// Pairs a member symbol with the text that user_type_description hands back for it.
struct FTK_MINT_TYPE_TEXT {
    FPP_SYMBOL FTK_MODULE_MINT::*type;
    const char* text;
};

// Searched in this order; the first equal type wins.
const FTK_MINT_TYPE_TEXT s_type_texts[] = {
    {&FTK_MODULE_MINT::DLL_GROUP, "DLL Group"},
    {&FTK_MODULE_MINT::DLL, "DLL"},
    {&FTK_MODULE_MINT::DLL_OFFSET_CTRL, "DLL Offset Control"},
    {&FTK_MODULE_MINT::LEVELING_DELAY_CHAIN_GROUP, "Leveling Delay Chain Group"},
    {&FTK_MODULE_MINT::LEVELING_DELAY_CHAIN, "Leveling Delay Chain"},
    {&FTK_MODULE_MINT::DQ_GROUP, "DQS Group"},
    {&FTK_MODULE_MINT::DQS_LOGIC_BLOCK, "DQS Logic Block"},
    {&FTK_MODULE_MINT::DQSLB_LMUX_PATH, "DQS Logic Block - Leveling Mux Path"},
    {&FTK_MODULE_MINT::DQSLB_POSTAMBLE_PATH, "DQS Logic Block - Postamble/Sampling Path"},
    {&FTK_MODULE_MINT::DQSLB_DYNAMIC_OCT_CONTROL_PATH, "DQS Logic Block - Dynamic OCT Control Path"},
    {&FTK_MODULE_MINT::DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, "DQS Logic Block - IP Scan Chain Control Path"},
    {&FTK_MODULE_MINT::DQSLB_DELAY_CHAIN_PATH, "DQS Logic Block - Delay Chain Path"},
    {&FTK_MODULE_MINT::CLK_PHASE_SELECT, "Clock Phase Select"},
    {&FTK_MODULE_MINT::OUTPUT_ALIGNMENT, "Output Alignment"},
    {&FTK_MODULE_MINT::DDIO_OUT, "DDIO Out"},
    {&FTK_MODULE_MINT::MP_DDIO_OE, "Multi-purpose DDIO Output Enable "},
    {&FTK_MODULE_MINT::DQS_ENABLE_CTRL, "DQS Enable Control"},
    {&FTK_MODULE_MINT::DELAY_CHAIN, "Delay Chain"},
    {&FTK_MODULE_MINT::FF, "Register"},
    {&FTK_MODULE_MINT::OCT_FF, "Dynamic OCT I/O register"},
    {&FTK_MODULE_MINT::OCT_2X_FF, "2X Dynamic OCT I/O register"},
    {&FTK_MODULE_MINT::DQS_DELAY_CHAIN, "DQS Delay Chain"},
    {&FTK_MODULE_MINT::DQS_CONFIG, "DQS Configuration Block"},
    {&FTK_MODULE_MINT::IO_CONFIG, "I/O Configuration Block"},
    {&FTK_MODULE_MINT::HALF_RATE, "half-rate"},
    {&FTK_MODULE_MINT::FULL_RATE, "full-rate"},
    {&FTK_MODULE_MINT::FIFO_CTRL_FF, "DQSLB Fifo Control FF"},
    {&FTK_MODULE_MINT::DQ_X4, "DQS x4 Group"},
    {&FTK_MODULE_MINT::DQ_X9, "DQS x9 Group"},
    {&FTK_MODULE_MINT::DQ_X18, "DQS x18 Group"},
    {&FTK_MODULE_MINT::DQ_X36, "DQS x36 Group"},
    {&FTK_MODULE_MINT::DQS_X4_IO, "DQS x4 I/O Pin"},
    {&FTK_MODULE_MINT::DQS_X9_IO, "DQS x9 I/O Pin"},
    {&FTK_MODULE_MINT::DQS_X18_IO, "DQS x18 I/O Pin"},
    {&FTK_MODULE_MINT::DQS_X36_IO, "DQS x36 I/O Pin"},
    {&FTK_MODULE_MINT::CQB_X4_IO, "CQB x4 I/O Pin"},
    {&FTK_MODULE_MINT::CQB_X9_IO, "CQB x9 I/O Pin"},
    {&FTK_MODULE_MINT::CQB_X18_IO, "CQB x18 I/O Pin"},
    {&FTK_MODULE_MINT::CQB_X36_IO, "CQB x36 I/O Pin"},
    {&FTK_MODULE_MINT::ADD_CMD_GROUP, "DQS address/command group"},
};

// A group listed under several atom ids is freed once.
void ftk_mint_delete_dup_groups(const FTK_MODULE_MINT::FTK_DUP_GROUP_MAP& groups) {
    // Pointer identity decides what counts as a repeat. Entries {a->G, b->G, c->H} give the set
    // {G, H}, so there are two deletes and no double free.
    std::set<FTK_DUP_ATOM_GROUP*, std::less<FTK_DUP_ATOM_GROUP*>, MEM_STL_ALLOCATOR<FTK_DUP_ATOM_GROUP*>> distinct;
    for (const auto& entry : groups) distinct.insert(entry.second);
    for (FTK_DUP_ATOM_GROUP* group : distinct) delete group;
}

}  // namespace

// Only one MINT module may be stored at a time, and ftk_create_mint_phyclk_module builds on this
// one.
FTK_MODULE_MINT* ftk_create_mint_module() {
    FTK_IE_UNLESS(s_ftk_module_mint == NULL);
    s_ftk_module_mint = new FTK_MODULE_MINT();
    return s_ftk_module_mint;
}

// Needs the MINT module already stored, since both variants take it by reference. DRALEN and
// MIRTEL share the _DR variant, which also receives the family; TORVIK gets the plain one. Any
// other family is an internal error and stores no module.
FTK_MODULE* ftk_create_mint_phyclk_module(DEV_FAMILY_ENUM family) {
    FTK_IE_UNLESS(s_ftk_module_mint_phyclk == NULL);
    FTK_IE_UNLESS(s_ftk_module_mint != NULL);
    switch (family) {
        case DEV_FAMILY_DRALEN:
        case DEV_FAMILY_MIRTEL:
            s_ftk_module_mint_phyclk = new FTK_MODULE_MINT_PHYCLK_DR(*s_ftk_module_mint, family);
            break;
        case DEV_FAMILY_TORVIK:
            s_ftk_module_mint_phyclk = new FTK_MODULE_MINT_PHYCLK(*s_ftk_module_mint);
            break;
        default:
            FTK_IE("Unsupported family");
    }
    return s_ftk_module_mint_phyclk;
}

// A different pointer leaves the stored one intact, so forgetting a stale module cannot clear a
// newer one.
void ftk_forget_mint_phyclk_module(const FTK_MODULE* module) {
    if (s_ftk_module_mint_phyclk == module) s_ftk_module_mint_phyclk = nullptr;
}

FTK_MODULE_MINT::FTK_MODULE_MINT()
    : m_fio_mgr(nullptr),
      m_has_memint_feature(false),
      m_do_all_device_checks(false),
      m_netlist_scanned(false),
      m_post_placement_drc_done(false),
      m_is_required(true),
      m_lvl_mux_mgr(nullptr),
      m_add_cmd_mgr(nullptr),
      m_arch(nullptr),
      m_rand(nullptr),
      m_optimization_group_mgr(nullptr),
      m_num_io_banks(0),
      m_allow_ldc_merge(false),
      m_allow_phy_clkbuf_merge(false),
      m_allow_memint_group_placement_optimization(false),
      m_dbg_msgr(nullptr),
      m_atoms_duplicated(false),
      m_ldc_duplication_done(false) {
    // A saved DQ grouping names atoms of one compile's netlist.
    ftk_mint_forget_saved_dq_groupings();
    m_debug = cfg_is_on("ftk_module_mint_debug", false);
    m_do_all_device_checks = cfg_is_on("ftk_module_mint_do_all_device_checks", false);
    // The memint feature counts as present only when the device defines the flag and the flag is
    // true.
    m_has_memint_feature = m_dev_basic_info->is_valid_bool_enum(DEV_BASIC_INFO_BOOL_MEMINT_FEATURE) &&
                           m_dev_basic_info->get_bool_data(DEV_BASIC_INFO_BOOL_MEMINT_FEATURE);
    if (m_debug) {
        m_dbg_msgr = new FITCC_MSGR(m_env);
        FTK_IE_UNLESS_TEXT(m_dbg_msgr != nullptr, "m_dbg_msgr");
        // Only a key the user left unset is turned on.
        if (cfg_get_value("amm_atom_mod_utility_debug")[0] == '\0') cfg_set_on("amm_atom_mod_utility_debug");
    }

    // DRALEN and MIRTEL share one architecture class and TORVIK has its own. For any other family
    // m_arch stays null, so the pad checks, pad maps and leveling-mux manager below are all
    // skipped.
    switch (m_family_enum) {
        case DEV_FAMILY_DRALEN:
        case DEV_FAMILY_MIRTEL:
            m_arch = new FTK_MODULE_MINT_ARCH_DR();
            break;
        case DEV_FAMILY_TORVIK:
            m_arch = new FTK_MODULE_MINT_ARCH_TK();
            break;
        default:
            FTK_IE("Unexpected family");
    }

    if (m_arch != nullptr) {
        assert_dqs_pad_data();
        build_pad_maps();
    }

    m_allow_ldc_merge = cfg_is_on("ftk_allow_ldc_merge", true);
    if (!m_allow_ldc_merge) {
        ftk_msg_debug("FTK_MODULE_MINT: ftk_allow_ldc_merge=OFF --> leveling delay chain merging will be disabled");
    }
    // Leveling-delay-chain merging defaults on for every family, but PHY clock-buffer merging
    // defaults on only for DRALEN and MIRTEL.
    m_allow_phy_clkbuf_merge = cfg_is_on("ftk_allow_phy_clkbuf_merge", m_is_dralen_or_mirtel);
    if (!m_allow_phy_clkbuf_merge) {
        ftk_msg_debug("FTK_MODULE_MINT: ftk_allow_phy_clkbuf_merge=OFF --> Phy Clkbuf merging will be disabled");
    }
    m_allow_memint_group_placement_optimization = cfg_is_on("ftk_allow_memint_group_placement_optimization", true);
    if (m_allow_memint_group_placement_optimization) {
        // The optimization group manager exists only while this switch is on; the destructor
        // deletes it unguarded, and deleting a null pointer does nothing.
        m_optimization_group_mgr = new FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR(*this);
    } else {
        ftk_msg_debug(
            "FTK_MODULE_MINT: ftk_allow_memint_group_placement_optimization=OFF --> Memory interface group "
            "placement optimizations will be disabled");
    }

    // Interning runs after build_pad_maps and before the leveling-mux manager is built from this
    // module, so the manager sees the symbols already set.
    intern_symbols();

    if (m_arch != nullptr) m_lvl_mux_mgr = m_arch->create_leveling_mux_mgr(*this);

    ftk_hack_banner(s_flexible_addr_cmd_banner_shown, "ftk_module_mint.cpp", __LINE__, "the memory-interface team",
                    "ending the high-priority work-around that enables flexible address/command placement for the "
                    "Dralen family");

    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_flexible_addr_cmd_placement =
        cfg_is_on("ftk_module_mint_enable_flexible_addr_cmd_placement", true);
    // The address/command manager exists only when that process-wide switch is on; create_device
    // and the destructor both test it for null.
    if (s_flexible_addr_cmd_placement) m_add_cmd_mgr = new FTK_MODULE_MINT_ADD_CMD_MGR(*this, m_family_enum);

    // With fpp_randomize off the generator is always seeded with 1, so every run draws the same
    // sequence; otherwise the seed comes from the project.
    const unsigned seed = cfg_is_on("fpp_randomize", true) ? FTK_PERIPHERY_PLACEMENT_UTIL::project_seed(m_env) : 1;
    m_rand = new FPP_RAND(seed);
}

void FTK_MODULE_MINT::intern_symbols() {
    for (const FTK_MINT_NAMED_SYMBOL& entry : s_symbols_before_hphy) this->*entry.member = ftk_symbol(entry.text);
    struct FTK_HPHY_PORT_NAMES {
        const char* prefix;
        FPP_SYMBOL* symbols;
        size_t width;
    };
    // Each hard-PHY port array is interned element by element as name[i]. An HPHY_A array of width
    // 3 gets HPHY_A[0], HPHY_A[1] and HPHY_A[2]. Widths come from std::size, so resizing a member
    // array changes the names without touching this table.
    const FTK_HPHY_PORT_NAMES hphy_ports[] = {
        {"HPHY_CK", HPHY_CK, std::size(HPHY_CK)},
        {"HPHY_CKN", HPHY_CKN, std::size(HPHY_CKN)},
        {"HPHY_CKE", HPHY_CKE, std::size(HPHY_CKE)},
        {"HPHY_CS", HPHY_CS, std::size(HPHY_CS)},
        {"HPHY_CAS", HPHY_CAS, std::size(HPHY_CAS)},
        {"HPHY_RAS", HPHY_RAS, std::size(HPHY_RAS)},
        {"HPHY_WE", HPHY_WE, std::size(HPHY_WE)},
        {"HPHY_BA", HPHY_BA, std::size(HPHY_BA)},
        {"HPHY_A", HPHY_A, std::size(HPHY_A)},
        {"HPHY_ODT", HPHY_ODT, std::size(HPHY_ODT)},
        {"HPHY_RESET", HPHY_RESET, std::size(HPHY_RESET)},
        {"HPHY_DQS", HPHY_DQS, std::size(HPHY_DQS)},
        {"HPHY_DQSN", HPHY_DQSN, std::size(HPHY_DQSN)},
        {"HPHY_DQ", HPHY_DQ, std::size(HPHY_DQ)},
        {"HPHY_DM", HPHY_DM, std::size(HPHY_DM)},
        {"HPHY_RDATA_VALID", HPHY_RDATA_VALID, std::size(HPHY_RDATA_VALID)},
    };
    for (const FTK_HPHY_PORT_NAMES& port : hphy_ports) {
        for (size_t i = 0; i < port.width; ++i) {
            port.symbols[i] = ftk_symbol(stl_sprintf("%s[%d]", port.prefix, static_cast<int>(i)));
        }
    }
    for (const FTK_MINT_NAMED_SYMBOL& entry : s_symbols_after_hphy) this->*entry.member = ftk_symbol(entry.text);
    // IO_PAD is interned last, from the element's debug-string name rather than from a literal.
    IO_PAD = ftk_symbol(dstr_get_debug_string(DEV_ELEMENT_IO_PAD));
}

FTK_MODULE_MINT::~FTK_MODULE_MINT() {
    // The periphery environment frees the module at every fit; the next fit of the
    // process builds its own.
    if (s_ftk_module_mint == this) s_ftk_module_mint = nullptr;
    // Saved groupings are dropped here as well as in the constructor, so none is left behind after
    // the module's netlist is gone.
    ftk_mint_forget_saved_dq_groupings();
    if (m_dbg_msgr != nullptr) {
        delete m_dbg_msgr;
        m_dbg_msgr = nullptr;
    }
    // Each distinct duplicate group is freed once through the helper. The maps themselves are
    // cleared only at the end, after every other owned object is gone.
    ftk_mint_delete_dup_groups(m_cps_atom_to_dup_group);
    ftk_mint_delete_dup_groups(m_ldc_atom_to_dup_group);
    if (m_lvl_mux_mgr != nullptr) {
        delete m_lvl_mux_mgr;
        m_lvl_mux_mgr = nullptr;
    }
    if (m_add_cmd_mgr != nullptr) {
        delete m_add_cmd_mgr;
        m_add_cmd_mgr = nullptr;
    }
    if (m_rand != nullptr) {
        delete m_rand;
        m_rand = nullptr;
    }
    // Deleting a null pointer does nothing, so these two need no guard.
    delete m_optimization_group_mgr;
    m_optimization_group_mgr = nullptr;
    delete m_arch;
    m_arch = nullptr;
    m_ldc_atom_to_dup_group.clear();
    m_cps_atom_to_dup_group.clear();
}

namespace {

const char* const FTK_MINT_CREATE_DEVICE_TITLE = "FTK_MODULE_MINT::create_device";

}  // namespace

bool FTK_MODULE_MINT::create_device() {
    const FTK_PROFILE_BIN bin(FTK_MINT_CREATE_DEVICE_TITLE);
    // Any I/O clock-divider order saved by an earlier build is forgotten before this build starts.
    ftk_mint_forget_io_clkdiv_order();
    m_fio_mgr = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(m_fio_mgr != NULL);
    // The steps below walk the die's routing elements.
    if (!m_die_info->is_data_loaded(DYGR_DIE_INFO::DATA_ROUTE)) {
        ftk_msg_debug("MINT: Loading ROUTE info...");
        m_die_info->load_data(DYGR_DIE_INFO::DATA_ROUTE);
    }
    // The steps run in this fixed order, and the summary resources are added only after every step
    // that creates locations.
    create_bank_locations();
    create_dll_locations();
    create_dll_routing_to_plls();
    create_ldc_locations();
    create_dqslb_locations();
    // Each manager exists only if the constructor made it; a null one skips its part of the
    // device.
    if (m_lvl_mux_mgr != nullptr) m_lvl_mux_mgr->create_device(m_device);
    if (m_add_cmd_mgr != nullptr) m_add_cmd_mgr->create_device(m_device);
    create_hmcphy_locations();
    add_summary_resources(m_device, DQ_GROUP, IO_PAD, BONDED_IO_PAD);
    add_summary_resources_to_ldcs();
    assert_io_config_data();
    add_mint_pll_resources();
    // Always reports success; problems surface through the internal-error checks instead.
    return true;
}

bool FTK_MODULE_MINT::cleanup_device() {
    m_num_io_banks = 0;
    // Swapping with an empty vector releases the storage as well as the elements, which clear()
    // would not.
    FTK_VECTOR<FPP_RR_NODE*>().swap(m_bank_to_delayctrl_rr_node_vec);
    FTK_VECTOR<FPP_RR_NODE*>().swap(m_bank_to_offsetctrl_rr_node_vec);
    FTK_VECTOR<FPP_LOCATION*>().swap(m_dqslb_locs);
    FTK_VECTOR<FTK_DQSLB_BY_DQS_PAD>().swap(m_dqslb_by_dqs_pad);
    // With the count at zero, get_primitive_dqslb_location re-indexes as soon as blocks are added
    // again. The pad maps built in the constructor are kept.
    m_dqslb_by_dqs_pad_count = 0;
    FTK_VECTOR<FPP_LOCATION*>().swap(m_ldc_locs);
    m_bank_to_ldc_group_locs_map.clear();
    m_dqslb_to_ldc_group_locs_map.clear();
    return true;
}

const std::string& FTK_MODULE_MINT::name() const {
    // A function-local static, so the returned reference stays valid after the call.
    static const std::string s_name("FTK_MODULE_MINT");
    return s_name;
}

// The first entry with an equal type wins. A type missing from the table returns false and leaves
// text unchanged.
bool FTK_MODULE_MINT::user_type_description(FPP_SYMBOL type, std::string& text) {
    for (const FTK_MINT_TYPE_TEXT& entry : s_type_texts) {
        if (type == this->*entry.type) {
            text = entry.text;
            return true;
        }
    }
    return false;
}

void FTK_MODULE_MINT::get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element,
                                                             std::vector<FPP_SYMBOL>& symbols) {
    FPP_SYMBOL symbol = FPP_NULL;
    for (const FTK_MINT_ELEMENT_TYPE& entry : s_element_types) {
        if (entry.element == element) {
            symbol = this->*entry.type;
            break;
        }
    }
    // An element missing from s_element_types is an internal error and leaves symbols untouched.
    if (symbol == FPP_NULL) {
        std::string user_name;
        get_user_string(element, user_name);
        FTK_IE(stl_sprintf("Unexpected dev_element: element %s", user_name.c_str()).c_str());
        return;
    }
    // Callers must pass an empty vector; exactly one symbol is appended.
    FTK_IE_UNLESS(symbols.empty());
    symbols.push_back(symbol);
}

FPP_SYMBOL FTK_MODULE_MINT::dev_element_to_symbol(DEV_ELEMENT_ENUM element) {
    std::vector<FPP_SYMBOL> symbols;
    get_cell_type_symbols_from_dev_element(element, symbols);
    // An empty vector means the element was unknown; otherwise exactly one symbol is expected.
    if (symbols.empty()) return FPP_NULL;
    FTK_IE_UNLESS(symbols.size() == 1);
    return symbols.front();
}

FPP_SYMBOL FTK_MODULE_MINT::get_atom_symbol(CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(atom != NULL);
    if (atom == nullptr) return FPP_NULL;
    // The atom is tested in order for clock buffer, leveling delay chain and PHY clock buffer. The
    // first true test picks the symbol, and any other atom is an internal error.
    if (atom->is_clkbuf()) return CLKENA;
    if (atom->is_leveling_delay_chain()) return LEVELING_DELAY_CHAIN;
    if (atom->is_phy_clkbuf()) return PHY_CLKBUF;
    FTK_IE("MINT: Unexpected atom symbol");
    return FPP_NULL;
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_MINT::iport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                        DB_INPUT_PORT_TYPE port,
                                                                        unsigned short index) const {
    // Returns the (location type, port) pair of an input port. Only the clock port of DQS_CONFIG
    // or IO_CONFIG and the phase clock of a leveling delay chain are known, each at index 0;
    // anything else gives two nulls after the error.
    switch (port) {
        case DB_IPORT_CLK:
            FTK_IE_UNLESS(index == 0);
            if (atom_type == DQS_CONFIG) return {DQS_CONFIG, DQS_CONFIG_CLKIN};
            if (atom_type == IO_CONFIG) return {IO_CONFIG, IO_CONFIG_CLKIN};
            FTK_IE("Unexpected atom type");
            return {FPP_NULL, FPP_NULL};
        case DB_IPORT_PHASE_CLKIN:
            FTK_IE_UNLESS(atom_type == LEVELING_DELAY_CHAIN);
            FTK_IE_UNLESS(index == 0);
            return {LEVELING_DELAY_CHAIN, IPORT_LEVELING_DELAY_CLKIN};
        default:
            FTK_IE(stl_sprintf("MINT: Unknown iport type %s", DB_INPUT_PORT_TYPE_STRING[port]).c_str());
            return {FPP_NULL, FPP_NULL};
    }
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_MINT::oport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                        DB_OUTPUT_PORT_TYPE port,
                                                                        unsigned short index) const {
    // Only CLOCK_OUT is known; any other output port gives two nulls after the internal error.
    if (port != DB_OPORT_CLOCK_OUT) {
        FTK_IE(stl_sprintf("MINT: Unknown oport type %s", DB_OUTPUT_PORT_TYPE_STRING[port]).c_str());
        return {FPP_NULL, FPP_NULL};
    }
    // The clock buffer's output belongs to the clock multiplexer group that holds it.
    FTK_IE_UNLESS(atom_type == CLKENA);
    FTK_IE_UNLESS(index == 0);
    return {CLKMUX_GROUP, CLKENA_OPORT_OUTCLK};
}

namespace {

bool ftk_mint_pad_bool(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM key) {
    // A key the pad does not define reads as false and is not fetched.
    return pad->is_valid_bool_enum(key) && pad->get_bool_data(key);
}

int ftk_mint_pad_int(const DEV_PAD* pad, DEV_PAD_INT_DATA_ENUM key) {
    // -1 stands for a key the pad does not define.
    return pad->is_valid_int_enum(key) ? pad->get_int_data(key) : -1;
}

}  // namespace

bool FTK_MODULE_MINT::is_pad_bonded(const DEV_PAD* pad) const {
    // This helper and the five below report a null pad as an internal error and, if that returns,
    // answer false or -1, so callers still get a defined value.
    FTK_IE_UNLESS_TEXT(pad != nullptr, "pad != 0");
    return pad != nullptr && ftk_mint_pad_bool(pad, DEV_PAD_BOOL_IS_BONDED);
}

bool FTK_MODULE_MINT::is_pad_dqs(const DEV_PAD* pad) const {
    FTK_IE_UNLESS_TEXT(pad != nullptr, "pad != 0");
    return pad != nullptr && ftk_mint_pad_bool(pad, DEV_PAD_BOOL_IS_DQS_PAD);
}

bool FTK_MODULE_MINT::is_pad_dqs_b(const DEV_PAD* pad) const {
    FTK_IE_UNLESS_TEXT(pad != nullptr, "pad != 0");
    return pad != nullptr && ftk_mint_pad_bool(pad, DEV_PAD_BOOL_IS_DQS_B_PAD);
}

int FTK_MODULE_MINT::get_gid_of_pad(const DEV_PAD* pad) const {
    FTK_IE_UNLESS_TEXT(pad != nullptr, "pad != 0");
    return pad == nullptr ? -1 : ftk_mint_pad_int(pad, DEV_PAD_INT_ELEMENT_GLOBAL_ID);
}

int FTK_MODULE_MINT::get_io_bank_id_of_pad(const DEV_PAD* pad) const {
    FTK_IE_UNLESS_TEXT(pad != nullptr, "pad != 0");
    return pad == nullptr ? -1 : ftk_mint_pad_int(pad, DEV_PAD_INT_IO_BANK_ID);
}

int FTK_MODULE_MINT::get_dqs_b_pad_id_for_dqs_pad(const DEV_PAD* dqs_pad) const {
    FTK_IE_UNLESS_TEXT(dqs_pad != nullptr, "dqs_pad != 0");
    return dqs_pad == nullptr ? -1 : ftk_mint_pad_int(dqs_pad, DEV_PAD_INT_DQS_B_PAD_ID);
}

bool FTK_MODULE_MINT::is_pad_dqs_dq_usable(const DEV_PAD* pad) const {
    FTK_IE_UNLESS_TEXT(pad != nullptr, "pad != 0");
    // A pad is usable for DQ or DQS only if it is bonded and its package pin is not marked
    // restricted; an undefined restricted flag counts as unrestricted.
    if (pad == nullptr || !ftk_mint_pad_bool(pad, DEV_PAD_BOOL_IS_BONDED)) return false;
    const int pin = pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN_INDEX);
    return !(m_pkg_info->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_IS_RESTRICTED) &&
             m_pkg_info->get_pin_bool_data(pin, DEV_PIN_BOOL_IS_RESTRICTED));
}

bool FTK_MODULE_MINT::is_dq_pad_cq_b_in_mode(const DEV_PAD* dq_pad, FTK_DQS_MODE mode) const {
    FTK_IE_UNLESS_TEXT(dq_pad != nullptr, "dq_pad != 0");
    if (dq_pad == nullptr) return false;
    const int pin = dq_pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN_INDEX);
    auto pin_bool = [&](DEV_PIN_BOOL_DATA_ENUM key) {
        return m_pkg_info->is_valid_pin_bool_enum(pin, key) && m_pkg_info->get_pin_bool_data(pin, key);
    };
    // x4 never has a CQ-bar pin, and x18 accepts either the main or the alternative flag. Flags
    // the pin does not define read as false.
    switch (mode) {
        case FTK_DQS_MODE_X4:
            return false;
        case FTK_DQS_MODE_X9:
            return pin_bool(DEV_PIN_BOOL_IS_CQ_B_X9);
        case FTK_DQS_MODE_X18:
            return pin_bool(DEV_PIN_BOOL_IS_CQ_B_X18) || pin_bool(DEV_PIN_BOOL_IS_CQ_B_X18_ALT);
        case FTK_DQS_MODE_X36:
            return pin_bool(DEV_PIN_BOOL_IS_CQ_B_X36);
        default:
            FTK_IE_UNLESS_TEXT(mode != FTK_DQS_MODE_INVALID, "dq_mode != FTK_DQS_MODE_INVALID");
            FTK_IE("Unexpected DQS mode!");
            return false;
    }
}

// Returns the id of the DQS pad that serves dq_pad in mode, or -1. An out-of-range mode is
// reported and then treated as x4. x4 reads the pad's own data, while the wider modes read the
// package pin's data.
int FTK_MODULE_MINT::get_dqs_pad_id_for_io(const DEV_PAD* dq_pad, FTK_DQS_MODE mode, bool* via_alternative) const {
    FTK_IE_UNLESS_TEXT(dq_pad != nullptr, "dq_pad != 0");
    if (dq_pad == nullptr) return -1;
    if (mode < FTK_DQS_MODE_X4 || mode > FTK_DQS_MODE_X36) {
        FTK_IE_UNLESS_TEXT(mode != FTK_DQS_MODE_INVALID, "dq_mode != FTK_DQS_MODE_INVALID");
        FTK_IE(stl_sprintf("Unexpected DQS mode: %d", static_cast<int>(mode)).c_str());
        FTK_IE("dq_mode == FTK_DQS_MODE_X4");
        mode = FTK_DQS_MODE_X4;
    }
    if (mode == FTK_DQS_MODE_X4) {
        if (!dq_pad->is_valid_int_enum(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID)) return -1;
        const int dqs_pad_id_int = dq_pad->get_int_data(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID);
        // A -1 stored under a defined key is reported as an error, unlike a missing key, which
        // quietly gives -1.
        if (dqs_pad_id_int == -1) {
            FTK_IE("dqs_pad_id_int != DEV_PAD_INT_DATA_INVALID");
            return -1;
        }
        FTK_IE_UNLESS(dqs_pad_id_int >= 0);
        return dqs_pad_id_int;
    }
    const int pin = dq_pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN_INDEX);
    // The wider modes need the package pin, so a pad without a pin index has no DQS pad in them.
    if (pin == -1) return -1;
    auto pin_int = [&](DEV_PIN_INT_DATA_ENUM key) {
        return m_pkg_info->is_valid_pin_int_enum(pin, key) ? m_pkg_info->get_pin_int_data(pin, key) : -1;
    };
    const DEV_PIN_INT_DATA_ENUM key = mode == FTK_DQS_MODE_X9    ? DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID
                                      : mode == FTK_DQS_MODE_X18 ? DEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID
                                                                 : DEV_PIN_INT_CORRESPONDING_X36_DQS_PAD_ID;
    int dqs_pad_id_int = pin_int(key);
    // x18 alone falls back to the alternative id. *via_alternative is only ever set to true, and
    // only when the fallback finds a pad, so callers must preset it.
    if (dqs_pad_id_int == -1 && mode == FTK_DQS_MODE_X18) {
        dqs_pad_id_int = pin_int(DEV_PIN_INT_ALTERNATIVE_X18_DQS_PAD_ID);
        if (dqs_pad_id_int != -1 && via_alternative != nullptr) *via_alternative = true;
    }
    if (dqs_pad_id_int == -1) return -1;
    FTK_IE_UNLESS(dqs_pad_id_int >= 0);
    return dqs_pad_id_int;
}

// Maps an IO_CLUSTER that holds SE_IO to its pad id through the cluster's global id, or to -1 on
// null input or a missing pad.
int FTK_MODULE_MINT::get_pad_id_from_fpp_location(FPP_LOCATION* io_loc) const {
    const FPP_SYMBOL io_cluster = ftk_symbol("IO_CLUSTER");
    const FPP_SYMBOL se_io = ftk_symbol("SE_IO");
    FTK_IE_UNLESS(io_loc);
    if (io_loc == nullptr) return -1;
    FTK_IE_UNLESS_TEXT(io_loc->type() == io_cluster, "io_loc->type() == IO_CLUSTER");
    FTK_IE_UNLESS_TEXT(io_loc->has_resource(se_io), "io_loc->has_resource(SE_IO)");
    const DEV_GLOBAL_ID gid = get_gid_from_fpp_location(io_loc);
    FTK_IE_UNLESS_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    const DEV_PAD* io_pad = m_pad_info->get_pad_by_global_id(gid);
    FTK_IE_UNLESS(io_pad);
    return io_pad == nullptr ? -1 : io_pad->get_id();
}

int FTK_MODULE_MINT::get_dqs_pad_id_for_dqslb(DEV_GLOBAL_ID dqslb_gid) const {
    FTK_IE_UNLESS_TEXT(dqslb_gid != DEV_ILLEGAL_GLOBAL_ID, "dqslb_gid != DEV_ILLEGAL_GLOBAL_ID");
    if (dqslb_gid == DEV_ILLEGAL_GLOBAL_ID) return -1;
    std::string pin_number;
    // The block's DQS I/O pin number comes from die data and is matched against the IC design
    // names stored by build_pad_maps.
    const bool has_dqs_io = m_die_info->get_string_data(dqslb_gid, DEV_DIE_INFO_STRING_DQS_IO_PIN_NUMBER, pin_number);
    FTK_IE_UNLESS(has_dqs_io);
    if (!has_dqs_io) return -1;
    auto it = m_io_pnum_to_pad_mmap.find(pin_number);
    FTK_IE_UNLESS(it != m_io_pnum_to_pad_mmap.end());
    if (it == m_io_pnum_to_pad_mmap.end()) return -1;
    const auto query = m_io_pnum_to_pad_mmap.equal_range(pin_number);
    it = query.first;
    const DEV_PAD* dqs_pad = it->second;
    FTK_IE_UNLESS(dqs_pad && dqs_pad->get_id() != DEV_ILLEGAL_PAD_ID);
    if (dqs_pad == nullptr) return -1;
    // One step past the first match must reach the end of the range; this means the pin number
    // names exactly one pad, which must be a DQS pad.
    ++it;
    FTK_IE_UNLESS(it == query.second);
    FTK_IE_UNLESS(is_pad_dqs(dqs_pad));
    return dqs_pad->get_id();
}

int FTK_MODULE_MINT::get_dqs_pad_id_for_dqslb(FPP_LOCATION* dqslb_loc) const {
    FTK_IE_UNLESS(dqslb_loc);
    if (dqslb_loc == nullptr) return -1;
    FTK_IE_UNLESS(dqslb_loc->type() == DQS_LOGIC_BLOCK);
    return get_dqs_pad_id_for_dqslb(get_gid_from_fpp_location(dqslb_loc));
}

int FTK_MODULE_MINT::get_io_bank_id_of_dqslb_loc(FPP_LOCATION* dqslb_loc) const {
    FTK_IE_UNLESS(dqslb_loc && dqslb_loc->type() == DQS_LOGIC_BLOCK);
    if (dqslb_loc == nullptr) return -1;
    const int dqs_pad_id = get_dqs_pad_id_for_dqslb(dqslb_loc);
    FTK_IE_UNLESS(dqs_pad_id != DEV_ILLEGAL_PAD_ID);
    const DEV_PAD* dqs_pad = m_pad_info->get_pad(dqs_pad_id);
    FTK_IE_UNLESS_TEXT(dqs_pad != nullptr, "dqs_pad != NULL");
    return dqs_pad == nullptr ? -1 : get_io_bank_id_of_pad(dqs_pad);
}

// Collects, in the multimap's order, every pad that build_pad_maps grouped under this block's DQS
// pad: the DQS pad itself, its DQS-bar partner and each DQ pad that maps to it.
void FTK_MODULE_MINT::get_pads_for_dqslb(DEV_GLOBAL_ID dqslb_gid, std::vector<DEV_PAD*>& pads) const {
    FTK_IE_UNLESS_TEXT(dqslb_gid != DEV_ILLEGAL_GLOBAL_ID, "dqslb_gid != DEV_ILLEGAL_GLOBAL_ID");
    FTK_IE_UNLESS(pads.empty());
    const int dqs_pad_id = get_dqs_pad_id_for_dqslb(dqslb_gid);
    FTK_IE_UNLESS(dqs_pad_id != DEV_ILLEGAL_PAD_ID);
    DEV_PAD* dqs_pad = m_pad_info->get_pad(dqs_pad_id);
    FTK_IE_UNLESS(dqs_pad);
    if (dqs_pad == nullptr) return;
    const auto range = m_x4dqs_to_pin_mmap.equal_range(dqs_pad);
    for (auto it = range.first; it != range.second; ++it) pads.push_back(it->second);
}

int FTK_MODULE_MINT::get_x4_dqs_pad_id_for_io(FPP_LOCATION* io_cluster_loc) const {
    FTK_IE_UNLESS(io_cluster_loc);
    if (io_cluster_loc == nullptr) return -1;
    FTK_IE_UNLESS(io_cluster_loc->type() == IO_CLUSTER);
    // Every IO_PAD child of the cluster must map to the same x4 DQS pad, and the first one's id is
    // the reference. A cluster with no pad children returns -1.
    int golden_pad_id = -1;
    for (FPP_LOCATION* io_pad_loc : io_cluster_loc->children_of_type(IO_PAD)) {
        const DEV_GLOBAL_ID io_pad_gid = get_gid_from_fpp_location(io_pad_loc);
        FTK_IE_UNLESS_TEXT(io_pad_gid != DEV_ILLEGAL_GLOBAL_ID, "io_pad_gid != DEV_ILLEGAL_PAD_ID");
        DEV_PAD* io_pad = m_pad_info->get_pad_by_global_id(io_pad_gid);
        const auto query = m_pin_to_x4dqs_map.find(io_pad);
        FTK_IE_UNLESS(query != m_pin_to_x4dqs_map.end());
        const int x4_dqs_pad_id = query == m_pin_to_x4dqs_map.end() ? -1 : query->second->get_id();
        FTK_IE_UNLESS(x4_dqs_pad_id != DEV_ILLEGAL_PAD_ID);
        if (golden_pad_id == -1) {
            golden_pad_id = x4_dqs_pad_id;
        } else {
            FTK_IE_UNLESS(golden_pad_id == x4_dqs_pad_id);
        }
    }
    return golden_pad_id;
}

FPP_LOCATION* FTK_MODULE_MINT::get_primitive_dqslb_location(FPP_LOCATION* io_cluster_loc) const {
    FTK_IE_UNLESS(io_cluster_loc);
    if (io_cluster_loc == nullptr) return nullptr;
    FTK_IE_UNLESS(io_cluster_loc->type() == IO_CLUSTER);
    const int dqs_pad_id_of_io = get_x4_dqs_pad_id_for_io(io_cluster_loc);
    FTK_IE_UNLESS(dqs_pad_id_of_io != DEV_ILLEGAL_PAD_ID);
    // Post-processing asks this for every I/O of every group: scanning every block, each
    // reading its pin number from the die, cost the design's size times the device's.
    if (m_dqslb_by_dqs_pad_count != m_dqslb_locs.size()) {
        // Slots are indexed by pad id and grown on demand, so pad ids without a block keep a null
        // slot.
        FTK_VECTOR<FTK_DQSLB_BY_DQS_PAD> by_pad;
        for (FPP_LOCATION* dqslb_loc : m_dqslb_locs) {
            const int dqs_pad_id_of_dqslb = get_dqs_pad_id_for_dqslb(dqslb_loc);
            FTK_IE_UNLESS(dqs_pad_id_of_dqslb != DEV_ILLEGAL_PAD_ID);
            if (dqs_pad_id_of_dqslb < 0) continue;
            const size_t at = static_cast<size_t>(dqs_pad_id_of_dqslb);
            if (at >= by_pad.size()) by_pad.resize(at + 1);
            // A second block on the same pad marks the slot shared. Blocks A then B on pad 7 leave
            // slot 7 holding B with shared set, which the lookup below reports.
            by_pad[at].shared = by_pad[at].dqslb_loc != nullptr;
            by_pad[at].dqslb_loc = dqslb_loc;
        }
        m_dqslb_by_dqs_pad.swap(by_pad);
        m_dqslb_by_dqs_pad_count = m_dqslb_locs.size();
    }
    FPP_LOCATION* golden_dqslb_loc = nullptr;
    // A pad id beyond the index, or a slot with no block, leaves the result null, which the check
    // below reports.
    if (dqs_pad_id_of_io >= 0 && static_cast<size_t>(dqs_pad_id_of_io) < m_dqslb_by_dqs_pad.size()) {
        const FTK_DQSLB_BY_DQS_PAD& entry = m_dqslb_by_dqs_pad[static_cast<size_t>(dqs_pad_id_of_io)];
        FTK_IE_UNLESS_TEXT(!entry.shared, "golden_dqslb_loc == NULL");
        golden_dqslb_loc = entry.dqslb_loc;
    }
    FTK_IE_UNLESS(golden_dqslb_loc);
    return golden_dqslb_loc;
}

void FTK_MODULE_MINT::build_pad_maps() {
    // The architecture's first DQS mode decides the primitive grouping. A DQ pad whose DQS pad in
    // that mode is bonded is grouped under it in both maps. A bonded DQS pad is grouped under
    // itself together with its DQS-bar partner. Pads whose DQS pad is unbonded, and DQS pads
    // without a partner pad, stay out of both maps.
    const FTK_DQS_MODE primitive_mode = m_arch->dqs_modes(0);
    for (int i = 0; i < m_pad_info->get_number_of_pads(); ++i) {
        DEV_PAD* dev_pad = m_pad_info->get_pad(i);
        FTK_IE_UNLESS(dev_pad);
        if (dev_pad == nullptr) continue;
        const bool has_p_num = dev_pad->is_valid_string_enum(DEV_PAD_STRING_IC_DESIGN_NAME);
        FTK_IE_UNLESS(has_p_num);
        // A pad without the design name is reported but still goes through the DQS grouping below.
        if (has_p_num) m_io_pnum_to_pad_mmap.emplace(dev_pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME), dev_pad);
        const int dqs_pad_id = get_dqs_pad_id_for_io(dev_pad, primitive_mode);
        if (dqs_pad_id != -1) {
            DEV_PAD* dqs_x4_pad = m_pad_info->get_pad(dqs_pad_id);
            FTK_IE_UNLESS(dqs_x4_pad);
            if (dqs_x4_pad == nullptr || !is_pad_bonded(dqs_x4_pad)) continue;
            m_x4dqs_to_pin_mmap.emplace(dqs_x4_pad, dev_pad);
            // m_pin_to_x4dqs_map keeps one DQS pad per pin, so a later assignment for the same pin
            // wins.
            m_pin_to_x4dqs_map[dev_pad] = dqs_x4_pad;
        } else if (is_pad_dqs(dev_pad) && is_pad_bonded(dev_pad)) {
            const int dqs_b_pad_id = get_dqs_b_pad_id_for_dqs_pad(dev_pad);
            FTK_IE_UNLESS(dqs_b_pad_id != DEV_ILLEGAL_PAD_ID);
            // A partner id without a pad would leave a null pad in the maps for their readers.
            DEV_PAD* dqs_b_pad = dqs_b_pad_id == -1 ? nullptr : m_pad_info->get_pad(dqs_b_pad_id);
            if (dqs_b_pad_id != -1) FTK_IE_UNLESS(dqs_b_pad);
            if (dqs_b_pad == nullptr) continue;
            m_x4dqs_to_pin_mmap.emplace(dev_pad, dev_pad);
            m_x4dqs_to_pin_mmap.emplace(dev_pad, dqs_b_pad);
            m_pin_to_x4dqs_map[dev_pad] = dev_pad;
            m_pin_to_x4dqs_map[dqs_b_pad] = dev_pad;
        }
    }
}

void FTK_MODULE_MINT::assert_related_dqs_pads_to_dqslb_correctly(
    FTK_DQS_MODE mode, unsigned int dqs_pad_id, FPP_LOCATION* group,
    const FTK_MAP<unsigned int, FPP_LOCATION*>& related) const {
    // Returns quietly when the number of related blocks equals the architecture's maximum for the
    // mode. Otherwise it prints the related blocks and the group's single-ended I/Os before
    // raising the error.
    const int expected = m_arch->dqs_max_dqs_lb_in_group(mode);
    const int found = static_cast<int>(related.size());
    if (found == expected) return;
    const char* mode_name = m_arch->dqs_mode_names(mode);
    const std::string text = stl_sprintf(
        "Expected to relate DQS PAD (id=%d) to %d DQS_LOGIC_BLOCKS in %s mode, but only found %d related "
        "DQS_LOGIC_BLOCKS",
        static_cast<int>(dqs_pad_id), expected, mode_name, found);
    ftk_msg_debug("~~~ Relating DQS PADs to DQS_LOGIC Blocks ~~~");
    ftk_msg_debug("%s", text.c_str());
    ftk_msg_debug("Printing DQSLBs related to DQS PAD id=%d in %s mode", static_cast<int>(dqs_pad_id), mode_name);
    for (const auto& entry : related) ftk_msg_debug("\t%s", entry.second->cname());
    ftk_msg_debug("Printing I/Os related to DQS PAD id=%d in %s mode", static_cast<int>(dqs_pad_id), mode_name);
    if (group != nullptr) {
        for (FPP_LOCATION* io_loc : group->descendants(IO_CLUSTER)) {
            if (!io_loc->has_resource(SE_IO)) continue;
            const int pad_id = get_pad_id_from_fpp_location(io_loc);
            // A pad id of -1 or a pad missing from the pad data is skipped rather than printed.
            const DEV_PAD* pad = pad_id == -1 ? nullptr : m_pad_info->get_pad(pad_id);
            if (pad == nullptr) continue;
            ftk_msg_debug("\tPAD ID=%d, PNUM=%s FPP_IO_NAME=%s", pad_id,
                          pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME).c_str(), io_loc->cname());
        }
    }
    FTK_IE(text.c_str());
}

// Only the Torvik module reads the switch that forces the network.
bool ftk_mint_check_forced_phy_clk_network() {
    // With no PHY clock module, or with a family other than TORVIK, the check passes. The cast
    // holds because TORVIK is the only family for which the factory creates the plain
    // FTK_MODULE_MINT_PHYCLK.
    if (s_ftk_module_mint_phyclk == nullptr || FTK_MODULE::get_family_code() != DEV_FAMILY_TORVIK) return true;
    return static_cast<FTK_MODULE_MINT_PHYCLK*>(s_ftk_module_mint_phyclk)->check_forced_network_has_chains();
}
