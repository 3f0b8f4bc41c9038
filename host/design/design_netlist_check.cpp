#include "host/design/design_netlist_check.h"

#include <cstring>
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
#include "host/gen/gen.h"

namespace {

// Ports of one atom: up to three ranges, an empty range ending the list.
struct DNC_RANGE {
    int first = 0;
    int last = 0;
};
using DNC_PORTS = DNC_RANGE[3];

// Every port a rule may name (none of them is port 0).
constexpr DNC_RANGE DNC_EVERY_PORT = {1, 1 << 20};

// The other end of a pair: an atom of a basic type, in the given FIFO mode where the type
// serves several parts, through one port (0: any). An end of type INVALID ends a list.
struct DNC_END {
    CDB_ATOM_BASIC_TYPE type = CDB_ATOM_BASIC_INVALID;
    int port = 0;
    int fifo_mode = -1;
};

// One way of meeting a rule: through the atom's inputs (driven by one of the ends) or its
// outputs (driving one of them), on one of the ports.
struct DNC_LINK {
    bool input = false;
    DNC_PORTS ports = {};
    DNC_END ends[3] = {};
    // The end must be another atom: a clock generation block's own bonding loop is no clock.
    bool other_atom = false;
    // Only this bit of the ports (-1: any), where the bits of one port differ in role.
    int bit = -1;
};

enum DNC_TEST {
    DNC_ALWAYS,
    DNC_BOOL_ON,
    DNC_BOOL_OFF,
    DNC_ENUM_IN,  // the enumeration parameter `key` between `value` and `last`
    DNC_INPUT_CONNECTED,
    DNC_OUTPUT_USED,
};

struct DNC_CONDITION {
    DNC_TEST test = DNC_ALWAYS;
    int key = 0;
    int value = 0;
    int last = 0;
};

// An atom of `type` for which the conditions hold must meet one of the links. `family`
// narrows the rule to one family (INVALID: every family).
struct DNC_PAIR_RULE {
    CDB_ATOM_BASIC_TYPE type;
    DEV_FAMILY_ENUM family;
    DNC_CONDITION when[2];
    // The conditions as the message states them; empty when there are none.
    const char* when_text;
    DNC_LINK links[3];
};

constexpr CDB_ATOM_BASIC_TYPE DNC_ANY_ATOM = static_cast<CDB_ATOM_BASIC_TYPE>(-1);
constexpr DEV_FAMILY_ENUM DNC_ALL = DEV_FAMILY_INVALID;
constexpr DNC_CONDITION DNC_UNCONDITIONAL = {DNC_ALWAYS, 0, 0, 0};

constexpr bool DNC_IN = true;
constexpr bool DNC_OUT = false;

// The pairs and chains every synthesized netlist has, whose one end the back end looks
// for from the other.
const DNC_PAIR_RULE s_pair_rules[] = {
    // Pins, buffers and on-chip termination.
    {CDB_ATOM_BASIC_IO_IBUF, DNC_ALL, {DNC_UNCONDITIONAL}, "", {{DNC_IN, {{9, 9}}, {{CDB_ATOM_BASIC_IO_PAD, 115}}}}},
    {CDB_ATOM_BASIC_IO_OBUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{113, 113}}, {{CDB_ATOM_BASIC_IO_PAD, 116}}}}},
    {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{113, 113}}, {{CDB_ATOM_BASIC_IO_OBUF, 8}}}}},
    {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{114, 114}}, {{CDB_ATOM_BASIC_IO_OBUF, 8}}}}},
    {CDB_ATOM_BASIC_TERMINATION,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3620, 3620}}, {{CDB_ATOM_BASIC_IO_IBUF, 113}}}}},
    {CDB_ATOM_BASIC_TERMINATION_LOGIC,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{5125, 5125}}, {{CDB_ATOM_BASIC_TERMINATION, 6102}}}}},
    {CDB_ATOM_BASIC_TERMINATION_LOGIC,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{6103, 6103}}, {{CDB_ATOM_BASIC_IO_OBUF, 3622}}}}},
    // PLLs and their outputs.
    {CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4967, 4968}}, {{CDB_ATOM_BASIC_FRACTIONAL_PLL, 4346}}}}},
    {CDB_ATOM_BASIC_PLL_DPA_OUTPUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4954, 4954}}, {{CDB_ATOM_BASIC_FRACTIONAL_PLL, 4346}}}}},
    {CDB_ATOM_BASIC_PLL_LVDS_OUTPUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3305, 3305}}, {{CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, 4423}}, false, 0}}},
    {CDB_ATOM_BASIC_PHY_CLKBUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{68, 68}}, {{CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, 4423}, {CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, 4355}}}}},
    // LVDS channels of Torvik: a PLL's LVDS clock, an external clock from a pin, or (soft-CDR)
    // the recovered clock to a clock buffer.
    {CDB_ATOM_BASIC_LVDS_TX,
     DNC_ALL,
     {{DNC_BOOL_OFF, CGA_BOOL_SERDES_EXTERNAL_CLOCK}},
     "without an external clock (bool 565)",
     {{DNC_IN, {{32, 32}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, 4355}}}}},
    {CDB_ATOM_BASIC_LVDS_TX,
     DNC_ALL,
     {{DNC_BOOL_ON, CGA_BOOL_SERDES_EXTERNAL_CLOCK}},
     "with an external clock (bool 565)",
     {{DNC_IN, {{32, 32}}, {{CDB_ATOM_BASIC_IO_IBUF, 113}}}}},
    {CDB_ATOM_BASIC_LVDS_RX,
     DNC_ALL,
     {{DNC_BOOL_ON, CGA_BOOL_SERDES_EXTERNAL_CLOCK}},
     "with an external clock (bool 565)",
     {{DNC_IN, {{32, 32}}, {{CDB_ATOM_BASIC_IO_IBUF, 113}}}}},
    {CDB_ATOM_BASIC_LVDS_RX,
     DNC_ALL,
     {{DNC_BOOL_OFF, CGA_BOOL_SERDES_EXTERNAL_CLOCK}, {DNC_BOOL_OFF, CGA_BOOL_SERDES_SOFT_CDR}},
     "without an external clock (bool 565) and without soft-CDR (bool 44)",
     {{DNC_IN, {{32, 32}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, 4355}}}}},
    {CDB_ATOM_BASIC_LVDS_RX,
     DNC_ALL,
     {{DNC_BOOL_OFF, CGA_BOOL_SERDES_EXTERNAL_CLOCK}, {DNC_BOOL_ON, CGA_BOOL_SERDES_SOFT_CDR}},
     "with soft-CDR (bool 44)",
     {{DNC_OUT, {{14, 14}}, {{CDB_ATOM_BASIC_CLKBUF, 68}}}}},
    {CDB_ATOM_BASIC_LVDS_RX,
     DNC_ALL,
     {{DNC_BOOL_ON, CGA_BOOL_SERDES_USE_DPA}, {DNC_BOOL_ON, CGA_BOOL_SERDES_SOFT_CDR}},
     "with DPA (bool 36) and soft-CDR (bool 44)",
     {{DNC_IN, {{226, 226}}, {{CDB_ATOM_BASIC_PLL_DPA_OUTPUT, 5941}}}}},
    // LVDS FIFOs and DPAs of Dralen and Mirtel.
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_ALL,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_DESER_MODE, CDB_A_RB_FIFO_MODE_DESER_MODE}},
     "in DESER mode (enum 3604 = 3)",
     {{DNC_IN, {{4866, 4866}}, {{CDB_ATOM_BASIC_IR_FIFO_USERDES, 5878, CDB_A_RB_FIFO_MODE_BSLIP_MODE}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_ALL,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_BSLIP_MODE, CDB_A_RB_FIFO_MODE_BSLIP_MODE}},
     "in BSLIP mode (enum 3604 = 2)",
     {{DNC_IN, {{4867, 4867}}, {{CDB_ATOM_BASIC_SERDES_DPA, 4599}, {CDB_ATOM_BASIC_IO_IBUF, 113}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_ALL,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_SER_MODE, CDB_A_RB_FIFO_MODE_SER_MODE}},
     "in SER mode (enum 3604 = 4)",
     {{DNC_OUT,
       {{5889, 5889}},
       {{CDB_ATOM_BASIC_SERDES_DPA, 3370}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, 9}, {CDB_ATOM_BASIC_IO_OBUF, 8}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DEV_FAMILY_MIRTEL,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_BSLIP_MODE, CDB_A_RB_FIFO_MODE_SER_MODE}},
     "in an LVDS mode (enum 3604 = 2, 3 or 4)",
     {{DNC_IN, {{4875, 4875}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, 4355}}}}},
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_ALL,
     {{DNC_OUTPUT_USED, 4599}},
     "that feeds a receiver's FIFO (output 4599)",
     {{DNC_IN, {{3371, 3371}}, {{CDB_ATOM_BASIC_IO_IBUF, 113}}}}},
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_ALL,
     {{DNC_OUTPUT_USED, 4603}},
     "that drives a transmitter's pin (output 4603)",
     {{DNC_IN, {{3370, 3370}}, {{CDB_ATOM_BASIC_IR_FIFO_USERDES, 5889, CDB_A_RB_FIFO_MODE_SER_MODE}}}}},
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_ALL,
     {{DNC_INPUT_CONNECTED, 3370}},
     "fed by a SER FIFO (input 3370)",
     {{DNC_OUT, {{4603, 4603}}, {{CDB_ATOM_BASIC_IO_OBUF, 8}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, 9}}}}},
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_ALL,
     {{DNC_BOOL_ON, CGA_BOOL_SERDES_SOFT_CDR}},
     "with soft-CDR (bool 44)",
     {{DNC_OUT, {{4604, 4604}}, {{CDB_ATOM_BASIC_CLKBUF, 68}}}}},
    // Memory interfaces.
    // A clock phase select takes its kind from its leveling delay chain when its own
    // physical clock source leaves it open, and an address/command one its clock.
    {CDB_ATOM_BASIC_CLK_PHASE_SELECT,
     DNC_ALL,
     {{DNC_ENUM_IN, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_OPEN, CDB_PHYSICAL_CLOCK_SOURCE_OPEN}},
     "with an open physical clock source (enum 134 = 13)",
     {{DNC_IN, {{3075, 3075}}, {{CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, 383}}}}},
    {CDB_ATOM_BASIC_CLK_PHASE_SELECT,
     DNC_ALL,
     {{DNC_ENUM_IN, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD,
       CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD}},
     "for address and command (enum 134 = 5)",
     {{DNC_IN, {{3075, 3075}}, {{CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, 383}}}}},
    {CDB_ATOM_BASIC_DQS_DELAY_CHAIN,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{555, 555}}, {{CDB_ATOM_BASIC_IO_IBUF, 113}}}}},
    {CDB_ATOM_BASIC_DELAY_CHAIN, DNC_ALL, {DNC_UNCONDITIONAL}, "", {{DNC_IN, {{268, 268}}, {{DNC_ANY_ATOM, 0}}}}},
    {CDB_ATOM_BASIC_DDIO_IN,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{18, 18}}, {{CDB_ATOM_BASIC_IO_IBUF, 113}, {CDB_ATOM_BASIC_DELAY_CHAIN, 2}}}}},
    {CDB_ATOM_BASIC_DDIO_OUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT,
       {{2, 2}},
       {{CDB_ATOM_BASIC_IO_OBUF, 0}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, 0}, {CDB_ATOM_BASIC_DELAY_CHAIN, 0}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_ALL,
     {{DNC_INPUT_CONNECTED, 4871}},
     "read by an LFIFO (input 4871)",
     {{DNC_IN,
       {{31, 31}},
       {{CDB_ATOM_BASIC_DDIO_IN, 0}, {CDB_ATOM_BASIC_HALF_RATE_INPUT, 0}, {CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, 0}}}}},
    // Transceivers: the pins, the PMA chain, its clocks and the PCS on each side.
    {CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3255, 3255}}, {{CDB_ATOM_BASIC_IO_IBUF, 113}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_RX_BUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4459, 4459}}, {{CDB_ATOM_BASIC_IO_IBUF, 113}}}}},
    {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{4509, 4509}}, {{CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, 3150}}}}},
    {CDB_ATOM_BASIC_HSSI_CHANNEL_PLL,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3150, 3150}}, {{CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, 4509}}}}},
    {CDB_ATOM_BASIC_HSSI_CHANNEL_PLL,
     DNC_ALL,
     {{DNC_OUTPUT_USED, 4266}},
     "that clocks a deserializer (output 4266)",
     {{DNC_IN, {{2891, 2891}}, {{CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, 5535}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_RX_DESER,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3073, 3073}}, {{CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, 4266}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_RX_DESER,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{4194, 4194}}, {{CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, 4802}}}}},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4802, 4802}}, {{CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, 4194}}}}},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT,
       {DNC_EVERY_PORT},
       {{CDB_ATOM_BASIC_HSSI_8G_RX_PCS, 0}, {CDB_ATOM_BASIC_HSSI_10G_RX_PCS, 0}, {CDB_ATOM_BASIC_HSSI_GEN3_RX_PCS, 0}}},
      {DNC_OUT, {DNC_EVERY_PORT}, {{CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, 0}}}}},
    {CDB_ATOM_BASIC_HSSI_8G_RX_PCS,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4459, 4459}}, {{CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, 5818}}}}},
    {CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT,
       {DNC_EVERY_PORT},
       {{CDB_ATOM_BASIC_HSSI_8G_TX_PCS, 0}, {CDB_ATOM_BASIC_HSSI_10G_TX_PCS, 0}, {CDB_ATOM_BASIC_HSSI_GEN3_TX_PCS, 0}}},
      {DNC_OUT, {DNC_EVERY_PORT}, {{CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, 0}}}}},
    {CDB_ATOM_BASIC_HSSI_8G_TX_PCS,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{5535, 5535}}, {{CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, 4811}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_SER,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3071, 3071}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, 4190}}}}},
    // The fitter's dummy serializer of a bonded group carries no data and drives no pin.
    {CDB_ATOM_BASIC_HSSI_PMA_TX_SER,
     DNC_ALL,
     {{DNC_INPUT_CONNECTED, 4459}},
     "with data (input 4459)",
     {{DNC_OUT, {{5535, 5535}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, 4459}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_BUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4459, 4459}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_SER, 5535}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_BUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{5535, 5535}}, {{CDB_ATOM_BASIC_IO_OBUF, 8}}}}},
    // A clock generation block takes an x1 clock from a transmit PLL or a bonded clock
    // from another block.
    {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3150, 3150}, {4767, 4771}, {5978, 5979}}, {{DNC_ANY_ATOM, 0}}},
      {DNC_IN, {{4773, 4796}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, 5800}}, true}}},
};

