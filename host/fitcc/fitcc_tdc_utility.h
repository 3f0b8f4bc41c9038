// The compile's timing utility: the stand-in keeps no timing model, only the timing
// accessories that other steps read.
#pragma once

#include "host/mem/mem.h"
#include "host/tdc/tdc_accessories.h"

class FITCC_TDC_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FITCC_TDC_UTILITY)

    FITCC_TDC_UTILITY() = default;
    FITCC_TDC_UTILITY(const FITCC_TDC_UTILITY&) = delete;
    FITCC_TDC_UTILITY& operator=(const FITCC_TDC_UTILITY&) = delete;

    TDC_ACCESSORIES* get_accessories() { return &m_accessories; }

private:
    TDC_ACCESSORIES m_accessories;
};
