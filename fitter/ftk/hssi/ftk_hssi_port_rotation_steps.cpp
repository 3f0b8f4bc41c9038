/*
 * Translates between CDR_REFCLK_SELECT values and the inputs they select, and between
 * bundle-leading inputs and bonded-clock selections, through two small lookup tables. The deferred
 * fixup uses the first table: it reads the atom's current select value, turns it into the input
 * that value names, and looks for that input among the swaps recorded for the atom. When the input
 * moved, the reference-clock mapper gives the select value that names the new input, and that
 * value is written back. When the input did not move, the atom is left unchanged.
 */
#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"

#include "host/cdb/cga_interface.h"
#include "host/cut/cut_torvik_hssi_clk_sel_to_input_port_mapper.h"

namespace {

// One row of a lookup table: a parameter value and the input port type it goes with, held as an
// int and cast where used.
struct HPR_SELECT_OF_PORT {
    int value;
    int iport;
};

// The reference clock each CDR_REFCLK_SELECT value selects.
constexpr HPR_SELECT_OF_PORT HPR_CDR_REFCLK_SELECT_TO_IPORT[] = {
    {3, 4697},  {4, 4696},  {5, 4698},  {6, 4699},  {7, 4701},  {8, 4702}, {9, 4703},
    {10, 4704}, {11, 4705}, {12, 4706}, {13, 4707}, {14, 4708}, {15, 4700},
};
// The bonded-clock selection by the bundle-leading input a bundle moved to.
constexpr HPR_SELECT_OF_PORT HPR_BONDED_CLOCK_SOURCE_SEL_OF_IPORT[] = {{3, 4774}, {2, 4775}, {0, 4776}, {1, 4773}};
constexpr CGA_ENUM_DATA_ENUM HPR_CDR_REFCLK_SELECT = static_cast<CGA_ENUM_DATA_ENUM>(3562);

}  // namespace

// Linear scan of the table by value. DB_MAX_INPUT_PORT_TYPE is returned only when FTK_IE returns
// after reporting an unknown value.
DB_INPUT_PORT_TYPE ftk_hssi_original_cdr_ref_clk_iport_from_enum(int cdr_refclk_select) {
    for (const HPR_SELECT_OF_PORT& row : HPR_CDR_REFCLK_SELECT_TO_IPORT)
        if (row.value == cdr_refclk_select) return static_cast<DB_INPUT_PORT_TYPE>(row.iport);
    FTK_IE("Incorrect value of the CDR_REFCLK_SELECT ENUM");
    return DB_MAX_INPUT_PORT_TYPE;
}

// The reverse direction, searched by input rather than by value. For example, lead 4775 gives 2,
// and an input found in no row gives -1.
int ftk_hssi_bonded_clock_source_sel(DB_INPUT_PORT_TYPE lead) {
    for (const HPR_SELECT_OF_PORT& row : HPR_BONDED_CLOCK_SOURCE_SEL_OF_IPORT)
        if (row.iport == lead) return row.value;
    return -1;
}

void ftk_hssi_fixup_parameters_for_deferred_cdr_refclk_mux_atom(CDB_ATOM_NODE* atom,
                                                                const FTK_HSSI_ITERM_SWAP_VECTOR& swaps,
                                                                const char* original_value_format) {
    const CGA_ENUM_DATA_ENUM enum_to_change = HPR_CDR_REFCLK_SELECT;
    const CGA_INTERFACE* cga_iface = cga_current_interface();
    int autil_original_enum_value = 0;
    FTK_IE_UNLESS(cga_iface->get_enum_data(atom, enum_to_change, &autil_original_enum_value));
    ftk_msg_debug(original_value_format, autil_original_enum_value);
    const DB_INPUT_PORT_TYPE original_iport = ftk_hssi_original_cdr_ref_clk_iport_from_enum(autil_original_enum_value);
    // Only a swap whose old side is the selected input counts, and the first such swap wins. A
    // swap that merely moved some other term into that input leaves the parameter alone.
    auto moved = std::find_if(swaps.begin(), swaps.end(), [original_iport](const FTK_HSSI_ITERM_SWAP& swap) {
        return swap.old_iport_type == original_iport;
    });
    // The parameter still names an input that holds its original term, so nothing needs rewriting.
    if (moved == swaps.end()) {
        ftk_msg_debug("The original iport was not moved, hence parameter was not updated");
        return;
    }
    ftk_msg_debug("The original iport was moved, hence parameter will now be updated");
    ftk_msg_debug("\tThe original_iterm = %s and it was moved to = %s", DB_INPUT_PORT_TYPE_STRING[moved->old_iport_type],
                  DB_INPUT_PORT_TYPE_STRING[moved->new_iport_type]);
    CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER mapper;
    CDB_CDR_REFCLK_SELECT_ENUM new_value = CDB_CDR_REFCLK_SELECT_UNRECOGNISED;
    // The new value is taken from the clk port at bit 0 of the atom's type. It stays UNRECOGNISED
    // when the mapper knows no value for the new input, and that is an internal error.
    mapper.map_from_input_port(atom->get_atom_type(), DB_IPORT_CLK, moved->new_iport_type, 0, &new_value);
    FTK_IE_UNLESS_TEXT(new_value != CDB_CDR_REFCLK_SELECT_UNRECOGNISED, "Unrecognised port type");
    FTK_IE_UNLESS_TEXT(cga_iface->set_enum_data(atom, enum_to_change, new_value),
                       "Failed setting CGA enum data for CDR_REFCLK_SELECT_MUX atom");
}
