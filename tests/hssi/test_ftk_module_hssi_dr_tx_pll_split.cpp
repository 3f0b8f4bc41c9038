// Dralen and Mirtel bonded transmit groups larger than one CDR PLL may drive: the split
// into sub-groups, the copied PLLs, the AND of their locks and the dumps around it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_lutmask.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Tests the transceiver module's split of a bonded transmit group that one CDR PLL drives: the
// group is cut into sub-groups, each with its own master clock generation block and a copied PLL
// and reference-clock mux, and the PLL locks are ANDed in logic cells that take over the old
// lock's readers. drs_design builds a small netlist from a DRS_GROUP. DRS_FIXTURE loads it into a
// DRL8H periphery placer environment, finds the module and offers static readers that inspect the
// netlist after a split. split() calls collect_hssi_atoms before duplicate_bonded_tx_plls. The
// fixture creates the placement singleton and the lent atom utility, and its destructor releases
// them in reverse order.
constexpr DB_INPUT_PORT_TYPE drs_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
// Output-port counterpart of drs_ip; the tests name every numbered port through these two casts.
constexpr DB_OUTPUT_PORT_TYPE drs_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// How the master's channel reaches its 8G transmit PCS.
enum class DRS_WALK { NONE, PCS, SER_TO_CORE, SER_WITHOUT_5813 };

// Tests aggregate-initialise this positionally, so field order matters: {6, -1, 0, DRS_WALK::PCS,
// 1} is six members, no member master, keep_whole 0, a PCS walk and mode 1.
struct DRS_GROUP {
    // Members sit on channels 0 to members-1.
    int members = 6;
    // The master's own channel when it is a member of its group too; else it sits in a
    // PLL channel of its own.
    int master_channel = -1;
    // The master's 492: 0 false, 1 true, -1 unset.
    int keep_whole = 0;
    // NONE adds nothing below the master, so no PCS or serializer exists to carry a mode.
    DRS_WALK walk = DRS_WALK::NONE;
    // 3471 of the atom the walk ends on (the PCS, or the serializer); -1 unset.
    int mode = -1;
    // When false the PLL lock has no readers, the case ALockDrivingNothingBuildsNoTree uses.
    bool lock_readers = true;
    // Every member a whole transmit channel, its pad included.
    bool channels = false;
};

// The transmit path a clock generation block clocks, from the core interface to the pad.
void drs_tx_channel(DESIGN_BUILDER& b, CDB_ATOM_NODE* cgb) {
    // Each atom is named after the block's path plus a suffix, so c3 gets c3_ser, c3_pcs, ...
    // c3~output and c3_pad, unique per channel.
    const std::string name = cgb->get_string_hpath();
    const auto atom = [&](CDB_ATOM_BASIC_TYPE type, const char* suffix) {
        return b.add_atom(type, (name + suffix).c_str());
    };
    CDB_ATOM_NODE* ser = atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "_ser");
    CDB_ATOM_NODE* tx_pma = atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "_pma");
    CDB_ATOM_NODE* tx_pcs = atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "_pcs");
    CDB_ATOM_NODE* tx_pld = atom(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, "_pld");
    CDB_ATOM_NODE* tx_buf = atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "_buf");
    CDB_ATOM_NODE* obuf = atom(CDB_ATOM_BASIC_IO_OBUF, "~output");
    CDB_ATOM_NODE* pad = atom(CDB_ATOM_BASIC_IO_PAD, "_pad");
    // The same enum value 0 that drs_design sets on the PCS of a PCS walk.
    b.set_enum(tx_pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    // Clock from the block into the serializer; the next lines chain the data from the core
    // interface through PCS, PCS-PMA interface, serializer and buffer to the pad.
    b.connect(cgb, drs_op(4190), ser, drs_ip(3071));
    b.connect(tx_pld, drs_op(5818), tx_pcs, drs_ip(4459));
    b.connect(tx_pcs, drs_op(5535), tx_pma, drs_ip(4811));
    b.connect(tx_pma, drs_op(5861), ser, drs_ip(4459));
    b.connect(ser, drs_op(5535), tx_buf, drs_ip(4459));
    b.connect(tx_buf, drs_op(5535), obuf, DB_IPORT_BUFFER_IN);
    b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
}

