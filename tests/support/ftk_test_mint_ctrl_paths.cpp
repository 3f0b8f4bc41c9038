/*
 * Adds netlist fragments to a DESIGN_BUILDER for the memory-interface tests: a control path grown
 * backwards from a named input to its driver, an I/O configuration with its output delay chain, a
 * bare output pin, and the wiring from leveling delay chains to clock phase selects. Each function
 * finds the atoms it wires to by name ("dqs_config", "cps0", "cps1", "ldc0", "ldc1",
 * "<pin>~ddio_out", "<pin>~output"), so the interface and DLL builders must add those atoms first.
 */
#include "tests/support/ftk_test_mint_ctrl_paths.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"

namespace {

// On Torvik the delay chains take their setting from different output ports, so both the control
// path and the I/O configuration ask this before wiring a chain's DELAYCTRLIN.
bool ftk_test_is_torvik(const DESIGN_BUILDER& b) { return b.design()->get_family() == DEV_FAMILY_TORVIK; }

CDB_ATOM_NODE* ftk_test_add_atom(DESIGN_BUILDER& b, CDB_ATOM_BASIC_TYPE type, const std::string& name) {
    return b.add_atom(type, name.c_str());
}

}  // namespace

void ftk_test_add_mint_ctrl_path(DESIGN_BUILDER& b, const std::string& name, const std::string& dst,
                                 DB_INPUT_PORT_TYPE port, const FTK_TEST_MINT_CTRL_PATH& path) {
    // The setting the control path's chain finder reads on each family.
    const DB_OUTPUT_PORT_TYPE setting =
        ftk_test_is_torvik(b) ? DB_OPORT_OCTDELAYSETTING1 : DB_OPORT_DQSBUSOUTFINEDELAYSETTING;
    CDB_ATOM_NODE* load = b.atom(dst.c_str());
    DB_INPUT_PORT_TYPE load_port = port;
    // Chains grow from the load backwards: each new chain drives the current load and then becomes
    // the load on its DATAIN. With delay_chains = 2 the result is driver -> dc1 -> dc0 -> dst;
    // with 0 the driver drives dst directly.
    for (int i = 0; i < path.delay_chains; ++i) {
        CDB_ATOM_NODE* chain = ftk_test_add_atom(b, CDB_ATOM_BASIC_DELAY_CHAIN, name + "~dc" + std::to_string(i));
        b.connect(chain, DB_OPORT_DATAOUT, load, load_port);
        b.connect(b.atom("dqs_config"), setting, chain, DB_IPORT_DELAYCTRLIN);
        load = chain;
        load_port = DB_IPORT_DATAIN;
    }

    // The atom whose input the alignment or DDIO output drives, and that input.
    CDB_ATOM_NODE* front = nullptr;
    DB_INPUT_PORT_TYPE front_port = DB_IPORT_DATAIN;
    switch (path.driver) {
        case FTK_TEST_MINT_CTRL_PATH::CORE_FF: {
            CDB_ATOM_NODE* ff = ftk_test_add_atom(b, CDB_ATOM_BASIC_FF, name + "~core_ff");
            b.connect(ff, DB_OPORT_Q, load, load_port);
            front = ff;
            break;
        }
        case FTK_TEST_MINT_CTRL_PATH::DDIO_OE: {
            CDB_ATOM_NODE* ddio_oe = ftk_test_add_atom(b, CDB_ATOM_BASIC_DDIO_OE, name + "~ddio_oe");
            b.connect(ddio_oe, DB_OPORT_DATAOUT, load, load_port);
            b.connect(b.atom("cps1"), DB_OPORT_PHASE_CLKOUT, ddio_oe, DB_IPORT_CLK);
            front = ddio_oe;
            front_port = DB_IPORT_OE;
            break;
        }
        case FTK_TEST_MINT_CTRL_PATH::OCT_FF:
        case FTK_TEST_MINT_CTRL_PATH::OCT_FF_2X: {
            CDB_ATOM_NODE* oct_ff = ftk_test_add_atom(b, CDB_ATOM_BASIC_FF, name + "~oct_ff");
            b.connect(b.atom("cps1"), DB_OPORT_PHASE_CLKOUT, oct_ff, DB_IPORT_CLK);
            // The double-rate register sits between the termination register and the load, but
            // front stays the termination register, so an alignment or DDIO output added below
            // still feeds oct_ff's DATAIN, not ff_2x's.
            if (path.driver == FTK_TEST_MINT_CTRL_PATH::OCT_FF_2X) {
                CDB_ATOM_NODE* ff_2x = ftk_test_add_atom(b, CDB_ATOM_BASIC_FF, name + "~2x_ff");
                b.connect(oct_ff, DB_OPORT_Q, ff_2x, DB_IPORT_DATAIN);
                b.connect(ff_2x, DB_OPORT_Q, load, load_port);
            } else {
                b.connect(oct_ff, DB_OPORT_Q, load, load_port);
            }
            front = oct_ff;
            break;
        }
    }
    // The alignment goes in first so that a DDIO output added next drives the alignment; without
    // it the DDIO output drives front directly.
    if (path.alignment) {
        CDB_ATOM_NODE* align = ftk_test_add_atom(b, CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, name + "~align");
        b.connect(align, DB_OPORT_DATAOUT, front, front_port);
        front = align;
        front_port = DB_IPORT_DATAIN;
    }
    if (path.ddio_out) {
        CDB_ATOM_NODE* ddio_out = ftk_test_add_atom(b, CDB_ATOM_BASIC_DDIO_OUT, name + "~ddio_out");
        b.connect(ddio_out, DB_OPORT_DATAOUT, front, front_port);
    }
}

