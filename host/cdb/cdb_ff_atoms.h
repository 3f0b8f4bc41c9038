// The register atoms of the two family groups: Torvik's, and the one Dralen and Mirtel
// share. Each group tells one listener, installed by the family back end, whenever a
// register's location is set, so that the register's mode follows its location.
#pragma once

#include "host/cdb/cdb_atom_node.h"

using CDB_LOCATION_LISTENER = void (*)(CDB_ATOM_NODE* atom);

// A register that tells its family group's listener; `listener` is the group's slot.
class CDB_LISTENED_FF : public CDB_ATOM_NODE {
protected:
    CDB_LISTENED_FF(CDB_WYSIWYG_TYPE type, bool create_terminals, const CDB_LOCATION_LISTENER* listener)
        : CDB_ATOM_NODE(type, create_terminals), m_listener(listener) {}
    void location_set() override;

private:
    const CDB_LOCATION_LISTENER* m_listener;
};

class CDB_ATOM_TORVIK_FF : public CDB_LISTENED_FF {
public:
    MEM_CLASS_NEW_DELETE(CDB_ATOM_TORVIK_FF)
    // See CDB_ATOM_NODE for `create_terminals`.
    explicit CDB_ATOM_TORVIK_FF(bool create_terminals);

    // Null removes the listener.
    static void set_location_listener(CDB_LOCATION_LISTENER listener);
    static CDB_LOCATION_LISTENER get_location_listener();
};

class CDB_ATOM_DRALEN_FF : public CDB_LISTENED_FF {
public:
    MEM_CLASS_NEW_DELETE(CDB_ATOM_DRALEN_FF)
    explicit CDB_ATOM_DRALEN_FF(bool create_terminals);

    static void set_location_listener(CDB_LOCATION_LISTENER listener);
    static CDB_LOCATION_LISTENER get_location_listener();
};
