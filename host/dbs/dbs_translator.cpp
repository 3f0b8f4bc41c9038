/*
 * Turns port types and clock parameter numbers into debug names. Clock names come from constant
 * tables, and names for numbers the tables lack are generated and cached for the life of the
 * process.
 */
#include "host/dbs/dbs_translator.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "host/gen/gen_named_key.h"

namespace {

constexpr GEN_NAMED_KEY<int> s_clock_type_names[] = {
    {CDB_CLKBUF_CLOCK_TYPE_INVALID, "CLOCK_TYPE_INVALID"},
    {CDB_CLKBUF_CLOCK_TYPE_AUTO, "CLOCK_TYPE_AUTO"},
    {CDB_CLKBUF_CLOCK_TYPE_GLOBAL, "CLOCK_TYPE_GLOBAL"},
    {CDB_CLKBUF_CLOCK_TYPE_REGIONAL, "CLOCK_TYPE_REGIONAL"},
    {CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, "CLOCK_TYPE_EXTERNAL"},
    {CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, "CLOCK_TYPE_DUAL_REGIONAL"},
    {CDB_CLKBUF_CLOCK_TYPE_PERIPHERY, "CLOCK_TYPE_PERIPHERY"},
};

constexpr GEN_NAMED_KEY<int> s_mimic_fbclk_names[] = {
    {CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK, "MIMIC_FBCLK_GLOBAL_CLOCK"},
    {CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK, "MIMIC_FBCLK_REGIONAL_CLOCK"},
    {CDB_PLL_MIMIC_FBCLK_NONE, "MIMIC_FBCLK_NONE"},
};

// Names of numbers outside the tables are made once and kept for the process.
template <size_t N>
const char* dbs_value_name(const GEN_NAMED_KEY<int> (&table)[N], const char* prefix, int value) {
    // A known value returns the table's static string without taking the lock, since the tables
    // are read-only.
    if (const char* name = gen_name_of(table, value)) return name;
    static std::mutex s_mutex;
    // Each template instance, one per table size, has its own mutex and map. Map nodes never move,
    // so a returned c_str stays valid. For example, clock type 42 yields "CLOCK_TYPE_42", and a
    // repeat call returns the same pointer because emplace keeps the existing entry.
    static std::map<std::string, std::string> s_names;
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%s_%d", prefix, value);
    const std::lock_guard<std::mutex> lock(s_mutex);
    return s_names.emplace(buffer, buffer).first->second.c_str();
}

}  // namespace

const char* DBS_TRANSLATOR::get_debug_string_name(DB_INPUT_PORT_TYPE port_type) {
    // Reads the name straight from DB_INPUT_PORT_TYPE_STRING, indexed by the port type's number.
    return DB_INPUT_PORT_TYPE_STRING[port_type];
}

const char* DBS_TRANSLATOR::get_debug_string_name(CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type) {
    return dbs_value_name(s_clock_type_names, "CLOCK_TYPE", clock_type);
}

const char* DBS_TRANSLATOR::get_debug_string_name(CDB_PLL_MIMIC_FBCLK_ENUM mimic_type) {
    return dbs_value_name(s_mimic_fbclk_names, "MIMIC_FBCLK", mimic_type);
}
