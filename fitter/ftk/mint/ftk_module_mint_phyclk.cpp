/*
 * Builds the placement model for PHY clock buffers and sets their clock muxes. On the device side
 * it creates the buffer locations and tags each with a center or quadrant region. It clusters each
 * buffer under the PLL group whose output counters reach it, then adds routing to leveling delay
 * chains and to per-bank half-rate clock nodes. On the design side each buffer atom becomes a
 * cell, linked from its driving counter cells and to its chain or IO-cluster destinations;
 * destinations that fit no category are reported as errors. After a legal placement, both mux
 * settings of each buffer are chosen from the speed and quadrants of the banks it drives, and the
 * second-level setting is forced slow wherever buffers recorded for one quadrant disagree. The
 * per-bank nodes and the quadrant locations gathered on the way are kept until cleanup_device
 * clears them.
 */
#include "fitter/ftk/mint/ftk_module_mint_phyclk.h"

#include <algorithm>
#include <climits>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_util.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

namespace {

// The walks that lead from a PLL's output counters to a PHY clock buffer, and cluster
// the buffer with the PLL: the clock module's from the counters, this module's from
// the transceiver clock lines and over the periphery routing.
const FTK_HOP_BUDGET s_phyclk_ffpll_budgets[] = {
    {"ftk_module_clocks_max_pll_output_counter_to_clkbuf_re_hops", 19, 1},
    {"ftk_module_mint_max_pll_output_counter_to_phyclk_re_hops", 4, 1},
    {"ftk_module_mint_max_pll_output_counter_to_phyclk_fpp_re_hops", 10, 1},
};

// The device enumerations of the parts whose buffers may lack their wiring.
constexpr DEV_DEVICE_ENUM FTK_TORVIK_W8_FIRST_DEVICE = 345;
// Both bounds are inclusive in is_torvik_w8_part, so four enumerations match.
constexpr DEV_DEVICE_ENUM FTK_TORVIK_W8_LAST_DEVICE = 348;

// Counter positions in a PLL group that may drive a buffer of either region.
constexpr int FTK_CENTER_LOW_SKEW_FIRST = 14;
// Both ranges are inclusive, so each region admits four counter indices. For example, index 15
// qualifies for a center buffer and index 2 for a corner buffer, while index 8 qualifies for
// neither.
constexpr int FTK_CENTER_LOW_SKEW_LAST = 17;
constexpr int FTK_CORNER_LOW_SKEW_FIRST = 0;
constexpr int FTK_CORNER_LOW_SKEW_LAST = 3;

// Depth limit for the rr-graph search that starts at a buffer's output 0 and looks for chain clock
// inputs in create_half_rate_phyclk_routing.
constexpr int FTK_PHYCLK_TO_LDC_SEARCH_DEPTH = 10;
// The buffer output that carries the half-rate clock.
constexpr unsigned FTK_PHYCLK_HALF_RATE_OUTPUT = 2;

// Pairs a symbol member of the module with its own name, so the constructor can fill every member
// in one loop.
struct FTK_PHYCLK_NAMED_SYMBOL {
    FPP_SYMBOL FTK_MODULE_MINT_PHYCLK::*member;
    const char* text;
};

// The member name is stringized into the text, so the looked-up symbol name always matches the
// member it fills. A new symbol needs both a class member and an entry in s_symbols.
#define FTK_PHYCLK_SYMBOL(NAME) \
    { &FTK_MODULE_MINT_PHYCLK::NAME, #NAME }

// Each entry is resolved through ftk_symbol in the constructor. This must happen before any member
// symbol is used, including the four out-port symbols and the quadrant symbols copied right after.
const FTK_PHYCLK_NAMED_SYMBOL s_symbols[] = {
    FTK_PHYCLK_SYMBOL(DQSLB_DYNAMIC_OCT_CONTROL_PATH),
    FTK_PHYCLK_SYMBOL(DQSLB_POSTAMBLE_PATH),
    FTK_PHYCLK_SYMBOL(FFPLL_GROUP),
    FTK_PHYCLK_SYMBOL(PLL_OUTPUT_COUNTER),
    FTK_PHYCLK_SYMBOL(PHY_CLKBUF),
    FTK_PHYCLK_SYMBOL(CLKENA),
    FTK_PHYCLK_SYMBOL(LEVELING_DELAY_CHAIN),
    FTK_PHYCLK_SYMBOL(IO_CLUSTER),
    FTK_PHYCLK_SYMBOL(IO_BANK),
    FTK_PHYCLK_SYMBOL(IPORT_LEVELING_DELAY_CLKIN),
    FTK_PHYCLK_SYMBOL(IPORT_PHYCLK_IN_CLK),
    FTK_PHYCLK_SYMBOL(IPORT_HR_PHYCLK_IN_CLK),
    FTK_PHYCLK_SYMBOL(OPORT_PHYCLK_OUT_CLK_0),
    FTK_PHYCLK_SYMBOL(OPORT_PHYCLK_OUT_CLK_1),
    FTK_PHYCLK_SYMBOL(OPORT_PHYCLK_OUT_CLK_2),
    FTK_PHYCLK_SYMBOL(OPORT_PHYCLK_OUT_CLK_3),
    FTK_PHYCLK_SYMBOL(OPORT_DIVCLK),
    FTK_PHYCLK_SYMBOL(CENTER_PHYCLK),
    FTK_PHYCLK_SYMBOL(NORTH_WEST_PHYCLK),
    FTK_PHYCLK_SYMBOL(NORTH_EAST_PHYCLK),
    FTK_PHYCLK_SYMBOL(SOUTH_WEST_PHYCLK),
    FTK_PHYCLK_SYMBOL(SOUTH_EAST_PHYCLK),
    FTK_PHYCLK_SYMBOL(PHYCLK_LOW_SKEW_COUNTER),
};

// The quadrants whose banks a corner buffer must not drive, in the order they are tested.
const FTK_QUADRANT_TYPE s_corner_test_order[] = {FTK_SOUTH_WEST, FTK_NORTH_WEST, FTK_SOUTH_EAST, FTK_NORTH_EAST};

// Used only in debug text; any value other than LVL_1 prints as LVL_2.
const char* ftk_phyclk_mux_name(FTK_MODULE_MINT_PHYCLK::PHY_CLKBUF_MUX_TYPE mux) {
    return mux == FTK_MODULE_MINT_PHYCLK::PHY_CLKBUF_MUX_LVL_1 ? "LVL_1" : "LVL_2";
}

// The atom parameter of the mux; CGA_ENUM_DATA_MAX after the internal error.
CGA_ENUM_DATA_ENUM ftk_phyclk_mux_key(FTK_MODULE_MINT_PHYCLK::PHY_CLKBUF_MUX_TYPE mux) {
    // Maps the module's mux selector to the enum-data key under which the setting is stored on the
    // atom. Both get_mux_value and set_mux_value go through it, so reads and writes always use the
    // same key.
    switch (mux) {
        case FTK_MODULE_MINT_PHYCLK::PHY_CLKBUF_MUX_LVL_1:
            return CGA_ENUM_PHY_CLOCK_MUXSEL_LVL_1;
        case FTK_MODULE_MINT_PHYCLK::PHY_CLKBUF_MUX_LVL_2:
            return CGA_ENUM_PHY_CLOCK_MUXSEL_LVL_2;
    }
    FTK_IE("Unexpected PHY_CLKBUF_MUX_TYPE");
    return CGA_ENUM_DATA_MAX;
}

// UNSET is the value get_mux_value returns when nothing has been written yet, or when the cell has
// no atom.
bool ftk_phyclk_is_set(CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM value) {
    return value != CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET;
}

}  // namespace

// m_is_required_known starts false, so the first call to is_required scans the netlist and later
// calls reuse the cached answer.
FTK_MODULE_MINT_PHYCLK::FTK_MODULE_MINT_PHYCLK(FTK_MODULE_MINT& mint)
    : m_mint(mint), m_is_required(true), m_is_required_known(false) {
    // Fills every symbol member through its pointer-to-member, using the name table.
    for (const FTK_PHYCLK_NAMED_SYMBOL& entry : s_symbols) this->*entry.member = ftk_symbol(entry.text);
    // Index j of this vector is the out-port symbol of the buffer's clock output j. create_design
    // and oport_enum_to_symbol both depend on that order.
    m_phyclk_out_symbols = {OPORT_PHYCLK_OUT_CLK_0, OPORT_PHYCLK_OUT_CLK_1, OPORT_PHYCLK_OUT_CLK_2,
                            OPORT_PHYCLK_OUT_CLK_3};
    // Indexed by FTK_QUADRANT_TYPE. configure_phyclk_muxes tests these region symbols against the
    // flag bits of the same quadrant.
    m_quadrant_phyclk_symbols[FTK_NORTH_WEST] = NORTH_WEST_PHYCLK;
    m_quadrant_phyclk_symbols[FTK_NORTH_EAST] = NORTH_EAST_PHYCLK;
    m_quadrant_phyclk_symbols[FTK_SOUTH_WEST] = SOUTH_WEST_PHYCLK;
    m_quadrant_phyclk_symbols[FTK_SOUTH_EAST] = SOUTH_EAST_PHYCLK;
    // The base fetched the handles; a module without them cannot model the device.
    FTK_IE_UNLESS(m_dev_device != NULL);
    FTK_IE_UNLESS(m_dev_basic_info != NULL);
    FTK_IE_UNLESS(m_dev_die_info != NULL);
    FTK_IE_UNLESS(m_die_info != NULL);
    FTK_IE_UNLESS(m_place_info != NULL);
    FTK_IE_UNLESS(m_route_info != NULL);
}

FTK_MODULE_MINT_PHYCLK::~FTK_MODULE_MINT_PHYCLK() { ftk_forget_mint_phyclk_module(this); }

// True only when both the tree and its forced build are switched on. In that case is_required
// skips the netlist scan.
bool FTK_MODULE_MINT_PHYCLK::is_forced() {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_use_phy_clk_tree = cfg_is_on("ftk_module_mint_use_phy_clk_tree", true);
    static const bool s_always_build = cfg_is_on("ftk_module_mint_always_build_phy_clk", false);
    return s_use_phy_clk_tree && s_always_build;
}

// A forced build expects the parent module to be active. If it is not, an error naming the device
// is posted and false is returned; in every other case this returns true.
bool FTK_MODULE_MINT_PHYCLK::check_forced_network_has_chains() {
    if (!is_forced() || m_mint.is_required()) return true;
    MSG_FTK_MODULE_MINT::E::PHY_CLK_NETWORK_WITHOUT_CHAINS(m_dev_device->get_name().c_str())->post();
    return false;
}

// Turning the tree off overrides forcing. Otherwise forcing wins, and only after that does the
// cached netlist check decide.
bool FTK_MODULE_MINT_PHYCLK::is_required() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_use_phy_clk_tree = cfg_is_on("ftk_module_mint_use_phy_clk_tree", true);
    if (!s_use_phy_clk_tree) return false;
    if (is_forced()) return true;
    return ftk_mint_phyclk_required_by_netlist(m_mint, "FTK_MODULE_MINT_PHYCLK", m_is_required_known, m_is_required);
}

