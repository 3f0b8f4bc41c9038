/*
 * Connects the LVDS cells made by the leaf-cell pass with FPP links so that the placer sees their
 * clock and data paths. link_channel_cells walks every atom ID again and dispatches FIFOs and, on
 * families with DPA locations, DPAs. Each link end is found by mapping a netlist atom to its cell
 * by atom ID, so this pass has to run after the leaf cells and the PLL cells exist. A DPA is
 * linked to its receive and transmit I/O clusters, the PLL outputs clocking it, its per-side
 * quadrant cells, a soft-CDR clock mux and a loopback partner DPA, with port pairs taken from the
 * two tables below.
 */
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cga_interface.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// Empty symbol list passed as the last argument of every link created in this file.
const std::vector<FPP_SYMBOL> s_dr_links_no_symbols;

// A DPA input fed by a PLL LVDS output port; a fast clock also runs through the DPA's
// quadrant cell of that side.
struct FTK_LVDS_DR_PLL_LINK {
    DB_INPUT_PORT_TYPE dpa_port;
    DB_OUTPUT_PORT_TYPE pll_port;
    // Chooses which I/O cluster the quadrant clocks: the transmitting one when true, the receiving
    // one otherwise.
    bool transmitter;
    // Null for the load-enable rows, which have no quadrant; otherwise it must equal the suffix
    // used when the quadrant cell was created.
    const char* quadrant_suffix;
};

// Each row is tried on its own, and a DPA input with no PLL driver on the given output port is
// skipped.
const FTK_LVDS_DR_PLL_LINK s_dr_pll_links[] = {
    {DB_IPORT_DPA_TX_FCLK, DB_OPORT_LVDSCLK, true, "~TXQUAD"},
    {DB_IPORT_DPA_TX_LOADEN, DB_OPORT_LOADEN, true, nullptr},
    {DB_IPORT_DPA_RX_FCLK, DB_OPORT_LVDSCLK, false, "~RXQUAD"},
    {DB_IPORT_DPA_RX_LOADEN, DB_OPORT_LOADEN, false, nullptr},
};

// Where a DPA's transmitting partner feeds its loopback, in the order it is looked for.
struct FTK_LVDS_DR_LOOPBACK_PATH {
    DB_OUTPUT_PORT_TYPE dpa_port;
    DB_INPUT_PORT_TYPE partner_port;
};

// The first row whose DPA output reaches a partner on the listed input wins; the
// LVDS_RX_LOOPBACK_IN fan-in is tried only after all three rows fail.
const FTK_LVDS_DR_LOOPBACK_PATH s_dr_loopback_paths[] = {
    {DB_OPORT_DPA_TX_LOOPBACK_OUT, DB_IPORT_DPA_TX_LOOPBACK_IN},
    {DB_OPORT_LVDS_RX_LOOPBACK_OUT0, DB_IPORT_LVDS_TX_LOOPBACK_IN0},
    {DB_OPORT_LVDS_RX_LOOPBACK_OUT1, DB_IPORT_LVDS_TX_LOOPBACK_IN1},
};

}  // namespace

// Uses the same atom-ID walk as the leaf-cell pass but acts only on FIFO and DPA atoms; other LVDS
// kinds get no links here.
void FTK_MODULE_LVDS_DR_MT_IMPL::link_channel_cells() {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "%s   ::link_channel_cells", m_family.class_name);
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr || !is_lvds_atom(atom, DEV_ELEMENT_INVALID)) continue;
        if (is_lvds_atom(atom, DEV_ELEMENT_IR_FIFO_USERDES)) {
            link_fifo_cell(atom_id, atom);
        } else if (is_lvds_atom(atom, DEV_ELEMENT_SERDES_DPA)) {
            // Mirtel devices have no DPA blocks and its module makes no DPA cells: the
            // atom is left unplaced for the placer to name.
            if (m_family.has_dpa_locations) link_dpa_cell(atom_id, atom);
        }
    }
}

// Maps an atom to its cell and returns that cell's IO_CLUSTER ancestor; io_cluster_text is the
// family-specific message shown when there is none. Returns null when either step fails.
FPP_CELL* FTK_MODULE_LVDS_DR_MT_IMPL::dpa_io_cluster_cell(CDB_ATOM_NODE* atom, const char* io_cluster_text) const {
    FPP_CELL* cell = m_fpp_design->get_cell_by_payload(atom->get_id());
    FTK_IE_UNLESS_TEXT(cell != NULL, "fifo_cell!=NULL  \"No associated FPP CELL for atom ID.\"");
    if (cell == nullptr) return nullptr;
    FPP_CELL* io_cluster_cell = cell->ancestor(m_io_cluster_symbol);
    FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL, io_cluster_text);
    return io_cluster_cell;
}

