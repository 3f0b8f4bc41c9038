// Key traits of the hash containers: a hash to 32 bits and an equality test.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "host/mem/mem.h"

typedef std::basic_string<char, std::char_traits<char>, MEM_STL_ALLOCATOR<char> > YTL_STL_STRING;

// Integers, enumerations and pointers are their own hash; a pointer key therefore
// iterates in address order.
template <class K>
class YTL_OPS {
public:
    unsigned hash(const K& key) const {
        if constexpr (std::is_pointer_v<K>) {
            return static_cast<unsigned>(reinterpret_cast<uintptr_t>(key));
        } else {
            return static_cast<unsigned>(key);
        }
    }
    bool equal(const K& a, const K& b) const { return a == b; }
};

class YTL_STL_STRING_OPS {
public:
    // Equal strings give equal values.
    unsigned hash(const YTL_STL_STRING& key) const;
    bool equal(const YTL_STL_STRING& a, const YTL_STL_STRING& b) const {
        return a.size() == b.size() && a.compare(0, a.size(), b.data(), b.size()) == 0;
    }
};
