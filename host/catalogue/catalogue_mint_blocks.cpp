/*
 * Registers the physical implementations of a part's memory-interface blocks and places them on
 * the die through the shared builder. It places DLLs fed by every PLL/DLL output, leveling delay
 * chain groups per bank, DQS logic blocks whose leaves sit at rising sub-locations of their tile,
 * hard memory controllers with their PHYs, and PHY clock buffers that drive leveling delay chains.
 * The add functions look implementations up by element, so catalogue_define_mint_block_types must
 * run first. Links reach only blocks already placed: DLL clocks need the PLL/DLL outputs, and a
 * DQS group's tile clock reaches leveling chains only if catalogue_add_mint_blocks placed their
 * group earlier. Torvik differs from the other families in DLL groups, DQS paths and the I/O
 * configuration's delay-setting port.
 */
#include "host/catalogue/catalogue_mint_blocks.h"

#include <algorithm>

#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;
// Indices of the I/O wires behind the memory blocks' ports, apart from the I/O blocks'.
constexpr int IO_CONFIG_CLK_WIRE = 10;
constexpr int IO_CONFIG_OUT_WIRE = 11;
constexpr int DQS_CONFIG_CLK_WIRE = 12;
constexpr int CPS_CLK_WIRE = 13;
// The same index serves the leveling delay chain's clock input, but there it sits behind an LDC
// clock-input element rather than an I/O wire.
constexpr int LDC_CLK_WIRE = 14;
constexpr int CPS_OUT_WIRE = 15;
// The blocks below a DQS logic block sit above the sub-locations of the I/O blocks.
constexpr int DQSLB_FIRST_Z = 8;
// The I/O wires behind the hard PHY's ports.
constexpr int HPHY_CLKIN_WIRE = 0;
// The three PHY clock inputs take wires 0 to 2 and read-data-valid starts at 3; with at most five
// LFIFOs, as catalogue_add_hmcphys checks, it ends at wire 7, just below the DQ bits at 8.
constexpr int HPHY_RDATA_VALID_WIRE = 3;
constexpr int HPHY_DQ_WIRE = 8;
// Each DQ DDIO output takes four consecutive DQ bits: DDIO i gets bits 4i to 4i+3.
constexpr int HPHY_BITS_PER_DQ_DDIO = 4;
// The first three leveling delay chains of a hard PHY entry clock its three PHY inputs; one more
// chain clocks the controller.
constexpr int HPHY_LDC_CLOCKS = 3;
// Each clock bit uses three chain wires and two branch wires, so bit i takes wires 100+5i to
// 100+5i+4 at the PHY block's position.
constexpr int HPHY_CK_CHAIN_WIRE = 100;
constexpr int HPHY_CK_CHAIN_LENGTH = 3;
constexpr int OFFSET_CTRLS_PER_DLL_GROUP = 2;

// Finds the implementation of the requested kind in the element's registered list; an unregistered
// element, or an implementation not defined for it, fails the CATALOGUE_IE_UNLESS check, so every
// path leaf must be registered before the DQS logic blocks are added.
const DYGR_PHYS_IMPL_INFO* impl_of(const CATALOGUE_BUILDER& builder, DEV_ELEMENT_ENUM element,
                                   DEV_PHYS_IMPL_ENUM impl) {
    const DYGR_BLK_TYPE_INFO* type = builder.die()->get_place_info()->get_block_type(element);
    CATALOGUE_IE_UNLESS(type != nullptr);
    for (const DYGR_PHYS_IMPL_INFO* info : type->get_physical_implementation_list()) {
        if (info->get_phys_impl() == impl) return info;
    }
    CATALOGUE_IE_UNLESS(false);
    return nullptr;
}

// Leaf blocks of a path, each of its own kind at the next free sub-location of the tile.
struct CATALOGUE_PATH_LEAF {
    DEV_ELEMENT_ENUM element;
    DEV_PHYS_IMPL_ENUM impl;
};

// Only Torvik places DLL groups and their offset controls; the other families' DLLs have no
// parent.
bool has_dll_groups(DEV_FAMILY_ENUM family) { return family == DEV_FAMILY_TORVIK; }

// Stores the banks as one row of the two-dimensional bank-ID data, e.g. {0, 1} for a leveling
// group shared by two banks.
void set_bank_row(CATALOGUE_BUILDER& builder, DEV_GLOBAL_ID gid, const DEV_INT_VECTOR& banks) {
    builder.gid_data(gid).set_2d_int(DEV_DIE_INFO_2D_INT_IO_BANK_IDS, DEV_INT_2D_VECTOR{banks});
}

}  // namespace