// Links are built in a fixed order: receive cluster, transmit cluster, PLL DPA clock, PLL LVDS
// outputs with quadrants, soft-CDR mux, then loopback. Any missing cell returns at once, so the
// later links of that DPA, loopback included, are not made.
void FTK_MODULE_LVDS_DR_MT_IMPL::link_dpa_cell(int atom_id, CDB_ATOM_NODE* atom) {
    FPP_CELL* dpa_cell = m_fpp_design->get_cell_by_payload(atom_id);
    FTK_IE_UNLESS_TEXT(dpa_cell != NULL, "dpa_cell!=NULL  \"No associated FPP CELL for DPA atom ID.\"");
    if (dpa_cell == nullptr) return;
    const FPP_SYMBOL dpa_type = get_fpp_symbol(DEV_ELEMENT_SERDES_DPA);
    const FPP_SYMBOL fifo_type = get_fpp_symbol(DEV_ELEMENT_IR_FIFO_USERDES);

    // The receive FIFO is the one whose DINFIFORX input is fed from the DPA's ULVDSIN output. In
    // test mode, when there is none, the atom driving DPA_DATAIN is used instead and its cluster
    // is linked.
    CDB_ATOM_NODE* rx_fifo = get_atom_via_oterm_iterm(atom->get_output_term_by_type(DB_OPORT_ULVDSIN, 0), DB_IPORT_DINFIFORX);
    if (rx_fifo != nullptr)
        FTK_IE_UNLESS_TEXT(rx_fifo->is_ir_fifo_userdes(), "fifo_atom->is_ir_fifo_userdes()");
    else if (m_test_mode)
        rx_fifo = get_atom_via_atom_iterm(atom, DB_IPORT_DPA_DATAIN);
    FPP_CELL* rx_io_cluster_cell = nullptr;
    if (rx_fifo != nullptr) {
        rx_io_cluster_cell = dpa_io_cluster_cell(rx_fifo, m_family.rx_io_cluster_text);
        if (rx_io_cluster_cell == nullptr) return;
        // Data flows from the DPA to the receive cluster and enters at the FIFO's DINFIFORX port
        // symbol, because the leaf-cell pass put the FIFO inside that cluster.
        FPP_LINK::create(dpa_cell, oport_enum_to_symbol(dpa_type, DB_OPORT_ULVDSIN, 0).second, rx_io_cluster_cell,
                         iport_enum_to_symbol(fifo_type, DB_IPORT_DINFIFORX, 0).second, s_dr_links_no_symbols);
    }

    // The transmit FIFO is the one whose write clock comes from the DPA's TX_LOCAL_FCLK output. In
    // test mode, when no such FIFO exists, the BUFFER_IN fan-out of DPA_TXOUT is used.
    CDB_ATOM_NODE* tx_fifo =
        get_atom_via_oterm_iterm(atom->get_output_term_by_type(DB_OPORT_TX_LOCAL_FCLK, 0), DB_IPORT_FIFO_WRITECLK);
    if (tx_fifo != nullptr)
        FTK_IE_UNLESS_TEXT(tx_fifo->is_ir_fifo_userdes(), "fifo_atom->is_ir_fifo_userdes()");
    else if (m_test_mode)
        tx_fifo = get_atom_via_oterm_iterm(atom->get_output_term_by_type(DB_OPORT_DPA_TXOUT, 0), DB_IPORT_BUFFER_IN);
    // Stays null when this side has no FIFO; link_quadrant_cells then skips the cluster link for
    // that side.
    FPP_CELL* tx_io_cluster_cell = nullptr;
    if (tx_fifo != nullptr) {
        tx_io_cluster_cell = dpa_io_cluster_cell(tx_fifo, m_family.tx_io_cluster_text);
        if (tx_io_cluster_cell == nullptr) return;
        // The direction is the reverse of the receive side: the cluster's FIFO TXOUT drives the
        // DPA's ULVDSOUT input.
        FPP_LINK::create(tx_io_cluster_cell, oport_enum_to_symbol(fifo_type, DB_OPORT_TXOUT, 0).second, dpa_cell,
                         iport_enum_to_symbol(dpa_type, DB_IPORT_DPA_ULVDSOUT, 0).second, s_dr_links_no_symbols);
    }

    // Both DPA clock inputs take the one output found on the first.
    CDB_ATOM_NODE* pll_dpa_output = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DPA_CLKIN, DB_OPORT_PHOUT);
    if (pll_dpa_output != nullptr) {
        FPP_CELL* pll_cell = m_fpp_design->get_cell_by_payload(pll_dpa_output->get_id());
        FTK_IE_UNLESS_TEXT(pll_cell != NULL, "pll_cell!=NULL  \"\"");
        if (pll_cell == nullptr) return;
        // The PLL-side port symbol comes from the port table of the PLL DPA output element, not
        // from the DPA's.
        const FPP_SYMBOL ph_out =
            oport_enum_to_symbol(get_fpp_symbol(DEV_ELEMENT_PLL_DPA_OUTPUT), DB_OPORT_PLL_DPA_PHOUT, 0).second;
        for (unsigned short index = 0; index < 2; ++index)
            FPP_LINK::create(pll_cell, ph_out, dpa_cell, iport_enum_to_symbol(dpa_type, DB_IPORT_DPA_CLKIN, index).second,
                             s_dr_links_no_symbols);
    }

    const FPP_SYMBOL pll_lvds_output_type = get_fpp_symbol(DEV_ELEMENT_PLL_LVDS_OUTPUT);
    // For example, the TX_FCLK row links the PLL's LVDSCLK output to the DPA's TX_FCLK input and
    // then ties in the ~TXQUAD quadrant with the transmit cluster; the load-enable rows make only
    // the direct link.
    for (const FTK_LVDS_DR_PLL_LINK& row : s_dr_pll_links) {
        CDB_ATOM_NODE* pll_atom = get_atom_via_atom_iterm_oterm(atom, row.dpa_port, row.pll_port);
        if (pll_atom == nullptr) continue;
        FPP_CELL* pll_cell = m_fpp_design->get_cell_by_payload(pll_atom->get_id());
        FTK_IE_UNLESS_TEXT(pll_cell != NULL, "pll_cell!=NULL  \"\"");
        // A PLL atom without a cell ends the whole method, not just this row.
        if (pll_cell == nullptr) return;
        FPP_LINK::create(pll_cell, oport_enum_to_symbol(pll_lvds_output_type, row.pll_port, 0).second, dpa_cell,
                         iport_enum_to_symbol(dpa_type, row.dpa_port, 0).second, s_dr_links_no_symbols);
        if (row.quadrant_suffix != nullptr)
            link_quadrant_cells(pll_cell, dpa_cell, row.transmitter ? tx_io_cluster_cell : rx_io_cluster_cell,
                                row.quadrant_suffix);
    }

    // Only a DPA whose soft-CDR flag is set drives a clock mux from DIVFWDCLK, and that mux must
    // already have a cell, which is fed on its m_inclk_symbol input.
    if (cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_SOFT_CDR, false)) {
        CDB_ATOM_NODE* pclk_mux_atom = get_atom_via_atom_oterm(atom, DB_OPORT_DPA_DIVFWDCLK);
        FTK_IE_UNLESS_TEXT(pclk_mux_atom != NULL,
                           "pclk_mux_atom!=NULL  \"DPA implementing soft-CDR does not drive a clock enable.\"");
        if (pclk_mux_atom == nullptr) return;
        FPP_CELL* pclk_mux_cell = m_fpp_design->get_cell_by_payload(pclk_mux_atom->get_id());
        FTK_IE_UNLESS_TEXT(pclk_mux_cell != NULL,
                           "pclk_mux_cell!=NULL  \"Unable to find existing clock enable for LVDS RX implementing "
                           "soft-CDR.\"");
        if (pclk_mux_cell == nullptr) return;
        FPP_LINK::create(dpa_cell, oport_enum_to_symbol(dpa_type, DB_OPORT_DPA_DIVFWDCLK, 0).second, pclk_mux_cell,
                         m_inclk_symbol, s_dr_links_no_symbols);
    }

    create_dpa_cell_loopback_link(atom);
}