// The answer is computed once and stored through known and required, which the caller owns. It is
// true only if the parent module is required and at least one atom id from 0 up to and including
// the max id is a PHY_CLKBUF. Ids with no atom are skipped.
bool ftk_mint_phyclk_required_by_netlist(FTK_MODULE_MINT& mint, const char* module_name, bool& known,
                                         bool& required) {
    // On a repeat call, the stored answer is returned without messages or scanning.
    if (known) return required;
    required = mint.is_required();
    known = true;
    if (!required) {
        ftk_msg_debug("%s will be disabled -- FTK_MODULE_MINT was disabled!", module_name);
        return false;
    }
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    // The loop stops at the first buffer found, leaving required true.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom != nullptr && atom->is_phy_clkbuf()) return true;
    }
    ftk_msg_debug("%s will be disabled -- No PHY_CLKBUF atoms were found on the netlist!", module_name);
    required = false;
    return false;
}

// Runs in a fixed order. Buffer locations are created first, then the counter-to-buffer routing
// and clustering, then region and capacity setup on each location. Routing to the chains and the
// half-rate nodes comes last, because the half-rate step searches the chain routing made just
// before it.
bool FTK_MODULE_MINT_PHYCLK::create_device() {
    FTK_PROFILE_BIN bin("FTK_MODULE_MINT_PHYCLK::create_device");
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const int s_counter_to_phyclk_hops =
        ftk_cfg_get_walk_budget("ftk_module_mint_max_pll_output_counter_to_phyclk_re_hops", 4, 1);
    static const int s_counter_to_phyclk_fpp_hops =
        ftk_cfg_get_walk_budget("ftk_module_mint_max_pll_output_counter_to_phyclk_fpp_re_hops", 10, 1);
    static const int s_phyclk_to_ldc_hops =
        ftk_cfg_get_walk_budget("ftk_module_mint_max_phy_clkbuf_to_ldc_re_hops", 16, 1);

    // Bounding box of all buffer locations. It is seeded from buffer 0 and left at 0 when there
    // are no buffers.
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    const int num_phy_clkbufs = m_place_info->get_num_element(DEV_ELEMENT_PHY_CLKBUF);
    for (int i = 0; i < num_phy_clkbufs; ++i) {
        const DEV_GLOBAL_ID phy_clkbuf_gid = m_place_info->get_global_id(DEV_ELEMENT_PHY_CLKBUF, i);
        FTK_IE_UNLESS(phy_clkbuf_gid != DEV_ILLEGAL_GLOBAL_ID);
        FPP_LOCATION* phy_clkbuf_loc = create_location_recursively(phy_clkbuf_gid, FTK_NON_MERGABLE_LOCATION, false);
        FTK_IE_UNLESS_TEXT(phy_clkbuf_loc != nullptr, "phy_clkbuf_loc");
        if (phy_clkbuf_loc == nullptr) continue;
        // With merging allowed, one location can hold more than one buffer cell.
        if (m_mint.m_allow_phy_clkbuf_merge) phy_clkbuf_loc->set_shareable(true);
        FTK_IE_UNLESS(phy_clkbuf_loc->x() >= 0 && phy_clkbuf_loc->y() >= 0);
        if (i == 0) {
            min_x = max_x = phy_clkbuf_loc->x();
            min_y = max_y = phy_clkbuf_loc->y();
        } else {
            min_x = std::min(min_x, phy_clkbuf_loc->x());
            max_x = std::max(max_x, phy_clkbuf_loc->x());
            min_y = std::min(min_y, phy_clkbuf_loc->y());
            max_y = std::max(max_y, phy_clkbuf_loc->y());
        }
    }
    // A quarter of each span is cut from each side. Example: x spanning 0 to 100 gives dx 25, so
    // lo_x is 25 and hi_x is 75. Buffers below 25 or above 75 are on the west or east edge, and
    // anything from 25 to 75 counts as center.
    const int dx = (max_x - min_x) / 4;
    const int dy = (max_y - min_y) / 4;
    const int lo_x = min_x + dx;
    const int hi_x = max_x - dx;
    const int lo_y = min_y + dy;
    const int hi_y = max_y - dy;

    std::vector<MCF_DESTINATION_PORT> phyclk_inputs;
    for (unsigned short i = 0; i < NUM_PHYCLK_ATOM_INPUTS; ++i) {
        phyclk_inputs.push_back(MCF_DESTINATION_PORT{DEV_ELEMENT_PHY_CLKBUF, DB_IPORT_IN_CLK, i});
    }
    // Gives the buffer inputs routing from transceiver clock lines within the hop budget. The
    // in-port index list covers every atom input.
    create_re_to_blk_routing_from_mcf(DEV_ELEMENT_IQTXRXCLK, phyclk_inputs, s_counter_to_phyclk_hops, false, false);

    int num_new_ff_pll_groups = 0;
    // Clusters PLL output counters with the buffers their DIVCLK outputs reach over the periphery
    // routing. The groups must already exist, so any newly created group is an internal error.
    create_clustered_locations_from_fpp_rr_graph(FFPLL_GROUP, &num_new_ff_pll_groups, PLL_OUTPUT_COUNTER,
                                                 OPORT_DIVCLK, FPP_NULL, PHY_CLKBUF, IPORT_PHYCLK_IN_CLK, FPP_NULL,
                                                 s_counter_to_phyclk_fpp_hops);
    FTK_IE_UNLESS(num_new_ff_pll_groups == 0);

    const std::vector<FPP_LOCATION*> phy_clkbuf_locs = m_fpp_device->locations(PHY_CLKBUF);
    FTK_IE_UNLESS(!phy_clkbuf_locs.empty());
    for (FPP_LOCATION* loc : phy_clkbuf_locs) {
        const bool is_center = add_region_resource(loc, lo_x, hi_x, lo_y, hi_y);
        FPP_RR_NODE* input = loc->rr_node(IPORT_PHYCLK_IN_CLK);
        if (input == nullptr) {
            ftk_msg_debug("FTK_MODULE_MINT_PHYCLK - Found unconnected PHY_CLKBUF location %s", loc->cname());
            // On the parts named here, unconnected buffers are tolerated and only logged.
            if (is_torvik_w8_part()) continue;
            FTK_IE("Found unconnected PHY_CLKBUF in device");
            continue;
        }
        // Every atom input maps to this single in-port (see iport_enum_to_symbol), so its capacity
        // has to admit all of them at once.
        input->set_capacity(NUM_PHYCLK_ATOM_INPUTS);
        if (loc->ancestors(FFPLL_GROUP).empty()) {
            ftk_msg_debug("Couldn't cluster phy_clkbuf device location into any FFPLL_GROUP");
            ftk_msg_debug("\tPHY_CLKBUF location name: %s", loc->cname());
            // A buffer outside every group is an internal error unless a walk budget was set below
            // its default. In that case the report is given instead. Either way the buffer gets no
            // low-skew counter resources.
            if (!m_mint.report_hop_budgets_below_default(s_phyclk_ffpll_budgets, "PLL output counters",
                                                         stl_sprintf("PHY clock buffer %s", loc->cname()).c_str()))
                FTK_IE("Couldn't cluster PHY_CLKBUF device location into any FFPLL_GROUP");
            continue;
        }
        add_low_skew_counter_resources(loc, is_center);
    }

    // Routes each buffer clock output to the chain clock input, one call per output index.
    for (unsigned short j = 0; j < NUM_PHYCLK_ATOM_OUTPUTS; ++j) {
        create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PHY_CLKBUF, DB_OPORT_CLOCK_OUT, j,
                                           DEV_ELEMENT_LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 0,
                                           s_phyclk_to_ldc_hops, false, false);
    }
    create_half_rate_phyclk_routing();
    return true;
}