// Registers one default implementation per element; each port entry names its direction, port
// type, the element behind it, wire index, width and name. The family decides which elements exist
// at all, and the I/O configuration's output port type must match the one
// catalogue_add_dqs_logic_blocks picks, because ports are later found by type.
void catalogue_define_mint_block_types(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family) {
    builder.add_phys_impl(DEV_ELEMENT_DLL, DEV_PHYS_IMPL_DEFAULT,
                          {{IN, DB_IPORT_CLKIN, DEV_ELEMENT_DLL_CLK_IN, 0, 1, true, "clk"}});
    if (has_dll_groups(family)) {
        builder.add_phys_impl(DEV_ELEMENT_DLL_GROUP, DEV_PHYS_IMPL_DEFAULT, {});
        builder.add_phys_impl(DEV_ELEMENT_DLL_OFFSET_CTRL, DEV_PHYS_IMPL_DEFAULT, {});
    }
    builder.add_phys_impl(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, DEV_PHYS_IMPL_DEFAULT, {});
    builder.add_phys_impl(DEV_ELEMENT_LEVELING_DELAY_CHAIN, DEV_PHYS_IMPL_DEFAULT,
                          {{IN, DB_IPORT_PHASE_CLKIN, DEV_ELEMENT_LDC_CLK_IN, LDC_CLK_WIRE, 1, true, "clkin"}});

    const bool torvik = family == DEV_FAMILY_TORVIK;
    for (DEV_ELEMENT_ENUM element :
         {DEV_ELEMENT_DQS_LOGIC_BLOCK, DEV_ELEMENT_DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, DEV_ELEMENT_DQSLB_LMUX_PATH,
          DEV_ELEMENT_DQSLB_POSTAMBLE_PATH, DEV_ELEMENT_DQSLB_DELAY_CHAIN_PATH}) {
        builder.add_phys_impl(element, DEV_PHYS_IMPL_DEFAULT, {});
    }
    builder.add_phys_impl(DEV_ELEMENT_DQS_DELAY_CHAIN, DEV_PHYS_IMPL_DEFAULT, {});
    // Each entry picks per family: Torvik's three control paths, or the LFIFO path together with
    // the LFIFO and VFIFO leaf elements that the other families' DQS paths hold.
    const DEV_ELEMENT_ENUM family_paths[] = {
        torvik ? DEV_ELEMENT_DQSLB_FIFO_CONTROL_PATH : DEV_ELEMENT_DQSLB_LFIFO_PATH,
        torvik ? DEV_ELEMENT_DQSLB_DYNAMIC_OCT_CONTROL_PATH : DEV_ELEMENT_LFIFO,
        torvik ? DEV_ELEMENT_DQSLB_MULTI_RANK_WRITE_CONTROL_PATH : DEV_ELEMENT_VFIFO,
    };
    for (DEV_ELEMENT_ENUM element : family_paths) builder.add_phys_impl(element, DEV_PHYS_IMPL_DEFAULT, {});
    builder.add_phys_impl(
        DEV_ELEMENT_IO_CONFIG, DEV_PHYS_IMPL_DEFAULT,
        {{IN, DB_IPORT_CLK, DEV_ELEMENT_IO_WIRE, IO_CONFIG_CLK_WIRE, 1, true, "clk"},
         {OUT, torvik ? DB_OPORT_OUTPUTDELAYSETTING2 : DB_OPORT_OUTPUTDELAYSETTING, DEV_ELEMENT_IO_WIRE,
          IO_CONFIG_OUT_WIRE, 1, true, "outputdelaysetting"}});
    builder.add_phys_impl(DEV_ELEMENT_DQS_CONFIG, DEV_PHYS_IMPL_DEFAULT,
                          {{IN, DB_IPORT_CLK, DEV_ELEMENT_IO_WIRE, DQS_CONFIG_CLK_WIRE, 1, true, "clk"}});
    // The phase select's clock output sits on I/O wire 15 of its position; that routing element is
    // what the address/command clock routing later drives DDIO output enables from.
    builder.add_phys_impl(DEV_ELEMENT_CLK_PHASE_SELECT, DEV_PHYS_IMPL_DEFAULT,
                          {{IN, DB_IPORT_PHASE_CLKIN, DEV_ELEMENT_IO_WIRE, CPS_CLK_WIRE, 1, true, "clkin"},
                           {OUT, DB_OPORT_PHASE_CLKOUT, DEV_ELEMENT_IO_WIRE, CPS_OUT_WIRE, 1, true, "clkout",
                            std::nullopt, true}});
}

