/*
 * Tests how the clock module inserts clock-enable buffers (clkbuf atoms) into an atom netlist
 * built with FTK_TEST_CLOCK_NETLIST: reusing or creating a buffer for given destinations, naming
 * it after the source, looking back through wire LUTs and inverters, and moving destinations onto
 * it. Further tests cover the passes that add buffers for user global-signal assignments, for
 * location-assigned names, for destinations that require one, and for registers with too many
 * non-global controls, plus setting clock types from location constraints. Each test builds the
 * netlist, calls create(), and usually marks the end of the design before running the pass, then
 * checks sources, clock types, created buffers and debug lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/ytk/ytk_pr_utility.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_device.h"
#include "tests/support/ftk_test_clock_netlist.h"

namespace {

// Short names for the clkbuf clock types used in the case table below.
constexpr CDB_CLKBUF_CLOCK_TYPE_ENUM AUTO = CDB_CLKBUF_CLOCK_TYPE_AUTO;
constexpr CDB_CLKBUF_CLOCK_TYPE_ENUM GLOBAL = CDB_CLKBUF_CLOCK_TYPE_GLOBAL;
constexpr CDB_CLKBUF_CLOCK_TYPE_ENUM REGIONAL = CDB_CLKBUF_CLOCK_TYPE_REGIONAL;

using NET = FTK_TEST_CLOCK_NETLIST;

}  // namespace

TEST(FtkModuleClocksClkena, AnExistingPureBufferIsReusedByTypeOrAdopted) {
    struct CASE {
        const char* name;
        std::vector<CDB_CLKBUF_CLOCK_TYPE_ENUM> existing;
        // When set, the first existing buffer gets an ENA input from logic, which makes it
        // unusable for reuse.
        bool impure_first;
        CDB_CLKBUF_CLOCK_TYPE_ENUM requested;
        // Passed as the merge flag; with it, an existing buffer of another type may be reused.
        bool merge;
        int taken;  // index into existing; -1 for a new buffer
        // The buffer's clock type after the call, which differs from the request when an existing
        // buffer is reused.
        CDB_CLKBUF_CLOCK_TYPE_ENUM final_type;
    };
    // For example, "any type with merging" reuses the single REGIONAL buffer for a GLOBAL request
    // and keeps it REGIONAL, whereas "other type", without merging, creates a new GLOBAL buffer;
    // an AUTO buffer adopts the requested type unless a buffer of that type comes first.
    const CASE cases[] = {
        {"same type", {REGIONAL, GLOBAL}, false, GLOBAL, false, 1, GLOBAL},
        {"any type with merging", {REGIONAL}, false, GLOBAL, true, 0, REGIONAL},
        {"automatic request takes the first", {REGIONAL, GLOBAL}, false, AUTO, false, 0, REGIONAL},
        {"undecided adopted", {REGIONAL, AUTO}, false, GLOBAL, false, 1, GLOBAL},
        {"matching type beats undecided", {AUTO, GLOBAL}, false, GLOBAL, false, 1, GLOBAL},
        {"other type", {REGIONAL}, false, GLOBAL, false, -1, GLOBAL},
        {"enabled buffer is not pure", {GLOBAL}, true, GLOBAL, false, -1, GLOBAL},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        NET t;
        CDB_ATOM_NODE* src = t.logic("src");
        std::vector<CDB_ATOM_NODE*> existing;
        for (size_t i = 0; i < c.existing.size(); ++i) {
            // Every existing buffer is fed by src, the source the request names.
            existing.push_back(t.clkbuf(("buf" + std::to_string(i)).c_str(), c.existing[i], src));
        }
        if (c.impure_first) t.feed(t.logic("ena"), existing[0], DB_IPORT_ENA);
        CDB_ATOM_ITERM* dest = t.reg("r", src);
        t.create();
        t.mark_end_of_design();
        CDB_ATOM_NODE* clkbuf = nullptr;
        // The "user" text appears in the module's debug lines; the return value is true only when
        // a new buffer was created, and clkbuf receives the buffer used either way.
        const bool created = t.m->create_and_insert_clkena_atom(NET::out(src), {dest}, c.requested, c.merge, "user",
                                                                &clkbuf);
        EXPECT_EQ(created, c.taken < 0);
        ASSERT_NE(clkbuf, nullptr);
        if (c.taken >= 0) {
            EXPECT_EQ(clkbuf, existing[static_cast<size_t>(c.taken)]);
        }
        EXPECT_EQ(NET::source_atom(dest), clkbuf);
        EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(clkbuf), c.final_type);
        // A reused buffer adds nothing to the created list; a new one adds exactly one.
        EXPECT_EQ(t.created_clkbufs().size(), c.taken < 0 ? 1u : 0u);
    }
}

TEST(FtkModuleClocksClkena, ANewBufferIsNamedAfterTheGivenSourceAndTakesTheDestinations) {
    NET t;
    CDB_ATOM_NODE* src = t.logic("src");
    CDB_ATOM_ITERM* first = t.reg("r0", src);
    CDB_ATOM_ITERM* second = t.reg("r1", src);
    // Fed on DATAIN and left out of the destination list, so it must stay on src.
    CDB_ATOM_ITERM* kept = t.reg("r2", src, DB_IPORT_DATAIN);
    first->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK);
    // Moving onto the buffer clears this delay-chain connection and resets the global type to
    // AUTO.
    first->set_connected_to_delay_chain(8, true);
    t.create();
    CDB_ATOM_NODE* clkbuf = nullptr;
    EXPECT_TRUE(t.m->create_and_insert_clkena_atom(NET::out(src), {first, second}, GLOBAL, false, "user", &clkbuf));
    ASSERT_NE(clkbuf, nullptr);
    EXPECT_EQ(t.name(clkbuf), "src~CLKENA0");
    EXPECT_EQ(std::string(NET::out(clkbuf)->get_string_hpath()), "src~CLKENA0");
    EXPECT_EQ(NET::source_atom(clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK)), src);
    for (const CDB_ATOM_ITERM* moved : {first, second}) {
        EXPECT_EQ(NET::source_atom(moved), clkbuf);
        EXPECT_EQ(moved->get_global_type(), CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO);
        EXPECT_FALSE(moved->is_connected_to_delay_chain(8));
    }
    EXPECT_EQ(NET::source_atom(kept), src);
    const std::string id = std::to_string(clkbuf->get_id());
    EXPECT_TRUE(t.debug("CLOCKS: Created user GLOBAL clkbuf atom src~CLKENA0 (id " + id + ")"));
    // The count is 1 although two destinations moved, both from the one source atom src.
    EXPECT_TRUE(t.debug("CLOCKS: 1 atoms lost fanouts to CLKENA " + id + " (src~CLKENA0)"));
    // The next one on the source, of another type, takes the next name.
    CDB_ATOM_NODE* other = nullptr;
    // Names count upward per source: the second buffer on src becomes CLKENA1 whatever its type.
    EXPECT_TRUE(t.m->create_and_insert_clkena_atom(NET::out(src), {kept}, REGIONAL, false, "required", &other));
    EXPECT_EQ(t.name(other), "src~CLKENA1");
    // The out parameter is optional here; only the precondition on the oterm and on the clock type
    // is checked.
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_and_insert_clkena_atom(nullptr, {}, GLOBAL, false, "user"), "oterm != NULL");
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->create_and_insert_clkena_atom(NET::out(src), {}, CDB_CLKBUF_CLOCK_TYPE_INVALID, false, "user"),
        "clock_type != CDB_CLKBUF_CLOCK_TYPE_INVALID");
}

TEST(FtkModuleClocksClkena, FitterCreatedNamesSkipThoseAnAtomBears) {
    NET t;
    CDB_ATOM_NODE* src = t.logic("src");
    t.create();
    const CDB_ATOM_OTERM* oterm = NET::out(src);
    // Without the create flag nothing is returned until a name exists.
    EXPECT_EQ(ftk_clocks_get_fitter_created_clkena_iname(oterm, false), nullptr);
    HDB_INSTANCE_NAME* first = ftk_clocks_get_fitter_created_clkena_iname(oterm, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_short_hpath(), "src~CLKENA0");
    // Made but borne by no atom: found again, with or without the create flag.
    EXPECT_EQ(ftk_clocks_get_fitter_created_clkena_iname(oterm, false), first);
    EXPECT_EQ(ftk_clocks_get_fitter_created_clkena_iname(oterm, true), first);
    EXPECT_EQ(t.m->create_and_insert_clkena_atom(NET::out(src), {}, GLOBAL, false, "user"), true);
    // Once a buffer bears CLKENA0, that name is no longer offered: lookup without creating returns
    // null, and creating makes CLKENA1.
    EXPECT_EQ(ftk_clocks_get_fitter_created_clkena_iname(oterm, false), nullptr);
    EXPECT_EQ(ftk_clocks_get_fitter_created_clkena_iname(oterm, true)->get_short_hpath(), "src~CLKENA1");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_fitter_created_clkena_iname(nullptr, true), "oterm != NULL");
}

TEST(FtkModuleClocksClkena, TheBufferGoesBeforeWireLutsAndInverters) {
    // src -> w1 -> w2 -> registers: the buffer goes on src, named after w2.
    {
        NET t;
        CDB_ATOM_NODE* src = t.logic("src");
        CDB_ATOM_NODE* w2 = t.wire("w2", t.wire("w1", src));
        CDB_ATOM_ITERM* dest = t.reg("r", w2);
        t.create();
        CDB_ATOM_NODE* clkbuf = nullptr;
        // The buffer is placed on src at the start of the wire chain but named after w2, the oterm
        // that was given, with one debug line per wire LUT stepped over.
        EXPECT_TRUE(t.m->create_and_insert_clkena_atom(NET::out(w2), {dest}, GLOBAL, false, "user", &clkbuf));
        EXPECT_EQ(NET::source_atom(clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK)), src);
        EXPECT_EQ(t.name(clkbuf), "w2~CLKENA0");
        EXPECT_EQ(NET::source_atom(dest), clkbuf);
        EXPECT_TRUE(t.debug("CLOCKS: Creating CLKENA on w1 instead of wire LUT w2"));
        EXPECT_TRUE(t.debug("CLOCKS: Creating CLKENA on src instead of wire LUT w1"));
    }
    // Through an inverter only when every destination can invert; each is toggled once.
    for (bool invertable : {true, false}) {
        SCOPED_TRACE(invertable);
        NET t;
        CDB_ATOM_NODE* src = t.logic("src");
        CDB_ATOM_NODE* inv = t.wire("inv", src, true);
        CDB_ATOM_ITERM* clock = t.reg("r0", inv);
        // With DATAIN the second destination cannot invert, so the buffer stays on inv and neither
        // destination is toggled.
        CDB_ATOM_ITERM* other = t.reg("r1", inv, invertable ? DB_IPORT_CLK : DB_IPORT_DATAIN);
        t.create();
        CDB_ATOM_NODE* clkbuf = nullptr;
        t.m->create_and_insert_clkena_atom(NET::out(inv), {clock, other}, GLOBAL, false, "user", &clkbuf);
        EXPECT_EQ(NET::source_atom(clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK)), invertable ? src : inv);
        EXPECT_EQ(clock->is_inverted(), invertable);
        EXPECT_EQ(other->is_inverted(), invertable);
    }
    // A chain of inverters back to the given source stops there, untoggled on that step.
    {
        NET t;
        CDB_ATOM_NODE* a = t.wire("a", nullptr, true);
        CDB_ATOM_NODE* inv = t.wire("b", a, true);
        // b feeds a's DATAA input, so a and b form a loop of two inverters.
        t.feed(inv, a, DB_IPORT_DATAA);
        CDB_ATOM_ITERM* dest = t.reg("r", a);
        t.create();
        CDB_ATOM_NODE* clkbuf = nullptr;
        t.m->create_and_insert_clkena_atom(NET::out(a), {dest}, GLOBAL, false, "user", &clkbuf);
        EXPECT_EQ(NET::source_atom(clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK)), a);
        // The walk steps from a to b, toggling once, then back to a without toggling and stops
        // there, so the destination ends inverted.
        EXPECT_TRUE(dest->is_inverted());
        EXPECT_TRUE(t.debug("CLOCKS: Creating CLKENA on a instead of inverter b"));
    }
    // A loop of wire LUTs ends at the source it reaches again.
    {
        NET t;
        CDB_ATOM_NODE* a = t.wire("a", nullptr);
        CDB_ATOM_NODE* loop = t.wire("b", a);
        // Here the loop is of plain wires; the walk ends on b, the node that feeds the given
        // source a, unlike the inverter loop above, which ends on a.
        t.feed(loop, a, DB_IPORT_DATAA);
        CDB_ATOM_ITERM* dest = t.reg("r", a);
        t.create();
        CDB_ATOM_NODE* clkbuf = nullptr;
        t.m->create_and_insert_clkena_atom(NET::out(a), {dest}, GLOBAL, false, "user", &clkbuf);
        EXPECT_EQ(NET::source_atom(clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK)), loop);
    }
}

TEST(FtkModuleClocksClkena, TheSettingKeepsTheBufferOnTheGivenSource) {
    NET t;
    CDB_ATOM_NODE* w = t.wire("w", t.logic("src"));
    CDB_ATOM_ITERM* dest = t.reg("r", w);
    t.create();
    // The setting is turned on after create() and before the call; with it the buffer is fed by w,
    // not by src behind it.
    t.f->compile.set_on("ftk_module_clocks_always_keep_wires_feeding_clkbufs");
    CDB_ATOM_NODE* clkbuf = nullptr;
    t.m->create_and_insert_clkena_atom(NET::out(w), {dest}, GLOBAL, false, "user", &clkbuf);
    EXPECT_EQ(NET::source_atom(clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK)), w);
}

TEST(FtkModuleClocksClkena, PartitionBoundariesAndPartialReconfigurationWiresAreNotLookedThrough) {
    // A wire cell marked by partial reconfiguration.
    {
        NET t;
        CDB_ATOM_NODE* w = t.wire("w", t.logic("src"));
        // Marked as a partial-reconfiguration wire cell, w is not stepped over, so the buffer is
        // fed by w itself.
        w->set_bit(CDB_ATOM_BITS_PR_WIRE_CELL);
        CDB_ATOM_ITERM* dest = t.reg("r", w);
        t.create();
        CDB_ATOM_NODE* clkbuf = nullptr;
        t.m->create_and_insert_clkena_atom(NET::out(w), {dest}, GLOBAL, false, "user", &clkbuf);
        EXPECT_EQ(NET::source_atom(clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK)), w);
    }
    // A wire LUT of a partition fed from the top partition; its buffer joins the partition.
    {
        NET t;
        CDB_ATOM_NODE* w = t.wire("u_p|w", t.logic("src"));
        CDB_ATOM_ITERM* dest = t.reg("u_p|r", w);
        t.create();
        // The partition setting maps partition p to the u_p hierarchy; the test expects the buffer
        // to be fed by w and to get partition id 1.
        t.f->compile.set_setting("fitcc_design_partitions", "p=u_p");
        FITCC_BOUNDARY_PORT_MANAGER* partitions = t.f->compile.env()->get_boundary_port_manager();
        ASSERT_NE(partitions, nullptr);
        CDB_ATOM_NODE* clkbuf = nullptr;
        t.m->create_and_insert_clkena_atom(NET::out(w), {dest}, GLOBAL, false, "user", &clkbuf);
        EXPECT_EQ(NET::source_atom(clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK)), w);
        EXPECT_EQ(partitions->get_partition_id(clkbuf), 1);
    }
}

TEST(FtkModuleClocksClkena, MovingDestinationsChecksTheBufferOutput) {
    NET t;
    CDB_ATOM_NODE* src = t.logic("src");
    CDB_ATOM_NODE* clkbuf = t.clkbuf("buf", GLOBAL, nullptr);
    // The buffer's own IN_CLK term, driven by nothing, used only to check that a buffer cannot
    // take its own input as a destination.
    CDB_ATOM_ITERM* own_input = t.b.input(clkbuf, DB_IPORT_IN_CLK);
    CDB_ATOM_ITERM* plain = t.reg("r0", src);
    CDB_ATOM_ITERM* inverted = t.reg("r1", src);
    t.create();
    // A promotion weight stored for src; after the move it must be gone so it can be computed
    // again.
    t.m->m_oterm_promotion_weights.insert(t.design()->get_unique_pin_id(NET::out(src)), 10);
    // The second list holds destinations that are inverted on the move, the first those that keep
    // their polarity.
    t.m->move_iterms_to_clkbuf_oterm(NET::out(clkbuf), {plain}, {inverted});
    EXPECT_EQ(NET::source_atom(plain), clkbuf);
    EXPECT_EQ(NET::source_atom(inverted), clkbuf);
    EXPECT_FALSE(plain->is_inverted());
    EXPECT_TRUE(inverted->is_inverted());
    // The old source's weight is computed afresh.
    EXPECT_TRUE(t.m->m_oterm_promotion_weights.find(t.design()->get_unique_pin_id(NET::out(src))) ==
                t.m->m_oterm_promotion_weights.end());
    EXPECT_TRUE(t.debug("CLOCKS: 1 atoms lost fanouts to CLKENA " + std::to_string(clkbuf->get_id()) + " (buf)"));
    FTK_EXPECT_INTERNAL_ERROR(t.m->move_iterms_to_clkbuf_oterm(nullptr, {}, {}), "clkbuf_oterm != NULL");
    // An oterm that is not on a clkbuf is refused.
    FTK_EXPECT_INTERNAL_ERROR(t.m->move_iterms_to_clkbuf_oterm(NET::out(src), {}, {}),
                              "clkbuf_oterm->get_my_node()->is_clkbuf()");
    FTK_EXPECT_INTERNAL_ERROR(t.m->move_iterms_to_clkbuf_oterm(NET::out(clkbuf), {own_input}, {}),
                              "iterm->get_my_node() != clkbuf_oterm->get_my_node()");
}

TEST(FtkModuleClocksClkena, UserGlobalSignalsGetOneBufferPerType) {
    {
    NET t;
    CDB_ATOM_NODE* src = t.logic("src");
    CDB_ATOM_ITERM* regional = t.reg("r0", src);
    regional->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL_CLOCK);
    CDB_ATOM_ITERM* global = t.reg("r1", src);
    global->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK);
    CDB_ATOM_ITERM* plain = t.reg("r2", src);
    // A destination that is an undecided buffer takes the user's type instead of a buffer.
    CDB_ATOM_NODE* other = t.logic("other");
    CDB_ATOM_NODE* undecided = t.clkbuf("undecided", AUTO, other);
    // The undecided buffer's IN_CLK asks for a regional clock; the pass sets the buffer's type to
    // REGIONAL and leaves it fed by other rather than adding a buffer before it.
    undecided->get_input_term_by_type(DB_IPORT_IN_CLK)->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL_CLOCK);
    // Settings that ask for no clock network make no buffer.
    CDB_ATOM_NODE* off = t.logic("off");
    t.reg("r3", off)->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_OFF);
    // REGIONAL without the clock suffix, like OFF, asks for no clock network, so these registers
    // get no buffer either.
    t.reg("r4", off)->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL);
    t.create();
    t.mark_end_of_design();
    EXPECT_TRUE(t.m->insert_user_clkena_atoms());
    const std::vector<CDB_ATOM_NODE*> made = t.created_clkbufs();
    // Two buffers, one for the global-clock and one for the regional-clock destination of src; the
    // GLOBAL one is made first, and the plain register stays on src.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(made[0]), GLOBAL);
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(made[1]), REGIONAL);
    EXPECT_EQ(NET::source_atom(global), made[0]);
    EXPECT_EQ(NET::source_atom(regional), made[1]);
    EXPECT_EQ(NET::source_atom(plain), src);
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(undecided), REGIONAL);
    EXPECT_EQ(NET::source_atom(undecided->get_input_term_by_type(DB_IPORT_IN_CLK)), other);
    }
    // Skipped by its setting.
    NET skipped;
    skipped.reg("r", skipped.logic("src"))->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK);
    skipped.create();
    skipped.mark_end_of_design();
    // With the skip flag the pass still returns true but creates nothing and logs that it was
    // skipped.
    skipped.m->m_skip_user_clkena_insertion = true;
    EXPECT_TRUE(skipped.m->insert_user_clkena_atoms());
    EXPECT_TRUE(skipped.created_clkbufs().empty());
    EXPECT_TRUE(skipped.debug("CLOCKS: skipped user CLKENA insertion via INI"));
}

TEST(FtkModuleClocksClkena, ALocationAssignedFitterNameGetsABufferWithoutDestinations) {
    NET t;
    CDB_ATOM_NODE* src = t.logic("src");
    CDB_ATOM_ITERM* dest = t.reg("r", src);
    t.create();
    t.mark_end_of_design();
    // Turns on the preprocessing debug lines checked at the end.
    t.m->m_verbose_pre_proc = true;
    // The name is made first and then given a location assignment, so the pass finds a constrained
    // name that no atom bears yet.
    HDB_INSTANCE_NAME* name = ftk_clocks_get_fitter_created_clkena_iname(NET::out(src), true);
    t.design()->get_design_data()->set_location_assignment(name, "CLKCTRL_X1_Y7");
    EXPECT_TRUE(ftk_clocks_is_iname_location_constrained(name));
    EXPECT_FALSE(ftk_clocks_is_iname_location_constrained(nullptr));
    // The pass creates an AUTO buffer bearing that name and moves nothing onto it: its output has
    // no fanout and the register stays on src.
    EXPECT_TRUE(t.m->insert_user_clkena_atoms());
    const std::vector<CDB_ATOM_NODE*> made = t.created_clkbufs();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->get_name(), name);
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(made[0]), AUTO);
    EXPECT_EQ(NET::source_atom(dest), src);
    EXPECT_EQ(NET::out(made[0])->get_first_fanout(), nullptr);
    EXPECT_TRUE(t.debug("CLOCKS Preproc: CLKENA src~CLKENA0 is location constrained to CLKCTRL_X1_Y7"));
    EXPECT_TRUE(t.debug("CLOCKS: Created location constrained AUTO clkbuf atom src~CLKENA0"));
}

TEST(FtkModuleClocksClkena, MissingBuffersReportEveryOffendingDestinationThenFail) {
    NET t;
    // A core source feeding a PLL's reference-clock selector through the core needs a buffer.
    const auto source = [&t](const char* name) {
        CDB_ATOM_NODE* src = t.logic(name);
        // The selector is fed on CORECLKIN, which makes a buffer on the source required.
        CDB_ATOM_ITERM* selector = t.feed(src, t.b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT,
                                                           (std::string(name) + "_sel").c_str()),
                                          DB_IPORT_CORECLKIN);
        return std::make_pair(src, selector);
    };
    const auto a = source("a");
    CDB_ATOM_ITERM* off = t.reg("a_reg", a.first);
    off->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_OFF);
    CDB_ATOM_NODE* carry = t.logic("a_carry");
    // A carry input (CIN) fed by a is one more destination that cannot take a buffered clock,
    // reported with its own message.
    t.feed(a.first, carry, DB_IPORT_CIN);
    const auto b = source("b");
    t.reg("b_reg", b.first)->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_OFF);
    // Without a selector nothing is required.
    t.reg("c_reg", t.logic("c"))->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_OFF);
    t.create();
    t.mark_end_of_design();
    // The pass returns false after reporting every offending destination: a_reg and a_carry for a,
    // then b_reg; c has no selector and is not reported. a_reg's OFF is reset to AUTO.
    EXPECT_FALSE(t.m->insert_missing_clkena_atoms());
    const std::vector<MSG_RECORD> records = t.capture().records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].number, 177005u);
    EXPECT_EQ(records[0].text,
              "Illegal Global Signal option assignment for Clock Control Block source a -- destination input CLK of "
              "node a_reg cannot have a Global Signal option of OFF");
    EXPECT_EQ(records[1].number, 177006u);
    EXPECT_EQ(records[1].text, "Route from node a to destination input CIN of node a_carry requires a Clock Control Block");
    EXPECT_EQ(records[2].number, 177005u);
    EXPECT_EQ(off->get_global_type(), CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO);
    // The selectors still get their buffers.
    const std::vector<CDB_ATOM_NODE*> made = t.created_clkbufs();
    // Buffers are still made for both selectors, a's before b's.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(NET::source_atom(a.second), made[0]);
    EXPECT_EQ(NET::source_atom(b.second), made[1]);
    EXPECT_TRUE(t.debug("CLOCKS: Created required AUTO clkbuf atom a~CLKENA0"));
}

namespace {

// Registers whose control inputs come from their own logic cells; the device allows
// three non-global ones.
struct REGISTERS : NET {
    // `always` of SCLR, SLOAD, ENA and the clock and clear inputs (their global setting).
    CDB_ATOM_NODE* add(const char* name, int always, const std::vector<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>& promotable) {
        CDB_ATOM_NODE* r = b.add_atom(CDB_ATOM_BASIC_FF, name);
        const DB_INPUT_PORT_TYPE always_ports[] = {DB_IPORT_SCLR, DB_IPORT_SLOAD, DB_IPORT_ENA};
        for (int i = 0; i < always; ++i) feed(logic((std::string(name) + "_s" + std::to_string(i)).c_str()), r, always_ports[i]);
        const DB_INPUT_PORT_TYPE promotable_ports[] = {DB_IPORT_CLK, DB_IPORT_ACLR};
        for (size_t i = 0; i < promotable.size(); ++i) {
            feed(logic((std::string(name) + "_p" + std::to_string(i)).c_str()), r, promotable_ports[i])
                ->set_global_type(promotable[i]);
        }
        return r;
    }
    // The device limit of three non-global control signals is set only after the netlist is
    // created and marked.
    void create_with_limit() {
        create();
        mark_end_of_design();
        DMGR_UTILITY::get_current_device()->get_basic_info()->edit_data().set_int(
            DEV_BASIC_INFO_INT_MAX_NON_GLOBAL_FF_CONTROL_SIGNALS, 3);
    }
    // The atom driving the given input of the register, a clkbuf once the pass has promoted that
    // input.
    static const CDB_ATOM_NODE* driver(const CDB_ATOM_NODE* reg, DB_INPUT_PORT_TYPE port) {
        return source_atom(reg->get_input_term_by_type(port));
    }
};

constexpr CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM G_AUTO = CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO;

}  // namespace

TEST(FtkModuleClocksClkena, RegisterControlsBeyondTheLimitArePromoted) {
    REGISTERS t;
    // Three always-counted controls: the clock and the clear both go global at once.
    CDB_ATOM_NODE* full = t.add("full", 3, {G_AUTO, G_AUTO});
    // One over the limit: the heavier source, the clock's (a clear weighs nothing without
    // the register-control assignment).
    CDB_ATOM_NODE* one_over = t.add("one_over", 2, {G_AUTO, G_AUTO});
    // Within the limit: nothing.
    CDB_ATOM_NODE* within = t.add("within", 1, {G_AUTO, G_AUTO});
    t.create_with_limit();
    EXPECT_TRUE(t.m->insert_required_clkena_atoms_for_ff_lab_legality());
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_CLK, DB_IPORT_ACLR}) {
        EXPECT_TRUE(REGISTERS::driver(full, port)->is_clkbuf());
        EXPECT_FALSE(REGISTERS::driver(within, port)->is_clkbuf());
    }
    EXPECT_TRUE(REGISTERS::driver(one_over, DB_IPORT_CLK)->is_clkbuf());
    EXPECT_FALSE(REGISTERS::driver(one_over, DB_IPORT_ACLR)->is_clkbuf());
    // Three buffers: two for full, one for one_over's clock.
    EXPECT_EQ(t.created_clkbufs().size(), 3u);
    EXPECT_TRUE(t.debug("Must promote 2 of the following iterms:"));
    EXPECT_TRUE(t.debug("  full_p0"));
    EXPECT_TRUE(t.debug("CLOCKS: Created LSIM legalization AUTO clkbuf atom full_p0~CLKENA0"));
    // Only while the pass runs.
    FTK_EXPECT_INTERNAL_ERROR(iterm_is_already_global(full->get_input_term_by_type(DB_IPORT_CLK)),
                              "s_in_insert_required_clkena_atoms_for_ff_lab_legality");
}

TEST(FtkModuleClocksClkena, TheRegisterPassEndsOnARequirementItCannotMeet) {
    REGISTERS t;
    // Both inputs forbid a clock network, so neither can leave the requirement.
    CDB_ATOM_NODE* stuck = t.add("stuck", 2,
                                 {CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL, CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL});
    t.create_with_limit();
    // The pass still returns true, creates no buffer and leaves the clock on its logic driver.
    EXPECT_TRUE(t.m->insert_required_clkena_atoms_for_ff_lab_legality());
    EXPECT_TRUE(t.created_clkbufs().empty());
    EXPECT_FALSE(REGISTERS::driver(stuck, DB_IPORT_CLK)->is_clkbuf());
}

TEST(FtkModuleClocksClkena, WithoutTheDeviceLimitTheRegisterPassChangesNothing) {
    REGISTERS t;
    t.add("full", 3, {G_AUTO, G_AUTO});
    t.create();
    t.mark_end_of_design();
    // Without the limit in the device data the pass has nothing to enforce.
    DMGR_UTILITY::get_current_device()->get_basic_info()->edit_data().erase_int(
        DEV_BASIC_INFO_INT_MAX_NON_GLOBAL_FF_CONTROL_SIGNALS);
    EXPECT_TRUE(t.m->insert_required_clkena_atoms_for_ff_lab_legality());
    EXPECT_TRUE(t.created_clkbufs().empty());
}

TEST(FtkModuleClocksClkena, AutomaticBuffersLockedToASiteTakeItsType) {
    NET t;
    CDB_ATOM_NODE* locked = t.clkbuf("locked", AUTO, nullptr);
    CDB_ATOM_NODE* typed = t.clkbuf("typed", GLOBAL, nullptr);
    CDB_ATOM_NODE* free = t.clkbuf("free", AUTO, nullptr);
    t.create();
    t.m->m_verbose_pre_proc = true;
    for (CDB_ATOM_NODE* atom : {locked, typed}) {
        t.design()->add_atom_location_constraint(
            static_cast<int>(atom->get_id()),
            FMAIN_LOCATION_CONSTRAINT(FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_CLKENA, 2, 7, 0), FMAIN_USER_ASSIGNMENT_SOURCE),
            FMAIN_USER_ASSIGNMENT_SOURCE);
    }
    // All three are locked to the same CLKENA site except free; only the undecided locked buffer
    // takes a type, while typed keeps its own GLOBAL, so the site decides the type only for AUTO
    // buffers.
    EXPECT_TRUE(t.m->adjust_clkena_clock_types_for_clkbuf_location_asgs());
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(locked), REGIONAL);
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(typed), GLOBAL);
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(free), AUTO);
    EXPECT_TRUE(t.debug("CLOCKS Preproc: Setting clock type of locked (from exact location asg "));
    EXPECT_TRUE(t.debug(") = REGIONAL"));
}
