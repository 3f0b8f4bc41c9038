/*
 * Links the placer's LVDS cells from the atom database. link_channel_cells walks every atom id and
 * hands PLL LVDS outputs, transmitters and receivers to their own linkers. Each linker looks up
 * cells by payload id or by a synthesized "~quadrant" name and treats a missing one as an internal
 * error. Clock sources reach each channel's CLOCK0 through a quadrant cell, and each channel is
 * adopted into the I/O cluster holding its buffer. m_pll_output_drives_two_clk_trees chooses
 * between one shared quadrant per PLL output, fed from link_pll_lvds_output, and one quadrant per
 * channel, fed as that channel is linked.
 */
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

// Every link is made with an empty symbol list.
FPP_LINK* FTK_MODULE_LVDS::link_cells(FPP_CELL* src, const char* src_port, FPP_CELL* dst, const char* dst_port) {
    return FPP_LINK::create(src, ftk_symbol(src_port), dst, ftk_symbol(dst_port), std::vector<FPP_SYMBOL>());
}

// Besides making the channel a child, records a requirement for the channel's type on the cluster.
void FTK_MODULE_LVDS::adopt_channel(FPP_CELL* io_cluster_cell, FPP_CELL* channel_cell) {
    io_cluster_cell->add_child(channel_cell);
    io_cluster_cell->add_requirement(FPP_REQUIREMENT(channel_cell->type(), FPP_NULL, 1, 0));
}

void FTK_MODULE_LVDS::link_channel_cells() {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS   ::link_channel_cells");
    // Ids run from 0 to the maximum inclusive; ids with no atom, and atoms that are not LVDS, are
    // skipped.
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr || !is_lvds_atom(atom, DEV_ELEMENT_INVALID)) continue;
        // Checked in this order: PLL output, then transmitter, then receiver. An LVDS atom
        // matching none of them gets no links here.
        if (is_lvds_atom(atom, DEV_ELEMENT_PLL_LVDS_OUTPUT))
            link_pll_lvds_output(atom_id, atom);
        else if (is_lvds_atom(atom, DEV_ELEMENT_LVDS_TX))
            link_tx_cell(atom_id, atom);
        else if (is_lvds_atom(atom, DEV_ELEMENT_LVDS_RX))
            link_rx_cell(atom_id, atom);
    }
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      --link_channel_cells");
}

void FTK_MODULE_LVDS::link_pll_lvds_output(int atom_id, CDB_ATOM_NODE*) {
    // With per-channel quadrants, the TX and RX linkers make the PLL-to-quadrant link instead, so
    // nothing is done here.
    if (m_pll_output_drives_two_clk_trees) return;
    FPP_CELL* pll_lvds_out_cell = m_fpp_design->get_cell_by_payload(atom_id);
    FTK_IE_UNLESS_TEXT(pll_lvds_out_cell != NULL,
                       "pll_lvds_out_cell!=NULL  \"No associated FPP CELL for PLL LVDS output atom ID.\"");
    // The shared quadrant is named after the output: "<output name>~quadrant".
    FPP_CELL* quadrant = get_cell_by_name(pll_lvds_out_cell->name() + "~quadrant");
    FTK_IE_UNLESS_TEXT(quadrant != NULL,
                       "lvds_quadrant_cell!=NULL  \"No associated FPP cell given synthesized LVDS quadrant name.\"");
    link_cells(pll_lvds_out_cell, "LVDSCLK", quadrant, "QUAD_CLK_IN");
    FPP_CELL* fpll_cell = pll_lvds_out_cell->parent();
    FTK_IE_UNLESS_TEXT(fpll_cell != NULL, "fpll_cell!=NULL  \"No associated F-PLL FPP CELL for lvds quadrant\"");
    // Closes the feedback path from the quadrant back to the fractional PLL that parents the
    // output.
    link_cells(quadrant, "QUAD_FDBK_OUT", fpll_cell, "QUAD_FDBK_IN");
    if (m_debug) {
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      %s===%s", pll_lvds_out_cell->cname(), quadrant->cname());
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      %s===%s", fpll_cell->cname(), quadrant->cname());
    }
}

