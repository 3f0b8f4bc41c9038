#include "host/catalogue/catalogue_default_part.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_dpa_blocks.h"
#include "host/catalogue/catalogue_lvds_clock_tree.h"
#include "host/catalogue/catalogue_io_blocks.h"
#include "host/catalogue/catalogue_lvds_blocks.h"
#include "host/catalogue/catalogue_mint_addr_clock.h"
#include "host/catalogue/catalogue_mint_blocks.h"
#include "host/catalogue/catalogue_mint_kinds.h"
#include "host/catalogue/catalogue_mint_parts.h"
#include "host/catalogue/catalogue_periphery_clocks.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_family_manager.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fitcc/fitcc_device.h"
#include "host/gen/gen.h"

namespace {

using catalogue_table::OUT;
using catalogue_table::IN;
using catalogue_table::NOT_ROUTED;

using REGION = DYGR_CLOCK_REGION_INFO;

enum PAD_ROLE {
    PAD_ROLE_GPIO,
    PAD_ROLE_JTAG,
    PAD_ROLE_PROGRAMMING,
    PAD_ROLE_DUAL_PURPOSE_PROGRAMMING,
    PAD_ROLE_RZQ,
    PAD_ROLE_UNBONDED,
    PAD_ROLE_PSEUDO_DIFFERENTIAL,
};

// PLL blocks take sub-locations above those of the I/O and memory-interface blocks that
// share their edge tiles.
constexpr int s_pll_first_z = 64;

// The banks of the LVDS channels: those the embedded designs leave free (B4 and B5).
constexpr int s_torvik_lvds_banks[] = {3, 4};

// Transceiver reference-clock dividers on the bottom edge, each fed by a dedicated clock
// pin through one wire and driving a global clock buffer's dedicated clock input.
constexpr int s_refclk_dividers = 2;

// By pad of the last bank; its first pad stays a dedicated clock input.
constexpr PAD_ROLE s_last_bank_roles[] = {
    PAD_ROLE_GPIO,
    PAD_ROLE_GPIO,
    PAD_ROLE_JTAG,
    PAD_ROLE_PROGRAMMING,
    PAD_ROLE_DUAL_PURPOSE_PROGRAMMING,
    PAD_ROLE_RZQ,
    PAD_ROLE_UNBONDED,
    PAD_ROLE_GPIO,
    PAD_ROLE_PSEUDO_DIFFERENTIAL,
    PAD_ROLE_PSEUDO_DIFFERENTIAL,
    PAD_ROLE_GPIO,
    PAD_ROLE_GPIO,
};

// How a family's on-chip termination logic blocks serve its I/Os: one per I/O tile, or
// one per bank.
struct OCT_LOGIC_LAYOUT {
    DEV_FAMILY_ENUM family;
    bool per_tile;
};

constexpr OCT_LOGIC_LAYOUT s_oct_logic_layouts[] = {
    {DEV_FAMILY_TORVIK, true},
    {DEV_FAMILY_DRALEN, false},
    {DEV_FAMILY_MIRTEL, false},
};

// A PLL group's tile and the step from one half group's tile to the next.
struct PLL_PLACEMENT {
    int x, y, dx, dy;
};

class DEFAULT_PART_LAYOUT {
public:
    DEFAULT_PART_LAYOUT(const CATALOGUE_FAMILY_DESC& family, const CATALOGUE_PART_DESC& part, int size,
                        const CATALOGUE_DQSLB_VARIANT& first_dqslb);
    DEV_DEVICE* build(std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips);

private:
    static CATALOGUE_PART geometry(const CATALOGUE_FAMILY_DESC& family, const CATALOGUE_PART_DESC& part, int size);

    void define_block_types();
    void define_io_standards();
    void build_io();
    void build_pad(int bank, int index_in_bank, DEV_GLOBAL_ID pad_block, bool positive);
    void build_dqs_data(int bank, int index_in_bank, DEV_PAD* pad, DEV_NUMBERED_DATA& pin_data);
    void build_core();
    void build_core_routing();
    void add_core_inputs(DEV_ELEMENT_ENUM element, int x, int y);
    void connect_block_to_core(DEV_GLOBAL_ID block, int x, int y);
    void build_clock_regions();
    void build_clock_network();
    void build_pll();
    // The side groups of `placements` again beside each further run of a scaled part's
    // pads, reached from the run's clock pins.
    void build_run_plls(const DEV_VECTOR<PLL_PLACEMENT>& placements, int side_groups);
    void build_mint();
    void build_oct();
    void build_dqs_logic_blocks();
    void build_regional_clock_pair();
    void build_hmcphy();
    // With Dralen-form strips the dividers take the AUX clock, routed once the strips are built.
    void build_refclk_dividers(bool aux_clock_input);
    void build_pseudo_diff_outputs();
    void build_phy_clkbufs();

    DEV_GLOBAL_ID wire(DEV_ELEMENT_ENUM element, int x, int y) const {
        return m_builder.find_route_element(element, x, y, 0, 0);
    }
    // The bank whose clock pin is also a PLL feedback input.
    int feedback_pin_bank() const { return m_family.banks > 1 ? 1 : 0; }
    bool is_core_tile(int x, int y) const { return x >= 1 && x <= m_nx - 2 && y >= 1 && y <= m_ny - 2; }
    // The spine `j` of the spine-clock region that holds the tile.
    DEV_GLOBAL_ID spine_of(int x, int y, int j) const {
        for (const CATALOGUE_QUADRANT& q : m_quadrants) {
            if (!q.contains(x, y)) continue;
            for (const CATALOGUE_SPINE_BAND& band : catalogue_spine_bands(q, m_ny, m_spine_bands))
                if (band.contains(y)) return m_builder.find_route_element(DEV_ELEMENT_SCLK, q.x0, band.y0, 0, j);
        }
        return DEV_ILLEGAL_GLOBAL_ID;
    }

    const CATALOGUE_FAMILY_DESC& m_family;
    const std::string m_columns;
    const int m_nx;
    const int m_ny;
    const int m_pads_per_bank;
    const int m_size;
    const CATALOGUE_DQSLB_VARIANT& m_first_dqslb;
    CATALOGUE_BUILDER m_builder;

    CATALOGUE_IO_BLOCK_TYPES m_io_types;
    const DYGR_PHYS_IMPL_INFO* m_lab = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_mlab = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_lab_cell = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_m10k = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_dsp = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_clock_driver = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_clkena = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_regional_clkena = nullptr;
    const DYGR_PHYS_IMPL_INFO* m_counter_dests = nullptr;

    // The single-ended standards a pad offers.
    std::vector<DEV_IO_STANDARD_DESC*> m_single_ended_standards;
    DEV_IO_STANDARD_DESC* m_lvds = nullptr;

