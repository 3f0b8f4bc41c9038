// Tables that give keys a name: one row type and one lookup for all of them.
#pragma once

#include <cstddef>

template <typename KEY>
struct GEN_NAMED_KEY {
    KEY key;
    const char* name;
};

// The name of the first row with `key`; null when no row has it.
template <typename KEY, size_t N>
constexpr const char* gen_name_of(const GEN_NAMED_KEY<KEY> (&table)[N], KEY key) {
    for (const GEN_NAMED_KEY<KEY>& row : table)
        if (row.key == key) return row.name;
    return nullptr;
}
