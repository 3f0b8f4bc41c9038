// Side clocks: a pair of regional clock drivers at one position that feed two regional
// regions become one dual-regional driver over a region made of both.
#include <climits>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_rr_search.h"
#include "host/gen/gen.h"

// Every check of a missing object below gives up the step after its report, so nothing
// goes on with the null.

void FTK_MODULE_CLOCKS::create_sideclk_clkreg_if_needed(FPP_LOCATION* clkreg_1, FPP_LOCATION* clkreg_2) {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::create_sideclk_clkreg_if_needed");
    // Callers order the pair by id, which makes the region name and the port layout the same
    // whichever quadrant was seen first.
    FTK_IE_UNLESS_TEXT(clkreg_1->id() < clkreg_2->id(), "clkreg_1->id() < clkreg_2->id()");
    FTK_IE_UNLESS_TEXT(clkreg_1->x() == clkreg_2->x() || clkreg_1->y() == clkreg_2->y(),
                       "clkreg_1->coords().x() == clkreg_2->coords().x() || clkreg_1->coords().y() == "
                       "clkreg_2->coords().y()");
    std::string name;
    ftk_clocks_get_sideclk_clk_region_name(&name, clkreg_1, clkreg_2);
    const YTL_STL_STRING key(name.c_str());
    // The region is recorded only after every step has succeeded, so a pair that failed earlier is
    // tried again and a finished pair is skipped.
    if (m_sideclk_clk_regions_by_name[key] != NULL) return;

    // Looked up before the new wrapper exists, so that a failure leaves no wrapper
    // without a location behind.
    FTK_CLOCKS_CLK_REGION_WRAPPER* qclk_wrapper1 = m_core_locations->find_clk_region_wrapper_for_location(clkreg_1);
    FTK_CLOCKS_CLK_REGION_WRAPPER* qclk_wrapper2 = m_core_locations->find_clk_region_wrapper_for_location(clkreg_2);
    if (qclk_wrapper1 == NULL) {
        FTK_IE("qclk_wrapper1 != NULL");
        return;
    }
    if (qclk_wrapper2 == NULL) {
        FTK_IE("qclk_wrapper2 != NULL");
        return;
    }
    // The side clock wrapper holds both quadrant wrappers as sub-regions, and its location is
    // built from that composition.
    FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper = m_core_locations->create_clk_region_wrapper(SIDECLK, NULL);
    wrapper->add_sub_clk_region_wrapper(qclk_wrapper1);
    wrapper->add_sub_clk_region_wrapper(qclk_wrapper2);
    create_location_for_clk_region(wrapper);
    FPP_LOCATION* sideclk_clkreg = wrapper->m_location;
    if (sideclk_clkreg == NULL) {
        FTK_IE("sideclk_clkreg != NULL");
        return;
    }

    // Ports i and i + 2k take region 1's port i, ports i + k and i + 3k region 2's: the
    // side clock's spine regions count the first quadrant's first.
    const int k = get_num_sclk_regions_for_clock_type(QCLK);
    for (int i = 0; i < k; ++i) {
        const FPP_SYMBOL port = IPORT_REGIONCLK[static_cast<size_t>(i)];
        FPP_RR_NODE* const qclk_ports[4] = {clkreg_1->rr_node(port), clkreg_2->rr_node(port), clkreg_1->rr_node(port),
                                            clkreg_2->rr_node(port)};
        for (int j = 0; j < 4; ++j) {
            // The side region must offer 4k regional clock ports; a missing one ends the step.
            FPP_RR_NODE* sdclk_port = sideclk_clkreg->rr_node(IPORT_REGIONCLK[static_cast<size_t>(i + j * k)]);
            if (sdclk_port == NULL) {
                FTK_IE("sdclk_port != NULL");
                return;
            }
            if (qclk_ports[j] == NULL) continue;
            // Each driver of the quadrant port gains a fan-out to the side port as well, and the
            // quadrant's own connections stay.
            for (FPP_RR_NODE* fanin : qclk_ports[j]->fanin()) fanin->add_fanout(sdclk_port);
        }
    }
    m_sideclk_clk_regions_by_name[key] = sideclk_clkreg;
    wrapper->verify();
}

