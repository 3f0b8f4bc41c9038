// The controllers' memory files: word formats, copies in the database folder, the
// rewrite after placement and the RAM slices' contents.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_mem_file.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_ram_util.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_files.h"
#include "tests/support/ftk_test_hssi_reconfig.h"

namespace {

namespace fs = std::filesystem;

// A word of 32 bits holding `value`.
std::string hrmf_word(unsigned value) {
    // Builds the word most significant bit first: bit b of value lands at character 31 - b, so a
    // value of 5 gives a word ending in "101".
    std::string word(32, '0');
    for (int bit = 0; bit < 32; ++bit)
        if (value & (1u << bit)) word[31 - bit] = '1';
    return word;
}

// Sixteen words that differ from each other and from anything the rewrite writes.
std::vector<std::string> hrmf_words() {
    std::vector<std::string> words;
    // Each word adds i shifted four bits up plus i % 7 to a common base. i << 4 differs for every
    // i below 16, and i % 7 stays below 16, so no two words match. Word 12, for example, ends in
    // the bits of 5.
    for (unsigned i = 0; i < 16; ++i) words.push_back(hrmf_word(0x5a000u + (i << 4) + (i % 7)));
    return words;
}

std::vector<std::string> hrmf_read_words(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    // The first line is the header, like the "32 16" the hostile-name test writes, so only the
    // word lines are returned.
    std::getline(in, line);
    std::vector<std::string> words;
    while (std::getline(in, line)) words.push_back(line);
    return words;
}

std::string hrmf_file_of(FTK_TEST_HSSI_RECONFIG& r, const std::string& ram_name) {
    std::string name;
    // Reads the memory-initialisation file name the RAM atom holds at the time of the call; after
    // build, that is the name of the copy.
    cga_current_interface()->get_string_data(r.atom(ram_name), CGA_STRING_MEM_INIT_FILE, &name);
    return name;
}

// Interface `number` of controller `ctrl`: SNMMADDRESS[0] <- driver <- arbiter register
// <- `ram`, serving its own receive channel "<snmm>_".
void hrmf_interface(FTK_TEST_HSSI_RECONFIG& r, const std::string& snmm_name, int number, CDB_ATOM_NODE* ram,
                    const std::string& ctrl) {
    CDB_ATOM_NODE* snmm = r.snmm(snmm_name);
    CDB_ATOM_NODE* driver = r.lcell(ctrl + "|drv_" + snmm_name);
    // The bracketed number in the arbiter register's name sets the interface's logical number.
    // Interface 2, for instance, owns block words 8 to 11 in the rewrite test.
    CDB_ATOM_NODE* reg = r.ff(ctrl + "|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[" + std::to_string(number) +
                              "]|req_" + snmm_name);
    // The chain runs from the RAM through the register and driver into bit 0 of the SNMM address
    // port. This is what ties the SNMM atom to this RAM's controller.
    r.drive(driver, snmm, DB_IPORT_SNMMADDRESS, 0);
    r.drive(reg, driver, DB_IPORT_DATAC);
    r.drive(ram, reg, DB_IPORT_DATAIN);
    r.rx_channel(snmm_name + "_");
    r.link(snmm_name, snmm_name + "_rx_buf");
}

// Selections 0 to 4 of an atom's parameters from `first` on.
void hrmf_selections(FTK_TEST_HSSI_RECONFIG& r, const std::string& name, CGA_ENUM_DATA_ENUM first,
                     const std::vector<int>& values) {
    // Enum parameters are reached by adding i to first, so this relies on selections 0 to 4 being
    // consecutive enumerators.
    for (size_t i = 0; i < values.size(); ++i)
        r.builder().set_enum(r.atom(name), static_cast<CGA_ENUM_DATA_ENUM>(first + static_cast<int>(i)), values[i]);
}

// The copy number in a copy's name ("db/reconfig_map_<n>.<ext>").
int hrmf_copy_number(const std::string& name) {
    const std::string prefix = "db/reconfig_map_";
    // rfind with position 0 matches the prefix only at the start. stoi then parses the digits and
    // stops at the point, so "db/reconfig_map_12.mif" gives 12.
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    return std::stoi(name.substr(prefix.size()));
}

TEST(FtkHssiReconfigMemFileWords, LocationWords) {
    struct CASE {
        bool fake;
        unsigned interface_id;
        unsigned channel_id;
        const char* result;  // the word's last six bits, or the internal error
    };
    // Interface 5 is "101" and channel 1 is "001" in the low six bits. With fake location mappings
    // on, the same channel gives "010" and channel 7 already overflows the channel field; without
    // them, channel 8 ("1000") does. 1u << 29 is a 30-bit interface id, which is expected to
    // exceed the interface field.
    const CASE cases[] = {
        {false, 5, 1, "101001"},
        {true, 5, 1, "101010"},
        {false, 0, 8, "channel_id_str_size <= bits_available_for_channel_id"},
        {true, 0, 7, "channel_id_str_size <= bits_available_for_channel_id"},
        {false, 1u << 29, 0, "interface_id_str_size <= bits_available_for_interface_id"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.result);
        FTK_TEST_HSSI_RECONFIG r;
        // The fake-mapping switch is passed to start so that the free functions called below see
        // it.
        r.start({{"ftk_hssi_reconfig_generate_fake_physical_location_mappings", c.fake ? "on" : "off"}});
        // Starting from "junk" shows the call replaces the whole string rather than appending to
        // it.
        std::string word = "junk";
        const std::string result = c.result;
        if (result.size() == 6) {
            fill_channel_info_into_mem_word(32, c.interface_id, c.channel_id, &word);
            EXPECT_EQ(word, std::string(26, '0') + result);
        } else {
            FTK_EXPECT_INTERNAL_ERROR(fill_channel_info_into_mem_word(32, c.interface_id, c.channel_id, &word),
                                      result.c_str());
        }
    }
    // A null output string is an internal error, reported even with a word size of 3.
    FTK_EXPECT_INTERNAL_ERROR(fill_channel_info_into_mem_word(3, 0, 0, nullptr), "word_str != 0");
}

TEST(FtkHssiReconfigMemFileWords, ValueTables) {
    FTK_TEST_HSSI_RECONFIG r;
    r.start();
    std::string refclk_word;
    // Each selection's physical index is appended as a 5-bit field, and each new field goes to the
    // left of the earlier ones. So selection 5, mapped to 0, sits in the rightmost field, and 28
    // ("10111") in the leftmost.
    for (int select : {5, 6, 3, 29, 28})
        append_index_to_str(get_physical_index_num_for_refclk_sel_enum(static_cast<CDB_CDR_REFCLK_SELECT_ENUM>(select)),
                            5, &refclk_word);
    // Five 5-bit fields make 25 bits, so padding to 32 adds seven leading zeros.
    pad_to_word_size(32, &refclk_word);
    EXPECT_EQ(refclk_word, std::string(7, '0') + "10111" + "11111" + "11000" + "00001" + "00000");
    std::string cgb_word;
    // CGB selections use 4-bit fields: 0 maps to "0110" on the right and 5 to "0000" on the left.
    // The twenty bits are padded with twelve zeros.
    for (int select : {0, 1, 2, 10, 5})
        append_index_to_str(
            get_physical_index_num_for_x1_clock_sel_enum(static_cast<CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM>(select)),
            4, &cgb_word);
    pad_to_word_size(32, &cgb_word);
    EXPECT_EQ(cgb_word, std::string(12, '0') + "0000" + "1111" + "0101" + "0111" + "0110");
    // Single lookups outside the five-selection lists, followed by enums 2 and 7, which neither
    // table maps and which are internal errors.
    EXPECT_EQ(get_physical_index_num_for_refclk_sel_enum(static_cast<CDB_CDR_REFCLK_SELECT_ENUM>(4)), 25);
    EXPECT_EQ(get_physical_index_num_for_x1_clock_sel_enum(static_cast<CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM>(12)), 4);
    FTK_EXPECT_INTERNAL_ERROR(get_physical_index_num_for_refclk_sel_enum(static_cast<CDB_CDR_REFCLK_SELECT_ENUM>(2)),
                              "Unexpected enum in get_physical_index_num_for_refclk_sel_enum()");
    FTK_EXPECT_INTERNAL_ERROR(
        get_physical_index_num_for_x1_clock_sel_enum(static_cast<CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM>(7)),
        "Unexpected enum in get_physical_index_num_for_x1_clock_sel_enum()");
    // Special groups carry fixed location tags 3, 4 and 5; a REGULAR group has none and is an
    // internal error.
    EXPECT_EQ(get_location_tag_for_special_snmm_cell_group_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_LC_PLL), 3u);
    EXPECT_EQ(get_location_tag_for_special_snmm_cell_group_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_TX), 4u);
    EXPECT_EQ(get_location_tag_for_special_snmm_cell_group_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_RX), 5u);
    FTK_EXPECT_INTERNAL_ERROR(
        get_location_tag_for_special_snmm_cell_group_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR),
        "Invalid location cell type!");
    // A string longer than the word is an internal error; it is not truncated.
    std::string too_long(33, '1');
    FTK_EXPECT_INTERNAL_ERROR(pad_to_word_size(32, &too_long), "current_str_size <= word_size");
    std::string field;
    // 31 is "11111", five bits, one more than the 4-bit field allows.
    FTK_EXPECT_INTERNAL_ERROR(append_index_to_str(31, 4, &field), "physical_index_str_size <= mem_bits_used_for_index");
}

