// Port rotators applying what the periphery placer routed: output cells moving to the
// physical port their net took, input connections moving to another input port, and
// pre-placed cells keeping their port.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cfg/cfg.h"
#include "host/design/design_builder.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_module.h"

namespace {

// The source tag that lock_atom attaches to the location constraint it adds.
constexpr FMAIN_CONSTRAINT_SOURCE s_source(0x40000000u, 0);

// Counters ca, cb, cc driving da, db; a clock input feeding port 0 of a clock buffer
// whose port 2 is tied to GND.
DESIGN* rotation_design() {
    DESIGN_BUILDER b("rot", DEV_FAMILY_TORVIK);
    // The five flip-flops take the names the fixture's cells use: ca, cb and cc sit on counter
    // locations, da and db on destinations.
    for (const char* name : {"ca", "cb", "cc", "da", "db"}) b.add_atom(CDB_ATOM_BASIC_FF, name);
    CDB_ATOM_NODE* clk = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "clk~input");
    CDB_ATOM_NODE* buf = b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "clkbuf");
    b.connect(clk, DB_OPORT_BUFFER_OUT, 0, buf, DB_IPORT_IN_CLK, 0, false);
    // This GND tie on port 2 is the one the input rotation test sees moved to port 0.
    b.tie_to_gnd(buf, DB_IPORT_IN_CLK, 2);
    return b.take();
}

FPP_LOCATION* make_location(FPP_DEVICE* device, const std::string& name, const char* type, int x, int y) {
    FPP_LOCATION* location = FPP_LOCATION::create(device);
    location->set_name(name);
    // The type symbol uses the same names the fixture description gives its cells: CNT, DST, SRC
    // and SEL.
    location->set_types({ftk_test_symbol(type)});
    location->set_coordinates(x, y, 0);
    return location;
}

// Global because the input rotator receives a plain function pointer. Each RotationFixture
// constructor clears it.
std::vector<std::pair<AMM_CONNECTION, AMM_CONNECTION>> s_callbacks;

// Stores each reported pair in call order as (old connection, new connection).
void record_rotation(const AMM_CONNECTION& old_connection, const AMM_CONNECTION& new_connection) {
    s_callbacks.emplace_back(old_connection, new_connection);
}

// Three counter locations cnt<i> whose OUT feeds dst<i>.IN, behind an output rotator,
// or three sources src<i> feeding input i of one selector, behind an input rotator.
class RotationFixture {
public:
    // m_fixture builds the device, and with it the rotator inside device_stage, before the body
    // runs. The periphery placement singleton and its atom-mod utility are set up after that, and
    // the destructor tears them down in reverse.
    explicit RotationFixture(bool output) : m_fixture(DEV_FAMILY_TORVIK, desc(output), rotation_design()) {
        s_callbacks.clear();
        EXPECT_TRUE(m_fixture.refresh());
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
        util->setup_atom_mod_util();
    }
    ~RotationFixture() {
        util->destroy_atom_mod_util();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }

    FTK_TEST_CAPTURE& capture() { return m_fixture.capture(); }
    FTK_TEST_MODULE* module() const { return m_fixture.module(); }
    FPP_CELL* cell(const char* name) const { return module()->cell(name); }
    CDB_ATOM_NODE* atom(const char* name) const { return module()->atom(name); }
    FPP_DESIGN* design() const { return m_fixture.design(); }
    FPP_DEVICE* device() const { return m_fixture.device(); }
    // Linear search by name, returning nullptr when no location matches.
    FPP_LOCATION* location(const std::string& name) const {
        for (FPP_LOCATION* location : device()->locations())
            if (location->name() == name) return location;
        return nullptr;
    }
    FTK_PORT_ROTATION_UTIL_BASE* base() const { return dynamic_cast<FTK_PORT_ROTATION_UTIL_BASE*>(rotator.get()); }

    bool place(const char* cell_name, const std::string& location_name) {
        return fpp_std_place(cell(cell_name), location(location_name), false, false);
    }
    // The placer may put the cell only there.
    void constrain(const char* cell_name, const std::string& location_name) {
        // A region limited to this one location, so the placer may put the cell nowhere else.
        cell(cell_name)->set_region_constraint(new FPP_REGION_CONSTRAINT(location(location_name), nullptr, cell_name));
    }
    // After this call the rotator's nodes hold the routes the placer chose, which is what the
    // tests read back.
    bool place_design() { return fpp_std_place(design(), device(), true); }

