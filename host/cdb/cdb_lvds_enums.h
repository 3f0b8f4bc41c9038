// Enumerated parameter values of LVDS atoms: the FIFO mode of a FIFO USERDES.
#pragma once

enum CDB_A_RB_FIFO_MODE_ENUM : int {
    CDB_A_RB_FIFO_MODE_NONE = 0,
    // The receiver's first FIFO, fed by the DPA or the input buffer.
    CDB_A_RB_FIFO_MODE_BSLIP_MODE = 2,
    // The receiver's second FIFO, fed by the first.
    CDB_A_RB_FIFO_MODE_DESER_MODE = 3,
    // The transmitter's FIFO.
    CDB_A_RB_FIFO_MODE_SER_MODE = 4,
};
