/*
 * Builds the address/command groups of the memory interface module, both on the device and in the
 * design. On the device, create_device makes one ADD_CMD_GROUP location for each DQ group of the
 * architecture's first DQS mode. Each group gets that DQ group's I/O clusters, its ADDR_CLK clock
 * phase select and any other I/O clusters the select can drive; add_group_clock_inputs then gives
 * each group a CLKIN fed by the DQS leveling delay chain that drives the DQ group. In the design,
 * create_design makes a cell for each atom that is_add_cmd_clock_phase_select accepts, and
 * cluster_cps_cell puts it under a DQ group cell or a new group cell, linked to its leveling delay
 * chain. The constructor must run first because every method relies on the symbols it interns, and
 * the location lookups need the parent links that create_device sets up.
 */
#include "fitter/ftk/mint/ftk_module_mint_add_cmd_ops.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_impl.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_util.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_order.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

namespace {

// The physical clock source of the address/command clock.
constexpr int FTK_CPS_SOURCE_ADD_CMD = 5;
// How far a DQS leveling delay chain's clock may travel to a DQ group's clock input.
constexpr int FTK_LDC_TO_DQ_GROUP_HOPS = 10;

using FTK_CELL_ID_SET = std::set<FPP_CELL*, FPP_LESS_PTR_BY_ID<FPP_CELL>, MEM_STL_ALLOCATOR<FPP_CELL*>>;

}  // namespace

// Interns the names of the location, cell, resource and port types used here; m_debug is read last
// from the ftk_module_mint_debug setting and is off when that setting is unset.
FTK_MODULE_MINT_ADD_CMD_MGR::FTK_MODULE_MINT_ADD_CMD_MGR(FTK_MODULE_MINT& mint, DEV_FAMILY_ENUM family)
    : m_debug(false), m_mint(mint), m_family(family) {
    TYPE = ftk_symbol("TYPE");
    LEVELING_DELAY_CHAIN_GROUP = ftk_symbol("LEVELING_DELAY_CHAIN_GROUP");
    LEVELING_DELAY_CHAIN = ftk_symbol("LEVELING_DELAY_CHAIN");
    DQ_GROUP = ftk_symbol("DQ_GROUP");
    ADD_CMD_GROUP = ftk_symbol("ADD_CMD_GROUP");
    DQS_LOGIC_BLOCK = ftk_symbol("DQS_LOGIC_BLOCK");
    DQSLB_LMUX_PATH = ftk_symbol("DQSLB_LMUX_PATH");
    CLK_PHASE_SELECT = ftk_symbol("CLK_PHASE_SELECT");
    LDC_TYPE = ftk_symbol("LDC_TYPE");
    LDC_TYPE_DQS = ftk_symbol("LDC_TYPE_DQS");
    CPS_TYPE = ftk_symbol("CPS_TYPE");
    CPS_ADDR_CLK = ftk_symbol("CPS_ADDR_CLK");
    IO_CLUSTER = ftk_symbol("IO_CLUSTER");
    IO_PAD = ftk_symbol("IO_PAD");
    BONDED_IO_PAD = ftk_symbol("BONDED_IO_PAD");
    CLKOUT = ftk_symbol("CLKOUT");
    CLKIN = ftk_symbol("CLKIN");
    m_debug = cfg_is_on("ftk_module_mint_debug", false);
}

