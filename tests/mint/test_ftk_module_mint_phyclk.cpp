// The Torvik PHY-clock module: whether it takes part, its device model on the catalogue's
// Torvik parts, its translations, the buffer cells and the clock multiplexer settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_phyclk.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/design/design_builder.h"
#include "host/design/design_mint.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fsac/fsac_io_manager.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_module.h"
#include "tests/support/ftk_test_part_device.h"

namespace {

using PHYCLK = FTK_MODULE_MINT_PHYCLK;

// The I/O, memory-interface and PHY-clock modules through their factories on a compile
// of the default Torvik part, without a periphery device.
struct MODULES {
    // Compiles the default Torvik family, with the given netlist or none and with no device
    // object, and creates the I/O manager on the compile's setup; the destructor destroys it.
    explicit MODULES(DESIGN* design = nullptr) : compile(DEV_FAMILY_TORVIK, design, static_cast<DEV_DEVICE*>(nullptr)) {
        FSAC_IO_MANAGER::create_manager(compile.setup());
    }
    // The modules are reset in the reverse of their creation order, PHY clock first, and only then
    // is the I/O manager destroyed.
    ~MODULES() {
        phyclk.reset();
        mint.reset();
        io.reset();
        FSAC_IO_MANAGER::destroy_manager();
    }
    // Creates the I/O, memory-interface and PHY-clock modules in that order. The PHY-clock
    // factory's result is downcast with dynamic_cast, so a module of any other class yields null.
    PHYCLK* create() {
        io.reset(ftk_create_io_module());
        mint.reset(ftk_create_mint_module());
        phyclk.reset(dynamic_cast<PHYCLK*>(ftk_create_mint_phyclk_module(DEV_FAMILY_TORVIK)));
        return phyclk.get();
    }
    // Counts exact matches only, not prefixes, among the "FTK" debug texts captured so far;
    // PHYCLK_PART::lines_starting counts prefixes.
    size_t lines(const std::string& text) {
        const std::vector<std::string> texts = compile.capture().debug_texts("FTK");
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
    }

