/*
 * Each entry point records itself through the base operation and returns that result.
 */
#include "host/fiomgr/fiomgr_reserve_pin_op.h"

bool FIOMGR_RESERVE_PIN_OP::work() { return record(); }

bool FIOMGR_RESERVE_PIN_OP::reserve_configure_as_input_pins() { return record_step("reserve_configure_as_input_pins"); }