    DEV_VECTOR<CATALOGUE_QUADRANT> m_quadrants;
    // Per I/O tile row of each edge and z: the input path and the input buffer.
    DEV_VECTOR<DEV_GLOBAL_ID> m_input_registers;
    DEV_VECTOR<DEV_GLOBAL_ID> m_ibufs;
    DEV_VECTOR<DEV_GLOBAL_ID> m_labs;
    DEV_VECTOR<DEV_GLOBAL_ID> m_clkenas;
    // Left groups bottom to top, right groups, then the bottom and top ones.
    DEV_VECTOR<CATALOGUE_PLL_GROUP> m_pll_groups;
    const bool m_unconnected_phy_clkbuf;
    const bool m_lvds_dpa_channels;
    // Spine-clock regions per quadrant, each with spines of its own.
    const int m_spine_bands;
    // The input buffer of the first pad of each bank: the dedicated clock inputs.
    DEV_VECTOR<DEV_GLOBAL_ID> m_clock_pin_ibufs;
    // A scaled part's further runs of pads: the clock inputs of each run (one per bank)
    // and the PLL groups beside it.
    DEV_VECTOR<DEV_VECTOR<DEV_GLOBAL_ID>> m_run_clock_pin_ibufs;
    DEV_VECTOR<DEV_VECTOR<DEV_GLOBAL_ID>> m_run_pll_groups;
    // The composite block of every I/O tile's first pad, and the pad blocks of RZQ pads.
    DEV_VECTOR<DEV_GLOBAL_ID> m_tile_ios;
    DEV_VECTOR<DEV_GLOBAL_ID> m_rzq_pads;
    // The composite I/O blocks of the positive pads of pseudo-differential pairs.
    DEV_VECTOR<DEV_GLOBAL_ID> m_pseudo_diff_ios;
    DEV_VECTOR<CATALOGUE_DQS_GROUP> m_dqs_groups;
};

CATALOGUE_PART DEFAULT_PART_LAYOUT::geometry(const CATALOGUE_FAMILY_DESC& family, const CATALOGUE_PART_DESC& part,
                                             int size) {
    CATALOGUE_IE_UNLESS(size >= 1);
    CATALOGUE_IE_UNLESS(family.banks >= 2 && family.banks % 2 == 0 && family.pads_per_bank % 2 == 0);
    CATALOGUE_PART geometry;
    geometry.family = family.family;
    geometry.part = static_cast<DEV_PART_ENUM>(part.part);
    geometry.device = catalogue_device_of(part);
    geometry.name = part.name;
    geometry.nx = static_cast<int>(std::string(family.core_columns).size()) + 2;
    geometry.ny = family.banks / 2 * (family.pads_per_bank * size / 2) + 2;
    return geometry;
}

DEFAULT_PART_LAYOUT::DEFAULT_PART_LAYOUT(const CATALOGUE_FAMILY_DESC& family, const CATALOGUE_PART_DESC& part, int size,
                                         const CATALOGUE_DQSLB_VARIANT& first_dqslb)
    : m_family(family),
      m_columns(std::string(family.core_columns)),
      m_nx(geometry(family, part, size).nx),
      m_ny(geometry(family, part, size).ny),
      m_pads_per_bank(family.pads_per_bank * size),
      m_size(size),
      m_first_dqslb(first_dqslb),
      m_builder(geometry(family, part, size)),
      m_unconnected_phy_clkbuf(part.unconnected_phy_clkbuf),
      m_lvds_dpa_channels(part.lvds_dpa_channels),
      m_spine_bands(part.quarter_spine_regions ? 4 : 1) {
    // The quadrants must be told apart by their corners, and the clock drivers fit on
    // the top edge.
    CATALOGUE_IE_UNLESS(m_nx >= 6 && m_ny >= 6);
    CATALOGUE_IE_UNLESS(family.clocks >= 1 && family.clocks <= m_nx - 2);
    CATALOGUE_IE_UNLESS(family.pll_output_counters >= 1);
}

DEV_DEVICE* DEFAULT_PART_LAYOUT::build(std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips) {
    catalogue_set_family_basic_data(m_builder.basic_data(), m_family);
    define_block_types();
    define_io_standards();
    build_clock_regions();
    build_io();
    build_core();
    build_core_routing();
    build_clock_network();
    build_pll();
    build_mint();
    build_oct();
    build_dqs_logic_blocks();
    build_regional_clock_pair();
    build_hmcphy();
    build_refclk_dividers(!strips.empty());
    build_phy_clkbufs();
    catalogue_complete_ldc_groups(m_builder, m_family.family);
    catalogue_add_addr_clock_routing(m_builder, m_family.family, m_dqs_groups);
    catalogue_add_io_clock_divider_chains(m_builder);
    build_pseudo_diff_outputs();
    catalogue_add_dqs_clock_dividers(m_builder, m_io_types, m_family.family);
    if (m_family.family == DEV_FAMILY_TORVIK)
        catalogue_add_lvds_blocks(m_builder, s_torvik_lvds_banks, m_run_pll_groups);
    else
        catalogue_add_fifo_userdes_blocks(m_builder);
    if (m_lvds_dpa_channels) catalogue_add_dpa_blocks(m_builder);
    catalogue_add_io_output_registers(m_builder, m_io_types);
    if (m_family.family != DEV_FAMILY_TORVIK) {
        catalogue_add_lvds_clock_trees(m_builder, m_family.family == DEV_FAMILY_MIRTEL, m_lvds_dpa_channels,
                                       m_run_pll_groups);
    }
    if (m_family.family == DEV_FAMILY_MIRTEL) catalogue_add_input_path_fifos(m_builder);
    // Before the strips, which the parts with them add after every block of the others.
    catalogue_add_io_half_rate_outputs(m_builder, m_io_types);
    // Last of all, so that the parts without strips keep every GID.
    if (!strips.empty()) {
        // Transceiver pins default to HCSL; only strip parts describe it.
        DEV_IO_STANDARD_DESC* const hcsl =
            m_builder.add_io_standard(DEV_IO_STANDARD_HCSL, true, DEV_VOLTAGE_2V5, DEV_VOLTAGE_INVALID);
        DEV_IO_STANDARD_DESC* const standards[] = {m_lvds, hcsl};
        catalogue_add_hssi_strips(m_builder, m_io_types, strips, standards);
    }
    if (m_spine_bands > 1) catalogue_add_periphery_clocks(m_builder);
    if (!strips.empty()) catalogue_add_hssi_strip_late_routing(m_builder, strips);
    return m_builder.finish();
}

void DEFAULT_PART_LAYOUT::define_block_types() {
    const int clocks = m_family.clocks;
    // The DPA of a receiver is reached from its pad through the input buffer.
    m_io_types = catalogue_define_io_block_types(m_builder, clocks, m_lvds_dpa_channels);
    catalogue_define_mint_block_types(m_builder, m_family.family);

    const DEV_VECTOR<CATALOGUE_PORT> lab_ports = {
        {IN, DB_IPORT_DATAA, DEV_ELEMENT_LAB_DATA_IN, 0, 2, true, "dataa"},
        {IN, DB_IPORT_DATAB, DEV_ELEMENT_LAB_DATA_IN, 2, 2, true, "datab"},
        {IN, DB_IPORT_CLK, DEV_ELEMENT_LAB_CLK_IN, 0, clocks, true, "clk"},
        {OUT, DB_OPORT_COMBOUT, DEV_ELEMENT_LAB_DATA_OUT, 0, 2, true, "combout"},
        {OUT, DB_OPORT_Q, DEV_ELEMENT_LAB_DATA_OUT, 2, 2, true, "q"},
    };
    m_lab = m_builder.add_phys_impl(DEV_ELEMENT_LAB, DEV_PHYS_IMPL_LAB, lab_ports);
    // LUT-RAM needs memory LABs.
    if (DEV_FAMILY_MANAGER().test_trait_of(m_family.family, DEV_FAMILY_TRAIT_HAS_LUT_RAM)) {
        m_mlab = m_builder.add_phys_impl(DEV_ELEMENT_LAB, DEV_PHYS_IMPL_MLAB, lab_ports);
    }
    m_builder.set_hierarchy_level(DEV_ELEMENT_LAB, DYGR_HIERARCHY_LEVEL_LAB);
    m_lab_cell = m_builder.add_phys_impl(DEV_ELEMENT_LAB_CELL, DEV_PHYS_IMPL_DEFAULT, {});
    m_m10k =
        m_builder.add_phys_impl(DEV_ELEMENT_M10K, DEV_PHYS_IMPL_DEFAULT,
                                {{IN, DB_IPORT_PORTADATAIN, DEV_ELEMENT_M10K_DATA_IN, 0, 2, true, "portadatain"},
                                 {IN, DB_IPORT_PORTAADDR, DEV_ELEMENT_M10K_DATA_IN, 2, 2, true, "portaaddr"},
                                 {IN, DB_IPORT_CLK0, NOT_ROUTED, 0, 1, true, "clk0"},
                                 {OUT, DB_OPORT_PORTADATAOUT, DEV_ELEMENT_M10K_DATA_OUT, 0, 2, true, "portadataout"}});
    m_dsp = m_builder.add_phys_impl(DEV_ELEMENT_DSP, DEV_PHYS_IMPL_DEFAULT,
                                    {{IN, DB_IPORT_AX, DEV_ELEMENT_DSP_DATA_IN, 0, 2, true, "ax"},
                                     {IN, DB_IPORT_AY, DEV_ELEMENT_DSP_DATA_IN, 2, 2, true, "ay"},
                                     {IN, DB_IPORT_CLK0, NOT_ROUTED, 0, 1, true, "clk0"},
                                     {OUT, DB_OPORT_RESULTA, DEV_ELEMENT_DSP_DATA_OUT, 0, 2, true, "resulta"}});

    const CATALOGUE_CLOCK_BLOCK_TYPES clock_types = catalogue_define_clock_block_types(m_builder, m_family.family);
    m_clock_driver = clock_types.clock_driver;
    m_clkena = clock_types.clkena;
    m_regional_clkena = clock_types.regional_clkena;
    m_counter_dests = clock_types.counter_dests;
}

void DEFAULT_PART_LAYOUT::define_io_standards() {
    DEV_IO_STANDARD_DESC* const lvttl =
        m_builder.add_io_standard(DEV_IO_STANDARD_LVTTL_3V3, false, DEV_VOLTAGE_3V3, DEV_VOLTAGE_INVALID);
    m_single_ended_standards = {
        m_builder.add_io_standard(DEV_IO_STANDARD_SSTL_15, false, DEV_VOLTAGE_1V5, DEV_VOLTAGE_0V75),
        m_builder.add_io_standard(DEV_IO_STANDARD_DIFF_SSTL_15, true, DEV_VOLTAGE_1V5, DEV_VOLTAGE_INVALID)};
    m_lvds = m_builder.add_io_standard(DEV_IO_STANDARD_LVDS, true, DEV_VOLTAGE_2V5, DEV_VOLTAGE_INVALID);
    // Torvik banks have no 3.3-V VCCPD, which the 3.3-V standard needs: no Torvik pad
    // offers it, nor so a bank its 3.3-V VCCIO, and a pin that asks for it is told so.
    if (m_family.family == DEV_FAMILY_TORVIK) {
        m_builder.set_default_io_standard(DEV_IO_STANDARD_SSTL_15);
    } else {
        m_single_ended_standards.insert(m_single_ended_standards.begin(), lvttl);
    }
}

void DEFAULT_PART_LAYOUT::build_clock_regions() {
    m_quadrants = catalogue_quadrants(m_nx, m_ny);
    catalogue_add_clock_regions(m_builder, m_nx, m_ny, m_quadrants, m_family.clocks, m_spine_bands);
}

void DEFAULT_PART_LAYOUT::build_io() {
    const int banks_per_side = m_family.banks / 2;
    const int rows_per_bank = m_pads_per_bank / 2;
    DEV_VECTOR<DEV_PAD*> pads;
    for (int bank = 0; bank < m_family.banks; ++bank) {
        m_builder.add_bank(stl_sprintf("B%d", bank + 1));
        const int x = bank < banks_per_side ? 0 : m_nx - 1;
        const int first_row = 1 + (bank % banks_per_side) * rows_per_bank;
        for (int j = 0; j < m_pads_per_bank; ++j) {
            const int y = first_row + j / 2;
            const int z = j % 2;
            const CATALOGUE_IO_BLOCKS io = catalogue_add_io_blocks(m_builder, m_io_types, x, y, z, bank);
            m_input_registers.push_back(io.ddio_in);
            m_ibufs.push_back(io.ibuf);
            if (j == 0) m_clock_pin_ibufs.push_back(io.ibuf);
            if (j > 0 && j % m_family.pads_per_bank == 0) {
                const size_t run = static_cast<size_t>(j / m_family.pads_per_bank);
                m_run_clock_pin_ibufs.resize(std::max(m_run_clock_pin_ibufs.size(), run + 1));
                m_run_clock_pin_ibufs[run].push_back(io.ibuf);
            }
            if (z == 0) m_tile_ios.push_back(io.io);
            build_pad(bank, j, io.pad, z == 0);
        }
    }
}

// Memory-interface groups, away from the special pads of the last bank. Torvik groups six
// pads into x4 groups and two of them into an x8/x9 group; Dralen and Mirtel group
// twelve pads into x8/x9 groups and the first groups of banks 1 and 2 into an x16/x18
// group. A group's first pair is its DQS/DQSn pair.
void DEFAULT_PART_LAYOUT::build_dqs_data(int bank, int index_in_bank, DEV_PAD* pad, DEV_NUMBERED_DATA& pin_data) {
    DEV_NUMBERED_DATA& data = pad->edit_data();
    const int id = pad->get_id();
    const bool torvik = m_family.family == DEV_FAMILY_TORVIK;
    const int primitive_size = torvik ? 6 : 12;
    const int offset = index_in_bank % primitive_size;
    data.set_bool(DEV_PAD_BOOL_IS_DQS_PAD, offset == 0);
    data.set_bool(DEV_PAD_BOOL_IS_DQS_B_PAD, offset == 1);
    if (offset == 0) data.set_int(DEV_PAD_INT_DQS_B_PAD_ID, id + 1);
    const int x9_dqs = id - index_in_bank % 12;
    if (torvik) data.set_int(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID, id - offset);
    pin_data.set_int(DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID, x9_dqs);
    if (!torvik && bank < 2 && index_in_bank < 12) {
        pin_data.set_int(DEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID, bank == 0 ? x9_dqs : x9_dqs - m_pads_per_bank);
    }
}

void DEFAULT_PART_LAYOUT::build_pad(int bank, int index_in_bank, DEV_GLOBAL_ID pad_block, bool positive) {
    const std::string bank_name = stl_sprintf("B%d", bank + 1);
    const std::string pin_name = stl_sprintf("%c%d", 'A' + bank, index_in_bank + 1);
    const int pin = m_builder.add_pin(pin_name);
    DEV_NUMBERED_DATA& pin_data = m_builder.pin_data(pin);
    pin_data.set_bool(DEV_PIN_BOOL_HAS_VCCPD_GROUP, true);
    pin_data.set_string(DEV_PIN_STRING_VCCPD_GROUP, "VCCPD" + bank_name);
    // The pins of every other bank name their bank only through the group's name.
    if (bank % 2 == 0) pin_data.set_vec_int(DEV_PIN_VEC_INT_BANK_IDS, DEV_INT_VECTOR{bank});

    DEV_PAD* pad = m_builder.add_pad(pad_block, bank, pin);
    DEV_NUMBERED_DATA& data = pad->edit_data();
    data.set_string(DEV_PAD_STRING_NAME, "PIN_" + pin_name);
    data.set_string(DEV_PAD_STRING_IC_DESIGN_NAME, pin_name);
    data.set_int(DEV_PAD_INT_IO_SPEED_CLASS, m_family.io_speed_class);
    constexpr DEV_PAD_BOOL_DATA_ENUM always_false[] = {
        DEV_PAD_BOOL_IS_DQS_PAD,  DEV_PAD_BOOL_IS_DQS_B_PAD, DEV_PAD_BOOL_IS_HSSI_IN,
        DEV_PAD_BOOL_IS_HSSI_OUT, DEV_PAD_BOOL_IS_HSSI_POS,
    };
    for (DEV_PAD_BOOL_DATA_ENUM key : always_false) data.set_bool(key, false);
    // The first pad of a bank, and of each further run of a scaled bank's pads, is a
    // dedicated clock pin; the one of the second bank also feeds the first PLL's
    // zero-delay input (build_pll).
    const bool clock_pin = index_in_bank % m_family.pads_per_bank == 0;
    data.set_bool(DEV_PAD_BOOL_IS_CLOCK_PAD, clock_pin);
    data.set_bool(DEV_PAD_BOOL_IS_DEDICATED_CLOCK_INPUT, clock_pin);
    data.set_bool(DEV_PAD_BOOL_IS_FEEDBACKIN_PAD, clock_pin && bank == feedback_pin_bank());
    // The two pads of a tile form a differential pair, the first one positive.
    const bool right_edge = bank >= m_family.banks / 2;
    const bool diff_in = !m_lvds_dpa_channels || right_edge;
    const bool diff_out = m_family.lvds_outputs && (!m_lvds_dpa_channels || !right_edge);
    data.set_bool(DEV_PAD_BOOL_IS_LVDS_POS, positive);
    data.set_bool(DEV_PAD_BOOL_IS_DIFF_IN, diff_in);
    data.set_bool(DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER, diff_in);
    data.set_bool(DEV_PAD_BOOL_IS_DIFF_OUT, diff_out);
    data.set_bool(DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER, diff_out);
    const int partner = positive ? pad->get_id() + 1 : pad->get_id() - 1;
    data.set_int(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, partner);
    for (DEV_IO_STANDARD_DESC* standard : m_single_ended_standards) pad->add_io_standard_desc(standard);
    if (bank < m_family.banks - 1) build_dqs_data(bank, index_in_bank, pad, pin_data);

    // The last bank holds the special pads, away from the pins the default designs use.
    const bool special = bank == m_family.banks - 1 && index_in_bank < static_cast<int>(std::size(s_last_bank_roles));
    const PAD_ROLE role = special ? s_last_bank_roles[index_in_bank] : PAD_ROLE_GPIO;
    const bool dedicated = role == PAD_ROLE_JTAG || role == PAD_ROLE_PROGRAMMING;
    data.set_bool(DEV_PAD_BOOL_IS_GPIO, !dedicated);
    data.set_bool(DEV_PAD_BOOL_IS_JTAG_PAD, role == PAD_ROLE_JTAG);
    data.set_bool(DEV_PAD_BOOL_IS_PROGRAMMING_PAD, role == PAD_ROLE_PROGRAMMING);
    data.set_bool(DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD, role == PAD_ROLE_DUAL_PURPOSE_PROGRAMMING);
    data.set_bool(DEV_PAD_BOOL_IS_OCT_RZQ_PAD, role == PAD_ROLE_RZQ);
    if (role == PAD_ROLE_RZQ) m_rzq_pads.push_back(pad_block);
    data.set_bool(DEV_PAD_BOOL_IS_BONDED, role != PAD_ROLE_UNBONDED);
    // A pair is bonded as a whole, so the unbonded pad pairs with none.
    const bool unpaired = dedicated || role == PAD_ROLE_UNBONDED;
    if (role == PAD_ROLE_PSEUDO_DIFFERENTIAL && positive) {
        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = m_builder.die()->get_place_info()->get_hierarchy_info();
        m_pseudo_diff_ios.push_back(hierarchy->find_parent(pad_block, DEV_ELEMENT_IO));
    }
    if (unpaired || role == PAD_ROLE_PSEUDO_DIFFERENTIAL) {
        // No true differential buffers; a pseudo-differential pair keeps its
        // differential standard, and so its pseudo-differential output.
        data.set_bool(DEV_PAD_BOOL_IS_LVDS_POS, positive && !unpaired);
        for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_DIFF_IN, DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER,
                                           DEV_PAD_BOOL_IS_DIFF_OUT, DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER})
            data.set_bool(key, false);
        // A Dralen or Mirtel pseudo-differential pair still serves an LVDS transmitter,
        // whose serializer FIFO drives the pair's pseudo-differential output.
        if (role == PAD_ROLE_PSEUDO_DIFFERENTIAL && m_family.family != DEV_FAMILY_TORVIK)
            data.set_bool(DEV_PAD_BOOL_IS_DIFF_OUT, true);
        return;
    }
    pad->add_io_standard_desc(m_lvds);
}

