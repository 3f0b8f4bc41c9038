/*
 * Ties a die's placement store, routing store and per-GID data store together behind one interface
 * keyed by global ID. The constructor creates all three stores and hands the placement store to
 * the routing store; the destructor frees them. Most queries try the placement store first and the
 * routing store second, so a GID that is a block is answered as a block. Fan-in and fan-out
 * queries need the routing data marked as loaded, and load and unload only set that flag.
 */
#include "host/dygr/dygr_die_info.h"

#include "host/gen/gen.h"

DYGR_DIE_INFO::DYGR_DIE_INFO(const DEV_BASIC_INFO* basic_info, int nx, int ny) : m_basic_info(basic_info) {
    DEV_IE_UNLESS(m_basic_info != nullptr);
    m_place_info = new DYGR_PLACE_INFO(nx, ny);
    m_route_info = new DYGR_ROUTE_INFO();
    // The routing store keeps this pointer, which is why the destructor frees the routing store
    // before the placement store.
    m_route_info->set_place_info(m_place_info);
    m_gid_info_database = new DYGR_GID_INFO_DATABASE();
}

bool DYGR_DIE_INFO::is_data_loaded(DATA_KIND kind) const {
    // Any kind other than DATA_PLACE is treated as routing.
    return kind == DATA_PLACE ? m_place_info->is_data_loaded() : m_route_info->is_data_loaded();
}

void DYGR_DIE_INFO::load_data(DATA_KIND kind) {
    if (kind == DATA_PLACE) {
        m_place_info->set_data_loaded();
    } else {
        m_route_info->set_data_loaded();
    }
}

void DYGR_DIE_INFO::unload_data(DATA_KIND kind) {
    if (kind == DATA_PLACE) {
        m_place_info->set_data_unloaded();
    } else {
        m_route_info->set_data_unloaded();
    }
}

DYGR_DIE_INFO::~DYGR_DIE_INFO() {
    delete m_gid_info_database;
    delete m_route_info;
    delete m_place_info;
}

DEV_ELEMENT_ENUM DYGR_DIE_INFO::get_element_enum(DEV_GLOBAL_ID gid) const {
    if (const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid)) return block->get_element_enum();
    if (const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid)) return re->get_element_enum();
    return DEV_ELEMENT_INVALID;
}

int DYGR_DIE_INFO::get_index(DEV_GLOBAL_ID gid) const {
    if (const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid)) {
        // A block's index is its position in its element type's list, found by a linear scan. A
        // block missing from that list falls through to the routing check and then to -1.
        const int count = m_place_info->get_num_element(block->get_element_enum());
        for (int i = 0; i < count; ++i)
            if (m_place_info->get_global_id(block->get_element_enum(), i) == gid) return i;
    }
    if (const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid)) return re->get_index();
    return -1;
}

const DEV_GID_VECTOR& DYGR_DIE_INFO::get_fanouts(DEV_GLOBAL_ID gid) const {
    static const DEV_GID_VECTOR s_none;
    // When routing is unloaded, or the GID is not a routing element, callers get the shared empty
    // vector rather than an error.
    if (!is_data_loaded(DATA_ROUTE)) return s_none;
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    return re == nullptr ? s_none : re->get_fanouts();
}

const DEV_GID_VECTOR& DYGR_DIE_INFO::get_fanins(DEV_GLOBAL_ID gid) const {
    static const DEV_GID_VECTOR s_none;
    if (!is_data_loaded(DATA_ROUTE)) return s_none;
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    return re == nullptr ? s_none : re->get_fanins();
}

bool DYGR_DIE_INFO::is_global_id_enabled(DEV_GLOBAL_ID gid) const {
    if (const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid)) return block->is_enabled();
    // Routing elements have no enable flag, so any routing element the die knows counts as
    // enabled, and an unknown GID does not.
    return m_route_info->get_route_element(gid) != nullptr;
}

const DEV_ELEMENT_DESC* DYGR_DIE_INFO::get_element_desc(DEV_GLOBAL_ID gid) const {
    const DEV_ELEMENT_ENUM element = get_element_enum(gid);
    return element == DEV_ELEMENT_INVALID ? nullptr : m_basic_info->get_element_by_enum(element);
}

