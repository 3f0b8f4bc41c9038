#include "host/cut/cut_dralen_hssi_merge_legality.h"

namespace {

// The bonded clock selections of a clock-generation block's eight lines.
constexpr int s_dralen_cgb_clock_selection_first = 7293;
constexpr int s_dralen_cgb_clock_selection_last = 7300;

}  // namespace

CUT_DRALEN_HSSI_MERGE_LEGALITY::CUT_DRALEN_HSSI_MERGE_LEGALITY()
    : CUT_COMPARE_ATOMS("cut_dralen_hssi_merge_legality_debug_msg", nullptr, nullptr, "CUT",
                        "cut_dralen_hssi_merge_legality", "transceiver merge legality") {}

bool CUT_DRALEN_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_ENUM_DATA_ENUM id) const {
    (void)atom_type;
    if (id == CGA_ENUM_X1_CLOCK_SOURCE_SEL) return false;
    return id < s_dralen_cgb_clock_selection_first || id > s_dralen_cgb_clock_selection_last;
}

