// The memory-interface primitives: their ports, widths and parameters survive the
// JSON round trip, and the builder and the reader make the same atom.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/cdb/wys_info.h"
#include "host/design/design_json.h"
#include "host/design/design_mint.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// One port of a primitive: its number, which the users cast to an input or output port enum, and
// its width in bits. Only the top bit, width - 1, is connected or made a design output.
struct PORT {
    int port;
    unsigned short width;
};

// Keys of the three parameter kinds. They are set to true, 12 and 2 and checked for those values.
// The table gives them in the order bools, ints, enums, so {{}, {182}, {}} is one int key and
// nothing else.
struct PARAMETERS {
    std::vector<int> bools;
    std::vector<int> ints;
    std::vector<int> enums;
};

// name is the part of the atom's WYSIWYG name after the family prefix and "_". The round-trip test
// skips entries marked dralen_only on DEV_FAMILY_TORVIK only, and the next test shows the reader
// refusing their Torvik names.
struct PRIMITIVE {
    const char* name;
    CDB_ATOM_BASIC_TYPE basic_type;
    bool dralen_only;
    std::vector<PORT> inputs;
    std::vector<PORT> outputs;
    PARAMETERS parameters;
};

// The ports and parameters the memory-interface module walks.
const std::vector<PRIMITIVE>& primitives() {
    // Built on the first call as a function-local static and shared by every later call. Each
    // entry gives its inputs, then its outputs, then its parameters, and an empty list or {} means
    // none. mem_phy has the widest ports here, with outputs up to 180 bits, and io_pad is the only
    // entry with bool keys.
    static const std::vector<PRIMITIVE> s_primitives = {
        {"dqs_delay_chain", CDB_ATOM_BASIC_DQS_DELAY_CHAIN, false,
         {{555, 1}, {557, 1}, {3375, 1}, {268, 7}, {269, 7}}, {{259, 1}}, {{}, {182}, {}}},
        {"delay_chain", CDB_ATOM_BASIC_DELAY_CHAIN, false, {{18, 1}, {268, 7}}, {{2, 1}}, {}},
        {"dqs_config", CDB_ATOM_BASIC_DQS_CONFIG, false, {{6, 1}}, {{4591, 1}, {543, 1}, {542, 1}, {535, 1}}, {}},
        {"dqs_enable_ctrl", CDB_ATOM_BASIC_DQS_ENABLE_CTRL, false, {{559, 1}, {3048, 1}, {3047, 1}},
         {{524, 1}, {4636, 1}}, {}},
        {"clk_phase_select", CDB_ATOM_BASIC_CLK_PHASE_SELECT, false, {{3075, 4}, {556, 1}}, {{383, 1}},
         {{234}, {324}, {134}}},
        {"leveling_delay_chain", CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, false, {{3075, 1}, {268, 7}}, {{383, 1}},
         {{}, {}, {134}}},
        {"dll", CDB_ATOM_BASIC_DLL, false, {{6, 1}}, {{250, 7}, {521, 7}}, {}},
        {"dll_offset_ctrl", CDB_ATOM_BASIC_DLL_OFFSET_CTRL, false, {{3207, 7}}, {{344, 7}}, {}},
        {"pll_dll_output", CDB_ATOM_BASIC_PLL_DLL_OUTPUT, false, {}, {{4509, 1}}, {}},
        {"io_clock_divider", CDB_ATOM_BASIC_IO_CLOCK_DIVIDER, false, {{6, 1}, {568, 1}}, {{383, 1}, {548, 1}},
         {{235}, {}, {}}},
        {"vfifo", CDB_ATOM_BASIC_VFIFO, false, {{5126, 1}, {5127, 1}}, {}, {}},
        {"lfifo", CDB_ATOM_BASIC_LFIFO, false, {{3399, 1}, {3400, 1}}, {{4651, 1}, {4652, 1}}, {}},
        {"read_fifo", CDB_ATOM_BASIC_READ_FIFO, false, {{31, 1}}, {}, {}},
        {"read_fifo_read_enable", CDB_ATOM_BASIC_READ_FIFO_READ_ENABLE, false, {}, {{4558, 1}}, {}},
        {"ir_fifo_userdes", CDB_ATOM_BASIC_IR_FIFO_USERDES, false, {{31, 1}, {4871, 1}, {4876, 1}}, {}, {}},
        {"ddio_in", CDB_ATOM_BASIC_DDIO_IN, false, {{549, 1}, {6, 1}, {578, 1}, {579, 1}}, {}, {{229}, {}, {}}},
        {"ddio_out", CDB_ATOM_BASIC_DDIO_OUT, false, {{6, 1}, {578, 1}, {579, 1}}, {{2, 1}}, {{270}, {}, {}}},
        {"ddio_oe", CDB_ATOM_BASIC_DDIO_OE, false, {{20, 1}, {6, 1}, {578, 1}, {579, 1}}, {{2, 1}}, {}},
        {"output_phase_alignment", CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, false, {{18, 1}}, {{2, 1}}, {}},
        {"input_phase_alignment", CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, false, {{3048, 1}, {3047, 1}}, {}, {}},
        {"pseudo_diff_out", CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, false, {{566, 1}}, {}, {}},
        {"io_obuf", CDB_ATOM_BASIC_IO_OBUF, false, {{8, 1}, {20, 1}, {566, 1}}, {}, {}},
        {"io_config", CDB_ATOM_BASIC_IO_CONFIG, false, {{6, 1}, {3392, 1}}, {}, {}},
        {"io_pad", CDB_ATOM_BASIC_IO_PAD, false, {}, {{115, 1}}, {{102, 103}, {}, {}}},
        {"mem_phy", CDB_ATOM_BASIC_MEM_PHY, true, {{4949, 1}, {4950, 1}, {4951, 1}, {4913, 5}},
         {{5911, 4}, {5914, 4}, {5913, 8}, {5916, 8}, {5910, 4}, {5935, 4}, {5939, 4}, {5908, 12}, {5906, 64},
          {5933, 8}, {5937, 4}, {5922, 20}, {5920, 20}, {5918, 180}, {5917, 20}},
         {}},
        {"hmc", CDB_ATOM_BASIC_HMC, true, {{4251, 1}}, {}, {}},
    };
    // The returned reference stays valid for the rest of the process.
    return s_primitives;
}