    FTK_TEST_COMPILE compile;
    std::unique_ptr<FTK_MODULE_IO> io;
    std::unique_ptr<FTK_MODULE_MINT> mint;
    std::unique_ptr<PHYCLK> phyclk;
};

// The exact debug line the module writes when it decides it is not required because the netlist
// holds no buffer atom; the tests count it to tell this path from the others.
const char* const NOT_REQUIRED_NO_BUFFER =
    "FTK_MODULE_MINT_PHYCLK will be disabled -- No PHY_CLKBUF atoms were found on the netlist!";

// The placement utility's modules on a catalogue part, its periphery device and design
// built once as a periphery operation builds them, with the PHY-clock module always built.
class PHYCLK_PART {
public:
    // Looks up the part and builds the module fixture on that part's device, shared unless another
    // kind is given. It sets the switches before the placement singleton is created and before one
    // refresh runs as an operation.
    explicit PHYCLK_PART(const char* part_name, DESIGN* design = nullptr,
                         FTK_TEST_PART_DEVICE kind = FTK_TEST_PART_DEVICE::SHARED) {
        const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name(part_name);
        // EXPECT rather than ASSERT: an unknown part name records a failure, but construction
        // still goes on with a null part.
        EXPECT_NE(part, nullptr);
        m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(
            DEV_FAMILY_TORVIK, FTK_TEST_MODULE_DESC{}, ftk_test_part_device(DEV_FAMILY_TORVIK, part, kind), design, false);
        compile().set_on("ftk_periphery_placement_module_clocks_enable");
        compile().set_on("ftk_periphery_placement_module_mint_enable");
        compile().set_on("ftk_module_mint_always_build_phy_clk");
        // The chains it routes to exist only when the memory-interface module is built.
        compile().set_off("ftk_module_mint_autodisable");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        for (FPP_MODULE* module : fpp_env()->modules()) {
            // Every module is checked against PHYCLK; if several match, the last one is kept, and
            // if none match m_phyclk stays null and the next EXPECT reports it.
            if (PHYCLK* found = dynamic_cast<PHYCLK*>(module)) m_phyclk = found;
        }
        EXPECT_NE(m_phyclk, nullptr);
        // The refresh result is kept so that tests can assert the refresh succeeded before reading
        // the device model.
        m_refreshed = ftk_test_refresh_as_operation(fpp_env());
    }
    // The singleton is destroyed before the fixture, the reverse of the order in which they were
    // built.
    ~PHYCLK_PART() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    // Copying is deleted because each object owns its fixture and creates and destroys the
    // placement singleton.
    PHYCLK_PART(const PHYCLK_PART&) = delete;
    PHYCLK_PART& operator=(const PHYCLK_PART&) = delete;

    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    FPP_ENV* fpp_env() const { return m_fixture->fpp_env(); }
    FPP_DEVICE* device() const { return fpp_env()->get_device(); }
    PHYCLK* phyclk() const { return m_phyclk; }
    bool refreshed() const { return m_refreshed; }
    // Searches all buffer locations for the first at (x, y). If none is there, it records a
    // failure and returns null, so callers ASSERT before using the result.
    FPP_LOCATION* buffer_at(int x, int y) const {
        for (FPP_LOCATION* loc : device()->locations(m_phyclk->PHY_CLKBUF)) {
            if (loc->x() == x && loc->y() == y) return loc;
        }
        ADD_FAILURE() << "no buffer at " << x << "," << y;
        return nullptr;
    }
    // Returns the name of the first region resource the location holds, checking the centre first,
    // or "none" when it holds none; tests compare against these names.
    std::string region_of(FPP_LOCATION* loc) const {
        for (FPP_SYMBOL region : {m_phyclk->CENTER_PHYCLK, m_phyclk->NORTH_WEST_PHYCLK, m_phyclk->NORTH_EAST_PHYCLK,
                                  m_phyclk->SOUTH_WEST_PHYCLK, m_phyclk->SOUTH_EAST_PHYCLK}) {
            if (loc->has_resource(region)) return region.name();
        }
        return "none";
    }
    // The leveling delay chains of a bank, by the bank's name.
    std::vector<FPP_LOCATION*> ldcs_of_bank(const std::string& bank_name) {
        std::vector<FPP_LOCATION*> ldcs;
        FTK_IO_BANK_UTIL* util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_io_bank_util();
        // Chains whose bank cannot be found are skipped. Because the bank utility maps locations
        // to banks, tests initialise it before calling this.
        for (FPP_LOCATION* ldc : device()->locations(m_phyclk->LEVELING_DELAY_CHAIN)) {
            FPP_LOCATION* bank = util->get_bank_from_loc(ldc);
            if (bank != nullptr && bank->name() == bank_name) ldcs.push_back(ldc);
        }
        return ldcs;
    }
    size_t lines_starting(const std::string& prefix) {
        size_t count = 0;
        // rfind with start position 0 can only match at the beginning, so this is a starts-with
        // test.
        for (const std::string& text : capture().debug_texts("FTK")) count += text.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    // Points to the module found in the environment's module list; the part does not own it.
    PHYCLK* m_phyclk = nullptr;
    bool m_refreshed = false;
};

}  // namespace

// With the tree switch off, the module is not required even though always-build is on and the
// netlist has memory-interface atoms. The last check passes if nothing was logged or if the
// no-buffer line is absent, so that line is not how the answer was reached.
TEST(FtkModuleMintPhyclk, TreeSwitchOffNeverRequiredEvenWhenAlwaysBuilt) {
    MODULES m(design_create_mint(DEV_FAMILY_TORVIK));
    m.compile.set_off("ftk_module_mint_use_phy_clk_tree");
    m.compile.set_on("ftk_module_mint_always_build_phy_clk");
    EXPECT_FALSE(m.create()->is_required());
    EXPECT_FALSE(m.phyclk->is_required());
    EXPECT_TRUE(m.compile.capture().debug_texts("FTK").empty() || m.lines(NOT_REQUIRED_NO_BUFFER) == 0);
}

// Without any netlist, always-build alone makes the module required, and the no-buffer line is not
// written.
TEST(FtkModuleMintPhyclk, AlwaysBuiltIsRequiredWithoutBufferAtoms) {
    MODULES m;
    m.compile.set_on("ftk_module_mint_always_build_phy_clk");
    EXPECT_TRUE(m.create()->is_required());
    EXPECT_EQ(m.lines(NOT_REQUIRED_NO_BUFFER), 0u);
}

// The answer is asked for twice, yet the line appears once, so the second call does not repeat the
// decision or its log line.
TEST(FtkModuleMintPhyclk, NetlistWithoutBufferAtomIsNotRequiredAndTheAnswerIsKept) {
    MODULES m;
    // The memory-interface module required, as with memory-interface atoms.
    m.compile.set_off("ftk_module_mint_autodisable");
    PHYCLK* phyclk = m.create();
    EXPECT_FALSE(phyclk->is_required());
    EXPECT_FALSE(phyclk->is_required());
    EXPECT_EQ(m.lines(NOT_REQUIRED_NO_BUFFER), 1u);
}

// The memory-interface netlist holds a buffer atom, so the module is required by default and
// writes no no-buffer line.
TEST(FtkModuleMintPhyclk, NetlistWithBufferAtomIsRequired) {
    MODULES m(design_create_mint(DEV_FAMILY_TORVIK));
    EXPECT_TRUE(m.create()->is_required());
    EXPECT_EQ(m.lines(NOT_REQUIRED_NO_BUFFER), 0u);
}

// While one Torvik module lives, a second factory call raises an internal error. Once the first is
// reset, the factory builds a new one again.
TEST(FtkModuleMintPhyclk, FactoryMakesTheTorvikModuleOnceWhileItLives) {
    MODULES m;
    PHYCLK* phyclk = m.create();
    ASSERT_NE(phyclk, nullptr);
    // The symbol's name equals its member name, which shows the module's symbols are set up as
    // soon as it is built.
    EXPECT_EQ(phyclk->PHYCLK_LOW_SKEW_COUNTER.name(), "PHYCLK_LOW_SKEW_COUNTER");
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_mint_phyclk_module(DEV_FAMILY_TORVIK), "s_ftk_module_mint_phyclk == NULL");
    m.phyclk.reset();
    m.phyclk.reset(dynamic_cast<PHYCLK*>(ftk_create_mint_phyclk_module(DEV_FAMILY_TORVIK)));
    EXPECT_NE(m.phyclk, nullptr);
}

