// The Dralen and Mirtel transceiver design model on DRL8H: the clustering rules by the
// clock settings, leaf cells, channel clusters and links of a duplex channel, and the
// searches over the placer's cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_dralen_hssi_merge_legality.h"
#include "host/fitcc/fitcc_env.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "host/design/design_builder.h"
#include "host/design/design_hssi.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_location.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

using DDM_STRINGS = std::vector<std::string>;

// Casts a raw port number to the input-port enum, so the builder can be given ports that have no
// named constant here; ddm_op below does the same for output ports.
constexpr DB_INPUT_PORT_TYPE ddm_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE ddm_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// Renders one clustering connection as "SRC.port[index]>DEST.port[index]" so that whole rule
// tables can be compared as strings. For example, source type HSSI_PMA_TX_CGB, port 5800 and index
// 0xFFFF into HSSI_PMA_TX_CGB port 4774, index 0xFFFF, gives
// "HSSI_PMA_TX_CGB.5800[*]>HSSI_PMA_TX_CGB.4774[*]".
std::string ddm_pattern(const FTK_CLUSTERING_CONNECTION& c) {
    // The index value 0xFFFF prints as "*", the form the tests read as any index. Every other
    // index prints in decimal, so a link limited to bit 0 reads "[0]".
    const auto index = [](unsigned short i) { return i == 0xFFFF ? std::string("*") : std::to_string(i); };
    return c.m_src_type.name() + "." + std::to_string(c.m_src_port) + "[" + index(c.m_src_port_index) + "]>" +
           c.m_dest_type.name() + "." + std::to_string(c.m_dest_port) + "[" + index(c.m_dest_port_index) + "]";
}

// Keeps the rule's own order of connections, because the tests index into the result (lines[0],
// lines[1], the third pattern of rules[3]) as well as comparing whole lists.
DDM_STRINGS ddm_patterns(const FTK_CLUSTER_INFO& info) {
    DDM_STRINGS out;
    for (const FTK_CLUSTERING_CONNECTION& c : info.connections) out.push_back(ddm_pattern(c));
    return out;
}

// What a channel of the design holds.
struct DDM_DESIGN_SHAPE {
    // Both halves are on by default. Dropping one gives a half channel, and the cross links
    // between the halves are wired only when both flags are set.
    bool rx = true;
    bool tx = true;
    // A clock generation block that the CMU clocks but that drives no serializer.
    bool lone_cgb = false;
    // An AUX block clocking the channels' buffers, and the divider too.
    bool aux = false;
    // Matters only together with aux, because without aux there is no AUX atom to drive the
    // divider.
    bool aux_drives_divider = false;
};

// A reference-clock pin's divider feeds the receive channel's CDR multiplexer and a CMU,
// whose PLL clocks the transmit channel's clock generation block; a duplex channel when
// both halves are there.
DESIGN* ddm_design(const DDM_DESIGN_SHAPE& shape) {
    // Every atom and connection is added to this builder; b.take() at the end hands the finished
    // design to the caller, which passes it to DDM_FIXTURE.
    DESIGN_BUILDER b("ddm", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* refclk = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "refclk");
    CDB_ATOM_NODE* refclk_in = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "refclk~input");
    b.connect(refclk, DB_OPORT_PAD_OUT, refclk_in, DB_IPORT_IBUF_IN);
    // One divider serves the CMU multiplexer below and, when rx is set, the receive side's CDR
    // multiplexer, so both halves share one reference clock.
    CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "refclk_div");
    b.connect(refclk_in, DB_OPORT_BUFFER_OUT, divider, DB_IPORT_REFCLKIN);
    // The CMU uses the same atom types as the receive side's cdr_mux and cdr. TypeAndCellTexts
    // tells the two apart by their descriptions "Channel PLL (CMU) cmu" and "Channel PLL (CDR)
    // cdr".
    CDB_ATOM_NODE* cmu_mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "cmu_mux");
    CDB_ATOM_NODE* cmu = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cmu");
    b.connect(divider, DB_OPORT_REFCLKOUT, cmu_mux, ddm_ip(4698));
    b.connect(cmu_mux, DB_OPORT_CLKOUT, cmu, ddm_ip(3150));
    // These are declared outside the rx block so that the tx and aux blocks can wire into them.
    // They stay null when rx is off, and every later use is guarded by shape.rx or by a null
    // check.
    CDB_ATOM_NODE* rx_buf = nullptr;
    CDB_ATOM_NODE* rx_pcs = nullptr;
    if (shape.rx) {
        CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "rx");
        CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "rx~input");
        b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
        rx_buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, "rx_buf");
        b.connect(ibuf, DB_OPORT_BUFFER_OUT, rx_buf, ddm_ip(4459));
        CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "cdr_mux");
        CDB_ATOM_NODE* cdr = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
        CDB_ATOM_NODE* deser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, "deser");
        CDB_ATOM_NODE* rx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, "rx_pma");
        rx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_RX_PCS, "rx_pcs");
        // The consumption value is set on every PCS built here.
        // ControlPlaneBondingLinksFollowTheChain shows that a PCS whose consumption cannot be read
        // makes the refresh raise an internal error.
        b.set_enum(rx_pcs, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
        CDB_ATOM_NODE* rx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx_pld");
        CDB_ATOM_NODE* rx_aux = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PCS_AUX, "rx_aux");
        // The pipe block sits on a side path: cdr feeds rx_aux, rx_aux feeds pipe, and pipe feeds
        // rx_pcs. DuplexChannelFormsItsClustersAndLinks expects both rx_aux and pipe inside the
        // receive channel cluster.
        CDB_ATOM_NODE* pipe = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PIPE, "pipe");
        b.connect(divider, DB_OPORT_REFCLKOUT, mux, ddm_ip(4698));
        b.connect(mux, DB_OPORT_CLKOUT, cdr, ddm_ip(3150));
        // The receive data path runs rx_buf, cdr, deser, rx_pma, rx_pcs and then rx_pld. Together
        // with the pad and input buffer, these make up the leaf atoms the receive channel cluster
        // is expected to hold.
        b.connect(rx_buf, ddm_op(5535), cdr, ddm_ip(2891));
        b.connect(cdr, ddm_op(4266), deser, ddm_ip(3073));
        b.connect(deser, ddm_op(4194), rx_pma, ddm_ip(4802));
        b.connect(rx_pma, ddm_op(5818), rx_pcs, ddm_ip(4459));
        b.connect(rx_pcs, ddm_op(5535), rx_pld, ddm_ip(4811));
        b.connect(cdr, ddm_op(4255), rx_aux, ddm_ip(3219));
        b.connect(rx_aux, ddm_op(5702), pipe, ddm_ip(4666));
        b.connect(pipe, ddm_op(5715), rx_pcs, ddm_ip(4484));
    }
    if (shape.tx) {
        // On the transmit half, the CMU clocks the cgb, the cgb clocks the serializer, and data
        // runs tx_pld, tx_pcs, tx_pma, ser, tx_buf, obuf and then the pad "tx".
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser");
        CDB_ATOM_NODE* tx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "tx_pma");
        CDB_ATOM_NODE* tx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "tx_pcs");
        b.set_enum(tx_pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
        CDB_ATOM_NODE* tx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, "tx_pld");
        CDB_ATOM_NODE* tx_buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "tx_buf");
        CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "tx~output");
        CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "tx");
        // The CMU feeds the CGB on input 4769, the same unbonded clock input that ddm_tx_channel
        // uses when it is given no master.
        b.connect(cmu, DB_OPORT_CLKCDR, cgb, ddm_ip(4769));
        b.connect(cgb, ddm_op(4190), ser, ddm_ip(3071));
        b.connect(tx_pld, ddm_op(5818), tx_pcs, ddm_ip(4459));
        b.connect(tx_pcs, ddm_op(5535), tx_pma, ddm_ip(4811));
        b.connect(tx_pma, ddm_op(5861), ser, ddm_ip(4459));
        b.connect(ser, ddm_op(5535), tx_buf, ddm_ip(4459));
        b.connect(tx_buf, ddm_op(5535), obuf, DB_IPORT_BUFFER_IN);
        b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
        // The cross connections between the halves exist only for a duplex channel.
        // DuplexChannelFormsItsClustersAndLinks expects them to become TX_DUPLEX and RX_DUPLEX
        // links between the two channel clusters.
        if (shape.rx) {
            b.connect(tx_pma, ddm_op(5817), rx_pcs, ddm_ip(4441));
            b.connect(ser, ddm_op(5814), rx_buf, ddm_ip(4751));
            // The six-argument connect fixes port index 0 on both ends. This matches the rule
            // pattern "HSSI_8G_TX_PCS.5605[0]>HSSI_8G_RX_PCS.4478[0]", which takes the first bits
            // only.
            b.connect(tx_pcs, ddm_op(5605), 0, rx_pcs, ddm_ip(4478), 0);
            b.connect(rx_pcs, ddm_op(5551), 0, tx_pcs, ddm_ip(4544), 0);
        }
    }
    // The AUX block is wired only to atoms that exist: to rx_buf when the receive half was built,
    // and to the divider only on request.
    if (shape.aux) {
        CDB_ATOM_NODE* aux = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_AUX, "aux");
        if (rx_buf != nullptr) b.connect(aux, ddm_op(5759), rx_buf, ddm_ip(4752));
        // This drives the divider's 4752 input from output 5759, the same pair of ports the AUX
        // copy uses. AuxCopyOnlyForAnUndrivenDivider expects no copy to be made while this link
        // exists.
        if (shape.aux_drives_divider) b.connect(aux, ddm_op(5759), divider, ddm_ip(4752));
    }
    // The lone CGB takes the CMU clock on 4767 and feeds no serializer.
    // DuplexChannelFormsItsClustersAndLinks expects it to stay outside both channel clusters.
    if (shape.lone_cgb) {
        CDB_ATOM_NODE* lone = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "lone_cgb");
        b.connect(cmu, DB_OPORT_CLKCDR, lone, ddm_ip(4767));
    }
    return b.take();
}

// A CMU behind its own reference-clock multiplexer.
CDB_ATOM_NODE* ddm_cmu(DESIGN_BUILDER& b, CDB_ATOM_NODE* divider, const std::string& name) {
    // The multiplexer is named "<name>_mux" and the CMU takes the bare name, so tests can find the
    // CMU cell as "cmu_a" and similar.
    CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, (name + "_mux").c_str());
    CDB_ATOM_NODE* cmu = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, name.c_str());
    b.connect(divider, DB_OPORT_REFCLKOUT, mux, ddm_ip(4698));
    b.connect(mux, DB_OPORT_CLKOUT, cmu, ddm_ip(3150));
    return cmu;
}

// Builds the pad "refclk", its input buffer and the divider "refclk_div" under fixed names. Each
// design in this file calls it exactly once.
CDB_ATOM_NODE* ddm_refclk_divider(DESIGN_BUILDER& b) {
    CDB_ATOM_NODE* refclk = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "refclk");
    CDB_ATOM_NODE* refclk_in = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "refclk~input");
    b.connect(refclk, DB_OPORT_PAD_OUT, refclk_in, DB_IPORT_IBUF_IN);
    CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "refclk_div");
    b.connect(refclk_in, DB_OPORT_BUFFER_OUT, divider, DB_IPORT_REFCLKIN);
    return divider;
}