    // Locks the atom to one device block, as a user's assignment would; the block's name.
    std::string lock_atom(const char* name) {
        const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
        const DYGR_DIE_INFO* die_info = dev_device->get_die_info()->get_dygr_die_info();
        const DEV_GLOBAL_ID gid = die_info->get_place_info()->get_global_id(DEV_ELEMENT_IO, 0);
        const FMAIN_LOCATION_CONSTRAINT constraint = FTK_MODULE::find_location_constraint_from_gid(gid);
        // The atom id is narrowed to int for add_atom_location_constraint.
        m_fixture.env()->get_design()->add_atom_location_constraint(static_cast<int>(atom(name)->get_id()),
                                                                    constraint, s_source);
        return die_info->get_name(gid);
    }

    std::string cell_at(const std::string& location_name) const {
        const std::vector<FPP_CELL*>& cells = location(location_name)->get_cells();
        // Only the first cell of the location counts; an empty location gives "".
        return cells.empty() ? "" : cells.front()->name();
    }

    std::unique_ptr<FTK_PORT_ROTATION_UTIL> rotator;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = nullptr;

private:
    FTK_TEST_MODULE_DESC desc(bool output) {
        FTK_TEST_MODULE_DESC d;
        if (output) {
            // cc gets no link, so its output port drives nothing.
            d.cells = {{"ca", "CNT", true, ""}, {"cb", "CNT", true, ""}, {"cc", "CNT", true, ""},
                       {"da", "DST", true, ""}, {"db", "DST", true, ""}};
            d.links = {{"ca", "OUT", "da", "IN"}, {"cb", "OUT", "db", "IN"}};
        } else {
            // The source is linked to IN0, so logically the clock enters port 0.
            d.cells = {{"clk~input", "SRC", true, ""}, {"clkbuf", "SEL", true, ""}};
            d.links = {{"clk~input", "OUT", "clkbuf", "IN0"}};
        }
        // Captures `this` so the rotator built while the fixture makes its device ends up in
        // `rotator`.
        d.device_stage = [this, output](FTK_TEST_MODULE& module) {
            FPP_DEVICE* device = module.m_fpp_device;
            std::vector<FPP_RR_NODE*> ports;
            std::vector<FPP_LOCATION*> locations;
            if (output) {
                for (int i = 0; i < 3; ++i) {
                    const std::string n = std::to_string(i);
                    // Column i holds cnt<i> at y 1 and dst<i> at y 2, and cnt<i>.OUT feeds only
                    // dst<i>.IN.
                    FPP_LOCATION* counter = make_location(device, "cnt" + n, "CNT", i, 1);
                    FPP_LOCATION* dest = make_location(device, "dst" + n, "DST", i, 2);
                    ports.push_back(FPP_RR_NODE::create(counter, ftk_test_symbol("OUT")));
                    ports.back()->add_fanout(FPP_RR_NODE::create(dest, ftk_test_symbol("IN")));
                    locations.push_back(counter);
                }
                rotator.reset(FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, locations));
            } else {
                FPP_LOCATION* selector = make_location(device, "sel", "SEL", 0, 1);
                std::vector<FTK_ROTATION_IPORT> iports;
                for (int i = 0; i < 3; ++i) {
                    const std::string n = std::to_string(i);
                    ports.push_back(FPP_RR_NODE::create(selector, ftk_test_symbol("IN" + n)));
                    FPP_LOCATION* source = make_location(device, "src" + n, "SRC", i, 0);
                    // src<i> at (i, 0) feeds only input i, so a source placed on src2 can reach
                    // input 0 only across the crossbar.
                    FPP_RR_NODE::create(source, ftk_test_symbol("OUT"))->add_fanout(ports.back());
                    iports.emplace_back(DB_IPORT_IN_CLK, static_cast<unsigned short>(i));
                }
                // Only the input rotator gets the callback; output rotation moves cells instead of
                // connections.
                rotator.reset(FTK_PORT_ROTATION_UTIL::create_input_rotator(ports, {selector}, iports,
                                                                           &record_rotation));
            }
            return true;
        };
        return d;
    }

    FTK_TEST_MODULE_FIXTURE m_fixture;
};

