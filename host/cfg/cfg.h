// Settings store: INI switches and values by key.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

bool cfg_is_on(const char* key, bool default_value = false);
int cfg_get_int_value(const char* key, int default_value = 0);
// The value's text; the empty string when the key is unset (never null).
// Valid until the key changes.
const char* cfg_get_value(const char* key);
// The fit's own change of a setting: a key the user gave (cfg_load_ini,
// cfg_apply_override) keeps the user's value, an empty one too.
void cfg_set_on(const char* key);
void cfg_set_off(const char* key);
void cfg_set_value(const char* key, const char* value);
bool cfg_is_set(const char* key);
void cfg_unset(const char* key);
void cfg_clear();

// Loads an INI file (`key=value` lines, `#` or `;` comments, `[section]` headers
// ignored), a FIFO's until its writer closes it. On a malformed line nothing is loaded
// and `error` names file and line; so it does for a file that cannot be read (with the
// system's reason) or that passes the bounds below. `keys`, when given, receives each key
// with the line that gave its value (its last), in line order.
struct CFG_INI_KEY {
    std::string key;
    int line = 0;
};
bool cfg_load_ini(const std::string& path, std::string& error, std::vector<CFG_INI_KEY>* keys = nullptr);
// Far above any real settings file's.
constexpr size_t CFG_INI_MAX_FILE_BYTES = size_t{16} << 20;
constexpr size_t CFG_INI_MAX_LINE_BYTES = size_t{1} << 20;
// Applies one `key=value` override; false with `error` when it is malformed.
bool cfg_apply_override(const std::string& assignment, std::string& error);
// True once any cfg_ query asked for the key (whether it was set or not).
bool cfg_was_read(const std::string& key);

// A value that a typed query (cfg_is_on, cfg_get_int_value) could not take as its type,
// and answered with the default instead.
struct CFG_BAD_VALUE {
    std::string key;
    std::string value;
    // What the query takes: "on or off (or true/false, yes/no, 1/0)" or "a whole number".
    std::string expected;
};
// The bad values read since they were set, by key; a value set again is forgotten.
std::vector<CFG_BAD_VALUE> cfg_bad_values();
// The key of a `key=value` override; empty when it is malformed.
std::string cfg_override_key(const std::string& assignment);
// The first value, in key order, that is a whole number (an optional sign and decimal
// digits) outside the int range, which no setting takes; false when there is none.
bool cfg_find_whole_number_out_of_range(std::string& key, std::string& value);
