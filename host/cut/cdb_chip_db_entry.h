// The chip database entry of a compile: the part, the voltage chosen for each power
// region of each supply, and the configuration-record database built for the chip.
#pragma once

#include <map>
#include <tuple>
#include <utility>

#include "host/cut/cut_enums.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class CDB_RE_NETLIST;
class U2B_BCM_NETLIST;
class U2B_CONFIG_DB;

class CDB_CHIP_DB_ENTRY {
public:
    MEM_CLASS_NEW_DELETE(CDB_CHIP_DB_ENTRY)

    explicit CDB_CHIP_DB_ENTRY(DEV_PART_ENUM part);
    ~CDB_CHIP_DB_ENTRY();
    CDB_CHIP_DB_ENTRY(const CDB_CHIP_DB_ENTRY&) = delete;
    CDB_CHIP_DB_ENTRY& operator=(const CDB_CHIP_DB_ENTRY&) = delete;

    DEV_PART_ENUM get_part_enum() const { return m_part; }

    // Records the voltage of one power region of a supply on one die (0 on a
    // single-die device). An invalid supply, a negative region or a negative die is
    // an internal error.
    void set_power_region_voltage(DEV_POWER_SUPPLY_ENUM supply, int region, int voltage, int die);
    // The recorded voltage; -1 when none was recorded.
    int get_power_region_voltage(DEV_POWER_SUPPLY_ENUM supply, int region, int die) const;
    bool has_power_region_voltage(DEV_POWER_SUPPLY_ENUM supply, int region, int die) const;

    // The configuration-record database is owned by whoever set it; the entry only
    // holds it.
    U2B_CONFIG_DB* get_u2b_config_db() const { return m_u2b_config_db; }
    void set_u2b_config_db(U2B_CONFIG_DB* db) { m_u2b_config_db = db; }

    // The BCM netlist built from the records, owned by the entry; setting another
    // deletes the one held. Null until one is built.
    U2B_BCM_NETLIST* get_bcm_netlist() const { return m_bcm_netlist; }
    void set_bcm_netlist(U2B_BCM_NETLIST* netlist);

    // The routing of the placed design, owned by the entry; setting another deletes the
    // one held. Null until the design is routed.
    CDB_RE_NETLIST* get_re_netlist() const { return m_re_netlist; }
    void set_re_netlist(CDB_RE_NETLIST* netlist);

private:
    // Supply, region, die.
    using REGION_KEY = std::tuple<int, int, int>;
    using VOLTAGE_MAP = std::map<REGION_KEY, int, std::less<REGION_KEY>,
                                 MEM_STL_ALLOCATOR<std::pair<const REGION_KEY, int>>>;

    DEV_PART_ENUM m_part;
    VOLTAGE_MAP m_voltages;
    U2B_CONFIG_DB* m_u2b_config_db = nullptr;
    U2B_BCM_NETLIST* m_bcm_netlist = nullptr;
    CDB_RE_NETLIST* m_re_netlist = nullptr;
};
