// The placement grid of a die: its blocks, by GID, by element type and index, and by
// element type and position.
#pragma once

#include <deque>
#include <set>
#include <tuple>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"
#include "host/dygr/dygr_blk_type_info.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_position_map.h"

class DYGR_PLACE_BLOCK {
public:
    MEM_CLASS_NEW_DELETE(DYGR_PLACE_BLOCK)

    DYGR_PLACE_BLOCK(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element, int x, int y, int z, const DYGR_PHYS_IMPL_INFO* impl)
        : m_gid(gid), m_element(element), m_x(x), m_y(y), m_z(z), m_impl(impl) {}

    DEV_GLOBAL_ID get_global_id() const { return m_gid; }
    DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    int get_z() const { return m_z; }
    // Null for a block without a physical implementation.
    const DYGR_PHYS_IMPL_INFO* get_phys_impl_info() const { return m_impl; }
    bool is_enabled() const { return m_enabled; }
    void set_enabled(bool enabled) { m_enabled = enabled; }

private:
    DEV_GLOBAL_ID m_gid;
    DEV_ELEMENT_ENUM m_element;
    int m_x;
    int m_y;
    int m_z;
    const DYGR_PHYS_IMPL_INFO* m_impl;
    bool m_enabled = true;
};

// Properties of a core column at (x, y), set by the device and read by the carry-chain
// rules.
enum DYGR_LOCATION_PROPERTY : int {
    DYGR_LOCATION_PROPERTY_EARLY_EXIT = 0,  // a carry chain may leave the LAB half-way, downwards
    DYGR_LOCATION_PROPERTY_LATE_ENTRY = 1,  // a carry chain may enter the LAB half-way, from above
};

class DYGR_PLACE_INFO {
public:
    MEM_CLASS_NEW_DELETE(DYGR_PLACE_INFO)

    DYGR_PLACE_INFO(int nx, int ny);
    ~DYGR_PLACE_INFO();
    DYGR_PLACE_INFO(const DYGR_PLACE_INFO&) = delete;
    DYGR_PLACE_INFO& operator=(const DYGR_PLACE_INFO&) = delete;

    int get_nx() const { return m_nx; }
    int get_ny() const { return m_ny; }
    bool is_data_loaded() const { return m_data_loaded; }

    int get_num_blocks() const { return static_cast<int>(m_blocks.size()); }
    int get_num_element(DEV_ELEMENT_ENUM element) const;
    // -1 when there is no such block.
    DEV_GLOBAL_ID get_global_id(DEV_ELEMENT_ENUM element, int index) const;
    // With DEV_ELEMENT_INVALID: the first block added at the position, of any type.
    DEV_GLOBAL_ID get_global_id(DEV_ELEMENT_ENUM element, int x, int y, int z) const;
    // Null for a GID that is not a block of the die.
    const DYGR_PLACE_BLOCK* get_place_block(DEV_GLOBAL_ID gid) const;
    // Every block at (x, y), whatever its sub-location and level, by ascending GID.
    DEV_GID_VECTOR get_global_ids_at(int x, int y) const;
    // Null for an element type without blocks.
    const DYGR_BLK_TYPE_INFO* get_block_type(DEV_ELEMENT_ENUM element) const;
    // Element types that have blocks, ascending.
    DEV_VECTOR<DEV_ELEMENT_ENUM> get_block_element_enums() const;

    DYGR_PLACE_BLOCK_HIERARCHY_INFO* get_hierarchy_info() const { return m_hierarchy; }
    DYGR_CLOCK_REGION_INFO* get_clock_region_info() const { return m_clock_regions; }

    // False for a position the device gives no such property.
    bool test_property(DYGR_LOCATION_PROPERTY property, int x, int y) const {
        return m_properties.count(std::make_tuple(static_cast<int>(property), x, y)) != 0;
    }
    void set_property(DYGR_LOCATION_PROPERTY property, int x, int y, bool on = true) {
        if (on) {
            m_properties.insert(std::make_tuple(static_cast<int>(property), x, y));
        } else {
            m_properties.erase(std::make_tuple(static_cast<int>(property), x, y));
        }
    }

    // For the builder of the die. Blocks get consecutive GIDs from 0; a block joins
    // its parent's children after the ones added before it.
    DYGR_BLK_TYPE_INFO* add_block_type(DEV_ELEMENT_ENUM element);
    DEV_GLOBAL_ID add_block(DEV_ELEMENT_ENUM element, int x, int y, int z, const DYGR_PHYS_IMPL_INFO* impl,
                            DEV_GLOBAL_ID parent);
    DYGR_PLACE_BLOCK* edit_place_block(DEV_GLOBAL_ID gid);
    void set_data_loaded() { m_data_loaded = true; }
    void set_data_unloaded() { m_data_loaded = false; }

private:
    // The keys of a block in the two maps by position.
    DYGR_POSITION_KEY position_of(DEV_GLOBAL_ID gid) const;
    DYGR_POSITION_KEY any_type_position_of(DEV_GLOBAL_ID gid) const;

    int m_nx;
    int m_ny;
    bool m_data_loaded = false;
    // By GID; a deque keeps the blocks where they are as more are added, without an
    // allocation each.
    std::deque<DYGR_PLACE_BLOCK, MEM_STL_ALLOCATOR<DYGR_PLACE_BLOCK>> m_blocks;
    // Indexed by element type: callers ask per block for the n-th block of a type, and
    // each answer must cost no search.
    DEV_VECTOR<DEV_GID_VECTOR> m_blocks_by_element;
    // By y * nx + x, ascending GIDs: callers ask per routing element, and a walk over
    // every block each time grows with the square of the die.
    DEV_MAP<long long, DEV_GID_VECTOR> m_blocks_by_xy;
    DYGR_POSITION_MAP m_blocks_by_position;
    // Keyed with the element type and index left 0.
    DYGR_POSITION_MAP m_first_block_by_position;
    DEV_MAP<DEV_ELEMENT_ENUM, DYGR_BLK_TYPE_INFO*> m_block_types;
    DYGR_PLACE_BLOCK_HIERARCHY_INFO* m_hierarchy = nullptr;
    DYGR_CLOCK_REGION_INFO* m_clock_regions = nullptr;
    std::set<std::tuple<int, int, int>, std::less<std::tuple<int, int, int>>,
             MEM_STL_ALLOCATOR<std::tuple<int, int, int>>>
        m_properties;
};
