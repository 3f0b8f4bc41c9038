// SNMM interface cells: atoms of different reconfiguration controllers keep off one
// location, and after placement each channel input follows its source into the index
// block of the physical channel, so that the atoms sharing a location can merge.
#include <climits>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_records.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

namespace {

// A triplet's three channels share each channel input: 90 index blocks, 27 a channel.
constexpr unsigned s_snmm_channels_per_triplet = 3;
constexpr unsigned s_snmm_index_blocks = 90;
constexpr unsigned s_snmm_index_blocks_per_channel = 27;

// The port's width on the atom's type; zero when the type lacks the port.
unsigned hssi_snmm_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    const WYS_INPUT_PORT_MAP_VALUE input_port_map = WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1);
    // A map value for another port means the type lacks this one, so the width is 0 and the
    // callers' width > 0 checks fail.
    return input_port_map.port_type_index == port ? input_port_map.size : 0;
}

}  // namespace

// Gives each SNMM cell an HSSI_SNMM_INTERFACE_GROUP requirement whose value is the symbol found
// for the atom's reconfiguration controller group id, with INT_MAX standing for no group. Every
// failure is an assertion, so the shown code returns true.
bool FTK_MODULE_HSSI::create_snmm_interface_requirements() {
    FTK_HSSI_RECONFIG_OP* reconfig_op = FTK_HSSI_RECONFIG_OP::get_op();
    FTK_IE_UNLESS(reconfig_op != NULL);
    const FPP_SYMBOL snmm_type = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_SNMM_INTERFACE);
    for (FPP_CELL* cell : m_fpp_design->get_cells(snmm_type)) {
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(atom != NULL);
        // An atom of no controller may share a location only with others of none.
        int reconfig_group_id = INT_MAX;
        if (const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group =
                reconfig_op->get_reconfig_controller_group_from_snmm_atom(atom->get_id())) {
            // The unsigned cast makes negative ids fail as well, and any id at INT_MAX or above
            // would collide with the no-group value.
            FTK_IE_UNLESS_TEXT(static_cast<unsigned>(group->get_id()) < static_cast<unsigned>(INT_MAX),
                               "reconfig_group_id < INT_MAX");
            reconfig_group_id = group->get_id();
        }
        FPP_SYMBOL group_symbol;
        FTK_MERGE_ATOM_GROUPS::find_symbol_for_group(&group_symbol, reconfig_group_id);
        cell->add_requirement(FPP_REQUIREMENT(HSSI_SNMM_INTERFACE_GROUP, group_symbol, 1, 0));
    }
    return true;
}

// Returns false at the first unplaced SNMM cell or the first rotated port with an unplaced source.
// Only when every SNMM cell passes does it go on to the reconfiguration-mapped cells.
bool FTK_MODULE_HSSI::check_if_all_snmm_related_cells_are_placed() const {
    const FPP_SYMBOL snmm_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_SNMM_INTERFACE);
    for (FPP_CELL* cell : m_fpp_design->get_cells(snmm_type)) {
        if (cell->location() == nullptr) return false;
        for (DB_INPUT_PORT_TYPE port : FTK_HSSI_SNMM_INTERFACE_ROTATED_PORTS)
            if (!check_if_snmm_channel_inputs_are_placed(cell, port)) return false;
    }
    return check_if_reconfig_mapped_cells_are_placed();
}

