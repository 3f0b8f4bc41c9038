// Port rotation after placement on a TRV44H strip: the netlist follows the clock ports
// the placer routed to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_hssi_strip_env.h"

namespace {

constexpr DB_INPUT_PORT_TYPE prt_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE prt_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// A CDR PLL behind its reference-clock mux clocks the CGB of channel "m" on `pll_input`,
// which `selection` selects;
// the master's bonded clock reaches the CGB of channel "s" on `bonded_input`.
DESIGN* prt_bonded_design(int pll_input, int selection, int bonded_input) {
    DESIGN_BUILDER b("prt", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "mux");
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
    b.connect(mux, DB_OPORT_CLKOUT, pll, prt_ip(3150));
    for (const char* n : {"m", "s"}) {
        const std::string name(n);
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, ("cgb_" + name).c_str());
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, ("ser_" + name).c_str());
        CDB_ATOM_NODE* tx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, ("tx_pma_" + name).c_str());
        CDB_ATOM_NODE* tx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, ("tx_pcs_" + name).c_str());
        b.set_enum(tx_pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
        b.connect(cgb, prt_op(4190), ser, prt_ip(3071));
        b.connect(tx_pma, prt_op(5861), ser, prt_ip(4459));
        b.connect(tx_pcs, prt_op(5535), tx_pma, prt_ip(4811));
    }
    b.connect(pll, DB_OPORT_CLKCDR, b.atom("cgb_m"), prt_ip(pll_input));
    b.set_enum(b.atom("cgb_m"), CGA_ENUM_X1_CLOCK_SOURCE_SEL, selection);
    b.connect(b.atom("cgb_m"), prt_op(5800), b.atom("cgb_s"), prt_ip(bonded_input));
    return b.take();
}

// The selection of each single CGB clock input.
int prt_x1_selection(const std::string& input) {
    const std::pair<const char*, int> selections[] = {{"4767.0", 4}, {"4768.0", 3}, {"4769.0", 5},
                                                      {"5979.0", 11}, {"5978.0", 12}};
    for (const auto& [name, value] : selections)
        if (input == name) return value;
    return -1;
}

// The strip's refresh runs the design model, as a fit does; the bonded channels stay out
// of a six-pack so that each channel may be placed on its own.
struct PRT_FIXTURE : FTK_TEST_HSSI_STRIP_ENV {
    explicit PRT_FIXTURE(DESIGN* design) : FTK_TEST_HSSI_STRIP_ENV(-1, design) {
        f.compile().set_off("ftk_module_hssi_enable_xn_restrictions");
        f.compile().set_on("ftk_module_hssi_debug");
        m = refresh();
    }
    FPP_CELL* cell(const std::string& name) const {
        for (FPP_CELL* c : f.design()->get_cells(FPP_NULL))
            if (c->name() == name) return c;
        return nullptr;
    }
    CDB_ATOM_NODE* atom(const char* name) const { return ftk_test_env_atom(FITCC_ENV::get_env(), name); }
    // The top cluster of the named leaf on its `index`-th location of the strip.
    bool place(const char* leaf, size_t index) {
        FPP_CELL* top = cell(leaf);
        while (top != nullptr && top->parent() != nullptr) top = top->parent();
        const std::vector<FPP_LOCATION*> locs = f.device()->locations(top->type());
        return index < locs.size() && fpp_std_place(top, locs[index], false, true);
    }
    // The top cluster of `leaf` on the first location where the link from `src` to `dst`
    // routes.
    bool place_routed(const char* leaf, const char* src, const char* dst) {
        FPP_CELL* top = cell(leaf);
        while (top->parent() != nullptr) top = top->parent();
        for (FPP_LOCATION* loc : f.device()->locations(top->type())) {
            if (!fpp_std_place(top, loc, false, true)) continue;
            if (routed(src, dst)) return true;
            fpp_std_unplace(top, loc);
        }
        return false;
    }
    bool routed(const char* src, const char* dst) const {
        for (FPP_LINK* link : cell(src)->links())
            if (link->src() == cell(src) && link->dst() == cell(dst) && fpp_is_link_routed(link)) return true;
        return false;
    }
    // The input of the atom that the source drives, "" when none.
    std::string driven_input(const char* dst, const char* src) const {
        for (CDB_ATOM_ITERM* iterm : atom(dst)->get_input_terms())
            if (cdb_is_connected(iterm) && iterm->get_source()->get_my_node() == atom(src))
                return std::to_string(static_cast<int>(iterm->get_port_type())) + "." +
                       std::to_string(iterm->get_literal_index());
        return "";
    }
    int enum_of(const char* name, CGA_ENUM_DATA_ENUM key) const {
        int value = -1;
        cga_current_interface()->get_enum_data(atom(name), key, &value);
        return value;
    }
    std::vector<std::string> debug_with(const char* text) {
        std::vector<std::string> out;
        for (const std::string& line : f.capture().debug_texts())
            if (line.find(text) != std::string::npos) out.push_back(line);
        return out;
    }
    FTK_MODULE_HSSI* m = nullptr;
};

}  // namespace

