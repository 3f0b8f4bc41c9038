#include "host/catalogue/catalogue_mint_parts.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_io_blocks.h"
#include "host/catalogue/catalogue_lvds_blocks.h"
#include "host/catalogue/catalogue_lvds_clock_tree.h"
#include "host/catalogue/catalogue_mint_addr_clock.h"
#include "host/catalogue/catalogue_mint_blocks.h"
#include "host/catalogue/catalogue_periphery_clocks.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_device.h"
#include "host/gen/gen.h"

namespace {

using catalogue_table::OUT;
using catalogue_table::IN;
using REGION = DYGR_CLOCK_REGION_INFO;

// A scaled part stacks sections of SIZE rows, each with the side edges' banks, gap, PLL
// groups, DLLs, PHY clock buffers and hard controller and PHY of the part of size 1,
// between one bottom and one top edge, as a larger device grows along its sides.
constexpr int SIZE = 60;
// Tiles of an edge from the corner on that the banks leave free: the middle of every
// edge, whose PLL groups are then at least 25 tiles from either corner.
constexpr int EDGE_GAP_FIRST = 25;
constexpr int EDGE_GAP_LAST = SIZE - 26;
constexpr int PLL_OUTPUT_COUNTERS = 18;
// Every sixth core column holds LABs; the others only wires.
constexpr int LAB_COLUMN_PITCH = 6;

enum EDGE { EDGE_LEFT, EDGE_BOTTOM, EDGE_RIGHT, EDGE_TOP };

// What a family's memory-interface part differs in.
struct MINT_PART_FAMILY {
    DEV_FAMILY_ENUM family;
    // Pads of a bank, two per tile; banks per edge, half of them on either side of the
    // edge's middle.
    int pads_per_bank;
    int banks_per_edge;
    // Pads of a primitive-mode DQS group.
    int primitive_group;
    int ldcs_per_group;
    int cps_per_block;
    int clocks;
};

constexpr MINT_PART_FAMILY s_mint_families[] = {
    {DEV_FAMILY_TORVIK, 48, 2, 6, 3, 12, 4},
    {DEV_FAMILY_DRALEN, 24, 4, 12, 4, 7, 4},
    {DEV_FAMILY_MIRTEL, 24, 4, 12, 4, 7, 2},
};

const MINT_PART_FAMILY& mint_family(DEV_FAMILY_ENUM family) {
    for (const MINT_PART_FAMILY& row : s_mint_families) {
        if (row.family == family) return row;
    }
    CATALOGUE_IE_UNLESS(false);
    return s_mint_families[0];
}

// Torvik names its side banks so that the two at the top ends read "1A" and "6A" and
// the two at the bottom ends "2A" and "5A"; the others follow by edge.
constexpr const char* s_torvik_bank_names[4][2] = {
    {"2A", "1A"},  // left, bottom to top
    {"3A", "4A"},  // bottom, left to right
    {"5A", "6A"},  // right, bottom to top
    {"8A", "7A"},  // top, left to right
};

// The banks of the LVDS channels, free of the embedded interface: "3A" and "4A" on the
// bottom edge.
constexpr int s_torvik_mint_lvds_banks[] = {2, 3};

struct BANK_PLACE {
    std::string name;
    EDGE edge;
    // The section of rows it lies in (the bottom edge's the first, the top edge's the last).
    int section;
    // The tile of its first pads and the step to the next tile.
    int x, y, dx, dy;
    // A corner bank's I/Os are slow, the others fast.
    bool slow;
};

constexpr int IO_SPEED_CLASS_SLOW = 1;
constexpr int IO_SPEED_CLASS_FAST = 3;

class MINT_PART_LAYOUT {
public:
    MINT_PART_LAYOUT(const CATALOGUE_FAMILY_DESC& family, const CATALOGUE_PART_DESC& part, int size,
                     const CATALOGUE_DQSLB_VARIANT& first_dqslb);
    DEV_DEVICE* build();

private:
    static CATALOGUE_PART geometry(const CATALOGUE_FAMILY_DESC& family, const CATALOGUE_PART_DESC& part, int size);
    void place_banks();
    void define_block_types();
    void build_clock_regions();
    void build_io();
    void build_pad(int bank, int index, DEV_GLOBAL_ID pad_block);
    void build_dqs_data(int bank, int index, DEV_PAD* pad, DEV_NUMBERED_DATA& pin_data);
    void build_core();
    void build_clock_network();
    void build_plls();
    void build_mint();
    void build_dqs_logic_blocks();
    void build_hmcphy();
    void build_phy_clkbufs();
    void build_lvds_phy_clkbufs();
    // The PLL groups of a section: the bottom one in the first, the top one in the last,
    // then its side groups.
    DEV_VECTOR<CATALOGUE_PLL_GROUP> section_pll_groups(int section) const;
    // The side bank of a section on the left or right edge, lower or upper half.
    int side_bank(int section, bool right, bool upper) const;

    int tile_x(int bank, int index) const { return m_banks[bank].x + m_banks[bank].dx * (index / 2); }
    int tile_y(int bank, int index) const { return m_banks[bank].y + m_banks[bank].dy * (index / 2); }
    DEV_GLOBAL_ID spine(int x, int y, int j) const;
    bool torvik() const { return m_family.family == DEV_FAMILY_TORVIK; }
    // The Torvik parts' DPA channels take soft-CDR receivers, whose periphery clocks need
    // four spine-clock regions per quadrant.
    int spine_bands() const { return torvik() ? 4 : 1; }

