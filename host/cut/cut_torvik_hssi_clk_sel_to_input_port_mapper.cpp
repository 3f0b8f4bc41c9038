/*
 * Translates between the values of HSSI clock-select parameters and the input ports those values
 * pick, for CDR reference-clock select muxes, TX CGB atoms, LC PLLs and PMA auxiliary atoms. Each
 * direction is a search of a small table of value and port pairs, restricted to the first clock
 * input of the expected atom type, and a miss gives the enum's unrecognised value. Dual x1
 * selections are pairs of a gen2 and a gen3 single selection held in s_x1_duals; the overloads
 * that take a previous selection rebuild a dual from it when one half changes. Every
 * map_from_input_port overload writes its answer through result and also returns it.
 */
#include "host/cut/cut_torvik_hssi_clk_sel_to_input_port_mapper.h"

namespace {

using X1_SEL = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM;

// One pairing of a select value with the input port it chooses.
struct CLK_SEL_PORT {
    int value;
    int iport;
};

constexpr CLK_SEL_PORT s_cdr_refclk_selects[] = {
    {3, 4697},  {4, 4696},  {5, 4698},  {6, 4699},  {7, 4701},  {8, 4702}, {9, 4703},
    {10, 4704}, {11, 4705}, {12, 4706}, {13, 4707}, {14, 4708}, {15, 4700},
};
// The single x1 sources; 2 is the x1 clock of the neighbouring block.
constexpr CLK_SEL_PORT s_x1_singles[] = {{2, 4771}, {3, 4768}, {4, 4767}, {5, 4769}, {11, 5979}, {12, 5978}};
// The Dralen and Mirtel CGB selects among its three CDR clock inputs only.
constexpr CLK_SEL_PORT s_dr_x1_singles[] = {{3, 4768}, {4, 4767}, {5, 4769}};
constexpr CLK_SEL_PORT s_lc_pll_refclk_selects[] = {{0, DB_IPORT_LC_PLL_REFCLK},
                                                    {1, DB_IPORT_LC_PLL_REFCLK_ALT},
                                                    {2, DB_IPORT_LC_PLL_PLDCLK}};
constexpr CLK_SEL_PORT s_pma_aux_cal_clk_sources[] = {
    {0, DB_IPORT_PMA_AUX_REFCLK}, {1, DB_IPORT_PMA_AUX_CAL_CLK}, {2, DB_IPORT_PMA_AUX_TEST_CLK}};

// A dual x1 selection and the gen2 and gen3 single selections it combines.
struct X1_DUAL_SEL {
    int dual;
    int gen2;
    int gen3;
};

// Only the dual selections the post-fit clock check knows.
constexpr X1_DUAL_SEL s_x1_duals[] = {{21, 3, 11}, {25, 4, 11}, {40, 5, 11}, {41, 5, 12}, {42, 5, 4}};

// The value of the first row whose port matches, else the unrecognised value the caller passes in.
template <size_t N>
int value_of_port(const CLK_SEL_PORT (&table)[N], DB_INPUT_PORT_TYPE iport, int unrecognised) {
    for (const CLK_SEL_PORT& row : table)
        if (row.iport == iport) return row.value;
    return unrecognised;
}

// True only for the first (index 0) clock input of an atom of the expected type.
bool asks_for_clock(CDB_ATOM_TYPE atom_type, CDB_ATOM_TYPE selector_type, DB_INPUT_PORT_TYPE port_kind,
                    unsigned short index) {
    return atom_type == selector_type && port_kind == DB_IPORT_CLK && index == 0;
}

bool is_cdr_refclk_select_mux(CDB_ATOM_TYPE atom_type) {
    return atom_type == CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM ||
           atom_type == CDB_ATOM_DRALEN_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM;
}

// The reverse lookup; DB_MAX_INPUT_PORT_TYPE when no row has the value.
template <size_t N>
int port_of_value(const CLK_SEL_PORT (&table)[N], int value) {
    for (const CLK_SEL_PORT& row : table)
        if (row.value == value) return row.iport;
    return DB_MAX_INPUT_PORT_TYPE;
}

const X1_DUAL_SEL* find_dual(int dual) {
    for (const X1_DUAL_SEL& row : s_x1_duals)
        if (row.dual == dual) return &row;
    return nullptr;
}

}  // namespace

CDB_CDR_REFCLK_SELECT_ENUM CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::map_from_input_port(
    CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind, DB_INPUT_PORT_TYPE iport, unsigned short index,
    CDB_CDR_REFCLK_SELECT_ENUM* result) const {
    int value = CDB_CDR_REFCLK_SELECT_UNRECOGNISED;
    // Passing atom_type as both types makes the type check always pass, so only the port kind, the
    // index and the mux-type test decide.
    if (asks_for_clock(atom_type, atom_type, port_kind, index) && is_cdr_refclk_select_mux(atom_type))
        value = value_of_port(s_cdr_refclk_selects, iport, value);
    *result = static_cast<CDB_CDR_REFCLK_SELECT_ENUM>(value);
    return *result;
}

X1_SEL CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::map_from_input_port(CDB_ATOM_TYPE atom_type,
                                                                        DB_INPUT_PORT_TYPE port_kind,
                                                                        DB_INPUT_PORT_TYPE iport, unsigned short index,
                                                                        X1_SEL previous, X1_SEL* result) const {
    X1_SEL single = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED;
    // The single selection is found first; a dual is built only when that port is recognised and
    // the previous value is a known dual.
    map_from_input_port_for_logical_to_physical_params(atom_type, port_kind, iport, index, &single);
    *result = single;
    if (single != CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED) {
        if (const X1_DUAL_SEL* dual = find_dual(previous))
            *result = get_dual_clk_sel(single, static_cast<X1_SEL>(dual->gen3));
    }
    return *result;
}

