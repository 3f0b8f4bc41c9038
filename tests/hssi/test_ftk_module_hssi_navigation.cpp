// The Torvik transceiver module's navigation over placer cells and its netlist walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_module_yic.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"

namespace {

using NAV_CELLS = std::vector<FPP_CELL*>;

// Exercises the transceiver module's navigation helpers on a fixture that builds a small netlist,
// refreshes the fit and finds the module among the environment's placement modules. Each test
// makes its own placer cells, links and locations by hand. It then checks how the module follows
// links by port and type, climbs to cluster ancestors, finds pads, names what occupies a location,
// compares input sources, walks netlist paths and chains, orders channel numbers, builds indexed
// port symbols and finds the partition module. A fresh fixture per test keeps cells and links of
// one test out of the others. Internal-error expectations pin the asserted condition text that bad
// input produces.
FPP_SYMBOL nav_sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }

// Turns cells into their names in order, writing "(null)" for a null entry, so EXPECT_EQ compares
// whole lists, order and duplicates included.
std::vector<std::string> nav_names(const NAV_CELLS& cells) {
    std::vector<std::string> names;
    for (const FPP_CELL* cell : cells) names.push_back(cell ? cell->name() : "(null)");
    return names;
}

// Ports of the Torvik 8G transmit PCS, of its bonding chain among them.
constexpr DB_INPUT_PORT_TYPE NAV_PCS_IN_A = static_cast<DB_INPUT_PORT_TYPE>(4459);
constexpr DB_INPUT_PORT_TYPE NAV_PCS_IN_B = static_cast<DB_INPUT_PORT_TYPE>(4544);
constexpr DB_OUTPUT_PORT_TYPE NAV_PCS_OUT_A = static_cast<DB_OUTPUT_PORT_TYPE>(5535);
constexpr DB_OUTPUT_PORT_TYPE NAV_PCS_OUT_B = static_cast<DB_OUTPUT_PORT_TYPE>(5605);
constexpr DB_INPUT_PORT_TYPE NAV_SER_IN = static_cast<DB_INPUT_PORT_TYPE>(4459);

// A transmit path a user's PHY would hold (clock generation block, serializer, PCS-PMA
// interface), PCS blocks driven by like sources, bonding chains and a PLL counter.
DESIGN* nav_design() {
    DESIGN_BUILDER b("nav", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
    // First in the fan-out, but entered by another port.
    CDB_ATOM_NODE* ser2 = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser2");
    CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser");
    CDB_ATOM_NODE* pif = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "pif");
    b.connect(cgb, DB_OPORT_TX_CGB_PCLK, ser2, NAV_SER_IN);
    b.connect(cgb, DB_OPORT_TX_CGB_PCLK, ser, DB_IPORT_DATAIN);
    // cgb to ser to pif is the path the full traversal in NetlistWalksAndChains expects to end on,
    // at pif's DATAIN term.
    b.connect(ser, DB_OPORT_DATAOUT, pif, DB_IPORT_DATAIN);
    // All of these share one atom type. src0 and src1 drive pcs0 and pcs1 through the same output
    // port, while src2 drives pcs1 through another; the source-similarity test compares exactly
    // these pairs.
    for (const char* name : {"src0", "src1", "src2", "pcs0", "pcs1", "pcs_open", "a0", "a1", "a2", "b0", "b1"})
        b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, name);
    b.connect(b.atom("src0"), NAV_PCS_OUT_A, b.atom("pcs0"), NAV_PCS_IN_A);
    b.connect(b.atom("src1"), NAV_PCS_OUT_A, b.atom("pcs1"), NAV_PCS_IN_A);
    b.connect(b.atom("src2"), NAV_PCS_OUT_B, b.atom("pcs1"), NAV_PCS_IN_B);
    // The term on NAV_PCS_IN_A has no driver and serves as the unconnected input in the similarity
    // test; pcs_open also gets no channel number, which the channel-order test expects to raise an
    // internal error.
    b.atom("pcs_open")->create_input_term(NAV_PCS_IN_A);
    // a0 <- a1 <- a2, and a loop b0 <- b1 <- b0.
    b.connect(b.atom("a1"), NAV_PCS_OUT_A, b.atom("a0"), NAV_PCS_IN_A);
    b.connect(b.atom("a2"), NAV_PCS_OUT_A, b.atom("a1"), NAV_PCS_IN_A);
    b.connect(b.atom("b1"), NAV_PCS_OUT_A, b.atom("b0"), NAV_PCS_IN_A);
    b.connect(b.atom("b0"), NAV_PCS_OUT_A, b.atom("b1"), NAV_PCS_IN_A);
    b.set_int(b.atom("pcs0"), CGA_INT_HSSI_CHANNEL_NUMBER, 1);
    // -1 is read back by ftk_hssi_get_channel_number as 0xFFFFFFFF, so pcs1 orders after pcs0 with
    // its 1.
    b.set_int(b.atom("pcs1"), CGA_INT_HSSI_CHANNEL_NUMBER, -1);
    // div0's reference clock output and cnt's divided clock are the two terms the predicates test
    // expects is_cdr_lc_pll_dedicated_clock_source to accept; cgb's clock output is the one it
    // rejects.
    b.connect(b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "div0"), DB_OPORT_REFCLKOUT, b.atom("pcs_open"),
              NAV_PCS_IN_B);
    b.connect(b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "cnt"), DB_OPORT_DIVCLK, b.atom("a0"), NAV_PCS_IN_B);
    return b.take();
}

