/*
 * Turns the netlist's LVDS atoms into FPP cells for the LVDS module. create_design first empties
 * the per-design maps. It stops when the clock module reports its design as not clustered.
 * Otherwise create_leaf_cells_from_netlist visits every atom id and makes channel cells for TX and
 * RX atoms, quadrant cells beside PLL LVDS outputs and cells for PLL DPA outputs;
 * link_channel_cells runs after that. Clock drivers noted while visiting channels wait in
 * m_lvds_clock_sources until every atom is seen, and those that are not PLL LVDS outputs then get
 * their own quadrants. DPA receivers record their data rate and their FFPLL_GROUP pairing, and the
 * module claims those groups with set_module.
 */
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "fitter/ftk/lvds/ftk_module_lvds_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// Reports false only when a placement util singleton exists, its clocks module is an
// FTK_MODULE_CLOCKS, and that module says its design is not clustered. A missing singleton or a
// clocks module of another type counts as clustered, so the LVDS design goes ahead.
bool ftk_lvds_clock_design_clustered() {
    // The singleton is fetched only after is_singleton_created confirms it, so this query does not
    // depend on one having been made.
    FTK_PERIPHERY_PLACEMENT_UTIL* util =
        FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created() ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton() : nullptr;
    const FTK_MODULE_CLOCKS* clocks =
        util != nullptr ? dynamic_cast<const FTK_MODULE_CLOCKS*>(util->get_clocks_module()) : nullptr;
    return clocks == nullptr || clocks->design_clustered();
}

}  // namespace

bool FTK_MODULE_LVDS::create_design() {
    ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS   ::create_design");
    // Cell-keyed records of an earlier design would meet this design's cells through
    // reused addresses.
    m_lvds_clock_sources.clear();
    m_rx_data_rates.clear();
    m_pll_group_rx_cells.clear();
    // The channels hang on the clock module's PLL clusters, which a clock design that failed
    // its netlist edits (their error posted) did not build.
    if (!ftk_lvds_clock_design_clustered()) {
        ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS      skipped: the clock design failed");
        return false;
    }
    // A false result, such as a DPA receiver without a data rate, does not stop linking:
    // link_channel_cells still runs over the cells that were made, and the false is returned
    // afterwards.
    const bool result = create_leaf_cells_from_netlist();
    link_channel_cells();
    ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS      %s-create_design", ftk_bool_str(result));
    return result;
}

bool FTK_MODULE_LVDS::create_leaf_cells_from_netlist() {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS   ::create_leaf_cells_from_netlist");
    bool result = true;
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    // The bound is inclusive, so the atom at max_atom_id is visited; ids with no atom give null
    // and are skipped.
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        // The call with DEV_ELEMENT_INVALID is the gate. An atom that passes it but matches none
        // of the three kinds below gets no cell and is only logged.
        if (atom == nullptr || !is_lvds_atom(atom, DEV_ELEMENT_INVALID)) continue;
        if (is_lvds_atom(atom, DEV_ELEMENT_LVDS_TX) || is_lvds_atom(atom, DEV_ELEMENT_LVDS_RX)) {
            // Every channel's driver must be recorded before create_non_pll_lvds_quad_cells runs
            // after the loop, because that method works from the finished set.
            collect_lvds_sourcing_info(atom_id, atom);
            // A failed channel marks the result false, but the loop continues, so every later atom
            // still gets its cell.
            if (!create_lvds_tx_or_rx_cell(atom_id, atom)) result = false;
        } else if (is_lvds_atom(atom, DEV_ELEMENT_PLL_LVDS_OUTPUT)) {
            create_lvds_quad_cell(atom_id, atom);
        } else if (is_lvds_atom(atom, DEV_ELEMENT_PLL_DPA_OUTPUT)) {
            create_pll_dpa_out_cell(atom_id, atom);
        }
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      %s  '%s'", atom_to_string(atom).c_str(),
                          get_atom_name(atom).c_str());
    }
    // Runs after the loop because it needs every channel's clock driver and every input buffer
    // cell already made.
    create_non_pll_lvds_quad_cells();
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      --create_leaf_cells_from_netlist");
    return result;
}

// Records the atom driving a channel's CLK0 input, keyed by its id, together with whether that
// driver is a PLL LVDS output; a channel with no CLK0 driver records nothing. Channels sharing one
// driver give the same id. create_non_pll_lvds_quad_cells looks the quadrant up by name first, so
// a repeat makes no second quadrant.
void FTK_MODULE_LVDS::collect_lvds_sourcing_info(int, CDB_ATOM_NODE* atom) {
    CDB_ATOM_NODE* driver = get_atom_via_atom_iterm(atom, DB_IPORT_CLK0);
    if (driver == nullptr) return;
    m_lvds_clock_sources.emplace(static_cast<int>(driver->get_id()),
                                 is_lvds_atom(driver, DEV_ELEMENT_PLL_LVDS_OUTPUT));
}

