// Whole fits of memory interfaces a user would write from the embedded ones: data pins
// added without locations, which the placer may put on the strobe's complement pad, and
// strobes with an nDQS pin of their own.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

using FREE_DQ_JSON = nlohmann::ordered_json;

constexpr int FREE_DQ_GROUP_VARIABLE = 817;
constexpr int FREE_DQ_NETWORK_WIDTH = 182;
constexpr int FREE_DQ_PAD_IS_DQ = 102;

// The atoms of data pin 0, copied as data pin `index`, the pin without a location.
void free_dq_add_pin(FREE_DQ_JSON& design, int index) {
    const std::string suffix = "[" + std::to_string(index) + "]";
    for (const char* name : {"mem_dq[0]", "mem_dq[0]~input", "mem_dq[0]~output", "mem:u_mem|dq_ddio_in[0]",
                             "mem:u_mem|dq_ddio_out[0]"}) {
        std::string text = ftk_test_design_atom(design, name).dump();
        for (size_t at = text.find("[0]"); at != std::string::npos; at = text.find("[0]", at + suffix.size()))
            text.replace(at, 3, suffix);
        FREE_DQ_JSON copy = FREE_DQ_JSON::parse(text);
        copy.erase("location");
        design["atoms"].push_back(copy);
    }
}

// The part's interface with data pins up to `dq_pins`, the added ones free, all of them
// and the strobe in one DQ group of `group` when it is not empty; the address pins from
// pin `first_address_pin` of the bank on when it is not 0.
FREE_DQ_JSON free_dq_design(const std::string& part, int dq_pins, const std::string& group, int first_address_pin) {
    FREE_DQ_JSON design = ftk_test_checked_part_design(part);
    if (!design.is_object()) return design;
    for (int i = 0; first_address_pin != 0; ++i) {
        FREE_DQ_JSON& address = ftk_test_design_atom(design, "mem_a[" + std::to_string(i) + "]");
        if (address.is_null()) break;
        const std::string pin = address["location"];
        address["location"] = pin.substr(0, 5) + std::to_string(first_address_pin + i);
    }
    int existing = 0;
    while (!ftk_test_design_atom(design, "mem_dq[" + std::to_string(existing) + "]").is_null()) ++existing;
    for (int i = existing; i < dq_pins; ++i) free_dq_add_pin(design, i);
    if (!group.empty()) {
        std::vector<std::string> pins = {"mem_dqs"};
        for (int i = 0; i < dq_pins; ++i) pins.push_back("mem_dq[" + std::to_string(i) + "]");
        for (const std::string& pin : pins) {
            ftk_test_design_atom(design, pin)["assignments"].push_back(
                {{"variable", FREE_DQ_GROUP_VARIABLE}, {"from", "mem_dqs"}, {"value", group}});
        }
    }
    return design;
}

// Fits the design on the part and reads back the fitted netlist; null when none was written.
FREE_DQ_JSON free_dq_fit(const FREE_DQ_JSON& design, const std::string& part, FTK_TEST_DRIVER_RUN* run) {
    const std::filesystem::path fitted =
        std::filesystem::temp_directory_path() / ("ftk_test_free_dq_" + std::to_string(getpid()) + ".json");
    std::string arguments = "--device " + part + " --write-fitted-design " + fitted.string();
    if (part.size() > 3 && part.compare(part.size() - 3, 3, "-ES") == 0)
        arguments += " --set enable_x4_groups_for_all_torvik_devices=on";
    *run = ftk_test_fit_design(design, arguments);
    FREE_DQ_JSON written;
    {
        std::ifstream in(fitted);
        if (in) written = FREE_DQ_JSON::parse(in, nullptr, false);
    }
    std::filesystem::remove(fitted);
    return written;
}

}  // namespace

