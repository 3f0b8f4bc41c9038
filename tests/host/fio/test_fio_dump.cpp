#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/cfg/cfg.h"
#include "host/fio/fio_dump.h"
#include "host/msg/msg.h"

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

// A link at the dump's path is neither followed nor replaced, for a new file and for
// an appended one; the warning names the file and says why.
TEST_F(FioDumpTest, ALinkAtTheDumpsPathIsNotWrittenThrough) {
    for (bool append : {false, true}) {
        SCOPED_TRACE(append);
        MSG_LOG::get().clear();
        fs::create_directories(m_dir);
        const fs::path link = m_dir / "dump.txt";
        fs::remove(link);
        fs::create_symlink(m_outside, link);
        EXPECT_EQ(fio_open_dump_file("dump.txt", append), nullptr);
        EXPECT_FALSE(fio_write_dump_file("dump.txt", "text\n", append));
        EXPECT_EQ(fio_test_read(m_outside), "kept\n");
        EXPECT_TRUE(fs::is_symlink(link));
        const std::vector<MSG_RECORD> records = MSG_LOG::get().records();
        ASSERT_EQ(records.size(), 2u);
        for (const MSG_RECORD& record : records) {
            EXPECT_EQ(record.number, 174000u);
            EXPECT_EQ(record.text, "Debug file " + link.string() +
                                       " was not written: a symbolic link stands at its path in the dump folder");
        }
    }
}

TEST_F(FioDumpTest, AppendingAddsToTheFileAndWritingStartsItAgain) {
    ASSERT_TRUE(fio_write_dump_file("log.txt", "one\n", true));
    ASSERT_TRUE(fio_write_dump_file("log.txt", "two\n", true));
    EXPECT_EQ(fio_test_read(m_dir / "log.txt"), "one\ntwo\n");
    ASSERT_TRUE(fio_write_dump_file("log.txt", "three\n", false));
    EXPECT_EQ(fio_test_read(m_dir / "log.txt"), "three\n");
}

// A folder that cannot be made is told once per dump, and nothing else is written.
TEST_F(FioDumpTest, ADumpFolderThatCannotBeMadeIsAWarning) {
    cfg_set_value("dump_dir", (m_outside / "sub").string().c_str());
    EXPECT_FALSE(fio_write_dump_file("dump.txt", "text\n", false));
    const std::vector<MSG_RECORD> records = MSG_LOG::get().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Debug file dump.txt was not written: the dump folder " + (m_outside / "sub").string() +
                                   " cannot be created");
    EXPECT_EQ(fio_test_read(m_outside), "kept\n");
}

}  // namespace