// Added after every other block, so that no block's GID moves.
void DEFAULT_PART_LAYOUT::build_pseudo_diff_outputs() {
    const DYGR_PLACE_INFO* place = m_builder.die()->get_place_info();
    for (DEV_GLOBAL_ID io : m_pseudo_diff_ios) {
        const DYGR_PLACE_BLOCK* block = place->get_place_block(io);
        m_builder.add_block(m_io_types.pseudo_diff_out, block->get_x(), block->get_y(), block->get_z(), io);
    }
}

void DEFAULT_PART_LAYOUT::build_core() {
    int lab_column = 0;
    const bool has_mlabs = m_mlab != nullptr;
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        const int x = c + 1;
        const char kind = m_columns[c];
        CATALOGUE_IE_UNLESS(kind == 'L' || kind == 'R' || kind == 'D');
        const DYGR_PHYS_IMPL_INFO* impl = kind == 'R' ? m_m10k : kind == 'D' ? m_dsp : m_lab;
        // Every other LAB column holds memory LABs where the family has them.
        if (kind == 'L' && has_mlabs && lab_column++ % 2 == 1) impl = m_mlab;
        for (int y = 1; y <= m_ny - 2; ++y) {
            // A DSP block spans two rows.
            if (kind == 'D' && (y - 1) % 2 != 0) continue;
            const DEV_GLOBAL_ID block = m_builder.add_block(impl, x, y, 0);
            if (kind != 'L') continue;
            m_labs.push_back(block);
            // Each sub-location of a LAB is a logic cell of its own, numbered by the
            // sub-location.
            for (int cell = 0; cell < FITCC_LAB_NUM_SUB_LOCATIONS; ++cell) {
                m_builder.add_block(m_lab_cell, x, y, cell, block);
            }
        }
    }
}