// Free data pins place wherever the group allows, the strobe's single-ended complement pad
// included: the group's width lands on its strobe's delay chain and every data pin is
// flagged as one.
TEST(FtkFitMemintFreeDataPins, FreeDataPinsOfAGroupPlaceAndAreFlagged) {
    const struct {
        const char* name;
        const char* part;
        int dq_pins;
        const char* group;
        int width;
        int first_address_pin;
    } cases[] = {
        {"x8, two more pins", "TRV44M", 6, "", 9, 0},
        {"x4 with five pins", "TRV44M", 5, "4", 4, 0},
        // The address pins leave the group's pads to the data.
        {"x8/x9 with ten pins", "TRV44M", 10, "9", 9, 15},
        {"x16", "TRV44M", 16, "18", 18, 0},
        {"x36 over two banks", "DRL8M", 32, "36", 36, 0},
        {"x36 over two banks", "MRT15M", 32, "36", 36, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.name);
        const FREE_DQ_JSON design = free_dq_design(c.part, c.dq_pins, c.group, c.first_address_pin);
        ASSERT_TRUE(design.is_object());
        FTK_TEST_DRIVER_RUN r;
        FREE_DQ_JSON fitted = free_dq_fit(design, c.part, &r);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "181006")) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms: ")) << r.output;
        ASSERT_TRUE(fitted.is_object());
        const FREE_DQ_JSON& chain = ftk_test_design_atom(fitted, "mem:u_mem|dqs_delay_chain");
        ASSERT_TRUE(chain.is_object());
        EXPECT_EQ(chain["parameters"]["int"].value(std::to_string(FREE_DQ_NETWORK_WIDTH), 0), c.width);
        for (int i = 0; i < c.dq_pins; ++i) {
            const std::string pin = "mem_dq[" + std::to_string(i) + "]";
            const FREE_DQ_JSON& pad = ftk_test_design_atom(fitted, pin);
            ASSERT_TRUE(pad.is_object()) << pin;
            EXPECT_TRUE(pad["parameters"]["bool"].value(std::to_string(FREE_DQ_PAD_IS_DQ), false)) << pin;
        }
    }
}

// A strobe whose input buffer also takes an nDQS pin is a differential pair: with a
// single-ended standard the group check refuses it, naming both pins.
TEST(FtkFitMemintFreeDataPins, AStrobeWithItsOwnNdqsPinStillHasItsPairChecked) {
    FREE_DQ_JSON design = ftk_test_checked_part_design("TRV44M");
    ASSERT_TRUE(design.is_object());
    const std::string family = design["family"];
    design["atoms"].push_back({{"name", "mem_dqs_n"},
                               {"type", family + "_io_pad"},
                               {"outputs", FREE_DQ_JSON::array({{{"port", 115}}})},
                               {"assignments", FREE_DQ_JSON::array({{{"variable", 667}, {"value", "SSTL-15"}}})}});
    ftk_test_design_atom(design, "mem_dqs~input")["inputs"].push_back(
        {{"port", 10}, {"source", "mem_dqs_n"}, {"output", 115}});
    FTK_TEST_DRIVER_RUN r;
    free_dq_fit(design, "TRV44M", &r);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(ftk_test_output_has(r, "Error (181006): DQS I/O pin \"I/O pad mem_dqs\" connects to nDQS I/O pin "
                                       "\"I/O pad mem_dqs_n\", but uses the non-differential I/O standard SSTL-15-- "
                                       "both pins must be assigned a differential I/O standard"))
        << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "Internal Error")) << r.output;
}

// The data pins of a hard-PHY interface with their locations removed: each bit of the hard
// PHY reaches one DDIO output, so each pin takes the pad it was pinned to, and the pins
// placed first count towards their group's pads, not against them.
TEST(FtkFitMemintFreeDataPins, HardPhyDataPinsWithoutLocationsTakeThePadsTheirBitsReach) {
    // INT_MAX: every data pin.
    const int free_pins[] = {7, INT_MAX};
    const auto placed_line = [](const FTK_TEST_DRIVER_RUN& run, const std::string& pin) {
        const size_t placement = run.output.find("periphery placement: ");
        const size_t at = run.output.find(" " + pin + " ", placement);
        if (placement == std::string::npos || at == std::string::npos) return std::string();
        const size_t start = run.output.rfind('\n', at) + 1;
        return run.output.substr(start, run.output.find('\n', at) - start);
    };
    for (const char* part : {"DRL8MC", "MRT15MC"}) {
        const FREE_DQ_JSON pinned_design = ftk_test_checked_part_design(part);
        ASSERT_TRUE(pinned_design.is_object());
        const std::string arguments = std::string("--device ") + part;
        const FTK_TEST_DRIVER_RUN pinned = ftk_test_fit_design(pinned_design, arguments);
        ASSERT_EQ(pinned.status, 0) << pinned.output;
        for (int free : free_pins) {
            SCOPED_TRACE(std::string(part) + " " + std::to_string(free));
            FREE_DQ_JSON design = pinned_design;
            std::vector<std::string> pins;
            for (;;) {
                const std::string pin = "mem_dq[" + std::to_string(pins.size()) + "]";
                FREE_DQ_JSON& pad = ftk_test_design_atom(design, pin);
                if (pad.is_null()) break;
                if (static_cast<int>(pins.size()) < free) pad.erase("location");
                pins.push_back(pin);
            }
            ASSERT_GE(pins.size(), 8u);
            const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, arguments);
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms: ")) << r.output;
            for (const std::string& pin : pins) {
                const std::string line = placed_line(pinned, pin);
                EXPECT_NE(line.find("IOPAD:"), std::string::npos) << pin << "\n" << pinned.output;
                EXPECT_EQ(placed_line(r, pin), line) << pin;
            }
        }
    }
}