// A PCI Express hard IP runs as many receive lanes (inputs from receive PLD-PCS
// interfaces) as transmit lanes (outputs to transmit ones), lane by lane.
struct DNC_LANE_RULE {
    CDB_ATOM_BASIC_TYPE type;
    int rx_first_input;
    DNC_END rx_end;
    int tx_first_output;
    DNC_END tx_end;
    int lanes;
};

const DNC_LANE_RULE s_lane_rules[] = {
    {CDB_ATOM_BASIC_HSSI_HD_BXLPE2_HIP_TOP,
     4141,
     {CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, 5827},
     5264,
     {CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, 4851},
     8},
    {CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP,
     4141,
     {CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, 5827},
     5264,
     {CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, 4851},
     8},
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

const DNC_PARAMETER_RULE s_parameter_rules[] = {
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     {{4866, 4867}, {4869, 4869}, {4874, 4875}},
     {{5878, 5889}},
     CGA_ENUM_A_RB_FIFO_MODE,
     {CDB_A_RB_FIFO_MODE_BSLIP_MODE, CDB_A_RB_FIFO_MODE_DESER_MODE, CDB_A_RB_FIFO_MODE_SER_MODE},
     3,
     false,
     "the FIFO mode",
     "0 (no LVDS FIFO)",
     "an LVDS FIFO gives its mode: 2 (BSLIP), 3 (DESER) or 4 (SER)"},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB,
     {{4767, 4771}, {5978, 5979}},
     {},
     CGA_ENUM_X1_CLOCK_SOURCE_SEL,
     {CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNUSED},
     1,
     true,
     "the x1 clock source selection",
     "10 (no x1 clock)",
     "a block with an x1 clock gives the selection of the input that clock uses"},
};

