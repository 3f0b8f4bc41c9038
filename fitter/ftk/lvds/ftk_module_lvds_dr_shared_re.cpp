// The routing elements between core and pads that a DPA block borrows for its data: their
// locations on the device side, and on the design side the cells that occupy them.
#include <cstdio>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/wys_info.h"
#include "host/dygr/dygr_blk_port_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

namespace {

// A DPA's input and output ports whose use claims an RE of the pads.
constexpr int s_dr_re_fifo_tx_data_port = 4874;
constexpr int s_dr_re_dpa_pair_tx_port = 3367;
constexpr int s_dr_re_dpa_neg_tx_port = 3364;
// Any one of these connected at index 0 yields a single positive-side transmit RE cell in
// create_io_re_cell_for_dpa.
constexpr int s_dr_re_dpa_pos_tx_ports[] = {423, 3369, 3373, 3361};
constexpr int s_dr_re_dpa_rx_port = 4598;

}  // namespace

// Each step clears and refills m_se_io_cluster_to_io_re_loc_map, so the core-to-io pass must
// finish its linking before the io-to-core pass. Afterwards the map holds only io-to-core REs.
void FTK_MODULE_LVDS_DR::create_special_dpa_io_shared_re_locations() {
    create_dpa_shared_core_to_io_re_locations();
    create_dpa_shared_io_to_core_re_locations();
}

// Only single-ended IO clusters that own at least one buffer of the given kind get an RE location.
// The map is cleared first, so positive_side_re sees only this scan's REs.
void FTK_MODULE_LVDS_DR::scan_se_io_clusters_for_re_locations(DEV_ELEMENT_ENUM buffer, bool core_to_io) {
    m_se_io_cluster_to_io_re_loc_map.clear();
    const FPP_SYMBOL buffer_type = get_fpp_symbol(buffer);
    const std::vector<FPP_LOCATION*> io_locs = m_fpp_device->locations(m_io_cluster_symbol);
    for (FPP_LOCATION* io_loc : io_locs) {
        if (io_loc->resource(m_se_io_symbol, FPP_NULL) == nullptr) continue;
        if (io_loc->children_of_type(buffer_type).empty()) continue;
        if (core_to_io)
            create_core_to_io_re_loc(io_loc);
        else
            create_io_to_core_re_loc(io_loc);
    }
}

// A single-ended cluster must own exactly one pad; any other count is an internal error.
FPP_LOCATION* FTK_MODULE_LVDS_DR::se_io_pad(FPP_LOCATION* io_loc) const {
    const std::vector<FPP_LOCATION*> pads = io_loc->children_of_type(get_fpp_symbol(DEV_ELEMENT_IO_PAD));
    FTK_IE_UNLESS_TEXT(pads.size() == 1, "children.size() == 1");
    return pads.front();
}

// The name is the type name followed by the coordinates; for example, x=12, y=3, z=1 gives
// <type>_X12_Y3_N1. When the cluster's pad is negative, the RE also gets a constant
// negative_resource of 1. The negative-side cells built in create_io_re_cells_in_cluster ask for
// that resource through their requirement.
void FTK_MODULE_LVDS_DR::add_se_io_re_location(FPP_LOCATION* io_loc, const FPP_SYMBOL& type,
                                               const FPP_SYMBOL& negative_resource, int x, int y, int z) {
    const std::string name = stl_sprintf("%s_X%d_Y%d_N%d", type.cname(), x, y, z);
    FPP_LOCATION* re_loc = create_location(type, name, true);
    re_loc->set_coordinates(x, y, z);
    io_loc->add_child(re_loc);
    if (se_io_pad(io_loc)->has_resource(m_negative_pad_symbol))
        re_loc->add_resource(FPP_RESOURCE::create_constant(negative_resource, FPP_NULL, 1), true);
    m_se_io_cluster_to_io_re_loc_map.emplace(io_loc, re_loc);
}

