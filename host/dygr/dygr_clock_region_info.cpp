/*
 * Keeps one region list per region type in a fixed array indexed by the type value.
 */
#include "host/dygr/dygr_clock_region_info.h"

const DYGR_CLOCK_REGION_LIST& DYGR_CLOCK_REGION_INFO::get_clock_region_list(REGION_TYPES type) const {
    static const DYGR_CLOCK_REGION_LIST s_none;
    // Types outside the array share one static empty list. Values inside it that no enumerator
    // names, such as 1, have their own list, which stays empty unless regions are added to it.
    if (type < 0 || type >= REGION_TYPES_MAX) return s_none;
    return m_lists[type];
}

const DYGR_CLOCK_REGION& DYGR_CLOCK_REGION_INFO::add_clock_region(REGION_TYPES type, const std::string& name, int x0,
                                                                  int y0, int x1, int y1, int signal_capacity) {
    DEV_IE_UNLESS(type >= 0 && type < REGION_TYPES_MAX);
    DEV_IE_UNLESS(x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1);
    DEV_IE_UNLESS(signal_capacity >= 0);
    DYGR_CLOCK_REGION_LIST& list = m_lists[type];
    // The returned reference points into the vector, so a later add of the same type may move the
    // region.
    list.emplace_back(name, std::make_pair(x0, y0), std::make_pair(x1, y1), signal_capacity);
    return list.back();
}
