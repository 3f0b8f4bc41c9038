/*
 * Holds the HSSI module's fixed port and element tables, lookups over them, the indented message
 * prefix, and a reference-counted symbol table shared by its users. The table maps device element
 * kinds and input and output port types to FPP symbols, creating each on first lookup. It records
 * which element each element symbol stands for, so convert_to_element can map back. acquire and
 * release must be paired: the first acquire creates the table and the last release deletes it. The
 * prefix functions keep ftk_hssi_prefix as the base text followed by one tab per indent level.
 */
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"

#include <new>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dmgr_utility.h"
#include "host/dstr/dstr_debug_string.h"

namespace {

// Ports the host has no names for, by number.
constexpr DB_INPUT_PORT_TYPE ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// Allocation sites that tag single symbols and symbol pointer arrays in the memory wrapper.
const MEM_ALLOC_SITE s_symbol_site = {MEM_SEGMENT_NAME, "FPP_SYMBOL"};
const MEM_ALLOC_SITE s_symbol_map_site = {MEM_SEGMENT_NAME, "FPP_SYMBOL*[]"};

const char s_hssi_prefix_base[] = "FTK_MODULE_HSSI ::";

}  // namespace

// Element kinds for which ftk_hssi_is_element_type_mergeable returns true; the search is linear,
// so order does not matter.
const DEV_ELEMENT_ENUM FTK_HSSI_MERGEABLE_ELEMENT_TYPES[FTK_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT] = {
    DEV_ELEMENT_CDR_PLL, DEV_ELEMENT_HSSI_PMA_TX_CGB, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, DEV_ELEMENT_LC_PLL,
    DEV_ELEMENT_HSSI_PMA_AUX, DEV_ELEMENT_HSSI_SNMM_INTERFACE, DEV_ELEMENT_HSSI_PMA_TX_SER,
};

// Each rotation group lists FTK_HSSI_ROTATION_GROUP_SIZE output ports that
// ftk_hssi_find_output_rotation_info returns as one group, one for TX PCS outputs and one for RX
// PCS outputs.
const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_HSSI_TX_PCS_OUTPUT_ROTATION_INFO_DATA[FTK_HSSI_ROTATION_GROUP_SIZE] = {
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, op(5863), 0},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, DB_OPORT_TX_PLD_CLK, 0},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, DB_OPORT_TX_PMA_CLK, 0},
};

const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_HSSI_RX_PCS_OUTPUT_ROTATION_INFO_DATA[FTK_HSSI_ROTATION_GROUP_SIZE] = {
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, op(5821), 0},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, DB_OPORT_RX_PLD_CLK, 0},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, DB_OPORT_RX_PMA_CLK, 0},
};

const FTK_HSSI_OUTPUT_ROTATION_INFO FTK_HSSI_OUTPUT_ROTATION_INFO_ARRAY[FTK_HSSI_OUTPUT_ROTATION_GROUP_COUNT] = {
    {FTK_HSSI_ROTATION_GROUP_SIZE, FTK_HSSI_TX_PCS_OUTPUT_ROTATION_INFO_DATA},
    {FTK_HSSI_ROTATION_GROUP_SIZE, FTK_HSSI_RX_PCS_OUTPUT_ROTATION_INFO_DATA},
};

// The two PLL reference-clock-select inputs that ftk_hssi_is_pll_refclk_select_rotated_input
// accepts, each at index 0.
const FTK_HSSI_INPUT_PORT_INDEX
    FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO[FTK_HSSI_PLL_REFCLK_SELECT_ROTATED_INPUT_COUNT] = {
        {DB_IPORT_CLKIN, 0},
        {DB_IPORT_IQTXRXCLK, 0},
};

const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY[FTK_HSSI_TO_CLKBUF_SOURCE_COUNT] = {
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, op(5863), 0}, {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, op(5821), 0},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, op(5813), 0},           {DEV_ELEMENT_HSSI_PMA_RX_DESER, op(5793), 0},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, op(6878), 0},       {DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, op(5793), 0},
};

const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_HSSI_IQTXRX_SOURCE_ARRAY[FTK_HSSI_IQTXRX_SOURCE_COUNT] = {
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, op(5863), 0}, {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, op(5821), 0},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, op(5813), 0},           {DEV_ELEMENT_HSSI_PMA_RX_DESER, op(5793), 0},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, op(6888), 0},
};

const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_HSSI_IQTXRX_DESTINATION_ARRAY[FTK_HSSI_IQTXRX_DESTINATION_COUNT] = {
    {DEV_ELEMENT_PLL_REFCLK_SELECT, DB_IPORT_IQTXRXCLK, 0},
    {DEV_ELEMENT_FRACTIONAL_PLL, ip(4060), 0},
    {DEV_ELEMENT_CDR_PLL, ip(3163), 0},
    {DEV_ELEMENT_LC_PLL, ip(3560), 0},
};

