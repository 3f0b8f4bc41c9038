/*
 * Defines the block types of the composite I/O block once per device, places one composite per
 * pad, and adds passes that hang more blocks and routing on what is already placed.
 * catalogue_define_io_block_types returns the CATALOGUE_IO_BLOCK_TYPES that the placing functions
 * take, so it runs first. catalogue_add_io_blocks then builds a composite with its paths and
 * registers, each parent before its children. The later passes count an element in the die's place
 * info (leveling-mux paths, output paths, clock dividers) and act on each counted block, so they
 * see only what exists when they run.
 */
#include "host/catalogue/catalogue_io_blocks.h"

#include <initializer_list>

#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"

namespace {

using catalogue_table::OUT;
using catalogue_table::IN;
using catalogue_table::NOT_ROUTED;
// Above the wires of the I/O blocks and of the memory blocks at an I/O tile.
constexpr int CLOCK_DIVIDER_MASTEROUT_WIRE = 20;
// Route-element index of the pad output's I/O wire when the pad output is routed: one past the
// clock divider's master-output wire, so the two I/O wires of a tile never share an index.
constexpr int PAD_OUT_WIRE = 21;

// Every block of a path has its data ports and a clock, none of them routed. Made per
// call: the host counts a device's allocations until the device is gone.
DEV_VECTOR<CATALOGUE_PORT> clocked_data_ports() {
    return {{IN, DB_IPORT_DATAIN, NOT_ROUTED, 0, 1, true, "datain"},
            {IN, DB_IPORT_CLK, NOT_ROUTED, 0, 1, true, "clk"},
            {OUT, DB_OPORT_DATAOUT, NOT_ROUTED, 0, 1, true, "dataout"}};
}

DEV_VECTOR<CATALOGUE_PORT> delay_chain_ports() {
    return {{IN, DB_IPORT_DATAIN, NOT_ROUTED, 0, 1, true, "datain"},
            {IN, DB_IPORT_DELAYCTRLIN, NOT_ROUTED, 0, 1, true, "delayctrlin"},
            {OUT, DB_OPORT_DATAOUT, NOT_ROUTED, 0, 1, true, "dataout"}};
}

// Each is defined by the loop in catalogue_define_io_block_types in this order; only T1 is kept,
// as the input path's delay chain.
constexpr DEV_PHYS_IMPL_ENUM s_delay_chain_impls[] = {
    DEV_PHYS_IMPL_DELAY_CHAIN_T1,  DEV_PHYS_IMPL_DELAY_CHAIN_T7,  DEV_PHYS_IMPL_DELAY_CHAIN_T8,
    DEV_PHYS_IMPL_DELAY_CHAIN_T9,  DEV_PHYS_IMPL_DELAY_CHAIN_T2,  DEV_PHYS_IMPL_DELAY_CHAIN_T3,
    DEV_PHYS_IMPL_DELAY_CHAIN_T4,  DEV_PHYS_IMPL_DELAY_CHAIN_T10, DEV_PHYS_IMPL_DELAY_CHAIN_T5,
    DEV_PHYS_IMPL_DELAY_CHAIN_T6,  DEV_PHYS_IMPL_DELAY_CHAIN_T12, DEV_PHYS_IMPL_DELAY_CHAIN_T11,
    DEV_PHYS_IMPL_DELAY_CHAIN_TRF,
};

struct FAMILY_DQS_CLOCK_DIVIDERS {
    DEV_FAMILY_ENUM family;
    bool on_leveling_mux_path;
};

// A family missing here gets no dividers, as does Mirtel with its false flag; were a family listed
// twice, the last row would decide, since the lookup does not stop at a match.
constexpr FAMILY_DQS_CLOCK_DIVIDERS s_family_dqs_clock_dividers[] = {
    {DEV_FAMILY_TORVIK, true},
    {DEV_FAMILY_DRALEN, true},
    {DEV_FAMILY_MIRTEL, false},
};

// Marks the element's description as also serving each element of `others`, recording one row per
// other element with the default implementation; the flag and table go on the element, not on any
// block.
void also_serves_as(CATALOGUE_BUILDER& builder, DEV_ELEMENT_ENUM element,
                    std::initializer_list<DEV_ELEMENT_ENUM> others) {
    DEV_NUMBERED_DATA& data = builder.element(element)->edit_data();
    data.set_bool(DEV_ELEMENT_DESC_BOOL_ALSO_SERVES_AS, true);
    DEV_INT_2D_VECTOR rows;
    for (DEV_ELEMENT_ENUM other : others) rows.push_back({other, DEV_PHYS_IMPL_DEFAULT});
    data.set_2d_int(DEV_ELEMENT_DESC_2D_INT_ALSO_SERVES_AS, rows);
}

}  // namespace

