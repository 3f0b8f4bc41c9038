#include "host/fsac/fsac_ram_enable_conversion_util.h"

FSAC_RAM_ENABLE_CONVERSION_UTIL* FSAC_RAM_ENABLE_CONVERSION_UTIL::s_utility = nullptr;

FSAC_RAM_ENABLE_CONVERSION_UTIL::~FSAC_RAM_ENABLE_CONVERSION_UTIL() {
    if (s_utility == this) s_utility = nullptr;
}

void FSAC_RAM_ENABLE_CONVERSION_UTIL::destroy_utility() {
    FSAC_RAM_ENABLE_CONVERSION_UTIL* utility = s_utility;
    s_utility = nullptr;
    delete utility;
}
