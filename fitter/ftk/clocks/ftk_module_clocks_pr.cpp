// The clock module's partial-reconfiguration steps.
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cut/cut_clkbuf_util.h"

CDB_CLKBUF_CLOCK_TYPE_ENUM FTK_MODULE_CLOCKS::get_global_type(const CDB_ATOM_OTERM* oterm) {
    FTK_IE_UNLESS(oterm != NULL);
    const CDB_CLKBUF_CLOCK_TYPE_ENUM atom_clkbuf_type = CUT_CLKBUF_UTIL::get_clock_type(oterm->get_my_node());
    FTK_IE_UNLESS_TEXT(atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_GLOBAL ||
                           atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_PERIPHERY ||
                           atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_REGIONAL,
                       "atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_GCLK || atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_PCLK "
                       "|| atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_LCLK");
    return atom_clkbuf_type;
}