// The instance-name fragment by which the back end knows the RAM slices of a transceiver
// reconfiguration controller's channel map; the slices below one instance of it are one
// map, whose memory file holds words of 32 bits.
constexpr const char* DNC_CHANNEL_MAP_RAM = "tk_xrbasic_lif:lif|";
constexpr int DNC_CHANNEL_MAP_WIDTH = 32;

bool dnc_in_ranges(const DNC_PORTS& ports, int port) {
    for (const DNC_RANGE& range : ports) {
        if (range.first != 0 && port >= range.first && port <= range.last) return true;
    }
    return false;
}

bool dnc_in_link(const DNC_LINK& link, int port, int bit) {
    return dnc_in_ranges(link.ports, port) && (link.bit < 0 || link.bit == bit);
}

bool dnc_ranges_empty(const DNC_PORTS& ports) { return ports[0].first == 0; }

std::string dnc_describe_ranges(const DNC_PORTS& ports, const char* side) {
    if (ports[0].first == DNC_EVERY_PORT.first && ports[0].last == DNC_EVERY_PORT.last)
        return std::string("one of its ") + side + "s";
    std::vector<std::string> items;
    for (const DNC_RANGE& range : ports) {
        if (range.first == 0) break;
        if (range.last > range.first + 1) {
            items.push_back(stl_sprintf("%d to %d", range.first, range.last));
            continue;
        }
        for (int port = range.first; port <= range.last; ++port) items.push_back(std::to_string(port));
    }
    std::string text = side;
    for (size_t i = 0; i < items.size(); ++i) {
        text += i == 0 ? " " : i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

class DNC_CHECKER {
public:
    DNC_CHECKER(const DESIGN& design, DESIGN_NETLIST_FAULT* fault) : m_design(design), m_fault(fault) {}

    bool check_atom(const CDB_ATOM_NODE* atom);

private:
    bool fail(const CDB_ATOM_NODE* atom, const std::string& field, const std::string& message);
    std::string type_name(const CDB_ATOM_NODE* atom) const;
    std::string type_name(CDB_ATOM_BASIC_TYPE type) const;
    std::string atom_text(const CDB_ATOM_NODE* atom) const;
    std::string end_text(const DNC_END& end, const char* side) const;
    bool matches(const DNC_END& end, const CDB_ATOM_NODE* other, int other_port) const;
    bool holds(const CDB_ATOM_NODE* atom, const DNC_CONDITION& condition) const;
    bool link_holds(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const;
    std::string link_text(const DNC_LINK& link) const;
    // What the atom has instead, on the ports of the rule's first link.
    std::string found_text(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const;
    bool check_pairs(const CDB_ATOM_NODE* atom);
    bool check_lanes(const CDB_ATOM_NODE* atom);
    bool check_parameters(const CDB_ATOM_NODE* atom);
    bool uses_any(const CDB_ATOM_NODE* atom, const DNC_PARAMETER_RULE& rule, std::string* used) const;
    // The slices of one channel map name one memory file and, with one, are as wide as its words.
    bool check_channel_map(const CDB_ATOM_NODE* atom);

    const DESIGN& m_design;
    DESIGN_NETLIST_FAULT* m_fault;
    // The first slice of each channel map met, by the map's instance path.
    std::map<std::string, const CDB_ATOM_NODE*> m_first_map_slices;
};

bool DNC_CHECKER::fail(const CDB_ATOM_NODE* atom, const std::string& field, const std::string& message) {
    m_fault->atom_id = atom->get_id();
    m_fault->field = field;
    m_fault->message = message;
    return false;
}

std::string DNC_CHECKER::type_name(const CDB_ATOM_NODE* atom) const {
    return WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_design.get_family());
}

std::string DNC_CHECKER::type_name(CDB_ATOM_BASIC_TYPE type) const {
    const CDB_ATOM_TYPE atom_type = cdb_get_atom_type(m_design.get_family(), type, false);
    if (atom_type == CDB_ATOM_INVALID_ENUM) return "";
    const char* name = WYS_INFO::get_wysiwyg_string_name(cdb_get_wys_type(atom_type), m_design.get_family());
    return name != nullptr ? name : "";
}

std::string DNC_CHECKER::atom_text(const CDB_ATOM_NODE* atom) const {
    return stl_sprintf("'%s' (atoms[%u]), a %s", atom->get_string_hpath(), atom->get_id(), type_name(atom).c_str());
}

std::string DNC_CHECKER::end_text(const DNC_END& end, const char* side) const {
    if (end.type == DNC_ANY_ATOM) return "an atom";
    const std::string name = type_name(end.type);
    // A kind the family lacks.
    if (name.empty()) return "";
    std::string text;
    if (end.port != 0) text = stl_sprintf("%s %d of ", side, end.port);
    text += "a " + name;
    if (end.fifo_mode >= 0) text += stl_sprintf(" in mode %d (enum %d)", end.fifo_mode, CGA_ENUM_A_RB_FIFO_MODE);
    return text;
}

bool DNC_CHECKER::matches(const DNC_END& end, const CDB_ATOM_NODE* other, int other_port) const {
    if (end.type == DNC_ANY_ATOM) return true;
    if (other->get_basic_type() != end.type || (end.port != 0 && end.port != other_port)) return false;
    if (end.fifo_mode < 0) return true;
    int mode = 0;
    return cga_current_interface()->get_enum_data(other, CGA_ENUM_A_RB_FIFO_MODE, &mode) && mode == end.fifo_mode;
}

bool DNC_CHECKER::holds(const CDB_ATOM_NODE* atom, const DNC_CONDITION& condition) const {
    const CGA_INTERFACE* cga = cga_current_interface();
    switch (condition.test) {
        case DNC_ALWAYS:
            return true;
        case DNC_BOOL_ON:
        case DNC_BOOL_OFF: {
            bool value = false;
            cga->get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(condition.key), &value);
            return value == (condition.test == DNC_BOOL_ON);
        }
        case DNC_ENUM_IN: {
            int value = 0;
            return cga->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(condition.key), &value) &&
                   value >= condition.value && value <= condition.last;
        }
        case DNC_INPUT_CONNECTED:
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms())
                if (iterm->get_port_type() == condition.key && cdb_is_connected(iterm)) return true;
            return false;
        case DNC_OUTPUT_USED:
            for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms())
                if (oterm->get_port_type() == condition.key && cdb_is_connected(oterm)) return true;
            return false;
    }
    return false;
}

