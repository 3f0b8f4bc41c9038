// After placement: a PLL channel that holds the master clock generation block of a bonded
// group, while no transmit channel uses it, gets a copy of the nearest bonded transmit
// channel, so that the group's bonding chain has no gap there.
#include <climits>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

namespace {

// The master CGB's bonded clock output. find_slave_cgb_cells follows its fanout to reach the slave
// CGBs.
constexpr DB_OUTPUT_PORT_TYPE s_dummy_bonded_clock_output = static_cast<DB_OUTPUT_PORT_TYPE>(5800);
// Searched from the last row of bonded-clock inputs to the first.
constexpr DB_INPUT_PORT_TYPE s_dummy_bonded_clock_inputs[] = {
    static_cast<DB_INPUT_PORT_TYPE>(4776), static_cast<DB_INPUT_PORT_TYPE>(4775),
    static_cast<DB_INPUT_PORT_TYPE>(4774), static_cast<DB_INPUT_PORT_TYPE>(4773)};
// Serializer input that is cut on a copied serializer, so the dummy channel drives no data of its
// own.
constexpr DB_INPUT_PORT_TYPE s_dummy_serializer_data_input = static_cast<DB_INPUT_PORT_TYPE>(4459);
// Input that is tied to logical VCC on the copied 8G transmit PCS.
constexpr DB_INPUT_PORT_TYPE s_dummy_8g_pcs_tied_input = static_cast<DB_INPUT_PORT_TYPE>(4514);
// Input that is tied to logical VCC on the copied PLD-to-PCS interface.
constexpr DB_INPUT_PORT_TYPE s_dummy_pld_pcs_tied_input = static_cast<DB_INPUT_PORT_TYPE>(4847);

}  // namespace

