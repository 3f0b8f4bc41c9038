/*
 * Builds and queries the die's placement grid. add_block checks a new block, gives it the next
 * GID, and enters it into every index at once: the deque by GID, the per-type lists, the per-(x,
 * y) lists, both position maps and the hierarchy. Each lookup then reads one of these indexes. The
 * position maps store only GIDs and read keys back through position_of and any_type_position_of,
 * so the block read back must match the key inserted. The place information owns the hierarchy,
 * the clock regions and the block types.
 */
#include "host/dygr/dygr_place_info.h"

// One list per element value below DEV_ELEMENT_MAX, so a type indexes its list directly.
DYGR_PLACE_INFO::DYGR_PLACE_INFO(int nx, int ny) : m_nx(nx), m_ny(ny), m_blocks_by_element(DEV_ELEMENT_MAX) {
    DEV_IE_UNLESS(nx > 0 && ny > 0);
    m_hierarchy = new DYGR_PLACE_BLOCK_HIERARCHY_INFO(this);
    m_clock_regions = new DYGR_CLOCK_REGION_INFO();
}

DYGR_PLACE_INFO::~DYGR_PLACE_INFO() {
    delete m_clock_regions;
    delete m_hierarchy;
    for (auto& entry : m_block_types) delete entry.second;
}

int DYGR_PLACE_INFO::get_num_element(DEV_ELEMENT_ENUM element) const {
    // Invalid or out-of-range types have no list and count 0, which also guards the indexing in
    // get_global_id.
    if (element <= DEV_ELEMENT_INVALID || element >= DEV_ELEMENT_MAX) return 0;
    return static_cast<int>(m_blocks_by_element[static_cast<size_t>(element)].size());
}

DEV_GLOBAL_ID DYGR_PLACE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int index) const {
    // A bad type counts 0, so it falls into this range check and returns -1 like a bad index.
    if (index < 0 || index >= get_num_element(element)) return DEV_ILLEGAL_GLOBAL_ID;
    return m_blocks_by_element[static_cast<size_t>(element)][static_cast<size_t>(index)];
}

DYGR_POSITION_KEY DYGR_PLACE_INFO::position_of(DEV_GLOBAL_ID gid) const {
    // Called only by the position maps with GIDs they store, all of which are blocks, so the deque
    // index is in range.
    const DYGR_PLACE_BLOCK& block = m_blocks[gid];
    return DYGR_POSITION_KEY{static_cast<int>(block.get_element_enum()), block.get_x(), block.get_y(), block.get_z(), 0};
}

DYGR_POSITION_KEY DYGR_PLACE_INFO::any_type_position_of(DEV_GLOBAL_ID gid) const {
    const DYGR_PLACE_BLOCK& block = m_blocks[gid];
    // Type 0 gives blocks of every type at one position the same key, and insert keeps the first
    // GID per key.
    return DYGR_POSITION_KEY{0, block.get_x(), block.get_y(), block.get_z(), 0};
}

DEV_GLOBAL_ID DYGR_PLACE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int x, int y, int z) const {
    if (element == DEV_ELEMENT_INVALID) {
        return m_first_block_by_position.find(DYGR_POSITION_KEY{0, x, y, z, 0},
                                              [this](DEV_GLOBAL_ID gid) { return any_type_position_of(gid); });
    }
    return m_blocks_by_position.find(DYGR_POSITION_KEY{static_cast<int>(element), x, y, z, 0},
                                     [this](DEV_GLOBAL_ID gid) { return position_of(gid); });
}

const DYGR_PLACE_BLOCK* DYGR_PLACE_INFO::get_place_block(DEV_GLOBAL_ID gid) const {
    // Null for GIDs past the last block.
    return gid < m_blocks.size() ? &m_blocks[gid] : nullptr;
}

DEV_GID_VECTOR DYGR_PLACE_INFO::get_global_ids_at(int x, int y) const {
    // Off-grid coordinates return empty before the key is formed, so y * nx + x cannot alias
    // another column. For example, with nx 10, (12, 0) would otherwise read the key 12 of (2, 1).
    if (x < 0 || x >= m_nx || y < 0 || y >= m_ny) return {};
    // long long keeps y * nx from overflowing int on a large grid.
    const auto it = m_blocks_by_xy.find(static_cast<long long>(y) * m_nx + x);
    return it == m_blocks_by_xy.end() ? DEV_GID_VECTOR() : it->second;
}

