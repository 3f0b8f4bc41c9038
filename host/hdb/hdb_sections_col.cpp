/*
 * Each section keeps its assignments in a vector searched linearly. The collection owns its
 * sections, lists them in creation order and also indexes them by type and name, so a repeated
 * create returns the existing object.
 */
#include "host/hdb/hdb_sections_col.h"

#include "host/msg/msg.h"

// Reports an internal error without stopping, so each caller repeats the test and returns on its
// own.
#define HDB_IE_UNLESS(CONDITION)                                                             \
    do {                                                                                     \
        if (!(CONDITION)) MSG_INTERNAL_ERROR::report(#CONDITION, "HDB", __FILE__, __LINE__); \
    } while (false)

const HDB_ASSIGNMENT* HDB_ASGN_CONTAINER::find_assignment(ACF_VARIABLE_TYPE_ENUM variable) const {
    for (const HDB_ASSIGNMENT& assignment : m_assignments) {
        if (assignment.get_variable() == variable) return &assignment;
    }
    return nullptr;
}

void HDB_ASGN_CONTAINER::set_assignment(ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
    HDB_IE_UNLESS(variable >= 0 && variable < ACF_VARIABLE_MAX);
    HDB_IE_UNLESS(value != nullptr);
    // The checks are repeated so that a reported bad variable or null value is ignored rather than
    // stored.
    if (variable < 0 || variable >= ACF_VARIABLE_MAX || value == nullptr) return;
    for (HDB_ASSIGNMENT& assignment : m_assignments) {
        if (assignment.get_variable() == variable) {
            assignment.set_value_str(value);
            return;
        }
    }
    m_assignments.emplace_back(variable, value);
}

HDB_SECTIONS_COL::~HDB_SECTIONS_COL() {
    // Sections are allocated in get_or_create_section and owned here; the map holds the same
    // pointers and must not free them again.
    for (HDB_ASGN_CONTAINER* section : m_sections) delete section;
}

std::vector<const HDB_ASGN_CONTAINER*> HDB_SECTIONS_COL::find_sections(int type) const {
    std::vector<const HDB_ASGN_CONTAINER*> result;
    for (const HDB_ASGN_CONTAINER* section : m_sections) {
        if (section->get_type() == type) result.push_back(section);
    }
    return result;
}

HDB_ASGN_CONTAINER* HDB_SECTIONS_COL::get_or_create_section(int type, const char* name) {
    HDB_IE_UNLESS(name != nullptr && name[0] != '\0');
    if (name == nullptr || name[0] == '\0') return nullptr;
    // operator[] inserts a null slot for a new type and name, so a non-null slot means the section
    // already exists.
    HDB_ASGN_CONTAINER*& section = m_by_type_and_name[{type, name}];
    if (section != nullptr) return section;
    section = new HDB_ASGN_CONTAINER(type, name);
    m_sections.push_back(section);
    return section;
}