// Pinning a reference clock may place the SNMM cells in constraint propagation while
// their channels stay free: the mapping then waits for the pass that places those.
bool FTK_MODULE_HSSI::check_if_reconfig_mapped_cells_are_placed() const {
    const FTK_HSSI_RECONFIG_OP* reconfig_op = FTK_HSSI_RECONFIG_OP::get_op();
    // With no operation or no controller groups there is nothing to wait for.
    if (reconfig_op == nullptr || reconfig_op->get_controller_group_vec() == nullptr) return true;
    // A null cell counts as placed, and atom ids without an FPP cell are ignored; only an existing
    // cell with no location blocks.
    const auto placed = [this](const FTK_HSSI_RECONFIG_BASE_CELL* cell) {
        if (cell == nullptr) return true;
        for (unsigned atom_id : cell->get_atom_id_vec()) {
            const FPP_CELL* fpp_cell = m_fpp_design->get_cell_by_payload(atom_id);
            if (fpp_cell != nullptr && fpp_cell->location() == nullptr) return false;
        }
        return true;
    };
    for (const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller : *reconfig_op->get_controller_group_vec()) {
        if (controller == nullptr) continue;
        for (const auto& entry : controller->get_snmm_cell_groups()) {
            const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = entry.second;
            // A group blocks as soon as any one of its location, reference-clock or CGB cells is
            // unplaced.
            if (group != nullptr && !(placed(group->get_location_cell()) && placed(group->get_refclk_cell()) &&
                                      placed(group->get_cgb_cell())))
                return false;
        }
    }
    return true;
}

// Looks only at driven terms used as the port. It scans all of them with no early exit, and a
// source with no FPP cell counts the same as an unplaced one.
bool FTK_MODULE_HSSI::check_if_snmm_channel_inputs_are_placed(FPP_CELL* cell, DB_INPUT_PORT_TYPE port) const {
    const CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS(atom != NULL && atom->is_hssi_snmm_interface());
    bool placed = true;
    for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        if (iterm == nullptr || !iterm->is_used_as(port) || iterm->get_source() == nullptr) continue;
        const FPP_CELL* src_cell = m_fpp_design->get_cell_by_payload(iterm->get_source()->get_my_node()->get_id());
        if (src_cell == nullptr || src_cell->location() == nullptr) placed = false;
    }
    return placed;
}

