/*
 * Converts between location constraints, device global IDs and x/y/sub-location coordinates for
 * FTK_MODULE. Every constraint read or write goes through the locked part at s_constraint_source,
 * so a constraint built by find_location_constraint_from_gid reads back through
 * get_coordinates_from_location_constraint and get_gid_from_location. An atom's location is taken
 * first from its placed location index and only then from an exactly specified locked constraint.
 * get_coordinates_from_gid reads the current device's die info rather than the module's member die
 * info.
 */
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/gen/gen.h"

namespace {

// Every query here reads and writes the locked part in force.
constexpr FMAIN_CONSTRAINT_SOURCE s_constraint_source(0x40000000u, 0);

// Copies the locked part out. The boolean from get_locked_constraint is dropped, so with no locked
// part the caller gets a default-constructed FMAIN_LOCKED_CONSTRAINT. Both does_location_specify_*
// methods call has_locked_constraint first for that reason.
FMAIN_LOCKED_CONSTRAINT ftk_locked_part(const FMAIN_LOCATION_CONSTRAINT* constraint) {
    FMAIN_LOCKED_CONSTRAINT locked;
    constraint->get_locked_constraint(locked, s_constraint_source);
    return locked;
}

// Looks up the die of whichever device DMGR_UTILITY reports as current. With no current device the
// pointer stays null and the check below reports it.
const DYGR_DIE_INFO* ftk_current_die_info() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_DIE_INFO* m_die_info = device ? device->get_die_info()->get_dygr_die_info() : nullptr;
    FTK_IE_UNLESS(m_die_info != NULL);
    return m_die_info;
}

}  // namespace

bool FTK_MODULE::does_location_specify_region(const FMAIN_LOCATION_CONSTRAINT* constraint) {
    FTK_IE_UNLESS(constraint != 0);
    // A constraint with no locked part at this source specifies no region; this is a plain false,
    // not an error.
    if (!constraint->has_locked_constraint(s_constraint_source)) return false;
    return ftk_locked_part(constraint).is_region();
}

bool FTK_MODULE::does_location_specify_block(const FMAIN_LOCATION_CONSTRAINT* constraint) {
    FTK_IE_UNLESS(constraint != 0);
    if (!constraint->has_locked_constraint(s_constraint_source)) return false;
    // Same rule as the region query: no locked part means false.
    return ftk_locked_part(constraint).specifies_block();
}

// All four outputs are written unconditionally, so every pointer must be non-null, unlike
// has_atom_location and the non-block path of get_coordinates_from_gid.
void FTK_MODULE::get_coordinates_from_location_constraint(const FMAIN_LOCATION_CONSTRAINT* constraint, int* x, int* y,
                                                          int* sub_loc, DEV_ELEMENT_ENUM* element) {
    FTK_IE_UNLESS(constraint != 0);
    const FMAIN_LOCKED_CONSTRAINT locked = ftk_locked_part(constraint);
    *x = locked.get_x();
    *y = locked.get_y();
    *sub_loc = locked.get_sub_location();
    *element = locked.get_element();
}

// Takes the constraint by value so its address can be handed on; the -1 and invalid defaults are
// overwritten by the call. The gid comes from the placement grid (m_place_info), so it names a
// placement element.
DEV_GLOBAL_ID FTK_MODULE::get_gid_from_location(FMAIN_LOCATION_CONSTRAINT constraint) {
    int x = -1;
    int y = -1;
    int sub_loc = -1;
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    get_coordinates_from_location_constraint(&constraint, &x, &y, &sub_loc, &element);
    return m_place_info->get_global_id(element, x, y, sub_loc);
}

