/*
 * Builds the device and netlist model of PHY clock buffers that sit between PLL LVDS outputs and
 * leveling delay chains, in one of three modes fixed by the constructor: not modeled, modeled, or
 * modeled and later folded into a logical form. create_device makes the buffer locations, routes
 * LVDS outputs to buffer inputs and buffer outputs to chain clock inputs, and groups each buffer
 * under its PLL group; in logical mode it also merges each group's pair of buffers into one.
 * create_design then makes a cell per buffer atom under the group of the PLL outputs driving it,
 * and links each chain's phase clock to its buffer or LVDS output. In logical mode,
 * post_process_legal_placement deletes the buffer atoms once all are placed, handing their loads
 * back to the LVDS outputs. Hop budgets read once per process bound the routing walks.
 */
#include "fitter/ftk/mint/ftk_module_mint_phyclk_dr.h"

#include <algorithm>
#include <climits>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_mcf_destination_port.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_impl.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

namespace {

// The walks that lead from a PLL's LVDS outputs to a PHY clock buffer, and cluster the
// buffer with the PLL: from the transceiver clock lines and over the periphery routing.
const FTK_HOP_BUDGET s_phyclk_dr_ffpll_budgets[] = {
    {"ftk_module_mint_max_pll_output_counter_to_phyclk_re_hops", 4, 1},
    {"ftk_module_mint_max_pll_output_counter_to_phyclk_fpp_re_hops", 10, 1},
};

// Pairs a symbol member with the text it is interned from, so the constructor fills every listed
// member in one loop; a new symbol member needs an entry in the table below.
struct FTK_PHYCLK_DR_NAMED_SYMBOL {
    FPP_SYMBOL FTK_MODULE_MINT_PHYCLK_DR::*member;
    const char* text;
};

const FTK_PHYCLK_DR_NAMED_SYMBOL s_phyclk_dr_symbols[] = {
    {&FTK_MODULE_MINT_PHYCLK_DR::TYPE, "TYPE"},
    {&FTK_MODULE_MINT_PHYCLK_DR::FFPLL_GROUP, "FFPLL_GROUP"},
    {&FTK_MODULE_MINT_PHYCLK_DR::PLL_LVDS_OUTPUT, "PLL_LVDS_OUTPUT"},
    {&FTK_MODULE_MINT_PHYCLK_DR::PHY_CLKBUF, "PHY_CLKBUF"},
    {&FTK_MODULE_MINT_PHYCLK_DR::LEVELING_DELAY_CHAIN, "LEVELING_DELAY_CHAIN"},
    {&FTK_MODULE_MINT_PHYCLK_DR::IPORT_LEVELING_DELAY_CLKIN, "IPORT_LEVELING_DELAY_CLKIN"},
    {&FTK_MODULE_MINT_PHYCLK_DR::OPORT_LVDSCLK, "OPORT_LVDSCLK"},
    {&FTK_MODULE_MINT_PHYCLK_DR::OPORT_LOADEN, "OPORT_LOADEN"},
};

// The family whose logical mode is on by default; the ftk_module_mint_use_logical_phyclk setting
// overrides that default for any family.
constexpr DEV_FAMILY_ENUM FTK_PHYCLK_DR_LOGICAL_FAMILY = DEV_FAMILY_DRALEN;

// These budgets stay zero until ftk_phyclk_dr_read_depths runs; every reader in this file runs
// after create_device has called it.
int s_phyclk_dr_counter_to_phyclk_hops = 0;
int s_phyclk_dr_counter_to_phyclk_fpp_hops = 0;
int s_phyclk_dr_lvds_output_to_ldc_hops = 0;
int s_phyclk_dr_phyclk_to_ldc_hops = 0;

// Read once per process on purpose, on the first device build: every compile of the
// process keeps the first values.
void ftk_phyclk_dr_read_depths() {
    // A function-local static is initialised only on the first call, so later calls return at once
    // without reading the settings again.
    static const bool s_read = [] {
        // The first two names and defaults match the entries of s_phyclk_dr_ffpll_budgets, which
        // report_hop_budgets_below_default receives when a buffer fails to join a group.
        s_phyclk_dr_counter_to_phyclk_hops =
            ftk_cfg_get_walk_budget("ftk_module_mint_max_pll_output_counter_to_phyclk_re_hops", 4, 1);
        s_phyclk_dr_counter_to_phyclk_fpp_hops =
            ftk_cfg_get_walk_budget("ftk_module_mint_max_pll_output_counter_to_phyclk_fpp_re_hops", 10, 1);
        s_phyclk_dr_lvds_output_to_ldc_hops =
            ftk_cfg_get_walk_budget("ftk_module_mint_max_pll_lvds_output_to_ldc_re_hops", 10, 1);
        s_phyclk_dr_phyclk_to_ldc_hops =
            ftk_cfg_get_walk_budget("ftk_module_mint_max_phy_clkbuf_to_ldc_re_hops", 16, 1);
        return true;
    }();
    (void)s_read;
}

// Linear search by pointer identity, used for the list of folded buffers and for the chain
// locations a walk reached.
bool ftk_phyclk_dr_contains(const std::vector<FPP_LOCATION*>& locs, const FPP_LOCATION* loc) {
    return std::find(locs.begin(), locs.end(), loc) != locs.end();
}

}  // namespace

