// The routing-constraint text of partial-reconfiguration compiles: one block per global
// signal from the routing the periphery placer left, the region dependencies told to the
// host on the way, the echo files and the hand-over to the toolkit.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dmgr_utility.h"
#include "tests/support/ftk_test_pr_fixture.h"

namespace {

using PR = FTK_TEST_PR_FIXTURE;

// The routing elements of the fixture's device, by position in the list.
enum { GCLK0, GCLK1, SCLK0, LABC0, LEIM0, LEIM1, LEIM2, GCLK2, NUM_WIRES };
const FTK_TEST_CLOCK_RE s_wires[NUM_WIRES] = {
    {DEV_ELEMENT_GCLK, 1, 7, 0, 0, 8}, {DEV_ELEMENT_GCLK, 2, 7, 0, 1, 8}, {DEV_ELEMENT_SCLK, 0, 0, 0, 3, 4},
    {DEV_ELEMENT_LABC, 0, 1, 0, 5, 1}, {DEV_ELEMENT_LEIM, 1, 1, 0, 0, 1}, {DEV_ELEMENT_LEIM, 1, 1, 0, 1, 1},
    {DEV_ELEMENT_LEIM, 1, 1, 0, 2, 1}, {DEV_ELEMENT_GCLK, 3, 7, 0, 2, 8},
};

// A PR compile with the placement utility, the device's global and non-global wires as
// periphery routing nodes (made in list order, so ids ascend with it), and routes the
// test lays down as the periphery placer would leave them.
struct RCF : PR {
    RCF() {
        with_placement_util = true;
        device.route_elements.assign(std::begin(s_wires), std::end(s_wires));
    }
    // The nodes are made in list order after start(), so wires[GCLK0] and the rest line up with
    // the enum.
    void start_routing(bool pr_compile = true) {
        start(pr_compile);
        ytk.set_flow(true, true);
        for (const FTK_TEST_CLOCK_RE& re : s_wires) wires.push_back(node(f->route_element(re)));
    }
    // Without a global id the node is free: it carries no element and never appears in the
    // constraint text.
    FPP_RR_NODE* node(DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID) {
        FPP_RR_NODE* n = FPP_RR_NODE::create(f->fpp_device.get());
        if (gid != DEV_ILLEGAL_GLOBAL_ID) n->set_payload(gid);
        return n;
    }
    // The clock buffer's group placed on a clock-driver location; its output is the
    // signal's source node.
    FPP_RR_NODE* place_buffer(CDB_ATOM_NODE* buf) {
        FPP_LOCATION* location = FPP_LOCATION::create(f->fpp_device.get());
        location->add_type(m->CLKMUX_GROUP);
        location->set_name(std::string("L_") + buf->get_string_hpath());
        FPP_RR_NODE* out = FPP_RR_NODE::create(location, m->CLKENA_OPORT_OUTCLK);
        EXPECT_TRUE(group(buf)->place(location));
        // The output occupies itself, which marks it as the signal's source for route().
        out->occupy(out);
        return out;
    }
    // A clock buffer driving one register, its group placed: the signal's source node.
    FPP_RR_NODE* start_with_buffer(const char* reg_name = "r") {
        CDB_ATOM_NODE* buf = clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, logic("src"));
        reg(reg_name, buf);
        start_routing();
        return place_buffer(buf);
    }
    FPP_RR_NODE* place_pll(CDB_ATOM_NODE* pll) {
        FPP_LOCATION* location = FPP_LOCATION::create(f->fpp_device.get());
        location->add_type(m->FRACTIONAL_PLL);
        FPP_RR_NODE* out = FPP_RR_NODE::create(location, m->OPORT_GCLK_MCNTOUT);
        EXPECT_TRUE(m->create_cell(m->FRACTIONAL_PLL, pll)->place(location));
        out->occupy(out);
        return out;
    }
    // The row-clock region location of a cell of the grid and its one node.
    FPP_RR_NODE* rowclk(int x, int y) const { return m->m_core_locations->rowclk_region_for_xy(x, y)->m_location->rr_nodes()[0]; }
    // Edges along the nodes, each carrying the source's signal.
    void route(FPP_RR_NODE* source, std::initializer_list<FPP_RR_NODE*> nodes) {
        FPP_RR_NODE* from = nullptr;
        for (FPP_RR_NODE* to : nodes) {
            if (from != nullptr) from->add_fanout(to);
            // Every node on the path, the first included, is occupied by the source's signal
            // unless it is the source itself. A node can be reached again by a second route
            // without being occupied twice.
            if (!to->is_source(source)) to->occupy(source);
            from = to;
        }
    }
    std::string run() {
        // The stage's return value is kept in result; the text returned is whatever was handed to
        // the toolkit, empty when nothing was.
        result = m->create_pr_rcf_for_global_signals();
        return ytk.get_routing_constraints_for_global_signals();
    }
    // The region dependencies told so far: wire, wire before it, box.
    std::vector<std::vector<int>> dependencies() const {
        std::vector<std::vector<int>> told;
        for (const FITCC_PR_UTILITY::REGION_DEPENDENCY& d : pr()->get_region_dependencies()) {
            // Wire indexes stand for global ids; -1 stands for a wire's missing predecessor.
            told.push_back({wire_index(d.gid), wire_index(d.previous_gid), d.x0, d.y0, d.x1, d.y1});
        }
        return told;
    }
    int wire_index(DEV_GLOBAL_ID gid) const {
        for (size_t i = 0; i < wires.size(); ++i)
            if (FTK_MODULE::get_gid_from_fpp_rr_node(wires[i]) == gid) return static_cast<int>(i);
        return -1;
    }
    std::string dumps(const char* folder) {
        const std::string dir = testing::TempDir() + folder;
        // The folder is cleared first, so an existence check sees only what this run wrote.
        std::filesystem::remove_all(dir);
        f->compile.set_setting("dump_dir", dir.c_str());
        return dir + "/";
    }