// The RE location takes the coordinates of the routing element feeding the output buffer's
// BUFFER_IN port, found from that port's first fanin.
void FTK_MODULE_LVDS_DR::create_core_to_io_re_loc(FPP_LOCATION* io_loc) {
    const std::vector<FPP_LOCATION*> obufs = io_loc->children_of_type(get_fpp_symbol(DEV_ELEMENT_IO_OUTPUT_BUFFER));
    FTK_IE_UNLESS_TEXT(obufs.size() == 1, "children.size() == 1");
    const unsigned int buffer_in_re =
        get_iport_re_gid_from_block_gid(get_gid_from_fpp_location(obufs.front()), DB_IPORT_BUFFER_IN);
    FTK_IE_UNLESS_TEXT(buffer_in_re != DEV_ILLEGAL_GLOBAL_ID,
                       "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect OBUF to have BUFFER_IN port.\"");
    // An output buffer fed from nowhere gives the DPA nothing to share.
    const unsigned int feeding_re = find_next_rgid_from_rgid_single_fanin(buffer_in_re);
    if (feeding_re == DEV_ILLEGAL_GLOBAL_ID) return;
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(feeding_re);
    FTK_IE_UNLESS_TEXT(re != NULL, "re!=NULL  \"DYGR_route_element missing from DYGR_route_info given an RE gid.\"");
    add_se_io_re_location(io_loc, m_core_to_io_re_symbol, m_negative_obuf_in_re_symbol, re->get_x(), re->get_y(),
                          re->get_z());
}

// Unlike the core-to-io case, the coordinates come from the input buffer's own placement block.
void FTK_MODULE_LVDS_DR::create_io_to_core_re_loc(FPP_LOCATION* io_loc) {
    const std::vector<FPP_LOCATION*> ibufs = io_loc->children_of_type(get_fpp_symbol(DEV_ELEMENT_IO_INPUT_BUFFER));
    FTK_IE_UNLESS_TEXT(ibufs.size() == 1, "children.size() == 1");
    const DYGR_PLACE_BLOCK* place_block = m_place_info->get_place_block(get_gid_from_fpp_location(ibufs.front()));
    FTK_IE_UNLESS(place_block != NULL);
    add_se_io_re_location(io_loc, m_io_to_core_re_symbol, m_negative_ibuf_out_re_symbol, place_block->get_x(),
                          place_block->get_y(), place_block->get_z());
}

// Matches input ports of the block's physical implementation that have the given port type and a
// valid element. Each match becomes a routing global id at the block's x, y, z and the port's base
// index. No match gives DEV_ILLEGAL_GLOBAL_ID, and a second match is an internal error listing
// both ids.
unsigned int FTK_MODULE_LVDS_DR::get_iport_re_gid_from_block_gid(unsigned int block_gid,
                                                                 DB_INPUT_PORT_TYPE port) const {
    FTK_IE_UNLESS_TEXT(block_gid != DEV_ILLEGAL_GLOBAL_ID, "Expect a valid block GID argument.");
    const DYGR_PLACE_BLOCK* block = nullptr;
    const DYGR_PHYS_IMPL_INFO* phys_impl = get_blk_phys_impl(block_gid, &block);
    DYGR_ROUTE_INFO* route_info = m_die_info->get_route_info();
    unsigned int result = DEV_ILLEGAL_GLOBAL_ID;
    bool matched = false;
    for (const DYGR_BLK_PORT_INFO& port_info : phys_impl->get_port_list()) {
        if (port_info.get_type() != DYGR_BLK_PORT_INFO::TYPE_INPUT) continue;
        if (port_info.get_port_type_index() != port) continue;
        if (port_info.get_element_enum() == DEV_ELEMENT_INVALID) continue;
        const unsigned int gid = route_info->get_global_id(port_info.get_element_enum(), block->get_x(), block->get_y(),
                                                           block->get_z(), port_info.get_element_base_index());
        if (!matched) {
            result = gid;
            matched = true;
            continue;
        }
        char condition[512];
        snprintf(condition, sizeof condition,
                 "MCF - More than one matching RE block for the GID=%u at X%dY%dZ%d, oport=%s (Found RE #1=%u, RE #2=%u",
                 block_gid, block->get_x(), block->get_y(), block->get_z(), port_info.get_identifier().c_str(), result,
                 gid);
        FTK_IE(condition);
    }
    return result;
}

