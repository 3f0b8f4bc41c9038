// Files the user names, written whole or not at all, and the lock of a project folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/fio/fio_project_lock.h"
#include "host/fio/fio_whole_file.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_files.h"

namespace {

namespace fs = std::filesystem;

void fwf_write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The working folder changed for the test's life.
class FWF_IN_FOLDER {
public:
    explicit FWF_IN_FOLDER(const fs::path& folder) : m_before(fs::current_path()) { fs::current_path(folder); }
    ~FWF_IN_FOLDER() { fs::current_path(m_before); }

private:
    fs::path m_before;
};

}  // namespace

// The named file, or the file a link there leads to, gets the new text and keeps its
// permissions; the link stays a link, and a hard link to the old file keeps the old text.
TEST(FioWholeFile, AUserFileIsReplacedWhereItsLinksLead) {
    FTK_TEST_FOLDER folder;
    const fs::path real = folder.path / "out" / "fitted.json";
    fs::create_directories(real.parent_path());
    fwf_write(real, "earlier\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_hard_link(real, folder.path / "hard.json");
    fs::create_symlink("out/fitted.json", folder.path / "link.json");
    fs::create_symlink("link.json", folder.path / "link_to_link.json");
    std::string reason;
    ASSERT_TRUE(fio_write_user_file((folder.path / "link_to_link.json").string(), "new\n", &reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(folder.path / "link_to_link.json"));
    EXPECT_TRUE(fs::is_symlink(folder.path / "link.json"));
    EXPECT_EQ(ftk_test_read_file(real), "new\n");
    EXPECT_EQ(ftk_test_read_file(folder.path / "hard.json"), "earlier\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ftk_test_hidden_entries(real.parent_path()).empty());
    // A link to nothing yet: the file it names is made.
    fs::create_symlink("out/later.json", folder.path / "dangling.json");
    ASSERT_TRUE(fio_write_user_file((folder.path / "dangling.json").string(), "made\n", &reason)) << reason;
    EXPECT_EQ(ftk_test_read_file(folder.path / "out" / "later.json"), "made\n");
}

// Whatever fails leaves the file as it was, nothing beside it, and says why.
TEST(FioWholeFile, AFailedWriteLeavesTheUsersFileAsItWas) {
    FTK_TEST_FOLDER folder;
    const fs::path file = folder.path / "fitted.json";
    fwf_write(file, "earlier\n");
    const std::string big(8192, 'x');
    const std::string result = ftk_test_with_file_size_limit(4096, [&] {
        std::string reason;
        return fio_write_user_file(file.string(), big, &reason) ? std::string("written") : reason;
    });
    EXPECT_EQ(result, "File too large");
    EXPECT_EQ(ftk_test_read_file(file), "earlier\n");
    EXPECT_EQ(ftk_test_folder_entries(folder.path), std::set<std::string>{"fitted.json"});

    const struct {
        const char* name;
        fs::path path;
        const char* reason;
    } cases[] = {
        {"missing folder", folder.path / "missing" / "out.json", "No such file or directory"},
        {"a folder at the name", folder.path / "sub", "Is a directory"},
        {"a link in a loop", folder.path / "loop.json", "Too many levels of symbolic links"},
    };
    fs::create_symlink("loop.json", folder.path / "loop.json");
    fs::create_directory(folder.path / "sub");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(fio_write_user_file(c.path.string(), "text\n", &reason));
        EXPECT_EQ(reason, c.reason);
    }
    EXPECT_EQ(ftk_test_folder_entries(folder.path), (std::set<std::string>{"fitted.json", "loop.json", "sub"}));
    EXPECT_TRUE(fs::is_empty(folder.path / "sub"));
}

// One holder at a time, never waiting; released with its holder.
TEST(FioProjectLock, OneFitAtATimeInAFolder) {
    FTK_TEST_FOLDER folder;
    const FWF_IN_FOLDER inside(folder.path);
    bool in_use = false;
    std::string reason;
    {
        FIO_PROJECT_LOCK first;
        ASSERT_TRUE(first.take(&in_use, &reason)) << reason;
        FIO_PROJECT_LOCK second;
        EXPECT_FALSE(second.take(&in_use, &reason));
        EXPECT_TRUE(in_use);
        EXPECT_EQ(reason, "is in use by another fit");
    }
    FIO_PROJECT_LOCK later;
    EXPECT_TRUE(later.take(&in_use, &reason)) << reason;
    EXPECT_FALSE(in_use);
}