// When ftk_module_mint_do_not_model_phyclk is on, the logical flag stays false whatever its own
// setting, so the two modes never hold together.
FTK_MODULE_MINT_PHYCLK_DR::FTK_MODULE_MINT_PHYCLK_DR(FTK_MODULE_MINT& mint, DEV_FAMILY_ENUM family)
    : m_mint(mint),
      m_null_symbol(FPP_NULL),
      m_is_required(true),
      m_is_required_known(false),
      m_debug(cfg_is_on("ftk_module_mint_debug", false)),
      m_do_not_model_phyclk(false),
      m_use_logical_phyclk(false) {
    // Each table entry writes, through its member pointer, the symbol interned from its own text
    // into this object.
    for (const FTK_PHYCLK_DR_NAMED_SYMBOL& entry : s_phyclk_dr_symbols) this->*entry.member = ftk_symbol(entry.text);
    // Bit i gets text such as IPORT_PHYCLK_IN_CLK[2] for i = 2; the loop below builds
    // OPORT_PHYCLK_OUT_CLK[i] the same way, and both arrays share the index, so input bit i pairs
    // with output bit i.
    for (unsigned i = 0; i < PHY_CLKBUF_CLK_WIDTH; ++i) {
        m_phy_clkbuf_in_symbols[i] = ftk_symbol(stl_sprintf("%s[%d]", "IPORT_PHYCLK_IN_CLK", static_cast<int>(i)));
    }
    for (unsigned i = 0; i < PHY_CLKBUF_CLK_WIDTH; ++i) {
        m_phy_clkbuf_out_symbols[i] = ftk_symbol(stl_sprintf("%s[%d]", "OPORT_PHYCLK_OUT_CLK", static_cast<int>(i)));
    }
    // Every device build below reads through these four pointers.
    FTK_IE_UNLESS(m_dev_device != NULL);
    FTK_IE_UNLESS(m_dev_die_info != NULL);
    FTK_IE_UNLESS(m_die_info != NULL);
    FTK_IE_UNLESS(m_place_info != NULL);
    m_do_not_model_phyclk = cfg_is_on("ftk_module_mint_do_not_model_phyclk", false);
    if (!m_do_not_model_phyclk) {
        m_use_logical_phyclk =
            cfg_is_on("ftk_module_mint_use_logical_phyclk", family == FTK_PHYCLK_DR_LOGICAL_FAMILY);
    }
}

FTK_MODULE_MINT_PHYCLK_DR::~FTK_MODULE_MINT_PHYCLK_DR() { ftk_forget_mint_phyclk_module(this); }

// Returns false without looking at the netlist when the tree setting is off; otherwise
// ftk_mint_phyclk_required_by_netlist decides, given this module's name and its two required
// flags.
bool FTK_MODULE_MINT_PHYCLK_DR::is_required() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool use_phy_clk_tree = cfg_is_on("ftk_module_mint_use_phy_clk_tree", true);
    if (!use_phy_clk_tree) return false;
    return ftk_mint_phyclk_required_by_netlist(m_mint, "FTK_MODULE_MINT_PHYCLK_DR", m_is_required_known,
                                               m_is_required);
}