X1_SEL CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::map_from_input_port(
    CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind, DB_INPUT_PORT_TYPE iport, unsigned short index,
    DB_INPUT_PORT_TYPE old_iport, unsigned short old_index, X1_SEL previous, X1_SEL* result) const {
    int value = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED;
    // Checks the generic TX CGB type, and only the first clock input on both the new and the old
    // connection.
    if (asks_for_clock(atom_type, CDB_ATOM_HSSI_PMA_TX_CGB_ENUM, port_kind, index) && old_index == 0) {
        value = value_of_port(s_dr_x1_singles, iport, value);
        const X1_DUAL_SEL* dual = find_dual(previous);
        // Both halves of the previous dual must be among the three single ports this block has;
        // for previous 21 the gen3 half 11 is not, so the plain single value is kept.
        const bool halves_known = dual != nullptr && port_of_value(s_dr_x1_singles, dual->gen2) != DB_MAX_INPUT_PORT_TYPE &&
                                  port_of_value(s_dr_x1_singles, dual->gen3) != DB_MAX_INPUT_PORT_TYPE;
        if (value != CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED && halves_known) {
            int gen2 = dual->gen2;
            int gen3 = dual->gen3;
            // Whichever half the old port supplied is replaced by the new value, and if neither
            // matches the previous pair is rebuilt unchanged. For previous 42 (5, 4), moving from
            // port 4767 to port 4768 gives (5, 3), which no row pairs, so the result is
            // unrecognised.
            if (port_of_value(s_dr_x1_singles, gen2) == old_iport)
                gen2 = value;
            else if (port_of_value(s_dr_x1_singles, gen3) == old_iport)
                gen3 = value;
            value = get_dual_clk_sel(static_cast<X1_SEL>(gen2), static_cast<X1_SEL>(gen3));
        }
    }
    *result = static_cast<X1_SEL>(value);
    return *result;
}

CDB_REFCLK_SEL_ENUM CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::map_from_input_port(
    CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind, DB_INPUT_PORT_TYPE iport, unsigned short index,
    CDB_REFCLK_SEL_ENUM* result) const {
    int value = CDB_REFCLK_SEL_UNRECOGNISED;
    if (asks_for_clock(atom_type, CDB_ATOM_HSSI_LC_PLL_ENUM, port_kind, index))
        value = value_of_port(s_lc_pll_refclk_selects, iport, value);
    *result = static_cast<CDB_REFCLK_SEL_ENUM>(value);
    return *result;
}

CDB_CAL_CLK_SOURCE_ENUM CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::map_from_input_port(
    CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind, DB_INPUT_PORT_TYPE iport, unsigned short index,
    CDB_CAL_CLK_SOURCE_ENUM* result) const {
    int value = CDB_CAL_CLK_SOURCE_UNRECOGNISED;
    if (asks_for_clock(atom_type, CDB_ATOM_HSSI_PMA_AUX_ENUM, port_kind, index))
        value = value_of_port(s_pma_aux_cal_clk_sources, iport, value);
    *result = static_cast<CDB_CAL_CLK_SOURCE_ENUM>(value);
    return *result;
}

X1_SEL CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::map_from_input_port_for_logical_to_physical_params(
    CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind, DB_INPUT_PORT_TYPE iport, unsigned short index,
    X1_SEL* result) const {
    int value = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED;
    if (asks_for_clock(atom_type, CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM, port_kind, index))
        value = value_of_port(s_x1_singles, iport, value);
    *result = static_cast<X1_SEL>(value);
    return *result;
}

bool CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::tx_cgb_extract_single_source_selectors(
    X1_SEL dual_sel, X1_SEL_VECTOR& singles) const {
    const X1_DUAL_SEL* dual = find_dual(dual_sel);
    // An unknown dual appends nothing; otherwise gen2 and then gen3 are appended to whatever
    // singles already holds.
    if (dual == nullptr) return false;
    singles.push_back(static_cast<X1_SEL>(dual->gen2));
    singles.push_back(static_cast<X1_SEL>(dual->gen3));
    return true;
}

DB_INPUT_PORT_TYPE CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::map_to_input_port(unsigned short* index,
                                                                                  CDB_ATOM_TYPE atom_type,
                                                                                  DB_INPUT_PORT_TYPE port_kind,
                                                                                  X1_SEL single_sel) const {
    // The index is reset even when no port is found.
    if (index != nullptr) *index = 0;
    // Only the first clock input of a Torvik TX CGB atom can be chosen; any other request gives
    // DB_MAX_INPUT_PORT_TYPE.
    if (!asks_for_clock(atom_type, CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM, port_kind, 0)) return DB_MAX_INPUT_PORT_TYPE;
    for (const CLK_SEL_PORT& row : s_x1_singles)
        if (row.value == single_sel) return static_cast<DB_INPUT_PORT_TYPE>(row.iport);
    return DB_MAX_INPUT_PORT_TYPE;
}

X1_SEL CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER::get_dual_clk_sel(X1_SEL gen2_sel, X1_SEL gen3_sel) const {
    // Exact match on both halves, and order matters: (11, 3) finds no row even though (3, 11)
    // gives 21.
    for (const X1_DUAL_SEL& row : s_x1_duals)
        if (row.gen2 == gen2_sel && row.gen3 == gen3_sel) return static_cast<X1_SEL>(row.dual);
    return CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNRECOGNISED;
}