namespace {

// The core inputs (LEIMs) of a core block, by index, through which signals from the
// core reach its control inputs: clocks and clears through 0; a RAM's enables, and its
// read and write enables of either port, through the others.
constexpr int s_m10k_core_inputs[] = {0, 17, 18, 19, 20, 38, 39, 40, 41};
constexpr int s_control_core_inputs[] = {0, 18, 19};

}  // namespace

void DEFAULT_PART_LAYOUT::add_core_inputs(DEV_ELEMENT_ENUM element, int x, int y) {
    const std::span<const int> indices = element == DEV_ELEMENT_M10K ? std::span<const int>(s_m10k_core_inputs)
                                                                      : std::span<const int>(s_control_core_inputs);
    for (int index : indices) {
        m_builder.connect(wire(DEV_ELEMENT_CORE_H_WIRE, x, y),
                          m_builder.add_route_element(DEV_ELEMENT_LEIM, x, y, 0, index, 1));
    }
}

void DEFAULT_PART_LAYOUT::build_core_routing() {
    for (int y = 1; y <= m_ny - 2; ++y) {
        for (int x = 1; x <= m_nx - 2; ++x) {
            m_builder.add_route_element(DEV_ELEMENT_CORE_H_WIRE, x, y, 0, 0, 1);
            m_builder.add_route_element(DEV_ELEMENT_CORE_V_WIRE, x, y, 0, 0, 1);
        }
    }
    constexpr int steps[][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int y = 1; y <= m_ny - 2; ++y) {
        for (int x = 1; x <= m_nx - 2; ++x) {
            const DEV_GLOBAL_ID h = wire(DEV_ELEMENT_CORE_H_WIRE, x, y);
            const DEV_GLOBAL_ID v = wire(DEV_ELEMENT_CORE_V_WIRE, x, y);
            for (const auto& step : steps) {
                if (!is_core_tile(x + step[0], y + step[1])) continue;
                const DEV_ELEMENT_ENUM type = step[1] == 0 ? DEV_ELEMENT_CORE_H_WIRE : DEV_ELEMENT_CORE_V_WIRE;
                m_builder.connect(type == DEV_ELEMENT_CORE_H_WIRE ? h : v, wire(type, x + step[0], y + step[1]));
            }
            m_builder.connect(h, v);
            m_builder.connect(v, h);
        }
    }
    const DYGR_PLACE_INFO* place_info = m_builder.die()->get_place_info();
    for (int i = 0; i < place_info->get_num_blocks(); ++i) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(static_cast<DEV_GLOBAL_ID>(i));
        const DEV_ELEMENT_ENUM element = block->get_element_enum();
        if (element == DEV_ELEMENT_LAB || element == DEV_ELEMENT_M10K || element == DEV_ELEMENT_DSP) {
            connect_block_to_core(block->get_global_id(), block->get_x(), block->get_y());
            add_core_inputs(element, block->get_x(), block->get_y());
        }
    }
    // Edge I/Os reach the core through the horizontal wire of the next column.
    for (DEV_GLOBAL_ID ibuf : m_ibufs) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(ibuf);
        const int core_x = block->get_x() == 0 ? 1 : m_nx - 2;
        const DEV_GLOBAL_ID h = wire(DEV_ELEMENT_CORE_H_WIRE, core_x, block->get_y());
        m_builder.connect(m_builder.port_route_element(ibuf, OUT, DB_OPORT_BUFFER_OUT, 0), h);
        const DEV_GLOBAL_ID obuf = catalogue_io_output_buffer_of(m_builder, ibuf);
        m_builder.connect(h, m_builder.port_route_element(obuf, IN, DB_IPORT_BUFFER_IN, 0));
        m_builder.connect(h, m_builder.port_route_element(obuf, IN, DB_IPORT_OE, 0));
    }
}

