// What a device is: its family, part and die, and the element types it has.
#pragma once

#include <string>

#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_enums.h"
#include "host/dev/dev_numbered_data.h"

class DEV_BASIC_INFO {
public:
    MEM_CLASS_NEW_DELETE(DEV_BASIC_INFO)

    DEV_BASIC_INFO(DEV_FAMILY_ENUM family, DEV_PART_ENUM part, DEV_DEVICE_ENUM device, const std::string& device_name);
    ~DEV_BASIC_INFO();
    DEV_BASIC_INFO(const DEV_BASIC_INFO&) = delete;
    DEV_BASIC_INFO& operator=(const DEV_BASIC_INFO&) = delete;

    DEV_FAMILY_ENUM get_family_enum() const { return m_family; }
    DEV_PART_ENUM get_part_enum() const { return m_part; }
    DEV_DEVICE_ENUM get_device_enum() const { return m_device; }
    const std::string& get_device_name() const { return m_device_name; }

    // Null when the device has no element of that type.
    DEV_ELEMENT_DESC* get_element_by_enum(DEV_ELEMENT_ENUM element) const;
    // For the builder of the device: the description of `element`, created when missing.
    DEV_ELEMENT_DESC* add_element(DEV_ELEMENT_ENUM element);

    bool is_valid_bool_enum(DEV_BASIC_INFO_BOOL_DATA_ENUM key) const { return m_data.is_valid_bool(key); }
    bool get_bool_data(DEV_BASIC_INFO_BOOL_DATA_ENUM key) const { return m_data.get_bool(key); }
    bool is_valid_int_enum(DEV_BASIC_INFO_INT_DATA_ENUM key) const { return m_data.is_valid_int(key); }
    int get_int_data(DEV_BASIC_INFO_INT_DATA_ENUM key) const { return m_data.get_int(key); }
    // For the builder of the device.
    DEV_NUMBERED_DATA& edit_data() { return m_data; }

private:
    DEV_FAMILY_ENUM m_family;
    DEV_PART_ENUM m_part;
    DEV_DEVICE_ENUM m_device;
    std::string m_device_name;
    DEV_MAP<DEV_ELEMENT_ENUM, DEV_ELEMENT_DESC*> m_elements;
    DEV_NUMBERED_DATA m_data;
};
