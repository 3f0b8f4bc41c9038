// The Dralen and Mirtel transceiver merge comparer: atoms that differ only in the
// clock-generation block's clock selections merge, any other difference keeps them apart.
#include <gtest/gtest.h>

#include "host/cut/cut_dralen_hssi_merge_legality.h"
#include "host/design/design_builder.h"
#include "tests/support/ftk_test_capture.h"

// Each case names one enum key and whether two atoms that differ only in that key are still
// equivalent. The raw keys 7293 and 7300 are the first and last of the ignored range, and 7292 and
// 7301 sit just outside it, so both bounds are checked.
TEST(CutDralenHssiMergeLegality, ClockSelectionsAreLeftOutOfTheComparison) {
    struct CASE {
        const char* name;
        int key;
        bool equivalent;
    };
    const CASE cases[] = {
        {"x1 clock source", CGA_ENUM_X1_CLOCK_SOURCE_SEL, true},
        {"first bonded selection", 7293, true},
        {"last bonded selection", 7300, true},
        {"before the selections", 7292, false},
        {"after the selections", 7301, false},
        {"bonding consumption", CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, false},
    };
    FTK_TEST_CAPTURE capture;
    const CUT_DRALEN_HSSI_MERGE_LEGALITY checker;
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        for (const CASE& c : cases) {
            SCOPED_TRACE(testing::Message() << family << " " << c.name);
            DESIGN_BUILDER b("cgb", family);
            CDB_ATOM_NODE* a = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_a");
            CDB_ATOM_NODE* other = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_b");
            // The two atoms differ only in this one key, set to 1 on one and 2 on the other.
            b.set_enum(a, static_cast<CGA_ENUM_DATA_ENUM>(c.key), 1);
            b.set_enum(other, static_cast<CGA_ENUM_DATA_ENUM>(c.key), 2);
            EXPECT_EQ(checker.are_atoms_equivalent({a, other}, CUT_COMPARE_CHECK_MERGE, nullptr), c.equivalent);
            // An input only one of them has keeps them apart.
            CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "divider");
            b.connect(divider, DB_OPORT_REFCLKOUT, a, DB_IPORT_PMA_CGB_CLKIN);
            EXPECT_FALSE(checker.are_atoms_equivalent({a, other}, CUT_COMPARE_CHECK_MERGE, nullptr));
        }
    }
    // Atoms of two kinds never merge.
    DESIGN_BUILDER b("kinds", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
    CDB_ATOM_NODE* aux = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_AUX, "aux");
    EXPECT_FALSE(checker.are_atoms_equivalent({cgb, aux}, CUT_COMPARE_CHECK_MERGE, nullptr));
}
