// The settings that bound the routing walks. A location the device offers but a walk
// did not reach is the user's doing when the user set the walk's budget below its
// default: the fit then names the setting instead of failing the library's check.
#pragma once

#include <cstddef>
#include <vector>

#include "host/cfg/cfg.h"

struct FTK_HOP_BUDGET {
    const char* key;
    int default_value;
    // The smallest value the walk accepts; a smaller one is refused and the default used.
    int min_value;
};

struct FTK_HOP_BUDGET_VALUE {
    const FTK_HOP_BUDGET* budget;
    int value;
};

// Those of `budgets` that the walks use with a value below the default, in table order.
inline std::vector<FTK_HOP_BUDGET_VALUE> ftk_hop_budgets_below_default(const FTK_HOP_BUDGET* budgets, size_t count) {
    std::vector<FTK_HOP_BUDGET_VALUE> below;
    for (size_t i = 0; i < count; ++i) {
        const int value = cfg_get_int_value(budgets[i].key, budgets[i].default_value);
        if (value >= budgets[i].min_value && value < budgets[i].default_value) below.push_back({&budgets[i], value});
    }
    return below;
}

template <size_t N>
std::vector<FTK_HOP_BUDGET_VALUE> ftk_hop_budgets_below_default(const FTK_HOP_BUDGET (&budgets)[N]) {
    return ftk_hop_budgets_below_default(budgets, N);
}
