/*
 * Checks, for each transceiver PCS atom in the design, whether the clock reaching its core-clock
 * input through the PLD-PCS interface is legal, and posts a warning for each PCS that fails.
 * are_coreclk_connections_valid picks the checker by device family; the DEV_FAMILY_TORVIK path
 * scans every atom id and sends each PCS kind to its own rule method. Those methods walk the
 * netlist back from the PCS through the PLD interface, clock buffers, PLL output counters,
 * fractional PLLs and refclk selects. When a clock crosses channels, zero_ppm_or_fail accepts it
 * only if check_coreclk_group_assignment finds a nonzero 0 PPM core-clock assignment on the
 * channel's serial pin. TX PCS atoms are recorded by parent gid as they are scanned, so a 10G RX
 * PCS can find its channel's TX partner without a full rescan.
 */
#include "fitter/ftk/hssi/ftk_hssi_legality_checker.h"

#include <memory>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "host/acf/acf_variables.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_acf_assignment_util.h"
#include "host/cut/cut_atom_util.h"
#include "host/cut/cut_dralen_hssi_pcs_coreclk_legality.h"
#include "host/cut/cut_pll_util.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/msg/msg.h"

namespace {

// Turns raw port numbers into the database port enums so the named ports below can be constexpr;
// lc_op does the same for output ports.
constexpr DB_INPUT_PORT_TYPE lc_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE lc_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// Core clocks of the four PCS kinds, and of the PLD interfaces.
constexpr DB_INPUT_PORT_TYPE LC_8G_RX_PCS_CORECLK = lc_ip(4485);
constexpr DB_INPUT_PORT_TYPE LC_8G_TX_PCS_CORECLK = lc_ip(4525);
constexpr DB_INPUT_PORT_TYPE LC_10G_TX_PCS_CORECLK = lc_ip(5657);
constexpr DB_INPUT_PORT_TYPE LC_10G_RX_PCS_CORECLK = lc_ip(5634);
constexpr DB_INPUT_PORT_TYPE LC_RX_PLD_8G_CLK = lc_ip(4835);
constexpr DB_INPUT_PORT_TYPE LC_RX_PLD_10G_CLK = lc_ip(6025);
constexpr DB_INPUT_PORT_TYPE LC_TX_PLD_8G_CLK = lc_ip(4856);
constexpr DB_INPUT_PORT_TYPE LC_TX_PLD_10G_CLK = lc_ip(6052);
// The PCS behind a PLD interface.
constexpr DB_INPUT_PORT_TYPE LC_PLD_FROM_8G_PCS = lc_ip(4810);
constexpr DB_INPUT_PORT_TYPE LC_PLD_FROM_10G_PCS = lc_ip(5987);
// Towards the serial pins.
constexpr DB_OUTPUT_PORT_TYPE LC_8G_TX_PCS_TO_PMA_IF = lc_op(5535);
constexpr DB_INPUT_PORT_TYPE LC_PMA_IF_FROM_8G = lc_ip(4811);
constexpr DB_OUTPUT_PORT_TYPE LC_10G_TX_PCS_TO_PMA_IF = lc_op(6546);
constexpr DB_INPUT_PORT_TYPE LC_PMA_IF_FROM_10G = lc_ip(5988);
constexpr DB_INPUT_PORT_TYPE LC_PMA_IF_FROM_SER = lc_ip(4801);
constexpr DB_OUTPUT_PORT_TYPE LC_SER_TO_PMA_IF = lc_op(5813);
constexpr DB_INPUT_PORT_TYPE LC_SER_FROM_CGB = lc_ip(3070);
constexpr DB_OUTPUT_PORT_TYPE LC_CGB_TO_SER = lc_op(5803);
constexpr DB_OUTPUT_PORT_TYPE LC_SERIAL_OUT = lc_op(5535);
constexpr DB_INPUT_PORT_TYPE LC_SERIAL_IN = lc_ip(4459);
constexpr DB_OUTPUT_PORT_TYPE LC_PLL_TO_CGB = lc_op(5106);
constexpr DB_OUTPUT_PORT_TYPE LC_CGB_TO_CGB = lc_op(5800);
constexpr DB_INPUT_PORT_TYPE LC_CGB_FROM_CGB_X1 = lc_ip(4768);
// Upstream from an RX PCS to its receive buffer.
constexpr DB_INPUT_PORT_TYPE LC_10G_RX_PCS_FROM_PMA_IF = lc_ip(5637);
constexpr DB_INPUT_PORT_TYPE LC_RX_PMA_IF_FROM_DESER = lc_ip(4801);
constexpr DB_INPUT_PORT_TYPE LC_DESER_FROM_CDR = lc_ip(4754);
constexpr DB_INPUT_PORT_TYPE LC_CDR_FROM_RX_BUF = lc_ip(2891);

// Basic atom types passed as filters when collecting atoms across an output-to-input hop, so only
// the expected block kind is returned.
constexpr CDB_ATOM_BASIC_TYPE LC_BASIC_TX_PMA_BUF = CDB_ATOM_BASIC_HSSI_PMA_TX_BUF;
constexpr CDB_ATOM_BASIC_TYPE LC_BASIC_TX_PCS_PMA_IF = CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE;

// The clock generation block's input for each x1 clock source it may select.
struct LC_X1_CLOCK_INPUT {
    // A setting of the clock generation block's X1_CLOCK_SOURCE_SEL enum, compared with the atom's
    // current value.
    int value;
    // Raw input port number on the clock generation block that the PLL drives for that setting;
    // several settings share one port, e.g. 3 and 21 both use 4768.
    int port;
};
// Searched front to back in get_pll_atom_from_tx_pcs and the first matching value wins; a setting
// missing from this table leaves no PLL found and logs an error.
constexpr LC_X1_CLOCK_INPUT s_lc_x1_clock_inputs[] = {
    {2, 4771},  {3, 4768},  {21, 4768}, {4, 4767},  {25, 4767}, {5, 4769},
    {40, 4769}, {41, 4769}, {42, 4769}, {11, 5979}, {12, 5978},
};
// Selector value meaning the block's own x1 input is unused, so the PLL is looked for behind a
// neighbouring clock generation block instead of through the table.
constexpr int LC_X1_CLOCK_UNUSED = 10;
// Where an unused x1 clock takes it from another clock generation block, in order.
constexpr int s_lc_cgb_neighbour_inputs[] = {4774, 4773, 4776};

// Pass and fail only write debug messages; the warning the user sees is posted once per atom by
// the scan loop.
void lc_pass(const char* test_case) { ftk_msg_debug("testcase %s pass", test_case); }
void lc_fail(const char* test_case) { ftk_msg_debug("test case %s fail->critical warning", test_case); }

// Starts from the default and also returns the default when the interface reports no data, so
// callers can treat an unset enum as a known value (0 or -1 here).
int lc_enum(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, int default_value) {
    int value = default_value;
    return cga_current_interface()->get_enum_data(atom, key, &value) ? value : default_value;
}

// Counts LC, channel and fractional PLLs as transmit clock sources; any other atom reached behind
// a clock generation block does not count as a PLL source.
bool lc_is_transmit_pll(const CDB_ATOM_NODE* atom) {
    return atom->is_hssi_lc_pll() || atom->is_hssi_channel_pll() || atom->is_fractional_pll();
}

// Returns an empty name for null so message text can be built from lookups that may have failed
// without extra checks.
std::string lc_name(const CDB_ATOM_NODE* atom) { return atom ? atom->get_string_hpath() : ""; }

// Two atoms count as the same channel here only when their location indices are equal; both must
// be non-null.
bool lc_same_location(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) {
    return a->get_location_index() == b->get_location_index();
}

}  // namespace