// Types whose pointers are not kept (the delay chains but T1, MP_DDIO_IN, DDIO_OE,
// IR_FIFO_USERDES) are still defined, so later code can find them by element, as
// catalogue_add_fifo_userdes_blocks does through catalogue_first_impl.
CATALOGUE_IO_BLOCK_TYPES catalogue_define_io_block_types(CATALOGUE_BUILDER& b, int clocks, bool routed_pad_output) {
    CATALOGUE_IO_BLOCK_TYPES t;
    t.routed_pad_output = routed_pad_output;
    t.io = b.add_phys_impl(DEV_ELEMENT_IO, DEV_PHYS_IMPL_DEFAULT, {});
    // With a routed pad output, the pad's output becomes an I/O wire at PAD_OUT_WIRE and the input
    // buffer's input a routed element, which catalogue_add_io_blocks then joins; otherwise both
    // ports stay unrouted.
    t.pad = b.add_phys_impl(
        DEV_ELEMENT_IO_PAD, DEV_PHYS_IMPL_DEFAULT,
        {{IN, DB_IPORT_PAD_IN, NOT_ROUTED, 0, 1, true, "padin"},
         {OUT, DB_OPORT_PAD_OUT, routed_pad_output ? DEV_ELEMENT_IO_WIRE : NOT_ROUTED,
          routed_pad_output ? PAD_OUT_WIRE : 0, 1, true, "padout"}});
    t.ibuf = b.add_phys_impl(
        DEV_ELEMENT_IO_INPUT_BUFFER, DEV_PHYS_IMPL_DEFAULT,
        {{IN, DB_IPORT_IBUF_IN, routed_pad_output ? DEV_ELEMENT_IO_INPUT_BUFFER_INPUT : NOT_ROUTED, 0, 1, true, "i"},
         {OUT, DB_OPORT_BUFFER_OUT, DEV_ELEMENT_IO_WIRE, 0, 1, true, "o"}});
    t.obuf = b.add_phys_impl(DEV_ELEMENT_IO_OUTPUT_BUFFER, DEV_PHYS_IMPL_DEFAULT,
                             {{IN, DB_IPORT_BUFFER_IN, DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, 0, 1, true, "i"},
                              {IN, DB_IPORT_OE, DEV_ELEMENT_IO_DATA_IN, 1, 1, true, "oe"},
                              {OUT, DB_OPORT_BUFFER_OUT, NOT_ROUTED, 0, 1, true, "o"}});
    // The three paths carry no ports; they only hold the blocks placed under them.
    t.input_path = b.add_phys_impl(DEV_ELEMENT_IO_INPUT_PATH, DEV_PHYS_IMPL_DEFAULT, {});
    t.output_path = b.add_phys_impl(DEV_ELEMENT_IO_OUTPUT_PATH, DEV_PHYS_IMPL_DEFAULT, {});
    t.oe_path = b.add_phys_impl(DEV_ELEMENT_IO_OE_PATH, DEV_PHYS_IMPL_DEFAULT, {});

    // The I/O's clock inputs end at its input register, so a clock walk stops at a leaf.
    t.ddio_in = b.add_phys_impl(DEV_ELEMENT_DDIO_IN, DEV_PHYS_IMPL_DEFAULT,
                                {{IN, DB_IPORT_DATAIN, NOT_ROUTED, 0, 1, true, "datain"},
                                 {IN, DB_IPORT_CLK, DEV_ELEMENT_IO_CLK_IN, 0, clocks, true, "clk"},
                                 {OUT, DB_OPORT_DATAOUT, NOT_ROUTED, 0, 1, true, "dataout"}});
    t.phase_alignment = b.add_phys_impl(DEV_ELEMENT_INPUT_PHASE_ALIGNMENT, DEV_PHYS_IMPL_DEFAULT, clocked_data_ports());
    t.read_fifo = b.add_phys_impl(DEV_ELEMENT_READ_FIFO, DEV_PHYS_IMPL_DEFAULT, clocked_data_ports());
    for (DEV_PHYS_IMPL_ENUM impl : s_delay_chain_impls) {
        const DYGR_PHYS_IMPL_INFO* info = b.add_phys_impl(DEV_ELEMENT_DELAY_CHAIN, impl, delay_chain_ports());
        if (impl == DEV_PHYS_IMPL_DELAY_CHAIN_T1) t.input_delay_chain = info;
    }
    // The full-rate implementation goes into every output path through catalogue_add_io_blocks;
    // the half-rate one of the same element only through catalogue_add_io_half_rate_outputs.
    t.ddio_out = b.add_phys_impl(DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DDIO_OUT_FULL_RATE, clocked_data_ports());
    t.half_rate_ddio_out = b.add_phys_impl(DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_DDIO_OUT_HALF_RATE, clocked_data_ports());
    t.output_alignment = b.add_phys_impl(DEV_ELEMENT_OUTPUT_ALIGNMENT, DEV_PHYS_IMPL_DEFAULT, clocked_data_ports());
    t.io_register = b.add_phys_impl(DEV_ELEMENT_FF, DEV_PHYS_IMPL_DEFAULT, clocked_data_ports());
    t.ddio_oe = b.add_phys_impl(DEV_ELEMENT_MP_DDIO_OE, DEV_PHYS_IMPL_DEFAULT, clocked_data_ports());
    t.duty_cycle_adjustment =
        b.add_phys_impl(DEV_ELEMENT_DUTY_CYCLE_ADJUSTMENT, DEV_PHYS_IMPL_DEFAULT, clocked_data_ports());
    // The divider adds a routed master output on wire CLOCK_DIVIDER_MASTEROUT_WIRE and a routed
    // master input; the chaining passes below create these ports' route elements and join one
    // divider's output to the next one's input.
    DEV_VECTOR<CATALOGUE_PORT> clock_divider_ports = clocked_data_ports();
    clock_divider_ports.push_back({OUT, DB_OPORT_MASTEROUT, DEV_ELEMENT_IO_WIRE, CLOCK_DIVIDER_MASTEROUT_WIRE, 1, true,
                                   "masterout", std::nullopt, true});
    clock_divider_ports.push_back({IN, DB_IPORT_MASTERIN, DEV_ELEMENT_IO_CLOCK_DIVIDER_MASTER_IN, 0, 1, true,
                                   "masterin", std::nullopt, true});
    t.clock_divider = b.add_phys_impl(DEV_ELEMENT_IO_CLOCK_DIVIDER, DEV_PHYS_IMPL_DEFAULT, clock_divider_ports);
    t.reserved = b.add_phys_impl(DEV_ELEMENT_HALF_RATE_INPUT, DEV_PHYS_IMPL_IO_RESERVED, {});
    t.pseudo_diff_out = b.add_phys_impl(DEV_ELEMENT_PSEUDO_DIFF_OUT, DEV_PHYS_IMPL_DEFAULT,
                                        {{IN, DB_IPORT_IBUF_IN, NOT_ROUTED, 0, 1, true, "i"},
                                         {OUT, DB_OPORT_BUFFER_OUT, NOT_ROUTED, 0, 1, true, "o"},
                                         {OUT, DB_OPORT_BUFFER_OUT_BAR, NOT_ROUTED, 0, 1, true, "obar"}});
    // Every location type under an I/O cluster has a block type with ports, the
    // multi-purpose ones included, though no block is of their type.
    b.add_phys_impl(DEV_ELEMENT_MP_DDIO_IN, DEV_PHYS_IMPL_DEFAULT, clocked_data_ports());
    // Kept for catalogue_add_io_output_registers; catalogue_add_io_blocks places no block of it.
    t.output_register = b.add_phys_impl(DEV_ELEMENT_MP_DDIO_OUT, DEV_PHYS_IMPL_DEFAULT, clocked_data_ports());
    b.add_phys_impl(DEV_ELEMENT_DDIO_OE, DEV_PHYS_IMPL_DEFAULT, clocked_data_ports());
    // Only the Dralen and Mirtel parts hold blocks of it (catalogue_add_fifo_userdes_blocks).
    DEV_VECTOR<CATALOGUE_PORT> fifo_userdes_ports = clocked_data_ports();
    // Four routed inputs on indices 0 to 3 of the FIFO-userdes input element and two outputs on
    // indices 0 and 1 of an I/O routing element; the bond of an LVDS pair in
    // catalogue_add_fifo_userdes_blocks takes index 4, after these.
    for (const CATALOGUE_PORT& port : std::initializer_list<CATALOGUE_PORT>{
             {IN, DB_IPORT_BSLIPIN, DEV_ELEMENT_IR_FIFO_USERDES_INPUT, 0, 1, true, "bslipin"},
             {IN, DB_IPORT_DINFIFORX, DEV_ELEMENT_IR_FIFO_USERDES_INPUT, 1, 1, true, "dinfiforx"},
             {IN, DB_IPORT_FIFO_LOADEN, DEV_ELEMENT_IR_FIFO_USERDES_INPUT, 2, 1, true, "loaden"},
             {IN, DB_IPORT_FIFO_WRITECLK, DEV_ELEMENT_IR_FIFO_USERDES_INPUT, 3, 1, true, "writeclk"},
             {OUT, DB_OPORT_BSLIPOUT, DEV_ELEMENT_IO_RE, 0, 1, true, "bslipout"},
             {OUT, DB_OPORT_TXOUT, DEV_ELEMENT_IO_RE, 1, 1, true, "txout"}})
        fifo_userdes_ports.push_back(port);
    b.add_phys_impl(DEV_ELEMENT_IR_FIFO_USERDES, DEV_PHYS_IMPL_DEFAULT, fifo_userdes_ports);
    // The input register also takes a register packed into the input path, and the
    // multi-purpose output and output-enable registers one packed into their paths.
    also_serves_as(b, DEV_ELEMENT_DDIO_IN, {DEV_ELEMENT_MP_DDIO_IN, DEV_ELEMENT_FF});
    also_serves_as(b, DEV_ELEMENT_MP_DDIO_OUT, {DEV_ELEMENT_FF});
    also_serves_as(b, DEV_ELEMENT_MP_DDIO_OE, {DEV_ELEMENT_DDIO_OE, DEV_ELEMENT_FF});
    // The read FIFO is also the one that an LFIFO's read enable drives.
    also_serves_as(b, DEV_ELEMENT_READ_FIFO, {DEV_ELEMENT_IR_FIFO_USERDES});
    // The composite and its paths are not leaves: walks to an I/O go down to its blocks.
    b.set_hierarchy_level(DEV_ELEMENT_IO, 2);
    b.set_hierarchy_level(DEV_ELEMENT_IO_INPUT_PATH, 1);
    b.set_hierarchy_level(DEV_ELEMENT_IO_OUTPUT_PATH, 1);
    b.set_hierarchy_level(DEV_ELEMENT_IO_OE_PATH, 1);
    return t;
}

