/*
 * Both operations only record their calls; the static conversion builds a temporary check
 * operation on the given environment and runs it.
 */
#include "host/fsac/fsac_global_asgn_op.h"

bool FSAC_GLOBAL_ASGN_OP::work() { return record(); }

bool FSAC_GLOBAL_ASGN_CHECK_OP::convert_global_asgn_only() { return record_step("convert_global_asgn_only"); }

bool FSAC_GLOBAL_ASGN_CHECK_OP::convert_global_asgn_only(FITCC_ENV* env) {
    return FSAC_GLOBAL_ASGN_CHECK_OP(env).convert_global_asgn_only();
}