// A buffer is a corner only when both coordinates are strictly outside the middle band. Example
// with lo 25 and hi 75 on both axes: (10, 90) is NORTH_WEST, while (10, 50) and (25, 10) are
// CENTER. Exactly one region resource is added per location, and the return value reports CENTER.
bool FTK_MODULE_MINT_PHYCLK::add_region_resource(FPP_LOCATION* loc, int lo_x, int hi_x, int lo_y, int hi_y) {
    const int x = loc->x();
    const int y = loc->y();
    FPP_SYMBOL region = CENTER_PHYCLK;
    if (x < lo_x && y < lo_y) {
        region = SOUTH_WEST_PHYCLK;
    } else if (x < lo_x && y > hi_y) {
        region = NORTH_WEST_PHYCLK;
    } else if (x > hi_x && y < lo_y) {
        region = SOUTH_EAST_PHYCLK;
    } else if (x > hi_x && y > hi_y) {
        region = NORTH_EAST_PHYCLK;
    }
    loc->add_resource(FPP_RESOURCE::create_constant(region, FPP_NULL, 1), true);
    return region == CENTER_PHYCLK;
}

// Marks the counters of every group above this buffer whose index lies in the range for the
// buffer's region. The requirement added in link_clock_sources then keeps a counter that drives a
// buffer on marked counters. A group holding both center and corner buffers gets both ranges
// marked.
void FTK_MODULE_MINT_PHYCLK::add_low_skew_counter_resources(FPP_LOCATION* loc, bool is_center) {
    const int first = is_center ? FTK_CENTER_LOW_SKEW_FIRST : FTK_CORNER_LOW_SKEW_FIRST;
    const int last = is_center ? FTK_CENTER_LOW_SKEW_LAST : FTK_CORNER_LOW_SKEW_LAST;
    const std::vector<FPP_LOCATION*> ffpll_locs = loc->ancestors(FFPLL_GROUP);
    FTK_IE_UNLESS(!ffpll_locs.empty());
    for (FPP_LOCATION* ffpll_loc : ffpll_locs) {
        const std::vector<FPP_LOCATION*> pll_output_counter_locs = ffpll_loc->children_of_type(PLL_OUTPUT_COUNTER);
        FTK_IE_UNLESS(!pll_output_counter_locs.empty());
        for (FPP_LOCATION* counter_loc : pll_output_counter_locs) {
            const int index =
                CUT_FFPLL_LOC_INFO::get_pll_output_counter_index(m_die_info, get_gid_from_fpp_location(counter_loc));
            if (index < first || index > last) continue;
            // Several buffers can share a group, so a counter already marked is skipped rather
            // than given a second resource.
            if (counter_loc->has_resource(PHYCLK_LOW_SKEW_COUNTER)) continue;
            counter_loc->add_resource(FPP_RESOURCE::create_constant(PHYCLK_LOW_SKEW_COUNTER, FPP_NULL, 1), true);
        }
    }
}

