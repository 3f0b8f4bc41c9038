// Block types of a die: for each element type, the physical implementations its
// blocks may have, each with its list of ports.
#pragma once

#include "host/dygr/dygr_blk_port_info.h"

class DYGR_PHYS_IMPL_INFO {
public:
    MEM_CLASS_NEW_DELETE(DYGR_PHYS_IMPL_INFO)

    DYGR_PHYS_IMPL_INFO(DEV_ELEMENT_ENUM element, DEV_PHYS_IMPL_ENUM impl, int id,
                        const DYGR_BLK_PORT_INFO_VECTOR& ports)
        : m_element(element), m_impl(impl), m_id(id), m_ports(ports) {}

    DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }
    DEV_PHYS_IMPL_ENUM get_phys_impl() const { return m_impl; }
    // Tells the implementations of one element type apart.
    int get_id() const { return m_id; }
    const DYGR_BLK_PORT_INFO_VECTOR& get_port_list() const { return m_ports; }

private:
    DEV_ELEMENT_ENUM m_element;
    DEV_PHYS_IMPL_ENUM m_impl;
    int m_id;
    DYGR_BLK_PORT_INFO_VECTOR m_ports;
};

using DYGR_PHYS_IMPL_INFO_VECTOR = DEV_VECTOR<DYGR_PHYS_IMPL_INFO*>;

// The hierarchy level of the LAB block type, whose children are its logic cells.
constexpr int DYGR_HIERARCHY_LEVEL_LAB = 4;

class DYGR_BLK_TYPE_INFO {
public:
    MEM_CLASS_NEW_DELETE(DYGR_BLK_TYPE_INFO)

    explicit DYGR_BLK_TYPE_INFO(DEV_ELEMENT_ENUM element) : m_element(element) {}
    ~DYGR_BLK_TYPE_INFO() { mem_stl_delete_all_pointers(m_impls); }
    DYGR_BLK_TYPE_INFO(const DYGR_BLK_TYPE_INFO&) = delete;
    DYGR_BLK_TYPE_INFO& operator=(const DYGR_BLK_TYPE_INFO&) = delete;

    DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }
    const DYGR_PHYS_IMPL_INFO_VECTOR& get_physical_implementation_list() const { return m_impls; }
    // 0 for a leaf block type; a type whose blocks contain others has the level of
    // its place in the die's hierarchy.
    int get_hierarchy_level() const { return m_hierarchy_level; }
    void set_hierarchy_level(int level) { m_hierarchy_level = level; }

    // For the builder of the die; the new implementation's id is its list position.
    DYGR_PHYS_IMPL_INFO* add_physical_implementation(DEV_PHYS_IMPL_ENUM impl, const DYGR_BLK_PORT_INFO_VECTOR& ports) {
        m_impls.push_back(new DYGR_PHYS_IMPL_INFO(m_element, impl, static_cast<int>(m_impls.size()), ports));
        return m_impls.back();
    }

private:
    DEV_ELEMENT_ENUM m_element;
    DYGR_PHYS_IMPL_INFO_VECTOR m_impls;
    int m_hierarchy_level = 0;
};
