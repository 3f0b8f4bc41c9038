#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/cfg/cfg.h"
#include "host/fio/fio_dump.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_files.h"

namespace {

namespace fs = std::filesystem;

std::string fio_test_read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh dump folder and a file beside it that a planted link points at.
class FioDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fio_dump_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_dir = m_root / "dumps";
        m_outside = m_root / "outside.txt";
        std::ofstream(m_outside) << "kept\n";
        cfg_set_value("dump_dir", m_dir.string().c_str());
        MSG_LOG::get().clear();
    }
    void TearDown() override {
        cfg_clear();
        MSG_LOG::get().clear();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Every entry under the test's root but the dump folder, the folder itself and the
    // file outside.
    std::vector<fs::path> strays() const {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_root)) {
            const fs::path& path = entry.path();
            if (path == m_dir || path == m_outside) continue;
            if (path.parent_path() != m_dir) found.push_back(path);
        }
        return found;
    }

    // Entries of the dump folder under a temporary name.
    std::vector<fs::path> temps() const {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir))
            if (entry.path().filename().string().rfind('.', 0) == 0) found.push_back(entry.path());
        return found;
    }

    fs::path m_root;
    fs::path m_dir;
    fs::path m_outside;
};

TEST_F(FioDumpTest, NamesFromDesignTextStayInTheDumpFolder) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"../outside.txt", "_outside.txt"},
        {"../../up/x.abo", "_.._up_x.abo"},
        {"/etc/passwd", "_etc_passwd"},
        {"a\nb\tc\x01.txt", "a_b_c_.txt"},
        {"..", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MSG_LOG::get().clear();
        const bool written = fio_write_dump_file(c.name, "text\n", false);
        EXPECT_EQ(written, c.file != nullptr);
        if (c.file != nullptr) {
            EXPECT_EQ(fio_test_read(m_dir / c.file), "text\n");
            EXPECT_TRUE(MSG_LOG::get().records().empty());
        } else {
            const std::vector<MSG_RECORD> records = MSG_LOG::get().records();
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].number, 174000u);
            EXPECT_EQ(records[0].type, MSG_POST_TYPE_WARNING);
        }
    }
    EXPECT_EQ(fio_test_read(m_outside), "kept\n");
    EXPECT_TRUE(strays().empty()) << ::testing::PrintToString(strays());
}

// What a user or another program may have left at a dump's name.
enum FIO_TEST_PLANT {
    FIO_TEST_SYMLINK,
    FIO_TEST_DANGLING,
    FIO_TEST_HARD_LINK,
    FIO_TEST_FIFO,
    FIO_TEST_READ_FIFO,
    FIO_TEST_FOLDER,
};

// Whatever stands at the name, a file written whole is a new file put in its place, and
// nothing is opened through it; an appended file must be a regular file of one link,
// and anything else is told and left as it was. The file outside is never touched, no
// open ever waits, and no temporary file stays.
TEST_F(FioDumpTest, WhatStandsAtADumpsPathIsReplacedOrRefusedNeverWrittenThrough) {
    const std::string symlink = "a symbolic link stands at its path in the dump folder";
    const std::string fifo = "a FIFO stands at its path in the dump folder";
    const std::string folder = "a folder stands at its path in the dump folder";
    const struct {
        const char* name;
        FIO_TEST_PLANT plant;
        bool append;
        // Null when the dump is written.
        const char* reason;
    } cases[] = {
        {"link, whole", FIO_TEST_SYMLINK, false, nullptr},
        {"link, appended", FIO_TEST_SYMLINK, true, symlink.c_str()},
        {"dangling link, whole", FIO_TEST_DANGLING, false, nullptr},
        {"dangling link, appended", FIO_TEST_DANGLING, true, symlink.c_str()},
        {"hard link, whole", FIO_TEST_HARD_LINK, false, nullptr},
        {"hard link, appended", FIO_TEST_HARD_LINK, true,
         "the file at its path in the dump folder has another hard link"},
        {"FIFO, whole", FIO_TEST_FIFO, false, nullptr},
        {"FIFO, appended", FIO_TEST_FIFO, true, fifo.c_str()},
        {"FIFO with a reader, whole", FIO_TEST_READ_FIFO, false, nullptr},
        {"FIFO with a reader, appended", FIO_TEST_READ_FIFO, true, fifo.c_str()},
        {"folder, whole", FIO_TEST_FOLDER, false, folder.c_str()},
        {"folder, appended", FIO_TEST_FOLDER, true, folder.c_str()},
    };
    const fs::path path = m_dir / "dump.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MSG_LOG::get().clear();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        int reader = -1;
        switch (c.plant) {
            case FIO_TEST_SYMLINK: fs::create_symlink(m_outside, path); break;
            case FIO_TEST_DANGLING: fs::create_symlink(m_root / "nowhere.txt", path); break;
            case FIO_TEST_HARD_LINK: fs::create_hard_link(m_outside, path); break;
            case FIO_TEST_FIFO: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
            case FIO_TEST_READ_FIFO:
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
                reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
                ASSERT_GE(reader, 0);
                break;
            case FIO_TEST_FOLDER: fs::create_directories(path / "inside"); break;
        }
        const fs::file_status before = fs::symlink_status(path);
        const bool written = fio_write_dump_file("dump.txt", "text\n", c.append);
        if (reader >= 0) {
            char byte;
            EXPECT_EQ(read(reader, &byte, 1), 0) << "nothing reached the FIFO";
            close(reader);
        }
        EXPECT_EQ(written, c.reason == nullptr);
        const std::vector<MSG_RECORD> records = MSG_LOG::get().records();
        if (c.reason == nullptr) {
            EXPECT_TRUE(records.empty());
            struct stat info;
            ASSERT_EQ(lstat(path.c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_nlink, 1u);
            EXPECT_EQ(fio_test_read(path), "text\n");
        } else {
            EXPECT_EQ(fs::symlink_status(path).type(), before.type());
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].number, 174000u);
            EXPECT_EQ(records[0].text, "Debug file " + path.string() + " was not written: " + c.reason);
        }
        EXPECT_EQ(fio_test_read(m_outside), "kept\n");
        EXPECT_FALSE(fs::exists(m_root / "nowhere.txt"));
        EXPECT_TRUE(temps().empty()) << ::testing::PrintToString(temps());
    }
}