// One atom of the primitive with the top bit of every listed port in use and every
// listed parameter set away from its default.
DESIGN* build(const PRIMITIVE& p, DEV_FAMILY_ENUM family) {
    // Each call makes a new builder and a new two-atom design: an LCELL_COMB named "source" exists
    // only to drive the primitive's inputs. Its atom name "mint|atom" is how the test finds the
    // atom again after the round trip.
    DESIGN_BUILDER b("mint_primitive", family);
    CDB_ATOM_NODE* source = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "source");
    CDB_ATOM_NODE* atom = b.add_atom(p.basic_type, "mint|atom");
    for (const PORT& in : p.inputs) {
        // Bit 0 of the source's COMBOUT drives the input's top bit. For the dqs_delay_chain's
        // input 268 of width 7 that is bit 6, and the test then expects the read-back port to be 7
        // bits wide from that one connection.
        b.connect(source, DB_OPORT_COMBOUT, 0, atom, static_cast<DB_INPUT_PORT_TYPE>(in.port),
                  static_cast<unsigned short>(in.width - 1));
    }
    for (const PORT& out : p.outputs) {
        // Each output's top bit becomes a design output, so the output term is there to be found
        // after the round trip even though no atom in the design reads it.
        b.output(atom, static_cast<DB_OUTPUT_PORT_TYPE>(out.port), static_cast<unsigned short>(out.width - 1));
    }
    for (int key : p.parameters.bools) b.set_bool(atom, static_cast<CGA_BOOL_DATA_ENUM>(key), true);
    for (int key : p.parameters.ints) b.set_int(atom, static_cast<CGA_INT_DATA_ENUM>(key), 12);
    // The DQ clock: a physical clock source every family's chains and selects take.
    for (int key : p.parameters.enums) b.set_enum(atom, static_cast<CGA_ENUM_DATA_ENUM>(key), 2);
    // Ownership of the design passes to the caller, which wraps it in a unique_ptr.
    return b.take();
}

