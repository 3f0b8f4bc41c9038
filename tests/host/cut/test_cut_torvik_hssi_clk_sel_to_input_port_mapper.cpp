// The Torvik transceiver's clock-selection mapper: which input each selection value
// chooses, and back.
#include <gtest/gtest.h>

#include <utility>

#include "host/cut/cut_torvik_hssi_clk_sel_to_input_port_mapper.h"

namespace {

using CLK_SEL_MAPPER = CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER;
using CLK_SEL_X1 = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM;
// The Torvik transmit CGB atom type, shared by the single, dual and cross-atom cases below.
constexpr CDB_ATOM_TYPE CLK_SEL_CGB = CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM;

// Turns a raw port number from the tables into an input port type without naming each port.
DB_INPUT_PORT_TYPE clk_sel_port(int number) { return static_cast<DB_INPUT_PORT_TYPE>(number); }

}  // namespace

// Each pair is a mux selection and the input it comes back from; the mapping is not in port order,
// for example 4697 gives 3, 4696 gives 4 and 4700 gives 15.
TEST(CutTorvikHssiClkSelMapper, CdrSelectionsRoundTripThroughTheirInputs) {
    const CLK_SEL_MAPPER mapper;
    const std::pair<int, int> selections[] = {{3, 4697}, {4, 4696}, {5, 4698}, {6, 4699}, {7, 4701},
                                              {8, 4702}, {9, 4703}, {10, 4704}, {11, 4705}, {12, 4706},
                                              {13, 4707}, {14, 4708}, {15, 4700}};
    // The out-parameter has the mux's refclk select enum type, which matches the atom type being
    // mapped.
    CDB_CDR_REFCLK_SELECT_ENUM value = CDB_CDR_REFCLK_SELECT_UNRECOGNISED;
    for (const auto& [selection, port] : selections)
        EXPECT_EQ(mapper.map_from_input_port(CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, DB_IPORT_CLK,
                                             clk_sel_port(port), 0, &value),
                  selection)
            << port;
    // Not a reference clock, not the clock kind, another atom: unrecognised.
    EXPECT_EQ(mapper.map_from_input_port(CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, DB_IPORT_CLK,
                                         clk_sel_port(4767), 0, &value),
              30);
    // A port that maps to 4 under the clock kind gives 30 when it is asked under the data-in kind.
    EXPECT_EQ(mapper.map_from_input_port(CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, DB_IPORT_DATAIN,
                                         clk_sel_port(4696), 0, &value),
              30);
    // The same port on the CGB atom type also gives 30, so the mux mapping holds only for the mux
    // atom.
    EXPECT_EQ(mapper.map_from_input_port(CLK_SEL_CGB, DB_IPORT_CLK, clk_sel_port(4696), 0, &value), 30);
}

// For each single selection, map_to_input_port gives its input, and
// map_from_input_port_for_logical_to_physical_params turns that input back into the selection.
TEST(CutTorvikHssiClkSelMapper, X1SelectionsSingleAndDual) {
    const CLK_SEL_MAPPER mapper;
    // The inputs the post-fit clock check reads for each selection.
    const std::pair<int, int> singles[] = {{2, 4771}, {3, 4768}, {4, 4767}, {5, 4769}, {11, 5979}, {12, 5978}};
    CLK_SEL_X1 value = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED;
    // index starts at 7, so the check that it becomes 0 shows that map_to_input_port writes it.
    unsigned short index = 7;
    for (const auto& [selection, port] : singles) {
        EXPECT_EQ(mapper.map_to_input_port(&index, CLK_SEL_CGB, DB_IPORT_CLK, static_cast<CLK_SEL_X1>(selection)),
                  port);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(mapper.map_from_input_port_for_logical_to_physical_params(CLK_SEL_CGB, DB_IPORT_CLK,
                                                                            clk_sel_port(port), 0, &value),
                  selection);
    }
    struct DUAL {
        int dual;
        int gen2;
        int gen3;
    };
    // A dual selection splits into its gen2 and gen3 halves and rebuilds from them; for example,
    // 21 splits into 3 and 11, and get_dual_clk_sel(3, 11) gives 21 back, while a dual has no
    // single input and maps to DB_MAX_INPUT_PORT_TYPE.
    for (const DUAL& d : {DUAL{21, 3, 11}, DUAL{25, 4, 11}, DUAL{40, 5, 11}, DUAL{41, 5, 12}, DUAL{42, 5, 4}}) {
        CLK_SEL_MAPPER::X1_SEL_VECTOR halves;
        // These are assertions, so halves[0] and halves[1] are read only once the vector is known
        // to hold exactly the two expected values.
        ASSERT_TRUE(mapper.tx_cgb_extract_single_source_selectors(static_cast<CLK_SEL_X1>(d.dual), halves));
        const CLK_SEL_MAPPER::X1_SEL_VECTOR expected = {static_cast<CLK_SEL_X1>(d.gen2),
                                                        static_cast<CLK_SEL_X1>(d.gen3)};
        ASSERT_EQ(halves, expected);
        EXPECT_EQ(mapper.get_dual_clk_sel(halves[0], halves[1]), d.dual);
        EXPECT_EQ(mapper.map_to_input_port(&index, CLK_SEL_CGB, DB_IPORT_CLK, static_cast<CLK_SEL_X1>(d.dual)),
                  DB_MAX_INPUT_PORT_TYPE);
    }
    CLK_SEL_MAPPER::X1_SEL_VECTOR none;
    // The single selections 4 and 10 do not split, and the vector stays empty after both failed
    // calls.
    EXPECT_FALSE(mapper.tx_cgb_extract_single_source_selectors(static_cast<CLK_SEL_X1>(4), none));
    EXPECT_FALSE(mapper.tx_cgb_extract_single_source_selectors(static_cast<CLK_SEL_X1>(10), none));
    EXPECT_TRUE(none.empty());
    // The reversed pair of 21's halves, 11 then 3, gives 51, the same result the Dralen cases
    // expect where no dual exists.
    EXPECT_EQ(mapper.get_dual_clk_sel(static_cast<CLK_SEL_X1>(11), static_cast<CLK_SEL_X1>(3)), 51);

    // A previous single selection is replaced; a dual one keeps its Gen3 half.
    EXPECT_EQ(mapper.map_from_input_port(CLK_SEL_CGB, DB_IPORT_CLK, clk_sel_port(4769), 0, static_cast<CLK_SEL_X1>(4),
                                         &value),
              5);
    // The previous selection 21 has halves 3 and 11; port 4769 maps to 5, which replaces the 3 and
    // keeps 11, and 5 with 11 is dual 40 in the table above.
    EXPECT_EQ(mapper.map_from_input_port(CLK_SEL_CGB, DB_IPORT_CLK, clk_sel_port(4769), 0, static_cast<CLK_SEL_X1>(21),
                                         &value),
              40);
    // 4774 is not among the single ports above, and with a previous single selection of 4 the
    // result is 51.
    EXPECT_EQ(mapper.map_from_input_port(CLK_SEL_CGB, DB_IPORT_CLK, clk_sel_port(4774), 0, static_cast<CLK_SEL_X1>(4),
                                         &value),
              51);
}

