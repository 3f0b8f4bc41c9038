#include "host/ytl/ytl_ops.h"

// 32-bit FNV-1a: cheap, and spreads short names that differ in one character.
unsigned YTL_STL_STRING_OPS::hash(const YTL_STL_STRING& key) const {
    uint32_t h = 2166136261u;
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}