CATALOGUE_IO_BLOCKS catalogue_add_io_blocks(CATALOGUE_BUILDER& b, const CATALOGUE_IO_BLOCK_TYPES& t, int x, int y,
                                            int z, int bank, DEV_GLOBAL_ID parent) {
    // Blocks of one element inside one composite block sit at sub-locations of their own.
    const int first = 2 * z;
    const int second = 2 * z + 1;
    CATALOGUE_IO_BLOCKS blocks;
    blocks.io = b.add_block(t.io, x, y, z, parent);
    b.gid_data(blocks.io).set_int(DEV_DIE_INFO_INT_IO_BANK_ID, bank);
    // The I/O register group of the pad; no pad of the catalogue is in the group that the
    // engineering samples' x4 defect hits.
    b.gid_data(blocks.io).set_string(DEV_DIE_INFO_STRING_IO_REGISTER_GROUP, "ioreg_a");
    blocks.pad = b.add_block(t.pad, x, y, z, blocks.io);
    blocks.ibuf = b.add_block(t.ibuf, x, y, z, blocks.io);
    // The route elements joined here exist only when the types were defined with a routed pad
    // output.
    if (t.routed_pad_output) {
        b.connect(b.port_route_element(blocks.pad, OUT, DB_OPORT_PAD_OUT, 0),
                  b.port_route_element(blocks.ibuf, IN, DB_IPORT_IBUF_IN, 0));
    }
    blocks.obuf = b.add_block(t.obuf, x, y, CATALOGUE_IO_OUTPUT_FIRST_Z + z, blocks.io);
    blocks.input_path = b.add_block(t.input_path, x, y, z, blocks.io);
    // The input register stands first at a position of its own, where its clock inputs are.
    blocks.ddio_in = b.add_block(t.ddio_in, x, y, CATALOGUE_IO_CLOCK_FIRST_Z + z, blocks.input_path);
    b.add_block(t.phase_alignment, x, y, first, blocks.input_path);
    b.add_block(t.phase_alignment, x, y, second, blocks.input_path);
    b.add_block(t.read_fifo, x, y, CATALOGUE_IO_READ_FIFO_FIRST_Z + z, blocks.input_path);
    b.add_block(t.input_delay_chain, x, y, z, blocks.input_path);
    blocks.clock_divider = b.add_block(t.clock_divider, x, y, z, blocks.input_path);
    blocks.output_path = b.add_block(t.output_path, x, y, z, blocks.io);
    b.add_block(t.ddio_out, x, y, z, blocks.output_path);
    b.add_block(t.output_alignment, x, y, z, blocks.output_path);
    b.add_block(t.io_register, x, y, first, blocks.output_path);
    blocks.oe_path = b.add_block(t.oe_path, x, y, z, blocks.io);
    b.add_block(t.ddio_oe, x, y, CATALOGUE_IO_OE_REGISTER_FIRST_Z + z, blocks.oe_path);
    b.add_block(t.io_register, x, y, second, blocks.oe_path);
    b.add_block(t.duty_cycle_adjustment, x, y, z, blocks.oe_path);
    return blocks;
}

