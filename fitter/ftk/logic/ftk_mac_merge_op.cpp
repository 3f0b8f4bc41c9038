/*
 * Merges MAC atoms that can share a DSP block by first placing every MAC atom on a model of the
 * device's DSP locations, then merging the atoms that end up sharing one. The constructor picks a
 * family helper, which supplies the merge rules and does the atom merges. It also reads the grid
 * size and the DSP block count, and builds a column-by-row floorplan in which each DSP location
 * holds a trio of slots. work() gathers and groups the MAC atoms, sorts them and places each one
 * first-fit with sharing allowed. It then checks the block count, spreads shared MACs into free
 * blocks while blocks remain, compacts the trios, rechecks and merges each shared trio's atoms.
 * The placement tables live at file scope and are rewritten by each construction, so all instances
 * read the same values.
 */
#include "fitter/ftk/logic/ftk_mac_merge_op.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/logic/ftk_mac_merge_util_dralen.h"
#include "fitter/ftk/logic/ftk_mac_merge_util_tk.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fitcc_constraint_reuse_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

constexpr int FTK_NUM_MERGE_TYPES = 3;
constexpr int FTK_MAX_MACS_PER_TRIO = 3;

// Filled by the family's rules at every construction.
int max_macs_per_dsp_loc[FTK_NUM_MERGE_TYPES];
// Entry i of these tables belongs to merge type i: how many MACs may share one location, how many
// vertically adjacent locations one merge spans (1 or 2, as perform_merges requires), and which
// MAC mode the type covers.
int num_dsp_locs_per_merge_type[FTK_NUM_MERGE_TYPES];
int mac_mode_per_merge_type[FTK_NUM_MERGE_TYPES];

// Maps a mode to its merge type index by linear search. A result of -1 means the mode is not
// mergeable: such a MAC never shares a location, and it sorts before every mergeable type.
int get_mergeable_mode_id(int mode) {
    for (int i = 0; i < FTK_NUM_MERGE_TYPES; ++i) {
        if (mac_mode_per_merge_type[i] == mode) return i;
    }
    return -1;
}

// Returns an empty string for an unnamed atom, so messages and dumps can still print it.
std::string ftk_mac_short_name(const CDB_ATOM_NODE* atom) {
    return atom->get_name() != nullptr ? atom->get_name()->get_short_hpath() : std::string();
}

struct FTK_MAC_MODE_LABEL {
    int mode;
    const char* info_line;
    const char* merge_label;
};

// Mode 2 has no label in either place.
const FTK_MAC_MODE_LABEL s_mode_labels[] = {
    {-1, "\tmode: Non Mergeable", ""},
    {3, "\tmode: 18x18 Partial", "MODE:18x18_partial\t"},
    {1, "\tmode: 18x18 Compact", "MODE:18x18_compact\t"},
    {0, "\tmode: 9x9", "MODE:9x9\t"},
};

// Returns nullptr for a mode missing from the table, and callers then print no mode line.
const FTK_MAC_MODE_LABEL* find_mode_label(int mode) {
    for (const FTK_MAC_MODE_LABEL& label : s_mode_labels) {
        if (label.mode == mode) return &label;
    }
    return nullptr;
}

}  // namespace

