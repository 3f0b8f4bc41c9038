// After placement: the atom parameters that depend on the DQ group a DQS logic block
// ended up serving, the DQS network width of its delay chains and the strobe or data
// role of every pad of the group.
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/fpp/fpp_cell.h"

bool FTK_MODULE_MINT::do_post_process_set_cga_dqs_bus_width(FPP_CELL& dqslb_cell) {
    FTK_IE_UNLESS(dqslb_cell.type() == DQS_LOGIC_BLOCK);
    FPP_CELL* xn_group_cell = dqslb_cell.parent();
    FTK_IE_UNLESS(xn_group_cell && xn_group_cell->type() == DQ_GROUP);
    for (FPP_CELL* dqs_dc_cell : dqslb_cell.descendants(DQS_DELAY_CHAIN)) {
        CDB_ATOM_NODE* dqs_dc_atom = get_atom_from_fpp_cell(dqs_dc_cell);
        FTK_IE_UNLESS_TEXT(dqs_dc_atom && dqs_dc_atom->is_dqs_delay_chain(), "dqs_dc_atom->is_dqs_delay_chain()");
        const FTK_DQS_MODE dqs_mode = get_dqs_mode_of_dqsxn_group_cell(xn_group_cell);
        FTK_IE_UNLESS(dqs_mode != FTK_DQS_MODE_INVALID);
        int prev_network_width = 0;
        FTK_IE_UNLESS(
            cga_current_interface()->get_int_data(dqs_dc_atom, CGA_INT_DQS_NETWORK_WIDTH, &prev_network_width));
        const int network_width = m_arch->dqs_network_width(dqs_mode);
        ftk_msg_debug(
            "FTK_MODULE_MINT: Setting CGA_INT_DQS_NETWORK_WIDTH for dqs_delay_chain atom %d from OLD=%d to NEW=%d",
            static_cast<int>(dqs_dc_atom->get_id()), prev_network_width, network_width);
        FTK_IE_UNLESS_TEXT(cga_current_interface()->set_int_data(dqs_dc_atom, CGA_INT_DQS_NETWORK_WIDTH, network_width),
                           "Failed setting CGA_INT_DQS_NETWORK_WIDTH int data");
    }
    return true;
}

bool FTK_MODULE_MINT::do_post_process_set_cga_dq_pad_info(FPP_CELL& dqslb_cell) {
    FTK_IE_UNLESS(dqslb_cell.type() == DQS_LOGIC_BLOCK);
    FPP_CELL* xn_group_cell = dqslb_cell.parent();
    FTK_IE_UNLESS(xn_group_cell && xn_group_cell->type() == DQ_GROUP);
    const std::vector<FPP_CELL*> ios_in_xn_group = xn_group_cell->descendants(IO_CLUSTER);
    FTK_IE_UNLESS(!ios_in_xn_group.empty());
    for (FPP_CELL* io_cell : ios_in_xn_group) {
        // The strobe leaves its cluster on DATAOUT towards the block; data pins have no such link.
        const std::vector<FPP_LINK> dqs_out_link = io_cell->links(DATAOUT);
        const bool is_dqs = !dqs_out_link.empty();
        if (is_dqs) FTK_IE_UNLESS(dqs_out_link.size() == 1);
        const std::vector<FPP_CELL*> pad_cells = io_cell->descendants(IO_PAD);
        FTK_IE_UNLESS(!pad_cells.empty());
        for (FPP_CELL* pad_cell : pad_cells) {
            CDB_ATOM_NODE* pad_atom = get_atom_from_fpp_cell(pad_cell);
            FTK_IE_UNLESS(pad_atom && pad_atom->is_io_pad());
            cut_cga_set_bool_data(pad_atom, CGA_BOOL_PAD_IS_DQS, is_dqs);
            cut_cga_set_bool_data(pad_atom, CGA_BOOL_PAD_IS_DQ, !is_dqs);
        }
    }
    return true;
}
