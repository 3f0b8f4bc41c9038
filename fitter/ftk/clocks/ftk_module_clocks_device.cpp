// The clock module's device stage: the clock locations, the core's clock regions and the
// clock routing graph of one periphery device, with the dedicated clock inputs and the
// spine clocks' fan-out boxes.
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_hop_budget.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

namespace {

// The walks that lead from the clock drivers through the spine clocks to the row clocks.
const FTK_HOP_BUDGET s_sclk_budgets[] = {
    {"ftk_module_clocks_max_clkena_to_rowclk_region_re_hops", 8, 1},
    {"ftk_module_clocks_max_sclk_to_dests_re_hops", 15, 1},
};

bool l_ftk_clocks_pad_flag(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM key) {
    return pad->is_valid_bool_enum(key) && pad->get_bool_data(key);
}

}  // namespace

bool FTK_MODULE_CLOCKS::create_device() {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::create_device", 0x7fffffff);

    // Route data must be present before any rr node is built; it is loaded only when missing, so a
    // later call reuses it.
    if (!m_die_info->is_data_loaded(DYGR_DIE_INFO::DATA_ROUTE)) {
        ftk_msg_debug("CLOCKS: Loading ROUTE info...");
        m_die_info->load_data(DYGR_DIE_INFO::DATA_ROUTE);
    }

    // A location set left from an earlier call is reported and freed before a new one is made, so
    // each call starts from an empty set.
    if (m_core_locations != NULL) {
        FTK_IE("m_core_locations == NULL");
        delete m_core_locations;
    }
    m_core_locations = new FTK_CLOCKS_CORE_LOCATIONS();

    load_preinitialized_locations();
    // The input-port symbols are set up only on the first call; the member flag keeps later calls
    // from redoing them.
    if (!m_ioclk_iport_symbols_done) {
        // The pad itself takes no clock.
        FTK_SYMBOL_SET ioclk_types = get_ioclk_destinations();
        ioclk_types.erase(IO_PAD);
        initialize_iport_symbols(ioclk_types);
        m_ioclk_iport_symbols_done = true;
    }

    create_locations_from_blocks(CLKENA, m_enable_merging, &FTK_MODULE_CLOCKS::on_create_clkena_location_callback);
    cluster_clkmux_group_locations();
    create_locations_from_blocks(FFPLL_GROUP, false, &FTK_MODULE_CLOCKS::on_create_ffpll_location_callback);
    identify_gppll_locations();
    create_locations_from_blocks(HSSI_REFCLK_DIVIDER, true,
                                 &FTK_MODULE_CLOCKS::on_create_hssi_refclk_divider_location_callback);
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int max_io_ibuf_to_hssi_refclk_divider_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_io_ibuf_to_hssi_refclk_divider_re_hops", 2, 1);
    // Groups each input buffer with the refclk dividers it reaches, from the buffer output to the
    // divider's refclk input, within the hop budget (2 by default).
    cluster_locations_by_mcf(HSSI_REFCLK_CLUSTER, IO_INPUT_BUFFER, DB_OPORT_BUFFER_OUT, HSSI_REFCLK_DIVIDER,
                             DB_IPORT_REFCLKIN, DIFF_IO_IN, max_io_ibuf_to_hssi_refclk_divider_re_hops);

    // The gid cache marks the global ids of PLL and clock-mux destinations and of output buffers;
    // with detailed routing to IOs it also takes every IO element's ids recursively, which costs
    // memory.
    FTK_CLOCKS_GID_CACHE gid_cache;
    FTK_CLOCKS_XY_TO_LOCATIONS xy;
    add_all_locations_to_xy(&xy);
    FTK_SYMBOL_SET dest_types = get_pll_destinations();
    dest_types.insert(get_clkmux_destinations().begin(), get_clkmux_destinations().end());
    dest_types.insert(IO_OUTPUT_BUFFER);
    gid_cache.set_block_gids(this, dest_types);
    if (m_do_detailed_routing_to_ios) {
        ftk_msg_debug("CLOCKS: Adding detailed routes to IOs by INI (will use more memory)");
        gid_cache.insert_dest_gids_recursively(m_place_info, DEV_ELEMENT_IO);
    }
    // One input-block cache is shared by all the connect steps below, so each of them looks up
    // input blocks in the same store.
    FTK_CLOCKS_RE_INPUT_BLOCK_CACHE input_cache;

    connect_pll_extclk_output_locations_fanouts(xy, input_cache);
    create_core_region_locations();
    connect_core_region_drivers(xy, input_cache, &gid_cache);
    // Without detailed IO routing, the DEV_ELEMENT_LABC and DEV_ELEMENT_TBIOC row clocks are
    // joined directly to IO destinations within 13 hops by default, using a cache built only for
    // this.
    if (!m_do_detailed_routing_to_ios) {
        // Read once per process on purpose: every compile of the process keeps the first value.
        static const int max_rowclk_to_io_re_hops =
            ftk_cfg_get_walk_budget("ftk_module_clocks_max_rowclk_to_io_re_hops", 13, 1);
        FTK_CLOCKS_GID_CACHE rowclk_gid_cache;
        rowclk_gid_cache.insert_dest_gids_recursively(m_place_info, DEV_ELEMENT_IO);
        connect_res_directly_to_dests(DEV_ELEMENT_LABC, &rowclk_gid_cache, input_cache, max_rowclk_to_io_re_hops);
        connect_res_directly_to_dests(DEV_ELEMENT_TBIOC, &rowclk_gid_cache, input_cache, max_rowclk_to_io_re_hops);
    }
    connect_pll_mcntout_to_sclks();
    connect_dedicated_io_inputs();
    identify_refclk_ios();
    connect_hssi_refclk_divider_locations_fanouts(input_cache);
    connect_pll_output_counter_locations_fanouts(xy, input_cache);
    // The leim nodes gathered here are used later by connect_io_to_clkmux_through_core, so this
    // call must come before that one.
    FTK_RR_NODE_VECTOR leim_rr_nodes;
    connect_leims_to_clkmux_inclks(&leim_rr_nodes);
    // Nodes without fan-in that the ffpll step allows are collected here and passed to
    // verify_rr_nodes so it does not flag them.
    FTK_RR_NODE_SET allowed_rr_nodes_with_no_fanin;
    connect_iqtxrxclk_fanouts_to_ffpll(&allowed_rr_nodes_with_no_fanin);
    create_sideclock_locations();
    identify_dedicated_clk_pin_location_pairs();
    // Relies on the row-clock connections made above; a spine clock that reaches no row-clock
    // region is reported here.
    set_sclk_fanout_bboxes();
    create_core_routing_supernode();
    create_bundles();
    connect_io_to_clkmux_through_core(leim_rr_nodes);
    create_fake_clkena_location();
    if (m_enable_merging) {
        create_routing_for_merging();
        create_resources_on_mergeable_locations();
    }
    debug_dump_pll_connectivity();
    create_port_rotators();
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_create_device_dump = cfg_is_on("ftk_module_clocks_create_device_dump", false);
    if (s_create_device_dump) debug_dump_device("clocks_create");
    if (m_verify_rr_nodes) {
        if (m_do_not_connect_io_to_clkmux_through_core) {
            ftk_msg_debug(
                "FTK_MODULE_CLOCKS: Warning: ftk_module_clocks_do_not_connect_io_to_clkmux_through_core=ON, skipping "
                "operation to verify_rr_nodes");
        } else {
            verify_rr_nodes(allowed_rr_nodes_with_no_fanin);
        }
    }
    // The index serves the device stage only.
    m_gid_to_rr_node.clear(false, false);
    return true;
}

