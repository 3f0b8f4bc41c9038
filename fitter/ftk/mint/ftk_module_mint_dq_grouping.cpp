/*
 * Assigns DQ group ids, called idxn here, to I/O clusters and DQS logic blocks, keeping each
 * mapping in both directions as a cell-to-id map and an id-to-cells multimap. do_grouping resets
 * the maps, restores the groups saved by the previous run and applies the user's DQ group
 * assignments. It then infers groups from four kinds of DQS logic block paths and folds ungrouped
 * or split blocks into existing groups through bus, postamble and strobe-signal links. Finally the
 * pads of each group are saved by atom id in s_saved_idxn_to_pad_mmap, which outlives the utility
 * until ftk_mint_forget_saved_dq_groupings clears it. New ids come from m_next_idxn in increasing
 * order.
 */
#include "fitter/ftk/mint/ftk_module_mint_dq_grouping.h"

#include <memory>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint_assignments.h"
#include "fitter/ftk/mint/ftk_module_mint_errorcalls.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_acf_assignment_util.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"

namespace {

using FTK_CELL_SET = std::set<FPP_CELL*, FPP_LESS_PTR_BY_ID<FPP_CELL>, MEM_STL_ALLOCATOR<FPP_CELL*>>;

// The id of the cell in the map; -1 when it has none.
int ftk_group_of(const DQ_GROUPING_UTILITY::FTK_CELL_INT_MAP& map, FPP_CELL* cell) {
    const DQ_GROUPING_UTILITY::FTK_CELL_INT_MAP::const_iterator found = map.find(cell);
    return found == map.end() ? FTK_UNASSIGNED_XN_GROUP_ID : found->second;
}

// Clears cells first, so the output holds only the cells filed under idxn; an id with none gives
// an empty vector.
void ftk_cells_under(const DQ_GROUPING_UTILITY::FTK_INT_CELL_MMAP& mmap, int idxn, std::vector<FPP_CELL*>& cells) {
    cells.clear();
    const auto range = mmap.equal_range(idxn);
    for (auto it = range.first; it != range.second; ++it) cells.push_back(it->second);
}

using FTK_IO_ASSIGNMENT_GROUP_MAP =
    std::map<FPP_CELL*, FTK_IO_ASSIGNMENT_GROUP*, FPP_LESS_PTR_BY_ID<FPP_CELL>,
             MEM_STL_ALLOCATOR<std::pair<FPP_CELL* const, FTK_IO_ASSIGNMENT_GROUP*>>>;

// Everything the reader creates is gone when it returns, internal errors included.
struct FTK_USER_ASSIGNMENTS {
    FTK_USER_ASSIGNMENTS() = default;
    FTK_USER_ASSIGNMENTS(const FTK_USER_ASSIGNMENTS&) = delete;
    FTK_USER_ASSIGNMENTS& operator=(const FTK_USER_ASSIGNMENTS&) = delete;
    // Deletes every group and every assignment it holds. Copying is deleted, so each is deleted
    // exactly once.
    ~FTK_USER_ASSIGNMENTS() {
        for (const auto& entry : groups) delete entry.second;
        for (FTK_DQS_ASSIGNMENT* assignment : assignments) delete assignment;
    }

    FTK_DQS_ASSIGNMENT_SET assignments;
    FTK_IO_ASSIGNMENT_GROUP_MAP groups;
};

}  // namespace

// Drops the groupings recorded by save_grouping_data, so the next do_grouping starts with no
// restored groups.
void ftk_mint_forget_saved_dq_groupings() { s_saved_idxn_to_pad_mmap.clear(); }

