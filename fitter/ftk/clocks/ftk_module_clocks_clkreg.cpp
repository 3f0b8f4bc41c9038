// Spine-clock reservations of the atoms the core placer places: links from their clock
// drivers to row-clock region cells, to the global region cell, or to clock-region cells
// that the placer places and that confine the atoms afterwards.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_part_manager.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_region_constraint.h"

namespace {

// What the user's assignments lock an atom to: a location or a box of the floor plan.
constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING = FMAIN_USER_ASSIGNMENT_SOURCE;

// The atom's locked constraint from the user's assignments; false without one.
bool ftk_clocks_assignment_constraint(const CDB_ATOM_NODE* atom, FMAIN_LOCKED_CONSTRAINT* locked) {
    // Only the part of the atom's location constraint that comes from the user-assignment source
    // is read, so constraints from any other source make this return false.
    const FMAIN_LOCATION_CONSTRAINT& constraint =
        FITCC_ENV::s_env->get_design()->get_atom_location_constraint(static_cast<int>(atom->get_id()));
    return constraint.get_locked_constraint(*locked, CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING);
}

// A box is usable only when is_valid holds and fpp_2d_min of its two corners gives back its
// lower-left corner; the containment and overlap tests below reject any box that fails this.
bool ftk_clocks_box_usable(const FPP_BBOX& box) {
    return box.is_valid() && fpp_2d_min(box.lower_left(), box.upper_right()) == box.lower_left();
}

// The corner ordering used by the containment and overlap tests: a is lower-or-equal when
// fpp_2d_min(a, b) returns a.
bool ftk_clocks_lower_or_equal(const FPP_2D& a, const FPP_2D& b) { return fpp_2d_min(a, b) == a; }

// Links with an empty symbol list and adds nothing when the same link already exists, so the same
// driver and port pair can be linked more than once.
void ftk_clocks_link(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port) {
    FPP_LINK::create_unless_exists(src, src_port, dst, dst_port, std::vector<FPP_SYMBOL>());
}

}  // namespace

// There is a single global region cell, and a second call fails the check. Its three count-1
// requirements are NOT_SIDECLK, NOT_QCLK and NOT_PCLK, and reserve_sclks_for_constraint links
// spine-clock ports onto this cell.
void FTK_MODULE_CLOCKS::create_gclk_region_cell() {
    FTK_IE_UNLESS(this->m_gclk_region_cell == NULL);
    m_gclk_region_cell = create_cell(CLK_REGION, std::string("fixed_clk_region"));
    for (FPP_SYMBOL requirement : {NOT_SIDECLK, NOT_QCLK, NOT_PCLK}) {
        m_gclk_region_cell->add_requirement(FPP_REQUIREMENT(requirement, FPP_NULL, 1, 0));
    }
}

// Core atoms always count as constrained. Any other atom counts only when it has an FPP cell, is
// not pinned to an exact location by user assignments, and has an FTK_MODULE owner whose
// lock_placed_cells returns false for the cell. Every other case gives false, and the caller then
// records the atom as unconstrained.
bool FTK_MODULE_CLOCKS::is_clk_region_constrained(const CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(atom != NULL);
    if (ftk_clocks_atom_is_in_core(atom)) return true;
    FPP_CELL* cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(atom->get_id()));
    if (cell == NULL) return false;
    FMAIN_LOCKED_CONSTRAINT locked;
    // The return value is ignored. When there is no assignment, locked keeps its default state,
    // and is_specified_exactly is tested on that state.
    ftk_clocks_assignment_constraint(atom, &locked);
    if (locked.is_specified_exactly()) return false;
    FTK_MODULE* owner = dynamic_cast<FTK_MODULE*>(cell->module());
    return owner != NULL && !owner->lock_placed_cells(cell);
}

