/*
 * Tests the clock helpers that decide whether an atom input can take a global clock route: as a
 * routing destination, as a global destination, by block element and port, and which clock type a
 * source output must have. DEST collects atoms and connections in a DESIGN_BUILDER, then start()
 * hands the finished design to an FTK_TEST_COMPILE and sets it up. Each test therefore adds every
 * atom before calling start(), then queries through the current device's place info. Device
 * properties and compile options are changed only after start(), and the queries that follow
 * reflect them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// A design on the family's default part, its compile's environment set up.
struct DEST {
    // The family defaults to DEV_FAMILY_TORVIK, which the block limits of 4 asserted below rely
    // on; the builder's design is named "dest".
    explicit DEST(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : family(family), b("dest", family) {}

    // Takes the builder's design into a new compile, so every atom and connection must already
    // exist when this runs.
    void start() {
        compile = std::make_unique<FTK_TEST_COMPILE>(family, b.take());
        compile->setup();
    }
    // Fetches the place info from the current device on each call rather than keeping a pointer,
    // so it always follows the device the compile set up.
    const DYGR_PLACE_INFO* place() const {
        return DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info()->get_place_info();
    }
    // Returns the current device's editable integer data, so a test can set or erase a limit
    // between queries without recompiling.
    DEV_NUMBERED_DATA& basic() const { return DMGR_UTILITY::get_current_device()->get_basic_info()->edit_data(); }
    // Wraps the routing-destination check against the current place info; a null iterm raises an
    // internal error rather than returning false.
    bool valid(const CDB_ATOM_ITERM* iterm) const { return ftk_clocks_is_valid_routing_dest(place(), iterm); }

    // An input of `atom` driven from its own new logic cell, marked with `global_type`.
    CDB_ATOM_ITERM* driven(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0,
                           CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type = CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO) {
        // The counter gives each source a distinct name, "src1", "src2" and so on, so every call
        // adds a separate driver that counts as its own source.
        CDB_ATOM_NODE* src = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, ("src" + std::to_string(++sources)).c_str());
        // Connects output index 0 of the new cell's combinational output to the requested port and
        // index of `atom`.
        CDB_ATOM_ITERM* iterm = b.connect(src, DB_OPORT_COMBOUT, 0, atom, port, index);
        // The default AUTO leaves this input out of the other inputs' global counts; GLOBAL_CLOCK
        // puts it in.
        iterm->set_global_type(global_type);
        return iterm;
    }

    DEV_FAMILY_ENUM family;
    DESIGN_BUILDER b;
    std::unique_ptr<FTK_TEST_COMPILE> compile;
    // Starts at 0, so the first source is named "src1".
    int sources = 0;
};

constexpr CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM GLOBAL_CLOCK = CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK;

}  // namespace

// Checks reachability by block element, port and port index alone, with no atoms. Logic block
// clocks 0 to 3 are reachable and index 4 is not, and an invalid element is never reachable.
TEST(FtkClocksUtilDest, BlockPortsReachedByGlobalRoutes) {
    DEST d;
    d.start();
    const struct {
        DEV_ELEMENT_ENUM element;
        DB_INPUT_PORT_TYPE port;
        unsigned short index;
        bool reachable;
    } cases[] = {
        {DEV_ELEMENT_LAB, DB_IPORT_CLK, 0, true},     {DEV_ELEMENT_LAB, DB_IPORT_CLK, 3, true},
        {DEV_ELEMENT_LAB, DB_IPORT_CLK, 4, false},    {DEV_ELEMENT_LAB, DB_IPORT_DATAA, 1, true},
        {DEV_ELEMENT_LAB, DB_IPORT_DATAIN, 0, false}, {DEV_ELEMENT_M10K, DB_IPORT_CLK0, 0, false},
        {DEV_ELEMENT_DSP, DB_IPORT_AX, 0, true},      {DEV_ELEMENT_INVALID, DB_IPORT_CLK, 0, false},
    };
    for (const auto& c : cases) {
        // The enums are printed as integers so a failing case can be told from the others.
        SCOPED_TRACE(std::to_string(c.element) + "/" + std::to_string(c.port) + "/" + std::to_string(c.index));
        EXPECT_EQ(ftk_clocks_is_valid_routing_dest_to_block(d.place(), c.element, c.port, c.index), c.reachable);
    }
}

// Builds one design holding every case, records the expected verdict for each input, then starts
// once and checks them in the order they were added.
TEST(FtkClocksUtilDest, AtomKindRulesInTableOrder) {
    DEST d;
    DESIGN_BUILDER& b = d.b;
    struct ROW {
        const char* name;
        const CDB_ATOM_ITERM* iterm;
        bool legal;
    };
    // Rows hold iterm pointers gathered before start(), because no atoms can be added afterwards.
    std::vector<ROW> rows;

    // Logic cells: chains never; the block limit (4 on this part) counts distinct sources.
    CDB_ATOM_NODE* lcell = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell");
    // Carry and share inputs belong to chains, so they are illegal even with a single AUTO source.
    rows.push_back({"lcell carry in", d.driven(lcell, DB_IPORT_CIN), false});
    rows.push_back({"lcell share in", d.driven(lcell, DB_IPORT_SHAREIN), false});
    CDB_ATOM_NODE* shared = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "shared");
    CDB_ATOM_NODE* lcell4 = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell4");
    // All five inputs of lcell4 come from `shared`, so only one distinct source is counted, which
    // is within the limit of 4.
    rows.push_back({"lcell one source on five inputs", b.connect(shared, DB_OPORT_COMBOUT, lcell4, DB_IPORT_DATAA),
                    true});
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD, DB_IPORT_DATAE}) {
        b.connect(shared, DB_OPORT_COMBOUT, lcell4, port)->set_global_type(GLOBAL_CLOCK);
    }
    CDB_ATOM_NODE* lcell5 = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell5");
    // This input has its own source, and the four inputs below add four more global sources: five
    // distinct sources, one beyond 4, so the input is illegal.
    rows.push_back({"lcell five global sources", d.driven(lcell5, DB_IPORT_DATAA), false});
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD, DB_IPORT_DATAE}) {
        d.driven(lcell5, port, 0, GLOBAL_CLOCK);
    }
    // A latch in a logic cell: its own output held on its second input, which no global
    // signal may drive; its other inputs may.
    CDB_ATOM_NODE* latch = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "latch");
    rows.push_back({"latch gate", d.driven(latch, DB_IPORT_DATAA), true});
    // The latch's output feeds its own DATAB; that input is the one the rule forbids.
    rows.push_back({"latch feedback", b.connect(latch, DB_OPORT_COMBOUT, latch, DB_IPORT_DATAB), false});
    CDB_ATOM_NODE* lcell_local = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell_local");
    // The other four inputs keep the AUTO type, so they add nothing to the count and DATAA stays
    // legal.
    rows.push_back({"lcell others local", d.driven(lcell_local, DB_IPORT_DATAA), true});
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD, DB_IPORT_DATAE}) {
        d.driven(lcell_local, port);
    }

    // Registers: the clock whatever the block says; data inputs count every other global
    // data input, one source or not.
    CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, "reg");
    rows.push_back({"register data alone", d.driven(reg, DB_IPORT_DATAIN), true});
    rows.push_back({"register clock", d.driven(reg, DB_IPORT_CLK), true});
    CDB_ATOM_NODE* reg5 = b.add_atom(CDB_ATOM_BASIC_FF, "reg5");
    // All four other data inputs come from `shared`, the same source as this one, yet the input is
    // still illegal. For a register's data the number of global data inputs counts, not the number
    // of distinct sources.
    rows.push_back({"register data with four global data inputs", b.connect(shared, DB_OPORT_COMBOUT, reg5,
                                                                            DB_IPORT_DATAIN),
                    false});
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_ENA, DB_IPORT_SCLR, DB_IPORT_SLOAD, DB_IPORT_ASDATA}) {
        b.connect(shared, DB_OPORT_COMBOUT, reg5, port)->set_global_type(GLOBAL_CLOCK);
    }
    // A clock buffer drives the clock and the asynchronous clear, so reg5 has global data inputs
    // and a clock at the same time.
    CDB_ATOM_NODE* clkbuf = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "clkbuf");
    b.connect(clkbuf, DB_OPORT_CLOCK_OUT, reg5, DB_IPORT_CLK);
    b.connect(clkbuf, DB_OPORT_CLOCK_OUT, reg5, DB_IPORT_ACLR);
    // The register clock stays legal even though the data inputs of reg5 are global.
    rows.push_back({"register clock with global data inputs", reg5->get_input_term_by_type(DB_IPORT_CLK), true});

    // Transceiver and LVDS blocks without global routes of their own here: only the rows
    // that replace r can make an input legal.
    CDB_ATOM_NODE* lvds_rx = b.add_atom(CDB_ATOM_BASIC_LVDS_RX, "lvds_rx");
    rows.push_back({"lvds receiver fast clock", d.driven(lvds_rx, DB_IPORT_SERDES_FAST_CLK), false});
    rows.push_back({"lvds transmitter clock", d.driven(b.add_atom(CDB_ATOM_BASIC_LVDS_TX, "lvds_tx"), DB_IPORT_CLK0),
                    false});
    rows.push_back({"pma receive buffer reference clock",
                    d.driven(b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, "rx_buf"), DB_IPORT_PMA_RX_BUF_REFCLK), false});
    CDB_ATOM_NODE* tx_buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "tx_buf");
    rows.push_back({"pma transmit buffer serial clock", d.driven(tx_buf, DB_IPORT_PMA_BUF_SERIAL_CLK), false});
    // On the same transmit buffer the serial clock is illegal but plain data is legal, so the
    // verdict depends on the port, not only the atom kind.
    rows.push_back({"pma transmit buffer data", d.driven(tx_buf, DB_IPORT_DATAIN), true});
    rows.push_back({"pma clock generation", d.driven(b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb"),
                                                     DB_IPORT_PMA_CGB_CLKIN),
                    false});
    CDB_ATOM_NODE* aux = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_AUX, "aux");
    CDB_ATOM_NODE* aux_divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "aux_divider");
    // The auxiliary reference clock is illegal when fed from a reference clock divider rather than
    // from a core cell.
    rows.push_back({"pma auxiliary reference clock from a divider",
                    b.connect(aux_divider, DB_OPORT_REFCLKOUT, aux, DB_IPORT_PMA_AUX_REFCLK), false});
    rows.push_back({"pma auxiliary calibration clock", d.driven(aux, DB_IPORT_PMA_AUX_CAL_CLK), false});
    rows.push_back({"pma auxiliary test clock", d.driven(aux, DB_IPORT_PMA_AUX_TEST_CLK), false});
    rows.push_back({"pma auxiliary data", d.driven(aux, DB_IPORT_DATAIN), true});

    CDB_ATOM_NODE* cdr_mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "cdr_mux");
    rows.push_back({"cdr select mux", d.driven(cdr_mux, DB_IPORT_CDR_REFCLK_SELECT_IN0), false});
    CDB_ATOM_NODE* channel_pll = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "channel_pll");
    rows.push_back({"channel pll cdr refclk", d.driven(channel_pll, DB_IPORT_CDR_REFCLK), false});
    // Channel PLL and LC PLL reset inputs are legal while their reference clock inputs are not.
    rows.push_back({"channel pll reset", d.driven(channel_pll, DB_IPORT_PLL_RESET), true});
    CDB_ATOM_NODE* lc_pll = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc_pll");
    // The option ftk_module_clocks_enable_lc_pll_pldclk is not set in this test;
    // LcPllPldClockWithTheSwitchOn sets it.
    rows.push_back({"lc pll pld clock, switch off", d.driven(lc_pll, DB_IPORT_LC_PLL_PLDCLK), false});
    rows.push_back({"lc pll refclk", d.driven(lc_pll, DB_IPORT_LC_PLL_REFCLK), false});
    rows.push_back({"lc pll alternative refclk", d.driven(lc_pll, DB_IPORT_LC_PLL_REFCLK_ALT), false});
    rows.push_back({"lc pll reset", d.driven(lc_pll, DB_IPORT_LC_PLL_RESET), true});

    CDB_ATOM_NODE* dqs = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs");
    CDB_ATOM_NODE* ddio_dqs = b.add_atom(CDB_ATOM_BASIC_DDIO_IN, "ddio_dqs");
    // The same DDIO clock port is illegal when driven from the DQS bus output and legal when
    // driven from a core cell.
    rows.push_back({"ddio clock from the dqs bus", b.connect(dqs, DB_OPORT_DQSBUSOUT, ddio_dqs, DB_IPORT_CLK), false});
    CDB_ATOM_NODE* ddio = b.add_atom(CDB_ATOM_BASIC_DDIO_IN, "ddio");
    rows.push_back({"ddio clock from the core", d.driven(ddio, DB_IPORT_CLK), true});
    rows.push_back({"ddio data", d.driven(ddio, DB_IPORT_DATAIN), false});
    CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "obuf");
    rows.push_back({"output enable", d.driven(obuf, DB_IPORT_OE), true});
    rows.push_back({"termination control", d.driven(obuf, DB_IPORT_SERIESTERMINATIONCONTROL), false});
    rows.push_back({"pll dll output", d.driven(b.add_atom(CDB_ATOM_BASIC_PLL_DLL_OUTPUT, "dll_out"),
                                               DB_IPORT_IN_CLK), false});
    CDB_ATOM_NODE* burst = b.add_atom(CDB_ATOM_BASIC_CLKBURST, "burst");
    rows.push_back({"clock burst enable", d.driven(burst, DB_IPORT_ENA), true});
    CDB_ATOM_NODE* select = b.add_atom(CDB_ATOM_BASIC_CLKSELECT, "select");
    // Drives index 2 of the clock-select input rather than index 0.
    rows.push_back({"clock select clock", d.driven(select, DB_IPORT_IN_CLK, 2), false});
    rows.push_back({"clock select select", d.driven(select, DB_IPORT_CLKSELECT), true});
    CDB_ATOM_NODE* gate = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "gate");
    rows.push_back({"clock buffer clock", d.driven(gate, DB_IPORT_IN_CLK), false});
    rows.push_back({"clock buffer enable", d.driven(gate, DB_IPORT_ENA), true});

    // Reference-clock selector inputs by their source.
    CDB_ATOM_NODE* refsel = b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, "refsel");
    CDB_ATOM_NODE* pin = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "pin");
    // Each source uses its own CLKIN index, 0 to 3, so the four selector rows do not share one
    // input.
    rows.push_back({"selector from a pin", b.connect(pin, DB_OPORT_BUFFER_OUT, 0, refsel, DB_IPORT_CLKIN, 0), false});
    CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "divider");
    rows.push_back({"selector from a divider",
                    b.connect(divider, DB_OPORT_REFCLKOUT, 0, refsel, DB_IPORT_CLKIN, 1), false});
    CDB_ATOM_NODE* rx = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx");
    rows.push_back({"selector from a channel clock, local",
                    b.connect(rx, DB_OPORT_RX_PLD_CLK, 0, refsel, DB_IPORT_CLKIN, 2), false});
    CDB_ATOM_ITERM* rx_global = b.connect(rx, DB_OPORT_RX_PMA_CLK, 0, refsel, DB_IPORT_CLKIN, 3);
    // Only this connection is marked GLOBAL_CLOCK. The same rx atom's other output on CLKIN index
    // 2 stays AUTO and is illegal.
    rx_global->set_global_type(GLOBAL_CLOCK);
    rows.push_back({"selector from a channel clock, global", rx_global, true});
    CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "selector_cgb");
    rows.push_back({"selector from a clock generation block",
                    b.connect(cgb, DB_OPORT_TX_CGB_PCLK, 0, refsel, DB_IPORT_IQTXRXCLK, 0), false});
    rows.push_back({"selector from the core", d.driven(refsel, DB_IPORT_CORECLKIN), true});
    // The input is created with no driving source and is still legal.
    rows.push_back({"selector without a source", b.input(refsel, DB_IPORT_ADJPLLIN), true});

    CDB_ATOM_NODE* fpll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "fpll");
    rows.push_back({"fractional pll transceiver clock", d.driven(fpll, DB_IPORT_IQTXRXCLK_FPLL), false});
    rows.push_back({"fractional pll feedback", d.driven(fpll, DB_IPORT_COREFBCLK), true});
    rows.push_back({"phy clock buffer", d.driven(b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "phy"), DB_IPORT_IN_CLK), false});
    rows.push_back({"pll dpa output", d.driven(b.add_atom(CDB_ATOM_BASIC_PLL_DPA_OUTPUT, "dpa"), DB_IPORT_DPA_VCOPH),
                    false});
    rows.push_back({"dqs delay chain", d.driven(dqs, DB_IPORT_DQSIN), false});
    // Any other atom: the block decides.
    CDB_ATOM_NODE* mac = b.add_atom(CDB_ATOM_BASIC_MAC, "mac");
    // These match the block-level cases: DSP AX is reachable, and CLK0 has no global route, so it
    // is rejected.
    rows.push_back({"dsp data", d.driven(mac, DB_IPORT_AX), true});
    rows.push_back({"dsp clock without a global route", d.driven(mac, DB_IPORT_CLK0), false});

    // start() runs only here, after every row's atom and connection exists.
    d.start();
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(d.valid(row.iterm), row.legal);
    }
    // Both checks treat a null iterm as an internal error carrying the text "iterm != NULL".
    FTK_EXPECT_INTERNAL_ERROR(d.valid(nullptr), "iterm != NULL");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_is_valid_global_dest(d.place(), nullptr), "iterm != NULL");
}

// Steps the first input through the raw global-type values 0 to 8 after start. Only the
// global-destination check changes; the routing check stays true for every value.
TEST(FtkClocksUtilDest, GlobalSettingsThatForbidAClockNetwork) {
    DEST d;
    CDB_ATOM_NODE* lcell = d.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell");
    std::vector<CDB_ATOM_ITERM*> inputs;
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_DATAA, DB_IPORT_DATAB}) inputs.push_back(d.driven(lcell, port));
    d.start();
    // Loops over integer values cast to the enum rather than named constants, so each value from 0
    // to 8 is covered.
    for (int global_type = 0; global_type <= 8; ++global_type) {
        SCOPED_TRACE(global_type);
        inputs[0]->set_global_type(static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(global_type));
        // Values 2, 3 and 7 make the global-destination check fail.
        const bool forbidden = global_type == 2 || global_type == 3 || global_type == 7;
        EXPECT_TRUE(ftk_clocks_is_valid_routing_dest(d.place(), inputs[0]));
        EXPECT_EQ(ftk_clocks_is_valid_global_dest(d.place(), inputs[0]), !forbidden);
    }
}

// Both the logic cell and the LUT RAM have three distinct sources: the queried input's own source
// plus two global ones. Their verdicts move with the logic block limit property.
TEST(FtkClocksUtilDest, DeviceLimitsOfLogicAndRamBlocks) {
    DEST d;
    CDB_ATOM_NODE* lcell = d.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell");
    CDB_ATOM_ITERM* first = d.driven(lcell, DB_IPORT_DATAA);
    d.driven(lcell, DB_IPORT_DATAB, 0, GLOBAL_CLOCK);
    d.driven(lcell, DB_IPORT_DATAC, 0, GLOBAL_CLOCK);
    CDB_ATOM_NODE* lutram = d.b.add_atom(CDB_ATOM_BASIC_LUTRAM, "lutram");
    CDB_ATOM_ITERM* lutram_in = d.driven(lutram, DB_IPORT_CLK0);
    d.driven(lutram, DB_IPORT_PORTAADDR, 0, GLOBAL_CLOCK);
    d.driven(lutram, DB_IPORT_ENA0, 0, GLOBAL_CLOCK);
    d.start();
    // Three distinct sources: within 4, beyond 2; the count goes with the property.
    EXPECT_TRUE(d.valid(first));
    // A limit of 2 rejects both, so the LUT RAM is counted against this logic block limit.
    d.basic().set_int(DEV_BASIC_INFO_INT_LAB_MAX_GLOBALS, 2);
    EXPECT_FALSE(d.valid(first));
    EXPECT_FALSE(d.valid(lutram_in));
    // A limit of 3 accepts three sources, so the limit is inclusive.
    d.basic().set_int(DEV_BASIC_INFO_INT_LAB_MAX_GLOBALS, 3);
    EXPECT_TRUE(d.valid(first));
    EXPECT_TRUE(d.valid(lutram_in));
    // Without the property a logic block takes 4.
    d.basic().erase_int(DEV_BASIC_INFO_INT_LAB_MAX_GLOBALS);
    EXPECT_TRUE(d.valid(first));
}

// Compiles with no design for each of the three families and checks that the device catalogue
// defines the block limit keys. The non-global register control signal limit must be 3.
TEST(FtkClocksUtilDest, CatalogueSetsTheBlockLimitsOnEveryFamily) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        const DEV_BASIC_INFO* info = compile.device()->get_basic_info();
        for (DEV_BASIC_INFO_INT_DATA_ENUM key :
             {DEV_BASIC_INFO_INT_MAX_NON_GLOBAL_FF_CONTROL_SIGNALS, DEV_BASIC_INFO_INT_LAB_MAX_GLOBALS,
              DEV_BASIC_INFO_INT_RAM_MAX_GLOBALS}) {
            EXPECT_TRUE(info->is_valid_int_enum(key));
        }
        EXPECT_EQ(info->get_int_data(DEV_BASIC_INFO_INT_MAX_NON_GLOBAL_FF_CONTROL_SIGNALS), 3);
        EXPECT_TRUE(info->is_valid_bool_enum(DEV_BASIC_INFO_BOOL_RAM_PAIRED_CLOCKS_SHARE_GLOBAL));
    }
}

// Builds the two cases AtomKindRulesInTableOrder rejects: five distinct sources on a logic cell,
// and a register data input with four global data inputs. The override option then makes both
// legal.
TEST(FtkClocksUtilDest, NoLogicBlockCountWithTheLabRestrictionOverridden) {
    DEST d;
    CDB_ATOM_NODE* lcell = d.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell");
    CDB_ATOM_ITERM* first = d.driven(lcell, DB_IPORT_DATAA);
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD, DB_IPORT_DATAE}) {
        d.driven(lcell, port, 0, GLOBAL_CLOCK);
    }
    CDB_ATOM_NODE* reg = d.b.add_atom(CDB_ATOM_BASIC_FF, "reg");
    CDB_ATOM_ITERM* data = d.driven(reg, DB_IPORT_DATAIN);
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_ENA, DB_IPORT_SCLR, DB_IPORT_SLOAD, DB_IPORT_ASDATA}) {
        d.driven(reg, port, 0, GLOBAL_CLOCK);
    }
    d.start();
    // The option is set after start() and is read when the queries below run.
    d.compile->set_on("vpr_override_lab_global_restriction");
    EXPECT_TRUE(d.valid(first));
    EXPECT_TRUE(d.valid(data));
}

// With the override enabled, a per-port key decides the verdict. The key is built from the atom
// kind and the port name, as in ftk_module_clocks_LCELL_COMB_DATAA_is_valid_global_dest_port.
TEST(FtkClocksUtilDest, TheOverrideKeyDecidesItsPair) {
    DEST d;
    CDB_ATOM_NODE* lcell = d.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell");
    CDB_ATOM_ITERM* dataa = d.driven(lcell, DB_IPORT_DATAA);
    CDB_ATOM_ITERM* datab = d.driven(lcell, DB_IPORT_DATAB);
    CDB_ATOM_ITERM* cin = d.driven(lcell, DB_IPORT_CIN);
    d.start();
    d.compile->set_on("ftk_module_clocks_debug_is_valid_global_dest");
    d.compile->set_on("ftk_module_clocks_enable_is_valid_global_dest_override");
    // Turning DATAA off makes a normally legal input illegal. Turning CIN on makes a carry input,
    // normally illegal, legal.
    d.compile->set_off("ftk_module_clocks_LCELL_COMB_DATAA_is_valid_global_dest_port");
    d.compile->set_on("ftk_module_clocks_LCELL_COMB_CIN_is_valid_global_dest_port");
    EXPECT_FALSE(d.valid(dataa));
    // DATAB has no key, so it keeps its normal legal verdict.
    EXPECT_TRUE(d.valid(datab));
    EXPECT_TRUE(d.valid(cin));
    // The debug line shows the verdict before the override.
    EXPECT_TRUE(d.compile->capture().has_debug_line_containing(
        "CLOCKS: Clock destination LCELL_COMB.DATAA (is_valid_global_dest is 1)"));
    EXPECT_TRUE(d.compile->capture().has_debug_line_containing(
        "CLOCKS: Clock destination LCELL_COMB.CIN (is_valid_global_dest is 0)"));
}

// Turns on the LC PLL PLD clock option, yet the input stays illegal because the block check for
// that element and port finds no route.
TEST(FtkClocksUtilDest, LcPllPldClockWithTheSwitchOn) {
    DEST d;
    CDB_ATOM_NODE* lc_pll = d.b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc_pll");
    CDB_ATOM_ITERM* pldclk = d.driven(lc_pll, DB_IPORT_LC_PLL_PLDCLK);
    d.start();
    d.compile->set_on("ftk_module_clocks_enable_lc_pll_pldclk");
    // The transceiver PLL has no block with a global route to its PLD clock here.
    EXPECT_FALSE(d.valid(pldclk));
    EXPECT_FALSE(ftk_clocks_is_valid_routing_dest_to_block(d.place(), lc_pll->get_dev_element_enum(),
                                                           DB_IPORT_LC_PLL_PLDCLK, 0));
}

// Asks which clock type each source output must have when it drives a reference clock selector or
// other logic. Only the core cell feeding CORECLKIN yields AUTO; the rest yield -1.
TEST(FtkClocksUtilDest, RequiredClockTypeOfSourcesFeedingReferenceClockSelectors) {
    DEST d;
    DESIGN_BUILDER& b = d.b;
    CDB_ATOM_NODE* refsel = b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, "refsel");
    CDB_ATOM_NODE* core = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core");
    b.connect(core, DB_OPORT_COMBOUT, 0, refsel, DB_IPORT_CORECLKIN, 0);
    CDB_ATOM_NODE* pin = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "pin");
    // The pin's connection is marked GLOBAL_CLOCK and still yields -1.
    b.connect(pin, DB_OPORT_BUFFER_OUT, 0, refsel, DB_IPORT_CLKIN, 0)->set_global_type(GLOBAL_CLOCK);
    CDB_ATOM_NODE* clkbuf = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "clkbuf");
    b.connect(clkbuf, DB_OPORT_CLOCK_OUT, 0, refsel, DB_IPORT_CLKIN, 1);
    CDB_ATOM_NODE* other = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "other");
    // This source drives an ordinary logic cell, not the selector, and yields -1.
    b.connect(other, DB_OPORT_COMBOUT, 0, b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "sink"), DB_IPORT_DATAA, 0);
    d.start();
    const struct {
        CDB_ATOM_NODE* atom;
        DB_OUTPUT_PORT_TYPE port;
        int clock_type;
    } cases[] = {
        {core, DB_OPORT_COMBOUT, CDB_CLKBUF_CLOCK_TYPE_AUTO},
        {pin, DB_OPORT_BUFFER_OUT, -1},
        {clkbuf, DB_OPORT_CLOCK_OUT, -1},
        {other, DB_OPORT_COMBOUT, -1},
    };
    for (const auto& c : cases) {
        // Failures are labelled by the atom's hierarchical path, since the cases have no names of
        // their own.
        SCOPED_TRACE(c.atom->get_string_hpath());
        EXPECT_EQ(ftk_clocks_get_oterm_required_clock_type(d.place(), c.atom->get_output_term_by_type(c.port)),
                  c.clock_type);
    }
}
