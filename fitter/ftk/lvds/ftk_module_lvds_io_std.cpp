// The LVDS channels' pins default to the LVDS standard; the change collector leaves the
// standards users chose alone and reports the rest when the pass ends.
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

bool FTK_MODULE_LVDS::auto_promote_io_std() {
    ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS   ::auto_promote_io_std  UNDER DEVELOPMENT");
    FTK_IE_UNLESS(m_fpp_design != NULL);
    FTK_CHANGE_IO_STD_UTIL* change_util = FTK_CHANGE_IO_STD_UTIL::get_util();
    if (change_util != nullptr) {
        const FPP_SYMBOL receiver = get_fpp_symbol(DEV_ELEMENT_LVDS_RX);
        const FPP_SYMBOL transmitter = get_fpp_symbol(DEV_ELEMENT_LVDS_TX);
        const FPP_SYMBOL IO_PAD = ftk_symbol("IO_PAD");
        for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
            FTK_IE_UNLESS(cell != NULL);
            if (cell->type() != receiver && cell->type() != transmitter) continue;
            // A receiver whose input buffer was not found stays outside any cluster.
            FPP_CELL* io = cell->parent();
            if (io == nullptr) continue;
            FTK_IE_UNLESS_TEXT(io->type() == m_io_cluster_symbol, "io->type() == IO_CLUSTER");
            for (FPP_CELL* io_pad_cell : io->descendants(IO_PAD)) {
                FTK_IE_UNLESS(io_pad_cell != NULL);
                CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(io_pad_cell);
                FTK_IE_UNLESS_TEXT(atom != nullptr, "IO_PAD Cell with no IO_PAD atom");
                change_util->change_default_io_std(atom, DEV_IO_STANDARD_LVDS);
            }
        }
    }
    ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS      --auto_promote_io_std");
    return true;
}
