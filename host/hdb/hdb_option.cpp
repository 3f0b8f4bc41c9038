/*
 * Resolves typed option values from three sources: project options, an assignment interface, or an
 * instance name found in the current assignment collection. Every lookup ends in one process-wide
 * cache that keeps one option object per source address, option kind and variable. The cache
 * rewrites the object's text from the assignment on each call, so a returned pointer stays valid
 * but its value can change on a later lookup. Instance assignments live in a collection guarded by
 * its own mutex. The current collection is an atomic pointer that falls back to a process-wide
 * default when none is installed.
 */
#include "host/hdb/hdb_option.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <tuple>
#include <utility>

#include "host/fitcc/cmp_facade.h"
#include "host/gen/gen.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/msg/msg.h"

#define HDB_IE_UNLESS(CONDITION)                                                             \
    do {                                                                                     \
        if (!(CONDITION)) MSG_INTERNAL_ERROR::report(#CONDITION, "HDB", __FILE__, __LINE__); \
    } while (false)

namespace {

// The kind is part of the cache key, so reading one variable as an int and as a bool from the same
// source gives two separate objects.
enum HDB_OPTION_KIND : int { KIND_INT, KIND_BOOL, KIND_ENUM, KIND_STRING };

// Only the four specialized option classes have a kind.
template <class OPTION>
constexpr HDB_OPTION_KIND option_kind();
template <>
constexpr HDB_OPTION_KIND option_kind<HDB_INT_OPTION>() { return KIND_INT; }
template <>
constexpr HDB_OPTION_KIND option_kind<HDB_BOOL_OPTION>() { return KIND_BOOL; }
template <>
constexpr HDB_OPTION_KIND option_kind<HDB_ENUM_OPTION>() { return KIND_ENUM; }
template <>
constexpr HDB_OPTION_KIND option_kind<HDB_STRING_OPTION>() { return KIND_STRING; }

// The options handed out: one per set of assignments, kind and variable, refreshed
// from the assignment at every lookup.
class HDB_OPTION_CACHE {
public:
    template <class OPTION>
    const OPTION* lookup(const void* source, ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
        // No text means the variable is unset: null is returned and the cache is left alone, so an
        // older object for the key keeps its last value.
        if (!value) return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto key = std::make_tuple(source, static_cast<int>(option_kind<OPTION>()), static_cast<int>(variable));
        // operator[] creates an empty slot for a new key, filled just below.
        std::unique_ptr<HDB_OPTION>& slot = m_options[key];
        if (!slot) {
            slot = std::make_unique<OPTION>(variable, value);
        } else if (std::string_view(slot->get_value_str()) != value) {
            slot->set_value_str(value);
        }
        // The cast holds because the key includes the kind, and only one class makes objects of
        // each kind.
        return static_cast<const OPTION*>(slot.get());
    }

private:
    std::mutex m_mutex;
    // Entries are never removed, so the map grows with each distinct source, kind and variable.
    std::map<std::tuple<const void*, int, int>, std::unique_ptr<HDB_OPTION>> m_options;
};

HDB_OPTION_CACHE& option_cache() {
    static HDB_OPTION_CACHE s_cache;
    return s_cache;
}

const char* project_value(const CMP_PROJECT_OPTIONS* options, ACF_VARIABLE_TYPE_ENUM variable) {
    // A null options pointer or an unset variable gives null, which the cache treats as no option.
    if (!options || !options->is_set(variable)) return nullptr;
    return options->get_value_text(variable);
}

const char* interface_value(const HDB_OPTION_INTERFACE* iface, ACF_VARIABLE_TYPE_ENUM variable) {
    return iface ? iface->get_value(variable) : nullptr;
}

template <class OPTION>
const OPTION* lookup_project(const CMP_PROJECT_OPTIONS* options, ACF_VARIABLE_TYPE_ENUM variable) {
    return option_cache().lookup<OPTION>(options, variable, project_value(options, variable));
}

template <class OPTION>
const OPTION* lookup_interface(const HDB_OPTION_INTERFACE* iface, ACF_VARIABLE_TYPE_ENUM variable) {
    return option_cache().lookup<OPTION>(iface, variable, interface_value(iface, variable));
}

template <class OPTION>
const OPTION* lookup_instance(const HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable) {
    // The instance's assignments come from the current collection; an instance with none gives a
    // null interface and so a null option.
    return lookup_interface<OPTION>(HDB_INSTANCE_ASSIGNMENTS::find(instance), variable);
}

// Whole-text decimal numbers only.
bool parse_decimal(const char* text, int& value) {
    if (!text || !*text) return false;
    // errno is cleared first because strtol sets it on a range error but never clears it.
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    // Rejects range errors, trailing text such as "12abc" and values beyond int; strtol accepts
    // leading blanks and a sign, so " -7" reads as -7.
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

using INSTANCE_MAP = std::map<std::string, std::unique_ptr<HDB_OPTION_INTERFACE>, std::less<>>;

// Null means no collection is installed, and get_current then uses the process-wide default.
std::atomic<HDB_INSTANCE_ASSIGNMENT_COL*> s_current_assignments{nullptr};

HDB_INSTANCE_ASSIGNMENT_COL* process_assignments() {
    // The default collection is built on first use and lives until the process exits.
    static HDB_INSTANCE_ASSIGNMENT_COL s_assignments;
    return &s_assignments;
}

}  // namespace

bool HDB_OPTION::parse_on_off_value(const char* text) {
    if (!text) return false;
    // Case-insensitive "ON" or "TRUE", or exactly "1"; any other text, such as "yes" or "2", is
    // off, as is null.
    return gen_stricmp(text, "ON") == 0 || gen_stricmp(text, "TRUE") == 0 || std::string_view(text) == "1";
}

int HDB_INT_OPTION::get_value() const {
    int value = 0;
    // Missing or unreadable text gives 0.
    return parse_decimal(get_value_str(), value) ? value : 0;
}

int HDB_ENUM_OPTION::get_value() const {
    int value = 0;
    // Missing or unreadable text gives -1, not the 0 that the int option returns.
    return parse_decimal(get_value_str(), value) ? value : -1;
}

// Each option type has three overloads, one per source, and all of them reach the shared cache.
const HDB_INT_OPTION* HDB_INT_OPTION::get_int_option(const CMP_PROJECT_OPTIONS* options,
                                                     ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_project<HDB_INT_OPTION>(options, variable);
}
const HDB_INT_OPTION* HDB_INT_OPTION::get_int_option(const HDB_OPTION_INTERFACE* iface,
                                                     ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_interface<HDB_INT_OPTION>(iface, variable);
}
const HDB_INT_OPTION* HDB_INT_OPTION::get_int_option(const HDB_INSTANCE_NAME* instance,
                                                     ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_instance<HDB_INT_OPTION>(instance, variable);
}

const HDB_BOOL_OPTION* HDB_BOOL_OPTION::get_bool_option(const CMP_PROJECT_OPTIONS* options,
                                                        ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_project<HDB_BOOL_OPTION>(options, variable);
}
const HDB_BOOL_OPTION* HDB_BOOL_OPTION::get_bool_option(const HDB_OPTION_INTERFACE* iface,
                                                        ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_interface<HDB_BOOL_OPTION>(iface, variable);
}
const HDB_BOOL_OPTION* HDB_BOOL_OPTION::get_bool_option(const HDB_INSTANCE_NAME* instance,
                                                        ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_instance<HDB_BOOL_OPTION>(instance, variable);
}

const HDB_ENUM_OPTION* HDB_ENUM_OPTION::get_enum_option(const CMP_PROJECT_OPTIONS* options,
                                                        ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_project<HDB_ENUM_OPTION>(options, variable);
}
const HDB_ENUM_OPTION* HDB_ENUM_OPTION::get_enum_option(const HDB_OPTION_INTERFACE* iface,
                                                        ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_interface<HDB_ENUM_OPTION>(iface, variable);
}
const HDB_ENUM_OPTION* HDB_ENUM_OPTION::get_enum_option(const HDB_INSTANCE_NAME* instance,
                                                        ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_instance<HDB_ENUM_OPTION>(instance, variable);
}

const HDB_STRING_OPTION* HDB_STRING_OPTION::get_string_option(const CMP_PROJECT_OPTIONS* options,
                                                              ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_project<HDB_STRING_OPTION>(options, variable);
}
const HDB_STRING_OPTION* HDB_STRING_OPTION::get_string_option(const HDB_OPTION_INTERFACE* iface,
                                                              ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_interface<HDB_STRING_OPTION>(iface, variable);
}
const HDB_STRING_OPTION* HDB_STRING_OPTION::get_string_option(const HDB_INSTANCE_NAME* instance,
                                                              ACF_VARIABLE_TYPE_ENUM variable) {
    return lookup_instance<HDB_STRING_OPTION>(instance, variable);
}

void HDB_OPTION_INTERFACE::set_value(ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
    // variable must lie in [0, ACF_VARIABLE_MAX); a null value removes it, so later lookups see
    // the variable unset.
    HDB_IE_UNLESS(variable >= 0 && variable < ACF_VARIABLE_MAX);
    if (!value) {
        m_values.erase(variable);
        return;
    }
    // Overwrites any earlier value of the same variable.
    m_values[variable] = value;
}

const char* HDB_OPTION_INTERFACE::get_value(ACF_VARIABLE_TYPE_ENUM variable) const {
    auto found = m_values.find(variable);
    return found == m_values.end() ? nullptr : found->second.c_str();
}

// Kept behind a pointer, with one mutex guarding both maps.
struct HDB_INSTANCE_ASSIGNMENT_COL::STATE {
    // What is made to one instance, with where each variable and source sits in it: an
    // instance may be the target of very many.
    struct MADE_TO {
        HDB_TWO_ENDED_ASSIGNMENT_VECTOR assignments;
        // positions indexes assignments by variable and source path, so a repeated assignment is
        // updated in place without scanning the vector.
        std::map<std::pair<ACF_VARIABLE_TYPE_ENUM, std::string>, size_t> positions;
    };
    mutable std::mutex mutex;
    INSTANCE_MAP assignments;
    std::map<std::string, MADE_TO, std::less<>> two_ended;
};

HDB_INSTANCE_ASSIGNMENT_COL::HDB_INSTANCE_ASSIGNMENT_COL() : m_state(new STATE) {}

HDB_INSTANCE_ASSIGNMENT_COL::~HDB_INSTANCE_ASSIGNMENT_COL() { delete m_state; }

HDB_OPTION_INTERFACE* HDB_INSTANCE_ASSIGNMENT_COL::get_or_create(const char* full_hpath) {
    HDB_IE_UNLESS(full_hpath && *full_hpath);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // An instance's first assignment creates its interface; the unique_ptr keeps the object at one
    // address until clear() or destruction.
    std::unique_ptr<HDB_OPTION_INTERFACE>& slot = m_state->assignments[full_hpath];
    if (!slot) slot = std::make_unique<HDB_OPTION_INTERFACE>();
    return slot.get();
}

const HDB_OPTION_INTERFACE* HDB_INSTANCE_ASSIGNMENT_COL::find(const char* full_hpath) const {
    // A null or empty path finds nothing.
    if (!full_hpath || !*full_hpath) return nullptr;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto found = m_state->assignments.find(std::string_view(full_hpath));
    return found == m_state->assignments.end() ? nullptr : found->second.get();
}

void HDB_INSTANCE_ASSIGNMENT_COL::set_value(const char* full_hpath, ACF_VARIABLE_TYPE_ENUM variable,
                                            const char* value) {
    // Creates the instance's interface when it has none, even when value is null.
    get_or_create(full_hpath)->set_value(variable, value);
}

void HDB_INSTANCE_ASSIGNMENT_COL::set_two_ended_value(const char* from_hpath, const char* to_hpath,
                                                      ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
    HDB_IE_UNLESS(from_hpath && *from_hpath && to_hpath && *to_hpath);
    HDB_IE_UNLESS(variable >= 0 && variable < ACF_VARIABLE_MAX);
    HDB_IE_UNLESS(value != nullptr);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    STATE::MADE_TO& made_to = m_state->two_ended[to_hpath];
    // try_emplace claims the next vector index only for a new (variable, source) pair. Example:
    // for one variable, assignments from "a", then "b", then "a" again leave two entries, the
    // first holding the latest value.
    auto placed = made_to.positions.try_emplace({variable, from_hpath}, made_to.assignments.size());
    if (!placed.second) {
        made_to.assignments[placed.first->second].value = value;
        return;
    }
    // Appending keeps assignments in first-made order, with indexes matching those stored in
    // positions.
    made_to.assignments.push_back({variable, YTL_STL_STRING(from_hpath), YTL_STL_STRING(value)});
}

HDB_TWO_ENDED_ASSIGNMENT_VECTOR HDB_INSTANCE_ASSIGNMENT_COL::find_two_ended(const char* to_hpath) const {
    if (!to_hpath || !*to_hpath) return {};
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto found = m_state->two_ended.find(std::string_view(to_hpath));
    // Returns a copy, so later assignments do not change the caller's vector.
    return found == m_state->two_ended.end() ? HDB_TWO_ENDED_ASSIGNMENT_VECTOR() : found->second.assignments;
}

void HDB_INSTANCE_ASSIGNMENT_COL::clear() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->assignments.clear();
    // Every interface is destroyed, so pointers returned earlier by get_or_create or find no
    // longer point to live objects.
    m_state->two_ended.clear();
}

HDB_INSTANCE_ASSIGNMENT_COL* HDB_INSTANCE_ASSIGNMENTS::get_current() {
    HDB_INSTANCE_ASSIGNMENT_COL* current = s_current_assignments.load();
    // With none installed, the process-wide default collection is used.
    return current != nullptr ? current : process_assignments();
}

HDB_INSTANCE_ASSIGNMENT_COL* HDB_INSTANCE_ASSIGNMENTS::set_current(HDB_INSTANCE_ASSIGNMENT_COL* assignments) {
    // Returns the previous collection so a caller can restore it; installing null returns to the
    // default.
    return s_current_assignments.exchange(assignments);
}

const HDB_OPTION_INTERFACE* HDB_INSTANCE_ASSIGNMENTS::find(const HDB_INSTANCE_NAME* instance) {
    // A null instance gives null; otherwise the lookup goes by the instance's full path in the
    // current collection.
    return instance ? find(instance->get_full_hpath()) : nullptr;
}
