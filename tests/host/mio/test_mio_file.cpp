// Reading memory-initialisation files: the documented text format and every way a file
// fails the read.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/fio/fio_db_folder.h"
#include "host/fio/fio_file_system.h"
#include "host/mio/mio_file.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_files.h"

namespace {

class MioFile : public ::testing::Test {
protected:
    MioFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ftk_mio_XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    ~MioFile() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(MioFile, ReadsWordsMostSignificantBitFirst) {
    MIO_FILE file(true);
    EXPECT_FALSE(file.can_proceed_with_read());
    file.set_file_name(write("map.mif", "4 3\n0101\r\n1111\n0000"));
    EXPECT_FALSE(file.can_proceed_with_read());
    file.set_file_type(MIO_FILE_TYPE_MIF);
    file.set_address_radix(MIO_RADIX_HEX);
    file.set_memory_radix(MIO_RADIX_BIN);
    ASSERT_TRUE(file.can_proceed_with_read());
    ASSERT_TRUE(file.read_file(0, 0));
    EXPECT_EQ(file.get_word_size(), 4);
    EXPECT_EQ(file.get_number_of_words(), 3);
    MIO_WORD_VECTOR words{"stale"};
    ASSERT_TRUE(file.get_data_words(&words));
    EXPECT_EQ(words, (MIO_WORD_VECTOR{"0101", "1111", "0000"}));
    EXPECT_FALSE(file.get_data_words(nullptr));
}

TEST_F(MioFile, RelativeNamesResolveInTheWorkingFolder) {
    write("here.mif", "2 1\n10\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    MIO_FILE file(true);
    file.set_file_type(MIO_FILE_TYPE_MIF);
    file.set_file_name("here.mif");
    const bool read = file.read_file(0, 0);
    std::filesystem::current_path(before);
    EXPECT_TRUE(read);
    EXPECT_EQ(file.get_number_of_words(), 1);
}

TEST_F(MioFile, MalformedOrMissingFilesFailAndKeepNothing) {
    const struct {
        const char* name;
        const char* text;  // null: no file; "/": a folder
        MIO_READ_STATUS status;
        int line;          // at fault, from 1
        int found;         // word lines, for a wrong count
        int expected;      // the first line's count, for a wrong count
    } cases[] = {
        {"missing", nullptr, MIO_READ_MISSING, 0, 0, 0},
        {"too_large", "+", MIO_READ_TOO_LARGE, 0, 0, 0},
        {"folder", "/", MIO_READ_NOT_A_FILE, 0, 0, 0},
        {"empty", "", MIO_READ_EMPTY, 1, 0, 0},
        {"short_word", "4 2\n0101\n011\n", MIO_READ_BAD_WORD_LENGTH, 3, 0, 0},
        {"long_word", "4 1\n01010\n", MIO_READ_BAD_WORD_LENGTH, 2, 0, 0},
        {"bad_char", "4 1\n01a1\n", MIO_READ_BAD_WORD_CHARACTER, 2, 0, 0},
        {"too_few", "4 3\n0101\n0101\n", MIO_READ_WRONG_WORD_COUNT, 0, 2, 3},
        {"too_many", "4 1\n0101\n0101\n", MIO_READ_WRONG_WORD_COUNT, 0, 2, 1},
        {"blank_line", "4 2\n0101\n\n0101\n", MIO_READ_BAD_WORD_LENGTH, 3, 0, 0},
        {"bad_header", "4,1\n0101\n", MIO_READ_BAD_HEADER, 1, 0, 0},
        {"zero_size", "0 0\n", MIO_READ_BAD_HEADER, 1, 0, 0},
        {"huge_count", "4 1234567890\n", MIO_READ_BAD_HEADER, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MIO_FILE file(true);
        file.set_file_type(MIO_FILE_TYPE_MIF);
        // A good read first, so that a failed one is seen to drop it.
        file.set_file_name(write("good.mif", "1 1\n1\n"));
        ASSERT_TRUE(file.read_file(0, 0));
        EXPECT_EQ(file.get_read_status(), MIO_READ_OK);
        std::string name = (m_folder / "none.mif").string();
        if (c.text != nullptr && std::string(c.text) == "/") {
            name = (m_folder / c.name).string();
            std::filesystem::create_directory(name);
        } else if (c.text != nullptr && std::string(c.text) == "+") {
            // Sparse: refused by its size, unread.
            name = write(std::string(c.name) + ".mif", "1 1\n1\n");
            std::filesystem::resize_file(name, MIO_MAX_FILE_BYTES + 1);
        } else if (c.text != nullptr) {
            name = write(std::string(c.name) + ".mif", c.text);
        }
        file.set_file_name(name);
        EXPECT_FALSE(file.read_file(0, 0));
        EXPECT_EQ(file.get_word_size(), 0);
        EXPECT_EQ(file.get_number_of_words(), 0);
        EXPECT_EQ(file.get_read_status(), c.status);
        EXPECT_EQ(file.get_read_error_line(), c.line);
        // The system refused only to find the missing one.
        EXPECT_EQ(file.get_read_error(), c.status == MIO_READ_MISSING ? "No such file or directory" : "");
        if (c.status != MIO_READ_WRONG_WORD_COUNT) continue;
        EXPECT_EQ(file.get_read_words_found(), c.found);
        EXPECT_EQ(file.get_read_words_expected(), c.expected);
    }
    MIO_FILE unnamed(true);
    EXPECT_FALSE(unnamed.read_file(0, 0));
    EXPECT_EQ(unnamed.get_read_status(), MIO_READ_NO_NAME);
}

// A write takes the shape, then words that match it; what it writes reads back the same.
TEST_F(MioFile, WritesWhatReadsBack) {
    MIO_FILE file(true);
    file.set_file_type(MIO_FILE_TYPE_MIF);
    file.set_file_name((m_folder / "out.mif").string());
    file.set_number_of_words(2);
    file.set_word_size(4);
    EXPECT_FALSE(file.can_proceed_with_write());
    const MIO_WORD_VECTOR bad_cases[] = {{"0101"}, {"0101", "011"}, {"0101", "01x1"}};
    for (const MIO_WORD_VECTOR& bad : bad_cases) EXPECT_FALSE(file.set_data_words(&bad));
    EXPECT_FALSE(file.set_data_words(nullptr));
    const MIO_WORD_VECTOR words{"0101", "1110"};
    ASSERT_TRUE(file.set_data_words(&words));
    ASSERT_TRUE(file.can_proceed_with_write());
    ASSERT_TRUE(file.write_file());
    MIO_FILE again(true);
    again.set_file_type(MIO_FILE_TYPE_MIF);
    again.set_file_name((m_folder / "out.mif").string());
    ASSERT_TRUE(again.read_file(0, 0));
    MIO_WORD_VECTOR read;
    again.get_data_words(&read);
    EXPECT_EQ(read, words);
    // A file read can be written back as it is.
    again.set_file_name((m_folder / "again.mif").string());
    EXPECT_TRUE(again.write_file());
    EXPECT_EQ(std::filesystem::file_size(m_folder / "again.mif"), std::filesystem::file_size(m_folder / "out.mif"));
}

// The write replaces a link at its name and leaves nothing else behind; only the
// database folder is made when missing.
TEST_F(MioFile, WritesReplaceLinksAndMakeOnlyTheDatabaseFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    const std::string victim = write("victim.txt", "keep");
    std::filesystem::create_directories("db");
    std::filesystem::create_symlink(victim, "db/map.mif");
    MIO_FILE file(true);
    file.set_file_type(MIO_FILE_TYPE_MIF);
    file.set_number_of_words(1);
    file.set_word_size(2);
    const MIO_WORD_VECTOR words{"10"};
    ASSERT_TRUE(file.set_data_words(&words));
    file.set_file_name("db/map.mif");
    EXPECT_TRUE(file.write_file());
    EXPECT_FALSE(std::filesystem::is_symlink("db/map.mif"));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    std::filesystem::remove_all("db");
    EXPECT_TRUE(file.write_file());
    EXPECT_TRUE(std::filesystem::is_regular_file("db/map.mif"));
    file.set_file_name("elsewhere/map.mif");
    EXPECT_FALSE(file.write_file());
    EXPECT_FALSE(std::filesystem::exists("elsewhere"));
    size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder)) entries += entry.exists();
    EXPECT_EQ(entries, 3u);  // victim.txt, db, db/map.mif
    std::filesystem::current_path(before);
}

// Whatever stands at the map's name, a link of either kind or a FIFO, is replaced by a
// new file and never opened; a database folder that is itself a link is followed.
TEST_F(MioFile, WritesReplaceWhateverStandsAtTheNameAndFollowALinkedFolder) {
    namespace fs = std::filesystem;
    const fs::path victim = write("victim.txt", "keep");
    const fs::path scratch = m_folder / "scratch";
    fs::create_directories(scratch);
    fs::create_directory_symlink(scratch, m_folder / "db");
    const fs::path map = m_folder / "db" / "map.mif";
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"symbolic link", [&] { fs::create_symlink(victim, map); }},
        {"hard link", [&] { fs::create_hard_link(victim, map); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(map.c_str(), 0644), 0); }},
    };
    MIO_FILE file(true);
    file.set_file_type(MIO_FILE_TYPE_MIF);
    file.set_number_of_words(1);
    file.set_word_size(2);
    const MIO_WORD_VECTOR words{"10"};
    ASSERT_TRUE(file.set_data_words(&words));
    file.set_file_name(map.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(map);
        c.plant();
        EXPECT_TRUE(file.write_file());
        struct stat info;
        ASSERT_EQ(::lstat((scratch / "map.mif").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_nlink, 1u);
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(scratch)) entries.push_back(entry.path().filename());
        EXPECT_EQ(entries, std::vector<std::string>{"map.mif"});
    }
}

