// The compile's view of the design: atoms by id, their names and location
// constraints, netlist edits, and a cookie that moves on with every edit. The user's
// location assignments become constraints of source FMAIN_USER_ASSIGNMENT_SOURCE
// when the design view is built.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>

#include "host/cdb/cdb_port_types.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class DESIGN;
class DEV_DEVICE;
class FITCC_ENV;
class FITCC_LCELL_ATOM_UTIL;
class HDB_INSTANCE_NAME;

class FITCC_DESIGN {
public:
    MEM_CLASS_NEW_DELETE(FITCC_DESIGN)

    // An assignment whose atom or location is unknown is posted as a warning and
    // left out.
    FITCC_DESIGN(FITCC_ENV* env, DESIGN* design, const DEV_DEVICE* device);
    FITCC_DESIGN(const FITCC_DESIGN&) = delete;
    FITCC_DESIGN& operator=(const FITCC_DESIGN&) = delete;

    FITCC_ENV* get_env() const { return m_env; }
    DESIGN* get_design_data() const { return m_design; }
    CDB_ATOM_NETLIST* get_atom_netlist() const;

    // Null for an id without an atom.
    CDB_ATOM_NODE* get_cdb_atom_node(int atom_id) const;
    CDB_ATOM_NODE* get_atom(int atom_id) const { return get_cdb_atom_node(atom_id); }
    // The largest id given so far; -1 before the first atom.
    int get_max_atom_id() const;
    int get_num_atoms() const;
    // "" for an id without an atom or without a name.
    const char* get_atom_name(int atom_id) const;
    HDB_INSTANCE_NAME* get_hdb_instance_name(int atom_id) const;

    // An empty constraint for an atom without one.
    const FMAIN_LOCATION_CONSTRAINT& get_atom_location_constraint(int atom_id) const;
    // The atom's constraint from every source, the user's before the fit and the
    // fitter's placement after it; false, with `constraint` emptied, when it has none.
    bool get_pre_or_post_fit_location_constraint(int atom_id, FMAIN_LOCATION_CONSTRAINT& constraint) const;
    // The parts of `constraint` become the atom's parts of `source`.
    void add_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint,
                                      const FMAIN_CONSTRAINT_SOURCE& source);
    // False when the atom's locked part in force, of a source other than `source`, shares
    // no point with the locked part of `constraint`; `reason` (may be null) then says why.
    bool may_add_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint,
                                          const FMAIN_CONSTRAINT_SOURCE& source, std::string* reason) const;
    void remove_atom_location_constraint(int atom_id, const FMAIN_CONSTRAINT_SOURCE& source);
    // Puts `constraint` in place of all the atom's parts, whatever their sources.
    void replace_this_atoms_constraints_in_a_dangerous_manner(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint);
    using ATOM_ID_SET = std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>>;
    // The atoms whose user location assignment names exactly that position, in id
    // order; kept with every constraint edit, so finding the pin the user put on a pad
    // walks no netlist.
    const ATOM_ID_SET& get_atoms_with_user_location_at(int x, int y, int sub_location) const;

    // The current netlist as an ATM text file of that name (made safe) in the dump
    // folder: a header line, then the netlist with its terminals. False when it
    // cannot be written.
    bool dump_current_atom_netlist_to_atm_file(const std::string& file_name) const;

    // Moves on with every netlist edit.
    unsigned long long get_cookie() const { return m_cookie; }
    void bump_cookie() { ++m_cookie; }
    // Swaps what drives two input ports of the atom, keeping its function.
    void swap_iterms_connected_to_ports(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port1, DB_INPUT_PORT_TYPE port2);

    // Adds a new atom to the netlist and returns its id; a named atom keeps its name.
    unsigned insert_atom(CDB_ATOM_NODE* atom, bool notify);
    // Deletes an atom of the netlist with its constraints.
    void delete_atom(CDB_ATOM_NODE* atom);
    // A name under `parent`'s path with `suffix`, made unique by "~%d" when taken.
    HDB_INSTANCE_NAME* create_unique_synthesized_name(const HDB_INSTANCE_NAME* parent, const char* suffix, bool notify);
    void disconnect_iterm(CDB_ATOM_ITERM* iterm);
    void insert_fanout(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* source);
    // Disconnects `iterm` when `oterm` drives it; false otherwise.
    bool break_connection_between_iterm_and_oterm(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm);
    // A number of its own for every output terminal of the design, given from 0 in the
    // order they are first asked for and kept for the compile (an atom, port and bit
    // keep theirs when the terminal is deleted and made again); -1 for a terminal of no
    // atom in the design.
    int get_unique_pin_id(const CDB_ATOM_OTERM* oterm);

    void set_lcell_atom_util(FITCC_LCELL_ATOM_UTIL* util) { m_lcell_atom_util = util; }
    FITCC_LCELL_ATOM_UTIL* get_lcell_atom_util() const { return m_lcell_atom_util; }

private:
    void load_location_assignments(const DEV_DEVICE* device);
    // Files the atom under the position its constraint now gives, after every edit.
    void constraint_changed(int atom_id);
    // Tells the periphery placer that its design no longer covers the netlist.
    void netlist_changed() const;

    FITCC_ENV* m_env;
    DESIGN* m_design;
    unsigned long long m_cookie = 1;
    FITCC_LCELL_ATOM_UTIL* m_lcell_atom_util = nullptr;
    std::map<std::pair<unsigned, std::pair<int, unsigned short>>, int> m_unique_pin_ids;
    std::map<int, FMAIN_LOCATION_CONSTRAINT, std::less<int>,
             MEM_STL_ALLOCATOR<std::pair<const int, FMAIN_LOCATION_CONSTRAINT>>>
        m_constraints;
    using POSITION = std::array<int, 3>;
    std::map<POSITION, ATOM_ID_SET, std::less<POSITION>, MEM_STL_ALLOCATOR<std::pair<const POSITION, ATOM_ID_SET>>>
        m_user_position_atoms;
    std::map<int, POSITION, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, POSITION>>> m_user_position_of_atom;
};
