/*
 * Carries placements between the FPP model and the design's atoms in both directions.
 * annotate_fpp_placement_to_netlist walks every FPP cell and, through
 * annotate_cell_placement_to_netlist, writes the global id of the cell's location onto its atom;
 * when the cell is to be locked, it also adds a locked location constraint under
 * FTK_PLACEMENT_SOURCE. load_cell_constraints_from_netlist goes the other way: it turns each
 * atom's locked constraint into an FPP region constraint and re-places cells whose atoms already
 * hold a location index. load_cell_constraints_from_previous_compile places cells at global ids
 * recovered by name from a previous compilation.
 */
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_location.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_incremental_utility.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/hdb/hdb_location_option.h"

namespace {

// The source of the constraints written back, and the selector of the locked part read.
constexpr FMAIN_CONSTRAINT_SOURCE FTK_PLACEMENT_SOURCE(0, 1);
// Selector used by get_region_constraint to read the locked part of an atom's constraint.
constexpr FMAIN_CONSTRAINT_SOURCE FTK_LOCKED_PART_SELECTOR(0x40000000u, 0);

// Sentinel for no global id, compared against every id lookup below.
constexpr DEV_GLOBAL_ID FTK_NO_GID = static_cast<DEV_GLOBAL_ID>(-1);

}  // namespace

// A null design does nothing; the debug count covers IO_CLUSTER cells only.
void FTK_PERIPHERY_PLACEMENT_UTIL::annotate_fpp_placement_to_netlist(FPP_DESIGN* design, bool lock_all) {
    if (design == nullptr) return;
    const FPP_SYMBOL io_pad = ftk_symbol("IO_PAD");
    const FPP_SYMBOL io_cluster = ftk_symbol("IO_CLUSTER");

    int num_free = 0;
    int num_locked = 0;
    for (FPP_CELL* cell : design->get_cells(FPP_NULL)) {
        // Locking is the default; the decision is left to the cell's module only when that module
        // is an FTK_MODULE and lock_all is false.
        bool lock = true;
        FTK_MODULE* module = dynamic_cast<FTK_MODULE*>(cell->module());
        if (module != nullptr && !lock_all) lock = module->lock_placed_cells(cell);
        annotate_cell_placement_to_netlist(cell, lock);
        // Pads are counted through their cluster: a locked cluster with 4 IO_PAD descendants adds
        // 4 to the locked count, a free one adds 4 to the free count.
        if (cell->type() == io_cluster) {
            const int num_pads = static_cast<int>(cell->descendants(io_pad).size());
            if (lock) {
                num_locked += num_pads;
            } else {
                num_free += num_pads;
            }
        }
    }
    ftk_msg_debug("FTK_PERIPHERY_PLACEMENT_UTIL: Found %d IO_PADS ( %d free + %d locked for VPR)",
                  num_free + num_locked, num_free, num_locked);
}

