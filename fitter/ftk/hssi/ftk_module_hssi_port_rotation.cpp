#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fitcc/fitcc_atom_mod_drc.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

constexpr DB_INPUT_PORT_TYPE PROT_PMA_AUX_CAL_CLK_PORTS[] = {static_cast<DB_INPUT_PORT_TYPE>(4692)};
constexpr DB_INPUT_PORT_TYPE PROT_PMA_AUX_REF_IQCLK_PORTS[] = {static_cast<DB_INPUT_PORT_TYPE>(4694)};

// The bundle-leading ports, in the order the bonded clock's patterns are tried.
constexpr DB_INPUT_PORT_TYPE PROT_BONDED_CLK_LEADS[] = {
    static_cast<DB_INPUT_PORT_TYPE>(4774), static_cast<DB_INPUT_PORT_TYPE>(4773),
    static_cast<DB_INPUT_PORT_TYPE>(4775), static_cast<DB_INPUT_PORT_TYPE>(4776)};

// One group of connection patterns of the clock input rotation: every listed input,
// each with the indexes below `index_count`.
struct PROT_INPUT_ROTATION_ROW {
    DEV_ELEMENT_ENUM src_element;
    int src_port;
    DEV_ELEMENT_ENUM dst_element;
    std::span<const DB_INPUT_PORT_TYPE> dst_ports;
    unsigned short index_count;
};

const PROT_INPUT_ROTATION_ROW PROT_INPUT_ROTATION_ROWS[] = {
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
     FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY, 1},
    {DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
     FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY, 1},
    {DEV_ELEMENT_CDR_PLL, DB_OPORT_CLKCDR, DEV_ELEMENT_HSSI_PMA_TX_CGB, FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY, 1},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, 5800, DEV_ELEMENT_HSSI_PMA_TX_CGB,
     PROT_BONDED_CLK_LEADS, 1},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY, 1},
    {DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY, 1},
    {DEV_ELEMENT_LC_PLL, 6981, DEV_ELEMENT_HSSI_PMA_TX_CGB, FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY, 1},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, DEV_ELEMENT_HSSI_PMA_AUX, PROT_PMA_AUX_CAL_CLK_PORTS, 1},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, DEV_ELEMENT_HSSI_PMA_AUX, PROT_PMA_AUX_REF_IQCLK_PORTS,
     FTK_HSSI_NUMBER_OF_REF_IQCLKS},
};

const DB_INPUT_PORT_TYPE* prot_bonded_clk_bundle(DB_INPUT_PORT_TYPE lead) {
    for (const auto& bundle : FTK_HSSI_BONDED_CLK_IPORTS)
        if (bundle[0] == lead) return bundle;
    return nullptr;
}

bool prot_is_bonded_clk_lead(DB_INPUT_PORT_TYPE port) {
    for (DB_INPUT_PORT_TYPE lead : PROT_BONDED_CLK_LEADS)
        if (lead == port) return true;
    return false;
}

const char* prot_wysiwyg_name(const CDB_ATOM_NODE* atom) {
    const char* name = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(),
                                                         static_cast<DEV_FAMILY_ENUM>(FTK_MODULE::get_family_code()));
    return name != nullptr ? name : "";
}

std::string prot_short_path(const CDB_ATOM_NODE* atom) {
    return atom->get_name() != nullptr ? atom->get_name()->get_short_hpath() : std::string();
}

// The routed link's nodes, checked to run from the source cluster to the destination one.
void prot_get_checked_route(const FPP_LINK& link, const FPP_CELL* src_parent_cell, const FPP_CELL* dst_parent_cell,
                            std::vector<FPP_RR_NODE*>& rr_nodes) {
    rr_nodes.clear();
    fpp_get_route(link, rr_nodes, nullptr);
    FTK_IE_UNLESS(rr_nodes.size() >= 2);
    FTK_IE_UNLESS_TEXT(rr_nodes.front()->location() == src_parent_cell->location(), "Incorrect Source location");
    FTK_IE_UNLESS_TEXT(rr_nodes.back()->location() == dst_parent_cell->location(), "Incorrect Dest location");
}

}  // namespace

