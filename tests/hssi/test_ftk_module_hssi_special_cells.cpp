// Hard-IP and six-pack cluster cells on a TRV44H strip: which channels, PLLs and pins a
// hard IP gathers, and which bonded channels a master CGB's six-pack holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip_env.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

using SC_STRINGS = std::vector<std::string>;

// Casts a raw port number to the input-port enum with no range check, so the tests can pass
// numbers such as 5721 or 4141 + k wherever an input port is required.
constexpr DB_INPUT_PORT_TYPE sct_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE sct_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// Hard IPs "hip_cvp" (configuration over PCIe), "hip_off" and "hip_other" (other values
// of the mode), reset by a pin, by logic and not at all.
DESIGN* sct_design() {
    // The atoms are found again by name through ftk_test_env_atom in hip_cell and in the CVP test,
    // so these names must match the strings those tests pass.
    DESIGN_BUILDER b("sc", DEV_FAMILY_TORVIK);
    // The number is the value each atom gets for the CVP-mode enum; the CVP test expects only the
    // atom set to 1 to gain the CVP requirement.
    const std::pair<const char*, int> hips[] = {{"hip_cvp", 1}, {"hip_off", 0}, {"hip_other", 2}};
    for (const auto& [name, mode] : hips)
        b.set_enum(b.add_atom(CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP, name), CGA_ENUM_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE, mode);
    ftk_test_add_input_pin(b, "rst_pin");
    // Only hip_cvp's port 5721 is driven by the pin's input buffer; hip_off's is driven by logic
    // and hip_other's is left unconnected, which gives the three reset cases.
    b.connect(b.atom("rst_pin~input"), DB_OPORT_BUFFER_OUT, b.atom("hip_cvp"), sct_ip(5721));
    b.connect(b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "rst_logic"), DB_OPORT_COMBOUT, b.atom("hip_off"), sct_ip(5721));
    return b.take();
}