// A transmit channel "<name>_*" whose clock generation block takes the bonded clock of
// `master` on 4774, or the CMU's clock on 4769; its 8G TX PCS has the consumption, none
// when negative.
struct DDM_TX_CHANNEL {
    // The bonding source that later channels pass as their master, as in the six-pack and hard-IP
    // tests.
    CDB_ATOM_NODE* cgb;
    // The serializer that PllChannelsFeedbackAndCoreClockCopies connects back into a CMU as
    // feedback.
    CDB_ATOM_NODE* ser;
    // The 8G TX PCS, on which tests set the protocol mode or chain control-plane bonding.
    CDB_ATOM_NODE* pcs;
};
DDM_TX_CHANNEL ddm_tx_channel(DESIGN_BUILDER& b, const std::string& name, CDB_ATOM_NODE* master,
                              CDB_ATOM_NODE* cmu, int consumption) {
    // Every atom is named "<name><suffix>". The empty suffix gives the pad the bare channel name,
    // so channel "plain" yields the pad "plain" and the core interface "plain_pld".
    const auto atom = [&](CDB_ATOM_BASIC_TYPE type, const char* suffix) {
        return b.add_atom(type, (name + suffix).c_str());
    };
    CDB_ATOM_NODE* cgb = atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "_cgb");
    CDB_ATOM_NODE* ser = atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "_ser");
    CDB_ATOM_NODE* tx_pma = atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "_pma");
    CDB_ATOM_NODE* tx_pcs = atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "_pcs");
    CDB_ATOM_NODE* tx_pld = atom(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, "_pld");
    CDB_ATOM_NODE* tx_buf = atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "_buf");
    CDB_ATOM_NODE* obuf = atom(CDB_ATOM_BASIC_IO_OBUF, "~output");
    CDB_ATOM_NODE* pad = atom(CDB_ATOM_BASIC_IO_PAD, "");
    // A PCS carries its consumption from its creation; -1 takes it away.
    if (consumption >= 0) {
        b.set_enum(tx_pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, consumption);
    } else {
        // clear_all_data removes every CGA value from the PCS, so the consumption cannot be read.
        // The unread case expects an internal error that quotes the failed get_enum_data call.
        cga_current_interface()->clear_all_data(tx_pcs);
    }
    // Every caller passes exactly one of master and cmu. A non-null master makes this a bonded
    // channel and leaves cmu unused.
    if (master != nullptr)
        b.connect(master, ddm_op(5800), cgb, ddm_ip(4774));
    else
        b.connect(cmu, DB_OPORT_CLKCDR, cgb, ddm_ip(4769));
    b.connect(cgb, ddm_op(4190), ser, ddm_ip(3071));
    b.connect(tx_pld, ddm_op(5818), tx_pcs, ddm_ip(4459));
    b.connect(tx_pcs, ddm_op(5535), tx_pma, ddm_ip(4811));
    b.connect(tx_pma, ddm_op(5861), ser, ddm_ip(4459));
    b.connect(ser, ddm_op(5535), tx_buf, ddm_ip(4459));
    b.connect(tx_buf, ddm_op(5535), obuf, DB_IPORT_BUFFER_IN);
    b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
    // Returns only the three atoms the tests wire further; the rest are reached by name through
    // b.atom.
    return {cgb, ser, tx_pcs};
}

// A receive channel "<name>_*" clocked from the divider; its 8G RX PCS has the
// consumption and the protocol mode.
CDB_ATOM_NODE* ddm_rx_channel(DESIGN_BUILDER& b, const std::string& name, CDB_ATOM_NODE* divider, int mode = 0) {
    const auto atom = [&](CDB_ATOM_BASIC_TYPE type, const char* suffix) {
        return b.add_atom(type, (name + suffix).c_str());
    };
    // As in ddm_tx_channel, the pad takes the bare name, and every other atom takes "<name>" plus
    // a suffix.
    CDB_ATOM_NODE* pad = atom(CDB_ATOM_BASIC_IO_PAD, "");
    CDB_ATOM_NODE* ibuf = atom(CDB_ATOM_BASIC_IO_IBUF, "~input");
    CDB_ATOM_NODE* rx_buf = atom(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, "_buf");
    CDB_ATOM_NODE* mux = atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "_mux");
    CDB_ATOM_NODE* cdr = atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "_cdr");
    CDB_ATOM_NODE* deser = atom(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, "_deser");
    CDB_ATOM_NODE* rx_pma = atom(CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, "_pma");
    CDB_ATOM_NODE* rx_pcs = atom(CDB_ATOM_BASIC_HSSI_8G_RX_PCS, "_pcs");
    CDB_ATOM_NODE* rx_pld = atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "_pld");
    // The receive consumption is always 0 here. Only the protocol mode differs between calls, for
    // example 3 for "cpri_rx" and 4 for "plain_rx" in SixPacksAndCpriRequirements.
    b.set_enum(rx_pcs, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    b.set_enum(rx_pcs, CGA_ENUM_HSSI_8G_RX_PROT_MODE, mode);
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, rx_buf, ddm_ip(4459));
    // Each receive channel gets its own multiplexer on the shared divider, so several channels can
    // hang off one reference clock.
    b.connect(divider, DB_OPORT_REFCLKOUT, mux, ddm_ip(4698));
    b.connect(mux, DB_OPORT_CLKOUT, cdr, ddm_ip(3150));
    b.connect(rx_buf, ddm_op(5535), cdr, ddm_ip(2891));
    b.connect(cdr, ddm_op(4266), deser, ddm_ip(3073));
    b.connect(deser, ddm_op(4194), rx_pma, ddm_ip(4802));
    b.connect(rx_pma, ddm_op(5818), rx_pcs, ddm_ip(4459));
    b.connect(rx_pcs, ddm_op(5535), rx_pld, ddm_ip(4811));
    // Returns the core interface so that callers can wire it into a hard IP input or give it a
    // core clock.
    return rx_pld;
}

// A global clock buffer behind a clock pin, clocking the named TX core interfaces.
void ddm_core_clock(DESIGN_BUILDER& b, std::initializer_list<const char*> tx_plds) {
    // The fixed names "clk" and "pld_clk" allow one core clock per design. ddm_core_links and the
    // reroute tests find the buffer again as "pld_clk".
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "clk");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "clk~input");
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    CDB_ATOM_NODE* clkbuf = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "pld_clk");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, clkbuf, static_cast<DB_INPUT_PORT_TYPE>(68));
    b.tie_to_vcc(clkbuf, static_cast<DB_INPUT_PORT_TYPE>(7));
    // Each named TX core interface is looked up through b.atom, so the channels must already be
    // built. Output 21 into 4856 is the pair the rule
    // "CLKENA.21[*]>HSSI_TX_PLD_PCS_INTERFACE.4856[*]" matches.
    for (const char* tx_pld : tx_plds) b.connect(clkbuf, ddm_op(21), b.atom(tx_pld), ddm_ip(4856));
}

