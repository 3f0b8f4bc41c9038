// The clock module's post-placement stage.
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/dbs/dbs_translator.h"
#include "host/gen/gen.h"

bool FTK_MODULE_CLOCKS::post_process_legal_placement() {
    // Every run asks, so that the module's dump switch alone decides.
    debug_dump_device("post");
    return true;
}

CDB_PLL_MIMIC_FBCLK_ENUM FTK_MODULE_CLOCKS::get_mimic_clock_type_for_clkbuf_clock_type(
    CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type) const {
    switch (clock_type) {
    case CDB_CLKBUF_CLOCK_TYPE_GLOBAL:
        return CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK;
    case CDB_CLKBUF_CLOCK_TYPE_REGIONAL:
    case CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL:
        return CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK;
    default:
        ftk_msg_debug("CLOCKS: WARNING: Did not expect CLKBUF with clock_type=%s in a fully placed design",
                      DBS_TRANSLATOR::get_debug_string_name(clock_type));
        return CDB_PLL_MIMIC_FBCLK_NONE;
    }
}

CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM ftk_clocks_get_iterm_global_type_for_mimic_fbclk_type(
    CDB_PLL_MIMIC_FBCLK_ENUM mimic_type) {
    switch (mimic_type) {
    case CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK:
        return CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK;
    case CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK:
        return CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL_CLOCK;
    case CDB_PLL_MIMIC_FBCLK_NONE:
        return CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL;
    default:
        FTK_IE(stl_sprintf("Unknown PLL mimic_fbclk_type = %s", DBS_TRANSLATOR::get_debug_string_name(mimic_type))
                   .c_str());
        return CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL;
    }
}