// Only the first fanin is taken. An RE with no fanins yields DEV_ILLEGAL_GLOBAL_ID, which callers
// treat as unfed.
unsigned int FTK_MODULE_LVDS_DR::find_next_rgid_from_rgid_single_fanin(unsigned int rgid) {
    const DEV_GID_VECTOR& fanins = m_die_info->get_fanins(rgid);
    if (fanins.empty()) return DEV_ILLEGAL_GLOBAL_ID;
    const unsigned int child_rgid = fanins.front();
    FTK_IE_UNLESS_TEXT(child_rgid != DEV_ILLEGAL_GLOBAL_ID,
                       "child_rgid!=DEV_ILLEGAL_GLOBAL_ID  \"RE's child RE is invalid.\"");
    return child_rgid;
}

// Picks the pad of the pair that lacks the negative resource, then the single-ended cluster above
// that pad, and returns the RE the last scan recorded for that cluster. A missing entry is an
// internal error when required is set; otherwise the result is nullptr. pos_pad is filled before
// the lookup, so it is set even when nullptr is returned.
FPP_LOCATION* FTK_MODULE_LVDS_DR::positive_side_re(FPP_LOCATION* diff_loc, bool required,
                                                   FPP_LOCATION** pos_pad) const {
    const std::vector<FPP_LOCATION*> pads = diff_loc->children_of_type(get_fpp_symbol(DEV_ELEMENT_IO_PAD));
    FTK_IE_UNLESS_TEXT(pads.size() == 2, "children.size() == 2");
    FPP_LOCATION* pos_pad_loc = nullptr;
    for (FPP_LOCATION* pad : pads)
        if (!pad->has_resource(m_negative_pad_symbol)) pos_pad_loc = pad;
    FTK_IE_UNLESS(pos_pad_loc != NULL);
    const std::vector<FPP_LOCATION*> parent_locs = pos_pad_loc->parent_locations(m_io_cluster_symbol, FPP_NULL);
    FTK_IE_UNLESS(parent_locs.size() <= 2);
    FPP_LOCATION* pos_io_loc = nullptr;
    for (FPP_LOCATION* parent : parent_locs)
        if (parent->resource(m_se_io_symbol, FPP_NULL) != nullptr) pos_io_loc = parent;
    FTK_IE_UNLESS(pos_io_loc != NULL);
    if (pos_pad != nullptr) *pos_pad = pos_pad_loc;
    const auto map_query_iter = m_se_io_cluster_to_io_re_loc_map.find(pos_io_loc);
    if (map_query_iter == m_se_io_cluster_to_io_re_loc_map.end()) {
        FTK_IE_UNLESS_TEXT(!required, "map_query_iter != m_se_io_cluster_to_io_re_loc_map.end()");
        return nullptr;
    }
    return map_query_iter->second;
}

// The RE side reuses the node from port_node while the DPA side gets a new node. re_is_source
// decides which of the two drives the other.
void FTK_MODULE_LVDS_DR::link_re_with_dpa(FPP_LOCATION* re_loc, const FPP_SYMBOL& re_port, FPP_LOCATION* dpa_loc,
                                          const FPP_SYMBOL& dpa_port, bool re_is_source) {
    FPP_RR_NODE* re_node = port_node(re_loc, re_port);
    FPP_RR_NODE* dpa_node = FPP_RR_NODE::create(dpa_loc, dpa_port);
    if (re_is_source)
        re_node->add_fanout(dpa_node);
    else
        dpa_node->add_fanout(re_node);
}

