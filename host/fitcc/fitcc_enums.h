// Numbers of the fitter environment: constraint sources, fitter statuses, the
// environment's own messages and the atom-modification algorithms and operations.
#pragma once

#include <cstdint>

// Bits of the low word of a constraint source; the high word holds further bits.
enum FMAIN_CONSTRAINT_SOURCE_BITS : uint32_t {
    // The user's location assignments, loaded from the design.
    FMAIN_CONSTRAINT_SOURCE_USER_ASSIGNMENT = 0x8000u,
    // Membership of a placement region.
    FMAIN_CONSTRAINT_SOURCE_REGION = 0x100000u,
    // A selector, not a source: the constraint in force, whatever set it.
    FMAIN_CONSTRAINT_SOURCE_IN_FORCE = 0x40000000u,
};

// Bits of the high word.
enum FMAIN_CONSTRAINT_SOURCE_HIGH_BITS : uint32_t {
    // The fitter's own placement (the periphery placer writes it back).
    FMAIN_CONSTRAINT_SOURCE_HIGH_FITTER_PLACEMENT = 0x1u,
};

// Milestones the fitter reports with FITCC_ENV::report_fitter_status.
enum FITCC_FITTER_STATUS : int {
    FITCC_FITTER_STATUS_PREPARATION_STARTED = 1,
    FITCC_FITTER_STATUS_PERIPHERY_CHECKS = 5,
};

// The environment's own messages.
enum FITCC_MSG_NUMBER : unsigned {
    FITCC_MSG_INTERNAL_ERROR = 170000,
    FITCC_MSG_NO_FAMILY_EXPERT = 170001,
    FITCC_MSG_CORE_PLACEMENT_FAILED = 170002,
    FITCC_MSG_UNKNOWN_ASSIGNMENT_ATOM = 170003,
    FITCC_MSG_UNKNOWN_ASSIGNMENT_LOCATION = 170004,
    FITCC_MSG_ATOM_MOD_REFUSED = 170005,
};

// Algorithms that ask for an atom-modification utility.
enum AMM_ALGORITHM_ENUM : int {
    AMM_ALGORITHM_FITTER = 2,
    AMM_ALGORITHM_DSP = 5,
};

// Operations the atom-modification check is asked about.
enum e_AMM_ATOM_MOD_OPS : int {
    AMM_ATOM_MOD_OP_CHANGE_ATOM = 23,
    AMM_ATOM_MOD_OP_PORT_ROTATION = 32,
    AMM_ATOM_MOD_OP_CHANGE_MODE = 36,
};
