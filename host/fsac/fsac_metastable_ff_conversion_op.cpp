/*
 * Gives the metastable register conversion a work that only records its run.
 */
#include "host/fsac/fsac_metastable_ff_conversion_op.h"

bool FSAC_METASTABLE_FF_CONVERSION_OP::work() { return record(); }