// Builds one shared node per IO bank. Each buffer's half-rate output feeds the node of every bank
// holding a chain that the buffer's output 0 reaches within the search depth. Each bank node then
// feeds the half-rate input of every IO cluster in that bank. Example: a buffer reaching chains in
// banks 2 and 3 fans out to HR_PHYCLK_2 and HR_PHYCLK_3, and a second buffer reaching bank 3
// reuses HR_PHYCLK_3.
void FTK_MODULE_MINT_PHYCLK::create_half_rate_phyclk_routing() {
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = m_place_info->get_hierarchy_info();
    for (FPP_LOCATION* loc : m_fpp_device->locations(PHY_CLKBUF)) {
        // Output index 2 maps to OPORT_PHYCLK_OUT_CLK_2 through get_phyclk_out_symbol.
        FPP_RR_NODE* phy_clkbuf_hr_rr_node = loc->rr_node(get_phyclk_out_symbol(FTK_PHYCLK_HALF_RATE_OUTPUT));
        FTK_IE_UNLESS_TEXT(phy_clkbuf_hr_rr_node != nullptr, "phy_clkbuf_hr_rr_node");
        if (phy_clkbuf_hr_rr_node == nullptr) continue;
        std::vector<FPP_LOCATION*> ldcs;
        find_locs_from_fpp_rr_graph(loc, OPORT_PHYCLK_OUT_CLK_0, LEVELING_DELAY_CHAIN, IPORT_LEVELING_DELAY_CLKIN,
                                    ldcs, FTK_PHYCLK_TO_LDC_SEARCH_DEPTH, true);
        if (ldcs.empty()) {
            ftk_msg_debug("FTK_MODULE_MINT_PHYCLK - PHY_CLKBUF location %s doesn't drive any LEVELING_DELAY_CHAINS",
                          loc->cname());
            if (is_torvik_w8_part()) continue;
            FTK_IE("Found PHY_CLKBUF that does not drive any LEVELING_DELAY_CHAINS");
            continue;
        }
        for (FPP_LOCATION* ldc : ldcs) {
            // A chain's bank id is read from its parent block in the placement hierarchy.
            const DEV_GLOBAL_ID parent = hierarchy->get_parent(get_gid_from_fpp_location(ldc));
            int bank = -1;
            const bool has_bank_id = parent != DEV_ILLEGAL_GLOBAL_ID &&
                                     m_dev_die_info->get_int_data(parent, DEV_DIE_INFO_INT_IO_BANK_ID, bank);
            FTK_IE_UNLESS(has_bank_id);
            if (!has_bank_id) continue;
            const unsigned bank_id = static_cast<unsigned>(bank);
            auto found = m_bank_to_hr_rr_node.find(bank_id);
            if (found == m_bank_to_hr_rr_node.end()) {
                FPP_RR_NODE* bank_node = FPP_RR_NODE::create(m_fpp_device);
                bank_node->set_name(stl_sprintf("HR_PHYCLK_%d", bank));
                found = m_bank_to_hr_rr_node.emplace(bank_id, bank_node).first;
                ftk_msg_debug("ADD RR node %s for bank %d", bank_node->cname(), bank);
            }
            phy_clkbuf_hr_rr_node->add_fanout(found->second);
        }
    }
    for (FPP_LOCATION* io_cluster : m_fpp_device->locations(IO_CLUSTER)) {
        FPP_LOCATION* io_bank = get_ancestor_with_type(io_cluster, IO_BANK);
        FTK_IE_UNLESS_TEXT(io_bank != nullptr, "io_bank");
        if (io_bank == nullptr) continue;
        // The cluster side takes the bank id from the bank location's name, while the buffer side
        // reads it from die info; the two must agree for a cluster to be reached. Clusters in
        // banks that no buffer reaches get no half-rate input node.
        const int bank = get_io_bank_id_from_name(io_bank->name());
        auto found = m_bank_to_hr_rr_node.find(static_cast<unsigned>(bank));
        if (found == m_bank_to_hr_rr_node.end()) continue;
        found->second->add_fanout(FPP_RR_NODE::create(io_cluster, IPORT_HR_PHYCLK_IN_CLK));
    }
}

