#include "fitter/ftk/mint/ftk_module_mint_lvl_mux_dr.h"

namespace {

constexpr int KEEP = FTK_LVL_MUX_TABLE::KEEP;

// Kinds: 0 DQS_2X, 1 DQS, 2 PST_0PHASE, 3 PST, 4 ADDR, 5 DQ, 6 HR. No duty-cycle
// adjustment, no zero-phase rule; output phase alignments, input phase alignments and
// I/O clock dividers never narrow, and three PHY clock usages say nothing here.
constexpr FTK_LVL_MUX_TABLE s_dralen = {
    4,
    {"LDC_TYPE_DQS_2X", "LDC_TYPE_DQS", "LDC_TYPE_DQ", "LDC_TYPE_HR"},
    {4, 0, 2, 3},
    {0x01, 0x1E, 0x20, 0x40},
    0x7F,
    7,
    {"CPS_DQS_2X_CLK", "CPS_DQS_CLK", "CPS_PST_0PHASE_CLK", "CPS_PST_CLK", "CPS_ADDR_CLK", "CPS_DQ_CLK", "CPS_HR_CLK"},
    {4, 0, 6, 7, 5, 2, 3},
    0x32,
    false,
    KEEP,
    0x02,
    true,
    KEEP,
    KEEP,
    {KEEP, KEEP},
    true,
    KEEP,
    {0x08, 0x04},
    0x04,
    {{DB_OPORT_PHYCLK_DQS, 0x02},
     {DB_OPORT_PHYCLK_DQ, 0x20},
     {DB_OPORT_PHYCLK_ADDR, 0x10},
     {DB_OPORT_PHYCLK_DQS_2X, 0x01},
     {DB_OPORT_PHYCLK_PST, 0x08},
     {DB_OPORT_PHYCLK_RSC, KEEP},
     {DB_OPORT_PHYCLK_DQ_2X, KEEP},
     {DB_OPORT_PHYCLK_CK_2X, KEEP}},
    -1,
    KEEP,
    -1,
    KEEP,
    {5, 1, 2, 3, 4, 0, 6, -1, -1, -1, -1, -1},
};

}  // namespace

FTK_LEVELING_MUX_MGR_DR::FTK_LEVELING_MUX_MGR_DR(FTK_MODULE_MINT& mint) : FTK_LEVELING_MUX_MGR_IMPL(mint, s_dralen) {}