// Not modeled: chains' phase clock inputs are routed straight from the system clock routing
// elements and no buffer location exists. Modeled: buffer locations, their input and output
// routing and their grouping are built. Logical: as modeled, plus the straight chain routing, and
// each group's two buffers are folded into one.
bool FTK_MODULE_MINT_PHYCLK_DR::create_device() {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT_PHYCLK_DR::create_device");
    ftk_phyclk_dr_read_depths();

    // The one destination port of the straight routing: phase clock input 0 of each leveling delay
    // chain.
    const std::vector<MCF_DESTINATION_PORT> ldc_inputs = {{DEV_ELEMENT_LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 0}};
    if (m_do_not_model_phyclk) {
        create_re_to_blk_routing_from_mcf(DEV_ELEMENT_IM_SYSCLK_RE, ldc_inputs, s_phyclk_dr_lvds_output_to_ldc_hops,
                                          false, false);
        link_pll_lvds_output_ports();
    } else {
        // Once every buffer is placed the logical mode deletes them, and the refreshes
        // after that link the chains straight to the LVDS outputs.
        if (m_use_logical_phyclk) {
            create_re_to_blk_routing_from_mcf(DEV_ELEMENT_IM_SYSCLK_RE, ldc_inputs,
                                              s_phyclk_dr_lvds_output_to_ldc_hops, false, false);
        }
        // Every buffer element of the device gets a location, built with its parents; it is made
        // shareable only when the parent module allows buffers to merge.
        const int num_phy_clkbufs = m_place_info->get_num_element(DEV_ELEMENT_PHY_CLKBUF);
        for (int i = 0; i < num_phy_clkbufs; ++i) {
            const DEV_GLOBAL_ID phy_clkbuf_gid = m_place_info->get_global_id(DEV_ELEMENT_PHY_CLKBUF, i);
            FTK_IE_UNLESS(phy_clkbuf_gid != DEV_ILLEGAL_GLOBAL_ID);
            FPP_LOCATION* phy_clkbuf_loc =
                create_location_recursively(phy_clkbuf_gid, FTK_NON_MERGABLE_LOCATION, false);
            FTK_IE_UNLESS_TEXT(phy_clkbuf_loc != nullptr, "phy_clkbuf_loc");
            if (phy_clkbuf_loc == nullptr) continue;
            if (m_mint.m_allow_phy_clkbuf_merge) phy_clkbuf_loc->set_shareable(true);
        }

        // One destination per clock bit, so each IN_CLK bit is reached separately within the
        // counter-to-buffer hop budget.
        std::vector<MCF_DESTINATION_PORT> phy_clkbuf_inputs;
        for (unsigned short bit = 0; bit < PHY_CLKBUF_CLK_WIDTH; ++bit) {
            phy_clkbuf_inputs.push_back({DEV_ELEMENT_PHY_CLKBUF, DB_IPORT_IN_CLK, bit});
        }
        create_re_to_blk_routing_from_mcf(DEV_ELEMENT_IQTXRXCLK, phy_clkbuf_inputs,
                                          s_phyclk_dr_counter_to_phyclk_hops, false, false);
        // Linking here, before clustering, gives the LVDS outputs the port nodes the grouping walk
        // starts from.
        link_pll_lvds_output_ports();

        int num_new_ff_pll_groups = 0;
        // Groups each buffer with the PLL group whose LVDSCLK port reaches its input bit 0 within
        // the periphery hop budget; the PLL groups must already exist, so the count of newly made
        // groups has to stay zero.
        create_clustered_locations_from_fpp_rr_graph(FFPLL_GROUP, &num_new_ff_pll_groups, PLL_LVDS_OUTPUT,
                                                     OPORT_LVDSCLK, FPP_NULL, PHY_CLKBUF, m_phy_clkbuf_in_symbols[0],
                                                     FPP_NULL, s_phyclk_dr_counter_to_phyclk_fpp_hops);
        FTK_IE_UNLESS(num_new_ff_pll_groups == 0);

        // Output bit i of each buffer is routed to the chains' phase clock input, within the
        // buffer-to-chain budget.
        for (unsigned short bit = 0; bit < PHY_CLKBUF_CLK_WIDTH; ++bit) {
            create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PHY_CLKBUF, DB_OPORT_CLOCK_OUT, bit,
                                               DEV_ELEMENT_LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 0,
                                               s_phyclk_dr_phyclk_to_ldc_hops, false, false);
        }
        // The buffers' lines to the chains, which the LVDS outputs drive too, exist now.
        link_pll_lvds_output_ports();

        // Folding comes after the last link step, so every edge of the second buffer, including
        // those to the chains, moves to the first.
        if (m_use_logical_phyclk) fold_logical_phy_clkbufs();

        // Checked last, on the folded graph, where the second buffer of each pair keeps its nodes
        // but has no edges.
        check_phy_clkbuf_locations();
    }

    // Compares the buffer paths with the straight LVDS-to-chain paths; off by default.
    if (cfg_is_on("ftk_module_mint_do_all_device_checks", false)) check_phy_clkbuf_routing();
    return true;
}

// Requires at least one buffer location, each inside some FFPLL_GROUP and holding an input and an
// output node for every clock bit. An ungrouped buffer is an internal error unless
// report_hop_budgets_below_default returns true for the two grouping budgets.
void FTK_MODULE_MINT_PHYCLK_DR::check_phy_clkbuf_locations() {
    const std::vector<FPP_LOCATION*> phy_clkbuf_locs = m_fpp_device->locations(PHY_CLKBUF);
    FTK_IE_UNLESS(!phy_clkbuf_locs.empty());
    for (FPP_LOCATION* phy_clkbuf : phy_clkbuf_locs) {
        FTK_IE_UNLESS(phy_clkbuf);
        if (phy_clkbuf == nullptr) continue;
        // A buffer outside every PLL group was not reached by the clustering walk in create_device
        // within its budget.
        if (phy_clkbuf->ancestors(FFPLL_GROUP).empty()) {
            ftk_msg_debug("Couldn't cluster phy_clkbuf device location into any FFPLL_GROUP");
            ftk_msg_debug("\tPHY_CLKBUF location name: %s", phy_clkbuf->cname());
            // With ftk_module_mint_skip_device_assertions on, the ungrouped buffer is only logged
            // and its node check is skipped.
            if (cfg_is_on("ftk_module_mint_skip_device_assertions", false)) {
                ftk_msg_debug("Couldn't cluster PHY_CLKBUF device location into any FFPLL_GROUP");
                continue;
            }
            if (!m_mint.report_hop_budgets_below_default(
                    s_phyclk_dr_ffpll_budgets, "PLL LVDS outputs",
                    stl_sprintf("PHY clock buffer %s", phy_clkbuf->cname()).c_str()))
                FTK_IE("Couldn't cluster PHY_CLKBUF device location into any FFPLL_GROUP");
            continue;
        }
        // Only grouped buffers reach this node check.
        for (unsigned bit = 0; bit < PHY_CLKBUF_CLK_WIDTH; ++bit) {
            const FPP_RR_NODE* in_rr_node = phy_clkbuf->rr_node(m_phy_clkbuf_in_symbols[bit]);
            FTK_IE_UNLESS(in_rr_node);
            const FPP_RR_NODE* out_rr_node = phy_clkbuf->rr_node(m_phy_clkbuf_out_symbols[bit]);
            FTK_IE_UNLESS(out_rr_node);
        }
    }
}

