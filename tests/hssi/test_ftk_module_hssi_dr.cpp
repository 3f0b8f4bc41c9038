// The Dralen and Mirtel transceiver module: its vocabulary in the shared symbol table,
// its port maps, its leaf kinds and family hook, and its four stages alone and in
// whole fits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/design/design_hssi.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_dr_env.h"

namespace {

using HSSI_DR_STRINGS = std::vector<std::string>;

// Tests the Dralen and Mirtel transceiver module at three scales. The first covers construction
// and destruction of its process-wide symbol table and utility hook. The second runs single
// helpers and stages on a fixture, and the third runs whole compiles. HSSI_DR_FIXTURE sets up a
// compile; build() then makes the module, and build_attached() also gives it the fixture's placer
// device and design plus reference-clock divider locations, so a stage can run alone. Most checks
// read the FTK debug lines the module logs, by exact text, by count or by order, so a change to a
// message or to step order shows up here.
size_t hssi_dr_count(const HSSI_DR_STRINGS& lines, const std::string& line) {
    size_t count = 0;
    for (const std::string& text : lines) count += text == line;
    return count;
}

// True when at least one line equals the text exactly.
bool hssi_dr_has(const HSSI_DR_STRINGS& lines, const std::string& line) { return hssi_dr_count(lines, line) > 0; }

// The exact text a stage logs when it skips a step.
std::string hssi_dr_skip(const char* step) { return std::string(step) + " not available: skipped"; }

// A compile set up to the environment, with the module built in it and, once
// attached, an empty placer device and design.
struct HSSI_DR_FIXTURE {
    // No device is passed. After setup, the compile's own device is reached through
    // compile.device().
    explicit HSSI_DR_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_DRALEN, DESIGN* design = nullptr)
        : compile(family, design, static_cast<DEV_DEVICE*>(nullptr)) {}
    // Clears the module's device and design links in the destructor body, which runs before any
    // member is destroyed.
    ~HSSI_DR_FIXTURE() {
        if (module) {
            module->set_design(nullptr);
            module->set_device(nullptr);
        }
    }

    // The compile is set up before the module is constructed, so the constructor finds the
    // environment already in place.
    FTK_MODULE_HSSI_DR* build() {
        compile.setup();
        module.reset(new FTK_MODULE_HSSI_DR());
        return module.get();
    }
    FTK_MODULE_HSSI_DR* build_attached() {
        // Without the placement utility the core routing step has no clock module to ask.
        compile.set_off("ftk_module_hssi_enable_hssi_to_clkbuf");
        build();
        // The device and design are attached before the divider locations below are made.
        module->set_device(&fpp_device);
        module->set_design(&fpp_design);
        // The reference-clock dividers as the clock module leaves them, which the
        // device stage routes from.
        const DYGR_PLACE_INFO* place = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
        // One cluster per divider, named after the divider's global id, with the divider location
        // as its only child.
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_HSSI_REFCLK_DIVIDER); ++i) {
            const DEV_GLOBAL_ID gid = place->get_global_id(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, i);
            module->create_location(FPP_SYMBOL::get_or_create("HSSI_REFCLK_CLUSTER"), "refclk_" + std::to_string(gid),
                                    false)
                ->add_child(module->create_location_with_gid(FPP_SYMBOL::get_or_create("HSSI_REFCLK_DIVIDER"), gid,
                                                             true));
        }
        return module.get();
    }
    // The FTK-tagged debug texts captured so far in this compile.
    HSSI_DR_STRINGS lines() { return compile.capture().debug_texts("FTK"); }

    FTK_TEST_COMPILE compile;
    FPP_DEVICE fpp_device;
    FPP_DESIGN fpp_design{&fpp_device};
    // Declared last, so it is destroyed first among the members.
    std::unique_ptr<FTK_MODULE_HSSI_DR> module;
};

}  // namespace