// The I/O fixture device with the design above and the fit's transceiver module.
struct NAV_FIXTURE {
    // `yic`: the partition module's setting, "" to leave it alone.
    explicit NAV_FIXTURE(const char* yic = "") : f(DEV_FAMILY_TORVIK, {}, nav_design()) {
        // The setting is written before the refresh, so the partition module is found or not
        // according to it; an empty string skips the write.
        if (*yic != '\0') f.compile().set_setting("ftk_periphery_placement_module_yic_enable", yic);
        refreshed = f.refresh();
        // m ends as the last FTK_MODULE_HSSI in the environment's module list, and stays null if
        // there is none, which each test asserts before use.
        for (FPP_MODULE* candidate : FITCC_ENV::get_env()->get_fpp_env()->modules())
            if (FTK_MODULE_HSSI* hssi = dynamic_cast<FTK_MODULE_HSSI*>(candidate)) m = hssi;
    }
    CDB_ATOM_NODE* atom(const char* name) const { return ftk_test_env_atom(FITCC_ENV::get_env(), name); }
    FPP_CELL* cell(const char* type, const std::string& name, FPP_CELL* parent = nullptr) const {
        return ftk_test_add_cell(f.design(), type, name, parent);
    }
    // The payload ties the cell to the netlist atom; this is why the location-name test reports
    // pcs0 rather than the cell's name pcs0~CELL.
    FPP_CELL* atom_cell(const char* type, const char* atom_name, FPP_CELL* parent = nullptr) const {
        FPP_CELL* c = cell(type, std::string(atom_name) + "~CELL", parent);
        c->set_payload(atom(atom_name)->get_id());
        return c;
    }
    // A shareable location lets several cells be placed on it, as bare and bare2 are in the
    // occupancy test; the name is what placement sub-messages report.
    FPP_LOCATION* location(const char* type, const std::string& name, bool shareable = false) const {
        FPP_LOCATION* loc = FPP_LOCATION::create(f.device());
        loc->set_types({nav_sym(type)});
        loc->set_name(name);
        loc->set_shareable(shareable);
        return loc;
    }
    // Placement errors are gathered locally and dropped, so a caller sees only whether the cell
    // was placed.
    static bool place(FPP_CELL* c, FPP_LOCATION* loc) {
        FPP_PLACE_ERRORS errors;
        return fpp_place_cell_at(c, loc, &errors);
    }

    FTK_TEST_IO_DEVICE_FIXTURE f;
    bool refreshed = false;
    FTK_MODULE_HSSI* m = nullptr;
};

}  // namespace

