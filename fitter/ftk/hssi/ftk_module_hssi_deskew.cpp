// Transmit deskew of control-plane-bonded channels: each channel's serializer waits for
// the slowest clock path of its group, estimated from the placed routes.
#include <algorithm>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_voltage_util.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_route.h"

namespace {

// Casts a raw integer to the input-port enum so it can be looked up in the symbol table; dsk_op
// does the same for output ports.
constexpr DB_INPUT_PORT_TYPE dsk_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE dsk_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// Raw port values used only through dsk_ip or dsk_op and m_symbol_table->lookup. find_master_cgb
// uses the bonded clock pair to trace a slave CGB back to its master CGB. The rest are PLL ports
// read below.
constexpr int s_dsk_cgb_bonded_clock_input = 4774;
constexpr int s_dsk_cgb_bonded_clock_output = 5800;
constexpr int s_dsk_cgb_pll_clock_input = 4769;
constexpr int s_dsk_lc_pll_cgb_output = 6981;
constexpr int s_dsk_cdr_mux_refclk_input = 4698;
constexpr int s_dsk_cdr_pll_feedback_input = 3163;
constexpr int s_dsk_lc_pll_refclk_input = 6068;
constexpr int s_dsk_lc_pll_feedback_input = 3560;
// Segment counts include only routing elements whose block identifier is of this kind. Elements of
// the same name in other blocks are ignored.
constexpr DEV_ELEMENT_ENUM s_dsk_segment_block = DEV_ELEMENT_HSSI_PMA_TRIPLET;

// Segment delays by whether the clock network's supply is above the low voltage.
struct FTK_HSSI_DESKEW_SEGMENT_DELAYS {
    // Added once for each reference IQ clock segment, plain or FFPLL, on the PLL's reference-clock
    // route.
    int ref_iqclk;
    // Added once for each x6 up or down segment on the bonded clock route from the master CGB to
    // the slave CGB.
    int x6;
};
// Chosen when the voltage is strictly greater than the integer value of DEV_VOLTAGE_1V05. An equal
// voltage takes the second set.
constexpr FTK_HSSI_DESKEW_SEGMENT_DELAYS s_dsk_delays_above_low = {91, 43};
constexpr FTK_HSSI_DESKEW_SEGMENT_DELAYS s_dsk_delays_at_or_below_low = {117, 55};

// Setting steps by supply voltage band: up to the low voltage, up to the high voltage, above.
struct FTK_HSSI_DESKEW_STEP {
    // Delay units per setting step: the skew is rounded to the nearest multiple of step.
    int step;
    // Upper bound on the written setting; larger skews are clamped to it.
    int largest;
};
// Indexed 0, 1, 2 by set_closest_clk_divtx_deskew_for_tx_ser: voltage at or below the low value,
// at or below the high value, and above it.
constexpr FTK_HSSI_DESKEW_STEP s_dsk_steps[] = {{96, 6}, {81, 12}, {70, 12}};

// Raises an internal error when the enum has no integer value. Otherwise it returns that value,
// which callers compare with get_power_region_voltage results.
int ftk_hssi_deskew_int_voltage(DEV_VOLTAGE_ENUM voltage) {
    int value = 0;
    FTK_IE_UNLESS_TEXT(CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(voltage, &value),
                       "converted_voltage_enum_to_value");
    return value;
}

}  // namespace

