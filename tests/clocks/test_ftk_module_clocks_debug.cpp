// The clock module's debug dumps: the PLL counter table, the numbered device dumps and the
// pad table, each into the dump folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/dev/dev_pad_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_device.h"
#include "tests/support/ftk_test_compile.h"

namespace {

using CLOCK_FIXTURE = FTK_TEST_CLOCK_MODULE_FIXTURE;

// A dump folder of the test's own, emptied.
std::filesystem::path dump_dir() {
    // The folder name joins the running test's name and the process id, so different tests and
    // concurrent processes each get a folder of their own. The folder is only cleared here, not
    // created: the tests that leave dumping off check afterwards that it still does not exist.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("ftk_clocks_debug_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                       "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// Location ids as decimal text, to splice into the expected dump.
std::string id(const FPP_LOCATION* location) { return std::to_string(location->id()); }

// Right-aligns to six columns, as in the destination key rows: 42 gives four spaces and then 42.
// Sixteen bytes hold any int with its sign and the terminator.
std::string padded(int value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%6d", value);
    return text;
}

// Fractional-PLL groups by hand: A and D with two PLLs each, B with one, C with three.
struct PLL_TABLE_FIXTURE {
    // The dump folder is set and the dump switch turned on before anything is dumped, which is
    // what lets the table be written. The input-clock symbol of a CLKENA is looked up once and
    // reused for both destination nodes.
    PLL_TABLE_FIXTURE() : m(f.create_for_device()), dir(dump_dir()) {
        m->m_preinitialized_location_types.insert(m->FF);
        f.compile.set_setting("dump_dir", dir.string().c_str());
        m->m_dump = true;
        const FPP_SYMBOL inclk = m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0).second;
        // Only A gets a box; D gets none, which the expected text prints as an invalid box.
        a = group("PLL_A", 2);
        a->set_bbox(FPP_BBOX(1, 2, 3, 4));
        group("PLL_B", 1);
        group("PLL_C", 3);
        d = group("PLL_D", 2);
        // C1 and C2 sit under A and C3 under D; B and C get no counters.
        c1 = counter(a, "C1");
        c2 = counter(a, "C2");
        c3 = counter(d, "C3");
        x1 = m->create_location(m->CLKMUX_GROUP, "X1", true);
        x2 = m->create_location(m->CLKMUX_GROUP, "X2", true);
        // One wire from C1's divided-clock output fans out to X2 first and then X1. The expected
        // key still numbers X1 as 0 and X2 as 1, so the key's order does not follow the order in
        // which fan-outs were added.
        FPP_RR_NODE* wire = FPP_RR_NODE::create(f.fpp_device.get());
        FPP_RR_NODE::create(c1, m->OPORT_DIVCLK)->add_fanout(wire);
        wire->add_fanout(FPP_RR_NODE::create(x2, inclk));
        wire->add_fanout(FPP_RR_NODE::create(x1, inclk));
        // C3 gets an output node that drives nothing, so D's table has no destination columns; C2
        // gets no output node at all.
        FPP_RR_NODE::create(c3, m->OPORT_DIVCLK);
    }
    // Creates a group location with `plls` fractional-PLL children, all named F.
    FPP_LOCATION* group(const char* name, int plls) {
        FPP_LOCATION* location = m->create_location(m->FFPLL_GROUP, name, true);
        for (int i = 0; i < plls; ++i) location->add_child(m->create_location(m->F_PLL_GROUP, "F", true));
        return location;
    }
    FPP_LOCATION* counter(FPP_LOCATION* parent, const char* name) {
        FPP_LOCATION* location = m->create_location(m->PLL_OUTPUT_COUNTER, name, true);
        parent->add_child(location);
        return location;
    }
    // The one file the PLL table is written to.
    std::filesystem::path file() const { return dir / "ftk_module_clocks_pll_connectivity.txt"; }

    // Declaration order matters: the module and the folder are built in the initializer list from
    // the clock fixture declared first.
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
    std::filesystem::path dir;
    FPP_LOCATION* a = nullptr;
    FPP_LOCATION* d = nullptr;
    FPP_LOCATION* c1 = nullptr;
    FPP_LOCATION* c2 = nullptr;
    FPP_LOCATION* c3 = nullptr;
    FPP_LOCATION* x1 = nullptr;
    FPP_LOCATION* x2 = nullptr;
};

}  // namespace

