/*
 * Sorts each DQ_GROUP and ADD_CMD_GROUP cell of the design, together with the FFPLL_GROUP and
 * leveling-delay-chain cells related to it, into numbered memory-interface optimization groups.
 * do_grouping clears the manager, reads, infers, then copies each group's index key into its id.
 * Inference asks the mint module for related cells through its two get_related_* walks and checks
 * which groups those cells have already joined. The manager keeps two maps, cell to index and
 * index to group, that add_cell_to_group always fills together. Candidates with no related FFPLL
 * go into m_ungrouped_cells.
 */
#include "fitter/ftk/mint/ftk_module_mint_memint_op_group.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "host/gen/gen.h"

namespace {

const char* const FTK_MEMINT_TILDES = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

// Adds every cell of the list to the set without clearing it first, so callers can build up one
// result across several calls.
void ftk_memint_insert(FTK_MEMINT_CELL_SET& set, const std::vector<FPP_CELL*>& cells) {
    set.insert(cells.begin(), cells.end());
}

}  // namespace

FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP::FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP()
    : m_id(UNASSIGNED_MEMINT_GROUP_ID),
      IO_CLUSTER(ftk_symbol("IO_CLUSTER")),
      DQ_GROUP(ftk_symbol("DQ_GROUP")),
      ADD_CMD_GROUP(ftk_symbol("ADD_CMD_GROUP")) {}

// The id is the group's index key, which set_group_ids copies in; for example, key 3 gives "Memory
// Interface # 3".
std::string FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP::get_name() const {
    FTK_IE_UNLESS(m_id != -1);
    return stl_sprintf("Memory Interface # %d", m_id);
}

// Appends to `cells` without clearing it. A null type takes every member. For IO_CLUSTER, each
// DQ_GROUP or ADD_CMD_GROUP member also adds its IO_CLUSTER descendants other than itself, so a
// DQ_GROUP holding two clusters adds both although it is not a cluster.
void FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP::get_cells(std::vector<FPP_CELL*>& cells, FPP_SYMBOL type) const {
    for (FPP_CELL* cell : m_cells) {
        if (type == FPP_NULL || cell->type() == type) cells.push_back(cell);
        if (type == IO_CLUSTER && (cell->type() == DQ_GROUP || cell->type() == ADD_CMD_GROUP)) {
            for (FPP_CELL* cluster : cell->descendants(IO_CLUSTER)) {
                if (cluster != cell) cells.push_back(cluster);
            }
        }
    }
}

void FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP::print() const {
    for (FPP_CELL* cell : m_cells) {
        FTK_IE_UNLESS(cell);
        ftk_msg_debug("OPT GROUP #%d: %s (%d)", m_id, cell->type().cname(), cell->id());
    }
    ftk_msg_debug("%s", FTK_MEMINT_TILDES);
}

// The debug flag comes from the ftk_module_mint_debug setting. m_fpp_env may stay null here;
// infer_groupings then stops with an internal error.
FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR(FTK_MODULE_MINT& mint)
    : m_env(FITCC_ENV::s_env),
      m_fpp_env(nullptr),
      m_debug(false),
      m_mint(mint),
      m_last_idx(0),
      TYPE(ftk_symbol("TYPE")),
      IO_CLUSTER(ftk_symbol("IO_CLUSTER")),
      DQ_GROUP(ftk_symbol("DQ_GROUP")),
      ADD_CMD_GROUP(ftk_symbol("ADD_CMD_GROUP")),
      LEVELING_DELAY_CHAIN(ftk_symbol("LEVELING_DELAY_CHAIN")),
      FFPLL_GROUP(ftk_symbol("FFPLL_GROUP")) {
    FTK_IE_UNLESS(m_env != NULL);
    m_fpp_env = m_env->get_fpp_env();
    m_debug = cfg_is_on("ftk_module_mint_debug", false);
}

// set_group_ids must run after inference, because add_cell_to_group creates groups with no id.
// read_groupings_from_ysf and infer_groupings both return true, so this returns true.
bool FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::do_grouping() {
    const FTK_PROFILE_BIN bin("FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::do_grouping");
    cleanup();
    const bool read = read_groupings_from_ysf();
    const bool inferred = infer_groupings();
    set_group_ids();
    if (m_debug) print_groupings();
    return read && inferred;
}

