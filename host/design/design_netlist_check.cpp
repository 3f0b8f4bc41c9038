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
#include "host/gen/gen.h"

namespace {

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

bool dnc_is_input(DNC_SIDE side) { return side == DNC_IN || side == DNC_ONLY_FROM || side == DNC_NOT_FROM; }
bool dnc_is_only(DNC_SIDE side) { return side == DNC_ONLY_FROM || side == DNC_ONLY_TO || side == DNC_NOT_FROM; }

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

bool dnc_holds_for(unsigned families, DEV_FAMILY_ENUM family) {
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


// The pairs and chains every synthesized netlist has, whose one end the back end looks
// for from the other.
const DNC_PAIR_RULE s_pair_rules[] = {
    // Pins, buffers and on-chip termination.
    {CDB_ATOM_BASIC_IO_IBUF, DNC_ALL, {DNC_UNCONDITIONAL}, "", {{DNC_IN, {{9, 9}}, {{CDB_ATOM_BASIC_IO_PAD, {115}}}}}},
    {CDB_ATOM_BASIC_IO_OBUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{113, 113}}, {{CDB_ATOM_BASIC_IO_PAD, {116}}}}}},
    // Nothing but its own buffers reaches a pin.
    {CDB_ATOM_BASIC_IO_PAD,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{116, 116}}, {{CDB_ATOM_BASIC_IO_OBUF, {113, 114}}}}}},
    {CDB_ATOM_BASIC_IO_PAD,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO, {{115, 115}}, {{CDB_ATOM_BASIC_IO_IBUF, {9, 10}}}}}},
    {CDB_ATOM_BASIC_IO_IBUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{10, 10}}, {{CDB_ATOM_BASIC_IO_PAD, {115}}}}}},
    {CDB_ATOM_BASIC_IO_OBUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO, {{113, 114}}, {{CDB_ATOM_BASIC_IO_PAD, {116}}}}}},
    {CDB_ATOM_BASIC_IO_OBUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{3622, 3622}}, {{CDB_ATOM_BASIC_TERMINATION_LOGIC, {6103}}}}}},
    {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{113, 113}}, {{CDB_ATOM_BASIC_IO_OBUF, {8}}}}}},
    {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{114, 114}}, {{CDB_ATOM_BASIC_IO_OBUF, {8}}}}}},
    {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO, {{113, 114}}, {{CDB_ATOM_BASIC_IO_OBUF, {8}}}}}},
    {CDB_ATOM_BASIC_TERMINATION,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3620, 3620}}, {{CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    {CDB_ATOM_BASIC_TERMINATION_LOGIC,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{5125, 5125}}, {{CDB_ATOM_BASIC_TERMINATION, {6102}}}}}},
    {CDB_ATOM_BASIC_TERMINATION_LOGIC,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{6103, 6103}}, {{CDB_ATOM_BASIC_IO_OBUF, {3622}}}}}},
    {CDB_ATOM_BASIC_TERMINATION_LOGIC,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO, {{6103, 6103}}, {{CDB_ATOM_BASIC_IO_OBUF, {3622}}}}}},
    // PLLs and their outputs.
    {CDB_ATOM_BASIC_PLL_DLL_OUTPUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{68, 68}}, {{CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, {4423}}}}}},
    // Mirtel's counters take the phases of the first PLL of their pair only.
    // The back end follows the first phase (bit 0) to the PLL.
    {CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER,
     DNC_TK | DNC_DR,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4967, 4968}}, {{CDB_ATOM_BASIC_FRACTIONAL_PLL, {4346}}}, false, 0}}},
    {CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER,
     DNC_MT,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4967, 4967}}, {{CDB_ATOM_BASIC_FRACTIONAL_PLL, {4346}}}, false, 0}}},
    {CDB_ATOM_BASIC_PLL_DPA_OUTPUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4954, 4954}}, {{CDB_ATOM_BASIC_FRACTIONAL_PLL, {4346}}}}}},
    {CDB_ATOM_BASIC_PLL_LVDS_OUTPUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3305, 3305}}, {{CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, {4423}}}, false, 0}}},
    // A PHY clock buffer passes on a counter's clock on Torvik and a PLL LVDS output's
    // clocks on Dralen and Mirtel.
    {CDB_ATOM_BASIC_PHY_CLKBUF,
     DNC_TK,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{68, 68}}, {{CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, {4423}}}}}},
    {CDB_ATOM_BASIC_PHY_CLKBUF,
     DNC_TK,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{68, 68}}, {{CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, {4423}}}}}},
    {CDB_ATOM_BASIC_PHY_CLKBUF,
     DNC_DR_MT,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{68, 68}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, {4355, 4375}}}}}},
    {CDB_ATOM_BASIC_PHY_CLKBUF,
     DNC_DR_MT,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{68, 68}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, {4355, 4375}}}}}},
    // LVDS channels of Torvik: a PLL's LVDS clock, an external clock from a pin, or (soft-CDR)
    // the recovered clock to a clock buffer.
    {CDB_ATOM_BASIC_LVDS_TX,
     DNC_ALL,
     {{DNC_BOOL_OFF, CGA_BOOL_SERDES_EXTERNAL_CLOCK}},
     "without an external clock (bool 565)",
     {{DNC_IN, {{32, 32}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, {4355}}}}}},
    {CDB_ATOM_BASIC_LVDS_TX,
     DNC_ALL,
     {{DNC_BOOL_ON, CGA_BOOL_SERDES_EXTERNAL_CLOCK}},
     "with an external clock (bool 565)",
     {{DNC_IN, {{32, 32}}, {{CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    {CDB_ATOM_BASIC_LVDS_RX,
     DNC_ALL,
     {{DNC_BOOL_ON, CGA_BOOL_SERDES_EXTERNAL_CLOCK}},
     "with an external clock (bool 565)",
     {{DNC_IN, {{32, 32}}, {{CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    {CDB_ATOM_BASIC_LVDS_RX,
     DNC_ALL,
     {{DNC_BOOL_OFF, CGA_BOOL_SERDES_EXTERNAL_CLOCK}, {DNC_BOOL_OFF, CGA_BOOL_SERDES_SOFT_CDR}},
     "without an external clock (bool 565) and without soft-CDR (bool 44)",
     {{DNC_IN, {{32, 32}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, {4355}}}}}},
    {CDB_ATOM_BASIC_LVDS_RX,
     DNC_ALL,
     {{DNC_BOOL_OFF, CGA_BOOL_SERDES_EXTERNAL_CLOCK}, {DNC_BOOL_ON, CGA_BOOL_SERDES_SOFT_CDR}},
     "with soft-CDR (bool 44)",
     {{DNC_OUT, {{14, 14}}, {{CDB_ATOM_BASIC_CLKBUF, {68}}}}}},
    {CDB_ATOM_BASIC_LVDS_RX,
     DNC_ALL,
     {{DNC_BOOL_ON, CGA_BOOL_SERDES_USE_DPA}, {DNC_BOOL_ON, CGA_BOOL_SERDES_SOFT_CDR}},
     "with DPA (bool 36) and soft-CDR (bool 44)",
     {{DNC_IN, {{226, 226}}, {{CDB_ATOM_BASIC_PLL_DPA_OUTPUT, {5941}}}}}},
    // A transmitter's data goes to its pin's output buffer, which the back end places with it.
    {CDB_ATOM_BASIC_LVDS_TX,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{2, 2}}, {{CDB_ATOM_BASIC_IO_OBUF, {8}}}}}},
    {CDB_ATOM_BASIC_LVDS_TX,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO, {{2, 2}}, {{CDB_ATOM_BASIC_IO_OBUF, {8}}}}}},
    // Whatever clocks a channel, the back end takes it for a PLL's LVDS clock or a pin's.
    {CDB_ATOM_BASIC_LVDS_TX,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{32, 32}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, {4355}}, {CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    {CDB_ATOM_BASIC_LVDS_RX,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{32, 32}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, {4355}}, {CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    // LVDS FIFOs and DPAs of Dralen and Mirtel.
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_ALL,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_DESER_MODE, CDB_A_RB_FIFO_MODE_DESER_MODE}},
     "in DESER mode (enum 3604 = 3)",
     {{DNC_IN, {{4866, 4866}}, {{CDB_ATOM_BASIC_IR_FIFO_USERDES, {5878}, CDB_A_RB_FIFO_MODE_BSLIP_MODE}}}}},
    // Dralen's receivers reach their FIFOs through the DPA, its transmitters their pins'
    // output buffers (a pseudo-differential output takes the FIFO's data itself).
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_TK | DNC_MT,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_BSLIP_MODE, CDB_A_RB_FIFO_MODE_BSLIP_MODE}},
     "in BSLIP mode (enum 3604 = 2)",
     {{DNC_IN, {{4867, 4867}}, {{CDB_ATOM_BASIC_SERDES_DPA, {4599}}, {CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_DR,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_BSLIP_MODE, CDB_A_RB_FIFO_MODE_BSLIP_MODE}},
     "in BSLIP mode (enum 3604 = 2)",
     {{DNC_IN, {{4867, 4867}}, {{CDB_ATOM_BASIC_SERDES_DPA, {4599}}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_TK | DNC_MT,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_SER_MODE, CDB_A_RB_FIFO_MODE_SER_MODE}},
     "in SER mode (enum 3604 = 4)",
     {{DNC_OUT,
       {{5889, 5889}},
       {{CDB_ATOM_BASIC_SERDES_DPA, {3370}}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, {9}}, {CDB_ATOM_BASIC_IO_OBUF, {8}}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_DR,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_SER_MODE, CDB_A_RB_FIFO_MODE_SER_MODE}},
     "in SER mode (enum 3604 = 4)",
     {{DNC_OUT, {{5889, 5889}}, {{CDB_ATOM_BASIC_SERDES_DPA, {3370}}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, {9}}}}}},
    // The back end follows a SER FIFO's data to its pin's buffer, through the DPA where there is one.
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_TK | DNC_MT,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_SER_MODE, CDB_A_RB_FIFO_MODE_SER_MODE}},
     "in SER mode (enum 3604 = 4)",
     {{DNC_ONLY_TO,
       {{5889, 5889}},
       {{CDB_ATOM_BASIC_SERDES_DPA, {3370}}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, {9}}, {CDB_ATOM_BASIC_IO_OBUF, {8}}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_DR,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_SER_MODE, CDB_A_RB_FIFO_MODE_SER_MODE}},
     "in SER mode (enum 3604 = 4)",
     {{DNC_ONLY_TO, {{5889, 5889}}, {{CDB_ATOM_BASIC_SERDES_DPA, {3370}}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, {9}}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_MT,
     {{DNC_ENUM_IN, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_BSLIP_MODE, CDB_A_RB_FIFO_MODE_SER_MODE}},
     "in an LVDS mode (enum 3604 = 2, 3 or 4)",
     {{DNC_IN, {{4875, 4875}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, {4355}}}}}},
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_ALL,
     {{DNC_OUTPUT_USED, 4599}},
     "that feeds a receiver's FIFO (output 4599)",
     {{DNC_IN, {{3371, 3371}}, {{CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_ALL,
     {{DNC_OUTPUT_USED, 4603}},
     "that drives a transmitter's pin (output 4603)",
     {{DNC_IN, {{3370, 3370}}, {{CDB_ATOM_BASIC_IR_FIFO_USERDES, {5889}, CDB_A_RB_FIFO_MODE_SER_MODE}}}}},
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_ALL,
     {{DNC_INPUT_CONNECTED, 3370}},
     "fed by a SER FIFO (input 3370)",
     {{DNC_OUT, {{4603, 4603}}, {{CDB_ATOM_BASIC_IO_OBUF, {8}}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, {9}}}}}},
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO, {{4603, 4603}}, {{CDB_ATOM_BASIC_IO_OBUF, {8}}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, {9}}}}}},
    // A Dralen transmitter's DPA clocks its SER FIFO.
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_DR,
     {{DNC_INPUT_CONNECTED, 3370}},
     "fed by a SER FIFO (input 3370)",
     {{DNC_OUT, {{4601, 4601}}, {{CDB_ATOM_BASIC_IR_FIFO_USERDES, {4875}, CDB_A_RB_FIFO_MODE_SER_MODE}}}}},
    {CDB_ATOM_BASIC_SERDES_DPA,
     DNC_ALL,
     {{DNC_BOOL_ON, CGA_BOOL_SERDES_SOFT_CDR}},
     "with soft-CDR (bool 44)",
     {{DNC_OUT, {{4604, 4604}}, {{CDB_ATOM_BASIC_CLKBUF, {68}}}}}},
    // Memory interfaces.
    // A clock phase select takes its clock from a leveling delay chain, whatever its kind, on
    // the first bit of its phase input.
    {CDB_ATOM_BASIC_CLK_PHASE_SELECT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3075, 3075}}, {{CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, {383}}}, false, 0}}},
    // What a select's phase clocks; a duty-cycle adjustment only on Torvik.
    {CDB_ATOM_BASIC_CLK_PHASE_SELECT,
     DNC_TK,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO,
       {{383, 383}},
       {{CDB_ATOM_BASIC_DDIO_OUT, {}},
        {CDB_ATOM_BASIC_DDIO_IN, {}},
        {CDB_ATOM_BASIC_DDIO_OE, {}},
        {CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, {}},
        {CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, {}},
        {CDB_ATOM_BASIC_IO_CLOCK_DIVIDER, {}},
        {CDB_ATOM_BASIC_DQS_ENABLE_CTRL, {}},
        {CDB_ATOM_BASIC_READ_FIFO, {}},
        {CDB_ATOM_BASIC_FF, {}},
        {CDB_ATOM_BASIC_DUTY_CYCLE_ADJUSTMENT, {}}}}}},
    {CDB_ATOM_BASIC_CLK_PHASE_SELECT,
     DNC_DR_MT,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO,
       {{383, 383}},
       {{CDB_ATOM_BASIC_DDIO_OUT, {}},
        {CDB_ATOM_BASIC_DDIO_IN, {}},
        {CDB_ATOM_BASIC_DDIO_OE, {}},
        {CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, {}},
        {CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, {}},
        {CDB_ATOM_BASIC_IO_CLOCK_DIVIDER, {}},
        {CDB_ATOM_BASIC_DQS_ENABLE_CTRL, {}},
        {CDB_ATOM_BASIC_READ_FIFO, {}},
        {CDB_ATOM_BASIC_FF, {}}}}}},
    // The DLL sets the delay of the leveling chains; the hard PHY and controller take
    // their clocks from leveling chains.
    {CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{268, 268}}, {{CDB_ATOM_BASIC_DLL, {250}}}}}},
    // Mirtel models its PHY clock network: a leveling chain's clock comes through a PHY clock
    // buffer, not straight from the PLL's LVDS output.
    {CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN,
     DNC_MT,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_NOT_FROM, {{3075, 3075}}, {{CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, {}}}}}},
    {CDB_ATOM_BASIC_MEM_PHY,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{4949, 4951}}, {{CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, {383}}}}}},
    {CDB_ATOM_BASIC_HMC,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{4251, 4251}}, {{CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, {383}}}}}},
    // Every output of a hard PHY is a memory signal (data, strobe, mask, address or command)
    // that the device routes to the data inputs of DDIO outputs, and nowhere else.
    {CDB_ATOM_BASIC_MEM_PHY,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO, {DNC_EVERY_PORT}, {{CDB_ATOM_BASIC_DDIO_OUT, {547, 548}}}}}},
    // The LFIFO enables read FIFOs and nothing else.
    {CDB_ATOM_BASIC_LFIFO,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{4651, 4651}}, {{CDB_ATOM_BASIC_IR_FIFO_USERDES, {4871}}}}}},
    {CDB_ATOM_BASIC_LFIFO,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO, {{4651, 4651}}, {{CDB_ATOM_BASIC_IR_FIFO_USERDES, {4871}}}}}},
    {CDB_ATOM_BASIC_DQS_DELAY_CHAIN,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{555, 555}}, {{CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    // The delay setting starts at bit 0, which the back end reads.
    {CDB_ATOM_BASIC_DELAY_CHAIN,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{268, 268}}, {{DNC_ANY_ATOM, {}}}, false, 0}}},
    // The configuration outputs that set a delay chain's delay, by family.
    {CDB_ATOM_BASIC_DELAY_CHAIN,
     DNC_TK,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM,
       {{268, 268}},
       {{CDB_ATOM_BASIC_IO_CONFIG, {527, 528, 529, 4519, 4520, 4521}},
        {CDB_ATOM_BASIC_DQS_CONFIG, {535, 4613, 541, 4611, 542, 543}},
        {CDB_ATOM_BASIC_DQS_ENABLE_CTRL, {4658, 4659, 4660}}}}}},
    {CDB_ATOM_BASIC_DELAY_CHAIN,
     DNC_DR_MT,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM,
       {{268, 268}},
       {{CDB_ATOM_BASIC_IO_CONFIG, {527, 4647, 4648}}, {CDB_ATOM_BASIC_DQS_CONFIG, {535, 4591, 4593, 4594}}}}}},
    {CDB_ATOM_BASIC_DDIO_IN,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{18, 18}}, {{CDB_ATOM_BASIC_IO_IBUF, {113}}, {CDB_ATOM_BASIC_DELAY_CHAIN, {2}}}}}},
    {CDB_ATOM_BASIC_DDIO_OUT,
     DNC_ALL,
     {{DNC_BOOL_OFF, CGA_BOOL_HALF_RATE_MODE}},
     "at full rate (bool 270)",
     {{DNC_OUT,
       {{2, 2}},
       {{CDB_ATOM_BASIC_IO_OBUF, {}}, {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, {}}, {CDB_ATOM_BASIC_DELAY_CHAIN, {}}}}}},
    // A half-rate stage sits behind a full-rate output on its data inputs, or launches alone.
    {CDB_ATOM_BASIC_DDIO_OUT,
     DNC_ALL,
     {{DNC_BOOL_ON, CGA_BOOL_HALF_RATE_MODE}},
     "at half rate (bool 270)",
     {{DNC_OUT,
       {{2, 2}},
       {{CDB_ATOM_BASIC_IO_OBUF, {}},
        {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, {}},
        {CDB_ATOM_BASIC_DELAY_CHAIN, {}},
        {CDB_ATOM_BASIC_DDIO_OUT, {547, 548}}}}}},
    // The clock network reaches an I/O register's clock, not its data inputs or a read
    // FIFO's read enable.
    {CDB_ATOM_BASIC_DDIO_OUT,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_NOT_FROM, {{547, 548}}, {{CDB_ATOM_BASIC_CLKBUF, {}}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_NOT_FROM, {{4871, 4871}}, {{CDB_ATOM_BASIC_CLKBUF, {}}}}}},
    {CDB_ATOM_BASIC_IR_FIFO_USERDES,
     DNC_ALL,
     {{DNC_INPUT_CONNECTED, 4871}},
     "read by an LFIFO (input 4871)",
     {{DNC_IN,
       {{31, 31}},
       {{CDB_ATOM_BASIC_DDIO_IN, {}}, {CDB_ATOM_BASIC_HALF_RATE_INPUT, {}}, {CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, {}}}}}},
    // Transceivers: the pins, the PMA chain, its clocks and the PCS on each side.
    {CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3255, 3255}}, {{CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_RX_BUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4459, 4459}}, {{CDB_ATOM_BASIC_IO_IBUF, {113}}}}}},
    {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{4509, 4509}}, {{CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, {3150}}}}}},
    {CDB_ATOM_BASIC_HSSI_CHANNEL_PLL,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3150, 3150}}, {{CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, {4509}}}}}},
    {CDB_ATOM_BASIC_HSSI_CHANNEL_PLL,
     DNC_ALL,
     {{DNC_OUTPUT_USED, 4266}},
     "that clocks a deserializer (output 4266)",
     {{DNC_IN, {{2891, 2891}}, {{CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, {5535}}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_RX_DESER,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3073, 3073}}, {{CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, {4266}}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_RX_DESER,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{4194, 4194}}, {{CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, {4802}}}}}},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4802, 4802}}, {{CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, {4194}}}}}},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT,
       {DNC_EVERY_PORT},
       {{CDB_ATOM_BASIC_HSSI_8G_RX_PCS, {}}, {CDB_ATOM_BASIC_HSSI_10G_RX_PCS, {}}, {CDB_ATOM_BASIC_HSSI_GEN3_RX_PCS, {}}}},
      {DNC_OUT, {DNC_EVERY_PORT}, {{CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, {}}}}}},
    {CDB_ATOM_BASIC_HSSI_8G_RX_PCS,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4459, 4459}}, {{CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, {5818}}}}}},
    // A receive PCS's core clock comes in through its PLD-PCS interface; Torvik checks it
    // against the block that source sits in, which core logic or a divider beside its pin
    // has not.
    {CDB_ATOM_BASIC_HSSI_8G_RX_PCS,
     DNC_TK,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{4485, 4485}}, {{CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, {5855}}}}}},
    // A PLD-PCS interface is its channel's by the data it passes, not by a core clock alone.
    {CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT,
       {DNC_EVERY_PORT},
       {{CDB_ATOM_BASIC_HSSI_8G_TX_PCS, {4459}},
        {CDB_ATOM_BASIC_HSSI_10G_TX_PCS, {3367}},
        {CDB_ATOM_BASIC_HSSI_GEN3_TX_PCS, {}}}},
      {DNC_OUT, {DNC_EVERY_PORT}, {{CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, {}}}}}},
    {CDB_ATOM_BASIC_HSSI_8G_TX_PCS,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{5535, 5535}}, {{CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, {4811}}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_SER,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3071, 3071}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, {4190}}}}}},
    // The fitter's dummy serializer of a bonded group carries no data and drives no pin.
    {CDB_ATOM_BASIC_HSSI_PMA_TX_SER,
     DNC_ALL,
     {{DNC_INPUT_CONNECTED, 4459}},
     "with data (input 4459)",
     {{DNC_OUT, {{5535, 5535}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, {4459}}}}}},
    // A serializer that drives a pin takes its data from its channel's PCS-PMA interface.
    {CDB_ATOM_BASIC_HSSI_PMA_TX_SER,
     DNC_ALL,
     {{DNC_OUTPUT_USED, 5535}},
     "that drives a transmit buffer (output 5535)",
     {{DNC_IN, {{4459, 4459}}, {{CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, {5861}}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_BUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4459, 4459}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_SER, {5535}}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_BUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{5535, 5535}}, {{CDB_ATOM_BASIC_IO_OBUF, {8}}}}}},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_BUF,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_TO, {{5535, 5535}}, {{CDB_ATOM_BASIC_IO_OBUF, {8}}}}}},
    // A clock generation block takes an x1 clock from a transmit PLL or a bonded clock
    // from another block.
    {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3150, 3150}, {4767, 4771}, {5978, 5979}}, {{DNC_ANY_ATOM, {}}}},
      {DNC_IN, {{4773, 4796}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, {5800}}}, true}}},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM,
       {{4767, 4771}, {5978, 5979}},
       {{CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, {5106}}, {CDB_ATOM_BASIC_HSSI_LC_PLL, {6981}}}}}},
    // A slave of a bonded group clocks its channel's serializer.
    {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB,
     DNC_ALL,
     {{DNC_FED_BY_OTHER, 4773, 0, 4796}},
     "taking a bonded clock from another block (input 4773 to 4796)",
     {{DNC_OUT, {{4190, 4190}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_SER, {3071}}}}}},
    // A bonded group's master clocks itself through its own bonded-clock input, as its
    // slaves; the back end clusters a group from its master.
    {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB,
     DNC_ALL,
     {{DNC_OUTPUT_USED, 5800}},
     "that drives bonded clocks (output 5800)",
     {{DNC_IN, {{4773, 4796}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, {5800}}}, false, -1, true}}},
    // A master that clocks no serializer of its own is there for its slaves, other blocks.
    {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB,
     DNC_ALL,
     {{DNC_OUTPUT_USED, 5800}, {DNC_OUTPUT_UNUSED, 4190}},
     "that drives bonded clocks (output 5800) and no serializer (output 4190)",
     {{DNC_OUT, {{5800, 5800}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, {}}}, true}}},
    // A reconfiguration interface serves the channel atoms it drives; a receiver's CDR PLL
    // is served with the receiver's buffer, which the back end takes for the channel.
    {CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT,
       {DNC_EVERY_PORT},
       {{CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, {}},
        {CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, {}},
        {CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, {}, -1, DNC_NO_RECEIVER_CDR},
        {CDB_ATOM_BASIC_HSSI_LC_PLL, {}},
        {CDB_ATOM_BASIC_HSSI_PMA_RX_ATT, {}},
        {CDB_ATOM_BASIC_HSSI_PMA_TX_ATT, {}}}}}},
    // The channel's atoms each reach it through one of these.
    {CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN,
       {DNC_EVERY_PORT},
       {{CDB_ATOM_BASIC_HSSI_8G_RX_PCS, {5535}},
        {CDB_ATOM_BASIC_HSSI_10G_RX_PCS, {4598}},
        {CDB_ATOM_BASIC_HSSI_GEN3_RX_PCS, {}},
        {CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, {}}}}}},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_DATAPATH,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4677, 4677}}, {{CDB_ATOM_BASIC_HSSI_8G_RX_PCS, {5555}}}}}},
    // The back end finds a receiver's PCS auxiliary block and PIPE through its CDR or its PCS.
    {CDB_ATOM_BASIC_HSSI_RX_PCS_AUX,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{3219, 3219}}, {{CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, {4255}}}},
      {DNC_OUT, {{5702, 5702}}, {{CDB_ATOM_BASIC_HSSI_RX_PIPE, {4666}}}}}},
    {CDB_ATOM_BASIC_HSSI_RX_PIPE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4666, 4666}}, {{CDB_ATOM_BASIC_HSSI_RX_PCS_AUX, {5702}}}},
      {DNC_OUT, {{5715, 5715}}, {{CDB_ATOM_BASIC_HSSI_8G_RX_PCS, {4484}}}}}},
    {CDB_ATOM_BASIC_HSSI_8G_TX_PCS,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4459, 4459}}, {{CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, {5818}}}}}},
    {CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_ONLY_FROM, {{4801, 4801}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_SER, {5813}}}}}},
    // On Torvik a channel's serializer answers its PCS-PMA interface on 5813.
    {CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE,
     DNC_TK,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_IN, {{4801, 4801}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_SER, {5813}}}}}},
    // The back end makes a transmit channel of a PCS-PMA interface and finds its pin
    // through the serializer; that of the fitter's dummy channel only answers it on 5813.
    {CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE,
     DNC_ALL,
     {DNC_UNCONDITIONAL},
     "",
     {{DNC_OUT, {{5861, 5861}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_SER, {4459}}}},
      {DNC_IN, {{4801, 4801}}, {{CDB_ATOM_BASIC_HSSI_PMA_TX_SER, {5813}}}}}},
};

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