void catalogue_add_dqs_clock_dividers(CATALOGUE_BUILDER& b, const CATALOGUE_IO_BLOCK_TYPES& t,
                                      DEV_FAMILY_ENUM family) {
    // A family without a row, or with a false flag, gets neither dividers nor routing.
    bool has_dividers = false;
    for (const FAMILY_DQS_CLOCK_DIVIDERS& row : s_family_dqs_clock_dividers)
        if (row.family == family) has_dividers = row.on_leveling_mux_path;
    if (!has_dividers) return;
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const int paths = place->get_num_element(DEV_ELEMENT_DQSLB_LMUX_PATH);
    DEV_GID_VECTOR dividers;
    // One divider per leveling-mux path, on the path's tile at 600 + the path's z and under the
    // path: a path at z 1 gets its divider at 601.
    for (int i = 0; i < paths; ++i) {
        const DYGR_PLACE_BLOCK* path = place->get_place_block(place->get_global_id(DEV_ELEMENT_DQSLB_LMUX_PATH, i));
        dividers.push_back(b.add_block(t.clock_divider, path->get_x(), path->get_y(),
                                       CATALOGUE_DQS_CLOCK_DIVIDER_Z + path->get_z(), path->get_global_id()));
    }
    DEV_GLOBAL_ID master = DEV_ILLEGAL_GLOBAL_ID;
    // Each divider gets its master ports' route elements, then is chained from the divider before
    // it in block order only when both stand in one column; a change of column starts a new chain.
    // Dividers at x 0, 0, 5, 5 link first to second and third to fourth, never second to third.
    for (DEV_GLOBAL_ID divider : dividers) {
        b.add_port_route_elements(divider, OUT, DB_OPORT_MASTEROUT);
        b.add_port_route_elements(divider, IN, DB_IPORT_MASTERIN);
        if (master != DEV_ILLEGAL_GLOBAL_ID &&
            place->get_place_block(master)->get_x() == place->get_place_block(divider)->get_x()) {
            b.connect(b.port_route_element(master, OUT, DB_OPORT_MASTEROUT, 0),
                      b.port_route_element(divider, IN, DB_IPORT_MASTERIN, 0));
        }
        master = divider;
    }
}

