// The I/O module's design model on the fixture device: cluster cells with their
// members and requirements, bank cells, validation and the failures of the scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/design/design_defaults.h"
#include "host/dev/dev_pad_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/hdb/hdb_sections_col.h"
#include "tests/support/ftk_test_checkers.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

// "NAME=VALUE" with "*N" for an amount other than 1, in the cell's order.
std::vector<std::string> requirements(const FPP_CELL* cell) {
    // Uses the same text form as the delay-chain tests, but adds the amount.
    std::vector<std::string> texts;
    for (const FPP_REQUIREMENT& r : cell->requirements()) {
        std::string text = std::string(r.name().cname()) + "=" + r.value().cname();
        // An amount other than 1 is written after a star, e.g. two bonded pads give
        // "BONDED_IO_PAD=NULL*2".
        if (r.amount() != 1) text += "*" + std::to_string(r.amount());
        texts.push_back(text);
    }
    return texts;
}

// Members as "name:TYPE", in the cluster's child order, e.g. "dp:IO_PAD".
std::vector<std::string> children(const FPP_CELL* cell) {
    std::vector<std::string> names;
    for (const FPP_CELL* child : cell->children()) names.push_back(child->name() + ":" + child->type().cname());
    return names;
}

// Builds one single-ended input, a differential LVDS input pair, a differential bidirectional
// pair, a pseudo-differential output pair, and four more inputs that are later placed on special
// pads.
DESIGN* clusters_design() {
    DESIGN_BUILDER b("clusters", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "se", DEV_IO_STANDARD_SSTL_15);

    // The true-differential input: both pads feed one input buffer, with the negative pad on
    // INBAR.
    CDB_ATOM_NODE* p = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "dp");
    CDB_ATOM_NODE* n = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "dn");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "d~input");
    b.connect(p, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.connect(n, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_INBAR);
    b.output(ibuf, DB_OPORT_BUFFER_OUT);
    // Both pads of the pair get LVDS; the other pins keep the standard they were created with, or
    // the default.
    for (CDB_ATOM_NODE* pad : {p, n}) b.set_enum(pad, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVDS);

    // The bidirectional pair shares one input buffer and one output buffer, and BUFFER_OUT_BAR
    // drives the negative pad.
    CDB_ATOM_NODE* bp = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "bp");
    CDB_ATOM_NODE* bn = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "bn");
    CDB_ATOM_NODE* bibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "b~input");
    CDB_ATOM_NODE* bobuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "b~output");
    b.connect(bp, DB_OPORT_PAD_OUT, bibuf, DB_IPORT_IBUF_IN);
    b.connect(bn, DB_OPORT_PAD_OUT, bibuf, DB_IPORT_IBUF_INBAR);
    b.connect(bobuf, DB_OPORT_BUFFER_OUT, bp, DB_IPORT_PAD_IN);
    b.connect(bobuf, DB_OPORT_BUFFER_OUT_BAR, bn, DB_IPORT_PAD_IN);
    b.output(bibuf, DB_OPORT_BUFFER_OUT);

    // The pseudo-differential output: a split atom feeds two separate output buffers, one for each
    // pad.
    CDB_ATOM_NODE* q = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "q");
    CDB_ATOM_NODE* qn = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "qn");
    CDB_ATOM_NODE* split = b.add_atom(CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, "q~split");
    CDB_ATOM_NODE* qobuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "q~output");
    CDB_ATOM_NODE* qnobuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "qn~output");
    b.connect(split, DB_OPORT_BUFFER_OUT, qobuf, DB_IPORT_BUFFER_IN);
    b.connect(split, DB_OPORT_BUFFER_OUT_BAR, qnobuf, DB_IPORT_BUFFER_IN);
    b.connect(qobuf, DB_OPORT_BUFFER_OUT, q, DB_IPORT_PAD_IN);
    b.connect(qnobuf, DB_OPORT_BUFFER_OUT, qn, DB_IPORT_PAD_IN);

    for (const char* pin : {"jtag", "prog", "hssi", "user"}) ftk_test_add_input_pin(b, pin, DEV_IO_STANDARD_SSTL_15);
    // A pin's role is its atom's, not its pad's.
    b.atom("jtag")->set_bit(CDB_ATOM_BITS_JTAG_PIN);
    b.atom("prog")->set_bit(CDB_ATOM_BITS_PROGRAMMING_PIN);
    return b.take();
}

