/*
 * Holds one compile-time table that describes each WYSIWYG atom type, and the lookups built on it.
 * Each row pairs a WYSIWYG number with its atom type, basic type, family group, name stem and
 * device element, and points at input and output arrays of port descriptors; the positions in
 * those arrays are the port positions the lookups return. A static_assert checks the ordering and
 * uniqueness that the binary search and the first-match lookups rely on. Two structures are
 * derived lazily on first use and indexed by row position: family-prefixed type names in a fixed
 * char array, and per-type port maps that list inputs and then outputs.
 */
#include "host/cdb/wys_info.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/cdb/cdb_internal_error.h"
#include "host/gen/gen_named_key.h"

namespace {

// Flag bits for a port's last field. They combine with |, as the flip-flop's CLRN does with LOW |
// PI, and 0 means neither.
constexpr unsigned PI = WYS_PORT_PROGRAMMABLE_INVERT;
// No port in these tables sets it except the flip-flop's CLRN.
constexpr unsigned LOW = WYS_PORT_ACTIVE_LOW;

// Each entry is {port type, width in bits, name, flags}. A port's index in its array is what
// input_position and output_position report, so PADIN is at position 0, and an io_pad asked for
// any other input gets -1.
constexpr WYS_PORT_DESC s_pad_in[] = {{DB_IPORT_PAD_IN, 1, "PADIN", 0}};
constexpr WYS_PORT_DESC s_pad_out[] = {{DB_OPORT_PAD_OUT, 1, "PADOUT", 0}};

// A differential input buffer takes its negative pad on "IBAR"; a differential output
// buffer, and the splitter of a pseudo-differential output, drive theirs from "OBAR".
constexpr WYS_PORT_DESC s_ibuf_in[] = {{DB_IPORT_IBUF_IN, 1, "I", 0}, {DB_IPORT_IBUF_INBAR, 1, "IBAR", 0}};
// Only the io_ibuf row uses this table; the output buffer and the pseudo-differential splitter
// list s_diff_buffer_out, which adds OBAR.
constexpr WYS_PORT_DESC s_buffer_out[] = {{DB_OPORT_BUFFER_OUT, 1, "O", 0}};
// O comes first in both output tables, so DB_OPORT_BUFFER_OUT sits at position 0 whether a type
// has one output or two; OBAR is at position 1.
constexpr WYS_PORT_DESC s_diff_buffer_out[] = {{DB_OPORT_BUFFER_OUT, 1, "O", 0},
                                               {DB_OPORT_BUFFER_OUT_BAR, 1, "OBAR", 0}};
// The splitter's enable is DB_IPORT_OEIN, not the output buffer's DB_IPORT_OE, and it has no
// series-termination input, so a lookup of DB_IPORT_OE on a pseudo_diff_out finds nothing.
constexpr WYS_PORT_DESC s_splitter_in[] = {{DB_IPORT_IBUF_IN, 1, "I", 0},
                                           {DB_IPORT_OEIN, 1, "OEIN", 0},
                                           {DB_IPORT_DYNAMICTERMINATIONCONTROL, 1, "DYNAMICTERMINATIONCONTROL", 0}};

// OE is the only input marked PI; the data input and both termination controls carry no flags.
constexpr WYS_PORT_DESC s_obuf_in[] = {
    {DB_IPORT_BUFFER_IN, 1, "I", 0},
    {DB_IPORT_OE, 1, "OE", PI},
    {DB_IPORT_DYNAMICTERMINATIONCONTROL, 1, "DYNAMICTERMINATIONCONTROL", 0},
    {DB_IPORT_SERIESTERMINATIONCONTROL, 1, "SERIESTERMINATIONCONTROL", 0},
};

// ENA carries PI and INCLK does not; s_clkburst_in lists the same two ports with the same flags.
constexpr WYS_PORT_DESC s_clkbuf_in[] = {{DB_IPORT_IN_CLK, 1, "INCLK", 0}, {DB_IPORT_ENA, 1, "ENA", PI}};
// The clkena, clkselect and clkburst rows all share this table, so a change here alters all three
// types.
constexpr WYS_PORT_DESC s_clock_out[] = {{DB_OPORT_CLOCK_OUT, 1, "OUTCLK", 0}};

// Five 1-bit inputs. REFCLKSELIN is keyed by DB_IPORT_REFCLKIN while REFCLKIN is keyed by
// DB_IPORT_REFCLK; lookups go by port type, never by the name string.
constexpr WYS_PORT_DESC s_fpll_in[] = {{DB_IPORT_REFCLK, 1, "REFCLKIN", 0},
                                      {DB_IPORT_COREFBCLK, 1, "FBCLKIN", 0},
                                      {DB_IPORT_IQTXRXCLK_FPLL, 1, "IQCLKIN", 0},
                                      {DB_IPORT_RECONFIGIN, 1, "RECONFIGIN", 0},
                                      {DB_IPORT_REFCLKIN, 1, "REFCLKSELIN", 0}};
// VCOPH is 8 bits wide, the same width as the counter's VCO0PH and VCO1PH and the DPA output's
// VCOPH input.
constexpr WYS_PORT_DESC s_fpll_out[] = {{DB_OPORT_VCOPH, 8, "VCOPH", 0}, {DB_OPORT_FBCLK, 1, "FBCLK", 0}};

// A counter takes the VCO phases and the controls of both PLLs of its pair, one port
// of each pair per PLL, and its shift enable from the pair's reconfiguration block.
constexpr WYS_PORT_DESC s_counter_in[] = {
    {DB_IPORT_VCOPH0, 8, "VCO0PH", 0},         {DB_IPORT_VCOPH1, 8, "VCO1PH", 0},
    {DB_IPORT_FPLL0_CNTCTRL0, 1, "CTRL0_0", 0}, {DB_IPORT_FPLL1_CNTCTRL0, 1, "CTRL0_1", 0},
    {DB_IPORT_FPLL0_CNTCTRL1, 1, "CTRL1_0", 0}, {DB_IPORT_FPLL1_CNTCTRL1, 1, "CTRL1_1", 0},
    {DB_IPORT_FPLL0_CNTCTRL2, 1, "CTRL2_0", 0}, {DB_IPORT_FPLL1_CNTCTRL2, 1, "CTRL2_1", 0},
    {DB_IPORT_FPLL0_CNTCTRL3, 1, "CTRL3_0", 0}, {DB_IPORT_FPLL1_CNTCTRL3, 1, "CTRL3_1", 0},
    {DB_IPORT_FPLL0_CNTCTRL4, 1, "CTRL4_0", 0}, {DB_IPORT_FPLL1_CNTCTRL4, 1, "CTRL4_1", 0},
    {DB_IPORT_SHIFTEN, 1, "SHIFTEN", 0},
};
// DIVCLK is at position 0, ahead of the two per-PLL count outputs at positions 1 and 2.
constexpr WYS_PORT_DESC s_counter_out[] = {{DB_OPORT_DIVCLK, 1, "DIVCLK", 0},
                                           {DB_OPORT_FPLL0_CNTOUT, 1, "CNTOUT0", 0},
                                           {DB_OPORT_FPLL1_CNTOUT, 1, "CNTOUT1", 0}};

// CNTCLKIN is 18 bits, as on the external clock output and as the reconfiguration block's
// SHIFTENOUT; INCLK and CLKIN are separate 1-bit port types.
constexpr WYS_PORT_DESC s_pll_dll_output_in[] = {{DB_IPORT_IN_CLK, 1, "INCLK", 0},
                                                 {DB_IPORT_CLKIN, 1, "CLKIN", 0},
                                                 {DB_IPORT_CNTCLKIN, 18, "CNTCLKIN", 0}};
constexpr WYS_PORT_DESC s_pll_dll_output_out[] = {{DB_OPORT_CLKOUT, 1, "CLKOUT", 0}};

// The DLL's one input, its clock, is not marked PI.
constexpr WYS_PORT_DESC s_dll_in[] = {{DB_IPORT_CLK, 1, "CLK", 0}};
// The DLL's delay settings go to the DQS and leveling delay chains and, through its
// offset output, to the offset controls that adjust them per group.
constexpr WYS_PORT_DESC s_dll_out[] = {{DB_OPORT_DELAYCTRLOUT, 7, "DELAYCTRLOUT", 0},
                                       {DB_OPORT_DLL_DELAYCTRLOUT, 7, "DELAYCTRLOUT_CHAIN", 0},
                                       {DB_OPORT_DLL_OFFSETDELAYCTRLOUT, 7, "OFFSETDELAYCTRLOUT", 0}};
// 7 bits in and 7 bits out, the width of the DLL's OFFSETDELAYCTRLOUT.
constexpr WYS_PORT_DESC s_dll_offset_ctrl_in[] = {{DB_IPORT_DLL_OFFSETCTRLIN, 7, "OFFSETDELAYCTRLIN", 0}};
constexpr WYS_PORT_DESC s_dll_offset_ctrl_out[] = {{DB_OPORT_OFFSETCTRLOUT, 7, "OFFSETCTRLOUT", 0}};

// DELAYCTRLIN is 7 bits here, the width of the DLL's delay outputs. The duty-cycle block uses the
// same port type at 1 bit, because widths belong to each table, not to the port type.
constexpr WYS_PORT_DESC s_delay_chain_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                              {DB_IPORT_DELAYCTRLIN, 7, "DELAYCTRLIN", 0}};
// A single 1-bit DATAOUT shared by many rows (the delay chain, the DDIO output and OE, the read
// and V FIFOs, the alignment blocks and the half-rate input); editing it changes each of them.
constexpr WYS_PORT_DESC s_dataout[] = {{DB_OPORT_DATAOUT, 1, "DATAOUT", 0}};

// The strobe from its pad; the DQS enable that gates it; the source of the tracking
// register's clock; the DLL's delay setting and its offset.
constexpr WYS_PORT_DESC s_dqs_delay_chain_in[] = {{DB_IPORT_DQS_PAD_IN, 1, "DQSIN", 0},
                                                  {DB_IPORT_DQSIN, 1, "DQSENABLE", 0},
                                                  {DB_IPORT_DQSIN_ALT, 1, "DQSTRKCLKIN", 0},
                                                  {DB_IPORT_DELAYCTRLIN, 7, "DELAYCTRLIN", 0},
                                                  {DB_IPORT_OFFSETCTRLIN, 7, "OFFSETCTRLIN", 0}};
constexpr WYS_PORT_DESC s_dqs_delay_chain_out[] = {{DB_OPORT_DQSBUSOUT, 1, "DQSBUSOUT", 0}};

// The dqs_config and output_phase_alignment rows share this table; CLK alone is marked PI.
constexpr WYS_PORT_DESC s_clocked_data_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0}, {DB_IPORT_CLK, 1, "CLK", PI}};
// A multi-rank write select beside the scan clock.
constexpr WYS_PORT_DESC s_io_config_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                            {DB_IPORT_CLK, 1, "CLK", PI},
                                            {DB_IPORT_MULTIRANKSELECTWRITE, 1, "MULTIRANKSELECTWRITE", 0}};
// The two inputs that carry another DQS logic block's signals.
constexpr WYS_PORT_DESC s_input_alignment_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                                  {DB_IPORT_CLK, 1, "CLK", PI},
                                                  {DB_IPORT_DQSSIGSIN_A, 1, "DQSSIGSIN_A", 0},
                                                  {DB_IPORT_DQSSIGSIN_B, 1, "DQSSIGSIN_B", 0}};
// The VFIFO is written by a high and a low DDIO output.
constexpr WYS_PORT_DESC s_vfifo_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                        {DB_IPORT_CLK, 1, "CLK", PI},
                                        {DB_IPORT_VFIFO_DATAINHI, 1, "INCHI", 0},
                                        {DB_IPORT_VFIFO_DATAINLO, 1, "INCLO", 0}};
// The LFIFO has neither DATAIN nor CLK; its two inputs are the high and low LFIFO data port types,
// under RDATAEN names.
constexpr WYS_PORT_DESC s_lfifo_in[] = {{DB_IPORT_LFIFO_DATAINHI, 1, "RDATAENFULLIN", 0},
                                        {DB_IPORT_LFIFO_DATAINLO, 1, "RDATAENIN", 0}};
constexpr WYS_PORT_DESC s_lfifo_out[] = {{DB_OPORT_LFIFO_RDATAEN, 1, "RDATAEN", 0},
                                         {DB_OPORT_LFIFO_RDATAVALID, 1, "RDATAVALID", 0}};
// WRITEENABLE here is keyed by DB_IPORT_FIFO_DATAIN, while the IR FIFO's WRITEENABLE is
// DB_IPORT_FIFO_WRITEENABLE, so code asking either type for its write enable must use that type's
// own port type.
constexpr WYS_PORT_DESC s_read_fifo_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                            {DB_IPORT_CLK, 1, "CLK", PI},
                                            {DB_IPORT_FIFO_DATAIN, 1, "WRITEENABLE", 0},
                                            {DB_IPORT_READENABLE, 1, "READENABLE", 0}};
// Same ports and flags as s_clocked_data_in, kept as a separate array.
constexpr WYS_PORT_DESC s_read_enable_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0}, {DB_IPORT_CLK, 1, "CLK", PI}};
constexpr WYS_PORT_DESC s_read_enable_out[] = {{DB_OPORT_READENABLEOUT, 1, "READENABLE", 0}};
// A divider chained to its neighbour takes the master's divided phase on MASTERIN.
constexpr WYS_PORT_DESC s_io_clock_divider_in[] = {{DB_IPORT_CLK, 1, "CLK", PI}, {DB_IPORT_MASTERIN, 1, "MASTERIN", 0}};
// SLAVEOUT is keyed by DB_OPORT_MASTEROUT at position 1, after CLKOUT at 0; on the input side only
// CLK is marked PI.
constexpr WYS_PORT_DESC s_io_clock_divider_out[] = {{DB_OPORT_PHASE_CLKOUT, 1, "CLKOUT", 0},
                                                    {DB_OPORT_MASTEROUT, 1, "SLAVEOUT", 0}};