// find_dst_cells appends cells reached by links that leave the given port and land on a cell of
// the given type at the given port; find_src_cells does the same against link direction.
TEST(FtkModuleHssiNavigation, LinkedCellsFollowOnlyTheNamedPortsAndType) {
    NAV_FIXTURE t;
    ASSERT_TRUE(t.refreshed);
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    FPP_CELL* tx0 = t.cell("HSSI_TX_CHANNEL_CLUSTER", "tx0");
    FPP_CELL* tx1 = t.cell("HSSI_TX_CHANNEL_CLUSTER", "tx1");
    FPP_CELL* rx0 = t.cell("HSSI_RX_CHANNEL_CLUSTER", "rx0");
    FPP_CELL* rx1 = t.cell("HSSI_RX_CHANNEL_CLUSTER", "rx1");
    FPP_CELL* other = t.cell("HSSI_TX_ATT_CHANNEL_CLUSTER", "att");
    FPP_LINK::create(tx0, m->OPORT_TX_DUPLEX_OUT, rx1, m->IPORT_RX_DUPLEX_IN, {});
    FPP_LINK::create(tx0, m->OPORT_TX_DUPLEX_OUT, rx0, m->IPORT_TX_DUPLEX_IN, {});  // wrong destination port
    FPP_LINK::create(tx0, m->OPORT_TX_DUPLEX_OUT, other, m->IPORT_RX_DUPLEX_IN, {});  // wrong type
    FPP_LINK::create(rx0, m->OPORT_TX_DUPLEX_OUT, tx0, m->IPORT_RX_DUPLEX_IN, {});  // entering tx0
    FPP_LINK::create(tx1, m->OPORT_TX_DUPLEX_OUT, rx0, m->IPORT_RX_DUPLEX_IN, {});
    FPP_LINK::create(tx1, m->OPORT_TX_DUPLEX_OUT, rx1, m->IPORT_RX_DUPLEX_IN, {});

    // out starts with att to show that the search appends: att stays and only rx1 is added, since
    // tx0's other links end on the wrong port or type.
    NAV_CELLS out{other};
    m->find_dst_cells(tx0, m->OPORT_TX_DUPLEX_OUT, m->HSSI_RX_CHANNEL_CLUSTER, m->IPORT_RX_DUPLEX_IN, out);
    EXPECT_EQ(nav_names(out), (std::vector<std::string>{"att", "rx1"}));
    out.clear();
    // A list is searched cell by cell in its order. tx1 gives rx0 and rx1, then tx0 gives rx1
    // again, and the duplicate is kept.
    m->find_dst_cells(NAV_CELLS{tx1, tx0}, m->OPORT_TX_DUPLEX_OUT, m->HSSI_RX_CHANNEL_CLUSTER, m->IPORT_RX_DUPLEX_IN, out);
    EXPECT_EQ(nav_names(out), (std::vector<std::string>{"rx0", "rx1", "rx1"}));
    out.clear();
    m->find_src_cells(rx1, m->IPORT_RX_DUPLEX_IN, m->HSSI_TX_CHANNEL_CLUSTER, m->OPORT_TX_DUPLEX_OUT, out);
    EXPECT_EQ(nav_names(out), (std::vector<std::string>{"tx0", "tx1"}));
    out.clear();
    // tx0's one link at this port comes from rx0 through the output port asked for, so rx0 is
    // found. rx0's own link there comes from tx1, a transmitter, which the type filter drops.
    m->find_src_cells(NAV_CELLS{tx0, rx0}, m->IPORT_RX_DUPLEX_IN, m->HSSI_RX_CHANNEL_CLUSTER, m->OPORT_TX_DUPLEX_OUT,
                      out);
    EXPECT_EQ(nav_names(out), (std::vector<std::string>{"rx0"}));

    // A null cell and a null port or type symbol each fail an argument check whose condition text
    // is quoted.
    FTK_EXPECT_INTERNAL_ERROR(m->find_dst_cells(nullptr, m->OPORT_TX_DUPLEX_OUT, m->HSSI_RX_CHANNEL_CLUSTER,
                                                m->IPORT_RX_DUPLEX_IN, out),
                              "src_cell != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_dst_cells(tx0, FPP_NULL, m->HSSI_RX_CHANNEL_CLUSTER, m->IPORT_RX_DUPLEX_IN, out),
                              "src_port_type != FPP_NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_dst_cells(tx0, m->OPORT_TX_DUPLEX_OUT, m->HSSI_RX_CHANNEL_CLUSTER, FPP_NULL, out),
                              "dst_cell_type != FPP_NULL && dst_port_type != FPP_NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_src_cells(nullptr, m->IPORT_RX_DUPLEX_IN, m->HSSI_TX_CHANNEL_CLUSTER,
                                                m->OPORT_TX_DUPLEX_OUT, out),
                              "dst_cell != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_src_cells(rx1, FPP_NULL, m->HSSI_TX_CHANNEL_CLUSTER, m->OPORT_TX_DUPLEX_OUT, out),
                              "dst_port_type != FPP_NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_src_cells(rx1, m->IPORT_RX_DUPLEX_IN, FPP_NULL, m->OPORT_TX_DUPLEX_OUT, out),
                              "src_cell_type != FPP_NULL && src_port_type != FPP_NULL");

    // Duplex partners: tx0 has one receiver, tx1 two, rx1 none over the receiver's port.
    EXPECT_EQ(m->find_duplex_cell(tx0), rx1);
    FPP_CELL* lone = t.cell("HSSI_TX_CHANNEL_CLUSTER", "lone");
    EXPECT_EQ(m->find_duplex_cell(lone), nullptr);
    // rx1 finds tx0 only once a link leaves rx1 over the receiver's output port; the
    // transmitter-side links made earlier don't serve the receiver's lookup.
    FPP_LINK::create(rx1, m->OPORT_RX_DUPLEX_OUT, tx0, m->IPORT_TX_DUPLEX_IN, {});
    EXPECT_EQ(m->find_duplex_cell(rx1), tx0);
    EXPECT_EQ(m->find_duplex_cell(t.cell("HSSI_RX_CHANNEL_CLUSTER", "rx_lone")), nullptr);
    // tx1 links to both rx0 and rx1, so there is no unique partner and the lookup raises an
    // internal error rather than choosing one.
    FTK_EXPECT_INTERNAL_ERROR(m->find_duplex_cell(tx1),
                              "Unable to find unique RX from the TX of a duplex channel cell");
    // A second link from rx1's output port, to tx1, makes rx1's partner ambiguous in the same way.
    FPP_LINK::create(rx1, m->OPORT_RX_DUPLEX_OUT, tx1, m->IPORT_TX_DUPLEX_IN, {});
    FTK_EXPECT_INTERNAL_ERROR(m->find_duplex_cell(rx1),
                              "Unable to find unique TX from the RX of a duplex channel cell");
    // att is of neither duplex cluster type asked for, so the quoted type check fails.
    FTK_EXPECT_INTERNAL_ERROR(m->find_duplex_cell(other), "src_cell->type() == HSSI_TX_CHANNEL_CLUSTER");
}

