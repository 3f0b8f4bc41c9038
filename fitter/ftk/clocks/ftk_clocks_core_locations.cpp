/*
 * Builds the core's clock-region model from the placement database's region lists: one wrapper per
 * region in a list that keeps the global region first, an FPP location with input nodes for each,
 * and the row-clock regions also painted onto an x/y grid. add_all_locations_to_xy sizes that grid
 * from the placement grid, so it must run before create_core_region_locations, whose
 * verify_locations then checks that row-clock regions tile the global region's box. The file also
 * buckets leaf locations by tile, picks a clock-region location's spine-clock input nodes for a
 * route element, and walks routing for the row-clock regions a node reaches.
 */
#include "fitter/ftk/clocks/ftk_clocks_core_locations.h"

#include <climits>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

// Every check of a missing object below returns the empty result after its report, so
// nothing goes on with the null.

FPP_BBOX ftk_clocks_dygr_clock_region_bbox(const DYGR_CLOCK_REGION* region) {
    // Corners are inclusive tile coordinates: bbox_area adds one to each side, so a region from
    // (2,3) to (2,3) covers one tile.
    const std::pair<int, int> lower_left = region->get_lower_left_corner();
    const std::pair<int, int> upper_right = region->get_upper_right_corner();
    return FPP_BBOX(lower_left.first, lower_left.second, upper_right.first, upper_right.second);
}

// Inclusive on all four edges; the element's coordinates are narrowed to short first, so only
// their low 16 bits, read as signed, are compared.
bool ftk_clocks_is_re_in_dygr_clk_region(const DYGR_ROUTE_ELEMENT* re, const DYGR_CLOCK_REGION* region) {
    const int region_min_x = region->get_lower_left_corner().first;
    const int region_min_y = region->get_lower_left_corner().second;
    const int region_max_x = region->get_upper_right_corner().first;
    const int region_max_y = region->get_upper_right_corner().second;
    FTK_IE_UNLESS(region_min_x <= region_max_x);
    FTK_IE_UNLESS(region_min_y <= region_max_y);
    const int x = static_cast<short>(re->get_x());
    const int y = static_cast<short>(re->get_y());
    return x >= region_min_x && x <= region_max_x && y >= region_min_y && y <= region_max_y;
}

void ftk_clocks_get_sideclk_clk_region_name(std::string* result, const FPP_LOCATION* qclk_region1,
                                            const FPP_LOCATION* qclk_region2) {
    if (result == NULL) {
        FTK_IE("result != NULL");
        return;
    }
    if (qclk_region1 == NULL) {
        FTK_IE("qclk_region1 != NULL");
        return;
    }
    if (qclk_region2 == NULL) {
        FTK_IE("qclk_region2 != NULL");
        return;
    }
    // Ordering by id makes the name independent of argument order: A with id 7 and B with id 3
    // give SIDECLK~B~A either way. Equal ids are reported but still named.
    if (qclk_region1->id() > qclk_region2->id()) std::swap(qclk_region1, qclk_region2);
    FTK_IE_UNLESS(qclk_region1->id() < qclk_region2->id());
    *result = stl_sprintf("SIDECLK~%s~%s", qclk_region1->cname(), qclk_region2->cname());
}

void FTK_CLOCKS_CLK_REGION_WRAPPER::set_location(FPP_LOCATION* loc) {
    // A null location is reported and leaves the wrapper unbound, which verify_locations reports
    // later.
    FTK_IE_UNLESS(this->m_location == NULL);
    if (loc == NULL) {
        FTK_IE("loc != NULL");
        return;
    }
    m_location = loc;
}

void FTK_CLOCKS_CLK_REGION_WRAPPER::add_sub_clk_region_wrapper(FTK_CLOCKS_CLK_REGION_WRAPPER* other_region) {
    if (other_region == NULL) {
        FTK_IE("other_region != NULL");
        return;
    }
    // Only composite wrappers, which have no placement region of their own, gather sub-regions.
    FTK_IE_UNLESS(this->m_dygr_clk_region == NULL);
    m_sub_clk_regions.push_back(other_region);
}