    const CATALOGUE_FAMILY_DESC& m_family;
    const MINT_PART_FAMILY& m_row;
    const int m_sections;
    const int m_ny;
    const CATALOGUE_DQSLB_VARIANT& m_first_dqslb;
    CATALOGUE_BUILDER m_builder;
    DEV_VECTOR<BANK_PLACE> m_banks;
    DEV_VECTOR<CATALOGUE_QUADRANT> m_quadrants;
    CATALOGUE_IO_BLOCK_TYPES m_io_types;
    const DYGR_PHYS_IMPL_INFO* m_lab = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_lab_cell = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_clock_driver = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_counter_dests = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_clkena = nullptr;
    DEV_IO_STANDARD_DESC* m_standards[3] = {};
    DEV_VECTOR<DEV_GLOBAL_ID> m_input_registers;
    DEV_VECTOR<DEV_GLOBAL_ID> m_ibufs;
    DEV_VECTOR<DEV_GLOBAL_ID> m_clock_pin_ibufs;
    DEV_VECTOR<DEV_GLOBAL_ID> m_clkenas;
    // The pad id of each bank's first pad.
    DEV_VECTOR<int> m_first_pad_of_bank;
    // In the order of build_plls: bottom, top, left, right.
    DEV_VECTOR<CATALOGUE_PLL_GROUP> m_pll_groups;
    // Per PLL group, its section.
    DEV_VECTOR<int> m_pll_group_sections;
    DEV_VECTOR<CATALOGUE_DQS_GROUP> m_dqs_groups;
};

CATALOGUE_PART MINT_PART_LAYOUT::geometry(const CATALOGUE_FAMILY_DESC& family, const CATALOGUE_PART_DESC& part,
                                          int size) {
    CATALOGUE_IE_UNLESS(size >= 1);
    CATALOGUE_PART geometry;
    geometry.family = family.family;
    geometry.part = static_cast<DEV_PART_ENUM>(part.part);
    geometry.device = family.device;
    geometry.name = part.name;
    geometry.nx = SIZE;
    geometry.ny = SIZE * size;
    return geometry;
}

MINT_PART_LAYOUT::MINT_PART_LAYOUT(const CATALOGUE_FAMILY_DESC& family, const CATALOGUE_PART_DESC& part, int size,
                                   const CATALOGUE_DQSLB_VARIANT& first_dqslb)
    : m_family(family),
      m_row(mint_family(family.family)),
      m_sections(size),
      m_ny(SIZE * size),
      m_first_dqslb(first_dqslb),
      m_builder(geometry(family, part, size)) {
    CATALOGUE_IE_UNLESS(part.memory_interface);
    place_banks();
}

// Per edge, half the banks run from the corner towards the middle gap and half from the
// gap to the far corner, in ascending coordinates.
void MINT_PART_LAYOUT::place_banks() {
    const int tiles = m_row.pads_per_bank / 2;
    const int half = m_row.banks_per_edge / 2;
    CATALOGUE_IE_UNLESS(half * tiles <= EDGE_GAP_FIRST - 1 && EDGE_GAP_LAST + 1 + half * tiles <= SIZE - 1);
    for (int edge = EDGE_LEFT; edge <= EDGE_TOP; ++edge) {
        const bool vertical = edge == EDGE_LEFT || edge == EDGE_RIGHT;
        for (int i = 0; i < m_row.banks_per_edge * (vertical ? m_sections : 1); ++i) {
            const int b = i % m_row.banks_per_edge;
            const int section = vertical ? i / m_row.banks_per_edge : (edge == EDGE_BOTTOM ? 0 : m_sections - 1);
            const int start = b < half ? 1 + b * tiles : EDGE_GAP_LAST + 1 + (b - half) * tiles;
            BANK_PLACE place;
            place.edge = static_cast<EDGE>(edge);
            place.section = section;
            place.x = vertical ? (edge == EDGE_LEFT ? 0 : SIZE - 1) : start;
            place.y = vertical ? section * SIZE + start : (edge == EDGE_BOTTOM ? 0 : m_ny - 1);
            place.dx = vertical ? 0 : 1;
            place.dy = vertical ? 1 : 0;
            // The left-hand corners hold the slow corner banks, the first of the top and
            // bottom edges; every other bank, the right-hand end of those edges included, is fast.
            place.slow = !vertical && b == 0;
            // Dralen and Mirtel banks come in pairs, "<pair>A" and "<pair>B".
            const int bank = static_cast<int>(m_banks.size());
            // A further section's Torvik side banks go on in letters: "2B", "1B", ...
            if (!torvik())
                place.name = stl_sprintf("%d%c", bank / 2 + 1, 'A' + bank % 2);
            else if (vertical)
                place.name = std::string(1, s_torvik_bank_names[edge][b][0]) + catalogue_mint_bank_letters(section);
            else
                place.name = s_torvik_bank_names[edge][b];
            m_banks.push_back(place);
        }
    }
}

DEV_DEVICE* MINT_PART_LAYOUT::build() {
    catalogue_set_family_basic_data(m_builder.basic_data(), m_family);
    define_block_types();
    build_clock_regions();
    build_io();
    build_core();
    build_clock_network();
    build_plls();
    build_mint();
    build_dqs_logic_blocks();
    build_hmcphy();
    build_phy_clkbufs();
    catalogue_add_addr_clock_routing(m_builder, m_family.family, m_dqs_groups);
    catalogue_add_io_clock_divider_chains(m_builder);
    catalogue_add_dqs_clock_dividers(m_builder, m_io_types, m_family.family);
    if (torvik()) {
        // The bottom edge's banks follow the left edge's.
        const int left_banks = m_row.banks_per_edge * m_sections;
        const int lvds_banks[] = {s_torvik_mint_lvds_banks[0] - m_row.banks_per_edge + left_banks,
                                  s_torvik_mint_lvds_banks[1] - m_row.banks_per_edge + left_banks};
        catalogue_add_lvds_blocks(m_builder, lvds_banks);
    } else {
        catalogue_add_fifo_userdes_blocks(m_builder);
    }
    catalogue_add_io_output_registers(m_builder, m_io_types);
    if (!torvik()) {
        catalogue_add_lvds_clock_trees(m_builder, false, false);
        build_lvds_phy_clkbufs();
    } else {
        catalogue_add_periphery_clocks(m_builder, true);
    }
    catalogue_add_io_half_rate_outputs(m_builder, m_io_types);
    return m_builder.finish();
}

void MINT_PART_LAYOUT::define_block_types() {
    m_io_types = catalogue_define_io_block_types(m_builder, m_row.clocks);
    catalogue_define_mint_block_types(m_builder, m_family.family);
    m_lab = m_builder.add_phys_impl(
        DEV_ELEMENT_LAB, DEV_PHYS_IMPL_LAB,
        {{IN, DB_IPORT_DATAA, DEV_ELEMENT_LAB_DATA_IN, 0, 2, true, "dataa"},
         {IN, DB_IPORT_CLK, DEV_ELEMENT_LAB_CLK_IN, 0, m_row.clocks, true, "clk"},
         {OUT, DB_OPORT_COMBOUT, DEV_ELEMENT_LAB_DATA_OUT, 0, 2, true, "combout"},
         {OUT, DB_OPORT_Q, DEV_ELEMENT_LAB_DATA_OUT, 2, 2, true, "q"}});
    m_builder.set_hierarchy_level(DEV_ELEMENT_LAB, DYGR_HIERARCHY_LEVEL_LAB);
    m_lab_cell = m_builder.add_phys_impl(DEV_ELEMENT_LAB_CELL, DEV_PHYS_IMPL_DEFAULT, {});
    // The configuration of RAM blocks reads their type though the part places none.
    m_builder.add_phys_impl(DEV_ELEMENT_M10K, DEV_PHYS_IMPL_DEFAULT, {});
    const CATALOGUE_CLOCK_BLOCK_TYPES clock_types = catalogue_define_clock_block_types(m_builder, m_family.family);
    m_clock_driver = clock_types.clock_driver;
    m_clkena = clock_types.clkena;
    m_counter_dests = clock_types.counter_dests;
    m_standards[0] = m_builder.add_io_standard(DEV_IO_STANDARD_SSTL_15, false, DEV_VOLTAGE_1V5, DEV_VOLTAGE_0V75);
    m_standards[1] =
        m_builder.add_io_standard(DEV_IO_STANDARD_DIFF_SSTL_15, true, DEV_VOLTAGE_1V5, DEV_VOLTAGE_INVALID);
    m_standards[2] = m_builder.add_io_standard(DEV_IO_STANDARD_LVDS, true, DEV_VOLTAGE_2V5, DEV_VOLTAGE_INVALID);
    m_builder.set_default_io_standard(DEV_IO_STANDARD_SSTL_15);
}

void MINT_PART_LAYOUT::build_clock_regions() {
    m_quadrants = catalogue_quadrants(SIZE, m_ny);
    catalogue_add_clock_regions(m_builder, SIZE, m_ny, m_quadrants, m_row.clocks, spine_bands());
}

void MINT_PART_LAYOUT::build_io() {
    for (const BANK_PLACE& place : m_banks) m_builder.add_bank(place.name);
    for (int bank = 0; bank < static_cast<int>(m_banks.size()); ++bank) {
        for (int j = 0; j < m_row.pads_per_bank; ++j) {
            const CATALOGUE_IO_BLOCKS io =
                catalogue_add_io_blocks(m_builder, m_io_types, tile_x(bank, j), tile_y(bank, j), j % 2, bank);
            // Torvik I/O registers come in groups "a" and "b", by the x4 half of the x8/x9
            // group the pad lies in.
            if (torvik()) {
                m_builder.gid_data(io.io).set_string(DEV_DIE_INFO_STRING_IO_REGISTER_GROUP,
                                                     j % (2 * m_row.primitive_group) < m_row.primitive_group
                                                         ? "ioreg_a"
                                                         : "ioreg_b");
            }
            m_input_registers.push_back(io.ddio_in);
            m_ibufs.push_back(io.ibuf);
            if (j == 0) m_clock_pin_ibufs.push_back(io.ibuf);
            build_pad(bank, j, io.pad);
        }
    }
}

void MINT_PART_LAYOUT::build_pad(int bank, int index, DEV_GLOBAL_ID pad_block) {
    const std::string pin_name = catalogue_mint_bank_letters(bank) + std::to_string(index + 1);
    const int pin = m_builder.add_pin(pin_name);
    DEV_NUMBERED_DATA& pin_data = m_builder.pin_data(pin);
    pin_data.set_bool(DEV_PIN_BOOL_HAS_VCCPD_GROUP, true);
    pin_data.set_string(DEV_PIN_STRING_VCCPD_GROUP, "VCCPD" + m_banks[bank].name);
    pin_data.set_vec_int(DEV_PIN_VEC_INT_BANK_IDS, DEV_INT_VECTOR{bank});
    DEV_PAD* pad = m_builder.add_pad(pad_block, bank, pin);
    if (index == 0) m_first_pad_of_bank.push_back(pad->get_id());
    DEV_NUMBERED_DATA& data = pad->edit_data();
    data.set_string(DEV_PAD_STRING_NAME, "PIN_" + pin_name);
    data.set_int(DEV_PAD_INT_IO_SPEED_CLASS, m_banks[bank].slow ? IO_SPEED_CLASS_SLOW : IO_SPEED_CLASS_FAST);
    // The first pad of a bank is its dedicated clock pin (build_io): what its buffer drives
    // is a clock input's routing only when the pad says so.
    data.set_bool(DEV_PAD_BOOL_IS_CLOCK_PAD, index == 0);
    data.set_bool(DEV_PAD_BOOL_IS_DEDICATED_CLOCK_INPUT, index == 0);
    for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_HSSI_IN, DEV_PAD_BOOL_IS_HSSI_OUT,
                                       DEV_PAD_BOOL_IS_HSSI_POS, DEV_PAD_BOOL_IS_JTAG_PAD,
                                       DEV_PAD_BOOL_IS_PROGRAMMING_PAD, DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD,
                                       DEV_PAD_BOOL_IS_OCT_RZQ_PAD}) {
        data.set_bool(key, false);
    }
    data.set_bool(DEV_PAD_BOOL_IS_GPIO, true);
    data.set_bool(DEV_PAD_BOOL_IS_BONDED, true);
    // The two pads of a tile form a differential pair, the first one positive.
    const bool positive = index % 2 == 0;
    data.set_bool(DEV_PAD_BOOL_IS_LVDS_POS, positive);
    for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_DIFF_IN, DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER,
                                       DEV_PAD_BOOL_IS_DIFF_OUT, DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER}) {
        data.set_bool(key, true);
    }
    data.set_int(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, positive ? pad->get_id() + 1 : pad->get_id() - 1);
    for (DEV_IO_STANDARD_DESC* standard : m_standards) pad->add_io_standard_desc(standard);
    build_dqs_data(bank, index, pad, pin_data);
}

