// The Torvik transceiver module's texts for its cells and its answers to the placer's
// failure callbacks, on hand-made cells of a TRV44H strip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cut/cut_enums.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_hssi_strip_env.h"
#include "tests/support/ftk_test_io_device.h"

namespace {

// Casts a raw port number to the input-port enum with no check that it names a real port; ip()
// below passes the result to the symbol table to get the link port symbol.
constexpr DB_INPUT_PORT_TYPE ect_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE ect_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// Two logic cells, one inside "u_p" and one at the top.
DESIGN* ect_design() {
    // The design only needs cells with hierarchical names: "u_p|inner" sits under "u_p" and
    // "outer" at the top. A partition on "u_p" therefore splits the design's cells between a
    // partition and the top, while one on "u_q" holds none of them.
    DESIGN_BUILDER b("ec", DEV_FAMILY_TORVIK);
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "u_p|inner");
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "outer");
    return b.take();
}

// Builds a strip environment around the two-cell design. Every helper creates bare placer cells in
// that environment's design, so no atoms back the channels, pads or PLLs made here.
struct EC_FIXTURE : FTK_TEST_HSSI_STRIP_ENV {
    // `partitions`: the compile's partition setting, none when null.
    explicit EC_FIXTURE(const char* partitions = nullptr) : FTK_TEST_HSSI_STRIP_ENV(-1, ect_design()) {
        // The setting goes in before refresh(), so the module and symbol table fetched next are
        // built after it is in place. The partition test builds one fixture per case for this
        // reason.
        if (partitions != nullptr) f.compile().set_setting("fitcc_design_partitions", partitions);
        m = refresh();
        // Fetched after refresh(), so the table is the one that belongs to the module just
        // returned.
        table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    }
    // Both lookups share one table, so a link made from op(5800) to ip(4774) uses the same port
    // symbols the module expects on its cells.
    FPP_SYMBOL ip(int port) const { return table->lookup(ect_ip(port)); }
    FPP_SYMBOL op(int port) const { return table->lookup(ect_op(port)); }
    // A null parent makes a top-level cell; otherwise the new cell is a child of parent.
    FPP_CELL* add(FPP_SYMBOL type, const std::string& name, FPP_CELL* parent = nullptr) {
        return ftk_test_add_cell(f.design(), type.cname(), name, parent);
    }
    // The cell's type is the table's symbol for the device element, which is also what
    // user_type_description receives for a transceiver block.
    FPP_CELL* leaf(DEV_ELEMENT_ENUM element, const std::string& name, FPP_CELL* parent = nullptr) {
        return add(table->lookup(element), name, parent);
    }
    // A channel cluster of the type with the pads named (a "-" first marks a negative pad).
    FPP_CELL* channel(FPP_SYMBOL type, const std::string& name, const std::vector<std::string>& pads,
                      FPP_CELL* parent = nullptr) {
        // Each pad gets its own IO_CLUSTER child named pad plus "~io", and the pad cell sits
        // inside it. An empty list leaves a channel with no pads, like the padless x8 transmitter.
        FPP_CELL* channel_cell = add(type, name, parent);
        for (const std::string& pad : pads) {
            // For {"-rx_n", "rx_p"}: "-rx_n" becomes pad cell "rx_n" with a NEGATIVE_PAD
            // requirement, and "rx_p" stays plain. The description test expects "for I/O rx_p", so
            // the text names the pad without the requirement.
            const bool negative = pad[0] == '-';
            FPP_CELL* io = add(FPP_SYMBOL::get_or_create("IO_CLUSTER"), pad + "~io", channel_cell);
            FPP_CELL* pad_cell = add(m->IO_PAD, negative ? pad.substr(1) : pad, io);
            if (negative)
                pad_cell->add_requirement(FPP_REQUIREMENT(FPP_SYMBOL::get_or_create("NEGATIVE_PAD"), FPP_NULL, 1, 0));
        }
        return channel_cell;
    }
    // A channel-PLL multiplexer cluster around CDR PLL `cdr`, clocking `cgb` when given.
    FPP_CELL* cdr_mux(const std::string& name, const std::string& cdr, FPP_CELL* cgb = nullptr) {
        // The mux is always created at the top level, and the CDR PLL is its only child unless a
        // test adds another one.
        FPP_CELL* mux = add(m->CDR_PLL_MUX_CLUSTER, name);
        leaf(DEV_ELEMENT_CDR_PLL, cdr, mux);
        // The link runs from the mux's CLKCDR output to input 4769 of the given block. With it,
        // the PLL is described as "(CMU)"; without it, as "(CDR)". Compare cdr_cmu and cdr_rx in
        // the cell-text test.
        if (cgb != nullptr) FPP_LINK::create(mux, table->lookup(DB_OPORT_CLKCDR), cgb, ip(4769), {});
        return mux;
    }
    FPP_LOCATION* location_of(DEV_ELEMENT_ENUM element, int index) const {
        // The element index maps to a global id through the die's place info, and the device
        // location carrying that id as its payload is returned. Callers assert the result is not
        // null.
        const DEV_GLOBAL_ID gid = die()->get_place_info()->get_global_id(element, index);
        return f.device()->location_by_payload(static_cast<int64_t>(gid));
    }
    // Posts what a callback returned and gives its record; false when it returned null.
    bool post(MSG_POST* message, MSG_RECORD* record) {
        // A null return from a callback means the module chose to say nothing, so nothing is
        // posted and false comes back.
        if (message == nullptr) return false;
        // Counting the records before and after the post checks that exactly one record appeared.
        // Zero or several new records also give false, and *record is then left as it was.
        const size_t before = f.capture().records().size();
        message->post();
        const std::vector<MSG_RECORD> records = f.capture().records();
        if (records.size() != before + 1) return false;
        *record = records.back();
        return true;
    }
    FTK_MODULE_HSSI* m = nullptr;
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = nullptr;
};