FTK_MAC_MERGE_OP::FTK_MAC_MERGE_OP(FITCC_ENV* env)
    : m_env(env),
      m_design(nullptr),
      m_die_info(nullptr),
      m_place_info(nullptr),
      m_merge_util(nullptr),
      m_dsp_floorplan(nullptr),
      m_num_dsp_blocks(0),
      m_num_rows(0),
      m_num_cols(0),
      m_debug(false),
      m_reuse_constraints(false) {
    FTK_IE_UNLESS_TEXT(m_env != nullptr, "m_env!=0");
    m_design = m_env->get_design();
    FTK_IE_UNLESS_TEXT(m_design != nullptr, "m_design!=0");
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    m_die_info = device != nullptr ? device->get_die_info() : nullptr;
    FTK_IE_UNLESS_TEXT(m_die_info != nullptr, "m_die_info!=0");
    m_place_info =
        m_die_info->get_dygr_die_info() != nullptr ? m_die_info->get_dygr_die_info()->get_place_info() : nullptr;
    FTK_IE_UNLESS_TEXT(m_place_info != nullptr, "m_place_info!=0");

    // Only these families have a merge helper; any other family stops here with an internal error,
    // before the tables are filled.
    switch (m_env->get_base_family_code()) {
        case DEV_FAMILY_DRALEN:
        case DEV_FAMILY_MIRTEL:
            m_merge_util = new FTK_YDSP_MERGE_UTIL_DRALEN(m_env);
            break;
        case DEV_FAMILY_TORVIK:
            m_merge_util = new FTK_YDSP_MERGE_UTIL_TK(m_env);
            break;
        default:
            FTK_IE("unsupported family");
    }
    // Fills the file-scope tables for this family; every later placement, count and merge reads
    // them.
    m_merge_util->get_params_for_family(FTK_NUM_MERGE_TYPES, max_macs_per_dsp_loc, num_dsp_locs_per_merge_type,
                                        mac_mode_per_merge_type);

    m_num_cols = m_place_info->get_nx();
    m_num_rows = m_place_info->get_ny();
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    const DEV_ELEMENT_DESC* dsp = basic_info != nullptr ? basic_info->get_element_by_enum(DEV_ELEMENT_DSP) : nullptr;
    // If the device does not describe its DSP block count, m_num_dsp_blocks stays 0, and
    // check_floorplan then fails for any design with a placed MAC.
    if (dsp != nullptr && dsp->is_valid_int_enum(DEV_ELEMENT_DESC_INT_NUM_BLOCKS)) {
        m_num_dsp_blocks = dsp->get_int_data(DEV_ELEMENT_DESC_INT_NUM_BLOCKS);
    }
    alloc_2d_array_of_dsp_floorplan();
    m_debug = cfg_is_on("ftk_mac_merge_debug", false);
    const FITCC_CONSTRAINT_REUSE_MANAGER* reuse = m_env->get_constraint_reuse_manager();
    // Reuse mode needs both incremental support and saved data. It makes work() honour exact locks
    // first and pin each MAC where it lands.
    m_reuse_constraints =
        reuse != nullptr && reuse->supports_incremental_prefitter() && reuse->has_constraint_reuse_data();
}

// Trios only borrow pointers to the infos; m_mac_infos owns the infos, and they are deleted here.
FTK_MAC_MERGE_OP::~FTK_MAC_MERGE_OP() {
    destroy_2d_array_of_dsp_floorplan();
    delete m_merge_util;
    m_merge_util = nullptr;
    for (FTK_MAC_MERGE_MAC_INFO* mac_info : m_mac_infos) delete mac_info;
    m_mac_infos.clear();
}

// A column with no DSP location stays an empty vector, which trio() and every scan use to skip it.
// In a DSP column, each non-DSP row holds nullptr. Example: with 5 rows and DSP locations at rows
// 1 and 3, the column is {null, trio, null, trio, null}.
void FTK_MAC_MERGE_OP::alloc_2d_array_of_dsp_floorplan() {
    FTK_IE_UNLESS((m_num_rows > 0) && (m_num_cols > 0));
    const FITCC_DEVICE* device = m_env->get_device();
    m_dsp_floorplan = new FTK_MAC_FLOORPLAN(static_cast<size_t>(m_num_cols));
    for (int x = 0; x < m_num_cols; ++x) {
        bool has_dsp = false;
        for (int y = 0; y < m_num_rows && !has_dsp; ++y) {
            has_dsp = device->get_physical_location_type(x, y, 0) == FITCC_PHYSICAL_LOCATION_DSP;
        }
        if (!has_dsp) continue;
        FTK_MAC_COLUMN& column = (*m_dsp_floorplan)[static_cast<size_t>(x)];
        column.assign(static_cast<size_t>(m_num_rows), nullptr);
        for (int y = 0; y < m_num_rows; ++y) {
            if (device->get_physical_location_type(x, y, 0) == FITCC_PHYSICAL_LOCATION_DSP) {
                column[static_cast<size_t>(y)] = new FTK_MAC_TRIO;
            }
        }
    }
}

