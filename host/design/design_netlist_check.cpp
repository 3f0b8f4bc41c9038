/*
 * Checks a design's atom netlist against tables of connection and parameter rules, and stops at
 * the first atom that breaks one, recording that atom's id, the field at fault and a message in
 * the caller's fault record. design_check_netlist walks the netlist's node list in order and hands
 * each atom to one DNC_CHECKER, whose check_atom runs the rule checks in a fixed sequence that
 * stops at the first failure. Each check reads connections through the atom's input and output
 * terms, and parameters through the current CGA interface. Messages are built from the rule
 * tables' text, type names looked up for the design's family, and descriptions of the atoms
 * involved. The checker's only state carried from one atom to the next is the first slice met of
 * each channel map, which later slices are compared against.
 */
#include "host/design/design_netlist_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_hssi_enums.h"
#include "host/cdb/cdb_lvds_enums.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/design/design_netlist_rules.h"
#include "host/gen/gen.h"

namespace {

// One file however the two names reach it, through links or other spellings, as the back
// end compares them: the same file, or one absolute, normal path where there is none.
bool dnc_same_file(const std::string& name, const std::string& other) {
    // Equal strings count as one file before the filesystem is touched, so two empty names match,
    // and a channel map whose slices all name no file passes the same-file test.
    if (name == other) return true;
    // An empty name against a non-empty one never matches.
    if (name.empty() || other.empty()) return false;
    std::error_code error;
    // equivalent succeeds only when both paths exist and reach the same file, through links or
    // not. When it fails it sets the error, and the code falls through to a purely lexical
    // comparison.
    if (std::filesystem::equivalent(name, other, error) && !error) return true;
    std::error_code ignored;
    // The fallback compares absolute, lexically normalised paths, so "dir/./x" and "dir/x" taken
    // from the same working directory match even when neither exists yet.
    return std::filesystem::absolute(name, ignored).lexically_normal() ==
           std::filesystem::absolute(other, ignored).lexically_normal();
}

// True when the atom sits at either end of one of the receiver CDR wires. Either its kind is the
// wire's `to`, with its named input fed by the named output of a `from` atom, or its kind is the
// wire's `from`, with its named output feeding the named input of a `to` atom. Only the far atom's
// kind and port are compared, never its identity.
bool dnc_is_receiver_cdr(const CDB_ATOM_NODE* atom) {
    for (const DNC_WIRE& wire : s_receiver_cdr_wires) {
        if (atom->get_basic_type() == wire.to) {
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                // Unconnected inputs are skipped before get_source is asked for their driver.
                if (iterm->get_port_type() != wire.input || !cdb_is_connected(iterm)) continue;
                const CDB_ATOM_OTERM* source = iterm->get_source();
                if (source->get_my_node()->get_basic_type() == wire.from && source->get_port_type() == wire.output)
                    return true;
            }
        }
        // One kind can hold both roles of a wire, so an atom whose input side did not match is
        // still tried as the driving side.
        if (atom->get_basic_type() != wire.from) continue;
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            if (oterm->get_port_type() != wire.output) continue;
            for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                 fanout = fanout->get_next_fanout())
                if (fanout->get_my_node()->get_basic_type() == wire.to && fanout->get_port_type() == wire.input)
                    return true;
        }
    }
    // No wire touches the atom in either role.
    return false;
}

// Each range is inclusive at both ends, and a range whose first port is 0 matches nothing. For
// example, {{3,5},{0,0}} matches ports 3, 4 and 5 only, and port 0 can never be named.
bool dnc_in_ranges(const DNC_PORTS& ports, int port) {
    for (const DNC_RANGE& range : ports) {
        if (range.first != 0 && port >= range.first && port <= range.last) return true;
    }
    return false;
}

// A negative bit accepts every literal index of a port in range. Otherwise only that index passes:
// with bit 2, port 4 bit 1 fails even when port 4 is in range.
bool dnc_in_link(const DNC_LINK& link, int port, int bit) {
    return dnc_in_ranges(link.ports, port) && (link.bit < 0 || link.bit == bit);
}

// The ports list must have at least one slot. The list is empty when its first range starts at 0,
// which is how check_pairs finds the end of a rule's links.
bool dnc_ranges_empty(const DNC_PORTS& ports) { return ports[0].first == 0; }

