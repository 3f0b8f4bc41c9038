// Debug dumps of the clock module's periphery device: the PLL counters' connectivity, the
// whole device and the pad table. Nothing reads them back.
#include <climits>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/astr/astr_enum_strings.h"
#include "host/dev/dev_pad_info.h"
#include "host/fio/fio_dump.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_rr_search.h"
#include "host/gen/gen.h"

namespace {

// The sizes of the host's pad data enumerations.
constexpr int FTK_CLOCKS_NUM_PAD_BOOL_DATA = 149;
constexpr int FTK_CLOCKS_NUM_PAD_INT_DATA = 52;
constexpr int FTK_CLOCKS_NUM_PAD_STRING_DATA = 19;

using FTK_ID_SET = std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int> >;
using FTK_ID_PAIR_SET =
    std::set<std::pair<int, int>, std::less<std::pair<int, int> >, MEM_STL_ALLOCATOR<std::pair<int, int> > >;

// Writes a header for the group, then a matrix with one row per counter and one column per
// distinct location that a counter's divclk node reaches, then a key that maps each column back to
// its location id. Columns follow the ascending order of dest_ids. For example, if the counters
// reach locations 40 and 17, column 0 is location 17 and column 1 is location 40.
void l_ftk_clocks_dump_pll_group(FILE* file, const FPP_LOCATION* group, FPP_SYMBOL counter_type, FPP_SYMBOL divclk,
                                 const FPP_DEVICE* device) {
    std::fprintf(file, "PLL %d (%s): %s\n", group->id(), group->cname(), fpp_bbox_describe(group->bbox()).c_str());
    std::fprintf(file, "-------------------------------------------\n\n");
    std::fprintf(file, "output counter connectivity:\n");
    // The same counter list is walked twice, to collect columns and to print rows, so the rows
    // come out in the order that descendants returns.
    const std::vector<FPP_LOCATION*> counters = group->descendants(counter_type);
    FTK_ID_SET dest_ids;
    FTK_ID_PAIR_SET reached;
    for (const FPP_LOCATION* counter : counters) {
        const FPP_RR_NODE* node = counter->rr_node(divclk);
        // A counter without the node adds no columns, but the second loop still prints a row of
        // blanks for it.
        if (node == NULL) continue;
        std::vector<FPP_RR_NODE*> dests;
        fpp_get_destinations(node, &dests, INT_MAX, INT_MAX);
        for (const FPP_RR_NODE* dest : dests) {
            // A destination with no location has no id to key a column by, so it is reported as an
            // internal error and skipped.
            if (dest->location() == NULL) {
                FTK_IE("dest");
                continue;
            }
            dest_ids.insert(dest->location()->id());
            // Pairs go into a set, so a counter that reaches the same location through several
            // nodes still marks one cell.
            reached.insert(std::make_pair(counter->id(), dest->location()->id()));
        }
    }
    // Each column heading is four characters wide ("%3d "), the same width as the "  X " and "
    // " cells below it.
    for (size_t k = 0; k < dest_ids.size(); ++k) std::fprintf(file, "%3d ", static_cast<int>(k));
    std::fprintf(file, "counter\n");
    for (const FPP_LOCATION* counter : counters) {
        for (int id : dest_ids) std::fputs(reached.count(std::make_pair(counter->id(), id)) ? "  X " : "    ", file);
        std::fprintf(file, "%d (%s)\n", counter->id(), counter->cname());
    }
    std::fprintf(file, "Destination key:\n");
    int n = 0;
    for (int id : dest_ids) {
        // The location is found by using its id as an index into the device's location list.
        std::fprintf(file, "   ID %3d: %6d (%s)\n", n++, id, device->locations()[static_cast<size_t>(id)]->cname());
    }
    std::fprintf(file, "\n\n\n");
}

}  // namespace

void FTK_MODULE_CLOCKS::debug_dump_pll_connectivity() const {
    // The flag is static, so only the first call in the process writes the file, across all module
    // instances. It is set before the file is opened, so a failed open is not tried again.
    static bool dumped = false;
    if (!m_dump || dumped) return;
    dumped = true;
    // A file that cannot be written is the writer's warning, not a fault of the fit.
    FILE* f = fio_open_dump_file("ftk_module_clocks_pll_connectivity.txt", false);
    if (f == NULL) return;
    for (const FPP_LOCATION* group : m_fpp_device->locations(FFPLL_GROUP)) {
        // Only groups with exactly two F_PLL_GROUP descendants are dumped.
        if (group->descendants(F_PLL_GROUP).size() != 2) continue;
        l_ftk_clocks_dump_pll_group(f, group, PLL_OUTPUT_COUNTER, OPORT_DIVCLK, m_fpp_device);
    }
    std::fclose(f);
}

void FTK_MODULE_CLOCKS::debug_dump_device(const char* tag) const {
    // Only the dumps written count, so a process's first dump is number 0 whoever asks.
    static int dump_num = 0;
    if (!m_dump) return;
    // For example, tag "pre" with dump_num 2 gives dev_pre2.txt. All tags share one counter.
    const std::string file_name = stl_sprintf("dev_%s%d.txt", tag, dump_num);
    ftk_msg_debug("CLOCKS: Dumping device into %s", file_name.c_str());
    m_fpp_device->write_to_file(file_name);
    ++dump_num;
}

void FTK_MODULE_CLOCKS::debug_dump_pads() const {
    // Pad dumps are switched by m_dump_pads, not by m_dump.
    if (!m_dump_pads) return;
    std::ostringstream out;
    // The whole text is built in memory and written with one call at the end.
    for (int i = 0; i < m_pad_info->get_number_of_pads(); ++i) {
        const DEV_PAD* pad = m_pad_info->get_pad(i);
        out << "Pad " << i << '\n';
        for (int b = 0; b < FTK_CLOCKS_NUM_PAD_BOOL_DATA; ++b) {
            const DEV_PAD_BOOL_DATA_ENUM key = static_cast<DEV_PAD_BOOL_DATA_ENUM>(b);
            // Every integer below each enumeration's size is cast to the key type, and only the
            // keys the pad reports valid are printed.
            if (!pad->is_valid_bool_enum(key)) continue;
            out << "  bool " << astr_get_debug_string(key) << " is " << (pad->get_bool_data(key) ? 1 : 0) << '\n';
        }
        for (int n = 0; n < FTK_CLOCKS_NUM_PAD_INT_DATA; ++n) {
            const DEV_PAD_INT_DATA_ENUM key = static_cast<DEV_PAD_INT_DATA_ENUM>(n);
            if (!pad->is_valid_int_enum(key)) continue;
            out << "  int " << astr_get_debug_string(key) << " is " << pad->get_int_data(key) << '\n';
        }
        for (int s = 0; s < FTK_CLOCKS_NUM_PAD_STRING_DATA; ++s) {
            const DEV_PAD_STRING_DATA_ENUM key = static_cast<DEV_PAD_STRING_DATA_ENUM>(s);
            if (!pad->is_valid_string_enum(key)) continue;
            out << "  string " << astr_get_debug_string(key) << " is " << pad->get_string_data(key) << '\n';
        }
    }
    fio_write_dump_file("pads.txt", out.str(), false);
}