void FTK_MODULE_HSSI::fixup_netlist_for_clock_input_rotation() {
    ftk_msg_debug("%s fixup_netlist_for_clock_input_rotation", ftk_hssi_prefix.c_str());
    for (const PROT_INPUT_ROTATION_ROW& row : PROT_INPUT_ROTATION_ROWS) {
        const auto src_port = static_cast<DB_OUTPUT_PORT_TYPE>(row.src_port);
        for (DB_INPUT_PORT_TYPE dst_port : row.dst_ports)
            for (unsigned short index = 0; index < row.index_count; ++index)
                fixup_netlist_based_on_routing(row.src_element, src_port, 0, row.dst_element, dst_port, index);
    }
    post_process_input_rotation_for_deferred_atoms();
    m_mapped_iports.clear();
    ftk_msg_debug("%s fixup_netlist_for_clock_input_rotation .. DONE", ftk_hssi_prefix.c_str());
}

void FTK_MODULE_HSSI::fixup_netlist_based_on_routing(DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
                                                     unsigned short src_port_index, DEV_ELEMENT_ENUM dst_dev_type,
                                                     DB_INPUT_PORT_TYPE dst_port_type,
                                                     unsigned short dst_port_index) {
    FTK_IE_UNLESS(src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    const FPP_SYMBOL src_blk_type = dev_element_enum_to_symbol(src_dev_type);
    const FPP_SYMBOL dst_blk_type = dev_element_enum_to_symbol(dst_dev_type);
    FTK_IE_UNLESS(src_blk_type != FPP_NULL);
    FTK_IE_UNLESS(dst_blk_type != FPP_NULL);

    std::vector<FPP_RR_NODE*> rr_nodes;
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != dst_blk_type) continue;
        CDB_ATOM_NODE* dst_atom = get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(dst_atom != NULL);
        CDB_ATOM_ITERM* dst_iterm = dst_atom->get_input_term_by_type(dst_port_type, dst_port_index);
        if (!cdb_is_connected(dst_iterm)) continue;
        CDB_ATOM_OTERM* src_oterm = dst_iterm->get_source();
        FTK_IE_UNLESS(src_oterm != NULL);
        CDB_ATOM_NODE* src_atom = src_oterm->get_my_node();
        FTK_IE_UNLESS(src_atom != NULL);
        if (src_atom->get_dev_element_enum() != src_dev_type || !src_oterm->is_used_as(src_port_type) ||
            src_oterm->get_literal_index() != src_port_index)
            continue;
        FPP_CELL* src_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(src_atom->get_id()));
        FTK_IE_UNLESS(src_cell != NULL);
        FTK_IE_UNLESS_TEXT(src_cell->type() == src_blk_type, "Incorrect Source type");

        const std::pair<FPP_SYMBOL, FPP_SYMBOL> src_parent_type_port_symbol_pair =
            oport_enum_to_symbol(src_blk_type, src_port_type, src_port_index);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> dst_parent_type_port_symbol_pair =
            iport_enum_to_symbol(dst_blk_type, dst_port_type, dst_port_index);
        FPP_CELL* src_parent_cell = src_cell->ancestor(src_parent_type_port_symbol_pair.first);
        FTK_IE_UNLESS(src_parent_cell != NULL);
        FPP_CELL* dst_parent_cell = cell->ancestor(dst_parent_type_port_symbol_pair.first);
        FTK_IE_UNLESS(dst_parent_cell != NULL);
        if (src_cell->location() == nullptr || src_parent_cell->location() == nullptr || cell->location() == nullptr ||
            dst_parent_cell->location() == nullptr)
            continue;

        for (const FPP_LINK& link : dst_parent_cell->links(dst_parent_type_port_symbol_pair.second)) {
            FTK_IE_UNLESS(link.dst() == dst_parent_cell && link.dst_port() == dst_parent_type_port_symbol_pair.second);
            // A counter's cell may stand in for another counter placed on the same block.
            const bool taken = link.src() == src_parent_cell ||
                               (src_parent_cell->type() == PLL_OUTPUT_COUNTER && link.src() != nullptr &&
                                link.src()->type() == src_parent_cell->type() &&
                                link.src()->location() == src_parent_cell->location());
            if (!taken || link.src_port() != src_parent_type_port_symbol_pair.second) continue;
            prot_get_checked_route(link, src_parent_cell, dst_parent_cell, rr_nodes);

            // A port node without an element of its own hangs behind the element that feeds it.
            DEV_GLOBAL_ID routed_re_gid = get_gid_from_fpp_rr_node(rr_nodes[rr_nodes.size() - 2]);
            if (routed_re_gid == DEV_ILLEGAL_GLOBAL_ID && rr_nodes[rr_nodes.size() - 2]->fanout().size() == 1 &&
                rr_nodes.size() > 2)
                routed_re_gid = get_gid_from_fpp_rr_node(rr_nodes[rr_nodes.size() - 3]);

            for (DEV_GLOBAL_ID dst_re_gid : m_die_info->get_fanouts(routed_re_gid)) {
                FTK_IE_UNLESS(dst_re_gid != DEV_ILLEGAL_GLOBAL_ID);
                const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(dst_re_gid);
                FTK_IE_UNLESS(re != NULL);
                const DEV_GLOBAL_ID blk_gid = m_place_info->get_global_id(dst_dev_type, re->get_x(), re->get_y(), re->get_z());
                if (blk_gid == DEV_ILLEGAL_GLOBAL_ID || !is_blk_input_re_dev_type(blk_gid, re->get_element_enum()) ||
                    m_fpp_device->location_by_payload(static_cast<int64_t>(blk_gid)) != cell->location())
                    continue;
                const std::pair<DB_INPUT_PORT_TYPE, unsigned short> routed_iport_index_pair =
                    input_re_gid_to_input_port_index_pair(blk_gid, dst_re_gid);
                FTK_IE_UNLESS(routed_iport_index_pair.first != DB_MAX_INPUT_PORT_TYPE);
                if (routed_iport_index_pair.first == dst_port_type && routed_iport_index_pair.second == dst_port_index) {
                    set_logical_to_physical_mapping(dst_atom, dst_port_type, dst_port_type);
                    continue;
                }
                rotate_iterms_to_routed_port(dst_atom, dst_port_type, dst_port_index, routed_iport_index_pair.first,
                                             routed_iport_index_pair.second);
                // The term has its input; another input of the block that the element also
                // drives would only move the selection away from it.
                break;
            }
        }
    }
}