// Holds references to the module, its DQS logic block list and the messenger, so all three must
// outlive the utility. Requires the global fitter environment and its design, and resolves the
// symbols used for cell and link types.
DQ_GROUPING_UTILITY::DQ_GROUPING_UTILITY(FTK_MODULE_MINT& mint,
                                         const FTK_MODULE_MINT::FTK_VECTOR<FPP_CELL*>& dqslb_cells, FITCC_MSGR& msgr)
    : m_mint(mint),
      m_dqslb_cells(dqslb_cells),
      m_msgr(msgr),
      m_next_idxn(0),
      m_debug(false),
      m_env(nullptr),
      m_fpp_env(nullptr),
      m_fpp_design(nullptr),
      m_reported_conflict(false) {
    m_env = FITCC_ENV::s_env;
    FTK_IE_UNLESS(m_env != NULL);
    m_fpp_env = m_env->get_fpp_env();
    m_fpp_design = m_fpp_env != nullptr ? m_fpp_env->get_design() : nullptr;
    FTK_IE_UNLESS_TEXT(m_fpp_design, "m_fpp_design");
    IO_CLUSTER = ftk_symbol("IO_CLUSTER");
    DQSLB_POSTAMBLE_PATH = ftk_symbol("DQSLB_POSTAMBLE_PATH");
    DQSLB_VFIFO_PATH = ftk_symbol("DQSLB_VFIFO_PATH");
    DQS_ENABLE_CTRL = ftk_symbol("DQS_ENABLE_CTRL");
    DQSSIGSINTOUT = ftk_symbol("DQSSIGSINTOUT");
    DQS_LOGIC_BLOCK = ftk_symbol("DQS_LOGIC_BLOCK");
    DQSBUS = ftk_symbol("DQSBUS");
    N_DQSBUS = ftk_symbol("N_DQSBUS");
    m_debug = cfg_is_on("ftk_module_mint_debug", false);
}

bool DQ_GROUPING_UTILITY::do_grouping() {
    // Resetting every map and the id counter makes each run start from scratch, with ids beginning
    // at 0.
    m_xn_group_ids.clear();
    m_group_leader_to_dq_group_value_map.clear();
    m_dqslb_to_idxn_map.clear();
    m_idxn_to_dqslb_mmap.clear();
    m_io_to_idxn_map.clear();
    m_idxn_to_io_mmap.clear();
    m_next_idxn = 0;
    m_reported_conflict = false;

    // Every step runs whatever the earlier ones answered.
    bool success = restore_saved_groupings();
    success = read_groupings_from_ysf() && success;
    for (FTK_PATH_TO_FOLLOW kind :
         {FTK_PATH_DQSBUS, FTK_PATH_N_DQSBUS, FTK_PATH_DQSSIGS, FTK_PATH_CLK_PHASE_SELECT}) {
        success = infer_groupings(kind) && success;
    }
    success = merge_groups_through_dqsbus() && success;
    success = merge_groups_through_postmble_samping_path() && success;
    success = merge_groups_through_dqssigs() && success;
    // Saved even when a step failed, so the next run restores whatever groups were formed.
    save_grouping_data();
    return success;
}

// Rebuilds the id set from both cell maps on each call; the returned reference reflects only the
// state at this call and is rebuilt by the next.
const DQ_GROUPING_UTILITY::FTK_INT_SET& DQ_GROUPING_UTILITY::get_xn_group_ids() {
    m_xn_group_ids.clear();
    for (const auto& entry : m_dqslb_to_idxn_map) m_xn_group_ids.insert(entry.second);
    for (const auto& entry : m_io_to_idxn_map) m_xn_group_ids.insert(entry.second);
    return m_xn_group_ids;
}

void DQ_GROUPING_UTILITY::get_io_clusters(int idxn, std::vector<FPP_CELL*>& cells) const {
    ftk_cells_under(m_idxn_to_io_mmap, idxn, cells);
}

void DQ_GROUPING_UTILITY::get_dqs_logic_blocks(int idxn, std::vector<FPP_CELL*>& cells) const {
    ftk_cells_under(m_idxn_to_dqslb_mmap, idxn, cells);
}