// Formats each sub-message as "number text". For a placed PLL this gives "178011 <user name> cdr0
// was placed into device location <location>".
std::vector<std::string> ect_sub_texts(const MSG_RECORD& record) {
    std::vector<std::string> texts;
    for (const MSG_RECORD& sub : record.sub_messages) texts.push_back(std::to_string(sub.number) + " " + sub.text);
    return texts;
}

}  // namespace

// Known types return true and overwrite the text. Unknown types return false and must leave it
// alone, which the "unchanged" seed detects.
TEST(FtkModuleHssiErrorcalls, TypeTextsFromTheTableThenTheElementsUserName) {
    EC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    struct CASE {
        FPP_SYMBOL type;
        bool known;
        std::string text;
    };
    std::string cdr_user_name;
    // The expected text comes from the device's own user name for the element, so the test does
    // not depend on how the strip spells it.
    ASSERT_TRUE(ftk_hssi_get_user_name(&cdr_user_name, DEV_ELEMENT_CDR_PLL));
    const CASE cases[] = {
        {t.m->HSSI_TX_CHANNEL_CLUSTER, true, "Transmitter channel"},
        {t.m->HSSI_RX_CHANNEL_CLUSTER, true, "Receiver channel"},
        {t.m->HSSI_TX_ATT_CHANNEL_CLUSTER, true, "ATT Transmitter channel"},
        {t.m->HSSI_RX_ATT_CHANNEL_CLUSTER, true, "ATT Receiver channel"},
        {t.m->HSSI_SIX_PACK_CLUSTER, true, "Bonded channel group"},
        {t.m->CDR_PLL_MUX_CLUSTER, true, "Channel PLL"},
        {t.m->CDR_PLL_CHANNEL_CLUSTER, true, "Channel PLL"},
        {t.m->HSSI_PCIE_HIP_X1_CLUSTER, true, "PCI Express HIP (in x1 mode)"},
        {t.m->HSSI_PCIE_HIP_X2_CLUSTER, true, "PCI Express HIP (in x2 mode)"},
        {t.m->HSSI_PCIE_HIP_X4_CLUSTER, true, "PCI Express HIP (in x4 mode)"},
        {t.m->HSSI_PCIE_HIP_X8_CLUSTER, true, "PCI Express HIP (in x8 mode)"},
        {t.table->lookup(static_cast<DEV_ELEMENT_ENUM>(1058)), true, "HSSI SNMM Interface"},
        // A transceiver block goes by the device's user name of its element.
        {t.table->lookup(DEV_ELEMENT_CDR_PLL), true, cdr_user_name},
        {t.m->LC_PLL_CHANNEL_CLUSTER, false, "unchanged"},
        {t.m->HSSI_REFCLK_CLUSTER, false, "unchanged"},
        {t.m->IO_CLUSTER, false, "unchanged"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.type.cname());
        // Reseeded for every case, so a type that wrongly writes text cannot affect the next
        // check.
        std::string text = "unchanged";
        EXPECT_EQ(t.m->user_type_description(c.type, text), c.known);
        EXPECT_EQ(text, c.text);
    }
}

