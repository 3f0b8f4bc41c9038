/*
 * Adds input terminals to atoms. create_iterm checks that the port bit exists and is still free
 * before creating it, and copy_iterm builds on create_iterm to reproduce a model terminal's
 * driver.
 */
#include "host/cdb/cdb_atom_node.h"
#include "host/fsac/fsac_atom_utils.h"

CDB_ATOM_ITERM* FSAC_ATOM_NETLIST_MOD_UTIL::create_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                         unsigned short index) const {
    // The index must be below the port's width, so a width of 4 accepts 0 to 3.
    if (atom == nullptr || index >= atom->get_input_port_width(port)) return nullptr;
    if (atom->get_input_term_by_type(port, index) != nullptr) return nullptr;
    return atom->create_input_term(port, index);
}

CDB_ATOM_ITERM* FSAC_ATOM_NETLIST_MOD_UTIL::copy_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                       unsigned short index, const CDB_ATOM_ITERM* model) const {
    if (model == nullptr) return nullptr;
    CDB_ATOM_ITERM* iterm = create_iterm(atom, port, index);
    if (iterm == nullptr) return nullptr;
    iterm->set_global_type(model->get_global_type());
    // A source takes precedence over constant ties; inversion is copied with a source or when the
    // model has no tie, never onto a GND or VCC tie.
    if (model->get_source() != nullptr) {
        iterm->connect(model->get_source());
        iterm->set_inverted(model->is_inverted());
    } else if (model->is_logical_gnd()) {
        iterm->set_logical_gnd();
    } else if (model->is_logical_vcc()) {
        iterm->set_logical_vcc();
    } else {
        iterm->set_inverted(model->is_inverted());
    }
    return iterm;
}
