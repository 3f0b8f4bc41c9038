#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"

#include "fitter/ftk/expert/ftk_msgs.h"

FTK_HSSI_CP_BONDING_UTIL::FTK_HSSI_CP_BONDING_UTIL(const std::vector<int, MEM_STL_ALLOCATOR<int>>& location_ids) {
    for (size_t i = 0; i < location_ids.size(); ++i) m_channel_index.emplace(location_ids[i], static_cast<int>(i));
    FTK_IE_UNLESS_TEXT(m_channel_index.size() == location_ids.size(),
                       "Duplicate location entries found during FTK_HSSI_CP_BONDING_UTIL initialization");
    m_channel_used.assign(location_ids.size(), false);
    m_channel_skippable.assign(location_ids.size(), false);
    m_channel_placeable.assign(location_ids.size(), false);
}

void FTK_HSSI_CP_BONDING_UTIL::clear_location_usage() {
    m_channel_used.assign(m_channel_used.size(), false);
    m_channel_skippable.assign(m_channel_skippable.size(), false);
    m_channel_placeable.assign(m_channel_placeable.size(), false);
}
