/*
 * Answers the host register packer's questions for this family. It builds the I/O, RAM and DSP
 * register packers, keeps them, and frees them in delete_register_packers. It lists the register
 * inputs that may be packed and adds one legality listener. Connection delays come from a table:
 * kind_of sorts each end of a connection into one of a few atom kinds, and
 * get_delay_for_connection takes the first matching rule in s_delay_rules. The result is either a
 * scaled picosecond value, a raw value, a direct link of cost 0, or an internal error that falls
 * back to the default delay.
 */
#include "fitter/ftk/logic/ftk_register_packer_op_interface.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_env.h"

namespace {

// Atom kinds of the delay model, tested in this order.
enum FTK_RP_ATOM_KIND {
    FTK_RP_LCELL,
    FTK_RP_FF,
    FTK_RP_PIN,
    FTK_RP_IBUF,
    FTK_RP_OBUF,
    FTK_RP_RAM,
    FTK_RP_MAC_OUT,
    FTK_RP_MAC_MULT,
    // kind_of returns FTK_RP_OTHER for a null atom or one that passes no test; no rule has it as
    // source, so such connections get the default delay of 676.
    FTK_RP_OTHER,
    // A wildcard used only as a rule's destination; kind_of never returns it.
    FTK_RP_ANY,
};

// Pairs a kind with a CDB_ATOM_NODE predicate, called through a pointer to member as
// (atom->*test)().
struct FTK_RP_KIND_TEST {
    FTK_RP_ATOM_KIND kind;
    bool (CDB_ATOM_NODE::*test)() const;
};

// Tried in this order and the first predicate that holds wins, so an atom for which more than one
// holds takes the earlier kind.
const FTK_RP_KIND_TEST s_kind_tests[] = {
    {FTK_RP_LCELL, &CDB_ATOM_NODE::is_lcell_comb}, {FTK_RP_FF, &CDB_ATOM_NODE::is_ff},
    {FTK_RP_PIN, &CDB_ATOM_NODE::is_pin},          {FTK_RP_IBUF, &CDB_ATOM_NODE::is_io_ibuf},
    {FTK_RP_OBUF, &CDB_ATOM_NODE::is_io_obuf},     {FTK_RP_RAM, &CDB_ATOM_NODE::is_ram},
    {FTK_RP_MAC_OUT, &CDB_ATOM_NODE::is_mac_out},  {FTK_RP_MAC_MULT, &CDB_ATOM_NODE::is_mac},
};

FTK_RP_ATOM_KIND kind_of(const CDB_ATOM_NODE* atom) {
    if (atom == nullptr) return FTK_RP_OTHER;
    for (const FTK_RP_KIND_TEST& test : s_kind_tests) {
        if ((atom->*test.test)()) return test.kind;
    }
    return FTK_RP_OTHER;
}

// Tells get_delay_for_connection how to turn a matching rule's value into its result.
enum FTK_RP_DELAY_ACTION {
    FTK_RP_DELAY_NS,        // the value is in picoseconds, scaled to 1/208 ns
    FTK_RP_DELAY_UNSCALED,  // the value is the result
    FTK_RP_DELAY_DIRECT,    // no routing: the flag is set and the result is 0
    FTK_RP_DELAY_ILLEGAL,   // an internal error, then the default delay
};

// Which port of the connection a rule looks at.
enum FTK_RP_PORT_TEST { FTK_RP_ANY_PORT, FTK_RP_OUT_USAGE, FTK_RP_IN_USAGE };

// Port is compared with the output or input usage only when port_test asks for it and is 0
// otherwise. Value is read only by the NS and UNSCALED actions, and illegal_text only by ILLEGAL.
struct FTK_RP_DELAY_RULE {
    FTK_RP_ATOM_KIND source;
    FTK_RP_ATOM_KIND destination;
    FTK_RP_PORT_TEST port_test;
    int port;
    FTK_RP_DELAY_ACTION action;
    int value;
    const char* illegal_text;
};

// Used by each source's catch-all row, after an illegal rule, and when no row matches; scaled it
// is 3250 * 208 / 1000 = 676.
constexpr int FTK_RP_DEFAULT_DELAY_PS = 3250;

// The first rule of the source's rows that matches the destination decides.
const FTK_RP_DELAY_RULE s_delay_rules[] = {
    {FTK_RP_LCELL, FTK_RP_PIN, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_ILLEGAL, 0,
     "lcell cannot drive pads or ibufs, only obufs"},
    {FTK_RP_LCELL, FTK_RP_IBUF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_ILLEGAL, 0,
     "lcell cannot drive pads or ibufs, only obufs"},
    {FTK_RP_LCELL, FTK_RP_OBUF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 6175, nullptr},
    {FTK_RP_LCELL, FTK_RP_RAM, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 3451, nullptr},
    {FTK_RP_LCELL, FTK_RP_MAC_MULT, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 3509, nullptr},
    {FTK_RP_LCELL, FTK_RP_LCELL, FTK_RP_OUT_USAGE, DB_OPORT_COUT, FTK_RP_DELAY_UNSCALED, 45, nullptr},
    {FTK_RP_LCELL, FTK_RP_LCELL, FTK_RP_OUT_USAGE, DB_OPORT_SHAREOUT, FTK_RP_DELAY_UNSCALED, 320, nullptr},
    {FTK_RP_LCELL, FTK_RP_LCELL, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 2349, nullptr},
    {FTK_RP_LCELL, FTK_RP_FF, FTK_RP_IN_USAGE, DB_IPORT_DATAIN, FTK_RP_DELAY_NS, 500, nullptr},
    {FTK_RP_LCELL, FTK_RP_FF, FTK_RP_IN_USAGE, DB_IPORT_ASDATA, FTK_RP_DELAY_NS, 2000, nullptr},
    {FTK_RP_LCELL, FTK_RP_FF, FTK_RP_IN_USAGE, DB_IPORT_ADATA, FTK_RP_DELAY_NS, 2000, nullptr},
    {FTK_RP_LCELL, FTK_RP_FF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 2349, nullptr},
    {FTK_RP_LCELL, FTK_RP_ANY, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, FTK_RP_DEFAULT_DELAY_PS, nullptr},

    {FTK_RP_FF, FTK_RP_PIN, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_ILLEGAL, 0, "ff cannot drive pads or ibufs, only obufs"},
    {FTK_RP_FF, FTK_RP_IBUF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_ILLEGAL, 0, "ff cannot drive pads or ibufs, only obufs"},
    {FTK_RP_FF, FTK_RP_OBUF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 6175, nullptr},
    {FTK_RP_FF, FTK_RP_RAM, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 3451, nullptr},
    {FTK_RP_FF, FTK_RP_MAC_MULT, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 3509, nullptr},
    {FTK_RP_FF, FTK_RP_LCELL, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 2349, nullptr},
    {FTK_RP_FF, FTK_RP_FF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 2349, nullptr},
    {FTK_RP_FF, FTK_RP_ANY, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, FTK_RP_DEFAULT_DELAY_PS, nullptr},

    {FTK_RP_PIN, FTK_RP_IBUF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_DIRECT, 0, nullptr},
    {FTK_RP_PIN, FTK_RP_ANY, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_ILLEGAL, 0, "Pad should only drive ibufs"},

    {FTK_RP_IBUF, FTK_RP_PIN, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_ILLEGAL, 0, "Ombrel IBUF cannot drive a pad"},
    {FTK_RP_IBUF, FTK_RP_OBUF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 4884, nullptr},
    {FTK_RP_IBUF, FTK_RP_RAM, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 7298, nullptr},
    {FTK_RP_IBUF, FTK_RP_MAC_MULT, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 6652, nullptr},
    {FTK_RP_IBUF, FTK_RP_LCELL, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 4911, nullptr},
    {FTK_RP_IBUF, FTK_RP_FF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 4911, nullptr},
    {FTK_RP_IBUF, FTK_RP_ANY, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, FTK_RP_DEFAULT_DELAY_PS, nullptr},

    {FTK_RP_OBUF, FTK_RP_PIN, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_DIRECT, 0, nullptr},
    {FTK_RP_OBUF, FTK_RP_ANY, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_ILLEGAL, 0,
     "Vesko IO output buffer should only drive pads"},

    {FTK_RP_RAM, FTK_RP_PIN, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_ILLEGAL, 0, "ram cannot drive pads or ibufs, only obufs"},
    {FTK_RP_RAM, FTK_RP_IBUF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_ILLEGAL, 0,
     "ram cannot drive pads or ibufs, only obufs"},
    {FTK_RP_RAM, FTK_RP_OBUF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 7605, nullptr},
    {FTK_RP_RAM, FTK_RP_LCELL, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 3396, nullptr},
    {FTK_RP_RAM, FTK_RP_FF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 3396, nullptr},
    {FTK_RP_RAM, FTK_RP_ANY, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, FTK_RP_DEFAULT_DELAY_PS, nullptr},

    {FTK_RP_MAC_OUT, FTK_RP_LCELL, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 2304, nullptr},
    {FTK_RP_MAC_OUT, FTK_RP_FF, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, 2304, nullptr},
    {FTK_RP_MAC_OUT, FTK_RP_ANY, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, FTK_RP_DEFAULT_DELAY_PS, nullptr},

    // The multiplier's result and its cascade outputs reach the block's own output
    // stage and neighbours without routing.
    {FTK_RP_MAC_MULT, FTK_RP_MAC_OUT, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_DIRECT, 0, nullptr},
    {FTK_RP_MAC_MULT, FTK_RP_ANY, FTK_RP_OUT_USAGE, DB_OPORT_CHAINOUT, FTK_RP_DELAY_DIRECT, 0, nullptr},
    {FTK_RP_MAC_MULT, FTK_RP_ANY, FTK_RP_OUT_USAGE, DB_OPORT_SCANOUT, FTK_RP_DELAY_DIRECT, 0, nullptr},
    {FTK_RP_MAC_MULT, FTK_RP_ANY, FTK_RP_ANY_PORT, 0, FTK_RP_DELAY_NS, FTK_RP_DEFAULT_DELAY_PS, nullptr},
};

// floor(ns * 208) without rounding errors of binary fractions.
int scaled_delay(int picoseconds) { return picoseconds * 208 / 1000; }

// Called on every delay query; the function-local flag is shared by all instances for the process
// and is handed to ftk_hack_banner each time.
void write_hack_banner_once() {
    static bool s_banner_written = false;
    ftk_hack_banner(s_banner_written, "ftk_register_packer_op_interface.cpp", __LINE__, "the logic team",
                    "a delay model read from the device's timing data");
}

}  // namespace