bool DNC_CHECKER::link_holds(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const {
    if (link.input) {
        for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            if (!dnc_in_link(link, iterm->get_port_type(), iterm->get_literal_index()) || !cdb_is_connected(iterm))
                continue;
            const CDB_ATOM_OTERM* source = iterm->get_source();
            const CDB_ATOM_NODE* other = source->get_my_node();
            if (link.other_atom && other == atom) continue;
            for (const DNC_END& end : link.ends) {
                if (end.type == CDB_ATOM_BASIC_INVALID) break;
                if (matches(end, other, source->get_port_type())) return true;
            }
        }
        return false;
    }
    for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
        if (!dnc_in_link(link, oterm->get_port_type(), oterm->get_literal_index())) continue;
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
             fanout = fanout->get_next_fanout()) {
            const CDB_ATOM_NODE* other = fanout->get_my_node();
            if (link.other_atom && other == atom) continue;
            for (const DNC_END& end : link.ends) {
                if (end.type == CDB_ATOM_BASIC_INVALID) break;
                if (matches(end, other, fanout->get_port_type())) return true;
            }
        }
    }
    return false;
}

std::string DNC_CHECKER::link_text(const DNC_LINK& link) const {
    std::string text = dnc_describe_ranges(link.ports, link.input ? "input" : "output");
    if (link.bit >= 0) text += stl_sprintf(" bit %d", link.bit);
    text += link.input ? " must be driven by " : " must drive ";
    std::string ends;
    int count = 0;
    for (const DNC_END& end : link.ends) {
        if (end.type == CDB_ATOM_BASIC_INVALID) break;
        const std::string one = end_text(end, link.input ? "output" : "input");
        if (one.empty()) continue;
        if (count++ > 0) ends += " or ";
        ends += one;
    }
    if (link.other_atom) ends += " other than itself";
    return text + ends;
}

