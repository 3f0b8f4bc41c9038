/*
 * Keeps one process-wide table of device families, each a name plus a set of trait bits. The
 * static define_family and set_trait write the table, and the const queries of any
 * DEV_FAMILY_MANAGER instance read the same table. A family must be defined before set_trait can
 * change it. Queries about undefined families give false, an empty name or DEV_FAMILY_INVALID.
 */
#include "host/dev/dev_family_manager.h"

#include <bitset>

#include "host/gen/gen.h"

namespace {

struct DEV_FAMILY_RECORD {
    std::string name;
    std::bitset<DEV_FAMILY_TRAIT_MAX> traits;
};

// Created on first use inside the function, so every caller shares this one table.
DEV_MAP<DEV_FAMILY_ENUM, DEV_FAMILY_RECORD>& families() {
    static DEV_MAP<DEV_FAMILY_ENUM, DEV_FAMILY_RECORD> s_families;
    return s_families;
}

// Guards every bitset access, since std::bitset::test and set throw std::out_of_range for a
// position at or past DEV_FAMILY_TRAIT_MAX.
bool is_trait_in_range(DEV_FAMILY_TRAIT_ENUM trait) { return trait >= 0 && trait < DEV_FAMILY_TRAIT_MAX; }

}  // namespace

bool DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait) const {
    auto it = families().find(family);
    // The family lookup runs first, so an unknown family returns false before the trait is looked
    // at.
    return it != families().end() && is_trait_in_range(trait) && it->second.traits.test(trait);
}

std::string DEV_FAMILY_MANAGER::get_family_name(DEV_FAMILY_ENUM family) const {
    auto it = families().find(family);
    return it == families().end() ? std::string() : it->second.name;
}

DEV_FAMILY_ENUM DEV_FAMILY_MANAGER::find_family_by_name(const std::string& name) const {
    for (const auto& entry : families()) {
        // Linear scan that returns the first case-insensitive match in the map's iteration order.
        if (gen_stricmp(entry.second.name.c_str(), name.c_str()) == 0) return entry.first;
    }
    return DEV_FAMILY_INVALID;
}

void DEV_FAMILY_MANAGER::define_family(DEV_FAMILY_ENUM family, const std::string& name,
                                       const DEV_VECTOR<DEV_FAMILY_TRAIT_ENUM>& traits) {
    DEV_IE_UNLESS(family > DEV_FAMILY_INVALID && family < DEV_FAMILY_MAX);
    // A fresh record replaces the old one whole, so traits from an earlier definition are dropped
    // rather than merged; listing a trait twice sets the same bit again.
    DEV_FAMILY_RECORD record;
    record.name = name;
    for (DEV_FAMILY_TRAIT_ENUM trait : traits) {
        DEV_IE_UNLESS(is_trait_in_range(trait));
        record.traits.set(trait);
    }
    families()[family] = record;
}

void DEV_FAMILY_MANAGER::set_trait(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait, bool on) {
    auto it = families().find(family);
    DEV_IE_UNLESS(it != families().end());
    DEV_IE_UNLESS(is_trait_in_range(trait));
    it->second.traits.set(trait, on);
}
