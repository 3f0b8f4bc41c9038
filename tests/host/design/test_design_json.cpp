// Reading and writing designs as JSON: round trips and the rejection of bad input.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/design/design_defaults.h"
#include "host/design/design_json.h"
#include "host/hdb/hdb_option.h"
#include "host/hdb/hdb_sections_col.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// A design that uses every feature of the format; the builder connects the fan-out of
// `src` out of order on purpose.
DESIGN* build_feature_design() {
    // The atoms are added in the order src, reg, ram, pll, so the reader later gives reg the id 1;
    // the round-trip test relies on that order.
    DESIGN_BUILDER b("features", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* src = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core:u0|src");
    CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, "core:u0|reg");
    CDB_ATOM_NODE* ram = b.add_atom(CDB_ATOM_BASIC_RAM, "core:u0|ram");
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    // Both ends carry a bit index: bit 0 of src's COMBOUT drives bit 7 of the RAM's PORTAADDR.
    // This connection is made before the one to reg so that the rewritten fan-out order can differ
    // from the builder's order.
    b.connect(src, DB_OPORT_COMBOUT, 0, ram, DB_IPORT_PORTAADDR, 7);
    // The trailing true marks the DATAIN input as inverted; the round trip checks is_inverted() on
    // it.
    b.connect(src, DB_OPORT_COMBOUT, reg, DB_IPORT_DATAIN, true);
    // The source bit 5 of VCOPH is checked after reading as the source's literal index.
    b.connect(pll, DB_OPORT_VCOPH, 5, reg, DB_IPORT_CLK, 0);
    b.tie_to_vcc(reg, DB_IPORT_ENA);
    b.tie_to_gnd(reg, DB_IPORT_SCLR);
    // The input is declared but never connected, yet it is inverted. The round trip checks that it
    // comes back unconnected with the inversion kept.
    b.input(reg, DB_IPORT_ACLR)->set_inverted(true);
    // The input is declared with neither a source nor a tie, so the format must also carry a bare
    // port.
    b.input(reg, DB_IPORT_SLOAD);
    // The output has no fan-out. It must still be written, because the copy is checked to have a
    // COUT term.
    b.output(src, DB_OPORT_COUT);
    b.set_mode(reg, DEV_PHYS_IMPL_IO_INPUT_FF);
    b.set_location(reg, "LAB_X1_Y2_N3");
    b.set_location(pll, "FRACTIONALPLL_X0_Y1_N0");
    // The bool, int and enum values set here differ from their creation values. Parameters left at
    // their creation value are not written (see ParametersAtTheirCreationValueAreLeftOut), so
    // these show up in the text.
    b.set_bool(ram, CGA_BOOL_HALF_RATE_MODE, true);
    // The negative value checks that signed ints survive the round trip.
    b.set_int(ram, CGA_INT_DQS_NETWORK_WIDTH, -9);
    b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, 2);
    // A mask with 6 inputs has 2^6 = 64 rows. Setting only bit 63 and bit 0 exercises both ends of
    // the mask and a value beyond the range of a signed 64-bit number.
    b.set_lutmask(src, CGA_LUTMASK_SUM, 6, 0x8000000000000001ull);
    CDB_ATOM_NODE* pin = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "pin");
    // These three assignments are set in the order pull-up, I/O standard, slew rate. The written
    // text lists them by ascending variable (666, 667, 672), which is a different order.
    b.set_assignment(pin, ACF_WEAK_PULL_UP, "On");
    b.set_assignment(pin, ACF_IO_STANDARD, "SSTL-15");
    // An empty value is kept as a set assignment. After reading, get_value returns "" for it, not
    // the null returned for a variable never set.
    b.set_assignment(pin, ACF_SLEW_RATE, "");
    // Two-ended: the source comes later in the file, and a second value replaces the first.
    CDB_ATOM_NODE* member = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "member");
    // The first atom given is the one named in "from" and the second holds the assignment, so this
    // sets pin's DQ_GROUP from member.
    b.set_assignment(member, pin, ACF_DQ_GROUP, "4");
    // Here the assignment is from member to itself. It is the single two-ended entry
    // find_two_ended("member") returns, and it creates no plain assignment for member.
    b.set_assignment(member, member, ACF_DQ_GROUP, "36");
    // This sets the same pin/member/variable triple again, so "9" replaces "4". Only one entry for
    // pin is read back, with the value "9".
    b.set_assignment(member, pin, ACF_DQ_GROUP, "9");
    // Sections are not set through the builder, so the design is taken first and the sections are
    // added to it directly.
    DESIGN* design = b.take();
    // Section type 22 named "3B" holds a value for variable 542, which the VCCIO test checks for
    // bank sections of this type.
    HDB_ASGN_CONTAINER* bank = design->get_sections()->get_or_create_section(22, "3B");
    bank->set_assignment(static_cast<ACF_VARIABLE_TYPE_ENUM>(542), "2.5V");
    bank->set_assignment(static_cast<ACF_VARIABLE_TYPE_ENUM>(7), "");
    // A section of type 21 with the same name "3B" is a separate section. It stays empty, and one
    // is still read back for type 21.
    design->get_sections()->get_or_create_section(21, "3B");
    return design;
}

