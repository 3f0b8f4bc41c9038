// Collects the default I/O-standard changes of one promotion pass: each change is
// made through the host I/O manager and remembered as a warning under its standard,
// each refused change as an error, all posted together when the pass ends.
#pragma once

#include "host/dev/dev_enums.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class FITCC_ENV;
class FPP_ENV;

class FTK_CHANGE_IO_STD_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_CHANGE_IO_STD_UTIL)

    // The pass's collector, made on first use for the host's fitter environment.
    static FTK_CHANGE_IO_STD_UTIL* get_util();
    // The next get_util starts afresh.
    static void destroy_util();

    explicit FTK_CHANGE_IO_STD_UTIL(FITCC_ENV* env);
    virtual ~FTK_CHANGE_IO_STD_UTIL();
    FTK_CHANGE_IO_STD_UTIL(const FTK_CHANGE_IO_STD_UTIL&) = delete;
    FTK_CHANGE_IO_STD_UTIL& operator=(const FTK_CHANGE_IO_STD_UTIL&) = delete;

    // True when the pin now has the standard. A standard the user assigned is never
    // overridden; a frozen pin that needs another standard becomes an error.
    bool change_default_io_std(CDB_ATOM_NODE* atom, DEV_IO_STANDARD_ENUM io_std);
    // The errors, then the warnings standard by standard, each standard's under one
    // group warning when it has two or more.
    void post();
    bool has_errors() const { return m_fitcc_msgr.get_msg_count() != 0; }

private:
    static FTK_CHANGE_IO_STD_UTIL* s_util;

    FITCC_ENV* m_env;
    FPP_ENV* m_fpp_env;
    FITCC_MSGR m_fitcc_msgr;
    FITCC_MSGR* m_io_std_msgrs[DEV_IO_STANDARD_MAX];
};
