#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"

bool FTK_MODULE_LVDS_DR_MT_IMPL::modify_placement() {
    const FTK_PROFILE_BIN bin(m_family.post_process_title);
    ftk_msg_debug("%s post_process_legal_placement", m_family.prefix);
    return rotate_cell_ports();
}

bool FTK_MODULE_LVDS_DR_MT_IMPL::rotate_cell_ports() {
    bool placement_changed = false;
    for (FTK_PORT_ROTATION_UTIL* rotator : m_cell_port_rotators)
        if (!rotator->process_routing(placement_changed)) return false;
    return true;
}

bool FTK_MODULE_LVDS_DR_MT_IMPL::post_process_legal_placement() {
    const FTK_PROFILE_BIN bin(m_family.post_process_title);
    ftk_msg_debug("%s post_process_legal_placement", m_family.prefix);
    FTK_LVDS_DUMP_STATE& dumps = *m_family.post_process_dumps;
    const bool dump = dump_switch_on(dumps);
    if (dump) dump_netlist("ftk_lvds_before_post_placement_netlist_update", dumps.count);
    if (m_enable_merging) merge_atoms_after_placement();
    fix_lvds_pseudo_diff_buffer_connection();
    if (dump) dump_netlist("ftk_lvds_after_post_placement_netlist_update", ++dumps.count);
    ftk_msg_debug("%s post_process_legal_placement .. DONE", m_family.prefix);
    return true;
}

void FTK_MODULE_LVDS_DR_MT_IMPL::merge_atoms_after_placement() { skip_step("merge_atoms_after_placement"); }

void FTK_MODULE_LVDS_DR_MT_IMPL::fix_lvds_pseudo_diff_buffer_connection() {
    skip_step("fix_lvds_pseudo_diff_buffer_connection");
}
