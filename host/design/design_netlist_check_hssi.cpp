/*
 * Checks the transceiver atoms of a read netlist in two passes, each filling the caller's fault
 * and returning false at its first fault. The first pass scans each transmitter clock generation
 * block's inputs for PLL sources and faults a block clocked by a channel PLL whose serial data
 * input a receive PMA buffer drives. The second pass runs only for Torvik. It traces each
 * reconfiguration interface's address, write-data and write inputs back through combinational
 * cells and registers. It collects arbiter registers by the interface number their hierarchy name
 * holds, and the first channel-map RAM met, then judges whether one logical interface serves it.
 */
#include "host/design/design_netlist_check_hssi.h"

#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/gen/gen.h"

namespace {

// The serial data a channel PLL recovers a clock from.
constexpr DB_INPUT_PORT_TYPE DNCH_CDR_SERIAL_DATA_IN = static_cast<DB_INPUT_PORT_TYPE>(2891);

// Names an atom for a message by its hierarchy path, its id and its WYSIWYG type name in the
// design's family.
std::string dnch_atom_text(const DESIGN& design, const CDB_ATOM_NODE* atom) {
    return stl_sprintf("'%s' (atoms[%u]), a %s", atom->get_string_hpath(), atom->get_id(),
                       WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), design.get_family()));
}

// Null when the term is unconnected or has no source term; otherwise the node that owns the
// driving output term.
const CDB_ATOM_NODE* dnch_source(const CDB_ATOM_ITERM* iterm) {
    const CDB_ATOM_OTERM* source = cdb_is_connected(iterm) ? iterm->get_source() : nullptr;
    return source != nullptr ? source->get_my_node() : nullptr;
}

// The receiver buffer whose data the channel PLL recovers; null for a PLL that serves as
// a transmit PLL only.
const CDB_ATOM_NODE* dnch_recovered_receiver(const CDB_ATOM_NODE* pll) {
    // Only the CDR serial-data port counts, and the first such bit driven by a receive PMA buffer
    // wins. A PLL whose data comes from anything else counts as a transmit PLL.
    for (const CDB_ATOM_ITERM* iterm : pll->get_input_terms()) {
        if (iterm->get_port_type() != DNCH_CDR_SERIAL_DATA_IN) continue;
        const CDB_ATOM_NODE* source = dnch_source(iterm);
        if (source != nullptr && source->is_hssi_pma_rx_buf()) return source;
    }
    return nullptr;
}

// How far the back end traces a reconfiguration interface's inputs back through core
// logic to its controller, and the names by which it knows the controller's atoms.
constexpr int DNCH_TRACE_MAX_DEPTH = 20;
constexpr int DNCH_TRACE_MAX_REGISTERS = 2;
constexpr const char* DNCH_MAP_RAM_FRAGMENT = "tk_xrbasic_lif:lif";
constexpr const char* DNCH_ARBITER_FRAGMENT = "tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif";
// More digits cannot be an interface number.
constexpr size_t DNCH_MAX_INTERFACE_DIGITS = 9;
// A combinational cell is followed through its six data inputs and carry-in, and a register
// through its data input only, so clocks, enables and clears are not followed.
constexpr DB_INPUT_PORT_TYPE DNCH_LCELL_TRACED[] = {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD,
                                                    DB_IPORT_DATAE, DB_IPORT_DATAF, DB_IPORT_CIN};
constexpr DB_INPUT_PORT_TYPE DNCH_FF_TRACED[] = {DB_IPORT_DATAIN};

