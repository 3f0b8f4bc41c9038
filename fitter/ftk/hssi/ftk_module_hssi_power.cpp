/*
 * Ties HSSI power supplies to placement through four jobs. It decides which location types each
 * supply feeds, and it gives each channel strip a supply location that shares one constant voltage
 * resource per power region. It adds a requirement to each cell whose atom accepts only one
 * voltage, and after placement it writes each used region's voltage into the chip database. Every
 * step reads one FTK_HSSI_POWER_CONTEXT built by FTK_MODULE_HSSI::power_context and walks
 * FTK_HSSI_POWER_SUPPLY in order. ftk_hssi_set_voltage_database_entries finds strips through the
 * supply locations that ftk_hssi_create_special_locations_for_power_restrictions creates, so that
 * function must run first.
 */
#include <map>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_power_steps.h"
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

// Decides by the supply's raw enum value. Supply 9 feeds only the transmit and receive PMA
// buffers, and supply 18 feeds only the context's hard IP element. Supplies 21 to 23 feed the
// context's PLL elements, the buffers and the reference clock cluster. Any other supply is an
// internal error and yields false.
bool ftk_hssi_is_power_relevant_to_location_type(const FTK_HSSI_POWER_CONTEXT& c, DEV_POWER_SUPPLY_ENUM power_supply,
                                                 FPP_SYMBOL location_type) {
    FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
    FTK_IE_UNLESS(location_type != FPP_NULL);
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    const bool buffer = location_type == table->lookup(DEV_ELEMENT_HSSI_PMA_TX_BUF) ||
                        location_type == table->lookup(DEV_ELEMENT_HSSI_PMA_RX_BUF);
    switch (static_cast<int>(power_supply)) {
        case 9:
            return buffer;
        case 18:
            return location_type == table->lookup(c.hard_ip);
        case 21:
        case 22:
        case 23:
            for (DEV_ELEMENT_ENUM pll : c.plls)
                if (location_type == table->lookup(pll)) return true;
            return buffer || location_type == c.refclk_cluster;
        default:
            FTK_IE("Unknown power_type");
    }
    return false;
}

// Finds the HSSI channel that powers a location by asking the block hierarchy for the parent of
// its global id. For a reference clock cluster, the id comes from the first of its two pad
// descendants. When there are no pads, or no id is found, the result is DEV_ILLEGAL_GLOBAL_ID.
DEV_GLOBAL_ID ftk_hssi_get_power_strip_gid(const FTK_HSSI_POWER_CONTEXT& c, FPP_LOCATION* loc) {
    FTK_IE_UNLESS(loc != NULL);
    DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
    if (loc->type() == c.refclk_cluster) {
        // Descendants: the pads sit under a differential I/O cluster, never directly below.
        const std::vector<FPP_LOCATION*> child_locs = loc->descendants(c.io_pad);
        if (child_locs.empty()) return DEV_ILLEGAL_GLOBAL_ID;
        FTK_IE_UNLESS(child_locs.size() == 2);
        gid = FTK_MODULE::get_gid_from_fpp_location(child_locs.front());
    } else {
        gid = FTK_MODULE::get_gid_from_fpp_location(loc);
    }
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return DEV_ILLEGAL_GLOBAL_ID;
    return c.hierarchy->find_parent(gid, DEV_ELEMENT_HSSI_CHANNEL);
}

namespace {

template <class T>
using HPS_VECTOR = std::vector<T, MEM_STL_ALLOCATOR<T>>;
template <class K, class V>
using HPS_ORDERED_MAP = std::map<K, V, std::less<K>, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;

// Returns the single symbol named by the voltage's debug string and creates it on first use, so
// that requirement values and resource values for the same voltage compare equal.
FPP_SYMBOL hps_voltage_symbol(DEV_VOLTAGE_ENUM voltage) {
    const std::string text = dstr_get_debug_string(voltage);
    const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(text.c_str());
    return symbol == FPP_NULL ? FPP_SYMBOL::create(text.c_str(), 0) : symbol;
}

}  // namespace