// A CDR PLL behind its reference-clock mux drives the master clock generation block,
// whose bonded clock reaches members on channels 0, 1, ...; the PLL's lock feeds two
// core logic cells.
DESIGN* drs_design(const DRS_GROUP& g) {
    // Every design is Dralen-family and named "split".
    DESIGN_BUILDER b("split", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "pll");
    // The mux drives the PLL on 3150; the tests follow 3150 from each copied PLL to find its own
    // mux copy.
    b.connect(b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "mux"), DB_OPORT_CLKOUT, pll, drs_ip(3150));
    CDB_ATOM_NODE* rst_a = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "rst_a");
    CDB_ATOM_NODE* rst_b = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "rst_b");
    // Both readers use DATAA, so after a split each should read the AND output instead of the
    // lock.
    if (g.lock_readers) {
        b.connect(pll, DB_OPORT_CDR_PLL_LOCKED, rst_a, DB_IPORT_DATAA);
        b.connect(pll, DB_OPORT_CDR_PLL_LOCKED, rst_b, DB_IPORT_DATAA);
    }
    CDB_ATOM_NODE* m = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "m");
    b.connect(pll, DB_OPORT_CLKCDR, m, drs_ip(4769));
    // Masters read 3 here; a former master moved to a PLL channel is expected to read 10 after the
    // split.
    b.set_enum(m, CGA_ENUM_X1_CLOCK_SOURCE_SEL, 3);
    // 100 lies outside the member channels 0 to members-1, so the master is no member of its
    // group.
    b.set_int(m, CGA_INT_HSSI_CHANNEL_NUMBER, g.master_channel >= 0 ? g.master_channel : 100);
    // keep_whole -1 leaves the flag unset instead of writing false.
    if (g.keep_whole >= 0) b.set_bool(m, CGA_BOOL_HSSI_TX_CGB_KEEP_BONDED_GROUP, g.keep_whole == 1);
    if (g.walk != DRS_WALK::NONE) {
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser");
        b.connect(m, drs_op(4190), ser, drs_ip(3071));
        CDB_ATOM_NODE* end = ser;
        // SER_TO_CORE sends the serializer's 5813 to core cell rst_b, not to a PCS-PMA interface;
        // SER_WITHOUT_5813 connects nothing from it, and in both cases end stays the serializer.
        if (g.walk == DRS_WALK::SER_TO_CORE) b.connect(ser, drs_op(5813), rst_b, DB_IPORT_DATAB);
        if (g.walk == DRS_WALK::PCS) {
            CDB_ATOM_NODE* pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "pma");
            end = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "pcs");
            b.connect(ser, drs_op(5813), pma, drs_ip(4801));
            b.connect(pma, drs_op(5817), end, drs_ip(4551));
            b.set_enum(end, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
        }
        // The mode lands on the PCS for a PCS walk and on the serializer otherwise.
        if (g.mode >= 0) b.set_enum(end, CGA_ENUM_HSSI_8G_TX_PROT_MODE, g.mode);
    }
    // Added from the highest channel down: the group is ordered by channel, not by id.
    for (int k = g.members - 1; k >= 0; --k) {
        // The master's own channel gets no cN atom: the master feeds its own 4774, which
        // bonded_sources reads as "m".
        if (k == g.master_channel) {
            b.connect(m, drs_op(5800), m, drs_ip(4774));
            continue;
        }
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, ("c" + std::to_string(k)).c_str());
        b.set_int(cgb, CGA_INT_HSSI_CHANNEL_NUMBER, k);
        b.connect(m, drs_op(5800), cgb, drs_ip(4774));
        if (g.channels) drs_tx_channel(b, cgb);
    }
    if (g.channels && g.master_channel >= 0) drs_tx_channel(b, m);
    // take() hands the built design to the caller, here the test module fixture.
    return b.take();
}

