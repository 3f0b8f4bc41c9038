/*
 * Adjusts the 8G transmit and receive PCS atoms for control-plane bonding, then forwards the
 * remaining work to shared HSSI helpers. The entry method first fixes atom parameters for both PCS
 * kinds and the pipe datapath, and only then rewires their inputs. Each call pairs the up output
 * with the DN input bundle and the down output with the UP bundle. Parameter fixups take only the
 * first port of each bundle, while rewiring takes the whole bundle together with its size. The
 * remaining methods pass the module's design or atom-mod util to the matching ftk_hssi helper.
 */
#include <iterator>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/fpp/fpp_design.h"

namespace {

// Casts a raw port number to the output-port type so it can be stored in the constexpr constants
// below.
constexpr DB_OUTPUT_PORT_TYPE drcp_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

constexpr DB_OUTPUT_PORT_TYPE s_drcp_up_out = drcp_op(5598);
constexpr DB_OUTPUT_PORT_TYPE s_drcp_down_out = drcp_op(5597);
// The element handed to the shared pipe parameter fixup.
constexpr DEV_ELEMENT_ENUM s_drcp_pipe_element = DEV_ELEMENT_HSSI_RX_PCS_DATAPATH;

}  // namespace

void FTK_MODULE_HSSI_DR::fixup_netlist_for_control_plane_bonding() {
    ftk_msg_debug("%s fixup_netlist_for_control_plane_bonding", ftk_dr_hssi_prefix.c_str());
    // Each util object is passed to both the parameter fixup and the rewiring of its own PCS kind.
    const FTK_DR_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx8;
    const FTK_DR_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL rx8;
    fixup_atom_parameters_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_TX_PCS, s_drcp_up_out,
                                                    FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[0],
                                                    s_drcp_down_out,
                                                    FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[0], &tx8);
    fixup_atom_parameters_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_RX_PCS, s_drcp_up_out,
                                                    FTK_DR_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[0],
                                                    s_drcp_down_out,
                                                    FTK_DR_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[0], &rx8);
    // Runs between the PCS parameter fixups and the rewiring, so all parameter changes are made
    // before any input is rewired.
    fixup_pipe_atom_parameters_for_control_plane_bonding();
    // Unlike the fixups above, passes each bundle with std::size so that every port in it is
    // rewired.
    rewire_atom_inputs_for_control_plane_bonding(
        DEV_ELEMENT_HSSI_8G_TX_PCS, s_drcp_up_out, std::size(FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE),
        FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE, s_drcp_down_out,
        std::size(FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE),
        FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE, &tx8);
    rewire_atom_inputs_for_control_plane_bonding(
        DEV_ELEMENT_HSSI_8G_RX_PCS, s_drcp_up_out, std::size(FTK_DR_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE),
        FTK_DR_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE, s_drcp_down_out,
        std::size(FTK_DR_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE),
        FTK_DR_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE, &rx8);
    ftk_msg_debug("%s fixup_netlist_for_control_plane_bonding .. DONE", ftk_dr_hssi_prefix.c_str());
}

void FTK_MODULE_HSSI_DR::reorder_atom_list_by_placement(FTK_ATOM_LIST* ordered_atom_list,
                                                        const std::vector<unsigned>& gids,
                                                        const FTK_ATOM_LIST& atoms) const {
    ftk_hssi_reorder_atom_list_by_placement(m_fpp_design, ordered_atom_list, gids, atoms);
}

// Returns early on an empty list without calling the shared helper; otherwise it passes the ports
// and indices unchanged.
void FTK_MODULE_HSSI_DR::rewire_chained_atoms(const FTK_ATOM_LIST& atoms, DB_OUTPUT_PORT_TYPE oport,
                                              unsigned short oindex, DB_INPUT_PORT_TYPE iport, unsigned short iindex) {
    if (atoms.empty()) return;
    ftk_hssi_rewire_chained_atoms(ftk_dr_hssi_get_atom_mod_util(), atoms, oport, oindex, iport, iindex);
}

void FTK_MODULE_HSSI_DR::fixup_pipe_atom_parameters_for_control_plane_bonding() {
    ftk_hssi_fixup_pipe_atom_parameters_for_control_plane_bonding(*this, m_fpp_design, s_drcp_pipe_element);
}