TEST(FtkModuleHssiErrorcalls, CellTextsNameThePadPllMasterDividerOrHardIp) {
    EC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    // Only the positive pad, rx_p, shows up in the expected description.
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", {"-rx_n", "rx_p"});
    FPP_CELL* att = t.channel(t.m->HSSI_TX_ATT_CHANNEL_CLUSTER, "att0", {"att_p"});
    // A transmitter of an x8 hard IP has no pads of its own.
    FPP_CELL* hip8 = t.add(t.m->HSSI_PCIE_HIP_X8_CLUSTER, "hip8");
    t.leaf(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, "pcie8", hip8);
    // Without pads the description falls back to the cell's own name: "Transmitter channel
    // tx_lane".
    FPP_CELL* padless = t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx_lane", {}, hip8);
    // A bonded group: its first transmitter's CGB is clocked by master CGB "cgb_master".
    FPP_CELL* six = t.add(t.m->HSSI_SIX_PACK_CLUSTER, "six");
    FPP_CELL* tx = t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx0", {"tx_p"}, six);
    FPP_CELL* slave = t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgb0", tx);
    FPP_CELL* master = t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgb_master");
    // The bonded group's text finds its master through this link, from the first transmitter's
    // clock block cgb0 back to cgb_master. The malformed-cluster test shows that a group whose
    // transmitter lacks that block is an internal error.
    FPP_LINK::create(master, t.op(5800), slave, t.ip(4774), {});
    // Linked to a clock block, so it reads as CMU; mux_cdr on the next line has no link and reads
    // as CDR.
    FPP_CELL* cmu = t.cdr_mux("mux_cmu", "cdr_cmu", slave);
    FPP_CELL* cdr = t.cdr_mux("mux_cdr", "cdr_rx");
    FPP_CELL* hip4 = t.add(t.m->HSSI_PCIE_HIP_X4_CLUSTER, "hip4");
    t.leaf(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, "pcie4", hip4);
    // A cluster type with no text of its own is described by its type name followed by the cell
    // name.
    FPP_CELL* lc_channel = t.add(t.m->LC_PLL_CHANNEL_CLUSTER, "lcc");

    const std::pair<FPP_CELL*, const char*> cases[] = {
        {rx, "Receiver channel for I/O rx_p"},
        {att, "ATT Transmitter channel for I/O att_p"},
        {tx, "Transmitter channel for I/O tx_p"},
        {padless, "Transmitter channel tx_lane"},
        {cmu, "Channel PLL (CMU) cdr_cmu"},
        {cdr, "Channel PLL (CDR) cdr_rx"},
        {six, "Bonded channel group with Central Clock Divider cgb_master"},
        {hip4, "PCI Express HIP (in x4 mode) pcie4"},
        {hip8, "PCI Express HIP (in x8 mode) pcie8"},
        {lc_channel, "LC_PLL_CHANNEL_CLUSTER lcc"},
    };
    for (const auto& [cell, text] : cases) {
        SCOPED_TRACE(cell->name());
        // The hard IP clusters are described by the name of their single PCIe leaf, pcie4 or
        // pcie8, not by the cluster's name.
        EXPECT_EQ(t.m->user_cell_description(cell), text);
    }
}

