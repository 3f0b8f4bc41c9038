// TRV44H's transceiver reconfiguration end to end: the driver writes the memory file the
// embedded design ships with into the project folder, the fit places the duplex
// channel's SNMM interface, and the copy of the file in the database folder holds the
// placed channel's words while the shipped file stays as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "h/ytl_bool_vector_sys.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_ram_util.h"
#include "host/design/design.h"
#include "host/design/design_scaled.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "host/logdb/logdb_database.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_driver.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* s_rft_map_file = "reconfig_channel_map.mif";
constexpr const char* s_rft_copy = "db/reconfig_map_0.mif";
constexpr const char* s_rft_snmm = "xcvr:u_bonded|ch1|snmm";

// A fresh folder, removed with everything in it.
struct RFT_FOLDER {
    fs::path path;
    RFT_FOLDER() {
        std::string pattern = (fs::temp_directory_path() / "ftk_fit_reconfig_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        EXPECT_FALSE(path.empty()) << "cannot make a temporary folder";
    }
    ~RFT_FOLDER() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// The words of a memory file; empty when it does not read as "<size> <count>" and words.
std::vector<std::string> rft_read_words(const fs::path& file) {
    std::ifstream in(file);
    int word_size = 0;
    size_t count = 0;
    std::vector<std::string> words;
    if (!(in >> word_size >> count) || word_size != 32) return {};
    for (std::string word; in >> word;) words.push_back(word);
    return words.size() == count ? words : std::vector<std::string>{};
}

// A fresh folder as the working folder, the previous one restored before the folder goes.
struct RFT_WORKING_FOLDER {
    RFT_FOLDER folder;
    fs::path before;
    RFT_WORKING_FOLDER() {
        std::error_code ec;
        before = fs::current_path(ec);
        if (!folder.path.empty()) fs::current_path(folder.path, ec);
        EXPECT_FALSE(ec) << ec.message();
    }
    ~RFT_WORKING_FOLDER() {
        std::error_code ignored;
        fs::current_path(before, ignored);
    }
};

std::vector<std::string> rft_shipped_words() {
    std::string error;
    std::unique_ptr<DESIGN> design(design_create_for_part(*catalogue_find_part_by_name("TRV44H"), 1, &error));
    if (!design || design->get_memory_files().size() != 1) return {};
    return design->get_memory_files()[0].words;
}

// The shipped map with the placed duplex channel's words: logical interface 0 on its
// physical interface 5 in channel 1 (pad 4), the multiplexer's reference clocks 5, 6, 3,
// 29, 28 and the CGB's clock sources 0, 1, 2, 10, 5 as physical indexes, and the unused
// interfaces 1 to 3 with channel 7.
std::vector<std::string> rft_placed_words(std::vector<std::string> words) {
    if (words.size() != 16) return {};
    const std::string z(25, '0');
    words[0] = z + "0" "101" "001";
    words[1] = std::string(7, '0') + "10111" "11111" "11000" "00001" "00000";
    words[2] = std::string(12, '0') + "0000" "1111" "0101" "0111" "0110";
    words[4] = z + "0" "110" "111";
    words[8] = z + "0" "111" "111";
    words[12] = z + "1000" "111";
    return words;
}

std::string rft_listed_location(const FTK_TEST_DRIVER_RUN& run, const std::string& atom) {
    const size_t at = run.output.find(" " + atom + " ");
    if (at == std::string::npos) return "";
    const size_t start = run.output.find_first_not_of(' ', at + atom.size() + 2);
    const size_t end = run.output.find_first_of(" \n", start);
    return start == std::string::npos ? "" : run.output.substr(start, end - start);
}

}  // namespace

TEST(FtkFitReconfig, TheDriverShipsTheMapAndTheCopyHoldsThePlacedChannel) {
    const std::vector<std::string> shipped = rft_shipped_words();
    ASSERT_EQ(shipped.size(), 16u);
    struct CASE {
        const char* part;
        bool controller;
    };
    const CASE cases[] = {{"TRV44H", true}, {"TRV44H-ES", false}};
    RFT_FOLDER root;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.part);
        // Made by the driver, parent folder included.
        const fs::path project = root.path / "out" / c.part;
        const FTK_TEST_DRIVER_RUN run =
            ftk_test_run_driver(std::string("--device ") + c.part + " --mem-report --project-dir " + project.string());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "segment FTK: 0 live objects, 0 bytes")) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded (0 errors")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "unplaced atoms")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        EXPECT_EQ(ftk_test_output_has(run, std::string("memory file written: ") + s_rft_map_file), c.controller);
        EXPECT_EQ(ftk_test_output_has(run, "Info (184042): Found 1 Transceiver Reconfiguration Controllers"),
                  c.controller);
        if (!c.controller) {
            EXPECT_FALSE(fs::exists(project / "db")) << run.output;
            EXPECT_EQ(rft_listed_location(run, s_rft_snmm), "");
            continue;
        }
        EXPECT_EQ(rft_listed_location(run, s_rft_snmm).rfind("HSSISNMM:", 0), 0u) << run.output;
        EXPECT_EQ(rft_read_words(project / s_rft_map_file), shipped);
        EXPECT_EQ(rft_read_words(project / s_rft_copy), rft_placed_words(shipped));
    }
}

