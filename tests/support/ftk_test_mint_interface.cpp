/*
 * Builds a small memory interface as a netlist and compiles it into a periphery design for the
 * memory-interface module's tests. The free functions add atoms by name: a base interface of one
 * DQS pair and NUM_DQ data pins, then optional hard-PHY, postamble, DLL and delay-chain pieces
 * that a test adds through the constructor's edit callback. The constructor hands the netlist to a
 * module fixture, filters the module's design steps with a hook, and appends a test module whose
 * design stage adds hand-made cells in place of the steps the hook passes. A shared flag makes the
 * validation step pass while the constructor or rebuild() is building, and run afterwards.
 */
#include "tests/support/ftk_test_mint_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/h/fpp_module_export.h"
#include "host/acf/acf_variables.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_module.h"

// The base every other builder relies on: cps0 clocks each DQ's DDIO output, cps1 clocks dq1's
// output enable and dq0's termination DDIO, and dqs_delay_chain's bus output clocks every DQ's
// DDIO input.
void ftk_test_add_mint_interface_atoms(DESIGN_BUILDER& b) {
    CDB_ATOM_NODE* cps0 = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps0");
    CDB_ATOM_NODE* cps1 = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps1");
    // No leveling delay chain feeds these selects, so they carry their kinds (physical
    // clock source: 2 data, 0 strobe; the same kinds on every family).
    b.set_enum(cps0, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 2);
    b.set_enum(cps1, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 0);
    CDB_ATOM_NODE* dqs_config = b.add_atom(CDB_ATOM_BASIC_DQS_CONFIG, "dqs_config");

    // The two strobe pads drive one input buffer as a differential pair, on IN and INBAR.
    CDB_ATOM_NODE* dqs = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "dqs");
    CDB_ATOM_NODE* dqs_n = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "dqs_n");
    CDB_ATOM_NODE* dqs_ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "dqs~input");
    b.connect(dqs, DB_OPORT_PAD_OUT, dqs_ibuf, DB_IPORT_IBUF_IN);
    b.connect(dqs_n, DB_OPORT_PAD_OUT, dqs_ibuf, DB_IPORT_IBUF_INBAR);
    CDB_ATOM_NODE* dqs_delay_chain = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_delay_chain");
    b.connect(dqs_ibuf, DB_OPORT_BUFFER_OUT, dqs_delay_chain, DB_IPORT_DQS_PAD_IN);

    for (int i = 0; i < FTK_TEST_MINT_INTERFACE::NUM_DQ; ++i) {
        const std::string pin = "dq" + std::to_string(i);
        CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, pin.c_str());
        CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (pin + "~input").c_str());
        CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (pin + "~output").c_str());
        b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
        b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
        CDB_ATOM_NODE* ddio_in = b.add_atom(CDB_ATOM_BASIC_DDIO_IN, (pin + "~ddio_in").c_str());
        b.connect(ibuf, DB_OPORT_BUFFER_OUT, ddio_in, DB_IPORT_DATAIN);
        b.connect(dqs_delay_chain, DB_OPORT_DQSBUSOUT, ddio_in, DB_IPORT_CLK);
        // Each DDIO input's high register output is made a design output, so the input path has a
        // fanout.
        b.output(ddio_in, DB_OPORT_REGOUTHI);
        CDB_ATOM_NODE* ddio_out = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, (pin + "~ddio_out").c_str());
        b.connect(ddio_out, DB_OPORT_DATAOUT, obuf, DB_IPORT_BUFFER_IN);
        b.connect(cps0, DB_OPORT_PHASE_CLKOUT, ddio_out, DB_IPORT_CLK);
    }

    // Only dq1 gets an output enable and only dq0 a termination-control path, so tests can tell
    // the pins' control paths apart.
    CDB_ATOM_NODE* ddio_oe = b.add_atom(CDB_ATOM_BASIC_DDIO_OE, "dq1~ddio_oe");
    b.connect(ddio_oe, DB_OPORT_DATAOUT, b.atom("dq1~output"), DB_IPORT_OE);
    b.connect(cps1, DB_OPORT_PHASE_CLKOUT, ddio_oe, DB_IPORT_CLK);

    // The termination path runs dq0~oct_ddio -> dq0~oct_dc -> the dynamic termination control of
    // dq0's buffer, with the chain set by dqs_config's CONFIGOUT.
    CDB_ATOM_NODE* oct_ddio = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, "dq0~oct_ddio");
    CDB_ATOM_NODE* oct_dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dq0~oct_dc");
    b.connect(cps1, DB_OPORT_PHASE_CLKOUT, oct_ddio, DB_IPORT_CLK);
    b.connect(oct_ddio, DB_OPORT_DATAOUT, oct_dc, DB_IPORT_DATAIN);
    b.connect(oct_dc, DB_OPORT_DATAOUT, b.atom("dq0~output"), DB_IPORT_DYNAMICTERMINATIONCONTROL);
    b.connect(dqs_config, DB_OPORT_CONFIGOUT, oct_dc, DB_IPORT_DELAYCTRLIN);
}