namespace {

// The quadrant of an external clock, named after its input buffer's cell.
FPP_CELL* ftk_lvds_links_external_quadrant(FTK_MODULE_LVDS* module, FPP_DESIGN* design, CDB_ATOM_NODE* clk_ibuf) {
    FPP_CELL* ibuf_cell = design->get_cell_by_payload(clk_ibuf->get_id());
    FTK_IE_UNLESS_TEXT(ibuf_cell != NULL, "ibuf_cell!=NULL  \"No INPUT BUFFER cell created\"");
    // The name carries the buffer atom's id; an input buffer cell "clk" with id 42 gives
    // "clk~quadrant42".
    return module->get_cell_by_name(ibuf_cell->name() + "~quadrant" + std::to_string(clk_ibuf->get_id()));
}

// Assertion text shared by the quadrant lookups below.
constexpr const char* s_ftk_lvds_links_no_quadrant =
    "lvds_quadrant_cell!=NULL  \"No associated FPP cell given synthesized LVDS quadrant name.\"";

}  // namespace

void FTK_MODULE_LVDS::link_tx_cell(int atom_id, CDB_ATOM_NODE* atom) {
    FPP_CELL* tx_cell = m_fpp_design->get_cell_by_payload(atom_id);
    FTK_IE_UNLESS_TEXT(tx_cell != NULL, "lvds_tx_cell!=NULL  \"No associated FPP CELL for LVDS TX atom ID.\"");
    // An externally clocked transmitter takes its clock from the quadrant of an input buffer
    // instead of a PLL output.
    const bool external_clock = cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_EXTERNAL_CLOCK, false);
    // The output buffer on DATAOUT decides the cluster. Without one, the transmitter is still
    // clocked but is adopted by no cluster.
    CDB_ATOM_NODE* obuf = get_atom_via_atom_oterm(atom, DB_OPORT_DATAOUT);
    FPP_CELL* io_cluster_cell = nullptr;
    if (obuf != nullptr) {
        FPP_CELL* obuf_cell = m_fpp_design->get_cell_by_payload(obuf->get_id());
        FTK_IE_UNLESS_TEXT(obuf_cell != NULL, "obuf_cell!=NULL  \"No associated FPP CELL for LVDS obuf atom ID.\"");
        io_cluster_cell = obuf_cell->parent();
        FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL, "io_cluster_cell!=NULL  \"LVDS obuf FPP cell has no parent.\"");
    }
    FPP_CELL* quadrant = nullptr;
    if (external_clock) {
        CDB_ATOM_NODE* clk_ibuf = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_CLK0, DB_OPORT_BUFFER_OUT);
        FTK_IE_UNLESS_TEXT(clk_ibuf != NULL,
                           "clk_ibuf_atom!=NULL  \"Unable to match lvds_rx_atom's driving external clock.\"");
        quadrant = ftk_lvds_links_external_quadrant(this, m_fpp_design, clk_ibuf);
        FTK_IE_UNLESS_TEXT(quadrant != NULL, "lvds_quadrant_cell");
    } else {
        CDB_ATOM_NODE* pll_lvds_out = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_CLK0, DB_OPORT_LVDSCLK);
        FTK_IE_UNLESS_TEXT(pll_lvds_out != NULL,
                           "pll_lvds_out_atom!=NULL  \"Can't match LVDS TX atom's PLL LVDS output atom.\"");
        FPP_CELL* pll_lvds_out_cell = m_fpp_design->get_cell_by_payload(pll_lvds_out->get_id());
        FTK_IE_UNLESS_TEXT(pll_lvds_out_cell != NULL,
                           "pll_lvds_out_cell!=NULL  \"No associated FPP CELL for PLL LVDS output atom ID.\"");
        if (m_pll_output_drives_two_clk_trees) {
            // The per-channel quadrant name ends in the channel's own atom id, so id 17 gives
            // "<output name>~quadrant17". Its input link is made here because link_pll_lvds_output
            // returns early in this mode.
            quadrant = get_cell_by_name(pll_lvds_out_cell->name() + "~quadrant" + std::to_string(atom_id));
            FTK_IE_UNLESS_TEXT(quadrant != NULL, s_ftk_lvds_links_no_quadrant);
            link_cells(pll_lvds_out_cell, "LVDSCLK", quadrant, "QUAD_CLK_IN");
        } else {
            // In shared mode, link_pll_lvds_output already linked this quadrant's input, so only
            // its output is linked below.
            quadrant = get_cell_by_name(pll_lvds_out_cell->name() + "~quadrant");
            FTK_IE_UNLESS_TEXT(quadrant != NULL, s_ftk_lvds_links_no_quadrant);
        }
    }
    link_cells(quadrant, "QUAD_CLK_OUT", tx_cell, "CLOCK0");
    if (io_cluster_cell != nullptr) adopt_channel(io_cluster_cell, tx_cell);
    // The debug trace is printed only when an output buffer was found.
    if (obuf != nullptr && m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      [[%s]]---%s---%s", quadrant->cname(),
                      atom_to_string(atom).c_str(), atom_to_string(obuf).c_str());
}