// DRL8H in a compile's periphery placer environment whose refresh runs the I/O, clock
// and transceiver modules' device and design stages; `settings` first.
struct DDM_FIXTURE {
    // Builds the DRL8H device from the catalogue and wraps the design in a module fixture. Members
    // are initialised in declaration order, and f needs device while compile refers into f, so
    // device, f and compile must stay declared in that order.
    explicit DDM_FIXTURE(DESIGN* design, std::vector<std::pair<const char*, bool>> settings = {})
        : device(catalogue_build_device(*catalogue_find_part_by_name("DRL8H"))),
          f(DEV_FAMILY_DRALEN, FTK_TEST_MODULE_DESC{}, device, design, false),
          compile(f.compile()) {
        // Both modules are switched on first. The per-test settings that follow can therefore
        // override any key, these two included.
        compile.set_on("ftk_periphery_placement_module_clocks_enable");
        compile.set_on("ftk_periphery_placement_module_hssi_enable");
        // A pair with false switches its key off and a pair with true switches it on, so a test
        // can flip a default in either direction.
        for (const auto& [key, on] : settings) {
            if (on)
                compile.set_on(key);
            else
                compile.set_off(key);
        }
    }
    // Releases lent before destroying the placement-utility singleton, the reverse of the order in
    // which refresh creates them.
    ~DDM_FIXTURE() {
        lent.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    // Copying is deleted because each fixture's destructor destroys the shared singleton; two
    // copies would tear it down twice.
    DDM_FIXTURE(const DDM_FIXTURE&) = delete;
    DDM_FIXTURE& operator=(const DDM_FIXTURE&) = delete;

    // Creates the singleton and lent on first use, then rebuilds the environment. It returns the
    // first module that is an FTK_MODULE_HSSI_DR, or nullptr when the rebuild fails or no such
    // module is present.
    FTK_MODULE_HSSI_DR* refresh() {
        if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        if (!lent) lent = std::make_unique<FTK_TEST_LENT_ATOM_MOD_UTIL>();
        FPP_ENV* fpp_env = f.fpp_env();
        // The environment is marked changed before every rebuild, so each call to refresh runs the
        // module stages again.
        fpp_env->m_changed = true;
        if (!fpp_env->refresh_fpp_env()) return nullptr;
        for (FPP_MODULE* candidate : fpp_env->modules())
            if (FTK_MODULE_HSSI_DR* hssi = dynamic_cast<FTK_MODULE_HSSI_DR*>(candidate)) return hssi;
        return nullptr;
    }
    // A linear search over every cell, with FPP_NULL asking for all types as elsewhere in this
    // file. It returns the first cell with the given name, or nullptr, which tests guard with
    // ASSERT_NE where the cell is dereferenced.
    FPP_CELL* cell(const std::string& name) const {
        for (FPP_CELL* c : f.design()->get_cells(FPP_NULL))
            if (c->name() == name) return c;
        return nullptr;
    }
    // The names of the cells below the cell that stand for atoms, sorted.
    DDM_STRINGS atoms_below(const FPP_CELL* top) const {
        // Collects descendants at any depth, not only children, by walking each cell's chain of
        // parents up to the root.
        DDM_STRINGS out;
        for (FPP_CELL* c : f.design()->get_cells(FPP_NULL)) {
            // Skips the top itself and cells whose payload marks them unused, which are the cells
            // that stand for no atom.
            if (c == top || c->payload() == FPP_UNUSED_CELL_PAYLOAD) continue;
            // The top can appear only once on a cell's chain of parents, so each descendant is
            // pushed at most once.
            for (const FPP_CELL* p = c->parent(); p != nullptr; p = p->parent())
                if (p == top) out.push_back(c->name());
        }
        // Sorting makes the comparison independent of the order in which cells were created.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Built first, because f's constructor takes it.
    DEV_DEVICE* device;  // the fixture's
    FTK_TEST_MODULE_FIXTURE f;
    // Refers into f, so it is valid exactly as long as the fixture lives.
    FTK_TEST_COMPILE& compile;
    // Null until the first refresh; the destructor resets it before destroying the singleton.
    std::unique_ptr<FTK_TEST_LENT_ATOM_MOD_UTIL> lent;
};

}  // namespace

// The rule list by the clock settings: how many rules, what the clock-buffer rule links
// and what the clock buffer's output reaches; every table-driven pattern takes any index.
TEST(FtkModuleHssiDrDesignModel, RulesFollowTheClockSettings) {
    // Expected counts for one combination of the three settings. The cases show that the rule list
    // has 13 entries when either of the first two settings is on, and 12 when both are off.
    struct DDM_RULES_CASE {
        bool hssi_to_clkbuf;
        bool pma_clock_to_clkbuf;
        bool all_clkbuf_to_hssi;
        size_t rules;
        size_t clkbuf_patterns;
        size_t clkbuf_to_hssi_patterns;
    };
    // The full source table holds both members of each rotation group: 2 + 2 + 2 + 2.
    const DDM_RULES_CASE cases[] = {
        {true, false, true, 13, 10, 7},
        {false, false, true, 12, 0, 7},
        {false, true, true, 13, 2, 7},
        {true, true, false, 13, 2, 2},
    };
    // Each case builds its own compile, so settings from one case never carry over into the next.
    for (const DDM_RULES_CASE& c : cases) {
        // The three flags print as digits, so the case (true, false, true) shows as "101" in a
        // failure trace.
        SCOPED_TRACE(testing::Message() << c.hssi_to_clkbuf << c.pma_clock_to_clkbuf << c.all_clkbuf_to_hssi);
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
        compile.setup();
        // A setting is touched only when the case needs the other direction from the value the
        // compile starts with.
        if (!c.hssi_to_clkbuf) compile.set_off("ftk_module_hssi_enable_hssi_to_clkbuf");
        if (c.pma_clock_to_clkbuf) compile.set_on("ftk_module_hssi_enable_pma_clock_to_clkbuf");
        if (!c.all_clkbuf_to_hssi) compile.set_off("ftk_module_hssi_enable_all_clkbuf_to_hssi");
        // The module is built directly, without a fixture, because only its rule table is needed.
        // initialize_cell_clusterer appends to the vector it is given.
        std::unique_ptr<FTK_MODULE_HSSI_DR> m(new FTK_MODULE_HSSI_DR());
        std::vector<FTK_CLUSTER_INFO> rules;
        ASSERT_TRUE(m->initialize_cell_clusterer(&rules));
        ASSERT_EQ(rules.size(), c.rules);
        // The first three rules are the clustering rules: CDR PLL multiplexer, receive channel and
        // transmit channel, in that order.
        EXPECT_EQ(rules[0].cluster_type, m->CDR_PLL_MUX_CLUSTER);
        EXPECT_EQ(rules[1].cluster_type, m->HSSI_RX_CHANNEL_CLUSTER);
        EXPECT_EQ(rules[2].cluster_type, m->HSSI_TX_CHANNEL_CLUSTER);
        // From index 3 on, every rule forms no cluster (type FPP_NULL), and each of its patterns
        // is marked to create a link.
        for (size_t r = 3; r < rules.size(); ++r) {
            EXPECT_EQ(rules[r].cluster_type, FPP_NULL) << r;
            for (const FTK_CLUSTERING_CONNECTION& p : rules[r].connections) EXPECT_TRUE(p.m_create_link) << r;
        }
        // The clock-buffer rule sits at index 6 when it is present, and every later rule shifts up
        // by one. This is why rules 8 and 10 become 9 and 11.
        const bool with_clkbuf_rule = c.rules == 13;
        if (with_clkbuf_rule) {
            const DDM_STRINGS clkbuf = ddm_patterns(rules[6]);
            EXPECT_EQ(clkbuf.size(), c.clkbuf_patterns);
            // With pma_clock_to_clkbuf on, the rule holds only the two PMA clock patterns,
            // whatever hssi_to_clkbuf says. The cases (false, true, true) and (true, true, false)
            // therefore both expect 2 patterns, while (true, false, true) expects 10.
            if (c.pma_clock_to_clkbuf) {
                EXPECT_EQ(clkbuf, (DDM_STRINGS{"HSSI_PMA_TX_SER.5813[*]>CLKENA.68[*]",
                                               "HSSI_PMA_RX_DESER.5793[*]>CLKENA.68[*]"}));
            }
        }
        // Clock buffer to transceiver: 7 patterns with all_clkbuf_to_hssi on, and only the two
        // core-interface clock inputs with it off. Every source is a CLKENA.
        const FTK_CLUSTER_INFO& clkbuf_to_hssi = rules[with_clkbuf_rule ? 11 : 10];
        EXPECT_EQ(clkbuf_to_hssi.connections.size(), c.clkbuf_to_hssi_patterns);
        for (const FTK_CLUSTERING_CONNECTION& p : clkbuf_to_hssi.connections)
            EXPECT_EQ(p.m_src_type, m->CLKENA);
        if (!c.all_clkbuf_to_hssi) {
            EXPECT_EQ(ddm_patterns(clkbuf_to_hssi),
                      (DDM_STRINGS{"CLKENA.21[*]>HSSI_TX_PLD_PCS_INTERFACE.4856[*]",
                                   "CLKENA.21[*]>HSSI_RX_PLD_PCS_INTERFACE.4835[*]"}));
        }
        // A clock line into a PLL reference-clock select reaches both of its rotated
        // inputs; every table-driven pattern takes any index on both sides.
        const DDM_STRINGS lines = ddm_patterns(rules[5]);
        // 44 patterns in all. The first two show one source reaching the select on 3294 and then
        // on 4984, the pair that a rotated input expands to.
        EXPECT_EQ(lines.size(), 11u * 4u);
        const std::string select = m->PLL_REFCLK_SELECT.name();
        EXPECT_EQ(lines[0], "HSSI_RX_PCS_PMA_INTERFACE.5821[*]>" + select + ".3294[*]");
        EXPECT_EQ(lines[1], "HSSI_RX_PCS_PMA_INTERFACE.5821[*]>" + select + ".4984[*]");
        for (const FTK_CLUSTERING_CONNECTION& p : rules[5].connections) {
            // Every pattern in this rule leaves both indexes as 0xFFFF, so no bit position is
            // singled out.
            EXPECT_EQ(p.m_src_port_index, 0xFFFF);
            EXPECT_EQ(p.m_dest_port_index, 0xFFFF);
        }
        // The CGB bonding rule links a CGB's output 5800 to four CGB inputs, 4774 first. 4774 is
        // the bonded input that ddm_tx_channel wires from a master.
        EXPECT_EQ(ddm_patterns(rules[with_clkbuf_rule ? 9 : 8]),
                  (DDM_STRINGS{"HSSI_PMA_TX_CGB.5800[*]>HSSI_PMA_TX_CGB.4774[*]",
                               "HSSI_PMA_TX_CGB.5800[*]>HSSI_PMA_TX_CGB.4773[*]",
                               "HSSI_PMA_TX_CGB.5800[*]>HSSI_PMA_TX_CGB.4775[*]",
                               "HSSI_PMA_TX_CGB.5800[*]>HSSI_PMA_TX_CGB.4776[*]"}));
        // The duplex pairing's data links take the first bits only.
        EXPECT_EQ(ddm_patterns(rules[3])[2], "HSSI_8G_TX_PCS.5605[0]>HSSI_8G_RX_PCS.4478[0]");
        // A null output vector is an internal error. It is called after the real call, so the
        // asserted condition text can be checked without disturbing the rule list.
        FTK_EXPECT_INTERNAL_ERROR(m->initialize_cell_clusterer(nullptr), "cluster_infos != NULL");
    }
}

// A source of a rotation group stands for its group, both members; one outside the
// group, by its index, only for itself.
TEST(FtkModuleHssiDrDesignModel, RotationGroupsExpandTheTableSources) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
    compile.setup();
    std::unique_ptr<FTK_MODULE_HSSI_DR> m(new FTK_MODULE_HSSI_DR());
    // A single destination, the clock buffer's input 68 at index 0, so the only thing that varies
    // is how the source expands.
    const FTK_HSSI_ELEMENT_INPUT_PORT_INFO dest[] = {{DEV_ELEMENT_CLKENA, ddm_ip(68), 0}};
    struct DDM_ROTATION_CASE {
        unsigned short index;
        DDM_STRINGS patterns;
    };
    // Index 0 of TX_PCS_PMA output 5863 expands to both members of its group, adding TX_PLD output
    // 5877. Index 1 lies outside the group and yields only its own pattern.
    const DDM_ROTATION_CASE cases[] = {
        {0,
         {"HSSI_TX_PCS_PMA_INTERFACE.5863[*]>CLKENA.68[*]", "HSSI_TX_PLD_PCS_INTERFACE.5877[*]>CLKENA.68[*]"}},
        {1, {"HSSI_TX_PCS_PMA_INTERFACE.5863[*]>CLKENA.68[*]"}},
    };
    for (const DDM_ROTATION_CASE& c : cases) {
        const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO src[] = {{DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, ddm_op(5863), c.index}};
        // An empty rule that forms no cluster, so the patterns seen afterwards come only from this
        // one call.
        FTK_CLUSTER_INFO info{FPP_NULL, {}};
        m->add_to_cluster_info(&info, src, dest, true);
        EXPECT_EQ(ddm_patterns(info), c.patterns) << c.index;
    }
    // Only the select's own inputs at index 0 are rotated.
    EXPECT_TRUE(ftk_dr_hssi_is_pll_refclk_select_rotated_input({DEV_ELEMENT_PLL_REFCLK_SELECT, ddm_ip(4984), 0}));
    EXPECT_FALSE(ftk_dr_hssi_is_pll_refclk_select_rotated_input({DEV_ELEMENT_PLL_REFCLK_SELECT, ddm_ip(4984), 1}));
    EXPECT_FALSE(ftk_dr_hssi_is_pll_refclk_select_rotated_input({DEV_ELEMENT_CDR_PLL, ddm_ip(3294), 0}));
    // The overload that takes a source type and port also raises an internal error on a null rule,
    // with its own condition text.
    FTK_EXPECT_INTERNAL_ERROR(m->add_to_cluster_info(nullptr, m->CLKENA, ddm_op(21), dest, true),
                              "cluster_info != NULL");
}

// A duplex channel: each half one channel cluster over its blocks, linked both ways; the
// CDR multiplexer's merge group climbs to its cluster; a clock generation block that
// drives no serializer stays outside every channel.
TEST(FtkModuleHssiDrDesignModel, DuplexChannelFormsItsClustersAndLinks) {
    // The brace list fills rx, tx and lone_cgb and leaves aux off. This gives a duplex channel
    // plus the stray CGB.
    DDM_FIXTURE t(ddm_design({true, true, true}));
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    // Building the clusters must raise no internal error before any structure is checked.
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    const std::vector<FPP_CELL*> rx = t.f.design()->get_cells(m->HSSI_RX_CHANNEL_CLUSTER);
    const std::vector<FPP_CELL*> tx = t.f.design()->get_cells(m->HSSI_TX_CHANNEL_CLUSTER);
    ASSERT_EQ(rx.size(), 1u);
    ASSERT_EQ(tx.size(), 1u);
    // The receive cluster holds its pad and input buffer as well as the CDR multiplexer and CDR.
    // It does not hold the shared refclk pad or its divider.
    EXPECT_EQ(t.atoms_below(rx[0]), (DDM_STRINGS{"cdr", "cdr_mux", "deser", "pipe", "rx", "rx_aux", "rx_buf", "rx_pcs",
                                                 "rx_pld", "rx_pma", "rx~input"}));
    EXPECT_EQ(t.atoms_below(tx[0]),
              (DDM_STRINGS{"cgb", "ser", "tx", "tx_buf", "tx_pcs", "tx_pld", "tx_pma", "tx~output"}));
    // Each direction is checked separately with its own port pair, because the two cross
    // connections become two separate links.
    EXPECT_TRUE(FPP_LINK::exists(tx[0], rx[0], m->OPORT_TX_DUPLEX_OUT, m->IPORT_RX_DUPLEX_IN));
    EXPECT_TRUE(FPP_LINK::exists(rx[0], tx[0], m->OPORT_RX_DUPLEX_OUT, m->IPORT_TX_DUPLEX_IN));
    EXPECT_EQ(t.cell("lone_cgb")->ancestor(m->HSSI_TX_CHANNEL_CLUSTER), nullptr);
    EXPECT_EQ(t.cell("lone_cgb")->ancestor(m->HSSI_RX_CHANNEL_CLUSTER), nullptr);

    // cdr_mux also appears under the receive cluster above, so the multiplexer cluster nests
    // inside the receive channel cluster and takes cdr with it.
    FPP_CELL* mux_cluster = t.cell("cdr_mux")->ancestor(m->CDR_PLL_MUX_CLUSTER);
    ASSERT_NE(mux_cluster, nullptr);
    EXPECT_EQ(t.cell("cdr")->ancestor(m->CDR_PLL_MUX_CLUSTER), mux_cluster);
    // The merge group is checked on the leaf first and then on its cluster, showing that the
    // requirement is copied upward. The tx_pcs check shows that other leaves carry no merge group.
    ASSERT_TRUE(t.cell("cdr_mux")->has_requirement(m->HSSI_MERGE_GROUP));
    EXPECT_TRUE(mux_cluster->has_requirement(m->HSSI_MERGE_GROUP));
    EXPECT_FALSE(t.cell("tx_pcs")->has_requirement(m->HSSI_MERGE_GROUP));
}