// Builds a TORVIK fixture around the design but does not refresh it, so tests can place pins or
// set options first.
struct DESIGN_FIXTURE {
    explicit DESIGN_FIXTURE(DESIGN* design) : f(DEV_FAMILY_TORVIK, {}, design) {}
    // Places the pin on the fixture pad of that index.
    void place(const char* pin, int pad_index) {
        // Sets the location index on every atom with that name, not only the first; it must run
        // before refresh to affect clustering.
        FITCC_DESIGN* design = FITCC_ENV::get_env()->get_design();
        const DEV_PAD* pad = f.dev_device()->get_pad_info()->get_pad(pad_index);
        for (int id = 0; id <= design->get_max_atom_id(); ++id)
            if (pin == std::string(design->get_atom_name(id)))
                design->get_cdb_atom_node(id)->set_location_index(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    }
    FTK_TEST_IO_DEVICE_FIXTURE f;
};

}  // namespace

// Clusters are named after their positive or only pad and gather that pad's buffers and partner
// pads, with requirements that follow the pad's kind and role.
TEST(FtkModuleIoDesign, ClustersByPadKindWithTheirMembersAndRequirements) {
    DESIGN_FIXTURE t(clusters_design());
    // JTAG, programming and transceiver pads.
    t.place("jtag", 2);
    t.place("prog", 3);
    t.place("hssi", 16);
    // The user pin shares pad index 2 with the JTAG pin.
    t.place("user", 2);
    ASSERT_TRUE(t.f.refresh());
    const struct {
        const char* cluster;
        std::vector<std::string> members;
        std::vector<std::string> requirements;
    } cases[] = {
        {"se~CLUSTER",
         {"se:IO_PAD", "se~input:IO_INPUT_BUFFER"},
         {"TYPE=IO_INPUT_BUFFER", "SE_IO=NULL", "IOSTD=SSTL_15", "VCCIO=1.5V", "VREF=0.75V", "VCCPD=2.5V",
          "BONDED_IO_PAD=NULL", "GPIO=NULL", "GPIO_HSSI=NULL"}},
        // VCCPD powers LVDS input buffers: the bank's VCCIO does not matter.
        {"dp~CLUSTER",
         {"dp:IO_PAD", "d~input:IO_INPUT_BUFFER", "dn:IO_PAD"},
         {"TYPE=IO_INPUT_BUFFER", "DIFF_IO_IN=NULL", "IOSTD=LVDS", "VCCPD=2.5V", "BONDED_IO_PAD=NULL*2",
          "GPIO=NULL", "GPIO_HSSI=NULL"}},
        {"bp~CLUSTER",
         {"bp:IO_PAD", "b~input:IO_INPUT_BUFFER", "bn:IO_PAD", "b~output:IO_OUTPUT_BUFFER"},
         {"TYPE=IO_INPUT_BUFFER", "DIFF_IO_IN=NULL", "TYPE=IO_OUTPUT_BUFFER", "DIFF_IO_OUT=NULL",
          "IOSTD=LVTTL_3V3", "VCCIO=3.3V", "VCCPD=3.3V", "BONDED_IO_PAD=NULL*2", "GPIO=NULL", "GPIO_HSSI=NULL"}},
        {"q~CLUSTER",
         {"q:IO_PAD", "q~output:IO_OUTPUT_BUFFER", "qn:IO_PAD", "q~split:PSEUDO_DIFF_OUT",
          "qn~output:IO_OUTPUT_BUFFER"},
         {"TYPE=IO_OUTPUT_BUFFER", "PSEUDO_DIFF_IO_OUT=NULL", "IOSTD=LVTTL_3V3", "VCCIO=3.3V", "VCCPD=3.3V",
          "BONDED_IO_PAD=NULL*2", "GPIO=NULL", "GPIO_HSSI=NULL"}},
        {"jtag~CLUSTER",
         {"jtag:IO_PAD", "jtag~input:IO_INPUT_BUFFER"},
         {"TYPE=IO_INPUT_BUFFER", "SE_IO=NULL", "IOSTD=SSTL_15", "JTAG_PAD=NULL"}},
        {"prog~CLUSTER",
         {"prog:IO_PAD", "prog~input:IO_INPUT_BUFFER"},
         {"TYPE=IO_INPUT_BUFFER", "SE_IO=NULL", "IOSTD=SSTL_15", "PROGRAMMING_PAD=NULL"}},
        // A user pin on the JTAG pad stays a general-purpose pin; the I/O manager
        // refuses it after placement.
        {"user~CLUSTER",
         {"user:IO_PAD", "user~input:IO_INPUT_BUFFER"},
         {"TYPE=IO_INPUT_BUFFER", "SE_IO=NULL", "IOSTD=SSTL_15", "VCCIO=1.5V", "VREF=0.75V", "VCCPD=2.5V",
          "GPIO=NULL", "GPIO_HSSI=NULL"}},
        {"hssi~CLUSTER",
         {"hssi:IO_PAD", "hssi~input:IO_INPUT_BUFFER"},
         {"TYPE=IO_INPUT_BUFFER", "SE_IO=NULL", "IOSTD=SSTL_15", "GPIO=NULL", "GPIO_HSSI=NULL"}},
    };
    // A missing cluster stops its case at once, because the member and requirement checks would
    // read a null cell.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cluster);
        const FPP_CELL* cluster = t.f.cell(c.cluster);
        ASSERT_NE(cluster, nullptr);
        EXPECT_EQ(children(cluster), c.members);
        EXPECT_EQ(requirements(cluster), c.requirements);
    }
    // Negative pads and the negative output buffer carry only their own marker and form no cluster
    // of their own, as the dn~CLUSTER check shows.
    for (const char* negative : {"dn", "bn", "qn"})
        EXPECT_EQ(requirements(t.f.cell(negative)), std::vector<std::string>{"NEGATIVE_PAD=NULL"}) << negative;
    EXPECT_EQ(requirements(t.f.cell("qn~output")), std::vector<std::string>{"NEGATIVE_OBUF=NULL"});
    EXPECT_EQ(t.f.cell("dn~CLUSTER"), nullptr);
    // The eleven pads are se, dp, dn, bp, bn, q, qn, jtag, prog, hssi and user; the eight positive
    // or single pads are clustered, and the three negative pads are skipped.
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("Identified 11 pads; clustered 8 and skipped 3"));
}

