// The I/O manager's pad check after placement: a pin's role is its atom's, and the pad
// it sits on must be bonded and of that role; the programming pins' standard fix-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/design/design_builder.h"
#include "host/dev/dev_pad_info.h"
#include "host/fitcc/fitcc_msgr.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

// Pins on the Torvik part's JTAG (F3), programming (F4), dual-purpose programming (F5)
// and unbonded (F7) pads.
const char* const s_pins[][2] = {{"a", "PIN_F3"}, {"b", "PIN_F4"}, {"c", "PIN_F7"}, {"d", "PIN_F5"}};

DESIGN* role_pins() {
    DESIGN_BUILDER b("roles", DEV_FAMILY_TORVIK);
    for (const auto& pin : s_pins) ftk_test_add_input_pin(b, pin[0]);
    return b.take();
}

struct CHECKED {
    bool ok;
    std::vector<std::string> texts;
    std::vector<unsigned> numbers;
};

CHECKED check(const FTK_TEST_IO_PINS& pins) {
    FITCC_MSGR msgr(pins.env());
    CHECKED result;
    result.ok = pins.io_manager()->legality_check(&msgr);
    for (MSG_POST* msg : msgr.take_all_messages()) {
        result.texts.push_back(msg->text());
        result.numbers.push_back(msg->get_number());
        delete msg;
    }
    return result;
}

}  // namespace

TEST(FiomgrPadRoles, APinMayTakeOnlyABondedPadOfItsRole) {
    FTK_TEST_IO_PINS pins(role_pins());
    FIOMGR_IO_MANAGER* manager = pins.io_manager();
    for (const auto& pin : s_pins) {
        const int pad = pins.pad_named(pin[1]);
        ASSERT_NE(pad, -1) << pin[1];
        ASSERT_TRUE(manager->assign_atom_to_pad(pins.atom(pin[0]), pad, false, true, nullptr, nullptr)) << pin[0];
    }
    CHECKED r = check(pins);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texts, (std::vector<std::string>{"Cannot place pin a on pad PIN_F3: the pad is a JTAG pad",
                                                 "Cannot place pin b on pad PIN_F4: the pad is a programming pad",
                                                 "Cannot place pin c on pad PIN_F7: the pad is not bonded out",
                                                 "Pin d uses dual-purpose programming pad PIN_F5"}));
    EXPECT_EQ(r.numbers, (std::vector<unsigned>{171006, 171006, 171005, 171007}));

    // Pins of those roles are at home there; no role makes an unbonded pad usable.
    pins.atom("a")->set_bit(CDB_ATOM_BITS_JTAG_PIN);
    pins.atom("b")->set_bit(CDB_ATOM_BITS_PROGRAMMING_PIN);
    pins.atom("d")->set_bit(CDB_ATOM_BITS_PROGRAMMING_PIN);
    r = check(pins);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.numbers, (std::vector<unsigned>{171005}));
    ASSERT_TRUE(manager->unassign_atom_from_pad(pins.atom("c"), pins.pad_named("PIN_F7"), false, true));
    r = check(pins);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.texts.empty());

    // A programming pin whose standard its pad does not support takes the device's
    // default; a JTAG pin keeps its own.
    ASSERT_TRUE(CUT_ATOM_IO::set_atom_io_std_using_cga(pins.atom("b"), DEV_IO_STANDARD_LVDS));
    ASSERT_TRUE(CUT_ATOM_IO::set_atom_io_std_using_cga(pins.atom("a"), DEV_IO_STANDARD_LVDS));
    const DEV_PAD_INFO* pad_info = pins.compile.device()->get_pad_info();
    EXPECT_TRUE(manager->fix_io_std_for_programming_pins());
    EXPECT_EQ(pins.io_std("b"),
              static_cast<DEV_IO_STANDARD_ENUM>(pad_info->get_int_data(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD)));
    EXPECT_EQ(pins.io_std("a"), DEV_IO_STANDARD_LVDS);
}
