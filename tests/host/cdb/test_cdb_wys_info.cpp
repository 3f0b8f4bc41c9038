// Port maps, primitive names and the port-type name tables.
#include <cstring>

#include <gtest/gtest.h>

#include "host/cdb/wys_info.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// Read while this file's statics are initialised, as the library's load-time tables do.
const unsigned short s_phy_clkbuf_inputs =
    WYS_INFO::get_input_port_map_value(CDB_PHY_CLKBUF_ENUM, DB_IPORT_IN_CLK, 1).size;
// Namespace-scope variables with dynamic initialisers run before main, and C++ leaves their order
// across translation units unspecified. Both lookups must therefore work even if this file's
// statics are initialised before the library's own.
const char* const s_in_clk_name = DB_INPUT_PORT_TYPE_STRING[DB_IPORT_IN_CLK];

// The clock buffer's IN_CLK width read at load time is 4, the same width the per-port test below
// expects at run time.
TEST(CdbWysInfo, PortMapsAnswerDuringStaticInitialisation) {
    EXPECT_EQ(s_phy_clkbuf_inputs, 4);
    EXPECT_STREQ(s_in_clk_name, "IPORT_IN_CLK");
}

// One single-port lookup. is_input chooses the input or output map, and port is cast to the
// matching enum. A port the type lacks is expected as the DB_MAX_ sentinel of that direction with
// size 0.
struct PORT_CASE {
    CDB_WYSIWYG_TYPE type;
    bool is_input;
    int port;
    int expected_port;
    unsigned short expected_size;
};

// The lookup returns the asked port with its width when the type has that port. Otherwise it
// returns the direction's DB_MAX_ sentinel and size 0, and for inputs a null name. The type 9999
// case shows an unknown type gives that same empty answer.
TEST(CdbWysInfo, PortMapGivesTheAskedPortAndItsWidthOnlyWhenTheTypeHasIt) {
    const PORT_CASE cases[] = {
        {CDB_PHY_CLKBUF_ENUM, true, DB_IPORT_IN_CLK, DB_IPORT_IN_CLK, 4},
        {CDB_PHY_CLKBUF_ENUM, false, DB_OPORT_CLOCK_OUT, DB_OPORT_CLOCK_OUT, 4},
        {CDB_TORVIK_RAM_BLOCK_ENUM, true, DB_IPORT_PORTADATAIN, DB_IPORT_PORTADATAIN, 20},
        {CDB_DRALEN_RAM_BLOCK_ENUM, true, DB_IPORT_PORTADATAIN, DB_IPORT_PORTADATAIN, 10},
        {CDB_TORVIK_FF_ENUM, false, DB_OPORT_Q, DB_OPORT_Q, 1},
        // A port the type lacks, and a type nobody knows.
        {CDB_PHY_CLKBUF_ENUM, true, DB_IPORT_CLK, DB_MAX_INPUT_PORT_TYPE, 0},
        {CDB_TORVIK_FF_ENUM, false, DB_OPORT_CLOCK_OUT, DB_MAX_OUTPUT_PORT_TYPE, 0},
        {static_cast<CDB_WYSIWYG_TYPE>(9999), true, DB_IPORT_CLK, DB_MAX_INPUT_PORT_TYPE, 0},
    };
    for (const PORT_CASE& c : cases) {
        // Each failure is tagged with its case's type and port, since all cases share the same
        // EXPECT lines.
        SCOPED_TRACE(testing::Message() << "type " << c.type << " port " << c.port);
        if (c.is_input) {
            WYS_INPUT_PORT_MAP_VALUE value =
                WYS_INFO::get_input_port_map_value(c.type, static_cast<DB_INPUT_PORT_TYPE>(c.port), 1);
            EXPECT_EQ(value.port_type_index, c.expected_port);
            EXPECT_EQ(value.size, c.expected_size);
            // Only a missing input port has a null name; every found input carries the primitive's
            // port name.
            EXPECT_EQ(value.name == nullptr, c.expected_size == 0);
        } else {
            WYS_OUTPUT_PORT_MAP_VALUE value =
                WYS_INFO::get_output_port_map_value(c.type, static_cast<DB_OUTPUT_PORT_TYPE>(c.port), 1);
            EXPECT_EQ(value.port_type_index, c.expected_port);
            EXPECT_EQ(value.size, c.expected_size);
        }
    }
}

// The name is the primitive's own spelling of the port, not the port type's name. IN_CLK on the
// clock buffer reads as "INCLK".
TEST(CdbWysInfo, AnInputPortMapEntryNamesThePrimitivesPort) {
    EXPECT_STREQ(WYS_INFO::get_input_port_map_value(CDB_TORVIK_FF_ENUM, DB_IPORT_CLK, 1).name, "CLK");
    EXPECT_STREQ(WYS_INFO::get_input_port_map_value(CDB_PHY_CLKBUF_ENUM, DB_IPORT_IN_CLK, 1).name, "INCLK");
}

