// The transceiver vocabulary shared by the transceiver modules: the process-wide table
// that names element kinds and atom ports with placer symbols, the port triples and
// constant tables built from them, and the Torvik module's debug indentation.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "fitter/h/fpp_symbols_export.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

struct FTK_HSSI_ELEMENT_INPUT_PORT_INFO {
    DEV_ELEMENT_ENUM element;
    DB_INPUT_PORT_TYPE port;
    uint16_t index;

    bool operator==(const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& other) const {
        return element == other.element && port == other.port && index == other.index;
    }
};

struct FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO {
    DEV_ELEMENT_ENUM element;
    DB_OUTPUT_PORT_TYPE port;
    uint16_t index;

    bool operator==(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& other) const {
        return element == other.element && port == other.port && index == other.index;
    }
};

// Outputs among which the placer may rotate signals.
struct FTK_HSSI_OUTPUT_ROTATION_INFO {
    unsigned count;
    const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO* entries;
};

// A PLL reference-clock select input the placer may rotate.
struct FTK_HSSI_INPUT_PORT_INDEX {
    DB_INPUT_PORT_TYPE port;
    uint16_t index;
};

enum {
    FTK_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT = 7,
    FTK_HSSI_OUTPUT_ROTATION_GROUP_COUNT = 2,
    FTK_HSSI_ROTATION_GROUP_SIZE = 3,
    FTK_HSSI_PLL_REFCLK_SELECT_ROTATED_INPUT_COUNT = 2,
    FTK_HSSI_TO_CLKBUF_SOURCE_COUNT = 6,
    FTK_HSSI_CLKCDR_MUX_IPORT_COUNT = 5,
    FTK_HSSI_BONDED_CLK_ROWS = 4,
    FTK_HSSI_BONDED_CLK_COLUMNS = 6,
    FTK_HSSI_CDR_REFCLK_MUX_IPORT_COUNT = 13,
    FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_COUNT = 3,
    FTK_HSSI_SNMM_INTERFACE_ROTATED_PORT_COUNT = 2,
    // The reference IQ clock inputs of the PMA auxiliary block.
    FTK_HSSI_NUMBER_OF_REF_IQCLKS = 11,
    FTK_HSSI_IQTXRX_SOURCE_COUNT = 5,
    FTK_HSSI_IQTXRX_DESTINATION_COUNT = 4,
    FTK_HSSI_TO_CLKBUF_DESTINATION_COUNT = 1,
    FTK_HSSI_CLKBUF_TO_HSSI_SOURCE_COUNT = 1,
    FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_COUNT = 4,
    FTK_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_COUNT = 5,
};

extern const DEV_ELEMENT_ENUM FTK_HSSI_MERGEABLE_ELEMENT_TYPES[FTK_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT];
extern const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_HSSI_TX_PCS_OUTPUT_ROTATION_INFO_DATA[FTK_HSSI_ROTATION_GROUP_SIZE];
extern const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_HSSI_RX_PCS_OUTPUT_ROTATION_INFO_DATA[FTK_HSSI_ROTATION_GROUP_SIZE];
extern const FTK_HSSI_OUTPUT_ROTATION_INFO FTK_HSSI_OUTPUT_ROTATION_INFO_ARRAY[FTK_HSSI_OUTPUT_ROTATION_GROUP_COUNT];
extern const FTK_HSSI_INPUT_PORT_INDEX
    FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO[FTK_HSSI_PLL_REFCLK_SELECT_ROTATED_INPUT_COUNT];
extern const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY[FTK_HSSI_TO_CLKBUF_SOURCE_COUNT];
// Channel clock outputs and the PLL reference inputs they may feed.
extern const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_HSSI_IQTXRX_SOURCE_ARRAY[FTK_HSSI_IQTXRX_SOURCE_COUNT];
extern const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_HSSI_IQTXRX_DESTINATION_ARRAY[FTK_HSSI_IQTXRX_DESTINATION_COUNT];
extern const FTK_HSSI_ELEMENT_INPUT_PORT_INFO
    FTK_HSSI_TO_CLKBUF_DESTINATION_ARRAY[FTK_HSSI_TO_CLKBUF_DESTINATION_COUNT];
// The core clock network: the clock buffer's output, the PCS clock inputs it always
// reaches, and the further inputs it reaches when all of them are enabled.
extern const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO
    FTK_HSSI_CLKBUF_TO_HSSI_SOURCE_ARRAY[FTK_HSSI_CLKBUF_TO_HSSI_SOURCE_COUNT];
extern const FTK_HSSI_ELEMENT_INPUT_PORT_INFO
    FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY[FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_COUNT];
