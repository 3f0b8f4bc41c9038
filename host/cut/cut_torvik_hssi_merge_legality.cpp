#include "host/cut/cut_torvik_hssi_merge_legality.h"

namespace {

// The x1 clock mappings of a clock-generation block's eight lines.
constexpr int s_cgb_clock_selection_first = 7293;
constexpr int s_cgb_clock_selection_last = 7300;

}  // namespace

CUT_TORVIK_HSSI_MERGE_LEGALITY::CUT_TORVIK_HSSI_MERGE_LEGALITY()
    : CUT_COMPARE_ATOMS("cut_torvik_hssi_merge_legality_debug_msg", nullptr, nullptr, "CUT",
                        "cut_torvik_hssi_merge_legality", "transceiver merge legality") {}

bool CUT_TORVIK_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_ENUM_DATA_ENUM id) const {
    (void)atom_type;
    return cut_hssi_merge_compares_parameter(id);
}

// A dummy channel is a copy of another channel: its clock-generation block shares the
// master's block and its serializer the one of the PLL channel's feedback. The deskew
// and the SNMM channel index follow from a placement and are computed again after the
// next one, so a copy made before they were written still merges.
bool CUT_TORVIK_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_INT_DATA_ENUM id) const {
    (void)atom_type;
    return id != CGA_INT_HSSI_CHANNEL_NUMBER && id != CGA_INT_HSSI_PMA_TX_SER_DUMMY_CHANNEL &&
           id != CGA_INT_HSSI_PMA_TX_SER_CLK_DIVTX_DESKEW && id != CGA_INT_HSSI_SNMM_GROUP_CHANNEL_INDEX;
}

// The SNMM interfaces that share a triplet's block serve its different channels through
// their own interface logic: the module merges their channel inputs after placement, the
// merge reconciles the rest, and a requirement of their own keeps controllers apart.
bool CUT_TORVIK_HSSI_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_type,
                                                          unsigned short index,
                                                          CUT_COMPARE_CHECK_TYPE check_type) const {
    (void)port_type;
    (void)index;
    (void)check_type;
    return atom_type != CDB_ATOM_HSSI_PMA_TX_SER_ENUM && atom_type != CDB_ATOM_TORVIK_HSSI_SNMM_INTERFACE_ENUM;
}

// The bonded-clock selection names the input the bonded clock enters, which the inputs
// already compare: a dummy channel's CGB keeps the selection of the channel it copied.
bool cut_hssi_merge_compares_parameter(CGA_ENUM_DATA_ENUM id) {
    if (id == CGA_ENUM_X1_CLOCK_SOURCE_SEL || id == CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SOURCE_SEL) return false;
    return id < s_cgb_clock_selection_first || id > s_cgb_clock_selection_last;
}