// The project folder must be a folder that exists or can be made; the memory file goes
// into it in place of whatever its name held, a link included, never through the link.
TEST(FtkFitReconfig, TheProjectFolderAndTheShippedFileAreWrittenSafely) {
    RFT_FOLDER root;
    const fs::path plain_file = root.path / "plain";
    std::ofstream(plain_file) << "not a folder\n";
    const struct {
        std::string folder;
        std::string message;
    } refused[] = {{plain_file.string(), "ftk-fit: project folder '" + plain_file.string() + "' is not a folder"},
                   {"/dev/null/project", "ftk-fit: project folder '/dev/null/project' cannot be created"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.folder);
        const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver("--device TRV44H --project-dir " + c.folder);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, c.message)) << run.output;
    }

    const fs::path project = root.path / "linked";
    fs::create_directories(project);
    const fs::path outside = root.path / "outside.mif";
    std::ofstream(outside) << "kept\n";
    fs::create_symlink(outside, project / s_rft_map_file);
    const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver("--device TRV44H --project-dir " + project.string());
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream kept(outside);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(fs::is_symlink(project / s_rft_map_file));
    EXPECT_EQ(rft_read_words(project / s_rft_map_file), rft_shipped_words());
}

// The bonded group's channels free and its reference clock pinned: constraint propagation
// places the SNMM interface but not the channels, and the map is rewritten only once the
// main placement has placed them. On PIN_GXB1_27, the pad the fit picks for the free clock,
// the placement and the rewritten map are those of the fit with the clock free too.
TEST(FtkFitReconfig, APinnedReferenceClockWithFreeChannelsFits) {
    const struct {
        int size;
        const char* pin;  // null: the clock stays free
        std::vector<std::string> copies;
    } cases[] = {{1, nullptr, {""}},
                 {1, "PIN_GXB1_27", {""}},
                 {1, "PIN_GXB0_27", {""}},
                 {16, "PIN_GXB0_27", {"", "copy5:u_copy5|"}}};
    const char* const freed[] = {"xcvr:u_bonded|ch0|tx_buf", "xcvr:u_bonded|ch1|rx", "xcvr:u_bonded|ch1|tx"};
    std::map<std::string, std::vector<std::string>> free_clock_words;
    std::map<std::string, std::string> free_clock_places;
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.size);
        SCOPED_TRACE(std::string("x") + size + " " + (c.pin != nullptr ? c.pin : "free"));
        const std::string selector = "--device TRV44H --size " + size;
        nlohmann::ordered_json design = ftk_test_written_design(selector);
        ASSERT_TRUE(design.is_object());
        for (const std::string& copy : c.copies) {
            for (const char* name : freed) {
                nlohmann::ordered_json& atom = ftk_test_design_atom(design, copy + name);
                ASSERT_TRUE(atom.is_object()) << copy + name;
                atom.erase("location");
            }
        }
        nlohmann::ordered_json& refclk = ftk_test_design_atom(design, "xcvr:u_bonded|refclk");
        ASSERT_TRUE(refclk.is_object());
        if (c.pin != nullptr)
            refclk["location"] = c.pin;
        else
            refclk.erase("location");

        RFT_FOLDER project;
        fs::copy_file(fs::path(ftk_test_driver_project_dir()) / s_rft_map_file, project.path / s_rft_map_file);
        const FTK_TEST_DRIVER_RUN run =
            ftk_test_fit_design(design, selector + " --mem-report --project-dir " + project.path.string());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded (0 errors")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "unplaced atoms")) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "segment FTK: 0 live objects, 0 bytes")) << run.output;
        std::string places;
        for (const std::string& copy : c.copies)
            for (const char* name : freed) {
                const std::string location = rft_listed_location(run, copy + name);
                EXPECT_NE(location, "") << copy + name;
                places += location + " ";
            }
        const std::vector<std::string> words = rft_read_words(project.path / s_rft_copy);
        EXPECT_EQ(words.size(), 16u);
        if (c.pin == nullptr) {
            free_clock_words[size] = words;
            free_clock_places[size] = places;
        } else if (std::string(c.pin) == "PIN_GXB1_27") {
            EXPECT_EQ(words, free_clock_words[size]);
            EXPECT_EQ(places, free_clock_places[size]);
        }
    }
}