// Port translations map netlist port types and indices to module symbol pairs, and the
// internal-error cases show each input check.
TEST(FtkModuleMintPhyclk, TranslationsAndTheirInternalErrors) {
    MODULES m;
    PHYCLK* p = m.create();
    using PAIR = std::pair<FPP_SYMBOL, FPP_SYMBOL>;
    // For a buffer's CLOCK_OUT the index picks a per-index output symbol. The buffer's IN_CLK
    // input maps to one symbol whatever the index, here 3.
    EXPECT_EQ(p->oport_enum_to_symbol(p->PHY_CLKBUF, DB_OPORT_CLOCK_OUT, 3),
              (PAIR{p->PHY_CLKBUF, p->OPORT_PHYCLK_OUT_CLK_3}));
    EXPECT_EQ(p->oport_enum_to_symbol(p->PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0),
              (PAIR{p->PLL_OUTPUT_COUNTER, p->OPORT_DIVCLK}));
    EXPECT_EQ(p->iport_enum_to_symbol(p->PHY_CLKBUF, DB_IPORT_IN_CLK, 3), (PAIR{p->PHY_CLKBUF, p->IPORT_PHYCLK_IN_CLK}));
    EXPECT_EQ(p->iport_enum_to_symbol(p->LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 0),
              (PAIR{p->LEVELING_DELAY_CHAIN, p->IPORT_LEVELING_DELAY_CLKIN}));
    // A leveling chain's phase clock input accepts only index 0.
    FTK_EXPECT_INTERNAL_ERROR(p->iport_enum_to_symbol(p->LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 1),
                              "index == 0");
    // IN_CLK is translated only for PHY_CLKBUF atoms, so it fails on a CLKENA.
    FTK_EXPECT_INTERNAL_ERROR(p->iport_enum_to_symbol(p->CLKENA, DB_IPORT_IN_CLK, 0), "atom_type == PHY_CLKBUF");
    // Counter output indices must be below NUM_PHYCLK_ATOM_INPUTS, and 4 is not.
    FTK_EXPECT_INTERNAL_ERROR(p->oport_enum_to_symbol(p->PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 4),
                              "index < NUM_PHYCLK_ATOM_INPUTS");
    // Index 3 succeeded above and 4 fails the size check here, so the buffer has exactly four
    // output symbols.
    FTK_EXPECT_INTERNAL_ERROR(p->oport_enum_to_symbol(p->PHY_CLKBUF, DB_OPORT_CLOCK_OUT, 4),
                              "index < static_cast<unsigned int>(m_phyclk_out_symbols.size())");
    // Port types the module does not handle raise an error naming the type through the shared
    // port-type string tables.
    FTK_EXPECT_INTERNAL_ERROR(p->iport_enum_to_symbol(p->PHY_CLKBUF, DB_IPORT_CLK, 0),
                              std::string("MINT: Unknown iport type ") + DB_INPUT_PORT_TYPE_STRING[DB_IPORT_CLK]);
    FTK_EXPECT_INTERNAL_ERROR(p->oport_enum_to_symbol(p->PHY_CLKBUF, DB_OPORT_CLKOUT, 0),
                              std::string("MINT: Unknown oport type ") + DB_OUTPUT_PORT_TYPE_STRING[DB_OPORT_CLKOUT]);

    std::vector<FPP_SYMBOL> types;
    // The PLL output counter element maps to exactly that one cell type.
    p->get_cell_type_symbols_from_dev_element(DEV_ELEMENT_PLL_OUTPUT_COUNTER, types);
    EXPECT_EQ(types, std::vector<FPP_SYMBOL>{p->PLL_OUTPUT_COUNTER});
    // Here types still holds the counter symbol from the call above, and the buffer element raises
    // the "symbols.empty()" error.
    FTK_EXPECT_INTERNAL_ERROR(p->get_cell_type_symbols_from_dev_element(DEV_ELEMENT_PHY_CLKBUF, types),
                              "symbols.empty()");
    // types is cleared so that the DLL call's only expected failure is the unexpected-element one.
    types.clear();
    std::string user_name;
    // The element's user string is read first because the expected error text includes it.
    p->get_user_string(DEV_ELEMENT_DLL, user_name);
    FTK_EXPECT_INTERNAL_ERROR(p->get_cell_type_symbols_from_dev_element(DEV_ELEMENT_DLL, types),
                              "Unexpected dev_element: element " + user_name);
    // After the failing DLL call, types stays empty.
    EXPECT_TRUE(types.empty());
}

