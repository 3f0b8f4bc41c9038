// Enumerated parameter values of transceiver atoms.
#pragma once

// Whether a PCI Express hard IP configures the device over its link.
enum CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_ENUM : int {
    CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_NOT_CVP = 0,
    CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_CVP = 1,
};

// Parameter 3562 of the CDR reference-clock select multiplexer, and its Torvik entries
// 7194 to 7198, one per reference clock the channel map records.
enum CDB_CDR_REFCLK_SELECT_ENUM : int {
    CDB_CDR_REFCLK_SELECT_UNUSED = 29,
    CDB_CDR_REFCLK_SELECT_UNRECOGNISED = 30,
};

// Parameter 3593 of the TX clock generation block: a single x1 source, or a dual one made
// of a Gen2 and a Gen3 single source.
enum CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM : int {
    // No x1 clock: the block is clocked through its bonded inputs.
    CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNUSED = 10,
    CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED = 51,
};

// Control-plane bonding consumption of an 8G TX PCS (3493), an 8G RX PCS (3436) and a
// PIPE interface (3556), one coding for the three.
enum CDB_HSSI_CTRL_PLANE_BONDING_CONSUMPTION_ENUM : int {
    CDB_HSSI_CTRL_PLANE_BONDING_CONSUMPTION_NOT_BONDED = 0,
    CDB_HSSI_CTRL_PLANE_BONDING_CONSUMPTION_MASTER = 1,
};