// Creates, for each supply and each HSSI channel j, a supply location named after the supply
// symbol plus "_j", so strip 3 of a supply S gives S_3. Each location gets its strip's global id.
// The region's constant resource lists the device's legal voltages for the supply. That resource
// is added to the supply location and to every location of each fed type that lies in the same
// strip.
void ftk_hssi_create_special_locations_for_power_restrictions(const FTK_HSSI_POWER_CONTEXT& c) {
    if (c.debug) ftk_msg_debug("%s create_special_locations_for_power_restrictions", c.prefix->c_str());
    const CUT_TORVIK_HSSI_PMA_UTIL* pma_util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();
    const int num_strips = c.place_info->get_num_element(DEV_ELEMENT_HSSI_CHANNEL);
    // Each type's locations by strip, in device order, sorted once when a supply first
    // needs the type: asking every location for every strip costs strips times locations.
    HPS_VECTOR<HPS_ORDERED_MAP<DEV_GLOBAL_ID, HPS_VECTOR<FPP_LOCATION*>>> by_strip(c.location_types.size());
    // One flag per location type. Once a flag is set, that type's locations are bucketed, and the
    // buckets serve every later strip and every later supply.
    HPS_VECTOR<char> sorted(c.location_types.size(), 0);
    for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i) {
        const DEV_POWER_SUPPLY_ENUM power_supply = FTK_HSSI_POWER_SUPPLY[i];
        FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
        const FPP_SYMBOL supply_symbol = c.supply_symbols[i];
        // The chip database keeps one voltage per supply and region, so the strips of a
        // region share one resource: the placer then keeps cells that need different
        // voltages in different regions. The region's first strip owns it.
        HPS_ORDERED_MAP<int, FPP_RESOURCE*> region_resources;
        for (int j = 0; j < num_strips; ++j) {
            const DEV_GLOBAL_ID hssi_strip_gid = c.place_info->get_global_id(DEV_ELEMENT_HSSI_CHANNEL, j);
            FTK_IE_UNLESS(hssi_strip_gid != DEV_ILLEGAL_GLOBAL_ID);
            FPP_LOCATION* power_supply_loc = c.module->create_location(
                supply_symbol, std::string(supply_symbol.cname()) + "_" + std::to_string(j), false);
            c.module->set_gid_on_location(power_supply_loc, hssi_strip_gid);

            // operator[] inserts a null entry the first time a region is seen, and the reference
            // lets the new resource be stored back into the map.
            FPP_RESOURCE*& resource = region_resources[FTK_MODULE_HSSI::get_power_region_for_loc(power_supply_loc)];
            if (resource == nullptr) {
                CUT_VOLTAGE_VECTOR legal_voltages;
                pma_util->get_legal_voltages_for_current_device(power_supply, legal_voltages);
                std::vector<FPP_SYMBOL> voltage_symbols;
                for (DEV_VOLTAGE_ENUM voltage : legal_voltages) {
                    FTK_IE_UNLESS(voltage != DEV_VOLTAGE_INVALID);
                    voltage_symbols.push_back(hps_voltage_symbol(voltage));
                }
                resource = FPP_RESOURCE::create_constant(supply_symbol, voltage_symbols, 1);
                // Only the strip that creates the resource passes true; later strips of the region
                // and all typed locations pass false.
                power_supply_loc->add_resource(resource, true);
            } else {
                power_supply_loc->add_resource(resource, false);
            }

            for (size_t t = 0; t < c.location_types.size(); ++t) {
                const FPP_SYMBOL& loc_type = c.location_types[t];
                FTK_IE_UNLESS(loc_type != FPP_NULL);
                if (!ftk_hssi_is_power_relevant_to_location_type(c, power_supply, loc_type)) continue;
                if (!sorted[t]) {
                    sorted[t] = 1;
                    for (FPP_LOCATION* loc : c.device->locations(loc_type)) {
                        FTK_IE_UNLESS(loc != NULL);
                        // A location whose strip id is DEV_ILLEGAL_GLOBAL_ID lands in a bucket
                        // that is never looked up, because every strip id is checked to be legal
                        // above.
                        by_strip[t][ftk_hssi_get_power_strip_gid(c, loc)].push_back(loc);
                    }
                }
                const auto strip_locs = by_strip[t].find(hssi_strip_gid);
                if (strip_locs == by_strip[t].end()) continue;
                for (FPP_LOCATION* loc : strip_locs->second) loc->add_resource(resource, false);
            }
        }
    }
    if (c.debug) ftk_msg_debug("%s create_special_locations_for_power_restrictions .. DONE", c.prefix->c_str());
}