// Walks every CGB location and finds masters with no transmit channel of their own. For each such
// master it clones the nearest placed slave's channel, then asks for a second placement so the
// copies get placed. It returns at once when the option is off.
void FTK_MODULE_HSSI::insert_dummy_channels() {
    if (!cfg_is_on("ftk_module_hssi_allow_dummy_channel_insertion", true)) return;
    // Counts calls across the whole process, so the debug lines and netlist dumps of each pass
    // carry their own number. The count advances only when insertion is enabled.
    static int s_number_of_calls = 0;
    const int n = ++s_number_of_calls;
    ftk_msg_debug("%s insert_dummy_channels begin(%d)", ftk_hssi_prefix.c_str(), n);
    FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    FTK_IE_UNLESS_TEXT(ftk_pp_util != NULL, "ftk_pp_util");
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_pp_util->get_amm_atom_mod_utility();
    FTK_IE_UNLESS_TEXT(amm_atom_mod_util != NULL, "amm_atom_mod_util");
    const bool dump = cfg_is_on("ftk_module_hssi_insert_dummy_channels_dump_netlist", false);
    if (dump) dump_netlist("hssi_before_insert_dummy_channels", n);

    const FPP_SYMBOL cgb_type = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    int inserted = 0;
    for (FPP_LOCATION* location : m_fpp_device->locations(cgb_type)) {
        const std::vector<FPP_LOCATION*> cgb_locations = location->descendants(cgb_type);
        // Exactly one CGB location must lie beneath each location visited. The cells used
        // afterwards are the ones held there.
        FTK_IE_UNLESS_TEXT(cgb_locations.size() == 1,
                           "Expect only one DEV_ELEMENT_HSSI_PMA_TX_CGB in a *_PLL_CHANNEL_CLUSTER");
        FPP_LOCATION* cgb_location = cgb_locations.front();
        const std::vector<FPP_CELL*> cells = cgb_location->get_cells();
        // An empty CGB location has no master and needs nothing.
        if (cells.empty()) continue;

        CDB_ATOM_NODE* master_atom = nullptr;
        bool has_pll_channel_cgb = false;
        bool has_tx_channel_cgb = false;
        // Sorts the cells held at this CGB location by their channel, checking CDR PLL channels
        // before LC PLL channels. The atom of the first PLL-channel cell becomes the master whose
        // inputs the copy will take. Any other ancestry is an internal error.
        for (FPP_CELL* cell : cells) {
            FPP_CELL* pll_channel = cell->ancestor(CDR_PLL_CHANNEL_CLUSTER);
            if (pll_channel == nullptr) pll_channel = cell->ancestor(LC_PLL_CHANNEL_CLUSTER);
            if (pll_channel != nullptr) {
                if (!has_pll_channel_cgb) master_atom = get_atom_from_fpp_cell(cell);
                has_pll_channel_cgb = true;
            } else if (cell->ancestor(HSSI_TX_CHANNEL_CLUSTER) != nullptr) {
                has_tx_channel_cgb = true;
            } else {
                FTK_IE("Expect CGB cell to have ancestor of type [CDR_PLL_CHANNEL_CLUSTER, LC_PLL_CHANNEL_CLUSTER, "
                       "HSSI_TX_CHANNEL_CLUSTER]");
            }
        }
        // Only a location used by a PLL channel and by no transmit channel goes on. If a transmit
        // channel's CGB already sits here, the bonding chain has no gap to fill.
        if (!has_pll_channel_cgb || has_tx_channel_cgb) continue;

        FPP_CELL* above_slave = nullptr;
        FPP_CELL* below_slave = nullptr;
        // The sentinels make the first positive or negative offset win, and each closer one then
        // replaces it. For example, slaves at y offsets +3, +1, -2 and -5 leave above at +1 and
        // below at -2.
        int above_distance = INT_MAX;
        int below_distance = INT_MIN;
        bool any_slave_placed = false;
        for (FPP_CELL* master_cell : cells) {
            FPP_LOCATION* master_location = master_cell->location();
            FTK_IE_UNLESS_TEXT(master_location->bbox() == cgb_location->bbox(),
                               "Expect master CGB to have the same location data");
            // A PLL channel whose CGB bonds no channel clocks only through its x1 path: it is
            // no bonded group's master and needs no dummy channel.
            const CELLS slaves = find_slave_cgb_cells(master_cell);
            for (FPP_CELL* slave : slaves) {
                // The slave search can return the master itself, which is not a neighbour.
                if (slave == master_cell) continue;
                FTK_IE_UNLESS_TEXT(slave->ancestor(HSSI_TX_CHANNEL_CLUSTER) != NULL,
                                   "Expect slave CGB to have a HSSI_TX_CHANNEL_CLUSTER ancestor");
                // After constraint propagation a slave may still be waiting for its place.
                const FPP_LOCATION* slave_location = slave->location();
                // An unplaced slave has no offset yet and is ignored.
                if (slave_location == nullptr) continue;
                any_slave_placed = true;
                FTK_IE_UNLESS_TEXT(slave_location->x() == master_location->x(),
                                   "Expect master and slave CGB to be on the same side of the FPGA");
                const int d = slave_location->y() - master_location->y();
                // Every placed slave has a nonzero offset, so it always lands above or below.
                FTK_IE_UNLESS_TEXT(d != 0, "Do not expected master and slave CGB to be colocated at this point in the flow");
                if (d > 0 && d < above_distance) {
                    above_distance = d;
                    above_slave = slave;
                } else if (d < 0 && d > below_distance) {
                    below_distance = d;
                    below_slave = slave;
                }
            }
        }
        // With no placed slave there is nothing to copy, including the x1-only case above. The
        // location is left for later.
        if (!any_slave_placed) continue;
        // Since any placed slave has a nonzero offset, at least one side is set here.
        FTK_IE_UNLESS_TEXT(above_slave != NULL || below_slave != NULL,
                           "Expect master CGB cell to have a slave CGB in a separate channel");
        FPP_CELL* above_channel = above_slave != nullptr ? above_slave->ancestor(HSSI_TX_CHANNEL_CLUSTER) : nullptr;
        FPP_CELL* below_channel = below_slave != nullptr ? below_slave->ancestor(HSSI_TX_CHANNEL_CLUSTER) : nullptr;
        FTK_IE_UNLESS_TEXT(above_channel != NULL || below_channel != NULL,
                           "Expect master CGB to have a slave CGB in a HSSI_TX_CHANNEL_CLUSTER");
        // The copy is built from the nearest slave channel, takes the master's inputs and is tied
        // to the master location's bounding box.
        duplicate_tx_channel_cluster(master_atom, cgb_location->bbox(), above_channel, below_channel,
                                     amm_atom_mod_util);
        ++inserted;
    }
    ftk_msg_debug("%s insert_dummy_channels end(%d) inserted %d channels", ftk_hssi_prefix.c_str(), n, inserted);
    // A second placement is requested only when a channel was added, so the new copies get places.
    // The after-dump is skipped when nothing changed.
    if (inserted > 0) {
        ftk_pp_util->request_second_placement();
        if (dump) dump_netlist("hssi_after_insert_dummy_channels", n);
    }
}