// Returns without change when the cell has no atom, has no location, or has a location with no
// global id.
void FTK_PERIPHERY_PLACEMENT_UTIL::annotate_cell_placement_to_netlist(FPP_CELL* cell, bool lock) {
    CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
    FPP_LOCATION* location = cell->location();
    if (atom == nullptr || location == nullptr) return;
    const DEV_GLOBAL_ID gid = FTK_MODULE::get_gid_from_fpp_location(location);
    if (gid == FTK_NO_GID) return;

    const int current_gid = atom->get_location_index();
    // An atom already placed at a different id is an internal error; an unset index (-1) or the
    // same id passes.
    if (current_gid != -1 && static_cast<DEV_GLOBAL_ID>(current_gid) != gid) {
        ftk_msg_debug("Error: FTK_PERIPHERY_PLACEMENT_UTIL::annotate_cell_placement_to_netlist()");
        ftk_msg_debug(
            "\tCannot annotate placement of FPP Cell %d (ATOM id=%d) into FPP Location %d (GID %d) because "
            "atom %d is already placed to a different GID %d",
            cell->id(), static_cast<int>(atom->get_id()), location->id(), static_cast<int>(gid),
            static_cast<int>(atom->get_id()), current_gid);
        FTK_IE(
            "FTK_PERIPHERY_PLACEMENT_UTIL::annotate_cell_placement_to_netlist() failed - Incompatible GIDs for atom");
    }

    // Looking up the element also asserts that the id has an element description before the atom
    // is touched.
    const DEV_ELEMENT_ENUM dev_element = get_dev_element_from_gid(gid);
    FTK_IE_UNLESS(dev_element != DEV_ELEMENT_INVALID);
    // The GID names the block, and with it the element type.
    atom->set_location_index(static_cast<int>(gid));

    // The id is turned back into x, y and the sub-location coordinate chosen by the device's
    // sub-location index. The locked constraint is added under FTK_PLACEMENT_SOURCE.
    if (lock) {
        DEV_LOCATION dev_location;
        m_die_info->get_location(gid, dev_location);
        const FMAIN_LOCKED_CONSTRAINT locked(dev_location[DEV_LOCATION_X], dev_location[DEV_LOCATION_Y],
                                             dev_location[m_fitcc_device->get_sub_location_index()]);
        const FMAIN_LOCATION_CONSTRAINT constraint(locked, FTK_PLACEMENT_SOURCE);
        m_fitcc_design->add_atom_location_constraint(static_cast<int>(atom->get_id()), constraint,
                                                     FTK_PLACEMENT_SOURCE);
    }
}

// For each cell, the region constraint is attached before the cell is re-placed at its atom's
// existing location. A re-place that fails dumps both the cell and the location, and is an
// internal error.
void FTK_PERIPHERY_PLACEMENT_UTIL::load_cell_constraints_from_netlist() {
    FPP_DESIGN* design = m_fpp->get_design();
    for (FPP_CELL* cell : design->get_cells(FPP_NULL)) {
        FPP_REGION_CONSTRAINT* region = get_region_constraint(cell);
        if (region != nullptr) cell->set_region_constraint(region);

        FPP_LOCATION* location = get_existing_location(cell);
        if (location != nullptr && !cell->place(location, nullptr)) {
            ftk_msg_debug("Error: Couldn't re-place cell into location it has already been placed into");
            ftk_msg_debug("~~~Printing Cell~~~");
            write_fpp_to_vdebug(cell);
            ftk_msg_debug("~~~Printing Location~~~");
            write_fpp_to_vdebug(location);
            FTK_IE("FTK_PERIPHERY_PLACEMENT_UTIL::load_cell_constraints_from_netlist - Failed to re-place cell");
        }
    }
}