struct SC_FIXTURE : FTK_TEST_HSSI_STRIP_ENV {
    // m is the module that refresh() returns, and every test checks it for null before use; table
    // is the symbol table that is current once refresh has run.
    SC_FIXTURE() : FTK_TEST_HSSI_STRIP_ENV(-1, sct_design()) {
        m = refresh();
        table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    }
    // Port numbers go through the module's symbol table to become the FPP symbols that links
    // carry.
    FPP_SYMBOL ip(int port) const { return table->lookup(sct_ip(port)); }
    FPP_SYMBOL op(int port) const { return table->lookup(sct_op(port)); }
    FPP_CELL* add(FPP_SYMBOL type, const std::string& name, FPP_CELL* parent = nullptr) {
        return ftk_test_add_cell(f.design(), type.cname(), name, parent);
    }
    FPP_CELL* leaf(DEV_ELEMENT_ENUM element, const std::string& name, FPP_CELL* parent = nullptr) {
        return add(m->dev_element_enum_to_symbol(element), name, parent);
    }
    // Each call creates a new link, so linking the same pair twice leaves two parallel links.
    void link(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port) {
        FPP_LINK::create(src, src_port, dst, dst_port, {});
    }
    // Duplex channel "tx<n>" with "cgb<n>" and "rx<n>", with their PLD interfaces.
    FPP_CELL* channel(const std::string& n, FPP_CELL* parent = nullptr) {
        FPP_CELL* tx = add(m->HSSI_TX_CHANNEL_CLUSTER, "tx" + n, parent);
        FPP_CELL* rx = add(m->HSSI_RX_CHANNEL_CLUSTER, "rx" + n);
        leaf(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, "txpld" + n, tx);
        leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgb" + n, tx);
        leaf(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, "rxpld" + n, rx);
        // The duplex link from tx to rx is the only thing tying the receive cluster to its
        // transmit cluster.
        link(tx, m->OPORT_TX_DUPLEX_OUT, rx, m->IPORT_RX_DUPLEX_IN);
        return tx;
    }
    void bond(const std::string& master, const std::string& slave) {
        // The master CGB's port 5800 feeds the slave CGB's port 4774; both CGBs must already
        // exist, because cell() returns nullptr for an unknown name.
        link(cell("cgb" + master), op(5800), cell("cgb" + slave), ip(4774));
    }
    // An LC PLL "lc_<n>", or a CDR PLL "cdr_<n>" in the multiplexer cluster "mux_<n>",
    // clocking "cgb<n>".
    FPP_CELL* pll(const std::string& n, bool lc, FPP_CELL* mux_parent = nullptr) {
        // The LC branch returns the PLL itself, while the CDR branch returns the multiplexer
        // cluster, which is the name the cluster expectations list (mux_m, mux_a).
        if (lc) {
            FPP_CELL* lc_pll = leaf(DEV_ELEMENT_LC_PLL, "lc_" + n);
            link(lc_pll, op(6981), cell("cgb" + n), ip(4769));
            return lc_pll;
        }
        FPP_CELL* mux = add(m->CDR_PLL_MUX_CLUSTER, "mux_" + n, mux_parent);
        link(leaf(DEV_ELEMENT_CDR_PLL, "cdr_" + n, mux), table->lookup(DB_OPORT_CLKCDR), cell("cgb" + n), ip(4769));
        return mux;
    }
    FPP_CELL* hip_cell(const char* atom_name) {
        const CDB_ATOM_NODE* atom = ftk_test_env_atom(FITCC_ENV::get_env(), atom_name);
        // Reuses the cell that already carries the atom's id as payload, so hip() and the CVP test
        // can ask for the same hard IP more than once and get one cell.
        if (FPP_CELL* existing = f.design()->get_cell_by_payload(atom->get_id())) return existing;
        FPP_CELL* hip = leaf(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, atom_name);
        hip->set_payload(atom->get_id());
        return hip;
    }
    // The hard IP over lanes "<tag>0".. of `rx` receive and `tx` transmit channels, bonded
    // by the master channel "<tag>m" clocked by its PLL; lane 0 has a PLL of its own.
    FPP_CELL* hip(const char* atom_name, const std::string& tag, int rx, int tx, bool lc) {
        // Order matters: the master channel must exist before pll() and bond() look up cgb<tag>m
        // by name. Example: tag "a", rx = tx = 2 builds am, a0 and a1, plus lc_am; rxpld a0 and a1
        // feed ports 4141 and 4142, and ports 5264 and 5265 feed txpld a0 and a1.
        FPP_CELL* hip = hip_cell(atom_name);
        channel(tag + "m");
        pll(tag + "m", lc);
        // Lanes run to the larger count, so rx = 4, tx = 0 still builds and bonds four lanes, but
        // only their receive links reach the hard IP.
        for (int k = 0; k < std::max(rx, tx); ++k) {
            const std::string n = tag + std::to_string(k);
            channel(n);
            bond(tag + "m", n);
            if (k < rx) link(cell("rxpld" + n), op(5827), hip, ip(4141 + k));
            if (k < tx) link(hip, op(5264 + k), cell("txpld" + n), ip(4851));
        }
        // Added after the loop because it needs cgb<tag>0; with no lanes there is no lane-0 PLL.
        if (std::max(rx, tx) > 0) pll(tag + "0", true);
        return hip;
    }
    FPP_CELL* cell(const std::string& name) const {
        // A linear scan over cells of every type that returns the first name match, or nullptr
        // when none matches.
        for (FPP_CELL* c : f.design()->get_cells(FPP_NULL))
            if (c->name() == name) return c;
        return nullptr;
    }
    // One string per cell of the type, "name: child child …" in child order, so a single
    // comparison checks membership and order together.
    SC_STRINGS clusters(FPP_SYMBOL type) const {
        SC_STRINGS out;
        for (FPP_CELL* c : f.design()->get_cells(type)) {
            std::string text = c->name() + ":";
            for (FPP_CELL* child : c->children()) text += " " + child->name();
            out.push_back(text);
        }
        return out;
    }
    FTK_MODULE_HSSI* m = nullptr;
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = nullptr;
};

// Example: ("rx", 3) gives " rx0 rx1 rx2", and a count of 0 gives an empty string; the leading
// spaces match the format of clusters().
std::string sct_lanes(const char* side, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += std::string(" ") + side + std::to_string(k);
    return text;
}

}  // namespace