// For each bonded group of transmit channels, estimates each channel's clock delay: the reference
// route to its PLL plus the bonded route from master to slave CGB. Each serializer then gets a
// deskew setting for the gap to the group's largest delay. Every channel must have a slave CGB, a
// single master CGB and at least one transmit PLL, or an internal error is raised.
void FTK_MODULE_HSSI::compute_tx_deskew_for_control_plane_bonding() {
    ftk_msg_debug("%s compute_tx_deskew_for_control_plane_bonding", ftk_hssi_prefix.c_str());
    const FPP_SYMBOL cgb_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    for (const CELLS* group : m_cp_bonded_cell_groups) {
        // Only groups led by a transmit channel cluster are handled; null or empty groups are
        // skipped before front() is read.
        if (group == nullptr || group->empty() || group->front()->type() != HSSI_TX_CHANNEL_CLUSTER) continue;
        // One slot per channel in group order, so delays[i] and (*group)[i] stay paired in the
        // second loop.
        std::vector<int> delays(group->size(), 0);
        bool any_valid = false;
        bool several_plls = false;
        for (size_t i = 0; i < group->size(); ++i) {
            FPP_CELL* slave_cgb_cell = get_single_descendant_cell((*group)[i], cgb_type);
            FTK_IE_UNLESS(slave_cgb_cell != NULL);
            FPP_CELL* master_cgb_cell = find_master_cgb(slave_cgb_cell);
            FTK_IE_UNLESS(master_cgb_cell != NULL);
            CELLS tx_pll_cell_list;
            find_tx_plls(master_cgb_cell, &tx_pll_cell_list);
            FTK_IE_UNLESS(tx_pll_cell_list.size() > 0);
            // Only the first PLL is measured. A channel with more than one PLL marks the whole
            // group to be left unset.
            if (tx_pll_cell_list.size() > 1) several_plls = true;
            bool valid = false;
            delays[i] = find_pma_clock_delay_for_control_plane_bonding(&valid, tx_pll_cell_list.front(),
                                                                       master_cgb_cell, slave_cgb_cell);
            // valid is true only when the PLL has a feedback input link, so one such channel is
            // enough for the group.
            any_valid = any_valid || valid;
        }
        // Groups with no PLL feedback link, or with several PLLs on any channel, get no deskew
        // setting at all.
        if (!any_valid || several_plls) continue;
        // The group is non-empty here, so max_element never returns end.
        const int max_delay = *std::max_element(delays.begin(), delays.end());
        for (size_t i = 0; i < group->size(); ++i) {
            // Never negative, and the slowest channel gets 0. Example: delays {134, 91} give skews
            // {0, 43}.
            const int skew = max_delay - delays[i];
            if (m_debug) ftk_msg_debug("%s has skew of %d", (*group)[i]->cname(), skew);
            // Writes the setting on the channel's serializer atom. That call skips channels
            // without one or outside a known power region.
            set_closest_clk_divtx_deskew_for_tx_ser((*group)[i], skew);
        }
    }
    ftk_msg_debug("%s compute_tx_deskew_for_control_plane_bonding .. DONE", ftk_hssi_prefix.c_str());
}

// Traces the slave's bonded clock input back to the bonded clock output of a CGB. Exactly one such
// source is required, else an internal error is raised.
FPP_CELL* FTK_MODULE_HSSI::find_master_cgb(const FPP_CELL* slave_cgb) const {
    const FPP_SYMBOL cgb_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    CELLS src_cell_list;
    find_src_cells(const_cast<FPP_CELL*>(slave_cgb), m_symbol_table->lookup(dsk_ip(s_dsk_cgb_bonded_clock_input)),
                   cgb_type, m_symbol_table->lookup(dsk_op(s_dsk_cgb_bonded_clock_output)), src_cell_list);
    FTK_IE_UNLESS(src_cell_list.size() == 1);
    return src_cell_list.front();
}

// Appends to tx_pll_cell_list without clearing it. CDR PLL sources take precedence, and LC PLLs
// are searched only when no CDR PLL is found.
void FTK_MODULE_HSSI::find_tx_plls(const FPP_CELL* tx_cgb_cell, CELLS* tx_pll_cell_list) const {
    FTK_IE_UNLESS(tx_cgb_cell != NULL && tx_pll_cell_list != NULL);
    FTK_IE_UNLESS(tx_cgb_cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB));
    FPP_CELL* cgb = const_cast<FPP_CELL*>(tx_cgb_cell);
    const FPP_SYMBOL clock_input = m_symbol_table->lookup(dsk_ip(s_dsk_cgb_pll_clock_input));
    CELLS found;
    find_src_cells(cgb, clock_input, m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL), m_symbol_table->lookup(DB_OPORT_CLKCDR),
                   found);
    // CDR PLL sources are replaced by their CDR_PLL_MUX_CLUSTER cells, the type that
    // find_pma_clock_delay_for_control_plane_bonding tests for.
    convert_to_cluster_cells(&found, CDR_PLL_MUX_CLUSTER);
    if (found.empty())
        find_src_cells(cgb, clock_input, m_symbol_table->lookup(DEV_ELEMENT_LC_PLL),
                       m_symbol_table->lookup(dsk_op(s_dsk_lc_pll_cgb_output)), found);
    tx_pll_cell_list->insert(tx_pll_cell_list->end(), found.begin(), found.end());
}

