/*
 * Both destroy_impl calls only leave a trace note; says_ok records its call with the post_messages
 * flag and returns what fsac_record returns, without reading the environment.
 */
#include "host/fsac/fsac_clock_manager.h"

#include "host/fitcc/fitcc_trace.h"

void FSAC_CLOCK_MANAGER::destroy_impl() { fitcc_trace_note("FSAC_CLOCK_MANAGER::destroy_impl"); }

void FSAC_CLOCK_REGION_CHECKER_MANAGER::destroy_impl() {
    fitcc_trace_note("FSAC_CLOCK_REGION_CHECKER_MANAGER::destroy_impl");
}

bool FSAC_CLOCK_REGION_CHECKER_OP::says_ok(FITCC_ENV* /*env*/, bool post_messages) {
    return fsac_record("FSAC_CLOCK_REGION_CHECKER_OP::says_ok", fsac_trace_args(post_messages));
}
