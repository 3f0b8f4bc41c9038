/*
 * Answers questions about transceiver power supplies from per-family constant tables, and owns the
 * single PMA utility object. Each query first finds the supply's row for the current device's
 * family through cut_hssi_supply_row. The legal-voltage and default queries also require that the
 * device has transceiver strips. An atom's supply parameter narrows the legal list to one voltage,
 * or yields the whole legal list when it is DEV_VOLTAGE_AUTO. The object is created lazily by
 * get_util and lives until destroy_util; the other members read only the tables, the current
 * device and the atoms.
 */
#include "host/cut/cut_torvik_hssi_pma_util.h"

#include <span>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fsac/fsac_op.h"

namespace {

// Set by the first get_util and reset to null by destroy_util, so a later get_util builds a new
// object.
CUT_TORVIK_HSSI_PMA_UTIL* s_util = nullptr;

// Legal voltages lowest first; the default is one of them.
struct CUT_HSSI_SUPPLY_VOLTAGES {
    // Matched against the queried supply; each family's table holds one row per supply.
    DEV_POWER_SUPPLY_ENUM supply;
    // The atom parameter that restricts this supply; CGA_ENUM_DATA_MAX marks a supply without one,
    // which get_power_supply_voltage_for_hssi_atom rejects.
    CGA_ENUM_DATA_ENUM atom_key;
    // A row listing fewer than three voltages leaves the trailing slots value-initialized; only
    // entries other than DEV_VOLTAGE_INVALID reach callers.
    DEV_VOLTAGE_ENUM legal[3];
    DEV_VOLTAGE_ENUM default_voltage;
    // Returned by get_user_string_for_power_supply; Dralen and Mirtel name their PLL and
    // receive-buffer supplies differently from Torvik.
    const char* user_string;
};

// The clock network runs at the transmit buffers' voltage and has no atom parameter.
constexpr CUT_HSSI_SUPPLY_VOLTAGES s_hssi_supply_voltages[] = {
    {DEV_POWER_SUPPLY_HSSI_PLL, CGA_ENUM_HSSI_PLL_SUPPLY_VOLTAGE, {DEV_VOLTAGE_1V5, DEV_VOLTAGE_1V8}, DEV_VOLTAGE_1V5,
     "VCC_HSSI_PLL"},
    {DEV_POWER_SUPPLY_HSSI_RX_BUFFER, CGA_ENUM_HSSI_RX_BUFFER_SUPPLY_VOLTAGE, {DEV_VOLTAGE_0V85, DEV_VOLTAGE_0V9},
     DEV_VOLTAGE_0V9, "VCC_HSSI_RX"},
    {DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, CGA_ENUM_DATA_MAX, {DEV_VOLTAGE_1V0, DEV_VOLTAGE_1V1, DEV_VOLTAGE_1V2},
     DEV_VOLTAGE_1V0, "VCC_HSSI_CLKNET"},
    {DEV_POWER_SUPPLY_HSSI_TX_BUFFER, CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE,
     {DEV_VOLTAGE_1V0, DEV_VOLTAGE_1V1, DEV_VOLTAGE_1V2}, DEV_VOLTAGE_1V0, "VCC_HSSI_TX"},
    {DEV_POWER_SUPPLY_HSSI_DIGITAL, CGA_ENUM_HSSI_DIGITAL_SUPPLY_VOLTAGE, {DEV_VOLTAGE_0V85, DEV_VOLTAGE_0V9},
     DEV_VOLTAGE_0V85, "VCC_HSSI_DIG"},
    {DEV_POWER_SUPPLY_HSSI_AUX, CGA_ENUM_HSSI_AUX_SUPPLY_VOLTAGE, {DEV_VOLTAGE_1V8}, DEV_VOLTAGE_1V8, "VCC_HSSI_AUX"},
};

// The smaller families feed their hard IP from supply 18 and their buffers' analog
// parts from supply 9.
constexpr CUT_HSSI_SUPPLY_VOLTAGES s_dralen_hssi_supply_voltages[] = {
    {DEV_POWER_SUPPLY_HSSI_PLL, CGA_ENUM_HSSI_PLL_SUPPLY_VOLTAGE, {DEV_VOLTAGE_2V5, DEV_VOLTAGE_3V0}, DEV_VOLTAGE_2V5,
     "VCC_HSSI_BUF_AUX"},
    {DEV_POWER_SUPPLY_HSSI_RX_BUFFER, CGA_ENUM_HSSI_RX_BUFFER_SUPPLY_VOLTAGE, {DEV_VOLTAGE_1V1, DEV_VOLTAGE_1V2},
     DEV_VOLTAGE_1V1, "VCC_HSSI_HIP"},
    {DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, CGA_ENUM_DATA_MAX, {DEV_VOLTAGE_1V1, DEV_VOLTAGE_1V2}, DEV_VOLTAGE_1V1,
     "VCC_HSSI_CLKNET"},
    {DEV_POWER_SUPPLY_HSSI_TX_BUFFER, CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, {DEV_VOLTAGE_1V1, DEV_VOLTAGE_1V2},
     DEV_VOLTAGE_1V1, "VCC_HSSI_TX"},
    {DEV_POWER_SUPPLY_HSSI_DIGITAL, CGA_ENUM_HSSI_DIGITAL_SUPPLY_VOLTAGE, {DEV_VOLTAGE_1V1, DEV_VOLTAGE_1V2},
     DEV_VOLTAGE_1V1, "VCC_HSSI_DIG"},
    {DEV_POWER_SUPPLY_HSSI_AUX, CGA_ENUM_HSSI_AUX_SUPPLY_VOLTAGE, {DEV_VOLTAGE_2V5, DEV_VOLTAGE_3V0}, DEV_VOLTAGE_2V5,
     "VCC_HSSI_AUX"},
};

// The low-cost family's transmit side runs slower and lower.
constexpr CUT_HSSI_SUPPLY_VOLTAGES s_mirtel_hssi_supply_voltages[] = {
    {DEV_POWER_SUPPLY_HSSI_PLL, CGA_ENUM_HSSI_PLL_SUPPLY_VOLTAGE, {DEV_VOLTAGE_2V5}, DEV_VOLTAGE_2V5,
     "VCC_HSSI_BUF_AUX"},
    {DEV_POWER_SUPPLY_HSSI_RX_BUFFER, CGA_ENUM_HSSI_RX_BUFFER_SUPPLY_VOLTAGE, {DEV_VOLTAGE_1V1}, DEV_VOLTAGE_1V1,
     "VCC_HSSI_HIP"},
    {DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, CGA_ENUM_DATA_MAX, {DEV_VOLTAGE_1V0, DEV_VOLTAGE_1V1}, DEV_VOLTAGE_1V1,
     "VCC_HSSI_CLKNET"},
    {DEV_POWER_SUPPLY_HSSI_TX_BUFFER, CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, {DEV_VOLTAGE_1V0, DEV_VOLTAGE_1V1},
     DEV_VOLTAGE_1V1, "VCC_HSSI_TX"},
    {DEV_POWER_SUPPLY_HSSI_DIGITAL, CGA_ENUM_HSSI_DIGITAL_SUPPLY_VOLTAGE, {DEV_VOLTAGE_1V1}, DEV_VOLTAGE_1V1,
     "VCC_HSSI_DIG"},
    {DEV_POWER_SUPPLY_HSSI_AUX, CGA_ENUM_HSSI_AUX_SUPPLY_VOLTAGE, {DEV_VOLTAGE_2V5}, DEV_VOLTAGE_2V5, "VCC_HSSI_AUX"},
};

// Pairs a family with its supply table; a family absent from s_hssi_family_voltages gets no row
// for any supply, so every query on it comes back empty, false or with the numbered fallback name.
struct CUT_HSSI_FAMILY_VOLTAGES {
    DEV_FAMILY_ENUM family;
    std::span<const CUT_HSSI_SUPPLY_VOLTAGES> rows;
};

constexpr CUT_HSSI_FAMILY_VOLTAGES s_hssi_family_voltages[] = {
    {DEV_FAMILY_TORVIK, s_hssi_supply_voltages},
    {DEV_FAMILY_DRALEN, s_dralen_hssi_supply_voltages},
    {DEV_FAMILY_MIRTEL, s_mirtel_hssi_supply_voltages},
};

// The current device's family answers; without one, Torvik's names the supplies and
// reads the atoms.
const CUT_HSSI_SUPPLY_VOLTAGES* cut_hssi_supply_row(DEV_POWER_SUPPLY_ENUM supply) {
    // Without a current device the Torvik table is used, so names and atom parameters still
    // resolve; the legal and default queries still return nothing, because
    // cut_current_device_has_hssi_strips is false then.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_FAMILY_ENUM family =
        device != nullptr ? device->get_basic_info()->get_family_enum() : DEV_FAMILY_TORVIK;
    // Linear scan: a Mirtel device asking for DEV_POWER_SUPPLY_HSSI_TX_BUFFER gets the fourth
    // Mirtel row, with legal 1V0 and 1V1 and default 1V1.
    for (const CUT_HSSI_FAMILY_VOLTAGES& table : s_hssi_family_voltages) {
        if (table.family != family) continue;
        for (const CUT_HSSI_SUPPLY_VOLTAGES& row : table.rows) {
            if (row.supply == supply) return &row;
        }
    }
    return nullptr;
}

// True only when the device, its die info, the placement die info and at least one HSSI channel
// element all exist.
bool cut_current_device_has_hssi_strips() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr || device->get_die_info() == nullptr) return false;
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    return die != nullptr && die->get_place_info()->get_num_element(DEV_ELEMENT_HSSI_CHANNEL) > 0;
}

}  // namespace