// The test writes the feature design, reads the text back and writes again; the two texts must be
// equal. The whole-text comparison means any value lost or reordered in the read shows up as a
// difference.
TEST(DesignJson, WrittenDesignReadsBackIdentical) {
    std::unique_ptr<DESIGN> original(build_feature_design());
    const std::string text = ftk_test_design_json(*original);
    std::string error;
    // The file name passed in is used only as the prefix of error messages; the text is read from
    // memory.
    std::unique_ptr<DESIGN> copy(design_read_json_text(text, "features.json", &error));
    // On failure, the error text is shown with the assertion.
    ASSERT_NE(copy, nullptr) << error;
    EXPECT_EQ(ftk_test_design_json(*copy), text);

    // And the copy is a real netlist, not only the same text.
    EXPECT_EQ(copy->get_family(), DEV_FAMILY_DRALEN);
    EXPECT_STREQ(copy->get_name(), "features");
    const CDB_ATOM_NETLIST* netlist = copy->get_netlist();
    // The lookup goes through the name table first, because the netlist finds nodes by a name
    // entry and not by a plain string.
    CDB_ATOM_NODE* reg = netlist->find_node_by_name(netlist->get_name_table()->find("core:u0|reg"));
    ASSERT_NE(reg, nullptr);
    // reg was the second atom added, so its zero-based id is 1.
    EXPECT_EQ(reg->get_id(), 1u);
    EXPECT_EQ(reg->get_mode(), DEV_PHYS_IMPL_IO_INPUT_FF);
    EXPECT_STREQ(copy->get_location_assignment(reg->get_name()), "LAB_X1_Y2_N3");
    CDB_ATOM_ITERM* d = reg->get_input_term_by_type(DB_IPORT_DATAIN);
    ASSERT_TRUE(cdb_is_connected(d));
    EXPECT_TRUE(d->is_inverted());
    EXPECT_STREQ(d->get_source()->get_my_node()->get_string_hpath(), "core:u0|src");
    // This checks the literal index 5 of the PLL's VCOPH output, set by the builder, which must
    // survive the round trip.
    EXPECT_EQ(reg->get_input_term_by_type(DB_IPORT_CLK)->get_source()->get_literal_index(), 5);
    EXPECT_TRUE(reg->get_input_term_by_type(DB_IPORT_ENA)->is_logical_vcc());
    EXPECT_TRUE(reg->get_input_term_by_type(DB_IPORT_SCLR)->is_logical_gnd());
    // find_sections takes a section type and returns every section of that type. Exactly one
    // type-22 section is expected.
    const std::vector<const HDB_ASGN_CONTAINER*> banks = copy->get_sections()->find_sections(22);
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_STREQ(banks[0]->get_name(), "3B");
    ASSERT_NE(banks[0]->find_assignment(static_cast<ACF_VARIABLE_TYPE_ENUM>(542)), nullptr);
    EXPECT_STREQ(banks[0]->find_assignment(static_cast<ACF_VARIABLE_TYPE_ENUM>(542))->get_value_str(), "2.5V");
    // Variable 543 was never set. A null here shows the reader creates no assignments of its own.
    EXPECT_EQ(banks[0]->find_assignment(static_cast<ACF_VARIABLE_TYPE_ENUM>(543)), nullptr);
    // This section has the same name but another type, and it still exists even with no
    // assignments.
    EXPECT_EQ(copy->get_sections()->find_sections(21).size(), 1u);
    CDB_ATOM_ITERM* clrn = reg->get_input_term_by_type(DB_IPORT_ACLR);
    EXPECT_FALSE(clrn->is_marked_connected());
    EXPECT_TRUE(clrn->is_inverted());
    // Fan-out follows destination ids, not the builder's connection order.
    const CDB_ATOM_OTERM* combout = d->get_source();
    // reg (id 1) is the first fan-out of src's COMBOUT, though the RAM (id 2) was connected first.
    // On reading, the fan-out is ordered by destination id.
    EXPECT_EQ(combout->get_first_fanout(), d);
    // The RAM, with the higher id, ends the fan-out list.
    EXPECT_TRUE(combout->get_last_fanout()->get_my_node()->is_ram());
    CDB_LUTMASK mask;
    CDB_ATOM_NODE* src = combout->get_my_node();
    // The mask is read through the current CGA interface, the same path the builder's set_lutmask
    // wrote through.
    ASSERT_TRUE(cga_current_interface()->get_lutmask_data(src, CGA_LUTMASK_SUM, &mask));
    // The input count 6 and the 64-bit mask must both come back unchanged.
    EXPECT_EQ(mask, CDB_LUTMASK(6, 0x8000000000000001ull));
    EXPECT_NE(src->get_output_term_by_type(DB_OPORT_COUT), nullptr);
    // The instance's assignments, by ascending variable in the text.
    const HDB_OPTION_INTERFACE* pin = copy->get_instance_assignments()->find("pin");
    ASSERT_NE(pin, nullptr);
    // Instance assignments are looked up by the atom's hierarchical path, here "pin".
    EXPECT_STREQ(pin->get_value(ACF_IO_STANDARD), "SSTL-15");
    EXPECT_STREQ(pin->get_value(ACF_SLEW_RATE), "");
    // A variable that was never set gives null, unlike the "" set for the slew rate.
    EXPECT_EQ(pin->get_value(ACF_OUTPUT_TERMINATION), nullptr);
    // Two-ended ones after them, in the order they were first set.
    EXPECT_NE(text.find(R"("assignments": [{"variable":666,"value":""},{"variable":667,"value":"SSTL-15"},)"
                        R"({"variable":672,"value":"On"},{"variable":817,"from":"member","value":"9"}])"),
              std::string::npos)
        << text;
    // An atom with no assignments gets no entry in the instance assignments at all.
    EXPECT_EQ(copy->get_instance_assignments()->find("core:u0|reg"), nullptr);
    // The list holds the two-ended assignments whose destination is "pin". The three sets on the
    // builder collapsed into one.
    const HDB_TWO_ENDED_ASSIGNMENT_VECTOR to_pin = copy->get_instance_assignments()->find_two_ended("pin");
    ASSERT_EQ(to_pin.size(), 1u);
    EXPECT_EQ(to_pin[0].variable, ACF_DQ_GROUP);
    EXPECT_EQ(to_pin[0].from_hpath, "member");
    EXPECT_EQ(to_pin[0].value, "9");
    EXPECT_EQ(copy->get_instance_assignments()->find_two_ended("member").size(), 1u);
    // The two-ended assignment member had to itself does not give member a plain entry.
    EXPECT_EQ(copy->get_instance_assignments()->find("member"), nullptr);
}

// For each of the three families, the writer's output of a freshly created default design must
// equal that family's default JSON text exactly. Any change to the writer's layout must be matched
// in that text.
TEST(DesignJson, DefaultDesignsAreInTheWritersOwnForm) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        std::unique_ptr<DESIGN> design(design_create_default(family));
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(ftk_test_design_json(*design), design_default_json_text(family)) << family;
    }
}