// DRL8H in a compile's periphery placer environment with the netlist alone: the
// transceiver module builds no design model, and its split runs as the design stage
// would call it.
struct DRS_FIXTURE {
    // `settings` first; with `model` the design stage builds the design model too.
    explicit DRS_FIXTURE(const DRS_GROUP& g, std::vector<std::pair<const char*, const char*>> settings = {},
                         bool model = false)
        : device(catalogue_build_device(*catalogue_find_part_by_name("DRL8H"))),
          f(DEV_FAMILY_DRALEN, FTK_TEST_MODULE_DESC{}, device, drs_design(g), false) {
        // Clock and transceiver modules are enabled; without model the GPIO-resource-only setting
        // keeps the module from building a design model.
        f.compile().set_on("ftk_periphery_placement_module_clocks_enable");
        f.compile().set_on("ftk_periphery_placement_module_hssi_enable");
        if (!model) f.compile().set_on("ftk_periphery_placement_module_hssi_enable_gpio_resource_only");
        // Extra settings are applied before the refresh below, so a design stage run by it sees
        // them.
        for (const auto& [key, value] : settings) f.compile().set_setting(key, value);
        // The singleton must exist before the refresh; the destructor destroys it only after the
        // lent utility is reset.
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        lent = std::make_unique<FTK_TEST_LENT_ATOM_MOD_UTIL>();
        FPP_ENV* fpp_env = f.fpp_env();
        // The environment is marked changed before refresh_fpp_env, whose result the design-stage
        // test checks through refreshed.
        fpp_env->m_changed = true;
        refreshed = fpp_env->refresh_fpp_env();
        // If several modules match, the last one wins; if none does, m stays null, which every
        // test asserts before use.
        for (FPP_MODULE* candidate : fpp_env->modules())
            if (FTK_MODULE_HSSI_DR* hssi = dynamic_cast<FTK_MODULE_HSSI_DR*>(candidate)) m = hssi;
    }
    ~DRS_FIXTURE() {
        lent.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    // Copies are deleted because each destructor destroys the process-wide singleton, and a copy
    // would do it a second time.
    DRS_FIXTURE(const DRS_FIXTURE&) = delete;
    DRS_FIXTURE& operator=(const DRS_FIXTURE&) = delete;

    // Atoms must be collected before the duplication runs;
    // AGroupOnAnotherKindOfPllIsAnInternalError calls the two steps separately to wire a port in
    // between.
    void split() {
        m->collect_hssi_atoms();
        m->duplicate_bonded_tx_plls();
    }
    static CDB_ATOM_NODE* atom(const std::string& name) { return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str()); }
    // The name of the input's source, "-" when undriven.
    static std::string src(const std::string& name, int port) {
        // Only the first input of that type, index 0, is read.
        const CDB_ATOM_ITERM* iterm = atom(name)->get_input_term_by_type(drs_ip(port), 0);
        if (iterm == nullptr || iterm->get_source() == nullptr) return "-";
        return iterm->get_source()->get_my_node()->get_string_hpath();
    }
    // The bonded-clock sources of channels 0, 1, ... in order.
    static std::vector<std::string> bonded_sources(int members, int master_channel = -1) {
        std::vector<std::string> out;
        for (int k = 0; k < members; ++k)
            out.push_back(src(k == master_channel ? "m" : "c" + std::to_string(k), 4774));
        return out;
    }
    static int clock_source(const std::string& name) {
        // The value starts at -1 and is returned unchanged if get_enum_data writes nothing.
        int value = -1;
        cga_current_interface()->get_enum_data(atom(name), CGA_ENUM_X1_CLOCK_SOURCE_SEL, &value);
        return value;
    }
    static bool pll_input_connected(const std::string& name) {
        // 4769 is the PLL input that drs_design wires from the PLL's CLKCDR.
        const CDB_ATOM_ITERM* iterm = atom(name)->get_input_term_by_type(drs_ip(4769), 0);
        // Tests connection marking, not a named source as src does.
        return iterm != nullptr && iterm->is_marked_connected();
    }
    // The lock ANDs in id order: inputs and mask of each.
    static std::vector<std::pair<unsigned, uint64_t>> and_cells() {
        std::vector<std::pair<unsigned, uint64_t>> cells;
        const CDB_ATOM_NETLIST* netlist = FITCC_ENV::get_env()->get_design()->get_atom_netlist();
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            // Only logic cells with "_and" in their path count, so rst_a and rst_b are never
            // listed.
            if (!(*it)->is_lcell_comb() || std::string((*it)->get_string_hpath()).find("_and") == std::string::npos)
                continue;
            CDB_LUTMASK mask;
            // Each pair is (input count, mask value); an n-input AND is true only on row 2^n-1, so
            // 2 inputs give bit 3 (8), 3 give bit 7 and 6 give bit 63.
            EXPECT_TRUE(cga_current_interface()->get_lutmask_data(*it, CGA_LUTMASK_SUM, &mask));
            cells.emplace_back(mask.get_num_inputs(), mask.get_value());
        }
        return cells;
    }
    static unsigned atom_count() {
        const CDB_ATOM_NETLIST* netlist = FITCC_ENV::get_env()->get_design()->get_atom_netlist();
        unsigned count = 0;
        // Counts every node, so a second split that adds nothing leaves the count unchanged.
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) ++count;
        return count;
    }

    // Declared before f so it is initialised first and can be passed to f's constructor.
    DEV_DEVICE* device;  // the fixture's
    FTK_TEST_MODULE_FIXTURE f;
    // Reset in the destructor before the singleton is destroyed.
    std::unique_ptr<FTK_TEST_LENT_ATOM_MOD_UTIL> lent;
    FTK_MODULE_HSSI_DR* m = nullptr;
    bool refreshed = false;
};

