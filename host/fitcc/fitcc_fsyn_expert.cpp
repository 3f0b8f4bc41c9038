/*
 * Maps each fast-synthesis stage to the setting that turns it on, and keeps a bit mask of the
 * stages that have run; running a stage only records it in the operation trace.
 */
#include "host/fitcc/fitcc_fsyn_expert.h"

#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen.h"
#include "host/gen/gen_named_key.h"

namespace {

// The setting that turns each stage on.
const GEN_NAMED_KEY<int> s_stage_settings[] = {
    {FITCC_FSYN_STAGE_EARLY, "fsyn_early"},
    {FITCC_FSYN_STAGE_CLUSTER_RETRY, "fsyn_cluster_retry"},
};

// Stage n maps to bit 1 << n, so stage 3 gives 8. Stages outside 0 to 31 give 0, so they are never
// recorded as run.
unsigned stage_bit(int stage) { return stage >= 0 && stage < 32 ? 1u << stage : 0u; }

}  // namespace

bool FITCC_FSYN_EXPERT::stage_applies(int stage) const {
    // A stage with no entry in the table has no setting and never applies.
    const char* setting = gen_name_of(s_stage_settings, stage);
    return setting != nullptr && cfg_is_on(setting, false);
}

bool FITCC_FSYN_EXPERT::stage_has_run(int stage) const { return (m_stages_run & stage_bit(stage)) != 0; }

bool FITCC_FSYN_EXPERT::run_stage(int stage) {
    if (stage == FITCC_FSYN_STAGE_EARLY && m_env != nullptr) m_env->save_pre_early_fsyn_netlist();
    // The stage is marked before the trace call, so a run that fails still counts as having run.
    m_stages_run |= stage_bit(stage);
    return fitcc_trace_run(stl_sprintf("fsyn stage %d", stage));
}