// Each candidate joins the group of its grouped FFPLLs if there is one, else the group of its
// grouped chains, else a new index from ++m_last_idx. Example: a DQ group whose chain is in group
// 2 and whose FFPLL is ungrouped goes to group 2 and pulls the FFPLL in with it. A candidate with
// no FFPLL at all stays ungrouped, even when it has chains.
bool FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::infer_groupings() {
    FPP_DESIGN* fpp_design = m_fpp_env != nullptr ? m_fpp_env->get_design() : nullptr;
    FTK_IE_UNLESS(fpp_design);
    std::vector<FPP_CELL*> candidates = fpp_design->get_cells(DQ_GROUP);
    const std::vector<FPP_CELL*> add_cmd_groups = fpp_design->get_cells(ADD_CMD_GROUP);
    candidates.insert(candidates.end(), add_cmd_groups.begin(), add_cmd_groups.end());

    for (FPP_CELL* cell : candidates) {
        FTK_MEMINT_CELL_SET ffpll_cells;
        FTK_MEMINT_CELL_SET ldc_cells;
        m_mint.get_related_ffpll_group_cells(cell, ffpll_cells);
        m_mint.get_related_leveling_delay_chain_cells(cell, ldc_cells);
        FTK_MEMINT_INT_SET ffpll_group_ids;
        FTK_MEMINT_INT_SET ldc_group_ids;
        get_related_group_ids(ffpll_cells, ffpll_group_ids);
        get_related_group_ids(ldc_cells, ldc_group_ids);

        if (ffpll_cells.empty()) {
            ftk_msg_debug(
                "MINT: DQ_GROUP %d could not be associated with any FFPLL and so it was not added to a MEMINT_OP_GROUP",
                cell->id());
            m_ungrouped_cells.insert(cell);
            continue;
        }

        // The PLLs' group wins over the chains'; groups are never merged.
        unsigned group_id = static_cast<unsigned>(UNASSIGNED_MEMINT_GROUP_ID);
        // When chains lie in several groups, only the first id the set yields is used; the others
        // only produce a debug message.
        if (!ldc_group_ids.empty()) {
            group_id = static_cast<unsigned>(*ldc_group_ids.begin());
            if (ldc_group_ids.size() > 1) {
                ftk_msg_debug(
                    "MINT: Warning: DQ_GROUP %d is driven by LDCs in more than one (%d) memory interface optimization "
                    "group",
                    cell->id(), static_cast<int>(ldc_group_ids.size()));
            }
        }
        if (!ffpll_group_ids.empty()) {
            group_id = static_cast<unsigned>(*ffpll_group_ids.begin());
            if (ffpll_group_ids.size() > 1) {
                ftk_msg_debug(
                    "MINT: Warning: DQ_GROUP %d is driven by FFPLLs in more than one (%d) memory interface "
                    "optimization group",
                    cell->id(), static_cast<int>(ffpll_group_ids.size()));
            }
        }
        if (group_id == static_cast<unsigned>(UNASSIGNED_MEMINT_GROUP_ID)) group_id = ++m_last_idx;

        // The candidate itself must not already belong to a different group. Related FFPLLs and
        // chains that are already grouped elsewhere keep their group, which is what keeps groups
        // from merging.
        add_cell_to_group(cell, group_id, false);
        add_cells_to_group(ffpll_cells, group_id, true);
        add_cells_to_group(ldc_cells, group_id, true);
    }
    ftk_msg_debug("MINT: Identified %d MEMINT_OP_GROUPs", static_cast<int>(m_idx_to_group_map.size()));
    return true;
}

// With keep_existing false, a cell already mapped to a different group is an internal error. With
// true, its first group stays without any message. operator[] creates a group on first use, and a
// newly grouped cell is removed from m_ungrouped_cells.
void FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::add_cell_to_group(FPP_CELL* cell, unsigned group_id,
                                                                    bool keep_existing) {
    FTK_IE_UNLESS(cell);
    FTK_IE_UNLESS_TEXT(group_id != static_cast<unsigned>(UNASSIGNED_MEMINT_GROUP_ID),
                       "group_id != UNASSIGNED_MEMINT_GROUP_ID");
    const FTK_CELL_TO_IDX_MAP::const_iterator existing = m_cell_to_idx_map.find(cell);
    if (existing != m_cell_to_idx_map.end()) {
        if (keep_existing) return;
        const unsigned orig_group_id = existing->second;
        FTK_IE_UNLESS(orig_group_id == group_id);
        return;
    }
    m_cell_to_idx_map[cell] = group_id;
    m_idx_to_group_map[group_id].m_cells.insert(cell);
    m_ungrouped_cells.erase(cell);
}

void FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::add_cells_to_group(const FTK_MEMINT_CELL_SET& cells,
                                                                     unsigned group_id, bool keep_existing) {
    for (FPP_CELL* cell : cells) add_cell_to_group(cell, group_id, keep_existing);
}

// Resets both maps, the ungrouped set and the counter, so the next do_grouping numbers its groups
// from 1 again.
void FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::cleanup() {
    m_ungrouped_cells.clear();
    m_cell_to_idx_map.clear();
    m_idx_to_group_map.clear();
    m_last_idx = 0;
}

bool FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::read_groupings_from_ysf() {
    return true;
}

// Groups created during inference carry no id until this loop runs.
void FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::set_group_ids() {
    for (auto& [idx, group] : m_idx_to_group_map) group.m_id = static_cast<int>(idx);
}