// CTLDATA is keyed by DB_IPORT_DATAIN, and the HMC's output of the same name by DB_OPORT_DATAOUT.
// DDIOPHYDQSLOGICRDATAVALID is 5 bits, and the three PLL clocks are 1 bit each.
constexpr WYS_PORT_DESC s_mem_phy_in[] = {{DB_IPORT_HPHY_CLKIN0, 1, "PLLAFICLK", 0},
                                          {DB_IPORT_HPHY_CLKIN1, 1, "PLLADDRCMDCLK", 0},
                                          {DB_IPORT_HPHY_CLKIN2, 1, "PLLWRITECLK", 0},
                                          {DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, 5, "DDIOPHYDQSLOGICRDATAVALID", 0},
                                          {DB_IPORT_DATAIN, 1, "CTLDATA", 0}};
// Fifteen outputs of 4 to 180 bits, 364 bits in all; PHYDDIODQDOUT, at 180, is the widest.
constexpr WYS_PORT_DESC s_mem_phy_out[] = {
    {DB_OPORT_HPHY_A, 64, "PHYDDIOADDRESS", 0},     {DB_OPORT_HPHY_BA, 12, "PHYDDIOBANK", 0},
    {DB_OPORT_HPHY_CAS, 4, "PHYDDIOCASN", 0},       {DB_OPORT_HPHY_CK, 4, "PHYDDIOCK", 0},
    {DB_OPORT_HPHY_CKE, 8, "PHYDDIOCKE", 0},        {DB_OPORT_HPHY_CKN, 4, "PHYDDIOCKN", 0},
    {DB_OPORT_HPHY_CS, 8, "PHYDDIOCSN", 0},         {DB_OPORT_HPHY_DM, 20, "PHYDDIODMDOUT", 0},
    {DB_OPORT_HPHY_DQ, 180, "PHYDDIODQDOUT", 0},    {DB_OPORT_HPHY_DQSN, 20, "PHYDDIODQSBDOUT", 0},
    {DB_OPORT_HPHY_DQS, 20, "PHYDDIODQSDOUT", 0},   {DB_OPORT_HPHY_ODT, 8, "PHYDDIOODT", 0},
    {DB_OPORT_HPHY_RAS, 4, "PHYDDIORASN", 0},       {DB_OPORT_HPHY_RESET, 4, "PHYDDIORESETN", 0},
    {DB_OPORT_HPHY_WE, 4, "PHYDDIOWEN", 0},
};
constexpr WYS_PORT_DESC s_hmc_in[] = {{DB_IPORT_HMC_CLKIN, 1, "CTLCLK", 0}};
// The controller's commands to its PHY.
constexpr WYS_PORT_DESC s_hmc_out[] = {{DB_OPORT_DATAOUT, 1, "CTLDATA", 0}};
// The delay settings drive the delay-control inputs of the delay chains.
constexpr WYS_PORT_DESC s_io_config_out[] = {
    {DB_OPORT_DELAYCTRLOUT, 7, "DELAYCTRLOUT", 0},
    {DB_OPORT_PADTOINPUTREGISTERDELAYSETTING, 1, "PADTOINPUTREGISTERDELAYSETTING", 0},
    {DB_OPORT_OUTPUTDELAYSETTING2, 1, "OUTPUTDELAYSETTING2", 0},
    {DB_OPORT_OUTPUTDELAYSETTING1, 1, "OUTPUTDELAYSETTING1", 0},
    {DB_OPORT_INCLKDELAYSETTING, 1, "INCLKDELAYSETTING", 0},
    {DB_OPORT_PADTOINPUTREGISTERRISEFALLDELAY, 1, "PADTOINPUTREGISTERRISEFALLDELAY", 0},
    {DB_OPORT_INCLKRISEFALLDELAY, 1, "INCLKRISEFALLDELAY", 0},
    {DB_OPORT_OUTPUTENABLEDELAYSETTING, 1, "OUTPUTENABLEDELAYSETTING", 0},
    {DB_OPORT_OUTPUTDELAYSETTING, 1, "OUTPUTDELAYSETTING", 0},
    {DB_OPORT_DUTYCYCLEDELAYSETTINGS, 1, "DUTYCYCLEDELAYSETTINGS", 0},
};
// CONFIGOUT is 4 bits, and the nine delay settings after it are 1 bit each.
constexpr WYS_PORT_DESC s_dqs_config_out[] = {
    {DB_OPORT_CONFIGOUT, 4, "CONFIGOUT", 0},
    {DB_OPORT_DQSBUSOUTDELAYSETTING, 1, "DQSBUSOUTDELAYSETTING", 0},
    {DB_OPORT_DQSENABLECTRLDELAYSETTING, 1, "DQSENABLECTRLDELAYSETTING", 0},
    {DB_OPORT_OCTDELAYSETTING1, 1, "OCTDELAYSETTING1", 0},
    {DB_OPORT_OCTDELAYSETTING2, 1, "OCTDELAYSETTING2", 0},
    {DB_OPORT_DQSBUSOUTFINEDELAYSETTING, 1, "DQSBUSOUTFINEDELAYSETTING", 0},
    {DB_OPORT_DQSENABLEDELAYSETTING, 1, "DQSENABLEDELAYSETTING", 0},
    {DB_OPORT_DQSDISABLEDELAYSETTING, 1, "DQSDISABLEDELAYSETTING", 0},
    {DB_OPORT_DQSENABLECTRLFINEDELAYSETTING, 1, "DQSENABLECTRLFINEDELAYSETTING", 0},
    {DB_OPORT_DQSBUSOUTDELAYSETTING2, 1, "DQSBUSOUTDELAYSETTING2", 0},
};
// Six inputs with CLK alone marked PI; DQSSIGSIN_A and DQSSIGSIN_B use the same port types as on
// the input phase alignment block.
constexpr WYS_PORT_DESC s_dqs_enable_ctrl_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                                  {DB_IPORT_CLK, 1, "CLK", PI},
                                                  {DB_IPORT_DQSENABLEIN, 1, "DQSENABLEIN", 0},
                                                  {DB_IPORT_DQSENABLE_DATAIN, 1, "DQSENABLEDATAIN", 0},
                                                  {DB_IPORT_DQSSIGSIN_A, 1, "DQSSIGSIN_A", 0},
                                                  {DB_IPORT_DQSSIGSIN_B, 1, "DQSSIGSIN_B", 0}};
constexpr WYS_PORT_DESC s_dqs_enable_ctrl_out[] = {
    {DB_OPORT_DQSENABLEOUT, 1, "DQSENABLEOUT", 0},
    {DB_OPORT_DQSENABLEOUT_DELAYED, 1, "DQSENABLEOUTDELAYED", 0},
    {DB_OPORT_DELAYCHAINSETTING0, 1, "DELAYCHAINSETTING0", 0},
    {DB_OPORT_DELAYCHAINSETTING1, 1, "DELAYCHAINSETTING1", 0},
    {DB_OPORT_DELAYCHAINSETTING2, 1, "DELAYCHAINSETTING2", 0},
};
// The I/O's DDIO registers take a half-rate and a full-rate clock beside CLK.
constexpr WYS_PORT_DESC s_ddio_in_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                          {DB_IPORT_CLK, 1, "CLK", PI},
                                          {DB_IPORT_CLKN, 1, "CLKN", PI},
                                          {DB_IPORT_CLK_HALF_RATE, 1, "CLKHR", 0},
                                          {DB_IPORT_CLK_FULL_RATE, 1, "CLKFR", 0}};

constexpr WYS_PORT_DESC s_ddio_in_out[] = {{DB_OPORT_REGOUTHI, 1, "REGOUTHI", 0},
                                           {DB_OPORT_REGOUTLO, 1, "REGOUTLO", 0}};
// The high and low data sit at positions 0 and 1, then CLK (PI) and the half- and full-rate
// clocks, which carry no flags.
constexpr WYS_PORT_DESC s_ddio_out_in[] = {
    {DB_IPORT_DATAINHI, 1, "DATAINHI", 0},
    {DB_IPORT_DATAINLO, 1, "DATAINLO", 0},
    {DB_IPORT_CLK, 1, "CLK", PI},
    {DB_IPORT_CLK_HALF_RATE, 1, "CLKHR", 0},
    {DB_IPORT_CLK_FULL_RATE, 1, "CLKFR", 0},
};

// The phase setting comes from the group's DQS configuration (static, never routed).
constexpr WYS_PORT_DESC s_phase_select_in[] = {{DB_IPORT_PHASE_CLKIN, 4, "CLKIN", 0},
                                               {DB_IPORT_PHASECTRLIN, 1, "PHASECTRLIN", 0},
                                               {DB_IPORT_PHASESETTING, 1, "PHASESETTING", 0}};
// The clk_phase_select, leveling_delay_chain and read_fifo_read_clock_select rows share this
// table.
constexpr WYS_PORT_DESC s_phase_select_out[] = {{DB_OPORT_PHASE_CLKOUT, 1, "CLKOUT", 0}};

// Ten inputs. One has no named enumerator, so it is built by casting its number and named in the
// same IN-plus-number form that HSSI_IN produces.
constexpr WYS_PORT_DESC s_ir_fifo_in[] = {{DB_IPORT_FIFO_DATAIN, 1, "DATAIN", 0},
                                          {DB_IPORT_CLK, 1, "CLK", PI},
                                          {DB_IPORT_READCLK, 1, "READCLK", 0},
                                          {DB_IPORT_READENABLE, 1, "READENABLE", 0},
                                          {DB_IPORT_FIFO_WRITEENABLE, 1, "WRITEENABLE", 0},
                                          {DB_IPORT_BSLIPIN, 1, "BSLIPIN", 0},
                                          {DB_IPORT_DINFIFORX, 1, "DINFIFORX", 0},
                                          {DB_IPORT_FIFO_LOADEN, 1, "LOADEN", 0},
                                          {static_cast<DB_INPUT_PORT_TYPE>(4874), 1, "IN4874", 0},
                                          {DB_IPORT_FIFO_WRITECLK, 1, "WRITECLK", 0}};
constexpr WYS_PORT_DESC s_ir_fifo_out[] = {{DB_OPORT_DATAOUT, 1, "DATAOUT", 0},
                                           {DB_OPORT_BSLIPOUT, 1, "BSLIPOUT", 0},
                                           {DB_OPORT_TXOUT, 1, "TXOUT", 0}};
// OE here carries no PI flag, unlike the output buffer's OE; only CLK is marked.
constexpr WYS_PORT_DESC s_ddio_oe_in[] = {{DB_IPORT_OE, 1, "OE", 0},
                                          {DB_IPORT_CLK, 1, "CLK", PI},
                                          {DB_IPORT_CLK_HALF_RATE, 1, "CLKHR", 0},
                                          {DB_IPORT_CLK_FULL_RATE, 1, "CLKFR", 0}};
// A half-rate input takes the high and the low output of one DDIO input.
constexpr WYS_PORT_DESC s_half_rate_input_in[] = {
    {DB_IPORT_DATAINHI, 1, "DATAINHI", 0},
    {DB_IPORT_DATAINLO, 1, "DATAINLO", 0},
    {DB_IPORT_CLK, 1, "CLK", PI},
};
// CLKIN is 1 bit here, while the phase select's CLKIN of the same port type is 4 bits.
constexpr WYS_PORT_DESC s_read_clock_select_in[] = {{DB_IPORT_PHASE_CLKIN, 1, "CLKIN", 0}};

constexpr WYS_PORT_DESC s_duty_cycle_in[] = {{DB_IPORT_IN_CLK, 1, "CLKIN", 0},
                                             {DB_IPORT_DELAYCTRLIN, 1, "DELAYCTRLIN", 0}};
constexpr WYS_PORT_DESC s_duty_cycle_out[] = {{DB_OPORT_PHASE_CLKOUT, 1, "CLKOUT", 0}};

// Seven data inputs, DATAA to DATAG, at positions 0 to 6, then CIN at 7 and SHAREIN at 8; both
// lcell_comb rows share this table.
constexpr WYS_PORT_DESC s_lcell_in[] = {
    {DB_IPORT_DATAA, 1, "DATAA", 0}, {DB_IPORT_DATAB, 1, "DATAB", 0}, {DB_IPORT_DATAC, 1, "DATAC", 0},
    {DB_IPORT_DATAD, 1, "DATAD", 0}, {DB_IPORT_DATAE, 1, "DATAE", 0}, {DB_IPORT_DATAF, 1, "DATAF", 0},
    {DB_IPORT_DATAG, 1, "DATAG", 0}, {DB_IPORT_CIN, 1, "CIN", 0},     {DB_IPORT_SHAREIN, 1, "SHAREIN", 0},
};
// combout first: the primary output names the cell.
constexpr WYS_PORT_DESC s_lcell_out[] = {
    {DB_OPORT_COMBOUT, 1, "COMBOUT", 0},
    {DB_OPORT_SUMOUT, 1, "SUMOUT", 0},
    {DB_OPORT_COUT, 1, "COUT", 0},
    {DB_OPORT_SHAREOUT, 1, "SHAREOUT", 0},
};

// CLK, ENA, SCLR and SLOAD are PI, CLRN is LOW | PI, and D, ADATA and ASDATA carry no flags. Both
// ff rows use this table.
constexpr WYS_PORT_DESC s_ff_in[] = {
    {DB_IPORT_DATAIN, 1, "D", 0},     {DB_IPORT_CLK, 1, "CLK", PI},     {DB_IPORT_ENA, 1, "ENA", PI},
    {DB_IPORT_ACLR, 1, "CLRN", LOW | PI}, {DB_IPORT_SCLR, 1, "SCLR", PI}, {DB_IPORT_SLOAD, 1, "SLOAD", PI},
    {DB_IPORT_ADATA, 1, "ADATA", 0},  {DB_IPORT_ASDATA, 1, "ASDATA", 0},
};
constexpr WYS_PORT_DESC s_ff_out[] = {{DB_OPORT_Q, 1, "Q", 0}};

