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

// The mode of a SERDES DPA.
enum CDB_ATOM_SERDES_DPA_MODE_ENUM : int {
    CDB_ATOM_SERDES_DPA_MODE_TRANSMITTER = 0,
    CDB_ATOM_SERDES_DPA_MODE_RECEIVER = 1,
    // A receiver and a transmitter sharing one block.
    CDB_ATOM_SERDES_DPA_MODE_TRANSCEIVER = 2,
};

// The test-select mode of a SERDES DPA; a receiver and a transmitter sharing a block
// must agree on it.
enum CDB_ATOM_DPA_TEST_SELECT_MODE_ENUM : int {
    CDB_ATOM_DPA_TEST_SELECT_MODE_OFF = 0,
};
