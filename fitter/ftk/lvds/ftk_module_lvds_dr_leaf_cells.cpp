/*
 * Turns the netlist's LVDS atoms into placement cells and nests them under the I/O clusters that
 * own them. create_leaf_cells_from_netlist walks every atom ID, keeps the LVDS device elements and
 * hands each one to a creator for its kind. FIFO creation finds the receiving or transmitting I/O
 * cluster by following the atom's ports back to an input buffer or forward to an output buffer. It
 * then looks up that buffer's cell by atom ID, so a buffer without a cell leaves the FIFO
 * unparented. DPA creation may add per-side quadrant cells whose names the link pass later
 * rebuilds, and it records in m_has_dpa_cells that DPA cells were made.
 */
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// The input-path cell's name follows the I/O module's own input paths.
const char s_dr_leaf_input_path_suffix[] = " (IN Path)";

}  // namespace

// Atom IDs can be sparse, so every ID from 0 to get_max_atom_id() inclusive is tried and empty
// slots are skipped. The DPA flag is reset first so that it reflects only this pass.
void FTK_MODULE_LVDS_DR_MT_IMPL::create_leaf_cells_from_netlist() {
    const FTK_PROFILE_BIN bin(m_family.leaf_cells_title);
    ftk_msg_debug("%s create_leaf_cells_from_netlist", m_family.prefix);
    clear_dpa_cells();
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        // Passing DEV_ELEMENT_INVALID asks whether the atom is any LVDS element at all; only then
        // is its exact kind tested. LVDS kinds other than the four handled here fall through the
        // chain without a cell but are still traced.
        if (atom == nullptr || !is_lvds_atom(atom, DEV_ELEMENT_INVALID)) continue;
        if (is_lvds_atom(atom, DEV_ELEMENT_IR_FIFO_USERDES)) {
            create_fifo_cell(atom_id, atom);
        } else if (is_lvds_atom(atom, DEV_ELEMENT_SERDES_DPA)) {
            create_dpa_cell(atom_id, atom);
        } else if (is_lvds_atom(atom, DEV_ELEMENT_PLL_LVDS_OUTPUT)) {
            create_pll_lvds_output_cell(atom_id, atom);
        } else if (is_lvds_atom(atom, DEV_ELEMENT_PLL_DPA_OUTPUT)) {
            create_pll_dpa_output_cell(atom_id, atom);
        }
        // The per-atom trace is printed only when m_debug is set and only for families with DPA
        // locations.
        if (m_debug && m_family.has_dpa_locations)
            ftk_msg_debug(MSG_D_LEVEL_3, "%s      %s  '%s'", m_family.class_name, atom_to_string(atom).c_str(),
                          get_atom_name(atom).c_str());
    }
}

// DEV_ELEMENT_INVALID acts as a wildcard: the atom matches if its element is any entry of
// s_dr_lvds_dev_elements. Any other kind must match exactly. A null atom trips the internal-error
// check and then yields false.
bool FTK_MODULE_LVDS_DR_MT_IMPL::is_lvds_atom(CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM kind) const {
    FTK_IE_UNLESS_TEXT(atom != 0, "atom != 0");
    if (atom == nullptr) return false;
    const DEV_ELEMENT_ENUM atom_kind = atom->get_dev_element_enum();
    if (kind != DEV_ELEMENT_INVALID) return atom_kind == kind;
    for (DEV_ELEMENT_ENUM element : s_dr_lvds_dev_elements)
        if (atom_kind == element) return true;
    return false;
}

// Reads the atom's FIFO mode attribute; if the lookup fails, the value stays
// CDB_A_RB_FIFO_MODE_NONE after the check fires. The s_any_userdes_fifo_mode sentinel matches
// every mode from BSLIP_MODE to SER_MODE inclusive in enum order. It therefore accepts those two
// and whatever lies between them, while any other mode must match exactly.
bool FTK_MODULE_LVDS_DR_MT_IMPL::is_fifo_userdes_mode(CDB_ATOM_NODE* atom, CDB_A_RB_FIFO_MODE_ENUM mode) const {
    YTL_ENUM_TYPE<CDB_A_RB_FIFO_MODE_ENUM> autil_fifo_mode(CDB_A_RB_FIFO_MODE_NONE);
    FTK_IE_UNLESS_TEXT(
        cga_current_interface()->get_enum_data(atom, CGA_ENUM_A_RB_FIFO_MODE, &autil_fifo_mode),
        "::cga_current_interface()->get_enum_data(atom, CGA_ENUM_A_RB_FIFO_MODE, &autil_fifo_mode)");
    const CDB_A_RB_FIFO_MODE_ENUM value = autil_fifo_mode.get_value();
    if (mode == s_any_userdes_fifo_mode)
        return value >= CDB_A_RB_FIFO_MODE_BSLIP_MODE && value <= CDB_A_RB_FIFO_MODE_SER_MODE;
    return value == mode;
}