// Phrases the ports for a message. DNC_EVERY_PORT in the first slot reads "one of its <side>s".
// Otherwise the ranges up to the first zero are listed: spans of three or more ports as "a to b",
// shorter ones port by port, joined by commas with a final "or". For example,
// {{4,4},{7,8},{10,20}} on "input" gives "input 4, 7, 8 or 10 to 20".
std::string dnc_describe_ranges(const DNC_PORTS& ports, const char* side) {
    if (ports[0].first == DNC_EVERY_PORT.first && ports[0].last == DNC_EVERY_PORT.last)
        return std::string("one of its ") + side + "s";
    std::vector<std::string> items;
    for (const DNC_RANGE& range : ports) {
        if (range.first == 0) break;
        // last > first + 1 means the span holds at least three ports, so {7,8} is spelled out as
        // "7" and "8".
        if (range.last > range.first + 1) {
            items.push_back(stl_sprintf("%d to %d", range.first, range.last));
            continue;
        }
        for (int port = range.first; port <= range.last; ++port) items.push_back(std::to_string(port));
    }
    std::string text = side;
    for (size_t i = 0; i < items.size(); ++i) {
        // The first item follows a space, the last follows " or " and the others follow ", "; a
        // single item reads "input 4".
        text += i == 0 ? " " : i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

// "input 9 of 'a' (atoms[1]), a ..., and input 9 of 'b' (atoms[2]), a ...".
template <class ATOM_TEXT>
std::string dnc_join_loads(const std::vector<const CDB_ATOM_ITERM*>& loads, ATOM_TEXT atom_text) {
    // With two loads the joiner is ", and " alone, with no plain comma before it. An empty list
    // gives an empty string.
    std::string text;
    for (size_t i = 0; i < loads.size(); ++i) {
        text += i == 0 ? "" : i + 1 == loads.size() ? ", and " : ", ";
        text += stl_sprintf("input %d of ", loads[i]->get_port_type()) + atom_text(loads[i]->get_my_node());
    }
    return text;
}

// Holds the design, whose family selects the names and the rules that apply, and the fault record.
// Each check returns true to let the next one run, or fills the fault through fail and returns
// false. The map of channel-map slices grows as atoms are checked, so slices are compared only
// when one checker sees them all in a single pass.
class DNC_CHECKER {
public:
    // The design and the fault record are held by reference and pointer, so both must outlive the
    // checker. The fault is written only when a check fails.
    DNC_CHECKER(const DESIGN& design, DESIGN_NETLIST_FAULT* fault) : m_design(design), m_fault(fault) {}

    // True when the atom passes every rule; false once one rule fails, with the fault filled.
    bool check_atom(const CDB_ATOM_NODE* atom);

private:
    bool fail(const CDB_ATOM_NODE* atom, const std::string& field, const std::string& message);
    // An enumeration parameter at a value the atom's connections (`used`) show cannot be meant.
    bool fail_parameter(const CDB_ATOM_NODE* atom, int key, const char* meaning, const std::string& value,
                        const std::string& used, const char* left_out, const char* hint);
    std::string type_name(const CDB_ATOM_NODE* atom) const;
    std::string type_name(CDB_ATOM_BASIC_TYPE type) const;
    std::string atom_text(const CDB_ATOM_NODE* atom) const;
    std::string end_text(const DNC_END& end, const char* side) const;
    bool matches(const DNC_END& end, const CDB_ATOM_NODE* other, int other_port) const;
    bool matches_any(const DNC_LINK& link, const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other,
                     int other_port) const;
    // The first input (load) on the link's ports that no end matches; `any` whether one does.
    const CDB_ATOM_ITERM* offending_input(const CDB_ATOM_NODE* atom, const DNC_LINK& link, bool* any) const;
    const CDB_ATOM_ITERM* offending_load(const CDB_ATOM_NODE* atom, const DNC_LINK& link, bool* any) const;
    bool holds(const CDB_ATOM_NODE* atom, const DNC_CONDITION& condition) const;
    bool link_holds(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const;
    std::string link_text(const DNC_LINK& link) const;
    // What the atom has instead, on the ports of the rule's first link.
    std::string found_text(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const;
    bool check_pairs(const CDB_ATOM_NODE* atom);
    bool check_lanes(const CDB_ATOM_NODE* atom);
    bool check_fanouts(const CDB_ATOM_NODE* atom);
    bool check_wires(const CDB_ATOM_NODE* atom);
    bool check_bonding(const CDB_ATOM_NODE* atom);
    bool check_listed_outputs(const CDB_ATOM_NODE* atom);
    bool check_vcc_inputs(const CDB_ATOM_NODE* atom);
    bool check_one_neighbour(const CDB_ATOM_NODE* atom);
    // The PHY clock buffer passes on a clock only on a bit where one comes in.
    bool check_phy_clock_bits(const CDB_ATOM_NODE* atom);
    bool check_parameters(const CDB_ATOM_NODE* atom);
    bool uses_any(const CDB_ATOM_NODE* atom, const DNC_PARAMETER_RULE& rule, std::string* used) const;
    // The slices of one channel map name one memory file and, with one, are as wide as its words.
    bool check_channel_map(const CDB_ATOM_NODE* atom);
    // A divider beside which its pin clocks a multiplexer or LC PLL directly is the pin's
    // divider in use.
    bool check_divider_in_use(const CDB_ATOM_NODE* atom);
    // The output buffer of one leg of a pseudo-differential output drives that leg's pin
    // alone: the pseudo-differential output makes the pair.
    bool check_pseudo_diff_leg(const CDB_ATOM_NODE* atom);
    // A pad with an output buffer and an input buffer is one pin, which the back end
    // clusters from either side: both sides make it the positive or the negative pin of its
    // pair, and a transceiver's pin transmits or receives.
    bool check_pin_sides(const CDB_ATOM_NODE* atom);

    // Used only for its family and, in design_check_netlist, its netlist.
    const DESIGN& m_design;
    DESIGN_NETLIST_FAULT* m_fault;
    // The first slice of each channel map met, by the map's instance path.
    std::map<std::string, const CDB_ATOM_NODE*> m_first_map_slices;
};

// Records the failing atom's id, the field at fault ("inputs", "outputs", or
// "parameters.<kind>.<key>") and the message. It always returns false, so each check can end with
// `return fail(...)`.
bool DNC_CHECKER::fail(const CDB_ATOM_NODE* atom, const std::string& field, const std::string& message) {
    m_fault->atom_id = atom->get_id();
    m_fault->field = field;
    m_fault->message = message;
    return false;
}

// The atom's own wysiwyg type name in the design's family, used to open every message.
std::string DNC_CHECKER::type_name(const CDB_ATOM_NODE* atom) const {
    return WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_design.get_family());
}

// Maps a basic kind to the family's atom type and then to its name. It gives an empty string when
// the family has no such kind or no name comes back; end_text passes that on, and its callers drop
// such ends from their text.
std::string DNC_CHECKER::type_name(CDB_ATOM_BASIC_TYPE type) const {
    const CDB_ATOM_TYPE atom_type = cdb_get_atom_type(m_design.get_family(), type, false);
    if (atom_type == CDB_ATOM_INVALID_ENUM) return "";
    const char* name = WYS_INFO::get_wysiwyg_string_name(cdb_get_wys_type(atom_type), m_design.get_family());
    return name != nullptr ? name : "";
}

// The "'path' (atoms[id]), a type" form that every message uses to point at an atom.
std::string DNC_CHECKER::atom_text(const CDB_ATOM_NODE* atom) const {
    return stl_sprintf("'%s' (atoms[%u]), a %s", atom->get_string_hpath(), atom->get_id(), type_name(atom).c_str());
}

// Phrases one rule end. DNC_ANY_ATOM reads "an atom". Otherwise the text gives the listed ports,
// the kind's name, the FIFO mode with its enum key when one is set, and, for the no-receiver-CDR
// role, the wires that would rule an atom out. For example, ports {3,5} on side "output" of kind K
// give "output 3 or 5 of a K". The result is empty when the family lacks the kind.
std::string DNC_CHECKER::end_text(const DNC_END& end, const char* side) const {
    if (end.type == DNC_ANY_ATOM) return "an atom";
    const std::string name = type_name(end.type);
    // A kind the family lacks.
    if (name.empty()) return "";
    std::string text;
    int count = 0;
    while (count < DNC_END_PORTS && end.ports[count] != 0) ++count;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? std::string(side) + " " : i + 1 == count ? " or " : ", ";
        text += std::to_string(end.ports[i]);
    }
    // With no ports listed the end names only the kind, as in "a K".
    if (count > 0) text += " of ";
    text += "a " + name;
    if (end.fifo_mode >= 0) text += stl_sprintf(" in mode %d (enum %d)", end.fifo_mode, CGA_ENUM_A_RB_FIFO_MODE);
    if (end.role == DNC_NO_RECEIVER_CDR) {
        text += " joined to no receiver (by ";
        const size_t wires = s_receiver_cdr_wires.size();
        for (size_t i = 0; i < wires; ++i) {
            const DNC_WIRE& wire = s_receiver_cdr_wires[i];
            text += i == 0 ? "" : i + 1 == wires ? " or " : ", ";
            // Each wire is phrased from the end's own side: when the end's kind is the wire's
            // `to`, the text names its input and the driving kind; otherwise it names its output
            // and the kind it feeds.
            text += wire.to == end.type ? stl_sprintf("input %d from output %d of a %s", wire.input, wire.output,
                                                      type_name(wire.from).c_str())
                                        : stl_sprintf("output %d to input %d of a %s", wire.output, wire.input,
                                                      type_name(wire.to).c_str());
        }
        text += ")";
    }
    return text;
}

// Tests one end against the atom and port at the far side of a connection. The kind must equal the
// end's kind, and the port must be one of the listed ports, or any port when none are listed. The
// role may also exclude atoms on a receiver CDR wire. When the end sets a FIFO mode, the far
// atom's FIFO-mode enum must be present and equal to it.
bool DNC_CHECKER::matches(const DNC_END& end, const CDB_ATOM_NODE* other, int other_port) const {
    if (end.type == DNC_ANY_ATOM) return true;
    if (other->get_basic_type() != end.type) return false;
    // An empty port list starts as listed, so it accepts any port. For ports {2}, only other_port
    // 2 passes.
    bool port_listed = end.ports[0] == 0;
    for (int i = 0; i < DNC_END_PORTS && end.ports[i] != 0; ++i) port_listed = port_listed || end.ports[i] == other_port;
    if (!port_listed) return false;
    if (end.role == DNC_NO_RECEIVER_CDR && dnc_is_receiver_cdr(other)) return false;
    if (end.fifo_mode < 0) return true;
    int mode = 0;
    // A missing FIFO-mode parameter fails the match, whatever the end's mode.
    return cga_current_interface()->get_enum_data(other, CGA_ENUM_A_RB_FIFO_MODE, &mode) && mode == end.fifo_mode;
}

// other_atom rejects a connection from the atom to itself; same_atom accepts only such a loop. The
// ends list ends at the first end of the invalid kind, and the first end that matches decides.
bool DNC_CHECKER::matches_any(const DNC_LINK& link, const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other,
                              int other_port) const {
    if ((link.other_atom && other == atom) || (link.same_atom && other != atom)) return false;
    for (const DNC_END& end : link.ends) {
        if (end.type == CDB_ATOM_BASIC_INVALID) break;
        if (matches(end, other, other_port)) return true;
    }
    return false;
}

// Evaluates one condition on the atom itself. condition.key is a parameter key for the bool and
// enum tests, and a port number for the connection tests.
bool DNC_CHECKER::holds(const CDB_ATOM_NODE* atom, const DNC_CONDITION& condition) const {
    const CGA_INTERFACE* cga = cga_current_interface();
    switch (condition.test) {
        case DNC_ALWAYS:
            return true;
        case DNC_BOOL_ON:
        case DNC_BOOL_OFF: {
            bool value = false;
            // The lookup's success is not tested and value starts false, so DNC_BOOL_OFF holds
            // whenever the lookup leaves value untouched.
            cga->get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(condition.key), &value);
            return value == (condition.test == DNC_BOOL_ON);
        }
        case DNC_ENUM_IN: {
            int value = 0;
            // The enum must be present and lie in the inclusive range value to last; a missing
            // enum fails.
            return cga->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(condition.key), &value) &&
                   value >= condition.value && value <= condition.last;
        }
        // Holds when any bit of port key is connected.
        case DNC_INPUT_CONNECTED:
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms())
                if (iterm->get_port_type() == condition.key && cdb_is_connected(iterm)) return true;
            return false;
        case DNC_OUTPUT_USED:
        case DNC_OUTPUT_UNUSED:
            // DNC_OUTPUT_UNUSED also holds when the atom does not list the port at all.
            for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms())
                if (oterm->get_port_type() == condition.key && cdb_is_connected(oterm))
                    return condition.test == DNC_OUTPUT_USED;
            return condition.test == DNC_OUTPUT_UNUSED;
        // Holds when some connected input whose port lies in key to last is driven by another
        // atom; an input the atom drives itself does not count.
        case DNC_FED_BY_OTHER:
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                const int port = iterm->get_port_type();
                if (port >= condition.key && port <= condition.last && cdb_is_connected(iterm) &&
                    iterm->get_source()->get_my_node() != atom)
                    return true;
            }
            return false;
    }
    // A test value outside those handled never holds.
    return false;
}

