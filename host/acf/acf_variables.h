// Numbered assignment variables: the project options and per-instance assignments the
// back end reads, with the names the user sees.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"

#define ACF_VARIABLE_TYPE_LIST(X)                                           \
    X(PLL_COMPENSATED_OUTPUT, 516, "PLL Compensated Clock")                 \
    X(IO_BANK_VCCIO, 542, "I/O Bank VCCIO")                                 \
    X(FITTER_SEED, 629, "Fitter Initial Placement Seed")                    \
    X(GLOBAL_SIGNAL, 633, "Global Signal")                                  \
    X(BUS_HOLD, 643, "Enable Bus-Hold Circuitry")                           \
    X(INPUT_TERMINATION, 644, "Input Termination")                          \
    X(CURRENT_STRENGTH, 665, "Current Strength")                            \
    X(SLEW_RATE, 666, "Slew Rate")                                          \
    X(IO_STANDARD, 667, "I/O Standard")                                     \
    X(OUTPUT_TERMINATION, 671, "Output Termination")                        \
    X(WEAK_PULL_UP, 672, "Weak Pull-Up Resistor")                           \
    X(MEMORY_CONTROL_GLOBAL, 673, "Allow Memory Control Signals On Globals") \
    X(DELAY_CHAIN_PULSE_WIDTH, 675, "Delay Chain Pulse Width")              \
    X(LOCAL_LINE_DELAY_CHAIN, 676, "Use Local Line Delay Chain")            \
    X(FAST_SYNTHESIS_LOG_FILE, 720, "Fast Synthesis Log File")              \
    X(PLACER_IO_MOVES, 731, "Allow I/O Moves During Core Placement")        \
    X(AUTO_GLOBAL_PROMOTION, 767, "Auto Global Clock Promotion")            \
    X(AUTO_GLOBAL_REGISTER_CONTROL, 769, "Auto Global Register Controls")   \
    X(DQ_GROUP, 817, "DQ Group")                                            \
    X(MAX_GLOBAL_CLOCKS, 863, "Maximum Global Clocks Allowed")              \
    X(MAX_QUADRANT_CLOCKS, 864, "Maximum Quadrant Clocks Allowed")          \
    X(MAX_PERIPHERY_CLOCKS, 865, "Maximum Periphery Clocks Allowed")        \
    X(MAX_CLOCKS, 866, "Maximum Clocks Allowed")                            \
    X(ZERO_PPM_CORE_CLOCK, 868, "Transceiver 0 PPM Core Clock Setting")     \
    X(SUB_LOCATION_INDEX, 896, "Sub-Location Index")

enum ACF_VARIABLE_TYPE_ENUM : int {
    ACF_VARIABLE_INVALID = -1,
#define ACF_VARIABLE_ENUMERATOR(NAME, NUMBER, UI_NAME) ACF_##NAME = NUMBER,
    ACF_VARIABLE_TYPE_LIST(ACF_VARIABLE_ENUMERATOR)
#undef ACF_VARIABLE_ENUMERATOR
    ACF_VARIABLE_MAX = 1024
};

// The name the user sees ("I/O Standard"); "Variable <n>" for a number without one.
// Valid for the whole process.
const char* acf_get_variable_ui_name_string(ACF_VARIABLE_TYPE_ENUM variable);

// The variable's name as assignments are written ("IO_STANDARD", "DQ_GROUP"); the name
// the user sees for a number without one. Valid for the whole process.
const char* acf_variable_type_to_string(ACF_VARIABLE_TYPE_ENUM variable);

// The name the user sees of an enumerated value of a variable ("Global Clock"); the
// number as text for a value without one.
std::string acf_get_enum_value_ui_string(ACF_VARIABLE_TYPE_ENUM variable, int value);

// Whether the fitter reads the variable's value as a whole decimal number (the seed, the
// clock limits, enumerated settings given by number, DQ_GROUP, the sub-location index).
bool acf_variable_is_numeric(ACF_VARIABLE_TYPE_ENUM variable);

// Whether a per-instance variable can be assigned on the family's devices; false for a
// variable the family does not know.
bool acf_variable_includes_family(ACF_VARIABLE_TYPE_ENUM variable, DEV_FAMILY_ENUM family);
