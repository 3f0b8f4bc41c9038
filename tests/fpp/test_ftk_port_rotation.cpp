// Port rotators: the crossbar they insert into the periphery device, the rotator
// symbols, and how a route through the crossbar reads back as a permutation.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// Each test builds a small device of its own in `device`. `ports`, `locations` and `iports` gather
// the arguments the rotator factories take, so entry i of each describes the same port. `rotator`
// owns the rotator under test.
class FtkPortRotation : public ::testing::Test {
protected:
    // Creates a fresh location for every port, so each node is named "<location>.<port>", as the
    // expected edge lists show.
    FPP_RR_NODE* port(const std::string& location_name, const char* port_name) {
        FPP_LOCATION* location = FPP_LOCATION::create(&device);
        location->set_name(location_name);
        // x comes from how many locations the device holds at this point, and y is 1 for every
        // port.
        location->set_coordinates(static_cast<int>(device.locations().size()), 1, 0);
        return FPP_RR_NODE::create(location, FPP_SYMBOL::create(port_name, 0));
    }

    // Counters c0..c(n-1) whose outputs feed d0..d(n-1).
    void make_output_group(int n) {
        for (int i = 0; i < n; ++i) {
            // Only the counter locations go into `locations`. The loads d<i> get locations but are
            // never passed to the rotator.
            ports.push_back(port("c" + std::to_string(i), "OUT"));
            locations.push_back(ports.back()->location());
            ports.back()->add_fanout(port("d" + std::to_string(i), "IN"));
        }
    }

    // Inputs of one selector; source s<i> feeds input i unless `fed` says otherwise.
    void make_input_group(const std::vector<bool>& fed) {
        // All inputs share one selector location, so the input rotator receives a single location
        // while `ports` and `iports` get one entry per input.
        FPP_LOCATION* selector = FPP_LOCATION::create(&device);
        selector->set_name("sel");
        locations.push_back(selector);
        for (size_t i = 0; i < fed.size(); ++i) {
            const std::string n = std::to_string(i);
            ports.push_back(FPP_RR_NODE::create(selector, FPP_SYMBOL::create("IN" + n, 0)));
            // An unfed input gets no source node, so it has no fan-in. The rotator then builds no
            // physical node for it, as the input-rotator test checks through physical_ports()[2].
            if (fed[i]) port("s" + n, "OUT")->add_fanout(ports.back());
            // The iport index equals the input's position, which keeps `iports` aligned with
            // `ports`.
            iports.push_back(FTK_ROTATION_IPORT(DB_IPORT_IN_CLK, static_cast<unsigned short>(i)));
        }
    }

    // Yields nullptr if the rotator is not derived from FTK_PORT_ROTATION_UTIL_BASE, so every test
    // that calls base() relies on both factories returning such a subclass.
    FTK_PORT_ROTATION_UTIL_BASE* base() { return dynamic_cast<FTK_PORT_ROTATION_UTIL_BASE*>(rotator.get()); }

    // One line per node of the device, by id: "name>fanout,fanout".
    std::vector<std::string> edges() const {
        // The tests compare this whole vector, so node order (the order of rr_nodes()) and fanout
        // order both matter.
        std::vector<std::string> lines;
        for (const FPP_RR_NODE* node : device.rr_nodes()) {
            std::string line = node->name() + ">";
            // A node with no fanout ends in ">", e.g. "d0.IN>".
            for (size_t k = 0; k < node->fanout().size(); ++k) line += (k ? "," : "") + node->fanout()[k]->name();
            lines.push_back(line);
        }
        return lines;
    }

    // The signal of `source` occupies every node of `path`.
    static void occupy(FPP_RR_NODE* source, const std::vector<FPP_RR_NODE*>& path) {
        // Occupying nodes by hand lets a test set up any route, including ones a router would
        // never produce.
        for (FPP_RR_NODE* node : path) node->occupy(source);
    }

    // Collects the FTK debug lines and messages that the tests read back.
    FTK_TEST_CAPTURE capture{{{"FTK", 4}}};
    FPP_DEVICE device;
    std::vector<FPP_RR_NODE*> ports;
    std::vector<FPP_LOCATION*> locations;
    std::vector<FTK_ROTATION_IPORT> iports;
    // Each reset() destroys the previous rotator before holding the new one.
    std::unique_ptr<FTK_PORT_ROTATION_UTIL> rotator;
};

