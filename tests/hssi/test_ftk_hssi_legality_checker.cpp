// The post-fit core-clock check of the Torvik transceiver PCS atoms: a placed netlist
// with one channel group per case, checked once; the family dispatch, the 0-ppm dump
// lines and the constructor's internal errors.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_legality_checker.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// Casts the raw port numbers the netlist uses into input and output port types.
constexpr DB_INPUT_PORT_TYPE hlc_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE hlc_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// The first and last FTK debug lines of every Torvik check, even when there is nothing to check.
const char* const HLC_START = "Start checking core clk connections.....";
const char* const HLC_END = "End checking core clk connections.....";

// Channel blocks of three general channel groups and one group per 10G RX partner case.
constexpr int HLC_GENERAL_PARENTS = 3;
// Parents 3, 4 and 5 each hold one partner case of 10G RX in mode 7.
constexpr int HLC_PARTNER_PARENTS = 3;
// Blocks per parent; hlc_case_design places 22 atoms on parent 0, 19 on parent 1 and 14 on parent
// 2, so 40 leaves room.
constexpr int HLC_CHILDREN = 40;

// The built device and, for each parent, the global ids of its child blocks in creation order.
struct HLC_DEVICE {
    DEV_DEVICE* device = nullptr;
    std::vector<std::vector<DEV_GLOBAL_ID>> children;
};

// Builds a catalogue device with LAB blocks as the parent level and M10K blocks as leaves. Parent
// p sits at (p, 0) and its children at (p, 1, c), so every atom placed under one parent shares
// that parent's id.
HLC_DEVICE hlc_device(DEV_FAMILY_ENUM family) {
    HLC_DEVICE made;
    CATALOGUE_BUILDER builder(CATALOGUE_PART{family, DEV_PART_GENERIC, 1, "hlc", 8, 8});
    const DYGR_PHYS_IMPL_INFO* parent_impl = builder.add_phys_impl(DEV_ELEMENT_LAB, DEV_PHYS_IMPL_DEFAULT, {});
    builder.set_hierarchy_level(DEV_ELEMENT_LAB, 1);
    const DYGR_PHYS_IMPL_INFO* leaf_impl = builder.add_phys_impl(DEV_ELEMENT_M10K, DEV_PHYS_IMPL_DEFAULT, {});
    // GID 0 stays a block of no channel, the key of unplaced atoms.
    builder.add_block(leaf_impl, 7, 7, 0);
    for (int p = 0; p < HLC_GENERAL_PARENTS + HLC_PARTNER_PARENTS; ++p) {
        const DEV_GLOBAL_ID parent = builder.add_block(parent_impl, p, 0, 0);
        made.children.emplace_back();
        for (int c = 0; c < HLC_CHILDREN; ++c) made.children.back().push_back(builder.add_block(leaf_impl, p, 1, c, parent));
    }
    // The device exists only once finish returns; the ids collected above refer into it.
    made.device = builder.finish();
    return made;
}

// The design with where each atom is placed: (parent, child) indexes.
class HLC_NETLIST {
public:
    // Always a Torvik design, whatever family the device is built for.
    HLC_NETLIST() : m_b("hlc", DEV_FAMILY_TORVIK) {}

    // Creates the atom and, when a parent index is given, reserves that parent's next free child
    // for it; atoms without one are never placed.
    CDB_ATOM_NODE* add(CDB_ATOM_BASIC_TYPE type, const std::string& name, int parent = -1) {
        CDB_ATOM_NODE* atom = m_b.add_atom(type, name.c_str());
        if (parent >= 0) {
            m_places[name] = {parent, m_next_child[parent]++};
        }
        return atom;
    }
    DESIGN_BUILDER& b() { return m_b; }

    // A transmit PLL on a block of its own.
    CDB_ATOM_NODE* pll(const std::string& name) { return add(CDB_ATOM_BASIC_HSSI_LC_PLL, name, 0); }