// Only user-deserializer FIFOs get a cell, and a cell already made for this atom ID is reused.
void FTK_MODULE_LVDS_DR_MT_IMPL::create_fifo_cell(int atom_id, CDB_ATOM_NODE* atom) {
    if (!is_fifo_userdes_mode(atom, s_any_userdes_fifo_mode)) return;
    FPP_CELL* fifo_cell = m_fpp_design->get_cell_by_payload(atom_id);
    if (fifo_cell == nullptr) fifo_cell = create_cell(get_fpp_symbol(atom->get_dev_element_enum()), atom);
    // The LVDS requirement, amount 1, is given to a cluster at most once, and only when the
    // cluster already asks for a differential input or output.
    const FPP_REQUIREMENT lvds(m_lvds_symbol, FPP_NULL, 1, 0);

    const bool bslip = is_fifo_userdes_mode(atom, CDB_A_RB_FIFO_MODE_BSLIP_MODE);
    // Bit-slip and serializer FIFOs are wrapped in an input-path cell that goes under the I/O
    // cluster. Bit-slip FIFOs find the receiving cluster through their input buffer, and
    // serializer FIFOs find the transmitting cluster through their output buffer.
    if (bslip || is_fifo_userdes_mode(atom, CDB_A_RB_FIFO_MODE_SER_MODE)) {
        // An input path already above the FIFO is reused, so a second pass does not stack another
        // wrapper.
        FPP_CELL* input_path = fifo_cell->ancestor(get_fpp_symbol(DEV_ELEMENT_IO_INPUT_PATH));
        if (input_path == nullptr) input_path = create_input_path_for_fifo(fifo_cell);
        FPP_CELL* io_cluster_cell =
            bslip ? get_rx_io_cluster_from_bslip_fifo(atom) : get_tx_io_cluster_from_serializer_fifo(atom);
        FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL, "io_cluster_cell != NULL");
        if (io_cluster_cell == nullptr || input_path == nullptr) return;
        io_cluster_cell->add_child(input_path);
        // For a transmitter, a pseudo-differential output counts as differential too.
        const bool differential = bslip ? io_cluster_cell->has_requirement(m_diff_io_in_symbol)
                                        : io_cluster_cell->has_requirement(m_diff_io_out_symbol) ||
                                              io_cluster_cell->has_requirement(m_pseudo_diff_io_out_symbol);
        if (!differential) return;
        if (!io_cluster_cell->has_requirement(m_lvds_symbol)) io_cluster_cell->add_requirement(lvds);
        return;
    }

    // The receiver's second FIFO sits in its cluster's bonded FIFO, straight under it.
    fifo_cell->add_requirement(FPP_REQUIREMENT(m_negative_fifo_symbol, FPP_NULL, 1, 0));
    // The partner is the atom on this FIFO's BSLIPIN input, and the cluster is resolved from that
    // partner with the bit-slip lookup.
    CDB_ATOM_NODE* bslip_atom = get_atom_via_atom_iterm(atom, DB_IPORT_BSLIPIN);
    FTK_IE_UNLESS_TEXT(bslip_atom != NULL, "bslip_atom != NULL");
    if (bslip_atom == nullptr) return;
    FPP_CELL* io_cluster_cell = get_rx_io_cluster_from_bslip_fifo(bslip_atom);
    FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL, "io_cluster_cell != NULL");
    // Unlike the bit-slip case, this FIFO goes straight under the cluster, without an input path,
    // and only when the cluster needs a differential input.
    if (io_cluster_cell == nullptr || !io_cluster_cell->has_requirement(m_diff_io_in_symbol)) return;
    io_cluster_cell->add_child(fifo_cell);
    if (!io_cluster_cell->has_requirement(m_lvds_symbol)) io_cluster_cell->add_requirement(lvds);
}

