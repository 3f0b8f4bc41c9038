// The block types of the PLL and clock-driver kinds, shared by every part: their ports
// differ between families only as the family table below says.
#pragma once

#include <functional>

#include "host/catalogue/catalogue_builder.h"

struct CATALOGUE_QUADRANT {
    const char* name;
    int x0, y0, x1, y1;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The four quadrants of an nx by ny grid, in the order SW, SE, NW, NE.
DEV_VECTOR<CATALOGUE_QUADRANT> catalogue_quadrants(int nx, int ny);
// The rows of a quadrant's spine-clock regions, bottom to top: the whole quadrant, or
// `bands` bands of rows as evenly as the core rows divide (`ny` rows in the grid).
struct CATALOGUE_SPINE_BAND {
    int y0, y1;
    bool contains(int y) const { return y >= y0 && y <= y1; }
};
DEV_VECTOR<CATALOGUE_SPINE_BAND> catalogue_spine_bands(const CATALOGUE_QUADRANT& q, int ny, int bands);

// The global region, then a quadrant per quadrant followed by its spine-clock regions
// (listed quadrant by quadrant: a side clock numbers the ports of its two quadrants in
// that order), then row-clock regions tiling each quadrant in bands of two rows; each
// with `clocks` clocks.
void catalogue_add_clock_regions(CATALOGUE_BUILDER& builder, int nx, int ny,
                                 const DEV_VECTOR<CATALOGUE_QUADRANT>& quadrants, int clocks, int spine_bands = 1);

struct CATALOGUE_CLOCK_BLOCK {
    DEV_ELEMENT_ENUM element;
    DEV_PHYS_IMPL_ENUM impl;
    DEV_VECTOR<CATALOGUE_PORT> ports;
};

// One entry per clock-driver kind (with the clock driver that holds a clock buffer),
// per PLL kind and per PLL group, in a fixed order.
DEV_VECTOR<CATALOGUE_CLOCK_BLOCK> catalogue_clock_blocks(DEV_FAMILY_ENUM family);

struct CATALOGUE_CLOCK_BLOCK_TYPES {
    const DYGR_PHYS_IMPL_INFO* clock_driver = nullptr;
    const DYGR_PHYS_IMPL_INFO* clkena = nullptr;
    const DYGR_PHYS_IMPL_INFO* regional_clkena = nullptr;
    const DYGR_PHYS_IMPL_INFO* counter_dests = nullptr;
};
// Every PLL and clock-driver kind gets its block type, placed or not. The clock drivers
// that PLL counters reach stand in counter-destination groups, so that the counters'
// walks stop at their clock buffers.
CATALOGUE_CLOCK_BLOCK_TYPES catalogue_define_clock_block_types(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family);

// A clock buffer has one clock input: dedicated clock pins, PLL counters and the core
// all reach it through the buffer's input multiplexer.
constexpr int CATALOGUE_CLKENA_CLOCK_INPUTS = 1;

// The reference-clock selector's clock inputs from dedicated clock pins; its cascade
// input, from another PLL's counter, follows them on the same routing-element kind.
constexpr int CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS = 4;

// The LVDS output's clock inputs: the fast clock and the load enable, each from an output
// counter of its group.
constexpr int CATALOGUE_LVDS_OUTPUT_COUNTERS = 2;

// Half groups (F_PLL_GROUP blocks) of one fractional-PLL group (FFPLL_GROUP block): one
// on the low-cost family, two on the others.
int catalogue_f_pll_groups_per_group(DEV_FAMILY_ENUM family);

// Fractional-PLL groups of a family's default part on the left and the right edge
// (half groups on rows of their own) and on the bottom and top edges together.
struct CATALOGUE_PLL_SIDES {
    int left;
    int right;
    int bottom_top;
};
CATALOGUE_PLL_SIDES catalogue_default_pll_groups(DEV_FAMILY_ENUM family);

// The blocks of one fractional-PLL group: its half groups, each holding its fractional
// PLL, reference-clock selector and reconfiguration block; below the group itself its
// output counters and one block of each other PLL output kind.
struct CATALOGUE_PLL_GROUP {
    DEV_GLOBAL_ID group = DEV_ILLEGAL_GLOBAL_ID;
    DEV_VECTOR<DEV_GLOBAL_ID> half_groups;
    DEV_VECTOR<DEV_GLOBAL_ID> plls;
    DEV_VECTOR<DEV_GLOBAL_ID> refclk_selects;
    DEV_VECTOR<DEV_GLOBAL_ID> counters;
    DEV_GLOBAL_ID lvds_output = DEV_ILLEGAL_GLOBAL_ID;
};

// Each reference-clock selector takes the dedicated clock pins (`clock_pin_ibufs`) on its
// clock inputs and the next group's first counter on its cascade input (a group alone
// cascades from itself); each LVDS output takes its fast clock and its load enable from
// its group's first two counters.
void catalogue_connect_pll_group_inputs(CATALOGUE_BUILDER& builder, const DEV_VECTOR<CATALOGUE_PLL_GROUP>& groups,
                                        const DEV_VECTOR<DEV_GLOBAL_ID>& clock_pin_ibufs);

// A fractional-PLL group at (x, y) of the family's number of half groups; the half
// group h and its blocks sit at (x + h * dx, y + h * dy). Each block has a sub-location of
// its own from `z` on: the PLL at `z`, its reference-clock selector at `z` + 1, the
// reconfiguration block at `z` + 2, the half group at `z` + 3; the group at `z` + 4, then
// the counters and the other outputs. The block types must be defined.
CATALOGUE_PLL_GROUP catalogue_add_pll_group(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family, int x, int y, int dx,
                                            int dy, int counters, int z = 0);

// The spine clock `j` that serves the tile (x, y).
using CATALOGUE_SPINE_OF = std::function<DEV_GLOBAL_ID(int x, int y, int j)>;
// Each of `clocks` spine clocks reaches the clock inputs of every LAB of `labs` through
// a LAB clock of its own, and of every I/O input register of `input_registers` through
// one I/O clock per tile and clock, shared by the tile's registers.
void catalogue_add_lab_and_io_clocks(CATALOGUE_BUILDER& builder, const DEV_VECTOR<DEV_GLOBAL_ID>& labs,
                                     const DEV_VECTOR<DEV_GLOBAL_ID>& input_registers, int clocks,
                                     const CATALOGUE_SPINE_OF& spine);