// Interfaces 0 and 2 in a file of 16 words: interface 2's block is words 8 to 11 with the
// placed channel and the reference-clock and CGB inputs of its selections, the blocks of
// interfaces 1 and 3 get channel 7 with their interface fields kept, and the words no
// cell writes come back as read.
TEST(FtkHssiReconfigMemFileRewrite, BlocksOfTheInterfaces) {
    FTK_TEST_HSSI_RECONFIG r;
    const std::vector<std::string> words = hrmf_words();
    r.write_mem_file("c0.mif", words);
    CDB_ATOM_NODE* ram = r.ram("c0|tk_xrbasic_lif:lif|ram0", "c0.mif");
    hrmf_interface(r, "x0", 0, ram, "c0");
    hrmf_interface(r, "x2", 2, ram, "c0");
    r.link("x2", "x2_cdr_pll");
    r.tx_channel("x2_");
    r.link("x2", "x2_tx_buf");
    // These are the same selections as in ValueTables, so words 9 and 10 expect the words built
    // there.
    hrmf_selections(r, "x2_refclk_mux", CGA_ENUM_HSSI_CDR_REFCLK_SELECT_0, {5, 6, 3, 29, 28});
    hrmf_selections(r, "x2_cgb", CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_0, {0, 1, 2, 10, 5});
    // The pads decide the channels: x2's receive and transmit pads differ (4 and 1) yet must give
    // one channel.
    r.set_pad_channel("x0_rx_buf", 3);
    r.set_pad_channel("x2_rx_buf", 4);
    r.set_pad_channel("x2_tx_buf", 1);
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    // Read before do_work because build has already pointed the RAM at its copy in the db folder;
    // do_work then rewrites that copy.
    const std::string copy = hrmf_file_of(r, "c0|tk_xrbasic_lif:lif|ram0");
    EXPECT_TRUE(op->do_work());

    // The placed channels: pad 3 is channel 0 of its triplet, pads 4 and 1 channel 1.
    std::vector<std::string> expected = words;
    // Only the low three bits, the channel field, change; the upper 29 bits keep the interface
    // fields as read.
    expected[0] = words[0].substr(0, 29) + "000";
    expected[8] = words[8].substr(0, 29) + "001";
    // Interfaces 1 and 3 have no SNMM atom here, so their location words take channel 7 ("111").
    for (int i : {4, 12}) expected[i] = words[i].substr(0, 29) + "111";
    expected[9] = std::string(7, '0') + "10111" + "11111" + "11000" + "00001" + "00000";
    expected[10] = std::string(12, '0') + "0000" + "1111" + "0101" + "0111" + "0110";
    EXPECT_EQ(hrmf_read_words(copy), expected);
    // The user's source file keeps its original words; only the copy is rewritten.
    EXPECT_EQ(hrmf_read_words(r.folder() / "c0.mif"), words);
    // words[12] was built with 12 % 7 = 5 in its low bits, which is why the log names 5 as the
    // previous channel id.
    EXPECT_TRUE(r.capture().has_debug_line_containing(
        "FTK_HSSI_RECONFIG_OP: Writing unused channel info for controller group: " +
        std::to_string((*op->get_controller_group_vec())[0]->get_id()) + ", word: 12 (previous physical channel id was: 5)"));
}