// The checks run in a fixed order and the first failure returns, so the debug output names only
// the first reason. The exception is the load scan, which reports every disqualifying load.
bool FTK_MODULE_MINT_ADD_CMD_MGR::is_add_cmd_clock_phase_select(CDB_ATOM_NODE* atom) const {
    if (atom == nullptr || !atom->is_clk_phase_select()) return false;
    const int id = static_cast<int>(atom->get_id());
    int source = 0;
    // Every clock phase select is expected to carry a readable physical clock source; if it does
    // not, that is reported as an internal error.
    const bool enum_valid = cga_current_interface()->get_enum_data(atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, &source);
    FTK_IE_UNLESS(enum_valid);
    if (source != FTK_CPS_SOURCE_ADD_CMD) {
        if (m_debug) {
            ftk_msg_debug(
                "FTK_MODULE_MINT_ADD_CMD_MGR - CPS %d is NOT an ADDR_CMD CPS because it doesn't have "
                "PHYSICAL_CLOCK_SOURCE=add_cmd",
                id);
        }
        return false;
    }
    // Either form of phase control disqualifies the select: the bool flag or a nonzero use count.
    if (cut_cga_get_bool_data(atom, CGA_BOOL_USE_PHASECTRLIN, false) ||
        cut_cga_get_int_data(atom, CGA_INT_PHASECTRLIN_USE, false) != 0) {
        if (m_debug) {
            ftk_msg_debug("FTK_MODULE_MINT_ADD_CMD_MGR - CPS %d is NOT an ADDR_CMD CPS because it has USE_PHASECTRLIN = TRUE",
                          id);
        }
        return false;
    }
    bool result = true;
    // result is cleared instead of returned so that, with debugging on, every bad load gets its
    // own message rather than only the first.
    for (CDB_ATOM_NODE* dst_atom : CUT_ATOM_UTIL::get_atoms_via_atom_oterm(atom, DB_OPORT_PHASE_CLKOUT)) {
        if (dst_atom->is_ff()) continue;
        // A DDIO output disqualifies the select only when it runs in half-rate mode, and that mode
        // must be readable from the atom.
        if (dst_atom->is_ddio_out()) {
            bool is_half_rate_mode = false;
            FTK_IE_UNLESS_TEXT(
                cga_current_interface()->get_bool_data(dst_atom, CGA_BOOL_HALF_RATE_MODE, &is_half_rate_mode),
                "::cga_current_interface()->get_bool_data(dst_atom, CGA_BOOL_HALF_RATE_MODE, &is_half_rate_mode)");
            if (!is_half_rate_mode) continue;
            if (m_debug) {
                ftk_msg_debug(
                    "FTK_MODULE_MINT_ADD_CMD_MGR - CPS %d is NOT an ADDR_CMD CPS because it fans out to a HR DDIO_OUT",
                    id);
            }
            result = false;
            continue;
        }
        // Any load type other than a register or a DDIO output disqualifies the select; the
        // message names its WYSIWYG type for this family.
        if (m_debug) {
            ftk_msg_debug("FTK_MODULE_MINT_ADD_CMD_MGR - CPS %d is NOT an ADDR_CMD CPS because it fans out to a %s atom",
                          id, WYS_INFO::get_wysiwyg_string_name(dst_atom->get_wysiwyg_type(), m_family));
        }
        result = false;
    }
    return result;
}

// Only DQ groups of the first DQS mode get address/command groups, so both lookups reject wider
// groups by reporting mode_text and returning false.
bool FTK_MODULE_MINT_ADD_CMD_MGR::check_primitive_dq_group(FPP_LOCATION* dq_group_loc, const char* mode_text) const {
    FTK_IE_UNLESS(dq_group_loc);
    if (dq_group_loc == nullptr) return false;
    FTK_IE_UNLESS(dq_group_loc->type() == DQ_GROUP);
    if (m_mint.get_dqs_mode_of_dqsxn_group_loc(dq_group_loc) != m_mint.m_arch->dqs_modes(0)) {
        FTK_IE(mode_text);
        return false;
    }
    return true;
}

// A count other than exactly one is reported. With no resource, or a resource with no values, the
// result is FPP_NULL, which never equals the type symbols it is compared with.
FPP_SYMBOL FTK_MODULE_MINT_ADD_CMD_MGR::single_resource_value(FPP_LOCATION* loc, FPP_SYMBOL name,
                                                              const char* null_text) const {
    const std::vector<FPP_RESOURCE*> resources = loc->resources(name);
    FTK_IE_UNLESS(resources.size() == 1);
    FPP_RESOURCE* resource = resources.empty() ? nullptr : resources.front();
    FTK_IE_UNLESS_TEXT(resource != nullptr, null_text);
    if (resource == nullptr || resource->values().empty()) return FPP_NULL;
    return resource->values().front();
}