// Runs the device stage on TRV44M and checks buffer regions and inputs, the counters the buffers
// mark, and the half-rate nodes that drive each bank's I/O clusters.
TEST(FtkModuleMintPhyclk, DeviceStageOnTheMemoryInterfacePart) {
    PHYCLK_PART f("TRV44M");
    ASSERT_TRUE(f.refreshed());
    EXPECT_TRUE(f.capture().internal_errors().empty());
    PHYCLK* p = f.phyclk();

    // Corners by strict comparison against the middle half of the buffers' span.
    const struct {
        int x, y;
        const char* region;
    } buffers[] = {{3, 3, "SOUTH_WEST_PHYCLK"},
                   {56, 3, "SOUTH_EAST_PHYCLK"},
                   {3, 56, "NORTH_WEST_PHYCLK"},
                   {56, 56, "NORTH_EAST_PHYCLK"},
                   {30, 30, "CENTER_PHYCLK"}};
    // The part must have exactly the five buffer locations listed, no more.
    EXPECT_EQ(f.device()->locations(p->PHY_CLKBUF).size(), std::size(buffers));
    for (const auto& b : buffers) {
        FPP_LOCATION* loc = f.buffer_at(b.x, b.y);
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(f.region_of(loc), b.region);
        ASSERT_NE(loc->rr_node(p->IPORT_PHYCLK_IN_CLK), nullptr);
        // Each buffer's clock-input node takes up to four connections.
        EXPECT_EQ(loc->rr_node(p->IPORT_PHYCLK_IN_CLK)->capacity(), 4);
        // Each buffer lies inside at least one fractional-PLL group.
        EXPECT_FALSE(loc->ancestors(p->FFPLL_GROUP).empty());
        // Torvik keeps buffers apart unless merging is asked for.
        EXPECT_FALSE(loc->is_shareable());
    }

    // The corner buffers mark counters 0 to 3 of the bottom and top groups, the centre one
    // counters 14 to 17 of its group; nothing twice.
    std::map<std::string, std::set<int>> marked;
    const DYGR_DIE_INFO* die = DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info();
    for (FPP_LOCATION* counter : f.device()->locations(p->PLL_OUTPUT_COUNTER)) {
        // A counter may carry the low-skew mark at most once; unmarked counters are skipped.
        const size_t resources = counter->resources(p->PHYCLK_LOW_SKEW_COUNTER).size();
        EXPECT_LE(resources, 1u) << counter->name();
        if (resources == 0) continue;
        // The nearest group is the device's; the clock module puts half-group clusters above it.
        const std::vector<FPP_LOCATION*> groups = counter->ancestors(p->FFPLL_GROUP);
        ASSERT_FALSE(groups.empty());
        // Marks are grouped by the nearest group's name, and each value is the counter's index,
        // read from die information through the counter's gid.
        marked[groups.front()->name()].insert(
            CUT_FFPLL_LOC_INFO::get_pll_output_counter_index(die, FTK_MODULE::get_gid_from_fpp_location(counter)));
    }
    std::map<std::string, std::set<int>> expected;
    for (const auto& b : buffers) {
        FPP_LOCATION* group = f.buffer_at(b.x, b.y)->ancestors(p->FFPLL_GROUP).front();
        // Buffers in one group write the same map entry. Corner buffers expect indices 0 to 3 and
        // the centre buffer 14 to 17.
        expected[group->name()] = std::string(b.region) == "CENTER_PHYCLK" ? std::set<int>{14, 15, 16, 17}
                                                                           : std::set<int>{0, 1, 2, 3};
    }
    EXPECT_EQ(marked, expected);
    // The five buffers resolve to three distinct groups, so some corner buffers share a group.
    EXPECT_EQ(expected.size(), 3u);

    // Every bank's chains are driven: one half-rate node per bank, shared by the two
    // buffers driving bank 2A, and reaching every I/O cluster.
    EXPECT_EQ(f.lines_starting("ADD RR node HR_PHYCLK_"), 8u);
    // Maps each half-rate driver's name to its own fan-in count. Each cluster's half-rate input
    // must have exactly one driver.
    std::map<std::string, size_t> fanins;
    for (FPP_LOCATION* cluster : f.device()->locations(p->IO_CLUSTER)) {
        FPP_RR_NODE* hr = cluster->rr_node(p->IPORT_HR_PHYCLK_IN_CLK);
        ASSERT_NE(hr, nullptr) << cluster->name();
        ASSERT_EQ(hr->fanin().size(), 1u);
        fanins[hr->fanin().front()->name()] = hr->fanin().front()->fanin().size();
    }
    // Eight distinct drivers across all clusters, the same number as the half-rate node lines
    // counted above.
    EXPECT_EQ(fanins.size(), 8u);
    FTK_IO_BANK_UTIL* util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_io_bank_util();
    // The bank utility is initialised on this device so that ldcs_of_bank can map chains to banks.
    util->initalize(f.device());
    const std::vector<FPP_LOCATION*> ldcs_2a = f.ldcs_of_bank("2A");
    ASSERT_FALSE(ldcs_2a.empty());
    int bank_2a = -1;
    // Bank 2A's id is read from die information on the parent of its first chain; the half-rate
    // node name ends in that id.
    DMGR_UTILITY::get_current_device()->get_die_info()->get_int_data(
        die->get_place_info()->get_hierarchy_info()->get_parent(FTK_MODULE::get_gid_from_fpp_location(ldcs_2a[0])),
        DEV_DIE_INFO_INT_IO_BANK_ID, bank_2a);
    // Two buffers drive bank 2A, so its half-rate node has two drivers.
    EXPECT_EQ(fanins["HR_PHYCLK_" + std::to_string(bank_2a)], 2u);
}

// On the default TRV44A part, one bank has neither chains nor buffers, so its clusters get no
// half-rate input node.
TEST(FtkModuleMintPhyclk, DeviceStageOnTheDefaultPartLeavesAnUndrivenBankWithoutHalfRateNodes) {
    PHYCLK_PART f("TRV44A");
    ASSERT_TRUE(f.refreshed());
    EXPECT_TRUE(f.capture().internal_errors().empty());
    PHYCLK* p = f.phyclk();
    // Five banks have chains and buffers; the last bank has neither.
    EXPECT_EQ(f.lines_starting("ADD RR node HR_PHYCLK_"), 5u);
    // Clusters are counted with and without a half-rate input node. Both counts must be nonzero,
    // which shows the stage skips only the undriven bank.
    size_t with = 0, without = 0;
    for (FPP_LOCATION* cluster : f.device()->locations(p->IO_CLUSTER)) {
        (cluster->rr_node(p->IPORT_HR_PHYCLK_IN_CLK) != nullptr ? with : without) += 1;
    }
    EXPECT_GT(with, 0u);
    EXPECT_GT(without, 0u);
    EXPECT_EQ(f.region_of(f.buffer_at(1, 1)), "SOUTH_WEST_PHYCLK");
    EXPECT_EQ(f.region_of(f.buffer_at(4, 10)), "CENTER_PHYCLK");
}

// add_region_resource places a corner region only when a coordinate is strictly outside the bounds
// on both axes. For example, (9, 9) against 10..20 is below on both and goes south-west, while
// (10, 9) has x equal to the low bound and stays centre.
TEST(FtkModuleMintPhyclk, RegionsByStrictComparisons) {
    PHYCLK_PART f("TRV44A");
    PHYCLK* p = f.phyclk();
    struct CASE {
        int x, y;
        int lo_x, hi_x, lo_y, hi_y;
        const char* region;
    };
    const CASE cases[] = {
        {9, 9, 10, 20, 10, 20, "SOUTH_WEST_PHYCLK"},  {9, 21, 10, 20, 10, 20, "NORTH_WEST_PHYCLK"},
        {21, 9, 10, 20, 10, 20, "SOUTH_EAST_PHYCLK"}, {21, 21, 10, 20, 10, 20, "NORTH_EAST_PHYCLK"},
        {10, 9, 10, 20, 10, 20, "CENTER_PHYCLK"},     {9, 20, 10, 20, 10, 20, "CENTER_PHYCLK"},
        {15, 0, 10, 20, 10, 20, "CENTER_PHYCLK"},     {0, 15, 10, 20, 10, 20, "CENTER_PHYCLK"},
        // All buffers on one column: lo and hi are that column.
        {5, 0, 5, 5, 10, 20, "CENTER_PHYCLK"},
    };
    for (const CASE& c : cases) {
        // Each case uses a new location, so no region resource from an earlier case is on it.
        FPP_LOCATION* loc = FPP_LOCATION::create(f.device());
        loc->set_coordinates(c.x, c.y, 0);
        // Returns true exactly when the centre region was given.
        const bool center = p->add_region_resource(loc, c.lo_x, c.hi_x, c.lo_y, c.hi_y);
        EXPECT_EQ(f.region_of(loc), c.region) << c.x << "," << c.y;
        EXPECT_EQ(center, std::string(c.region) == "CENTER_PHYCLK");
    }
}