// Returns null for a null or ungrouped cell. A cell mapped to an index that has no group is an
// internal error, because both maps are filled together. The pointer refers into the group map, so
// cleanup clears the group it points to.
FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP* FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::get_memory_interface_group(
    FPP_CELL* cell) {
    if (cell == nullptr) return nullptr;
    const FTK_CELL_TO_IDX_MAP::const_iterator query = m_cell_to_idx_map.find(cell);
    if (query == m_cell_to_idx_map.end()) return nullptr;
    const FTK_IDX_TO_GROUP_MAP::iterator query2 = m_idx_to_group_map.find(query->second);
    FTK_IE_UNLESS(query2 != m_idx_to_group_map.end());
    return &query2->second;
}

// Adds the index of each cell that is already grouped; ungrouped cells add nothing. An empty
// result therefore means none of the cells had a group yet. `ids` is not cleared.
void FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::get_related_group_ids(const FTK_MEMINT_CELL_SET& cells,
                                                                        FTK_MEMINT_INT_SET& ids) const {
    for (FPP_CELL* cell : cells) {
        const FTK_CELL_TO_IDX_MAP::const_iterator query = m_cell_to_idx_map.find(cell);
        if (query != m_cell_to_idx_map.end()) ids.insert(static_cast<int>(query->second));
    }
}

void FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR::print_groupings() const {
    ftk_msg_debug("%s", FTK_MEMINT_TILDES);
    ftk_msg_debug("FTK_MODULE_MINT: Printing MEMINT optimization groups");
    for (const auto& entry : m_idx_to_group_map) entry.second.print();
    ftk_msg_debug("%s", FTK_MEMINT_TILDES);
    ftk_msg_debug(
        "FTK_MODULE_MINT: Design has %d  DQ_GROUPS/ADD_CMD_GROUPS which are not part of MEMINT optimization groups",
        static_cast<int>(m_ungrouped_cells.size()));
    for (FPP_CELL* cell : m_ungrouped_cells) {
        ftk_msg_debug("\t* %s ID#%d is not part of memint optimization group", cell->type().cname(), cell->id());
    }
    ftk_msg_debug("%s", FTK_MEMINT_TILDES);
}

// The output set must be empty on entry. A chain cell stands for itself, and a cell inside a chain
// yields that chain. Otherwise the chains connected to the enclosing DQ_GROUP, else ADD_CMD_GROUP,
// else the cell itself are gathered, so every member of one DQ group reports that group's chains.
void FTK_MODULE_MINT::get_related_leveling_delay_chain_cells(FPP_CELL* cell, FTK_MEMINT_CELL_SET& ldc_cells) {
    FTK_IE_UNLESS(cell);
    FTK_IE_UNLESS(ldc_cells.empty());
    if (cell->type() == LEVELING_DELAY_CHAIN) {
        ldc_cells.insert(cell);
        return;
    }
    if (FPP_CELL* ldc_cell = cell->ancestor(LEVELING_DELAY_CHAIN)) {
        ldc_cells.insert(ldc_cell);
        return;
    }
    FPP_CELL* base = cell->ancestor(DQ_GROUP);
    if (base == nullptr) base = cell->ancestor(ADD_CMD_GROUP);
    if (base == nullptr) base = cell;
    ftk_memint_insert(ldc_cells, base->connected_cells(LEVELING_DELAY_CHAIN, true, true, false));
}

// Gathers FFPLLs reached three ways: connected to the cell, connected to each related chain, and
// connected to each CLKMUX_GROUP cell a related chain connects to. An FFPLL cell, or a cell inside
// one, returns just that FFPLL and skips the chain walk.
void FTK_MODULE_MINT::get_related_ffpll_group_cells(FPP_CELL* cell, FTK_MEMINT_CELL_SET& ffpll_cells) {
    FTK_IE_UNLESS(cell);
    FTK_IE_UNLESS(ffpll_cells.empty());
    if (cell->type() == FFPLL_GROUP) {
        ffpll_cells.insert(cell);
        return;
    }
    if (FPP_CELL* ffpll_cell = cell->ancestor(FFPLL_GROUP)) {
        ffpll_cells.insert(ffpll_cell);
        return;
    }
    ftk_memint_insert(ffpll_cells, cell->connected_cells(FFPLL_GROUP, true, true, true));
    FTK_MEMINT_CELL_SET ldc_cells;
    get_related_leveling_delay_chain_cells(cell, ldc_cells);
    for (FPP_CELL* leveling_delay_chain_cell : ldc_cells) {
        FTK_IE_UNLESS(leveling_delay_chain_cell);
        ftk_memint_insert(ffpll_cells, leveling_delay_chain_cell->connected_cells(FFPLL_GROUP, true, true, true));
        for (FPP_CELL* clkmux_cell : leveling_delay_chain_cell->connected_cells(CLKMUX_GROUP, true, true, true)) {
            ftk_memint_insert(ffpll_cells, clkmux_cell->connected_cells(FFPLL_GROUP, true, true, true));
        }
    }
}