// Links a receiving or transceiving DPA to the partner DPA on its loopback path. If the mode
// lookup fails, the mode keeps its TRANSMITTER default and nothing is linked.
void FTK_MODULE_LVDS_DR_MT_IMPL::create_dpa_cell_loopback_link(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS_TEXT(atom != NULL, "atom != NULL");
    if (atom == nullptr) return;
    YTL_ENUM_TYPE<CDB_ATOM_SERDES_DPA_MODE_ENUM> autil_dpa_mode(CDB_ATOM_SERDES_DPA_MODE_TRANSMITTER);
    FTK_IE_UNLESS_TEXT(cga_current_interface()->get_enum_data(atom, CGA_ENUM_SERDES_DPA_MODE, &autil_dpa_mode),
                       "cga_iface->get_enum_data(atom, CGA_ENUM_SERDES_DPA_MODE, &autil_dpa_mode)");
    const CDB_ATOM_SERDES_DPA_MODE_ENUM mode = autil_dpa_mode.get_value();
    if (mode != CDB_ATOM_SERDES_DPA_MODE_RECEIVER && mode != CDB_ATOM_SERDES_DPA_MODE_TRANSCEIVER) return;

    CDB_ATOM_NODE* dpa_tx_atom = nullptr;
    // Each row follows one of this DPA's loopback outputs to the partner's matching input, and the
    // search stops at the first partner found.
    for (const FTK_LVDS_DR_LOOPBACK_PATH& path : s_dr_loopback_paths) {
        dpa_tx_atom = get_atom_via_oterm_iterm(atom->get_output_term_by_type(path.dpa_port, 0), path.partner_port);
        if (dpa_tx_atom != nullptr) break;
    }
    if (dpa_tx_atom == nullptr) dpa_tx_atom = get_atom_via_atom_iterm(atom, DB_IPORT_LVDS_RX_LOOPBACK_IN);
    if (dpa_tx_atom == nullptr) return;
    FTK_IE_UNLESS_TEXT(dpa_tx_atom->is_serdes_dpa(), "dpa_tx_atom->is_serdes_dpa()");

    // Both ends are DPA cells of the leaf-cell pass; a missing one is reported, not followed.
    FPP_CELL* dpa_cell = m_fpp_design->get_cell_by_payload(atom->get_id());
    FPP_CELL* dpa_tx_cell = m_fpp_design->get_cell_by_payload(dpa_tx_atom->get_id());
    FTK_IE_UNLESS_TEXT(dpa_cell != NULL && dpa_tx_cell != NULL, "dpa_cell != NULL");
    if (dpa_cell == nullptr || dpa_tx_cell == nullptr) return;
    // The link always runs from this DPA's loopback output to the partner's loopback input,
    // whichever path found the partner.
    FPP_LINK::create(dpa_cell, m_loopback_out_symbol, dpa_tx_cell, m_loopback_in_symbol, s_dr_links_no_symbols);
}