// Returns the source's channel index within its triplet, or -1. In pad mode the first RX cluster
// ancestor is used, else the first TX one; the channel id of its first IO pad is reduced modulo
// num_channels, so 4 becomes 1 with three channels. Otherwise the PMA channel parent is tried
// before the PCS one.
int FTK_MODULE_HSSI::find_snmm_channel_id_for_location(FPP_LOCATION* location, int num_channels) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_use_pad_hssi_channel_id = cfg_is_on("ftk_module_hssi_snmm_use_pad_hssi_channel_id", false);
    static const DEV_ELEMENT_ENUM s_channel_types[] = {DEV_ELEMENT_HSSI_PMA_CHANNEL, DEV_ELEMENT_HSSI_PCS_CHANNEL};
    if (location == nullptr) return -1;
    if (s_use_pad_hssi_channel_id) {
        std::vector<FPP_LOCATION*> clusters = location->ancestors(HSSI_RX_CHANNEL_CLUSTER);
        if (clusters.empty()) clusters = location->ancestors(HSSI_TX_CHANNEL_CLUSTER);
        if (clusters.empty()) return -1;
        const std::vector<FPP_LOCATION*> pads = clusters.front()->descendants(IO_PAD);
        if (pads.empty()) return -1;
        const DEV_GLOBAL_ID pad_gid = get_gid_from_fpp_location(pads.front());
        FTK_IE_UNLESS(pad_gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_PAD* pad = m_pad_info->get_pad_by_global_id(pad_gid);
        FTK_IE_UNLESS(pad != NULL);
        if (!pad->is_valid_int_enum(DEV_PAD_INT_HSSI_CHANNEL_ID)) return -1;
        return pad->get_int_data(DEV_PAD_INT_HSSI_CHANNEL_ID) % num_channels;
    }
    const DEV_GLOBAL_ID gid = get_gid_from_fpp_location(location);
    FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    for (DEV_ELEMENT_ENUM channel_type : s_channel_types) {
        const DEV_GLOBAL_ID channel_gid = m_block_hierarchy_info->find_parent(gid, channel_type);
        if (channel_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        const DEV_GLOBAL_ID triplet_gid = m_block_hierarchy_info->get_parent(channel_gid);
        FTK_IE_UNLESS(triplet_gid != DEV_ILLEGAL_GLOBAL_ID);
        // The position among the triplet's channel blocks of this type only.
        int channel_id = 0;
        // The loop has no condition: it ends at the break on reaching the channel, and running
        // past the last sibling is an internal error.
        for (DEV_GLOBAL_ID child_gid = m_block_hierarchy_info->get_first_child(triplet_gid);;
             child_gid = m_block_hierarchy_info->get_next_sibling(child_gid)) {
            FTK_IE_UNLESS(child_gid != DEV_ILLEGAL_GLOBAL_ID);
            if (child_gid == channel_gid) break;
            // Only siblings of the same element type are counted, so with children PMA, PCS, PMA a
            // location under the second PMA gets 1.
            if (m_dev_die_info->get_element_desc(child_gid)->get_element_enum() == channel_type) ++channel_id;
        }
        // Returns for the first channel type with a parent, so a PCS parent is consulted only when
        // no PMA parent exists.
        return channel_id;
    }
    return -1;
}

// Moves each driven term of the port into the index range of its source's channel and keeps the
// offset within a stride. For example, width 180 with 90 blocks and 27 per channel gives stride
// 54; a term at 60 whose source is in channel 2 moves to 54*2 + 60%54 = 114.
void FTK_MODULE_HSSI::rotate_snmm_channel_input(FPP_CELL* cell, DB_INPUT_PORT_TYPE port, unsigned num_channels,
                                                unsigned max_blocks, unsigned blocks_per_channel) {
    CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS(atom != NULL && atom->is_hssi_snmm_interface());
    const unsigned max_port_width = hssi_snmm_port_width(atom, port);
    FTK_IE_UNLESS_TEXT(max_port_width > 0, "input_port_map != NULL && input_port_map->size > 0");
    // Divisibility makes the stride exact, so each channel's range starts on a block boundary.
    FTK_IE_UNLESS(max_port_width % max_blocks == 0);
    const unsigned stride = max_port_width / max_blocks * blocks_per_channel;
    // A move exchanges terms and so reorders the atom's list; each term is visited once.
    const CDB_ATOM_NODE::ITERM_VECTOR iterms = atom->get_input_terms();
    for (CDB_ATOM_ITERM* iterm : iterms) {
        if (iterm == nullptr || !iterm->is_used_as(port) || iterm->get_source() == nullptr) continue;
        FPP_CELL* src_cell = m_fpp_design->get_cell_by_payload(iterm->get_source()->get_my_node()->get_id());
        FTK_IE_UNLESS(src_cell != NULL);
        const int channel_id = find_snmm_channel_id_for_location(src_cell->location(), static_cast<int>(num_channels));
        // Sources with no channel id, including unplaced ones, keep their index.
        if (channel_id < 0) continue;
        const unsigned old_port_index = iterm->get_literal_index();
        const unsigned new_port_index = stride * static_cast<unsigned>(channel_id) + old_port_index % stride;
        FTK_IE_UNLESS(new_port_index < max_port_width);
        if (new_port_index == old_port_index) continue;
        move_single_iterm(atom, port, static_cast<uint16_t>(old_port_index), port,
                          static_cast<uint16_t>(new_port_index));
    }
}

void FTK_MODULE_HSSI::merge_snmm_channel_input(const std::vector<FPP_CELL*>& cells, DB_INPUT_PORT_TYPE port) {
    if (cells.empty()) return;
    AMM_ATOM_MOD_UTILITY* atom_mod_util = ftk_hssi_get_atom_mod_util();
    const CDB_ATOM_NODE* first_atom = get_atom_from_fpp_cell(cells.front());
    FTK_IE_UNLESS_TEXT(first_atom != NULL, "atom != NULL");
    const CDB_ATOM_TYPE atom_type = first_atom->get_atom_type();
    const unsigned max_port_width = hssi_snmm_port_width(first_atom, port);
    FTK_IE_UNLESS_TEXT(max_port_width > 0, "input_port_map != NULL && input_port_map->size > 0");

    // The last driven term met at an index is the one every atom copies.
    std::vector<CDB_ATOM_ITERM*> src_iterm_list(max_port_width, nullptr);
    for (FPP_CELL* cell : cells) {
        const CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS_TEXT(atom != NULL && atom_type == atom->get_atom_type(), "atom_type == atom->get_atom_type()");
        for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            if (iterm == nullptr || !iterm->is_used_as(port) || iterm->get_source() == nullptr) continue;
            // at() throws std::out_of_range for a literal index at or beyond the width, instead of
            // writing past the table.
            CDB_ATOM_ITERM*& entry = src_iterm_list.at(iterm->get_literal_index());
            // A second driver at an index is accepted only when it matches the first and sits at
            // the same location, and the later one then replaces it.
            if (entry != nullptr && !check_if_input_sources_are_similar_and_same_location(entry, iterm))
                FTK_IE("Multiple sources are mapped to the same input of an SNMM interface atom");
            entry = iterm;
        }
    }
    // Every undriven term at an index that has a collected driver is replaced by a copy of that
    // driver's connection, so all atoms at the location share the same sources.
    for (FPP_CELL* cell : cells) {
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
        std::vector<CDB_ATOM_ITERM*> atom_iterm_list(max_port_width, nullptr);
        for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            if (iterm == nullptr || !iterm->is_used_as(port) || iterm->get_source() != nullptr) continue;
            const unsigned iterm_index = iterm->get_literal_index();
            // Two undriven terms at one index on the same atom are an internal error.
            FTK_IE_UNLESS(atom_iterm_list.at(iterm_index) == NULL);
            atom_iterm_list.at(iterm_index) = iterm;
        }
        // Replacing a term reorders the atom's list; the table holds what to replace.
        for (unsigned index = 0; index < max_port_width; ++index) {
            if (atom_iterm_list[index] == nullptr || src_iterm_list[index] == nullptr) continue;
            AMM_CONNECTION connection;
            // get_connection fills the connection from the chosen driver's term; only dst_atom is
            // overwritten before reconnecting.
            FTK_IE_UNLESS(atom_mod_util->get_connection(src_iterm_list[index], connection));
            connection.dst_atom = atom;
            atom->delete_input_term(atom_iterm_list[index]);
            FTK_IE_UNLESS(atom_mod_util->connect_iterm(connection));
        }
    }
}