// Finds the group's leader cluster: with a strobe pad, the pad's I/O cluster; otherwise the first
// descendant cluster that has a user group value. The leader's value is matched against each
// supported mode's DQS network width; for example, a value of 8 picks the mode whose width is 8.
// No match gives FTK_DQS_MODE_INVALID.
FTK_DQS_MODE DQ_GROUPING_UTILITY::get_dqs_mode_specified_by_user(FPP_CELL* dq_group_cell) const {
    FPP_CELL* group_leader_cell = nullptr;
    if (FPP_CELL* pad = m_mint.get_dqs_pad_cell(dq_group_cell)) {
        // With a strobe, only the strobe's cluster can be the leader.
        group_leader_cell = pad->ancestor(IO_CLUSTER);
        FTK_IE_UNLESS_TEXT(group_leader_cell, "group_leader_cell");
        if (group_leader_cell == nullptr) return FTK_DQS_MODE_INVALID;
    } else {
        for (FPP_CELL* io : dq_group_cell->descendants(IO_CLUSTER)) {
            if (m_group_leader_to_dq_group_value_map.count(io) != 0) {
                group_leader_cell = io;
                break;
            }
        }
        if (group_leader_cell == nullptr) return FTK_DQS_MODE_INVALID;
    }
    const FTK_CELL_INT_MAP::const_iterator found = m_group_leader_to_dq_group_value_map.find(group_leader_cell);
    if (found == m_group_leader_to_dq_group_value_map.end()) return FTK_DQS_MODE_INVALID;
    FTK_MODULE_MINT_ARCH* arch = m_mint.m_arch;
    for (unsigned i = 0; i < arch->num_supported_dqs_modes(); ++i) {
        const FTK_DQS_MODE mode = arch->dqs_modes(i);
        if (found->second == arch->dqs_network_width(mode)) return mode;
    }
    return FTK_DQS_MODE_INVALID;
}

// Groups each top-level DQS logic block with its I/Os along the given path. After the first
// failure no further groups are attempted for this kind, though the loop still gathers each
// block's I/Os.
bool DQ_GROUPING_UTILITY::infer_groupings(FTK_PATH_TO_FOLLOW kind) {
    bool ok = true;
    for (FPP_CELL* dqslb : m_dqslb_cells) {
        FTK_IE_UNLESS(dqslb && dqslb->parent() == NULL);
        std::vector<FPP_CELL*> ios;
        m_mint.get_dq_dqs_ios_from_dqslb(dqslb, kind, ios);
        if (!ios.empty() && ok) ok = try_to_group(dqslb, ios);
    }
    return ok;
}

// The I/Os must not already sit in two different groups. The id is then the I/Os' common group,
// else the block's own group, else a fresh id. For example, with the I/Os unassigned and the block
// in group 3, everything joins group 3; with nothing assigned, the next id is taken.
bool DQ_GROUPING_UTILITY::try_to_group(FPP_CELL* dqslb, const std::vector<FPP_CELL*>& ios) {
    int idxn = FTK_UNASSIGNED_XN_GROUP_ID;
    if (!can_ios_be_merged_into_same_xn_group(ios, &idxn)) {
        // Remembered so merge_groups_through_dqsbus can skip blocks this conflict left without a
        // group.
        m_reported_conflict = true;
        return false;
    }
    // A null block, as passed for user assignments, simply takes the I/Os' group.
    if (dqslb != nullptr && !resolve_xn_group_id(dqslb, idxn, &idxn)) return false;
    if (idxn == FTK_UNASSIGNED_XN_GROUP_ID) {
        idxn = m_next_idxn++;
        FTK_IE_UNLESS(idxn != FTK_UNASSIGNED_XN_GROUP_ID);
    }
    add_cells_to_int_maps_if_necessary(idxn, ios, m_io_to_idxn_map, m_idxn_to_io_mmap);
    if (dqslb != nullptr) add_cell_to_int_maps_if_necessary(idxn, dqslb, m_dqslb_to_idxn_map, m_idxn_to_dqslb_mmap);
    return true;
}