// The name is a family prefix plus the type's suffix. A type shared by a group of families takes
// the asked family's prefix when that family is in the group, so DRALEN's lcell comb asked for
// MIRTEL becomes "mirtel_lcell_comb". A family outside the group keeps the type's own prefix. With
// DEV_FAMILY_INVALID no prefix is added.
TEST(CdbWysInfo, NamesFollowTheFamilyAndTheTypesGroup) {
    struct {
        CDB_WYSIWYG_TYPE type;
        DEV_FAMILY_ENUM family;
        const char* name;
    } const cases[] = {
        {CDB_TORVIK_LCELL_COMB_ENUM, DEV_FAMILY_TORVIK, "torvik_lcell_comb"},
        {CDB_DRALEN_LCELL_COMB_ENUM, DEV_FAMILY_MIRTEL, "mirtel_lcell_comb"},
        // A group's type asked for a family outside the group keeps the group's prefix.
        {CDB_DRALEN_LCELL_COMB_ENUM, DEV_FAMILY_TORVIK, "dralen_lcell_comb"},
        {CDB_TORVIK_FF_ENUM, DEV_FAMILY_DRALEN, "torvik_ff"},
        {CDB_PHY_CLKBUF_ENUM, DEV_FAMILY_DRALEN, "dralen_phy_clkbuf"},
        {CDB_PHY_CLKBUF_ENUM, DEV_FAMILY_INVALID, "phy_clkbuf"},
        {static_cast<CDB_WYSIWYG_TYPE>(9999), DEV_FAMILY_TORVIK, "UNKNOWN_WYSIWYG"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(WYS_INFO::get_wysiwyg_string_name(c.type, c.family), c.name);
    }
    // The name lookup is family-bound. "mirtel_ram_block" finds DRALEN's RAM type under MIRTEL but
    // not under TORVIK, and TORVIK's name is not accepted under MIRTEL.
    const WYS_TYPE_DESC* found = WYS_INFO::find_type_by_name("mirtel_ram_block", DEV_FAMILY_MIRTEL);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->wysiwyg_type, CDB_DRALEN_RAM_BLOCK_ENUM);
    EXPECT_EQ(WYS_INFO::find_type_by_name("torvik_ram_block", DEV_FAMILY_MIRTEL), nullptr);
    EXPECT_EQ(WYS_INFO::find_type_by_name("mirtel_ram_block", DEV_FAMILY_TORVIK), nullptr);
}

// Round trip for each family: every type valid for it is named and then looked up by that name.
// The result is compared by address, so it must be the very same table entry.
TEST(CdbWysInfo, EveryTypeNameReadsBackToItsType) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        for (const WYS_TYPE_DESC& type : WYS_INFO::all_types()) {
            if (!type.is_for_family(family)) continue;
            const char* name = WYS_INFO::get_wysiwyg_string_name(type.wysiwyg_type, family);
            EXPECT_EQ(WYS_INFO::find_type_by_name(name, family), &type) << name;
        }
    }
}

// The basic-type lookup is per family; MIRTEL's lcell comb maps to the DRALEN atom type.
// cdb_get_wys_type maps an atom type back to its primitive type, and INVALID to INVALID.
TEST(CdbWysInfo, AtomTypesOfBasicTypesPerFamily) {
    EXPECT_EQ(cdb_get_atom_type(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_LCELL_COMB, false), CDB_ATOM_TORVIK_LCELL_COMB_ENUM);
    EXPECT_EQ(cdb_get_atom_type(DEV_FAMILY_MIRTEL, CDB_ATOM_BASIC_LCELL_COMB, false), CDB_ATOM_DRALEN_LCELL_COMB_ENUM);
    EXPECT_EQ(cdb_get_atom_type(DEV_FAMILY_DRALEN, CDB_ATOM_BASIC_PHY_CLKBUF, false), CDB_ATOM_PHY_CLKBUF_ENUM);
    EXPECT_EQ(cdb_get_wys_type(CDB_ATOM_PHY_CLKBUF_ENUM), CDB_PHY_CLKBUF_ENUM);
    EXPECT_EQ(cdb_get_wys_type(CDB_ATOM_FRACTIONAL_PLL_ENUM), CDB_FRACTIONAL_PLL_ENUM);
    EXPECT_EQ(cdb_get_wys_type(CDB_ATOM_INVALID_ENUM), CDB_WYSIWYG_INVALID_ENUM);

    // TORVIK has no MEM_PHY atom. With must_exist false the lookup quietly returns INVALID; with
    // true it fails the "!must_exist" check instead.
    FTK_TEST_CAPTURE capture;
    EXPECT_EQ(cdb_get_atom_type(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_MEM_PHY, false), CDB_ATOM_INVALID_ENUM);
    FTK_EXPECT_INTERNAL_ERROR(cdb_get_atom_type(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_MEM_PHY, true), "!must_exist");
}