    std::vector<FPP_RR_NODE*> wires;
    bool result = false;
};

// Opens the routing section of every block; the listed nodes come right after it.
const char* const ROUTING_HEAD = "\tbranch_anywhere;\n\tzero_or_more, ";
const char* const DEFAULT_ENDING =
    " ||\n\t\tBLK_CLK_BUF:* ||\n\t\tBLK_CLK_LIM:* ||\n\t\tLOCAL_INTERCONNECT:* ||\n\t\tBLOCK_INPUT_MUX_PASSTHROUGH:* "
    "||\n\t\tGLOBAL_LOCAL_SEL:* ||\n\t\tROWCLKSEL:* ||\n\t\tBLOCK_INPUT_MUX:* ||\n\t\tLEIMSEL:* ||\n\t\tDSP_INPUT:* "
    "||\n\t\tM20K_INPUT: ||\n\t\tLAB_INPUT:*;\n\tall_dests;\n}\n";
const char* const NEW_ENDING = ";\n\tBLK_CLK_BUF:*;\n\tall_dest_nodes;\n}\n";
const char* const PLL_ENDING =
    ";\n\t#This signal should not have any PR fanout.  All fanout should be listed in the routing section.\n"
    "\t#This list of resources is only here for FPP reproduceability.\n\tall_dests;\n}\n";

// One destination entry: the atom's name and the port text the stage derives from the terminal.
std::string dest(const char* atom, const char* port) {
    return std::string("\tbranch_anywhere;\n\tzero_or_more,*;\n\tdest = ( ") + atom + ", " + port + " );\n\n";
}

// A block without destination entries.
std::string block(const char* signal, const char* routing, const char* ending) {
    return std::string("signal_name = ") + signal + " : hard auto_generated {\n" + ROUTING_HEAD + routing + ending;
}

