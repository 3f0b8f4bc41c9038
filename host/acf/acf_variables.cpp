/*
 * Turns numbered assignment variables, and some of their values, into text, and answers two
 * membership questions, all by linear scans of constant tables in this unit. The name table is
 * expanded from ACF_VARIABLE_TYPE_LIST, so each listed variable's enumerator, assignment spelling
 * and user-visible name come from one entry. A lookup that misses falls back to generated text: a
 * value becomes its number, and an unlisted variable gets "Variable <n>" kept in a process-wide
 * map so the returned pointer stays valid.
 */
#include "host/acf/acf_variables.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct ACF_VARIABLE_NAME {
    ACF_VARIABLE_TYPE_ENUM variable;
    const char* name;
    const char* ui_name;
};

// Each list row expands to an entry such as {ACF_IO_STANDARD, "IO_STANDARD", "I/O Standard"}: the
// stringized NAME is the assignment spelling.
constexpr ACF_VARIABLE_NAME s_variable_names[] = {
#define ACF_VARIABLE_NAME_ENTRY(NAME, NUMBER, UI_NAME) {ACF_##NAME, #NAME, UI_NAME},
    ACF_VARIABLE_TYPE_LIST(ACF_VARIABLE_NAME_ENTRY)
#undef ACF_VARIABLE_NAME_ENTRY
};

struct ACF_ENUM_VALUE_NAME {
    ACF_VARIABLE_TYPE_ENUM variable;
    int value;
    const char* ui_name;
};

// Only GLOBAL_SIGNAL values are named here; any other variable, or an unlisted value, falls
// through to the number as text.
constexpr ACF_ENUM_VALUE_NAME s_enum_value_names[] = {
    {ACF_GLOBAL_SIGNAL, 2, "On"},
    {ACF_GLOBAL_SIGNAL, 3, "Off"},
    {ACF_GLOBAL_SIGNAL, 150, "Global Clock"},
    {ACF_GLOBAL_SIGNAL, 151, "Regional Clock"},
    {ACF_GLOBAL_SIGNAL, 152, "Quadrant Clock"},
    {ACF_GLOBAL_SIGNAL, 154, "Dual-Regional Clock"},
    {ACF_GLOBAL_SIGNAL, 155, "Periphery Clock"},
};

// A variable may appear in more than one row; acf_variable_includes_family checks every row for
// it.
struct ACF_VARIABLE_FAMILIES {
    int variable;
    DEV_FAMILY_ENUM families[3];
};

// Per-instance variables and the families whose devices take them.
constexpr ACF_VARIABLE_FAMILIES s_variable_families[] = {
    {ACF_GLOBAL_SIGNAL, {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}},
    {ACF_MEMORY_CONTROL_GLOBAL, {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}},
    {ACF_AUTO_GLOBAL_PROMOTION, {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}},
    {ACF_AUTO_GLOBAL_REGISTER_CONTROL, {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}},
    {ACF_SUB_LOCATION_INDEX, {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}},
    {ACF_PLL_COMPENSATED_OUTPUT, {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}},
};

// The variables read through the integer and enumeration options.
constexpr ACF_VARIABLE_TYPE_ENUM s_numeric_variables[] = {
    ACF_FITTER_SEED,         ACF_GLOBAL_SIGNAL,    ACF_DELAY_CHAIN_PULSE_WIDTH, ACF_LOCAL_LINE_DELAY_CHAIN,
    ACF_DQ_GROUP,            ACF_MAX_GLOBAL_CLOCKS, ACF_MAX_QUADRANT_CLOCKS,    ACF_MAX_PERIPHERY_CLOCKS,
    ACF_MAX_CLOCKS,          ACF_SUB_LOCATION_INDEX, ACF_ZERO_PPM_CORE_CLOCK,
};

}  // namespace

// Linear scan; any variable not in s_numeric_variables, ACF_VARIABLE_INVALID included, is not
// numeric.
bool acf_variable_is_numeric(ACF_VARIABLE_TYPE_ENUM variable) {
    for (ACF_VARIABLE_TYPE_ENUM numeric : s_numeric_variables) {
        if (numeric == variable) return true;
    }
    return false;
}

std::string acf_get_enum_value_ui_string(ACF_VARIABLE_TYPE_ENUM variable, int value) {
    for (const ACF_ENUM_VALUE_NAME& entry : s_enum_value_names) {
        if (entry.variable == variable && entry.value == value) return entry.ui_name;
    }
    // Example: GLOBAL_SIGNAL with 150 gives "Global Clock"; with 7, which has no entry, it gives
    // "7".
    return std::to_string(value);
}

// Scanning continues past a matching row that lacks the family, so families spread over repeated
// rows still match.
bool acf_variable_includes_family(ACF_VARIABLE_TYPE_ENUM variable, DEV_FAMILY_ENUM family) {
    for (const ACF_VARIABLE_FAMILIES& entry : s_variable_families) {
        if (entry.variable != variable) continue;
        for (DEV_FAMILY_ENUM f : entry.families) {
            if (f == family) return true;
        }
    }
    return false;
}

const char* acf_variable_type_to_string(ACF_VARIABLE_TYPE_ENUM variable) {
    for (const ACF_VARIABLE_NAME& entry : s_variable_names) {
        if (entry.variable == variable) return entry.name;
    }
    // Every listed variable has a spelling, so this fallback is reached only for unlisted numbers,
    // which get the "Variable <n>" text.
    return acf_get_variable_ui_name_string(variable);
}

const char* acf_get_variable_ui_name_string(ACF_VARIABLE_TYPE_ENUM variable) {
    for (const ACF_VARIABLE_NAME& entry : s_variable_names) {
        if (entry.variable == variable) return entry.ui_name;
    }
    // Unnamed numbers get a lasting text of their own, made once.
    static std::mutex s_mutex;
    // The map is allocated once and never deleted, so its strings outlive static destruction;
    // std::map elements do not move on later insertion, so each returned c_str() stays valid.
    static std::map<int, std::string>* s_unnamed = new std::map<int, std::string>;
    // The lock covers both the lookup and the insertion, so concurrent callers share one map and
    // one string per number.
    std::lock_guard<std::mutex> lock(s_mutex);
    auto found = s_unnamed->find(variable);
    // The first request for a number builds its text, e.g. 900 becomes "Variable 900"; later
    // requests return that same string.
    if (found == s_unnamed->end())
        found = s_unnamed->emplace(variable, "Variable " + std::to_string(static_cast<int>(variable))).first;
    return found->second.c_str();
}