void FTK_MODULE_HSSI::rotate_iterms_to_routed_port(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type,
                                                   unsigned short dst_port_index, DB_INPUT_PORT_TYPE routed_port_type,
                                                   unsigned short routed_port_index) {
    ftk_msg_debug("%s %s (Atom ID %d) %s needs its iterms rotated to match placement", ftk_hssi_prefix.c_str(),
                  prot_wysiwyg_name(dst_atom), static_cast<int>(dst_atom->get_id()),
                  prot_short_path(dst_atom).c_str());
    const FITCC_ATOM_MOD_DRC* drc = m_fitcc_design->get_env()->get_atom_mod_drc();
    FTK_IE_UNLESS_TEXT(drc->atom_mod_allowed_for_operation(static_cast<int>(dst_atom->get_id()),
                                                           AMM_ATOM_MOD_OP_CHANGE_ATOM, nullptr, 0, nullptr, false),
                       "YIC preventing fixup of incorrect netlist");
    ftk_hssi_indent_up();
    if (!prot_is_bonded_clk_lead(dst_port_type)) {
        ftk_msg_debug("%s rotate iterm from %s %d --> %s %d", ftk_hssi_prefix.c_str(),
                      DB_INPUT_PORT_TYPE_STRING[dst_port_type], static_cast<int>(dst_port_index),
                      DB_INPUT_PORT_TYPE_STRING[routed_port_type], static_cast<int>(routed_port_index));
        move_single_iterm(dst_atom, dst_port_type, dst_port_index, routed_port_type, routed_port_index);
    } else {
        FTK_IE_UNLESS_TEXT(dst_port_index == 0 && routed_port_index == 0, "No support for fixup of bus ports");
        const DB_INPUT_PORT_TYPE* from_bundle = prot_bonded_clk_bundle(dst_port_type);
        const DB_INPUT_PORT_TYPE* to_bundle = prot_bonded_clk_bundle(routed_port_type);
        // The bundles move whole; a routed input that leads none has nowhere to go.
        FTK_IE_UNLESS(from_bundle != NULL && to_bundle != NULL);
        for (int k = 0; k < FTK_HSSI_BONDED_CLK_COLUMNS; ++k) {
            ftk_msg_debug("%s rotate iterm from %s %d --> %s %d", ftk_hssi_prefix.c_str(),
                          DB_INPUT_PORT_TYPE_STRING[from_bundle[k]], static_cast<int>(dst_port_index),
                          DB_INPUT_PORT_TYPE_STRING[to_bundle[k]], static_cast<int>(routed_port_index));
            move_bundle_iterm(dst_atom, from_bundle[k], to_bundle[k]);
        }
    }
    ftk_hssi_indent_dn();
    fixup_atom_parameters_for_iterm_rotation(dst_atom, dst_port_type, routed_port_type);
    set_logical_to_physical_mapping(dst_atom, dst_port_type, routed_port_type);
    m_fitcc_design->get_env()->indicate_that_atom_netlist_is_modified(dst_atom->get_id());
}

