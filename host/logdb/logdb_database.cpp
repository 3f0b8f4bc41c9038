/*
 * Keeps at most one log database in a function-local owning pointer, created by load_database when
 * the setting allows and destroyed by unload_database.
 */
#include "host/logdb/logdb_database.h"

#include <memory>

#include "host/cfg/cfg.h"

namespace {

std::unique_ptr<LOGDB_DATABASE>& logdb_instance() {
    static std::unique_ptr<LOGDB_DATABASE> s_database;
    return s_database;
}

}  // namespace

void LOGDB_DATABASE::load_database() {
    // An open database is kept with its entries.
    if (logdb_instance() || !cfg_is_on("host_logdb", true)) return;
    logdb_instance().reset(new LOGDB_DATABASE());
}

LOGDB_DATABASE* LOGDB_DATABASE::get_database() { return logdb_instance().get(); }

void LOGDB_DATABASE::unload_database() { logdb_instance().reset(); }

void LOGDB_DATABASE::add_entry(const LOGDB_DATABASE_ENTRY& entry) { m_entries.push_back(entry); }