// Returns one channel's estimated clock delay: reference IQ clock segments on the PLL's reference
// input times the per-segment delay, plus the x6 delay from master to slave CGB. *valid tells
// whether the PLL has a feedback input link.
int FTK_MODULE_HSSI::find_pma_clock_delay_for_control_plane_bonding(bool* valid, FPP_CELL* tx_pll_cell,
                                                                    FPP_CELL* master_cgb_cell,
                                                                    FPP_CELL* slave_cgb_cell) const {
    FTK_IE_UNLESS(tx_pll_cell != NULL && master_cgb_cell != NULL && slave_cgb_cell != NULL);
    *valid = false;
    const DEV_POWER_REGION_ENUM region =
        find_power_region_for_hssi_location(master_cgb_cell->location(), DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK);
    // Outside a known clock-network power region the delay is 0 and *valid stays false, so this
    // channel alone cannot make its group eligible.
    if (region == DEV_POWER_REGION_INVALID) return 0;
    const int voltage = m_fitcc_design->get_env()->get_chip_db_entry()->get_power_region_voltage(
        DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, region, 0);
    const int low_threshold = ftk_hssi_deskew_int_voltage(DEV_VOLTAGE_1V05);
    // Region and voltage come from the master CGB's location, so slaves sharing a master use the
    // same per-segment delays.
    const FTK_HSSI_DESKEW_SEGMENT_DELAYS& per_segment =
        voltage > low_threshold ? s_dsk_delays_above_low : s_dsk_delays_at_or_below_low;

    std::vector<FPP_LINK> links;
    // A PLL cell of neither type leaves links empty and *valid false, so only the x6 part is
    // returned.
    if (tx_pll_cell->type() == CDR_PLL_MUX_CLUSTER) {
        links = tx_pll_cell->links(m_symbol_table->lookup(dsk_ip(s_dsk_cdr_mux_refclk_input)));
        *valid = tx_pll_cell->has_link(m_symbol_table->lookup(dsk_ip(s_dsk_cdr_pll_feedback_input)));
    } else if (tx_pll_cell->type() == m_symbol_table->lookup(DEV_ELEMENT_LC_PLL)) {
        links = tx_pll_cell->links(m_symbol_table->lookup(dsk_ip(s_dsk_lc_pll_refclk_input)));
        *valid = tx_pll_cell->has_link(m_symbol_table->lookup(dsk_ip(s_dsk_lc_pll_feedback_input)));
    }
    // Only links that end at this PLL cell are measured.
    int ref_delay = 0;
    for (const FPP_LINK& link : links) {
        if (link.dst() != tx_pll_cell) continue;
        std::vector<FPP_RR_NODE*> route;
        fpp_get_route(link, route);
        const int number_of_ref_iqclks =
            find_number_of_routing_elements_of_blc_type(route, s_dsk_segment_block, "REF_IQCLK_RE");
        const int number_of_ffpll_ref_iqclks =
            find_number_of_routing_elements_of_blc_type(route, s_dsk_segment_block, "FFPLL_REF_IQCLK_RE");
        // A route may use plain or FFPLL reference IQ clock segments but not both; mixing them is
        // an internal error.
        FTK_IE_UNLESS(number_of_ref_iqclks == 0 || number_of_ffpll_ref_iqclks == 0);
        // Example: 2 plain segments with the voltage above the low value give 2 * 91 = 182.
        ref_delay = (number_of_ref_iqclks + number_of_ffpll_ref_iqclks) * per_segment.ref_iqclk;
        if (m_debug) {
            const FPP_CELL* channel = slave_cgb_cell->ancestor(HSSI_TX_CHANNEL_CLUSTER);
            ftk_msg_debug("%s with PLL %s uses %d ref_iqclk segments and %d ffpll_ref_iqclk segments, total "
                          "estimated delay is %d",
                          channel != nullptr ? channel->cname() : slave_cgb_cell->cname(), tx_pll_cell->cname(),
                          number_of_ref_iqclks, number_of_ffpll_ref_iqclks, ref_delay);
        }
    }
    // The per-segment x6 delay follows the same voltage choice as the reference part.
    return ref_delay + find_x6_clock_delay_for_control_plane_bonding(master_cgb_cell, slave_cgb_cell, per_segment.x6);
}

