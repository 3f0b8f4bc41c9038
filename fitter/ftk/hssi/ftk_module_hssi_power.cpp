#include <string>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_torvik_hssi_pma_util.h"
#include "host/cut/cut_voltage_util.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

bool FTK_MODULE_HSSI::is_power_relevant_to_location_type(DEV_POWER_SUPPLY_ENUM power_supply,
                                                         FPP_SYMBOL location_type) const {
    FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
    FTK_IE_UNLESS(location_type != FPP_NULL);
    const auto is_element = [&](DEV_ELEMENT_ENUM element) {
        return location_type == m_symbol_table->lookup(element);
    };
    switch (static_cast<int>(power_supply)) {
        case 9:
            return is_element(DEV_ELEMENT_HSSI_PMA_TX_BUF) || is_element(DEV_ELEMENT_HSSI_PMA_RX_BUF);
        case 18:
            return is_element(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP);
        case 21:
        case 22:
        case 23:
            return is_element(DEV_ELEMENT_HSSI_PMA_TX_BUF) || is_element(DEV_ELEMENT_HSSI_PMA_RX_BUF) ||
                   is_element(DEV_ELEMENT_CDR_PLL) || is_element(DEV_ELEMENT_LC_PLL) ||
                   location_type == HSSI_REFCLK_CLUSTER;
        default:
            FTK_IE("Unknown power_type");
    }
    return false;
}

DEV_GLOBAL_ID FTK_MODULE_HSSI::get_power_strip_gid(FPP_LOCATION* loc) const {
    FTK_IE_UNLESS(loc != NULL);
    DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
    if (loc->type() == HSSI_REFCLK_CLUSTER) {
        // A reference clock is powered where its pads are.
        const std::vector<FPP_LOCATION*> child_locs = loc->descendants(IO_PAD);
        if (child_locs.empty()) return DEV_ILLEGAL_GLOBAL_ID;
        FTK_IE_UNLESS(child_locs.size() == 2);
        gid = get_gid_from_fpp_location(child_locs.front());
    } else {
        gid = get_gid_from_fpp_location(loc);
    }
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return DEV_ILLEGAL_GLOBAL_ID;
    return m_block_hierarchy_info->find_parent(gid, DEV_ELEMENT_HSSI_CHANNEL);
}

void FTK_MODULE_HSSI::create_special_locations_for_power_restrictions() {
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_power_restrictions", ftk_hssi_prefix.c_str());
    const CUT_TORVIK_HSSI_PMA_UTIL* pma_util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();
    const int num_strips = m_place_info->get_num_element(DEV_ELEMENT_HSSI_CHANNEL);
    for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i) {
        const DEV_POWER_SUPPLY_ENUM power_supply = FTK_HSSI_POWER_SUPPLY[i];
        FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
        const FPP_SYMBOL supply_symbol = FTK_HSSI_POWER_SUPPLY_SYMBOL[i];
        for (int j = 0; j < num_strips; ++j) {
            const DEV_GLOBAL_ID hssi_strip_gid = m_place_info->get_global_id(DEV_ELEMENT_HSSI_CHANNEL, j);
            FTK_IE_UNLESS(hssi_strip_gid != DEV_ILLEGAL_GLOBAL_ID);
            FPP_LOCATION* power_supply_loc =
                create_location(supply_symbol, std::string(supply_symbol.cname()) + "_" + std::to_string(j), false);
            set_gid_on_location(power_supply_loc, hssi_strip_gid);

            CUT_VOLTAGE_VECTOR legal_voltages;
            pma_util->get_legal_voltages_for_current_device(power_supply, legal_voltages);
            std::vector<FPP_SYMBOL> voltage_symbols;
            for (DEV_VOLTAGE_ENUM voltage : legal_voltages) {
                FTK_IE_UNLESS(voltage != DEV_VOLTAGE_INVALID);
                voltage_symbols.push_back(get_fpp_symbol(dstr_get_debug_string(voltage).c_str()));
            }
            // One resource for the strip: every location it powers must agree on one value.
            FPP_RESOURCE* resource = FPP_RESOURCE::create_constant(supply_symbol, voltage_symbols, 1);
            power_supply_loc->add_resource(resource, true);

            for (const FPP_SYMBOL& loc_type : m_power_restricted_types) {
                FTK_IE_UNLESS(loc_type != FPP_NULL);
                if (!is_power_relevant_to_location_type(power_supply, loc_type)) continue;
                for (FPP_LOCATION* loc : m_fpp_device->locations(loc_type)) {
                    FTK_IE_UNLESS(loc != NULL);
                    if (get_power_strip_gid(loc) == hssi_strip_gid) loc->add_resource(resource, false);
                }
            }
        }
    }
    if (m_debug)
        ftk_msg_debug("%s create_special_locations_for_power_restrictions .. DONE", ftk_hssi_prefix.c_str());
}

