/*
 * Maps PLL source settings to input ports through fixed tables and finds a block's position in its
 * PLL group through the die's placement hierarchy. table_port scans one table for a setting;
 * counter_or_own_port first sends settings 0 to 17 to the counter-clock input of that index;
 * position_in_group finds the FFPLL group above a block and a member's index among that group's
 * children of one element kind. The public methods only choose the table or the element kinds, and
 * the location lookups give -1 wherever a step fails.
 */
#include "host/cut/cut_ffpll_loc_info.h"

#include <algorithm>
#include <cstddef>

#include "host/dygr/dygr_die_info.h"

namespace {

// The input a source setting selects.
struct CUT_SRC_PORT {
    // The setting's value; index picks among inputs of one port type, as CLKIN 0 to 3.
    int value;
    DB_INPUT_PORT_TYPE port;
    unsigned short index;
};

// VSS and VCC select no input and map to DB_MAX_INPUT_PORT_TYPE, as unlisted settings do.
constexpr CUT_SRC_PORT s_clkin_src_ports[] = {
    {CDB_PLL_CLKIN_0_SRC_CLK_0, DB_IPORT_CLKIN, 0},
    {CDB_PLL_CLKIN_0_SRC_CLK_1, DB_IPORT_CLKIN, 1},
    {CDB_PLL_CLKIN_0_SRC_CLK_2, DB_IPORT_CLKIN, 2},
    {CDB_PLL_CLKIN_0_SRC_CLK_3, DB_IPORT_CLKIN, 3},
    {CDB_PLL_CLKIN_0_SRC_ADJ_PLL_CLK, DB_IPORT_ADJPLLIN, 0},
    {CDB_PLL_CLKIN_0_SRC_CASCADE_CLK, DB_IPORT_CASCADEIN, 0},
    {CDB_PLL_CLKIN_0_SRC_CORE_CLK, DB_IPORT_CORECLKIN, 0},
    {CDB_PLL_CLKIN_0_SRC_IQTXRXCLK_0, DB_IPORT_IQTXRXCLK, 0},
    {CDB_PLL_CLKIN_0_SRC_IQTXRXCLK_1, DB_IPORT_IQTXRXCLK, 1},
    {CDB_PLL_CLKIN_0_SRC_REF_IQCLK_0, DB_IPORT_REFIQCLK, 0},
    {CDB_PLL_CLKIN_0_SRC_REF_IQCLK_1, DB_IPORT_REFIQCLK, 1},
    {CDB_PLL_CLKIN_0_SRC_VSS, DB_MAX_INPUT_PORT_TYPE, 0},
    {CDB_PLL_CLKIN_0_SRC_VCC, DB_MAX_INPUT_PORT_TYPE, 0},
};

// Counter settings come first, one per counter position of a group.
constexpr int CUT_FFPLL_COUNTER_SETTINGS = 18;

constexpr CUT_SRC_PORT s_dll_src_ports[] = {
    {CDB_PLL_DLL_SRC_CLKIN, DB_IPORT_CLKIN, 0},
};

constexpr CUT_SRC_PORT s_extclk_src_ports[] = {
    {CDB_PLL_EXTCLK_CNT_SRC_FPLL_0, DB_IPORT_FPLL0CLKIN, 0},
    {CDB_PLL_EXTCLK_CNT_SRC_FPLL_1, DB_IPORT_FPLL1CLKIN, 0},
};

// DB_MAX_INPUT_PORT_TYPE (index 0) for a setting that the table does not list.
template <size_t N>
void table_port(int value, const CUT_SRC_PORT (&rows)[N], DB_INPUT_PORT_TYPE* port, unsigned short* index) {
    *port = DB_MAX_INPUT_PORT_TYPE;
    *index = 0;
    // The scan does not stop at a match, so if a value were listed twice the last matching row
    // would win.
    for (const CUT_SRC_PORT& row : rows) {
        if (row.value != value) continue;
        *port = row.port;
        *index = row.index;
    }
}

template <size_t N>
void counter_or_own_port(int value, const CUT_SRC_PORT (&own_ports)[N], DB_INPUT_PORT_TYPE* port,
                         unsigned short* index) {
    // Negative settings and those of 18 or more go to the table; setting 5 gives DB_IPORT_CNTCLKIN
    // with index 5.
    if (value < 0 || value >= CUT_FFPLL_COUNTER_SETTINGS) return table_port(value, own_ports, port, index);
    *port = DB_IPORT_CNTCLKIN;
    *index = static_cast<unsigned short>(value);
}

// The position of `member` among the children of `element` of the PLL group above
// `block`; -1 when `block` is not of `block_element` or has no such group.
int position_in_group(const DYGR_DIE_INFO* die_info, DEV_GLOBAL_ID block, DEV_ELEMENT_ENUM block_element,
                      DEV_ELEMENT_ENUM element, DEV_GLOBAL_ID member) {
    // A null die or a block of another element kind gives -1 before the hierarchy is read.
    if (die_info == nullptr || die_info->get_element_enum(block) != block_element) return -1;
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = die_info->get_place_info()->get_hierarchy_info();
    const DEV_GLOBAL_ID group = hierarchy->find_parent(block, DEV_ELEMENT_FFPLL_GROUP);
    if (group == DEV_ILLEGAL_GLOBAL_ID || member == DEV_ILLEGAL_GLOBAL_ID) return -1;
    // The member's position is its index in this child list, so it follows the order the hierarchy
    // returns.
    const DEV_GID_VECTOR members = hierarchy->get_child_blocks(group, element, false);
    const auto it = std::find(members.begin(), members.end(), member);
    // A member not among the children also gives -1.
    return it == members.end() ? -1 : static_cast<int>(it - members.begin());
}

}  // namespace