// Must run before the next create_device, so that no bank node or quadrant record from the old
// device model survives.
bool FTK_MODULE_MINT_PHYCLK::cleanup_device() {
    m_bank_to_hr_rr_node.clear();
    // The recorded locations belong to the device being torn down.
    for (FTK_LOCATION_SET& locs : m_quadrant_phyclk_locs) locs.clear();
    return true;
}

// Reads the current device through the device manager, not the member handle. If the device or its
// basic info is missing it returns false, so callers treat unconnected buffers as errors.
bool FTK_MODULE_MINT_PHYCLK::is_torvik_w8_part() const {
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(dev_device != NULL);
    if (dev_device == nullptr) return false;
    const DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
    FTK_IE_UNLESS(dev_basic_info != NULL);
    if (dev_basic_info == nullptr) return false;
    const DEV_DEVICE_ENUM device = dev_basic_info->get_device_enum();
    return device >= FTK_TORVIK_W8_FIRST_DEVICE && device <= FTK_TORVIK_W8_LAST_DEVICE;
}

// Valid indices are 0 to 3. Any other index is an internal error and gives FPP_NULL.
FPP_SYMBOL FTK_MODULE_MINT_PHYCLK::get_phyclk_out_symbol(unsigned index) const {
    FTK_IE_UNLESS(index < static_cast<unsigned int>(m_phyclk_out_symbols.size()));
    if (index >= m_phyclk_out_symbols.size()) return FPP_NULL;
    return m_phyclk_out_symbols[index];
}

// Only buffers and PLL output counters map to a cell type; any other element is an internal error
// and leaves symbols untouched. The caller must pass an empty vector, which receives one symbol.
void FTK_MODULE_MINT_PHYCLK::get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element,
                                                                    std::vector<FPP_SYMBOL>& symbols) {
    FPP_SYMBOL symbol = FPP_NULL;
    if (element == DEV_ELEMENT_PHY_CLKBUF) symbol = PHY_CLKBUF;
    if (element == DEV_ELEMENT_PLL_OUTPUT_COUNTER) symbol = PLL_OUTPUT_COUNTER;
    if (symbol == FPP_NULL) {
        std::string user_name;
        if (!get_user_string(element, user_name) || user_name.empty()) user_name = "Unknown DEV_ELEMENT";
        FTK_IE(stl_sprintf("Unexpected dev_element: element %s", user_name.c_str()).c_str());
        return;
    }
    FTK_IE_UNLESS(symbols.empty());
    symbols.push_back(symbol);
}

// PLL output counters are tested first and PHY buffers before plain clock buffers. An atom passing
// more than one test therefore takes the earlier symbol.
FPP_SYMBOL FTK_MODULE_MINT_PHYCLK::get_atom_symbol(CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(atom != NULL);
    if (atom == nullptr) return FPP_NULL;
    if (atom->is_pll_output_counter()) return PLL_OUTPUT_COUNTER;
    if (atom->is_phy_clkbuf()) return PHY_CLKBUF;
    if (atom->is_clkbuf()) return CLKENA;
    FTK_IE("MINT: Unexpected atom symbol");
    return FPP_NULL;
}

// For DB_IPORT_IN_CLK the index is ignored, so all buffer inputs share IPORT_PHYCLK_IN_CLK. The
// chain clock input is valid only at index 0.
std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_MINT_PHYCLK::iport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                               DB_INPUT_PORT_TYPE port,
                                                                               unsigned short index) const {
    switch (port) {
        case DB_IPORT_IN_CLK:
            FTK_IE_UNLESS(atom_type == PHY_CLKBUF);
            return {PHY_CLKBUF, IPORT_PHYCLK_IN_CLK};
        case DB_IPORT_PHASE_CLKIN:
            FTK_IE_UNLESS(atom_type == LEVELING_DELAY_CHAIN);
            FTK_IE_UNLESS(index == 0);
            return {LEVELING_DELAY_CHAIN, IPORT_LEVELING_DELAY_CLKIN};
        default:
            FTK_IE(stl_sprintf("MINT: Unknown iport type %s", DB_INPUT_PORT_TYPE_STRING[port]).c_str());
            return {FPP_NULL, FPP_NULL};
    }
}

// Buffer clock output j becomes OPORT_PHYCLK_OUT_CLK_j, with an index out of range giving
// FPP_NULL. Counter DIVCLK maps to a single port whatever its index.
std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_MINT_PHYCLK::oport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                               DB_OUTPUT_PORT_TYPE port,
                                                                               unsigned short index) const {
    switch (port) {
        case DB_OPORT_CLOCK_OUT:
            FTK_IE_UNLESS(atom_type == PHY_CLKBUF);
            return {PHY_CLKBUF, get_phyclk_out_symbol(index)};
        case DB_OPORT_DIVCLK:
            FTK_IE_UNLESS(atom_type == PLL_OUTPUT_COUNTER);
            FTK_IE_UNLESS(index < NUM_PHYCLK_ATOM_INPUTS);
            return {PLL_OUTPUT_COUNTER, OPORT_DIVCLK};
        default:
            FTK_IE(stl_sprintf("MINT: Unknown oport type %s", DB_OUTPUT_PORT_TYPE_STRING[port]).c_str());
            return {FPP_NULL, FPP_NULL};
    }
}