TEST(FtkModuleHssiDr, ConstructionSharesTheOtherModulesSymbolsAndDestructionUndoesIt) {
    HSSI_DR_FIXTURE f;
    f.compile.setup();
    // What the I/O and clock modules made before this one.
    const FPP_SYMBOL io_pad = FPP_SYMBOL::get_or_create("IO_PAD");
    const FPP_SYMBOL clkena = FPP_SYMBOL::get_or_create("CLKENA");
    const FPP_SYMBOL divider = FPP_SYMBOL::get_or_create("HSSI_REFCLK_DIVIDER");
    // Constructing the module must raise no internal error and must reuse the symbols that already
    // exist rather than make new ones.
    f.module.reset(new FTK_MODULE_HSSI_DR());
    FTK_MODULE_HSSI_DR* m = f.module.get();
    EXPECT_TRUE(f.compile.capture().internal_errors().empty());
    EXPECT_EQ(m->name(), "FTK_MODULE_HSSI_DR");
    EXPECT_EQ(m->IO_PAD, io_pad);
    EXPECT_EQ(m->CLKENA, clkena);
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_IO_PAD), io_pad);
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_CLKENA), clkena);
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_REFCLK_DIVIDER), divider);
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_F_PLL_GROUP), m->F_PLL_GROUP);
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB).name(), "HSSI_PMA_TX_CGB");
    // DEV_ELEMENT_MAX is past the last kind and maps to FPP_NULL.
    EXPECT_EQ(m->dev_element_enum_to_symbol(DEV_ELEMENT_MAX), FPP_NULL);
    // Made here, found by any later module.
    EXPECT_EQ(FPP_SYMBOL::lookup("CPRI_CHANNEL"), m->CPRI_CHANNEL);
    EXPECT_EQ(FPP_SYMBOL::lookup("TYPE"), m->TYPE);

    // Construction makes the shared symbol table current. The table maps database port enums to
    // symbols and symbols back to element kinds.
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->lookup(DB_OPORT_REFCLKOUT).name(), "OPORT_REFCLKOUT");
    EXPECT_EQ(table->convert_to_element(divider), DEV_ELEMENT_HSSI_REFCLK_DIVIDER);

    HSSI_DR_STRINGS types;
    // Power location types in the module's order. The supply symbols are checked the same way
    // below.
    for (const FPP_SYMBOL& type : m->power_location_types()) types.push_back(type.name());
    EXPECT_EQ(types, (HSSI_DR_STRINGS{"HSSI_PMA_TX_BUF", "HSSI_PMA_RX_BUF", "CDR_PLL", "HD_BXLPE2_HIP_TOP",
                                      "HSSI_REFCLK_CLUSTER"}));
    HSSI_DR_STRINGS supplies;
    for (const FPP_SYMBOL& supply : FTK_DR_HSSI_POWER_SUPPLY_SYMBOL) supplies.push_back(supply.name());
    EXPECT_EQ(supplies, (HSSI_DR_STRINGS{"HSSI_RX_BUFFER", "HSSI_PLL", "HSSI_AUX", "HSSI_DIGITAL", "HSSI_TX_BUFFER"}));
    // The three feature switches at their defaults, with no settings changed.
    EXPECT_TRUE(m->enables_merging());
    EXPECT_TRUE(m->enables_hssi_to_clkbuf());
    EXPECT_FALSE(m->enables_pma_clock_to_clkbuf());
    // Construction installs the Dralen utility as the process-wide hook.
    EXPECT_NE(dynamic_cast<FTK_DR_HSSI_UTIL_TK*>(FTK_HSSI_UTIL::get_util()), nullptr);
    const HSSI_DR_STRINGS lines = f.lines();
    // The constructor's start line comes before its DONE line.
    EXPECT_LT(ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: constructor"),
              ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: constructor .. DONE"));

    // Destroying the module releases the table, so none is current. It also puts back a base hook
    // that reports no dedicated path for a null terminal.
    f.module.reset();
    EXPECT_EQ(FTK_MODULE_HSSI_SYMBOL_TABLE::get_current(), nullptr);
    EXPECT_FALSE(FTK_HSSI_UTIL::get_util()->has_dedicated_path_to_clkena(nullptr));
    EXPECT_EQ(dynamic_cast<FTK_DR_HSSI_UTIL_TK*>(FTK_HSSI_UTIL::get_util()), nullptr);
    // A freshly acquired table does not know the divider symbol, so the old mappings did not
    // survive. release pairs with acquire.
    FTK_MODULE_HSSI_SYMBOL_TABLE* fresh = FTK_MODULE_HSSI_SYMBOL_TABLE::acquire();
    EXPECT_EQ(fresh->convert_to_element(divider), DEV_ELEMENT_INVALID);
    FTK_MODULE_HSSI_SYMBOL_TABLE::release();
    // After teardown, zero library objects may be left, so the module freed everything it made.
    f.compile.teardown_env();
    EXPECT_EQ(f.compile.library_objects_left(), 0u);
}

TEST(FtkModuleHssiDr, PadsByDesignNameKeepTheLaterPadAndASecondModuleStops) {
    HSSI_DR_FIXTURE f;
    f.compile.setup();
    DEV_PAD_INFO* pads = f.compile.device()->get_pad_info();
    ASSERT_GE(pads->get_number_of_pads(), 3);
    // Pad 2 is given pad 0's design name, so two pads share one name.
    const std::string shared = pads->get_pad(0)->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME);
    pads->get_pad(2)->edit_data().set_string(DEV_PAD_STRING_IC_DESIGN_NAME, shared);
    FTK_MODULE_HSSI_DR* m = f.build();
    // The name lookup keeps the later pad, pad 2, not pad 0.
    EXPECT_EQ(m->pad_by_design_name(shared), pads->get_pad(2));
    EXPECT_EQ(m->pad_by_design_name(pads->get_pad(1)->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME)),
              pads->get_pad(1));
    // A null atom is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(m->get_atom_symbol(nullptr), "atom != NULL");

    // One transceiver module per compile: the table is seeded already.
    FTK_EXPECT_INTERNAL_ERROR(delete new FTK_MODULE_HSSI_DR(),
                              "set_symbol() should only be called to initialize the symbol for an element");
    // The stopped constructor kept its reference; give it back.
    FTK_MODULE_HSSI_SYMBOL_TABLE::release();
}

