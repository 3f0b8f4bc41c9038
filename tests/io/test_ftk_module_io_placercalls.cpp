// The I/O module's placer callbacks on the fixture device: the order of candidate
// locations, pad moves carried over to the host I/O manager, flexibility, and which
// placed I/Os stay locked for the core placer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/design/design_builder.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_resource.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_io_pins.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Tests call the I/O module's placer callbacks directly on a freshly refreshed
// FTK_TEST_IO_DEVICE_FIXTURE and check the lists, pad assignments, flags and messages they leave
// behind. The helper resolves each name with the fixture's location lookup, so its result keeps
// the order of the names. REFCLK_SORT_FIXTURE plugs a clocks module into the I/O module through
// the test peer. MOVE_FIXTURE builds a two-pin design and reads pad assignments from the
// process-wide FIOMGR_IO_MANAGER singleton. The last two tests run fpp_std_place end to end and
// compare its result with that manager.
std::vector<FPP_LOCATION*> locations(const FTK_TEST_IO_DEVICE_FIXTURE& f, const std::vector<std::string>& names) {
    std::vector<FPP_LOCATION*> result;
    for (const std::string& name : names) result.push_back(f.location(name));
    return result;
}

// Banks: 3A holds pads 0 to 8, 3B pads 9 to 15, 4A pads 16 to 19.
TEST(FtkModuleIoPlacerCalls, BankOrderGroupsOnlyListsThatAreOutOfOrder) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    // Every test refreshes first; the module callbacks are only used on a refreshed fixture.
    ASSERT_TRUE(f.refresh());
    FTK_MODULE_IO* io = f.module();
    FPP_CELL* cell = ftk_test_add_cell(f.design(), "IO_CLUSTER", "io");
    const struct {
        std::vector<std::string> in;
        std::vector<std::string> out;
    } cases[] = {
        {{"PIN_P2", "PIN_P3", "PIN_P11", "PIN_P12", "PIN_P16"}, {"PIN_P2", "PIN_P3", "PIN_P11", "PIN_P12", "PIN_P16"}},
        {{"PIN_P2", "PIN_P11", "PIN_P3"}, {"PIN_P2", "PIN_P3", "PIN_P11"}},
        {{"PIN_P11", "PIN_P2", "PIN_P12", "PIN_P16", "PIN_P3"}, {"PIN_P11", "PIN_P12", "PIN_P2", "PIN_P3", "PIN_P16"}},
        {{}, {}},
    };
    // Pads are grouped by bank, and groups come in the order their bank first appears, keeping the
    // input order inside each group. Third case: P11 (3B), P2 (3A), P12 (3B), P16 (4A), P3 (3A)
    // becomes 3B {P11, P12}, 3A {P2, P3}, 4A {P16}. A list that is already grouped, or empty,
    // comes back unchanged.
    for (const auto& c : cases) {
        std::vector<FPP_LOCATION*> list = locations(f, c.in);
        io->sort_io_locations_in_bank_order(cell, list);
        EXPECT_EQ(ftk_test_location_names(list), c.out);
    }

    // The placer's callback with the default settings: clusters only.
    std::vector<FPP_LOCATION*> list = locations(f, {"PIN_P2", "PIN_P11", "PIN_P3"});
    // An IO_PAD cell's list is not touched, so P3 stays after P11.
    io->sort_locations(ftk_test_add_cell(f.design(), "IO_PAD", "pad"), list);
    EXPECT_EQ(ftk_test_location_names(list), (std::vector<std::string>{"PIN_P2", "PIN_P11", "PIN_P3"}));
    // The same list for an IO_CLUSTER cell is grouped, which moves P3 next to P2.
    io->sort_locations(cell, list);
    EXPECT_EQ(ftk_test_location_names(list), (std::vector<std::string>{"PIN_P2", "PIN_P3", "PIN_P11"}));

    list = locations(f, {"PIN_P2", "VCCPD3"});
    // VCCPD3 lies outside the pad banks, so bank sorting raises an internal error whose text
    // mentions the bank.
    FTK_EXPECT_INTERNAL_ERROR(io->sort_io_locations_in_bank_order(cell, list), "bank");
}