// Plain input pins with no DDIO: pad -> buffer, with the buffer's output made a design output.
void ftk_test_add_mint_input_pins(DESIGN_BUILDER& b, const std::vector<std::string>& pins) {
    for (const std::string& pin : pins) {
        CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, pin.c_str());
        CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (pin + "~input").c_str());
        b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
        b.output(ibuf, DB_OPORT_BUFFER_OUT);
    }
}

// Needs the base interface atoms. The hard PHY drives the DATAINHI input of each DQ's DDIO output
// on its HPHY_DQ output of the same index, and the LFIFO reports read data valid to the hard PHY.
void ftk_test_add_mint_hard_phy_atoms(DESIGN_BUILDER& b) {
    CDB_ATOM_NODE* hphy = b.add_atom(CDB_ATOM_BASIC_MEM_PHY, "hphy");
    CDB_ATOM_NODE* lfifo = b.add_atom(CDB_ATOM_BASIC_LFIFO, "lfifo");
    CDB_ATOM_NODE* vfifo = b.add_atom(CDB_ATOM_BASIC_VFIFO, "vfifo");
    for (int i = 0; i < FTK_TEST_MINT_INTERFACE::NUM_DQ; ++i) {
        const std::string pin = "dq" + std::to_string(i);
        b.connect(hphy, DB_OPORT_HPHY_DQ, static_cast<unsigned short>(i), b.atom((pin + "~ddio_out").c_str()),
                  DB_IPORT_DATAINHI, 0);
    }
    b.connect(lfifo, DB_OPORT_LFIFO_RDATAVALID, 0, hphy, DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, 0);
    // The LFIFO enables the read FIFOs of the DQ pins.
    for (int i = 0; i < FTK_TEST_MINT_INTERFACE::NUM_DQ; ++i) {
        const std::string pin = "dq" + std::to_string(i);
        // Each read FIFO takes its DQ's DDIO input register output, is enabled by the LFIFO's read
        // enable, and drives a design output.
        CDB_ATOM_NODE* userdes = b.add_atom(CDB_ATOM_BASIC_IR_FIFO_USERDES, (pin + "~userdes").c_str());
        b.connect(b.atom((pin + "~ddio_in").c_str()), DB_OPORT_REGOUTHI, userdes, DB_IPORT_FIFO_DATAIN);
        b.connect(lfifo, DB_OPORT_LFIFO_RDATAEN, userdes, DB_IPORT_READENABLE);
        b.output(userdes, DB_OPORT_DATAOUT);
    }
    // The VFIFO is clocked by cps0 and drives a design output.
    b.connect(b.atom("cps0"), DB_OPORT_PHASE_CLKOUT, vfifo, DB_IPORT_CLK);
    b.output(vfifo, DB_OPORT_DATAOUT);
}

// Adds a third phase select, cps_zero, with its own physical clock source kind; it clocks an
// output alignment that feeds a register clocked by cps0, whose output is a design output.
void ftk_test_add_mint_zero_phase_pair(DESIGN_BUILDER& b) {
    CDB_ATOM_NODE* cps_zero = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps_zero");
    b.set_enum(cps_zero, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 6);
    CDB_ATOM_NODE* align = b.add_atom(CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, "zero_align");
    CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, "zero_ff");
    b.connect(cps_zero, DB_OPORT_PHASE_CLKOUT, align, DB_IPORT_CLK);
    b.connect(align, DB_OPORT_DATAOUT, ff, DB_IPORT_DATAIN);
    b.connect(b.atom("cps0"), DB_OPORT_PHASE_CLKOUT, ff, DB_IPORT_CLK);
    b.output(ff, DB_OPORT_Q);
}