// Only parameters that differ from the value an atom is created with are written, and reading
// fills the rest from creation. Rewriting the copy therefore gives the same text.
TEST(DesignJson, ParametersAtTheirCreationValueAreLeftOut) {
    DESIGN_BUILDER b("clocks", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* external = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "external");
    // This moves the clock type from its creation value 0 to 3, so it is the only parameter
    // external writes.
    b.set_enum(external, CGA_ENUM_CLKBUF_CLOCK_TYPE, 3);
    // This second buffer keeps every creation value, so it writes no parameters at all.
    b.add_atom(CDB_ATOM_BASIC_CLKBUF, "automatic");
    std::unique_ptr<DESIGN> design(b.take());
    const std::string text = ftk_test_design_json(*design);
    // Key 41 is the clock type set above; it appears once, under external.
    EXPECT_NE(text.find("\"parameters\": {\"enum\":{\"41\":3}}"), std::string::npos) << text;
    // The enable-register mode (key 42) is left at its creation value on both atoms, so it never
    // appears in the text.
    EXPECT_EQ(text.find("\"42\""), std::string::npos) << text;

    std::string error;
    // The text is read with DESIGN_READ_FRAGMENT, the same mode expect_read uses for atoms checked
    // for their values alone.
    std::unique_ptr<DESIGN> copy(design_read_json_text(text, "clocks.json", &error, DESIGN_READ_FRAGMENT));
    ASSERT_NE(copy, nullptr) << error;
    const CGA_INTERFACE* cga = cga_current_interface();
    for (const char* name : {"external", "automatic"}) {
        SCOPED_TRACE(name);
        const CDB_ATOM_NODE* atom = nullptr;
        const CDB_ATOM_NETLIST* netlist = copy->get_netlist();
        // This is a linear scan comparing each node's hierarchical path as a string, since only
        // the path is known here.
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it)
            if (std::string((*it)->get_string_hpath()) == name) atom = *it;
        ASSERT_NE(atom, nullptr);
        int clock_type = -1;
        int mode = -1;
        EXPECT_TRUE(cga->get_enum_data(atom, CGA_ENUM_CLKBUF_CLOCK_TYPE, &clock_type));
        EXPECT_TRUE(cga->get_enum_data(atom, CGA_ENUM_CLKBUF_ENA_REGISTER_MODE, &mode));
        // external keeps the 3 written for it; automatic wrote nothing, so it has the creation
        // value 0.
        EXPECT_EQ(clock_type, std::string(name) == "external" ? 3 : 0);
        // Mode 3 was never written for either atom, so both have it from creation.
        EXPECT_EQ(mode, 3);
    }
    // Writing the copy again must leave out the same values, so the text matches the original
    // exactly.
    EXPECT_EQ(ftk_test_design_json(*copy), text);
}

// The test writes to and reads back from a real file under gtest's temporary directory. It also
// checks the exact message for a file that is not there.
TEST(DesignJson, FilesRoundTripAndMissingFilesAreNamed) {
    std::unique_ptr<DESIGN> original(build_feature_design());
    const std::string path = testing::TempDir() + "design_json_round_trip.json";
    std::string error;
    // The writer returns false and fills error when it fails, so the assertion shows the reason.
    ASSERT_TRUE(design_write_json_file(*original, path, &error)) << error;
    std::unique_ptr<DESIGN> copy(design_read_json_file(path, &error));
    ASSERT_NE(copy, nullptr) << error;
    EXPECT_EQ(ftk_test_design_json(*copy), ftk_test_design_json(*original));

    const std::string missing = testing::TempDir() + "no_such_design.json";
    EXPECT_EQ(design_read_json_file(missing, &error), nullptr);
    // The message is the path, then "cannot open the file", then the system's text for the
    // missing-file error. The expected string holds that system text literally.
    EXPECT_EQ(error, missing + ": cannot open the file: No such file or directory");
}

// This describes one refused input: what labels the case in failure output, text is the whole JSON
// read, and error is the exact message expected.
struct BAD_INPUT {
    const char* what;
    std::string text;
    std::string error;
};

// This wraps the given atom objects in a valid mirtel design header named "bad". Only the atoms
// can make such a text fail.
std::string design_with(const std::string& atoms) {
    return R"({"format": "ftk-design", "version": 1, "name": "bad", "family": "mirtel", "atoms": [)" + atoms + "]}";
}

// The pad lists output 115, so other atoms can name "p" with output 115 as a source. Without that
// listing, they are refused (see "source output not declared").
const std::string PAD = R"({"name": "p", "type": "mirtel_io_pad", "outputs": [{"port": 115}]})";

