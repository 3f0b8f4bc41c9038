/*
 * The merger and its derived variant record merge_during_fit as "true" or "false" under their own
 * names.
 */
#include "host/fsac/fsac_ram_merge.h"

bool FSAC_MERGE_RAM_OP_BODY::work() { return record(fsac_trace_args(m_merge_during_fit)); }
