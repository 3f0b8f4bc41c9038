/*
 * Keeps the channels of one transceiver column as positions along the control-plane bonding chain,
 * so that a group being placed can be scored channel by channel. A map turns each channel-location
 * id into its position. Three parallel bit arrays of that length record which positions the group
 * uses, which it may skip over, and which it may still be placed on. Marks are set by location id
 * and cleared all at once. Distance and cost queries are computed from the lowest and highest used
 * positions, which are found by scanning those bits.
 */
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"

#include <cstdlib>

#include "fitter/ftk/expert/ftk_msgs.h"

FTK_HSSI_CP_BONDING_UTIL::FTK_HSSI_CP_BONDING_UTIL(const std::vector<int, MEM_STL_ALLOCATOR<int>>& location_ids) {
    // A repeated id keeps its last index, as the chain order names it last.
    for (size_t i = 0; i < location_ids.size(); ++i)
        m_location_id_to_channel_index[location_ids[i]] = static_cast<int>(i);
    // A repeated id leaves the map smaller than the list. For example, ids {5, 7, 5} give a map of
    // 2 entries against 3 ids, which is an internal error.
    FTK_IE_UNLESS_TEXT(m_location_id_to_channel_index.size() == location_ids.size(),
                       "Duplicate location entries found during FTK_HSSI_CP_BONDING_UTIL initialization");
    // The mark arrays are sized from the map, so they stay the same length as the number of
    // distinct ids.
    const size_t n = m_location_id_to_channel_index.size();
    m_channel_used.assign(n, false);
    m_channel_skippable.assign(n, false);
    m_channel_placeable.assign(n, false);
}

// The sizes are kept and only the bits are reset, so channel positions stay valid across
// placements.
void FTK_HSSI_CP_BONDING_UTIL::clear_location_usage() {
    m_channel_used.assign(m_channel_used.size(), false);
    m_channel_skippable.assign(m_channel_skippable.size(), false);
    m_channel_placeable.assign(m_channel_placeable.size(), false);
}

int FTK_HSSI_CP_BONDING_UTIL::get_channel_index(int location_id) const {
    const auto it = m_location_id_to_channel_index.find(location_id);
    return it == m_location_id_to_channel_index.end() ? -1 : it->second;
}

// The distance counts positions along the chain, not device coordinates: ids at positions 2 and 5
// are 3 apart.
int FTK_HSSI_CP_BONDING_UTIL::find_distance_between(int location_id1, int location_id2) const {
    const int index1 = get_channel_index(location_id1);
    const int index2 = get_channel_index(location_id2);
    if (index1 == -1 || index2 == -1) return -1;
    return std::abs(index1 - index2);
}

// The search runs forward over [start, end) when end is at least start, and backward over (end,
// start] otherwise, with -1 allowed as end so that position 0 is included. For example, with 4
// channels and only position 2 used, both (0, 4) and (3, -1) return 2.
int FTK_HSSI_CP_BONDING_UTIL::find_first_used_channel_index(int start, int end) const {
    FTK_IE_UNLESS(start >= 0 && start < static_cast<int>(m_channel_used.size()));
    if (end >= start) {
        FTK_IE_UNLESS(end <= static_cast<int>(m_channel_used.size()));
        for (int i = start; i < end; ++i)
            if (m_channel_used[i]) return i;
        return end;
    }
    FTK_IE_UNLESS(end >= -1);
    for (int i = start; i > end; --i)
        if (m_channel_used[i]) return i;
    return end;
}

// The result is signed: a channel at position 1 with the lowest used channel at 3 gives -2.
int FTK_HSSI_CP_BONDING_UTIL::find_distance_to_lowest_used_channel(int location_id) const {
    const int index = get_channel_index(location_id);
    const int n = get_num_channels();
    if (index == -1) return -1;
    const int lowest = find_first_used_channel_index(0, n);
    // Every caller only tells a negative distance from the others.
    if (lowest == n) return -1;
    return index - lowest;
}

int FTK_HSSI_CP_BONDING_UTIL::find_distance_to_highest_used_channel(int location_id) const {
    const int index = get_channel_index(location_id);
    if (index == -1) return -1;
    // The backward search from the top returns -1 only when no channel is used.
    const int highest = find_first_used_channel_index(get_num_channels() - 1, -1);
    if (highest == -1) return -1;
    return highest - index;
}

// Used positions 1 and 4 give 4. When no channel is used, lowest is n and highest is -1, and the
// result is 0.
int FTK_HSSI_CP_BONDING_UTIL::find_total_distance() const {
    const int n = get_num_channels();
    if (n == 0) return 0;
    const int lowest = find_first_used_channel_index(0, n);
    const int highest = find_first_used_channel_index(n - 1, -1);
    if (lowest > highest) return 0;
    return highest - lowest + 1;
}

// Worked example with 6 channels and positions 2 and 3 used: a plain channel at 0 is 2 away and
// costs 5. A skippable, placeable channel at 4 is 1 away and costs 2. A plain free channel inside
// the span costs 1. When no channel is used yet, every open channel counts as distance 1 and costs
// 3, or 2 if skippable.
int FTK_HSSI_CP_BONDING_UTIL::find_cost(int location_id) const {
    const int index = get_channel_index(location_id);
    if (index == -1 || m_channel_used[index]) return FORBIDDEN_COST;
    const bool skippable = m_channel_skippable[index];
    if (skippable && !m_channel_placeable[index]) return FORBIDDEN_COST;
    const int n = get_num_channels();
    const int lowest = find_first_used_channel_index(0, n);
    const int highest = find_first_used_channel_index(n - 1, -1);
    int distance = 0;
    if (highest < lowest)
        distance = 1;
    else if (index < lowest)
        distance = lowest - index;
    else if (index > highest)
        distance = index - highest;
    return skippable ? 2 * distance : 2 * distance + 1;
}

void FTK_HSSI_CP_BONDING_UTIL::set_mark(BITS& marks, int location_id) {
    const int index = get_channel_index(location_id);
    if (index != -1) marks[index] = true;
}

void FTK_HSSI_CP_BONDING_UTIL::set_location_used(int location_id) { set_mark(m_channel_used, location_id); }

void FTK_HSSI_CP_BONDING_UTIL::set_location_skippable(int location_id) { set_mark(m_channel_skippable, location_id); }

void FTK_HSSI_CP_BONDING_UTIL::set_location_placeable(int location_id) { set_mark(m_channel_placeable, location_id); }