// A second DQS delay chain on the same strobe buffer. Both chains are then set by dqs_config's
// bus-out delay setting, and dq3's DDIO input alone takes the second chain on CLKN, with its
// use-CLKN flag set so the input reads it.
void ftk_test_add_mint_ndqs_delay_chain(DESIGN_BUILDER& b) {
    CDB_ATOM_NODE* dqs_b_delay_chain = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_b_delay_chain");
    b.connect(b.atom("dqs~input"), DB_OPORT_BUFFER_OUT, dqs_b_delay_chain, DB_IPORT_DQS_PAD_IN);
    for (const char* chain : {"dqs_delay_chain", "dqs_b_delay_chain"})
        b.connect(b.atom("dqs_config"), DB_OPORT_DQSBUSOUTDELAYSETTING, b.atom(chain), DB_IPORT_DELAYCTRLIN);
    CDB_ATOM_NODE* ddio_in = b.atom("dq3~ddio_in");
    b.connect(dqs_b_delay_chain, DB_OPORT_DQSBUSOUT, ddio_in, DB_IPORT_CLKN);
    b.set_bool(ddio_in, CGA_BOOL_DDIO_IN_USE_CLKN, true);
}

// Needs dqs_delay_chain and the VFIFO from ftk_test_add_mint_hard_phy_atoms. cps_en clocks a DQS
// enable control that drives the strobe chain's DQSIN; cps_wr clocks a DDIO output,
// "vfifo~ddio_out", that writes the VFIFO's DATAINHI.
void ftk_test_add_mint_postamble_atoms(DESIGN_BUILDER& b) {
    CDB_ATOM_NODE* cps_en = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps_en");
    CDB_ATOM_NODE* cps_wr = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps_wr");
    b.set_enum(cps_en, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 7);
    b.set_enum(cps_wr, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 4);
    CDB_ATOM_NODE* enable = b.add_atom(CDB_ATOM_BASIC_DQS_ENABLE_CTRL, "dqs_enable_ctrl");
    b.connect(cps_en, DB_OPORT_PHASE_CLKOUT, enable, DB_IPORT_CLK);
    b.connect(enable, DB_OPORT_DQSENABLEOUT, b.atom("dqs_delay_chain"), DB_IPORT_DQSIN);
    CDB_ATOM_NODE* writer = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, "vfifo~ddio_out");
    b.connect(cps_wr, DB_OPORT_PHASE_CLKOUT, writer, DB_IPORT_CLK);
    b.connect(writer, DB_OPORT_DATAOUT, b.atom("vfifo"), DB_IPORT_VFIFO_DATAINHI);
}

// Without t11_chains the enable control drives the strobe chain's DQSIN directly. With them, an
// enable chain feeds DQSIN and a disable chain DQSIN_ALT, both from DQSENABLEOUT, and the delayed
// enable output goes through "<name>~out_dc" to a design output; the enable and output chains
// share the enable delay setting, the disable chain has its own.
void ftk_test_add_mint_enable_ctrl(DESIGN_BUILDER& b, const std::string& name, const std::string& dqs_delay_chain,
                                   bool t11_chains) {
    CDB_ATOM_NODE* enable = b.add_atom(CDB_ATOM_BASIC_DQS_ENABLE_CTRL, name.c_str());
    CDB_ATOM_NODE* dqs_dc = b.atom(dqs_delay_chain.c_str());
    if (!t11_chains) {
        b.connect(enable, DB_OPORT_DQSENABLEOUT, dqs_dc, DB_IPORT_DQSIN);
        return;
    }
    CDB_ATOM_NODE* en = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, (name + "~t11_en").c_str());
    CDB_ATOM_NODE* dis = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, (name + "~t11_dis").c_str());
    CDB_ATOM_NODE* out = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, (name + "~out_dc").c_str());
    b.connect(enable, DB_OPORT_DQSENABLEOUT, en, DB_IPORT_DATAIN);
    b.connect(en, DB_OPORT_DATAOUT, dqs_dc, DB_IPORT_DQSIN);
    b.connect(enable, DB_OPORT_DQSENABLEOUT, dis, DB_IPORT_DATAIN);
    b.connect(dis, DB_OPORT_DATAOUT, dqs_dc, DB_IPORT_DQSIN_ALT);
    b.connect(enable, DB_OPORT_DQSENABLEOUT_DELAYED, out, DB_IPORT_DATAIN);
    b.output(out, DB_OPORT_DATAOUT);
    b.connect(b.atom("dqs_config"), DB_OPORT_DQSENABLEDELAYSETTING, en, DB_IPORT_DELAYCTRLIN);
    b.connect(b.atom("dqs_config"), DB_OPORT_DQSDISABLEDELAYSETTING, dis, DB_IPORT_DELAYCTRLIN);
    b.connect(b.atom("dqs_config"), DB_OPORT_DQSENABLEDELAYSETTING, out, DB_IPORT_DELAYCTRLIN);
}

