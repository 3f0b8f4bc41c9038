// Atom comparers for tests of merge groups and post-placement merging.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_compare_atoms.h"

// Refuses any set holding both of two named atoms.
class FTK_TEST_APART_CHECKER : public CUT_COMPARE_ATOMS {
public:
    FTK_TEST_APART_CHECKER(std::string first, std::string second)
        : CUT_COMPARE_ATOMS(nullptr, nullptr, nullptr, "CUT", "apart", nullptr), m_first(first), m_second(second) {}
    bool are_atoms_equivalent_custom(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR*) const override {
        std::set<std::string> names;
        for (CDB_ATOM_NODE* atom : atoms) names.insert(atom->get_string_hpath());
        return !(names.count(m_first) && names.count(m_second));
    }

private:
    std::string m_first;
    std::string m_second;
};
