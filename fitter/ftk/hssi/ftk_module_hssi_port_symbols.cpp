/*
 * Maps an HSSI atom's port enum and index to the pair the fitter uses, a cell type and a port
 * symbol, and checks the atom type and index for that port along the way. Most ports go through
 * one of two row tables, one for outputs and one for inputs. psym_find_row picks the first row
 * whose inclusive range holds the port, psym_check_row raises internal errors when the atom type
 * or index breaks that row's rule, and psym_from_rows builds the pair from the row. Input port
 * 4441 and DB_IPORT_LPBKDATAIN are decided before the table is consulted. Ports with no row keep
 * their atom type and take the shared table's symbol for the port itself.
 */
#include <iterator>
#include <type_traits>
#include <string>
#include <utility>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/msg/msg.h"

// Mux input positions in order, which is not numeric order: positions 0 to 9 hold IN2, IN3 and IN5
// to IN12, position 10 holds IN4, and positions 11 and 12 hold IN0 and IN1.
const DB_INPUT_PORT_TYPE
    FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[FTK_HSSI_CDR_REFCLK_MUX_IPORT_COUNT] = {
        DB_IPORT_CDR_REFCLK_SELECT_IN2,  DB_IPORT_CDR_REFCLK_SELECT_IN3,  DB_IPORT_CDR_REFCLK_SELECT_IN5,
        DB_IPORT_CDR_REFCLK_SELECT_IN6,  DB_IPORT_CDR_REFCLK_SELECT_IN7,  DB_IPORT_CDR_REFCLK_SELECT_IN8,
        DB_IPORT_CDR_REFCLK_SELECT_IN9,  DB_IPORT_CDR_REFCLK_SELECT_IN10, DB_IPORT_CDR_REFCLK_SELECT_IN11,
        DB_IPORT_CDR_REFCLK_SELECT_IN12, DB_IPORT_CDR_REFCLK_SELECT_IN4,  DB_IPORT_CDR_REFCLK_SELECT_IN0,
        DB_IPORT_CDR_REFCLK_SELECT_IN1,
};

// Position 0 is DB_IPORT_LC_PLL_REFCLK_ALT, position 1 DB_IPORT_LC_PLL_REFCLK and position 2
// DB_IPORT_LC_PLL_PLDCLK.
const DB_INPUT_PORT_TYPE FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_COUNT] = {
    DB_IPORT_LC_PLL_REFCLK_ALT,
    DB_IPORT_LC_PLL_REFCLK,
    DB_IPORT_LC_PLL_PLDCLK,
};

const DB_INPUT_PORT_TYPE FTK_HSSI_SNMM_INTERFACE_ROTATED_PORTS[FTK_HSSI_SNMM_INTERFACE_ROTATED_PORT_COUNT] = {
    static_cast<DB_INPUT_PORT_TYPE>(3347),
    static_cast<DB_INPUT_PORT_TYPE>(3344),
};