std::string DNC_CHECKER::found_text(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const {
    if (link.input) {
        for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            if (!dnc_in_link(link, iterm->get_port_type(), iterm->get_literal_index()) || !cdb_is_connected(iterm))
                continue;
            const CDB_ATOM_OTERM* source = iterm->get_source();
            if (link.other_atom && source->get_my_node() == atom) continue;
            return stl_sprintf("input %d is driven by output %d of ", iterm->get_port_type(), source->get_port_type()) +
                   atom_text(source->get_my_node());
        }
        return "it is not connected";
    }
    for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
        if (!dnc_in_link(link, oterm->get_port_type(), oterm->get_literal_index())) continue;
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
             fanout = fanout->get_next_fanout()) {
            if (link.other_atom && fanout->get_my_node() == atom) continue;
            return stl_sprintf("output %d drives input %d of ", oterm->get_port_type(), fanout->get_port_type()) +
                   atom_text(fanout->get_my_node());
        }
    }
    return "it drives nothing";
}

bool DNC_CHECKER::check_pairs(const CDB_ATOM_NODE* atom) {
    for (const DNC_PAIR_RULE& rule : s_pair_rules) {
        if (atom->get_basic_type() != rule.type || (rule.family != DNC_ALL && rule.family != m_design.get_family()))
            continue;
        if (!holds(atom, rule.when[0]) || !holds(atom, rule.when[1])) continue;
        bool met = false;
        std::string needs;
        for (const DNC_LINK& link : rule.links) {
            if (dnc_ranges_empty(link.ports)) break;
            met = met || link_holds(atom, link);
            needs += needs.empty() ? link_text(link) : ", or " + link_text(link);
        }
        if (met) continue;
        std::string message = type_name(atom);
        if (*rule.when_text != '\0') message += std::string(" ") + rule.when_text;
        message += ": " + needs + "; " + found_text(atom, rule.links[0]);
        return fail(atom, rule.links[0].input ? "inputs" : "outputs", message);
    }
    return true;
}