const DNC_LANE_RULE s_lane_rules[] = {
    {CDB_ATOM_BASIC_HSSI_HD_BXLPE2_HIP_TOP,
     4141,
     {CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, {5827}},
     5264,
     {CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, {4851}},
     8},
    {CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP,
     4141,
     {CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, {5827}},
     5264,
     {CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, {4851}},
     8},
};

// An atom the back end pairs with the one atom of another kind among its neighbours
// (the atoms driving it and those it drives): exactly one such neighbour.
struct DNC_ONE_NEIGHBOUR {
    CDB_ATOM_BASIC_TYPE type;
    CDB_ATOM_BASIC_TYPE neighbour;
    const char* reason;
};

const DNC_ONE_NEIGHBOUR s_one_neighbours[] = {
    {CDB_ATOM_BASIC_HMC, CDB_ATOM_BASIC_MEM_PHY, "a hard controller drives one hard PHY"},
};

// An output the back end takes as given on every atom of a kind, listed whether it drives
// anything or not.
struct DNC_LISTED_OUTPUT {
    CDB_ATOM_BASIC_TYPE type;
    int port;
};

const DNC_LISTED_OUTPUT s_listed_outputs[] = {
    {CDB_ATOM_BASIC_CLKBUF, 21},
    {CDB_ATOM_BASIC_DELAY_CHAIN, 2},
    {CDB_ATOM_BASIC_DQS_DELAY_CHAIN, 259},
    {CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, 4423},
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

const DNC_VCC_INPUT s_vcc_inputs[] = {
    {CDB_ATOM_BASIC_MEM_PHY, 4913, 5, true, "the fitter connects a tied read-data-valid bit to the LFIFO"},
    {CDB_ATOM_BASIC_LFIFO, 3400, 1, false, "the fitter takes a tied LFIFO for one it may bypass"},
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

const DNC_FANOUT_RULE s_fanout_rules[] = {
    {CDB_ATOM_BASIC_IO_PAD, DNC_ALL, {{115, 115}}, {}, {{DNC_ANY_ATOM, {}}}, "a pin has one input buffer"},
    {CDB_ATOM_BASIC_IO_OBUF, DNC_ALL, {{113, 114}}, {}, {{DNC_ANY_ATOM, {}}}, "an output buffer drives one pin"},
    {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT,
     DNC_ALL,
     {{113, 114}},
     {},
     {{DNC_ANY_ATOM, {}}},
     "a leg of a pseudo-differential output drives one output buffer"},
    {CDB_ATOM_BASIC_IO_IBUF,
     DNC_ALL,
     {{113, 113}},
     {},
     {{CDB_ATOM_BASIC_DDIO_IN, {18}}},
     "a pin's input path has one DDIO input"},
    {CDB_ATOM_BASIC_IO_IBUF,
     DNC_ALL,
     {{113, 113}},
     {},
     {{CDB_ATOM_BASIC_DQS_DELAY_CHAIN, {555}}},
     "a strobe pin has one DQS delay chain"},
    {CDB_ATOM_BASIC_IO_IBUF,
     DNC_ALL,
     {{113, 113}},
     {},
     {{CDB_ATOM_BASIC_SERDES_DPA, {3371}}},
     "an LVDS receiver's pin has one DPA"},
    {CDB_ATOM_BASIC_IO_IBUF,
     DNC_ALL,
     {{113, 113}},
     {CDB_ATOM_BASIC_TERMINATION, {3620}},
     {{DNC_ANY_ATOM, {}}},
     "a calibration pin feeds its termination block alone"},
    {CDB_ATOM_BASIC_IO_IBUF,
     DNC_ALL,
     {{113, 113}},
     {CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, {4459}},
     {{DNC_ANY_ATOM, {}}},
     "a transceiver receiver's pin feeds its receive buffer alone"},
    // A read FIFO sits in its pin's input path, right behind the DDIO input.
    {CDB_ATOM_BASIC_DDIO_IN,
     DNC_ALL,
     {{508, 509}},
     {CDB_ATOM_BASIC_IR_FIFO_USERDES, {31}},
     {{DNC_ANY_ATOM, {}}},
     "a DDIO input's registers feed its pin's one read FIFO"},
    {CDB_ATOM_BASIC_SERDES_DPA, DNC_ALL, {{4601, 4601}}, {}, {{DNC_ANY_ATOM, {}}}, "a DPA clocks its one SER FIFO"},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_BUF,
     DNC_ALL,
     {{5535, 5535}},
     {},
     {{DNC_ANY_ATOM, {}}},
     "a transmit buffer drives its one pin's output buffer"},
    {CDB_ATOM_BASIC_DDIO_OUT,
     DNC_ALL,
     {{2, 2}},
     {},
     {{DNC_ANY_ATOM, {}}},
     "a DDIO output sits in one output path: its pin's, or a full-rate output's behind it"},
    // The back end counts the transmit channels of a hard IP's lanes against its receive ones.
    {CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP,
     DNC_ALL,
     {{5264, 5271}},
     {},
     {{CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, {4851}}},
     "a hard IP lane has one transmit channel"},
    {CDB_ATOM_BASIC_HSSI_HD_BXLPE2_HIP_TOP,
     DNC_ALL,
     {{5264, 5271}},
     {},
     {{CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, {4851}}},
     "a hard IP lane has one transmit channel"},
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

const DNC_WIRE s_wires[] = {
    // Receive channel.
    {CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, 5535, CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, 2891},
    {CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, 4266, CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, 3073},
    {CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, 4194, CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, 4802},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, 5818, CDB_ATOM_BASIC_HSSI_8G_RX_PCS, 4459},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, 6892, CDB_ATOM_BASIC_HSSI_10G_RX_PCS, 5637},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, 6891, CDB_ATOM_BASIC_HSSI_RX_PCS_ALIGNER, 5860},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, 6893, CDB_ATOM_BASIC_HSSI_GEN3_RX_PCS, 4459},
    {CDB_ATOM_BASIC_HSSI_8G_RX_PCS, 5535, CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, 4811},
    {CDB_ATOM_BASIC_HSSI_10G_RX_PCS, 4598, CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, 5988},
    {CDB_ATOM_BASIC_HSSI_GEN3_RX_PCS, 5535, CDB_ATOM_BASIC_HSSI_RX_PCS_ALIGNER, 5898},
    {CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, 4255, CDB_ATOM_BASIC_HSSI_RX_PCS_AUX, 3219},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_AUX, 5702, CDB_ATOM_BASIC_HSSI_RX_PIPE, 4666},
    {CDB_ATOM_BASIC_HSSI_RX_PIPE, 5715, CDB_ATOM_BASIC_HSSI_8G_RX_PCS, 4484},
    {CDB_ATOM_BASIC_HSSI_8G_RX_PCS, 5555, CDB_ATOM_BASIC_HSSI_RX_PCS_DATAPATH, 4677},
    // Transmit channel.
    {CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, 5818, CDB_ATOM_BASIC_HSSI_8G_TX_PCS, 4459},
    {CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, 6892, CDB_ATOM_BASIC_HSSI_10G_TX_PCS, 3367},
    {CDB_ATOM_BASIC_HSSI_8G_TX_PCS, 5535, CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, 4811},
    {CDB_ATOM_BASIC_HSSI_10G_TX_PCS, 6546, CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, 5988},
    {CDB_ATOM_BASIC_HSSI_GEN3_TX_PCS, 5535, CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, 6031},
    {CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, 5861, CDB_ATOM_BASIC_HSSI_PMA_TX_SER, 4459},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_SER, 5813, CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, 4801},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, 4190, CDB_ATOM_BASIC_HSSI_PMA_TX_SER, 3071},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_SER, 5535, CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, 4459},
    // The two halves of a duplex channel.
    {CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, 5817, CDB_ATOM_BASIC_HSSI_8G_RX_PCS, 4441},
    {CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, 6946, CDB_ATOM_BASIC_HSSI_10G_RX_PCS, 4441},
    {CDB_ATOM_BASIC_HSSI_PMA_TX_SER, 5814, CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, 4751},
    {CDB_ATOM_BASIC_HSSI_8G_TX_PCS, 5605, CDB_ATOM_BASIC_HSSI_8G_RX_PCS, 4478},
    {CDB_ATOM_BASIC_HSSI_8G_RX_PCS, 5551, CDB_ATOM_BASIC_HSSI_8G_TX_PCS, 4544},
    // A reference clock's pin.
    {CDB_ATOM_BASIC_IO_IBUF, 113, CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, 3255},
    {CDB_ATOM_BASIC_IO_IBUF, 113, CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, 4459},
};