// The folder is opened once per scope: swapped for a link between two dumps, the later
// dumps still go to the folder first opened. A folder that is itself a link is followed
// once, when it is opened; without a scope each dump opens the folder anew.
TEST_F(FioDumpTest, AScopeKeepsTheFolderItOpenedFirst) {
    const fs::path scratch = m_root / "scratch";
    const fs::path elsewhere = m_root / "elsewhere";
    const fs::path moved = m_root / "moved";
    fs::create_directories(scratch);
    fs::create_directories(elsewhere);
    fs::create_symlink(scratch, m_dir);
    {
        const FIO_DUMP_FOLDER_SCOPE scope;
        ASSERT_TRUE(fio_write_dump_file("first.txt", "1\n", false));
        fs::rename(scratch, moved);
        fs::remove(m_dir);
        fs::create_symlink(elsewhere, m_dir);
        {
            const FIO_DUMP_FOLDER_SCOPE inner;
            EXPECT_TRUE(fio_write_dump_file("second.txt", "2\n", false));
        }
        EXPECT_TRUE(fio_write_dump_file("third.txt", "3\n", true));
        EXPECT_TRUE(fio_write_dump_file("third.txt", "4\n", true));
    }
    EXPECT_EQ(fio_test_read(moved / "first.txt"), "1\n");
    EXPECT_EQ(fio_test_read(moved / "second.txt"), "2\n");
    EXPECT_EQ(fio_test_read(moved / "third.txt"), "3\n4\n");
    EXPECT_TRUE(fs::is_empty(elsewhere));
    ASSERT_TRUE(fio_write_dump_file("after.txt", "5\n", false));
    EXPECT_EQ(fio_test_read(elsewhere / "after.txt"), "5\n");
    EXPECT_TRUE(MSG_LOG::get().records().empty());
}

TEST_F(FioDumpTest, AppendingAddsToTheFileAndWritingStartsItAgain) {
    ASSERT_TRUE(fio_write_dump_file("log.txt", "one\n", true));
    ASSERT_TRUE(fio_write_dump_file("log.txt", "two\n", true));
    EXPECT_EQ(fio_test_read(m_dir / "log.txt"), "one\ntwo\n");
    ASSERT_TRUE(fio_write_dump_file("log.txt", "three\n", false));
    EXPECT_EQ(fio_test_read(m_dir / "log.txt"), "three\n");
}

// A folder that cannot be made is told once per dump, with the system's reason, and
// nothing else is written.
TEST_F(FioDumpTest, ADumpFolderThatCannotBeMadeIsAWarning) {
    cfg_set_value("dump_dir", (m_outside / "sub").string().c_str());
    EXPECT_FALSE(fio_write_dump_file("dump.txt", "text\n", false));
    const std::vector<MSG_RECORD> records = MSG_LOG::get().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Debug file dump.txt was not written: the dump folder " + (m_outside / "sub").string() +
                                   " cannot be created: Not a directory");
    EXPECT_EQ(fio_test_read(m_outside), "kept\n");
}

// A whole dump takes its name only once it is closed complete: before, the name holds
// what it held, and a reader never sees half a dump.
TEST_F(FioDumpTest, AWholeDumpTakesItsNameWhenItIsClosed) {
    fs::create_directories(m_dir);
    std::ofstream(m_dir / "dump.txt") << "earlier\n";
    FILE* file = fio_open_dump_file("dump.txt", false);
    ASSERT_NE(file, nullptr);
    std::fputs("first half\n", file);
    std::fflush(file);
    EXPECT_EQ(fio_test_read(m_dir / "dump.txt"), "earlier\n");
    EXPECT_EQ(temps().size(), 1u);
    std::fputs("second half\n", file);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(fio_test_read(m_dir / "dump.txt"), "first half\nsecond half\n");
    EXPECT_TRUE(temps().empty()) << ::testing::PrintToString(temps());
    EXPECT_TRUE(MSG_LOG::get().records().empty());
}

