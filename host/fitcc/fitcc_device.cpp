/*
 * Answers core placement questions about the device: the grid size, the element at a gid, the gid
 * an atom would take at a position, and the kind of each core sub-location. Atom types map to a
 * site kind through s_core_atom_types. Tiles map to a core block through s_core_blocks, and a
 * LAB's sub-locations take their kinds from s_alm_positions.
 * can_atom_type_and_mode_be_placed_at_location joins the two sides by matching site kind to
 * location type. Every query reads the die's place info through the stored device pointer.
 */
#include "host/fitcc/fitcc_device.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"

FITCC_DEVICE::FITCC_DEVICE(DEV_DEVICE* device) : m_device(device) {
    // A null device is reported as an internal error, since every query dereferences it.
    if (device == nullptr) MSG_INTERNAL_ERROR::report("device != NULL", "FITCC", __FILE__, __LINE__);
}

int FITCC_DEVICE::get_nx() const { return m_device->get_die_info()->get_dygr_die_info()->get_place_info()->get_nx(); }

int FITCC_DEVICE::get_ny() const { return m_device->get_die_info()->get_dygr_die_info()->get_place_info()->get_ny(); }

DEV_ELEMENT_ENUM FITCC_DEVICE::get_element_enum(DEV_GLOBAL_ID gid) const {
    return m_device->get_die_info()->get_dygr_die_info()->get_element_enum(gid);
}

DEV_GLOBAL_ID FITCC_DEVICE::get_gid_for_atom(const CDB_ATOM_NODE* atom, int x, int y, int sub_location) const {
    return fitcc_gid_for_atom(m_device, atom, x, y, sub_location);
}

DEV_GLOBAL_ID fitcc_gid_for_atom(const DEV_DEVICE* device, const CDB_ATOM_NODE* atom, int x, int y, int sub_location) {
    // An atom without an element kind has no gid anywhere.
    if (atom == nullptr || atom->get_dev_element_enum() == DEV_ELEMENT_INVALID) return DEV_ILLEGAL_GLOBAL_ID;
    // An atom of a LAB sits on one of its cells.
    const DEV_ELEMENT_ENUM element =
        atom->get_dev_element_enum() == DEV_ELEMENT_LAB ? DEV_ELEMENT_LAB_CELL : atom->get_dev_element_enum();
    const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
    const DEV_GLOBAL_ID gid = place_info->get_global_id(element, x, y, sub_location);
    // A direct hit for the atom's own element wins when the position has one.
    if (gid != DEV_ILLEGAL_GLOBAL_ID) return gid;
    // Else the block there that also serves as the atom's element (a register packed
    // into an I/O path's multi-purpose register).
    const DEV_GLOBAL_ID other = place_info->get_global_id(DEV_ELEMENT_INVALID, x, y, sub_location);
    const DEV_ELEMENT_DESC* desc = other == DEV_ILLEGAL_GLOBAL_ID ? nullptr : device->get_die_info()->get_element_desc(other);
    // A description that lacks the also-serves-as flag, or has it false, cannot host another kind.
    if (desc == nullptr || !desc->is_valid_bool_enum(DEV_ELEMENT_DESC_BOOL_ALSO_SERVES_AS) ||
        !desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_ALSO_SERVES_AS))
        return DEV_ILLEGAL_GLOBAL_ID;
    // Each row names an element by its first entry; a row that starts with the atom's element
    // (after the LAB-to-cell swap) accepts the atom, and empty rows are skipped.
    for (const DEV_INT_VECTOR& row : desc->get_2d_int_data(DEV_ELEMENT_DESC_2D_INT_ALSO_SERVES_AS))
        if (!row.empty() && row.front() == element) return other;
    return DEV_ILLEGAL_GLOBAL_ID;
}