// The logical interface an arbiter register's name gives ("...pif[3]|..." gives 3); -1
// for any other atom.
int dnch_interface_number(const CDB_ATOM_NODE* atom) {
    // Only registers carry an interface number.
    if (!atom->is_ff()) return -1;
    const std::string name = atom->get_string_hpath();
    const size_t found = name.find(DNCH_ARBITER_FRAGMENT);
    if (found == std::string::npos) return -1;
    size_t pos = found + std::strlen(DNCH_ARBITER_FRAGMENT);
    // For example, in "...bxl_xcvr_arbiter:pif[3]|q", pos lands on '[' and the digits up to ']'
    // are "3". With no ']', the rest of the name is taken and must be all digits.
    if (pos >= name.size() || name[pos] != '[') return -1;
    ++pos;
    const size_t close = name.find(']', pos);
    const std::string digits = name.substr(pos, close == std::string::npos ? std::string::npos : close - pos);
    // Nine digits at most keep value * 10 + digit below 1,000,000,000, inside a 32-bit int.
    if (digits.size() > DNCH_MAX_INTERFACE_DIGITS) return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// What the trace of some inputs of a reconfiguration interface meets: the arbiter
// register first met for each interface number, and the first channel-map RAM.
struct DNCH_TRACE {
    // Keyed by interface number, and emplace keeps the first register met for each number.
    // expanded holds the (atom id, depth, registers passed) triples already walked.
    std::map<int, const CDB_ATOM_NODE*> registers;
    const CDB_ATOM_NODE* map_ram = nullptr;
    std::set<std::tuple<unsigned, int, int>> expanded;
};

// Walks backwards from node, treating RAM sources as leaves. Any other source is first checked for
// an interface number, then walked with depth + 1 and one more register if it is a register. A
// register source is recorded before the callee's limit test, so one met as the second register is
// kept but not expanded. For example, comb (0 registers) → register recorded and walked with 1 →
// register recorded, walked with 2, and the walk returns at once.
void dnch_trace_atom(const CDB_ATOM_NODE* node, int depth, int registers, bool want_number, DNCH_TRACE* trace) {
    if ((!node->is_lcell_comb() && !node->is_ff()) || depth >= DNCH_TRACE_MAX_DEPTH ||
        registers >= DNCH_TRACE_MAX_REGISTERS)
        return;
    // An atom reached again at the same depths meets what it met before.
    if (!trace->expanded.insert({node->get_id(), depth, registers}).second) return;
    for (const DB_INPUT_PORT_TYPE port : node->is_ff() ? std::span<const DB_INPUT_PORT_TYPE>(DNCH_FF_TRACED)
                                                       : std::span<const DB_INPUT_PORT_TYPE>(DNCH_LCELL_TRACED)) {
        // The port's bit count for this atom type, from the WYSIWYG port map. Each bit's driver is
        // followed separately.
        const unsigned short width = WYS_INFO::get_input_port_map_value(node->get_wysiwyg_type(), port, 1).size;
        for (unsigned short bit = 0; bit < width; ++bit) {
            const CDB_ATOM_NODE* source = dnch_source(node->get_input_term_by_type(port, bit));
            if (source == nullptr) continue;
            if (source->is_ram()) {
                if (trace->map_ram == nullptr &&
                    std::string(source->get_string_hpath()).find(DNCH_MAP_RAM_FRAGMENT) != std::string::npos)
                    trace->map_ram = source;
                continue;
            }
            const int number = want_number ? dnch_interface_number(source) : -1;
            if (number >= 0) trace->registers.emplace(number, source);
            dnch_trace_atom(source, depth + 1, registers + (source->is_ff() ? 1 : 0), want_number, trace);
        }
    }
}

// Each driven bit of the port starts a walk at depth 0 with no registers passed. The type filter
// applies to the drivers, not to the interface atom itself.
void dnch_trace_input(const CDB_ATOM_NODE* snmm, DB_INPUT_PORT_TYPE port, bool want_number, DNCH_TRACE* trace) {
    const unsigned short width = WYS_INFO::get_input_port_map_value(snmm->get_wysiwyg_type(), port, 1).size;
    for (unsigned short bit = 0; bit < width; ++bit) {
        const CDB_ATOM_NODE* driver = dnch_source(snmm->get_input_term_by_type(port, bit));
        if (driver != nullptr) dnch_trace_atom(driver, 0, 0, want_number, trace);
    }
}

// What the reader looks for, for a design whose registers it did not find.
std::string dnch_registers_found_by_name() {
    return stl_sprintf(" (the reader finds the arbiter registers by their hierarchy names, which hold \"%s[<n>]\" "
                       "with <n> the logical interface's number)",
                       DNCH_ARBITER_FRAGMENT);
}

// entry is one (interface number, register) pair from DNCH_TRACE::registers.
std::string dnch_register_text(const DESIGN& design, const std::pair<const int, const CDB_ATOM_NODE*>& entry) {
    return stl_sprintf("the arbiter register of logical interface %d, ", entry.first) +
           dnch_atom_text(design, entry.second);
}

// A reconfiguration interface is served by one logical interface of its controller: the
// arbiter registers its address and write inputs reach name one number, which its address
// gives wherever its write does, and inputs that reach the channel map reach that number.
bool dnch_check_reconfig_interface(const DESIGN& design, const CDB_ATOM_NODE* snmm, DESIGN_NETLIST_FAULT* fault) {
    // Three traces with separate memo sets. The write-data trace only looks for the channel map,
    // since want_number is false for it.
    DNCH_TRACE address;
    DNCH_TRACE data;
    DNCH_TRACE write;
    dnch_trace_input(snmm, DB_IPORT_SNMMADDRESS, true, &address);
    dnch_trace_input(snmm, DB_IPORT_SNMMWRITEDATA, false, &data);
    dnch_trace_input(snmm, DB_IPORT_SNMMWRITE, true, &write);
    // The union of numbers that the address and write traces reach; for a number both reach,
    // insert keeps the address trace's register.
    std::map<int, const CDB_ATOM_NODE*> named = address.registers;
    named.insert(write.registers.begin(), write.registers.end());
    std::string message;
    // For example, address reaching pif[3] and write reaching pif[5] gives {3, 5}, and the fault
    // names the two lowest numbers. Write reaching a number while address reaches none faults
    // next. Address alone reaching one number, or both reaching the same one, passes. Reaching no
    // number passes unless some input met the channel map.
    if (named.size() > 1) {
        message = stl_sprintf("inputs %d and %d reach, through core logic, ", DB_IPORT_SNMMADDRESS, DB_IPORT_SNMMWRITE) +
                  dnch_register_text(design, *named.begin()) + ", and " +
                  dnch_register_text(design, *std::next(named.begin())) +
                  ": the controller serves a reconfiguration interface from one logical interface";
    } else if (address.registers.empty() && !write.registers.empty()) {
        message = stl_sprintf("input %d reaches, through core logic, ", DB_IPORT_SNMMWRITE) +
                  dnch_register_text(design, *write.registers.begin()) +
                  stl_sprintf(", but input %d reaches none", DB_IPORT_SNMMADDRESS) + dnch_registers_found_by_name() +
                  ": the controller addresses a reconfiguration interface from the logical interface that writes it";
    } else if (named.empty()) {
        // The map RAM named is the address trace's first, then the write-data trace's, then the
        // write trace's.
        const CDB_ATOM_NODE* map_ram = address.map_ram != nullptr ? address.map_ram
                                       : data.map_ram != nullptr  ? data.map_ram
                                                                  : write.map_ram;
        if (map_ram == nullptr) return true;
        message = "its inputs reach, through core logic, the channel-map RAM " + dnch_atom_text(design, map_ram) +
                  stl_sprintf(", but inputs %d and %d reach no arbiter register naming a logical interface",
                              DB_IPORT_SNMMADDRESS, DB_IPORT_SNMMWRITE) +
                  dnch_registers_found_by_name() +
                  ": the controller serves a reconfiguration interface from one of them";
    } else {
        return true;
    }
    // The message is prefixed with the interface atom's type name, and the fault lands on the
    // interface atom's inputs.
    fault->atom_id = snmm->get_id();
    fault->field = "inputs";
    fault->message = stl_sprintf("%s: ", WYS_INFO::get_wysiwyg_string_name(snmm->get_wysiwyg_type(),
                                                                        design.get_family())) +
                     message;
    return false;
}

}  // namespace

