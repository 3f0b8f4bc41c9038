// The placement and routing view of a die: its placement grid, routing graph and
// per-GID data, and the device database's GID queries answered from them.
#pragma once

#include <string>

#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_die_info.h"
#include "host/dygr/dygr_gid_info_database.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"

class DYGR_DIE_INFO : public DEV_DIE_INFO {
public:
    MEM_CLASS_NEW_DELETE(DYGR_DIE_INFO)

    // Element descriptions come from `basic_info`, which must outlive the die.
    DYGR_DIE_INFO(const DEV_BASIC_INFO* basic_info, int nx, int ny);
    ~DYGR_DIE_INFO() override;

    // Kinds of die data that are loaded on demand.
    enum DATA_KIND { DATA_PLACE = 1, DATA_ROUTE = 2 };
    // Answered by the place and route information. The catalogue loads both;
    // unload_data lets a caller (a test) start without one, as a die read from disk
    // does until someone asks for it.
    bool is_data_loaded(DATA_KIND kind) const;
    void load_data(DATA_KIND kind);
    void unload_data(DATA_KIND kind);

    DYGR_DIE_INFO* get_dygr_die_info() override { return this; }
    const DYGR_DIE_INFO* get_dygr_die_info() const override { return this; }

    DYGR_PLACE_INFO* get_place_info() const { return m_place_info; }
    DYGR_ROUTE_INFO* get_route_info() const { return m_route_info; }
    DYGR_GID_INFO_DATABASE* get_gid_info_database() const { return m_gid_info_database; }

    // Element type of a block or routing element; DEV_ELEMENT_INVALID for an unknown GID.
    DEV_ELEMENT_ENUM get_element_enum(DEV_GLOBAL_ID gid) const;
    // The position of a block among the blocks of its element type, a routing element's
    // index; -1 for an unknown GID.
    int get_index(DEV_GLOBAL_ID gid) const;
    // Routing-graph neighbours of a routing element; empty for any other GID and while
    // the routing data is not loaded.
    const DEV_GID_VECTOR& get_fanouts(DEV_GLOBAL_ID gid) const;
    const DEV_GID_VECTOR& get_fanins(DEV_GLOBAL_ID gid) const;

    bool is_global_id_enabled(DEV_GLOBAL_ID gid) const override;
    const DEV_ELEMENT_DESC* get_element_desc(DEV_GLOBAL_ID gid) const override;
    // "<prefix>:X<x>Y<y>S<z>" for a block, "<prefix>:X<x>Y<y>Z<z>I<index>" for a routing
    // element.
    std::string get_name(DEV_GLOBAL_ID gid) const override;
    bool get_location(DEV_GLOBAL_ID gid, DEV_LOCATION& location) const override;
    bool get_parent_at_level(DEV_GLOBAL_ID gid, int level, DEV_GLOBAL_ID& parent) const override;
    bool get_bool_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_BOOL_DATA_ENUM key, bool& value) const override;
    bool get_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM key, int& value) const override;
    bool get_string_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_STRING_DATA_ENUM key, std::string& value) const override;

    // The location prefix of an element type: its description's, else its debug name.
    std::string get_location_prefix(DEV_ELEMENT_ENUM element) const;

private:
    const DEV_BASIC_INFO* m_basic_info;
    DYGR_PLACE_INFO* m_place_info = nullptr;
    DYGR_ROUTE_INFO* m_route_info = nullptr;
    DYGR_GID_INFO_DATABASE* m_gid_info_database = nullptr;
};