// Creates the object on the first call; util_exists never creates it and only reports whether it
// is live.
CUT_TORVIK_HSSI_PMA_UTIL* CUT_TORVIK_HSSI_PMA_UTIL::get_util() {
    if (!s_util) s_util = new CUT_TORVIK_HSSI_PMA_UTIL();
    return s_util;
}

bool CUT_TORVIK_HSSI_PMA_UTIL::util_exists() { return s_util != nullptr; }

// Deleting null does nothing, so a second call is harmless; resetting the pointer lets get_util
// build a fresh object.
void CUT_TORVIK_HSSI_PMA_UTIL::destroy_util() {
    delete s_util;
    s_util = nullptr;
}

// Records the call together with the netlist's node count, or 0 for a null netlist, and returns
// whatever fsac_record returns.
bool CUT_TORVIK_HSSI_PMA_UTIL::process_hssi_pma_acf_parameters(CDB_ATOM_NETLIST* netlist) {
    return fsac_record("CUT_TORVIK_HSSI_PMA_UTIL::process_hssi_pma_acf_parameters",
                       fsac_trace_args(netlist ? static_cast<long long>(netlist->get_node_count()) : 0LL));
}

void CUT_TORVIK_HSSI_PMA_UTIL::get_legal_voltages_for_current_device(DEV_POWER_SUPPLY_ENUM supply,
                                                                     CUT_VOLTAGE_VECTOR& voltages) const {
    // Cleared first, so each early return leaves an empty list instead of the caller's old
    // contents.
    voltages.clear();
    const CUT_HSSI_SUPPLY_VOLTAGES* row = cut_hssi_supply_row(supply);
    if (row == nullptr || !cut_current_device_has_hssi_strips()) return;
    // Copies the row's voltages in table order, lowest first; for example, Torvik's transmit
    // buffer gives 1V0, 1V1, 1V2.
    for (DEV_VOLTAGE_ENUM voltage : row->legal) {
        if (voltage != DEV_VOLTAGE_INVALID) voltages.push_back(voltage);
    }
}

