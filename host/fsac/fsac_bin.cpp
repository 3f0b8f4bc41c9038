#include "host/fsac/fsac_bin.h"

#include <atomic>

#include "host/fitcc/fitcc_trace.h"

namespace {
std::atomic<FITCC_ENV*> s_bin_env{nullptr};
}

void fsac_bin_set_env(FITCC_ENV* env) {
    s_bin_env = env;
    fitcc_trace_note("fsac_bin_set_env", env ? "env" : "null");
}

FITCC_ENV* fsac_bin_get_env() { return s_bin_env; }