// The wires that make a channel PLL its receiver's CDR PLL, which the back end clusters
// into the receive channel.
const DNC_WIRE s_receiver_cdr_wires[] = {
    {CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, 5535, CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, 2891},
    {CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, 4266, CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, 3073},
    {CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, 4255, CDB_ATOM_BASIC_HSSI_RX_PCS_AUX, 3219},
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

const DNC_BONDING_RULE s_bonding_rules[] = {
    {CDB_ATOM_BASIC_HSSI_8G_TX_PCS,
     CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION,
     {4523, 4494, 4531, 4549, 4522, 4493, 4530, 4548},
     {5597, 5559, 5602, 5625, 5598, 5560, 5603, 5626},
     {5597, 5559, 5602, 5625, 5598, 5560, 5603, 5626},
     5598,
     4522,
     5597,
     4523},
    {CDB_ATOM_BASIC_HSSI_8G_RX_PCS,
     CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION,
     {4523, 4456, 4494, 4497, 4499, 4517, 4507, 4513, 4522, 4455, 4493, 4496, 4498, 4516, 4506, 4512},
     {5597, 5597, 5597, 5597, 5597, 5597, 5597, 5597, 5598, 5598, 5598, 5598, 5598, 5598, 5598, 5598},
     {5597, 5598},
     5598,
     4522,
     5597,
     4523},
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
    // The back end takes a DPA with a receive link for the receiver of its block.
    {CDB_ATOM_BASIC_SERDES_DPA,
     {{3371, 3371}},
     {{4599, 4599}},
     CGA_ENUM_SERDES_DPA_MODE,
     {CDB_ATOM_SERDES_DPA_MODE_TRANSMITTER},
     1,
     true,
     "the DPA mode",
     "0 (transmitter)",
     "a receiver's DPA gives its mode: 1 (receiver) or 2 (both)"},
};

// The loads of a reference-clock pin's input buffer that the back end reaches through the
// pin's divider, which it inserts unless the pin has one in use (enum 62 of 1).
struct DNC_DIVIDED_LOAD {
    CDB_ATOM_BASIC_TYPE type;
    int first;
    int last;
};

const DNC_DIVIDED_LOAD s_divided_loads[] = {
    {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, 4698, 4708},
    {CDB_ATOM_BASIC_HSSI_LC_PLL, 6064, 6064},
    {CDB_ATOM_BASIC_HSSI_LC_PLL, 6068, 6068},
};

constexpr int DNC_DIVIDER_REFCLK_IN = 3255;

// The instance-name fragment by which the back end knows the RAM slices of a transceiver
// reconfiguration controller's channel map; the slices below one instance of it are one
// map, whose memory file holds words of 32 bits.
constexpr const char* DNC_CHANNEL_MAP_RAM = "tk_xrbasic_lif:lif|";
constexpr int DNC_CHANNEL_MAP_WIDTH = 32;

// One file however the two names reach it, through links or other spellings, as the back
// end compares them: the same file, or one absolute, normal path where there is none.
bool dnc_same_file(const std::string& name, const std::string& other) {
    if (name == other) return true;
    if (name.empty() || other.empty()) return false;
    std::error_code error;
    if (std::filesystem::equivalent(name, other, error) && !error) return true;
    std::error_code ignored;
    return std::filesystem::absolute(name, ignored).lexically_normal() ==
           std::filesystem::absolute(other, ignored).lexically_normal();
}

bool dnc_is_receiver_cdr(const CDB_ATOM_NODE* atom) {
    for (const DNC_WIRE& wire : s_receiver_cdr_wires) {
        if (atom->get_basic_type() == wire.to) {
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                if (iterm->get_port_type() != wire.input || !cdb_is_connected(iterm)) continue;
                const CDB_ATOM_OTERM* source = iterm->get_source();
                if (source->get_my_node()->get_basic_type() == wire.from && source->get_port_type() == wire.output)
                    return true;
            }
        }
        if (atom->get_basic_type() != wire.from) continue;
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            if (oterm->get_port_type() != wire.output) continue;
            for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                 fanout = fanout->get_next_fanout())
                if (fanout->get_my_node()->get_basic_type() == wire.to && fanout->get_port_type() == wire.input)
                    return true;
        }
    }
    return false;
}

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

