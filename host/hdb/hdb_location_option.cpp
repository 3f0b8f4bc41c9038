/*
 * Looks up an instance's location assignment in the running compile's design and returns its text
 * wrapped in an option object.
 */
#include "host/hdb/hdb_location_option.h"

#include "host/design/design.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"

const HDB_LOCATION_OPTION* HDB_LOCATION_OPTION::get_option(const HDB_INSTANCE_NAME* instance) {
    const FITCC_ENV* env = FITCC_ENV::s_env;
    if (instance == nullptr || env == nullptr || env->get_design() == nullptr) return nullptr;
    const char* location = env->get_design()->get_design_data()->get_location_assignment(instance);
    if (location == nullptr) return nullptr;
    // Being thread_local, each thread reuses its own object, and threads never overwrite each
    // other's result.
    static thread_local HDB_LOCATION_OPTION s_option;
    s_option.set_value_str(location);
    return &s_option;
}
