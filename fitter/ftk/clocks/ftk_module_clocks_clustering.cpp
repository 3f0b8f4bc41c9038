// How the clock module's cells are clustered and linked, and the clock-driver groups that
// use up the clock networks the user does not allow the design.
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_cell.h"
#include "host/gen/gen.h"

namespace {

using SYMBOL_MEMBER = FPP_SYMBOL FTK_MODULE_CLOCKS::*;

// Sentinels shared by the tables below: s_any fills the index fields of most rows, and the other
// two fill the port fields of single-cell rows.
constexpr int s_any = -1;
constexpr int s_any_oport = 6992;
constexpr int s_any_iport = 6069;

// One pattern of a request; `link_with_merging` links only while merging is on, and
// `merging_only` rows exist only then.
struct FTK_CLOCKS_PATTERN {
    // The cell types are member pointers, so the symbols are read from the module instance when
    // the requests are built. s_null in a type field gives FPP_NULL.
    SYMBOL_MEMBER src;
    int src_port;
    int src_index;
    SYMBOL_MEMBER dest;
    int dest_port;
    int dest_index;
    // link marks a connection that also links the cells, and single marks a row that names one
    // cell type alone.
    bool link;
    bool single;
    bool merging_only;
    bool link_with_merging;
};

// A cluster type together with the half-open range [first, last) of its patterns.
struct FTK_CLOCKS_REQUEST {
    SYMBOL_MEMBER cluster_type;
    const FTK_CLOCKS_PATTERN* first;
    const FTK_CLOCKS_PATTERN* last;
};

// A member pointer that stands for FPP_NULL.
FPP_SYMBOL FTK_MODULE_CLOCKS::* const s_null = nullptr;

#define FTK_CLOCKS_M(NAME) &FTK_MODULE_CLOCKS::NAME
// A SINGLE row names one cell type with no destination and is not a link. A LINK row is a link and
// not single.
#define FTK_CLOCKS_SINGLE(NAME) {FTK_CLOCKS_M(NAME), s_any_oport, s_any, s_null, s_any_iport, s_any, false, true, false, false}
#define FTK_CLOCKS_LINK(SRC, OPORT, DEST, IPORT) \
    {FTK_CLOCKS_M(SRC), OPORT, s_any, FTK_CLOCKS_M(DEST), IPORT, s_any, true, false, false, false}

const FTK_CLOCKS_PATTERN s_refclk_cluster[] = {
    {FTK_CLOCKS_M(IO_INPUT_BUFFER), 113, s_any, FTK_CLOCKS_M(HSSI_REFCLK_DIVIDER), 3255, s_any, false, false, false,
     false},
};

const FTK_CLOCKS_PATTERN s_clkmux_group[] = {
    {FTK_CLOCKS_M(CLKSELECT), 21, s_any, FTK_CLOCKS_M(CLKENA), 68, s_any, false, false, false, false},
    {FTK_CLOCKS_M(CLKBURST), 5114, s_any, FTK_CLOCKS_M(CLKENA), 7, s_any, false, false, false, false},
    FTK_CLOCKS_SINGLE(CLKENA),
};

const FTK_CLOCKS_PATTERN s_f_pll_group[] = {
    {FTK_CLOCKS_M(PLL_REFCLK_SELECT), 4509, s_any, FTK_CLOCKS_M(FRACTIONAL_PLL), 3255, s_any, false, false, false,
     false},
    {FTK_CLOCKS_M(PLL_RECONFIG), 5949, s_any, FTK_CLOCKS_M(FRACTIONAL_PLL), 3267, s_any, false, false, false, false},
    {FTK_CLOCKS_M(FRACTIONAL_PLL), 4346, s_any, FTK_CLOCKS_M(PLL_DPA_OUTPUT), 4954, s_any, false, false, false, false},
    FTK_CLOCKS_SINGLE(PLL_REFCLK_SELECT),
    FTK_CLOCKS_SINGLE(PLL_RECONFIG),
    FTK_CLOCKS_SINGLE(FRACTIONAL_PLL),
};

// The two index-0 rows link and exist only while merging is on. The PLL_LVDS_OUTPUT row is present
// either way but links only when merging is on.
const FTK_CLOCKS_PATTERN s_ffpll_group[] = {
    {FTK_CLOCKS_M(FRACTIONAL_PLL), 4346, 0, FTK_CLOCKS_M(PLL_OUTPUT_COUNTER), 4967, 0, true, false, true, false},
    {FTK_CLOCKS_M(FRACTIONAL_PLL), 4346, 0, FTK_CLOCKS_M(PLL_OUTPUT_COUNTER), 4968, 0, true, false, true, false},
    {FTK_CLOCKS_M(FRACTIONAL_PLL), 4346, s_any, FTK_CLOCKS_M(PLL_OUTPUT_COUNTER), 4967, s_any, false, false, false,
     false},
    {FTK_CLOCKS_M(FRACTIONAL_PLL), 4346, s_any, FTK_CLOCKS_M(PLL_OUTPUT_COUNTER), 4968, s_any, false, false, false,
     false},
    {FTK_CLOCKS_M(PLL_OUTPUT_COUNTER), 4423, s_any, FTK_CLOCKS_M(PLL_EXTCLK_OUTPUT), 3249, s_any, false, false, false,
     false},
    {FTK_CLOCKS_M(FRACTIONAL_PLL), 4512, s_any, FTK_CLOCKS_M(PLL_EXTCLK_OUTPUT), 4955, s_any, false, false, false,
     false},
    {FTK_CLOCKS_M(FRACTIONAL_PLL), 4512, s_any, FTK_CLOCKS_M(PLL_EXTCLK_OUTPUT), 4956, s_any, false, false, false,
     false},
    {FTK_CLOCKS_M(PLL_OUTPUT_COUNTER), 4423, s_any, FTK_CLOCKS_M(PLL_DLL_OUTPUT), 3249, s_any, false, false, false,
     false},
    {FTK_CLOCKS_M(PLL_OUTPUT_COUNTER), 4423, s_any, FTK_CLOCKS_M(PLL_LVDS_OUTPUT), 3305, s_any, false, false, false,
     true},
    FTK_CLOCKS_SINGLE(PLL_REFCLK_SELECT),
    FTK_CLOCKS_SINGLE(PLL_RECONFIG),
    FTK_CLOCKS_SINGLE(FRACTIONAL_PLL),
    FTK_CLOCKS_SINGLE(PLL_DLL_OUTPUT),
};

// These rows go to a request with no cluster type, and every row in them is a link.
const FTK_CLOCKS_PATTERN s_links[] = {
    FTK_CLOCKS_LINK(IO_INPUT_BUFFER, 113, FRACTIONAL_PLL, 4062),
    FTK_CLOCKS_LINK(PLL_OUTPUT_COUNTER, 4423, PLL_REFCLK_SELECT, 4983),
    FTK_CLOCKS_LINK(PLL_OUTPUT_COUNTER, 4423, PLL_REFCLK_SELECT, 3294),
    FTK_CLOCKS_LINK(PLL_OUTPUT_COUNTER, 4423, PLL_REFCLK_SELECT, 4068),
    FTK_CLOCKS_LINK(IO_INPUT_BUFFER, 113, PLL_REFCLK_SELECT, 3294),
    FTK_CLOCKS_LINK(IO_INPUT_BUFFER, 113, PLL_REFCLK_SELECT, 4068),
    FTK_CLOCKS_LINK(IO_INPUT_BUFFER, 113, CLKENA, 68),
    FTK_CLOCKS_LINK(IO_INPUT_BUFFER, 113, CLKSELECT, 68),
    FTK_CLOCKS_LINK(IO_INPUT_BUFFER, 113, PLL_DLL_OUTPUT, 3294),
    FTK_CLOCKS_LINK(HSSI_REFCLK_DIVIDER, 5816, PLL_REFCLK_SELECT, 3294),
    FTK_CLOCKS_LINK(HSSI_REFCLK_DIVIDER, 5816, PLL_REFCLK_SELECT, 4068),
    FTK_CLOCKS_LINK(HSSI_REFCLK_DIVIDER, 5816, PLL_REFCLK_SELECT, 4694),
    FTK_CLOCKS_LINK(HSSI_REFCLK_DIVIDER, 5816, PLL_REFCLK_SELECT, 4985),
    FTK_CLOCKS_LINK(HSSI_REFCLK_DIVIDER, 5816, CLKENA, 68),
    FTK_CLOCKS_LINK(HSSI_REFCLK_DIVIDER, 5816, CLKSELECT, 68),
    FTK_CLOCKS_LINK(PLL_EXTCLK_OUTPUT, 4435, IO_OUTPUT_BUFFER, 8),
    FTK_CLOCKS_LINK(PLL_EXTCLK_OUTPUT, 4435, PSEUDO_DIFF_OUT, 9),
    FTK_CLOCKS_LINK(PLL_OUTPUT_COUNTER, 4423, CLKSELECT, 68),
    FTK_CLOCKS_LINK(PLL_OUTPUT_COUNTER, 4423, CLKENA, 68),
};

#undef FTK_CLOCKS_LINK
#undef FTK_CLOCKS_SINGLE
#undef FTK_CLOCKS_M

// Deduces N from the array, so the range ends just past the last pattern.
template <size_t N>
FTK_CLOCKS_REQUEST ftk_clocks_request(SYMBOL_MEMBER cluster_type, const FTK_CLOCKS_PATTERN (&patterns)[N]) {
    return {cluster_type, patterns, patterns + N};
}

// The forbidding requirements of a reserved group of each type.
struct FTK_CLOCKS_RESERVATION_RULE {
    SYMBOL_MEMBER clock_type;
    SYMBOL_MEMBER forbidden[3];
};

// For each reserved clock type, the three requirements placed on its CLKMUX_GROUP are the NOT_
// symbols of the other types.
const FTK_CLOCKS_RESERVATION_RULE s_reservation_rules[] = {
    {&FTK_MODULE_CLOCKS::GCLK, {&FTK_MODULE_CLOCKS::NOT_SIDECLK, &FTK_MODULE_CLOCKS::NOT_QCLK, &FTK_MODULE_CLOCKS::NOT_PCLK}},
    {&FTK_MODULE_CLOCKS::QCLK, {&FTK_MODULE_CLOCKS::NOT_GCLK, &FTK_MODULE_CLOCKS::NOT_SIDECLK, &FTK_MODULE_CLOCKS::NOT_PCLK}},
    {&FTK_MODULE_CLOCKS::PCLK, {&FTK_MODULE_CLOCKS::NOT_GCLK, &FTK_MODULE_CLOCKS::NOT_SIDECLK, &FTK_MODULE_CLOCKS::NOT_QCLK}},
};

struct FTK_CLOCKS_KEPT_DRIVERS {
    SYMBOL_MEMBER clock_type;
    const char* drivers;
};

// The label stored with a kept limit for each clock type.
const FTK_CLOCKS_KEPT_DRIVERS s_kept_drivers[] = {
    {&FTK_MODULE_CLOCKS::GCLK, "global clock drivers"},
    {&FTK_MODULE_CLOCKS::QCLK, "regional clock drivers"},
    {&FTK_MODULE_CLOCKS::PCLK, "periphery clock drivers"},
    {&FTK_MODULE_CLOCKS::PHYSICAL_CLKENA, "clock drivers"},
};

}  // namespace