// Creates one cell per buffer atom. Each cell is linked from its counters and to its destinations,
// and the destinations that fit no category are reported. It keeps going after a report, so every
// faulty buffer is listed in one run, and it returns false if any was.
bool FTK_MODULE_MINT_PHYCLK::create_design() {
    FTK_PROFILE_BIN bin("FTK_MODULE_MINT_PHYCLK::create_design");
    bool result = true;
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == nullptr || !atom->is_phy_clkbuf()) continue;
        // The buffers link from the clock module's counter cells to the memory-interface
        // module's chain cells; a build without either has nothing to link.
        if (m_fpp_design->get_cells(PLL_OUTPUT_COUNTER).empty() ||
            m_fpp_design->get_cells(LEVELING_DELAY_CHAIN).empty()) {
            ftk_msg_debug("FTK_MODULE_MINT_PHYCLK: PLL_OUTPUT_COUNTER or LEVELING_DELAY_CHAIN cells not available: "
                          "skipped");
            // This check runs before create_cell on the first buffer. A design without counter or
            // chain cells therefore returns true with no buffer cell created.
            return true;
        }
        FPP_CELL* cell = create_cell(PHY_CLKBUF, atom);
        cell->set_module(this);
        link_clock_sources(atom, cell);

        // Atom ids of destinations that have no cell or fit no category. A set, so a destination
        // reached through several outputs is listed once.
        std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned>> illegal;
        link_destinations(atom, cell, illegal);
        if (illegal.empty()) continue;

        // The primitive's own name of the port, as the user's netlist writes it.
        const WYS_PORT_DESC* oport = atom->get_type_desc()->find_output(DB_OPORT_CLOCK_OUT);
        const DEV_FAMILY_ENUM family = static_cast<DEV_FAMILY_ENUM>(get_family_code());
        MSG_E* msg = MSG_FTK_MODULE_MINT::E::DQS_PHYCLK_UNCATEGORIZED_DST(
            oport != nullptr ? oport->name : DB_OUTPUT_PORT_TYPE_STRING[DB_OPORT_CLOCK_OUT],
            WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), family), atom->get_string_hpath());
        FITCC_MSGR::add_atom_location_to_msg(msg, atom);
        for (unsigned dst_id : illegal) {
            const CDB_ATOM_NODE* dst = design->get_atom(static_cast<int>(dst_id));
            MSG_E* sub = MSG_FTK_MODULE_MINT::E::DQS_PHYCLK_UNCATEGORIZED_DST_SUBMSG(
                WYS_INFO::get_wysiwyg_string_name(dst->get_wysiwyg_type(), family), dst->get_string_hpath());
            FITCC_MSGR::add_atom_location_to_msg(sub, dst);
            msg->add_sub_message(sub);
        }
        msg->post();
        result = false;
    }
    return result;
}

// Every connected clock input must come from a PLL counter cell, and all of them must sit in one
// PLL group. The buffer cell is made a child of that group, mirroring the device clustering in
// create_device. Each source counter also gets a requirement for one low-skew counter resource,
// which restricts it to counter indices marked by add_low_skew_counter_resources.
void FTK_MODULE_MINT_PHYCLK::link_clock_sources(CDB_ATOM_NODE* atom, FPP_CELL* cell) {
    FPP_CELL* ffpll_group_cell = nullptr;
    for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        // Only inputs used as clock inputs count; other inputs play no part in choosing the group.
        if (!iterm->is_marked_connected() || iterm->get_any_usage_as() != DB_IPORT_IN_CLK) continue;
        if (!cdb_is_connected(iterm)) continue;
        CDB_ATOM_NODE* pll_counter_atom = iterm->get_source()->get_my_node();
        FTK_IE_UNLESS(pll_counter_atom && pll_counter_atom->is_pll_output_counter());
        FPP_CELL* pll_counter_cell = m_fpp_design->get_cell_by_payload(pll_counter_atom->get_id());
        FTK_IE_UNLESS(pll_counter_cell && pll_counter_cell->type() == PLL_OUTPUT_COUNTER);
        if (pll_counter_cell == nullptr) continue;
        // Links are only added if absent, so a counter feeding two buffer inputs gives one link.
        create_link_unless_exists(pll_counter_cell, OPORT_DIVCLK, cell, IPORT_PHYCLK_IN_CLK);
        pll_counter_cell->add_requirement(FPP_REQUIREMENT(PHYCLK_LOW_SKEW_COUNTER, FPP_NULL, 1, 1));
        FPP_CELL* cur_ffpll_group_cell = pll_counter_cell->ancestor(FFPLL_GROUP);
        FTK_IE_UNLESS(cur_ffpll_group_cell && cur_ffpll_group_cell->type() == FFPLL_GROUP);
        if (ffpll_group_cell == nullptr) ffpll_group_cell = cur_ffpll_group_cell;
        FTK_IE_UNLESS(ffpll_group_cell == cur_ffpll_group_cell);
    }
    // A buffer with no connected clock source cannot be placed in any group, so no parent is set.
    if (ffpll_group_cell == nullptr) {
        FTK_IE("Found PHY_CLKBUF without associated ffpll");
        return;
    }
    ffpll_group_cell->add_child(cell);
}

