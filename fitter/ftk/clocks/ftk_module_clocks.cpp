/*
 * Sets up the clock module's symbols, config-driven options and device-element maps, and releases
 * its per-device state. The constructor reads config overrides, then fills the FPP_SYMBOL members
 * from the tables at the top through member pointers. Most symbols are found or created, but the
 * I/O module's symbols must already exist. Later steps depend on earlier ones: NOT_CLOCK_TYPES
 * needs the clock types' values, the reverse element map needs the forward one, and the per-block
 * input-port symbols need both the atom cell type sets and the element maps. The destructor and
 * cleanup_device share release_device_state.
 */
#include "fitter/ftk/clocks/ftk_module_clocks.h"

#include <climits>
#include <cstdarg>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cfg/cfg.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/gen/gen.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

// The weight of one clock destination, which promotion multiplies by the width of the
// port it clocks and sums over a signal's fan-out: kept small enough not to wrap.
constexpr int FTK_CLOCKS_MAX_PROMOTION_WEIGHT = 65535;

// A member pointer with its symbol text and value, so one loop can intern a whole table of symbols
// straight into the module's fields.
struct FTK_CLOCKS_NAMED_SYMBOL {
    FPP_SYMBOL FTK_MODULE_CLOCKS::*member;
    const char* text;
    int value;
};

// The name is stringified, so each symbol's text equals its member's name: FTK_CLOCKS_SYMBOL(GCLK,
// 5) yields {&FTK_MODULE_CLOCKS::GCLK, "GCLK", 5}.
#define FTK_CLOCKS_SYMBOL(NAME, VALUE) {&FTK_MODULE_CLOCKS::NAME, #NAME, VALUE}

// In the order they are acquired: PHYSICAL_CLKENA before UNMERGEABLE_CLKENA.
const FTK_CLOCKS_NAMED_SYMBOL s_own_symbols[] = {
    FTK_CLOCKS_SYMBOL(TYPE, 0),
    FTK_CLOCKS_SYMBOL(CLKMUX_GROUP, 0),
    FTK_CLOCKS_SYMBOL(CLKENA, 0),
    FTK_CLOCKS_SYMBOL(CLKSELECT, 0),
    FTK_CLOCKS_SYMBOL(CLKBURST, 0),
    FTK_CLOCKS_SYMBOL(FFPLL_GROUP, 0),
    FTK_CLOCKS_SYMBOL(F_PLL_GROUP, 0),
    FTK_CLOCKS_SYMBOL(PLL_REFCLK_SELECT, 0),
    FTK_CLOCKS_SYMBOL(PLL_REFCLK_SELECT_N, 0),
    FTK_CLOCKS_SYMBOL(FRACTIONAL_PLL, 0),
    FTK_CLOCKS_SYMBOL(PLL_RECONFIG, 0),
    FTK_CLOCKS_SYMBOL(PLL_EXTCLK_OUTPUT, 0),
    FTK_CLOCKS_SYMBOL(PLL_OUTPUT_COUNTER, 0),
    FTK_CLOCKS_SYMBOL(PLL_LVDS_OUTPUT, 0),
    FTK_CLOCKS_SYMBOL(PLL_DPA_OUTPUT, 0),
    FTK_CLOCKS_SYMBOL(PLL_DLL_OUTPUT, 0),
    FTK_CLOCKS_SYMBOL(HSSI_REFCLK_DIVIDER, 0),
    FTK_CLOCKS_SYMBOL(HSSI_REFCLK_CLUSTER, 0),
    FTK_CLOCKS_SYMBOL(CLK_REGION, 0),
    FTK_CLOCKS_SYMBOL(ROWCLK_REGION, 0),
    FTK_CLOCKS_SYMBOL(INTERNAL_GLOBAL_SOURCE, 0),
    FTK_CLOCKS_SYMBOL(OPORT_BUFFEROUT, 0),
    FTK_CLOCKS_SYMBOL(IPORT_IOCLK, 0),
    FTK_CLOCKS_SYMBOL(CLKENA_IPORT_INCLK2, 0),
    FTK_CLOCKS_SYMBOL(CLKENA_OPORT_OUTCLK, 0),
    FTK_CLOCKS_SYMBOL(OPORT_MCNTOUT, 0),
    FTK_CLOCKS_SYMBOL(OPORT_GCLK_MCNTOUT, 0),
    FTK_CLOCKS_SYMBOL(OPORT_QCLK_MCNTOUT, 0),
    FTK_CLOCKS_SYMBOL(OPORT_VCOPH, 0),
    FTK_CLOCKS_SYMBOL(OPORT_EXTCLK, 0),
    FTK_CLOCKS_SYMBOL(OPORT_DIVCLK, 0),
    FTK_CLOCKS_SYMBOL(OPORT_REFCLKOUT, 0),
    FTK_CLOCKS_SYMBOL(IPORT_ROWCLK, 0),
    FTK_CLOCKS_SYMBOL(OPORT_CORE_ROUTING, 0),
    FTK_CLOCKS_SYMBOL(HALF_FFPLL_GROUP, 0),
    FTK_CLOCKS_SYMBOL(GPPLL, 0),
    FTK_CLOCKS_SYMBOL(HAS_SHARED_GCLK_COUNTER, 0),
    FTK_CLOCKS_SYMBOL(PHYSICAL_CLKENA, 0),
    FTK_CLOCKS_SYMBOL(UNMERGEABLE_CLKENA, 0),
};

// The clock types carry their width as value; NOT_CLOCK_TYPES is indexed by it.
const FTK_CLOCKS_NAMED_SYMBOL s_clock_type_symbols[] = {
    FTK_CLOCKS_SYMBOL(GCLK, 5), FTK_CLOCKS_SYMBOL(SIDECLK, 4), FTK_CLOCKS_SYMBOL(QCLK, 3),
    FTK_CLOCKS_SYMBOL(PCLK, 2), FTK_CLOCKS_SYMBOL(FAKECLK, 1), FTK_CLOCKS_SYMBOL(AUTOCLK, 0),
};

