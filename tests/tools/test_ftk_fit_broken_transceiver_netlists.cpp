// Whole fits of embedded transceiver designs edited into netlists synthesis never writes,
// which the back end would end in an internal error: the driver refuses the file in one
// line naming the atom, its port and the rule, on every family.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

using JSON = nlohmann::ordered_json;

// The atoms of a channel whose last name part is listed, copied after the design's atoms
// as `copy|...` and wired among themselves as the originals are.
void broken_copy_channel(JSON& design, const std::string& channel, const std::string& copy,
                         const std::vector<std::string>& leaves) {
    const auto copied = [&](const std::string& name) {
        if (name.rfind(channel + "|", 0) != 0) return false;
        const std::string leaf = name.substr(channel.size() + 1);
        return std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
    };
    JSON copies = JSON::array();
    for (const JSON& atom : design["atoms"]) {
        if (!copied(atom["name"])) continue;
        JSON twin = atom;
        twin["name"] = copy + atom["name"].get<std::string>().substr(channel.size());
        twin.erase("location");
        twin.erase("assignments");
        if (twin.contains("inputs"))
            for (JSON& input : twin["inputs"])
                if (input.contains("source") && copied(input["source"]))
                    input["source"] = copy + input["source"].get<std::string>().substr(channel.size());
        copies.push_back(twin);
    }
    for (const JSON& twin : copies) design["atoms"].push_back(twin);
}

// The channel's atoms gone, the inputs they drove left unconnected.
void broken_delete_channel(JSON& design, const std::string& channel) {
    JSON kept = JSON::array();
    for (JSON& atom : design["atoms"]) {
        if (atom["name"].get<std::string>().rfind(channel + "|", 0) == 0) continue;
        if (atom.contains("inputs"))
            for (JSON& input : atom["inputs"])
                if (input.value("source", "").rfind(channel + "|", 0) == 0)
                    for (const char* key : {"source", "output", "output_index", "inverted"}) input.erase(key);
        kept.push_back(atom);
    }
    design["atoms"] = kept;
}

const std::vector<std::string> s_tx_half = {"cgb", "tx_pld", "tx_pcs", "tx_pma", "ser", "tx_buf", "tx~output", "tx"};

TEST(FtkFitBrokenTransceiverNetlists, TheReaderRefusesWhatTheBackEndCannotCount) {
    const struct {
        const char* part;
        std::function<void(JSON&)> edit;
        const char* message;
    } cases[] = {
        // A second master reading the bonding outputs of the master's neighbours.
        {"TRV44HC-ES", [](JSON& d) { broken_copy_channel(d, "xcvr:u_bonded|ch1", "xcvr:u_bonded|ch1c", s_tx_half); },
         "atom 'xcvr:u_bonded|ch0|tx_pcs' (atoms[16]): field 'outputs': torvik_hssi_8g_tx_pcs in a bonded group (enum "
         "3493, the control-plane bonding consumption, is 2): output 5598 may drive the bonding inputs of only one "
         "other torvik_hssi_8g_tx_pcs, its neighbour in the group's chain; it drives input 4522 of "
         "'xcvr:u_bonded|ch1|tx_pcs' (atoms[24]), a torvik_hssi_8g_tx_pcs, and input 4522 of "
         "'xcvr:u_bonded|ch1c|tx_pcs' (atoms[49]), a torvik_hssi_8g_tx_pcs"},
        {"DRL8H", [](JSON& d) { broken_delete_channel(d, "xcvr:u_pcie|ch3"); },
         "atom 'xcvr:u_pcie|hip' (atoms[106]): field 'inputs': dralen_hssi_hd_bxlpe2_hip_top runs lanes 0, 1 and 2: "
         "a hard IP runs lanes 0 to n-1 of its inputs 4141 to 4148 and outputs 5264 to 5271, n being 1, 2, 4 or 8"},
        {"MRT15H", [](JSON& d) { broken_copy_channel(d, "xcvr:u_pcie|ch1", "xcvr:u_pcie|ch1c", s_tx_half); },
         "atom 'xcvr:u_pcie|hip' (atoms[120]): field 'outputs': mirtel_hssi_hd_bxlpe2_hip_top: output 5265 may drive "
         "only one input 4851 of a mirtel_hssi_tx_pld_pcs_interface (a hard IP lane has one transmit channel); it "
         "drives input 4851 of 'xcvr:u_pcie|ch1|tx_pld' (atoms[159]), a mirtel_hssi_tx_pld_pcs_interface, and input "
         "4851 of 'xcvr:u_pcie|ch1c|tx_pld' (atoms[167]), a mirtel_hssi_tx_pld_pcs_interface"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        JSON design = ftk_test_checked_part_design(c.part);
        c.edit(design);
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, "--device " + std::string(c.part));
        ftk_test_expect_refused(run, c.message);
    }
}

}  // namespace
