// The working placement of a compile: where each atom sits (x, y, sub-location), as
// the exact locked constraints of one constraint source say, and which atom sits at a
// position. The core placer leaves its placement as constraints of the fitter's
// placement source, so the placement in force after fitting is the post-fitter one.
#pragma once

#include <map>
#include <tuple>

#include "host/dev/dev_enums.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/mem/mem.h"

class FITCC_ENV;

struct FITCC_ATOM_LOCATION {
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    int x = -1;
    int y = -1;
    int sub_location = -1;
};

class FITCC_WORKING_PLACEMENT {
public:
    MEM_CLASS_NEW_DELETE(FITCC_WORKING_PLACEMENT)

    // Empty until loaded.
    FITCC_WORKING_PLACEMENT(FITCC_ENV* env, const FMAIN_CONSTRAINT_SOURCE& source);
    FITCC_WORKING_PLACEMENT(const FITCC_WORKING_PLACEMENT&) = delete;
    FITCC_WORKING_PLACEMENT& operator=(const FITCC_WORKING_PLACEMENT&) = delete;

    // Reads the placement afresh: every atom of the design whose constraint has an exact
    // locked part under the source.
    void load_post_fitter_placement();

    // The atom at the position; -1 when none. Where atoms of several elements share a
    // position (the blocks of an I/O), the one of lowest id.
    int get_atom_at_loc(int x, int y, int sub_location) const;
    // False, leaving `location` alone, for an atom without a placement.
    bool get_atom_location(int atom_id, FITCC_ATOM_LOCATION& location) const;
    size_t get_num_placed_atoms() const { return m_locations.size(); }

private:
    using POSITION = std::tuple<int, int, int>;

    FITCC_ENV* m_env;
    FMAIN_CONSTRAINT_SOURCE m_source;
    std::map<int, FITCC_ATOM_LOCATION, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, FITCC_ATOM_LOCATION>>>
        m_locations;
    std::map<POSITION, int, std::less<POSITION>, MEM_STL_ALLOCATOR<std::pair<const POSITION, int>>> m_atoms;
};