bool FTK_MODULE::has_atom_location(CDB_ATOM_NODE* atom, int* x, int* y, int* sub_loc) const {
    FTK_IE_UNLESS(atom != NULL);
    // -1 means the atom has no placed location. A placed atom is answered from its location index,
    // read as a global ID of m_die_info.
    if (atom->get_location_index() != -1) {
        DEV_LOCATION location;
        m_die_info->get_location(static_cast<DEV_GLOBAL_ID>(atom->get_location_index()), location);
        if (x) *x = location[DEV_LOCATION_X];
        if (y) *y = location[DEV_LOCATION_Y];
        if (sub_loc) *sub_loc = location[DEV_LOCATION_SUB_LOCATION];
        return true;
    }
    const FMAIN_LOCATION_CONSTRAINT constraint =
        m_fitcc_design->get_atom_location_constraint(static_cast<int>(atom->get_id()));
    FMAIN_LOCKED_CONSTRAINT locked;
    // An unplaced atom counts as located only when its locked constraint exists and pins it
    // exactly; a region or partial constraint returns false and leaves the outputs untouched.
    if (!constraint.get_locked_constraint(locked, s_constraint_source) || !locked.is_specified_exactly()) return false;
    if (x) *x = locked.get_x();
    if (y) *y = locked.get_y();
    if (sub_loc) *sub_loc = locked.get_sub_location();
    return true;
}

std::string FTK_MODULE::atom_location_text(CDB_ATOM_NODE* atom) const {
    int x = 0;
    int y = 0;
    int sub_loc = 0;
    // Coordinates come from has_atom_location while the text comes from the pre- or post-fit
    // constraint, so an atom at 3,7,0 gives its descriptive string followed by " (3 7 0)".
    if (!has_atom_location(atom, &x, &y, &sub_loc)) return "NO LOCATION";
    FMAIN_LOCATION_CONSTRAINT constraint;
    m_fitcc_design->get_pre_or_post_fit_location_constraint(static_cast<int>(atom->get_id()), constraint);
    return stl_sprintf("%s (%d %d %d)", constraint.get_descriptive_location_string().c_str(), x, y, sub_loc);
}

// Builds a constraint holding a single locked part at s_constraint_source with gid's element and
// coordinates, the form that get_gid_from_location reads back.
FMAIN_LOCATION_CONSTRAINT FTK_MODULE::find_location_constraint_from_gid(DEV_GLOBAL_ID gid) {
    FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    FMAIN_LOCATION_CONSTRAINT result;
    int x = -1;
    int y = -1;
    int sub_loc = -1;
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    get_coordinates_from_gid(gid, &x, &y, &sub_loc, &element);
    const FMAIN_LOCATION_CONSTRAINT locked(FMAIN_LOCKED_CONSTRAINT(element, x, y, sub_loc), s_constraint_source);
    result.add_constraint(locked, s_constraint_source);
    return result;
}

void FTK_MODULE::get_coordinates_from_gid(DEV_GLOBAL_ID gid, int* x, int* y, int* sub_loc, DEV_ELEMENT_ENUM* element) {
    FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DYGR_DIE_INFO* die_info = ftk_current_die_info();
    // A block gid is answered from its place block, whose z is the sub-location; on this path x, y
    // and sub_loc are written unconditionally and only element is optional. Other gids use the
    // die's generic location with every output optional, and element becomes DEV_ELEMENT_INVALID
    // when the gid has no element description.
    if (dev_is_block_global_id(gid)) {
        const DYGR_PLACE_BLOCK* place_block = die_info->get_place_info()->get_place_block(gid);
        FTK_IE_UNLESS(place_block != NULL);
        *x = place_block->get_x();
        *y = place_block->get_y();
        *sub_loc = place_block->get_z();
        if (element) *element = place_block->get_element_enum();
        return;
    }
    DEV_LOCATION location;
    die_info->get_location(gid, location);
    if (x) *x = location[DEV_LOCATION_X];
    if (y) *y = location[DEV_LOCATION_Y];
    if (sub_loc) *sub_loc = location[DEV_LOCATION_SUB_LOCATION];
    if (element) {
        const DEV_ELEMENT_DESC* desc = die_info->get_element_desc(gid);
        *element = desc ? desc->get_element_enum() : DEV_ELEMENT_INVALID;
    }
}
