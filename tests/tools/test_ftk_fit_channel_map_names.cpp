// The slices of a transceiver reconfiguration controller's channel map name one memory
// file: two names of one file (a link, an absolute path) fit as the file does, and the
// reader and the fit agree on it; a second file of the same words is another file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/ftk_test_driver.h"

namespace {

namespace fs = std::filesystem;
using JSON = nlohmann::ordered_json;

// Name of the channel map's memory file as the driver writes it into the project directory; the
// link below points to it by this relative name.
const char* const s_cmn_map_file = "reconfig_channel_map.mif";
const char* const s_cmn_second_slice =
    "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|tk_xrbasic_lif:lif|chnl_map|ram_block1a20";

// Scratch folder named by the process id, so concurrent test processes do not share it; emptied on
// creation so leftovers from an earlier run with the same id cannot be mistaken for this run's
// files.
struct CMN_FOLDER {
    fs::path path;
    CMN_FOLDER() : path(fs::path(::testing::TempDir()) / ("ftk_channel_map_names_" + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // The error_code overload of remove_all reports failure instead of throwing, so the destructor
    // never throws.
    ~CMN_FOLDER() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

TEST(FtkFitChannelMapNames, TwoNamesOfOneFileFitAndASecondFileIsRefused) {
    CMN_FOLDER root;
    const fs::path project = root.path / "project";
    const fs::path written = root.path / "trv44h.json";
    // This run must come first: it creates the project directory and the map file that the link
    // and the copy below are made from.
    const FTK_TEST_DRIVER_RUN write = ftk_test_run_driver("--device TRV44H --write-design " + written.string() +
                                                          " --project-dir " + project.string());
    ASSERT_EQ(write.status, 0) << write.output;
    ASSERT_TRUE(fs::exists(project / s_cmn_map_file)) << write.output;
    // A relative symlink target is resolved from the link's own folder, so map_link.mif names the
    // same file; map_copy.mif holds the same words but is a separate file.
    fs::create_symlink(s_cmn_map_file, project / "map_link.mif");
    fs::copy_file(project / s_cmn_map_file, project / "map_copy.mif");
    const JSON design = ftk_test_written_design("--device TRV44H");
    ASSERT_TRUE(design.is_object());

    const struct {
        const char* name;
        std::string file;
        bool fits;
    } cases[] = {
        {"a link", "map_link.mif", true},
        {"the absolute path", (project / s_cmn_map_file).string(), true},
        {"a copy", "map_copy.mif", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a fresh copy, so one case's file name does not carry into the next.
        JSON edited = design;
        JSON& slice = ftk_test_design_atom(edited, s_cmn_second_slice);
        ASSERT_FALSE(slice.is_null());
        slice["parameters"]["string"]["1"] = c.file;
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(edited, "--device TRV44H --project-dir " + project.string());
        EXPECT_FALSE(ftk_test_output_has(r, "Internal Error")) << r.output;
        if (c.fits) {
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_TRUE(ftk_test_output_has(r, "fit: succeeded (0 errors")) << r.output;
            continue;
        }
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "field 'parameters.string.1': torvik_ram_block string 1, the "
                                           "memory-initialisation file, is \"map_copy.mif\""))
            << r.output;
        EXPECT_TRUE(ftk_test_output_has(
            r, "the slices of a transceiver reconfiguration channel map name one memory file"))
            << r.output;
    }
}