// A clock buffer with a destination of each kind, and a PLL whose feedback clock leaves
// over a non-global node first.
struct GOLDEN : RCF {
    GOLDEN() {
        buf = clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, logic("src"));
        reg("u_pr|r", buf);
        periphery_reg = reg("io_r", buf)->get_my_node();
        b.set_mode(periphery_reg, DEV_PHYS_IMPL_DEFAULT);
        // The buffer drives bit 2 of the PHY buffer's clock input, which appears in the text as
        // INCLK[2].
        b.connect(buf, DB_OPORT_CLOCK_OUT, 0, b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "phy"), DB_IPORT_IN_CLK, 2);
        core_in = reg("core_in", buf)->get_my_node();
        core_out = reg("core_out", buf)->get_my_node();
        pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
        b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, 0);
        b.output(pll, DB_OPORT_FBCLK);
        b.connect(pll, DB_OPORT_FBCLK, b.add_atom(CDB_ATOM_BASIC_FF, "u_pr|fb"), DB_IPORT_CLK);
    }
    void lay_down() {
        start_routing();
        // The reconfigurable box is (4,4)-(7,7), so row 1 and row 2 are static area.
        reconfigurable(1, 4, 4, 7, 7);
        // The clock allocation recorded the static region's use of row 1.
        pr()->record_static_destination(out(buf), 0, 1, 3, 1);
        // core_in is in the recorded row 1 and is listed; core_out at (2,2) is outside it and is
        // not listed, nor is the partition's own register.
        place(core_in, 2, 1);
        place(core_out, 2, 2);
        FPP_RR_NODE* b_src = place_buffer(buf);
        // The buffer's path reaches row 1's row-clock region over three global wires.
        route(b_src, {b_src, wires[GCLK0], wires[SCLK0], wires[LABC0], rowclk(0, 1)});
        FPP_RR_NODE* p_src = place_pll(pll);
        // The PLL leaves over a non-global node before reaching a global wire, and only the global
        // wire is listed.
        route(p_src, {p_src, wires[LEIM0], wires[GCLK1]});
    }
    std::string buf_block(const char* ending) const {
        return std::string("signal_name = buf : hard auto_generated {\n") + dest("io_r", "CLK") + dest("phy", "INCLK[2]") +
               dest("core_in", "CLK") + ROUTING_HEAD + "GCLK:X1Y7S0I0 ||\n\t\tSCLK:X0Y0S0I3 ||\n\t\tLABC:X0Y1S0I5" +
               ending;
    }
    std::string pll_block() const { return block("pll", "GCLK:X2Y7S0I1", PLL_ENDING); }

    CDB_ATOM_NODE* buf = nullptr;
    CDB_ATOM_NODE* periphery_reg = nullptr;
    CDB_ATOM_NODE* core_in = nullptr;
    CDB_ATOM_NODE* core_out = nullptr;
    CDB_ATOM_NODE* pll = nullptr;
};

}  // namespace

TEST(FtkModuleClocksPrRcf, BlocksOfBothSignalsForEachEnding) {
    for (bool new_ending : {false, true}) {
        SCOPED_TRACE(new_ending ? "new ending" : "default ending");
        GOLDEN t;
        t.lay_down();
        const std::string dir = t.dumps(new_ending ? "rcf_new" : "rcf_default");
        t.f->compile.set_on("fitcc_pr_debug");
        if (new_ending) t.f->compile.set_on("fitcc_pr_use_new_dest_ending");
        const std::string expected = t.buf_block(new_ending ? NEW_ENDING : DEFAULT_ENDING) + t.pll_block();
        // The buffer's block comes before the PLL's, and the ending setting changes only the
        // buffer's block.
        EXPECT_EQ(t.run(), expected);
        EXPECT_TRUE(t.result);
        // The text is handed to the toolkit once, and the same text goes to the echo file.
        EXPECT_EQ(t.ytk.get_num_routing_constraint_texts(), 1);
        EXPECT_EQ(ftk_test_read_file(dir + "ftk_pr_routing_constraints.echo"), expected);
        // The post-fit echo is written only when the toolkit does not need the text.
        EXPECT_FALSE(std::filesystem::exists(dir + "ftk_pr_post_fit_routing_constraints.echo"));
        EXPECT_TRUE(t.debug("CLOCKS: Dumping pr routing constraints into ftk_pr_routing_constraints.echo"));
        // The row-clock region depends on each wire of the buffer's path, in order.
        EXPECT_EQ(t.dependencies(), (std::vector<std::vector<int>>{
                                        {GCLK0, -1, 0, 1, 3, 1}, {SCLK0, GCLK0, 0, 1, 3, 1}, {LABC0, SCLK0, 0, 1, 3, 1}}));
    }
}