// Every driven input is in its source's fan-out, and every fan-out names its source.
void expect_netlist_consistent(FITCC_DESIGN* design) {
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source();
            if (source == nullptr) continue;
            EXPECT_TRUE(iterm->is_marked_connected());
            bool found = false;
            // Walks the whole fan-out list rather than stopping at the first match.
            for (const CDB_ATOM_ITERM* f = source->get_first_fanout(); f != nullptr; f = f->get_next_fanout())
                found = found || f == iterm;
            EXPECT_TRUE(found) << "input of atom " << id << " missing from its source's fan-out";
        }
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms())
            for (const CDB_ATOM_ITERM* f = oterm->get_first_fanout(); f != nullptr; f = f->get_next_fanout())
                EXPECT_EQ(f->get_source(), oterm);
    }
}

}  // namespace

// Worked case: da may only sit on dst1, which only P1 reaches, so ca's port L0 must cross via R0
// to P1. Likewise db on dst0 forces L1 via R1 to P0.
TEST(FtkPortRotationApply, SwappedOutputPortsMoveBothCells) {
    RotationFixture f(true);
    ASSERT_TRUE(f.place("ca", "cnt0"));
    ASSERT_TRUE(f.place("cb", "cnt1"));
    ASSERT_TRUE(f.place("cc", "cnt2"));
    // Each load may only sit where the other counter's physical port reaches.
    f.constrain("da", "dst1");
    f.constrain("db", "dst0");
    ASSERT_TRUE(f.place_design());
    const auto& L = f.base()->logical_ports();
    const auto& R = f.base()->rotated_ports();
    const auto& P = f.base()->physical_ports();
    // These asserts confirm the routes cross as described before any rotation is applied.
    ASSERT_TRUE(R[0]->is_source(L[0]) && P[1]->is_source(L[0]));
    ASSERT_TRUE(R[1]->is_source(L[1]) && P[0]->is_source(L[1]));

    f.capture().clear_debug_lines();
    bool changed = false;
    // Applying the routes swaps the counters: ca goes to cnt1 and cb to cnt0.
    EXPECT_TRUE(f.rotator->process_routing(changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.cell_at("cnt0"), "cb");
    EXPECT_EQ(f.cell_at("cnt1"), "ca");
    // The port that drove nothing got its cell back on the one free location.
    EXPECT_EQ(f.cell_at("cnt2"), "cc");
    for (int i = 0; i < 3; ++i) {
        // Once applied, each rotation node is emptied and closed with cost INT_MAX.
        EXPECT_EQ(R[i]->get_occupancy(), 0);
        EXPECT_EQ(R[i]->cost(), INT_MAX);
    }
    // The logical nodes belong to locations, not cells, so L1 at cnt1 now carries ca straight
    // through P1 to dst1.
    EXPECT_TRUE(P[1]->is_source(L[1]));
    EXPECT_TRUE(P[0]->is_source(L[0]));
    EXPECT_TRUE(f.location("dst1")->rr_nodes().front()->is_source(L[1]));

    const int ca = f.cell("ca")->id();
    const int cb = f.cell("cb")->id();
    const int cc = f.cell("cc")->id();
    const int loc0 = f.location("cnt0")->id();
    const int loc1 = f.location("cnt1")->id();
    const int loc2 = f.location("cnt2")->id();
    // Builds expected lines from cell and location ids, which vary from run to run.
    auto line = [](const char* format, auto... args) {
        char buffer[256];
        snprintf(buffer, sizeof buffer, format, args...);
        return std::string(buffer);
    };
    EXPECT_EQ(f.capture().debug_texts("FTK"),
              (std::vector<std::string>{
                  "Rotating the following set of output cells:",
                  line("   From idx 0 to 1 (location %d to %d, or cnt0 to cnt1):", loc0, loc1),
                  line("      Cell %d: ca", ca),
                  line("   From idx 1 to 0 (location %d to %d, or cnt1 to cnt0):", loc1, loc0),
                  line("      Cell %d: cb", cb),
                  line("   Moving unlinked cell idx %d or cc (location %d or cnt2) out of the way", cc, loc2),
                  line("   Moved unlinked cell idx %d or cc(location %d or cnt2) to ", cc, loc2),
              }));
}

// Every load is reachable straight from its counter, so no route needs the crossbar.
TEST(FtkPortRotationApply, OutputPortsThatKeepTheirPlaceChangeNothing) {
    RotationFixture f(true);
    ASSERT_TRUE(f.place("ca", "cnt0"));
    f.constrain("da", "dst0");
    f.constrain("cb", "cnt1");
    f.constrain("db", "dst1");
    ASSERT_TRUE(f.place_design());
    bool changed = false;
    EXPECT_TRUE(f.rotator->process_routing(changed));
    // changed stays false, yet the rotation nodes are still closed afterwards.
    EXPECT_FALSE(changed);
    EXPECT_EQ(f.cell_at("cnt0"), "ca");
    EXPECT_EQ(f.cell("ca")->location(), f.location("cnt0"));
    for (FPP_RR_NODE* rot : f.base()->rotated_ports()) EXPECT_EQ(rot->cost(), INT_MAX);
    EXPECT_TRUE(f.base()->physical_ports()[0]->is_source(f.base()->logical_ports()[0]));
}

TEST(FtkPortRotationApply, PrePlacedCellClosesItsRotationNode) {
    RotationFixture f(true);
    ASSERT_TRUE(f.place("ca", "cnt0"));
    f.capture().clear_debug_lines();
    // Closes the rotation node of any counter that already holds a cell.
    EXPECT_TRUE(f.rotator->pre_placement_legality_checks());
    FPP_RR_NODE* rot = f.base()->rotated_ports()[0];
    EXPECT_EQ(f.capture().debug_texts("FTK"),
              std::vector<std::string>{"Port rotation: disabling RR node " + std::to_string(rot->id()) +
                                       " (cnt0.OUT~rot) due to presence of CNT " +
                                       std::to_string(f.cell("ca")->id()) + " (ca)"});
    EXPECT_EQ(f.cell_at("cnt0"), "ca");
    // Only cnt0's rotation node is closed; the others keep cost 1.
    EXPECT_EQ(rot->cost(), INT_MAX);
    EXPECT_EQ(f.base()->rotated_ports()[1]->cost(), 1);
    // The load now cannot be reached across the crossbar.
    f.constrain("da", "dst1");
    // da on dst1 needs L0 to cross via R0, which is now closed, so placement fails.
    EXPECT_FALSE(f.place_design());
}

TEST(FtkPortRotationApply, LockingNodesSwitchedOffLeavesPrePlacedCellsAlone) {
    cfg_set_on("ftk_disable_port_rotation_locking_nodes");
    RotationFixture f(true);
    ASSERT_TRUE(f.place("ca", "cnt0"));
    f.capture().clear_debug_lines();
    EXPECT_TRUE(f.rotator->pre_placement_legality_checks());
    // With locking nodes off, nothing is closed and nothing is logged.
    EXPECT_TRUE(f.capture().debug_texts("FTK").empty());
    EXPECT_EQ(f.base()->rotated_ports()[0]->cost(), 1);
    f.constrain("da", "dst1");
    EXPECT_TRUE(f.place_design());
}

// A moved cell that its region keeps where it was: with an exact location assignment on
// its atom the user hears which one; without, the placer's own explanation stands.
TEST(FtkPortRotationApply, MovedCellThatCannotBePlacedFailsTheRotation) {
    // Runs twice, once with ca locked to a device block and once without.
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked atom" : "unlocked atom");
        RotationFixture f(true);
        const std::string block = locked ? f.lock_atom("ca") : "";
        ASSERT_TRUE(f.place("ca", "cnt0"));
        ASSERT_TRUE(f.place("cb", "cnt1"));
        // ca must stay on cnt0, while da on dst1 forces its route to P1, so applying the rotation
        // needs ca on cnt1.
        f.constrain("ca", "cnt0");
        f.constrain("da", "dst1");
        f.constrain("db", "dst0");
        ASSERT_TRUE(f.place_design());
        f.capture().clear_debug_lines();
        const size_t messages_before = f.capture().records().size();

        bool changed = false;
        // Fails but still reports a change, because cb has already been moved to cnt0.
        EXPECT_FALSE(f.rotator->process_routing(changed));
        EXPECT_TRUE(changed);
        // Message 184039 is issued only when the atom has an exact location assignment.
        const std::vector<MSG_RECORD> rejections = f.capture().records_with_number(184039);
        if (locked) {
            ASSERT_EQ(rejections.size(), 1u);
            EXPECT_EQ(rejections[0].text, "Could not place cell ca at cnt1 due to a location constraint to " + block);
        } else {
            EXPECT_TRUE(rejections.empty());
            EXPECT_GT(f.capture().records().size(), messages_before);
        }
        EXPECT_TRUE(f.capture().has_debug_line_containing("Error: couldn't place cell " +
                                                          std::to_string(f.cell("ca")->id()) + " at " +
                                                          std::to_string(f.location("cnt1")->id()) + " (cnt1 <- ca)"));
        // ca is left unplaced after the failed move.
        EXPECT_EQ(f.cell("ca")->location(), nullptr);
        EXPECT_EQ(f.cell_at("cnt0"), "cb");
    }
}