namespace {

// Cells of a periphery design made by a test, as the other modules' design stages
// would leave them.
struct PHYCLK_CELLS {
    // Makes cells on a design with a chosen owning module, optionally linked to an atom and nested
    // under a parent.
    PHYCLK_CELLS(FPP_DESIGN* design, FPP_MODULE* owner) : design(design), owner(owner) {}
    FPP_CELL* make(FPP_SYMBOL type, const CDB_ATOM_NODE* atom, FPP_CELL* parent = nullptr) {
        FPP_CELL* cell = FPP_CELL::create(design, owner);
        cell->set_type(type);
        // The type name plus the cell's id gives each cell a distinct name.
        cell->set_name(type.name() + "_" + std::to_string(cell->id()));
        // Only cells built for an atom carry its id as payload; groups, clusters and path cells
        // carry none.
        if (atom != nullptr) cell->set_payload(atom->get_id());
        if (parent != nullptr) parent->add_child(cell);
        return cell;
    }
    FPP_DESIGN* design;
    FPP_MODULE* owner;
};

// The modules on a netlist, the PHY-clock module on a design of its own.
struct DESIGN_STAGE {
    // Members are built in declaration order: the modules, the PHY-clock module from m.create(),
    // then an empty device, a design on it and a cell maker whose cells belong to the
    // memory-interface module.
    explicit DESIGN_STAGE(DESIGN* netlist) : m(netlist), p(m.create()), design(&device), cells(&design, m.mint.get()) {
        p->set_design(&design);
    }
    // Detaches the design before the members are destroyed, since the design goes before m and its
    // modules.
    ~DESIGN_STAGE() { p->set_design(nullptr); }
    DESIGN_STAGE(const DESIGN_STAGE&) = delete;
    DESIGN_STAGE& operator=(const DESIGN_STAGE&) = delete;

    MODULES m;
    PHYCLK* p;
    FPP_DEVICE device;
    FPP_DESIGN design;
    PHYCLK_CELLS cells;
};

}  // namespace

// The buffer drives a chain, a LUT, a DDIO inside an I/O cluster, a DDIO inside a postamble path,
// and an orphan DDIO that gets no cell at all. Only the LUT and the orphan must be reported, both
// in one message.
TEST(FtkModuleMintPhyclk, DesignStageLinksTheBufferAndReportsEveryIllegalLoadAtOnce) {
    DESIGN_BUILDER b("phy", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "counter");
    CDB_ATOM_NODE* buffer = b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "mem|phy_clkbuf");
    b.connect(counter, DB_OPORT_DIVCLK, 0, buffer, DB_IPORT_IN_CLK, 0);
    // The same counter drives both buffer inputs, yet one counter-to-buffer link is expected.
    b.connect(counter, DB_OPORT_DIVCLK, 0, buffer, DB_IPORT_IN_CLK, 1);
    CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, "ldc");
    b.connect(buffer, DB_OPORT_CLOCK_OUT, 0, ldc, DB_IPORT_PHASE_CLKIN, 0);
    CDB_ATOM_NODE* lcell = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    b.connect(buffer, DB_OPORT_CLOCK_OUT, 1, lcell, DB_IPORT_DATAA, 0);
    CDB_ATOM_NODE* io_ddio = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, "io_ddio");
    b.connect(buffer, DB_OPORT_CLOCK_OUT, 2, io_ddio, DB_IPORT_CLK, 0);
    CDB_ATOM_NODE* postamble = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, "postamble_ddio");
    b.connect(buffer, DB_OPORT_CLOCK_OUT, 3, postamble, DB_IPORT_CLK, 0);
    CDB_ATOM_NODE* orphan = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, "orphan");
    b.connect(buffer, DB_OPORT_CLOCK_OUT, 3, orphan, DB_IPORT_CLK, 0);
    DESIGN_STAGE stage(b.take());
    MODULES& m = stage.m;
    PHYCLK* p = stage.p;
    FPP_DESIGN& design = stage.design;
    PHYCLK_CELLS& cells = stage.cells;
    FPP_CELL* group = cells.make(p->FFPLL_GROUP, nullptr);
    FPP_CELL* counter_cell = cells.make(p->PLL_OUTPUT_COUNTER, counter, group);
    FPP_CELL* ldc_cell = cells.make(p->LEVELING_DELAY_CHAIN, ldc);
    cells.make(ftk_symbol("LCELL"), lcell);
    FPP_CELL* cluster = cells.make(p->IO_CLUSTER, nullptr);
    cells.make(ftk_symbol("DDIO_OUT"), io_ddio, cluster);
    // The postamble DDIO sits under a postamble path cell. Later checks show it is neither linked,
    // nor returned as driven, nor reported as illegal.
    cells.make(ftk_symbol("DDIO_OUT"), postamble, cells.make(p->DQSLB_POSTAMBLE_PATH, nullptr));

    // create_design returns false on this run, where the buffer cell is built; the skipped case
    // below returns true.
    EXPECT_FALSE(p->create_design());
    EXPECT_TRUE(m.compile.capture().internal_errors().empty());
    const std::vector<FPP_CELL*> buffers = design.get_cells(p->PHY_CLKBUF);
    ASSERT_EQ(buffers.size(), 1u);
    FPP_CELL* buffer_cell = buffers.front();
    EXPECT_EQ(buffer_cell->module(), p);
    // The new buffer cell is placed under the group that holds its counter.
    EXPECT_EQ(buffer_cell->parent(), group);
    EXPECT_TRUE(FPP_LINK::exists(counter_cell, buffer_cell, p->OPORT_DIVCLK, p->IPORT_PHYCLK_IN_CLK));
    EXPECT_TRUE(counter_cell->has_requirement(p->PHYCLK_LOW_SKEW_COUNTER));
    EXPECT_TRUE(FPP_LINK::exists(buffer_cell, ldc_cell, p->OPORT_PHYCLK_OUT_CLK_0, p->IPORT_LEVELING_DELAY_CLKIN));
    // Output 2 links to the cluster that holds the DDIO, not to the DDIO cell.
    EXPECT_TRUE(FPP_LINK::exists(buffer_cell, cluster, p->OPORT_PHYCLK_OUT_CLK_2, p->IPORT_HR_PHYCLK_IN_CLK));
    std::vector<FPP_CELL*> driven;
    p->get_cells_driven_by_phy_clkbuf(buffer_cell, driven);
    // Only the chain and the cluster count as driven, in that order.
    EXPECT_EQ(driven, (std::vector<FPP_CELL*>{ldc_cell, cluster}));

    // One message for the buffer, with one sub-message per illegal load, LUT first and orphan
    // second.
    const std::vector<MSG_RECORD> errors = m.compile.capture().records_with_number(181043);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "Output port OUTCLK of torvik_phy_clkbuf atom \"mem|phy_clkbuf\" has one or more illegal fan-outs.");
    EXPECT_EQ(errors[0].atom_ids, std::vector<unsigned>{buffer->get_id()});
    ASSERT_EQ(errors[0].sub_messages.size(), 2u);
    EXPECT_EQ(errors[0].sub_messages[0].number, 181044u);
    EXPECT_EQ(errors[0].sub_messages[0].atom_ids, std::vector<unsigned>{lcell->get_id()});
    EXPECT_EQ(errors[0].sub_messages[1].atom_ids, std::vector<unsigned>{orphan->get_id()});
    EXPECT_EQ(errors[0].sub_messages[1].text, "The torvik_ddio_out Atom \"orphan\" is an illegal destination");
}

