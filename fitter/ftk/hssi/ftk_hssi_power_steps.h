// The transceiver supply restrictions both transceiver modules share: a power location
// per supply and strip, single-voltage requirements and the voltages written after
// placement. Each family passes its types and tables.
#pragma once

#include <span>
#include <string>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/cdb/cdb_atom_types.h"
#include "host/cut/cut_enums.h"

class CDB_CHIP_DB_ENTRY;
class DYGR_PLACE_BLOCK_HIERARCHY_INFO;
class DYGR_PLACE_INFO;
class FPP_DESIGN;
class FPP_DEVICE;

// A buffer whose atom follows the transmit-buffer supply's voltage, and the atom type it
// must have there.
struct FTK_HSSI_POWER_BUFFER {
    DEV_ELEMENT_ENUM element;
    CDB_ATOM_TYPE atom_type;
    const char* condition;
};

struct FTK_HSSI_POWER_CONTEXT {
    FTK_MODULE* module;
    FPP_DEVICE* device;
    FPP_DESIGN* design;
    DYGR_PLACE_INFO* place_info;
    DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy;
    bool debug;
    const std::string* prefix;
    // Entry i names supply i of FTK_HSSI_POWER_SUPPLY.
    std::span<const FPP_SYMBOL> supply_symbols;
    // The location and cell types a supply may restrict, in the order they are walked.
    std::span<const FPP_SYMBOL> location_types;
    DEV_ELEMENT_ENUM hard_ip;
    // The PLL kinds the strip's analog supplies feed.
    std::span<const DEV_ELEMENT_ENUM> plls;
    FPP_SYMBOL refclk_cluster;
    FPP_SYMBOL io_pad;
    std::span<const FTK_HSSI_POWER_BUFFER> buffers;
    // Whether the buffers follow a default voltage too, not only a required one.
    bool default_sets_buffers;
};

bool ftk_hssi_is_power_relevant_to_location_type(const FTK_HSSI_POWER_CONTEXT& c, DEV_POWER_SUPPLY_ENUM power_supply,
                                                 FPP_SYMBOL location_type);
// A reference clock is powered where its pads are; -1 for none.
DEV_GLOBAL_ID ftk_hssi_get_power_strip_gid(const FTK_HSSI_POWER_CONTEXT& c, FPP_LOCATION* loc);
// A power location per supply and strip; the strips of one power region share its resource.
void ftk_hssi_create_special_locations_for_power_restrictions(const FTK_HSSI_POWER_CONTEXT& c);
bool ftk_hssi_create_special_cells_for_power_restrictions(const FTK_HSSI_POWER_CONTEXT& c);
// Strips of one region share its supply: two that require different voltages are a
// placement the shared resource should have refused, and one that requires nothing
// takes what another requires.
void ftk_hssi_set_voltage_database_entries(const FTK_HSSI_POWER_CONTEXT& c, CDB_CHIP_DB_ENTRY* chip_db_entry);
