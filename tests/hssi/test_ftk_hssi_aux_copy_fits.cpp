// Whole fits of a reference-clock divider whose auxiliary clock input the design leaves
// open while a PMA AUX block serves a channel the divider clocks: the fit gives the divider
// a copy of that block, places it at an AUX block whose clock reaches the divider, and
// the fitted netlist drives the divider from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ftk_test_driver.h"

namespace {

// "atom:output" at the atom's input; empty when it is open or missing.
std::string auxc_source(const nlohmann::ordered_json& design, const std::string& atom, int port) {
    for (const nlohmann::ordered_json& node : design["atoms"]) {
        if (node.value("name", "") != atom || !node.contains("inputs")) continue;
        for (const nlohmann::ordered_json& input : node["inputs"])
            if (input.value("port", -1) == port && input.contains("source"))
                return input["source"].get<std::string>() + ":" + std::to_string(input.value("output", -1));
    }
    return "";
}

// The fitted design of a fit that succeeded, placing every atom; null otherwise.
nlohmann::ordered_json auxc_fit(const nlohmann::ordered_json& design, const std::string& arguments) {
    const std::filesystem::path fitted =
        std::filesystem::path(::testing::TempDir()) / ("ftk_aux_copy_" + std::to_string(getpid()) + ".json");
    const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, arguments + " --write-fitted-design " + fitted.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded")) << run.output;
    EXPECT_FALSE(ftk_test_output_has(run, "unplaced atoms")) << run.output;
    EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
    std::ifstream in(fitted);
    nlohmann::ordered_json result = nlohmann::ordered_json::parse(in, nullptr, false);
    std::filesystem::remove(fitted);
    return run.status == 0 ? result : nlohmann::ordered_json();
}

}  // namespace

TEST(FtkHssiAuxCopyFits, AnOpenDividerAuxInputIsDrivenByACopyOfTheBlockServingItsChannel) {
    constexpr int aux_clock_in = 4752;
    struct AUX_CASE {
        const char* part;
        const char* divider;
        const char* aux;
        // A buffer of a channel the divider clocks, which the added AUX block drives; none
        // when the part's design has the block already.
        const char* served_buffer;
    };
    const AUX_CASE cases[] = {
        {"TRV44H", "xcvr:u_bonded|refclk_div", "xcvr:u_bonded|aux", "xcvr:u_bonded|ch1|rx_buf"},
        {"DRL8H", "xcvr:u_duplex|refclk_div", "xcvr:u_duplex|aux", nullptr},
    };
    for (const AUX_CASE& ac : cases) {
        SCOPED_TRACE(ac.part);
        nlohmann::ordered_json design = ftk_test_checked_part_design(ac.part);
        ASSERT_TRUE(design.is_object());
        if (ac.served_buffer != nullptr) {
            design["atoms"].push_back({{"name", ac.aux}, {"type", "torvik_hssi_pma_aux"}, {"outputs", {{{"port", 5759}}}}});
            nlohmann::ordered_json& buffer = ftk_test_design_atom(design, ac.served_buffer);
            ASSERT_TRUE(buffer.is_object());
            buffer["inputs"].push_back({{"port", aux_clock_in}, {"source", ac.aux}, {"output", 5759}});
        }
        ASSERT_EQ(auxc_source(design, ac.divider, aux_clock_in), "");
        const std::string device = std::string("--device ") + ac.part;

        // The copy shares the one AUX block of the strip with its original and is merged
        // into it, which now clocks the divider too.
        const nlohmann::ordered_json fitted = auxc_fit(design, device);
        ASSERT_TRUE(fitted.is_object());
        EXPECT_EQ(auxc_source(fitted, ac.divider, aux_clock_in), std::string(ac.aux) + ":5759");
        // Without the copy the divider's input stays open.
        const nlohmann::ordered_json plain =
            auxc_fit(design, device + " --set ftk_module_hssi_enable_hssi_pma_aux_duplication=off");
        ASSERT_TRUE(plain.is_object());
        EXPECT_EQ(auxc_source(plain, ac.divider, aux_clock_in), "");
    }
}
