// The Torvik transceiver module: the shared symbol table and vocabulary, the family
// hook, the module's construction and its three stages, alone and in a whole fit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_types.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip_env.h"

namespace {

using HSSI_STRINGS = std::vector<std::string>;

// Option name that the GPIO-only test turns on before building the module; with it on, the two
// stages print "skipped non gpio resource steps" instead of running the transceiver steps.
const char HSSI_GPIO_ONLY[] = "ftk_periphery_placement_module_hssi_enable_gpio_resource_only";

// Counts exact whole-line matches only, because each comparison is full string equality added as 0
// or 1. A line that merely contains the text does not count. Example: {"a", "b", "a"} searched for
// "a" gives 2.
size_t hssi_count_lines(const HSSI_STRINGS& lines, const std::string& line) {
    size_t count = 0;
    for (const std::string& text : lines) count += text == line;
    return count;
}

// True when at least one line equals the text exactly; an empty list gives false.
bool hssi_has_line(const HSSI_STRINGS& lines, const std::string& line) { return hssi_count_lines(lines, line) > 0; }

// A compile set up to the environment, with the module built in it.
struct HSSI_MODULE_FIXTURE {
    // Either pointer may be null; both go to FTK_TEST_COMPILE unchanged, always with the Torvik
    // family. A device built from a catalogue part gives the compile that part's pads and strips.
    explicit HSSI_MODULE_FIXTURE(DESIGN* design = nullptr, DEV_DEVICE* device = nullptr)
        : compile(DEV_FAMILY_TORVIK, design, device) {}

    // Setup runs before the module is made, so the constructor finds the environment in which it
    // seeds the shared symbol table and installs the family hook. The new module is constructed
    // before reset deletes any earlier one.
    FTK_MODULE_HSSI* build() {
        compile.setup();
        module.reset(new FTK_MODULE_HSSI());
        return module.get();
    }
    // Texts of the debug lines captured under "FTK", matched whole by the helpers above, such as
    // "FTK_MODULE_HSSI :: constructor .. DONE".
    HSSI_STRINGS lines() { return compile.capture().debug_texts("FTK"); }

    // Declared before module, so on destruction the module goes first, while the compile and its
    // environment still exist.
    FTK_TEST_COMPILE compile;
    std::unique_ptr<FTK_MODULE_HSSI> module;
};

}  // namespace

TEST(FtkModuleHssiSymbolTable, PortLookupsAndReferenceCounting) {
    FTK_TEST_CAPTURE capture;
    // Releasing first means any reference left by an earlier test is dropped. The final
    // internal-error check shows that a release with nothing acquired reports no internal error.
    FTK_MODULE_HSSI_SYMBOL_TABLE::release();
    EXPECT_EQ(FTK_MODULE_HSSI_SYMBOL_TABLE::get_current(), nullptr);

    // A second acquire returns the same table and adds a reference, which is why two releases are
    // needed below before get_current becomes null.
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::acquire();
    EXPECT_EQ(FTK_MODULE_HSSI_SYMBOL_TABLE::acquire(), table);
    // Lookup makes the symbol from the name table at the same index; the repeated lookup returning
    // the same reference shows that symbols are kept per port.
    const FPP_SYMBOL& last_input = table->lookup(static_cast<DB_INPUT_PORT_TYPE>(6068));
    EXPECT_EQ(last_input.name(), DB_INPUT_PORT_TYPE_STRING[6068]);
    EXPECT_EQ(&table->lookup(static_cast<DB_INPUT_PORT_TYPE>(6068)), &last_input);
    // Output ports take their names from the output name table, a separate index space from the
    // input ports.
    const FPP_SYMBOL& output = table->lookup(DB_OPORT_TX_PMA_CLK);
    EXPECT_EQ(output.name(), DB_OUTPUT_PORT_TYPE_STRING[DB_OPORT_TX_PMA_CLK]);
    // Port symbols are not element symbols.
    EXPECT_EQ(table->convert_to_element(output), DEV_ELEMENT_INVALID);

    // Out of range: the null symbol, and no symbol made from the name table's text.
    for (const FPP_SYMBOL* symbol :
         {&table->lookup(DB_MAX_INPUT_PORT_TYPE), &table->lookup(static_cast<DB_INPUT_PORT_TYPE>(-1)),
          &table->lookup(DB_MAX_OUTPUT_PORT_TYPE), &table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(-3)),
          &table->lookup(DEV_ELEMENT_MAX), &table->lookup(static_cast<DEV_ELEMENT_ENUM>(-1))})
        EXPECT_EQ(*symbol, FPP_NULL);
    // Checked through the global FPP_SYMBOL lookup, not the table, for both sentinel names.
    EXPECT_EQ(FPP_SYMBOL::lookup("DB_MAX_INPUT_PORT_TYPE"), FPP_NULL);
    EXPECT_EQ(FPP_SYMBOL::lookup("DB_MAX_OUTPUT_PORT_TYPE"), FPP_NULL);

    // set_symbol binds in both directions: convert_to_element maps the symbol back to IO_PAD, and
    // the element lookup returns the same symbol.
    const FPP_SYMBOL pad = FPP_SYMBOL::get_or_create("IO_PAD");
    table->set_symbol(DEV_ELEMENT_IO_PAD, pad);
    EXPECT_EQ(table->convert_to_element(pad), DEV_ELEMENT_IO_PAD);
    EXPECT_EQ(table->lookup(DEV_ELEMENT_IO_PAD), pad);

    // The first release drops the count from two to one and keeps the table current; the second
    // drops it to zero and clears it.
    FTK_MODULE_HSSI_SYMBOL_TABLE::release();
    EXPECT_EQ(FTK_MODULE_HSSI_SYMBOL_TABLE::get_current(), table);
    FTK_MODULE_HSSI_SYMBOL_TABLE::release();
    EXPECT_EQ(FTK_MODULE_HSSI_SYMBOL_TABLE::get_current(), nullptr);
    // A table acquired after the count reached zero starts empty, so the IO_PAD binding made
    // earlier is gone. Bindings last only as long as the table.
    FTK_MODULE_HSSI_SYMBOL_TABLE* fresh = FTK_MODULE_HSSI_SYMBOL_TABLE::acquire();
    EXPECT_EQ(fresh->convert_to_element(pad), DEV_ELEMENT_INVALID);
    FTK_MODULE_HSSI_SYMBOL_TABLE::release();
    // None of the lookups above raised an internal error, out-of-range ones included; they
    // answered FPP_NULL instead.
    EXPECT_TRUE(capture.internal_errors().empty());
}