// A buffer with no counter driving it raises an internal error when the design stage runs.
TEST(FtkModuleMintPhyclk, DesignStageNeedsACounterForEveryBuffer) {
    DESIGN_BUILDER b("phy", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "counter");
    b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "unclocked");
    CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, "ldc");
    DESIGN_STAGE stage(b.take());
    PHYCLK* p = stage.p;
    stage.cells.make(p->PLL_OUTPUT_COUNTER, counter, stage.cells.make(p->FFPLL_GROUP, nullptr));
    stage.cells.make(p->LEVELING_DELAY_CHAIN, ldc);
    FTK_EXPECT_INTERNAL_ERROR(p->create_design(), "Found PHY_CLKBUF without associated ffpll");
}

// A netlist whose counter and chain atoms have no cells: the stage returns true, adds no cell and
// writes the skip line once.
TEST(FtkModuleMintPhyclk, DesignStageWithoutCounterOrChainCellsIsSkipped) {
    DESIGN_STAGE stage(design_create_mint(DEV_FAMILY_TORVIK));
    EXPECT_TRUE(stage.p->create_design());
    EXPECT_TRUE(stage.design.get_cells().empty());
    EXPECT_EQ(
        stage.m.lines("FTK_MODULE_MINT_PHYCLK: PLL_OUTPUT_COUNTER or LEVELING_DELAY_CHAIN cells not available: skipped"),
        1u);
}