const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_HSSI_TO_CLKBUF_DESTINATION_ARRAY[FTK_HSSI_TO_CLKBUF_DESTINATION_COUNT] = {
    {DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0},
};

const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_HSSI_CLKBUF_TO_HSSI_SOURCE_ARRAY[FTK_HSSI_CLKBUF_TO_HSSI_SOURCE_COUNT] = {
    {DEV_ELEMENT_CLKENA, DB_OPORT_CLOCK_OUT, 0},
};

const FTK_HSSI_ELEMENT_INPUT_PORT_INFO
    FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY[FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_COUNT] = {
        {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, ip(4856), 0},
        {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, ip(6052), 0},
        {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, ip(4835), 0},
        {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, ip(6025), 0},
};

const FTK_HSSI_ELEMENT_INPUT_PORT_INFO
    FTK_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_ARRAY[FTK_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_COUNT] = {
        {DEV_ELEMENT_HSSI_PMA_AUX, ip(4692), 0},         {DEV_ELEMENT_HSSI_SNMM_INTERFACE, ip(3355), 0},
        {DEV_ELEMENT_HSSI_SNMM_INTERFACE, ip(3346), 0}, {DEV_ELEMENT_HSSI_PMA_TX_BUF, ip(4740), 0},
        {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, ip(4068), 0},
};

// Ports 4767 and 4768 here are also the two inputs create_special_locations_for_xn_restrictions
// searches from CDR PLLs.
const DB_INPUT_PORT_TYPE FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[FTK_HSSI_CLKCDR_MUX_IPORT_COUNT] = {
    ip(4769), ip(4767), ip(4768), ip(5979), ip(5978),
};

// Four rows of six input ports. Ports 4774, 4775 and 4776 in the first column are the ones
// create_routing_xn_attributes reads.
const DB_INPUT_PORT_TYPE FTK_HSSI_BONDED_CLK_IPORTS[FTK_HSSI_BONDED_CLK_ROWS][FTK_HSSI_BONDED_CLK_COLUMNS] = {
    {ip(4774), ip(4778), ip(4782), ip(4786), ip(4790), ip(4794)},
    {ip(4773), ip(4777), ip(4781), ip(4785), ip(4789), ip(4793)},
    {ip(4775), ip(4779), ip(4783), ip(4787), ip(4791), ip(4795)},
    {ip(4776), ip(4780), ip(4784), ip(4788), ip(4792), ip(4796)},
};

bool ftk_hssi_is_element_type_mergeable(DEV_ELEMENT_ENUM element) {
    for (DEV_ELEMENT_ENUM mergeable : FTK_HSSI_MERGEABLE_ELEMENT_TYPES) {
        if (mergeable == element) return true;
    }
    return false;
}

// Returns the first group holding an entry equal to info under the entry type's ==, or nullptr
// when no group holds it.
const FTK_HSSI_OUTPUT_ROTATION_INFO* ftk_hssi_find_output_rotation_info(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& info) {
    for (const FTK_HSSI_OUTPUT_ROTATION_INFO& group : FTK_HSSI_OUTPUT_ROTATION_INFO_ARRAY) {
        for (unsigned i = 0; i < group.count; ++i) {
            if (group.entries[i] == info) return &group;
        }
    }
    return nullptr;
}

// True only for a PLL_REFCLK_SELECT element whose port and index both match a rotation entry.
bool ftk_hssi_is_pll_refclk_select_rotated_input(const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& info) {
    if (info.element != DEV_ELEMENT_PLL_REFCLK_SELECT) return false;
    for (const FTK_HSSI_INPUT_PORT_INDEX& rotated : FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO) {
        if (rotated.port == info.port && rotated.index == info.index) return true;
    }
    return false;
}

// Copies the element's user name from the current device's description and returns true. Returns
// false and leaves *name unchanged when there is no device, no basic info, no description or no
// valid user name string.
bool ftk_hssi_get_user_name(std::string* name, DEV_ELEMENT_ENUM element) {
    FTK_IE_UNLESS(name != NULL);
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr || device->get_basic_info() == nullptr) return false;
    const DEV_ELEMENT_DESC* desc = device->get_basic_info()->get_element_by_enum(element);
    if (desc == nullptr || !desc->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME)) return false;
    *name = desc->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
    return true;
}

// Indent depth for HSSI debug messages; the three indent functions below never take it below zero.
int l_ftk_hssi_indent_level = 0;
// Starts as the bare base text, matching level 0 before any indent call.
std::string ftk_hssi_prefix = s_hssi_prefix_base;
std::string ftk_hssi_prefix_tab_only;

