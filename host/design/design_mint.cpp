#include "host/design/design_mint.h"

#include <string>
#include <vector>

#include "host/cdb/cdb_clock_enums.h"
#include "host/design/design_builder.h"
#include "host/hdb/hdb_section.h"
#include "host/hdb/hdb_sections_col.h"
#include "host/gen/gen.h"

namespace {

// What the interface differs in by family: the DQ pins of the smallest mode's group,
// the names of the banks of the group and of the reference clock pin, the address pins
// clocked by the address/command clock (their first pin; none without), whether the
// leveling delay chains take the PLL's clock through a clock enable rather than through
// the PHY clock buffer, and whether that buffer takes it through the PLL's LVDS output.
struct MINT_DESIGN_FAMILY {
    DEV_FAMILY_ENUM family;
    const char* name;
    int dq_pins;
    const char* group_bank;
    const char* refclk_bank;
    int address_pins;
    int first_address_pin;
    bool chains_behind_clock_enable;
    bool phy_clkbuf_behind_lvds_output;
};

// Dralen and Mirtel buffers take the counter's clock through the PLL's LVDS output,
// which puts them into the PLL's group.
constexpr MINT_DESIGN_FAMILY s_mint_designs[] = {
    {DEV_FAMILY_TORVIK, "torvik", 4, "2A", "1A", 2, 9, false, false},
    {DEV_FAMILY_DRALEN, "dralen", 8, "1A", "1B", 2, 13, false, true},
    {DEV_FAMILY_MIRTEL, "mirtel", 8, "1A", "1B", 2, 13, false, true},
};

// The interface widened to a full x8/x9 group: ten data pins after the strobe pair,
// filling both x4 halves of the group's pads (the second half's strobe pair among them);
// its address pins move on to the group after it.
constexpr MINT_DESIGN_FAMILY s_mint_x9_designs[] = {
    {DEV_FAMILY_TORVIK, "torvik", 10, "2A", "1A", 2, 15, false, false},
};

constexpr ACF_VARIABLE_TYPE_ENUM IO_STANDARD = static_cast<ACF_VARIABLE_TYPE_ENUM>(667);
constexpr ACF_VARIABLE_TYPE_ENUM PLL_COMPENSATED_CLOCK = static_cast<ACF_VARIABLE_TYPE_ENUM>(516);

// A bidirectional SSTL-15 pin at `pin` with its input and output buffers.
struct PIN {
    CDB_ATOM_NODE* pad;
    CDB_ATOM_NODE* ibuf;
    CDB_ATOM_NODE* obuf;
};

PIN add_pin(DESIGN_BUILDER& b, const std::string& name, const std::string& pin) {
    PIN p;
    p.pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, name.c_str());
    p.ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (name + "~input").c_str());
    p.obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (name + "~output").c_str());
    b.connect(p.pad, DB_OPORT_PAD_OUT, p.ibuf, DB_IPORT_IBUF_IN);
    b.connect(p.obuf, DB_OPORT_BUFFER_OUT, p.pad, DB_IPORT_PAD_IN);
    b.set_location(p.pad, ("PIN_" + pin).c_str());
    b.set_assignment(p.pad, IO_STANDARD, "SSTL-15");
    return p;
}

// A DDIO output of the pin, clocked by `clock` through its output CLK, launching the
// constant pattern 1-0 through the output buffer, or the hard PHY's DQ bit `phy_bit` in
// its high half when a PHY is given.
CDB_ATOM_NODE* add_ddio_out(DESIGN_BUILDER& b, const PIN& pin, const std::string& name, CDB_ATOM_NODE* clock,
                            CDB_ATOM_NODE* phy = nullptr, unsigned short phy_bit = 0) {
    CDB_ATOM_NODE* ddio = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, name.c_str());
    if (phy != nullptr) {
        b.connect(phy, DB_OPORT_HPHY_DQ, phy_bit, ddio, DB_IPORT_DATAINHI, 0);
    } else {
        b.tie_to_vcc(ddio, DB_IPORT_DATAINHI);
    }
    b.tie_to_gnd(ddio, DB_IPORT_DATAINLO);
    b.connect(clock, DB_OPORT_PHASE_CLKOUT, ddio, DB_IPORT_CLK);
    b.connect(ddio, DB_OPORT_DATAOUT, pin.obuf, DB_IPORT_BUFFER_IN);
    return ddio;
}

