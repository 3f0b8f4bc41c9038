// At the start of a design build after one that copied clock phase selects: every I/O
// cluster is left fed by one member of each duplicate group, and members that feed
// nothing leave the netlist.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_util.h"
#include "host/fitcc/fitcc_atom_mod_drc.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

template <class T>
using FTK_CPS_SET = std::set<T, std::less<T>, MEM_STL_ALLOCATOR<T>>;
template <class K, class V>
using FTK_CPS_MAP = std::map<K, V, std::less<K>, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;

// The utility this fix-up made for itself, handed back also when an internal error
// ends the fix-up.
class FTK_CPS_FIXUP_ATOM_MOD_UTIL {
public:
    // Holds no utility until get() is first called; the destructor frees whatever was created, so
    // every exit from the fix-up returns it to the environment.
    explicit FTK_CPS_FIXUP_ATOM_MOD_UTIL(FITCC_ENV* env) : m_env(env) {}
    ~FTK_CPS_FIXUP_ATOM_MOD_UTIL() { release(); }
    FTK_CPS_FIXUP_ATOM_MOD_UTIL(const FTK_CPS_FIXUP_ATOM_MOD_UTIL&) = delete;
    FTK_CPS_FIXUP_ATOM_MOD_UTIL& operator=(const FTK_CPS_FIXUP_ATOM_MOD_UTIL&) = delete;

    // Creates the fitter utility on first use and hands back the same one afterwards; a null from
    // the environment ends in an internal error.
    AMM_ATOM_MOD_UTILITY* get() {
        if (m_util == nullptr) {
            AMM_ATOM_MOD_UTILITY* amu =
                m_env->create_atom_mod_utility_for_algorithm(AMM_ALGORITHM_FITTER, nullptr, false);
            FTK_IE_UNLESS_TEXT(amu != NULL, "amu");
            m_util = amu;
        }
        return m_util;
    }
    // Reports the utility without creating it, so callers can tell whether any source change ran
    // and borrow it only then.
    AMM_ATOM_MOD_UTILITY* created() const { return m_util; }
    void release() {
        if (m_util != nullptr) m_env->free_atom_mod_utility_for_algorithm(m_util);
        m_util = nullptr;
    }

private:
    FITCC_ENV* m_env;
    AMM_ATOM_MOD_UTILITY* m_util = nullptr;
};

}  // namespace