// One multi-purpose register per output path, at 1000 + the path's z and under the path.
void catalogue_add_io_output_registers(CATALOGUE_BUILDER& b, const CATALOGUE_IO_BLOCK_TYPES& t) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const int paths = place->get_num_element(DEV_ELEMENT_IO_OUTPUT_PATH);
    for (int i = 0; i < paths; ++i) {
        const DYGR_PLACE_BLOCK* path = place->get_place_block(place->get_global_id(DEV_ELEMENT_IO_OUTPUT_PATH, i));
        b.add_block(t.output_register, path->get_x(), path->get_y(),
                    CATALOGUE_IO_OUTPUT_REGISTER_FIRST_Z + path->get_z(), path->get_global_id());
    }
}

void catalogue_add_io_half_rate_outputs(CATALOGUE_BUILDER& b, const CATALOGUE_IO_BLOCK_TYPES& t) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const int paths = place->get_num_element(DEV_ELEMENT_IO_OUTPUT_PATH);
    for (int i = 0; i < paths; ++i) {
        const DYGR_PLACE_BLOCK* path = place->get_place_block(place->get_global_id(DEV_ELEMENT_IO_OUTPUT_PATH, i));
        // Low at 1200 + 2z and high just above: an output path at z 2 gets 1204 and 1205.
        const int first = CATALOGUE_IO_HALF_RATE_OUTPUT_FIRST_Z + 2 * path->get_z();
        // The periphery model reads the low one as the first of its kind in the path.
        b.add_block(t.half_rate_ddio_out, path->get_x(), path->get_y(), first, path->get_global_id());
        b.add_block(t.half_rate_ddio_out, path->get_x(), path->get_y(), first + 1, path->get_global_id());
    }
}