// Each message names the file and, for an atom, its name and index, then the field's path and the
// reason. An atom without a usable name is shown as "atom atoms[i]", and a top-level field has no
// atom part.
TEST(DesignJson, BadInputIsRejectedNamingFileAtomAndField) {
    // Some worked limits in these cases: a width-10 port has bits 0 to 9, so index 10 is refused.
    // A 2-input mask has 4 rows, so bit 4 of 0x1F is beyond them. A number of 400 digits is shown
    // by its first 32 characters and its length. A duplicate key is named without atom or field.
    const BAD_INPUT cases[] = {
        {"unknown atom referenced",
         design_with(
             PAD +
             R"(, {"name": "b", "type": "mirtel_io_ibuf", "inputs": [{"port": 9, "source": "q", "output": 115}]})"),
         "bad.json: atom 'b' (atoms[1]): field 'inputs[0].source': unknown atom \"q\""},
        {"duplicate name", design_with(PAD + "," + PAD),
         "bad.json: atom 'p' (atoms[1]): field 'name': duplicate name, first used by atom 0"},
        {"unknown input port",
         design_with(PAD + R"(, {"name": "b", "type": "mirtel_io_ibuf", "inputs": [{"port": 18}]})"),
         "bad.json: atom 'b' (atoms[1]): field 'inputs[0].port': mirtel_io_ibuf has no input port 18"},
        {"unknown output port", design_with(R"({"name": "p", "type": "mirtel_io_pad", "outputs": [{"port": 9}]})"),
         "bad.json: atom 'p' (atoms[0]): field 'outputs[0].port': mirtel_io_pad has no output port 9"},
        {"source output the source lacks",
         design_with(
             PAD +
             R"(, {"name": "b", "type": "mirtel_io_ibuf", "inputs": [{"port": 9, "source": "p", "output": 113}]})"),
         "bad.json: atom 'b' (atoms[1]): field 'inputs[0].output': mirtel_io_pad \"p\" has no output port 113"},
        {"source output not declared",
         design_with(
             R"({"name": "p", "type": "mirtel_io_pad"}, {"name": "b", "type": "mirtel_io_ibuf", "inputs": [{"port": 9, "source": "p", "output": 115}]})"),
         "bad.json: atom 'b' (atoms[1]): field 'inputs[0].output': \"p\" does not list output 115[0] among its "
         "outputs"},
        {"bit beyond the port",
         design_with(R"({"name": "r", "type": "mirtel_ram_block", "inputs": [{"port": 106, "index": 10}]})"),
         "bad.json: atom 'r' (atoms[0]): field 'inputs[0].index': bit 10 is beyond the width 10 of the input port"},
        {"wrong field type", design_with(R"({"name": "p", "type": "mirtel_io_pad", "outputs": [{"port": "115"}]})"),
         "bad.json: atom 'p' (atoms[0]): field 'outputs[0].port': expected an integer, found a string"},
        {"wrong primitive type", design_with(R"({"name": "p", "type": "torvik_io_pad"})"),
         "bad.json: atom 'p' (atoms[0]): field 'type': unknown primitive \"torvik_io_pad\" for family mirtel"},
        {"unknown field", design_with(R"({"name": "p", "type": "mirtel_io_pad", "locaton": "PIN_A1"})"),
         "bad.json: atom 'p' (atoms[0]): field 'locaton': unknown field"},
        {"missing name", design_with(R"({"type": "mirtel_io_pad"})"), "bad.json: atom atoms[0]: field 'name': missing"},
        {"tie with a source",
         design_with(
             PAD +
             R"(, {"name": "b", "type": "mirtel_io_ibuf", "inputs": [{"port": 9, "source": "p", "output": 115, "tie": "vcc"}]})"),
         "bad.json: atom 'b' (atoms[1]): field 'inputs[0].tie': a tie has neither a source nor an inversion of its "
         "own"},
        {"parameter key out of range",
         design_with(R"({"name": "p", "type": "mirtel_io_pad", "parameters": {"bool": {"1024": true}}})"),
         "bad.json: atom 'p' (atoms[0]): field 'parameters.bool.1024': unknown bool parameter key (a number below "
         "1024)"},
        {"mask beyond its rows",
         design_with(
             R"({"name": "l", "type": "mirtel_lcell_comb", "parameters": {"lutmask": {"0": {"inputs": 2, "mask": "0x1F"}}}})"),
         "bad.json: atom 'l' (atoms[0]): field 'parameters.lutmask.0.mask': 0x1F has bits beyond the 4 rows of 2 "
         "inputs"},
        {"unknown family",
         R"({"format": "ftk-design", "version": 1, "name": "bad", "family": "otherfamily", "atoms": []})",
         "bad.json: field 'family': unknown family \"otherfamily\" (torvik, dralen or mirtel)"},
        {"other version", R"({"format": "ftk-design", "version": 2, "name": "bad", "family": "mirtel", "atoms": []})",
         "bad.json: field 'version': version 2 is not supported (only 1)"},
        {"section without a name",
         R"({"format": "ftk-design", "version": 1, "name": "bad", "family": "mirtel", "atoms": [], "sections": [{"type": 22, "name": "", "assignments": []}]})",
         "bad.json: field 'sections[0].name': must not be empty"},
        {"assignment variable out of range",
         R"({"format": "ftk-design", "version": 1, "name": "bad", "family": "mirtel", "atoms": [], "sections": [{"type": 22, "name": "3A", "assignments": [{"variable": 1024, "value": "2.5V"}]}]})",
         "bad.json: field 'sections[0].assignments[0].variable': 1024 is outside 0 to 1023"},
        {"fitter-set I/O standard out of range",
         design_with(R"({"name": "p", "type": "mirtel_io_pad", "parameters": {"enum": {"667": 94}}})"),
         "bad.json: atom 'p' (atoms[0]): field 'parameters.enum.667': unknown I/O standard 94 (a number below 94)"},
        {"unknown I/O standard",
         design_with(
             R"({"name": "p", "type": "mirtel_io_pad", "assignments": [{"variable": 667, "value": "SSTL15"}]})"),
         "bad.json: atom 'p' (atoms[0]): field 'assignments[0].value': unknown I/O standard \"SSTL15\""},
        {"instance assignment without a value",
         design_with(R"({"name": "p", "type": "mirtel_io_pad", "assignments": [{"variable": 672}]})"),
         "bad.json: atom 'p' (atoms[0]): field 'assignments[0].value': missing"},
        {"two-ended assignment from an unknown atom",
         design_with(PAD + R"(, {"name": "q", "type": "mirtel_io_pad", "assignments": [{"variable": 667, "value": "SSTL-15"}, {"variable": 817, "from": "l", "value": "9"}]})"),
         "bad.json: atom 'q' (atoms[1]): field 'assignments[1].from': unknown atom \"l\""},
        {"two-ended assignment from nothing",
         design_with(R"({"name": "p", "type": "mirtel_io_pad", "assignments": [{"variable": 817, "from": "", "value": "9"}]})"),
         "bad.json: atom 'p' (atoms[0]): field 'assignments[0].from': must not be empty"},
        {"DQ_GROUP that is not a number",
         design_with(PAD + R"(, {"name": "q", "type": "mirtel_io_pad", "assignments": [{"variable": 817, "from": "p", "value": "abc"}]})"),
         "bad.json: atom 'q' (atoms[1]): field 'assignments[0].value': expected a whole number for DQ_GROUP, found "
         "\"abc\""},
        {"sub-location index with trailing text",
         design_with(R"({"name": "p", "type": "mirtel_io_pad", "assignments": [{"variable": 896, "value": "2x"}]})"),
         "bad.json: atom 'p' (atoms[0]): field 'assignments[0].value': expected a whole number for "
         "SUB_LOCATION_INDEX, found \"2x\""},
        {"global signal by name",
         design_with(R"({"name": "p", "type": "mirtel_io_pad", "assignments": [{"variable": 633, "value": "Global Clock"}]})"),
         "bad.json: atom 'p' (atoms[0]): field 'assignments[0].value': expected a whole number for GLOBAL_SIGNAL, "
         "found \"Global Clock\""},
        {"clock limit in a section beyond 32 bits",
         R"({"format": "ftk-design", "version": 1, "name": "bad", "family": "mirtel", "atoms": [], "sections": [{"type": 22, "name": "3A", "assignments": [{"variable": 863, "value": "4294967296"}]}]})",
         "bad.json: field 'sections[0].assignments[0].value': expected a whole number for MAX_GLOBAL_CLOCKS, found "
         "\"4294967296\""},
        {"section assignments have one end",
         R"({"format": "ftk-design", "version": 1, "name": "bad", "family": "mirtel", "atoms": [], "sections": [{"type": 22, "name": "3A", "assignments": [{"variable": 542, "from": "p", "value": "2.5V"}]}]})",
         "bad.json: field 'sections[0].assignments[0].from': unknown field"},
        // A number no double holds, at the top, in an atom and in a section.
        {"version beyond a double",
         R"({"format": "ftk-design", "version": 1e400, "name": "bad", "family": "mirtel", "atoms": []})",
         "bad.json: field 'version': the number 1e400 is outside the range of a double"},
        {"port of four hundred digits",
         design_with(R"({"name": "p", "type": "mirtel_io_pad", "outputs": [{"port": )" + std::string(400, '9') +
                     "}]}"),
         "bad.json: atom 'p' (atoms[0]): field 'outputs[0].port': the number " + std::string(32, '9') +
             "... (400 characters) is outside the range of a double"},
        {"parameter value beyond a double",
         design_with(PAD + R"(, {"name": "q", "type": "mirtel_io_pad", "parameters": {"int": {"5": -1e999}}})"),
         "bad.json: atom 'q' (atoms[1]): field 'parameters.int.5': the number -1e999 is outside the range of a "
         "double"},
        {"section variable beyond a double",
         R"({"format": "ftk-design", "version": 1, "name": "bad", "family": "mirtel", "atoms": [], "sections": [{"type": 22, "name": "3A", "assignments": [{"variable": 542, "value": "2.5V"}, {"variable": 1E+999, "value": "2.5V"}]}]})",
         "bad.json: field 'sections[0].assignments[1].variable': the number 1E+999 is outside the range of a double"},
        {"duplicate key", design_with(R"({"name": "p", "name": "q", "type": "mirtel_io_pad"})"),
         "bad.json: the key \"name\" appears twice in one object"},
        {"duplicate key in a nested object of a later atom",
         design_with(PAD + R"(, {"name": "q", "type": "mirtel_io_pad", "assignments": [{"variable": 667, "variable": 672, "value": "SSTL-15"}]})"),
         "bad.json: the key \"variable\" appears twice in one object"},
    };
    // Every case must give both a null design and the exact message. delete is used rather than a
    // smart pointer; it frees a design wrongly accepted and does nothing on null.
    for (const BAD_INPUT& c : cases) {
        std::string error;
        DESIGN* design = design_read_json_text(c.text, "bad.json", &error);
        EXPECT_EQ(design, nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        delete design;
    }
}

// This is like design_with, but the family can be chosen and sections added. An empty sections
// string leaves the "sections" key out entirely.
std::string design_of(const std::string& family, const std::string& atoms, const std::string& sections = "") {
    return R"({"format": "ftk-design", "version": 1, "name": "bad", "family": ")" + family + R"(", "atoms": [)" + atoms +
           "]" + (sections.empty() ? "" : R"(, "sections": [)" + sections + "]") + "}";
}

// This runs the check of the BadInput loop on a single case, so later tests can build their cases
// one at a time.
void expect_refused(const BAD_INPUT& c) {
    std::string error;
    DESIGN* design = design_read_json_text(c.text, "bad.json", &error);
    EXPECT_EQ(design, nullptr) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    delete design;
}

// A few atoms of no netlist: what they check is the values alone.
void expect_read(const char* what, const std::string& text) {
    // Only success is checked. On failure, the label and the reader's message are printed
    // together.
    std::string error;
    std::unique_ptr<DESIGN> design(design_read_json_text(text, "good.json", &error, DESIGN_READ_FRAGMENT));
    EXPECT_NE(design, nullptr) << what << ": " << error;
}

// JSON has one number type: a whole number is read as that number however it is spelt; only
// a number with a fractional part is called one, and a whole number past the field's range is
// refused naming the range.
TEST(DesignJson, NumbersAreReadByValueNotBySpelling) {
    // Each spelling must be read as the whole number beside it. For example, "0.0001e4" and
    // "1000e-3" are both 1, "-0.0" is 0, and "0e999" is 0 despite an exponent no double can hold.
    // Both ends of the 32-bit range are included.
    const struct {
        const char* spelling;
        long long value;
    } whole[] = {{"1e2", 100},          {"1E1", 10},         {"1e0", 1},        {"100.0", 100},
                 {"-0.0", 0},           {"-0", 0},           {"2.5e1", 25},     {"-1e2", -100},
                 {"0.0001e4", 1},       {"1000e-3", 1},      {"0e999", 0},      {"2147483647e0", 2147483647},
                 {"-2.147483648e9", -2147483648LL}};
    for (const auto& c : whole) {
        // PAD comes first, so the atom carrying int parameter 5 is atoms[1].
        const std::string text = design_with(
            PAD + R"(, {"name": "q", "type": "mirtel_io_pad", "parameters": {"int": {"5": )" + c.spelling + "}}}");
        std::string error;
        std::unique_ptr<DESIGN> design(design_read_json_text(text, "good.json", &error, DESIGN_READ_FRAGMENT));
        ASSERT_NE(design, nullptr) << c.spelling << ": " << error;
        std::string written;
        // The design is written again and the value read back with nlohmann::json. Whatever the
        // spelling, it must have become the plain integer.
        ASSERT_TRUE(design_write_json_text(*design, &written, &error)) << error;
        const nlohmann::json read_back = nlohmann::json::parse(written);
        EXPECT_EQ(read_back["atoms"][1]["parameters"]["int"]["5"].get<long long>(), c.value) << c.spelling;
    }
    // This is the range of a 32-bit signed int parameter, shared by the refused messages below.
    const std::string range = " is outside -2147483648 to 2147483647";
    // A fraction is reported even where the double rounds to a whole number: "1.0000000000000001"
    // is 1.0 as a double, and "1e-400" underflows to 0. Whole numbers past the range are shown
    // exactly up to 18446744073709551615. One more is shown as its double, 1.8446744073709552e+19.
    const struct {
        const char* spelling;
        std::string reason;
    } refused[] = {
        {"1.5", "expected an integer, found a number with a fraction"},
        {"1e-1", "expected an integer, found a number with a fraction"},
        {"1.0000000000000001", "expected an integer, found a number with a fraction"},
        {"1e-400", "expected an integer, found a number with a fraction"},
        {"1e10", "10000000000" + range},
        {"-3e9", "-3000000000" + range},
        {"18446744073709551615", "18446744073709551615" + range},
        {"1.8446744073709551615e19", "18446744073709551615" + range},
        {"18446744073709551616", "1.8446744073709552e+19" + range},
        {"1e308", "1e+308" + range},
        {"-1e300", "-1e+300" + range},
    };
    for (const auto& c : refused) {
        // Each refused spelling sits in the same place as in the accepted loop, so the message
        // always names atoms[1] and parameters.int.5.
        expect_refused({c.spelling,
                        design_with(PAD + R"(, {"name": "q", "type": "mirtel_io_pad", "parameters": {"int": {"5": )" +
                                    c.spelling + "}}}"),
                        "bad.json: atom 'q' (atoms[1]): field 'parameters.int.5': " + c.reason});
    }
    // The version and the port numbers are numbers like any other.
    expect_read("version 1e0",
                R"({"format": "ftk-design", "version": 1e0, "name": "v", "family": "mirtel", "atoms": [{"name": "p", "type": "mirtel_io_pad", "outputs": [{"port": 1.15e2}]}]})");
}

// Keys of one object, "0", "1", ... up to `count`, each with `value`; `repeat` adds the
// last one again at the end.
std::string numbered_keys(int count, const char* value, bool repeat) {
    std::string keys;
    // Only the first key is written without a leading comma.
    for (int key = 0; key < count; ++key) keys += (key > 0 ? ", \"" : "\"") + std::to_string(key) + "\": " + value;
    // The repeat uses count - 1, so the duplicate is the last key of the object.
    if (repeat) keys += ", \"" + std::to_string(count - 1) + "\": " + value;
    return keys;
}

// This builds a single pad declaring output 115 whose parameters of the given kind are the given
// keys.
std::string pad_with_parameters(const std::string& kind, const std::string& keys) {
    return design_with(R"({"name": "p", "type": "mirtel_io_pad", "outputs": [{"port": 115}], "parameters": {")" + kind +
                       "\": {" + keys + "}}}");
}

