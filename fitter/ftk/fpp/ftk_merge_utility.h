// Merge groups decide before placement which atoms may share a location; merge logs
// observe the merges after placement.
#pragma once

#include <list>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "fitter/h/fpp_module_export.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CUT_COMPARE_ATOMS;
class FITCC_DESIGN;
class FPP_CELL;
class FPP_LOCATION;
class FTK_MODULE;
class MSG_E;

class FTK_MERGE_ATOM_GROUPS {
public:
    MEM_CLASS_NEW_DELETE(FTK_MERGE_ATOM_GROUPS)

    using GROUP = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;
    using GROUP_VECTOR = std::vector<GROUP*, MEM_STL_ALLOCATOR<GROUP*>>;

    // Atoms whose element types lie in [first, last) take part. Group numbers start at
    // `num_reserved_groups`; the smaller ones stay for the module's own use.
    FTK_MERGE_ATOM_GROUPS(const char* name, CUT_COMPARE_ATOMS* merge_legality_checker, const DEV_ELEMENT_ENUM* first,
                          const DEV_ELEMENT_ENUM* last, int num_reserved_groups);
    virtual ~FTK_MERGE_ATOM_GROUPS();
    FTK_MERGE_ATOM_GROUPS(const FTK_MERGE_ATOM_GROUPS&) = delete;
    FTK_MERGE_ATOM_GROUPS& operator=(const FTK_MERGE_ATOM_GROUPS&) = delete;

    // The first group that accepts the atom wins, so numbers depend on the order of adds.
    int add(CDB_ATOM_NODE* atom);
    void add_atoms_from_design(FITCC_DESIGN* design);
    bool is_element_type_mergeable(DEV_ELEMENT_ENUM element_type) const;
    static void find_symbol_for_group(FPP_SYMBOL* symbol, int group);
    // Nothing for an atom whose element type does not take part.
    void add_requirement(FPP_CELL* cell, CDB_ATOM_NODE* atom, const FPP_SYMBOL& requirement_type, int value) const;
    // For the cell's own atom; nothing for a cell without one.
    void add_requirement(FPP_CELL* cell, const FPP_SYMBOL& requirement_type) const;
    static MSG_E* create_error_msg(FTK_MODULE* module, FPP_CELL* cell, const FPP_REQUIREMENT& requirement, int code);
    void print_debug_msgs() const;

    // In creation order; group k has number num_reserved_groups + k.
    const GROUP_VECTOR& get_groups() const { return m_groups; }

private:
    using ATOM_GROUP_MAP = std::map<int, int, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, int>>>;
    // An atom's type and the drivers of the inputs its comparer compares, by port and index.
    using INPUT_DRIVE = std::tuple<int, unsigned short, const CDB_ATOM_OTERM*, bool>;
    using INPUT_KEY = std::pair<int, std::vector<INPUT_DRIVE, MEM_STL_ALLOCATOR<INPUT_DRIVE>>>;
    using POSITION_VECTOR = std::vector<size_t, MEM_STL_ALLOCATOR<size_t>>;
    using GROUPS_BY_INPUTS = std::map<INPUT_KEY, POSITION_VECTOR, std::less<INPUT_KEY>,
                                      MEM_STL_ALLOCATOR<std::pair<const INPUT_KEY, POSITION_VECTOR>>>;

    INPUT_KEY input_key(const CDB_ATOM_NODE* atom) const;

    const char* m_name;
    CUT_COMPARE_ATOMS* m_merge_legality_checker;
    GROUP_VECTOR m_groups;
    ATOM_GROUP_MAP m_atom_id_to_group_index_map;
    int m_num_reserved_groups;
    bool m_mergeable_element_types[DEV_ELEMENT_MAX];
    // The positions of the groups, ascending, by their first atom's key: the comparer
    // refuses atoms whose compared inputs differ, so only a group of the atom's key
    // can accept it, and asking those alone keeps the first group that accepts.
    GROUPS_BY_INPUTS m_groups_by_inputs;
};

// Told of each post-placement merge: first the cells about to merge at a location,
// then the cell that survives.
class FTK_MERGE_LOG {
public:
    MEM_CLASS_NEW_DELETE(FTK_MERGE_LOG)

    FTK_MERGE_LOG() = default;
    virtual ~FTK_MERGE_LOG() {}

    virtual void update_cells_to_merge(const FPP_LOCATION* location, const std::vector<FPP_CELL*>& cells) {
        (void)location;
        (void)cells;
    }
    virtual void update_merged_cell(const FPP_LOCATION* location, FPP_CELL* merged_cell) {
        (void)location;
        (void)merged_cell;
    }
};

// Forwards to its logs in list order; the logs are not owned.
class FTK_MERGE_LOG_GROUP : public FTK_MERGE_LOG {
public:
    MEM_CLASS_NEW_DELETE(FTK_MERGE_LOG_GROUP)

    void update_cells_to_merge(const FPP_LOCATION* location, const std::vector<FPP_CELL*>& cells) override;
    void update_merged_cell(const FPP_LOCATION* location, FPP_CELL* merged_cell) override;

    std::list<FTK_MERGE_LOG*, MEM_STL_ALLOCATOR<FTK_MERGE_LOG*>> logs;
};