// These carry value 0. Their slots in NOT_CLOCK_TYPES come from the matching clock type's value,
// not their own.
const FTK_CLOCKS_NAMED_SYMBOL s_not_clock_type_symbols[] = {
    FTK_CLOCKS_SYMBOL(NOT_GCLK, 0),
    FTK_CLOCKS_SYMBOL(NOT_SIDECLK, 0),
    FTK_CLOCKS_SYMBOL(NOT_QCLK, 0),
    FTK_CLOCKS_SYMBOL(NOT_PCLK, 0),
};

// Found or created the same way as the module's own symbols, so an existing one keeps the value it
// already has.
const FTK_CLOCKS_NAMED_SYMBOL s_requirement_symbols[] = {
    FTK_CLOCKS_SYMBOL(CELL_ID, 0),
    FTK_CLOCKS_SYMBOL(SUB_LOCATION_INDEX, 0),
};

// The I/O module interns these; a missing one means it was not built first.
const FTK_CLOCKS_NAMED_SYMBOL s_io_symbols[] = {
    FTK_CLOCKS_SYMBOL(IO_CLUSTER, 0),
    FTK_CLOCKS_SYMBOL(SE_IO, 0),
    FTK_CLOCKS_SYMBOL(DIFF_IO_IN, 0),
    FTK_CLOCKS_SYMBOL(BONDED_IO_PAD, 0),
    FTK_CLOCKS_SYMBOL(IO_INPUT_BUFFER, 0),
    FTK_CLOCKS_SYMBOL(IO_OUTPUT_BUFFER, 0),
    FTK_CLOCKS_SYMBOL(IO_PAD, 0),
    FTK_CLOCKS_SYMBOL(MP_DDIO_IN, 0),
    FTK_CLOCKS_SYMBOL(DDIO_IN, 0),
    FTK_CLOCKS_SYMBOL(HALF_RATE_INPUT, 0),
    FTK_CLOCKS_SYMBOL(INPUT_PHASE_ALIGNMENT, 0),
    FTK_CLOCKS_SYMBOL(READ_FIFO, 0),
    FTK_CLOCKS_SYMBOL(READ_FIFO_READ_CLOCK_SELECT, 0),
    FTK_CLOCKS_SYMBOL(IR_FIFO_USERDES, 0),
    FTK_CLOCKS_SYMBOL(MP_DDIO_OUT, 0),
    FTK_CLOCKS_SYMBOL(DDIO_OUT, 0),
    FTK_CLOCKS_SYMBOL(PSEUDO_DIFF_OUT, 0),
    FTK_CLOCKS_SYMBOL(OUTPUT_ALIGNMENT, 0),
    FTK_CLOCKS_SYMBOL(MP_DDIO_OE, 0),
    FTK_CLOCKS_SYMBOL(DDIO_OE, 0),
    FTK_CLOCKS_SYMBOL(DUTY_CYCLE_ADJUSTMENT, 0),
    FTK_CLOCKS_SYMBOL(DELAY_CHAIN, 0),
    FTK_CLOCKS_SYMBOL(FF, 0),
};

#undef FTK_CLOCKS_SYMBOL

// Pairs a device element with the symbol member naming its block type. The constructor turns the
// table into maps in both directions.
struct FTK_CLOCKS_ELEMENT_SYMBOL {
    DEV_ELEMENT_ENUM element;
    FPP_SYMBOL FTK_MODULE_CLOCKS::*symbol;
};

// Entered in this order: the I/O elements, then the clock ones.
const FTK_CLOCKS_ELEMENT_SYMBOL s_element_symbols[] = {
    {DEV_ELEMENT_IO_INPUT_BUFFER, &FTK_MODULE_CLOCKS::IO_INPUT_BUFFER},
    {DEV_ELEMENT_IO_OUTPUT_BUFFER, &FTK_MODULE_CLOCKS::IO_OUTPUT_BUFFER},
    {DEV_ELEMENT_MP_DDIO_IN, &FTK_MODULE_CLOCKS::MP_DDIO_IN},
    {DEV_ELEMENT_DDIO_IN, &FTK_MODULE_CLOCKS::DDIO_IN},
    {DEV_ELEMENT_HALF_RATE_INPUT, &FTK_MODULE_CLOCKS::HALF_RATE_INPUT},
    {DEV_ELEMENT_INPUT_PHASE_ALIGNMENT, &FTK_MODULE_CLOCKS::INPUT_PHASE_ALIGNMENT},
    {DEV_ELEMENT_READ_FIFO, &FTK_MODULE_CLOCKS::READ_FIFO},
    {DEV_ELEMENT_READ_FIFO_READ_CLOCK_SELECT, &FTK_MODULE_CLOCKS::READ_FIFO_READ_CLOCK_SELECT},
    {DEV_ELEMENT_IR_FIFO_USERDES, &FTK_MODULE_CLOCKS::IR_FIFO_USERDES},
    {DEV_ELEMENT_MP_DDIO_OUT, &FTK_MODULE_CLOCKS::MP_DDIO_OUT},
    {DEV_ELEMENT_DDIO_OUT, &FTK_MODULE_CLOCKS::DDIO_OUT},
    {DEV_ELEMENT_PSEUDO_DIFF_OUT, &FTK_MODULE_CLOCKS::PSEUDO_DIFF_OUT},
    {DEV_ELEMENT_OUTPUT_ALIGNMENT, &FTK_MODULE_CLOCKS::OUTPUT_ALIGNMENT},
    {DEV_ELEMENT_MP_DDIO_OE, &FTK_MODULE_CLOCKS::MP_DDIO_OE},
    {DEV_ELEMENT_DDIO_OE, &FTK_MODULE_CLOCKS::DDIO_OE},
    {DEV_ELEMENT_DUTY_CYCLE_ADJUSTMENT, &FTK_MODULE_CLOCKS::DUTY_CYCLE_ADJUSTMENT},
    {DEV_ELEMENT_FF, &FTK_MODULE_CLOCKS::FF},
    {DEV_ELEMENT_DELAY_CHAIN, &FTK_MODULE_CLOCKS::DELAY_CHAIN},
    {DEV_ELEMENT_CLKENA, &FTK_MODULE_CLOCKS::CLKENA},
    {DEV_ELEMENT_CLKSELECT, &FTK_MODULE_CLOCKS::CLKSELECT},
    {DEV_ELEMENT_CLKBURST, &FTK_MODULE_CLOCKS::CLKBURST},
    {DEV_ELEMENT_FFPLL_GROUP, &FTK_MODULE_CLOCKS::FFPLL_GROUP},
    {DEV_ELEMENT_F_PLL_GROUP, &FTK_MODULE_CLOCKS::F_PLL_GROUP},
    {DEV_ELEMENT_PLL_REFCLK_SELECT, &FTK_MODULE_CLOCKS::PLL_REFCLK_SELECT},
    {DEV_ELEMENT_FRACTIONAL_PLL, &FTK_MODULE_CLOCKS::FRACTIONAL_PLL},
    {DEV_ELEMENT_PLL_RECONFIG, &FTK_MODULE_CLOCKS::PLL_RECONFIG},
    {DEV_ELEMENT_PLL_OUTPUT_COUNTER, &FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER},
    {DEV_ELEMENT_PLL_EXTCLK_OUTPUT, &FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT},
    {DEV_ELEMENT_PLL_LVDS_OUTPUT, &FTK_MODULE_CLOCKS::PLL_LVDS_OUTPUT},
    {DEV_ELEMENT_PLL_DPA_OUTPUT, &FTK_MODULE_CLOCKS::PLL_DPA_OUTPUT},
    {DEV_ELEMENT_PLL_DLL_OUTPUT, &FTK_MODULE_CLOCKS::PLL_DLL_OUTPUT},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, &FTK_MODULE_CLOCKS::HSSI_REFCLK_DIVIDER},
};