FPP_LOCATION* FTK_MODULE_CLOCKS::get_sideclk_from_qclk_clkmuxes(FPP_LOCATION* clkmux_1, FPP_LOCATION* clkmux_2,
                                                                bool* found) {
    *found = false;
    FPP_LOCATION* const clkmuxes[2] = {clkmux_1, clkmux_2};
    FPP_LOCATION* clkenas[2] = {NULL, NULL};
    for (int i = 0; i < 2; ++i) {
        const std::vector<FPP_LOCATION*> children = clkmuxes[i]->children_of_type(CLKENA);
        if (children.empty()) {
            FTK_IE(i == 0 ? "clkena1 != NULL" : "clkena2 != NULL");
            return NULL;
        }
        clkenas[i] = children.front();
    }
    // A side group made for this pair earlier also parents the first clock enable and has the
    // second as a child; finding it returns it with found set, so the caller does not wire it
    // again.
    for (FPP_LOCATION* parent : clkenas[0]->parents()) {
        FTK_IE_UNLESS_TEXT(parent->type() == CLKMUX_GROUP, "parent->type() == CLKMUX_GROUP");
        for (const FPP_LOCATION* child : parent->children()) {
            if (child != clkenas[1]) continue;
            *found = true;
            return parent;
        }
    }

    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkmux_in = iport_enum_to_symbol(CLKENA, DB_IPORT_IN_CLK, 0);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkmux_out = oport_enum_to_symbol(CLKENA, DB_OPORT_CLOCK_OUT, 0);
    FTK_IE_UNLESS_TEXT(clkmux_in.first == CLKMUX_GROUP, "clkmux_in.first == CLKMUX_GROUP");
    FTK_IE_UNLESS_TEXT(clkmux_out.first == CLKMUX_GROUP, "clkmux_out.first == CLKMUX_GROUP");
    // Everything the new group copies is checked first: a failure makes no group.
    std::vector<FPP_RESOURCE*> ffpll_merge_group_resources;
    for (int i = 0; i < 2; ++i) {
        if (clkmuxes[i]->rr_node(clkmux_out.second) == NULL) {
            FTK_IE(i == 0 ? "clkmux_out_1 != NULL" : "clkmux_out_2 != NULL");
            return NULL;
        }
        // The merge-group resource of each quadrant group is read before anything is created; the
        // new group's resource is their sum.
        ffpll_merge_group_resources.push_back(clkmuxes[i]->resource(FFPLL_MERGE_GROUP, FPP_NULL));
    }
    if (ffpll_merge_group_resources[0] == NULL) {
        FTK_IE("ffpll_merge_group_resources[0]");
        return NULL;
    }
    if (ffpll_merge_group_resources[1] == NULL) {
        FTK_IE("ffpll_merge_group_resources[1]");
        return NULL;
    }

    FPP_LOCATION* sideclk = create_location(CLKMUX_GROUP, "SIDECLK_CLKMUX~" + clkenas[0]->name() + "~" + clkenas[1]->name(),
                                            true);
    // Both clock enables become children of the new group as well, which is what lets the parent
    // search above find it on a later call.
    sideclk->add_child(clkenas[0]);
    sideclk->add_child(clkenas[1]);
    add_clkmux_resources_for_clock_type(sideclk, SIDECLK);
    sideclk->add_resource(FPP_RESOURCE::create_sum(ffpll_merge_group_resources, FPP_NULL), true);
    FPP_RR_NODE::create(sideclk, clkmux_in.second);
    FPP_RR_NODE::create(sideclk, CLKENA_IPORT_INCLK2);
    FPP_RR_NODE* out = FPP_RR_NODE::create(sideclk, clkmux_out.second);
    for (const FPP_LOCATION* clkmux : clkmuxes) {
        // The new output drives everything either quadrant output drives, so the side clock can
        // reach both regions.
        for (FPP_RR_NODE* fanout : clkmux->rr_node(clkmux_out.second)->fanout()) out->add_fanout(fanout);
    }
    return sideclk;
}

