#include "fitter/ftk/mint/ftk_module_mint_impl.h"

#include <algorithm>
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
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_location.h"
#include "host/dev/dev_pad_info.h"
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

constexpr int FTK_MINT_PLL_TO_DLL_MAX_HOPS = 10;
constexpr int FTK_MINT_IO_CONFIG_TO_IO_MAX_HOPS = 10;
// The walk from a chain's clock output looks this deep below its first fan-out level.
constexpr int FTK_MINT_LDC_TO_DQ_GROUP_DEPTH = 3;
constexpr int FTK_MINT_CPS_TO_LDC_GROUP_MAX_HOPS = 10;
// Wider groups take a block's DQS signals only when nothing narrower serves.
constexpr int FTK_MINT_DQSSIGS_XN_BASE_COST = 1000000;

using FTK_MINT_LOCATION_SET =
    std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*>>;

FPP_RR_NODE* ftk_mint_port_node(FPP_LOCATION* location, FPP_SYMBOL port) {
    FPP_RR_NODE* node = location->rr_node(port);
    return node != nullptr ? node : FPP_RR_NODE::create(location, port);
}

}  // namespace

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

bool FTK_MODULE_MINT::are_banks_driven_by_gid(unsigned gid) const {
    const DEV_GLOBAL_ID block_gid = static_cast<DEV_GLOBAL_ID>(gid);
    return m_gid_info_database->is_2d_int_data_valid(block_gid, DEV_DIE_INFO_2D_INT_IO_BANK_IDS) &&
           !m_gid_info_database->get_2d_int_data(block_gid, DEV_DIE_INFO_2D_INT_IO_BANK_IDS).empty();
}

void FTK_MODULE_MINT::connect_to_bank_hubs(FPP_RR_NODE* node, unsigned gid, FPP_SYMBOL port) {
    for (int bank : get_banks_driven_by_gid(gid)) {
        if (FPP_RR_NODE* hub = get_bank_rr_node(bank, port)) node->add_fanout(hub);
    }
}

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
            FTK_IE_UNLESS(dll_gid != DEV_ILLEGAL_GLOBAL_ID && dll_gid == get_gid_from_fpp_location(dll_loc));

            FPP_RR_NODE* delayctrl = FPP_RR_NODE::create(dll_loc, DELAYCTRL);
            FPP_RR_NODE* offsetctrlout = FPP_RR_NODE::create(dll_loc, OFFSETCTRLOUT);
            connect_to_bank_hubs(delayctrl, static_cast<unsigned>(dll_gid), DELAYCTRL);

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
            FPP_RR_NODE::create(dll_loc, CLKIN);
        }
        return;
    }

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

void FTK_MODULE_MINT::create_dll_routing_to_plls() {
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
        if (m_family_enum == DEV_FAMILY_MIRTEL) continue;
        const int bank_id = banks.front();
        FTK_IE_UNLESS(m_bank_to_ldc_group_locs_map.find(bank_id) == m_bank_to_ldc_group_locs_map.end());
        m_bank_to_ldc_group_locs_map[bank_id] = group;
    }
}

void FTK_MODULE_MINT::debug_ldc_group_bank(DEV_GLOBAL_ID ldc_group_gid, int bank_id) const {
    DEV_LOCATION location;
    m_die_info->get_location(ldc_group_gid, location);
    ftk_msg_debug("LDC group GID %d (X%d_Y%d_Z%d) is in bank id %d", ldc_group_gid, location[DEV_LOCATION_X],
                  location[DEV_LOCATION_Y], location[DEV_LOCATION_SUB_LOCATION], bank_id);
}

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

FPP_LOCATION* FTK_MODULE_MINT::get_ldc_group_in_bank(int bank_id) const {
    FTK_IE_UNLESS(m_family_enum != DEV_FAMILY_MIRTEL);
    FTK_IE_UNLESS(bank_id >= 0 && bank_id < m_num_io_banks);
    const auto it = m_bank_to_ldc_group_locs_map.find(bank_id);
    return it == m_bank_to_ldc_group_locs_map.end() ? nullptr : it->second;
}

FPP_LOCATION* FTK_MODULE_MINT::get_ldc_group_for_dqslb(FPP_LOCATION* dqslb) const {
    FTK_IE_UNLESS(dqslb);
    if (dqslb == nullptr) return nullptr;
    if (m_family_enum != DEV_FAMILY_MIRTEL) return get_ldc_group_in_bank(get_io_bank_id_of_dqslb_loc(dqslb));
    const auto it = m_dqslb_to_ldc_group_locs_map.find(dqslb);
    return it == m_dqslb_to_ldc_group_locs_map.end() ? nullptr : it->second;
}