// Gathers, into one list, every CGB that one of the four bonded clock inputs receives from the
// master's bonded clock output.
FTK_MODULE_HSSI::CELLS FTK_MODULE_HSSI::find_slave_cgb_cells(const FPP_CELL* master_cgb_cell) const {
    const FPP_SYMBOL cgb_type = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    // Only the port part of the pair is used for the source. For each destination, both the cell
    // type and the port symbol are passed.
    const FPP_SYMBOL src_port = oport_enum_to_symbol(cgb_type, s_dummy_bonded_clock_output, 0).second;
    CELLS slaves;
    for (DB_INPUT_PORT_TYPE port : s_dummy_bonded_clock_inputs) {
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> dst = iport_enum_to_symbol(cgb_type, port, 0);
        // find_dst_cells takes a non-const cell; the master is only read.
        find_dst_cells(const_cast<FPP_CELL*>(master_cgb_cell), src_port, dst.first, dst.second, slaves);
    }
    return slaves;
}

// Clones the above channel when there is one, otherwise the below one. It rewires the copies and
// links the copied PCS into the control-plane bonding of its neighbours.
void FTK_MODULE_HSSI::duplicate_tx_channel_cluster(CDB_ATOM_NODE* master_atom, const FPP_BBOX& master_bbox,
                                                   FPP_CELL* above_channel, FPP_CELL* below_channel,
                                                   AMM_ATOM_MOD_UTILITY* atom_mod_util) {
    ftk_msg_debug("%s duplicating TX channel cluster", ftk_hssi_prefix.c_str());
    FPP_CELL* template_channel = above_channel != nullptr ? above_channel : below_channel;
    FTK_IE_UNLESS_TEXT(template_channel != NULL, "Cannot duplicate a NULL channel");
    const FPP_SYMBOL tx_buf_type = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_BUF);
    std::vector<CDB_ATOM_NODE*> atoms;
    for (FPP_CELL* fpp_cell : template_channel->descendants(FPP_NULL)) {
        FTK_IE_UNLESS(fpp_cell != NULL);
        const FPP_SYMBOL type = fpp_cell->type();
        // Pads, I/O buffers and the transmit buffer are left out, so the copy has no pin and
        // drives no output.
        if (type == IO_PAD || type == IO_INPUT_BUFFER || type == IO_OUTPUT_BUFFER || type == tx_buf_type) continue;
        if (CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(fpp_cell)) atoms.push_back(atom);
    }
    FTK_IE_UNLESS_TEXT(!atoms.empty(), "Empty channel cannot be duplicated");
    std::vector<CDB_ATOM_NODE*> copies;
    duplicate_atoms(atoms, std::vector<CDB_ATOM_NODE*>(), false, copies);
    FTK_IE_UNLESS_TEXT(!copies.empty(), "Channel just duplicated expected to have multiple atoms");

    CDB_ATOM_NODE* dummy_8g_pcs = nullptr;
    CDB_ATOM_NODE* dummy_10g_pcs = nullptr;
    for (CDB_ATOM_NODE* copy : copies) {
        const DEV_ELEMENT_ENUM element = copy->get_dev_element_enum();
        // Each copied CGB is recorded with the master's bounding box, keyed by atom id.
        if (element == DEV_ELEMENT_HSSI_PMA_TX_CGB) m_duplicated_atom_bboxes[static_cast<int>(copy->get_id())] = master_bbox;

        // The copy keeps only what it drives itself and its clocks; the CGB takes the
        // master's inputs below.
        std::vector<CDB_ATOM_ITERM*> cut;
        // Inputs to cut: all inputs of the copied CGB; the serializer data input; and any other
        // driven input whose source lies outside the copies and is not a clock port. Inputs driven
        // from within the copy set and clock inputs stay connected.
        for (CDB_ATOM_ITERM* iterm : copy->get_input_terms()) {
            if (element == DEV_ELEMENT_HSSI_PMA_TX_CGB) {
                cut.push_back(iterm);
            } else if (element == DEV_ELEMENT_HSSI_PMA_TX_SER && iterm->is_used_as(s_dummy_serializer_data_input)) {
                cut.push_back(iterm);
            } else if (iterm->get_source() != nullptr && !on_any_atom(iterm->get_source(), copies) &&
                       !is_input_clock_port(iterm->get_port_type())) {
                cut.push_back(iterm);
            }
        }
        // Cutting after the scan avoids changing the term list while it is being walked.
        for (CDB_ATOM_ITERM* iterm : cut) atom_mod_util->disconnect_iterm(iterm);

        switch (element) {
        case DEV_ELEMENT_HSSI_PMA_TX_CGB:
            // For each master input, the copied CGB gets a term at the same port and index. A
            // master input without a source passes on its ground or VCC tie, and a driven one has
            // its source copied; a failed copy is an internal error.
            for (const CDB_ATOM_ITERM* master_iterm : master_atom->get_input_terms()) {
                const DB_INPUT_PORT_TYPE port = master_iterm->get_port_type();
                const unsigned short index = master_iterm->get_literal_index();
                CDB_ATOM_ITERM* iterm = ftk_hssi_create_iterm(copy, port, index);
                if (master_iterm->get_source() == nullptr) {
                    if (master_iterm->is_logical_gnd()) iterm->set_logical_gnd();
                    if (master_iterm->is_logical_vcc()) iterm->set_logical_vcc();
                } else {
                    FTK_IE_UNLESS_TEXT(atom_mod_util->copy_iterm(master_iterm, copy, port, index),
                                       "Expect to copy master cgb fanin into slave cgb");
                }
            }
            break;
        case DEV_ELEMENT_HSSI_8G_TX_PCS:
            // A channel holds at most one 8G transmit PCS, and the one found is kept for bonding
            // below.
            FTK_IE_UNLESS_TEXT(dummy_8g_pcs == NULL, "Multiple HSSI_8G_TX_PCS atoms not expected in one channel");
            ftk_hssi_set_iterm_logical_vcc(copy, s_dummy_8g_pcs_tied_input, 0);
            dummy_8g_pcs = copy;
            break;
        case DEV_ELEMENT_HSSI_10G_TX_PCS:
            FTK_IE_UNLESS_TEXT(dummy_10g_pcs == NULL, "Multiple HSSI_10G_TX_PCS atoms not expected in one channel");
            dummy_10g_pcs = copy;
            break;
        case DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE:
            ftk_hssi_set_iterm_logical_vcc(copy, s_dummy_pld_pcs_tied_input, 0);
            break;
        case DEV_ELEMENT_HSSI_PMA_TX_SER:
            // Marks the copied serializer as a dummy channel in its CGA data.
            cga_current_interface()->set_int_data(copy, CGA_INT_HSSI_PMA_TX_SER_DUMMY_CHANNEL, 1);
            break;
        default:
            break;
        }
    }

    // Returns the neighbour channel's single PCS atom of the given type, or null when the channel
    // is null or has no such cell.
    const auto neighbour_pcs = [this](FPP_CELL* channel, DEV_ELEMENT_ENUM pcs_type) -> CDB_ATOM_NODE* {
        if (channel == nullptr) return nullptr;
        FPP_CELL* pcs_cell = get_single_descendant_cell(channel, dev_element_enum_to_symbol(pcs_type));
        return pcs_cell != nullptr ? get_atom_from_fpp_cell(pcs_cell) : nullptr;
    };
    if (dummy_8g_pcs != nullptr) {
        CDB_ATOM_NODE* above_pcs = neighbour_pcs(above_channel, DEV_ELEMENT_HSSI_8G_TX_PCS);
        CDB_ATOM_NODE* below_pcs = neighbour_pcs(below_channel, DEV_ELEMENT_HSSI_8G_TX_PCS);
        // Bonding ports are joined only when both neighbours have a PCS. The copy is set as
        // non-master whenever at least one neighbour has one; with neither, the copy is left as
        // duplicated.
        if (above_pcs != nullptr || below_pcs != nullptr) {
            if (above_pcs != nullptr && below_pcs != nullptr)
                connect_control_plane_bonding_ports(above_pcs, dummy_8g_pcs, below_pcs,
                                                    FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE, 4,
                                                    FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE, 4,
                                                    FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE, 4,
                                                    FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE, 4,
                                                    atom_mod_util);
            FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL().set_master(dummy_8g_pcs, false);
        }
    }
    if (dummy_10g_pcs != nullptr) {
        CDB_ATOM_NODE* above_pcs = neighbour_pcs(above_channel, DEV_ELEMENT_HSSI_10G_TX_PCS);
        CDB_ATOM_NODE* below_pcs = neighbour_pcs(below_channel, DEV_ELEMENT_HSSI_10G_TX_PCS);
        // The same rule as for the 8G PCS, using the 10G bundles and their counts.
        if (above_pcs != nullptr || below_pcs != nullptr) {
            if (above_pcs != nullptr && below_pcs != nullptr)
                connect_control_plane_bonding_ports(above_pcs, dummy_10g_pcs, below_pcs,
                                                    FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE, 3,
                                                    FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE, 3,
                                                    FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE, 3,
                                                    FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE, 3,
                                                    atom_mod_util);
            FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL().set_master(dummy_10g_pcs, false);
        }
    }
}