void FTK_MAC_MERGE_OP::destroy_2d_array_of_dsp_floorplan() {
    if (m_dsp_floorplan == nullptr) return;
    for (FTK_MAC_COLUMN& column : *m_dsp_floorplan) {
        for (FTK_MAC_TRIO* trio : column) delete trio;
    }
    delete m_dsp_floorplan;
    m_dsp_floorplan = nullptr;
}

// Precondition: 0 <= x < m_num_cols, and for a DSP column also 0 <= y < m_num_rows; y is not
// checked.
FTK_MAC_TRIO* FTK_MAC_MERGE_OP::trio(int x, int y) const {
    const FTK_MAC_COLUMN& column = (*m_dsp_floorplan)[static_cast<size_t>(x)];
    return column.empty() ? nullptr : column[static_cast<size_t>(y)];
}

// Builds one info per MAC atom in netlist order and reads its lock, either an exact location or a
// region. It then assigns logical groups and sorts the list into placement order.
void FTK_MAC_MERGE_OP::gather_mac_info() {
    const CDB_ATOM_NETLIST* netlist = m_design->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        if (!atom->is_mac()) continue;
        auto* mac_info = new FTK_MAC_MERGE_MAC_INFO;
        mac_info->atom = atom;
        mac_info->mode = m_merge_util->get_mergeable_mode_of_atom(atom);
        FMAIN_LOCKED_CONSTRAINT locked;
        if (m_design->get_atom_location_constraint(static_cast<int>(atom->get_id()))
                .get_locked_constraint(locked, CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING)) {
            // An exact lock becomes a one-point window (x_min == x_max and y_min == y_max), which
            // work() uses to recognise it in reuse mode.
            if (locked.is_specified_exactly()) {
                mac_info->x_min = mac_info->x_max = locked.get_x();
                mac_info->y_min = mac_info->y_max = locked.get_y();
            } else if (locked.is_region()) {
                mac_info->x_min = locked.get_xmin();
                mac_info->x_max = locked.get_xmax();
                mac_info->y_min = locked.get_ymin();
                mac_info->y_max = locked.get_ymax();
            }
        }
        m_mac_infos.push_back(mac_info);
    }

    // Compatibility is judged against each group's first member only.
    int group = -1;
    // -1 marks an info that is not yet grouped. Groups are numbered from 0 in the order of their
    // first members. Example: if B and C are each compatible with A, then A, B and C all get group
    // 0, whatever the helper says of B against C.
    for (size_t i = 0; i < m_mac_infos.size(); ++i) {
        FTK_MAC_MERGE_MAC_INFO* first = m_mac_infos[i];
        if (first->logical_group != -1) continue;
        first->logical_group = ++group;
        for (size_t j = i + 1; j < m_mac_infos.size(); ++j) {
            FTK_MAC_MERGE_MAC_INFO* other = m_mac_infos[j];
            if (other->logical_group != -1) continue;
            FTK_MAC_ATOM_VECTOR atoms{first->atom, other->atom};
            FTK_MAC_MODE_VECTOR modes{first->mode, other->mode};
            if (m_merge_util->mac_atoms_are_compatible(&atoms, &modes)) other->logical_group = group;
        }
    }

    std::sort(m_mac_infos.begin(), m_mac_infos.end(),
              [this](const FTK_MAC_MERGE_MAC_INFO* a, const FTK_MAC_MERGE_MAC_INFO* b) { return mac_info_sort(a, b); });
}

// Orders the tightest windows first, so constrained MACs claim their locations before
// unconstrained ones take them; an unconstrained MAC counts as the whole grid. Example: a region
// of x 2..3 and y 10..13 has size 2*4 = 8, and an exact lock has size 1. Ties go by merge type
// (non-mergeable -1 first), then by group, so a group's members are placed one after another, and
// finally by atom id.
bool FTK_MAC_MERGE_OP::mac_info_sort(const FTK_MAC_MERGE_MAC_INFO* a, const FTK_MAC_MERGE_MAC_INFO* b) const {
    auto window_size = [this](const FTK_MAC_MERGE_MAC_INFO* mac) {
        if (mac->x_min >= 0 && mac->y_min >= 0) return (mac->x_max + 1 - mac->x_min) * (mac->y_max + 1 - mac->y_min);
        return m_num_cols * m_num_rows;
    };
    const int sizea = window_size(a);
    const int sizeb = window_size(b);
    FTK_IE_UNLESS(sizea >= 0 && sizeb >= 0);
    if (sizea != sizeb) return sizea < sizeb;
    const int type_a = get_mergeable_mode_id(a->mode);
    const int type_b = get_mergeable_mode_id(b->mode);
    if (type_a != type_b) return type_a < type_b;
    if (a->logical_group != b->logical_group) return a->logical_group < b->logical_group;
    return a->atom->get_id() < b->atom->get_id();
}