bool DNC_CHECKER::check_lanes(const CDB_ATOM_NODE* atom) {
    for (const DNC_LANE_RULE& rule : s_lane_rules) {
        if (atom->get_basic_type() != rule.type) continue;
        for (int lane = 0; lane < rule.lanes; ++lane) {
            const DNC_LINK rx = {DNC_IN, {{rule.rx_first_input + lane, rule.rx_first_input + lane}}, {rule.rx_end}};
            const DNC_LINK tx = {DNC_OUT, {{rule.tx_first_output + lane, rule.tx_first_output + lane}}, {rule.tx_end}};
            const bool has_rx = link_holds(atom, rx);
            const bool has_tx = link_holds(atom, tx);
            if (has_rx == has_tx) continue;
            const DNC_LINK& missing = has_rx ? tx : rx;
            return fail(atom, missing.input ? "inputs" : "outputs",
                        stl_sprintf("%s lane %d has a %s but no %s: ", type_name(atom).c_str(), lane,
                                    has_rx ? "receiver" : "transmitter", has_rx ? "transmitter" : "receiver") +
                            link_text(missing) + "; " + found_text(atom, missing));
        }
    }
    return true;
}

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

bool DNC_CHECKER::check_parameters(const CDB_ATOM_NODE* atom) {
    for (const DNC_PARAMETER_RULE& rule : s_parameter_rules) {
        std::string used;
        if (atom->get_basic_type() != rule.type || !uses_any(atom, rule, &used)) continue;
        int value = 0;
        const bool present = cga_current_interface()->get_enum_data(atom, rule.key, &value);
        bool listed = false;
        for (int i = 0; i < rule.num_values; ++i) listed = listed || rule.values[i] == value;
        if (present && listed != rule.forbidden) continue;
        return fail(atom, stl_sprintf("parameters.enum.%d", rule.key),
                    stl_sprintf("%s enum %d, %s, is ", type_name(atom).c_str(), rule.key, rule.meaning) +
                        (present ? std::to_string(value) : std::string("missing")) + used +
                        "; a file that leaves it out gets " + rule.left_out + ", but " + rule.hint);
    }
    return true;
}