using DRS_NAMES = std::vector<std::string>;
using DRS_CELLS = std::vector<std::pair<unsigned, uint64_t>>;

}  // namespace

// Sub-groups hold at most five, so twelve members become channels 0-4, 5-9 and 10-11, each led by
// its second channel: c1, c6 and c11.
TEST(FtkModuleHssiDrTxPllSplit, TwelveSlavesBecomeFiveFiveAndTwoWithCopiedPllsAndAndedLocks) {
    DRS_FIXTURE t(DRS_GROUP{12});
    ASSERT_NE(t.m, nullptr);
    FTK_ATOM_VECTOR group;
    // The group comes back in channel order, c0 to c11, although drs_design added c11 first.
    ftk_dr_hssi_find_bonded_tx_cgbs(&group, t.atom("m"));
    ASSERT_EQ(group.size(), 12u);
    EXPECT_EQ(group.front(), t.atom("c0"));
    EXPECT_EQ(group.back(), t.atom("c11"));
    t.split();

    EXPECT_EQ(t.bonded_sources(12),
              (DRS_NAMES{"c1", "c1", "c1", "c1", "c1", "c6", "c6", "c6", "c6", "c6", "c11", "c11"}));
    // The former master sits in a PLL channel: it drives nothing and loses its PLL.
    EXPECT_FALSE(t.pll_input_connected("m"));
    // The former master keeps no PLL input and reads clock source 10.
    EXPECT_EQ(t.clock_source("m"), 10);
    // The first sub-group's master takes over the original PLL; the others get copies.
    EXPECT_EQ(t.src("c1", 4769), "pll");
    std::vector<std::string> copies;
    for (const char* master : {"c6", "c11"}) {
        SCOPED_TRACE(master);
        EXPECT_EQ(t.clock_source(master), 3);
        // Each further master has its own PLL, fed by its own copy of the PLL's mux.
        const std::string copy = t.src(master, 4769);
        EXPECT_NE(copy, "pll");
        EXPECT_EQ(t.atom(copy)->get_dev_element_enum(), DEV_ELEMENT_CDR_PLL);
        const std::string mux_copy = t.src(copy, 3150);
        EXPECT_NE(mux_copy, "mux");
        EXPECT_EQ(t.atom(mux_copy)->get_dev_element_enum(), t.atom("mux")->get_dev_element_enum());
        copies.push_back(copy);
    }
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(t.src("pll", 3150), "mux");

    // The three locks meet in one AND, which the old lock's readers now read.
    EXPECT_EQ(t.and_cells(), (DRS_CELLS{{3u, uint64_t(1) << 7}}));
    const CDB_ATOM_OTERM* old_lock = t.atom("pll")->get_output_term_by_type(DB_OPORT_CDR_PLL_LOCKED);
    ASSERT_EQ(old_lock->get_number_of_fanout(), 1u);
    const std::string and_cell = old_lock->get_first_fanout()->get_my_node()->get_string_hpath();
    EXPECT_NE(and_cell.find("_and"), std::string::npos);
    EXPECT_EQ(t.src("rst_a", DB_IPORT_DATAA), and_cell);
    EXPECT_EQ(t.src("rst_b", DB_IPORT_DATAA), and_cell);
    // The original lock is on DATAA and the copies follow on DATAB and DATAC in sub-group order.
    EXPECT_EQ(t.src(and_cell, DB_IPORT_DATAA), "pll");
    EXPECT_EQ(t.src(and_cell, DB_IPORT_DATAB), copies[0]);
    EXPECT_EQ(t.src(and_cell, DB_IPORT_DATAC), copies[1]);

    // A second run finds every group within its limit.
    const unsigned atoms_before = t.atom_count();
    t.split();
    EXPECT_EQ(t.atom_count(), atoms_before);
    EXPECT_EQ(t.bonded_sources(12)[0], "c1");
}

