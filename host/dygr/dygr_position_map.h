// Lookup of a block or routing element by element type, position and index. Only ever
// searched, never walked, so its order does not matter; hashed, as a device build makes
// hundreds of thousands of lookups and an ordered map of tuples costs most of the build
// in an unoptimised build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "host/mem/mem.h"

struct DYGR_POSITION_KEY {
    int element;
    int x;
    int y;
    int z;
    int index;
    bool operator==(const DYGR_POSITION_KEY&) const = default;
};

struct DYGR_POSITION_KEY_HASH {
    size_t operator()(const DYGR_POSITION_KEY& key) const noexcept {
        uint64_t hash = 14695981039346656037ull;
        for (int part : {key.element, key.x, key.y, key.z, key.index})
            hash = (hash ^ static_cast<uint32_t>(part)) * 1099511628211ull;
        return static_cast<size_t>(hash ^ (hash >> 32));
    }
};

template <class V>
using DYGR_POSITION_MAP = std::unordered_map<DYGR_POSITION_KEY, V, DYGR_POSITION_KEY_HASH, std::equal_to<DYGR_POSITION_KEY>,
                                             MEM_STL_ALLOCATOR<std::pair<const DYGR_POSITION_KEY, V>>>;