TEST(FtkModuleHssiDr, PortMapsOfTheFamilies) {
    HSSI_DR_FIXTURE f;
    FTK_MODULE_HSSI_DR* m = f.build();
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    const FPP_SYMBOL mux = table->lookup(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX);
    const FPP_SYMBOL cgb = table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    const FPP_SYMBOL aux = table->lookup(DEV_ELEMENT_HSSI_PMA_AUX);
    const FPP_SYMBOL rx_buf = table->lookup(DEV_ELEMENT_HSSI_PMA_RX_BUF);
    // Casts a raw number to the database input port enum.
    const auto in = [](int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); };
    const auto out = [](int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); };
    // The symbol the shared table gives a port by itself. Rows whose result keeps a plain port use
    // it.
    const auto table_in = [&](int port) { return table->lookup(in(port)); };

    struct INPUT_CASE {
        FPP_SYMBOL atom_type;
        // first_port to last_port is an inclusive range, and every port in it must give the same
        // result.
        int first_port;
        int last_port;
        unsigned short index;
        FPP_SYMBOL cell_type;
        FPP_SYMBOL port;
    };
    // Whole ranges of one atom type map to a single port of a cluster or of the atom type. Aux
    // input 4692 shares 4694's symbol, and index 10 passes while 11 fails the error row below, so
    // the IQ-clock bound is 11.
    const INPUT_CASE inputs[] = {
        {mux, 4696, 4708, 0, m->CDR_PLL_MUX_CLUSTER, table_in(4698)},
        {cgb, 4767, 4769, 0, cgb, table_in(4769)},
        {cgb, 4773, 4776, 0, cgb, table_in(4774)},
        {aux, 4692, 4692, 0, aux, table_in(4694)},
        {aux, 4694, 4694, 0, aux, table_in(4694)},
        {aux, 4694, 4694, 10, aux, table_in(4694)},
        {rx_buf, 4751, 4751, 0, m->HSSI_RX_CHANNEL_CLUSTER, m->IPORT_RX_DUPLEX_IN},
        {table->lookup(DEV_ELEMENT_HSSI_8G_RX_PCS), 4441, 4441, 0, m->HSSI_RX_CHANNEL_CLUSTER, m->IPORT_RX_DUPLEX_IN},
        {table->lookup(DEV_ELEMENT_HSSI_8G_TX_PCS), 4544, 4544, 0, m->HSSI_TX_CHANNEL_CLUSTER, m->IPORT_TX_DUPLEX_IN},
        // No row: the atom's own type and the table's port.
        {rx_buf, 4752, 4752, 0, rx_buf, table_in(4752)},
    };
    // Each port in each range is checked separately, so one port that maps differently shows under
    // its own trace.
    for (const INPUT_CASE& c : inputs) {
        for (int port = c.first_port; port <= c.last_port; ++port) {
            SCOPED_TRACE(testing::Message() << "input " << port << "[" << c.index << "]");
            const auto result = m->iport_enum_to_symbol(c.atom_type, in(port), c.index);
            EXPECT_EQ(result.first, c.cell_type);
            EXPECT_EQ(result.second, c.port);
        }
    }
    // PLL_REFCLK_SELECT inputs map into the F_PLL group under a name made of the atom type, the
    // port string and the index in brackets. CLKENA inputs map into the clock-mux group with no
    // index part.
    const auto refclk = m->iport_enum_to_symbol(m->PLL_REFCLK_SELECT, in(3294), 2);
    EXPECT_EQ(refclk.first, m->F_PLL_GROUP);
    EXPECT_EQ(refclk.second.name(), std::string("PLL_REFCLK_SELECT.") + DB_INPUT_PORT_TYPE_STRING[3294] + "[2]");
    const auto clkena = m->iport_enum_to_symbol(m->CLKENA, in(68), 0);
    EXPECT_EQ(clkena.first, m->CLKMUX_GROUP);
    EXPECT_EQ(clkena.second.name(), std::string("CLKENA.") + DB_INPUT_PORT_TYPE_STRING[68]);

    struct OUTPUT_CASE {
        DEV_ELEMENT_ENUM element;
        int port;
        FPP_SYMBOL cell_type;
        FPP_SYMBOL symbol;
    };
    // Output rows map the listed ports to a cluster type and a fixed port symbol. The last row has
    // no entry, so it keeps the element's own type and the table's port.
    const OUTPUT_CASE outputs[] = {
        {DEV_ELEMENT_HSSI_8G_RX_PCS, 5551, m->HSSI_RX_CHANNEL_CLUSTER, m->OPORT_RX_DUPLEX_OUT},
        {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, 5821, m->HSSI_RX_CHANNEL_CLUSTER, m->OPORT_RX_PCS_CLOCK_OUT},
        {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 5877, m->HSSI_TX_CHANNEL_CLUSTER, m->OPORT_TX_PCS_CLOCK_OUT},
        {DEV_ELEMENT_HSSI_PMA_TX_SER, 5814, m->HSSI_TX_CHANNEL_CLUSTER, m->OPORT_TX_DUPLEX_OUT},
        {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, 5816, m->HSSI_REFCLK_CLUSTER, FPP_SYMBOL::lookup("OPORT_REFCLKOUT")},
        {DEV_ELEMENT_HSSI_PMA_RX_DESER, 5793, table->lookup(DEV_ELEMENT_HSSI_PMA_RX_DESER), table->lookup(out(5793))},
    };
    for (const OUTPUT_CASE& c : outputs) {
        SCOPED_TRACE(testing::Message() << "output " << c.port);
        // The element kind is turned into an atom type through the table before the lookup.
        const auto result = m->oport_enum_to_symbol(table->lookup(c.element), out(c.port), 0);
        EXPECT_EQ(result.first, c.cell_type);
        EXPECT_EQ(result.second, c.symbol);
    }

    struct ERROR_CASE {
        const char* name;
        bool input;
        FPP_SYMBOL atom_type;
        int port;
        unsigned short index;
        const char* condition;
    };
    // Each row trips one check by its condition text: a wrong atom type for a mapped port, the aux
    // IQ-clock index bound, or an index other than zero where only zero is taken.
    const ERROR_CASE errors[] = {
        {"iq clock 11", true, aux, 4694, 11,
         "atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_AUX) && index < FTK_DR_HSSI_NUMBER_OF_REF_IQCLKS"},
        {"aux input 1", true, aux, 4692, 1,
         "atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_AUX) && index == 0"},
        {"wrong kind", true, cgb, 4751, 0, "atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_RX_BUF)"},
        {"mux index", true, mux, 4700, 1, "index == 0"},
        {"row-less input index", true, rx_buf, 4752, 1, "index == 0"},
        {"row-less output index", false, rx_buf, 5793, 2, "index == 0"},
        {"pcs clock index", false, table->lookup(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE), 5821, 1,
         "atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE) && index == 0"},
        {"clock buffer", false, cgb, 21, 0, "atom_type == CLKENA"},
    };
    for (const ERROR_CASE& c : errors) {
        SCOPED_TRACE(c.name);
        // Inputs and outputs each go through their own mapping function.
        if (c.input)
            FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(c.atom_type, in(c.port), c.index), c.condition);
        else
            FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(c.atom_type, out(c.port), c.index), c.condition);
    }
}

