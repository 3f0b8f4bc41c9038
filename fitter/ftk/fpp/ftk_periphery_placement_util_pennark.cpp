/*
 * Releases region membership for periphery groups: each IO_CLUSTER or DQ_GROUP cell that has
 * IO_PAD descendants is checked, and if one of its pads belongs to no region, the PKR constraint
 * is cleared from each non-pad atom of that group that has a membership. The work runs once per
 * object unless forced and is timed in a profile bin. It can also check each group through the
 * FSDA utility. It marks the FPP model changed when a cleared atom sat in an absolutely locked
 * region.
 */
#include <set>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_fsda_utility.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fitcc/fmain_xacto_region_list.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_order.h"
#include "host/gen/gen_profile_bins.h"
#include "host/mem/mem.h"

namespace {

// Selector passed to get_floating_constraint when reading an atom's region membership.
constexpr FMAIN_CONSTRAINT_SOURCE FTK_REGION_MEMBERSHIP_SELECTOR(0x100000u, 0);
const char* const FTK_PENNARK_BIN = "FTK_PERIPHERY_PLACEMENT_UTIL::cleanup_pennark_membership_for_periphery_atoms";

// The region the atom is a member of; -1 for none.
int ftk_pennark_region_of(const FITCC_DESIGN* design, const CDB_ATOM_NODE* atom) {
    FMAIN_FLOATING_CONSTRAINT floating;
    design->get_atom_location_constraint(static_cast<int>(atom->get_id()))
        .get_floating_constraint(floating, FTK_REGION_MEMBERSHIP_SELECTOR);
    return floating.has_constraint() ? floating.get_pennark_id() : -1;
}

// Opens the named profile bin on construction and closes it by title on destruction, so the bin is
// closed on every return path; copying is deleted so it closes only once.
struct FTK_PENNARK_PROFILE_BIN {
    explicit FTK_PENNARK_PROFILE_BIN(const char* title) : m_title(title) { GEN_PROFILE_BINS::open("FTK", title, 0x7ffffeff); }
    ~FTK_PENNARK_PROFILE_BIN() { GEN_PROFILE_BINS::close(m_title); }
    FTK_PENNARK_PROFILE_BIN(const FTK_PENNARK_PROFILE_BIN&) = delete;
    FTK_PENNARK_PROFILE_BIN& operator=(const FTK_PENNARK_PROFILE_BIN&) = delete;
    const char* m_title;
};

}  // namespace

bool FTK_PERIPHERY_PLACEMENT_UTIL::cleanup_pennark_membership_for_periphery_atoms(bool force) {
    // Built before the done check, so even a call that returns at once is timed.
    const FTK_PENNARK_PROFILE_BIN bin(FTK_PENNARK_BIN);
    const FPP_SYMBOL io_pad = ftk_symbol("IO_PAD");
    const FPP_SYMBOL io_cluster = ftk_symbol("IO_CLUSTER");
    const FPP_SYMBOL dq_group = ftk_symbol("DQ_GROUP");

    // The flag is set before the config and region-list checks, so a run that leaves through them
    // still counts as done, and later unforced calls return true without work.
    if (!force && m_pennark_cleanup_done) return true;
    m_pennark_cleanup_done = true;

    if (cfg_is_on("pkr_disable_cleanup_floating_pks_for_periphery_atoms", false)) return true;
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    if (regions == nullptr) return true;

    FITCC_FSDA_UTILITY* fsda = FITCC_FSDA_UTILITY::get_instance(false);
    // A disabled utility is treated as absent, which skips the group checks below.
    if (fsda != nullptr && !fsda->is_enabled()) fsda = nullptr;

    FTK_IE_UNLESS(refresh_fpp_env());
    FPP_DESIGN* design = m_fpp->get_design();

    // Ordered by cell id, so groups are processed in id order rather than pointer order.
    std::set<FPP_CELL*, FPP_LESS_PTR_BY_ID<FPP_CELL>, MEM_STL_ALLOCATOR<FPP_CELL*>> groups;
    for (FPP_CELL* cell : design->get_cells(FPP_NULL)) {
        if (cell->type() == io_cluster || cell->type() == dq_group) groups.insert(cell);
    }

    bool result = true;
    int count = 0;
    bool locked_region_seen = false;
    for (FPP_CELL* parent_cell : groups) {
        FTK_IE_UNLESS(parent_cell);
        const std::vector<FPP_CELL*> pads = parent_cell->descendants(io_pad);
        if (pads.empty()) continue;

        std::vector<CDB_ATOM_NODE*> group_atoms;
        for (FPP_CELL* member : parent_cell->descendants(FPP_NULL)) {
            CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(member);
            if (atom != nullptr) group_atoms.push_back(atom);
        }
        // All atoms of the group, pads included, are checked; a failed check only makes the result
        // false, and the cleanup still runs.
        if (fsda != nullptr && !fsda->check_periphery_group(group_atoms, true, false)) result = false;

        for (FPP_CELL* pad_cell : pads) {
            FTK_IE_UNLESS(pad_cell);
            CDB_ATOM_NODE* pad_atom = FTK_MODULE::get_atom_from_fpp_cell(pad_cell);
            FTK_IE_UNLESS(pad_atom);
            // Pads that already belong to a region do not trigger the cleanup.
            if (ftk_pennark_region_of(m_fitcc_design, pad_atom) != -1) continue;

            // One pad outside every region frees the whole group.
            for (CDB_ATOM_NODE* atom : group_atoms) {
                if (atom->is_io_pad()) continue;
                const int region = ftk_pennark_region_of(m_fitcc_design, atom);
                if (region == -1) continue;
                // Noted for each cleared atom and read only after the loops.
                if (regions->is_xr_absolutely_locked(region)) locked_region_seen = true;
                const int atom_id = static_cast<int>(atom->get_id());
                // The constraint is copied, its PKR part is cleared, and the copy replaces the
                // atom's constraints.
                FMAIN_LOCATION_CONSTRAINT copy = m_fitcc_design->get_atom_location_constraint(atom_id);
                copy.clear_pkr_constraint();
                m_fitcc_design->replace_this_atoms_constraints_in_a_dangerous_manner(atom_id, copy);
                ++count;
            }
            // Cleanup runs at most once per group: with pad A in a region and pads B and C
            // outside, B triggers it and C is never examined.
            break;
        }
    }

    if (count > 0) {
        ftk_msg_debug("Updated PKR constraints for %d IO component atoms", count);
        // The model is marked changed only when at least one atom was cleared and one of them sat
        // in an absolutely locked region.
        if (locked_region_seen) m_fpp->m_changed = true;
    }
    // False only when some group check failed; the early returns above all report true.
    return result;
}