FPP_CELL* FTK_MODULE_LVDS::create_lvds_quadrant_cell(const std::string& name) {
    FPP_CELL* quadrant = create_cell(ftk_symbol("LVDS_QUADRANT"), name);
    FTK_IE_UNLESS_TEXT(quadrant != NULL,
                       "lvds_quadrant_cell!=NULL  \"Unable to create an LVDS_QUADRANT FPP cell.\"");
    return quadrant;
}

bool FTK_MODULE_LVDS::create_lvds_tx_or_rx_cell(int atom_id, CDB_ATOM_NODE* atom) {
    // Each atom id may own one cell; finding one already there is an internal error.
    FTK_IE_UNLESS_TEXT(m_fpp_design->get_cell_by_payload(atom_id) == nullptr, "cell==NULL");
    FPP_CELL* channel_cell = create_cell(get_fpp_symbol(atom->get_dev_element_enum()), atom);

    // In this mode each channel gets its own quadrant, named from the PLL LVDS output cell that
    // drives its CLK0 through LVDSCLK plus "~quadrant" and the channel's atom id. For example,
    // cell "pll_out" and atom 42 give "pll_out~quadrant42". Otherwise create_lvds_quad_cell makes
    // one quadrant per PLL LVDS output.
    if (m_pll_output_drives_two_clk_trees) {
        CDB_ATOM_NODE* source = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_CLK0, DB_OPORT_LVDSCLK);
        if (source != nullptr) {
            FPP_CELL* source_cell = m_fpp_design->get_cell_by_payload(source->get_id());
            FTK_IE_UNLESS_TEXT(source_cell != NULL,
                               "pll_lvds_out_cell!=NULL  \"No associated FPP CELL for PLL LVDS output atom ID.\"");
            const std::string name = source_cell->name() + "~quadrant" + std::to_string(atom_id);
            FTK_IE_UNLESS_TEXT(get_cell_by_name(name) == nullptr, "NULL == get_cell_by_name(lvds_quadrant_name)");
            create_lvds_quadrant_cell(name);
        }
    }

    // Only RX channels under m_es_dpa_restriction go further. Every other channel, and any RX that
    // does not use DPA, succeeds here with no rate or group recorded.
    if (!m_es_dpa_restriction || !atom->is_lvds_rx()) return true;
    const bool soft_cdr = cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_SOFT_CDR, false);
    const bool dpa = cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_USE_DPA, false);
    if (!dpa) return true;
    // A soft-CDR receiver is clocked from the driver of its DPACLKIN input through PHOUT; any
    // other DPA receiver is clocked from the driver of its CLK0 input through LVDSCLK.
    CDB_ATOM_NODE* source = soft_cdr ? get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DPACLKIN, DB_OPORT_PHOUT)
                                     : get_atom_via_atom_iterm_oterm(atom, DB_IPORT_CLK0, DB_OPORT_LVDSCLK);
    FTK_IE_UNLESS_TEXT(source != NULL, "source_pll_atom !=NULL");
    CDB_ATOM_NODE* rate_atom = source;
    // For a PLL LVDS output source, the rate is read from the atom driving its LVDS_COUNTER_IN
    // through DIVCLK; any other source is read directly.
    if (source->is_pll_lvds_output()) {
        rate_atom = get_atom_via_atom_iterm_oterm(source, DB_IPORT_LVDS_COUNTER_IN, DB_OPORT_DIVCLK);
        FTK_IE_UNLESS_TEXT(rate_atom != NULL, "counter_atom != NULL");
    }
    // The rate is optional in a design, and no rate would measure as the most permissive.
    BIG_TIME rate;
    const bool has_rate = cga_current_interface()->get_time_data(rate_atom, CGA_TIME_DATA_RATE, &rate);
    // Without a rate, an error naming both the receiver and the rate atom is posted with both
    // locations, and the method returns false. The cell and its PLL group pairing are still made.
    if (has_rate) {
        m_rx_data_rates.emplace(channel_cell, rate);
    } else {
        MSG_POST* error = MSG_FTK_MODULE_LVDS::E::DPA_RECEIVER_WITHOUT_DATA_RATE(get_atom_name(atom).c_str(),
                                                                                 get_atom_name(rate_atom).c_str());
        error->add_atom_location(atom->get_id(), atom->get_string_hpath());
        error->add_atom_location(rate_atom->get_id(), rate_atom->get_string_hpath());
        error->post();
    }
    FPP_CELL* source_cell = m_fpp_design->get_cell_by_payload(source->get_id());
    FTK_IE_UNLESS_TEXT(source_cell != NULL,
                       "source_pll_cell!=NULL  \"No associated FPP CELL for PLL LVDS output atom ID.\"");
    // The group is found by searching the source cell's ancestors; a source outside an FFPLL_GROUP
    // records no pairing.
    FPP_CELL* pll_group = source_cell->ancestor(ftk_symbol("FFPLL_GROUP"));
    if (pll_group != nullptr) m_pll_group_rx_cells.emplace(pll_group, channel_cell);
    return has_rate;
}

