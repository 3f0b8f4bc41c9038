/*
 * Tests the clock module built through FTK_TEST_CLOCK_MODULE_FIXTURE: the settings it reads at
 * construction, the symbols it interns or requires from the I/O module, its per-bit input-port
 * symbol tables, its spine-region arithmetic and its release of device-side state. Each test
 * builds a fixture from a synthetic device, calls create (or create(false) to leave the I/O module
 * out) and inspects public fields or the debug and internal-error lines the fixture's compile
 * captures. Internal errors are matched on their exact condition text, so rewording a check in the
 * module breaks these tests. The cleanup tests plant rotators that count their own destruction,
 * showing each is freed once whether cleanup_device runs first or not.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "tests/support/ftk_test_clock_device.h"

namespace {

using CLOCK_FIXTURE = FTK_TEST_CLOCK_MODULE_FIXTURE;

// Builds a synthetic device with only the family and the spine-clock region count set; every other
// field keeps the FTK_TEST_CLOCK_DEVICE default, and the count is four unless the caller passes
// another.
FTK_TEST_CLOCK_DEVICE device_of(DEV_FAMILY_ENUM family, int sclk_regions = 4) {
    FTK_TEST_CLOCK_DEVICE device;
    device.family = family;
    device.sclk_regions = sclk_regions;
    return device;
}

// Flattens a symbol vector into its names in order, so a whole port's symbol list compares against
// one vector of strings.
std::vector<std::string> names(const FTK_MODULE_CLOCKS::FTK_SYMBOL_VECTOR& symbols) {
    std::vector<std::string> result;
    for (const FPP_SYMBOL& symbol : symbols) result.push_back(symbol.name());
    return result;
}

// Counts exact whole-line matches, not substrings, so a test can assert that a line was logged
// exactly once rather than at least once.
size_t count_lines(const std::vector<std::string>& lines, const std::string& text) {
    size_t count = 0;
    for (const std::string& line : lines) count += line == text;
    return count;
}

}  // namespace

// Only the prototype flag depends on the family: with no setting, of these three default parts
// only MIRTEL turns it on, and an explicit "off" or "on" overrides the family in either direction.
// Every other option is checked against one fixed default shared by all families.
TEST(FtkModuleClocks, SettingDefaultsPerFamilyAndAnExplicitKeyWins) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* is_prototype;
        bool expected_prototype;
    };
    // Three rows with no setting give the family defaults; the last two show the key winning over
    // MIRTEL's default of on and over TORVIK's default of off.
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, nullptr, false}, {DEV_FAMILY_DRALEN, nullptr, false}, {DEV_FAMILY_MIRTEL, nullptr, true},
        {DEV_FAMILY_MIRTEL, "off", false},   {DEV_FAMILY_TORVIK, "on", true},
    };
    for (const CASE& c : cases) {
        // Labels each row by family number and setting so a failure names its case; a null setting
        // shows as "unset".
        SCOPED_TRACE(std::to_string(c.family) + " " + (c.is_prototype ? c.is_prototype : "unset"));
        FTK_TEST_CLOCK_DEVICE part = device_of(c.family);
        part.default_part = true;
        CLOCK_FIXTURE f(part);
        // Set before create, because the flag is read from the module straight after construction
        // with no later hook.
        if (c.is_prototype != nullptr) f.compile.set_setting("ftk_module_clocks_is_prototype", c.is_prototype);
        const FTK_MODULE_CLOCKS* m = f.create();
        EXPECT_EQ(m->m_is_prototype, c.expected_prototype);
        EXPECT_TRUE(m->m_enable_merging);
        EXPECT_TRUE(m->m_disable_gclk_lvds_output_sharing);
        EXPECT_TRUE(m->m_check_clock_path_iterms);
        // Each flag in this list must default to off for every family in the table.
        for (bool off : {m->m_allow_unsupported_oport_types, m->m_skip_user_clkena_insertion,
                         m->m_skip_missing_clkena_insertion, m->m_skip_clkena_clock_type_adjustment_for_location_asgs,
                         m->m_always_rerun_auto_promotion, m->m_skip_clkena_clock_type_post_processing,
                         m->m_do_detailed_routing_to_ios, m->m_check_re_pruning, m->m_verify_rr_nodes,
                         m->m_do_not_connect_io_to_clkmux_through_core, m->m_verbose_pre_proc, m->m_verbose_post_proc,
                         m->m_fpp_place_verbose, m->m_dump, m->m_dump_gids, m->m_dump_pads, m->m_show_mcf_routing,
                         m->m_enable_clkbuf_refclk_io_preference}) {
            EXPECT_FALSE(off);
        }
        // The numeric defaults below are the same for every row, so they do not depend on family
        // or prototype mode.
        EXPECT_EQ(m->m_dump_re_fanout_depth, 3);
        EXPECT_EQ(m->m_core_supernode_base_cost, 100000);
        EXPECT_EQ(m->m_global_promotion_clk_weight, 10);
        EXPECT_EQ(m->m_global_promotion_async_weight, 2);
        EXPECT_EQ(m->m_global_promotion_sync_weight, 0);
        EXPECT_EQ(m->m_min_weight_for_global_promotion, 20);
        EXPECT_EQ(m->m_min_weight_for_hssi_pll_reset_reg_clear_input_global_promotion, 2000);
        // None of the staged steps has run right after construction.
        EXPECT_FALSE(m->m_netlist_edits_done || m->m_auto_promotion_done || m->m_pll_feedback_done ||
                     m->m_ioclk_iport_symbols_done);
    }
}

// The factory returns a new module on each call, yet both modules share interned texts, and the
// second construction finds the symbols the first one created instead of failing on them.
TEST(FtkModuleClocks, EveryFactoryCallBuildsANewModule) {
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* first = f.create();
    FTK_MODULE_CLOCKS* second = f.create();
    EXPECT_NE(first, second);
    // Compares addresses, so both modules hand back the very same stored name string, not equal
    // copies.
    EXPECT_EQ(&first->name(), &second->name());
    EXPECT_EQ(first->name(), "FTK_MODULE_CLOCKS");
    // Both are whole: the second found the first one's symbols.
    EXPECT_EQ(second->CLKENA, first->CLKENA);
    EXPECT_EQ(second->IPORT_SYMBOLS, first->IPORT_SYMBOLS);
    // PLL and clock-mux destination lists already hold 8 and 3 entries after construction here,
    // while the I/O clock list needs pre-initialized location types, which a fresh module lacks,
    // so asking for it raises an internal error.
    EXPECT_EQ(second->get_pll_destinations().size(), 8u);
    EXPECT_EQ(second->get_clkmux_destinations().size(), 3u);
    FTK_EXPECT_INTERNAL_ERROR(second->get_ioclk_destinations(), "!this->m_preinitialized_location_types.empty()");
}

// Built without the I/O module, construction requires each I/O text to exist already as a symbol,
// and checks them in the order listed here.
TEST(FtkModuleClocks, TheIoModulesSymbolsMustExistInOrder) {
    const std::vector<std::string> io_texts = {
        "IO_CLUSTER",       "SE_IO",           "DIFF_IO_IN",
        "BONDED_IO_PAD",    "IO_INPUT_BUFFER", "IO_OUTPUT_BUFFER",
        "IO_PAD",           "MP_DDIO_IN",      "DDIO_IN",
        "HALF_RATE_INPUT",  "INPUT_PHASE_ALIGNMENT", "READ_FIFO",
        "READ_FIFO_READ_CLOCK_SELECT", "IR_FIFO_USERDES", "MP_DDIO_OUT",
        "DDIO_OUT",         "PSEUDO_DIFF_OUT", "OUTPUT_ALIGNMENT",
        "MP_DDIO_OE",       "DDIO_OE",         "DUTY_CYCLE_ADJUSTMENT",
        "DELAY_CHAIN",      "FF"};
    CLOCK_FIXTURE f;
    // Without the I/O module each missing text in turn stops construction.
    for (const std::string& text : io_texts) {
        // Each pass fails on the current text and then creates it with value 0, so the next pass
        // fails on the following text; after 23 passes every text exists.
        FTK_EXPECT_INTERNAL_ERROR(f.create(false), text + " != FPP_NULL");
        FPP_SYMBOL::create(text, 0);
    }
    // One internal error per text, 23 in all, and the first names IO_CLUSTER, which fixes where
    // the check order starts.
    EXPECT_EQ(f.compile.capture().internal_errors().size(), 23u);
    EXPECT_EQ(f.compile.capture().internal_errors()[0].condition, "IO_CLUSTER != FPP_NULL");
    // With every text present, construction without the I/O module succeeds.
    EXPECT_NE(f.create(false), nullptr);
}

// With 16 spine regions the module makes one region input port per region, numbered 0 to 15, and
// logs the count once. The span halves down the clock types: GCLK covers all 16 regions, SIDECLK
// 8, QCLK 4 and PCLK 2.
TEST(FtkModuleClocks, SpineClockRegionsGiveTheRegionPortsAndSpans) {
    CLOCK_FIXTURE f(device_of(DEV_FAMILY_TORVIK, 16));
    const FTK_MODULE_CLOCKS* m = f.create();
    ASSERT_EQ(m->IPORT_REGIONCLK.size(), 16u);
    EXPECT_EQ(m->IPORT_REGIONCLK.front().name(), "IPORT_REGIONCLK0");
    EXPECT_EQ(m->IPORT_REGIONCLK.back().name(), "IPORT_REGIONCLK15");
    EXPECT_EQ(count_lines(f.debug_texts(), "CLOCKS: num_sclks: 16"), 1u);
    EXPECT_EQ(m->get_num_sclk_regions_for_clock_type(m->GCLK), 16);
    EXPECT_EQ(m->get_num_sclk_regions_for_clock_type(m->SIDECLK), 8);
    EXPECT_EQ(m->get_num_sclk_regions_for_clock_type(m->QCLK), 4);
    EXPECT_EQ(m->get_num_sclk_regions_for_clock_type(m->PCLK), 2);
    // FAKECLK has no region span, so asking for one raises an internal error and writes a debug
    // line naming the type.
    FTK_EXPECT_INTERNAL_ERROR(m->get_num_sclk_regions_for_clock_type(m->FAKECLK), "Bad clock type");
    EXPECT_TRUE(f.compile.capture().has_debug_line_containing("Bad clock type: FAKECLK"));
}

// With 12 regions QCLK still gets 12 / 4 = 3, matching 16 / 4 = 4 above, but PCLK requires exactly
// 16 regions and raises an internal error on any other count.
TEST(FtkModuleClocks, PeripheryClocksNeedSixteenSpineRegions) {
    CLOCK_FIXTURE f(device_of(DEV_FAMILY_DRALEN, 12));
    const FTK_MODULE_CLOCKS* m = f.create();
    EXPECT_EQ(m->get_num_sclk_regions_for_clock_type(m->QCLK), 3);
    FTK_EXPECT_INTERNAL_ERROR(m->get_num_sclk_regions_for_clock_type(m->PCLK), "num_sclk_regions == 16");
}

// Zero regions is accepted: no region ports are made and the count line is still logged, showing
// 0.
TEST(FtkModuleClocks, NoSpineRegionsGiveNoRegionPorts) {
    CLOCK_FIXTURE f(device_of(DEV_FAMILY_MIRTEL, 0));
    const FTK_MODULE_CLOCKS* m = f.create();
    EXPECT_TRUE(m->IPORT_REGIONCLK.empty());
    EXPECT_EQ(count_lines(f.debug_texts(), "CLOCKS: num_sclks: 0"), 1u);
}

// The port-symbol table has one entry per clock cell type, 11 here, each mapping a port type to
// the symbols of its bits.
TEST(FtkModuleClocks, InputPortSymbolsPerBitOrPerSummarizedBus) {
    CLOCK_FIXTURE f;
    const FTK_MODULE_CLOCKS* m = f.create();
    const auto& symbols = m->IPORT_SYMBOLS;
    ASSERT_EQ(symbols.size(), 11u);
    // One bit: no index; four bits: one symbol each.
    EXPECT_EQ(names(symbols.at(m->CLKENA).at(DB_IPORT_ENA)), std::vector<std::string>{"CLKENA.IPORT_ENA"});
    EXPECT_EQ(names(symbols.at(m->PLL_REFCLK_SELECT).at(DB_IPORT_CLKIN)),
              (std::vector<std::string>{"PLL_REFCLK_SELECT.IPORT_CLKIN[0]", "PLL_REFCLK_SELECT.IPORT_CLKIN[1]",
                                        "PLL_REFCLK_SELECT.IPORT_CLKIN[2]", "PLL_REFCLK_SELECT.IPORT_CLKIN[3]"}));
    // A summarized bus has one symbol; the counter's two VCO inputs share it.
    EXPECT_EQ(names(symbols.at(m->PLL_EXTCLK_OUTPUT).at(DB_IPORT_CNTCLKIN)),
              std::vector<std::string>{"PLL_EXTCLK_OUTPUT.IPORT_CNTCLKIN"});
    // The counter's entry holds only the VCOPH0 key, so its other VCO input adds no second key.
    const auto& counter = symbols.at(m->PLL_OUTPUT_COUNTER);
    EXPECT_EQ(counter.size(), 1u);
    EXPECT_EQ(names(counter.at(DB_IPORT_VCOPH0)), std::vector<std::string>{"PLL_OUTPUT_COUNTER.IPORT_VCOPH0"});
    // A port modelled as no port has no entry.
    EXPECT_TRUE(symbols.at(m->PLL_DPA_OUTPUT).empty());
    // A clock buffer has one clock input; a clock select four.
    EXPECT_EQ(m->iport_max_width(m->CLKENA, DB_IPORT_IN_CLK), 1);
    EXPECT_EQ(m->iport_max_width(m->CLKSELECT, DB_IPORT_IN_CLK), 4);
}

// With verbose pre-processing on, each created port symbol is logged once; bit 1 of CLKSELECT's
// select port stands for the multi-bit case.
TEST(FtkModuleClocks, VerbosePreProcessingNamesEachPortSymbol) {
    CLOCK_FIXTURE f;
    f.compile.set_on("ftk_module_clocks_verbose_pre_proc");
    f.create();
    EXPECT_EQ(count_lines(f.debug_texts(), "CLOCKS: Created iport symbol CLKSELECT.IPORT_CLKSELECT[1]"), 1u);
}

// A block type missing from the device description is fatal on TORVIK, but on MIRTEL, whose
// default part is a prototype, the same message becomes a debug line and construction carries on.
TEST(FtkModuleClocks, AMissingBlockTypeIsAnInternalErrorUnlessPrototype) {
    {
        FTK_TEST_CLOCK_DEVICE torvik = device_of(DEV_FAMILY_TORVIK);
        // left_out removes CLKBURST's block info from the synthetic device.
        torvik.left_out = {DEV_ELEMENT_CLKBURST};
        CLOCK_FIXTURE f(torvik);
        FTK_EXPECT_INTERNAL_ERROR(f.create(), "CLOCKS: error: Missing DYGR_BLK_TYPE_INFO for CLKBURST (CLKBURST)");
    }

    FTK_TEST_CLOCK_DEVICE mirtel = device_of(DEV_FAMILY_MIRTEL);
    mirtel.left_out = {DEV_ELEMENT_CLKBURST};
    CLOCK_FIXTURE g(mirtel);
    const FTK_MODULE_CLOCKS* m = g.create();
    EXPECT_EQ(count_lines(g.debug_texts(), "CLOCKS: error: Missing DYGR_BLK_TYPE_INFO for CLKBURST (CLKBURST)"), 1u);
    // The missing type gets an empty port-symbol entry while the other types are still filled in.
    EXPECT_TRUE(m->IPORT_SYMBOLS.at(m->CLKBURST).empty());
    EXPECT_FALSE(m->IPORT_SYMBOLS.at(m->CLKSELECT).empty());
}

// The reference-clock select lists one input type per input bit, so CLKIN appears four times and
// IQTXRXCLK and REFIQCLK twice each. The VSS and VCC source settings have no port, are left out of
// the list, and each log one warning.
TEST(FtkModuleClocks, ReferenceClockInputTypesKeepSharedPortsAndSkipPortlessSettings) {
    CLOCK_FIXTURE f;
    const FTK_MODULE_CLOCKS* m = f.create();
    const std::vector<DB_INPUT_PORT_TYPE> expected = {
        DB_IPORT_CLKIN,    DB_IPORT_CLKIN,     DB_IPORT_CLKIN,    DB_IPORT_CLKIN,
        DB_IPORT_ADJPLLIN, DB_IPORT_CASCADEIN, DB_IPORT_CORECLKIN, DB_IPORT_IQTXRXCLK,
        DB_IPORT_IQTXRXCLK, DB_IPORT_REFIQCLK, DB_IPORT_REFIQCLK};
    EXPECT_EQ(std::vector<DB_INPUT_PORT_TYPE>(m->m_pll_refclk_select_clk_input_types.begin(),
                                              m->m_pll_refclk_select_clk_input_types.end()),
              expected);
    const std::vector<std::string> lines = f.debug_texts();
    EXPECT_EQ(count_lines(lines, "CLOCKS Warning: PLL_REFCLK_SELECT clkin src setting VSS not supported"), 1u);
    EXPECT_EQ(count_lines(lines, "CLOCKS Warning: PLL_REFCLK_SELECT clkin src setting VCC not supported"), 1u);
}

// The element-to-symbol and symbol-to-element tables are inverse maps of 32 pairs; an element
// outside the clock set gives FPP_NULL and a symbol outside gives DEV_ELEMENT_INVALID. Clock types
// carry integer values, GCLK 5 down to FAKECLK 1, which select their NOT_ counterpart, and
// FAKECLK's counterpart is PHYSICAL_CLKENA.
TEST(FtkModuleClocks, VocabularyTablesAndClockTypes) {
    CLOCK_FIXTURE f;
    const FTK_MODULE_CLOCKS* m = f.create();
    EXPECT_EQ(m->m_dev_element_to_symbol.size(), 32u);
    EXPECT_EQ(m->m_symbol_to_dev_element.size(), 32u);
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_CLKENA), m->CLKENA);
    EXPECT_EQ(m->symbol_to_dev_element_enum(m->PLL_REFCLK_SELECT), DEV_ELEMENT_PLL_REFCLK_SELECT);
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_LAB), FPP_NULL);
    EXPECT_EQ(m->symbol_to_dev_element_enum(m->SE_IO), DEV_ELEMENT_INVALID);
    EXPECT_EQ(m->m_clkbuf_clock_type_to_symbol.at(CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL), m->SIDECLK);
    // The auto preference order runs from the widest span, GCLK, down to FAKECLK.
    EXPECT_EQ(names(m->AUTO_CLOCK_PREFERENCES), (std::vector<std::string>{"GCLK", "SIDECLK", "QCLK", "PCLK", "FAKECLK"}));
    EXPECT_EQ(m->GCLK.value().i, 5);
    EXPECT_EQ(m->FAKECLK.value().i, 1);
    EXPECT_EQ(m->get_not_clock_type(m->GCLK), m->NOT_GCLK);
    EXPECT_EQ(m->get_not_clock_type(m->PCLK), m->NOT_PCLK);
    EXPECT_EQ(m->get_not_clock_type(m->FAKECLK), m->PHYSICAL_CLKENA);
    // AUTOCLK has value 0, which has no counterpart; negative values and values of 6 or more fall
    // outside the NOT_CLOCK_TYPES table and raise their own errors.
    FTK_EXPECT_INTERNAL_ERROR(m->get_not_clock_type(m->AUTOCLK), "clock_type.value().i != 0");
    FTK_EXPECT_INTERNAL_ERROR(m->get_not_clock_type(FPP_SYMBOL(-1)), "clock_type.value().i > 0");
    FTK_EXPECT_INTERNAL_ERROR(m->get_not_clock_type(FPP_SYMBOL(6)),
                              "clock_type.value().i < static_cast<int>(NOT_CLOCK_TYPES.size())");
    EXPECT_TRUE(m->is_clkmux_atom_cell_type(m->CLKBURST));
    EXPECT_FALSE(m->is_clkmux_atom_cell_type(m->FRACTIONAL_PLL));
    EXPECT_TRUE(m->is_pll_atom_cell_type(m->PLL_DLL_OUTPUT));
    EXPECT_FALSE(m->is_pll_atom_cell_type(m->F_PLL_GROUP));
    // The texts the I/O module interned are shared, not copied.
    EXPECT_EQ(m->IO_CLUSTER, f.io_module->IO_CLUSTER);
    EXPECT_EQ(m->FFPLL_MERGE_GROUP.name(), "FFPLL_MERGE_GROUP");
}

// A clock type found with another value would index past the forbidding symbols.
TEST(FtkModuleClocks, AClockTypeWithAnotherValueIsAnInternalError) {
    CLOCK_FIXTURE f;
    // Creating SIDECLK with value 9 before the module does makes the module find that existing
    // symbol, so its check for value 4 fails during construction.
    FPP_SYMBOL::create("SIDECLK", 9);
    FTK_EXPECT_INTERNAL_ERROR(f.create(), "SIDECLK.value().i == 4");
}

// get_non_atom_cells adds nothing while no atoms exist, and it requires the output map to start
// empty.
TEST(FtkModuleClocks, NoCellsWithoutAtomsYet) {
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m = f.create();
    FTK_NON_ATOM_CELL_MAP cells;
    m->get_non_atom_cells(&cells);
    EXPECT_TRUE(cells.empty());
    // Any entry already present, even under a null key, trips the emptiness precondition.
    cells[nullptr] = FTK_NON_ATOM_CELL_CONNECTIONS();
    FTK_EXPECT_INTERNAL_ERROR(m->get_non_atom_cells(&cells), "non_atom_cells->empty()");
}

// A critical warning is formatted printf-style and goes only to the debug log; two calls give two
// lines and no internal error.
TEST(FtkModuleClocks, CriticalWarningIsADebugLine) {
    CLOCK_FIXTURE f;
    l_ftk_module_clocks_critical_warning("missing FPP RR node for GID %u", 7u);
    l_ftk_module_clocks_critical_warning("missing FPP RR node for GID %u", 7u);
    EXPECT_EQ(count_lines(f.debug_texts(), "missing FPP RR node for GID 7"), 2u);
    EXPECT_TRUE(f.compile.capture().internal_errors().empty());
}

// In pedantic mode the warning still writes its line first and then raises an internal error, so
// the line count stays at one.
TEST(FtkModuleClocks, PedanticCriticalWarningWritesItsLineFirst) {
    CLOCK_FIXTURE f;
    f.compile.set_on("ftk_module_clocks_pedantic");
    FTK_EXPECT_INTERNAL_ERROR(l_ftk_module_clocks_critical_warning("missing FPP RR node for GID %u", 7u),
                              "!being_pedantic");
    EXPECT_EQ(count_lines(f.debug_texts(), "missing FPP RR node for GID 7"), 1u);
}

// Each family's whole compile builds the clock module after the I/O module.
TEST(FtkModuleClocks, EveryFamilysCompileBuildsTheModule) {
    // The Torvik default part has four spine-clock regions a quadrant.
    const std::pair<DEV_FAMILY_ENUM, const char*> families[] = {{DEV_FAMILY_TORVIK, "CLOCKS: num_sclks: 16"},
                                                                {DEV_FAMILY_DRALEN, "CLOCKS: num_sclks: 4"},
                                                                {DEV_FAMILY_MIRTEL, "CLOCKS: num_sclks: 4"}};
    // For each family a full compile must succeed with no internal errors, log the spine-region
    // count before the HSSI module's constructor trace, never log that the clock module was
    // skipped, and leave no library objects alive.
    for (const auto& [family, num_sclks] : families) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        EXPECT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
        // ftk_trace_index_of returns -1 when the line is absent, so the next check confirms the
        // line exists before its position is compared.
        const int clocks = ftk_trace_index_of(lines, num_sclks);
        EXPECT_NE(clocks, -1);
        EXPECT_LT(clocks, ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: constructor"));
        EXPECT_EQ(ftk_trace_index_of(lines, "FTK_MODULE_CLOCKS not available: skipped"), -1);
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

namespace {

// Counts its own destruction, so a rotator freed twice or never shows.
class COUNTED_ROTATOR : public FTK_PORT_ROTATION_UTIL {
public:
    // Stores a counter owned by the caller, which must outlive the rotator.
    explicit COUNTED_ROTATOR(int* destroyed) : m_destroyed(destroyed) {}
    ~COUNTED_ROTATOR() override { ++*m_destroyed; }
    // Stub overrides, present only so the class can be instantiated.
    MSG_POST* generate_error_message(FPP_CELL*, FPP_LINK, int, bool*) override { return nullptr; }
    bool pre_placement_legality_checks() override { return true; }
    bool process_routing(bool&) override { return true; }

private:
    int* m_destroyed;
};

// A device stage's share of the device-side state: the region model, two rotators
// (one in each view) and the caches.
void hold_device_state(FTK_MODULE_CLOCKS* m, int* destroyed) {
    // Keeps a region model that already exists instead of replacing it, so the helper can be
    // called a second time.
    if (m->m_core_locations == nullptr) m->m_core_locations = new FTK_CLOCKS_CORE_LOCATIONS();
    // The per-direction lists below hold the same pointers as the full list; the tests expect two
    // destructions for these two rotators, so each is freed once however many lists name it.
    m->m_all_port_rotators = {new COUNTED_ROTATOR(destroyed), new COUNTED_ROTATOR(destroyed)};
    m->m_output_port_rotators = {m->m_all_port_rotators[0]};
    m->m_input_port_rotators = {m->m_all_port_rotators[1]};
    // One entry in each cache, so a test can see cleanup empty them.
    m->m_qclk_clkreg_cache.insert(3, nullptr);
    m->m_sideclk_clk_regions_by_name.insert("SIDECLK~A~B", nullptr);
}

}  // namespace

// cleanup_device frees the device-side state and clears the pre-initialized types, yet keeps the
// symbol vocabulary and the iport-symbols-done flag, so I/O clock destinations raise an internal
// error again until types are registered anew.
TEST(FtkModuleClocksCleanup, DeviceCleanupReleasesTheDeviceSideAndKeepsTheVocabulary) {
    // An I/O register for the input-port symbols of a pre-initialized type.
    FTK_TEST_CLOCK_DEVICE device;
    // A single input clock port named "clk" on FF, giving initialize_iport_symbols a port to make
    // symbols for.
    device.ports[DEV_ELEMENT_FF] = {{DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_CLK, DEV_ELEMENT_INVALID, 0, 1, true, "clk"}};
    CLOCK_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = f.create();
    // Never through a device stage.
    EXPECT_TRUE(m->cleanup_device());
    EXPECT_EQ(m->m_core_locations, nullptr);
    EXPECT_TRUE(m->m_all_port_rotators.empty());

    m->m_preinitialized_location_types.insert(m->FF);
    m->initialize_iport_symbols(m->m_preinitialized_location_types);
    m->m_ioclk_iport_symbols_done = true;
    // Copies taken now are compared after cleanup to show that the vocabulary survives it.
    const auto iport_symbols = m->IPORT_SYMBOLS;
    const auto element_symbols = m->m_dev_element_to_symbol;
    const auto regionclk = m->IPORT_REGIONCLK;
    int destroyed = 0;
    hold_device_state(m, &destroyed);
    // Non-null values, so the checks below show that cleanup resets both pointers to null.
    m->m_core_routing_supernode = reinterpret_cast<FPP_RR_NODE*>(m);
    m->m_fake_clkmux_group_clkout = reinterpret_cast<FPP_RR_NODE*>(m);

    EXPECT_TRUE(m->cleanup_device());
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(m->m_core_locations, nullptr);
    EXPECT_EQ(m->m_core_routing_supernode, nullptr);
    EXPECT_EQ(m->m_fake_clkmux_group_clkout, nullptr);
    EXPECT_TRUE(m->m_all_port_rotators.empty() && m->m_output_port_rotators.empty() &&
                m->m_input_port_rotators.empty());
    // Comparing begin with end shows each cache is empty.
    EXPECT_EQ(m->m_qclk_clkreg_cache.begin(), m->m_qclk_clkreg_cache.end());
    EXPECT_EQ(m->m_sideclk_clk_regions_by_name.begin(), m->m_sideclk_clk_regions_by_name.end());
    EXPECT_TRUE(m->m_preinitialized_location_types.empty());
    EXPECT_EQ(m->IPORT_SYMBOLS, iport_symbols);
    EXPECT_EQ(m->m_dev_element_to_symbol, element_symbols);
    EXPECT_EQ(m->IPORT_REGIONCLK, regionclk);
    EXPECT_TRUE(m->m_ioclk_iport_symbols_done);
    FTK_EXPECT_INTERNAL_ERROR(m->get_ioclk_destinations(), "!this->m_preinitialized_location_types.empty()");

    // A second device's state goes the same way.
    hold_device_state(m, &destroyed);
    // A second round frees the second pair, raising the count from 2 to 4, so a cleaned-up module
    // can take fresh device state and release it again.
    EXPECT_TRUE(m->cleanup_device());
    EXPECT_EQ(destroyed, 4);
}

// Whether or not cleanup_device ran first, the two rotators are destroyed once in total, giving 2
// in both passes, never 0 or 4.
TEST(FtkModuleClocksCleanup, DestructionFreesWhatTheModuleStillHoldsOnce) {
    for (bool cleaned_up : {false, true}) {
        SCOPED_TRACE(cleaned_up);
        int destroyed = 0;
        {
            CLOCK_FIXTURE f;
            FTK_MODULE_CLOCKS* m = f.create();
            hold_device_state(m, &destroyed);
            if (cleaned_up) {
                EXPECT_TRUE(m->cleanup_device());
            }
            // The module is released through the fixture's module list inside the scope, and the
            // count is read only after the scope closes.
            f.modules.clear();
        }
        EXPECT_EQ(destroyed, 2);
    }
}