// Returns the single group shared by the I/Os already grouped, or unassigned when none is grouped.
// Ungrouped I/Os never conflict: groups {none, 2, 2} give 2, while {2, 5} fail at the second I/O
// with group 2 as the candidate.
bool DQ_GROUPING_UTILITY::can_ios_be_merged_into_same_xn_group(const std::vector<FPP_CELL*>& ios,
                                                               int* idxn_out) const {
    int candidate = FTK_UNASSIGNED_XN_GROUP_ID;
    for (FPP_CELL* dq_io : ios) {
        FTK_IE_UNLESS(dq_io && dq_io->type() == IO_CLUSTER);
        const int g = ftk_group_of(m_io_to_idxn_map, dq_io);
        if (g == FTK_UNASSIGNED_XN_GROUP_ID) continue;
        if (candidate == FTK_UNASSIGNED_XN_GROUP_ID) {
            candidate = g;
            continue;
        }
        if (g == candidate) continue;

        ftk_msg_debug("DQ_GROUPING_UTILITY - Cannot merge I/O \"%s\" into DQ_GROUP %d -- I/O is already assigned to "
                      "DQ_GROUP %d",
                      dq_io->cname(), candidate, g);
        // The group is named by a pad of its lowest-id cluster: the strobe's, or the
        // cluster's own positive pad.
        FPP_CELL* group_io = nullptr;
        for (const auto& entry : m_io_to_idxn_map) {
            if (entry.second == candidate) {
                group_io = entry.first;
                break;
            }
        }
        FPP_CELL* pad_cell = group_io != nullptr ? m_mint.get_dqs_pad_cell(group_io) : nullptr;
        if (pad_cell == nullptr && group_io != nullptr) m_mint.get_pad_cells_from_io_cluster(group_io, &pad_cell, nullptr);
        const std::string pad_name = pad_cell != nullptr ? ftk_mint_user_name(pad_cell) : "NULL";
        MSG_FTK_MODULE_MINT::E::DQ_GROUP_CANT_MERGE_MESSAGE(ftk_mint_user_name(dq_io).c_str(), pad_name.c_str())->post();
        // On conflict, the first group found is still written out.
        if (idxn_out != nullptr) *idxn_out = candidate;
        return false;
    }
    if (idxn_out != nullptr) *idxn_out = candidate;
    return true;
}

// The requested id is kept when the block has no group or the same one. An unassigned request
// takes the block's own id, which may itself be unassigned.
bool DQ_GROUPING_UTILITY::resolve_xn_group_id(FPP_CELL* dqslb, int idxn, int* idxn_out) const {
    FTK_IE_UNLESS_TEXT(idxn_out, "idxn_out_ptr");
    FTK_IE_UNLESS_TEXT(dqslb && dqslb->type() == DQS_LOGIC_BLOCK, "dqslb_cell && dqslb_cell->type() == DQS_LOGIC_BLOCK");
    const int own = ftk_group_of(m_dqslb_to_idxn_map, dqslb);
    int result = idxn;
    if (idxn == FTK_UNASSIGNED_XN_GROUP_ID) {
        result = own;
    } else if (own != FTK_UNASSIGNED_XN_GROUP_ID && own != idxn) {
        *idxn_out = FTK_UNASSIGNED_XN_GROUP_ID;
        static bool s_banner_shown = false;
        ftk_hack_banner(s_banner_shown, "ftk_module_mint_dq_grouping.cpp", __LINE__, "the memory-interface team",
                        "a user message for a DQS logic block whose I/Os lie in another DQ group");
        FTK_IE("TODO Add error processing to ftk_module_mint");
        return false;
    }
    *idxn_out = result;
    return true;
}

// Files a cell under idxn in both structures once. A cell already filed must be under the same id,
// which keeps the map and the multimap in step.
void DQ_GROUPING_UTILITY::add_cell_to_int_maps_if_necessary(int idxn, FPP_CELL* cell, FTK_CELL_INT_MAP& cell_to_id_map,
                                                            FTK_INT_CELL_MMAP& id_to_cell_mmap) {
    FTK_IE_UNLESS_TEXT(cell, "cell");
    const FTK_CELL_INT_MAP::const_iterator group_query = cell_to_id_map.find(cell);
    if (group_query != cell_to_id_map.end()) {
        FTK_IE_UNLESS_TEXT((*group_query).second == idxn, "(*group_query).second == id");
        return;
    }
    cell_to_id_map[cell] = idxn;
    id_to_cell_mmap.insert({idxn, cell});
    if (m_debug) ftk_msg_debug("DQ_GROUPING_UTILITY - Adding cell \"%s\" into DQ_GROUP %d", cell->cname(), idxn);
}

void DQ_GROUPING_UTILITY::add_cells_to_int_maps_if_necessary(int idxn, const std::vector<FPP_CELL*>& cells,
                                                             FTK_CELL_INT_MAP& cell_to_id_map,
                                                             FTK_INT_CELL_MMAP& id_to_cell_mmap) {
    for (FPP_CELL* cell : cells) add_cell_to_int_maps_if_necessary(idxn, cell, cell_to_id_map, id_to_cell_mmap);
}