// A MAC takes slot 0 of an empty trio. It joins an occupied trio only when its type allows sharing
// and it belongs to slot 0's group. A one-location type takes the first free slot from index 1 up.
// A two-location type also needs a slot-0 MAC of the same group in the trio above, and it takes
// the same free slot index in both trios.
bool FTK_MAC_MERGE_OP::place_mac_at_xy_location_if_legal(FTK_MAC_MERGE_MAC_INFO* mac_info, int x, int y, bool) {
    FTK_MAC_TRIO* here = trio(x, y);
    FTK_IE_UNLESS_TEXT(here != nullptr, "m_dsp_floorplan[ix][iy] != 0");
    if (mac_info->x_min >= 0 &&
        (x < mac_info->x_min || x > mac_info->x_max || y < mac_info->y_min || y > mac_info->y_max)) {
        return false;
    }
    FTK_MAC_TRIO* upper = nullptr;
    // The upper trio counts only if it lies inside the grid and inside the MAC's y window; a
    // negative y_max means the MAC is unconstrained.
    if (y < m_num_rows - 1 && (mac_info->y_max < 0 || y + 1 <= mac_info->y_max)) upper = trio(x, y + 1);

    if (here->slot[0] == nullptr) {
        here->slot[0] = mac_info;
        mac_info->has_been_placed = true;
        return true;
    }
    const int type = get_mergeable_mode_id(mac_info->mode);
    // A -1 type, a different group, or a type that allows one MAC per location leaves the location
    // to slot 0's owner alone.
    if (type < 0 || mac_info->logical_group != here->slot[0]->logical_group || max_macs_per_dsp_loc[type] <= 1) {
        return false;
    }
    for (int i = 1; i < max_macs_per_dsp_loc[type]; ++i) {
        if (here->slot[i] != nullptr) continue;
        if (num_dsp_locs_per_merge_type[type] == 1) {
            here->slot[i] = mac_info;
            mac_info->has_been_placed = true;
            return true;
        }
        // Without an upper trio that holds a MAC, every later slot index meets the same test, so
        // the loop ends with false.
        if (upper == nullptr || upper->slot[0] == nullptr) continue;
        if (upper->slot[0]->logical_group == mac_info->logical_group && upper->slot[i] == nullptr) {
            here->slot[i] = mac_info;
            upper->slot[i] = mac_info;
            mac_info->has_been_placed = true;
            return true;
        }
        // A free slot whose upper partner is in another group or is already taken ends the search;
        // later slot indices are not tried.
        return false;
    }
    return false;
}

// First-fit scan in increasing x, then increasing y within each column. With allow_sharing false,
// only trios with an empty slot 0 are tried, so a success always takes a new block. With it true,
// the MAC lands in the first trio that is either empty or shareable, which packs compatible MACs
// densely.
bool FTK_MAC_MERGE_OP::find_placement_for_given_mac(FTK_MAC_MERGE_MAC_INFO* mac_info, bool allow_sharing) {
    for (int x = 0; x < m_num_cols; ++x) {
        if ((*m_dsp_floorplan)[static_cast<size_t>(x)].empty()) continue;
        for (int y = 0; y < m_num_rows; ++y) {
            const FTK_MAC_TRIO* here = trio(x, y);
            if (here == nullptr || (!allow_sharing && here->slot[0] != nullptr)) continue;
            if (place_mac_at_xy_location_if_legal(mac_info, x, y, false)) return true;
        }
    }
    // Only the sharing pass reports; spread_macs calls with false and treats a failure as normal.
    if (allow_sharing) ftk_msg_debug("Warning: Could not place block %s", ftk_mac_short_name(mac_info->atom).c_str());
    return false;
}

