// Records shared by the memory-interface module and the classes that work on it.
#pragma once

#include <functional>
#include <set>

#include "host/dev/dev_pad_info.h"
#include "host/mem/mem.h"

// Atoms that are copies of each other: the atom the group started from and its copies.
class FTK_DUP_ATOM_GROUP {
public:
    MEM_CLASS_NEW_DELETE(FTK_DUP_ATOM_GROUP)

    using ATOM_ID_SET = std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned>>;

    explicit FTK_DUP_ATOM_GROUP(unsigned orig_atom_id) : m_orig_atom_id(orig_atom_id) {
        m_atom_ids.insert(orig_atom_id);
    }

    size_t size() const { return m_atom_ids.size(); }
    bool is_orig(unsigned atom_id) const { return atom_id == m_orig_atom_id; }

    unsigned m_orig_atom_id;
    ATOM_ID_SET m_atom_ids;
};

// The path along which a DQS logic block's I/Os are found; the DQ grouping infers groups
// along them in this order.
enum FTK_PATH_TO_FOLLOW {
    // The DQS I/O on DQSIN, then the DQ I/Os on DQSBUS.
    FTK_PATH_DQSBUS = 0,
    // The same on N_DQSIN and N_DQSBUS.
    FTK_PATH_N_DQSBUS = 1,
    // The I/Os linked to DQSSIGS.
    FTK_PATH_DQSSIGS = 2,
    // The I/Os that the block's clock phase selects clock in the netlist.
    FTK_PATH_CLK_PHASE_SELECT = 3
};

// The first argument of the module's create_location: a location placement may share
// or not.
constexpr bool FTK_NON_MERGABLE_LOCATION = true;
constexpr bool FTK_MERGABLE_LOCATION = false;

// Pads are keyed by id so that no order ever comes from an address.
struct FTK_DEV_PAD_LESS_BY_ID {
    bool operator()(const DEV_PAD* a, const DEV_PAD* b) const { return a->get_id() < b->get_id(); }
};