TEST(FtkModuleHssiSymbolTable, SeedingErrors) {
    FTK_TEST_CAPTURE capture;
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::acquire();
    const FPP_SYMBOL seed = FPP_SYMBOL::get_or_create("OPORT_REFCLKOUT");
    // This lookup already makes the port's symbol, so the set_symbol after it counts as a second
    // initialisation and is refused.
    table->lookup(DB_OPORT_REFCLKOUT);
    FTK_EXPECT_INTERNAL_ERROR(table->set_symbol(DB_OPORT_REFCLKOUT, seed),
                              "set_symbol() should only be called to initialize the symbol for an oport");
    // The upper bound is exclusive: DB_MAX_OUTPUT_PORT_TYPE itself fails the range check.
    FTK_EXPECT_INTERNAL_ERROR(table->set_symbol(DB_MAX_OUTPUT_PORT_TYPE, seed),
                              "oport >= 0 && oport < DB_MAX_OUTPUT_PORT_TYPE");
    FTK_EXPECT_INTERNAL_ERROR(table->set_symbol(DEV_ELEMENT_MAX, seed),
                              "element >= 0 && element < DEV_ELEMENT_MAX");
    // The same rule holds for elements: looking up LC_PLL first fills its slot, so seeding it
    // afterwards is refused.
    table->lookup(DEV_ELEMENT_LC_PLL);
    FTK_EXPECT_INTERNAL_ERROR(table->set_symbol(DEV_ELEMENT_LC_PLL, seed),
                              "set_symbol() should only be called to initialize the symbol for an element");
    // Binding seed to CDR_PLL succeeds, but binding the same symbol to a second element is
    // refused, so convert_to_element keeps one answer per symbol. The earlier refused port seeding
    // does not count against it.
    table->set_symbol(DEV_ELEMENT_CDR_PLL, seed);
    FTK_EXPECT_INTERNAL_ERROR(table->set_symbol(DEV_ELEMENT_HSSI_PMA_AUX, seed),
                              "More than one symbol points to the same element enum");
    // Drops the single reference acquired at the start of this test.
    FTK_MODULE_HSSI_SYMBOL_TABLE::release();
}

