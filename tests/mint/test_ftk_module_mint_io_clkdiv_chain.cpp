// The physical chains of the I/O clock dividers, numbered from their ends, and the
// chaining of a placed DQ group's dividers in that order.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_postplace.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_placement.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using PLACEMENT = FTK_TEST_MINT_PLACEMENT;

// The three divider atom names. The helpers create cells in the order of the names they are given,
// so cells[i] below is the divider named at position i.
const STRINGS s_dividers = {"div0", "div1", "div2"};

// The dividers' cells are made by hand, on the block's leveling-mux path.
FTK_TEST_MINT_INTERFACE_OPTIONS divider_options(bool debug = false) {
    // The ordering tests pass debug as true because they match the "Found Slave CLKDIV" and "No
    // Slave CLKDIV" lines.
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.passed_steps = {"create_io_clock_divider_cells"};
    options.debug = debug;
    return options;
}

// All three atoms share the source "cps0". The chaining Faults test adds one on "cps1" to get
// dividers with mismatched clock sources.
void add_dividers(DESIGN_BUILDER& b) { ftk_test_add_io_clkdiv_atoms(b, s_dividers, "cps0"); }

// Divider locations in GID order, by bank.
std::map<int, std::vector<FPP_LOCATION*>> by_bank(const std::vector<FPP_LOCATION*>& locs) {
    // std::map keeps the banks in ascending order, so banks.begin() is the lowest bank. Within a
    // bank, locations keep the order of locs.
    std::map<int, std::vector<FPP_LOCATION*>> banks;
    for (FPP_LOCATION* loc : locs) banks[ftk_test_io_clkdiv_bank(loc)].push_back(loc);
    return banks;
}

// The divider locations, with the DQ group placed and each divider on the location of
// its chain index.
std::vector<FPP_LOCATION*> place_dividers(INTERFACE& t, const std::vector<FPP_CELL*>& cells,
                                          const std::vector<int>& indexes) {
    // The group goes on the first DQ_GROUP location of the device that holds the first DQSLB
    // location.
    FTK_MODULE_MINT* mint = t.mint();
    const std::vector<FPP_LOCATION*> locs = ftk_test_add_io_clkdiv_locations(mint);
    EXPECT_TRUE(PLACEMENT::place(t.group(), mint->m_dqslb_locs.front()->device()->locations(mint->DQ_GROUP).front()));
    // Only cells[0..indexes.size()) are placed, and the rest stay unplaced. Faults relies on this
    // to leave div1 without a location. So cells must hold at least indexes.size() entries.
    for (size_t i = 0; i < indexes.size(); ++i) {
        EXPECT_TRUE(PLACEMENT::place(cells[i], ftk_test_io_clkdiv_location_with_index(mint, locs, indexes[i])));
    }
    return locs;
}

}  // namespace