// The first compile of the process: its copy is number 0 and it writes the report entries.
TEST(FtkFitReconfigFresh, ACompileRewritesTheMapSlicesAndReportsTheController) {
    const std::vector<std::string> placed = rft_placed_words(rft_shipped_words());
    ASSERT_EQ(placed.size(), 16u);
    RFT_WORKING_FOLDER project;
    LOGDB_DATABASE::unload_database();
    {
        const CATALOGUE_PART_DESC& part = *catalogue_find_part_by_name("TRV44H");
        std::string error;
        DESIGN* design = design_create_for_part(part, 1, &error);
        ASSERT_NE(design, nullptr) << error;
        ASSERT_TRUE(design_write_memory_files(*design, &error)) << error;
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design, catalogue_build_device(part));
        EXPECT_TRUE(compile.run());

        bool snmm_placed = false;
        for (const FITCC_PLACED_ATOM& atom : fitcc_fit_report().periphery_placed)
            snmm_placed = snmm_placed || (atom.name == s_rft_snmm && atom.location.rfind("HSSISNMM:", 0) == 0);
        EXPECT_TRUE(snmm_placed);

        // Each slice holds its bits of every word, the word's lowest bit first.
        const std::string lif = "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|"
                                "tk_xrbasic_lif:lif|chnl_map|ram_block1a";
        const struct {
            const char* suffix;
            int first_bit;
            int width;
        } slices[] = {{"0", 0, 20}, {"20", 20, 12}};
        CDB_ATOM_NETLIST* netlist = design->get_netlist();
        for (const auto& slice : slices) {
            SCOPED_TRACE(slice.suffix);
            const CDB_ATOM_NODE* ram =
                netlist->find_node_by_name(netlist->get_name_table()->find((lif + slice.suffix).c_str()));
            ASSERT_NE(ram, nullptr);
            std::string file;
            EXPECT_TRUE(cga_current_interface()->get_string_data(ram, CGA_STRING_MEM_INIT_FILE, &file));
            EXPECT_EQ(file, s_rft_copy);
            const YTL_BOOL_VECTOR content = CUT_RAM_UTIL::get_content(ram);
            ASSERT_EQ(content.size(), 16u * slice.width);
            std::string expected, found;
            for (int a = 0; a < 16; ++a) {
                for (int b = 0; b < slice.width; ++b) {
                    expected += placed[a][31 - slice.first_bit - b];
                    found += content.test(a * slice.width + b) ? '1' : '0';
                }
            }
            EXPECT_EQ(found, expected);
        }
        EXPECT_EQ(rft_read_words(s_rft_map_file), rft_shipped_words());
        EXPECT_EQ(rft_read_words(s_rft_copy), placed);
    }
    const LOGDB_DATABASE* logdb = LOGDB_DATABASE::get_database();
    ASSERT_NE(logdb, nullptr);
    std::vector<std::vector<std::string>> entries;
    for (const LOGDB_DATABASE_ENTRY& entry : logdb->get_entries())
        if (entry.get_type() == 20) entries.push_back(entry.get_texts());
    const std::vector<std::string> head = {"0", "bxl_xcvr_reconfig", "0", "REGULAR RX/TX Channel"};
    auto entry = [&head](const char* kind, const char* last) {
        std::vector<std::string> texts = head;
        texts.push_back(kind);
        texts.push_back(last);
        return texts;
    };
    const std::vector<std::vector<std::string>> expected = {entry("Channel", "xcvr:u_bonded|ch1|rx"),
                                                            entry("Channel", "xcvr:u_bonded|ch1|tx"),
                                                            entry("SNMM", s_rft_snmm)};
    EXPECT_EQ(entries, expected);
    LOGDB_DATABASE::unload_database();
}