namespace {

// Which atom type a row asks for: one element kind, or one of the module's symbols.
enum PSYM_REQUIRED_KIND { PSYM_ELEMENT, PSYM_MEMBER };

// How a row checks the index, and how its failure reads.
enum PSYM_INDEX_RULE {
    PSYM_INDEX_APART,          // "index == 0" on its own
    PSYM_INDEX_JOINED,         // " && index == 0" after the type test
    PSYM_INDEX_ANY,            // the index is part of the symbol
    PSYM_INDEX_REF_IQCLKS,     // " && index < FTK_HSSI_NUMBER_OF_REF_IQCLKS"
};

// Only input rows use the two composed kinds, and iport_enum_to_symbol_for_ffpll builds their
// symbols.
enum PSYM_PORT_NAMING {
    PSYM_PORT_MEMBER,          // one of the module's port symbols
    PSYM_PORT_TABLE,           // the shared table's symbol of `symbol_port`
    PSYM_PORT_COMPOSED,        // "type.port"
    PSYM_PORT_COMPOSED_INDEX,  // "type.port[index]"
};

using PSYM_MEMBER_PTR = FPP_SYMBOL FTK_MODULE_HSSI::*;

// One rule for a range of ports: which atom type the port must come from, how its index is
// checked, and how the cell type and port symbol are chosen. required_element is read only on
// PSYM_ELEMENT rows and required_member only on PSYM_MEMBER rows; port_member is read only for
// PSYM_PORT_MEMBER and symbol_port only for PSYM_PORT_TABLE.
struct PSYM_ROW {
    int first_port;  // a range of ports, both ends included
    int last_port;
    PSYM_REQUIRED_KIND required_kind;
    DEV_ELEMENT_ENUM required_element;
    PSYM_MEMBER_PTR required_member;
    const char* type_text;  // what follows "atom_type == "
    PSYM_INDEX_RULE index_rule;
    PSYM_MEMBER_PTR cell_type;  // null: the atom type itself
    PSYM_PORT_NAMING port_naming;
    PSYM_MEMBER_PTR port_member;
    // Stored as an int so one row type serves both port enums; psym_from_rows casts it back to the
    // caller's port type before the lookup.
    int symbol_port;
};

// PSYM_EL and PSYM_MEM each fill the four type fields, and the stringized argument becomes
// type_text, so a failed member row reads "atom_type == CLKENA".
#define PSYM_EL(kind) PSYM_ELEMENT, DEV_ELEMENT_##kind, nullptr, "m_symbol_table->lookup(DEV_ELEMENT_" #kind ")"
#define PSYM_MEM(member) PSYM_MEMBER, DEV_ELEMENT_INVALID, &FTK_MODULE_HSSI::member, #member
#define PSYM_CELL(member) &FTK_MODULE_HSSI::member
// PSYM_NAMED and PSYM_TABLE each fill the last three fields: a member symbol with symbol_port 0,
// or a table port with no member.
#define PSYM_NAMED(member) PSYM_PORT_MEMBER, &FTK_MODULE_HSSI::member, 0
#define PSYM_TABLE(port) PSYM_PORT_TABLE, nullptr, port

// Every output row names its port through a member or the table, so no output symbol is ever
// composed.
const PSYM_ROW s_psym_output_rows[] = {
    {21, 21, PSYM_MEM(CLKENA), PSYM_INDEX_APART, PSYM_CELL(CLKMUX_GROUP), PSYM_NAMED(CLKENA_OPORT_OUTCLK)},
    {4423, 4423, PSYM_MEM(PLL_OUTPUT_COUNTER), PSYM_INDEX_APART, PSYM_CELL(PLL_OUTPUT_COUNTER),
     PSYM_NAMED(OPORT_DIVCLK)},
    {5551, 5551, PSYM_EL(HSSI_8G_RX_PCS), PSYM_INDEX_APART, PSYM_CELL(HSSI_RX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_RX_DUPLEX_OUT)},
    {6800, 6800, PSYM_EL(HSSI_GEN3_RX_PCS), PSYM_INDEX_JOINED, PSYM_CELL(HSSI_RX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_RX_DUPLEX_OUT)},
    {5605, 5605, PSYM_EL(HSSI_8G_TX_PCS), PSYM_INDEX_APART, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_TX_DUPLEX_OUT)},
    {5814, 5814, PSYM_EL(HSSI_PMA_TX_SER), PSYM_INDEX_APART, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_TX_DUPLEX_OUT)},
    {5817, 5817, PSYM_EL(HSSI_TX_PCS_PMA_INTERFACE), PSYM_INDEX_APART, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_TX_DUPLEX_OUT)},
    {6946, 6946, PSYM_EL(HSSI_TX_PCS_PMA_INTERFACE), PSYM_INDEX_APART, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_TX_DUPLEX_OUT)},
    {6535, 6535, PSYM_EL(HSSI_10G_TX_PCS), PSYM_INDEX_APART, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_TX_DUPLEX_OUT)},
    {6808, 6808, PSYM_EL(HSSI_GEN3_TX_PCS), PSYM_INDEX_JOINED, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_TX_DUPLEX_OUT)},
    {5816, 5816, PSYM_EL(HSSI_REFCLK_DIVIDER), PSYM_INDEX_APART, PSYM_CELL(HSSI_REFCLK_CLUSTER), PSYM_TABLE(5816)},
    {5821, 5821, PSYM_EL(HSSI_RX_PCS_PMA_INTERFACE), PSYM_INDEX_JOINED, PSYM_CELL(HSSI_RX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_RX_PCS_CLOCK_OUT)},
    {5855, 5855, PSYM_EL(HSSI_RX_PLD_PCS_INTERFACE), PSYM_INDEX_JOINED, PSYM_CELL(HSSI_RX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_RX_PCS_CLOCK_OUT)},
    {6917, 6917, PSYM_EL(HSSI_RX_PLD_PCS_INTERFACE), PSYM_INDEX_JOINED, PSYM_CELL(HSSI_RX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_RX_PCS_CLOCK_OUT)},
    {5863, 5863, PSYM_EL(HSSI_TX_PCS_PMA_INTERFACE), PSYM_INDEX_JOINED, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_TX_PCS_CLOCK_OUT)},
    {5877, 5877, PSYM_EL(HSSI_TX_PLD_PCS_INTERFACE), PSYM_INDEX_JOINED, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_TX_PCS_CLOCK_OUT)},
    {6965, 6965, PSYM_EL(HSSI_TX_PLD_PCS_INTERFACE), PSYM_INDEX_JOINED, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(OPORT_TX_PCS_CLOCK_OUT)},
};

