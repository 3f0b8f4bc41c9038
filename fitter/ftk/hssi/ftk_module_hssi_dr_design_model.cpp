// The Dralen and Mirtel transceiver design model: a leaf cell per transceiver atom, then
// the clusters and links of the clustering rules; the searches the later steps use.
#include <span>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/gen/gen.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// Builds the fitter's cell model for these transceivers in two passes. create_leaf_cells makes one
// leaf cell per transceiver atom. create_clustered_and_linked_cells then groups those cells into
// channel, PLL and hard-IP clusters, links bonded channels and adds restriction cells, running
// each step only if every step before it succeeded. Most of the work goes to shared ftk_hssi
// helpers, which get this family's cluster symbols and port numbers; ddm_ip and ddm_op turn the
// port numbers into port enums. The aux-copy partner map, whose address aux_copy_context hands to
// the shared helper, is the same map that can_likely_place and next_cell_to_place read during
// placement.
constexpr int s_ddm_aux_clock_output = 5759;
constexpr int s_ddm_aux_clock_input = 4752;
constexpr int s_ddm_cgb_cdr_clock_input = 4769;
constexpr int s_ddm_cgb_bonded_clock_output = 5800;
constexpr int s_ddm_serializer_feedback_output = 5813;
constexpr int s_ddm_cdr_pll_feedback_input = 3163;

// Wraps a raw port number as an input or output port enum so the constants above can go to symbol
// lookups and term searches; no range check is made.
constexpr DB_INPUT_PORT_TYPE ddm_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE ddm_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// A bonding chain, walked from its master one way: up (5598 into 4522), then down.
struct FTK_DR_HSSI_CP_BONDING_CHAIN {
    // The output port type followed from the current atom, at term index 0.
    int out_port;
    // The input port type the next atom must be reached on for the walk to go on.
    int in_port;
};
// Two chains, each walked from every master in array order, each walk with its own visited set.
constexpr FTK_DR_HSSI_CP_BONDING_CHAIN s_ddm_cp_bonding_chains[] = {{5598, 4522}, {5597, 4523}};

}  // namespace

// Forwards to the shared HSSI user-name lookup and returns its success flag, with the name written
// into *name.
bool ftk_dr_hssi_get_user_name(std::string* name, DEV_ELEMENT_ENUM element) {
    return ftk_hssi_get_user_name(name, element);
}

// Forwards to the shared rotated-input test with the same port info.
bool ftk_dr_hssi_is_pll_refclk_select_rotated_input(const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& info) {
    return ftk_hssi_is_pll_refclk_select_rotated_input(info);
}

// Raises the debug indent around the shared helper so its messages nest under this one. The helper
// gets the debug and merging flags and HSSI_MERGE_GROUP. Always reports success.
bool FTK_MODULE_HSSI_DR::create_leaf_cells(const FTK_MERGE_ATOM_GROUPS& groups) {
    if (m_debug) ftk_msg_debug("%s create_leaf_cells", ftk_dr_hssi_prefix.c_str());
    ftk_dr_hssi_indent_up();
    ftk_hssi_create_leaf_cells_for_atoms(*this, m_hssi_atoms, groups,
                                         {m_debug, m_enable_merging, HSSI_MERGE_GROUP, &ftk_dr_hssi_prefix});
    ftk_dr_hssi_indent_dn();
    if (m_debug) ftk_msg_debug("%s create_leaf_cells .. DONE", ftk_dr_hssi_prefix.c_str());
    return true;
}