TEST(FtkModuleHssiDr, LeafKindsOfADeviceWithoutStrips) {
    HSSI_DR_FIXTURE f;
    FTK_MODULE_HSSI_DR* m = f.build();
    // Cleared after construction, so only lines from the calls below are counted.
    f.compile.capture().clear_debug_lines();
    // On a device without strips, the leaf test is true for these three kinds and false for the
    // others, in both the enum form and the symbol form.
    EXPECT_TRUE(m->is_hssi_type(DEV_ELEMENT_HD_BXLPE2_HIP_TOP));
    EXPECT_TRUE(m->is_hssi_type(DEV_ELEMENT_HSSI_SUPERBLOCK));
    EXPECT_TRUE(m->is_hssi_type(DEV_ELEMENT_HSSI_COMMON_INTERFACE));
    EXPECT_FALSE(m->is_hssi_type(DEV_ELEMENT_HSSI_REFCLK_DIVIDER));
    EXPECT_FALSE(m->is_hssi_type(DEV_ELEMENT_HSSI_PMA_CLOCK_MUX));
    EXPECT_FALSE(m->is_hssi_type(DEV_ELEMENT_HSSI_PMA_TX_CGB));
    EXPECT_FALSE(m->is_hssi_type(DEV_ELEMENT_MAX));
    EXPECT_FALSE(m->is_hssi_type(FPP_SYMBOL::get_or_create("NOT_AN_ELEMENT")));
    EXPECT_TRUE(m->is_hssi_type(m->dev_element_enum_to_symbol(DEV_ELEMENT_HD_BXLPE2_HIP_TOP)));
    // The hard-coded list holds the hard IP top but not the LC PLL or the divider.
    EXPECT_TRUE(m->is_hardcoded_hssi_type(DEV_ELEMENT_HD_BXLPE2_HIP_TOP));
    EXPECT_FALSE(m->is_hardcoded_hssi_type(DEV_ELEMENT_LC_PLL));
    EXPECT_FALSE(m->is_hardcoded_hssi_type(DEV_ELEMENT_HSSI_REFCLK_DIVIDER));

    // The scan runs once; every hard-coded kind but the forced ones is reported between
    // two pairs of separators.
    const HSSI_DR_STRINGS lines = f.lines();
    EXPECT_EQ(hssi_dr_count(lines, " ||\n\t\t"), 4u);
    const std::string suffix = " is considered leaf by hardcoded list but not by scanning the elements";
    // Counts report lines by their suffix: 18 kinds are on the list, but no scan of this device's
    // elements finds them.
    size_t missing = 0;
    for (const std::string& line : lines) missing += line.find(suffix) != std::string::npos;
    EXPECT_EQ(missing, 18u);
    // The CGB kind is reported. The hard IP top, being a forced kind, is not.
    EXPECT_TRUE(hssi_dr_has(lines, "Element HSSI_PMA_TX_CGB" + suffix));
    EXPECT_FALSE(hssi_dr_has(lines, "Element HD_BXLPE2_HIP_TOP" + suffix));
}