// "input 9 of 'a' (atoms[1]), a ..., and input 9 of 'b' (atoms[2]), a ...".
template <class ATOM_TEXT>
std::string dnc_join_loads(const std::vector<const CDB_ATOM_ITERM*>& loads, ATOM_TEXT atom_text) {
    std::string text;
    for (size_t i = 0; i < loads.size(); ++i) {
        text += i == 0 ? "" : i + 1 == loads.size() ? ", and " : ", ";
        text += stl_sprintf("input %d of ", loads[i]->get_port_type()) + atom_text(loads[i]->get_my_node());
    }
    return text;
}

class DNC_CHECKER {
public:
    DNC_CHECKER(const DESIGN& design, DESIGN_NETLIST_FAULT* fault) : m_design(design), m_fault(fault) {}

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
    int count = 0;
    while (count < DNC_END_PORTS && end.ports[count] != 0) ++count;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? std::string(side) + " " : i + 1 == count ? " or " : ", ";
        text += std::to_string(end.ports[i]);
    }
    if (count > 0) text += " of ";
    text += "a " + name;
    if (end.fifo_mode >= 0) text += stl_sprintf(" in mode %d (enum %d)", end.fifo_mode, CGA_ENUM_A_RB_FIFO_MODE);
    if (end.role == DNC_NO_RECEIVER_CDR) {
        text += " joined to no receiver (by ";
        const size_t wires = std::size(s_receiver_cdr_wires);
        for (size_t i = 0; i < wires; ++i) {
            const DNC_WIRE& wire = s_receiver_cdr_wires[i];
            text += i == 0 ? "" : i + 1 == wires ? " or " : ", ";
            text += wire.to == end.type ? stl_sprintf("input %d from output %d of a %s", wire.input, wire.output,
                                                      type_name(wire.from).c_str())
                                        : stl_sprintf("output %d to input %d of a %s", wire.output, wire.input,
                                                      type_name(wire.to).c_str());
        }
        text += ")";
    }
    return text;
}