TEST(FtkModuleHssiErrorcalls, CellTextsOfMalformedClustersAreInternalErrors) {
    EC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    // A second PLL in the same mux breaks the one-PLL rule that the description asserts.
    FPP_CELL* two_plls = t.cdr_mux("mux2", "cdr_a");
    t.leaf(DEV_ELEMENT_CDR_PLL, "cdr_b", two_plls);
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_cell_description(two_plls), "cdr_pll_cells.size() == 1");
    // A group with no transmitter channel fails before any master lookup is tried.
    FPP_CELL* empty_six = t.add(t.m->HSSI_SIX_PACK_CLUSTER, "six_empty");
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_cell_description(empty_six), "tx_channel_cells.size() > 0");
    // Here the transmitter exists but holds no clock block, so the slave lookup comes back null.
    FPP_CELL* six = t.add(t.m->HSSI_SIX_PACK_CLUSTER, "six_no_cgb");
    t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx_no_cgb", {"p"}, six);
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_cell_description(six), "slave_cgb_cell != NULL");
    // A hard IP cluster with no PCIe leaf breaks the exactly-one check.
    FPP_CELL* hip = t.add(t.m->HSSI_PCIE_HIP_X1_CLUSTER, "hip_none");
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_cell_description(hip), "pcie_hip_cells.size() == 1");
}

