// Options and assignments: the values the user gave to numbered variables, either for
// the whole project (the compiler facade's option interface) or for one instance
// (assignments by hierarchical name). Values are kept as the user wrote them and read
// as the kind of option the caller asks for. A lookup that finds no assignment
// returns null; otherwise an option that the host keeps, valid until the next lookup
// of the same variable, as the same kind, in the same set of assignments.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/acf/acf_variables.h"
#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

class CMP_PROJECT_OPTIONS;
class HDB_INSTANCE_NAME;
class HDB_OPTION_INTERFACE;

class HDB_OPTION {
public:
    virtual ~HDB_OPTION() = default;
    HDB_OPTION(const HDB_OPTION&) = delete;
    HDB_OPTION& operator=(const HDB_OPTION&) = delete;

    ACF_VARIABLE_TYPE_ENUM get_variable() const { return m_variable; }
    // The value as the user wrote it.
    const char* get_value_str() const { return m_value.c_str(); }
    const char* get_value_str_for_internal_read() const { return m_value.c_str(); }

    // "ON", "TRUE" and "1" (in any letter case) are on; everything else is off.
    static bool parse_on_off_value(const char* text);
    bool parse_on_off_value() const { return parse_on_off_value(m_value.c_str()); }

    void set_value_str(const char* value) { m_value = value; }

protected:
    HDB_OPTION(ACF_VARIABLE_TYPE_ENUM variable, const char* value) : m_variable(variable), m_value(value) {}

private:
    ACF_VARIABLE_TYPE_ENUM m_variable;
    std::string m_value;
};

class HDB_INT_OPTION : public HDB_OPTION {
public:
    HDB_INT_OPTION(ACF_VARIABLE_TYPE_ENUM variable, const char* value) : HDB_OPTION(variable, value) {}
    // Decimal; a text that is no number reads as 0.
    int get_value() const;

    static const HDB_INT_OPTION* get_int_option(const CMP_PROJECT_OPTIONS* options, ACF_VARIABLE_TYPE_ENUM variable);
    static const HDB_INT_OPTION* get_int_option(const HDB_OPTION_INTERFACE* iface, ACF_VARIABLE_TYPE_ENUM variable);
    static const HDB_INT_OPTION* get_int_option(const HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable);
};

class HDB_BOOL_OPTION : public HDB_OPTION {
public:
    HDB_BOOL_OPTION(ACF_VARIABLE_TYPE_ENUM variable, const char* value) : HDB_OPTION(variable, value) {}
    bool get_value() const { return parse_on_off_value(); }

    static const HDB_BOOL_OPTION* get_bool_option(const CMP_PROJECT_OPTIONS* options, ACF_VARIABLE_TYPE_ENUM variable);
    static const HDB_BOOL_OPTION* get_bool_option(const HDB_OPTION_INTERFACE* iface, ACF_VARIABLE_TYPE_ENUM variable);
    static const HDB_BOOL_OPTION* get_bool_option(const HDB_INSTANCE_NAME* instance,
                                                  ACF_VARIABLE_TYPE_ENUM variable);
};

// Enumerated values are kept by their numbers.
class HDB_ENUM_OPTION : public HDB_OPTION {
public:
    HDB_ENUM_OPTION(ACF_VARIABLE_TYPE_ENUM variable, const char* value) : HDB_OPTION(variable, value) {}
    // The enumerator's number; -1, which no enumerator has, for a text that is no
    // number.
    int get_value() const;

    static const HDB_ENUM_OPTION* get_enum_option(const CMP_PROJECT_OPTIONS* options, ACF_VARIABLE_TYPE_ENUM variable);
    static const HDB_ENUM_OPTION* get_enum_option(const HDB_OPTION_INTERFACE* iface, ACF_VARIABLE_TYPE_ENUM variable);
    static const HDB_ENUM_OPTION* get_enum_option(const HDB_INSTANCE_NAME* instance,
                                                  ACF_VARIABLE_TYPE_ENUM variable);
};

class HDB_STRING_OPTION : public HDB_OPTION {
public:
    HDB_STRING_OPTION(ACF_VARIABLE_TYPE_ENUM variable, const char* value) : HDB_OPTION(variable, value) {}
    const char* get_value() const { return get_value_str(); }

    static const HDB_STRING_OPTION* get_string_option(const CMP_PROJECT_OPTIONS* options, ACF_VARIABLE_TYPE_ENUM variable);
    static const HDB_STRING_OPTION* get_string_option(const HDB_OPTION_INTERFACE* iface,
                                                      ACF_VARIABLE_TYPE_ENUM variable);
    static const HDB_STRING_OPTION* get_string_option(const HDB_INSTANCE_NAME* instance,
                                                      ACF_VARIABLE_TYPE_ENUM variable);
};

