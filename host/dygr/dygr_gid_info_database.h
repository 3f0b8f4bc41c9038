// Data the die keeps per block or routing element, by number.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_numbered_data.h"

class DYGR_GID_INFO_DATABASE {
public:
    MEM_CLASS_NEW_DELETE(DYGR_GID_INFO_DATABASE)

    DYGR_GID_INFO_DATABASE() = default;
    ~DYGR_GID_INFO_DATABASE();
    // Copies would hold the same raw pointers, and each destructor would delete them.
    DYGR_GID_INFO_DATABASE(const DYGR_GID_INFO_DATABASE&) = delete;
    DYGR_GID_INFO_DATABASE& operator=(const DYGR_GID_INFO_DATABASE&) = delete;

    // Each getter below stops on a GID without an entry, which its is_*_valid partner reports as
    // false, so call the check first.
    bool is_bool_data_valid(DEV_GLOBAL_ID gid, DEV_DIE_INFO_BOOL_DATA_ENUM key) const;
    bool get_bool_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_BOOL_DATA_ENUM key) const;
    bool is_int_data_valid(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM key) const;
    int get_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM key) const;
    bool is_string_data_valid(DEV_GLOBAL_ID gid, DEV_DIE_INFO_STRING_DATA_ENUM key) const;
    const std::string& get_string_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_STRING_DATA_ENUM key) const;
    bool is_2d_int_data_valid(DEV_GLOBAL_ID gid, DEV_DIE_INFO_2D_INT_DATA_ENUM key) const;
    const DEV_INT_2D_VECTOR& get_2d_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_2D_INT_DATA_ENUM key) const;

    // For the builder of the die.
    DEV_NUMBERED_DATA& edit_data(DEV_GLOBAL_ID gid);

private:
    // Null for a GID with no entry.
    const DEV_NUMBERED_DATA* data(DEV_GLOBAL_ID gid) const;
    // Like data, but fails its check instead of returning null.
    const DEV_NUMBERED_DATA& existing_data(DEV_GLOBAL_ID gid) const;

    // One owning pointer per GID passed to edit_data; GIDs never edited have no entry.
    DEV_MAP<DEV_GLOBAL_ID, DEV_NUMBERED_DATA*> m_data;
};