// Holds one proper input pin, one input buffer with no pad, and one core register.
DESIGN* stray_buffer_design() {
    DESIGN_BUILDER b("stray", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    b.output(b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "stray~input"), DB_OPORT_BUFFER_OUT);
    // A core register is no I/O atom.
    b.add_atom(CDB_ATOM_BASIC_FF, "core_reg");
    return b.take();
}

// The padless buffer is left unclustered, so refresh fails with one message 184018 whose single
// sub-message 184019 names that buffer; the core register adds no sub-message.
TEST(FtkModuleIoDesign, AnUnclusteredAtomFailsValidation) {
    DESIGN_FIXTURE t(stray_buffer_design());
    EXPECT_FALSE(t.f.refresh());
    const std::vector<MSG_RECORD> errors = t.f.capture().records_with_number(184018);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(errors[0].sub_messages.size(), 1u);
    EXPECT_EQ(errors[0].sub_messages[0].number, 184019u);
    EXPECT_NE(errors[0].sub_messages[0].text.find("stray~input"), std::string::npos) << errors[0].sub_messages[0].text;
    EXPECT_TRUE(t.f.capture().has_debug_line_containing(
        "FTK_MODULE_IO::create_design: Finished with 1 unclustered I/O atoms:"));
}

// With the skip option on before refresh, the same design refreshes and no message 184018 is
// issued.
TEST(FtkModuleIoDesign, SkippedValidationPassesAtOnce) {
    DESIGN_FIXTURE t(stray_buffer_design());
    t.f.compile().set_on("ftk_module_io_skip_validate_design");
    EXPECT_TRUE(t.f.refresh());
    EXPECT_EQ(t.f.capture().count_with_number(184018), 0u);
}