FPP_BBOX FTK_CLOCKS_CLK_REGION_WRAPPER::bbox() const {
    // A leaf takes its placement region's box; a composite needs at least two sub-regions and
    // takes the smallest box holding them all, which may cover tiles none of them holds.
    if (m_dygr_clk_region != NULL) return ftk_clocks_dygr_clock_region_bbox(m_dygr_clk_region);
    if (!(this->m_sub_clk_regions.size() > 1)) {
        FTK_IE("this->m_sub_clk_regions.size() > 1");
        return FPP_BBOX();
    }
    // Seeding with the first sub-box means the loop meets it twice, which leaves the union
    // unchanged.
    FPP_BBOX box = m_sub_clk_regions.front()->bbox();
    for (const FTK_CLOCKS_CLK_REGION_WRAPPER* sub_region : m_sub_clk_regions) {
        const FPP_BBOX sub_box = sub_region->bbox();
        box = FPP_BBOX(fpp_2d_min(box.lower_left(), sub_box.lower_left()),
                       fpp_2d_max(box.upper_right(), sub_box.upper_right()));
    }
    return box;
}

int FTK_CLOCKS_CLK_REGION_WRAPPER::bbox_area() const {
    const FPP_BBOX box = bbox();
    // A box from (0,0) to (3,1) gives 4 * 2 = 8 tiles.
    return (box.x1() - box.x0() + 1) * (box.y1() - box.y0() + 1);
}

bool FTK_CLOCKS_CLK_REGION_WRAPPER::is_re_in_region(const DYGR_ROUTE_ELEMENT* re) const {
    // Unlike bbox, a composite tests each sub-region, so a point in the gap between them is
    // outside.
    if (m_dygr_clk_region != NULL) return ftk_clocks_is_re_in_dygr_clk_region(re, m_dygr_clk_region);
    if (!(this->m_sub_clk_regions.size() > 1)) {
        FTK_IE("this->m_sub_clk_regions.size() > 1");
        return false;
    }
    for (const FTK_CLOCKS_CLK_REGION_WRAPPER* sub_region : m_sub_clk_regions) {
        if (sub_region->is_re_in_region(re)) return true;
    }
    return false;
}

std::string FTK_CLOCKS_CLK_REGION_WRAPPER::debug_string() const {
    std::string result;
    // A leaf is named after its box, e.g. CLK_REGION_X0Y0_TO_X3Y1; a composite must be a SIDECLK
    // of exactly two sub-regions and uses their locations' names, so without those locations the
    // result stays empty.
    if (m_dygr_clk_region != NULL) {
        const FPP_BBOX box = bbox();
        return stl_sprintf("CLK_REGION_X%dY%d_TO_X%dY%d", box.x0(), box.y0(), box.x1(), box.y1());
    }
    FTK_IE_UNLESS(this->m_sub_clk_regions.size() == 2);
    const FPP_SYMBOL SIDECLK = FPP_SYMBOL::lookup("SIDECLK");
    FTK_IE_UNLESS(SIDECLK != FPP_NULL);
    FTK_IE_UNLESS(this->m_clk_region_type == SIDECLK);
    ftk_clocks_get_sideclk_clk_region_name(&result, m_sub_clk_regions[0]->m_location,
                                           m_sub_clk_regions[1]->m_location);
    return result;
}

void FTK_CLOCKS_CLK_REGION_WRAPPER::verify() const {
    FTK_IE_UNLESS(this->m_clk_region_type != FPP_NULL);
    // A wrapper is either a leaf with a placement region and no sub-regions, or a composite with
    // sub-regions.
    if (m_dygr_clk_region != NULL) {
        FTK_IE_UNLESS(this->m_sub_clk_regions.empty());
    } else {
        FTK_IE_UNLESS(!this->m_sub_clk_regions.empty());
    }
    FTK_IE_UNLESS(this->m_location != NULL);
    FTK_IE_UNLESS(this->bbox_area() > 0);
}

// The wrapper list owns its wrappers and deletes them all here.
FTK_CLOCKS_CORE_LOCATIONS::~FTK_CLOCKS_CORE_LOCATIONS() { mem_stl_delete_all_pointers(m_clk_region_wrappers); }

void FTK_CLOCKS_CORE_LOCATIONS::set_xy_limits(int nx, int ny) {
    // Sized once, a second call is reported; a null cell means no row-clock region covers that
    // tile yet.
    FTK_IE_UNLESS(this->m_xy_to_rowclk_wrapper.empty());
    m_xy_to_rowclk_wrapper.assign(static_cast<size_t>(nx), FTK_WRAPPER_VECTOR(static_cast<size_t>(ny), nullptr));
}