TEST(FtkModuleHssiDrTxPllSplit, GroupsThatStayWholeOrSplit) {
    struct CASE {
        const char* what;
        DRS_GROUP group;
        DRS_NAMES sources;
    };
    // whole6 has every member reading the master, the result when the group is not split.
    const DRS_NAMES whole6(6, "m");
    const DRS_NAMES split6{"c1", "c1", "c1", "c1", "c1", "c5"};
    // keep_whole 1 or unset keeps the group whole; with keep_whole 0 only a mode of 0, 1 or 10 on
    // the walk's end keeps it, and a SER_TO_CORE walk splits even with mode 1.
    const CASE cases[] = {
        {"five", {5}, DRS_NAMES(5, "m")},
        {"six", {6}, split6},
        {"kept whole by the master", {6, -1, 1}, whole6},
        {"no keep-whole flag", {6, -1, -1}, whole6},
        {"PCS mode 0", {6, -1, 0, DRS_WALK::PCS, 0}, whole6},
        {"PCS mode 1", {6, -1, 0, DRS_WALK::PCS, 1}, whole6},
        {"PCS mode 10", {6, -1, 0, DRS_WALK::PCS, 10}, whole6},
        {"another PCS mode", {6, -1, 0, DRS_WALK::PCS, 2}, split6},
        {"PCS without mode", {6, -1, 0, DRS_WALK::PCS}, split6},
        {"serializer feeding no PCS-PMA interface", {6, -1, 0, DRS_WALK::SER_TO_CORE, 1}, split6},
        {"serializer without 5813, mode 1 on it", {6, -1, 0, DRS_WALK::SER_WITHOUT_5813, 1}, whole6},
        {"serializer without 5813 or mode", {6, -1, 0, DRS_WALK::SER_WITHOUT_5813}, split6},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        DRS_FIXTURE t(c.group);
        ASSERT_NE(t.m, nullptr);
        // A case counts as whole when its first member still reads the master.
        const bool whole = c.sources.front() == "m";
        // Five members stay whole yet are expected to report true, so for them only the size limit
        // keeps the group whole.
        EXPECT_EQ(t.m->can_split_bonded_tx_cgb_group(t.atom("m")), !whole || c.group.members == 5);
        t.split();
        EXPECT_EQ(t.bonded_sources(c.group.members), c.sources);
        // The master keeps its PLL only when the group stays whole, and only a split builds AND
        // cells.
        EXPECT_EQ(t.pll_input_connected("m"), whole);
        EXPECT_EQ(t.and_cells().empty(), whole);
    }
}

TEST(FtkModuleHssiDrTxPllSplit, AFormerMasterKeptAsANewMasterKeepsItsPll) {
    // The master is channel 1 of its own group, the first sub-group's master.
    DRS_FIXTURE t(DRS_GROUP{6, 1});
    ASSERT_NE(t.m, nullptr);
    t.split();
    // Channels 0-4 read m and channel 5 leads the second sub-group of one.
    EXPECT_EQ(t.bonded_sources(6, 1), (DRS_NAMES{"m", "m", "m", "m", "m", "c5"}));
    EXPECT_EQ(t.src("m", 4769), "pll");
    EXPECT_EQ(t.clock_source("m"), 3);
    EXPECT_NE(t.src("c5", 4769), "pll");
    // Two locks give one 2-input cell with mask 8.
    EXPECT_EQ(t.and_cells(), (DRS_CELLS{{2u, 8u}}));
}

TEST(FtkModuleHssiDrTxPllSplit, ALockDrivingNothingBuildsNoTree) {
    // lock_readers false: the split still happens but no lock has a reader.
    DRS_FIXTURE t(DRS_GROUP{6, -1, 0, DRS_WALK::NONE, -1, false});
    ASSERT_NE(t.m, nullptr);
    t.split();
    EXPECT_EQ(t.bonded_sources(6), (DRS_NAMES{"c1", "c1", "c1", "c1", "c1", "c5"}));
    EXPECT_NE(t.src("c5", 4769), "pll");
    EXPECT_TRUE(t.and_cells().empty());
}