// Caches the chain device, die info, place info, hierarchy info, design and fitter device; each
// lookup uses the previous result, and each is asserted non-null so later methods use them without
// checking.
FTK_HSSI_LEGALITY_CHECKER::FTK_HSSI_LEGALITY_CHECKER(FITCC_ENV* env) : m_env(env) {
    FTK_IE_UNLESS_TEXT(m_env != NULL, "m_env != 0");
    m_dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(m_dev_device != NULL);
    m_dev_die_info = m_dev_device->get_die_info();
    FTK_IE_UNLESS(m_dev_die_info != NULL);
    m_die_info = m_dev_die_info->get_dygr_die_info();
    FTK_IE_UNLESS(m_die_info != NULL);
    m_place_info = m_die_info->get_place_info();
    FTK_IE_UNLESS(m_place_info != NULL);
    m_block_hierarchy_info = m_place_info->get_hierarchy_info();
    FTK_IE_UNLESS(m_block_hierarchy_info != NULL);
    m_fitcc_design = m_env->get_design();
    FTK_IE_UNLESS_TEXT(m_fitcc_design != NULL, "m_fitcc_design!= NULL");
    m_fitcc_device = m_env->get_device();
    FTK_IE_UNLESS(m_fitcc_device != NULL);
}

// The map holds atom pointers it does not own; clearing drops the entries and deletes no atoms.
FTK_HSSI_LEGALITY_CHECKER::~FTK_HSSI_LEGALITY_CHECKER() { m_tx_pcs_atom_by_parent_gid.clear(); }

void FTK_HSSI_LEGALITY_CHECKER::are_coreclk_connections_valid() {
    // The family code picks the checker; only DEV_FAMILY_TORVIK uses the methods in this class.
    switch (static_cast<int>(m_env->get_base_family_code())) {
    case DEV_FAMILY_TORVIK:
        are_torvik_coreclk_connections_valid();
        break;
    // Mirtel's base code is its own, and it shares Dralen's transceivers.
    case DEV_FAMILY_DRALEN:
    case DEV_FAMILY_MIRTEL: {
        // The unique_ptr deletes the other checker when this case ends, so no state survives
        // between calls.
        std::unique_ptr<CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY> checker(
            new CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY(m_env->get_atom_netlist()));
        checker->are_coreclk_connections_valid();
        break;
    }
    default:
        // Any family not listed is an internal error rather than a silent skip.
        FTK_IE("Unknown family enum");
    }
}

// An atom with a negative location index gets 0 without asking the hierarchy; otherwise the
// location index is used as the global id whose parent is returned.
DEV_GLOBAL_ID FTK_HSSI_LEGALITY_CHECKER::get_parent_gid(const CDB_ATOM_NODE* atom) const {
    const int location = atom->get_location_index();
    if (location < 0) return 0;
    return m_block_hierarchy_info->get_parent(static_cast<DEV_GLOBAL_ID>(location));
}

// Records a 10G TX PCS under its parent block id; emplace keeps the first atom when a second one
// has the same parent id.
void FTK_HSSI_LEGALITY_CHECKER::add_tx_pcs_atom_map(CDB_ATOM_NODE* atom) {
    ftk_msg_debug("mapping tx pcs atom with gid");
    const DEV_GLOBAL_ID tx_parent_gid = get_parent_gid(atom);
    FTK_IE_UNLESS(tx_parent_gid != DEV_ILLEGAL_GLOBAL_ID);
    m_tx_pcs_atom_by_parent_gid.emplace(tx_parent_gid, atom);
}

