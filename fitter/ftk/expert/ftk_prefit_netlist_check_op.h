// The check that the netlist is usable for fitting, at the end of the pre-fit stage
// and after early fast synthesis.
#pragma once

#include "host/mem/mem.h"

class FITCC_ENV;

class FTK_PREFIT_NETLIST_CHECK_OP {
public:
    MEM_CLASS_NEW_DELETE(FTK_PREFIT_NETLIST_CHECK_OP)
    explicit FTK_PREFIT_NETLIST_CHECK_OP(FITCC_ENV* env);
    ~FTK_PREFIT_NETLIST_CHECK_OP() {}

    bool work();

private:
    FITCC_ENV* m_env;
};