// Unlike find_placement_for_given_mac, this also tries occupied trios, and it pins the MAC's
// window to the spot where the MAC landed. Because of the pin, spread_macs, which only looks for
// empty trios inside the window, cannot move the MAC later.
bool FTK_MAC_MERGE_OP::find_placement_for_given_mac_multi_pass(FTK_MAC_MERGE_MAC_INFO* mac_info) {
    for (int x = 0; x < m_num_cols; ++x) {
        if ((*m_dsp_floorplan)[static_cast<size_t>(x)].empty()) continue;
        for (int y = 0; y < m_num_rows; ++y) {
            if (trio(x, y) == nullptr || !place_mac_at_xy_location_if_legal(mac_info, x, y, false)) continue;
            mac_info->x_min = mac_info->x_max = x;
            mac_info->y_min = mac_info->y_max = y;
            return true;
        }
    }
    ftk_msg_debug("Warning: Could not place block %s", ftk_mac_short_name(mac_info->atom).c_str());
    return false;
}

// Counts trios whose slot 0 is filled, so MACs that share a location add nothing. A two-location
// merge counts both trios, because each has its own slot-0 MAC. Example: two 9x9 MACs in one trio
// count 1, and three MACs in a two-location merge count 2. With report false, the method returns
// true even over the limit.
bool FTK_MAC_MERGE_OP::check_floorplan(int* num_dsp_locations_used, bool report) {
    int used = 0;
    for (const FTK_MAC_COLUMN& column : *m_dsp_floorplan) {
        for (const FTK_MAC_TRIO* here : column) {
            if (here != nullptr && here->slot[0] != nullptr) ++used;
        }
    }
    *num_dsp_locations_used = used;
    if (used > m_num_dsp_blocks && report) {
        ftk_msg_debug("Error: design uses too many MAC blocks (even after merging): %d of %d", used, m_num_dsp_blocks);
        FITCC_MSGR msgr(m_env);
        msgr.add_msg(MSG_FTK::E::FTK_MAC_TOO_MANY_MAC_BLOCKS(used, m_num_dsp_blocks));
        msgr.post();
        return false;
    }
    return true;
}

// Undoes sharing while free blocks remain. In each shared trio, slot 2 and then slot 1 moves to
// the first empty trio in its window, and each move uses one more block. The loop stops once the
// count reaches m_num_dsp_blocks. Example: with 10 blocks and 8 used, at most two shared MACs move
// out. Returns true on every path.
bool FTK_MAC_MERGE_OP::spread_macs(int num_dsp_locations_used) {
    for (int x = 0; x < m_num_cols; ++x) {
        if ((*m_dsp_floorplan)[static_cast<size_t>(x)].empty()) continue;
        for (int y = 0; y < m_num_rows; ++y) {
            FTK_MAC_TRIO* here = trio(x, y);
            if (here == nullptr || here->slot[1] == nullptr) continue;
            for (int k = 2; k >= 1; --k) {
                if (num_dsp_locations_used >= m_num_dsp_blocks) return true;
                FTK_MAC_MERGE_MAC_INFO* mac_info = here->slot[k];
                if (mac_info == nullptr) continue;
                // Cleared so the MAC is not seen as placed while it searches. It is restored below
                // when no empty trio lies in its window, and the MAC then stays where it was.
                mac_info->has_been_placed = false;
                if (!find_placement_for_given_mac(mac_info, false)) {
                    mac_info->has_been_placed = true;
                    continue;
                }
                FTK_MAC_TRIO* upper = y < m_num_rows - 1 ? trio(x, y + 1) : nullptr;
                // In a two-location merge the MAC also sits in the same slot of the trio above, so
                // that slot must be cleared too.
                if (upper != nullptr && upper->slot[k] == mac_info) upper->slot[k] = nullptr;
                here->slot[k] = nullptr;
                ++num_dsp_locations_used;
            }
        }
    }
    return true;
}