TEST(FtkModuleHssiSpecialCells, HardIpClusterByLaneCountHoldsItsLanesAndTheirPll) {
    struct CASE {
        int lanes;
        bool lc;
        const char* cluster;
        const char* tail;  // what follows the lanes
        const char* mux_parent;
    };
    // x1 takes its own lane's PLL, the wider ones the master's; x8 also takes the master
    // channel with its receiver, which holds a CDR PLL's multiplexer cluster.
    const CASE cases[] = {
        {1, true, "HSSI_PCIE_HIP_X1_CLUSTER", " lc_0", nullptr},
        {2, true, "HSSI_PCIE_HIP_X2_CLUSTER", " lc_m", nullptr},
        {4, false, "HSSI_PCIE_HIP_X4_CLUSTER", " mux_m", "HSSI_PCIE_HIP_X4_CLUSTER_0"},
        {8, true, "HSSI_PCIE_HIP_X8_CLUSTER", " txm rxm lc_m", nullptr},
        {8, false, "HSSI_PCIE_HIP_X8_CLUSTER", " txm rxm", "rxm"},
    };
    // Each case gets a fresh fixture, so the one hard IP's cluster is numbered _0 each time.
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.cluster) + (c.lc ? " LC" : " CDR"));
        SC_FIXTURE t;
        ASSERT_NE(t.m, nullptr);
        // With an empty tag the lanes are named 0, 1, …, the master is m and the lane-0 PLL is
        // lc_0; only the x1 case expects lc_0 in its cluster.
        t.hip("hip_off", "", c.lanes, c.lanes, c.lc);
        ASSERT_TRUE(t.m->create_special_cells_for_pcie_hip());
        const std::string name = std::string(c.cluster) + "_0";
        EXPECT_EQ(t.clusters(FPP_SYMBOL::get_or_create(c.cluster)),
                  SC_STRINGS{name + ": hip_off" + sct_lanes("rx", c.lanes) + sct_lanes("tx", c.lanes) + c.tail});
        if (c.mux_parent != nullptr) {
            // Only the CDR cases check where mux_m ends up: in the x4 cluster itself, or for x8
            // left inside the master's receiver rxm.
            EXPECT_EQ(t.cell("mux_m")->parent()->name(), c.mux_parent);
        }
        EXPECT_TRUE(t.f.capture().internal_errors().empty());
    }
}

TEST(FtkModuleHssiSpecialCells, HardIpIndexesFollowTheirNamesNotTheDesignsCellOrder) {
    SC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    t.f.compile().capture().enable_debug("FTK", 2);
    // A non-HIP leaf is added first, so the design's cell order starts with something that gets no
    // cluster.
    t.leaf(DEV_ELEMENT_HSSI_PMA_TX_SER, "not_a_hip");
    // hip_other is built before hip_off, yet the expectations give it index 1 and hip_off index 0.
    t.hip("hip_other", "b", 1, 1, true);
    t.hip("hip_off", "a", 2, 2, true);
    ASSERT_TRUE(t.m->create_special_cells_for_pcie_hip());
    EXPECT_EQ(t.clusters(t.m->HSSI_PCIE_HIP_X1_CLUSTER), SC_STRINGS{"HSSI_PCIE_HIP_X1_CLUSTER_1: hip_other rxb0 txb0 lc_b0"});
    EXPECT_EQ(t.clusters(t.m->HSSI_PCIE_HIP_X2_CLUSTER),
              SC_STRINGS{"HSSI_PCIE_HIP_X2_CLUSTER_0: hip_off rxa0 rxa1 txa0 txa1 lc_am"});
    // Relies on the FTK debug level enabled above; exactly one matching line is expected.
    EXPECT_EQ(t.f.compile().capture().debug_lines_containing("Created HSSI_PCIE_HIP_X2_CLUSTER cluster for HIP hip_off").size(),
              1u);
    // Nothing else of the design becomes a hard-IP or six-pack cluster.
    EXPECT_TRUE(t.clusters(t.m->HSSI_PCIE_HIP_X4_CLUSTER).empty());
    EXPECT_TRUE(t.clusters(t.m->HSSI_SIX_PACK_CLUSTER).empty());
}

TEST(FtkModuleHssiSpecialCells, HardIpLaneCountsOutsideTheWidthsAreInternalErrors) {
    struct CASE {
        int rx;
        int tx;
        const char* error;
    };
    const char* unexpected = "Unexpected number of RX/TX connected to HIP, must be either 1/2/4/8";
    // Unequal counts report both numbers; equal counts outside 1, 2, 4 and 8, including 0, get the
    // generic message.
    const CASE cases[] = {
        {1, 2, "Different number of RX (1) and TX (2) connected to HIP"},
        {4, 0, "Different number of RX (4) and TX (0) connected to HIP"},
        {3, 3, unexpected},
        {6, 6, unexpected},
        {0, 0, unexpected},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.rx) + " RX, " + std::to_string(c.tx) + " TX");
        SC_FIXTURE t;
        ASSERT_NE(t.m, nullptr);
        FPP_CELL* hip = t.hip("hip_off", "", c.rx, c.tx, true);
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_pcie_hip_cluster_cell(hip, 0), c.error);
    }
    // A fresh fixture, so the type check runs on a design holding only the LC PLL cell.
    SC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_pcie_hip_cluster_cell(t.leaf(DEV_ELEMENT_LC_PLL, "lc"), 0),
                              "cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP)");
}