// Builds a region constraint from the atom's locked part, trying in order an exact site, then a
// block that holds exactly one location of the cell's type, then a bounding box. Returns null when
// none applies or the cell has no atom; each non-null result is allocated with new.
FPP_REGION_CONSTRAINT* FTK_PERIPHERY_PLACEMENT_UTIL::get_region_constraint(FPP_CELL* cell) const {
    CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
    if (atom == nullptr) return nullptr;
    const int atom_id = static_cast<int>(atom->get_id());

    // The host keeps no message-location schemas for assignments, so the constraint
    // names its source through the description alone.
    MSG_LOCATION* msg_location = nullptr;

    const FMAIN_LOCATION_CONSTRAINT constraint = m_fitcc_design->get_atom_location_constraint(atom_id);
    FMAIN_LOCKED_CONSTRAINT locked;
    constraint.get_locked_constraint(locked, FTK_LOCKED_PART_SELECTOR);
    // The description is the selector's source string, followed by the location option's value in
    // parentheses when the atom's name has one.
    std::string description = FTK_LOCKED_PART_SELECTOR.get_descriptive_source_string();
    const HDB_LOCATION_OPTION* location_option = HDB_LOCATION_OPTION::get_option(atom->get_name());
    if (location_option != nullptr) {
        description += " (";
        description += location_option->get_value_str();
        description += ")";
    }

    DEV_GLOBAL_ID gid = FTK_NO_GID;
    // An exact lock gives the id directly from x, y and sub-location.
    if (locked.is_specified_exactly()) {
        gid = m_fitcc_device->get_gid_for_atom(atom, locked.get_x(), locked.get_y(), locked.get_sub_location());
    }
    FPP_DEVICE* device = m_fpp->get_device();
    // Reached only when the exact lookup gave nothing. The block's id is found through the current
    // device's place info, which must exist.
    if (gid == FTK_NO_GID && locked.specifies_block()) {
        const DEV_ELEMENT_ENUM type = locked.get_element();
        FTK_IE_UNLESS(type != DEV_ELEMENT_INVALID);
        DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
        DYGR_PLACE_INFO* place_info = nullptr;
        if (dev_device != nullptr && dev_device->get_die_info() != nullptr &&
            dev_device->get_die_info()->get_dygr_die_info() != nullptr) {
            place_info = dev_device->get_die_info()->get_dygr_die_info()->get_place_info();
        }
        FTK_IE_UNLESS(place_info);
        const DEV_GLOBAL_ID block_gid =
            place_info->get_global_id(type, locked.get_x(), locked.get_y(), locked.get_sub_location());
        FPP_LOCATION* block_location =
            block_gid == FTK_NO_GID ? nullptr : device->location_by_payload(static_cast<int64_t>(block_gid), false);
        if (block_location != nullptr) {
            const std::vector<FPP_LOCATION*> matches = block_location->descendants(cell->type());
            // Zero or several matching locations leave gid unset, so the box check below decides.
            if (matches.size() == 1) gid = FTK_MODULE::get_gid_from_fpp_location(matches.front());
        }
    }

    if (gid != FTK_NO_GID) {
        const int existing_placement = atom->get_location_index();
        const int atom_gid = static_cast<int>(gid);
        // A resolved site must agree with any placement the atom already has.
        FTK_IE_UNLESS_TEXT(existing_placement == -1 || existing_placement == atom_gid,
                           "existing_placement == atom_gid");
        FPP_LOCATION* location = device->location_by_payload(static_cast<int64_t>(gid), false);
        // When no FPP location carries the id, the code falls through to the box check.
        if (location != nullptr) return new FPP_REGION_CONSTRAINT(location, msg_location, description);
    }

    // Any corner that is set means a box is meant. All four must then be set and fpp_2d_min of the
    // corners must equal lower_left, otherwise it is an internal error.
    const bool has_box =
        locked.get_xmin() != -1 || locked.get_ymin() != -1 || locked.get_xmax() != -1 || locked.get_ymax() != -1;
    if (has_box) {
        const FPP_2D lower_left(locked.get_xmin(), locked.get_ymin());
        const FPP_2D upper_right(locked.get_xmax(), locked.get_ymax());
        const bool bbox = locked.get_xmin() != -1 && locked.get_ymin() != -1 && locked.get_xmax() != -1 &&
                          locked.get_ymax() != -1 && fpp_2d_min(lower_left, upper_right) == lower_left;
        FTK_IE_UNLESS(bbox);
        return new FPP_REGION_CONSTRAINT(FPP_BBOX(lower_left, upper_right), msg_location, description);
    }

    delete msg_location;
    return nullptr;
}

// Null when the cell has no atom or the atom has no location index (-1); otherwise the location
// whose payload is that index, which may itself be null.
FPP_LOCATION* FTK_PERIPHERY_PLACEMENT_UTIL::get_existing_location(FPP_CELL* cell) const {
    CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
    if (atom == nullptr || atom->get_location_index() == -1) return nullptr;
    return m_fpp->get_device()->location_by_payload(static_cast<int64_t>(atom->get_location_index()), false);
}