TEST(FtkModuleHssiErrorcalls, LinkFailuresByKindAndCode) {
    EC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FPP_CELL* tx = t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx0", {"tx_p"});
    FPP_CELL* cgb = t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgb0", tx);
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", {"rx_p"});
    FPP_CELL* other_rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx1", {"rx1_p"});
    FPP_CELL* mux = t.cdr_mux("mux0", "cdr0", cgb);
    FPP_CELL* refclk = t.channel(t.m->HSSI_REFCLK_CLUSTER, "ref", {"ref_p"});
    FPP_CELL* cdr = mux->children().front();
    // Placing the PLL makes the module add a sub-message saying where it was placed. cdr_placed is
    // that expected text, reused by every PLL-related case.
    FPP_LOCATION* cdr_location = t.location_of(DEV_ELEMENT_CDR_PLL, 0);
    ASSERT_NE(cdr_location, nullptr);
    FPP_PLACE_ERRORS errors;
    ASSERT_TRUE(fpp_place_cell_at(cdr, cdr_location, &errors));
    std::string cdr_user_name;
    ASSERT_TRUE(ftk_hssi_get_user_name(&cdr_user_name, DEV_ELEMENT_CDR_PLL));
    const std::string cdr_placed = "178011 " + cdr_user_name + " cdr0 was placed into device location " +
                                   cdr_location->name();

    const FPP_LINK tx_pll(mux, t.table->lookup(DB_OPORT_CLKCDR), tx, t.ip(4769), {});
    const FPP_LINK reference(refclk, t.table->lookup(DB_OPORT_REFCLKOUT), mux, t.ip(4698), {});
    const FPP_LINK duplex(tx, t.m->OPORT_TX_DUPLEX_OUT, rx, t.m->IPORT_RX_DUPLEX_IN, {});
    const FPP_LINK bonding(cgb, t.op(5800), tx, t.ip(4774), {});
    // With both ends null, the message names only the failing cell and uses the single-cell number
    // 178005. cp_pair, with both ends set, gets the two-cell number 178006.
    const FPP_LINK cp_self(nullptr, t.m->OPORT_CP_BONDING, nullptr, t.m->IPORT_CP_BONDING, {});
    const FPP_LINK cp_pair(rx, t.m->OPORT_CP_BONDING, other_rx, t.m->IPORT_CP_BONDING, {});
    // IO_PAD ports belong to none of the link kinds handled here, so no text is produced even for
    // code 3.
    const FPP_LINK unrelated(tx, t.m->IO_PAD, rx, t.m->IO_PAD, {});
    struct CASE {
        const char* name;
        const FPP_LINK* link;
        FPP_CELL* failing;
        int code;
        // Each kind of link gives no message for code 2. The reference link with code 5 gives none
        // either, but it is the only case that sets handled.
        unsigned number;  // 0: no message
        std::string text;
        std::vector<std::string> subs;
        bool handled;
    };
    const CASE cases[] = {
        {"tx pll no path", &tx_pll, tx, 3, 178001,
         "Could not find x1 clock line from Channel PLL (CMU) cdr0 to Transmitter channel for I/O tx_p", {cdr_placed},
         false},
        {"tx pll outside region", &tx_pll, tx, 4, 178001,
         "Could not find x1 clock line from Channel PLL (CMU) cdr0 to Transmitter channel for I/O tx_p", {cdr_placed},
         false},
        {"tx pll over capacity", &tx_pll, tx, 2, 0, "", {}, false},
        {"reference congested", &reference, mux, 1, 178002,
         "Could not find reference clock network from HSSI_REFCLK_CLUSTER ref to Channel PLL (CMU) cdr0", {cdr_placed},
         false},
        {"reference invalid port", &reference, mux, 5, 0, "", {}, true},
        {"reference over capacity", &reference, mux, 2, 0, "", {}, false},
        {"duplex no path", &duplex, rx, 3, 178003,
         "Could not find duplex location to place duplex channel consisting of Transmitter channel for I/O tx_p and "
         "Receiver channel for I/O rx_p",
         {}, false},
        {"duplex invalid port", &duplex, rx, 5, 0, "", {}, false},
        {"bonding clock congested", &bonding, tx, 1, 178004,
         "Could not find location for Transmitter channel for I/O tx_p that enable routing of bonding clock lines", {},
         false},
        {"bonding clock code 6", &bonding, tx, 6, 178004,
         "Could not find location for Transmitter channel for I/O tx_p that enable routing of bonding clock lines", {},
         false},
        {"bonding clock over capacity", &bonding, tx, 2, 0, "", {}, false},
        {"cp bonding without cells", &cp_self, rx, 3, 178005,
         "Could not find location for Receiver channel for I/O rx_p that enable routing of control-plane bonding "
         "signals",
         {}, false},
        {"cp bonding pair", &cp_pair, rx, 6, 178006,
         "Could not find locations for Receiver channel for I/O rx_p and Receiver channel for I/O rx1_p that enable "
         "routing of control-plane bonding signals",
         {}, false},
        {"unrelated link", &unrelated, tx, 3, 0, "", {}, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for every case, so a handled flag left by the previous case cannot pass for this
        // one.
        bool handled = false;
        MSG_RECORD record;
        const bool posted = t.post(t.m->user_error_link(c.failing, *c.link, c.code, &handled), &record);
        EXPECT_EQ(handled, c.handled);
        // Stops the test when posting disagrees with the expectation, since the record would
        // otherwise be compared stale.
        ASSERT_EQ(posted, c.number != 0);
        if (!posted) continue;
        EXPECT_EQ(record.number, c.number);
        EXPECT_EQ(record.text, c.text);
        EXPECT_EQ(ect_sub_texts(record), c.subs);
    }
}

TEST(FtkModuleHssiErrorcalls, LinkFailuresWithBrokenEndsAreInternalErrors) {
    EC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FPP_CELL* tx = t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx0", {"tx_p"});
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", {"rx_p"});
    FPP_CELL* mux = t.cdr_mux("mux0", "cdr0");
    FPP_CELL* refclk = t.channel(t.m->HSSI_REFCLK_CLUSTER, "ref", {"ref_p"});
    bool handled = false;
    const FPP_LINK no_ends(nullptr, t.m->OPORT_CP_BONDING, nullptr, t.m->IPORT_CP_BONDING, {});
    // Both ends null and no failing cell give the module nothing to describe, so this breaks the
    // "src && dst" rule.
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(nullptr, no_ends, 3, &handled), "src && dst");
    // The link's kind comes from its destination port, 4769. An IO_PAD source port then breaks the
    // rule that such a link leaves a PLL's CLKCDR output.
    const FPP_LINK wrong_pll_port(mux, t.m->IO_PAD, tx, t.ip(4769), {});
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(tx, wrong_pll_port, 3, &handled),
                              "link.src_port() == m_symbol_table->lookup(DB_OPORT_CLKCDR)");
    const FPP_LINK wrong_ref_port(refclk, t.table->lookup(DB_OPORT_REFCLKOUT), mux, t.m->IO_PAD, {});
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->user_error_link(mux, wrong_ref_port, 3, &handled),
        "link.dst_port() == m_symbol_table->lookup(FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[0])");
    // A duplex link must end in a transmitter or receiver channel; a mux end is rejected.
    const FPP_LINK duplex_to_pll(tx, t.m->OPORT_TX_DUPLEX_OUT, mux, t.m->IPORT_RX_DUPLEX_IN, {});
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(tx, duplex_to_pll, 3, &handled),
                              "dst->type() == HSSI_TX_CHANNEL_CLUSTER || dst->type() == HSSI_RX_CHANNEL_CLUSTER");
    const FPP_LINK cp_wrong_port(rx, t.m->OPORT_CP_BONDING, tx, t.m->IPORT_RX_DUPLEX_IN, {});
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(rx, cp_wrong_port, 3, &handled),
                              "link.dst_port() == IPORT_CP_BONDING");
    // The reference clock's unexpected code is an error whatever else the placer said.
    const FPP_LINK reference(refclk, t.table->lookup(DB_OPORT_REFCLKOUT), mux, t.ip(4698), {});
    // Code 6 is reported as an internal error for the reference link, unlike the bonding links
    // where code 6 gets a message.
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(mux, reference, 6, &handled),
                              "Unexpected routing failure from REF_IQCLK");
}