void FTK_CLOCKS_CORE_LOCATIONS::initialize_core_regions(FPP_SYMBOL clk_region_type,
                                                        const DYGR_CLOCK_REGION_LIST& regions) {
    // Each wrapper is given the address of its list element, so the list has to outlive the
    // wrappers unchanged.
    for (const DYGR_CLOCK_REGION& region : regions) create_clk_region_wrapper(clk_region_type, &region);
}

FTK_CLOCKS_CLK_REGION_WRAPPER* FTK_CLOCKS_CORE_LOCATIONS::create_clk_region_wrapper(
    FPP_SYMBOL clk_region_type, const DYGR_CLOCK_REGION* region) {
    const FPP_SYMBOL GCLK = FPP_SYMBOL::lookup("GCLK");
    FTK_IE_UNLESS(GCLK != FPP_NULL);
    const FPP_SYMBOL SIDECLK = FPP_SYMBOL::lookup("SIDECLK");
    FTK_IE_UNLESS(SIDECLK != FPP_NULL);
    // Checked before the wrapper exists, so that a report leaves nothing unowned.
    if (m_clk_region_wrappers.empty()) {
        FTK_IE_UNLESS_TEXT(clk_region_type == GCLK, "region_wrapper->clk_region_type() == GCLK");
    }
    // The list keeps GCLK first, then every SIDECLK together, then the rest: other types are
    // appended, and a SIDECLK goes before the first wrapper after that run, so with GCLK, SIDECLK,
    // QCLK a new SIDECLK lands before QCLK.
    FTK_WRAPPER_VECTOR::iterator iter = m_clk_region_wrappers.end();
    if (clk_region_type == SIDECLK) {
        FTK_IE_UNLESS(this->get_gclk_region_wrapper() != NULL);
        iter = m_clk_region_wrappers.begin();
        FTK_IE_UNLESS((*iter)->clk_region_type() == GCLK);
        for (++iter; iter != m_clk_region_wrappers.end() && (*iter)->clk_region_type() == SIDECLK; ++iter) {
        }
    }

    FTK_CLOCKS_CLK_REGION_WRAPPER* region_wrapper = new FTK_CLOCKS_CLK_REGION_WRAPPER(clk_region_type, region);
    if (clk_region_type == SIDECLK && iter != m_clk_region_wrappers.end()) {
        m_clk_region_wrappers.insert(iter, region_wrapper);
    } else {
        m_clk_region_wrappers.push_back(region_wrapper);
        // A SIDECLK with nothing after the run is still appended, so it stays owned, and is then
        // reported.
        FTK_IE_UNLESS_TEXT(clk_region_type != SIDECLK, "iter != this->m_clk_region_wrappers.end()");
    }

    const FPP_SYMBOL ROWCLK_REGION = FPP_SYMBOL::lookup("ROWCLK_REGION");
    FTK_IE_UNLESS(ROWCLK_REGION != FPP_NULL);
    // Only row-clock wrappers go on the grid, which must already be sized, or the width check in
    // add_clk_region_to_zone reports.
    if (region_wrapper->clk_region_type() == ROWCLK_REGION) {
        add_clk_region_to_zone(region, region_wrapper, &m_xy_to_rowclk_wrapper);
    }
    return region_wrapper;
}

