// The mode update the family back end installs as the registers' location listener.
#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_modal.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_compile.h"

// Each case sets one location on the same register and checks the mode that
// cut_modal_update_mode_on_location_set leaves behind.
TEST(CutModal, ARegistersModeFollowsTheBlockOfItsLocation) {
    DESIGN_BUILDER design("modal", DEV_FAMILY_DRALEN);
    const unsigned id = design.add_atom(CDB_ATOM_BASIC_FF, "reg")->get_id();
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design.take());
    FITCC_ENV* env = compile.setup();
    // The register is fetched again by its id from the design that the compile environment set up,
    // rather than through a pointer from the builder, whose design was handed over by take().
    CDB_ATOM_NODE* reg = env->get_design()->get_cdb_atom_node(static_cast<int>(id));
    const DYGR_PLACE_INFO* place_info = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
    // The LAB cells in the cases are all addressed through the x and y of this first LAB block, so
    // they differ only in sub-location.
    const DYGR_PLACE_BLOCK* lab = place_info->get_place_block(place_info->get_global_id(DEV_ELEMENT_LAB, 0));
    // Gives the global id of the cell at the given sub-location in that LAB; for example, cell(3)
    // is expected to turn the register into a LUT register, while cell(2) keeps LAB.
    auto cell = [&](int sub_location) {
        return place_info->get_global_id(DEV_ELEMENT_LAB_CELL, lab->get_x(), lab->get_y(), sub_location);
    };
    struct CASE {
        DEV_GLOBAL_ID location;
        DEV_PHYS_IMPL_ENUM mode;  // after the update, starting from a LAB register
    };
    const CASE cases[] = {
        {place_info->get_global_id(DEV_ELEMENT_IO_INPUT_PATH, 0), DEV_PHYS_IMPL_IO_INPUT_FF},
        {place_info->get_global_id(DEV_ELEMENT_IO_OUTPUT_PATH, 0), DEV_PHYS_IMPL_IO_OUTPUT_FF},
        {place_info->get_global_id(DEV_ELEMENT_IO_OE_PATH, 0), DEV_PHYS_IMPL_IO_OE_FF},
        {cell(3), CDB_FF_MODE_LUT_REGISTER},
        {cell(2), DEV_PHYS_IMPL_LAB},
        // A position without a slot, another block and no location leave the mode.
        {cell(4), DEV_PHYS_IMPL_LAB},
        {place_info->get_global_id(DEV_ELEMENT_M10K, 0), DEV_PHYS_IMPL_LAB},
        {DEV_ILLEGAL_GLOBAL_ID, DEV_PHYS_IMPL_LAB},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.location));
        // The mode is reset before every case, so a case that leaves the mode alone checks against
        // LAB and not against whatever the previous case set.
        reg->set_mode(DEV_PHYS_IMPL_LAB);
        // The update receives only the register, so the location has to be stored on it before the
        // call.
        reg->set_location_index(static_cast<int>(c.location));
        cut_modal_update_mode_on_location_set(reg);
        EXPECT_EQ(reg->get_mode(), c.mode);
    }
}
