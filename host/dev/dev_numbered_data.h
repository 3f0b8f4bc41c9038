// Properties by number: the device database keeps the data of pads, package pins,
// element descriptions, the pad table and die blocks as numbered values, each of
// which may be absent. Reading an absent value is an internal error; callers ask
// for validity first.
#pragma once

#include <string>

#include "host/dev/dev_types.h"

class DEV_NUMBERED_DATA {
public:
    MEM_CLASS_NEW_DELETE(DEV_NUMBERED_DATA)

    bool is_valid_bool(int key) const { return m_bools.count(key) != 0; }
    bool get_bool(int key) const;
    void set_bool(int key, bool value) { m_bools[key] = value; }

    bool is_valid_int(int key) const { return m_ints.count(key) != 0; }
    int get_int(int key) const;
    void set_int(int key, int value) { m_ints[key] = value; }
    // For builders that take a value back out of a device.
    void erase_int(int key) { m_ints.erase(key); }

    bool is_valid_string(int key) const { return m_strings.count(key) != 0; }
    const std::string& get_string(int key) const;
    void set_string(int key, const std::string& value) { m_strings[key] = value; }

    bool is_valid_vec_int(int key) const { return m_vec_ints.count(key) != 0; }
    const DEV_INT_VECTOR& get_vec_int(int key) const;
    void set_vec_int(int key, const DEV_INT_VECTOR& value) { m_vec_ints[key] = value; }

    bool is_valid_vec_string(int key) const { return m_vec_strings.count(key) != 0; }
    const DEV_STRING_VECTOR& get_vec_string(int key) const;
    void set_vec_string(int key, const DEV_STRING_VECTOR& value) { m_vec_strings[key] = value; }

    bool is_valid_2d_int(int key) const { return m_2d_ints.count(key) != 0; }
    const DEV_INT_2D_VECTOR& get_2d_int(int key) const;
    void set_2d_int(int key, const DEV_INT_2D_VECTOR& value) { m_2d_ints[key] = value; }
    void erase_2d_int(int key) { m_2d_ints.erase(key); }

private:
    DEV_MAP<int, bool> m_bools;
    DEV_MAP<int, int> m_ints;
    DEV_MAP<int, std::string> m_strings;
    DEV_MAP<int, DEV_INT_VECTOR> m_vec_ints;
    DEV_MAP<int, DEV_STRING_VECTOR> m_vec_strings;
    DEV_MAP<int, DEV_INT_2D_VECTOR> m_2d_ints;
};