// For each bonded dedicated pad (clock, feedback-in or dedicated-input flag), takes the input
// buffer of each of its IO clusters and walks from it to PLL refclk selects, clock enables, clock
// selects and PLL DLL outputs. Feedback-in pads, or all of them if the setting is on, are also
// walked to the fractional PLL's zdb input. Warnings name pads that reach a destination without
// the matching flag.
void FTK_MODULE_CLOCKS::connect_dedicated_io_inputs() {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::connect_dedicated_io_inputs", 0x7ffffeff);
    debug_dump_pads();
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const int max_clk_to_pll_clkin_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_clk_to_pll_clkin_re_hops", 5, 1);
    static const int max_clk_to_clkbuf_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_clk_to_clkbuf_re_hops", 9, 1);
    static const int max_clk_to_pll_dll_output_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_clk_to_pll_dll_output_re_hops", 5, 1);
    static const int max_clk_to_zdb_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_clk_to_zdb_re_hops", 5, 1);
    static const bool connect_all_pll_feedbackins = cfg_is_on("ftk_module_clocks_connect_all_pll_feedbackins", false);
    static const bool check_pad_flags = cfg_is_on("ftk_module_clocks_check_pad_flags", false);

    FTK_LOCATION_SET connected_ibufs;
    // Null pads are skipped; a pad whose global id has no location is reported and skipped.
    const int num_pads = m_pad_info->get_number_of_pads();
    for (int i = 0; i < num_pads; ++i) {
        const DEV_PAD* pad = m_pad_info->get_pad(i);
        if (pad == NULL) continue;
        FPP_LOCATION* pad_location =
            m_fpp_device->location_by_payload(static_cast<int64_t>(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID)));
        if (pad_location == NULL) {
            FTK_IE("pad_location != NULL");
            continue;
        }
        const bool is_clock_pad = l_ftk_clocks_pad_flag(pad, DEV_PAD_BOOL_IS_CLOCK_PAD);
        const bool is_feedbackin = l_ftk_clocks_pad_flag(pad, DEV_PAD_BOOL_IS_FEEDBACKIN_PAD);
        const bool is_dedicated =
            is_clock_pad || is_feedbackin || l_ftk_clocks_pad_flag(pad, DEV_PAD_BOOL_IS_DEDICATED_CLOCK_INPUT);
        // Property 0 is read without its validity test.
        if (!is_dedicated || !pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED)) continue;

        // A pad can map to several IO clusters; each cluster is routed from its own input-buffer
        // child.
        std::vector<FPP_LOCATION*> io_clusters;
        get_io_locations(pad_location, &io_clusters);
        if (io_clusters.empty()) {
            FTK_IE("!io_clusters.empty()");
            continue;
        }
        for (FPP_LOCATION* io_cluster : io_clusters) {
            std::vector<FPP_LOCATION*> ibuf_locations;
            for (FPP_LOCATION* child : io_cluster->children())
                if (child->has_type(IO_INPUT_BUFFER)) ibuf_locations.push_back(child);
            if (ibuf_locations.empty()) continue;
            // With verification on, a cluster must hold exactly one input buffer or it is reported
            // and skipped; without it, the first buffer found is used.
            if (m_verify_rr_nodes && ibuf_locations.size() != 1) {
                FTK_IE("ibuf_locations.size() == 1");
                continue;
            }
            FPP_LOCATION* ibuf = ibuf_locations.front();
            if (connected_ibufs.count(ibuf) != 0) continue;
            // With the check on, each pad that shares the buffer has its flags tested.
            if (!check_pad_flags) connected_ibufs.insert(ibuf);

            // A non-empty result means at least one PLL refclk select was reached; a pad that
            // feeds one without the clock-pad flag only gets a warning and stays connected.
            if (!connect_to_locations_by_mcf(ibuf, DB_OPORT_BUFFER_OUT, PLL_REFCLK_SELECT, DB_IPORT_CLKIN,
                                             max_clk_to_pll_clkin_re_hops)
                     .empty() &&
                !is_clock_pad)
                ftk_msg_debug("CLOCKS: WARNING: Pad %d feeding PLL_REFCLK_SELECT CLKIN is missing IS_CLOCK_PAD flag!", i);
            if (m_show_mcf_routing) ftk_msg_debug(MSG_D_LEVEL_3, "CLOCKS: trace to CLKENA from io %s", io_cluster->cname());
            if (!connect_to_locations_by_mcf(ibuf, DB_OPORT_BUFFER_OUT, CLKENA, DB_IPORT_IN_CLK,
                                             max_clk_to_clkbuf_re_hops)
                     .empty() &&
                !is_clock_pad)
                ftk_msg_debug("CLOCKS: WARNING: Pad %d feeding CLKENA CLK is missing IS_CLOCK_PAD flag!", i);
            if (!connect_to_locations_by_mcf(ibuf, DB_OPORT_BUFFER_OUT, CLKSELECT, DB_IPORT_IN_CLK,
                                             max_clk_to_clkbuf_re_hops)
                     .empty() &&
                !is_clock_pad)
                ftk_msg_debug("CLOCKS: WARNING: Pad %d feeding CLKSELECT CLK is missing IS_CLOCK_PAD flag!", i);
            if (m_show_mcf_routing)
                ftk_msg_debug(MSG_D_LEVEL_3, "CLOCKS: trace to PLL_DLL_OUTPUT from io %s", io_cluster->cname());
            // The result is not checked, since no pad flag is expected for this destination.
            connect_to_locations_by_mcf(ibuf, DB_OPORT_BUFFER_OUT, PLL_DLL_OUTPUT, DB_IPORT_CLKIN,
                                        max_clk_to_pll_dll_output_re_hops);

            // Only feedback-in pads go on to the zdb walk, unless the setting sends every
            // dedicated pad's buffer there.
            if (!is_feedbackin && !connect_all_pll_feedbackins) continue;
            if (m_show_mcf_routing)
                ftk_msg_debug(MSG_D_LEVEL_3, "CLOCKS: trace to FRACTIONAL_PLL.zdb from io %s", io_cluster->cname());
            const bool reached_zdb = !connect_to_locations_by_mcf(ibuf, DB_OPORT_BUFFER_OUT, FRACTIONAL_PLL,
                                                                  DB_IPORT_ZDBFBCLK, max_clk_to_zdb_re_hops)
                                          .empty();
            // Reaching zdb without the flag may be intended and only warns; a flagged pad that
            // reaches no zdb is warned about only when the pad-flag check is on.
            if (reached_zdb && !is_feedbackin) {
                ftk_msg_debug("CLOCKS: WARNING: Pad %d (IO_CLUSTER %s) feeding FRACTIONAL_PLL ZDB is missing "
                              "IS_FEEDBACKIN_PAD flag (could be intentional)",
                              i, io_cluster->cname());
            } else if (!reached_zdb && is_feedbackin && check_pad_flags) {
                ftk_msg_debug("CLOCKS: WARNING: Pad %d (IO_CLUSTER %s) feeding FRACTIONAL_PLL ZDB should not have "
                              "IS_FEEDBACKIN_PAD flag!",
                              i, io_cluster->cname());
            }
        }
    }
}

