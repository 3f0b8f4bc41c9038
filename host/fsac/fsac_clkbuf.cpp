#include "host/fsac/fsac_clkbuf.h"

namespace {
FSAC_VPR_CLKBUF_UTILITY* s_instance = nullptr;
}

bool FSAC_CLKBUF_FIX_ATOM_NETLIST::work() { return record(); }

FSAC_VPR_CLKBUF_UTILITY* FSAC_VPR_CLKBUF_UTILITY::get_instance() {
    if (!s_instance) s_instance = new FSAC_VPR_CLKBUF_UTILITY();
    return s_instance;
}

bool FSAC_VPR_CLKBUF_UTILITY::instance_exists() { return s_instance != nullptr; }

void FSAC_VPR_CLKBUF_UTILITY::destroy_instance() {
    delete s_instance;
    s_instance = nullptr;
}
