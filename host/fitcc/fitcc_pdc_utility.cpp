/*
 * Decides whether signal activity still needs loading and records the load, which succeeds unless
 * host_fail_ops names it; a failed load stays pending and can be retried.
 */
#include "host/fitcc/fitcc_pdc_utility.h"

#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_trace.h"

bool FITCC_PDC_UTILITY::should_load_signal_activity() const {
    return !m_loaded && *cfg_get_value("pdc_signal_activity_file") != '\0';
}

bool FITCC_PDC_UTILITY::load_signal_activity() {
    m_loaded = fitcc_trace_run("PDC load signal activity", cfg_get_value("pdc_signal_activity_file"));
    return m_loaded;
}