// A write the disk refuses (a size limit here) leaves the name as it was: no half dump,
// an appended file as it was before, and one warning with the system's reason.
TEST_F(FioDumpTest, ADumpTheDiskRefusesLeavesTheNameAsItWas) {
    const struct {
        const char* name;
        const char* before;  // null: nothing at the name
        bool append;
    } cases[] = {
        {"whole, new", nullptr, false},
        {"whole, over an earlier dump", "earlier\n", false},
        {"appended, new", nullptr, true},
        {"appended to an earlier dump", "earlier\n", true},
    };
    const std::string big(8192, 'x');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        if (c.before != nullptr) std::ofstream(m_dir / "dump.txt") << c.before;
        const std::string messages = ftk_test_with_file_size_limit(4096, [&] {
            std::string texts;
            if (fio_write_dump_file("dump.txt", big, c.append)) texts += "written;";
            for (const MSG_RECORD& record : MSG_LOG::get().records())
                texts += std::to_string(record.number) + ": " + record.text + ";";
            return texts;
        });
        EXPECT_EQ(messages,
                  "174000: Debug file " + (m_dir / "dump.txt").string() + " was not written: File too large;");
        if (c.before == nullptr) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / "dump.txt")));
        } else {
            EXPECT_EQ(fio_test_read(m_dir / "dump.txt"), c.before);
        }
        EXPECT_TRUE(temps().empty()) << ::testing::PrintToString(temps());
        // Within the limit, the same dump is written.
        const std::string again = ftk_test_with_file_size_limit(
            1 << 20, [&] { return fio_write_dump_file("dump.txt", big, c.append) ? "" : "not written"; });
        EXPECT_EQ(again, "");
        EXPECT_EQ(fio_test_read(m_dir / "dump.txt"), (c.append && c.before != nullptr ? c.before : "") + big);
    }
}

// A dump closed while an internal error unwinds the fit is cut short: it is dropped,
// with a warning, and the name keeps what it held.
TEST_F(FioDumpTest, ADumpClosedByAnInternalErrorIsDropped) {
    struct FIO_TEST_CLOSER {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "appended" : "whole");
        MSG_LOG::get().clear();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "dump.txt") << "earlier\n";
        try {
            std::unique_ptr<FILE, FIO_TEST_CLOSER> file(fio_open_dump_file("dump.txt", append));
            ASSERT_NE(file, nullptr);
            std::fputs("half of it\n", file.get());
            throw std::runtime_error("stopped");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(fio_test_read(m_dir / "dump.txt"), "earlier\n");
        EXPECT_TRUE(temps().empty()) << ::testing::PrintToString(temps());
        const std::vector<MSG_RECORD> records = MSG_LOG::get().records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "Debug file " + (m_dir / "dump.txt").string() +
                                       " was not written: the fit stopped before the file was complete");
    }
}

// What stands at an appended dump's name is looked at first: a device there is never
// opened.
TEST_F(FioDumpTest, AnAppendedDumpNeverOpensADevice) {
    cfg_set_value("dump_dir", "/dev");
    EXPECT_FALSE(fio_write_dump_file("null", "text\n", true));
    const std::vector<MSG_RECORD> records = MSG_LOG::get().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Debug file /dev/null was not written: a device stands at its path in the dump folder");
}

// The temporaries of a writer that no longer runs go, of every kind a fit writes; a
// running writer's stay, and so does every name no writer makes.
TEST_F(FioDumpTest, LeftoverTemporariesOfEndedWritersAreRemoved) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string gone = std::to_string(ended);
    const std::string running = std::to_string(getppid());
    fs::create_directories(m_dir);
    const std::vector<std::string> removed = {".ftk_dump_" + gone + "_0", ".ftk_dump_" + gone + "_17",
                                              ".mio_" + gone + "_1", ".ftk_out_" + gone + "_2"};
    const std::vector<std::string> kept = {".ftk_dump_" + running + "_3", ".ftk_dump_" + gone,
                                           ".ftk_dump_" + gone + "_x",  ".ftk_dump_notes",
                                           "ftk_dump_" + gone + "_1",   ".mio_" + running + "_4",
                                           ".ftk_out_" + running + "_5", ".ftk_lock_" + gone + "_6"};
    for (const std::string& name : removed) std::ofstream(m_dir / name) << "half\n";
    for (const std::string& name : kept) std::ofstream(m_dir / name) << "kept\n";
    fs::create_directory(m_dir / (".ftk_dump_" + gone + "_5"));
    fio_remove_leftover_dumps();
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert(".ftk_dump_" + gone + "_5");
    EXPECT_EQ(ftk_test_folder_entries(m_dir), expected);
}

}  // namespace