// Places one DLL per side and one leveling delay chain group per bank, then wires the clocks.
// Every PLL/DLL output already placed drives every DLL's clock input, e.g. four outputs and two
// sides give eight links. If no outputs are placed yet, the DLLs stay unclocked.
void catalogue_add_mint_blocks(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family,
                               const DEV_VECTOR<CATALOGUE_MINT_SIDE>& sides,
                               const DEV_VECTOR<CATALOGUE_MINT_BANK>& banks, int ldcs_per_group) {
    const DYGR_PLACE_INFO* place = builder.die()->get_place_info();
    DEV_VECTOR<DEV_GLOBAL_ID> dll_clock_inputs;
    for (const CATALOGUE_MINT_SIDE& side : sides) {
        // Stays illegal outside Torvik, so the DLL is placed without a parent there.
        DEV_GLOBAL_ID parent = DEV_ILLEGAL_GLOBAL_ID;
        if (has_dll_groups(family)) {
            parent = builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_DLL_GROUP), side.x, side.y, 0);
        }
        const DEV_GLOBAL_ID dll = builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_DLL), side.x, side.y, 0, parent);
        set_bank_row(builder, dll, side.banks);
        // Kept so the PLL/DLL outputs can be linked once all sides are placed.
        dll_clock_inputs.push_back(builder.port_route_element(dll, IN, DB_IPORT_CLKIN, 0));
        // Offset controls belong to DLL groups, so families without those groups stop here.
        if (!has_dll_groups(family)) continue;
        // Only the first offset control drives the banks.
        for (int k = 0; k < OFFSET_CTRLS_PER_DLL_GROUP; ++k) {
            const DEV_GLOBAL_ID offset_ctrl =
                builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_DLL_OFFSET_CTRL), side.x, side.y, k, parent);
            if (k == 0) set_bank_row(builder, offset_ctrl, side.banks);
        }
    }
    const int outputs = place->get_num_element(DEV_ELEMENT_PLL_DLL_OUTPUT);
    for (int i = 0; i < outputs; ++i) {
        const DEV_GLOBAL_ID clkout = builder.port_route_element(place->get_global_id(DEV_ELEMENT_PLL_DLL_OUTPUT, i),
                                                                DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_CLKOUT, 0);
        for (DEV_GLOBAL_ID clock_input : dll_clock_inputs) builder.connect(clkout, clock_input);
    }

    // Mirtel's bank 0 group, once made, also serves bank 1: banks 0, 1, 2 give two groups, bank
    // 0's with row {0, 1} and bank 2's with row {2}. Bank 0 must come before bank 1 in the list,
    // or bank 1 gets a group of its own.
    DEV_GLOBAL_ID shared_group = DEV_ILLEGAL_GLOBAL_ID;
    for (const CATALOGUE_MINT_BANK& bank : banks) {
        if (family == DEV_FAMILY_MIRTEL && bank.bank == 1 && shared_group != DEV_ILLEGAL_GLOBAL_ID) {
            set_bank_row(builder, shared_group, DEV_INT_VECTOR{0, 1});
            continue;
        }
        const DEV_GLOBAL_ID group =
            builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP), bank.x, bank.y, 0);
        // Chains take sub-locations 0 to ldcs_per_group−1 under the group; zero or less leaves the
        // group empty.
        for (int k = 0; k < ldcs_per_group; ++k) {
            builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_LEVELING_DELAY_CHAIN), bank.x, bank.y, k, group);
        }
        if (family == DEV_FAMILY_MIRTEL) {
            set_bank_row(builder, group, DEV_INT_VECTOR{bank.bank});
            if (bank.bank == 0) shared_group = group;
        } else {
            // Other families store one integer bank ID, which is what catalogue_ldcs_of_banks
            // reads.
            builder.gid_data(group).set_int(DEV_DIE_INFO_INT_IO_BANK_ID, bank.bank);
        }
    }
}

