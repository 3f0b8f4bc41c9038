// After placement: the PHY clock buffers sharing a location get the same driven clock
// inputs, or the stage learns that they cannot become one atom.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

using INTERFACE = FTK_TEST_MINT_INTERFACE;
using PLACEMENT = FTK_TEST_MINT_PLACEMENT;
using STRINGS = std::vector<std::string>;

// Buffers "pcb_a", "pcb_b" and "pcb_c", clock pins "clk_a" and "clk_b"; `wire` connects them.
std::function<void(DESIGN_BUILDER&)> buffers(const std::function<void(DESIGN_BUILDER&)>& wire) {
    return [wire](DESIGN_BUILDER& b) {
        ftk_test_add_mint_input_pins(b, {"clk_a", "clk_b"});
        for (const char* name : {"pcb_a", "pcb_b", "pcb_c"}) b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, name);
        wire(b);
    };
}

void clock(DESIGN_BUILDER& b, const char* pin, const char* buffer, unsigned short i) {
    b.connect(b.atom((std::string(pin) + "~input").c_str()), DB_OPORT_BUFFER_OUT, 0, b.atom(buffer), DB_IPORT_IN_CLK,
              i);
}

// The named buffers' cells on the first PHY clock buffer location, shared as the device
// build makes it when buffers may merge.
bool place_together(INTERFACE& t, const STRINGS& names) {
    FTK_MODULE_MINT* mint = t.mint();
    const std::vector<FPP_LOCATION*> locs = t.design()->device()->locations(mint->PHY_CLKBUF);
    if (locs.empty()) {
        ADD_FAILURE() << "no PHY clock buffer location";
        return false;
    }
    locs.front()->set_shareable(true);
    bool placed = true;
    for (const std::string& name : names)
        placed = PLACEMENT::place(t.add_atom_cell(mint->PHY_CLKBUF, name, nullptr), locs.front()) && placed;
    return placed;
}

CDB_ATOM_NODE* source(INTERFACE& t, const char* buffer, unsigned short i) {
    return ftk_test_source_atom(t.atom(buffer), DB_IPORT_IN_CLK, i);
}

STRINGS commoning_lines(INTERFACE& t) {
    STRINGS lines;
    for (const std::string& line : t.capture().debug_texts("FTK"))
        if (line.rfind("COMMONIZE_PHY_CLKBUF_FANINS:", 0) == 0) lines.push_back(line);
    return lines;
}

std::string id(INTERFACE& t, const char* atom) { return std::to_string(t.atom(atom)->get_id()); }

}  // namespace