// The cluster must own exactly one serializer FIFO. The DPA found from it can be null, and callers
// check for that.
FPP_LOCATION* FTK_MODULE_LVDS_DR::tx_fifo_dpa(FPP_LOCATION* diff_loc) {
    const std::vector<FPP_LOCATION*> fifos = diff_loc->children_of_type(get_fpp_symbol(DEV_ELEMENT_IR_FIFO_USERDES));
    FTK_IE_UNLESS_TEXT(fifos.size() == 1, "children.size() == 1");
    return get_dpa_from_tx_fifo(fifos.front());
}

// Works on each negative single-ended cluster that holds a core-to-io RE, examining the
// differential clusters above its pad. A true differential output is preferred over a pseudo one
// and adopts both REs. Only an LVDS true output links its positive RE to the DPA's txdata2. An
// LVDS differential input links its positive RE to txdata0 and its negative RE to txdata1.
void FTK_MODULE_LVDS_DR::create_dpa_shared_core_to_io_re_locations() {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR   ::create_dpa_shared_core_to_io_re_locations");
    scan_se_io_clusters_for_re_locations(DEV_ELEMENT_IO_OUTPUT_BUFFER, true);
    for (const auto& [se_io_loc, neg_re] : m_se_io_cluster_to_io_re_loc_map) {
        FPP_LOCATION* neg_pad = se_io_pad(se_io_loc);
        if (!neg_pad->has_resource(m_negative_pad_symbol)) continue;
        const std::vector<FPP_LOCATION*> parent_locs = neg_pad->parent_locations(m_io_cluster_symbol, FPP_NULL);
        FTK_IE_UNLESS(parent_locs.size() <= 2);
        FPP_LOCATION* out_loc = nullptr;
        FPP_LOCATION* in_loc = nullptr;
        FPP_LOCATION* pseudo_out_loc = nullptr;
        for (FPP_LOCATION* parent : parent_locs) {
            // Because of the else-if, a parent with both output and input resources is taken as
            // the output only; the pseudo check stands apart.
            if (parent->has_resource(m_diff_io_out_symbol))
                out_loc = parent;
            else if (parent->has_resource(m_diff_io_in_symbol))
                in_loc = parent;
            if (parent->has_resource(m_pseudo_diff_io_out_symbol)) pseudo_out_loc = parent;
        }
        FPP_LOCATION* diff_out = out_loc != nullptr ? out_loc : pseudo_out_loc;
        if (diff_out != nullptr) {
            FPP_LOCATION* pos_re = positive_side_re(diff_out, true, nullptr);
            diff_out->add_child(pos_re);
            diff_out->add_child(neg_re);
            if (diff_out->has_resource(m_lvds_symbol) && diff_out->has_resource(m_diff_io_out_symbol)) {
                if (FPP_LOCATION* dpa_loc = tx_fifo_dpa(diff_out))
                    link_re_with_dpa(pos_re, m_oport_io_re_out_symbol, dpa_loc, m_iport_dpa_txdata2_symbol, true);
            }
        }
        if (in_loc != nullptr && in_loc->has_resource(m_lvds_symbol)) {
            FPP_LOCATION* pos_pad = nullptr;
            FPP_LOCATION* pos_re = positive_side_re(in_loc, true, &pos_pad);
            FPP_LOCATION* dpa_loc = get_dpa_from_rx_pad(pos_pad);
            FTK_IE_UNLESS(dpa_loc != NULL);
            link_re_with_dpa(pos_re, m_oport_io_re_out_symbol, dpa_loc, m_iport_dpa_txdata0_symbol, true);
            link_re_with_dpa(neg_re, m_oport_io_re_out_symbol, dpa_loc, m_iport_dpa_txdata1_symbol, true);
        }
    }
}