TEST(FtkModuleHssiSpecialCells, CvpRequirementAndHardResetLinkFollowTheHipAtom) {
    SC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    const CDB_ATOM_NODE* pad = ftk_test_env_atom(FITCC_ENV::get_env(), "rst_pin");
    FPP_CELL* pad_cell = t.f.design()->get_cell_by_payload(pad->get_id());
    // The reset link starts from the pad's cell, found by the pin atom's id; when none exists, an
    // IO_PAD cell tagged with that id is made so the lookup succeeds.
    if (pad_cell == nullptr) {
        pad_cell = t.add(t.m->IO_PAD, "rst_pin");
        pad_cell->set_payload(pad->get_id());
    }
    struct CASE {
        const char* hip;
        bool cvp;
        bool reset_link;
    };
    // Only mode 1 asks for CVP; only a pin's input buffer links the reset.
    for (const CASE& c : {CASE{"hip_cvp", true, true}, CASE{"hip_off", false, false}, CASE{"hip_other", false, false}}) {
        SCOPED_TRACE(c.hip);
        FPP_CELL* hip = t.hip_cell(c.hip);
        // Both calls return true whether or not they add anything; the effect is checked on the
        // cell afterwards.
        EXPECT_TRUE(t.m->add_cvp_requirement_to_pcie_hip(hip));
        EXPECT_TRUE(t.m->add_pcie_hip_hard_reset_link(hip));
        EXPECT_EQ(hip->has_requirement(t.m->CVP_HIP), c.cvp);
        if (c.cvp) {
            // The CVP requirement carries FPP_NULL as its value.
            EXPECT_EQ(hip->requirement(t.m->CVP_HIP).value(), FPP_NULL);
        }
        EXPECT_EQ(FPP_LINK::exists(pad_cell, hip, t.m->OPORT_HIPHARDRESET, t.ip(5721)), c.reset_link);
        EXPECT_EQ(hip->links().size(), c.reset_link ? 1u : 0u);
    }

    // A HIP cell without its atom, and a pin whose pad has no I/O pad cell.
    FPP_CELL* bare = t.leaf(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, "bare");
    FTK_EXPECT_INTERNAL_ERROR(t.m->add_cvp_requirement_to_pcie_hip(bare),
                              "pcie_hip_atom != 0 && pcie_hip_atom->is_hssi_gen3_pcie_hip()");
    FTK_EXPECT_INTERNAL_ERROR(t.m->add_pcie_hip_hard_reset_link(bare),
                              "pcie_hip_atom != 0 && pcie_hip_atom->is_hssi_gen3_pcie_hip()");
    // Clearing the pad's payload means hip_cvp's reset pin no longer resolves to an IO_PAD cell.
    pad_cell->set_payload(FPP_UNUSED_CELL_PAYLOAD);
    FTK_EXPECT_INTERNAL_ERROR(t.m->add_pcie_hip_hard_reset_link(t.hip_cell("hip_cvp")),
                              "pad_cell != 0 && pad_cell->type() == IO_PAD");
}

TEST(FtkModuleHssiSpecialCells, SixPackPerMasterOfOneToSixChannels) {
    struct CASE {
        int slaves;
        bool six_pack;
    };
    // A master of seven or none makes no cell and leaves the count; the next one is _0.
    for (const CASE& c : {CASE{1, true}, CASE{6, true}, CASE{7, false}, CASE{0, false}}) {
        SCOPED_TRACE(std::to_string(c.slaves) + " channels");
        SC_FIXTURE t;
        ASSERT_NE(t.m, nullptr);
        t.channel("m");
        // A CDR PLL, so its multiplexer cluster mux_m joins the master's six-pack; the master's
        // own txm and rxm never appear in it.
        t.pll("m", false);
        std::string members;
        for (int k = 0; k < c.slaves; ++k) {
            t.channel("s" + std::to_string(k));
            t.bond("m", "s" + std::to_string(k));
            members += " txs" + std::to_string(k) + " rxs" + std::to_string(k);
        }
        // The second master "n" has no PLL; its cluster is _0 or _1, which shows whether the first
        // master used up an index.
        t.channel("n");
        t.channel("n0");
        t.bond("n", "n0");
        ASSERT_TRUE(t.m->create_special_cells_for_xn_restrictions());
        SC_STRINGS expected;
        if (c.six_pack) expected.push_back("HSSI_SIX_PACK_CLUSTER_0:" + members + " mux_m");
        expected.push_back(std::string("HSSI_SIX_PACK_CLUSTER_") + (c.six_pack ? "1" : "0") + ": txn0 rxn0");
        EXPECT_EQ(t.clusters(t.m->HSSI_SIX_PACK_CLUSTER), expected);
        EXPECT_TRUE(t.f.capture().internal_errors().empty());
    }
}

