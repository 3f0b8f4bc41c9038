/*
 * Records the postfit RCF creation and the hide-set choice in the trace, and copies the stored
 * previous-compile placements into a caller's map.
 */
#include "host/fitcc/fitcc_incremental_utility.h"

#include "host/fitcc/fitcc_trace.h"

bool FITCC_INCREMENTAL_UTILITY::create_postfit_rcf() { return fitcc_trace_run("create postfit rcf"); }

void FITCC_INCREMENTAL_UTILITY::determine_hide_set(const void* partitions) {
    // The note's detail is "partitions" when partitions are given and "all" when the pointer is
    // null.
    fitcc_trace_note("determine hide set", partitions != nullptr ? "partitions" : "all");
}

void FITCC_INCREMENTAL_UTILITY::load_gids_from_previous_compilation(FITCC_PREVIOUS_GID_MAP& map) const {
    // Each std::string name is converted to a YTL_STL_STRING key; the std::map gives the names in
    // sorted order.
    for (const auto& [name, gid] : m_previous_gids) map.insert(YTL_STL_STRING(name.c_str()), gid);
}
