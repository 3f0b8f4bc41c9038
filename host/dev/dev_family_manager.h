// The families the database knows, with their numbered traits.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"

class DEV_FAMILY_MANAGER {
public:
    // False for a family the database does not know and for a trait it does not have.
    bool test_trait_of(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait) const;
    // Empty for an unknown family.
    std::string get_family_name(DEV_FAMILY_ENUM family) const;
    // DEV_FAMILY_INVALID when no family has that name (compared without letter case).
    DEV_FAMILY_ENUM find_family_by_name(const std::string& name) const;

    // Defines a family or replaces its definition.
    static void define_family(DEV_FAMILY_ENUM family, const std::string& name,
                              const DEV_VECTOR<DEV_FAMILY_TRAIT_ENUM>& traits);
    static void set_trait(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait, bool on);
};
