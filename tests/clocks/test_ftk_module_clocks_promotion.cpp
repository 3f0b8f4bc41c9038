/*
 * Checks how the clock module weighs, chooses and promotes signals onto global clock networks.
 * PROMO extends the clock-netlist fixture with sources that carry the automatic-promotion
 * assignment, and it reads back the module `m`'s weights and inserted clock-enable cells. Each
 * test builds a netlist and then calls create, or create_for_promotion with a budget, before
 * querying `m`. After that it checks weights, eligibility, created cells, the terminals that were
 * moved, and the debug and message output. The partial-reconfiguration tests install a local
 * YTK_PR_UTILITY and clear it again before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/design/design.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fpp/fpp_cell.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/ytk/ytk_pr_utility.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_netlist.h"

namespace {

// Sources that may be promoted automatically, with the destinations they drive.
struct PROMO : FTK_TEST_CLOCK_NETLIST {
    // A logic cell with the automatic-promotion assignment and `clocks` register clocks.
    CDB_ATOM_NODE* signal(const char* name, int clocks, int clears = 0) {
        // The registers made below take `src` on the fixture's default port of reg, which
        // DestinationWeights weighs at 10 each as clock inputs.
        CDB_ATOM_NODE* src = logic(name);
        b.set_assignment(src, ACF_AUTO_GLOBAL_PROMOTION, "on");
        for (int i = 0; i < clocks; ++i) reg((std::string(name) + "_c" + std::to_string(i)).c_str(), src);
        for (int i = 0; i < clears; ++i) reg((std::string(name) + "_r" + std::to_string(i)).c_str(), src, DB_IPORT_ACLR);
        // The register-control assignment is set only when clears are asked for. Without it, clear
        // inputs add nothing, as clear_off's zero weight shows.
        if (clears > 0) b.set_assignment(src, ACF_AUTO_GLOBAL_REGISTER_CONTROL, "on");
        return src;
    }
    // Only meaningful after create or create_for_promotion has built the module `m` from the
    // netlist.
    unsigned weight(const CDB_ATOM_NODE* atom) { return m->get_global_promotion_weight(out(atom)); }
    // The sources of the promoted cells, in cell order.
    std::vector<const CDB_ATOM_NODE*> promoted() const {
        std::vector<const CDB_ATOM_NODE*> sources;
        // Follows the iteration order of m_auto_promoted_clkenas. The tests rely on that order
        // matching cell creation, for example first before second on a tie.
        for (const auto& entry : m->m_auto_promoted_clkenas) sources.push_back(entry.second.source_oterm->get_my_node());
        return sources;
    }
};

}  // namespace

TEST(FtkModuleClocksPromotion, DestinationWeights) {
    PROMO t;
    CDB_ATOM_NODE* periphery = t.logic("periphery");
    for (const char* name : {"sel0", "sel1", "sel2"}) {
        // Three PLL reference-clock selects on CORECLKIN give periphery its weight of 90, so each
        // counts 30.
        t.feed(periphery, t.b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, name), DB_IPORT_CORECLKIN);
    }
    CDB_ATOM_NODE* clock = t.signal("clock", 1);
    CDB_ATOM_NODE* data = t.logic("data");
    CDB_ATOM_ITERM* data_in = t.reg("data_reg", data, DB_IPORT_DATAIN);
    CDB_ATOM_NODE* clear = t.signal("clear", 0, 1);
    CDB_ATOM_NODE* clear_off = t.logic("clear_off");
    CDB_ATOM_ITERM* clear_in = t.reg("clear_off_reg", clear_off, DB_IPORT_ACLR);
    // The clock input of an existing global clock buffer, which is expected to add no weight.
    CDB_ATOM_ITERM* clkbuf_in = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("buf_src"))
                                    ->get_input_term_by_type(DB_IPORT_IN_CLK);
    CDB_ATOM_NODE* ram = t.b.add_atom(CDB_ATOM_BASIC_RAM, "ram");
    t.b.set_int(ram, CGA_INT_RAM_PORT_A_DATA_WIDTH, 8);
    t.b.set_int(ram, CGA_INT_RAM_PORT_B_DATA_WIDTH, 16);
    // A RAM clock port whose port widths are 8 and 16. The expected weight of 160 below depends on
    // these settings.
    CDB_ATOM_ITERM* ram_clock = t.feed(t.logic("ram_src"), ram, DB_IPORT_CLK0);
    // Each LUT on the way adds one; an inverter's destinations are collected apart.
    CDB_ATOM_NODE* wired = t.logic("wired");
    // One wire LUT plus one register clock: 1 + 10 gives the 11 checked below.
    t.reg("wired_reg", t.wire("w", wired));
    CDB_ATOM_NODE* inverted = t.logic("inverted");
    // The `true` makes this wire an inverter, so its register is reached through an inverted path.
    CDB_ATOM_ITERM* behind_inverter = t.reg("inverted_reg", t.wire("inv", inverted, true));
    t.create();

    EXPECT_EQ(t.weight(periphery), 90u);
    EXPECT_EQ(t.weight(clock), 10u);
    EXPECT_EQ(t.weight(clear), 2u);
    EXPECT_EQ(t.weight(data), 0u);
    // Register controls count only with the signal's assignment.
    EXPECT_EQ(t.weight(clear_off), 0u);
    // The counter is never reset between the calls below, so the final value of 1 is the sum over
    // all five calls, including the nullptr one.
    int periphery_count = 0;
    EXPECT_EQ(t.m->get_global_promotion_weight_of_iterm(clear_in, &periphery_count), 2u);
    EXPECT_EQ(t.m->get_global_promotion_weight_of_iterm(data_in, &periphery_count), 0u);
    EXPECT_EQ(t.m->get_global_promotion_weight_of_iterm(clkbuf_in, &periphery_count), 0u);
    EXPECT_EQ(t.m->get_global_promotion_weight_of_iterm(ram_clock, &periphery_count), 160u);
    EXPECT_EQ(t.m->get_global_promotion_weight_of_iterm(nullptr, &periphery_count), 0u);
    // Of these only the clock buffer lies in the periphery.
    EXPECT_EQ(periphery_count, 1);
    EXPECT_EQ(t.weight(wired), 11u);
    FTK_ITERM_VECTOR plain;
    FTK_ITERM_VECTOR to_invert;
    // With no output vectors cleared by the caller, the inverter's register lands only in
    // to_invert, and the inverter LUT adds 1 to its clock weight of 10.
    EXPECT_EQ(t.m->get_global_promotion_iterms(PROMO::out(inverted), nullptr, &plain, &to_invert), 11u);
    EXPECT_TRUE(plain.empty());
    EXPECT_EQ(to_invert, FTK_ITERM_VECTOR{behind_inverter});
}

TEST(FtkModuleClocksPromotion, LoopsOfLutsEndTheWalk) {
    PROMO t;
    CDB_ATOM_NODE* src = t.logic("src");
    CDB_ATOM_NODE* a = t.wire("a", src);
    CDB_ATOM_NODE* b = t.wire("b", a);
    // Feeding b back into a's DATAB closes a loop a → b → a. The walk must stop on revisiting a,
    // or the weight would never settle.
    t.feed(b, a, DB_IPORT_DATAB);
    t.reg("r", b);
    t.create();
    // src -> a (1) -> b (1) -> r (10); b's way back to a ends there.
    EXPECT_EQ(t.weight(src), 12u);
}

TEST(FtkModuleClocksPromotion, EligibleSources) {
    PROMO t;
    // Two register clocks are expected to be too few to qualify, while three are enough.
    CDB_ATOM_NODE* core_two = t.signal("core_two", 2);
    CDB_ATOM_NODE* core_three = t.signal("core_three", 3);
    // An input buffer with no assignment still qualifies through its two register clocks.
    CDB_ATOM_NODE* ibuf = t.b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "pin~input");
    for (const char* name : {"p0", "p1"}) t.reg(name, ibuf);
    CDB_ATOM_NODE* gnd = t.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "gnd");
    // gnd differs from a qualifying source by this LUT mask and the missing assignment. It is
    // expected ineligible despite driving three register clocks.
    t.b.set_lutmask(gnd, CGA_LUTMASK_SUM, 2, 0);
    for (const char* name : {"g0", "g1", "g2"}) t.reg(name, gnd);
    CDB_ATOM_NODE* data = t.logic("data");
    // Only data inputs, so there is nothing that promotion would help.
    for (const char* name : {"d0", "d1", "d2"}) t.reg(name, data, DB_IPORT_DATAIN);
    t.create();
    EXPECT_FALSE(t.m->is_oterm_auto_promotable(PROMO::out(core_two)));
    EXPECT_TRUE(t.m->is_oterm_auto_promotable(PROMO::out(core_three)));
    EXPECT_TRUE(t.m->is_oterm_auto_promotable(PROMO::out(ibuf)));
    EXPECT_FALSE(t.m->is_oterm_auto_promotable(PROMO::out(gnd)));
    EXPECT_FALSE(t.m->is_oterm_auto_promotable(PROMO::out(data)));
    // Partial reconfiguration may refuse a signal a clock network.
    FITCC_PR_UTILITY* pr = FITCC_PR_UTILITY::get_instance(false);
    pr->set_pr_compile(true);
    pr->refuse_global_promotion(PROMO::out(core_three));
    EXPECT_FALSE(t.m->is_oterm_auto_promotable(PROMO::out(core_three)));
}

TEST(FtkModuleClocksPromotion, TheHeaviestSignalsWithinTheBudgetGetCells) {
    // Budget 2: the two heaviest of three, the earlier first on a tie.
    {
        PROMO t;
        t.signal("light", 3);
        CDB_ATOM_NODE* first = t.signal("first", 5);
        CDB_ATOM_NODE* second = t.signal("second", 5);
        // Budget of two cells. light weighs 30 and first and second weigh 50 each, so light is the
        // one left out.
        t.create_for_promotion(2);
        // Turns on the verbose debug lines that are checked further down.
        t.m->m_verbose_pre_proc = true;
        EXPECT_TRUE(t.m->insert_auto_promoted_clkena_cells());
        EXPECT_EQ(t.promoted(), (std::vector<const CDB_ATOM_NODE*>{first, second}));
        const auto& record = t.m->m_auto_promoted_clkenas.begin();
        EXPECT_EQ(record->first->name(), "first~CLKENA0");
        EXPECT_EQ(record->first->type(), t.m->CLKENA);
        EXPECT_EQ(record->first->payload(), FPP_UNUSED_CELL_PAYLOAD);
        // first drives five register clocks, and all five are recorded against its cell.
        EXPECT_EQ(record->second.promotable_iterms.size(), 5u);
        const FPP_REQUIREMENT group = record->first->requirement(t.m->FFPLL_MERGE_GROUP);
        EXPECT_EQ(group.value().name(), "1");
        for (const CDB_ATOM_ITERM* iterm : record->second.promotable_iterms) {
            // Each recorded destination must map back to the same non-atom clock-enable cell.
            EXPECT_EQ(t.m->m_atom_iterm_to_non_atom_clkena_map.find(const_cast<CDB_ATOM_ITERM*>(iterm)).value(),
                      record->first);
        }
        // Each destination is collected for one cell only.
        FTK_ITERM_VECTOR again;
        FTK_ITERM_VECTOR again_inverted;
        // The destinations are already claimed by first's cell, so a second collection finds
        // nothing and weighs 0.
        EXPECT_EQ(t.m->get_global_promotion_iterms(PROMO::out(first), nullptr, &again, &again_inverted), 0u);
        EXPECT_TRUE(again.empty());
        EXPECT_TRUE(t.debug("CLOCKS: Automatically promoting oterms with at least 20 weight"));
        EXPECT_TRUE(t.debug("CLOCKS: Potentially promoting first (LCELL_COMB.COMBOUT 50 weight, 5 fan-outs total)"));
        EXPECT_TRUE(t.debug("CLOCKS: Potentially created 2 clkbufs"));
        // A second run of one design finds the records there.
        FTK_EXPECT_INTERNAL_ERROR(t.m->insert_auto_promoted_clkena_cells(), "this->m_auto_promoted_oterms.empty()");
    }
    // Budget 0: nothing, not even the opening line.
    {
        PROMO t;
        t.signal("clk", 5);
        t.create_for_promotion(2);
        // The compile setting overrides the budget given to create_for_promotion.
        t.f->compile.set_setting("fsac_clock_manager_max_gclks_allowed", "0");
        EXPECT_TRUE(t.m->insert_auto_promoted_clkena_cells());
        EXPECT_TRUE(t.promoted().empty());
        EXPECT_FALSE(t.debug("CLOCKS: Automatically promoting"));
    }
}

TEST(FtkModuleClocksPromotion, ASignalBehindAWireLutDoesNotEndThePromotion) {
    PROMO t;
    CDB_ATOM_NODE* behind = t.logic("behind");
    // behind has the assignment but drives three of its registers only through the wire LUT w.
    t.b.set_assignment(behind, ACF_AUTO_GLOBAL_PROMOTION, "on");
    CDB_ATOM_NODE* w = t.wire("w", behind);
    for (const char* name : {"w0", "w1", "w2"}) t.reg(name, w);
    for (const char* name : {"b0", "b1"}) t.reg(name, behind);
    CDB_ATOM_NODE* other = t.signal("other", 3);
    t.create_for_promotion(2);
    EXPECT_TRUE(t.m->insert_auto_promoted_clkena_cells());
    // The first cell's source is the wire LUT, where its first destination lies.
    EXPECT_EQ(t.promoted(), (std::vector<const CDB_ATOM_NODE*>{w, other}));
    // Five destinations: three behind w plus behind's two direct registers.
    EXPECT_EQ(t.m->m_auto_promoted_clkenas.begin()->second.promotable_iterms.size(), 5u);
}

TEST(FtkModuleClocksPromotion, ATransceiverPllResetNeedsAHigherWeight) {
    PROMO t;
    // 2 clocks (20) and 5 clears (10): 30 each.
    CDB_ATOM_NODE* resets_pll = t.signal("resets_pll", 2, 5);
    CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "pll");
    // The register resets_pll_r0 drives the transceiver PLL's reset, which raises the bar for
    // resets_pll. plain has the same weight of 30 and wins alone, even though the budget is two.
    t.feed(t.b.atom("resets_pll_r0"), pll, DB_IPORT_PLL_RESET);
    CDB_ATOM_NODE* plain = t.signal("plain", 2, 5);
    t.create_for_promotion(2);
    EXPECT_EQ(t.weight(resets_pll), 30u);
    EXPECT_TRUE(t.m->insert_auto_promoted_clkena_cells());
    EXPECT_EQ(t.promoted(), (std::vector<const CDB_ATOM_NODE*>{plain}));
}

TEST(FtkModuleClocksPromotion, ExistingBuffersTakeMoreDestinationsOfTheirSource) {
    PROMO t;
    // Zero clocks, but the assignment is set, which lets the existing buffer take over more of
    // src's destinations.
    CDB_ATOM_NODE* src = t.signal("src", 0);
    CDB_ATOM_NODE* clkbuf = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, src);
    CDB_ATOM_ITERM* clock = t.reg("r0", src);
    CDB_ATOM_ITERM* data = t.reg("r1", src, DB_IPORT_DATAIN);
    CDB_ATOM_NODE* inverted = t.wire("inv", src, true);
    CDB_ATOM_ITERM* behind_inverter = t.reg("r2", inverted);
    // Without the assignment the buffer keeps what it has.
    CDB_ATOM_NODE* quiet = t.logic("quiet");
    t.clkbuf("quiet_buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, quiet);
    CDB_ATOM_ITERM* quiet_clock = t.reg("r3", quiet);
    t.create();
    // Works on the existing buffers in place rather than inserting new cells.
    EXPECT_TRUE(t.m->auto_promote_iterms());
    EXPECT_EQ(PROMO::source_atom(clock), clkbuf);
    EXPECT_EQ(PROMO::source_atom(behind_inverter), clkbuf);
    // The moved terminal keeps the inversion it had behind the inverter LUT.
    EXPECT_TRUE(behind_inverter->is_inverted());
    // A data input is never moved onto the buffer.
    EXPECT_EQ(PROMO::source_atom(data), src);
    EXPECT_EQ(PROMO::source_atom(quiet_clock), quiet);
    // The message names the buffer by its atom id, so it is built at run time.
    EXPECT_TRUE(t.debug("CLOCKS: For pre-existing clkbuf atom, moving 1 fanout and 1 inverted fanout to oterm buf (atom " +
                        std::to_string(clkbuf->get_id()) + ")"));
}

TEST(FtkModuleClocksPromotion, CellWeightsComeFromTheirBuffersSources) {
    PROMO t;
    t.signal("src", 3);
    CDB_ATOM_NODE* user = t.signal("user", 0);
    CDB_ATOM_NODE* clkbuf = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, user);
    t.reg("u0", clkbuf);
    t.create_for_promotion(2);
    ASSERT_TRUE(t.m->insert_auto_promoted_clkena_cells());
    FPP_CELL* auto_group = t.m->create_cell(t.m->CLKMUX_GROUP, std::string("auto"));
    auto_group->add_child(t.m->m_auto_promoted_clkenas.begin()->first);
    // The automatically made cell takes src's weight: three register clocks, 30.
    EXPECT_EQ(t.m->get_global_promotion_weight(auto_group), 30u);
    FPP_CELL* user_group = t.m->create_cell(t.m->CLKMUX_GROUP, std::string("user"));
    user_group->add_child(t.m->create_cell(t.m->CLKENA, clkbuf));
    // The user cell's 10 matches the single register clock u0 behind the buffer, not the weight of
    // user itself.
    EXPECT_EQ(t.m->get_global_promotion_weight(user_group), 10u);
    // Only clkmux groups or PLL cells may be weighed. A clock region is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(t.m->get_global_promotion_weight(t.m->create_cell(t.m->CLK_REGION, std::string("r"))),
                              "must be clkmux or PLL");
    // A clkmux group with no clock-enable child is also an internal error.
    FTK_EXPECT_INTERNAL_ERROR(t.m->get_global_promotion_weight(t.m->create_cell(t.m->CLKMUX_GROUP, std::string("e"))),
                              "clkenas.size() > 0");
}

TEST(FtkModuleClocksPromotion, ARefusedUserPromotionOfAPromotedSignal) {
    // The same refused promotion is run once without and once with the already-promoted exemption.
    for (bool exemption : {false, true}) {
        SCOPED_TRACE(exemption);
        PROMO t;
        CDB_ATOM_NODE* src = t.logic("src");
        t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, src);
        CDB_ATOM_ITERM* user = t.reg("r", src);
        // The user asks for a global clock on this terminal, while PR refuses promotion of src.
        user->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK);
        t.create();
        t.mark_end_of_design();
        FITCC_PR_UTILITY* pr = FITCC_PR_UTILITY::get_instance(false);
        pr->set_pr_compile(true);
        pr->refuse_global_promotion(PROMO::out(src));
        YTK_PR_UTILITY ytk;
        ytk.set_already_promoted_exemption(exemption);
        YTK_PR_UTILITY::set_instance(&ytk);
        const bool result = t.m->insert_user_clkena_atoms();
        // Clears the pointer to the local ytk before it goes out of scope.
        YTK_PR_UTILITY::set_instance(nullptr);
        // Without the exemption the refusal is a hard error and the call fails. With it the
        // promotion is skipped quietly.
        EXPECT_EQ(result, exemption);
        // In both cases no buffer is made and the register stays on src.
        EXPECT_TRUE(t.created_clkbufs().empty());
        EXPECT_EQ(PROMO::source_atom(user), src);
        // Error 177017 is reported once, and only in the non-exempt case.
        EXPECT_EQ(t.capture().count_with_number(177017), exemption ? 0u : 1u);
        if (!exemption) {
            EXPECT_EQ(t.capture().records_with_number(177017)[0].text,
                      "Cannot route signal src using a clock driver because doing so would violate reconfigurable "
                      "partition boundaries");
        }
        EXPECT_EQ(t.debug("Ignoring user-promotion of src because of PR compile"), exemption);
        EXPECT_EQ(t.debug("Ignoring user-promotion of src because of hard error"), !exemption);
    }
}

TEST(FtkModuleClocksPromotion, PartialReconfigurationForcesAUserPromotionWithoutDestinations) {
    PROMO t;
    CDB_ATOM_NODE* forced = t.logic("forced");
    // Both sources get the same global-signal assignment value. Only forced is also forced by the
    // PR utility below.
    t.b.set_assignment(forced, ACF_GLOBAL_SIGNAL, "150");
    CDB_ATOM_ITERM* dest = t.reg("r", forced);
    CDB_ATOM_NODE* unforced = t.logic("unforced");
    t.b.set_assignment(unforced, ACF_GLOBAL_SIGNAL, "150");
    t.create();
    t.mark_end_of_design();
    bool continue_processing = true;
    // Outside a partial-reconfiguration compile no type is required.
    EXPECT_EQ(t.m->get_pr_required_signal_type_for_oterm(PROMO::out(forced), &continue_processing), -1);
    FITCC_PR_UTILITY::get_instance(false)->set_pr_compile(true);
    YTK_PR_UTILITY ytk;
    ytk.force_promotion(PROMO::out(forced));
    YTK_PR_UTILITY::set_instance(&ytk);
    const bool result = t.m->insert_user_clkena_atoms();
    YTK_PR_UTILITY::set_instance(nullptr);
    EXPECT_TRUE(result);
    const std::vector<CDB_ATOM_NODE*> made = t.created_clkbufs();
    // Exactly one buffer: unforced, though assigned, gets none.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(t.name(made[0]), "forced~CLKENA0");
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(made[0]), CDB_CLKBUF_CLOCK_TYPE_GLOBAL);
    // The forced buffer does not take over the existing register, which stays on forced.
    EXPECT_EQ(PROMO::source_atom(dest), forced);
    EXPECT_TRUE(t.debug("Forcing user-promotion of forced with no fanout due to partial reconfiguration"));
    EXPECT_TRUE(t.debug("CLOCKS: Created partial reconfig GLOBAL clkbuf atom forced~CLKENA0"));
}

TEST(FtkModuleClocksPromotion, ClockPathsFilterDestinationsOrSources) {
    PROMO t;
    CDB_ATOM_NODE* src = t.signal("src", 3);
    t.create();
    CDB_ATOM_ITERM* on_path = PROMO::out(src)->get_first_fanout();
    // Marks one of src's three register clocks, and src itself, as lying on clock paths.
    t.m->m_clock_path_iterms.insert(on_path);
    t.m->m_clock_path_atoms.insert(src);
    // With the setting on (the default) the terminals on clock paths are left out...
    EXPECT_EQ(t.weight(src), 20u);
    EXPECT_TRUE(t.m->is_oterm_auto_promotable(PROMO::out(src)));
    // ...with it off the sources on clock paths are not eligible.
    t.m->m_check_clock_path_iterms = false;
    // Checked by source, src itself is on a clock path and so is not eligible. No terminal is
    // filtered any longer, so all three destinations count again.
    EXPECT_FALSE(t.m->is_oterm_auto_promotable(PROMO::out(src)));
    FTK_ITERM_VECTOR all;
    FTK_ITERM_VECTOR inverted;
    EXPECT_EQ(t.m->get_global_promotion_iterms(PROMO::out(src), nullptr, &all, &inverted), 30u);
    EXPECT_EQ(all.size(), 3u);
}