// For each DQS group, places a DQS logic block at sub-location 0 of the group's tile, with its
// scan-chain, leveling-mux and family paths as children. Every leaf takes the next sub-location
// from a counter shared by the whole tile. The tile's TBIOC routing element must already exist.
// Example: four pads, one extra configuration and two phase selects on Torvik put configurations
// at 8 to 12, the DQS configuration at 13, phase selects at 14 and 15, postamble DDIOs at 16 and
// 17, and the delay chain path from 18.
void catalogue_add_dqs_logic_blocks(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family,
                                    const DEV_VECTOR<CATALOGUE_DQS_GROUP>& groups, int cps_per_block) {
    const bool torvik = family == DEV_FAMILY_TORVIK;
    const DB_OUTPUT_PORT_TYPE delay_setting = torvik ? DB_OPORT_OUTPUTDELAYSETTING2 : DB_OPORT_OUTPUTDELAYSETTING;
    const CATALOGUE_PATH_LEAF ddio_out = {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DDIO_OUT_FULL_RATE};
    const CATALOGUE_PATH_LEAF ff = {DEV_ELEMENT_FF, DEV_PHYS_IMPL_DEFAULT};
    const CATALOGUE_PATH_LEAF ddio_oe = {DEV_ELEMENT_MP_DDIO_OE, DEV_PHYS_IMPL_DEFAULT};
    const CATALOGUE_PATH_LEAF delay_chain = {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_DELAY_CHAIN_T9};
    // The DQS bus's own delay, low and high.
    const CATALOGUE_PATH_LEAF bus_delay_chain = {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_DELAY_CHAIN_T7};
    // The one implementation of which a path holds three.
    const CATALOGUE_PATH_LEAF t11_chain = {DEV_ELEMENT_DELAY_CHAIN, DEV_PHYS_IMPL_DELAY_CHAIN_T11};
    const CATALOGUE_PATH_LEAF vfifo = {DEV_ELEMENT_VFIFO, DEV_PHYS_IMPL_DEFAULT};
    const CATALOGUE_PATH_LEAF lfifo = {DEV_ELEMENT_LFIFO, DEV_PHYS_IMPL_DEFAULT};
    const CATALOGUE_PATH_LEAF dqs_delay_chain = {DEV_ELEMENT_DQS_DELAY_CHAIN, DEV_PHYS_IMPL_DEFAULT};
    // A path block and the leaves placed under it, in order.
    struct PATH {
        DEV_ELEMENT_ENUM element;
        DEV_VECTOR<CATALOGUE_PATH_LEAF> leaves;
    };
    // Shared by all families; the later entries and the VFIFO leaf depend on the family.
    DEV_VECTOR<PATH> paths = {
        {DEV_ELEMENT_DQSLB_POSTAMBLE_PATH, {ddio_out, ddio_out}},
        {DEV_ELEMENT_DQSLB_DELAY_CHAIN_PATH,
         {dqs_delay_chain, bus_delay_chain, bus_delay_chain, delay_chain, delay_chain, t11_chain, t11_chain,
          t11_chain}},
    };
    if (torvik) {
        paths.push_back({DEV_ELEMENT_DQSLB_FIFO_CONTROL_PATH, {ddio_out, ddio_out}});
        paths.push_back({DEV_ELEMENT_DQSLB_DYNAMIC_OCT_CONTROL_PATH, {ddio_out, ddio_oe, ff}});
        paths.push_back({DEV_ELEMENT_DQSLB_MULTI_RANK_WRITE_CONTROL_PATH, {ddio_out, ff}});
    } else {
        // The front entry is the postamble path, which outside Torvik also holds the VFIFO.
        paths.front().leaves.push_back(vfifo);
        paths.push_back({DEV_ELEMENT_DQSLB_LFIFO_PATH, {lfifo, ddio_out, ddio_out}});
    }

    for (const CATALOGUE_DQS_GROUP& group : groups) {
        const CATALOGUE_DQSLB_VARIANT& variant = group.variant;
        const int x = group.x;
        const int y = group.y;
        // One counter per tile, so no two leaves of a group share a sub-location.
        int z = DQSLB_FIRST_Z;
        const DEV_GLOBAL_ID dqslb = builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_DQS_LOGIC_BLOCK), x, y, 0);
        builder.gid_data(dqslb).set_string(DEV_DIE_INFO_STRING_DQS_IO_PIN_NUMBER, group.dqs_pin);
        // This one element at the tile clocks every configuration block of the group and the
        // chains of its leveling group; a tile without it fails the check.
        const DEV_GLOBAL_ID tbioc = builder.find_route_element(DEV_ELEMENT_TBIOC, x, y, 0, 0);
        CATALOGUE_IE_UNLESS(tbioc != DEV_ILLEGAL_GLOBAL_ID);

        const DEV_GLOBAL_ID scan_chain =
            builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_DQSLB_IP_SCAN_CHAIN_CONTROL_PATH), x, y, 0, dqslb);
        // One delay-setting configuration per pad; its output runs through the pad's I/O routing
        // element into the pad's delay chain setting input.
        for (int k = 0; k < group.pads; ++k) {
            const DEV_GLOBAL_ID io_config =
                builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_IO_CONFIG), x, y, z++, scan_chain);
            builder.connect(tbioc, builder.port_route_element(io_config, IN, DB_IPORT_CLK, 0));
            // Pads go two per tile, stepping by (dx, dy) every second pad: with dx 0 and dy 1, pad
            // 3 sits at (x, y+1) sub-location 1.
            const int pad_x = x + group.dx * (k / 2);
            const int pad_y = y + group.dy * (k / 2);
            const int pad_z = k % 2;
            DEV_GLOBAL_ID io_re = builder.add_route_element(DEV_ELEMENT_IO_RE, pad_x, pad_y, pad_z, 0, 0);
            DEV_GLOBAL_ID setting =
                builder.add_route_element(DEV_ELEMENT_DELAY_CHAIN_SETTING_IN, pad_x, pad_y, pad_z, 0, 0);
            builder.connect(builder.port_route_element(io_config, OUT, delay_setting, 0), io_re);
            builder.connect(io_re, setting);
        }
        // These configurations get an I/O routing element at the DQS tile under their own
        // sub-location, and no delay chain setting input follows it.
        for (int k = 0; k < variant.io_configs_without_delay_chain; ++k) {
            const int io_config_z = z++;
            const DEV_GLOBAL_ID io_config =
                builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_IO_CONFIG), x, y, io_config_z, scan_chain);
            builder.connect(tbioc, builder.port_route_element(io_config, IN, DB_IPORT_CLK, 0));
            builder.connect(builder.port_route_element(io_config, OUT, delay_setting, 0),
                            builder.add_route_element(DEV_ELEMENT_IO_RE, x, y, io_config_z, 0, 0));
        }
        const DEV_GLOBAL_ID dqs_config =
            builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_DQS_CONFIG), x, y, z++, scan_chain);
        builder.connect(tbioc, builder.port_route_element(dqs_config, IN, DB_IPORT_CLK, 0));

        // Phase selects are children of the leveling-mux path.
        const DEV_GLOBAL_ID lmux = builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_DQSLB_LMUX_PATH), x, y, 0, dqslb);
        DEV_GLOBAL_ID ldc_clkout = DEV_ILLEGAL_GLOBAL_ID;
        // Only Mirtel clocks phase selects here, from the clock output of the leveling group at
        // the coordinates the DQS group names; the first DQS group to name them makes that element
        // and later ones reuse it.
        if (family == DEV_FAMILY_MIRTEL) {
            ldc_clkout = builder.find_route_element(DEV_ELEMENT_LDC_GROUP_CLK_OUT, group.ldc_group_x, group.ldc_group_y,
                                                    0, 0);
            if (ldc_clkout == DEV_ILLEGAL_GLOBAL_ID) {
                ldc_clkout = builder.add_route_element(DEV_ELEMENT_LDC_GROUP_CLK_OUT, group.ldc_group_x,
                                                       group.ldc_group_y, 0, 0, 0);
            }
        }
        for (int k = 0; k < cps_per_block; ++k) {
            const DEV_GLOBAL_ID cps = builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_CLK_PHASE_SELECT), x, y, z++, lmux);
            // A variant with unclocked phase selects leaves their inputs open even on Mirtel.
            if (ldc_clkout != DEV_ILLEGAL_GLOBAL_ID && !variant.unclocked_phase_selects) {
                builder.connect(ldc_clkout, builder.port_route_element(cps, IN, DB_IPORT_PHASE_CLKIN, 0));
            }
        }

        // Every path block takes sub-location 0 under the DQS logic block; only its leaves use the
        // shared counter.
        for (const PATH& path : paths) {
            const DEV_GLOBAL_ID block = builder.add_block(catalogue_first_impl(builder, path.element), x, y, 0, dqslb);
            for (const CATALOGUE_PATH_LEAF& leaf : path.leaves) {
                builder.add_block(impl_of(builder, leaf.element, leaf.impl), x, y, z++, block);
            }
            // The variant's extra delay chains follow the eight standard leaves of the delay chain
            // path and no other path.
            if (path.element != DEV_ELEMENT_DQSLB_DELAY_CHAIN_PATH) continue;
            for (DEV_PHYS_IMPL_ENUM impl : variant.extra_delay_chains) {
                builder.add_block(impl_of(builder, DEV_ELEMENT_DELAY_CHAIN, impl), x, y, z++, block);
            }
        }

        // The tile's I/O clock also reaches its bank's leveling delay chains.
        const DYGR_PLACE_INFO* place = builder.die()->get_place_info();
        // If no group is placed at these coordinates, no chain is linked.
        const DEV_GLOBAL_ID ldc_group =
            place->get_global_id(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, group.ldc_group_x, group.ldc_group_y, 0);
        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
        // Walks the group's children in hierarchy order, the first child and then each next
        // sibling.
        for (DEV_GLOBAL_ID ldc = ldc_group != DEV_ILLEGAL_GLOBAL_ID ? hierarchy->get_first_child(ldc_group)
                                                                    : DEV_ILLEGAL_GLOBAL_ID;
             ldc != DEV_ILLEGAL_GLOBAL_ID; ldc = hierarchy->get_next_sibling(ldc)) {
            builder.connect(tbioc, builder.port_route_element(ldc, IN, DB_IPORT_PHASE_CLKIN, 0));
        }
    }
}