TEST_F(FtkPortRotation, OutputRotatorBuildsTheCrossbar) {
    make_output_group(3);
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, locations));
    ASSERT_EQ(base()->num_ports(), 3);
    // For n = 3 each counter output now feeds only its own ~phys and ~rot nodes. ~phys takes over
    // the old load and also feeds the one unconnected node, and each ~rot feeds the ~phys of the
    // other two ports. The direct c<i>.OUT to d<i>.IN edge is gone.
    EXPECT_EQ(edges(), (std::vector<std::string>{
                           "c0.OUT>c0.OUT~phys,c0.OUT~rot",
                           "d0.IN>",
                           "c1.OUT>c1.OUT~phys,c1.OUT~rot",
                           "d1.IN>",
                           "c2.OUT>c2.OUT~phys,c2.OUT~rot",
                           "d2.IN>",
                           "c0.OUT~phys>d0.IN,c0.OUT~unconnected",
                           "c0.OUT~rot>c1.OUT~phys,c2.OUT~phys",
                           "c0.OUT~unconnected>",
                           "c1.OUT~phys>d1.IN,c0.OUT~unconnected",
                           "c1.OUT~rot>c0.OUT~phys,c2.OUT~phys",
                           "c2.OUT~phys>d2.IN,c0.OUT~unconnected",
                           "c2.OUT~rot>c0.OUT~phys,c1.OUT~phys",
                       }));
    // An output group gets exactly one unconnected node, created with the first port's ~phys and
    // placed on that port's location.
    FPP_RR_NODE* unconnected = base()->unconnected_rr_node();
    ASSERT_NE(unconnected, nullptr);
    // INT_MAX capacity lets every undriven port of the group end there at once.
    EXPECT_EQ(unconnected->capacity(), INT_MAX);
    EXPECT_EQ(unconnected->port(), FPP_SYMBOL::lookup("UNCONNECTED_PORT"));
    EXPECT_TRUE(unconnected->location()->bbox() == ports[0]->location()->bbox());
    for (int i = 0; i < 3; ++i) {
        // Because the unconnected node is each logical port's default destination, an undriven
        // output still has a route to take.
        EXPECT_EQ(ports[i]->default_dests(), std::vector<FPP_RR_NODE*>{unconnected});
        // Output rotation nodes carry SOURCE_ROTATOR only; input ones carry DEST_ROTATOR.
        EXPECT_TRUE(base()->rotated_ports()[i]->is_marked(FTK_PORT_ROTATION_UTIL::SOURCE_ROTATOR));
        EXPECT_FALSE(base()->rotated_ports()[i]->is_marked(FTK_PORT_ROTATION_UTIL::DEST_ROTATOR));
    }
}

TEST_F(FtkPortRotation, InputRotatorBuildsTheCrossbarAndSkipsAnUnfedPort) {
    make_input_group({true, true, false});
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_input_rotator(ports, locations, iports, nullptr));
    // An input group builds no unconnected node.
    EXPECT_EQ(base()->unconnected_rr_node(), nullptr);
    EXPECT_EQ(base()->physical_ports()[2], nullptr);
    // The crossbar is mirrored here: each ~phys feeds its own input and the ~rot of every other
    // input, and each ~rot feeds only its own input. Input 2 has a ~rot but no ~phys, so nothing
    // of its own feeds it.
    EXPECT_EQ(edges(), (std::vector<std::string>{
                           "sel.IN0>",
                           "s0.OUT>sel.IN0~phys",
                           "sel.IN1>",
                           "s1.OUT>sel.IN1~phys",
                           "sel.IN2>",
                           "sel.IN0~phys>sel.IN0,sel.IN1~rot,sel.IN2~rot",
                           "sel.IN0~rot>sel.IN0",
                           "sel.IN1~phys>sel.IN1,sel.IN0~rot,sel.IN2~rot",
                           "sel.IN1~rot>sel.IN1",
                           "sel.IN2~rot>sel.IN2",
                       }));
    // A physical node carries the default route, since its straight edge into the input is the
    // unrotated connection.
    EXPECT_TRUE(base()->physical_ports()[0]->is_default_route());
    EXPECT_TRUE(base()->rotated_ports()[2]->is_marked(FTK_PORT_ROTATION_UTIL::DEST_ROTATOR));
    EXPECT_FALSE(base()->rotated_ports()[2]->is_marked(FTK_PORT_ROTATION_UTIL::SOURCE_ROTATOR));
}

TEST_F(FtkPortRotation, DegenerateGroups) {
    // No ports: no nodes at all.
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_output_rotator({}, {}));
    EXPECT_EQ(base()->num_ports(), 0);
    EXPECT_EQ(base()->unconnected_rr_node(), nullptr);
    EXPECT_TRUE(device.rr_nodes().empty());
    // An empty group has nothing to check and still passes.
    EXPECT_TRUE(rotator->pre_placement_legality_checks());

    // One port: it can only keep its place.
    make_output_group(1);
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, locations));
    // With a single port there is no other ~phys, so c0.OUT~rot has no fanout at all.
    EXPECT_EQ(edges(), (std::vector<std::string>{"c0.OUT>c0.OUT~phys,c0.OUT~rot", "d0.IN>",
                                                 "c0.OUT~phys>d0.IN,c0.OUT~unconnected", "c0.OUT~rot>",
                                                 "c0.OUT~unconnected>"}));
}