// Every key is looked for among its own object's: distinct keys are never taken for a
// repeat however many there are, and a repeat at the very end is still found.
TEST(DesignJson, ObjectsOfManyKeysAreReadAndTheirLastKeyRepeatedIsRefused) {
    std::string error;
    // Every bool key from 0 to CGA_BOOL_DATA_MAX - 1 is given once, and all must be accepted.
    std::unique_ptr<DESIGN> design(design_read_json_text(
        pad_with_parameters("bool", numbered_keys(CGA_BOOL_DATA_MAX, "true", false)), "many.json", &error,
        DESIGN_READ_FRAGMENT));
    ASSERT_NE(design, nullptr) << error;
    // The pad is the only atom, so it is the first node of the netlist.
    const CDB_ATOM_NODE* pad = *design->get_netlist()->begin_node_list();
    // This samples the first, middle and last key rather than all of them.
    for (int key : {0, CGA_BOOL_DATA_MAX / 2, CGA_BOOL_DATA_MAX - 1}) {
        bool value = false;
        EXPECT_TRUE(cga_current_interface()->get_bool_data(pad, static_cast<CGA_BOOL_DATA_ENUM>(key), &value)) << key;
        EXPECT_TRUE(value) << key;
    }

    const std::string last = std::to_string(CGA_BOOL_DATA_MAX - 1);
    // The duplicate check is made before any key is judged. Even with 40 000 keys, most of them
    // unknown, a repeated last key is reported as the duplicate.
    const BAD_INPUT cases[] = {
        {"every bool key, the last twice", pad_with_parameters("bool", numbered_keys(CGA_BOOL_DATA_MAX, "true", true)),
         "bad.json: the key \"" + last + "\" appears twice in one object"},
        // Far more keys than a kind has: the first beyond it in the object's order is named.
        {"40 000 string keys", pad_with_parameters("string", numbered_keys(40000, "\"v\"", false)),
         "bad.json: atom 'p' (atoms[0]): field 'parameters.string.100': unknown string parameter key (a number below "
         "64)"},
        {"40 000 string keys, the last twice", pad_with_parameters("string", numbered_keys(40000, "\"v\"", true)),
         "bad.json: the key \"39999\" appears twice in one object"},
    };
    // Each case goes through expect_refused, so both the null result and the exact message are
    // checked.
    for (const BAD_INPUT& c : cases) expect_refused(c);
}