// The name tables can be indexed with any int. A named port gives its name, and a value with no
// name of its own gives IPORT_/OPORT_ followed by the number. A negative value, or one at or past
// the range, gives the sentinel's name.
TEST(CdbWysInfo, PortTypeNamesForNamedUnnamedAndOutOfRangePorts) {
    EXPECT_STREQ(DB_OUTPUT_PORT_TYPE_STRING[DB_OPORT_BUFFER_OUT], "OPORT_BUFFER_OUT");
    EXPECT_STREQ(DB_INPUT_PORT_TYPE_STRING[4001], "IPORT_4001");
    EXPECT_STREQ(DB_OUTPUT_PORT_TYPE_STRING[6991], "OPORT_6991");
    EXPECT_STREQ(DB_INPUT_PORT_TYPE_STRING[DB_MAX_INPUT_PORT_TYPE], "DB_MAX_INPUT_PORT_TYPE");
    EXPECT_STREQ(DB_INPUT_PORT_TYPE_STRING[-1], "DB_MAX_INPUT_PORT_TYPE");
    EXPECT_STREQ(DB_OUTPUT_PORT_TYPE_STRING[7000], "DB_MAX_OUTPUT_PORT_TYPE");
}

// A type's whole map: every input, then every output, each with its width; the same
// answer as the one-port query.
TEST(CdbWysInfo, WholePortMapListsInputsThenOutputs) {
    // The whole-map size must equal the type's input count plus output count.
    const WYS_TYPE_DESC* dpa = WYS_INFO::get_type_desc(CDB_DRALEN_SERDES_DPA_ENUM);
    ASSERT_NE(dpa, nullptr);
    const WYS_PORT_MAP_ENTRY* map = WYS_INFO::get_port_map(CDB_DRALEN_SERDES_DPA_ENUM, 1);
    const int size = WYS_INFO::get_port_map_size(CDB_DRALEN_SERDES_DPA_ENUM, 1);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(size, static_cast<int>(dpa->inputs.size() + dpa->outputs.size()));
    int inputs = 0;
    for (int i = 0; i < size; ++i) {
        SCOPED_TRACE(i);
        if (map[i].direction == WYS_PORT_INPUT) {
            // An input at position i must be the i-th input seen, so every input comes before the
            // first output.
            EXPECT_EQ(i, inputs++);
            const auto port = static_cast<DB_INPUT_PORT_TYPE>(map[i].port_type_index);
            // Each entry's width must agree with the one-port query for the same port.
            EXPECT_EQ(map[i].size, WYS_INFO::get_input_port_map_value(CDB_DRALEN_SERDES_DPA_ENUM, port, 1).size);
        } else {
            const auto port = static_cast<DB_OUTPUT_PORT_TYPE>(map[i].port_type_index);
            EXPECT_EQ(map[i].size, WYS_INFO::get_output_port_map_value(CDB_DRALEN_SERDES_DPA_ENUM, port, 1).size);
        }
    }
    EXPECT_EQ(inputs, static_cast<int>(dpa->inputs.size()));
    // input_position gives an input's index into the whole map; DPA_CLKIN's entry there has width
    // 2.
    EXPECT_EQ(map[dpa->input_position(DB_IPORT_DPA_CLKIN)].size, 2u);

    // A type with no description has no map: a null pointer and size 0.
    EXPECT_EQ(WYS_INFO::get_port_map(CDB_WYSIWYG_INVALID_ENUM, 1), nullptr);
    EXPECT_EQ(WYS_INFO::get_port_map_size(CDB_WYSIWYG_INVALID_ENUM, 1), 0);
}

}  // namespace

// Ports given by number for the SNMM interface type: each must map to itself with the listed
// width, and one output port must have width 1.
TEST(CdbWysInfo, SnmmInterfaceTakesTheControllerSideInputs) {
    const struct {
        int port;
        unsigned short width;
    } ports[] = {{3355, 1}, {3346, 1}, {3356, 16}, {3345, 32}, {3354, 1}, {3347, 180}, {3344, 180}};
    for (const auto& p : ports) {
        SCOPED_TRACE(p.port);
        const WYS_INPUT_PORT_MAP_VALUE value = WYS_INFO::get_input_port_map_value(
            CDB_TORVIK_HSSI_SNMM_INTERFACE_ENUM, static_cast<DB_INPUT_PORT_TYPE>(p.port), 1);
        EXPECT_EQ(value.port_type_index, p.port);
        EXPECT_EQ(value.size, p.width);
    }
    EXPECT_EQ(WYS_INFO::get_output_port_map_value(CDB_TORVIK_HSSI_SNMM_INTERFACE_ENUM,
                                                  static_cast<DB_OUTPUT_PORT_TYPE>(4616), 1)
                  .size,
              1);
}
