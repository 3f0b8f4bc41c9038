// Whole fits of embedded designs a user left a parameter or an atom out of: the fit runs
// on the creation value, or the driver refuses the file in one line, never an internal error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

using JSON = nlohmann::ordered_json;

struct OMISSION_CASE {
    const char* part;
    const char* atom;
    // "kind key" of the parameter left out; null: the atom deleted, its loads left unconnected.
    const char* parameter;
    int status;
    // Status 2: the driver's one line, after the file's name; status 1: the fit's numbered
    // error; status 0: nothing.
    const char* message;
};

void omission_apply(JSON& design, const OMISSION_CASE& c) {
    if (c.parameter != nullptr) {
        const std::string parameter = c.parameter;
        const std::string kind = parameter.substr(0, parameter.find(' '));
        JSON& values = ftk_test_design_atom(design, c.atom)["parameters"][kind];
        ASSERT_TRUE(values.contains(parameter.substr(kind.size() + 1))) << c.atom << " " << parameter;
        values.erase(parameter.substr(kind.size() + 1));
        return;
    }
    JSON kept = JSON::array();
    for (JSON& atom : design["atoms"]) {
        if (atom["name"] == c.atom) continue;
        if (atom.contains("inputs"))
            for (JSON& input : atom["inputs"])
                if (input.value("source", "") == c.atom)
                    for (const char* key : {"source", "output", "output_index", "inverted"}) input.erase(key);
        kept.push_back(atom);
    }
    design["atoms"] = kept;
}

std::vector<std::string> omission_driver_lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ftk-fit:", 0) == 0) lines.push_back(line);
    return lines;
}

TEST(FtkFitDesignOmissions, ACreationValueFitsAndAMissingPairIsRefused) {
    const OMISSION_CASE cases[] = {
        // A receiver without its DPA flag is a plain one.
        {"TRV44A", "lvds:u_lvds|dpa_rx", "bool 36", 0, ""},
        // A bonded channel's PCS without its bonding consumption is an unbonded one, which
        // the bonded group's placement then has to find room for.
        {"TRV44H", "xcvr:u_bonded|ch0|tx_pcs", "enum 3493", 1,
         "Error (178006): Could not find locations for Transmitter channel for I/O xcvr:u_bonded|ch1|tx"},
        {"TRV44H", "xcvr:u_bonded|master_cgb", "enum 3593", 2,
         "atom 'xcvr:u_bonded|master_cgb' (atoms[13]): field 'parameters.enum.3593': torvik_hssi_pma_tx_cgb enum "
         "3593, the x1 clock source selection, is 10 while input 5978 is driven by 'xcvr:u_bonded|lc_pll' (atoms[12]), "
         "a torvik_hssi_lc_pll; a file that leaves it out gets 10 (no x1 clock), but a block with an x1 clock gives "
         "the "
         "selection of the input that clock uses"},
        {"DRL8L", "lvds:u_lvds|rx~bslip", "enum 3604", 2,
         "atom 'lvds:u_lvds|rx~bslip' (atoms[10]): field 'parameters.enum.3604': dralen_ir_fifo_userdes enum 3604, the "
         "FIFO mode, is 0 while input 4867 is driven by 'lvds:u_lvds|rx~dpa' (atoms[9]), a dralen_serdes_dpa; a file "
         "that leaves it out gets 0 (no LVDS FIFO), but an LVDS FIFO gives its mode: 2 (BSLIP), 3 (DESER) or 4 (SER)"},
        {"TRV44A", "clocks:u_clocks|pll", nullptr, 2,
         "atom 'clocks:u_clocks|pll~counter0' (atoms[11]): field 'inputs': torvik_pll_output_counter: input 4967 or "
         "4968 must be driven by output 4346 of a torvik_fractional_pll; it is not connected"},
        {"DRL8H", "xcvr:u_pcie|ch1|tx_pld", nullptr, 2,
         "atom 'xcvr:u_pcie|hip' (atoms[106]): field 'outputs': dralen_hssi_hd_bxlpe2_hip_top lane 1 has a receiver "
         "but no transmitter: output 5265 must drive input 4851 of a dralen_hssi_tx_pld_pcs_interface; it drives "
         "nothing"},
    };
    for (const OMISSION_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.atom + " " + (c.parameter != nullptr ? c.parameter : "deleted"));
        JSON design = ftk_test_checked_part_design(c.part);
        omission_apply(design, c);
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, "--device " + std::string(c.part));
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        const std::vector<std::string> lines = omission_driver_lines(run.output);
        if (c.status != 2) {
            EXPECT_TRUE(lines.empty()) << run.output;
            if (c.status == 1) {
                EXPECT_TRUE(ftk_test_output_has(run, c.message)) << run.output;
            }
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << run.output;
        const size_t file_end = lines[0].find(".json: ");
        ASSERT_NE(file_end, std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].substr(file_end + 7), c.message);
    }
}

}  // namespace