// A pad's DQS group of each mode starts at the group's first pad, whose pair is the
// group's DQS/DQSn pair, and a pad of a wide group belongs to a group of every
// narrower mode. On Torvik every mode's groups lie within a bank. Dralen and Mirtel
// banks come in pairs on an edge: in the first pair of each half edge an x16/x18 group
// takes each bank and an x32/x36 group both; in the second an x16/x18 group takes the
// second half of the first bank and the first half of the second.
void MINT_PART_LAYOUT::build_dqs_data(int bank, int index, DEV_PAD* pad, DEV_NUMBERED_DATA& pin_data) {
    DEV_NUMBERED_DATA& data = pad->edit_data();
    const int id = pad->get_id();
    const int primitive = m_row.primitive_group;
    const int offset = index % primitive;
    data.set_bool(DEV_PAD_BOOL_IS_DQS_PAD, offset == 0);
    data.set_bool(DEV_PAD_BOOL_IS_DQS_B_PAD, offset == 1);
    if (offset == 0) data.set_int(DEV_PAD_INT_DQS_B_PAD_ID, id + 1);
    if (torvik()) {
        data.set_int(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID, id - offset);
        pin_data.set_int(DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID, id - index % 12);
        pin_data.set_int(DEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID, id - index % 24);
        pin_data.set_int(DEV_PIN_INT_CORRESPONDING_X36_DQS_PAD_ID, id - index % 48);
        return;
    }
    pin_data.set_int(DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID, id - offset);
    const int pads = m_row.pads_per_bank;
    const bool first_of_pair = bank % 2 == 0;
    const int pair_first_pad = first_of_pair ? id - index : id - index - pads;
    if (bank / 2 % 2 == 0) {
        pin_data.set_int(DEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID, id - index);
        pin_data.set_int(DEV_PIN_INT_CORRESPONDING_X36_DQS_PAD_ID, pair_first_pad);
    } else if (first_of_pair == (index >= pads / 2)) {
        pin_data.set_int(DEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID, pair_first_pad + pads / 2);
    }
}