// Finds the 10G TX PCS sharing the RX PCS's parent block, first in the map and then by scanning
// every atom id and returning the first match; returns null when none shares the parent.
CDB_ATOM_NODE* FTK_HSSI_LEGALITY_CHECKER::find_10g_tx_pcs_partner(CDB_ATOM_NODE* rx_pcs) {
    const DEV_GLOBAL_ID rx_parent_gid = get_parent_gid(rx_pcs);
    FTK_IE_UNLESS(rx_parent_gid != DEV_ILLEGAL_GLOBAL_ID);
    const auto mapped = m_tx_pcs_atom_by_parent_gid.find(rx_parent_gid);
    if (mapped != m_tx_pcs_atom_by_parent_gid.end()) {
        ftk_msg_debug("10G tx pcs atom %s is having same parent id as 10G rx pcs atom",
                      mapped->second->get_string_hpath());
        return mapped->second;
    }
    const int max_id = m_fitcc_design->get_max_atom_id();
    for (int id = 0; id <= max_id; ++id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_atom(id);
        if (atom == NULL || !atom->is_hssi_10g_tx_pcs()) continue;
        const DEV_GLOBAL_ID tx_parent_gid = get_parent_gid(atom);
        FTK_IE_UNLESS(tx_parent_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (tx_parent_gid == rx_parent_gid) return atom;
    }
    return NULL;
}

// Scans every atom id once, checks each PCS by kind, and posts one warning for any PCS that fails;
// atoms that are not PCS blocks leave kind null and are skipped.
void FTK_HSSI_LEGALITY_CHECKER::are_torvik_coreclk_connections_valid() {
    ftk_msg_debug("Start checking core clk connections.....");
    const int max_id = m_fitcc_design->get_max_atom_id();
    for (int id = 0; id <= max_id; ++id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_atom(id);
        if (atom == NULL) continue;
        const std::string name = atom->get_string_hpath();
        std::string reason;
        bool valid_8g = true;
        bool valid_10g = true;
        // kind is set by the last matching test, so it names the PCS kind the warning reports;
        // reason is shared by whichever checker failed.
        const char* kind = NULL;

        if (atom->is_hssi_8g_rx_pcs()) {
            kind = "8G RX PCS";
            valid_8g = is_8g_rx_pcs_coreclk_connection_valid(atom, reason);
        } else if (atom->is_hssi_8g_tx_pcs()) {
            kind = "8G TX PCS";
            valid_8g = is_8g_tx_pcs_coreclk_connection_valid(atom, reason);
        }
        if (atom->is_hssi_10g_tx_pcs()) {
            kind = "10G TX PCS";
            // Recording before checking means any 10G RX PCS scanned later in the same channel
            // finds its partner in the map rather than by a full scan.
            add_tx_pcs_atom_map(atom);
            unsigned unused = 0;
            valid_10g = is_10g_tx_pcs_coreclk_connection_valid(atom, reason, unused);
        }
        if (atom->is_hssi_10g_rx_pcs()) {
            kind = "10G RX PCS";
            // Only when the RX protocol mode enum is 7 is the RX side judged by its TX partner's
            // core-clock check instead of its own rules; no partner means failure.
            if (lc_enum(atom, CGA_ENUM_HSSI_10G_RX_PROT_MODE, 0) != 7) {
                valid_10g = is_10g_rx_pcs_coreclk_connection_valid(atom, reason);
            } else if (CDB_ATOM_NODE* partner = find_10g_tx_pcs_partner(atom)) {
                unsigned unused = 0;
                valid_10g = is_10g_tx_pcs_coreclk_connection_valid(partner, reason, unused);
            } else {
                valid_10g = false;
                reason = "8G RX PCS atom " + name + " did not find any 10G TX PCS atom from same channel";
                ftk_msg_debug("fail->critical warning");
            }
        }

        // A checker may set reason and still return true, so the warning is gated on the validity
        // flags, not on reason being non-empty.
        if (kind != NULL && (!valid_8g || !valid_10g)) {
            MSG_FTK_MODULE_HSSI::W::FTK_CORECLK_CONNECTION_LEGALITY_CHECK(kind, m_fitcc_design->get_atom_name(id),
                                                                          reason.c_str())
                ->post();
        }
    }
    ftk_msg_debug("End checking core clk connections.....");
}

// Returns the atom driving the given input port at index 0, looking through one clock buffer: if
// the driver is a clock buffer with a connected in_clk, the buffer's own driver is returned,
// otherwise the buffer itself. An unconnected port gives null.
CDB_ATOM_NODE* FTK_HSSI_LEGALITY_CHECKER::get_atom_from_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    const CDB_ATOM_ITERM* iterm = CUT_ATOM_UTIL::get_input_term_by_type(atom, port, 0);
    if (!cdb_is_connected(iterm)) return NULL;
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    FTK_IE_UNLESS(oterm != 0);
    CDB_ATOM_NODE* source = oterm->get_my_node();
    if (!source->is_clkbuf()) return source;
    const CDB_ATOM_ITERM* clkbuf_iterm = source->get_input_term_by_type(DB_IPORT_IN_CLK, 0);
    if (!cdb_is_connected(clkbuf_iterm)) return source;
    const CDB_ATOM_OTERM* clkbuf_connecting_oterm = clkbuf_iterm->get_source();
    FTK_IE_UNLESS(clkbuf_connecting_oterm != 0);
    return clkbuf_connecting_oterm->get_my_node();
}

// Walks upstream from an RX PCS through the PMA interface, deserializer and CDR to the receive
// buffer; the start port depends on whether the PCS is 8G or 10G, and any missing hop returns
// null.
CDB_ATOM_NODE* FTK_HSSI_LEGALITY_CHECKER::get_rx_pma_buf_atom(CDB_ATOM_NODE* rx_pcs) {
    DB_INPUT_PORT_TYPE start_port;
    if (rx_pcs->is_hssi_8g_rx_pcs()) {
        start_port = LC_SERIAL_IN;
    } else if (rx_pcs->is_hssi_10g_rx_pcs()) {
        start_port = LC_10G_RX_PCS_FROM_PMA_IF;
    } else {
        return NULL;
    }
    CDB_ATOM_NODE* pma_if = get_atom_from_iterm(rx_pcs, start_port);
    if (pma_if == NULL) return NULL;
    CDB_ATOM_NODE* deser = get_atom_from_iterm(pma_if, LC_RX_PMA_IF_FROM_DESER);
    if (deser == NULL) return NULL;
    CDB_ATOM_NODE* cdr = get_atom_from_iterm(deser, LC_DESER_FROM_CDR);
    if (cdr == NULL) return NULL;
    return get_atom_from_iterm(cdr, LC_CDR_FROM_RX_BUF);
}