    // The transmit path of a TX PCS towards its serial pin, clocked by `pll` through the
    // x1 clock that `x1_sel` selects (10: through a neighbouring clock generation block);
    // the serial output drives a pad through an output buffer when `pad` is set.
    void tx_path(const std::string& n, CDB_ATOM_NODE* pcs, DB_OUTPUT_PORT_TYPE pcs_out, DB_INPUT_PORT_TYPE pif_in,
                 CDB_ATOM_NODE* pll, bool pad, int x1_sel = 3) {
        // None of these four atoms gets a block.
        CDB_ATOM_NODE* pif = add(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, n + "|pif");
        CDB_ATOM_NODE* ser = add(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, n + "|ser");
        CDB_ATOM_NODE* cgb = add(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, n + "|cgb");
        CDB_ATOM_NODE* buf = add(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, n + "|txbuf");
        m_b.connect(pcs, pcs_out, pif, pif_in);
        m_b.connect(ser, DB_OPORT_TX_PARALLEL_CLK, pif, hlc_ip(4801));
        // The clock generation block drives the serializer, which clocks the PCS-PMA interface;
        // the checker follows this chain back to the PLL.
        m_b.connect(cgb, hlc_op(5803), ser, hlc_ip(3070));
        m_b.set_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL, x1_sel);
        // Selection 10 reaches the PLL through a neighbouring block's output. Any other value
        // wires the PLL straight to this block, so a selection the checker does not know, such as
        // 7, still has a PLL connected.
        if (x1_sel == 10) {
            CDB_ATOM_NODE* neighbour = add(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, n + "|cgb_neighbour");
            m_b.connect(neighbour, hlc_op(5800), cgb, hlc_ip(4774));
            m_b.connect(pll, DB_OPORT_CLKCDR, neighbour, hlc_ip(4768));
        } else {
            m_b.connect(pll, DB_OPORT_CLKCDR, cgb, hlc_ip(4768));
        }
        m_b.connect(ser, hlc_op(5535), buf, hlc_ip(4459));
        // Without a pad the transmit buffer's output is a design output, and a 0-ppm assignment
        // goes on the buffer.
        if (!pad) {
            m_b.output(buf, hlc_op(5535));
            return;
        }
        CDB_ATOM_NODE* obuf = add(CDB_ATOM_BASIC_IO_OBUF, n + "|obuf");
        CDB_ATOM_NODE* pin = add(CDB_ATOM_BASIC_IO_PAD, n + "|tx_pin");
        m_b.connect(buf, hlc_op(5535), obuf, DB_IPORT_BUFFER_IN);
        m_b.connect(obuf, DB_OPORT_BUFFER_OUT, pin, DB_IPORT_PAD_IN);
        m_b.output(pin, DB_OPORT_PAD_OUT);
    }

    // An 8G TX channel whose PLD interface ("<n>|pld") takes its core clock from
    // elsewhere; the PCS is "<n>|pcs".
    CDB_ATOM_NODE* tx8(const std::string& n, CDB_ATOM_NODE* pll, bool pad = false, int x1_sel = 3) {
        // Every 8G TX PCS and its PLD interface sit under parent 0, so all these channels share
        // one parent id.
        CDB_ATOM_NODE* pcs = add(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, n + "|pcs", 0);
        CDB_ATOM_NODE* pld = add(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, n + "|pld", 0);
        m_b.connect(pld, DB_OPORT_TX_PLD_CLK, pcs, hlc_ip(4525));
        m_b.connect(pcs, hlc_op(5597), pld, hlc_ip(4810));
        // With the channel clock turned off, the PLD interface's core clock comes from its input,
        // which each case wires to some source.
        m_b.set_bool(pld, CGA_BOOL_HSSI_PLD_PCS_8G_CLK_FROM_CHANNEL, false);
        tx_path(n, pcs, hlc_op(5535), hlc_ip(4811), pll, pad, x1_sel);
        return pld;
    }
    CDB_ATOM_NODE* tx10(const std::string& n, CDB_ATOM_NODE* pll, int mode, int in_width, int out_width,
                        int parent = 1) {
        // 10G TX channels default to parent 1; with no PLL the transmit path is left out.
        CDB_ATOM_NODE* pcs = add(CDB_ATOM_BASIC_HSSI_10G_TX_PCS, n + "|pcs", parent);
        CDB_ATOM_NODE* pld = add(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, n + "|pld", parent);
        m_b.connect(pld, DB_OPORT_TX_PLD_CLK, pcs, hlc_ip(5657));
        m_b.connect(pcs, hlc_op(6535), pld, hlc_ip(5987));
        m_b.set_bool(pld, CGA_BOOL_HSSI_PLD_PCS_10G_CLK_FROM_CHANNEL, false);
        // Mode and gearbox widths are the enum values the checker reads; widths (4, 0) and (2, 3)
        // are the failing cases below.
        m_b.set_enum(pcs, CGA_ENUM_HSSI_10G_TX_PROT_MODE, mode);
        m_b.set_enum(pcs, CGA_ENUM_HSSI_10G_TX_GEARBOX_IN_WIDTH, in_width);
        m_b.set_enum(pcs, CGA_ENUM_HSSI_10G_TX_GEARBOX_OUT_WIDTH, out_width);
        if (pll != nullptr) tx_path(n, pcs, hlc_op(6546), hlc_ip(5988), pll, false);
        return pld;
    }
    // An 8G RX channel with its receive path from the serial pin "<n>|rx_pin".
    CDB_ATOM_NODE* rx8(const std::string& n, bool rate_match) {
        // 8G RX channels sit under parent 2.
        CDB_ATOM_NODE* pcs = add(CDB_ATOM_BASIC_HSSI_8G_RX_PCS, n + "|pcs", 2);
        CDB_ATOM_NODE* pld = add(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, n + "|pld", 2);
        m_b.connect(pld, DB_OPORT_RX_PLD_CLK, pcs, hlc_ip(4485));
        m_b.connect(pcs, hlc_op(5597), pld, hlc_ip(4810));
        m_b.set_bool(pld, CGA_BOOL_HSSI_PLD_PCS_8G_CLK_FROM_CHANNEL, false);
        // Rate match is written as 1 or 0.
        m_b.set_enum(pcs, CGA_ENUM_HSSI_8G_RX_RATE_MATCH, rate_match ? 1 : 0);
        CDB_ATOM_NODE* pif = add(CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, n + "|pif");
        CDB_ATOM_NODE* deser = add(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, n + "|deser");
        // The receive chain from pin to PCS; none of it is placed.
        CDB_ATOM_NODE* cdr = add(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, n + "|cdr");
        CDB_ATOM_NODE* buf = add(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, n + "|rxbuf");
        CDB_ATOM_NODE* ibuf = add(CDB_ATOM_BASIC_IO_IBUF, n + "|ibuf");
        CDB_ATOM_NODE* pin = add(CDB_ATOM_BASIC_IO_PAD, n + "|rx_pin");
        m_b.connect(pif, DB_OPORT_DATAOUT, pcs, hlc_ip(4459));
        m_b.connect(deser, DB_OPORT_DATAOUT, pif, hlc_ip(4801));
        m_b.connect(cdr, DB_OPORT_CLKCDR, deser, hlc_ip(4754));
        m_b.connect(buf, DB_OPORT_DATAOUT, cdr, hlc_ip(2891));
        m_b.connect(ibuf, DB_OPORT_BUFFER_OUT, buf, hlc_ip(4459));
        m_b.connect(pin, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
        return pld;
    }
    // A PLL output counter of a fractional PLL whose reference-clock select is fed by
    // `refclk_source` through `refclk_port`.
    CDB_ATOM_NODE* counter(const std::string& n, CDB_ATOM_NODE* refclk_source, DB_OUTPUT_PORT_TYPE refclk_port) {
        CDB_ATOM_NODE* cnt = add(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, n + "|counter");
        CDB_ATOM_NODE* fpll = add(CDB_ATOM_BASIC_FRACTIONAL_PLL, n + "|fpll");
        CDB_ATOM_NODE* sel = add(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, n + "|refclk_sel");
        // The fractional PLL's phase 0 drives the counter, and the refclk select feeds the PLL
        // from refclk_source; the checker follows the counter back to that source.
        m_b.connect(fpll, DB_OPORT_VCOPH, 0, cnt, DB_IPORT_VCOPH0, 0);
        m_b.connect(sel, DB_OPORT_CLKOUT, fpll, DB_IPORT_REFCLKIN);
        m_b.connect(refclk_source, refclk_port, sel, DB_IPORT_CLKIN);
        // The passing cases use source 0; the internal-error test sets 2.
        m_b.set_enum(cnt, CGA_ENUM_PLL_C_CNT_FPLL_SRC, 0);
        return cnt;
    }
    // The user's 0-ppm core clock on a serial pin.
    void zero_ppm(const std::string& pin) {
        CDB_ATOM_NODE* atom = m_b.atom(pin.c_str());
        // The assignment is made from the atom to itself with value "1".
        m_b.set_assignment(atom, atom, ACF_ZERO_PPM_CORE_CLOCK, "1");
    }

    // The design goes to the compile; the atoms then get their blocks.
    void place(FITCC_ENV* env, const HLC_DEVICE& device) const {
        // Runs after the compile has set up its environment: each placed atom, looked up there by
        // name, gets the global id of its (parent, child) block.
        for (const auto& [name, where] : m_places)
            ftk_test_env_atom(env, name.c_str())->set_location_index(
                static_cast<int>(device.children[where.first][where.second]));
    }
    DESIGN* take() { return m_b.take(); }

private:
    DESIGN_BUILDER m_b;
    std::map<std::string, std::pair<int, int>> m_places;
    int m_next_child[HLC_GENERAL_PARENTS + HLC_PARTNER_PARENTS] = {};
};

