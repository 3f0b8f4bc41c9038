/*
 * The migration-constraint work only records the call and returns the recording's result.
 */
#include "host/fsac/fsac_device_migration_constraints.h"

bool FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY::work() { return record(); }