// Maps a clock buffer's clock type to the clock type symbol used for it. Only these four types get
// an entry.
struct FTK_CLOCKS_CLKBUF_TYPE_SYMBOL {
    CDB_CLKBUF_CLOCK_TYPE_ENUM clkbuf_type;
    FPP_SYMBOL FTK_MODULE_CLOCKS::*symbol;
};

// The dual-regional type maps to SIDECLK, and the periphery type maps to PCLK.
const FTK_CLOCKS_CLKBUF_TYPE_SYMBOL s_clkbuf_type_symbols[] = {
    {CDB_CLKBUF_CLOCK_TYPE_GLOBAL, &FTK_MODULE_CLOCKS::GCLK},
    {CDB_CLKBUF_CLOCK_TYPE_REGIONAL, &FTK_MODULE_CLOCKS::QCLK},
    {CDB_CLKBUF_CLOCK_TYPE_PERIPHERY, &FTK_MODULE_CLOCKS::PCLK},
    {CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, &FTK_MODULE_CLOCKS::SIDECLK},
};

// These become m_clkmux_atom_cell_types. get_clkmux_destinations raises an internal error if that
// set is empty, so it must be filled before the iport symbols are built.
FPP_SYMBOL FTK_MODULE_CLOCKS::* const s_clkmux_atom_cell_types[] = {
    &FTK_MODULE_CLOCKS::CLKENA,
    &FTK_MODULE_CLOCKS::CLKSELECT,
    &FTK_MODULE_CLOCKS::CLKBURST,
};

// These become m_pll_atom_cell_types, which get_pll_destinations requires to be non-empty. The
// constructor builds input-port symbols for each of them.
FPP_SYMBOL FTK_MODULE_CLOCKS::* const s_pll_atom_cell_types[] = {
    &FTK_MODULE_CLOCKS::FRACTIONAL_PLL,    &FTK_MODULE_CLOCKS::PLL_RECONFIG,
    &FTK_MODULE_CLOCKS::PLL_REFCLK_SELECT, &FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER,
    &FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT, &FTK_MODULE_CLOCKS::PLL_LVDS_OUTPUT,
    &FTK_MODULE_CLOCKS::PLL_DPA_OUTPUT,    &FTK_MODULE_CLOCKS::PLL_DLL_OUTPUT,
};

// Looks up first, so a symbol already interned elsewhere is reused and keeps its existing value.
// `value` only applies when the symbol is created here.
FPP_SYMBOL ftk_clocks_lookup_or_create(const char* text, int value) {
    const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(text);
    return symbol != FPP_NULL ? symbol : FPP_SYMBOL::create(text, value);
}

}  // namespace

// Logs the message at debug level 2 under "FTK" before checking the pedantic option. The text is
// therefore recorded even when the check turns the warning into an internal error.
void l_ftk_module_clocks_critical_warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    msg_local_vdebug("FTK", 2, format, args);
    va_end(args);
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool being_pedantic = cfg_is_on("ftk_module_clocks_pedantic", false);
    // With the pedantic option on, every such warning becomes an internal error.
    FTK_IE_UNLESS(!being_pedantic);
}

// The caller owns the returned module. Its destructor releases any device state it still holds.
FTK_MODULE_CLOCKS* ftk_create_clocks_module() { return new FTK_MODULE_CLOCKS(); }