void DEFAULT_PART_LAYOUT::connect_block_to_core(DEV_GLOBAL_ID block, int x, int y) {
    const DEV_GLOBAL_ID h = wire(DEV_ELEMENT_CORE_H_WIRE, x, y);
    const DEV_GLOBAL_ID v = wire(DEV_ELEMENT_CORE_V_WIRE, x, y);
    const DYGR_PLACE_BLOCK* place_block = m_builder.die()->get_place_info()->get_place_block(block);
    for (const DYGR_BLK_PORT_INFO& port : place_block->get_phys_impl_info()->get_port_list()) {
        // Clock inputs come from the clock network, not from core wires.
        const DEV_ELEMENT_ENUM element = port.get_element_enum();
        if (element == DEV_ELEMENT_INVALID || element == DEV_ELEMENT_LAB_CLK_IN) continue;
        for (int bit = 0; bit < port.get_bus_width(); ++bit) {
            const DEV_GLOBAL_ID re =
                m_builder.port_route_element(block, port.get_type(), port.get_port_type_index(), bit);
            if (port.get_type() == IN) {
                m_builder.connect(h, re);
            } else {
                m_builder.connect(re, h);
                m_builder.connect(re, v);
            }
        }
    }
}

void DEFAULT_PART_LAYOUT::build_clock_network() {
    const int clocks = m_family.clocks;
    const int top = m_ny - 1;
    const DEV_GLOBAL_ID counter_dests = m_builder.add_block(m_counter_dests, 1, top, 2);
    for (int j = 0; j < clocks; ++j) {
        const int x = 1 + j;
        // The buffer sits below its driver's position, so that a walk entering one of its
        // inputs finds the buffer.
        const DEV_GLOBAL_ID driver = m_builder.add_block(m_clock_driver, x, top, 0, counter_dests);
        const DEV_GLOBAL_ID clkena = m_builder.add_block(m_clkena, x, top, 1, driver);
        m_clkenas.push_back(clkena);
        const DEV_GLOBAL_ID gclk = m_builder.add_route_element(DEV_ELEMENT_GCLK, x, top, 0, 0, m_nx);
        m_builder.connect(m_builder.port_route_element(clkena, OUT, DB_OPORT_CLOCK_OUT, 0), gclk);
        const DEV_GLOBAL_ID dedicated_pin = m_clock_pin_ibufs[j % m_clock_pin_ibufs.size()];
        m_builder.connect(m_builder.port_route_element(dedicated_pin, OUT, DB_OPORT_BUFFER_OUT, 0),
                          m_builder.port_route_element(clkena, IN, DB_IPORT_IN_CLK, 0));
        const DEV_GLOBAL_ID leim = m_builder.add_route_element(DEV_ELEMENT_LEIM, x, top, 0, 0, 1);
        m_builder.connect(wire(DEV_ELEMENT_CORE_H_WIRE, x, top - 1), leim);
        m_builder.connect(leim, m_builder.port_route_element(clkena, IN, DB_IPORT_IN_CLK, 0));
        // Each spine-clock region has a spine of its own; spines do not drive each other.
        for (const CATALOGUE_QUADRANT& q : m_quadrants) {
            for (const CATALOGUE_SPINE_BAND& band : catalogue_spine_bands(q, m_ny, m_spine_bands)) {
                m_builder.connect(gclk, m_builder.add_route_element(DEV_ELEMENT_SCLK, q.x0, band.y0, 0, j,
                                                                    band.y1 - band.y0 + 1));
            }
        }
    }
    auto spine = [&](int x, int y, int j) { return spine_of(x, y, j); };
    catalogue_add_lab_and_io_clocks(m_builder, m_labs, m_input_registers, clocks, spine);
}