namespace {

// Every GID passed must have a placed block, or the check fails.
const DYGR_PLACE_BLOCK* place_block(const CATALOGUE_BUILDER& builder, DEV_GLOBAL_ID gid) {
    const DYGR_PLACE_BLOCK* block = builder.die()->get_place_info()->get_place_block(gid);
    CATALOGUE_IE_UNLESS(block != nullptr);
    return block;
}

// The routing element of `element` at a block's position, made on first use.
DEV_GLOBAL_ID element_at_block(CATALOGUE_BUILDER& builder, DEV_ELEMENT_ENUM element, DEV_GLOBAL_ID gid) {
    // Looks up sub-index 0 at the block's exact position, so repeated calls for one block reuse
    // one element.
    const DYGR_PLACE_BLOCK* block = place_block(builder, gid);
    const DEV_GLOBAL_ID found = builder.find_route_element(element, block->get_x(), block->get_y(), block->get_z(), 0);
    if (found != DEV_ILLEGAL_GLOBAL_ID) return found;
    return builder.add_route_element(element, block->get_x(), block->get_y(), block->get_z(), 0, 0);
}

}  // namespace

// Registers the controller-PHY, controller and PHY implementations, then for each entry places a
// parent at z, with the controller at z+1 and the PHY at z+2. It links the leveling-chain clocks,
// the DQ and CK DDIO inputs and the LFIFO read-data-valid outputs. The PHY's port widths come from
// the first entry, so every entry must match its counts. Each entry also needs four leveling
// chains, at least one DQ DDIO and at most five LFIFOs.
void catalogue_add_hmcphys(CATALOGUE_BUILDER& builder, const DEV_VECTOR<CATALOGUE_HMCPHY>& hmcphys) {
    CATALOGUE_IE_UNLESS(!hmcphys.empty());
    const CATALOGUE_HMCPHY& first = hmcphys.front();
    for (const CATALOGUE_HMCPHY& h : hmcphys) {
        CATALOGUE_IE_UNLESS(h.ldcs.size() == HPHY_LDC_CLOCKS + 1);
        CATALOGUE_IE_UNLESS(!h.dq_ddios.empty() && h.lfifos.size() <= 5);
        CATALOGUE_IE_UNLESS(h.dq_ddios.size() == first.dq_ddios.size() && h.ck_ddios.size() == first.ck_ddios.size() &&
                            h.lfifos.size() == first.lfifos.size());
    }
    // E.g. nine DQ DDIOs give 36 DQ bits on wires 8 to 43, and the CK port starts right after, at
    // wire 44.
    const int dq_width = HPHY_BITS_PER_DQ_DDIO * static_cast<int>(first.dq_ddios.size());
    const int ck_width = static_cast<int>(first.ck_ddios.size());
    const int rdata_valid_width = static_cast<int>(first.lfifos.size());
    DEV_VECTOR<CATALOGUE_PORT> hphy_ports = {
        {IN, DB_IPORT_HPHY_CLKIN0, DEV_ELEMENT_IO_WIRE, HPHY_CLKIN_WIRE, 1, true, "phyclk0"},
        {IN, DB_IPORT_HPHY_CLKIN1, DEV_ELEMENT_IO_WIRE, HPHY_CLKIN_WIRE + 1, 1, true, "phyclk1"},
        {IN, DB_IPORT_HPHY_CLKIN2, DEV_ELEMENT_IO_WIRE, HPHY_CLKIN_WIRE + 2, 1, true, "phyclk2"},
        {OUT, DB_OPORT_HPHY_DQ, DEV_ELEMENT_IO_WIRE, HPHY_DQ_WIRE, dq_width, true, "dq"},
    };
    // With no CK DDIOs or no LFIFOs, the port is left out rather than given zero width.
    if (ck_width > 0) {
        hphy_ports.push_back({OUT, DB_OPORT_HPHY_CK, DEV_ELEMENT_IO_WIRE, HPHY_DQ_WIRE + dq_width, ck_width, true, "ck"});
    }
    if (rdata_valid_width > 0) {
        hphy_ports.push_back({IN, DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, DEV_ELEMENT_IO_WIRE, HPHY_RDATA_VALID_WIRE,
                              rdata_valid_width, true, "rdatavalid"});
    }
    const DYGR_PHYS_IMPL_INFO* hmcphy_impl = builder.add_phys_impl(DEV_ELEMENT_HMCPHY, DEV_PHYS_IMPL_DEFAULT, {});
    const DYGR_PHYS_IMPL_INFO* hmc_impl = builder.add_phys_impl(
        DEV_ELEMENT_HMC, DEV_PHYS_IMPL_DEFAULT, {{IN, DB_IPORT_HMC_CLKIN, DEV_ELEMENT_IO_WIRE, 0, 1, true, "ctlclk"}});
    const DYGR_PHYS_IMPL_INFO* hphy_impl = builder.add_phys_impl(DEV_ELEMENT_HPHY, DEV_PHYS_IMPL_DEFAULT, hphy_ports);

    for (const CATALOGUE_HMCPHY& h : hmcphys) {
        const DEV_GLOBAL_ID hmcphy = builder.add_block(hmcphy_impl, h.x, h.y, h.z);
        const DEV_GLOBAL_ID hmc = builder.add_block(hmc_impl, h.x, h.y, h.z + 1, hmcphy);
        const DEV_GLOBAL_ID hphy = builder.add_block(hphy_impl, h.x, h.y, h.z + 2, hmcphy);

        const DB_INPUT_PORT_TYPE phy_clocks[HPHY_LDC_CLOCKS] = {DB_IPORT_HPHY_CLKIN0, DB_IPORT_HPHY_CLKIN1,
                                                               DB_IPORT_HPHY_CLKIN2};
        // Chains 0 to 2 drive PHY clocks 0 to 2; the fourth and last drives the controller clock.
        for (int k = 0; k < HPHY_LDC_CLOCKS; ++k) {
            builder.connect(element_at_block(builder, DEV_ELEMENT_LDC_CLK_OUT, h.ldcs[static_cast<size_t>(k)]),
                            builder.port_route_element(hphy, IN, phy_clocks[k], 0));
        }
        builder.connect(element_at_block(builder, DEV_ELEMENT_LDC_CLK_OUT, h.ldcs.back()),
                        builder.port_route_element(hmc, IN, DB_IPORT_HMC_CLKIN, 0));
        // All four bits of a DDIO end at its one HPHY-input element.
        for (size_t i = 0; i < h.dq_ddios.size(); ++i) {
            const DEV_GLOBAL_ID ddio_in = element_at_block(builder, DEV_ELEMENT_DDIO_OUT_HPHY_IN, h.dq_ddios[i]);
            for (int k = 0; k < HPHY_BITS_PER_DQ_DDIO; ++k) {
                const int bit = static_cast<int>(i) * HPHY_BITS_PER_DQ_DDIO + k;
                builder.connect(builder.port_route_element(hphy, OUT, DB_OPORT_HPHY_DQ, bit), ddio_in);
            }
        }
        // A clock bit runs over a chain of wires that splits in two before the DDIO output, so
        // the output lies at the walk's last hop on two paths.
        const DYGR_PLACE_BLOCK* hphy_block = place_block(builder, hphy);
        // Restarts for each entry; the wires sit at that entry's own PHY position.
        int wire = HPHY_CK_CHAIN_WIRE;
        for (size_t i = 0; i < h.ck_ddios.size(); ++i) {
            DEV_GLOBAL_ID from = builder.port_route_element(hphy, OUT, DB_OPORT_HPHY_CK, static_cast<int>(i));
            for (int k = 0; k < HPHY_CK_CHAIN_LENGTH; ++k) {
                const DEV_GLOBAL_ID next = builder.add_route_element(
                    DEV_ELEMENT_IO_WIRE, hphy_block->get_x(), hphy_block->get_y(), hphy_block->get_z(), wire++, 0);
                builder.connect(from, next);
                from = next;
            }
            const DEV_GLOBAL_ID ddio_in = element_at_block(builder, DEV_ELEMENT_DDIO_OUT_HPHY_IN, h.ck_ddios[i]);
            // Both branches leave the chain's last wire and meet again at the DDIO input.
            for (int k = 0; k < 2; ++k) {
                const DEV_GLOBAL_ID branch = builder.add_route_element(
                    DEV_ELEMENT_IO_WIRE, hphy_block->get_x(), hphy_block->get_y(), hphy_block->get_z(), wire++, 0);
                builder.connect(from, branch);
                builder.connect(branch, ddio_in);
            }
        }
        // LFIFO i's read-data-valid output feeds PHY bit i.
        for (size_t i = 0; i < h.lfifos.size(); ++i) {
            builder.connect(
                element_at_block(builder, DEV_ELEMENT_LFIFO_RDATA_VALID_OUT, h.lfifos[i]),
                builder.port_route_element(hphy, IN, DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, static_cast<int>(i)));
        }
    }
}

