// After placement on the hard-PHY families: read-data-valid inputs of the PHY tied to
// VCC are fed by the LFIFO placed behind the PHY's routing for them.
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
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

using INTERFACE = FTK_TEST_MINT_INTERFACE;
using PLACEMENT = FTK_TEST_MINT_PLACEMENT;
constexpr DB_INPUT_PORT_TYPE RDATA_VALID = DB_IPORT_DDIOPHYDQSLOGICRDATAVALID;
// The loops below run bits from 0 to BITS-1. Bits 3 and up have no routing node on the part used
// here.
constexpr unsigned short BITS = FTK_MODULE_MINT::HPHY_RDATA_VALID_WIDTH;

// The PHY's bits 1 to 4 tied to VCC (bit 0 stays driven by "lfifo"); the LFIFOs "lfifo1"
// and "lfifo2" bypassed, their RDATAENIN tied to VCC.
void add_bypass_atoms(DESIGN_BUILDER& b) {
    // Bit 0 is left as the interface built it, driven by lfifo.
    for (unsigned short i = 1; i < BITS; ++i) b.tie_to_vcc(b.atom("hphy"), RDATA_VALID, i);
    for (const char* name : {"lfifo1", "lfifo2"}) {
        CDB_ATOM_NODE* lfifo = b.add_atom(CDB_ATOM_BASIC_LFIFO, name);
        // The bypass checks that this input of each bypassed LFIFO is VCC; the Faults test breaks
        // that condition.
        b.tie_to_vcc(lfifo, DB_IPORT_LFIFO_DATAINLO);
    }
}

// The input term of the PHY's read-data-valid bit i.
const CDB_ATOM_ITERM* bit(INTERFACE& t, unsigned short i) {
    return t.atom("hphy")->get_input_term_by_type(RDATA_VALID, i);
}

// The PHY on its location and each named LFIFO cell on the LFIFO location behind bit i
// of the list (none for an empty name); the LFIFO locations in device order.
struct BYPASS_PLACEMENT {
    FPP_LOCATION* hphy_loc = nullptr;
    std::vector<FPP_LOCATION*> lfifo_locs;
};

// With no PHY location, nothing is placed and hphy_loc stays null. LFIFO names are placed up to
// the shorter of the list and the device's LFIFO locations, and empty names are skipped.
BYPASS_PLACEMENT place(INTERFACE& t, const std::vector<std::string>& lfifo_per_location) {
    FTK_MODULE_MINT* mint = t.mint();
    BYPASS_PLACEMENT p;
    FPP_DEVICE* device = t.design()->device();
    const std::vector<FPP_LOCATION*> hphys = device->locations(mint->HPHY);
    EXPECT_FALSE(hphys.empty());
    if (hphys.empty()) return p;
    // The first PHY location in the device's order; the routing checks below are read from it.
    p.hphy_loc = hphys.front();
    PLACEMENT::place(t.cell("hphy"), p.hphy_loc);
    p.lfifo_locs = device->locations(mint->LFIFO);
    for (size_t k = 0; k < lfifo_per_location.size() && k < p.lfifo_locs.size(); ++k) {
        if (lfifo_per_location[k].empty()) continue;
        FPP_CELL* cell = t.cell(lfifo_per_location[k]);
        // A name with no cell in the design gets a new LFIFO cell, so names can be placed that the
        // interface build never clustered.
        if (cell == nullptr) cell = t.add_atom_cell(mint->LFIFO, lfifo_per_location[k], nullptr);
        PLACEMENT::place(cell, p.lfifo_locs[k]);
    }
    return p;
}

// The exact debug text the bypass writes for one rewired bit, with both atom ids.
std::string bypass_line(INTERFACE& t, unsigned short i, const char* lfifo) {
    return "LFIFO_BYPASS: connecting DDIOPHYDQSLOGICRDATAVALID[" + std::to_string(i) + "] of HPHY atom " +
           std::to_string(t.atom("hphy")->get_id()) + " to LFIFO atom " + std::to_string(t.atom(lfifo)->get_id());
}

}  // namespace

