// The process-wide translator between device enumerations and their texts.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"

class DSTR_TRANSLATOR {
public:
    static DSTR_TRANSLATOR* get_instance();

    // The same text as dstr_get_debug_string.
    std::string get_debug_string(DEV_ELEMENT_ENUM element) const;

private:
    DSTR_TRANSLATOR() = default;
};