// Input use adds a reference voltage, and the skip option removes only the input pin's VCCIO
// entry.
TEST(FtkModuleIoDesign, VoltageRequirementsFollowHowThePadIsUsed) {
    for (const bool skip_inputs : {false, true}) {
        SCOPED_TRACE(skip_inputs);
        DESIGN_BUILDER b("voltages", DEV_FAMILY_TORVIK);
        ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
        ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_SSTL_15);
        DESIGN_FIXTURE t(b.take());
        if (skip_inputs) t.f.compile().set_on("skip_fpp_vccio_checking_for_inputs");
        ASSERT_TRUE(t.f.refresh());
        std::vector<std::string> in = {"TYPE=IO_INPUT_BUFFER", "SE_IO=NULL", "IOSTD=SSTL_15", "VCCIO=1.5V",
                                       "VREF=0.75V", "VCCPD=2.5V", "BONDED_IO_PAD=NULL", "GPIO=NULL",
                                       "GPIO_HSSI=NULL"};
        // Index 3 is "VCCIO=1.5V", so the skipped list keeps VREF and VCCPD.
        if (skip_inputs) in.erase(in.begin() + 3);
        EXPECT_EQ(requirements(t.f.cell("in~CLUSTER")), in);
        // Not used as an input: no reference voltage.
        EXPECT_EQ(requirements(t.f.cell("out~CLUSTER")),
                  (std::vector<std::string>{"TYPE=IO_OUTPUT_BUFFER", "SE_IO=NULL", "IOSTD=SSTL_15", "VCCIO=1.5V",
                                            "VCCPD=2.5V", "BONDED_IO_PAD=NULL", "GPIO=NULL", "GPIO_HSSI=NULL"}));
    }
}

// The conflict check accepts one configuration atom given twice, or one atom with no second, and
// raises an internal error only for two distinct atoms.
TEST(FtkModuleIoDesign, TwoDifferentConfigurationAtomsAreAnInternalError) {
    DESIGN_BUILDER b("config", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    b.add_atom(CDB_ATOM_BASIC_IO_CONFIG, "cfg1");
    b.add_atom(CDB_ATOM_BASIC_IO_CONFIG, "cfg2");
    DESIGN_FIXTURE t(b.take());
    // Validation is skipped so that refresh succeeds with the two unconnected configuration atoms
    // in the design.
    t.f.compile().set_on("ftk_module_io_skip_validate_design");
    ASSERT_TRUE(t.f.refresh());
    FITCC_DESIGN* design = FITCC_ENV::get_env()->get_design();
    // Both atoms are found by name; the expected error text carries their ids in the order passed.
    CDB_ATOM_NODE* configs[2] = {};
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const std::string name = design->get_atom_name(id);
        if (name == "cfg1") configs[0] = design->get_cdb_atom_node(id);
        if (name == "cfg2") configs[1] = design->get_cdb_atom_node(id);
    }
    FPP_CELL* cluster = t.f.cell("in~CLUSTER");
    ASSERT_NE(cluster, nullptr);
    EXPECT_TRUE(t.f.module()->do_io_config_conflict_check(cluster, configs[0], configs[0]));
    EXPECT_TRUE(t.f.module()->do_io_config_conflict_check(cluster, configs[0], nullptr));
    const std::string text = "More than one IO_CONFIG primitive is associated with I/O \"in~CLUSTER\".  I/O config #1=" +
                             std::to_string(configs[0]->get_id()) + ", #2=" + std::to_string(configs[1]->get_id());
    FTK_EXPECT_INTERNAL_ERROR(t.f.module()->do_io_config_conflict_check(cluster, configs[0], configs[1]), text);
}