TEST(FtkModuleMintLfifoBypass, TiedBitsTakeTheLfifoBehindTheirRoutingNode) {
    INTERFACE t(DEV_FAMILY_DRALEN, ftk_test_mint_debug_options(), add_bypass_atoms);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // lfifo, lfifo1 and lfifo2 go on the first, second and third LFIFO locations.
    const BYPASS_PLACEMENT p = place(t, {"lfifo", "lfifo1", "lfifo2"});
    ASSERT_NE(p.hphy_loc, nullptr);
    // The part routes three LFIFOs to the PHY, bit i from the i-th LFIFO location.
    ASSERT_EQ(p.lfifo_locs.size(), 3u);
    for (unsigned short i = 0; i < BITS; ++i) {
        // Each bit's routing node is read from the placed PHY location.
        FPP_RR_NODE* node = p.hphy_loc->rr_node(mint->HPHY_RDATA_VALID[i]);
        if (i >= 3) {
            EXPECT_EQ(node, nullptr) << i;
            continue;
        }
        ASSERT_NE(node, nullptr) << i;
        // One fan-in, from the LFIFO location with the same index: this is the link the bypass
        // follows.
        ASSERT_EQ(node->fanin().size(), 1u);
        EXPECT_EQ(node->fanin().front()->location(), p.lfifo_locs[i]);
    }
    {
        // The lent atom-modification utility is scoped to the bypass call and released right after
        // it.
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        EXPECT_TRUE(mint->do_post_process_lfifo_bypass());
    }
    // Bit 0 was driven already; bits 3 and 4 have no routing node.
    EXPECT_EQ(ftk_test_source_atom(t.atom("hphy"), RDATA_VALID, 0), t.atom("lfifo"));
    EXPECT_EQ(ftk_test_source_atom(t.atom("hphy"), RDATA_VALID, 1), t.atom("lfifo1"));
    EXPECT_EQ(ftk_test_source_atom(t.atom("hphy"), RDATA_VALID, 2), t.atom("lfifo2"));
    // Rewired bits are driven by the LFIFO's read-data-valid output, not inverted.
    for (unsigned short i = 1; i <= 2; ++i) {
        EXPECT_EQ(bit(t, i)->get_source()->get_port_type(), DB_OPORT_LFIFO_RDATAVALID);
        EXPECT_FALSE(bit(t, i)->is_inverted());
    }
    // Bits with no routing node stay tied to VCC.
    for (unsigned short i = 3; i < BITS; ++i) EXPECT_TRUE(bit(t, i)->is_logical_vcc()) << i;
    const std::vector<std::string> lines = t.capture().debug_texts("FTK");
    std::vector<std::string> bypass;
    // Keeps only lines that begin with the prefix; rfind at position 0 is a prefix test.
    for (const std::string& line : lines)
        if (line.rfind("LFIFO_BYPASS:", 0) == 0) bypass.push_back(line);
    // Only bits 1 and 2 are logged, in bit order, and bit 0 writes no line.
    EXPECT_EQ(bypass, (std::vector<std::string>{bypass_line(t, 1, "lfifo1"), bypass_line(t, 2, "lfifo2")}));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintLfifoBypass, WhatIsLeftAlone) {
    struct CASE {
        const char* name;
        std::vector<std::string> lfifos;
        // Cells the case leaves unplaced.
        std::vector<std::string> unplaced;
        // Sources of bits 0 to 2 after the bypass, in bit order.
        std::vector<const char*> sources;
    };
    // The sources of bits 0 to 2 afterwards ("" for VCC).
    const CASE cases[] = {
        {"no LFIFO at the third location", {"lfifo", "lfifo1", ""}, {}, {"lfifo", "lfifo1", ""}},
        {"an LFIFO cell unplaced", {"lfifo", "lfifo1", ""}, {"lfifo2"}, {"lfifo", "", ""}},
        {"the PHY unplaced", {"lfifo", "lfifo1", "lfifo2"}, {"hphy"}, {"lfifo", "", ""}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_DRALEN, ftk_test_mint_debug_options(), add_bypass_atoms);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        // A cell is made for any name that has none, so unplace below always finds it.
        for (const std::string& name : c.unplaced)
            if (t.cell(name) == nullptr) t.add_atom_cell(mint->LFIFO, name, nullptr);
        place(t, c.lfifos);
        // Cells are placed first and unplaced afterwards, so their placement is removed, not
        // merely skipped.
        for (const std::string& name : c.unplaced) t.cell(name)->unplace();
        {
            FTK_TEST_LENT_ATOM_MOD_UTIL lent;
            // Nothing rewired is still a success.
            EXPECT_TRUE(mint->do_post_process_lfifo_bypass());
        }
        for (unsigned short i = 0; i < 3; ++i) {
            const std::string expected = c.sources[i];
            if (expected.empty()) {
                EXPECT_TRUE(bit(t, i)->is_logical_vcc()) << i;
            } else {
                EXPECT_EQ(ftk_test_source_atom(t.atom("hphy"), RDATA_VALID, i), t.atom(expected)) << i;
            }
        }
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

// Each case breaks one condition the bypass asserts. The internal error is expected to quote that
// condition's text.
TEST(FtkModuleMintLfifoBypass, Faults) {
    struct CASE {
        const char* name;
        std::function<void(DESIGN_BUILDER&)> edit;
        const char* condition;
    };
    const CASE cases[] = {
        {"an unused bit",
         [](DESIGN_BUILDER& b) {
             add_bypass_atoms(b);
             // Bit 4 left with no source fails the connection assertion.
             b.atom("hphy")->get_input_term_by_type(RDATA_VALID, 4)->disconnect();
         },
         "::cdb_is_connected(hphy_iterm)"},
        {"a bit tied to GND",
         [](DESIGN_BUILDER& b) {
             add_bypass_atoms(b);
             // A GND tie is connected but not VCC, so it fails the VCC assertion instead.
             b.tie_to_gnd(b.atom("hphy"), RDATA_VALID, 3);
         },
         "hphy_iterm->is_logical_vcc()"},
        {"an LFIFO whose RDATAENIN is driven",
         [](DESIGN_BUILDER& b) {
             add_bypass_atoms(b);
             // lfifo now drives this LFIFO input, so it is no longer VCC.
             b.connect(b.atom("lfifo"), DB_OPORT_LFIFO_RDATAEN, b.atom("lfifo1"), DB_IPORT_LFIFO_DATAINLO);
         },
         "lfifo_iterm && lfifo_iterm->is_logical_vcc()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Default options with no debug capture, since only the internal error is checked.
        INTERFACE t(DEV_FAMILY_DRALEN, {}, c.edit);
        ASSERT_TRUE(t.built());
        place(t, {"lfifo", "lfifo1", "lfifo2"});
        // Held for the whole case, across the call that faults.
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        FTK_EXPECT_INTERNAL_ERROR(t.mint()->do_post_process_lfifo_bypass(), c.condition);
    }
}
