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
    FITCC_MSG_CORE_PLACEMENT_NO_ROOM = 170006,
    FITCC_MSG_CORE_ROUTING_FAILED = 170007,
    FITCC_MSG_CORE_ROUTING_ATOM = 170008,
    FITCC_MSG_CORE_ROUTING_INPUT = 170009,
    FITCC_MSG_CORE_ROUTING_REASON = 170010,
    FITCC_MSG_HOST_OPERATION_FAILED = 170011,
    FITCC_MSG_ATOMS_LEFT_UNPLACED = 170012,
    FITCC_MSG_WRONG_KIND_ASSIGNMENT_LOCATION = 170013,
    FITCC_MSG_HOST_OPERATION_FORCED = 170014,
    FITCC_MSG_FILE_NOT_WRITTEN = 170015,
};

// Kinds of the core sub-locations of the compile's device view. A LAB holds ten ALMs
// of six sub-locations each: a LUT, two registers, a second LUT and two positions
// without a slot; the LUT positions of a memory LAB can also hold LUT-RAM.
enum FITCC_PHYSICAL_LOCATION_TYPE : int {
    FITCC_PHYSICAL_LOCATION_NONE = 0,
    FITCC_PHYSICAL_LOCATION_DSP = 262,  // the DSP block element's own number
    FITCC_PHYSICAL_LOCATION_M10K = 594,
    FITCC_PHYSICAL_LOCATION_LAB_REGISTER = 596,
    FITCC_PHYSICAL_LOCATION_LAB_LOGIC = 597,
    FITCC_PHYSICAL_LOCATION_MLAB_LOGIC = 598,
};

// What a core atom occupies; FITCC_CORE_SITE_NONE for an atom the core placer does not
// place (the periphery's).
enum FITCC_CORE_SITE_KIND : int {
    FITCC_CORE_SITE_NONE = 0,
    FITCC_CORE_SITE_LOGIC = 1,     // a LUT position: logic cells, LUT registers
    FITCC_CORE_SITE_REGISTER = 2,  // a register position of a LAB
    FITCC_CORE_SITE_LUTRAM = 3,    // a LUT position of a memory LAB
    FITCC_CORE_SITE_M10K = 4,      // a whole M10K block
    FITCC_CORE_SITE_DSP = 5,       // a whole DSP block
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
