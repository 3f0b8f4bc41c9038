// The channels of one transceiver column along its control-plane bonding chain, with
// the marks the placement of a bonded group keeps on each.
#pragma once

#include <map>
#include <vector>

#include "host/mem/mem.h"

class FTK_HSSI_CP_BONDING_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_CP_BONDING_UTIL)

    // The column's channel-location ids in chain order.
    explicit FTK_HSSI_CP_BONDING_UTIL(const std::vector<int, MEM_STL_ALLOCATOR<int>>& location_ids);
    virtual ~FTK_HSSI_CP_BONDING_UTIL() = default;
    FTK_HSSI_CP_BONDING_UTIL(const FTK_HSSI_CP_BONDING_UTIL&) = delete;
    FTK_HSSI_CP_BONDING_UTIL& operator=(const FTK_HSSI_CP_BONDING_UTIL&) = delete;

    // Every mark cleared; the channels stay.
    void clear_location_usage();
    int get_num_channels() const { return static_cast<int>(m_channel_used.size()); }

private:
    using BITS = std::vector<bool, MEM_STL_ALLOCATOR<bool>>;

    std::map<int, int, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, int>>> m_channel_index;
    BITS m_channel_used;
    BITS m_channel_skippable;
    BITS m_channel_placeable;
};
