// After placement: PHY clock buffers placed at one location can become one atom only
// when their clock inputs agree, so each buffer of a location gets the driven clock
// inputs of the others.
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_signal.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

// For each PHY clock buffer location that holds cells, each IN_CLK index is processed in two
// passes. The first pass takes the first connected input as the reference and returns false if any
// other connected input at that index carries a different signal. The second pass gives every
// buffer at the location that reference input. For example, if buffer A has IN_CLK[0] on clk and
// buffer B leaves it open, B is connected to clk. The result is true once every location and index
// agrees.
bool FTK_MODULE_MINT::commonize_phy_clkbuf_fanins() {
    FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    FTK_IE_UNLESS_TEXT(ftk_pp_util != NULL, "ftk_pp_util");
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_pp_util->get_amm_atom_mod_utility();
    FTK_IE_UNLESS_TEXT(amm_atom_mod_util != NULL, "amm_atom_mod_util");
    // Static, so the port size is read only once per process.
    static const uint16_t s_num_in_clks = ftk_get_port_size(CDB_PHY_CLKBUF_ENUM, DB_IPORT_IN_CLK);

    for (FPP_LOCATION* phy_clkbuf_loc : m_fpp_device->locations(PHY_CLKBUF)) {
        const std::vector<FPP_CELL*>& phy_clkbuf_cells = phy_clkbuf_loc->get_cells();
        if (phy_clkbuf_cells.empty()) continue;
        std::vector<CDB_ATOM_NODE*> phy_clkbuf_atoms;
        for (FPP_CELL* phy_clkbuf_cell : phy_clkbuf_cells) {
            FTK_IE_UNLESS(phy_clkbuf_cell->type() == PHY_CLKBUF);
            phy_clkbuf_atoms.push_back(get_atom_from_fpp_cell(phy_clkbuf_cell));
        }
        FTK_IE_UNLESS(!phy_clkbuf_atoms.empty());

        for (unsigned short i = 0; i < s_num_in_clks; ++i) {
            const CDB_ATOM_ITERM* the_iterm = nullptr;
            for (CDB_ATOM_NODE* atom : phy_clkbuf_atoms) {
                FTK_IE_UNLESS_TEXT(atom != NULL, "atom");
                FTK_IE_UNLESS(atom->is_phy_clkbuf());
                const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_IPORT_IN_CLK, i);
                // A buffer that does not use this input index must not drive the CLOCK_OUT output
                // of the same index either.
                if (!cdb_is_connected(iterm)) {
                    FTK_IE_UNLESS_TEXT(!cdb_is_connected(atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, i)),
                                       "!::cdb_is_connected(atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, i))");
                    continue;
                }
                if (the_iterm == nullptr) {
                    the_iterm = iterm;
                } else if (!CUT_SIGNAL(the_iterm).is_equal_to(CUT_SIGNAL(iterm))) {
                    // Inputs already given to buffers of earlier locations or indices stay
                    // as they are: the stage fails on this answer and merges nothing.
                    ftk_msg_debug(
                        "COMMONIZE_PHY_CLKBUF_FANINS: Cannot merge PHY_CLKBUF atoms %d and %d because the iterms %s[%d] "
                        "are different",
                        static_cast<int>(the_iterm->get_my_node()->get_id()), static_cast<int>(atom->get_id()),
                        DB_INPUT_PORT_TYPE_STRING[DB_IPORT_IN_CLK], static_cast<int>(i));
                    return false;
                }
            }
            // No buffer uses this index, so there is nothing to share.
            if (the_iterm == nullptr) continue;

            const CUT_SIGNAL the_sig(the_iterm);
            for (CDB_ATOM_NODE* atom : phy_clkbuf_atoms) {
                CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_IPORT_IN_CLK, i);
                // An input that is marked connected but has no source is disconnected first, so
                // the copy below can connect it.
                if (iterm != nullptr && iterm->is_marked_connected() && iterm->get_source() == nullptr) {
                    if (m_debug) {
                        ftk_msg_debug("COMMONIZE_PHY_CLKBUF_FANINS: disconnecting INCLK[%d] of atom %d",
                                      static_cast<int>(i), static_cast<int>(atom->get_id()));
                    }
                    AMM_CONNECTION old_connection;
                    FTK_IE_UNLESS_TEXT(amm_atom_mod_util->disconnect_iterm(iterm, old_connection),
                                       "amm_atom_mod_util->disconnect_iterm(iterm)");
                }
                // A connected input must already carry the reference signal; the first pass
                // guaranteed this.
                if (iterm != nullptr && iterm->is_marked_connected()) {
                    const CUT_SIGNAL sig(iterm);
                    FTK_IE_UNLESS(the_sig.is_equal_to(sig));
                    continue;
                }
                if (m_debug) {
                    ftk_msg_debug("COMMONIZE_PHY_CLKBUF_FANINS: connecting INCLK[%d] of atom %d", static_cast<int>(i),
                                  static_cast<int>(atom->get_id()));
                }
                // Connects this atom's IN_CLK[i] to match the reference input.
                FTK_IE_UNLESS(amm_atom_mod_util->copy_iterm(the_iterm, atom, DB_IPORT_IN_CLK, i));
            }
        }
    }
    return true;
}
