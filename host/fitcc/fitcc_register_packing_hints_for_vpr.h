// Register packings the pre-fit packer recommends to the core placer: pairs of a
// register and the logic cell it should share a location with.
#pragma once

#include <utility>
#include <vector>

#include "host/mem/mem.h"

class FITCC_REGISTER_PACKING_HINTS_FOR_VPR {
public:
    MEM_CLASS_NEW_DELETE(FITCC_REGISTER_PACKING_HINTS_FOR_VPR)
    using HINT = std::pair<unsigned, unsigned>;

    void add_hint(unsigned ff_atom_id, unsigned lcell_atom_id) { m_hints.emplace_back(ff_atom_id, lcell_atom_id); }
    const std::vector<HINT, MEM_STL_ALLOCATOR<HINT>>& get_hints() const { return m_hints; }
    size_t get_num_hints() const { return m_hints.size(); }

private:
    std::vector<HINT, MEM_STL_ALLOCATOR<HINT>> m_hints;
};
