// Shared vocabulary of the device database: global identifiers, containers through
// the host allocator and the component's internal-error check.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/mem/mem.h"
#include "host/msg/msg.h"

// A device block (below 2^31) or a routing element (2^31 and above).
using DEV_GLOBAL_ID = unsigned;
constexpr DEV_GLOBAL_ID DEV_ILLEGAL_GLOBAL_ID = 0xffffffffu;
constexpr DEV_GLOBAL_ID DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID = 0x80000000u;
constexpr int DEV_ILLEGAL_PAD_ID = -1;
constexpr int DEV_PAD_INT_DATA_INVALID = -1;

inline bool dev_is_block_global_id(DEV_GLOBAL_ID gid) { return gid < DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID; }
inline bool dev_is_route_element_global_id(DEV_GLOBAL_ID gid) {
    return gid >= DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID && gid != DEV_ILLEGAL_GLOBAL_ID;
}

template <class T>
using DEV_VECTOR = std::vector<T, MEM_STL_ALLOCATOR<T>>;
template <class K, class V>
using DEV_MAP = std::map<K, V, std::less<K>, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;

using DEV_INT_VECTOR = DEV_VECTOR<int>;
using DEV_INT_2D_VECTOR = DEV_VECTOR<DEV_INT_VECTOR>;
using DEV_STRING_VECTOR = DEV_VECTOR<std::string>;
using DEV_GID_VECTOR = DEV_VECTOR<DEV_GLOBAL_ID>;

#define DEV_IE_UNLESS(COND)                                                        \
    do {                                                                           \
        if (!(COND)) MSG_INTERNAL_ERROR::report(#COND, "DEV", __FILE__, __LINE__); \
    } while (0)