// Scans the connected inputs that the link's ports and bit select. When other_atom is set, inputs
// the atom drives itself are left out. For DNC_IN the first matching input ends the scan with any
// set and no input returned. Otherwise the input returned is the first bad one: a matching input
// for DNC_NOT_FROM, a non-matching one for the other sides. For example, with DNC_ONLY_FROM, input
// 3 matching and input 4 not, input 4 is returned and any is true.
const CDB_ATOM_ITERM* DNC_CHECKER::offending_input(const CDB_ATOM_NODE* atom, const DNC_LINK& link,
                                                   bool* any) const {
    *any = false;
    const CDB_ATOM_ITERM* offending = nullptr;
    for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        if (!dnc_in_link(link, iterm->get_port_type(), iterm->get_literal_index()) || !cdb_is_connected(iterm))
            continue;
        const CDB_ATOM_OTERM* source = iterm->get_source();
        // matches_any would also reject this loop, but skipping it here keeps it out of the
        // offending input as well.
        if (link.other_atom && source->get_my_node() == atom) continue;
        const bool match = matches_any(link, atom, source->get_my_node(), source->get_port_type());
        if (match && link.side == DNC_IN) {
            *any = true;
            return nullptr;
        }
        // For DNC_IN this records the first non-match, which found_text shows only when no input
        // matched.
        const bool bad = link.side == DNC_NOT_FROM ? match : !match;
        if (bad && offending == nullptr) offending = iterm;
        if (match) *any = true;
    }
    return offending;
}

// Scans every load of the outputs that the link's ports and bit select. An unconnected output has
// no fanout, so it adds nothing. For DNC_OUT the first matching load ends the scan with any set.
// Otherwise the first load that matches no end is returned, and any tells whether some load
// matched.
const CDB_ATOM_ITERM* DNC_CHECKER::offending_load(const CDB_ATOM_NODE* atom, const DNC_LINK& link, bool* any) const {
    *any = false;
    const CDB_ATOM_ITERM* offending = nullptr;
    for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
        if (!dnc_in_link(link, oterm->get_port_type(), oterm->get_literal_index())) continue;
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
             fanout = fanout->get_next_fanout()) {
            if (link.other_atom && fanout->get_my_node() == atom) continue;
            const bool match = matches_any(link, atom, fanout->get_my_node(), fanout->get_port_type());
            if (match && link.side == DNC_OUT) {
                *any = true;
                return nullptr;
            }
            if (!match && offending == nullptr) offending = fanout;
            if (match) *any = true;
        }
    }
    return offending;
}

// Where dnc_is_only holds for the side, the link holds when no connection offends, which an
// unconnected port meets. Otherwise it needs at least one matching connection.
bool DNC_CHECKER::link_holds(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const {
    bool any = false;
    const CDB_ATOM_ITERM* offending =
        dnc_is_input(link.side) ? offending_input(atom, link, &any) : offending_load(atom, link, &any);
    return dnc_is_only(link.side) ? offending == nullptr : any;
}

// Phrases a link as a rule: the port ranges, an optional bit, a verb chosen by the side, then the
// ends joined by " or ", skipping ends the family lacks. Ends on an input link are phrased by
// their outputs, and the other way round. For example, DNC_IN on ports {{5,5}} with one end of
// kind K on port 2 reads "input 5 must be driven by output 2 of a K".
std::string DNC_CHECKER::link_text(const DNC_LINK& link) const {
    const bool input = dnc_is_input(link.side);
    std::string text = dnc_describe_ranges(link.ports, input ? "input" : "output");
    if (link.bit >= 0) text += stl_sprintf(" bit %d", link.bit);
    switch (link.side) {
        case DNC_IN:
            text += " must be driven by ";
            break;
        case DNC_OUT:
            text += " must drive ";
            break;
        case DNC_ONLY_FROM:
            text += ", where connected, must be driven by ";
            break;
        case DNC_ONLY_TO:
            text += " may drive only ";
            break;
        case DNC_NOT_FROM:
            text += ", where connected, may not be driven by ";
            break;
    }
    std::string ends;
    int count = 0;
    for (const DNC_END& end : link.ends) {
        if (end.type == CDB_ATOM_BASIC_INVALID) break;
        const std::string one = end_text(end, input ? "output" : "input");
        if (one.empty()) continue;
        if (count++ > 0) ends += " or ";
        ends += one;
    }
    // The self qualifiers follow the whole list of ends, not each end.
    if (link.other_atom) ends += " other than itself";
    if (link.same_atom) ends += ", its own";
    return text + ends;
}

// Shows what the atom has on the link's ports. It names the first offending connection if there is
// one, else the first connection on those ports, else, for an input link naming a bit, a
// connection on another bit. Failing all these it reads "not connected" or "drives nothing".
std::string DNC_CHECKER::found_text(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const {
    bool any = false;
    if (dnc_is_input(link.side)) {
        const CDB_ATOM_ITERM* shown = offending_input(atom, link, &any);
        // No offending input, as when a DNC_IN link found a match, so the first connected input in
        // range is shown instead.
        if (shown == nullptr) {
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                if (!dnc_in_link(link, iterm->get_port_type(), iterm->get_literal_index()) || !cdb_is_connected(iterm))
                    continue;
                if (link.other_atom && iterm->get_source()->get_my_node() == atom) continue;
                shown = iterm;
                break;
            }
        }
        if (shown == nullptr && link.bit >= 0) {
            // The port driven on another bit than the one the rule names.
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                if (!dnc_in_ranges(link.ports, iterm->get_port_type()) || !cdb_is_connected(iterm)) continue;
                const CDB_ATOM_OTERM* source = iterm->get_source();
                return stl_sprintf("bit %d is not connected, but input %d bit %u is driven by output %d of ", link.bit,
                                   iterm->get_port_type(), iterm->get_literal_index(), source->get_port_type()) +
                       atom_text(source->get_my_node());
            }
        }
        // Nothing is connected on the named ports, or only self-loops that other_atom ignores.
        if (shown == nullptr) return "it is not connected";
        const CDB_ATOM_OTERM* source = shown->get_source();
        return stl_sprintf("input %d is driven by output %d of ", shown->get_port_type(), source->get_port_type()) +
               atom_text(source->get_my_node());
    }
    // The output side mirrors the input side: the offending load first, else the first load of an
    // output in range.
    const CDB_ATOM_ITERM* shown = offending_load(atom, link, &any);
    if (shown == nullptr) {
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            if (!dnc_in_link(link, oterm->get_port_type(), oterm->get_literal_index())) continue;
            for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr && shown == nullptr;
                 fanout = fanout->get_next_fanout()) {
                // The inner loop stops at the first shown load, and the outer loop breaks right
                // after, so the earliest output's first acceptable load is shown.
                if (!(link.other_atom && fanout->get_my_node() == atom)) shown = fanout;
            }
            if (shown != nullptr) break;
        }
    }
    if (shown == nullptr) return "it drives nothing";
    return stl_sprintf("output %d drives input %d of ", shown->get_source()->get_port_type(), shown->get_port_type()) +
           atom_text(shown->get_my_node());
}