// Every flag starts false, and every symbol and owned pointer starts null. The body then reads the
// config options and fills the symbols in an order that later steps rely on.
FTK_MODULE_CLOCKS::FTK_MODULE_CLOCKS()
    : m_netlist_edits_done(false),
      m_auto_promotion_done(false),
      m_pll_feedback_done(false),
      m_ioclk_iport_symbols_done(false),
      m_check_clock_path_iterms(false),
      m_allow_unsupported_oport_types(false),
      m_skip_user_clkena_insertion(false),
      m_skip_missing_clkena_insertion(false),
      m_skip_clkena_clock_type_adjustment_for_location_asgs(false),
      m_always_rerun_auto_promotion(false),
      m_skip_clkena_clock_type_post_processing(false),
      m_do_detailed_routing_to_ios(false),
      m_check_re_pruning(false),
      m_verify_rr_nodes(false),
      m_do_not_connect_io_to_clkmux_through_core(false),
      m_verbose_pre_proc(false),
      m_verbose_post_proc(false),
      m_fpp_place_verbose(false),
      m_is_prototype(false),
      m_dump(false),
      m_dump_gids(false),
      m_dump_pads(false),
      m_show_mcf_routing(false),
      m_disable_gclk_lvds_output_sharing(false),
      m_enable_merging(cfg_is_on("ftk_module_clocks_enable_merging", true)),
      m_dump_re_fanout_depth(0),
      m_enable_clkbuf_refclk_io_preference(cfg_is_on("ftk_module_clocks_enable_clkbuf_refclk_io_preference", false)),
      // The placer's router takes a node of cost INT_MAX for a closed one.
      m_core_supernode_base_cost(
          ftk_cfg_get_int_in_range("ftk_module_clocks_core_supernode_base_cost", 100000, 1, INT_MAX - 1)),
      m_global_promotion_clk_weight(0),
      m_global_promotion_async_weight(0),
      m_global_promotion_sync_weight(0),
      m_min_weight_for_global_promotion(0),
      m_min_weight_for_hssi_pll_reset_reg_clear_input_global_promotion(0),
      m_auto_promoted_oterms(),
      TYPE(FPP_NULL),
      CLKMUX_GROUP(FPP_NULL),
      CLKENA(FPP_NULL),
      CLKSELECT(FPP_NULL),
      CLKBURST(FPP_NULL),
      FFPLL_GROUP(FPP_NULL),
      F_PLL_GROUP(FPP_NULL),
      PLL_REFCLK_SELECT(FPP_NULL),
      PLL_REFCLK_SELECT_N(FPP_NULL),
      FRACTIONAL_PLL(FPP_NULL),
      PLL_RECONFIG(FPP_NULL),
      PLL_EXTCLK_OUTPUT(FPP_NULL),
      PLL_OUTPUT_COUNTER(FPP_NULL),
      PLL_LVDS_OUTPUT(FPP_NULL),
      PLL_DPA_OUTPUT(FPP_NULL),
      PLL_DLL_OUTPUT(FPP_NULL),
      HSSI_REFCLK_DIVIDER(FPP_NULL),
      HSSI_REFCLK_CLUSTER(FPP_NULL),
      CLK_REGION(FPP_NULL),
      ROWCLK_REGION(FPP_NULL),
      INTERNAL_GLOBAL_SOURCE(FPP_NULL),
      OPORT_BUFFEROUT(FPP_NULL),
      IPORT_IOCLK(FPP_NULL),
      CLKENA_IPORT_INCLK2(FPP_NULL),
      CLKENA_OPORT_OUTCLK(FPP_NULL),
      OPORT_MCNTOUT(FPP_NULL),
      OPORT_GCLK_MCNTOUT(FPP_NULL),
      OPORT_QCLK_MCNTOUT(FPP_NULL),
      OPORT_VCOPH(FPP_NULL),
      OPORT_EXTCLK(FPP_NULL),
      OPORT_DIVCLK(FPP_NULL),
      OPORT_REFCLKOUT(FPP_NULL),
      IPORT_ROWCLK(FPP_NULL),
      OPORT_CORE_ROUTING(FPP_NULL),
      HALF_FFPLL_GROUP(FPP_NULL),
      GPPLL(FPP_NULL),
      HAS_SHARED_GCLK_COUNTER(FPP_NULL),
      UNMERGEABLE_CLKENA(FPP_NULL),
      PHYSICAL_CLKENA(FPP_NULL),
      GCLK(FPP_NULL),
      SIDECLK(FPP_NULL),
      QCLK(FPP_NULL),
      PCLK(FPP_NULL),
      FAKECLK(FPP_NULL),
      AUTOCLK(FPP_NULL),
      NOT_GCLK(FPP_NULL),
      NOT_SIDECLK(FPP_NULL),
      NOT_QCLK(FPP_NULL),
      NOT_PCLK(FPP_NULL),
      FFPLL_MERGE_GROUP(FPP_NULL),
      CELL_ID(FPP_NULL),
      SUB_LOCATION_INDEX(FPP_NULL),
      IO_CLUSTER(FPP_NULL),
      SE_IO(FPP_NULL),
      DIFF_IO_IN(FPP_NULL),
      BONDED_IO_PAD(FPP_NULL),
      IO_INPUT_BUFFER(FPP_NULL),
      IO_OUTPUT_BUFFER(FPP_NULL),
      IO_PAD(FPP_NULL),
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
      DUTY_CYCLE_ADJUSTMENT(FPP_NULL),
      DELAY_CHAIN(FPP_NULL),
      FF(FPP_NULL),
      m_core_locations(nullptr),
      m_core_routing_supernode(nullptr),
      m_fake_clkmux_group_clkout(nullptr),
      m_gclk_region_cell(nullptr),
      m_clock_path_iterms(48),
      m_clock_path_atoms(48),
      m_tdc_utility(nullptr) {
    // Refused like a value out of range: the fit goes on with merging on and fails on
    // the error.
    if (!m_enable_merging && !merging_can_be_off()) m_enable_merging = true;
    // Neither is consulted: input-port failures stay internal errors, and the promotion
    // weights leave RAM widths aside.
    (void)cfg_is_on("ftk_allow_unsupported_iport_types", false);
    // Each of these options replaces the false set in the initializer list. An unset option keeps
    // the default given as the second argument.
    m_allow_unsupported_oport_types = cfg_is_on("ftk_allow_unsupported_oport_types", false);
    m_skip_user_clkena_insertion = cfg_is_on("ftk_module_clocks_skip_user_clkena_insertion", false);
    m_skip_missing_clkena_insertion = cfg_is_on("ftk_module_clocks_skip_missing_clkena_insertion", false);
    m_skip_clkena_clock_type_adjustment_for_location_asgs =
        cfg_is_on("ftk_module_clocks_skip_clkena_clock_type_adjustment_for_location_asgs", false);
    m_always_rerun_auto_promotion = cfg_is_on("ftk_module_clocks_always_rerun_auto_promotion", false);
    m_skip_clkena_clock_type_post_processing =
        cfg_is_on("ftk_module_clocks_skip_clkena_clock_type_post_processing", false);
    m_verify_rr_nodes = cfg_is_on("ftk_module_clocks_verify_rr_nodes", false);
    m_do_not_connect_io_to_clkmux_through_core =
        cfg_is_on("ftk_module_clocks_do_not_connect_io_to_clkmux_through_core", false);
    m_do_detailed_routing_to_ios = cfg_is_on("ftk_module_clocks_do_detailed_routing_to_ios", false);
    m_check_re_pruning = cfg_is_on("ftk_module_clocks_check_re_pruning", false);
    m_verbose_pre_proc = cfg_is_on("ftk_module_clocks_verbose_pre_proc", false);
    m_verbose_post_proc = cfg_is_on("ftk_module_clocks_verbose_post_proc", false);
    m_fpp_place_verbose = cfg_is_on("fpp_place_verbose", false);
    // Defaults on for one device family and off for the rest. When on, missing device block types
    // are logged instead of failing in initialize_iport_symbols.
    m_is_prototype = cfg_is_on("ftk_module_clocks_is_prototype", m_family_enum == DEV_FAMILY_MIRTEL);
    m_dump = cfg_is_on("ftk_module_clocks_dump", false);
    m_dump_gids = cfg_is_on("ftk_module_clocks_dump_gids", false);
    m_dump_pads = cfg_is_on("ftk_module_clocks_dump_pads", false);
    m_show_mcf_routing = cfg_is_on("ftk_module_clocks_show_mcf_routing", false);
    // Clamped to zero or more, with a default of 3.
    m_dump_re_fanout_depth = ftk_cfg_get_int_in_range("ftk_module_clocks_dump_re_fanout_depth", 3, 0, INT_MAX);
    // Unlike most options here, this one defaults to on.
    m_disable_gclk_lvds_output_sharing = cfg_is_on("ftk_module_clocks_disable_gclk_lvds_output_sharing", true);
    (void)ftk_cfg_get_int_in_range("ftk_module_clocks_global_promotion_ram_width_clk_weight_multiplier", 10, 0,
                                   FTK_CLOCKS_MAX_PROMOTION_WEIGHT);
    // Each promotion weight is capped at FTK_CLOCKS_MAX_PROMOTION_WEIGHT. With the defaults, a
    // clock destination weighs 10, an asynchronous one 2, and a synchronous one 0.
    m_global_promotion_clk_weight = ftk_cfg_get_int_in_range("ftk_module_clocks_global_promotion_clk_weight", 10, 0,
                                                             FTK_CLOCKS_MAX_PROMOTION_WEIGHT);
    m_global_promotion_async_weight = ftk_cfg_get_int_in_range("ftk_module_clocks_global_promotion_async_weight", 2, 0,
                                                               FTK_CLOCKS_MAX_PROMOTION_WEIGHT);
    m_global_promotion_sync_weight = ftk_cfg_get_int_in_range("ftk_module_clocks_global_promotion_sync_weight", 0, 0,
                                                              FTK_CLOCKS_MAX_PROMOTION_WEIGHT);
    m_check_clock_path_iterms = cfg_is_on("ftk_module_clocks_check_clock_path_iterms", true);
    // The thresholds are compared against summed weights, so they may go up to INT_MAX. The
    // defaults are 20, and 2000 for HSSI PLL reset and register-clear inputs.
    m_min_weight_for_global_promotion =
        ftk_cfg_get_int_in_range("ftk_module_clocks_min_weight_for_global_promotion", 20, 0, INT_MAX);
    m_min_weight_for_hssi_pll_reset_reg_clear_input_global_promotion = ftk_cfg_get_int_in_range(
        "ftk_module_clocks_min_weight_for_hssi_pll_reset_reg_clear_input_global_promotion", 2000, 0, INT_MAX);

    // All of these take value 0 when created. Their order here is the order they are acquired.
    for (const FTK_CLOCKS_NAMED_SYMBOL& entry : s_own_symbols) {
        this->*entry.member = ftk_clocks_lookup_or_create(entry.text, entry.value);
    }
    // A clock type found with another value would index past NOT_CLOCK_TYPES.
    for (const FTK_CLOCKS_NAMED_SYMBOL& entry : s_clock_type_symbols) {
        // A symbol created here takes its width as value. One that already exists keeps its own
        // value, and the check below raises an internal error if that differs.
        this->*entry.member = ftk_clocks_lookup_or_create(entry.text, entry.value);
        const std::string condition = stl_sprintf("%s.value().i == %d", entry.text, entry.value);
        FTK_IE_UNLESS_TEXT((this->*entry.member).value().i == entry.value, condition.c_str());
    }
    // Found or created with value 0; NOT_CLOCK_TYPES refers to them by slot, not by value.
    for (const FTK_CLOCKS_NAMED_SYMBOL& entry : s_not_clock_type_symbols) {
        this->*entry.member = ftk_clocks_lookup_or_create(entry.text, entry.value);
    }

    // Listed widest first; the list's size fixes the size of NOT_CLOCK_TYPES.
    AUTO_CLOCK_PREFERENCES = {GCLK, SIDECLK, QCLK, PCLK, FAKECLK};
    // Five preferences plus one gives six slots, indexes 0 to 5. The constructor fills slots 1 to
    // 5, and slot 0 (AUTOCLK's value) stays FPP_NULL, so get_not_clock_type refuses it.
    NOT_CLOCK_TYPES.assign(AUTO_CLOCK_PREFERENCES.size() + 1, FPP_NULL);
    // FAKECLK has value 1, and its slot holds PHYSICAL_CLKENA rather than a NOT_ symbol.
    NOT_CLOCK_TYPES[static_cast<size_t>(FAKECLK.value().i)] = PHYSICAL_CLKENA;
    NOT_CLOCK_TYPES[static_cast<size_t>(PCLK.value().i)] = NOT_PCLK;
    NOT_CLOCK_TYPES[static_cast<size_t>(QCLK.value().i)] = NOT_QCLK;
    NOT_CLOCK_TYPES[static_cast<size_t>(SIDECLK.value().i)] = NOT_SIDECLK;
    // GCLK has value 5, the last slot, which is why the vector has size + 1 slots.
    NOT_CLOCK_TYPES[static_cast<size_t>(GCLK.value().i)] = NOT_GCLK;
    // Guards the size that get_not_clock_type's bounds check relies on.
    FTK_IE_UNLESS(NOT_CLOCK_TYPES.size() == AUTO_CLOCK_PREFERENCES.size() + 1);

    // Found or created like the module's own symbols.
    for (const FTK_CLOCKS_NAMED_SYMBOL& entry : s_requirement_symbols) {
        this->*entry.member = ftk_clocks_lookup_or_create(entry.text, entry.value);
    }
    // Only looked up, never created here: a missing symbol is an internal error naming it, e.g.
    // "SE_IO != FPP_NULL".
    for (const FTK_CLOCKS_NAMED_SYMBOL& entry : s_io_symbols) {
        this->*entry.member = FPP_SYMBOL::lookup(entry.text);
        const std::string condition = std::string(entry.text) + " != FPP_NULL";
        FTK_IE_UNLESS_TEXT(this->*entry.member != FPP_NULL, condition.c_str());
    }

    // One IPORT_REGIONCLK symbol is made per spine clock region. This needs place info, and
    // get_num_clk_regions raises an internal error without it.
    const int num_sclks = get_num_clk_regions(DYGR_CLOCK_REGION_INFO::REGION_SPINE_CLOCK);
    ftk_msg_debug("CLOCKS: num_sclks: %d", num_sclks);
    // With 3 regions this creates IPORT_REGIONCLK0, IPORT_REGIONCLK1 and IPORT_REGIONCLK2.
    initialize_symbols(&IPORT_REGIONCLK, "IPORT_REGIONCLK", num_sclks);

    // The forward map must be complete before the reverse map is built from it on the next call.
    for (const FTK_CLOCKS_ELEMENT_SYMBOL& entry : s_element_symbols) {
        m_dev_element_to_symbol[entry.element] = this->*entry.symbol;
    }
    // Must come before initialize_iport_symbols, which turns each block symbol back into its
    // device element.
    initialize_symbol_to_dev_element_enum_map();
    // Only the four buffer types in the table get an entry.
    for (const FTK_CLOCKS_CLKBUF_TYPE_SYMBOL& entry : s_clkbuf_type_symbols) {
        m_clkbuf_clock_type_to_symbol[entry.clkbuf_type] = this->*entry.symbol;
    }
    // Both sets must be filled before the next two calls read them through their getters.
    for (FPP_SYMBOL FTK_MODULE_CLOCKS::*type : s_clkmux_atom_cell_types) m_clkmux_atom_cell_types.insert(this->*type);
    for (FPP_SYMBOL FTK_MODULE_CLOCKS::*type : s_pll_atom_cell_types) m_pll_atom_cell_types.insert(this->*type);

    // PLL blocks are done first, then clock-mux blocks. A block symbol in both sets would trip the
    // duplicate check in initialize_iport_symbols.
    initialize_iport_symbols(get_pll_destinations());
    initialize_iport_symbols(get_clkmux_destinations());
    // Creates FFPLL_MERGE_GROUP after the tables, with value 0 if it is new.
    initialize_pll_refclk_select_clock_input_types();
    FFPLL_MERGE_GROUP = ftk_clocks_lookup_or_create("FFPLL_MERGE_GROUP", 0);
}

