/*
 * Tests of the fitter's I/O module, one module per compile, built through IO_FIXTURE and checked
 * through internal errors, debug lines and global symbol tables. Each test makes a fixture, may
 * change the I/O manager, symbols, described standards, family traits or options, then calls
 * create() and checks what construction did. Only one module may live at a time, so a test must
 * reset f.module before it creates another. Some results are kept for the whole process, such as
 * the warning banners and the VPR answer, so the order of cases matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/acf/acf_variables.h"
#include "host/dev/dev_family_manager.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fsac/fsac_io_manager.h"
#include "tests/support/ftk_test_io_module.h"

namespace {

// The exact line the constructor writes about VPR I/O moves; the VPR cases expect one of the two,
// and the whole-compile cases pick their free-pin check by comparing against VPR_ENABLED.
const char* const VPR_ENABLED = "FTK_MODULE_IO --> I/O moves will be Enabled in VPR";
const char* const VPR_DISABLED = "FTK_MODULE_IO --> I/O moves will be Disabled in VPR";

using IO_FIXTURE = FTK_TEST_IO_MODULE_FIXTURE;

}  // namespace

TEST(FtkModuleIo, FactoryRefusesASecondModuleWhileOneLives) {
    IO_FIXTURE f;
    FTK_MODULE_IO* first = f.create();
    EXPECT_EQ(first->name(), "FTK_MODULE_IO");
    // The factory asserts its static pointer is null, so a second create while the first module
    // lives is an internal error rather than a second instance.
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_io_module(), "s_ftk_module_io == NULL");
    // Once destroyed, the next compile builds its own.
    f.module.reset();
    EXPECT_NE(f.create(), nullptr);
}

TEST(FtkModuleIo, ConstructionNeedsTheIoManager) {
    IO_FIXTURE f;
    // With the manager gone, the constructor's assertion on its manager pointer fails and f.module
    // stays null.
    FSAC_IO_MANAGER::destroy_manager();
    FTK_EXPECT_INTERNAL_ERROR(f.create(), "m_fio_mgr != NULL");
    EXPECT_EQ(f.module, nullptr);
    // The failed construction left the factory free.
    FSAC_IO_MANAGER::create_manager(f.compile.env());
    EXPECT_NE(f.create(), nullptr);
}

TEST(FtkModuleIo, ElementSymbolsAndTheirKinds) {
    IO_FIXTURE f;
    FTK_MODULE_IO* io = f.create();
    EXPECT_EQ(io->get_symbol_by_dev_element_enum(DEV_ELEMENT_IO_PAD), io->IO_PAD);
    EXPECT_EQ(io->IO_PAD.name(), "IO_PAD");
    EXPECT_EQ(io->get_dev_element_by_symbol(io->IO_PAD), DEV_ELEMENT_IO_PAD);
    EXPECT_EQ(io->get_dev_element_by_symbol(io->IO_BANK), DEV_ELEMENT_IO_BANK);
    EXPECT_EQ(io->IO_BANK.name(), "IO_BANK");
    EXPECT_EQ(io->get_dev_element_by_symbol(io->DELAY_CHAIN), DEV_ELEMENT_DELAY_CHAIN);
    // SE_IO is a symbol of the module but has no device element, so the reverse lookup gives
    // DEV_ELEMENT_INVALID, the same as FPP_NULL.
    EXPECT_EQ(io->get_dev_element_by_symbol(io->SE_IO), DEV_ELEMENT_INVALID);
    EXPECT_EQ(io->get_dev_element_by_symbol(FPP_NULL), DEV_ELEMENT_INVALID);

    // Ignored inside composite I/O locations, so no element symbol of the module.
    FTK_EXPECT_INTERNAL_ERROR(io->get_symbol_by_dev_element_enum(DEV_ELEMENT_IO_CLOCK_DIVIDER),
                              "Error looking up DEV_ELEMENT_ENUM symbol when building composite I/O.  Add to table "
                              "'s_io_dev_elements' in ftk_module_io");
    // Besides the internal error, the failed lookup leaves this debug line naming the element.
    EXPECT_TRUE(f.compile.capture().has_debug_line_containing(
        "Error: Can't look up an FPP symbol for dev element IO_CLOCK_DIVIDER"));

    // The modules built after this one look these texts up and require them.
    for (const char* text :
         {"IO_INPUT_BUFFER", "IO_OUTPUT_BUFFER", "IO_PAD", "MP_DDIO_IN", "DDIO_IN", "HALF_RATE_INPUT",
          "INPUT_PHASE_ALIGNMENT", "READ_FIFO", "READ_FIFO_READ_CLOCK_SELECT", "IR_FIFO_USERDES", "MP_DDIO_OUT",
          "DDIO_OUT", "PSEUDO_DIFF_OUT", "OUTPUT_ALIGNMENT", "MP_DDIO_OE", "DDIO_OE", "DUTY_CYCLE_ADJUSTMENT",
          "DELAY_CHAIN", "FF", "IO_CLUSTER", "SE_IO", "DIFF_IO_IN", "DIFF_IO_OUT", "BONDED_IO_PAD"}) {
        SCOPED_TRACE(text);
        // Every text must resolve to a symbol once the module exists.
        EXPECT_NE(FPP_SYMBOL::lookup(text), FPP_NULL);
    }
}

TEST(FtkModuleIo, TextsTheHostKnewKeepTheirSymbols) {
    IO_FIXTURE f;
    // IO_CLUSTER is made before the module with value 0; the module reuses that symbol, yet the
    // table still grows because the other texts are new.
    const FPP_SYMBOL cluster = FPP_SYMBOL::create("IO_CLUSTER", 0);
    const size_t symbols = FPP_SYMBOL::s_symbols.size();
    FTK_MODULE_IO* io = f.create();
    EXPECT_EQ(io->IO_CLUSTER, cluster);
    EXPECT_EQ(FPP_SYMBOL::lookup("IO_CLUSTER").id(), cluster.id());
    EXPECT_GT(FPP_SYMBOL::s_symbols.size(), symbols);
}

TEST(FtkModuleIo, VoltageAndStandardTextsMustBePlainSymbols) {
    IO_FIXTURE f;
    // A "2.5V" symbol created with a nonzero value breaks construction, which asserts each such
    // symbol's value is 0.
    FPP_SYMBOL::create("2.5V", 7);
    FTK_EXPECT_INTERNAL_ERROR(f.create(), "s.value().i == 0");
}

TEST(FtkModuleIo, DescriptionWithASeparateIoVoltageIsAnInternalError) {
    IO_FIXTURE f;
    // The fourth argument describes a separate I/O voltage, which construction asserts is absent.
    f.describe(DEV_IO_STANDARD_SSTL_12, DEV_VOLTAGE_1V2, DEV_VOLTAGE_0V6, DEV_VOLTAGE_1V35);
    FTK_EXPECT_INTERNAL_ERROR(f.create(), "desc->get_vio_voltage_enum() == DEV_VOLTAGE_INVALID");
}

TEST(FtkModuleIo, StandardVoltageTables) {
    struct CASE {
        const char* name;
        DEV_IO_STANDARD_ENUM io_std;
        bool described;
        DEV_VOLTAGE_ENUM voltage;
        DEV_VOLTAGE_ENUM vref;
        const char* vccio;
        const char* vref_text;
        const char* vccpd;
    };
    // NONE means no voltage is given; a table entry without a symbol reports the name "NULL".
    const DEV_VOLTAGE_ENUM NONE = DEV_VOLTAGE_INVALID;
    // Each case builds its own module in this process, after the others.
    const CASE cases[] = {
        {"57", DEV_IO_STANDARD_HCSL, true, DEV_VOLTAGE_3V3, NONE, "NULL", "NULL", "NULL"},
        {"87", DEV_IO_STANDARD_PCML_1V2, true, DEV_VOLTAGE_1V2, NONE, "NULL", "NULL", "NULL"},
        {"88", DEV_IO_STANDARD_PCML_1V4, true, DEV_VOLTAGE_3V0, NONE, "NULL", "NULL", "NULL"},
        {"89", DEV_IO_STANDARD_PCML_1V5, true, DEV_VOLTAGE_1V5, NONE, "NULL", "NULL", "NULL"},
        {"90", DEV_IO_STANDARD_PCML_2V5, true, DEV_VOLTAGE_2V5, DEV_VOLTAGE_1V25, "NULL", "1.25V", "NULL"},
        {"55 at 3.0V", DEV_IO_STANDARD_LVPECL, true, DEV_VOLTAGE_3V0, NONE, "3.0V", "NULL", "3.0V"},
        {"55 at 3.3V", DEV_IO_STANDARD_LVPECL, true, DEV_VOLTAGE_3V3, NONE, "3.3V", "NULL", "3.3V"},
        {"55 at 2.5V", DEV_IO_STANDARD_LVPECL, true, DEV_VOLTAGE_2V5, NONE, "NULL", "NULL", "2.5V"},
        {"55 undescribed", DEV_IO_STANDARD_LVPECL, false, NONE, NONE, "NULL", "NULL", "NULL"},
        {"voltage 27", DEV_IO_STANDARD_LVCMOS_1V2, true, static_cast<DEV_VOLTAGE_ENUM>(27), NONE, "0.95V", "NULL",
         "2.5V"},
        {"own VCCPD", DEV_IO_STANDARD_LVCMOS_3V3, true, DEV_VOLTAGE_3V3, NONE, "3.3V", "NULL", "3.3V"},
        {"referenced", DEV_IO_STANDARD_SSTL_12, true, DEV_VOLTAGE_1V2, DEV_VOLTAGE_0V6, "1.2V", "0.6V", "2.5V"},
        {"catalogue", DEV_IO_STANDARD_SSTL_15, false, NONE, NONE, "1.5V", "0.75V", "2.5V"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        IO_FIXTURE f;
        // Undescribed cases show the tables' own entries, as "catalogue" does for SSTL_15: 1.5V,
        // 0.75V and 2.5V with no description.
        if (c.described) f.describe(c.io_std, c.voltage, c.vref);
        f.create();
        // LVPECL described at 3.0V or 3.3V gets that voltage for both VCCIO and VCCPD, but at 2.5V
        // only VCCPD is set and VCCIO stays NULL.
        EXPECT_EQ(s_vccio_for_std[c.io_std].name(), c.vccio);
        EXPECT_EQ(s_vref_for_std[c.io_std].name(), c.vref_text);
        EXPECT_EQ(s_vccpd_for_std[c.io_std].name(), c.vccpd);
    }

    IO_FIXTURE f;
    f.create();
    EXPECT_EQ(s_io_std_symbols[DEV_IO_STANDARD_LVTTL_3V3].name(), "LVTTL_3V3");
    EXPECT_EQ(s_io_std_descriptions.at(s_io_std_symbols[DEV_IO_STANDARD_LVTTL_3V3]), "3.3-V LVTTL");
    // Entry 24 of the voltage table is named "2.5V", while entries 0 and 32 have no symbol.
    EXPECT_EQ(s_voltage_symbols[24].name(), "2.5V");
    for (int v : {0, 32}) EXPECT_EQ(s_voltage_symbols[v], FPP_NULL) << v;
    // Standard 0 and standard 93 have no symbol in any of the four tables.
    for (int s : {0, 93}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(s_io_std_symbols[s], FPP_NULL);
        EXPECT_EQ(s_vccio_for_std[s], FPP_NULL);
        EXPECT_EQ(s_vref_for_std[s], FPP_NULL);
        EXPECT_EQ(s_vccpd_for_std[s], FPP_NULL);
    }
}

TEST(FtkModuleIo, VccpdRules) {
    IO_FIXTURE f;
    FTK_MODULE_IO* io = f.create();
    // Clearing first makes the banner count below cover only these calls.
    f.compile.capture().clear_debug_lines();
    const std::pair<int, bool> powered[] = {{25, false}, {26, true}, {36, false}, {55, true},
                                            {67, false}, {77, true}, {78, false}};
    for (const auto& [io_std, expected] : powered)
        EXPECT_EQ(io->is_input_powered_by_vccpd(static_cast<DEV_IO_STANDARD_ENUM>(io_std)), expected) << io_std;
    // The banner of the first call only.
    EXPECT_EQ(f.compile.capture().debug_lines_containing("****** HACK WARNING ******").size(), 1u);

    // Voltages 24, 25 and 26 map to themselves; any other, such as 27 or 0, falls back to 24.
    const std::pair<int, int> vccpd[] = {{24, 24}, {25, 25}, {26, 26}, {27, 24}, {0, 24}};
    for (const auto& [vccio, expected] : vccpd)
        EXPECT_EQ(io->get_vccpd_for_vccio(static_cast<DEV_VOLTAGE_ENUM>(vccio)), expected) << vccio;
}

TEST(FtkModuleIo, DebugLinesOfTheConstruction) {
    IO_FIXTURE f;
    f.compile.capture().clear_debug_lines();
    f.create();
    const std::vector<std::string> lines = f.debug_texts();
    // The nine lines are the VPR line and two four-line banners starting at 1 and 5, each made of
    // the banner, a source-file line, one more line and the end marker.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], VPR_ENABLED);
    for (size_t banner : {1u, 5u}) {
        EXPECT_EQ(lines[banner], "****** HACK WARNING ******");
        EXPECT_EQ(lines[banner + 1].rfind("\tftk_module_io.cpp(", 0), 0u) << lines[banner + 1];
        EXPECT_EQ(lines[banner + 3], "**** END HACK WARNING ****");
    }

    // The banners once per process; with the switch on, one line per described standard
    // (the sink drops the line's last newline).
    f.module.reset();
    // The switch must be on before create, because the per-standard lines are written during
    // construction.
    f.compile.set_on("ftk_module_io_debug");
    // LVPECL described at 3.0V with no reference adds the implied-VCCIO line before its own entry.
    f.describe(DEV_IO_STANDARD_LVPECL, DEV_VOLTAGE_3V0, DEV_VOLTAGE_INVALID);
    f.compile.capture().clear_debug_lines();
    f.create();
    const std::vector<std::string> expected = {
        VPR_ENABLED,
        "IOSTD: 3.3-V LVTTL\n\tVCCIO: 3.3V\n\tVREF: NULL\n\tVCCPD: 3.3V",
        "IOSTD: SSTL-15\n\tVCCIO: 1.5V\n\tVREF: 0.75V\n\tVCCPD: 2.5V",
        "IOSTD: Differential 1.5-V SSTL\n\tVCCIO: 1.5V\n\tVREF: NULL\n\tVCCPD: 2.5V",
        "IOSTD: LVDS\n\tVCCIO: 2.5V\n\tVREF: NULL\n\tVCCPD: 2.5V",
        "Setting implied VCCIO: 3.0V for IOSTD: LVPECL",
        "IOSTD: LVPECL\n\tVCCIO: 3.0V\n\tVREF: NULL\n\tVCCPD: 3.0V",
    };
    EXPECT_EQ(f.debug_texts(), expected);
}

// The answer is kept for the process, so each case runs in a process of its own.
struct VPR_CASE {
    // name labels the case; with_trait sets the family's VPR trait, option is the text for
    // ACF_PLACER_IO_MOVES or nullptr to leave it unset, unlock false turns off
    // ftk_unlock_ios_for_vpr, and expected is the VPR line or nullptr for an internal error.
    const char* name;
    DEV_FAMILY_ENUM family;
    bool with_trait;
    const char* option;
    bool unlock;
    const char* expected;
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const VPR_CASE& c, std::ostream* out) { *out << c.name; }

class FtkModuleIoVprMoves : public ::testing::TestWithParam<VPR_CASE> {};

TEST_P(FtkModuleIoVprMoves, TraitOptionAndSetting) {
    const VPR_CASE& c = GetParam();
    IO_FIXTURE f(c.family);
    // The trait belongs to the family manager, shared by the whole process, so it is saved here
    // and restored at the end.
    const bool had_trait = DEV_FAMILY_MANAGER().test_trait_of(c.family, DEV_FAMILY_TRAIT_HAS_VPR_IO_MOVES);
    DEV_FAMILY_MANAGER::set_trait(c.family, DEV_FAMILY_TRAIT_HAS_VPR_IO_MOVES, c.with_trait);
    // The option is cleared first so that only the case decides whether it is set.
    f.compile.options()->unset_option(ACF_PLACER_IO_MOVES);
    if (c.option) f.compile.options()->set_string_option(ACF_PLACER_IO_MOVES, c.option);
    if (!c.unlock) f.compile.set_off("ftk_unlock_ios_for_vpr");
    // With the trait on but no option set, construction asserts the option exists.
    if (c.expected == nullptr) {
        FTK_EXPECT_INTERNAL_ERROR(f.create(), "bool_option != NULL");
    } else {
        f.create();
        EXPECT_TRUE(f.compile.capture().has_debug_line_containing(c.expected));
        // The enabled query must agree with the line written.
        EXPECT_EQ(ftk_are_vpr_io_moves_enabled(), c.expected == std::string(VPR_ENABLED));
    }
    DEV_FAMILY_MANAGER::set_trait(c.family, DEV_FAMILY_TRAIT_HAS_VPR_IO_MOVES, had_trait);
}

// Moves are enabled only with the trait, the option on and the unlock switch on; "on" in lower
// case is also accepted, as the Dralen case shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtkModuleIoVprMoves,
    ::testing::Values(VPR_CASE{"NoTraitOptionOn", DEV_FAMILY_MIRTEL, false, "ON", true, VPR_DISABLED},
                      VPR_CASE{"NoTraitNoOption", DEV_FAMILY_MIRTEL, false, nullptr, true, VPR_DISABLED},
                      VPR_CASE{"TraitRemovedOptionOn", DEV_FAMILY_TORVIK, false, "ON", true, VPR_DISABLED},
                      VPR_CASE{"TraitOptionOn", DEV_FAMILY_DRALEN, true, "on", true, VPR_ENABLED},
                      VPR_CASE{"TraitOptionOff", DEV_FAMILY_TORVIK, true, "OFF", true, VPR_DISABLED},
                      VPR_CASE{"TraitOptionOnLocked", DEV_FAMILY_TORVIK, true, "ON", false, VPR_DISABLED},
                      VPR_CASE{"TraitWithoutOption", DEV_FAMILY_DRALEN, true, nullptr, true, nullptr}),
    [](const ::testing::TestParamInfo<VPR_CASE>& info) { return std::string(info.param.name); });

struct IO_FIT_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    const char* vpr_line;
};

void PrintTo(const IO_FIT_CASE& c, std::ostream* out) { *out << c.name; }

// rfind with position 0 matches only at the start, so this is a starts-with test.
bool has_line_starting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// The most pins any write-back of the placement left free for the core placer.
int most_free_pins(const std::vector<std::string>& lines) {
    // Stays -1 when no line matches, which fails both the greater-than-zero and the equals-zero
    // checks.
    int most = -1;
    for (const std::string& line : lines) {
        int total = 0;
        int free = 0;
        int locked = 0;
        // sscanf returns 3 only when all three numbers parsed, so other lines are skipped; for
        // "Found 10 IO_PADS ( 4 free + 6 locked for VPR)" free is 4.
        if (std::sscanf(line.c_str(), "FTK_PERIPHERY_PLACEMENT_UTIL: Found %d IO_PADS ( %d free + %d locked for VPR)",
                        &total, &free, &locked) == 3)
            most = std::max(most, free);
    }
    return most;
}

class FtkModuleIoWholeCompile : public ::testing::TestWithParam<IO_FIT_CASE> {};

// Each compile of the process builds its own module, first of all modules.
TEST_P(FtkModuleIoWholeCompile, EveryCompileCreatesTheModule) {
    const IO_FIT_CASE& c = GetParam();
    // Two compiles in one process show the module is built again for each one, not kept.
    for (int fit = 0; fit < 2; ++fit) {
        SCOPED_TRACE(fit);
        FTK_TEST_COMPILE compile(c.family);
        EXPECT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
        // The VPR line must exist and come before the HSSI constructor's trace.
        const int io = ftk_trace_index_of(lines, c.vpr_line);
        EXPECT_NE(io, -1);
        EXPECT_LT(io, ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: constructor"));
        // This line would mean the module was not built and its work was skipped.
        EXPECT_EQ(ftk_trace_index_of(lines, "FTK_MODULE_IO not available: skipped"), -1);
        EXPECT_TRUE(has_line_starting(lines, "FTK_MODULE_IO: Device has "));
        EXPECT_TRUE(has_line_starting(lines, "FTK_MODULE_IO: Design wants to use "));
        // Plain single-ended pins stay free for the core placer when it may move them.
        const int free_pins = most_free_pins(lines);
        // Compared as std::string so the texts are matched, not the pointers.
        if (c.vpr_line == std::string(VPR_ENABLED)) {
            EXPECT_GT(free_pins, 0);
        } else {
            EXPECT_EQ(free_pins, 0);
        }
        // Every library object of the compile has been released.
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

// Mirtel is expected to write the disabled line under default settings, so its placement writes
// leave no free pins.
INSTANTIATE_TEST_SUITE_P(Families, FtkModuleIoWholeCompile,
                         ::testing::Values(IO_FIT_CASE{"Torvik", DEV_FAMILY_TORVIK, VPR_ENABLED},
                                           IO_FIT_CASE{"Dralen", DEV_FAMILY_DRALEN, VPR_ENABLED},
                                           IO_FIT_CASE{"Mirtel", DEV_FAMILY_MIRTEL, VPR_DISABLED}),
                         [](const ::testing::TestParamInfo<IO_FIT_CASE>& info) { return std::string(info.param.name); });
