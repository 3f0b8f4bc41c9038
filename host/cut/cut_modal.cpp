/*
 * Sets a placed register's physical mode from the kind of location it was placed on. The location
 * index is looked up as a place block of the current device's die. A LAB cell's mode comes from
 * the fitter's view of that position, an I/O path element's from a fixed table, and anything else
 * leaves the mode untouched.
 */
#include "host/cut/cut_modal.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"

namespace {

struct CUT_MODE_OF_BLOCK {
    DEV_ELEMENT_ENUM m_element;
    DEV_PHYS_IMPL_ENUM m_mode;
};

constexpr CUT_MODE_OF_BLOCK s_modes_of_blocks[] = {
    {DEV_ELEMENT_IO_INPUT_PATH, DEV_PHYS_IMPL_IO_INPUT_FF},
    {DEV_ELEMENT_IO_OUTPUT_PATH, DEV_PHYS_IMPL_IO_OUTPUT_FF},
    {DEV_ELEMENT_IO_OE_PATH, DEV_PHYS_IMPL_IO_OE_FF},
};

// The mode a LAB cell gives, by its kind of position; invalid for a position that
// holds no register.
DEV_PHYS_IMPL_ENUM mode_of_lab_cell(const DYGR_PLACE_BLOCK* cell) {
    // Without a fitter environment or its device no position type is known, so no mode is given.
    const FITCC_ENV* env = FITCC_ENV::s_env;
    if (env == nullptr || env->get_device() == nullptr) return DEV_PHYS_IMPL_INVALID;
    switch (env->get_device()->get_physical_location_type(cell->get_x(), cell->get_y(), cell->get_z())) {
        case FITCC_PHYSICAL_LOCATION_LAB_REGISTER:
            return DEV_PHYS_IMPL_LAB;
        case FITCC_PHYSICAL_LOCATION_LAB_LOGIC:
        case FITCC_PHYSICAL_LOCATION_MLAB_LOGIC:
            return CDB_FF_MODE_LUT_REGISTER;
        default:
            return DEV_PHYS_IMPL_INVALID;
    }
}

}  // namespace

void cut_modal_update_mode_on_location_set(CDB_ATOM_NODE* atom) {
    // A negative location index means unplaced, and nothing changes.
    if (atom == nullptr || !atom->is_modal() || atom->get_location_index() < 0) return;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr) return;
    const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
    const DYGR_PLACE_BLOCK* block = place_info->get_place_block(static_cast<DEV_GLOBAL_ID>(atom->get_location_index()));
    if (block == nullptr) return;
    DEV_PHYS_IMPL_ENUM mode = DEV_PHYS_IMPL_INVALID;
    if (block->get_element_enum() == DEV_ELEMENT_LAB_CELL) mode = mode_of_lab_cell(block);
    // Runs for every block; a LAB cell has no row here, so only I/O path elements override the
    // mode.
    for (const CUT_MODE_OF_BLOCK& entry : s_modes_of_blocks) {
        if (entry.m_element == block->get_element_enum()) mode = entry.m_mode;
    }
    if (mode != DEV_PHYS_IMPL_INVALID) atom->set_mode(mode);
}
