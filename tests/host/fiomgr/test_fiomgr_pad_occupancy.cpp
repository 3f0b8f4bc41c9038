// The I/O manager's record of which pin occupies which pad: where a pin starts, what
// an assignment may not take, and how a pin leaves its pad.
#include <gtest/gtest.h>

#include <string>

#include "host/design/design_builder.h"
#include "host/dev/dev_pad_info.h"
#include "host/fitcc/fitcc_msgr.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

DESIGN* two_pins() {
    DESIGN_BUILDER b("occupancy", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "u");
    ftk_test_add_input_pin(b, "v");
    b.set_location(b.atom("u"), "PIN_A3");
    return b.take();
}

TEST(FiomgrPadOccupancy, APinStartsOnItsUserLocation) {
    FTK_TEST_IO_PINS pins(two_pins());
    FIOMGR_IO_MANAGER* manager = pins.io_manager();
    const int pad_a3 = pins.pad_named("PIN_A3");
    ASSERT_NE(pad_a3, -1);
    EXPECT_EQ(manager->get_io_id_at_atom(pins.atom("u")), pad_a3);
    EXPECT_EQ(manager->get_user_io_id_at_atom(pins.atom("u")), pad_a3);
    EXPECT_EQ(manager->get_atom_id_at_pad(pad_a3), static_cast<int>(pins.atom("u")->get_id()));
    EXPECT_EQ(manager->get_io_id_at_atom(pins.atom("v")), -1);
    // A placed pin is where it is placed.
    pins.place("v", 3);
    EXPECT_EQ(manager->get_io_id_at_atom(pins.atom("v")), 3);
}

TEST(FiomgrPadOccupancy, AssignmentsThatAreRefused) {
    FTK_TEST_IO_PINS pins(two_pins());
    FIOMGR_IO_MANAGER* manager = pins.io_manager();
    const CDB_ATOM_NODE* u = pins.atom("u");
    const CDB_ATOM_NODE* v = pins.atom("v");
    const int pad_a3 = pins.pad_named("PIN_A3");
    const int pad_a4 = pins.pad_named("PIN_A4");

    FITCC_MSGR msgr(pins.env());
    std::string detail;
    EXPECT_FALSE(manager->assign_atom_to_pad(v, pad_a3, false, true, &msgr, &detail));
    EXPECT_EQ(detail, "Cannot place pin v on pad PIN_A3: pin u uses it");
    manager->reserve_pad(pad_a3);
    EXPECT_FALSE(manager->assign_atom_to_pad(v, pad_a3, false, true, &msgr, nullptr));
    EXPECT_FALSE(manager->assign_atom_to_pad(v, 100000, false, true, &msgr, nullptr));
    std::vector<std::string> texts;
    std::vector<unsigned> numbers;
    for (MSG_POST* msg : msgr.take_all_messages()) {
        texts.push_back(msg->text());
        numbers.push_back(msg->get_number());
        EXPECT_EQ(msg->atom_ids(), std::vector<unsigned>{v->get_id()});
        delete msg;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Cannot place pin v on pad PIN_A3: pin u uses it",
                                               "Cannot place pin v on pad PIN_A3: the pad is reserved",
                                               "Cannot place pin v on pad PIN_A3: pin u uses it",
                                               "Cannot place pin v on pad 100000: the device has no such pad"}));
    EXPECT_EQ(numbers, (std::vector<unsigned>{171002, 171001, 171002, 171000}));
    EXPECT_EQ(manager->get_io_id_at_atom(v), -1);

    // Unchecked, the manager takes the pin where it is told.
    EXPECT_TRUE(manager->assign_atom_to_pad(v, pad_a3, false, false, nullptr, nullptr));
    EXPECT_EQ(manager->get_io_id_at_atom(v), pad_a3);
    // A user assignment moves the user location too.
    EXPECT_TRUE(manager->assign_atom_to_pad(u, pad_a4, true, true, nullptr, nullptr));
    EXPECT_EQ(manager->get_user_io_id_at_atom(u), pad_a4);
}

TEST(FiomgrPadOccupancy, LeavingAPad) {
    FTK_TEST_IO_PINS pins(two_pins());
    FIOMGR_IO_MANAGER* manager = pins.io_manager();
    const CDB_ATOM_NODE* u = pins.atom("u");
    const int pad_a3 = pins.pad_named("PIN_A3");
    EXPECT_FALSE(manager->unassign_atom_from_pad(u, pad_a3 + 1, false, true));
    EXPECT_EQ(manager->get_io_id_at_atom(u), pad_a3);
    EXPECT_TRUE(manager->unassign_atom_from_pad(u, pad_a3, false, true));
    EXPECT_EQ(manager->get_io_id_at_atom(u), -1);
    EXPECT_EQ(manager->get_atom_id_at_pad(pad_a3), -1);
    // The user location stays unless the user's own assignment goes.
    EXPECT_EQ(manager->get_user_io_id_at_atom(u), pad_a3);
    EXPECT_TRUE(manager->unassign_atom_from_pad(u, pad_a3, true, false));
    EXPECT_EQ(manager->get_user_io_id_at_atom(u), -1);
}

}  // namespace