// The override is read at the first call of the process: each setting needs a process
// of its own.
TEST(FtkModuleHssiErrorcallsFresh, UnexpectedLinkCodesAreInternalErrorsWithoutTheOverride) {
    // Without the override, codes 1 and 6 are internal errors for both the PLL link and the duplex
    // link, here in the receiver-to-transmitter direction.
    EC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FPP_CELL* tx = t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx0", {"tx_p"});
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", {"rx_p"});
    FPP_CELL* mux = t.cdr_mux("mux0", "cdr0");
    const FPP_LINK tx_pll(mux, t.table->lookup(DB_OPORT_CLKCDR), tx, t.ip(4769), {});
    const FPP_LINK duplex(rx, t.m->OPORT_RX_DUPLEX_OUT, tx, t.m->IPORT_TX_DUPLEX_IN, {});
    bool handled = false;
    // Both codes are tried on both link kinds, so four calls in all must each raise the error.
    for (int code : {1, 6}) {
        SCOPED_TRACE(code);
        FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(tx, tx_pll, code, &handled),
                                  "Unexpected routing failure from TX-PLL");
        FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(rx, duplex, code, &handled),
                                  "Unexpected routing failure for duplex channels");
    }
}

TEST(FtkModuleHssiErrorcallsFresh, UnexpectedLinkCodesGiveNothingWithTheOverride) {
    EC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    // Switched on before the module's first callback, so the single read of the override sees it.
    t.f.compile().set_on("fpp_verify_error_overrides");
    FPP_CELL* tx = t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx0", {"tx_p"});
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", {"rx_p"});
    FPP_CELL* mux = t.cdr_mux("mux0", "cdr0");
    FPP_CELL* refclk = t.channel(t.m->HSSI_REFCLK_CLUSTER, "ref", {"ref_p"});
    const FPP_LINK tx_pll(mux, t.table->lookup(DB_OPORT_CLKCDR), tx, t.ip(4769), {});
    const FPP_LINK duplex(rx, t.m->OPORT_RX_DUPLEX_OUT, tx, t.m->IPORT_TX_DUPLEX_IN, {});
    const FPP_LINK reference(refclk, t.table->lookup(DB_OPORT_REFCLKOUT), mux, t.ip(4698), {});
    bool handled = false;
    for (int code : {1, 6}) {
        SCOPED_TRACE(code);
        // With the override, the same codes that raise errors in the previous test return null
        // instead, with nothing posted.
        EXPECT_EQ(t.m->user_error_link(tx, tx_pll, code, &handled), nullptr);
        EXPECT_EQ(t.m->user_error_link(rx, duplex, code, &handled), nullptr);
    }
    EXPECT_EQ(t.m->user_error_link(mux, reference, 6, &handled), nullptr);
    EXPECT_FALSE(handled);
    // No error is recorded either, not even for reference code 6, which errors without the
    // override.
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

TEST(FtkModuleHssiErrorcalls, PartitionsSpannedByTheDesignAddTheirMessage) {
    struct CASE {
        const char* partitions;
        bool spanned;
    };
    // "u_p" holds one cell and the top the other; "u_q" holds none.
    const CASE cases[] = {{"p=u_p", true}, {"q=u_q", false}, {nullptr, false}};
    const char* const partition_text =
        "178014 Partition assignments may be preventing transceiver placement - transceivers optimizations across "
        "partitions are not supported in this version of the Norvane software. For more information, refer to the "
        "Release Notes.";
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.partitions != nullptr ? c.partitions : "none");
        // A fresh fixture per case, because the partition setting must be in place before
        // refresh().
        EC_FIXTURE t(c.partitions);
        ASSERT_NE(t.m, nullptr);
        // The interface block is made from element 1058, the same element the type-text test looks
        // up.
        FPP_CELL* snmm = t.leaf(static_cast<DEV_ELEMENT_ENUM>(1058), "snmm0");
        FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", {"rx_p"});
        bool handled = false;
        MSG_RECORD record;

        // The port-signal failure of an interface block is the partition message itself.
        ASSERT_EQ(t.post(t.m->user_error_port_signal(snmm, 0, &handled), &record), c.spanned);
        if (c.spanned) {
            EXPECT_EQ(std::to_string(record.number) + " " + record.text, partition_text);
            EXPECT_TRUE(record.sub_messages.empty());
        }
        // A receiver channel and a null cell get no port-signal text in any case.
        EXPECT_EQ(t.m->user_error_port_signal(rx, 0, &handled), nullptr);
        EXPECT_EQ(t.m->user_error_port_signal(nullptr, 0, &handled), nullptr);

        // Merge-group and interface-group failures carry the partition message as their only
        // sub-message, and only when the design is spanned.
        const std::vector<std::string> partition_subs =
            c.spanned ? std::vector<std::string>{partition_text} : std::vector<std::string>{};
        // The merge-group failure uses number 184030, and its text takes the receiver's type text,
        // "Receiver channel".
        ASSERT_TRUE(t.post(t.m->user_error_requirement(
                               rx, FPP_REQUIREMENT(t.m->HSSI_MERGE_GROUP, FPP_SYMBOL::get_or_create("g1"), 1, 0), 3,
                               &handled),
                           &record));
        EXPECT_EQ(record.number, 184030u);
        EXPECT_EQ(record.text,
                  "Node is not compatible with other nodes placed at the same location either because there are too "
                  "few available Receiver channel locations, or the nodes have different inputs, parameters, or "
                  "both.");
        EXPECT_EQ(ect_sub_texts(record), partition_subs);

        const FPP_REQUIREMENT snmm_group(t.m->HSSI_SNMM_INTERFACE_GROUP, FPP_SYMBOL::get_or_create("g1"), 1, 0);
        // The interface group's failure names reconfiguration groups instead of inputs and
        // parameters, under number 178013.
        ASSERT_TRUE(t.post(t.m->user_error_requirement(snmm, snmm_group, 3, &handled), &record));
        EXPECT_EQ(record.number, 178013u);
        EXPECT_EQ(record.text,
                  "Node is not compatible with other nodes placed at the same location either because there are too "
                  "few available HSSI SNMM Interface locations, or the nodes belong to different transceiver "
                  "reconfiguration groups, or both.");
        EXPECT_EQ(ect_sub_texts(record), partition_subs);

        // A supply's requirement never carries the partition message.
        const FPP_REQUIREMENT rx_supply(FTK_HSSI_POWER_SUPPLY_SYMBOL[0], FPP_SYMBOL::get_or_create("0V85"), 1, 0);
        // The supply requirement yields 178007 and names the supply and its value, here
        // VCC_HSSI_RX and 0V85, with no sub-messages even when spanned.
        ASSERT_TRUE(t.post(t.m->user_error_requirement(rx, rx_supply, 3, &handled), &record));
        EXPECT_EQ(record.number, 178007u);
        EXPECT_EQ(record.text,
                  "Could not find location for Receiver channel for I/O rx_p that satisifes the VCC_HSSI_RX "
                  "requirement of 0V85");
        EXPECT_TRUE(record.sub_messages.empty());
        // None of these requirement failures set handled.
        EXPECT_FALSE(handled);
    }
}