// Half channels form their own cluster and no duplex link; with merging off no leaf
// carries a merge group; without transceiver atoms every step runs and makes nothing.
TEST(FtkModuleHssiDrDesignModel, HalfChannelsMergingOffAndNoTransceiverAtoms) {
    struct DDM_HALF_CASE {
        bool rx;
        bool tx;
    };
    // One case keeps only the receive half and the other only the transmit half, both with merging
    // switched off.
    for (const DDM_HALF_CASE& c : {DDM_HALF_CASE{true, false}, DDM_HALF_CASE{false, true}}) {
        // Tracing rx alone is enough, because tx is its complement in both cases.
        SCOPED_TRACE(c.rx);
        DDM_FIXTURE t(ddm_design({c.rx, c.tx, false}), {{"ftk_module_hssi_enable_merging", false}});
        FTK_MODULE_HSSI_DR* m = t.refresh();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(t.f.design()->get_cells(m->HSSI_RX_CHANNEL_CLUSTER).size(), c.rx ? 1u : 0u);
        EXPECT_EQ(t.f.design()->get_cells(m->HSSI_TX_CHANNEL_CLUSTER).size(), c.tx ? 1u : 0u);
        // Every cell is checked, not just the channels: none has a merge group, and none has a
        // duplex link out.
        for (FPP_CELL* cell : t.f.design()->get_cells(FPP_NULL)) {
            EXPECT_FALSE(cell->has_requirement(m->HSSI_MERGE_GROUP)) << cell->name();
            EXPECT_FALSE(cell->has_link(m->OPORT_TX_DUPLEX_OUT)) << cell->name();
            EXPECT_FALSE(cell->has_link(m->OPORT_RX_DUPLEX_OUT)) << cell->name();
        }
    }
    // A design with no atoms at all, with debug output on, so that the stage messages can be
    // checked.
    DDM_FIXTURE t(DESIGN_BUILDER("none", DEV_FAMILY_DRALEN).take(), {{"ftk_module_hssi_debug", true}});
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    const DDM_STRINGS lines = t.compile.capture().debug_texts("FTK");
    // Each of the four stages must print its DONE line, even though there is nothing for it to
    // build.
    for (const char* line : {"FTK_MODULE_HSSI :: create_leaf_cells .. DONE",
                             "FTK_MODULE_HSSI :: create_special_cells_for_power_restrictions .. DONE",
                             "FTK_MODULE_HSSI :: create_links_for_control_plane_bonding .. DONE",
                             "FTK_MODULE_HSSI :: create_clustered_and_linked_cells .. DONE"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // No cell in the design belongs to the transceiver module.
    for (FPP_CELL* cell : t.f.design()->get_cells(FPP_NULL)) EXPECT_NE(cell->module(), m) << cell->name();
}

// The searches over cells: links of another source, port or type are ignored and a
// destination reached twice is listed twice; a cell without the ancestor adds nothing.
// A cluster with its own merge group keeps it and only the first child is asked. The
// AUX copy clocks the divider.
TEST(FtkModuleHssiDrDesignModel, SearchesMergeGroupsAndTheAuxCopy) {
    // The three atoms stay unconnected. Only their existence matters: aux and the divider are used
    // for the AUX copy, and the counter for its divided-clock output.
    DESIGN_BUILDER b("aux", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* aux = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_AUX, "aux");
    CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "div");
    CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "counter");
    // The counter's output term is taken from the builder before take(). It is later given to
    // is_cdr_lc_pll_dedicated_clock_source.
    CDB_ATOM_OTERM* divclk = b.output(counter, DB_OPORT_DIVCLK);
    DDM_FIXTURE t(b.take());
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    // Cell types and ports here are made-up symbols, so the search functions are tested apart from
    // any device element.
    const auto sym = [](const char* text) { return FPP_SYMBOL::get_or_create(text); };
    FPP_CELL* src = m->create_cell(sym("SRC"), std::string("src"));
    FPP_CELL* other_src = m->create_cell(sym("SRC"), std::string("other_src"));
    FPP_CELL* dst = m->create_cell(sym("DST"), std::string("dst"));
    FPP_CELL* wrong_type = m->create_cell(sym("ELSE"), std::string("else"));
    // Two identical links from src to dst on IN, one onto dst's OTHER_IN, one onto a cell of
    // another type, and one from a second source.
    FPP_LINK::create(src, sym("OUT"), dst, sym("IN"), {});
    FPP_LINK::create(src, sym("OUT"), dst, sym("IN"), {});
    FPP_LINK::create(src, sym("OUT"), dst, sym("OTHER_IN"), {});
    FPP_LINK::create(src, sym("OUT"), wrong_type, sym("IN"), {});
    FPP_LINK::create(other_src, sym("OUT"), dst, sym("IN"), {});
    FTK_MODULE_HSSI_DR::CELLS found;
    // Keeps only links from OUT into a DST cell on IN. The doubled link yields dst twice, while
    // the OTHER_IN link and the ELSE cell are dropped.
    m->find_dst_cells(src, sym("OUT"), sym("DST"), sym("IN"), found);
    EXPECT_EQ(found, (FTK_MODULE_HSSI_DR::CELLS{dst, dst}));
    FTK_MODULE_HSSI_DR::CELLS sources;
    // The reverse search on dst's IN, filtered to SRC cells on OUT, yields both links from src and
    // the one from other_src, in that order.
    m->find_src_cells(dst, sym("IN"), sym("SRC"), sym("OUT"), sources);
    EXPECT_EQ(sources, (FTK_MODULE_HSSI_DR::CELLS{src, src, other_src}));

    // Only dst is given the cluster as an ancestor, so src has none.
    FPP_CELL* cluster = m->create_cell(m->CDR_PLL_MUX_CLUSTER, std::string("mux_cluster"));
    cluster->add_child(dst);
    FTK_MODULE_HSSI_DR::CELLS clusters;
    // src contributes nothing, and each dst contributes the cluster once, so the duplicate in the
    // input list survives as a duplicate in the output.
    m->find_cluster_cells(&clusters, {src, dst, dst}, m->CDR_PLL_MUX_CLUSTER);
    EXPECT_EQ(clusters, (FTK_MODULE_HSSI_DR::CELLS{cluster, cluster}));
    // Passing the output list as the input list is rejected, under the same condition that rejects
    // a null output list.
    FTK_EXPECT_INTERNAL_ERROR(m->find_cluster_cells(&clusters, clusters, m->CDR_PLL_MUX_CLUSTER),
                              "cluster_cell_list != NULL && cluster_cell_list != &cell_list");
    // The cluster has exactly one DST descendant. Asking for SRC finds none, and any count other
    // than one is an internal error.
    EXPECT_EQ(m->get_single_descendant_cell(cluster, sym("DST")), dst);
    FTK_EXPECT_INTERNAL_ERROR(m->get_single_descendant_cell(cluster, sym("SRC")), "cells.size() == 1");

    // Builds a merge-group requirement whose amount is the given value, which lets the tests tell
    // groups 1, 2 and 3 apart afterwards.
    const auto group = [&](int value) { return FPP_REQUIREMENT(m->HSSI_MERGE_GROUP, FPP_NULL, value, 0); };
    const FPP_SYMBOL mux_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX);
    // A cluster that already has group 1 while its child has group 2 must keep 1 after the copy.
    FPP_CELL* own = m->create_cell(m->CDR_PLL_MUX_CLUSTER, std::string("own"));
    own->add_requirement(group(1));
    FPP_CELL* own_child = m->create_cell(mux_type, std::string("own_child"));
    own_child->add_requirement(group(2));
    own->add_child(own_child);
    // The first child, "plain", has no group, and only the second child carries group 3. Since
    // only the first child is consulted, the cluster stays without a group.
    FPP_CELL* first_without = m->create_cell(m->CDR_PLL_MUX_CLUSTER, std::string("first_without"));
    first_without->add_child(m->create_cell(mux_type, std::string("plain")));
    FPP_CELL* grouped = m->create_cell(mux_type, std::string("grouped"));
    grouped->add_requirement(group(3));
    first_without->add_child(grouped);
    m->copy_merging_requirement_from_child(m->CDR_PLL_MUX_CLUSTER, mux_type);
    EXPECT_EQ(own->requirement(m->HSSI_MERGE_GROUP).amount(), 1);
    EXPECT_FALSE(first_without->has_requirement(m->HSSI_MERGE_GROUP));

    // A PLL output counter's divided clock is a legal reference clock of a CDR PLL.
    EXPECT_TRUE(m->is_cdr_lc_pll_dedicated_clock_source(divclk));

    // Returns a new AUX atom, distinct from the original, and rewires the divider's AUX input onto
    // it.
    CDB_ATOM_NODE* copy = m->duplicate_hssi_pma_aux_atom_for_refclk_divider(aux, divider);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, aux);
    // Checked at the atom level: the source of the divider's input 4752 must be the copy's output
    // 5759.
    const CDB_ATOM_ITERM* aux_clock = divider->get_input_term_by_type(ddm_ip(4752), 0);
    ASSERT_NE(aux_clock, nullptr);
    ASSERT_NE(aux_clock->get_source(), nullptr);
    EXPECT_EQ(aux_clock->get_source()->get_my_node(), copy);
    EXPECT_EQ(aux_clock->get_source()->get_port_type(), ddm_op(5759));
}

