/*
 * Records only the slice count and returns null, so callers keep the slices as block RAMs; the
 * port map and widths are never read.
 */
#include "host/fsac/fsac_hram_conversion_util.h"

CDB_ATOM_NODE* FSAC_HRAM_CONVERSION_UTIL::create_new_hram_atom_from_ram_slice(CDB_ATOM_NODE**, int num_rams, int*,
                                                                              int*) {
    record_step("create_new_hram_atom_from_ram_slice", fsac_trace_args(num_rams));
    return nullptr;
}
