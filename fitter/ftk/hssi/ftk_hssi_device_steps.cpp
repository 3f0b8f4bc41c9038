/*
 * Holds the row table and the plain helpers behind the shared transceiver device-model steps
 * declared in the header. ftk_hssi_create_clustered_locations reads the rows in order and makes
 * one cluster-building call per row. The leaf walk writes its optional dump through
 * ftk_hssi_write_location_line. The merge and GPIO helpers add resources to locations that already
 * exist. ftk_hssi_find_dst_locs resolves a source port's routing node and hands it to the
 * recursive walk, which appends each matching destination it reaches within the depth bound.
 */
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"

// Rows run in array order, and a row's index is what a sibling list's after_row refers to, so
// inserting or moving a row changes which lists follow it. Rows with the same counter value share
// one running counter. Port numbers are cast to port enums only at use. The size must equal the
// extern declaration in the header.
const FTK_HSSI_LOCATION_ROW FTK_HSSI_LOCATION_ROWS[20] = {
    {"CDR_PLL_MUX_CLUSTER", FTK_HSSI_COUNTER_CDR_PLL_MUX, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 4509, nullptr,
     DEV_ELEMENT_CDR_PLL, 3150, nullptr, 3, false},
    {"HSSI_RX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_IO_INPUT_BUFFER, 113, "DIFF_IO_IN",
     DEV_ELEMENT_HSSI_PMA_RX_BUF, 4459, nullptr, 4, false},
    {"HSSI_RX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_HSSI_PMA_RX_BUF, 5535, nullptr,
     DEV_ELEMENT_CDR_PLL, 2891, "CDR_PLL_MUX_CLUSTER", 3, false},
    {"HSSI_RX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_CDR_PLL, 4266, "CDR_PLL_MUX_CLUSTER",
     DEV_ELEMENT_HSSI_PMA_RX_DESER, 3073, nullptr, 3, false},
    {"HSSI_RX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_HSSI_PMA_RX_DESER, 4194, nullptr,
     DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, 4802, nullptr, 10, false},
    {"HSSI_RX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, 5818, nullptr,
     DEV_ELEMENT_HSSI_8G_RX_PCS, 4459, nullptr, 1, false},
    {"HSSI_RX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_HSSI_8G_RX_PCS, 5535, nullptr,
     DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, 4811, nullptr, 1, false},
    {"HSSI_TX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 5818, nullptr,
     DEV_ELEMENT_HSSI_8G_TX_PCS, 4459, nullptr, 1, false},
    {"HSSI_TX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_8G_TX_PCS, 5535, nullptr,
     DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, 4811, nullptr, 1, false},
    {"HSSI_TX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, 5861, nullptr,
     DEV_ELEMENT_HSSI_PMA_TX_SER, 4459, nullptr, 10, false},
    {"HSSI_TX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_SER, 5535, nullptr,
     DEV_ELEMENT_HSSI_PMA_TX_BUF, 4459, nullptr, 3, false},
    {"HSSI_TX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_BUF, 5535, nullptr,
     DEV_ELEMENT_IO_OUTPUT_BUFFER, 8, "DIFF_IO_OUT", 4, false},
    {"HSSI_TX_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_CGB, 4190, nullptr,
     DEV_ELEMENT_HSSI_PMA_TX_SER, 3071, nullptr, 3, false},
    {"HSSI_TX_ATT_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_TX_ATT_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, 6882, nullptr,
     DEV_ELEMENT_HSSI_PMA_TX_ATT, 5967, nullptr, 5, true},
    {"HSSI_TX_ATT_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_TX_ATT_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_ATT, 6887, nullptr,
     DEV_ELEMENT_IO_OUTPUT_BUFFER, 8, "DIFF_IO_OUT", 5, true},
    {"HSSI_RX_ATT_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_RX_ATT_CHANNEL, DEV_ELEMENT_IO_INPUT_BUFFER, 113, "DIFF_IO_IN",
     DEV_ELEMENT_HSSI_PMA_RX_ATT, 5952, nullptr, 5, true},
    {"HSSI_RX_ATT_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_RX_ATT_CHANNEL, DEV_ELEMENT_HSSI_PMA_RX_ATT, 6873, nullptr,
     DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, 2891, nullptr, 5, true},
    {"HSSI_RX_ATT_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_RX_ATT_CHANNEL, DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, 6845, nullptr,
     DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, 5914, nullptr, 5, true},
    {"CDR_PLL_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_CDR_PLL_CHANNEL, DEV_ELEMENT_CDR_PLL, 5106, "CDR_PLL_MUX_CLUSTER",
     DEV_ELEMENT_HSSI_PMA_TX_CGB, 4769, nullptr, 3, false},
    {"CDR_PLL_CHANNEL_CLUSTER", FTK_HSSI_COUNTER_CDR_PLL_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_CGB, 4190, nullptr,
     DEV_ELEMENT_HSSI_PMA_TX_SER, 3071, nullptr, 3, false},
};

// A null stream means no dump is open, either because debug is off or because the open failed.
// Callers therefore pass the stream unconditionally, and then there is no output and no location
// lookup. A line is the indentation text, the location string, then `rest`.
void ftk_hssi_write_location_line(FILE* out, const std::string& tab_only, DEV_GLOBAL_ID gid, const char* rest) {
    if (out == nullptr) return;
    const std::string where = FTK_MODULE::find_location_constraint_from_gid(gid).get_descriptive_location_string();
    std::fputs(tab_only.c_str(), out);
    std::fputs(where.c_str(), out);
    std::fputs(rest, out);
    std::fputc('\n', out);
    // Flushed per line so the dump already holds every line written before a later internal check
    // stops the run.
    std::fflush(out);
}