// A DDIO output named name driving input port of the atom dst, which must already exist.
void ftk_test_add_mint_postamble_ddio(DESIGN_BUILDER& b, const std::string& name, const std::string& dst,
                                      DB_INPUT_PORT_TYPE port) {
    CDB_ATOM_NODE* ddio = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, name.c_str());
    b.connect(ddio, DB_OPORT_DATAOUT, b.atom(dst.c_str()), port);
}

// A register clocked from output port of the atom src, with its Q made a design output.
void ftk_test_add_mint_clocked_ff(DESIGN_BUILDER& b, const std::string& name, const std::string& src,
                                  DB_OUTPUT_PORT_TYPE port) {
    CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, name.c_str());
    b.connect(b.atom(src.c_str()), port, ff, DB_IPORT_CLK);
    b.output(ff, DB_OPORT_Q);
}

// bus_dc1 takes the strobe chain's bus output; with two, bus_dc2 follows it. Both chains are set
// by dqs_config's bus-out delay setting, and the last one clocks every DQ's DDIO input in place of
// dqs_delay_chain.
void ftk_test_add_mint_bus_delay_chains(DESIGN_BUILDER& b, bool two) {
    CDB_ATOM_NODE* last = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "bus_dc1");
    b.connect(b.atom("dqs_delay_chain"), DB_OPORT_DQSBUSOUT, last, DB_IPORT_DATAIN);
    b.connect(b.atom("dqs_config"), DB_OPORT_DQSBUSOUTDELAYSETTING, last, DB_IPORT_DELAYCTRLIN);
    if (two) {
        CDB_ATOM_NODE* second = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "bus_dc2");
        b.connect(last, DB_OPORT_DATAOUT, second, DB_IPORT_DATAIN);
        b.connect(b.atom("dqs_config"), DB_OPORT_DQSBUSOUTDELAYSETTING, second, DB_IPORT_DELAYCTRLIN);
        last = second;
    }
    // Connecting an input again moves it to the new source.
    for (int i = 0; i < FTK_TEST_MINT_INTERFACE::NUM_DQ; ++i)
        b.connect(last, DB_OPORT_DATAOUT, b.atom(("dq" + std::to_string(i) + "~ddio_in").c_str()), DB_IPORT_CLK);
}

// The DLL clock path: pad "dll_refclk" fixed at PIN_A1 -> input buffer -> fractional PLL -> output
// counter on VCO phase 0 -> PLL-to-DLL output -> DLL clock. The same counter output also reaches
// both leveling delay chains through the clock buffer ldc_clk.
void ftk_test_add_mint_dll_atoms(DESIGN_BUILDER& b, bool offset_ctrl) {
    CDB_ATOM_NODE* refclk = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "dll_refclk");
    CDB_ATOM_NODE* refclk_in = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "dll_refclk~input");
    b.connect(refclk, DB_OPORT_PAD_OUT, refclk_in, DB_IPORT_IBUF_IN);
    b.set_location(refclk, "PIN_A1");
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "dll_pll");
    b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, 1);
    b.connect(refclk_in, DB_OPORT_BUFFER_OUT, pll, DB_IPORT_REFCLK);
    CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "dll_pll~counter");
    b.connect(pll, DB_OPORT_VCOPH, 0, counter, DB_IPORT_VCOPH0, 0);
    CDB_ATOM_NODE* dll_output = b.add_atom(CDB_ATOM_BASIC_PLL_DLL_OUTPUT, "dll_output");
    b.connect(counter, DB_OPORT_DIVCLK, dll_output, DB_IPORT_IN_CLK);
    CDB_ATOM_NODE* dll = b.add_atom(CDB_ATOM_BASIC_DLL, "dll");
    b.connect(dll_output, DB_OPORT_CLKOUT, dll, DB_IPORT_CLK);
    CDB_ATOM_NODE* ldc_clk = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "ldc_clk");
    b.connect(counter, DB_OPORT_DIVCLK, ldc_clk, DB_IPORT_IN_CLK);
    // Physical clock source 0: a strobe's chain, 2: a data chain.
    for (const auto& [name, clock_source] : {std::pair<const char*, int>{"ldc0", 0}, {"ldc1", 2}}) {
        CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, name);
        b.set_enum(ldc, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, clock_source);
        b.connect(ldc_clk, DB_OPORT_CLOCK_OUT, ldc, DB_IPORT_PHASE_CLKIN);
        b.output(ldc, DB_OPORT_PHASE_CLKOUT);
    }
    // Only ldc0 takes the DLL's delay control; ldc1 has no DELAYCTRLIN connection.
    b.connect(dll, DB_OPORT_DLL_DELAYCTRLOUT, 0, b.atom("ldc0"), DB_IPORT_DELAYCTRLIN, 0);
    // The offset control, when asked for, takes the DLL's offset delay-control output and nothing
    // else.
    if (!offset_ctrl) return;
    CDB_ATOM_NODE* offset = b.add_atom(CDB_ATOM_BASIC_DLL_OFFSET_CTRL, "dll_offset");
    b.connect(dll, DB_OPORT_DLL_OFFSETDELAYCTRLOUT, offset, DB_IPORT_DLL_OFFSETCTRLIN);
}