void FTK_MODULE_HSSI::post_process_input_rotation_for_deferred_atoms() {
    for (const auto& [atom_id, swaps] : m_deferred_iterm_swaps) {
        CDB_ATOM_NODE* atom = atom_node_from_id(atom_id);
        FTK_IE_UNLESS(atom != NULL);
        const ITERM_SWAP_VECTOR existing = swaps;
        ftk_msg_debug("Currently un-buffering the following atom  = %s, it has a total of %d swaps",
                      prot_short_path(atom).c_str(), static_cast<int>(existing.size()));
        ITERM_SWAP_VECTOR sorted;
        create_sorted_swaps(existing, sorted);
        // The selection is read from the recorded swaps while the terms still sit where
        // the user put them.
        fixup_parameters_for_deferred_atoms(atom, existing);
        commit_sorted_swaps(sorted, atom);
    }
    m_deferred_iterm_swaps.clear();
}

void FTK_MODULE_HSSI::fixup_netlist_for_output_port_rotation() {
    fixup_netlist_based_on_routing_for_output_port_rotation(FTK_HSSI_IQTXRX_SOURCE_ARRAY,
                                                            FTK_HSSI_IQTXRX_DESTINATION_ARRAY);
    if (m_enable_hssi_to_clkbuf)
        fixup_netlist_based_on_routing_for_output_port_rotation(FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY,
                                                                FTK_HSSI_TO_CLKBUF_DESTINATION_ARRAY);
}

void FTK_MODULE_HSSI::fixup_netlist_based_on_routing_for_output_port_rotation(
    std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> srcs, std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dsts) {
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : srcs) {
        const FTK_HSSI_OUTPUT_ROTATION_INFO* group = ftk_hssi_find_output_rotation_info(src);
        if (group == nullptr) continue;
        for (unsigned i = 0; i < group->count; ++i) {
            const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& member = group->entries[i];
            for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& dst : dsts)
                fixup_netlist_based_on_routing_for_output_port_rotation(member.element, member.port, member.index,
                                                                        dst.element, dst.port, dst.index);
        }
    }
}

void FTK_MODULE_HSSI::fixup_netlist_based_on_routing_for_output_port_rotation(
    DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
    DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index) {
    FTK_IE_UNLESS(src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    const FPP_SYMBOL src_blk_type = dev_element_enum_to_symbol(src_dev_type);
    const FPP_SYMBOL dst_blk_type = dev_element_enum_to_symbol(dst_dev_type);
    FTK_IE_UNLESS(src_blk_type != FPP_NULL);
    FTK_IE_UNLESS(dst_blk_type != FPP_NULL);

    std::vector<FPP_LINK> links;
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        if (cell->type() != dst_blk_type) continue;
        CDB_ATOM_NODE* dst_atom = get_atom_from_fpp_cell(cell);
        if (dst_atom == nullptr) continue;
        CDB_ATOM_ITERM* dst_iterm = dst_atom->get_input_term_by_type(dst_port_type, dst_port_index);
        if (dst_iterm == nullptr || dst_iterm->get_source() == nullptr) continue;
        CDB_ATOM_OTERM* src_oterm = dst_iterm->get_source();
        CDB_ATOM_NODE* src_atom = src_oterm->get_my_node();
        FTK_IE_UNLESS(src_atom != NULL);
        if (src_atom->get_dev_element_enum() != src_dev_type || !src_oterm->is_used_as(src_port_type) ||
            src_oterm->get_literal_index() != src_port_index)
            continue;
        FPP_CELL* src_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(src_atom->get_id()));
        FTK_IE_UNLESS(src_cell != NULL);
        FTK_IE_UNLESS_TEXT(src_cell->type() == src_blk_type, "Incorrect Source type");

        const std::pair<FPP_SYMBOL, FPP_SYMBOL> src_parent_type_port_symbol_pair =
            oport_enum_to_symbol(src_blk_type, src_port_type, src_port_index);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> dst_parent_type_port_symbol_pair =
            iport_enum_to_symbol(dst_blk_type, dst_port_type, dst_port_index);
        FPP_CELL* src_parent_cell = src_cell->ancestor(src_parent_type_port_symbol_pair.first);
        FPP_CELL* dst_parent_cell = cell->ancestor(dst_parent_type_port_symbol_pair.first);
        FTK_IE_UNLESS(src_parent_cell != NULL && dst_parent_cell != NULL);
        if (src_cell->location() == nullptr || src_parent_cell->location() == nullptr || cell->location() == nullptr ||
            dst_parent_cell->location() == nullptr)
            continue;

        links = dst_parent_cell->links(dst_parent_type_port_symbol_pair.second);
        if (links.empty() && get_gid_from_fpp_location(cell->location()) != DEV_ILLEGAL_GLOBAL_ID) {
            // The placer may have linked the other rotatable input of a reference-clock select.
            for (const FTK_HSSI_INPUT_PORT_INDEX& input : FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO) {
                const FPP_SYMBOL port = iport_enum_to_symbol(dst_blk_type, input.port, input.index).second;
                for (const FPP_LINK& link : dst_parent_cell->links(port)) links.push_back(link);
            }
        }
        fixup_netlist_for_link_routing_in_output_port_rotation(links, src_atom, src_parent_cell,
                                                               src_parent_type_port_symbol_pair.second, src_port_type,
                                                               src_port_index, dst_parent_cell, dst_iterm);
    }
}

