/*
 * Holds the static tables and small hooks through which the shared transceiver code reaches this
 * family, mostly via family(). These cover mergeable element types, paired output rotation groups,
 * clock-buffer source lists, forced leaf flags and hard-coded HSSI type ranges. The file also
 * keeps the debug indentation state: a level plus two prefix strings, rebuilt on each indent_up
 * and indent_dn call. family() hands those strings out by pointer, so callers always see the
 * current prefix. All lookups here are linear scans over these small arrays.
 */
#include <string>

#include "fitter/ftk/fpp/ftk_module_yic.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_env.h"
#include "host/gen/gen.h"

// The membership list for ftk_dr_hssi_is_element_type_mergeable and for the location table's
// mergeable span, sized by FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT.
const DEV_ELEMENT_ENUM FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES[FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT] = {
    DEV_ELEMENT_CDR_PLL,  DEV_ELEMENT_HSSI_PMA_TX_CGB,        DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
    DEV_ELEMENT_HSSI_PMA_AUX, DEV_ELEMENT_HSSI_SNMM_INTERFACE, DEV_ELEMENT_HSSI_PMA_TX_SER,
};

namespace {

// Each rotation group pairs a PCS-to-PMA interface output with the PLD-to-PCS interface output of
// the same direction; ftk_dr_hssi_find_output_rotation_info returns the group that holds a given
// output.
const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO s_dr_tx_pcs_output_rotation_group[FTK_DR_HSSI_ROTATION_GROUP_SIZE] = {
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5863), 0},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5877), 0},
};

const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO s_dr_rx_pcs_output_rotation_group[FTK_DR_HSSI_ROTATION_GROUP_SIZE] = {
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5821), 0},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5855), 0},
};

// The strips' scan cannot tell these from the block hierarchy: the common interface and
// the super block are composites that place as one, the PMA clock mux and the divider
// are the clock module's, and the hard IP stands outside every strip.
const std::pair<DEV_ELEMENT_ENUM, bool> s_dr_forced_leaf_flags[] = {
    {DEV_ELEMENT_HSSI_PMA_CLOCK_MUX, false},  {DEV_ELEMENT_HSSI_COMMON_INTERFACE, true},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, false}, {DEV_ELEMENT_HSSI_SUPERBLOCK, true},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, true},
};

// The element ranges that is_hardcoded_hssi_type tests and family() passes on; several entries
// name one element as both ends.
const FTK_HSSI_ELEMENT_RANGE s_dr_hardcoded_hssi_types[] = {
    {DEV_ELEMENT_HSSI_SUPERBLOCK, DEV_ELEMENT_HSSI_SUPERBLOCK},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, DEV_ELEMENT_HSSI_SNMM_INTERFACE},
    {DEV_ELEMENT_CDR_PLL, DEV_ELEMENT_CDR_PLL},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, DEV_ELEMENT_HD_BXLPE2_HIP_TOP},
    {DEV_ELEMENT_HSSI_COMMON_INTERFACE, DEV_ELEMENT_HSSI_PMA_TX_SER},
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE},
};

const char s_dr_leaf_separator[] = " ||\n\t\t";

// Rebuilds both prefixes from the current level, one tab per level. At level 2, for example, the
// prefix is FTK_MODULE_HSSI :: followed by two tabs, and the tab-only prefix is the two tabs
// alone.
void ftk_dr_hssi_rebuild_prefixes() {
    const std::string tabs(static_cast<size_t>(l_ftk_dr_hssi_indent_level), '\t');
    ftk_dr_hssi_prefix = "FTK_MODULE_HSSI ::" + tabs;
    ftk_dr_hssi_prefix_tab_only = tabs;
}

}  // namespace

// The TX group comes first, then RX; the lookup returns the first group that holds a match.
const FTK_HSSI_OUTPUT_ROTATION_INFO FTK_DR_HSSI_OUTPUT_ROTATION_INFO_ARRAY[FTK_DR_HSSI_OUTPUT_ROTATION_GROUP_COUNT] = {
    {FTK_DR_HSSI_ROTATION_GROUP_SIZE, s_dr_tx_pcs_output_rotation_group},
    {FTK_DR_HSSI_ROTATION_GROUP_SIZE, s_dr_rx_pcs_output_rotation_group},
};

// The full list of six outputs that may feed a clock buffer, used when only the
// HSSI-to-clock-buffer switch is on. Its last two entries repeat the PMA-only list below.
const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_DR_HSSI_TO_CLKBUF_SOURCE_ARRAY[FTK_DR_HSSI_TO_CLKBUF_SOURCE_COUNT] = {
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5855), 0},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5877), 0},
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5863), 0},
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5821), 0},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, static_cast<DB_OUTPUT_PORT_TYPE>(5813), 0},
    {DEV_ELEMENT_HSSI_PMA_RX_DESER, static_cast<DB_OUTPUT_PORT_TYPE>(5793), 0},
};

const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO
    FTK_DR_HSSI_PMA_CLOCK_TO_CLKBUF_SOURCE_ARRAY[FTK_DR_HSSI_PMA_CLOCK_TO_CLKBUF_SOURCE_COUNT] = {
        {DEV_ELEMENT_HSSI_PMA_TX_SER, static_cast<DB_OUTPUT_PORT_TYPE>(5813), 0},
        {DEV_ELEMENT_HSSI_PMA_RX_DESER, static_cast<DB_OUTPUT_PORT_TYPE>(5793), 0},
};

