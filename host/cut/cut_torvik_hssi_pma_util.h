// The transceiver analog (PMA) utility of the compile: one object, created on first
// use and destroyed by `destroy_util`.
#pragma once

#include <string>
#include <vector>

#include "host/cut/cut_enums.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

using CUT_VOLTAGE_VECTOR = std::vector<DEV_VOLTAGE_ENUM, MEM_STL_ALLOCATOR<DEV_VOLTAGE_ENUM>>;

class CUT_TORVIK_HSSI_PMA_UTIL {
public:
    MEM_CLASS_NEW_DELETE(CUT_TORVIK_HSSI_PMA_UTIL)

    // Never null.
    static CUT_TORVIK_HSSI_PMA_UTIL* get_util();
    static bool util_exists();
    static void destroy_util();

    // Applies the user's transceiver analog settings to the atoms; a recording stand-in.
    bool process_hssi_pma_acf_parameters(CDB_ATOM_NETLIST* netlist);

    // The voltages the current device's family allows for a transceiver supply, lowest
    // first; none without a current device with transceiver strips or for another supply.
    void get_legal_voltages_for_current_device(DEV_POWER_SUPPLY_ENUM supply, CUT_VOLTAGE_VECTOR& voltages) const;
    // The supply's name as the user knows it from the pin-out.
    std::string get_user_string_for_power_supply(DEV_POWER_SUPPLY_ENUM supply) const;
    // DEV_VOLTAGE_INVALID where get_legal_voltages_for_current_device gives none.
    DEV_VOLTAGE_ENUM get_default_voltage_for_current_device(DEV_POWER_SUPPLY_ENUM supply) const;
    // The voltages of the supply the atom accepts, by its supply parameter: none when it
    // has none (no restriction), every legal one for DEV_VOLTAGE_AUTO, else the one it
    // names. False, leaving the list alone, for a null atom or a supply without a
    // parameter.
    bool get_power_supply_voltage_for_hssi_atom(const CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                CUT_VOLTAGE_VECTOR& voltages) const;
    // The PMA buffers' settings follow the transmit-buffer supply; other atoms and
    // supplies have nothing that depends on the voltage.
    void set_supply_voltage_dependent_parameters(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                 DEV_VOLTAGE_ENUM voltage) const;

private:
    CUT_TORVIK_HSSI_PMA_UTIL() = default;
    ~CUT_TORVIK_HSSI_PMA_UTIL() = default;
};