// Of the DQ group's CLK_PHASE_SELECT descendants, only the one whose CPS_TYPE is CPS_ADDR_CLK
// counts. A second match is reported and the last one found is kept; no match is reported and
// gives null.
FPP_LOCATION* FTK_MODULE_MINT_ADD_CMD_MGR::find_add_cmd_clock_phase_select_loc(FPP_LOCATION* dq_group_loc) const {
    if (!check_primitive_dq_group(dq_group_loc,
                                  "find_add_cmd_clock_phase_select_loc() only works on primitive DQ_GROUP locations")) {
        return nullptr;
    }
    const std::vector<FPP_LOCATION*> cps_locs = dq_group_loc->descendants(CLK_PHASE_SELECT);
    FTK_IE_UNLESS(!cps_locs.empty());
    FPP_LOCATION* found = nullptr;
    for (FPP_LOCATION* cps_loc : cps_locs) {
        FTK_IE_UNLESS(cps_loc && cps_loc->type() == CLK_PHASE_SELECT);
        if (single_resource_value(cps_loc, CPS_TYPE, "cps_resource") != CPS_ADDR_CLK) continue;
        FTK_IE_UNLESS_TEXT(found == nullptr, "Found multiple CPS locations of type ADDR_CLK in same DQS_LOGIC_BLOCK");
        found = cps_loc;
    }
    FTK_IE_UNLESS_TEXT(found != nullptr, "Couldn't find ANY CPS location of type ADDR_CLK in DQS_LOGIC_BLOCK");
    return found;
}

// The group is reached through the ADDR_CLK select because create_device makes that select, not
// the DQ group location, a child of the group; the first ADD_CMD_GROUP ancestor is taken.
FPP_LOCATION* FTK_MODULE_MINT_ADD_CMD_MGR::get_related_add_cmd_group_loc(FPP_LOCATION* dq_group_loc) const {
    if (!check_primitive_dq_group(dq_group_loc,
                                  "get_related_add_cmd_group() only works on primitive DQ_GROUP locations")) {
        return nullptr;
    }
    FPP_LOCATION* cps_loc = find_add_cmd_clock_phase_select_loc(dq_group_loc);
    if (cps_loc == nullptr) return nullptr;
    const std::vector<FPP_LOCATION*> groups = cps_loc->ancestors(ADD_CMD_GROUP);
    FPP_LOCATION* add_cmd_group_loc = groups.empty() ? nullptr : groups.front();
    FTK_IE_UNLESS(add_cmd_group_loc && add_cmd_group_loc->type() == ADD_CMD_GROUP);
    return add_cmd_group_loc;
}

