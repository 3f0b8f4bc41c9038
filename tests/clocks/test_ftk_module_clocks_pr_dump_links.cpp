// The echo files of a partial-reconfiguration compile with a symbolic link planted at
// each: written either way, the link replaced and what it points at kept, and the steps
// end the same way.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ftk_test_pr_fixture.h"

namespace {

// The three echo files the row-clock and routing-constraint stages write when the debug setting is
// on.
const char* const s_pr_echo_files[] = {"ftk_pr_rowclk_usage.echo", "ftk_pr_static_rowclk_usage.echo",
                                       "ftk_pr_routing_constraints.echo"};

}  // namespace

TEST(FtkModuleClocksPrDumpLinks, ALinkAtAnEchoFileIsReplacedNotFollowed) {
    namespace fs = std::filesystem;
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "plain");
        FTK_TEST_PR_FIXTURE t;
        t.with_placement_util = true;
        t.start();
        t.ytk.set_flow(true, true);
        const fs::path dir = fs::path(testing::TempDir()) / "pr_echo_links";
        const fs::path outside = fs::path(testing::TempDir()) / "pr_echo_links_outside";
        // Both folders are cleared before each pass and again after it, so the plain pass never
        // sees the links of the linked pass.
        fs::remove_all(dir);
        fs::remove_all(outside);
        fs::create_directories(dir);
        fs::create_directories(outside);
        t.f->compile.set_setting("dump_dir", dir.c_str());
        t.f->compile.set_on("fitcc_pr_debug");
        if (linked) {
            for (const char* file : s_pr_echo_files) {
                std::ofstream(outside / file) << "kept\n";
                // Each echo path in the dump folder becomes a symbolic link to a file outside that
                // already holds "kept".
                fs::create_symlink(outside / file, dir / file);
            }
        }
        EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
        EXPECT_TRUE(t.m->create_pr_rcf_for_global_signals());
        EXPECT_TRUE(t.capture().internal_errors().empty());
        EXPECT_EQ(t.capture().count_with_number(174000), 0u);
        for (const char* file : s_pr_echo_files) {
            SCOPED_TRACE(file);
            // symlink_status does not follow links, so a regular file here means the link was
            // replaced by a real file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / file)));
            if (linked) {
                // The file the link pointed to still holds only "kept", so the echo was not
                // written through the link.
                EXPECT_EQ(ftk_test_read_file((outside / file).string()), "kept\n");
            }
        }
        fs::remove_all(dir);
        fs::remove_all(outside);
    }
}