// Returns true when no serial pin can be traced from the PLD interface, or when the pin carries a
// nonzero 0 PPM core-clock assignment; returns false only when a pin was found without one. A null
// oterms means an empty candidate list.
bool FTK_HSSI_LEGALITY_CHECKER::check_coreclk_group_assignment(std::vector<CDB_ATOM_OTERM*>* oterms,
                                                               CDB_ATOM_NODE* pld_if) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_dump_asgns = cfg_is_on("ftk_dump_generated_0ppm_asgns", false);
    ftk_msg_debug("check_coreclk_group_assignment");

    const CDB_ATOM_OTERM* serial_oterm = NULL;
    if (pld_if->is_hssi_rx_pld_pcs_interface()) {
        // The 10G PCS port is tried only when the 8G PCS port has no driver, so an interface
        // driven from the 8G side never looks at the 10G side.
        CDB_ATOM_NODE* rx_buf = NULL;
        CDB_ATOM_NODE* rx_pcs = get_atom_from_iterm(pld_if, LC_PLD_FROM_8G_PCS);
        if (rx_pcs != NULL) {
            if (rx_pcs->is_hssi_8g_rx_pcs()) rx_buf = get_rx_pma_buf_atom(rx_pcs);
        } else {
            rx_pcs = get_atom_from_iterm(pld_if, LC_PLD_FROM_10G_PCS);
            if (rx_pcs != NULL && rx_pcs->is_hssi_10g_rx_pcs()) rx_buf = get_rx_pma_buf_atom(rx_pcs);
        }
        if (rx_buf == NULL) return true;
        const CDB_ATOM_ITERM* buf_iterm = rx_buf->get_input_term_by_type(LC_SERIAL_IN, 0);
        if (!cdb_is_connected(buf_iterm)) return true;
        const CDB_ATOM_OTERM* potential_oterm = buf_iterm->get_source();
        FTK_IE_UNLESS(potential_oterm != 0);
        serial_oterm = potential_oterm;
        const CDB_ATOM_NODE* io_buf = serial_oterm->get_my_node();
        // When the receive buffer is fed by an IO buffer, the assignment is looked for on the pad
        // driving that buffer, since the pin assignment sits on the pad.
        if (io_buf->is_io_ibuf() || io_buf->is_io_obuf()) {
            const CDB_ATOM_ITERM* pad_iterm = io_buf->get_input_term_by_type(DB_IPORT_IBUF_IN, 0);
            if (cdb_is_connected(pad_iterm)) serial_oterm = pad_iterm->get_source();
        }
    } else if (pld_if->is_hssi_tx_pld_pcs_interface()) {
        DB_OUTPUT_PORT_TYPE pcs_oport;
        DB_INPUT_PORT_TYPE pma_if_iport;
        CDB_ATOM_NODE* tx_pcs = get_atom_from_iterm(pld_if, LC_PLD_FROM_8G_PCS);
        if (tx_pcs != NULL && tx_pcs->is_hssi_8g_tx_pcs()) {
            pcs_oport = LC_8G_TX_PCS_TO_PMA_IF;
            pma_if_iport = LC_PMA_IF_FROM_8G;
        } else if (tx_pcs == NULL && (tx_pcs = get_atom_from_iterm(pld_if, LC_PLD_FROM_10G_PCS)) != NULL &&
                   tx_pcs->is_hssi_10g_tx_pcs()) {
            pcs_oport = LC_10G_TX_PCS_TO_PMA_IF;
            pma_if_iport = LC_PMA_IF_FROM_10G;
        } else {
            return true;
        }
        CUT_ATOM_VECTOR pma_ifs;
        CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(tx_pcs, pcs_oport, pma_if_iport, LC_BASIC_TX_PCS_PMA_IF,
                                                           pma_ifs);
        // A TX PCS with no output bits on its PMA-facing port, or no PMA interface behind it, has
        // no serial pin, which counts as nothing to check.
        if (CUT_PLL_UTIL::get_output_port_size(tx_pcs, pcs_oport) < 1 || pma_ifs.empty()) return true;
        CDB_ATOM_NODE* pma_if = pma_ifs.front();
        if (!pma_if->is_hssi_tx_pcs_pma_interface()) return true;
        CDB_ATOM_NODE* ser = CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(pma_if, LC_PMA_IF_FROM_SER, LC_SER_TO_PMA_IF);
        if (ser == NULL || !ser->is_hssi_pma_tx_ser()) return true;
        CUT_ATOM_VECTOR tx_bufs;
        CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(ser, LC_SERIAL_OUT, 0, LC_SERIAL_IN, LC_BASIC_TX_PMA_BUF,
                                                           tx_bufs);
        if (tx_bufs.empty() || !tx_bufs.front()->is_hssi_pma_tx_buf()) return true;
        // Steps from the transmit buffer's serial output through its first fanout; if that is an
        // IO buffer, the pad's output becomes the term whose assignment is read.
        serial_oterm = tx_bufs.front()->get_output_term_by_type(LC_SERIAL_OUT, 0);
        if (cdb_is_connected(serial_oterm)) {
            const CDB_ATOM_ITERM* fanout = serial_oterm->get_first_fanout();
            const CDB_ATOM_NODE* dataout = fanout->get_my_node();
            ftk_msg_debug("dataout_name.c_str() %s", dataout->get_string_hpath());
            if (dataout->is_io_ibuf() || dataout->is_io_obuf()) {
                const CDB_ATOM_NODE* pad = CUT_ATOM_UTIL::get_atom_via_atom_oterm(dataout, DB_OPORT_BUFFER_OUT);
                serial_oterm = CUT_ATOM_UTIL::get_output_term_by_type(pad, DB_OPORT_PAD_OUT, 0);
            }
        } else {
            ftk_msg_debug("cannot find dataout..");
        }
    } else {
        return true;
    }

    // A buffer that drives no pin has no serial pin to hold the assignment.
    if (serial_oterm != NULL) {
        CUT_ACF_SOURCE_VALUE_LIST assignments;
        static const std::vector<CDB_ATOM_OTERM*> s_no_candidates;
        CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_ZERO_PPM_CORE_CLOCK, true,
                                                     oterms != NULL ? *oterms : s_no_candidates, serial_oterm,
                                                     assignments);
        // Any assignment with a nonzero value is enough to pass; a list of only zero values falls
        // through to failure.
        for (const CUT_ACF_SOURCE_VALUE& assignment : assignments)
            if (assignment.second != 0) return true;
    }

    // The dump is reached only on the failure path and only when a serial term was traced, writing
    // an assignment line that would set the 0 PPM option on that pin.
    if (s_dump_asgns && serial_oterm != NULL) {
        ftk_msg_debug("1ST OTERM Dumping 0PPM assignment from check_rx_tx_coreclk_for_clock_group_asgn()");
        ftk_msg_debug("set_instance_assignment -name KTW_0PPM_CORE_CLOCK ON -to %s", serial_oterm->get_string_hpath());
    }
    return false;
}