// Asserts that the die info has a description for the id.
DEV_ELEMENT_ENUM FTK_PERIPHERY_PLACEMENT_UTIL::get_dev_element_from_gid(unsigned gid) const {
    const DEV_ELEMENT_DESC* dev_element_desc = m_die_info->get_element_desc(gid);
    FTK_IE_UNLESS(dev_element_desc);
    return dev_element_desc->get_element_enum();
}

// Places cells at the global ids stored for them by a previous compilation and returns true only
// when at least one cell was placed. With no reuse utility or an empty map it returns false before
// touching the design.
bool FTK_PERIPHERY_PLACEMENT_UTIL::load_cell_constraints_from_previous_compile() {
    FITCC_PREVIOUS_GID_MAP gid_map(48);
    FITCC_INCREMENTAL_UTILITY* netlist_reuse = m_env->get_netlist_reuse_utility();
    if (netlist_reuse != nullptr) netlist_reuse->load_gids_from_previous_compilation(gid_map);
    if (gid_map.size() == 0) return false;

    const bool debug = cfg_is_on("ftk_soft_constraint_debug", false);
    const bool fake_failure = cfg_is_on("ftk_fake_soft_constraint_failure", false);
    FPP_DESIGN* design = m_fpp->get_design();
    FTK_IE_UNLESS(design);
    FPP_DEVICE* device = m_fpp->get_device();

    // Maps a name to its stored id, or -1 when the name is absent.
    const auto lookup = [&gid_map](const std::string& name) -> long {
        FITCC_PREVIOUS_GID_MAP::ITERATOR found = gid_map.find(YTL_STL_STRING(name.c_str()));
        return found == gid_map.end() ? -1L : static_cast<long>(found.value());
    };

    int num_added = 0;
    int num_failed = 0;
    int num_missing = 0;
    long fake_gid = -1;
    // Names are tried in order and the first hit wins: the atom's short instance path, then the
    // cell's own name, then the module's guessed atom name when it differs from the cell name.
    for (FPP_CELL* cell : design->get_cells(FPP_NULL)) {
        if (cell == nullptr) continue;
        if (debug) ftk_msg_debug("GQ: processing cell: %s", cell->cname());
        long gid = -1;
        CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
        if (atom != nullptr && atom->get_name() != nullptr) {
            const std::string atom_name = atom->get_name()->get_short_hpath(HDB_HPATH_FORMAT_INSTANCES);
            if (debug) ftk_msg_debug("GQ:\tatom_name: %s", atom_name.c_str());
            gid = lookup(atom_name);
        }
        if (gid == -1) {
            if (debug) ftk_msg_debug("GQ:\tcell_name: %s", cell->cname());
            gid = lookup(cell->name());
        }
        if (gid == -1 && cell->module() != nullptr) {
            const std::string guess = cell->module()->guess_atom_name(cell);
            if (guess != cell->name()) {
                if (debug) ftk_msg_debug("GQ:  guess_name: %s", guess.c_str());
                gid = lookup(guess);
            }
        }
        if (debug) ftk_msg_debug("GQ:  gid: %lu", static_cast<unsigned long>(gid));
        if (gid == -1) continue;

        FPP_LOCATION* location = device->location_by_payload(static_cast<int64_t>(gid), false);
        // Debug aid: the first id that resolves to a location is remembered. From then on, every
        // cell with an id is aimed at that one location, even a cell whose own id names no
        // location, so later cells compete for a single site.
        if (fake_failure) {
            if (fake_gid == -1 && location != nullptr) fake_gid = gid;
            if (fake_gid != -1) location = device->location_by_payload(static_cast<int64_t>(fake_gid), false);
        }
        // Each cell with an id counts once: missing when no location has that payload, added when
        // placed, failed when place refuses it.
        if (location == nullptr) {
            ++num_missing;
        } else if (cell->place(location, nullptr)) {
            ++num_added;
        } else {
            ++num_failed;
        }
    }
    ftk_msg_debug("YIC: added %d constraints from previous compile (failed=%d, nonexist=%d)", num_added, num_failed,
                  num_missing);
    return num_added > 0;
}