TEST(FtkModuleHssiVocabulary, RotationGroupsMergeableKindsAndClockPorts) {
    struct OUTPUT_CASE {
        FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO info;
        const FTK_HSSI_OUTPUT_ROTATION_INFO* group;
    };
    // The cases below pair entry 0 with transmit ports and entry 1 with receive ports.
    const FTK_HSSI_OUTPUT_ROTATION_INFO* tx = &FTK_HSSI_OUTPUT_ROTATION_INFO_ARRAY[0];
    const FTK_HSSI_OUTPUT_ROTATION_INFO* rx = &FTK_HSSI_OUTPUT_ROTATION_INFO_ARRAY[1];
    // A group matches only on element, port and index together. Index 1 of the same transmit port,
    // a receive element with the transmit port, and the serializer's parallel clock all give null.
    const OUTPUT_CASE outputs[] = {
        {{DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, DB_OPORT_TX_PMA_CLK, 0}, tx},
        {{DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, DB_OPORT_TX_PMA_CLK, 1}, nullptr},
        {{DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, DB_OPORT_RX_PMA_CLK, 0}, rx},
        {{DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, DB_OPORT_TX_PMA_CLK, 0}, nullptr},
        {{DEV_ELEMENT_HSSI_PMA_TX_SER, DB_OPORT_TX_PARALLEL_CLK, 0}, nullptr},
    };
    for (const OUTPUT_CASE& c : outputs) {
        // Element, port and index are printed so a failing row can be told apart.
        SCOPED_TRACE(testing::Message() << c.info.element << " " << c.info.port << " " << c.info.index);
        EXPECT_EQ(ftk_hssi_find_output_rotation_info(c.info), c.group);
    }

    struct INPUT_CASE {
        FTK_HSSI_ELEMENT_INPUT_PORT_INFO info;
        bool rotated;
    };
    // Rotation depends on element and index as well as port. Index 0 of both ports on the refclk
    // select rotates. Index 1 of CLKIN does not, and IQTXRXCLK on the output counter does not.
    const INPUT_CASE inputs[] = {
        {{DEV_ELEMENT_PLL_REFCLK_SELECT, DB_IPORT_IQTXRXCLK, 0}, true},
        {{DEV_ELEMENT_PLL_REFCLK_SELECT, DB_IPORT_CLKIN, 0}, true},
        {{DEV_ELEMENT_PLL_REFCLK_SELECT, DB_IPORT_CLKIN, 1}, false},
        {{DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_IPORT_IQTXRXCLK, 0}, false},
    };
    for (const INPUT_CASE& c : inputs) {
        SCOPED_TRACE(testing::Message() << c.info.element << " " << c.info.port << " " << c.info.index);
        EXPECT_EQ(ftk_hssi_is_pll_refclk_select_rotated_input(c.info), c.rotated);
    }

    // Every listed mergeable type must pass; the TX buffer stands for a type outside the list.
    for (DEV_ELEMENT_ENUM element : FTK_HSSI_MERGEABLE_ELEMENT_TYPES)
        EXPECT_TRUE(ftk_hssi_is_element_type_mergeable(element)) << element;
    EXPECT_FALSE(ftk_hssi_is_element_type_mergeable(DEV_ELEMENT_HSSI_PMA_TX_BUF));

    // The check is by exact port value: 4770 and 4797, each one above a port in the true list, are
    // not clock ports.
    for (int port : {4769, 5978, 4774, 4796, 785, 6053})
        EXPECT_TRUE(FTK_MODULE_HSSI::is_input_clock_port(static_cast<DB_INPUT_PORT_TYPE>(port))) << port;
    for (int port : {0, 4770, 4797, 6068})
        EXPECT_FALSE(FTK_MODULE_HSSI::is_input_clock_port(static_cast<DB_INPUT_PORT_TYPE>(port))) << port;
}

TEST(FtkModuleHssiVocabulary, IndentationNeverBelowZeroNeverCut) {
    // The indent level and both prefixes are globals, so the test resets them first in case
    // another test left them raised.
    ftk_hssi_indent_reset();
    ftk_hssi_indent_up();
    ftk_hssi_indent_up();
    // Each level appends one tab after the module name; the tab-only prefix holds the same tabs
    // without the name.
    EXPECT_EQ(ftk_hssi_prefix, "FTK_MODULE_HSSI ::\t\t");
    EXPECT_EQ(ftk_hssi_prefix_tab_only, "\t\t");
    // Three steps down from level two end at zero, not minus one, because the level stops at zero.
    for (int i = 0; i < 3; ++i) ftk_hssi_indent_dn();
    EXPECT_EQ(l_ftk_hssi_indent_level, 0);
    EXPECT_EQ(ftk_hssi_prefix, "FTK_MODULE_HSSI ::");
    // Deeper than any fixed buffer would hold: nothing is cut.
    for (int i = 0; i < 400; ++i) ftk_hssi_indent_up();
    // 400 levels give exactly 400 tabs after the name.
    EXPECT_EQ(ftk_hssi_prefix, "FTK_MODULE_HSSI ::" + std::string(400, '\t'));
    // Reset returns the level to zero and clears the tab-only prefix, leaving the globals as other
    // tests expect them.
    ftk_hssi_indent_reset();
    EXPECT_EQ(ftk_hssi_prefix, "FTK_MODULE_HSSI ::");
    EXPECT_EQ(ftk_hssi_prefix_tab_only, "");
}