namespace {

// Buffers placed on the memory-interface part, each driving the chains of some banks.
class MUXES {
public:
    // The part's device is its own: make_slow edits its pads.
    MUXES() : m_part("TRV44M", design(m_ids), FTK_TEST_PART_DEVICE::OWN) {
        m_phyclk = m_part.phyclk();
        m_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_io_bank_util();
        // Initialises the bank utility on the part's device so that bank names resolve to bank
        // locations.
        m_util->initalize(m_part.device());
    }
    // Gives every pad of the bank the slow speed class and reads the banks again.
    void make_slow(const std::string& bank_name) {
        int bank_id = -1;
        // Bank ids 0 to 63 are scanned and gaps are allowed; the last bank with the name wins.
        for (int id = 0; id < 64; ++id) {
            FPP_LOCATION* bank = m_util->get_bank_by_id(id);
            if (bank != nullptr && bank->name() == bank_name) bank_id = id;
        }
        ASSERT_GE(bank_id, 0);
        const DEV_PAD_INFO* pads = DMGR_UTILITY::get_current_device()->get_pad_info();
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            DEV_PAD* pad = pads->get_pad(i);
            if (pad->get_int_data(DEV_PAD_INT_IO_BANK_ID) == bank_id) {
                // Speed class 1 is written on every pad of the bank through the current device's
                // pad data.
                pad->edit_data().set_int(DEV_PAD_INT_IO_SPEED_CLASS, 1);
            }
        }
        // cleanup and then initalize make the utility read the banks again with the edited pads.
        m_util->cleanup();
        m_util->initalize(m_part.device());
    }
    // Adds five buffer atoms, buf0 to buf4, and records their ids in order; the position in ids is
    // the atom argument of buffer and preset.
    static DESIGN* design(std::vector<unsigned>& ids) {
        DESIGN_BUILDER b("muxes", DEV_FAMILY_TORVIK);
        for (int i = 0; i < 5; ++i) {
            ids.push_back(b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, ("buf" + std::to_string(i)).c_str())->get_id());
        }
        return b.take();
    }
    // Makes a buffer cell for the given atom and places it at (x, y). For each named bank, a new
    // chain cell goes on a free chain of that bank and is linked from output 0.
    FPP_CELL* buffer(int atom, int x, int y, const std::vector<std::string>& banks) {
        FPP_DESIGN* design = m_part.fpp_env()->get_design();
        PHYCLK_CELLS cells(design, m_phyclk);
        FPP_CELL* cell = cells.make(m_phyclk->PHY_CLKBUF, FTK_MODULE::atom_node_from_id(static_cast<int>(m_ids[atom])));
        EXPECT_TRUE(cell->place(m_part.buffer_at(x, y)));
        for (const std::string& bank : banks) {
            FPP_LOCATION* ldc = nullptr;
            for (FPP_LOCATION* candidate : m_part.ldcs_of_bank(bank)) {
                // Chains that already hold a cell are skipped, so two buffers driving one bank use
                // different chains; the last free chain wins.
                if (candidate->get_cells().empty()) ldc = candidate;
            }
            EXPECT_NE(ldc, nullptr) << bank;
            FPP_CELL* ldc_cell = cells.make(m_phyclk->LEVELING_DELAY_CHAIN, nullptr);
            EXPECT_TRUE(ldc_cell->place(ldc));
            FPP_LINK::create(cell, m_phyclk->OPORT_PHYCLK_OUT_CLK_0, ldc_cell, m_phyclk->IPORT_LEVELING_DELAY_CLKIN, {});
        }
        return cell;
    }
    // Returns the level 1 and level 2 mux values, in that order.
    std::pair<int, int> values(FPP_CELL* cell) const {
        return {m_phyclk->get_mux_value(cell, PHYCLK::PHY_CLKBUF_MUX_LVL_1),
                m_phyclk->get_mux_value(cell, PHYCLK::PHY_CLKBUF_MUX_LVL_2)};
    }
    // Copied into a std::set, so comparisons ignore order.
    std::set<FPP_LOCATION*> recorded(FTK_QUADRANT_TYPE quadrant) const {
        const PHYCLK::FTK_LOCATION_SET& locs = m_phyclk->quadrant_phyclk_locs(quadrant);
        return std::set<FPP_LOCATION*>(locs.begin(), locs.end());
    }
    // Writes the value straight onto the atom as enum data, so it is in place before
    // configure_phyclk_muxes runs.
    void preset(int atom, PHYCLK::PHY_CLKBUF_MUX_TYPE mux, CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM value) {
        cga_current_interface()->set_enum_data(FTK_MODULE::atom_node_from_id(static_cast<int>(m_ids[atom])),
                                               mux == PHYCLK::PHY_CLKBUF_MUX_LVL_1 ? CGA_ENUM_PHY_CLOCK_MUXSEL_LVL_1
                                                                                   : CGA_ENUM_PHY_CLOCK_MUXSEL_LVL_2,
                                               value);
    }

    // Declared before m_part so that it exists when the constructor's initialiser fills it through
    // design() while building m_part.
    std::vector<unsigned> m_ids;
    PHYCLK_PART m_part;
    PHYCLK* m_phyclk = nullptr;
    FTK_IO_BANK_UTIL* m_util = nullptr;
};

// Plain int copies of the two settings, for comparing with get_mux_value results.
constexpr int FAST = CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST;
constexpr int SLOW = CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW;

}  // namespace

// Configures five placed buffers, then checks the mux values and each quadrant's recorded buffers,
// how conflicts resolve, and that cleanup forgets the records.
TEST(FtkModuleMintPhyclk, MuxesByRegionAndDrivenQuadrantsThenConflictsEndSlow) {
    MUXES f;
    ASSERT_TRUE(f.m_part.refreshed());
    FPP_CELL* south_west = f.buffer(0, 3, 3, {"2A"});
    FPP_CELL* north_west = f.buffer(1, 3, 56, {"2A"});
    FPP_CELL* center = f.buffer(2, 30, 30, {"2A", "1A"});
    FPP_CELL* preset = f.buffer(3, 56, 3, {"4A"});
    FPP_CELL* half_set = f.buffer(4, 56, 56, {"7A"});
    // Atom 3 is preset on both levels; atom 4 only on level 1, to SLOW.
    f.preset(3, PHYCLK::PHY_CLKBUF_MUX_LVL_1, CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW);
    f.preset(3, PHYCLK::PHY_CLKBUF_MUX_LVL_2, CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST);
    f.preset(4, PHYCLK::PHY_CLKBUF_MUX_LVL_1, CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW);

    // Buffers are configured one at a time, in this order.
    for (FPP_CELL* cell : {south_west, north_west, center, preset, half_set}) {
        f.m_phyclk->configure_phyclk_muxes(*f.m_util, cell);
    }
    EXPECT_TRUE(f.m_part.capture().internal_errors().empty());
    EXPECT_EQ(f.values(south_west), std::make_pair(FAST, FAST));
    // A corner buffer driving a bank of another quadrant takes the slow paths.
    EXPECT_EQ(f.values(north_west), std::make_pair(SLOW, SLOW));
    EXPECT_EQ(f.values(center), std::make_pair(FAST, FAST));
    // Both presets of atom 3 are kept as they were set.
    EXPECT_EQ(f.values(preset), std::make_pair(SLOW, FAST));
    // With only level 1 preset, the buffer still reads FAST on both levels.
    EXPECT_EQ(f.values(half_set), std::make_pair(FAST, FAST));
    // The centre buffer drives 2A and 1A and is recorded in both western quadrants. The north-west
    // corner buffer, which drives 2A, and the preset buffer are recorded in none.
    EXPECT_EQ(f.recorded(FTK_SOUTH_WEST), (std::set<FPP_LOCATION*>{south_west->location(), center->location()}));
    EXPECT_EQ(f.recorded(FTK_NORTH_WEST), (std::set<FPP_LOCATION*>{center->location()}));
    EXPECT_EQ(f.recorded(FTK_NORTH_EAST), (std::set<FPP_LOCATION*>{half_set->location()}));
    EXPECT_TRUE(f.recorded(FTK_SOUTH_EAST).empty());

    // One unplaced buffer: no resolution at all.
    f.m_phyclk->set_mux_value(south_west, PHYCLK::PHY_CLKBUF_MUX_LVL_2, CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW);
    FPP_LOCATION* north_west_loc = north_west->location();
    // With the north-west buffer unplaced, resolution changes nothing, and the centre keeps FAST
    // on both levels.
    north_west->unplace();
    f.m_phyclk->resolve_phyclk_mux_conflicts();
    EXPECT_EQ(f.values(center), std::make_pair(FAST, FAST));
    // The buffer goes back to its old location before the next resolve.
    EXPECT_TRUE(north_west->place(north_west_loc));

    // The south-west quadrant mixes SLOW and FAST: both its buffers end SLOW, each with
    // its line; the centre's SLOW leaves the north-west quadrant alone.
    f.m_phyclk->resolve_phyclk_mux_conflicts();
    // After resolution, the centre's level 2 is SLOW, while its level 1 stays FAST.
    EXPECT_EQ(f.values(center), std::make_pair(FAST, SLOW));
    EXPECT_EQ(f.values(south_west).second, SLOW);
    EXPECT_EQ(f.values(half_set), std::make_pair(FAST, FAST));
    // Both conflict lines come from pass 0 and the same quadrant, and the count below shows no
    // other pass or quadrant wrote one.
    EXPECT_EQ(f.m_part.lines_starting("PHYCLK L2 MUX CONFLICT: pass 0, quadrant 2, phyclk "), 2u);
    EXPECT_EQ(f.m_part.lines_starting("PHYCLK L2 MUX CONFLICT"), 2u);

    // A rebuilt device names new locations: the recorded ones are forgotten with the old.
    EXPECT_TRUE(f.m_phyclk->cleanup_device());
    // Each quadrant's record is empty after cleanup_device.
    for (int q = 0; q < FTK_MAX_QUADRANT_TYPE; ++q) EXPECT_TRUE(f.recorded(static_cast<FTK_QUADRANT_TYPE>(q)).empty());
}

