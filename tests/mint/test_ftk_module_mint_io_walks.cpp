/*
 * Builds a small synthetic device graph and checks the module's walks from a clock phase select
 * block and from I/O configuration blocks to the I/O cluster locations they drive. build_device
 * lays out the block types, their ports, the routing elements and the edges between them.
 * IO_WALK_FIXTURE creates the module on that device and hangs DDIO output-enable and delay-chain
 * locations under I/O cluster locations, so that blocks reached by a walk map back to clusters.
 * The tests check the output vectors and the debug lines. They also check the internal errors for
 * an illegal GID, for an output vector that is not empty, and for a configuration block whose
 * output reaches no I/O routing element.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "tests/support/ftk_test_clock_device.h"
#include "tests/support/ftk_test_mint_module.h"

namespace {

using MINT_FIXTURE = FTK_TEST_MINT_MODULE_FIXTURE;
// These are short names for port directions in the port tables below.
constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
constexpr auto OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;

// A clock phase select at (1, 1) driving the clock inputs of two multi-purpose DDIO
// output enables at (3, 1) and (3, 2); I/O configuration blocks at (5, 1), reaching one
// I/O routing element at (5, 2) over two paths and from it the delay chain at (5, 5), at
// (6, 1), whose I/O routing element at (6, 2) leads nowhere, and at (6, 3), which reaches
// no I/O routing element.
DEV_DEVICE* build_device() {
    FTK_TEST_CLOCK_DEVICE device;
    // Output ports attach to IO_WIRE routing elements. The inputs attach to the OE clock-in and
    // delay-chain setting-in elements.
    device.ports = {
        {DEV_ELEMENT_CLK_PHASE_SELECT, {{OUT, DB_OPORT_PHASE_CLKOUT, DEV_ELEMENT_IO_WIRE, 0, 1, true, "clkout"}}},
        {DEV_ELEMENT_MP_DDIO_OE, {{IN, DB_IPORT_CLK, DEV_ELEMENT_MP_DDIO_OE_CLK_IN, 0, 1, true, "clk"}}},
        {DEV_ELEMENT_IO_CONFIG,
         {{OUT, DB_OPORT_OUTPUTDELAYSETTING2, DEV_ELEMENT_IO_WIRE, 0, 1, true, "outputdelaysetting2"}}},
        {DEV_ELEMENT_DELAY_CHAIN, {{IN, DB_IPORT_DATAIN, DEV_ELEMENT_DELAY_CHAIN_SETTING_IN, 0, 1, true, "setting"}}},
    };
    device.blocks = {
        {DEV_ELEMENT_CLK_PHASE_SELECT, 1, 1, 0}, {DEV_ELEMENT_MP_DDIO_OE, 3, 1, 0}, {DEV_ELEMENT_MP_DDIO_OE, 3, 2, 0},
        {DEV_ELEMENT_IO_CONFIG, 5, 1, 0},        {DEV_ELEMENT_IO_CONFIG, 6, 1, 0},  {DEV_ELEMENT_IO_CONFIG, 6, 3, 0},
        {DEV_ELEMENT_DELAY_CHAIN, 5, 5, 0},
    };
    // Routing elements are referred to by their position in this list, as the numbered comments
    // show. The edges below use those positions.
    device.route_elements = {
        {DEV_ELEMENT_IO_WIRE, 1, 1, 0, 0, 0},                // 0 the phase select's output
        {DEV_ELEMENT_MP_DDIO_OE_CLK_IN, 3, 1, 0, 0, 0},      // 1
        {DEV_ELEMENT_MP_DDIO_OE_CLK_IN, 3, 2, 0, 0, 0},      // 2
        {DEV_ELEMENT_IO_WIRE, 5, 1, 0, 0, 0},                // 3 the first configuration block's output
        {DEV_ELEMENT_IO_WIRE, 5, 3, 0, 0, 0},                // 4
        {DEV_ELEMENT_IO_WIRE, 5, 4, 0, 0, 0},                // 5
        {DEV_ELEMENT_IO_RE, 5, 2, 0, 0, 0},                  // 6
        {DEV_ELEMENT_DELAY_CHAIN_SETTING_IN, 5, 5, 0, 0, 0}, // 7
        {DEV_ELEMENT_IO_WIRE, 6, 1, 0, 0, 0},                // 8
        {DEV_ELEMENT_IO_RE, 6, 2, 0, 0, 0},                  // 9
    };
    // Element 0 fans out to both OE clock inputs. Elements 3 to 4 to 6 and 3 to 5 to 6 are two
    // paths to the I/O routing element at (5, 2), which feeds the delay chain input 7. Element 8
    // reaches 9, which has no outgoing edge.
    device.route_edges = {{0, 1}, {0, 2}, {3, 4}, {3, 5}, {4, 6}, {5, 6}, {6, 7}, {8, 9}};
    // One at (7, 1) reaches the I/O routing element at (7, 3) over two paths of exactly
    // the walk's ten edges, and from it the same delay chain.
    device.blocks.push_back({DEV_ELEMENT_IO_CONFIG, 7, 1, 0});
    // start is the position of the (7, 1) wire, and start + 1 is the position of its I/O routing
    // element at (7, 3).
    const int start = static_cast<int>(device.route_elements.size());
    device.route_elements.push_back({DEV_ELEMENT_IO_WIRE, 7, 1, 0, 0, 0});
    device.route_elements.push_back({DEV_ELEMENT_IO_RE, 7, 3, 0, 0, 0});
    // Each path chains nine wires after start and then joins the routing element: 9 + 1 = 10 edges
    // per path. The y of 5 + path and the fifth field i keep every wire distinct.
    for (int path = 0; path < 2; ++path) {
        int previous = start;
        for (int i = 1; i <= 9; ++i) {
            const int next = static_cast<int>(device.route_elements.size());
            device.route_elements.push_back({DEV_ELEMENT_IO_WIRE, 7, 5 + path, 0, i, 0});
            device.route_edges.push_back({previous, next});
            previous = next;
        }
        device.route_edges.push_back({previous, start + 1});
    }
    // The routing element at (7, 3) feeds element 7, the same delay chain input that (5, 2) feeds.
    device.route_edges.push_back({start + 1, 7});
    return device.build();
}

// Returns the placement GID of the element at (x, y) with z 0.
DEV_GLOBAL_ID gid_at(MINT_FIXTURE& f, DEV_ELEMENT_ENUM element, int x, int y) {
    return f.compile.device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_global_id(element, x, y, 0);
}

struct IO_WALK_FIXTURE {
    explicit IO_WALK_FIXTURE(bool debug = false) : f(DEV_FAMILY_TORVIK, build_device()) {
        // The setting is turned on before create_for_device.
        if (debug) f.compile.set_on("ftk_module_mint_debug");
        mint = f.create_for_device();
        first = f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID);
        second = f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID);
        third = f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID);
        // The OE at (3, 1) is placed under the first cluster.
        f.location(mint->MP_DDIO_OE, gid_at(f, DEV_ELEMENT_MP_DDIO_OE, 3, 1), first);
        // A DDIO output enable shared by two clusters.
        FPP_LOCATION* shared = f.location(mint->MP_DDIO_OE, gid_at(f, DEV_ELEMENT_MP_DDIO_OE, 3, 2), second);
        // The OE at (3, 2) is under both second and third, so one reached block maps to two
        // clusters.
        third->add_child(shared);
        chained = f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID);
        // The chained cluster holds the delay chain at (5, 5), which every configuration walk that
        // succeeds ends on.
        f.location(mint->DELAY_CHAIN, gid_at(f, DEV_ELEMENT_DELAY_CHAIN, 5, 5), chained);
    }
    // The GID is returned as unsigned, the type the walk API takes.
    unsigned config(int x, int y) { return static_cast<unsigned>(gid_at(f, DEV_ELEMENT_IO_CONFIG, x, y)); }

    MINT_FIXTURE f;
    FTK_MODULE_MINT* mint = nullptr;
    FPP_LOCATION* first;
    FPP_LOCATION* second;
    FPP_LOCATION* third;
    FPP_LOCATION* chained;
};

}  // namespace

TEST(FtkModuleMintIoWalks, PhaseSelectDrivesTheClustersOfItsDdioOutputEnablesOnce) {
    IO_WALK_FIXTURE w;
    const unsigned cps = static_cast<unsigned>(gid_at(w.f, DEV_ELEMENT_CLK_PHASE_SELECT, 1, 1));
    std::vector<FPP_LOCATION*> io_locs;
    // Calling twice into the same vector still yields each cluster once. The shared OE contributes
    // both of its clusters.
    w.mint->get_io_locations_driven_by_cps(cps, io_locs);
    w.mint->get_io_locations_driven_by_cps(cps, io_locs);
    EXPECT_EQ(io_locs, (std::vector<FPP_LOCATION*>{w.first, w.second, w.third}));
    EXPECT_TRUE(w.f.has_debug_line("CPS GID " + std::to_string(cps) + " NUM RE 1"));
    // -1 cast to unsigned is rejected by the illegal-GID assertion.
    FTK_EXPECT_INTERNAL_ERROR(w.mint->get_io_locations_driven_by_cps(static_cast<unsigned>(-1), io_locs),
                              "cps_gid != DEV_ILLEGAL_GLOBAL_ID");
}

TEST(FtkModuleMintIoWalks, ConfigurationBlockDrivesTheClustersOfItsDelayChain) {
    IO_WALK_FIXTURE w(true);
    std::vector<FPP_LOCATION*> io_locs;
    // Its I/O routing element is reached over two paths and counts once.
    w.mint->get_io_locations_driven_by_io_config(w.config(5, 1), io_locs);
    EXPECT_EQ(io_locs, (std::vector<FPP_LOCATION*>{w.chained}));
    EXPECT_TRUE(w.f.has_debug_line("IO_CONFIG GID=" + std::to_string(w.config(5, 1)) + " is assocated with 1 I/Os"));
    EXPECT_TRUE(w.f.has_debug_line("\t" + w.chained->name()));
    // Reusing a vector that is not empty fails the emptiness assertion.
    FTK_EXPECT_INTERNAL_ERROR(w.mint->get_io_locations_driven_by_io_config(w.config(5, 1), io_locs),
                              "io_cluster_locs.empty()");
    // The walk lists an element reached over two paths at its last hop twice.
    std::vector<FPP_LOCATION*> far;
    w.mint->get_io_locations_driven_by_io_config(w.config(7, 1), far);
    EXPECT_EQ(far, (std::vector<FPP_LOCATION*>{w.chained}));

    // No delay chain: no I/O and no report.
    std::vector<FPP_LOCATION*> none;
    // The routing element at (6, 2) of this block leads nowhere, so the result is empty. The error
    // text names that element's route GID, which is looked up next.
    w.mint->get_io_locations_driven_by_io_config(w.config(6, 1), none);
    EXPECT_TRUE(none.empty());
    const DEV_GLOBAL_ID io_re = w.f.compile.device()->get_die_info()->get_dygr_die_info()->get_route_info()->get_global_id(
        DEV_ELEMENT_IO_RE, 6, 2, 0, 0);
    EXPECT_TRUE(w.f.has_debug_line("MCF Error - Can't find an MCF connection between DEV_ELEMENT_IO_RE (RE GID=" +
                                  std::to_string(static_cast<unsigned>(io_re)) + ") at X6Y2Z0 ) and any delay chains"));
}

TEST(FtkModuleMintIoWalks, ConfigurationBlockWithoutIoRoutingElement) {
    // The same block is run without and with the skip setting, which turns the assertion into a
    // debug line.
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        IO_WALK_FIXTURE w;
        if (skip) w.f.compile.set_on("ftk_module_mint_skip_device_assertions_for_io_config");
        const unsigned gid = w.config(6, 3);
        // The expected text names the configuration block and the route GID of its
        // OUTPUTDELAYSETTING2 output.
        const std::string text = "MCF Error - Couldn't find DEV_ELEMENT_IO_RE in fanout cone from IO_CONFIG (GID=" +
                                 std::to_string(gid) + ") at (RR Node GID=" +
                                 std::to_string(static_cast<unsigned>(w.mint->get_oport_re_gid_from_block_gid(
                                     static_cast<DEV_GLOBAL_ID>(gid), DB_OPORT_OUTPUTDELAYSETTING2))) +
                                 ")";
        std::vector<FPP_LOCATION*> io_locs;
        if (!skip) {
            FTK_EXPECT_INTERNAL_ERROR(w.mint->get_io_locations_driven_by_io_config(gid, io_locs), text);
            // Without the skip setting, the assertion alone is checked.
            continue;
        }
        w.mint->get_io_locations_driven_by_io_config(gid, io_locs);
        // With the skip setting, the walk returns nothing, and the same text appears as a debug
        // line.
        EXPECT_TRUE(io_locs.empty());
        EXPECT_TRUE(w.f.has_debug_line(text));
    }
}