// The atom kind, atom name and reason each expected warning carries.
struct HLC_EXPECTED {
    const char* kind;
    const char* atom;
    std::string reason;
};

// Builds the whole warning text as the checker posts it; each reason is compared character for
// character, spacing included.
std::string hlc_warning(const HLC_EXPECTED& e) {
    return std::string("Coreclk source from ") + e.kind + " atom " + e.atom +
           " do not have same 0ppm source with respected to PCS internal clock because " + e.reason + ".";
}

// One row per numbered case; a row without expected warning passes.
void hlc_case_design(HLC_NETLIST& n, std::vector<HLC_EXPECTED>& expected) {
    // Two PLLs on parent 0 give the cases of a shared TX PLL and of differing ones.
    DESIGN_BUILDER& b = n.b();
    CDB_ATOM_NODE* pll_a = n.pll("pll_a");
    CDB_ATOM_NODE* pll_b = n.pll("pll_b");

    // 8G TX.
    CDB_ATOM_NODE* own = n.tx8("t41", pll_a);
    // The PLD interface clocks itself; no warning.
    b.connect(own, DB_OPORT_TX_PLD_CLK, own, hlc_ip(4856));
    // The core clock comes from another channel on the same PLL; no warning.
    CDB_ATOM_NODE* shared = n.tx8("t42", pll_a);
    b.connect(n.tx8("t42_src", pll_a), DB_OPORT_TX_PLD_CLK, shared, hlc_ip(4856));
    // The source channel runs on pll_b and the clocked one on pll_a, so it warns.
    b.connect(n.tx8("t43_src", pll_b), DB_OPORT_TX_PLD_CLK, n.tx8("t43", pll_a), hlc_ip(4856));
    expected.push_back({"8G TX PCS", "t43|pcs",
                        "Input port coreclk of 8G TX PCS atom t43|pcs is connected to 8G TX PCS atom from different "
                        "channel which are not sharing same TX PLL"});
    // The same mismatch passes with a 0-ppm assignment on the transmit buffer, and likewise with
    // the assignment on the pin of a channel that has a pad.
    b.connect(b.atom("t43_src|pld"), DB_OPORT_TX_PLD_CLK, n.tx8("t44", pll_a), hlc_ip(4856));
    n.zero_ppm("t44|txbuf");
    b.connect(b.atom("t43_src|pld"), DB_OPORT_TX_PLD_CLK, n.tx8("t44_pad", pll_a, true), hlc_ip(4856));
    n.zero_ppm("t44_pad|tx_pin");
    // The mismatch passes again once the PCS's PLD clock mode is 2.
    b.connect(b.atom("t43_src|pld"), DB_OPORT_TX_PLD_CLK, n.tx8("t52", pll_a), hlc_ip(4856));
    b.set_enum(b.atom("t52|pcs"), CGA_ENUM_HSSI_8G_TX_PLD_CLK_MODE, 2);
    // The PLL found through an unused x1 clock; none for an unknown selection.
    b.connect(b.atom("t42_src|pld"), DB_OPORT_TX_PLD_CLK, n.tx8("t42_nb", pll_a, false, 10), hlc_ip(4856));
    b.connect(b.atom("t42_src|pld"), DB_OPORT_TX_PLD_CLK, n.tx8("t43_sel", pll_a, false, 7), hlc_ip(4856));
    expected.push_back({"8G TX PCS", "t43_sel|pcs",
                        "Input port coreclk of 8G TX PCS atom t43_sel|pcs is connected to 8G TX PCS atom from "
                        "different channel which are not sharing same TX PLL"});

    // 8G RX.
    CDB_ATOM_NODE* r_src = n.rx8("r_src", false);
    // r_src clocks its own PLD interface and is the clock source of the later RX cases.
    b.connect(r_src, DB_OPORT_RX_PLD_CLK, r_src, hlc_ip(4835));
    // A clock from another channel with rate match on warns; the 0-ppm pin of r24 makes the same
    // wiring pass.
    b.connect(r_src, DB_OPORT_RX_PLD_CLK, n.rx8("r23", true), hlc_ip(4835));
    expected.push_back({"8G RX PCS", "r23|pcs",
                        "Input port coreclk from atom r23|pcs is fed by output port clkout from different channel with "
                        "rate match turn on"});
    b.connect(r_src, DB_OPORT_RX_PLD_CLK, n.rx8("r24", true), hlc_ip(4835));
    n.zero_ppm("r24|rx_pin");
    // Without rate match, a clock from another channel still warns, with a shorter reason.
    b.connect(r_src, DB_OPORT_RX_PLD_CLK, n.rx8("r12", false), hlc_ip(4835));
    expected.push_back({"8G RX PCS", "r12|pcs",
                        "Input port coreclk from atom r12|pcs is fed by output port clkout from different channel"});
    CDB_ATOM_NODE* r14 = n.rx8("r14", false);
    // The counter's PLL takes its reference from r_src's clock, which passes.
    b.connect(n.counter("r14", r_src, DB_OPORT_RX_PLD_CLK), DB_OPORT_DIVCLK, r14, hlc_ip(4835));
    // An input buffer that feeds the reference of the r15, r15f and x75f counters; it is never
    // placed.
    CDB_ATOM_NODE* refclk_pin = n.add(CDB_ATOM_BASIC_IO_IBUF, "refclk_ibuf");
    // A counter whose PLL is fed from that buffer passes only with a 0-ppm assignment on the RX
    // pin; r15f, without one, warns.
    b.connect(n.counter("r15", refclk_pin, DB_OPORT_BUFFER_OUT), DB_OPORT_DIVCLK, n.rx8("r15", false), hlc_ip(4835));
    n.zero_ppm("r15|rx_pin");
    b.connect(n.counter("r15f", refclk_pin, DB_OPORT_BUFFER_OUT), DB_OPORT_DIVCLK, n.rx8("r15f", false),
              hlc_ip(4835));
    expected.push_back({"8G RX PCS", "r15f|pcs",
                        "bxl_pll ? feeds rx_pld_clk from 8g_rx_pcs atom r15f|pcs and the refclk source is not from "
                        "rx_clk_out"});

    // 10G TX.
    n.add(CDB_ATOM_BASIC_HSSI_10G_TX_PCS, "x61|pcs", 1);
    // A 10G TX PCS in mode 5 with no PLD interface warns that its PLD clock is not connected.
    b.set_enum(b.atom("x61|pcs"), CGA_ENUM_HSSI_10G_TX_PROT_MODE, 5);
    expected.push_back({"10G TX PCS", "x61|pcs",
                        "Input port pld10gtxpldclk from TX_HSSI_PLD_PCS atom which connected to 10g_TX_PCS "
                        "atomx61|pcsis not connected."});
    // x_src, in mode 4 with both widths 0, is the core-clock source of the 10G cases below.
    CDB_ATOM_NODE* x_src = n.tx10("x_src", pll_a, 4, 0, 0);
    // The same mode 5 with the PLD interface connected passes.
    b.connect(x_src, DB_OPORT_TX_PLD_CLK, n.tx10("x61_pld", pll_a, 5, 0, 0), hlc_ip(6052));
    // Widths (4, 0) warn with the gearbox reason; only that reason is expected, although x84 also
    // runs on pll_b.
    b.connect(x_src, DB_OPORT_TX_PLD_CLK, n.tx10("x84", pll_b, 4, 4, 0), hlc_ip(6052));
    expected.push_back({"10G TX PCS", "x84|pcs", "gearbox ratio is 32:64"});
    // x71 clocks itself and x72 shares pll_a with x_src, so both pass; x73, on pll_b, warns.
    CDB_ATOM_NODE* x71 = n.tx10("x71", pll_b, 4, 1, 1);
    b.connect(x71, DB_OPORT_TX_PLD_CLK, x71, hlc_ip(6052));
    b.connect(x_src, DB_OPORT_TX_PLD_CLK, n.tx10("x72", pll_a, 4, 0, 0), hlc_ip(6052));
    b.connect(x_src, DB_OPORT_TX_PLD_CLK, n.tx10("x73", pll_b, 4, 0, 0), hlc_ip(6052));
    expected.push_back({"10G TX PCS", "x73|pcs",
                        "Input port coreclk of 10G TX PCS x73|pcsis connected to 10G TX PCS atom from different "
                        "channel which are not sharing the same TX PLL"});
    // Widths (2, 3) warn that the clock output is connected to the TX PLL.
    b.connect(x_src, DB_OPORT_TX_PLD_CLK, n.tx10("x81", pll_a, 4, 2, 3), hlc_ip(6052));
    expected.push_back({"10G TX PCS", "x81|pcs", "output port tx_clk_out from 10G TX PCS atomx81|pcsis connected to TX_PLL"});
    // A counter fed from x_src's PCS output passes; x75f, fed from the input buffer, warns.
    b.connect(n.counter("x75", b.atom("x_src|pcs"), hlc_op(6529)), DB_OPORT_DIVCLK, n.tx10("x75", pll_a, 4, 0, 0),
              hlc_ip(6052));
    b.connect(n.counter("x75f", refclk_pin, DB_OPORT_BUFFER_OUT), DB_OPORT_DIVCLK, n.tx10("x75f", pll_a, 4, 0, 0),
              hlc_ip(6052));
    expected.push_back({"10G TX PCS", "x75f|pcs",
                        "refclk source of PLL atom refclk_ibuf is not from input port txpldclk from x75f|pcs"});

    // 10G RX in mode 7: the partner of a lower id, of a higher id, and none.
    const int lower = HLC_GENERAL_PARENTS, higher = HLC_GENERAL_PARENTS + 1, none = HLC_GENERAL_PARENTS + 2;
    // The lower group's TX has no PLD interface and warns first; its RX in mode 7 finds this TX as
    // its partner and warns with the same reason.
    n.add(CDB_ATOM_BASIC_HSSI_10G_TX_PCS, "m_lo_tx", lower);
    b.set_enum(b.atom("m_lo_tx"), CGA_ENUM_HSSI_10G_TX_PROT_MODE, 5);
    const std::string lo_reason =
        "Input port pld10gtxpldclk from TX_HSSI_PLD_PCS atom which connected to 10g_TX_PCS atomm_lo_txis not "
        "connected.";
    expected.push_back({"10G TX PCS", "m_lo_tx", lo_reason});
    b.set_enum(n.add(CDB_ATOM_BASIC_HSSI_10G_RX_PCS, "m_lo_rx", lower), CGA_ENUM_HSSI_10G_RX_PROT_MODE, 7);
    expected.push_back({"10G RX PCS", "m_lo_rx", lo_reason});
    // In the higher group the RX is added before its TX, yet it still finds that TX and warns with
    // the TX's reason, ahead of the TX's own warning.
    b.set_enum(n.add(CDB_ATOM_BASIC_HSSI_10G_RX_PCS, "m_hi_rx", higher), CGA_ENUM_HSSI_10G_RX_PROT_MODE, 7);
    const std::string hi_reason =
        "Input port pld10gtxpldclk from TX_HSSI_PLD_PCS atom which connected to 10g_TX_PCS atomm_hi_txis not "
        "connected.";
    expected.push_back({"10G RX PCS", "m_hi_rx", hi_reason});
    n.add(CDB_ATOM_BASIC_HSSI_10G_TX_PCS, "m_hi_tx", higher);
    b.set_enum(b.atom("m_hi_tx"), CGA_ENUM_HSSI_10G_TX_PROT_MODE, 5);
    expected.push_back({"10G TX PCS", "m_hi_tx", hi_reason});
    // Alone under its parent, this RX finds no TX partner.
    b.set_enum(n.add(CDB_ATOM_BASIC_HSSI_10G_RX_PCS, "m_no_rx", none), CGA_ENUM_HSSI_10G_RX_PROT_MODE, 7);
    expected.push_back(
        {"10G RX PCS", "m_no_rx", "8G RX PCS atom m_no_rx did not find any 10G TX PCS atom from same channel"});
}