TEST(FtkPortRotationApply, OutputRotationErrorDescribesTheCell) {
    RotationFixture f(true);
    ASSERT_TRUE(f.place("ca", "cnt0"));
    const auto& L = f.base()->logical_ports();
    const auto& R = f.base()->rotated_ports();
    const auto& P = f.base()->physical_ports();
    // L0 on R0, P1 and P2 means two target locations for one output cell.
    for (FPP_RR_NODE* node : {R[0], P[1], P[2]}) node->occupy(L[0]);
    const int ca = f.cell("ca")->id();
    EXPECT_TRUE(FTK_EXPECT_INTERNAL_ERROR(f.base()->get_physical_idx_of_logical_idx(0),
                                          "inconsistent output port rotation results")
                    .has_value());
    const std::string loc0 = std::to_string(f.location("cnt0")->id());
    EXPECT_TRUE(f.capture().has_debug_line_containing(
        "Error: output port cell " + std::to_string(ca) + " wants to move from " + loc0 + " to both " +
        std::to_string(f.location("cnt1")->id()) + " and " + std::to_string(f.location("cnt2")->id()) +
        " (ca: from cnt0 to cnt1 and cnt2)"));
    // "of 1: ca" lists the cells found on the source location.
    EXPECT_TRUE(f.capture().has_debug_line_containing("   Source node is " + std::to_string(L[0]->id()) +
                                                      " (cnt0.OUT), location " + loc0 + " (cnt0) and cell " +
                                                      std::to_string(ca) + " (of 1: ca)"));
}