void DEFAULT_PART_LAYOUT::build_pll() {
    // Side groups stack their half groups on rows of their own from the bottom corner,
    // so the first PLL sits at (0, 0); edge groups lie side by side on the bottom and
    // top rows, away from the corners.
    const CATALOGUE_PLL_SIDES sides = catalogue_default_pll_groups(m_family.family);
    const int halves = catalogue_f_pll_groups_per_group(m_family.family);
    DEV_VECTOR<PLL_PLACEMENT> placements;
    for (int i = 0; i < sides.left; ++i) placements.push_back({0, i * halves, 0, 1});
    for (int i = 0; i < sides.right; ++i) placements.push_back({m_nx - 1, i * halves, 0, 1});
    for (int i = 0; i < sides.bottom_top; ++i) {
        placements.push_back(i % 2 == 0 ? PLL_PLACEMENT{1, 0, 1, 0} : PLL_PLACEMENT{m_nx - 1 - halves, m_ny - 1, 1, 0});
    }
    DEV_VECTOR<DEV_GLOBAL_ID> plls;
    DEV_VECTOR<CATALOGUE_PLL_GROUP> groups;
    for (const PLL_PLACEMENT& p : placements) {
        CATALOGUE_IE_UNLESS(p.y + (halves - 1) * p.dy < m_ny);
        const CATALOGUE_PLL_GROUP group = catalogue_add_pll_group(m_builder, m_family.family, p.x, p.y, p.dx, p.dy,
                                                                  m_family.pll_output_counters, s_pll_first_z);
        groups.push_back(group);
        plls.insert(plls.end(), group.plls.begin(), group.plls.end());
        for (size_t k = 0; k < group.counters.size(); ++k) {
            const DEV_GLOBAL_ID clkena = m_clkenas[k % m_clkenas.size()];
            m_builder.connect(m_builder.port_route_element(group.counters[k], OUT, DB_OPORT_DIVCLK, 0),
                              m_builder.port_route_element(clkena, IN, DB_IPORT_IN_CLK, 0));
        }
    }
    for (size_t i = 0; i < plls.size(); ++i) {
        m_builder.connect(
            m_builder.port_route_element(m_clock_pin_ibufs[i % m_clock_pin_ibufs.size()], OUT, DB_OPORT_BUFFER_OUT, 0),
            m_builder.port_route_element(plls[i], IN, DB_IPORT_REFCLK, 0));
    }
    catalogue_connect_pll_group_inputs(m_builder, groups, m_clock_pin_ibufs);
    m_pll_groups = groups;
    // Each PLL's M-counter output is a global feedback element that drives the first
    // spine clock of its quadrant.
    const DYGR_PLACE_INFO* place_info = m_builder.die()->get_place_info();
    for (DEV_GLOBAL_ID pll : plls) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(pll);
        for (const CATALOGUE_QUADRANT& q : m_quadrants) {
            if (!q.contains(block->get_x(), block->get_y())) continue;
            m_builder.connect(m_builder.port_route_element(pll, OUT, DB_OPORT_FBCLK, 0),
                              m_builder.find_route_element(DEV_ELEMENT_SCLK, q.x0, q.y0, 0, 0));
            break;
        }
    }
    m_builder.connect(m_builder.port_route_element(m_clock_pin_ibufs[static_cast<size_t>(feedback_pin_bank())], OUT,
                                                   DB_OPORT_BUFFER_OUT, 0),
                      m_builder.port_route_element(plls.front(), IN, DB_IPORT_ZDBFBCLK, 0));
    build_run_plls(placements, sides.left + sides.right);
    // Core clock feedback of the first PLL: the clock of the nearest LAB and of the
    // nearest I/O row.
    const DEV_GLOBAL_ID feedback = m_builder.port_route_element(plls.front(), IN, DB_IPORT_COREFBCLK, 0);
    const DYGR_PLACE_BLOCK* lab = m_builder.die()->get_place_info()->get_place_block(m_labs.front());
    m_builder.connect(m_builder.find_route_element(DEV_ELEMENT_LABC, lab->get_x(), lab->get_y(), 0, 0), feedback);
    m_builder.connect(m_builder.find_route_element(DEV_ELEMENT_TBIOC, 0, 1, 0, 0), feedback);
}

void DEFAULT_PART_LAYOUT::build_run_plls(const DEV_VECTOR<PLL_PLACEMENT>& placements, int side_groups) {
    const int rows_per_run = m_family.pads_per_bank / 2;
    m_run_pll_groups.assign(static_cast<size_t>(m_size), {});
    const DYGR_PLACE_INFO* place_info = m_builder.die()->get_place_info();
    for (int run = 1; run < m_size; ++run) {
        const DEV_VECTOR<DEV_GLOBAL_ID>& pins = m_run_clock_pin_ibufs[static_cast<size_t>(run)];
        CATALOGUE_IE_UNLESS(!pins.empty());
        DEV_VECTOR<CATALOGUE_PLL_GROUP> groups;
        DEV_VECTOR<DEV_GLOBAL_ID> plls;
        for (int i = 0; i < side_groups; ++i) {
            const PLL_PLACEMENT& p = placements[static_cast<size_t>(i)];
            const int y = p.y + run * rows_per_run;
            CATALOGUE_IE_UNLESS(p.y + p.dy * (catalogue_f_pll_groups_per_group(m_family.family) - 1) < rows_per_run);
            const CATALOGUE_PLL_GROUP group = catalogue_add_pll_group(m_builder, m_family.family, p.x, y, p.dx, p.dy,
                                                                      m_family.pll_output_counters, s_pll_first_z);
            groups.push_back(group);
            m_run_pll_groups[static_cast<size_t>(run)].push_back(group.group);
            plls.insert(plls.end(), group.plls.begin(), group.plls.end());
            for (size_t k = 0; k < group.counters.size(); ++k) {
                const DEV_GLOBAL_ID clkena = m_clkenas[k % m_clkenas.size()];
                m_builder.connect(m_builder.port_route_element(group.counters[k], OUT, DB_OPORT_DIVCLK, 0),
                                  m_builder.port_route_element(clkena, IN, DB_IPORT_IN_CLK, 0));
            }
        }
        for (size_t i = 0; i < plls.size(); ++i) {
            m_builder.connect(m_builder.port_route_element(pins[i % pins.size()], OUT, DB_OPORT_BUFFER_OUT, 0),
                              m_builder.port_route_element(plls[i], IN, DB_IPORT_REFCLK, 0));
            const DYGR_PLACE_BLOCK* block = place_info->get_place_block(plls[i]);
            for (const CATALOGUE_QUADRANT& q : m_quadrants) {
                if (!q.contains(block->get_x(), block->get_y())) continue;
                m_builder.connect(m_builder.port_route_element(plls[i], OUT, DB_OPORT_FBCLK, 0),
                                  m_builder.find_route_element(DEV_ELEMENT_SCLK, q.x0, q.y0, 0, 0));
                break;
            }
        }
        catalogue_connect_pll_group_inputs(m_builder, groups, pins);
    }
}

// A DLL in each top corner drives the banks of its edge; every bank with DQS pads has
// its leveling delay chains at its first tile.
void DEFAULT_PART_LAYOUT::build_mint() {
    const int banks_per_side = m_family.banks / 2;
    const int rows_per_bank = m_pads_per_bank / 2;
    DEV_VECTOR<CATALOGUE_MINT_SIDE> sides(2);
    sides[0] = {0, m_ny - 1, {}};
    sides[1] = {m_nx - 1, m_ny - 1, {}};
    DEV_VECTOR<CATALOGUE_MINT_BANK> banks;
    for (int bank = 0; bank < m_family.banks; ++bank) {
        const bool left = bank < banks_per_side;
        sides[left ? 0 : 1].banks.push_back(bank);
        if (bank < m_family.banks - 1) {
            banks.push_back({bank, left ? 0 : m_nx - 1, 1 + (bank % banks_per_side) * rows_per_bank});
        }
    }
    catalogue_add_mint_blocks(m_builder, m_family.family, sides, banks);
}