// The order matters: the builder's netlist is finished, including the test's edit, before b.take()
// hands it to the fixture, and the compile settings are set before the singleton is created and
// the design is refreshed.
FTK_TEST_MINT_INTERFACE::FTK_TEST_MINT_INTERFACE(DEV_FAMILY_ENUM family, const FTK_TEST_MINT_INTERFACE_OPTIONS& options,
                                                 const std::function<void(DESIGN_BUILDER&)>& edit) {
    DESIGN_BUILDER b("mint_interface", family);
    ftk_test_add_mint_interface_atoms(b);
    // Every family but Torvik gets the hard-PHY atoms here and, later in add_hand_made_cells, the
    // LFIFO path and the HPHY and HMCPHY cells.
    const bool hard_phy = family != DEV_FAMILY_TORVIK;
    if (hard_phy) ftk_test_add_mint_hard_phy_atoms(b);
    if (edit) edit(b);
    m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(
        family, FTK_TEST_MODULE_DESC{}, ftk_test_part_device(family, options.part, options.device), b.take(), false);
    compile().set_on("ftk_periphery_placement_module_mint_enable");
    compile().set_on("ftk_periphery_placement_module_clocks_enable");
    if (options.debug) compile().set_on("ftk_module_mint_debug");
    // Without orphan cells the I/O module's design validation is switched off.
    if (!options.orphan_cells) compile().set_on("ftk_module_io_skip_validate_design");
    FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
    FPP_ENV* fpp_env = m_fixture->fpp_env();
    // If several modules are memory-interface modules, the last one is kept. With none, the
    // constructor records a failure and returns before the refresh, leaving m_mint null.
    for (FPP_MODULE* candidate : fpp_env->modules())
        if (FTK_MODULE_MINT* mint = dynamic_cast<FTK_MODULE_MINT*>(candidate)) m_mint = mint;
    if (m_mint == nullptr) {
        ADD_FAILURE() << "no memory-interface module";
        return;
    }
    // The DQ group, control-path, hard-PHY and chain-copy steps read a whole interface:
    // tests run them themselves. So does the validation, which the hand-made cells need
    // not pass while they are built.
    std::shared_ptr<bool> building = m_building;
    m_mint->m_design_step_hook = [paths = options.module_paths, block = options.block,
                                  ldc = options.dll_and_ldc_cells, building](const char* step) {
        const std::string name(step);
        if (name == "validate_design")
            return *building ? FTK_MODULE_MINT::FTK_MINT_STEP_PASS : FTK_MODULE_MINT::FTK_MINT_STEP_RUN;
        // When the module's own paths are not wanted, the mux and bus path steps always pass, and
        // the postamble-sampling and LFIFO path steps pass only when a hand-made block takes their
        // place.
        const bool hand_made_paths =
            !paths && ((block && (name == "create_dqslb_postamble_sampling_path_cells" ||
                                  name == "create_dqslb_lfifo_path_cells")) ||
                       name == "create_dqslb_mux_paths_cells" || name == "create_dqslb_bus_path_cells");
        // These steps always pass; the DLL and leveling-chain step passes only when
        // dll_and_ldc_cells is off.
        const bool passed = hand_made_paths || name == "create_dq_groups" || name == "create_hmcphy_cells" ||
                            name == "create_dqslb_dynamic_oct_ctrl_path_cells" ||
                            name == "create_dqslb_multi_rank_write_ctrl_path_cells" ||
                            name == "duplicate_ldc_cells" || (!ldc && name == "create_dll_and_ldc_cells");
        return passed ? FTK_MODULE_MINT::FTK_MINT_STEP_PASS : FTK_MODULE_MINT::FTK_MINT_STEP_RUN;
    };
    // Steps named in passed_steps pass outright; any other step is decided by the hook set above.
    if (!options.passed_steps.empty()) {
        m_mint->m_design_step_hook = [passed = options.passed_steps, earlier = m_mint->m_design_step_hook](
                                         const char* step) {
            if (std::find(passed.begin(), passed.end(), step) != passed.end()) return FTK_MODULE_MINT::FTK_MINT_STEP_PASS;
            return earlier ? earlier(step) : FTK_MODULE_MINT::FTK_MINT_STEP_RUN;
        };
    }
    // The hand-made cells come in a design stage after every module's own and before
    // their checks, where the memory-interface module would make them: the I/O module
    // checks that the termination-control registers and delay chains have cells.
    FTK_TEST_MODULE_DESC after_modules;
    // The lambda keeps this and a copy of options, so add_hand_made_cells runs during the refresh
    // with the options given here.
    after_modules.design_stage = [this, options, hard_phy](FTK_TEST_MODULE&) {
        add_hand_made_cells(options, hard_phy);
        return true;
    };
    fpp_env->add_module(new FTK_TEST_MODULE(after_modules));
    // An internal error ends the build quietly only when the test allows a failure; otherwise it
    // reaches the test.
    try {
        m_built = ftk_test_refresh_as_operation(fpp_env);
    } catch (const HOST_INTERNAL_ERROR&) {
        if (!options.may_fail) throw;
        m_built = false;
    }
    *building = false;
    // After a failed build the block, group and HMCPHY pointers are cleared, so tests do not reach
    // cells of a half-built design; an unexpected failure also prints the debug texts and message
    // records to stderr.
    if (!m_built && options.may_fail) {
        m_block = m_group = m_hmcphy = nullptr;
    } else if (!m_built) {
        ADD_FAILURE() << "the periphery design of the interface was not built";
        for (const std::string& line : capture().debug_texts()) std::cerr << line << "\n";
        for (const MSG_RECORD& record : capture().records()) std::cerr << MSG_LOG::format(record) << "\n";
        m_block = m_group = m_hmcphy = nullptr;
    }
}

