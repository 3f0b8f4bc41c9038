// The user's DQ_GROUP assignments as the DQ grouping reads them: one record per
// assignment, and per I/O cluster the assignments that touch it.
#pragma once

#include <functional>
#include <set>

#include "host/acf/acf_variables.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class FITCC_MSGR;
class FPP_CELL;
class FTK_MODULE_MINT;
class MSG_I;
class MSG_POST;

// One assignment from a group-leader pin to a member pin; the value is the group's
// DQS network width.
class FTK_DQS_ASSIGNMENT {
public:
    MEM_CLASS_NEW_DELETE(FTK_DQS_ASSIGNMENT)

    FTK_DQS_ASSIGNMENT(FTK_MODULE_MINT& mint, ACF_VARIABLE_TYPE_ENUM type, CDB_ATOM_NODE* from_atom,
                       CDB_ATOM_NODE* to_atom, int value);
    ~FTK_DQS_ASSIGNMENT() = default;
    FTK_DQS_ASSIGNMENT(const FTK_DQS_ASSIGNMENT&) = delete;
    FTK_DQS_ASSIGNMENT& operator=(const FTK_DQS_ASSIGNMENT&) = delete;

    // The I/O cluster of each end; null when the end's atom lies in none.
    FPP_CELL* get_from_cell() const;
    FPP_CELL* get_to_cell() const;
    // A new message describing the assignment, both ends as its locations.
    MSG_I* get_info_msg(FITCC_MSGR& msgr) const;
    // False for an end outside every I/O cluster or a value that is no network width;
    // the description with one sub-message per fault is then written to `out`.
    bool check_legality(FITCC_MSGR& msgr, MSG_POST** out);

    ACF_VARIABLE_TYPE_ENUM get_type() const { return m_assignment_type; }
    int get_value() const { return m_value; }
    // Orders the sets of assignments: by creation, so that sub-messages come in a fixed order.
    unsigned get_creation_number() const { return m_creation_number; }

private:
    FTK_MODULE_MINT& m_mint;
    ACF_VARIABLE_TYPE_ENUM m_assignment_type;
    CDB_ATOM_NODE* m_from_atom;
    CDB_ATOM_NODE* m_to_atom;
    int m_value;
    unsigned m_creation_number;
};

struct FTK_DQS_ASSIGNMENT_LESS_BY_CREATION {
    bool operator()(const FTK_DQS_ASSIGNMENT* a, const FTK_DQS_ASSIGNMENT* b) const {
        return a->get_creation_number() < b->get_creation_number();
    }
};

using FTK_DQS_ASSIGNMENT_SET =
    std::set<FTK_DQS_ASSIGNMENT*, FTK_DQS_ASSIGNMENT_LESS_BY_CREATION, MEM_STL_ALLOCATOR<FTK_DQS_ASSIGNMENT*>>;

// The assignments with one I/O cluster at either end, and the leader of its group.
class FTK_IO_ASSIGNMENT_GROUP {
public:
    MEM_CLASS_NEW_DELETE(FTK_IO_ASSIGNMENT_GROUP)

    FTK_IO_ASSIGNMENT_GROUP(FTK_MODULE_MINT& mint, FPP_CELL* io_cluster);
    ~FTK_IO_ASSIGNMENT_GROUP() = default;
    FTK_IO_ASSIGNMENT_GROUP(const FTK_IO_ASSIGNMENT_GROUP&) = delete;
    FTK_IO_ASSIGNMENT_GROUP& operator=(const FTK_IO_ASSIGNMENT_GROUP&) = delete;

    // Held by pointer; a second insertion changes nothing.
    void insert_dqs_assignment(FTK_DQS_ASSIGNMENT* assignment);
    // Sets the leader, the source cluster of the assignments; false when they come from
    // more than one, with the report of the cluster written to `out`.
    bool process_assignments(FITCC_MSGR& msgr, MSG_POST** out);

    FTK_MODULE_MINT& m_mint;
    FPP_CELL* m_io_cluster;
    FPP_CELL* m_dq_group_leader_io_cluster;
    FTK_DQS_ASSIGNMENT_SET m_assignments;
};