const DYGR_BLK_TYPE_INFO* DYGR_PLACE_INFO::get_block_type(DEV_ELEMENT_ENUM element) const {
    auto it = m_block_types.find(element);
    return it == m_block_types.end() ? nullptr : it->second;
}

DEV_VECTOR<DEV_ELEMENT_ENUM> DYGR_PLACE_INFO::get_block_element_enums() const {
    DEV_VECTOR<DEV_ELEMENT_ENUM> elements;
    // Walks type values upwards and keeps those with at least one block, so the result ascends; a
    // type registered only through add_block_type is left out.
    for (size_t element = 0; element < m_blocks_by_element.size(); ++element)
        if (!m_blocks_by_element[element].empty()) elements.push_back(static_cast<DEV_ELEMENT_ENUM>(element));
    return elements;
}

DYGR_BLK_TYPE_INFO* DYGR_PLACE_INFO::add_block_type(DEV_ELEMENT_ENUM element) {
    DEV_IE_UNLESS(element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_MAX);
    // A second call for the same type returns the existing record.
    DYGR_BLK_TYPE_INFO*& type = m_block_types[element];
    if (type == nullptr) type = new DYGR_BLK_TYPE_INFO(element);
    return type;
}

DEV_GLOBAL_ID DYGR_PLACE_INFO::add_block(DEV_ELEMENT_ENUM element, int x, int y, int z, const DYGR_PHYS_IMPL_INFO* impl,
                                         DEV_GLOBAL_ID parent) {
    // Blocks can be added only while the data is not marked loaded.
    DEV_IE_UNLESS(!m_data_loaded);
    DEV_IE_UNLESS(element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_MAX);
    DEV_IE_UNLESS(x >= 0 && x < m_nx && y >= 0 && y < m_ny && z >= 0);
    DEV_IE_UNLESS(impl == nullptr || impl->get_element_enum() == element);
    // The parent must already exist, so its GID is smaller, as the hierarchy's add_block requires.
    DEV_IE_UNLESS(parent == DEV_ILLEGAL_GLOBAL_ID || get_place_block(parent) != nullptr);
    const DYGR_POSITION_KEY position{static_cast<int>(element), x, y, z, 0};
    const auto key_of = [this](DEV_GLOBAL_ID gid) { return position_of(gid); };
    // The key includes the type, so blocks of different types may share (x, y, z), but two blocks
    // of one type may not.
    const bool is_free_position = !m_blocks_by_position.contains(position, key_of);
    DEV_IE_UNLESS(is_free_position);
    // The GID is the current block count, so GIDs run 0, 1, 2 and so on, matching deque positions.
    const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(m_blocks.size());
    DEV_IE_UNLESS(dev_is_block_global_id(gid));
    // This must come before the map inserts below, whose contract needs key_of(gid) to give the
    // block's key already.
    m_blocks.emplace_back(gid, element, x, y, z, impl);
    m_blocks_by_element[static_cast<size_t>(element)].push_back(gid);
    m_blocks_by_xy[static_cast<long long>(y) * m_nx + x].push_back(gid);
    m_blocks_by_position.insert(position, gid, key_of);
    // Returns false for every later block at the same position, leaving the first one as the
    // any-type answer.
    m_first_block_by_position.insert(DYGR_POSITION_KEY{0, x, y, z, 0}, gid,
                                     [this](DEV_GLOBAL_ID each) { return any_type_position_of(each); });
    // Blocks reach the hierarchy in GID order, as its add_block checks.
    m_hierarchy->add_block(gid, parent);
    return gid;
}

DYGR_PLACE_BLOCK* DYGR_PLACE_INFO::edit_place_block(DEV_GLOBAL_ID gid) {
    // An unknown GID fails the check instead of extending the deque.
    DEV_IE_UNLESS(gid < m_blocks.size());
    return &m_blocks[gid];
}