TEST(FtkModuleHssiDr, VocabularyTablesHelpersAndIndentation) {
    // Every kind in the mergeable list passes, and two kinds off the list do not.
    for (DEV_ELEMENT_ENUM element : FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES)
        EXPECT_TRUE(ftk_dr_hssi_is_element_type_mergeable(element)) << element;
    EXPECT_FALSE(ftk_dr_hssi_is_element_type_mergeable(DEV_ELEMENT_LC_PLL));
    EXPECT_FALSE(ftk_dr_hssi_is_element_type_mergeable(DEV_ELEMENT_HSSI_PMA_TX_BUF));

    // The rotation lookup is by element, output port and index. The RX PLD interface port matches
    // entry 1 of the rotation table; the serializer port matches nothing.
    const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO rx_pld = {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE,
                                                      static_cast<DB_OUTPUT_PORT_TYPE>(5855), 0};
    const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO ser = {DEV_ELEMENT_HSSI_PMA_TX_SER, static_cast<DB_OUTPUT_PORT_TYPE>(5813),
                                                   0};
    EXPECT_EQ(ftk_dr_hssi_find_output_rotation_info(rx_pld), &FTK_DR_HSSI_OUTPUT_ROTATION_INFO_ARRAY[1]);
    EXPECT_EQ(ftk_dr_hssi_find_output_rotation_info(ser), nullptr);

    // Each level adds one tab to both prefixes, and going down stops at zero: three downs after
    // two ups leave level 0.
    ftk_dr_hssi_indent_up();
    ftk_dr_hssi_indent_up();
    EXPECT_EQ(ftk_dr_hssi_prefix, "FTK_MODULE_HSSI ::\t\t");
    EXPECT_EQ(ftk_dr_hssi_prefix_tab_only, "\t\t");
    for (int i = 0; i < 3; ++i) ftk_dr_hssi_indent_dn();
    EXPECT_EQ(l_ftk_dr_hssi_indent_level, 0);
    EXPECT_EQ(ftk_dr_hssi_prefix, "FTK_MODULE_HSSI ::");
    // Deeper than a fixed buffer of 256 characters would hold: nothing is cut.
    for (int i = 0; i < 300; ++i) ftk_dr_hssi_indent_up();
    EXPECT_EQ(ftk_dr_hssi_prefix, "FTK_MODULE_HSSI ::" + std::string(300, '\t'));
    // Three hundred downs return to the bare prefix and an empty tab-only prefix.
    for (int i = 0; i < 300; ++i) ftk_dr_hssi_indent_dn();
    EXPECT_EQ(ftk_dr_hssi_prefix_tab_only, "");

    // No compile exists here, so a capture of its own catches the internal error the getter raises
    // when no atom utility is lent.
    FTK_TEST_CAPTURE capture;
    FTK_EXPECT_INTERNAL_ERROR(ftk_dr_hssi_get_atom_mod_util(), "atom_mod_util != NULL");
}

TEST(FtkModuleHssiDr, ChannelNumbersOrderAtomsAndThePartitionModuleIsOptional) {
    DESIGN_BUILDER b("channels", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* first = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_a");
    CDB_ATOM_NODE* second = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_b");
    CDB_ATOM_NODE* same = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_c");
    CDB_ATOM_NODE* unnumbered = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_d");
    // Channel numbers 4, 1 and 4; cgb_d gets none.
    b.set_int(first, CGA_INT_HSSI_CHANNEL_NUMBER, 4);
    b.set_int(second, CGA_INT_HSSI_CHANNEL_NUMBER, 1);
    b.set_int(same, CGA_INT_HSSI_CHANNEL_NUMBER, 4);
    HSSI_DR_FIXTURE f(DEV_FAMILY_DRALEN, b.take());
    FTK_MODULE_HSSI_DR* m = f.build_attached();
    EXPECT_EQ(ftk_dr_hssi_get_channel_number(first), 4u);
    // Order is strictly by channel number: 1 comes before 4, and equal numbers are unordered in
    // either direction.
    EXPECT_TRUE(ftk_dr_hssi_less_atom_channel_number(second, first));
    EXPECT_FALSE(ftk_dr_hssi_less_atom_channel_number(first, second));
    EXPECT_FALSE(ftk_dr_hssi_less_atom_channel_number(first, same));
    EXPECT_FALSE(ftk_dr_hssi_less_atom_channel_number(same, first));
    // Reading the number from an atom without one is an internal error that names the atom's id.
    FTK_EXPECT_INTERNAL_ERROR(ftk_dr_hssi_get_channel_number(unnumbered),
                              "Channel number not defined on atom " + std::to_string(unnumbered->get_id()));
    // No partition module exists in this compile, and the result is null rather than an error.
    EXPECT_EQ(m->find_yic_module(), nullptr);
    // Nothing is collected on a device without strips: the CGB kind is no leaf there.
    m->collect_hssi_atoms();
    EXPECT_TRUE(m->hssi_atoms().empty());
}

TEST(FtkDrHssiUtil, ClockBufferSourcesFollowTheFlags) {
    // No compile here, so a capture of its own collects any error output.
    FTK_TEST_CAPTURE capture;
    DESIGN_BUILDER b("hook", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser");
    CDB_ATOM_NODE* deser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, "deser");
    CDB_ATOM_NODE* rx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, "rx_pma");
    CDB_ATOM_NODE* rx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx_pld");
    CDB_ATOM_NODE* tx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "tx_pma");
    CDB_ATOM_NODE* tx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, "tx_pld");
    // The output terminal of an atom for a raw port number.
    const auto out = [&](CDB_ATOM_NODE* atom, int port) {
        return b.output(atom, static_cast<DB_OUTPUT_PORT_TYPE>(port));
    };
    struct CASE {
        const char* name;
        CDB_ATOM_OTERM* oterm;
        bool pma_only;  // with both flags on
        bool all;       // with the transceiver flag alone
    };
    const CASE cases[] = {
        {"serializer clock", out(ser, 5813), true, true},
        {"deserializer clock", out(deser, 5793), true, true},
        {"rx pma interface, through its group", out(rx_pma, 5821), false, true},
        {"rx pld interface", out(rx_pld, 5855), false, true},
        {"tx pma interface", out(tx_pma, 5863), false, true},
        {"tx pld interface", out(tx_pld, 5877), false, true},
        {"rx pld pma clock, a Torvik source", out(rx_pld, 6917), false, false},
        {"serializer data", out(ser, 5814), false, false},
        {"null", nullptr, false, false},
    };
    // The first flag is the PMA-clock one and the second the transceiver one. With the first on,
    // only the serializer and deserializer clocks count, whatever the second is. With only the
    // second on, the four PCS interface clocks count too. With neither on, nothing counts.
    const FTK_DR_HSSI_UTIL_TK both(true, true);
    const FTK_DR_HSSI_UTIL_TK hssi_only(false, true);
    const FTK_DR_HSSI_UTIL_TK pma_only(true, false);
    const FTK_DR_HSSI_UTIL_TK none(false, false);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(both.has_dedicated_path_to_clkena(c.oterm), c.pma_only);
        EXPECT_EQ(pma_only.has_dedicated_path_to_clkena(c.oterm), c.pma_only);
        EXPECT_EQ(hssi_only.has_dedicated_path_to_clkena(c.oterm), c.all);
        EXPECT_FALSE(none.has_dedicated_path_to_clkena(c.oterm));
        // The 10G TX PCS query is false for this utility, whatever the terminal.
        EXPECT_FALSE(both.has_10g_tx_pcs_comp_cnt_zero_bug());
    }
}

