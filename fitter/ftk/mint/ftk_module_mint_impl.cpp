/*
 * Builds the device side of the memory interface as locations, resources and routing nodes for I/O
 * bank hubs, DLLs, leveling delay chains, DQS logic blocks, DQ groups and hard controller/PHY
 * blocks. It reads them from the die, placement, block-hierarchy and route databases. Bank hubs
 * must exist before the DLL, chain and DQ-group steps, since those feed or are fed by them.
 * create_dqslb_locations builds every DQS logic block and fills a DQS-pad-to-block map that
 * DQ-group creation then reads. Device routing is explored by hop-bounded walks over route
 * elements, and bad device data raises internal errors, some of which a configuration switch turns
 * into debug text.
 */
#include "fitter/ftk/mint/ftk_module_mint_impl.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_mcf_destination_port.h"
#include "fitter/ftk/fpp/ftk_module_resources.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_atom_mod.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_location.h"
#include "host/dev/dev_pad_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_gid_info_database.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

namespace {

// Hop limit for the walk from a PLL's DLL output to DLL clock inputs.
constexpr int FTK_MINT_PLL_TO_DLL_MAX_HOPS = 10;
// Hop limit for each walk from an I/O config, first to its I/O element and from there to a delay
// chain.
constexpr int FTK_MINT_IO_CONFIG_TO_IO_MAX_HOPS = 10;
// The walk from a chain's clock output looks this deep below its first fan-out level.
constexpr int FTK_MINT_LDC_TO_DQ_GROUP_DEPTH = 3;
// Hop limit for the fan-in walk from a clock phase select's input back to a chain group's clock
// output.
constexpr int FTK_MINT_CPS_TO_LDC_GROUP_MAX_HOPS = 10;
// Wider groups take a block's DQS signals only when nothing narrower serves.
constexpr int FTK_MINT_DQSSIGS_XN_BASE_COST = 1000000;

using FTK_MINT_LOCATION_SET =
    std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*>>;

// Returns the location's node for the port and makes it on first use, so callers can reach one
// port from several places without creating duplicate nodes.
FPP_RR_NODE* ftk_mint_port_node(FPP_LOCATION* location, FPP_SYMBOL port) {
    FPP_RR_NODE* node = location->rr_node(port);
    return node != nullptr ? node : FPP_RR_NODE::create(location, port);
}

}  // namespace

// Makes one DELAYCTRL hub node per I/O bank, plus one OFFSETCTRL hub per bank when the
// architecture has DLL offset control; both vectors are indexed by bank id. It must run once and
// before any get_bank_rr_node call. A bank count of zero or below makes no hubs.
void FTK_MODULE_MINT::create_bank_locations() {
    FTK_IE_UNLESS(m_bank_to_delayctrl_rr_node_vec.empty());
    FTK_IE_UNLESS(m_bank_to_offsetctrl_rr_node_vec.empty());
    m_num_io_banks = m_pad_info->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT);
    FTK_IE_UNLESS(m_num_io_banks > 0);
    if (m_num_io_banks <= 0) return;
    for (int bank_id = 0; bank_id < m_num_io_banks; ++bank_id) {
        m_bank_to_delayctrl_rr_node_vec.push_back(FPP_RR_NODE::create(m_device));
        if (m_arch->has_dll_offset_ctrl()) m_bank_to_offsetctrl_rr_node_vec.push_back(FPP_RR_NODE::create(m_device));
    }
}

// Returns the DELAYCTRL or OFFSETCTRL hub of a bank. An out-of-range bank id, any other port, or a
// missing offset hub gives null after an internal error; with six banks, bank 6 yields null.
FPP_RR_NODE* FTK_MODULE_MINT::get_bank_rr_node(int bank_id, FPP_SYMBOL port) {
    FPP_RR_NODE* node = nullptr;
    const bool in_range = bank_id >= 0 && bank_id < m_num_io_banks;
    FTK_IE_UNLESS(bank_id >= 0 && bank_id < m_num_io_banks);
    if (in_range && port == DELAYCTRL) {
        node = m_bank_to_delayctrl_rr_node_vec[static_cast<size_t>(bank_id)];
    } else if (in_range && port == OFFSETCTRL) {
        FTK_IE_UNLESS(m_arch->has_dll_offset_ctrl());
        if (static_cast<size_t>(bank_id) < m_bank_to_offsetctrl_rr_node_vec.size()) {
            node = m_bank_to_offsetctrl_rr_node_vec[static_cast<size_t>(bank_id)];
        }
    }
    FTK_IE_UNLESS(node != NULL);
    return node;
}

// Returns the banks a block drives, read from its IO_BANK_IDS data, which must have exactly one
// row. Invalid or empty data returns a static empty vector, so the returned reference stays valid
// after the call.
const DEV_INT_VECTOR& FTK_MODULE_MINT::get_banks_driven_by_gid(unsigned gid) const {
    static const DEV_INT_VECTOR s_no_banks;
    const DEV_GLOBAL_ID block_gid = static_cast<DEV_GLOBAL_ID>(gid);
    const bool valid = m_gid_info_database->is_2d_int_data_valid(block_gid, DEV_DIE_INFO_2D_INT_IO_BANK_IDS);
    FTK_IE_UNLESS_TEXT(valid, "m_gid_info_database->is_2d_int_data_valid(gid, DEV_DIE_INFO_2D_INT_IO_BANK_IDS)");
    if (!valid) return s_no_banks;
    const DEV_INT_2D_VECTOR& io_banks_driven_by_dll_2d_array =
        m_gid_info_database->get_2d_int_data(block_gid, DEV_DIE_INFO_2D_INT_IO_BANK_IDS);
    FTK_IE_UNLESS(io_banks_driven_by_dll_2d_array.size() == 1);
    return io_banks_driven_by_dll_2d_array.empty() ? s_no_banks : io_banks_driven_by_dll_2d_array.front();
}

// The quiet form of the lookup above: true only when the data is valid and has at least one row,
// with no internal error either way.
bool FTK_MODULE_MINT::are_banks_driven_by_gid(unsigned gid) const {
    const DEV_GLOBAL_ID block_gid = static_cast<DEV_GLOBAL_ID>(gid);
    return m_gid_info_database->is_2d_int_data_valid(block_gid, DEV_DIE_INFO_2D_INT_IO_BANK_IDS) &&
           !m_gid_info_database->get_2d_int_data(block_gid, DEV_DIE_INFO_2D_INT_IO_BANK_IDS).empty();
}

// Feeds the block's node into the hub of every bank it drives; banks whose hub is missing are
// skipped.
void FTK_MODULE_MINT::connect_to_bank_hubs(FPP_RR_NODE* node, unsigned gid, FPP_SYMBOL port) {
    for (int bank : get_banks_driven_by_gid(gid)) {
        if (FPP_RR_NODE* hub = get_bank_rr_node(bank, port)) node->add_fanout(hub);
    }
}