TEST(FtkModuleHssiDrTxPllSplit, PllHandOverAndCopies) {
    DRS_FIXTURE t(DRS_GROUP{2});
    ASSERT_NE(t.m, nullptr);
    FTK_TEST_CAPTURE capture;
    AMM_ATOM_MOD_UTILITY* util = t.lent->get();
    CDB_ATOM_NODE* m = t.atom("m");
    CDB_ATOM_NODE* c0 = t.atom("c0");
    CDB_ATOM_NODE* c1 = t.atom("c1");
    FTK_ATOM_VECTOR group;
    // Neither the PLL nor a member block yields a group, and a null list is an internal error.
    ftk_dr_hssi_find_bonded_tx_cgbs(&group, t.atom("pll"));
    EXPECT_TRUE(group.empty());
    ftk_dr_hssi_find_bonded_tx_cgbs(&group, c0);
    EXPECT_TRUE(group.empty());
    FTK_EXPECT_INTERNAL_ERROR(ftk_dr_hssi_find_bonded_tx_cgbs(nullptr, m),
                              "bonded_atom_list != NULL && master_atom != NULL");

    // Of the three PLL inputs the last connected in table order (4769, 4767, 4768) names
    // the PLL; the Torvik-only inputs do not count.
    EXPECT_EQ(t.m->find_pll_driving_tx_cgb(c0), nullptr);
    util->connect_oterm_to_iterm(t.atom("rst_a"), DB_OPORT_COMBOUT, 0, c0, drs_ip(5978), 0);
    EXPECT_EQ(t.m->find_pll_driving_tx_cgb(c0), nullptr);
    util->connect_oterm_to_iterm(t.atom("rst_a"), DB_OPORT_COMBOUT, 0, c0, drs_ip(4768), 0);
    util->connect_oterm_to_iterm(t.atom("pll"), DB_OPORT_CLKCDR, 0, c0, drs_ip(4767), 0);
    EXPECT_EQ(t.m->find_pll_driving_tx_cgb(c0), t.atom("rst_a"));
    FTK_ATOM_VECTOR plls;
    // c1 yields nothing and adds no entry, m yields pll and c0 yields rst_a, in input order.
    t.m->find_pll_driving_tx_cgb(&plls, FTK_ATOM_VECTOR{c1, m, c0});
    EXPECT_EQ(plls, (FTK_ATOM_VECTOR{t.atom("pll"), t.atom("rst_a")}));

    // A new master already driven from a PLL cannot take the former master's.
    FTK_EXPECT_INTERNAL_ERROR(t.m->rewire_pll_to_master_tx_cgbs(FTK_ATOM_VECTOR{c0}, m),
                              "pll_dst_iterm->get_source() == NULL");
    FTK_EXPECT_INTERNAL_ERROR(t.m->rewire_pll_to_master_tx_cgbs(FTK_ATOM_VECTOR{c1}, nullptr), "master_atom != NULL");
    // Only CDR PLLs have a lock here.
    FTK_EXPECT_INTERNAL_ERROR(t.m->find_pll_lock_oterm(t.atom("rst_a"), false), "PLL must be either CDR or LC");

    // A block fed on two PLL inputs gets a copy of each, each CDR PLL with its mux.
    util->disconnect_iterm(c0->get_input_term_by_type(drs_ip(4768), 0));
    util->disconnect_iterm(c0->get_input_term_by_type(drs_ip(4767), 0));
    std::vector<CDB_ATOM_NODE*> second;
    t.m->duplicate_atoms({t.atom("pll")}, {}, false, second);
    ASSERT_EQ(second.size(), 1u);
    util->connect_oterm_to_iterm(t.atom("pll"), DB_OPORT_CLKCDR, 0, c0, drs_ip(4769), 0);
    util->connect_oterm_to_iterm(second.front(), DB_OPORT_CLKCDR, 0, c0, drs_ip(4767), 0);
    const std::string second_name = second.front()->get_string_hpath();
    const unsigned atoms_before = t.atom_count();
    t.m->duplicate_pll_driving_tx_cgb(c0);
    // Four new atoms: a copied PLL and a copied mux for each of the two PLLs.
    EXPECT_EQ(t.atom_count(), atoms_before + 4);
    for (const auto& [port, original] : {std::pair<int, std::string>{4769, "pll"}, {4767, second_name}}) {
        const std::string copy = t.src("c0", port);
        EXPECT_NE(copy, original);
        EXPECT_EQ(t.atom(copy)->get_dev_element_enum(), DEV_ELEMENT_CDR_PLL);
        EXPECT_NE(t.src(copy, 3150), "mux");
        EXPECT_NE(t.src(copy, 3150), "-");
    }
    // The master's own PLL input is left alone.
    EXPECT_EQ(t.src("m", 4769), "pll");
}

TEST(FtkModuleHssiDrTxPllSplit, AGroupOnAnotherKindOfPllIsAnInternalError) {
    DRS_FIXTURE t(DRS_GROUP{6});
    ASSERT_NE(t.m, nullptr);
    FTK_TEST_CAPTURE capture;
    CDB_ATOM_NODE* m = t.atom("m");
    // Wiring a logic cell to the master's 4768 makes it the PLL found by table order, which the
    // duplication rejects.
    t.lent->get()->connect_oterm_to_iterm(t.atom("rst_a"), DB_OPORT_COMBOUT, 0, m, drs_ip(4768), 0);
    t.m->collect_hssi_atoms();
    FTK_EXPECT_INTERNAL_ERROR(t.m->duplicate_bonded_tx_plls(), "Unknown PLL type");
}

