// The placer's explanation of a cell that only ever found its locations full: the cell
// of its cluster that failed on a requirement of its own says why.
#include <gtest/gtest.h>

#include <string>

#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_propagate.h"
#include "tests/host/fpp/fpp_placer_fixture.h"

namespace {

// Two tiles of a pad and a buffer each, the buffers on one shared supply of two values.
class FppPlaceClusterReasonTest : public FppPlacerTest {
protected:
    FPP_SYMBOL TILE = sym("TILE"), PAD = sym("PAD"), BUF = sym("BUF"), VOLT = sym("VOLT");
    void SetUp() override {
        FPP_RESOURCE* supply = nullptr;
        for (const char* name : {"t0", "t1"}) {
            FPP_LOCATION* tile = location(name, TILE);
            location((std::string(name) + ".pad").c_str(), PAD, tile);
            FPP_LOCATION* buffer = location((std::string(name) + ".buf").c_str(), BUF, tile);
            if (supply == nullptr) {
                supply = FPP_RESOURCE::create_constant(VOLT, std::vector<FPP_SYMBOL>{sym("A"), sym("B")}, 1);
                buffer->add_resource(supply, true);
            } else {
                buffer->add_resource(supply, false);
            }
        }
    }
    // A tile cluster of a pad and a buffer that needs the value of the supply.
    void channel(const std::string& name, const char* value) {
        FPP_CELL* tile = cell(name.c_str(), TILE);
        cell((name + "_pad").c_str(), PAD, tile);
        cell((name + "_buf").c_str(), BUF, tile)->add_requirement(FPP_REQUIREMENT(VOLT, sym(value), 1, 0));
    }
};

}  // namespace

TEST_F(FppPlaceClusterReasonTest, TheBufferThatCannotShareTheSupplyExplainsItsCluster) {
    channel("x", "A");
    channel("y", "B");
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    EXPECT_FALSE(fpp_std_place(design, &device, true));
    ASSERT_EQ(capture.texts().size(), 1u);
    // Whichever channel comes second, its buffer's supply is the reason, not a full tile.
    const std::string text = capture.texts()[0];
    EXPECT_TRUE(text == "requirement x_buf VOLT A 2" || text == "requirement y_buf VOLT B 2") << text;
    EXPECT_EQ(capture.records()[0].number, 990001u);
}
