// The description of one element type of a device: blocks and routing elements of
// that type share it.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_numbered_data.h"

// Pairs one element type number with a numbered-data store; every getter forwards to that store
// under the keys of dev_enums.h, and only edit_data lets the device builder change it.
class DEV_ELEMENT_DESC {
public:
    MEM_CLASS_NEW_DELETE(DEV_ELEMENT_DESC)

    explicit DEV_ELEMENT_DESC(DEV_ELEMENT_ENUM element) : m_element(element) {}

    DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }

    bool is_valid_bool_enum(DEV_ELEMENT_DESC_BOOL_DATA_ENUM key) const { return m_data.is_valid_bool(key); }
    bool get_bool_data(DEV_ELEMENT_DESC_BOOL_DATA_ENUM key) const { return m_data.get_bool(key); }
    bool is_valid_int_enum(DEV_ELEMENT_DESC_INT_DATA_ENUM key) const { return m_data.is_valid_int(key); }
    int get_int_data(DEV_ELEMENT_DESC_INT_DATA_ENUM key) const { return m_data.get_int(key); }
    // Unlike the bool, int and string data, the 2D data has no is_valid_ check in this class.
    const DEV_INT_2D_VECTOR& get_2d_int_data(DEV_ELEMENT_DESC_2D_INT_DATA_ENUM key) const {
        return m_data.get_2d_int(key);
    }
    bool is_valid_string_enum(DEV_ELEMENT_DESC_STRING_DATA_ENUM key) const { return m_data.is_valid_string(key); }
    const std::string& get_string_data(DEV_ELEMENT_DESC_STRING_DATA_ENUM key) const { return m_data.get_string(key); }

    // For the builder of the device.
    DEV_NUMBERED_DATA& edit_data() { return m_data; }

private:
    DEV_ELEMENT_ENUM m_element;
    DEV_NUMBERED_DATA m_data;
};
