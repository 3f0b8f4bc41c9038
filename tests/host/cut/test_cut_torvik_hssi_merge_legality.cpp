// The transceiver merge comparer: atoms that differ only in the clock-generation
// block's clock selections or in what marks their logical channel merge, any other
// difference keeps them apart.
#include <gtest/gtest.h>

#include <vector>

#include "host/cut/cut_torvik_hssi_merge_legality.h"
#include "host/design/design_builder.h"
#include "tests/support/ftk_test_capture.h"

TEST(CutTorvikHssiMergeLegality, ClockSelectionsAreLeftOutOfTheComparison) {
    struct CASE {
        const char* name;
        int key;
        bool equivalent;
    };
    const CASE cases[] = {
        {"x1 clock source", CGA_ENUM_X1_CLOCK_SOURCE_SEL, true},
        {"bonded clock source", CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SOURCE_SEL, true},
        {"first bonded selection", 7293, true},
        {"last bonded selection", 7300, true},
        {"after the selections", 7301, false},
        {"bonding consumption", CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, false},
    };
    FTK_TEST_CAPTURE capture;
    const CUT_TORVIK_HSSI_MERGE_LEGALITY checker;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("cgb", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* a = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_a");
        CDB_ATOM_NODE* other = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_b");
        b.set_enum(a, static_cast<CGA_ENUM_DATA_ENUM>(c.key), 1);
        b.set_enum(other, static_cast<CGA_ENUM_DATA_ENUM>(c.key), 2);
        EXPECT_EQ(checker.are_atoms_equivalent({a, other}, CUT_COMPARE_CHECK_MERGE, nullptr), c.equivalent);
        CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "divider");
        b.connect(divider, DB_OPORT_REFCLKOUT, a, DB_IPORT_PMA_CGB_CLKIN);
        EXPECT_FALSE(checker.are_atoms_equivalent({a, other}, CUT_COMPARE_CHECK_MERGE, nullptr));
    }
}

// What marks the logical channel an atom came from is left out: the channel number, the
// dummy-channel flag, the deskew and SNMM channel index a placement gave, and the inputs
// of a serializer and of an SNMM interface; a clock-generation block's inputs still count.
TEST(CutTorvikHssiMergeLegality, ChannelMarksAreLeftOutOfTheComparison) {
    struct CASE {
        const char* name;
        int key;
        bool equivalent;
    };
    const CASE cases[] = {
        {"channel number", CGA_INT_HSSI_CHANNEL_NUMBER, true},
        {"dummy channel", CGA_INT_HSSI_PMA_TX_SER_DUMMY_CHANNEL, true},
        {"deskew", CGA_INT_HSSI_PMA_TX_SER_CLK_DIVTX_DESKEW, true},
        {"SNMM channel index", CGA_INT_HSSI_SNMM_GROUP_CHANNEL_INDEX, true},
        {"another integer", CGA_INT_MAC_MODE_SUB_LOCATION, false},
    };
    FTK_TEST_CAPTURE capture;
    const CUT_TORVIK_HSSI_MERGE_LEGALITY checker;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("ser", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* a = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser_a");
        CDB_ATOM_NODE* other = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser_b");
        b.set_int(a, static_cast<CGA_INT_DATA_ENUM>(c.key), 1);
        EXPECT_EQ(checker.are_atoms_equivalent({a, other}, CUT_COMPARE_CHECK_MERGE, nullptr), c.equivalent);
    }

    // A serializer's clock from a CGB, a CGB's clock from a divider.
    const std::pair<CDB_ATOM_BASIC_TYPE, int> clocked[] = {{CDB_ATOM_BASIC_HSSI_PMA_TX_SER, 3071},
                                                           {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, DB_IPORT_PMA_CGB_CLKIN},
                                                           {CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE, DB_IPORT_SNMMADDRESS}};
    for (const auto& [type, port] : clocked) {
        DESIGN_BUILDER b("inputs", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* a = b.add_atom(type, "a");
        CDB_ATOM_NODE* other = b.add_atom(type, "b");
        if (type == CDB_ATOM_BASIC_HSSI_PMA_TX_SER) {
            CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
            b.connect(cgb, static_cast<DB_OUTPUT_PORT_TYPE>(4190), a, static_cast<DB_INPUT_PORT_TYPE>(port));
        } else {
            CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "divider");
            b.connect(divider, DB_OPORT_REFCLKOUT, a, static_cast<DB_INPUT_PORT_TYPE>(port));
        }
        EXPECT_EQ(checker.are_atoms_equivalent({a, other}, CUT_COMPARE_CHECK_MERGE, nullptr),
                  type != CDB_ATOM_BASIC_HSSI_PMA_TX_CGB)
            << type;
    }
}
