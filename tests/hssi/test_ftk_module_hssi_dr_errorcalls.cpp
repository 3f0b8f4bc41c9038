// The Dralen and Mirtel transceiver module's answers to the placer's failure callbacks,
// on hand-made cells of DRL8H, and the placer asking them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Casts a raw port number to the input-port enum so the table's input-port lookup overload is
// chosen. The number itself is not changed, so dec_ip(4769) looks up input port 4769.
constexpr DB_INPUT_PORT_TYPE dec_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
// Does the same for output ports: the cast picks the output-port lookup overload, as in op(5800)
// below.
constexpr DB_OUTPUT_PORT_TYPE dec_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// Two logic cells, one inside "u_p" and one at the top.
DESIGN* dec_design() {
    // A partition on "u_p" therefore leaves one cell inside it and one outside, which splits the
    // design across partitions. A partition on a name that holds neither cell does not split it.
    DESIGN_BUILDER b("dec", DEV_FAMILY_DRALEN);
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "u_p|inner");
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "outer");
    return b.take();
}

// DRL8H in a compile's periphery placer environment, the I/O, clock and transceiver
// modules' stages run; `partitions` the compile's partition setting, none when null.
struct DEC_FIXTURE {
    // The default of null leaves the partition setting unset. Members are initialized in
    // declaration order, so device is built before f, which takes it.
    explicit DEC_FIXTURE(const char* partitions = nullptr)
        : device(catalogue_build_device(*catalogue_find_part_by_name("DRL8H"))),
          f(DEV_FAMILY_DRALEN, FTK_TEST_MODULE_DESC{}, device, dec_design(), false) {
        // Both module switches and the partition setting are set before the refresh at the end of
        // the constructor, so that the refresh reads them.
        f.compile().set_on("ftk_periphery_placement_module_clocks_enable");
        f.compile().set_on("ftk_periphery_placement_module_hssi_enable");
        if (partitions != nullptr) f.compile().set_setting("fitcc_design_partitions", partitions);
        // The placement util singleton lives for exactly the fixture's lifetime: it is created
        // here and destroyed in the destructor.
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        // The lent util is created after the singleton and reset before the singleton is
        // destroyed, so teardown runs in the reverse order of setup.
        lent = std::make_unique<FTK_TEST_LENT_ATOM_MOD_UTIL>();
        FPP_ENV* fpp_env = f.fpp_env();
        // Marking the environment changed makes refresh_fpp_env rebuild it. The modules are
        // scanned only when the refresh succeeds, and the last module that casts to the
        // transceiver class is kept. If none does, m stays null, which each test checks with
        // ASSERT_NE before using it.
        fpp_env->m_changed = true;
        if (fpp_env->refresh_fpp_env())
            for (FPP_MODULE* candidate : fpp_env->modules())
                if (FTK_MODULE_HSSI_DR* hssi = dynamic_cast<FTK_MODULE_HSSI_DR*>(candidate)) m = hssi;
        // The table is taken after the refresh. Every port and element lookup in the helpers below
        // goes through it.
        table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    }
    // The lent util is released first and then the singleton. Only after the body do the members,
    // f among them, get destroyed.
    ~DEC_FIXTURE() {
        lent.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    // Copying is deleted because each copy would run the destructor and destroy the singleton
    // again.
    DEC_FIXTURE(const DEC_FIXTURE&) = delete;
    DEC_FIXTURE& operator=(const DEC_FIXTURE&) = delete;

    // ip and op turn a raw port number into its symbol, so they depend on the constructor having
    // set table.
    FPP_SYMBOL ip(int port) const { return table->lookup(dec_ip(port)); }
    FPP_SYMBOL op(int port) const { return table->lookup(dec_op(port)); }
    // Builds a cell in the fixture's design from the symbol's type name, optionally under parent.
    FPP_CELL* add(FPP_SYMBOL type, const std::string& name, FPP_CELL* parent = nullptr) {
        return ftk_test_add_cell(f.design(), type.cname(), name, parent);
    }
    // Looks the device element up in the table to get the cell type, then adds a cell of that
    // type.
    FPP_CELL* leaf(DEV_ELEMENT_ENUM element, const std::string& name, FPP_CELL* parent = nullptr) {
        return add(table->lookup(element), name, parent);
    }
    // A channel cluster of the type with its pad.
    FPP_CELL* channel(FPP_SYMBOL type, const std::string& name, const std::string& pad) {
        // Builds three levels: the channel cluster, an IO_CLUSTER named after the pad plus "~io",
        // and the IO_PAD leaf. For example, ("tx0", "tx_p") gives tx0 > tx_p~io > tx_p. The
        // expected messages name channels by this pad, as in "Transmitter channel for I/O tx_p".
        FPP_CELL* channel_cell = add(type, name);
        // The inner add runs first and creates the IO_CLUSTER under the channel; its result
        // becomes the parent of the pad.
        add(m->IO_PAD, pad, add(FPP_SYMBOL::get_or_create("IO_CLUSTER"), pad + "~io", channel_cell));
        return channel_cell;
    }
    // A channel-PLL multiplexer cluster around CDR PLL `cdr`.
    FPP_CELL* cdr_mux(const std::string& name, const std::string& cdr) {
        // The CDR PLL is the mux's only child, which is why the first test reads it back with
        // children().front().
        FPP_CELL* mux = add(m->CDR_PLL_MUX_CLUSTER, name);
        leaf(DEV_ELEMENT_CDR_PLL, cdr, mux);
        return mux;
    }
    // Posts what a callback returned and gives its record; false when it returned null.
    bool post(MSG_POST* message, MSG_RECORD* record) {
        // A null message means the callback chose to report nothing.
        if (message == nullptr) return false;
        // The record count is taken before posting so that exactly one new record counts as
        // success. Zero or several new records also return false, and *record is left untouched in
        // that case.
        const size_t before = f.capture().records().size();
        message->post();
        // The records are copied after posting, so the size compared below includes the new one.
        const std::vector<MSG_RECORD> records = f.capture().records();
        if (records.size() != before + 1) return false;
        *record = records.back();
        return true;
    }

    DEV_DEVICE* device;  // the fixture's
    FTK_TEST_MODULE_FIXTURE f;
    // Released explicitly in the destructor, before the singleton it was created after.
    std::unique_ptr<FTK_TEST_LENT_ATOM_MOD_UTIL> lent;
    // Stays null when the refresh fails or no module casts to the transceiver class.
    FTK_MODULE_HSSI_DR* m = nullptr;
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = nullptr;
};

// Flattens each sub-message to its number, a space and its text. For example, number 178011 with
// text "tx_p was placed into device location L" becomes "178011 tx_p was placed into device
// location L", so whole vectors can be compared with expected strings.
std::vector<std::string> dec_sub_texts(const MSG_RECORD& record) {
    std::vector<std::string> texts;
    for (const MSG_RECORD& sub : record.sub_messages) texts.push_back(std::to_string(sub.number) + " " + sub.text);
    return texts;
}

// The number and text are joined with one space, in the same form as dec_sub_texts. This lets it
// be compared both with a sub-message and with a top-level record.
const char* const dec_partition_text =
    "178014 Partition assignments may be preventing transceiver placement - transceivers optimizations across "
    "partitions are not supported in this version of the Norvane software. For more information, refer to the "
    "Release Notes.";

}  // namespace