namespace {

// Counts its deletions, so that the hook's ownership shows.
struct HSSI_COUNTED_HOOK : FTK_HSSI_UTIL {
    // The counter must outlive the hook; the destructor increments it, so the test sees exactly
    // when set_util deletes an installed hook.
    explicit HSSI_COUNTED_HOOK(int* deleted) : m_deleted(deleted) {}
    ~HSSI_COUNTED_HOOK() override { ++*m_deleted; }
    int* m_deleted;
};

}  // namespace

TEST(FtkHssiUtil, TheInstalledHookIsOwnedTheBaseOneIsNot) {
    // With no hook installed, get_util hands out a base instance that is the same on every call.
    FTK_HSSI_UTIL* base = FTK_HSSI_UTIL::get_util();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(FTK_HSSI_UTIL::get_util(), base);
    // The base answers false to both questions, even for a null output.
    EXPECT_FALSE(base->has_dedicated_path_to_clkena(nullptr));
    EXPECT_FALSE(base->has_10g_tx_pcs_comp_cnt_zero_bug());

    int deleted = 0;
    // Installing a second hook deletes the first, so the counter goes from 0 to 1.
    FTK_HSSI_UTIL::set_util(new HSSI_COUNTED_HOOK(&deleted));
    FTK_HSSI_UTIL::set_util(new HSSI_COUNTED_HOOK(&deleted));
    EXPECT_EQ(deleted, 1);
    // Installing null deletes the current hook (1 to 2) and puts the base back.
    FTK_HSSI_UTIL::set_util(nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(FTK_HSSI_UTIL::get_util(), base);
    // Installing the base again deletes nothing.
    FTK_HSSI_UTIL::set_util(base);
    // Clearing while the base is installed still leaves get_util returning that same base
    // instance.
    FTK_HSSI_UTIL::set_util(nullptr);
    EXPECT_EQ(FTK_HSSI_UTIL::get_util(), base);
}

TEST(FtkHssiUtil, ClockBufferPathsThroughTheExpandedRotationGroups) {
    FTK_TEST_CAPTURE capture;
    // Three atoms give outputs of a transmitter, a deserializer and a refclk divider to ask about.
    DESIGN_BUILDER b("hook", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* tx = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, "tx");
    CDB_ATOM_NODE* deser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, "deser");
    CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "divider");
    struct CASE {
        const char* name;
        CDB_ATOM_OTERM* oterm;
        bool dedicated;
    };
    // The answer depends on port and index, not just the atom. The transmitter is true for PMA
    // clock 0 and the PLD clock but false for PMA clock 1. The deserializer is true only for its
    // parallel clock. A null output answers false.
    const CASE cases[] = {
        {"tx pma clock 0", b.output(tx, DB_OPORT_TX_PMA_CLK, 0), true},
        {"tx pma clock 1", b.output(tx, DB_OPORT_TX_PMA_CLK, 1), false},
        {"tx pld clock", b.output(tx, DB_OPORT_TX_PLD_CLK, 0), true},
        {"deserializer clock", b.output(deser, DB_OPORT_RX_PARALLEL_CLK, 0), true},
        {"deserializer data", b.output(deser, DB_OPORT_DATAOUT, 0), false},
        {"divider", b.output(divider, DB_OPORT_REFCLKOUT, 0), false},
        {"null", nullptr, false},
    };
    // With the constructor flag false, every case, the dedicated ones included, answers false.
    const FTK_HSSI_UTIL_TK off(false);
    const FTK_HSSI_UTIL_TK on(true);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(off.has_dedicated_path_to_clkena(c.oterm));
        EXPECT_EQ(on.has_dedicated_path_to_clkena(c.oterm), c.dedicated);
    }
}

TEST(FtkHssiUtil, EngineeringSamplesNeedTheOtherCompensationTable) {
    for (const auto& [part, expected] : {std::pair<const char*, bool>{"TRV44A", false}, {"TRV44A-ES", true}}) {
        SCOPED_TRACE(part);
        const CATALOGUE_PART_DESC* desc = catalogue_find_part_by_name(part);
        ASSERT_NE(desc, nullptr);
        // Each part gets its own compile and device, so the hook reads the part set up in that
        // iteration.
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, catalogue_build_device(*desc));
        compile.setup();
        // The answer follows the part, true only for the -ES part, even with the constructor flag
        // false, so that flag does not gate this question.
        EXPECT_EQ(FTK_HSSI_UTIL_TK(false).has_10g_tx_pcs_comp_cnt_zero_bug(), expected);
        // The base class answers false for both parts.
        EXPECT_FALSE(FTK_HSSI_UTIL().has_10g_tx_pcs_comp_cnt_zero_bug());
    }
}

