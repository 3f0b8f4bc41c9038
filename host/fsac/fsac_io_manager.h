// Creation and destruction of the compile's I/O manager (FIOMGR_IO_MANAGER). The
// on-chip-termination manager, which works on the I/O manager's pins, goes with it.
#pragma once

class FIOMGR_IO_MANAGER;
class FITCC_ENV;

class FSAC_IO_MANAGER {
public:
    // Creates the I/O manager for the environment unless one exists; returns it.
    static FIOMGR_IO_MANAGER* create_manager(FITCC_ENV* env);
    static void destroy_manager();
};