// Only groups of two PLLs; a counter without its output node gets a blank row, a group
// whose counters reach nothing an empty key. Once per process.
TEST(FtkModuleClocksDebug, PllConnectivityTableOncePerProcess) {
    // Trace of the expected text: A's header shows its box, then columns 0 and 1 for the two
    // destinations. C1 reaches both, so its row reads X X; C2 reaches none, so its columns are
    // blank. D has no destinations, so its column header is just counter and its key is empty. B
    // with one PLL and C with three are not listed.
    PLL_TABLE_FIXTURE t;
    t.m->debug_dump_pll_connectivity();
    const std::string expected = "PLL " + id(t.a) + " (PLL_A): (1, 2) to (3, 4)\n" +
                                 "-------------------------------------------\n\n" + "output counter connectivity:\n" +
                                 "  0   1 counter\n" + "  X   X " + id(t.c1) + " (C1)\n" + "        " + id(t.c2) +
                                 " (C2)\n" + "Destination key:\n" + "   ID   0: " + padded(t.x1->id()) + " (X1)\n" +
                                 "   ID   1: " + padded(t.x2->id()) + " (X2)\n" + "\n\n\n" + "PLL " + id(t.d) +
                                 " (PLL_D): invalid box\n" + "-------------------------------------------\n\n" +
                                 "output counter connectivity:\n" + "counter\n" + id(t.c3) + " (C3)\n" +
                                 "Destination key:\n" + "\n\n\n";
    EXPECT_EQ(ftk_test_read_file(t.file()), expected);

    // After the file is removed, a second call in the same process writes nothing.
    std::filesystem::remove(t.file());
    t.m->debug_dump_pll_connectivity();
    EXPECT_FALSE(std::filesystem::exists(t.file()));
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

TEST(FtkModuleClocksDebug, PllConnectivityOffWritesNothing) {
    PLL_TABLE_FIXTURE t;
    // The fixture turned dumping on; turning it back off before the call leaves the file
    // unwritten.
    t.m->m_dump = false;
    t.m->debug_dump_pll_connectivity();
    EXPECT_FALSE(std::filesystem::exists(t.file()));
}

TEST(FtkModuleClocksDebug, PllConnectivityDestinationWithoutLocation) {
    PLL_TABLE_FIXTURE t;
    // A destination node created on the device without a location makes the table raise an
    // internal error that names the destination.
    FPP_RR_NODE::create(t.c2, t.m->OPORT_DIVCLK)->add_fanout(FPP_RR_NODE::create(t.f.fpp_device.get()));
    FTK_EXPECT_INTERNAL_ERROR(t.m->debug_dump_pll_connectivity(), "dest");
}

// Numbered by the dumps written: off, nothing is written and the number stays.
TEST(FtkModuleClocksDebug, DeviceDumpsNumberedByTheDumpsWritten) {
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    const std::filesystem::path dir = dump_dir();
    f.compile.set_setting("dump_dir", dir.string().c_str());
    m->create_location(m->CLKMUX_GROUP, "G", true);
    // The dump switch is still off here, so the call writes nothing and does not even create the
    // folder.
    m->debug_dump_device("post");
    EXPECT_FALSE(std::filesystem::exists(dir));

    m->m_dump = true;
    // The number counts dumps already written, not dumps per label: the first is 0 and the second,
    // under another label, is 1.
    m->debug_dump_device("post");
    m->debug_dump_device("clocks_create");
    std::ostringstream written;
    // The device writes itself into a string; both files must match it byte for byte, since
    // nothing changes between the two dumps.
    f.fpp_device->write(written);
    EXPECT_EQ(ftk_test_read_file(dir / "dev_post0.txt"), written.str());
    EXPECT_EQ(ftk_test_read_file(dir / "dev_clocks_create1.txt"), written.str());
    // The two announcements must be the last two debug lines, in the order of the dumps.
    const std::vector<std::string> lines = f.debug_texts();
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"CLOCKS: Dumping device into dev_post0.txt",
                                        "CLOCKS: Dumping device into dev_clocks_create1.txt"}));
}

