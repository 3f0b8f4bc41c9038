// The core's clock-region model: one wrapper per device clock region (or pair of
// regional regions) with its clock type and its periphery location.
#pragma once

#include "fitter/h/fpp_symbols_export.h"
#include "host/fpp/fpp_location.h"

class DYGR_CLOCK_REGION;

class FTK_CLOCKS_CLK_REGION_WRAPPER {
public:
    FPP_LOCATION* m_location = nullptr;
    const DYGR_CLOCK_REGION* m_clk_region = nullptr;
    FPP_SYMBOL m_clk_region_type = FPP_NULL;
};

// Wrappers without a location come first.
struct FTK_LESS_PTR_BY_LOCATION_ID {
    bool operator()(const FTK_CLOCKS_CLK_REGION_WRAPPER* a, const FTK_CLOCKS_CLK_REGION_WRAPPER* b) const {
        const int ida = a->m_location != nullptr ? a->m_location->id() : -1;
        const int idb = b->m_location != nullptr ? b->m_location->id() : -1;
        return ida < idb;
    }
};

class FTK_CLOCKS_CORE_LOCATIONS;
