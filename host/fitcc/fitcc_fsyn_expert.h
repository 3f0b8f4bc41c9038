// Fast synthesis during the fit, a recording stand-in: stage 1 (early) applies when
// the setting "fsyn_early" is on, stage 3 (cluster retry) when "fsyn_cluster_retry"
// is on. A stage runs as "fsyn stage <n>" in the operation trace and changes no atom.
#pragma once

#include "host/mem/mem.h"

class FITCC_ENV;

enum FITCC_FSYN_STAGE : int { FITCC_FSYN_STAGE_EARLY = 1, FITCC_FSYN_STAGE_CLUSTER_RETRY = 3 };

class FITCC_FSYN_EXPERT {
public:
    MEM_CLASS_NEW_DELETE(FITCC_FSYN_EXPERT)

    explicit FITCC_FSYN_EXPERT(FITCC_ENV* env) : m_env(env) {}
    bool stage_applies(int stage) const;
    bool stage_has_run(int stage) const;
    // The early stage saves the netlist state in the environment first. True on success.
    bool run_stage(int stage);

private:
    FITCC_ENV* m_env;
    unsigned m_stages_run = 0;
};