TEST(FtkModuleHssiDrStages, GpioOnlyModeRunsOnlyTheGpioSteps) {
    HSSI_DR_FIXTURE f;
    f.compile.set_on("ftk_periphery_placement_module_hssi_enable_gpio_resource_only");
    FTK_MODULE_HSSI_DR* m = f.build_attached();
    // The route data is unloaded first, so the test can see create_device load it back.
    DYGR_DIE_INFO* die = f.compile.device()->get_die_info()->get_dygr_die_info();
    die->unload_data(DYGR_DIE_INFO::DATA_ROUTE);
    EXPECT_TRUE(m->create_device());
    EXPECT_TRUE(die->is_data_loaded(DYGR_DIE_INFO::DATA_ROUTE));
    EXPECT_TRUE(m->create_design());
    const HSSI_DR_STRINGS lines = f.lines();
    EXPECT_TRUE(hssi_dr_has(lines, "FTK_MODULE_HSSI :: Loading ROUTE info"));
    // The single skip line appears once per stage, twice in all.
    EXPECT_EQ(hssi_dr_count(lines, "FTK_MODULE_HSSI :: skipped non gpio resource steps"), 2u);
    // None of these steps logs the generic skip text; the one line above stands for everything the
    // mode leaves out.
    for (const char* step : {"create_leaf_locations", "create_special_locations_for_power_restrictions",
                             "create_leaf_cells", "create_clustered_and_linked_cells",
                             "add_gpio_resource_to_non_hssi_pads"})
        EXPECT_FALSE(hssi_dr_has(lines, hssi_dr_skip(step))) << step;
    // The leaf step's HIP count line is absent, so that step did not run.
    EXPECT_FALSE(hssi_dr_has(lines, "found 0 HIP"));
    // Both GPIO requirement steps finish.
    for (const char* step : {"add_gpio_requirement_to_non_hssi_pads", "remove_gpio_requirement_from_hssi_pads"})
        EXPECT_TRUE(hssi_dr_has(lines, std::string("FTK_MODULE_HSSI :: ") + step + " .. DONE")) << step;
    EXPECT_TRUE(hssi_dr_has(lines, "FTK_MODULE_HSSI :: create_design .. DONE"));
}