// On a W8 part, one buffer location has no wiring. It keeps only its region, has no input node and
// no group, and is reported once.
TEST(FtkModuleMintPhyclk, UnconnectedBufferOfAW8PartKeepsOnlyItsRegion) {
    PHYCLK_PART f("TRV44W8");
    ASSERT_TRUE(f.refreshed());
    EXPECT_TRUE(f.capture().internal_errors().empty());
    EXPECT_TRUE(f.phyclk()->is_torvik_w8_part());
    FPP_LOCATION* unconnected = f.buffer_at(5, 10);
    ASSERT_NE(unconnected, nullptr);
    EXPECT_EQ(f.region_of(unconnected), "CENTER_PHYCLK");
    // The unconnected buffer has no clock-input node at all.
    EXPECT_EQ(unconnected->rr_node(f.phyclk()->IPORT_PHYCLK_IN_CLK), nullptr);
    EXPECT_TRUE(unconnected->ancestors(f.phyclk()->FFPLL_GROUP).empty());
    // Exactly one debug line names this location.
    EXPECT_EQ(f.lines_starting("FTK_MODULE_MINT_PHYCLK - Found unconnected PHY_CLKBUF location " + unconnected->name()),
              1u);
    // The wired buffers are built as on any part.
    EXPECT_FALSE(f.buffer_at(4, 10)->ancestors(f.phyclk()->FFPLL_GROUP).empty());
}

// Makes bank 1A slow, then checks that only buffers driving 1A get a SLOW second level.
TEST(FtkModuleMintPhyclk, SlowCornerBankMakesTheSecondLevelSlow) {
    MUXES f;
    ASSERT_TRUE(f.m_part.refreshed());
    // Bank 1A is made slow before any buffer is configured.
    f.make_slow("1A");
    FPP_CELL* center = f.buffer(0, 30, 30, {"2A", "1A"});
    FPP_CELL* north_west = f.buffer(1, 3, 56, {"1A"});
    FPP_CELL* south_west = f.buffer(2, 3, 3, {"2A"});
    for (FPP_CELL* cell : {center, north_west, south_west}) {
        f.m_phyclk->configure_phyclk_muxes(*f.m_util, cell);
    }
    // The centre and north-west buffers both drive 1A and end with level 2 SLOW, while the
    // south-west buffer drives only 2A and keeps both levels FAST.
    EXPECT_EQ(f.values(center), std::make_pair(FAST, SLOW));
    EXPECT_EQ(f.values(north_west), std::make_pair(FAST, SLOW));
    EXPECT_EQ(f.values(south_west), std::make_pair(FAST, FAST));
    EXPECT_TRUE(f.m_part.capture().internal_errors().empty());
}

// A whole compile of the default part with always-build on runs the device stage, and half-rate
// nodes are added for five banks.
TEST(FtkModuleMintPhyclk, WholeFitAlwaysBuiltRunsTheDeviceStageOnTheDefaultPart) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_off("ftk_module_mint_autodisable");
    compile.set_on("ftk_module_mint_always_build_phy_clk");
    EXPECT_TRUE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    std::set<std::string> banks;
    for (const std::string& text : compile.capture().debug_texts("FTK")) {
        // Lines are kept in a set, so a repeated line for a bank counts once.
        if (text.rfind("ADD RR node HR_PHYCLK_", 0) == 0) banks.insert(text);
    }
    EXPECT_EQ(banks.size(), 5u);
    // The compile must leave no library objects behind.
    EXPECT_EQ(compile.library_objects_left(), 0u);
}
