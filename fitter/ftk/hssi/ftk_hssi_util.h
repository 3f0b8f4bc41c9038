// The transceiver hook that other parts of the library ask about transceivers without
// knowing which transceiver module runs. A transceiver module installs its family's
// hook while it lives; until then a base one answers every question false.
#pragma once

#include <map>
#include <span>
#include <utility>
#include <vector>

#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_OTERM;
class DEV_DIE_INFO;
class DYGR_PLACE_BLOCK_HIERARCHY_INFO;
class DYGR_PLACE_INFO;
class FPP_CELL;
class FPP_ENV;
class FTK_MODULE_YIC;
struct FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO;
struct FTK_HSSI_OUTPUT_ROTATION_INFO;

class FTK_HSSI_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_UTIL)

    FTK_HSSI_UTIL() = default;
    virtual ~FTK_HSSI_UTIL() = default;
    FTK_HSSI_UTIL(const FTK_HSSI_UTIL&) = delete;
    FTK_HSSI_UTIL& operator=(const FTK_HSSI_UTIL&) = delete;

    // The installed hook; installs the base one when none is. Never null.
    static FTK_HSSI_UTIL* get_util();
    // Deletes the installed hook (the base one excepted) and installs `util`, a heap
    // object the class then owns; null removes it.
    static void set_util(FTK_HSSI_UTIL* util);

    // Whether the output reaches a clock buffer over a dedicated path.
    virtual bool has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const;
    // Whether the part needs the alternative 10G TX PCS compensation-count table.
    virtual bool has_10g_tx_pcs_comp_cnt_zero_bug() const;
};

class FTK_HSSI_UTIL_TK : public FTK_HSSI_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_UTIL_TK)

    explicit FTK_HSSI_UTIL_TK(bool enable_hssi_to_clkbuf) : m_enable_hssi_to_clkbuf(enable_hssi_to_clkbuf) {}
    ~FTK_HSSI_UTIL_TK() override = default;

    bool has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const override;
    bool has_10g_tx_pcs_comp_cnt_zero_bug() const override;

private:
    bool m_enable_hssi_to_clkbuf;
};

// Per AUX cell that clocks no channel (a reference-clock divider's copy), by cell id: the
// AUX cells that clock the channels of the dividers it clocks.
using FTK_HSSI_AUX_PARTNERS = std::map<int, std::vector<FPP_CELL*>, std::less<int>,
                                       MEM_STL_ALLOCATOR<std::pair<const int, std::vector<FPP_CELL*>>>>;

// The atom-modification utility lent for the running periphery operation.
AMM_ATOM_MOD_UTILITY* ftk_hssi_get_atom_mod_util();

// Whether the output is one of the sources, a source of a rotation group standing for
// every output of its group (the placer may rotate onto any of them).
bool ftk_hssi_is_clkbuf_source(const CDB_ATOM_OTERM* oterm, std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> sources,
                               const FTK_HSSI_OUTPUT_ROTATION_INFO* (*find_group)(
                                   const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO&));

// A run of element kinds, both ends included.
struct FTK_HSSI_ELEMENT_RANGE {
    DEV_ELEMENT_ENUM first;
    DEV_ELEMENT_ENUM last;
};

// How a family tells its transceiver leaf kinds: the scan of the strips, the flags the
// scan cannot tell from the block hierarchy, and the list the scan is checked against
// (the two only differ in debug lines, each difference between two separators).
struct FTK_HSSI_LEAF_RULES {
    std::span<const std::pair<DEV_ELEMENT_ENUM, bool>> forced;
    std::span<const FTK_HSSI_ELEMENT_RANGE> hardcoded;
    const char* separator;
};

bool ftk_hssi_in_ranges(std::span<const FTK_HSSI_ELEMENT_RANGE> ranges, DEV_ELEMENT_ENUM element);
// Marks the kinds of the non-composite blocks under `gid`; an I/O block ends a branch.
void ftk_hssi_scan_leaf_elements(DEV_DIE_INFO* die_info, DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy, unsigned gid,
                                 bool (&is_leaf)[DEV_ELEMENT_MAX]);
void ftk_hssi_compute_leaf_elements(DYGR_PLACE_INFO* place_info, DEV_DIE_INFO* die_info,
                                    DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy, const FTK_HSSI_LEAF_RULES& rules,
                                    bool (&is_leaf)[DEV_ELEMENT_MAX]);

// The partition module among the environment's modules; none without one.
FTK_MODULE_YIC* ftk_hssi_find_yic_module(FPP_ENV* env);
