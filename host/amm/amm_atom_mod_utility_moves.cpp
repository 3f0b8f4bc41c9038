/*
 * Rewires atoms of the atom netlist. move_iterm moves one input connection to another input slot,
 * and adopt_fanout and move_oterm hand every sink of one output term to another. Input moves go
 * through disconnect_iterm and connect_iterm with an AMM_CONNECTION record. Output moves reconnect
 * each fanout term directly and keep its inversion. Each change is recorded as
 * FITCC_RDB_ATOM_MODIFIED against the ids of the atoms it touched.
 */
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_rdb_table.h"

bool AMM_ATOM_MOD_UTILITY::move_iterm(CDB_ATOM_NODE* from_atom, DB_INPUT_PORT_TYPE from_port, unsigned short from_index,
                                      CDB_ATOM_NODE* to_atom, DB_INPUT_PORT_TYPE to_port, unsigned short to_index) {
    // The target slot must exist before anything is changed: with a target port width of 4, index
    // 3 is the last accepted and index 4 returns false.
    if (from_atom == nullptr || to_atom == nullptr || to_atom->get_input_port_width(to_port) <= to_index) return false;
    CDB_ATOM_ITERM* from = from_atom->get_input_term_by_type(from_port, from_index);
    // Only a source marked connected has a link to move, so a missing or unconnected source fails.
    if (from == nullptr || !from->is_marked_connected()) return false;
    // Moving a term onto itself succeeds here, before disconnect_iterm would tear down the very
    // link that has to stay.
    if (from_atom == to_atom && from_port == to_port && from_index == to_index) return true;
    AMM_CONNECTION connection;
    if (!disconnect_iterm(from, connection)) return false;
    AMM_CONNECTION displaced;
    // Whatever drove the target slot is dropped and its record in displaced is thrown away, so
    // afterwards the target carries only the moved link.
    disconnect_iterm(to_atom->get_input_term_by_type(to_port, to_index), displaced);
    // connection still holds the source's driver from disconnect_iterm; only its destination
    // fields are rewritten, so connect_iterm rebuilds the same link at the target.
    connection.dst_atom = to_atom;
    connection.dst_port_type = to_port;
    connection.dst_port_index = to_index;
    return connect_iterm(connection);
}

bool AMM_ATOM_MOD_UTILITY::adopt_fanout(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm, bool /*reserved*/) {
    if (old_oterm == nullptr || new_oterm == nullptr) return false;
    const CDB_ATOM_NETLIST* netlist = m_env->get_design()->get_atom_netlist();
    // Both terms must belong to the design's own atom netlist, so a term from another netlist is
    // refused before any rewiring.
    if (old_oterm->get_my_node()->get_netlist() != netlist || new_oterm->get_my_node()->get_netlist() != netlist) {
        return false;
    }
    // Without this early return, the loop below would keep reconnecting the first fanout to the
    // term it already hangs on.
    if (old_oterm == new_oterm) return true;
    // Each pass moves the current first fanout. The loop ends only when old_oterm reports none
    // left, so it relies on connect() taking the term off its old driver.
    while (CDB_ATOM_ITERM* fanout = old_oterm->get_first_fanout()) {
        // Inversion is read before connect() and written back after it, so each sink keeps its
        // polarity whatever connect() does to it.
        const bool inverted = fanout->is_inverted();
        fanout->connect(new_oterm);
        fanout->set_inverted(inverted);
        record(fanout->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
    }
    record(old_oterm->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
    record(new_oterm->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
    return true;
}

bool AMM_ATOM_MOD_UTILITY::move_oterm(CDB_ATOM_NODE* from_atom, DB_OUTPUT_PORT_TYPE from_port,
                                      unsigned short from_index, CDB_ATOM_NODE* to_atom, DB_OUTPUT_PORT_TYPE to_port,
                                      unsigned short to_index) {
    if (from_atom == nullptr || to_atom == nullptr || to_atom->get_output_port_width(to_port) <= to_index) return false;
    CDB_ATOM_OTERM* from = from_atom->get_output_term_by_type(from_port, from_index);
    // A missing source term has no fanout to move, so that case also returns true without touching
    // anything.
    if (from == nullptr || (from_atom == to_atom && from_port == to_port && from_index == to_index)) return true;
    CDB_ATOM_OTERM* to = to_atom->get_output_term_by_type(to_port, to_index);
    // The target output term is created when the atom lacks it, so the sinks always have a term to
    // move onto.
    if (to == nullptr) to = to_atom->create_output_term(to_port, to_index);
    while (CDB_ATOM_ITERM* fanout = from->get_first_fanout()) {
        const bool inverted = fanout->is_inverted();
        fanout->connect(to);
        fanout->set_inverted(inverted);
        record(fanout->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
    }
    record(from_atom->get_id(), FITCC_RDB_ATOM_MODIFIED);
    record(to_atom->get_id(), FITCC_RDB_ATOM_MODIFIED);
    return true;
}
