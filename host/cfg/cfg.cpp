/*
 * Keeps one process-wide table of text settings behind a shared mutex, filled from an INI file,
 * from "key=value" overrides or from code, and read back as text, on/off or whole numbers. Every
 * query also records its key in a separate read set, whether or not the key has a value, and a
 * value that a typed query cannot parse is recorded by key until that key is set, unset, loaded
 * again or cleared. Keys from a file or an override are marked as the user's, so cfg_set_on and
 * cfg_set_off leave them alone. Each of the three stores has its own lock, and no function here
 * holds two of them at once.
 */
#include "host/cfg/cfg.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <sstream>
#include <utility>

#include "host/fio/fio_input_file.h"

namespace {

struct CFG_STORE {
    std::shared_mutex mutex;
    // Node-based, so a value's text stays put while other keys change.
    std::map<std::string, std::string> values;
    // The keys whose values the user gave.
    std::set<std::string> user_keys;
};

// A function-local static is built on first use, so a call made from another file's static
// initialiser still finds the store constructed.
CFG_STORE& cfg_store() {
    static CFG_STORE s_store;
    return s_store;
}

// Every key asked for, set or not, so that a driver can tell a key nothing reads.
struct CFG_READ_KEYS {
    std::mutex mutex;
    std::set<std::string> keys;
};

CFG_READ_KEYS& cfg_read_keys() {
    static CFG_READ_KEYS s_read;
    return s_read;
}

// The set collapses duplicates, so a key asked for a thousand times costs one entry.
void cfg_note_read(const char* key) {
    CFG_READ_KEYS& read = cfg_read_keys();
    std::lock_guard<std::mutex> lock(read.mutex);
    read.keys.emplace(key);
}

// The values a typed query could not read, by key, so that a driver can name them.
struct CFG_BAD_VALUES {
    std::mutex mutex;
    std::map<std::string, CFG_BAD_VALUE> values;
};

CFG_BAD_VALUES& cfg_bad_value_store() {
    static CFG_BAD_VALUES s_bad;
    return s_bad;
}

// emplace keeps an existing entry, so the first bad value recorded for a key stays until
// cfg_forget_bad_values drops it.
void cfg_note_bad_value(const char* key, const std::string& value, const char* expected) {
    CFG_BAD_VALUES& bad = cfg_bad_value_store();
    std::lock_guard<std::mutex> lock(bad.mutex);
    bad.values.emplace(key, CFG_BAD_VALUE{key, value, expected});
}

// A null key clears every entry; any other key drops only its own.
void cfg_forget_bad_values(const char* key) {
    CFG_BAD_VALUES& bad = cfg_bad_value_store();
    std::lock_guard<std::mutex> lock(bad.mutex);
    if (key == nullptr) {
        bad.values.clear();
    } else {
        bad.values.erase(key);
    }
}

// Only the text is lowered, so `word` must already be lower case, as every entry in s_bool_words
// is. "TRUE" matches "true", while "tru" fails the final length check.
bool cfg_equals_ignoring_case(const std::string& text, const char* word) {
    size_t i = 0;
    for (; i < text.size() && word[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    }
    return i == text.size() && word[i] == '\0';
}

struct CFG_BOOL_WORD {
    const char* word;
    bool value;
};

const CFG_BOOL_WORD s_bool_words[] = {
    {"on", true},   {"true", true},   {"1", true},  {"yes", true},
    {"off", false}, {"false", false}, {"0", false}, {"no", false},
};

// On failure `value` is left untouched.
bool cfg_parse_bool(const std::string& text, bool& value) {
    for (const CFG_BOOL_WORD& w : s_bool_words) {
        if (cfg_equals_ignoring_case(text, w.word)) {
            value = w.value;
            return true;
        }
    }
    return false;
}

// strtol would skip leading white space, so " 5" is refused here. The end check refuses "5x" and
// the lone "-", where strtol stops at the start. The INT range check matters where long is 64
// bits: "3000000000" then parses without ERANGE but is still refused.
bool cfg_parse_int(const std::string& text, int& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    if (parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

std::string cfg_trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// Only white space can fail here after a split, because the key is taken from before the first
// '='.
bool cfg_is_valid_key(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '=') return false;
    }
    return true;
}

// Splits "key = value"; the value may be empty and may itself contain '='.
bool cfg_split_assignment(const std::string& text, std::string& key, std::string& value, std::string& problem) {
    // The first '=' splits the text, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = text.find('=');
    if (eq == std::string::npos) {
        problem = "expected key=value";
        return false;
    }
    key = cfg_trim(text.substr(0, eq));
    value = cfg_trim(text.substr(eq + 1));
    if (key.empty()) {
        problem = "missing key before '='";
        return false;
    }
    if (!cfg_is_valid_key(key)) {
        problem = "key '" + key + "' contains white space";
        return false;
    }
    return true;
}

// The read is recorded before the lookup, so absent keys count as read too. The value is copied
// while the shared lock is held.
bool cfg_lookup(const char* key, std::string& value) {
    if (key == nullptr) return false;
    cfg_note_read(key);
    CFG_STORE& store = cfg_store();
    std::shared_lock lock(store.mutex);
    auto it = store.values.find(key);
    if (it == store.values.end()) return false;
    value = it->second;
    return true;
}

}  // namespace

// " Yes " trims to "yes" and gives true. Unparsable text is recorded untrimmed, and the default is
// returned.
bool cfg_is_on(const char* key, bool default_value) {
    std::string text;
    bool value = default_value;
    if (!cfg_lookup(key, text)) return default_value;
    if (cfg_parse_bool(cfg_trim(text), value)) return value;
    cfg_note_bad_value(key, text, "on or off (or true/false, yes/no, 1/0)");
    return default_value;
}

// The same path as cfg_is_on: " 42 " gives 42, and "4.2" is recorded as bad and gives the default.
int cfg_get_int_value(const char* key, int default_value) {
    std::string text;
    int value = default_value;
    if (!cfg_lookup(key, text)) return default_value;
    if (cfg_parse_int(cfg_trim(text), value)) return value;
    cfg_note_bad_value(key, text, "a whole number");
    return default_value;
}

// The pointer is into the stored string. The map node keeps it in place while other keys change,
// but setting, unsetting or clearing this key may invalidate it.
const char* cfg_get_value(const char* key) {
    if (key == nullptr) return "";
    cfg_note_read(key);
    CFG_STORE& store = cfg_store();
    std::shared_lock lock(store.mutex);
    auto it = store.values.find(key);
    return it == store.values.end() ? "" : it->second.c_str();
}

// A null value is stored as empty text. A value set here is not marked as the user's. Bad-value
// notes are dropped only after the store lock is released.
void cfg_set_value(const char* key, const char* value) {
    if (key == nullptr) return;
    CFG_STORE& store = cfg_store();
    {
        std::unique_lock lock(store.mutex);
        store.values[key] = value != nullptr ? value : "";
    }
    cfg_forget_bad_values(key);
}

namespace {

// The user-key check takes a shared lock and releases it before cfg_set_value takes the exclusive
// one.
void cfg_set_unless_user_value(const char* key, const char* value) {
    if (key == nullptr) return;
    {
        CFG_STORE& store = cfg_store();
        std::shared_lock lock(store.mutex);
        if (store.user_keys.count(key) != 0) return;
    }
    cfg_set_value(key, value);
}

}  // namespace

void cfg_set_on(const char* key) { cfg_set_unless_user_value(key, "on"); }

void cfg_set_off(const char* key) { cfg_set_unless_user_value(key, "off"); }

// A key set to empty text still counts as set.
bool cfg_is_set(const char* key) {
    if (key == nullptr) return false;
    cfg_note_read(key);
    CFG_STORE& store = cfg_store();
    std::shared_lock lock(store.mutex);
    return store.values.count(key) != 0;
}

// Removing the user mark lets a later cfg_set_on or cfg_set_off set the key again.
void cfg_unset(const char* key) {
    if (key == nullptr) return;
    CFG_STORE& store = cfg_store();
    {
        std::unique_lock lock(store.mutex);
        store.values.erase(key);
        store.user_keys.erase(key);
    }
    cfg_forget_bad_values(key);
}

// The set of keys read is kept; only values, user marks and bad-value notes are cleared.
void cfg_clear() {
    {
        CFG_STORE& store = cfg_store();
        std::unique_lock lock(store.mutex);
        store.values.clear();
        store.user_keys.clear();
    }
    cfg_forget_bad_values(nullptr);
}

bool cfg_load_ini(const std::string& path, std::string& error, std::vector<CFG_INI_KEY>* keys) {
    // Read whole first: /dev/zero or a FIFO that never ends meets the bounds, and a
    // settings file that cannot be read loads nothing.
    const FIO_INPUT_LIMITS limits = {CFG_INI_MAX_FILE_BYTES, CFG_INI_MAX_LINE_BYTES};
    std::string whole;
    const FIO_INPUT_RESULT read = fio_read_input_file(path, limits, &whole);
    if (read.status != FIO_INPUT_OK) {
        error = path + ": " +
                (read.status == FIO_INPUT_FOLDER ? "is a folder, not a settings file"
                                                 : fio_input_failure_text(read, limits));
        return false;
    }
    std::istringstream in(whole);
    std::vector<std::pair<std::string, std::string>> loaded;
    std::map<std::string, int> lines;
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        // A UTF-8 byte-order mark is stripped from the first line only.
        if (line_number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        // A value is a C string to the fit, which would read only the text before the NUL.
        const size_t nul = line.find('\0');
        if (nul != std::string::npos) {
            error = path + ":" + std::to_string(line_number) + ": holds a NUL character at byte " +
                    std::to_string(nul) + " of the line, which no setting may hold";
            return false;
        }
        std::string text = cfg_trim(line);
        // Lines starting with '#' or ';' are comments. Section headers are only checked for their
        // ']' and then ignored, so keys are not qualified by section.
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        if (text[0] == '[') {
            if (text.back() != ']') {
                error = path + ":" + std::to_string(line_number) + ": section header without closing ']'";
                return false;
            }
            continue;
        }
        std::string key;
        std::string value;
        std::string problem;
        if (!cfg_split_assignment(text, key, value, problem)) {
            error = path + ":" + std::to_string(line_number) + ": " + problem;
            return false;
        }
        // A repeated key keeps the line number of its last appearance, and its later value wins
        // when the store is filled below.
        lines[key] = line_number;
        loaded.emplace_back(std::move(key), std::move(value));
    }
    // The store is touched only after every line has parsed, so a bad line anywhere leaves the
    // settings as they were.
    CFG_STORE& store = cfg_store();
    {
        std::unique_lock lock(store.mutex);
        for (auto& kv : loaded) {
            store.values[kv.first] = kv.second;
            store.user_keys.insert(kv.first);
        }
    }
    for (const auto& kv : loaded) cfg_forget_bad_values(kv.first.c_str());
    if (keys != nullptr) {
        keys->clear();
        for (const auto& entry : lines) keys->push_back({entry.first, entry.second});
        std::sort(keys->begin(), keys->end(),
                  [](const CFG_INI_KEY& a, const CFG_INI_KEY& b) { return a.line < b.line; });
    }
    return true;
}

// Malformed text leaves the store unchanged. The value is set first, and the user mark is added
// afterwards under a second lock.
bool cfg_apply_override(const std::string& assignment, std::string& error) {
    std::string key;
    std::string value;
    std::string problem;
    if (!cfg_split_assignment(assignment, key, value, problem)) {
        error = "setting '" + assignment + "': " + problem;
        return false;
    }
    cfg_set_value(key.c_str(), value.c_str());
    CFG_STORE& store = cfg_store();
    std::unique_lock lock(store.mutex);
    store.user_keys.insert(key);
    return true;
}

bool cfg_was_read(const std::string& key) {
    CFG_READ_KEYS& read = cfg_read_keys();
    std::lock_guard<std::mutex> lock(read.mutex);
    return read.keys.count(key) != 0;
}

// Returns empty text when the assignment does not split, so callers cannot tell that from a valid
// key.
std::string cfg_override_key(const std::string& assignment) {
    std::string key;
    std::string value;
    std::string problem;
    return cfg_split_assignment(assignment, key, value, problem) ? key : std::string();
}

// The copy comes out in ascending key order, because the map keeps its keys sorted.
std::vector<CFG_BAD_VALUE> cfg_bad_values() {
    CFG_BAD_VALUES& bad = cfg_bad_value_store();
    std::lock_guard<std::mutex> lock(bad.mutex);
    std::vector<CFG_BAD_VALUE> values;
    for (const auto& entry : bad.values) values.push_back(entry.second);
    return values;
}

// Looks for the first stored value, in key order, that is an optionally signed run of digits but
// still fails cfg_parse_int, which means it lies outside the int range, such as "99999999999".
// Empty text, a lone sign and text holding any non-digit are skipped.
bool cfg_find_whole_number_out_of_range(std::string& key, std::string& value) {
    CFG_STORE& store = cfg_store();
    std::shared_lock lock(store.mutex);
    for (const auto& entry : store.values) {
        const std::string text = cfg_trim(entry.second);
        const size_t first_digit = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
        if (first_digit == text.size()) continue;
        bool digits = true;
        for (size_t i = first_digit; i < text.size() && digits; ++i)
            digits = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        int parsed = 0;
        if (!digits || cfg_parse_int(text, parsed)) continue;
        key = entry.first;
        value = entry.second;
        return true;
    }
    return false;
}