// The address/command clock: a select of that source behind the strobe's chain, whose
// DDIO outputs (full rate, as created) drive the address pins of the next group's pads,
// outside the interface's DQ group.
void add_address_pins(DESIGN_BUILDER& b, const MINT_DESIGN_FAMILY& row, CDB_ATOM_NODE* strobe_ldc) {
    if (row.address_pins == 0) return;
    CDB_ATOM_NODE* cps = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "mem:u_mem|addr_cmd_cps");
    b.set_enum(cps, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD);
    b.connect(strobe_ldc, DB_OPORT_PHASE_CLKOUT, cps, DB_IPORT_PHASE_CLKIN);
    for (int i = 0; i < row.address_pins; ++i) {
        const PIN address = add_pin(b, stl_sprintf("mem_a[%d]", i), stl_sprintf("A%d", row.first_address_pin + i));
        add_ddio_out(b, address, stl_sprintf("mem:u_mem|addr_ddio_out[%d]", i), cps);
    }
}

// The PHY's DQ bits per data pin, and its read-data-valid bits.
constexpr unsigned short HPHY_BITS_PER_DQ_PIN = 4;
constexpr unsigned short HPHY_RDATA_VALID_BITS = 5;

// The hard controller and PHY of Dralen and Mirtel: the PHY is clocked by the strobe's
// and the data's chains, the controller by a half-rate chain on the PHY clock buffer's
// second output, and the controller commands the PHY. Every read-data-valid bit is tied
// high, which lets the fit put the LFIFO behind the first; the LFIFO enables the read
// FIFOs behind the data pins' DDIO inputs. The PHY, for the data pins' DDIO outputs.
CDB_ATOM_NODE* add_hard_controller(DESIGN_BUILDER& b, CDB_ATOM_NODE* phy_clkbuf, CDB_ATOM_NODE* dll,
                                   CDB_ATOM_NODE* const ldcs[2]) {
    CDB_ATOM_NODE* hr_ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, "mem:u_mem|hr_ldc");
    b.set_enum(hr_ldc, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_HALF_RATE);
    b.connect(phy_clkbuf, DB_OPORT_CLOCK_OUT, 1, hr_ldc, DB_IPORT_PHASE_CLKIN, 0);
    b.connect(dll, DB_OPORT_DLL_DELAYCTRLOUT, 0, hr_ldc, DB_IPORT_DELAYCTRLIN, 0);
    CDB_ATOM_NODE* hmc = b.add_atom(CDB_ATOM_BASIC_HMC, "mem:u_mem|hmc");
    b.connect(hr_ldc, DB_OPORT_PHASE_CLKOUT, hmc, DB_IPORT_HMC_CLKIN);
    CDB_ATOM_NODE* phy = b.add_atom(CDB_ATOM_BASIC_MEM_PHY, "mem:u_mem|hphy");
    b.connect(ldcs[0], DB_OPORT_PHASE_CLKOUT, phy, DB_IPORT_HPHY_CLKIN1);
    b.connect(ldcs[1], DB_OPORT_PHASE_CLKOUT, phy, DB_IPORT_HPHY_CLKIN2);
    b.connect(hmc, DB_OPORT_DATAOUT, phy, DB_IPORT_DATAIN);
    for (unsigned short bit = 0; bit < HPHY_RDATA_VALID_BITS; ++bit)
        b.tie_to_vcc(phy, DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, bit);
    return phy;
}

// The LFIFO and, behind each data pin's DDIO input, the read FIFO it enables.
void add_read_fifos(DESIGN_BUILDER& b, const std::vector<CDB_ATOM_NODE*>& ddio_ins) {
    CDB_ATOM_NODE* lfifo = b.add_atom(CDB_ATOM_BASIC_LFIFO, "mem:u_mem|lfifo");
    b.output(lfifo, DB_OPORT_LFIFO_RDATAEN);
    b.output(lfifo, DB_OPORT_LFIFO_RDATAVALID);
    b.tie_to_vcc(lfifo, DB_IPORT_LFIFO_DATAINLO);
    for (size_t i = 0; i < ddio_ins.size(); ++i) {
        CDB_ATOM_NODE* fifo = b.add_atom(CDB_ATOM_BASIC_IR_FIFO_USERDES, stl_sprintf("mem:u_mem|rdfifo[%zu]", i).c_str());
        b.output(fifo, DB_OPORT_DATAOUT);
        b.connect(ddio_ins[i], DB_OPORT_REGOUTHI, fifo, DB_IPORT_FIFO_DATAIN);
        b.connect(lfifo, DB_OPORT_LFIFO_RDATAEN, fifo, DB_IPORT_READENABLE);
    }
}

