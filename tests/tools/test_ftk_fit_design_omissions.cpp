// Whole fits of embedded designs a user left a parameter or an atom out of: the fit runs
// on the creation value, or the driver refuses the file in one line, never an internal error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

using JSON = nlohmann::ordered_json;

// One edit of a part's design and the exit status the fit of the edited file must end with: 0 for
// success, 1 for the fit's numbered error, 2 for the driver's one-line refusal.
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

// The atom gone, its loads left unconnected.
void omission_delete(JSON& design, const std::string& name) {
    // Rebuilds the atoms array without every atom of that name; each input that read from it loses
    // source, output, output_index and inverted, so it stays in its atom as an open port rather
    // than naming an atom that no longer exists.
    JSON kept = JSON::array();
    for (JSON& atom : design["atoms"]) {
        if (atom["name"] == name) continue;
        if (atom.contains("inputs"))
            for (JSON& input : atom["inputs"])
                if (input.value("source", "") == name)
                    for (const char* key : {"source", "output", "output_index", "inverted"}) input.erase(key);
        kept.push_back(atom);
    }
    design["atoms"] = kept;
}

// Splits the parameter at its first space, so enum 3493 erases key 3493 from the atom's
// parameters.enum object; a null parameter deletes the atom instead.
void omission_apply(JSON& design, const OMISSION_CASE& c) {
    if (c.parameter != nullptr) {
        const std::string parameter = c.parameter;
        const std::string kind = parameter.substr(0, parameter.find(' '));
        // operator[] on a missing kind adds a null entry; contains on it is then false, and the
        // check below fails.
        JSON& values = ftk_test_design_atom(design, c.atom)["parameters"][kind];
        // Checks that the key is there before erasing, so a case cannot pass on a design the edit
        // left unchanged.
        ASSERT_TRUE(values.contains(parameter.substr(kind.size() + 1))) << c.atom << " " << parameter;
        values.erase(parameter.substr(kind.size() + 1));
        return;
    }
    omission_delete(design, c.atom);
}

// Runs each case through edit, fit and status check; the expected message is read only for
// statuses 1 and 2.
TEST(FtkFitDesignOmissions, ACreationValueFitsAndAMissingPairIsRefused) {
    const OMISSION_CASE cases[] = {
        // A receiver without its DPA flag is a plain one.
        {"TRV44A", "lvds:u_lvds|dpa_rx", "bool 36", 0, ""},
        // A bonded channel's PCS without its bonding consumption, its bonding inputs driven,
        // cannot be an unbonded one.
        {"TRV44H", "xcvr:u_bonded|ch0|tx_pcs", "enum 3493", 2,
         "atom 'xcvr:u_bonded|ch0|tx_pcs' (atoms[16]): field 'parameters.enum.3493': torvik_hssi_8g_tx_pcs enum 3493, "
         "the control-plane bonding consumption, is 0 while input 4523 is driven by 'xcvr:u_bonded|ch1|tx_pcs' "
         "(atoms[24]), a torvik_hssi_8g_tx_pcs; a file that leaves it out gets 0 (not bonded), but a PCS of a bonded "
         "group gives its place in it: 1 (the master), 2 or 3 (a slave above or below it)"},
        {"DRL8H", "xcvr:u_pcie|ch1|rx_pcs", "enum 3436", 2,
         "atom 'xcvr:u_pcie|ch1|rx_pcs' (atoms[138]): field 'parameters.enum.3436': dralen_hssi_8g_rx_pcs enum 3436, "
         "the control-plane bonding consumption, is 0 while input 4523 is driven by 'xcvr:u_pcie|ch2|rx_pcs' "
         "(atoms[158]), a dralen_hssi_8g_rx_pcs; a file that leaves it out gets 0 (not bonded), but a PCS of a bonded "
         "group gives its place in it: 1 (the master), 2 or 3 (a slave above or below it)"},
        // A soft-CDR receiver's DPA without its mode would be a transmitter's.
        {"DRL8L", "lvds:u_lvds|rx_cdr~dpa", "enum 191", 2,
         "atom 'lvds:u_lvds|rx_cdr~dpa' (atoms[27]): field 'parameters.enum.191': dralen_serdes_dpa enum 191, the DPA "
         "mode, is 0 while input 3371 is driven by 'rx_cdr~input' (atoms[26]), a dralen_io_ibuf; a file that leaves "
         "it out gets 0 (transmitter), but a receiver's DPA gives its mode: 1 (receiver) or 2 (both)"},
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
         "4968 bit 0 must be driven by output 4346 of a torvik_fractional_pll; it is not connected"},
        {"DRL8H", "xcvr:u_pcie|ch1|tx_pld", nullptr, 2,
         "atom 'xcvr:u_pcie|hip' (atoms[106]): field 'outputs': dralen_hssi_hd_bxlpe2_hip_top lane 1 has a receiver "
         "but no transmitter: output 5265 must drive input 4851 of a dralen_hssi_tx_pld_pcs_interface; it drives "
         "nothing"},
    };
    for (const OMISSION_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.atom + " " + (c.parameter != nullptr ? c.parameter : "deleted"));
        // Each case starts from a freshly loaded design, so edits never pile up across cases.
        JSON design = ftk_test_checked_part_design(c.part);
        omission_apply(design, c);
        // The part is passed as --device so the fit runs on the part the design was loaded for.
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, "--device " + std::string(c.part));
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        const std::vector<std::string> lines = ftk_test_driver_lines(run.output);
        // Statuses 0 and 1 must leave no driver line; status 1 must also show its message
        // somewhere in the output, while for status 0 the message is not read.
        if (c.status != 2) {
            EXPECT_TRUE(lines.empty()) << run.output;
            if (c.status == 1) {
                EXPECT_TRUE(ftk_test_output_has(run, c.message)) << run.output;
            }
            continue;
        }
        // A refusal is exactly one driver line, compared in full after the file's name.
        ASSERT_EQ(lines.size(), 1u) << run.output;
        // The file name ends at the first .json: and the message starts 7 characters on; in
        // a.json: atom ..., the find gives 1 and the message starts at 8.
        const size_t file_end = lines[0].find(".json: ");
        ASSERT_NE(file_end, std::string::npos) << lines[0];
        // EXPECT_EQ rather than a suffix test: nothing may follow the message.
        EXPECT_EQ(lines[0].substr(file_end + 7), c.message);
    }
}

