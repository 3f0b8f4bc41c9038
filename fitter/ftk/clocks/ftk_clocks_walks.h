// The clock module's bounded walks over the routing graph that its connectors share.
#pragma once

#include <functional>
#include <unordered_map>
#include <utility>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/mem/mem.h"

class DYGR_ROUTE_INFO;

// For each RE, the largest budget with which a collecting walk below it found nothing:
// walks from many sources that cover one network skip what an earlier walk found barren.
using FTK_CLOCKS_BARREN_WALKS = std::unordered_map<unsigned, int, std::hash<unsigned>, std::equal_to<unsigned>,
                                                   MEM_STL_ALLOCATOR<std::pair<const unsigned, int>>>;

// Appends the REs of `type` within `max_hops` of `re_gid`, the start included, each time
// the walk meets one; an RE met again with no more hops left is not walked below again.
// `barren` may be null.
void ftk_clocks_collect_re_destinations(const DYGR_ROUTE_INFO* route_info, FTK_MODULE_CLOCKS::FTK_GID_VECTOR* out,
                                        DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM type, int max_hops,
                                        FTK_CLOCKS_BARREN_WALKS* barren);