TEST(FtkModuleHssiPortRotation, CdrClockMovesToTheCgbInputItIsRoutedTo) {
    struct CASE {
        int input;
        int selection;  // X1_CLOCK_SOURCE_SEL naming the input
        bool pll_placed;
        bool rotated;
    };
    // The strip routes a channel's CDR PLL only to its CGB's input 4769 (selection 5); an
    // unplaced PLL has no route to follow.
    const CASE cases[] = {{4769, 5, true, false}, {4768, 3, true, true}, {4768, 3, false, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.input) + (c.pll_placed ? " placed" : " unplaced"));
        PRT_FIXTURE t(prt_bonded_design(c.input, c.selection, 4774));
        ASSERT_NE(t.m, nullptr);
        ASSERT_TRUE(t.place("ser_m", 1));
        if (c.pll_placed) {
            ASSERT_TRUE(t.place_routed("cdr", "cdr", "cgb_m"));
        }
        const unsigned long long cookie = FITCC_ENV::get_env()->get_design()->get_cookie();

        t.m->fixup_netlist_for_clock_input_rotation();
        const std::string input = std::to_string(c.pll_placed ? 4769 : c.input) + ".0";
        EXPECT_EQ(t.driven_input("cgb_m", "cdr"), input);
        EXPECT_EQ(t.enum_of("cgb_m", CGA_ENUM_X1_CLOCK_SOURCE_SEL), prt_x1_selection(input));
        EXPECT_EQ(FITCC_ENV::get_env()->get_design()->get_cookie() != cookie, c.rotated);
        EXPECT_EQ(t.debug_with("needs its iterms rotated").size(), c.rotated ? 1u : 0u);
        EXPECT_FALSE(t.m->has_mapped_iports());
        EXPECT_TRUE(t.m->deferred_iterm_swaps().empty());
        EXPECT_TRUE(t.f.capture().internal_errors().empty());
    }
}