bool FTK_MODULE_HSSI_DR::create_clustered_and_linked_cells(const FTK_MERGE_ATOM_GROUPS& groups) {
    if (m_debug) ftk_msg_debug("%s create_clustered_and_linked_cells", ftk_dr_hssi_prefix.c_str());
    // Each later step runs only while result is still true, so the first failing step stops the
    // chain and its false is returned.
    bool result = cluster_hssi_cells();
    if (result) result = create_pll_channel_cluster_cells();
    if (result) {
        // Copies the refclk select mux's merging requirement onto the mux cluster first, and the
        // mux cluster's onto the channel cluster second, so a requirement set on the mux can reach
        // the channel cluster in one pass.
        copy_merging_requirement_from_child(CDR_PLL_MUX_CLUSTER,
                                            dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX));
        copy_merging_requirement_from_child(CDR_PLL_CHANNEL_CLUSTER, CDR_PLL_MUX_CLUSTER);
        result = create_links_for_control_plane_bonding();
    }
    // The PCIe hard-IP cells come before the xn, CPRI and power restriction cells; each of those
    // is also gated by its own configuration switch, which is on by default.
    if (result && m_pcie_support) result = create_special_cells_for_pcie_hip();
    // Read on every call, whatever the steps before left.
    const bool xn_restrictions = cfg_is_on("ftk_module_hssi_enable_xn_restrictions", true);
    const bool cpri_restrictions = cfg_is_on("ftk_module_hssi_dr_cpri_restrictions", true);
    const bool power_restrictions = cfg_is_on("ftk_module_hssi_enable_power_restrictions", true);
    if (result && xn_restrictions) result = create_special_cells_for_xn_restrictions();
    if (result && cpri_restrictions) result = create_special_cells_for_cpri();
    if (result && power_restrictions) result = create_special_cells_for_power_restrictions();
    // Aux duplication for refclk dividers runs last and is the only step here that uses the atom
    // groups.
    if (result && m_enable_hssi_pma_aux_duplication) result = create_hssi_pma_aux_cells_for_refclk_divider(groups);
    if (m_debug) ftk_msg_debug("%s create_clustered_and_linked_cells .. DONE", ftk_dr_hssi_prefix.c_str());
    return result;
}

// Returns the shared helper's result unchanged. The context passes this family's cluster symbols
// and duplex ports, plus two symbol pairs looked up from the constants above: the CGB CDR clock
// input with the bonded clock output, and the serializer feedback output with the CDR PLL feedback
// input.
bool FTK_MODULE_HSSI_DR::create_pll_channel_cluster_cells() {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_always_reroute_tx_pld_clk =
        cfg_is_on("ftk_module_hssi_always_reroute_tx_pld_clk_to_pll_channel", false);
    static const bool s_always_reroute_rx_pld_clk =
        cfg_is_on("ftk_module_hssi_always_reroute_rx_pld_clk_to_pll_channel", false);
    // CDR PLLs only, 8G PCS only, and the bonded links stay as made.
    return ftk_hssi_create_pll_channel_cluster_cells(
        *this, {m_fpp_design,
                find_yic_module(),
                CDR_PLL_CHANNEL_CLUSTER,
                FPP_NULL,
                CDR_PLL_MUX_CLUSTER,
                HSSI_TX_CHANNEL_CLUSTER,
                HSSI_RX_CHANNEL_CLUSTER,
                OPORT_TX_DUPLEX_OUT,
                IPORT_RX_DUPLEX_IN,
                HSSI_MERGE_GROUP,
                m_symbol_table->lookup(ddm_ip(s_ddm_cgb_cdr_clock_input)),
                m_symbol_table->lookup(ddm_op(s_ddm_cgb_bonded_clock_output)),
                FPP_NULL,
                m_symbol_table->lookup(ddm_op(s_ddm_serializer_feedback_output)),
                m_symbol_table->lookup(ddm_ip(s_ddm_cdr_pll_feedback_input)),
                FPP_NULL,
                FPP_NULL,
                false,
                s_always_reroute_tx_pld_clk,
                s_always_reroute_rx_pld_clk,
                FTK_DR_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY});
}

// Forwards to the shared helper with this family's clock-buffer-to-PCS destination list, and
// always returns true whatever the helper did.
bool FTK_MODULE_HSSI_DR::copy_pld_clk_links_to_pll_channel_cluster_cell(FPP_CELL* pll_channel_cluster_cell,
                                                                         FPP_CELL* hssi_channel_cluster_cell) {
    ftk_hssi_copy_pld_clk_links_to_pll_channel_cluster_cell(*this, pll_channel_cluster_cell, hssi_channel_cluster_cell,
                                                            FTK_DR_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY);
    return true;
}