TEST_F(FtkPortRotation, RotatorSymbolsAreCreatedOnceAndReuseExistingOnes) {
    // Both static symbols stay FPP_NULL until something asks for them.
    EXPECT_EQ(FTK_PORT_ROTATION_UTIL::SOURCE_ROTATOR, FPP_NULL);
    EXPECT_EQ(FTK_PORT_ROTATION_UTIL::DEST_ROTATOR, FPP_NULL);
    const FPP_SYMBOL existing = FPP_SYMBOL::create("DEST_ROTATOR", 0);
    // dest_rotator() adopts the symbol already registered under that name instead of making a new
    // one.
    EXPECT_EQ(FTK_PORT_ROTATION_UTIL::dest_rotator(), existing);
    make_output_group(2);
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, locations));
    const FPP_SYMBOL source = FTK_PORT_ROTATION_UTIL::SOURCE_ROTATOR;
    EXPECT_EQ(source, FPP_SYMBOL::lookup("SOURCE_ROTATOR"));
    // A second rotator, here given a null location, must leave both static symbols as they were.
    std::unique_ptr<FTK_PORT_ROTATION_UTIL> second(FTK_PORT_ROTATION_UTIL::create_output_rotator(
        {port("c9", "OUT")}, {nullptr}));
    EXPECT_EQ(FTK_PORT_ROTATION_UTIL::source_rotator(), source);
    EXPECT_EQ(FTK_PORT_ROTATION_UTIL::dest_rotator(), existing);
}

TEST_F(FtkPortRotation, LockingLinksSwitchedOffLeavesRotationNodesUnmarked) {
    // With this option on, rotation nodes get no SOURCE_ROTATOR or DEST_ROTATOR mark.
    cfg_set_on("ftk_disable_port_rotation_locking_links");
    make_output_group(2);
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, locations));
    for (FPP_RR_NODE* rot : base()->rotated_ports()) EXPECT_TRUE(rot->marks().empty());
}

TEST_F(FtkPortRotation, OutputRoutesReadBackAsThePermutation) {
    cfg_set_on("ftk_port_rot_debug");
    make_output_group(3);
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, locations));
    const auto& L = base()->logical_ports();
    const auto& R = base()->rotated_ports();
    const auto& P = base()->physical_ports();

    // L0 crosses via R0 to P1, and L2 goes straight to P2. That leaves P1 and P2 taken before L1
    // is routed.
    occupy(L[0], {L[0], R[0], P[1]});
    occupy(L[2], {L[2], P[2]});
    // An undriven port goes to the unconnected node by default through the real router,
    // which finds only the way across the crossbar free.
    ASSERT_TRUE(fpp_route_default(L[1]));
    // L1 goes L1, R1, P0, then the unconnected node, because L1's own P1 already carries L0.
    ASSERT_TRUE(R[1]->is_source(L[1]));
    EXPECT_EQ(base()->get_physical_idx_of_logical_idx(0), 1);
    // -1 even though the route passes P0: a route that only reaches the unconnected node reads
    // back as unconnected.
    EXPECT_EQ(base()->get_physical_idx_of_logical_idx(1), -1);
    EXPECT_EQ(base()->get_physical_idx_of_logical_idx(2), 2);
    // Node ids follow the order in edges(), so c1.OUT~phys is node 9: six port nodes, then c0's
    // ~phys, ~rot and ~unconnected, then c1.OUT~phys.
    EXPECT_EQ(capture.debug_texts("FTK"),
              (std::vector<std::string>{
                  "Por rot: logical port 0 (node 0 - c0.OUT) is rotated to index 1 (node 9 - c1.OUT~phys)",
                  "Por rot: logical port 1 (node 2 - c1.OUT) is unconnected",
                  "Por rot: logical port 2 (node 4 - c2.OUT) is not rotated",
              }));
}

