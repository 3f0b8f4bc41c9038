// Memory interfaces a user writes without the parameters their atoms are created with:
// the written designs leave those out, and designs without them fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ftk_test_driver.h"

// Written and read again, an atom keeps a value it was created with without the file
// naming it, and one set otherwise with it.
TEST(FtkFitMemintCreationValues, OnlyValuesOtherThanTheCreatedOnesAreWritten) {
    nlohmann::ordered_json design = ftk_test_checked_part_design("DRL8M");
    ASSERT_TRUE(design.is_object());
    for (const nlohmann::ordered_json& atom : design["atoms"]) {
        if (!atom.contains("parameters")) continue;
        for (const char* key : {"270", "229", "234"}) {
            EXPECT_FALSE(atom["parameters"].contains("bool") && atom["parameters"]["bool"].contains(key))
                << atom["name"] << " " << key;
        }
        EXPECT_FALSE(atom["parameters"].contains("int") && atom["parameters"]["int"].contains("324")) << atom["name"];
    }
    nlohmann::ordered_json& ddio = ftk_test_design_atom(design, "mem:u_mem|addr_ddio_out[0]");
    ASSERT_TRUE(ddio.is_object());
    ddio["parameters"]["bool"]["270"] = true;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ftk_test_creation_" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(file);
        out << design.dump(2);
    }
    const std::filesystem::path written =
        std::filesystem::temp_directory_path() / ("ftk_test_creation_w_" + std::to_string(getpid()) + ".json");
    const FTK_TEST_DRIVER_RUN r =
        ftk_test_run_driver("--device DRL8M --design " + file.string() + " --write-design " + written.string());
    std::filesystem::remove(file);
    nlohmann::ordered_json again;
    {
        std::ifstream in(written);
        again = nlohmann::ordered_json::parse(in, nullptr, false);
    }
    std::filesystem::remove(written);
    // Written before the fit is tried.
    ASSERT_TRUE(again.is_object()) << r.output;
    EXPECT_EQ(ftk_test_design_atom(again, "mem:u_mem|addr_ddio_out[0]")["parameters"]["bool"]["270"], true);
    EXPECT_FALSE(ftk_test_design_atom(again, "mem:u_mem|addr_ddio_out[1]").contains("parameters"));
}

// With every physical clock source left out the fitter infers the selects' kinds, the
// address/command kind among them, and reads the DDIO outputs' rate from their creation.
TEST(FtkFitMemintCreationValues, AnInterfaceWithoutPhysicalClockSourcesFits) {
    for (const char* part : {"TRV44M", "DRL8M", "MRT15M"}) {
        SCOPED_TRACE(part);
        nlohmann::ordered_json design = ftk_test_checked_part_design(part);
        ASSERT_TRUE(design.is_object());
        int removed = 0;
        for (nlohmann::ordered_json& atom : design["atoms"]) {
            if (atom.contains("parameters") && atom["parameters"].contains("enum"))
                removed += static_cast<int>(atom["parameters"]["enum"].erase("134"));
        }
        EXPECT_GT(removed, 0);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, std::string("--device ") + part);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "Internal Error")) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms: ")) << r.output;
    }
}