namespace {

// The I/O wires behind a PHY clock buffer's ports.
constexpr int PHY_CLKBUF_IN_WIRE = 20;
// Inputs use wires 20 to 23 and outputs 24 to 27.
constexpr int PHY_CLKBUF_OUT_WIRE = 24;
constexpr int PHY_CLKBUF_PORT_WIDTH = 4;

}  // namespace

namespace {

// Registers the buffer implementation only on first use, so either buffer function may run first
// and both share it.
const DYGR_PHYS_IMPL_INFO* phy_clkbuf_impl(CATALOGUE_BUILDER& builder) {
    if (builder.die()->get_place_info()->get_block_type(DEV_ELEMENT_PHY_CLKBUF) == nullptr) {
        builder.add_phys_impl(
            DEV_ELEMENT_PHY_CLKBUF, DEV_PHYS_IMPL_DEFAULT,
            {{IN, DB_IPORT_IN_CLK, DEV_ELEMENT_IO_WIRE, PHY_CLKBUF_IN_WIRE, PHY_CLKBUF_PORT_WIDTH, true, "inclk"},
             {OUT, DB_OPORT_CLOCK_OUT, DEV_ELEMENT_IO_WIRE, PHY_CLKBUF_OUT_WIRE, PHY_CLKBUF_PORT_WIDTH, true,
              "outclk"}});
    }
    return catalogue_first_impl(builder, DEV_ELEMENT_PHY_CLKBUF);
}

// Above the blocks of a PLL group's tile.
constexpr int LVDS_PHY_CLKBUF_Z = 980;
// The two buffers take sub-locations 980 and 981, and their clock lines sit at 982.
constexpr int LVDS_PHY_CLKBUFS_PER_GROUP = 2;
constexpr int LVDS_DIRECT_LDC_Z = LVDS_PHY_CLKBUF_Z + LVDS_PHY_CLKBUFS_PER_GROUP;

}  // namespace