// Each pair rule for the atom's kind and family applies when both of its conditions hold. At least
// one of its links, up to the first link with empty ports, must then hold. On failure the message
// lists every alternative, joined by ", or ", and then what the atom has on the first link's
// ports. The field follows that first link's side.
bool DNC_CHECKER::check_pairs(const CDB_ATOM_NODE* atom) {
    for (const DNC_PAIR_RULE& rule : s_pair_rules) {
        if (atom->get_basic_type() != rule.type || !dnc_holds_for(rule.families, m_design.get_family()))
            continue;
        // A rule applies only when both of its conditions hold.
        if (!holds(atom, rule.when[0]) || !holds(atom, rule.when[1])) continue;
        bool met = false;
        std::string needs;
        for (const DNC_LINK& link : rule.links) {
            if (dnc_ranges_empty(link.ports)) break;
            // Once a link holds, later links are not evaluated, but their text is still appended.
            met = met || link_holds(atom, link);
            needs += needs.empty() ? link_text(link) : ", or " + link_text(link);
        }
        if (met) continue;
        std::string message = type_name(atom);
        // The condition text is optional: an empty one adds nothing to the message.
        if (*rule.when_text != '\0') message += std::string(" ") + rule.when_text;
        message += ": " + needs + "; " + found_text(atom, rule.links[0]);
        return fail(atom, dnc_is_input(rule.links[0].side) ? "inputs" : "outputs", message);
    }
    return true;
}

// Applies to hard IP atoms in two stages. First, in each lane the receiver input rx_first_input +
// lane must be driven by rx_end exactly when the transmitter output tx_first_output + lane drives
// tx_end. Second, the lanes whose receivers are driven must be lanes 0 to n-1, with n one of
// DNC_LINK_WIDTHS.
bool DNC_CHECKER::check_lanes(const CDB_ATOM_NODE* atom) {
    for (const DNC_LANE_RULE& rule : s_lane_rules) {
        if (atom->get_basic_type() != rule.type) continue;
        for (int lane = 0; lane < rule.lanes; ++lane) {
            // Each lane's links are built on the spot, as a one-port range with a single end.
            const DNC_LINK rx = {DNC_IN, {{rule.rx_first_input + lane, rule.rx_first_input + lane}}, {rule.rx_end}};
            const DNC_LINK tx = {DNC_OUT, {{rule.tx_first_output + lane, rule.tx_first_output + lane}}, {rule.tx_end}};
            const bool has_rx = link_holds(atom, rx);
            const bool has_tx = link_holds(atom, tx);
            // A lane with both directions, or with neither, passes this stage.
            if (has_rx == has_tx) continue;
            const DNC_LINK& missing = has_rx ? tx : rx;
            return fail(atom, dnc_is_input(missing.side) ? "inputs" : "outputs",
                        stl_sprintf("%s lane %d has a %s but no %s: ", type_name(atom).c_str(), lane,
                                    has_rx ? "receiver" : "transmitter", has_rx ? "transmitter" : "receiver") +
                            link_text(missing) + "; " + found_text(atom, missing));
        }
        std::vector<int> connected;
        int first_gap = -1;
        for (int lane = 0; lane < rule.lanes; ++lane) {
            const DNC_LINK rx = {DNC_IN, {{rule.rx_first_input + lane, rule.rx_first_input + lane}}, {rule.rx_end}};
            if (link_holds(atom, rx))
                connected.push_back(lane);
            else if (first_gap < 0)
                first_gap = lane;
        }
        const int count = static_cast<int>(connected.size());
        const bool width = std::find(std::begin(DNC_LINK_WIDTHS), std::end(DNC_LINK_WIDTHS), count) !=
                           std::end(DNC_LINK_WIDTHS);
        // first_gap < 0 means every lane is driven. first_gap >= count means the driven lanes are
        // exactly 0 to count-1. With 8 lanes: lanes 0 to 3 driven gives count 4 and first_gap 4,
        // which passes when 4 is a width; lanes 0 and 2 give count 2 and first_gap 1, which fails
        // and names lane 1; lanes 0, 1 and 3 fail on a count of 3 when 3 is not a width.
        if (width && (first_gap < 0 || first_gap >= count)) continue;
        std::string lanes;
        for (int i = 0; i < count; ++i)
            lanes += std::string(i == 0 ? "" : i + 1 == count ? " and " : ", ") + std::to_string(connected[i]);
        std::string message = type_name(atom);
        // Reached with a count of 0 only when 0 is not among the widths.
        if (count == 0) {
            message += " has no lane connected";
        } else {
            message += stl_sprintf(" runs %s %s", count == 1 ? "lane" : "lanes", lanes.c_str());
            // A missing lane is named only when the count is a permitted width; otherwise the
            // count alone is at fault.
            if (width)
                message += stl_sprintf(" but not lane %d (input %d and output %d)", first_gap,
                                       rule.rx_first_input + first_gap, rule.tx_first_output + first_gap);
        }
        return fail(atom, "inputs",
                    message + stl_sprintf(": a hard IP runs lanes 0 to n-1 of its inputs %d to %d and outputs %d to "
                                          "%d, n being 1, 2, 4 or 8",
                                          rule.rx_first_input, rule.rx_first_input + rule.lanes - 1,
                                          rule.tx_first_output, rule.tx_first_output + rule.lanes - 1));
    }
    return true;
}

// True when the atom has a connected input in rule.inputs or a connected output in rule.outputs.
// Inputs are searched first. The first hit fills used with a " while ..." phrase that names the
// driver or the first load.
bool DNC_CHECKER::uses_any(const CDB_ATOM_NODE* atom, const DNC_PARAMETER_RULE& rule, std::string* used) const {
    for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        if (!dnc_in_ranges(rule.inputs, iterm->get_port_type()) || !cdb_is_connected(iterm)) continue;
        *used = stl_sprintf(" while input %d is driven by ", iterm->get_port_type()) +
                atom_text(iterm->get_source()->get_my_node());
        return true;
    }
    for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
        if (!dnc_in_ranges(rule.outputs, oterm->get_port_type()) || !cdb_is_connected(oterm)) continue;
        *used = stl_sprintf(" while output %d drives ", oterm->get_port_type()) +
                atom_text(oterm->get_first_fanout()->get_my_node());
        return true;
    }
    return false;
}

// Fails on field "parameters.enum.<key>" with "<type> enum <key>, <meaning>, is <value><used>; a
// file that leaves it out gets <left_out>, but <hint>".
bool DNC_CHECKER::fail_parameter(const CDB_ATOM_NODE* atom, int key, const char* meaning, const std::string& value,
                                 const std::string& used, const char* left_out, const char* hint) {
    return fail(atom, stl_sprintf("parameters.enum.%d", key),
                stl_sprintf("%s enum %d, %s, is ", type_name(atom).c_str(), key, meaning) + value + used +
                    "; a file that leaves it out gets " + left_out + ", but " + hint);
}

// A rule applies to atoms of its kind that use one of its ports. The enum must then be present,
// and in the values list for an allowed list, or outside it when the list is forbidden. A missing
// enum always fails. For example, values {1,2} with forbidden false: value 3 gives listed false,
// which equals forbidden, so the rule fails.
bool DNC_CHECKER::check_parameters(const CDB_ATOM_NODE* atom) {
    for (const DNC_PARAMETER_RULE& rule : s_parameter_rules) {
        std::string used;
        if (atom->get_basic_type() != rule.type || !uses_any(atom, rule, &used)) continue;
        int value = 0;
        const bool present = cga_current_interface()->get_enum_data(atom, rule.key, &value);
        bool listed = false;
        // Only the first num_values entries of values count.
        for (int i = 0; i < rule.num_values; ++i) listed = listed || rule.values[i] == value;
        if (present && listed != rule.forbidden) continue;
        return fail_parameter(atom, rule.key, rule.meaning,
                              present ? std::to_string(value) : std::string("missing"), used, rule.left_out,
                              rule.hint);
    }
    return true;
}