// Expands to sixteen entries for the two RAM ports. DATA sets the width of PORTADATAIN and
// PORTBDATAIN and ADDR the width of both address inputs; the write, read, clock, enable and clear
// inputs are 1 bit each and all PI.
#define RAM_PORTS_IN(DATA, ADDR)                                                           \
    {DB_IPORT_PORTADATAIN, DATA, "PORTADATAIN", 0}, {DB_IPORT_PORTAADDR, ADDR, "PORTAADDR", 0}, \
        {DB_IPORT_PORTAWE, 1, "PORTAWE", PI}, {DB_IPORT_PORTARE, 1, "PORTARE", PI},               \
        {DB_IPORT_PORTBDATAIN, DATA, "PORTBDATAIN", 0}, {DB_IPORT_PORTBADDR, ADDR, "PORTBADDR", 0}, \
        {DB_IPORT_PORTBWE, 1, "PORTBWE", PI}, {DB_IPORT_PORTBRE, 1, "PORTBRE", PI},               \
        {DB_IPORT_CLK0, 1, "CLK0", PI}, {DB_IPORT_CLK1, 1, "CLK1", PI}, {DB_IPORT_ENA0, 1, "ENA0", PI}, \
        {DB_IPORT_ENA1, 1, "ENA1", PI}, {DB_IPORT_ENA2, 1, "ENA2", PI}, {DB_IPORT_ENA3, 1, "ENA3", PI}, \
        {DB_IPORT_CLR0, 1, "CLR0", PI}, {DB_IPORT_CLR1, 1, "CLR1", PI}

// Torvik RAM has 20-bit data and 10-bit addresses on each port, and the 20-bit outputs below match
// its data width.
constexpr WYS_PORT_DESC s_torvik_ram_in[] = {RAM_PORTS_IN(20, 10)};
constexpr WYS_PORT_DESC s_torvik_ram_out[] = {{DB_OPORT_PORTADATAOUT, 20, "PORTADATAOUT", 0},
                                              {DB_OPORT_PORTBDATAOUT, 20, "PORTBDATAOUT", 0}};
// Dralen RAM narrows the data to 10 bits and keeps 10-bit addresses.
constexpr WYS_PORT_DESC s_dralen_ram_in[] = {RAM_PORTS_IN(10, 10)};
constexpr WYS_PORT_DESC s_dralen_ram_out[] = {{DB_OPORT_PORTADATAOUT, 10, "PORTADATAOUT", 0},
                                              {DB_OPORT_PORTBDATAOUT, 10, "PORTBDATAOUT", 0}};
#undef RAM_PORTS_IN

// The operands of the two multipliers, their coefficient select, the shared
// asynchronous clear and the clocks with their enables (clock n is bit n-1).
#define MAC_MULT_PORTS_IN(WIDTH)                                                              \
    {405, WIDTH, "DATAA0", PI}, {406, WIDTH, "DATAB0", PI}, {407, WIDTH, "DATAA1", PI},         \
        {408, WIDTH, "DATAB1", PI}, {3037, WIDTH, "DATAC0", PI}, {3358, WIDTH, "DATAC1", PI},    \
        {3039, 3, "COEFSELA", 0}, {3042, 3, "COEFSELB", 0}, {DB_IPORT_ACLR, 2, "ACLR", PI},   \
        {DB_IPORT_CLK, 4, "CLK", PI}, {DB_IPORT_ENA, 4, "ENA", PI}
// Six block ports come first, then the eleven ports of MAC_MULT_PORTS_IN, seventeen inputs in all.
// The multiplier's ACLR (2 bits) and its CLK and ENA (4 bits each) are port types apart from the
// 1-bit CLK0, ENA0 and ACLR0 before them. Some ports are given as bare numbers, and the
// static_assert still range-checks them.
constexpr WYS_PORT_DESC s_torvik_mac_in[] = {
    {DB_IPORT_AX, 27, "AX", 0}, {DB_IPORT_AY, 27, "AY", 0}, {DB_IPORT_CLK0, 1, "CLK0", PI},
    {DB_IPORT_ENA0, 1, "ENA0", PI}, {DB_IPORT_CLR0, 1, "ACLR0", PI}, {DB_IPORT_CIN, 64, "CASCADEIN", 0},
    MAC_MULT_PORTS_IN(27),
};
// The cascade outputs feed the next DSP block without routing.
constexpr WYS_PORT_DESC s_torvik_mac_out[] = {{DB_OPORT_RESULTA, 64, "RESULTA", 0},
                                              {362, 64, "RESULT0", 0},
                                              {363, 64, "RESULT1", 0},
                                              {DB_OPORT_CHAINOUT, 64, "CHAINOUT", 0},
                                              {DB_OPORT_SCANOUT, 27, "SCANOUTA", 0},
                                              {DB_OPORT_COUT, 64, "CASCADEOUT", 0}};
// Against the Torvik block, AX is 18 bits, AY 19 and CASCADEIN 37, while the multiplier operands
// stay at 27 bits.
constexpr WYS_PORT_DESC s_dralen_mac_in[] = {
    {DB_IPORT_AX, 18, "AX", 0}, {DB_IPORT_AY, 19, "AY", 0}, {DB_IPORT_CLK0, 1, "CLK0", PI},
    {DB_IPORT_ENA0, 1, "ENA0", PI}, {DB_IPORT_CLR0, 1, "ACLR0", PI}, {DB_IPORT_CIN, 37, "CASCADEIN", 0},
    MAC_MULT_PORTS_IN(27),
};
// RESULTA, CHAINOUT and CASCADEOUT are 37 bits, the CASCADEIN width, and SCANOUTA is 18, the AX
// width; RESULT0 and RESULT1 stay at 64.
constexpr WYS_PORT_DESC s_dralen_mac_out[] = {{DB_OPORT_RESULTA, 37, "RESULTA", 0},
                                              {362, 64, "RESULT0", 0},
                                              {363, 64, "RESULT1", 0},
                                              {DB_OPORT_CHAINOUT, 37, "CHAINOUT", 0},
                                              {DB_OPORT_SCANOUT, 18, "SCANOUTA", 0},
                                              {DB_OPORT_COUT, 37, "CASCADEOUT", 0}};
#undef MAC_MULT_PORTS_IN

// A LUT-RAM cell: one bit of a memory built from a memory LAB's LUTs.
#define MLAB_CELL_PORTS_IN(ADDR)                                                                     \
    {DB_IPORT_PORTADATAIN, 1, "PORTADATAIN", 0}, {DB_IPORT_PORTAADDR, ADDR, "PORTAADDR", 0},           \
        {DB_IPORT_PORTBADDR, ADDR, "PORTBADDR", 0}, {DB_IPORT_CLK0, 1, "CLK0", PI}, {DB_IPORT_ENA0, 1, "ENA0", PI}
// Five entries each. The Torvik cell has 6-bit addresses and the Dralen cell 5-bit ones, on both
// address ports.
constexpr WYS_PORT_DESC s_torvik_mlab_cell_in[] = {MLAB_CELL_PORTS_IN(6)};
constexpr WYS_PORT_DESC s_dralen_mlab_cell_in[] = {MLAB_CELL_PORTS_IN(5)};
#undef MLAB_CELL_PORTS_IN
// Both mlab_cell rows share this table: one output bit per cell.
constexpr WYS_PORT_DESC s_mlab_cell_out[] = {{DB_OPORT_PORTBDATAOUT, 1, "PORTBDATAOUT", 0}};

// The output stage of a DSP block, fed by the multiplier atom.
constexpr WYS_PORT_DESC s_mac_out_in[] = {
    {DB_IPORT_DATAIN, 64, "DATAIN", 0}, {DB_IPORT_CLK0, 1, "CLK0", PI}, {DB_IPORT_ENA0, 1, "ENA0", PI},
    {DB_IPORT_CLR0, 1, "ACLR0", PI},
};
// 64 bits, the width of DATAIN.
constexpr WYS_PORT_DESC s_mac_out_out[] = {{DB_OPORT_DATAOUT, 64, "DATAOUT", 0}};

// A 4-bit clock in and a 4-bit clock out, on the same port types that clkena uses at 1 bit.
constexpr WYS_PORT_DESC s_phy_clkbuf_in[] = {{DB_IPORT_IN_CLK, 4, "INCLK", 0}};
constexpr WYS_PORT_DESC s_phy_clkbuf_out[] = {{DB_OPORT_CLOCK_OUT, 4, "OUTCLK", 0}};
constexpr WYS_PORT_DESC s_leveling_delay_chain_in[] = {{DB_IPORT_PHASE_CLKIN, 1, "CLKIN", 0},
                                                       {DB_IPORT_DELAYCTRLIN, 7, "DELAYCTRLIN", 0}};

// Four clock inputs on one 4-bit port beside a 2-bit select; the output is the shared s_clock_out.
constexpr WYS_PORT_DESC s_clkselect_in[] = {{DB_IPORT_IN_CLK, 4, "INCLK", 0}, {DB_IPORT_CLKSELECT, 2, "CLKSELECT", 0}};
constexpr WYS_PORT_DESC s_clkburst_in[] = {{DB_IPORT_IN_CLK, 1, "INCLK", 0}, {DB_IPORT_ENA, 1, "ENA", PI}};
// CLKIN is 4 bits, IQTXRXCLK and REFIQCLK 2 bits each, and the rest 1 bit; none is marked PI.
constexpr WYS_PORT_DESC s_refclk_select_in[] = {
    {DB_IPORT_CLKIN, 4, "CLKIN", 0},       {DB_IPORT_ADJPLLIN, 1, "ADJPLLIN", 0},
    {DB_IPORT_CASCADEIN, 1, "CASCADEIN", 0}, {DB_IPORT_CORECLKIN, 1, "CORECLKIN", 0},
    {DB_IPORT_IQTXRXCLK, 2, "IQTXRXCLK", 0}, {DB_IPORT_REFIQCLK, 2, "REFIQCLK", 0},
};
// pll_refclk_select and both hssi_cdr_refclk_select_mux rows share this table.
constexpr WYS_PORT_DESC s_clkout[] = {{DB_OPORT_CLKOUT, 1, "CLKOUT", 0}};
// The counter-select bus encodes the index of the counter whose shift-enable output
// is driven.
constexpr WYS_PORT_DESC s_pll_reconfig_in[] = {
    {DB_IPORT_CLK, 1, "CLK", 0}, {DB_IPORT_DATAIN, 8, "DATAIN", 0}, {DB_IPORT_CNTSEL, 5, "CNTSEL", 0}};
// SHIFTENOUT is 18 bits; the 5-bit CNTSEL can number 0 to 31, which covers its 18 positions.
constexpr WYS_PORT_DESC s_pll_reconfig_out[] = {{DB_OPORT_DATAOUT, 8, "DATAOUT", 0},
                                                {DB_OPORT_SHIFTENOUT, 18, "SHIFTENOUT", 0}};
// One input per counter position of the group, and one from each PLL of the pair.
constexpr WYS_PORT_DESC s_extclk_in[] = {{DB_IPORT_CNTCLKIN, 18, "CNTCLKIN", 0},
                                         {DB_IPORT_FPLL0CLKIN, 1, "FPLL0CLKIN", 0},
                                         {DB_IPORT_FPLL1CLKIN, 1, "FPLL1CLKIN", 0},
                                         {DB_IPORT_EXTCLKENA, 1, "ENA", PI}};
constexpr WYS_PORT_DESC s_extclk_out[] = {{DB_OPORT_EXTCLK, 1, "EXTCLK", 0}};
// Index 0 the fast clock, 1 the load enable, each from an output counter.
constexpr WYS_PORT_DESC s_lvds_output_in[] = {{DB_IPORT_LVDS_COUNTER_IN, 2, "CNTCLKIN", 0}};
constexpr WYS_PORT_DESC s_lvds_output_out[] = {{DB_OPORT_LVDSCLK, 1, "LVDSCLK", 0}, {DB_OPORT_LOADEN, 1, "LOADEN", 0}};
// 8 bits in and 8 bits out on DPACLK, the width of the fractional PLL's VCOPH; PHOUT is 1 bit.
constexpr WYS_PORT_DESC s_dpa_output_in[] = {{DB_IPORT_DPA_VCOPH, 8, "VCOPH", 0}};
constexpr WYS_PORT_DESC s_dpa_output_out[] = {{DB_OPORT_CLKOUT, 8, "DPACLK", 0}, {DB_OPORT_PHOUT, 1, "PHOUT", 0}};
// 4752: the auxiliary clock a PMA AUX block drives.
constexpr WYS_PORT_DESC s_refclk_divider_in[] = {{DB_IPORT_REFCLKIN, 1, "REFCLKIN", 0}, {4752, 1, "IN4752", 0}};
constexpr WYS_PORT_DESC s_refclk_divider_out[] = {{DB_OPORT_REFCLKOUT, 1, "REFCLKOUT", 0}};
// Transceiver channel blocks: the clocks the clock module asks about, then the ports
// of the transceiver module's clustering, each one bit wide.
#define HSSI_IN(N) {N, 1, "IN" #N, 0}
// HSSI_OUT(5827) expands to {5827, 1, "OUT5827", 0}, just as HSSI_IN(N) gives a 1-bit, unflagged
// entry named IN followed by N, so the name is always built from the number.
#define HSSI_OUT(N) {N, 1, "OUT" #N, 0}
// DATAIN sits at position 0, then six numbered inputs.
constexpr WYS_PORT_DESC s_rx_pld_pcs_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0}, HSSI_IN(4811), HSSI_IN(5988),
                                             HSSI_IN(4835), HSSI_IN(6025), HSSI_IN(4810), HSSI_IN(5987)};
constexpr WYS_PORT_DESC s_rx_pld_pcs_out[] = {{DB_OPORT_RX_PLD_CLK, 1, "PLDRXCLKOUT", 0},
                                              {DB_OPORT_RX_PMA_CLK, 1, "PLDRXPMACLKOUT", 0},
                                              HSSI_OUT(5827)};
// 4810 and 5987 also appear in the RX interface's inputs; port types only have to be unique within
// one table.
constexpr WYS_PORT_DESC s_tx_pld_pcs_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0}, HSSI_IN(4851), HSSI_IN(4856),
                                             HSSI_IN(6052), HSSI_IN(4810), HSSI_IN(5987), HSSI_IN(4847)};
// PLDTXPMACLKOUT is 2 bits; 5818 and 6892 also appear among the RX PCS-PMA interface's outputs.
constexpr WYS_PORT_DESC s_tx_pld_pcs_out[] = {{DB_OPORT_TX_PLD_CLK, 1, "PLDTXCLKOUT", 0},
                                              {DB_OPORT_TX_PMA_CLK, 2, "PLDTXPMACLKOUT", 0},
                                              HSSI_OUT(5818), HSSI_OUT(6892)};
