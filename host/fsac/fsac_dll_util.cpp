/*
 * The DLL mode conversion only records its call and never reads the environment.
 */
#include "host/fsac/fsac_dll_util.h"

#include "host/fsac/fsac_op.h"

bool fsac_dll_adjust_dynamic_add_and_dynamic_sub_to_dynamic_addnsub(FITCC_ENV* /*env*/) {
    return fsac_record("fsac_dll_adjust_dynamic_add_and_dynamic_sub_to_dynamic_addnsub");
}
