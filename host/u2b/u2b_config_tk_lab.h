// The configuration record of one LAB: its logic cells and registers, the LAB block
// they were placed in and the LAB-wide attributes that override the atoms' own.
#pragma once

#include <map>
#include <string>

#include "host/dev/dev_types.h"
#include "host/u2b/u2b_config_db.h"

class DEV_DIE_INFO;

class U2B_CONFIG_TK_LAB : public U2B_CONFIG {
public:
    MEM_CLASS_NEW_DELETE(U2B_CONFIG_TK_LAB)
    U2B_CONFIG_TK_LAB() : U2B_CONFIG(U2B_CONFIG_TYPE_LAB) {}

    U2B_CONFIG_TK_LAB* get_tk_lab_config() override { return this; }
    const U2B_CONFIG_TK_LAB* get_tk_lab_config() const override { return this; }

    // Takes the LAB from the placed atoms: the block of the first placed atom. Without
    // any placed atom the record has routing data but no LAB block.
    void set_configuration_data_from_routing(const DEV_DIE_INFO* die_info);
    bool has_configuration_data() const { return m_has_configuration_data; }
    const std::string& get_lab_name() const { return m_lab_name; }

    // A LAB-wide value of an atom-parameter key; a second value for a key replaces the first.
    void add_override_attribute(int key, int value) { m_override_attributes[key] = value; }
    using ATTRIBUTE_MAP = std::map<int, int, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, int>>>;
    const ATTRIBUTE_MAP& get_override_attributes() const { return m_override_attributes; }

private:
    bool m_has_configuration_data = false;
    DEV_GLOBAL_ID m_lab_gid = DEV_ILLEGAL_GLOBAL_ID;
    std::string m_lab_name;
    ATTRIBUTE_MAP m_override_attributes;
};