void FTK_MODULE_CLOCKS::initialize_cell_clusterer(std::vector<FTK_CLUSTER_INFO>* requests) {
    FTK_IE_UNLESS(FPP_SYMBOL::lookup("PSEUDO_DIFF_OUT") != FPP_NULL);
    const FTK_CLOCKS_REQUEST table[] = {
        ftk_clocks_request(&FTK_MODULE_CLOCKS::HSSI_REFCLK_CLUSTER, s_refclk_cluster),
        ftk_clocks_request(&FTK_MODULE_CLOCKS::CLKMUX_GROUP, s_clkmux_group),
        ftk_clocks_request(&FTK_MODULE_CLOCKS::F_PLL_GROUP, s_f_pll_group),
        ftk_clocks_request(&FTK_MODULE_CLOCKS::FFPLL_GROUP, s_ffpll_group),
        ftk_clocks_request(s_null, s_links),
    };
    // Turns a member pointer into the symbol held by this instance, and s_null into FPP_NULL.
    const auto symbol = [this](SYMBOL_MEMBER member) { return member != s_null ? this->*member : FPP_NULL; };
    for (const FTK_CLOCKS_REQUEST& entry : table) {
        FTK_CLUSTER_INFO request;
        request.cluster_type = symbol(entry.cluster_type);
        for (const FTK_CLOCKS_PATTERN* pattern = entry.first; pattern != entry.last; ++pattern) {
            // With merging off, merging-only rows are dropped entirely rather than kept as
            // non-linking.
            if (pattern->merging_only && !m_enable_merging) continue;
            request.connections.emplace_back(
                symbol(pattern->src), static_cast<DB_OUTPUT_PORT_TYPE>(pattern->src_port),
                static_cast<unsigned short>(pattern->src_index), symbol(pattern->dest),
                static_cast<DB_INPUT_PORT_TYPE>(pattern->dest_port), static_cast<unsigned short>(pattern->dest_index),
                pattern->link || (pattern->link_with_merging && m_enable_merging), pattern->single);
        }
        // The links request is recognised by comparing table pointers, and only it receives the
        // CLKENA-to-destination rows.
        if (entry.first == s_links) add_clkena_to_atom_cell_clusterer_links(&request.connections);
        requests->push_back(request);
    }
}