// Walks up from `member` to its composite I/O and takes that composite's output buffer; fails hard
// when `member` lies in no I/O or the I/O does not hold exactly one output buffer.
DEV_GLOBAL_ID catalogue_io_output_buffer_of(const CATALOGUE_BUILDER& b, DEV_GLOBAL_ID member) {
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = b.die()->get_place_info()->get_hierarchy_info();
    const DEV_GLOBAL_ID io = hierarchy->find_parent(member, DEV_ELEMENT_IO);
    CATALOGUE_IE_UNLESS(io != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_GID_VECTOR obufs = hierarchy->get_child_blocks(io, DEV_ELEMENT_IO_OUTPUT_BUFFER, false);
    CATALOGUE_IE_UNLESS(obufs.size() == 1);
    return obufs.front();
}

void catalogue_add_io_clock_divider_chains(CATALOGUE_BUILDER& b) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    // The last divider seen of each bank, in pad order.
    DEV_VECTOR<DEV_GLOBAL_ID> last_of_bank;
    const int dividers = place->get_num_element(DEV_ELEMENT_IO_CLOCK_DIVIDER);
    // Dividers are visited in element index order, and each gets its master ports' route elements
    // whether or not it belongs to a bank.
    for (int i = 0; i < dividers; ++i) {
        const DEV_GLOBAL_ID divider = place->get_global_id(DEV_ELEMENT_IO_CLOCK_DIVIDER, i);
        b.add_port_route_elements(divider, OUT, DB_OPORT_MASTEROUT);
        b.add_port_route_elements(divider, IN, DB_IPORT_MASTERIN);
        const DEV_GLOBAL_ID io = hierarchy->find_parent(divider, DEV_ELEMENT_IO);
        CATALOGUE_IE_UNLESS(io != DEV_ILLEGAL_GLOBAL_ID);
        // A divider outside every bank chains with nothing.
        const DEV_NUMBERED_DATA& io_data = b.gid_data(io);
        const int bank =
            io_data.is_valid_int(DEV_DIE_INFO_INT_IO_BANK_ID) ? io_data.get_int(DEV_DIE_INFO_INT_IO_BANK_ID) : -1;
        if (bank < 0) continue;
        // The table grows on demand with empty slots: with banks 0, 2, 0 in that order, the first
        // divider starts bank 0, the second grows the table to three and starts bank 2, and the
        // third is chained from the first.
        if (static_cast<int>(last_of_bank.size()) <= bank) last_of_bank.resize(bank + 1, DEV_ILLEGAL_GLOBAL_ID);
        const DEV_GLOBAL_ID master = last_of_bank[bank];
        if (master != DEV_ILLEGAL_GLOBAL_ID) {
            b.connect(b.port_route_element(master, OUT, DB_OPORT_MASTEROUT, 0),
                      b.port_route_element(divider, IN, DB_IPORT_MASTERIN, 0));
        }
        last_of_bank[bank] = divider;
    }
}