// The transceiver pads' I/O clusters lose GPIO, one that is also a JTAG pin is broken;
// other pads' clusters ask for GPIO_HSSI once however many pads they hold, programming
// pins never.
TEST(FtkModuleHssiDrDesignModel, GpioRequirementsMoveBetweenTransceiverAndOtherPads) {
    // A design with only a receive half, whose refclk and rx pads give transceiver I/O clusters.
    DDM_FIXTURE t(ddm_design({true, false, false}));
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    FPP_CELL* refclk_pad = t.cell("refclk");
    ASSERT_NE(refclk_pad, nullptr);
    // The refclk pad's direct parent is its I/O cluster, which in turn sits somewhere under the
    // reference-clock cluster.
    FPP_CELL* refclk_cluster = refclk_pad->parent();
    ASSERT_NE(refclk_cluster, nullptr);
    ASSERT_EQ(refclk_cluster->type(), m->IO_CLUSTER);
    EXPECT_NE(refclk_cluster->ancestor(m->HSSI_REFCLK_CLUSTER), nullptr);
    EXPECT_FALSE(refclk_cluster->has_requirement(m->GPIO));
    EXPECT_FALSE(refclk_cluster->has_requirement(m->GPIO_HSSI));

    // Counts requirements by name, which is how the test shows that two pads produce a single
    // GPIO_HSSI and not two.
    const auto count = [](const FPP_CELL* cell, FPP_SYMBOL name) {
        size_t n = 0;
        for (const FPP_REQUIREMENT& r : cell->requirements()) n += r.name() == name;
        return n;
    };
    // An ordinary I/O cluster with two pads; it must end up with exactly one GPIO_HSSI.
    FPP_CELL* pair = m->create_cell(m->IO_CLUSTER, std::string("pair"));
    pair->add_child(m->create_cell(m->IO_PAD, std::string("pair_p")));
    pair->add_child(m->create_cell(m->IO_PAD, std::string("pair_n")));
    // A cluster marked as a programming pad receives no GPIO_HSSI.
    FPP_CELL* programming = m->create_cell(m->IO_CLUSTER, std::string("programming"));
    programming->add_requirement(FPP_REQUIREMENT(m->PROGRAMMING_PAD, FPP_NULL, 1, 0));
    programming->add_child(m->create_cell(m->IO_PAD, std::string("programming_pad")));
    ASSERT_TRUE(m->add_gpio_requirement_to_non_hssi_pads());
    EXPECT_EQ(count(pair, m->GPIO_HSSI), 1u);
    EXPECT_EQ(count(programming, m->GPIO_HSSI), 0u);
    EXPECT_EQ(count(refclk_cluster, m->GPIO_HSSI), 0u);

    // GPIO is put back on the transceiver cluster by hand, so that the removal step has something
    // to remove.
    refclk_cluster->add_requirement(FPP_REQUIREMENT(m->GPIO, FPP_NULL, 1, 0));
    ASSERT_TRUE(m->remove_gpio_requirement_from_hssi_pads());
    EXPECT_FALSE(refclk_cluster->has_requirement(m->GPIO));
    // The same cluster, now also a JTAG pad, makes the removal raise an internal error.
    refclk_cluster->add_requirement(FPP_REQUIREMENT(m->GPIO, FPP_NULL, 1, 0));
    refclk_cluster->add_requirement(FPP_REQUIREMENT(m->JTAG_PAD, FPP_NULL, 1, 0));
    FTK_EXPECT_INTERNAL_ERROR(m->remove_gpio_requirement_from_hssi_pads(), "!cell->has_requirement(JTAG_PAD )");
}

// Enough locations or message 178000 by the type's symbol (these families' types have no
// user text yet); the legal reference clocks of a CDR PLL; the positive pad of a channel,
// wherever it stands, and 178011 only once it is placed.
TEST(FtkModuleHssiDrDesignModel, CapacityReferenceClocksAndPads) {
    DDM_FIXTURE t(ddm_design({true, false, false}));
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    const auto sym = [](const char* text) { return FPP_SYMBOL::get_or_create(text); };
    FITCC_MSGR msgr(t.compile.env());
    // With no cells of the type, zero cells fit in zero locations and the check passes.
    EXPECT_TRUE(m->check_block_capacity(sym("DDM_NO_CELLS"), msgr));
    // Three locations against three cells still fits; a fourth cell makes the check fail.
    for (int i = 0; i < 3; ++i) m->create_location(sym("DDM_SITE"), "site" + std::to_string(i), true);
    for (int i = 0; i < 3; ++i) m->create_cell(sym("DDM_SITE"), "cell" + std::to_string(i));
    EXPECT_TRUE(m->check_block_capacity(sym("DDM_SITE"), msgr));
    m->create_cell(sym("DDM_SITE"), std::string("cell3"));
    EXPECT_FALSE(m->check_block_capacity(sym("DDM_SITE"), msgr));
    // Messages are held in msgr and recorded only on post. The text gives the cell count (4) and
    // the location count (3).
    msgr.post();
    const std::vector<MSG_RECORD> errors = t.compile.capture().records_with_number(178000);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "Design requires 4 DDM_SITE -- too many to fit in the 3 locations available in the selected device");

    // The atoms are looked up by name in the compile's environment, so they are the ones the
    // refresh worked on.
    const CDB_ATOM_NODE* divider = ftk_test_env_atom(t.compile.env(), "refclk_div");
    const CDB_ATOM_NODE* rx_buf = ftk_test_env_atom(t.compile.env(), "rx_buf");
    ASSERT_NE(divider, nullptr);
    ASSERT_NE(rx_buf, nullptr);
    // The divider's reference-clock output is accepted, the receive buffer's output is not, and a
    // null term gives false without error.
    EXPECT_TRUE(m->is_cdr_lc_pll_dedicated_clock_source(divider->get_output_term_by_type(DB_OPORT_REFCLKOUT, 0)));
    EXPECT_FALSE(m->is_cdr_lc_pll_dedicated_clock_source(rx_buf->get_output_term_by_type(ddm_op(5535), 0)));
    EXPECT_FALSE(m->is_cdr_lc_pll_dedicated_clock_source(nullptr));

    // Only pad_n is marked negative, and it is added first, so returning pad_p shows that the
    // positive pad is found by its marking and not by its position.
    const FPP_SYMBOL negative = sym("NEGATIVE_PAD");
    FPP_CELL* rx = m->create_cell(m->HSSI_RX_CHANNEL_CLUSTER, std::string("ddm_rx"));
    FPP_CELL* pad_n = m->create_cell(m->IO_PAD, std::string("ddm_rx_n"));
    pad_n->add_requirement(FPP_REQUIREMENT(negative, FPP_NULL, 1, 0));
    FPP_CELL* pad_p = m->create_cell(m->IO_PAD, std::string("ddm_rx_p"));
    rx->add_child(pad_n);
    rx->add_child(pad_p);
    EXPECT_EQ(m->get_positive_io_pad_cell(rx), pad_p);
    // A transmit channel without pads inside an x8 hard-IP cluster gives nullptr. The same channel
    // outside x8 raises an internal error, and so does passing a cell of the wrong type.
    FPP_CELL* x8 = m->create_cell(m->HSSI_PCIE_HIP_X8_CLUSTER, std::string("ddm_x8"));
    FPP_CELL* padless = m->create_cell(m->HSSI_TX_CHANNEL_CLUSTER, std::string("ddm_tx_in_x8"));
    x8->add_child(padless);
    EXPECT_EQ(m->get_positive_io_pad_cell(padless), nullptr);
    FPP_CELL* lone = m->create_cell(m->HSSI_TX_CHANNEL_CLUSTER, std::string("ddm_lone_tx"));
    FTK_EXPECT_INTERNAL_ERROR(m->get_positive_io_pad_cell(lone), "channel_cell->ancestor(HSSI_PCIE_HIP_X8_CLUSTER) != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->get_positive_io_pad_cell(x8),
                              "channel_cell->type() == HSSI_TX_CHANNEL_CLUSTER || channel_cell->type() == "
                              "HSSI_RX_CHANNEL_CLUSTER || channel_cell->type() == HSSI_REFCLK_CLUSTER");

    // While pad_p is unplaced, nothing is added to the message. After placing it at PIN_DDM,
    // exactly one 178011 sub-message names the pad and the location.
    MSG_E msg;
    m->add_io_cell_pad_location_for_cluster_to_msg(&msg, rx);
    EXPECT_TRUE(msg.sub_messages().empty());
    FPP_LOCATION* site = m->create_location(m->IO_PAD, std::string("PIN_DDM"), true);
    ASSERT_TRUE(pad_p->place(site));
    m->add_io_cell_pad_location_for_cluster_to_msg(&msg, rx);
    ASSERT_EQ(msg.sub_messages().size(), 1u);
    EXPECT_EQ(msg.sub_messages()[0]->get_number(), 178011u);
    EXPECT_EQ(msg.sub_messages()[0]->text(), "ddm_rx_p was placed into device location PIN_DDM");
}

// Links into the PLL channel itself on the TX core interface's core-clock port.
template <class FIXTURE>
size_t ddm_core_clock_links(const FIXTURE& t, FTK_MODULE_HSSI_DR* m, FPP_CELL* pll_channel) {
    // Looks up the port symbol through the cell "plain_pld", so every design measured with this
    // helper must contain a channel named "plain".
    const FPP_SYMBOL port =
        m->iport_enum_to_symbol(t.cell("plain_pld")->type(), ddm_ip(4856), 0).second;
    size_t count = 0;
    // Counts only links whose destination is the PLL channel itself, which is how a core clock
    // copied onto the channel shows up.
    for (const FPP_LINK& link : pll_channel->links(port))
        if (link.dst() == pll_channel) ++count;
    return count;
}

// PLL channels: parentless CGBs fed by a CMU on 4769 start one each, numbered in the
// design's CGB order; a CGB inside a channel or fed by no PLL starts none. The first
// serializer feedback into the CMU moves onto the channel's FEEDBACK copy.
TEST(FtkModuleHssiDrDesignModel, PllChannelsFeedbackAndCoreClockCopies) {
    // Three CMUs on one divider. cmu_a and cmu_b each drive a parentless CGB on 4769, while cmu_c
    // drives only the CGB inside the channel "own".
    DESIGN_BUILDER b("pllch", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* divider = ddm_refclk_divider(b);
    CDB_ATOM_NODE* cmu_a = ddm_cmu(b, divider, "cmu_a");
    CDB_ATOM_NODE* cmu_b = ddm_cmu(b, divider, "cmu_b");
    CDB_ATOM_NODE* cmu_c = ddm_cmu(b, divider, "cmu_c");
    CDB_ATOM_NODE* master_a = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "master_a");
    b.connect(cmu_a, DB_OPORT_CLKCDR, master_a, ddm_ip(4769));
    CDB_ATOM_NODE* master_b = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "master_b");
    b.connect(cmu_b, DB_OPORT_CLKCDR, master_b, ddm_ip(4769));
    // "idle" has no PLL driving it, so it must start no PLL channel and stay without a parent.
    b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "idle");
    // "bonded" is the control-plane master (consumption 1) off master_a. "plain" is unbonded
    // (consumption 0) off master_b.
    const DDM_TX_CHANNEL bonded = ddm_tx_channel(b, "bonded", master_a, nullptr, 1);
    ddm_tx_channel(b, "plain", master_b, nullptr, 0);
    const DDM_TX_CHANNEL own = ddm_tx_channel(b, "own", nullptr, cmu_c, 0);
    // The feedback from bonded's serializer into cmu_a's 3163 input is expected to move onto the
    // channel's FEEDBACK copy.
    b.connect(bonded.ser, ddm_op(5813), cmu_a, ddm_ip(3163));
    (void)own;
    // Both core interfaces share one clock, but only the bonded channel's clock is expected to be
    // copied.
    ddm_core_clock(b, {"bonded_pld", "plain_pld"});
    DDM_FIXTURE t(b.take());
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());

    const std::vector<FPP_CELL*> channels = t.f.design()->get_cells(m->CDR_PLL_CHANNEL_CLUSTER);
    DDM_STRINGS names;
    for (FPP_CELL* c : channels) names.push_back(c->name());
    // Channels are named "CDR_PLL_CHANNEL_CLUSTER<n>~<CMU name>". master_a is added before
    // master_b, so cmu_a's channel gets 0.
    EXPECT_EQ(names, (DDM_STRINGS{"CDR_PLL_CHANNEL_CLUSTER0~cmu_a", "CDR_PLL_CHANNEL_CLUSTER1~cmu_b"}));
    ASSERT_EQ(channels.size(), 2u);
    FPP_CELL* channel_a = channels[0];
    EXPECT_EQ(t.cell("master_a")->parent(), channel_a);
    EXPECT_EQ(t.cell("cmu_a")->ancestor(m->CDR_PLL_CHANNEL_CLUSTER), channel_a);
    EXPECT_EQ(t.cell("idle")->parent(), nullptr);
    EXPECT_EQ(t.cell("own_cgb")->ancestor(m->CDR_PLL_CHANNEL_CLUSTER), nullptr);

    // The copy's name is the channel's name plus "~FEEDBACK", and it takes the serializer's type.
    FPP_CELL* feedback = t.cell("CDR_PLL_CHANNEL_CLUSTER0~cmu_a~FEEDBACK");
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->parent(), channel_a);
    EXPECT_EQ(feedback->type(), t.cell("bonded_ser")->type());
    FPP_CELL* cmu_cell = t.cell("cmu_a");
    const FPP_SYMBOL fb_out = m->oport_enum_to_symbol(t.cell("bonded_ser")->type(), ddm_op(5813), 0).second;
    const FPP_SYMBOL fb_in = m->iport_enum_to_symbol(cmu_cell->type(), ddm_ip(3163), 0).second;
    DDM_STRINGS feedback_sources;
    // Collects every source of the CMU's feedback input on the serializer's port. Finding only the
    // copy shows that the original link from bonded_ser is gone.
    for (const FPP_LINK& link : cmu_cell->links(fb_in))
        if (link.dst() == cmu_cell && link.src_port() == fb_out) feedback_sources.push_back(link.src()->name());
    std::sort(feedback_sources.begin(), feedback_sources.end());
    EXPECT_EQ(feedback_sources, (DDM_STRINGS{"CDR_PLL_CHANNEL_CLUSTER0~cmu_a~FEEDBACK"}));
    // The second channel, with no feedback connection, has exactly two children.
    EXPECT_EQ(channels[1]->children().size(), 2u);
    // The core clock: copied for the bonded channel only.
    EXPECT_EQ(ddm_core_clock_links(t, m, channels[0]), 1u);
    EXPECT_EQ(ddm_core_clock_links(t, m, channels[1]), 0u);
}