// A placed netlist on the small channel device, compiled up to the environment.
class HLC_COMPILE {
public:
    // Order matters: the netlist is built, then the device, then the compile that takes the
    // design, and only then are atoms placed in the compile's environment. Debug lines from setup
    // are cleared so only the check's lines remain.
    template <class BUILD>
    explicit HLC_COMPILE(BUILD build, DEV_FAMILY_ENUM device_family = DEV_FAMILY_TORVIK) {
        build(m_netlist);
        m_device = hlc_device(device_family);
        // The compile always gets a Torvik design; device_family only picks the catalogue's
        // family, which the family dispatch then reads.
        m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, m_netlist.take(), m_device.device);
        m_netlist.place(m_compile->setup(), m_device);
        m_compile->capture().clear_debug_lines();
    }
    FTK_TEST_COMPILE& compile() { return *m_compile; }
    FTK_TEST_CAPTURE& capture() { return m_compile->capture(); }
    // Each call runs a fresh checker over the same environment.
    void check() {
        FTK_HSSI_LEGALITY_CHECKER checker(m_compile->env());
        checker.are_coreclk_connections_valid();
    }
    // Texts of every record posted under message number 178012, in posting order.
    std::vector<std::string> warnings() {
        std::vector<std::string> texts;
        for (const MSG_RECORD& record : capture().records_with_number(178012)) texts.push_back(record.text);
        return texts;
    }

