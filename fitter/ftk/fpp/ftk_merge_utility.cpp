/*
 * Sorts atoms into merge groups and ties placement to them. FTK_MERGE_ATOM_GROUPS marks the
 * element types it handles, and add puts each atom into the first existing group the legality
 * checker still finds equivalent, or into a new group. Group numbers start at num_reserved_groups
 * and are kept by atom id. add_requirement turns that number into a requirement on the atom's
 * cell, so atoms must be added first. FTK_MERGE_LOG_GROUP passes each merge notification on to all
 * its logs.
 */
#include "fitter/ftk/fpp/ftk_merge_utility.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cut/cut_compare_atoms.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/gen/gen.h"
#include "host/msg/msg.h"

FTK_MERGE_ATOM_GROUPS::FTK_MERGE_ATOM_GROUPS(const char* name, CUT_COMPARE_ATOMS* merge_legality_checker,
                                             const DEV_ELEMENT_ENUM* first, const DEV_ELEMENT_ENUM* last,
                                             int num_reserved_groups)
    : m_name(name), m_merge_legality_checker(merge_legality_checker), m_num_reserved_groups(num_reserved_groups) {
    FTK_IE_UNLESS(name != NULL && merge_legality_checker != NULL);
    // Every type starts unmergeable; only those in [first, last) are switched on, and a value
    // outside the enum range is an internal error.
    for (bool& mergeable : m_mergeable_element_types) mergeable = false;
    for (const DEV_ELEMENT_ENUM* it = first; it != last; ++it) {
        const DEV_ELEMENT_ENUM element_type = *it;
        FTK_IE_UNLESS(element_type >= 0 && element_type < DEV_ELEMENT_MAX);
        m_mergeable_element_types[element_type] = true;
    }
}

FTK_MERGE_ATOM_GROUPS::~FTK_MERGE_ATOM_GROUPS() {
    for (GROUP* group : m_groups) delete group;
}

FTK_MERGE_ATOM_GROUPS::INPUT_KEY FTK_MERGE_ATOM_GROUPS::input_key(const CDB_ATOM_NODE* atom) const {
    // As the comparer reads them: a later term of one port and index replaces an earlier.
    const CDB_ATOM_TYPE type = atom->get_atom_type();
    // Keyed by (port, literal index), so the key lists inputs in port-then-index order whatever
    // the order of the atom's terms.
    std::map<std::pair<int, unsigned short>, std::pair<const CDB_ATOM_OTERM*, bool>> drives;
    for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        // Only ports the comparer checks for merging, and only connected ones, count; each keeps
        // its driving terminal and inversion.
        if (!m_merge_legality_checker->is_valid_for_compare(type, iterm->get_port_type(), iterm->get_literal_index(),
                                                            CUT_COMPARE_CHECK_MERGE))
            continue;
        if (!iterm->is_marked_connected()) continue;
        drives[std::make_pair(static_cast<int>(iterm->get_port_type()), iterm->get_literal_index())] =
            std::make_pair(iterm->get_source(), iterm->is_inverted());
    }
    INPUT_KEY key;
    key.first = static_cast<int>(type);
    key.second.reserve(drives.size());
    for (const auto& drive : drives)
        key.second.emplace_back(drive.first.first, drive.first.second, drive.second.first, drive.second.second);
    return key;
}

int FTK_MERGE_ATOM_GROUPS::add(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    int group_index = -1;
    // Positions of the groups first created for an atom with this key; operator[] starts an empty
    // list for a new key, and a new group's position is appended below.
    POSITION_VECTOR& positions = m_groups_by_inputs[input_key(atom)];
    // The host's comparers tell on the CUT debug area why they refuse atoms: while it
    // is on, every group is asked, so that each refusal is still printed.
    const bool ask_every_group = MSG_D::debug_messages_enabled("CUT", 0);
    const size_t num_candidates = ask_every_group ? m_groups.size() : positions.size();
    for (size_t i = 0; i < num_candidates && group_index < 0; ++i) {
        const size_t position = ask_every_group ? i : positions[i];
        GROUP* group = m_groups[position];
        FTK_IE_UNLESS(!(group->empty()));
        CDB_ATOM_NODE* prev_atom = group->front();
        FTK_IE_UNLESS(prev_atom != NULL);
        if (prev_atom->get_atom_type() != atom->get_atom_type()) continue;
        // The atom is appended and the whole group is checked, then popped if refused, so a group
        // only holds atoms the checker accepted together; the first group that takes it wins.
        group->push_back(atom);
        const std::vector<CDB_ATOM_NODE*> candidates(group->begin(), group->end());
        if (m_merge_legality_checker->are_atoms_equivalent(candidates, CUT_COMPARE_CHECK_MERGE, nullptr))
            group_index = m_num_reserved_groups + static_cast<int>(position);
        else
            group->pop_back();
    }
    if (group_index < 0) {
        GROUP* group = new GROUP(1, atom);
        m_groups.push_back(group);
        positions.push_back(m_groups.size() - 1);
        // Example: with 2 reserved groups and 3 groups before, the new group sits at position 3
        // and gets index 5, as does any later atom that joins it.
        group_index = m_num_reserved_groups + static_cast<int>(m_groups.size()) - 1;
    }
    FTK_IE_UNLESS(group_index >= m_num_reserved_groups);
    m_atom_id_to_group_index_map.insert(std::make_pair(static_cast<int>(atom->get_id()), group_index));
    return group_index;
}