// For each primitive on each family it is built on, the test builds the design, writes it, reads
// it back as a fragment and writes it again, expecting identical text. It then checks the read
// atom's WYSIWYG and basic types, its WYSIWYG name, each listed port's width and driver, and the
// value of each listed parameter.
TEST(DesignMintPrimitives, EachReadsWritesAndReadsBackWithItsPortsAndParameters) {
    for (const PRIMITIVE& p : primitives()) {
        for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
            // mem_phy and hmc are built on Dralen and Mirtel only.
            if (p.dralen_only && family == DEV_FAMILY_TORVIK) continue;
            // The family appears in the trace as its enum number.
            SCOPED_TRACE(std::string(p.name) + " on family " + std::to_string(family));
            std::unique_ptr<DESIGN> built(build(p, family));
            const std::string text = ftk_test_design_json(*built);
            std::string error;
            std::unique_ptr<DESIGN> copy(design_read_json_text(text, "mint.json", &error, DESIGN_READ_FRAGMENT));
            ASSERT_NE(copy, nullptr) << error;
            EXPECT_EQ(ftk_test_design_json(*copy), text);

            const CDB_ATOM_NETLIST* netlist = copy->get_netlist();
            // The atom is found by its hierarchy name through the netlist's name table, using the
            // name build gave it.
            const CDB_ATOM_NODE* atom = netlist->find_node_by_name(netlist->get_name_table()->find("mint|atom"));
            ASSERT_NE(atom, nullptr);
            // The built design is searched the same way, so the WYSIWYG type can be compared
            // across the round trip; build always made this atom.
            const CDB_ATOM_NODE* original =
                built->get_netlist()->find_node_by_name(built->get_netlist()->get_name_table()->find("mint|atom"));
            EXPECT_EQ(atom->get_wysiwyg_type(), original->get_wysiwyg_type());
            EXPECT_EQ(atom->get_basic_type(), p.basic_type);
            // The name must be the family's prefix, "_" and the table name, as in
            // "torvik_dqs_delay_chain" for the Torvik strobe chain.
            EXPECT_EQ(std::string(WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), family)),
                      std::string(cdb_family_prefix(family)) + "_" + p.name);
            for (const PORT& in : p.inputs) {
                const DB_INPUT_PORT_TYPE port = static_cast<DB_INPUT_PORT_TYPE>(in.port);
                EXPECT_EQ(atom->get_input_port_width(port), in.width) << "input " << in.port;
                // The term at the top bit must exist and be driven from the atom named "source",
                // which shows the reader kept the connection on that exact bit.
                const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, in.width - 1);
                ASSERT_NE(iterm, nullptr) << "input " << in.port;
                ASSERT_NE(iterm->get_source(), nullptr) << "input " << in.port;
                EXPECT_STREQ(iterm->get_source()->get_my_node()->get_string_hpath(), "source");
            }
            for (const PORT& out : p.outputs) {
                const DB_OUTPUT_PORT_TYPE port = static_cast<DB_OUTPUT_PORT_TYPE>(out.port);
                EXPECT_EQ(atom->get_output_port_width(port), out.width) << "output " << out.port;
                // For outputs only the existence of the top-bit term is checked, as nothing in the
                // design reads them.
                EXPECT_NE(atom->get_output_term_by_type(port, out.width - 1), nullptr) << "output " << out.port;
            }
            for (int key : p.parameters.bools) {
                EXPECT_TRUE(cut_cga_get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(key), false)) << key;
            }
            for (int key : p.parameters.ints) {
                EXPECT_EQ(cut_cga_get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(key), 0), 12) << key;
            }
            for (int key : p.parameters.enums) {
                int value = 0;
                // value starts at 0, not the 2 that build set, so a read that reports success
                // without writing the value still fails the equality.
                EXPECT_TRUE(cga_current_interface()->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(key), &value));
                EXPECT_EQ(value, 2) << key;
            }
        }
    }
}

// A Torvik file names each of the two primitives marked dralen_only. The reader must return no
// design and an error containing "unknown primitive".
TEST(DesignMintPrimitives, TheHardPhyAndControllerAreDralenAndMirtelPrimitivesOnly) {
    for (const char* name : {"torvik_mem_phy", "torvik_hmc"}) {
        const std::string text = std::string(R"({"format":"ftk-design","version":1,"name":"x","family":"torvik",)") +
                                 R"("atoms":[{"name":"a","type":")" + name + R"("}]})";
        std::string error;
        std::unique_ptr<DESIGN> design(design_read_json_text(text, "x.json", &error));
        EXPECT_EQ(design, nullptr);
        EXPECT_NE(error.find("unknown primitive"), std::string::npos) << error;
    }
}