void FTK_CLOCKS_CORE_LOCATIONS::add_clk_region_to_zone(const DYGR_CLOCK_REGION* region,
                                                       FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper,
                                                       FTK_WRAPPER_GRID* zone) {
    if (region == NULL) {
        FTK_IE("region != NULL");
        return;
    }
    // Every tile of the inclusive rectangle gets the wrapper; an overlap is reported and the later
    // wrapper overwrites the earlier one.
    const std::pair<int, int> lower_left = region->get_lower_left_corner();
    const std::pair<int, int> upper_right = region->get_upper_right_corner();
    FTK_IE_UNLESS(lower_left.first <= upper_right.first);
    FTK_IE_UNLESS(lower_left.second <= upper_right.second);
    FTK_IE_UNLESS(static_cast<int>(zone->size()) > upper_right.first);
    // Rows past the grid are reported once the cells inside it are marked.
    bool past_the_rows = false;
    for (int x = lower_left.first; x <= upper_right.first; ++x) {
        FTK_WRAPPER_VECTOR& column = (*zone)[static_cast<size_t>(x)];
        for (int y = lower_left.second; y <= upper_right.second; ++y) {
            // A row past the column's end stops that column only; later columns are still marked.
            if (y >= static_cast<int>(column.size())) {
                past_the_rows = true;
                break;
            }
            FTK_CLOCKS_CLK_REGION_WRAPPER* existing = column[static_cast<size_t>(y)];
            if (existing != NULL) {
                const std::string text =
                    stl_sprintf("Found overlapping clock regions of type %s at (%d, %d): %s and %s",
                                wrapper->clk_region_type().cname(), x, y, existing->debug_string().c_str(),
                                wrapper->debug_string().c_str());
                FTK_IE(text.c_str());
            }
            column[static_cast<size_t>(y)] = wrapper;
            // Only m_xy_to_rowclk_wrapper is passed in as the zone, so the lookup must return the
            // wrapper just written.
            FTK_IE_UNLESS(this->rowclk_region_for_xy(x, y) == wrapper);
        }
    }
    FTK_IE_UNLESS_TEXT(!past_the_rows, "static_cast<int>((*zone)[x].size()) > upper_right.second");
}

FTK_CLOCKS_CLK_REGION_WRAPPER* FTK_CLOCKS_CORE_LOCATIONS::find_clk_region_wrapper_for_location(
    const FPP_LOCATION* location) const {
    // Linear search by location pointer; null when no wrapper has that location.
    for (FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper : m_clk_region_wrappers) {
        if (wrapper->m_location == location) return wrapper;
    }
    return NULL;
}

void FTK_CLOCKS_CORE_LOCATIONS::verify_locations() const {
    const FPP_SYMBOL ROWCLK_REGION = FPP_SYMBOL::lookup("ROWCLK_REGION");
    FTK_IE_UNLESS(ROWCLK_REGION != FPP_NULL);
    for (const FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper : m_clk_region_wrappers) {
        const FPP_LOCATION* clk_region = wrapper->m_location;
        // Returns at the first wrapper without a location, leaving later wrappers unchecked.
        if (clk_region == NULL) {
            const std::string text = stl_sprintf("Missing CLK_REGION location for %s", wrapper->debug_string().c_str());
            FTK_IE(text.c_str());
            return;
        }
        wrapper->verify();
        // A row-clock location must carry only the one IPORT_ROWCLK node made for it.
        if (clk_region->has_type(ROWCLK_REGION)) FTK_IE_UNLESS(clk_region->rr_nodes().size() == 1);
    }
    verify_zones(m_xy_to_rowclk_wrapper);
}

void FTK_CLOCKS_CORE_LOCATIONS::verify_zones(const FTK_WRAPPER_GRID& zones) const {
    const FPP_SYMBOL GCLK = FPP_SYMBOL::lookup("GCLK");
    FTK_IE_UNLESS(GCLK != FPP_NULL);
    const FTK_CLOCKS_CLK_REGION_WRAPPER* gclk_wrapper = get_gclk_region_wrapper();
    if (gclk_wrapper == NULL) {
        FTK_IE("gclk_wrapper != NULL");
        return;
    }
    FTK_IE_UNLESS(gclk_wrapper->clk_region_type() == GCLK);
    // The grid must match the global region: its box starts at (0,0) and the grid is x1 + 1 by y1
    // + 1, so a box to (9,7) needs a 10 by 8 grid with a row-clock region on every tile but (0,0),
    // (0,7), (9,0) and (9,7).
    const FPP_BBOX gclk_bbox = gclk_wrapper->bbox();
    FTK_IE_UNLESS(gclk_bbox.x0() == 0);
    FTK_IE_UNLESS(gclk_bbox.y0() == 0);
    FTK_IE_UNLESS(!zones.empty());
    FTK_IE_UNLESS(static_cast<int>(zones.size()) == gclk_bbox.x1() + 1);
    for (int x = 0; x < static_cast<int>(zones.size()); ++x) {
        const FTK_WRAPPER_VECTOR& zones_1d = zones[static_cast<size_t>(x)];
        FTK_IE_UNLESS(static_cast<int>(zones_1d.size()) == gclk_bbox.y1() + 1);
        for (int y = 0; y < static_cast<int>(zones_1d.size()); ++y) {
            if (zones_1d[static_cast<size_t>(y)] != NULL) continue;
            const bool corner = (x == 0 || x == gclk_bbox.x1()) && (y == 0 || y == gclk_bbox.y1());
            if (corner) continue;
            const std::string text = stl_sprintf("(%d, %d) is missing a ROWCLK_REGION!", x, y);
            FTK_IE(text.c_str());
        }
    }
}

