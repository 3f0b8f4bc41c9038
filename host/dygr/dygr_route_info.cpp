/*
 * Builds and queries a die's routing graph. A builder adds elements, each taking the next GID from
 * DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID and indexed by type and by position, then adds edges, open
 * fan-outs and fan-out moves, and ends with set_data_loaded. After that call, every adding or
 * moving method is an internal error. Elements sit in a deque at GID minus the first route GID;
 * the type lists and the position map hold only GIDs, and the map gets each stored GID's key back
 * through position_of.
 */
#include "host/dygr/dygr_route_info.h"

#include <algorithm>
#include <limits>

#include "host/dygr/dygr_place_info.h"
#include "host/gen/gen.h"

DYGR_ROUTE_INFO::~DYGR_ROUTE_INFO() = default;

int DYGR_ROUTE_INFO::get_num_element(DEV_ELEMENT_ENUM element) const {
    // Types outside the open range (INVALID, MAX) count as empty instead of indexing past
    // m_elements_by_type.
    if (element <= DEV_ELEMENT_INVALID || element >= DEV_ELEMENT_MAX) return 0;
    return static_cast<int>(m_elements_by_type[static_cast<size_t>(element)].size());
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int index) const {
    // A bad type gives a count of 0 here, so every index falls outside the range and the illegal
    // GID comes back.
    if (index < 0 || index >= get_num_element(element)) return DEV_ILLEGAL_GLOBAL_ID;
    return m_elements_by_type[static_cast<size_t>(element)][static_cast<size_t>(index)];
}

DYGR_POSITION_KEY DYGR_ROUTE_INFO::position_of(DEV_GLOBAL_ID gid) const {
    // Unchecked: it is only called from the map's key lambdas, on GIDs the map already stores.
    const DYGR_ROUTE_ELEMENT& re = m_elements[gid - DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID];
    return DYGR_POSITION_KEY{static_cast<int>(re.get_element_enum()), re.get_x(), re.get_y(), re.get_z(),
                             re.get_index()};
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int x, int y, int z, int index) const {
    return m_elements_by_position.find(DYGR_POSITION_KEY{static_cast<int>(element), x, y, z, index},
                                       [this](DEV_GLOBAL_ID gid) { return position_of(gid); });
}

const DYGR_ROUTE_ELEMENT* DYGR_ROUTE_INFO::get_route_element(DEV_GLOBAL_ID gid) const {
    if (!dev_is_route_element_global_id(gid)) return nullptr;
    const DEV_GLOBAL_ID offset = gid - DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID;
    // A GID in the route range that lies past the last element added gives null.
    return offset < m_elements.size() ? &m_elements[offset] : nullptr;
}

DEV_VECTOR<DEV_ELEMENT_ENUM> DYGR_ROUTE_INFO::get_route_element_enums() const {
    DEV_VECTOR<DEV_ELEMENT_ENUM> elements;
    // The walk by index gives ascending enum values; types with no elements, such as INVALID's
    // slot, are skipped.
    for (size_t element = 0; element < m_elements_by_type.size(); ++element)
        if (!m_elements_by_type[element].empty()) elements.push_back(static_cast<DEV_ELEMENT_ENUM>(element));
    return elements;
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::add_route_element(DEV_ELEMENT_ENUM element, int x, int y, int z, int index, int length) {
    DEV_IE_UNLESS(!m_data_loaded);
    DEV_IE_UNLESS(element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_MAX);
    // x and y are narrowed to short when stored, so they must fit 0..32767.
    DEV_IE_UNLESS(x >= 0 && x <= std::numeric_limits<short>::max() && y >= 0 && y <= std::numeric_limits<short>::max());
    DEV_IE_UNLESS(z >= 0 && index >= 0 && length >= 0);
    const DYGR_POSITION_KEY position{static_cast<int>(element), x, y, z, index};
    const auto key_of = [this](DEV_GLOBAL_ID each) { return position_of(each); };
    // A second element with the same type, x, y, z and index is an internal error.
    const bool is_new_element = !m_elements_by_position.contains(position, key_of);
    DEV_IE_UNLESS(is_new_element);
    // GIDs are consecutive: with 3 elements present, the fourth gets first+3, its deque offset,
    // which get_route_element relies on.
    const DEV_GLOBAL_ID gid = DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID + static_cast<DEV_GLOBAL_ID>(m_elements.size());
    DEV_IE_UNLESS(dev_is_route_element_global_id(gid));
    // The element goes into the deque before the map insert, so position_of can resolve the new
    // GID if the map asks for its key.
    m_elements.emplace_back(gid, element, static_cast<short>(x), static_cast<short>(y), z, index, length);
    m_elements_by_type[static_cast<size_t>(element)].push_back(gid);
    m_elements_by_position.insert(position, gid, key_of);
    return gid;
}

DYGR_ROUTE_ELEMENT* DYGR_ROUTE_INFO::edit_route_element(DEV_GLOBAL_ID gid) {
    // Reuses the const lookup; a GID that is not a routing element is an internal error.
    DYGR_ROUTE_ELEMENT* re = const_cast<DYGR_ROUTE_ELEMENT*>(get_route_element(gid));
    DEV_IE_UNLESS(re != nullptr);
    return re;
}

std::string DYGR_ROUTE_INFO::get_string_representation(DEV_GLOBAL_ID gid) const {
    const DYGR_ROUTE_ELEMENT* re = get_route_element(gid);
    if (re == nullptr) return std::string();
    return stl_sprintf("RE %u E%dX%dY%dZ%dI%dL%d", gid, static_cast<int>(re->get_element_enum()), re->get_x(),
                       re->get_y(), re->get_z(), re->get_index(), re->get_length());
}

bool DYGR_ROUTE_INFO::get_blc_identifiers(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM* blc_element,
                                          std::string* blc_name) const {
    const DYGR_ROUTE_ELEMENT* re = get_route_element(gid);
    if (re == nullptr || m_place_info == nullptr) return false;
    DEV_GID_VECTOR blocks = m_place_info->get_global_ids_at(re->get_x(), re->get_y());
    // Sorting makes the lowest-GID block win when several stand at one x, y.
    std::sort(blocks.begin(), blocks.end());
    for (DEV_GLOBAL_ID gid : blocks) {
        const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid);
        if (block == nullptr || block->get_z() != re->get_z()) continue;
        *blc_element = block->get_element_enum();
        const char* type_name = dev_element_debug_name(re->get_element_enum());
        *blc_name = stl_sprintf("%s[%d]", type_name != nullptr ? type_name : "RE", re->get_index());
        return true;
    }
    return false;
}

