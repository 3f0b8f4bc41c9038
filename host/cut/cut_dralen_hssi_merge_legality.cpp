/*
 * Builds the transceiver merge comparer with its debug setting, area and name, and narrows the
 * enum-parameter hook to the parameters cut_hssi_merge_compares_parameter accepts, for any atom
 * type.
 */
#include "host/cut/cut_dralen_hssi_merge_legality.h"

#include "host/cut/cut_torvik_hssi_merge_legality.h"

CUT_DRALEN_HSSI_MERGE_LEGALITY::CUT_DRALEN_HSSI_MERGE_LEGALITY()
    : CUT_COMPARE_ATOMS("cut_dralen_hssi_merge_legality_debug_msg", nullptr, nullptr, "CUT",
                        "cut_dralen_hssi_merge_legality", "transceiver merge legality") {}

bool CUT_DRALEN_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_ENUM_DATA_ENUM id) const {
    (void)atom_type;
    return cut_hssi_merge_compares_parameter(id);
}