private:
    HLC_NETLIST m_netlist;
    HLC_DEVICE m_device;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
};

}  // namespace

TEST(FtkHssiLegalityChecker, OnlyTheFailingCasesWarnInIdOrder) {
    std::vector<HLC_EXPECTED> expected;
    // The callback fills expected while it builds the design.
    HLC_COMPILE c([&](HLC_NETLIST& n) { hlc_case_design(n, expected); });
    c.check();

    std::vector<std::string> texts;
    for (const HLC_EXPECTED& e : expected) texts.push_back(hlc_warning(e));
    // Exact texts in exact order, so an extra, missing or reordered warning fails.
    EXPECT_EQ(c.warnings(), texts);
    // No record other than these warnings is posted, and every record is a warning.
    EXPECT_EQ(c.capture().records().size(), expected.size());
    for (const MSG_RECORD& record : c.capture().records()) EXPECT_EQ(record.type, MSG_POST_TYPE_WARNING);

    const std::vector<std::string> lines = c.capture().debug_texts("FTK");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), HLC_START);
    EXPECT_EQ(lines.back(), HLC_END);
    // The lower partner comes from the map, the higher one from the scan.
    EXPECT_EQ(c.capture().debug_lines_containing("is having same parent id as 10G rx pcs atom").size(), 1u);
    EXPECT_TRUE(c.capture().has_debug_line_containing("10G tx pcs atom m_lo_tx is having same parent id"));
    // Trace lines of single passing cases and of the escalation.
    EXPECT_TRUE(ftk_trace_contains(lines, "fail->critical warning"));
    EXPECT_TRUE(ftk_trace_contains(lines, "testcase 4.2 pass"));
    EXPECT_TRUE(ftk_trace_contains(lines, "4.1 says pass"));
    EXPECT_TRUE(ftk_trace_contains(lines, "testcase 1.4 pass"));
    EXPECT_TRUE(ftk_trace_contains(lines, "testcase 7.5 pass"));
    EXPECT_TRUE(ftk_trace_contains(lines, "testcase 5.2 pass"));
    // Only t43_sel has an unknown selection.
    EXPECT_EQ(c.capture().debug_lines_containing("Error, invalid value for param X1_CLOCK_SOURCE_SEL").size(), 1u);
    // Without the dump setting no assignment line is written.
    EXPECT_FALSE(c.capture().has_debug_line_containing("set_instance_assignment"));

    // A suppressed warning posts nothing; the check runs all the same.
    MSG_LOG::get().clear();
    // Earlier records are cleared and the message number suppressed; the second check posts
    // nothing but still runs through to its closing frame line.
    MSG_INDEX::get_default_index().suppress(178012);
    c.check();
    EXPECT_TRUE(c.capture().records().empty());
    EXPECT_TRUE(c.capture().has_debug_line_containing(HLC_END));
}