// The named clock and data come first, then 4802 and 4801; 4801 is also an input of the TX PCS-PMA
// interface.
constexpr WYS_PORT_DESC s_rx_pcs_pma_in[] = {{DB_IPORT_IN_CLK, 1, "CLKIN", 0}, {DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                             HSSI_IN(4802), HSSI_IN(4801)};
constexpr WYS_PORT_DESC s_rx_pcs_pma_out[] = {{DB_OPORT_DATAOUT, 1, "DATAOUT", 0}, HSSI_OUT(5818), HSSI_OUT(6892),
                                              HSSI_OUT(6891), HSSI_OUT(6893), HSSI_OUT(5821)};
// 4811 and 5988 also appear in the RX PLD interface's inputs.
constexpr WYS_PORT_DESC s_tx_pcs_pma_in[] = {{DB_IPORT_IN_CLK, 1, "CLKIN", 0}, {DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                             HSSI_IN(4801), HSSI_IN(4811), HSSI_IN(5988), HSSI_IN(6031)};
constexpr WYS_PORT_DESC s_tx_pcs_pma_out[] = {{DB_OPORT_DATAOUT, 1, "DATAOUT", 0}, HSSI_OUT(5861), HSSI_OUT(5817),
                                              HSSI_OUT(6946), HSSI_OUT(5863)};
constexpr WYS_PORT_DESC s_deser_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0}, HSSI_IN(3073), HSSI_IN(4754)};
// CLKDIVRX at position 0 and DOUT at 1 come ahead of the numbered output.
constexpr WYS_PORT_DESC s_deser_out[] = {{DB_OPORT_RX_PARALLEL_CLK, 1, "CLKDIVRX", 0}, {DB_OPORT_DATAOUT, 1, "DOUT", 0},
                                         HSSI_OUT(4194)};
// 4459 is also an input of the PMA TX buffer and of the Torvik 8G and Gen3 PCS tables, and this
// block's output 5535 also appears in the PMA buffer and Torvik PCS output tables.
constexpr WYS_PORT_DESC s_ser_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0}, HSSI_IN(4459), HSSI_IN(3071),
                                      HSSI_IN(3070)};
constexpr WYS_PORT_DESC s_ser_out[] = {{DB_OPORT_TX_PARALLEL_CLK, 1, "CLKDIVTX", 0}, {DB_OPORT_DATAOUT, 1, "DOUT", 0},
                                       HSSI_OUT(5535), HSSI_OUT(5814)};
// REFCLK and RSTN are named. 3355 is among the numbered inputs of many HSSI tables here, including
// the LC PLL, the PMA buffers and several Torvik PMA blocks.
constexpr WYS_PORT_DESC s_channel_pll_in[] = {{DB_IPORT_CDR_REFCLK, 1, "REFCLK", 0}, {DB_IPORT_PLL_RESET, 1, "RSTN", 0},
                                              HSSI_IN(3150), HSSI_IN(2891), HSSI_IN(3355)};
// CLKCDR sits at position 0 and LOCKED at position 3, the last.
constexpr WYS_PORT_DESC s_channel_pll_out[] = {{DB_OPORT_CLKCDR, 1, "CLKCDR", 0}, HSSI_OUT(4266), HSSI_OUT(4255),
                                                {DB_OPORT_CDR_PLL_LOCKED, 1, "LOCKED", 0}};
// Five named LC PLL ports, then 3560 and 3355.
constexpr WYS_PORT_DESC s_lc_pll_in[] = {
    {DB_IPORT_LC_PLL_RESET, 1, "RST", 0},       {DB_IPORT_LC_PLL_POWERDOWN, 1, "PDN", 0},
    {DB_IPORT_LC_PLL_REFCLK, 1, "REFCLK", 0},   {DB_IPORT_LC_PLL_PLDCLK, 1, "PLDCLK", 0},
    {DB_IPORT_LC_PLL_REFCLK_ALT, 1, "REFCLKALT", 0}, HSSI_IN(3560), HSSI_IN(3355),
};
// RX takes a 1-bit DATAIN and one loopback input, and drives two loopback outputs.
constexpr WYS_PORT_DESC s_lvds_rx_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                          {DB_IPORT_CLK0, 1, "CLK0", 0},
                                          {DB_IPORT_SERDES_FAST_CLK, 1, "FCLK", 0},
                                          {DB_IPORT_DPACLKIN, 1, "DPACLKIN", 0},
                                          {DB_IPORT_LVDS_RX_LOOPBACK_IN, 1, "LOOPBACKIN", 0}};
constexpr WYS_PORT_DESC s_lvds_rx_out[] = {{DB_OPORT_DATAOUT, 1, "DATAOUT", 0},
                                           {DB_OPORT_DIVFWDCLK, 1, "DIVFWDCLK", 0},
                                           {DB_OPORT_LVDS_RX_LOOPBACK_OUT0, 1, "LOOPBACKOUT0", 0},
                                           {DB_OPORT_LVDS_RX_LOOPBACK_OUT1, 1, "LOOPBACKOUT1", 0}};
// TX DATAIN is 10 bits, against RX's 1; TX takes two loopback inputs and drives one loopback
// output.
constexpr WYS_PORT_DESC s_lvds_tx_in[] = {{DB_IPORT_DATAIN, 10, "DATAIN", 0},
                                          {DB_IPORT_CLK0, 1, "CLK0", 0},
                                          {DB_IPORT_SERDES_FAST_CLK, 1, "FCLK", 0},
                                          {DB_IPORT_LVDS_TX_LOOPBACK_IN0, 1, "LOOPBACKIN0", 0},
                                          {DB_IPORT_LVDS_TX_LOOPBACK_IN1, 1, "LOOPBACKIN1", 0}};
constexpr WYS_PORT_DESC s_lvds_tx_out[] = {{DB_OPORT_DATAOUT, 1, "DATAOUT", 0},
                                           {DB_OPORT_LVDS_TX_LOOPBACK_OUT, 1, "LOOPBACKOUT", 0}};
// Unlike HSSI_IN, this casts the number to DB_INPUT_PORT_TYPE; e.g. DPA_IN(423) gives port type
// 423, 1 bit wide, named IN423, with no flags.
#define DPA_IN(N) {static_cast<DB_INPUT_PORT_TYPE>(N), 1, "IN" #N, 0}
// Eighteen inputs that mix named port types with DPA_IN numbers; DPACLKIN, at 2 bits, is the only
// one wider than 1.
constexpr WYS_PORT_DESC s_serdes_dpa_in[] = {{DB_IPORT_LVDS_RX_LOOPBACK_IN, 1, "LOOPBACKIN", 0},
                                             {DB_IPORT_LVDS_TX_LOOPBACK_IN0, 1, "LOOPBACKIN0", 0},
                                             {DB_IPORT_LVDS_TX_LOOPBACK_IN1, 1, "LOOPBACKIN1", 0},
                                             DPA_IN(423),
                                             DPA_IN(3361),
                                             {DB_IPORT_DPA_TX_FCLK, 1, "TXFCLK", 0},
                                             {DB_IPORT_DPA_RX_FCLK, 1, "RXFCLK", 0},
                                             DPA_IN(3364),
                                             {DB_IPORT_DPA_TX_LOOPBACK_IN, 1, "IN3365", 0},
                                             DPA_IN(3366),
                                             DPA_IN(3367),
                                             {DB_IPORT_DPA_TX_LOADEN, 1, "TXLOADEN", 0},
                                             DPA_IN(3369),
                                             {DB_IPORT_DPA_ULVDSOUT, 1, "ULVDSOUT", 0},
                                             {DB_IPORT_DPA_DATAIN, 1, "DATAIN", 0},
                                             {DB_IPORT_DPA_CLKIN, 2, "DPACLKIN", 0},
                                             DPA_IN(3373),
                                             {DB_IPORT_DPA_RX_LOADEN, 1, "RXLOADEN", 0}};
#undef DPA_IN
// Eight outputs; the cast 4598 entry is 2 bits, and the rest are 1.
constexpr WYS_PORT_DESC s_serdes_dpa_out[] = {{DB_OPORT_LVDS_RX_LOOPBACK_OUT0, 1, "LOOPBACKOUT0", 0},
                                              {DB_OPORT_DPA_TX_LOOPBACK_OUT, 1, "OUT244", 0},
                                              {DB_OPORT_LVDS_RX_LOOPBACK_OUT1, 1, "LOOPBACKOUT1", 0},
                                              {static_cast<DB_OUTPUT_PORT_TYPE>(4598), 2, "OUT4598", 0},
                                              {DB_OPORT_ULVDSIN, 1, "ULVDSIN", 0},
                                              {DB_OPORT_TX_LOCAL_FCLK, 1, "TXLOCALFCLK", 0},
                                              {DB_OPORT_DPA_TXOUT, 1, "TXOUT", 0},
                                              {DB_OPORT_DPA_DIVFWDCLK, 1, "DIVFWDCLK", 0}};
// Three named inputs, then 4751 and 3355; its outputs are in the shared s_pma_buf_out.
constexpr WYS_PORT_DESC s_pma_rx_buf_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                             {DB_IPORT_PMA_RX_BUF_REFCLK, 1, "REFCLK", 0},
                                             {DB_IPORT_PMA_BUF_SERIAL_CLK, 1, "SERIALCLK", 0},
                                             HSSI_IN(4751), HSSI_IN(3355)};
// Two named inputs, then 4459, 3355 and 4740; it shares s_pma_buf_out with the RX buffer.
constexpr WYS_PORT_DESC s_pma_tx_buf_in[] = {{DB_IPORT_DATAIN, 1, "DATAIN", 0},
                                             {DB_IPORT_PMA_BUF_SERIAL_CLK, 1, "SERIALCLK", 0},
                                             HSSI_IN(4459), HSSI_IN(3355), HSSI_IN(4740)};
// The serial data towards the pin, and the duplex loop-back of the buffer.
constexpr WYS_PORT_DESC s_pma_buf_out[] = {{DB_OPORT_DATAOUT, 1, "DATAOUT", 0}, HSSI_OUT(5535)};
// The x1 clocks from the channel and LC PLLs, then the four rows of bonded clocks.
constexpr WYS_PORT_DESC s_pma_tx_cgb_in[] = {
    {DB_IPORT_PMA_CGB_CLKIN, 1, "CLKIN", 0},
    HSSI_IN(4769), HSSI_IN(4767), HSSI_IN(4768), HSSI_IN(5979), HSSI_IN(5978), HSSI_IN(4771),
    HSSI_IN(4774), HSSI_IN(4778), HSSI_IN(4782), HSSI_IN(4786), HSSI_IN(4790), HSSI_IN(4794),
    HSSI_IN(4773), HSSI_IN(4777), HSSI_IN(4781), HSSI_IN(4785), HSSI_IN(4789), HSSI_IN(4793),
    HSSI_IN(4775), HSSI_IN(4779), HSSI_IN(4783), HSSI_IN(4787), HSSI_IN(4791), HSSI_IN(4795),
    HSSI_IN(4776), HSSI_IN(4780), HSSI_IN(4784), HSSI_IN(4788), HSSI_IN(4792), HSSI_IN(4796),
};
// PCLK at position 0, then three numbered outputs. The inputs above are 31 in all: CLKIN plus 30
// numbered ones.
constexpr WYS_PORT_DESC s_pma_tx_cgb_out[] = {{DB_OPORT_TX_CGB_PCLK, 1, "PCLK", 0}, HSSI_OUT(4190), HSSI_OUT(5800),
                                              HSSI_OUT(5803)};
// CALCLK and TESTCLK sit beside REFCLK and DATAIN; the output table adds 5759 to DATAOUT.
constexpr WYS_PORT_DESC s_pma_aux_in[] = {{DB_IPORT_PMA_AUX_REFCLK, 1, "REFCLK", 0},
                                          {DB_IPORT_PMA_AUX_CAL_CLK, 1, "CALCLK", 0},
                                          {DB_IPORT_PMA_AUX_TEST_CLK, 1, "TESTCLK", 0},
                                          {DB_IPORT_DATAIN, 1, "DATAIN", 0}};
constexpr WYS_PORT_DESC s_pma_aux_out[] = {{DB_OPORT_DATAOUT, 1, "DATAOUT", 0}, HSSI_OUT(5759)};
// CDR_REFCLK_SELECT_PORT(3) pastes 3 into both the enumerator and the name, giving
// {DB_IPORT_CDR_REFCLK_SELECT_IN3, 1, "REFCLKIN3", 0}. There are thirteen inputs, 0 to 12, each at
// the position of its number.
constexpr WYS_PORT_DESC s_cdr_refclk_select_in[] = {
#define CDR_REFCLK_SELECT_PORT(N) {DB_IPORT_CDR_REFCLK_SELECT_IN##N, 1, "REFCLKIN" #N, 0}
    CDR_REFCLK_SELECT_PORT(0), CDR_REFCLK_SELECT_PORT(1), CDR_REFCLK_SELECT_PORT(2),  CDR_REFCLK_SELECT_PORT(3),
    CDR_REFCLK_SELECT_PORT(4), CDR_REFCLK_SELECT_PORT(5), CDR_REFCLK_SELECT_PORT(6),  CDR_REFCLK_SELECT_PORT(7),
    CDR_REFCLK_SELECT_PORT(8), CDR_REFCLK_SELECT_PORT(9), CDR_REFCLK_SELECT_PORT(10), CDR_REFCLK_SELECT_PORT(11),
    CDR_REFCLK_SELECT_PORT(12),
#undef CDR_REFCLK_SELECT_PORT
};
// CLKOUT at 0 and two numbered outputs, then CLKCDR at 3 and LOCKED at 4.
constexpr WYS_PORT_DESC s_lc_pll_out[] = {{DB_OPORT_CLKOUT, 1, "CLKOUT", 0}, HSSI_OUT(6981), HSSI_OUT(6982),
                                          {DB_OPORT_CLKCDR, 1, "CLKCDR", 0}, {DB_OPORT_LC_PLL_LOCKED, 1, "LOCKED", 0}};
