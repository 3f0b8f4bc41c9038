#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/ftk_test_driver.h"

// The LVDS parts' embedded designs as ftk-fit fits and writes them.
namespace {

using JSON = nlohmann::ordered_json;

// The atom of that name in a written design; null when there is none.
const JSON* lvfit_atom(const JSON& design, const std::string& name) {
    for (const JSON& atom : design["atoms"])
        if (atom["name"] == name) return &atom;
    return nullptr;
}

// The input of that port and index; null when the atom has none.
const JSON* lvfit_input(const JSON& atom, int port, int index = 0) {
    if (!atom.contains("inputs")) return nullptr;
    for (const JSON& input : atom["inputs"])
        if (input["port"] == port && input.value("index", 0) == index) return &input;
    return nullptr;
}

int lvfit_enum(const JSON& atom, const char* key) {
    if (!atom.contains("parameters") || !atom["parameters"].contains("enum")) return -1;
    return atom["parameters"]["enum"].value(key, -1);
}

}  // namespace

// DRL8L: the block the receiver and the second transmitter share holds one DPA atom of
// mode 2 unless merging is off; either way the pseudo-differential buffer takes its data
// from its SER FIFO and the DPA's data input 3370 is left open.
TEST(FtkFitLvds, Drl8lWritesTheMergedBlockAndThePseudoDifferentialRepair) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("ftk_fit_lvds_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        const char* settings;
        bool merged;
    } cases[] = {{"merging", "", true}, {"merging off", " --set ftk_module_lvds_enable_merging=off", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (folder / (std::string(c.merged ? "merged" : "apart") + ".json")).string();
        const FTK_TEST_DRIVER_RUN r =
            ftk_test_run_driver("--device DRL8L --write-fitted-design " + file + c.settings);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms")) << r.output;
        std::ifstream in(file);
        const JSON design = JSON::parse(in, nullptr, false);
        ASSERT_FALSE(design.is_discarded());

        const JSON* rx_dpa = lvfit_atom(design, "lvds:u_lvds|rx~dpa");
        ASSERT_NE(rx_dpa, nullptr);
        EXPECT_EQ(lvfit_atom(design, "lvds:u_lvds|tx2~dpa") == nullptr, c.merged);
        EXPECT_EQ(lvfit_enum(*rx_dpa, "191"), c.merged ? 2 : 1);

        const JSON* splitter = lvfit_atom(design, "ptx_out~splitter");
        const JSON* ptx_dpa = lvfit_atom(design, "lvds:u_lvds|ptx~dpa");
        ASSERT_NE(splitter, nullptr);
        ASSERT_NE(ptx_dpa, nullptr);
        const JSON* data = lvfit_input(*splitter, 9);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->value("source", ""), "lvds:u_lvds|ptx~ser");
        EXPECT_EQ(data->value("output", -1), 5889);
        const JSON* dpa_data = lvfit_input(*ptx_dpa, 3370);
        EXPECT_TRUE(dpa_data == nullptr || !dpa_data->contains("source")) << *ptx_dpa;
    }
    std::filesystem::remove_all(folder);
}

// MRT15A: the receiver and the pseudo-differential serializer are placed, and only the
// receiver's pin without a standard is promoted.
TEST(FtkFitLvds, Mrt15aPlacesItsChannelsAndPromotesTheBarePin) {
    const FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--device MRT15A");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms")) << r.output;
    for (const char* line : {"lvds:u_lvds|rx~bslip                     IRFIFOUSERDES:",
                             "lvds:u_lvds|tx~ser                       IRFIFOUSERDES:",
                             "lvds:u_lvds|pll~lvds                     PLL_LVDS_OUTPUT:"})
        EXPECT_TRUE(ftk_test_output_has(r, line)) << line << "\n" << r.output;
    EXPECT_TRUE(ftk_test_output_has(r, "Warning (184027): Pin rx_in(n) must use differential I/O standard")) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "Pin tx_out")) << r.output;
}