// A RAM atom whose path contains DNC_CHANNEL_MAP_RAM is a channel-map slice. The key is its path
// up to the end of that text, so for a path P + marker + S the key is P + marker, and slices under
// the same prefix share one entry. Every slice must name the same memory file as the first slice
// met. A slice with a file must have a logical width of DNC_CHANNEL_MAP_WIDTH, and a port A data
// width, when present, from 1 to that width.
bool DNC_CHECKER::check_channel_map(const CDB_ATOM_NODE* atom) {
    if (atom->get_basic_type() != CDB_ATOM_BASIC_RAM) return true;
    const std::string name = atom->get_string_hpath();
    const size_t found = name.find(DNC_CHANNEL_MAP_RAM);
    if (found == std::string::npos) return true;
    // operator[] inserts a null entry for a new key, which this atom then fills, so the first
    // slice is compared with itself and passes.
    const CDB_ATOM_NODE*& first = m_first_map_slices[name.substr(0, found + std::strlen(DNC_CHANNEL_MAP_RAM))];
    if (first == nullptr) first = atom;
    const CGA_INTERFACE* cga = cga_current_interface();
    std::string file;
    std::string first_file;
    // Both strings start empty, and the lookups' results are not checked.
    cga->get_string_data(atom, CGA_STRING_MEM_INIT_FILE, &file);
    cga->get_string_data(first, CGA_STRING_MEM_INIT_FILE, &first_file);
    // An empty name is shown as none, any other in quotes.
    const auto named = [](const std::string& text) { return text.empty() ? std::string("none") : "\"" + text + "\""; };
    if (!dnc_same_file(file, first_file)) {
        return fail(atom, stl_sprintf("parameters.string.%d", CGA_STRING_MEM_INIT_FILE),
                    stl_sprintf("%s string %d, the memory-initialisation file, is %s, but ", type_name(atom).c_str(),
                                CGA_STRING_MEM_INIT_FILE, named(file).c_str()) +
                        atom_text(first) + " of the same channel map names " + named(first_file) +
                        ": the slices of a transceiver reconfiguration channel map name one memory file");
    }
    // Without a file the width rules do not apply. Under dnc_same_file, slices of a map whose
    // first slice has no file must have none either.
    if (file.empty()) return true;
    int width = 0;
    const bool has_width = cga->get_int_data(atom, CGA_INT_RAM_LOGICAL_WIDTH, &width);
    if (!has_width || width != DNC_CHANNEL_MAP_WIDTH) {
        return fail(atom, stl_sprintf("parameters.int.%d", CGA_INT_RAM_LOGICAL_WIDTH),
                    stl_sprintf("%s int %d, the logical width, is %s: a transceiver reconfiguration channel map with a "
                                "memory file is %d bits wide in every slice",
                                type_name(atom).c_str(), CGA_INT_RAM_LOGICAL_WIDTH,
                                has_width ? std::to_string(width).c_str() : "missing", DNC_CHANNEL_MAP_WIDTH));
    }
    // The fit rebuilds each slice's contents from the file, as wide as the slice reads.
    int data_width = 0;
    // A missing port A data width passes, as does any value from 1 to DNC_CHANNEL_MAP_WIDTH
    // inclusive.
    if (!cga->get_int_data(atom, CGA_INT_RAM_PORT_A_DATA_WIDTH, &data_width) ||
        (data_width >= 1 && data_width <= DNC_CHANNEL_MAP_WIDTH))
        return true;
    return fail(atom, stl_sprintf("parameters.int.%d", CGA_INT_RAM_PORT_A_DATA_WIDTH),
                stl_sprintf("%s int %d, the port A data width, is %d: a slice of a transceiver reconfiguration "
                            "channel map reads 1 to %d bits of its words",
                            type_name(atom).c_str(), CGA_INT_RAM_PORT_A_DATA_WIDTH, data_width,
                            DNC_CHANNEL_MAP_WIDTH));
}

// A reference-clock divider whose in-use enum reads 0, including when the lookup leaves it unset,
// and whose refclk input is connected is checked here. The pin output driving that input must feed
// no load of a kind in s_divided_loads on a port in that entry's inclusive range; the first such
// load fails.
bool DNC_CHECKER::check_divider_in_use(const CDB_ATOM_NODE* atom) {
    if (atom->get_basic_type() != CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER) return true;
    int in_use = 0;
    cga_current_interface()->get_enum_data(atom, CGA_ENUM_HSSI_REFCLK_DIVIDER_IN_USE, &in_use);
    const CDB_ATOM_ITERM* refclk =
        atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(DNC_DIVIDER_REFCLK_IN), 0);
    // A divider already marked in use, or with its refclk input open, passes.
    if (in_use != 0 || !cdb_is_connected(refclk)) return true;
    const CDB_ATOM_OTERM* pin = refclk->get_source();
    for (const CDB_ATOM_ITERM* load = pin->get_first_fanout(); load != nullptr; load = load->get_next_fanout()) {
        const CDB_ATOM_NODE* other = load->get_my_node();
        const int port = load->get_port_type();
        bool divided = false;
        for (const DNC_DIVIDED_LOAD& kind : s_divided_loads)
            divided = divided || (other->get_basic_type() == kind.type && port >= kind.first && port <= kind.last);
        if (!divided) continue;
        return fail_parameter(atom, CGA_ENUM_HSSI_REFCLK_DIVIDER_IN_USE, "the in-use flag", std::to_string(in_use),
                              std::string(" while ") + atom_text(pin->get_my_node()) +
                                  stl_sprintf(", which drives its input %d, also drives input %d of ",
                                              DNC_DIVIDER_REFCLK_IN, port) +
                                  atom_text(other),
                              "0 (not in use)",
                              "the divider of a pin that also clocks a CDR multiplexer or an LC PLL directly gives 1 "
                              "(in use), as the fitter passes those clocks through the pin's one divider");
    }
    return true;
}

// An output buffer whose data input, bit 0, is driven by a pseudo-differential output must leave
// its complementary output, bit 0, unconnected.
bool DNC_CHECKER::check_pseudo_diff_leg(const CDB_ATOM_NODE* atom) {
    if (atom->get_basic_type() != CDB_ATOM_BASIC_IO_OBUF) return true;
    const CDB_ATOM_ITERM* data = atom->get_input_term_by_type(DB_IPORT_BUFFER_IN, 0);
    if (!cdb_is_connected(data) || data->get_source()->get_my_node()->get_basic_type() != CDB_ATOM_BASIC_PSEUDO_DIFF_OUT)
        return true;
    const CDB_ATOM_OTERM* negative = atom->get_output_term_by_type(DB_OPORT_BUFFER_OUT_BAR, 0);
    if (!cdb_is_connected(negative)) return true;
    return fail(atom, "outputs",
                stl_sprintf("%s: input %d is driven by output %d of ", type_name(atom).c_str(), DB_IPORT_BUFFER_IN,
                            data->get_source()->get_port_type()) +
                    atom_text(data->get_source()->get_my_node()) +
                    stl_sprintf(", so output %d may drive nothing (the pseudo-differential output makes the pair of "
                                "pins); it drives input %d of ",
                                DB_OPORT_BUFFER_OUT_BAR, negative->get_first_fanout()->get_port_type()) +
                    atom_text(negative->get_first_fanout()->get_my_node()));
}

