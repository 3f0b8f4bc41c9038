/*
 * Implements interned hierarchical instance names and the table that owns them. The table maps
 * each path to one heap object and also records creation order, so an id is an index into that
 * order. Parent and synthesized names are made by building a path string and interning it through
 * get_or_create. Name queries work only on the '|'-separated path text, taking its last element or
 * dropping the entity qualifiers before ':'.
 */
#include "host/hdb/hdb_instance_name.h"

#include <string_view>

#include "host/msg/msg.h"

// Reports the failed condition's text as an internal error of the HDB area.
#define HDB_IE_UNLESS(CONDITION)                                                             \
    do {                                                                                     \
        if (!(CONDITION)) MSG_INTERNAL_ERROR::report(#CONDITION, "HDB", __FILE__, __LINE__); \
    } while (false)

std::string HDB_INSTANCE_NAME::get_short_hpath(int format) const {
    // Every format but the instances one returns the path unchanged.
    if (format != HDB_HPATH_FORMAT_INSTANCES) return std::string(m_path.c_str(), m_path.size());
    std::string result;
    std::string_view path(m_path.c_str(), m_path.size());
    size_t start = 0;
    while (true) {
        size_t end = path.find('|', start);
        std::string_view segment =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Only the text after each element's last ':' is kept: "core:u0|counter[3]" becomes
        // "u0|counter[3]".
        size_t colon = segment.rfind(':');
        if (colon != std::string_view::npos) segment.remove_prefix(colon + 1);
        result.append(segment);
        if (end == std::string_view::npos) break;
        result.push_back('|');
        start = end + 1;
    }
    return result;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::get_parent() const {
    const size_t bar = std::string_view(m_path.c_str(), m_path.size()).rfind('|');
    // A path without '|' or whose only '|' is its first character has no parent, and neither does
    // a name without table; "a|b|c" gives "a|b", interned if missing.
    if (bar == std::string_view::npos || bar == 0 || m_table == nullptr) return nullptr;
    return m_table->get_or_create(std::string(m_path.c_str(), bar).c_str());
}

std::string HDB_INSTANCE_NAME::get_name_str() const {
    std::string_view path(m_path.c_str(), m_path.size());
    const size_t bar = path.rfind('|');
    // "core:u0|top:r" gives "top:r"; a one-element path returns itself.
    return std::string(bar == std::string_view::npos ? path : path.substr(bar + 1));
}

std::string HDB_INSTANCE_NAME::get_unit_name_str() const {
    const std::string name = get_name_str();
    const size_t colon = name.rfind(':');
    // Everything before the last ':' of the last element: "top:r" gives "top", and "r" gives an
    // empty string.
    return colon == std::string::npos ? std::string() : name.substr(0, colon);
}

HDB_INSTANCE_NAME_TABLE::~HDB_INSTANCE_NAME_TABLE() {
    // The table owns each name, so no name outlives its table.
    for (auto& entry : m_names) delete entry.second;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME_TABLE::find(const char* full_hpath) const {
    if (!full_hpath) return nullptr;
    // std::less<> lets the map be searched with a string_view, without building a key string.
    auto found = m_names.find(std::string_view(full_hpath));
    return found == m_names.end() ? nullptr : found->second;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME_TABLE::get_or_create(const char* full_hpath) {
    HDB_IE_UNLESS(full_hpath && *full_hpath);
    if (HDB_INSTANCE_NAME* existing = find(full_hpath)) return existing;
    HDB_INSTANCE_NAME* name = new HDB_INSTANCE_NAME(this, full_hpath);
    // The map key is a copy of the name's path, and the id is the name's position in m_by_id, so
    // both lookups find it from now on.
    m_names.emplace(name->m_path, name);
    m_by_id.push_back(name);
    return name;
}

int HDB_INSTANCE_NAME_TABLE::get_id(const HDB_INSTANCE_NAME* name) const {
    if (name == nullptr || name->m_table != this) return -1;
    // A linear scan, so its cost grows with the number of names.
    for (size_t id = 0; id < m_by_id.size(); ++id) {
        if (m_by_id[id] == name) return static_cast<int>(id);
    }
    return -1;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME_TABLE::get_by_id(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_by_id.size()) return nullptr;
    return m_by_id[static_cast<size_t>(id)];
}

std::string HDB_INSTANCE_NAME_TABLE::synthesized_path(const HDB_INSTANCE_NAME* parent, const char* suffix) {
    HDB_IE_UNLESS(parent && suffix && *suffix);
    std::string path = parent->get_full_hpath();
    // Parent "reg" with "CLKENA0" gives "reg~CLKENA0"; a suffix such as "~FITTER_INSERTED" gets no
    // second '~'.
    if (suffix[0] != '~') path.push_back('~');
    path.append(suffix);
    return path;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME_TABLE::create_synthesized(const HDB_INSTANCE_NAME* parent, const char* suffix) {
    HDB_IE_UNLESS(parent && parent->get_table() == this);
    return get_or_create(synthesized_path(parent, suffix).c_str());
}

namespace {

std::string hdb_derived_path(const HDB_INSTANCE_NAME* parent, const char* suffix, bool child) {
    // With child the suffix is joined by '|', naming an instance below the parent; otherwise the
    // '~' form of synthesized_path is used.
    if (child) return std::string(parent->get_full_hpath()) + "|" + suffix;
    return HDB_INSTANCE_NAME_TABLE::synthesized_path(parent, suffix);
}

}  // namespace

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_synthesized_name(const HDB_INSTANCE_NAME* parent, const char* suffix,
                                                            bool child) {
    if (parent == nullptr || suffix == nullptr) return nullptr;
    return parent->get_table()->find(hdb_derived_path(parent, suffix, child).c_str());
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_synthesized_name(const HDB_INSTANCE_NAME* parent, const char* suffix,
                                                              bool child, bool notify) {
    (void)notify;
    if (parent == nullptr || suffix == nullptr) return nullptr;
    // The name is made in the parent's own table, so it shares that table's ids and lifetime.
    return parent->get_table()->get_or_create(hdb_derived_path(parent, suffix, child).c_str());
}