FTK_REGISTER_PACKER_OP_INTERFACE::FTK_REGISTER_PACKER_OP_INTERFACE() : m_dsp_packer_interface(nullptr) {}

FTK_REGISTER_PACKER_OP_INTERFACE::~FTK_REGISTER_PACKER_OP_INTERFACE() = default;

// Each call allocates a new packer and stores it; delete_register_packers deletes the stored one.
FSAC_IO_REGISTER_PACKER_OP* FTK_REGISTER_PACKER_OP_INTERFACE::create_io_register_packer(FITCC_ENV* env,
                                                                                        FITCC_DESIGN* design) {
    m_io_register_packer = new FSAC_OMBREL_IO_REGISTER_PACKER_OP(env, design);
    return m_io_register_packer;
}

FSAC_FF_RAM_REGISTER_PACKER* FTK_REGISTER_PACKER_OP_INTERFACE::create_ram_register_packer(FITCC_ENV* env) {
    m_ram_register_packer = new FSAC_FF_RAM_REGISTER_PACKER(env);
    return m_ram_register_packer;
}

// Dralen and Mirtel share one packer interface, and Torvik has its own.
FSAC_YDSP_REGISTER_PACKER* FTK_REGISTER_PACKER_OP_INTERFACE::create_mac_register_packer(FITCC_ENV* env) {
    FSAC_YDSP_REGISTER_PACKER_INTERFACE* ydsp_interface = nullptr;
    switch (env->get_base_family_code()) {
        case DEV_FAMILY_TORVIK:
            ydsp_interface = new FSAC_TK_YDSP_REGISTER_PACKER_INTERFACE(env);
            break;
        case DEV_FAMILY_DRALEN:
        case DEV_FAMILY_MIRTEL:
            ydsp_interface = new FSAC_DRALEN_YDSP_REGISTER_PACKER_INTERFACE(env);
            break;
        // Any other family raises an internal error and returns the current m_dsp_register_packer
        // without building an interface.
        default:
            FTK_IE("unsupported ydsp packer");
            return m_dsp_register_packer;
    }
    FTK_IE_UNLESS(ydsp_interface);
    m_dsp_packer_interface = ydsp_interface;
    // The packer belongs to the interface that made it; delete_register_packers hands it back
    // through that interface.
    m_dsp_register_packer = m_dsp_packer_interface->get_register_packer();
    FTK_IE_UNLESS(m_dsp_register_packer != NULL);
    return m_dsp_register_packer;
}