bool FTK_MODULE_HSSI::create_special_cells_for_power_restrictions() {
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_power_restrictions", ftk_hssi_prefix.c_str());
    const CUT_TORVIK_HSSI_PMA_UTIL* pma_util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();
    for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i) {
        const DEV_POWER_SUPPLY_ENUM power_supply = FTK_HSSI_POWER_SUPPLY[i];
        FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
        CUT_VOLTAGE_VECTOR legal_power_values;
        pma_util->get_legal_voltages_for_current_device(power_supply, legal_power_values);
        for (const FPP_SYMBOL& loc_type : m_power_restricted_types) {
            FTK_IE_UNLESS(loc_type != FPP_NULL);
            if (!is_power_relevant_to_location_type(power_supply, loc_type)) continue;
            // Reference clocks draw the supply but never choose its voltage.
            if (loc_type == HSSI_REFCLK_CLUSTER) continue;
            for (FPP_CELL* cell : m_fpp_design->get_cells(loc_type)) {
                FTK_IE_UNLESS(cell != NULL);
                CDB_ATOM_NODE* power_atom = get_atom_from_fpp_cell(cell);
                if (power_atom == nullptr) continue;
                CUT_VOLTAGE_VECTOR acceptable_power_values;
                FTK_IE_UNLESS_TEXT(pma_util->get_power_supply_voltage_for_hssi_atom(power_atom, power_supply,
                                                                                    acceptable_power_values),
                                   "CUT_TORVIK_HSSI_PMA_UTIL::get_util()->get_power_supply_voltage_for_hssi_atom("
                                   "power_atom, power_supply, acceptable_power_values)");
                if (acceptable_power_values.empty() ||
                    are_all_power_values_acceptable(legal_power_values, acceptable_power_values))
                    continue;
                FTK_IE_UNLESS(acceptable_power_values.size() == 1);
                const FPP_SYMBOL voltage =
                    get_fpp_symbol(dstr_get_debug_string(acceptable_power_values.front()).c_str());
                cell->add_requirement(FPP_REQUIREMENT(FTK_HSSI_POWER_SUPPLY_SYMBOL[i], voltage, 1, 0));
            }
        }
    }
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_power_restrictions .. DONE", ftk_hssi_prefix.c_str());
    return true;
}

