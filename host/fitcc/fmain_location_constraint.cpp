/*
 * Stores each atom's constraint as a list of parts, one per kind (locked or floating) and source,
 * each stamped with an increasing serial when set. A query returns, among the parts of the
 * requested kind whose source it selects, the one with the highest serial. add_constraint and
 * merge replay another constraint's parts through the same set path.
 */
#include "host/fitcc/fmain_location_constraint.h"

#include <algorithm>

#include "host/gen/gen.h"
#include "host/gen/gen_named_key.h"

namespace {

// Each source's bit.
const GEN_NAMED_KEY<uint64_t> s_source_names[] = {
    {FMAIN_CONSTRAINT_SOURCE_USER_ASSIGNMENT, "User location assignment"},
    {FMAIN_CONSTRAINT_SOURCE_REGION, "Region membership"},
    {static_cast<uint64_t>(FMAIN_CONSTRAINT_SOURCE_HIGH_FITTER_PLACEMENT) << 32, "Fitter placement"},
};

}  // namespace

std::string FMAIN_CONSTRAINT_SOURCE::get_descriptive_source_string() const {
    if (is_in_force_selector()) return "Location constraint in force";
    std::string text;
    // rest keeps the bits that no table entry names. For example, the user-assignment bit plus one
    // unnamed bit gives "User location assignment + Source 0x…".
    uint64_t rest = m_value;
    for (const GEN_NAMED_KEY<uint64_t>& entry : s_source_names) {
        if ((m_value & entry.key) == 0) continue;
        if (!text.empty()) text += " + ";
        text += entry.name;
        rest &= ~entry.key;
    }
    if (rest != 0) {
        if (!text.empty()) text += " + ";
        text += stl_sprintf("Source 0x%llx", static_cast<unsigned long long>(rest));
    }
    return text.empty() ? "No source" : text;
}

FMAIN_LOCKED_CONSTRAINT FMAIN_LOCKED_CONSTRAINT::make_region(int xmin, int ymin, int xmax, int ymax) {
    // Only the box fields are set; x, y and sub-location stay -1, so is_specified_exactly is
    // false.
    FMAIN_LOCKED_CONSTRAINT region;
    region.m_xmin = xmin;
    region.m_ymin = ymin;
    region.m_xmax = xmax;
    region.m_ymax = ymax;
    return region;
}

FMAIN_LOCATION_CONSTRAINT::FMAIN_LOCATION_CONSTRAINT(const FMAIN_LOCKED_CONSTRAINT& locked,
                                                     const FMAIN_CONSTRAINT_SOURCE& source) {
    set_locked_constraint(locked, source);
}

FMAIN_LOCATION_CONSTRAINT::FMAIN_LOCATION_CONSTRAINT(const FMAIN_FLOATING_CONSTRAINT& floating,
                                                     const FMAIN_CONSTRAINT_SOURCE& source) {
    set_floating_constraint(floating, source);
}

const FMAIN_LOCATION_CONSTRAINT::PART* FMAIN_LOCATION_CONSTRAINT::find(bool locked,
                                                                       const FMAIN_CONSTRAINT_SOURCE& source) const {
    const PART* best = nullptr;
    for (const PART& part : m_parts) {
        if (part.locked != locked || !source.selects(part.source)) continue;
        // The highest serial wins, so the in-force selector, which selects every part, gets the
        // part of that kind set last.
        if (best == nullptr || part.serial > best->serial) best = &part;
    }
    return best;
}

bool FMAIN_LOCATION_CONSTRAINT::has_locked_constraint(const FMAIN_CONSTRAINT_SOURCE& source) const {
    return find(true, source) != nullptr;
}

bool FMAIN_LOCATION_CONSTRAINT::get_locked_constraint(FMAIN_LOCKED_CONSTRAINT& locked,
                                                      const FMAIN_CONSTRAINT_SOURCE& source) const {
    const PART* part = find(true, source);
    if (part == nullptr) return false;
    locked = part->locked_part;
    return true;
}

bool FMAIN_LOCATION_CONSTRAINT::has_floating_constraint(const FMAIN_CONSTRAINT_SOURCE& source) const {
    return find(false, source) != nullptr;
}