TEST(FtkModuleMintIoClkdivOrder, EachBankIsOneChainNumberedFromItsEnd) {
    INTERFACE t(DEV_FAMILY_TORVIK, divider_options(true));
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // The module's own device is used, with no extra routing, so every bank is a separate chain.
    const std::vector<FPP_LOCATION*> locs = ftk_test_add_io_clkdiv_locations(mint);
    const auto banks = by_bank(locs);
    ASSERT_GE(banks.size(), 2u);
    for (const auto& [bank, chain] : banks) {
        SCOPED_TRACE("bank " + std::to_string(bank));
        // A chain of at least two is needed because chain[1] is checked as the head's slave.
        ASSERT_GE(chain.size(), 2u);
        // The head, first in pad order, has the highest index; the last divider ends the chain.
        for (size_t i = 0; i < chain.size(); ++i)
            EXPECT_EQ(mint->get_io_clkdiv_loc_index(chain[i]), static_cast<int>(chain.size() - 1 - i));
        // Within a bank, the head finds its slave in 4 hops, the smallest depth reported; the next
        // test derives the same floor.
        EXPECT_TRUE(t.capture().has_debug_line_containing("FTK_MODULE_MINT - Found Slave CLKDIV for " +
                                                          chain[0]->name() + " in 4 hops -- Slave was " +
                                                          chain[1]->name()));
        // The trailing space ends the match at the name, so a name that is a prefix of another
        // cannot match the wrong line.
        EXPECT_TRUE(t.capture().has_debug_line_containing("FTK_MODULE_MINT - No Slave CLKDIV found for " +
                                                          chain.back()->name() + " "));
    }
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

// This checks the hop limit: a slave counts as part of the chain only if it is at most 12 hops
// away.
TEST(FtkModuleMintIoClkdivOrder, ASlaveFartherThanTwelveHopsIsNotInTheChain) {
    struct CASE {
        int hops;
        bool linked;
    };
    // The end of one bank's chain reaches the head of the next bank's.
    for (const CASE& c : {CASE{5, true}, CASE{12, true}, CASE{13, false}}) {
        SCOPED_TRACE(c.hops);
        // The test routes the dividers on its device.
        FTK_TEST_MINT_INTERFACE_OPTIONS options = divider_options(true);
        // An OWN device is needed because ftk_test_route_io_clkdivs adds routing to it.
        options.device = FTK_TEST_PART_DEVICE::OWN;
        INTERFACE t(DEV_FAMILY_TORVIK, options);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        const std::vector<FPP_LOCATION*> locs = ftk_test_add_io_clkdiv_locations(mint);
        const auto banks = by_bank(locs);
        ASSERT_GE(banks.size(), 2u);
        const std::vector<FPP_LOCATION*>& first = banks.begin()->second;
        const std::vector<FPP_LOCATION*>& second = std::next(banks.begin())->second;
        // This joins the end of the lowest bank to the head of the next bank with a route of
        // c.hops.
        ftk_test_route_io_clkdivs(first.back(), second.front(), c.hops);
        const int end_index = mint->get_io_clkdiv_loc_index(first.back());
        const int head_index = mint->get_io_clkdiv_loc_index(first.front());
        if (c.linked) {
            // When linked, the first bank's end sits just above the second bank's head. With banks
            // of 3 and 3, the second bank holds 2, 1, 0, the end gets 3 and the head gets 5.
            EXPECT_EQ(end_index, static_cast<int>(second.size()));
            EXPECT_EQ(head_index, static_cast<int>(first.size() + second.size() - 1));
            // The reported depth is never below 4, and an odd count is rounded up to even: 5 hops
            // gives 6, 12 gives 12.
            const int depth = c.hops <= 4 ? 4 : c.hops + c.hops % 2;
            EXPECT_TRUE(t.capture().has_debug_line_containing("FTK_MODULE_MINT - Found Slave CLKDIV for " +
                                                              first.back()->name() + " in " + std::to_string(depth) +
                                                              " hops -- Slave was " + second.front()->name()));
        } else {
            // At 13 hops there is no link, so the first bank is numbered as if alone: its end is 0
            // and its head is size - 1.
            EXPECT_EQ(end_index, 0);
            EXPECT_EQ(head_index, static_cast<int>(first.size() - 1));
            EXPECT_TRUE(t.capture().has_debug_line_containing("FTK_MODULE_MINT - No Slave CLKDIV found for " +
                                                              first.back()->name() + " "));
        }
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintIoClkdivOrder, ASecondDeviceGetsItsOwnIndexes) {
    // The families' banks hold different numbers of pads: a table kept from the first
    // device would give the second one's heads the first one's indexes, or none.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_TORVIK}) {
        // Torvik comes again after Dralen, so the numbering must be rebuilt in both directions.
        SCOPED_TRACE(static_cast<int>(family));
        INTERFACE t(family, divider_options());
        ASSERT_TRUE(t.built());
        const std::vector<FPP_LOCATION*> locs = ftk_test_add_io_clkdiv_locations(t.mint());
        for (const auto& [bank, chain] : by_bank(locs)) {
            // Each new INTERFACE builds its own module, so every head must get size - 1 from its
            // own bank.
            EXPECT_EQ(t.mint()->get_io_clkdiv_loc_index(chain.front()), static_cast<int>(chain.size() - 1));
        }
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintIoClkdivOrder, Faults) {
    INTERFACE t(DEV_FAMILY_TORVIK, divider_options());
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // Both a null pointer and a location of another type, here a DQSLB, fail the same type
    // assertion.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_io_clkdiv_loc_index(nullptr),
                              "io_clk_div_loc && io_clk_div_loc->type() == IO_CLOCK_DIVIDER");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_io_clkdiv_loc_index(mint->m_dqslb_locs.front()),
                              "io_clk_div_loc && io_clk_div_loc->type() == IO_CLOCK_DIVIDER");
    // The table holds the locations there were when it was first used: the die's last
    // divider, the end of its chain.
    FPP_LOCATION* last = ftk_test_add_io_clkdiv_location(mint, -1);
    // A location added before the first query is numbered 0 as the end of a chain.
    EXPECT_EQ(mint->get_io_clkdiv_loc_index(last), 0);
    FPP_LOCATION* later = ftk_test_add_io_clkdiv_location(mint, -2);
    // A second location added after that first query is missing from the table, so the lookup
    // assertion fires instead of a number being returned.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_io_clkdiv_loc_index(later), "query != clkdiv_to_idx_hash.end()");
}

