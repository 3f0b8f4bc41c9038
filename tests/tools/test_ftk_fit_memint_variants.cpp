#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ftk_test_driver.h"

// Variants of the embedded memory interfaces that a user would write from the written
// design: the Dralen and Mirtel interface driven by the hard controller and PHY.
namespace {

using JSON = nlohmann::ordered_json;

constexpr int DQ_PINS = 8;
// The PHY's DQ bits per DDIO output on the catalogue's parts.
constexpr int PHY_BITS_PER_PIN = 4;
constexpr int RDATA_VALID_BITS = 5;

JSON input(int port, const std::string& source, int output, int output_index = 0) {
    JSON in = {{"port", port}, {"source", source}, {"output", output}};
    if (output_index != 0) in["output_index"] = output_index;
    return in;
}

// The hard PHY launches the data pins' DDIO outputs and is clocked by the strobe's and
// the data's chains; the controller, clocked by a half-rate chain, commands it. Every
// read-data-valid input of the PHY is tied to VCC for the LFIFO bypass, and the LFIFO
// enables a read FIFO behind each data pin's DDIO input.
void add_hard_controller(JSON& design) {
    const std::string family = design["family"];
    JSON& atoms = design["atoms"];
    atoms.push_back({{"name", "mem:u_mem|hr_ldc"},
                     {"type", family + "_leveling_delay_chain"},
                     {"outputs", JSON::array({{{"port", 383}}})},
                     {"inputs", JSON::array({input(3075, "mem:u_mem|ldc_clk", 21), input(268, "mem:u_mem|dll", 250)})},
                     {"parameters", {{"enum", {{"134", 3}}}}}});
    atoms.push_back({{"name", "mem:u_mem|hmc"},
                     {"type", family + "_hmc"},
                     {"outputs", JSON::array({{{"port", 2}}})},
                     {"inputs", JSON::array({input(4251, "mem:u_mem|hr_ldc", 383)})}});
    JSON phy_outputs = JSON::array();
    for (int i = 0; i < DQ_PINS; ++i) phy_outputs.push_back({{"port", 5918}, {"index", PHY_BITS_PER_PIN * i}});
    JSON phy_inputs = JSON::array({input(4950, "mem:u_mem|dqs_ldc", 383), input(4951, "mem:u_mem|dq_ldc", 383),
                                   input(18, "mem:u_mem|hmc", 2)});
    for (int i = 0; i < RDATA_VALID_BITS; ++i) phy_inputs.push_back({{"port", 4913}, {"index", i}, {"tie", "vcc"}});
    atoms.push_back({{"name", "mem:u_mem|hphy"},
                     {"type", family + "_mem_phy"},
                     {"outputs", phy_outputs},
                     {"inputs", phy_inputs}});
    atoms.push_back({{"name", "mem:u_mem|lfifo"},
                     {"type", family + "_lfifo"},
                     {"outputs", JSON::array({{{"port", 4651}}, {{"port", 4652}}})},
                     {"inputs", JSON::array({{{"port", 3400}, {"tie", "vcc"}}})}});
    for (int i = 0; i < DQ_PINS; ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        ftk_test_design_atom(design, "mem:u_mem|dq_ddio_out" + index)["inputs"][0] =
            input(548, "mem:u_mem|hphy", 5918, PHY_BITS_PER_PIN * i);
        atoms.push_back({{"name", "mem:u_mem|rdfifo" + index},
                         {"type", family + "_ir_fifo_userdes"},
                         {"outputs", JSON::array({{{"port", 2}}})},
                         {"inputs", JSON::array({input(31, "mem:u_mem|dq_ddio_in" + index, 509),
                                                 input(4871, "mem:u_mem|lfifo", 4651)})}});
    }
}

}  // namespace

// The controller and PHY become cells under one HMCPHY cell with the interface's DQ
// group, the group joins an optimisation group through the interface's PLL, everything
// places, and after placement the PHY's first read-data-valid bit, tied to VCC, takes
// the LFIFO's signal: the LFIFO stands behind that bit. The PHY clock buffer stays the
// one unplaced atom.
TEST(FtkFitMemintVariants, HardControllerAndPhyPlaceAndBypassTheLfifo) {
    for (const char* part : {"DRL8M", "MRT15M"}) {
        SCOPED_TRACE(part);
        JSON design = ftk_test_checked_part_design(part);
        ASSERT_TRUE(design.is_object());
        const std::string family = design["family"];
        add_hard_controller(design);
        const std::filesystem::path fitted =
            std::filesystem::temp_directory_path() / ("ftk_test_memint_fitted_" + std::to_string(getpid()) + ".json");
        const FTK_TEST_DRIVER_RUN r =
            ftk_test_fit_design(design, "--device " + std::string(part) + " --debug 10 --set ftk_module_mint_debug=on " +
                                            "--write-fitted-design " + fitted.string());
        JSON written;
        {
            std::ifstream in(fitted);
            written = JSON::parse(in, nullptr, false);
        }
        std::filesystem::remove(fitted);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "MINT: Created 1 HPHY cells and 1 HMC cells")) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "MINT: Identified 1 MEMINT_OP_GROUPs")) << r.output;
        for (const char* placed : {"mem:u_mem|hmc                            HMC:X0Y59S2",
                                   "mem:u_mem|hphy                           HPHY:X0Y59S3",
                                   "mem:u_mem|lfifo                          LFIFO:X0Y1S39",
                                   "mem:u_mem|rdfifo[0]                      READFIFO:X0Y2S700",
                                   "mem:u_mem|rdfifo[7]                      READFIFO:X0Y5S701"}) {
            EXPECT_TRUE(ftk_test_output_has(r, placed)) << placed;
        }
        EXPECT_TRUE(ftk_test_output_has(r, "unplaced atoms: 1\n  " + family + "_phy_clkbuf ")) << r.output;

        const JSON& phy = ftk_test_design_atom(written, "mem:u_mem|hphy");
        ASSERT_TRUE(phy.is_object());
        int bypassed = 0;
        int tied = 0;
        for (const JSON& in : phy["inputs"]) {
            if (in["port"] != 4913) continue;
            if (in.contains("source")) {
                EXPECT_EQ(in.value("index", 0), 0);
                EXPECT_EQ(in["source"], "mem:u_mem|lfifo");
                EXPECT_EQ(in["output"], 4652);
                ++bypassed;
            } else {
                EXPECT_EQ(in["tie"], "vcc");
                ++tied;
            }
        }
        EXPECT_EQ(bypassed, 1);
        EXPECT_EQ(tied, RDATA_VALID_BITS - 1);
        const std::string line = "LFIFO_BYPASS: connecting DDIOPHYDQSLOGICRDATAVALID[0] of HPHY atom ";
        EXPECT_TRUE(ftk_test_output_has(r, line)) << r.output;
    }
}