namespace {

// Rebuilds both strings from the level: at level 2 the tab-only prefix is two tabs and
// ftk_hssi_prefix is the base followed by those two tabs.
void ftk_hssi_rebuild_prefix() {
    ftk_hssi_prefix_tab_only.assign(static_cast<size_t>(l_ftk_hssi_indent_level), '\t');
    ftk_hssi_prefix = s_hssi_prefix_base + ftk_hssi_prefix_tab_only;
}

}  // namespace

void ftk_hssi_indent_up() {
    ++l_ftk_hssi_indent_level;
    ftk_hssi_rebuild_prefix();
}

// Extra calls at level 0 leave it at 0.
void ftk_hssi_indent_dn() {
    if (l_ftk_hssi_indent_level > 0) --l_ftk_hssi_indent_level;
    ftk_hssi_rebuild_prefix();
}

void ftk_hssi_indent_reset() {
    l_ftk_hssi_indent_level = 0;
    ftk_hssi_rebuild_prefix();
}

// Set by the first acquire and cleared when the last release deletes the table.
FTK_MODULE_HSSI_SYMBOL_TABLE* FTK_MODULE_HSSI_SYMBOL_TABLE::m_singleton = nullptr;

// Each symbol map is an array of null pointers sized by its enum's maximum and filled lazily by
// lookup or set_symbol. m_null_symbol is what out-of-range lookups return.
FTK_MODULE_HSSI_SYMBOL_TABLE::FTK_MODULE_HSSI_SYMBOL_TABLE()
    : m_null_symbol(FPP_NULL),
      m_element_symbols(create_symbol_map(DEV_ELEMENT_MAX)),
      m_iport_symbols(create_symbol_map(DB_MAX_INPUT_PORT_TYPE)),
      m_oport_symbols(create_symbol_map(DB_MAX_OUTPUT_PORT_TYPE)),
      m_count(0) {}

// Frees every symbol in the three maps, then the maps, and drops the reverse mapping, so
// references returned by lookup must not be used after the last release.
FTK_MODULE_HSSI_SYMBOL_TABLE::~FTK_MODULE_HSSI_SYMBOL_TABLE() {
    clear_symbol_map(m_element_symbols, DEV_ELEMENT_MAX);
    clear_symbol_map(m_iport_symbols, DB_MAX_INPUT_PORT_TYPE);
    clear_symbol_map(m_oport_symbols, DB_MAX_OUTPUT_PORT_TYPE);
    m_symbol_to_element.clear();
}

// Every acquire increments the count, including the one that creates the table.
FTK_MODULE_HSSI_SYMBOL_TABLE* FTK_MODULE_HSSI_SYMBOL_TABLE::acquire() {
    if (m_singleton == nullptr) m_singleton = new FTK_MODULE_HSSI_SYMBOL_TABLE();
    ++m_singleton->m_count;
    return m_singleton;
}

// A release with no table is ignored, and one with count zero is an internal error. The table is
// deleted only when the count reaches zero, so two acquires need two releases.
void FTK_MODULE_HSSI_SYMBOL_TABLE::release() {
    if (m_singleton == nullptr) return;
    FTK_IE_UNLESS(m_singleton->m_count > 0);
    if (--m_singleton->m_count > 0) return;
    delete m_singleton;
    m_singleton = nullptr;
}

// Out-of-range kinds give m_null_symbol. Otherwise the symbol is made on first use from the
// element's debug string and registered for convert_to_element, and the same reference is returned
// on later calls.
const FPP_SYMBOL& FTK_MODULE_HSSI_SYMBOL_TABLE::lookup(DEV_ELEMENT_ENUM element) {
    if (static_cast<unsigned>(element) >= DEV_ELEMENT_MAX) return m_null_symbol;
    if (m_element_symbols[element] == nullptr) {
        m_element_symbols[element] = alloc_symbol(dstr_get_debug_string(element).c_str());
        map_symbol_to_element(*m_element_symbols[element], element);
    }
    return *m_element_symbols[element];
}

// Port symbols are named from the port string tables and never enter the reverse map, so
// convert_to_element gives DEV_ELEMENT_INVALID for them.
const FPP_SYMBOL& FTK_MODULE_HSSI_SYMBOL_TABLE::lookup(DB_INPUT_PORT_TYPE iport) {
    if (static_cast<unsigned>(iport) >= DB_MAX_INPUT_PORT_TYPE) return m_null_symbol;
    if (m_iport_symbols[iport] == nullptr) m_iport_symbols[iport] = alloc_symbol(DB_INPUT_PORT_TYPE_STRING[iport]);
    return *m_iport_symbols[iport];
}