// Pads 0 and 1 are a pair, 11 has none; the refclk-capable locations get the resource.
struct REFCLK_SORT_FIXTURE {
    REFCLK_SORT_FIXTURE() {
        EXPECT_TRUE(f.refresh());
        // The reference-clock I/Os are the clock module's to tell; its stages do not run.
        clocks.reset(ftk_create_clocks_module());
        // The test peer injects the clocks module; the I/O module asks it which cells are
        // reference-clock I/Os.
        FTK_TEST_IO_MODULE_PEER::set_clocks_module(f.module(), clocks.get());
        // The constant PLL_REFCLK_SELECT resource marks these four locations, including pad 0's
        // ~DIFF location, as refclk-capable.
        for (const char* name : {"PIN_P0", "PIN_P1", "PIN_P11", "PIN_P0~DIFF"})
            f.location(name)->add_resource(FPP_RESOURCE::create_constant(ftk_test_symbol("PLL_REFCLK_SELECT"), FPP_NULL, 1), true);
        refclk_io = ftk_test_add_cell(f.design(), "IO_CLUSTER", "refclk_io");
        // refclk_io's buffer output drives the CLKIN port of a PLL_REFCLK_SELECT cell, the link
        // shape a reference-clock I/O has.
        FPP_LINK::create(refclk_io, ftk_test_symbol("OPORT_BUFFEROUT"), ftk_test_add_cell(f.design(), "PLL_REFCLK_SELECT", "pll"), ftk_test_symbol("CLKIN"), {});
        // Registering the cell as a reference-clock I/O is what makes the sort move refclk-capable
        // locations for other cells.
        FTK_TEST_IO_MODULE_PEER::add_refclk_io_cell(f.module(), refclk_io);
        gpio = ftk_test_add_cell(f.design(), "IO_CLUSTER", "gpio");
    }
    // Runs the clock-buffer refclk sort on the named locations and returns the names in their new
    // order.
    std::vector<std::string> sort(FPP_CELL* cell, const std::vector<std::string>& in) {
        std::vector<FPP_LOCATION*> list = locations(f, in);
        f.module()->sort_io_locations_for_clkbuf_refclks(cell, list);
        return ftk_test_location_names(list);
    }
    // f is declared before clocks, so members are destroyed in reverse order and clocks goes
    // first.
    FTK_TEST_IO_DEVICE_FIXTURE f;
    // Destroyed before the fixture.
    std::unique_ptr<FTK_MODULE_CLOCKS> clocks;
    FPP_CELL* refclk_io = nullptr;
    FPP_CELL* gpio = nullptr;
};

TEST(FtkModuleIoPlacerCalls, RefclkCapableLocationsGoLastWithTheirPartners) {
    REFCLK_SORT_FIXTURE r;
    const std::vector<std::string> in = {"PIN_P11", "PIN_P2", "PIN_P1", "PIN_P0~DIFF", "PIN_P12", "PIN_P0", "PIN_P3"};
    // Pad 11 has no pair and stands alone; pad 1's partner, pad 0, follows it.
    EXPECT_EQ(r.sort(r.gpio, in), (std::vector<std::string>{"PIN_P2", "PIN_P12", "PIN_P3", "PIN_P11", "PIN_P1",
                                                             "PIN_P0", "PIN_P0~DIFF"}));
    // Lists of one kind, and the reference-clock I/O's own list, keep their order.
    EXPECT_EQ(r.sort(r.gpio, {"PIN_P3", "PIN_P2"}), (std::vector<std::string>{"PIN_P3", "PIN_P2"}));
    // P1, P11 and P0 are all refclk-capable, so nothing moves, even though P0 is P1's partner and
    // is not next to it.
    EXPECT_EQ(r.sort(r.gpio, {"PIN_P1", "PIN_P11", "PIN_P0"}),
              (std::vector<std::string>{"PIN_P1", "PIN_P11", "PIN_P0"}));
    // The sort leaves the reference-clock I/O's own candidates in their order.
    EXPECT_EQ(r.sort(r.refclk_io, in), in);
    // Once every reference-clock I/O is placed, nothing moves.
    ASSERT_TRUE(r.refclk_io->place(r.f.location("PIN_P13")));
    EXPECT_EQ(r.sort(r.gpio, in), in);
}