// Only serializer FIFOs are linked on this family; bit-slip and other user-deserializer FIFOs get
// nothing here.
void FTK_MODULE_LVDS_DR::link_fifo_cell(int atom_id, CDB_ATOM_NODE* atom) {
    if (is_fifo_userdes_mode(atom, CDB_A_RB_FIFO_MODE_SER_MODE)) link_tx_cell(atom_id, atom);
}

// Relies on the leaf-cell pass having put the FIFO, through its input path, under an I/O cluster;
// the atom itself is not read.
void FTK_MODULE_LVDS_DR::link_tx_cell(int atom_id, CDB_ATOM_NODE*) {
    FPP_CELL* fifo_cell = m_fpp_design->get_cell_by_payload(atom_id);
    FTK_IE_UNLESS_TEXT(fifo_cell != NULL, "fifo_cell!=NULL  \"No associated FPP CELL for IR_FIFO_USERDES atom ID.\"");
    if (fifo_cell == nullptr) return;
    FPP_CELL* io_cluster_cell = fifo_cell->ancestor(m_io_cluster_symbol);
    FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL,
                       "io_cluster_cell!=NULL  \"IR_FIFO_USERDES FPP cell is not a child of IO_CLUSTER.\"");
    if (io_cluster_cell == nullptr) return;
    // The leaf-cell pass may have given the cluster the same requirement; the I/O
    // module's LVDS resource is constant, so a second copy asks nothing more.
    io_cluster_cell->add_requirement(FPP_REQUIREMENT(m_lvds_symbol, FPP_NULL, 1, 0));
}