int CUT_FFPLL_LOC_INFO::get_fractional_pll_index(const DYGR_DIE_INFO* die_info, DEV_GLOBAL_ID gid) {
    if (die_info == nullptr || die_info->get_element_enum(gid) != DEV_ELEMENT_FRACTIONAL_PLL) return -1;
    // The member is the PLL's F_PLL half group, so the result is that half's position among the
    // FFPLL group's F_PLL children; an illegal half gives -1 inside position_in_group.
    const DEV_GLOBAL_ID half = die_info->get_place_info()->get_hierarchy_info()->find_parent(gid, DEV_ELEMENT_F_PLL_GROUP);
    return position_in_group(die_info, gid, DEV_ELEMENT_FRACTIONAL_PLL, DEV_ELEMENT_F_PLL_GROUP, half);
}

int CUT_FFPLL_LOC_INFO::get_pll_output_counter_index(const DYGR_DIE_INFO* die_info, DEV_GLOBAL_ID gid) {
    // The counter is both the block and the member sought among the group's counters.
    return position_in_group(die_info, gid, DEV_ELEMENT_PLL_OUTPUT_COUNTER, DEV_ELEMENT_PLL_OUTPUT_COUNTER, gid);
}

void CUT_FFPLL_LOC_INFO::get_pll_refclk_select_clkin_src_iport_and_index(CDB_PLL_CLKIN_0_SRC_ENUM value,
                                                                         DB_INPUT_PORT_TYPE* port,
                                                                         unsigned short* index) {
    table_port(value, s_clkin_src_ports, port, index);
}

void CUT_FFPLL_LOC_INFO::get_pll_dll_src_iport_and_index(CDB_PLL_DLL_SRC_ENUM value, DB_INPUT_PORT_TYPE* port,
                                                         unsigned short* index) {
    counter_or_own_port(value, s_dll_src_ports, port, index);
}

void CUT_FFPLL_LOC_INFO::get_extclk_src_iport_and_index(CDB_PLL_EXTCLK_CNT_SRC_ENUM value, DB_INPUT_PORT_TYPE* port,
                                                        unsigned short* index) {
    counter_or_own_port(value, s_extclk_src_ports, port, index);
}

bool CUT_FFPLL_LOC_INFO::is_top_bottom_pll(const DEV_DIE_INFO* die_info, DEV_GLOBAL_ID gid) {
    bool top_bottom = false;
    // False for a null die or when get_bool_data returns false; otherwise the recorded flag.
    return die_info != nullptr && die_info->get_bool_data(gid, DEV_DIE_INFO_BOOL_IS_TOP_BOTTOM_PLL, top_bottom) &&
           top_bottom;
}