// Input pins "a" and "b"; pad locations by pad index.
struct MOVE_FIXTURE {
    // The fixture takes the design built below rather than its default one.
    MOVE_FIXTURE() : f(DEV_FAMILY_TORVIK, {}, design()) { EXPECT_TRUE(f.refresh()); }
    static DESIGN* design() {
        DESIGN_BUILDER b("moves", DEV_FAMILY_TORVIK);
        ftk_test_add_input_pin(b, "a", DEV_IO_STANDARD_SSTL_15);
        ftk_test_add_input_pin(b, "b", DEV_IO_STANDARD_SSTL_15);
        // take() hands the built design to the fixture constructor.
        return b.take();
    }
    FPP_LOCATION* pad(int index) const {
        // Pad locations are the first IO_PAD child of the PIN_P<index> location, and move() wants
        // these rather than the cluster location.
        return f.location("PIN_P" + std::to_string(index))->children_of_type(ftk_test_symbol("IO_PAD")).front();
    }
    // Static accessor for the manager singleton; all assignment checks in these tests read it.
    FIOMGR_IO_MANAGER* manager() const { return FIOMGR_IO_MANAGER::get_manager(); }
    int pad_of(const char* pin) {
        // Yields -1 while the pin's atom has no pad, as the first check of MovesReachTheIoManager
        // shows.
        return manager()->get_io_id_at_atom(FTK_MODULE::get_atom_from_fpp_cell(f.cell(pin)));
    }
    // The peer exposes three counters kept by the I/O module's move callback.
    std::vector<int> counts() const { return FTK_TEST_IO_MODULE_PEER::move_counts(f.module()); }

    FTK_TEST_IO_DEVICE_FIXTURE f;
};

TEST(FtkModuleIoPlacerCalls, MovesReachTheIoManager) {
    MOVE_FIXTURE m;
    FTK_MODULE_IO* io = m.f.module();
    FPP_CELL* a = m.f.cell("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m.pad_of("a"), -1);
    // A move from nullptr places an unplaced pin; a move to nullptr (below) unplaces it.
    EXPECT_TRUE(io->move(a, nullptr, m.pad(11), nullptr));
    EXPECT_EQ(m.pad_of("a"), 11);
    EXPECT_EQ(m.manager()->get_atom_id_at_pad(11), static_cast<int>(FTK_MODULE::get_atom_from_fpp_cell(a)->get_id()));
    EXPECT_TRUE(io->move(a, m.pad(11), m.pad(12), nullptr));
    EXPECT_EQ(m.pad_of("a"), 12);
    EXPECT_TRUE(io->move(a, m.pad(12), nullptr, nullptr));
    EXPECT_EQ(m.pad_of("a"), -1);
    EXPECT_EQ(m.manager()->get_atom_id_at_pad(12), -1);
    // These are the three counters after the place, pad-to-pad and unplace moves above.
    EXPECT_EQ(m.counts(), (std::vector<int>{2, 0, 2}));

    // A refused move puts the pin back and explains itself with the first message.
    ASSERT_TRUE(io->move(m.f.cell("b"), nullptr, m.pad(13), nullptr));
    ASSERT_TRUE(io->move(a, nullptr, m.pad(11), nullptr));
    // A reserved pad in the manager makes the next move onto it fail.
    m.manager()->reserve_pad(12);
    MSG_POST* message = nullptr;
    // On refusal the callback allocates a message and hands it back through the pointer; the
    // caller deletes it.
    EXPECT_FALSE(io->move(a, m.pad(11), m.pad(12), &message));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Cannot place pin a on pad PIN_P12: the pad is reserved");
    delete message;
    // The refused move leaves the pin at its old pad.
    EXPECT_EQ(m.pad_of("a"), 11);
    // With a single reason there is no debug line about several messages.
    EXPECT_FALSE(m.f.capture().has_debug_line_containing("HACK HACK HACK"));

    // Pad 13 is now both reserved and taken by b, so the manager reports two problems; only the
    // first message is returned.
    m.manager()->reserve_pad(13);
    message = nullptr;
    EXPECT_FALSE(io->move(a, m.pad(11), m.pad(13), &message));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Cannot place pin a on pad PIN_P13: the pad is reserved");
    delete message;
    EXPECT_TRUE(m.f.capture().has_debug_line_containing("HACK HACK HACK: deal with 2 messages properly"));
    // A nullptr message pointer still gets the refusal through the return value.
    EXPECT_FALSE(io->move(a, m.pad(11), m.pad(13), nullptr));
    EXPECT_EQ(m.pad_of("a"), 11);
    EXPECT_EQ(m.pad_of("b"), 13);
    EXPECT_EQ(m.counts(), (std::vector<int>{7, 3, 5}));
    // The capture holds no records, so the refusals show up only in the returned messages and
    // debug lines.
    EXPECT_TRUE(m.f.capture().records().empty());

    // A move that leaves no message says so: the placer never reads what it had there.
    MSG_E* stale = new MSG_E();
    message = stale;
    // On success the callback writes nullptr over the caller's pointer, so the test keeps its own
    // copy to free the object.
    EXPECT_TRUE(io->move(a, m.pad(11), m.pad(14), &message));
    EXPECT_EQ(message, nullptr);
    delete stale;
}

TEST(FtkModuleIoPlacerCalls, MovesThatCannotBe) {
    MOVE_FIXTURE m;
    FTK_MODULE_IO* io = m.f.module();
    FPP_CELL* a = m.f.cell("a");
    ASSERT_TRUE(io->move(a, nullptr, m.pad(11), nullptr));
    const int atom_id = static_cast<int>(FTK_MODULE::get_atom_from_fpp_cell(a)->get_id());
    // The from location must match the manager's current pad for the atom; here it is nullptr
    // while the atom sits at 11.
    FTK_EXPECT_INTERNAL_ERROR(io->move(a, nullptr, m.pad(12), nullptr),
                              "Tried to move atom " + std::to_string(atom_id) +
                                  " from pad -1 to 12, but it is currently at 11");
    // A move needs at least one of from and to.
    FTK_EXPECT_INTERNAL_ERROR(io->move(a, nullptr, nullptr, nullptr), "from || to");
    FTK_EXPECT_INTERNAL_ERROR(io->move(nullptr, nullptr, m.pad(12), nullptr), "cell");
    // The cluster and input buffer cells map to no pin atom, so both fail the same check.
    FTK_EXPECT_INTERNAL_ERROR(io->move(m.f.cell("a~CLUSTER"), nullptr, m.pad(12), nullptr), "atom && atom->is_pin()");
    FTK_EXPECT_INTERNAL_ERROR(io->move(m.f.cell("a~input"), nullptr, m.pad(12), nullptr), "atom && atom->is_pin()");
    // A bank location such as 3B is not a pad, so it is refused as from.
    FTK_EXPECT_INTERNAL_ERROR(io->move(a, m.f.location("3B"), nullptr, nullptr), "Invalid from location");
    FPP_LOCATION* cluster = m.f.location("PIN_P12");
    // A cluster location as to is refused after a debug line that gives its id and gid.
    FTK_EXPECT_INTERNAL_ERROR(io->move(a, m.pad(11), cluster, nullptr), "Invalid to location");
    EXPECT_TRUE(m.f.capture().has_debug_line_containing(
        "Error - trying to move pad to location " + std::to_string(cluster->id()) + " with gid " +
        std::to_string(FTK_MODULE::get_gid_from_fpp_location(cluster)) + " but it's not a pad"));
}

TEST(FtkModuleIoPlacerCalls, FlexibilityOfOneOrOfOtherCellsStays) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    const struct {
        const char* type;
        int flexibility;
    } cases[] = {{"IO_CLUSTER", 1}, {"IO_CLUSTER", 0}, {"IO_PAD", 5}};
    for (const auto& c : cases) {
        int flexibility = c.flexibility;
        // Flexibility is passed by reference; for both IO_CLUSTER values and for IO_PAD the value
        // comes back unchanged.
        f.module()->adjust_flexibility(ftk_test_add_cell(f.design(), c.type, "cell"), flexibility);
        EXPECT_EQ(flexibility, c.flexibility) << c.type;
    }
}

