#include "host/fitcc/fmain_vpr_facade.h"

#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen.h"

bool FMAIN_VPR_FACADE::place(FITCC_ENV* env) {
    int atoms = env != nullptr && env->get_design() != nullptr ? env->get_design()->get_num_atoms() : 0;
    return fitcc_trace_run("core placer", stl_sprintf("%d atoms", atoms));
}