// For a pad driven by an output buffer, the output side decides whether the pin is negative:
// either the buffer drives the pad from its complementary output, or it is the pseudo-differential
// leg described below. Every input buffer on the pad's output must then use the matching input,
// the complementary one for a negative pin. When a transceiver transmit buffer feeds the output
// buffer, no input buffer may go on to a transceiver receive buffer.
bool DNC_CHECKER::check_pin_sides(const CDB_ATOM_NODE* atom) {
    if (atom->get_basic_type() != CDB_ATOM_BASIC_IO_PAD) return true;
    const CDB_ATOM_ITERM* pad_in = atom->get_input_term_by_type(DB_IPORT_PAD_IN, 0);
    if (!cdb_is_connected(pad_in) || !pad_in->get_source()->get_my_node()->is_io_obuf()) return true;
    const CDB_ATOM_OTERM* obuf_out = pad_in->get_source();
    const CDB_ATOM_NODE* obuf = obuf_out->get_my_node();
    const CDB_ATOM_ITERM* data = obuf->get_input_term_by_type(DB_IPORT_BUFFER_IN, 0);
    const CDB_ATOM_OTERM* driver = cdb_is_connected(data) ? data->get_source() : nullptr;
    // The leg of a pseudo-differential output on its output 114 is the pair's negative pin.
    const bool pseudo_negative = driver != nullptr && driver->get_my_node()->is_pseudo_diff_out() &&
                                 driver->get_port_type() == DB_OPORT_BUFFER_OUT_BAR;
    const bool negative = obuf_out->get_port_type() == DB_OPORT_BUFFER_OUT_BAR || pseudo_negative;
    const bool transmitter = driver != nullptr && driver->get_my_node()->is_hssi_pma_tx_buf();
    std::string output_side = stl_sprintf("%s: input %d is driven by output %d of ", type_name(atom).c_str(),
                                          DB_IPORT_PAD_IN, obuf_out->get_port_type()) +
                              atom_text(obuf);
    // driver is non-null here, since both flags require it.
    if (pseudo_negative || transmitter)
        output_side += stl_sprintf(" fed by output %d of ", driver->get_port_type()) + atom_text(driver->get_my_node());
    const CDB_ATOM_OTERM* pad_out = atom->get_output_term_by_type(DB_OPORT_PAD_OUT, 0);
    for (const CDB_ATOM_ITERM* load = pad_out != nullptr ? pad_out->get_first_fanout() : nullptr; load != nullptr;
         load = load->get_next_fanout()) {
        const CDB_ATOM_NODE* ibuf = load->get_my_node();
        if (!ibuf->is_io_ibuf()) continue;
        const std::string input_side = stl_sprintf("; it drives input %d of ", load->get_port_type()) + atom_text(ibuf);
        // For example, a pad fed from the buffer's complementary output is negative, so a load on
        // an input buffer's plain input fails, and the message names the complementary input as
        // the one allowed.
        if ((load->get_port_type() == DB_IPORT_IBUF_INBAR) != negative) {
            const DB_INPUT_PORT_TYPE allowed = negative ? DB_IPORT_IBUF_INBAR : DB_IPORT_IBUF_IN;
            return fail(atom, "outputs",
                        output_side +
                            stl_sprintf(", so the pad is the %s pin of its pair and output %d may drive only input %d "
                                        "of a %s (a pin is the same one of its pair on its output and its input "
                                        "side)",
                                        negative ? "negative" : "positive", DB_OPORT_PAD_OUT, allowed,
                                        type_name(ibuf).c_str()) +
                            input_side);
        }
        if (!transmitter) continue;
        // Only the input buffer's output at bit 0 is followed.
        const CDB_ATOM_OTERM* ibuf_out = ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0);
        for (const CDB_ATOM_ITERM* fanout = ibuf_out != nullptr ? ibuf_out->get_first_fanout() : nullptr;
             fanout != nullptr; fanout = fanout->get_next_fanout()) {
            if (!fanout->get_my_node()->is_hssi_pma_rx_buf()) continue;
            return fail(atom, "outputs",
                        output_side +
                            stl_sprintf(", so output %d may drive no input buffer of a transceiver receiver (a "
                                        "transceiver's pin transmits or receives)",
                                        DB_OPORT_PAD_OUT) +
                            input_side +
                            stl_sprintf(", whose output %d drives input %d of ", DB_OPORT_BUFFER_OUT,
                                        fanout->get_port_type()) +
                            atom_text(fanout->get_my_node()));
        }
    }
    return true;
}

// Takes each fanout rule for the atom's kind and family, over the outputs in the rule's ports.
// Without a trigger, each output fails when it drives two or more loads matching the rule's ends;
// one matching load beside any number of others passes. With a trigger, the outputs form one
// group, checked only once one of their loads matches the trigger, and then any two loads matching
// the ends fail. For example, output 5 driving two matching loads fails.
bool DNC_CHECKER::check_fanouts(const CDB_ATOM_NODE* atom) {
    for (const DNC_FANOUT_RULE& rule : s_fanout_rules) {
        if (atom->get_basic_type() != rule.type || !dnc_holds_for(rule.families, m_design.get_family()))
            continue;
        // A rule with a trigger counts the loads of all its outputs together, each other one alone.
        const bool together = rule.trigger.type != CDB_ATOM_BASIC_INVALID;
        std::vector<std::vector<const CDB_ATOM_OTERM*>> groups;
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            if (!dnc_in_ranges(rule.ports, oterm->get_port_type())) continue;
            if (!together || groups.empty()) groups.emplace_back();
            groups.back().push_back(oterm);
        }
        for (const std::vector<const CDB_ATOM_OTERM*>& group : groups) {
            bool triggered = !together;
            // The output named in the message: the group's only output when there is no trigger,
            // else the output on which the trigger was first seen.
            const CDB_ATOM_OTERM* trigger_oterm = group.front();
            std::vector<const CDB_ATOM_ITERM*> counted;
            for (const CDB_ATOM_OTERM* oterm : group) {
                for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                     fanout = fanout->get_next_fanout()) {
                    if (!triggered && matches(rule.trigger, fanout->get_my_node(), fanout->get_port_type())) {
                        triggered = true;
                        trigger_oterm = oterm;
                    }
                    // Each load is counted once, at the first end it matches.
                    for (const DNC_END& end : rule.loads) {
                        if (end.type == CDB_ATOM_BASIC_INVALID) break;
                        if (!matches(end, fanout->get_my_node(), fanout->get_port_type())) continue;
                        counted.push_back(fanout);
                        break;
                    }
                }
            }
            if (!triggered || counted.size() < 2) continue;
            std::string allowed;
            for (const DNC_END& end : rule.loads) {
                if (end.type == CDB_ATOM_BASIC_INVALID) break;
                const std::string one = end_text(end, "input");
                if (one.empty()) continue;
                // An end with no ports is phrased as "input of ...", so it reads "may drive only
                // one input of a K".
                allowed += (allowed.empty() ? "" : " or ") + (end.ports[0] == 0 ? "input of " + one : one);
            }
            std::string message = type_name(atom) + ": ";
            if (!together) {
                message += stl_sprintf("output %d may drive only one ", trigger_oterm->get_port_type()) + allowed;
            } else {
                message += stl_sprintf("output %d drives ", trigger_oterm->get_port_type()) +
                           end_text(rule.trigger, "input") + ", so " + dnc_describe_ranges(rule.ports, "output") +
                           " may drive nothing else";
            }
            message += std::string(" (") + rule.reason + (together ? "); they drive " : "); it drives ") +
                       dnc_join_loads(counted, [this](const CDB_ATOM_NODE* a) { return atom_text(a); });
            return fail(atom, "outputs", message);
        }
    }
    return true;
}