// Places each buffer at its own position. With a counter, one feed element carries the counter's
// divided clock to the reference-clock select at refclk_bit and to all four buffer input bits;
// without one, the input stays unlinked here. Every output bit then drives the phase clock input
// of each listed chain, so two chains give eight links.
void catalogue_add_phy_clkbufs(CATALOGUE_BUILDER& builder, const DEV_VECTOR<CATALOGUE_PHY_CLKBUF>& buffers) {
    const DYGR_PHYS_IMPL_INFO* impl = phy_clkbuf_impl(builder);
    for (const CATALOGUE_PHY_CLKBUF& buffer : buffers) {
        const DEV_GLOBAL_ID block = builder.add_block(impl, buffer.x, buffer.y, buffer.z);
        if (buffer.counter != DEV_ILLEGAL_GLOBAL_ID) {
            const DEV_GLOBAL_ID feed = builder.add_route_element(DEV_ELEMENT_IQTXRXCLK, buffer.x, buffer.y, buffer.z,
                                                                 0, 1);
            builder.connect(builder.port_route_element(buffer.counter, OUT, DB_OPORT_DIVCLK, 0), feed);
            builder.connect(feed, builder.port_route_element(buffer.refclk_select, IN, DB_IPORT_IQTXRXCLK,
                                                             buffer.refclk_bit));
            for (int bit = 0; bit < PHY_CLKBUF_PORT_WIDTH; ++bit) {
                builder.connect(feed, builder.port_route_element(block, IN, DB_IPORT_IN_CLK, bit));
            }
        }
        for (int bit = 0; bit < PHY_CLKBUF_PORT_WIDTH; ++bit) {
            for (DEV_GLOBAL_ID ldc : buffer.ldcs) {
                builder.connect(builder.port_route_element(block, OUT, DB_OPORT_CLOCK_OUT, bit),
                                builder.port_route_element(ldc, IN, DB_IPORT_PHASE_CLKIN, 0));
            }
        }
    }
}