TEST(FtkHssiUtil, AtomModificationUtilityOnlyDuringAnOperation) {
    FTK_TEST_CAPTURE capture;
    // Outside a periphery operation the placement utility singleton does not exist, so the getter
    // reports an internal error naming create_singleton.
    FTK_EXPECT_INTERNAL_ERROR(
        ftk_hssi_get_atom_mod_util(),
        "Need to call FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton() before singleton can be used");
}

TEST(FtkModuleHssi, ConstructionSeedsTheSharedSymbolsAndDestructionUndoesIt) {
    HSSI_MODULE_FIXTURE f;
    FTK_MODULE_HSSI* m = f.build();
    EXPECT_TRUE(f.compile.capture().internal_errors().empty());
    EXPECT_EQ(m->name(), "FTK_MODULE_HSSI");
    // The module's IO_PAD member is the very symbol its element map gives for DEV_ELEMENT_IO_PAD.
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_IO_PAD), m->IO_PAD);
    EXPECT_EQ(m->IO_PAD.name(), "IO_PAD");
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_REFCLK_DIVIDER).name(), "HSSI_REFCLK_DIVIDER");
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_ATT).name(), "HSSI_PMA_TX_ATT");
    // An out-of-range element gives FPP_NULL rather than an error.
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_MAX), FPP_NULL);
    EXPECT_EQ(m->HSSI_NO_XN_ROUTE.name(), "HSSI_NO_XN_ROUTE");

    // The live module holds a reference to the table, so a current table exists until the module
    // is destroyed.
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    ASSERT_NE(table, nullptr);
    // The port's symbol is the global one named OPORT_REFCLKOUT, and as a port symbol it converts
    // to no element.
    EXPECT_EQ(table->convert_to_element(FPP_SYMBOL::lookup("OPORT_REFCLKOUT")), DEV_ELEMENT_INVALID);
    EXPECT_EQ(table->lookup(DB_OPORT_REFCLKOUT), FPP_SYMBOL::lookup("OPORT_REFCLKOUT"));
    EXPECT_EQ(table->convert_to_element(m->IO_PAD), DEV_ELEMENT_IO_PAD);
    EXPECT_EQ(table->convert_to_element(m->F_PLL_GROUP), DEV_ELEMENT_F_PLL_GROUP);

    HSSI_STRINGS types;
    // Compared as whole vectors, so both the six restricted types and their order must match.
    for (const FPP_SYMBOL& type : m->power_restricted_types()) types.push_back(type.name());
    EXPECT_EQ(types, (HSSI_STRINGS{"HSSI_PMA_TX_BUF", "HSSI_PMA_RX_BUF", "CDR_PLL", "LC_PLL", "HSSI_GEN3_PCIE_HIP",
                              "HSSI_REFCLK_CLUSTER"}));
    HSSI_STRINGS supplies;
    // The five supply symbols are checked in this fixed order as well.
    for (const FPP_SYMBOL& supply : FTK_HSSI_POWER_SUPPLY_SYMBOL) supplies.push_back(supply.name());
    EXPECT_EQ(supplies, (HSSI_STRINGS{"HSSI_RX_BUFFER", "HSSI_PLL", "HSSI_AUX", "HSSI_DIGITAL", "HSSI_TX_BUFFER"}));

    // Merging is on by default and the path to the clock buffer is off.
    EXPECT_TRUE(m->enables_merging());
    EXPECT_FALSE(m->enables_hssi_to_clkbuf());
    // Construction installs the Torvik hook in place of the base.
    EXPECT_NE(dynamic_cast<FTK_HSSI_UTIL_TK*>(FTK_HSSI_UTIL::get_util()), nullptr);
    const HSSI_STRINGS lines = f.lines();
    // The constructor's start line comes before its DONE line in the capture.
    EXPECT_LT(ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: constructor"),
              ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: constructor .. DONE"));
    EXPECT_TRUE(hssi_has_line(lines, "FTK_MODULE_HSSI :: constructor .. DONE"));

    // Destroying the module releases its table reference and removes the Torvik hook, so the base
    // answers again.
    f.module.reset();
    EXPECT_EQ(FTK_MODULE_HSSI_SYMBOL_TABLE::get_current(), nullptr);
    EXPECT_EQ(dynamic_cast<FTK_HSSI_UTIL_TK*>(FTK_HSSI_UTIL::get_util()), nullptr);
    f.compile.teardown_env();
    // After the environment is torn down, no library objects remain.
    EXPECT_EQ(f.compile.library_objects_left(), 0u);
}