void FTK_MODULE_LVDS::link_rx_cell(int atom_id, CDB_ATOM_NODE* atom) {
    const bool soft_cdr = cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_SOFT_CDR, false);
    const bool dpa = cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_USE_DPA, false);
    const bool external_clock = cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_EXTERNAL_CLOCK, false);
    FPP_CELL* rx_cell = m_fpp_design->get_cell_by_payload(atom_id);
    FTK_IE_UNLESS_TEXT(rx_cell != NULL, "lvds_rx_cell!=NULL  \"Unable to find existing FPP LVDS RX cell.\"");
    // The input buffer on DATAIN decides the cluster, as the output buffer does for transmitters.
    CDB_ATOM_NODE* ibuf = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DATAIN, DB_OPORT_BUFFER_OUT);
    FPP_CELL* io_cluster_cell = nullptr;
    if (ibuf != nullptr) {
        FPP_CELL* ibuf_cell = m_fpp_design->get_cell_by_payload(ibuf->get_id());
        FTK_IE_UNLESS_TEXT(ibuf_cell != NULL,
                           "ibuf_cell!=NULL  \"Unable to find an existing FPP ibuf cell for an LVDS RX atom.\"");
        io_cluster_cell = ibuf_cell->parent();
        FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL,
                           "io_cluster_cell!=NULL  \"Ibuf cell is not contained within an FPP parent.\"");
    }
    const auto debug_pair = [this](CDB_ATOM_NODE* first, CDB_ATOM_NODE* second) {
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      %s---%s", atom_to_string(first).c_str(),
                          atom_to_string(second).c_str());
    };

    // A receiver fed over DPACLKIN from a PHOUT port is a DPA receiver. It is adopted here, and
    // both DPA clock inputs take the same PH_OUT source.
    CDB_ATOM_NODE* dpa_source = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DPACLKIN, DB_OPORT_PHOUT);
    if (dpa_source != nullptr) {
        FPP_CELL* dpa_source_cell = m_fpp_design->get_cell_by_payload(dpa_source->get_id());
        FTK_IE_UNLESS_TEXT(dpa_source_cell != NULL, "driving_pll_cell!=NULL  \"\"");
        if (io_cluster_cell != nullptr) {
            adopt_channel(io_cluster_cell, rx_cell);
            debug_pair(ibuf, atom);
        }
        link_cells(dpa_source_cell, "PH_OUT", rx_cell, "DPA_CLK_IN0");
        link_cells(dpa_source_cell, "PH_OUT", rx_cell, "DPA_CLK_IN1");
        debug_pair(dpa_source, atom);
    }

    FPP_CELL* quadrant = nullptr;
    if (external_clock) {
        CDB_ATOM_NODE* clk_ibuf = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_CLK0, DB_OPORT_BUFFER_OUT);
        FTK_IE_UNLESS_TEXT(clk_ibuf != NULL,
                           "clk_ibuf_atom!=NULL  \"Unable to match lvds_rx_atom's driving external clock.\"");
        quadrant = ftk_lvds_links_external_quadrant(this, m_fpp_design, clk_ibuf);
        FTK_IE_UNLESS_TEXT(quadrant != NULL, s_ftk_lvds_links_no_quadrant);
    } else if (soft_cdr) {
        CDB_ATOM_NODE* pclk_mux = get_atom_via_atom_oterm(atom, DB_OPORT_DIVFWDCLK);
        FTK_IE_UNLESS_TEXT(pclk_mux != NULL,
                           "pclk_mux_atom!=NULL  \"LVDS_RX implementing soft-CDR does not drive a clock enable.\"");
        FPP_CELL* pclk_mux_cell = m_fpp_design->get_cell_by_payload(pclk_mux->get_id());
        FTK_IE_UNLESS_TEXT(
            pclk_mux_cell != NULL,
            "pclk_mux_cell!=NULL  \"Unable to find existing clock enable for LVDS RX implementing soft-CDR.\"");
        link_cells(rx_cell, "DIVFWDCLK", pclk_mux_cell, "INCLK");
    } else {
        CDB_ATOM_NODE* pll_lvds_out = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_CLK0, DB_OPORT_LVDSCLK);
        FTK_IE_UNLESS_TEXT(pll_lvds_out != NULL,
                           "driving_pll_atom!=NULL  \"Unable to match lvds_rx_atom's driving PLL output atom.\"");
        FPP_CELL* pll_lvds_out_cell = m_fpp_design->get_cell_by_payload(pll_lvds_out->get_id());
        FTK_IE_UNLESS_TEXT(pll_lvds_out_cell != NULL, "driving_pll_cell!=NULL  \"\"");
        if (m_pll_output_drives_two_clk_trees) {
            quadrant = get_cell_by_name(pll_lvds_out_cell->name() + "~quadrant" + std::to_string(atom_id));
            FTK_IE_UNLESS_TEXT(quadrant != NULL, s_ftk_lvds_links_no_quadrant);
            link_cells(pll_lvds_out_cell, "LVDSCLK", quadrant, "QUAD_CLK_IN");
        } else {
            quadrant = get_cell_by_name(pll_lvds_out_cell->name() + "~quadrant");
            FTK_IE_UNLESS_TEXT(quadrant != NULL, s_ftk_lvds_links_no_quadrant);
        }
    }
    if (quadrant != nullptr) {
        if (io_cluster_cell != nullptr) {
            // A receiver already adopted on the DPA path must sit in this same cluster, so it is
            // not adopted twice.
            if (rx_cell->parent() != nullptr)
                FTK_IE_UNLESS_TEXT(rx_cell->parent() == io_cluster_cell, "lvds_rx_cell->parent() == io_cluster_cell");
            else
                adopt_channel(io_cluster_cell, rx_cell);
            debug_pair(ibuf, atom);
        }
        // For each receiver that has a quadrant, the quadrant output drives the receiver's CLOCK0,
        // as for transmitters.
        link_cells(quadrant, "QUAD_CLK_OUT", rx_cell, "CLOCK0");
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      [[%s]]---%s", quadrant->cname(),
                          atom_to_string(atom).c_str());
    }

    // Loopback is linked only from the receiver side, RX LOOPBACK_OUT to TX LOOPBACK_IN, so each
    // pair is linked once.
    if (is_lvds_atom_using_loopback(atom)) {
        CDB_ATOM_NODE* partner = get_associated_loopback_lvds_atom(atom);
        if (partner != nullptr && partner->is_lvds_tx()) {
            FPP_CELL* tx_cell = m_fpp_design->get_cell_by_payload(partner->get_id());
            FTK_IE_UNLESS_TEXT(tx_cell != NULL, "tx_cell != NULL");
            link_cells(rx_cell, "LOOPBACK_OUT", tx_cell, "LOOPBACK_IN");
        }
    }
    // Only clusters of DPA receivers are marked, which matches can_likely_place treating a cluster
    // whose receiver lacks DPA as an internal error.
    if (m_es_dpa_restriction && dpa && io_cluster_cell != nullptr) io_cluster_cell->set_module(this);
}