// Wires on every core tile, LABs in every sixth column; edge I/Os reach the wires of the
// next core tile inwards.
void MINT_PART_LAYOUT::build_core() {
    const auto wire = [&](DEV_ELEMENT_ENUM element, int x, int y) {
        return m_builder.find_route_element(element, x, y, 0, 0);
    };
    for (int y = 1; y <= m_ny - 2; ++y) {
        for (int x = 1; x <= SIZE - 2; ++x) {
            const DEV_GLOBAL_ID h = m_builder.add_route_element(DEV_ELEMENT_CORE_H_WIRE, x, y, 0, 0, 1);
            const DEV_GLOBAL_ID v = m_builder.add_route_element(DEV_ELEMENT_CORE_V_WIRE, x, y, 0, 0, 1);
            m_builder.connect(h, v);
            m_builder.connect(v, h);
            if (x > 1) {
                m_builder.connect(h, wire(DEV_ELEMENT_CORE_H_WIRE, x - 1, y));
                m_builder.connect(wire(DEV_ELEMENT_CORE_H_WIRE, x - 1, y), h);
            }
            if (y > 1) {
                m_builder.connect(v, wire(DEV_ELEMENT_CORE_V_WIRE, x, y - 1));
                m_builder.connect(wire(DEV_ELEMENT_CORE_V_WIRE, x, y - 1), v);
            }
        }
    }
    for (int x = 1; x <= SIZE - 2; x += LAB_COLUMN_PITCH) {
        for (int y = 1; y <= m_ny - 2; ++y) {
            const DEV_GLOBAL_ID lab = m_builder.add_block(m_lab, x, y, 0);
            for (int cell = 0; cell < FITCC_LAB_NUM_SUB_LOCATIONS; ++cell) {
                m_builder.add_block(m_lab_cell, x, y, cell, lab);
            }
            for (int bit = 0; bit < 2; ++bit) {
                m_builder.connect(wire(DEV_ELEMENT_CORE_H_WIRE, x, y),
                                  m_builder.port_route_element(lab, IN, DB_IPORT_DATAA, bit));
                m_builder.connect(m_builder.port_route_element(lab, OUT, DB_OPORT_COMBOUT, bit),
                                  wire(DEV_ELEMENT_CORE_V_WIRE, x, y));
                m_builder.connect(m_builder.port_route_element(lab, OUT, DB_OPORT_Q, bit),
                                  wire(DEV_ELEMENT_CORE_V_WIRE, x, y));
            }
        }
    }
    const DYGR_PLACE_INFO* place_info = m_builder.die()->get_place_info();
    for (DEV_GLOBAL_ID ibuf : m_ibufs) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(ibuf);
        const int cx = std::min(std::max(block->get_x(), 1), SIZE - 2);
        const int cy = std::min(std::max(block->get_y(), 1), m_ny - 2);
        const DEV_GLOBAL_ID h = wire(DEV_ELEMENT_CORE_H_WIRE, cx, cy);
        m_builder.connect(m_builder.port_route_element(ibuf, OUT, DB_OPORT_BUFFER_OUT, 0), h);
        const DEV_GLOBAL_ID obuf = catalogue_io_output_buffer_of(m_builder, ibuf);
        m_builder.connect(h, m_builder.port_route_element(obuf, IN, DB_IPORT_BUFFER_IN, 0));
        m_builder.connect(h, m_builder.port_route_element(obuf, IN, DB_IPORT_OE, 0));
    }
}