namespace {

// A map of `count` words of 32 bits, ready to write under `name`.
void mio_test_prepare(MIO_FILE* file, const std::string& name, int count, const std::string& word) {
    file->set_file_type(MIO_FILE_TYPE_MIF);
    file->set_file_name(name);
    file->set_number_of_words(count);
    file->set_word_size(static_cast<int>(word.size()));
    const MIO_WORD_VECTOR words(static_cast<size_t>(count), word);
    ASSERT_TRUE(file->set_data_words(&words));
}

// The working folder changed for the object's life.
class MIO_TEST_IN_FOLDER {
public:
    explicit MIO_TEST_IN_FOLDER(const std::filesystem::path& folder) : m_before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~MIO_TEST_IN_FOLDER() { std::filesystem::current_path(m_before); }

private:
    std::filesystem::path m_before;
};

}  // namespace

// A write the disk refuses (a size limit here) leaves the earlier file as it was,
// nothing beside it, and says why.
TEST_F(MioFile, AWriteTheDiskRefusesKeepsTheEarlierFile) {
    const std::string earlier = "2 1\n10\n";
    const std::string name = write("map.mif", earlier);
    const std::string result = ftk_test_with_file_size_limit(4096, [&] {
        MIO_FILE file(true);
        mio_test_prepare(&file, name, 1000, std::string(32, '1'));
        if (file.write_file()) return std::string("written");
        return std::to_string(file.get_write_status()) + ": " + file.get_write_error();
    });
    EXPECT_EQ(result, std::to_string(MIO_WRITE_FAILED) + ": File too large");
    EXPECT_EQ(ftk_test_read_file(name), earlier);
    EXPECT_EQ(ftk_test_folder_entries(m_folder), std::set<std::string>{"map.mif"});
}