// The shared indentation state for all of this family's debug messages; it starts at level 0 with
// no tabs.
int l_ftk_dr_hssi_indent_level = 0;
std::string ftk_dr_hssi_prefix = "FTK_MODULE_HSSI ::";
std::string ftk_dr_hssi_prefix_tab_only;

void ftk_dr_hssi_indent_up() {
    ++l_ftk_dr_hssi_indent_level;
    ftk_dr_hssi_rebuild_prefixes();
}

// Stops at zero, so an indent_dn without a matching indent_up leaves the level at 0 instead of
// going negative.
void ftk_dr_hssi_indent_dn() {
    if (l_ftk_dr_hssi_indent_level > 0) --l_ftk_dr_hssi_indent_level;
    ftk_dr_hssi_rebuild_prefixes();
}

bool ftk_dr_hssi_is_element_type_mergeable(DEV_ELEMENT_ENUM element) {
    for (DEV_ELEMENT_ENUM mergeable : FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES) {
        if (mergeable == element) return true;
    }
    return false;
}

// Compares whole entries, so element, port and index must all match. Returns null for an output
// that is in no group.
const FTK_HSSI_OUTPUT_ROTATION_INFO* ftk_dr_hssi_find_output_rotation_info(
    const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& info) {
    for (const FTK_HSSI_OUTPUT_ROTATION_INFO& group : FTK_DR_HSSI_OUTPUT_ROTATION_INFO_ARRAY) {
        for (unsigned i = 0; i < group.count; ++i) {
            if (group.entries[i] == info) return &group;
        }
    }
    return nullptr;
}

// Returns the placement-util singleton's atom modifier. Calling this before the singleton exists,
// or when it holds no modifier, is an internal error.
AMM_ATOM_MOD_UTILITY* ftk_dr_hssi_get_atom_mod_util() {
    AMM_ATOM_MOD_UTILITY* atom_mod_util =
        FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()
            ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility()
            : nullptr;
    FTK_IE_UNLESS(atom_mod_util != NULL);
    return atom_mod_util;
}

unsigned ftk_dr_hssi_get_channel_number(CDB_ATOM_NODE* atom) { return ftk_hssi_get_channel_number(atom); }

// Orders atoms by channel number for sorting; atoms with equal numbers compare as equal.
bool ftk_dr_hssi_less_atom_channel_number(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
    return ftk_dr_hssi_get_channel_number(a) < ftk_dr_hssi_get_channel_number(b);
}

bool FTK_DR_HSSI_UTIL_TK::has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const {
    // With both switches off, or with no term, nothing has a dedicated path. When the PMA clock
    // switch is on, only the serializer and deserializer outputs count, even if the HSSI switch is
    // on too.
    if ((!m_enable_hssi_to_clkbuf && !m_enable_pma_clock_to_clkbuf) || oterm == nullptr) return false;
    if (m_enable_pma_clock_to_clkbuf)
        return ftk_hssi_is_clkbuf_source(oterm, FTK_DR_HSSI_PMA_CLOCK_TO_CLKBUF_SOURCE_ARRAY,
                                         ftk_dr_hssi_find_output_rotation_info);
    return ftk_hssi_is_clkbuf_source(oterm, FTK_DR_HSSI_TO_CLKBUF_SOURCE_ARRAY, ftk_dr_hssi_find_output_rotation_info);
}

bool FTK_MODULE_HSSI_DR::is_hardcoded_hssi_type(DEV_ELEMENT_ENUM element) {
    return ftk_hssi_in_ranges(s_dr_hardcoded_hssi_types, element);
}

const FTK_HSSI_MODULE_FAMILY& FTK_MODULE_HSSI_DR::family() {
    // Built once, on the first call. It stores pointers to the prefix strings rather than copies,
    // so it reflects later indent changes.
    static const FTK_HSSI_MODULE_FAMILY s_family = {
        FTK_HSSI_SYMBOLS_DR,
        &ftk_dr_hssi_prefix,
        &ftk_dr_hssi_prefix_tab_only,
        ftk_dr_hssi_indent_up,
        ftk_dr_hssi_indent_dn,
        ftk_dr_hssi_find_output_rotation_info,
        FTK_DR_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY,
        &FTK_DR_HSSI_LOCATION_TABLE,
        ftk_dr_hssi_tx_pll_split_table,
        {s_dr_forced_leaf_flags, s_dr_hardcoded_hssi_types, s_dr_leaf_separator},
    };
    return s_family;
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_HSSI_DR::iport_enum_to_symbol_for_ffpll(FPP_SYMBOL atom_type,
                                                                                     FPP_SYMBOL cell_type,
                                                                                     DB_INPUT_PORT_TYPE port,
                                                                                     unsigned short index,
                                                                                     bool with_index) const {
    // Builds the port symbol name from the atom type and the port's string, adding [index] when
    // with_index is set. For example, atom type A, port P and index 2 give A.P[2]. The cell type
    // is passed through unchanged as the pair's first member.
    const std::string text =
        with_index ? stl_sprintf("%s.%s[%d]", atom_type.cname(), DB_INPUT_PORT_TYPE_STRING[port], index)
                   : stl_sprintf("%s.%s", atom_type.cname(), DB_INPUT_PORT_TYPE_STRING[port]);
    return {cell_type, get_fpp_symbol(text.c_str())};
}