// Without a user assignment this returns fpp_bbox_huge, which reserve_sclks_for_constraint refuses
// when any driver is not global. Otherwise it returns the assigned box built from its min and max
// corners.
FPP_BBOX FTK_MODULE_CLOCKS::get_region_constraint(const CDB_ATOM_NODE* atom) const {
    FMAIN_LOCKED_CONSTRAINT locked;
    if (!ftk_clocks_assignment_constraint(atom, &locked)) return fpp_bbox_huge();
    return FPP_BBOX(locked.get_box_xmin(), locked.get_box_ymin(), locked.get_box_xmax(), locked.get_box_ymax());
}

// Returns a row-clock region only when both corners of the assigned box map to the same wrapper. A
// box spanning two row-clock regions, or a corner outside all of them, gives NULL, and the caller
// then tries spine clocks.
FTK_CLOCKS_CLK_REGION_WRAPPER* FTK_MODULE_CLOCKS::get_rowclk_region_for_atom(const CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(m_core_locations != NULL);
    FMAIN_LOCKED_CONSTRAINT locked;
    if (!ftk_clocks_assignment_constraint(atom, &locked)) return NULL;
    FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper =
        m_core_locations->rowclk_region_for_xy(locked.get_box_xmin(), locked.get_box_ymin());
    if (wrapper == NULL) return NULL;
    return m_core_locations->rowclk_region_for_xy(locked.get_box_xmax(), locked.get_box_ymax()) == wrapper ? wrapper
                                                                                                          : NULL;
}

FPP_CELL* FTK_MODULE_CLOCKS::get_rowclk_region_cell(const CDB_ATOM_NODE* atom) {
    FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper = get_rowclk_region_for_atom(atom);
    return wrapper != NULL ? get_rowclk_region_cell(wrapper) : NULL;
}

// Keeps one ROWCLK_REGION cell per wrapper in m_fixed_rowclk_region_cells, so all atoms in the
// same row-clock region link into the same cell. A newly created cell is pinned by a region
// constraint to the wrapper's one location.
FPP_CELL* FTK_MODULE_CLOCKS::get_rowclk_region_cell(FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper) {
    if (wrapper == NULL) return NULL;
    const auto found = m_fixed_rowclk_region_cells.find(wrapper);
    if (found != m_fixed_rowclk_region_cells.end()) return found->second;
    FPP_CELL* rowclk_region = create_cell(ROWCLK_REGION, wrapper->debug_string());
    FPP_LOCATION* only_location = wrapper->m_location;
    FTK_IE_UNLESS(only_location != NULL);
    rowclk_region->set_region_constraint(new FPP_REGION_CONSTRAINT(only_location, NULL, std::string()));
    m_fixed_rowclk_region_cells[wrapper] = rowclk_region;
    FTK_IE_UNLESS(rowclk_region != NULL);
    return rowclk_region;
}

