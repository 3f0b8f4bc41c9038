// The compile's view of the device: the selected device and block positions.
#pragma once

#include "host/cdb/cdb_atom_types.h"
#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class DEV_DEVICE;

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
    // The block of the atom's element type at that position; -1 when there is none.
    DEV_GLOBAL_ID get_gid_for_atom(const CDB_ATOM_NODE* atom, int x, int y, int sub_location) const;

private:
    DEV_DEVICE* m_device;
};