// Moves every cell under from_id to to_id in both structures. The cells are collected first
// because the whole from_id range is erased before they are reinserted.
void DQ_GROUPING_UTILITY::merge_entries_in_cell_int_maps(int from_id, int to_id, FTK_INT_CELL_MMAP& id_to_cell_mmap,
                                                         FTK_CELL_INT_MAP& cell_to_id_map) {
    FTK_IE_UNLESS(to_id != FTK_UNASSIGNED_XN_GROUP_ID);
    std::vector<FPP_CELL*> moved;
    const auto range = id_to_cell_mmap.equal_range(from_id);
    for (auto it = range.first; it != range.second; ++it) {
        const FTK_CELL_INT_MAP::iterator entry_to_erase = cell_to_id_map.find(it->second);
        FTK_IE_UNLESS(entry_to_erase != cell_to_id_map.end());
        entry_to_erase->second = to_id;
        moved.push_back(it->second);
    }
    id_to_cell_mmap.erase(from_id);
    for (FPP_CELL* cell : moved) id_to_cell_mmap.insert({to_id, cell});
}

// Each grouped block's bus and negative bus links reach I/O clusters. A different block nearest
// such a cluster is pulled into this block's group: it is added when it has no group, and its
// whole group, blocks and I/Os alike, is merged in when it has one. Always returns true.
bool DQ_GROUPING_UTILITY::merge_groups_through_dqsbus() {
    for (FPP_CELL* dqslb : m_dqslb_cells) {
        const int idxn = ftk_group_of(m_dqslb_to_idxn_map, dqslb);
        std::vector<FPP_LINK> links = dqslb->links(DQSBUS);
        const std::vector<FPP_LINK> n_links = dqslb->links(N_DQSBUS);
        links.insert(links.end(), n_links.begin(), n_links.end());
        if (links.empty()) continue;
        // The block's failure to join a group has been reported.
        if (idxn == FTK_UNASSIGNED_XN_GROUP_ID && m_reported_conflict) continue;
        // Any other block with bus links must already have a group by now.
        FTK_IE_UNLESS(idxn != FTK_UNASSIGNED_XN_GROUP_ID);
        for (const FPP_LINK& l : links) {
            FTK_IE_UNLESS(l.src() == dqslb);
            FPP_CELL* io = l.dst();
            FTK_IE_UNLESS(io->type() == IO_CLUSTER);
            FPP_CELL* other_dqslb = m_mint.get_nearest_dqslb_cell(io);
            ftk_msg_debug("FTK_MODULE_MINT: DQ I/O cell %s (ID=%d) is driven by a DQSBUS but uses no other DQSLB hardware",
                          io->cname(), io->id());
            if (other_dqslb == nullptr || other_dqslb == dqslb) continue;
            const int other_idxn = ftk_group_of(m_dqslb_to_idxn_map, other_dqslb);
            if (other_idxn == FTK_UNASSIGNED_XN_GROUP_ID) {
                add_cell_to_int_maps_if_necessary(idxn, other_dqslb, m_dqslb_to_idxn_map, m_idxn_to_dqslb_mmap);
            } else {
                merge_entries_in_cell_int_maps(other_idxn, idxn, m_idxn_to_dqslb_mmap, m_dqslb_to_idxn_map);
                merge_entries_in_cell_int_maps(other_idxn, idxn, m_idxn_to_io_mmap, m_io_to_idxn_map);
            }
        }
    }
    return true;
}

