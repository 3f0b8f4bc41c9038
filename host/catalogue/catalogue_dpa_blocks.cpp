/*
 * Adds SERDES DPA blocks to a part under construction in one pass over the pad list, then wires
 * them. Each LVDS pair is seen once, at its positive pad. A receiver pair gets a DPA on its I/O
 * tile, between the pad's input buffer and its FIFO USERDES. Transmitter FIFOs are only collected
 * during the pass: true-differential ones first, pseudo-differential ones after. They are then
 * dealt round-robin over the DPAs, each wired both ways. A last, disabled DPA is stacked on the
 * first DPA's tile.
 */
#include "host/catalogue/catalogue_dpa_blocks.h"

#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;

// Above the FIFO USERDES blocks of an I/O tile.
constexpr int DPA_BLOCK_Z = 900;

// Returns the single block of `element` under the I/O block. Zero or several such children is an
// internal error, so every I/O reached here must hold exactly one input buffer and one FIFO
// USERDES.
DEV_GLOBAL_ID dpa_io_child(const CATALOGUE_BUILDER& b, DEV_GLOBAL_ID io, DEV_ELEMENT_ENUM element) {
    const DEV_GID_VECTOR children =
        b.die()->get_place_info()->get_hierarchy_info()->get_child_blocks(io, element, false);
    CATALOGUE_IE_UNLESS(children.size() == 1);
    return children.front();
}

// Reads a missing key as false, so `get_bool_data` is only asked for keys the pad holds.
bool dpa_pad_flag(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM key) {
    return pad->is_valid_bool_enum(key) && pad->get_bool_data(key);
}

}  // namespace