TEST_F(FtkPortRotation, OutputRoutesThatContradictTheGraphAreInternalErrors) {
    make_output_group(3);
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, locations));
    const auto& L = base()->logical_ports();
    const auto& R = base()->rotated_ports();
    const auto& P = base()->physical_ports();
    // One signal on two physical nodes, P1 and P2, cannot map to a single index.
    occupy(L[0], {R[0], P[1], P[2]});
    EXPECT_TRUE(FTK_EXPECT_INTERNAL_ERROR(base()->get_physical_idx_of_logical_idx(0),
                                          "inconsistent output port rotation results")
                    .has_value());
    // A port with no route at all fails because its own physical node does not carry it.
    EXPECT_TRUE(FTK_EXPECT_INTERNAL_ERROR(base()->get_physical_idx_of_logical_idx(1),
                                          "m_physical_ports[log_idx]->is_source(log_port)")
                    .has_value());
    // Without debug no "Por rot:" line; the inconsistency still dumps the three locations.
    const std::vector<std::string> lines = capture.debug_texts("FTK");
    // The three dumped lines name c0, c1 and c2 in order.
    ASSERT_EQ(lines.size(), 3u);
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_NE(lines[k].find("c" + std::to_string(k)), std::string::npos) << lines[k];
        EXPECT_EQ(lines[k].find("Por rot:"), std::string::npos) << lines[k];
    }
}

TEST_F(FtkPortRotation, InputRoutesReadBackAsThePermutation) {
    cfg_set_on("ftk_port_rot_debug");
    make_input_group({true, true, false});
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_input_rotator(ports, locations, iports, nullptr));
    const auto& L = base()->logical_ports();
    const auto& R = base()->rotated_ports();
    const auto& P = base()->physical_ports();
    FPP_RR_NODE* s0 = P[0]->fanin()[0];
    FPP_RR_NODE* s1 = P[1]->fanin()[0];

    // s0 enters at P0 and crosses via R2 into L2, so logical 2 reads back as physical 0.
    occupy(s0, {s0, P[0], R[2], L[2]});
    occupy(s1, {s1, P[1], L[1]});
    EXPECT_EQ(base()->get_physical_idx_of_logical_idx(2), 0);
    EXPECT_EQ(base()->get_physical_idx_of_logical_idx(1), 1);
    // L0 holds no signal, so it reads back -1.
    EXPECT_EQ(base()->get_physical_idx_of_logical_idx(0), -1);
    EXPECT_EQ(capture.debug_texts("FTK").back(), "Por rot: logical port 0 (node 0 - sel.IN0) is unconnected");
}

TEST_F(FtkPortRotation, InputRoutesThatContradictTheGraphAreInternalErrors) {
    make_input_group({true, true, false});
    rotator.reset(FTK_PORT_ROTATION_UTIL::create_input_rotator(ports, locations, iports, nullptr));
    const auto& L = base()->logical_ports();
    const auto& R = base()->rotated_ports();
    const auto& P = base()->physical_ports();
    FPP_RR_NODE* s0 = P[0]->fanin()[0];
    FPP_RR_NODE* s1 = P[1]->fanin()[0];

    // Port 0 keeps its place while another signal holds its rotation node.
    occupy(s0, {P[0], L[0]});
    // L0 is reached straight through P0, which requires R0 to be empty, but s1 holds it.
    R[0]->occupy(s1);
    EXPECT_TRUE(FTK_EXPECT_INTERNAL_ERROR(base()->get_physical_idx_of_logical_idx(0),
                                          "m_rotated_ports[log_idx]->get_occupancy() == 0")
                    .has_value());
    // The unfed port has no physical node to keep its place through.
    L[2]->occupy(s1);
    // Occupations are cumulative across the steps of this test. L2 is held by s1, but no physical
    // node exists for index 2 to carry s1.
    EXPECT_TRUE(FTK_EXPECT_INTERNAL_ERROR(base()->get_physical_idx_of_logical_idx(2),
                                          "m_physical_ports[log_idx]->is_source(src)")
                    .has_value());
    // One signal reaching two physical ports of one logical port.
    occupy(s0, {R[1], L[1], P[1]});
    // s0 already holds P0 from the first step, so L1 now sees s0 both through R1 from P0 and
    // straight through P1.
    EXPECT_TRUE(FTK_EXPECT_INTERNAL_ERROR(base()->get_physical_idx_of_logical_idx(1),
                                          "inconsistent input port rotation results")
                    .has_value());
}

TEST_F(FtkPortRotation, ConstructorsCheckTheirVectorSizes) {
    make_output_group(2);
    // The output rotator needs one location per port; here two ports get one location.
    EXPECT_TRUE(FTK_EXPECT_INTERNAL_ERROR(FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, {locations[0]}),
                                          "m_logical_ports.size() == m_locations.size()")
                    .has_value());
    // The input rotator needs one iport per port. Cutting `iports` to one entry against two ports
    // trips that check.
    iports.resize(1);
    EXPECT_TRUE(FTK_EXPECT_INTERNAL_ERROR(FTK_PORT_ROTATION_UTIL::create_input_rotator(ports, {nullptr}, iports,
                                                                                       nullptr),
                                          "m_logical_ports.size() == m_iports.size()")
                    .has_value());
}

}  // namespace