namespace {

// A CMU's PLL-channel CGB "master" serving the unbonded transmit channel "plain"; gives
// the reference-clock divider.
CDB_ATOM_NODE* ddm_unbonded_served_channel(DESIGN_BUILDER& b) {
    // Returns the divider so that a caller can hang a receive channel on the same reference clock.
    CDB_ATOM_NODE* divider = ddm_refclk_divider(b);
    CDB_ATOM_NODE* cmu = ddm_cmu(b, divider, "cmu");
    CDB_ATOM_NODE* master = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "master");
    b.connect(cmu, DB_OPORT_CLKCDR, master, ddm_ip(4769));
    // The served channel is built with consumption 0, so it is not bonded, and only a reroute
    // setting can copy its core clock.
    ddm_tx_channel(b, "plain", master, nullptr, 0);
    return divider;
}

}  // namespace

// With the TX reroute setting on (read once), the unbonded channel's core clock is
// copied too.
TEST(FtkModuleHssiDrDesignModelFresh, TxRerouteSettingCopiesEveryServedChannel) {
    DESIGN_BUILDER b("reroute", DEV_FAMILY_DRALEN);
    ddm_unbonded_served_channel(b);
    ddm_core_clock(b, {"plain_pld"});
    // With the TX reroute setting on, the unbonded "plain" channel's core clock is copied just as
    // a bonded channel's would be.
    DDM_FIXTURE t(b.take(), {{"ftk_module_hssi_always_reroute_tx_pld_clk_to_pll_channel", true}});
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    const std::vector<FPP_CELL*> channels = t.f.design()->get_cells(m->CDR_PLL_CHANNEL_CLUSTER);
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(ddm_core_clock_links(t, m, channels[0]), 1u);
}