void FTK_MODULE_HSSI::set_voltage_database_entries() {
    ftk_msg_debug("%s set_voltage_database_entries", ftk_hssi_prefix.c_str());
    CDB_CHIP_DB_ENTRY* chip_db_entry = m_fitcc_design->get_env()->get_chip_db_entry();
    FTK_IE_UNLESS(chip_db_entry != NULL);
    CUT_TORVIK_HSSI_PMA_UTIL* pma_util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();
    const FPP_SYMBOL rx_buf_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_RX_BUF);
    const FPP_SYMBOL tx_buf_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_BUF);

    struct STRIP_POWER {
        FPP_LOCATION* power_supply_loc;
        DEV_POWER_REGION_ENUM power_region;
        DEV_VOLTAGE_ENUM required_voltage;
        bool in_use;
        VECTOR<CDB_ATOM_NODE*> buffer_atoms;
    };
    for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i) {
        const DEV_POWER_SUPPLY_ENUM power_supply = FTK_HSSI_POWER_SUPPLY[i];
        FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
        const FPP_SYMBOL supply_symbol = FTK_HSSI_POWER_SUPPLY_SYMBOL[i];
        const bool is_tx_buffer_supply = power_supply == DEV_POWER_SUPPLY_HSSI_TX_BUFFER;

        VECTOR<STRIP_POWER> strips;
        for (FPP_LOCATION* power_supply_loc : m_fpp_device->locations(supply_symbol)) {
            FTK_IE_UNLESS(power_supply_loc != NULL);
            const DEV_GLOBAL_ID hssi_strip_gid = get_gid_from_fpp_location(power_supply_loc);
            FTK_IE_UNLESS(hssi_strip_gid != DEV_ILLEGAL_GLOBAL_ID);
            const DEV_POWER_REGION_ENUM power_region = get_power_region_for_loc(power_supply_loc);
            FTK_IE_UNLESS(power_region != DEV_POWER_REGION_INVALID);
            STRIP_POWER strip{power_supply_loc, power_region, DEV_VOLTAGE_AUTO, false, {}};
            for (const FPP_SYMBOL& loc_type : m_power_restricted_types) {
                FTK_IE_UNLESS(loc_type != FPP_NULL);
                if (!is_power_relevant_to_location_type(power_supply, loc_type)) continue;
                for (FPP_LOCATION* loc : m_fpp_device->locations(loc_type)) {
                    FTK_IE_UNLESS(loc != NULL);
                    if (loc->get_cells().empty() || get_power_strip_gid(loc) != hssi_strip_gid) continue;
                    for (FPP_CELL* placed_cell : loc->get_cells()) {
                        FTK_IE_UNLESS(placed_cell != NULL);
                        if (is_tx_buffer_supply && (loc_type == rx_buf_type || loc_type == tx_buf_type)) {
                            CDB_ATOM_NODE* placed_atom = get_atom_from_fpp_cell(placed_cell);
                            FTK_IE_UNLESS(placed_atom != NULL);
                            if (loc_type == rx_buf_type)
                                FTK_IE_UNLESS(placed_atom->get_atom_type() == CDB_ATOM_TORVIK_HSSI_PMA_RX_BUF_ENUM);
                            else
                                FTK_IE_UNLESS(placed_atom->get_atom_type() == CDB_ATOM_TORVIK_HSSI_PMA_TX_BUF_ENUM);
                            strip.buffer_atoms.push_back(placed_atom);
                        }
                        if (!placed_cell->has_requirement(supply_symbol)) continue;
                        const DEV_VOLTAGE_ENUM voltage =
                            dstr_get_dev_voltage_enum_by_string(placed_cell->requirement(supply_symbol).value().cname());
                        if (strip.required_voltage == DEV_VOLTAGE_AUTO) {
                            strip.required_voltage = voltage;
                            FTK_IE_UNLESS_TEXT(strip.required_voltage != DEV_VOLTAGE_AUTO,
                                               "required_voltage != DEV_VOLTAGE_AUTO");
                        } else if (voltage != strip.required_voltage) {
                            FTK_IE("Placement inconsistent with HSSI power requirements");
                        }
                    }
                    strip.in_use = true;
                }
            }
            strips.push_back(std::move(strip));
        }

        // Strips of one region share its supply: they must agree, and a strip that asks
        // for nothing takes what another one requires.
        ORDERED_MAP<int, DEV_VOLTAGE_ENUM> region_voltages;
        for (const STRIP_POWER& strip : strips) {
            if (!strip.in_use || strip.required_voltage == DEV_VOLTAGE_AUTO) continue;
            const auto found = region_voltages.find(strip.power_region);
            if (found == region_voltages.end())
                region_voltages[strip.power_region] = strip.required_voltage;
            else if (found->second != strip.required_voltage)
                FTK_IE("Placement inconsistent with HSSI power requirements");
        }

        for (const STRIP_POWER& strip : strips) {
            const std::string region_name = astr_get_debug_string(strip.power_region);
            if (!strip.in_use) {
                if (m_debug)
                    ftk_msg_debug("%s Power supply %s <%s> OFF", ftk_hssi_prefix.c_str(),
                                  strip.power_supply_loc->cname(), region_name.c_str());
            } else {
                if (m_debug)
                    ftk_msg_debug("%s Power supply %s <%s> ON", ftk_hssi_prefix.c_str(),
                                  strip.power_supply_loc->cname(), region_name.c_str());
                DEV_VOLTAGE_ENUM voltage = DEV_VOLTAGE_AUTO;
                const auto found = region_voltages.find(strip.power_region);
                if (found == region_voltages.end()) {
                    voltage = pma_util->get_default_voltage_for_current_device(power_supply);
                    if (m_debug)
                        ftk_msg_debug("%s --> DEFAULT to %s", ftk_hssi_prefix.c_str(),
                                      dstr_get_debug_string(voltage).c_str());
                } else {
                    voltage = found->second;
                    if (m_debug)
                        ftk_msg_debug("%s --> USER-SET to %s", ftk_hssi_prefix.c_str(),
                                      dstr_get_debug_string(voltage).c_str());
                }
                for (CDB_ATOM_NODE* atom : strip.buffer_atoms)
                    pma_util->set_supply_voltage_dependent_parameters(atom, power_supply, voltage);
                int voltage_value = 0;
                FTK_IE_UNLESS_TEXT(CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(voltage, &voltage_value),
                                   "CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(required_voltage, "
                                   "&required_voltage_value)");
                chip_db_entry->set_power_region_voltage(power_supply, strip.power_region, voltage_value, 0);
                // The clock network runs at the transmit buffers' voltage.
                if (is_tx_buffer_supply)
                    chip_db_entry->set_power_region_voltage(DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, strip.power_region,
                                                            voltage_value, 0);
            }
            if (m_debug) ftk_msg_debug("%s ---------------------------", ftk_hssi_prefix.c_str());
        }
    }
    ftk_msg_debug("%s set_voltage_database_entries .. DONE", ftk_hssi_prefix.c_str());
}