DEV_GLOBAL_ID MINT_PART_LAYOUT::spine(int x, int y, int j) const {
    for (const CATALOGUE_QUADRANT& q : m_quadrants) {
        if (!q.contains(x, y)) continue;
        for (const CATALOGUE_SPINE_BAND& band : catalogue_spine_bands(q, m_ny, spine_bands()))
            if (band.contains(y)) return m_builder.find_route_element(DEV_ELEMENT_SCLK, q.x0, band.y0, 0, j);
    }
    return DEV_ILLEGAL_GLOBAL_ID;
}

// Clock drivers sit on the top edge's middle gap; each global clock drives the four
// quadrant spines, which reach the LABs and every I/O tile's input paths.
void MINT_PART_LAYOUT::build_clock_network() {
    const int top = m_ny - 1;
    const DEV_GLOBAL_ID counter_dests = m_builder.add_block(m_counter_dests, EDGE_GAP_FIRST, top, 2);
    for (int j = 0; j < m_row.clocks; ++j) {
        const int x = EDGE_GAP_FIRST + j;
        // The buffer sits below its driver's position, so that a walk entering one of its
        // inputs finds the buffer.
        const DEV_GLOBAL_ID driver = m_builder.add_block(m_clock_driver, x, top, 0, counter_dests);
        const DEV_GLOBAL_ID clkena = m_builder.add_block(m_clkena, x, top, 1, driver);
        m_clkenas.push_back(clkena);
        const DEV_GLOBAL_ID gclk = m_builder.add_route_element(DEV_ELEMENT_GCLK, x, top, 0, 0, m_ny);
        m_builder.connect(m_builder.port_route_element(clkena, OUT, DB_OPORT_CLOCK_OUT, 0), gclk);
        m_builder.connect(
            m_builder.port_route_element(m_clock_pin_ibufs[j % m_clock_pin_ibufs.size()], OUT, DB_OPORT_BUFFER_OUT, 0),
            m_builder.port_route_element(clkena, IN, DB_IPORT_IN_CLK, 0));
        for (const CATALOGUE_QUADRANT& q : m_quadrants) {
            for (const CATALOGUE_SPINE_BAND& band : catalogue_spine_bands(q, m_ny, spine_bands())) {
                const DEV_GLOBAL_ID sclk =
                    m_builder.add_route_element(DEV_ELEMENT_SCLK, q.x0, band.y0, 0, j, band.y1 - band.y0 + 1);
                m_builder.connect(gclk, sclk);
            }
        }
    }
    const DYGR_PLACE_INFO* place_info = m_builder.die()->get_place_info();
    DEV_VECTOR<DEV_GLOBAL_ID> labs;
    for (int i = 0; i < place_info->get_num_element(DEV_ELEMENT_LAB); ++i) {
        labs.push_back(place_info->get_global_id(DEV_ELEMENT_LAB, i));
    }
    catalogue_add_lab_and_io_clocks(m_builder, labs, m_input_registers, m_row.clocks,
                                    [&](int x, int y, int j) { return spine(x, y, j); });
}