// With the RX reroute setting on (read once), the served channel's unbonded receiver
// lends its core clock; the unbonded transmitter, with the TX setting off, does not.
TEST(FtkModuleHssiDrDesignModelFresh, RxRerouteSettingCopiesThePairedReceiver) {
    DESIGN_BUILDER b("rx_reroute", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* divider = ddm_unbonded_served_channel(b);
    CDB_ATOM_NODE* rx_pld = ddm_rx_channel(b, "pair", divider);
    // The same tx_pma to rx_pcs cross connection ddm_design uses for a duplex channel, pairing
    // "pair" with "plain".
    b.connect(b.atom("plain_pma"), ddm_op(5817), b.atom("pair_pcs"), ddm_ip(4441));
    ddm_core_clock(b, {"plain_pld"});
    // The receive core interface is clocked on 4835, the RX counterpart of 4856 in the rule
    // patterns.
    b.connect(b.atom("pld_clk"), ddm_op(21), rx_pld, ddm_ip(4835));
    DDM_FIXTURE t(b.take(), {{"ftk_module_hssi_always_reroute_rx_pld_clk_to_pll_channel", true}});
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    const std::vector<FPP_CELL*> channels = t.f.design()->get_cells(m->CDR_PLL_CHANNEL_CLUSTER);
    ASSERT_EQ(channels.size(), 1u);
    // No TX copy is made, because the TX setting keeps its value when only the RX key is switched
    // on.
    EXPECT_EQ(ddm_core_clock_links(t, m, channels[0]), 0u);
    // Exactly one link on the RX clock port ends at the PLL channel itself.
    const FPP_SYMBOL rx_clock = m->iport_enum_to_symbol(t.cell("pair_pld")->type(), ddm_ip(4835), 0).second;
    size_t copies = 0;
    for (const FPP_LINK& link : channels[0]->links(rx_clock))
        if (link.dst() == channels[0]) ++copies;
    EXPECT_EQ(copies, 1u);
}

// Control-plane bonding: a master with four slaves below links itself and each slave,
// the slaves get no self link, an unbonded channel only its own; an unreadable
// consumption is the parameter-read text.
TEST(FtkModuleHssiDrDesignModel, ControlPlaneBondingLinksFollowTheChain) {
    DESIGN_BUILDER b("cpb", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* divider = ddm_refclk_divider(b);
    CDB_ATOM_NODE* cmu = ddm_cmu(b, divider, "cmu");
    std::vector<DDM_TX_CHANNEL> chain;
    // ch0 is the master with consumption 1, and ch1 to ch4 are slaves with 2.
    for (int i = 0; i < 5; ++i)
        chain.push_back(ddm_tx_channel(b, "ch" + std::to_string(i), nullptr, cmu, i == 0 ? 1 : 2));
    // Chains each PCS to the next from 5598 to 4522, so the master is reached from its slaves only
    // through this chain.
    for (int i = 0; i + 1 < 5; ++i) b.connect(chain[i].pcs, ddm_op(5598), chain[i + 1].pcs, ddm_ip(4522));
    // A fifth, unbonded channel off the same CMU, which is expected to link only to itself.
    ddm_tx_channel(b, "alone", nullptr, cmu, 0);
    {
    // The inner scope destroys this fixture, and with it the singleton, before the second fixture
    // below is built.
    DDM_FIXTURE t(b.take());
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    // A channel is the parent of its PCS cell.
    const auto channel = [&](const std::string& name) { return t.cell(name + "_pcs")->parent(); };
    // Lists the destinations of the channel's outgoing control-plane bonding links that end on the
    // bonding input port.
    const auto cp_links = [&](const std::string& name) {
        DDM_STRINGS out;
        FPP_CELL* c = channel(name);
        for (const FPP_LINK& link : c->links(m->OPORT_CP_BONDING))
            if (link.src() == c && link.dst_port() == m->IPORT_CP_BONDING) out.push_back(link.dst()->name());
        return out;
    };
    // The master lists itself first and then each slave in chain order.
    DDM_STRINGS expected{channel("ch0")->name()};
    for (int i = 1; i < 5; ++i) expected.push_back(channel("ch" + std::to_string(i))->name());
    EXPECT_EQ(cp_links("ch0"), expected);
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(cp_links("ch" + std::to_string(i)).empty()) << i;
    EXPECT_EQ(cp_links("alone"), (DDM_STRINGS{channel("alone")->name()}));
    }


    DESIGN_BUILDER unread("unread", DEV_FAMILY_DRALEN);
    // Consumption -1 clears the PCS's data, so the refresh cannot read the value and raises an
    // internal error quoting the read.
    ddm_tx_channel(unread, "unread", nullptr, ddm_cmu(unread, ddm_refclk_divider(unread), "cmu"), -1);
    DDM_FIXTURE u(unread.take());
    FTK_EXPECT_INTERNAL_ERROR(u.refresh(),
                              "cga_current_interface()->get_enum_data(hssi_8g_pcs_atom, "
                              "CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, "
                              "&autil_tx_ctrl_plane_bonding_consumption)");
}

// The AUX copy: none when the divider's AUX input is driven or no AUX block clocks its
// channels; else one copy in the original's merge group clocking the reference clock.
TEST(FtkModuleHssiDrDesignModel, AuxCopyOnlyForAnUndrivenDivider) {
    struct DDM_AUX_CASE {
        bool aux;
        bool aux_drives_divider;
        size_t aux_cells;
    };
    // The cases are: AUX clocking only the buffers (a copy is made, 2 cells), AUX also driving the
    // divider (no copy, 1 cell), and no AUX at all (0 cells).
    for (const DDM_AUX_CASE& c : {DDM_AUX_CASE{true, false, 2}, DDM_AUX_CASE{true, true, 1},
                                  DDM_AUX_CASE{false, false, 0}}) {
        SCOPED_TRACE(c.aux_drives_divider);
        DDM_DESIGN_SHAPE shape;
        shape.aux = c.aux;
        shape.aux_drives_divider = c.aux_drives_divider;
        DDM_FIXTURE t(ddm_design(shape));
        FTK_MODULE_HSSI_DR* m = t.refresh();
        ASSERT_NE(m, nullptr);
        // Rebuilds the merge groups from the design's mergeable HSSI element types, the input that
        // the AUX step takes.
        CUT_DRALEN_HSSI_MERGE_LEGALITY merge_legality;
        FTK_MERGE_ATOM_GROUPS groups(
            "HSSI", &merge_legality, FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES,
            FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES + FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT, 1);
        groups.add_atoms_from_design(FITCC_ENV::get_env()->get_design());
        // The design stage made the copy; once the divider is driven another call adds none.
        EXPECT_TRUE(m->create_hssi_pma_aux_cells_for_refclk_divider(groups));
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        const FPP_SYMBOL aux_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_AUX);
        const std::vector<FPP_CELL*> aux_cells = t.f.design()->get_cells(aux_type);
        ASSERT_EQ(aux_cells.size(), c.aux_cells);
        if (c.aux_cells != 2) continue;
        FPP_CELL* original = t.cell("aux");
        // Of the two AUX cells, whichever is not the original is the copy.
        FPP_CELL* copy = aux_cells[0] == original ? aux_cells[1] : aux_cells[0];
        ASSERT_TRUE(original->has_requirement(m->HSSI_MERGE_GROUP));
        ASSERT_TRUE(copy->has_requirement(m->HSSI_MERGE_GROUP));
        // The copy takes the original's merge group, so both can merge into the same place.
        EXPECT_EQ(copy->requirement(m->HSSI_MERGE_GROUP).amount(),
                  original->requirement(m->HSSI_MERGE_GROUP).amount());
        FPP_CELL* refclk_cluster = t.f.design()->get_cells(m->HSSI_REFCLK_CLUSTER).front();
        const FPP_SYMBOL aux_in = m->iport_enum_to_symbol(t.cell("refclk_div")->type(), ddm_ip(4752), 0).second;
        const FPP_SYMBOL aux_out = m->oport_enum_to_symbol(aux_type, ddm_op(5759), 0).second;
        // At cell level, the copy links to the reference-clock cluster that holds the divider, on
        // the AUX output and input ports.
        EXPECT_TRUE(FPP_LINK::exists(copy, refclk_cluster, aux_out, aux_in));
        const CDB_ATOM_ITERM* divider_aux = FTK_MODULE::get_atom_from_fpp_cell(t.cell("refclk_div"))
                                                ->get_input_term_by_type(ddm_ip(4752), 0);
        ASSERT_NE(divider_aux, nullptr);
        ASSERT_NE(divider_aux->get_source(), nullptr);
        EXPECT_EQ(divider_aux->get_source()->get_my_node(), FTK_MODULE::get_atom_from_fpp_cell(copy));
    }
}

// Six-packs: a master driving two slaves groups them with its CMU; seven slaves make
// none, nor the setting off. CPRI modes (2 or 3) ask for CPRI_CHANNEL on their channel,
// other modes and the setting off do not.
TEST(FtkModuleHssiDrDesignModel, SixPacksAndCpriRequirements) {
    struct DDM_XN_CASE {
        int slaves;
        bool xn;
        bool cpri;
        size_t six_packs;
    };
    // Cases: two slaves with both settings on, seven slaves, and the xn setting off. Only the
    // first case may form a six-pack.
    for (const DDM_XN_CASE& c : {DDM_XN_CASE{2, true, true, 1}, DDM_XN_CASE{7, true, false, 0},
                                 DDM_XN_CASE{2, false, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.slaves << " " << c.xn << " " << c.cpri);
        DESIGN_BUILDER b("xn", DEV_FAMILY_DRALEN);
        CDB_ATOM_NODE* divider = ddm_refclk_divider(b);
        CDB_ATOM_NODE* cmu = ddm_cmu(b, divider, "cmu");
        // The master's TX protocol mode is 2, one of the CPRI modes. The slaves use mode 1, which
        // is not.
        const DDM_TX_CHANNEL master = ddm_tx_channel(b, "master", nullptr, cmu, 0);
        b.set_enum(master.pcs, CGA_ENUM_HSSI_8G_TX_PROT_MODE, 2);
        for (int i = 0; i < c.slaves; ++i) {
            // Each slave is bonded off the master's CGB through 4774.
            const DDM_TX_CHANNEL slave = ddm_tx_channel(b, "slave" + std::to_string(i), master.cgb, nullptr, 0);
            b.set_enum(slave.pcs, CGA_ENUM_HSSI_8G_TX_PROT_MODE, 1);
        }
        // Receive channels in mode 3 (CPRI) and mode 4 (not CPRI) check the requirement on the
        // receive side.
        ddm_rx_channel(b, "cpri_rx", divider, 3);
        ddm_rx_channel(b, "plain_rx", divider, 4);
        DDM_FIXTURE t(b.take(), {{"ftk_module_hssi_enable_xn_restrictions", c.xn},
                                 {"ftk_module_hssi_dr_cpri_restrictions", c.cpri}});
        FTK_MODULE_HSSI_DR* m = t.refresh();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        const std::vector<FPP_CELL*> six_packs = t.f.design()->get_cells(m->HSSI_SIX_PACK_CLUSTER);
        ASSERT_EQ(six_packs.size(), c.six_packs);
        if (c.six_packs == 1) {
            // A six-pack is named "HSSI_SIX_PACK_CLUSTER_<n>", starting at 0.
            EXPECT_EQ(six_packs[0]->name(), "HSSI_SIX_PACK_CLUSTER_0");
            EXPECT_EQ(t.cell("slave0_pcs")->ancestor(m->HSSI_SIX_PACK_CLUSTER), six_packs[0]);
            EXPECT_EQ(t.cell("slave1_pcs")->ancestor(m->HSSI_SIX_PACK_CLUSTER), six_packs[0]);
            EXPECT_EQ(t.cell("cmu")->ancestor(m->HSSI_SIX_PACK_CLUSTER), six_packs[0]);
        }
        // The requirement sits on the channel cluster, which is the PCS cell's parent.
        const auto cpri = [&](const char* pcs) { return t.cell(pcs)->parent()->has_requirement(m->CPRI_CHANNEL); };
        EXPECT_EQ(cpri("master_pcs"), c.cpri);
        EXPECT_EQ(cpri("cpri_rx_pcs"), c.cpri);
        EXPECT_FALSE(cpri("slave0_pcs"));
        EXPECT_FALSE(cpri("plain_rx_pcs"));
    }
}

// The hard-IP cell: its width from the lane count, holding the hard IP, its channels and
// the CMU; unequal lanes are an internal error; without PCIe support no cell.
TEST(FtkModuleHssiDrDesignModel, HardIpCellsByLaneCount) {
    struct DDM_HIP_CASE {
        int rx_lanes;
        int tx_lanes;
        bool pcie;
        const char* cluster;
        const char* error;
    };
    // Cases: one lane each way gives an x1 cluster, the same without PCIe support gives none, and
    // unequal or unsupported lane counts give the quoted internal errors.
    const DDM_HIP_CASE cases[] = {
        {1, 1, true, "HSSI_PCIE_HIP_X1_CLUSTER_0", nullptr},
        {1, 1, false, nullptr, nullptr},
        {2, 1, true, nullptr, "Different number of RX (2) and TX (1) connected to HIP"},
        {3, 3, true, nullptr, "Unexpected number of RX/TX connected to HIP, must be either 1/2/4/8"},
    };
    for (const DDM_HIP_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx_lanes << " " << c.tx_lanes << " " << c.pcie);
        DESIGN_BUILDER b("hip", DEV_FAMILY_DRALEN);
        CDB_ATOM_NODE* divider = ddm_refclk_divider(b);
        CDB_ATOM_NODE* cmu = ddm_cmu(b, divider, "cmu");
        CDB_ATOM_NODE* hip = b.add_atom(CDB_ATOM_BASIC_HSSI_HD_BXLPE2_HIP_TOP, "hip");
        // Receive lane n's core interface drives the hard IP on input 4141+n.
        for (int lane = 0; lane < c.rx_lanes; ++lane)
            b.connect(ddm_rx_channel(b, "rx" + std::to_string(lane), divider), ddm_op(5827), hip,
                      ddm_ip(4141 + lane));
        // TX lane 0 takes the CMU clock directly. Every other TX lane is bonded off lane 0's CGB,
        // and hard-IP output 5264+n feeds lane n's core interface on 4851.
        const DDM_TX_CHANNEL lane0 = ddm_tx_channel(b, "tx0", nullptr, cmu, 0);
        b.connect(hip, ddm_op(5264), b.atom("tx0_pld"), ddm_ip(4851));
        for (int lane = 1; lane < c.tx_lanes; ++lane) {
            ddm_tx_channel(b, "tx" + std::to_string(lane), lane0.cgb, nullptr, 0);
            b.connect(hip, ddm_op(5264 + lane), b.atom(("tx" + std::to_string(lane) + "_pld").c_str()),
                      ddm_ip(4851));
        }
        DDM_FIXTURE t(b.take(), {{"ftk_module_hssi_pcie_support", c.pcie}});
        // The error is raised during the refresh, so that case stops there without looking for
        // clusters.
        if (c.error != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(t.refresh(), c.error);
            continue;
        }
        FTK_MODULE_HSSI_DR* m = t.refresh();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        const std::vector<FPP_CELL*> x1 = t.f.design()->get_cells(m->HSSI_PCIE_HIP_X1_CLUSTER);
        if (c.cluster == nullptr) {
            EXPECT_TRUE(x1.empty());
            continue;
        }
        ASSERT_EQ(x1.size(), 1u);
        EXPECT_EQ(x1[0]->name(), c.cluster);
        // The x1 cluster must hold the hard IP, both lane-0 channels and the CMU.
        for (const char* cell : {"hip", "rx0_pcs", "tx0_pcs", "cmu"})
            EXPECT_EQ(t.cell(cell)->ancestor(m->HSSI_PCIE_HIP_X1_CLUSTER), x1[0]) << cell;
    }
}

// The x4 and x8 hard-IP cells: an x4 cell takes the TX PLL's multiplexer cluster itself;
// an x8 cell takes the bonding master's channel with its paired receive channel, which
// holds the TX PLL. Neither lets its lanes form a six-pack.
TEST(FtkModuleHssiDrDesignModel, WideHardIpCellsHomeTheTxPll) {
    for (const int lanes : {4, 8}) {
        SCOPED_TRACE(lanes);
        DESIGN_BUILDER b("wide_hip", DEV_FAMILY_DRALEN);
        CDB_ATOM_NODE* divider = ddm_refclk_divider(b);
        CDB_ATOM_NODE* cmu = ddm_cmu(b, divider, "cmu");
        CDB_ATOM_NODE* hip = b.add_atom(CDB_ATOM_BASIC_HSSI_HD_BXLPE2_HIP_TOP, "hip");
        // x4: lane 0's CGB bonds the lanes; x8: a ninth channel's, paired with a receiver.
        CDB_ATOM_NODE* master = nullptr;
        // For x8, a ninth transmit channel holds the CMU and bonds every lane. The dummy receive
        // channel is paired with it through the duplex cross connection.
        if (lanes == 8) {
            master = ddm_tx_channel(b, "master", nullptr, cmu, 0).cgb;
            ddm_rx_channel(b, "dummy_rx", divider);
            b.connect(b.atom("master_pma"), ddm_op(5817), b.atom("dummy_rx_pcs"), ddm_ip(4441));
        }
        for (int lane = 0; lane < lanes; ++lane) {
            const std::string name = std::to_string(lane);
            b.connect(ddm_rx_channel(b, "rx" + name, divider), ddm_op(5827), hip, ddm_ip(4141 + lane));
            // For x4, lane 0 gets the CMU and becomes the master, and later lanes bond off its
            // CGB.
            const DDM_TX_CHANNEL tx = ddm_tx_channel(b, "tx" + name, master, master == nullptr ? cmu : nullptr, 0);
            if (master == nullptr) {
                master = tx.cgb;
                // The x4 master feeds its own bonded input, so lane 0 is bonded like the lanes
                // that follow it.
                b.connect(master, ddm_op(5800), master, ddm_ip(4774));
            }
            b.connect(hip, ddm_op(5264 + lane), b.atom(("tx" + name + "_pld").c_str()), ddm_ip(4851));
        }
        DDM_FIXTURE t(b.take());
        FTK_MODULE_HSSI_DR* m = t.refresh();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        const FPP_SYMBOL type = lanes == 4 ? m->HSSI_PCIE_HIP_X4_CLUSTER : m->HSSI_PCIE_HIP_X8_CLUSTER;
        const std::vector<FPP_CELL*> clusters = t.f.design()->get_cells(type);
        ASSERT_EQ(clusters.size(), 1u);
        FPP_CELL* cluster = clusters[0];
        // The hard-IP cluster is named after its type with "_0" appended.
        EXPECT_EQ(cluster->name(), type.name() + "_0");
        EXPECT_EQ(t.cell("hip")->parent(), cluster);
        for (int lane = 0; lane < lanes; ++lane)
            for (const char* side : {"rx", "tx"}) {
                const std::string pcs = side + std::to_string(lane) + "_pcs";
                // Each lane's PCS lies in its channel cluster, and that channel cluster lies
                // directly in the hard-IP cluster.
                EXPECT_EQ(t.cell(pcs)->parent()->parent(), cluster) << pcs;
            }
        FPP_CELL* pll = t.cell("cmu")->ancestor(m->CDR_PLL_MUX_CLUSTER);
        ASSERT_NE(pll, nullptr);
        // For x4, the CMU's multiplexer cluster is a direct child of the hard-IP cluster. For x8
        // it sits in the dummy receive channel, which is itself a child of the hard-IP cluster.
        if (lanes == 4) {
            EXPECT_EQ(pll->parent(), cluster);
        } else {
            FPP_CELL* dummy_rx = t.cell("dummy_rx_pcs")->parent();
            EXPECT_EQ(t.cell("master_pcs")->parent()->parent(), cluster);
            EXPECT_EQ(dummy_rx->parent(), cluster);
            EXPECT_EQ(pll->parent(), dummy_rx);
        }
        // Neither width forms six-packs. No PLL channel appears either, because every CGB driven
        // by the CMU lies inside a transmit channel.
        EXPECT_TRUE(t.f.design()->get_cells(m->HSSI_SIX_PACK_CLUSTER).empty());
        EXPECT_TRUE(t.f.design()->get_cells(m->CDR_PLL_CHANNEL_CLUSTER).empty());
    }
}

// DRL8H's embedded design: its group bonded from a PLL channel takes the slave's
// feedback, its hard IP is an x4 cluster with its CMU, its CPRI channels ask for
// CPRI_CHANNEL; no channel of it joins a six-pack.
TEST(FtkModuleHssiDrDesignModel, EmbeddedDesignOfTheDralenTransceiverPart) {
    // The family's embedded design, whose cells are named with prefixes such as
    // "xcvr:u_pll_channel|".
    DDM_FIXTURE t(design_create_hssi(DEV_FAMILY_DRALEN));
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    const std::string p = "xcvr:u_pll_channel|";
    const std::vector<FPP_CELL*> pll_channels = t.f.design()->get_cells(m->CDR_PLL_CHANNEL_CLUSTER);
    ASSERT_EQ(pll_channels.size(), 1u);
    // The single PLL channel is named after its CMU's full path.
    EXPECT_EQ(pll_channels[0]->name(), "CDR_PLL_CHANNEL_CLUSTER0~" + p + "cmu");
    EXPECT_EQ(t.cell(p + "master_cgb")->parent(), pll_channels[0]);
    ASSERT_NE(t.cell(pll_channels[0]->name() + "~FEEDBACK"), nullptr);
    EXPECT_EQ(t.cell(pll_channels[0]->name() + "~FEEDBACK")->parent(), pll_channels[0]);
    const std::vector<FPP_CELL*> x4 = t.f.design()->get_cells(m->HSSI_PCIE_HIP_X4_CLUSTER);
    ASSERT_EQ(x4.size(), 1u);
    // The x4 cluster holds the hard IP, its CMU, lane 0's receive PCS and lane 3's transmit PCS.
    for (const char* cell : {"hip", "cmu", "ch0|rx_pcs", "ch3|tx_pcs"})
        EXPECT_EQ(t.cell(std::string("xcvr:u_pcie|") + cell)->ancestor(m->HSSI_PCIE_HIP_X4_CLUSTER), x4[0]) << cell;
    // Both CPRI halves require CPRI_CHANNEL, and the plain duplex receiver does not.
    for (const char* pcs : {"xcvr:u_cpri|rx_ch|rx_pcs", "xcvr:u_cpri|tx_ch|tx_pcs"})
        EXPECT_TRUE(t.cell(pcs)->parent()->has_requirement(m->CPRI_CHANNEL)) << pcs;
    EXPECT_FALSE(t.cell("xcvr:u_duplex|rx_pcs")->parent()->has_requirement(m->CPRI_CHANNEL));
    EXPECT_TRUE(t.f.design()->get_cells(m->HSSI_SIX_PACK_CLUSTER).empty());
}

// A duplex channel passes the three checks silently; a serializer outside a channel and a
// pad-less TX channel outside an x8 hard IP are listed, then reported once. AUX and
// SNMM interface cells need no cluster.
TEST(FtkModuleHssiDrDesignModel, PrePlacementChecksListUnclusteredCellsThenFailOnce) {
    {
        // The brace list sets rx and tx, leaves lone_cgb off and sets aux, so the AUX block exists
        // but does not drive the divider.
        DDM_FIXTURE t(ddm_design({true, true, false, true}));
        FTK_MODULE_HSSI_DR* m = t.refresh();
        ASSERT_NE(m, nullptr);
        // An interface cell of the element type whose description TypeAndCellTexts expects to be
        // "HSSI SNMM Interface". It passes the checks without a cluster.
        m->create_cell(m->dev_element_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(1058)), std::string("ddm_snmm"));
        // A transmit channel without pads is accepted when it is inside an x8 hard-IP cluster.
        FPP_CELL* x8 = m->create_cell(m->HSSI_PCIE_HIP_X8_CLUSTER, std::string("ddm_x8"));
        x8->add_child(m->create_cell(m->HSSI_TX_CHANNEL_CLUSTER, std::string("ddm_tx_in_x8")));
        // All three checks pass. The capacity check runs to its DONE line and reports nothing
        // unclustered.
        EXPECT_TRUE(m->pre_placement_legality_checks());
        FTK_TEST_CAPTURE& capture = t.compile.capture();
        EXPECT_TRUE(capture.internal_errors().empty());
        EXPECT_TRUE(capture.records_with_number(178000).empty());
        EXPECT_TRUE(capture.has_debug_line_containing("check_block_capacities .. DONE"));
        EXPECT_FALSE(capture.has_debug_line_containing("not clustered"));
    }
    DDM_FIXTURE t(ddm_design({true, true, true}));
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    // A transmit channel with no pads and no x8 ancestor, and a serializer with no cluster: both
    // must be listed.
    FPP_CELL* lone_tx = m->create_cell(m->HSSI_TX_CHANNEL_CLUSTER, std::string("ddm_lone_tx"));
    FPP_CELL* lone_ser =
        m->create_cell(m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_SER), std::string("ddm_lone_ser"));
    const std::string cgb_line = "FTK_MODULE_HSSI :: " + lone_ser->type().name() + " cell ddm_lone_ser (ID " +
                                 std::to_string(lone_ser->id()) + ") is not clustered";
    // Every problem is printed as a debug line first, and the failure is then reported as a single
    // internal error.
    FTK_EXPECT_INTERNAL_ERROR(m->pre_placement_legality_checks(),
                              "Unclustered or incorrectly clustered HSSI cells in design");
    FTK_TEST_CAPTURE& capture = t.compile.capture();
    EXPECT_EQ(capture.internal_errors().size(), 1u);
    EXPECT_TRUE(capture.has_debug_line_containing(cgb_line));
    EXPECT_TRUE(capture.has_debug_line_containing("HSSI_TX_CHANNEL_CLUSTER cell ddm_lone_tx (ID " +
                                                  std::to_string(lone_tx->id()) + ") has no HSSI IOs !!"));
    // After this failure the capacity check does not run at all, so none of its lines appear.
    EXPECT_FALSE(capture.has_debug_line_containing("check_block_capacities"));
}