// The counter runs over every controller visited, copied or not, for the compile.
TEST(FtkHssiReconfigMemFileFresh, CopiesNumberedPerControllerVisited) {
    FTK_TEST_HSSI_RECONFIG r;
    const std::vector<std::string> names = {"c0|tk_xrbasic_lif:lif|ram0", "c1|tk_xrbasic_lif:lif|ram0",
                                            "c2|tk_xrbasic_lif:lif|ram0"};
    // "c1" has no extension, so its copy ends in a bare point: "db/reconfig_map_1.".
    const char* files[] = {"c0.mif", "c1", "c2.mif"};
    for (int i = 0; i < 3; ++i) {
        r.write_mem_file(files[i], hrmf_words());
        hrmf_interface(r, "x" + std::to_string(i), 0, r.ram(names[i], files[i]), "c" + std::to_string(i));
    }
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    EXPECT_EQ(hrmf_file_of(r, names[0]), "db/reconfig_map_0.mif");
    EXPECT_EQ(hrmf_file_of(r, names[1]), "db/reconfig_map_1.");
    EXPECT_EQ(hrmf_file_of(r, names[2]), "db/reconfig_map_2.mif");
    // Build copies the source words unchanged; only do_work rewrites them.
    EXPECT_EQ(hrmf_read_words(r.folder() / "db/reconfig_map_1."), hrmf_words());
    EXPECT_TRUE(op->do_work());
    // Again with the first and third pointed back at their own files: the second, a
    // copy of this process, is rewritten in place and still takes its number.
    for (int i : {0, 2})
        cga_current_interface()->set_string_data(r.atom(names[i]), CGA_STRING_MEM_INIT_FILE,
                                                 (r.folder() / files[i]).string());
    ASSERT_TRUE(op->build(r.fixture().env()));
    // Pointed back at their sources, c0 and c2 are copied anew. c0 takes 3, c1 uses up 4 though it
    // is skipped, and c2 takes 5, so no file numbered 4 is ever created.
    EXPECT_EQ(hrmf_file_of(r, names[0]), "db/reconfig_map_3.mif");
    EXPECT_EQ(hrmf_file_of(r, names[1]), "db/reconfig_map_1.");
    EXPECT_EQ(hrmf_file_of(r, names[2]), "db/reconfig_map_5.mif");
    EXPECT_TRUE(r.capture().has_debug_line_containing("FTK_HSSI_RECONFIG_OP: Skipping mem file update for db/reconfig_map_1."));
    EXPECT_FALSE(fs::exists(r.folder() / "db/reconfig_map_4."));
}