// Worked case: clk~input on src2 enters P2, crosses via R0 and reaches logical input 0, so the
// clock connection moves from port 0 to port 2.
TEST(FtkPortRotationApply, InputRotationMovesTheConnectionAndTheGroundTie) {
    RotationFixture f(false);
    // The source sits where only input 2 is fed, so its route crosses to input 0.
    f.constrain("clk~input", "src2");
    ASSERT_TRUE(f.place_design());
    const auto& R = f.base()->rotated_ports();
    // The route uses R0, proving it crossed.
    ASSERT_TRUE(R[0]->get_occupancy() == 1);

    CDB_ATOM_NODE* buf = f.atom("clkbuf");
    CDB_ATOM_NODE* clk = f.atom("clk~input");
    f.capture().clear_debug_lines();
    bool changed = false;
    EXPECT_TRUE(f.rotator->process_routing(changed));
    EXPECT_TRUE(changed);

    const CDB_ATOM_ITERM* in0 = buf->get_input_term_by_type(DB_IPORT_IN_CLK, 0);
    const CDB_ATOM_ITERM* in2 = buf->get_input_term_by_type(DB_IPORT_IN_CLK, 2);
    ASSERT_NE(in0, nullptr);
    ASSERT_NE(in2, nullptr);
    // The GND tie that was on port 2 swaps into port 0.
    EXPECT_TRUE(in0->is_logical_gnd());
    ASSERT_NE(in2->get_source(), nullptr);
    EXPECT_EQ(in2->get_source()->get_my_node(), clk);
    expect_netlist_consistent(f.module()->m_fitcc_design);

    // The callback runs once for each moved connection: first the clock from index 0 to 2, then
    // the tie, which has no source atom, from 2 to 0.
    ASSERT_EQ(s_callbacks.size(), 2u);
    EXPECT_EQ(s_callbacks[0].first.src_atom, clk);
    EXPECT_EQ(s_callbacks[0].first.dst_port_index, 0);
    EXPECT_EQ(s_callbacks[0].second.src_atom, clk);
    EXPECT_EQ(s_callbacks[0].second.dst_port_index, 2);
    EXPECT_EQ(s_callbacks[1].first.src_atom, nullptr);
    EXPECT_TRUE(s_callbacks[1].first.inverted);
    EXPECT_EQ(s_callbacks[1].first.dst_port_index, 2);
    EXPECT_EQ(s_callbacks[1].second.dst_port_index, 0);
    EXPECT_EQ(s_callbacks[1].second.dst_atom, buf);

    // After input rotation every rotation node ends at cost 100, where output rotation left
    // INT_MAX.
    for (FPP_RR_NODE* rot : R) EXPECT_EQ(rot->cost(), 100);
    const std::vector<std::string> lines = f.capture().debug_texts("FTK");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "The following rotations:");
    EXPECT_EQ(lines[1], "   IPORT_IN_CLK:0 to IPORT_IN_CLK:2");
    EXPECT_EQ(lines[2], "apply to the following atoms:");
    // The atom line names the device family's primitive, torvik_phy_clkbuf.
    EXPECT_EQ(lines[3], "   torvik_phy_clkbuf " + std::to_string(buf->get_id()) + " at location " +
                            std::to_string(f.location("sel")->id()) + " (sel) (atom name: clkbuf)");
    EXPECT_EQ(lines[4], "      (also updated gnd/vcc)");
}

