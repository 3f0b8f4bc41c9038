// File names taken apart, and a RAM slice's contents filled from a memory file.
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_ram_content.h"
#include "host/fio/fio_file_system.h"
#include "host/fio/fio_path.h"

namespace {

// FIO_PATH takes the extension only from the last component, after its last dot: a dot in a folder
// name ("dir.x/map") or at the start of the name (".hidden") gives none, and a trailing dot
// ("map.") gives an empty extension while no_extension still drops the dot.
TEST(FioPath, ExtensionOfTheLastComponentOnly) {
    struct CASE {
        const char* path;
        const char* extension;
        const char* no_extension;
    };
    const CASE cases[] = {
        {"dir/map.mif", "mif", "dir/map"}, {"map", "", "map"},         {"dir.x/map", "", "dir.x/map"},
        {"a/b.tar.gz", "gz", "a/b.tar"},   {".hidden", "", ".hidden"}, {"map.", "", "map"},
        {"../up/map.m$x", "m$x", "../up/map"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.path);
        FIO_PATH path(c.path);
        EXPECT_EQ(path.extension(), c.extension);
        // no_extension changes the path in place, so fullpath afterwards shows what is left, e.g.
        // "a/b.tar.gz" becomes "a/b.tar" with only the last extension removed.
        path.no_extension();
        EXPECT_EQ(path.fullpath(), c.no_extension);
    }
}

// exists looks at the name itself, not at where a link points, so a dangling link counts as
// present while its target does not; an empty name is never found.
TEST(FioFileSystem, ExistsCountsLinks) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ftk_fio_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists((folder / "dangling").string()));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(folder.string()));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists((folder / "nowhere").string()));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(""));
    std::filesystem::remove_all(folder);
}

// Bit b of address a is bit (first bit + b) of word a from the word's right end.
TEST(CdbRamContent, SliceBitsFromTheWordsRightEnd) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ftk_ram_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string file = (folder / "map.mif").string();
    std::ofstream(file) << "8 3\n10000001\n00000110\n11110000\n";
    // Three addresses of three bits each; to_string lists the addresses in order.
    YTL_BOOL_VECTOR bits(3 * 3);
    std::string error;
    ASSERT_TRUE(cdb_set_ram_content(&bits, nullptr, file.c_str(), 0, 2, 1, 3, 8, nullptr, nullptr, nullptr, 3, 8, 0,
                                    true, true, &error));
    // Tracing the first bit 1 through word 1, 00000110: bits 1, 2 and 3 from the right are 1, 1
    // and 0, giving "110"; words 0 and 2 hold zeros there.
    EXPECT_EQ(bits.to_string(), "000" "110" "000");
    // Addresses 1 to 2 only, bits 5 to 7 of them; the vector is as long as the file.
    YTL_BOOL_VECTOR upper(3 * 3);
    ASSERT_TRUE(cdb_set_ram_content(&upper, nullptr, file.c_str(), 1, 2, 5, 2, 8, nullptr, nullptr, nullptr, 3, 8, 0,
                                    true, true, nullptr));
    // Address 0 is left clear; word 2, 11110000, has bits 5 to 7 set, giving "111".
    EXPECT_EQ(upper.to_string(), "000" "000" "111");
    // Bits past the word's left end read nothing, however far the first bit lies.
    for (const auto& [first_bit, expected] : {std::pair<int, const char*>{7, "100" "000" "100"},
                                              std::pair<int, const char*>{INT_MAX, "000" "000" "000"}}) {
        YTL_BOOL_VECTOR edge(3 * 3);
        ASSERT_TRUE(cdb_set_ram_content(&edge, nullptr, file.c_str(), 0, 2, first_bit, 3, 8, nullptr, nullptr, nullptr,
                                        3, 8, 0, true, true, nullptr));
        EXPECT_EQ(edge.to_string(), expected) << first_bit;
    }
    // Nine bits are needed for three addresses of three bits, so four are too few and the call
    // fails.
    YTL_BOOL_VECTOR short_vector(4);
    EXPECT_FALSE(cdb_set_ram_content(&short_vector, nullptr, file.c_str(), 0, 2, 0, 3, 8, nullptr, nullptr, nullptr, 3,
                                     8, 0, true, true, &error));
    EXPECT_EQ(error, "address past the end of the contents");
    EXPECT_FALSE(cdb_set_ram_content(&bits, nullptr, (folder / "absent.mif").c_str(), 0, 2, 0, 3, 8, nullptr, nullptr,
                                     nullptr, 3, 8, 0, true, true, &error));
    // For a missing file the error carries the system's reason after a fixed prefix.
    EXPECT_EQ(error, "the file can't be read: No such file or directory");
    std::filesystem::remove_all(folder);
}

}  // namespace
