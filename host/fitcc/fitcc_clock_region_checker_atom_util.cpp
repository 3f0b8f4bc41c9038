/*
 * Holds the one process-wide registered clock-region checker atom utility in a function-local
 * static pointer, which starts null until set_atom_util stores one.
 */
#include "host/fitcc/fitcc_clock_region_checker_atom_util.h"

namespace {

FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL*& registered_util() {
    static FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* s_util = nullptr;
    return s_util;
}

}  // namespace

void FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::set_atom_util(FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* util) {
    registered_util() = util;
}

FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::get_atom_util() {
    return registered_util();
}