// Without a block only orphan cells are added, with no parent. Otherwise it builds
// DQS_LOGIC_BLOCK_0, under the DQ group when there is one, with its leveling-mux path holding the
// phase selects named in block_cps, its scan-chain path holding dqs_config, and its delay-chain
// path holding the strobe chain.
void FTK_TEST_MINT_INTERFACE::add_hand_made_cells(const FTK_TEST_MINT_INTERFACE_OPTIONS& options, bool hard_phy) {
    FTK_MODULE_MINT* mint = m_mint;
    if (!options.block) {
        if (options.orphan_cells) add_orphan_io_cells(nullptr, nullptr);
        return;
    }
    if (options.dq_group) m_group = add_cell(mint->DQ_GROUP, "DQ_GROUP_0", nullptr);
    m_block = add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_0", m_group);
    // The block is recorded in the module's list of DQS logic blocks.
    mint->m_dqslb_cells.push_back(m_block);
    FPP_CELL* lmux = add_cell(mint->DQSLB_LMUX_PATH, "DQS_LOGIC_BLOCK_0_LEVELING_MUXES", m_block);
    for (const std::string& cps : options.block_cps) add_atom_cell(mint->CLK_PHASE_SELECT, cps, lmux);
    FPP_CELL* scan = add_cell(mint->DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, "DQS_LOGIC_BLOCK_0_IP_SCAN_CHAIN_PATH", m_block);
    add_atom_cell(mint->DQS_CONFIG, "dqs_config", scan);
    FPP_CELL* delay = add_cell(mint->DQSLB_DELAY_CHAIN_PATH, "DQS_LOGIC_BLOCK_0_DELAY_CHAIN_PATH", m_block);
    add_atom_cell(mint->DQS_DELAY_CHAIN, "dqs_delay_chain", delay);

    // The termination path exists only to parent orphan cells, so it is made only when they are
    // asked for.
    FPP_CELL* oct = options.orphan_cells
                        ? add_cell(mint->DQSLB_DYNAMIC_OCT_CONTROL_PATH, "DQS_LOGIC_BLOCK_0_DYNAMIC_OCT_PATH", m_block)
                        : nullptr;
    FPP_CELL* vfifo_path = nullptr;
    // The VFIFO and postamble paths follow the netlist: each is made only if its atom was added by
    // a builder or the edit.
    if (atom("vfifo") != nullptr) {
        vfifo_path = add_cell(mint->DQSLB_VFIFO_PATH, "DQS_LOGIC_BLOCK_0_VFIFO_PATH", m_block);
        add_atom_cell(mint->VFIFO, "vfifo", vfifo_path);
    }
    if (atom("dqs_enable_ctrl") != nullptr) {
        FPP_CELL* postamble = add_cell(mint->DQSLB_POSTAMBLE_PATH, "DQS_LOGIC_BLOCK_0_POSTAMBLE_PATH", m_block);
        add_atom_cell(mint->DQS_ENABLE_CTRL, "dqs_enable_ctrl", postamble);
    }
    // Orphans are added after the VFIFO path exists, so the VFIFO's writers can be placed on it.
    if (options.orphan_cells) add_orphan_io_cells(oct, vfifo_path);

    std::vector<FPP_CELL*> dq_clusters;
    for (int i = 0; i < NUM_DQ; ++i) dq_clusters.push_back(cluster("dq" + std::to_string(i)));
    // The group holds the strobe cluster first, then the DQ clusters in pin order.
    if (m_group != nullptr) {
        m_group->add_child(cluster("dqs"));
        for (FPP_CELL* dq : dq_clusters) m_group->add_child(dq);
    }
    FPP_CELL* hphy = nullptr;
    // The HMCPHY cell sits at the top with the HPHY cell and the DQ group as children; its name is
    // the HPHY cell's name plus "_HMCPHY".
    if (hard_phy) {
        FPP_CELL* lfifo_path = add_cell(mint->DQSLB_LFIFO_PATH, "DQS_LOGIC_BLOCK_0_LFIFO_PATH", m_block);
        add_atom_cell(mint->LFIFO, "lfifo", lfifo_path);
        hphy = add_atom_cell(mint->HPHY, "hphy", nullptr);
        m_hmcphy = add_cell(mint->HMCPHY, hphy->name() + "_HMCPHY", nullptr);
        m_hmcphy->add_child(hphy);
        if (m_group != nullptr) m_hmcphy->add_child(m_group);
    }
    // Links: the strobe cluster's DATAOUT drives the block's DQSIN; the block sends DQSBUS to each
    // DQ cluster and DQSSIGS to the strobe and DQ clusters; hard PHY output HPHY_DQ[i] drives DQ
    // cluster i's HPHY_SIG.
    if (!options.links) return;
    link(cluster("dqs"), mint->DATAOUT, m_block, mint->DQSIN);
    for (FPP_CELL* dq : dq_clusters) link(m_block, mint->DQSBUS, dq, mint->DQSBUS);
    link(m_block, mint->DQSSIGS, cluster("dqs"), mint->DQSSIGS);
    for (FPP_CELL* dq : dq_clusters) link(m_block, mint->DQSSIGS, dq, mint->DQSSIGS);
    if (hphy != nullptr)
        for (int i = 0; i < NUM_DQ; ++i) link(hphy, mint->HPHY_DQ[i], dq_clusters[i], mint->HPHY_SIG);
}