// Clears the symbol tables, then frees whatever device state is still held.
FTK_MODULE_CLOCKS::~FTK_MODULE_CLOCKS() {
    IPORT_REGIONCLK.clear();
    m_dev_element_to_symbol.clear();
    m_symbol_to_dev_element.clear();
    // A module destroyed while it still holds a device's state must not leak it.
    release_device_state();
}

// Also clears the location types that get_ioclk_destinations requires to be non-empty. That getter
// then fails until they are filled again. Always returns true.
bool FTK_MODULE_CLOCKS::cleanup_device() {
    m_preinitialized_location_types.clear();
    release_device_state();
    return true;
}

// Only m_core_locations and the port rotators are deleted here. The supernode and clkout pointers
// are just reset to null.
void FTK_MODULE_CLOCKS::release_device_state() {
    delete m_core_locations;
    m_core_locations = nullptr;
    m_core_routing_supernode = nullptr;
    m_fake_clkmux_group_clkout = nullptr;
    m_sideclk_clk_regions_by_name.clear(false, false);
    m_qclk_clkreg_cache.clear(false, false);
    // The other two rotator vectors only refer to these.
    for (FTK_PORT_ROTATION_UTIL*& rotator : m_all_port_rotators) {
        // Deleted only through m_all_port_rotators, so each rotator is freed once.
        delete rotator;
        rotator = nullptr;
    }
    // Swapping with an empty vector frees the capacity as well as the entries.
    FTK_ROTATOR_VECTOR().swap(m_all_port_rotators);
    FTK_ROTATOR_VECTOR().swap(m_output_port_rotators);
    FTK_ROTATOR_VECTOR().swap(m_input_port_rotators);
}