// The netlist, the assignments and the files take texts as C strings: a NUL would cut a
// name short (or leave it empty, which the netlist cannot name at all).
TEST(DesignJson, TextsHoldingANulAreRefused) {
    // nul and tail are the two fixed parts of the message; each case puts the field path before
    // them and the byte offset between them.
    const std::string nul = ": holds a NUL character at byte ";
    const std::string tail = ", which no text of a design may hold";
    const BAD_INPUT cases[] = {
        {"name beginning with a NUL", design_with(R"({"name": "\u0000p", "type": "mirtel_io_pad"})"),
         "bad.json: atom atoms[0]: field 'name'" + nul + "0" + tail},
        {"NUL inside a name", design_with(PAD + R"(, {"name": "do\u0000ut", "type": "mirtel_io_pad"})"),
         "bad.json: atom atoms[1]: field 'name'" + nul + "2" + tail},
        {"type", design_with(R"({"name": "p", "type": "mirtel_io_pad\u0000x"})"),
         "bad.json: atom 'p' (atoms[0]): field 'type'" + nul + "13" + tail},
        {"location", design_with(R"({"name": "p", "type": "mirtel_io_pad", "location": "PIN_A1\u0000"})"),
         "bad.json: atom 'p' (atoms[0]): field 'location'" + nul + "6" + tail},
        {"source",
         design_with(PAD +
                     R"(, {"name": "b", "type": "mirtel_io_ibuf", "inputs": [{"port": 9, "source": "p\u0000", "output": 115}]})"),
         "bad.json: atom 'b' (atoms[1]): field 'inputs[0].source'" + nul + "1" + tail},
        {"assignment value",
         design_with(R"({"name": "p", "type": "mirtel_io_pad", "assignments": [{"variable": 672, "value": "On\u0000"}]})"),
         "bad.json: atom 'p' (atoms[0]): field 'assignments[0].value'" + nul + "2" + tail},
        {"assignment source",
         design_with(PAD + R"(, {"name": "q", "type": "mirtel_io_pad", "assignments": [{"variable": 817, "from": "\u0000p", "value": "9"}]})"),
         "bad.json: atom 'q' (atoms[1]): field 'assignments[0].from'" + nul + "0" + tail},
        {"string parameter",
         design_with(R"({"name": "r", "type": "mirtel_ram_block", "parameters": {"string": {"1": "a.mif\u0000b"}}})"),
         "bad.json: atom 'r' (atoms[0]): field 'parameters.string.1'" + nul + "5" + tail},
        {"section name", design_of("mirtel", "", R"({"type": 22, "name": "3A\u0000", "assignments": []})"),
         "bad.json: field 'sections[0].name'" + nul + "2" + tail},
        {"section value",
         design_of("mirtel", "", R"({"type": 21, "name": "3A", "assignments": [{"variable": 7, "value": "\u0000"}]})"),
         "bad.json: field 'sections[0].assignments[0].value'" + nul + "0" + tail},
        {"design name", R"({"format": "ftk-design", "version": 1, "name": "a\u0000", "family": "mirtel", "atoms": []})",
         "bad.json: field 'name'" + nul + "1" + tail},
        // The message shows a key's NUL rather than end there.
        {"key", design_with(R"({"name": "p", "type": "mirtel_io_pad", "loc\u0000": "PIN_A1"})"),
         "bad.json: atom 'p' (atoms[0]): field 'loc\\u0000': unknown field"},
    };
    // Every case is checked for a null design and its exact message.
    for (const BAD_INPUT& c : cases) expect_refused(c);
}

