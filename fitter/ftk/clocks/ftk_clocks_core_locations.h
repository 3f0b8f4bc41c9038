// The core's clock-region model: one wrapper per device clock region (or pair of
// regional regions) with its clock type and its periphery location, the row-clock
// region of every grid cell, and the periphery device's leaf locations by grid cell.
#pragma once

#include <string>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/mem/mem.h"

class DYGR_ROUTE_ELEMENT;

class FTK_CLOCKS_CLK_REGION_WRAPPER {
public:
    MEM_CLASS_NEW_DELETE(FTK_CLOCKS_CLK_REGION_WRAPPER)

    using FTK_WRAPPER_VECTOR =
        std::vector<FTK_CLOCKS_CLK_REGION_WRAPPER*, MEM_STL_ALLOCATOR<FTK_CLOCKS_CLK_REGION_WRAPPER*> >;

    // A null region makes a composite, whose sub-regions are added afterwards.
    FTK_CLOCKS_CLK_REGION_WRAPPER(FPP_SYMBOL clk_region_type, const DYGR_CLOCK_REGION* dygr_clk_region)
        : m_clk_region_type(clk_region_type), m_dygr_clk_region(dygr_clk_region), m_location(nullptr) {}
    FTK_CLOCKS_CLK_REGION_WRAPPER(const FTK_CLOCKS_CLK_REGION_WRAPPER&) = delete;
    FTK_CLOCKS_CLK_REGION_WRAPPER& operator=(const FTK_CLOCKS_CLK_REGION_WRAPPER&) = delete;

    void set_location(FPP_LOCATION* loc);
    void add_sub_clk_region_wrapper(FTK_CLOCKS_CLK_REGION_WRAPPER* other_region);
    // A composite's box is the union of its sub-regions' boxes.
    FPP_BBOX bbox() const;
    int bbox_area() const;
    bool is_re_in_region(const DYGR_ROUTE_ELEMENT* re) const;
    std::string debug_string() const;
    void verify() const;
    FPP_SYMBOL clk_region_type() const { return m_clk_region_type; }

    FPP_SYMBOL m_clk_region_type;
    // Null for a composite; the host's region list outlives the wrapper.
    const DYGR_CLOCK_REGION* m_dygr_clk_region;
    // Wrappers of the same list; not owned.
    FTK_WRAPPER_VECTOR m_sub_clk_regions;
    FPP_LOCATION* m_location;
};

// Wrappers without a location come first.
struct FTK_LESS_PTR_BY_LOCATION_ID {
    bool operator()(const FTK_CLOCKS_CLK_REGION_WRAPPER* a, const FTK_CLOCKS_CLK_REGION_WRAPPER* b) const {
        const int ida = a->m_location != nullptr ? a->m_location->id() : -1;
        const int idb = b->m_location != nullptr ? b->m_location->id() : -1;
        return ida < idb;
    }
};

class FTK_CLOCKS_CORE_LOCATIONS {
public:
    MEM_CLASS_NEW_DELETE(FTK_CLOCKS_CORE_LOCATIONS)

    using FTK_WRAPPER_VECTOR = FTK_CLOCKS_CLK_REGION_WRAPPER::FTK_WRAPPER_VECTOR;
    // Column x, then row y.
    using FTK_WRAPPER_GRID = std::vector<FTK_WRAPPER_VECTOR, MEM_STL_ALLOCATOR<FTK_WRAPPER_VECTOR> >;

    FTK_CLOCKS_CORE_LOCATIONS() = default;
    ~FTK_CLOCKS_CORE_LOCATIONS();
    FTK_CLOCKS_CORE_LOCATIONS(const FTK_CLOCKS_CORE_LOCATIONS&) = delete;
    FTK_CLOCKS_CORE_LOCATIONS& operator=(const FTK_CLOCKS_CORE_LOCATIONS&) = delete;

    void set_xy_limits(int nx, int ny);
    void initialize_core_regions(FPP_SYMBOL clk_region_type, const DYGR_CLOCK_REGION_LIST& regions);
    // GCLK first, then the side clocks in creation order, then the others in creation
    // order.
    FTK_CLOCKS_CLK_REGION_WRAPPER* create_clk_region_wrapper(FPP_SYMBOL clk_region_type,
                                                             const DYGR_CLOCK_REGION* region);
    void add_clk_region_to_zone(const DYGR_CLOCK_REGION* region, FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper,
                                FTK_WRAPPER_GRID* zone);
    FTK_CLOCKS_CLK_REGION_WRAPPER* find_clk_region_wrapper_for_location(const FPP_LOCATION* location) const;
    void verify_locations() const;
    // Only the four corner cells may lack a row-clock region.
    void verify_zones(const FTK_WRAPPER_GRID& zones) const;
    FTK_CLOCKS_CLK_REGION_WRAPPER* get_gclk_region_wrapper() const {
        return m_clk_region_wrappers.empty() ? nullptr : m_clk_region_wrappers.front();
    }
    // Null off the grid, and before the grid is sized.
    FTK_CLOCKS_CLK_REGION_WRAPPER* rowclk_region_for_xy(int x, int y) const {
        if (x < 0 || y < 0 || static_cast<size_t>(x) >= m_xy_to_rowclk_wrapper.size()) return nullptr;
        const auto& column = m_xy_to_rowclk_wrapper[static_cast<size_t>(x)];
        return static_cast<size_t>(y) < column.size() ? column[static_cast<size_t>(y)] : nullptr;
    }

    FTK_WRAPPER_VECTOR m_clk_region_wrappers;
    FTK_WRAPPER_GRID m_xy_to_rowclk_wrapper;
};

class FTK_CLOCKS_XY_TO_LOCATIONS {
public:
    using FTK_LOCATION_VECTOR = std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> >;
    using FTK_LOCATION_COLUMN = std::vector<FTK_LOCATION_VECTOR, MEM_STL_ALLOCATOR<FTK_LOCATION_VECTOR> >;
    using FTK_LOCATION_GRID = std::vector<FTK_LOCATION_COLUMN, MEM_STL_ALLOCATOR<FTK_LOCATION_COLUMN> >;

    void set_xy_limits(int nx, int ny);
    void add_location_to_xy(FPP_LOCATION* location);

    // Column x, then row y; each cell's locations in the order added.
    FTK_LOCATION_GRID m_xy_to_locations;
};

FPP_BBOX ftk_clocks_dygr_clock_region_bbox(const DYGR_CLOCK_REGION* region);
bool ftk_clocks_is_re_in_dygr_clk_region(const DYGR_ROUTE_ELEMENT* re, const DYGR_CLOCK_REGION* region);
// "SIDECLK~<name>~<name>", the location with the smaller id first.
void ftk_clocks_get_sideclk_clk_region_name(std::string* result, const FPP_LOCATION* qclk_region1,
                                            const FPP_LOCATION* qclk_region2);