// The routing above starts at the elements behind the PLL LVDS outputs' ports; the
// grouping and the links walk from the ports' own nodes.
void FTK_MODULE_MINT_PHYCLK_DR::link_pll_lvds_output_ports() {
    // Each call adds only missing edges, so the three calls in create_device can repeat safely;
    // outputs whose global id is illegal or disabled on the die, or that have no location, are
    // skipped.
    const int num_outputs = m_place_info->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT);
    for (int i = 0; i < num_outputs; ++i) {
        const DEV_GLOBAL_ID output_gid = m_place_info->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i);
        if (output_gid == DEV_ILLEGAL_GLOBAL_ID || !m_dev_die_info->is_global_id_enabled(output_gid)) continue;
        FPP_LOCATION* output_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(output_gid));
        if (output_loc == nullptr) continue;
        const std::pair<DB_OUTPUT_PORT_TYPE, FPP_SYMBOL> ports[] = {{DB_OPORT_LVDSCLK, OPORT_LVDSCLK},
                                                                    {DB_OPORT_LOADEN, OPORT_LOADEN}};
        for (const auto& [port_type, port_symbol] : ports) {
            const DEV_GLOBAL_ID port_re = get_oport_re_gid_from_block_gid(output_gid, port_type);
            if (port_re == DEV_ILLEGAL_GLOBAL_ID) continue;
            FPP_RR_NODE* port_node = output_loc->rr_node(port_symbol);
            // Only fanout nodes that belong to no location are linked from the port.
            for (DEV_GLOBAL_ID fanout_re : m_die_info->get_fanouts(port_re)) {
                FPP_RR_NODE* fanout_node = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(fanout_re));
                if (fanout_node == nullptr || fanout_node->location() != nullptr) continue;
                // The port node is made only when the port has at least one such fanout, so an
                // unused port gets no node; its payload records the port's routing element.
                if (port_node == nullptr) {
                    port_node = FPP_RR_NODE::create(output_loc, port_symbol);
                    port_node->set_payload(static_cast<int64_t>(port_re));
                }
                if (!port_node->has_fanout(fanout_node)) port_node->add_fanout(fanout_node);
            }
        }
    }
}

// The host lists a group's buffers in its own order; the first becomes the logical one.
void FTK_MODULE_MINT_PHYCLK_DR::fold_logical_phy_clkbufs() {
    // A PLL group holding buffers must hold exactly two; the second's input fanins and output
    // fanouts move onto the first, and the closing loop checks that the second has no edge left.
    // processed_locs keeps each folded pair so a pair met again under another group is skipped,
    // and both buffers of a pair must be seen together.
    const std::vector<FPP_LOCATION*> ffpll_locs = m_fpp_device->locations(FFPLL_GROUP);
    FTK_IE_UNLESS(!ffpll_locs.empty());
    std::vector<FPP_LOCATION*> processed_locs;
    for (FPP_LOCATION* ffpll_loc : ffpll_locs) {
        const std::vector<FPP_LOCATION*> phy_clkbufs = ffpll_loc->children_of_type(PHY_CLKBUF);
        if (phy_clkbufs.empty()) continue;
        FTK_IE_UNLESS(phy_clkbufs.size() == 2);
        if (phy_clkbufs.size() != 2) continue;
        FTK_IE_UNLESS(phy_clkbufs[0] != phy_clkbufs[1]);
        FPP_LOCATION* first = phy_clkbufs[0];
        FPP_LOCATION* second = phy_clkbufs[1];
        const bool processed_loc_0 = ftk_phyclk_dr_contains(processed_locs, first);
        const bool processed_loc_1 = ftk_phyclk_dr_contains(processed_locs, second);
        FTK_IE_UNLESS(processed_loc_0 == processed_loc_1);
        if (processed_loc_0) continue;
        processed_locs.push_back(first);
        processed_locs.push_back(second);

        for (unsigned bit = 0; bit < PHY_CLKBUF_CLK_WIDTH; ++bit) {
            FPP_RR_NODE* first_in = first->rr_node(m_phy_clkbuf_in_symbols[bit]);
            FPP_RR_NODE* second_in = second->rr_node(m_phy_clkbuf_in_symbols[bit]);
            if (first_in != nullptr && second_in != nullptr) {
                // The fanin list is copied before the loop so removing edges does not disturb the
                // walk. Example: second_in fed by A and B, first_in by A; afterwards A and B each
                // feed first_in once and nothing feeds second_in.
                const std::vector<FPP_RR_NODE*> fanins = second_in->fanin();
                for (FPP_RR_NODE* fanin : fanins) {
                    if (!fanin->has_fanout(first_in)) fanin->add_fanout(first_in);
                    fanin->remove_fanout(second_in);
                }
            }
            FPP_RR_NODE* first_out = first->rr_node(m_phy_clkbuf_out_symbols[bit]);
            FPP_RR_NODE* second_out = second->rr_node(m_phy_clkbuf_out_symbols[bit]);
            if (first_out != nullptr && second_out != nullptr) {
                // Same move for the outputs, with the fanout list copied for the same reason.
                const std::vector<FPP_RR_NODE*> fanouts = second_out->fanout();
                for (FPP_RR_NODE* fanout : fanouts) {
                    if (!first_out->has_fanout(fanout)) first_out->add_fanout(fanout);
                    second_out->remove_fanout(fanout);
                }
            }
        }
        for (const FPP_RR_NODE* rr_node : second->rr_nodes()) {
            FTK_IE_UNLESS(rr_node->fanin().empty());
            FTK_IE_UNLESS(rr_node->fanout().empty());
        }
    }
}