// One case: the file name the RAM holds, and the extension its copy is expected to carry. The
// extension is empty where the name's extension is not carried over.
struct HRMF_HOSTILE_CASE {
    const char* name;
    const char* file;       // as the RAM names it, relative to the working folder "work"
    const char* extension;  // of the copy
};

// The cases are names that look like copies but are not this process's own, a path leading outside
// the working folder, and three names whose extension the copy does not take: one with a shell
// character, one of seventeen characters, and one with a point only in a folder name.
const HRMF_HOSTILE_CASE s_hrmf_hostile_cases[] = {
    {"LooksLikeACopyInAnotherFolder", "x/db/reconfig_map_9.mem", "mem"},
    {"LooksLikeACopyButIsTheUsers", "db/reconfig_map_999.mem", "mem"},
    {"OutsideTheWorkingFolder", "../outside/map.mem", "mem"},
    {"ExtensionWithAShellCharacter", "map.m$x", ""},
    {"ExtensionOfSeventeenCharacters", "map.abcdefghijklmnopq", ""},
    {"PointInTheFolderOnly", "dir.mem/map", ""},
};

// An empty fixture that exists only to parameterise the test over the cases.
class FtkHssiReconfigMemFileHostile : public ::testing::TestWithParam<HRMF_HOSTILE_CASE> {};