// The LC PLL maps its reference, alternate reference and reset inputs to 0, 1 and 3, and the PMA
// AUX test clock maps to 2 or 12 depending only on the literal index.
TEST(CutTorvikHssiClkSelMapper, PllAndAuxiliarySelections) {
    const CLK_SEL_MAPPER mapper;
    const CDB_ATOM_TYPE lc = CDB_ATOM_HSSI_LC_PLL_ENUM;
    const CDB_ATOM_TYPE aux = CDB_ATOM_HSSI_PMA_AUX_ENUM;
    CDB_REFCLK_SEL_ENUM refclk = CDB_REFCLK_SEL_UNRECOGNISED;
    EXPECT_EQ(mapper.map_from_input_port(lc, DB_IPORT_CLK, DB_IPORT_LC_PLL_REFCLK, 0, &refclk), 0);
    EXPECT_EQ(mapper.map_from_input_port(lc, DB_IPORT_CLK, DB_IPORT_LC_PLL_REFCLK_ALT, 0, &refclk), 1);
    // After the call, the out-parameter holds the same value the call returned.
    EXPECT_EQ(refclk, 1);
    EXPECT_EQ(mapper.map_from_input_port(lc, DB_IPORT_CLK, DB_IPORT_LC_PLL_RESET, 0, &refclk), 3);
    CDB_CAL_CLK_SOURCE_ENUM cal = CDB_CAL_CLK_SOURCE_UNRECOGNISED;
    EXPECT_EQ(mapper.map_from_input_port(aux, DB_IPORT_CLK, DB_IPORT_PMA_AUX_TEST_CLK, 0, &cal), 2);
    EXPECT_EQ(mapper.map_from_input_port(aux, DB_IPORT_CLK, DB_IPORT_PMA_AUX_TEST_CLK, 1, &cal), 12);
}

// This overload also takes the input that was moved away from and the previous selection, so the
// result depends on which half of a dual that old input supplied.
TEST(CutTorvikHssiClkSelMapper, DralenCgbSelectsItsThreeCdrClocks) {
    const CLK_SEL_MAPPER mapper;
    const CDB_ATOM_TYPE cgb = CDB_ATOM_HSSI_PMA_TX_CGB_ENUM;
    CLK_SEL_X1 value = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED;
    struct CASE {
        CDB_ATOM_TYPE atom_type;
        int iport;
        int old_iport;
        int previous;
        int expected;
    };
    // Traced cases: 4768 replacing 4767 under 4 gives 3, its single selection; 42 splits into 5
    // and 4, so moving 4768 (3) away changes nothing, but moving 4767 (4) away and adding 4768
    // leaves 5 and 3, which have no dual; the same inputs as the first case on the Torvik CGB type
    // give 51 instead of 3.
    const CASE cases[] = {
        {cgb, 4768, 4767, 4, 3},
        {cgb, 4767, 4769, 5, 4},
        {cgb, 4769, 4768, 3, 5},
        {cgb, 4767, 4768, 42, 42},   // the moved clock supplied neither half of the dual
        {cgb, 4768, 4767, 42, 51},   // no dual of 4769 and 4768
        {cgb, 5979, 4767, 4, 51},    // no Gen3 clock on these CGBs
        {CLK_SEL_CGB, 4768, 4767, 4, 51},
    };
    // The streamed port and previous selection identify a failing case, since several cases share
    // an atom type.
    for (const CASE& c : cases)
        EXPECT_EQ(mapper.map_from_input_port(c.atom_type, DB_IPORT_CLK, clk_sel_port(c.iport), 0,
                                             clk_sel_port(c.old_iport), 0, static_cast<CLK_SEL_X1>(c.previous), &value),
                  c.expected)
            << c.iport << " " << c.previous;
    CDB_CDR_REFCLK_SELECT_ENUM mux = CDB_CDR_REFCLK_SELECT_UNRECOGNISED;
    // The Dralen refclk select mux maps 4700 to 15, the same as the Torvik mux table above.
    EXPECT_EQ(mapper.map_from_input_port(CDB_ATOM_DRALEN_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, DB_IPORT_CLK,
                                         clk_sel_port(4700), 0, &mux),
              15);
}