// Each PLL group gets one DLLOUT node shared by all the PLL_DLL_OUTPUT locations under it. The
// first output creates the node and each further one raises its capacity by one. DLL locations are
// then built, through DLL groups when the architecture has offset control and directly otherwise.
void FTK_MODULE_MINT::create_dll_locations() {
    const std::vector<FPP_LOCATION*> pll_dll_locs = m_device->locations(PLL_DLL_OUTPUT);
    FTK_IE_UNLESS_TEXT(!pll_dll_locs.empty(), "FPP_DEVICE Error --> Device doesn't have any PLL_DLL_OUTPUT locations");
    for (FPP_LOCATION* pll_dll_loc : pll_dll_locs) {
        FTK_IE_UNLESS(pll_dll_loc->type() == PLL_DLL_OUTPUT);
        const std::vector<FPP_LOCATION*> parents = pll_dll_loc->parents();
        for (FPP_LOCATION* pll_loc : parents) {
            FTK_IE_UNLESS(pll_loc->type() == FFPLL_GROUP);
            if (FPP_RR_NODE* dllout = pll_loc->rr_node(DLLOUT)) {
                dllout->set_capacity(dllout->capacity() + 1);
            } else {
                FPP_RR_NODE::create(pll_loc, DLLOUT);
            }
        }
    }

    // With offset control, each DLL group holds exactly one DLL. That DLL's DELAYCTRL feeds the
    // hubs of its banks, and its OFFSETCTRLOUT feeds the DLLIN of every offset-control block in
    // the group. An offset-control block that drives banks also feeds those banks' OFFSETCTRL
    // hubs.
    if (m_arch->has_dll_offset_ctrl()) {
        const int num_groups = m_place_info->get_num_element(DEV_ELEMENT_DLL_GROUP);
        for (int j = 0; j < num_groups; ++j) {
            const DEV_GLOBAL_ID dll_group_gid = m_place_info->get_global_id(DEV_ELEMENT_DLL_GROUP, j);
            FTK_IE_UNLESS(dll_group_gid != DEV_ILLEGAL_GLOBAL_ID);
            if (dll_group_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
            FPP_LOCATION* dll_group_loc = create_location_recursively(dll_group_gid, FTK_NON_MERGABLE_LOCATION, false);
            FTK_IE_UNLESS(dll_group_loc);
            if (dll_group_loc == nullptr) continue;
            const std::vector<FPP_LOCATION*> dll_group_children = dll_group_loc->children_of_type(DLL);
            FTK_IE_UNLESS(dll_group_children.size() == 1);
            FPP_LOCATION* dll_loc = dll_group_children.empty() ? nullptr : dll_group_children.front();
            FTK_IE_UNLESS(dll_loc);
            if (dll_loc == nullptr) continue;
            const DEV_GLOBAL_ID dll_gid = m_place_info->get_global_id(DEV_ELEMENT_DLL, j);
            // The j-th DLL element must be the DLL inside the j-th DLL group.
            FTK_IE_UNLESS(dll_gid != DEV_ILLEGAL_GLOBAL_ID && dll_gid == get_gid_from_fpp_location(dll_loc));

            FPP_RR_NODE* delayctrl = FPP_RR_NODE::create(dll_loc, DELAYCTRL);
            FPP_RR_NODE* offsetctrlout = FPP_RR_NODE::create(dll_loc, OFFSETCTRLOUT);
            connect_to_bank_hubs(delayctrl, static_cast<unsigned>(dll_gid), DELAYCTRL);

            // At least one offset-control block of each DLL must drive some bank; otherwise the
            // debug lines and internal error below follow.
            bool connected = false;
            for (FPP_LOCATION* offset_ctrl_loc : dll_group_loc->descendants(DLL_OFFSET_CTRL)) {
                const DEV_GLOBAL_ID dll_offset_ctrl_gid = get_gid_from_fpp_location(offset_ctrl_loc);
                FTK_IE_UNLESS(dll_offset_ctrl_gid != DEV_ILLEGAL_GLOBAL_ID);
                if (dll_offset_ctrl_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
                offsetctrlout->add_fanout(FPP_RR_NODE::create(offset_ctrl_loc, DLLIN));
                const unsigned offset_gid = static_cast<unsigned>(dll_offset_ctrl_gid);
                if (!are_banks_driven_by_gid(offset_gid)) continue;
                connect_to_bank_hubs(FPP_RR_NODE::create(offset_ctrl_loc, OFFSETCTRL), offset_gid, OFFSETCTRL);
                connected = true;
            }
            if (!connected) {
                ftk_msg_debug(
                    "DLL %s has all of its DLL_OFFSET_CTRL blocks unconnected, but we expect at least one to be "
                    "connected.",
                    dll_loc->cname());
                ftk_msg_debug(
                    "   * Check GID DEV_DIE_INFO_2D_INT_IO_BANK_IDS data associated with the DLL's DLL_OFFSET_CTRL "
                    "blocks for correctness");
                FTK_IE("DLL has Unconnected DLL_OFFSET_CTRL blocks in Floorplan - Check correctness of GID Data");
            }
            // CLKIN is made here so create_dll_routing_to_plls can later connect PLL DLLOUT nodes
            // to it.
            FPP_RR_NODE::create(dll_loc, CLKIN);
        }
        return;
    }

    // Without offset control, each DLL location is built directly, and its DELAYCTRL feeds its
    // banks' hubs.
    const int num_dlls = m_place_info->get_num_element(DEV_ELEMENT_DLL);
    for (int i = 0; i < num_dlls; ++i) {
        const DEV_GLOBAL_ID dll_gid = m_place_info->get_global_id(DEV_ELEMENT_DLL, i);
        FTK_IE_UNLESS(dll_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (dll_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        FPP_LOCATION* dll_loc = create_location(dll_gid, FTK_NON_MERGABLE_LOCATION, false);
        if (dll_loc == nullptr) continue;
        connect_to_bank_hubs(FPP_RR_NODE::create(dll_loc, DELAYCTRL), static_cast<unsigned>(dll_gid), DELAYCTRL);
        FPP_RR_NODE::create(dll_loc, CLKIN);
    }
}

// Connects each PLL group's DLLOUT node to the CLKIN of every DLL the route graph reaches from the
// group's PLL_DLL_OUTPUT clock output within the hop limit. It then checks that every DLL was
// reached. It needs the DLLOUT and CLKIN nodes from create_dll_locations.
void FTK_MODULE_MINT::create_dll_routing_to_plls() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool skip_pll_dll_output_connections = cfg_is_on("ftk_module_mint_skip_pll_dll_connections", false);
    FTK_MINT_LOCATION_SET connected_dlls;
    for (FPP_LOCATION* pll_dll_loc : m_device->locations(PLL_DLL_OUTPUT)) {
        FTK_IE_UNLESS(pll_dll_loc && pll_dll_loc->type() == PLL_DLL_OUTPUT);
        for (FPP_LOCATION* pll_loc : pll_dll_loc->ancestors(FFPLL_GROUP)) {
            FTK_IE_UNLESS(pll_loc);
            if (pll_loc == nullptr) continue;
            const DEV_GLOBAL_ID pll_dll_gid = get_gid_from_fpp_location(pll_dll_loc);
            FTK_IE_UNLESS_TEXT(pll_dll_gid != DEV_ILLEGAL_GLOBAL_ID, "pll_dll_gid!= DEV_ILLEGAL_GLOBAL_ID");
            if (pll_dll_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
            // The walk starts from the route element of the block's clock output. When that
            // element is missing the block is skipped, with an internal error only when full
            // device checks are on.
            const DEV_GLOBAL_ID pll_dll_re_gid = get_oport_re_gid_from_block_gid(pll_dll_gid, DB_OPORT_CLKOUT);
            if (pll_dll_re_gid == DEV_ILLEGAL_GLOBAL_ID) {
                // The stand-in's report ends the call, so the line comes first.
                const std::string text =
                    stl_sprintf("MCF Error - Can't find RR Node from pll_dllput port DB_OPORT_CLKOUT (%s)",
                                gid_to_string(pll_dll_gid).c_str());
                ftk_msg_debug("%s", text.c_str());
                FTK_IE_UNLESS(pll_dll_re_gid != DEV_ILLEGAL_GLOBAL_ID);
                if (m_do_all_device_checks) FTK_IE(text.c_str());
                continue;
            }
            std::vector<unsigned> dll_res;
            collect_res_in_fanout_by_type(pll_dll_re_gid, DEV_ELEMENT_DLL_CLK_IN, FTK_MINT_PLL_TO_DLL_MAX_HOPS,
                                          dll_res);
            if (m_debug) {
                ftk_msg_debug("FOUND %d REs driven by PLL_DLL_OUTPUT %s (Inside PLL %s)", static_cast<int>(dll_res.size()),
                              gid_to_string(pll_dll_gid).c_str(), pll_loc->cname());
                if (dll_res.empty()) {
                    ftk_msg_debug("FTK_MODULE_MINT: Warning: PLL %s is not connected to any DLLs through PLL_DLL_OUTPUT %s",
                                  pll_loc->cname(), pll_dll_loc->cname());
                }
            }
            for (unsigned dll_re : dll_res) {
                const DEV_GLOBAL_ID block_gid =
                    get_block_gid_from_re_gid(static_cast<DEV_GLOBAL_ID>(dll_re), DEV_ELEMENT_DLL);
                // A missing block is -1, not the invalid element kind.
                FTK_IE_UNLESS_TEXT(block_gid != DEV_ILLEGAL_GLOBAL_ID, "block_gid != DEV_ELEMENT_INVALID");
                if (block_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
                FPP_LOCATION* dll_loc = m_device->location_by_payload(static_cast<int64_t>(block_gid));
                FTK_IE_UNLESS(dll_loc && dll_loc->has_type(DLL));
                if (dll_loc == nullptr || !dll_loc->has_type(DLL)) continue;
                FPP_RR_NODE* pll_dll_clkout_rr_node = pll_loc->rr_node(DLLOUT);
                FTK_IE_UNLESS(pll_dll_clkout_rr_node);
                FPP_RR_NODE* dll_clkin_rr = dll_loc->rr_node(CLKIN);
                FTK_IE_UNLESS(dll_clkin_rr);
                if (pll_dll_clkout_rr_node == nullptr || dll_clkin_rr == nullptr) continue;
                // A PLL-to-DLL pair reached twice is connected once; the DLL was already recorded
                // the first time.
                if (pll_dll_clkout_rr_node->has_fanout(dll_clkin_rr)) continue;
                pll_dll_clkout_rr_node->add_fanout(dll_clkin_rr);
                connected_dlls.insert(dll_loc);
                if (m_debug) {
                    ftk_msg_debug("FTK_MODULE_MINT: Created RR_NODES to connect PLL location %s to DLL location %s",
                                  pll_loc->cname(), dll_loc->cname());
                }
            }
        }
    }
    // A DLL that no PLL reaches is an internal error, unless full device checks are off and the
    // skip switch is on.
    for (FPP_LOCATION* dll_loc : m_device->locations(DLL)) {
        if (connected_dlls.count(dll_loc) != 0) continue;
        const DEV_GLOBAL_ID dll_gid = get_gid_from_fpp_location(dll_loc);
        ftk_msg_debug("========================================================");
        ftk_msg_debug("FTK_MODULE_MINT: Connecting PLL_DLL_OUTPUTs for DLL \"%s\" (GID=%d)", dll_loc->cname(), dll_gid);
        const std::string text = stl_sprintf(
            "Device Modeling Error: Couldn't find ANY connection from a PLL_DLL_OUTPUT to DLL \"%s\" (GID= %s)",
            dll_loc->cname(), gid_to_string(dll_gid).c_str());
        if (m_do_all_device_checks || !skip_pll_dll_output_connections) FTK_IE(text.c_str());
    }
}

// Clears fplls, then fills it with every F_PLL_GROUP under any parent of the F_PLL_GROUPs below
// the given group. That is this group's F-PLLs together with those of every group sharing one with
// it.
void FTK_MODULE_MINT::get_fplls_from_ffpll_group_loc(FPP_LOCATION* ffpll_loc, FTK_MINT_LOCATION_SET& fplls) const {
    FTK_IE_UNLESS(ffpll_loc && ffpll_loc->type() == FFPLL_GROUP);
    fplls.clear();
    if (ffpll_loc == nullptr) return;
    FTK_MINT_LOCATION_SET groups;
    for (FPP_LOCATION* fpll : ffpll_loc->descendants(F_PLL_GROUP)) {
        for (FPP_LOCATION* parent : fpll->parents()) {
            if (parent != nullptr) groups.insert(parent);
        }
    }
    for (FPP_LOCATION* group : groups) {
        for (FPP_LOCATION* fpll : group->descendants(F_PLL_GROUP)) fplls.insert(fpll);
    }
}

// Returns another group with a GPPLL resource that shares an F-PLL with this one, taking the first
// by location id. It returns null when the group itself has no GPPLL or no such partner exists.
FPP_LOCATION* FTK_MODULE_MINT::get_other_half_ffpll_group(FPP_LOCATION* ffpll_loc) const {
    FTK_IE_UNLESS(ffpll_loc && ffpll_loc->type() == FFPLL_GROUP);
    if (ffpll_loc == nullptr || !ffpll_loc->has_resource(GPPLL)) return nullptr;
    FTK_MINT_LOCATION_SET fplls;
    get_fplls_from_ffpll_group_loc(ffpll_loc, fplls);
    FTK_MINT_LOCATION_SET groups;
    for (FPP_LOCATION* fpll : fplls) {
        for (FPP_LOCATION* parent : fpll->parents()) {
            if (parent != nullptr) groups.insert(parent);
        }
    }
    for (FPP_LOCATION* group : groups) {
        if (group != ffpll_loc && group->has_resource(GPPLL)) return group;
    }
    return nullptr;
}

// For each chain group, creates its location and its chains, mergeable only when m_allow_ldc_merge
// is set, and records the chains in m_ldc_locs. It then finds the banks the group serves and feeds
// each chain's DELAYCTRL from those banks' hubs. Mirtel reads a bank list; other families read one
// bank id and also map that bank to the group. It needs create_bank_locations first.
void FTK_MODULE_MINT::create_ldc_locations() {
    const int num_groups = m_place_info->get_num_element(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP);
    for (int i = 0; i < num_groups; ++i) {
        const DEV_GLOBAL_ID ldc_group_gid = m_place_info->get_global_id(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, i);
        FTK_IE_UNLESS(ldc_group_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (ldc_group_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        FPP_LOCATION* group = create_location(ldc_group_gid, FTK_NON_MERGABLE_LOCATION, false);
        if (group == nullptr) continue;
        for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(ldc_group_gid);
             child != DEV_ILLEGAL_GLOBAL_ID; child = m_block_hierarchy_info->get_next_sibling(child)) {
            const DEV_ELEMENT_ENUM dev_element = m_die_info->get_element_enum(child);
            FTK_IE_UNLESS(dev_element != DEV_ELEMENT_INVALID);
            // A child that is not a chain raises an internal error and is skipped.
            if (dev_element != DEV_ELEMENT_LEVELING_DELAY_CHAIN) {
                FTK_IE("Found unexpected child DEV_ELEMENT in a LEVELING_DELAY_CHAIN_GROUP");
                continue;
            }
            FPP_LOCATION* ldc =
                create_location(child, m_allow_ldc_merge ? FTK_MERGABLE_LOCATION : FTK_NON_MERGABLE_LOCATION, false);
            if (ldc == nullptr) continue;
            group->add_child(ldc);
            m_ldc_locs.push_back(ldc);
        }

        DEV_INT_VECTOR banks;
        if (m_family_enum == DEV_FAMILY_MIRTEL) {
            banks = get_banks_driven_by_gid(static_cast<unsigned>(ldc_group_gid));
        } else {
            int bank_id = -1;
            if (m_die_info->get_int_data(ldc_group_gid, DEV_DIE_INFO_INT_IO_BANK_ID, bank_id)) {
                banks.push_back(bank_id);
            } else {
                bank_id = -1;
            }
            if (m_debug) debug_ldc_group_bank(ldc_group_gid, bank_id);
        }
        // A group with no bank gets no DELAYCTRL feeds and is not mapped; the skip switch only
        // chooses between debug text and an internal error.
        if (banks.empty()) {
            const std::string text =
                stl_sprintf("Couldn't find bank of LEVELING_DELAY_CHAIN_GROUP at GID %u", static_cast<unsigned>(ldc_group_gid));
            if (cfg_is_on("ftk_module_mint_skip_device_assertions_for_ldc", false)) {
                ftk_msg_debug("%s", text.c_str());
            } else {
                FTK_IE(text.c_str());
            }
            continue;
        }
        for (int bank_id : banks) {
            if (m_debug && m_family_enum == DEV_FAMILY_MIRTEL) debug_ldc_group_bank(ldc_group_gid, bank_id);
            FPP_RR_NODE* hub = get_bank_rr_node(bank_id, DELAYCTRL);
            for (FPP_LOCATION* ldc : group->children_of_type(LEVELING_DELAY_CHAIN)) {
                FPP_RR_NODE* node = ftk_mint_port_node(ldc, DELAYCTRL);
                if (hub != nullptr) hub->add_fanout(node);
            }
        }
        // Mirtel groups are never mapped by bank; find_ldc_group_of_dqslb maps them per DQS logic
        // block instead.
        if (m_family_enum == DEV_FAMILY_MIRTEL) continue;
        const int bank_id = banks.front();
        // Each bank maps to at most one chain group.
        FTK_IE_UNLESS(m_bank_to_ldc_group_locs_map.find(bank_id) == m_bank_to_ldc_group_locs_map.end());
        m_bank_to_ldc_group_locs_map[bank_id] = group;
    }
}

// Writes the group's X, Y and sub-location with its bank id to the debug channel.
void FTK_MODULE_MINT::debug_ldc_group_bank(DEV_GLOBAL_ID ldc_group_gid, int bank_id) const {
    DEV_LOCATION location;
    m_die_info->get_location(ldc_group_gid, location);
    ftk_msg_debug("LDC group GID %d (X%d_Y%d_Z%d) is in bank id %d", ldc_group_gid, location[DEV_LOCATION_X],
                  location[DEV_LOCATION_Y], location[DEV_LOCATION_SUB_LOCATION], bank_id);
}

// Gives each chain a constant resource summing the bonded-pad resources of the pads in the DQ
// groups its clock output reaches within the depth limit. A pad reached through several groups
// counts once because of the set, and a chain reaching no bonded pad gets no resource. It relies
// on the DQ-group CLKIN nodes made by connect_dq_group_to_banks_and_ldcs.
void FTK_MODULE_MINT::add_summary_resources_to_ldcs() {
    for (FPP_LOCATION* ldc : m_device->locations(LEVELING_DELAY_CHAIN)) {
        std::vector<FPP_LOCATION*> dq_groups;
        find_locs_from_fpp_rr_graph(ldc, CLKOUT, DQ_GROUP, CLKIN, dq_groups, FTK_MINT_LDC_TO_DQ_GROUP_DEPTH, true);
        FTK_MINT_LOCATION_SET pads;
        for (FPP_LOCATION* dq_group : dq_groups) {
            for (FPP_LOCATION* pad : dq_group->descendants(IO_PAD)) pads.insert(pad);
        }
        std::vector<FPP_RESOURCE*> parts;
        for (FPP_LOCATION* loc : pads) {
            FTK_IE_UNLESS(loc);
            if (loc == nullptr) continue;
            if (FPP_RESOURCE* bonded = loc->resource(BONDED_IO_PAD, FPP_NULL)) parts.push_back(bonded);
        }
        if (!parts.empty()) ldc->add_resource(FPP_RESOURCE::create_sum_constant(parts, BONDED_IO_PAD), true);
    }
}

// Used only outside Mirtel; it returns null when no chain group was mapped to the bank.
FPP_LOCATION* FTK_MODULE_MINT::get_ldc_group_in_bank(int bank_id) const {
    FTK_IE_UNLESS(m_family_enum != DEV_FAMILY_MIRTEL);
    FTK_IE_UNLESS(bank_id >= 0 && bank_id < m_num_io_banks);
    const auto it = m_bank_to_ldc_group_locs_map.find(bank_id);
    return it == m_bank_to_ldc_group_locs_map.end() ? nullptr : it->second;
}

// Mirtel looks up the per-block map; other families go through the block's bank.
FPP_LOCATION* FTK_MODULE_MINT::get_ldc_group_for_dqslb(FPP_LOCATION* dqslb) const {
    FTK_IE_UNLESS(dqslb);
    if (dqslb == nullptr) return nullptr;
    if (m_family_enum != DEV_FAMILY_MIRTEL) return get_ldc_group_in_bank(get_io_bank_id_of_dqslb_loc(dqslb));
    const auto it = m_dqslb_to_ldc_group_locs_map.find(dqslb);
    return it == m_dqslb_to_ldc_group_locs_map.end() ? nullptr : it->second;
}

// Appends to io_locs, without clearing it, each I/O cluster whose output-enable DDIO clock input
// the phase clock output of the clock phase select reaches within the hop budget. Clusters already
// listed are not added again. The budget comes from configuration, has a floor of 1 and is read
// once.
void FTK_MODULE_MINT::get_io_locations_driven_by_cps(unsigned int cps_gid, std::vector<FPP_LOCATION*>& io_locs) const {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int max_cps_to_io_hops =
        ftk_cfg_get_walk_budget("ftk_module_mint_max_cps_to_io_hops", 10, 1);
    const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(cps_gid);
    FTK_IE_UNLESS_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "cps_gid != DEV_ILLEGAL_GLOBAL_ID");
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    std::vector<unsigned> cps_re_gids;
    // The block must have exactly one phase clock output element, and only the first is used.
    get_blk_output_re_gids(gid, DB_OPORT_PHASE_CLKOUT, &cps_re_gids);
    ftk_msg_debug("CPS GID %d NUM RE %d", gid, static_cast<int>(cps_re_gids.size()));
    FTK_IE_UNLESS(cps_re_gids.size() == 1);
    if (cps_re_gids.empty()) return;
    const DEV_GLOBAL_ID cps_re_gid = static_cast<DEV_GLOBAL_ID>(cps_re_gids.front());
    FTK_IE_UNLESS(cps_re_gid != DEV_ILLEGAL_GLOBAL_ID);
    if (cps_re_gid == DEV_ILLEGAL_GLOBAL_ID) return;
    std::vector<unsigned> ddio_re_gids;
    collect_res_in_fanout_by_type(cps_re_gid, DEV_ELEMENT_MP_DDIO_OE_CLK_IN, max_cps_to_io_hops, ddio_re_gids);
    FTK_IE_UNLESS(ddio_re_gids.size() > 0);
    for (unsigned re : ddio_re_gids) {
        const DEV_GLOBAL_ID ddio_re_gid = static_cast<DEV_GLOBAL_ID>(re);
        FTK_IE_UNLESS(ddio_re_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (ddio_re_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        const DEV_GLOBAL_ID ddio_gid = get_block_gid_from_re_gid(ddio_re_gid, DEV_ELEMENT_MP_DDIO_OE);
        // A missing block is -1, not the invalid element kind.
        FTK_IE_UNLESS_TEXT(ddio_gid != DEV_ILLEGAL_GLOBAL_ID, "ddio_gid != DEV_ELEMENT_INVALID");
        if (ddio_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        FPP_LOCATION* ddio_loc = m_device->location_by_payload(static_cast<int64_t>(ddio_gid));
        FTK_IE_UNLESS(ddio_loc && ddio_loc->has_type(MP_DDIO_OE));
        if (ddio_loc == nullptr) continue;
        const std::vector<FPP_LOCATION*> io_clusters = ddio_loc->ancestors(IO_CLUSTER);
        // A DDIO may sit under one or two clusters, and each of them is taken.
        FTK_IE_UNLESS(io_clusters.size() == 1 || io_clusters.size() == 2);
        for (FPP_LOCATION* io_cluster : io_clusters) {
            FTK_IE_UNLESS(io_cluster->has_type(IO_CLUSTER));
            if (std::find(io_locs.begin(), io_locs.end(), io_cluster) == io_locs.end()) io_locs.push_back(io_cluster);
        }
    }
}

// Finds the I/O clusters an IO_CONFIG serves. It walks from the delay-setting output (the second
// setting on Torvik) to exactly one I/O route element, from there to delay chain setting inputs,
// and returns the clusters above the first delay chain found. The output must start empty and
// stays empty on every failure.
void FTK_MODULE_MINT::get_io_locations_driven_by_io_config(unsigned int io_config_gid,
                                                           std::vector<FPP_LOCATION*>& io_cluster_locs) const {
    FTK_IE_UNLESS(io_cluster_locs.empty());
    const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(io_config_gid);
    FTK_IE_UNLESS_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "io_config_gid != DEV_ILLEGAL_GLOBAL_ID");
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    const DB_OUTPUT_PORT_TYPE port =
        m_family_enum == DEV_FAMILY_TORVIK ? DB_OPORT_OUTPUTDELAYSETTING2 : DB_OPORT_OUTPUTDELAYSETTING;
    const DEV_GLOBAL_ID io_config_re_gid = get_oport_re_gid_from_block_gid(gid, port);
    if (io_config_re_gid == DEV_ILLEGAL_GLOBAL_ID) {
        FTK_IE_UNLESS(io_config_re_gid != DEV_ILLEGAL_GLOBAL_ID);
        FTK_IE(stl_sprintf("MCF Error - Can't find RR Node from IO_CONFIG GID=%u, port DB_OUT_DELAY_SETTING1[0]",
                           io_config_gid)
                   .c_str());
        return;
    }
    std::vector<unsigned> walked;
    collect_res_in_fanout_by_type(io_config_re_gid, DEV_ELEMENT_IO_RE, FTK_MINT_IO_CONFIG_TO_IO_MAX_HOPS, walked);
    // Two paths reaching one element at the last hop list it twice.
    std::vector<unsigned> io_res;
    for (unsigned re : walked) {
        if (std::find(io_res.begin(), io_res.end(), re) == io_res.end()) io_res.push_back(re);
    }
    const unsigned re_text = static_cast<unsigned>(io_config_re_gid);
    // More than one distinct I/O element is an internal error, and nothing is returned.
    if (io_res.size() > 1) {
        FTK_IE(stl_sprintf("MCF Error - Too many DEV_ELEMENT_IO_RE in fanout cone from IO_CONFIG (GID=%u) at (RR Node "
                           "GID=%u).  Expect 1, found %d",
                           io_config_gid, re_text, static_cast<int>(io_res.size()))
                   .c_str());
        return;
    }
    if (io_res.empty()) {
        const std::string text = stl_sprintf(
            "MCF Error - Couldn't find DEV_ELEMENT_IO_RE in fanout cone from IO_CONFIG (GID=%u) at (RR Node GID=%u)",
            io_config_gid, re_text);
        if (cfg_is_on("ftk_module_mint_skip_device_assertions_for_io_config", false)) {
            ftk_msg_debug("%s", text.c_str());
        } else {
            FTK_IE(text.c_str());
        }
        return;
    }
    const DEV_GLOBAL_ID io_re_gid = static_cast<DEV_GLOBAL_ID>(io_res.front());
    FTK_IE_UNLESS(io_re_gid != DEV_ILLEGAL_GLOBAL_ID);
    std::vector<unsigned> dc_res;
    collect_res_in_fanout_by_type(io_re_gid, DEV_ELEMENT_DELAY_CHAIN_SETTING_IN, FTK_MINT_IO_CONFIG_TO_IO_MAX_HOPS,
                                  dc_res);
    // When no delay chain is reached the result stays empty, with debug text only in debug mode.
    // associate_io_configs_with_dqslb then reports the config as unassociated.
    if (dc_res.empty()) {
        if (m_debug) {
            const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(io_re_gid);
            const std::string text =
                re != nullptr
                    ? stl_sprintf("MCF Error - Can't find an MCF connection between DEV_ELEMENT_IO_RE (RE GID=%u) at "
                                  "X%dY%dZ%d ) and any delay chains",
                                  static_cast<unsigned>(io_re_gid), re->get_x(), re->get_y(), re->get_z())
                    : stl_sprintf("MCF Error - Can't find an MCF connection between DEV_ELEMENT_IO_RE (RE GID=%u) and "
                                  "any delay chains",
                                  static_cast<unsigned>(io_re_gid));
            ftk_msg_debug("%s", text.c_str());
        }
        return;
    }
    // Only the first delay chain element found is used.
    const DEV_GLOBAL_ID delay_chain_re_gid = static_cast<DEV_GLOBAL_ID>(dc_res.front());
    FTK_IE_UNLESS(delay_chain_re_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_GLOBAL_ID delay_chain_gid = get_block_gid_from_re_gid(delay_chain_re_gid, DEV_ELEMENT_DELAY_CHAIN);
    FTK_IE_UNLESS(delay_chain_gid != DEV_ILLEGAL_GLOBAL_ID);
    if (delay_chain_gid == DEV_ILLEGAL_GLOBAL_ID) return;
    FPP_LOCATION* loc = m_device->location_by_payload(static_cast<int64_t>(delay_chain_gid));
    FTK_IE_UNLESS(loc && loc->has_type(DELAY_CHAIN));
    if (loc == nullptr) return;
    // Every IO_CLUSTER ancestor of the delay chain is returned.
    io_cluster_locs = loc->ancestors(IO_CLUSTER);
    if (io_cluster_locs.empty()) {
        ftk_msg_debug("~~~~~~~~~~~~~~~~~~~~~");
        FTK_IE(stl_sprintf("MCF Error - Can't find an MCF connection between IO_CONFIG (GID=%u) at (RE Node GID=%u) and "
                           "a T9 Delay chain.",
                           io_config_gid, re_text)
                   .c_str());
        return;
    }
    if (m_debug) {
        ftk_msg_debug("IO_CONFIG GID=%u is assocated with %d I/Os", io_config_gid,
                      static_cast<int>(io_cluster_locs.size()));
        for (FPP_LOCATION* io_cluster : io_cluster_locs) ftk_msg_debug("\t%s", io_cluster->cname());
    }
}

// The order is needed. Every DQS logic block is built first, filling the DQS-pad map that DQ-group
// creation reads. Control-path resources and the TBIOC clock routing then work on the locations
// those steps made. Mode 0 serves as the primitive mode throughout.
void FTK_MODULE_MINT::create_dqslb_locations() {
    const FTK_DQS_MODE primitive_mode = m_arch->dqs_modes(0);
    FTK_DQS_PAD_TO_DQSLB_MAP dqs_pad_to_basic_dqslb_map;
    const int num_dqslbs = m_place_info->get_num_element(DEV_ELEMENT_DQS_LOGIC_BLOCK);
    for (int i = 0; i < num_dqslbs; ++i) {
        create_dqslb_location(m_place_info->get_global_id(DEV_ELEMENT_DQS_LOGIC_BLOCK, i), primitive_mode,
                              dqs_pad_to_basic_dqslb_map);
    }
    create_dq_group_locations(dqs_pad_to_basic_dqslb_map);
    add_dqslb_control_path_resources();
    create_tbioc_routing_to_mint_blocks();
}

// Builds one DQS logic block and its children by element kind. IO_CONFIG children of the control
// path are held back and tied to the I/Os they drive. The LMUX path also finds the chain group on
// Mirtel, and the postamble path is split into postamble and VFIFO parts when the architecture has
// a VFIFO path. Afterwards it adds FIFO-path DDIO resources, builds the block's routing and gives
// each delay chain its resources.
void FTK_MODULE_MINT::create_dqslb_location(DEV_GLOBAL_ID dqslb_gid, FTK_DQS_MODE primitive_mode,
                                            FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map) {
    FPP_LOCATION* dqslb_loc = create_location(dqslb_gid, FTK_MERGABLE_LOCATION, false);
    FTK_IE_UNLESS(dqslb_loc);
    if (dqslb_loc == nullptr) return;
    m_dqslb_locs.push_back(dqslb_loc);

    std::vector<DEV_PAD*> pads;
    get_pads_for_dqslb(dqslb_gid, pads);
    if (!pads.empty()) {
        if (m_debug) {
            ftk_msg_debug("DQSLB=%u is assocated with %d pads", static_cast<unsigned>(dqslb_gid),
                          static_cast<int>(pads.size()));
            for (DEV_PAD* pad : pads) {
                FPP_LOCATION* pad_loc = m_device->location_by_payload(static_cast<int64_t>(get_gid_of_pad(pad)));
                FPP_LOCATION* io_loc = pad_loc != nullptr && !pad_loc->parents().empty() ? pad_loc->parents().front()
                                                                                          : nullptr;
                FTK_IE_UNLESS_TEXT(io_loc && io_loc->type() == IO_CLUSTER, "io_loc->type() == IO_CLUSTER");
                if (io_loc != nullptr) ftk_msg_debug("\t%s", io_loc->cname());
            }
        }
        // A block that drives any pads must drive exactly as many as a primitive-mode group holds.
        FTK_IE_UNLESS_TEXT(static_cast<int>(pads.size()) == m_arch->dqs_max_pads_in_group(primitive_mode),
                           "pads_directly_driven_by_dqslb.size() == m_arch->dqs_max_pads_in_group(primitive_dqs_mode)");
    }

    for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(dqslb_gid); child != DEV_ILLEGAL_GLOBAL_ID;
         child = m_block_hierarchy_info->get_next_sibling(child)) {
        const DEV_ELEMENT_ENUM dev_element = m_die_info->get_element_enum(child);
        FTK_IE_UNLESS(dev_element != DEV_ELEMENT_INVALID);
        if (dev_element == DEV_ELEMENT_DQSLB_IP_SCAN_CHAIN_CONTROL_PATH) {
            FPP_LOCATION* path_loc = create_location(child, FTK_NON_MERGABLE_LOCATION, false);
            FTK_IE_UNLESS(path_loc);
            if (path_loc == nullptr) continue;
            dqslb_loc->add_child(path_loc);
            std::vector<DEV_GLOBAL_ID> io_config_gids;
            for (DEV_GLOBAL_ID c = m_block_hierarchy_info->get_first_child(child); c != DEV_ILLEGAL_GLOBAL_ID;
                 c = m_block_hierarchy_info->get_next_sibling(c)) {
                const DEV_ELEMENT_ENUM dev_element_child = m_die_info->get_element_enum(c);
                FTK_IE_UNLESS(dev_element_child != DEV_ELEMENT_INVALID);
                if (dev_element_child == DEV_ELEMENT_IO_CONFIG) {
                    io_config_gids.push_back(c);
                } else if (FPP_LOCATION* loc = create_location_recursively(c, FTK_NON_MERGABLE_LOCATION, false)) {
                    path_loc->add_child(loc);
                }
            }
            // Called even when the block drives no pads; the count check then expects no
            // associated configs.
            associate_io_configs_with_dqslb(dqslb_loc, io_config_gids, pads, primitive_mode);
        } else if (dev_element == DEV_ELEMENT_DQSLB_LMUX_PATH) {
            FPP_LOCATION* lmux_loc =
                create_location_recursively(child, FTK_MERGABLE_LOCATION, FTK_NON_MERGABLE_LOCATION, false);
            if (lmux_loc != nullptr) dqslb_loc->add_child(lmux_loc);
            if (m_family_enum == DEV_FAMILY_MIRTEL) find_ldc_group_of_dqslb(dqslb_loc, child);
        } else if (dev_element == DEV_ELEMENT_DQSLB_POSTAMBLE_PATH && m_arch->has_vfifo_path()) {
            FPP_LOCATION* postamble_path_loc = create_location(child, FTK_NON_MERGABLE_LOCATION, false);
            FTK_IE_UNLESS(postamble_path_loc);
            if (postamble_path_loc == nullptr) continue;
            dqslb_loc->add_child(postamble_path_loc);
            FPP_LOCATION* vfifo_path_loc =
                create_location(DQSLB_VFIFO_PATH, postamble_path_loc->name() + "~VFIFOPATH", FTK_NON_MERGABLE_LOCATION);
            FTK_IE_UNLESS(vfifo_path_loc);
            if (vfifo_path_loc == nullptr) continue;
            dqslb_loc->add_child(vfifo_path_loc);
            for (DEV_GLOBAL_ID c = m_block_hierarchy_info->get_first_child(child); c != DEV_ILLEGAL_GLOBAL_ID;
                 c = m_block_hierarchy_info->get_next_sibling(c)) {
                const DEV_ELEMENT_ENUM dev_element_child = m_die_info->get_element_enum(c);
                FTK_IE_UNLESS(dev_element_child != DEV_ELEMENT_INVALID);
                FPP_LOCATION* loc = create_location_recursively(c, FTK_NON_MERGABLE_LOCATION, false);
                if (loc == nullptr) continue;
                // DDIO outputs and VFIFOs move under the VFIFO path; every other child stays under
                // the postamble path.
                const bool vfifo = dev_element_child == DEV_ELEMENT_DDIO_OUT || dev_element_child == DEV_ELEMENT_VFIFO;
                (vfifo ? vfifo_path_loc : postamble_path_loc)->add_child(loc);
            }
        } else if (FPP_LOCATION* loc = create_location_recursively(child, FTK_NON_MERGABLE_LOCATION, false)) {
            dqslb_loc->add_child(loc);
        }
    }

    // Only a DDIO output with a VFIFO or LFIFO path as parent gets the consumable DDIO_OUT
    // resource and a low or high index.
    if (m_arch->has_vfifo_path() || m_arch->has_lfifo_path()) {
        for (FPP_LOCATION* ddio : dqslb_loc->descendants(DDIO_OUT)) {
            bool in_fifo_path = false;
            for (FPP_LOCATION* parent : ddio->parents()) {
                if (parent->type() == DQSLB_VFIFO_PATH || parent->type() == DQSLB_LFIFO_PATH) in_fifo_path = true;
            }
            if (!in_fifo_path) continue;
            ddio->add_resource(FPP_RESOURCE::create_consumable(DDIO_OUT, FPP_NULL, 1, 1), true);
            add_same_type_index_resource(ddio, false);
        }
    }

    create_dqslb_routing(dqslb_loc, dqs_pad_to_basic_dqslb_map);

    // Each delay chain gets a consumable resource named by its physical implementation, plus its
    // index among same-type blocks; only T11 chains may take index 2.
    for (FPP_LOCATION* delay_chain : dqslb_loc->descendants(DELAY_CHAIN)) {
        const DEV_GLOBAL_ID gid = get_gid_from_fpp_location(delay_chain);
        FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid);
        const DYGR_PHYS_IMPL_INFO* impl = block != nullptr ? block->get_phys_impl_info() : nullptr;
        const FPP_SYMBOL delay_chain_symbol =
            ftk_module_io_get_delay_chain_symbol(impl != nullptr ? impl->get_phys_impl() : DEV_PHYS_IMPL_INVALID);
        delay_chain->add_resource(FPP_RESOURCE::create_consumable(delay_chain_symbol, FPP_NULL, 1, 1), true);
        add_same_type_index_resource(delay_chain, delay_chain_symbol == ftk_symbol("T11"));
    }
}

// Maps the block's index among blocks of its type to a resource: 0 gives low, 1 gives high, and 2
// gives an index resource only for a delay chain. Any other index, or 2 on a non-chain, gets no
// resource and raises an internal error.
void FTK_MODULE_MINT::add_same_type_index_resource(FPP_LOCATION* loc, bool index_2_allowed) {
    const DEV_GLOBAL_ID gid = get_gid_from_fpp_location(loc);
    FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    const int same_type_idx = get_index_relative_to_blocks_of_same_type(gid);
    if (same_type_idx == 0) {
        add_high_low_resource_to_location(loc, FTK_LOC_IDX_LOW);
    } else if (same_type_idx == 1) {
        add_high_low_resource_to_location(loc, FTK_LOC_IDX_HIGH);
    } else if (same_type_idx == 2 && loc->type() == DELAY_CHAIN) {
        FTK_IE_UNLESS_TEXT(index_2_allowed, "delay_chain_symbol == T11");
        add_index_resource_to_location(loc, 2);
    } else {
        ftk_msg_debug("Error building FPP representation of DEVICE element: %s", loc->cname());
        ftk_msg_debug("\tFound same_type_idx for block=%d, which is out-of-range", same_type_idx);
        FTK_IE("DEV_ELEMENT same_type_index is out-of-range for FPP");
    }
}

// Creates each IO_CONFIG location and makes it a child of every I/O cluster it drives. A config
// counts only if at least one of its clusters has all its pads among the block's pads; a cluster
// with an outside pad still gets the config as child but does not count it. The count must equal
// the primitive group's pad count, or zero when the block drives no pads. With N pads, N configs
// must each reach such a cluster.
void FTK_MODULE_MINT::associate_io_configs_with_dqslb(FPP_LOCATION* dqslb_loc,
                                                      const std::vector<DEV_GLOBAL_ID>& io_config_gids,
                                                      const std::vector<DEV_PAD*>& pads, FTK_DQS_MODE primitive_mode) {
    int num_io_configs_associated_with_dqslb = 0;
    for (DEV_GLOBAL_ID io_config_gid : io_config_gids) {
        FPP_LOCATION* io_config_loc = create_location(io_config_gid, FTK_NON_MERGABLE_LOCATION, false);
        std::vector<FPP_LOCATION*> io_clusters;
        get_io_locations_driven_by_io_config(static_cast<unsigned>(io_config_gid), io_clusters);
        if (io_clusters.empty()) {
            const std::string text = stl_sprintf("Couldn't associate IO_CONFIG at GID %u with any IO",
                                                 static_cast<unsigned>(io_config_gid));
            if (cfg_is_on("ftk_module_mint_skip_device_assertions_for_io_config", false)) {
                ftk_msg_debug("%s", text.c_str());
            } else {
                FTK_IE(text.c_str());
            }
            continue;
        }
        bool any_reachable = false;
        for (FPP_LOCATION* io_cluster : io_clusters) {
            FTK_IE_UNLESS(io_cluster->type() == IO_CLUSTER);
            const std::vector<FPP_LOCATION*> pad_locs = io_cluster->descendants(IO_PAD);
            FTK_IE_UNLESS(!pad_locs.empty());
            bool reachable = true;
            for (FPP_LOCATION* pad_loc : pad_locs) {
                FTK_IE_UNLESS(pad_loc && pad_loc->type() == IO_PAD);
                const DEV_GLOBAL_ID pad_gid = get_gid_from_fpp_location(pad_loc);
                FTK_IE_UNLESS(pad_gid != DEV_ILLEGAL_GLOBAL_ID);
                // Pads are matched by global id.
                const bool among = std::any_of(pads.begin(), pads.end(), [&](const DEV_PAD* pad) {
                    return get_gid_of_pad(pad) == static_cast<int>(pad_gid);
                });
                if (among) continue;
                reachable = false;
                ftk_msg_debug("Trying to pair IO_CONFIG_LOC \"%s\" with IO_CLUSTER_LOC \"%s\", but IO_CLUSTER not "
                              "reachable from DQSLB \"%s\"",
                              io_config_loc != nullptr ? io_config_loc->cname() : "", io_cluster->cname(),
                              dqslb_loc->cname());
            }
            if (reachable) any_reachable = true;
            if (io_config_loc != nullptr) io_cluster->add_child(io_config_loc);
        }
        if (any_reachable) ++num_io_configs_associated_with_dqslb;
    }
    if (!pads.empty()) {
        const int expected = m_arch->dqs_max_pads_in_group(primitive_mode);
        if (num_io_configs_associated_with_dqslb != expected) {
            const std::string text = stl_sprintf("DQSLB is associated with %d IO_CONFIGs, but %d is expected",
                                                 num_io_configs_associated_with_dqslb, expected);
            if (cfg_is_on("ftk_module_mint_skip_device_assertions_for_io_config", false)) {
                ftk_msg_debug("%s", text.c_str());
            } else {
                FTK_IE(text.c_str());
            }
        }
    } else {
        FTK_IE_UNLESS(num_io_configs_associated_with_dqslb == 0);
    }
}

// Mirtel only. Walks back from every clock phase select's clock input to chain-group clock outputs
// and records the one chain group found for this block. Every group found must be the same, and
// every child of the LMUX path must be a clock phase select.
void FTK_MODULE_MINT::find_ldc_group_of_dqslb(FPP_LOCATION* dqslb_loc, DEV_GLOBAL_ID lmux_path_gid) {
    DEV_GLOBAL_ID ldc_group_gid = DEV_ILLEGAL_GLOBAL_ID;
    for (DEV_GLOBAL_ID cps_gid = m_block_hierarchy_info->get_first_child(lmux_path_gid);
         cps_gid != DEV_ILLEGAL_GLOBAL_ID; cps_gid = m_block_hierarchy_info->get_next_sibling(cps_gid)) {
        FTK_IE_UNLESS_TEXT(m_die_info->get_element_enum(cps_gid) == DEV_ELEMENT_CLK_PHASE_SELECT,
                           "m_die_info->get_element_desc(cps_gid)->get_element_enum() == DEV_ELEMENT_CLK_PHASE_SELECT");
        std::vector<unsigned> clk_in_re_gids;
        get_blk_input_re_gids(cps_gid, DB_IPORT_PHASE_CLKIN, &clk_in_re_gids);
        FTK_IE_UNLESS(!clk_in_re_gids.empty());
        for (unsigned clk_in_re : clk_in_re_gids) {
            std::vector<unsigned> ldc_res;
            collect_res_in_fanin_by_type(static_cast<DEV_GLOBAL_ID>(clk_in_re), DEV_ELEMENT_LDC_GROUP_CLK_OUT,
                                         FTK_MINT_CPS_TO_LDC_GROUP_MAX_HOPS, ldc_res);
            for (unsigned re : ldc_res) {
                const DEV_GLOBAL_ID blk_gid =
                    get_block_gid_from_re_gid(static_cast<DEV_GLOBAL_ID>(re), DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP);
                FTK_IE_UNLESS(blk_gid != DEV_ILLEGAL_GLOBAL_ID);
                if (blk_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
                if (ldc_group_gid == DEV_ILLEGAL_GLOBAL_ID) ldc_group_gid = blk_gid;
                FTK_IE_UNLESS(ldc_group_gid == blk_gid);
            }
        }
    }
    // With no group found there is a debug message; the internal error follows only when the skip
    // switch is set off, since its default here is on.
    if (ldc_group_gid == DEV_ILLEGAL_GLOBAL_ID) {
        ftk_msg_debug("DQSLB %d in bank %d is not connected to a leveling delay chain group", dqslb_loc->id(),
                      get_io_bank_id_of_dqslb_loc(dqslb_loc));
        if (!cfg_is_on("ftk_module_mint_skip_device_assertions_for_ldc", true)) {
            FTK_IE("DQSLB is not connected to a leveling delay chain group");
        }
        return;
    }
    FPP_LOCATION* ldc_group_loc = m_device->location_by_payload(static_cast<int64_t>(ldc_group_gid));
    FTK_IE_UNLESS(ldc_group_loc);
    if (ldc_group_loc == nullptr) return;
    // Each block maps to at most one chain group.
    FTK_IE_UNLESS(m_dqslb_to_ldc_group_locs_map.find(dqslb_loc) == m_dqslb_to_ldc_group_locs_map.end());
    m_dqslb_to_ldc_group_locs_map[dqslb_loc] = ldc_group_loc;
}

// Creates the block's DQS nodes: DQSBUS, plus N_DQSBUS when present, and an internal
// DQSSIGSINTOUT-to-DQSSIGSINTIN pair. DQSSIGS fans out to two device nodes, an x4 node and a
// costly xn node. When the DQS pad is usable, its clusters' DATAOUT feeds DQSIN, and the DQS and
// DQSB clusters get DQSSIGS nodes fed by the x4 node. Last, it maps the DQS pad id to this block.
void FTK_MODULE_MINT::create_dqslb_routing(FPP_LOCATION* dqslb_loc,
                                           FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map) {
    FPP_RR_NODE::create(dqslb_loc, DQSBUS);
    if (m_arch->has_n_dqsbus()) FPP_RR_NODE::create(dqslb_loc, N_DQSBUS);
    FPP_RR_NODE* dqssigs = FPP_RR_NODE::create(dqslb_loc, DQSSIGS);
    FPP_RR_NODE* dqssigs_x4 = FPP_RR_NODE::create(m_device);
    FPP_RR_NODE* dqssigs_xn = FPP_RR_NODE::create(m_device);
    dqssigs_x4->set_name("DQSSIGS_X4_RR");
    dqssigs_xn->set_name("DQSSIGS_XN_RR");
    // The base cost also marks the xn node; create_dq_group tells the two DQSSIGS fan-outs apart
    // by this value.
    dqssigs_xn->set_base_cost(FTK_MINT_DQSSIGS_XN_BASE_COST);
    dqssigs->add_fanout(dqssigs_x4);
    dqssigs->add_fanout(dqssigs_xn);
    FPP_RR_NODE::create(dqslb_loc, DQSSIGSINTOUT)->add_fanout(FPP_RR_NODE::create(dqslb_loc, DQSSIGSINTIN));

    const int dqs_pad_id = get_dqs_pad_id_for_dqslb(dqslb_loc);
    FTK_IE_UNLESS(dqs_pad_id != DEV_ILLEGAL_PAD_ID);
    if (dqs_pad_id == DEV_ILLEGAL_PAD_ID) return;
    const DEV_PAD* dqs_pad = m_pad_info->get_pad(dqs_pad_id);
    FTK_IE_UNLESS_TEXT(dqs_pad != nullptr, "dqs_pad != NULL");
    if (dqs_pad == nullptr) return;
    const int dqs_pad_gid = get_gid_of_pad(dqs_pad);
    FTK_IE_UNLESS_TEXT(static_cast<DEV_GLOBAL_ID>(dqs_pad_gid) != DEV_ILLEGAL_GLOBAL_ID,
                       "dqs_pad_gid != DEV_ILLEGAL_GLOBAL_ID");
    if (static_cast<DEV_GLOBAL_ID>(dqs_pad_gid) == DEV_ILLEGAL_GLOBAL_ID) return;
    const unsigned key = static_cast<unsigned>(dqs_pad_id);

    if (is_pad_dqs_dq_usable(dqs_pad)) {
        FPP_RR_NODE* dqsin = FPP_RR_NODE::create(dqslb_loc, DQSIN);
        FPP_LOCATION* dqs_pad_loc = m_device->location_by_payload(dqs_pad_gid);
        FTK_IE_UNLESS(dqs_pad_loc);
        if (dqs_pad_loc != nullptr) {
            for (FPP_LOCATION* io_cluster : dqs_pad_loc->ancestors(IO_CLUSTER)) {
                FPP_RR_NODE::create(io_cluster, DATAOUT)->add_fanout(dqsin);
                // A cluster that already has a DQSSIGS node is left alone, so it is not fed a
                // second time from here.
                if (io_cluster->rr_node(DQSSIGS) == nullptr) {
                    dqssigs_x4->add_fanout(FPP_RR_NODE::create(io_cluster, DQSSIGS));
                }
            }
        }
        const int dqs_b_pad_id = get_dqs_b_pad_id_for_dqs_pad(dqs_pad);
        FTK_IE_UNLESS(dqs_b_pad_id != DEV_ILLEGAL_PAD_ID);
        const DEV_PAD* dqs_b_pad = dqs_b_pad_id != DEV_ILLEGAL_PAD_ID ? m_pad_info->get_pad(dqs_b_pad_id) : nullptr;
        FTK_IE_UNLESS_TEXT(dqs_b_pad != nullptr, "dqs_b_pad != NULL");
        FPP_LOCATION* dqs_b_pad_loc =
            dqs_b_pad != nullptr ? m_device->location_by_payload(get_gid_of_pad(dqs_b_pad)) : nullptr;
        FTK_IE_UNLESS(dqs_b_pad_loc);
        if (dqs_b_pad_loc != nullptr) {
            for (FPP_LOCATION* io_cluster : dqs_b_pad_loc->ancestors(IO_CLUSTER)) {
                if (io_cluster->rr_node(DQSSIGS) == nullptr) {
                    dqssigs_x4->add_fanout(FPP_RR_NODE::create(io_cluster, DQSSIGS));
                }
            }
        }
    }
    // Reached whether or not the pad is usable, so every block with a valid DQS pad is in the map,
    // and each pad belongs to one block only.
    FTK_IE_UNLESS_TEXT(dqs_pad_to_basic_dqslb_map.find(key) == dqs_pad_to_basic_dqslb_map.end(),
                       "dqs_pad_to_basic_dqslb_map.find(dqs_pad_id) == dqs_pad_to_basic_dqslb_map.end()");
    dqs_pad_to_basic_dqslb_map.emplace(key, dqslb_loc);
}

// Adds one-unit consumable resources inside the OCT, multi-rank write and FIFO control paths. DDIO
// outputs get FULL_RATE, output-enable DDIOs get OCT_FF and FULL_RATE, and registers get
// OCT_2X_FF. DDIO outputs of FIFO control paths also take the FF type plus a FIFO_CTRL_FF
// resource, which the register cells of create_dqslb_fifo_control_cells require.
void FTK_MODULE_MINT::add_dqslb_control_path_resources() {
    const auto add = [](FPP_LOCATION* loc, FPP_SYMBOL name) {
        loc->add_resource(FPP_RESOURCE::create_consumable(name, FPP_NULL, 1, 1), true);
    };
    for (FPP_SYMBOL path_type : {DQSLB_DYNAMIC_OCT_CONTROL_PATH, DQSLB_MULTI_RANK_WRITE_CONTROL_PATH}) {
        for (FPP_LOCATION* path : m_device->locations(path_type)) {
            if (path == nullptr) continue;
            for (FPP_LOCATION* ddio : path->descendants(DDIO_OUT)) add(ddio, FULL_RATE);
            for (FPP_LOCATION* ddio_oe : path->descendants(MP_DDIO_OE)) {
                add(ddio_oe, OCT_FF);
                add(ddio_oe, FULL_RATE);
            }
            for (FPP_LOCATION* ff : path->descendants(FF)) add(ff, OCT_2X_FF);
        }
    }
    for (FPP_LOCATION* path : m_device->locations(DQSLB_FIFO_CONTROL_PATH)) {
        if (path == nullptr) continue;
        for (FPP_LOCATION* ddio : path->descendants(DDIO_OUT)) {
            ddio->add_type(FF);
            add(ddio, FULL_RATE);
            add(ddio, FIFO_CTRL_FF);
        }
    }
}

// Routes TBIOC and LABC route elements through the MCF to chain phase clock inputs and to
// DQS_CONFIG and IO_CONFIG clock inputs. Then, when the periphery utility and its clock module
// exist, it feeds each such input node from the clock module's fake clkmux group output. The hop
// budget has a floor of 1 and is read once.
void FTK_MODULE_MINT::create_tbioc_routing_to_mint_blocks() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int max_tbioc_hops = ftk_cfg_get_walk_budget("ftk_module_mint_max_tbioc_hops", 10, 1);
    const std::vector<MCF_DESTINATION_PORT> dsts = {
        {DEV_ELEMENT_LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 0},
        {DEV_ELEMENT_DQS_CONFIG, DB_IPORT_CLK, 0},
        {DEV_ELEMENT_IO_CONFIG, DB_IPORT_CLK, 0},
    };
    create_re_to_blk_routing_from_mcf(DEV_ELEMENT_TBIOC, dsts, max_tbioc_hops, false, false);
    create_re_to_blk_routing_from_mcf(DEV_ELEMENT_LABC, dsts, max_tbioc_hops, false, false);

    FTK_PERIPHERY_PLACEMENT_UTIL* util =
        FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created() ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton() : nullptr;
    FTK_MODULE* clocks_module = util != nullptr ? dynamic_cast<FTK_MODULE*>(util->get_clocks_module()) : nullptr;
    if (clocks_module == nullptr) return;
    for (const MCF_DESTINATION_PORT& dst : dsts) {
        const FPP_SYMBOL dst_loc_type = dev_element_to_symbol(dst.dst_dev_type);
        FTK_IE_UNLESS(dst_loc_type != FPP_NULL);
        if (dst_loc_type == FPP_NULL) continue;
        const FPP_SYMBOL dst_port = iport_enum_to_symbol(dst_loc_type, dst.dst_port_type, dst.dst_port_index).second;
        for (FPP_LOCATION* loc : m_device->locations(dst_loc_type)) {
            FPP_RR_NODE* node = loc->rr_node(dst_port);
            if (node == nullptr) continue;
            // Only ftk_module_clocks_dont_create_fake_clkena_location leaves the clock module
            // without its fake driver: then no core signal reaches these inputs through it.
            if (!ftk_clocks_module_add_fanout_to_fake_clkmux_group_clkout(clocks_module, node)) {
                ftk_msg_debug("MINT: no 'fake' clkmux group to hook the memory interface up to");
                // The first failure stops the whole step, since the clock module then has no fake
                // driver for any input.
                return;
            }
        }
    }
}

// Maps a DQS mode to its DQ group resource symbol; an unknown mode gives FPP_NULL after an
// internal error.
FPP_SYMBOL FTK_MODULE_MINT::get_dqs_cell_type_from_dqs_enum(FTK_DQS_MODE mode) const {
    switch (mode) {
        case FTK_DQS_MODE_X4:
            return DQ_X4;
        case FTK_DQS_MODE_X9:
            return DQ_X9;
        case FTK_DQS_MODE_X18:
            return DQ_X18;
        case FTK_DQS_MODE_X36:
            return DQ_X36;
        default:
            FTK_IE("Illegal DQS Mode");
            return FPP_NULL;
    }
}

namespace {

// Picks the symbol for the mode from the four given. Because it returns a reference, the invalid
// case returns a static null symbol rather than a temporary.
const FPP_SYMBOL& ftk_mint_symbol_by_mode(FTK_DQS_MODE mode, const FPP_SYMBOL& x4, const FPP_SYMBOL& x9,
                                          const FPP_SYMBOL& x18, const FPP_SYMBOL& x36) {
    static const FPP_SYMBOL s_null_symbol = FPP_NULL;
    FTK_IE_UNLESS(mode < FTK_DQS_MODE_INVALID);
    switch (mode) {
        case FTK_DQS_MODE_X4:
            return x4;
        case FTK_DQS_MODE_X9:
            return x9;
        case FTK_DQS_MODE_X18:
            return x18;
        case FTK_DQS_MODE_X36:
            return x36;
        default:
            FTK_IE("Coudln't lookup DQS Pin requirement/resource symbol from a mode");
            return s_null_symbol;
    }
}

}  // namespace

const FPP_SYMBOL& FTK_MODULE_MINT::get_dqs_symbol_by_mode(FTK_DQS_MODE mode) const {
    return ftk_mint_symbol_by_mode(mode, DQS_X4_IO, DQS_X9_IO, DQS_X18_IO, DQS_X36_IO);
}

const FPP_SYMBOL& FTK_MODULE_MINT::get_cqb_symbol_by_mode(FTK_DQS_MODE mode) const {
    return ftk_mint_symbol_by_mode(mode, CQB_X4_IO, CQB_X9_IO, CQB_X18_IO, CQB_X36_IO);
}

// Reads a group's mode from the first DQ_Xn resource found in its resource list, giving the
// invalid mode when it has none or is null.
FTK_DQS_MODE FTK_MODULE_MINT::get_dqs_mode_of_dqsxn_group_loc(FPP_LOCATION* dqsxn_group_loc) const {
    FTK_IE_UNLESS(dqsxn_group_loc && dqsxn_group_loc->type() == DQ_GROUP);
    if (dqsxn_group_loc == nullptr) return FTK_DQS_MODE_INVALID;
    for (FPP_RESOURCE* resource : dqsxn_group_loc->resources()) {
        const FPP_SYMBOL name = resource->name();
        if (name == DQ_X4) return FTK_DQS_MODE_X4;
        if (name == DQ_X9) return FTK_DQS_MODE_X9;
        if (name == DQ_X18) return FTK_DQS_MODE_X18;
        if (name == DQ_X36) return FTK_DQS_MODE_X36;
    }
    return FTK_DQS_MODE_INVALID;
}

// Counts only I/O clusters that carry both the single-ended and the bonded-pad resource.
int FTK_MODULE_MINT::count_bonded_se_ios(const std::vector<FPP_LOCATION*>& locs) const {
    int count = 0;
    for (FPP_LOCATION* loc : locs) {
        if (loc != nullptr && loc->type() == IO_CLUSTER && loc->has_resource(SE_IO) && loc->has_resource(BONDED_IO_PAD)) {
            ++count;
        }
    }
    return count;
}

// Builds the groups of each supported mode in index order, so primitive groups exist before the
// wider ones that route through them. Then every DQ group is connected to banks and chains.
// create_dq_group fills group_to_bank with the bank of each group's DQS pad.
void FTK_MODULE_MINT::create_dq_group_locations(const FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map) {
    FTK_DQ_GROUP_BANK_MAP group_to_bank;
    for (unsigned i = 0; i < m_arch->num_supported_dqs_modes(); ++i) {
        create_dq_groups_of_mode(m_arch->dqs_modes(i), dqs_pad_to_basic_dqslb_map, group_to_bank);
    }
    for (FPP_LOCATION* xn_loc : m_device->locations(DQ_GROUP)) connect_dq_group_to_banks_and_ldcs(xn_loc, group_to_bank);
}

// Files every I/O cluster under the DQS pad that serves all of its pads in this mode. A cluster
// with any pad lacking a bonded DQS pad in the mode is left out, and a cluster with a CQ# pad is
// also filed in the CQB map. One group is then built per distinct DQS pad.
void FTK_MODULE_MINT::create_dq_groups_of_mode(FTK_DQS_MODE mode,
                                               const FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map,
                                               FTK_DQ_GROUP_BANK_MAP& group_to_bank) {
    FTK_DQS_PAD_TO_IO_MMAP dq_map;
    FTK_DQS_PAD_TO_IO_MMAP cqb_map;
    for (FPP_LOCATION* io_cluster_loc : m_device->locations(IO_CLUSTER)) {
        FTK_IE_UNLESS(io_cluster_loc);
        if (io_cluster_loc == nullptr) continue;
        const std::vector<FPP_LOCATION*> pad_locs = io_cluster_loc->descendants(IO_PAD);
        if (pad_locs.empty()) continue;
        int golden_dqs_pad_id = -1;
        bool is_cqb = false;
        bool in_mode = true;
        for (FPP_LOCATION* pad_loc : pad_locs) {
            const DEV_GLOBAL_ID io_pad_gid = get_gid_from_fpp_location(pad_loc);
            FTK_IE_UNLESS_TEXT(io_pad_gid != DEV_ILLEGAL_GLOBAL_ID, "io_pad_gid != DEV_ILLEGAL_PAD_ID");
            const DEV_PAD* io_pad = m_pad_info->get_pad_by_global_id(io_pad_gid);
            bool via_alternative = false;
            const int dqs_pad_id = get_dqs_pad_id_for_io(io_pad, mode, &via_alternative);
            if (dqs_pad_id == -1 || !is_pad_bonded(m_pad_info->get_pad(dqs_pad_id))) {
                in_mode = false;
                break;
            }
            if (golden_dqs_pad_id == -1) {
                golden_dqs_pad_id = dqs_pad_id;
            } else {
                // Every pad of one cluster must share the same DQS pad.
                FTK_IE_UNLESS(golden_dqs_pad_id == dqs_pad_id);
            }
            if (is_dq_pad_cq_b_in_mode(io_pad, mode)) is_cqb = true;
        }
        if (!in_mode) continue;
        const unsigned key = static_cast<unsigned>(golden_dqs_pad_id);
        dq_map.emplace(key, io_cluster_loc);
        if (is_cqb) cqb_map.emplace(key, io_cluster_loc);
    }
    // upper_bound skips every entry with the same key, so each DQS pad is visited once.
    for (auto it = dq_map.begin(); it != dq_map.end(); it = dq_map.upper_bound(it->first)) {
        create_dq_group(mode, it->first, dq_map, cqb_map, dqs_pad_to_basic_dqslb_map, group_to_bank);
    }
}

// Builds one DQ group for a DQS pad in a mode. Members are the DQ clusters, the single-ended
// clusters of the DQSB pad, and the DQS clusters. The count of bonded single-ended members must
// lie between the mode's limits. It routes DQS signals from the pad's basic block, adds for wider
// modes the related primitive blocks as children, and finishes the CQB side and shared pad
// resources.
void FTK_MODULE_MINT::create_dq_group(FTK_DQS_MODE mode, unsigned int dqs_pad_id, const FTK_DQS_PAD_TO_IO_MMAP& dq_map,
                                      const FTK_DQS_PAD_TO_IO_MMAP& cqb_map,
                                      const FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map,
                                      FTK_DQ_GROUP_BANK_MAP& group_to_bank) {
    const FTK_DQS_MODE primitive_mode = m_arch->dqs_modes(0);
    const DEV_PAD* dqs_pad = m_pad_info->get_pad(static_cast<int>(dqs_pad_id));
    FPP_LOCATION* dqs_pad_loc =
        dqs_pad != nullptr ? m_device->location_by_payload(static_cast<int64_t>(get_gid_of_pad(dqs_pad))) : nullptr;
    FTK_IE_UNLESS(dqs_pad_loc);
    if (dqs_pad_loc == nullptr) return;
    const auto query = dqs_pad_to_basic_dqslb_map.find(dqs_pad_id);
    FTK_IE_UNLESS(query != dqs_pad_to_basic_dqslb_map.end());
    if (query == dqs_pad_to_basic_dqslb_map.end()) return;
    FPP_LOCATION* dqs_lb_basic = query->second;
    FTK_IE_UNLESS(dqs_lb_basic);
    if (dqs_lb_basic == nullptr) return;
    FTK_MAP<unsigned int, FPP_LOCATION*> related;
    related[dqs_pad_id] = dqs_lb_basic;
    // The group is named after the basic block plus the mode's name.
    const std::string group_name = dqs_lb_basic->name() + m_arch->dqs_mode_names(mode);
    if (m_debug) ftk_msg_debug("Building DQS %s Group LOC: %d", group_name.c_str(), static_cast<int>(dqs_pad_id));

    std::vector<FPP_LOCATION*> io_locs;
    const auto dq_range = dq_map.equal_range(dqs_pad_id);
    for (auto it_b = dq_range.first; it_b != dq_range.second; ++it_b) {
        FTK_IE_UNLESS(dqs_pad_id == (*it_b).first);
        io_locs.push_back(it_b->second);
    }
    const std::vector<FPP_LOCATION*> dqs_clusters = dqs_pad_loc->ancestors(IO_CLUSTER);
    const int dqs_b_pad_id = get_dqs_b_pad_id_for_dqs_pad(dqs_pad);
    const DEV_PAD* dqs_b_pad = dqs_b_pad_id == -1 ? nullptr : m_pad_info->get_pad(dqs_b_pad_id);
    FPP_LOCATION* dqs_b_pad_loc =
        dqs_b_pad != nullptr ? m_device->location_by_payload(static_cast<int64_t>(get_gid_of_pad(dqs_b_pad))) : nullptr;
    FTK_IE_UNLESS(dqs_b_pad_loc);
    if (dqs_b_pad_loc == nullptr) return;
    // Only single-ended clusters of the DQSB pad join, and each joins once.
    for (FPP_LOCATION* io_cluster : dqs_b_pad_loc->ancestors(IO_CLUSTER)) {
        if (!io_cluster->has_resource(SE_IO)) continue;
        if (std::find(io_locs.begin(), io_locs.end(), io_cluster) == io_locs.end()) io_locs.push_back(io_cluster);
    }
    std::vector<FPP_LOCATION*> cqb_clusters;
    const auto cqb_range = cqb_map.equal_range(dqs_pad_id);
    for (auto it_c = cqb_range.first; it_c != cqb_range.second; ++it_c) {
        FTK_IE_UNLESS(dqs_pad_id == (*it_c).first);
        cqb_clusters.push_back(it_c->second);
    }

    // With a minimum of 8, a group of 7 bonded single-ended I/Os is skipped without error, while a
    // count above the maximum is a device error; either way no group is made. The DQS clusters are
    // not counted here.
    const int bonded = count_bonded_se_ios(io_locs);
    const int minimum = m_arch->dqs_max_dq_pads_in_group(mode);
    const int maximum = m_arch->dqs_max_pads_in_group(mode);
    if (bonded < minimum) {
        if (m_debug) {
            ftk_msg_debug("\tSkipped group -> not enough bonded DQ pins (Bonded=%d < Expected=%d)", bonded, minimum);
        }
        return;
    }
    if (bonded > maximum) {
        if (m_debug) ftk_msg_debug("\tSkipped group -> too many bonded DQ pins (Bonded=%d > Maximum=%d)", bonded, maximum);
        FTK_IE("Device Error");
        return;
    }

    // The group carries one consumable unit of its mode's DQ_Xn resource, which
    // get_dqs_mode_of_dqsxn_group_loc reads back.
    FPP_LOCATION* group = create_location(DQ_GROUP, group_name, FTK_NON_MERGABLE_LOCATION);
    group->add_resource(FPP_RESOURCE::create_consumable(get_dqs_cell_type_from_dqs_enum(mode), FPP_NULL, 1, 1), true);
    group_to_bank[group] = get_io_bank_id_of_pad(dqs_pad);

    FPP_RR_NODE* dqslb_dqsbus_rr = dqs_lb_basic->rr_node(DQSBUS);
    FTK_IE_UNLESS(dqslb_dqsbus_rr);
    if (dqslb_dqsbus_rr == nullptr) return;
    // Each group gets its own DQSBUS switch node fed by the basic block's DQSBUS, and every member
    // cluster's DQSBUS is fed from it.
    FPP_RR_NODE* dqsbus_switch = FPP_RR_NODE::create(m_device);
    dqsbus_switch->set_name("DQSBUS_RR_SWITCH");
    dqslb_dqsbus_rr->add_fanout(dqsbus_switch);
    FPP_RR_NODE* dqslb_dqssigs_rr = dqs_lb_basic->rr_node(DQSSIGS);
    FTK_IE_UNLESS(dqslb_dqssigs_rr);
    if (dqslb_dqssigs_rr == nullptr) return;
    // Relies on create_dqslb_routing giving DQSSIGS exactly two fan-outs.
    FTK_IE_UNLESS_TEXT(dqslb_dqssigs_rr->fanout().size() == 2,
                       "Expected DQSSIGS to fanout to 2 RR nodes (DQSSIGS_X4 and DQSSIGS_XN)");
    FPP_RR_NODE* dqslb_dqssigs_x4_rr = nullptr;
    FPP_RR_NODE* dqslb_dqssigs_xn_rr = nullptr;
    for (FPP_RR_NODE* node : dqslb_dqssigs_rr->fanout()) {
        (node->base_cost() == FTK_MINT_DQSSIGS_XN_BASE_COST ? dqslb_dqssigs_xn_rr : dqslb_dqssigs_x4_rr) = node;
    }
    FTK_IE_UNLESS(dqslb_dqssigs_xn_rr != NULL);
    FTK_IE_UNLESS(dqslb_dqssigs_x4_rr != NULL);
    if (dqslb_dqssigs_xn_rr == nullptr || dqslb_dqssigs_x4_rr == nullptr) return;

    for (FPP_LOCATION* io_loc : io_locs) {
        if (m_debug) ftk_msg_debug("\tAdding DQ %s", io_loc->cname());
        add_io_to_xn_location(mode, group, io_loc, dqslb_dqssigs_x4_rr, dqslb_dqssigs_xn_rr, dqsbus_switch);
    }
    const FPP_SYMBOL dqs_symbol = get_dqs_symbol_by_mode(mode);
    // DQS clusters not already members are added, and every DQS cluster gets a consumable
    // DQS_Xn_IO resource for the mode.
    for (FPP_LOCATION* dqs_cluster : dqs_clusters) {
        const std::vector<FPP_LOCATION*>& members = group->children();
        if (std::find(members.begin(), members.end(), dqs_cluster) == members.end()) {
            if (m_debug) ftk_msg_debug("\tAdding DQS %s", dqs_cluster->cname());
            add_io_to_xn_location(mode, group, dqs_cluster, dqslb_dqssigs_x4_rr, dqslb_dqssigs_xn_rr, dqsbus_switch);
        }
        dqs_cluster->add_resource(FPP_RESOURCE::create_consumable(dqs_symbol, FPP_NULL, 1, 1), true);
    }
    // For wider modes, each member pad's primitive DQS pad names a related primitive block, stored
    // once per pad id. The basic block is already in the map and is skipped.
    if (mode != primitive_mode) {
        for (FPP_LOCATION* pad_loc : group->descendants(IO_PAD)) {
            const DEV_PAD* pad = m_pad_info->get_pad_by_global_id(get_gid_from_fpp_location(pad_loc));
            if (pad == nullptr) continue;
            const int primitive_dqs_pad_id = get_dqs_pad_id_for_io(pad, primitive_mode);
            if (primitive_dqs_pad_id == -1 || static_cast<unsigned>(primitive_dqs_pad_id) == dqs_pad_id) continue;
            const unsigned key = static_cast<unsigned>(primitive_dqs_pad_id);
            if (related.count(key) != 0) continue;
            const auto related_query = dqs_pad_to_basic_dqslb_map.find(key);
            FTK_IE_UNLESS_TEXT(related_query != dqs_pad_to_basic_dqslb_map.end(),
                               "query != dqs_pad_to_basic_dqslb_map.end()");
            if (related_query == dqs_pad_to_basic_dqslb_map.end()) continue;
            related[key] = related_query->second;
        }
    }

    // The related blocks, including the basic one, become children of the group in pad-id order.
    assert_related_dqs_pads_to_dqslb_correctly(mode, dqs_pad_id, group, related);
    for (const auto& entry : related) group->add_child(entry.second);

    if (!cqb_clusters.empty()) connect_dq_group_cqb_side(group, dqs_lb_basic, mode, cqb_clusters);
    add_dq_group_shared_resources(group, dqs_clusters, cqb_clusters);
}

// Each CQB cluster gets a CQB resource, and its DATAOUT feeds N_DQSIN of the single primitive
// block serving it. That block must differ from the group's basic block and be among the group's
// children. Its N_DQSBUS then feeds, through a new switch, N_DQSBUS of every I/O cluster in the
// group.
void FTK_MODULE_MINT::connect_dq_group_cqb_side(FPP_LOCATION* group, FPP_LOCATION* dqs_lb_basic, FTK_DQS_MODE mode,
                                                const std::vector<FPP_LOCATION*>& cqb_clusters) {
    const FPP_SYMBOL cqb_symbol = get_cqb_symbol_by_mode(mode);
    FPP_LOCATION* cqb_lb_basic = nullptr;
    for (FPP_LOCATION* cqb_cluster_loc : cqb_clusters) {
        FTK_IE_UNLESS(cqb_cluster_loc && cqb_cluster_loc->type() == IO_CLUSTER);
        if (cqb_cluster_loc == nullptr) continue;
        FPP_LOCATION* temp = get_primitive_dqslb_location(cqb_cluster_loc);
        if (cqb_lb_basic == nullptr) {
            cqb_lb_basic = temp;
        } else {
            FTK_IE_UNLESS(temp == cqb_lb_basic);
        }
        cqb_cluster_loc->add_resource(FPP_RESOURCE::create_consumable(cqb_symbol, FPP_NULL, 1, 1), true);
        if (cqb_lb_basic == nullptr) continue;
        ftk_mint_port_node(cqb_cluster_loc, DATAOUT)->add_fanout(ftk_mint_port_node(cqb_lb_basic, N_DQSIN));
    }
    FTK_IE_UNLESS(cqb_lb_basic && cqb_lb_basic->type() == DQS_LOGIC_BLOCK);
    if (cqb_lb_basic == nullptr) return;
    FTK_IE_UNLESS_TEXT(cqb_lb_basic != dqs_lb_basic,
                       "CQB pin drives same DQS_LOGIC_BLOCK as the DQS pin -- This is not possible");
    const std::vector<FPP_LOCATION*> blocks = group->children_of_type(DQS_LOGIC_BLOCK);
    const bool is_ok = std::find(blocks.begin(), blocks.end(), cqb_lb_basic) != blocks.end();
    FTK_IE_UNLESS(is_ok);
    FPP_RR_NODE* cqb_n_dqsbus_rr = cqb_lb_basic->rr_node(N_DQSBUS);
    FTK_IE_UNLESS(cqb_n_dqsbus_rr);
    if (cqb_n_dqsbus_rr == nullptr) return;
    FPP_RR_NODE* n_dqsbus_switch = FPP_RR_NODE::create(m_device);
    n_dqsbus_switch->set_name("N_DQSBUS_RR_SWITCH");
    cqb_n_dqsbus_rr->add_fanout(n_dqsbus_switch);
    for (FPP_LOCATION* io_cluster : group->descendants(IO_CLUSTER)) {
        n_dqsbus_switch->add_fanout(ftk_mint_port_node(io_cluster, N_DQSBUS));
    }
}

// Feeds the group's DELAYCTRL, and OFFSETCTRL when present, from the hub of its DQS pad's bank.
// Its CLKIN is fed from every chain in the chain groups of its blocks. CLKIN capacity starts at 0
// and gains one per chain, so two groups of two chains give 4. When any block lacks a chain group,
// CLKIN is not made.
void FTK_MODULE_MINT::connect_dq_group_to_banks_and_ldcs(FPP_LOCATION* xn_loc,
                                                         const FTK_DQ_GROUP_BANK_MAP& group_to_bank) {
    std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>> bank_ids;
    FTK_MINT_LOCATION_SET ldc_groups;
    bool unconnected = false;
    for (FPP_LOCATION* dqslb : xn_loc->descendants(DQS_LOGIC_BLOCK)) {
        const int bank = get_io_bank_id_of_dqslb_loc(dqslb);
        bank_ids.insert(bank);
        if (FPP_LOCATION* ldc_group = get_ldc_group_for_dqslb(dqslb)) {
            ldc_groups.insert(ldc_group);
            continue;
        }
        ftk_msg_debug("Couldn't find a Leveling delay chain for DQSLB %d (bank %d)", dqslb->id(), bank);
        unconnected = true;
        // The skip switch defaults to on only for Mirtel.
        if (!cfg_is_on("ftk_module_mint_skip_device_assertions_for_ldc", m_family_enum == DEV_FAMILY_MIRTEL)) {
            const std::string text = stl_sprintf(
                "Error: Memory Interface Device - DQSLB %d in bank %d is not connected to any leveling delay chains",
                dqslb->id(), bank);
            ftk_msg_debug("%s", text.c_str());
            FTK_IE(text.c_str());
        }
    }

    // The number of banks the blocks span must not exceed the mode's limit, and the DQS pad's bank
    // must be one of them.
    const int max_banks = m_arch->dqs_max_subbanks_span_in_group(get_dqs_mode_of_dqsxn_group_loc(xn_loc));
    ftk_msg_debug("DQ_GROUP %s (id=%d) is associated with %d banks (max %d bank)", xn_loc->cname(), xn_loc->id(),
                  static_cast<int>(bank_ids.size()), max_banks);
    FTK_IE_UNLESS(!bank_ids.empty());
    FTK_IE_UNLESS_TEXT(static_cast<int>(bank_ids.size()) <= max_banks,
                       "bank_ids.size() <= m_arch->dqs_max_subbanks_span_in_group(get_dqs_mode_of_dqsxn_group_loc(xn_loc))");
    const auto recorded = group_to_bank.find(xn_loc);
    const int dqs_bank_id = recorded == group_to_bank.end() ? -1 : recorded->second;
    FTK_IE_UNLESS(bank_ids.find(dqs_bank_id) != bank_ids.end());

    if (m_arch->has_dll_offset_ctrl()) {
        FPP_RR_NODE* bank_offsetctrl_rr = get_bank_rr_node(dqs_bank_id, OFFSETCTRL);
        FTK_IE_UNLESS(bank_offsetctrl_rr);
        if (bank_offsetctrl_rr != nullptr) bank_offsetctrl_rr->add_fanout(FPP_RR_NODE::create(xn_loc, OFFSETCTRL));
    }
    FPP_RR_NODE* bank_delayctrl_rr = get_bank_rr_node(dqs_bank_id, DELAYCTRL);
    FTK_IE_UNLESS(bank_delayctrl_rr);
    if (bank_delayctrl_rr != nullptr) bank_delayctrl_rr->add_fanout(FPP_RR_NODE::create(xn_loc, DELAYCTRL));

    if (unconnected) {
        ftk_msg_debug("Not hooking up the LDC to DQ_GROUP %d because one of its DQSLBs is not connected to the LDC",
                      xn_loc->id());
        return;
    }
    FPP_RR_NODE* clkin = FPP_RR_NODE::create(xn_loc, CLKIN);
    clkin->set_capacity(0);
    for (FPP_LOCATION* ldc_group : ldc_groups) {
        for (FPP_LOCATION* ldc_loc : ldc_group->children()) {
            FTK_IE_UNLESS(ldc_loc && ldc_loc->type() == LEVELING_DELAY_CHAIN);
            if (ldc_loc == nullptr) continue;
            ftk_mint_port_node(ldc_loc, CLKOUT)->add_fanout(clkin);
            clkin->set_capacity(clkin->capacity() + 1);
        }
    }
}

// Adds an I/O cluster to the group and routes DQS signals to it. In the primitive mode the x4 node
// feeds the cluster's DQSSIGS directly. In wider modes the cluster must already be fed by exactly
// one x4 node from its primitive group, and this block's xn node feeds that x4 node. Every
// member's DQSBUS is fed from the group's switch.
void FTK_MODULE_MINT::add_io_to_xn_location(FTK_DQS_MODE mode, FPP_LOCATION* dqxN_loc, FPP_LOCATION* io_cluster_loc,
                                            FPP_RR_NODE* x4, FPP_RR_NODE* xn, FPP_RR_NODE* dqsbus_switch) {
    FTK_IE_UNLESS(dqxN_loc && dqxN_loc->type() == DQ_GROUP);
    FTK_IE_UNLESS(io_cluster_loc && io_cluster_loc->type() == IO_CLUSTER);
    if (dqxN_loc == nullptr || io_cluster_loc == nullptr) return;
    dqxN_loc->add_child(io_cluster_loc);
    FPP_RR_NODE* io_dqssigs_rr = ftk_mint_port_node(io_cluster_loc, DQSSIGS);
    FPP_RR_NODE* io_dqsbus_rr = ftk_mint_port_node(io_cluster_loc, DQSBUS);
    if (mode == m_arch->dqs_modes(0)) {
        if (!x4->has_fanout(io_dqssigs_rr)) x4->add_fanout(io_dqssigs_rr);
    } else {
        const std::vector<FPP_RR_NODE*>& x4_fanout = x4->fanout();
        FTK_IE_UNLESS(!x4_fanout.empty());
        FTK_IE_UNLESS_TEXT(io_dqssigs_rr->fanin().size() == 1, "I/O is part of a XN group but not a X4 Group");
        FPP_RR_NODE* io_x4 = io_dqssigs_rr->fanin().empty() ? nullptr : io_dqssigs_rr->fanin().front();
        // Nothing is added when the cluster's x4 node is this block's own, or when the xn node
        // already feeds it.
        if (io_x4 != nullptr && io_x4 != x4 && !xn->has_fanout(io_x4)) {
            const std::vector<FPP_RR_NODE*>& xn_fanout = xn->fanout();
            FTK_IE_UNLESS_TEXT(std::find(xn_fanout.begin(), xn_fanout.end(), io_dqssigs_rr) == xn_fanout.end(),
                               "STL_FIND(xn_fanout.begin(), xn_fanout.end(), io_dqssigs_rr) == xn_fanout.end()");
            xn->add_fanout(io_x4);
        }
    }
    dqsbus_switch->add_fanout(io_dqsbus_rr);
}

// Finds the single positive and single negative pad among the DQS clusters, and likewise among the
// CQB clusters. Each pad found carries a cell resource under its id symbol, reused when present.
// The group adds that same resource with the flag false; missing pads are skipped.
void FTK_MODULE_MINT::add_dq_group_shared_resources(FPP_LOCATION* dqxN_loc,
                                                    const std::vector<FPP_LOCATION*>& dqs_clusters,
                                                    const std::vector<FPP_LOCATION*>& cqb_clusters) {
    FTK_IE_UNLESS(dqxN_loc && dqxN_loc->type() == DQ_GROUP);
    if (dqxN_loc == nullptr) return;
    FPP_LOCATION* dqs_pos_pad_loc = nullptr;
    FPP_LOCATION* dqs_neg_pad_loc = nullptr;
    for (FPP_LOCATION* cluster : dqs_clusters) {
        for (FPP_LOCATION* pad : cluster->descendants(IO_PAD)) {
            if (pad->has_resource(NEGATIVE_PAD)) {
                FTK_IE_UNLESS(dqs_neg_pad_loc == NULL || dqs_neg_pad_loc == pad);
                dqs_neg_pad_loc = pad;
            } else {
                FTK_IE_UNLESS(dqs_pos_pad_loc == NULL || dqs_pos_pad_loc == pad);
                dqs_pos_pad_loc = pad;
            }
        }
    }
    FPP_LOCATION* cqb_pos_pad_loc = nullptr;
    FPP_LOCATION* cqb_neg_pad_loc = nullptr;
    for (FPP_LOCATION* cluster : cqb_clusters) {
        for (FPP_LOCATION* pad : cluster->descendants(IO_PAD)) {
            if (pad->has_resource(NEGATIVE_PAD)) {
                FTK_IE_UNLESS(cqb_neg_pad_loc == NULL || cqb_neg_pad_loc == pad);
                cqb_neg_pad_loc = pad;
            } else {
                FTK_IE_UNLESS(cqb_pos_pad_loc == NULL || cqb_pos_pad_loc == pad);
                cqb_pos_pad_loc = pad;
            }
        }
    }
    const std::pair<FPP_LOCATION*, FPP_SYMBOL> shares[] = {
        {dqs_pos_pad_loc, DQS_IO_ID_POS},
        {dqs_neg_pad_loc, DQS_IO_ID_NEG},
        {cqb_pos_pad_loc, CQB_IO_ID_POS},
        {cqb_neg_pad_loc, CQB_IO_ID_NEG},
    };
    for (const auto& [pad, symbol] : shares) {
        if (pad == nullptr) continue;
        FPP_RESOURCE* resource = pad->resource(symbol, FPP_NULL);
        if (resource == nullptr) {
            resource = FPP_RESOURCE::create_cell(symbol);
            pad->add_resource(resource, true);
        }
        dqxN_loc->add_resource(resource, false);
    }
}

namespace {

// Most leveling delay chain clocks one CLKIN node of a hard block accepts.
constexpr int FTK_MINT_MAX_HPHY_CLOCKS_FROM_LDC = 3;
// Most PHY signals one I/O cluster's HPHY_SIG node accepts.
constexpr int FTK_MINT_MAX_HPHY_SIGNALS_PER_IO = 4;
// Most primitive DQ groups one hard PHY may reach.
constexpr size_t FTK_MINT_MAX_PRIMITIVE_DQ_GROUPS_PER_HPHY = 5;

// Two paths reaching one element at the walk's last hop list it twice.
std::vector<unsigned> ftk_mint_first_seen(const std::vector<unsigned>& walked) {
    std::vector<unsigned> unique;
    for (unsigned re : walked) {
        if (std::find(unique.begin(), unique.end(), re) == unique.end()) unique.push_back(re);
    }
    return unique;
}

}  // namespace

// Takes each HMCPHY block whose children are all enabled and builds its location tree, which must
// hold one controller and one PHY. It routes their clock inputs from chains, the PHY's output
// buses to I/O clusters, and its read-data-valid inputs from LFIFOs. Then it adopts the primitive
// DQ groups the data bits reach. It needs the DQ groups and chain clock nodes built earlier.
void FTK_MODULE_MINT::create_hmcphy_locations() {
    struct FTK_HPHY_BUS {
        DB_OUTPUT_PORT_TYPE port;
        FPP_SYMBOL* symbols;
        size_t width;
    };
    const bool has_hard_phy = m_arch->has_hard_phy();
    const bool has_hard_controller = m_arch->has_hard_controller();
    if (!has_hard_phy && !has_hard_controller) return;
    if (has_hard_phy != has_hard_controller) {
        FTK_IE("Expected either both HARD controller and HARD PHY");
        return;
    }
    const FTK_HPHY_BUS buses[] = {
        {DB_OPORT_HPHY_CK, HPHY_CK, std::size(HPHY_CK)},
        {DB_OPORT_HPHY_CKN, HPHY_CKN, std::size(HPHY_CKN)},
        {DB_OPORT_HPHY_CKE, HPHY_CKE, std::size(HPHY_CKE)},
        {DB_OPORT_HPHY_CS, HPHY_CS, std::size(HPHY_CS)},
        {DB_OPORT_HPHY_CAS, HPHY_CAS, std::size(HPHY_CAS)},
        {DB_OPORT_HPHY_RAS, HPHY_RAS, std::size(HPHY_RAS)},
        {DB_OPORT_HPHY_WE, HPHY_WE, std::size(HPHY_WE)},
        {DB_OPORT_HPHY_BA, HPHY_BA, std::size(HPHY_BA)},
        {DB_OPORT_HPHY_A, HPHY_A, std::size(HPHY_A)},
        {DB_OPORT_HPHY_ODT, HPHY_ODT, std::size(HPHY_ODT)},
        {DB_OPORT_HPHY_RESET, HPHY_RESET, std::size(HPHY_RESET)},
        {DB_OPORT_HPHY_DQS, HPHY_DQS, std::size(HPHY_DQS)},
        {DB_OPORT_HPHY_DQSN, HPHY_DQSN, std::size(HPHY_DQSN)},
        {DB_OPORT_HPHY_DQ, HPHY_DQ, std::size(HPHY_DQ)},
        {DB_OPORT_HPHY_DM, HPHY_DM, std::size(HPHY_DM)},
    };
    const FPP_SYMBOL primitive_size = get_dqs_cell_type_from_dqs_enum(m_arch->dqs_modes(0));
    const int num_hmcphys = m_place_info->get_num_element(DEV_ELEMENT_HMCPHY);
    for (int i = 0; i < num_hmcphys; ++i) {
        const DEV_GLOBAL_ID hmcphy_gid = m_place_info->get_global_id(DEV_ELEMENT_HMCPHY, i);
        FTK_IE_UNLESS(hmcphy_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (hmcphy_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        bool disabled = false;
        for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(hmcphy_gid);
             child != DEV_ILLEGAL_GLOBAL_ID; child = m_block_hierarchy_info->get_next_sibling(child)) {
            // One disabled child is enough to skip the whole HMCPHY; each disabled child is
            // written to the debug channel.
            if (m_die_info->is_global_id_enabled(child)) continue;
            ftk_msg_debug("HMCPHY %u is disabled (child gid %u)", static_cast<unsigned>(hmcphy_gid),
                          static_cast<unsigned>(child));
            disabled = true;
        }
        if (disabled) continue;

        FPP_LOCATION* hmcphy = create_location_recursively(hmcphy_gid, FTK_NON_MERGABLE_LOCATION, false);
        FTK_IE_UNLESS(hmcphy);
        if (hmcphy == nullptr) continue;
        const std::vector<FPP_LOCATION*> hmc_locs = hmcphy->descendants(HMC);
        FTK_IE_UNLESS(hmc_locs.size() == 1);
        FPP_LOCATION* hmc_loc = hmc_locs.empty() ? nullptr : hmc_locs.front();
        FTK_IE_UNLESS(hmc_loc);
        const std::vector<FPP_LOCATION*> hphy_locs = hmcphy->descendants(HPHY);
        FTK_IE_UNLESS(hphy_locs.size() == 1);
        FPP_LOCATION* hphy_loc = hphy_locs.empty() ? nullptr : hphy_locs.front();
        FTK_IE_UNLESS(hphy_loc);
        if (hmc_loc == nullptr || hphy_loc == nullptr) continue;

        for (DB_INPUT_PORT_TYPE port : {DB_IPORT_HPHY_CLKIN0, DB_IPORT_HPHY_CLKIN1, DB_IPORT_HPHY_CLKIN2}) {
            create_hphy_routing_to_ldc(hphy_loc, port);
        }
        create_hphy_routing_to_ldc(hmc_loc, DB_IPORT_HMC_CLKIN);
        for (const FTK_HPHY_BUS& bus : buses) {
            create_hphy_routing_to_io(hphy_loc, bus.port, bus.symbols, static_cast<unsigned>(bus.width));
        }
        create_hphy_routing_to_lfifo(hphy_loc);

        FTK_MINT_LOCATION_SET primitive_dq_groups;
        for (FPP_SYMBOL dq_bit : HPHY_DQ) {
            FPP_RR_NODE* bit_node = hphy_loc->rr_node(dq_bit);
            if (bit_node == nullptr) continue;
            FPP_LOCATION* primitive_dq_group = nullptr;
            for (FPP_RR_NODE* io_cluster_rr_node : bit_node->fanout()) {
                FPP_LOCATION* io_cluster_loc = io_cluster_rr_node->location();
                FTK_IE_UNLESS_TEXT(io_cluster_loc != nullptr && io_cluster_loc->has_type(IO_CLUSTER),
                                   "io_cluster_loc->has_type(IO_CLUSTER)");
                FTK_IE_UNLESS(io_cluster_rr_node->port() == HPHY_SIG);
                FTK_IE_UNLESS(io_cluster_rr_node->capacity() == 4);
                if (io_cluster_loc == nullptr) continue;
                // Only groups carrying the primitive size resource count, and all clusters of one
                // bit must lie in the same one.
                for (FPP_LOCATION* dq_group : io_cluster_loc->ancestors(DQ_GROUP)) {
                    if (!dq_group->has_resource(primitive_size)) continue;
                    if (primitive_dq_group == nullptr) primitive_dq_group = dq_group;
                    FTK_IE_UNLESS(primitive_dq_group == dq_group);
                }
            }
            if (primitive_dq_group != nullptr) primitive_dq_groups.insert(primitive_dq_group);
        }
        if (m_debug) {
            ftk_msg_debug("FOUND %d DQ groups driven by HPHY %s", static_cast<int>(primitive_dq_groups.size()),
                          gid_to_string(get_gid_from_fpp_location(hphy_loc)).c_str());
        }
        FTK_IE_UNLESS_TEXT(primitive_dq_groups.size() <= FTK_MINT_MAX_PRIMITIVE_DQ_GROUPS_PER_HPHY,
                           "primitive_dq_groups.size() <= 5");
        for (FPP_LOCATION* dq_group : primitive_dq_groups) {
            FTK_IE_UNLESS(dq_group);
            FTK_IE_UNLESS(dq_group->has_type(DQ_GROUP));
            hmcphy->add_child(dq_group);
        }
    }
}

// Connects the chain clock output that reaches a block input within the hop budget to the block's
// CLKIN. CLKIN is made for the first connection and gains one capacity per further one, and a
// connection that would pass three is refused. The budget has a floor of 1 and is read once.
void FTK_MODULE_MINT::create_hphy_routing_to_ldc(FPP_LOCATION* loc, DB_INPUT_PORT_TYPE port) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int max_ldc_to_hphy_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_mint_max_ldc_to_hphy_re_hops", 5, 1);
    const DEV_GLOBAL_ID hphy_gid = get_gid_from_fpp_location(loc);
    FTK_IE_UNLESS(hphy_gid != DEV_ILLEGAL_GLOBAL_ID);
    if (hphy_gid == DEV_ILLEGAL_GLOBAL_ID) return;
    std::vector<unsigned> hphy_re_gids;
    get_blk_input_re_gids(hphy_gid, port, &hphy_re_gids);
    FTK_IE_UNLESS(hphy_re_gids.size() == 1);
    if (hphy_re_gids.empty()) return;
    const DEV_GLOBAL_ID hphy_re_gid = static_cast<DEV_GLOBAL_ID>(hphy_re_gids.front());
    FTK_IE_UNLESS(hphy_re_gid != DEV_ILLEGAL_GLOBAL_ID);
    if (hphy_re_gid == DEV_ILLEGAL_GLOBAL_ID) return;
    std::vector<unsigned> walked;
    collect_res_in_fanin_by_type(hphy_re_gid, DEV_ELEMENT_LDC_CLK_OUT, max_ldc_to_hphy_re_hops, walked);
    const std::vector<unsigned> ldc_re_gids = ftk_mint_first_seen(walked);
    if (m_debug) {
        ftk_msg_debug("FOUND %d REs that drives HPHY %s port %s", static_cast<int>(ldc_re_gids.size()),
                      gid_to_string(hphy_gid).c_str(), DB_INPUT_PORT_TYPE_STRING[port]);
    }
    if (ldc_re_gids.empty()) {
        // With no chain found, the skip switch makes the return silent; otherwise it is an
        // internal error.
        if (cfg_is_on("ftk_module_mint_skip_device_assertions_for_ldc", false)) return;
        FTK_IE_UNLESS(ldc_re_gids.size() > 0);
        return;
    }
    std::set<DEV_GLOBAL_ID, std::less<DEV_GLOBAL_ID>, MEM_STL_ALLOCATOR<DEV_GLOBAL_ID>> ldc_gids;
    for (unsigned re : ldc_re_gids) {
        const DEV_GLOBAL_ID ldc_gid =
            get_block_gid_from_re_gid(static_cast<DEV_GLOBAL_ID>(re), DEV_ELEMENT_LEVELING_DELAY_CHAIN);
        // A missing block is -1, not the invalid element kind.
        FTK_IE_UNLESS_TEXT(ldc_gid != DEV_ILLEGAL_GLOBAL_ID, "ldc_gid != DEV_ELEMENT_INVALID");
        if (ldc_gid != DEV_ILLEGAL_GLOBAL_ID) ldc_gids.insert(ldc_gid);
    }
    // Every element found must belong to the same chain.
    FTK_IE_UNLESS(ldc_gids.size() == 1);
    if (ldc_gids.size() != 1) return;
    FPP_LOCATION* ldc_loc = m_device->location_by_payload(static_cast<int64_t>(*ldc_gids.begin()));
    FTK_IE_UNLESS(ldc_loc && ldc_loc->has_type(LEVELING_DELAY_CHAIN));
    if (ldc_loc == nullptr || !ldc_loc->has_type(LEVELING_DELAY_CHAIN)) return;
    FPP_RR_NODE* ldc_rr_node = ldc_loc->rr_node(CLKOUT);
    FTK_IE_UNLESS(ldc_rr_node);
    if (ldc_rr_node == nullptr) return;
    FPP_RR_NODE* clkin = loc->rr_node(CLKIN);
    if (clkin != nullptr) {
        const int capacity = clkin->capacity();
        FTK_IE_UNLESS_TEXT(capacity < FTK_MINT_MAX_HPHY_CLOCKS_FROM_LDC, "capacity < max_hphy_clocks_from_ldc");
        if (capacity >= FTK_MINT_MAX_HPHY_CLOCKS_FROM_LDC) return;
        clkin->set_capacity(capacity + 1);
    } else {
        clkin = FPP_RR_NODE::create(loc, CLKIN);
    }
    ldc_rr_node->add_fanout(clkin);
}

// For each bit of a PHY output bus, finds the one DDIO output the bit's route element reaches. It
// makes the bit's node and feeds HPHY_SIG of each cluster above that DDIO. A cluster's HPHY_SIG
// capacity grows by one per bit up to four, and further bits skip that cluster. Bits at or past
// max_port_width are ignored.
void FTK_MODULE_MINT::create_hphy_routing_to_io(FPP_LOCATION* hphy_loc, DB_OUTPUT_PORT_TYPE port,
                                                FPP_SYMBOL* port_symbols, unsigned int max_port_width) {
    // Walk settings: the hop budget key with default 5 and floor 1, a fan-out walk, the DDIO PHY
    // input element kind sought and its DDIO block kind, plus the texts for debug output and
    // checks.
    static const FTK_HPHY_WALK s_walk = {{"ftk_module_mint_max_hphy_to_io_re_hops", 5, 1},
                                         true,
                                         DEV_ELEMENT_DDIO_OUT_HPHY_IN,
                                         DEV_ELEMENT_DDIO_OUT,
                                         "driven by",
                                         "ddio_re_gids.size() == 1",
                                         "ddio_gid != DEV_ELEMENT_INVALID",
                                         "ddio_loc && ddio_loc->has_type(DDIO_OUT)"};
    static const int max_hphy_to_io_re_hops =
        ftk_cfg_get_walk_budget(s_walk.budget.key, s_walk.budget.default_value, s_walk.budget.min_value);
    const DEV_GLOBAL_ID hphy_gid = get_gid_from_fpp_location(hphy_loc);
    FTK_IE_UNLESS(hphy_gid != DEV_ILLEGAL_GLOBAL_ID);
    if (hphy_gid == DEV_ILLEGAL_GLOBAL_ID) return;
    std::vector<unsigned> hphy_re_gids;
    get_blk_output_re_gids(hphy_gid, port, &hphy_re_gids);
    FTK_IE_UNLESS(hphy_re_gids.size() <= max_port_width);
    const size_t width = std::min<size_t>(hphy_re_gids.size(), max_port_width);
    for (unsigned literal_index = 0; literal_index < width; ++literal_index) {
        const DEV_GLOBAL_ID hphy_re_gid = static_cast<DEV_GLOBAL_ID>(hphy_re_gids[literal_index]);
        FTK_IE_UNLESS(hphy_re_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (hphy_re_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        FPP_LOCATION* ddio_loc = find_hphy_bit_location(s_walk, DDIO_OUT, hphy_gid, hphy_re_gid,
                                                        max_hphy_to_io_re_hops, DB_OUTPUT_PORT_TYPE_STRING[port],
                                                        literal_index);
        if (ddio_loc == nullptr) continue;
        const std::vector<FPP_LOCATION*> io_cluster_locs = ddio_loc->ancestors(IO_CLUSTER);
        FTK_IE_UNLESS(io_cluster_locs.size() == 1 || io_cluster_locs.size() == 2);
        if (io_cluster_locs.empty()) continue;
        FTK_IE_UNLESS_TEXT(hphy_loc->rr_node(port_symbols[literal_index]) == NULL,
                           "hphy_loc->rr_node(port_symbol[literal_index]) == NULL");
        if (hphy_loc->rr_node(port_symbols[literal_index]) != nullptr) continue;
        FPP_RR_NODE* bit_node = FPP_RR_NODE::create(hphy_loc, port_symbols[literal_index]);
        for (FPP_LOCATION* io_cluster : io_cluster_locs) {
            FPP_RR_NODE* hphy_sig = io_cluster->rr_node(HPHY_SIG);
            if (hphy_sig != nullptr) {
                const int capacity = hphy_sig->capacity();
                FTK_IE_UNLESS_TEXT(capacity < FTK_MINT_MAX_HPHY_SIGNALS_PER_IO, "capacity < 4");
                if (capacity >= FTK_MINT_MAX_HPHY_SIGNALS_PER_IO) continue;
                hphy_sig->set_capacity(capacity + 1);
            } else {
                hphy_sig = FPP_RR_NODE::create(io_cluster, HPHY_SIG);
            }
            bit_node->add_fanout(hphy_sig);
        }
    }
}

// Walks back from each bit of the PHY's read-data-valid input to the one LFIFO valid output
// reaching it. It connects that LFIFO's new RDATA_VALID node to the PHY's new HPHY_RDATA_VALID
// node for the bit. A bit whose nodes already exist is skipped after an internal error.
void FTK_MODULE_MINT::create_hphy_routing_to_lfifo(FPP_LOCATION* hphy_loc) {
    static const FTK_HPHY_WALK s_walk = {{"ftk_module_mint_max_lfifo_to_hphy_re_hops", 5, 1},
                                         false,
                                         DEV_ELEMENT_LFIFO_RDATA_VALID_OUT,
                                         DEV_ELEMENT_LFIFO,
                                         "that drives",
                                         "lfifo_re_gids.size() == 1",
                                         "lfifo_gid != DEV_ELEMENT_INVALID",
                                         "lfifo_loc && lfifo_loc->has_type(LFIFO)"};
    static const int max_lfifo_to_hphy_re_hops =
        ftk_cfg_get_walk_budget(s_walk.budget.key, s_walk.budget.default_value, s_walk.budget.min_value);
    const DEV_GLOBAL_ID hphy_gid = get_gid_from_fpp_location(hphy_loc);
    FTK_IE_UNLESS(hphy_gid != DEV_ILLEGAL_GLOBAL_ID);
    if (hphy_gid == DEV_ILLEGAL_GLOBAL_ID) return;
    std::vector<unsigned> hphy_re_gids;
    get_blk_input_re_gids(hphy_gid, DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, &hphy_re_gids);
    FTK_IE_UNLESS(hphy_re_gids.size() <= HPHY_RDATA_VALID_WIDTH);
    const size_t width = std::min<size_t>(hphy_re_gids.size(), HPHY_RDATA_VALID_WIDTH);
    for (unsigned i = 0; i < width; ++i) {
        const DEV_GLOBAL_ID hphy_re_gid = static_cast<DEV_GLOBAL_ID>(hphy_re_gids[i]);
        FTK_IE_UNLESS(hphy_re_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (hphy_re_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        FPP_LOCATION* lfifo_loc =
            find_hphy_bit_location(s_walk, LFIFO, hphy_gid, hphy_re_gid, max_lfifo_to_hphy_re_hops,
                                   DB_INPUT_PORT_TYPE_STRING[DB_IPORT_DDIOPHYDQSLOGICRDATAVALID], i);
        if (lfifo_loc == nullptr) continue;
        FPP_RR_NODE* lfifo_rr_node = lfifo_loc->rr_node(RDATA_VALID);
        FTK_IE_UNLESS(lfifo_rr_node == NULL);
        if (lfifo_rr_node != nullptr) continue;
        lfifo_rr_node = FPP_RR_NODE::create(lfifo_loc, RDATA_VALID);
        FPP_RR_NODE* hphy_rr_node = hphy_loc->rr_node(HPHY_RDATA_VALID[i]);
        FTK_IE_UNLESS(hphy_rr_node == NULL);
        if (hphy_rr_node != nullptr) continue;
        hphy_rr_node = FPP_RR_NODE::create(hphy_loc, HPHY_RDATA_VALID[i]);
        lfifo_rr_node->add_fanout(hphy_rr_node);
    }
}

// Walks the route graph forward from the element when walk.fanout is set and backward otherwise,
// collecting elements of walk.re_kind within max_hops.
std::vector<unsigned> FTK_MODULE_MINT::walk_from_hphy_bit(const FTK_HPHY_WALK& walk, DEV_GLOBAL_ID hphy_re_gid,
                                                          int max_hops) const {
    std::vector<unsigned> walked;
    if (walk.fanout) {
        collect_res_in_fanout_by_type(hphy_re_gid, walk.re_kind, max_hops, walked);
    } else {
        collect_res_in_fanin_by_type(hphy_re_gid, walk.re_kind, max_hops, walked);
    }
    return walked;
}

// Posts the too-small hop-budget error at most once per key for this module, tracked in
// m_reported_hop_budgets, and calls ftk_walk_budget_named before posting.
void FTK_MODULE_MINT::report_hop_budget(const FTK_HOP_BUDGET& budget, int value, const char* source,
                                        const char* destination) {
    if (!m_reported_hop_budgets.insert(budget.key).second) return;
    ftk_walk_budget_named(budget.key);
    MSG_FTK_MODULE_MINT::E::HOP_BUDGET_TOO_SMALL(budget.key, value, source, destination, budget.default_value)->post();
}

// Reports each budget whose configured value is below its default, and returns true when there was
// at least one.
bool FTK_MODULE_MINT::report_hop_budgets_below_default(const FTK_HOP_BUDGET* budgets, size_t count, const char* source,
                                                       const char* destination) {
    const std::vector<FTK_HOP_BUDGET_VALUE> below = ftk_hop_budgets_below_default(budgets, count);
    for (const FTK_HOP_BUDGET_VALUE& budget : below)
        report_hop_budget(*budget.budget, budget.value, source, destination);
    return !below.empty();
}

// Walks from a PHY bit's route element and returns the location of loc_type holding the single
// element found. When the set budget is below the default and misses, but a walk at the default
// finds exactly one, the budget is reported and null returned. With budget 3 and default 5, zero
// found at 3 and one at 5 gives that report. An empty result under the skip switch, on by default
// for Mirtel, returns null silently.
FPP_LOCATION* FTK_MODULE_MINT::find_hphy_bit_location(const FTK_HPHY_WALK& walk, FPP_SYMBOL loc_type,
                                                      DEV_GLOBAL_ID hphy_gid, DEV_GLOBAL_ID hphy_re_gid, int max_hops,
                                                      const char* port_name, unsigned bit) {
    const std::vector<unsigned> re_gids = ftk_mint_first_seen(walk_from_hphy_bit(walk, hphy_re_gid, max_hops));
    if (m_debug) {
        ftk_msg_debug("FOUND %d REs %s HPHY %s port %s[%u]", static_cast<int>(re_gids.size()), walk.relation,
                      gid_to_string(hphy_gid).c_str(), port_name, bit);
    }
    if (re_gids.size() != 1 && max_hops < walk.budget.default_value &&
        ftk_mint_first_seen(walk_from_hphy_bit(walk, hphy_re_gid, walk.budget.default_value)).size() == 1) {
        report_hop_budget(
            walk.budget, max_hops,
            stl_sprintf("bit %u of port %s of the hard PHY %s", bit, port_name, m_die_info->get_name(hphy_gid).c_str())
                .c_str(),
            stl_sprintf("its %s", dstr_get_debug_string(walk.block_kind).c_str()).c_str());
        return nullptr;
    }
    if (re_gids.empty() &&
        cfg_is_on("ftk_module_mint_skip_device_assertions_for_hphy", m_family_enum == DEV_FAMILY_MIRTEL)) {
        return nullptr;
    }
    FTK_IE_UNLESS_TEXT(re_gids.size() == 1, walk.count_text);
    if (re_gids.size() != 1) return nullptr;
    const DEV_GLOBAL_ID block_gid =
        get_block_gid_from_re_gid(static_cast<DEV_GLOBAL_ID>(re_gids.front()), walk.block_kind);
    // A missing block is -1, not the invalid element kind.
    FTK_IE_UNLESS_TEXT(block_gid != DEV_ILLEGAL_GLOBAL_ID, walk.gid_text);
    if (block_gid == DEV_ILLEGAL_GLOBAL_ID) return nullptr;
    FPP_LOCATION* loc = m_device->location_by_payload(static_cast<int64_t>(block_gid));
    FTK_IE_UNLESS_TEXT(loc != nullptr && loc->has_type(loc_type), walk.loc_text);
    return loc != nullptr && loc->has_type(loc_type) ? loc : nullptr;
}

// Returns the atom-modification utility of the periphery placement singleton; both must exist, or
// an internal error is raised.
AMM_ATOM_MOD_UTILITY* ftk_mint_lent_atom_mod_util() {
    FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    FTK_IE_UNLESS_TEXT(ftk_pp_util != NULL, "ftk_pp_util");
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_pp_util->get_amm_atom_mod_utility();
    FTK_IE_UNLESS_TEXT(amm_atom_mod_util != NULL, "amm_atom_mod_util");
    return amm_atom_mod_util;
}
