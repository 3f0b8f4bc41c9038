// Queries of DSP atoms common to the families: the DSP mode an atom is configured in
// and, in the chained mode, which sub-block of the chain it is.
#pragma once

#include "host/dev/dev_enums.h"

class CDB_ATOM_NODE;

// DSP modes that the callers tell apart.
enum CUT_MAC_BASIC_MODE : int {
    CUT_MAC_BASIC_MODE_UNKNOWN = -1,
    CUT_MAC_BASIC_MODE_9X9 = 0,
    CUT_MAC_BASIC_MODE_18X18_COMPACT = 1,
    CUT_MAC_BASIC_MODE_18X18_FULL = 2,
    CUT_MAC_BASIC_MODE_18X18_PARTIAL = 3,
    CUT_MAC_BASIC_MODE_CHAINED = 8,
    CUT_MAC_BASIC_MODE_27X27 = 9,
};

class CUT_MAC_UNIFIED_UTIL {
public:
    explicit CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_ENUM family) : m_family(family) {}

    DEV_FAMILY_ENUM get_family() const { return m_family; }
    // The atom's mode parameter; unknown for an atom that is no DSP atom or carries none.
    int get_basic_mode(const CDB_ATOM_NODE* atom) const;
    // The atom's sub-location within a chained DSP group; 0 when it carries none.
    int get_mode_sub_location(const CDB_ATOM_NODE* atom) const;

private:
    DEV_FAMILY_ENUM m_family;
};
