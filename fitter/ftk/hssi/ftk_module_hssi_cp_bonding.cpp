/*
 * Keeps one bonding util for each column of chained PCS blocks, keyed by the location ids of the
 * column's channel clusters, and uses those utils and the bonded cell groups to steer and vet
 * placement of control-plane-bonded channels. The column map is built by walking each PCS
 * location's chain below and above, one table row per PCS kind. The groups are built from each
 * master PCS atom by following its bonding ports to its slaves and linking their clusters. During
 * placement, sort_locations marks a group's used and PLL-bearing channels and orders candidates by
 * util cost, while can_likely_place refuses a location that would leave the group unable to fit
 * its column span. Until the map and groups exist, lookups find nothing.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_routing_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

// Returns the util of the first placed cell whose location lies in a mapped column, or nullptr if
// there is none; unplaced cells are skipped, and only the first match counts even if the cells
// span several columns.
FTK_HSSI_CP_BONDING_UTIL* FTK_MODULE_HSSI::find_any_cp_bonding_util(const CELLS& cells) const {
    for (const FPP_CELL* cell : cells) {
        if (cell->location() == nullptr) continue;
        const auto it = m_pcs_location_id_to_cp_bonding_util.find(cell->location()->id());
        if (it != m_pcs_location_id_to_cp_bonding_util.end()) return it->second;
    }
    return nullptr;
}

// Each placed cell marks its own location in whichever util owns it, so cells in different columns
// mark different utils; unmapped locations are ignored.
void FTK_MODULE_HSSI::set_cp_bonding_util_location_used_for(const CELLS& cells) {
    for (const FPP_CELL* cell : cells) {
        if (cell->location() == nullptr) continue;
        const int id = cell->location()->id();
        const auto it = m_pcs_location_id_to_cp_bonding_util.find(id);
        if (it != m_pcs_location_id_to_cp_bonding_util.end()) it->second->set_location_used(id);
    }
}

// With duplex set, the location is scored at its duplex partner when one exists, so a receiver
// location is judged by its transmitter's channel; a location outside every column gets
// FORBIDDEN_COST.
int FTK_MODULE_HSSI::control_plane_bonding_find_location_cost(FPP_LOCATION* location, bool duplex) const {
    int id = location->id();
    if (duplex) {
        if (const FPP_LOCATION* partner = find_duplex_loc(location)) id = partner->id();
    }
    const auto it = m_pcs_location_id_to_cp_bonding_util.find(id);
    if (it == m_pcs_location_id_to_cp_bonding_util.end()) return FTK_HSSI_CP_BONDING_UTIL::FORBIDDEN_COST;
    return it->second->find_cost(id);
}

// Strict comparison of costs: equal costs compare false both ways, which lets a stable sort keep
// such locations in their given order.
bool FTK_MODULE_HSSI::control_plane_bonding_location_less(FPP_LOCATION* a, FPP_LOCATION* b, bool duplex) const {
    return control_plane_bonding_find_location_cost(a, duplex) < control_plane_bonding_find_location_cost(b, duplex);
}

// Returns the first cluster whose first PCS descendant is a master, or nullptr; every cluster
// checked must hold at least one PCS cell of pcs_cell_type.
FPP_CELL* FTK_MODULE_HSSI::find_control_plane_bonding_master_cell(
    const CELLS& cells, FPP_SYMBOL pcs_cell_type, const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util) const {
    FTK_IE_UNLESS(param_util != NULL);
    for (FPP_CELL* cell : cells) {
        const CELLS pcs_cells = cell->descendants(pcs_cell_type);
        FPP_CELL* pcs_cell = pcs_cells.empty() ? nullptr : pcs_cells.front();
        FTK_IE_UNLESS(pcs_cell != NULL);
        if (param_util->is_master(get_atom_from_fpp_cell(pcs_cell))) return cell;
    }
    return nullptr;
}

// Splices new_atom between above_atom and below_atom: the bundles pair bottom outputs with top
// inputs and top outputs with bottom inputs, and a null neighbour leaves that side of new_atom
// unconnected.
void FTK_MODULE_HSSI::connect_control_plane_bonding_ports(
    CDB_ATOM_NODE* above_atom, CDB_ATOM_NODE* new_atom, CDB_ATOM_NODE* below_atom,
    const DB_INPUT_PORT_TYPE* bottom_iports, unsigned num_bottom_iports, const DB_OUTPUT_PORT_TYPE* top_oports,
    unsigned num_top_oports, const DB_OUTPUT_PORT_TYPE* bottom_oports, unsigned num_bottom_oports,
    const DB_INPUT_PORT_TYPE* top_iports, unsigned num_top_iports, AMM_ATOM_MOD_UTILITY* atom_mod_util) {
    // Each output must pair with exactly one input, so the bundle lengths must be equal.
    FTK_IE_UNLESS_TEXT(num_bottom_iports == num_top_oports,
                       "Expect control plane bonding signals bottom input ports to match up to top output ports");
    FTK_IE_UNLESS_TEXT(num_bottom_oports == num_top_iports,
                       "Expect control plane bonding signals bottom output ports to match up to top input ports");
    // All affected inputs are disconnected before any connection is made, so each new connection
    // replaces whatever drove that input before, including a direct link between above and below.
    disconnect_iport_bundle(new_atom, num_top_iports, top_iports, atom_mod_util);
    if (below_atom != nullptr) disconnect_iport_bundle(below_atom, num_top_iports, top_iports, atom_mod_util);
    disconnect_iport_bundle(new_atom, num_bottom_iports, bottom_iports, atom_mod_util);
    if (above_atom != nullptr) {
        disconnect_iport_bundle(above_atom, num_bottom_iports, bottom_iports, atom_mod_util);
        connect_iport_bundle(above_atom, new_atom, num_bottom_oports, bottom_oports, top_iports, atom_mod_util);
    }
    if (below_atom != nullptr) {
        connect_iport_bundle(new_atom, below_atom, num_bottom_oports, bottom_oports, top_iports, atom_mod_util);
        connect_iport_bundle(below_atom, new_atom, num_top_oports, top_oports, bottom_iports, atom_mod_util);
    }
    if (above_atom != nullptr)
        connect_iport_bundle(new_atom, above_atom, num_top_oports, top_oports, bottom_iports, atom_mod_util);
}

// The name starts as the cell's location, or "unknown" if unplaced, and is replaced by the
// positive IO pad's location when that pad is placed; the returned atom is the pad's, or nullptr
// when the cell has no such pad.
CDB_ATOM_NODE* FTK_MODULE_HSSI::find_atom_and_location_name_for_10g_tx_pcs_comp_cnt_error_msg(
    std::string* location_name, FPP_CELL* cell) const {
    FTK_IE_UNLESS(location_name != NULL && cell != NULL);
    *location_name = cell->location() != nullptr ? cell->location()->name() : "unknown";
    FPP_CELL* pad_cell = get_positive_io_pad_cell(cell);
    if (pad_cell == nullptr) return nullptr;
    if (pad_cell->location() != nullptr) *location_name = pad_cell->location()->name();
    return get_atom_from_fpp_cell(pad_cell);
}

// Picks the cells at the two ends of the used span, those with distance 0 to the highest and
// lowest used channel; if several match, the last in cells wins, and the error names both ends
// with their pad locations.
void FTK_MODULE_HSSI::post_10g_tx_pcs_comp_cnt_error_msg(const CELLS& cells, const FTK_HSSI_CP_BONDING_UTIL* util) {
    FITCC_MSGR msgr(m_env);
    FPP_CELL* highest_cell = nullptr;
    FPP_CELL* lowest_cell = nullptr;
    for (FPP_CELL* cell : cells) {
        if (cell->location() == nullptr) continue;
        const int id = cell->location()->id();
        if (util->find_distance_to_highest_used_channel(id) == 0) highest_cell = cell;
        if (util->find_distance_to_lowest_used_channel(id) == 0) lowest_cell = cell;
    }
    std::string highest_location;
    std::string lowest_location;
    const CDB_ATOM_NODE* highest_atom =
        find_atom_and_location_name_for_10g_tx_pcs_comp_cnt_error_msg(&highest_location, highest_cell);
    const CDB_ATOM_NODE* lowest_atom =
        find_atom_and_location_name_for_10g_tx_pcs_comp_cnt_error_msg(&lowest_location, lowest_cell);
    const std::string highest_text = user_cell_description(highest_cell);
    const std::string lowest_text = user_cell_description(lowest_cell);
    msgr.add_msg(MSG_FTK_MODULE_HSSI::E::FTK_10G_CANNOT_COMPUTE_COMP_CNT(highest_text.c_str(), highest_location.c_str(),
                                                                        lowest_text.c_str(), lowest_location.c_str()),
                 highest_atom, lowest_atom);
    msgr.post();
}

namespace {

// A channel's control-plane chain leaves its cluster through one port and enters the
// next through the other.
struct FTK_HSSI_CP_BONDING_CHAIN {
    // PCS element whose device locations seed the column walks.
    DEV_ELEMENT_ENUM pcs_type;
    // Together with up_in, the port pair followed to reach the blocks below.
    DB_OUTPUT_PORT_TYPE down_out;
    DB_INPUT_PORT_TYPE up_in;
    // Together with down_in, the port pair followed to reach the blocks above.
    DB_OUTPUT_PORT_TYPE up_out;
    DB_INPUT_PORT_TYPE down_in;
    // Member pointer to the module's cluster symbol, read through the module instance when the
    // table is used.
    FPP_SYMBOL FTK_MODULE_HSSI::*cluster_type;
};

// The 10G columns come last: a transmit cluster on both kinds of chain keeps its 10G column.
constexpr FTK_HSSI_CP_BONDING_CHAIN s_hssi_cp_bonding_chains[] = {
    {DEV_ELEMENT_HSSI_8G_TX_PCS, static_cast<DB_OUTPUT_PORT_TYPE>(5597), static_cast<DB_INPUT_PORT_TYPE>(4523),
     static_cast<DB_OUTPUT_PORT_TYPE>(5598), static_cast<DB_INPUT_PORT_TYPE>(4522),
     &FTK_MODULE_HSSI::HSSI_TX_CHANNEL_CLUSTER},
    {DEV_ELEMENT_HSSI_8G_RX_PCS, static_cast<DB_OUTPUT_PORT_TYPE>(5597), static_cast<DB_INPUT_PORT_TYPE>(4523),
     static_cast<DB_OUTPUT_PORT_TYPE>(5598), static_cast<DB_INPUT_PORT_TYPE>(4522),
     &FTK_MODULE_HSSI::HSSI_RX_CHANNEL_CLUSTER},
    {DEV_ELEMENT_HSSI_10G_TX_PCS, static_cast<DB_OUTPUT_PORT_TYPE>(6529), static_cast<DB_INPUT_PORT_TYPE>(5650),
     static_cast<DB_OUTPUT_PORT_TYPE>(6534), static_cast<DB_INPUT_PORT_TYPE>(5645),
     &FTK_MODULE_HSSI::HSSI_TX_CHANNEL_CLUSTER},
};

}  // namespace

// Forwards to the shared step function with this module and its device context.
void FTK_MODULE_HSSI::create_control_plane_bonding_rr_node_for_pcs_blk(unsigned gid) {
    ftk_hssi_create_control_plane_bonding_rr_node_for_pcs_blk(*this, device_context(), gid);
}

void FTK_MODULE_HSSI::connect_control_plane_bonding_rr_nodes_based_on_mcf(unsigned gid,
                                                                          DB_OUTPUT_PORT_TYPE src_port_type,
                                                                          unsigned short src_port_index,
                                                                          DEV_ELEMENT_ENUM dst_dev_type,
                                                                          DB_INPUT_PORT_TYPE dst_port_type,
                                                                          unsigned short dst_port_index) {
    ftk_hssi_connect_control_plane_bonding_rr_nodes_based_on_mcf(*this, device_context(), gid, src_port_type,
                                                                src_port_index, dst_dev_type, dst_port_type,
                                                                dst_port_index);
}

// Each row adds its utils to m_cp_bonding_utils even when a later row takes over all of their map
// entries.
void FTK_MODULE_HSSI::create_location_id_to_control_plane_bonding_util_map() {
    for (const FTK_HSSI_CP_BONDING_CHAIN& chain : s_hssi_cp_bonding_chains)
        create_pcs_location_id_to_control_plane_bonding_util_map(chain.pcs_type, chain.down_out, chain.up_in,
                                                                 chain.up_out, chain.down_in, this->*chain.cluster_type);
}

void FTK_MODULE_HSSI::create_pcs_location_id_to_control_plane_bonding_util_map(
    DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE down_out, DB_INPUT_PORT_TYPE up_in, DB_OUTPUT_PORT_TYPE up_out,
    DB_INPUT_PORT_TYPE down_in, const FPP_SYMBOL& cluster_type) {
    // Ids of PCS locations already placed in a column, so each column is built once, whichever of
    // its blocks is met first.
    std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>> visited;
    for (FPP_LOCATION* loc : m_fpp_device->locations(m_symbol_table->lookup(pcs_type))) {
        if (!visited.insert(loc->id()).second) continue;
        const unsigned gid = static_cast<unsigned>(get_gid_from_fpp_location(loc));
        // From the far end below to the far end above.
        std::vector<unsigned> chain;
        // If walking down finds b1 then b2, reversing gives b2 b1; adding gid and the blocks
        // above, a1 and a2, yields b2 b1 gid a1 a2.
        find_chained_gids(&chain, pcs_type, gid, down_out, up_in);
        std::reverse(chain.begin(), chain.end());
        chain.push_back(gid);
        find_chained_gids(&chain, pcs_type, gid, up_out, down_in);
        // The map is keyed by channel cluster location ids, not PCS ids, because the cells looked
        // up during placement are channel clusters.
        VECTOR<int> location_ids;
        for (unsigned g : chain) {
            // A disabled block holds no channel; the column goes on past it.
            if (!m_dev_die_info->is_global_id_enabled(static_cast<DEV_GLOBAL_ID>(g))) continue;
            // Every enabled block of the chain must have a device location with its global id as
            // payload.
            FPP_LOCATION* bonded_location = m_fpp_device->location_by_payload(static_cast<int64_t>(g));
            FTK_IE_UNLESS(bonded_location != NULL);
            visited.insert(bonded_location->id());
            FPP_LOCATION* bonded_channel_cluster_location = get_ancestor_with_type(bonded_location, cluster_type);
            FTK_IE_UNLESS(bonded_channel_cluster_location != NULL);
            location_ids.push_back(bonded_channel_cluster_location->id());
        }
        FTK_HSSI_CP_BONDING_UTIL* util = new FTK_HSSI_CP_BONDING_UTIL(location_ids);
        m_cp_bonding_utils.push_back(util);
        // A cluster id already mapped by an earlier row is overwritten by this column's util.
        for (int id : location_ids) m_pcs_location_id_to_cp_bonding_util[id] = util;
    }
}

// Returns nullptr for ids outside every column.
FTK_HSSI_CP_BONDING_UTIL* FTK_MODULE_HSSI::cp_bonding_util_of(int location_id) const {
    const auto it = m_pcs_location_id_to_cp_bonding_util.find(location_id);
    return it == m_pcs_location_id_to_cp_bonding_util.end() ? nullptr : it->second;
}

// For each PCS cell, masters and unbonded cells get a self-link on their channel cluster, while
// bonded slaves are skipped; each master then gets a group that starts with its own cluster. The
// result is always true.
bool FTK_MODULE_HSSI::create_links_for_control_plane_bonding(DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out,
                                                             DB_INPUT_PORT_TYPE down_in, DB_OUTPUT_PORT_TYPE down_out,
                                                             DB_INPUT_PORT_TYPE up_in,
                                                             const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util) {
    if (m_debug) ftk_msg_debug("%s create_links_for_control_plane_bonding", ftk_hssi_prefix.c_str());
    FTK_IE_UNLESS(param_util != NULL);
    for (FPP_CELL* cell : m_fpp_design->get_cells(m_symbol_table->lookup(pcs_type))) {
        FTK_IE_UNLESS(cell != NULL);
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
        const bool master = param_util->is_master(atom);
        const bool bonded = param_util->is_bonded(atom);
        if (!master && bonded) continue;  // linked from its master
        FPP_CELL* master_channel_cluster_cell = cell->parent();
        FTK_IE_UNLESS(master_channel_cluster_cell != NULL);
        // Holds the channel's own wire, so no other group's chain passes through it.
        FPP_LINK::create(master_channel_cluster_cell, OPORT_CP_BONDING, master_channel_cluster_cell, IPORT_CP_BONDING,
                         {});
        if (!master) continue;
        // Groups are heap objects kept in m_cp_bonded_cell_groups; map entries point into them.
        CELLS* group = new CELLS;
        m_cp_bonded_cell_groups.push_back(group);
        group->push_back(master_channel_cluster_cell);
        // The map is keyed by every member cluster, slaves included, so a lookup from any member
        // finds the group.
        m_cp_bonding_master_to_group[master_channel_cluster_cell->id()] = group;
        // Walks one direction and then the other, so front() stays the master's cluster, followed
        // by the slaves on each side.
        create_slave_pcs_links_for_control_plane_bonding(atom, master_channel_cluster_cell, up_out, down_in, group);
        create_slave_pcs_links_for_control_plane_bonding(atom, master_channel_cluster_cell, down_out, up_in, group);
    }
    if (m_debug) ftk_msg_debug("%s create_links_for_control_plane_bonding .. DONE", ftk_hssi_prefix.c_str());
    return true;
}

// Repeatedly follows output term 0 of out_port to the atom on in_port, links each reached atom's
// channel cluster from the master cluster and adds it to the group; the walk ends at a missing
// neighbour.
void FTK_MODULE_HSSI::create_slave_pcs_links_for_control_plane_bonding(CDB_ATOM_NODE* master_atom,
                                                                       FPP_CELL* master_cluster,
                                                                       DB_OUTPUT_PORT_TYPE out_port,
                                                                       DB_INPUT_PORT_TYPE in_port, CELLS* group) {
    // A chain that comes back to an atom already met is broken; it must not hang the fit.
    FTK_ATOM_SET visited{master_atom};
    CDB_ATOM_NODE* next = get_atom_via_oterm_iterm(master_atom->get_output_term_by_type(out_port, 0), in_port);
    while (next != nullptr && visited.insert(next).second) {
        // Each reached atom must have a design cell whose payload is its id.
        FPP_CELL* slave_pcs_cell = m_fpp_design->get_cell_by_payload(next->get_id());
        FTK_IE_UNLESS(slave_pcs_cell != NULL);
        FPP_CELL* slave_channel_cluster_cell = slave_pcs_cell->parent();
        FTK_IE_UNLESS(slave_channel_cluster_cell != NULL);
        FPP_LINK::create(master_cluster, OPORT_CP_BONDING, slave_channel_cluster_cell, IPORT_CP_BONDING, {});
        group->push_back(slave_channel_cluster_cell);
        m_cp_bonding_master_to_group[slave_channel_cluster_cell->id()] = group;
        next = get_atom_via_oterm_iterm(next->get_output_term_by_type(out_port, 0), in_port);
    }
}

// Returns nullptr for a cluster that belongs to no master's group.
const FTK_MODULE_HSSI::CELLS* FTK_MODULE_HSSI::cp_bonded_group_of(const FPP_CELL* cell) const {
    const auto it = m_cp_bonding_master_to_group.find(cell->id());
    return it == m_cp_bonding_master_to_group.end() ? nullptr : it->second;
}

namespace {

// Orders candidate locations by their cost for the group being placed.
class FTK_MODULE_HSSI_CONTROL_PLANE_BONDING_LOCATION_LESS_WRAPPER {
public:
    FTK_MODULE_HSSI_CONTROL_PLANE_BONDING_LOCATION_LESS_WRAPPER(const FTK_MODULE_HSSI* module, bool use_duplex)
        : m_module(module), m_use_duplex(use_duplex) {}
    // With m_use_duplex set, both locations are scored at their duplex partners.
    bool operator()(FPP_LOCATION* a, FPP_LOCATION* b) const {
        return m_module->control_plane_bonding_location_less(a, b, m_use_duplex);
    }

private:
    const FTK_MODULE_HSSI* m_module;
    bool m_use_duplex;
};

}  // namespace

// Acts only when the sample cell is in a bonded group, or is a receiver whose duplex transmitter
// is: it resets usage in every util, marks the group's locations and its master-CGB PLL channels,
// then stable-sorts candidates by ascending cost. Otherwise the list is left as it is.
void FTK_MODULE_HSSI::sort_locations(FPP_CELL* sample_cell, std::vector<FPP_LOCATION*>& locations) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_enable_sort_locations = cfg_is_on("ftk_module_hssi_enable_sort_locations", true);
    if (!s_enable_sort_locations) return;
    FTK_IE_UNLESS(sample_cell != NULL);
    const bool is_rx = sample_cell->type() == HSSI_RX_CHANNEL_CLUSTER;
    FPP_CELL* duplex = nullptr;
    // The duplex is looked up only for channel clusters; whether one exists later decides whether
    // a PLL channel may be placed on.
    if (is_rx || sample_cell->type() == HSSI_TX_CHANNEL_CLUSTER) duplex = find_duplex_cell(sample_cell);
    const CELLS* group = cp_bonded_group_of(sample_cell);
    bool use_duplex = false;
    if (group == nullptr && is_rx && duplex != nullptr) {
        // An unbonded receiver follows its bonded transmitter.
        group = cp_bonded_group_of(duplex);
        use_duplex = true;
    }
    if (group == nullptr) return;

    // Marks from the previously sorted group may lie in any column, so every util is reset.
    for (FTK_HSSI_CP_BONDING_UTIL* util : m_cp_bonding_utils) util->clear_location_usage();
    set_cp_bonding_util_location_used_for(*group);
    // Only transmit groups have master clock generation blocks to account for.
    if (!group->empty() && group->front() != nullptr && group->front()->type() == HSSI_TX_CHANNEL_CLUSTER) {
        const FPP_SYMBOL tx_cgb = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
        const FPP_SYMBOL bonded_clk_in = m_symbol_table->lookup(static_cast<DB_INPUT_PORT_TYPE>(4774));
        const FPP_SYMBOL bonded_clk_out = m_symbol_table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(5800));
        for (FPP_CELL* cell : *group) {
            FPP_CELL* slave_cgb = get_single_descendant_cell(cell, tx_cgb);
            CELLS sources;
            // The slave CGB's sources on its bonded clock input that are CGBs driving from the
            // bonded clock output; the first one is taken as the master.
            find_src_cells(slave_cgb, bonded_clk_in, tx_cgb, bonded_clk_out, sources);
            if (sources.empty()) continue;
            FPP_CELL* master_cgb = sources.front();
            FPP_LOCATION* master_cgb_location = master_cgb->location();
            if (master_cgb_location == nullptr) continue;
            // The cell tells which PLL clocks the master: every CGB location lies in a CDR
            // PLL channel, an LC PLL's too.
            const bool in_cdr = master_cgb->ancestor(CDR_PLL_CHANNEL_CLUSTER) != nullptr;
            // A master outside both PLL channel kinds is ignored.
            if (!in_cdr && master_cgb->ancestor(LC_PLL_CHANNEL_CLUSTER) == nullptr) continue;
            FPP_LOCATION* channel = get_ancestor_with_type(master_cgb_location, HSSI_TX_CHANNEL_CLUSTER);
            if (channel == nullptr) continue;
            FTK_HSSI_CP_BONDING_UTIL* util = cp_bonding_util_of(channel->id());
            if (util == nullptr) continue;
            util->set_location_skippable(channel->id());
            // A duplex channel cannot take a channel whose CDR is the group's transmit PLL.
            if (duplex == nullptr || !in_cdr) util->set_location_placeable(channel->id());
        }
    }
    // An empty candidate list still leaves the usage marks set above.
    if (locations.empty()) return;
    // Stable, so equal-cost candidates keep the order the caller gave.
    std::stable_sort(locations.begin(), locations.end(),
                     FTK_MODULE_HSSI_CONTROL_PLANE_BONDING_LOCATION_LESS_WRAPPER(this, use_duplex));
}

// Predicts whether the group can still pass the check after placement if channel went to
// channel_location_id, or master_cgb to master_cgb_location. Placed members must share one column;
// the channel indices they span, minus the PLL channels and unplaced masters that may fill gaps,
// must not exceed the group size.
bool FTK_MODULE_HSSI::cp_bonded_group_may_stay_contiguous(const CELLS& group, const FPP_CELL* channel,
                                                          int channel_location_id, const FPP_CELL* master_cgb,
                                                          FPP_LOCATION* master_cgb_location) const {
    FTK_HSSI_CP_BONDING_UTIL* column = nullptr;
    std::vector<int> taken;
    for (const FPP_CELL* member : group) {
        const FPP_LOCATION* at = member->location();
        // The candidate location replaces the channel's own location; unplaced members are left
        // out, and a null channel substitutes no one.
        const int id = member == channel ? channel_location_id : at != nullptr ? at->id() : -1;
        if (id < 0) continue;
        FTK_HSSI_CP_BONDING_UTIL* util = cp_bonding_util_of(id);
        // Outside every column the check after placement does not look either.
        if (util == nullptr) return true;
        // Members in two different columns can never form one run.
        if (column != nullptr && util != column) return false;
        column = util;
        taken.push_back(util->get_channel_index(id));
    }
    // With no placed member, nothing constrains the group yet.
    if (taken.empty()) return true;
    const int lo = *std::min_element(taken.begin(), taken.end());
    const int hi = *std::max_element(taken.begin(), taken.end());

    // A PLL channel holding a master clock generation block between two of the group's
    // channels gets a dummy channel after placement; an unplaced one may yet go to a gap.
    const FPP_SYMBOL tx_cgb = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    const FPP_SYMBOL bonded_clk_in = m_symbol_table->lookup(static_cast<DB_INPUT_PORT_TYPE>(4774));
    const FPP_SYMBOL bonded_clk_out = m_symbol_table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(5800));
    std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>> masters;
    std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>> skippable;
    int unplaced_masters = 0;
    for (FPP_CELL* member : group) {
        const CELLS cgbs = member->descendants(tx_cgb);
        // Members without exactly one CGB are skipped.
        if (cgbs.size() != 1) continue;
        CELLS sources;
        find_src_cells(cgbs.front(), bonded_clk_in, tx_cgb, bonded_clk_out, sources);
        if (sources.empty()) continue;
        const FPP_CELL* master = sources.front();
        if (master->ancestor(CDR_PLL_CHANNEL_CLUSTER) == nullptr && master->ancestor(LC_PLL_CHANNEL_CLUSTER) == nullptr)
            continue;
        // Members that share a master count it once.
        if (!masters.insert(master->id()).second) continue;
        // For the CGB being placed, its candidate location is used.
        FPP_LOCATION* at = master == master_cgb ? master_cgb_location : master->location();
        if (at == nullptr) {
            ++unplaced_masters;
            continue;
        }
        const FPP_LOCATION* pll_channel = get_ancestor_with_type(at, HSSI_TX_CHANNEL_CLUSTER);
        // Masters whose PLL channel is outside the group's column are ignored.
        if (pll_channel == nullptr || cp_bonding_util_of(pll_channel->id()) != column) continue;
        const int index = column->get_channel_index(pll_channel->id());
        // Only strictly interior indices not held by a member count: an end of the span or a
        // member's own channel is no gap.
        if (index > lo && index < hi && std::find(taken.begin(), taken.end(), index) == taken.end())
            skippable.insert(index);
    }
    const int gaps_filled_without_a_channel = static_cast<int>(skippable.size()) + unplaced_masters;
    // With 3 members at indices 2 and 5, the span is 4 and fails; a master PLL channel at index 3
    // gives 4 - 1 = 3, which passes.
    return hi - lo + 1 - gaps_filled_without_a_channel <= static_cast<int>(group.size());
}

// Returns the aux copy partner to place next; the candidate list is unused.
FPP_CELL* FTK_MODULE_HSSI::next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>&) {
    return ftk_hssi_aux_copy_partner_to_place(m_aux_copy_partners, cell);
}

// Returns true, meaning no objection, for null input and for any cell that is neither a channel
// cluster nor a CGB.
bool FTK_MODULE_HSSI::can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST**) {
    if (cell == nullptr || location == nullptr) return true;
    const FPP_SYMBOL type = cell->type();
    // The aux copy cost is added before the type filter, so it applies to every cell type.
    if (cost != nullptr) *cost += ftk_hssi_aux_copy_placement_cost(m_aux_copy_partners, cell, location);
    const FPP_SYMBOL tx_cgb = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    if (type != HSSI_TX_CHANNEL_CLUSTER && type != HSSI_RX_CHANNEL_CLUSTER && type != tx_cgb) return true;
    // Null where the check after placement has nothing to look at.
    const auto transmit_group = [this](const FPP_CELL* channel) -> const CELLS* {
        const CELLS* group = channel != nullptr ? cp_bonded_group_of(channel) : nullptr;
        if (group == nullptr || group->empty() || group->front()->type() != HSSI_TX_CHANNEL_CLUSTER) return nullptr;
        // The override is read on each call here, unlike the value sort_locations reads once per
        // process.
        if (cfg_is_on("ftk_module_hssi_allow_non_contiguous_bonded_channels", false)) return nullptr;
        return group;
    };
    // A CGB inside a PLL channel vets every transmit group that its slave CGBs belong to, each
    // once, at its own candidate location.
    if (type == tx_cgb) {
        if (cell->ancestor(CDR_PLL_CHANNEL_CLUSTER) == nullptr && cell->ancestor(LC_PLL_CHANNEL_CLUSTER) == nullptr)
            return true;
        std::vector<const CELLS*> checked;
        for (const FPP_CELL* slave : find_slave_cgb_cells(cell)) {
            const CELLS* group = transmit_group(slave->ancestor(HSSI_TX_CHANNEL_CLUSTER));
            if (group == nullptr || std::find(checked.begin(), checked.end(), group) != checked.end()) continue;
            checked.push_back(group);
            if (!cp_bonded_group_may_stay_contiguous(*group, nullptr, -1, cell, location)) return false;
        }
        return true;
    }
    FPP_CELL* channel = cell;
    FPP_LOCATION* channel_location = location;
    if (type == HSSI_RX_CHANNEL_CLUSTER) {
        // A receiver shares its channel with its transmitter.
        if (cp_bonded_group_of(cell) != nullptr) return true;
        // An unbonded receiver is vetted through its duplex transmitter at the duplex location.
        channel = find_duplex_cell(cell);
        channel_location = find_duplex_loc(location);
    }
    const CELLS* group = transmit_group(channel);
    // Without a duplex location there is no channel to vet, so placement is allowed.
    if (group == nullptr || channel_location == nullptr) return true;
    return cp_bonded_group_may_stay_contiguous(*group, channel, channel_location->id(), nullptr, nullptr);
}