bool design_check_netlist_hssi(const DESIGN& design, DESIGN_NETLIST_FAULT* fault) {
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* cgb = *it;
        if (!cgb->is_hssi_pma_tx_cgb()) continue;
        const CDB_ATOM_ITERM* recovered_clock = nullptr;
        const CDB_ATOM_NODE* receiver = nullptr;
        const CDB_ATOM_ITERM* other_clock = nullptr;
        // Sources other than channel or LC PLLs are skipped. The first input whose channel PLL
        // serves a receiver becomes recovered_clock. The first input from an LC PLL or a
        // transmit-only channel PLL becomes other_clock, and later matches are ignored.
        for (const CDB_ATOM_ITERM* iterm : cgb->get_input_terms()) {
            const CDB_ATOM_NODE* source = dnch_source(iterm);
            if (source == nullptr || (!source->is_hssi_channel_pll() && !source->is_hssi_lc_pll())) continue;
            const CDB_ATOM_NODE* served = source->is_hssi_channel_pll() ? dnch_recovered_receiver(source) : nullptr;
            if (served != nullptr && recovered_clock == nullptr) {
                recovered_clock = iterm;
                receiver = served;
            } else if (served == nullptr && other_clock == nullptr) {
                other_clock = iterm;
            }
        }
        // A block whose PLLs all transmit passes; other_clock alone is no fault, and is only added
        // to the message.
        if (recovered_clock == nullptr) continue;
        std::string message = stl_sprintf("input %d is driven by ", static_cast<int>(recovered_clock->get_port_type())) +
                              dnch_atom_text(design, dnch_source(recovered_clock)) + " that recovers the data of " +
                              dnch_atom_text(design, receiver);
        if (other_clock != nullptr)
            message += stl_sprintf(", besides input %d driven by ", static_cast<int>(other_clock->get_port_type())) +
                       dnch_atom_text(design, dnch_source(other_clock));
        message += ": a receiver's clock data recovery PLL cannot also clock a transmitter clock generation block";
        fault->atom_id = cgb->get_id();
        fault->field = "inputs";
        fault->message = message;
        return false;
    }
    // Only the Torvik back end traces its reconfiguration controllers.
    if (design.get_family() != DEV_FAMILY_TORVIK) return true;
    // Runs after every clock generation block has passed, so a block's fault comes before any
    // interface's, whatever their atom order.
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        if ((*it)->is_hssi_snmm_interface() && !dnch_check_reconfig_interface(design, *it, fault)) return false;
    }
    return true;
}