TEST(FtkModuleIoPlacerCalls, OnlyPlainSingleEndedIosStayFree) {
    MOVE_FIXTURE m;
    FTK_TEST_IO_DEVICE_FIXTURE& f = m.f;
    FTK_MODULE_IO* io = f.module();
    // With VPR I/O moves on, a placed I/O can stay free. When they are off, even the free I/O is
    // locked, as the end of the test shows.
    FTK_TEST_IO_MODULE_PEER::set_vpr_io_moves_enabled(io, true);
    const auto plain = [&](const char* name) {
        FPP_CELL* cell = ftk_test_add_cell(f.design(), "IO_CLUSTER", name);
        // Only cells with an SE_IO requirement count as single-ended; differential below has none
        // and is locked.
        cell->add_requirement(FPP_REQUIREMENT(ftk_test_symbol("SE_IO"), FPP_NULL, 1, 0));
        return cell;
    };

    FPP_CELL* free_io = plain("free");
    FPP_CELL* free_pad = ftk_test_add_cell(f.design(), "IO_PAD", "free~pad", free_io);
    FPP_CELL* differential = ftk_test_add_cell(f.design(), "IO_CLUSTER", "differential");
    FPP_CELL* child = plain("child");
    // An I/O under an LVDS_CHANNEL is locked even with SE_IO.
    ftk_test_add_cell(f.design(), "LVDS_CHANNEL", "channel")->add_child(child);
    FPP_CELL* driver = plain("driver");
    // A pin whose buffer output feeds a clock mux's INCLK is locked.
    FPP_LINK::create(driver, ftk_test_symbol("OPORT_BUFFEROUT"), ftk_test_add_cell(f.design(), "CLKMUX_GROUP", "gclk"), ftk_test_symbol("INCLK"), {});
    FPP_CELL* other_in = plain("other_in");
    // A clock arriving at the pin's output enable does not lock it.
    FPP_LINK::create(ftk_test_add_cell(f.design(), "CLKMUX_GROUP", "gclk3"), ftk_test_symbol("OUTCLK"), other_in, ftk_test_symbol("IO_OUTPUT_BUFFER.OE"), {});
    FPP_CELL* configured = plain("configured");
    // A child IO_CONFIG cell, OCT_CAL_BLOCK or OCT_LOGIC_BLOCK each locks its I/O.
    ftk_test_add_cell(f.design(), "IO_CONFIG", "configured~cfg", configured);
    FPP_CELL* calibrated = plain("calibrated");
    ftk_test_add_cell(f.design(), "OCT_CAL_BLOCK", "calibrated~cal", calibrated);
    FPP_CELL* terminated = plain("terminated");
    ftk_test_add_cell(f.design(), "OCT_LOGIC_BLOCK", "terminated~logic", terminated);

    const struct {
        FPP_CELL* cell;
        bool locked;
    } cases[] = {
        {free_io, false},     {free_pad, false},  {f.cell("a"), false}, {f.cell("a~CLUSTER"), false},
        {differential, true}, {child, true},      {driver, true},       {other_in, false},
        {configured, true},   {calibrated, true}, {terminated, true},
        {ftk_test_add_cell(f.design(), "CLKMUX_GROUP", "not_an_io"), true},
    };
    // The return value is the lock decision; a cell that is not an I/O at all is locked.
    for (const auto& c : cases) EXPECT_EQ(io->lock_placed_cells(c.cell), c.locked) << c.cell->name();

    FTK_TEST_IO_MODULE_PEER::set_vpr_io_moves_enabled(io, false);
    EXPECT_TRUE(io->lock_placed_cells(free_io));
}