TEST(FtkModuleHssiDrTxPllSplit, AndTreesOfSixInputCells) {
    struct CASE {
        unsigned locks;
        DRS_CELLS cells;
    };
    const uint64_t all6 = uint64_t(1) << 63;
    // Cells take at most six inputs: 7 locks need one full cell plus a 2-input cell for its output
    // and the seventh, 13 need two full cells plus a 3-input one, and 36 need six full cells plus
    // one over their outputs.
    const CASE cases[] = {
        {1, {}},
        {2, {{2u, 8u}}},
        {6, {{6u, all6}}},
        {7, {{6u, all6}, {2u, 8u}}},
        {13, {{6u, all6}, {6u, all6}, {3u, uint64_t(1) << 7}}},
        {36, DRS_CELLS(7, {6u, all6})},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.locks);
        // One-member groups; the PLL is copied until there are c.locks PLLs.
        DRS_FIXTURE t(DRS_GROUP{1});
        ASSERT_NE(t.m, nullptr);
        FTK_ATOM_VECTOR plls{t.atom("pll")};
        for (unsigned k = 1; k < c.locks; ++k) {
            CDB_ATOM_NODE* pll = t.atom("pll");
            std::vector<CDB_ATOM_NODE*> copies;
            t.m->duplicate_atoms({pll}, {}, false, copies);
            plls.push_back(copies.front());
        }
        FTK_MODULE_HSSI_DR::OTERM_VECTOR locks;
        t.m->find_pll_lock_oterm(&locks, plls, true);
        ASSERT_EQ(locks.size(), c.locks);
        CDB_ATOM_OTERM* old_lock = locks.front();
        const FTK_ITERM_VECTOR readers{t.atom("rst_a")->get_input_term_by_type(DB_IPORT_DATAA, 0),
                                       t.atom("rst_b")->get_input_term_by_type(DB_IPORT_DATAA, 0)};
        CDB_ATOM_OTERM* tree = t.m->build_and_logic_tree(locks, old_lock);
        EXPECT_EQ(t.and_cells(), c.cells);
        // A single lock builds no cell and returns the old lock itself.
        if (c.cells.empty()) {
            EXPECT_EQ(tree, old_lock);
            continue;
        }
        // After the move the old lock's only fanout is the tree it feeds.
        t.m->transfer_connections(readers, tree);
        EXPECT_EQ(old_lock->get_number_of_fanout(), 1u);
        EXPECT_EQ(t.src("rst_a", DB_IPORT_DATAA), tree->get_my_node()->get_string_hpath());
    }
}

TEST(FtkModuleHssiDrTxPllSplit, MovedReadersMustShareOneSource) {
    DRS_FIXTURE t(DRS_GROUP{1});
    ASSERT_NE(t.m, nullptr);
    FTK_TEST_CAPTURE capture;
    // rst_b's DATAB now reads the master's 5800, while rst_a's DATAA reads the PLL lock, so the
    // two readers have different sources.
    t.lent->get()->connect_oterm_to_iterm(t.atom("m"), drs_op(5800), 0, t.atom("rst_b"), DB_IPORT_DATAB, 0);
    const FTK_ITERM_VECTOR readers{t.atom("rst_a")->get_input_term_by_type(DB_IPORT_DATAA, 0),
                                   t.atom("rst_b")->get_input_term_by_type(DB_IPORT_DATAB, 0)};
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->transfer_connections(readers, t.atom("rst_b")->get_output_term_by_type(DB_OPORT_COMBOUT, 0)),
        "All iterms must have the same source");
    // No readers and a null output must go through without failing.
    t.m->transfer_connections(FTK_ITERM_VECTOR{}, nullptr);
}

