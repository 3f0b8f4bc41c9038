// Section assignments: named groups of assignments of one section type (an I/O bank's,
// for instance), each assignment a numbered variable with the value as the user wrote it.
// Sections keep the order they were created in.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/acf/acf_variables.h"
#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

class HDB_ASSIGNMENT {
public:
    MEM_CLASS_NEW_DELETE(HDB_ASSIGNMENT)
    HDB_ASSIGNMENT(ACF_VARIABLE_TYPE_ENUM variable, const char* value) : m_variable(variable), m_value(value) {}

    ACF_VARIABLE_TYPE_ENUM get_variable() const { return m_variable; }
    const char* get_value_str() const { return m_value.c_str(); }
    void set_value_str(const char* value) { m_value = value; }

private:
    ACF_VARIABLE_TYPE_ENUM m_variable;
    YTL_STL_STRING m_value;
};

class HDB_ASGN_CONTAINER {
public:
    MEM_CLASS_NEW_DELETE(HDB_ASGN_CONTAINER)
    HDB_ASGN_CONTAINER(int type, const char* name) : m_type(type), m_name(name) {}

    int get_type() const { return m_type; }
    const char* get_name() const { return m_name.c_str(); }
    // Null when the variable is not assigned in this section.
    const HDB_ASSIGNMENT* find_assignment(ACF_VARIABLE_TYPE_ENUM variable) const;
    // A second assignment of a variable replaces the first. A null value or a variable
    // out of range is an internal error.
    void set_assignment(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
    const std::vector<HDB_ASSIGNMENT, MEM_STL_ALLOCATOR<HDB_ASSIGNMENT>>& get_assignments() const {
        return m_assignments;
    }

private:
    int m_type;
    YTL_STL_STRING m_name;
    std::vector<HDB_ASSIGNMENT, MEM_STL_ALLOCATOR<HDB_ASSIGNMENT>> m_assignments;
};

class HDB_SECTIONS_COL {
public:
    MEM_CLASS_NEW_DELETE(HDB_SECTIONS_COL)
    HDB_SECTIONS_COL() = default;
    ~HDB_SECTIONS_COL();
    HDB_SECTIONS_COL(const HDB_SECTIONS_COL&) = delete;
    HDB_SECTIONS_COL& operator=(const HDB_SECTIONS_COL&) = delete;

    // The sections of that type, in creation order; empty when there are none.
    std::vector<const HDB_ASGN_CONTAINER*> find_sections(int type) const;
    // The section of that type and name, created empty when missing. A null or empty
    // name is an internal error (and yields null).
    HDB_ASGN_CONTAINER* get_or_create_section(int type, const char* name);
    const std::vector<HDB_ASGN_CONTAINER*, MEM_STL_ALLOCATOR<HDB_ASGN_CONTAINER*>>& get_sections() const {
        return m_sections;
    }
    bool empty() const { return m_sections.empty(); }

private:
    std::vector<HDB_ASGN_CONTAINER*, MEM_STL_ALLOCATOR<HDB_ASGN_CONTAINER*>> m_sections;
    // The same sections by type and name: a file may hold very many.
    std::map<std::pair<int, std::string>, HDB_ASGN_CONTAINER*> m_by_type_and_name;
};
