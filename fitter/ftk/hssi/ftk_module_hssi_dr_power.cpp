// The Dralen and Mirtel transceiver supply restrictions: the shared steps over this
// family's tables.
#include "fitter/ftk/hssi/ftk_hssi_power_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"

namespace {

const DEV_ELEMENT_ENUM s_dpw_plls[] = {DEV_ELEMENT_CDR_PLL};
const FTK_HSSI_POWER_BUFFER s_dpw_buffers[] = {
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, CDB_ATOM_DRALEN_HSSI_PMA_RX_BUF_ENUM,
     "placed_atom->get_atom_type() == CDB_ATOM_DRALEN_HSSI_PMA_RX_BUF_ENUM"},
};

}  // namespace

FTK_HSSI_POWER_CONTEXT FTK_MODULE_HSSI_DR::power_context() const {
    return FTK_HSSI_POWER_CONTEXT{const_cast<FTK_MODULE_HSSI_DR*>(this),
                                  m_fpp_device,
                                  m_fpp_design,
                                  m_place_info,
                                  m_block_hierarchy_info,
                                  m_debug,
                                  &ftk_dr_hssi_prefix,
                                  FTK_DR_HSSI_POWER_SUPPLY_SYMBOL,
                                  m_power_location_types,
                                  DEV_ELEMENT_HD_BXLPE2_HIP_TOP,
                                  s_dpw_plls,
                                  HSSI_REFCLK_CLUSTER,
                                  IO_PAD,
                                  s_dpw_buffers,
                                  false};
}

bool FTK_MODULE_HSSI_DR::is_power_relevant_to_location_type(DEV_POWER_SUPPLY_ENUM power_supply,
                                                            FPP_SYMBOL location_type) const {
    return ftk_hssi_is_power_relevant_to_location_type(power_context(), power_supply, location_type);
}

DEV_GLOBAL_ID FTK_MODULE_HSSI_DR::get_power_strip_gid(FPP_LOCATION* loc) const {
    return ftk_hssi_get_power_strip_gid(power_context(), loc);
}

void FTK_MODULE_HSSI_DR::create_special_locations_for_power_restrictions() {
    ftk_hssi_create_special_locations_for_power_restrictions(power_context());
}

bool FTK_MODULE_HSSI_DR::create_special_cells_for_power_restrictions() {
    return ftk_hssi_create_special_cells_for_power_restrictions(power_context());
}

void FTK_MODULE_HSSI_DR::set_voltage_database_entries() {
    ftk_hssi_set_voltage_database_entries(power_context(), m_fitcc_design->get_env()->get_chip_db_entry());
}
