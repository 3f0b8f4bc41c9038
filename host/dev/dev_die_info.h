// The die of a device as the device database answers for it, by global identifier:
// which blocks are usable, the element, name and position of a GID and the die's
// per-block data. The placement and routing view (DYGR_DIE_INFO) implements it.
#pragma once

#include <string>

#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_enums.h"
#include "host/dev/dev_location.h"
#include "host/dev/dev_types.h"

class DYGR_DIE_INFO;

class DEV_DIE_INFO {
public:
    MEM_CLASS_NEW_DELETE(DEV_DIE_INFO)

    DEV_DIE_INFO() = default;
    virtual ~DEV_DIE_INFO() = default;
    DEV_DIE_INFO(const DEV_DIE_INFO&) = delete;
    DEV_DIE_INFO& operator=(const DEV_DIE_INFO&) = delete;

    virtual DYGR_DIE_INFO* get_dygr_die_info() = 0;
    virtual const DYGR_DIE_INFO* get_dygr_die_info() const = 0;

    // False for a disabled block and for an unknown GID.
    virtual bool is_global_id_enabled(DEV_GLOBAL_ID gid) const = 0;
    // The description of the GID's element type; null for an unknown GID.
    virtual const DEV_ELEMENT_DESC* get_element_desc(DEV_GLOBAL_ID gid) const = 0;
    // Printable name; empty for an unknown GID.
    virtual std::string get_name(DEV_GLOBAL_ID gid) const = 0;
    // Fills the location record of a block or routing element; false for an unknown GID.
    virtual bool get_location(DEV_GLOBAL_ID gid, DEV_LOCATION& location) const = 0;
    // The nearest ancestor of the block whose block type has that hierarchy level; false
    // when there is none.
    virtual bool get_parent_at_level(DEV_GLOBAL_ID gid, int level, DEV_GLOBAL_ID& parent) const = 0;

    // Data the die keeps per block; false when the GID has no such datum.
    virtual bool get_bool_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_BOOL_DATA_ENUM key, bool& value) const = 0;
    virtual bool get_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM key, int& value) const = 0;
    virtual bool get_string_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_STRING_DATA_ENUM key, std::string& value) const = 0;
};
