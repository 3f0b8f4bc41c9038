// The transceiver hook that other modules ask about transceiver outputs. A transceiver
// module installs its own while it lives; until then a base one answers every question
// false.
#pragma once

#include "host/mem/mem.h"

class CDB_ATOM_OTERM;

class FTK_HSSI_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_UTIL)

    FTK_HSSI_UTIL() = default;
    virtual ~FTK_HSSI_UTIL() = default;
    FTK_HSSI_UTIL(const FTK_HSSI_UTIL&) = delete;
    FTK_HSSI_UTIL& operator=(const FTK_HSSI_UTIL&) = delete;

    // The installed hook; installs the base one when none is.
    static FTK_HSSI_UTIL* get_util();
    // Null removes the installed hook; the caller keeps ownership.
    static void set_util(FTK_HSSI_UTIL* util);

    // Whether the output reaches a clock buffer over a dedicated path.
    virtual bool has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const;
};