// Each link kind by failure code: a message with the pads' and the PLL's places, nothing,
// or the handled flag.
TEST(FtkModuleHssiDrErrorcalls, LinkFailuresByKindAndCode) {
    DEC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FPP_CELL* tx = t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx0", "tx_p");
    FPP_CELL* cgb = t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgb0", tx);
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", "rx_p");
    FPP_CELL* other_rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx1", "rx1_p");
    FPP_CELL* mux = t.cdr_mux("mux0", "cdr0");
    FPP_CELL* cdr = mux->children().front();
    // This link is created in the design, tying the CDR to the CGB. The FPP_LINK values below only
    // describe failed links handed to the callback.
    FPP_LINK::create(cdr, t.table->lookup(DB_OPORT_CLKCDR), cgb, t.ip(4769), {});
    FPP_CELL* refclk = t.channel(t.m->HSSI_REFCLK_CLUSTER, "ref", "ref_p");
    // The first location of each kind is used. Placing the CDR and tx's pad there lets the
    // messages report where they went.
    FPP_LOCATION* cdr_location = t.f.device()->locations(t.table->lookup(DEV_ELEMENT_CDR_PLL)).front();
    FPP_LOCATION* pad_location = t.f.device()->locations(t.m->IO_PAD).front();
    FPP_PLACE_ERRORS errors;
    // Only the CDR and tx's pad are placed. That is why cases touching rx or refclk list at most
    // cdr_placed or pad_placed, and never an rx place.
    ASSERT_TRUE(fpp_place_cell_at(cdr, cdr_location, &errors));
    ASSERT_TRUE(fpp_place_cell_at(tx->descendants(t.m->IO_PAD).front(), pad_location, &errors));
    std::string cdr_user_name;
    // The user name of the CDR element comes from the module's own function, so the expected
    // 178011 text follows it without hard-coding it.
    ASSERT_TRUE(ftk_dr_hssi_get_user_name(&cdr_user_name, DEV_ELEMENT_CDR_PLL));
    const std::string cdr_placed =
        "178011 " + cdr_user_name + " cdr0 was placed into device location " + cdr_location->name();
    const std::string pad_placed = "178011 tx_p was placed into device location " + pad_location->name();

    // These links exist only as values and are never created in the design. Each case picks one of
    // them with its failing cell and code.
    const FPP_LINK tx_pll(mux, t.table->lookup(DB_OPORT_CLKCDR), tx, t.ip(4769), {});
    const FPP_LINK reference(refclk, t.table->lookup(DB_OPORT_REFCLKOUT), mux, t.ip(4698), {});
    const FPP_LINK duplex(tx, t.m->OPORT_TX_DUPLEX_OUT, rx, t.m->IPORT_RX_DUPLEX_IN, {});
    const FPP_LINK bonding(cgb, t.op(5800), tx, t.ip(4774), {});
    // Both ends are null: the callback must name the channel from the failing cell, and the
    // expected message names tx.
    const FPP_LINK cp_self(nullptr, t.m->OPORT_CP_BONDING, nullptr, t.m->IPORT_CP_BONDING, {});
    const FPP_LINK cp_pair(tx, t.m->OPORT_CP_BONDING, other_rx, t.m->IPORT_CP_BONDING, {});
    const FPP_LINK unrelated(tx, t.m->IO_PAD, rx, t.m->IO_PAD, {});
    // One row per callback call: the link, the cell reported as failing, the failure code and what
    // should come back.
    struct CASE {
        const char* name;
        const FPP_LINK* link;
        FPP_CELL* failing;
        int code;
        unsigned number;  // 0: no message
        std::string text;
        std::vector<std::string> subs;
        bool handled;
    };
    // The code alone can change the result on the same link. On tx_pll, code 3 gives 178001 with
    // both placed sub-messages, while code 2 gives nothing. "reference invalid port" (code 5) is
    // the only row that sets handled.
    const CASE cases[] = {
        {"x1 no path", &tx_pll, tx, 3, 178001,
         "Could not find x1 clock line from Channel PLL (CMU) cdr0 to Transmitter channel for I/O tx_p",
         {cdr_placed, pad_placed}, false},
        {"x1 over capacity", &tx_pll, tx, 2, 0, "", {}, false},
        {"reference congested", &reference, mux, 1, 178002,
         "Could not find reference clock network from HSSI_REFCLK_CLUSTER ref to Channel PLL (CMU) cdr0", {cdr_placed},
         false},
        {"reference invalid port", &reference, mux, 5, 0, "", {}, true},
        {"duplex no path", &duplex, rx, 3, 178003,
         "Could not find duplex location to place duplex channel consisting of Transmitter channel for I/O tx_p and "
         "Receiver channel for I/O rx_p",
         {pad_placed}, false},
        {"duplex invalid port", &duplex, rx, 5, 0, "", {}, false},
        {"bonding clock code 6", &bonding, tx, 6, 178004,
         "Could not find location for Transmitter channel for I/O tx_p that enable routing of bonding clock lines", {},
         false},
        {"bonding clock over capacity", &bonding, tx, 2, 0, "", {}, false},
        {"cp bonding to itself", &cp_self, tx, 4, 178005,
         "Could not find location for Transmitter channel for I/O tx_p that enable routing of control-plane bonding "
         "signals",
         {pad_placed}, false},
        {"cp bonding pair", &cp_pair, tx, 1, 178006,
         "Could not find locations for Transmitter channel for I/O tx_p and Receiver channel for I/O rx1_p that "
         "enable routing of control-plane bonding signals",
         {pad_placed}, false},
        {"unrelated link", &unrelated, tx, 3, 0, "", {}, false},
    };
    // handled is reset for each case, so a true from one row cannot leak into the next.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        bool handled = false;
        MSG_RECORD record;
        const bool posted = t.post(t.m->user_error_link(c.failing, *c.link, c.code, &handled), &record);
        EXPECT_EQ(handled, c.handled);
        // ASSERT stops the loop at the first case whose null-or-message outcome differs, since the
        // fields below would then be meaningless.
        ASSERT_EQ(posted, c.number != 0);
        if (!posted) continue;
        EXPECT_EQ(record.number, c.number);
        EXPECT_EQ(record.text, c.text);
        EXPECT_EQ(dec_sub_texts(record), c.subs);
    }
    // After all cases, including the unrelated link, no internal error was raised. Each null
    // result was a quiet choice.
    EXPECT_TRUE(t.f.capture().internal_errors().empty());

    bool handled = false;
    // The same PLL link, but ending at input port 4767 instead of 4769, fails the module's
    // destination-port check. The text passed to the macro is that check.
    const FPP_LINK wrong_pll_port(mux, t.table->lookup(DB_OPORT_CLKCDR), tx, t.ip(4767), {});
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->user_error_link(tx, wrong_pll_port, 3, &handled),
        "link.dst_port() == m_symbol_table->lookup(FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0])");
    // Likewise, a bonding link ending at port 4775 instead of 4774 fails its destination-port
    // check.
    const FPP_LINK wrong_bonding_port(cgb, t.op(5800), tx, t.ip(4775), {});
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(tx, wrong_bonding_port, 3, &handled),
                              "link.dst_port() == m_symbol_table->lookup(FTK_DR_HSSI_BONDED_CLK_IPORTS[0][0])");
    // A null failing cell together with cp_self's null ends leaves the module no channel to name,
    // so its check on both ends fails.
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(nullptr, cp_self, 3, &handled), "src && dst");
}

