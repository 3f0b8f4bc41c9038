// The rules the design reader checks a netlist against: the pairs, chains, wires and
// parameters the back end takes as given in every synthesized netlist, as tables over one
// checker (design_netlist_check.cpp).
#pragma once

#include <span>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/dev/dev_enums.h"

// Ports of one atom: up to eight ranges, an empty range ending the list.
struct DNC_RANGE {
    int first = 0;
    int last = 0;
};
using DNC_PORTS = DNC_RANGE[8];

// Every port a rule may name (none of them is port 0).
constexpr DNC_RANGE DNC_EVERY_PORT = {1, 1 << 20};

// What an end's atom must be besides its kind: a channel PLL that serves no receiver (see
// s_receiver_cdr_wires) is a transmit PLL.
enum DNC_ROLE {
    DNC_ANY_ROLE,
    DNC_NO_RECEIVER_CDR,
};

// The other end of a pair: an atom of a basic type, in the given FIFO mode where the type
// serves several parts and in the given role, through one of its ports (none listed: any).
// An end of type INVALID ends a list.
constexpr int DNC_END_PORTS = 8;
struct DNC_END {
    CDB_ATOM_BASIC_TYPE type = CDB_ATOM_BASIC_INVALID;
    int ports[DNC_END_PORTS] = {};
    int fifo_mode = -1;
    DNC_ROLE role = DNC_ANY_ROLE;
};

// How a link is met: some input on the ports driven by one of the ends, or some output
// driving one; or every connected input, or every load of the outputs, of those kinds (met
// too when there is none); or every connected input driven by none of the ends.
enum DNC_SIDE {
    DNC_OUT,
    DNC_IN,
    DNC_ONLY_FROM,
    DNC_ONLY_TO,
    DNC_NOT_FROM,
};

constexpr int DNC_LINK_ENDS = 10;

// One way of meeting a rule: through the atom's inputs or outputs on one of the ports.
struct DNC_LINK {
    DNC_SIDE side = DNC_OUT;
    DNC_PORTS ports = {};
    DNC_END ends[DNC_LINK_ENDS] = {};
    // The end must be another atom: a clock generation block's own bonding loop is no clock.
    bool other_atom = false;
    // Only this bit of the ports (-1: any), where the bits of one port differ in role.
    int bit = -1;
    // The end must be the atom itself: a bonded group's master clocks itself.
    bool same_atom = false;
};

inline bool dnc_is_input(DNC_SIDE side) { return side == DNC_IN || side == DNC_ONLY_FROM || side == DNC_NOT_FROM; }
inline bool dnc_is_only(DNC_SIDE side) { return side == DNC_ONLY_FROM || side == DNC_ONLY_TO || side == DNC_NOT_FROM; }

enum DNC_TEST {
    DNC_ALWAYS,
    DNC_BOOL_ON,
    DNC_BOOL_OFF,
    DNC_ENUM_IN,  // the enumeration parameter `key` between `value` and `last`
    DNC_INPUT_CONNECTED,
    DNC_OUTPUT_USED,
    DNC_OUTPUT_UNUSED,
    DNC_FED_BY_OTHER,  // an input between `key` and `last` driven by another atom
};

struct DNC_CONDITION {
    DNC_TEST test = DNC_ALWAYS;
    int key = 0;
    int value = 0;
    int last = 0;
};

// The families a rule holds for.
enum DNC_FAMILIES : unsigned {
    DNC_TK = 1u << 0,
    DNC_DR = 1u << 1,
    DNC_MT = 1u << 2,
    DNC_DR_MT = DNC_DR | DNC_MT,
    DNC_ALL = DNC_TK | DNC_DR | DNC_MT,
};

inline bool dnc_holds_for(unsigned families, DEV_FAMILY_ENUM family) {
    switch (family) {
        case DEV_FAMILY_TORVIK:
            return (families & DNC_TK) != 0;
        case DEV_FAMILY_DRALEN:
            return (families & DNC_DR) != 0;
        case DEV_FAMILY_MIRTEL:
            return (families & DNC_MT) != 0;
        default:
            return families == DNC_ALL;
    }
}

// An atom of `type` for which the conditions hold must meet one of the links, on the
// `families` given.
struct DNC_PAIR_RULE {
    CDB_ATOM_BASIC_TYPE type;
    unsigned families;
    DNC_CONDITION when[2];
    // The conditions as the message states them; empty when there are none.
    const char* when_text;
    DNC_LINK links[3];
};

constexpr CDB_ATOM_BASIC_TYPE DNC_ANY_ATOM = static_cast<CDB_ATOM_BASIC_TYPE>(-1);
constexpr DNC_CONDITION DNC_UNCONDITIONAL = {DNC_ALWAYS, 0, 0, 0};

// A PCI Express hard IP runs as many receive lanes (inputs from receive PLD-PCS
// interfaces) as transmit lanes (outputs to transmit ones), lane by lane; the back end
// makes a link of the lanes it finds, as wide as their count, from lane 0 up.
struct DNC_LANE_RULE {
    CDB_ATOM_BASIC_TYPE type;
    int rx_first_input;
    DNC_END rx_end;
    int tx_first_output;
    DNC_END tx_end;
    int lanes;
};