// Each location of the type that has no HSSI_MERGE_GROUP yet gets a range up to INT_MAX, starting
// at 0 with allow_zero and at 1 without it. Locations that already carry one, such as mergeable
// leaves, are left alone, so a second call adds nothing.
void ftk_hssi_create_merging_resource(FPP_DEVICE* fpp_device, FPP_SYMBOL location_type, bool allow_zero) {
    const FPP_SYMBOL merge_group = ftk_symbol("HSSI_MERGE_GROUP");
    for (FPP_LOCATION* location : fpp_device->locations(location_type)) {
        if (location->has_resource(merge_group)) continue;
        location->add_resource(FPP_RESOURCE::create_range_option(merge_group, allow_zero ? 0 : 1, INT_MAX, 0, 1),
                               true);
    }
}

// Marks the IO clusters of pads that lie outside every transceiver cluster; a pad with an ancestor
// of any of the three owner types is skipped outright. Otherwise each IO_CLUSTER ancestor gets
// GPIO_HSSI 1, except when it already has GPIO_HSSI, holds a JTAG pad, or holds a programming pad
// that is not dual-purpose. For example, a cluster with both PROGRAMMING_PAD and
// DUAL_PURPOSE_PROGRAMMING_PAD is marked; one with PROGRAMMING_PAD alone is not.
void ftk_hssi_add_gpio_resource_to_non_hssi_pads(const FTK_HSSI_DEVICE_CONTEXT& c) {
    if (c.debug) ftk_msg_debug("%s add_gpio_resource_to_non_hssi_pads", c.prefix->c_str());
    const FPP_SYMBOL hssi_owner_types[] = {ftk_symbol("HSSI_TX_CHANNEL_CLUSTER"), ftk_symbol("HSSI_RX_CHANNEL_CLUSTER"),
                                           ftk_symbol("HSSI_REFCLK_CLUSTER")};
    const FPP_SYMBOL gpio_hssi = ftk_symbol("GPIO_HSSI");
    const FPP_SYMBOL jtag_pad = ftk_symbol("JTAG_PAD");
    const FPP_SYMBOL programming_pad = ftk_symbol("PROGRAMMING_PAD");
    const FPP_SYMBOL dual_purpose_programming_pad = ftk_symbol("DUAL_PURPOSE_PROGRAMMING_PAD");
    for (FPP_LOCATION* pad_loc : c.fpp_device->locations(ftk_symbol("IO_PAD"))) {
        FTK_IE_UNLESS(pad_loc != NULL);
        bool in_hssi_cluster = false;
        for (const FPP_SYMBOL& owner_type : hssi_owner_types) {
            if (pad_loc->ancestors(owner_type).empty()) continue;
            in_hssi_cluster = true;
            break;
        }
        if (in_hssi_cluster) continue;
        for (FPP_LOCATION* io_cluster : pad_loc->ancestors(ftk_symbol("IO_CLUSTER"))) {
            // The GPIO_HSSI test keeps a cluster reached from several pads from getting the
            // constant twice.
            if (io_cluster->has_resource(gpio_hssi) || io_cluster->has_resource(jtag_pad)) continue;
            if (io_cluster->has_resource(programming_pad) && !io_cluster->has_resource(dual_purpose_programming_pad))
                continue;
            io_cluster->add_resource(FPP_RESOURCE::create_constant(gpio_hssi, FPP_NULL, 1), true);
        }
    }
    if (c.debug) ftk_msg_debug("%s add_gpio_resource_to_non_hssi_pads .. DONE", c.prefix->c_str());
}

// Takes the source port's routing node and starts the walk with is_first_node set. Results are
// appended to dst_locs, which is not cleared, and a location reached by two paths is appended
// twice.
void ftk_hssi_find_dst_locs(FPP_LOCATION* src_loc, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_loc_type,
                            FPP_SYMBOL dst_port_type, std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth) {
    FTK_IE_UNLESS(src_loc != NULL);
    FTK_IE_UNLESS(src_port_type != FPP_NULL);
    FTK_IE_UNLESS(dst_loc_type != FPP_NULL && dst_port_type != FPP_NULL);
    FTK_IE_UNLESS(max_rr_depth > 0);
    FPP_RR_NODE* src_port_rr = src_loc->rr_node(src_port_type);
    FTK_IE_UNLESS(src_port_rr != NULL);
    ftk_hssi_find_dst_locs_recursive(src_port_rr, dst_loc_type, dst_port_type, dst_locs, max_rr_depth, true);
}

// Walks fanout depth-first, passing through only the first node even though it has a location.
// After that, a node with a location ends its branch and is recorded only when both its location
// type and port match. Nodes without a location are crossed while depth remains. The location test
// comes before the depth test, so with max_rr_depth 3 a port node three edges away arrives with
// depth 0 and is still checked, while one four edges away is never reached.
void ftk_hssi_find_dst_locs_recursive(FPP_RR_NODE* rr, FPP_SYMBOL dst_loc_type, FPP_SYMBOL dst_port_type,
                                      std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth, bool is_first_node) {
    FTK_IE_UNLESS(rr != NULL);
    FTK_IE_UNLESS(dst_loc_type != FPP_NULL && dst_port_type != FPP_NULL);
    FTK_IE_UNLESS(max_rr_depth >= 0);
    if (!is_first_node && rr->location() != nullptr) {
        if (rr->location()->type() == dst_loc_type && rr->port() == dst_port_type) dst_locs.push_back(rr->location());
        return;
    }
    if (max_rr_depth == 0) return;
    for (FPP_RR_NODE* dst_rr : rr->fanout()) {
        FTK_IE_UNLESS(dst_rr != NULL);
        ftk_hssi_find_dst_locs_recursive(dst_rr, dst_loc_type, dst_port_type, dst_locs, max_rr_depth - 1, false);
    }
}