// A design that leaves out the kind of a select or chain, or the strobe chain's network
// width, gets the values a new atom has: the chain the strobe's clock, the select open
// for the fitter, the width 0 until the fit writes it. The writer leaves them out.
TEST(DesignMintPrimitives, SelectsAndChainsCarryTheirCreationValues) {
    // Each case gives the type after the family prefix, the parameter kind that selects the
    // getter, the parameter key, and the value a newly created atom of that type holds.
    const struct {
        const char* type;
        const char* kind;
        int key;
        int value;
    } cases[] = {{"clk_phase_select", "enum", CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 13},
                 {"leveling_delay_chain", "enum", CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 0},
                 {"dqs_delay_chain", "int", CGA_INT_DQS_NETWORK_WIDTH, 0}};
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.type) + " on family " + std::to_string(family));
            // One atom with only a name and a type, and no parameters or connections. The family
            // and the type are both spelled with the family's prefix, for example "torvik" and
            // "torvik_clk_phase_select".
            const std::string text = std::string(R"({"format":"ftk-design","version":1,"name":"x","family":")") +
                                     cdb_family_prefix(family) + R"(","atoms":[{"name":"a","type":")" +
                                     cdb_family_prefix(family) + "_" + c.type + R"("}]})";
            std::string error;
            // Read as a fragment, as the built designs in this file are.
            std::unique_ptr<DESIGN> design(design_read_json_text(text, "x.json", &error, DESIGN_READ_FRAGMENT));
            ASSERT_NE(design, nullptr) << error;
            const CDB_ATOM_NETLIST* netlist = design->get_netlist();
            const CDB_ATOM_NODE* atom = netlist->find_node_by_name(netlist->get_name_table()->find("a"));
            ASSERT_NE(atom, nullptr);
            const CGA_INTERFACE* cga = cga_current_interface();
            // -1 matches none of the expected values 13, 0 and 0, so a getter that reports success
            // without writing fails the equality.
            int value = -1;
            // kind picks the getter: "int" for the strobe chain's network width, the enum getter
            // for the two clock sources.
            const bool read = std::string(c.kind) == "int"
                                  ? cga->get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(c.key), &value)
                                  : cga->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(c.key), &value);
            EXPECT_TRUE(read);
            EXPECT_EQ(value, c.value);
            // Creation values are not written, so the written text has no "parameters" key at all.
            // The text is written a second time only to show it in the failure message.
            EXPECT_EQ(ftk_test_design_json(*design).find("\"parameters\""), std::string::npos) << ftk_test_design_json(*design);
        }
    }
}

}  // namespace