// Does nothing unless quadrant cells were created. The quadrant is found by rebuilding its name as
// in create_dpa_cell, for example dpa0 plus ~RXQUAD. The PLL's LVDSCLK then feeds the quadrant,
// and the quadrant's fast clock feeds the cluster and the DPA.
void FTK_MODULE_LVDS_DR::link_quadrant_cells(FPP_CELL* pll_cell, FPP_CELL* dpa_cell, FPP_CELL* io_cluster_cell,
                                             const char* suffix) {
    if (!m_create_lvds_quadrant) return;
    FPP_CELL* lvds_quadrant_cell = get_cell_by_name(dpa_cell->name() + suffix);
    FTK_IE_UNLESS_TEXT(lvds_quadrant_cell != NULL,
                       "lvds_quadrant_cell!=NULL  \"No associated FPP cell given synthesized LVDS quadrant name.\"");
    if (lvds_quadrant_cell == nullptr) return;
    FPP_LINK::create(pll_cell, oport_enum_to_symbol(get_fpp_symbol(DEV_ELEMENT_PLL_LVDS_OUTPUT), DB_OPORT_LVDSCLK, 0).second,
                     lvds_quadrant_cell, m_lvds_quad_inclk_symbol, s_dr_links_no_symbols);
    // A side without its FIFO has no cluster to clock.
    if (io_cluster_cell != nullptr)
        FPP_LINK::create(lvds_quadrant_cell, m_lvds_quad_fclk_symbol, io_cluster_cell, m_lvds_fclk_symbol,
                         s_dr_links_no_symbols);
    // The transmitter's and the receiver's quadrant both drive the DPA's one fast clock.
    FPP_LINK::create_unless_exists(lvds_quadrant_cell, m_lvds_quad_fclk_symbol, dpa_cell, m_lvds_fclk_symbol,
                                   s_dr_links_no_symbols);
}

// Every user-deserializer FIFO, bit-slip and serializer alike, is linked to its PLL here.
void FTK_MODULE_LVDS_MT::link_fifo_cell(int atom_id, CDB_ATOM_NODE* atom) {
    if (is_fifo_userdes_mode(atom, s_any_userdes_fifo_mode)) link_tx_rx_cell(atom_id, atom);
}

// The PLL is the atom whose LVDSCLK output drives the FIFO's write clock; a missing PLL or PLL
// cell ends the method with no links made.
void FTK_MODULE_LVDS_MT::link_tx_rx_cell(int atom_id, CDB_ATOM_NODE* atom) {
    FPP_CELL* fifo_cell = m_fpp_design->get_cell_by_payload(atom_id);
    FTK_IE_UNLESS_TEXT(fifo_cell != NULL, "fifo_cell!=NULL  \"No associated FPP CELL for IR_FIFO_USERDES atom ID.\"");
    if (fifo_cell == nullptr) return;
    CDB_ATOM_NODE* pll_atom = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_FIFO_WRITECLK, DB_OPORT_LVDSCLK);
    FTK_IE_UNLESS_TEXT(pll_atom != NULL, "pll_atom!=NULL  \"Can't match LVDS TX atom's PLL LVDS output atom.\"");
    if (pll_atom == nullptr) return;
    FPP_CELL* pll_cell = m_fpp_design->get_cell_by_payload(pll_atom->get_id());
    FTK_IE_UNLESS_TEXT(pll_cell != NULL, "pll_cell!=NULL  \"\"");
    if (pll_cell == nullptr) return;
    const FPP_SYMBOL pll_lvds_output_type = get_fpp_symbol(DEV_ELEMENT_PLL_LVDS_OUTPUT);
    const FPP_SYMBOL fifo_type = get_fpp_symbol(DEV_ELEMENT_IR_FIFO_USERDES);
    // The load enable comes from the write clock's output.
    FPP_LINK::create(pll_cell, oport_enum_to_symbol(pll_lvds_output_type, DB_OPORT_LVDSCLK, 0).second, fifo_cell,
                     iport_enum_to_symbol(fifo_type, DB_IPORT_FIFO_WRITECLK, 0).second, s_dr_links_no_symbols);
    FPP_LINK::create(pll_cell, oport_enum_to_symbol(pll_lvds_output_type, DB_OPORT_LOADEN, 0).second, fifo_cell,
                     iport_enum_to_symbol(fifo_type, DB_IPORT_FIFO_LOADEN, 0).second, s_dr_links_no_symbols);
}