// A transmit channel with one side of it deleted, the other left as it was: the reader
// names the atom of the channel that lacks its partner, on every family.
TEST(FtkFitDesignOmissions, ATransmitChannelWithoutOneSideIsRefusedNamingIt) {
    // The PMA side, from the clock generation block to the pad; deleting all five leaves the
    // channel's tx_pma without its serializer, which the first three cases' messages name.
    const char* const pma_chain[] = {"cgb", "ser", "tx_buf", "tx~output", "tx"};
    // The PCS side; deleting it leaves the serializer's input 4459 without a driver, as the last
    // case's message shows.
    const char* const pcs_side[] = {"tx_pld", "tx_pcs", "tx_pma"};
    const struct {
        const char* part;
        const char* channel;
        bool pma;  // the PMA chain deleted; else the PCS side
        const char* message;
    } cases[] = {
        {"TRV44H", "xcvr:u_bonded|ch0", true,
         "atom 'xcvr:u_bonded|ch0|tx_pma' (atoms[16]): field 'inputs': torvik_hssi_tx_pcs_pma_interface: input 4801 "
         "must be driven by output 5813 of a torvik_hssi_pma_tx_ser; it is not connected"},
        {"DRL8H", "xcvr:u_cpri|tx_ch", true,
         "atom 'xcvr:u_cpri|tx_ch|tx_pma' (atoms[205]): field 'outputs': dralen_hssi_tx_pcs_pma_interface: output "
         "5861 must drive input 4459 of a dralen_hssi_pma_tx_ser, or input 4801 must be driven by output 5813 of a "
         "dralen_hssi_pma_tx_ser; it drives nothing"},
        {"MRT15H", "xcvr:u_pcie|ch1", true,
         "atom 'xcvr:u_pcie|ch1|tx_pma' (atoms[160]): field 'outputs': mirtel_hssi_tx_pcs_pma_interface: output 5861 "
         "must drive input 4459 of a mirtel_hssi_pma_tx_ser, or input 4801 must be driven by output 5813 of a "
         "mirtel_hssi_pma_tx_ser; it drives nothing"},
        {"DRL8H", "xcvr:u_cpri|tx_ch", false,
         "atom 'xcvr:u_cpri|tx_ch|ser' (atoms[204]): field 'inputs': dralen_hssi_pma_tx_ser that drives a transmit "
         "buffer (output 5535): input 4459 must be driven by output 5861 of a dralen_hssi_tx_pcs_pma_interface; it is "
         "not connected"},
    };
    // Every case expects a refusal, so status 2 and a single driver line are checked for each.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.channel + (c.pma ? " without its PMA chain" : " without its PCS"));
        JSON design = ftk_test_checked_part_design(c.part);
        if (c.pma) {
            // Atoms are deleted one by one; each call also opens the inputs the deleted atom
            // drove, among them inputs of atoms deleted later in the list.
            for (const char* atom : pma_chain) omission_delete(design, std::string(c.channel) + "|" + atom);
        } else {
            for (const char* atom : pcs_side) omission_delete(design, std::string(c.channel) + "|" + atom);
        }
        // Each edited design is fitted on its own part, as in the first test.
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, "--device " + std::string(c.part));
        EXPECT_EQ(run.status, 2) << run.output;
        const std::vector<std::string> lines = ftk_test_driver_lines(run.output);
        ASSERT_EQ(lines.size(), 1u) << run.output;
        const size_t file_end = lines[0].find(".json: ");
        ASSERT_NE(file_end, std::string::npos) << lines[0];
        // Compared in full, the message must name the atom, field and rule exactly.
        EXPECT_EQ(lines[0].substr(file_end + 7), c.message);
    }
}

}  // namespace