TEST(FtkModuleHssiNavigation, ClusterLookupsAndSingleDescendants) {
    NAV_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    FPP_CELL* cdr = t.cell("CDR_PLL_CHANNEL_CLUSTER", "cdr");
    FPP_CELL* tx = t.cell("HSSI_TX_CHANNEL_CLUSTER", "tx", cdr);
    FPP_CELL* pcs = t.cell("HSSI_8G_TX_PCS", "pcs", tx);
    FPP_CELL* loose = t.cell("HSSI_8G_TX_PCS", "loose");

    // Each input maps to its nearest ancestor of the type, or to itself when it is of that type:
    // pcs and tx both give tx, and loose, having no such ancestor, adds nothing.
    NAV_CELLS clusters;
    m->find_cluster_cells(&clusters, NAV_CELLS{pcs, loose, tx}, m->HSSI_TX_CHANNEL_CLUSTER);
    EXPECT_EQ(nav_names(clusters), (std::vector<std::string>{"tx", "tx"}));
    NAV_CELLS in{pcs};
    // The output list must be non-null and separate from the input list; passing the input list as
    // output is refused.
    FTK_EXPECT_INTERNAL_ERROR(m->find_cluster_cells(&in, in, m->HSSI_TX_CHANNEL_CLUSTER),
                              "cluster_cell_list != NULL && cluster_cell_list != &cell_list");
    FTK_EXPECT_INTERNAL_ERROR(m->find_cluster_cells(nullptr, in, m->HSSI_TX_CHANNEL_CLUSTER),
                              "cluster_cell_list != NULL && cluster_cell_list != &cell_list");

    // Rewrites the list in place, each entry becoming its ancestor of the type; unlike
    // find_cluster_cells, a cell with none, like loose, raises an error.
    NAV_CELLS converted{pcs, tx};
    m->convert_to_cluster_cells(&converted, m->CDR_PLL_CHANNEL_CLUSTER);
    EXPECT_EQ(nav_names(converted), (std::vector<std::string>{"cdr", "cdr"}));
    NAV_CELLS with_loose{pcs, loose};
    FTK_EXPECT_INTERNAL_ERROR(m->convert_to_cluster_cells(&with_loose, m->HSSI_TX_CHANNEL_CLUSTER),
                              "cluster_cell != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->convert_to_cluster_cells(nullptr, m->HSSI_TX_CHANNEL_CLUSTER), "cell_list != NULL");

    // True when some cell's direct parent is a PLL channel cluster, as tx's parent cdr is. pcs
    // sits two levels below cdr and cdr has no parent, so that list is false, and so is an empty
    // one.
    EXPECT_TRUE(m->check_if_any_cell_with_pll_channel_as_parent(NAV_CELLS{loose, tx}));
    EXPECT_FALSE(m->check_if_any_cell_with_pll_channel_as_parent(NAV_CELLS{loose, pcs, cdr}));
    EXPECT_FALSE(m->check_if_any_cell_with_pll_channel_as_parent(NAV_CELLS{}));

    // The lookup searches below any depth, since pcs is two levels under cdr. Having no receiver
    // below cdr fails the size-one check.
    EXPECT_EQ(m->get_single_descendant_cell(cdr, nav_sym("HSSI_8G_TX_PCS")), pcs);
    FTK_EXPECT_INTERNAL_ERROR(m->get_single_descendant_cell(cdr, m->HSSI_RX_CHANNEL_CLUSTER), "cells.size() == 1");
    FPP_CELL* lc = t.cell("LC_PLL_CHANNEL_CLUSTER", "lc");
    // Children are appended after the existing ones, in list order. Moving loose under tx puts two
    // 8G PCS cells below cdr, so the same lookup now fails.
    m->add_children_to_cluster(tx, NAV_CELLS{loose, lc});
    EXPECT_EQ(nav_names(tx->children()), (std::vector<std::string>{"pcs", "loose", "lc"}));
    FTK_EXPECT_INTERNAL_ERROR(m->get_single_descendant_cell(cdr, nav_sym("HSSI_8G_TX_PCS")), "cells.size() == 1");
    FTK_EXPECT_INTERNAL_ERROR(m->add_children_to_cluster(nullptr, NAV_CELLS{loose}), "cluster_cell != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->add_children_to_cluster(tx, NAV_CELLS{nullptr}), "child_cell != NULL");
}

TEST(FtkModuleHssiNavigation, PositivePadAndItsLocationSubMessage) {
    NAV_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    // A pad carrying this requirement counts as negative; the positive pad is the one under the
    // channel that lacks it.
    const FPP_REQUIREMENT negative(nav_sym("NEGATIVE_PAD"), FPP_NULL, 1, 0);
    FPP_CELL* tx = t.cell("HSSI_TX_CHANNEL_CLUSTER", "tx");
    FPP_CELL* n = t.cell("IO_PAD", "tx_n", t.cell("IO_CLUSTER", "tx_io", tx));
    n->add_requirement(negative);
    FPP_CELL* p = t.cell("IO_PAD", "tx_p", tx);
    // tx_p is the only pad under tx without the negative requirement.
    EXPECT_EQ(m->get_positive_io_pad_cell(tx), p);
    FPP_CELL* refclk = t.cell("HSSI_REFCLK_CLUSTER", "refclk");
    t.cell("IO_PAD", "refclk_n", refclk)->add_requirement(negative);
    // refclk has only a negative pad, so the result is null rather than an error.
    EXPECT_EQ(m->get_positive_io_pad_cell(refclk), nullptr);
    // A receiver without pads inside a transmitter cluster or an x8 hard IP.
    FPP_CELL* inner_rx = t.cell("HSSI_RX_CHANNEL_CLUSTER", "inner_rx", tx);
    FPP_CELL* hip = t.cell("HSSI_PCIE_HIP_X8_CLUSTER", "hip");
    FPP_CELL* hip_rx = t.cell("HSSI_RX_ATT_CHANNEL_CLUSTER", "hip_rx", hip);
    EXPECT_EQ(m->get_positive_io_pad_cell(inner_rx), nullptr);
    EXPECT_EQ(m->get_positive_io_pad_cell(hip_rx), nullptr);
    FPP_CELL* lone_rx = t.cell("HSSI_RX_CHANNEL_CLUSTER", "lone_rx");
    const char* const owner_condition =
        "channel_cell->ancestor(HSSI_PCIE_HIP_X8_CLUSTER) || channel_cell->ancestor(HSSI_TX_CHANNEL_CLUSTER)";
    // lone_rx has neither of the two ancestors, so the ownership condition fails instead of
    // returning null.
    FTK_EXPECT_INTERNAL_ERROR(m->get_positive_io_pad_cell(lone_rx), owner_condition);
    // hip itself is not one of the five channel cluster types listed, so the type check rejects
    // it.
    FTK_EXPECT_INTERNAL_ERROR(
        m->get_positive_io_pad_cell(hip),
        "channel_cell->type() == HSSI_TX_CHANNEL_CLUSTER || channel_cell->type() == HSSI_RX_CHANNEL_CLUSTER || "
        "channel_cell->type() == HSSI_TX_ATT_CHANNEL_CLUSTER || channel_cell->type() == HSSI_RX_ATT_CHANNEL_CLUSTER "
        "|| channel_cell->type() == HSSI_REFCLK_CLUSTER");

    // Only a placed cell is reported: the positive pad, or a pad-less channel itself.
    MSG_E msg;
    m->add_io_cell_pad_location_for_cluster_to_msg(&msg, tx);
    m->add_io_cell_pad_location_for_cluster_to_msg(&msg, hip_rx);
    EXPECT_TRUE(msg.sub_messages().empty());
    // Once tx's positive pad and the pad-less hip_rx are placed, each call appends one 178011 info
    // sub-message, in call order, naming the placed cell and the location's name.
    ASSERT_TRUE(NAV_FIXTURE::place(p, t.location("IO_PAD", "PIN_AB7")));
    ASSERT_TRUE(NAV_FIXTURE::place(hip_rx, t.location("HSSI_RX_ATT_CHANNEL_CLUSTER", "HSSIRX_X0_Y3")));
    m->add_io_cell_pad_location_for_cluster_to_msg(&msg, tx);
    m->add_io_cell_pad_location_for_cluster_to_msg(&msg, hip_rx);
    ASSERT_EQ(msg.sub_messages().size(), 2u);
    EXPECT_EQ(msg.sub_messages()[0]->get_number(), 178011u);
    EXPECT_EQ(msg.sub_messages()[0]->get_type(), MSG_POST_TYPE_INFO);
    EXPECT_EQ(msg.sub_messages()[0]->text(), "tx_p was placed into device location PIN_AB7");
    EXPECT_EQ(msg.sub_messages()[1]->text(), "hip_rx was placed into device location HSSIRX_X0_Y3");
    FTK_EXPECT_INTERNAL_ERROR(m->add_io_cell_pad_location_for_cluster_to_msg(&msg, nullptr), "channel_cell != NULL");
}

TEST(FtkModuleHssiNavigation, WhatOccupiesALocationAndWhetherAllIsPlaced) {
    NAV_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    FPP_LOCATION* shared = t.location("HSSI_8G_TX_PCS", "PCS_X1_Y1", true);
    // The routing node sits on the shared location, so name and atom lookups through it report
    // whatever occupies that location.
    FPP_RR_NODE* node = FPP_RR_NODE::create(shared, nav_sym("IPORT_NAV"));
    std::string names;
    m->get_atom_or_cell_names_for_rr_node(node, names);
    EXPECT_EQ(names, "");
    EXPECT_EQ(m->find_any_atom_placed_in_location(shared), nullptr);

    FPP_CELL* bare = t.cell("HSSI_8G_TX_PCS", "bare");
    FPP_CELL* bare2 = t.cell("HSSI_8G_TX_PCS", "bare2");
    ASSERT_TRUE(NAV_FIXTURE::place(bare, shared));
    ASSERT_TRUE(NAV_FIXTURE::place(bare2, shared));
    m->get_atom_or_cell_names_for_rr_node(node, names);
    // Cells without atoms are named by cell name, joined by ", " as bare then bare2; no atom is
    // found, since neither cell carries one.
    EXPECT_EQ(names, "bare, bare2");
    EXPECT_EQ(m->find_any_atom_placed_in_location(shared), nullptr);

    // Atoms of the cell and of the cells below it, by path; cells without atoms leave no name.
    FPP_CELL* pcs = t.atom_cell("HSSI_8G_TX_PCS", "pcs0");
    t.atom_cell("HSSI_8G_TX_PCS", "pcs1", pcs);
    ASSERT_TRUE(NAV_FIXTURE::place(pcs, shared));
    names.clear();
    m->get_atom_or_cell_names_for_rr_node(node, names);
    EXPECT_EQ(names, "pcs0, pcs1");
    // The atom of the placed pcs cell is returned, pcs0, rather than that of its child pcs1.
    EXPECT_EQ(m->find_any_atom_placed_in_location(shared), t.atom("pcs0"));
    FTK_EXPECT_INTERNAL_ERROR(m->find_any_atom_placed_in_location(nullptr), "location != NULL");

    std::string free_names;
    // A node made from the device alone, with no location, gives no names.
    m->get_atom_or_cell_names_for_rr_node(FPP_RR_NODE::create(t.f.device()), free_names);
    EXPECT_EQ(free_names, "");

    // A common interface is a transceiver type on every Torvik device.
    const FPP_SYMBOL common = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_COMMON_INTERFACE);
    ASSERT_TRUE(m->is_hssi_type(common));
    // True while no cell of the common interface type exists, false once an unplaced one does, and
    // true again after it is placed.
    EXPECT_TRUE(m->all_hssi_cells_placed());
    FPP_CELL* ci = t.cell(common.cname(), "ci");
    EXPECT_FALSE(m->all_hssi_cells_placed());
    ASSERT_TRUE(NAV_FIXTURE::place(ci, t.location(common.cname(), "CI_X0_Y0")));
    EXPECT_TRUE(m->all_hssi_cells_placed());
}

TEST(FtkModuleHssiNavigation, SimilarInputSourcesShareOneMergeableLocation) {
    NAV_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    CDB_ATOM_ITERM* in0 = t.atom("pcs0")->get_input_term_by_type(NAV_PCS_IN_A);
    CDB_ATOM_ITERM* in1 = t.atom("pcs1")->get_input_term_by_type(NAV_PCS_IN_A);
    CDB_ATOM_ITERM* other_port = t.atom("pcs1")->get_input_term_by_type(NAV_PCS_IN_B);
    CDB_ATOM_ITERM* open = t.atom("pcs_open")->get_input_term_by_type(NAV_PCS_IN_A);
    ASSERT_NE(open, nullptr);
    // Without cells the sources are never one.
    EXPECT_FALSE(m->check_if_input_sources_are_similar_and_same_location(in0, in1));
    FPP_CELL* src0 = t.atom_cell("HSSI_8G_TX_PCS", "src0");
    FPP_CELL* src1 = t.atom_cell("HSSI_8G_TX_PCS", "src1");
    FPP_CELL* src2 = t.atom_cell("HSSI_8G_TX_PCS", "src2");
    FPP_LOCATION* mergeable = t.location("HSSI_8G_TX_PCS", "PCS_X0_Y0", true);
    // With only src0 placed, src1 has no location, so the pair is still not similar.
    ASSERT_TRUE(NAV_FIXTURE::place(src0, mergeable));
    EXPECT_FALSE(m->check_if_input_sources_are_similar_and_same_location(in0, in1));
    ASSERT_TRUE(NAV_FIXTURE::place(src1, mergeable));
    ASSERT_TRUE(NAV_FIXTURE::place(src2, mergeable));
    // Same atom type, same output port and one shareable location give similar sources in either
    // argument order.
    EXPECT_TRUE(m->check_if_input_sources_are_similar_and_same_location(in0, in1));
    EXPECT_TRUE(m->check_if_input_sources_are_similar_and_same_location(in1, in0));
    // Another output port of a like atom at the same place, an unconnected input, a null term.
    EXPECT_FALSE(m->check_if_input_sources_are_similar_and_same_location(in0, other_port));
    EXPECT_FALSE(m->check_if_input_sources_are_similar_and_same_location(in0, open));
    EXPECT_FALSE(m->check_if_input_sources_are_similar_and_same_location(open, open));
    EXPECT_FALSE(m->check_if_input_sources_are_similar_and_same_location(nullptr, in0));
    // Sources on two locations, or on one that no longer merges.
    src1->unplace();
    // src1 is unplaced and then put on another shareable location, so the two sources no longer
    // share one.
    ASSERT_TRUE(NAV_FIXTURE::place(src1, t.location("HSSI_8G_TX_PCS", "PCS_X0_Y1", true)));
    EXPECT_FALSE(m->check_if_input_sources_are_similar_and_same_location(in0, in1));
    src1->unplace();
    ASSERT_TRUE(NAV_FIXTURE::place(src1, mergeable));
    // Both sources are back on PCS_X0_Y0, but with sharing switched off the location no longer
    // counts as mergeable.
    mergeable->set_shareable(false);
    EXPECT_FALSE(m->check_if_input_sources_are_similar_and_same_location(in0, in1));
}

TEST(FtkModuleHssiNavigation, NetlistWalksAndChains) {
    NAV_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    CDB_ATOM_NODE* cgb = t.atom("cgb");
    CDB_ATOM_NODE* ser = t.atom("ser");
    CDB_ATOM_NODE* pif = t.atom("pif");
    const DEV_ELEMENT_ENUM k_cgb = cgb->get_dev_element_enum();
    const DEV_ELEMENT_ENUM k_ser = ser->get_dev_element_enum();
    const DEV_ELEMENT_ENUM k_pif = pif->get_dev_element_enum();
    // Each step names an element kind, the input port by which the walk enters it and the output
    // port by which it leaves. DB_MAX_INPUT_PORT_TYPE marks a start with no entry port and
    // DB_MAX_OUTPUT_PORT_TYPE the last step; the walk returns the input term it ends on.
    const FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION full[] = {
        {k_cgb, DB_MAX_INPUT_PORT_TYPE, DB_OPORT_TX_CGB_PCLK},
        {k_ser, DB_IPORT_DATAIN, DB_OPORT_DATAOUT},
        {k_pif, DB_IPORT_DATAIN, DB_MAX_OUTPUT_PORT_TYPE},
    };
    // From cgb's clock output, ser2 is passed over because it is entered by NAV_SER_IN. ser is
    // entered by DATAIN, and its DATAOUT then reaches pif's DATAIN.
    EXPECT_EQ(ftk_hssi_traverse_netlist(cgb, full), pif->get_input_term_by_type(DB_IPORT_DATAIN));
    // The serializer has no clock-generation output: that step is passed over.
    const FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION skip[] = {
        {k_cgb, DB_MAX_INPUT_PORT_TYPE, DB_OPORT_TX_CGB_PCLK},
        {k_ser, DB_IPORT_DATAIN, DB_OPORT_TX_CGB_PCLK},
        {k_pif, DB_IPORT_DATAIN, DB_MAX_OUTPUT_PORT_TYPE},
    };
    // The walk ends at the last term reached, ser's DATAIN, instead of failing.
    EXPECT_EQ(ftk_hssi_traverse_netlist(cgb, skip), ser->get_input_term_by_type(DB_IPORT_DATAIN));
    const FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION wrong_port[] = {
        {k_cgb, DB_MAX_INPUT_PORT_TYPE, DB_OPORT_TX_CGB_PCLK},
        {k_ser, DB_IPORT_PMA_CGB_CLKIN, DB_MAX_OUTPUT_PORT_TYPE},
    };
    const FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION ends_at_once[] = {
        {k_cgb, DB_MAX_INPUT_PORT_TYPE, DB_MAX_OUTPUT_PORT_TYPE},
    };
    // No fan-out of cgb enters a serializer on the clock input given, and a single start step
    // reaches no term, so both give null. Starting at ser, whose kind is not the first step's,
    // also gives null.
    EXPECT_EQ(ftk_hssi_traverse_netlist(cgb, wrong_port), nullptr);
    EXPECT_EQ(ftk_hssi_traverse_netlist(cgb, ends_at_once), nullptr);
    EXPECT_EQ(ftk_hssi_traverse_netlist(ser, full), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(ftk_hssi_traverse_netlist(nullptr, full), "atom != NULL");

    // Chains through one port: to the far end, and a loop ends at the atom met again.
    EXPECT_EQ(m->scan_atom_chain_through_iterm(t.atom("a0"), NAV_PCS_IN_A, FPP_NULL, nullptr), t.atom("a2"));
    EXPECT_EQ(m->scan_atom_chain_through_iterm(t.atom("a2"), NAV_PCS_IN_A, FPP_NULL, nullptr), t.atom("a2"));
    EXPECT_EQ(m->scan_atom_chain_through_iterm(t.atom("b0"), NAV_PCS_IN_A, FPP_NULL, nullptr), t.atom("b0"));
    FTK_EXPECT_INTERNAL_ERROR(m->scan_atom_chain_through_iterm(nullptr, NAV_PCS_IN_A, FPP_NULL, nullptr),
                              "Expect valid atom");
    NAV_CELLS clusters;
    // With a cluster type and a list, each chain atom needs its own cell, and a0 has none yet.
    FTK_EXPECT_INTERNAL_ERROR(
        m->scan_atom_chain_through_iterm(t.atom("a0"), NAV_PCS_IN_A, m->HSSI_TX_CHANNEL_CLUSTER, &clusters),
        "Expect PCS atom to have a corresponding FPP_CELL");
    FPP_CELL* ch0 = t.cell("HSSI_TX_CHANNEL_CLUSTER", "ch0");
    FPP_CELL* ch1 = t.cell("HSSI_TX_CHANNEL_CLUSTER", "ch1");
    t.atom_cell("HSSI_8G_TX_PCS", "a0", ch0);
    t.atom_cell("HSSI_8G_TX_PCS", "a1", ch1);
    FPP_CELL* a2 = t.atom_cell("HSSI_8G_TX_PCS", "a2");
    clusters.clear();
    // a2's cell has no transmitter cluster above it, so the ancestor check fails.
    FTK_EXPECT_INTERNAL_ERROR(
        m->scan_atom_chain_through_iterm(t.atom("a0"), NAV_PCS_IN_A, m->HSSI_TX_CHANNEL_CLUSTER, &clusters),
        "Expect PCS atom to have a ancestor FPP_CELL of type HSSI_TX_CHANNEL_CLUSTER");
    FPP_CELL* ch2 = t.cell("HSSI_TX_CHANNEL_CLUSTER", "ch2");
    ch2->add_child(a2);
    clusters.clear();
    // With a2 under ch2, the clusters are collected in chain order a0, a1, a2, giving ch0, ch1,
    // ch2.
    EXPECT_EQ(m->scan_atom_chain_through_iterm(t.atom("a0"), NAV_PCS_IN_A, m->HSSI_TX_CHANNEL_CLUSTER, &clusters),
              t.atom("a2"));
    EXPECT_EQ(nav_names(clusters), (std::vector<std::string>{"ch0", "ch1", "ch2"}));
    t.atom_cell("HSSI_8G_TX_PCS", "b0", ch0);
    t.atom_cell("HSSI_8G_TX_PCS", "b1", ch1);
    clusters.clear();
    // Starting at b1 gives b1's cluster and then b0's, and the loop ends on b1.
    EXPECT_EQ(m->scan_atom_chain_through_iterm(t.atom("b1"), NAV_PCS_IN_A, m->HSSI_TX_CHANNEL_CLUSTER, &clusters),
              t.atom("b1"));
    EXPECT_EQ(nav_names(clusters), (std::vector<std::string>{"ch1", "ch0"}));
}

TEST(FtkModuleHssiNavigation, SmallPredicatesChannelNumbersAndFfpllPortSymbols) {
    NAV_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    const CDB_ATOM_OTERM* refclkout = t.atom("div0")->get_output_term_by_type(DB_OPORT_REFCLKOUT);
    const CDB_ATOM_OTERM* divclk = t.atom("cnt")->get_output_term_by_type(DB_OPORT_DIVCLK);
    const CDB_ATOM_OTERM* pclk = t.atom("cgb")->get_output_term_by_type(DB_OPORT_TX_CGB_PCLK);
    ASSERT_TRUE(refclkout && divclk && pclk);
    EXPECT_TRUE(FTK_MODULE_HSSI::is_cdr_lc_pll_dedicated_clock_source(refclkout));
    EXPECT_TRUE(FTK_MODULE_HSSI::is_cdr_lc_pll_dedicated_clock_source(divclk));
    EXPECT_FALSE(FTK_MODULE_HSSI::is_cdr_lc_pll_dedicated_clock_source(pclk));
    // A null term is not taken as a source.
    EXPECT_FALSE(FTK_MODULE_HSSI::is_cdr_lc_pll_dedicated_clock_source(nullptr));
    // True only when the term's atom is in the list; refclkout belongs to div0.
    EXPECT_TRUE(FTK_MODULE_HSSI::on_any_atom(refclkout, {t.atom("cnt"), t.atom("div0")}));
    EXPECT_FALSE(FTK_MODULE_HSSI::on_any_atom(refclkout, {t.atom("cnt")}));

    // Channel numbers compare as unsigned: 0xFFFFFFFF is the larger.
    CDB_ATOM_NODE* pcs0 = t.atom("pcs0");
    CDB_ATOM_NODE* pcs1 = t.atom("pcs1");
    EXPECT_EQ(ftk_hssi_get_channel_number(pcs1), 0xFFFFFFFFu);
    EXPECT_TRUE(ftk_hssi_less_atom_channel_number(pcs0, pcs1));
    EXPECT_FALSE(ftk_hssi_less_atom_channel_number(pcs1, pcs0));
    // The ordering is strict: an atom is not less than itself.
    EXPECT_FALSE(ftk_hssi_less_atom_channel_number(pcs0, pcs0));
    CDB_ATOM_NODE* open = t.atom("pcs_open");
    // pcs_open has no channel number, so comparing it raises an error that names its atom id.
    FTK_EXPECT_INTERNAL_ERROR(ftk_hssi_less_atom_channel_number(pcs0, open),
                              "Channel number not defined on atom " + std::to_string(open->get_id()));

    const FPP_SYMBOL group = nav_sym("F_PLL_GROUP");
    // The symbol doesn't exist before the first call, so that call creates it; the repeat call
    // returns the same symbol, and the group comes back unchanged as the first member.
    EXPECT_EQ(FPP_SYMBOL::lookup("NAV_CLKENA.IPORT_IN_CLK[2]"), FPP_NULL);
    const auto indexed = m->iport_enum_to_symbol_for_ffpll(nav_sym("NAV_CLKENA"), group, DB_IPORT_IN_CLK, 2, true);
    EXPECT_EQ(indexed.first, group);
    EXPECT_STREQ(indexed.second.cname(), "NAV_CLKENA.IPORT_IN_CLK[2]");
    EXPECT_EQ(m->iport_enum_to_symbol_for_ffpll(nav_sym("NAV_CLKENA"), group, DB_IPORT_IN_CLK, 2, true).second,
              indexed.second);
    // With the flag off, the index 2 is left out of the name.
    EXPECT_STREQ(
        m->iport_enum_to_symbol_for_ffpll(nav_sym("NAV_CLKENA"), FPP_NULL, DB_IPORT_IN_CLK, 2, false).second.cname(),
        "NAV_CLKENA.IPORT_IN_CLK");

}

TEST(FtkModuleHssiNavigation, PartitionModuleOnlyWhenRegistered) {
    {
        // With the setting off no partition module is found; the inner scope ends this fixture
        // before the next one is built.
        NAV_FIXTURE t("off");
        ASSERT_NE(t.m, nullptr);
        EXPECT_EQ(t.m->find_yic_module(), nullptr);
    }
    // With the setting on, the module is found and reports the name FTK_MODULE_YIC.
    NAV_FIXTURE t("on");
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_YIC* yic = t.m->find_yic_module();
    ASSERT_NE(yic, nullptr);
    EXPECT_EQ(yic->name(), "FTK_MODULE_YIC");
}