// Added after every other block, so that the blocks before keep their GIDs. A
// calibration block sits on the tile of each RZQ pad; the logic blocks sit on the I/O
// tiles they serve and carry their bank.
void DEFAULT_PART_LAYOUT::build_oct() {
    const DYGR_PHYS_IMPL_INFO* cal = m_builder.add_phys_impl(DEV_ELEMENT_OCT_CAL_BLOCK, DEV_PHYS_IMPL_DEFAULT, {});
    const DYGR_PHYS_IMPL_INFO* logic =
        m_builder.add_phys_impl(DEV_ELEMENT_OCT_LOGIC_BLOCK, DEV_PHYS_IMPL_DEFAULT, {});
    const DYGR_PLACE_INFO* place_info = m_builder.die()->get_place_info();
    for (DEV_GLOBAL_ID pad : m_rzq_pads) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(pad);
        m_builder.add_block(cal, block->get_x(), block->get_y(), 0);
    }
    bool per_tile = false;
    for (const OCT_LOGIC_LAYOUT& layout : s_oct_logic_layouts)
        if (layout.family == m_family.family) per_tile = layout.per_tile;
    int last_bank = -1;
    for (DEV_GLOBAL_ID io : m_tile_ios) {
        int bank = -1;
        m_builder.die()->get_int_data(io, DEV_DIE_INFO_INT_IO_BANK_ID, bank);
        if (!per_tile && bank == last_bank) continue;
        last_bank = bank;
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(io);
        const DEV_GLOBAL_ID logic_block = m_builder.add_block(logic, block->get_x(), block->get_y(), 0);
        m_builder.gid_data(logic_block).set_int(DEV_DIE_INFO_INT_IO_BANK_ID, bank);
    }
}

}  // namespace

DEV_DEVICE* catalogue_build_device(const CATALOGUE_PART_DESC& part, int size,
                                   const CATALOGUE_DQSLB_VARIANT& first_dqslb,
                                   std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips) {
    if (part.memory_interface) return catalogue_build_mint_device(part, first_dqslb, size);
    const CATALOGUE_FAMILY_DESC* family = catalogue_find_family(part.family);
    CATALOGUE_IE_UNLESS(family != nullptr);
    DEFAULT_PART_LAYOUT layout(*family, part, size, first_dqslb);
    if (!strips.empty()) return layout.build(strips);
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> own_strips = catalogue_part_hssi_strips(part, size);
    return layout.build(own_strips);
}

DEV_DEVICE* catalogue_build_default_device(DEV_FAMILY_ENUM family, int size,
                                           const CATALOGUE_DQSLB_VARIANT& first_dqslb) {
    const CATALOGUE_PART_DESC* part = catalogue_default_part_of(family);
    CATALOGUE_IE_UNLESS(part != nullptr);
    return catalogue_build_device(*part, size, first_dqslb);
}

// Added last, so that the blocks before keep their GIDs. A DQS logic block per
// primitive-mode group sits at the group's first tile; on Mirtel the second bank shares
// the first bank's leveling-delay-chain group.
void DEFAULT_PART_LAYOUT::build_dqs_logic_blocks() {
    const int banks_per_side = m_family.banks / 2;
    const int rows_per_bank = m_pads_per_bank / 2;
    const int primitive_size = m_family.family == DEV_FAMILY_TORVIK ? 6 : 12;
    DEV_VECTOR<CATALOGUE_DQS_GROUP> groups;
    for (int bank = 0; bank < m_family.banks - 1; ++bank) {
        const int x = bank < banks_per_side ? 0 : m_nx - 1;
        const int first_row = 1 + (bank % banks_per_side) * rows_per_bank;
        const bool shares_first_group = m_family.family == DEV_FAMILY_MIRTEL && bank == 1;
        const int ldc_group_y = shares_first_group ? 1 : first_row;
        for (int j = 0; j + primitive_size <= m_pads_per_bank; j += primitive_size) {
            groups.push_back({x, first_row + j / 2, primitive_size, stl_sprintf("%c%d", 'A' + bank, j + 1),
                              shares_first_group ? 0 : x, ldc_group_y});
        }
    }
    if (!groups.empty()) groups.front().variant = m_first_dqslb;
    catalogue_add_dqs_logic_blocks(m_builder, m_family.family, groups);
    m_dqs_groups = groups;
}

// Added last, so that the blocks and routing elements before keep their GIDs. Two
// regional clock buffers share one position on the bottom edge, away from the PLLs, and
// drive the spines of the two lower quadrants, one each, on spines of their own (the
// global ones drive each other). The first PLL group's counters and the first dedicated
// clock pin feed the first clock input of both, the input a dual-regional clock is made
// from.
// The buffers sit below their drivers' position so that a walk entering an input finds
// the buffer, and a PLL-counter destination group holds both drivers so that the
// counters' walk stops there.
void DEFAULT_PART_LAYOUT::build_regional_clock_pair() {
    const int x = m_nx - 2;
    const int spine_index = m_family.clocks;
    const DEV_GLOBAL_ID counter_dests = m_builder.add_block(m_counter_dests, x, 0, 4);
    for (int k = 0; k < 2; ++k) {
        const CATALOGUE_QUADRANT& q = m_quadrants[static_cast<size_t>(k)];
        const DEV_GLOBAL_ID driver = m_builder.add_block(m_clock_driver, x, 0, 2 + k, counter_dests);
        const DEV_GLOBAL_ID clkena = m_builder.add_block(m_regional_clkena, x, 0, k, driver);
        for (const CATALOGUE_SPINE_BAND& band : catalogue_spine_bands(q, m_ny, m_spine_bands)) {
            const DEV_GLOBAL_ID spine = m_builder.add_route_element(DEV_ELEMENT_SCLK, q.x0, band.y0, 0, spine_index,
                                                                    band.y1 - band.y0 + 1);
            m_builder.connect(m_builder.port_route_element(clkena, OUT, DB_OPORT_CLOCK_OUT, 0), spine);
        }
        // The regional spines share the first row clock of each logic block of their
        // quadrant with the global network.
        const DYGR_PLACE_INFO* place_info = m_builder.die()->get_place_info();
        for (DEV_GLOBAL_ID lab : m_labs) {
            const DYGR_PLACE_BLOCK* block = place_info->get_place_block(lab);
            if (!q.contains(block->get_x(), block->get_y())) continue;
            m_builder.connect(spine_of(block->get_x(), block->get_y(), spine_index),
                              m_builder.find_route_element(DEV_ELEMENT_LABC, block->get_x(), block->get_y(), 0, 0));
        }
        // So do the I/O tiles' first row clocks of their quadrant's banks, which clock the
        // I/O registers; both pads of a tile share one.
        std::set<DEV_GLOBAL_ID> io_row_clocks;
        for (DEV_GLOBAL_ID reg : m_input_registers) {
            const DYGR_PLACE_BLOCK* block = place_info->get_place_block(reg);
            if (!q.contains(block->get_x(), block->get_y())) continue;
            const DEV_GLOBAL_ID tbioc =
                m_builder.find_route_element(DEV_ELEMENT_TBIOC, block->get_x(), block->get_y(), 0, 0);
            CATALOGUE_IE_UNLESS(tbioc != DEV_ILLEGAL_GLOBAL_ID);
            if (io_row_clocks.insert(tbioc).second)
                m_builder.connect(spine_of(block->get_x(), block->get_y(), spine_index), tbioc);
        }
        const DEV_GLOBAL_ID inclk = m_builder.port_route_element(clkena, IN, DB_IPORT_IN_CLK, 0);
        m_builder.connect(m_builder.port_route_element(m_clock_pin_ibufs.front(), OUT, DB_OPORT_BUFFER_OUT, 0), inclk);
        // Every counter of the first PLL group, not its first alone, which a design's
        // LVDS output may hold.
        for (DEV_GLOBAL_ID counter : m_pll_groups.front().counters)
            m_builder.connect(m_builder.port_route_element(counter, OUT, DB_OPORT_DIVCLK, 0), inclk);
    }
}