// Output j of the buffer links through its own out-port symbol. The order of tests matters: a
// chain links straight to its clock input even if it also sits under an IO cluster. Other
// destinations under an IO cluster link to that cluster's half-rate input. Destinations under
// either DQSLB path are accepted without a link, and all remaining ones go to illegal.
void FTK_MODULE_MINT_PHYCLK::link_destinations(CDB_ATOM_NODE* atom, FPP_CELL* cell,
                                               std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned>>& illegal) {
    for (unsigned short j = 0; j < NUM_PHYCLK_ATOM_OUTPUTS; ++j) {
        const CUT_ATOM_VECTOR dsts = CUT_ATOM_UTIL::get_atoms_via_atom_oterm(atom, DB_OPORT_CLOCK_OUT, j);
        if (dsts.empty()) continue;
        const FPP_SYMBOL port = get_phyclk_out_symbol(j);
        for (CDB_ATOM_NODE* dst_atom : dsts) {
            FTK_IE_UNLESS_TEXT(dst_atom != nullptr, "dst_atom");
            if (dst_atom == nullptr) continue;
            FPP_CELL* dst_cell = m_fpp_design->get_cell_by_payload(dst_atom->get_id());
            if (dst_cell == nullptr) {
                ftk_msg_debug("Couldn't find FPP_CELL for destination of phy clock tree (atom id %d)",
                              static_cast<int>(dst_atom->get_id()));
                illegal.insert(dst_atom->get_id());
                continue;
            }
            if (dst_atom->is_leveling_delay_chain()) {
                create_link_unless_exists(cell, port, dst_cell, IPORT_LEVELING_DELAY_CLKIN);
                continue;
            }
            if (FPP_CELL* io_cluster = dst_cell->ancestor(IO_CLUSTER)) {
                create_link_unless_exists(cell, port, io_cluster, IPORT_HR_PHYCLK_IN_CLK);
                continue;
            }
            if (dst_cell->ancestor(DQSLB_DYNAMIC_OCT_CONTROL_PATH) != nullptr ||
                dst_cell->ancestor(DQSLB_POSTAMBLE_PATH) != nullptr) {
                continue;
            }
            ftk_msg_debug("Couldn't categorize cell driven by PHY_CLKBUF");
            write_fpp_to_vdebug(dst_cell);
            illegal.insert(dst_atom->get_id());
        }
    }
}

bool FTK_MODULE_MINT_PHYCLK::validate_design() {
    FTK_PROFILE_BIN bin("FTK_MODULE_MINT_PHYCLK::validate_design");
    return true;
}

// Sets the muxes of every placed buffer first, then settles disagreements per quadrant. The second
// step reads the quadrant records filled by the first.
bool FTK_MODULE_MINT_PHYCLK::post_process_legal_placement() {
    FTK_PROFILE_BIN bin("FTK_MODULE_MINT_PHYCLK::post_process_legal_placement");
    FTK_IO_BANK_UTIL* io_bank_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_io_bank_util();
    FTK_IE_UNLESS_TEXT(io_bank_util != nullptr, "io_bank_util");
    if (io_bank_util == nullptr) return true;
    for (FPP_CELL* phy_clkbuf_cell : m_fpp_design->get_cells(PHY_CLKBUF)) {
        FTK_IE_UNLESS_TEXT(phy_clkbuf_cell != nullptr, "phy_clkbuf_cell");
        if (phy_clkbuf_cell != nullptr) configure_phyclk_muxes(*io_bank_util, phy_clkbuf_cell);
    }
    resolve_phyclk_mux_conflicts();
    return true;
}

// Leaves the buffer unchanged if both muxes already hold a value, or if any cell it drives is
// unplaced. In the second case its quadrants are also not recorded, so
// resolve_phyclk_mux_conflicts later returns at once because this buffer's L2 stays unset.
void FTK_MODULE_MINT_PHYCLK::configure_phyclk_muxes(FTK_IO_BANK_UTIL& io_bank_util, FPP_CELL* phy_clkbuf_cell) {
    FPP_LOCATION* loc = phy_clkbuf_cell->location();
    if (loc == nullptr) return;
    if (ftk_phyclk_is_set(get_mux_value(phy_clkbuf_cell, PHY_CLKBUF_MUX_LVL_1)) &&
        ftk_phyclk_is_set(get_mux_value(phy_clkbuf_cell, PHY_CLKBUF_MUX_LVL_2))) {
        return;
    }
    std::vector<FPP_CELL*> driven;
    get_cells_driven_by_phy_clkbuf(phy_clkbuf_cell, driven);
    FTK_IO_BANK_LOC_SET banks;
    for (FPP_CELL* cell : driven) {
        if (cell->location() == nullptr) return;
    }
    for (FPP_CELL* cell : driven) {
        FPP_LOCATION* bank_loc = io_bank_util.get_bank_from_loc(cell->location());
        FTK_IE_UNLESS_TEXT(bank_loc != nullptr, "bank_loc");
        if (bank_loc != nullptr) banks.insert(bank_loc);
    }
    FTK_IO_BANK_FLAGS flags;
    // Fills flags with bit masks, one bit per IO speed and one per quadrant among the banks
    // driven.
    io_bank_util.categorize_banks(banks, flags);

    std::string bank_names;
    for (FPP_LOCATION* bank : banks) bank_names += bank->name() + " ";
    ftk_msg_debug("FTK_MODULE_MINT_PHYCLK - Processing PHY_CLKBUF cell %d", phy_clkbuf_cell->id());
    ftk_msg_debug("\tPHY_CLKBUF %d drives IO_BANKS: %s", phy_clkbuf_cell->id(), bank_names.c_str());

    // Level 1 defaults to fast. Level 2 turns slow as soon as any driven bank is slow.
    const bool slow_banks = (flags.m_io_speeds & (1u << FTK_IO_SPEED_SLOW)) != 0;
    CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM lvl_1 = CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST;
    CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM lvl_2 =
        slow_banks ? CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW : CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST;
    if (!loc->has_resource(CENTER_PHYCLK)) {
        // Every driven quadrant whose region resource the buffer lacks sets both levels to slow.
        // Any such quadrant gives the same result, so the order only decides which one ends the
        // loop. Example: a SOUTH_WEST buffer driving banks in SOUTH_WEST and NORTH_EAST passes
        // SOUTH_WEST and turns slow at NORTH_EAST.
        for (FTK_QUADRANT_TYPE quadrant : s_corner_test_order) {
            if ((flags.m_quadrants & (1u << quadrant)) == 0) continue;
            if (loc->has_resource(m_quadrant_phyclk_symbols[quadrant])) continue;
            // A corner buffer reaching another quadrant's bank takes the slow paths.
            lvl_1 = CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW;
            lvl_2 = CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW;
            break;
        }
    }
    set_mux_value(phy_clkbuf_cell, PHY_CLKBUF_MUX_LVL_1, lvl_1);
    set_mux_value(phy_clkbuf_cell, PHY_CLKBUF_MUX_LVL_2, lvl_2);

    // The location is recorded for each driven quadrant that it is center for or owns. A corner
    // buffer reaching a foreign quadrant is therefore not recorded there.
    for (int q = 0; q < FTK_MAX_QUADRANT_TYPE; ++q) {
        if ((flags.m_quadrants & (1u << q)) == 0) continue;
        if (loc->has_resource(m_quadrant_phyclk_symbols[q]) || loc->has_resource(CENTER_PHYCLK)) {
            m_quadrant_phyclk_locs[q].insert(loc);
        }
    }
}

