/*
 * Fixed-size array of integer entries, indexed by DEV_LOCATION_ENUM, with -1 marking each entry
 * that was never set.
 */
#include "host/dev/dev_location.h"

#include <algorithm>

// Every constructor delegates here first, so the four-argument form leaves DEV_LOCATION_INDEX and
// any other unset entry at -1.
DEV_LOCATION::DEV_LOCATION() { std::fill(std::begin(m_entries), std::end(m_entries), -1); }

DEV_LOCATION::DEV_LOCATION(DEV_ELEMENT_ENUM element, int x, int y, int sub_location) : DEV_LOCATION() {
    m_entries[DEV_LOCATION_ELEMENT] = element;
    m_entries[DEV_LOCATION_X] = x;
    m_entries[DEV_LOCATION_Y] = y;
    m_entries[DEV_LOCATION_SUB_LOCATION] = sub_location;
}

DEV_LOCATION::DEV_LOCATION(DEV_ELEMENT_ENUM element, int x, int y, int sub_location, int index)
    : DEV_LOCATION(element, x, y, sub_location) {
    m_entries[DEV_LOCATION_INDEX] = index;
}

void DEV_LOCATION::set(DEV_LOCATION_ENUM entry, int value) {
    // Rejects out-of-range entries before they index the raw array; operator[] applies the same
    // check.
    DEV_IE_UNLESS(entry >= 0 && entry < DEV_LOCATION_MAX);
    m_entries[entry] = value;
}

int DEV_LOCATION::operator[](DEV_LOCATION_ENUM entry) const {
    DEV_IE_UNLESS(entry >= 0 && entry < DEV_LOCATION_MAX);
    return m_entries[entry];
}