// Every file but the copies is only read; the copy of a hostile name is an ordinary one.
TEST_P(FtkHssiReconfigMemFileHostile, UserFilesStayAsTheyWere) {
    const HRMF_HOSTILE_CASE& c = GetParam();
    FTK_TEST_HSSI_RECONFIG r;
    const fs::path work = r.folder() / "work";
    const fs::path user_file = work / c.file;
    // Creates the folders each name needs before the file is written, including "outside" for the
    // "../outside" case.
    fs::create_directories(user_file.parent_path());
    fs::create_directories(r.folder() / "outside");
    const std::string name = "c0|tk_xrbasic_lif:lif|ram0";
    CDB_ATOM_NODE* ram = r.ram(name, "");
    // The relative name is set after the RAM is made with an empty one, so it resolves against the
    // process's working folder.
    r.builder().set_string(ram, CGA_STRING_MEM_INIT_FILE, c.file);
    hrmf_interface(r, "x0", 0, ram, "c0");
    // Changes the process's working folder, so relative names and copies resolve inside work.
    fs::current_path(work);
    {
        // Writes the header line, then the sixteen words.
        std::ofstream out(c.file);
        out << "32 16\n";
        for (const std::string& word : hrmf_words()) out << word << '\n';
    }
    const std::string original = ftk_test_read_file(user_file);
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    const std::string copy = hrmf_file_of(r, name);
    EXPECT_EQ(copy, "db/reconfig_map_" + std::to_string(hrmf_copy_number(copy)) + "." + c.extension);
    EXPECT_TRUE(op->do_work());
    EXPECT_EQ(ftk_test_read_file(user_file), original);
    // The copy differs after the rewrite, which writes channel 7 into the unused blocks.
    EXPECT_NE(ftk_test_read_file(work / copy), original);
    // Walks the whole temporary folder. Paths outside work come out relative with "..", so only
    // files under work/db are checked, and each must be a numbered copy.
    for (const auto& entry : fs::recursive_directory_iterator(r.folder())) {
        const fs::path relative = fs::relative(entry.path(), work);
        if (entry.is_regular_file() && relative.string().rfind("db/", 0) == 0) {
            EXPECT_EQ(relative.string().rfind("db/reconfig_map_", 0), 0u) << relative;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Names, FtkHssiReconfigMemFileHostile, ::testing::ValuesIn(s_hrmf_hostile_cases),
                         [](const ::testing::TestParamInfo<HRMF_HOSTILE_CASE>& info) { return info.param.name; });

// A link planted at the next copy's name is what an earlier fit left: the copy takes the
// name in its place, and the file the link led to stays as it was.
TEST(FtkHssiReconfigMemFileCopies, ALinkAtTheCopysNameIsReplacedNeverFollowed) {
    FTK_TEST_HSSI_RECONFIG r;
    const std::string name = "c0|tk_xrbasic_lif:lif|ram0";
    r.write_mem_file("c0.mif", hrmf_words());
    hrmf_interface(r, "x0", 0, r.ram(name, "c0.mif"), "c0");
    const fs::path victim = r.folder() / "victim.txt";
    // The temporary stream writes "keep" and closes at the end of the statement.
    std::ofstream(victim) << "keep";
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    // The first build's copy number n fixes the name n + 1 that the second build will use, which
    // is where the link is planted.
    const int number = hrmf_copy_number(hrmf_file_of(r, name));
    EXPECT_TRUE(op->do_work());
    const std::string next = "db/reconfig_map_" + std::to_string(number + 1) + ".mif";
    const fs::path planted = r.folder() / next;
    fs::create_symlink(victim, planted);
    // Pointing the RAM back at the source forces a fresh copy on the next build.
    cga_current_interface()->set_string_data(r.atom(name), CGA_STRING_MEM_INIT_FILE, (r.folder() / "c0.mif").string());
    ASSERT_TRUE(op->build(r.fixture().env()));
    EXPECT_TRUE(r.capture().has_debug_line_containing("FTK_HSSI_RECONFIG_OP: Overwriting existing file " + next));
    EXPECT_EQ(hrmf_file_of(r, name), next);
    EXPECT_TRUE(op->do_work());
    // The link itself has been replaced by a regular file of 16 words, and the file it pointed to
    // still reads "keep".
    EXPECT_FALSE(fs::is_symlink(planted));
    EXPECT_EQ(hrmf_read_words(planted).size(), 16u);
    EXPECT_EQ(ftk_test_read_file(victim), "keep");
}

// The rewrite after placement that the disk refuses (a size limit below the copy here)
// is the user's error naming the copy and the reason, not an internal error; the copy
// keeps the words it had.
TEST(FtkHssiReconfigMemFileCopies, ARewriteTheDiskRefusesIsTheUsersError) {
    FTK_TEST_HSSI_RECONFIG r;
    const std::string name = "c0|tk_xrbasic_lif:lif|ram0";
    r.write_mem_file("c0.mif", hrmf_words());
    hrmf_interface(r, "x0", 0, r.ram(name, "c0.mif"), "c0");
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    const std::string copy = hrmf_file_of(r, name);
    const std::string before = ftk_test_read_file(r.folder() / copy);
    // The header plus sixteen 33-byte lines (16 × 33 = 528) exceeds the 256-byte limit, so the
    // rewrite cannot complete. The lambda gathers whether do_work worked, each 184054 message and
    // the internal error count into one string, compared below.
    const std::string result = ftk_test_with_file_size_limit(256, [&] {
        std::string texts = op->do_work() ? "worked; " : "";
        for (const MSG_RECORD& record : r.capture().records_with_number(184054))
            texts += std::to_string(record.number) + ": " + record.text + "; ";
        return texts + std::to_string(r.capture().internal_errors().size()) + " internal errors";
    });
    EXPECT_EQ(result, "184054: Can't use the memory content map file \"" + copy +
                          "\" of the transceiver reconfiguration controller (BXL_XCVR_RECONFIG) associated with "
                          "block " + name + " -- the copy can't be written: File too large; 0 internal errors");
    // The copy keeps its bytes from before the failed rewrite, and no hidden entry is left in db.
    EXPECT_EQ(ftk_test_read_file(r.folder() / copy), before);
    EXPECT_TRUE(ftk_test_hidden_entries(r.folder() / "db").empty());
}

// Two slices of one map naming different files are the user's error, naming the slice
// at fault and its file: the first slice when it names no file, else the later one; two
// spellings of one file are that file, and both slices then read the copy.
TEST(FtkHssiReconfigMemFileRam, SlicesNamingDifferentFiles) {
    struct {
        const char* low;  // the first slice's file; "@" stands for the folder
        const char* high;
        const char* at_fault;  // null: the build passes
        const char* fault_file;
        const char* reason;
    } const cases[] = {
        {"", "@/c0.mif", "ram0", "", "the slice names no file, but slice c0|tk_xrbasic_lif:lif|ram1 of the same RAM "
                                     "names \"@/c0.mif\""},
        {"@/c0.mif", "", "ram1", "", "the slice names no file, but slice c0|tk_xrbasic_lif:lif|ram0 of the same RAM "
                                     "names \"@/c0.mif\""},
        {"@/c1.mif", "@/c0.mif", "ram1", "@/c0.mif",
         "the slice names another file, but slice c0|tk_xrbasic_lif:lif|ram0 of the same RAM names \"@/c1.mif\""},
        {"@/./c0.mif", "@/c0.mif", nullptr, nullptr, nullptr},
        {"@/sub/../c0.mif", "@/c0.mif", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " and " + c.high);
        FTK_TEST_HSSI_RECONFIG r;
        const std::string folder = r.folder().string();
        // Replaces every '@' with the folder. Each search restarts past the inserted text, so an
        // '@' inside the folder path is never replaced again; "@/c0.mif" becomes
        // "<folder>/c0.mif".
        const auto in_folder = [&folder](std::string text) {
            for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size()))
                text.replace(at, 1, folder);
            return text;
        };
        r.write_mem_file("c0.mif", hrmf_words());
        r.write_mem_file("c1.mif", hrmf_words());
        // The "sub" folder exists so that "@/sub/../c0.mif" names a real path that resolves to
        // c0.mif.
        fs::create_directories(r.folder() / "sub");
        CDB_ATOM_NODE* low = r.ram("c0|tk_xrbasic_lif:lif|ram0", in_folder(c.low));
        CDB_ATOM_NODE* high = r.ram("c0|tk_xrbasic_lif:lif|ram1", in_folder(c.high));
        hrmf_interface(r, "x0", 0, low, "c0");
        // Driving the controller's driver from the second slice makes it part of the same map as
        // the first.
        r.drive(high, r.atom("c0|drv_x0"), DB_IPORT_DATAA);
        FTK_HSSI_RECONFIG_OP* op = r.start();
        // The build result is kept rather than asserted, since failure is expected in the first
        // three cases.
        const bool built = op->build(r.fixture().env());
        // In every case, failing or not, there must be no internal error: slices naming different
        // files are the user's error.
        EXPECT_TRUE(r.capture().internal_errors().empty());
        if (c.at_fault == nullptr) {
            EXPECT_TRUE(built);
            EXPECT_EQ(r.capture().count_with_number(184054), 0u);
            const std::string copy = hrmf_file_of(r, "c0|tk_xrbasic_lif:lif|ram0");
            EXPECT_EQ(copy.rfind("db/reconfig_map_", 0), 0u) << copy;
            EXPECT_EQ(hrmf_file_of(r, "c0|tk_xrbasic_lif:lif|ram1"), copy);
            continue;
        }
        EXPECT_FALSE(built);
        const std::vector<MSG_RECORD> errors = r.capture().records_with_number(184054);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, "Can't use the memory content map file \"" + in_folder(c.fault_file) +
                                      "\" of the transceiver reconfiguration controller (BXL_XCVR_RECONFIG) "
                                      "associated with block c0|tk_xrbasic_lif:lif|" + c.at_fault + " -- " +
                                      in_folder(c.reason));
        // A refused build leaves no db folder, so no copy was made.
        EXPECT_FALSE(fs::exists(r.folder() / "db"));
    }
}

