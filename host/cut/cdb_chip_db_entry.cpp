/*
 * Implements the chip entry. The two netlists are owned through gen_replace_owned and deleted with
 * the entry. The voltages sit in one map keyed by supply, region and die, where a key never set
 * reads as -1.
 */
#include "host/cut/cdb_chip_db_entry.h"

#include "host/cdb/cdb_re_node.h"
#include "host/cut/cut_internal_error.h"
#include "host/gen/gen_owned.h"
#include "host/u2b/u2b_bcm_netlist.h"

CDB_CHIP_DB_ENTRY::CDB_CHIP_DB_ENTRY(DEV_PART_ENUM part) : m_part(part) {}

// Only the two owned netlists are deleted here; the configuration-record database is left alone,
// since the entry only holds it.
CDB_CHIP_DB_ENTRY::~CDB_CHIP_DB_ENTRY() {
    delete m_bcm_netlist;
    delete m_re_netlist;
}

void CDB_CHIP_DB_ENTRY::set_re_netlist(CDB_RE_NETLIST* netlist) { gen_replace_owned(m_re_netlist, netlist); }

void CDB_CHIP_DB_ENTRY::set_bcm_netlist(U2B_BCM_NETLIST* netlist) { gen_replace_owned(m_bcm_netlist, netlist); }

void CDB_CHIP_DB_ENTRY::set_power_region_voltage(DEV_POWER_SUPPLY_ENUM supply, int region, int voltage, int die) {
    CUT_IE_UNLESS(supply > DEV_POWER_SUPPLY_INVALID && supply < DEV_POWER_SUPPLY_MAX);
    CUT_IE_UNLESS(region >= 0 && die >= 0);
    // Setting the same supply, region and die again replaces the earlier voltage rather than
    // adding a second one.
    m_voltages[REGION_KEY(supply, region, die)] = voltage;
}

int CDB_CHIP_DB_ENTRY::get_power_region_voltage(DEV_POWER_SUPPLY_ENUM supply, int region, int die) const {
    auto found = m_voltages.find(REGION_KEY(supply, region, die));
    return found == m_voltages.end() ? -1 : found->second;
}

bool CDB_CHIP_DB_ENTRY::has_power_region_voltage(DEV_POWER_SUPPLY_ENUM supply, int region, int die) const {
    return m_voltages.count(REGION_KEY(supply, region, die)) != 0;
}
