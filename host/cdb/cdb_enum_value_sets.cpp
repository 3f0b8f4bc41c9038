/*
 * Lists, per atom kind and family group, the values each checked enumerated parameter may take,
 * and finds the list that applies to one parameter. cdb_find_enum_value_set scans s_value_sets in
 * order and returns the first entry whose atom kind matches, whose key range holds the key and
 * whose family group includes the family. contains then tests a value by binary search, and
 * describe renders the list for messages. Every list must therefore stay in ascending order, and
 * each entry's span points into static arrays that outlive any pointer the lookup returns.
 */
#include "host/cdb/cdb_enum_value_sets.h"

#include <algorithm>

#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cga_interface.h"

namespace {

// The value -1 (INVALID) and the value 5 are left out; describe renders this list as "0 to 4 or
// 6".
constexpr int s_clkbuf_clock_types[] = {
    CDB_CLKBUF_CLOCK_TYPE_AUTO,     CDB_CLKBUF_CLOCK_TYPE_GLOBAL,        CDB_CLKBUF_CLOCK_TYPE_REGIONAL,
    CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, CDB_CLKBUF_CLOCK_TYPE_PERIPHERY,
};

// Each select kind of a family's groups, and the open one.
constexpr int s_torvik_phase_select_sources[] = {
    CDB_PHYSICAL_CLOCK_SOURCE_DQS,         CDB_PHYSICAL_CLOCK_SOURCE_RSC,        CDB_PHYSICAL_CLOCK_SOURCE_DQ,
    CDB_PHYSICAL_CLOCK_SOURCE_DQS_2X,      CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD,    CDB_PHYSICAL_CLOCK_SOURCE_PST_0PHASE,
    CDB_PHYSICAL_CLOCK_SOURCE_PST,         CDB_PHYSICAL_CLOCK_SOURCE_DQS_0PHASE, CDB_PHYSICAL_CLOCK_SOURCE_DQ_0PHASE,
    CDB_PHYSICAL_CLOCK_SOURCE_RSC_0PHASE,  CDB_PHYSICAL_CLOCK_SOURCE_DQ_2X,      CDB_PHYSICAL_CLOCK_SOURCE_CK_2X,
    CDB_PHYSICAL_CLOCK_SOURCE_OPEN,
};
// Unlike Torvik's list, this one has no RSC and none of the zero-phase or double-rate selects; it
// is ascending as 0, 2 to 7, 13, and describe gives "0, 2 to 7 or 13".
constexpr int s_dralen_phase_select_sources[] = {
    CDB_PHYSICAL_CLOCK_SOURCE_DQS,     CDB_PHYSICAL_CLOCK_SOURCE_DQ,         CDB_PHYSICAL_CLOCK_SOURCE_HALF_RATE,
    CDB_PHYSICAL_CLOCK_SOURCE_DQS_2X,  CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD,    CDB_PHYSICAL_CLOCK_SOURCE_PST_0PHASE,
    CDB_PHYSICAL_CLOCK_SOURCE_PST,     CDB_PHYSICAL_CLOCK_SOURCE_OPEN,
};
// Described as "0 to 2".
constexpr int s_torvik_leveling_chain_sources[] = {
    CDB_PHYSICAL_CLOCK_SOURCE_DQS, CDB_PHYSICAL_CLOCK_SOURCE_RSC, CDB_PHYSICAL_CLOCK_SOURCE_DQ};
// Described as "0, 2 to 4", because RSC (1) is missing.
constexpr int s_dralen_leveling_chain_sources[] = {
    CDB_PHYSICAL_CLOCK_SOURCE_DQS, CDB_PHYSICAL_CLOCK_SOURCE_DQ, CDB_PHYSICAL_CLOCK_SOURCE_HALF_RATE,
    CDB_PHYSICAL_CLOCK_SOURCE_DQS_2X};

// A run of only two values, so describe gives "0 or 1" rather than a range.
constexpr int s_counter_pll_sources[] = {CDB_PLL_C_CNT_FPLL_SRC_FPLL_0, CDB_PLL_C_CNT_FPLL_SRC_FPLL_1};

// The reconfiguration map's selects: 3 and 4 the two clocks beside the 24 reference
// clocks 5 to 28, 29 none.
constexpr int s_torvik_refclk_map_selects[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                               18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
// The single x1 sources of a clock generation block, 10 none.
constexpr int s_torvik_cgb_map_selects[] = {0, 1, 2, 3, 4, 5, 10, 11, 12};

// Not bonded, a bonded group's master, and a slave above or below it.
constexpr int s_bonding_consumptions[] = {0, 1, 2, 3};

// Each row gives the family group, the atom kind, the first and last parameter keys, the name used
// in messages and the allowed values. The two phase-select rows and the two leveling-chain rows
// share kind and key and differ only in family group. The reference-clock and
// clock-generation-block rows each cover five keys with one list. A row placed above an
// overlapping one would hide it, because lookup stops at the first match.
const CDB_ENUM_VALUE_SET s_value_sets[] = {
    {WYS_ALL_FAMILIES, CDB_ATOM_BASIC_CLKBUF, CGA_ENUM_CLKBUF_CLOCK_TYPE, CGA_ENUM_CLKBUF_CLOCK_TYPE,
     "clock type", s_clkbuf_clock_types},
    {WYS_TORVIK_FAMILY, CDB_ATOM_BASIC_CLK_PHASE_SELECT, CGA_ENUM_PHYSICAL_CLOCK_SOURCE,
     CGA_ENUM_PHYSICAL_CLOCK_SOURCE, "physical clock source", s_torvik_phase_select_sources},
    {WYS_DRALEN_FAMILIES, CDB_ATOM_BASIC_CLK_PHASE_SELECT, CGA_ENUM_PHYSICAL_CLOCK_SOURCE,
     CGA_ENUM_PHYSICAL_CLOCK_SOURCE, "physical clock source", s_dralen_phase_select_sources},
    {WYS_TORVIK_FAMILY, CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, CGA_ENUM_PHYSICAL_CLOCK_SOURCE,
     CGA_ENUM_PHYSICAL_CLOCK_SOURCE, "physical clock source", s_torvik_leveling_chain_sources},
    {WYS_DRALEN_FAMILIES, CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, CGA_ENUM_PHYSICAL_CLOCK_SOURCE,
     CGA_ENUM_PHYSICAL_CLOCK_SOURCE, "physical clock source", s_dralen_leveling_chain_sources},
    {WYS_ALL_FAMILIES, CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, CGA_ENUM_PLL_C_CNT_FPLL_SRC, CGA_ENUM_PLL_C_CNT_FPLL_SRC,
     "source PLL", s_counter_pll_sources},
    {WYS_TORVIK_FAMILY, CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, CGA_ENUM_HSSI_CDR_REFCLK_SELECT_0,
     CGA_ENUM_HSSI_CDR_REFCLK_SELECT_4, "reference-clock select", s_torvik_refclk_map_selects},
    {WYS_TORVIK_FAMILY, CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_0,
     CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_4, "x1 clock select", s_torvik_cgb_map_selects},
    {WYS_ALL_FAMILIES, CDB_ATOM_BASIC_HSSI_8G_TX_PCS, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION,
     CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, "control-plane bonding consumption",
     s_bonding_consumptions},
    {WYS_ALL_FAMILIES, CDB_ATOM_BASIC_HSSI_8G_RX_PCS, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION,
     CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, "control-plane bonding consumption",
     s_bonding_consumptions},
    {WYS_ALL_FAMILIES, CDB_ATOM_BASIC_HSSI_RX_PCS_DATAPATH,
     CGA_ENUM_HD_PCS8G_PIPE_INTERFACE_TOP_CTRL_PLANE_BONDING_CONSUMPTION,
     CGA_ENUM_HD_PCS8G_PIPE_INTERFACE_TOP_CTRL_PLANE_BONDING_CONSUMPTION, "control-plane bonding consumption",
     s_bonding_consumptions},
};

// Maps a group to its families; the Dralen group covers both Dralen and Mirtel.
bool cdb_group_has_family(WYS_FAMILY_GROUP group, DEV_FAMILY_ENUM family) {
    switch (group) {
        case WYS_ALL_FAMILIES:
            return true;
        case WYS_TORVIK_FAMILY:
            return family == DEV_FAMILY_TORVIK;
        case WYS_DRALEN_FAMILIES:
            return family == DEV_FAMILY_DRALEN || family == DEV_FAMILY_MIRTEL;
    }
    // A group value outside the three cases matches no family.
    return false;
}

}  // namespace

// Only correct on an ascending list; for example, 5 tested against the clock-type list returns
// false.
bool CDB_ENUM_VALUE_SET::contains(int value) const {
    return std::binary_search(values.begin(), values.end(), value);
}

// Walks the list in runs of consecutive values; a run of three or more becomes one "a to b" part,
// and anything shorter is emitted one value at a time. An empty list gives "".
std::string CDB_ENUM_VALUE_SET::describe() const {
    std::string text;
    for (size_t i = 0; i < values.size();) {
        size_t end = i + 1;
        while (end < values.size() && values[end] == values[end - 1] + 1) ++end;
        std::string part = std::to_string(values[i]);
        if (end - i >= 3) {
            part += " to " + std::to_string(values[end - 1]);
        } else {
            // A run of two is split back into single values. For {0, 1}, the run ends at 2 and end
            // resets to 1, giving "0" and then "or 1".
            end = i + 1;
        }
        // " or " goes before the part that ends the list; every earlier part is joined with ", ".
        if (!text.empty()) text += end == values.size() ? " or " : ", ";
        text += part;
        i = end;
    }
    return text;
}

// A linear scan of the table, in table order.
const CDB_ENUM_VALUE_SET* cdb_find_enum_value_set(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type, int key) {
    for (const CDB_ENUM_VALUE_SET& set : s_value_sets) {
        if (set.basic_type == basic_type && key >= set.first_key && key <= set.last_key &&
            cdb_group_has_family(set.families, family))
            return &set;
    }
    return nullptr;
}