// Follows a TX PCS to its PMA interface, serializer and clock generation block, then to the PLL
// feeding that block, and writes the PLL's location index. location is written only when true is
// returned; any missing or wrong-kind hop returns false.
bool get_pll_atom_from_tx_pcs(CDB_ATOM_NODE* atom, unsigned& location) {
    DB_OUTPUT_PORT_TYPE oport;
    DB_INPUT_PORT_TYPE iport;
    const char* no_pma_if;
    if (atom->is_hssi_8g_tx_pcs()) {
        ftk_msg_debug("get_pll_atom_from_tx_pcs atom->is_hssi_8g_tx_pcs()");
        oport = LC_8G_TX_PCS_TO_PMA_IF;
        iport = LC_PMA_IF_FROM_8G;
        no_pma_if = "Error! cant found connection from 8g tx pcs to tx pcs pma if";
    } else if (atom->is_hssi_10g_tx_pcs()) {
        ftk_msg_debug("get_pll_atom_from_tx_pcs atom->is_hssi_10g_tx_pcs()");
        oport = LC_10G_TX_PCS_TO_PMA_IF;
        iport = LC_PMA_IF_FROM_10G;
        no_pma_if = "Error! cant found connection from 10g tx pcs to tx pcs pma if";
    } else {
        ftk_msg_debug("wrong d..");
        return false;
    }

    CDB_ATOM_NODE* pma_if = NULL;
    const unsigned short width = CUT_PLL_UTIL::get_output_port_size(atom, oport);
    // Tries the output bits in order and stops at the first that reaches a PMA interface; for
    // width 4 with bit 0 unconnected and bit 1 connected, bit 1 is used. Width 0 leaves pma_if
    // null.
    for (unsigned short index = 0; index < width && pma_if == NULL; ++index) {
        CUT_ATOM_VECTOR pma_ifs;
        CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(atom, oport, index, iport, LC_BASIC_TX_PCS_PMA_IF, pma_ifs);
        if (!pma_ifs.empty()) pma_if = pma_ifs.front();
    }
    if (pma_if == NULL) {
        ftk_msg_debug("%s", no_pma_if);
        return false;
    }
    if (!pma_if->is_hssi_tx_pcs_pma_interface()) return false;
    CDB_ATOM_NODE* ser = CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(pma_if, LC_PMA_IF_FROM_SER, LC_SER_TO_PMA_IF);
    if (ser == NULL || !ser->is_hssi_pma_tx_ser()) return false;
    CDB_ATOM_NODE* cgb = CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(ser, LC_SER_FROM_CGB, LC_CGB_TO_SER);
    if (cgb == NULL || !cgb->is_hssi_pma_tx_cgb()) return false;

    // -1 is the default when the enum is absent; it is not in the table, so an absent setting logs
    // the invalid-value message and finds no PLL.
    const int source_sel = lc_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL, -1);
    CDB_ATOM_NODE* pll = NULL;
    if (source_sel == LC_X1_CLOCK_UNUSED) {
        CDB_ATOM_NODE* neighbour = NULL;
        // Neighbour inputs are tried in the listed order and the first connected one wins, even if
        // it is not a clock generation block, which then fails the check below.
        for (int port : s_lc_cgb_neighbour_inputs) {
            neighbour = CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(cgb, lc_ip(port), LC_CGB_TO_CGB);
            if (neighbour != NULL) break;
        }
        if (neighbour == NULL || !neighbour->is_hssi_pma_tx_cgb()) return false;
        // The PLL is taken from the neighbour's own x1 input, so only one hop of neighbour sharing
        // is followed.
        pll = CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(neighbour, LC_CGB_FROM_CGB_X1, LC_PLL_TO_CGB);
    } else {
        bool known = false;
        for (const LC_X1_CLOCK_INPUT& input : s_lc_x1_clock_inputs) {
            if (input.value != source_sel) continue;
            known = true;
            pll = CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(cgb, lc_ip(input.port), LC_PLL_TO_CGB);
            break;
        }
        if (!known) ftk_msg_debug("Error, invalid value for param X1_CLOCK_SOURCE_SEL");
    }
    if (pll == NULL || !lc_is_transmit_pll(pll)) return false;
    location = static_cast<unsigned>(pll->get_location_index());
    return true;
}

// Compares the locations of the PLLs behind two TX PCS atoms. An argument that is not a TX PCS
// keeps found true and location 0, so two such atoms compare equal; a TX PCS whose PLL cannot be
// traced makes the result false.
bool FTK_HSSI_LEGALITY_CHECKER::is_same_pll_source(CDB_ATOM_NODE* first, CDB_ATOM_NODE* second) {
    unsigned first_location = 0;
    unsigned second_location = 0;
    bool first_found = true;
    bool second_found = true;
    if (first->is_hssi_8g_tx_pcs() || first->is_hssi_10g_tx_pcs())
        first_found = get_pll_atom_from_tx_pcs(first, first_location);
    if (second->is_hssi_8g_tx_pcs() || second->is_hssi_10g_tx_pcs())
        second_found = get_pll_atom_from_tx_pcs(second, second_location);
    const bool same = first_found && second_found && first_location == second_location;
    ftk_msg_debug("%s", same ? "same_pll_source true" : "same_pll_source false");
    return same;
}

// Runs the 0 PPM assignment check with an empty candidate list; on pass it logs pass_case and
// leaves reason unchanged, on fail it logs fail_case and sets reason to reason_if_failed.
bool FTK_HSSI_LEGALITY_CHECKER::zero_ppm_or_fail(CDB_ATOM_NODE* pld_if, const char* pass_case, const char* fail_case,
                                                 const std::string& reason_if_failed, std::string& reason) {
    std::vector<CDB_ATOM_OTERM*> oterms;
    if (check_coreclk_group_assignment(&oterms, pld_if)) {
        lc_pass(pass_case);
        return true;
    }
    lc_fail(fail_case);
    reason = reason_if_failed;
    return false;
}

