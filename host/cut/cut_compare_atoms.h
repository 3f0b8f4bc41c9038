// Decides whether atoms are equivalent enough to become one atom: same atom type,
// same parameters and same inputs, each taken into the comparison unless a hook of a
// derived comparer leaves it out, and finally the comparer's own custom test.
#pragma once

#include <string>
#include <vector>

#include "host/cdb/cdb_atom_types.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_data_kinds.h"
#include "host/cdb/cga_interface.h"

class CDB_ATOM_NODE;
class CUT_MSGR;

enum CUT_COMPARE_CHECK_TYPE : int {
    CUT_COMPARE_CHECK_MERGE = 0,
    // The inputs that a post-placement merge makes identical on all the atoms before
    // it merges them: those the comparer leaves out.
    CUT_COMPARE_CHECK_MERGE_REWIRE = 3,
};

// The parameter kinds in the order of the comparer's hooks.
#define CUT_COMPARE_PARAMETER_KIND_LIST(X) \
    X(BITVEC)                              \
    X(BOOL)                                \
    X(ENUM)                                \
    X(ENUM_VEC)                            \
    X(FLAG)                                \
    X(FLAG_VEC)                            \
    X(HDBID)                               \
    X(INT)                                 \
    X(INT_2D)                              \
    X(INT_VEC)                             \
    X(ITERM_VEC)                           \
    X(LUTMASK)                             \
    X(OBJECT)                              \
    X(OBJECT_VEC)                          \
    X(OBJPTR)                              \
    X(OBJPTR_2D)                           \
    X(OBJPTR_VEC)                          \
    X(OTERM_VEC)                           \
    X(POINTER)                             \
    X(QWORD)                               \
    X(STRING)                              \
    X(STRING_VEC)                          \
    X(UINT)                                \
    X(UINT_VEC)                            \
    X(OBJECT_BOOL)                         \
    X(OBJECT_ENUM)                         \
    X(OBJECT_ENUM_VEC)                     \
    X(OBJECT_FLOAT)                        \
    X(OBJECT_HDBID)                        \
    X(OBJECT_INT)                          \
    X(OBJECT_INT_VEC)                      \
    X(OBJECT_OBJPTR)                       \
    X(OBJECT_OBJPTR_VEC)                   \
    X(OBJECT_STRING)                       \
    X(OBJECT_UINT)                         \
    X(TIME)

class CUT_COMPARE_ATOMS {
public:
    MEM_CLASS_NEW_DELETE(CUT_COMPARE_ATOMS)

    // The names of the settings that switch on the comparer's debug lines, its CSV
    // output and its profiling, the debug area, the comparer's name and a description;
    // any may be null.
    CUT_COMPARE_ATOMS(const char* debug_setting, const char* csv_setting, const char* profiler_setting,
                      const char* area, const char* name, const char* description);
    virtual ~CUT_COMPARE_ATOMS() {}
    CUT_COMPARE_ATOMS(const CUT_COMPARE_ATOMS&) = delete;
    CUT_COMPARE_ATOMS& operator=(const CUT_COMPARE_ATOMS&) = delete;

    // True when the atoms (none null, all of one atom type) agree on every parameter
    // and input the hooks keep and the custom test accepts them. `messages` may be null.
    bool are_atoms_equivalent(const std::vector<CDB_ATOM_NODE*>& atoms, CUT_COMPARE_CHECK_TYPE check_type,
                              CUT_MSGR* messages) const;

    // A hook returning false leaves that parameter or input out of the comparison.
#define CUT_COMPARE_PARAMETER_HOOK(KIND)                                                         \
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_##KIND##_DATA_ENUM id) const { \
        (void)atom_type;                                                                          \
        (void)id;                                                                                 \
        return true;                                                                              \
    }
    CUT_COMPARE_PARAMETER_KIND_LIST(CUT_COMPARE_PARAMETER_HOOK)
#undef CUT_COMPARE_PARAMETER_HOOK

    virtual bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_type, unsigned short index,
                                      CUT_COMPARE_CHECK_TYPE check_type) const {
        (void)atom_type;
        (void)port_type;
        (void)index;
        (void)check_type;
        return true;
    }
    virtual bool are_atoms_equivalent_custom(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* messages) const {
        (void)atoms;
        (void)messages;
        return true;
    }

private:
    bool parameters_equivalent(const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* other) const;
    bool inputs_equivalent(const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* other,
                           CUT_COMPARE_CHECK_TYPE check_type) const;
    void debug(const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* other, const char* what) const;

    std::string m_debug_setting;
    std::string m_area;
    std::string m_name;
};