void catalogue_add_dpa_blocks(CATALOGUE_BUILDER& b) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    // The routing-element indices of the inputs run 0 to 7 without gaps: `clkin` is two wide (5
    // and 6), so `rxloaden` starts at 7. The outputs number from 0 again.
    const DYGR_PHYS_IMPL_INFO* dpa_impl =
        b.add_phys_impl(DEV_ELEMENT_SERDES_DPA, DEV_PHYS_IMPL_DEFAULT,
                        {{IN, DB_IPORT_DPA_TX_FCLK, DEV_ELEMENT_SERDES_DPA_INPUT, 0, 1, true, "txfclk"},
                         {IN, DB_IPORT_DPA_RX_FCLK, DEV_ELEMENT_SERDES_DPA_INPUT, 1, 1, true, "rxfclk"},
                         {IN, DB_IPORT_DPA_TX_LOADEN, DEV_ELEMENT_SERDES_DPA_INPUT, 2, 1, true, "txloaden"},
                         {IN, DB_IPORT_DPA_ULVDSOUT, DEV_ELEMENT_SERDES_DPA_INPUT, 3, 1, true, "ulvdsout"},
                         {IN, DB_IPORT_DPA_DATAIN, DEV_ELEMENT_SERDES_DPA_INPUT, 4, 1, true, "datain"},
                         {IN, DB_IPORT_DPA_CLKIN, DEV_ELEMENT_SERDES_DPA_INPUT, 5, 2, true, "clkin"},
                         {IN, DB_IPORT_DPA_RX_LOADEN, DEV_ELEMENT_SERDES_DPA_INPUT, 7, 1, true, "rxloaden"},
                         {OUT, DB_OPORT_ULVDSIN, DEV_ELEMENT_IO_RE, 0, 1, true, "ulvdsin"},
                         {OUT, DB_OPORT_TX_LOCAL_FCLK, DEV_ELEMENT_IO_RE, 1, 1, true, "txlocalfclk"},
                         {OUT, DB_OPORT_DPA_TXOUT, DEV_ELEMENT_IO_RE, 2, 1, true, "txout"},
                         {OUT, DB_OPORT_DPA_DIVFWDCLK, DEV_ELEMENT_IO_RE, 3, 1, true, "divfwdclk"}});

    DEV_GID_VECTOR dpas;
    DEV_GID_VECTOR tx_fifos;
    // The pseudo-differential pairs' FIFOs serve transmitters too; after the true pairs',
    // which keep their DPAs.
    DEV_GID_VECTOR pseudo_fifos;
    const DEV_PAD_INFO* pads = b.pads();
    // Pads are visited in index order, and that order fixes the order of `dpas` and `tx_fifos`,
    // and so which DPA each FIFO gets.
    for (int i = 0; i < pads->get_number_of_pads(); ++i) {
        const DEV_PAD* pad = pads->get_pad(i);
        // Skips negative pads and positive pads with no recorded complement, so each pair is
        // handled exactly once.
        if (!dpa_pad_flag(pad, DEV_PAD_BOOL_IS_LVDS_POS) || !pad->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID))
            continue;
        const DEV_GLOBAL_ID io = hierarchy->find_parent(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID), DEV_ELEMENT_IO);
        CATALOGUE_IE_UNLESS(io != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_GLOBAL_ID fifo = dpa_io_child(b, io, DEV_ELEMENT_IR_FIFO_USERDES);
        // A receiver needs both flags. A diff-in pad without a true input buffer falls through,
        // and counts as a transmitter only if it is also diff-out.
        if (dpa_pad_flag(pad, DEV_PAD_BOOL_IS_DIFF_IN) && dpa_pad_flag(pad, DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER)) {
            const DYGR_PLACE_BLOCK* tile = place->get_place_block(io);
            // Placed on the I/O tile itself, at a sub-location above its blocks.
            const DEV_GLOBAL_ID dpa = b.add_block(dpa_impl, tile->get_x(), tile->get_y(), DPA_BLOCK_Z);
            b.connect(b.port_route_element(dpa_io_child(b, io, DEV_ELEMENT_IO_INPUT_BUFFER), OUT, DB_OPORT_BUFFER_OUT, 0),
                      b.port_route_element(dpa, IN, DB_IPORT_DPA_DATAIN, 0));
            b.connect(b.port_route_element(dpa, OUT, DB_OPORT_ULVDSIN, 0),
                      b.port_route_element(fifo, IN, DB_IPORT_DINFIFORX, 0));
            dpas.push_back(dpa);
        } else if (dpa_pad_flag(pad, DEV_PAD_BOOL_IS_DIFF_OUT)) {
            (dpa_pad_flag(pad, DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER) ? tx_fifos : pseudo_fifos).push_back(fifo);
        }
    }
    // Every DPA clocks a transmitter's FIFO.
    CATALOGUE_IE_UNLESS(!dpas.empty() && tx_fifos.size() >= dpas.size());
    // Appended only after the check, so the check counts true transmitter pairs alone.
    tx_fifos.insert(tx_fifos.end(), pseudo_fifos.begin(), pseudo_fifos.end());
    for (size_t k = 0; k < tx_fifos.size(); ++k) {
        // The check above keeps `dpas.size()` nonzero. Example with 2 DPAs, 3 true FIFOs and 1
        // pseudo: k = 0..3 map to DPAs 0, 1, 0, 1, so the pseudo FIFO shares DPA 1.
        const DEV_GLOBAL_ID dpa = dpas[k % dpas.size()];
        b.connect(b.port_route_element(tx_fifos[k], OUT, DB_OPORT_TXOUT, 0),
                  b.port_route_element(dpa, IN, DB_IPORT_DPA_ULVDSOUT, 0));
        b.connect(b.port_route_element(dpa, OUT, DB_OPORT_TX_LOCAL_FCLK, 0),
                  b.port_route_element(tx_fifos[k], IN, DB_IPORT_FIFO_WRITECLK, 0));
    }

    // `dpas.front()` exists by the check. Z is one above the DPAs so the extra block takes its own
    // sub-location on that tile.
    const DYGR_PLACE_BLOCK* first = place->get_place_block(dpas.front());
    b.disable_block(b.add_block(dpa_impl, first->get_x(), first->get_y(), DPA_BLOCK_Z + 1));
}