// The override is read at the first call of the process: each setting needs a process
// of its own.
TEST(FtkModuleHssiDrErrorcallsFresh, UnexpectedLinkCodesAreInternalErrorsWithoutTheOverride) {
    // No override is set here, so codes 1 and 6 are unexpected for these links.
    DEC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FPP_CELL* tx = t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx0", "tx_p");
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", "rx_p");
    FPP_CELL* mux = t.cdr_mux("mux0", "cdr0");
    const FPP_LINK tx_pll(mux, t.table->lookup(DB_OPORT_CLKCDR), tx, t.ip(4769), {});
    // This duplex link runs from rx to tx, the opposite direction to the one in the first test,
    // and still reaches the duplex branch.
    const FPP_LINK duplex(rx, t.m->OPORT_RX_DUPLEX_OUT, tx, t.m->IPORT_TX_DUPLEX_IN, {});
    bool handled = false;
    for (int code : {1, 6}) {
        SCOPED_TRACE(code);
        FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(tx, tx_pll, code, &handled),
                                  "Unexpected routing failure from TX-PLL");
        FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_link(rx, duplex, code, &handled),
                                  "Unexpected routing failure for duplex channels");
    }
}

TEST(FtkModuleHssiDrErrorcallsFresh, UnexpectedLinkCodesGiveNothingWithTheOverride) {
    DEC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    // The override is switched on after the fixture is built but before the first callback call,
    // which is when it is read.
    t.f.compile().set_on("fpp_verify_error_overrides");
    FPP_CELL* tx = t.channel(t.m->HSSI_TX_CHANNEL_CLUSTER, "tx0", "tx_p");
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", "rx_p");
    FPP_CELL* mux = t.cdr_mux("mux0", "cdr0");
    FPP_CELL* refclk = t.channel(t.m->HSSI_REFCLK_CLUSTER, "ref", "ref_p");
    const FPP_LINK tx_pll(mux, t.table->lookup(DB_OPORT_CLKCDR), tx, t.ip(4769), {});
    const FPP_LINK duplex(rx, t.m->OPORT_RX_DUPLEX_OUT, tx, t.m->IPORT_TX_DUPLEX_IN, {});
    const FPP_LINK reference(refclk, t.table->lookup(DB_OPORT_REFCLKOUT), mux, t.ip(4698), {});
    bool handled = false;
    for (int code : {1, 6}) {
        SCOPED_TRACE(code);
        // With the override, the same codes that raise internal errors in the test above return
        // null instead.
        EXPECT_EQ(t.m->user_error_link(tx, tx_pll, code, &handled), nullptr);
        EXPECT_EQ(t.m->user_error_link(rx, duplex, code, &handled), nullptr);
    }
    // The reference link with code 6 also returns null. handled stays false, and no internal error
    // is recorded.
    EXPECT_EQ(t.m->user_error_link(mux, reference, 6, &handled), nullptr);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

// Merge and SNMM groups carry the partition message when the design spans partitions;
// an SNMM interface's port-signal failure is that message; hard IP and supplies never.
TEST(FtkModuleHssiDrErrorcalls, RequirementsAndPortSignalsWithAndWithoutPartitions) {
    struct CASE {
        const char* partitions;
        bool spanned;
    };
    // "u_p" holds one cell and the top the other; "u_q" holds none.
    for (const CASE& c : {CASE{"p=u_p", true}, CASE{"q=u_q", false}, CASE{nullptr, false}}) {
        SCOPED_TRACE(c.partitions != nullptr ? c.partitions : "none");
        // Each setting gets a fresh fixture because the partition setting is applied only in the
        // constructor.
        DEC_FIXTURE t(c.partitions);
        ASSERT_NE(t.m, nullptr);
        FPP_CELL* snmm = t.leaf(static_cast<DEV_ELEMENT_ENUM>(1058), "snmm0");
        FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", "rx_p");
        FPP_CELL* hip = t.leaf(DEV_ELEMENT_HD_BXLPE2_HIP_TOP, "pcie0");
        bool handled = false;
        MSG_RECORD record;

        // The SNMM cell's port-signal failure posts the partition message only when the design is
        // split. rx and a null cell give nothing under every setting.
        ASSERT_EQ(t.post(t.m->user_error_port_signal(snmm, 0, &handled), &record), c.spanned);
        if (c.spanned) {
            EXPECT_EQ(std::to_string(record.number) + " " + record.text, dec_partition_text);
        }
        EXPECT_EQ(t.m->user_error_port_signal(rx, 0, &handled), nullptr);
        EXPECT_EQ(t.m->user_error_port_signal(nullptr, 0, &handled), nullptr);

        // Merge and SNMM group failures carry the partition text as their only sub-message when
        // the design is split, and none otherwise.
        const std::vector<std::string> partition_subs =
            c.spanned ? std::vector<std::string>{dec_partition_text} : std::vector<std::string>{};
        // A merge-group requirement with code 3 gives 184030 whatever the partition setting. Only
        // its sub-messages depend on the split.
        ASSERT_TRUE(t.post(t.m->user_error_requirement(
                               rx, FPP_REQUIREMENT(t.m->HSSI_MERGE_GROUP, FPP_SYMBOL::get_or_create("g1"), 1, 0), 3,
                               &handled),
                           &record));
        EXPECT_EQ(record.number, 184030u);
        EXPECT_EQ(dec_sub_texts(record), partition_subs);
        const FPP_REQUIREMENT snmm_group(t.m->HSSI_SNMM_INTERFACE_GROUP, FPP_SYMBOL::get_or_create("g1"), 1, 0);
        ASSERT_TRUE(t.post(t.m->user_error_requirement(snmm, snmm_group, 3, &handled), &record));
        EXPECT_EQ(record.number, 178013u);
        EXPECT_EQ(record.text,
                  "Node is not compatible with other nodes placed at the same location either because there are too "
                  "few available HSSI SNMM Interface locations, or the nodes belong to different transceiver "
                  "reconfiguration groups, or both.");
        EXPECT_EQ(dec_sub_texts(record), partition_subs);

        // Supply 21 by the family's user text and the voltage's text.
        const FPP_REQUIREMENT tx_supply(FTK_DR_HSSI_POWER_SUPPLY_SYMBOL[4], FPP_SYMBOL::get_or_create("1V2"), 1, 0);
        // The supply message has no sub-messages, even when the design is split.
        ASSERT_TRUE(t.post(t.m->user_error_requirement(rx, tx_supply, 3, &handled), &record));
        EXPECT_EQ(record.number, 178007u);
        EXPECT_EQ(record.text,
                  "Could not find location for Receiver channel for I/O rx_p that satisifes the VCC_HSSI_TX "
                  "requirement of 1V2");
        EXPECT_TRUE(record.sub_messages.empty());

        // Only the tail of the message is checked, so the test does not depend on how the message
        // names the element's kind.
        const FPP_REQUIREMENT cvp(t.m->CVP_HIP, FPP_NULL, 1, 0);
        ASSERT_TRUE(t.post(t.m->user_error_requirement(hip, cvp, 1, &handled), &record));
        EXPECT_EQ(record.number, 178010u);
        EXPECT_NE(record.text.find(" pcie0 that supports configuration via PCIe"), std::string::npos) << record.text;
        EXPECT_TRUE(record.sub_messages.empty());
        EXPECT_FALSE(handled);
    }
    // A fresh fixture with no partitions serves the internal-error checks outside the loop.
    DEC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FPP_CELL* hip = t.leaf(DEV_ELEMENT_HD_BXLPE2_HIP_TOP, "pcie0");
    FPP_CELL* rx = t.channel(t.m->HSSI_RX_CHANNEL_CLUSTER, "rx0", "rx_p");
    const FPP_REQUIREMENT cvp(t.m->CVP_HIP, FPP_NULL, 1, 0);
    bool handled = false;
    // Code 2 on CVP_HIP is unexpected, a CVP_HIP requirement on a cell that is not the HIP fails
    // the type check, and a null cell fails the null check.
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_requirement(hip, cvp, 2, &handled),
                              "Unexpected resource failure for CVP_HIP");
    FTK_EXPECT_INTERNAL_ERROR(t.m->user_error_requirement(rx, cvp, 1, &handled),
                              "cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HD_BXLPE2_HIP_TOP)");
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->user_error_requirement(nullptr, FPP_REQUIREMENT(t.m->HSSI_SNMM_INTERFACE_GROUP, FPP_NULL, 1, 0), 3,
                                    &handled),
        "cell != NULL");
    // A GPIO requirement returns null with no internal error. The module posts nothing for it.
    EXPECT_EQ(t.m->user_error_requirement(rx, FPP_REQUIREMENT(t.m->GPIO, FPP_NULL, 1, 0), 1, &handled), nullptr);
}