// For each block still without a group, finds a related block. Through the postamble path this
// goes from the enable control to its DQS delay chain and on to that chain's block. On
// architectures with a VFIFO path it goes through the read FIFOs written by the VFIFO path's cells
// instead. The block joins the related block's group if that block has one.
bool DQ_GROUPING_UTILITY::merge_groups_through_postmble_samping_path() {
    for (FPP_CELL* dqslb : m_dqslb_cells) {
        FTK_IE_UNLESS(dqslb && dqslb->parent() == NULL);
        if (ftk_group_of(m_dqslb_to_idxn_map, dqslb) != FTK_UNASSIGNED_XN_GROUP_ID) continue;

        FPP_CELL* related_dqslb = nullptr;
        const std::vector<FPP_CELL*> postamble_paths = dqslb->children(DQSLB_POSTAMBLE_PATH);
        if (!postamble_paths.empty()) {
            FTK_IE_UNLESS(postamble_paths.size() == 1);
            const std::vector<FPP_CELL*> dqs_enable_ctrl_cells = postamble_paths.front()->children(DQS_ENABLE_CTRL);
            FTK_IE_UNLESS(dqs_enable_ctrl_cells.size() == 1);
            CDB_ATOM_NODE* dqs_enable_ctrl_atom = FTK_MODULE::get_atom_from_fpp_cell(dqs_enable_ctrl_cells.front());
            FTK_IE_UNLESS(dqs_enable_ctrl_atom && dqs_enable_ctrl_atom->is_dqs_enable_ctrl());
            CDB_ATOM_NODE* dqs_delay_chain_atom = get_dqs_delay_chain_from_dqs_enable_ctrl(dqs_enable_ctrl_atom);
            FTK_IE_UNLESS(dqs_delay_chain_atom && dqs_delay_chain_atom->is_dqs_delay_chain());
            FPP_CELL* dqs_delay_chain_cell =
                m_fpp_design->get_cell_by_payload(static_cast<int64_t>(dqs_delay_chain_atom->get_id()));
            FTK_IE_UNLESS(dqs_delay_chain_cell);
            related_dqslb = m_mint.get_dqslb_cell(dqs_delay_chain_cell);
            FTK_IE_UNLESS(related_dqslb);
        } else {
            if (!m_mint.m_arch->has_vfifo_path()) continue;
            const std::vector<FPP_CELL*> vfifo_paths = dqslb->children(DQSLB_VFIFO_PATH);
            if (!vfifo_paths.empty()) {
                FTK_IE_UNLESS(vfifo_paths.size() == 1);
                for (FPP_CELL* path_cell : vfifo_paths.front()->children()) {
                    CDB_ATOM_NODE* vfifo_path_atom = FTK_MODULE::get_atom_from_fpp_cell(path_cell);
                    FTK_IE_UNLESS(vfifo_path_atom);
                    FTK_ATOM_SET read_fifos;
                    get_dst_atoms_via_oterm_iterm(vfifo_path_atom, read_fifos, DB_MAX_OUTPUT_PORT_TYPE,
                                                  DB_IPORT_FIFO_WRITEENABLE, is_ir_fifo_userdes);
                    for (CDB_ATOM_NODE* read_fifo : read_fifos) {
                        FPP_CELL* read_fifo_cell =
                            m_fpp_design->get_cell_by_payload(static_cast<int64_t>(read_fifo->get_id()));
                        FTK_IE_UNLESS(read_fifo_cell);
                        FPP_CELL* tmp_dqslb = m_mint.get_nearest_dqslb_cell(read_fifo_cell);
                        // Every read FIFO reached must lead to the same block.
                        FTK_IE_UNLESS(related_dqslb == NULL || related_dqslb == tmp_dqslb);
                        if (tmp_dqslb != nullptr) related_dqslb = tmp_dqslb;
                    }
                }
                FTK_IE_UNLESS(related_dqslb);
            }
        }
        if (related_dqslb == nullptr) continue;
        const int related_idxn = ftk_group_of(m_dqslb_to_idxn_map, related_dqslb);
        if (related_idxn != FTK_UNASSIGNED_XN_GROUP_ID)
            add_cell_to_int_maps_if_necessary(related_idxn, dqslb, m_dqslb_to_idxn_map, m_idxn_to_dqslb_mmap);
    }
    return true;
}

// A block still without a group joins the group of a block its DQSSIGSINTOUT links reach. With
// several grouped targets, later targets must share the first one's id.
bool DQ_GROUPING_UTILITY::merge_groups_through_dqssigs() {
    for (FPP_CELL* dqslb : m_dqslb_cells) {
        FTK_IE_UNLESS(dqslb && dqslb->parent() == NULL);
        if (ftk_group_of(m_dqslb_to_idxn_map, dqslb) != FTK_UNASSIGNED_XN_GROUP_ID) continue;
        for (const FPP_LINK& l : dqslb->links(DQSSIGSINTOUT)) {
            FTK_IE_UNLESS(l.src() == dqslb);
            FPP_CELL* other_dqslb = l.dst();
            FTK_IE_UNLESS(other_dqslb->type() == DQS_LOGIC_BLOCK);
            const int other_idxn = ftk_group_of(m_dqslb_to_idxn_map, other_dqslb);
            if (other_idxn != FTK_UNASSIGNED_XN_GROUP_ID)
                add_cell_to_int_maps_if_necessary(other_idxn, dqslb, m_dqslb_to_idxn_map, m_idxn_to_dqslb_mmap);
        }
    }
    return true;
}

