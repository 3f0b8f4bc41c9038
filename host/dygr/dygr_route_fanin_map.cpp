/*
 * Inverts the routing graph once, at construction. It walks each routing element's fan-out list
 * and appends the source to each sink's fan-in list, indexed by the sink's offset from the first
 * routing-element GID. Queries afterwards read only these lists, not the routing information.
 */
#include "host/dygr/dygr_route_fanin_map.h"

DYGR_ROUTE_FANIN_MAP::DYGR_ROUTE_FANIN_MAP(const DYGR_ROUTE_INFO* route_info) {
    DEV_IE_UNLESS(route_info != nullptr);
    const int count = route_info->get_num_route_elements();
    m_fanins.resize(count);
    // Sources in ascending GID order, so each list comes out sorted.
    for (int i = 0; i < count; ++i) {
        const DEV_GLOBAL_ID source = DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID + static_cast<DEV_GLOBAL_ID>(i);
        for (DEV_GLOBAL_ID sink : route_info->get_route_element(source)->get_fanouts()) {
            // Illegal entries in a fan-out list are skipped rather than used as an offset.
            if (sink == DEV_ILLEGAL_GLOBAL_ID) continue;
            m_fanins[sink - DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID].push_back(source);
        }
    }
}

int DYGR_ROUTE_FANIN_MAP::get_fanin_size(DEV_GLOBAL_ID gid) const {
    // Non-routing GIDs report no fan-ins, which also keeps the subtraction below from starting
    // under the first routing GID.
    if (!dev_is_route_element_global_id(gid)) return 0;
    const DEV_GLOBAL_ID offset = gid - DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID;
    // A routing GID past the graph's last element also gives 0.
    return offset < m_fanins.size() ? static_cast<int>(m_fanins[offset].size()) : 0;
}

DEV_GLOBAL_ID DYGR_ROUTE_FANIN_MAP::get_fanin(DEV_GLOBAL_ID gid, int index) const {
    // get_fanin_size checks both the GID and the index before the direct indexing on the next
    // line.
    if (index < 0 || index >= get_fanin_size(gid)) return DEV_ILLEGAL_GLOBAL_ID;
    return m_fanins[gid - DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID][index];
}