// A claimed file replaces what an earlier writer left, a link or a FIFO included, only
// once it is whole and never through the link; a folder at the name is refused.
TEST_F(MioFile, AClaimedFileReplacesWhatNoWriterHolds) {
    namespace fs = std::filesystem;
    const fs::path victim = write("victim.txt", "keep");
    const fs::path map = m_folder / "map.mif";
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"nothing", [] {}},
        {"file", [&] { write("map.mif", "2 1\n10\n"); }},
        {"symbolic link", [&] { fs::create_symlink(victim, map); }},
        {"dangling link", [&] { fs::create_symlink(m_folder / "nowhere", map); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(map.c_str(), 0644), 0); }},
        {"folder", [&] { fs::create_directory(map); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(map);
        c.plant();
        const fs::file_type before = fs::symlink_status(map).type();
        MIO_FILE file(true);
        mio_test_prepare(&file, map.string(), 2, "01");
        const bool written = file.write_claimed_file();
        EXPECT_EQ(written, before != fs::file_type::directory);
        if (written) {
            EXPECT_EQ(file.get_write_status(), MIO_WRITE_OK);
            EXPECT_EQ(ftk_test_read_file(map), "2 2\n01\n01\n");
        } else {
            EXPECT_EQ(file.get_write_status(), MIO_WRITE_FAILED);
            EXPECT_EQ(file.get_write_error(), "Is a directory");
            EXPECT_EQ(fs::symlink_status(map).type(), before);
        }
        EXPECT_EQ(ftk_test_read_file(victim), "keep");
        EXPECT_FALSE(fs::exists(m_folder / "nowhere"));
        EXPECT_TRUE(ftk_test_hidden_entries(m_folder).empty());
    }
}