namespace {

struct FITCC_CORE_ATOM_TYPE {
    CDB_ATOM_TYPE m_type;
    FITCC_CORE_SITE_KIND m_kind;
};

// Registers are listed as register positions; their mode may move them (below).
constexpr FITCC_CORE_ATOM_TYPE s_core_atom_types[] = {
    {CDB_ATOM_TORVIK_LCELL_COMB_ENUM, FITCC_CORE_SITE_LOGIC}, {CDB_ATOM_DRALEN_LCELL_COMB_ENUM, FITCC_CORE_SITE_LOGIC},
    {CDB_ATOM_TORVIK_FF_ENUM, FITCC_CORE_SITE_REGISTER},      {CDB_ATOM_DRALEN_FF_ENUM, FITCC_CORE_SITE_REGISTER},
    {CDB_ATOM_TORVIK_MLAB_CELL_ENUM, FITCC_CORE_SITE_LUTRAM}, {CDB_ATOM_DRALEN_MLAB_CELL_ENUM, FITCC_CORE_SITE_LUTRAM},
    {CDB_ATOM_TORVIK_RAM_BLOCK_ENUM, FITCC_CORE_SITE_M10K},   {CDB_ATOM_DRALEN_RAM_BLOCK_ENUM, FITCC_CORE_SITE_M10K},
    {CDB_ATOM_TORVIK_MAC_ENUM, FITCC_CORE_SITE_DSP},          {CDB_ATOM_DRALEN_MAC_ENUM, FITCC_CORE_SITE_DSP},
    {CDB_ATOM_MAC_OUT_ENUM, FITCC_CORE_SITE_DSP},
};

// The kind of each sub-location of an ALM, by its position in the ALM.
constexpr FITCC_PHYSICAL_LOCATION_TYPE s_alm_positions[FITCC_ALM_NUM_SUB_LOCATIONS] = {
    FITCC_PHYSICAL_LOCATION_LAB_LOGIC, FITCC_PHYSICAL_LOCATION_LAB_REGISTER, FITCC_PHYSICAL_LOCATION_LAB_REGISTER,
    FITCC_PHYSICAL_LOCATION_LAB_LOGIC, FITCC_PHYSICAL_LOCATION_NONE,         FITCC_PHYSICAL_LOCATION_NONE,
};

// The blocks that hold core atoms, and the kind of their single sub-location (a LAB's
// sub-locations come from s_alm_positions).
struct FITCC_CORE_BLOCK {
    DEV_ELEMENT_ENUM m_element;
    FITCC_PHYSICAL_LOCATION_TYPE m_type;
};

constexpr FITCC_CORE_BLOCK s_core_blocks[] = {
    {DEV_ELEMENT_LAB, FITCC_PHYSICAL_LOCATION_LAB_LOGIC},
    {DEV_ELEMENT_M10K, FITCC_PHYSICAL_LOCATION_M10K},
    {DEV_ELEMENT_DSP, FITCC_PHYSICAL_LOCATION_DSP},
};

// The core block of the tile, null when it has none or it is disabled.
const DYGR_PLACE_BLOCK* core_block_at(const DEV_DEVICE* device, int x, int y, const FITCC_CORE_BLOCK** kind) {
    const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
    // Kinds are tried in table order at sub-location 0, and the first enabled block wins; a
    // disabled block counts as absent, so a tile whose only core block is disabled has none.
    for (const FITCC_CORE_BLOCK& core_block : s_core_blocks) {
        const DYGR_PLACE_BLOCK* block =
            place_info->get_place_block(place_info->get_global_id(core_block.m_element, x, y, 0));
        if (block == nullptr || !block->is_enabled()) continue;
        *kind = &core_block;
        return block;
    }
    return nullptr;
}

}  // namespace

FITCC_CORE_SITE_KIND FITCC_DEVICE::get_core_site_kind(CDB_ATOM_TYPE type, DEV_PHYS_IMPL_ENUM mode) {
    for (const FITCC_CORE_ATOM_TYPE& core_type : s_core_atom_types) {
        if (core_type.m_type != type) continue;
        // Non-register types take their kind whatever their mode.
        if (core_type.m_kind != FITCC_CORE_SITE_REGISTER) return core_type.m_kind;
        // A register in LAB mode keeps a register position and one in LUT-register mode goes to a
        // logic position; any other mode gets no core site, so FITCC_DESIGN checks its assignment
        // as it checks a periphery atom's.
        if (mode == DEV_PHYS_IMPL_LAB) return FITCC_CORE_SITE_REGISTER;
        if (mode == CDB_FF_MODE_LUT_REGISTER) return FITCC_CORE_SITE_LOGIC;
        return FITCC_CORE_SITE_NONE;
    }
    // A type absent from the table has no core site.
    return FITCC_CORE_SITE_NONE;
}

