// A small device for the clock module's tests: an 8 x 8 grid with the catalogue's PLL
// and clock-driver block types of a family (less the ones left out, with the ports of
// `ports` in place of theirs; other kinds of `ports` are added), the clock regions of a
// global region, four quadrants (SW, SE, NW, NE), a chosen number of spine-clock
// regions, optional periphery regions and row-clock regions of one row of a quadrant
// each; no blocks. Built into a compile whose I/O module can be created first.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/fpp/fpp_device.h"
#include "tests/support/ftk_test_io_module.h"

struct FTK_TEST_CLOCK_BOX {
    int x0, y0, x1, y1;
};

// A fractional-PLL group at (x, y) with its half groups (h at x + h * dx, y + h * dy)
// and its output counters.
struct FTK_TEST_PLL_GROUP {
    int x, y, dx, dy;
    int counters = 2;
};

// A clock-driver block at (x, y) holding `clkenas` clock buffers of one physical
// implementation and, when asked, a clock selector after them.
struct FTK_TEST_CLOCK_DRIVER {
    int x, y;
    int clkenas = 1;
    DEV_PHYS_IMPL_ENUM impl = DEV_PHYS_IMPL_CLKENA_GCLK;
    bool with_clkselect = false;
};

// A routing element of the die's routing graph.
struct FTK_TEST_CLOCK_RE {
    DEV_ELEMENT_ENUM element;
    int x, y, z, index, length;
};

// A block of a type with its default implementation (`ports` may give its ports).
struct FTK_TEST_CLOCK_BLOCK {
    DEV_ELEMENT_ENUM element;
    int x, y, z;
    // Position of the parent in `blocks` (an earlier one), or -1.
    int parent = -1;
};

// An input buffer at (x, 1, 0) whose output reaches, two hops on, the reference-clock
// input of each divider listed (positions in the row of dividers).
struct FTK_TEST_REFCLK_IBUF {
    int x;
    std::vector<int> dividers;
};

struct FTK_TEST_CLOCK_DEVICE {
    static constexpr int NX = 8;
    static constexpr int NY = 8;

    DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK;
    // The family's default part instead; the fields below are then unused.
    bool default_part = false;
    // A multiple of four up to 16 splits each quadrant into row bands, listed quadrant by
    // quadrant; any other count covers the whole grid with each region.
    int sclk_regions = 4;
    // Periphery regions on the bottom and the top row (the clock module needs 16 spine
    // regions then).
    bool periphery_regions = false;
    // Cells no row-clock region covers: a row of a quadrant is split around them.
    std::set<std::pair<int, int>> rowclk_gaps;
    // Row-clock regions listed after the tiling.
    std::vector<FTK_TEST_CLOCK_BOX> extra_rowclk_regions;
    // How many signals each row-clock region takes.
    int rowclk_capacity = 16;
    // One spine-clock routing element (index 0) at each of these cells.
    std::vector<std::pair<int, int>> spine_wires;
    // Blocks, each built as the catalogue builds them.
    std::vector<FTK_TEST_PLL_GROUP> pll_groups;
    std::vector<FTK_TEST_CLOCK_DRIVER> clock_drivers;
    // Transceiver reference-clock dividers along the bottom row, at x 1, 2, ...
    int refclk_dividers = 0;
    std::vector<FTK_TEST_REFCLK_IBUF> refclk_ibufs;
    std::vector<FTK_TEST_CLOCK_BLOCK> blocks;
    // Hierarchy levels of block types (0, a leaf, otherwise).
    std::map<DEV_ELEMENT_ENUM, int> hierarchy_levels;
    // Routing elements added after the blocks' port elements (one of those when it is
    // there already), and edges between them (positions in `route_elements`).
    std::vector<FTK_TEST_CLOCK_RE> route_elements;
    std::vector<std::pair<int, int>> route_edges;
    // Edges that only duplicate another path.
    std::vector<std::pair<int, int>> redundant_route_edges;
    std::set<DEV_ELEMENT_ENUM> left_out;
    std::map<DEV_ELEMENT_ENUM, DEV_VECTOR<CATALOGUE_PORT>> ports;

    DEV_DEVICE* build() const;
};

// A compile on such a device with the host's I/O manager; create() builds the I/O
// module (unless told not to) and then the clock module through its factory. For the
// library's tests only (the modules are the library's).
struct FTK_TEST_CLOCK_MODULE_FIXTURE {
    // The compile takes `design` over; without one it has the family's default design.
    explicit FTK_TEST_CLOCK_MODULE_FIXTURE(const FTK_TEST_CLOCK_DEVICE& device = FTK_TEST_CLOCK_DEVICE(),
                                           DESIGN* design = nullptr)
        : compile(device.family, design, device.build()) {
        FSAC_IO_MANAGER::create_manager(compile.setup());
    }
    ~FTK_TEST_CLOCK_MODULE_FIXTURE() {
        if (placement_util) FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        modules.clear();
        fpp_device.reset();
        io_module.reset();
        FSAC_IO_MANAGER::destroy_manager();
    }
    FTK_TEST_CLOCK_MODULE_FIXTURE(const FTK_TEST_CLOCK_MODULE_FIXTURE&) = delete;
    FTK_TEST_CLOCK_MODULE_FIXTURE& operator=(const FTK_TEST_CLOCK_MODULE_FIXTURE&) = delete;

    // The library's periphery placement utility, before any module: its own clock module
    // is switched off, its I/O module lends the clock modules the I/O symbols.
    void create_placement_util() {
        for (const char* module : {"ftk_periphery_placement_module_clocks_enable",
                                   "ftk_periphery_placement_module_mint_enable",
                                   "ftk_periphery_placement_module_lvds_enable",
                                   "ftk_periphery_placement_module_yic_enable"})
            compile.set_off(module);
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        placement_util = true;
    }
    FTK_MODULE_CLOCKS* create(bool with_io_module = true) {
        if (with_io_module && !placement_util && io_module == nullptr) io_module.reset(ftk_create_io_module());
        modules.emplace_back(ftk_create_clocks_module());
        return modules.back().get();
    }
    // A module on a new periphery device with an empty region model, as the device stage
    // starts it.
    FTK_MODULE_CLOCKS* create_for_device() {
        FTK_MODULE_CLOCKS* module = create();
        if (fpp_device == nullptr) fpp_device.reset(new FPP_DEVICE());
        module->set_device(fpp_device.get());
        module->m_core_locations = new FTK_CLOCKS_CORE_LOCATIONS();
        return module;
    }
    std::vector<std::string> debug_texts() { return compile.capture().debug_texts("FTK"); }
    // The spine-clock routing element at a cell of `spine_wires`.
    DEV_GLOBAL_ID spine_wire(int x, int y) const;
    DEV_GLOBAL_ID route_element(const FTK_TEST_CLOCK_RE& re) const;

    FTK_TEST_COMPILE compile;
    bool placement_util = false;
    std::unique_ptr<FTK_MODULE_IO> io_module;
    std::unique_ptr<FPP_DEVICE> fpp_device;
    std::vector<std::unique_ptr<FTK_MODULE_CLOCKS>> modules;
};
