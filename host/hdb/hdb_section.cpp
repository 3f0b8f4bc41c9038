/*
 * Only the compiler-settings section resolves, to the facade's project options; any other type
 * yields null.
 */
#include "host/hdb/hdb_section.h"

#include "host/fitcc/cmp_facade.h"

const CMP_PROJECT_OPTIONS* HDB_SECTION::find_section(const CMP_FACADE* cmp, int section) {
    if (cmp == nullptr || section != HDB_SECTION_COMPILER_SETTINGS) return nullptr;
    return cmp->get_option_interface();
}