// The family's side PLL groups stack their halves up the middle of the left and right
// edges; one group lies in the middle of the bottom edge and one in the middle of the
// top edge, its halves side by side, its output counters at the group's own tile.
// Above the I/O and memory-interface blocks that share the edge tiles.
constexpr int PLL_FIRST_Z = 64;

void MINT_PART_LAYOUT::build_plls() {
    const CATALOGUE_PLL_SIDES sides = catalogue_default_pll_groups(m_family.family);
    const int halves = catalogue_f_pll_groups_per_group(m_family.family);
    struct PLACEMENT {
        int x, y, dx, dy, section;
    };
    DEV_VECTOR<PLACEMENT> placements;
    const int middle = SIZE / 2 - 1;
    placements.push_back({middle, 0, 1, 0, 0});
    placements.push_back({middle, m_ny - 1, 1, 0, m_sections - 1});
    for (int s = 0; s < m_sections; ++s)
        for (int i = 0; i < sides.left; ++i) placements.push_back({0, s * SIZE + EDGE_GAP_FIRST + i * halves, 0, 1, s});
    for (int s = 0; s < m_sections; ++s)
        for (int i = 0; i < sides.right; ++i)
            placements.push_back({SIZE - 1, s * SIZE + EDGE_GAP_FIRST + i * halves, 0, 1, s});
    // A section's PLLs take the dedicated clock pins of its own banks.
    DEV_VECTOR<DEV_VECTOR<DEV_GLOBAL_ID>> section_pins(m_sections);
    for (int bank = 0; bank < static_cast<int>(m_banks.size()); ++bank)
        section_pins[m_banks[bank].section].push_back(m_clock_pin_ibufs[bank]);
    DEV_VECTOR<size_t> next_pin(m_sections, 0);
    DEV_VECTOR<CATALOGUE_PLL_GROUP> groups;
    for (const PLACEMENT& p : placements) {
        const DEV_VECTOR<DEV_GLOBAL_ID>& pins = section_pins[p.section];
        size_t& pin = next_pin[p.section];
        const CATALOGUE_PLL_GROUP group =
            catalogue_add_pll_group(m_builder, m_family.family, p.x, p.y, p.dx, p.dy, PLL_OUTPUT_COUNTERS,
                                    PLL_FIRST_Z);
        groups.push_back(group);
        for (size_t k = 0; k < group.counters.size(); ++k) {
            m_builder.connect(m_builder.port_route_element(group.counters[k], OUT, DB_OPORT_DIVCLK, 0),
                              m_builder.port_route_element(m_clkenas[k % m_clkenas.size()], IN, DB_IPORT_IN_CLK, 0));
        }
        for (DEV_GLOBAL_ID pll : group.plls) {
            m_builder.connect(m_builder.port_route_element(pins[pin++ % pins.size()], OUT, DB_OPORT_BUFFER_OUT, 0),
                              m_builder.port_route_element(pll, IN, DB_IPORT_REFCLK, 0));
            const DYGR_PLACE_BLOCK* block = m_builder.die()->get_place_info()->get_place_block(pll);
            m_builder.connect(m_builder.port_route_element(pll, OUT, DB_OPORT_FBCLK, 0),
                              spine(block->get_x(), block->get_y(), 0));
        }
    }
    m_pll_groups = groups;
    for (const PLACEMENT& p : placements) m_pll_group_sections.push_back(p.section);
    for (int s = 0; s < m_sections; ++s) catalogue_connect_pll_group_inputs(m_builder, section_pll_groups(s), section_pins[s]);
}

DEV_VECTOR<CATALOGUE_PLL_GROUP> MINT_PART_LAYOUT::section_pll_groups(int section) const {
    DEV_VECTOR<CATALOGUE_PLL_GROUP> groups;
    for (size_t g = 0; g < m_pll_groups.size(); ++g)
        if (m_pll_group_sections[g] == section) groups.push_back(m_pll_groups[g]);
    return groups;
}

int MINT_PART_LAYOUT::side_bank(int section, bool right, bool upper) const {
    for (int bank = 0; bank < static_cast<int>(m_banks.size()); ++bank) {
        const BANK_PLACE& place = m_banks[bank];
        if (place.section != section || place.edge != (right ? EDGE_RIGHT : EDGE_LEFT)) continue;
        if ((place.y - section * SIZE >= SIZE / 2) == upper) return bank;
    }
    CATALOGUE_IE_UNLESS(false);
    return -1;
}

// A DLL in each corner drives the banks of its half of the two edges that meet there;
// every bank has a leveling-delay-chain group at its first tile (on Mirtel the second
// bank shares the first bank's, as on the default part).
void MINT_PART_LAYOUT::build_mint() {
    DEV_VECTOR<CATALOGUE_MINT_SIDE> corners;
    for (int s = 0; s < m_sections; ++s) {
        const int y0 = s * SIZE;
        for (const CATALOGUE_MINT_SIDE& corner : {CATALOGUE_MINT_SIDE{0, y0, {}}, CATALOGUE_MINT_SIDE{SIZE - 1, y0, {}},
                                                  CATALOGUE_MINT_SIDE{0, y0 + SIZE - 1, {}},
                                                  CATALOGUE_MINT_SIDE{SIZE - 1, y0 + SIZE - 1, {}}})
            corners.push_back(corner);
    }
    DEV_VECTOR<CATALOGUE_MINT_BANK> banks;
    for (int bank = 0; bank < static_cast<int>(m_banks.size()); ++bank) {
        const BANK_PLACE& place = m_banks[bank];
        const bool east = place.x >= SIZE / 2;
        const bool north = place.y - place.section * SIZE >= SIZE / 2;
        corners[4 * place.section + (north ? 2 : 0) + (east ? 1 : 0)].banks.push_back(bank);
        banks.push_back({bank, place.x, place.y});
    }
    catalogue_add_mint_blocks(m_builder, m_family.family, corners, banks, m_row.ldcs_per_group);
}