// For every buffer and clock bit, each chain its output reaches must also be reachable straight
// from every LVDS output that reaches its input, both over device routing elements and in the FPP
// graph; that straight path is what the chains use once logical buffers are deleted. All walks use
// the LVDS-to-chain budget.
void FTK_MODULE_MINT_PHYCLK_DR::check_phy_clkbuf_routing() {
    const int depth = s_phyclk_dr_lvds_output_to_ldc_hops;
    const int num_phy_clkbufs = m_place_info->get_num_element(DEV_ELEMENT_PHY_CLKBUF);
    for (int i = 0; i < num_phy_clkbufs; ++i) {
        const DEV_GLOBAL_ID phy_clkbuf_gid = m_place_info->get_global_id(DEV_ELEMENT_PHY_CLKBUF, i);
        FTK_IE_UNLESS(phy_clkbuf_gid != DEV_ILLEGAL_GLOBAL_ID);
        std::vector<unsigned> output_re_gids;
        get_blk_output_re_gids(phy_clkbuf_gid, DB_OPORT_CLOCK_OUT, &output_re_gids);
        std::vector<unsigned> input_re_gids;
        get_blk_input_re_gids(phy_clkbuf_gid, DB_IPORT_IN_CLK, &input_re_gids);
        // Each buffer must expose one input and one output routing element per clock bit;
        // otherwise it is skipped after the error.
        FTK_IE_UNLESS(output_re_gids.size() == PHY_CLKBUF_CLK_WIDTH);
        FTK_IE_UNLESS(input_re_gids.size() == PHY_CLKBUF_CLK_WIDTH);
        if (output_re_gids.size() != PHY_CLKBUF_CLK_WIDTH || input_re_gids.size() != PHY_CLKBUF_CLK_WIDTH) continue;

        for (unsigned k = 0; k < PHY_CLKBUF_CLK_WIDTH; ++k) {
            std::vector<unsigned> ldc_res;
            collect_res_in_fanout_by_type(output_re_gids[k], DEV_ELEMENT_LDC_CLK_IN, depth, ldc_res);
            std::vector<unsigned> lvds_res;
            collect_res_in_fanin_by_type(input_re_gids[k], DEV_ELEMENT_PLL_LVDS_CLK_OUT, depth, lvds_res);
            // A buffer input with no LVDS clock source within the budget is an internal error.
            FTK_IE_UNLESS(!lvds_res.empty());

            for (unsigned lvds_re : lvds_res) {
                const DEV_GLOBAL_ID lvds_gid = get_block_gid_from_re_gid(lvds_re, DEV_ELEMENT_PLL_LVDS_OUTPUT);
                const DB_OUTPUT_PORT_TYPE lvds_output_port_type =
                    output_re_gid_to_output_port_index_pair(lvds_gid, lvds_re).first;
                FTK_IE_UNLESS(lvds_output_port_type == ::DB_OPORT_LVDSCLK ||
                              lvds_output_port_type == ::DB_OPORT_LOADEN);
                const FPP_SYMBOL lvds_port = lvds_output_port_type == DB_OPORT_LOADEN ? OPORT_LOADEN : OPORT_LVDSCLK;
                std::vector<FPP_LOCATION*> lvds_fanout_locs;
                FPP_LOCATION* lvds_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(lvds_gid));
                if (lvds_loc != nullptr) {
                    // The port nodes add two edges to the routing elements' path.
                    const int rr_depth = depth > INT_MAX - 2 ? INT_MAX : depth + 2;
                    find_distinct_locs_from_fpp_rr_graph(lvds_loc, lvds_port, LEVELING_DELAY_CHAIN,
                                                         IPORT_LEVELING_DELAY_CLKIN, lvds_fanout_locs, rr_depth, true);
                }
                std::vector<unsigned> lvds_fanout_res;
                // The device-level reach from the same LVDS routing element, against which each
                // chain the buffer reaches is checked below.
                collect_res_in_fanout_by_type(lvds_re, DEV_ELEMENT_LDC_CLK_IN, depth, lvds_fanout_res);
                FTK_IE_UNLESS(!lvds_fanout_res.empty());

                // Each chain reached from the buffer must appear both among the LVDS output's
                // reachable routing elements and among its reachable FPP locations; when lvds_loc
                // is null the location list is empty and the second check fails for every chain.
                for (unsigned ldc_re : ldc_res) {
                    const DEV_GLOBAL_ID ldc_gid = get_block_gid_from_re_gid(ldc_re, DEV_ELEMENT_LEVELING_DELAY_CHAIN);
                    const FPP_LOCATION* ldc_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(ldc_gid));
                    ftk_msg_debug("lvds_re %u, phy_clkbuf_in %u, phy_clkbuf_out %u, ldc_re %u", lvds_re,
                                  input_re_gids[k], output_re_gids[k], ldc_re);
                    ftk_msg_debug("    lvds_gid %u, phy_clkbuf_gid %u, ldc_gid %u", static_cast<unsigned>(lvds_gid),
                                  static_cast<unsigned>(phy_clkbuf_gid), static_cast<unsigned>(ldc_gid));
                    FTK_IE_UNLESS_TEXT(
                        std::find(lvds_fanout_res.begin(), lvds_fanout_res.end(), ldc_re) != lvds_fanout_res.end(),
                        "STL_FIND(lvds_fanout_res.begin(), lvds_fanout_res.end(), ldc_re) != lvds_fanout_res.end()");
                    FTK_IE_UNLESS_TEXT(
                        ftk_phyclk_dr_contains(lvds_fanout_locs, ldc_loc),
                        "STL_FIND(lvds_fanout_locs.begin(), lvds_fanout_locs.end(), ldc_loc) != "
                        "lvds_fanout_locs.end()");
                }
            }
        }
    }
}