// For each supply, restricts the cells of each fed location type except the reference clock
// cluster, and skips cells that have no atom. A cell is restricted only when the util reports a
// nonempty voltage list that are_all_power_values_acceptable rejects against the legal list. That
// list must then hold exactly one voltage, which becomes the cell's requirement on the supply
// symbol. The function always returns true; failures surface as internal errors.
bool ftk_hssi_create_special_cells_for_power_restrictions(const FTK_HSSI_POWER_CONTEXT& c) {
    if (c.debug) ftk_msg_debug("%s create_special_cells_for_power_restrictions", c.prefix->c_str());
    const CUT_TORVIK_HSSI_PMA_UTIL* pma_util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();
    for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i) {
        const DEV_POWER_SUPPLY_ENUM power_supply = FTK_HSSI_POWER_SUPPLY[i];
        FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
        CUT_VOLTAGE_VECTOR legal_power_values;
        pma_util->get_legal_voltages_for_current_device(power_supply, legal_power_values);
        for (const FPP_SYMBOL& loc_type : c.location_types) {
            FTK_IE_UNLESS(loc_type != FPP_NULL);
            if (!ftk_hssi_is_power_relevant_to_location_type(c, power_supply, loc_type)) continue;
            // Reference clocks draw the supply but never choose its voltage.
            if (loc_type == c.refclk_cluster) continue;
            for (FPP_CELL* cell : c.design->get_cells(loc_type)) {
                FTK_IE_UNLESS(cell != NULL);
                CDB_ATOM_NODE* power_atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
                if (power_atom == nullptr) continue;
                CUT_VOLTAGE_VECTOR acceptable_power_values;
                FTK_IE_UNLESS_TEXT(pma_util->get_power_supply_voltage_for_hssi_atom(power_atom, power_supply,
                                                                                    acceptable_power_values),
                                   "CUT_TORVIK_HSSI_PMA_UTIL::get_util()->get_power_supply_voltage_for_hssi_atom("
                                   "power_atom, power_supply, acceptable_power_values)");
                if (acceptable_power_values.empty() ||
                    FTK_MODULE_HSSI::are_all_power_values_acceptable(legal_power_values, acceptable_power_values))
                    continue;
                FTK_IE_UNLESS(acceptable_power_values.size() == 1);
                cell->add_requirement(
                    FPP_REQUIREMENT(c.supply_symbols[i], hps_voltage_symbol(acceptable_power_values.front()), 1, 0));
            }
        }
    }
    if (c.debug) ftk_msg_debug("%s create_special_cells_for_power_restrictions .. DONE", c.prefix->c_str());
    return true;
}