TEST(FtkModuleClocksPrRcf, ANodeTextIsTheKindsPrefixAndItsFourNumbers) {
    RCF t;
    t.device.route_elements.push_back({DEV_ELEMENT_GCLK, 3, 7, 0, 12, 8});
    t.start_routing();
    DMGR_UTILITY::get_current_device()
        ->get_basic_info()
        ->get_element_by_enum(DEV_ELEMENT_GCLK)
        ->edit_data()
        .set_string(DEV_ELEMENT_DESC_STRING_LOC_PREFIX, "P");
    std::string text = "old";
    t.m->generate_rcf_string_for_node(t.f->route_element({DEV_ELEMENT_GCLK, 3, 7, 0, 12, 8}), &text);
    EXPECT_EQ(text, "P:X3Y7S0I12");
    FTK_EXPECT_INTERNAL_ERROR(t.m->generate_rcf_string_for_node(DEV_ILLEGAL_GLOBAL_ID, &text),
                              "gid != DEV_ILLEGAL_GLOBAL_ID");
    EXPECT_EQ(text, "");
    // Id 12 names no routing element of this device.
    FTK_EXPECT_INTERNAL_ERROR(t.m->generate_rcf_string_for_node(12, &text), "dygr_route_elem != 0");
}

TEST(FtkModuleClocksPrRcf, DestinationsFollowTheSettingsAndThePartitions) {
    struct CASE {
        bool skip, constrain, disable;
        bool listed;
    };
    // Static destinations are listed unless the skip setting is on; either of the other two
    // settings lists them again even with skip on.
    const CASE cases[] = {
        {false, false, false, true},
        {true, false, false, false},
        {true, true, false, true},
        {true, false, true, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skip << c.constrain << c.disable);
        GOLDEN t;
        t.lay_down();
        t.f->compile.set_setting("fitcc_pr_skip_constrain_static_dests", c.skip ? "on" : "off");
        t.f->compile.set_setting("fitcc_pr_constrain_static_dests", c.constrain ? "on" : "off");
        t.f->compile.set_setting("fitcc_pr_disable_placement_aware_clk_alloc", c.disable ? "on" : "off");
        const std::string head = "signal_name = buf : hard auto_generated {\n";
        const std::string listed = c.listed ? dest("io_r", "CLK") + dest("phy", "INCLK[2]") + dest("core_in", "CLK")
                                            : std::string();
        const std::string text = t.run();
        // Only the part before the routing section is compared: the block head and any destination
        // entries.
        EXPECT_EQ(text.substr(0, text.find(ROUTING_HEAD)), head + listed);
    }
}

TEST(FtkModuleClocksPrRcf, APortIsNamedAsTheTerminalIsUsed) {
    // A bit of an address bus that serves as the one-bit clock input.
    for (bool as_clock : {false, true}) {
        SCOPED_TRACE(as_clock ? "as clock" : "as address");
        GOLDEN t;
        CDB_ATOM_NODE* ram = t.b.add_atom(CDB_ATOM_BASIC_RAM, "ram");
        // As an address, bit 3 is written "PORTAADDR[3]"; given clock use, bit 0 is written
        // "CLK0", named by its use and not by its bus.
        CDB_ATOM_ITERM* bit = t.b.connect(t.buf, DB_OPORT_CLOCK_OUT, 0, ram, DB_IPORT_PORTAADDR, as_clock ? 0 : 3);
        if (as_clock) {
            bit->clear_usage_as(DB_IPORT_PORTAADDR);
            bit->set_usage_as(DB_IPORT_CLK0);
        }
        t.lay_down();
        t.place(ram, 3, 1);
        const std::string text = t.run();
        EXPECT_NE(text.find(dest("ram", as_clock ? "CLK0" : "PORTAADDR[3]")), std::string::npos) << text;
    }
    GOLDEN t;
    CDB_ATOM_NODE* ram = t.b.add_atom(CDB_ATOM_BASIC_RAM, "ram");
    // Bit 3 given clock use cannot be named as the one-bit clock input, which is caught as an
    // internal error.
    CDB_ATOM_ITERM* bit = t.b.connect(t.buf, DB_OPORT_CLOCK_OUT, 0, ram, DB_IPORT_PORTAADDR, 3);
    bit->clear_usage_as(DB_IPORT_PORTAADDR);
    bit->set_usage_as(DB_IPORT_CLK0);
    t.lay_down();
    t.place(ram, 3, 1);
    FTK_EXPECT_INTERNAL_ERROR(t.run(), "iterm->get_literal_index() == 0");
}