void FTK_MODULE_CLOCKS::create_sideclock_locations() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_disable_sideclocks = cfg_is_on("ftk_module_clocks_disable_sideclocks", false);
    if (s_disable_sideclocks) {
        ftk_msg_debug("CLOCKS: did not create SIDECLK locations via INI");
        return;
    }
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::create_sideclock_locations", 0x7fffffff);
    FTK_RR_NODE_SET sources;
    get_all_qclk_sources(&sources);
    for (FPP_RR_NODE* source : sources) {
        std::vector<FPP_RR_NODE*> dests;
        fpp_get_destinations(source, &dests, INT_MAX, INT_MAX);
        // Clock groups are bucketed by the coordinates of their first clock enable; the ordered
        // map handles positions in (x, y) order, and each bucket may pair two quadrants.
        std::map<std::pair<int, int>, FTK_LOCATION_VECTOR> clkmuxes_by_xy;
        for (const FPP_RR_NODE* dest : dests) {
            FPP_LOCATION* location = dest->location();
            if (location == NULL) {
                FTK_IE("dest");
                continue;
            }
            if (!location->has_type(CLKMUX_GROUP) || !is_location_of_clock_type(location, QCLK)) continue;
            const std::vector<FPP_LOCATION*> clkenas = location->descendants(CLKENA);
            if (clkenas.empty()) {
                FTK_IE("clkena");
                continue;
            }
            const FPP_LOCATION* clkena = clkenas.front();
            if (clkena->x() == -1 || clkena->y() == -1) {
                FTK_IE("coords");
                continue;
            }
            clkmuxes_by_xy[std::make_pair(clkena->x(), clkena->y())].push_back(location);
        }
        for (const auto& entry : clkmuxes_by_xy) create_sideclocks_locations_from_qclks(entry.second);
    }
}

void FTK_MODULE_CLOCKS::get_all_qclk_sources(FTK_RR_NODE_SET* sources) {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::get_all_qclk_sources", 0x7fffffff);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkmux_in = iport_enum_to_symbol(CLKENA, DB_IPORT_IN_CLK, 0);
    FTK_IE_UNLESS_TEXT(clkmux_in.first == CLKMUX_GROUP, "clkmux_in.first == CLKMUX_GROUP");
    int num_qclk_clkmuxes = 0;
    for (FPP_LOCATION* location : m_fpp_device->locations(CLKMUX_GROUP)) {
        // Side clock groups must not exist yet; this search runs before create_sideclock_locations
        // makes any.
        if (is_location_of_clock_type(location, SIDECLK)) {
            FTK_IE("!this->is_location_of_clock_type(loc, SIDECLK)");
            continue;
        }
        if (!is_location_of_clock_type(location, QCLK)) continue;
        ++num_qclk_clkmuxes;
        const FPP_RR_NODE* inclk = location->rr_node(clkmux_in.second);
        if (inclk == NULL) {
            const std::string text = stl_sprintf(
                "CLOCKS: error: Missing %s iport on QCLK CLKMUX_GROUP %s - this is likely due to having no MCF input "
                "paths from pins, HSSI, core, etc on the CLKMUX_GROUP",
                clkmux_in.second.cname(), location->cname());
            // A prototype may lack the input paths, so there a missing clock input is only a debug
            // note; otherwise it is an internal error.
            if (m_is_prototype) {
                ftk_msg_debug("%s", text.c_str());
            } else {
                FTK_IE(text.c_str());
            }
            continue;
        }
        std::vector<FPP_RR_NODE*> fanin_ports;
        fpp_get_fanin_ports(inclk, &fanin_ports);
        // The set removes repeated fan-in ports; a source feeding many groups is also kept once in
        // the result set.
        const FTK_RR_NODE_SET fanins(fanin_ports.begin(), fanin_ports.end());
        for (FPP_RR_NODE* fanin : fanins) {
            const FPP_LOCATION* src_location = fanin->location();
            if (src_location == NULL) {
                FTK_IE("src_location != NULL");
                continue;
            }
            // Only sources on PLL output counters, HSSI reference clock clusters and IO clusters
            // count as clock sources.
            if (src_location->has_type(PLL_OUTPUT_COUNTER) || src_location->has_type(HSSI_REFCLK_CLUSTER) ||
                src_location->has_type(IO_CLUSTER)) {
                sources->insert(fanin);
            }
        }
    }
    ftk_msg_debug("sideclocks: found %d sources to %d QCLK muxes", static_cast<int>(sources->size()),
                  num_qclk_clkmuxes);
}

