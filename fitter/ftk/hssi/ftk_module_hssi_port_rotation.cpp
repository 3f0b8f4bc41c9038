/*
 * Rewrites the netlist so that logical clock inputs and outputs agree with the physical ports
 * chosen by routing. A row table of source and destination elements drives input rotation through
 * shared steps. Atoms whose swaps were deferred are then resolved, and the logical-to-physical
 * port map is emptied. The rotation context gives the shared steps the module's design, device and
 * info pointers together with its helper callbacks. Output rotation always handles the IQ TX/RX
 * source and destination arrays, and handles the clock buffer arrays only when that is enabled.
 */
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"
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

// Single-port arrays, so the AUX rows supply their ports in the same array form as the other rows.
constexpr DB_INPUT_PORT_TYPE PROT_PMA_AUX_CAL_CLK_PORTS[] = {static_cast<DB_INPUT_PORT_TYPE>(4692)};
constexpr DB_INPUT_PORT_TYPE PROT_PMA_AUX_REF_IQCLK_PORTS[] = {static_cast<DB_INPUT_PORT_TYPE>(4694)};

// The bundle-leading ports, in the order the bonded clock's patterns are tried.
constexpr DB_INPUT_PORT_TYPE PROT_BONDED_CLK_LEADS[] = {
    static_cast<DB_INPUT_PORT_TYPE>(4774), static_cast<DB_INPUT_PORT_TYPE>(4773),
    static_cast<DB_INPUT_PORT_TYPE>(4775), static_cast<DB_INPUT_PORT_TYPE>(4776)};

// Each row names a source element and output port, a destination element, its candidate input
// ports, and a final count. The count is 1 in every row except the ref IQCLK row, which uses
// FTK_HSSI_NUMBER_OF_REF_IQCLKS.
const FTK_HSSI_INPUT_ROTATION_ROW PROT_INPUT_ROTATION_ROWS[] = {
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

// Returns the bundle in FTK_HSSI_BONDED_CLK_IPORTS whose first port is lead, or null when none
// starts with it.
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

}  // namespace

// All rows are processed before the deferred atoms are resolved. m_mapped_iports is emptied last,
// so a later call starts with no mappings left over.
void FTK_MODULE_HSSI::fixup_netlist_for_clock_input_rotation() {
    ftk_msg_debug("%s fixup_netlist_for_clock_input_rotation", ftk_hssi_prefix.c_str());
    ftk_hssi_fixup_netlist_for_input_rotation_rows(*this, PROT_INPUT_ROTATION_ROWS);
    post_process_input_rotation_for_deferred_atoms();
    m_mapped_iports.clear();
    ftk_msg_debug("%s fixup_netlist_for_clock_input_rotation .. DONE", ftk_hssi_prefix.c_str());
}

// Built fresh on each call. It bundles the module's pointers and helper functions for the shared
// rotation steps.
FTK_HSSI_ROTATION_CONTEXT FTK_MODULE_HSSI::rotation_context() const {
    return FTK_HSSI_ROTATION_CONTEXT{m_fpp_design,
                                     m_fpp_device,
                                     m_fitcc_design,
                                     m_die_info,
                                     m_route_info,
                                     m_place_info,
                                     &ftk_hssi_prefix,
                                     ftk_hssi_indent_up,
                                     ftk_hssi_indent_dn,
                                     ftk_hssi_get_atom_mod_util,
                                     ftk_hssi_find_output_rotation_info,
                                     FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO,
                                     PLL_OUTPUT_COUNTER};
}

// Returns the port at the given column of the bundle led by lead. It returns
// DB_MAX_INPUT_PORT_TYPE when lead is not one of the four leads or when no bundle starts with it.
DB_INPUT_PORT_TYPE FTK_MODULE_HSSI::bonded_clk_bundle_port(DB_INPUT_PORT_TYPE lead, int column) {
    const DB_INPUT_PORT_TYPE* bundle = prot_is_bonded_clk_lead(lead) ? prot_bonded_clk_bundle(lead) : nullptr;
    return bundle != nullptr ? bundle[column] : DB_MAX_INPUT_PORT_TYPE;
}

// Records the port as mapped to itself, meaning routing kept the logical port.
void FTK_MODULE_HSSI::keep_routed_iport(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type) {
    set_logical_to_physical_mapping(dst_atom, dst_port_type, dst_port_type);
}

// The shared step moves the terms; the mapping then records the routed port type, though not the
// index. The environment is told this atom changed so that later stages see the edit.
void FTK_MODULE_HSSI::rotate_iterms_to_routed_port(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type,
                                                   unsigned short dst_port_index, DB_INPUT_PORT_TYPE routed_port_type,
                                                   unsigned short routed_port_index) {
    ftk_hssi_rotate_iterms_to_routed_port(*this, rotation_context(), dst_atom, dst_port_type, dst_port_index,
                                          routed_port_type, routed_port_index);
    set_logical_to_physical_mapping(dst_atom, dst_port_type, routed_port_type);
    m_fitcc_design->get_env()->indicate_that_atom_netlist_is_modified(dst_atom->get_id());
}

// For each deferred atom, the recorded swaps are copied and a sorted vector is built from the
// copy. Parameters are fixed from the unsorted copy, and then the sorted swaps are committed. An
// unknown atom id is an internal error. The map is cleared at the end, so each atom is processed
// once.
void FTK_MODULE_HSSI::post_process_input_rotation_for_deferred_atoms() {
    for (const auto& [atom_id, swaps] : m_deferred_iterm_swaps) {
        CDB_ATOM_NODE* atom = atom_node_from_id(atom_id);
        FTK_IE_UNLESS(atom != NULL);
        const ITERM_SWAP_VECTOR existing = swaps;
        ftk_msg_debug("Currently un-buffering the following atom  = %s, it has a total of %d swaps",
                      ftk_hssi_rotation_short_path(atom).c_str(), static_cast<int>(existing.size()));
        ITERM_SWAP_VECTOR sorted;
        create_sorted_swaps(existing, sorted);
        // The selection is read from the recorded swaps while the terms still sit where
        // the user put them.
        fixup_parameters_for_deferred_atoms(atom, existing);
        commit_sorted_swaps(sorted, atom);
    }
    m_deferred_iterm_swaps.clear();
}

// The IQ TX/RX arrays are always rotated. The clock buffer arrays are rotated only when
// m_enable_hssi_to_clkbuf is set.
void FTK_MODULE_HSSI::fixup_netlist_for_output_port_rotation() {
    fixup_netlist_based_on_routing_for_output_port_rotation(FTK_HSSI_IQTXRX_SOURCE_ARRAY,
                                                            FTK_HSSI_IQTXRX_DESTINATION_ARRAY);
    if (m_enable_hssi_to_clkbuf)
        fixup_netlist_based_on_routing_for_output_port_rotation(FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY,
                                                                FTK_HSSI_TO_CLKBUF_DESTINATION_ARRAY);
}