// Neither step has work here; both report success.
bool FTK_MODULE_MINT_PHYCLK_DR::cleanup_device() { return true; }

bool FTK_MODULE_MINT_PHYCLK_DR::validate_design() { return true; }

// Two passes over every atom id up to the largest: buffers first, then chains, because a chain fed
// by a buffer looks up the buffer's cell, and in not-modeled mode deleting a buffer moves its
// loads onto the driving LVDS output before any chain is linked.
bool FTK_MODULE_MINT_PHYCLK_DR::create_design() {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT_PHYCLK_DR::create_design");
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == nullptr || !atom->is_phy_clkbuf()) continue;
        if (m_do_not_model_phyclk) {
            delete_phy_clkbuf_atom(atom);
            continue;
        }
        create_phy_clkbuf_cell(atom);
    }
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == nullptr || !atom->is_leveling_delay_chain()) continue;
        link_ldc_clock(atom);
    }
    return true;
}

// Links every connected IN_CLK bit from the driving PLL LVDS output cell, by its LVDSCLK or LOADEN
// port, to the buffer input of the same bit, then puts the buffer under the FFPLL_GROUP of those
// outputs. A buffer with no connected clock input is an internal error and gets no parent.
void FTK_MODULE_MINT_PHYCLK_DR::create_phy_clkbuf_cell(CDB_ATOM_NODE* atom) {
    FPP_CELL* cell = create_cell(PHY_CLKBUF, atom);
    cell->set_module(this);
    FPP_CELL* ffpll_group_cell = nullptr;
    for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        if (!iterm->is_marked_connected() || iterm->get_any_usage_as() != DB_IPORT_IN_CLK) continue;
        if (!cdb_is_connected(iterm)) continue;
        const unsigned lit_index = iterm->get_literal_index();
        FTK_IE_UNLESS(lit_index < PHY_CLKBUF_CLK_WIDTH);
        if (lit_index >= PHY_CLKBUF_CLK_WIDTH) continue;
        const CDB_ATOM_OTERM* oterm = iterm->get_source();
        CDB_ATOM_NODE* pll_lvds_output_atom = oterm->get_my_node();
        FTK_IE_UNLESS(pll_lvds_output_atom && pll_lvds_output_atom->is_pll_lvds_output());
        FPP_CELL* pll_lvds_output_cell = m_fpp_design->get_cell_by_payload(pll_lvds_output_atom->get_id());
        FTK_IE_UNLESS(pll_lvds_output_cell && pll_lvds_output_cell->type() == PLL_LVDS_OUTPUT);
        if (pll_lvds_output_cell == nullptr) continue;
        if (oterm->get_port_type() == DB_OPORT_LVDSCLK) {
            create_link_unless_exists(pll_lvds_output_cell, OPORT_LVDSCLK, cell, m_phy_clkbuf_in_symbols[lit_index]);
        } else if (oterm->get_port_type() == DB_OPORT_LOADEN) {
            create_link_unless_exists(pll_lvds_output_cell, OPORT_LOADEN, cell, m_phy_clkbuf_in_symbols[lit_index]);
        } else {
            FTK_IE("INCLK input port of PHY_CLKBUF atom is driven by an illegal source");
        }
        // The first driver fixes the group and each later driver must share it; for example bits 0
        // and 1 fed from LVDS outputs of two different PLL groups raise an internal error.
        FPP_CELL* cur_ffpll_group_cell = pll_lvds_output_cell->ancestor(FFPLL_GROUP);
        FTK_IE_UNLESS(cur_ffpll_group_cell && cur_ffpll_group_cell->type() == FFPLL_GROUP);
        if (ffpll_group_cell == nullptr) ffpll_group_cell = cur_ffpll_group_cell;
        FTK_IE_UNLESS(ffpll_group_cell == cur_ffpll_group_cell);
    }
    if (ffpll_group_cell == nullptr) {
        FTK_IE("Found PHY_CLKBUF without associated ffpll");
        return;
    }
    ffpll_group_cell->add_child(cell);
}

