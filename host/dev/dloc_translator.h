// Location translators: the user's names of the device locations of a part. A
// translator answers from the selected device while that device is of its part.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_location.h"
#include "host/dev/dev_types.h"

class DLOC_TRANSLATOR {
public:
    MEM_CLASS_NEW_DELETE(DLOC_TRANSLATOR)

    explicit DLOC_TRANSLATOR(DEV_PART_ENUM part) : m_part(part) {}

    // The user's name of the block or routing element `gid` of type `element`: a pad is
    // "PIN_" and its package pin name; any other GID "<prefix>_X<x>_Y<y>_N<z>", with
    // "_I<index>" for a routing element. `naming_style` 0 is the only style and
    // `die_index` 0 the only die. False when no device of the part is selected, the
    // GID is unknown or not of that type, or a style or die does not exist.
    bool get_location_name(DEV_ELEMENT_ENUM element, DEV_GLOBAL_ID gid, std::string& name, int naming_style,
                           int die_index) const;

private:
    DEV_PART_ENUM m_part;
};

// Null until a translator of the part is created.
DLOC_TRANSLATOR* dloc_get_translator(DEV_PART_ENUM part);
// Creates the translator of a part the part manager knows, unless it exists; the
// invalid and the generic part have none.
void dloc_create_translator(DEV_PART_ENUM part);
void dloc_delete_translators();
