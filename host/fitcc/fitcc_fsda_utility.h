// The fast design-assistant's check of periphery atom groups, a recording stand-in:
// one instance per process, made on request.
#pragma once

#include <vector>

#include "host/mem/mem.h"

class CDB_ATOM_NODE;

class FITCC_FSDA_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FITCC_FSDA_UTILITY)

    // The instance; with `create` one is made when none exists, else null then.
    static FITCC_FSDA_UTILITY* get_instance(bool create);
    static void destroy_instance();

    virtual ~FITCC_FSDA_UTILITY() = default;
    FITCC_FSDA_UTILITY(const FITCC_FSDA_UTILITY&) = delete;
    FITCC_FSDA_UTILITY& operator=(const FITCC_FSDA_UTILITY&) = delete;

    // Whether the checks run in this compile: the setting "fsda_enable", default off.
    virtual bool is_enabled() const;
    // "fsda check periphery group" in the operation trace, with the number of atoms and
    // the two switches; false when that operation is made to fail.
    virtual bool check_periphery_group(const std::vector<CDB_ATOM_NODE*>& atoms, bool placed_together,
                                       bool report_errors);

protected:
    FITCC_FSDA_UTILITY() = default;
};