TEST(FtkModuleHssiErrorcalls, ConfigurationViaPcieAndOtherRequirements) {
    EC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FPP_CELL* hip = t.leaf(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, "pcie0");
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", {"rx_p"});
    const FPP_REQUIREMENT cvp(t.m->CVP_HIP, FPP_NULL, 1, 0);
    bool handled = false;
    MSG_RECORD record;
    // Code 1 is the one code that gets the configuration-via-PCIe message; code 3 below is an
    // internal error.
    ASSERT_TRUE(t.post(t.m->user_error_requirement(hip, cvp, 1, &handled), &record));
    EXPECT_EQ(record.number, 178010u);
    // The strip has no hard IP, so its element has no user name and the cell goes by its type.
    EXPECT_EQ(record.text, "Could not find location for " + std::string(hip->type().cname()) +
                               " pcie0 that supports configuration via PCIe");
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_requirement(hip, cvp, 3, &handled),
                              "Unexpected resource failure for CVP_HIP");
    // The requirement is accepted only on a PCIe hard IP leaf, so a receiver channel breaks the
    // type rule.
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_requirement(rx, cvp, 1, &handled),
                              "cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP)");
    // A null cell is rejected before the requirement's kind is looked at.
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->user_error_requirement(nullptr, FPP_REQUIREMENT(t.m->HSSI_SNMM_INTERFACE_GROUP, FPP_NULL, 1, 0), 3,
                                    &handled),
        "cell != NULL");
    // Requirements the module has no words for leave the placer's own.
    EXPECT_EQ(t.m->user_error_requirement(rx, FPP_REQUIREMENT(t.m->GPIO, FPP_NULL, 1, 0), 1, &handled), nullptr);
    EXPECT_FALSE(handled);
}