// For each spine-clock rr node, collects the row-clock regions reachable downstream and unions
// their boxes, then sets that box on each fan-out node located at a clock region. A spine clock
// whose box is not ordered is treated as having an empty fan-out box and is reported either as a
// too-small hop budget or as an error.
void FTK_MODULE_CLOCKS::set_sclk_fanout_bboxes() {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::set_sclk_fanout_bboxes", 0x7ffffeff);
    // Function-scope static: the device dump is written at most once per process, even across many
    // compiles.
    static bool s_is_first_sclk_bb_ie = true;
    bool budgets_reported = false;
    // Nodes made below would not be walked: the list is taken first.
    const std::vector<FPP_RR_NODE*> rr_nodes = m_fpp_device->rr_nodes();
    for (FPP_RR_NODE* rr_node : rr_nodes) {
        const DEV_GLOBAL_ID gid = get_gid_from_fpp_rr_node(rr_node);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        if (m_die_info->get_element_enum(gid) != DEV_ELEMENT_SCLK) continue;

        FTK_LOCATION_SET rowclk_regions;
        // The visited flags are sized by the largest rr node id so the downstream walk takes each
        // node once; they are fresh for each spine clock, so a region shared by two spine clocks
        // counts for both.
        YTL_BOOL_VECTOR visited(static_cast<size_t>(FPP_RR_NODE::s_max_id + 1));
        get_rowclk_regions_downstream(&rowclk_regions, rr_node, &visited);
        FPP_BBOX sclk_bb;
        for (const FPP_LOCATION* region : rowclk_regions) sclk_bb = fpp_bbox_union(sclk_bb, region->bbox());

        if (sclk_bb.is_ordered()) {
            if (rr_node->fanout().empty()) {
                FTK_IE("found_core_regions");
                continue;
            }
            bool found_core_regions = false;
            for (FPP_RR_NODE* fanout : rr_node->fanout()) {
                const FPP_LOCATION* location = fanout->location();
                if (location == NULL || !location->has_type(CLK_REGION)) continue;
                found_core_regions = true;
                // The new box replaces a clock region's box only when the two overlap; a disjoint
                // one is reported and left as it was.
                const FPP_BBOX existing_bbox = fanout->bbox();
                if (!existing_bbox.intersects(sclk_bb)) {
                    FTK_IE("existing_bbox.intersects(sclk_bb)");
                    continue;
                }
                fanout->set_bbox(sclk_bb);
            }
            if (!found_core_regions) FTK_IE("found_core_regions");
            continue;
        }

        // Budgets below their defaults leave spine clocks short of the row clocks: the
        // user's setting, on every family.
        if (!budgets_reported) {
            budgets_reported = report_hop_budgets(
                s_sclk_budgets, stl_sprintf("spine clock %s", rr_node->cname()).c_str(), "a row-clock region");
        }
        // Once budgets are found below their defaults, the empty box is put down to them and no
        // error is raised for this or any later spine clock in the call.
        if (budgets_reported) continue;

        const std::string text = stl_sprintf(
            "CLOCKS: error: SCLK %s has an empty fan-out bounding box (feeds %d ROWCLK_REGIONs) - this is likely due to "
            "missing MCF connectivity to row clocks (LABCLK or TBIOC) or the row clocks don't line up to the LABCLK "
            "areas specified in the die clock_region.txt (see fpp_device_sclk_bb_ie.txt dump)",
            rr_node->cname(), static_cast<int>(rowclk_regions.size()));
        ftk_msg_debug("%s", text.c_str());
        if (s_is_first_sclk_bb_ie) {
            m_fpp_device->write_to_file("fpp_device_sclk_bb_ie.txt");
            s_is_first_sclk_bb_ie = false;
        }
        // On prototype devices the error is only logged; on others it is raised as an internal
        // error.
        if (m_is_prototype) {
            ftk_msg_debug("%s", text.c_str());
        } else {
            FTK_IE(text.c_str());
        }
    }
}

