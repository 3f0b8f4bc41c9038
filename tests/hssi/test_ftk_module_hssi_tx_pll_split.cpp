// Bonded transmit groups larger than one PLL may drive: the split into sub-groups, the
// copied PLLs, the AND of their locks and the netlist dumps around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_lutmask.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_hssi_strip_env.h"

namespace {

constexpr DB_INPUT_PORT_TYPE spt_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE spt_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

struct SPT_GROUP {
    int members = 6;
    bool lc = false;
    // The master's own channel when it is a member of its group too; else it sits in a
    // PLL channel of its own.
    int master_channel = -1;
    bool keep_whole = false;
    // The protocol mode of the 8G transmit PCS the master's channel reaches; none: no PCS.
    int pcs_mode = -1;
};

// A PLL (a CDR PLL behind its reference-clock mux, or an LC PLL) drives the master
// clock generation block, whose bonded clock reaches members on channels 0, 1, ...;
// the PLL's lock resets two core logic cells.
DESIGN* spt_design(const SPT_GROUP& g) {
    DESIGN_BUILDER b("split", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* pll = b.add_atom(g.lc ? CDB_ATOM_BASIC_HSSI_LC_PLL : CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "pll");
    if (!g.lc) b.connect(b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "mux"), DB_OPORT_CLKOUT, pll, spt_ip(3150));
    const DB_OUTPUT_PORT_TYPE lock = g.lc ? DB_OPORT_LC_PLL_LOCKED : DB_OPORT_CDR_PLL_LOCKED;
    for (const char* name : {"rst_a", "rst_b"})
        b.connect(pll, lock, b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, name), DB_IPORT_DATAA);
    CDB_ATOM_NODE* m = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "m");
    b.connect(pll, g.lc ? spt_op(6981) : DB_OPORT_CLKCDR, m, spt_ip(4769));
    b.set_enum(m, CGA_ENUM_X1_CLOCK_SOURCE_SEL, 3);
    b.set_int(m, CGA_INT_HSSI_CHANNEL_NUMBER, g.master_channel >= 0 ? g.master_channel : 100);
    // Without the flag the group is kept whole too.
    b.set_bool(m, CGA_BOOL_HSSI_TX_CGB_KEEP_BONDED_GROUP, g.keep_whole);
    if (g.pcs_mode >= 0) {
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser");
        CDB_ATOM_NODE* pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "pma");
        CDB_ATOM_NODE* pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "pcs");
        b.connect(m, spt_op(4190), ser, spt_ip(3071));
        b.connect(ser, spt_op(5813), pma, spt_ip(4801));
        b.connect(pma, spt_op(5817), pcs, spt_ip(4551));
        b.set_enum(pcs, CGA_ENUM_HSSI_8G_TX_PROT_MODE, g.pcs_mode);
    }
    // Added from the highest channel down: the group is ordered by channel, not by id.
    for (int k = g.members - 1; k >= 0; --k) {
        if (k == g.master_channel) {
            b.connect(m, spt_op(5800), m, spt_ip(4774));
            continue;
        }
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, ("c" + std::to_string(k)).c_str());
        b.set_int(cgb, CGA_INT_HSSI_CHANNEL_NUMBER, k);
        b.connect(m, spt_op(5800), cgb, spt_ip(4774));
    }
    return b.take();
}