TEST(FtkModuleHssi, PadsByDesignNameAndUserNames) {
    HSSI_MODULE_FIXTURE f;
    f.compile.setup();
    DEV_PAD_INFO* pads = f.compile.device()->get_pad_info();
    // At least three pads are needed because pads 0, 1 and 2 are used below.
    ASSERT_GE(pads->get_number_of_pads(), 3);
    const std::string shared = pads->get_pad(0)->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME);
    // Pad 2 takes pad 0's design name before the module is built, so the module's name lookup sees
    // the duplicate.
    pads->get_pad(2)->edit_data().set_string(DEV_PAD_STRING_IC_DESIGN_NAME, shared);
    FTK_MODULE_HSSI* m = f.build();
    // With two pads sharing a name, the lookup returns pad 2, not pad 0.
    EXPECT_EQ(m->pad_by_design_name(shared), pads->get_pad(2));
    EXPECT_EQ(m->pad_by_design_name(pads->get_pad(1)->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME)),
              pads->get_pad(1));

    std::string name = "unchanged";
    // A known element writes its user name and returns true.
    EXPECT_TRUE(ftk_hssi_get_user_name(&name, DEV_ELEMENT_HSSI_REFCLK_DIVIDER));
    EXPECT_EQ(name, "transceiver reference clock divider");
    name = "unchanged";
    // An element with no user name returns false and leaves the string untouched.
    EXPECT_FALSE(ftk_hssi_get_user_name(&name, DEV_ELEMENT_HSSI_PMA_TX_CGB));
    EXPECT_EQ(name, "unchanged");
    // Null arguments raise internal errors whose text is the condition that failed.
    FTK_EXPECT_INTERNAL_ERROR(ftk_hssi_get_user_name(nullptr, DEV_ELEMENT_IO_PAD), "name != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->get_fpp_symbol(nullptr), "symbol_name != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->get_atom_symbol(nullptr), "atom != NULL");

}

TEST(FtkModuleHssi, LeafKindsOfADeviceWithoutStrips) {
    HSSI_MODULE_FIXTURE f;
    FTK_MODULE_HSSI* m = f.build();
    // Lines from construction are cleared, so the capture below holds only what the leaf checks
    // print.
    f.compile.capture().clear_debug_lines();
    // On a device without strips, SUPERBLOCK and COMMON_INTERFACE are leaf kinds and the other
    // elements shown are not; DEV_ELEMENT_MAX simply answers false.
    EXPECT_FALSE(m->is_hssi_type(DEV_ELEMENT_HSSI_REFCLK_DIVIDER));
    EXPECT_TRUE(m->is_hssi_type(DEV_ELEMENT_HSSI_SUPERBLOCK));
    EXPECT_TRUE(m->is_hssi_type(DEV_ELEMENT_HSSI_COMMON_INTERFACE));
    EXPECT_FALSE(m->is_hssi_type(DEV_ELEMENT_HSSI_PMA_CLOCK_MUX));
    EXPECT_FALSE(m->is_hssi_type(DEV_ELEMENT_HSSI_PMA_TX_CGB));
    EXPECT_FALSE(m->is_hssi_type(DEV_ELEMENT_MAX));
    // The symbol form agrees with the enum form, and IO_PAD is not an HSSI leaf.
    EXPECT_TRUE(m->is_hssi_type(m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_SUPERBLOCK)));
    EXPECT_FALSE(m->is_hssi_type(m->IO_PAD));

    // The scan runs once: every hard-coded kind but the two forced on is reported.
    const HSSI_STRINGS lines = f.lines();
    // The scan's output holds exactly four empty lines.
    EXPECT_EQ(hssi_count_lines(lines, ""), 4u);
    size_t missing = 0;
    // Any element found by scanning but absent from the hard-coded list fails the test.
    for (const std::string& line : lines) {
        if (line.find("is considered leaf by scanning the elements but not by hardcoded list") != std::string::npos)
            ADD_FAILURE() << line;
        missing +=
            line.find("is considered leaf by hardcoded list but not by scanning the elements") != std::string::npos;
    }
    // Thirty hard-coded kinds are reported as missing from the scan.
    EXPECT_EQ(missing, 30u);
    const std::string suffix = " is considered leaf by hardcoded list but not by scanning the elements";
    // Lines read "Element <NAME>" plus the suffix; LC_PLL is reported, while SUPERBLOCK, one of
    // the two forced on, is not.
    EXPECT_TRUE(hssi_has_line(lines, "Element LC_PLL" + suffix));
    EXPECT_FALSE(hssi_has_line(lines, "Element HSSI_SUPERBLOCK" + suffix));
}