bool DNC_CHECKER::matches(const DNC_END& end, const CDB_ATOM_NODE* other, int other_port) const {
    if (end.type == DNC_ANY_ATOM) return true;
    if (other->get_basic_type() != end.type) return false;
    bool port_listed = end.ports[0] == 0;
    for (int i = 0; i < DNC_END_PORTS && end.ports[i] != 0; ++i) port_listed = port_listed || end.ports[i] == other_port;
    if (!port_listed) return false;
    if (end.role == DNC_NO_RECEIVER_CDR && dnc_is_receiver_cdr(other)) return false;
    if (end.fifo_mode < 0) return true;
    int mode = 0;
    return cga_current_interface()->get_enum_data(other, CGA_ENUM_A_RB_FIFO_MODE, &mode) && mode == end.fifo_mode;
}

bool DNC_CHECKER::matches_any(const DNC_LINK& link, const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other,
                              int other_port) const {
    if ((link.other_atom && other == atom) || (link.same_atom && other != atom)) return false;
    for (const DNC_END& end : link.ends) {
        if (end.type == CDB_ATOM_BASIC_INVALID) break;
        if (matches(end, other, other_port)) return true;
    }
    return false;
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
        case DNC_OUTPUT_UNUSED:
            for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms())
                if (oterm->get_port_type() == condition.key && cdb_is_connected(oterm))
                    return condition.test == DNC_OUTPUT_USED;
            return condition.test == DNC_OUTPUT_UNUSED;
        case DNC_FED_BY_OTHER:
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                const int port = iterm->get_port_type();
                if (port >= condition.key && port <= condition.last && cdb_is_connected(iterm) &&
                    iterm->get_source()->get_my_node() != atom)
                    return true;
            }
            return false;
    }
    return false;
}

