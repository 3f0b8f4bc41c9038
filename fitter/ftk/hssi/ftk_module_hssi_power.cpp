#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"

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