// The caller must pass an empty vector and gets back exactly one newly allocated listener.
void FTK_REGISTER_PACKER_OP_INTERFACE::create_register_packer_legality_listeners(
    std::vector<FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER*>& listeners) {
    FTK_IE_UNLESS(listeners.empty());
    FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER* listener = new FTK_REGISTER_PACKER_CLK_REGION_CALLBACK;
    FTK_IE_UNLESS(listener);
    listeners.push_back(listener);
}

void FTK_REGISTER_PACKER_OP_INTERFACE::delete_register_packers() {
    if (m_io_register_packer != nullptr) {
        delete m_io_register_packer;
        m_io_register_packer = nullptr;
    }
    // The packer is handed back through its interface before the interface is deleted, since that
    // interface is what releases it.
    if (m_dsp_register_packer != nullptr) {
        m_dsp_packer_interface->delete_register_packer(m_dsp_register_packer);
        m_dsp_register_packer = nullptr;
        delete m_dsp_packer_interface;
        m_dsp_packer_interface = nullptr;
    }
    if (m_ram_register_packer != nullptr) {
        delete m_ram_register_packer;
        m_ram_register_packer = nullptr;
    }
}

// The oterm and iterm are dereferenced and must not be null. A null node on either side counts as
// FTK_RP_OTHER.
int FTK_REGISTER_PACKER_OP_INTERFACE::get_delay_for_connection(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm,
                                                               bool* direct) const {
    write_hack_banner_once();
    const CDB_ATOM_NODE* src = oterm->get_my_node();
    const CDB_ATOM_NODE* dst = iterm->get_my_node();
    const int out_usage = oterm->get_any_usage_as();
    const int in_usage = iterm->get_any_usage_as();
    const FTK_RP_ATOM_KIND source = kind_of(src);
    const FTK_RP_ATOM_KIND destination = kind_of(dst);
    // Rows of one source are checked top to bottom, so port-specific rows must stay above that
    // pair's any-port row. For example, an lcell's COUT into an lcell stops at the UNSCALED 45
    // row, while any other lcell-to-lcell port goes on to 2349, which scales to 2349 * 208 / 1000
    // = 488.
    for (const FTK_RP_DELAY_RULE& rule : s_delay_rules) {
        if (rule.source != source) continue;
        if (rule.destination != FTK_RP_ANY && rule.destination != destination) continue;
        if (rule.port_test == FTK_RP_OUT_USAGE && rule.port != out_usage) continue;
        if (rule.port_test == FTK_RP_IN_USAGE && rule.port != in_usage) continue;
        switch (rule.action) {
            case FTK_RP_DELAY_NS:
                return scaled_delay(rule.value);
            case FTK_RP_DELAY_UNSCALED:
                return rule.value;
            case FTK_RP_DELAY_DIRECT:
                *direct = true;
                return 0;
            case FTK_RP_DELAY_ILLEGAL:
                // The text is reported and the connection is still costed at the default of 676 so
                // that the caller can go on.
                FTK_IE(rule.illegal_text);
                return scaled_delay(FTK_RP_DEFAULT_DELAY_PS);
        }
    }
    // Reached only for a source kind with no rows, that is FTK_RP_OTHER; every other source's rows
    // end in a catch-all.
    return scaled_delay(FTK_RP_DEFAULT_DELAY_PS);
}