// The netlist alone: the transceiver module marks pins but builds no design model, and
// its split runs as the design stage would call it.
struct SPT_FIXTURE {
    explicit SPT_FIXTURE(const SPT_GROUP& g) : env(-1, spt_design(g)) {
        env.f.compile().set_on("ftk_periphery_placement_module_hssi_enable_gpio_resource_only");
        m = env.refresh();
    }
    void split() {
        m->collect_hssi_atoms();
        m->duplicate_bonded_tx_plls();
    }
    static CDB_ATOM_NODE* atom(const std::string& name) { return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str()); }
    // The name of the input's source, "-" when undriven.
    static std::string src(const std::string& name, int port) {
        const CDB_ATOM_ITERM* iterm = atom(name)->get_input_term_by_type(spt_ip(port), 0);
        if (iterm == nullptr || iterm->get_source() == nullptr) return "-";
        return iterm->get_source()->get_my_node()->get_string_hpath();
    }
    // The bonded-clock sources of channels 0, 1, ... in order.
    static std::vector<std::string> bonded_sources(int members) {
        std::vector<std::string> out;
        for (int k = 0; k < members; ++k) out.push_back(src("c" + std::to_string(k), 4774));
        return out;
    }
    static int clock_source(const std::string& name) {
        int value = -1;
        cga_current_interface()->get_enum_data(atom(name), CGA_ENUM_X1_CLOCK_SOURCE_SEL, &value);
        return value;
    }
    // The lock ANDs: inputs and mask of each, in id order.
    static std::vector<std::pair<unsigned, uint64_t>> and_cells() {
        std::vector<std::pair<unsigned, uint64_t>> cells;
        const CDB_ATOM_NETLIST* netlist = FITCC_ENV::get_env()->get_design()->get_atom_netlist();
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            if (!(*it)->is_lcell_comb() || std::string((*it)->get_string_hpath()).find("_and") == std::string::npos)
                continue;
            CDB_LUTMASK mask;
            EXPECT_TRUE(cga_current_interface()->get_lutmask_data(*it, CGA_LUTMASK_SUM, &mask));
            cells.emplace_back(mask.get_num_inputs(), mask.get_value());
        }
        return cells;
    }

    FTK_TEST_HSSI_STRIP_ENV env;
    FTK_MODULE_HSSI* m = nullptr;
};

using SPT_NAMES = std::vector<std::string>;

unsigned spt_atom_count() {
    const CDB_ATOM_NETLIST* netlist = FITCC_ENV::get_env()->get_design()->get_atom_netlist();
    unsigned count = 0;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) ++count;
    return count;
}

}  // namespace

TEST(FtkModuleHssiTxPllSplit, SixOnACdrPllBecomeFiveAndOneWithCopiedPllAndAndedLocks) {
    SPT_FIXTURE t(SPT_GROUP{});
    ASSERT_NE(t.m, nullptr);
    FTK_ATOM_VECTOR group;
    ftk_hssi_find_bonded_tx_cgbs(&group, t.atom("m"));
    ASSERT_EQ(group.size(), 6u);
    EXPECT_EQ(group.front(), t.atom("c0"));
    EXPECT_EQ(group.back(), t.atom("c5"));
    EXPECT_TRUE(t.m->can_split_bonded_tx_cgb_group(t.atom("m")));
    EXPECT_EQ(t.m->find_pll_driving_tx_cgb(t.atom("m")), t.atom("pll"));
    EXPECT_EQ(t.atom("pll")->get_dev_element_enum(), DEV_ELEMENT_CDR_PLL);
    t.split();

    EXPECT_EQ(t.bonded_sources(6), (SPT_NAMES{"c1", "c1", "c1", "c1", "c1", "c5"}));
    // The former master sits in a PLL channel: it drives nothing and loses its PLL.
    EXPECT_FALSE(t.atom("m")->get_input_term_by_type(spt_ip(4769))->is_marked_connected());
    EXPECT_EQ(t.clock_source("m"), 10);
    EXPECT_EQ(t.src("c1", 4769), "pll");
    EXPECT_EQ(t.clock_source("c1"), 3);
    EXPECT_EQ(t.clock_source("c5"), 3);
    // The second master has its own PLL, fed by its own copy of the PLL's clock source.
    const std::string copy = t.src("c5", 4769);
    EXPECT_NE(copy, "pll");
    EXPECT_EQ(t.atom(copy)->get_dev_element_enum(), DEV_ELEMENT_CDR_PLL);
    const std::string mux_copy = t.src(copy, 3150);
    EXPECT_NE(mux_copy, "mux");
    EXPECT_EQ(t.atom(mux_copy)->get_dev_element_enum(), t.atom("mux")->get_dev_element_enum());
    EXPECT_EQ(t.src("pll", 3150), "mux");

    // Both locks meet in one AND, which the old lock's readers now read.
    EXPECT_EQ(t.and_cells(), (std::vector<std::pair<unsigned, uint64_t>>{{2u, 8u}}));
    const CDB_ATOM_OTERM* old_lock = t.atom("pll")->get_output_term_by_type(DB_OPORT_CDR_PLL_LOCKED);
    ASSERT_EQ(old_lock->get_number_of_fanout(), 1u);
    const std::string and_cell = old_lock->get_first_fanout()->get_my_node()->get_string_hpath();
    EXPECT_EQ(t.src("rst_a", DB_IPORT_DATAA), and_cell);
    EXPECT_EQ(t.src("rst_b", DB_IPORT_DATAA), and_cell);
    EXPECT_EQ(t.src(and_cell, DB_IPORT_DATAB), copy);

    // A second run finds groups within their limit.
    const unsigned atoms_before = spt_atom_count();
    t.split();
    EXPECT_EQ(spt_atom_count(), atoms_before);
}