void FTK_MERGE_ATOM_GROUPS::add_atoms_from_design(FITCC_DESIGN* design) {
    FTK_IE_UNLESS(design != NULL);
    const int max_atom_id = design->get_max_atom_id();
    // Ids run from 0 to the maximum inclusive, ids without an atom are skipped, and ascending
    // order makes group numbers follow atom ids.
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(atom_id);
        if (atom && is_element_type_mergeable(atom->get_dev_element_enum())) add(atom);
    }
}

bool FTK_MERGE_ATOM_GROUPS::is_element_type_mergeable(DEV_ELEMENT_ENUM element_type) const {
    // The unsigned cast turns a negative value into a large one, so any out-of-range type answers
    // false instead of indexing the array.
    if (static_cast<unsigned>(element_type) >= static_cast<unsigned>(DEV_ELEMENT_MAX)) return false;
    return m_mergeable_element_types[element_type];
}

void FTK_MERGE_ATOM_GROUPS::find_symbol_for_group(FPP_SYMBOL* symbol, int group) {
    FTK_IE_UNLESS(symbol != NULL);
    // The symbol is named by the index in decimal (group 5 gives "5") and created with the index
    // as its value on first use, so one group always maps to one symbol.
    const std::string text = gen_itoa(group);
    *symbol = FPP_SYMBOL::lookup(text);
    if (*symbol == FPP_NULL) *symbol = FPP_SYMBOL::create(text, group);
}

void FTK_MERGE_ATOM_GROUPS::add_requirement(FPP_CELL* cell, CDB_ATOM_NODE* atom, const FPP_SYMBOL& requirement_type,
                                            int value) const {
    FTK_IE_UNLESS(atom != NULL);
    // Atoms of unhandled types get no requirement, while a handled atom that was never added is an
    // internal error.
    if (!is_element_type_mergeable(atom->get_dev_element_enum())) return;
    const auto find_result = m_atom_id_to_group_index_map.find(static_cast<int>(atom->get_id()));
    FTK_IE_UNLESS(find_result != m_atom_id_to_group_index_map.end());
    FPP_SYMBOL group_symbol;
    find_symbol_for_group(&group_symbol, find_result->second);
    cell->add_requirement(FPP_REQUIREMENT(requirement_type, group_symbol, 1, value));
}

void FTK_MERGE_ATOM_GROUPS::add_requirement(FPP_CELL* cell, const FPP_SYMBOL& requirement_type) const {
    CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
    // A cell without an atom gets no requirement; otherwise the value is 0.
    if (atom) add_requirement(cell, atom, requirement_type, 0);
}

MSG_E* FTK_MERGE_ATOM_GROUPS::create_error_msg(FTK_MODULE* module, FPP_CELL* cell, const FPP_REQUIREMENT& requirement,
                                               int code) {
    (void)requirement;
    (void)code;
    FTK_IE_UNLESS(module != NULL && cell != NULL);
    std::string location_kind;
    // The message names the kind of location the cell needed, in the wording the module's
    // user_type_description gives.
    module->user_type_description(cell->type(), location_kind);
    return MSG_FTK::E::FTK_CANNOT_MERGE_ATOMS(location_kind.c_str());
}

void FTK_MERGE_ATOM_GROUPS::print_debug_msgs() const {
    for (size_t position = 0; position < m_groups.size(); ++position) {
        ftk_msg_debug("%s merge group %d:", m_name, m_num_reserved_groups + static_cast<int>(position));
        for (const CDB_ATOM_NODE* atom : *m_groups[position])
            ftk_msg_debug("  atom id %d name %s", static_cast<int>(atom->get_id()), atom->get_string_hpath());
    }
}

void FTK_MERGE_LOG_GROUP::update_cells_to_merge(const FPP_LOCATION* location, const std::vector<FPP_CELL*>& cells) {
    // Each log sees the notification in list order.
    for (FTK_MERGE_LOG* log : logs) log->update_cells_to_merge(location, cells);
}

void FTK_MERGE_LOG_GROUP::update_merged_cell(const FPP_LOCATION* location, FPP_CELL* merged_cell) {
    for (FTK_MERGE_LOG* log : logs) log->update_merged_cell(location, merged_cell);
}