// Adds control-plane bonding links between channel clusters, driven by each 8G TX or RX PCS atom's
// bonding consumption setting. With 0 or 1, the PCS's channel cluster gets a link from its own
// bonding output to its own bonding input. With 1, it is also a master and gets a link to the
// channel cluster of every PCS reached along each bonding chain.
bool FTK_MODULE_HSSI_DR::create_links_for_control_plane_bonding() {
    if (m_debug) ftk_msg_debug("%s create_links_for_control_plane_bonding", ftk_dr_hssi_prefix.c_str());
    const FPP_SYMBOL tx_pcs_type = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_TX_PCS);
    const FPP_SYMBOL rx_pcs_type = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_RX_PCS);
    // Every cell in the design is scanned, but only 8G TX and RX PCS cells go past the type test.
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        const bool tx = cell->type() == tx_pcs_type;
        if (!tx && cell->type() != rx_pcs_type) continue;
        CDB_ATOM_NODE* hssi_8g_pcs_atom = get_atom_from_fpp_cell(cell);
        int consumption = 0;
        if (tx) {
            int autil_tx_ctrl_plane_bonding_consumption = 0;
            // A failed read of the consumption setting is an internal error, not a skip.
            FTK_IE_UNLESS_TEXT(
                cga_current_interface()->get_enum_data(
                    hssi_8g_pcs_atom, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION,
                    &autil_tx_ctrl_plane_bonding_consumption),
                "cga_current_interface()->get_enum_data(hssi_8g_pcs_atom, "
                "CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, &autil_tx_ctrl_plane_bonding_consumption)");
            consumption = autil_tx_ctrl_plane_bonding_consumption;
        } else {
            int autil_rx_ctrl_plane_bonding_consumption = 0;
            FTK_IE_UNLESS_TEXT(
                cga_current_interface()->get_enum_data(
                    hssi_8g_pcs_atom, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION,
                    &autil_rx_ctrl_plane_bonding_consumption),
                "cga_current_interface()->get_enum_data(hssi_8g_pcs_atom, "
                "CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, &autil_rx_ctrl_plane_bonding_consumption)");
            consumption = autil_rx_ctrl_plane_bonding_consumption;
        }
        if (consumption != 0 && consumption != 1) continue;  // linked from its master
        // The PCS cell must already sit in a channel cluster, so this step needs
        // cluster_hssi_cells to have run before it.
        FPP_CELL* master_channel_cluster_cell = cell->parent();
        FTK_IE_UNLESS(master_channel_cluster_cell != NULL);
        FPP_LINK::create(master_channel_cluster_cell, OPORT_CP_BONDING, master_channel_cluster_cell, IPORT_CP_BONDING,
                         {});
        if (consumption != 1) continue;
        for (const FTK_DR_HSSI_CP_BONDING_CHAIN& chain : s_ddm_cp_bonding_chains) {
            // A chain that comes back to an atom already met is broken; it must not hang the fit.
            FTK_ATOM_SET visited{hssi_8g_pcs_atom};
            // Follows the chain's output term, index 0, to the atom on the chain's input port; a
            // null result ends the walk.
            CDB_ATOM_NODE* next = get_atom_via_oterm_iterm(
                hssi_8g_pcs_atom->get_output_term_by_type(ddm_op(chain.out_port), 0), ddm_ip(chain.in_port));
            // insert(...).second is false for an atom already in the set. Because the master is
            // seeded into the set, a chain that returns to the master also stops there.
            while (next != nullptr && visited.insert(next).second) {
                // Each atom on the chain must already have a leaf cell whose payload is its id,
                // and that cell must have a parent cluster.
                FPP_CELL* slave_8g_pcs_cell = m_fpp_design->get_cell_by_payload(next->get_id());
                FTK_IE_UNLESS(slave_8g_pcs_cell != NULL);
                FPP_CELL* slave_channel_cluster_cell = slave_8g_pcs_cell->parent();
                FTK_IE_UNLESS(slave_channel_cluster_cell != NULL);
                FPP_LINK::create(master_channel_cluster_cell, OPORT_CP_BONDING, slave_channel_cluster_cell,
                                 IPORT_CP_BONDING, {});
                next = get_atom_via_oterm_iterm(next->get_output_term_by_type(ddm_op(chain.out_port), 0),
                                                ddm_ip(chain.in_port));
            }
        }
    }
    if (m_debug) ftk_msg_debug("%s create_links_for_control_plane_bonding .. DONE", ftk_dr_hssi_prefix.c_str());
    // Always returns true; missing cells or parents stop the step through the internal-error
    // checks instead.
    return true;
}