// Only phase clock input 0 is considered. A chain fed straight by an LVDS output is allowed only
// in logical or not-modeled mode, and one fed by a buffer only when buffers are modeled.
// Unconnected inputs and any other source get no link.
void FTK_MODULE_MINT_PHYCLK_DR::link_ldc_clock(CDB_ATOM_NODE* ldc_atom) {
    FPP_CELL* ldc_cell = m_fpp_design->get_cell_by_payload(ldc_atom->get_id());
    FTK_IE_UNLESS(ldc_cell);
    if (ldc_cell == nullptr) return;
    const CDB_ATOM_ITERM* iterm = ldc_atom->get_input_term_by_type(DB_IPORT_PHASE_CLKIN, 0);
    if (iterm == nullptr || !cdb_is_connected(iterm)) return;
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    CDB_ATOM_NODE* src_atom = oterm->get_my_node();
    if (src_atom == nullptr) return;

    if (src_atom->is_pll_lvds_output()) {
        FTK_IE_UNLESS(m_use_logical_phyclk || m_do_not_model_phyclk);
        FPP_CELL* pll_lvds_output_cell = m_fpp_design->get_cell_by_payload(src_atom->get_id());
        FTK_IE_UNLESS(pll_lvds_output_cell);
        if (pll_lvds_output_cell == nullptr) return;
        if (oterm->get_port_type() == DB_OPORT_LVDSCLK) {
            create_link_unless_exists(pll_lvds_output_cell, OPORT_LVDSCLK, ldc_cell, IPORT_LEVELING_DELAY_CLKIN);
        } else if (oterm->get_port_type() == DB_OPORT_LOADEN) {
            create_link_unless_exists(pll_lvds_output_cell, OPORT_LOADEN, ldc_cell, IPORT_LEVELING_DELAY_CLKIN);
        } else {
            FTK_IE("INCLK input port of PHY_CLKBUF atom is driven by an illegal source");
        }
    } else if (src_atom->is_phy_clkbuf()) {
        FTK_IE_UNLESS(!m_do_not_model_phyclk);
        FPP_CELL* phy_clkbuf_cell = m_fpp_design->get_cell_by_payload(src_atom->get_id());
        FTK_IE_UNLESS(phy_clkbuf_cell);
        if (phy_clkbuf_cell == nullptr) return;
        FTK_IE_UNLESS(oterm->get_port_type() == ::DB_OPORT_CLOCK_OUT);
        // Buffer output bit idx maps to the output symbol of the same index, e.g. CLOCK_OUT bit 1
        // links from OPORT_PHYCLK_OUT_CLK[1].
        const unsigned idx = oterm->get_literal_index();
        FTK_IE_UNLESS(idx < PHY_CLKBUF_CLK_WIDTH);
        if (idx >= PHY_CLKBUF_CLK_WIDTH) return;
        create_link_unless_exists(phy_clkbuf_cell, m_phy_clkbuf_out_symbols[idx], ldc_cell, IPORT_LEVELING_DELAY_CLKIN);
    }
}

// Acts only in logical mode and does nothing while any buffer cell lacks a location; once all are
// placed, every buffer atom in the netlist is deleted, so the chains follow the straight routing
// made in create_device.
bool FTK_MODULE_MINT_PHYCLK_DR::post_process_legal_placement() {
    if (!m_use_logical_phyclk) return true;
    for (const FPP_CELL* cell : m_fpp_design->get_cells(PHY_CLKBUF)) {
        if (cell->location() == nullptr) return true;
    }
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom != nullptr && atom->is_phy_clkbuf()) delete_phy_clkbuf_atom(atom);
    }
    return true;
}

