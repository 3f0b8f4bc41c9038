// An atom as a message's location.
#pragma once

class CDB_ATOM_NODE;
class MSG_POST;

// Adds the atom (its id and hierarchical name) to the message's locations. With
// `unique`, an atom the message already names is not added again. A null message, a
// null atom or a suppressed (null) message changes nothing.
void cdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_NODE* atom, bool unique);
