// Floor-plan regions: each region has an id and one or more polygons on the placement
// grid. The stand-in's polygons are rectangles with inclusive corners.
#pragma once

#include <map>
#include <vector>

#include "host/mem/mem.h"

class PKU_POLYGON {
public:
    PKU_POLYGON(int x0, int y0, int x1, int y1) : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1) {}

    // Whether (x, y) lies inside the polygon or on its border.
    bool is_bounded(int x, int y) const { return x >= m_x0 && x <= m_x1 && y >= m_y0 && y <= m_y1; }

private:
    int m_x0, m_y0, m_x1, m_y1;
};

class PKU_REGION {
public:
    MEM_CLASS_NEW_DELETE(PKU_REGION)

    explicit PKU_REGION(int id) : m_id(id) {}

    int get_id() const { return m_id; }
    int get_num_polygons() const { return static_cast<int>(m_polygons.size()); }
    // Null for an index the region has no polygon of.
    const PKU_POLYGON* get_polygon(int index) const;
    void add_polygon(const PKU_POLYGON& polygon) { m_polygons.push_back(polygon); }

private:
    int m_id;
    std::vector<PKU_POLYGON, MEM_STL_ALLOCATOR<PKU_POLYGON>> m_polygons;
};

class PKU_REGION_MANAGER {
public:
    MEM_CLASS_NEW_DELETE(PKU_REGION_MANAGER)

    // The manager of the regions of a kind (2: the floor plan's logic-lock regions),
    // which the compile installs; null when it has none. The stand-in makes none on
    // request: `create` and `load` are the flow's.
    static PKU_REGION_MANAGER* get_instance(int kind, bool create, bool load);
    // The caller keeps the manager and takes it out again (null) before destroying it.
    static void set_instance(int kind, PKU_REGION_MANAGER* manager);

    PKU_REGION_MANAGER() = default;
    ~PKU_REGION_MANAGER();
    PKU_REGION_MANAGER(const PKU_REGION_MANAGER&) = delete;
    PKU_REGION_MANAGER& operator=(const PKU_REGION_MANAGER&) = delete;

    // Null for an id without region.
    PKU_REGION* get_region_by_id(int id) const;
    // A new region with the next id (from 0).
    PKU_REGION* add_region();

private:
    std::map<int, PKU_REGION*, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, PKU_REGION*>>> m_regions;
};