bool FTK_MODULE_CLOCKS::reserve_sclks_for_constraint(const FPP_BBOX& bbox,
                                                     const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& desc) {
    // When any driver is not global, the atom needs a user box lying wholly inside one
    // clock-region wrapper. Example: a region from (0,0) to (10,10) contains a box from (2,3) to
    // (5,5), because (0,0) is lower-or-equal (2,3) and (5,5) is lower-or-equal (10,10).
    bool all_gclk = true;
    for (FPP_CELL* clkmux : desc.clkmuxes()) {
        if (get_clock_type_of_cell(clkmux) != GCLK) {
            all_gclk = false;
            break;
        }
    }
    if (!all_gclk) {
        if (bbox == fpp_bbox_huge()) return false;
        bool contained = false;
        for (const FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper : m_core_locations->m_clk_region_wrappers) {
            const FPP_BBOX region = wrapper->bbox();
            if (ftk_clocks_box_usable(region) && ftk_clocks_box_usable(bbox) &&
                ftk_clocks_lower_or_equal(region.lower_left(), bbox.lower_left()) &&
                ftk_clocks_lower_or_equal(bbox.upper_right(), region.upper_right())) {
                contained = true;
                break;
            }
        }
        if (!contained) return false;
    }

    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkout_type_port = oport_enum_to_symbol(CLKENA, DB_OPORT_CLOCK_OUT, 0);
    const DYGR_CLOCK_REGION_LIST& sclk_regions =
        m_place_info->get_clock_region_info()->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_SPINE_CLOCK);
    // The index k picks both the spine-clock region and its REGIONCLK input port, so the two lists
    // must have the same length.
    FTK_IE_UNLESS(sclk_regions.size() == IPORT_REGIONCLK.size());
    // For each spine-clock region the box overlaps, every driver's clock output is linked to the
    // global region cell at that region's port. Example: a box from (2,2) to (4,4) and a region
    // from (4,0) to (8,8) pass both corner tests.
    for (size_t k = 0; k < sclk_regions.size(); ++k) {
        const FPP_BBOX sclk = ftk_clocks_dygr_clock_region_bbox(&sclk_regions[k]);
        // Boxes that only touch overlap too.
        if (!ftk_clocks_box_usable(bbox) || !ftk_clocks_box_usable(sclk) ||
            !ftk_clocks_lower_or_equal(bbox.lower_left(), sclk.upper_right()) ||
            !ftk_clocks_lower_or_equal(sclk.lower_left(), bbox.upper_right())) {
            continue;
        }
        for (FPP_CELL* clkmux : desc.clkmuxes()) {
            FTK_IE_UNLESS(clkmux->type() == clkout_type_port.first);
            ftk_clocks_link(clkmux, clkout_type_port.second, m_gclk_region_cell, IPORT_REGIONCLK[k]);
        }
    }
    // Returns true even when no region overlapped and no link was made.
    return true;
}

// Builds a CLK_REGION cell owned by this module with an AUTOCLK requirement. It adds the
// get_not_clock_type requirement of each AUTO_CLOCK_PREFERENCES entry before the description's
// largest possible type, and the check requires that this type is reached. Each driver is then
// linked to the first num_sclks REGIONCLK ports.
void FTK_MODULE_CLOCKS::create_clk_region_cell(FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& desc, FPP_SYMBOL clkout_port) {
    const int num_sclks = get_num_sclk_regions_for_clock_type(desc.largest_possible_clk_region_type());
    FTK_IE_UNLESS(num_sclks > 0);
    std::string name;
    desc.create_clk_region_name(name);
    FPP_CELL* clk_region = create_cell(CLK_REGION, name);
    desc.set_clk_region_cell(clk_region);
    clk_region->set_module(this);
    clk_region->add_requirement(FPP_REQUIREMENT(AUTOCLK, FPP_NULL, 1, 0));
    auto sit = AUTO_CLOCK_PREFERENCES.begin();
    for (; sit != AUTO_CLOCK_PREFERENCES.end() && *sit != desc.largest_possible_clk_region_type(); ++sit) {
        clk_region->add_requirement(FPP_REQUIREMENT(get_not_clock_type(*sit), FPP_NULL, 1, 0));
    }
    FTK_IE_UNLESS_TEXT(sit != AUTO_CLOCK_PREFERENCES.end(), "(*sit) == desc.largest_possible_clk_region_type()");
    for (int k = 0; k < num_sclks; ++k) {
        for (FPP_CELL* clkmux : desc.clkmuxes()) {
            ftk_clocks_link(clkmux, clkout_port, clk_region, IPORT_REGIONCLK[static_cast<size_t>(k)]);
        }
    }
}

// The name shown in the periphery-clock error is the hierarchical path of the first atom under a
// periphery-capable driver's CLKENA descendants. Failing that it is the driver's name, and failing
// that the first driver's name.
std::string FTK_MODULE_CLOCKS::periphery_clock_name(const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& desc) {
    for (FPP_CELL* clkmux : desc.clkmuxes()) {
        if (get_largest_possible_clock_type(clkmux, false) != PCLK) continue;
        for (FPP_CELL* clkena : clkmux->descendants(CLKENA)) {
            const CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(clkena);
            if (atom != NULL) return atom->get_string_hpath();
        }
        return clkmux->name();
    }
    return (*desc.clkmuxes().begin())->name();
}

