/*
 * Keeps one lock flag per region id in a map, and sets FITCC_ENV's region list through
 * gen_replace_owned.
 */
#include "host/fitcc/fmain_xacto_region_list.h"

#include "host/fitcc/fitcc_env.h"
#include "host/gen/gen_owned.h"

void FMAIN_XACTO_REGION_LIST::add_region(int region_id, bool absolutely_locked) {
    m_regions.insert_or_assign(region_id, absolutely_locked);
}

bool FMAIN_XACTO_REGION_LIST::is_xr_absolutely_locked(int region_id) const {
    auto found = m_regions.find(region_id);
    return found != m_regions.end() && found->second;
}

void FITCC_ENV::set_xacto_region_list(FMAIN_XACTO_REGION_LIST* list) { gen_replace_owned(m_xacto_region_list, list); }