// For each output bit with loads, the loads go to the LVDS output term that feeds the same input
// bit, so output bit i is replaced by the source of input bit i; only then is the atom deleted,
// and failures of either step are internal errors.
void FTK_MODULE_MINT_PHYCLK_DR::delete_phy_clkbuf_atom(CDB_ATOM_NODE* phy_clkbuf_atom) {
    FTK_IE_UNLESS(phy_clkbuf_atom);
    if (phy_clkbuf_atom == nullptr) return;
    FTK_IE_UNLESS(phy_clkbuf_atom->is_phy_clkbuf());
    FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    FTK_IE_UNLESS(ftk_pp_util);
    if (ftk_pp_util == nullptr) return;
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_pp_util->get_amm_atom_mod_utility();
    FTK_IE_UNLESS(amm_atom_mod_util);
    if (amm_atom_mod_util == nullptr) return;

    for (unsigned short i = 0; i < PHY_CLKBUF_CLK_WIDTH; ++i) {
        CDB_ATOM_OTERM* phy_clkbuf_oterm = phy_clkbuf_atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, i);
        // Unused output bits need no rewiring, even when their input is driven.
        if (!cdb_is_connected(phy_clkbuf_oterm)) continue;
        const CDB_ATOM_ITERM* iterm = phy_clkbuf_atom->get_input_term_by_type(DB_IPORT_IN_CLK, i);
        FTK_IE_UNLESS(iterm);
        if (iterm == nullptr) continue;
        CDB_ATOM_OTERM* lvds_output_oterm = iterm->get_source();
        FTK_IE_UNLESS(lvds_output_oterm);
        if (lvds_output_oterm == nullptr) continue;
        FTK_IE_UNLESS(lvds_output_oterm->get_my_node()->is_pll_lvds_output());
        FTK_IE_UNLESS_TEXT(amm_atom_mod_util->adopt_fanout(phy_clkbuf_oterm, lvds_output_oterm, false),
                           "amm_atom_mod_util->adopt_fanout(phy_clkbuf_oterm, lvds_output_oterm)");
    }
    FTK_IE_UNLESS(amm_atom_mod_util->delete_atom(phy_clkbuf_atom));
}

// Only PHY_CLKBUF maps to a cell type here, and the caller must pass an empty vector; any other
// element is an internal error and leaves symbols unchanged.
void FTK_MODULE_MINT_PHYCLK_DR::get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element,
                                                                       std::vector<FPP_SYMBOL>& symbols) {
    if (element != DEV_ELEMENT_PHY_CLKBUF) {
        std::string user_name;
        get_user_string(element, user_name);
        FTK_IE(stl_sprintf("Unexpected dev_element: element %s", user_name.c_str()).c_str());
        return;
    }
    FTK_IE_UNLESS(symbols.empty());
    symbols.push_back(PHY_CLKBUF);
}

// IN_CLK maps to the buffer input of the same bit and PHASE_CLKIN to the chain's single clock
// input; an out-of-range bit or another port type returns a pair of FPP_NULL after the error.
std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_MINT_PHYCLK_DR::iport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                                  DB_INPUT_PORT_TYPE port,
                                                                                  unsigned short index) const {
    switch (port) {
        case DB_IPORT_IN_CLK:
            FTK_IE_UNLESS(atom_type == PHY_CLKBUF);
            FTK_IE_UNLESS(index < PHY_CLKBUF_CLK_WIDTH);
            if (index >= PHY_CLKBUF_CLK_WIDTH) return {FPP_NULL, FPP_NULL};
            return {PHY_CLKBUF, m_phy_clkbuf_in_symbols[index]};
        case DB_IPORT_PHASE_CLKIN:
            FTK_IE_UNLESS(atom_type == LEVELING_DELAY_CHAIN);
            FTK_IE_UNLESS(index == 0);
            return {LEVELING_DELAY_CHAIN, IPORT_LEVELING_DELAY_CLKIN};
        default:
            FTK_IE(stl_sprintf("MINT: Unknown iport type %s", DB_INPUT_PORT_TYPE_STRING[port]).c_str());
            return {FPP_NULL, FPP_NULL};
    }
}

// Only buffer CLOCK_OUT bits map, to the output symbol of the same index; any other port or an
// out-of-range bit yields a pair of FPP_NULL.
std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_MINT_PHYCLK_DR::oport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                                  DB_OUTPUT_PORT_TYPE port,
                                                                                  unsigned short index) const {
    if (port != DB_OPORT_CLOCK_OUT) {
        FTK_IE(stl_sprintf("MINT: Unknown oport type %s", DB_OUTPUT_PORT_TYPE_STRING[port]).c_str());
        return {FPP_NULL, FPP_NULL};
    }
    FTK_IE_UNLESS(atom_type == PHY_CLKBUF);
    FTK_IE_UNLESS(index < PHY_CLKBUF_CLK_WIDTH);
    if (index >= PHY_CLKBUF_CLK_WIDTH) return {FPP_NULL, FPP_NULL};
    return {PHY_CLKBUF, m_phy_clkbuf_out_symbols[index]};
}
