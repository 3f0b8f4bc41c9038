// The clock routing elements whose congestion the clock module explains, with the word
// users read for each and the format that reads a node's index from its name.
#pragma once

#include "host/dev/dev_enums.h"

struct FTK_CLOCKS_CONGESTION_KIND {
    DEV_ELEMENT_ENUM element;
    const char* kind;
    // Skips X, Y and Z and reads the index I.
    const char* name_format;
};

// Null for an element kind the report does not cover.
const FTK_CLOCKS_CONGESTION_KIND* ftk_clocks_find_congestion_kind(DEV_ELEMENT_ENUM element);