TEST(FtkModuleHssiDrStages, CpriLocationsOnlyForDralenWithTheSetting) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        bool setting;
        bool built;
    };
    // Only Dralen with the setting on builds the CPRI locations. Mirtel builds none with either
    // value.
    for (const CASE& c : {CASE{DEV_FAMILY_DRALEN, true, true}, CASE{DEV_FAMILY_DRALEN, false, false},
                          CASE{DEV_FAMILY_MIRTEL, true, false}, CASE{DEV_FAMILY_MIRTEL, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.family << " " << c.setting);
        HSSI_DR_FIXTURE f(c.family);
        if (!c.setting) f.compile.set_off("ftk_module_hssi_dr_cpri_restrictions");
        f.compile.set_on("ftk_module_hssi_debug");
        FTK_MODULE_HSSI_DR* m = f.build_attached();
        EXPECT_TRUE(m->create_device());
        const HSSI_DR_STRINGS lines = f.lines();
        EXPECT_EQ(hssi_dr_has(lines, "FTK_MODULE_HSSI :: create_special_locations_for_cpri .. DONE"), c.built);
        const int xn = ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: create_special_locations_for_xn_restrictions");
        const int power =
            ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: create_special_locations_for_power_restrictions .. DONE");
        // Required order: the HIP count line, the XN step's start, the power step's end, then
        // create_device's end.
        const int leaves = ftk_trace_index_of(lines, "found 0 HIP");
        const int done = ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: create_device .. DONE");
        EXPECT_NE(leaves, -1);
        EXPECT_LT(leaves, xn);
        EXPECT_LT(xn, power);
        EXPECT_LT(power, done);
    }
}

TEST(FtkModuleHssiDrStages, SkippedChecksLeaveTheUnclusteredCheck) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        HSSI_DR_FIXTURE f;
        // The skip setting drops the capacity check, but the unclustered-cell check still runs.
        // The stage logs SKIPPED, still logs DONE and still returns true.
        if (skip) f.compile.set_on("ftk_module_hssi_skip_pre_placement_legality_checks");
        FTK_MODULE_HSSI_DR* m = f.build_attached();
        EXPECT_TRUE(m->pre_placement_legality_checks());
        const HSSI_DR_STRINGS lines = f.lines();
        EXPECT_TRUE(hssi_dr_has(lines, "FTK_MODULE_HSSI :: check_for_unclustered_cells .. DONE"));
        EXPECT_EQ(hssi_dr_has(lines, "FTK_MODULE_HSSI :: check_block_capacities .. DONE"), !skip);
        EXPECT_EQ(hssi_dr_has(lines, "FTK_MODULE_HSSI :: pre_placement_legality_checks .. SKIPPED"), skip);
        EXPECT_TRUE(hssi_dr_has(lines, "FTK_MODULE_HSSI :: pre_placement_legality_checks .. DONE"));
    }
}

TEST(FtkModuleHssiDrStages, PowerRestrictionsOffStillSolveAndMerge) {
    for (bool power : {true, false}) {
        SCOPED_TRACE(power);
        // The merge edits the netlist as inside a periphery operation.
        FTK_TEST_HSSI_DR_ENV t("DRL8H", design_create_hssi(DEV_FAMILY_DRALEN),
                               {{"ftk_module_hssi_enable_power_restrictions", power}});
        ASSERT_NE(t.m, nullptr);
        // Only lines from post-processing are kept.
        t.f.capture().clear_debug_lines();
        EXPECT_TRUE(t.m->post_process_legal_placement());
        // The parameter solver runs in both cases, as the compile's trace ops show.
        EXPECT_NE(ftk_trace_index_of(t.f.compile().trace_ops(), "cut_hssi_parameter_solver"), -1);
        const HSSI_DR_STRINGS lines = t.f.capture().debug_texts("FTK");
        // Voltage entries are written only with power restrictions on. The clock-input rotation
        // step finishes before the stage's DONE either way.
        EXPECT_EQ(hssi_dr_has(lines, "FTK_MODULE_HSSI :: set_voltage_database_entries .. DONE"), power);
        const int rotation =
            ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: fixup_netlist_for_clock_input_rotation .. DONE");
        const int done = ftk_trace_index_of(lines, "FTK_MODULE_HSSI :: post_process_legal_placement .. DONE");
        EXPECT_NE(rotation, -1);
        EXPECT_LT(rotation, done);
    }
}

// Whole compiles: the design stage clusters through the placement utility's clock module.
TEST(FtkModuleHssiDrFresh, SettingsReadOnceIgnoreLaterChanges) {
    {
        // A first whole compile in this process reads the module settings.
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
        EXPECT_TRUE(compile.run());
    }
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
    // These changes come after the settings were read and are ignored: the control-plane bonding
    // step, turned off here, still runs.
    compile.set_on("ftk_module_hssi_enable_cdr_lc_pll_pldclk");
    compile.set_off("ftk_module_hssi_enable_fixup_netlist_for_control_plane_bonding");
    compile.set_on("ftk_module_hssi_duplicate_bonded_tx_plls");
    EXPECT_TRUE(compile.run());
    const HSSI_DR_STRINGS lines = compile.capture().debug_texts("FTK");
    EXPECT_TRUE(hssi_dr_has(lines, "FTK_MODULE_HSSI :: check_block_capacities .. DONE"));
    EXPECT_TRUE(hssi_dr_has(lines, "FTK_MODULE_HSSI :: fixup_netlist_for_control_plane_bonding .. DONE"));
    EXPECT_FALSE(hssi_dr_has(lines, hssi_dr_skip("duplicate_bonded_tx_plls")));
}

TEST(FtkModuleHssiDrFresh, AtMostThreeBannersPerProcess) {
    // Two compiles in one process. The first logs three banner lines naming the module's source
    // path, and the second logs none.
    for (int round = 0; round < 2; ++round) {
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
        EXPECT_TRUE(compile.run());
        size_t banners = 0;
        for (const std::string& line : compile.capture().debug_texts("FTK"))
            banners += line.find("fitter/ftk/ftk_module_hssi_dr(") != std::string::npos;
        EXPECT_EQ(banners, round == 0 ? 3u : 0u);
    }
}

