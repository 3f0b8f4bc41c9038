#include "fitter/ftk/hssi/ftk_hssi_util.h"

namespace {

FTK_HSSI_UTIL* s_installed_util = nullptr;

}  // namespace

FTK_HSSI_UTIL* FTK_HSSI_UTIL::get_util() {
    // A static base object, so that nothing is left allocated after a compile.
    static FTK_HSSI_UTIL s_base_util;
    if (s_installed_util == nullptr) s_installed_util = &s_base_util;
    return s_installed_util;
}

void FTK_HSSI_UTIL::set_util(FTK_HSSI_UTIL* util) { s_installed_util = util; }

bool FTK_HSSI_UTIL::has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const {
    (void)oterm;
    return false;
}