void FTK_CLOCKS_XY_TO_LOCATIONS::set_xy_limits(int nx, int ny) {
    FTK_IE_UNLESS(this->m_xy_to_locations.empty());
    // One list per tile, since several locations can share a tile's coordinates.
    m_xy_to_locations.assign(static_cast<size_t>(nx), FTK_LOCATION_COLUMN(static_cast<size_t>(ny)));
}

void FTK_CLOCKS_XY_TO_LOCATIONS::add_location_to_xy(FPP_LOCATION* location) {
    FTK_IE_UNLESS(static_cast<int>(this->m_xy_to_locations.size()) > location->x());
    FTK_IE_UNLESS(static_cast<int>(this->m_xy_to_locations[location->x()].size()) > location->y());
    m_xy_to_locations[static_cast<size_t>(location->x())][static_cast<size_t>(location->y())].push_back(location);
}

void FTK_MODULE_CLOCKS::add_all_locations_to_xy(FTK_CLOCKS_XY_TO_LOCATIONS* xy) {
    if (m_core_locations == NULL) {
        FTK_IE("m_core_locations != NULL");
        return;
    }
    const int nx = m_place_info->get_nx();
    const int ny = m_place_info->get_ny();
    // Both grids take the placement grid's size, which verify_zones later requires to match the
    // GCLK box.
    m_core_locations->set_xy_limits(nx, ny);
    xy->set_xy_limits(nx, ny);
    // Only leaf locations with non-negative coordinates and payload are bucketed; parents and
    // off-grid locations are skipped.
    for (FPP_LOCATION* location : m_fpp_device->locations(FPP_NULL)) {
        if (location->x() < 0 || location->y() < 0) continue;
        if (!location->children().empty()) continue;
        if (location->payload() < 0) continue;
        xy->add_location_to_xy(location);
    }
}

void FTK_MODULE_CLOCKS::create_core_region_locations() {
    const DYGR_CLOCK_REGION_INFO* clk_region_info = m_place_info->get_clock_region_info();
    if (clk_region_info == NULL) {
        FTK_IE("clk_region_info != NULL");
        return;
    }
    if (m_core_locations == NULL) {
        FTK_IE("m_core_locations != NULL");
        return;
    }
    // GCLK goes first, as create_clk_region_wrapper requires of the first wrapper.
    m_core_locations->initialize_core_regions(
        GCLK, clk_region_info->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_GLOBAL));
    m_core_locations->initialize_core_regions(
        QCLK, clk_region_info->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_QUADRANT));
    m_core_locations->initialize_core_regions(
        PCLK, clk_region_info->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_PERIPHERY_CLOCK));
    m_core_locations->initialize_core_regions(
        ROWCLK_REGION, clk_region_info->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_ROW_CLOCK));
    // Locations are made only after every wrapper exists, then the whole set is verified.
    for (FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper : m_core_locations->m_clk_region_wrappers) {
        create_location_for_clk_region(wrapper);
    }
    m_core_locations->verify_locations();
}