DESIGN* build(const MINT_DESIGN_FAMILY& row, const char* suffix, bool hard_controller = false) {
    DESIGN_BUILDER b((std::string(row.name) + suffix).c_str(), row.family);

    // The reference clock on the first pin of its bank, a dedicated clock input.
    CDB_ATOM_NODE* refclk = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "refclk");
    CDB_ATOM_NODE* refclk_in = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "refclk~input");
    b.connect(refclk, DB_OPORT_PAD_OUT, refclk_in, DB_IPORT_IBUF_IN);
    b.set_location(refclk, "PIN_B1");
    b.set_assignment(refclk, IO_STANDARD, "SSTL-15");

    // The PLL: one counter for the memory clock, the DLL's output, and the PHY clock
    // buffer (on Torvik in front of the leveling delay chains).
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "mem:u_mem|pll");
    b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, 1);
    b.connect(refclk_in, DB_OPORT_BUFFER_OUT, pll, DB_IPORT_REFCLK);
    CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "mem:u_mem|pll~counter0");
    b.connect(pll, DB_OPORT_VCOPH, 0, counter, DB_IPORT_VCOPH0, 0);
    b.set_assignment(counter, PLL_COMPENSATED_CLOCK, "ON");
    CDB_ATOM_NODE* dll_output = b.add_atom(CDB_ATOM_BASIC_PLL_DLL_OUTPUT, "mem:u_mem|pll~dll_output");
    b.connect(counter, DB_OPORT_DIVCLK, dll_output, DB_IPORT_IN_CLK);
    CDB_ATOM_NODE* phy_clkbuf = b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "mem:u_mem|phy_clkbuf");
    if (row.phy_clkbuf_behind_lvds_output) {
        CDB_ATOM_NODE* lvds_output = b.add_atom(CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, "mem:u_mem|pll~lvds_output");
        b.connect(counter, DB_OPORT_DIVCLK, 0, lvds_output, DB_IPORT_LVDS_COUNTER_IN, 0);
        b.connect(lvds_output, DB_OPORT_LVDSCLK, 0, phy_clkbuf, DB_IPORT_IN_CLK, 0);
        b.connect(lvds_output, DB_OPORT_LVDSCLK, 0, phy_clkbuf, DB_IPORT_IN_CLK, 1);
    } else {
        b.connect(counter, DB_OPORT_DIVCLK, 0, phy_clkbuf, DB_IPORT_IN_CLK, 0);
        b.connect(counter, DB_OPORT_DIVCLK, 0, phy_clkbuf, DB_IPORT_IN_CLK, 1);
    }
    // The configuration blocks' scan clock through a clock buffer.
    CDB_ATOM_NODE* config_clock = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "mem:u_mem|config_clk");
    b.connect(counter, DB_OPORT_DIVCLK, config_clock, DB_IPORT_IN_CLK);
    CDB_ATOM_NODE* chain_clock = nullptr;
    if (row.chains_behind_clock_enable) {
        chain_clock = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "mem:u_mem|ldc_clk");
        b.connect(counter, DB_OPORT_DIVCLK, chain_clock, DB_IPORT_IN_CLK);
    }

    // The DLL behind the PLL's DLL output sets the delay of the chains.
    CDB_ATOM_NODE* dll = b.add_atom(CDB_ATOM_BASIC_DLL, "mem:u_mem|dll");
    b.connect(dll_output, DB_OPORT_CLKOUT, dll, DB_IPORT_CLK);

    // A leveling delay chain for the strobe's clock and one for the data's, each
    // feeding its clock phase select. The strobe's chain and the data's select keep the
    // sources they are created with (the strobe's, and open for the fitter to choose);
    // the data's chain names the data's clock, the strobe's select the strobe's.
    CDB_ATOM_NODE* ldcs[2] = {};
    CDB_ATOM_NODE* cps[2] = {};
    const char* const roles[2] = {"dqs", "dq"};
    for (int k = 0; k < 2; ++k) {
        CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN,
                                        stl_sprintf("mem:u_mem|%s_ldc", roles[k]).c_str());
        if (k == 1) b.set_enum(ldc, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_DQ);
        if (chain_clock != nullptr) {
            b.connect(chain_clock, DB_OPORT_CLOCK_OUT, ldc, DB_IPORT_PHASE_CLKIN);
        } else {
            b.connect(phy_clkbuf, DB_OPORT_CLOCK_OUT, static_cast<unsigned short>(k), ldc, DB_IPORT_PHASE_CLKIN, 0);
        }
        b.connect(dll, DB_OPORT_DLL_DELAYCTRLOUT, 0, ldc, DB_IPORT_DELAYCTRLIN, 0);
        cps[k] = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, stl_sprintf("mem:u_mem|%s_cps", roles[k]).c_str());
        if (k == 0) b.set_enum(cps[k], CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_DQS);
        b.connect(ldc, DB_OPORT_PHASE_CLKOUT, cps[k], DB_IPORT_PHASE_CLKIN);
        ldcs[k] = ldc;
    }

    // The strobe: its pin feeds the DQS delay chain, whose bus clocks the data pins'
    // DDIO inputs through a delay chain that the DQS configuration programs; it is
    // launched by a DDIO output on the strobe's clock.
    const PIN dqs = add_pin(b, "mem_dqs", "A1");
    CDB_ATOM_NODE* dqs_chain = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "mem:u_mem|dqs_delay_chain");
    b.connect(dqs.ibuf, DB_OPORT_BUFFER_OUT, dqs_chain, DB_IPORT_DQS_PAD_IN);
    b.connect(dll, DB_OPORT_DLL_DELAYCTRLOUT, 0, dqs_chain, DB_IPORT_DELAYCTRLIN, 0);
    CDB_ATOM_NODE* dqs_config = b.add_atom(CDB_ATOM_BASIC_DQS_CONFIG, "mem:u_mem|dqs_config");
    b.connect(config_clock, DB_OPORT_CLOCK_OUT, dqs_config, DB_IPORT_CLK);
    CDB_ATOM_NODE* bus_chain = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "mem:u_mem|dqs_bus_delay");
    b.connect(dqs_chain, DB_OPORT_DQSBUSOUT, bus_chain, DB_IPORT_DATAIN);
    b.connect(dqs_config, DB_OPORT_DQSBUSOUTDELAYSETTING, 0, bus_chain, DB_IPORT_DELAYCTRLIN, 0);
    // The configuration also sets both selects' phases, which keeps the group's whole
    // logic in one DQS logic block.
    for (int k = 0; k < 2; ++k) {
        b.connect(dqs_config, DB_OPORT_CONFIGOUT, static_cast<unsigned short>(k), cps[k], DB_IPORT_PHASESETTING, 0);
    }
    add_ddio_out(b, dqs, "mem:u_mem|dqs_ddio_out", cps[0]);
    CDB_ATOM_NODE* phy = hard_controller ? add_hard_controller(b, phy_clkbuf, dll, ldcs) : nullptr;

    // The data pins after the strobe pair, each captured by a DDIO input on the DQS bus
    // and launched by a DDIO output on the data's clock.
    std::vector<CDB_ATOM_NODE*> ddio_ins;
    for (int i = 0; i < row.dq_pins; ++i) {
        const PIN dq = add_pin(b, stl_sprintf("mem_dq[%d]", i), stl_sprintf("A%d", i + 3));
        CDB_ATOM_NODE* ddio_in = b.add_atom(CDB_ATOM_BASIC_DDIO_IN, stl_sprintf("mem:u_mem|dq_ddio_in[%d]", i).c_str());
        b.connect(dq.ibuf, DB_OPORT_BUFFER_OUT, ddio_in, DB_IPORT_DATAIN);
        b.connect(bus_chain, DB_OPORT_DATAOUT, ddio_in, DB_IPORT_CLK);
        b.output(ddio_in, DB_OPORT_REGOUTHI);
        b.output(ddio_in, DB_OPORT_REGOUTLO);
        ddio_ins.push_back(ddio_in);
        add_ddio_out(b, dq, stl_sprintf("mem:u_mem|dq_ddio_out[%d]", i), cps[1], phy,
                     static_cast<unsigned short>(HPHY_BITS_PER_DQ_PIN * i));
    }
    if (hard_controller) add_read_fifos(b, ddio_ins);

    add_address_pins(b, row, ldcs[0]);

    DESIGN* design = b.take();
    for (const char* bank : {row.group_bank, row.refclk_bank}) {
        HDB_ASGN_CONTAINER* section = design->get_sections()->get_or_create_section(HDB_SECTION_IO_BANK, bank);
        section->set_assignment(ACF_IO_BANK_VCCIO, "1.5V");
    }
    return design;
}

}  // namespace

