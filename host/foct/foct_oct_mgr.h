// The on-chip-termination manager of a compile and its creator. The manager exists
// from FOCT_OCT_MGR_CREATOR::create_manager until destroy_manager; FSAC_IO_MANAGER
// destroys it with the I/O manager. Its initialisation is a recording stand-in.
#pragma once

#include "host/mem/mem.h"

class FITCC_ENV;

class FOCT_OCT_MGR {
public:
    MEM_CLASS_NEW_DELETE(FOCT_OCT_MGR)
    FITCC_ENV* get_env() const { return m_env; }
    bool initialize();
    bool is_initialized() const { return m_initialized; }

private:
    friend class FOCT_OCT_MGR_CREATOR;
    explicit FOCT_OCT_MGR(FITCC_ENV* env) : m_env(env) {}
    ~FOCT_OCT_MGR() = default;

    FITCC_ENV* m_env;
    bool m_initialized = false;
};

class FOCT_OCT_MGR_CREATOR {
public:
    // Creates the manager unless one exists; returns it.
    static FOCT_OCT_MGR* create_manager(FITCC_ENV* env);
    // Null when none exists.
    static FOCT_OCT_MGR* get_manager();
    static void destroy_manager();
};
