// Parameter kinds of the atom-parameter interface beyond booleans, integers,
// enumerations, LUT masks, times and strings. The netlist carries no parameters of these kinds, so each
// enumeration has no parameter ids yet; comparers still take them apart by kind.
#pragma once

#define CGA_OTHER_DATA_KIND_LIST(X) \
    X(BITVEC)                       \
    X(ENUM_VEC)                     \
    X(FLAG)                         \
    X(FLAG_VEC)                     \
    X(HDBID)                        \
    X(INT_2D)                       \
    X(INT_VEC)                      \
    X(ITERM_VEC)                    \
    X(OBJECT)                       \
    X(OBJECT_VEC)                   \
    X(OBJPTR)                       \
    X(OBJPTR_2D)                    \
    X(OBJPTR_VEC)                   \
    X(OTERM_VEC)                    \
    X(POINTER)                      \
    X(QWORD)                        \
    X(STRING_VEC)                   \
    X(UINT)                         \
    X(UINT_VEC)                     \
    X(OBJECT_BOOL)                  \
    X(OBJECT_ENUM)                  \
    X(OBJECT_ENUM_VEC)              \
    X(OBJECT_FLOAT)                 \
    X(OBJECT_HDBID)                 \
    X(OBJECT_INT)                   \
    X(OBJECT_INT_VEC)               \
    X(OBJECT_OBJPTR)                \
    X(OBJECT_OBJPTR_VEC)            \
    X(OBJECT_STRING)                \
    X(OBJECT_UINT)

#define CGA_OTHER_DATA_KIND_ENUM(KIND) \
    enum CGA_##KIND##_DATA_ENUM : int { CGA_##KIND##_DATA_MAX = 0 };
CGA_OTHER_DATA_KIND_LIST(CGA_OTHER_DATA_KIND_ENUM)
#undef CGA_OTHER_DATA_KIND_ENUM