// The link widths a hard IP runs.
constexpr int DNC_LINK_WIDTHS[] = {1, 2, 4, 8};

// An atom the back end pairs with the one atom of another kind among its neighbours
// (the atoms driving it and those it drives): exactly one such neighbour.
struct DNC_ONE_NEIGHBOUR {
    CDB_ATOM_BASIC_TYPE type;
    CDB_ATOM_BASIC_TYPE neighbour;
    const char* reason;
};

// An output the back end takes as given on every atom of a kind, listed whether it drives
// anything or not.
struct DNC_LISTED_OUTPUT {
    CDB_ATOM_BASIC_TYPE type;
    int port;
};

// An input the back end finds tied to VCC where it rewires it: the bits of `port` from 0
// below `bits`, each tied to VCC or, with `driven`, driven by an atom.
struct DNC_VCC_INPUT {
    CDB_ATOM_BASIC_TYPE type;
    int port;
    int bits;
    bool driven;
    // Why, as the message gives it.
    const char* reason;
};

// An output of a dedicated wire that the back end follows to one atom: it may drive one
// input of the listed kinds (`trigger` INVALID), or, once it drives an atom of the trigger
// kind, nothing else at all.
struct DNC_FANOUT_RULE {
    CDB_ATOM_BASIC_TYPE type;
    unsigned families;
    DNC_PORTS ports;
    DNC_END trigger;
    DNC_END loads[3];
    // Why, as the message gives it.
    const char* reason;
};

// A dedicated wire of a transceiver channel: where the input is connected, the output of
// that kind drives it, and the output drives no second such input, as the back end
// clusters a channel by following each wire to one atom.
struct DNC_WIRE {
    CDB_ATOM_BASIC_TYPE from;
    int output;
    CDB_ATOM_BASIC_TYPE to;
    int input;
};

// The control-plane bonding of a kind of PCS: a bonded one (its consumption not 0) lists
// every bonding terminal, connected or not, and is chained to others of its kind through
// them; a master's (1) group, itself and the PCS chained to it, drives each bonding input
// somewhere, as the back end rewires the chain in placement order from what it finds.
struct DNC_BONDING_RULE {
    CDB_ATOM_BASIC_TYPE type;
    CGA_ENUM_DATA_ENUM consumption;
    int inputs[16];
    // The output of the neighbour that drives each of `inputs`: the back end chains each
    // bonding signal through one output.
    int sources[16];
    int outputs[8];
    // The output that chains a group upwards, to the first bonding input of the next PCS,
    // and the one downwards.
    int up_output;
    int up_input;
    int down_output;
    int down_input;
};

// An enumeration parameter that decides what the atom is, where the atom's connections
// show that its creation value cannot be meant: the value must be one of `values`, or
// with `forbidden`, none of them.
struct DNC_PARAMETER_RULE {
    CDB_ATOM_BASIC_TYPE type;
    // The atoms with one of these inputs connected or outputs driving an atom.
    DNC_PORTS inputs;
    DNC_PORTS outputs;
    CGA_ENUM_DATA_ENUM key;
    int values[3];
    int num_values;
    bool forbidden;
    // What the parameter is, what a file that leaves it out gets, and what the file must
    // say instead.
    const char* meaning;
    const char* left_out;
    const char* hint;
};

// The loads of a reference-clock pin's input buffer that the back end reaches through the
// pin's divider, which it inserts unless the pin has one in use (enum 62 of 1).
struct DNC_DIVIDED_LOAD {
    CDB_ATOM_BASIC_TYPE type;
    int first;
    int last;
};

constexpr int DNC_DIVIDER_REFCLK_IN = 3255;

// The instance-name fragment by which the back end knows the RAM slices of a transceiver
// reconfiguration controller's channel map; the slices below one instance of it are one
// map, whose memory file holds words of 32 bits.
constexpr const char* DNC_CHANNEL_MAP_RAM = "tk_xrbasic_lif:lif|";
constexpr int DNC_CHANNEL_MAP_WIDTH = 32;

// The tables, in design_netlist_rules.cpp.
extern const std::span<const DNC_PAIR_RULE> s_pair_rules;
extern const std::span<const DNC_LANE_RULE> s_lane_rules;
extern const std::span<const DNC_ONE_NEIGHBOUR> s_one_neighbours;
extern const std::span<const DNC_LISTED_OUTPUT> s_listed_outputs;
extern const std::span<const DNC_VCC_INPUT> s_vcc_inputs;
extern const std::span<const DNC_FANOUT_RULE> s_fanout_rules;
extern const std::span<const DNC_WIRE> s_wires;
extern const std::span<const DNC_WIRE> s_receiver_cdr_wires;
extern const std::span<const DNC_BONDING_RULE> s_bonding_rules;
extern const std::span<const DNC_PARAMETER_RULE> s_parameter_rules;
extern const std::span<const DNC_DIVIDED_LOAD> s_divided_loads;