// Collects the budgets set below their defaults and, for each key not yet reported by this module,
// posts one too-small message naming source and destination. Returns true if any budget is below
// default, even when all were reported earlier, so callers still treat the budgets as the cause.
bool FTK_MODULE_CLOCKS::report_hop_budgets(const FTK_HOP_BUDGET* budgets, size_t count, const char* source,
                                           const char* destination) {
    const std::vector<FTK_HOP_BUDGET_VALUE> below = ftk_hop_budgets_below_default(budgets, count);
    for (const FTK_HOP_BUDGET_VALUE& budget : below) {
        // m_reported_hop_budgets keeps the message to one per key for the life of the module.
        if (!m_reported_hop_budgets.insert(budget.budget->key).second) continue;
        ftk_walk_budget_named(budget.budget->key);
        MSG_FTK_MODULE_CLOCKS::E::HOP_BUDGET_TOO_SMALL(budget.budget->key, budget.value, source, destination,
                                                       budget.budget->default_value)
            ->post();
    }
    return !below.empty();
}

// Merging may be turned off only when both companion settings are on; otherwise one error naming
// the missing ones, joined by "and", is posted and false returned. For example, with only
// ftk_module_clocks_disable_sideclocks on, the message lists just
// ftk_module_clocks_allow_dedicated_pins_without_merging.
bool FTK_MODULE_CLOCKS::merging_can_be_off() const {
    // Side clocks and dedicated clock-pin pairs are built from merge groups.
    static const char* const s_companions[] = {"ftk_module_clocks_allow_dedicated_pins_without_merging",
                                               "ftk_module_clocks_disable_sideclocks"};
    std::string missing;
    for (const char* companion : s_companions) {
        if (cfg_is_on(companion, false)) continue;
        if (!missing.empty()) missing += " and ";
        missing += companion;
    }
    if (missing.empty()) return true;
    MSG_FTK_MODULE_CLOCKS::E::MERGING_OFF_NEEDS_SETTINGS("ftk_module_clocks_enable_merging", missing.c_str())->post();
    return false;
}