// Spreading can empty slot 1 while slot 2 stays (its MAC found no free location in
// its window); such a trio would count as one block but never be merged.
void FTK_MAC_MERGE_OP::compact_trios() {
    // Only trios with slot 0 filled, slot 1 empty and slot 2 filled are shifted; the block count
    // does not change.
    for (const FTK_MAC_COLUMN& column : *m_dsp_floorplan) {
        for (FTK_MAC_TRIO* here : column) {
            if (here == nullptr || here->slot[0] == nullptr || here->slot[1] != nullptr || here->slot[2] == nullptr) {
                continue;
            }
            here->slot[1] = here->slot[2];
            here->slot[2] = nullptr;
        }
    }
}

// Precondition: at least one MAC is unplaced. Posts a single error that carries the count, with
// each unplaced MAC's name as a sub-message.
void FTK_MAC_MERGE_OP::print_user_nofit_message() const {
    int num_unplaced_macs = 0;
    for (const FTK_MAC_MERGE_MAC_INFO* mac_info : m_mac_infos) {
        if (!mac_info->has_been_placed) ++num_unplaced_macs;
    }
    FTK_IE_UNLESS(num_unplaced_macs > 0);
    MSG_E* msg = MSG_FTK::E::FTK_MAC_COULD_NOT_PLACE_MACS(num_unplaced_macs);
    for (const FTK_MAC_MERGE_MAC_INFO* mac_info : m_mac_infos) {
        if (mac_info->has_been_placed) continue;
        msg->add_sub_message(MSG_FTK::I::FTK_ATOM_NAME(ftk_mac_short_name(mac_info->atom).c_str()));
    }
    FITCC_MSGR msgr(m_env);
    msgr.add_msg(msg);
    msgr.post();
}

// Issues one merge per trio that has slot 0 and slot 1 filled. For a one-location type, the atoms
// are the trio's filled slots in order. For a two-location type, the list starts with the upper
// trio's slot-0 atom, followed by this trio's slots. The upper trio of such a pair fails the same
// test against the trio above it, so it is not merged a second time.
bool FTK_MAC_MERGE_OP::perform_merges() {
    FTK_IE_UNLESS_TEXT(m_dsp_floorplan != nullptr, "m_dsp_floorplan != 0");
    bool result = true;
    for (int x = 0; x < m_num_cols; ++x) {
        if ((*m_dsp_floorplan)[static_cast<size_t>(x)].empty()) continue;
        for (int y = 0; y < m_num_rows; ++y) {
            const FTK_MAC_TRIO* here = trio(x, y);
            if (here == nullptr || here->slot[0] == nullptr || here->slot[1] == nullptr) continue;
            const int merge_mode = get_mergeable_mode_id(here->slot[0]->mode);
            FTK_IE_UNLESS(merge_mode != -1);
            FTK_MAC_ATOM_VECTOR atoms;
            if (num_dsp_locs_per_merge_type[merge_mode] != 1) {
                FTK_IE_UNLESS(num_dsp_locs_per_merge_type[merge_mode] == 2);
                const FTK_MAC_TRIO* upper = y < m_num_rows - 1 ? trio(x, y + 1) : nullptr;
                // Skipped when the trio above does not hold the same shared MAC, for example on
                // the top row, where upper is nullptr.
                if (upper == nullptr || upper->slot[1] != here->slot[1] || upper->slot[0] == nullptr) continue;
                atoms.push_back(upper->slot[0]->atom);
            }
            for (const FTK_MAC_MERGE_MAC_INFO* mac_info : here->slot) {
                if (mac_info != nullptr) atoms.push_back(mac_info->atom);
            }
            // After the first failed merge, the remaining merges are skipped and false is
            // returned.
            if (result) result = m_merge_util->merge_mac_atoms(&atoms, here->slot[0]->mode) && result;
        }
    }
    return result;
}

