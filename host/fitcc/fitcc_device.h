// The compile's view of the device: the selected device, block positions and the core
// sub-locations that the core placer fills.
#pragma once

#include "host/cdb/cdb_atom_types.h"
#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/mem/mem.h"

constexpr int FITCC_LAB_NUM_ALMS = 10;
constexpr int FITCC_ALM_NUM_SUB_LOCATIONS = 6;
constexpr int FITCC_LAB_NUM_SUB_LOCATIONS = FITCC_LAB_NUM_ALMS * FITCC_ALM_NUM_SUB_LOCATIONS;

class CDB_ATOM_NODE;
class DEV_DEVICE;

// FITCC_DEVICE::get_gid_for_atom on a device the compile has not selected yet.
DEV_GLOBAL_ID fitcc_gid_for_atom(const DEV_DEVICE* device, const CDB_ATOM_NODE* atom, int x, int y, int sub_location);

class FITCC_DEVICE {
public:
    MEM_CLASS_NEW_DELETE(FITCC_DEVICE)

    explicit FITCC_DEVICE(DEV_DEVICE* device);
    virtual ~FITCC_DEVICE() = default;
    FITCC_DEVICE(const FITCC_DEVICE&) = delete;
    FITCC_DEVICE& operator=(const FITCC_DEVICE&) = delete;

    DEV_DEVICE* get_dev_device() const { return m_device; }
    int get_nx() const;
    int get_ny() const;
    // DEV_ELEMENT_INVALID for an unknown GID.
    DEV_ELEMENT_ENUM get_element_enum(DEV_GLOBAL_ID gid) const;
    // The entry of a DEV_LOCATION that holds the sub-location.
    DEV_LOCATION_ENUM get_sub_location_index() const { return DEV_LOCATION_SUB_LOCATION; }
    // The block of the atom's element type at that position (for a LAB's atom, the LAB's
    // cell of that sub-location); -1 when there is none.
    DEV_GLOBAL_ID get_gid_for_atom(const CDB_ATOM_NODE* atom, int x, int y, int sub_location) const;

    // Core sub-locations of the tile at (x, y): those of an enabled LAB, one for an
    // enabled M10K or DSP block, none elsewhere.
    int get_num_sub_locations(int x, int y) const;
    // FITCC_PHYSICAL_LOCATION_NONE for a position that holds nothing.
    FITCC_PHYSICAL_LOCATION_TYPE get_physical_location_type(int x, int y, int sub_location) const;
    // Whether an atom of that type in that mode may occupy the sub-location.
    bool can_atom_type_and_mode_be_placed_at_location(CDB_ATOM_TYPE type, DEV_PHYS_IMPL_ENUM mode, int x, int y,
                                                      int sub_location) const;
    // The kind of sub-location an atom of that type in that mode occupies; a register
    // in LUT-register mode takes a LUT position, one of an I/O mode none.
    static FITCC_CORE_SITE_KIND get_core_site_kind(CDB_ATOM_TYPE type, DEV_PHYS_IMPL_ENUM mode);

private:
    DEV_DEVICE* m_device;
};