// Runs on a placed design. For each supply it builds one STRIP_POWER per supply location, settles
// one voltage per power region, and writes that voltage for each strip in use. Example: strips s1
// and s2 share region R, s1 holds a cell requiring V, and s2 holds cells with no requirement. Both
// strips are in use, R maps to V, and both write V. A region where no in-use strip requires a
// voltage gets the device default.
void ftk_hssi_set_voltage_database_entries(const FTK_HSSI_POWER_CONTEXT& c, CDB_CHIP_DB_ENTRY* chip_db_entry) {
    ftk_msg_debug("%s set_voltage_database_entries", c.prefix->c_str());
    FTK_IE_UNLESS(chip_db_entry != NULL);
    CUT_TORVIK_HSSI_PMA_UTIL* pma_util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();

    // required_voltage stays DEV_VOLTAGE_AUTO until a placed cell's requirement sets it. in_use
    // means the strip holds at least one occupied location of a fed type. buffer_atoms is filled
    // only for the transmit-buffer supply.
    struct STRIP_POWER {
        FPP_LOCATION* power_supply_loc;
        DEV_POWER_REGION_ENUM power_region;
        DEV_VOLTAGE_ENUM required_voltage;
        bool in_use;
        HPS_VECTOR<CDB_ATOM_NODE*> buffer_atoms;
    };
    // Each type's occupied locations by strip, in device order, found while the first
    // strip that needs the type is served: asking every location for every strip costs
    // strips times locations. Nothing here moves a cell.
    HPS_VECTOR<HPS_ORDERED_MAP<DEV_GLOBAL_ID, HPS_VECTOR<FPP_LOCATION*>>> used_by_strip(c.location_types.size());
    HPS_VECTOR<char> sorted(c.location_types.size(), 0);
    for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i) {
        const DEV_POWER_SUPPLY_ENUM power_supply = FTK_HSSI_POWER_SUPPLY[i];
        FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
        const FPP_SYMBOL supply_symbol = c.supply_symbols[i];
        const bool is_tx_buffer_supply = power_supply == DEV_POWER_SUPPLY_HSSI_TX_BUFFER;

        HPS_VECTOR<STRIP_POWER> strips;
        for (FPP_LOCATION* power_supply_loc : c.device->locations(supply_symbol)) {
            FTK_IE_UNLESS(power_supply_loc != NULL);
            const DEV_GLOBAL_ID hssi_strip_gid = FTK_MODULE::get_gid_from_fpp_location(power_supply_loc);
            FTK_IE_UNLESS(hssi_strip_gid != DEV_ILLEGAL_GLOBAL_ID);
            const DEV_POWER_REGION_ENUM power_region = FTK_MODULE_HSSI::get_power_region_for_loc(power_supply_loc);
            FTK_IE_UNLESS(power_region != DEV_POWER_REGION_INVALID);
            STRIP_POWER strip{power_supply_loc, power_region, DEV_VOLTAGE_AUTO, false, {}};
            for (size_t t = 0; t < c.location_types.size(); ++t) {
                const FPP_SYMBOL& loc_type = c.location_types[t];
                FTK_IE_UNLESS(loc_type != FPP_NULL);
                if (!ftk_hssi_is_power_relevant_to_location_type(c, power_supply, loc_type)) continue;
                // Reads one occupied location into the strip and marks the strip in use, even if
                // no cell on it carries a requirement. Each cell's requirement on this supply must
                // match any voltage the strip already holds.
                auto take_location = [&](FPP_LOCATION* loc) {
                    for (FPP_CELL* placed_cell : loc->get_cells()) {
                        FTK_IE_UNLESS(placed_cell != NULL);
                        // Buffer atoms are recorded only for the transmit-buffer supply, and only
                        // when the location's type is one of the context's buffer elements; the
                        // placed atom must then have that entry's atom type.
                        for (const FTK_HSSI_POWER_BUFFER& buffer : c.buffers) {
                            if (!is_tx_buffer_supply ||
                                loc_type != FTK_MODULE_HSSI_SYMBOL_TABLE::get_current()->lookup(buffer.element))
                                continue;
                            CDB_ATOM_NODE* placed_atom = FTK_MODULE::get_atom_from_fpp_cell(placed_cell);
                            FTK_IE_UNLESS(placed_atom != NULL);
                            FTK_IE_UNLESS_TEXT(placed_atom->get_atom_type() == buffer.atom_type, buffer.condition);
                            strip.buffer_atoms.push_back(placed_atom);
                        }
                        if (!placed_cell->has_requirement(supply_symbol)) continue;
                        const DEV_VOLTAGE_ENUM voltage =
                            dstr_get_dev_voltage_enum_by_string(placed_cell->requirement(supply_symbol).value().cname());
                        if (strip.required_voltage == DEV_VOLTAGE_AUTO) {
                            strip.required_voltage = voltage;
                            // A value that parsed as AUTO would make the strip look unset, so it
                            // is rejected.
                            FTK_IE_UNLESS_TEXT(strip.required_voltage != DEV_VOLTAGE_AUTO,
                                               "required_voltage != DEV_VOLTAGE_AUTO");
                        } else if (voltage != strip.required_voltage) {
                            FTK_IE("Placement inconsistent with HSSI power requirements");
                        }
                    }
                    strip.in_use = true;
                };
                // The first strip that needs type t scans the whole device once, skipping empty
                // locations, and serves its own locations during that scan. The continue skips the
                // bucket lookup below, which this strip no longer needs.
                if (!sorted[t]) {
                    sorted[t] = 1;
                    for (FPP_LOCATION* loc : c.device->locations(loc_type)) {
                        FTK_IE_UNLESS(loc != NULL);
                        if (loc->get_cells().empty()) continue;
                        const DEV_GLOBAL_ID strip_gid = ftk_hssi_get_power_strip_gid(c, loc);
                        used_by_strip[t][strip_gid].push_back(loc);
                        if (strip_gid == hssi_strip_gid) take_location(loc);
                    }
                    continue;
                }
                const auto strip_locs = used_by_strip[t].find(hssi_strip_gid);
                if (strip_locs == used_by_strip[t].end()) continue;
                for (FPP_LOCATION* loc : strip_locs->second) take_location(loc);
            }
            strips.push_back(std::move(strip));
        }

        // Strips of one region share its supply: they must agree, and a strip that asks
        // for nothing takes what another one requires.
        HPS_ORDERED_MAP<int, DEV_VOLTAGE_ENUM> region_voltages;
        for (const STRIP_POWER& strip : strips) {
            // Unused strips and strips without a requirement cast no vote, and two different
            // required voltages in one region are an internal error.
            if (!strip.in_use || strip.required_voltage == DEV_VOLTAGE_AUTO) continue;
            const auto found = region_voltages.find(strip.power_region);
            if (found == region_voltages.end())
                region_voltages[strip.power_region] = strip.required_voltage;
            else if (found->second != strip.required_voltage)
                FTK_IE("Placement inconsistent with HSSI power requirements");
        }

        for (const STRIP_POWER& strip : strips) {
            const std::string region_name = astr_get_debug_string(strip.power_region);
            // A strip with nothing placed writes no voltage.
            if (!strip.in_use) {
                if (c.debug)
                    ftk_msg_debug("%s Power supply %s <%s> OFF", c.prefix->c_str(),
                                  strip.power_supply_loc->cname(), region_name.c_str());
            } else {
                if (c.debug)
                    ftk_msg_debug("%s Power supply %s <%s> ON", c.prefix->c_str(),
                                  strip.power_supply_loc->cname(), region_name.c_str());
                DEV_VOLTAGE_ENUM voltage = DEV_VOLTAGE_AUTO;
                const auto found = region_voltages.find(strip.power_region);
                const bool required = found != region_voltages.end();
                if (!required) {
                    // No strip in the region requires a voltage, so the device default for this
                    // supply is used.
                    voltage = pma_util->get_default_voltage_for_current_device(power_supply);
                    if (c.debug)
                        ftk_msg_debug("%s --> DEFAULT to %s", c.prefix->c_str(),
                                      dstr_get_debug_string(voltage).c_str());
                } else {
                    voltage = found->second;
                    if (c.debug)
                        ftk_msg_debug("%s --> USER-SET to %s", c.prefix->c_str(),
                                      dstr_get_debug_string(voltage).c_str());
                }
                // Buffer parameters always follow a required voltage, but follow a default voltage
                // only when the context asks; power_context asks.
                if (required || c.default_sets_buffers) {
                    for (CDB_ATOM_NODE* atom : strip.buffer_atoms)
                        pma_util->set_supply_voltage_dependent_parameters(atom, power_supply, voltage);
                }
                int voltage_value = 0;
                // The chosen voltage must convert to the integer form the chip database stores.
                FTK_IE_UNLESS_TEXT(CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(voltage, &voltage_value),
                                   "CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(required_voltage, "
                                   "&required_voltage_value)");
                // Strips of one region write the same value, once for each strip in use.
                chip_db_entry->set_power_region_voltage(power_supply, strip.power_region, voltage_value, 0);
                // The clock network runs at the transmit buffers' voltage.
                if (is_tx_buffer_supply)
                    chip_db_entry->set_power_region_voltage(DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, strip.power_region,
                                                            voltage_value, 0);
            }
            if (c.debug) ftk_msg_debug("%s ---------------------------", c.prefix->c_str());
        }
    }
    ftk_msg_debug("%s set_voltage_database_entries .. DONE", c.prefix->c_str());
}