TEST(FtkModuleClocksPrRcf, AWireReachedTwiceIsListedAndWalkedOnce) {
    RCF t;
    FPP_RR_NODE* s = t.start_with_buffer("u_pr|r");
    t.reconfigurable(1, 0, 0, 7, 7);
    const std::vector<FPP_RR_NODE*>& w = t.wires;
    t.route(s, {s, w[GCLK0], w[GCLK1], w[SCLK0], w[LABC0], t.rowclk(0, 1)});
    // A second route adds an edge from GCLK0 to SCLK0, so SCLK0 is reached from both GCLK0 and
    // GCLK1.
    t.route(s, {w[GCLK0], w[SCLK0]});
    // SCLK0 is listed only once although two edges reach it.
    EXPECT_EQ(t.run(), block("buf", "GCLK:X1Y7S0I0 ||\n\t\tGCLK:X2Y7S0I1 ||\n\t\tSCLK:X0Y0S0I3 ||\n\t\tLABC:X0Y1S0I5",
                             DEFAULT_ENDING));
    // Each dependency names the wire walked just before it, so SCLK0 follows GCLK1, and its second
    // path from GCLK0 adds nothing.
    EXPECT_EQ(t.dependencies(), (std::vector<std::vector<int>>{{GCLK0, -1, 0, 1, 3, 1},
                                                               {GCLK1, GCLK0, 0, 1, 3, 1},
                                                               {SCLK0, GCLK1, 0, 1, 3, 1},
                                                               {LABC0, SCLK0, 0, 1, 3, 1}}));
}

TEST(FtkModuleClocksPrRcf, ABufferSignalStopsAtItsFirstNonGlobalNode) {
    // Leaving the network and staying out of it, also around a loop.
    {
        RCF t;
        FPP_RR_NODE* s = t.start_with_buffer();
        const std::vector<FPP_RR_NODE*>& w = t.wires;
        // After LEIM0 the walk stays off global wires and goes round the LEIM loop, which ends the
        // walk and lists only GCLK0.
        t.route(s, {s, w[GCLK0], w[LEIM0], w[LEIM1], w[LEIM2], w[LEIM0]});
        EXPECT_EQ(t.run(), block("buf", "GCLK:X1Y7S0I0", DEFAULT_ENDING));
    }
    // Entering it again.
    {
        RCF t;
        FPP_RR_NODE* s = t.start_with_buffer();
        t.route(s, {s, t.wires[GCLK0], t.wires[LEIM0], t.wires[GCLK1]});
        // A global wire reached after a non-global node is an internal error for a buffer's
        // signal.
        FTK_EXPECT_INTERNAL_ERROR(t.run(), "!is_global_wire_element(element_enum)");
    }
    // Routing through no global wire at all.
    {
        RCF t;
        FPP_RR_NODE* s = t.start_with_buffer();
        t.route(s, {s, t.wires[LEIM0]});
        // With no global wire, no block is written, yet the stage succeeds and still hands the
        // toolkit one (empty) text.
        EXPECT_EQ(t.run(), "");
        EXPECT_TRUE(t.result);
        EXPECT_EQ(t.ytk.get_num_routing_constraint_texts(), 1);
    }
}

TEST(FtkModuleClocksPrRcf, ReconvergentAndLoopingRoutingEnds) {
    RCF t;
    CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    t.b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, 0);
    t.b.output(pll, DB_OPORT_FBCLK);
    t.b.connect(pll, DB_OPORT_FBCLK, t.b.add_atom(CDB_ATOM_BASIC_FF, "u_pr|fb"), DB_IPORT_CLK);
    t.start_routing();
    t.reconfigurable(1, 0, 0, 7, 7);
    FPP_RR_NODE* s = t.place_pll(pll);
    const std::vector<FPP_RR_NODE*>& w = t.wires;
    // Thirty diamonds of free nodes, then a loop of two, then the row clock.
    t.route(s, {s, w[GCLK0]});
    FPP_RR_NODE* join = w[GCLK0];
    for (int i = 0; i < 30; ++i) {
        FPP_RR_NODE* next = t.node();
        // Each diamond has two free nodes between join and next, so 30 diamonds make 2 to the 30th
        // distinct paths. The walk must pass each node once to end.
        for (int side = 0; side < 2; ++side) t.route(s, {join, t.node(), next});
        join = next;
    }
    FPP_RR_NODE* loop = t.node();
    // The loop node leads to a free node that leads back to it, which must not walk forever.
    t.route(s, {join, loop, t.node(), loop});
    t.route(s, {loop, w[LABC0], t.rowclk(0, 1)});
    // Free nodes carry no element and are not listed, so only GCLK0 and LABC0 appear.
    EXPECT_EQ(t.run(), block("pll", "GCLK:X1Y7S0I0 ||\n\t\tLABC:X0Y1S0I5", PLL_ENDING));
    EXPECT_EQ(t.dependencies(),
              (std::vector<std::vector<int>>{{GCLK0, -1, 0, 1, 3, 1}, {LABC0, GCLK0, 0, 1, 3, 1}}));
}