// Creates a new input-path cell named after the FIFO and makes the FIFO its child; for example, a
// FIFO cell named rx0 gets a parent named "rx0 (IN Path)". The caller still has to attach the
// returned cell to its cluster.
FPP_CELL* FTK_MODULE_LVDS_DR_MT_IMPL::create_input_path_for_fifo(FPP_CELL* fifo_cell) {
    FTK_IE_UNLESS_TEXT(fifo_cell != nullptr, "fifo_cell");
    if (fifo_cell == nullptr) return nullptr;
    FPP_CELL* input_path =
        create_cell(get_fpp_symbol(DEV_ELEMENT_IO_INPUT_PATH), fifo_cell->name() + s_dr_leaf_input_path_suffix);
    input_path->add_child(fifo_cell);
    return input_path;
}

// On families with DPA locations, the FIFO's DINFIFORX input is driven by a DPA whose DPA_DATAIN
// input is driven by the input buffer; otherwise the buffer drives DINFIFORX directly. The
// buffer's cell is found by atom ID and its IO_CLUSTER ancestor is returned, and each missing step
// returns null after an internal-error check.
FPP_CELL* FTK_MODULE_LVDS_DR_MT_IMPL::get_rx_io_cluster_from_bslip_fifo(CDB_ATOM_NODE* fifo_atom) {
    FTK_IE_UNLESS_TEXT(is_fifo_userdes_mode(fifo_atom, CDB_A_RB_FIFO_MODE_BSLIP_MODE),
                       "this->is_fifo_userdes_mode(atom, CDB_A_RB_FIFO_MODE_BSLIP_MODE)");
    CDB_ATOM_NODE* rx_ibuf = nullptr;
    if (m_family.has_dpa_locations) {
        // Dralen: the data reaches the FIFO through the DPA.
        CDB_ATOM_NODE* dpa_atom = get_atom_via_atom_iterm(fifo_atom, DB_IPORT_DINFIFORX);
        FTK_IE_UNLESS_TEXT(dpa_atom != NULL, "dpa_atom!=NULL  \"\"");
        if (dpa_atom == nullptr) return nullptr;
        rx_ibuf = get_atom_via_atom_iterm(dpa_atom, DB_IPORT_DPA_DATAIN);
    } else {
        rx_ibuf = get_atom_via_atom_iterm(fifo_atom, DB_IPORT_DINFIFORX);
    }
    FTK_IE_UNLESS_TEXT(rx_ibuf != NULL, "rx_ibuf!=NULL  \"\"");
    if (rx_ibuf == nullptr) return nullptr;
    FTK_IE_UNLESS_TEXT(rx_ibuf->is_io_ibuf(), "rx_ibuf->is_io_ibuf()");
    FPP_CELL* ibuf_cell = m_fpp_design->get_cell_by_payload(rx_ibuf->get_id());
    FTK_IE_UNLESS_TEXT(ibuf_cell != NULL, "ibuf_cell!=NULL  \"\"");
    if (ibuf_cell == nullptr) return nullptr;
    FPP_CELL* io_cluster_cell = ibuf_cell->ancestor(m_io_cluster_symbol);
    FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL, "io_cluster_cell!=NULL  \"\"");
    return io_cluster_cell;
}

// Starts from the FIFO's TXOUT output. On DPA families, if TXOUT feeds a DPA's ULVDSOUT input, the
// buffer is whatever that DPA's TXOUT drives, taken only when the DPA is a SERDES DPA. With no DPA
// in between, TXOUT must feed a buffer's IBUF_IN directly.
FPP_CELL* FTK_MODULE_LVDS_DR_MT_IMPL::get_tx_io_cluster_from_serializer_fifo(CDB_ATOM_NODE* fifo_atom) {
    CDB_ATOM_OTERM* txout = fifo_atom->get_output_term_by_type(DB_OPORT_TXOUT, 0);
    CDB_ATOM_NODE* tx_obuf = nullptr;
    if (m_family.has_dpa_locations) {
        CDB_ATOM_NODE* dpa_atom = get_atom_via_oterm_iterm(txout, DB_IPORT_DPA_ULVDSOUT);
        if (dpa_atom != nullptr) {
            if (dpa_atom->is_serdes_dpa()) tx_obuf = get_atom_via_atom_oterm(dpa_atom, DB_OPORT_DPA_TXOUT);
        } else {
            tx_obuf = get_atom_via_oterm_iterm(txout, DB_IPORT_IBUF_IN);
            FTK_IE_UNLESS_TEXT(tx_obuf != NULL, "lvds_atom!=NULL  \"\"");
        }
    } else {
        // Without DPA locations, the atom driven by TXOUT is tried first and the IBUF_IN fan-out
        // of the same term second.
        tx_obuf = get_atom_via_atom_oterm(fifo_atom, DB_OPORT_TXOUT);
        if (tx_obuf == nullptr) tx_obuf = get_atom_via_oterm_iterm(txout, DB_IPORT_IBUF_IN);
    }
    FTK_IE_UNLESS_TEXT(tx_obuf != NULL, "tx_obuf!=NULL  \"\"");
    if (tx_obuf == nullptr) return nullptr;
    // A pseudo-differential output atom is accepted as the output buffer as well.
    FTK_IE_UNLESS_TEXT(tx_obuf->is_io_obuf() || tx_obuf->is_pseudo_diff_out(),
                       "tx_obuf->is_io_obuf() || tx_obuf->is_pseudo_diff_out()");
    FPP_CELL* obuf_cell = m_fpp_design->get_cell_by_payload(tx_obuf->get_id());
    FTK_IE_UNLESS_TEXT(obuf_cell != NULL, "obuf_cell!=NULL  \"\"");
    if (obuf_cell == nullptr) return nullptr;
    FPP_CELL* io_cluster_cell = obuf_cell->ancestor(m_io_cluster_symbol);
    FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL, "io_cluster_cell!=NULL  \"\"");
    return io_cluster_cell;
}