// The fitter turns a bank's VCCIO into a voltage by its exact name.
TEST(DesignJson, BankVoltagesAreVoltagesAsTheFitterNamesThem) {
    // This list of accepted voltages is the exact text the reader appends to its message. A change
    // to the accepted set must change this string too.
    const std::string accepted =
        " (a voltage as the fitter names it, without a space: 0.6V, 0.65V, 0.675V, 0.7V, 0.75V, 0.8V, 0.84V, 0.85V, "
        "0.9V, 0.95V, 1.0V, 1.05V, 1.1V, 1.12V, 1.15V, 1.2V, 1.25V, 1.3V, 1.35V, 1.4V, 1.425V, 1.45V, 1.5V, 1.6V, "
        "1.65V, 1.75V, 1.8V, 2.0V, 2.5V, 3.0V or 3.3V)";
    // The lambda builds a section named B1 of the given type holding variable 629 and then 542.
    // Because 542 comes second, a refused value is named as assignments[1].
    // nlohmann::json(value).dump() quotes and escapes the value.
    const auto bank = [](const std::string& value, int type = 22) {
        return design_of("dralen", "",
                         R"({"type": )" + std::to_string(type) + R"(, "name": "B1", "assignments": [)" +
                             R"({"variable": 629, "value": "1"}, {"variable": 542, "value": )" +
                             nlohmann::json(value).dump() + "}]}");
    };
    // Each near miss is refused: a space before the unit, no unit, empty, lowercase v, a missing
    // decimal point, and a leading space.
    for (const char* value : {"1.5 V", "1.5", "", "1.5v", "15V", " 1.5V"}) {
        expect_refused({value, bank(value),
                        "bad.json: field 'sections[0].assignments[1].value': unknown VCCIO " +
                            nlohmann::json(value).dump() + accepted});
    }
    expect_read("a voltage", bank("1.5V"));
    expect_read("a voltage of the lowest", bank("0.6V"));
    // Variable 542 of another kind of section is no VCCIO.
    expect_read("another section type", bank("1.5 V", 21));
}