// A receiver uses loopback when either loopback output or its loopback input is connected, and a
// transmitter when either loopback input or its loopback output is connected. Any other atom gives
// false.
bool FTK_MODULE_LVDS::is_lvds_atom_using_loopback(const CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(atom != NULL);
    if (atom->is_lvds_rx()) {
        if (cdb_is_connected(atom->get_output_term_by_type(DB_OPORT_LVDS_RX_LOOPBACK_OUT0)) ||
            cdb_is_connected(atom->get_output_term_by_type(DB_OPORT_LVDS_RX_LOOPBACK_OUT1)))
            return true;
        return cdb_is_connected(atom->get_input_term_by_type(DB_IPORT_LVDS_RX_LOOPBACK_IN));
    }
    if (atom->is_lvds_tx()) {
        return cdb_is_connected(atom->get_input_term_by_type(DB_IPORT_LVDS_TX_LOOPBACK_IN0)) ||
               cdb_is_connected(atom->get_input_term_by_type(DB_IPORT_LVDS_TX_LOOPBACK_IN1)) ||
               cdb_is_connected(atom->get_output_term_by_type(DB_OPORT_LVDS_TX_LOOPBACK_OUT));
    }
    return false;
}

// Tries the loopback ports in a fixed order and returns the first partner of the opposite kind. It
// returns nullptr when none is found or the atom is neither receiver nor transmitter.
CDB_ATOM_NODE* FTK_MODULE_LVDS::get_associated_loopback_lvds_atom(CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(atom != NULL);
    const auto is_tx = [](CDB_ATOM_NODE* a) { return a != nullptr && a->is_lvds_tx(); };
    const auto is_rx = [](CDB_ATOM_NODE* a) { return a != nullptr && a->is_lvds_rx(); };
    if (atom->is_lvds_rx()) {
        CDB_ATOM_NODE* partner = get_atom_via_atom_oterm(atom, DB_OPORT_LVDS_RX_LOOPBACK_OUT0);
        if (is_tx(partner)) return partner;
        partner = get_atom_via_atom_oterm(atom, DB_OPORT_LVDS_RX_LOOPBACK_OUT1);
        if (is_tx(partner)) return partner;
        // Last, the receiver's loopback input is followed back to a transmitter's loopback output.
        partner = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_LVDS_RX_LOOPBACK_IN, DB_OPORT_LVDS_TX_LOOPBACK_OUT);
        return is_tx(partner) ? partner : nullptr;
    }
    if (atom->is_lvds_tx()) {
        CDB_ATOM_NODE* partner =
            get_atom_via_atom_iterm_oterm(atom, DB_IPORT_LVDS_TX_LOOPBACK_IN0, DB_OPORT_LVDS_RX_LOOPBACK_OUT0);
        if (is_rx(partner)) return partner;
        partner = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_LVDS_TX_LOOPBACK_IN1, DB_OPORT_LVDS_RX_LOOPBACK_OUT1);
        if (is_rx(partner)) return partner;
        // Last, the transmitter's loopback output is followed to the receiver it drives.
        partner = get_atom_via_atom_oterm(atom, DB_OPORT_LVDS_TX_LOOPBACK_OUT);
        return is_rx(partner) ? partner : nullptr;
    }
    return nullptr;
}