// Mirrors the core-to-io pass for REs that feed the core. An input cluster adopts both REs and,
// when LVDS, drives them from the DPA's rxdata0 (positive) and rxdata1 (negative). An LVDS output
// cluster with a DPA drives the negative RE from rxdata3. Its positive RE, if one exists, is
// driven from rxdata2.
void FTK_MODULE_LVDS_DR::create_dpa_shared_io_to_core_re_locations() {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR   ::create_dpa_shared_output_re_locations");
    scan_se_io_clusters_for_re_locations(DEV_ELEMENT_IO_INPUT_BUFFER, false);
    for (const auto& [se_io_loc, neg_re] : m_se_io_cluster_to_io_re_loc_map) {
        FPP_LOCATION* neg_pad = se_io_pad(se_io_loc);
        if (!neg_pad->has_resource(m_negative_pad_symbol)) continue;
        const std::vector<FPP_LOCATION*> parent_locs = neg_pad->parent_locations(m_io_cluster_symbol, FPP_NULL);
        FTK_IE_UNLESS(parent_locs.size() <= 2);
        FPP_LOCATION* in_loc = nullptr;
        FPP_LOCATION* out_loc = nullptr;
        for (FPP_LOCATION* parent : parent_locs) {
            if (parent->has_resource(m_diff_io_in_symbol))
                in_loc = parent;
            else if (parent->has_resource(m_diff_io_out_symbol))
                out_loc = parent;
        }
        if (in_loc != nullptr) {
            FPP_LOCATION* pos_pad = nullptr;
            FPP_LOCATION* pos_re = positive_side_re(in_loc, true, &pos_pad);
            in_loc->add_child(pos_re);
            in_loc->add_child(neg_re);
            if (in_loc->has_resource(m_lvds_symbol)) {
                FPP_LOCATION* dpa_loc = get_dpa_from_rx_pad(pos_pad);
                FTK_IE_UNLESS(dpa_loc != NULL);
                link_re_with_dpa(neg_re, m_iport_io_re_in_symbol, dpa_loc, m_oport_dpa_rxdata1_symbol, false);
                link_re_with_dpa(pos_re, m_iport_io_re_in_symbol, dpa_loc, m_oport_dpa_rxdata0_symbol, false);
            }
        }
        if (out_loc != nullptr && out_loc->has_resource(m_lvds_symbol)) {
            FPP_LOCATION* dpa_loc = tx_fifo_dpa(out_loc);
            // Without a DPA there is nothing left to link for this cluster, so the loop moves on.
            if (dpa_loc == nullptr) continue;
            link_re_with_dpa(neg_re, m_iport_io_re_in_symbol, dpa_loc, m_oport_dpa_rxdata3_symbol, false);
            if (FPP_LOCATION* pos_re = positive_side_re(out_loc, false, nullptr))
                link_re_with_dpa(pos_re, m_iport_io_re_in_symbol, dpa_loc, m_oport_dpa_rxdata2_symbol, false);
        }
    }
}

// Ids run from 0 to the maximum inclusive, and gaps are skipped. Each atom takes at most one
// branch, checked in the order output buffer, input pad, DPA.
void FTK_MODULE_LVDS_DR::create_special_io_dpa_shared_re_cells() {
    ftk_msg_debug("%s create_special_io_dpa_shared_re_cells", m_family.prefix);
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr) continue;
        if (atom->is_io_obuf())
            create_io_re_cell_for_output_io(atom);
        else if (atom->is_io_pad() && atom->is_used_as_input())
            create_io_re_cell_for_input_io(atom);
        else if (atom->is_serdes_dpa())
            create_io_re_cell_for_dpa(atom);
    }
}

void FTK_MODULE_LVDS_DR::create_io_re_cell_for_output_io(CDB_ATOM_NODE* atom) {
    create_io_re_cells_in_cluster(atom, m_core_to_io_re_symbol, m_negative_obuf_in_re_symbol, true);
}