// A function-local static, so the returned reference stays valid for the whole process.
const std::string& FTK_MODULE_CLOCKS::name() const {
    static const std::string s_name("FTK_MODULE_CLOCKS");
    return s_name;
}

// Requires an empty vector and appends `count` new symbols, from prefix0 to prefix(count-1). A
// count of zero or less creates none.
void FTK_MODULE_CLOCKS::initialize_symbols(FTK_SYMBOL_VECTOR* symbols, const char* prefix, int count) {
    FTK_IE_UNLESS(symbols->empty());
    symbols->reserve(static_cast<size_t>(count > 0 ? count : 0));
    // Uses create rather than lookup, with value 0 for every symbol.
    for (int i = 0; i < count; ++i) symbols->push_back(FPP_SYMBOL::create(stl_sprintf("%s%i", prefix, i), 0));
}

// Fills the reverse of m_dev_element_to_symbol, so symbol_to_dev_element_enum works only after the
// forward map is complete.
void FTK_MODULE_CLOCKS::initialize_symbol_to_dev_element_enum_map() {
    for (const auto& entry : m_dev_element_to_symbol) m_symbol_to_dev_element[entry.second] = entry.first;
}

// Runs once, on an empty vector. The result holds input-port types in setting order, one per
// supported setting.
void FTK_MODULE_CLOCKS::initialize_pll_refclk_select_clock_input_types() {
    FTK_IE_UNLESS(this->m_pll_refclk_select_clk_input_types.empty());
    for (int v = 0; v < CDB_PLL_CLKIN_0_SRC_MAX; ++v) {
        const CDB_PLL_CLKIN_0_SRC_ENUM setting = static_cast<CDB_PLL_CLKIN_0_SRC_ENUM>(v);
        const std::pair<DB_INPUT_PORT_TYPE, unsigned short> port =
            ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(setting);
        // Settings with no input port are logged and skipped. Positions in the vector therefore do
        // not follow setting numbers, and a port shared by two settings appears twice.
        if (port.first == DB_MAX_INPUT_PORT_TYPE) {
            ftk_msg_debug("CLOCKS Warning: PLL_REFCLK_SELECT clkin src setting %s not supported",
                          astr_get_debug_string(setting).c_str());
        } else {
            m_pll_refclk_select_clk_input_types.push_back(port.first);
        }
    }
}