// Collects the primary outputs of every atom inside an I/O cluster and reads the DQ group
// assignments ending at each. It builds one assignment per source, plus one assignment group per
// I/O cluster at either end. All problems are gathered under one parent message, and groups are
// formed only when none is found: one per leader, holding the leader and every cluster that names
// it.
bool DQ_GROUPING_UTILITY::read_groupings_from_ysf() {
    std::vector<CDB_ATOM_OTERM*> candidates;
    for (FPP_CELL* io : m_fpp_design->get_cells(IO_CLUSTER)) {
        for (FPP_CELL* cell : io->descendants(FPP_NULL)) {
            CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
            // An atom without outputs cannot be named by an assignment's end.
            CDB_ATOM_OTERM* oterm = atom != nullptr ? atom->get_primary_output_term() : nullptr;
            if (oterm != nullptr) candidates.push_back(oterm);
        }
    }

    FTK_USER_ASSIGNMENTS user;
    for (CDB_ATOM_OTERM* oterm : candidates) {
        CDB_ATOM_NODE* to_atom = oterm->get_my_node();
        CUT_ACF_SOURCE_VALUE_LIST sources;
        CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_DQ_GROUP, true, candidates, oterm, sources);
        for (const CUT_ACF_SOURCE_VALUE& source : sources) {
            // Sources without a term are skipped.
            if (source.first == nullptr) continue;
            FTK_DQS_ASSIGNMENT* assignment =
                new FTK_DQS_ASSIGNMENT(m_mint, ACF_DQ_GROUP, source.first->get_my_node(), to_atom, source.second);
            FTK_IE_UNLESS_TEXT(assignment, "assignment");
            user.assignments.insert(assignment);
            for (FPP_CELL* io : {assignment->get_from_cell(), assignment->get_to_cell()}) {
                if (io == nullptr) continue;
                // A reference into the map, so a newly created group is stored in place.
                FTK_IO_ASSIGNMENT_GROUP*& group = user.groups[io];
                if (group == nullptr) group = new FTK_IO_ASSIGNMENT_GROUP(m_mint, io);
                group->insert_dqs_assignment(assignment);
            }
        }
    }

    // Every assignment is judged before any group is formed.
    std::unique_ptr<MSG_E> parent(MSG_FTK_MODULE_MINT::E::DQS_ASSIGNMENTS_INVALID());
    bool ok = true;
    for (FTK_DQS_ASSIGNMENT* assignment : user.assignments) {
        MSG_POST* sub = nullptr;
        if (!assignment->check_legality(m_msgr, &sub)) {
            parent->add_sub_message(sub);
            ok = false;
        }
    }
    for (const auto& entry : user.groups) {
        FTK_IO_ASSIGNMENT_GROUP* io_assignment_group = entry.second;
        FTK_IE_UNLESS(io_assignment_group != 0);
        MSG_POST* sub = nullptr;
        if (!io_assignment_group->process_assignments(m_msgr, &sub)) {
            parent->add_sub_message(sub);
            ok = false;
        }
    }
    if (!ok) {
        m_msgr.add_msg(parent.release(), nullptr, nullptr);
        return false;
    }

    FTK_CELL_SET leaders;
    for (const auto& entry : user.groups) {
        FPP_CELL* group_leader = entry.second->m_dq_group_leader_io_cluster;
        if (group_leader == nullptr) continue;
        FTK_IE_UNLESS(group_leader->type() == IO_CLUSTER);
        leaders.insert(group_leader);
    }
    for (FPP_CELL* leader : leaders) {
        // The leader itself plus every cluster whose group names it; the set orders cells by id.
        FTK_CELL_SET members = {leader};
        bool good = ok;
        for (const auto& entry : user.groups) {
            FTK_IO_ASSIGNMENT_GROUP* group = entry.second;
            if (group->m_dq_group_leader_io_cluster != leader) continue;
            members.insert(group->m_io_cluster);
            // -1 marks that no value has been seen. All assignments of one cluster must agree;
            // values 8, 8, 16 stop at 16 and report every value.
            int first_group_value = -1;
            bool differ = false;
            for (FTK_DQS_ASSIGNMENT* assignment : group->m_assignments) {
                FTK_IE_UNLESS_TEXT(assignment, "assignment");
                if (first_group_value == -1) {
                    first_group_value = assignment->get_value();
                } else if (assignment->get_value() != first_group_value) {
                    differ = true;
                    break;
                }
            }
            if (differ) {
                MSG_E* values = MSG_FTK_MODULE_MINT::E::DQS_ASSIGNMENTS_INVALID();
                for (FTK_DQS_ASSIGNMENT* assignment : group->m_assignments)
                    values->add_sub_message(assignment->get_info_msg(m_msgr));
                m_msgr.add_msg(values, nullptr, nullptr);
                good = false;
                continue;
            }
            FTK_IE_UNLESS(first_group_value != -1);
            // Written for each agreeing cluster, so the last cluster visited for this leader sets
            // the value.
            m_group_leader_to_dq_group_value_map[leader] = first_group_value;
        }
        ok = good;
        if (!good) continue;
        // A null block makes try_to_group group only the clusters.
        const bool success = try_to_group(nullptr, std::vector<FPP_CELL*>(members.begin(), members.end()));
        FTK_IE_UNLESS(success);
        ok = success;
    }
    return ok;
}

