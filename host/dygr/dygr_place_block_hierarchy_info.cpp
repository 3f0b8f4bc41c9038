/*
 * Stores the block containment tree as one LINKS record per block GID, holding its parent, first
 * and last child, and next sibling. add_block records blocks in GID order and links each one
 * behind its parent's last child, so children keep the order they were added. The queries follow
 * these links. The type filters read each block's element type from the place information.
 */
#include "host/dygr/dygr_place_block_hierarchy_info.h"

#include "host/dygr/dygr_place_info.h"

const DYGR_PLACE_BLOCK_HIERARCHY_INFO::LINKS* DYGR_PLACE_BLOCK_HIERARCHY_INFO::links(DEV_GLOBAL_ID gid) const {
    // A GID at or past the number of recorded blocks gives null, which each getter turns into -1.
    return gid < m_links.size() ? &m_links[gid] : nullptr;
}

DEV_GLOBAL_ID DYGR_PLACE_BLOCK_HIERARCHY_INFO::get_parent(DEV_GLOBAL_ID gid) const {
    const LINKS* l = links(gid);
    return l == nullptr ? DEV_ILLEGAL_GLOBAL_ID : l->parent;
}

DEV_GLOBAL_ID DYGR_PLACE_BLOCK_HIERARCHY_INFO::get_first_child(DEV_GLOBAL_ID gid) const {
    const LINKS* l = links(gid);
    return l == nullptr ? DEV_ILLEGAL_GLOBAL_ID : l->first_child;
}

DEV_GLOBAL_ID DYGR_PLACE_BLOCK_HIERARCHY_INFO::get_next_sibling(DEV_GLOBAL_ID gid) const {
    const LINKS* l = links(gid);
    return l == nullptr ? DEV_ILLEGAL_GLOBAL_ID : l->next_sibling;
}

DEV_GLOBAL_ID DYGR_PLACE_BLOCK_HIERARCHY_INFO::find_parent(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element) const {
    // Starts at the parent, so the block itself is never matched, and stops after a root, whose
    // parent is -1.
    for (DEV_GLOBAL_ID p = get_parent(gid); p != DEV_ILLEGAL_GLOBAL_ID; p = get_parent(p)) {
        if (m_place_info->get_place_block(p)->get_element_enum() == element) return p;
    }
    return DEV_ILLEGAL_GLOBAL_ID;
}

DEV_GID_VECTOR DYGR_PLACE_BLOCK_HIERARCHY_INFO::get_child_blocks(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element,
                                                                 bool recursive) const {
    DEV_GID_VECTOR out;
    collect_children(gid, element, recursive, out);
    return out;
}

void DYGR_PLACE_BLOCK_HIERARCHY_INFO::collect_children(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element, bool recursive,
                                                       DEV_GID_VECTOR& out) const {
    for (DEV_GLOBAL_ID c = get_first_child(gid); c != DEV_ILLEGAL_GLOBAL_ID; c = get_next_sibling(c)) {
        // DEV_ELEMENT_INVALID matches every type.
        if (element == DEV_ELEMENT_INVALID || m_place_info->get_place_block(c)->get_element_enum() == element) {
            out.push_back(c);
        }
        // Recursing right after the child is considered gives pre-order. It also descends into
        // children whose type did not match, so descendants below a filtered-out block are still
        // found.
        if (recursive) collect_children(c, element, recursive, out);
    }
}

void DYGR_PLACE_BLOCK_HIERARCHY_INFO::add_block(DEV_GLOBAL_ID gid, DEV_GLOBAL_ID parent) {
    // Blocks must arrive in GID order, so a block's LINKS sits at its GID.
    DEV_IE_UNLESS(gid == m_links.size());
    // A parent must already be recorded, which rules out cycles.
    DEV_IE_UNLESS(parent == DEV_ILLEGAL_GLOBAL_ID || parent < gid);
    m_links.push_back(LINKS());
    m_links[gid].parent = parent;
    if (parent == DEV_ILLEGAL_GLOBAL_ID) return;
    LINKS& p = m_links[parent];
    // last_child makes each append constant time. For example, adding 5 and then 7 under 2 sets
    // 2's first_child to 5, 5's next_sibling to 7, and 2's last_child to 7.
    if (p.last_child == DEV_ILLEGAL_GLOBAL_ID) {
        p.first_child = gid;
    } else {
        m_links[p.last_child].next_sibling = gid;
    }
    p.last_child = gid;
}
