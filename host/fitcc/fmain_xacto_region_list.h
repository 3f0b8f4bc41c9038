// The design's floor-plan regions, by id: whether each one is absolutely locked.
#pragma once

#include <map>

#include "host/mem/mem.h"

class FMAIN_XACTO_REGION_LIST {
public:
    MEM_CLASS_NEW_DELETE(FMAIN_XACTO_REGION_LIST)

    FMAIN_XACTO_REGION_LIST() = default;
    FMAIN_XACTO_REGION_LIST(const FMAIN_XACTO_REGION_LIST&) = delete;
    FMAIN_XACTO_REGION_LIST& operator=(const FMAIN_XACTO_REGION_LIST&) = delete;

    // Adding an id again replaces its lock.
    void add_region(int region_id, bool absolutely_locked);
    // False for an unknown id.
    bool is_xr_absolutely_locked(int region_id) const;

private:
    std::map<int, bool, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, bool>>> m_regions;
};