void FTK_MODULE_LVDS_DR::create_io_re_cell_for_input_io(CDB_ATOM_NODE* atom) {
    create_io_re_cells_in_cluster(atom, m_io_to_core_re_symbol, m_negative_ibuf_out_re_symbol, false);
}

// The width comes from the atom type's port map and must be positive. Returns the lowest connected
// index or -1; for example, width 4 with only index 2 connected gives 2.
int FTK_MODULE_LVDS_DR::first_connected_input_index(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    const int max_port_width = WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1).size;
    FTK_IE_UNLESS(max_port_width > 0);
    for (int index = 0; index < max_port_width; ++index)
        if (cdb_is_connected(atom->get_input_term_by_type(port, static_cast<unsigned short>(index)))) return index;
    return -1;
}

int FTK_MODULE_LVDS_DR::first_connected_output_index(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
    const int max_port_width = WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1).size;
    FTK_IE_UNLESS(max_port_width > 0);
    for (int index = 0; index < max_port_width; ++index)
        if (cdb_is_connected(atom->get_output_term_by_type(port, static_cast<unsigned short>(index)))) return index;
    return -1;
}

// Adds one RE cell for the positive pad and, when the cluster also holds a negative pad, one
// carrying negative_requirement. For an output buffer in an LVDS cluster, the cluster's single
// FIFO must have a connection on s_dr_re_fifo_tx_data_port, or no cell is made.
void FTK_MODULE_LVDS_DR::create_io_re_cells_in_cluster(CDB_ATOM_NODE* atom, const FPP_SYMBOL& type,
                                                       const FPP_SYMBOL& negative_requirement, bool lvds_test) {
    FTK_IE_UNLESS(atom != NULL);
    FPP_CELL* atom_cell = m_fpp_design->get_cell_by_payload(atom->get_id());
    FTK_IE_UNLESS(atom_cell != NULL);
    FPP_CELL* io_cluster_cell = atom_cell->ancestor(m_io_cluster_symbol);
    FTK_IE_UNLESS(io_cluster_cell != NULL);
    // Because of the else-if, an LVDS cluster reached from an output buffer is never checked for
    // JTAG or programming pads; all other clusters with those pads are skipped.
    if (lvds_test && io_cluster_cell->has_requirement(m_lvds_symbol)) {
        // A channel's buffer shares its RE only when the serializer really drives it.
        const std::vector<FPP_CELL*> fifo_cells = io_cluster_cell->descendants(get_fpp_symbol(DEV_ELEMENT_IR_FIFO_USERDES));
        FTK_IE_UNLESS(fifo_cells.size() == 1);
        CDB_ATOM_NODE* fifo_atom = get_atom_from_fpp_cell(fifo_cells.front());
        if (first_connected_input_index(fifo_atom, static_cast<DB_INPUT_PORT_TYPE>(s_dr_re_fifo_tx_data_port)) < 0)
            return;
    } else if (io_cluster_cell->has_requirement(m_jtag_pad_symbol) ||
               io_cluster_cell->has_requirement(m_programming_pad_symbol)) {
        return;
    }
    // A cluster that already has cells of this type is left alone, so another atom in the same
    // cluster adds no second set.
    if (!io_cluster_cell->descendants(type).empty()) return;

    const std::vector<FPP_CELL*> io_pads = io_cluster_cell->descendants(get_fpp_symbol(DEV_ELEMENT_IO_PAD));
    FTK_IE_UNLESS(io_pads.size() <= 2);
    CDB_ATOM_NODE* pad_atom = nullptr;
    CDB_ATOM_NODE* neg_pad_atom = nullptr;
    for (FPP_CELL* pad : io_pads) {
        if (pad->has_requirement(m_negative_pad_symbol))
            neg_pad_atom = get_atom_from_fpp_cell(pad);
        else
            pad_atom = get_atom_from_fpp_cell(pad);
    }
    FTK_IE_UNLESS(pad_atom != NULL);
    // Cells are named after the pad's hierarchy path; for example, path p gives p~<type>.
    FPP_CELL* pos_cell = create_cell(type, stl_sprintf("%s~%s", pad_atom->get_string_hpath(), type.cname()));
    io_cluster_cell->add_child(pos_cell);
    if (neg_pad_atom == nullptr) return;
    FPP_CELL* neg_cell = create_cell(type, stl_sprintf("%s~%s", neg_pad_atom->get_string_hpath(), type.cname()));
    neg_cell->add_requirement(FPP_REQUIREMENT(negative_requirement, FPP_NULL, 1, 0));
    io_cluster_cell->add_child(neg_cell);
}