// The calibration block takes its RZQ pin's input buffer and feeds the termination logic
// blocks, which drive the output buffers they terminate.
constexpr WYS_PORT_DESC s_termination_in[] = {{DB_IPORT_RZQIN, 1, "RZQIN", 0}};
constexpr WYS_PORT_DESC s_termination_out[] = {{DB_OPORT_SERDATAOUT, 1, "SERDATAOUT", 0}};
// One 1-bit input, whose port type differs from the calibration block's SERDATAOUT output.
constexpr WYS_PORT_DESC s_termination_logic_in[] = {{DB_IPORT_SERDATAIN, 1, "SERDATAIN", 0}};
constexpr WYS_PORT_DESC s_termination_logic_out[] = {
    {DB_OPORT_SERIESTERMINATIONCONTROL, 1, "SERIESTERMINATIONCONTROL", 0}};

// Torvik transceiver blocks (the 8G PCS and the receive PCS blocks beside it also of
// Dralen and Mirtel): the ports their clustering, bonding chains and clock connections
// use, each one bit wide. A block that drives nothing has no outputs.
constexpr WYS_PORT_DESC s_tk_hssi_8g_rx_pcs_in[] = {
    HSSI_IN(4459), HSSI_IN(4484), HSSI_IN(4441), HSSI_IN(4478), HSSI_IN(4523), HSSI_IN(4456), HSSI_IN(4494),
    HSSI_IN(4497), HSSI_IN(4499), HSSI_IN(4517), HSSI_IN(4507), HSSI_IN(4513), HSSI_IN(4522), HSSI_IN(4455),
    HSSI_IN(4493), HSSI_IN(4496), HSSI_IN(4498), HSSI_IN(4516), HSSI_IN(4506), HSSI_IN(4512), HSSI_IN(4485),
};
constexpr WYS_PORT_DESC s_tk_hssi_8g_rx_pcs_out[] = {
    HSSI_OUT(5535), HSSI_OUT(5555), HSSI_OUT(5551), HSSI_OUT(5597), HSSI_OUT(5598),
};
// Thirteen inputs, several of them (4459, 4523, 4494, 4522, 4493) also inputs of the 8G RX PCS.
constexpr WYS_PORT_DESC s_tk_hssi_8g_tx_pcs_in[] = {
    HSSI_IN(4459), HSSI_IN(4544), HSSI_IN(4523), HSSI_IN(4494), HSSI_IN(4531), HSSI_IN(4549), HSSI_IN(4522),
    HSSI_IN(4493), HSSI_IN(4530), HSSI_IN(4548), HSSI_IN(4525),
    HSSI_IN(4551), HSSI_IN(4514),
};
constexpr WYS_PORT_DESC s_tk_hssi_8g_tx_pcs_out[] = {
    HSSI_OUT(5535), HSSI_OUT(5605), HSSI_OUT(5597), HSSI_OUT(5559), HSSI_OUT(5602), HSSI_OUT(5625), HSSI_OUT(5598),
    HSSI_OUT(5560), HSSI_OUT(5603), HSSI_OUT(5626),
};
// 4441 is also an input of the 8G RX PCS.
constexpr WYS_PORT_DESC s_tk_hssi_10g_rx_pcs_in[] = {HSSI_IN(5637), HSSI_IN(4441), HSSI_IN(5626), HSSI_IN(5634)};
constexpr WYS_PORT_DESC s_tk_hssi_10g_rx_pcs_out[] = {HSSI_OUT(4598)};
constexpr WYS_PORT_DESC s_tk_hssi_10g_tx_pcs_in[] = {
    HSSI_IN(3367), HSSI_IN(5650), HSSI_IN(5646), HSSI_IN(5648), HSSI_IN(5645), HSSI_IN(5641), HSSI_IN(5643),
    HSSI_IN(5657),
};
constexpr WYS_PORT_DESC s_tk_hssi_10g_tx_pcs_out[] = {
    HSSI_OUT(6546), HSSI_OUT(6535), HSSI_OUT(6529), HSSI_OUT(6525), HSSI_OUT(6527), HSSI_OUT(6534), HSSI_OUT(6530),
    HSSI_OUT(6532),
};
constexpr WYS_PORT_DESC s_tk_hssi_gen3_rx_pcs_in[] = {HSSI_IN(4459), HSSI_IN(5857)};
constexpr WYS_PORT_DESC s_tk_hssi_gen3_rx_pcs_out[] = {HSSI_OUT(5535), HSSI_OUT(6800)};
constexpr WYS_PORT_DESC s_tk_hssi_gen3_tx_pcs_in[] = {HSSI_IN(5626)};
constexpr WYS_PORT_DESC s_tk_hssi_gen3_tx_pcs_out[] = {HSSI_OUT(5535), HSSI_OUT(6808)};
constexpr WYS_PORT_DESC s_tk_hssi_rx_pcs_aux_in[] = {HSSI_IN(3219)};
constexpr WYS_PORT_DESC s_tk_hssi_rx_pcs_aux_out[] = {HSSI_OUT(5702)};
constexpr WYS_PORT_DESC s_tk_hssi_rx_pipe_in[] = {HSSI_IN(4666)};
constexpr WYS_PORT_DESC s_tk_hssi_rx_pipe_out[] = {HSSI_OUT(5715)};
// No output table: the row passes {} for its outputs, an empty span that ports_are_valid accepts
// and that leaves the row's port map with inputs only.
constexpr WYS_PORT_DESC s_tk_hssi_rx_pcs_datapath_in[] = {HSSI_IN(4677)};
// The controller side: address, write data and write strobe, and the two channel buses.
constexpr WYS_PORT_DESC s_tk_hssi_snmm_interface_in[] = {
    HSSI_IN(3355), HSSI_IN(3346), {DB_IPORT_SNMMADDRESS, 16, "SNMMADDRESS", 0},
    {DB_IPORT_SNMMWRITEDATA, 32, "SNMMWRITEDATA", 0}, {DB_IPORT_SNMMWRITE, 1, "SNMMWRITE", 0},
    {DB_IPORT_SNMMCHANNELIN_A, 180, "IN3347", 0}, {DB_IPORT_SNMMCHANNELIN_B, 180, "IN3344", 0}};
