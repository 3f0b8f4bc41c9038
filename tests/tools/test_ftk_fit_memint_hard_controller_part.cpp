// The Dralen and Mirtel parts whose embedded interface runs on the hard controller and
// PHY, fitted as `make run` fits them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ftk_test_driver.h"

// The fit creates the controller's and the PHY's cells, places everything, and puts the
// LFIFO behind the PHY's first read-data-valid bit; the other bits stay tied high.
TEST(FtkFitMemintHardControllerPart, EmbeddedInterfaceFitsWithTheLfifoBehindThePhy) {
    for (const char* part : {"DRL8MC", "MRT15MC"}) {
        SCOPED_TRACE(part);
        const std::filesystem::path fitted = std::filesystem::temp_directory_path() /
                                             ("ftk_test_hmc_part_" + std::to_string(getpid()) + ".json");
        const FTK_TEST_DRIVER_RUN r =
            ftk_test_run_driver(std::string("--device ") + part +
                                " --debug 10 --set ftk_module_mint_debug=on --write-fitted-design " + fitted.string());
        nlohmann::ordered_json written;
        {
            std::ifstream in(fitted);
            written = nlohmann::ordered_json::parse(in, nullptr, false);
        }
        std::filesystem::remove(fitted);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "MINT: Created 1 HPHY cells and 1 HMC cells")) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms: ")) << r.output;
        for (const char* kind : {" HMC:", " HPHY:", " LFIFO:", " READFIFO:"})
            EXPECT_TRUE(ftk_test_output_has(r, kind)) << kind;

        ASSERT_TRUE(written.is_object());
        const nlohmann::ordered_json& phy = ftk_test_design_atom(written, "mem:u_mem|hphy");
        ASSERT_TRUE(phy.is_object());
        int from_lfifo = 0;
        int tied = 0;
        for (const nlohmann::ordered_json& in : phy["inputs"]) {
            if (in["port"] != 4913) continue;
            if (in.contains("source")) {
                EXPECT_EQ(in.value("index", 0), 0);
                EXPECT_EQ(in["source"], "mem:u_mem|lfifo");
                EXPECT_EQ(in["output"], 4652);
                ++from_lfifo;
            } else {
                EXPECT_EQ(in["tie"], "vcc");
                ++tied;
            }
        }
        EXPECT_EQ(from_lfifo, 1);
        EXPECT_EQ(tied, 4);
    }
}
