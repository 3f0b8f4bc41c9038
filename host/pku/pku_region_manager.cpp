/*
 * Keeps a registry of region managers keyed by kind, and in each manager an id-ordered map of heap
 * regions that the manager deletes when destroyed. Lookups by kind or by id give null when nothing
 * is stored, and setting a null manager removes the kind's entry.
 */
#include "host/pku/pku_region_manager.h"

namespace {

std::map<int, PKU_REGION_MANAGER*> s_managers;

}  // namespace

const PKU_POLYGON* PKU_REGION::get_polygon(int index) const {
    if (index < 0 || index >= get_num_polygons()) return nullptr;
    return &m_polygons[static_cast<size_t>(index)];
}

PKU_REGION_MANAGER* PKU_REGION_MANAGER::get_instance(int kind, bool create, bool load) {
    (void)create;
    (void)load;
    const auto found = s_managers.find(kind);
    return found != s_managers.end() ? found->second : nullptr;
}

void PKU_REGION_MANAGER::set_instance(int kind, PKU_REGION_MANAGER* manager) {
    if (manager == nullptr) {
        s_managers.erase(kind);
    } else {
        s_managers[kind] = manager;
    }
}

PKU_REGION_MANAGER::~PKU_REGION_MANAGER() {
    for (auto& entry : m_regions) delete entry.second;
}

PKU_REGION* PKU_REGION_MANAGER::get_region_by_id(int id) const {
    const auto found = m_regions.find(id);
    return found != m_regions.end() ? found->second : nullptr;
}

PKU_REGION* PKU_REGION_MANAGER::add_region() {
    // The map is ordered, so rbegin holds the largest id: with regions 0, 1 and 2 present the new
    // id is 3, and an empty map starts at 0.
    const int id = m_regions.empty() ? 0 : m_regions.rbegin()->first + 1;
    PKU_REGION* region = new PKU_REGION(id);
    m_regions[id] = region;
    return region;
}
