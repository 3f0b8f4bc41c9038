// Which blocks of a die contain which: a composite block's children in sibling order.
#pragma once

#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"

class DYGR_PLACE_INFO;

class DYGR_PLACE_BLOCK_HIERARCHY_INFO {
public:
    MEM_CLASS_NEW_DELETE(DYGR_PLACE_BLOCK_HIERARCHY_INFO)

    explicit DYGR_PLACE_BLOCK_HIERARCHY_INFO(const DYGR_PLACE_INFO* place_info) : m_place_info(place_info) {}

    // Each is -1 when there is none, and for a GID that is not a block.
    DEV_GLOBAL_ID get_parent(DEV_GLOBAL_ID gid) const;
    DEV_GLOBAL_ID get_first_child(DEV_GLOBAL_ID gid) const;
    DEV_GLOBAL_ID get_next_sibling(DEV_GLOBAL_ID gid) const;
    // The nearest ancestor of the block (the block itself excluded) of that element type.
    DEV_GLOBAL_ID find_parent(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element) const;
    // The children of that element type in sibling order (any type for
    // DEV_ELEMENT_INVALID); with `recursive`, all descendants in pre-order.
    DEV_GID_VECTOR get_child_blocks(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element, bool recursive) const;

    // For the builder: records a new block, the last child of `parent` (-1 for none).
    void add_block(DEV_GLOBAL_ID gid, DEV_GLOBAL_ID parent);

private:
    struct LINKS {
        DEV_GLOBAL_ID parent = DEV_ILLEGAL_GLOBAL_ID;
        DEV_GLOBAL_ID first_child = DEV_ILLEGAL_GLOBAL_ID;
        DEV_GLOBAL_ID last_child = DEV_ILLEGAL_GLOBAL_ID;
        DEV_GLOBAL_ID next_sibling = DEV_ILLEGAL_GLOBAL_ID;
    };

    const LINKS* links(DEV_GLOBAL_ID gid) const;
    void collect_children(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element, bool recursive, DEV_GID_VECTOR& out) const;

    const DYGR_PLACE_INFO* m_place_info;
    DEV_VECTOR<LINKS> m_links;
};