// With only the module's dump switch, a fit's first device dump is the post-placement one.
TEST(FtkModuleClocksDebug, FitWithTheDumpSwitchWritesPostDumpZero) {
    // A whole compile on the Torvik family, with the dump folder set and only the module's dump
    // switch on.
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    const std::filesystem::path dir = dump_dir();
    compile.set_setting("dump_dir", dir.string().c_str());
    compile.set_on("ftk_module_clocks_dump");
    EXPECT_TRUE(compile.run());
    EXPECT_TRUE(std::filesystem::exists(dir / "dev_post0.txt"));
    // No clocks_create dump numbered 0 exists, so nothing is dumped ahead of the post-placement
    // dump in this run.
    EXPECT_FALSE(std::filesystem::exists(dir / "dev_clocks_create0.txt"));
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    // The compile must leave no library objects behind.
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

TEST(FtkModuleClocksDebug, PadTable) {
    struct CASE {
        const char* name;
        bool default_part;
    };
    // One device reports its pads through the default part and the other does not; both run the
    // same checks.
    for (const CASE& c : {CASE{"NoPads", false}, CASE{"DefaultPart", true}}) {
        SCOPED_TRACE(c.name);
        FTK_TEST_CLOCK_DEVICE device;
        device.default_part = c.default_part;
        CLOCK_FIXTURE f(device);
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        const std::filesystem::path dir = dump_dir();
        f.compile.set_setting("dump_dir", dir.string().c_str());
        // With m_dump_pads off, the call writes no file.
        m->debug_dump_pads();
        EXPECT_FALSE(std::filesystem::exists(dir / "pads.txt"));
        m->m_dump_pads = true;
        m->debug_dump_pads();
        const std::string text = ftk_test_read_file(dir / "pads.txt");
        const DEV_PAD_INFO* pads = f.compile.device()->get_pad_info();
        // A device without pads still gets the file, but it is empty.
        if (pads->get_number_of_pads() == 0) {
            EXPECT_TRUE(std::filesystem::exists(dir / "pads.txt"));
            EXPECT_EQ(text, "");
            continue;
        }
        // Pad 1 is checked below, so at least two pads are needed.
        ASSERT_GE(pads->get_number_of_pads(), 2);
        // Each pad lists only the data it has.
        const DEV_PAD* pad = pads->get_pad(1);
        std::string expected = "Pad 1\n";
        // The IS_BONDED line is expected only when the pad holds a valid value for it, printed as
        // 1 or 0.
        if (pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_BONDED))
            expected += std::string("  bool IS_BONDED is ") + (pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED) ? "1" : "0") + "\n";
        // The table starts at pad 0.
        EXPECT_EQ(text.find("Pad 0\n"), 0u);
        ASSERT_NE(text.find(expected), std::string::npos) << text.substr(0, 400);
        EXPECT_NE(text.find("  int ELEMENT_GLOBAL_ID is " +
                            std::to_string(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID)) + "\n"),
                  std::string::npos);
        EXPECT_NE(text.find("  string NAME is " + pad->get_string_data(DEV_PAD_STRING_NAME) + "\n"),
                  std::string::npos);
        // Counts each "Pad " header by scanning forward from just past the previous match; the
        // count must equal the device's pad count.
        size_t listed = 0;
        for (size_t at = text.find("Pad "); at != std::string::npos; at = text.find("Pad ", at + 1)) ++listed;
        EXPECT_EQ(listed, static_cast<size_t>(pads->get_number_of_pads()));
    }
}
