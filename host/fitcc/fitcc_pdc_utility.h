// Power-driven compilation: whether the design's signal activity is to be loaded and
// its load, a recording stand-in ("PDC load signal activity"). Activity is loaded
// when the setting "pdc_signal_activity_file" names a file.
#pragma once

#include "host/mem/mem.h"

class FITCC_ENV;

class FITCC_PDC_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FITCC_PDC_UTILITY)

    explicit FITCC_PDC_UTILITY(FITCC_ENV* env) : m_env(env) {}
    virtual ~FITCC_PDC_UTILITY() = default;

    FITCC_ENV* get_env() const { return m_env; }
    bool should_load_signal_activity() const;
    bool load_signal_activity();

private:
    FITCC_ENV* m_env;
    bool m_loaded = false;
};