namespace {

// Elements checked for supplies 21 to 23 in ftk_hssi_is_power_relevant_to_location_type.
const DEV_ELEMENT_ENUM s_hps_torvik_plls[] = {DEV_ELEMENT_CDR_PLL, DEV_ELEMENT_LC_PLL};
// Each entry pairs a buffer element with the atom type its placed cells must have and the text
// reported when they do not.
const FTK_HSSI_POWER_BUFFER s_hps_torvik_buffers[] = {
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, CDB_ATOM_TORVIK_HSSI_PMA_RX_BUF_ENUM,
     "placed_atom->get_atom_type() == CDB_ATOM_TORVIK_HSSI_PMA_RX_BUF_ENUM"},
    {DEV_ELEMENT_HSSI_PMA_TX_BUF, CDB_ATOM_TORVIK_HSSI_PMA_TX_BUF_ENUM,
     "placed_atom->get_atom_type() == CDB_ATOM_TORVIK_HSSI_PMA_TX_BUF_ENUM"},
};

}  // namespace

// Torvik's tables: both PLL kinds, both buffers follow the transmit-buffer supply.
FTK_HSSI_POWER_CONTEXT FTK_MODULE_HSSI::power_context() const {
    // The module pointer loses its const because the power steps create locations and set ids
    // through it. The values follow the order of FTK_HSSI_POWER_CONTEXT's fields, as aggregate
    // initialization requires, and the final true makes default voltages also set buffer
    // parameters.
    return FTK_HSSI_POWER_CONTEXT{const_cast<FTK_MODULE_HSSI*>(this),
                                  m_fpp_device,
                                  m_fpp_design,
                                  m_place_info,
                                  m_block_hierarchy_info,
                                  m_debug,
                                  &ftk_hssi_prefix,
                                  FTK_HSSI_POWER_SUPPLY_SYMBOL,
                                  m_power_restricted_types,
                                  DEV_ELEMENT_HSSI_GEN3_PCIE_HIP,
                                  s_hps_torvik_plls,
                                  HSSI_REFCLK_CLUSTER,
                                  IO_PAD,
                                  s_hps_torvik_buffers,
                                  true};
}
