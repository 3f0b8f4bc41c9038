// Helpers shared by the container tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/mem/mem.h"
#include "host/msg/msg.h"

// Objects alive in the library's and the host's segments: the containers' bucket
// arrays, pools and nodes count in one or the other.
inline uint64_t ytl_test_live_objects() {
    MEM_MANAGER& mem = MEM_MANAGER::get_default_segment();
    return mem.live_objects("FTK") + mem.live_objects("HOST");
}

// The condition of the internal error that fn raises, or "" when it raises none.
inline std::string ytl_test_internal_error(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const HOST_INTERNAL_ERROR& error) {
        return error.condition();
    }
    return "";
}

template <class SET>
std::vector<typename SET::NODE::KEY_TYPE> ytl_test_set_keys(const SET& set) {
    std::vector<typename SET::NODE::KEY_TYPE> keys;
    for (auto it = set.begin(); it != set.end(); ++it) keys.push_back(*it);
    return keys;
}

template <class MAP>
std::vector<typename MAP::NODE::KEY_TYPE> ytl_test_map_keys(const MAP& map) {
    std::vector<typename MAP::NODE::KEY_TYPE> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}
