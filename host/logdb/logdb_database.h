// The project's log database: typed entries of texts that later compile stages and
// reports read (merged atoms, reconfiguration changes).
#pragma once

#include <string>
#include <utility>
#include <vector>

class LOGDB_DATABASE_ENTRY {
public:
    LOGDB_DATABASE_ENTRY(int type, std::vector<std::string> texts) : m_type(type), m_texts(std::move(texts)) {}

    int get_type() const { return m_type; }
    const std::vector<std::string>& get_texts() const { return m_texts; }

private:
    int m_type;
    std::vector<std::string> m_texts;
};

class LOGDB_DATABASE {
public:
    // Opens the project's database unless the setting "host_logdb" (default on) is off;
    // loading again keeps the open one and its entries.
    static void load_database();
    // Null when no database is loaded.
    static LOGDB_DATABASE* get_database();
    // Closes the database and drops its entries.
    static void unload_database();

    void add_entry(const LOGDB_DATABASE_ENTRY& entry);
    // In the order they were added.
    const std::vector<LOGDB_DATABASE_ENTRY>& get_entries() const { return m_entries; }

private:
    LOGDB_DATABASE() = default;

    std::vector<LOGDB_DATABASE_ENTRY> m_entries;
};
