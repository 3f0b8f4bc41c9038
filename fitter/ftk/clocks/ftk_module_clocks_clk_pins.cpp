// Dedicated clock inputs: which I/O clusters reach PLL reference-clock selectors and
// clock-driver groups through the clock network alone, recorded as resources on both.
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cfg/cfg.h"
#include "host/fio/fio_dump.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_rr_search.h"

namespace {

using FTK_RESOURCE_LISTS = std::map<FPP_SYMBOL, std::vector<FPP_RESOURCE*>, std::less<FPP_SYMBOL>,
                                    MEM_STL_ALLOCATOR<std::pair<const FPP_SYMBOL, std::vector<FPP_RESOURCE*> > > >;

// The location's own cell resource, made on first use.
FPP_RESOURCE* ftk_clocks_cell_id_resource(FPP_LOCATION* location, FPP_SYMBOL cell_id, const char* owner_condition) {
    // Looks the resource up by cell_id with no qualifier and creates and adds a cell resource only
    // when none exists, so repeated calls for one location return the same resource. The check
    // then asserts that the location owns it, with owner_condition as the failure text.
    FPP_RESOURCE* resource = location->resource(cell_id, FPP_NULL);
    if (resource == NULL) {
        resource = FPP_RESOURCE::create_cell(cell_id);
        location->add_resource(resource, true);
    }
    FTK_IE_UNLESS_TEXT(resource->owner() == location, owner_condition);
    return resource;
}

// Deleter for the std::unique_ptr that owns the dump file, so the file is closed when the owner
// leaves scope; unique_ptr does not call it while it holds null.
struct FTK_CLOCKS_FILE_CLOSER {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

// Runs in two passes. The first marks every IO cluster that can drive any reference-clock input of
// any PLL_REFCLK_SELECT site. The second takes each single-ended IO marked in the first pass and
// marks the negative leg of its differential pair with PLL_REFCLK_SELECT_N.
void FTK_MODULE_CLOCKS::identify_refclk_ios() {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::identify_refclk_ios", 0x7fffffff);
    // The widest CLKIN port on the selector gives the number of input indices to look up; a width
    // below one is treated as an internal error and nothing is marked.
    const int refsel_inputs = iport_max_width(PLL_REFCLK_SELECT, DB_IPORT_CLKIN);
    if (!(refsel_inputs >= 1)) {
        FTK_IE("refsel_inputs >= 1");
        return;
    }
    // Index 0 fixes the location type, and every other index must map to that same type, so one
    // locations() query covers all the ports.
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> refsel_in = iport_enum_to_symbol(PLL_REFCLK_SELECT, DB_IPORT_CLKIN, 0);
    FTK_SYMBOL_VECTOR ports;
    for (int index = 0; index < refsel_inputs; ++index) {
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> port =
            iport_enum_to_symbol(PLL_REFCLK_SELECT, DB_IPORT_CLKIN, static_cast<unsigned short>(index));
        const FPP_SYMBOL type = port.first;
        FTK_IE_UNLESS(type == refsel_in.first);
        ports.push_back(port.second);
    }

    int count = 0;
    for (FPP_LOCATION* refsel : m_fpp_device->locations(refsel_in.first)) {
        for (const FPP_SYMBOL& port : ports) {
            const FPP_RR_NODE* inclk = refsel->rr_node(port);
            if (inclk == NULL) continue;
            std::vector<FPP_RR_NODE*> sources;
            // Capping the cost one below the core supernode base cost leaves out sources whose
            // path costs as much as a core supernode.
            fpp_get_sources(inclk, &sources, INT_MAX, INT_MAX, false, m_core_supernode_base_cost - 1);
            for (const FPP_RR_NODE* source : sources) {
                FPP_LOCATION* location = source->location();
                if (location == NULL || !location->has_type(IO_CLUSTER)) continue;
                // An IO reached from several selectors or ports gets only one resource, so count
                // tallies IOs, not connections.
                if (location->has_resource(PLL_REFCLK_SELECT)) continue;
                location->add_resource(FPP_RESOURCE::create_constant(PLL_REFCLK_SELECT, FPP_NULL, 10), true);
                ++count;
            }
        }
    }
    ftk_msg_debug("Identified %d refclks", count);

    for (FPP_LOCATION* io : m_fpp_device->locations(IO_CLUSTER)) {
        // Only single-ended IOs that the first pass already marked are used; the differential pair
        // is found from the IO's first IO_PAD child.
        if (!io->has_resource(SE_IO) || !io->has_resource(PLL_REFCLK_SELECT)) continue;
        const std::vector<FPP_LOCATION*> pads = io->children_of_type(IO_PAD);
        if (pads.empty()) continue;
        FPP_LOCATION* diff_io = ftk_module_io_get_diff_io_cluster_location(pads.front());
        if (diff_io == NULL) continue;
        FPP_LOCATION* pos_se_io = NULL;
        FPP_LOCATION* neg_se_io = NULL;
        ftk_module_io_get_se_io_cluster_locs_from_diff_cluster(diff_io, &pos_se_io, &neg_se_io);
        // The negative leg must itself be an IO cluster. One that is already marked is skipped, so
        // the resource is added at most once.
        if (neg_se_io == NULL || !neg_se_io->has_type(IO_CLUSTER) || neg_se_io->has_resource(PLL_REFCLK_SELECT_N))
            continue;
        neg_se_io->add_resource(FPP_RESOURCE::create_constant(PLL_REFCLK_SELECT_N, FPP_NULL, 10), true);
    }
}

// Records connectivity in both directions. Each CLKMUX_GROUP gets sums over the cell resources of
// the bonded IOs that reach its clock input, split into single-ended and differential. Each IO
// cluster gets one sum per clock type, built from the groups it reaches. When m_dump is set, the
// same connectivity is written to a dump file.
void FTK_MODULE_CLOCKS::identify_dedicated_clk_pin_location_pairs() {
    // The connectivity is the same for every device stage of a compile: one file is enough.
    static bool s_file_opened = false;
    std::unique_ptr<FILE, FTK_CLOCKS_FILE_CLOSER> owned_file;
    if (m_dump && !s_file_opened) {
        s_file_opened = true;
        owned_file.reset(fio_open_dump_file("ftk_module_clocks_clk_pin_connectivity.txt", false));
    }
    FILE* file = owned_file.get();

    // Clock merging must be on unless the config override is set; otherwise the call posts an
    // internal error and records no resources.
    if (!m_enable_merging && !cfg_is_on("ftk_module_clocks_allow_dedicated_pins_without_merging", false)) {
        ftk_msg_debug(
            "This code hasn't been tested yet. Enable ftk_module_clocks_allow_dedicated_pins_without_merging=on to "
            "bypass");
        FTK_IE("Cannot disable clock merging");
        return;
    }
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkmux_in = iport_enum_to_symbol(CLKENA, DB_IPORT_IN_CLK, 0);
    if (clkmux_in.second == FPP_NULL) {
        FTK_IE("CLKENA_INCLK");
        return;
    }
    // Both searches below use the same cost cap, so the per-group view and the per-IO view
    // describe the same connections.
    const int max_cost = m_core_supernode_base_cost - 1;

    my_fprintf(file, "CLKBUF CONNECTIVITY\n");
    for (FPP_LOCATION* clkmux : m_fpp_device->locations(CLKMUX_GROUP)) {
        my_fprintf(file, "Clkbuf %d (%s): ", clkmux->id(), clkmux->cname());
        const FPP_RR_NODE* inclk = clkmux->rr_node(clkmux_in.second);
        if (inclk == NULL) {
            my_fprintf(file, "Error, no inport!\n");
            continue;
        }
        std::vector<FPP_RR_NODE*> sources;
        fpp_get_sources(inclk, &sources, INT_MAX, INT_MAX, false, max_cost);
        if (sources.empty()) {
            my_fprintf(file, "Error, no sources!\n");
            continue;
        }
        std::vector<FPP_RESOURCE*> se_ios;
        std::vector<FPP_RESOURCE*> diff_ios;
        bool first = true;
        for (const FPP_RR_NODE* source : sources) {
            // Only sources at an IO's BUFFEROUT port count. The IO must be bonded and must be
            // either SE_IO or DIFF_IO_IN; an IO that is both goes to the single-ended list.
            if (source->port() != OPORT_BUFFEROUT) continue;
            FPP_LOCATION* io = source->location();
            if (io == NULL || !io->has_type(IO_CLUSTER) || !io->has_resource(BONDED_IO_PAD)) continue;
            const bool is_se_io = io->has_resource(SE_IO);
            if (!is_se_io && !io->has_resource(DIFF_IO_IN)) continue;
            if (!first) my_fprintf(file, "; ");
            first = false;
            my_fprintf(file, "%d (%s)", io->id(), io->cname());
            FPP_RESOURCE* cell_id_res = ftk_clocks_cell_id_resource(io, CELL_ID, "cell_id_res->owner() == io");
            (is_se_io ? se_ios : diff_ios).push_back(cell_id_res);
        }
        // Both sums are added even when a list is empty, so every group ends up with an SE_IO sum
        // and a DIFF_IO_IN sum.
        clkmux->add_resource(FPP_RESOURCE::create_sum_constant(se_ios, SE_IO), true);
        clkmux->add_resource(FPP_RESOURCE::create_sum_constant(diff_ios, DIFF_IO_IN), true);
        if (first) my_fprintf(file, "No source IOs");
        my_fprintf(file, "\n");
    }

    my_fprintf(file, "\n\nIO CONNECTIVITY\n");
    for (FPP_LOCATION* io : m_fpp_device->locations(IO_CLUSTER)) {
        my_fprintf(file, "IO %d (%s) (%s): ", io->id(), io->cname(),
                   io->has_resource(PLL_REFCLK_SELECT) ? "PLL_REFCLK_IO" : "NORMAL_IO");
        // An IO with no BUFFEROUT node is reported as having no destinations and gets no
        // resources.
        const FPP_RR_NODE* bufferout = io->rr_node(OPORT_BUFFEROUT);
        std::vector<FPP_RR_NODE*> dests;
        if (bufferout != NULL) fpp_get_destinations(bufferout, &dests, INT_MAX, INT_MAX, max_cost);
        if (dests.empty()) {
            my_fprintf(file, "No dests\n");
            continue;
        }
        FTK_RESOURCE_LISTS lists;
        bool first = true;
        for (const FPP_RR_NODE* dest : dests) {
            FPP_LOCATION* clkmux = dest->location();
            // Only destinations at the clock input port of a CLKMUX_GROUP location count.
            if (dest->port() != clkmux_in.second || clkmux == NULL || !clkmux->has_type(CLKMUX_GROUP)) continue;
            if (!first) my_fprintf(file, "; ");
            first = false;
            my_fprintf(file, "%d (%s - %s)", clkmux->id(), clkmux->cname(), user_clock_type_description(clkmux));
            // For each preferred clock type, a group that holds the matching "not" resource
            // contributes that resource under the not-type key. Otherwise, and only when merging
            // is off, the group contributes its cell resource under the type key. Example: with
            // merging off, an IO that reaches group A, which forbids type T, and group B, which
            // does not, gets not-T over {A's forbid} and T over {B's cell}.
            for (const FPP_SYMBOL& clock_type : AUTO_CLOCK_PREFERENCES) {
                const FPP_SYMBOL not_clock_type = get_not_clock_type(clock_type);
                FPP_RESOURCE* forbidding = clkmux->resource(not_clock_type, FPP_NULL);
                if (forbidding != NULL) {
                    lists[not_clock_type].push_back(forbidding);
                } else if (!m_enable_merging) {
                    lists[clock_type].push_back(
                        ftk_clocks_cell_id_resource(clkmux, CELL_ID, "clk_res->owner() == clkmux"));
                }
            }
            // The GCLK list is built only when the refclk IO preference is enabled, and only from
            // groups that have a GCLK resource.
            if (m_enable_clkbuf_refclk_io_preference && clkmux->has_resource(GCLK)) {
                lists[GCLK].push_back(ftk_clocks_cell_id_resource(clkmux, CELL_ID, "clk_res->owner() == clkmux"));
            }
        }
        // The map yields one sum per key in key order. Keys that got no entries never appear,
        // unlike the clkmux loop, which always adds both sums.
        for (const auto& entry : lists) io->add_resource(FPP_RESOURCE::create_sum_constant(entry.second, entry.first), true);
        if (first) my_fprintf(file, "No dest clkbufs");
        my_fprintf(file, "\n");
    }
}

// Replaces io_clusters with the location's IO_CLUSTER ancestors. The vector must be empty on
// entry; if it is not, the call posts an internal error and leaves it untouched.
void FTK_MODULE_CLOCKS::get_io_locations(FPP_LOCATION* location, std::vector<FPP_LOCATION*>* io_clusters) const {
    if (!io_clusters->empty()) {
        FTK_IE("io_clusters->empty()");
        return;
    }
    *io_clusters = location->ancestors(IO_CLUSTER);
}