// A duty-cycle adjustment that feeds only a design output, with no output buffer or pad, makes
// refresh raise the internal error.
TEST(FtkModuleIoDesign, ADutyCycleAdjustmentReachingNoOutputBufferIsAnInternalError) {
    DESIGN_BUILDER stray("dca", DEV_FAMILY_TORVIK);
    stray.output(stray.add_atom(CDB_ATOM_BASIC_DUTY_CYCLE_ADJUSTMENT, "dca"), DB_OPORT_PHASE_CLKOUT);
    DESIGN_FIXTURE s(stray.take());
    FTK_EXPECT_INTERNAL_ERROR(s.f.refresh(), "Couldn't relate duty_cycle_adjustment to any IO Pad");
}

// A standard the fitter set out of the host's range indexes no per-standard table.
TEST(FtkModuleIoDesign, AStandardOutOfRangeIsAnInternalError) {
    // Values on both sides of the range fail the same bounds check, above with 200 and below with
    // -1.
    for (int standard : {200, -1}) {
        SCOPED_TRACE(standard);
        DESIGN_BUILDER b("range", DEV_FAMILY_TORVIK);
        b.set_enum(ftk_test_add_input_pin(b, "p"), CGA_ENUM_IO_STANDARD, standard);
        DESIGN_FIXTURE t(b.take());
        FTK_EXPECT_INTERNAL_ERROR(t.f.refresh(), "io_std >= 0 && io_std < DEV_IO_STANDARD_MAX");
    }
}

namespace {

// One input pin with I/O bank sections of (type, bank, VCCIO text or null for none).
DESIGN* banks_design(const std::vector<std::tuple<int, const char*, const char*>>& sections) {
    DESIGN_BUILDER b("banks", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    // The sections are added to the taken design directly, before any fixture sees it.
    DESIGN* design = b.take();
    for (const auto& [type, bank, vccio] : sections) {
        HDB_ASGN_CONTAINER* section = design->get_sections()->get_or_create_section(type, bank);
        // The VCCIO text is stored only when given, while every section also gets variable 541 set
        // to "ON".
        if (vccio != nullptr) section->set_assignment(static_cast<ACF_VARIABLE_TYPE_ENUM>(542), vccio);
        section->set_assignment(static_cast<ACF_VARIABLE_TYPE_ENUM>(541), "ON");
    }
    return design;
}

}  // namespace

// Of the sections, only the type-22 ones with VCCIO text yield bank cells: 4A gives VCCIO=1.8V and
// 3B gives 2.5V, while 3A, with no text, and the type-21 3.3V section give none.
TEST(FtkModuleIoDesign, BankCellsForUserVccioAssignmentsAreConfinedToTheirBank) {
    DESIGN_FIXTURE t(banks_design({{22, "4A", "1.8V"}, {22, "3A", nullptr}, {21, "3B", "3.3V"}, {22, "3B", "2.5V"}}));
    ASSERT_TRUE(t.f.refresh());
    std::vector<std::string> banks;
    // Keeps only IO_BANK cells; each must be confined to a region whose location has the same
    // name, with the "~VCCIO_REQ" suffix added.
    for (const FPP_CELL* cell : t.f.design()->get_cells(FPP_NULL)) {
        if (std::string(cell->type().cname()) != "IO_BANK") continue;
        banks.push_back(cell->name());
        ASSERT_NE(cell->region_constraint(), nullptr);
        EXPECT_EQ(cell->region_constraint()->location()->name() + "~VCCIO_REQ", cell->name());
        EXPECT_STREQ(cell->region_constraint()->location()->type().cname(), "IO_BANK");
    }
    // Sorted because the order of the design's cells is not part of what is checked.
    std::sort(banks.begin(), banks.end());
    EXPECT_EQ(banks, (std::vector<std::string>{"3B~VCCIO_REQ", "4A~VCCIO_REQ"}));
    EXPECT_EQ(requirements(t.f.cell("4A~VCCIO_REQ")), (std::vector<std::string>{"VCCIO=1.8V"}));
    EXPECT_EQ(requirements(t.f.cell("3B~VCCIO_REQ")), (std::vector<std::string>{"VCCIO=2.5V"}));
}

// Bank lookup is by exact name, so an unknown bank or lowercase "3a" fails, and a voltage written
// with a space is not a known voltage string.
TEST(FtkModuleIoDesign, BankVccioAssignmentFailures) {
    const struct {
        const char* bank;
        const char* vccio;
        const char* condition;
    } cases[] = {
        {"9Z", "1.8V", "iobank_it != end"},
        {"3a", "1.8V", "iobank_it != end"},
        {"3A", "1.8 V", "DSTR_TRANSLATOR::get_instance()-> exists_dev_voltage_enum_by_string(voltage.c_str())"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank);
        DESIGN_FIXTURE t(banks_design({{22, c.bank, c.vccio}}));
        FTK_EXPECT_INTERNAL_ERROR(t.f.refresh(), c.condition);
    }
}

// A bank VCCIO that clashes with the standards of the bank's pins fails the whole compile, on each
// family, with message 179008 naming the voltage the pins need.
TEST(FtkModuleIoDesign, ABankVccioTheBanksPinsCannotUseFailsTheFit) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        DESIGN* design = design_create_default(family);
        ASSERT_NE(design, nullptr);
        // The SSTL-15 input pins of bank B1 need 1.5 V.
        design->get_sections()->get_or_create_section(22, "B1")->set_assignment(
            static_cast<ACF_VARIABLE_TYPE_ENUM>(542), "2.5V");
        FTK_TEST_COMPILE compile(family, design);
        EXPECT_FALSE(compile.run());
        const std::vector<MSG_RECORD> errors = compile.capture().records_with_number(179008);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].text.find("VCCIO voltage of 1.5V"), std::string::npos) << errors[0].text;
    }
}