TEST(FtkModuleMintClkbufCommoning, OneBufferIsItsOwnReference) {
    INTERFACE t(DEV_FAMILY_TORVIK, ftk_test_mint_debug_options(), buffers([](DESIGN_BUILDER& b) {
                    clock(b, "clk_a", "pcb_a", 0);
                    b.tie_to_vcc(b.atom("pcb_a"), DB_IPORT_IN_CLK, 2);
                }));
    ASSERT_TRUE(t.built());
    ASSERT_TRUE(place_together(t, {"pcb_a"}));
    {
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        EXPECT_TRUE(t.mint()->commonize_phy_clkbuf_fanins());
    }
    EXPECT_EQ(source(t, "pcb_a", 0), t.atom("clk_a~input"));
    // A tie is no reference of its own: nothing drives that input, so it stays.
    EXPECT_TRUE(t.atom("pcb_a")->get_input_term_by_type(DB_IPORT_IN_CLK, 2)->is_logical_vcc());
    EXPECT_EQ(source(t, "pcb_a", 1), nullptr);
    EXPECT_EQ(commoning_lines(t), STRINGS{});
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintClkbufCommoning, UndrivenInputsTakeTheReference) {
    // pcb_a drives IN_CLK 0, pcb_b leaves it unused, pcb_c ties it to VCC; pcb_b drives
    // IN_CLK 1, which pcb_a and pcb_c lack.
    INTERFACE t(DEV_FAMILY_TORVIK, ftk_test_mint_debug_options(), buffers([](DESIGN_BUILDER& b) {
                    clock(b, "clk_a", "pcb_a", 0);
                    b.tie_to_vcc(b.atom("pcb_c"), DB_IPORT_IN_CLK, 0);
                    clock(b, "clk_b", "pcb_b", 1);
                }));
    ASSERT_TRUE(t.built());
    ASSERT_TRUE(place_together(t, {"pcb_a", "pcb_b", "pcb_c"}));
    {
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        EXPECT_TRUE(t.mint()->commonize_phy_clkbuf_fanins());
    }
    for (const char* buffer : {"pcb_a", "pcb_b", "pcb_c"}) {
        EXPECT_EQ(source(t, buffer, 0), t.atom("clk_a~input")) << buffer;
        EXPECT_EQ(source(t, buffer, 1), t.atom("clk_b~input")) << buffer;
        EXPECT_EQ(source(t, buffer, 2), nullptr) << buffer;
    }
    const STRINGS expected = {
        "COMMONIZE_PHY_CLKBUF_FANINS: connecting INCLK[0] of atom " + id(t, "pcb_b"),
        "COMMONIZE_PHY_CLKBUF_FANINS: disconnecting INCLK[0] of atom " + id(t, "pcb_c"),
        "COMMONIZE_PHY_CLKBUF_FANINS: connecting INCLK[0] of atom " + id(t, "pcb_c"),
        "COMMONIZE_PHY_CLKBUF_FANINS: connecting INCLK[1] of atom " + id(t, "pcb_a"),
        "COMMONIZE_PHY_CLKBUF_FANINS: connecting INCLK[1] of atom " + id(t, "pcb_c"),
    };
    EXPECT_EQ(commoning_lines(t), expected);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintClkbufCommoning, DifferentSourcesRefuseTheMerge) {
    // Without the debug flag: the refusal is written all the same, the copies are not.
    INTERFACE t(DEV_FAMILY_TORVIK, {}, buffers([](DESIGN_BUILDER& b) {
                    clock(b, "clk_a", "pcb_a", 0);
                    clock(b, "clk_a", "pcb_a", 1);
                    clock(b, "clk_b", "pcb_b", 1);
                }));
    ASSERT_TRUE(t.built());
    ASSERT_TRUE(place_together(t, {"pcb_a", "pcb_b"}));
    {
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        EXPECT_FALSE(t.mint()->commonize_phy_clkbuf_fanins());
    }
    const STRINGS expected = {"COMMONIZE_PHY_CLKBUF_FANINS: Cannot merge PHY_CLKBUF atoms " + id(t, "pcb_a") +
                              " and " + id(t, "pcb_b") + " because the iterms " +
                              DB_INPUT_PORT_TYPE_STRING[DB_IPORT_IN_CLK] + "[1] are different"};
    EXPECT_EQ(commoning_lines(t), expected);
    // IN_CLK 0 had been given to pcb_b before the refusal, and keeps it.
    EXPECT_EQ(source(t, "pcb_b", 0), t.atom("clk_a~input"));
    EXPECT_EQ(source(t, "pcb_b", 1), t.atom("clk_b~input"));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintClkbufCommoning, AnUndrivenInputWithAUsedOutputIsAFault) {
    INTERFACE t(DEV_FAMILY_TORVIK, {}, buffers([](DESIGN_BUILDER& b) {
                    clock(b, "clk_a", "pcb_a", 0);
                    ftk_test_add_mint_clocked_ff(b, "pcb_b_ff", "pcb_b", DB_OPORT_CLOCK_OUT);
                }));
    ASSERT_TRUE(t.built());
    ASSERT_TRUE(place_together(t, {"pcb_a", "pcb_b"}));
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    FTK_EXPECT_INTERNAL_ERROR(t.mint()->commonize_phy_clkbuf_fanins(),
                              "!::cdb_is_connected(atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, i))");
}