// Adds one link row from CLKENA for each type in the IO-clock, PLL and clock-mux destination sets,
// in that order.
void FTK_MODULE_CLOCKS::add_clkena_to_atom_cell_clusterer_links(std::vector<FTK_CLUSTERING_CONNECTION>* patterns) const {
    add_clkena_to_clk_dests_clusterer_links(patterns, get_ioclk_destinations());
    add_clkena_to_clk_dests_clusterer_links(patterns, get_pll_destinations());
    add_clkena_to_clk_dests_clusterer_links(patterns, get_clkmux_destinations());
}

void FTK_MODULE_CLOCKS::add_clkena_to_clk_dests_clusterer_links(std::vector<FTK_CLUSTERING_CONNECTION>* patterns,
                                                                const FTK_SYMBOL_SET& types) const {
    for (const FPP_SYMBOL& type : types) {
        // Each row uses DB_MAX_INPUT_PORT_TYPE as the destination port and s_any converted to
        // unsigned short, which is 65535, as both indices.
        patterns->emplace_back(CLKENA, DB_OPORT_CLOCK_OUT, static_cast<unsigned short>(s_any), type,
                               DB_MAX_INPUT_PORT_TYPE, static_cast<unsigned short>(s_any), true, false);
    }
}

// The number of groups reserved is the clocks still available after earlier reservations minus the
// allowed maximum, or zero when the allowed maximum is at least that many. Example: 16 available,
// 2 already reserved and 10 allowed give 14 - 10 = 4 groups.
int FTK_MODULE_CLOCKS::create_reservation_clkena_cells(FPP_SYMBOL clk_resource, int num_already_reserved) {
    FTK_IE_UNLESS(clk_resource != SIDECLK);
    const int num_available = get_num_clocks_of_type_available(clk_resource) - num_already_reserved;
    FTK_IE_UNLESS(num_available >= 0);
    const int max_usable = find_max_clocks_of_type_allowed(clk_resource);
    FTK_IE_UNLESS(max_usable >= 0);
    FPP_SYMBOL merge_group_0_symbol = FPP_NULL;
    if (m_enable_merging) FTK_MERGE_ATOM_GROUPS::find_symbol_for_group(&merge_group_0_symbol, 0);
    const int count = num_available > max_usable ? num_available - max_usable : 0;
    const std::string setting = clock_limit_setting(clk_resource);
    // A kept limit is recorded only when reservations are made and the clock-limit setting is set
    // in the configuration. Its label comes from the s_kept_drivers row matching this clock type.
    if (count > 0 && cfg_is_set(setting.c_str())) {
        for (const FTK_CLOCKS_KEPT_DRIVERS& entry : s_kept_drivers) {
            if (this->*entry.clock_type == clk_resource)
                m_limits_kept.push_back({setting, max_usable, count, num_available, entry.drivers});
        }
    }
    const std::string type_text = clk_resource.name();
    const auto require = [](FPP_CELL* cell, FPP_SYMBOL name, FPP_SYMBOL value) {
        cell->add_requirement(FPP_REQUIREMENT(name, value, 1, 0));
    };
    // Each pass creates one CLKENA as the child of a new CLKMUX_GROUP, numbering both names by i.
    // With merging on, both cells are tied to merge group 0, except the group of a PHYSICAL_CLKENA
    // reservation, which gets only NOT_SIDECLK.
    for (int i = 0; i < count; ++i) {
        FPP_CELL* clkena = create_cell(CLKENA, stl_sprintf("RESERVEDCLKENA%s%d", type_text.c_str(), i));
        if (m_enable_merging) {
            FTK_IE_UNLESS(merge_group_0_symbol != FPP_NULL);
            require(clkena, FFPLL_MERGE_GROUP, merge_group_0_symbol);
        }
        FPP_CELL* clkmux_group = create_cell(CLKMUX_GROUP, stl_sprintf("RESERVEDCLKMUXGROUP%s%d", type_text.c_str(), i));
        if (clk_resource == PHYSICAL_CLKENA) {
            require(clkmux_group, NOT_SIDECLK, FPP_NULL);
        } else {
            if (m_enable_merging) {
                FTK_IE_UNLESS(merge_group_0_symbol != FPP_NULL);
                require(clkmux_group, FFPLL_MERGE_GROUP, merge_group_0_symbol);
            }
            const FTK_CLOCKS_RESERVATION_RULE* rule = NULL;
            for (const FTK_CLOCKS_RESERVATION_RULE& entry : s_reservation_rules) {
                // When several rules match, the last one wins, and no match is an internal error.
                if (this->*entry.clock_type == clk_resource) rule = &entry;
            }
            if (rule == NULL) {
                FTK_IE("Unknown clock type");
            } else {
                for (SYMBOL_MEMBER forbidden : rule->forbidden) require(clkmux_group, this->*forbidden, FPP_NULL);
            }
        }
        // Every reserved group, whatever the clock type, also gets count-1 PHYSICAL_CLKENA and
        // UNMERGEABLE_CLKENA requirements.
        require(clkmux_group, PHYSICAL_CLKENA, FPP_NULL);
        require(clkmux_group, UNMERGEABLE_CLKENA, FPP_NULL);
        clkmux_group->add_child(clkena);
    }
    ftk_msg_debug("CLOCKS: Reserved %d CLKMUX_GROUPS with %s (out of %d available)", count, type_text.c_str(),
                  num_available);
    return count;
}
