#include "host/acf/acf_variables.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct ACF_VARIABLE_NAME {
    ACF_VARIABLE_TYPE_ENUM variable;
    const char* ui_name;
};

constexpr ACF_VARIABLE_NAME s_variable_names[] = {
#define ACF_VARIABLE_NAME_ENTRY(NAME, NUMBER, UI_NAME) {ACF_##NAME, UI_NAME},
    ACF_VARIABLE_TYPE_LIST(ACF_VARIABLE_NAME_ENTRY)
#undef ACF_VARIABLE_NAME_ENTRY
};

}  // namespace

const char* acf_get_variable_ui_name_string(ACF_VARIABLE_TYPE_ENUM variable) {
    for (const ACF_VARIABLE_NAME& entry : s_variable_names) {
        if (entry.variable == variable) return entry.ui_name;
    }
    // Unnamed numbers get a lasting text of their own, made once.
    static std::mutex s_mutex;
    static std::map<int, std::string>* s_unnamed = new std::map<int, std::string>;
    std::lock_guard<std::mutex> lock(s_mutex);
    auto found = s_unnamed->find(variable);
    if (found == s_unnamed->end())
        found = s_unnamed->emplace(variable, "Variable " + std::to_string(static_cast<int>(variable))).first;
    return found->second.c_str();
}