// Two slices of one 32-bit map, bits 0 to 19 and 20 to 31, take the rewritten words;
// rewriting again changes nothing.
TEST(FtkHssiReconfigMemFileRam, SlicesHoldTheRewrittenWords) {
    for (const bool preserved : {false, true}) {
        SCOPED_TRACE(preserved);
        FTK_TEST_HSSI_RECONFIG r;
        r.write_mem_file("c0.mif", hrmf_words());
        CDB_ATOM_NODE* low = r.ram("c0|tk_xrbasic_lif:lif|ram0", "c0.mif");
        CDB_ATOM_NODE* high = r.ram("c0|tk_xrbasic_lif:lif|ram1", "c0.mif");
        // Each slice is {first bit, width}, covering bits 0 to 19 and 20 to 31 of each 32-bit
        // word. A last address of 15 covers the sixteen words.
        const std::pair<CDB_ATOM_NODE*, std::pair<int, int>> slices[] = {{low, {0, 20}}, {high, {20, 12}}};
        for (const auto& [atom, bits] : slices) {
            r.builder().set_int(atom, CGA_INT_RAM_FIRST_BIT_NUMBER, bits.first);
            r.builder().set_int(atom, CGA_INT_RAM_PORT_A_DATA_WIDTH, bits.second);
            r.builder().set_int(atom, CGA_INT_RAM_LOGICAL_WIDTH, 32);
            r.builder().set_int(atom, CGA_INT_RAM_LAST_ADDRESS, 15);
        }
        hrmf_interface(r, "x0", 0, low, "c0");
        r.drive(high, r.atom("c0|drv_x0"), DB_IPORT_DATAA);
        std::vector<std::pair<std::string, std::string>> settings;
        if (preserved) {
            // Puts the map's partition among the preserved ones. do_work then returns false and
            // message 184047 names block x0, yet the slices still hold the rewritten words.
            settings = {{"fitcc_design_partitions", "map=c0|lif"}, {"fitcc_preserved_partitions", "other, map"}};
        }
        FTK_HSSI_RECONFIG_OP* op = r.start(settings);
        ASSERT_TRUE(op->build(r.fixture().env()));
        FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller = (*op->get_controller_group_vec())[0];
        ASSERT_EQ(controller->get_ram_cell()->size(), 2);
        EXPECT_EQ(op->do_work(), !preserved);
        std::vector<std::string> words = hrmf_words();
        // Only interface 0 is present, so blocks 1 to 3 take channel 7.
        for (int i : {4, 8, 12}) words[i] = words[i].substr(0, 29) + "111";
        for (const auto& [atom, bits] : slices) {
            std::string expected;
            for (const std::string& word : words)
                for (int b = 0; b < bits.second; ++b) expected += word[31 - bits.first - b];
            const std::string name = atom == low ? "c0|tk_xrbasic_lif:lif|ram0" : "c0|tk_xrbasic_lif:lif|ram1";
            EXPECT_EQ(std::string(CUT_RAM_UTIL::get_content(r.atom(name)).to_string().c_str()), expected);
        }
        EXPECT_EQ(r.capture().count_with_number(184047), preserved ? 1u : 0u);
        if (preserved) {
            EXPECT_NE(r.capture().records_with_number(184047).at(0).text.find("block x0."), std::string::npos);
            EXPECT_TRUE(r.capture().has_debug_line_containing("UPDATED -- YIC constraints overridden: "));
        }
        // Cleared so that only the second write's lines are checked: writing equal words again
        // logs "unchanged" for ram1 and no UPDATED line.
        r.capture().clear_debug_lines();
        EXPECT_TRUE(controller->write_mappings());
        EXPECT_FALSE(r.capture().has_debug_line_containing("UPDATED"));
        EXPECT_TRUE(r.capture().has_debug_line_containing(
            "(RAM slice atom id: " + std::to_string(r.id("c0|tk_xrbasic_lif:lif|ram1")) + ") unchanged: "));
    }
}

TEST(FtkHssiReconfigMemFileRam, ASliceOfAnotherWidthIsAnInternalError) {
    FTK_TEST_HSSI_RECONFIG r;
    r.write_mem_file("c0.mif", hrmf_words());
    CDB_ATOM_NODE* ram = r.ram("c0|tk_xrbasic_lif:lif|ram0", "c0.mif");
    // A logical width of 16 against 32-bit words passes build and fails only in do_work.
    r.builder().set_int(ram, CGA_INT_RAM_LOGICAL_WIDTH, 16);
    hrmf_interface(r, "x0", 0, ram, "c0");
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    FTK_EXPECT_INTERNAL_ERROR(op->do_work(), "logical_width == word_size");
}

}  // namespace