TEST(FtkPortRotationApply, InputRotationErrorDescribesTheCell) {
    RotationFixture f(false);
    ASSERT_TRUE(f.place("clkbuf", "sel"));
    const auto& L = f.base()->logical_ports();
    const auto& R = f.base()->rotated_ports();
    const auto& P = f.base()->physical_ports();
    FPP_RR_NODE* src0 = P[0]->fanin()[0];
    // src0 holds P0 and P2 as well as R1 and L1, so logical input 1 would map to two physical
    // ports.
    for (FPP_RR_NODE* node : {src0, P[0], P[2], R[1], L[1]}) node->occupy(src0);
    f.capture().clear_debug_lines();
    EXPECT_TRUE(FTK_EXPECT_INTERNAL_ERROR(f.base()->get_physical_idx_of_logical_idx(1),
                                          "inconsistent input port rotation results")
                    .has_value());
    const std::string buf = std::to_string(f.cell("clkbuf")->id());
    const std::string sel = std::to_string(f.location("sel")->id());
    const std::vector<std::string> lines = f.capture().debug_texts("FTK");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Error: input port iterm on clkbuf (id " + buf +
                            ") wants to move from IPORT_IN_CLK[1] to both IPORT_IN_CLK[0] and IPORT_IN_CLK[2]");
    EXPECT_EQ(lines[1], "   Physical port nodes are " + std::to_string(P[0]->id()) + " and " +
                            std::to_string(P[2]->id()) + " (sel.IN0~phys and sel.IN2~phys)");
    EXPECT_EQ(lines[2], "   Dest node is " + std::to_string(L[1]->id()) + " (sel.IN1), location " + sel +
                            " (sel) and cell " + buf + " (of 1: clkbuf)");
    // No cell sits on src0, so the source's cell id is -1 and its cell list is empty.
    EXPECT_EQ(lines[3], "      Source node is " + std::to_string(src0->id()) + " (src0.OUT), location " +
                            std::to_string(f.location("src0")->id()) + " (src0) and cell -1 (of 0: )");
}

TEST(FtkPortRotationApply, InputRotatorWithoutCellsReadsNoRoutes) {
    cfg_set_on("ftk_port_rot_debug");
    RotationFixture f(false);
    f.capture().clear_debug_lines();
    bool changed = false;
    EXPECT_TRUE(f.rotator->process_routing(changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(f.capture().debug_texts("FTK").empty());
    // With no routes to read, the rotation nodes keep their starting cost of 1.
    for (FPP_RR_NODE* rot : f.base()->rotated_ports()) EXPECT_EQ(rot->cost(), 1);
}

TEST(FtkPortRotationApply, ConnectingOntoAConnectedInputNeedsLeaveToReplace) {
    RotationFixture f(false);
    AMM_ATOM_MOD_UTILITY* amu = f.util->get_amm_atom_mod_utility();
    CDB_ATOM_NODE* buf = f.atom("clkbuf");
    AMM_CONNECTION onto_tie;
    onto_tie.src_atom = f.atom("clk~input");
    onto_tie.src_port_type = DB_OPORT_BUFFER_OUT;
    onto_tie.dst_atom = buf;
    onto_tie.dst_port_type = DB_IPORT_IN_CLK;
    onto_tie.dst_port_index = 2;
    // Passing false refuses an input already tied to GND and leaves the tie as it was.
    EXPECT_FALSE(amu->connect_iterm(onto_tie, false));
    EXPECT_TRUE(buf->get_input_term_by_type(DB_IPORT_IN_CLK, 2)->is_logical_gnd());
    // With the default argument the tie is replaced and clk~input becomes the source.
    EXPECT_TRUE(amu->connect_iterm(onto_tie));
    EXPECT_EQ(buf->get_input_term_by_type(DB_IPORT_IN_CLK, 2)->get_source()->get_my_node(), f.atom("clk~input"));
    expect_netlist_consistent(f.module()->m_fitcc_design);
}