// Replaces the vector's contents with the three flip-flop inputs that also have their own FF rows
// in the delay table.
void FTK_REGISTER_PACKER_OP_INTERFACE::get_packing_input_ports_for_register(std::vector<DB_INPUT_PORT_TYPE>& ports) {
    ports.clear();
    ports.push_back(DB_IPORT_DATAIN);
    ports.push_back(DB_IPORT_ASDATA);
    ports.push_back(DB_IPORT_ADATA);
}

// Returns true for every candidate without reading its arguments or filling the explanation. The
// DSP and RAM checks below do the same.
bool FTK_REGISTER_PACKER_CLK_REGION_CALLBACK::is_io_packing_feasible(const FSAC_REGPACK_CANDIDATE_PAIR& candidate,
                                                                     FSAC_IO_RP_REGISTER_TYPE type,
                                                                     FSAC_RP_EXPLANATION* explanation) const {
    (void)candidate;
    (void)type;
    (void)explanation;
    ftk_msg_debug("FTK_REGISTER_PACKER_CLK_REGION_CALLBACK::is_io_packing_feasible() - TODO Implement");
    return true;
}

bool FTK_REGISTER_PACKER_CLK_REGION_CALLBACK::is_ram_packing_feasible(const FSAC_REGPACK_CANDIDATE_PAIR& candidate,
                                                                      FSAC_RP_EXPLANATION* explanation) const {
    (void)candidate;
    (void)explanation;
    ftk_msg_debug("FTK_REGISTER_PACKER_CLK_REGION_CALLBACK::is_ram_packing_feasible() - TODO Implement");
    return true;
}

bool FTK_REGISTER_PACKER_CLK_REGION_CALLBACK::is_dsp_packing_feasible(const FSAC_REGPACK_CANDIDATE_PAIR& candidate,
                                                                      FSAC_RP_EXPLANATION* explanation) const {
    (void)candidate;
    (void)explanation;
    ftk_msg_debug("FTK_REGISTER_PACKER_CLK_REGION_CALLBACK::is_dsp_packing_feasible() - TODO Implement");
    return true;
}