// For each wire in s_wires, checks both ends. An atom of the `to` kind whose named input is
// connected must have it driven by the named output of a `from` atom. An atom of the `from` kind
// may feed the named input of at most one `to` atom from its named output.
bool DNC_CHECKER::check_wires(const CDB_ATOM_NODE* atom) {
    const CDB_ATOM_BASIC_TYPE type = atom->get_basic_type();
    for (const DNC_WIRE& wire : s_wires) {
        if (type == wire.to) {
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                if (iterm->get_port_type() != wire.input || !cdb_is_connected(iterm)) continue;
                const CDB_ATOM_OTERM* source = iterm->get_source();
                if (source->get_my_node()->get_basic_type() == wire.from && source->get_port_type() == wire.output)
                    continue;
                return fail(atom, "inputs",
                            stl_sprintf("%s: input %d, where connected, must be driven by output %d of a %s; input %d "
                                        "is driven by output %d of ",
                                        type_name(atom).c_str(), wire.input, wire.output, type_name(wire.from).c_str(),
                                        wire.input, source->get_port_type()) +
                                atom_text(source->get_my_node()));
            }
        }
        if (type != wire.from) continue;
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            if (oterm->get_port_type() != wire.output) continue;
            std::vector<const CDB_ATOM_ITERM*> loads;
            for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                 fanout = fanout->get_next_fanout()) {
                if (fanout->get_my_node()->get_basic_type() == wire.to && fanout->get_port_type() == wire.input)
                    loads.push_back(fanout);
            }
            // Zero loads or one load on that input is allowed.
            if (loads.size() < 2) continue;
            return fail(atom, "outputs",
                        stl_sprintf("%s: output %d may drive only one input %d of a %s (a wire of one channel); it "
                                    "drives ",
                                    type_name(atom).c_str(), wire.output, wire.input, type_name(wire.to).c_str()) +
                            dnc_join_loads(loads, [this](const CDB_ATOM_NODE* a) { return atom_text(a); }));
        }
    }
    return true;
}

// Zero entries only pad rule.inputs, so port 0 never counts as a bonding input.
bool dnc_is_bonding_input(const DNC_BONDING_RULE& rule, int port) {
    return port != 0 && std::find(std::begin(rule.inputs), std::end(rule.inputs), port) != std::end(rule.inputs);
}

// Checks the bonding of PCS atoms against each rule for their kind. A PCS marked not bonded must
// have no bonding input driven. A bonded one must list every bonding terminal; its connected
// bonding inputs must come from the paired output of another PCS; and each bonding output may
// reach only one neighbour. A master must be the only master among the PCSs it reaches, and its
// chain must drive every bonding input somewhere.
bool DNC_CHECKER::check_bonding(const CDB_ATOM_NODE* atom) {
    const CGA_INTERFACE* cga = cga_current_interface();
    for (const DNC_BONDING_RULE& rule : s_bonding_rules) {
        if (atom->get_basic_type() != rule.type) continue;
        int consumption = 0;
        // consumption starts at 0, and the lookup's success is not tested.
        cga->get_enum_data(atom, rule.consumption, &consumption);
        if (consumption == CDB_HSSI_CTRL_PLANE_BONDING_CONSUMPTION_NOT_BONDED) {
            // Bonding inputs driven make a PCS of a bonded group, whatever the file left out.
            for (int port : rule.inputs) {
                const CDB_ATOM_ITERM* iterm =
                    port != 0 ? atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0) : nullptr;
                if (!cdb_is_connected(iterm)) continue;
                return fail_parameter(atom, rule.consumption, "the control-plane bonding consumption",
                                      std::to_string(consumption),
                                      stl_sprintf(" while input %d is driven by ", port) +
                                          atom_text(iterm->get_source()->get_my_node()),
                                      "0 (not bonded)",
                                      "a PCS of a bonded group gives its place in it: 1 (the master), 2 or 3 (a "
                                      "slave above or below it)");
            }
            continue;
        }
        const std::string kind = type_name(atom);
        const std::string bonded =
            kind + stl_sprintf(" in a bonded group (enum %d, the control-plane bonding consumption, is %d)",
                               rule.consumption, consumption);
        const auto is_bonding_output = [&rule](int port) {
            for (int output : rule.outputs)
                if (output != 0 && output == port) return true;
            return false;
        };
        // Each nonzero bonding output must appear on the atom at bit 0, connected or not.
        for (int port : rule.outputs) {
            if (port != 0 && atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0) == nullptr)
                return fail(atom, "outputs",
                            bonded + stl_sprintf(": output %d must be listed, as every bonding output is", port));
        }
        for (size_t i = 0; i < std::size(rule.inputs); ++i) {
            const int port = rule.inputs[i];
            if (port == 0) continue;
            const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0);
            if (iterm == nullptr)
                return fail(atom, "inputs",
                            bonded + stl_sprintf(": input %d must be listed, as every bonding input is, connected "
                                                 "or not",
                                                 port));
            if (!cdb_is_connected(iterm)) continue;
            const CDB_ATOM_OTERM* source = iterm->get_source();
            const CDB_ATOM_NODE* other = source->get_my_node();
            // rule.sources runs in parallel with rule.inputs: inputs[i] must be fed from output
            // sources[i] of another PCS of the same kind.
            if (other != atom && other->get_basic_type() == rule.type && source->get_port_type() == rule.sources[i])
                continue;
            return fail(atom, "inputs",
                        bonded + stl_sprintf(": input %d, where connected, must be driven by bonding output %d of "
                                             "another %s; it is driven by output %d of ",
                                             port, rule.sources[i], kind.c_str(), source->get_port_type()) +
                            atom_text(other));
        }
        // A bonding output chains a PCS to its one neighbour.
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            if (!is_bonding_output(oterm->get_port_type())) continue;
            std::vector<const CDB_ATOM_ITERM*> loads;
            for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                 fanout = fanout->get_next_fanout()) {
                const CDB_ATOM_NODE* load = fanout->get_my_node();
                if (load->get_basic_type() != rule.type || !dnc_is_bonding_input(rule, fanout->get_port_type()))
                    continue;
                // Several fanouts reaching one neighbour count once, so only two distinct
                // neighbours fail.
                if (std::none_of(loads.begin(), loads.end(),
                                 [load](const CDB_ATOM_ITERM* seen) { return seen->get_my_node() == load; }))
                    loads.push_back(fanout);
            }
            if (loads.size() < 2) continue;
            return fail(atom, "outputs",
                        bonded + stl_sprintf(": output %d may drive the bonding inputs of only one other %s, its "
                                             "neighbour in the group's chain; it drives ",
                                             oterm->get_port_type(), kind.c_str()) +
                            dnc_join_loads(loads, [this](const CDB_ATOM_NODE* a) { return atom_text(a); }));
        }
        if (consumption != CDB_HSSI_CTRL_PLANE_BONDING_CONSUMPTION_MASTER) continue;
        // Every PCS its bonding terminals join it to, whichever way, is of its group, which
        // the back end rewires from one master.
        std::vector<const CDB_ATOM_NODE*> joined = {atom};
        // A breadth-first walk. joined is indexed rather than iterated, so atoms appended during
        // the scan are scanned in turn. Links are followed both ways: into a member from a bonding
        // output, and out of its bonding outputs into bonding inputs. join admits only atoms of
        // the rule's kind that are not yet present.
        for (size_t next = 0; next < joined.size(); ++next) {
            const auto join = [&](const CDB_ATOM_NODE* other) {
                if (other->get_basic_type() == rule.type &&
                    std::find(joined.begin(), joined.end(), other) == joined.end())
                    joined.push_back(other);
            };
            for (const CDB_ATOM_ITERM* iterm : joined[next]->get_input_terms()) {
                if (dnc_is_bonding_input(rule, iterm->get_port_type()) && cdb_is_connected(iterm) &&
                    is_bonding_output(iterm->get_source()->get_port_type()))
                    join(iterm->get_source()->get_my_node());
            }
            for (const CDB_ATOM_OTERM* oterm : joined[next]->get_output_terms()) {
                if (!is_bonding_output(oterm->get_port_type())) continue;
                for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                     fanout = fanout->get_next_fanout()) {
                    if (dnc_is_bonding_input(rule, fanout->get_port_type())) join(fanout->get_my_node());
                }
            }
        }
        // Sorting by id makes the reported second master the lowest-id one, whatever order the
        // walk found them in.
        std::sort(joined.begin(), joined.end(),
                  [](const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) { return a->get_id() < b->get_id(); });
        for (const CDB_ATOM_NODE* other : joined) {
            int other_consumption = 0;
            cga->get_enum_data(other, rule.consumption, &other_consumption);
            // The atom itself is skipped; any other member that is also a master fails.
            if (other == atom || other_consumption != CDB_HSSI_CTRL_PLANE_BONDING_CONSUMPTION_MASTER) continue;
            return fail(atom, stl_sprintf("parameters.enum.%d", rule.consumption),
                        kind + stl_sprintf(" enum %d, the control-plane bonding consumption, is 1 (the master of a "
                                           "bonded group), as is that of ",
                                           rule.consumption) +
                            atom_text(other) +
                            stl_sprintf(", which its bonding terminals join it to (%zu PCSs): a bonded group has one "
                                        "master",
                                        joined.size()));
        }
        // The master's group, chained upwards and downwards from it.
        std::vector<const CDB_ATOM_NODE*> group = {atom};
        // Follows the chain from up_output to up_input, then from down_output to down_input,
        // always taking the first load on the wanted input port. A step stops when no next atom is
        // found or one repeats, so a ring ends.
        for (const auto& [output, input] : {std::pair(rule.up_output, rule.up_input),
                                            std::pair(rule.down_output, rule.down_input)}) {
            for (const CDB_ATOM_NODE* current = atom;;) {
                const CDB_ATOM_OTERM* oterm = current->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(output), 0);
                const CDB_ATOM_NODE* next = nullptr;
                for (const CDB_ATOM_ITERM* fanout = oterm != nullptr ? oterm->get_first_fanout() : nullptr;
                     fanout != nullptr && next == nullptr; fanout = fanout->get_next_fanout()) {
                    if (fanout->get_port_type() == input) next = fanout->get_my_node();
                }
                if (next == nullptr || std::find(group.begin(), group.end(), next) != group.end()) break;
                group.push_back(next);
                current = next;
            }
        }
        // Each bonding input must be driven on some member of the chain. A master chained to
        // nothing, with none of its own inputs driven, fails on the first nonzero input.
        for (int port : rule.inputs) {
            if (port == 0) continue;
            bool driven = false;
            for (const CDB_ATOM_NODE* member : group) {
                driven = driven ||
                         cdb_is_connected(member->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0));
            }
            if (driven) continue;
            return fail(atom, stl_sprintf("parameters.enum.%d", rule.consumption),
                        kind + stl_sprintf(" enum %d, the control-plane bonding consumption, is 1 (the master of a "
                                           "bonded group), but no PCS of its group (%zu, chained through outputs "
                                           "%d and %d) has input %d driven: the PCSs of a master's group drive each "
                                           "other's bonding inputs from their bonding outputs",
                                           rule.consumption, group.size(), rule.up_output, rule.down_output, port));
        }
    }
    return true;
}

