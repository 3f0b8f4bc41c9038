/*
 * Keeps a process-wide table of part records keyed by part enum, seeded with the generic part on
 * first use, and answers queries from it. Each getter goes through find_part, which returns a
 * pointer into the table or null, so for an unknown part a getter gives a zero, empty or invalid
 * value instead of failing. define_part is the only writer, and name lookups scan the whole table.
 */
#include "host/dev/dev_part_manager.h"

#include <algorithm>
#include <atomic>

#include "host/gen/gen.h"

namespace {

// The lambda runs once, on the first call, so the generic entry exists before any lookup or
// definition touches the table.
DEV_MAP<DEV_PART_ENUM, DEV_PART_RECORD>& parts() {
    static DEV_MAP<DEV_PART_ENUM, DEV_PART_RECORD> s_parts = [] {
        DEV_MAP<DEV_PART_ENUM, DEV_PART_RECORD> initial;
        DEV_PART_RECORD generic;
        generic.part = DEV_PART_GENERIC;
        generic.name = "GENERIC";
        initial[DEV_PART_GENERIC] = generic;
        return initial;
    }();
    return s_parts;
}

const DEV_PART_RECORD* find_part(DEV_PART_ENUM part) {
    auto it = parts().find(part);
    return it == parts().end() ? nullptr : &it->second;
}

std::atomic<unsigned long long> s_trait_tests{0};

}  // namespace

unsigned long long DEV_PART_MANAGER::get_trait_test_count() { return s_trait_tests.load(); }

bool DEV_PART_MANAGER::test_part_trait_of(DEV_PART_ENUM part, DEV_PART_TRAIT_ENUM trait) const {
    // The count goes up before the lookup, so tests of unknown parts are counted too.
    ++s_trait_tests;
    const DEV_PART_RECORD* record = find_part(part);
    return record != nullptr && std::find(record->traits.begin(), record->traits.end(), trait) != record->traits.end();
}

bool DEV_PART_MANAGER::is_known_part(DEV_PART_ENUM part) const { return find_part(part) != nullptr; }

int DEV_PART_MANAGER::get_pin_count_of(DEV_PART_ENUM part) const {
    const DEV_PART_RECORD* record = find_part(part);
    return record == nullptr ? 0 : record->pin_count;
}

std::string DEV_PART_MANAGER::get_ddb_package_file_suffix_of(DEV_PART_ENUM part) const {
    const DEV_PART_RECORD* record = find_part(part);
    return record == nullptr ? std::string() : record->package_file_suffix;
}

std::string DEV_PART_MANAGER::get_name_of(DEV_PART_ENUM part) const {
    const DEV_PART_RECORD* record = find_part(part);
    return record == nullptr ? std::string() : record->name;
}

DEV_FAMILY_ENUM DEV_PART_MANAGER::get_family_of(DEV_PART_ENUM part) const {
    const DEV_PART_RECORD* record = find_part(part);
    return record == nullptr ? DEV_FAMILY_INVALID : record->family;
}

DEV_PART_ENUM DEV_PART_MANAGER::find_part_by_name(const std::string& name) const {
    // The scan is linear in the number of parts and ignores letter case, so "generic" finds
    // DEV_PART_GENERIC.
    for (const auto& entry : parts()) {
        if (gen_stricmp(entry.second.name.c_str(), name.c_str()) == 0) return entry.first;
    }
    return DEV_PART_INVALID;
}

void DEV_PART_MANAGER::define_part(const DEV_PART_RECORD& record) {
    DEV_IE_UNLESS(record.part != DEV_PART_INVALID && record.part != DEV_PART_GENERIC);
    DEV_IE_UNLESS(!record.name.empty());
    // A name already held by a different part, compared without letter case, is an internal error;
    // redefining the same part under its own name is allowed.
    const DEV_PART_ENUM same_name = DEV_PART_MANAGER().find_part_by_name(record.name);
    DEV_IE_UNLESS(same_name == DEV_PART_INVALID || same_name == record.part);
    // operator[] inserts a new part, or replaces the whole record of an existing one, traits
    // included.
    parts()[record.part] = record;
}