TEST(FtkModuleHssiPortRotation, BondedClockMovesItsWholeBundleToTheRoutedOne) {
    // The strip's master in channel 1 reaches channel 0 on the bundle led by 4774.
    PRT_FIXTURE t(prt_bonded_design(4769, 5, 4773));
    ASSERT_NE(t.m, nullptr);
    ASSERT_TRUE(t.place("ser_m", 1));
    ASSERT_TRUE(t.place("ser_s", 0));
    ASSERT_TRUE(t.place_routed("cdr", "cdr", "cgb_m"));
    ASSERT_TRUE(t.routed("cgb_m", "cgb_s"));

    t.m->fixup_netlist_for_clock_input_rotation();
    EXPECT_EQ(t.driven_input("cgb_s", "cgb_m"), "4774.0");
    EXPECT_EQ(t.enum_of("cgb_s", CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SOURCE_SEL), 3);
    std::vector<std::string> expected;
    for (int k = 0; k < 6; ++k)
        expected.push_back(std::string("rotate iterm from ") + DB_INPUT_PORT_TYPE_STRING[prt_ip(4773 + 4 * k)] +
                           " 0 --> " + DB_INPUT_PORT_TYPE_STRING[prt_ip(4774 + 4 * k)] + " 0");
    std::vector<std::string> moves = t.debug_with("rotate iterm from");
    ASSERT_EQ(moves.size(), expected.size());
    for (size_t k = 0; k < moves.size(); ++k) EXPECT_NE(moves[k].find(expected[k]), std::string::npos) << moves[k];
    // The parameters follow once, for the leading ports.
    EXPECT_EQ(t.debug_with("needs its iterms rotated").size(), 1u);
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

namespace {

// An LC PLL clocks the CGB of channel "m" on `lc_input`; with `cdr_input`, the CDR PLL of
// the channel clocks it too, on that input. `selection` is the CGB's clock selection.
DESIGN* prt_lc_design(int lc_input, int cdr_input, int selection) {
    DESIGN_BUILDER b("prt_lc", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* lc = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc");
    CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_m");
    CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser_m");
    CDB_ATOM_NODE* tx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "tx_pma_m");
    CDB_ATOM_NODE* tx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "tx_pcs_m");
    b.set_enum(tx_pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    b.connect(cgb, prt_op(4190), ser, prt_ip(3071));
    b.connect(tx_pma, prt_op(5861), ser, prt_ip(4459));
    b.connect(tx_pcs, prt_op(5535), tx_pma, prt_ip(4811));
    b.connect(lc, prt_op(6981), cgb, prt_ip(lc_input));
    b.set_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL, selection);
    if (cdr_input != 0) {
        CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "mux");
        CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
        b.connect(mux, DB_OPORT_CLKOUT, pll, prt_ip(3150));
        b.connect(pll, DB_OPORT_CLKCDR, cgb, prt_ip(cdr_input));
    }
    return b.take();
}

}  // namespace