// Needs a fresh process: the split's settings and dump counter are read and started once.
TEST(FtkModuleHssiDrTxPllSplitFresh, OffsetZeroEightInputCellsAndTheDumpsStartAtOne) {
    DRS_FIXTURE t(DRS_GROUP{31});
    ASSERT_NE(t.m, nullptr);
    // Set after construction but before the first split, so the once-read settings take these
    // values.
    t.f.compile().set_setting("ftk_module_hssi_bonding_master_channel_offset", "0");
    t.f.compile().set_setting("ftk_module_hssi_bonding_max_lcell_inputs", "8");
    t.f.compile().set_on("ftk_module_hssi_dump_netlist");
    t.split();
    // 31 channels, five a PLL: seven masters, the first of each group; the eighth input
    // a setting of 8 asks for is no row of a LUT.
    const DRS_NAMES sources = t.bonded_sources(31);
    EXPECT_EQ(sources[0], "c0");
    EXPECT_EQ(sources[4], "c0");
    EXPECT_EQ(sources[5], "c5");
    EXPECT_EQ(sources[30], "c30");
    EXPECT_EQ(t.and_cells(), (DRS_CELLS{{6u, uint64_t(1) << 63}, {2u, 8u}}));
    int number = 0;
    // The before and after dumps carry ids 1 and 2, each named in the path with its label and id
    // and written to a non-empty file.
    for (const char* label : {"hssi_before_duplicate_bonded_tx_plls", "hssi_after_duplicate_bonded_tx_plls"}) {
        SCOPED_TRACE(label);
        const std::string prefix = std::string("Dumping atom netlist for ") + label + " with id " +
                                   std::to_string(++number) + " to ";
        const std::vector<FTK_TEST_DEBUG_LINE> lines = t.f.capture().debug_lines_containing(prefix);
        ASSERT_EQ(lines.size(), 1u);
        const std::string path = lines[0].text.substr(lines[0].text.find(prefix) + prefix.size());
        EXPECT_NE(path.find(std::string("_") + label + "_" + std::to_string(number) + ".abo"), std::string::npos);
        EXPECT_FALSE(ftk_test_read_file(path).empty());
    }
}

TEST(FtkModuleHssiDrTxPllSplitFresh, ALimitOfOneIsNamedAndTheDefaultSplitsTheGroup) {
    // keep_whole 1: the first split keeps the group whole whatever the limit.
    DRS_FIXTURE t(DRS_GROUP{6, -1, 1});
    ASSERT_NE(t.m, nullptr);
    FTK_TEST_CAPTURE capture;
    t.f.compile().set_setting("ftk_module_hssi_bonding_max_channels_for_cdr_pll", "1");
    t.split();
    // The out-of-range limit is reported once, as message 184055.
    const std::vector<MSG_RECORD> errors = capture.records_with_number(184055);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Setting ftk_module_hssi_bonding_max_channels_for_cdr_pll has the value 1, outside the "
                              "range 2 to 2147483647 that it accepts");
    // Read once: a group kept whole, then one that qualifies, is split at the default five.
    cga_current_interface()->set_bool_data(t.atom("m"), CGA_BOOL_HSSI_TX_CGB_KEEP_BONDED_GROUP, false);
    t.m->collect_hssi_atoms();
    t.m->duplicate_bonded_tx_plls();
    EXPECT_TRUE(capture.internal_errors().empty());
    EXPECT_EQ(capture.records_with_number(184055).size(), 1u);
    EXPECT_EQ(t.bonded_sources(6), (DRS_NAMES{"c1", "c1", "c1", "c1", "c1", "c5"}));
}

TEST(FtkModuleHssiDrTxPllSplitFresh, TheDesignStageSplitsWithTheSettingOnAndCollectsTheCopies) {
    // The master is channel 1 of its group: every block of the group stays in a channel.
    DRS_GROUP group{6, 1};
    group.channels = true;
    // The duplication setting is on and model is true, so the refresh runs the split itself.
    DRS_FIXTURE t(group, {{"ftk_module_hssi_duplicate_bonded_tx_plls", "on"}}, true);
    ASSERT_NE(t.m, nullptr);
    EXPECT_TRUE(t.refreshed);
    EXPECT_EQ(t.bonded_sources(6, 1), (DRS_NAMES{"m", "m", "m", "m", "m", "c5"}));
    const std::string copy = t.src("c5", 4769);
    ASSERT_NE(copy, "pll");
    EXPECT_EQ(t.and_cells(), (DRS_CELLS{{2u, 8u}}));
    // The atoms are collected again after the split: the copies are transceiver atoms.
    bool collected = false;
    // HSSI_ATOM's first is the atom, so the copied PLL must appear among the collected atoms.
    for (const FTK_MODULE_HSSI_DR::HSSI_ATOM& atom : t.m->hssi_atoms()) collected |= atom.first == t.atom(copy);
    EXPECT_TRUE(collected);
    EXPECT_TRUE(t.f.capture().debug_lines_containing("duplicate_bonded_tx_plls not available").empty());
}