void FTK_MODULE_CLOCKS::create_location_for_clk_region(FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper) {
    FPP_LOCATION* location = NULL;
    if (wrapper->clk_region_type() == ROWCLK_REGION) {
        location = create_location(ROWCLK_REGION, wrapper->debug_string(), false);
        FPP_RR_NODE* rr_node = FPP_RR_NODE::create(location, IPORT_ROWCLK);
        // On a null node the wrapper is left without a location, which verify_locations reports.
        if (rr_node == NULL) {
            FTK_IE("rr_node != NULL");
            return;
        }
        rr_node->set_capacity(INT_MAX);
    } else {
        // Other types get a CLK_REGION location with an AUTOCLK constant and a not-type constant
        // for every preference type but the wrapper's own; a type missing from
        // AUTO_CLOCK_PREFERENCES is reported.
        location = create_location(CLK_REGION, wrapper->debug_string(), false);
        location->add_resource(FPP_RESOURCE::create_constant(AUTOCLK, FPP_NULL, 1), true);
        bool found_clk_type = false;
        for (const FPP_SYMBOL& clock_type : AUTO_CLOCK_PREFERENCES) {
            if (clock_type == wrapper->clk_region_type()) {
                found_clk_type = true;
            } else {
                location->add_resource(FPP_RESOURCE::create_constant(get_not_clock_type(clock_type), FPP_NULL, 1),
                                       true);
            }
        }
        FTK_IE_UNLESS(found_clk_type);
        // Every such location gets as many REGIONCLK input nodes as GCLK has spine regions,
        // whatever its own type.
        const int num_sclk_regions = get_num_sclk_regions_for_clock_type(GCLK);
        for (int i = 0; i < num_sclk_regions; ++i) {
            FPP_RR_NODE* rr_node = FPP_RR_NODE::create(location, IPORT_REGIONCLK[static_cast<size_t>(i)]);
            rr_node->set_capacity(INT_MAX);
        }
    }
    wrapper->set_location(location);
    // For a composite the box is the union of its sub-regions.
    location->set_bbox(wrapper->bbox());
}

void FTK_MODULE_CLOCKS::get_clk_region_iports(DEV_GLOBAL_ID gid, const FPP_LOCATION* clk_region_location,
                                              FPP_SYMBOL clock_type, FTK_RR_NODE_VECTOR* iports) const {
    FTK_IE_UNLESS(clk_region_location->type() == CLK_REGION);
    const DYGR_ROUTE_ELEMENT* re = m_die_info->get_route_info()->get_route_element(gid);
    if (re == NULL) {
        FTK_IE("re != NULL");
        return;
    }
    const DYGR_CLOCK_REGION_LIST& sclk_regions =
        m_place_info->get_clock_region_info()->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_SPINE_CLOCK);
    const int num_sclk_regions = get_num_sclk_regions_for_clock_type(GCLK);
    const int port_step = get_num_sclk_regions_for_clock_type(clock_type);
    // A step of 0 (fewer than four spine regions for QCLK) would never leave the loop.
    FTK_IE_UNLESS(port_step > 0);
    const FPP_BBOX location_bbox = clk_region_location->bbox();
    // Spine regions wholly inside the location's box are counted in list order; the one holding
    // the element gives the first port, then every port_step-th port below the GCLK count follows.
    // With 8 for GCLK, a step of 4 and the third contained region, ports 2 and 6 are appended.
    int input_idx = -1;
    for (const DYGR_CLOCK_REGION& sclk_region : sclk_regions) {
        if (!location_bbox.contains(ftk_clocks_dygr_clock_region_bbox(&sclk_region))) continue;
        ++input_idx;
        if (!ftk_clocks_is_re_in_dygr_clk_region(re, &sclk_region)) continue;
        FTK_IE_UNLESS(input_idx >= 0);
        for (; input_idx < num_sclk_regions; input_idx += port_step) {
            FPP_RR_NODE* iport = clk_region_location->rr_node(IPORT_REGIONCLK[static_cast<size_t>(input_idx)]);
            // Ports the location lacks are skipped; iports is appended to, not cleared.
            if (iport != NULL) iports->push_back(iport);
        }
        return;
    }
    // Reached only when no contained spine region holds the element; nothing is added.
    const std::string text = stl_sprintf("Cannot find SCLK region for RE at (%d %d)", re->get_x(), re->get_y());
    FTK_IE(text.c_str());
}

void FTK_MODULE_CLOCKS::get_rowclk_regions_downstream(FTK_LOCATION_SET* rowclk_regions, FPP_RR_NODE* rr_node,
                                                      YTL_BOOL_VECTOR* visited) const {
    // A node stays marked for the whole walk: reconvergent paths are walked once, and
    // what lies below a node does not depend on the path to it.
    if (visited->test(rr_node->id())) return;
    (*visited)[rr_node->id()] = true;
    const FPP_LOCATION* location = rr_node->location();
    // A row-clock region ends the path: its location is collected and no node past it is walked
    // from here.
    if (location != NULL && location->has_type(ROWCLK_REGION)) {
        rowclk_regions->insert(rr_node->location());
        return;
    }
    // Depth-first recursion; visited must already have an entry for every node id reached.
    for (FPP_RR_NODE* fanout : rr_node->fanout()) get_rowclk_regions_downstream(rowclk_regions, fanout, visited);
}