// A clock driver feeding a pin's output buffer on its data input, the port as the clock
// module names it, keeps the pin where it was placed; on the output enable it does not.
TEST(FtkModuleIoPlacerCalls, AClockOutputPinStaysLocked) {
    REFCLK_SORT_FIXTURE r;
    FTK_TEST_IO_DEVICE_FIXTURE& f = r.f;
    FTK_MODULE_IO* io = f.module();
    FTK_MODULE_CLOCKS* clocks = r.clocks.get();
    clocks->set_device(f.device());
    // The clocks module needs the device and its preinitialized locations before it can resolve
    // port symbols.
    clocks->load_preinitialized_locations();
    // This fixture's clock network reaches no output buffer, so the module names its
    // ports from the part's block ports only when asked.
    if (clocks->IPORT_SYMBOLS.count(clocks->IO_OUTPUT_BUFFER) == 0)
        clocks->initialize_iport_symbols(FTK_MODULE_CLOCKS::FTK_SYMBOL_SET{clocks->IO_OUTPUT_BUFFER});
    // The data-input and output-enable symbols are taken from the clocks module, so the test uses
    // the same port names the I/O module compares against.
    const FPP_SYMBOL obuf_in = clocks->iport_enum_to_symbol(clocks->IO_OUTPUT_BUFFER, DB_IPORT_BUFFER_IN, 0).second;
    const FPP_SYMBOL obuf_oe = clocks->iport_enum_to_symbol(clocks->IO_OUTPUT_BUFFER, DB_IPORT_OE, 0).second;
    EXPECT_EQ(obuf_in.name(), "IO_OUTPUT_BUFFER.IPORT_BUFFER_IN");
    EXPECT_EQ(obuf_oe.name(), "IO_OUTPUT_BUFFER.IPORT_OE");

    FTK_TEST_IO_MODULE_PEER::set_vpr_io_moves_enabled(io, true);
    const struct {
        FPP_SYMBOL port;
        bool locked;
    } cases[] = {{obuf_in, true}, {obuf_oe, false}};
    for (const auto& c : cases) {
        FPP_CELL* pin = ftk_test_add_cell(f.design(), "IO_CLUSTER", "clock_out");
        pin->add_requirement(FPP_REQUIREMENT(ftk_test_symbol("SE_IO"), FPP_NULL, 1, 0));
        // A clock mux's OUTCLK drives the pin on the port under test.
        FPP_LINK::create(ftk_test_add_cell(f.design(), "CLKMUX_GROUP", "gclk"), ftk_test_symbol("OUTCLK"), pin, c.port, {});
        EXPECT_EQ(io->lock_placed_cells(pin), c.locked) << c.port.name();
    }
    FTK_TEST_IO_MODULE_PEER::set_vpr_io_moves_enabled(io, false);
    // Clearing the pointer leaves the I/O module with no reference to the clocks module, which r
    // destroys before its fixture.
    FTK_TEST_IO_MODULE_PEER::set_clocks_module(io, nullptr);
}

