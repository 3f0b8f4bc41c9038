// A fitted transceiver netlist is a design like any other: written by one fit, with the
// memory files copied into a new project folder, it fits again on its part and every
// atom of the first fit keeps its place, the atoms the first fit made included.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "tests/support/ftk_test_driver.h"

namespace {

namespace fs = std::filesystem;

struct TRF_FOLDER {
    fs::path path;
    TRF_FOLDER() {
        std::string pattern = (fs::temp_directory_path() / "ftk_refit_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        EXPECT_FALSE(path.empty()) << "cannot make a temporary folder";
    }
    ~TRF_FOLDER() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    TRF_FOLDER(const TRF_FOLDER&) = delete;
    TRF_FOLDER& operator=(const TRF_FOLDER&) = delete;
};

// Atom name to location, from the placement the driver lists.
std::map<std::string, std::string> trf_placement(const std::string& output) {
    std::map<std::string, std::string> placed;
    const std::regex line(R"(\n +\S+ +(\S+) +([A-Z0-9_]+:X\d+Y\d+\S*)[^\n]*)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        placed[(*it)[1].str()] = (*it)[2].str();
    return placed;
}

// The project's memory files, and its database folder, as a user copies them.
void trf_copy_memory_files(const fs::path& from, const fs::path& to) {
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (entry.path().extension() == ".mif") fs::copy_file(entry.path(), to / entry.path().filename());
        if (entry.path().filename() == "db") fs::copy(entry.path(), to / "db", fs::copy_options::recursive);
    }
}

}  // namespace

TEST(FtkFitTransceiverRefits, AFittedDesignFitsAgainInItsPlace) {
    for (const char* part : {"TRV44H", "TRV44H-ES", "TRV44HC-ES", "DRL8H", "MRT15H"}) {
        for (const char* size : {"1", "4"}) {
            SCOPED_TRACE(std::string(part) + " x" + size);
            TRF_FOLDER first;
            TRF_FOLDER second;
            const std::string device = std::string("--device ") + part + " --size " + size;
            const fs::path fitted = first.path / "fitted.json";
            const FTK_TEST_DRIVER_RUN fit = ftk_test_run_driver(device + " --project-dir " + first.path.string() +
                                                                " --write-fitted-design " + fitted.string());
            ASSERT_EQ(fit.status, 0) << fit.output;
            trf_copy_memory_files(first.path, second.path);
            const FTK_TEST_DRIVER_RUN refit = ftk_test_run_driver(device + " --mem-report --project-dir " +
                                                                  second.path.string() + " --design " + fitted.string());
            EXPECT_EQ(refit.status, 0) << refit.output;
            EXPECT_TRUE(ftk_test_output_has(refit, "fit: succeeded (0 errors")) << refit.output;
            EXPECT_FALSE(ftk_test_output_has(refit, "Internal Error")) << refit.output;
            EXPECT_FALSE(ftk_test_output_has(refit, "unplaced atoms")) << refit.output;
            EXPECT_TRUE(ftk_test_output_has(refit, "segment FTK: 0 live objects, 0 bytes")) << refit.output;

            const std::map<std::string, std::string> before = trf_placement(fit.output);
            const std::map<std::string, std::string> after = trf_placement(refit.output);
            ASSERT_GT(before.size(), 40u) << fit.output;
            for (const auto& [atom, location] : before) {
                const auto found = after.find(atom);
                ASSERT_NE(found, after.end()) << atom;
                EXPECT_EQ(found->second, location) << atom;
            }
        }
    }
}