bool DNC_CHECKER::check_channel_map(const CDB_ATOM_NODE* atom) {
    if (atom->get_basic_type() != CDB_ATOM_BASIC_RAM) return true;
    const std::string name = atom->get_string_hpath();
    const size_t found = name.find(DNC_CHANNEL_MAP_RAM);
    if (found == std::string::npos) return true;
    const CDB_ATOM_NODE*& first = m_first_map_slices[name.substr(0, found + std::strlen(DNC_CHANNEL_MAP_RAM))];
    if (first == nullptr) first = atom;
    const CGA_INTERFACE* cga = cga_current_interface();
    std::string file;
    std::string first_file;
    cga->get_string_data(atom, CGA_STRING_MEM_INIT_FILE, &file);
    cga->get_string_data(first, CGA_STRING_MEM_INIT_FILE, &first_file);
    const auto named = [](const std::string& text) { return text.empty() ? std::string("none") : "\"" + text + "\""; };
    if (file != first_file) {
        return fail(atom, stl_sprintf("parameters.string.%d", CGA_STRING_MEM_INIT_FILE),
                    stl_sprintf("%s string %d, the memory-initialisation file, is %s, but ", type_name(atom).c_str(),
                                CGA_STRING_MEM_INIT_FILE, named(file).c_str()) +
                        atom_text(first) + " of the same channel map names " + named(first_file) +
                        ": the slices of a transceiver reconfiguration channel map name one memory file");
    }
    int width = 0;
    const bool has_width = cga->get_int_data(atom, CGA_INT_RAM_LOGICAL_WIDTH, &width);
    if (file.empty() || (has_width && width == DNC_CHANNEL_MAP_WIDTH)) return true;
    return fail(atom, stl_sprintf("parameters.int.%d", CGA_INT_RAM_LOGICAL_WIDTH),
                stl_sprintf("%s int %d, the logical width, is %s: a transceiver reconfiguration channel map with a "
                            "memory file is %d bits wide in every slice",
                            type_name(atom).c_str(), CGA_INT_RAM_LOGICAL_WIDTH,
                            has_width ? std::to_string(width).c_str() : "missing", DNC_CHANNEL_MAP_WIDTH));
}

bool DNC_CHECKER::check_atom(const CDB_ATOM_NODE* atom) {
    return check_parameters(atom) && check_channel_map(atom) && check_pairs(atom) && check_lanes(atom);
}

}  // namespace

bool design_check_netlist(const DESIGN& design, DESIGN_NETLIST_FAULT* fault) {
    DNC_CHECKER checker(design, fault);
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        if (!checker.check_atom(*it)) return false;
    }
    return true;
}
