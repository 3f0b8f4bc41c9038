// The periphery placer tells a cell's moves to the modules registered with it, and
// only to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/fpp/fpp_place.h"
#include "tests/host/fpp/fpp_placer_fixture.h"

namespace {

TEST_F(FppPlacerTest, OnlyTheModulesRegisteredWithACellHearOfItsMoves) {
    const FPP_SYMBOL PAD = sym("PAD");
    FPP_LOCATION* l1 = location("L1", PAD);
    FPP_LOCATION* l2 = location("L2", PAD);
    TEST_MODULE* other = new TEST_MODULE();
    env.add_module(other);
    FPP_CELL* x = cell("x", PAD);
    x->register_module(other);
    // Made by the module, which did not register.
    FPP_CELL* y = FPP_CELL::create(design, module);
    y->set_name("y");
    y->set_type(PAD);
    other->allow_move = [&](FPP_CELL* moved, FPP_LOCATION*, FPP_LOCATION* to) { return !(moved == x && to == l1); };

    // The second module refuses: the first hears that the cell left again.
    EXPECT_FALSE(fpp_std_place(x, l1, false, false));
    EXPECT_EQ(x->location(), nullptr);
    EXPECT_TRUE(fpp_std_place(x, l2, false, false));
    EXPECT_TRUE(fpp_std_place(y, l1, false, false));
    EXPECT_TRUE(fpp_std_unplace(x, l2));
    EXPECT_EQ(module->moves, (std::vector<std::string>{"+x@L1", "-x@L1", "+x@L2", "-x@L2"}));
    EXPECT_EQ(other->moves, (std::vector<std::string>{"!x@L1", "+x@L2", "-x@L2"}));

    // A refused departure leaves the cell where it is, and the modules that let it go
    // have it back.
    ASSERT_TRUE(fpp_std_place(x, l2, false, false));
    other->allow_move = [&](FPP_CELL*, FPP_LOCATION*, FPP_LOCATION* to) { return to != nullptr; };
    EXPECT_FALSE(fpp_std_unplace(x, l2));
    EXPECT_EQ(x->location(), l2);
    EXPECT_EQ(module->moves.back(), "+x@L2");
}

}  // namespace