// For every SNMM location that holds cells, all cells are rotated on each rotated port before any
// merge. The merge matches terms by literal index, so it must see the rotated indices. The dump
// counter is shared by all calls and grows by two per call: the first call writes dumps 1 and 2,
// the second 3 and 4.
void FTK_MODULE_HSSI::fixup_netlist_for_snmm_interface() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_dump_netlist = cfg_is_on("ftk_module_hssi_fixup_snmm_interface_dump_netlist", false);
    static int s_number_of_dumps = 0;
    if (s_dump_netlist) dump_netlist("hssi_before_fixup_snmm_interface", ++s_number_of_dumps);
    const FPP_SYMBOL location_symbol = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_SNMM_INTERFACE);
    FTK_IE_UNLESS(location_symbol != FPP_NULL);
    for (FPP_LOCATION* location : m_fpp_device->locations(location_symbol)) {
        // A copy of the location's cell list.
        const std::vector<FPP_CELL*> cells = location->get_cells();
        if (cells.empty()) continue;
        for (FPP_CELL* cell : cells)
            for (DB_INPUT_PORT_TYPE port : FTK_HSSI_SNMM_INTERFACE_ROTATED_PORTS)
                rotate_snmm_channel_input(cell, port, s_snmm_channels_per_triplet, s_snmm_index_blocks,
                                          s_snmm_index_blocks_per_channel);
        for (DB_INPUT_PORT_TYPE port : FTK_HSSI_SNMM_INTERFACE_ROTATED_PORTS) merge_snmm_channel_input(cells, port);
    }
    if (s_dump_netlist) dump_netlist("hssi_after_fixup_snmm_interface", ++s_number_of_dumps);
}