// Writes the debug dump in three parts. First comes each MAC with its mode, placed flag, group and
// window. Then comes the grid, with one cell per location and "--" where there is no DSP. Last
// comes one line per merge, chosen by the same tests as perform_merges.
void FTK_MAC_MERGE_OP::dump_debug_info_to_file() const {
    FTK_IE_UNLESS(m_debug);
    for (int i = 0; i < FTK_NUM_MERGE_TYPES; ++i) FTK_IE_UNLESS(max_macs_per_dsp_loc[i] <= 3);
    const std::string file_name = "ftk_mac_merge_info.echo";
    // If the file cannot be opened, only a debug message is written and merging still proceeds.
    FILE* file = fio_open_dump_file(file_name, false);
    if (file == nullptr) {
        ftk_msg_debug("Error opening %s", file_name.c_str());
        return;
    }
    std::fprintf(file, "----- Info on MAC atoms -----\n\n");
    for (const FTK_MAC_MERGE_MAC_INFO* mac_info : m_mac_infos) {
        std::fprintf(file, "MAC %u: %s\n", mac_info->atom->get_id(), ftk_mac_short_name(mac_info->atom).c_str());
        if (const FTK_MAC_MODE_LABEL* label = find_mode_label(mac_info->mode))
            std::fprintf(file, "%s\n", label->info_line);
        std::fprintf(file, "\tplaced: %s\n", mac_info->has_been_placed ? "YES" : "NOE");
        std::fprintf(file, "\tlogical_group: %d\n", mac_info->logical_group);
        std::fprintf(file, "\tlocation_constraint: %d %d %d %d\n", mac_info->x_min, mac_info->x_max, mac_info->y_min,
                     mac_info->y_max);
    }
    std::fprintf(file, "\n\n----- Info on Floorplan Placement -----\n\n");
    for (int x = 0; x < m_num_cols; ++x) std::fprintf(file, "\t%d", x);
    std::fprintf(file, "\n");
    for (int y = 0; y < m_num_rows; ++y) {
        std::fprintf(file, "%d\t", y);
        for (int x = 0; x < m_num_cols; ++x) {
            const FTK_MAC_TRIO* here = trio(x, y);
            if (here == nullptr) {
                std::fprintf(file, "--\t");
            } else if (here->slot[0] == nullptr) {
                std::fprintf(file, "OPEN, OPEN, OPEN\t");
            } else {
                for (int k = 0; k < FTK_MAX_MACS_PER_TRIO; ++k) {
                    if (k > 0) std::fprintf(file, ", ");
                    if (here->slot[k] != nullptr) {
                        std::fprintf(file, "%u", here->slot[k]->atom->get_id());
                    } else {
                        std::fprintf(file, "OPEN");
                    }
                }
                std::fprintf(file, "\t");
            }
        }
        std::fprintf(file, "\n");
    }
    std::fprintf(file, "\n\n----- Info on MAC merges -----\n");
    for (int x = 0; x < m_num_cols; ++x) {
        for (int y = 0; y < m_num_rows; ++y) {
            const FTK_MAC_TRIO* here = trio(x, y);
            if (here == nullptr || here->slot[0] == nullptr || here->slot[1] == nullptr) continue;
            const int merge_mode = get_mergeable_mode_id(here->slot[0]->mode);
            FTK_IE_UNLESS(merge_mode != -1);
            const bool one_location = num_dsp_locs_per_merge_type[merge_mode] == 1;
            const FTK_MAC_TRIO* upper = !one_location && y < m_num_rows - 1 ? trio(x, y + 1) : nullptr;
            // A two-location site whose upper half is missing is no merge site.
            if (!one_location && (upper == nullptr || upper->slot[0] == nullptr || upper->slot[1] != here->slot[1])) {
                continue;
            }
            const FTK_MAC_MODE_LABEL* label = find_mode_label(here->slot[0]->mode);
            std::fprintf(file, "%s", label != nullptr ? label->merge_label : "");
            if (one_location) {
                std::fprintf(file, "%u\t%u", here->slot[0]->atom->get_id(), here->slot[1]->atom->get_id());
                if (here->slot[2] != nullptr) std::fprintf(file, "\t%u", here->slot[2]->atom->get_id());
            } else {
                // A two-location line lists the lower slot-0 MAC, then the upper slot-0 MAC, then
                // the shared MAC.
                std::fprintf(file, "%u\t%u\t%u", here->slot[0]->atom->get_id(), upper->slot[0]->atom->get_id(),
                             here->slot[1]->atom->get_id());
            }
            std::fprintf(file, "\n");
        }
    }
    std::fprintf(file, "\n");
    std::fclose(file);
}