void FTK_MODULE_MINT_ADD_CMD_MGR::create_device(FPP_DEVICE* device) {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT_ADD_CMD_MGR::create_device");
    FTK_IE_UNLESS(device);
    if (device == nullptr) return;
    const FTK_DQS_MODE mode0 = m_mint.m_arch->dqs_modes(0);
    int n = 0;
    for (FPP_LOCATION* dq_group_loc : device->locations(DQ_GROUP)) {
        // Wider DQ groups are skipped before the counter moves, so the created groups are numbered
        // ADD_CMD_GROUP_0, ADD_CMD_GROUP_1 and so on without gaps.
        if (m_mint.get_dqs_mode_of_dqsxn_group_loc(dq_group_loc) != mode0) continue;
        FPP_LOCATION* add_cmd_group_loc =
            m_mint.create_location(ADD_CMD_GROUP, stl_sprintf("ADD_CMD_GROUP_%d", n), FTK_MERGABLE_LOCATION);
        ++n;
        // Every direct IO_CLUSTER child joins the group; the later check expects the select to
        // drive each of them.
        const std::vector<FPP_LOCATION*> io_clusters = dq_group_loc->children_of_type(IO_CLUSTER);
        FTK_IE_UNLESS_TEXT(!io_clusters.empty(), "Found DQ_GROUP location without any IO_CLUSTER children");
        for (FPP_LOCATION* io_cluster_loc : io_clusters) {
            FTK_IE_UNLESS(io_cluster_loc && io_cluster_loc->type() == IO_CLUSTER);
            add_cmd_group_loc->add_child(io_cluster_loc);
        }
        FPP_LOCATION* cps_loc = find_add_cmd_clock_phase_select_loc(dq_group_loc);
        // A DQ group without an ADDR_CLK select keeps only its own I/O clusters and skips the
        // drive checks below.
        if (cps_loc == nullptr) continue;
        add_cmd_group_loc->add_child(cps_loc);
        // Several address/command selects may share it until they are merged after placement.
        cps_loc->set_shareable(true);

        // Each I/O cluster the select can drive is sorted by whether it lies in this DQ group.
        // Clusters inside must already have been added above; clusters outside must not be in the
        // group yet and are added now.
        std::vector<FPP_LOCATION*> driven;
        m_mint.get_io_locations_driven_by_cps(static_cast<unsigned>(FTK_MODULE::get_gid_from_fpp_location(cps_loc)),
                                              driven);
        size_t num_dq_io_clusters = 0;
        int num_non_dq_io_clusters = 0;
        for (FPP_LOCATION* io_cluster_loc : driven) {
            FTK_IE_UNLESS(io_cluster_loc && io_cluster_loc->type() == IO_CLUSTER);
            const std::vector<FPP_LOCATION*> in_group = io_cluster_loc->ancestors(DQ_GROUP);
            const bool dq = std::find(in_group.begin(), in_group.end(), dq_group_loc) != in_group.end();
            const std::vector<FPP_LOCATION*> above = io_cluster_loc->ancestors(ADD_CMD_GROUP);
            const bool below = std::find(above.begin(), above.end(), add_cmd_group_loc) != above.end();
            if (dq) {
                FTK_IE_UNLESS_TEXT(below, "add_cmd_group_loc->is_descendant(io_cluster_loc)");
                ++num_dq_io_clusters;
            } else {
                FTK_IE_UNLESS_TEXT(!below, "!add_cmd_group_loc->is_descendant(io_cluster_loc)");
                add_cmd_group_loc->add_child(io_cluster_loc);
                ++num_non_dq_io_clusters;
            }
        }
        // Example: a DQ group with 4 I/O clusters whose select drives all 4 plus 2 elsewhere gives
        // num_dq_io_clusters 4, which passes, and adds 2 outside clusters. The check is waived by
        // the skip setting. For DEV_FAMILY_TORVIK, any outside cluster is an internal error.
        FTK_IE_UNLESS_TEXT(num_dq_io_clusters == io_clusters.size() ||
                               cfg_is_on("ftk_module_mint_skip_device_assertions_for_io_config", false),
                           "num_dq_io_clusters == io_clusters.size() || "
                           "cfg_is_on(\"ftk_module_mint_skip_device_assertions_for_io_config\")");
        if (m_family == DEV_FAMILY_TORVIK) FTK_IE_UNLESS(num_non_dq_io_clusters == 0);
    }
    // Runs after the loop because add_group_clock_inputs finds each group through its select's
    // ADD_CMD_GROUP ancestor, which exists only once the children above have been added.
    add_group_clock_inputs(device);
    FTK_MODULE::add_summary_resources(device, ADD_CMD_GROUP, IO_PAD, BONDED_IO_PAD);
}

