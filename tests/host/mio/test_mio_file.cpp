// Reading memory-initialisation files: the documented text format and every way a file
// fails the read.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/mio/mio_file.h"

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
        const char* text;  // null: no file
    } cases[] = {
        {"missing", nullptr},         {"empty", ""},
        {"short_word", "4 2\n0101\n011\n"}, {"long_word", "4 1\n01010\n"},
        {"bad_char", "4 1\n01a1\n"},   {"too_few", "4 3\n0101\n0101\n"},
        {"too_many", "4 1\n0101\n0101\n"}, {"blank_line", "4 2\n0101\n\n0101\n"},
        {"bad_header", "4,1\n0101\n"}, {"zero_size", "0 0\n"},
        {"huge_count", "4 1234567890\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MIO_FILE file(true);
        file.set_file_type(MIO_FILE_TYPE_MIF);
        // A good read first, so that a failed one is seen to drop it.
        file.set_file_name(write("good.mif", "1 1\n1\n"));
        ASSERT_TRUE(file.read_file(0, 0));
        file.set_file_name(c.text ? write(std::string(c.name) + ".mif", c.text) : (m_folder / "none.mif").string());
        EXPECT_FALSE(file.read_file(0, 0));
        EXPECT_EQ(file.get_word_size(), 0);
        EXPECT_EQ(file.get_number_of_words(), 0);
    }
}
