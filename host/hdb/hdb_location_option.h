// A location assignment of one instance, read as an option: its value is the
// location text the user wrote ("PIN_A3").
#pragma once

#include "host/hdb/hdb_option.h"

class HDB_INSTANCE_NAME;

class HDB_LOCATION_OPTION : public HDB_OPTION {
public:
    // The instance's location assignment in the running compile's design; null without
    // one or outside a compile. Valid until the calling thread's next lookup.
    static const HDB_LOCATION_OPTION* get_option(const HDB_INSTANCE_NAME* instance);

private:
    // Location assignments are kept with the design, not as numbered variables.
    HDB_LOCATION_OPTION() : HDB_OPTION(ACF_VARIABLE_INVALID, "") {}
};