// Judges an 8G RX PCS by what drives the 8G clock input of its RX PLD interface; no interface, the
// interface's own channel clock, or no driver all pass early.
bool FTK_HSSI_LEGALITY_CHECKER::is_8g_rx_pcs_coreclk_connection_valid(CDB_ATOM_NODE* atom, std::string& reason) {
    ftk_msg_debug("checking 8g rx pcs connection....");
    const DEV_GLOBAL_ID parent_gid = get_parent_gid(atom);
    FTK_IE_UNLESS(parent_gid != DEV_ILLEGAL_GLOBAL_ID);
    const bool rate_match = lc_enum(atom, CGA_ENUM_HSSI_8G_RX_RATE_MATCH, 0) != 0;
    const int clk_mode = lc_enum(atom, CGA_ENUM_HSSI_8G_RX_PLD_CLK_MODE, 0);
    const std::string name = atom->get_string_hpath();

    CDB_ATOM_NODE* pld_if = get_atom_from_iterm(atom, LC_8G_RX_PCS_CORECLK);
    if (pld_if == NULL) return true;
    const DEV_GLOBAL_ID pld_pcs_atom_parent_gid = get_parent_gid(pld_if);
    FTK_IE_UNLESS(pld_pcs_atom_parent_gid != DEV_ILLEGAL_GLOBAL_ID);
    if (!pld_if->is_hssi_rx_pld_pcs_interface()) return true;
    // The flag defaults to true when unset, so an interface without the data is treated as clocked
    // from its own channel and passes.
    const bool own_clock = cut_cga_get_bool_data(pld_if, CGA_BOOL_HSSI_PLD_PCS_8G_CLK_FROM_CHANNEL, true);
    CDB_ATOM_NODE* clk = get_atom_from_iterm(pld_if, LC_RX_PLD_8G_CLK);
    if (clk == NULL || own_clock) return true;

    bool valid = true;
    // With rate match on, a clock from another RX PLD interface whose own 8G clock input is
    // connected needs a 0 PPM assignment; if that input is unconnected the check fails with an
    // empty reason. Any other driver passes.
    if (rate_match) {
        ftk_msg_debug("rate match on");
        if (clk->is_hssi_rx_pld_pcs_interface()) {
            if (cdb_is_connected(clk->get_input_term_by_type(LC_RX_PLD_8G_CLK, 0))) {
                valid = zero_ppm_or_fail(pld_if, "2.4", "2.3",
                                         "Input port coreclk from atom " + name +
                                             " is fed by output port clkout from different channel with rate match "
                                             "turn on",
                                         reason);
            } else {
                lc_fail("2.3");
                reason.clear();
                valid = false;
            }
        } else {
            lc_pass("2.1/2.2");
        }
    } else if (clk->is_hssi_rx_pld_pcs_interface()) {
        CDB_ATOM_NODE* clk_pcs = get_atom_from_iterm(clk, LC_PLD_FROM_8G_PCS);
        if (clk_pcs == NULL || !clk_pcs->is_hssi_8g_rx_pcs()) {
            valid = true;
        } else if (lc_same_location(clk_pcs, atom)) {
            lc_pass("1.1");
        } else {
            valid = zero_ppm_or_fail(pld_if, "1.3", "1.2",
                                     "Input port coreclk from atom " + name +
                                         " is fed by output port clkout from different channel",
                                     reason);
        }
    } else if (clk->is_pll_output_counter()) {
        CDB_ATOM_NODE* fpll = get_atom_from_iterm(clk, DB_IPORT_VCOPH0);
        CDB_ATOM_NODE* refclk_sel = fpll != NULL && fpll->is_fractional_pll()
                                        ? get_atom_from_iterm(fpll, DB_IPORT_REFCLKIN)
                                        : NULL;
        if (refclk_sel != NULL && refclk_sel->is_pll_refclk_select()) {
            CDB_ATOM_NODE* refclk_source =
                CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(refclk_sel, DB_IPORT_CLKIN, DB_OPORT_RX_PLD_CLK);
            if (refclk_source != NULL && refclk_source->is_hssi_rx_pld_pcs_interface()) {
                lc_pass("1.4");
            } else if (!cdb_is_connected(pld_if->get_input_term_by_type(LC_RX_PLD_8G_CLK, 0))) {
                valid = true;
            } else {
                valid = zero_ppm_or_fail(pld_if, "1.5", "1.5",
                                         "bxl_pll ? feeds rx_pld_clk from 8g_rx_pcs atom " + name +
                                             " and the refclk source is not from rx_clk_out",
                                         reason);
            }
        }
    }

    // Clock mode 2 passes regardless, even after the checks above logged a failure and set reason;
    // the scan loop posts nothing because it checks the returned flag.
    if (clk_mode == 2) {
        ftk_msg_debug("testcase 3.1 & 3.2 - pass. ok to dc / connect to anything");
        return true;
    }
    return valid;
}

// Judges an 8G TX PCS by the PLD interface driving its own interface's 8G clock input; unset data,
// no driver or a driver not backed by an 8G TX PCS all pass early.
bool FTK_HSSI_LEGALITY_CHECKER::is_8g_tx_pcs_coreclk_connection_valid(CDB_ATOM_NODE* atom, std::string& reason) {
    ftk_msg_debug("checking 8g tx pcs connection....");
    const DEV_GLOBAL_ID parent_gid = get_parent_gid(atom);
    FTK_IE_UNLESS(parent_gid != DEV_ILLEGAL_GLOBAL_ID);
    const int clk_mode = lc_enum(atom, CGA_ENUM_HSSI_8G_TX_PLD_CLK_MODE, 0);
    const std::string name = atom->get_string_hpath();

    CDB_ATOM_NODE* pld_if = get_atom_from_iterm(atom, LC_8G_TX_PCS_CORECLK);
    if (pld_if == NULL || !pld_if->is_hssi_tx_pld_pcs_interface()) return true;
    if (cut_cga_get_bool_data(pld_if, CGA_BOOL_HSSI_PLD_PCS_8G_CLK_FROM_CHANNEL, true)) return true;
    CDB_ATOM_NODE* connecting_tx_atom = get_atom_from_iterm(pld_if, LC_TX_PLD_8G_CLK);
    if (connecting_tx_atom == NULL) return true;
    const DEV_GLOBAL_ID connecting_tx_atom_parent_gid = get_parent_gid(connecting_tx_atom);
    FTK_IE_UNLESS(connecting_tx_atom_parent_gid != DEV_ILLEGAL_GLOBAL_ID);
    CDB_ATOM_NODE* connecting_pcs = get_atom_from_iterm(connecting_tx_atom, LC_PLD_FROM_8G_PCS);
    if (connecting_pcs == NULL || !connecting_pcs->is_hssi_8g_tx_pcs()) return true;

    bool valid = true;
    // Same location of the driving interface and this interface passes; otherwise sharing the same
    // transmit PLL passes, and only then is a 0 PPM assignment required.
    if (lc_same_location(connecting_tx_atom, pld_if)) {
        ftk_msg_debug("4.1 says pass");
    } else if (is_same_pll_source(atom, connecting_pcs)) {
        lc_pass("4.2");
    } else {
        valid = zero_ppm_or_fail(pld_if, "4.4", "4.3",
                                 "Input port coreclk of 8G TX PCS atom " + name +
                                     " is connected to 8G TX PCS atom from different channel which are not sharing "
                                     "same TX PLL",
                                 reason);
    }
    // Clock mode 2 overrides any failure above, as in the RX check.
    if (clk_mode == 2) {
        lc_pass("5.2");
        return true;
    }
    return valid;
}