// Ports 4441 and 5626 accept two kinds and are handled before the table.
const PSYM_ROW s_psym_input_rows[] = {
    {68, 68, PSYM_MEM(CLKENA), PSYM_INDEX_JOINED, PSYM_CELL(CLKMUX_GROUP), PSYM_PORT_COMPOSED, nullptr, 0},
    {3294, 3294, PSYM_MEM(PLL_REFCLK_SELECT), PSYM_INDEX_ANY, PSYM_CELL(F_PLL_GROUP), PSYM_PORT_COMPOSED_INDEX,
     nullptr, 0},
    {4984, 4984, PSYM_MEM(PLL_REFCLK_SELECT), PSYM_INDEX_JOINED, PSYM_CELL(F_PLL_GROUP), PSYM_PORT_COMPOSED,
     nullptr, 0},
    {4060, 4060, PSYM_MEM(FRACTIONAL_PLL), PSYM_INDEX_JOINED, nullptr, PSYM_PORT_COMPOSED, nullptr, 0},
    {4478, 4478, PSYM_EL(HSSI_8G_RX_PCS), PSYM_INDEX_APART, PSYM_CELL(HSSI_RX_CHANNEL_CLUSTER),
     PSYM_NAMED(IPORT_RX_DUPLEX_IN)},
    {4751, 4751, PSYM_EL(HSSI_PMA_RX_BUF), PSYM_INDEX_APART, PSYM_CELL(HSSI_RX_CHANNEL_CLUSTER),
     PSYM_NAMED(IPORT_RX_DUPLEX_IN)},
    {5857, 5857, PSYM_EL(HSSI_GEN3_RX_PCS), PSYM_INDEX_APART, PSYM_CELL(HSSI_RX_CHANNEL_CLUSTER),
     PSYM_NAMED(IPORT_RX_DUPLEX_IN)},
    {4544, 4544, PSYM_EL(HSSI_8G_TX_PCS), PSYM_INDEX_APART, PSYM_CELL(HSSI_TX_CHANNEL_CLUSTER),
     PSYM_NAMED(IPORT_TX_DUPLEX_IN)},
    {4692, 4692, PSYM_EL(HSSI_PMA_AUX), PSYM_INDEX_JOINED, nullptr, PSYM_TABLE(4694)},
    {4694, 4694, PSYM_EL(HSSI_PMA_AUX), PSYM_INDEX_REF_IQCLKS, nullptr, PSYM_TABLE(4694)},
    {4696, 4708, PSYM_EL(HSSI_PMA_CDR_REFCLK_SELECT_MUX), PSYM_INDEX_APART, PSYM_CELL(CDR_PLL_MUX_CLUSTER),
     PSYM_TABLE(4698)},
    {4767, 4769, PSYM_EL(HSSI_PMA_TX_CGB), PSYM_INDEX_APART, nullptr, PSYM_TABLE(4769)},
    {5978, 5979, PSYM_EL(HSSI_PMA_TX_CGB), PSYM_INDEX_APART, nullptr, PSYM_TABLE(4769)},
    // Only the bundle leaders fold into the first leader; the other bonded ports stay apart.
    {4773, 4776, PSYM_EL(HSSI_PMA_TX_CGB), PSYM_INDEX_APART, nullptr, PSYM_TABLE(4774)},
    {6064, 6065, PSYM_EL(LC_PLL), PSYM_INDEX_JOINED, nullptr, PSYM_TABLE(6068)},
    {6068, 6068, PSYM_EL(LC_PLL), PSYM_INDEX_JOINED, nullptr, PSYM_TABLE(6068)},
};