// Every kind is counted even after a shortage, the messages collected.
TEST(FtkModuleHssiDrDesignModel, BlockCapacitiesCheckAllFourKinds) {
    DDM_FIXTURE t(ddm_design({true, false, false}));
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    // For the hard IP and the reference-clock cluster, one cell more than the device has
    // locations.
    const FPP_SYMBOL hip = m->dev_element_enum_to_symbol(DEV_ELEMENT_HD_BXLPE2_HIP_TOP);
    for (const FPP_SYMBOL& type : {hip, m->HSSI_REFCLK_CLUSTER}) {
        const size_t sites = t.f.device()->locations(type).size();
        for (size_t i = 0; i <= sites; ++i) m->create_cell(type, "ddm_extra" + std::to_string(i));
    }
    FITCC_MSGR msgr(t.compile.env());
    // Both kinds are counted although the first one already falls short; nothing is recorded
    // before post.
    EXPECT_FALSE(m->check_block_capacities(msgr));
    EXPECT_TRUE(t.compile.capture().records_with_number(178000).empty());
    msgr.post();
    const std::vector<MSG_RECORD> errors = t.compile.capture().records_with_number(178000);
    // Exactly two 178000 errors are posted, one for each type that falls short.
    ASSERT_EQ(errors.size(), 2u);
    std::string refclk_text;
    // The reference-clock cluster has no user text, so its message shows the symbol name.
    ASSERT_FALSE(m->user_type_description(m->HSSI_REFCLK_CLUSTER, refclk_text));
    EXPECT_NE(errors[1].text.find("HSSI_REFCLK_CLUSTER -- too many"), std::string::npos) << errors[1].text;
}

// A core clock on a reference-clock input names the CDR PLL of the mux's channel.
TEST(FtkModuleHssiDrDesignModel, CoreDrivenReferenceClockInputIsIllegal) {
    DESIGN_BUILDER b("ddm_core_refclk", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* divider = ddm_refclk_divider(b);
    ddm_rx_channel(b, "ch", divider);
    CDB_ATOM_NODE* core = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core");
    // A core LUT drives the receive multiplexer's 4699 input instead of a reference clock.
    b.connect(core, DB_OPORT_COMBOUT, b.atom("ch_mux"), ddm_ip(4699));
    DDM_FIXTURE t(b.take());
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    FITCC_MSGR msgr(t.compile.env());
    // The direct call already finds the illegal source and returns false.
    EXPECT_FALSE(m->check_cdr_lc_pll_pld_clk_input(nullptr, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
                                                   FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY, 13));
    // The full checks fail too and post one 178008 error, whose text names the source and the CDR
    // PLL of that multiplexer's channel.
    EXPECT_FALSE(m->pre_placement_legality_checks());
    const std::vector<MSG_RECORD> errors = t.compile.capture().records_with_number(178008);
    ASSERT_EQ(errors.size(), 1u);
    // The PLL is named by its own cell description, so the expected text follows whatever
    // user_cell_description produces.
    const std::string pll_text = m->user_cell_description(t.cell("ch_cdr"));
    EXPECT_EQ(errors[0].text, "Illegal connection from source core to the reference clock input of " + pll_text +
                                  " - source is not a HSSI reference clock pin or a ff-PLL counter clock output");
}

// user_type_description writes a text and returns true for transceiver types. For a type it does
// not describe, it returns false and leaves the string as it was. user_cell_description builds a
// per-cell text from the type text and a name.
TEST(FtkModuleHssiDrDesignModel, TypeAndCellTexts) {
    DDM_FIXTURE t(ddm_design({true, true, false}));
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    const std::pair<FPP_SYMBOL, const char*> rows[] = {
        {m->HSSI_RX_CHANNEL_CLUSTER, "Receiver channel"},
        {m->HSSI_PCIE_HIP_X4_CLUSTER, "PCI Express HIP (in x4 mode)"},
        {m->CDR_PLL_CHANNEL_CLUSTER, "Channel PLL"},
        {m->dev_element_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(1058)), "HSSI SNMM Interface"}};
    for (const auto& [type, text] : rows) {
        // The "unchanged" starting value shows whether the call wrote to the string.
        std::string out = "unchanged";
        EXPECT_TRUE(m->user_type_description(type, out)) << text;
        EXPECT_EQ(out, text);
    }
    std::string out = "unchanged";
    // IO_PAD has no text here, so the call returns false and the string keeps "unchanged".
    EXPECT_FALSE(m->user_type_description(m->IO_PAD, out));
    EXPECT_EQ(out, "unchanged");
    std::string cgb_name;
    // A device element without its own row takes its text from ftk_dr_hssi_get_user_name.
    ASSERT_TRUE(ftk_dr_hssi_get_user_name(&cgb_name, DEV_ELEMENT_HSSI_PMA_TX_CGB));
    EXPECT_TRUE(m->user_type_description(m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB), out));
    EXPECT_EQ(out, cgb_name);

    // A channel cluster is described by its pad's name, while a multiplexer cluster is described
    // by whether it is the CMU or the CDR, followed by its PLL's name.
    EXPECT_EQ(m->user_cell_description(t.cell("tx")->ancestor(m->HSSI_TX_CHANNEL_CLUSTER)),
              "Transmitter channel for I/O tx");
    EXPECT_EQ(m->user_cell_description(t.cell("cmu")->ancestor(m->CDR_PLL_MUX_CLUSTER)), "Channel PLL (CMU) cmu");
    EXPECT_EQ(m->user_cell_description(t.cell("cdr")->ancestor(m->CDR_PLL_MUX_CLUSTER)), "Channel PLL (CDR) cdr");
}
