// Configuration records of the chip: each record configures one block and lists the
// atoms it configures; an atom belongs to at most one record.
#pragma once

#include <map>
#include <vector>

#include "host/mem/mem.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class U2B_CONFIG_DR_M10K;
class U2B_CONFIG_TK_LAB;

enum U2B_CONFIG_TYPE : int {
    U2B_CONFIG_TYPE_SIMPLE = 1,
    U2B_CONFIG_TYPE_LAB = 2,
    U2B_CONFIG_TYPE_LUTRAM = 5,
    U2B_CONFIG_TYPE_DR_M10K = 9,
};

using U2B_ATOM_LIST = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;

class U2B_CONFIG {
public:
    MEM_CLASS_NEW_DELETE(U2B_CONFIG)

    explicit U2B_CONFIG(U2B_CONFIG_TYPE type) : m_type(type) {}
    virtual ~U2B_CONFIG() = default;
    U2B_CONFIG(const U2B_CONFIG&) = delete;
    U2B_CONFIG& operator=(const U2B_CONFIG&) = delete;

    U2B_CONFIG_TYPE get_type() const { return m_type; }
    // The record as a LAB record; null for any other record.
    virtual U2B_CONFIG_TK_LAB* get_tk_lab_config() { return nullptr; }
    virtual const U2B_CONFIG_TK_LAB* get_tk_lab_config() const { return nullptr; }
    // The record as a block-RAM record; null for any other record.
    virtual const U2B_CONFIG_DR_M10K* get_dr_m10k_config() const { return nullptr; }
    void add_atom(CDB_ATOM_NODE* atom) { m_atoms.push_back(atom); }
    const U2B_ATOM_LIST& get_atom_list() const { return m_atoms; }
    // Appends the record's atoms to `atoms`; false, appending nothing, when the
    // record has none.
    bool collect_atoms(U2B_ATOM_LIST& atoms) const;

    // Takes each atom's pulse width and local delay-chain use into the record, which
    // configures them for the whole block.
    virtual void update_pulse_width_and_delay_chain_properties();
    int get_num_timing_updates() const { return m_num_timing_updates; }
    // The largest pulse width of the atoms; -1 when none carries one.
    int get_pulse_width() const { return m_pulse_width; }
    bool uses_local_delay_chain() const { return m_uses_local_delay_chain; }

    // Notes where each atom is placed, which translation needs; false when an atom is
    // gone. Called after the atoms are collected.
    bool update_atom_locations();
    // The placed GID of each atom as last noted, in atom order; empty before the first note.
    const std::vector<int, MEM_STL_ALLOCATOR<int>>& get_atom_locations() const { return m_atom_locations; }

protected:
    // For records that keep their own order of atoms before they are added.
    U2B_ATOM_LIST& edit_atom_list() { return m_atoms; }
    // The atom at `position` is about to leave the record (it left the netlist).
    virtual void on_atom_dropped(size_t position) { (void)position; }

private:
    friend class U2B_CONFIG_DB;
    U2B_CONFIG_TYPE m_type;
    U2B_ATOM_LIST m_atoms;
    std::vector<int, MEM_STL_ALLOCATOR<int>> m_atom_locations;
    int m_num_timing_updates = 0;
    int m_pulse_width = -1;
    bool m_uses_local_delay_chain = false;
    // The ids of m_atoms, so that atoms deleted from the netlist can be dropped.
    std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>> m_atom_ids;
};

class U2B_CONFIG_SIMPLE : public U2B_CONFIG {
public:
    MEM_CLASS_NEW_DELETE(U2B_CONFIG_SIMPLE)
    U2B_CONFIG_SIMPLE() : U2B_CONFIG(U2B_CONFIG_TYPE_SIMPLE) {}
};

class U2B_CONFIG_DB {
public:
    MEM_CLASS_NEW_DELETE(U2B_CONFIG_DB)

    U2B_CONFIG_DB() = default;
    ~U2B_CONFIG_DB();
    U2B_CONFIG_DB(const U2B_CONFIG_DB&) = delete;
    U2B_CONFIG_DB& operator=(const U2B_CONFIG_DB&) = delete;

    // Takes the record over; it configures `atoms`, which it gets when it lists none
    // of its own. An atom that has a record already, or a null atom or record, is
    // refused: the record is deleted and false returned.
    bool add_config(const U2B_ATOM_LIST& atoms, U2B_CONFIG* config);
    // Null for an atom without a record.
    U2B_CONFIG* lookup_config(const CDB_ATOM_NODE* atom) const;
    U2B_CONFIG* lookup_config(unsigned atom_id) const;
    // Drops the atoms the netlist no longer holds, and the records left without atoms.
    void synch_database_to_atom_netlist(const CDB_ATOM_NETLIST* netlist);

    size_t get_num_configs() const { return m_configs.size(); }
    // Records in the order they were added.
    const std::vector<U2B_CONFIG*, MEM_STL_ALLOCATOR<U2B_CONFIG*>>& get_configs() const { return m_configs; }
    size_t count_configs_of_type(U2B_CONFIG_TYPE type) const;

private:
    std::vector<U2B_CONFIG*, MEM_STL_ALLOCATOR<U2B_CONFIG*>> m_configs;
    std::map<unsigned, U2B_CONFIG*, std::less<unsigned>, MEM_STL_ALLOCATOR<std::pair<const unsigned, U2B_CONFIG*>>>
        m_by_atom;
};