// The values of these parameters are the ones the fit has a meaning for; any other would
// meet an internal error of the fit, so the file is refused naming the values there are.
TEST(DesignJson, EnumeratedValuesOutsideTheHostsSetsAreRefused) {
    // The lambda builds a single atom "a" of type family_stem, setting one enum parameter key to
    // the given value.
    const auto atom = [](const std::string& family, const std::string& stem, int key, int value) {
        return design_of(family, R"({"name": "a", "type": ")" + family + "_" + stem +
                                     R"(", "parameters": {"enum": {")" + std::to_string(key) +
                                     R"(": )" + std::to_string(value) + "}}}");
    };
    // at is the message prefix shared by every case below; each case adds the key and the reason.
    const std::string at = "bad.json: atom 'a' (atoms[0]): field 'parameters.enum.";
    // The accepted sets differ by family and atom type. For example, the Mirtel phase select
    // refuses 1 but accepts 4, while the Torvik one refuses 3 but accepts 1. Each message lists
    // the values there are.
    const BAD_INPUT cases[] = {
        {"clock type below", atom("mirtel", "clkena", 41, -1),
         at + "41': unknown clock type -1 for mirtel_clkena (0 to 4 or 6)"},
        {"clock type between", atom("torvik", "clkena", 41, 5),
         at + "41': unknown clock type 5 for torvik_clkena (0 to 4 or 6)"},
        {"clock type above", atom("dralen", "clkena", 41, 64),
         at + "41': unknown clock type 64 for dralen_clkena (0 to 4 or 6)"},
        {"Mirtel phase select", atom("mirtel", "clk_phase_select", 134, 1),
         at + "134': unknown physical clock source 1 for mirtel_clk_phase_select (0, 2 to 7 or 13)"},
        {"Torvik phase select has no half-rate clock", atom("torvik", "clk_phase_select", 134, 3),
         at + "134': unknown physical clock source 3 for torvik_clk_phase_select (0 to 2 or 4 to 13)"},
        {"Torvik leveling chain", atom("torvik", "leveling_delay_chain", 134, 3),
         at + "134': unknown physical clock source 3 for torvik_leveling_delay_chain (0 to 2)"},
        {"Dralen leveling chain", atom("dralen", "leveling_delay_chain", 134, 1),
         at + "134': unknown physical clock source 1 for dralen_leveling_delay_chain (0 or 2 to 4)"},
        {"output counter", atom("mirtel", "pll_output_counter", 3607, 2),
         at + "3607': unknown source PLL 2 for mirtel_pll_output_counter (0 or 1)"},
        {"reconfiguration reference-clock map", atom("torvik", "hssi_cdr_refclk_select_mux", 7195, 0),
         at + "7195': unknown reference-clock select 0 for torvik_hssi_cdr_refclk_select_mux (3 to 29)"},
        {"reconfiguration CGB map", atom("torvik", "hssi_pma_tx_cgb", 7297, 6),
         at + "7297': unknown x1 clock select 6 for torvik_hssi_pma_tx_cgb (0 to 5 or 10 to 12)"},
        {"transmit PCS bonding", atom("torvik", "hssi_8g_tx_pcs", 3493, 4),
         at + "3493': unknown control-plane bonding consumption 4 for torvik_hssi_8g_tx_pcs (0 to 3)"},
        {"receive PCS bonding", atom("dralen", "hssi_8g_rx_pcs", 3436, -1),
         at + "3436': unknown control-plane bonding consumption -1 for dralen_hssi_8g_rx_pcs (0 to 3)"},
        {"PIPE datapath bonding", atom("mirtel", "hssi_rx_pcs_datapath", 3556, 7),
         at + "3556': unknown control-plane bonding consumption 7 for mirtel_hssi_rx_pcs_datapath (0 to 3)"},
    };
    for (const BAD_INPUT& c : cases) expect_refused(c);

    // The same values on another family's atom, or a parameter the host leaves open.
    expect_read("Mirtel double-rate strobe select", atom("mirtel", "clk_phase_select", 134, 4));
    expect_read("Torvik read-strobe select", atom("torvik", "clk_phase_select", 134, 1));
    // Dralen's multiplexer accepts 0, which Torvik's refuses under the same key.
    expect_read("Dralen multiplexer outside the reconfiguration map",
                atom("dralen", "hssi_cdr_refclk_select_mux", 7195, 0));
    // Key 42 on a clock enable is not limited, so 99 is read.
    expect_read("enable-register mode", atom("mirtel", "clkena", 42, 99));
    // On the same atom type, key 7293 accepts 12 although key 7297 is limited.
    expect_read("the highest CGB select", atom("torvik", "hssi_pma_tx_cgb", 7293, 12));
}

TEST(DesignJson, TruncatedTextIsNamedWithItsPosition) {
    const std::string text = design_with(PAD);
    std::string error;
    EXPECT_EQ(design_read_json_text(text.substr(0, text.size() - 5), "cut.json", &error), nullptr);
    // rfind at position 0 tests that the message starts with the file name and line.
    EXPECT_EQ(error.rfind("cut.json:1:", 0), 0u) << error;
    EXPECT_NE(error.find("truncated JSON"), std::string::npos) << error;

    EXPECT_EQ(design_read_json_text("{\n  \"format\": ftk\n}", "broken.json", &error), nullptr);
    // Parse errors are placed as file:line:column. The rest of the message is nlohmann::json's own
    // parse error text, so this expectation depends on that library's wording.
    EXPECT_EQ(error,
              "broken.json:2:14: malformed JSON: syntax error while parsing value - invalid literal; "
              "last read: '\"format\": ft'");
}

TEST(DesignJson, ARejectedDesignLeavesNothingBehind) {
    // The test counts the live objects in the default memory segment's "HOST" group before reading
    // and after it fails.
    const MEM_MANAGER& memory = MEM_MANAGER::get_default_segment();
    const uint64_t before = memory.live_objects("HOST");
    // Everything but the last reference reads; all of it must go again.
    std::string text = design_default_json_text(DEV_FAMILY_MIRTEL);
    const std::string last_source = "\"source\":\"res~output\"";
    // rfind picks the last reference to "res~output" in the default design, so every atom before
    // it is read before the error.
    const size_t at = text.rfind(last_source);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, last_source.size(), "\"source\":\"nobody\"");
    std::string error;
    EXPECT_EQ(design_read_json_text(text, "mirtel.json", &error), nullptr);
    // The refused atom is atoms[25], the one holding that reference.
    EXPECT_EQ(error, "mirtel.json: atom 'res' (atoms[25]): field 'inputs[0].source': unknown atom \"nobody\"");
    // An equal count shows that the atoms read before the failure were all freed again.
    EXPECT_EQ(memory.live_objects("HOST"), before);
}

// The writer keeps the same rules as the reader, so it refuses an atom with no name and two atoms
// with one name. It returns false with a message that has no file prefix.
TEST(DesignJson, DesignsThatCannotBeWrittenSayWhy) {
    DESIGN design("unnamed", DEV_FAMILY_TORVIK);
    // The node is added without ever being given a name.
    design.get_netlist()->add_node(CDB_ATOM_NODE::create_node(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_FF, false, false));
    std::string text;
    std::string error;
    EXPECT_FALSE(design_write_json_text(design, &text, &error));
    EXPECT_EQ(error, "atom 0 has no name");

    DESIGN twins("twins", DEV_FAMILY_TORVIK);
    CDB_ATOM_NETLIST* netlist = twins.get_netlist();
    for (int i = 0; i < 2; ++i) {
        CDB_ATOM_NODE* atom = CDB_ATOM_NODE::create_node(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_FF, false, false);
        netlist->add_node(atom);
        // Both atoms get the same name-table entry "same", which the writer reports with the ids
        // of both.
        atom->set_name(netlist->get_name_table()->get_or_create("same"));
    }
    EXPECT_FALSE(design_write_json_text(twins, &text, &error));
    EXPECT_EQ(error, "atoms 0 and 1 are both named 'same'");
}

}  // namespace