// Runs only after atoms were duplicated. It first records which duplicate CPS members drive each
// destination and which CPS ids have no clock output fanout. It then merges drivers inside each
// I/O cluster, and finally deletes the dead CPS atoms along with their bookkeeping.
void FTK_MODULE_MINT::fixup_clk_phase_select_atoms() {
    if (!m_atoms_duplicated) return;
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip_cps_fixup = cfg_is_on("ftk_module_mint_skip_fixup_cps", false);
    if (s_skip_cps_fixup) return;
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT::fixup_clk_phase_select_atoms");

    // (destination atom id, CPS atom id), so that one destination's drivers are adjacent.
    FTK_CPS_SET<std::pair<unsigned, unsigned>> dst_to_cps;
    // CPS ids with no atom node or no PHASE_CLKOUT fanout on entry; the moves below run later and
    // never add to this set.
    FTK_CPS_SET<unsigned> dead_cps_ids;
    // The map has one key per member, so a group of n members is walked n times; dst_to_cps is a
    // set, so the repeated pairs collapse.
    for (const auto& [cps_id, group] : m_cps_atom_to_dup_group) {
        // A single-member group has no rival driver to merge, but its id still gets the dead check
        // below.
        if (group != nullptr && group->size() > 1) {
            for (unsigned member_id : group->m_atom_ids) {
                CDB_ATOM_NODE* cps_atom = m_fitcc_design->get_cdb_atom_node(static_cast<int>(member_id));
                FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());
                for (CDB_ATOM_NODE* dst : CUT_ATOM_UTIL::get_atoms_via_atom_oterm(cps_atom, DB_OPORT_PHASE_CLKOUT, 0))
                    dst_to_cps.emplace(dst->get_id(), member_id);
            }
        }
        CDB_ATOM_NODE* cps_atom = m_fitcc_design->get_cdb_atom_node(static_cast<int>(cps_id));
        if (cps_atom == nullptr || CUT_ATOM_UTIL::get_atoms_via_atom_oterm(cps_atom, DB_OPORT_PHASE_CLKOUT, 0).empty())
            dead_cps_ids.insert(cps_id);
    }

    FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util = util();
    FTK_IE_UNLESS(ftk_pp_util);
    FTK_CPS_FIXUP_ATOM_MOD_UTIL own_util(m_env);
    int num_fixups = 0;

    for (FPP_CELL* io_cell : m_fpp_design->get_cells(IO_CLUSTER)) {
        std::vector<CDB_ATOM_NODE*> cluster_atoms;
        get_all_atoms_in_hierarchy(io_cell, cluster_atoms);
        FTK_CPS_SET<unsigned> drivers;
        FTK_CPS_MAP<unsigned, FTK_CPS_SET<unsigned>> cps_fanouts;
        for (CDB_ATOM_NODE* atom : cluster_atoms) {
            // Pairs sort by destination id first, so lower_bound with CPS id 0 lands on this
            // atom's first pair and the scan stops at the next destination.
            for (auto it = dst_to_cps.lower_bound({atom->get_id(), 0});
                 it != dst_to_cps.end() && it->first == atom->get_id(); ++it) {
                CDB_ATOM_NODE* dst_atom = m_fitcc_design->get_cdb_atom_node(static_cast<int>(it->first));
                FTK_IE_UNLESS(dst_atom && dst_atom->get_id() == atom->get_id());
                drivers.insert(it->second);
                cps_fanouts[it->second].insert(atom->get_id());
            }
        }
        // With no driver or one driver the cluster already has a single source. Drivers from
        // different groups pass this test but are never merged below, because current_member is
        // keyed by group.
        if (drivers.size() <= 1) continue;

        FTK_CPS_MAP<FTK_DUP_ATOM_GROUP*, unsigned> current_member;
        // Drivers come in ascending id order. Example: members 5 and 9 of one group; 5 is recorded
        // first; at 9, if 9 is the original then 9's iterms move to 5, otherwise 5's iterms move
        // to 9.
        for (unsigned cps_id : drivers) {
            const auto query = m_cps_atom_to_dup_group.find(cps_id);
            FTK_IE_UNLESS(query != m_cps_atom_to_dup_group.end());
            FTK_DUP_ATOM_GROUP* dup_group = query->second;
            const auto current = current_member.find(dup_group);
            if (current == current_member.end()) {
                current_member[dup_group] = cps_id;
                continue;
            }
            // The last copy in id order keeps the cluster; the original only gives up.
            const bool is_orig = dup_group->is_orig(cps_id);
            const unsigned orig_src_id = is_orig ? cps_id : current->second;
            const unsigned new_src_id = is_orig ? current->second : cps_id;
            CDB_ATOM_NODE* orig_src_atom = m_fitcc_design->get_cdb_atom_node(static_cast<int>(orig_src_id));
            CDB_ATOM_NODE* new_src_atom = m_fitcc_design->get_cdb_atom_node(static_cast<int>(new_src_id));
            FTK_IE_UNLESS(orig_src_atom && new_src_atom);
            AMM_ATOM_MOD_UTILITY* amu = own_util.get();

            std::vector<CDB_ATOM_ITERM*, MEM_STL_ALLOCATOR<CDB_ATOM_ITERM*>> iterms_to_move;
            // Only the iterms of this cluster's atoms move; the original keeps any fanout outside
            // the cluster.
            const auto fanouts = cps_fanouts.find(orig_src_id);
            CDB_ATOM_OTERM* oterm = orig_src_atom->get_output_term_by_type(DB_OPORT_PHASE_CLKOUT, 0);
            if (fanouts != cps_fanouts.end() && oterm != nullptr) {
                // For each cluster atom fed by the original, scans the whole fanout list of the
                // clock output and picks connected iterms whose node is that atom.
                for (unsigned cluster_atom_id : fanouts->second) {
                    for (CDB_ATOM_ITERM* iterm = oterm->get_first_fanout(); iterm != nullptr;
                         iterm = iterm->get_next_fanout()) {
                        if (iterm->is_marked_connected() && iterm->get_my_node()->get_id() == cluster_atom_id)
                            iterms_to_move.push_back(iterm);
                    }
                }
            }
            // Called even when no iterm was found; a false return ends in an internal error.
            FTK_IE_UNLESS(amu->change_iterms_source(iterms_to_move, new_src_atom));
            // The survivor becomes the reference, so a third member of the same group is compared
            // against it and not against the member just emptied.
            current->second = new_src_id;
            ++num_fixups;
        }
    }

    // Reuses the utility that did the moves if one was made, otherwise borrows the periphery
    // placement one, which is not freed here.
    if (!dead_cps_ids.empty()) {
        AMM_ATOM_MOD_UTILITY* amu = own_util.created();
        if (amu == nullptr) amu = ftk_pp_util->get_amm_atom_mod_utility();
        FTK_IE_UNLESS(amu);
        for (unsigned cps_id : dead_cps_ids) {
            CDB_ATOM_NODE* cps_atom = m_fitcc_design->get_cdb_atom_node(static_cast<int>(cps_id));
            FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());
            const auto query = m_cps_atom_to_dup_group.find(cps_id);
            FTK_IE_UNLESS(query != m_cps_atom_to_dup_group.end());
            FTK_DUP_ATOM_GROUP* dup_group = query->second;
            FTK_IE_UNLESS(dup_group);
            // The id leaves the group, the id-to-group map and the unclustered map before the atom
            // goes, so no table keeps the id of a deleted atom.
            dup_group->m_atom_ids.erase(cps_id);
            m_cps_atom_to_dup_group.erase(query);
            m_unclustered_mint_atom_map.erase(cps_id);
            // No id names the group any more: nothing else would free it.
            bool still_named = false;
            for (const auto& entry : m_cps_atom_to_dup_group) still_named = still_named || entry.second == dup_group;
            if (dup_group->m_atom_ids.empty() && !still_named) delete dup_group;
            FTK_IE_UNLESS(amu->delete_atom(cps_atom));
            ++num_fixups;
        }
    }

    // Debug report, then, when TDC is on, the TDC utility is fetched or made and the atom mod DRC
    // refreshed, since the netlist changed.
    if (num_fixups > 0) {
        ftk_msg_debug(
            "FTK_MODULE_MINT::fixup_clk_phase_select_atoms() - Performed %d clk_phase_select fixup operations",
            num_fixups);
        if (m_env->tdc_is_on()) {
            FITCC_TDC_UTILITY* tdc_utility = nullptr;
            m_env->get_tdc_utility_or_create_if_necessary(0, &tdc_utility, false, false, false, true, true, true);
            if (FITCC_ATOM_MOD_DRC* drc = m_env->get_atom_mod_drc()) drc->refresh_if_necessary();
        }
    }

    // Frees the utility early; the destructor would do the same at scope end.
    if (own_util.created() != nullptr) {
        FTK_IE_UNLESS_TEXT(own_util.created() != NULL, "amu");
        own_util.release();
    }
}
