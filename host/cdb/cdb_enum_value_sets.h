// The values of the enumerated atom parameters whose every value the fit must know: a
// design's reader refuses any other, which the fit could only meet with an internal error.
#pragma once

#include <span>
#include <string>

#include "host/cdb/cdb_atom_types.h"
#include "host/cdb/wys_info.h"
#include "host/dev/dev_enums.h"

// Parameters `first_key` to `last_key` of the atoms of one kind, on the families of
// `families`, take the values listed (ascending).
struct CDB_ENUM_VALUE_SET {
    WYS_FAMILY_GROUP families;
    CDB_ATOM_BASIC_TYPE basic_type;
    int first_key;
    int last_key;
    // The parameter's name as the messages give it.
    const char* name;
    std::span<const int> values;

    bool contains(int value) const;
    // "0, 1, 2, 3, 4 or 6"; a run of three or more values as "3 to 29".
    std::string describe() const;
};

// Null when the host leaves that parameter of the atom kind open.
const CDB_ENUM_VALUE_SET* cdb_find_enum_value_set(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type, int key);