TEST(FtkModuleClocksPrRcf, ARowClockRegionNodeEndsTheRouting) {
    RCF t;
    FPP_RR_NODE* s = t.start_with_buffer();
    // A node after the row-clock region node is an internal error, since that region must end the
    // route.
    t.route(s, {s, t.wires[GCLK0], t.rowclk(0, 1), t.node()});
    FTK_EXPECT_INTERNAL_ERROR(t.run(), "cur_node->fanout().size() == 0");
}

TEST(FtkModuleClocksPrRcf, WithoutPartialReconfigurationNothingIsWalkedWrittenOrHandedOver) {
    GOLDEN t;
    t.lay_down();
    // Turning the compile off after the routing is laid down makes the stage skip everything: no
    // walk, no dependencies, no text, no dump folder.
    t.pr()->set_pr_compile(false);
    const std::string dir = t.dumps("rcf_no_pr");
    t.f->compile.set_on("fitcc_pr_debug");
    EXPECT_EQ(t.run(), "");
    EXPECT_TRUE(t.result);
    EXPECT_EQ(t.ytk.get_num_routing_constraint_texts(), 0);
    EXPECT_TRUE(t.pr()->get_region_dependencies().empty());
    EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(FtkModuleClocksPrRcf, ATextTheToolkitDoesNotNeedOnlyGoesToThePostFitEcho) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "no debug");
        GOLDEN t;
        t.lay_down();
        // The second flag says whether the toolkit needs the text; with it off, nothing is handed
        // over and the returned text is empty.
        t.ytk.set_flow(true, false);
        const std::string dir = t.dumps(debug ? "rcf_post_fit_debug" : "rcf_post_fit");
        if (debug) t.f->compile.set_on("fitcc_pr_debug");
        EXPECT_EQ(t.run(), "");
        EXPECT_TRUE(t.result);
        EXPECT_EQ(t.ytk.get_num_routing_constraint_texts(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir + "ftk_pr_routing_constraints.echo"));
        // The post-fit echo is written only in debug and holds the same blocks the toolkit would
        // have been given.
        EXPECT_EQ(std::filesystem::exists(dir + "ftk_pr_post_fit_routing_constraints.echo"), debug);
        if (debug) {
            EXPECT_EQ(ftk_test_read_file(dir + "ftk_pr_post_fit_routing_constraints.echo"),
                      t.buf_block(DEFAULT_ENDING) + t.pll_block());
        }
    }
}

TEST(FtkModuleClocksPrRcf, ASignalWithANameThatCouldEndAStatementGetsNoBlock) {
    struct CASE {
        const char* signal;
        const char* destination;
    };
    // A semicolon or a newline in the signal name, or a closing brace in a destination name, could
    // end a statement in the text.
    const CASE cases[] = {{"bad;name", "bad_dest"}, {"bad\nname", "bad_dest"}, {"fine", "io}r"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.signal);
        GOLDEN t;
        CDB_ATOM_NODE* bad = t.clkbuf(c.signal, CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("bad_src"));
        t.b.set_mode(t.reg(c.destination, bad)->get_my_node(), DEV_PHYS_IMPL_DEFAULT);
        t.lay_down();
        FPP_RR_NODE* s = t.place_buffer(bad);
        // The bad signal's route reaches GCLK2; its block is left out while the other two blocks
        // are still written.
        t.route(s, {s, t.wires[GCLK2]});
        EXPECT_EQ(t.run(), t.buf_block(DEFAULT_ENDING) + t.pll_block());
        // The stage reports failure even though the other blocks are written.
        EXPECT_FALSE(t.result);
        EXPECT_TRUE(t.debug(std::string("CLOCKS: No routing constraints for signal ") + c.signal));
    }
}

TEST(FtkModuleClocksPrRcf, TheStageNeedsThePlacementUtility) {
    RCF t;
    // Without the placement utility, the stage stops with an internal error.
    t.with_placement_util = false;
    t.start_routing();
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_pr_rcf_for_global_signals(), "peri_util != NULL");
}
