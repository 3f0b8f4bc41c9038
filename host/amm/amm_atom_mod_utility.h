// The atom-modification utility: netlist edits for one algorithm run — creating,
// duplicating, merging and deleting atoms, and moving input connections — each edit
// recorded in the run's RDB table (or reported to the environment at once).
#pragma once

#include <vector>

#include "host/cdb/cdb_atom_types.h"
#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FITCC_ENV;
class FITCC_RDB_TABLE;

// One input connection: the source output (atom, port type, bit) and the
// destination input. No source means a tie: to GND when inverted, else to VCC.
struct AMM_CONNECTION {
    CDB_ATOM_NODE* src_atom = nullptr;
    DB_OUTPUT_PORT_TYPE src_port_type = DB_MAX_OUTPUT_PORT_TYPE;
    unsigned short src_port_index = 0;
    // The removed connection's source output; a connection is made from the three
    // fields above, which callers edit to re-source it.
    CDB_ATOM_OTERM* src_oterm = nullptr;
    // The partition boundary port the removed connection crossed; BPM_OPEN (-1) for
    // none. A reconnection takes the port its new source implies.
    int boundary_port_id = -1;
    CDB_ATOM_NODE* dst_atom = nullptr;
    DB_INPUT_PORT_TYPE dst_port_type = DB_MAX_INPUT_PORT_TYPE;
    unsigned short dst_port_index = 0;
    // The input inverts its signal.
    bool inverted = false;
    // That inversion is the destination port's programmable inverter.
    bool programmable_invert = false;
    // Set by a caller whose signal's polarity relies on the inverter: a reconnection
    // onto a port that cannot invert is refused rather than losing the inversion.
    bool inversion_required = false;
};

using AMM_ATOM_VECTOR = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;

class AMM_ATOM_MOD_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(AMM_ATOM_MOD_UTILITY)

    AMM_ATOM_MOD_UTILITY(FITCC_ENV* env, int algorithm, FITCC_RDB_TABLE* table);
    AMM_ATOM_MOD_UTILITY(const AMM_ATOM_MOD_UTILITY&) = delete;
    AMM_ATOM_MOD_UTILITY& operator=(const AMM_ATOM_MOD_UTILITY&) = delete;

    int get_algorithm() const { return m_algorithm; }

    // A new atom of the compile's family and of that basic type, with the output
    // terminals of `port`, named after `related_atom` with `name_suffix` (made unique)
    // and added to the netlist. Null when the family has no such primitive or the
    // primitive lacks the port.
    CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE type, DB_OUTPUT_PORT_TYPE port, const CDB_ATOM_NODE* related_atom,
                               const char* name_suffix);

    // Disconnects a driven or tied input, its old connection (with the boundary port
    // it crossed) into `old_connection`. False for a null or unused input.
    bool disconnect_iterm(CDB_ATOM_ITERM* iterm, AMM_CONNECTION& old_connection);
    // The same without the record: an existing unused input succeeds unchanged.
    bool disconnect_iterm(CDB_ATOM_ITERM* iterm);
    // The input's connection, as disconnect_iterm would give it, without disconnecting
    // it. False for a null or unused input.
    bool get_connection(const CDB_ATOM_ITERM* iterm, AMM_CONNECTION& connection) const;
    // Makes the destination input (created when missing) a fan-out of the source
    // output (created when missing), or ties it. False when an atom lacks the port or
    // bit, the destination has no atom, or a required inversion meets a port without
    // inverter. Without `replace_existing` an input that
    // is driven or tied already keeps its connection and the call fails, so that an
    // edit that meant to free the input first cannot silently drop a signal.
    bool connect_iterm(const AMM_CONNECTION& connection, bool replace_existing = true);
    bool connect_oterm_to_iterm(CDB_ATOM_NODE* src_atom, DB_OUTPUT_PORT_TYPE src_port, unsigned short src_index,
                                CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port, unsigned short dst_index);
    // The atom's output of the port and bit, created when missing; null when the atom
    // is outside the netlist or lacks the port or bit.
    CDB_ATOM_OTERM* create_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index);
    // The driven input is driven by `new_src_oterm` instead, keeping its inversion.
    // False for a null or undriven input or an output outside the netlist.
    bool move_fanout(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* new_src_oterm);
    // Gives `atom` an input of that port and bit connected like `iterm`.
    bool copy_iterm(const CDB_ATOM_ITERM* iterm, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index);

    // One copy of each source atom (same primitive, mode, parameters and inputs),
    // named "<source>~DUP<n>", which takes over the inputs of the destination atoms
    // that the source drove. With `only_driving_dst`, a source that drives none of
    // the destination atoms is not copied. A copy's input whose original was driven by
    // another copied source reads that source's copy. The copies go to `dup_atoms` in
    // source order. False, with nothing changed, when a source is null or outside the netlist.
    bool duplicate_atoms(const AMM_ATOM_VECTOR& src_atoms, AMM_ATOM_VECTOR& dup_atoms, const AMM_ATOM_VECTOR& dst_atoms,
                         bool only_driving_dst);
    // Merges atoms of one primitive into the preferred atom (or the first): every
    // fan-out of the others moves to the survivor's output of the same port and bit,
    // and the others are deleted. False, with nothing changed, for no atom, a null
    // atom, mixed primitives or a preferred atom outside the list.
    bool merge_atoms(const AMM_ATOM_VECTOR& atoms, CDB_ATOM_NODE* preferred_atom, const void* reserved,
                     CDB_ATOM_NODE** merged_atom);
    // Deletes the atom from the netlist; its fan-outs lose their source.
    bool delete_atom(CDB_ATOM_NODE* atom);
    // Moves each driven input onto `new_src_atom`'s output of the port and bit that
    // drove it (created when missing), keeping its inversion. False, with nothing
    // changed, when an input is null or not driven, or the new source is null, outside
    // the netlist or lacks such an output.
    bool change_iterms_source(const std::vector<CDB_ATOM_ITERM*, MEM_STL_ALLOCATOR<CDB_ATOM_ITERM*>>& iterms,
                              CDB_ATOM_NODE* new_src_atom);

    // Moves the input connection of one terminal onto another input (created when
    // missing), which loses its own. False when the source input is unused or the
    // destination atom lacks the port or bit.
    bool move_iterm(CDB_ATOM_NODE* from_atom, DB_INPUT_PORT_TYPE from_port, unsigned short from_index,
                    CDB_ATOM_NODE* to_atom, DB_INPUT_PORT_TYPE to_port, unsigned short to_index);
    // Moves every fan-out of one output onto another output (created when missing).
    // False when the destination atom lacks the port or bit.
    bool move_oterm(CDB_ATOM_NODE* from_atom, DB_OUTPUT_PORT_TYPE from_port, unsigned short from_index,
                    CDB_ATOM_NODE* to_atom, DB_OUTPUT_PORT_TYPE to_port, unsigned short to_index);
    // Every fan-out of `old_oterm` is driven by `new_oterm` instead, keeping its
    // inversion; `reserved` changes nothing. False for a null output, or one whose atom is
    // outside the netlist.
    bool adopt_fanout(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm, bool reserved);

private:
    void record(unsigned atom_id, int change);
    CDB_ATOM_NODE* copy_atom(const CDB_ATOM_NODE* source, const char* suffix);

    FITCC_ENV* m_env;
    int m_algorithm;
    FITCC_RDB_TABLE* m_table;
};