FPP_LOCATION* FTK_MODULE_CLOCKS::get_qclk_clkreg_of_clkmux(FPP_LOCATION* clkmux) {
    const auto cached = m_qclk_clkreg_cache.find(clkmux->id());
    // The cache holds only regions that were found, so a group without a region is searched again
    // on every call.
    if (cached != m_qclk_clkreg_cache.end() && cached.value() != NULL) return cached.value();
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::get_qclk_clkreg_of_clkmux");
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkmux_out = oport_enum_to_symbol(CLKENA, DB_OPORT_CLOCK_OUT, 0);
    FTK_IE_UNLESS_TEXT(clkmux_out.first == CLKMUX_GROUP, "clkmux_out.first == CLKMUX_GROUP");
    std::vector<FPP_RR_NODE*> dests;
    const FPP_RR_NODE* clkout = clkmux->rr_node(clkmux_out.second);
    if (clkout != NULL) fpp_get_destinations(clkout, &dests, INT_MAX, INT_MAX);
    FPP_LOCATION* clkreg = NULL;
    for (const FPP_RR_NODE* dest : dests) {
        FPP_LOCATION* clkmux_dest = dest->location();
        if (clkmux_dest == NULL) {
            FTK_IE("clkmux_dest");
            continue;
        }
        if (!clkmux_dest->has_type(CLK_REGION) || !is_location_of_clock_type(clkmux_dest, QCLK)) continue;
        if (clkreg == NULL) {
            clkreg = clkmux_dest;
        } else {
            // All QCLK regions reached from one group's output must be the same region.
            FTK_IE_UNLESS(clkreg == clkmux_dest);
        }
    }
    if (clkreg == NULL) {
        FTK_IE("clkreg");
        return NULL;
    }
    m_qclk_clkreg_cache[clkmux->id()] = clkreg;
    return clkreg;
}

bool FTK_MODULE_CLOCKS::classify_clkmuxes_by_clkreg(const FTK_LOCATION_VECTOR& clkmuxes, FPP_LOCATION** clkreg_1,
                                                    FPP_LOCATION** clkreg_2, FTK_LOCATION_VECTOR* clkmuxes_1,
                                                    FTK_LOCATION_VECTOR* clkmuxes_2) {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::classify_clkmuxes_by_clkreg");
    *clkreg_1 = NULL;
    *clkreg_2 = NULL;
    for (FPP_LOCATION* clkmux : clkmuxes) {
        FPP_LOCATION* clkreg = get_qclk_clkreg_of_clkmux(clkmux);
        // A group with no quadrant region is dropped. The first two distinct regions take the
        // groups, and a third region is reported and its groups dropped.
        if (clkreg == NULL) continue;
        if (*clkreg_1 == NULL || clkreg == *clkreg_1) {
            *clkreg_1 = clkreg;
            clkmuxes_1->push_back(clkmux);
        } else if (*clkreg_2 == NULL || clkreg == *clkreg_2) {
            *clkreg_2 = clkreg;
            clkmuxes_2->push_back(clkmux);
        } else {
            FTK_IE("too many quadrants fed from (x,y)");
        }
    }
    if (*clkreg_1 == NULL || *clkreg_2 == NULL) return false;
    // The pair is ordered by id, as create_sideclk_clkreg_if_needed requires, and the group lists
    // swap along with their regions.
    if ((*clkreg_2)->id() < (*clkreg_1)->id()) {
        std::swap(*clkreg_1, *clkreg_2);
        clkmuxes_1->swap(*clkmuxes_2);
    }
    return true;
}