TEST(FtkModuleMintIoClkdivOrder, LocationsTheOrderCannotNumber) {
    struct CASE {
        const char* name;
        std::function<void(FTK_MODULE_MINT*)> locations;
        const char* condition;
    };
    // Each case adds one malformed divider location to a fresh interface, then expects the named
    // assertion.
    const CASE cases[] = {
        {"a location without a block",
         [](FTK_MODULE_MINT* mint) { mint->create_location(mint->IO_CLOCK_DIVIDER, "IOCLKDIV_NOWHERE", true); },
         "io_clk_div_gid!= DEV_ILLEGAL_GLOBAL_ID"},
        {"a block without a master output",
         [](FTK_MODULE_MINT* mint) {
             // This divider location takes the DQSLB's GID. Its block then has no master output to
             // follow.
             mint->create_location_with_gid(mint->IO_CLOCK_DIVIDER,
                                            FTK_MODULE::get_gid_from_fpp_location(mint->m_dqslb_locs.front()), true);
         },
         "slaveout_gid != DEV_ILLEGAL_GLOBAL_ID"},
        {"the head of a chain alone, its slave without a location",
         [](FTK_MODULE_MINT* mint) { ftk_test_add_io_clkdiv_location(mint, 0); },
         "slave_loc && slave_loc->has_type(IO_CLOCK_DIVIDER)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, divider_options());
        ASSERT_TRUE(t.built());
        c.locations(t.mint());
        // An empty table is passed so that setup_io_clkdiv_location_ordering numbers the locations
        // here, in front of the assertion.
        FTK_MODULE_MINT::FTK_HASH_MAP<unsigned, int> table;
        FTK_EXPECT_INTERNAL_ERROR(t.mint()->setup_io_clkdiv_location_ordering(table), c.condition);
    }
}

TEST(FtkModuleMintIoClkdivChaining, FromTheHeadOfThePhysicalChainDown) {
    INTERFACE t(DEV_FAMILY_TORVIK, divider_options(), [](DESIGN_BUILDER& b) {
        add_dividers(b);
        // A master input already driven, the wrong way round.
        b.connect(b.atom("div0"), DB_OPORT_MASTEROUT, b.atom("div2"), DB_IPORT_MASTERIN);
    });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    const std::vector<FPP_CELL*> cells = ftk_test_add_io_clkdiv_cells(t, s_dividers);
    // div0, div1 and div2 go to indexes 5, 2 and 7. The highest index, div2 at 7, is the head and
    // so becomes the master.
    place_dividers(t, cells, {5, 2, 7});
    // div2 is marked as a slave before chaining. The checks below expect chaining to clear the
    // flag.
    cut_cga_set_bool_data(t.atom("div2"), CGA_BOOL_IO_CLOCK_DIVIDER_SLAVE, true);
    {
        // The scope limits the lent utility to the chaining call.
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        EXPECT_TRUE(mint->do_post_process_io_clk_divider_chaining(*t.group()));
    }
    // 7 -> 5 -> 2: a daisy chain, not a star from the master.
    EXPECT_EQ(ftk_test_io_clkdiv_master(t.atom("div2")), nullptr);
    EXPECT_EQ(ftk_test_io_clkdiv_master(t.atom("div0")), t.atom("div2"));
    EXPECT_EQ(ftk_test_io_clkdiv_master(t.atom("div1")), t.atom("div0"));
    const std::pair<const char*, bool> slaves[] = {{"div2", false}, {"div0", true}, {"div1", true}};
    for (const auto& [name, slave] : slaves) {
        // The default is !slave, so if the flag is missing the value differs from the expected one
        // and the check fails.
        EXPECT_EQ(cut_cga_get_bool_data(t.atom(name), CGA_BOOL_IO_CLOCK_DIVIDER_SLAVE, !slave), slave) << name;
    }
    // The report lists the dividers from the highest index down: cells[2] at 7, then cells[0] at
    // 5, then cells[1] at 2.
    const std::pair<const char*, FPP_CELL*> lines[] = {{"MASTER 0", cells[2]}, {"SLAVE 1", cells[0]},
                                                       {"SLAVE 2", cells[1]}};
    for (const auto& [role, cell] : lines) {
        const std::string line = std::string("\t") + role + ": IO_CLKDIV Cell ID " + std::to_string(cell->id()) +
                                 ", (" + std::to_string(cell->location()->x()) + ", " +
                                 std::to_string(cell->location()->y()) + ")";
        // Each line must appear exactly once.
        EXPECT_EQ(t.capture().debug_lines_containing(line).size(), 1u) << line;
    }
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintIoClkdivChaining, NothingToChain) {
    struct CASE {
        const char* name;
        size_t dividers;
        bool place_group;
    };
    // There is either one divider, which has nothing to chain to, or three cells whose group is
    // left unplaced.
    const CASE cases[] = {{"a single divider", 1, true}, {"an unplaced group", 3, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, divider_options(), [](DESIGN_BUILDER& b) {
            add_dividers(b);
            b.connect(b.atom("div0"), DB_OPORT_MASTEROUT, b.atom("div1"), DB_IPORT_MASTERIN);
        });
        ASSERT_TRUE(t.built());
        // These are the first c.dividers names, so the "a single divider" case creates a cell only
        // for div0.
        const STRINGS names(s_dividers.begin(), s_dividers.begin() + static_cast<long>(c.dividers));
        const std::vector<FPP_CELL*> cells = ftk_test_add_io_clkdiv_cells(t, names);
        if (c.place_group) place_dividers(t, cells, {3});
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        EXPECT_TRUE(t.mint()->do_post_process_io_clk_divider_chaining(*t.group()));
        // When nothing is chained, the prewired div0 to div1 connection is kept, and no report
        // line is written.
        EXPECT_EQ(ftk_test_io_clkdiv_master(t.atom("div1")), t.atom("div0"));
        EXPECT_FALSE(t.capture().has_debug_line_containing("IO_CLKDIV Cell ID"));
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintIoClkdivChaining, TwoDividersAtOneIndexLeaveTheLaterOne) {
    INTERFACE t(DEV_FAMILY_TORVIK, divider_options(), add_dividers);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    const std::vector<FPP_CELL*> cells = ftk_test_add_io_clkdiv_cells(t, s_dividers);
    // div0 goes to index 4 and div1 to index 1. div2 is still unplaced.
    const std::vector<FPP_LOCATION*> locs = place_dividers(t, cells, {4, 1});
    // Index 4 again, on another bank's chain: div2 takes div0's place in the order.
    FPP_LOCATION* other = nullptr;
    // The loop takes the last location with index 4 that is not div0's, which lies in another
    // bank's chain.
    for (FPP_LOCATION* loc : locs)
        if (loc != cells[0]->location() && mint->get_io_clkdiv_loc_index(loc) == 4) other = loc;
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(PLACEMENT::place(cells[2], other));
    {
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        EXPECT_TRUE(mint->do_post_process_io_clk_divider_chaining(*t.group()));
    }
    // div2 now holds index 4, the top of the order, so it masters div1, and div0 is left with no
    // master.
    EXPECT_EQ(ftk_test_io_clkdiv_master(t.atom("div1")), t.atom("div2"));
    EXPECT_EQ(ftk_test_io_clkdiv_master(t.atom("div0")), nullptr);
    // Only two report lines appear: the master and one slave.
    EXPECT_EQ(t.capture().debug_lines_containing("IO_CLKDIV Cell ID").size(), 2u);
}

TEST(FtkModuleMintIoClkdivChaining, Faults) {
    // Dividers clocked by different sources cannot be chained; an unplaced one has no index.
    INTERFACE t(DEV_FAMILY_TORVIK, divider_options(), [](DESIGN_BUILDER& b) {
        add_dividers(b);
        ftk_test_add_io_clkdiv_atoms(b, {"div_other"}, "cps1");
    });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    const std::vector<FPP_CELL*> cells = ftk_test_add_io_clkdiv_cells(t, {"div0", "div_other", "div1"});
    // div0 goes to 3 and div_other to 2. div1 stays unplaced, so it has no divider location, and
    // the first call fails the type assertion.
    const std::vector<FPP_LOCATION*> locs = place_dividers(t, cells, {3, 2});
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_io_clk_divider_chaining(*t.group()),
                              "io_clk_div_loc && io_clk_div_loc->type() == IO_CLOCK_DIVIDER");
    // With div1 placed at index 1, every divider has an index, so the mismatched clock source of
    // div_other is what triggers the second assertion.
    ASSERT_TRUE(PLACEMENT::place(cells[2], ftk_test_io_clkdiv_location_with_index(mint, locs, 1)));
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_io_clk_divider_chaining(*t.group()),
                              "can_rewire && group_clk_src_oterm != NULL");
}

TEST(FtkModuleMintIoClkdivChaining, TheSkipSettingLeavesTheDividers) {
    INTERFACE t(DEV_FAMILY_TORVIK, divider_options(), add_dividers);
    ASSERT_TRUE(t.built());
    // The setting is turned on before chaining. The call still returns true but assigns no masters
    // and writes no report lines.
    t.compile().set_on("ftk_module_mint_skip_io_clkdiv_fixup");
    const std::vector<FPP_CELL*> cells = ftk_test_add_io_clkdiv_cells(t, s_dividers);
    place_dividers(t, cells, {5, 2, 7});
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    EXPECT_TRUE(t.mint()->do_post_process_io_clk_divider_chaining(*t.group()));
    for (const std::string& divider : s_dividers) EXPECT_EQ(ftk_test_io_clkdiv_master(t.atom(divider)), nullptr);
    EXPECT_FALSE(t.capture().has_debug_line_containing("IO_CLKDIV Cell ID"));
}