bool FMAIN_LOCATION_CONSTRAINT::get_floating_constraint(FMAIN_FLOATING_CONSTRAINT& floating,
                                                        const FMAIN_CONSTRAINT_SOURCE& source) const {
    const PART* part = find(false, source);
    if (part == nullptr) return false;
    floating = part->floating_part;
    return true;
}

void FMAIN_LOCATION_CONSTRAINT::set(const PART& part) {
    // Source 0 is ignored, since such a part could answer only in-force queries.
    if (part.source.get_value() == 0) return;
    PART entry = part;
    // A new serial is taken even when replacing, so a replaced part becomes the newest while
    // keeping its slot in the vector.
    entry.serial = m_next_serial++;
    for (PART& existing : m_parts) {
        if (existing.locked == part.locked && existing.source == part.source) {
            existing = entry;
            return;
        }
    }
    m_parts.push_back(entry);
}

void FMAIN_LOCATION_CONSTRAINT::set_locked_constraint(const FMAIN_LOCKED_CONSTRAINT& locked,
                                                      const FMAIN_CONSTRAINT_SOURCE& source) {
    PART part;
    part.source = source;
    part.locked = true;
    part.locked_part = locked;
    set(part);
}

void FMAIN_LOCATION_CONSTRAINT::set_floating_constraint(const FMAIN_FLOATING_CONSTRAINT& floating,
                                                        const FMAIN_CONSTRAINT_SOURCE& source) {
    PART part;
    part.source = source;
    part.locked = false;
    part.floating_part = floating;
    set(part);
}

void FMAIN_LOCATION_CONSTRAINT::clear_source(const FMAIN_CONSTRAINT_SOURCE& source) {
    // Matches the source exactly, not by shared bits, so a part set under a combined value
    // survives clearing one of its bits.
    std::erase_if(m_parts, [&](const PART& part) { return part.source == source; });
}

void FMAIN_LOCATION_CONSTRAINT::add_constraint(const FMAIN_LOCATION_CONSTRAINT& other,
                                               const FMAIN_CONSTRAINT_SOURCE& source) {
    std::vector<PART, MEM_STL_ALLOCATOR<PART>> parts(other.m_parts.begin(), other.m_parts.end());
    // Replaying in serial order gives the copies new serials in the same relative order, so the
    // part newest in other is newest here.
    std::sort(parts.begin(), parts.end(), [](const PART& a, const PART& b) { return a.serial < b.serial; });
    for (const PART& part : parts)
        if (source.selects(part.source)) set(part);
}

void FMAIN_LOCATION_CONSTRAINT::merge(const FMAIN_LOCATION_CONSTRAINT& other, const FMAIN_CONSTRAINT_SOURCE& source) {
    std::vector<PART, MEM_STL_ALLOCATOR<PART>> parts(other.m_parts.begin(), other.m_parts.end());
    std::sort(parts.begin(), parts.end(), [](const PART& a, const PART& b) { return a.serial < b.serial; });
    // Every part takes the one source, so later parts of the same kind replace earlier ones. For
    // example, with a user locked part (serial 2) and a fitter one (serial 5), only the fitter
    // values remain.
    for (PART& part : parts) {
        part.source = source;
        set(part);
    }
}

std::string FMAIN_LOCATION_CONSTRAINT::get_descriptive_location_string() const {
    FMAIN_LOCKED_CONSTRAINT locked;
    if (!get_locked_constraint(locked, FMAIN_IN_FORCE_SOURCE)) return "unconstrained";
    // A part holding both a position and a box prints the position, since its x is not negative.
    if (locked.is_region() && locked.get_x() < 0) {
        return stl_sprintf("region (X%d Y%d)-(X%d Y%d)", locked.get_xmin(), locked.get_ymin(), locked.get_xmax(),
                           locked.get_ymax());
    }
    return stl_sprintf("X%d Y%d N%d", locked.get_x(), locked.get_y(), locked.get_sub_location());
}

void FMAIN_LOCATION_CONSTRAINT::clear_pkr_constraint() {
    // Serials of the remaining parts are untouched, so recency among them is unchanged.
    m_parts.erase(std::remove_if(m_parts.begin(), m_parts.end(), [](const PART& part) { return !part.locked; }),
                  m_parts.end());
}