TEST(FtkHssiLegalityChecker, ACounterOfAnUnknownPllSideIsAnInternalError) {
    HLC_COMPILE c([](HLC_NETLIST& n) {
        CDB_ATOM_NODE* ibuf = n.add(CDB_ATOM_BASIC_IO_IBUF, "clk_ibuf");
        // Counter source 2 is not a side the checker knows; the 10G channel is built without a
        // transmit path.
        CDB_ATOM_NODE* counter = n.counter("bad", ibuf, DB_OPORT_BUFFER_OUT);
        n.b().set_enum(counter, CGA_ENUM_PLL_C_CNT_FPLL_SRC, 2);
        n.b().connect(counter, DB_OPORT_DIVCLK, n.tx10("bad", nullptr, 4, 0, 0), hlc_ip(6052));
    });
    // The unknown source is an internal error, not a warning.
    FTK_EXPECT_INTERNAL_ERROR(c.check(), "Invalid CGA_ENUM_CNT_FPLL_SRC enum data");
}

TEST(FtkHssiLegalityChecker, ADesignWithoutPcsAtomsWritesOnlyTheFrame) {
    // A compile with no design atoms.
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    FITCC_ENV* env = compile.setup();
    compile.capture().clear_debug_lines();
    FTK_HSSI_LEGALITY_CHECKER(env).are_coreclk_connections_valid();
    // Just the two frame lines, and no record.
    EXPECT_EQ(compile.capture().debug_texts("FTK"), (std::vector<std::string>{HLC_START, HLC_END}));
    EXPECT_TRUE(compile.capture().records().empty());
}

