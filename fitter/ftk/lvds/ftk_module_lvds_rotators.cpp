/*
 * Builds port rotators for FFPLL groups that hold two F_PLL groups, and only when port rotation is
 * on. Each rotator covers the LVDSCLK ports of the group's PLL_LVDS_OUTPUT locations. Every
 * rotator goes into both the output list and the all-rotators list, so delete_port_rotators frees
 * through the all-rotators list alone and then empties both.
 */
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

void FTK_MODULE_LVDS::create_port_rotators() {
    if (!m_rotate_ports) return;
    const FPP_SYMBOL F_PLL_GROUP = FPP_SYMBOL::lookup("F_PLL_GROUP");
    FTK_IE_UNLESS(F_PLL_GROUP != FPP_NULL);
    const FPP_SYMBOL FFPLL_GROUP = FPP_SYMBOL::lookup("FFPLL_GROUP");
    FTK_IE_UNLESS(FFPLL_GROUP != FPP_NULL);
    for (FPP_LOCATION* group : m_fpp_device->locations(FFPLL_GROUP)) {
        const std::vector<FPP_LOCATION*> fplls = group->descendants(F_PLL_GROUP);
        // A group with a single PLL has nothing to rotate between. Any count other than one or two
        // is an internal error.
        if (fplls.size() == 1) continue;
        FTK_IE_UNLESS_TEXT(fplls.size() == 2, "fplls.size() == 1");
        const FPP_SYMBOL PLL_LVDS_OUTPUT = ftk_symbol("PLL_LVDS_OUTPUT");
        const FPP_SYMBOL LVDSCLK = ftk_symbol("LVDSCLK");
        std::vector<FPP_LOCATION*> rotatable_locations;
        std::vector<FPP_RR_NODE*> ports;
        for (FPP_LOCATION* held : group->descendants(FPP_NULL)) {
            if (held == group || held->type() != PLL_LVDS_OUTPUT) continue;
            FPP_RR_NODE* port = held->rr_node(LVDSCLK);
            if (port == nullptr) continue;
            rotatable_locations.push_back(held);
            ports.push_back(port);
        }
        FTK_IE_UNLESS(rotatable_locations.size() == ports.size());
        // A rotator needs at least two ports to permute, so a group with zero or one usable output
        // gets none.
        if (ports.size() < 2) continue;
        FTK_PORT_ROTATION_UTIL* rotator = FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, rotatable_locations);
        FTK_IE_UNLESS(rotator);
        m_output_rotators.push_back(rotator);
        m_all_rotators.push_back(rotator);
    }
}

void FTK_MODULE_LVDS::delete_port_rotators() {
    // Every output rotator is also in the list of all rotators.
    for (FTK_PORT_ROTATION_UTIL* rotator : m_all_rotators) delete rotator;
    m_all_rotators.clear();
    m_output_rotators.clear();
}
