#include "fitter/ftk/clocks/ftk_clocks_util.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cut/cut_ffpll_loc_info.h"

namespace {

struct FTK_CLOCKS_MAPPED_IPORT {
    DB_INPUT_PORT_TYPE device_port;
    DB_INPUT_PORT_TYPE atom_port;
};

// Device-graph ports of an I/O register and the atom ports they carry; clock and
// enable map onto themselves.
const FTK_CLOCKS_MAPPED_IPORT s_ff_mapped_iports[] = {
    {DB_IPORT_CLK, DB_IPORT_CLK},
    {DB_IPORT_ENA, DB_IPORT_ENA},
    {static_cast<DB_INPUT_PORT_TYPE>(20), DB_IPORT_DATAIN},
    {static_cast<DB_INPUT_PORT_TYPE>(547), DB_IPORT_DATAIN},
    {static_cast<DB_INPUT_PORT_TYPE>(70), DB_IPORT_ACLR},
    {static_cast<DB_INPUT_PORT_TYPE>(71), DB_IPORT_SCLR},
};

}  // namespace

std::pair<DB_INPUT_PORT_TYPE, unsigned short> ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(
    CDB_PLL_CLKIN_0_SRC_ENUM value) {
    std::pair<DB_INPUT_PORT_TYPE, unsigned short> result(static_cast<DB_INPUT_PORT_TYPE>(0), 0);
    CUT_FFPLL_LOC_INFO::get_pll_refclk_select_clkin_src_iport_and_index(value, &result.first, &result.second);
    return result;
}

int ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_INPUT_PORT_TYPE port, unsigned short index) {
    // "No port" is no clock input, although the settings that tie the input off say so.
    if (port == DB_MAX_INPUT_PORT_TYPE) return -1;
    for (int v = 0; v < CDB_PLL_CLKIN_0_SRC_MAX; ++v) {
        const std::pair<DB_INPUT_PORT_TYPE, unsigned short> selected =
            ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(static_cast<CDB_PLL_CLKIN_0_SRC_ENUM>(v));
        if (selected.first == port && selected.second == index) return v;
    }
    return -1;
}

bool ftk_clocks_get_mapped_iport(FPP_SYMBOL type, DB_INPUT_PORT_TYPE* port, unsigned short* index) {
    (void)index;
    const FPP_SYMBOL FF = FPP_SYMBOL::lookup("FF");
    FTK_IE_UNLESS(FF != FPP_NULL);
    if (type != FF) return true;
    for (const FTK_CLOCKS_MAPPED_IPORT& entry : s_ff_mapped_iports) {
        if (entry.device_port != *port) continue;
        *port = entry.atom_port;
        return true;
    }
    return false;
}