TEST(FtkModuleHssiErrorcalls, PlacerExplainsAnUnroutableDuplexLinkInTheModulesWords) {
    EC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    // The module's own cells, as its design stage hands them to the placer.
    FPP_CELL* tx = t.m->create_cell(t.m->HSSI_TX_CHANNEL_CLUSTER, std::string("tx0"));
    FPP_CELL* rx = t.m->create_cell(t.m->HSSI_RX_CHANNEL_CLUSTER, std::string("rx0"));
    for (const auto& [channel, pad] : {std::pair{tx, "tx_p"}, std::pair{rx, "rx_p"}}) {
        FPP_CELL* io = t.add(t.m->IO_CLUSTER, std::string(pad) + "~io", channel);
        t.add(t.m->IO_PAD, pad, io);
    }
    // Links in both directions tie the halves into a duplex pair, so the placer checks the pair
    // whichever half it places second.
    FPP_LINK::create(tx, t.m->OPORT_TX_DUPLEX_OUT, rx, t.m->IPORT_RX_DUPLEX_IN, {});
    FPP_LINK::create(rx, t.m->OPORT_RX_DUPLEX_OUT, tx, t.m->IPORT_TX_DUPLEX_IN, {});
    const std::vector<FPP_LOCATION*> tx_locations = t.f.device()->locations(t.m->HSSI_TX_CHANNEL_CLUSTER);
    const std::vector<FPP_LOCATION*> rx_locations = t.f.device()->locations(t.m->HSSI_RX_CHANNEL_CLUSTER);
    // At least two locations of each kind are needed, so that front and back are different
    // channels.
    ASSERT_GE(tx_locations.size(), 2u);
    ASSERT_GE(rx_locations.size(), 2u);

    // The halves of one channel meet; a receiver a channel away cannot reach its transmitter.
    ASSERT_TRUE(fpp_std_place(tx, tx_locations.front(), true, false));
    ASSERT_TRUE(t.f.capture().records().empty());
    // The receiver goes to the last location, a channel away from the transmitter, so the duplex
    // link cannot be routed and placement fails.
    EXPECT_FALSE(fpp_std_place(rx, rx_locations.back(), true, false));
    EXPECT_EQ(rx->location(), nullptr);
    const std::vector<MSG_RECORD> records = t.f.capture().records();
    ASSERT_EQ(records.size(), 1u);
    // The placer's failure reaches the module's link callback, which posts 178003 in terms of the
    // pads.
    EXPECT_EQ(records[0].number, 178003u);
    EXPECT_EQ(records[0].text,
              "Could not find duplex location to place duplex channel consisting of Transmitter channel for I/O tx_p "
              "and Receiver channel for I/O rx_p");
    // Exactly one record was posted, and no record numbered 172000 appears.
    EXPECT_EQ(t.f.capture().count_with_number(172000), 0u);
}
