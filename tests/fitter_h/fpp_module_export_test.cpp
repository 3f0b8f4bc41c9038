// What every periphery module inherits when it overrides nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"

namespace {

TEST(FppModuleDefaults, AModuleThatOverridesNothingPassesEveryStageButPrRcf) {
    FTK_TEST_CAPTURE capture;
    FPP_ENV env;
    // Two default modules are added so that their ids and their shared name can be compared.
    env.add_module(new FPP_MODULE());
    env.add_module(new FPP_MODULE());
    ASSERT_TRUE(env.refresh_fpp_env());
    // Every stage up to FPP_OP_MAX is run with the default callbacks. Each one succeeds except
    // creating PR RCF for global signals, which answers false.
    for (int op = 0; op < FPP_ENV::FPP_OP_MAX; ++op) {
        const bool expected = op != FPP_ENV::FPP_OP_CREATE_PR_RCF_FOR_GLOBAL_SIGNALS;
        EXPECT_EQ(env.perform_op(static_cast<FPP_ENV::FPP_OP>(op)), expected) << "stage " << op;
    }
    // By default a module is required, and the second module added gets id 1. name() returns one
    // string object for every instance, as the address comparison shows.
    EXPECT_TRUE(env.modules()[0]->is_required());
    EXPECT_EQ(env.modules()[1]->id(), 1);
    EXPECT_EQ(env.modules()[0]->name(), "FPP_MODULE");
    EXPECT_EQ(&env.modules()[0]->name(), &env.modules()[1]->name());
}

TEST(FppModuleDefaults, PlacerCallbacksLeaveEverythingToThePlacer) {
    FTK_TEST_CAPTURE capture;
    FPP_DEVICE device;
    FPP_DESIGN design(&device);
    FPP_MODULE module;
    FPP_CELL* cell = FPP_CELL::create(&design, &module);
    cell->set_name("pll~counter");
    FPP_LOCATION* location = FPP_LOCATION::create(&device);
    FPP_LOCATION* other = FPP_LOCATION::create(&device);

    EXPECT_EQ(module.get_equivalence_class(cell), -1);
    // Worked example: can_likely_place accepts the location and leaves cost at 7 and the message
    // null. Whatever the caller stores beforehand is what it reads back.
    int cost = 7;
    MSG_POST* message = nullptr;
    EXPECT_TRUE(module.can_likely_place(cell, location, &cost, &message));
    EXPECT_EQ(cost, 7);
    EXPECT_EQ(message, nullptr);
    EXPECT_TRUE(module.move(cell, location, other, &message));
    // With no preference of its own, next_cell_to_place returns null even when the candidate list
    // holds the cell.
    EXPECT_EQ(module.next_cell_to_place(cell, {cell}), nullptr);
    std::vector<FPP_LOCATION*> order{other, location};
    // The list is given in reverse creation order, and the default leaves it exactly as given.
    module.sort_locations(cell, order);
    EXPECT_EQ(order, (std::vector<FPP_LOCATION*>{other, location}));
    int flexibility = 3;
    // The default leaves the flexibility at its incoming value of 3.
    module.adjust_flexibility(cell, flexibility);
    EXPECT_EQ(flexibility, 3);
    // Both name callbacks fall back to the cell's own name.
    EXPECT_EQ(module.guess_atom_name(cell), "pll~counter");
    EXPECT_EQ(module.user_cell_description(cell), "pll~counter");
    std::string text = "untouched";
    // Returning false means no description is given, and the text argument is left as it was.
    EXPECT_FALSE(module.user_type_description(FPP_SYMBOL::create("PLL", 0), text));
    EXPECT_EQ(text, "untouched");
    bool handled = false;
    const FPP_REQUIREMENT requirement(FPP_SYMBOL::create("TYPE", 0), FPP_NULL, 1, 0);
    const FPP_LINK link(cell, FPP_NULL, cell, FPP_NULL, {});
    // Both overloads of each error callback, with or without locations or RR nodes, return no
    // message. They leave handled false.
    EXPECT_EQ(module.user_error_requirement(cell, requirement, 1, &handled), nullptr);
    EXPECT_EQ(module.user_error_requirement(cell, requirement, 1, {location}, &handled), nullptr);
    EXPECT_EQ(module.user_error_link(cell, link, 3, &handled), nullptr);
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> nodes;
    EXPECT_EQ(module.user_error_link(cell, link, 3, &nodes, &handled), nullptr);
    EXPECT_EQ(module.user_error_port_signal(cell, 0, &handled), nullptr);
    EXPECT_FALSE(handled);
}

// Answers the short forms of the error callbacks and records what reached them.
class ANSWERING_MODULE : public FPP_MODULE {
public:
    using FPP_MODULE::user_error_link;
    using FPP_MODULE::user_error_requirement;