// Each step needs the one before it: placement needs the sorted list, spreading needs a floorplan
// within the block count, and merging reads the final slots. Returns false if any MAC stays
// unplaced, if the count exceeds the device, or if a merge fails.
bool FTK_MAC_MERGE_OP::work() {
    ftk_msg_debug("FTK_MAC_MERGE: Performing Torvik MAC Merging.");
    if (m_debug) CUT_ATOM_DUMPER(m_env->get_chip_db_entry()).dump_current_atom_netlist("ftk_mac_pre_merge.echo", true);

    gather_mac_info();
    const int num_mac_infos = static_cast<int>(m_mac_infos.size());

    // In reuse mode, exactly locked MACs are placed at their locks before anything else, in sorted
    // order. A failure here only logs, and the loop below retries that MAC.
    if (m_reuse_constraints) {
        for (FTK_MAC_MERGE_MAC_INFO* mac_info : m_mac_infos) {
            if (mac_info->x_min < 0 || mac_info->x_min != mac_info->x_max || mac_info->y_min != mac_info->y_max)
                continue;
            FTK_IE_UNLESS(!mac_info->has_been_placed);
            const bool placed = trio(mac_info->x_min, mac_info->y_min) != nullptr &&
                                place_mac_at_xy_location_if_legal(mac_info, mac_info->x_min, mac_info->y_min, false);
            ftk_msg_debug("placed mac %d is successful %d", static_cast<int>(mac_info->atom->get_id()), placed ? 1 : 0);
        }
    }
    bool all_placed = true;
    for (FTK_MAC_MERGE_MAC_INFO* mac_info : m_mac_infos) {
        if (m_reuse_constraints && mac_info->has_been_placed) continue;
        // Without reuse, no MAC can be placed yet, because each info is placed only once.
        if (!m_reuse_constraints) FTK_IE_UNLESS(!mac_info->has_been_placed);
        if (m_debug) ftk_msg_debug("\tFTK_MAC_DEBUG: Placing MAC %d\n", static_cast<int>(mac_info->atom->get_id()));
        // Reuse mode also tries occupied trios, and it pins each MAC where it lands.
        const bool placed = m_reuse_constraints ? find_placement_for_given_mac_multi_pass(mac_info)
                                                : find_placement_for_given_mac(mac_info, true);
        all_placed = all_placed && placed;
    }

    int num_dsp_locations_used = 0;
    bool result = true;
    // When some MAC stays unplaced, the count stays 0, and spreading, the recheck and merging are
    // all skipped.
    if (!all_placed) {
        print_user_nofit_message();
        result = false;
    } else {
        result = check_floorplan(&num_dsp_locations_used, true);
    }
    if (m_debug) ftk_msg_debug("FTK_MAC_DEBUG: Initial floorplan check uses %d MACs\n", num_dsp_locations_used);

    // The density option keeps the packed floorplan, so MACs stay merged even when free blocks
    // remain.
    if (result && !cfg_is_on("ftk_mac_merge_for_density", false)) {
        spread_macs(num_dsp_locations_used);
        compact_trios();
    }
    if (result) {
        // Spreading stops at the block count and compacting never changes slot 0, so this check is
        // expected to pass; a failure is an internal error.
        FTK_IE_UNLESS_TEXT(check_floorplan(&num_dsp_locations_used, true),
                           "check_floorplan(&num_dsp_locations_used, true)");
    }
    if (m_debug) dump_debug_info_to_file();
    if (result) result = perform_merges() && result;

    // Reports the DSP locations used after spreading against the number of MAC atoms that were
    // gathered.
    ftk_msg_debug("TK_MAC_MERGE: MAC Merging finished with %d MAC atoms (down from %d)\n", num_dsp_locations_used,
                  num_mac_infos);
    if (m_debug) CUT_ATOM_DUMPER(m_env->get_chip_db_entry()).dump_current_atom_netlist("ftk_mac_post_merge.echo", true);
    return result;
}
