// Enumerated parameter values of transceiver atoms.
#pragma once

// Whether a PCI Express hard IP configures the device over its link.
enum CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_ENUM : int {
    CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_NOT_CVP = 0,
    CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_CVP = 1,
};
