/*
 * Builds and frees the port rotators that rotate_cell_ports runs after placement. One rotator is
 * made for each PLL group that has two m_f_pll_group_symbol children and at least two LVDS output
 * locations offering the given port. Each rotator covers those locations together with their
 * routing nodes.
 */
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

// Groups with one such child are skipped, and any count other than one or two is an internal
// error. Fewer than two matching output nodes leave nothing to rotate, so no rotator is made.
void FTK_MODULE_LVDS_DR_MT_IMPL::create_port_rotators(const FPP_SYMBOL& port) {
    const FPP_SYMBOL pll_lvds_output = get_fpp_symbol(DEV_ELEMENT_PLL_LVDS_OUTPUT);
    for (FPP_LOCATION* group : m_fpp_device->locations(m_ffpll_group_symbol)) {
        const std::vector<FPP_LOCATION*> fplls = group->children_of_type(m_f_pll_group_symbol);
        if (fplls.size() == 1) continue;
        FTK_IE_UNLESS_TEXT(fplls.size() == 2, "fplls.size() == 1");
        std::vector<FPP_LOCATION*> rotatable_locations;
        std::vector<FPP_RR_NODE*> ports;
        for (FPP_LOCATION* child : group->children()) {
            if (child->type() != pll_lvds_output) continue;
            FPP_RR_NODE* node = child->rr_node(port);
            if (node == nullptr) continue;
            rotatable_locations.push_back(child);
            ports.push_back(node);
        }
        FTK_IE_UNLESS(rotatable_locations.size() == ports.size());
        if (ports.size() < 2) continue;
        FTK_PORT_ROTATION_UTIL* rotator = FTK_PORT_ROTATION_UTIL::create_output_rotator(ports, rotatable_locations);
        FTK_IE_UNLESS(rotator);
        add_cell_port_rotator(rotator);
    }
}

void FTK_MODULE_LVDS_DR_MT_IMPL::delete_port_rotators() {
    // Both lists hold the same rotators.
    for (FTK_PORT_ROTATION_UTIL* rotator : m_port_rotators) delete rotator;
    m_port_rotators.clear();
    m_cell_port_rotators.clear();
}