void FTK_MODULE_HSSI::fixup_netlist_for_link_routing_in_output_port_rotation(
    const std::vector<FPP_LINK>& links, CDB_ATOM_NODE* src_atom, FPP_CELL* src_parent_cell,
    const FPP_SYMBOL& src_port_symbol, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
    FPP_CELL* dst_parent_cell, CDB_ATOM_ITERM* dst_iterm) {
    std::vector<FPP_RR_NODE*> rr_nodes;
    for (const FPP_LINK& link : links) {
        if (link.src() != src_parent_cell || link.src_port() != src_port_symbol) continue;
        prot_get_checked_route(link, src_parent_cell, dst_parent_cell, rr_nodes);
        // The element just outside the source cluster's port.
        const DEV_GLOBAL_ID routed_re_gid = get_gid_from_fpp_rr_node(rr_nodes[1]);
        if (routed_re_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        FPP_LOCATION* blk_location = find_descendant_location_with_re_as_port(
            src_parent_cell->location(), DYGR_BLK_PORT_INFO::TYPE_OUTPUT, routed_re_gid);
        if (blk_location == nullptr) continue;
        const std::pair<DB_OUTPUT_PORT_TYPE, unsigned short> routed_oport_index_pair =
            output_re_gid_to_output_port_index_pair(get_gid_from_fpp_location(blk_location), routed_re_gid);
        FTK_IE_UNLESS(routed_oport_index_pair.first != DB_MAX_OUTPUT_PORT_TYPE);
        if (routed_oport_index_pair.first == src_port_type && routed_oport_index_pair.second == src_port_index)
            continue;
        CDB_ATOM_NODE* new_src_atom = find_any_atom_placed_in_location(blk_location);
        FTK_IE_UNLESS_TEXT(new_src_atom != NULL,
                           "FTK_MODULE_HSSI::fixup_netlist_for_link_routing_in_output_port_rotation() does not "
                           "support creating new atoms when doing output port rotation");
        const std::string src_path = src_atom->get_string_hpath();
        ftk_msg_debug("%s %s (Atom ID %d) %s needs its oterms rotated to match placement", ftk_hssi_prefix.c_str(),
                      prot_wysiwyg_name(src_atom), static_cast<int>(src_atom->get_id()), src_path.c_str());
        ftk_hssi_indent_up();
        ftk_msg_debug("%s rotate oterm from atom %s, port %s %d --> atom %s, port %s %d", ftk_hssi_prefix.c_str(),
                      src_path.c_str(), DB_OUTPUT_PORT_TYPE_STRING[src_port_type], static_cast<int>(src_port_index),
                      std::string(new_src_atom->get_string_hpath()).c_str(),
                      DB_OUTPUT_PORT_TYPE_STRING[routed_oport_index_pair.first],
                      static_cast<int>(routed_oport_index_pair.second));
        move_fanout_to(dst_iterm, new_src_atom, routed_oport_index_pair.first, routed_oport_index_pair.second);
        ftk_hssi_indent_dn();
        FITCC_ENV* env = m_fitcc_design->get_env();
        env->indicate_that_atom_netlist_is_modified(src_atom->get_id());
        env->indicate_that_atom_netlist_is_modified(new_src_atom->get_id());
    }
}