std::string CUT_TORVIK_HSSI_PMA_UTIL::get_user_string_for_power_supply(DEV_POWER_SUPPLY_ENUM supply) const {
    const CUT_HSSI_SUPPLY_VOLTAGES* row = cut_hssi_supply_row(supply);
    // Unlike the voltage queries, this needs no transceiver strips; an unknown supply reads "power
    // supply " followed by its number.
    if (row == nullptr) return "power supply " + std::to_string(static_cast<int>(supply));
    return row->user_string;
}

DEV_VOLTAGE_ENUM CUT_TORVIK_HSSI_PMA_UTIL::get_default_voltage_for_current_device(DEV_POWER_SUPPLY_ENUM supply) const {
    const CUT_HSSI_SUPPLY_VOLTAGES* row = cut_hssi_supply_row(supply);
    // Uses the same row and strip checks as get_legal_voltages_for_current_device.
    if (row == nullptr || !cut_current_device_has_hssi_strips()) return DEV_VOLTAGE_INVALID;
    return row->default_voltage;
}

bool CUT_TORVIK_HSSI_PMA_UTIL::get_power_supply_voltage_for_hssi_atom(const CDB_ATOM_NODE* atom,
                                                                      DEV_POWER_SUPPLY_ENUM supply,
                                                                      CUT_VOLTAGE_VECTOR& voltages) const {
    const CUT_HSSI_SUPPLY_VOLTAGES* row = cut_hssi_supply_row(supply);
    // Checked before the list is cleared, so a false return leaves the caller's list as it was;
    // the clock-network row fails here because its key is CGA_ENUM_DATA_MAX.
    if (atom == nullptr || row == nullptr || row->atom_key == CGA_ENUM_DATA_MAX) return false;
    voltages.clear();
    int value = DEV_VOLTAGE_INVALID;
    // An atom on which the parameter cannot be read returns true with an empty list, which callers
    // read as no restriction.
    if (!cga_current_interface()->get_enum_data(atom, row->atom_key, &value)) return true;
    if (value == DEV_VOLTAGE_AUTO)
        get_legal_voltages_for_current_device(supply, voltages);
    else
        voltages.push_back(static_cast<DEV_VOLTAGE_ENUM>(value));
    return true;
}

void CUT_TORVIK_HSSI_PMA_UTIL::set_supply_voltage_dependent_parameters(CDB_ATOM_NODE* atom,
                                                                      DEV_POWER_SUPPLY_ENUM supply,
                                                                      DEV_VOLTAGE_ENUM voltage) const {
    // Only the transmit-buffer supply drives a setting; it is written on both receive and transmit
    // PMA buffer atoms.
    if (atom == nullptr || supply != DEV_POWER_SUPPLY_HSSI_TX_BUFFER) return;
    if (!atom->is_hssi_pma_rx_buf() && !atom->is_hssi_pma_tx_buf()) return;
    cga_current_interface()->set_enum_data(atom, CGA_ENUM_HSSI_PMA_BUF_SUPPLY_VOLTAGE_SETTING, voltage);
}