// Which voltage requirements a pin that drives no output gets depends on its standard, on
// bidirectional use, and on the option that skips input VCCIO checks.
TEST(FtkModuleIoDesign, VoltageRequirementsOfPinsThatAreNoOutputs) {
    const struct {
        const char* name;
        DEV_IO_STANDARD_ENUM io_std;
        bool bidir;
        bool skip_inputs;
        std::vector<std::string> voltages;
    } cases[] = {
        // VCCPD powers the input buffer of the differential SSTL class I standard: no VCCIO.
        {"vccpd_powered", DEV_IO_STANDARD_DIFF_SSTL_15_CLASS_I, false, false, {"VCCPD=2.5V"}},
        {"vccpd_powered_bidir", DEV_IO_STANDARD_DIFF_SSTL_15_CLASS_I, true, false, {"VCCIO=1.5V", "VCCPD=2.5V"}},
        {"lvttl", DEV_IO_STANDARD_LVTTL_3V3, false, false, {"VCCIO=3.3V", "VCCPD=3.3V"}},
        {"lvttl30", DEV_IO_STANDARD_LVTTL_3V0, false, false, {"VCCIO=3.0V", "VCCPD=3.0V"}},
        // Without VCCIO checks of inputs, a VCCPD of 3.3 V or 3.0 V goes too; 2.5 V stays.
        {"lvttl_skipped", DEV_IO_STANDARD_LVTTL_3V3, false, true, {}},
        {"lvttl30_skipped", DEV_IO_STANDARD_LVTTL_3V0, false, true, {}},
        {"lvttl_bidir_skipped", DEV_IO_STANDARD_LVTTL_3V3, true, true, {"VCCIO=3.3V", "VCCPD=3.3V"}},
        {"sstl_skipped", DEV_IO_STANDARD_SSTL_15, false, true, {"VREF=0.75V", "VCCPD=2.5V"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("voltages", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* pad = ftk_test_add_input_pin(b, "pin", c.io_std);
        if (c.bidir)
            b.connect(b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "pin~output"), DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
        DESIGN_FIXTURE t(b.take());
        DEV_PAD_INFO* pad_info = t.f.dev_device()->get_pad_info();
        // The standard descriptions are registered with a first voltage of 1.5V and 3.0V before
        // refresh reads them, so the two standards have known voltages.
        pad_info->add_io_standard_desc(DEV_IO_STANDARD_DIFF_SSTL_15_CLASS_I, "fixture")
            ->set_voltages(DEV_VOLTAGE_1V5, DEV_VOLTAGE_INVALID, DEV_VOLTAGE_INVALID);
        pad_info->add_io_standard_desc(DEV_IO_STANDARD_LVTTL_3V0, "fixture")
            ->set_voltages(DEV_VOLTAGE_3V0, DEV_VOLTAGE_INVALID, DEV_VOLTAGE_INVALID);
        if (c.skip_inputs) t.f.compile().set_on("skip_fpp_vccio_checking_for_inputs");
        ASSERT_TRUE(t.f.refresh());
        std::vector<std::string> voltages;
        for (const std::string& requirement : requirements(t.f.cell("pin~CLUSTER")))
            if (requirement.rfind("VCC", 0) == 0 || requirement.rfind("VREF", 0) == 0) voltages.push_back(requirement);
        EXPECT_EQ(voltages, c.voltages);
    }
}

// A pin fixed to a named location needs no BONDED_IO_PAD requirement, while an unplaced pin
// carries exactly one.
TEST(FtkModuleIoDesign, AnExactlyPlacedPadNeedsNoBondedPad) {
    DESIGN_BUILDER b("placed", DEV_FAMILY_TORVIK);
    b.set_location(ftk_test_add_input_pin(b, "placed", DEV_IO_STANDARD_SSTL_15), "PIN_P11");
    ftk_test_add_input_pin(b, "free", DEV_IO_STANDARD_SSTL_15);
    DESIGN_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    const std::vector<std::string> placed = requirements(t.f.cell("placed~CLUSTER"));
    const std::vector<std::string> free = requirements(t.f.cell("free~CLUSTER"));
    EXPECT_EQ(std::count(placed.begin(), placed.end(), "BONDED_IO_PAD=NULL"), 0);
    EXPECT_EQ(std::count(free.begin(), free.end(), "BONDED_IO_PAD=NULL"), 1);
}

// The scan takes registers in I/O modes as I/O atoms, and these are reported unclustered; core and
// MLAB registers are not reported, and a chain fed by the DQS delay chain is left out, but a lone
// chain is reported.
TEST(FtkModuleIoDesign, TheScanTakesIoRegistersAndLeavesLoopBackDelayChains) {
    DESIGN_BUILDER b("scan", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    const std::pair<const char*, DEV_PHYS_IMPL_ENUM> registers[] = {{"core_reg", DEV_PHYS_IMPL_LAB},
                                                                     {"mlab_reg", DEV_PHYS_IMPL_MLAB},
                                                                     {"oe_reg", DEV_PHYS_IMPL_IO_OE_FF},
                                                                     {"aux_reg", DEV_PHYS_IMPL_IO_AUX_FF}};
    for (const auto& [name, mode] : registers) b.set_mode(b.add_atom(CDB_ATOM_BASIC_FF, name), mode);
    // A delay chain of the DQS loop-back path belongs to the memory-interface module.
    CDB_ATOM_NODE* dqs = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs");
    b.connect(dqs, DB_OPORT_DQSBUSOUT, b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "lb_dc"), DB_IPORT_DATAIN);
    b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
    DESIGN_FIXTURE t(b.take());
    EXPECT_FALSE(t.f.refresh());
    const std::vector<MSG_RECORD> errors = t.f.capture().records_with_number(184018);
    ASSERT_EQ(errors.size(), 1u);
    std::vector<std::string> unclustered;
    // Matches quoted atom names in each sub-message, so the result's order follows the
    // sub-messages, and the expectation fixes that order too.
    for (const MSG_RECORD& sub : errors[0].sub_messages)
        for (const char* name : {"core_reg", "mlab_reg", "oe_reg", "aux_reg", "lb_dc", "dc"})
            if (sub.text.find("\"" + std::string(name) + "\"") != std::string::npos) unclustered.push_back(name);
    EXPECT_EQ(unclustered, (std::vector<std::string>{"oe_reg", "aux_reg", "dc"}));
}