// For each DQS-type leveling delay chain, follows the routing graph from its CLKOUT to DQ_GROUP
// CLKIN nodes within FTK_LDC_TO_DQ_GROUP_HOPS. For each first-mode DQ group reached, a new CLKIN
// node of its address/command group is added to the fanout of the chain that drives that DQ group.
void FTK_MODULE_MINT_ADD_CMD_MGR::add_group_clock_inputs(FPP_DEVICE* device) {
    const FTK_DQS_MODE mode0 = m_mint.m_arch->dqs_modes(0);
    for (FPP_LOCATION* ldc_loc : device->locations(LEVELING_DELAY_CHAIN)) {
        FTK_IE_UNLESS(ldc_loc);
        if (ldc_loc == nullptr) continue;
        if (single_resource_value(ldc_loc, LDC_TYPE, "ldc_resource") != LDC_TYPE_DQS) continue;
        std::vector<FPP_LOCATION*> dq_groups;
        FTK_MODULE::find_locs_from_fpp_rr_graph(ldc_loc, CLKOUT, DQ_GROUP, CLKIN, dq_groups, FTK_LDC_TO_DQ_GROUP_HOPS,
                                                true);
        if (dq_groups.empty()) {
            if (m_debug) ftk_msg_debug("MINT: LDC %d doesn't drive any DQ_GROUPS", ldc_loc->id());
            continue;
        }
        // A group reached along two paths is listed twice; its clock input is made once.
        std::vector<FPP_LOCATION*> handled;
        for (FPP_LOCATION* dq_group_loc : dq_groups) {
            FTK_IE_UNLESS(dq_group_loc);
            // Wider DQ groups have no address/command group, so they are skipped.
            if (dq_group_loc == nullptr || m_mint.get_dqs_mode_of_dqsxn_group_loc(dq_group_loc) != mode0) continue;
            if (std::find(handled.begin(), handled.end(), dq_group_loc) != handled.end()) continue;
            handled.push_back(dq_group_loc);
            FPP_LOCATION* add_cmd_group_loc = get_related_add_cmd_group_loc(dq_group_loc);
            FTK_IE_UNLESS(add_cmd_group_loc);
            // The driver comes from the DQ group CLKIN's own fanin, not from ldc_loc, so the
            // group's clock input hangs off the chain that feeds that DQ group directly.
            FPP_RR_NODE* dq_group_rr = dq_group_loc->rr_node(CLKIN);
            FTK_IE_UNLESS(dq_group_rr);
            if (add_cmd_group_loc == nullptr || dq_group_rr == nullptr) continue;
            const std::vector<FPP_RR_NODE*>& ldc_rr_nodes = dq_group_rr->fanin();
            FTK_IE_UNLESS(!ldc_rr_nodes.empty());
            FPP_RR_NODE* driver = nullptr;
            for (FPP_RR_NODE* rr_node : ldc_rr_nodes) {
                FTK_IE_UNLESS(rr_node);
                FPP_LOCATION* driver_loc = rr_node != nullptr ? rr_node->location() : nullptr;
                FTK_IE_UNLESS_TEXT(driver_loc != nullptr, "Couldn't find LDC driving DQ_GROUP CLKIN RR");
                // Fanin from chains of other types is ignored; exactly one DQS chain is expected
                // among the rest, and a second one is reported.
                if (driver_loc == nullptr || single_resource_value(driver_loc, LDC_TYPE, "ldc_resource") != LDC_TYPE_DQS)
                    continue;
                FTK_IE_UNLESS_TEXT(driver == nullptr, "Found multiple LDC locations of type LDC_TYPE_DQS driving one DQ_GROUP");
                driver = rr_node;
            }
            FTK_IE_UNLESS_TEXT(driver != nullptr, "Couldn't find LDC of type LDC_TYPE_DQS driving DQ_GROUP");
            if (driver != nullptr) driver->add_fanout(FPP_RR_NODE::create(add_cmd_group_loc, CLKIN));
        }
    }
}

// Scans atom ids from 0 up to and including the largest, skipping unused ids, non-selects and
// atoms that already have a cell by payload. Accepted selects are counted from 1 in id order, and
// that count names any new group cell, so the first select alone in its group gives
// ADDR_CMD_GROUP_1. A null design returns true after the report.
bool FTK_MODULE_MINT_ADD_CMD_MGR::create_design(FPP_DESIGN* design) {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT_ADD_CMD_MGR::create_design");
    FTK_IE_UNLESS(design);
    if (design == nullptr) return true;
    FITCC_DESIGN* fitcc_design = FITCC_ENV::s_env->get_design();
    int count = 0;
    for (int id = 0; id <= fitcc_design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = fitcc_design->get_cdb_atom_node(id);
        if (atom == nullptr || !atom->is_clk_phase_select() || design->get_cell_by_payload(id) != nullptr) continue;
        if (!is_add_cmd_clock_phase_select(atom)) continue;
        FPP_CELL* cell = m_mint.create_cell(CLK_PHASE_SELECT, atom);
        ++count;
        cluster_cps_cell(cell, design, count);
    }
    FTK_MODULE::add_summary_requirements(design, ADD_CMD_GROUP, IO_CLUSTER, BONDED_IO_PAD);
    ftk_msg_debug("MINT: Created %d ADDR_CMD CPS cells", count);
    return true;
}