// Records, for each current group id, the atom ids of every IO_PAD cell inside its clusters. Atom
// ids are kept rather than cell pointers, so the record does not depend on this design's cells.
void DQ_GROUPING_UTILITY::save_grouping_data() {
    const FPP_SYMBOL io_pad = ftk_symbol("IO_PAD");
    s_saved_idxn_to_pad_mmap.clear();
    for (int idxn : get_xn_group_ids()) {
        FTK_IE_UNLESS(idxn > FTK_UNASSIGNED_XN_GROUP_ID);
        std::vector<FPP_CELL*> ios;
        get_io_clusters(idxn, ios);
        for (FPP_CELL* io : ios) {
            for (FPP_CELL* pad : io->descendants(io_pad)) {
                CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(pad);
                if (atom != nullptr) s_saved_idxn_to_pad_mmap.insert({static_cast<unsigned>(idxn), atom->get_id()});
            }
        }
    }
}

// Rebuilds groups from the saved pad ids in increasing old-id order and gives them fresh
// consecutive ids. For example, saved ids 0 and 2, with 1 empty, become 0 and 1 when the counter
// starts at 0. Pads whose atom or cell is gone are dropped, and a saved group that keeps no
// cluster is skipped.
bool DQ_GROUPING_UTILITY::restore_saved_groupings() {
    if (s_saved_idxn_to_pad_mmap.empty()) return true;
    // The last key is taken as the highest saved id and bounds the loop.
    const int highest = static_cast<int>(s_saved_idxn_to_pad_mmap.rbegin()->first);
    for (int old_idxn = 0; old_idxn <= highest; ++old_idxn) {
        FTK_CELL_SET clusters;
        const auto range = s_saved_idxn_to_pad_mmap.equal_range(static_cast<unsigned>(old_idxn));
        for (auto it = range.first; it != range.second; ++it) {
            FTK_IE_UNLESS(old_idxn == static_cast<int>((*it).first));
            // A pad deleted since the save is dropped like one that lost its cell.
            if (FTK_MODULE::atom_node_from_id(static_cast<int>(it->second)) == nullptr) continue;
            FPP_CELL* cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(it->second));
            FPP_CELL* io = cell != nullptr ? cell->ancestor(IO_CLUSTER) : nullptr;
            if (io != nullptr) clusters.insert(io);
        }
        if (clusters.empty()) continue;
        const int new_idxn = m_next_idxn++;
        add_cells_to_int_maps_if_necessary(new_idxn, std::vector<FPP_CELL*>(clusters.begin(), clusters.end()),
                                           m_io_to_idxn_map, m_idxn_to_io_mmap);
    }
    return true;
}
