/*
 * Appends an atom's id and hierarchical name to a message's locations, optionally skipping an atom
 * whose id the message already lists.
 */
#include "host/cdb/cdb_msg_location.h"

#include <algorithm>

#include "host/cdb/cdb_atom_node.h"
#include "host/msg/msg.h"

void cdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_NODE* atom, bool unique) {
    if (msg == nullptr || atom == nullptr || msg->is_null()) return;
    const std::vector<unsigned>& ids = msg->atom_ids();
    if (unique && std::find(ids.begin(), ids.end(), atom->get_id()) != ids.end()) return;
    msg->add_atom_location(atom->get_id(), atom->get_string_hpath());
}
