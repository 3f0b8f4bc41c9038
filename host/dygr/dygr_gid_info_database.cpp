/*
 * Keeps one heap-allocated DEV_NUMBERED_DATA per GID in a map and answers typed queries from it.
 * Each is_*_valid check returns false for a GID with no entry. Each get_* goes through
 * existing_data, which fails its DEV_IE_UNLESS check for such a GID, so a caller runs the check
 * first. edit_data creates an entry on first use, and the destructor deletes every entry it made.
 */
#include "host/dygr/dygr_gid_info_database.h"

DYGR_GID_INFO_DATABASE::~DYGR_GID_INFO_DATABASE() {
    // The map owns each entry: edit_data is the only place one is created.
    for (auto& entry : m_data) delete entry.second;
}

const DEV_NUMBERED_DATA* DYGR_GID_INFO_DATABASE::data(DEV_GLOBAL_ID gid) const {
    auto it = m_data.find(gid);
    // Null for a GID with no entry; a lookup never adds one.
    return it == m_data.end() ? nullptr : it->second;
}

const DEV_NUMBERED_DATA& DYGR_GID_INFO_DATABASE::existing_data(DEV_GLOBAL_ID gid) const {
    const DEV_NUMBERED_DATA* d = data(gid);
    // A missing entry stops here rather than reading through null, so every getter below needs an
    // entry for the GID.
    DEV_IE_UNLESS(d != nullptr);
    return *d;
}

bool DYGR_GID_INFO_DATABASE::is_bool_data_valid(DEV_GLOBAL_ID gid, DEV_DIE_INFO_BOOL_DATA_ENUM key) const {
    const DEV_NUMBERED_DATA* d = data(gid);
    return d != nullptr && d->is_valid_bool(key);
}

bool DYGR_GID_INFO_DATABASE::get_bool_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_BOOL_DATA_ENUM key) const {
    return existing_data(gid).get_bool(key);
}

bool DYGR_GID_INFO_DATABASE::is_int_data_valid(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM key) const {
    const DEV_NUMBERED_DATA* d = data(gid);
    return d != nullptr && d->is_valid_int(key);
}

int DYGR_GID_INFO_DATABASE::get_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM key) const {
    return existing_data(gid).get_int(key);
}

bool DYGR_GID_INFO_DATABASE::is_string_data_valid(DEV_GLOBAL_ID gid, DEV_DIE_INFO_STRING_DATA_ENUM key) const {
    const DEV_NUMBERED_DATA* d = data(gid);
    return d != nullptr && d->is_valid_string(key);
}

const std::string& DYGR_GID_INFO_DATABASE::get_string_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_STRING_DATA_ENUM key) const {
    return existing_data(gid).get_string(key);
}

bool DYGR_GID_INFO_DATABASE::is_2d_int_data_valid(DEV_GLOBAL_ID gid, DEV_DIE_INFO_2D_INT_DATA_ENUM key) const {
    const DEV_NUMBERED_DATA* d = data(gid);
    return d != nullptr && d->is_valid_2d_int(key);
}

const DEV_INT_2D_VECTOR& DYGR_GID_INFO_DATABASE::get_2d_int_data(DEV_GLOBAL_ID gid,
                                                                 DEV_DIE_INFO_2D_INT_DATA_ENUM key) const {
    return existing_data(gid).get_2d_int(key);
}

DEV_NUMBERED_DATA& DYGR_GID_INFO_DATABASE::edit_data(DEV_GLOBAL_ID gid) {
    // Refusing the illegal GID keeps it from ever becoming a key.
    DEV_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    // Binding a reference to the map's slot inserts a null pointer for a new GID, which the next
    // line replaces, so repeated calls for one GID return the same data.
    DEV_NUMBERED_DATA*& d = m_data[gid];
    if (d == nullptr) d = new DEV_NUMBERED_DATA();
    return *d;
}