void FTK_MODULE_LVDS::create_lvds_quad_cell(int atom_id, CDB_ATOM_NODE*) {
    // Skipped in two-clock-tree mode, where create_lvds_tx_or_rx_cell has already given each
    // channel its own quadrant.
    if (m_pll_output_drives_two_clk_trees) return;
    FPP_CELL* pll_lvds_out_cell = m_fpp_design->get_cell_by_payload(atom_id);
    FTK_IE_UNLESS_TEXT(pll_lvds_out_cell != NULL,
                       "pll_lvds_out_cell!=NULL  \"FTK PLL module did not create LVDS output cell yet.\"");
    // One quadrant per PLL LVDS output, named from its cell plus "~quadrant" with no id, so
    // finding that name already taken is an internal error.
    const std::string name = pll_lvds_out_cell->name() + "~quadrant";
    FTK_IE_UNLESS_TEXT(get_cell_by_name(name) == nullptr, "NULL == get_cell_by_name(lvds_quadrant_name)");
    create_lvds_quadrant_cell(name);
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      [NON ATOM]  '%s'", name.c_str());
    FPP_CELL* parent = pll_lvds_out_cell->parent();
    // Only the direct parent is checked here, and only an FFPLL_GROUP parent is handed to this
    // module.
    if (m_es_dpa_restriction && parent != nullptr && parent->type() == ftk_symbol("FFPLL_GROUP"))
        parent->set_module(this);
}

void FTK_MODULE_LVDS::create_pll_dpa_out_cell(int atom_id, CDB_ATOM_NODE* atom) {
    // The PLL module's cell for the DPA output is reused when present; otherwise one is made here
    // and the gap is only logged.
    FPP_CELL* cell = m_fpp_design->get_cell_by_payload(atom_id);
    if (cell == nullptr) {
        cell = create_cell(get_fpp_symbol(atom->get_dev_element_enum()), atom);
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      WARNING: PLL module did not create DPA output cell yet.");
    }
    if (!m_es_dpa_restriction) return;
    // Unlike create_lvds_quad_cell, this searches every ancestor for the FFPLL_GROUP before
    // claiming it.
    FPP_CELL* pll_group = cell->ancestor(ftk_symbol("FFPLL_GROUP"));
    if (pll_group != nullptr) pll_group->set_module(this);
}

// Gives each CLK0 driver that is not a PLL LVDS output a quadrant named from its cell, "~quadrant"
// and its atom id. For example, driver 17 with cell "clk_in" gives "clk_in~quadrant17". It then
// links the buffer's parent cluster's buffer-out port to the quadrant's QUAD_CLK_IN.
void FTK_MODULE_LVDS::create_non_pll_lvds_quad_cells() {
    for (const auto& [source_id, is_pll_lvds_output] : m_lvds_clock_sources) {
        if (is_pll_lvds_output) continue;
        FPP_CELL* ibuf_cell = m_fpp_design->get_cell_by_payload(source_id);
        FTK_IE_UNLESS_TEXT(ibuf_cell != NULL, "ibuf_cell!=NULL  \"No INPUT BUFFER cell created\"");
        const std::string name = ibuf_cell->name() + "~quadrant" + std::to_string(source_id);
        FPP_CELL* quadrant = get_cell_by_name(name);
        // A quadrant already under that name is reused instead of being created again.
        if (quadrant == nullptr) quadrant = create_lvds_quadrant_cell(name);
        if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      [NON ATOM]  '%s'", name.c_str());
        // The link starts at the cluster holding the buffer, not at the buffer cell, so the buffer
        // must have a parent.
        FPP_CELL* io_cluster_cell = ibuf_cell->parent();
        FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL,
                           "io_cluster_cell!=NULL  \"Ibuf cell is not contained within an FPP parent.\"");
        FPP_LINK::create(io_cluster_cell, m_oport_bufferout_symbol, quadrant, ftk_symbol("QUAD_CLK_IN"),
                         std::vector<FPP_SYMBOL>());
    }
}

// Maps a device element to the symbol of its debug-string name; an invalid element or an empty
// name is an internal error.
FPP_SYMBOL FTK_MODULE_LVDS::get_fpp_symbol(DEV_ELEMENT_ENUM element) {
    FTK_IE_UNLESS_TEXT(element != DEV_ELEMENT_INVALID, "dev_element != DEV_ELEMENT_INVALID");
    const std::string element_name = dstr_get_debug_string(element);
    FTK_IE_UNLESS_TEXT(!element_name.empty(), "element_name!=NULL  \"\"");
    return ftk_symbol(element_name);
}

FPP_CELL* FTK_MODULE_LVDS::get_cell_by_name(const std::string& name) {
    return ftk_cell_by_name(m_fpp_design, name);
}