// The name is path, separator, type and suffix; for example, path d, separator ~ and suffix 2 give
// d~<type>_2. A core-to-io RE drives dpa_port, and any other type is driven from dpa_port. The
// cell is only linked, never made a child of another cell.
void FTK_MODULE_LVDS_DR::create_dpa_re_cell(FPP_CELL* dpa_cell, CDB_ATOM_NODE* atom, const FPP_SYMBOL& type,
                                            const char* separator, int suffix, const FPP_SYMBOL& dpa_port) {
    const std::string name = stl_sprintf("%s%s%s_%d", atom->get_string_hpath(), separator, type.cname(), suffix);
    FPP_CELL* re_cell = create_cell(type, name);
    if (type == m_core_to_io_re_symbol)
        FPP_LINK::create(re_cell, m_oport_io_re_out_symbol, dpa_cell, dpa_port, std::vector<FPP_SYMBOL>());
    else
        FPP_LINK::create(dpa_cell, dpa_port, re_cell, m_iport_io_re_in_symbol, std::vector<FPP_SYMBOL>());
}

// On the transmit side, any connection on the pair port gives REs on txdata1 (suffix _1) and
// txdata2 (~2). Otherwise, a connected index 0 on the negative port gives a single RE on txdata1
// (~1). Separately, a connected positive port adds at most one txdata0 RE. On the receive side,
// any connection on the receive output gives REs on rxdata0 and rxdata1.
void FTK_MODULE_LVDS_DR::create_io_re_cell_for_dpa(CDB_ATOM_NODE* atom) {
    FPP_CELL* atom_cell = m_fpp_design->get_cell_by_payload(atom->get_id());
    FTK_IE_UNLESS(atom_cell != NULL);
    const bool pair_tx =
        first_connected_input_index(atom, static_cast<DB_INPUT_PORT_TYPE>(s_dr_re_dpa_pair_tx_port)) >= 0;
    if (pair_tx) {
        create_dpa_re_cell(atom_cell, atom, m_core_to_io_re_symbol, "_", 1, m_iport_dpa_txdata1_symbol);
        create_dpa_re_cell(atom_cell, atom, m_core_to_io_re_symbol, "~", 2, m_iport_dpa_txdata2_symbol);
    } else if (cdb_is_connected(atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(s_dr_re_dpa_neg_tx_port), 0))) {
        create_dpa_re_cell(atom_cell, atom, m_core_to_io_re_symbol, "~", 1, m_iport_dpa_txdata1_symbol);
    }
    for (int port : s_dr_re_dpa_pos_tx_ports) {
        if (!cdb_is_connected(atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0))) continue;
        create_dpa_re_cell(atom_cell, atom, m_core_to_io_re_symbol, "~", 0, m_iport_dpa_txdata0_symbol);
        // One txdata0 RE serves however many positive ports are connected.
        break;
    }
    if (first_connected_output_index(atom, static_cast<DB_OUTPUT_PORT_TYPE>(s_dr_re_dpa_rx_port)) < 0) return;
    create_dpa_re_cell(atom_cell, atom, m_io_to_core_re_symbol, "_", 0, m_oport_dpa_rxdata0_symbol);
    create_dpa_re_cell(atom_cell, atom, m_io_to_core_re_symbol, "_", 1, m_oport_dpa_rxdata1_symbol);
}