// Scans every atom id up to the largest, skipping atoms that already have a cell.
void FTK_TEST_MINT_INTERFACE::add_orphan_io_cells(FPP_CELL* oct_path, FPP_CELL* vfifo_path) {
    // Every output register, output alignment and I/O delay chain the I/O module left: a
    // VFIFO's writers on the VFIFO path, the others on the termination controls of the
    // buffers. The delay chains of a DQS logic block's own paths are not the I/O module's.
    FTK_MODULE_MINT* mint = m_mint;
    FITCC_DESIGN* fitcc_design = m_fixture->env()->get_design();
    for (int id = 0; id <= fitcc_design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* a = fitcc_design->get_cdb_atom_node(id);
        if (a == nullptr || design()->get_cell_by_payload(id) != nullptr) continue;
        // The postamble step makes the cells of the postamble and VFIFO paths.
        if (vfifo_path == nullptr && is_atom_in_postamble_or_vfifo_path(a)) continue;
        // Delay chains fed on DATAIN by a DQS enable control are left alone.
        if (a->is_delay_chain() && is_dqs_enable_ctrl(get_atom_via_atom_iterm(a, DB_IPORT_DATAIN))) continue;
        FPP_SYMBOL type = FPP_NULL;
        // DDIO outputs and output enables both become DDIO_OUT cells; atoms of any other kind get
        // no cell.
        if (a->is_ddio_out() || a->is_ddio_oe())
            type = mint->DDIO_OUT;
        else if (a->is_output_phase_alignment())
            type = mint->OUTPUT_ALIGNMENT;
        else if (a->is_delay_chain() && !is_delay_chain_part_of_dqs_lb_path(a))
            type = mint->DELAY_CHAIN;
        if (type == FPP_NULL) continue;
        CDB_ATOM_OTERM* out = a->get_output_term_by_type(DB_OPORT_DATAOUT, 0);
        // Only the first fanout of DATAOUT is checked. A writer goes on the VFIFO path when that
        // path exists; every other cell goes on oct_path, or to the top when oct_path is null.
        const bool writes_vfifo = out != nullptr && out->get_first_fanout() != nullptr &&
                                  out->get_first_fanout()->get_my_node()->is_vfifo();
        add_atom_cell(type, fitcc_design->get_atom_name(id),
                      writes_vfifo && vfifo_path != nullptr ? vfifo_path : oct_path);
    }
}

