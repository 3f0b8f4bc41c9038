/*
 * Keeps one heap-allocated description per element type in m_elements: add_element creates it on
 * first request, get_element_by_enum only looks it up, and the destructor deletes every one.
 */
#include "host/dev/dev_basic_info.h"

DEV_BASIC_INFO::DEV_BASIC_INFO(DEV_FAMILY_ENUM family, DEV_PART_ENUM part, DEV_DEVICE_ENUM device,
                               const std::string& device_name)
    : m_family(family), m_part(part), m_device(device), m_device_name(device_name) {}

DEV_BASIC_INFO::~DEV_BASIC_INFO() {
    // Every value here came from add_element's new, so this object owns them all.
    for (auto& entry : m_elements) delete entry.second;
}

DEV_ELEMENT_DESC* DEV_BASIC_INFO::get_element_by_enum(DEV_ELEMENT_ENUM element) const {
    auto it = m_elements.find(element);
    return it == m_elements.end() ? nullptr : it->second;
}

DEV_ELEMENT_DESC* DEV_BASIC_INFO::add_element(DEV_ELEMENT_ENUM element) {
    DEV_IE_UNLESS(element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_MAX);
    DEV_ELEMENT_DESC*& desc = m_elements[element];
    if (desc == nullptr) desc = new DEV_ELEMENT_DESC(element);
    return desc;
}
