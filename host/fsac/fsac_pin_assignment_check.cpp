/*
 * The pin assignment check ignores its atom I/O and only records its run.
 */
#include "host/fsac/fsac_pin_assignment_check.h"

bool FSAC_PIN_ASSIGNMENT_CHECK::work() { return record(); }
