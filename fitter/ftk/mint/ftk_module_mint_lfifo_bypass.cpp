// After placement, on parts with a hard PHY: a read-data-valid input of the PHY left
// tied to VCC takes its signal from the LFIFO placed where the PHY's routing for that
// input comes from.
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

// Runs only when every HPHY and LFIFO cell is placed. With no HPHY cell or any unplaced cell it
// returns true and changes nothing. Otherwise it also returns true, with failures raised as
// internal errors.
bool FTK_MODULE_MINT::do_post_process_lfifo_bypass() {
    const std::vector<FPP_CELL*> hphy_cells = m_fpp_design->get_cells(HPHY);
    if (hphy_cells.empty()) return true;
    for (FPP_CELL* hphy_cell : hphy_cells) {
        if (hphy_cell->location() == nullptr) return true;
    }
    for (FPP_CELL* lfifo_cell : m_fpp_design->get_cells(LFIFO)) {
        if (lfifo_cell->location() == nullptr) return true;
    }

    // The port size is looked up once per process. It must fit HPHY_RDATA_VALID_WIDTH because each
    // index i also indexes HPHY_RDATA_VALID.
    static const uint16_t RDATA_VALID_SIZE =
        ftk_get_port_size(CDB_DRALEN_MEM_PHY_ENUM, DB_IPORT_DDIOPHYDQSLOGICRDATAVALID);
    FTK_IE_UNLESS(RDATA_VALID_SIZE <= HPHY_RDATA_VALID_WIDTH);
    FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    FTK_IE_UNLESS_TEXT(ftk_pp_util != NULL, "ftk_pp_util");
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_pp_util->get_amm_atom_mod_utility();
    FTK_IE_UNLESS_TEXT(amm_atom_mod_util != NULL, "amm_atom_mod_util");

    for (FPP_CELL* hphy_cell : hphy_cells) {
        FPP_LOCATION* hphy_loc = hphy_cell->location();
        FTK_IE_UNLESS_TEXT(hphy_loc != NULL, "hphy_loc");
        CDB_ATOM_NODE* hphy_atom = get_atom_from_fpp_cell(hphy_cell);
        FTK_IE_UNLESS(hphy_atom && hphy_atom->is_mem_phy());
        for (unsigned short i = 0; i < RDATA_VALID_SIZE; ++i) {
            CDB_ATOM_ITERM* hphy_iterm = hphy_atom->get_input_term_by_type(DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, i);
            // Connected here means marked connected: a tie to VCC counts.
            FTK_IE_UNLESS_TEXT(hphy_iterm != nullptr && hphy_iterm->is_marked_connected(),
                               "::cdb_is_connected(hphy_iterm)");
            // An input already driven by a source is left alone. Any unsourced input must be a
            // logical VCC tie, and only those bits are rewired.
            if (hphy_iterm->get_source() != nullptr) continue;
            FTK_IE_UNLESS(hphy_iterm->is_logical_vcc());

            // A bit with no routing node at this location is skipped. Otherwise the node must have
            // exactly one fan-in, located on an LFIFO.
            FPP_RR_NODE* hphy_rr_node = hphy_loc->rr_node(HPHY_RDATA_VALID[i]);
            if (hphy_rr_node == nullptr) continue;
            const std::vector<FPP_RR_NODE*>& lfifo_rr_nodes = hphy_rr_node->fanin();
            FTK_IE_UNLESS(lfifo_rr_nodes.size() == 1);
            FPP_LOCATION* lfifo_loc = lfifo_rr_nodes.front()->location();
            FTK_IE_UNLESS_TEXT(lfifo_loc != NULL, "lfifo_loc");
            FTK_IE_UNLESS(lfifo_loc->type() == LFIFO);

            const std::vector<FPP_CELL*>& lfifo_cells = lfifo_loc->get_cells();
            // An empty LFIFO location is skipped. An occupied one must hold a single LFIFO whose
            // DATAINLO is itself tied to VCC.
            if (lfifo_cells.empty()) continue;
            FTK_IE_UNLESS(lfifo_cells.size() == 1);
            CDB_ATOM_NODE* lfifo_atom = get_atom_from_fpp_cell(lfifo_cells.front());
            FTK_IE_UNLESS(lfifo_atom && lfifo_atom->is_lfifo());
            const CDB_ATOM_ITERM* lfifo_iterm = lfifo_atom->get_input_term_by_type(DB_IPORT_LFIFO_DATAINLO, 0);
            FTK_IE_UNLESS(lfifo_iterm && lfifo_iterm->is_logical_vcc());

            if (m_debug) {
                ftk_msg_debug("LFIFO_BYPASS: connecting DDIOPHYDQSLOGICRDATAVALID[%u] of HPHY atom %u to LFIFO atom %u",
                              static_cast<unsigned>(i), hphy_atom->get_id(), lfifo_atom->get_id());
            }
            // The VCC tie is removed first, then LFIFO output RDATAVALID[0] is connected to the
            // same bit index i of the PHY input.
            AMM_CONNECTION old_connection;
            FTK_IE_UNLESS_TEXT(amm_atom_mod_util->disconnect_iterm(hphy_iterm, old_connection),
                               "amm_atom_mod_util->disconnect_iterm(hphy_iterm)");
            AMM_CONNECTION cnct;
            cnct.src_atom = lfifo_atom;
            cnct.src_port_type = DB_OPORT_LFIFO_RDATAVALID;
            cnct.src_port_index = 0;
            cnct.dst_atom = hphy_atom;
            cnct.dst_port_type = DB_IPORT_DDIOPHYDQSLOGICRDATAVALID;
            cnct.dst_port_index = i;
            FTK_IE_UNLESS(amm_atom_mod_util->connect_iterm(cnct));
        }
    }
    return true;
}
