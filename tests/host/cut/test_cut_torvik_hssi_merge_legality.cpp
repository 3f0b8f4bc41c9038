// The transceiver merge comparer: atoms that differ only in the clock-generation
// block's clock selections merge, any other difference keeps them apart.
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