TEST(FtkModuleHssiDrFresh, AutodisableWithoutTransceiverAtomsNeedsNoModule) {
    HSSI_DR_FIXTURE f;
    // With autodisable on and no transceiver atoms in the design, the module reports that it is
    // not required.
    f.compile.set_on("ftk_module_hssi_experimental_autodisable");
    FTK_MODULE_HSSI_DR* m = f.build_attached();
    EXPECT_FALSE(m->is_required());
}

TEST(FtkModuleHssiDr, WithoutAutodisableTheModuleIsRequiredAndCollectsNothing) {
    HSSI_DR_FIXTURE f;
    FTK_MODULE_HSSI_DR* m = f.build_attached();
    // Cleared after building, so only output from is_required is checked.
    f.compile.capture().clear_debug_lines();
    EXPECT_TRUE(m->is_required());
    // No collection: the leaf scan has not run.
    EXPECT_FALSE(hssi_dr_has(f.lines(), " ||\n\t\t"));
}

TEST(FtkModuleHssiDr, DralenAndMirtelFitsBuildTheModuleAndLeaveNothing) {
    // Both families fit with the module: every stage finishes with no internal error, and
    // afterwards the table and hook are gone and no library objects are left.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        EXPECT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        const HSSI_DR_STRINGS lines = compile.capture().debug_texts("FTK");
        for (const char* line : {"FTK_MODULE_HSSI :: constructor .. DONE", "FTK_MODULE_HSSI :: create_device .. DONE",
                                 "FTK_MODULE_HSSI :: create_design .. DONE",
                                 "FTK_MODULE_HSSI :: pre_placement_legality_checks .. DONE",
                                 "FTK_MODULE_HSSI :: post_process_legal_placement .. DONE"})
            EXPECT_TRUE(hssi_dr_has(lines, line)) << line;
        // None of the design steps is skipped.
        EXPECT_FALSE(hssi_dr_has(lines, hssi_dr_skip("create_leaf_cells")));
        EXPECT_FALSE(hssi_dr_has(lines, hssi_dr_skip("create_pll_channel_cluster_cells")));
        EXPECT_FALSE(hssi_dr_has(lines, hssi_dr_skip("create_special_cells_for_power_restrictions")));
        EXPECT_EQ(FTK_MODULE_HSSI_SYMBOL_TABLE::get_current(), nullptr);
        EXPECT_EQ(dynamic_cast<FTK_DR_HSSI_UTIL_TK*>(FTK_HSSI_UTIL::get_util()), nullptr);
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

TEST(FtkModuleHssiDr, OnTheTransceiverPartsTheScanAgreesWithTheList) {
    // On parts with strips, the scan and the hard-coded list agree for every element kind, so no
    // report with separators is written.
    for (const char* part : {"DRL8H", "MRT15H"}) {
        SCOPED_TRACE(part);
        const CATALOGUE_PART_DESC* desc = catalogue_find_part_by_name(part);
        ASSERT_NE(desc, nullptr);
        FTK_TEST_COMPILE compile(desc->family, catalogue_build_device(*desc));
        compile.setup();
        std::unique_ptr<FTK_MODULE_HSSI_DR> m(new FTK_MODULE_HSSI_DR());
        compile.capture().clear_debug_lines();
        // Iterates every element kind below DEV_ELEMENT_MAX.
        for (int kind = 0; kind < DEV_ELEMENT_MAX; ++kind) {
            const DEV_ELEMENT_ENUM element = static_cast<DEV_ELEMENT_ENUM>(kind);
            EXPECT_EQ(m->is_hssi_type(element), m->is_hardcoded_hssi_type(element)) << kind;
        }
        EXPECT_FALSE(hssi_dr_has(compile.capture().debug_texts("FTK"), " ||\n\t\t"));
        m.reset();
    }
}

TEST(FtkModuleHssiDr, TransceiverPartsFitWithTheModule) {
    // Full fits on the transceiver parts find one hard IP and run the leaf, routing and CPRI
    // steps.
    for (const char* part : {"DRL8H", "MRT15H"}) {
        SCOPED_TRACE(part);
        const CATALOGUE_PART_DESC* desc = catalogue_find_part_by_name(part);
        ASSERT_NE(desc, nullptr);
        FTK_TEST_COMPILE compile(desc->family, catalogue_build_device(*desc));
        EXPECT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        const HSSI_DR_STRINGS lines = compile.capture().debug_texts("FTK");
        EXPECT_TRUE(hssi_dr_has(lines, "FTK_MODULE_HSSI :: constructor .. DONE"));
        EXPECT_TRUE(hssi_dr_has(lines, "found 1 HIP"));
        EXPECT_FALSE(hssi_dr_has(lines, hssi_dr_skip("create_leaf_locations")));
        EXPECT_FALSE(hssi_dr_has(lines, hssi_dr_skip("create_routing_networks")));
        EXPECT_FALSE(hssi_dr_has(lines, hssi_dr_skip("create_special_locations_for_cpri")));
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}