TEST(FtkModuleHssiPortRotation, LcPllClockMovesToTheRoutedCgbInputAndItsSelectionFollows) {
    // The strip's LC PLL output drives the CGB inputs 4767 and 5978 both; the term takes
    // the first and the selection follows it, not the second.
    PRT_FIXTURE t(prt_lc_design(5979, 0, 11));
    ASSERT_NE(t.m, nullptr);
    ASSERT_TRUE(t.place("ser_m", 1));
    ASSERT_TRUE(t.place_routed("lc", "lc", "cgb_m"));

    t.m->fixup_netlist_for_clock_input_rotation();
    EXPECT_EQ(t.driven_input("cgb_m", "lc"), "4767.0");
    EXPECT_EQ(t.enum_of("cgb_m", CGA_ENUM_X1_CLOCK_SOURCE_SEL), prt_x1_selection("4767.0"));
    EXPECT_EQ(t.debug_with("needs its iterms rotated").size(), 1u);
    EXPECT_TRUE(t.m->deferred_iterm_swaps().empty());
    EXPECT_FALSE(t.m->has_mapped_iports());
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

TEST(FtkModuleHssiPortRotation, ClocksRoutedOntoEachOthersInputsSwapOnce) {
    // The CDR PLL sits on the LC PLL's input and the other way round; the selection
    // names the CDR PLL's input.
    PRT_FIXTURE t(prt_lc_design(4769, 4767, 4));
    ASSERT_NE(t.m, nullptr);
    ASSERT_TRUE(t.place("ser_m", 1));
    ASSERT_TRUE(t.place_routed("cdr", "cdr", "cgb_m"));
    ASSERT_TRUE(t.place_routed("lc", "lc", "cgb_m"));

    t.m->fixup_netlist_for_clock_input_rotation();
    EXPECT_EQ(t.driven_input("cgb_m", "cdr"), "4769.0");
    EXPECT_EQ(t.driven_input("cgb_m", "lc"), "4767.0");
    EXPECT_EQ(t.enum_of("cgb_m", CGA_ENUM_X1_CLOCK_SOURCE_SEL), 5);
    EXPECT_EQ(t.debug_with("Currently un-buffering the following atom  = cgb_m, it has a total of 2 swaps").size(),
              1u);
    EXPECT_TRUE(t.m->deferred_iterm_swaps().empty());
    EXPECT_FALSE(t.m->has_mapped_iports());
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

TEST(FtkModuleHssiPortRotation, RouteMustRunBetweenTheTwoClusters) {
    PRT_FIXTURE t(prt_bonded_design(4769, 5, 4774));
    ASSERT_NE(t.m, nullptr);
    ASSERT_TRUE(t.place("ser_m", 1));
    ASSERT_TRUE(t.place_routed("cdr", "cdr", "cgb_m"));
    // The slave's channel stays unplaced, so its bonded clock has no route.
    ASSERT_FALSE(t.routed("cgb_m", "cgb_s"));
    auto link_of = [&](const char* src, const char* dst) {
        for (FPP_LINK* link : t.cell(src)->links())
            if (link->src() == t.cell(src) && link->dst() == t.cell(dst)) return *link;
        return FPP_LINK(nullptr, FPP_NULL, nullptr, FPP_NULL, {});
    };
    struct CASE {
        const char* src;
        const char* dst;
        const char* dst_parent;
        const char* condition;
    };
    const CASE cases[] = {
        {"cgb_m", "cgb_s", "cgb_s", "rr_nodes.size() >= 2"},
        {"cdr", "cgb_m", "ser_m", "Incorrect Dest location"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.condition);
        const FPP_LINK link = link_of(c.src, c.dst);
        ASSERT_NE(link.src(), nullptr);
        FTK_EXPECT_INTERNAL_ERROR(t.m->fixup_netlist_for_link_routing_in_output_port_rotation(
                                      {link}, t.atom(c.src), link.src(), link.src_port(), prt_op(5800), 0,
                                      t.cell(c.dst_parent), nullptr),
                                  c.condition);
    }
}

namespace {

// A receive channel whose CDR reference-clock mux takes divider "div_a" on input 4697
// and "div_b" on 4698, selecting div_a (3562 = 3); each divider behind a differential
// reference-clock pin.
DESIGN* prt_two_refclk_design() {
    DESIGN_BUILDER b("prt_refclks", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "cdr_mux");
    for (const char* n : {"a", "b"}) {
        const std::string name(n);
        CDB_ATOM_NODE* p = b.add_atom(CDB_ATOM_BASIC_IO_PAD, ("ref_" + name).c_str());
        CDB_ATOM_NODE* pn = b.add_atom(CDB_ATOM_BASIC_IO_PAD, ("ref_" + name + "(n)").c_str());
        CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, ("ref_" + name + "~input").c_str());
        b.connect(p, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
        b.connect(pn, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_INBAR);
        for (CDB_ATOM_NODE* pad : {p, pn}) b.set_enum(pad, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_HCSL);
        CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, ("div_" + name).c_str());
        b.connect(ibuf, DB_OPORT_BUFFER_OUT, divider, prt_ip(3255));
        b.connect(divider, DB_OPORT_REFCLKOUT, mux, prt_ip(name == "a" ? 4697 : 4698));
    }
    b.set_enum(mux, CGA_ENUM_HSSI_CDR_REFCLK_SELECT, 3);
    CDB_ATOM_NODE* rx_buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, "rx_buf");
    CDB_ATOM_NODE* cdr = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
    CDB_ATOM_NODE* deser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, "rx_deser");
    CDB_ATOM_NODE* rx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, "rx_pma");
    CDB_ATOM_NODE* rx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_RX_PCS, "rx_pcs");
    CDB_ATOM_NODE* rx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx_pld");
    b.connect(mux, DB_OPORT_CLKOUT, cdr, prt_ip(3150));
    b.connect(rx_buf, prt_op(5535), cdr, prt_ip(2891));
    b.connect(cdr, prt_op(4266), deser, prt_ip(3073));
    b.connect(deser, prt_op(4194), rx_pma, prt_ip(4802));
    b.connect(rx_pma, prt_op(5818), rx_pcs, prt_ip(4459));
    b.connect(rx_pcs, prt_op(5535), rx_pld, prt_ip(4811));
    b.set_enum(rx_pcs, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    return b.take();
}

}  // namespace

