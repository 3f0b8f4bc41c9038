// The family's answers to the clock-region checker, registered process-wide.
#pragma once

#include <utility>
#include <vector>

#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;

// A core position (x, y) tentatively reserved, and the input that causes it.
using FITCC_CRC_POSITION = std::pair<int, int>;
using FITCC_TENTATIVE_RESERVATION = std::pair<FITCC_CRC_POSITION, const CDB_ATOM_ITERM*>;
using FITCC_TENTATIVE_RESERVATION_VECTOR =
    std::vector<FITCC_TENTATIVE_RESERVATION, MEM_STL_ALLOCATOR<FITCC_TENTATIVE_RESERVATION>>;

class FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL)
    virtual ~FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL() {}

    virtual bool atom_input_requires_global_muxing(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const = 0;
    virtual FITCC_TENTATIVE_RESERVATION_VECTOR get_tentative_reservations() const {
        return FITCC_TENTATIVE_RESERVATION_VECTOR();
    }

    // Null withdraws the registration.
    static void set_atom_util(FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* util);
    static FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* get_atom_util();
};