void FTK_MODULE_MINT::get_io_locations_driven_by_cps(unsigned int cps_gid, std::vector<FPP_LOCATION*>& io_locs) const {
    static const int max_cps_to_io_hops = cfg_get_int_value("ftk_module_mint_max_cps_to_io_hops", 10);
    const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(cps_gid);
    FTK_IE_UNLESS_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "cps_gid != DEV_ILLEGAL_GLOBAL_ID");
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    std::vector<unsigned> cps_re_gids;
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
        FTK_IE_UNLESS(io_clusters.size() == 1 || io_clusters.size() == 2);
        for (FPP_LOCATION* io_cluster : io_clusters) {
            FTK_IE_UNLESS(io_cluster->has_type(IO_CLUSTER));
            if (std::find(io_locs.begin(), io_locs.end(), io_cluster) == io_locs.end()) io_locs.push_back(io_cluster);
        }
    }
}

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
    const DEV_GLOBAL_ID delay_chain_re_gid = static_cast<DEV_GLOBAL_ID>(dc_res.front());
    FTK_IE_UNLESS(delay_chain_re_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_GLOBAL_ID delay_chain_gid = get_block_gid_from_re_gid(delay_chain_re_gid, DEV_ELEMENT_DELAY_CHAIN);
    FTK_IE_UNLESS(delay_chain_gid != DEV_ILLEGAL_GLOBAL_ID);
    if (delay_chain_gid == DEV_ILLEGAL_GLOBAL_ID) return;
    FPP_LOCATION* loc = m_device->location_by_payload(static_cast<int64_t>(delay_chain_gid));
    FTK_IE_UNLESS(loc && loc->has_type(DELAY_CHAIN));
    if (loc == nullptr) return;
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

void FTK_MODULE_MINT::create_dqslb_locations() {
    const FTK_DQS_MODE primitive_mode = m_arch->dqs_modes(0);
    FTK_DQS_PAD_TO_DQSLB_MAP dqs_pad_to_basic_dqslb_map;
    const int num_dqslbs = m_place_info->get_num_element(DEV_ELEMENT_DQS_LOGIC_BLOCK);
    for (int i = 0; i < num_dqslbs; ++i) {
        create_dqslb_location(m_place_info->get_global_id(DEV_ELEMENT_DQS_LOGIC_BLOCK, i), primitive_mode,
                              dqs_pad_to_basic_dqslb_map);
    }
    ftk_msg_debug("DQ group locations not available: skipped");
    add_dqslb_control_path_resources();
    create_tbioc_routing_to_mint_blocks();
}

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
                const bool vfifo = dev_element_child == DEV_ELEMENT_DDIO_OUT || dev_element_child == DEV_ELEMENT_VFIFO;
                (vfifo ? vfifo_path_loc : postamble_path_loc)->add_child(loc);
            }
        } else if (FPP_LOCATION* loc = create_location_recursively(child, FTK_NON_MERGABLE_LOCATION, false)) {
            dqslb_loc->add_child(loc);
        }
    }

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
    FTK_IE_UNLESS(m_dqslb_to_ldc_group_locs_map.find(dqslb_loc) == m_dqslb_to_ldc_group_locs_map.end());
    m_dqslb_to_ldc_group_locs_map[dqslb_loc] = ldc_group_loc;
}

void FTK_MODULE_MINT::create_dqslb_routing(FPP_LOCATION* dqslb_loc,
                                           FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map) {
    FPP_RR_NODE::create(dqslb_loc, DQSBUS);
    if (m_arch->has_n_dqsbus()) FPP_RR_NODE::create(dqslb_loc, N_DQSBUS);
    FPP_RR_NODE* dqssigs = FPP_RR_NODE::create(dqslb_loc, DQSSIGS);
    FPP_RR_NODE* dqssigs_x4 = FPP_RR_NODE::create(m_device);
    FPP_RR_NODE* dqssigs_xn = FPP_RR_NODE::create(m_device);
    dqssigs_x4->set_name("DQSSIGS_X4_RR");
    dqssigs_xn->set_name("DQSSIGS_XN_RR");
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
    FTK_IE_UNLESS_TEXT(dqs_pad_to_basic_dqslb_map.find(key) == dqs_pad_to_basic_dqslb_map.end(),
                       "dqs_pad_to_basic_dqslb_map.find(dqs_pad_id) == dqs_pad_to_basic_dqslb_map.end()");
    dqs_pad_to_basic_dqslb_map.emplace(key, dqslb_loc);
}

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

void FTK_MODULE_MINT::create_tbioc_routing_to_mint_blocks() {
    static const int max_tbioc_hops = cfg_get_int_value("ftk_module_mint_max_tbioc_hops", 10);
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
            if (!ftk_clocks_module_add_fanout_to_fake_clkmux_group_clkout(clocks_module, node)) {
                FTK_IE("Couldn't hook up memory interface to 'fake' clkmux group");
            }
        }
    }
}