TEST(FtkModuleHssi, GpioOnlyModeRunsNoTransceiverStep) {
    HSSI_MODULE_FIXTURE f(nullptr, catalogue_build_device(*catalogue_find_part_by_name("TRV44H")));
    // The option is turned on before the module is built.
    f.compile.set_on(HSSI_GPIO_ONLY);
    FTK_MODULE_HSSI* m = f.build();
    // The module works on a device and design owned by the test, and is detached from both before
    // the test ends.
    FPP_DEVICE fpp_device;
    FPP_DESIGN fpp_design(&fpp_device);
    m->set_device(&fpp_device);
    m->set_design(&fpp_design);
    // A cluster with one pad child makes up the device's only locations.
    FPP_LOCATION* io_cluster = m->create_location(FPP_SYMBOL::get_or_create("IO_CLUSTER"), "io_cluster", true);
    io_cluster->add_child(m->create_location(FPP_SYMBOL::get_or_create("IO_PAD"), "io_pad", true));
    DYGR_DIE_INFO* die = f.compile.device()->get_die_info()->get_dygr_die_info();
    // Route data is unloaded first, so the check after create_device shows that the stage loads
    // it.
    die->unload_data(DYGR_DIE_INFO::DATA_ROUTE);
    EXPECT_TRUE(m->create_device());
    EXPECT_TRUE(die->is_data_loaded(DYGR_DIE_INFO::DATA_ROUTE));
    // The strips' blocks get no location, yet the ordinary pad is marked.
    EXPECT_EQ(fpp_device.locations().size(), 2u);
    // The GPIO_HSSI resource is found on the IO_CLUSTER made above.
    EXPECT_TRUE(io_cluster->has_resource(FPP_SYMBOL::get_or_create("GPIO_HSSI")));
    EXPECT_TRUE(m->create_design());
    const HSSI_STRINGS lines = f.lines();
    EXPECT_TRUE(hssi_has_line(lines, "FTK_MODULE_HSSI :: Loading ROUTE info"));
    // Exactly two skip lines are expected across the two stages run here.
    EXPECT_EQ(hssi_count_lines(lines, "FTK_MODULE_HSSI :: skipped non gpio resource steps"), 2u);
    for (const char* step : {"create_leaf_locations", "create_special_locations_for_power_restrictions",
                             "collect_hssi_atoms", "create_leaf_cells", "FTK_HSSI_RECONFIG_OP",
                             "add_gpio_resource_to_non_hssi_pads"})
        EXPECT_FALSE(hssi_has_line(lines, std::string(step) + " not available: skipped")) << step;
    // The two GPIO requirement steps still run to completion in this mode.
    for (const char* step : {"add_gpio_requirement_to_non_hssi_pads", "remove_gpio_requirement_from_hssi_pads"})
        EXPECT_TRUE(hssi_has_line(lines, "FTK_MODULE_HSSI :: " + std::string(step) + " .. DONE")) << step;
    EXPECT_FALSE(hssi_has_line(lines, "apply_duplicated_atom_location_constraints not available: skipped"));
    EXPECT_TRUE(hssi_has_line(lines, "FTK_MODULE_HSSI :: create_design .. DONE"));
    // Both are detached before the local design and device go out of scope.
    m->set_design(nullptr);
    m->set_device(nullptr);
}

TEST(FtkModuleHssi, MergeGroupsOnlyWithMergingOn) {
    for (bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        DESIGN_BUILDER b("merge", DEV_FAMILY_TORVIK);
        // Two channel PLLs, only the first fed by the divider, so their inputs differ.
        CDB_ATOM_NODE* first = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr_a");
        b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr_b");
        CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "divider");
        b.connect(divider, DB_OPORT_REFCLKOUT, first, DB_IPORT_CDR_REFCLK);
        // The design stage runs inside the strip's periphery operation, as in a fit.
        FTK_TEST_HSSI_STRIP_ENV env(-1, b.take());
        FTK_TEST_COMPILE& compile = env.f.compile();
        // This option makes the merge-legality check log a line, which shows whether the check
        // ran.
        compile.set_on("cut_torvik_hssi_merge_legality_debug_msg");
        // Merging stays at its default, on, unless this option is turned off.
        if (!merging) compile.set_off("ftk_module_hssi_enable_merging");
        // CUT debugging at level 4, so the legality line is captured.
        compile.capture().enable_debug("CUT", 4);
        FTK_MODULE_HSSI* m = env.refresh();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->enables_merging(), merging);
        // The two channel PLLs differ in their inputs, which only a filled group compares.
        EXPECT_EQ(compile.capture().has_debug_line_containing("cut_torvik_hssi_merge_legality: ", "CUT"), merging);
        const HSSI_STRINGS lines = compile.capture().debug_texts("FTK");
        // The reconfiguration operation, and its build timing line, exist only when merging is on.
        EXPECT_EQ(FTK_HSSI_RECONFIG_OP::get_op() != nullptr, merging);
        EXPECT_EQ(compile.capture().has_debug_line_containing("FTK_HSSI_RECONFIG_OP::build() spent", "FTK"), merging);
        EXPECT_FALSE(hssi_has_line(lines, "create_clustered_and_linked_cells not available: skipped"));
        EXPECT_TRUE(hssi_has_line(lines, "FTK_MODULE_HSSI :: create_design .. DONE"));
    }
}

