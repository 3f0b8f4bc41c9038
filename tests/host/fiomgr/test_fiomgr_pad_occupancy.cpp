// The I/O manager's record of which pin occupies which pad: where a pin starts, what
// an assignment may not take, and how a pin leaves its pad.
#include <gtest/gtest.h>

#include <string>

#include "host/design/design_builder.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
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

// Which pin holds a pad follows every change: a pin moved off its pad, then another
// put there, a pin placed behind the manager, two pins on one pad (the first in id
// order holds it) and a deleted pin.
TEST(FiomgrPadOccupancy, TheHolderFollowsEveryChange) {
    DESIGN_BUILDER b("holders", DEV_FAMILY_TORVIK);
    for (const char* name : {"u", "v", "w"}) ftk_test_add_input_pin(b, name);
    b.add_atom(CDB_ATOM_BASIC_IO_PAD, "x");
    b.add_atom(CDB_ATOM_BASIC_IO_PAD, "y");
    b.set_location(b.atom("u"), "PIN_A3");
    FTK_TEST_IO_PINS pins(b.take());
    FIOMGR_IO_MANAGER* manager = pins.io_manager();
    const int a3 = pins.pad_named("PIN_A3");
    const int a4 = pins.pad_named("PIN_A4");
    const int a5 = pins.pad_named("PIN_A5");
    const int a6 = pins.pad_named("PIN_A6");
    ASSERT_TRUE(a3 >= 0 && a4 >= 0 && a5 >= 0 && a6 >= 0);
    const auto holder = [&](int pad) {
        const int id = manager->get_atom_id_at_pad(pad);
        return id < 0 ? std::string() : std::string(pins.netlist()->get_node(static_cast<unsigned>(id))->get_string_hpath());
    };
    const auto assign = [&](const char* name, int pad) {
        std::string detail;
        return manager->assign_atom_to_pad(pins.atom(name), pad, false, true, nullptr, &detail) ? std::string("ok")
                                                                                                 : detail;
    };

    EXPECT_EQ(assign("v", a4), "ok");
    EXPECT_EQ(holder(a4), "v");
    EXPECT_TRUE(manager->unassign_atom_from_pad(pins.atom("v"), a4, false, true));
    EXPECT_EQ(assign("v", a5), "ok");
    EXPECT_EQ(holder(a4), "");
    EXPECT_EQ(assign("w", a4), "ok");
    EXPECT_EQ(assign("u", a5), "Cannot place pin u on pad PIN_A5: pin v uses it");
    EXPECT_EQ(assign("w", a3), "Cannot place pin w on pad PIN_A3: pin u uses it");

    // y, never assigned, is where it is placed; v comes first on a shared pad.
    pins.place("y", a5);
    EXPECT_EQ(holder(a5), "v");
    pins.place("y", a6);
    EXPECT_EQ(holder(a6), "y");
    EXPECT_EQ(holder(a5), "v");
    // u holds A3 through its user location alone, ahead of x put there unchecked.
    EXPECT_TRUE(manager->assign_atom_to_pad(pins.atom("x"), a3, false, false, nullptr, nullptr));
    EXPECT_EQ(holder(a3), "u");
    EXPECT_TRUE(manager->unassign_atom_from_pad(pins.atom("u"), a3, false, true));
    EXPECT_EQ(holder(a3), "x");
    pins.env()->get_design()->delete_atom(pins.atom("x"));
    EXPECT_EQ(holder(a3), "");
    EXPECT_EQ(assign("u", a3), "ok");
}

// A user location assignment of the pin to the pad, made on the design as the fit
// does, behind the manager.
void fiomgr_user_put(FTK_TEST_IO_PINS& pins, const char* name, int pad) {
    const DYGR_DIE_INFO* die = pins.compile.device()->get_die_info()->get_dygr_die_info();
    const auto gid = static_cast<DEV_GLOBAL_ID>(
        pins.compile.device()->get_pad_info()->get_pad(pad)->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    DEV_LOCATION place;
    ASSERT_TRUE(die->get_location(gid, place));
    const FMAIN_LOCKED_CONSTRAINT locked(die->get_element_enum(gid), place[DEV_LOCATION_X], place[DEV_LOCATION_Y],
                                         place[DEV_LOCATION_SUB_LOCATION]);
    pins.env()->get_design()->add_atom_location_constraint(static_cast<int>(pins.atom(name)->get_id()),
                                                           FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
                                                           FMAIN_USER_ASSIGNMENT_SOURCE);
}

// A pin the manager never placed holds the pad the user put it on until it is placed
// elsewhere or its assignment goes; the first such pin in id order holds it.
TEST(FiomgrPadOccupancy, TheHolderFollowsTheUsersLocations) {
    DESIGN_BUILDER b("user holders", DEV_FAMILY_TORVIK);
    for (const char* name : {"u", "v", "w"}) ftk_test_add_input_pin(b, name);
    FTK_TEST_IO_PINS pins(b.take());
    FIOMGR_IO_MANAGER* manager = pins.io_manager();
    FITCC_DESIGN* design = pins.env()->get_design();
    const int a3 = pins.pad_named("PIN_A3");
    const int a4 = pins.pad_named("PIN_A4");
    ASSERT_TRUE(a3 >= 0 && a4 >= 0);
    const auto holder = [&](int pad) {
        const int id = manager->get_atom_id_at_pad(pad);
        return id < 0 ? std::string() : std::string(pins.netlist()->get_node(static_cast<unsigned>(id))->get_string_hpath());
    };
    const int v_id = static_cast<int>(pins.atom("v")->get_id());
    const int w_id = static_cast<int>(pins.atom("w")->get_id());

    EXPECT_EQ(holder(a4), "");
    fiomgr_user_put(pins, "w", a4);
    EXPECT_EQ(holder(a4), "w");
    EXPECT_EQ(manager->get_io_id_at_atom(pins.atom("w")), a4);
    fiomgr_user_put(pins, "v", a4);
    EXPECT_EQ(holder(a4), "v");
    // Placed elsewhere, v leaves its user location to w; unplaced, it is back.
    pins.place("v", a3);
    EXPECT_EQ(holder(a4), "w");
    EXPECT_EQ(holder(a3), "v");
    pins.atom("v")->set_location_index(-1);
    EXPECT_EQ(holder(a3), "");
    EXPECT_EQ(holder(a4), "v");
    design->remove_atom_location_constraint(v_id, FMAIN_USER_ASSIGNMENT_SOURCE);
    EXPECT_EQ(holder(a4), "w");
    design->replace_this_atoms_constraints_in_a_dangerous_manner(w_id, FMAIN_LOCATION_CONSTRAINT());
    EXPECT_EQ(holder(a4), "");
    // A constraint of another source is no user location.
    const FMAIN_LOCKED_CONSTRAINT elsewhere(0, 0, 0);
    design->add_atom_location_constraint(w_id, FMAIN_LOCATION_CONSTRAINT(elsewhere, FMAIN_REGION_SOURCE),
                                         FMAIN_REGION_SOURCE);
    fiomgr_user_put(pins, "w", a4);
    EXPECT_EQ(holder(a4), "w");
    std::string detail;
    EXPECT_FALSE(manager->assign_atom_to_pad(pins.atom("u"), a4, false, true, nullptr, &detail));
    EXPECT_EQ(detail, "Cannot place pin u on pad PIN_A4: pin w uses it");
    design->delete_atom(pins.atom("w"));
    EXPECT_EQ(holder(a4), "");
    EXPECT_TRUE(manager->assign_atom_to_pad(pins.atom("u"), a4, false, true, nullptr, nullptr));
}

}  // namespace