// Does nothing unless every buffer is placed and has its level-2 value set. In each recorded
// quadrant where buffers disagree on level 2, all of them are set to slow. Example: a quadrant
// holding one fast and one slow buffer ends with both slow.
void FTK_MODULE_MINT_PHYCLK::resolve_phyclk_mux_conflicts() {
    const std::vector<FPP_CELL*> phy_clkbuf_cells = m_fpp_design->get_cells(PHY_CLKBUF);
    for (FPP_CELL* phy_clkbuf_cell : phy_clkbuf_cells) {
        FTK_IE_UNLESS_TEXT(phy_clkbuf_cell != nullptr, "phy_clkbuf_cell");
        if (phy_clkbuf_cell == nullptr || phy_clkbuf_cell->location() == nullptr) return;
        if (!ftk_phyclk_is_set(get_mux_value(phy_clkbuf_cell, PHY_CLKBUF_MUX_LVL_2))) return;
    }
    using FTK_CELL_SET = std::set<FPP_CELL*, FPP_CELL_SORTER, MEM_STL_ALLOCATOR<FPP_CELL*>>;
    // Ordered by the cell sorter, so the loops below walk cells in a stable order.
    FTK_CELL_SET cells[FTK_MAX_QUADRANT_TYPE];
    for (int q = 0; q < FTK_MAX_QUADRANT_TYPE; ++q) {
        for (FPP_LOCATION* loc : m_quadrant_phyclk_locs[q]) {
            // A later pass may have moved the buffer that was recorded here; the values
            // stay on its atom, so it is not recorded again where it went.
            for (FPP_CELL* cell : loc->get_cells()) cells[q].insert(cell);
        }
    }
    // A buffer can be recorded in more than one quadrant. Setting it slow for a later quadrant can
    // make an earlier one mixed, and the second pass rechecks every quadrant for that.
    for (int pass = 0; pass < 2; ++pass) {
        for (int q = 0; q < FTK_MAX_QUADRANT_TYPE; ++q) {
            bool mixed = false;
            CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM first = CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET;
            for (FPP_CELL* cell : cells[q]) {
                const CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM temp_setting = get_mux_value(cell, PHY_CLKBUF_MUX_LVL_2);
                FTK_IE_UNLESS(temp_setting == CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW ||
                              temp_setting == CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST);
                if (first == CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET) first = temp_setting;
                if (temp_setting != first) mixed = true;
            }
            if (!mixed) continue;
            for (FPP_CELL* cell : cells[q]) {
                set_mux_value(cell, PHY_CLKBUF_MUX_LVL_2, CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW);
                ftk_msg_debug("PHYCLK L2 MUX CONFLICT: pass %d, quadrant %d, phyclk %d", pass, q,
                              static_cast<int>(cell->payload()));
            }
        }
    }
}

// Accepts only FAST or SLOW and writes the value as enum data on the cell's atom; a cell without
// an atom is left unchanged.
void FTK_MODULE_MINT_PHYCLK::set_mux_value(FPP_CELL* phy_clkbuf_cell, PHY_CLKBUF_MUX_TYPE mux,
                                           CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM mux_value) {
    FTK_IE_UNLESS(mux_value == CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST ||
                  mux_value == CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW);
    const CGA_ENUM_DATA_ENUM cga_mux_enum = ftk_phyclk_mux_key(mux);
    CDB_ATOM_NODE* phy_clkbuf_atom = get_atom_from_fpp_cell(phy_clkbuf_cell);
    FTK_IE_UNLESS_TEXT(phy_clkbuf_atom != nullptr, "phy_clkbuf_atom");
    if (phy_clkbuf_atom == nullptr) return;
    ftk_msg_debug("\tSetting PHY_CLK %s mux setting to \"%s\" for PHY_CLKBUF atom %d", ftk_phyclk_mux_name(mux),
                  mux_value == CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST ? "FAST" : "SLOW",
                  static_cast<int>(phy_clkbuf_atom->get_id()));
    FTK_IE_UNLESS_TEXT(cga_current_interface()->set_enum_data(phy_clkbuf_atom, cga_mux_enum, mux_value),
                       "Failed setting PHY_CLKBUF mux enum data");
}

// Starts from UNSET, so a cell with no atom reads as unset. ftk_phyclk_is_set treats that the same
// as a mux never written.
CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM FTK_MODULE_MINT_PHYCLK::get_mux_value(FPP_CELL* phy_clkbuf_cell,
                                                                     PHY_CLKBUF_MUX_TYPE mux) const {
    const CGA_ENUM_DATA_ENUM cga_mux_enum = ftk_phyclk_mux_key(mux);
    CDB_ATOM_NODE* phy_clkbuf_atom = get_atom_from_fpp_cell(phy_clkbuf_cell);
    FTK_IE_UNLESS_TEXT(phy_clkbuf_atom != nullptr, "phy_clkbuf_atom");
    YTL_ENUM_TYPE<CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM> mux_autil(CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET);
    if (phy_clkbuf_atom == nullptr) return mux_autil.get_value();
    FTK_IE_UNLESS(cga_current_interface()->get_enum_data(phy_clkbuf_atom, cga_mux_enum, &mux_autil));
    return mux_autil.get_value();
}

// Appends to cells without clearing it. Only links where this buffer is the source count, so
// incoming counter links are left out.
void FTK_MODULE_MINT_PHYCLK::get_cells_driven_by_phy_clkbuf(FPP_CELL* phy_clkbuf_cell,
                                                            std::vector<FPP_CELL*>& cells) const {
    FTK_IE_UNLESS_TEXT(phy_clkbuf_cell->type() == PHY_CLKBUF, "phy_clkbuf_cell.type() == PHY_CLKBUF");
    for (FPP_LINK* link : phy_clkbuf_cell->links()) {
        if (link->src() == phy_clkbuf_cell) cells.push_back(link->dst());
    }
}