void FTK_MODULE_CLOCKS::create_sideclocks_locations_from_qclks(const FTK_LOCATION_VECTOR& clkmuxes) {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::create_sideclock_locations_from_qclks");
    FPP_LOCATION* clkreg_1 = NULL;
    FPP_LOCATION* clkreg_2 = NULL;
    FTK_LOCATION_VECTOR clkmuxes_1;
    FTK_LOCATION_VECTOR clkmuxes_2;
    if (!classify_clkmuxes_by_clkreg(clkmuxes, &clkreg_1, &clkreg_2, &clkmuxes_1, &clkmuxes_2)) return;
    create_sideclk_clkreg_if_needed(clkreg_1, clkreg_2);
    for (FPP_LOCATION* clkmux_1 : clkmuxes_1) {
        for (FPP_LOCATION* clkmux_2 : clkmuxes_2) {
            bool found = false;
            FPP_LOCATION* sideclk_clkmux = get_sideclk_from_qclk_clkmuxes(clkmux_1, clkmux_2, &found);
            // Only a side group made on this call (found false) gets its inputs wired; one that
            // already existed or failed to build is left alone.
            if (sideclk_clkmux != NULL && !found) hook_up_sideclk_clkmux_to_qclk_inputs(sideclk_clkmux, clkmux_1, clkmux_2);
        }
    }
}

void FTK_MODULE_CLOCKS::hook_up_sideclk_clkmux_to_qclk_inputs(FPP_LOCATION* sideclk_clkmux, FPP_LOCATION* clkmux_1,
                                                              FPP_LOCATION* clkmux_2) {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::hook_up_sideclk_clkmux_to_qclk_inputs");
    // The wiring below runs only while no core routing supernode exists.
    if (m_core_routing_supernode != NULL) {
        FTK_IE("this->m_core_routing_supernode == NULL");
        return;
    }
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkmux_in = iport_enum_to_symbol(CLKENA, DB_IPORT_IN_CLK, 0);
    const FPP_RR_NODE* in1 = clkmux_1->rr_node(clkmux_in.second);
    FPP_RR_NODE* in2 = clkmux_2->rr_node(clkmux_in.second);
    FPP_RR_NODE* s1 = sideclk_clkmux->rr_node(clkmux_in.second);
    FPP_RR_NODE* s2 = sideclk_clkmux->rr_node(CLKENA_IPORT_INCLK2);
    // A driver without a clock input shares no source with the other.
    if (in1 == NULL || in2 == NULL || s1 == NULL || s2 == NULL) return;
    std::vector<FPP_RR_NODE*> in1_sources;
    // The sources of the first group's clock input mark where the search over the second group's
    // fan-in cone stops.
    fpp_get_sources(in1, &in1_sources, INT_MAX, INT_MAX, true);
    const FTK_RR_NODE_SET common(in1_sources.begin(), in1_sources.end());
    // Breadth first, so the nodes nearest to the second driver that also reach the first
    // feed the side clock, and nothing behind them does.
    std::deque<FPP_RR_NODE*> queue(1, in2);
    // visited is indexed by node id, so it is sized to the largest id plus one.
    std::vector<bool> visited(static_cast<size_t>(FPP_RR_NODE::s_max_id + 1), false);
    while (!queue.empty()) {
        FPP_RR_NODE* node = queue.front();
        queue.pop_front();
        if (visited[static_cast<size_t>(node->id())]) continue;
        visited[static_cast<size_t>(node->id())] = true;
        if (common.count(node) != 0) {
            // A shared source drives both side inputs, the clock input and INCLK2, and its own
            // fan-ins are not searched further.
            node->add_fanout(s1);
            node->add_fanout(s2);
            continue;
        }
        queue.insert(queue.end(), node->fanin().begin(), node->fanin().end());
    }
}
