// Configuration-record preparation before fitting: the atom settings that come from
// per-instance delay-chain assignments.
#pragma once

#include "host/mem/mem.h"

class DEV_BASIC_INFO;
class DEV_DIE_INFO;
class FITCC_ENV;

class FTK_U2B_PREFIT {
public:
    MEM_CLASS_NEW_DELETE(FTK_U2B_PREFIT)
    explicit FTK_U2B_PREFIT(FITCC_ENV* env);

    void work();
    void mark_ffs_that_use_local_delay_chains();

private:
    FITCC_ENV* m_env;
    DEV_DIE_INFO* m_die_info;
    DEV_BASIC_INFO* m_basic_info;
};
