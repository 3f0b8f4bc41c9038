// The composite I/O block of a pad, one layout for every part: the pad and its buffers,
// and the input, output and output-enable paths with the registers, DDIO blocks, phase
// alignment, FIFO and delay chain inside them. The block types are defined once per
// device; each pad then gets its own composite block.
#pragma once

#include "host/catalogue/catalogue_builder.h"

struct CATALOGUE_IO_BLOCK_TYPES {
    const DYGR_PHYS_IMPL_INFO* io = nullptr;
    const DYGR_PHYS_IMPL_INFO* pad = nullptr;
    const DYGR_PHYS_IMPL_INFO* ibuf = nullptr;
    const DYGR_PHYS_IMPL_INFO* obuf = nullptr;
    const DYGR_PHYS_IMPL_INFO* input_path = nullptr;
    const DYGR_PHYS_IMPL_INFO* output_path = nullptr;
    const DYGR_PHYS_IMPL_INFO* oe_path = nullptr;
    const DYGR_PHYS_IMPL_INFO* ddio_in = nullptr;
    const DYGR_PHYS_IMPL_INFO* phase_alignment = nullptr;
    const DYGR_PHYS_IMPL_INFO* read_fifo = nullptr;
    const DYGR_PHYS_IMPL_INFO* input_delay_chain = nullptr;
    const DYGR_PHYS_IMPL_INFO* ddio_out = nullptr;
    const DYGR_PHYS_IMPL_INFO* half_rate_ddio_out = nullptr;
    const DYGR_PHYS_IMPL_INFO* output_alignment = nullptr;
    const DYGR_PHYS_IMPL_INFO* io_register = nullptr;
    const DYGR_PHYS_IMPL_INFO* ddio_oe = nullptr;
    // The output path's multi-purpose register, which also takes a packed register.
    const DYGR_PHYS_IMPL_INFO* output_register = nullptr;
    const DYGR_PHYS_IMPL_INFO* duty_cycle_adjustment = nullptr;
    const DYGR_PHYS_IMPL_INFO* clock_divider = nullptr;
    // The splitter of a pseudo-differential output, on the positive pad of such a pair.
    const DYGR_PHYS_IMPL_INFO* pseudo_diff_out = nullptr;
    // A block the periphery model leaves out, whatever its element.
    const DYGR_PHYS_IMPL_INFO* reserved = nullptr;
    // The pad's output reaches its input buffer's input through routing.
    bool routed_pad_output = false;
};

struct CATALOGUE_IO_BLOCKS {
    DEV_GLOBAL_ID io = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID pad = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID ibuf = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID obuf = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID input_path = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID output_path = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID oe_path = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID ddio_in = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID clock_divider = DEV_ILLEGAL_GLOBAL_ID;
};

// Sub-location of the input register of the I/O at z: above every other block of an I/O tile.
constexpr int CATALOGUE_IO_CLOCK_FIRST_Z = 200;
// Sub-location of the output buffer of the I/O at z, where its routed inputs are: a walk
// that enters one of them finds the buffer first there, not the composite I/O.
constexpr int CATALOGUE_IO_OUTPUT_FIRST_Z = 300;
// Sub-location of the output-enable path's multi-purpose register of the I/O at z, which
// also takes a packed register: first at its position, so that the block found there for
// a register placed on it is this one, not another register of the tile.
constexpr int CATALOGUE_IO_OE_REGISTER_FIRST_Z = 500;
// Sub-location of the I/O clock divider on a DQS logic block's leveling-mux path.
constexpr int CATALOGUE_DQS_CLOCK_DIVIDER_Z = 600;
// Sub-location of the read FIFO of the I/O at z, which also takes the read FIFO of a
// read-data FIFO control: first at its position, as the output-enable register above.
constexpr int CATALOGUE_IO_READ_FIFO_FIRST_Z = 700;
// Sub-location of the output path's multi-purpose register of the I/O at z.
constexpr int CATALOGUE_IO_OUTPUT_REGISTER_FIRST_Z = 1000;
// Sub-locations of the output path's low and high half-rate DDIO outputs of the I/O at z:
// 2z and 2z + 1 from here.
constexpr int CATALOGUE_IO_HALF_RATE_OUTPUT_FIRST_Z = 1200;

// The input register has `clocks` routed clock inputs. Also describes the DDIO blocks that
// serve as multi-purpose ones, and defines every delay-chain implementation.
CATALOGUE_IO_BLOCK_TYPES catalogue_define_io_block_types(CATALOGUE_BUILDER& builder, int clocks,
                                                         bool routed_pad_output = false);
// The composite I/O block at (x, y, z) with all its children; its bank is `bank`.
CATALOGUE_IO_BLOCKS catalogue_add_io_blocks(CATALOGUE_BUILDER& builder, const CATALOGUE_IO_BLOCK_TYPES& types, int x,
                                            int y, int z, int bank, DEV_GLOBAL_ID parent = DEV_ILLEGAL_GLOBAL_ID);
// An I/O clock divider on every DQS logic block's leveling-mux path, next to its clock phase
// selects, where the memory-interface model looks for dividers; the dividers of one side of
// the die in one chain, in block order. Mirtel's leveling-mux paths hold clock phase selects
// only. Added after every other block and routing element.
void catalogue_add_dqs_clock_dividers(CATALOGUE_BUILDER& builder, const CATALOGUE_IO_BLOCK_TYPES& types,
                                      DEV_FAMILY_ENUM family);
// The multi-purpose register of every I/O's output path, which a register packed into the
// output path takes. Added after every other block, so that no block moves.
void catalogue_add_io_output_registers(CATALOGUE_BUILDER& builder, const CATALOGUE_IO_BLOCK_TYPES& types);
// The low and then the high half-rate DDIO output of every I/O's output path, which feed
// the full-rate one's low and high data inputs. Added after every other block but a
// part's transceiver strips, so that no block of the parts without them moves.
void catalogue_add_io_half_rate_outputs(CATALOGUE_BUILDER& builder, const CATALOGUE_IO_BLOCK_TYPES& types);
// The output buffer of the I/O block that holds `member`.
DEV_GLOBAL_ID catalogue_io_output_buffer_of(const CATALOGUE_BUILDER& builder, DEV_GLOBAL_ID member);
// The I/O clock dividers of each bank in one chain, in pad order: each divider's master
// output reaches the next one's master input. After every other routing element.
void catalogue_add_io_clock_divider_chains(CATALOGUE_BUILDER& builder);