// A name another running process claimed stays its own, also across its rewrites, until
// that process ends: only then does a claim take it.
TEST_F(MioFile, ANameAnotherWriterHoldsIsLeftToIt) {
    const std::string map = (m_folder / "map.mif").string();
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        char c = 0;
        const FIO_CLAIM_SCOPE scope;
        MIO_FILE file(true);
        mio_test_prepare(&file, map, 1, "10");
        bool ok = file.write_claimed_file();
        mio_test_prepare(&file, map, 1, "11");
        ok = ok && file.write_file() && fio_place_staged_files(false).empty();
        c = ok ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1 || ::read(finish[0], &c, 1) != 1) _exit(2);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    MIO_FILE file(true);
    mio_test_prepare(&file, map, 1, "01");
    EXPECT_FALSE(file.write_claimed_file());
    EXPECT_EQ(file.get_write_status(), MIO_WRITE_NAME_TAKEN);
    EXPECT_EQ(ftk_test_read_file(map), "2 1\n11\n");
    EXPECT_EQ(::write(finish[1], &c, 1), 1);
    int status = -1;
    waitpid(holder, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(file.write_claimed_file());
    EXPECT_EQ(ftk_test_read_file(map), "2 1\n01\n");
    EXPECT_TRUE(ftk_test_hidden_entries(m_folder).empty());
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

// Within a claim scope a claimed file is staged: the name keeps the earlier file while
// reads of the name find the staged one, and the words written again there take the
// name, at once, when the staged files are placed. One not written again takes it only
// when a fit that fitted places it; one whose rewrite the disk refused never does.
// Nothing is left beside the name.
TEST_F(MioFile, AClaimedFileWaitsForItsWordsWrittenAgain) {
    const MIO_TEST_IN_FOLDER inside(m_folder);
    std::filesystem::create_directories("db");
    const std::string earlier = "2 1\n10\n";
    const struct {
        const char* name;
        int rewritten_words;  // 0: not written again; beyond the limit: refused
        bool fitted;
        const char* placed;
    } cases[] = {
        {"not written again", 0, false, "2 1\n10\n"},
        {"not written again, fitted", 0, true, "2 1\n01\n"},
        {"written again", 1, false, "2 1\n11\n"},
        {"refused by the disk", 4000, true, "2 1\n10\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("db/map.mif", earlier);
        const std::string result = ftk_test_with_file_size_limit(8192, [&] {
            const FIO_DB_FOLDER_SCOPE scope;
            MIO_FILE file(true);
            mio_test_prepare(&file, "db/map.mif", 1, "01");
            if (!file.write_claimed_file()) return "claim: " + file.get_write_error();
            MIO_FILE reader(true);
            reader.set_file_type(MIO_FILE_TYPE_MIF);
            reader.set_file_name("db/map.mif");
            MIO_WORD_VECTOR words;
            if (!reader.read_file(0, 0) || !reader.get_data_words(&words) || words != MIO_WORD_VECTOR{"01"})
                return std::string("the staged words were not read");
            if (ftk_test_read_file(m_folder / "db" / "map.mif") != earlier) return std::string("placed at once");
            if (c.rewritten_words > 0) {
                mio_test_prepare(&file, "db/map.mif", c.rewritten_words, "11");
                const bool refused = c.rewritten_words > 1;
                if (file.write_file() == refused) return "rewrite: " + file.get_write_error();
                if (!refused && (!reader.read_file(0, 0) || reader.get_number_of_words() != 1))
                    return std::string("the words written again were not read");
            }
            if (ftk_test_read_file(m_folder / "db" / "map.mif") != earlier) return std::string("placed before the end");
            const std::vector<FIO_UNPLACED_FILE> unplaced = fio_place_staged_files(c.fitted);
            return unplaced.empty() ? std::string() : unplaced[0].path + ": " + unplaced[0].reason;
        });
        EXPECT_EQ(result, "");
        EXPECT_EQ(ftk_test_read_file(m_folder / "db" / "map.mif"), c.placed);
        EXPECT_TRUE(ftk_test_hidden_entries(m_folder / "db").empty());
    }
}

// Within a scope the database folder is opened once: swapped for a link to another
// folder, every file of "db/" is still written, read, compared and removed in the
// folder first opened, and nothing reaches the other.
TEST_F(MioFile, TheDatabaseFolderIsOpenedOncePerScope) {
    namespace fs = std::filesystem;
    const MIO_TEST_IN_FOLDER inside(m_folder);
    const fs::path outside = m_folder / "outside";
    fs::create_directories(outside);
    {
        const FIO_DB_FOLDER_SCOPE scope;
        MIO_FILE first(true);
        mio_test_prepare(&first, "db/first.mif", 1, "10");
        ASSERT_TRUE(first.write_file());
        fs::rename("db", "moved");
        fs::create_directory_symlink(outside, "db");
        MIO_FILE second(true);
        mio_test_prepare(&second, "db/second.mif", 1, "01");
        EXPECT_TRUE(second.write_file());
        EXPECT_TRUE(first.read_file(0, 0));
        EXPECT_TRUE(FIO_FILE_SYSTEM::exists("db/second.mif"));
        EXPECT_TRUE(FIO_FILE_SYSTEM::same_file("db/first.mif", (m_folder / "moved" / "first.mif").string()));
        EXPECT_TRUE(FIO_FILE_SYSTEM::remove("db/first.mif"));
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/first.mif"));
    }
    EXPECT_EQ(ftk_test_folder_entries(m_folder / "moved"), std::set<std::string>{"second.mif"});
    EXPECT_TRUE(fs::is_empty(outside));
    // Without a scope the name is looked up anew.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/second.mif"));
}