extern const FTK_HSSI_ELEMENT_INPUT_PORT_INFO
    FTK_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_ARRAY[FTK_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_COUNT];
extern const DB_INPUT_PORT_TYPE FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[FTK_HSSI_CLKCDR_MUX_IPORT_COUNT];
// Each rotatable input group, its symbol's port first.
extern const DB_INPUT_PORT_TYPE
    FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[FTK_HSSI_CDR_REFCLK_MUX_IPORT_COUNT];
extern const DB_INPUT_PORT_TYPE FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_COUNT];
extern const DB_INPUT_PORT_TYPE FTK_HSSI_SNMM_INTERFACE_ROTATED_PORTS[FTK_HSSI_SNMM_INTERFACE_ROTATED_PORT_COUNT];
extern const DB_INPUT_PORT_TYPE FTK_HSSI_BONDED_CLK_IPORTS[FTK_HSSI_BONDED_CLK_ROWS][FTK_HSSI_BONDED_CLK_COLUMNS];

bool ftk_hssi_is_element_type_mergeable(DEV_ELEMENT_ENUM element);
// The first group (TX PCS before RX PCS) holding the triple; null when none does.
const FTK_HSSI_OUTPUT_ROTATION_INFO* ftk_hssi_find_output_rotation_info(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& info);
bool ftk_hssi_is_pll_refclk_select_rotated_input(const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& info);
// The element's user name (string datum 2); false, the text untouched, without a
// current device or a description of the element.
bool ftk_hssi_get_user_name(std::string* name, DEV_ELEMENT_ENUM element);

// The Torvik module's debug prefix: "FTK_MODULE_HSSI ::" and one tab per level, however
// deep. Calling thread only.
extern int l_ftk_hssi_indent_level;
extern std::string ftk_hssi_prefix;
extern std::string ftk_hssi_prefix_tab_only;
void ftk_hssi_indent_up();
// Stops at level 0.
void ftk_hssi_indent_dn();
void ftk_hssi_indent_reset();

// Reference counted: each transceiver module holds the table from its construction to
// its destruction; a table made after the last release starts empty.
class FTK_MODULE_HSSI_SYMBOL_TABLE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_HSSI_SYMBOL_TABLE)

    virtual ~FTK_MODULE_HSSI_SYMBOL_TABLE();
    FTK_MODULE_HSSI_SYMBOL_TABLE(const FTK_MODULE_HSSI_SYMBOL_TABLE&) = delete;
    FTK_MODULE_HSSI_SYMBOL_TABLE& operator=(const FTK_MODULE_HSSI_SYMBOL_TABLE&) = delete;

    static FTK_MODULE_HSSI_SYMBOL_TABLE* acquire();
    static void release();
    static FTK_MODULE_HSSI_SYMBOL_TABLE* get_current() { return m_singleton; }

    // Out-of-range values give the null symbol and record nothing. The references stay
    // valid while the table lives.
    const FPP_SYMBOL& lookup(DEV_ELEMENT_ENUM element);
    const FPP_SYMBOL& lookup(DB_INPUT_PORT_TYPE iport);
    const FPP_SYMBOL& lookup(DB_OUTPUT_PORT_TYPE oport);
    // Seeds an entry before its first lookup.
    void set_symbol(DEV_ELEMENT_ENUM element, const FPP_SYMBOL& symbol);
    void set_symbol(DB_OUTPUT_PORT_TYPE oport, const FPP_SYMBOL& symbol);
    // 0 for a symbol that names no element of the table.
    DEV_ELEMENT_ENUM convert_to_element(const FPP_SYMBOL& symbol) const;

    static FPP_SYMBOL* alloc_symbol(const char* name);
    static FPP_SYMBOL** create_symbol_map(unsigned count);
    static void clear_symbol_map(FPP_SYMBOL** symbols, unsigned count);

private:
    using SYMBOL_TO_ELEMENT_MAP = std::map<FPP_SYMBOL, DEV_ELEMENT_ENUM, std::less<FPP_SYMBOL>,
                                           MEM_STL_ALLOCATOR<std::pair<const FPP_SYMBOL, DEV_ELEMENT_ENUM>>>;

    FTK_MODULE_HSSI_SYMBOL_TABLE();
    void map_symbol_to_element(const FPP_SYMBOL& symbol, DEV_ELEMENT_ENUM element);

    FPP_SYMBOL m_null_symbol;
    FPP_SYMBOL** m_element_symbols;
    FPP_SYMBOL** m_iport_symbols;
    FPP_SYMBOL** m_oport_symbols;
    SYMBOL_TO_ELEMENT_MAP m_symbol_to_element;
    unsigned m_count;

    static FTK_MODULE_HSSI_SYMBOL_TABLE* m_singleton;
};