const FPP_SYMBOL& FTK_MODULE_HSSI_SYMBOL_TABLE::lookup(DB_OUTPUT_PORT_TYPE oport) {
    if (static_cast<unsigned>(oport) >= DB_MAX_OUTPUT_PORT_TYPE) return m_null_symbol;
    if (m_oport_symbols[oport] == nullptr) m_oport_symbols[oport] = alloc_symbol(DB_OUTPUT_PORT_TYPE_STRING[oport]);
    return *m_oport_symbols[oport];
}

// Presets an element's symbol before any lookup of it; a second set, or a set after lookup, fails
// the null check. The symbol is copied into new storage and registered for the reverse mapping.
void FTK_MODULE_HSSI_SYMBOL_TABLE::set_symbol(DEV_ELEMENT_ENUM element, const FPP_SYMBOL& symbol) {
    FTK_IE_UNLESS_TEXT(static_cast<unsigned>(element) < DEV_ELEMENT_MAX,
                       "element >= 0 && element < DEV_ELEMENT_MAX");
    FTK_IE_UNLESS_TEXT(m_element_symbols[element] == nullptr,
                       "set_symbol() should only be called to initialize the symbol for an element");
    m_element_symbols[element] = new (mem_new_wrapper(sizeof(FPP_SYMBOL), &s_symbol_site, __FILE__)) FPP_SYMBOL(symbol);
    map_symbol_to_element(*m_element_symbols[element], element);
}

// The same for output ports, without a reverse entry; input ports have no setter.
void FTK_MODULE_HSSI_SYMBOL_TABLE::set_symbol(DB_OUTPUT_PORT_TYPE oport, const FPP_SYMBOL& symbol) {
    FTK_IE_UNLESS_TEXT(static_cast<unsigned>(oport) < DB_MAX_OUTPUT_PORT_TYPE,
                       "oport >= 0 && oport < DB_MAX_OUTPUT_PORT_TYPE");
    FTK_IE_UNLESS_TEXT(m_oport_symbols[oport] == nullptr,
                       "set_symbol() should only be called to initialize the symbol for an oport");
    m_oport_symbols[oport] = new (mem_new_wrapper(sizeof(FPP_SYMBOL), &s_symbol_site, __FILE__)) FPP_SYMBOL(symbol);
}

// Keeps the mapping one-to-one: two kinds of one debug name would share a symbol.
void FTK_MODULE_HSSI_SYMBOL_TABLE::map_symbol_to_element(const FPP_SYMBOL& symbol, DEV_ELEMENT_ENUM element) {
    FTK_IE_UNLESS_TEXT(m_symbol_to_element.count(symbol) == 0, "More than one symbol points to the same element enum");
    m_symbol_to_element.emplace(symbol, element);
}

// Only symbols registered through element lookup or set_symbol map back to an element.
DEV_ELEMENT_ENUM FTK_MODULE_HSSI_SYMBOL_TABLE::convert_to_element(const FPP_SYMBOL& symbol) const {
    const SYMBOL_TO_ELEMENT_MAP::const_iterator it = m_symbol_to_element.find(symbol);
    return it == m_symbol_to_element.end() ? DEV_ELEMENT_INVALID : it->second;
}

// Reuses the existing FPP symbol with this name when there is one and otherwise creates it, so the
// table shares one symbol per name with other users.
FPP_SYMBOL* FTK_MODULE_HSSI_SYMBOL_TABLE::alloc_symbol(const char* name) {
    FPP_SYMBOL* symbol =
        new (mem_new_wrapper(sizeof(FPP_SYMBOL), &s_symbol_site, __FILE__)) FPP_SYMBOL(FPP_SYMBOL::lookup(name));
    if (*symbol == FPP_NULL) *symbol = FPP_SYMBOL::create(name, 0);
    return symbol;
}

// Each entry starts null, which lookup and set_symbol read as not yet made.
FPP_SYMBOL** FTK_MODULE_HSSI_SYMBOL_TABLE::create_symbol_map(unsigned count) {
    FPP_SYMBOL** symbols =
        static_cast<FPP_SYMBOL**>(mem_new_array_wrapper(count * sizeof(FPP_SYMBOL*), &s_symbol_map_site, __FILE__));
    for (unsigned i = 0; i < count; ++i) symbols[i] = nullptr;
    return symbols;
}

void FTK_MODULE_HSSI_SYMBOL_TABLE::clear_symbol_map(FPP_SYMBOL** symbols, unsigned count) {
    if (symbols == nullptr) return;
    // Symbols are plain values: freeing the storage is all their destruction takes.
    for (unsigned i = 0; i < count; ++i) mem_delete_wrapper(symbols[i]);
    mem_delete_wrapper(symbols);
}