// Each connected clock-output bit needs the clock input at the same literal index connected. For
// example, output bit 3 driving a load while input bit 3 is open fails.
bool DNC_CHECKER::check_phy_clock_bits(const CDB_ATOM_NODE* atom) {
    if (atom->get_basic_type() != CDB_ATOM_BASIC_PHY_CLKBUF) return true;
    for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
        if (oterm->get_port_type() != DB_OPORT_CLOCK_OUT || !cdb_is_connected(oterm)) continue;
        const unsigned short bit = oterm->get_literal_index();
        if (cdb_is_connected(atom->get_input_term_by_type(DB_IPORT_IN_CLK, bit))) continue;
        return fail(atom, "inputs",
                    stl_sprintf("%s: output %d bit %u drives input %d of ", type_name(atom).c_str(),
                                DB_OPORT_CLOCK_OUT, bit, oterm->get_first_fanout()->get_port_type()) +
                        atom_text(oterm->get_first_fanout()->get_my_node()) +
                        stl_sprintf(", but input %d bit %u is not driven: the buffer passes on each clock on the bit "
                                    "it comes in on",
                                    DB_IPORT_IN_CLK, bit));
    }
    return true;
}

// An atom of a listed kind must carry the named output at bit 0, whether or not it is connected.
bool DNC_CHECKER::check_listed_outputs(const CDB_ATOM_NODE* atom) {
    for (const DNC_LISTED_OUTPUT& listed : s_listed_outputs) {
        if (atom->get_basic_type() != listed.type ||
            atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(listed.port), 0) != nullptr)
            continue;
        return fail(atom, "outputs",
                    stl_sprintf("%s: output %d must be listed, as every %s's is, whether it drives anything or not",
                                type_name(atom).c_str(), listed.port, type_name(atom).c_str()));
    }
    return true;
}

// For each rule for the atom's kind, bits 0 to bits-1 of the port must be listed and tied to vcc,
// or, when rule.driven is set, connected. The failure text tells apart an input not listed, one
// that is driven, one marked connected without a driver, and one left open.
bool DNC_CHECKER::check_vcc_inputs(const CDB_ATOM_NODE* atom) {
    for (const DNC_VCC_INPUT& rule : s_vcc_inputs) {
        if (atom->get_basic_type() != rule.type) continue;
        for (int bit = 0; bit < rule.bits; ++bit) {
            const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(
                static_cast<DB_INPUT_PORT_TYPE>(rule.port), static_cast<unsigned short>(bit));
            if (iterm != nullptr && (iterm->is_logical_vcc() || (rule.driven && cdb_is_connected(iterm)))) continue;
            const char* found = iterm == nullptr                 ? "it is not listed"
                                : cdb_is_connected(iterm)        ? "it is driven"
                                : iterm->is_marked_connected() ? "it is tied to gnd"
                                                                 : "it is open";
            std::string which = stl_sprintf("input %d", rule.port);
            if (rule.bits > 1) which += stl_sprintf(" bit %d", bit);
            return fail(atom, "inputs",
                        stl_sprintf("%s: %s must be tied to vcc%s (%s); %s", type_name(atom).c_str(), which.c_str(),
                                    rule.driven ? " or driven" : "", rule.reason, found));
        }
    }
    return true;
}

// Collects the distinct atoms of the neighbour kind reached through connected inputs and through
// the loads of outputs, leaving out the atom itself. Exactly one is required. None fails; two or
// more fail, naming the first two found, with those reached through inputs first.
bool DNC_CHECKER::check_one_neighbour(const CDB_ATOM_NODE* atom) {
    for (const DNC_ONE_NEIGHBOUR& rule : s_one_neighbours) {
        if (atom->get_basic_type() != rule.type) continue;
        std::vector<const CDB_ATOM_NODE*> found;
        const auto meet = [&](const CDB_ATOM_NODE* other) {
            if (other != atom && other->get_basic_type() == rule.neighbour &&
                std::find(found.begin(), found.end(), other) == found.end())
                found.push_back(other);
        };
        for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms())
            if (cdb_is_connected(iterm)) meet(iterm->get_source()->get_my_node());
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms())
            for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                 fanout = fanout->get_next_fanout())
                meet(fanout->get_my_node());
        if (found.empty()) {
            return fail(atom, "outputs",
                        stl_sprintf("%s connects to no atom of kind %s, through its inputs or its outputs; ",
                                    type_name(atom).c_str(), type_name(rule.neighbour).c_str()) +
                            rule.reason);
        }
        if (found.size() < 2) continue;
        return fail(atom, "outputs",
                    stl_sprintf("%s connects to %zu atoms of kind %s: ", type_name(atom).c_str(), found.size(),
                                type_name(rule.neighbour).c_str()) +
                        atom_text(found[0]) + ", and " + atom_text(found[1]) + "; " + rule.reason);
    }
    return true;
}

// && stops at the first failing check, so only that check's fault is recorded and later checks do
// not run on that atom. The order decides which of several faults is reported.
bool DNC_CHECKER::check_atom(const CDB_ATOM_NODE* atom) {
    return check_parameters(atom) && check_divider_in_use(atom) && check_channel_map(atom) &&
           check_listed_outputs(atom) && check_vcc_inputs(atom) && check_one_neighbour(atom) && check_pairs(atom) &&
           check_lanes(atom) && check_fanouts(atom) && check_pseudo_diff_leg(atom) && check_pin_sides(atom) && check_wires(atom) &&
           check_bonding(atom) && check_phy_clock_bits(atom);
}

}  // namespace

// Returns false at the first atom, in node-list order, that fails a check, with the fault filled.
// True leaves the fault untouched.
bool design_check_netlist(const DESIGN& design, DESIGN_NETLIST_FAULT* fault) {
    // A checker made per call keeps channel-map slices of one run apart from another's.
    DNC_CHECKER checker(design, fault);
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        if (!checker.check_atom(*it)) return false;
    }
    return true;
}
