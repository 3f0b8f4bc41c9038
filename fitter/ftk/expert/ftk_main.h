// The library's one entry point, and the two small family utilities it hands to the
// host for the length of a compile.
#pragma once

#include <set>
#include <utility>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"
#include "host/fitcc/fitcc_clock_region_checker_atom_util.h"
#include "host/fitcc/fitcc_lcell_atom_util.h"

class CMP_FACADE;
class DYGR_DIE_INFO;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_FANIN_MAP;
class DYGR_ROUTE_INFO;
class FITCC_DESIGN;

#define FTK_EXPORT __attribute__((visibility("default")))

extern "C" FTK_EXPORT bool ftk_execute(CMP_FACADE* facade);

class FTK_LCELL_ATOM_UTIL : public FITCC_LCELL_ATOM_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_LCELL_ATOM_UTIL)
    FTK_LCELL_ATOM_UTIL() = default;
    // Withdraws the utility from the environment's design.
    ~FTK_LCELL_ATOM_UTIL() override;
    FTK_LCELL_ATOM_UTIL(const FTK_LCELL_ATOM_UTIL&) = delete;
    FTK_LCELL_ATOM_UTIL& operator=(const FTK_LCELL_ATOM_UTIL&) = delete;

    CDB_ATOM_NODE* create_raw_lcell_comb_atom() override;
};

// Core positions ordered by x, then y.
using FTK_CRC_POSITION_SET =
    std::set<std::pair<int, int>, std::less<std::pair<int, int>>, MEM_STL_ALLOCATOR<std::pair<int, int>>>;
using FTK_CRC_GID_SET = std::set<DEV_GLOBAL_ID, std::less<DEV_GLOBAL_ID>, MEM_STL_ALLOCATOR<DEV_GLOBAL_ID>>;

class FTK_CLOCK_REGION_CHECKER_ATOM_UTIL : public FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_CLOCK_REGION_CHECKER_ATOM_UTIL)
    FTK_CLOCK_REGION_CHECKER_ATOM_UTIL() = default;
    ~FTK_CLOCK_REGION_CHECKER_ATOM_UTIL() override;
    FTK_CLOCK_REGION_CHECKER_ATOM_UTIL(const FTK_CLOCK_REGION_CHECKER_ATOM_UTIL&) = delete;
    FTK_CLOCK_REGION_CHECKER_ATOM_UTIL& operator=(const FTK_CLOCK_REGION_CHECKER_ATOM_UTIL&) = delete;

    bool atom_input_requires_global_muxing(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const override;
    // The core positions whose clocks can reach the core-clock feedback input of a
    // PLL locked to its location, each with that input, in x, y order per input.
    FITCC_TENTATIVE_RESERVATION_VECTOR get_tentative_reservations() const override;

    // Adds the positions of the TBIOC and LABC elements that drive `gid` within
    // `depth` fan-in steps; `visited` keeps every GID walked from one input.
    void collect_driving_tbioc_or_labc_positions(FTK_CRC_POSITION_SET& points, DEV_GLOBAL_ID gid,
                                                 FTK_CRC_GID_SET& visited, int depth) const;

private:
    DEV_GLOBAL_ID get_core_clock_feedback_gid(DEV_ELEMENT_ENUM element, int x, int y, int sub_location) const;

    // Caches of the last get_tentative_reservations; only the fan-in map is owned, and
    // it lives for one call.
    mutable FITCC_DESIGN* m_design = nullptr;
    mutable DYGR_DIE_INFO* m_die_info = nullptr;
    mutable DYGR_PLACE_INFO* m_place_info = nullptr;
    mutable DYGR_ROUTE_INFO* m_route_info = nullptr;
    mutable DYGR_ROUTE_FANIN_MAP* m_fanin_map = nullptr;
};