// The periphery placer chooses the pads of pins without locations; the I/O manager
// holds exactly those choices afterwards.
TEST(FtkModuleIoPlacerCalls, ThePlacersPadsAreTheIoManagersAssignments) {
    DESIGN_BUILDER b("placed", DEV_FAMILY_TORVIK);
    for (const char* pin : {"p0", "p1", "p2", "p3"}) ftk_test_add_input_pin(b, pin, DEV_IO_STANDARD_SSTL_15);
    ftk_test_add_output_pin(b, "q", DEV_IO_STANDARD_SSTL_15);
    FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, {}, b.take());
    ASSERT_TRUE(f.refresh());
    // The placer picks pads for all five pins, since none has a location; its moves go through the
    // I/O module callbacks.
    ASSERT_TRUE(fpp_std_place(f.design(), f.device(), true));
    const FIOMGR_IO_MANAGER* manager = FIOMGR_IO_MANAGER::get_manager();
    for (const char* pin : {"p0", "p1", "p2", "p3", "q"}) {
        FPP_CELL* pad = f.cell(pin);
        ASSERT_NE(pad->location(), nullptr) << pin;
        const DEV_GLOBAL_ID gid = FTK_MODULE::get_gid_from_fpp_location(pad->location());
        // Maps the chosen location's global id to a pad id; -1 would mean the location is not a
        // pad.
        const int placed = f.dev_device()->get_pad_info()->get_pad_id_by_global_id(gid);
        EXPECT_NE(placed, -1) << pin;
        // The manager's assignment matches the pad the placer chose, for inputs and the output
        // alike.
        EXPECT_EQ(manager->get_io_id_at_atom(FTK_MODULE::get_atom_from_fpp_cell(pad)), placed) << pin;
    }
}

// The fixture's twelve ordinary pads that take such a pin come before its dual-purpose
// programming pad (PIN_P4), which only a thirteenth pin takes, whatever the pins' names.
TEST(FtkModuleIoPlacerCalls, APinTakesTheDualPurposePadOnlyWhenNoOrdinaryOneIsLeft) {
    const struct {
        const char* prefix;
        int pins;
        int on_dual_purpose;
    } cases[] = {{"p", 1, 0}, {"p", 6, 0}, {"p", 12, 0}, {"p", 13, 1},
                 {"zz_9_", 1, 0}, {"zz_9_", 12, 0}, {"zz_9_", 13, 1}};
    for (const auto& c : cases) {
        // The trace names each case in failures, e.g. "zz_9_ x13".
        SCOPED_TRACE(std::string(c.prefix) + " x" + std::to_string(c.pins));
        DESIGN_BUILDER b("many", DEV_FAMILY_TORVIK);
        for (int i = 0; i < c.pins; ++i)
            ftk_test_add_input_pin(b, c.prefix + std::to_string(i), DEV_IO_STANDARD_SSTL_15);
        FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, {}, b.take());
        ASSERT_TRUE(f.refresh());
        // Placing 1, 6, 12 or 13 pins shows the dual-purpose pad is used only once twelve ordinary
        // pads are taken.
        ASSERT_TRUE(fpp_std_place(f.design(), f.device(), true));
        int on_dual_purpose = 0;
        for (int i = 0; i < c.pins; ++i) {
            const FPP_LOCATION* pad = f.cell(c.prefix + std::to_string(i))->location();
            ASSERT_NE(pad, nullptr) << i;
            // A pin counts as dual-purpose when its pad's first parent is the PIN_P4 location.
            if (pad->parents().front() == f.location("PIN_P4")) ++on_dual_purpose;
        }
        EXPECT_EQ(on_dual_purpose, c.on_dual_purpose);
    }
}

}  // namespace