std::string DYGR_DIE_INFO::get_location_prefix(DEV_ELEMENT_ENUM element) const {
    const DEV_ELEMENT_DESC* desc = m_basic_info->get_element_by_enum(element);
    if (desc != nullptr && desc->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_LOC_PREFIX)) {
        return desc->get_string_data(DEV_ELEMENT_DESC_STRING_LOC_PREFIX);
    }
    // Falls back from the element's own location prefix to its debug name, then to "ELEMENT<n>".
    const char* debug_name = dev_element_debug_name(element);
    return debug_name != nullptr ? std::string(debug_name) : stl_sprintf("ELEMENT%d", static_cast<int>(element));
}

std::string DYGR_DIE_INFO::get_name(DEV_GLOBAL_ID gid) const {
    if (const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid)) {
        // A block with prefix P at x 3, y 5, slot 0 gives "P:X3Y5S0"; a routing element adds
        // "I<index>" after "Z<z>". This form differs from the names the location translator
        // produces.
        return stl_sprintf("%s:X%dY%dS%d", get_location_prefix(block->get_element_enum()).c_str(), block->get_x(),
                           block->get_y(), block->get_z());
    }
    if (const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid)) {
        return stl_sprintf("%s:X%dY%dZ%dI%d", get_location_prefix(re->get_element_enum()).c_str(), re->get_x(),
                           re->get_y(), re->get_z(), re->get_index());
    }
    return std::string();
}

bool DYGR_DIE_INFO::get_location(DEV_GLOBAL_ID gid, DEV_LOCATION& location) const {
    if (const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid)) {
        location = DEV_LOCATION(block->get_element_enum(), block->get_x(), block->get_y(), block->get_z());
        return true;
    }
    if (const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid)) {
        location = DEV_LOCATION(re->get_element_enum(), re->get_x(), re->get_y(), re->get_z(), re->get_index());
        return true;
    }
    return false;
}

bool DYGR_DIE_INFO::get_parent_at_level(DEV_GLOBAL_ID gid, int level, DEV_GLOBAL_ID& parent) const {
    // Only placement blocks have parents; routing elements and unknown GIDs give false.
    if (m_place_info->get_place_block(gid) == nullptr) return false;
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = m_place_info->get_hierarchy_info();
    // Walks up until get_parent yields DEV_ILLEGAL_GLOBAL_ID, skipping ancestors without type
    // info. The first ancestor whose block type has the requested level wins, so asking a logic
    // cell for DYGR_HIERARCHY_LEVEL_LAB finds its LAB.
    for (DEV_GLOBAL_ID p = hierarchy->get_parent(gid); p != DEV_ILLEGAL_GLOBAL_ID; p = hierarchy->get_parent(p)) {
        const DEV_ELEMENT_ENUM element = m_place_info->get_place_block(p)->get_element_enum();
        const DYGR_BLK_TYPE_INFO* type = m_place_info->get_block_type(element);
        if (type != nullptr && type->get_hierarchy_level() == level) {
            parent = p;
            return true;
        }
    }
    return false;
}

bool DYGR_DIE_INFO::get_bool_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_BOOL_DATA_ENUM key, bool& value) const {
    // When the key is not valid for the GID, the function returns false and leaves value
    // unchanged; the int and string getters follow the same rule.
    if (!m_gid_info_database->is_bool_data_valid(gid, key)) return false;
    value = m_gid_info_database->get_bool_data(gid, key);
    return true;
}

bool DYGR_DIE_INFO::get_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM key, int& value) const {
    if (!m_gid_info_database->is_int_data_valid(gid, key)) return false;
    value = m_gid_info_database->get_int_data(gid, key);
    return true;
}

bool DYGR_DIE_INFO::get_string_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_STRING_DATA_ENUM key, std::string& value) const {
    if (!m_gid_info_database->is_string_data_valid(gid, key)) return false;
    value = m_gid_info_database->get_string_data(gid, key);
    return true;
}
