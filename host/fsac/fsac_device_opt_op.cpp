/*
 * The device-option work only records the call; derived operations may override work.
 */
#include "host/fsac/fsac_device_opt_op.h"

bool FSAC_DEVICE_OPT_OP::work() { return record(); }