TEST(FtkHssiLegalityChecker, TheMidRangeFamiliesRunTheHostCheckAndOtherCodesAreUnknown) {
    // Dralen and Mirtel hand the check to the host operation, which the trace records once, and
    // write no FTK debug line.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        FITCC_ENV* env = compile.setup();
        compile.capture().clear_debug_lines();
        fitcc_trace_clear();
        FTK_HSSI_LEGALITY_CHECKER(env).are_coreclk_connections_valid();
        EXPECT_EQ(compile.trace_ops(), std::vector<std::string>{"CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY"});
        EXPECT_TRUE(compile.capture().debug_texts("FTK").empty());
    }
    // A device built for family code 1 is unknown to the family dispatch.
    HLC_COMPILE other([](HLC_NETLIST&) {}, static_cast<DEV_FAMILY_ENUM>(1));
    FTK_EXPECT_INTERNAL_ERROR(other.check(), "Unknown family enum");
}

TEST(FtkHssiLegalityChecker, TheConstructorNeedsAnEnvironmentAndADevice) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    FITCC_ENV* env = compile.setup();
    // A null environment fails at construction.
    FTK_EXPECT_INTERNAL_ERROR(FTK_HSSI_LEGALITY_CHECKER checker(nullptr), "m_env != 0");
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // With no current device, construction fails; the device is restored afterwards so later tests
    // still find it.
    DMGR_UTILITY::set_current_device(nullptr);
    FTK_EXPECT_INTERNAL_ERROR(FTK_HSSI_LEGALITY_CHECKER checker(env), "m_dev_device != NULL");
    DMGR_UTILITY::set_current_device(device);
}