// Builds, for each block type, the symbols of its modelled input ports by reading the port lists
// of every physical implementation the placer knows for the block.
void FTK_MODULE_CLOCKS::initialize_iport_symbols(const FTK_SYMBOL_SET& block_symbols) {
    for (const FPP_SYMBOL& block_symbol : block_symbols) {
        // Each block symbol may be processed only once across all calls.
        FTK_IE_UNLESS(IPORT_SYMBOLS.find(block_symbol) == IPORT_SYMBOLS.end());
        FTK_IPORT_SYMBOL_MAP& ports = IPORT_SYMBOLS[block_symbol];
        ports.clear();

        // A prototype device may lack some block types.
        auto device_error = [this](const std::string& text) {
            if (m_is_prototype) {
                ftk_msg_debug("%s", text.c_str());
            } else {
                FTK_IE(text.c_str());
            }
        };
        const DEV_ELEMENT_ENUM element = symbol_to_dev_element_enum(block_symbol);
        if (element == DEV_ELEMENT_INVALID) {
            device_error(stl_sprintf("CLOCKS: error: Unknown DEV_ELEMENT_ENUM for symbol %s", block_symbol.cname()));
            continue;
        }
        const DYGR_BLK_TYPE_INFO* block_type = m_place_info->get_block_type(element);
        if (block_type == nullptr) {
            device_error(stl_sprintf("CLOCKS: error: Missing DYGR_BLK_TYPE_INFO for %s (%s)", block_symbol.cname(),
                                     dstr_get_debug_string(element).c_str()));
            continue;
        }
        for (const DYGR_PHYS_IMPL_INFO* impl : block_type->get_physical_implementation_list()) {
            for (const DYGR_BLK_PORT_INFO& port : impl->get_port_list()) {
                const int width = port.get_bus_width();
                // Only input ports that match a netlist port and have a positive width get
                // symbols.
                if (port.get_type() != DYGR_BLK_PORT_INFO::TYPE_INPUT || !port.matches_wysiwyg_port() || width <= 0)
                    continue;
                DB_INPUT_PORT_TYPE modelled = DB_MAX_INPUT_PORT_TYPE;
                // The port type is mapped to the type the module models it as. A result of
                // DB_MAX_INPUT_PORT_TYPE means the port is not modelled.
                const bool summarized = is_summarized_iport(
                    block_symbol, static_cast<DB_INPUT_PORT_TYPE>(port.get_port_type_index()), &modelled);
                if (modelled == DB_MAX_INPUT_PORT_TYPE) continue;
                const auto existing = ports.find(modelled);
                // The widest implementation of a port wins. For example, a port of width 4 in one
                // implementation and 8 in another ends with 8 symbols, and the first 4 names are
                // found again rather than recreated. A summarized port keeps its first entry.
                if (existing != ports.end() &&
                    (static_cast<int>(existing->second.size()) >= width || summarized))
                    continue;
                // A summarized port gets one symbol whatever its width.
                const int count = summarized ? 1 : width;
                FTK_SYMBOL_VECTOR symbols;
                for (int i = 0; i < count; ++i) {
                    // A single symbol is named "BLOCK.PORT" with no index, whether the port is
                    // summarized or only 1 wide. Wider ports get "BLOCK.PORT[i]".
                    const std::string text =
                        count == 1 ? stl_sprintf("%s.%s", block_symbol.cname(), DB_INPUT_PORT_TYPE_STRING[modelled])
                                   : stl_sprintf("%s.%s[%d]", block_symbol.cname(),
                                                 DB_INPUT_PORT_TYPE_STRING[modelled], i);
                    symbols.push_back(ftk_clocks_lookup_or_create(text.c_str(), 0));
                    if (m_verbose_pre_proc) ftk_msg_debug("CLOCKS: Created iport symbol %s", text.c_str());
                }
                ports[modelled] = symbols;
            }
        }
    }
}

const FTK_MODULE_CLOCKS::FTK_SYMBOL_SET& FTK_MODULE_CLOCKS::get_pll_destinations() const {
    // Raises an internal error until the constructor has filled the set.
    FTK_IE_UNLESS(!this->m_pll_atom_cell_types.empty());
    return m_pll_atom_cell_types;
}

const FTK_MODULE_CLOCKS::FTK_SYMBOL_SET& FTK_MODULE_CLOCKS::get_clkmux_destinations() const {
    FTK_IE_UNLESS(!this->m_clkmux_atom_cell_types.empty());
    return m_clkmux_atom_cell_types;
}

const FTK_MODULE_CLOCKS::FTK_SYMBOL_SET& FTK_MODULE_CLOCKS::get_ioclk_destinations() const {
    // Filled outside this code and emptied by cleanup_device. Calling this before that set is
    // filled is an internal error.
    FTK_IE_UNLESS(!this->m_preinitialized_location_types.empty());
    return m_preinitialized_location_types;
}