// Sums the x6 delay over every link from the master CGB's bonded clock output that ends at this
// slave; 0 when there is no such link.
int FTK_MODULE_HSSI::find_x6_clock_delay_for_control_plane_bonding(FPP_CELL* master_cgb_cell,
                                                                   FPP_CELL* slave_cgb_cell,
                                                                   int delay_per_segment) const {
    FTK_IE_UNLESS(master_cgb_cell != NULL && slave_cgb_cell != NULL);
    int total = 0;
    for (const FPP_LINK& link : master_cgb_cell->links(m_symbol_table->lookup(dsk_op(s_dsk_cgb_bonded_clock_output)))) {
        if (link.src() != master_cgb_cell || link.dst() != slave_cgb_cell) continue;
        std::vector<FPP_RR_NODE*> route;
        fpp_get_route(link, route);
        const int number_of_x6_up_ins = find_number_of_routing_elements_of_blc_type(route, s_dsk_segment_block,
                                                                                    "CPULSE_X6_UP_IN");
        const int number_of_x6_dn_ins = find_number_of_routing_elements_of_blc_type(route, s_dsk_segment_block,
                                                                                    "CPULSE_X6_DN_IN");
        // A route may use up or down x6 segments but not both.
        FTK_IE_UNLESS(number_of_x6_up_ins == 0 || number_of_x6_dn_ins == 0);
        // Example: 3 up segments at or below the low value add 3 * 55 = 165.
        total += delay_per_segment * (number_of_x6_up_ins + number_of_x6_dn_ins);
        if (m_debug) {
            const FPP_CELL* channel = slave_cgb_cell->ancestor(HSSI_TX_CHANNEL_CLUSTER);
            ftk_msg_debug("%s uses %d x6 up in segments and %d x6 dn in segments from the master CGB, total "
                          "estimated delay is %d",
                          channel != nullptr ? channel->cname() : slave_cgb_cell->cname(), number_of_x6_up_ins,
                          number_of_x6_dn_ins, total);
        }
    }
    return total;
}

// Converts a skew into the nearest clk_divtx_deskew step for the clock-network voltage at the
// slave CGB and writes it on the serializer atom. Channels without a serializer atom or a valid
// power region are left unchanged.
void FTK_MODULE_HSSI::set_closest_clk_divtx_deskew_for_tx_ser(FPP_CELL* channel_cluster, int skew) {
    CDB_ATOM_NODE* ser_atom = get_atom_for_single_descendant_cell(channel_cluster, DEV_ELEMENT_HSSI_PMA_TX_SER);
    if (ser_atom == nullptr) return;
    FPP_CELL* slave_cgb_cell =
        get_single_descendant_cell(channel_cluster, m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB));
    FTK_IE_UNLESS(slave_cgb_cell != NULL);
    const DEV_POWER_REGION_ENUM region =
        find_power_region_for_hssi_location(slave_cgb_cell->location(), DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK);
    if (region == DEV_POWER_REGION_INVALID) return;
    const int voltage = m_fitcc_design->get_env()->get_chip_db_entry()->get_power_region_voltage(
        DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, region, 0);
    const int low_threshold = ftk_hssi_deskew_int_voltage(DEV_VOLTAGE_1V05);
    const int high_threshold = ftk_hssi_deskew_int_voltage(DEV_VOLTAGE_1V15);
    // Bands include their upper bounds: a voltage equal to the DEV_VOLTAGE_1V05 value takes
    // s_dsk_steps[0].
    const FTK_HSSI_DESKEW_STEP& band = voltage <= low_threshold    ? s_dsk_steps[0]
                                       : voltage <= high_threshold ? s_dsk_steps[1]
                                                                   : s_dsk_steps[2];
    // Adding half a step rounds to the nearest step. Example: at or below the low value (step 96,
    // largest 6), skew 150 gives (150 + 48) / 96 = 2, and skew 700 gives 7, clamped to 6.
    const int setting = std::min((skew + band.step / 2) / band.step, band.largest);
    cga_current_interface()->set_int_data(ser_atom, CGA_INT_HSSI_PMA_TX_SER_CLK_DIVTX_DESKEW, setting);
    if (m_debug) ftk_msg_debug("%s has clk_divtx_deskew setting of %d", channel_cluster->cname(), setting);
}

// Null when the cell has no single descendant of that type; otherwise the atom of that descendant.
CDB_ATOM_NODE* FTK_MODULE_HSSI::get_atom_for_single_descendant_cell(FPP_CELL* cell, DEV_ELEMENT_ENUM type) const {
    FPP_CELL* descendant = get_single_descendant_cell(cell, m_symbol_table->lookup(type));
    return descendant == nullptr ? nullptr : get_atom_from_fpp_cell(descendant);
}