// DRL8L DPAs that cannot share the block they are wired to share: the receiver's and the
// second transmitter's, on modes or test selects of their own. The merge after placement
// reports each pair in the module's words, not as an internal error; the shared pair on
// one test select fits, and so do DPAs that only a placement would put together (at x4
// the soft-CDR receivers on another test select than the transmitters): a DPA joins a
// block another holds only where no block as good is free.
TEST(FtkFitLvds, Drl8lDpasThatCannotShareTheirBlockAreTheUsersError) {
    const struct {
        int size;
        const char* atom;  // every copy's
        int key;
        int value;
        // The pair the error names, as patterns.
        const char* receiver;
        const char* transmitter;
    } cases[] = {
        {1, "lvds:u_lvds|tx2~dpa", 191, 1, R"(lvds:u_lvds\|rx~dpa)", R"(lvds:u_lvds\|tx2~dpa)"},
        {1, "lvds:u_lvds|rx~dpa", 191, 2, R"(lvds:u_lvds\|rx~dpa)", R"(lvds:u_lvds\|tx2~dpa)"},
        {1, "lvds:u_lvds|rx~dpa", 192, 1, R"(lvds:u_lvds\|rx~dpa)", R"(lvds:u_lvds\|tx2~dpa)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.atom) + " enum " + std::to_string(c.key) + " x" + std::to_string(c.size));
        const std::string size = "--device DRL8L --size " + std::to_string(c.size);
        JSON design = ftk_test_written_design(size);
        ASSERT_TRUE(design.is_object());
        const std::string atom = c.atom;
        int edited = 0;
        for (JSON& other : design["atoms"]) {
            const std::string name = other.value("name", "");
            if (name.size() < atom.size() || name.compare(name.size() - atom.size(), atom.size(), atom) != 0) continue;
            other["parameters"]["enum"][std::to_string(c.key)] = c.value;
            ++edited;
        }
        ASSERT_EQ(edited, c.size);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, size);
        EXPECT_EQ(r.status, 1) << r.output;
        const std::regex error(std::string(R"(Error \(180005\): Can't place SERDES DPA )") + c.receiver +
                               " and SERDES DPA " + c.transmitter +
                               R"( into one DPA block SERDES_DPA_\S+ because they cannot share it: the block serves )"
                               R"(one receiver \(DPA mode 1\) and one transmitter \(DPA mode 0\) with the same )"
                               R"(test-select mode and shared DPA settings)");
        EXPECT_TRUE(std::regex_search(r.output, error)) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "Internal Error")) << r.output;
    }
    // Both on one test select, the shared pair fits.
    JSON design = ftk_test_written_design("--device DRL8L --size 1");
    for (const char* atom : {"lvds:u_lvds|rx~dpa", "lvds:u_lvds|tx2~dpa"})
        ftk_test_design_atom(design, atom)["parameters"]["enum"]["192"] = 1;
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--device DRL8L --size 1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "Error (")) << r.output;
    // Every copy's soft-CDR receiver on a test select of its own: no block is shared.
    JSON scaled = ftk_test_written_design("--device DRL8L --size 4");
    int edited = 0;
    for (JSON& atom : scaled["atoms"]) {
        const std::string name = atom.value("name", "");
        const std::string cdr = "lvds:u_lvds|rx_cdr~dpa";
        if (name.size() < cdr.size() || name.compare(name.size() - cdr.size(), cdr.size(), cdr) != 0) continue;
        atom["parameters"]["enum"]["192"] = 1;
        ++edited;
    }
    EXPECT_EQ(edited, 4);
    const FTK_TEST_DRIVER_RUN apart = ftk_test_fit_design(scaled, "--device DRL8L --size 4");
    EXPECT_EQ(apart.status, 0) << apart.output;
    EXPECT_FALSE(ftk_test_output_has(apart, "Error (")) << apart.output;
}