    // Records what arrived and answers with an error message, which the caller then owns and
    // deletes.
    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) override {
        seen = {cell, requirement.name(), code, handled};
        return new MSG_E();
    }
    // Stores the link's destination port in the name slot so the test can tell the link call from
    // the requirement call. It answers with a warning.
    MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) override {
        seen = {cell, link.dst_port(), code, handled};
        return new MSG_W();
    }

    // Starts from sentinel values (null cell, FPP_NULL, code -1), so a callback that never ran
    // shows in the checks.
    struct SEEN {
        FPP_CELL* cell;
        FPP_SYMBOL name;
        int code;
        bool* handled;
    } seen = {nullptr, FPP_NULL, -1, nullptr};
};

TEST(FppModuleDefaults, TheLongErrorCallbacksForwardToTheShortOnes) {
    FTK_TEST_CAPTURE capture;
    FPP_DEVICE device;
    FPP_DESIGN design(&device);
    ANSWERING_MODULE module;
    // The long forms are called through the base class. Their default forwards to the overridden
    // short forms, passing on the same cell, code and handled pointer.
    FPP_MODULE& base = module;
    FPP_CELL* cell = FPP_CELL::create(&design, &module);
    bool handled = false;
    const FPP_SYMBOL name = FPP_SYMBOL::create("LOC_INDEX", 0);

    // The message returned is the one the short form created, so this test deletes it.
    MSG_POST* message = base.user_error_requirement(cell, FPP_REQUIREMENT(name, FPP_NULL, 1, 0), 4,
                                                    {FPP_LOCATION::create(&device)}, &handled);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->get_type(), MSG_POST_TYPE_ERROR);
    delete message;
    EXPECT_EQ(module.seen.cell, cell);
    EXPECT_EQ(module.seen.name, name);
    EXPECT_EQ(module.seen.code, 4);
    EXPECT_EQ(module.seen.handled, &handled);

    const FPP_SYMBOL port = FPP_SYMBOL::create("CLKIN", 0);
    // A null RR node set is accepted by the long link form, which still forwards to the short
    // form.
    message = base.user_error_link(cell, FPP_LINK(cell, FPP_NULL, cell, port, {}), 3, nullptr, &handled);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->get_type(), MSG_POST_TYPE_WARNING);
    delete message;
    EXPECT_EQ(module.seen.name, port);
    EXPECT_EQ(module.seen.code, 3);
}

TEST(FppModuleDefaults, ADeviceOrDesignIsSetOnceUntilCleared) {
    FTK_TEST_CAPTURE capture;
    FPP_DEVICE first_device, second_device;
    // Both designs sit on the first device, because only the design pointers take part in the
    // check.
    FPP_DESIGN first_design(&first_device), second_design(&first_device);
    FPP_MODULE module;
    // A device may be set, cleared with null and then set again. Setting another while one is held
    // is an internal error.
    module.set_device(&first_device);
    module.set_device(nullptr);
    module.set_device(&second_device);
    FTK_EXPECT_INTERNAL_ERROR(module.set_device(&first_device), "!device || (!m_device && !m_fpp_device)");

    // Designs follow the same rule as devices: clear with null before setting another.
    module.set_design(&first_design);
    module.set_design(nullptr);
    module.set_design(&second_design);
    FTK_EXPECT_INTERNAL_ERROR(module.set_design(&first_design), "!design || (!m_design && !m_fpp_design)");
}

}  // namespace
