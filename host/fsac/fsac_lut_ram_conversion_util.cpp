/*
 * Records each LUT-RAM request under the operation's name without changing the netlist. The checks
 * and register duplication return the recording's result. Atom creation traces the RAM's
 * hierarchical path, width and depth, then returns null.
 */
#include "host/fsac/fsac_lut_ram_conversion_util.h"

#include "host/cdb/cdb_atom_node.h"

bool FSAC_LUT_RAM_CONVERSION_UTIL::perform_prefit_lutram_netlist_checks() {
    return record_step("perform_prefit_lutram_netlist_checks");
}

// Runs the checks on a temporary operation made for env.
bool FSAC_LUT_RAM_CONVERSION_UTIL::perform_prefit_lutram_netlist_checks(FITCC_ENV* env) {
    return FSAC_LUT_RAM_CONVERSION_UTIL(env).perform_prefit_lutram_netlist_checks();
}

CDB_ATOM_NODE* FSAC_LUT_RAM_CONVERSION_UTIL::create_new_lutram_atom_from_ram_slice(CDB_ATOM_NODE* ram, int*, int width,
                                                                                   int depth) {
    // A null RAM, or in the duplication call a null register, is traced as an empty path rather
    // than dereferenced.
    record_step("create_new_lutram_atom_from_ram_slice",
                fsac_trace_args(ram != nullptr ? ram->get_string_hpath() : "", width, depth));
    return nullptr;
}

bool FSAC_LUT_RAM_CONVERSION_UTIL::duplicate_lutram_datain_register(CDB_ATOM_NODE* lutram, CDB_ATOM_NODE* reg) {
    return record_step("duplicate_lutram_datain_register",
                       fsac_trace_args(lutram != nullptr ? lutram->get_string_hpath() : "",
                                       reg != nullptr ? reg->get_string_hpath() : ""));
}