constexpr WYS_PORT_DESC s_tk_hssi_snmm_interface_out[] = {HSSI_OUT(4616)};
// Input-only as well; the row passes {} for its outputs.
constexpr WYS_PORT_DESC s_tk_hssi_rx_pcs_aligner_in[] = {HSSI_IN(5860), HSSI_IN(5898)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_rx_att_buf_in[] = {HSSI_IN(2891)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_rx_att_buf_out[] = {HSSI_OUT(6845)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_rx_att_deser_in[] = {HSSI_IN(5914), HSSI_IN(3355)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_rx_att_deser_out[] = {HSSI_OUT(5793)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_rx_att_in[] = {HSSI_IN(5952), HSSI_IN(3355)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_rx_att_out[] = {HSSI_OUT(6873), HSSI_OUT(5792)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_tx_att_ser_in[] = {HSSI_IN(5959), HSSI_IN(3355)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_tx_att_ser_out[] = {HSSI_OUT(6882), HSSI_OUT(6878)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_tx_att_in[] = {HSSI_IN(5967), HSSI_IN(5973), HSSI_IN(3355)};
constexpr WYS_PORT_DESC s_tk_hssi_pma_tx_att_out[] = {HSSI_OUT(6887)};
// The same ten inputs as s_dr_hssi_hip_in in a different order, so positions differ: 4068 is at
// position 0 here and 8 there, 4141 at 1 here and 0 there, and 5721 at 9 in both.
constexpr WYS_PORT_DESC s_tk_hssi_gen3_pcie_hip_in[] = {
    HSSI_IN(4068), HSSI_IN(4141), HSSI_IN(4142), HSSI_IN(4143), HSSI_IN(4144), HSSI_IN(4145), HSSI_IN(4146),
    HSSI_IN(4147), HSSI_IN(4148), HSSI_IN(5721),
};
// The Dralen and Mirtel hard IP: the lanes' data, its clock input and its hard reset.
constexpr WYS_PORT_DESC s_dr_hssi_hip_in[] = {
    HSSI_IN(4141), HSSI_IN(4142), HSSI_IN(4143), HSSI_IN(4144), HSSI_IN(4145),
    HSSI_IN(4146), HSSI_IN(4147), HSSI_IN(4148), HSSI_IN(4068), HSSI_IN(5721),
};
// The first eight outputs of the Torvik Gen3 hard IP, in the same order; the Torvik table adds
// 5132 as a ninth.
constexpr WYS_PORT_DESC s_dr_hssi_hip_out[] = {
    HSSI_OUT(5264), HSSI_OUT(5265), HSSI_OUT(5266), HSSI_OUT(5267),
    HSSI_OUT(5268), HSSI_OUT(5269), HSSI_OUT(5270), HSSI_OUT(5271),
};
constexpr WYS_PORT_DESC s_tk_hssi_gen3_pcie_hip_out[] = {
    HSSI_OUT(5264), HSSI_OUT(5265), HSSI_OUT(5266), HSSI_OUT(5267), HSSI_OUT(5268), HSSI_OUT(5269), HSSI_OUT(5270),
    HSSI_OUT(5271), HSSI_OUT(5132),
};
#undef HSSI_IN
#undef HSSI_OUT

// Short names for the table's family and mode columns. NO_MODE fills every row except the two ff
// rows, which give DEV_PHYS_IMPL_LAB.
constexpr WYS_FAMILY_GROUP ALL = WYS_ALL_FAMILIES;
constexpr WYS_FAMILY_GROUP TK = WYS_TORVIK_FAMILY;
constexpr WYS_FAMILY_GROUP DR = WYS_DRALEN_FAMILIES;
constexpr DEV_PHYS_IMPL_ENUM NO_MODE = DEV_PHYS_IMPL_INVALID;

// In ascending WYSIWYG number.
constexpr WYS_TYPE_DESC s_types[] = {
    {CDB_IO_PAD_ENUM, CDB_ATOM_IO_PAD_ENUM, CDB_ATOM_BASIC_IO_PAD, ALL, "io_pad", DEV_ELEMENT_IO_PAD, NO_MODE, 0,
     s_pad_in, s_pad_out},
    {CDB_IO_IBUF_ENUM, CDB_ATOM_IO_IBUF_ENUM, CDB_ATOM_BASIC_IO_IBUF, ALL, "io_ibuf", DEV_ELEMENT_IO_INPUT_BUFFER,
     NO_MODE, 0, s_ibuf_in, s_buffer_out},
    {CDB_IO_OBUF_ENUM, CDB_ATOM_IO_OBUF_ENUM, CDB_ATOM_BASIC_IO_OBUF, ALL, "io_obuf", DEV_ELEMENT_IO_OUTPUT_BUFFER,
     NO_MODE, 0, s_obuf_in, s_diff_buffer_out},
    {CDB_CLKBUF_ENUM, CDB_ATOM_CLKBUF_ENUM, CDB_ATOM_BASIC_CLKBUF, ALL, "clkena", DEV_ELEMENT_CLKENA, NO_MODE, 0,
     s_clkbuf_in, s_clock_out},
    {CDB_FRACTIONAL_PLL_ENUM, CDB_ATOM_FRACTIONAL_PLL_ENUM, CDB_ATOM_BASIC_FRACTIONAL_PLL, ALL, "fractional_pll",
     DEV_ELEMENT_FRACTIONAL_PLL, NO_MODE, 0, s_fpll_in, s_fpll_out},
    {CDB_PLL_OUTPUT_COUNTER_ENUM, CDB_ATOM_PLL_OUTPUT_COUNTER_ENUM, CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, ALL,
     "pll_output_counter", DEV_ELEMENT_PLL_OUTPUT_COUNTER, NO_MODE, 0, s_counter_in, s_counter_out},
    {CDB_PLL_DLL_OUTPUT_ENUM, CDB_ATOM_PLL_DLL_OUTPUT_ENUM, CDB_ATOM_BASIC_PLL_DLL_OUTPUT, ALL, "pll_dll_output",
     DEV_ELEMENT_INVALID, NO_MODE, 0, s_pll_dll_output_in, s_pll_dll_output_out},
    {CDB_DLL_ENUM, CDB_ATOM_DLL_ENUM, CDB_ATOM_BASIC_DLL, ALL, "dll", DEV_ELEMENT_INVALID, NO_MODE, 0, s_dll_in,
     s_dll_out},
    {CDB_DELAY_CHAIN_ENUM, CDB_ATOM_DELAY_CHAIN_ENUM, CDB_ATOM_BASIC_DELAY_CHAIN, ALL, "delay_chain",
     DEV_ELEMENT_DELAY_CHAIN, NO_MODE, 0, s_delay_chain_in, s_dataout},
    {CDB_DQS_DELAY_CHAIN_ENUM, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, CDB_ATOM_BASIC_DQS_DELAY_CHAIN, ALL,
     "dqs_delay_chain", DEV_ELEMENT_INVALID, NO_MODE, 0, s_dqs_delay_chain_in, s_dqs_delay_chain_out},
    {CDB_DQS_CONFIG_ENUM, CDB_ATOM_DQS_CONFIG_ENUM, CDB_ATOM_BASIC_DQS_CONFIG, ALL, "dqs_config",
     DEV_ELEMENT_INVALID, NO_MODE, 0, s_clocked_data_in, s_dqs_config_out},
    {CDB_DQS_ENABLE_CTRL_ENUM, CDB_ATOM_DQS_ENABLE_CTRL_ENUM, CDB_ATOM_BASIC_DQS_ENABLE_CTRL, ALL,
     "dqs_enable_ctrl", DEV_ELEMENT_INVALID, NO_MODE, 0, s_dqs_enable_ctrl_in, s_dqs_enable_ctrl_out},
    {CDB_IO_CONFIG_ENUM, CDB_ATOM_IO_CONFIG_ENUM, CDB_ATOM_BASIC_IO_CONFIG, ALL, "io_config", DEV_ELEMENT_IO_CONFIG,
     NO_MODE, 0, s_io_config_in, s_io_config_out},
    {CDB_DDIO_IN_ENUM, CDB_ATOM_DDIO_IN_ENUM, CDB_ATOM_BASIC_DDIO_IN, ALL, "ddio_in", DEV_ELEMENT_DDIO_IN, NO_MODE,
     0, s_ddio_in_in, s_ddio_in_out},
    {CDB_DDIO_OUT_ENUM, CDB_ATOM_DDIO_OUT_ENUM, CDB_ATOM_BASIC_DDIO_OUT, ALL, "ddio_out", DEV_ELEMENT_DDIO_OUT,
     NO_MODE, 0, s_ddio_out_in, s_dataout},
    {CDB_CLK_PHASE_SELECT_ENUM, CDB_ATOM_CLK_PHASE_SELECT_ENUM, CDB_ATOM_BASIC_CLK_PHASE_SELECT, ALL,
     "clk_phase_select", DEV_ELEMENT_INVALID, NO_MODE, 0, s_phase_select_in, s_phase_select_out},
    {CDB_INPUT_PHASE_ALIGNMENT_ENUM, CDB_ATOM_INPUT_PHASE_ALIGNMENT_ENUM, CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, ALL,
     "input_phase_alignment", DEV_ELEMENT_INPUT_PHASE_ALIGNMENT, NO_MODE, 0, s_input_alignment_in, s_dataout},
    {CDB_READ_FIFO_ENUM, CDB_ATOM_READ_FIFO_ENUM, CDB_ATOM_BASIC_READ_FIFO, ALL, "read_fifo", DEV_ELEMENT_READ_FIFO,
     NO_MODE, 0, s_read_fifo_in, s_dataout},
    {CDB_IR_FIFO_USERDES_ENUM, CDB_ATOM_IR_FIFO_USERDES_ENUM, CDB_ATOM_BASIC_IR_FIFO_USERDES, ALL,
     "ir_fifo_userdes", DEV_ELEMENT_IR_FIFO_USERDES, NO_MODE, 0, s_ir_fifo_in, s_ir_fifo_out},
    {CDB_VFIFO_ENUM, CDB_ATOM_VFIFO_ENUM, CDB_ATOM_BASIC_VFIFO, ALL, "vfifo", DEV_ELEMENT_INVALID, NO_MODE, 0,
     s_vfifo_in, s_dataout},
    {CDB_DUTY_CYCLE_ADJUSTMENT_ENUM, CDB_ATOM_DUTY_CYCLE_ADJUSTMENT_ENUM, CDB_ATOM_BASIC_DUTY_CYCLE_ADJUSTMENT, ALL,
     "duty_cycle_adjustment", DEV_ELEMENT_DUTY_CYCLE_ADJUSTMENT, NO_MODE, 0, s_duty_cycle_in, s_duty_cycle_out},
    {CDB_PSEUDO_DIFF_OUT_ENUM, CDB_ATOM_PSEUDO_DIFF_OUT_ENUM, CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, ALL, "pseudo_diff_out",
     DEV_ELEMENT_PSEUDO_DIFF_OUT, NO_MODE, 0, s_splitter_in, s_diff_buffer_out},
    {CDB_LEVELING_DELAY_CHAIN_ENUM, CDB_ATOM_LEVELING_DELAY_CHAIN_ENUM, CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, ALL,
     "leveling_delay_chain", DEV_ELEMENT_INVALID, NO_MODE, 0, s_leveling_delay_chain_in, s_phase_select_out},
    {CDB_DDIO_OE_ENUM, CDB_ATOM_DDIO_OE_ENUM, CDB_ATOM_BASIC_DDIO_OE, ALL, "ddio_oe", DEV_ELEMENT_DDIO_OE, NO_MODE, 0,
     s_ddio_oe_in, s_dataout},
    {CDB_OUTPUT_PHASE_ALIGNMENT_ENUM, CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM, CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, ALL,
     "output_phase_alignment", DEV_ELEMENT_OUTPUT_ALIGNMENT, NO_MODE, 0, s_clocked_data_in, s_dataout},
    {CDB_HALF_RATE_INPUT_ENUM, CDB_ATOM_HALF_RATE_INPUT_ENUM, CDB_ATOM_BASIC_HALF_RATE_INPUT, ALL, "half_rate_input",
     DEV_ELEMENT_HALF_RATE_INPUT, NO_MODE, 0, s_half_rate_input_in, s_dataout},
    {CDB_READ_FIFO_READ_CLOCK_SELECT_ENUM, CDB_ATOM_READ_FIFO_READ_CLOCK_SELECT_ENUM,
     CDB_ATOM_BASIC_READ_FIFO_READ_CLOCK_SELECT, ALL, "read_fifo_read_clock_select",
     DEV_ELEMENT_READ_FIFO_READ_CLOCK_SELECT, NO_MODE, 0, s_read_clock_select_in, s_phase_select_out},
    {CDB_DLL_OFFSET_CTRL_ENUM, CDB_ATOM_DLL_OFFSET_CTRL_ENUM, CDB_ATOM_BASIC_DLL_OFFSET_CTRL, ALL, "dll_offset_ctrl",
     DEV_ELEMENT_INVALID, NO_MODE, 0, s_dll_offset_ctrl_in, s_dll_offset_ctrl_out},
    {CDB_IO_CLOCK_DIVIDER_ENUM, CDB_ATOM_IO_CLOCK_DIVIDER_ENUM, CDB_ATOM_BASIC_IO_CLOCK_DIVIDER, ALL,
     "io_clock_divider", DEV_ELEMENT_INVALID, NO_MODE, 0, s_io_clock_divider_in, s_io_clock_divider_out},
    {CDB_LFIFO_ENUM, CDB_ATOM_LFIFO_ENUM, CDB_ATOM_BASIC_LFIFO, ALL, "lfifo", DEV_ELEMENT_INVALID, NO_MODE, 0,
     s_lfifo_in, s_lfifo_out},
    {CDB_READ_FIFO_READ_ENABLE_ENUM, CDB_ATOM_READ_FIFO_READ_ENABLE_ENUM, CDB_ATOM_BASIC_READ_FIFO_READ_ENABLE, ALL,
     "read_fifo_read_enable", DEV_ELEMENT_INVALID, NO_MODE, 0, s_read_enable_in, s_read_enable_out},
    {CDB_DRALEN_MEM_PHY_ENUM, CDB_ATOM_DRALEN_MEM_PHY_ENUM, CDB_ATOM_BASIC_MEM_PHY, DR, "mem_phy", DEV_ELEMENT_INVALID,
     NO_MODE, 0, s_mem_phy_in, s_mem_phy_out},
    {CDB_DRALEN_HMC_ENUM, CDB_ATOM_DRALEN_HMC_ENUM, CDB_ATOM_BASIC_HMC, DR, "hmc", DEV_ELEMENT_INVALID, NO_MODE, 0,
     s_hmc_in, s_hmc_out},
    {CDB_TORVIK_LCELL_COMB_ENUM, CDB_ATOM_TORVIK_LCELL_COMB_ENUM, CDB_ATOM_BASIC_LCELL_COMB, TK, "lcell_comb",
     DEV_ELEMENT_LAB, NO_MODE, 6, s_lcell_in, s_lcell_out},
    {CDB_DRALEN_LCELL_COMB_ENUM, CDB_ATOM_DRALEN_LCELL_COMB_ENUM, CDB_ATOM_BASIC_LCELL_COMB, DR, "lcell_comb",
     DEV_ELEMENT_LAB, NO_MODE, 6, s_lcell_in, s_lcell_out},
    {CDB_TORVIK_FF_ENUM, CDB_ATOM_TORVIK_FF_ENUM, CDB_ATOM_BASIC_FF, TK, "ff", DEV_ELEMENT_LAB, DEV_PHYS_IMPL_LAB, 0,
     s_ff_in, s_ff_out},
    {CDB_DRALEN_FF_ENUM, CDB_ATOM_DRALEN_FF_ENUM, CDB_ATOM_BASIC_FF, DR, "ff", DEV_ELEMENT_LAB, DEV_PHYS_IMPL_LAB, 0,
     s_ff_in, s_ff_out},
    {CDB_TORVIK_RAM_BLOCK_ENUM, CDB_ATOM_TORVIK_RAM_BLOCK_ENUM, CDB_ATOM_BASIC_RAM, TK, "ram_block",
     DEV_ELEMENT_M10K, NO_MODE, 0, s_torvik_ram_in, s_torvik_ram_out},
    {CDB_DRALEN_RAM_BLOCK_ENUM, CDB_ATOM_DRALEN_RAM_BLOCK_ENUM, CDB_ATOM_BASIC_RAM, DR, "ram_block",
     DEV_ELEMENT_M10K, NO_MODE, 0, s_dralen_ram_in, s_dralen_ram_out},
    {CDB_TORVIK_MAC_ENUM, CDB_ATOM_TORVIK_MAC_ENUM, CDB_ATOM_BASIC_MAC, TK, "mac", DEV_ELEMENT_DSP, NO_MODE, 0,
     s_torvik_mac_in, s_torvik_mac_out},
    {CDB_DRALEN_MAC_ENUM, CDB_ATOM_DRALEN_MAC_ENUM, CDB_ATOM_BASIC_MAC, DR, "mac", DEV_ELEMENT_DSP, NO_MODE, 0,
     s_dralen_mac_in, s_dralen_mac_out},
    {CDB_TORVIK_MLAB_CELL_ENUM, CDB_ATOM_TORVIK_MLAB_CELL_ENUM, CDB_ATOM_BASIC_LUTRAM, TK, "mlab_cell",
     DEV_ELEMENT_LAB, NO_MODE, 0, s_torvik_mlab_cell_in, s_mlab_cell_out},
    {CDB_DRALEN_MLAB_CELL_ENUM, CDB_ATOM_DRALEN_MLAB_CELL_ENUM, CDB_ATOM_BASIC_LUTRAM, DR, "mlab_cell",
     DEV_ELEMENT_LAB, NO_MODE, 0, s_dralen_mlab_cell_in, s_mlab_cell_out},
    {CDB_MAC_OUT_ENUM, CDB_ATOM_MAC_OUT_ENUM, CDB_ATOM_BASIC_MAC_OUT, ALL, "mac_out", DEV_ELEMENT_DSP, NO_MODE, 0,
     s_mac_out_in, s_mac_out_out},
    {CDB_PHY_CLKBUF_ENUM, CDB_ATOM_PHY_CLKBUF_ENUM, CDB_ATOM_BASIC_PHY_CLKBUF, ALL, "phy_clkbuf",
     DEV_ELEMENT_INVALID, NO_MODE, 0, s_phy_clkbuf_in, s_phy_clkbuf_out},
    {CDB_TERMINATION_ENUM, CDB_ATOM_TERMINATION_ENUM, CDB_ATOM_BASIC_TERMINATION, ALL, "termination",
     DEV_ELEMENT_OCT_CAL_BLOCK, NO_MODE, 0, s_termination_in, s_termination_out},
    {CDB_TERMINATION_LOGIC_ENUM, CDB_ATOM_TERMINATION_LOGIC_ENUM, CDB_ATOM_BASIC_TERMINATION_LOGIC, ALL,
     "termination_logic", DEV_ELEMENT_OCT_LOGIC_BLOCK, NO_MODE, 0, s_termination_logic_in, s_termination_logic_out},
    {CDB_CLKSELECT_ENUM, CDB_ATOM_CLKSELECT_ENUM, CDB_ATOM_BASIC_CLKSELECT, ALL, "clkselect", DEV_ELEMENT_CLKSELECT, NO_MODE, 0, s_clkselect_in,
     s_clock_out},
    {CDB_CLKBURST_ENUM, CDB_ATOM_CLKBURST_ENUM, CDB_ATOM_BASIC_CLKBURST, ALL, "clkburst", DEV_ELEMENT_CLKBURST, NO_MODE, 0, s_clkburst_in,
     s_clock_out},
    {CDB_PLL_REFCLK_SELECT_ENUM, CDB_ATOM_PLL_REFCLK_SELECT_ENUM, CDB_ATOM_BASIC_PLL_REFCLK_SELECT, ALL, "pll_refclk_select", DEV_ELEMENT_PLL_REFCLK_SELECT, NO_MODE, 0, s_refclk_select_in,
     s_clkout},
    {CDB_PLL_RECONFIG_ENUM, CDB_ATOM_PLL_RECONFIG_ENUM, CDB_ATOM_BASIC_PLL_RECONFIG, ALL, "pll_reconfig", DEV_ELEMENT_PLL_RECONFIG, NO_MODE, 0, s_pll_reconfig_in,
     s_pll_reconfig_out},
    {CDB_PLL_EXTCLK_OUTPUT_ENUM, CDB_ATOM_PLL_EXTCLK_OUTPUT_ENUM, CDB_ATOM_BASIC_PLL_EXTCLK_OUTPUT, ALL, "pll_extclk_output", DEV_ELEMENT_PLL_EXTCLK_OUTPUT, NO_MODE, 0, s_extclk_in,
     s_extclk_out},
    {CDB_PLL_LVDS_OUTPUT_ENUM, CDB_ATOM_PLL_LVDS_OUTPUT_ENUM, CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, ALL, "pll_lvds_output", DEV_ELEMENT_PLL_LVDS_OUTPUT, NO_MODE, 0, s_lvds_output_in,
     s_lvds_output_out},
    {CDB_PLL_DPA_OUTPUT_ENUM, CDB_ATOM_PLL_DPA_OUTPUT_ENUM, CDB_ATOM_BASIC_PLL_DPA_OUTPUT, ALL, "pll_dpa_output", DEV_ELEMENT_PLL_DPA_OUTPUT, NO_MODE, 0, s_dpa_output_in,
     s_dpa_output_out},
    {CDB_HSSI_REFCLK_DIVIDER_ENUM, CDB_ATOM_HSSI_REFCLK_DIVIDER_ENUM, CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, ALL, "hssi_refclk_divider", DEV_ELEMENT_HSSI_REFCLK_DIVIDER, NO_MODE, 0, s_refclk_divider_in,
     s_refclk_divider_out},
    {CDB_HSSI_RX_PLD_PCS_INTERFACE_ENUM, CDB_ATOM_HSSI_RX_PLD_PCS_INTERFACE_ENUM, CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, ALL, "hssi_rx_pld_pcs_interface", DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, NO_MODE, 0, s_rx_pld_pcs_in,
     s_rx_pld_pcs_out},
    {CDB_HSSI_TX_PLD_PCS_INTERFACE_ENUM, CDB_ATOM_HSSI_TX_PLD_PCS_INTERFACE_ENUM, CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, ALL, "hssi_tx_pld_pcs_interface", DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, NO_MODE, 0, s_tx_pld_pcs_in,
     s_tx_pld_pcs_out},
    {CDB_HSSI_RX_PCS_PMA_INTERFACE_ENUM, CDB_ATOM_HSSI_RX_PCS_PMA_INTERFACE_ENUM, CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, ALL, "hssi_rx_pcs_pma_interface", DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, NO_MODE, 0, s_rx_pcs_pma_in,
     s_rx_pcs_pma_out},
    {CDB_HSSI_TX_PCS_PMA_INTERFACE_ENUM, CDB_ATOM_HSSI_TX_PCS_PMA_INTERFACE_ENUM, CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, ALL, "hssi_tx_pcs_pma_interface", DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, NO_MODE, 0, s_tx_pcs_pma_in,
     s_tx_pcs_pma_out},
    {CDB_HSSI_PMA_RX_DESER_ENUM, CDB_ATOM_HSSI_PMA_RX_DESER_ENUM, CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, ALL, "hssi_pma_rx_deser", DEV_ELEMENT_HSSI_PMA_RX_DESER, NO_MODE, 0, s_deser_in,
     s_deser_out},
    {CDB_HSSI_PMA_TX_SER_ENUM, CDB_ATOM_HSSI_PMA_TX_SER_ENUM, CDB_ATOM_BASIC_HSSI_PMA_TX_SER, ALL, "hssi_pma_tx_ser", DEV_ELEMENT_HSSI_PMA_TX_SER, NO_MODE, 0, s_ser_in,
     s_ser_out},
    {CDB_HSSI_CHANNEL_PLL_ENUM, CDB_ATOM_HSSI_CHANNEL_PLL_ENUM, CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, ALL, "hssi_channel_pll", DEV_ELEMENT_CDR_PLL, NO_MODE, 0, s_channel_pll_in,
     s_channel_pll_out},
    {CDB_HSSI_LC_PLL_ENUM, CDB_ATOM_HSSI_LC_PLL_ENUM, CDB_ATOM_BASIC_HSSI_LC_PLL, ALL, "hssi_lc_pll", DEV_ELEMENT_LC_PLL, NO_MODE, 0, s_lc_pll_in,
     s_lc_pll_out},
    {CDB_HSSI_CDR_REFCLK_SELECT_MUX_ENUM, CDB_ATOM_DRALEN_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX,
     DR, "hssi_cdr_refclk_select_mux", DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, NO_MODE, 0, s_cdr_refclk_select_in, s_clkout},
    {CDB_LVDS_RX_ENUM, CDB_ATOM_LVDS_RX_ENUM, CDB_ATOM_BASIC_LVDS_RX, ALL, "lvds_rx", DEV_ELEMENT_LVDS_RX, NO_MODE, 0,
     s_lvds_rx_in, s_lvds_rx_out},
    {CDB_LVDS_TX_ENUM, CDB_ATOM_LVDS_TX_ENUM, CDB_ATOM_BASIC_LVDS_TX, ALL, "lvds_tx", DEV_ELEMENT_LVDS_TX, NO_MODE, 0,
     s_lvds_tx_in, s_lvds_tx_out},
    {CDB_HSSI_PMA_RX_BUF_ENUM, CDB_ATOM_DRALEN_HSSI_PMA_RX_BUF_ENUM, CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, DR, "hssi_pma_rx_buf",
     DEV_ELEMENT_HSSI_PMA_RX_BUF, NO_MODE, 0, s_pma_rx_buf_in, s_pma_buf_out},
    {CDB_HSSI_PMA_TX_BUF_ENUM, CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, DR, "hssi_pma_tx_buf",
     DEV_ELEMENT_HSSI_PMA_TX_BUF, NO_MODE, 0, s_pma_tx_buf_in, s_pma_buf_out},
    {CDB_HSSI_PMA_TX_CGB_ENUM, CDB_ATOM_HSSI_PMA_TX_CGB_ENUM, CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, DR, "hssi_pma_tx_cgb",
     DEV_ELEMENT_HSSI_PMA_TX_CGB, NO_MODE, 0, s_pma_tx_cgb_in, s_pma_tx_cgb_out},
    {CDB_HSSI_PMA_AUX_ENUM, CDB_ATOM_HSSI_PMA_AUX_ENUM, CDB_ATOM_BASIC_HSSI_PMA_AUX, ALL, "hssi_pma_aux",
     DEV_ELEMENT_HSSI_PMA_AUX, NO_MODE, 0, s_pma_aux_in, s_pma_aux_out},    {CDB_TORVIK_HSSI_8G_RX_PCS_ENUM, CDB_ATOM_TORVIK_HSSI_8G_RX_PCS_ENUM, CDB_ATOM_BASIC_HSSI_8G_RX_PCS, ALL, "hssi_8g_rx_pcs", DEV_ELEMENT_HSSI_8G_RX_PCS, NO_MODE, 0,
     s_tk_hssi_8g_rx_pcs_in, s_tk_hssi_8g_rx_pcs_out},
    {CDB_TORVIK_HSSI_8G_TX_PCS_ENUM, CDB_ATOM_TORVIK_HSSI_8G_TX_PCS_ENUM, CDB_ATOM_BASIC_HSSI_8G_TX_PCS, ALL, "hssi_8g_tx_pcs", DEV_ELEMENT_HSSI_8G_TX_PCS, NO_MODE, 0,
     s_tk_hssi_8g_tx_pcs_in, s_tk_hssi_8g_tx_pcs_out},
    {CDB_TORVIK_HSSI_10G_RX_PCS_ENUM, CDB_ATOM_TORVIK_HSSI_10G_RX_PCS_ENUM, CDB_ATOM_BASIC_HSSI_10G_RX_PCS, TK, "hssi_10g_rx_pcs", DEV_ELEMENT_HSSI_10G_RX_PCS, NO_MODE, 0,
     s_tk_hssi_10g_rx_pcs_in, s_tk_hssi_10g_rx_pcs_out},
    {CDB_TORVIK_HSSI_10G_TX_PCS_ENUM, CDB_ATOM_TORVIK_HSSI_10G_TX_PCS_ENUM, CDB_ATOM_BASIC_HSSI_10G_TX_PCS, TK, "hssi_10g_tx_pcs", DEV_ELEMENT_HSSI_10G_TX_PCS, NO_MODE, 0,
     s_tk_hssi_10g_tx_pcs_in, s_tk_hssi_10g_tx_pcs_out},
    {CDB_TORVIK_HSSI_GEN3_RX_PCS_ENUM, CDB_ATOM_TORVIK_HSSI_GEN3_RX_PCS_ENUM, CDB_ATOM_BASIC_HSSI_GEN3_RX_PCS, TK, "hssi_gen3_rx_pcs", DEV_ELEMENT_HSSI_GEN3_RX_PCS, NO_MODE, 0,
     s_tk_hssi_gen3_rx_pcs_in, s_tk_hssi_gen3_rx_pcs_out},
    {CDB_TORVIK_HSSI_GEN3_TX_PCS_ENUM, CDB_ATOM_TORVIK_HSSI_GEN3_TX_PCS_ENUM, CDB_ATOM_BASIC_HSSI_GEN3_TX_PCS, TK, "hssi_gen3_tx_pcs", DEV_ELEMENT_HSSI_GEN3_TX_PCS, NO_MODE, 0,
     s_tk_hssi_gen3_tx_pcs_in, s_tk_hssi_gen3_tx_pcs_out},
    {CDB_TORVIK_HSSI_RX_PCS_AUX_ENUM, CDB_ATOM_TORVIK_HSSI_RX_PCS_AUX_ENUM, CDB_ATOM_BASIC_HSSI_RX_PCS_AUX, ALL, "hssi_rx_pcs_aux", DEV_ELEMENT_HSSI_RX_PCS_AUX, NO_MODE, 0,
     s_tk_hssi_rx_pcs_aux_in, s_tk_hssi_rx_pcs_aux_out},
    {CDB_TORVIK_HSSI_RX_PIPE_ENUM, CDB_ATOM_TORVIK_HSSI_RX_PIPE_ENUM, CDB_ATOM_BASIC_HSSI_RX_PIPE, ALL, "hssi_rx_pipe", DEV_ELEMENT_HSSI_RX_PIPE, NO_MODE, 0,
     s_tk_hssi_rx_pipe_in, s_tk_hssi_rx_pipe_out},
    {CDB_TORVIK_HSSI_RX_PCS_DATAPATH_ENUM, CDB_ATOM_TORVIK_HSSI_RX_PCS_DATAPATH_ENUM, CDB_ATOM_BASIC_HSSI_RX_PCS_DATAPATH, ALL, "hssi_rx_pcs_datapath", DEV_ELEMENT_HSSI_RX_PCS_DATAPATH, NO_MODE, 0,
     s_tk_hssi_rx_pcs_datapath_in, {}},
    {CDB_TORVIK_HSSI_SNMM_INTERFACE_ENUM, CDB_ATOM_TORVIK_HSSI_SNMM_INTERFACE_ENUM, CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE, TK, "hssi_snmm_interface", DEV_ELEMENT_HSSI_SNMM_INTERFACE, NO_MODE, 0,
     s_tk_hssi_snmm_interface_in, s_tk_hssi_snmm_interface_out},
    {CDB_TORVIK_HSSI_RX_PCS_ALIGNER_ENUM, CDB_ATOM_TORVIK_HSSI_RX_PCS_ALIGNER_ENUM, CDB_ATOM_BASIC_HSSI_RX_PCS_ALIGNER, TK, "hssi_rx_pcs_aligner", DEV_ELEMENT_HSSI_RX_PCS_ALIGNER, NO_MODE, 0,
     s_tk_hssi_rx_pcs_aligner_in, {}},
    {CDB_TORVIK_HSSI_PMA_RX_ATT_BUF_ENUM, CDB_ATOM_TORVIK_HSSI_PMA_RX_ATT_BUF_ENUM, CDB_ATOM_BASIC_HSSI_PMA_RX_ATT_BUF, TK, "hssi_pma_rx_att_buf", DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, NO_MODE, 0,
     s_tk_hssi_pma_rx_att_buf_in, s_tk_hssi_pma_rx_att_buf_out},
    {CDB_TORVIK_HSSI_PMA_RX_ATT_DESER_ENUM, CDB_ATOM_TORVIK_HSSI_PMA_RX_ATT_DESER_ENUM, CDB_ATOM_BASIC_HSSI_PMA_RX_ATT_DESER, TK, "hssi_pma_rx_att_deser", DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, NO_MODE, 0,
     s_tk_hssi_pma_rx_att_deser_in, s_tk_hssi_pma_rx_att_deser_out},
    {CDB_TORVIK_HSSI_PMA_RX_ATT_ENUM, CDB_ATOM_TORVIK_HSSI_PMA_RX_ATT_ENUM, CDB_ATOM_BASIC_HSSI_PMA_RX_ATT, TK, "hssi_pma_rx_att", DEV_ELEMENT_HSSI_PMA_RX_ATT, NO_MODE, 0,
     s_tk_hssi_pma_rx_att_in, s_tk_hssi_pma_rx_att_out},
    {CDB_TORVIK_HSSI_PMA_TX_ATT_SER_ENUM, CDB_ATOM_TORVIK_HSSI_PMA_TX_ATT_SER_ENUM, CDB_ATOM_BASIC_HSSI_PMA_TX_ATT_SER, TK, "hssi_pma_tx_att_ser", DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, NO_MODE, 0,
     s_tk_hssi_pma_tx_att_ser_in, s_tk_hssi_pma_tx_att_ser_out},
    {CDB_TORVIK_HSSI_PMA_TX_ATT_ENUM, CDB_ATOM_TORVIK_HSSI_PMA_TX_ATT_ENUM, CDB_ATOM_BASIC_HSSI_PMA_TX_ATT, TK, "hssi_pma_tx_att", DEV_ELEMENT_HSSI_PMA_TX_ATT, NO_MODE, 0,
     s_tk_hssi_pma_tx_att_in, s_tk_hssi_pma_tx_att_out},
    {CDB_TORVIK_HSSI_GEN3_PCIE_HIP_ENUM, CDB_ATOM_TORVIK_HSSI_GEN3_PCIE_HIP_ENUM, CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP, TK, "hssi_gen3_pcie_hip", DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, NO_MODE, 0,
     s_tk_hssi_gen3_pcie_hip_in, s_tk_hssi_gen3_pcie_hip_out},
    {CDB_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM,
     CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, TK, "hssi_cdr_refclk_select_mux",
     DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, NO_MODE, 0, s_cdr_refclk_select_in, s_clkout},
    {CDB_TORVIK_HSSI_PMA_TX_CGB_ENUM, CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM, CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, TK,
     "hssi_pma_tx_cgb", DEV_ELEMENT_HSSI_PMA_TX_CGB, NO_MODE, 0, s_pma_tx_cgb_in, s_pma_tx_cgb_out},    {CDB_DRALEN_SERDES_DPA_ENUM, CDB_ATOM_DRALEN_SERDES_DPA_ENUM, CDB_ATOM_BASIC_SERDES_DPA, DR, "serdes_dpa",
     DEV_ELEMENT_SERDES_DPA, NO_MODE, 0, s_serdes_dpa_in, s_serdes_dpa_out},
    {CDB_TORVIK_HSSI_PMA_RX_BUF_ENUM, CDB_ATOM_TORVIK_HSSI_PMA_RX_BUF_ENUM, CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, TK,
     "hssi_pma_rx_buf", DEV_ELEMENT_HSSI_PMA_RX_BUF, NO_MODE, 0, s_pma_rx_buf_in, s_pma_buf_out},
    {CDB_TORVIK_HSSI_PMA_TX_BUF_ENUM, CDB_ATOM_TORVIK_HSSI_PMA_TX_BUF_ENUM, CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, TK,
     "hssi_pma_tx_buf", DEV_ELEMENT_HSSI_PMA_TX_BUF, NO_MODE, 0, s_pma_tx_buf_in, s_pma_buf_out},
    {CDB_DRALEN_HSSI_HD_BXLPE2_HIP_TOP_ENUM, CDB_ATOM_DRALEN_HSSI_HD_BXLPE2_HIP_TOP_ENUM,
     CDB_ATOM_BASIC_HSSI_HD_BXLPE2_HIP_TOP, DR, "hssi_hd_bxlpe2_hip_top", DEV_ELEMENT_HD_BXLPE2_HIP_TOP, NO_MODE, 0,
     s_dr_hssi_hip_in, s_dr_hssi_hip_out},
};

// Counted from the array, so adding a row also moves the binary-search bounds and the size of the
// TYPE_NAMES array.
constexpr int NUM_TYPES = static_cast<int>(sizeof(s_types) / sizeof(s_types[0]));

// A port list is valid when each port type is in [0, maximum), each width is non-zero and no port
// type repeats; e.g. a second DATAIN in one table fails the inner loop. The quadratic scan runs
// inside table_is_valid, which is evaluated at compile time.
constexpr bool ports_are_valid(std::span<const WYS_PORT_DESC> ports, int maximum) {
    for (size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].port_type < 0 || ports[i].port_type >= maximum || ports[i].size == 0) return false;
        for (size_t j = 0; j < i; ++j) {
            if (ports[j].port_type == ports[i].port_type) return false;
        }
    }
    return true;
}

// Requires strictly ascending WYSIWYG numbers, so no two rows share one, and distinct atom types
// across all rows, plus valid input and output lists in each row.
constexpr bool table_is_valid() {
    for (int i = 0; i < NUM_TYPES; ++i) {
        // Checking each row only against the one before is enough, because strict ascent between
        // neighbours orders the whole table.
        if (i > 0 && s_types[i - 1].wysiwyg_type >= s_types[i].wysiwyg_type) return false;
        for (int j = 0; j < i; ++j) {
            if (s_types[j].atom_type == s_types[i].atom_type) return false;
        }
        if (!ports_are_valid(s_types[i].inputs, DB_MAX_INPUT_PORT_TYPE)) return false;
        if (!ports_are_valid(s_types[i].outputs, DB_MAX_OUTPUT_PORT_TYPE)) return false;
    }
    return true;
}

// Fails the build when a row is out of order or repeats an atom type or a port; the binary search
// in type_index and the single-match lookup in cdb_get_wys_type depend on it.
static_assert(table_is_valid(),
              "WYSIWYG types ascend, atom types are unique, ports are unique, sized and in range");

// A family's index here is its column in TYPE_NAMES; any other family gets -1 from family_index
// and uses the extra last column.
constexpr GEN_NAMED_KEY<DEV_FAMILY_ENUM> s_family_prefixes[] = {
    {DEV_FAMILY_TORVIK, "torvik"},
    {DEV_FAMILY_DRALEN, "dralen"},
    {DEV_FAMILY_MIRTEL, "mirtel"},
};
constexpr int NUM_FAMILIES = static_cast<int>(sizeof(s_family_prefixes) / sizeof(s_family_prefixes[0]));

// A linear scan of three entries that returns -1 for any family without a prefix,
// DEV_FAMILY_INVALID included.
int family_index(DEV_FAMILY_ENUM family) {
    for (int i = 0; i < NUM_FAMILIES; ++i) {
        if (s_family_prefixes[i].key == family) return i;
    }
    return -1;
}

// The family whose prefix names a type asked for `family`.
DEV_FAMILY_ENUM naming_family(const WYS_TYPE_DESC& type, DEV_FAMILY_ENUM family) {
    // A row that serves the requested family is named with that family's own prefix when it has
    // one; e.g. an ALL row asked for Mirtel gives the mirtel_ name.
    if (type.is_for_family(family) && family_index(family) >= 0) return family;
    // Otherwise the row's own group decides: a Torvik-only row asked for Dralen is still torvik_,
    // a Dralen-group row asked for Torvik or an unlisted family is dralen_, and an ALL row asked
    // for an unlisted family gets DEV_FAMILY_INVALID, meaning no prefix.
    switch (type.families) {
    case WYS_TORVIK_FAMILY:
        return DEV_FAMILY_TORVIK;
    case WYS_DRALEN_FAMILIES:
        return DEV_FAMILY_DRALEN;
    case WYS_ALL_FAMILIES:
        break;
    }
    return DEV_FAMILY_INVALID;
}

// Room for 63 characters and the terminator; snprintf cuts a longer name short instead of writing
// past the slot.
constexpr int NAME_CAPACITY = 64;

// Built once without the heap: names for each type and family, and the bare stem for
// a family that has no prefix.
struct TYPE_NAMES {
    // One entry per type, with a column for each listed family and a last column for families
    // without a prefix; with three families listed, that is 4 × 64 = 256 bytes per type.
    char names[NUM_TYPES][NUM_FAMILIES + 1][NAME_CAPACITY];

    TYPE_NAMES() {
        for (int t = 0; t < NUM_TYPES; ++t) {
            for (int f = 0; f < NUM_FAMILIES; ++f) {
                DEV_FAMILY_ENUM family = naming_family(s_types[t], s_family_prefixes[f].key);
                // cdb_family_prefix is never null here, because for a listed family naming_family
                // returns that family or the row's own Torvik or Dralen family, each of which has
                // a prefix. E.g. the Torvik lcell_comb row gets torvik_lcell_comb in all three
                // columns.
                std::snprintf(names[t][f], NAME_CAPACITY, "%s_%s", cdb_family_prefix(family), s_types[t].stem);
            }
            // Asking for DEV_FAMILY_INVALID never takes the first branch of naming_family, so this
            // yields the row's own group family, or DEV_FAMILY_INVALID for an ALL row.
            DEV_FAMILY_ENUM own = naming_family(s_types[t], DEV_FAMILY_INVALID);
            if (own == DEV_FAMILY_INVALID) {
                // An ALL row's last column is the bare stem, e.g. io_pad; a Dralen-group row's
                // last column is dralen_ followed by its stem.
                std::snprintf(names[t][NUM_FAMILIES], NAME_CAPACITY, "%s", s_types[t].stem);
            } else {
                std::snprintf(names[t][NUM_FAMILIES], NAME_CAPACITY, "%s_%s", cdb_family_prefix(own), s_types[t].stem);
            }
        }
    }
};

// Function-local static: the names are formatted once, on the first lookup, and the pointers
// returned into them stay valid for the rest of the run.
const TYPE_NAMES& type_names() {
    static const TYPE_NAMES s_names;
    return s_names;
}

// A binary search over rows ordered by WYSIWYG number that returns -1 when no row has the type.
// With rows numbered 10, 20 and 30, a search for 25 tries 20 and moves low past it, then tries 30
// and moves high below it, and ends with low > high.
int type_index(CDB_WYSIWYG_TYPE type) {
    int low = 0;
    int high = NUM_TYPES - 1;
    while (low <= high) {
        // low and high stay between 0 and NUM_TYPES - 1, so their sum cannot overflow an int.
        int mid = (low + high) / 2;
        if (s_types[mid].wysiwyg_type == type) return mid;
        if (s_types[mid].wysiwyg_type < type) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return -1;
}

// A linear scan in which the first match wins; the static_assert ensures there is at most one.
int find_position(std::span<const WYS_PORT_DESC> ports, int port_type) {
    for (size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].port_type == port_type) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

int WYS_TYPE_DESC::input_position(int port_type) const { return find_position(inputs, port_type); }

int WYS_TYPE_DESC::output_position(int port_type) const { return find_position(outputs, port_type); }

// A pointer into the constexpr table, valid for the program's life, or null when the type has no
// such input.
const WYS_PORT_DESC* WYS_TYPE_DESC::find_input(int port_type) const {
    int position = input_position(port_type);
    return position < 0 ? nullptr : &inputs[position];
}

const WYS_PORT_DESC* WYS_TYPE_DESC::find_output(int port_type) const {
    int position = output_position(port_type);
    return position < 0 ? nullptr : &outputs[position];
}

// DR rows serve both Dralen and Mirtel, and an ALL row accepts any value, even DEV_FAMILY_INVALID;
// a group value outside the three cases falls through to false.
bool WYS_TYPE_DESC::is_for_family(DEV_FAMILY_ENUM family) const {
    switch (families) {
    case WYS_ALL_FAMILIES:
        return true;
    case WYS_TORVIK_FAMILY:
        return family == DEV_FAMILY_TORVIK;
    case WYS_DRALEN_FAMILIES:
        return family == DEV_FAMILY_DRALEN || family == DEV_FAMILY_MIRTEL;
    }
    return false;
}

// phys_impl is ignored: the value depends only on the type and the port.
WYS_INPUT_PORT_MAP_VALUE WYS_INFO::get_input_port_map_value(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port,
                                                            int phys_impl) {
    (void)phys_impl;
    const WYS_TYPE_DESC* desc = get_type_desc(type);
    const WYS_PORT_DESC* found = desc ? desc->find_input(port) : nullptr;
    // An unknown type or port yields the sentinel DB_MAX_INPUT_PORT_TYPE with size 0, one past the
    // range the static_assert allows.
    if (!found) return {DB_MAX_INPUT_PORT_TYPE, 0};
    // The requested port is echoed back with the table's width and name.
    return {port, found->size, found->name};
}

WYS_OUTPUT_PORT_MAP_VALUE WYS_INFO::get_output_port_map_value(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port,
                                                              int phys_impl) {
    (void)phys_impl;
    const WYS_TYPE_DESC* desc = get_type_desc(type);
    const WYS_PORT_DESC* found = desc ? desc->find_output(port) : nullptr;
    // The same sentinel scheme, with DB_MAX_OUTPUT_PORT_TYPE; output values carry no name.
    if (!found) return {DB_MAX_OUTPUT_PORT_TYPE, 0};
    return {port, found->size};
}

// E.g. the Torvik lcell_comb type asked for Dralen gives torvik_lcell_comb, and io_pad asked for
// an unlisted family gives io_pad; an unknown type gives UNKNOWN_WYSIWYG.
const char* WYS_INFO::get_wysiwyg_string_name(CDB_WYSIWYG_TYPE type, DEV_FAMILY_ENUM family) {
    int t = type_index(type);
    if (t < 0) return "UNKNOWN_WYSIWYG";
    int f = family_index(family);
    // An unlisted family reads the last column.
    return type_names().names[t][f < 0 ? NUM_FAMILIES : f];
}

// A binary search through type_index; the pointer stays valid for the program's life.
const WYS_TYPE_DESC* WYS_INFO::get_type_desc(CDB_WYSIWYG_TYPE type) {
    int t = type_index(type);
    return t < 0 ? nullptr : &s_types[t];
}

// Linear over the rows, formatting nothing, because each candidate's name comes from the prebuilt
// TYPE_NAMES. The name must include the family prefix: asked for Torvik, torvik_io_pad matches and
// io_pad does not.
const WYS_TYPE_DESC* WYS_INFO::find_type_by_name(const char* name, DEV_FAMILY_ENUM family) {
    if (!name) return nullptr;
    for (const WYS_TYPE_DESC& type : s_types) {
        // Without the family check, torvik_lcell_comb asked for Dralen would match the Torvik row,
        // whose Dralen column carries that name.
        if (type.is_for_family(family) && std::strcmp(get_wysiwyg_string_name(type.wysiwyg_type, family), name) == 0) {
            return &type;
        }
    }
    return nullptr;
}

// The rows come in ascending WYSIWYG order.
std::span<const WYS_TYPE_DESC> WYS_INFO::all_types() { return s_types; }

namespace {

using WYS_PORT_MAPS = std::vector<std::vector<WYS_PORT_MAP_ENTRY>>;

// Built once, on the first call: one vector per row, in s_types order, so the index t from
// type_index selects a type's map.
const WYS_PORT_MAPS& wys_port_maps() {
    static const WYS_PORT_MAPS s_maps = [] {
        WYS_PORT_MAPS maps;
        for (const WYS_TYPE_DESC& type : s_types) {
            std::vector<WYS_PORT_MAP_ENTRY>& map = maps.emplace_back();
            // Inputs come first, then outputs, each in table order; e.g. the clkena map is INCLK,
            // ENA, OUTCLK.
            for (const WYS_PORT_DESC& port : type.inputs) map.push_back({port.port_type, WYS_PORT_INPUT, port.size});
            for (const WYS_PORT_DESC& port : type.outputs) map.push_back({port.port_type, WYS_PORT_OUTPUT, port.size});
        }
        return maps;
    }();
    return s_maps;
}

}  // namespace

// Null for an unknown type or a type with no ports; otherwise a pointer into the static map, valid
// for the run, with get_port_map_size entries.
const WYS_PORT_MAP_ENTRY* WYS_INFO::get_port_map(CDB_WYSIWYG_TYPE type, int phys_impl) {
    (void)phys_impl;
    const int t = type_index(type);
    if (t < 0 || wys_port_maps()[t].empty()) return nullptr;
    return wys_port_maps()[t].data();
}

// 0 for an unknown type; otherwise inputs plus outputs, e.g. 3 for clkena.
int WYS_INFO::get_port_map_size(CDB_WYSIWYG_TYPE type, int phys_impl) {
    (void)phys_impl;
    const int t = type_index(type);
    return t < 0 ? 0 : static_cast<int>(wys_port_maps()[t].size());
}

// Null for a family without a prefix, so a caller formatting it with %s must pass a listed family.
const char* cdb_family_prefix(DEV_FAMILY_ENUM family) {
    int f = family_index(family);
    return f < 0 ? nullptr : s_family_prefixes[f].name;
}

// Returns the first row, in WYSIWYG order, that has this basic type and serves the family; e.g.
// Mirtel with CDB_ATOM_BASIC_LCELL_COMB skips the Torvik row and returns the Dralen lcell_comb
// atom type.
CDB_ATOM_TYPE cdb_get_atom_type(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type, bool must_exist) {
    for (const WYS_TYPE_DESC& type : s_types) {
        if (type.basic_type == basic_type && type.is_for_family(family)) return type.atom_type;
    }
    // Reached when no row matched: an internal error when the caller requires a match, otherwise
    // CDB_ATOM_INVALID_ENUM.
    CDB_IE_UNLESS(!must_exist);
    return CDB_ATOM_INVALID_ENUM;
}

// A linear search by atom type. The static_assert makes atom types unique, so at most one row
// matches; the result is CDB_WYSIWYG_INVALID_ENUM when none does.
CDB_WYSIWYG_TYPE cdb_get_wys_type(CDB_ATOM_TYPE atom_type) {
    for (const WYS_TYPE_DESC& type : s_types) {
        if (type.atom_type == atom_type) return type.wysiwyg_type;
    }
    return CDB_WYSIWYG_INVALID_ENUM;
}
