// The Dralen and Mirtel transceiver supply restrictions: the shared steps over this
// family's tables.
#include "fitter/ftk/hssi/ftk_hssi_power_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"

namespace {

// The CDR PLL is the only PLL element given to the power steps for this family.
const DEV_ELEMENT_ENUM s_dpw_plls[] = {DEV_ELEMENT_CDR_PLL};
// The single buffer entry pairs the receive buffer element with its Dralen atom type. The string
// restates that atom-type test as text.
const FTK_HSSI_POWER_BUFFER s_dpw_buffers[] = {
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, CDB_ATOM_DRALEN_HSSI_PMA_RX_BUF_ENUM,
     "placed_atom->get_atom_type() == CDB_ATOM_DRALEN_HSSI_PMA_RX_BUF_ENUM"},
};

}  // namespace

// Built again and returned by value on each call. The const_cast lets the shared power steps hold
// a non-const module pointer even though this method is const. It also supplies this family's
// supply symbol, HIP element, PLL and buffer tables, refclk cluster and IO pad type.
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
