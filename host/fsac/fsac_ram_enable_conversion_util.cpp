/*
 * Keeps one registered utility in s_utility, which either way of destroying it leaves null; each
 * conversion records its name with the RAM's hierarchical path as argument.
 */
#include "host/fsac/fsac_ram_enable_conversion_util.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fsac/fsac_op.h"

FSAC_RAM_ENABLE_CONVERSION_UTIL* FSAC_RAM_ENABLE_CONVERSION_UTIL::s_utility = nullptr;

namespace {

// A null environment falls back to FITCC_ENV::s_env.
FITCC_ENV* fsac_env_or_current(FITCC_ENV* env) { return env != nullptr ? env : FITCC_ENV::s_env; }

bool fsac_record_ram_enable(const char* what, const CDB_ATOM_NODE* ram) {
    return fsac_record(std::string("FSAC_RAM_ENABLE_CONVERSION_UTIL ") + what,
                       ram != nullptr ? fsac_trace_args(ram->get_string_hpath()) : std::string());
}

}  // namespace

// m_env is resolved first, by declaration order, so the design lookup and the table see the
// fallback environment.
FSAC_RAM_ENABLE_CONVERSION_UTIL::FSAC_RAM_ENABLE_CONVERSION_UTIL(FITCC_ENV* env)
    : m_env(fsac_env_or_current(env)),
      m_design(m_env != nullptr ? m_env->get_design() : nullptr),
      m_netlist_mod_table(m_env) {}

FSAC_RAM_ENABLE_CONVERSION_UTIL::~FSAC_RAM_ENABLE_CONVERSION_UTIL() {
    // Only the registered instance clears s_utility; deleting another one leaves it.
    if (s_utility == this) s_utility = nullptr;
}

void FSAC_RAM_ENABLE_CONVERSION_UTIL::destroy_utility() {
    FSAC_RAM_ENABLE_CONVERSION_UTIL* utility = s_utility;
    // Cleared before deleting so get_utility already returns null while the utility is destroyed.
    s_utility = nullptr;
    delete utility;
}

bool FSAC_RAM_ENABLE_CONVERSION_UTIL::perform_ram_enable_conversion() {
    return fsac_record_ram_enable("perform_ram_enable_conversion", nullptr);
}

bool FSAC_RAM_ENABLE_CONVERSION_UTIL::do_wren_conversion(CDB_ATOM_NODE* ram) {
    return fsac_record_ram_enable("do_wren_conversion", ram);
}

bool FSAC_RAM_ENABLE_CONVERSION_UTIL::do_rden_conversion(CDB_ATOM_NODE* ram) {
    return fsac_record_ram_enable("do_rden_conversion", ram);
}

bool FSAC_RAM_ENABLE_CONVERSION_UTIL::do_dual_conversion(CDB_ATOM_NODE* ram) {
    return fsac_record_ram_enable("do_dual_conversion", ram);
}
