// Post-placement merging of transceiver atoms on a TRV44H strip: a transmit-channel CGB
// at a PLL channel's master CGB takes its clocks and settings, PLL feedback comes from
// the serializer placed in the PLL's channel, and atoms sharing a location become one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_column_env.h"
#include "tests/support/ftk_test_io_device.h"

namespace {

constexpr DB_INPUT_PORT_TYPE mrgt_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE mrgt_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

constexpr int s_mrgt_pll_clock_inputs[] = {4769, 4767, 4768, 5979, 5978};

CDB_ATOM_NODE* mrgt_atom(const std::string& name) { return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str()); }

int mrgt_enum(const std::string& atom, int key) {
    int value = -1;
    if (!cga_current_interface()->get_enum_data(mrgt_atom(atom), static_cast<CGA_ENUM_DATA_ENUM>(key), &value))
        return -1;
    return value;
}

// The source of an atom's input, "atom.port" or "-" when undriven.
std::string mrgt_source(const std::string& atom, int port) {
    const CDB_ATOM_ITERM* iterm = mrgt_atom(atom)->get_input_term_by_type(mrgt_ip(port), 0);
    if (iterm != nullptr && iterm->is_logical_vcc()) return "vcc";
    if (iterm == nullptr || iterm->get_source() == nullptr) return "-";
    return std::string(iterm->get_source()->get_my_node()->get_string_hpath()) + "." +
           std::to_string(static_cast<int>(iterm->get_source()->get_any_usage_as()));
}