// The dump setting is read once per process: a fresh process.
TEST(FtkHssiLegalityCheckerDump, AFailingTestWritesTheAssignmentForTheSerialPin) {
    // One TX channel with a pad takes its core clock from a channel on another PLL, so exactly one
    // warning is posted.
    HLC_COMPILE c([](HLC_NETLIST& n) {
        CDB_ATOM_NODE* pll_a = n.pll("pll_a");
        n.b().connect(n.tx8("src", n.pll("pll_b")), DB_OPORT_TX_PLD_CLK, n.tx8("ch", pll_a, true), hlc_ip(4856));
    });
    // The dump setting must be on before the check runs.
    c.compile().set_on("ftk_dump_generated_0ppm_asgns");
    c.check();
    EXPECT_EQ(c.warnings().size(), 1u);
    const std::vector<std::string> lines = c.capture().debug_texts("FTK");
    // The dump names the output buffer first, then writes the assignment for the pad pin.
    EXPECT_TRUE(ftk_trace_in_order(
        lines, {"dataout_name.c_str() ch|obuf",
                "1ST OTERM Dumping 0PPM assignment from check_rx_tx_coreclk_for_clock_group_asgn()",
                "set_instance_assignment -name KTW_0PPM_CORE_CLOCK ON -to ch|tx_pin"}));
}

