// The BCM atom languages of a family: for each BCM IP type that has attributes, the
// attributes by id (schematic instance, attribute name, setting) and the translator
// that reads them off translated content.
#pragma once

#include <vector>

#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"
#include "host/u2b/u2b_translator.h"

using TINFO_ATTRIBUTE_ID_LIST = std::vector<int, MEM_STL_ALLOCATOR<int>>;

// The BCM IP type of a LAB whose attributes are read from its cells.
constexpr int TINFO_BCM_IP_TYPE_LAB_ATTRIBUTES = 3;

class TINFO_BCM_ATOM_LANGUAGE {
public:
    struct ATTRIBUTE {
        const char* schematic_instance;
        const char* attribute_name;
        const char* setting_name;
    };

    TINFO_BCM_ATOM_LANGUAGE(const ATTRIBUTE* attributes, int count) : m_attributes(attributes), m_count(count) {}

    // Each null for an id out of range.
    const char* get_schematic_instance(int attribute_id) const;
    const char* get_attribute_name(int attribute_id) const;
    const char* get_setting_name(int attribute_id) const;
    // The id of an attribute setting; -1 when the language has none.
    int find_attribute_id(const char* schematic_instance, const char* attribute_name, const char* setting_name) const;

private:
    const ATTRIBUTE* m_attributes;
    int m_count;
};

class TINFO_BCM_ATOM_TRANSLATOR {
public:
    explicit TINFO_BCM_ATOM_TRANSLATOR(const TINFO_BCM_ATOM_LANGUAGE* language) : m_language(language) {}

    // Appends the ids of the attribute settings that the BCM nodes carry, each once, in
    // the order first met. False when a node carries a value the language cannot
    // express, or the BCM content does not hold one node per atom.
    bool translate(const U2B_ATOM_CONTENT& content, const U2B_BCM_CONTENT* bcm_content,
                   TINFO_ATTRIBUTE_ID_LIST& attribute_ids) const;

private:
    const TINFO_BCM_ATOM_LANGUAGE* m_language;
};

class TINFO_BCM_ATOM_MANAGER {
public:
    explicit TINFO_BCM_ATOM_MANAGER(DEV_FAMILY_ENUM family) : m_family(family) {}

    // Null for an IP type without attributes in the family.
    const TINFO_BCM_ATOM_LANGUAGE* get_bcm_atom_language(int ip_type) const;
    const TINFO_BCM_ATOM_TRANSLATOR* get_atom_translator(int ip_type) const;

private:
    DEV_FAMILY_ENUM m_family;
};