// Judges a 10G TX PCS using its protocol mode enum and gearbox widths; only mode 5 and mode 4 are
// checked, other modes pass once the interface is found. unused is always set to 0.
bool FTK_HSSI_LEGALITY_CHECKER::is_10g_tx_pcs_coreclk_connection_valid(CDB_ATOM_NODE* atom, std::string& reason,
                                                                       unsigned& unused) {
    unused = 0;
    ftk_msg_debug("checking 10g tx pcs connection....");
    const int mode = lc_enum(atom, CGA_ENUM_HSSI_10G_TX_PROT_MODE, 0);
    const int in_width = lc_enum(atom, CGA_ENUM_HSSI_10G_TX_GEARBOX_IN_WIDTH, 0);
    const int out_width = lc_enum(atom, CGA_ENUM_HSSI_10G_TX_GEARBOX_OUT_WIDTH, 0);
    // Two gearbox cases are told apart: widths 4 in and 0 out, and equal widths of 0/0 or 1/1;
    // every other pair takes the remaining branches.
    const bool gearbox_32_64 = in_width == 4 && out_width == 0;
    const bool gearbox_same = (in_width == 0 && out_width == 0) || (in_width == 1 && out_width == 1);
    const std::string name = atom->get_string_hpath();

    CDB_ATOM_NODE* pld_if = get_atom_from_iterm(atom, LC_10G_TX_PCS_CORECLK);
    // A missing or wrong-kind PLD interface is a failure only in mode 5; for any other mode there
    // is nothing to check.
    if (pld_if == NULL || !pld_if->is_hssi_tx_pld_pcs_interface()) {
        if (mode != 5) return true;
        lc_fail("6.1");
        reason = "Input port pld10gtxpldclk from TX_HSSI_PLD_PCS atom" + std::string() +
                 " which connected to 10g_TX_PCS atom" + name + "is not connected.";
        return false;
    }
    const bool own_clock = cut_cga_get_bool_data(pld_if, CGA_BOOL_HSSI_PLD_PCS_10G_CLK_FROM_CHANNEL, true);
    CDB_ATOM_NODE* clk = get_atom_from_iterm(pld_if, LC_TX_PLD_10G_CLK);
    if (clk == NULL || own_clock) return true;
    // In mode 5 a connected clock driver is enough to pass; the remaining rules apply only to mode
    // 4.
    if (mode == 5) {
        lc_pass("6.1");
        return true;
    }
    if (mode != 4) return true;

    // Clock from another TX PLD interface: widths 4/0 always need 0 PPM; equal widths pass on the
    // same location or a shared TX PLL, else need 0 PPM; other widths need 0 PPM only when this
    // PCS's PLL can be traced.
    if (clk->is_hssi_tx_pld_pcs_interface()) {
        if (gearbox_32_64) return zero_ppm_or_fail(pld_if, "8.4", "8.4", "gearbox ratio is 32:64", reason);
        if (gearbox_same) {
            if (lc_same_location(clk, pld_if)) {
                lc_pass("7.1/7.7");
                return true;
            }
            CDB_ATOM_NODE* clk_pcs = get_atom_from_iterm(clk, LC_PLD_FROM_10G_PCS);
            if (clk_pcs == NULL) return true;
            if (is_same_pll_source(atom, clk_pcs)) {
                lc_pass("7.2");
                return true;
            }
            return zero_ppm_or_fail(pld_if, "7.4", "7.3",
                                    "Input port coreclk of 10G TX PCS " + name +
                                        "is connected to 10G TX PCS atom from different channel which are not "
                                        "sharing the same TX PLL",
                                    reason);
        }
        unsigned pll_location = 0;
        if (!get_pll_atom_from_tx_pcs(atom, pll_location)) return true;
        return zero_ppm_or_fail(pld_if, "8.1", "8.1",
                                "output port tx_clk_out from 10G TX PCS atom" + name + "is connected to TX_PLL", reason);
    }

    // Clock from a PLL counter: widths 4/0 pass, other unequal widths only log the PLL path and
    // pass, and equal widths check where the PLL's reference clock comes from.
    if (clk->is_pll_output_counter()) {
        if (gearbox_32_64) {
            ftk_msg_debug("do nothing");
            return true;
        }
        if (!gearbox_same) {
            CDB_ATOM_NODE* fpll = get_atom_from_iterm(clk, DB_IPORT_VCOPH0);
            ftk_msg_debug("fractional PLL %s", lc_name(fpll).c_str());
            ftk_msg_debug("refclk select %s",
                          lc_name(fpll != NULL ? CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(
                                                     fpll, DB_IPORT_REFCLKIN, DB_OPORT_CLKOUT)
                                               : NULL)
                              .c_str());
            return true;
        }
        CDB_ATOM_NODE* fpll = NULL;
        // The counter's source enum picks VCO phase 0 or 1 as the input to follow; any other value
        // is an internal error and leaves fpll null.
        switch (lc_enum(clk, CGA_ENUM_PLL_C_CNT_FPLL_SRC, 0)) {
        case 0:
            fpll = get_atom_from_iterm(clk, DB_IPORT_VCOPH0);
            break;
        case 1:
            fpll = get_atom_from_iterm(clk, DB_IPORT_VCOPH1);
            break;
        default:
            FTK_IE("Invalid CGA_ENUM_CNT_FPLL_SRC enum data");
        }
        if (fpll == NULL || !fpll->is_fractional_pll()) return true;
        CDB_ATOM_NODE* refclk_sel =
            CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(fpll, DB_IPORT_REFCLKIN, DB_OPORT_CLKOUT);
        if (refclk_sel == NULL || !refclk_sel->is_pll_refclk_select()) return true;
        const CDB_ATOM_ITERM* refclk_iterm = refclk_sel->get_input_term_by_type(DB_IPORT_CLKIN, 0);
        if (!cdb_is_connected(refclk_iterm)) return true;
        const CDB_ATOM_OTERM* refclk_sel_oterm = refclk_iterm->get_source();
        FTK_IE_UNLESS(refclk_sel_oterm != 0);
        const CDB_ATOM_NODE* refclk_source = refclk_sel_oterm->get_my_node();
        // A reference clock driven by a 10G TX PCS passes; any other driver needs a 0 PPM
        // assignment.
        if (refclk_source->is_hssi_10g_tx_pcs()) {
            lc_pass("7.5");
            return true;
        }
        return zero_ppm_or_fail(pld_if, "7.6", "7.5",
                                "refclk source of PLL atom " + lc_name(refclk_source) +
                                    " is not from input port txpldclk from " + name,
                                reason);
    }

    // Any other driver needs a 0 PPM assignment; the name in the message looks through a clock
    // buffer to its source, or through an IO buffer to its pad, so it shows the real clock origin.
    std::string source_name;
    const CDB_ATOM_ITERM* pld_iterm = pld_if->get_input_term_by_type(LC_TX_PLD_10G_CLK, 0);
    if (cdb_is_connected(pld_iterm)) {
        const CDB_ATOM_OTERM* pld_pcs_oterm = pld_iterm->get_source();
        FTK_IE_UNLESS(pld_pcs_oterm != 0);
        const CDB_ATOM_NODE* driver = pld_pcs_oterm->get_my_node();
        source_name = lc_name(driver);
        if (driver->is_clkbuf()) {
            const CDB_ATOM_ITERM* clk_iterm = driver->get_input_term_by_type(DB_IPORT_IN_CLK, 0);
            const CDB_ATOM_OTERM* clk_source_oterm = clk_iterm != NULL ? clk_iterm->get_source() : NULL;
            FTK_IE_UNLESS(clk_source_oterm != 0);
            source_name = lc_name(clk_source_oterm->get_my_node());
        } else if (driver->is_io_ibuf() || driver->is_io_obuf()) {
            const CDB_ATOM_ITERM* pad_iterm = driver->get_input_term_by_type(DB_IPORT_IBUF_IN, 0);
            if (cdb_is_connected(pad_iterm)) {
                const CDB_ATOM_OTERM* oterm = pad_iterm->get_source();
                FTK_IE_UNLESS(oterm != 0);
                source_name = lc_name(oterm->get_my_node());
            }
        }
    }
    return zero_ppm_or_fail(pld_if, "8.5", "8.5",
                            "Output port tx_clk_out from 10G TX PCS atom " + name + " is fed by " + source_name, reason);
}

