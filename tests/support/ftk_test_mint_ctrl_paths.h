// Netlist fragments of the memory interface's control paths and leveling-delay-chain
// copies, added to the test interface (ftk_test_mint_interface.h) by an edit.
#pragma once

#include <string>

#include "host/cdb/cdb_port_types.h"

class DESIGN_BUILDER;

// What drives a control input, from the input back: `delay_chains` delay chains
// "<name>~dc0", "<name>~dc1", ... set by "dqs_config" as the family sets the chains of an
// output control path, then the driver.
struct FTK_TEST_MINT_CTRL_PATH {
    enum DRIVER {
        // A core register "<name>~core_ff", on no phase-select clock.
        CORE_FF,
        // A DDIO output enable "<name>~ddio_oe".
        DDIO_OE,
        // The termination register "<name>~oct_ff", clocked by "cps1".
        OCT_FF,
        // The double-rate register "<name>~2x_ff" behind the termination register.
        OCT_FF_2X,
    };
    int delay_chains = 0;
    DRIVER driver = CORE_FF;
    // In front of the termination register or output enable: the output alignment
    // "<name>~align" and, in front of it or alone, the DDIO output "<name>~ddio_out".
    bool alignment = false;
    bool ddio_out = false;
};

// The path into input `port` of the atom `dst`; an earlier source of the input is left.
void ftk_test_add_mint_ctrl_path(DESIGN_BUILDER& b, const std::string& name, const std::string& dst,
                                 DB_INPUT_PORT_TYPE port, const FTK_TEST_MINT_CTRL_PATH& path);

// An I/O configuration "<pin>~io_config" in the cluster of the interface's pin: it sets
// the delay chain "<pin>~out_dc" that now lies between the pin's DDIO output and its
// buffer. Its multi-rank write select is left to the test.
void ftk_test_add_mint_io_config(DESIGN_BUILDER& b, const std::string& pin);

// An output pin `pin` outside the interface, with its buffer "<pin>~output".
void ftk_test_add_mint_output_pin(DESIGN_BUILDER& b, const std::string& pin);

// After ftk_test_add_mint_dll_atoms: the leveling delay chains clock the interface's
// clock phase selects, "ldc1" (a data chain) cps0 and "ldc0" (a strobe chain) cps1; with
// `one_chain`, ldc1 clocks both.
void ftk_test_add_mint_cps_chains(DESIGN_BUILDER& b, bool one_chain);