int FITCC_DEVICE::get_num_sub_locations(int x, int y) const {
    const FITCC_CORE_BLOCK* kind = nullptr;
    const DYGR_PLACE_BLOCK* block = core_block_at(m_device, x, y, &kind);
    if (block == nullptr) return 0;
    // A LAB has FITCC_LAB_NUM_SUB_LOCATIONS positions and an M10K or DSP block has one; a tile
    // without an enabled core block has zero, which puts every sub-location out of range below.
    return kind->m_element == DEV_ELEMENT_LAB ? FITCC_LAB_NUM_SUB_LOCATIONS : 1;
}

FITCC_PHYSICAL_LOCATION_TYPE FITCC_DEVICE::get_physical_location_type(int x, int y, int sub_location) const {
    // The range check comes first, so `kind` is always set where it is read below; a tile without
    // a block gives 0 sub-locations and returns NONE here.
    if (sub_location < 0 || sub_location >= get_num_sub_locations(x, y)) return FITCC_PHYSICAL_LOCATION_NONE;
    const FITCC_CORE_BLOCK* kind = nullptr;
    const DYGR_PLACE_BLOCK* block = core_block_at(m_device, x, y, &kind);
    if (kind->m_element != DEV_ELEMENT_LAB) return kind->m_type;
    // Positions repeat in each ALM; with N = FITCC_ALM_NUM_SUB_LOCATIONS, sub-location N is
    // position 0 (logic) and sub-location N + 1 is position 1 (a register).
    const FITCC_PHYSICAL_LOCATION_TYPE type = s_alm_positions[sub_location % FITCC_ALM_NUM_SUB_LOCATIONS];
    const bool memory_lab = block->get_phys_impl_info() != nullptr &&
                            block->get_phys_impl_info()->get_phys_impl() == DEV_PHYS_IMPL_MLAB;
    // Only logic positions change in a memory LAB; register positions stay LAB registers.
    return type == FITCC_PHYSICAL_LOCATION_LAB_LOGIC && memory_lab ? FITCC_PHYSICAL_LOCATION_MLAB_LOGIC : type;
}

bool FITCC_DEVICE::can_atom_type_and_mode_be_placed_at_location(CDB_ATOM_TYPE type, DEV_PHYS_IMPL_ENUM mode, int x,
                                                                int y, int sub_location) const {
    const FITCC_PHYSICAL_LOCATION_TYPE location = get_physical_location_type(x, y, sub_location);
    // Each site kind accepts only matching location types: a logic atom fits LAB or MLAB logic,
    // while a LUTRAM atom needs MLAB logic. NONE, or an out-of-range position, yields false.
    switch (get_core_site_kind(type, mode)) {
        case FITCC_CORE_SITE_LOGIC:
            return location == FITCC_PHYSICAL_LOCATION_LAB_LOGIC || location == FITCC_PHYSICAL_LOCATION_MLAB_LOGIC;
        case FITCC_CORE_SITE_REGISTER:
            return location == FITCC_PHYSICAL_LOCATION_LAB_REGISTER;
        case FITCC_CORE_SITE_LUTRAM:
            return location == FITCC_PHYSICAL_LOCATION_MLAB_LOGIC;
        case FITCC_CORE_SITE_M10K:
            return location == FITCC_PHYSICAL_LOCATION_M10K;
        case FITCC_CORE_SITE_DSP:
            return location == FITCC_PHYSICAL_LOCATION_DSP;
        case FITCC_CORE_SITE_NONE:
            break;
    }
    return false;
}