// Two LC PLLs, "lc" and "lc2"; CGBs "x" and "x2" clocked by them, with their own x1
// settings; transmit-channel CGBs "d" and "e", a clock input of "d" tied high; serializers "ser_a", "ser_b" and "ser_c"; CDR PLL "cdr" and LC PLL "lc"
// fed back by ser_a; LC PLL "lc3" fed back by a CGB.
DESIGN* mrgt_design() {
    DESIGN_BUILDER b("mrg", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* lc = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc");
    CDB_ATOM_NODE* lc2 = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc2");
    const std::pair<const char*, int> cgbs[] = {{"x", 12}, {"x2", 11}, {"d", 10}, {"e", 10}};
    for (const auto& [name, x1] : cgbs) {
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, name);
        b.set_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL, x1);
        for (int k = 0; k < 8; ++k) b.set_enum(cgb, static_cast<CGA_ENUM_DATA_ENUM>(7293 + k), x1 == 10 ? 0 : x1 + k);
    }
    b.connect(lc, mrgt_op(6981), b.atom("x"), mrgt_ip(4769));
    b.connect(lc, mrgt_op(6981), b.atom("x"), mrgt_ip(4767));
    b.connect(lc2, mrgt_op(6981), b.atom("x2"), mrgt_ip(4769));
    b.tie_to_vcc(b.atom("d"), mrgt_ip(4768));
    for (const char* ser : {"ser_a", "ser_b", "ser_c"}) b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, ser);
    b.connect(b.atom("ser_a"), mrgt_op(5813), b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr"), mrgt_ip(3163));
    b.connect(b.atom("ser_a"), mrgt_op(5813), lc, mrgt_ip(3560));
    b.connect(b.atom("x2"), mrgt_op(4190), b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc3"), mrgt_ip(3560));
    return b.take();
}

// Cells made by hand over the design's atoms, placed where a test puts them.
struct MRGT_FIXTURE : FTK_TEST_HSSI_COLUMN_ENV {
    explicit MRGT_FIXTURE(DESIGN* design = mrgt_design())
        : FTK_TEST_HSSI_COLUMN_ENV({"TRV44H", 6, -1, 1, false, true}, design) {
        f.compile().capture().enable_debug("FTK", 4);
        m = refresh();
    }
    FPP_SYMBOL type_of(DEV_ELEMENT_ENUM element) const { return m->dev_element_enum_to_symbol(element); }
    // A leaf cell of the atom below a new cluster cell of `cluster` (none when null).
    FPP_CELL* leaf(const std::string& atom, DEV_ELEMENT_ENUM element, const char* cluster = nullptr) {
        FPP_CELL* parent = cluster == nullptr ? nullptr : ftk_test_add_cell(f.design(), cluster, atom + "_cluster");
        FPP_CELL* cell = ftk_test_add_cell(f.design(), type_of(element).cname(), atom + "_cell", parent);
        cell->set_payload(mrgt_atom(atom)->get_id());
        return cell;
    }
    static bool put(FPP_CELL* cell, FPP_LOCATION* location) {
        FPP_PLACE_ERRORS errors;
        return fpp_place_cell_at(cell, location, &errors);
    }
    FPP_LOCATION* cgb_location(int channel) const { return block(DEV_ELEMENT_HSSI_PMA_TX_CGB, channel); }
    // The CGB atoms left in the netlist, by name.
    std::vector<std::string> cgb_atoms() const {
        std::vector<std::string> names;
        for (const char* name : {"x", "x2", "d", "e"})
            if (ftk_test_env_atom(FITCC_ENV::get_env(), name) != nullptr) names.push_back(name);
        return names;
    }
    FTK_MODULE_HSSI* m = nullptr;
};

std::vector<std::string> mrgt_clock_sources(const std::string& cgb) {
    std::vector<std::string> sources;
    for (int port : s_mrgt_pll_clock_inputs) sources.push_back(mrgt_source(cgb, port));
    return sources;
}

std::vector<int> mrgt_x1_settings(const std::string& cgb) {
    std::vector<int> values{mrgt_enum(cgb, 3593)};
    for (int key = 7293; key <= 7300; ++key) values.push_back(mrgt_enum(cgb, key));
    return values;
}

std::filesystem::path mrgt_dump_dir() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("ftk_hssi_merge_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

TEST(FtkModuleHssiMerge, ATransmitCgbAtAMasterCgbTakesItsClocksAndSettingsThenMerges) {
    MRGT_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    // The dummy channel's CGB "d" at the LC PLL channel's master CGB "x", each in its
    // placed channel.
    FPP_LOCATION* shared = nullptr;
    for (int channel = 0; channel < 6 && shared == nullptr; ++channel) {
        FPP_LOCATION* cgb = t.cgb_location(channel);
        if (!cgb->ancestors(t.m->LC_PLL_CHANNEL_CLUSTER).empty()) shared = cgb;
    }
    ASSERT_NE(shared, nullptr);
    FPP_CELL* master = t.leaf("x", DEV_ELEMENT_HSSI_PMA_TX_CGB, "LC_PLL_CHANNEL_CLUSTER");
    FPP_CELL* dummy = t.leaf("d", DEV_ELEMENT_HSSI_PMA_TX_CGB, "HSSI_TX_CHANNEL_CLUSTER");
    ASSERT_TRUE(t.put(master->parent(), shared->ancestors(t.m->LC_PLL_CHANNEL_CLUSTER).at(0)));
    ASSERT_TRUE(t.put(dummy->parent(), shared->ancestors(t.m->HSSI_TX_CHANNEL_CLUSTER).at(0)));
    ASSERT_TRUE(t.put(master, shared));
    ASSERT_TRUE(t.put(dummy, shared));
    const std::vector<std::string> master_clocks = mrgt_clock_sources("x");
    ASSERT_EQ(master_clocks, (std::vector<std::string>{"lc.6981", "lc.6981", "-", "-", "-"}));
    ASSERT_EQ(mrgt_source("d", 4768), "vcc");
    const std::vector<int> master_x1 = mrgt_x1_settings("x");

    t.m->fixup_tx_cgb_before_merging();
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    // Its own tie on the third input is gone: the master has nothing there.
    EXPECT_EQ(mrgt_clock_sources("d"), master_clocks);
    EXPECT_EQ(mrgt_x1_settings("d"), master_x1);
    EXPECT_EQ(mrgt_clock_sources("x"), master_clocks);

    bool reconfig_merged = true;
    t.m->merge_atoms_after_placement(&reconfig_merged);
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    // The design stage built the reconfiguration operation, so its log saw the merge.
    ASSERT_NE(FTK_HSSI_RECONFIG_OP::get_op(), nullptr);
    EXPECT_TRUE(reconfig_merged);
    EXPECT_EQ(t.cgb_atoms().size(), 3u);
    EXPECT_EQ(shared->get_cells().size(), 2u);
}

TEST(FtkModuleHssiMerge, TheDesignStagesReconfigurationOperationEndsWithItsCompile) {
    {
        MRGT_FIXTURE t;
        ASSERT_NE(t.m, nullptr);
        ASSERT_NE(FTK_HSSI_RECONFIG_OP::get_op(), nullptr);
    }
    // Left behind, it would point into the freed compile, and the next design stage
    // would take it as built.
    EXPECT_EQ(FTK_HSSI_RECONFIG_OP::get_op(), nullptr);
}

TEST(FtkModuleHssiMerge, OnlyTheFirstPllChannelCgbIsTheMasterAndTransmitPairsAreLeftAlone) {
    struct MASTER_CASE {
        const char* what;
        // The CGB atoms at one location in placement order, each with its cluster (none:
        // a cell of its own, fully placed by itself).
        std::vector<std::pair<const char*, const char*>> cells;
        const char* master;  // whose clocks and settings "d" ends with
        size_t cgb_atoms_left;
    };
    const MASTER_CASE cases[] = {
        {"two PLL channels", {{"x2", "LC_PLL_CHANNEL_CLUSTER"}, {"x", "LC_PLL_CHANNEL_CLUSTER"}, {"d", "HSSI_TX_CHANNEL_CLUSTER"}}, "x2", 4},
        {"a CDR PLL channel before an LC one", {{"x", "LC_PLL_CHANNEL_CLUSTER"}, {"x2", "CDR_PLL_CHANNEL_CLUSTER"}, {"d", "HSSI_TX_CHANNEL_CLUSTER"}}, "x2", 4},
        {"two transmit CGBs", {{"d", nullptr}, {"e", nullptr}}, "d", 3},
    };
    for (const MASTER_CASE& mc : cases) {
        SCOPED_TRACE(mc.what);
        MRGT_FIXTURE t;
        ASSERT_NE(t.m, nullptr);
        for (const auto& [atom, cluster] : mc.cells)
            ASSERT_TRUE(t.put(t.leaf(atom, DEV_ELEMENT_HSSI_PMA_TX_CGB, cluster), t.cgb_location(4)));
        const std::string other = std::string(mc.master) == "x2" ? "x" : "x2";
        const std::vector<std::string> expected_clocks = mrgt_clock_sources(mc.master);
        const std::vector<int> expected_x1 = mrgt_x1_settings(mc.master);
        const std::vector<int> other_x1 = mrgt_x1_settings(other);
        t.m->fixup_tx_cgb_before_merging();
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        EXPECT_EQ(mrgt_clock_sources("d"), expected_clocks);
        EXPECT_EQ(mrgt_x1_settings("d"), expected_x1);
        EXPECT_EQ(mrgt_x1_settings(other), other_x1);
        // Only cells whose clusters are placed whole are merged.
        t.m->merge_atoms_after_placement(nullptr);
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        EXPECT_EQ(t.cgb_atoms().size(), mc.cgb_atoms_left);
    }
}

TEST(FtkModuleHssiMerge, OnlyTheSnmmInterfaceKeepsThePreferredAtom) {
    struct SURVIVOR_CASE {
        DEV_ELEMENT_ENUM element;
        CDB_ATOM_BASIC_TYPE type;
        const char* survivor;
    };
    // "z" is placed first; the comparer prefers "a", the first name.
    const SURVIVOR_CASE cases[] = {
        {DEV_ELEMENT_HSSI_SNMM_INTERFACE, CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE, "a"},
        {DEV_ELEMENT_HSSI_PMA_TX_CGB, CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "z"},
    };
    for (const SURVIVOR_CASE& sc : cases) {
        SCOPED_TRACE(sc.survivor);
        DESIGN_BUILDER b("snmm", DEV_FAMILY_TORVIK);
        b.add_atom(sc.type, "z");
        b.add_atom(sc.type, "a");
        MRGT_FIXTURE t(b.take());
        ASSERT_NE(t.m, nullptr);
        FPP_LOCATION* shared = t.block(sc.element, 0);
        ASSERT_NE(shared, nullptr);
        ASSERT_TRUE(t.put(t.leaf("z", sc.element), shared));
        ASSERT_TRUE(t.put(t.leaf("a", sc.element), shared));
        t.m->merge_atoms_after_placement(nullptr);
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        EXPECT_NE(ftk_test_env_atom(FITCC_ENV::get_env(), sc.survivor), nullptr);
        EXPECT_EQ(ftk_test_env_atom(FITCC_ENV::get_env(), std::string(sc.survivor) == "a" ? "z" : "a"), nullptr);
    }
}

TEST(FtkModuleHssiMerge, PllFeedbackComesFromTheSerializerPlacedInThePllsChannel) {
    struct FEEDBACK_CASE {
        const char* what;
        const char* pll;
        DEV_ELEMENT_ENUM element;
        const char* cluster;
        int port;
        const char* expected;
    };
    const FEEDBACK_CASE cases[] = {
        {"CDR PLL", "cdr", DEV_ELEMENT_CDR_PLL, "CDR_PLL_CHANNEL_CLUSTER", 3163, "ser_b.5813"},
        {"LC PLL", "lc", DEV_ELEMENT_LC_PLL, "LC_PLL_CHANNEL_CLUSTER", 3560, "ser_b.5813"},
        // Fed back by something other than a serializer: left alone.
        {"not a serializer", "lc3", DEV_ELEMENT_LC_PLL, "LC_PLL_CHANNEL_CLUSTER", 3560, "x2.4190"},
    };
    for (const FEEDBACK_CASE& fc : cases) {
        SCOPED_TRACE(fc.what);
        MRGT_FIXTURE t;
        ASSERT_NE(t.m, nullptr);
        const FPP_SYMBOL cluster_type = FPP_SYMBOL::get_or_create(fc.cluster);
        const FPP_SYMBOL ser_type = t.type_of(DEV_ELEMENT_HSSI_PMA_TX_SER);
        FPP_LOCATION* cluster_location = nullptr;
        for (FPP_LOCATION* candidate : t.f.device()->locations(cluster_type)) {
            if (!candidate->descendants(ser_type).empty()) {
                cluster_location = candidate;
                break;
            }
        }
        ASSERT_NE(cluster_location, nullptr);
        FPP_CELL* pll = t.leaf(fc.pll, fc.element, fc.cluster);
        ASSERT_TRUE(t.put(pll->parent(), cluster_location));
        FPP_LOCATION* ser_location = cluster_location->descendants(ser_type).at(0);
        // A cell without an atom is passed over.
        ASSERT_TRUE(t.put(ftk_test_add_cell(t.f.design(), ser_type.cname(), "no_atom"), ser_location));
        ASSERT_TRUE(t.put(t.leaf("ser_b", DEV_ELEMENT_HSSI_PMA_TX_SER), ser_location));
        ASSERT_TRUE(t.put(t.leaf("ser_c", DEV_ELEMENT_HSSI_PMA_TX_SER), ser_location));
        t.m->merge_atoms_after_placement(nullptr);
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        EXPECT_EQ(mrgt_source(fc.pll, fc.port), fc.expected);
        // Serializers sharing a location are never merged.
        EXPECT_NE(ftk_test_env_atom(FITCC_ENV::get_env(), "ser_c"), nullptr);
    }
}

// Needs a fresh process: the switch is read once and the dumps are numbered on.
TEST(FtkModuleHssiMergeFresh, TwoMergesWriteDumpsOneToFour) {
    MRGT_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    const std::filesystem::path dir = mrgt_dump_dir();
    t.f.compile().set_setting("dump_dir", dir.string().c_str());
    t.f.compile().set_on("ftk_module_hssi_merge_dump_netlist");
    t.m->merge_atoms_after_placement(nullptr);
    t.m->merge_atoms_after_placement(nullptr);
    const std::string revision = FITCC_ENV::get_env()->get_cmp()->get_compile_name();
    int id = 0;
    for (int call = 0; call < 2; ++call) {
        for (const char* tag : {"hssi_before_merge_atoms", "hssi_after_merge_atoms"}) {
            ++id;
            const std::string file = fio_safe_file_name(revision + "_" + tag + "_" + std::to_string(id) + ".abo");
            EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
            EXPECT_TRUE(t.f.capture().has_debug_line_containing("Dumping atom netlist for " + std::string(tag) +
                                                                " with id " + std::to_string(id) + " to "));
        }
    }
    EXPECT_FALSE(t.f.capture().has_debug_line_containing(" with id 5 "));
    std::filesystem::remove_all(dir);
}