// Accepts only clock types with values 1 to 5, i.e. FAKECLK to GCLK. For example, QCLK (value 3)
// returns NOT_QCLK, while AUTOCLK (value 0) is an internal error.
FPP_SYMBOL FTK_MODULE_CLOCKS::get_not_clock_type(FPP_SYMBOL clock_type) const {
    FTK_IE_UNLESS(clock_type.value().i != 0);
    FTK_IE_UNLESS(clock_type.value().i > 0);
    FTK_IE_UNLESS(clock_type.value().i < static_cast<int>(NOT_CLOCK_TYPES.size()));
    const FPP_SYMBOL not_clock_type = NOT_CLOCK_TYPES[static_cast<size_t>(clock_type.value().i)];
    FTK_IE_UNLESS(not_clock_type != FPP_NULL);
    return not_clock_type;
}

// Divides the spine clock regions by the clock type's reach. With 16 regions, GCLK gives 16,
// SIDECLK 8, QCLK 4 and PCLK 2. PCLK demands exactly 16 regions, and any other type is an internal
// error.
int FTK_MODULE_CLOCKS::get_num_sclk_regions_for_clock_type(FPP_SYMBOL clock_type) const {
    const int num_sclk_regions = get_num_clk_regions(DYGR_CLOCK_REGION_INFO::REGION_SPINE_CLOCK);
    if (clock_type == GCLK) return num_sclk_regions;
    if (clock_type == SIDECLK) return num_sclk_regions / 2;
    if (clock_type == QCLK) return num_sclk_regions / 4;
    if (clock_type == PCLK) {
        FTK_IE_UNLESS(num_sclk_regions == 16);
        return 2;
    }
    ftk_msg_debug("Bad clock type: %s", clock_type.cname());
    FTK_IE("Bad clock type");
}

// Counts the regions of the given type in the placer's clock region info. Both the place info and
// the region info must be present.
int FTK_MODULE_CLOCKS::get_num_clk_regions(DYGR_CLOCK_REGION_INFO::REGION_TYPES region_type) const {
    FTK_IE_UNLESS(this->m_place_info != NULL);
    const DYGR_CLOCK_REGION_INFO* regions = m_place_info->get_clock_region_info();
    FTK_IE_UNLESS(regions != NULL);
    return static_cast<int>(regions->get_clock_region_list(region_type).size());
}

bool FTK_MODULE_CLOCKS::is_clkmux_atom_cell_type(FPP_SYMBOL type) const {
    return m_clkmux_atom_cell_types.count(type) != 0;
}

bool FTK_MODULE_CLOCKS::is_pll_atom_cell_type(FPP_SYMBOL type) const { return m_pll_atom_cell_types.count(type) != 0; }

// Turns each auto-promoted clock enable into a cell description. It has one clock input fed by the
// recorded source, and one clock output feeding the promotable iterms followed by those promotable
// only if inverted. The output map must start empty.
void FTK_MODULE_CLOCKS::get_non_atom_cells(FTK_NON_ATOM_CELL_MAP* non_atom_cells) {
    FTK_IE_UNLESS(non_atom_cells->empty());
    for (const auto& entry : m_auto_promoted_clkenas) {
        const FTK_CLOCKS_NON_ATOM_CLKENA_CONNECTIONS& record = entry.second;
        FTK_NON_ATOM_CELL_CONNECTIONS connections;
        connections.iterms.push_back({record.source_oterm, DB_IPORT_IN_CLK, 0});
        FTK_NON_ATOM_OTERM oterm{DB_OPORT_CLOCK_OUT, 0, {}};
        oterm.dest_iterms = record.promotable_iterms;
        oterm.dest_iterms.insert(oterm.dest_iterms.end(), record.promotable_if_inverted_iterms.begin(),
                                 record.promotable_if_inverted_iterms.end());
        connections.oterms.push_back(oterm);
        (*non_atom_cells)[entry.first] = connections;
    }
}

// Prefers the short hierarchical instance path of the cell's atom. It falls back to the cell's own
// name when there is no atom or the atom has no name. A null cell is an internal error.
std::string FTK_MODULE_CLOCKS::guess_atom_name(FPP_CELL* cell) {
    FTK_IE_UNLESS_TEXT(cell, "cell");
    const CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
    if (atom != NULL && atom->get_name() != NULL) return atom->get_name()->get_short_hpath(HDB_HPATH_FORMAT_INSTANCES);
    return cell->name();
}

bool FTK_MODULE_CLOCKS::clear_nonglobal_iterm_global_settings() {
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    const int max_atom_id = design->get_max_atom_id();
    // Atom ids run from 0 to the maximum inclusive, and ids with no atom are skipped.
    for (int id = 0; id <= max_atom_id; ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == NULL) continue;
        for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            if (iterm == NULL) continue;
            const CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global = iterm->get_global_type();
            // Unset, off and regional are left as they are.
            if (global == CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO || global == CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL ||
                global == CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL) {
                continue;
            }
            CDB_ATOM_OTERM* source = iterm->get_source();
            if (source == NULL) {
                iterm->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL);
                continue;
            }
            const CDB_ATOM_NODE* source_atom = source->get_my_node();
            FTK_IE_UNLESS_TEXT(source_atom != NULL, "source_atom != NULL");
            if (source_atom == NULL) continue;
            // Iterms fed by a clock buffer's clock output, or by a fractional PLL's feedback clock
            // output, keep their setting.
            if ((source_atom->is_clkbuf() && source->is_used_as(DB_OPORT_CLOCK_OUT)) ||
                (source_atom->is_fractional_pll() && source->is_used_as(DB_OPORT_FBCLK))) {
                continue;
            }
            if (m_verbose_pre_proc) {
                ftk_msg_debug("CLOCKS: Forcing global setting of iterm %s.%s to OFF because it isn't fed by a CLKBUF (if not "
                              "allowed, override with INI ftk_module_clocks_%s_%s_is_valid_global_dest_port=on)",
                              atom->get_string_hpath(), DB_INPUT_PORT_TYPE_STRING[iterm->get_port_type()],
                              astr_get_debug_string(atom->get_basic_type()).c_str(),
                              FTK_MODULE::get_port_str(iterm).c_str());
            }
            iterm->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL);
        }
    }
    // Always returns true.
    return true;
}
