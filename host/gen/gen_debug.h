// What kind of build the host is: developer builds check more than customer builds.
#pragma once

// The setting "gen_customer_build", default off: this stand-in is a developer build
// unless told otherwise.
bool gen_debug_is_customer_build();