// The new chain takes the pin's DDIO output on DATAIN and drives the pin buffer's BUFFER_IN, and
// the I/O configuration sets it through the family's output-delay port.
void ftk_test_add_mint_io_config(DESIGN_BUILDER& b, const std::string& pin) {
    CDB_ATOM_NODE* io_config = ftk_test_add_atom(b, CDB_ATOM_BASIC_IO_CONFIG, pin + "~io_config");
    CDB_ATOM_NODE* chain = ftk_test_add_atom(b, CDB_ATOM_BASIC_DELAY_CHAIN, pin + "~out_dc");
    b.connect(b.atom((pin + "~ddio_out").c_str()), DB_OPORT_DATAOUT, chain, DB_IPORT_DATAIN);
    b.connect(chain, DB_OPORT_DATAOUT, b.atom((pin + "~output").c_str()), DB_IPORT_BUFFER_IN);
    b.connect(io_config, ftk_test_is_torvik(b) ? DB_OPORT_OUTPUTDELAYSETTING1 : DB_OPORT_OUTPUTDELAYSETTING, chain,
              DB_IPORT_DELAYCTRLIN);
}

void ftk_test_add_mint_output_pin(DESIGN_BUILDER& b, const std::string& pin) {
    CDB_ATOM_NODE* pad = ftk_test_add_atom(b, CDB_ATOM_BASIC_IO_PAD, pin);
    CDB_ATOM_NODE* obuf = ftk_test_add_atom(b, CDB_ATOM_BASIC_IO_OBUF, pin + "~output");
    b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
}

// With one_chain false, ldc1 drives cps0 and ldc0 drives cps1; with it true, ldc1 drives both
// selects.
void ftk_test_add_mint_cps_chains(DESIGN_BUILDER& b, bool one_chain) {
    b.connect(b.atom("ldc1"), DB_OPORT_PHASE_CLKOUT, b.atom("cps0"), DB_IPORT_PHASE_CLKIN);
    b.connect(b.atom(one_chain ? "ldc1" : "ldc0"), DB_OPORT_PHASE_CLKOUT, b.atom("cps1"), DB_IPORT_PHASE_CLKIN);
}
