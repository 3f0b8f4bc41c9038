/*
 * Walks the family's carry chains for the host's chain location propagation. A chain head is a
 * combinational logic cell whose carry or share output is connected while neither its carry nor
 * its share input is. Each step follows the first fanout of the carry output, or else of the share
 * output.
 */
#include "fitter/ftk/expert/ftk_chain_loc_propagate_op.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_node.h"

CDB_ATOM_NODE* FTK_CHAIN_LOC_PROPAGATE_OP::carry_chain_get_next_atom(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    const CDB_ATOM_OTERM* cout = atom->get_output_term_by_type(DB_OPORT_COUT, 0);
    const CDB_ATOM_OTERM* shareout = atom->get_output_term_by_type(DB_OPORT_SHAREOUT, 0);
    // The carry output wins: when both outputs are connected, the share output's fanout is never
    // followed.
    if (cdb_is_connected(cout)) return cout->get_first_fanout()->get_my_node();
    if (cdb_is_connected(shareout)) return shareout->get_first_fanout()->get_my_node();
    return nullptr;
}

bool FTK_CHAIN_LOC_PROPAGATE_OP::carry_chain_is_head(CDB_ATOM_NODE* atom) {
    // Any atom that is not a combinational logic cell returns false before its ports are looked
    // at.
    if (!atom->is_lcell_comb()) return false;
    const bool drives_chain = cdb_is_connected(atom->get_output_term_by_type(DB_OPORT_COUT, 0)) ||
                              cdb_is_connected(atom->get_output_term_by_type(DB_OPORT_SHAREOUT, 0));
    // A chain input tied to a constant does not continue a chain.
    const bool continues_chain = cdb_is_connected(atom->get_input_term_by_type(DB_IPORT_CIN, 0)) ||
                                 cdb_is_connected(atom->get_input_term_by_type(DB_IPORT_SHAREIN, 0));
    return drives_chain && !continues_chain;
}