TEST(FtkModuleHssiSpecialCells, SixPackLeavesCellsThatAlreadyHaveAParent) {
    SC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    t.f.compile().capture().enable_debug("FTK", 2);
    // Clusters made in advance, so some channels already have a parent before the six-packs are
    // built.
    FPP_CELL* x1 = t.add(t.m->HSSI_PCIE_HIP_X1_CLUSTER, "x1");
    FPP_CELL* x2 = t.add(t.m->HSSI_PCIE_HIP_X2_CLUSTER, "x2");
    FPP_CELL* other = t.add(t.m->HSSI_PCIE_HIP_X1_CLUSTER, "other");

    // Master "a" reaches "s0" twice and "s1", which sits in a x1 hard IP; s0's receiver
    // is held elsewhere and a's multiplexer cluster sits in a's receiver.
    t.channel("a");
    t.pll("a", false, t.cell("rxa"));
    for (const char* s : {"s0", "s1"}) t.channel(s);
    t.bond("a", "s0");
    // The duplicate bond still puts txs0 in the cluster only once.
    t.bond("a", "s0");
    t.bond("a", "s1");
    x1->add_child(t.cell("txs1"));
    other->add_child(t.cell("rxs0"));
    // Master "b" in a x1 hard IP is still considered; "c" in a x2 one is not.
    t.channel("b", x1);
    t.channel("b0");
    t.bond("b", "b0");
    t.channel("c", x2);
    t.channel("c0");
    t.bond("c", "c0");
    // A master in a PLL channel, and one whose slave CGB sits in a PLL channel, make none.
    FPP_CELL* pll_channel = t.add(t.m->LC_PLL_CHANNEL_CLUSTER, "pll_channel");
    // There is no txd cluster; cgbd lives directly in the PLL channel, and bond("d", "d0") finds
    // it by name.
    t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgbd", pll_channel);
    t.channel("d0");
    t.bond("d", "d0");
    t.channel("e");
    FPP_CELL* cdr_channel = t.add(t.m->CDR_PLL_CHANNEL_CLUSTER, "cdr_channel");
    // cgbe0 is created at top level and then moved into the CDR PLL channel; there is no txe0.
    cdr_channel->add_child(t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgbe0"));
    t.bond("e", "e0");

    ASSERT_TRUE(t.m->create_special_cells_for_xn_restrictions());
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_EQ(t.clusters(t.m->HSSI_SIX_PACK_CLUSTER),
              (SC_STRINGS{"HSSI_SIX_PACK_CLUSTER_0: txs0", "HSSI_SIX_PACK_CLUSTER_1: txb0 rxb0"}));
    EXPECT_EQ(t.cell("txs1")->parent(), x1);
    EXPECT_EQ(t.cell("rxs0")->parent(), other);
    EXPECT_EQ(t.cell("mux_a")->parent(), t.cell("rxa"));
    for (const char* line : {"txs1 stays in x1, not added to HSSI_SIX_PACK_CLUSTER_0",
                             "rxs0 stays in other, not added to HSSI_SIX_PACK_CLUSTER_0",
                             "mux_a stays in rxa, not added to HSSI_SIX_PACK_CLUSTER_0"})
        EXPECT_EQ(t.f.compile().capture().debug_lines_containing(line).size(), 1u) << line;

    // A CGB reached through the bonding output must be in a transmit channel.
    FPP_CELL* f = t.add(t.m->HSSI_TX_CHANNEL_CLUSTER, "txf");
    t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgbf", f);
    t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgbf0");
    t.bond("f", "f0");
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_special_cells_for_xn_restrictions(), "cluster_cell != NULL");
}