// Added last, so that the blocks before keep their GIDs. The hard controller and PHY of
// Dralen and Mirtel sit at the top-left corner above the DLL. The chains of the first
// and the last chain group clock it; its DQ bits reach the DDIO outputs of the third
// and fourth pads of the first two banks, one clock bit the last pad of the last bank,
// and the LFIFOs of the first five DQS logic blocks each drive a read-data-valid bit.
void DEFAULT_PART_LAYOUT::build_hmcphy() {
    if (m_family.family != DEV_FAMILY_DRALEN && m_family.family != DEV_FAMILY_MIRTEL) return;
    const DYGR_PLACE_INFO* place = m_builder.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    CATALOGUE_HMCPHY hmcphy{0, m_ny - 1, 1, {}, {}, {}, {}};
    const int groups = place->get_num_element(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP);
    CATALOGUE_IE_UNLESS(groups >= 2);
    for (int group : {0, groups - 1}) {
        const DEV_GLOBAL_ID group_gid = place->get_global_id(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, group);
        for (DEV_GLOBAL_ID ldc = hierarchy->get_first_child(group_gid); ldc != DEV_ILLEGAL_GLOBAL_ID;
             ldc = hierarchy->get_next_sibling(ldc)) {
            hmcphy.ldcs.push_back(ldc);
        }
    }
    const int banks_per_side = m_family.banks / 2;
    const int rows_per_bank = m_pads_per_bank / 2;
    const auto ddio_of_pad = [&](int bank, int index_in_bank) {
        const int x = bank < banks_per_side ? 0 : m_nx - 1;
        const int y = 1 + (bank % banks_per_side) * rows_per_bank + index_in_bank / 2;
        const DEV_GLOBAL_ID ddio = place->get_global_id(DEV_ELEMENT_DDIO_OUT, x, y, index_in_bank % 2);
        CATALOGUE_IE_UNLESS(ddio != DEV_ILLEGAL_GLOBAL_ID);
        return ddio;
    };
    for (int bank : {0, 1}) {
        for (int index : {2, 3}) hmcphy.dq_ddios.push_back(ddio_of_pad(bank, index));
    }
    hmcphy.ck_ddios.push_back(ddio_of_pad(m_family.banks - 1, m_pads_per_bank - 1));
    constexpr int max_rdata_valid_bits = 5;
    for (int i = 0; i < std::min(place->get_num_element(DEV_ELEMENT_LFIFO), max_rdata_valid_bits); ++i) {
        hmcphy.lfifos.push_back(place->get_global_id(DEV_ELEMENT_LFIFO, i));
    }
    catalogue_add_hmcphys(m_builder, {hmcphy});
}

// Added last, so that the blocks and routing elements before keep their GIDs. The
// dividers share a tile of the bottom edge between the PLL groups and the regional clock
// buffers.
void DEFAULT_PART_LAYOUT::build_refclk_dividers(bool aux_clock_input) {
    DEV_VECTOR<CATALOGUE_PORT> ports = {{IN, DB_IPORT_REFCLKIN, DEV_ELEMENT_PLL_REFCLK_IN, 0, 1, true, "refclkin"},
                                        {OUT, DB_OPORT_REFCLKOUT, DEV_ELEMENT_IO_WIRE, 0, 1, true, "refclkout"}};
    if (aux_clock_input)
        ports.push_back({IN, DB_IPORT_PMA_BUF_SERIAL_CLK, DEV_ELEMENT_IO_WIRE, 2, 1, true, "serial_clk", std::nullopt,
                         true});
    const DYGR_PHYS_IMPL_INFO* divider = m_builder.add_phys_impl(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DEV_PHYS_IMPL_DEFAULT, ports);
    const int x = m_nx / 2;
    for (int k = 0; k < s_refclk_dividers; ++k) {
        const DEV_GLOBAL_ID block = m_builder.add_block(divider, x, 0, k);
        const DEV_GLOBAL_ID wire = m_builder.add_route_element(DEV_ELEMENT_IO_WIRE, x, 0, k, 1, 1);
        const DEV_GLOBAL_ID pin = m_clock_pin_ibufs[static_cast<size_t>(k) % m_clock_pin_ibufs.size()];
        m_builder.connect(m_builder.port_route_element(pin, OUT, DB_OPORT_BUFFER_OUT, 0), wire);
        m_builder.connect(wire, m_builder.port_route_element(block, IN, DB_IPORT_REFCLKIN, 0));
        m_builder.connect(m_builder.port_route_element(block, OUT, DB_OPORT_REFCLKOUT, 0),
                          m_builder.port_route_element(m_clkenas[static_cast<size_t>(k) % m_clkenas.size()], IN,
                                                       DB_IPORT_IN_CLK, 0));
    }
}

// Torvik, after the dividers: a PHY clock buffer in each corner of the core, clocked by
// the first counter of the nearest side PLL group and driving the chains of the nearest
// bank, and one in the middle, clocked by the middle left group and driving the chains
// of the middle banks of both sides.
void DEFAULT_PART_LAYOUT::build_phy_clkbufs() {
    if (m_family.family != DEV_FAMILY_TORVIK) return;
    const CATALOGUE_PLL_SIDES sides = catalogue_default_pll_groups(m_family.family);
    CATALOGUE_IE_UNLESS(sides.left >= 3 && sides.right >= 3 && m_family.banks >= 6);
    constexpr int z = 20;
    const int banks_per_side = m_family.banks / 2;
    const auto buffer = [&](int x, int y, int group, DEV_INT_VECTOR banks) {
        const CATALOGUE_PLL_GROUP& g = m_pll_groups[static_cast<size_t>(group)];
        return CATALOGUE_PHY_CLKBUF{x, y, z, g.counters.front(), g.refclk_selects.front(), 0,
                                    catalogue_ldcs_of_banks(m_builder, banks)};
    };
    const int left_top = sides.left - 1;
    const int right_bottom = sides.left;
    const int right_top = sides.left + sides.right - 1;
    catalogue_add_phy_clkbufs(
        m_builder, {buffer(1, 1, 0, {0}), buffer(m_nx - 2, 1, right_bottom, {banks_per_side}),
                    buffer(1, m_ny - 2, left_top, {banks_per_side - 1}),
                    buffer(m_nx - 2, m_ny - 2, right_top, {m_family.banks - 2}),
                    buffer(m_nx / 2, m_ny / 2, 1, {1, banks_per_side + 1})});
    // Beside the middle one, reaching the first bank's chains but clocked by nothing.
    if (m_unconnected_phy_clkbuf) {
        catalogue_add_phy_clkbufs(m_builder, {CATALOGUE_PHY_CLKBUF{m_nx / 2 + 1, m_ny / 2, z, DEV_ILLEGAL_GLOBAL_ID,
                                                                   DEV_ILLEGAL_GLOBAL_ID, 0,
                                                                   catalogue_ldcs_of_banks(m_builder, {0})}});
    }
}
