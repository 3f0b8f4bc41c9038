// The leveling-mux manager of Dralen and Mirtel: its own kinds over the shared algorithm.
#pragma once

#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"

class FTK_LEVELING_MUX_MGR_DR : public FTK_LEVELING_MUX_MGR_IMPL {
public:
    MEM_CLASS_NEW_DELETE(FTK_LEVELING_MUX_MGR_DR)

    enum FTK_LDC_TYPE_ENUM : int {
        LDC_TYPE_DQS_2X = 0,
        LDC_TYPE_DQS = 1,
        LDC_TYPE_DQ = 2,
        LDC_TYPE_HR = 3,
        FTK_MAX_LDC_TYPE_ENUM = 4
    };
    enum FTK_CPS_TYPE_ENUM : int {
        CPS_DQS_2X_CLK = 0,
        CPS_DQS_CLK = 1,
        CPS_PST_0PHASE_CLK = 2,
        CPS_PST_CLK = 3,
        CPS_ADDR_CLK = 4,
        CPS_DQ_CLK = 5,
        CPS_HR_CLK = 6,
        FTK_MAX_CPS_TYPE_ENUM = 7
    };

    explicit FTK_LEVELING_MUX_MGR_DR(FTK_MODULE_MINT& mint);
};
