// A cell's links between two port symbols leave both cells and the design.
#include <gtest/gtest.h>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"

// remove_links drops only the links of the cell it is called on whose ports match the given pair,
// removes them from both cells and the design, and returns how many went.
TEST(FppLinkRemoval, OnlyTheLinksBetweenThePortsGo) {
    FPP_DEVICE device;
    FPP_DESIGN design(&device);
    const FPP_SYMBOL out = FPP_SYMBOL::create("OUT", 0);
    const FPP_SYMBOL in = FPP_SYMBOL::create("IN", 0);
    const FPP_SYMBOL other = FPP_SYMBOL::create("OTHER", 0);
    FPP_CELL* src = FPP_CELL::create(&design, nullptr);
    FPP_CELL* dst = FPP_CELL::create(&design, nullptr);
    FPP_CELL* third = FPP_CELL::create(&design, nullptr);
    FPP_LINK::create(src, out, dst, in, {});
    FPP_LINK* kept_port = FPP_LINK::create(src, out, dst, other, {});
    FPP_LINK::create(src, out, dst, in, {});
    FPP_LINK* elsewhere = FPP_LINK::create(src, out, third, in, {});
    // Both duplicate links go, giving 2; kept_port differs in its destination port and elsewhere
    // ends at another cell, so both stay, in creation order.
    EXPECT_EQ(dst->remove_links(out, in), 2);
    EXPECT_EQ(dst->links(), std::vector<FPP_LINK*>{kept_port});
    EXPECT_EQ(src->links(), (std::vector<FPP_LINK*>{kept_port, elsewhere}));
    EXPECT_EQ(design.links(), (std::vector<FPP_LINK*>{kept_port, elsewhere}));
    EXPECT_EQ(dst->remove_links(out, in), 0);
    // From the source's side too.
    EXPECT_EQ(src->remove_links(out, in), 1);
    // The source side removed elsewhere, the one matching link it still held, which leaves third
    // with none.
    EXPECT_TRUE(third->links().empty());
    EXPECT_EQ(design.links(), std::vector<FPP_LINK*>{kept_port});
}