bool FTK_MODULE_CLOCKS::create_cells_for_core_atoms() {
    bool result = true;
    // A periphery clock spans periphery-clock regions; a part without them cannot carry one.
    const bool has_pclk_regions = get_num_clk_regions(DYGR_CLOCK_REGION_INFO::REGION_PERIPHERY_CLOCK) > 0;
    // Holds the clocks already reported, so each clock's error is posted once, while result turns
    // false for every refused atom.
    std::set<std::string, std::less<std::string>, MEM_STL_ALLOCATOR<std::string>> refused_clocks;
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkout_type_port = oport_enum_to_symbol(CLKENA, DB_OPORT_CLOCK_OUT, 0);
    FTK_IE_UNLESS(m_clkreg_descriptions.size() == 0);
    // Maps a clock-region name to its index in m_clkreg_descriptions, so atoms whose descriptions
    // give the same name share one CLK_REGION cell.
    std::map<std::string, int, std::less<std::string>, MEM_STL_ALLOCATOR<std::pair<const std::string, int> > >
        index_by_name;
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    // Atom ids may have gaps; ids without an atom node are skipped.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (atom == NULL) continue;
        if (!is_clk_region_constrained(atom)) {
            m_clk_region_unconstrained_atom_ids.insert(id);
            continue;
        }
        FTK_CLOCKS_CLKREG_CELL_DESCRIPTION desc;
        get_clkmuxes(atom, desc);
        // An atom without clock drivers gets no reservation at all.
        if (desc.clkmuxes_empty()) continue;

        // The order of preference is a fixed row-clock region cell, then spine clocks on the
        // global region cell, then a shared CLK_REGION cell.
        FPP_CELL* rowclk_region = get_rowclk_region_cell(atom);
        if (rowclk_region != NULL) {
            for (FPP_CELL* src : desc.clkmuxes()) {
                FTK_IE_UNLESS(src->type() == clkout_type_port.first);
                ftk_clocks_link(src, clkout_type_port.second, rowclk_region, IPORT_ROWCLK);
            }
            continue;
        }
        if (reserve_sclks_for_constraint(get_region_constraint(atom), desc)) continue;

        std::string name;
        desc.create_clk_region_name(name);
        int clkreg_id = -1;
        const auto found = index_by_name.find(name);
        if (found != index_by_name.end()) {
            clkreg_id = found->second;
        } else if (desc.largest_possible_clk_region_type() == PCLK && !has_pclk_regions) {
            result = false;
            const std::string clock = periphery_clock_name(desc);
            if (refused_clocks.insert(clock).second) {
                const std::string part = DEV_PART_MANAGER().get_name_of(m_dev_basic_info->get_part_enum());
                MSG_FTK_MODULE_CLOCKS::E::NO_PERIPHERY_CLOCK_REGIONS(clock.c_str(), part.c_str())->post();
            }
            continue;
        } else {
            ftk_msg_debug("Creating clkreg cell: %s", name.c_str());
            create_clk_region_cell(desc, clkout_type_port.second);
            // The index is taken before push_back, so it equals the new element's position.
            // Example: with two descriptions stored, the new one gets 2.
            clkreg_id = static_cast<int>(m_clkreg_descriptions.size());
            index_by_name[name] = clkreg_id;
            m_clkreg_descriptions.push_back(desc);
        }
        FTK_IE_UNLESS(clkreg_id >= 0);
        // push_back stored a copy of desc, so the fanout is added to the stored element rather
        // than to the local.
        m_clkreg_descriptions[static_cast<size_t>(clkreg_id)].add_fanout(atom);
    }
    ftk_msg_debug("Created %d CLK_REGION cells", static_cast<int>(m_clkreg_descriptions.size()));
    for (const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& desc : m_clkreg_descriptions) {
        ftk_msg_debug("   %u atoms: %s", desc.num_fanout(), desc.clk_region_cell()->cname());
    }
    return result;
}