TEST(FtkModuleHssiTxPllSplit, GroupsThatStayWholeOrSplit) {
    struct CASE {
        const char* what;
        SPT_GROUP group;
        SPT_NAMES sources;
    };
    const SPT_NAMES whole6(6, "m");
    const CASE cases[] = {
        {"six on an LC PLL", {6, true}, whole6},
        {"five on a CDR PLL", {5}, SPT_NAMES(5, "m")},
        {"kept whole by the master", {6, false, -1, true}, whole6},
        {"PCS mode 0", {6, false, -1, false, 0}, whole6},
        {"PCS mode 1", {6, false, -1, false, 1}, whole6},
        {"PCS mode 10", {6, false, -1, false, 10}, whole6},
        {"another PCS mode", {6, false, -1, false, 2}, {"c1", "c1", "c1", "c1", "c1", "c5"}},
        {"eleven", {11}, {"c1", "c1", "c1", "c1", "c1", "c6", "c6", "c6", "c6", "c6", "c10"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        SPT_FIXTURE t(c.group);
        ASSERT_NE(t.m, nullptr);
        t.split();
        EXPECT_EQ(t.bonded_sources(c.group.members), c.sources);
        const bool whole = c.sources.front() == "m";
        EXPECT_EQ(t.atom("m")->get_input_term_by_type(spt_ip(4769))->get_source() != nullptr, whole);
        EXPECT_EQ(t.and_cells().empty(), whole);
    }
}

TEST(FtkModuleHssiTxPllSplit, AFormerMasterKeptAsANewMasterKeepsItsPll) {
    // The master is channel 1 of its own group, the first sub-group's master.
    SPT_FIXTURE t(SPT_GROUP{6, false, 1});
    ASSERT_NE(t.m, nullptr);
    t.split();
    EXPECT_EQ(t.src("m", 4774), "m");
    EXPECT_EQ(t.src("c0", 4774), "m");
    EXPECT_EQ(t.src("c5", 4774), "c5");
    EXPECT_EQ(t.src("m", 4769), "pll");
    EXPECT_EQ(t.clock_source("m"), 3);
}

TEST(FtkModuleHssiTxPllSplit, SevenLocksTakeASixInputAndAndATwoInputAnd) {
    // 31 channels, five a PLL: seven masters.
    SPT_FIXTURE t(SPT_GROUP{31});
    ASSERT_NE(t.m, nullptr);
    t.split();
    EXPECT_EQ(t.and_cells(), (std::vector<std::pair<unsigned, uint64_t>>{{6u, uint64_t(1) << 63}, {2u, 8u}}));
    EXPECT_EQ(t.atom("pll")->get_output_term_by_type(DB_OPORT_CDR_PLL_LOCKED)->get_number_of_fanout(), 1u);
}

TEST(FtkModuleHssiTxPllSplit, HelpersOnTheirOwn) {
    SPT_FIXTURE t(SPT_GROUP{2, true});
    ASSERT_NE(t.m, nullptr);
    FTK_TEST_CAPTURE capture;
    CDB_ATOM_NODE* m = t.atom("m");
    CDB_ATOM_NODE* c0 = t.atom("c0");
    FTK_ATOM_VECTOR group;
    ftk_hssi_find_bonded_tx_cgbs(&group, t.atom("pll"));
    EXPECT_TRUE(group.empty());
    ftk_hssi_find_bonded_tx_cgbs(&group, c0);
    EXPECT_TRUE(group.empty());
    FTK_EXPECT_INTERNAL_ERROR(ftk_hssi_find_bonded_tx_cgbs(nullptr, m),
                              "bonded_atom_list != NULL && master_atom != NULL");

    // An LC PLL is copied alone, and the copy drives the block in its place.
    const unsigned atoms_before = spt_atom_count();
    t.m->duplicate_pll_driving_tx_cgb(m);
    EXPECT_EQ(spt_atom_count(), atoms_before + 1);
    const std::string copy = t.src("m", 4769);
    EXPECT_NE(copy, "pll");
    EXPECT_EQ(t.atom(copy)->get_dev_element_enum(), DEV_ELEMENT_LC_PLL);

    // With two PLL inputs driven, the later one in table order names the PLL.
    EXPECT_EQ(t.m->find_pll_driving_tx_cgb(c0), nullptr);
    t.env.lent->get()->connect_oterm_to_iterm(t.atom("rst_a"), DB_OPORT_COMBOUT, 0, m, spt_ip(5978), 0);
    EXPECT_EQ(t.m->find_pll_driving_tx_cgb(m), t.atom("rst_a"));
    FTK_ATOM_VECTOR plls;
    t.m->find_pll_driving_tx_cgb(&plls, FTK_ATOM_VECTOR{c0, m, m});
    EXPECT_EQ(plls, (FTK_ATOM_VECTOR{t.atom("rst_a"), t.atom("rst_a")}));

    // A new master already driven from a PLL cannot take the former master's.
    FTK_EXPECT_INTERNAL_ERROR(t.m->rewire_pll_to_master_tx_cgbs(FTK_ATOM_VECTOR{m}, c0),
                              "pll_dst_iterm->get_source() == NULL");
    FTK_EXPECT_INTERNAL_ERROR(t.m->rewire_pll_to_master_tx_cgbs(FTK_ATOM_VECTOR{m}, nullptr), "master_atom != NULL");
    EXPECT_TRUE(t.m->apply_duplicated_atom_location_constraints());
}

// Needs a fresh process: the split's settings and dump counter are read and started once.
TEST(FtkModuleHssiTxPllSplitFresh, OffsetZeroTakesEachFirstChannelAndTheDumpsStartAtOne) {
    SPT_FIXTURE t(SPT_GROUP{});
    ASSERT_NE(t.m, nullptr);
    t.env.f.compile().set_setting("ftk_module_hssi_bonding_master_channel_offset", "0");
    t.env.f.compile().set_on("ftk_module_hssi_dump_netlist");
    t.split();
    EXPECT_EQ(t.bonded_sources(6), (SPT_NAMES{"c0", "c0", "c0", "c0", "c0", "c5"}));
    int number = 0;
    for (const char* label : {"hssi_before_duplicate_bonded_tx_plls", "hssi_after_duplicate_bonded_tx_plls"}) {
        SCOPED_TRACE(label);
        const std::string prefix = std::string("Dumping atom netlist for ") + label + " with id " +
                                   std::to_string(++number) + " to ";
        const std::vector<FTK_TEST_DEBUG_LINE> lines = t.env.f.capture().debug_lines_containing(prefix);
        ASSERT_EQ(lines.size(), 1u);
        const std::string path = lines[0].text.substr(lines[0].text.find(prefix) + prefix.size());
        EXPECT_NE(path.find(std::string(label) + "_" + std::to_string(number) + ".abo"), std::string::npos);
        EXPECT_FALSE(ftk_test_read_file(path).empty());
    }
}