namespace {

// Each family's embedded memory interface must write, read back with the default flags and write
// again to identical text. It must hold only atoms of its own family, with every listed input
// connected, and the expected number of each kind of atom and clocking. design_create_mint_x9 is
// run for Torvik only; it returns null for Dralen, as design_create_mint does for
// DEV_FAMILY_INVALID.
TEST(DesignMintEmbedded, EachFamilysInterfaceReadsAndWritesBackEqual) {
    // The creator is a function pointer, so the x9 variant shares the checks. dq_pins is the
    // number of data pins in the group.
    struct {
        DEV_FAMILY_ENUM family;
        DESIGN* (*create)(DEV_FAMILY_ENUM);
        int dq_pins;
        // Pins of the address/command clock, outside the interface's group.
        int address_pins;
    } const cases[] = {{DEV_FAMILY_TORVIK, design_create_mint, 4, 2},
                       {DEV_FAMILY_DRALEN, design_create_mint, 8, 2},
                       {DEV_FAMILY_MIRTEL, design_create_mint, 8, 2},
                       {DEV_FAMILY_TORVIK, design_create_mint_x9, 10, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        std::unique_ptr<DESIGN> design(c.create(c.family));
        ASSERT_NE(design, nullptr);
        const std::string text = ftk_test_design_json(*design);
        std::string error;
        // No DESIGN_READ_FRAGMENT here: the embedded interface must pass the reader's default
        // checks.
        std::unique_ptr<DESIGN> copy(design_read_json_text(text, "mint.json", &error));
        ASSERT_NE(copy, nullptr) << error;
        EXPECT_EQ(ftk_test_design_json(*copy), text);

        // One interface: the strobe and data pins of the first group, each with its DDIO
        // registers, and the interface's clocking from the PLL to the phase selects.
        std::map<CDB_ATOM_BASIC_TYPE, int> kinds;
        const CDB_ATOM_NETLIST* netlist = copy->get_netlist();
        // kinds counts every atom by basic type. std::map::operator[] starts an absent kind at 0,
        // so kinds the interface lacks read back as 0 in the checks below.
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            const CDB_ATOM_NODE* atom = *it;
            ++kinds[atom->get_basic_type()];
            // Every atom's type must belong to the case's family, and every input term it lists
            // must be marked connected.
            EXPECT_TRUE(atom->get_type_desc()->is_for_family(c.family)) << atom->get_string_hpath();
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                EXPECT_TRUE(iterm->is_marked_connected()) << atom->get_string_hpath();
            }
        }
        // pins adds the strobe pin to the data pins. For Torvik with 4 data pins this gives 5
        // pins, so 5 + 2 + 1 = 8 I/O pads are expected, 4 DDIO inputs (data pins only) and 5 + 2 =
        // 7 DDIO outputs (the strobe, data and address/command pins). The x9 case with 10 data
        // pins expects 14 pads, 10 DDIO inputs and 13 DDIO outputs.
        const int pins = c.dq_pins + 1;
        EXPECT_EQ(kinds[CDB_ATOM_BASIC_IO_PAD], pins + c.address_pins + 1);
        EXPECT_EQ(kinds[CDB_ATOM_BASIC_DDIO_IN], c.dq_pins);
        EXPECT_EQ(kinds[CDB_ATOM_BASIC_DDIO_OUT], pins + c.address_pins);
        for (CDB_ATOM_BASIC_TYPE single : {CDB_ATOM_BASIC_DQS_DELAY_CHAIN, CDB_ATOM_BASIC_DQS_CONFIG,
                                           CDB_ATOM_BASIC_DLL, CDB_ATOM_BASIC_PLL_DLL_OUTPUT,
                                           CDB_ATOM_BASIC_PHY_CLKBUF, CDB_ATOM_BASIC_FRACTIONAL_PLL}) {
            // Each of these kinds appears exactly once in one interface.
            EXPECT_EQ(kinds[single], 1) << single;
        }
        EXPECT_EQ(kinds[CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN], 2);
        // Every case here has address/command pins, so three phase selects are expected.
        EXPECT_EQ(kinds[CDB_ATOM_BASIC_CLK_PHASE_SELECT], c.address_pins == 0 ? 2 : 3);
        const CDB_ATOM_NODE* dqs = netlist->find_node_by_name(netlist->get_name_table()->find("mem_dqs"));
        ASSERT_NE(dqs, nullptr);
        // The strobe pin's location assignment is looked up in the copy by the atom's name.
        EXPECT_STREQ(copy->get_location_assignment(dqs->get_name()), "PIN_A1");
        // The DLL takes its clock from the PLL's DLL output.
        const CDB_ATOM_NODE* dll = netlist->find_node_by_name(netlist->get_name_table()->find("mem:u_mem|dll"));
        ASSERT_NE(dll, nullptr);
        // The DLL's clock input is followed through its source term to the node that drives it.
        EXPECT_TRUE(dll->get_input_term_by_type(DB_IPORT_CLK)->get_source()->get_my_node()->is_pll_dll_output());
        // Without address/command pins there is no address/command select to check.
        if (c.address_pins == 0) continue;
        // The address/command clock's select sits behind the strobe's chain and drives
        // full-rate DDIO outputs only.
        const CDB_ATOM_NODE* select =
            netlist->find_node_by_name(netlist->get_name_table()->find("mem:u_mem|addr_cmd_cps"));
        ASSERT_NE(select, nullptr);
        int source = -1;
        EXPECT_TRUE(cga_current_interface()->get_enum_data(select, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, &source));
        // The embedded select's physical clock source is 5, not the creation value 13 that the
        // preceding test reads from a bare select.
        EXPECT_EQ(source, 5);
        // The select's phase clock input must come from the strobe's leveling chain.
        const CDB_ATOM_NODE* chain = select->get_input_term_by_type(DB_IPORT_PHASE_CLKIN)->get_source()->get_my_node();
        EXPECT_STREQ(chain->get_string_hpath(), "mem:u_mem|dqs_ldc");
        int loads = 0;
        // The loads on the select's phase clock output are walked through the fanout list. Each
        // must be a DDIO output whose half-rate flag reads false; the flag starts true, so a read
        // that writes nothing fails. There must be one load per address/command pin, which is 2 in
        // every case here.
        for (const CDB_ATOM_ITERM* load = select->get_output_term_by_type(DB_OPORT_PHASE_CLKOUT)->get_first_fanout();
             load != nullptr; load = load->get_next_fanout()) {
            const CDB_ATOM_NODE* ddio = load->get_my_node();
            ASSERT_TRUE(ddio->is_ddio_out());
            bool half_rate = true;
            EXPECT_TRUE(cga_current_interface()->get_bool_data(ddio, CGA_BOOL_HALF_RATE_MODE, &half_rate));
            EXPECT_FALSE(half_rate);
            ++loads;
        }
        EXPECT_EQ(loads, c.address_pins);
    }
    // Requests the creators do not support return null.
    EXPECT_EQ(design_create_mint(DEV_FAMILY_INVALID), nullptr);
    EXPECT_EQ(design_create_mint_x9(DEV_FAMILY_DRALEN), nullptr);
}

}  // namespace
