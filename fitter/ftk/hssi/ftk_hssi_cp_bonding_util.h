// The channels of one transceiver column along its control-plane bonding chain, with
// the marks the placement of a bonded group keeps on each.
#pragma once

#include <map>
#include <vector>

#include "host/mem/mem.h"

class FTK_HSSI_CP_BONDING_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_CP_BONDING_UTIL)

    // A location the group must not take.
    static constexpr int FORBIDDEN_COST = 10000;

    // The column's channel-location ids in chain order.
    explicit FTK_HSSI_CP_BONDING_UTIL(const std::vector<int, MEM_STL_ALLOCATOR<int>>& location_ids);
    virtual ~FTK_HSSI_CP_BONDING_UTIL() = default;
    FTK_HSSI_CP_BONDING_UTIL(const FTK_HSSI_CP_BONDING_UTIL&) = delete;
    FTK_HSSI_CP_BONDING_UTIL& operator=(const FTK_HSSI_CP_BONDING_UTIL&) = delete;

    // Every mark cleared; the channels stay.
    void clear_location_usage();
    int get_num_channels() const { return static_cast<int>(m_channel_used.size()); }

    // -1 for an id outside the column.
    int get_channel_index(int location_id) const;
    int find_distance_between(int location_id1, int location_id2) const;
    // From start toward end, end excluded; end when no channel on the way is used.
    int find_first_used_channel_index(int start, int end) const;
    // -1 outside the column or while no channel is used.
    int find_distance_to_lowest_used_channel(int location_id) const;
    int find_distance_to_highest_used_channel(int location_id) const;
    // Channels from the lowest to the highest used one, both included.
    int find_total_distance() const;
    // Free channels inside the used span first, then outward; a channel the group may
    // skip over costs one less than its neighbours.
    int find_cost(int location_id) const;
    // Ids outside the column are ignored.
    void set_location_used(int location_id);
    void set_location_skippable(int location_id);
    void set_location_placeable(int location_id);

private:
    using BITS = std::vector<bool, MEM_STL_ALLOCATOR<bool>>;

    void set_mark(BITS& marks, int location_id);

    std::map<int, int, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, int>>> m_location_id_to_channel_index;
    BITS m_channel_used;
    BITS m_channel_skippable;
    BITS m_channel_placeable;
};