// The placer asks the module when a duplex receiver cannot reach its transmitter.
TEST(FtkModuleHssiDrErrorcalls, PlacerExplainsAnUnroutableDuplexLinkInTheModulesWords) {
    DEC_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    // The channels are made with the module's create_cell; the pads are then added in the same
    // three-level form that channel() builds.
    FPP_CELL* tx = t.m->create_cell(t.m->HSSI_TX_CHANNEL_CLUSTER, std::string("tx0"));
    FPP_CELL* rx = t.m->create_cell(t.m->HSSI_RX_CHANNEL_CLUSTER, std::string("rx0"));
    for (const auto& [channel, pad] : {std::pair{tx, "tx_p"}, std::pair{rx, "rx_p"}})
        t.add(t.m->IO_PAD, pad, t.add(t.m->IO_CLUSTER, std::string(pad) + "~io", channel));
    // Both duplex directions are created in the design so that the placer finds the links when it
    // places rx.
    FPP_LINK::create(tx, t.m->OPORT_TX_DUPLEX_OUT, rx, t.m->IPORT_RX_DUPLEX_IN, {});
    FPP_LINK::create(rx, t.m->OPORT_RX_DUPLEX_OUT, tx, t.m->IPORT_TX_DUPLEX_IN, {});
    const std::vector<FPP_LOCATION*> tx_locations = t.f.device()->locations(t.m->HSSI_TX_CHANNEL_CLUSTER);
    const std::vector<FPP_LOCATION*> rx_locations = t.f.device()->locations(t.m->HSSI_RX_CHANNEL_CLUSTER);
    // At least two locations of each kind are needed so that tx can take the first and rx the
    // last.
    ASSERT_GE(tx_locations.size(), 2u);
    ASSERT_GE(rx_locations.size(), 2u);
    // Placing tx alone succeeds and posts nothing, so any record after the next call comes from
    // the rx placement.
    ASSERT_TRUE(fpp_std_place(tx, tx_locations.front(), true, false));
    ASSERT_TRUE(t.f.capture().records().empty());
    // Placing rx at the last location fails on the duplex link. The placer then posts exactly one
    // message: the module's 178003, with the same text as the "duplex no path" case in the first
    // test.
    EXPECT_FALSE(fpp_std_place(rx, rx_locations.back(), true, false));
    const std::vector<MSG_RECORD> records = t.f.capture().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 178003u);
    EXPECT_EQ(records[0].text,
              "Could not find duplex location to place duplex channel consisting of Transmitter channel for I/O tx_p "
              "and Receiver channel for I/O rx_p");
}