// Never rejects a location. It only adds the aux-copy placement cost for this cell and location to
// whatever the caller already put in *cost, and does nothing when cost is null.
bool FTK_MODULE_HSSI_DR::can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST**) {
    if (cost != nullptr) *cost += ftk_hssi_aux_copy_placement_cost(m_aux_copy_partners, cell, location);
    return true;
}

// The candidate list is ignored; the next cell comes only from the aux-copy partner map entry for
// this cell.
FPP_CELL* FTK_MODULE_HSSI_DR::next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>&) {
    return ftk_hssi_aux_copy_partner_to_place(m_aux_copy_partners, cell);
}

// Gives the shared helper this module's design, its symbol table and the address of
// m_aux_copy_partners, the same map the two placement hooks above read. LC PLLs are left out and
// unless_exists is set.
FTK_HSSI_AUX_COPY_CONTEXT FTK_MODULE_HSSI_DR::aux_copy_context() {
    return ftk_hssi_aux_copy_context(*this, {.lc_plls = false, .unless_exists = true}, m_fpp_design, m_symbol_table,
                                     &m_aux_copy_partners);
}

// Makes one copy of the aux atom, connects the copy's aux clock output (index 0) to the refclk
// divider's aux clock input (index 0), and returns the copy.
CDB_ATOM_NODE* FTK_MODULE_HSSI_DR::duplicate_hssi_pma_aux_atom_for_refclk_divider(CDB_ATOM_NODE* hssi_pma_aux_atom,
                                                                                 CDB_ATOM_NODE* refclk_divider_atom) {
    std::vector<CDB_ATOM_NODE*> dup_atom_list;
    duplicate_atoms({hssi_pma_aux_atom}, {}, false, dup_atom_list);
    // Exactly one copy is expected, since only one atom was given.
    FTK_IE_UNLESS(dup_atom_list.size() == 1);
    AMM_CONNECTION connection;
    connection.src_atom = dup_atom_list.front();
    connection.src_port_type = static_cast<DB_OUTPUT_PORT_TYPE>(s_ddm_aux_clock_output);
    connection.src_port_index = 0;
    connection.dst_atom = refclk_divider_atom;
    connection.dst_port_type = static_cast<DB_INPUT_PORT_TYPE>(s_ddm_aux_clock_input);
    connection.dst_port_index = 0;
    // Goes through ftk_dr_hssi_get_atom_mod_util, which treats a missing placement-util singleton
    // as an internal error.
    ftk_dr_hssi_get_atom_mod_util()->connect_iterm(connection, false);
    return dup_atom_list.front();
}

FTK_HSSI_PAD_CONTEXT FTK_MODULE_HSSI_DR::pad_context() const {
    // The count 3 is the length of the channel and refclk cluster list just before it and must
    // change together with that list.
    return {m_fpp_design,
            &ftk_dr_hssi_prefix,
            {HSSI_TX_CHANNEL_CLUSTER, HSSI_RX_CHANNEL_CLUSTER, HSSI_REFCLK_CLUSTER},
            3,
            IO_CLUSTER,
            IO_PAD,
            GPIO,
            GPIO_HSSI,
            PROGRAMMING_PAD,
            JTAG_PAD};
}

// No ATT channels here, and only an x8 hard IP holds channels without pads.
FTK_HSSI_PAD_OWNERS FTK_MODULE_HSSI_DR::pad_owners() const {
    // Each count is the length of the list before it: 3 pad owners and 1 holder. Each string
    // spells out the matching type test as text, so keep the lists, counts and strings in step.
    return {{HSSI_TX_CHANNEL_CLUSTER, HSSI_RX_CHANNEL_CLUSTER, HSSI_REFCLK_CLUSTER},
            3,
            "channel_cell->type() == HSSI_TX_CHANNEL_CLUSTER || channel_cell->type() == HSSI_RX_CHANNEL_CLUSTER || "
            "channel_cell->type() == HSSI_REFCLK_CLUSTER",
            {HSSI_PCIE_HIP_X8_CLUSTER},
            1,
            "channel_cell->ancestor(HSSI_PCIE_HIP_X8_CLUSTER) != NULL",
            IO_PAD};
}
