// The parts the database knows: the family and die of each, its package and its
// numbered part traits.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"

struct DEV_PART_RECORD {
    DEV_PART_ENUM part = DEV_PART_INVALID;
    std::string name;
    DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
    DEV_DEVICE_ENUM device = 0;
    int pin_count = 0;
    std::string package_file_suffix;
    DEV_VECTOR<DEV_PART_TRAIT_ENUM> traits;
};

class DEV_PART_MANAGER {
public:
    // False for an unknown part.
    bool test_part_trait_of(DEV_PART_ENUM part, DEV_PART_TRAIT_ENUM trait) const;
    // Trait tests made in this process, for callers that must show they asked none.
    static unsigned long long get_trait_test_count();
    bool is_known_part(DEV_PART_ENUM part) const;
    // Zero, empty or invalid values for an unknown part.
    int get_pin_count_of(DEV_PART_ENUM part) const;
    std::string get_ddb_package_file_suffix_of(DEV_PART_ENUM part) const;
    std::string get_name_of(DEV_PART_ENUM part) const;
    DEV_FAMILY_ENUM get_family_of(DEV_PART_ENUM part) const;
    // DEV_PART_INVALID when no part has that name (compared without letter case).
    DEV_PART_ENUM find_part_by_name(const std::string& name) const;

    // Defines a part or replaces its definition. The generic part is always known.
    static void define_part(const DEV_PART_RECORD& record);
};