void DYGR_ROUTE_INFO::add_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, bool purely_redundant) {
    DEV_IE_UNLESS(!m_data_loaded);
    DEV_IE_UNLESS(from != to);
    DYGR_ROUTE_ELEMENT* source = edit_route_element(from);
    DYGR_ROUTE_ELEMENT* sink = edit_route_element(to);
    // Fan-ins mirror fan-outs: the shorter list tells, as a clock line reaching every
    // LAB of the device would make its own list's search grow with the device per edge.
    const bool is_new_edge =
        source->m_fanouts.size() <= sink->m_fanins.size()
            ? std::find(source->m_fanouts.begin(), source->m_fanouts.end(), to) == source->m_fanouts.end()
            : std::find(sink->m_fanins.begin(), sink->m_fanins.end(), from) == sink->m_fanins.end();
    DEV_IE_UNLESS(is_new_edge);
    source->m_fanouts.push_back(to);
    // A redundant fan-out is also in m_fanouts, so the redundant list is a subset in connection
    // order.
    if (purely_redundant) source->m_redundant_fanouts.push_back(to);
    // Fan-ins stay unsorted until set_data_loaded.
    sink->m_fanins.push_back(from);
    ++m_num_edges;
}

void DYGR_ROUTE_INFO::add_open_fanout(DEV_GLOBAL_ID from) {
    DEV_IE_UNLESS(!m_data_loaded);
    // An open entry has no matching fan-in and is not counted in m_num_edges.
    edit_route_element(from)->m_fanouts.push_back(DEV_ILLEGAL_GLOBAL_ID);
}

void DYGR_ROUTE_INFO::move_fanouts(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) {
    DEV_IE_UNLESS(!m_data_loaded);
    DEV_IE_UNLESS(from != to);
    DYGR_ROUTE_ELEMENT* source = edit_route_element(from);
    DYGR_ROUTE_ELEMENT* target = edit_route_element(to);
    // The swap below would otherwise hand target's own fan-outs back to source.
    DEV_IE_UNLESS(target->m_fanouts.empty());
    for (DEV_GLOBAL_ID sink_gid : source->m_fanouts) {
        if (sink_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        // Moving onto one of source's sinks would create an edge from an element to itself.
        DEV_IE_UNLESS(sink_gid != to);
        for (DEV_GLOBAL_ID& fanin : edit_route_element(sink_gid)->m_fanins)
            if (fanin == from) fanin = to;
    }
    // Because target was empty, source ends with no fan-outs; the edge count is unchanged.
    target->m_fanouts.swap(source->m_fanouts);
    target->m_redundant_fanouts.swap(source->m_redundant_fanouts);
}

void DYGR_ROUTE_INFO::set_data_loaded() {
    // Sorted once here rather than on each add_edge, so fan-ins read in ascending GID order after
    // load.
    for (DYGR_ROUTE_ELEMENT& re : m_elements) std::sort(re.m_fanins.begin(), re.m_fanins.end());
    m_data_loaded = true;
}