// One set of assignments: the project's, or one instance's.
class HDB_OPTION_INTERFACE {
public:
    MEM_CLASS_NEW_DELETE(HDB_OPTION_INTERFACE)
    using VALUE_MAP = std::map<int, YTL_STL_STRING, std::less<int>,
                               MEM_STL_ALLOCATOR<std::pair<const int, YTL_STL_STRING>>>;

    HDB_OPTION_INTERFACE() = default;
    HDB_OPTION_INTERFACE(const HDB_OPTION_INTERFACE&) = delete;
    HDB_OPTION_INTERFACE& operator=(const HDB_OPTION_INTERFACE&) = delete;

    // A null value removes the assignment. A variable out of range is an internal
    // error.
    void set_value(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
    // Null when the variable is not assigned.
    const char* get_value(ACF_VARIABLE_TYPE_ENUM variable) const;
    bool is_assigned(ACF_VARIABLE_TYPE_ENUM variable) const { return get_value(variable) != nullptr; }
    // By ascending variable.
    const VALUE_MAP& get_values() const { return m_values; }
    void clear() { m_values.clear(); }

private:
    VALUE_MAP m_values;
};

// An assignment made to one instance from another (from a DQ group's leader pin to a
// member pin), as the target instance keeps it.
struct HDB_TWO_ENDED_ASSIGNMENT {
    ACF_VARIABLE_TYPE_ENUM variable;
    // The source instance's full hierarchical path.
    YTL_STL_STRING from_hpath;
    YTL_STL_STRING value;
};
using HDB_TWO_ENDED_ASSIGNMENT_VECTOR =
    std::vector<HDB_TWO_ENDED_ASSIGNMENT, MEM_STL_ALLOCATOR<HDB_TWO_ENDED_ASSIGNMENT>>;

// The per-instance assignments of one design, by the instance's full hierarchical
// path, so that they hold for whichever name object carries that path.
class HDB_INSTANCE_ASSIGNMENT_COL {
public:
    MEM_CLASS_NEW_DELETE(HDB_INSTANCE_ASSIGNMENT_COL)
    HDB_INSTANCE_ASSIGNMENT_COL();
    ~HDB_INSTANCE_ASSIGNMENT_COL();
    HDB_INSTANCE_ASSIGNMENT_COL(const HDB_INSTANCE_ASSIGNMENT_COL&) = delete;
    HDB_INSTANCE_ASSIGNMENT_COL& operator=(const HDB_INSTANCE_ASSIGNMENT_COL&) = delete;

    // The assignments of that path, created empty when missing. An empty path is an
    // internal error.
    HDB_OPTION_INTERFACE* get_or_create(const char* full_hpath);
    // Null when the path has no assignment.
    const HDB_OPTION_INTERFACE* find(const char* full_hpath) const;
    void set_value(const char* full_hpath, ACF_VARIABLE_TYPE_ENUM variable, const char* value);
    // The value of the variable from one instance to another; a second value for the
    // same variable and ends replaces the first in its place. Empty paths and a null
    // value are internal errors.
    void set_two_ended_value(const char* from_hpath, const char* to_hpath, ACF_VARIABLE_TYPE_ENUM variable,
                             const char* value);
    // The assignments made to the instance, in the order they were first set; a copy.
    HDB_TWO_ENDED_ASSIGNMENT_VECTOR find_two_ended(const char* to_hpath) const;
    // Both kinds.
    void clear();

private:
    struct STATE;
    STATE* m_state;
};

// The per-instance assignments of the running compile: those of the compile's design,
// which the compiler facade installs for its lifetime; with no compile running, a set
// that belongs to the process.
class HDB_INSTANCE_ASSIGNMENTS {
public:
    static HDB_INSTANCE_ASSIGNMENT_COL* get_current();
    // Null goes back to the process's own set; the previous one is returned.
    static HDB_INSTANCE_ASSIGNMENT_COL* set_current(HDB_INSTANCE_ASSIGNMENT_COL* assignments);

    static HDB_OPTION_INTERFACE* get_or_create(const char* full_hpath) {
        return get_current()->get_or_create(full_hpath);
    }
    static const HDB_OPTION_INTERFACE* find(const char* full_hpath) { return get_current()->find(full_hpath); }
    static const HDB_OPTION_INTERFACE* find(const HDB_INSTANCE_NAME* instance);
    static void set_value(const char* full_hpath, ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
        get_current()->set_value(full_hpath, variable, value);
    }
    // Forgets every instance's assignments of the current set.
    static void clear() { get_current()->clear(); }
};
