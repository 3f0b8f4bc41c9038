#include "host/dstr/dstr_translator.h"

#include "host/dstr/dstr_debug_string.h"

DSTR_TRANSLATOR* DSTR_TRANSLATOR::get_instance() {
    static DSTR_TRANSLATOR s_instance;
    return &s_instance;
}

std::string DSTR_TRANSLATOR::get_debug_string(DEV_ELEMENT_ENUM element) const { return dstr_get_debug_string(element); }