// This cell is made here only when no cell carries this atom ID yet, and a debug note records that
// the PLL module had not made it.
void FTK_MODULE_LVDS_DR_MT_IMPL::create_pll_lvds_output_cell(int atom_id, CDB_ATOM_NODE* atom) {
    if (m_fpp_design->get_cell_by_payload(atom_id) != nullptr) return;
    create_cell(get_fpp_symbol(atom->get_dev_element_enum()), atom);
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "%s      WARNING: PLL module did not create LVDS output cell yet.",
                      m_family.class_name);
}

// Called at the start of each leaf-cell pass so that the flag reports only the DPA cells made by
// that pass.
void FTK_MODULE_LVDS_DR::clear_dpa_cells() { m_has_dpa_cells = false; }

// A DPA atom is expected to have no cell yet. With quadrant creation on, a quadrant cell is made
// for each side whose fast-clock input is driven by a PLL LVDSCLK output; a DPA named dpa0 with
// both clocks gets dpa0~TXQUAD and dpa0~RXQUAD. link_quadrant_cells later finds these cells by
// rebuilding the names, so the suffixes must match its table.
void FTK_MODULE_LVDS_DR::create_dpa_cell(int atom_id, CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS_TEXT(m_fpp_design->get_cell_by_payload(atom_id) == NULL, "cell == NULL");
    FPP_CELL* dpa_cell = create_cell(get_fpp_symbol(atom->get_dev_element_enum()), atom);
    if (m_create_lvds_quadrant && dpa_cell != nullptr) {
        struct QUADRANT {
            DB_INPUT_PORT_TYPE fast_clock;
            const char* suffix;
        };
        for (const QUADRANT& q : {QUADRANT{DB_IPORT_DPA_TX_FCLK, "~TXQUAD"}, QUADRANT{DB_IPORT_DPA_RX_FCLK, "~RXQUAD"}}) {
            if (get_atom_via_atom_iterm_oterm(atom, q.fast_clock, DB_OPORT_LVDSCLK) == nullptr) continue;
            const std::string lvds_quadrant_name = dpa_cell->name() + q.suffix;
            FTK_IE_UNLESS_TEXT(get_cell_by_name(lvds_quadrant_name) == NULL,
                               "this->get_cell_by_name(lvds_quadrant_name) == NULL");
            FPP_CELL* lvds_quadrant_cell = create_cell(m_lvds_quadrant_symbol, lvds_quadrant_name);
            FTK_IE_UNLESS_TEXT(lvds_quadrant_cell != NULL,
                               "lvds_quadrant_cell!=NULL  \"Unable to create an LVDS_QUADRANT FPP cell.\"");
        }
    }
    // Set even when no quadrant cell was made, because it records only that a DPA cell was
    // created.
    m_has_dpa_cells = true;
}

void FTK_MODULE_LVDS_DR::create_pll_dpa_output_cell(int atom_id, CDB_ATOM_NODE* atom) {
    if (m_fpp_design->get_cell_by_payload(atom_id) != nullptr) return;
    create_cell(get_fpp_symbol(atom->get_dev_element_enum()), atom);
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR      WARNING: PLL module did not create DPA output cell yet.");
}

// Name lookup over the whole FPP design, used to find quadrant cells by their synthesized names.
FPP_CELL* FTK_MODULE_LVDS_DR::get_cell_by_name(const std::string& name) {
    return ftk_cell_by_name(m_fpp_design, name);
}