void MINT_PART_LAYOUT::build_dqs_logic_blocks() {
    DEV_VECTOR<CATALOGUE_DQS_GROUP> groups;
    const int primitive = m_row.primitive_group;
    for (int bank = 0; bank < static_cast<int>(m_banks.size()); ++bank) {
        const BANK_PLACE& place = m_banks[bank];
        const bool shares_first_group = m_family.family == DEV_FAMILY_MIRTEL && bank == 1;
        const BANK_PLACE& ldc_bank = shares_first_group ? m_banks[0] : place;
        for (int j = 0; j + primitive <= m_row.pads_per_bank; j += primitive) {
            CATALOGUE_DQS_GROUP group{tile_x(bank, j), tile_y(bank, j), primitive,
                                      catalogue_mint_bank_letters(bank) + std::to_string(j + 1), ldc_bank.x, ldc_bank.y};
            group.dx = place.dx;
            group.dy = place.dy;
            groups.push_back(group);
        }
    }
    if (!groups.empty()) groups.front().variant = m_first_dqslb;
    catalogue_add_dqs_logic_blocks(m_builder, m_family.family, groups, m_row.cps_per_block);
    m_dqs_groups = groups;
}

// Dralen and Mirtel: a hard controller and PHY at the top-left corner of each section,
// clocked by the first four chains of the group of the section's first bank; its DQ bits
// reach the DDIO outputs of that bank's data pads (its DQS pairs left out), a clock bit
// the last pad of the section's last bank (the top edge's last in the last section), and
// the section's first five LFIFOs drive its read-data-valid bits.
void MINT_PART_LAYOUT::build_hmcphy() {
    if (torvik()) return;
    const DYGR_PLACE_INFO* place = m_builder.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    const auto ddio_of_pad = [&](int bank, int index) {
        const DEV_GLOBAL_ID ddio = place->get_global_id(DEV_ELEMENT_DDIO_OUT, tile_x(bank, index), tile_y(bank, index),
                                                        index % 2);
        CATALOGUE_IE_UNLESS(ddio != DEV_ILLEGAL_GLOBAL_ID);
        return ddio;
    };
    constexpr int max_rdata_valid_bits = 5;
    DEV_VECTOR<CATALOGUE_HMCPHY> hmcphys;
    for (int s = 0; s < m_sections; ++s) {
        CATALOGUE_HMCPHY hmcphy{0, s * SIZE + SIZE - 1, 1, {}, {}, {}, {}};
        const int first_bank = side_bank(s, false, false);
        const DEV_GLOBAL_ID group = place->get_global_id(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP,
                                                         m_banks[first_bank].x, m_banks[first_bank].y, 0);
        CATALOGUE_IE_UNLESS(group != DEV_ILLEGAL_GLOBAL_ID);
        for (DEV_GLOBAL_ID ldc = hierarchy->get_first_child(group);
             ldc != DEV_ILLEGAL_GLOBAL_ID && hmcphy.ldcs.size() < 4; ldc = hierarchy->get_next_sibling(ldc)) {
            hmcphy.ldcs.push_back(ldc);
        }
        for (int index = 0; index < m_row.pads_per_bank; ++index) {
            if (index % m_row.primitive_group >= 2) hmcphy.dq_ddios.push_back(ddio_of_pad(first_bank, index));
        }
        int last_bank = first_bank;
        for (int bank = 0; bank < static_cast<int>(m_banks.size()); ++bank)
            if (m_banks[bank].section == s) last_bank = bank;
        hmcphy.ck_ddios.push_back(ddio_of_pad(last_bank, m_row.pads_per_bank - 1));
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_LFIFO) &&
                        static_cast<int>(hmcphy.lfifos.size()) < max_rdata_valid_bits;
             ++i) {
            const DEV_GLOBAL_ID lfifo = place->get_global_id(DEV_ELEMENT_LFIFO, i);
            if (place->get_place_block(lfifo)->get_y() / SIZE == s) hmcphy.lfifos.push_back(lfifo);
        }
        hmcphys.push_back(hmcphy);
    }
    catalogue_add_hmcphys(m_builder, hmcphys);
}