const CDB_ATOM_ITERM* DNC_CHECKER::offending_input(const CDB_ATOM_NODE* atom, const DNC_LINK& link,
                                                   bool* any) const {
    *any = false;
    const CDB_ATOM_ITERM* offending = nullptr;
    for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        if (!dnc_in_link(link, iterm->get_port_type(), iterm->get_literal_index()) || !cdb_is_connected(iterm))
            continue;
        const CDB_ATOM_OTERM* source = iterm->get_source();
        if (link.other_atom && source->get_my_node() == atom) continue;
        const bool match = matches_any(link, atom, source->get_my_node(), source->get_port_type());
        if (match && link.side == DNC_IN) {
            *any = true;
            return nullptr;
        }
        const bool bad = link.side == DNC_NOT_FROM ? match : !match;
        if (bad && offending == nullptr) offending = iterm;
        if (match) *any = true;
    }
    return offending;
}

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

bool DNC_CHECKER::link_holds(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const {
    bool any = false;
    const CDB_ATOM_ITERM* offending =
        dnc_is_input(link.side) ? offending_input(atom, link, &any) : offending_load(atom, link, &any);
    return dnc_is_only(link.side) ? offending == nullptr : any;
}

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
    if (link.other_atom) ends += " other than itself";
    if (link.same_atom) ends += ", its own";
    return text + ends;
}