DESIGN* design_create_mint(DEV_FAMILY_ENUM family) {
    for (const MINT_DESIGN_FAMILY& row : s_mint_designs) {
        if (row.family == family) return build(row, "_mint");
    }
    return nullptr;
}

DESIGN* design_create_mint_hmc(DEV_FAMILY_ENUM family) {
    if (family != DEV_FAMILY_DRALEN && family != DEV_FAMILY_MIRTEL) return nullptr;
    for (const MINT_DESIGN_FAMILY& row : s_mint_designs) {
        if (row.family == family) return build(row, "_mint_hmc", true);
    }
    return nullptr;
}

DESIGN* design_create_mint_x9(DEV_FAMILY_ENUM family) {
    for (const MINT_DESIGN_FAMILY& row : s_mint_x9_designs) {
        if (row.family == family) return build(row, "_mint_x9");
    }
    return nullptr;
}

DESIGN* design_create_mint_section_io(DEV_FAMILY_ENUM family, const std::vector<std::string>& banks) {
    const char* name = nullptr;
    for (const MINT_DESIGN_FAMILY& row : s_mint_designs)
        if (row.family == family) name = row.name;
    if (name == nullptr) return nullptr;
    DESIGN_BUILDER b((std::string(name) + "_mint_io").c_str(), family);
    // Stands in for the interface's clock buffer of the same name.
    CDB_ATOM_NODE* clock = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "mem:u_mem|config_clk");
    for (size_t k = 0; k < banks.size(); ++k) {
        const std::string bank = banks[k];
        // A single-ended and a differential input, each through a register to an output.
        CDB_ATOM_NODE* in = b.add_atom(CDB_ATOM_BASIC_IO_PAD, stl_sprintf("gpio_in_s%zu", k).c_str());
        CDB_ATOM_NODE* in_buffer = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, stl_sprintf("gpio_in_s%zu~input", k).c_str());
        b.connect(in, DB_OPORT_PAD_OUT, in_buffer, DB_IPORT_IBUF_IN);
        b.set_location(in, ("PIN_" + bank + "3").c_str());
        b.set_assignment(in, IO_STANDARD, "SSTL-15");
        CDB_ATOM_NODE* diff = b.add_atom(CDB_ATOM_BASIC_IO_PAD, stl_sprintf("gpio_diff_s%zu", k).c_str());
        CDB_ATOM_NODE* diff_n = b.add_atom(CDB_ATOM_BASIC_IO_PAD, stl_sprintf("gpio_diff_s%zu(n)", k).c_str());
        CDB_ATOM_NODE* diff_buffer = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, stl_sprintf("gpio_diff_s%zu~input", k).c_str());
        b.connect(diff, DB_OPORT_PAD_OUT, diff_buffer, DB_IPORT_IBUF_IN);
        b.connect(diff_n, DB_OPORT_PAD_OUT, diff_buffer, DB_IPORT_IBUF_INBAR);
        b.set_location(diff, ("PIN_" + bank + "5").c_str());
        b.set_location(diff_n, ("PIN_" + bank + "6").c_str());
        for (CDB_ATOM_NODE* pad : {diff, diff_n}) b.set_assignment(pad, IO_STANDARD, "Differential 1.5-V SSTL");
        CDB_ATOM_NODE* inputs[] = {in_buffer, diff_buffer};
        for (int r = 0; r < 2; ++r) {
            CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, stl_sprintf("io:u_io_s%zu|q%d", k, r).c_str());
            b.connect(inputs[r], DB_OPORT_BUFFER_OUT, ff, DB_IPORT_DATAIN);
            b.connect(clock, DB_OPORT_CLOCK_OUT, ff, DB_IPORT_CLK);
            const PIN out = add_pin(b, stl_sprintf("gpio_out%d_s%zu", r, k), bank + std::to_string(7 + r));
            b.connect(ff, DB_OPORT_Q, out.obuf, DB_IPORT_BUFFER_IN);
        }
    }
    return b.take();
}
