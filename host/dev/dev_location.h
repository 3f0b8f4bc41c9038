// A device location record: the position of a block or routing element, read by entry.
#pragma once

#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"

class DEV_LOCATION {
public:
    DEV_LOCATION();
    DEV_LOCATION(DEV_ELEMENT_ENUM element, int x, int y, int sub_location);
    // A routing element's location, with its index.
    DEV_LOCATION(DEV_ELEMENT_ENUM element, int x, int y, int sub_location, int index);

    // -1 for an entry the record does not carry.
    int operator[](DEV_LOCATION_ENUM entry) const;
    void set(DEV_LOCATION_ENUM entry, int value);

private:
    int m_entries[DEV_LOCATION_MAX];
};