std::string DNC_CHECKER::found_text(const CDB_ATOM_NODE* atom, const DNC_LINK& link) const {
    bool any = false;
    if (dnc_is_input(link.side)) {
        const CDB_ATOM_ITERM* shown = offending_input(atom, link, &any);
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
        if (shown == nullptr) return "it is not connected";
        const CDB_ATOM_OTERM* source = shown->get_source();
        return stl_sprintf("input %d is driven by output %d of ", shown->get_port_type(), source->get_port_type()) +
               atom_text(source->get_my_node());
    }
    const CDB_ATOM_ITERM* shown = offending_load(atom, link, &any);
    if (shown == nullptr) {
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            if (!dnc_in_link(link, oterm->get_port_type(), oterm->get_literal_index())) continue;
            for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr && shown == nullptr;
                 fanout = fanout->get_next_fanout()) {
                if (!(link.other_atom && fanout->get_my_node() == atom)) shown = fanout;
            }
            if (shown != nullptr) break;
        }
    }
    if (shown == nullptr) return "it drives nothing";
    return stl_sprintf("output %d drives input %d of ", shown->get_source()->get_port_type(), shown->get_port_type()) +
           atom_text(shown->get_my_node());
}

bool DNC_CHECKER::check_pairs(const CDB_ATOM_NODE* atom) {
    for (const DNC_PAIR_RULE& rule : s_pair_rules) {
        if (atom->get_basic_type() != rule.type || !dnc_holds_for(rule.families, m_design.get_family()))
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
        return fail(atom, dnc_is_input(rule.links[0].side) ? "inputs" : "outputs", message);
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
        if (width && (first_gap < 0 || first_gap >= count)) continue;
        std::string lanes;
        for (int i = 0; i < count; ++i)
            lanes += std::string(i == 0 ? "" : i + 1 == count ? " and " : ", ") + std::to_string(connected[i]);
        std::string message = type_name(atom);
        if (count == 0) {
            message += " has no lane connected";
        } else {
            message += stl_sprintf(" runs %s %s", count == 1 ? "lane" : "lanes", lanes.c_str());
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

bool DNC_CHECKER::fail_parameter(const CDB_ATOM_NODE* atom, int key, const char* meaning, const std::string& value,
                                 const std::string& used, const char* left_out, const char* hint) {
    return fail(atom, stl_sprintf("parameters.enum.%d", key),
                stl_sprintf("%s enum %d, %s, is ", type_name(atom).c_str(), key, meaning) + value + used +
                    "; a file that leaves it out gets " + left_out + ", but " + hint);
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
        return fail_parameter(atom, rule.key, rule.meaning,
                              present ? std::to_string(value) : std::string("missing"), used, rule.left_out,
                              rule.hint);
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
    if (!dnc_same_file(file, first_file)) {
        return fail(atom, stl_sprintf("parameters.string.%d", CGA_STRING_MEM_INIT_FILE),
                    stl_sprintf("%s string %d, the memory-initialisation file, is %s, but ", type_name(atom).c_str(),
                                CGA_STRING_MEM_INIT_FILE, named(file).c_str()) +
                        atom_text(first) + " of the same channel map names " + named(first_file) +
                        ": the slices of a transceiver reconfiguration channel map name one memory file");
    }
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
    if (!cga->get_int_data(atom, CGA_INT_RAM_PORT_A_DATA_WIDTH, &data_width) ||
        (data_width >= 1 && data_width <= DNC_CHANNEL_MAP_WIDTH))
        return true;
    return fail(atom, stl_sprintf("parameters.int.%d", CGA_INT_RAM_PORT_A_DATA_WIDTH),
                stl_sprintf("%s int %d, the port A data width, is %d: a slice of a transceiver reconfiguration "
                            "channel map reads 1 to %d bits of its words",
                            type_name(atom).c_str(), CGA_INT_RAM_PORT_A_DATA_WIDTH, data_width,
                            DNC_CHANNEL_MAP_WIDTH));
}

bool DNC_CHECKER::check_divider_in_use(const CDB_ATOM_NODE* atom) {
    if (atom->get_basic_type() != CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER) return true;
    int in_use = 0;
    cga_current_interface()->get_enum_data(atom, CGA_ENUM_HSSI_REFCLK_DIVIDER_IN_USE, &in_use);
    const CDB_ATOM_ITERM* refclk =
        atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(DNC_DIVIDER_REFCLK_IN), 0);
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
    if (pseudo_negative || transmitter)
        output_side += stl_sprintf(" fed by output %d of ", driver->get_port_type()) + atom_text(driver->get_my_node());
    const CDB_ATOM_OTERM* pad_out = atom->get_output_term_by_type(DB_OPORT_PAD_OUT, 0);
    for (const CDB_ATOM_ITERM* load = pad_out != nullptr ? pad_out->get_first_fanout() : nullptr; load != nullptr;
         load = load->get_next_fanout()) {
        const CDB_ATOM_NODE* ibuf = load->get_my_node();
        if (!ibuf->is_io_ibuf()) continue;
        const std::string input_side = stl_sprintf("; it drives input %d of ", load->get_port_type()) + atom_text(ibuf);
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
            const CDB_ATOM_OTERM* trigger_oterm = group.front();
            std::vector<const CDB_ATOM_ITERM*> counted;
            for (const CDB_ATOM_OTERM* oterm : group) {
                for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                     fanout = fanout->get_next_fanout()) {
                    if (!triggered && matches(rule.trigger, fanout->get_my_node(), fanout->get_port_type())) {
                        triggered = true;
                        trigger_oterm = oterm;
                    }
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

bool dnc_is_bonding_input(const DNC_BONDING_RULE& rule, int port) {
    return port != 0 && std::find(std::begin(rule.inputs), std::end(rule.inputs), port) != std::end(rule.inputs);
}

bool DNC_CHECKER::check_bonding(const CDB_ATOM_NODE* atom) {
    const CGA_INTERFACE* cga = cga_current_interface();
    for (const DNC_BONDING_RULE& rule : s_bonding_rules) {
        if (atom->get_basic_type() != rule.type) continue;
        int consumption = 0;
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
        std::sort(joined.begin(), joined.end(),
                  [](const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) { return a->get_id() < b->get_id(); });
        for (const CDB_ATOM_NODE* other : joined) {
            int other_consumption = 0;
            cga->get_enum_data(other, rule.consumption, &other_consumption);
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

bool DNC_CHECKER::check_atom(const CDB_ATOM_NODE* atom) {
    return check_parameters(atom) && check_divider_in_use(atom) && check_channel_map(atom) &&
           check_listed_outputs(atom) && check_vcc_inputs(atom) && check_one_neighbour(atom) && check_pairs(atom) &&
           check_lanes(atom) && check_fanouts(atom) && check_pseudo_diff_leg(atom) && check_pin_sides(atom) && check_wires(atom) &&
           check_bonding(atom) && check_phy_clock_bits(atom);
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