// The singleton is destroyed before the fixture is reset.
FTK_TEST_MINT_INTERFACE::~FTK_TEST_MINT_INTERFACE() {
    FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    m_fixture.reset();
}

// Sets the building flag around the refresh so validate_design passes again, and keeps the result
// in m_built.
bool FTK_TEST_MINT_INTERFACE::rebuild() {
    *m_building = true;
    m_built = ftk_test_refresh_as_operation(m_fixture->fpp_env());
    *m_building = false;
    return m_built;
}

FTK_TEST_COMPILE& FTK_TEST_MINT_INTERFACE::compile() { return m_fixture->compile(); }
FTK_TEST_CAPTURE& FTK_TEST_MINT_INTERFACE::capture() { return m_fixture->capture(); }
FPP_DESIGN* FTK_TEST_MINT_INTERFACE::design() const { return m_fixture->design(); }

// A linear scan over atom ids that returns the first atom with the name, or nullptr when none has
// it.
CDB_ATOM_NODE* FTK_TEST_MINT_INTERFACE::atom(const std::string& name) const {
    FITCC_DESIGN* fitcc_design = m_fixture->env()->get_design();
    for (int id = 0; id <= fitcc_design->get_max_atom_id(); ++id)
        if (name == fitcc_design->get_atom_name(id)) return fitcc_design->get_cdb_atom_node(id);
    return nullptr;
}

// Returns the first cell with the name, or nullptr when none has it.
FPP_CELL* FTK_TEST_MINT_INTERFACE::cell(const std::string& name) const {
    for (FPP_CELL* c : design()->get_cells())
        if (c->name() == name) return c;
    return nullptr;
}

// A missing atom records a non-fatal failure naming it and gives nullptr, so the caller must cope
// with a null cell.
FPP_CELL* FTK_TEST_MINT_INTERFACE::add_atom_cell(FPP_SYMBOL type, const std::string& atom_name, FPP_CELL* parent) {
    CDB_ATOM_NODE* a = atom(atom_name);
    EXPECT_NE(a, nullptr) << atom_name;
    if (a == nullptr) return nullptr;
    FPP_CELL* c = m_mint->create_cell(type, a);
    if (parent != nullptr) parent->add_child(c);
    return c;
}

FPP_CELL* FTK_TEST_MINT_INTERFACE::add_cell(FPP_SYMBOL type, const std::string& name, FPP_CELL* parent) {
    FPP_CELL* c = m_mint->create_cell(type, name);
    if (parent != nullptr) parent->add_child(c);
    return c;
}

// The link is made with an empty last argument.
void FTK_TEST_MINT_INTERFACE::link(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port) {
    FPP_LINK::create(src, src_port, dst, dst_port, {});
}

// A null cell shows as "(null)", so an expected name list can mark a missing cell.
std::vector<std::string> FTK_TEST_MINT_INTERFACE::names(const std::vector<FPP_CELL*>& cells) {
    std::vector<std::string> result;
    for (const FPP_CELL* c : cells) result.push_back(c ? c->name() : "(null)");
    return result;
}

// Sets the ACF_DQ_GROUP assignment, with the given value, from the leader atom to each member
// atom; the atoms must already exist.
void ftk_test_mint_assign_dq_group(DESIGN_BUILDER& b, const std::string& leader,
                                   const std::vector<std::string>& members, const char* value) {
    for (const std::string& member : members)
        b.set_assignment(b.atom(leader.c_str()), b.atom(member.c_str()), ACF_DQ_GROUP, value);
}