void FTK_MODULE_MINT_ADD_CMD_MGR::cluster_cps_cell(FPP_CELL* cps_cell, FPP_DESIGN* design, int number) {
    FTK_IE_UNLESS(cps_cell && cps_cell->type() == CLK_PHASE_SELECT);
    FTK_IE_UNLESS_TEXT(design != NULL, "fpp_design");
    if (cps_cell == nullptr || design == nullptr) return;
    CDB_ATOM_NODE* cps_atom = FTK_MODULE::get_atom_from_fpp_cell(cps_cell);
    FTK_IE_UNLESS(is_add_cmd_clock_phase_select(cps_atom));
    // A select is clustered only once; it must not have a parent yet.
    FTK_IE_UNLESS_TEXT(cps_cell->parent() == nullptr, "Can't cluster CPS_CELL into multiple hierarchies");

    FPP_CELL* dq_group = nullptr;
    FTK_CELL_ID_SET free_io_clusters;
    // Loads without a cell, or not under an IO_CLUSTER cell, are ignored. Clusters inside a DQ
    // group fix the target group, which must be the same for all loads. Clusters outside any DQ
    // group are gathered in the set, without duplicates, and join whichever group cell results
    // below.
    for (CDB_ATOM_NODE* load : CUT_ATOM_UTIL::get_atoms_via_atom_oterm(cps_atom, DB_OPORT_PHASE_CLKOUT)) {
        FPP_CELL* load_cell = design->get_cell_by_payload(load->get_id());
        FPP_CELL* io_cluster = load_cell != nullptr ? load_cell->ancestor(IO_CLUSTER) : nullptr;
        if (io_cluster == nullptr) continue;
        FPP_CELL* group = io_cluster->ancestor(DQ_GROUP);
        if (group == nullptr) {
            free_io_clusters.insert(io_cluster);
            continue;
        }
        FTK_IE_UNLESS_TEXT(dq_group == nullptr || dq_group == group,
                           "ADD_CMD Clock phase select atom fans out to I/Os in multiple DQ_GROUPS");
        dq_group = group;
    }

    FPP_CELL* group_cell = dq_group;
    // With a DQ group, the module clusters the select first. Only if that succeeds does the
    // DQS_LOGIC_BLOCK now holding the select become a child of the DQ group cell, which also
    // serves as group_cell.
    if (dq_group != nullptr) {
        if (m_mint.cluster_cps_cell(cps_cell, true)) {
            FPP_CELL* dqslb_cell = cps_cell->ancestor(DQS_LOGIC_BLOCK);
            FTK_IE_UNLESS(dqslb_cell);
            if (dqslb_cell != nullptr) dq_group->add_child(dqslb_cell);
        }
    } else {
        // Without a DQ group, a new ADD_CMD_GROUP cell holds the select directly, named from
        // number, for example ADDR_CMD_GROUP_3.
        group_cell = m_mint.create_cell(ADD_CMD_GROUP, stl_sprintf("ADDR_CMD_GROUP_%d", number));
        group_cell->add_child(cps_cell);
    }
    for (FPP_CELL* io_cluster : free_io_clusters) group_cell->add_child(io_cluster);

    // Input 0 of the select's PHASE_CLKIN must come from a leveling delay chain that already has a
    // cell. Its CLKOUT is linked to the group's CLKIN unless that link already exists, which
    // matches the CLKIN that add_group_clock_inputs adds on the device.
    CDB_ATOM_NODE* ldc_atom = CUT_ATOM_UTIL::get_atom_via_atom_iterm(cps_atom, DB_IPORT_PHASE_CLKIN, 0, false, nullptr);
    FTK_IE_UNLESS(ldc_atom && ldc_atom->is_leveling_delay_chain());
    FPP_CELL* ldc = ldc_atom != nullptr ? design->get_cell_by_payload(ldc_atom->get_id()) : nullptr;
    FTK_IE_UNLESS(ldc && ldc->type() == LEVELING_DELAY_CHAIN);
    if (ldc != nullptr) FPP_LINK::create_unless_exists(ldc, CLKOUT, group_cell, CLKIN, {});
}
