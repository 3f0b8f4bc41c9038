// Between the clock inputs of the transceivers' clock selectors (CDR reference-clock
// select multiplexer, TX clock generation block, LC PLL, PMA auxiliary block) of Torvik and
// of Dralen and Mirtel, and the selection parameters that choose them. Each enumeration has one value that answers
// "not an input of this selector".
#pragma once

#include <vector>

#include "host/cdb/cdb_atom_types.h"
#include "host/cdb/cdb_hssi_enums.h"
#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"

// Parameter 7317 of the LC PLL.
enum CDB_REFCLK_SEL_ENUM : int { CDB_REFCLK_SEL_UNRECOGNISED = 3 };
// Parameter 3557 of the PMA auxiliary block.
enum CDB_CAL_CLK_SOURCE_ENUM : int { CDB_CAL_CLK_SOURCE_UNRECOGNISED = 12 };

class CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER {
public:
    MEM_CLASS_NEW_DELETE(CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER)
    using X1_SEL = CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM;
    using X1_SEL_VECTOR = std::vector<X1_SEL, MEM_STL_ALLOCATOR<X1_SEL>>;

    // `port_kind` is the kind of port asked about (DB_IPORT_CLK); another kind, or an
    // atom type that is not the selector's, answers unrecognised. The answer goes to
    // `*result` and is returned.
    CDB_CDR_REFCLK_SELECT_ENUM map_from_input_port(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind,
                                                   DB_INPUT_PORT_TYPE iport, unsigned short index,
                                                   CDB_CDR_REFCLK_SELECT_ENUM* result) const;
    // A dual previous selection keeps its Gen3 half: the port replaces the Gen2 source.
    X1_SEL map_from_input_port(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind, DB_INPUT_PORT_TYPE iport,
                               unsigned short index, X1_SEL previous, X1_SEL* result) const;
    // The Dralen and Mirtel form: the new input takes over the half of a dual previous
    // selection that the old input supplied; a single previous selection is replaced.
    X1_SEL map_from_input_port(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind, DB_INPUT_PORT_TYPE iport,
                               unsigned short index, DB_INPUT_PORT_TYPE old_iport, unsigned short old_index,
                               X1_SEL previous, X1_SEL* result) const;
    CDB_REFCLK_SEL_ENUM map_from_input_port(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind,
                                            DB_INPUT_PORT_TYPE iport, unsigned short index,
                                            CDB_REFCLK_SEL_ENUM* result) const;
    CDB_CAL_CLK_SOURCE_ENUM map_from_input_port(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind,
                                                DB_INPUT_PORT_TYPE iport, unsigned short index,
                                                CDB_CAL_CLK_SOURCE_ENUM* result) const;
    // The single selection of the input alone, whatever was selected before.
    X1_SEL map_from_input_port_for_logical_to_physical_params(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind,
                                                              DB_INPUT_PORT_TYPE iport, unsigned short index,
                                                              X1_SEL* result) const;

    // Gen2 then Gen3; false, leaving the vector alone, for a selection that is no dual one.
    bool tx_cgb_extract_single_source_selectors(X1_SEL dual_sel, X1_SEL_VECTOR& singles) const;
    // DB_MAX_INPUT_PORT_TYPE for anything but a single selection.
    DB_INPUT_PORT_TYPE map_to_input_port(unsigned short* index, CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_kind,
                                         X1_SEL single_sel) const;
    // Unrecognised for a pair no dual selection is made of.
    X1_SEL get_dual_clk_sel(X1_SEL gen2_sel, X1_SEL gen3_sel) const;
};