TEST(FtkModuleHssi, PostPlacementRunsTheParameterSolver) {
    // The stage runs inside a periphery operation, which lends the netlist editor.
    FTK_TEST_HSSI_STRIP_ENV env;
    // FTK debugging at level 4, so the DONE lines of every step are captured.
    env.f.capture().enable_debug("FTK", 4);
    FTK_MODULE_HSSI* m = env.refresh();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->post_process_legal_placement());
    EXPECT_TRUE(env.f.capture().internal_errors().empty());
    const HSSI_STRINGS ops = env.f.compile().trace_ops();
    // The parameter solver is among the traced operations.
    EXPECT_NE(ftk_trace_index_of(ops, "cut_hssi_parameter_solver"), -1);
    const HSSI_STRINGS lines = env.f.capture().debug_texts("FTK");
    // The netlist follows the routed ports before anything reads it.
    const int inputs = ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: fixup_netlist_for_clock_input_rotation .. DONE");
    EXPECT_NE(inputs, -1);
    // Each index is -1 if its DONE line is missing; the chain of comparisons below fixes the order
    // of the five steps and the end of the stage.
    const int bonding = ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: fixup_netlist_for_control_plane_bonding .. DONE");
    const int voltages = ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: set_voltage_database_entries .. DONE");
    const int deskew =
        ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: compute_tx_deskew_for_control_plane_bonding .. DONE");
    const int merge = ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: merge_atoms_after_placement .. DONE");
    // The early-silicon check runs last and is silent off its part.
    EXPECT_EQ(ftk_trace_index_of(lines, "check_disabled_re_usage_for_G3ES_2208C not available: skipped"), -1);
    const int check = ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: post_process_legal_placement .. DONE");
    EXPECT_NE(bonding, -1);
    EXPECT_LT(inputs, bonding);
    EXPECT_LT(bonding, voltages);
    EXPECT_LT(voltages, deskew);
    EXPECT_LT(deskew, merge);
    EXPECT_LT(merge, check);
    EXPECT_TRUE(hssi_has_line(lines, "FTK_MODULE_HSSI :: post_process_legal_placement .. DONE"));
}

TEST(FtkModuleHssi, EachFamilyBuildsItsModule) {
    // Torvik gets FTK_MODULE_HSSI, and both other families get FTK_MODULE_HSSI_DR.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        compile.setup();
        // The caller owns the module made by the factory; each iteration destroys it while its
        // compile is still alive.
        std::unique_ptr<FTK_MODULE> module(ftk_create_hssi_module(family));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->name(), family == DEV_FAMILY_TORVIK ? "FTK_MODULE_HSSI" : "FTK_MODULE_HSSI_DR");
        EXPECT_FALSE(hssi_has_line(compile.capture().debug_texts("FTK"), "FTK_MODULE_HSSI_DR not available: skipped"));
    }
}

TEST(FtkModuleHssi, TorvikFitRunsTheStagesAndLeavesNothing) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    // A whole Torvik fit, which runs each stage of the module.
    EXPECT_TRUE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    const HSSI_STRINGS lines = compile.capture().debug_texts("FTK");
    // Each stage's DONE line must appear, auto_promote_io_std included.
    for (const char* line : {"FTK_MODULE_HSSI :: create_device .. DONE", "FTK_MODULE_HSSI :: create_design .. DONE",
                             "FTK_MODULE_HSSI :: auto_promote_io_std .. DONE",
                             "FTK_MODULE_HSSI :: post_process_legal_placement .. DONE"})
        EXPECT_TRUE(hssi_has_line(lines, line)) << line;
    // After the fit the shared table has been released, the Torvik hook removed and no library
    // objects are left, so the module lived only within the run.
    EXPECT_EQ(FTK_MODULE_HSSI_SYMBOL_TABLE::get_current(), nullptr);
    EXPECT_EQ(dynamic_cast<FTK_HSSI_UTIL_TK*>(FTK_HSSI_UTIL::get_util()), nullptr);
    EXPECT_EQ(compile.library_objects_left(), 0u);
}