// Torvik: a PHY clock buffer near each corner of a section, clocked by the first
// counters of the bottom or top PLL group (in a further section of its first or second
// left group) and driving the chains of the bank beside it and of the bottom or top bank
// at that corner, and one in the middle of the section, clocked by counter 14 of its
// first left group and driving the chains of both left banks.
void MINT_PART_LAYOUT::build_phy_clkbufs() {
    if (!torvik()) return;
    constexpr int near = 3;
    constexpr int far = SIZE - 4;
    constexpr int z = 0;
    constexpr int center_counter = 14;
    const auto bank_of = [&](const char* name) {
        for (int bank = 0; bank < static_cast<int>(m_banks.size()); ++bank) {
            if (m_banks[bank].name == name) return bank;
        }
        CATALOGUE_IE_UNLESS(false);
        return -1;
    };
    const auto buffer = [&](int x, int y, const CATALOGUE_PLL_GROUP& group, int counter, int bit,
                            const DEV_INT_VECTOR& ids) {
        return CATALOGUE_PHY_CLKBUF{x, y, z, group.counters[counter], group.refclk_selects.front(), bit,
                                    catalogue_ldcs_of_banks(m_builder, ids)};
    };
    DEV_VECTOR<CATALOGUE_PHY_CLKBUF> buffers;
    for (int s = 0; s < m_sections; ++s) {
        const int y0 = s * SIZE;
        const DEV_VECTOR<CATALOGUE_PLL_GROUP> groups = section_pll_groups(s);
        // The section's first left group follows the bottom and top groups it holds.
        const size_t first_left = (s == 0 ? 1 : 0) + (s == m_sections - 1 ? 1 : 0);
        const CATALOGUE_PLL_GROUP& left = groups[first_left];
        const CATALOGUE_PLL_GROUP& bottom = s == 0 ? groups[0] : left;
        const CATALOGUE_PLL_GROUP& top = s == m_sections - 1 ? groups[first_left - 1] : groups[first_left + 1];
        const int lower_left = side_bank(s, false, false);
        const int upper_left = side_bank(s, false, true);
        const int lower_right = side_bank(s, true, false);
        const int upper_right = side_bank(s, true, true);
        DEV_INT_VECTOR ll = {lower_left}, lr = {lower_right}, ul = {upper_left}, ur = {upper_right};
        if (s == 0) {
            ll.push_back(bank_of("3A"));
            lr.insert(lr.begin(), bank_of("4A"));
        }
        if (s == m_sections - 1) {
            ul.push_back(bank_of("8A"));
            ur.push_back(bank_of("7A"));
        }
        buffers.push_back(buffer(near, y0 + near, bottom, 0, 0, ll));
        buffers.push_back(buffer(far, y0 + near, bottom, 1, 1, lr));
        buffers.push_back(buffer(near, y0 + far, top, 0, 0, ul));
        buffers.push_back(buffer(far, y0 + far, top, 1, 1, ur));
        buffers.push_back(buffer(SIZE / 2, y0 + SIZE / 2, left, center_counter, 0, {lower_left, upper_left}));
    }
    catalogue_add_phy_clkbufs(m_builder, buffers);
}

// Dralen and Mirtel: the PHY clock buffers of a section's PLL groups drive the chains of
// the section's banks.
void MINT_PART_LAYOUT::build_lvds_phy_clkbufs() {
    const DYGR_PLACE_INFO* place = m_builder.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    for (int s = 0; s < m_sections; ++s) {
        DEV_VECTOR<DEV_GLOBAL_ID> ldcs;
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_LEVELING_DELAY_CHAIN); ++i) {
            const DEV_GLOBAL_ID ldc = place->get_global_id(DEV_ELEMENT_LEVELING_DELAY_CHAIN, i);
            const DEV_GLOBAL_ID group = hierarchy->get_parent(ldc);
            const DYGR_PLACE_BLOCK* block = place->get_place_block(group);
            for (const BANK_PLACE& bank : m_banks) {
                if (bank.x != block->get_x() || bank.y != block->get_y()) continue;
                if (bank.section == s) ldcs.push_back(ldc);
                break;
            }
        }
        catalogue_add_lvds_phy_clkbufs(m_builder, section_pll_groups(s), ldcs);
    }
}

}  // namespace

DEV_DEVICE* catalogue_build_mint_device(const CATALOGUE_PART_DESC& part, const CATALOGUE_DQSLB_VARIANT& first_dqslb,
                                        int size) {
    const CATALOGUE_FAMILY_DESC* family = catalogue_find_family(part.family);
    CATALOGUE_IE_UNLESS(family != nullptr);
    MINT_PART_LAYOUT layout(*family, part, size, first_dqslb);
    return layout.build();
}

std::string catalogue_mint_bank_letters(int bank) {
    CATALOGUE_IE_UNLESS(bank >= 0 && bank < 26 * 27);
    if (bank < 26) return std::string(1, static_cast<char>('A' + bank));
    return {static_cast<char>('A' + bank / 26 - 1), static_cast<char>('A' + bank % 26)};
}

int catalogue_mint_side_banks_per_section(DEV_FAMILY_ENUM family) { return mint_family(family).banks_per_edge; }

std::string catalogue_mint_bank_name(DEV_FAMILY_ENUM family, int bank) {
    const MINT_PART_FAMILY& row = mint_family(family);
    if (family != DEV_FAMILY_TORVIK) return stl_sprintf("%d%c", bank / 2 + 1, 'A' + bank % 2);
    // Only the left edge's banks, which come first.
    return std::string(1, s_torvik_bank_names[EDGE_LEFT][bank % row.banks_per_edge][0]) +
           catalogue_mint_bank_letters(bank / row.banks_per_edge);
}

int catalogue_mint_part_pin_count(DEV_FAMILY_ENUM family) {
    const MINT_PART_FAMILY& row = mint_family(family);
    return 4 * row.banks_per_edge * row.pads_per_bank;
}