// Collects the chains of every leveling group whose integer bank ID is in banks, in group order
// and in child order within a group. Groups with no integer bank ID are skipped;
// catalogue_add_mint_blocks sets that ID only outside Mirtel. Empty banks give an empty list.
DEV_VECTOR<DEV_GLOBAL_ID> catalogue_ldcs_of_banks(const CATALOGUE_BUILDER& builder, const DEV_INT_VECTOR& banks) {
    const DYGR_PLACE_INFO* place = builder.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    DEV_VECTOR<DEV_GLOBAL_ID> ldcs;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP); ++i) {
        const DEV_GLOBAL_ID group = place->get_global_id(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, i);
        int bank = -1;
        if (!builder.die()->get_int_data(group, DEV_DIE_INFO_INT_IO_BANK_ID, bank)) continue;
        if (std::find(banks.begin(), banks.end(), bank) == banks.end()) continue;
        for (DEV_GLOBAL_ID ldc = hierarchy->get_first_child(group); ldc != DEV_ILLEGAL_GLOBAL_ID;
             ldc = hierarchy->get_next_sibling(ldc)) {
            ldcs.push_back(ldc);
        }
    }
    return ldcs;
}

// For each PLL group with an enabled LVDS output, places two buffers above the group's tile. Each
// buffer bit gets its own feed, driven by both the LVDS clock and load-enable ports. It also gets
// its own clock line at sub-location 982 with index n·4+bit, e.g. buffer 1 bit 2 uses index 6.
// Every line drives the phase clock input of every given chain.
void catalogue_add_lvds_phy_clkbufs(CATALOGUE_BUILDER& builder, const DEV_VECTOR<CATALOGUE_PLL_GROUP>& groups,
                                    const DEV_VECTOR<DEV_GLOBAL_ID>& ldcs) {
    const DYGR_PHYS_IMPL_INFO* impl = phy_clkbuf_impl(builder);
    const DYGR_PLACE_INFO* place = builder.die()->get_place_info();
    for (const CATALOGUE_PLL_GROUP& group : groups) {
        // Groups without an LVDS output, or with one disabled on this die, get no buffers.
        if (group.lvds_output == DEV_ILLEGAL_GLOBAL_ID || !builder.die()->is_global_id_enabled(group.lvds_output)) {
            continue;
        }
        const DYGR_PLACE_BLOCK* tile = place->get_place_block(group.group);
        const int x = tile->get_x();
        const int y = tile->get_y();
        const DEV_GLOBAL_ID lvds_ports[2] = {builder.port_route_element(group.lvds_output, OUT, DB_OPORT_LVDSCLK, 0),
                                             builder.port_route_element(group.lvds_output, OUT, DB_OPORT_LOADEN, 0)};
        for (int n = 0; n < LVDS_PHY_CLKBUFS_PER_GROUP; ++n) {
            const DEV_GLOBAL_ID block = builder.add_block(impl, x, y, LVDS_PHY_CLKBUF_Z + n);
            for (int bit = 0; bit < PHY_CLKBUF_PORT_WIDTH; ++bit) {
                const DEV_GLOBAL_ID feed =
                    builder.add_route_element(DEV_ELEMENT_IQTXRXCLK, x, y, LVDS_PHY_CLKBUF_Z + n, bit, 1);
                for (DEV_GLOBAL_ID port : lvds_ports) builder.connect(port, feed);
                builder.connect(feed, builder.port_route_element(block, IN, DB_IPORT_IN_CLK, bit));
                // Each output bit reaches the chains over a clock line of its own, which the
                // LVDS output's ports drive as well: a buffer bypassed or left out of the
                // model leaves the chains the same clocks.
                const DEV_GLOBAL_ID line = builder.add_route_element(DEV_ELEMENT_IM_SYSCLK_RE, x, y, LVDS_DIRECT_LDC_Z,
                                                                     n * PHY_CLKBUF_PORT_WIDTH + bit, 1);
                builder.connect(builder.port_route_element(block, OUT, DB_OPORT_CLOCK_OUT, bit), line);
                for (DEV_GLOBAL_ID port : lvds_ports) builder.connect(port, line);
                for (DEV_GLOBAL_ID ldc : ldcs) {
                    builder.connect(line, builder.port_route_element(ldc, IN, DB_IPORT_PHASE_CLKIN, 0));
                }
            }
        }
    }
}