TEST(FtkModuleHssiPortRotation, ReferenceClocksRoutedOntoEachOthersMuxInputsSwapAndReselect) {
    // On the early-silicon part a triplet's divider reaches its own channels' mux input
    // 4698 and, over its IQCLK line, the next triplet's input 4697.
    FTK_TEST_HSSI_STRIP_ENV env("TRV44HC-ES", prt_two_refclk_design());
    env.f.compile().set_on("ftk_module_hssi_debug");
    FTK_MODULE_HSSI* m = env.refresh();
    ASSERT_NE(m, nullptr);
    auto top = [&](const char* leaf) {
        FPP_CELL* cell = nullptr;
        for (FPP_CELL* c : env.f.design()->get_cells(FPP_NULL))
            if (c->name() == leaf) cell = c;
        while (cell != nullptr && cell->parent() != nullptr) cell = cell->parent();
        return cell;
    };
    // The cluster of `leaf` on the location whose block of the leaf's type is at x, y.
    auto place_at = [&](const char* leaf, int x, int y) {
        FPP_CELL* cluster = top(leaf);
        FPP_SYMBOL leaf_type = FPP_NULL;
        for (FPP_CELL* c : env.f.design()->get_cells(FPP_NULL))
            if (c->name() == leaf) leaf_type = c->type();
        for (FPP_LOCATION* loc : env.f.device()->locations(cluster->type()))
            for (const FPP_LOCATION* block : loc->descendants(leaf_type))
                if (block->x() == x && block->y() == y) return fpp_std_place(cluster, loc, false, true);
        return false;
    };
    ASSERT_TRUE(place_at("rx_buf", 0, 5));
    ASSERT_TRUE(place_at("div_a", 0, 4));
    ASSERT_TRUE(place_at("div_b", 0, 1));
    auto driven = [&](const char* src) {
        for (CDB_ATOM_ITERM* iterm : ftk_test_env_atom(FITCC_ENV::get_env(), "cdr_mux")->get_input_terms())
            if (cdb_is_connected(iterm) && iterm->get_source()->get_my_node() == ftk_test_env_atom(FITCC_ENV::get_env(), src))
                return static_cast<int>(iterm->get_port_type());
        return -1;
    };
    ASSERT_EQ(driven("div_a"), 4697);

    m->fixup_netlist_for_clock_input_rotation();
    EXPECT_EQ(driven("div_a"), 4698);
    EXPECT_EQ(driven("div_b"), 4697);
    // The selected divider moved to 4698, and the selection with it.
    int selection = -1;
    cga_current_interface()->get_enum_data(ftk_test_env_atom(FITCC_ENV::get_env(), "cdr_mux"),
                                           CGA_ENUM_HSSI_CDR_REFCLK_SELECT, &selection);
    EXPECT_EQ(selection, 5);
    EXPECT_TRUE(env.f.capture().has_debug_line_containing(
        "Currently un-buffering the following atom  = cdr_mux, it has a total of 2 swaps"));
    EXPECT_TRUE(m->deferred_iterm_swaps().empty());
    EXPECT_FALSE(m->has_mapped_iports());
    EXPECT_TRUE(env.f.capture().internal_errors().empty());
}