#undef PSYM_EL
#undef PSYM_MEM
#undef PSYM_CELL
#undef PSYM_NAMED
#undef PSYM_TABLE

// Scans linearly in row order and returns the first row whose inclusive range holds the port, or
// null. Example: input port 4775 falls in 4773..4776 and is therefore looked up as port 4774.
const PSYM_ROW* psym_find_row(const PSYM_ROW* rows, size_t count, int port) {
    for (size_t i = 0; i < count; ++i)
        if (port >= rows[i].first_port && port <= rows[i].last_port) return &rows[i];
    return nullptr;
}

// Assertion texts for the two input ports handled before the table; each spells out the condition
// tested where it is used.
constexpr const char s_psym_8g_or_10g_rx[] =
    "atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_8G_RX_PCS) || atom_type == "
    "m_symbol_table->lookup(DEV_ELEMENT_HSSI_10G_RX_PCS)";
constexpr const char s_psym_10g_rx_or_gen3_tx[] =
    "atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_10G_RX_PCS) || atom_type == "
    "m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_TX_PCS)";

}  // namespace

namespace {

// Builds the failure text from type_text so that the message quotes the row's own condition. A
// PSYM_INDEX_APART row can raise two separate errors, one for the type and one for the index,
// while JOINED and REF_IQCLKS rows raise a single combined error. Example: a JOINED row with the
// right type and index 1 reports "atom_type == … && index == 0".
void psym_check_row(bool type_ok, const char* type_text, PSYM_INDEX_RULE rule, unsigned short index) {
    const std::string type_condition = std::string("atom_type == ") + type_text;
    switch (rule) {
    case PSYM_INDEX_APART:
        if (!type_ok) FTK_IE(type_condition.c_str());
        if (index != 0) FTK_IE("index == 0");
        break;
    case PSYM_INDEX_JOINED:
        if (!type_ok || index != 0) FTK_IE((type_condition + " && index == 0").c_str());
        break;
    case PSYM_INDEX_REF_IQCLKS:
        // Every index from 0 to FTK_HSSI_NUMBER_OF_REF_IQCLKS - 1 passes. The only such row names
        // its port from the table, so every one of these indexes maps to the same symbol.
        if (!type_ok || index >= FTK_HSSI_NUMBER_OF_REF_IQCLKS)
            FTK_IE((type_condition + " && index < FTK_HSSI_NUMBER_OF_REF_IQCLKS").c_str());
        break;
    case PSYM_INDEX_ANY:
        if (!type_ok) FTK_IE(type_condition.c_str());
        break;
    }
}

// Shared by both port directions, with PORT as the port enum type; the cell-type and port members
// are read from m through member pointers. Example: input port 4700 from a CDR refclk select mux
// with index 0 matches row 4696..4708 and yields CDR_PLL_MUX_CLUSTER with the table's symbol for
// port 4698.
template <class PORT>
std::pair<FPP_SYMBOL, FPP_SYMBOL> psym_from_rows(const FTK_MODULE_HSSI& m, const PSYM_ROW* rows, size_t count,
                                                 FPP_SYMBOL atom_type, PORT port, unsigned short index) {
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    FTK_IE_UNLESS(table != NULL);
    const PSYM_ROW* row = psym_find_row(rows, count, static_cast<int>(port));
    if (row == nullptr) {
        // A port with no row takes no index and keeps its atom type as its cell type.
        FTK_IE_UNLESS(index == 0);
        return {atom_type, table->lookup(port)};
    }
    // Element rows compare against the shared table's symbol for the element, and member rows
    // compare against the module's own symbol.
    const bool type_ok = row->required_kind == PSYM_ELEMENT ? atom_type == table->lookup(row->required_element)
                                                            : atom_type == m.*(row->required_member);
    psym_check_row(type_ok, row->type_text, row->index_rule, index);
    // Rows with no cell-type member, such as the PMA_AUX, TX_CGB and LC_PLL rows, keep the atom
    // type.
    const FPP_SYMBOL cell_type = row->cell_type != nullptr ? m.*(row->cell_type) : atom_type;
    switch (row->port_naming) {
    case PSYM_PORT_MEMBER:
        return {cell_type, m.*(row->port_member)};
    case PSYM_PORT_TABLE:
        // All ports in a range share the row's one symbol_port, so ports 4767, 4768 and 4769 all
        // map to the symbol of 4769.
        return {cell_type, table->lookup(static_cast<PORT>(row->symbol_port))};
    case PSYM_PORT_COMPOSED:
    case PSYM_PORT_COMPOSED_INDEX:
        break;
    }
    // if constexpr keeps the composing call out of the output instantiation; the last argument
    // asks for the "type.port[index]" form.
    if constexpr (std::is_same_v<PORT, DB_INPUT_PORT_TYPE>) {
        return m.iport_enum_to_symbol_for_ffpll(atom_type, cell_type, port, index,
                                                row->port_naming == PSYM_PORT_COMPOSED_INDEX);
    } else {
        // No output row composes its symbol.
        return {cell_type, FPP_NULL};
    }
}

}  // namespace

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_HSSI::oport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                        DB_OUTPUT_PORT_TYPE port,
                                                                        unsigned short index) const {
    return psym_from_rows(*this, s_psym_output_rows, std::size(s_psym_output_rows), atom_type, port, index);
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_HSSI::iport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                        DB_INPUT_PORT_TYPE port,
                                                                        unsigned short index) const {
    // Port 4441 accepts either an 8G or a 10G receive PCS atom, which a row with a single required
    // type cannot express, and it always maps to the receive cluster's duplex input.
    if (port == static_cast<DB_INPUT_PORT_TYPE>(4441)) {
        const bool type_ok = atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_8G_RX_PCS) ||
                             atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_10G_RX_PCS);
        FTK_IE_UNLESS_TEXT(type_ok, s_psym_8g_or_10g_rx);
        FTK_IE_UNLESS(index == 0);
        return {HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN};
    }
    // For the loopback data input, the atom type picks the side: a 10G receive PCS maps to the
    // receive cluster and a Gen3 transmit PCS maps to the transmit cluster.
    if (port == DB_IPORT_LPBKDATAIN) {
        const bool is_rx = atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_10G_RX_PCS);
        const bool is_tx = atom_type == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_TX_PCS);
        FTK_IE_UNLESS_TEXT(is_rx || is_tx, s_psym_10g_rx_or_gen3_tx);
        FTK_IE_UNLESS(index == 0);
        if (is_rx) return {HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN};
        if (is_tx) return {HSSI_TX_CHANNEL_CLUSTER, IPORT_TX_DUPLEX_IN};
        FTK_IE("DB_IPORT_LPBKDATAIN is not associated with correct atom type.");
        return {FPP_SYMBOL(), FPP_SYMBOL()};
    }
    return psym_from_rows(*this, s_psym_input_rows, std::size(s_psym_input_rows), atom_type, port, index);
}