// Judges a 10G RX PCS using its protocol mode enum and gearbox widths; a missing interface fails
// only in mode 8.
bool FTK_HSSI_LEGALITY_CHECKER::is_10g_rx_pcs_coreclk_connection_valid(CDB_ATOM_NODE* atom, std::string& reason) {
    ftk_msg_debug("checking 10g rx pcs connection....");
    const int mode = lc_enum(atom, CGA_ENUM_HSSI_10G_RX_PROT_MODE, 0);
    const int in_width = lc_enum(atom, CGA_ENUM_HSSI_10G_RX_GEARBOX_IN_WIDTH, 0);
    const int out_width = lc_enum(atom, CGA_ENUM_HSSI_10G_RX_GEARBOX_OUT_WIDTH, 0);
    const std::string name = atom->get_string_hpath();

    CDB_ATOM_NODE* pld_if = get_atom_from_iterm(atom, LC_10G_RX_PCS_CORECLK);
    if (pld_if == NULL) {
        if (mode != 8) return true;
        lc_fail("10.1");
        reason = "Input port pld10grxpldclk from RX_PLD_PCS_IF atom " + std::string() + " is not connected";
        return false;
    }
    if (!pld_if->is_hssi_rx_pld_pcs_interface()) return true;
    const bool own_clock = cut_cga_get_bool_data(pld_if, CGA_BOOL_HSSI_PLD_PCS_10G_CLK_FROM_CHANNEL, true);
    CDB_ATOM_NODE* clk = get_atom_from_iterm(pld_if, LC_RX_PLD_10G_CLK);
    if (clk == NULL || own_clock) return true;

    // Clock from another RX PLD interface matters only in mode 5. Equal widths, or 0 in and 6 out,
    // pass on the same location and else need 0 PPM; any other width pair always needs 0 PPM.
    if (clk->is_hssi_rx_pld_pcs_interface()) {
        if (mode != 5) return true;
        if (in_width == out_width || (in_width == 0 && out_width == 6)) {
            if (lc_same_location(clk, pld_if)) {
                lc_pass("11.1");
                return true;
            }
            return zero_ppm_or_fail(pld_if, "11.3", "11.2",
                                    "rx_pld_clk of 10G_RX_PCS atom " + name + " is fed from " + lc_name(clk), reason);
        }
        return zero_ppm_or_fail(pld_if, "12.1", "12.1",
                                "rx_clk_out from 10G_RX_PCS atom " + name + " fed its own input port rx_pld_clk",
                                reason);
    }

    // Clock from a PLL counter matters only in mode 5: follow VCO phase 0 to a fractional PLL and
    // its refclk select, passing when any hop is missing or the wrong kind.
    if (clk->is_pll_output_counter()) {
        if (mode != 5) return true;
        CDB_ATOM_NODE* fpll = get_atom_from_iterm(clk, DB_IPORT_VCOPH0);
        if (fpll == NULL || !fpll->is_fractional_pll()) return true;
        CDB_ATOM_NODE* refclk_sel =
            CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(fpll, DB_IPORT_REFCLKIN, DB_OPORT_CLKOUT);
        if (refclk_sel == NULL || !refclk_sel->is_pll_refclk_select()) return true;
        CDB_ATOM_NODE* refclk_source = get_atom_from_iterm(refclk_sel, DB_IPORT_CLKIN);
        // An unconnected refclk select input passes only when this interface's clock input is also
        // unconnected; otherwise it needs a 0 PPM assignment.
        if (refclk_source == NULL) {
            if (!cdb_is_connected(pld_if->get_input_term_by_type(LC_RX_PLD_10G_CLK, 0))) return true;
            return zero_ppm_or_fail(pld_if, "11.5", "11.4",
                                    "BEXLOR_PLL feeds rx_pld_clk from 10g_rx_pcs atom " + name +
                                        " but the refclk source is not from rx_clk_out",
                                    reason);
        }
        if (refclk_source->is_hssi_rx_pld_pcs_interface()) {
            lc_pass("11.4");
            return true;
        }
        return zero_ppm_or_fail(pld_if, "11.5", "11.5",
                                "refclk source of PLL atom " + lc_name(refclk_source) +
                                    " is not connected to input port rxpldclk from " + name,
                                reason);
    }

    // A driver that is neither a PLD interface nor a PLL counter needs a 0 PPM assignment in every
    // protocol mode, since the mode tests above apply only to those two kinds.
    return zero_ppm_or_fail(pld_if, "12.5", "12.5",
                            "rx_pld_clk source of 10G RX PCS atom " + name +
                                " is not derived from a GPLL with rx_clk_out as reference clock",
                            reason);
}
