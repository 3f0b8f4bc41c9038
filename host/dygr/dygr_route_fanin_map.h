// Fan-ins of the routing elements of a die, gathered from the routing graph's fan-outs
// when the map is made; a caller keeps one while it walks the graph backwards.
#pragma once

#include "host/dygr/dygr_route_info.h"

class DYGR_ROUTE_FANIN_MAP {
public:
    MEM_CLASS_NEW_DELETE(DYGR_ROUTE_FANIN_MAP)

    explicit DYGR_ROUTE_FANIN_MAP(const DYGR_ROUTE_INFO* route_info);

    // 0 for a GID that is not a routing element.
    int get_fanin_size(DEV_GLOBAL_ID gid) const;
    // Fan-ins in ascending GID order; -1 for an index out of range.
    DEV_GLOBAL_ID get_fanin(DEV_GLOBAL_ID gid, int index) const;

private:
    DEV_VECTOR<DEV_GID_VECTOR> m_fanins;
};
