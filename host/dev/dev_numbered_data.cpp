/*
 * Typed lookups into the separate per-type maps. A missing key is reported as an internal error
 * that names the value type and the key.
 */
#include "host/dev/dev_numbered_data.h"

namespace {

template <class MAP>
const typename MAP::mapped_type& find_or_report(const MAP& values, int key, const char* kind) {
    auto it = values.find(key);
    if (it == values.end()) {
        // For example, a missing integer key 7 reads "Device data has no integer datum 7".
        const std::string condition = std::string("Device data has no ") + kind + " datum " + std::to_string(key);
        MSG_INTERNAL_ERROR::report(condition.c_str(), "DEV", __FILE__, __LINE__);
    }
    return it->second;
}

}  // namespace

bool DEV_NUMBERED_DATA::get_bool(int key) const { return find_or_report(m_bools, key, "boolean"); }

int DEV_NUMBERED_DATA::get_int(int key) const { return find_or_report(m_ints, key, "integer"); }

const std::string& DEV_NUMBERED_DATA::get_string(int key) const { return find_or_report(m_strings, key, "string"); }

const DEV_INT_VECTOR& DEV_NUMBERED_DATA::get_vec_int(int key) const {
    return find_or_report(m_vec_ints, key, "integer-vector");
}

const DEV_STRING_VECTOR& DEV_NUMBERED_DATA::get_vec_string(int key) const {
    return find_or_report(m_vec_strings, key, "string-vector");
}

const DEV_INT_2D_VECTOR& DEV_NUMBERED_DATA::get_2d_int(int key) const {
    return find_or_report(m_2d_ints, key, "two-dimensional integer");
}