namespace {

// A transmit channel whose PLD interface's PCS clock (5877) feeds a PLL reference-clock
// select's transceiver-clock input.
DESIGN* prt_pcs_clock_design() {
    DESIGN_BUILDER b("prt_pcs_clock", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
    CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser");
    CDB_ATOM_NODE* tx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "tx_pcs");
    CDB_ATOM_NODE* tx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, "tx_pld");
    b.set_enum(tx_pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    b.connect(cgb, prt_op(4190), ser, prt_ip(3071));
    b.connect(tx_pld, prt_op(5818), tx_pcs, prt_ip(4459));
    CDB_ATOM_NODE* tx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "tx_pma");
    b.connect(tx_pcs, prt_op(5535), tx_pma, prt_ip(4811));
    b.connect(tx_pma, prt_op(5861), ser, prt_ip(4459));
    CDB_ATOM_NODE* select = b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, "sel");
    b.connect(tx_pld, DB_OPORT_TX_PLD_CLK, select, DB_IPORT_IQTXRXCLK);
    return b.take();
}

}  // namespace

TEST(FtkModuleHssiPortRotation, PcsClockRoutedOutOfAnotherOutputIsReDrivenFromThere) {
    // The strip takes a channel's PCS clock to the clock line only from the PCS-PMA
    // interface's output 5863, so the PLD interface's 5877 leaves the channel there.
    for (bool atom_at_output : {true, false}) {
        SCOPED_TRACE(atom_at_output);
        PRT_FIXTURE t(prt_pcs_clock_design());
        ASSERT_NE(t.m, nullptr);
        ASSERT_TRUE(t.place("ser", 1));
        // The select's PLL group on the first location its clock routes to.
        FPP_CELL* group = t.cell("sel");
        while (group->parent() != nullptr) group = group->parent();
        bool routed = false;
        for (FPP_LOCATION* loc : t.f.device()->locations(group->type())) {
            if (!fpp_std_place(group, loc, false, true)) continue;
            for (const FPP_LINK* link : t.f.design()->links()) {
                const FPP_CELL* top = link->dst();
                while (top->parent() != nullptr) top = top->parent();
                routed = routed || (top == group && fpp_is_link_routed(link));
            }
            if (routed) break;
            fpp_std_unplace(group, loc);
        }
        ASSERT_TRUE(routed);
        const unsigned long long cookie = FITCC_ENV::get_env()->get_design()->get_cookie();
        if (!atom_at_output) {
            // Nothing sits at the output the route takes, and no atom is made for it.
            ASSERT_TRUE(fpp_std_unplace(t.cell("tx_pma"), t.cell("tx_pma")->location()));
            FTK_EXPECT_INTERNAL_ERROR(t.m->fixup_netlist_for_output_port_rotation(),
                                      "FTK_MODULE_HSSI::fixup_netlist_for_link_routing_in_output_port_rotation() "
                                      "does not support creating new atoms when doing output port rotation");
            EXPECT_EQ(t.driven_input("sel", "tx_pld"), std::to_string(DB_IPORT_IQTXRXCLK) + ".0");
            continue;
        }
        t.m->fixup_netlist_for_output_port_rotation();
        EXPECT_EQ(t.driven_input("sel", "tx_pma"), std::to_string(DB_IPORT_IQTXRXCLK) + ".0");
        EXPECT_EQ(t.driven_input("sel", "tx_pld"), "");
        EXPECT_NE(FITCC_ENV::get_env()->get_design()->get_cookie(), cookie);
        EXPECT_EQ(t.debug_with("needs its oterms rotated").size(), 1u);
        const std::vector<std::string> moves = t.debug_with("rotate oterm from atom tx_pld");
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_NE(moves[0].find(std::string("--> atom tx_pma, port ") + DB_OUTPUT_PORT_TYPE_STRING[prt_op(5863)] + " 0"),
                  std::string::npos)
            << moves[0];
        EXPECT_TRUE(t.f.capture().internal_errors().empty());
        // A second pass finds the netlist following the route.
        t.m->fixup_netlist_for_output_port_rotation();
        EXPECT_EQ(t.debug_with("needs its oterms rotated").size(), 1u);
    }
}
