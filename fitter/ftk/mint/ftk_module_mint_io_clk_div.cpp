// I/O clock dividers: before placement each joins the DQS logic block of the I/Os it
// clocks; after placement the dividers of one DQ group are chained, each slave fed
// from the master-out of the one before it.
#include <list>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_atom_mod.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/fpp/fpp_cell.h"

namespace {

// The output terminal driving the divider's clock input; null when none does.
CDB_ATOM_OTERM* ftk_io_clkdiv_clock_source(CDB_ATOM_NODE* io_clkdiv_atom) {
    CDB_ATOM_ITERM* clk = io_clkdiv_atom->get_input_term_by_type(DB_IPORT_CLK, 0);
    return cdb_is_connected(clk) ? clk->get_source() : nullptr;
}

}  // namespace

// Gathers every unclustered atom that is an I/O clock divider, then for each one makes an
// IO_CLOCK_DIVIDER cell and clusters it under a DQS logic block, either found through the
// divider's fan-out or newly made. The two counts feed only the debug message. The method returns
// true, and a null map entry is an internal error, as is a cell left without a DQS_LOGIC_BLOCK
// ancestor.
bool FTK_MODULE_MINT::create_io_clock_divider_cells() {
    // Taken first: making a cell takes its atom off the ledger.
    std::vector<CDB_ATOM_NODE*> io_clk_div_atoms;
    for (const auto& entry : m_unclustered_mint_atom_map) {
        FTK_IE_UNLESS_TEXT(entry.second != NULL, "atom");
        if (entry.second->is_io_clock_divider()) io_clk_div_atoms.push_back(entry.second);
    }
    int num_cells = 0;
    int num_new_dqslbs = 0;
    for (CDB_ATOM_NODE* atom : io_clk_div_atoms) {
        FPP_CELL* cell = create_cell(IO_CLOCK_DIVIDER, atom);
        ++num_cells;
        if (cluster_io_clk_div_cell(cell)) ++num_new_dqslbs;
        // Whether the block was found or made, add_cell_to_leveling_mux_path must have put the
        // cell under it.
        FTK_IE_UNLESS_TEXT(cell->ancestor(DQS_LOGIC_BLOCK) != NULL, "curr_dqslb");
    }
    ftk_msg_debug("MINT: Created %d IO_CLK_DIV cells and %d new DQSLBs", num_cells, num_new_dqslbs);
    return true;
}

// Returns true only when no existing block was found and a new one was made, which the caller
// counts. Either way the divider joins that block's leveling mux path.
bool FTK_MODULE_MINT::cluster_io_clk_div_cell(FPP_CELL* io_clk_div_cell) {
    FTK_IE_UNLESS(io_clk_div_cell && io_clk_div_cell->type() == IO_CLOCK_DIVIDER);
    bool created = false;
    FPP_CELL* dqslb = find_dqslb_for_io_clk_divider_by_fanout(io_clk_div_cell);
    if (dqslb == nullptr) {
        dqslb = create_new_dqslb_cell();
        created = true;
    }
    add_cell_to_leveling_mux_path(io_clk_div_cell, dqslb);
    return created;
}

// Looks at every atom on the divider's PHASE_CLKOUT output 0 and finds the nearest DQS logic block
// of each one's cell, skipping destinations that have none. The first block found is the answer,
// and any other block is an internal error. For example, destinations in blocks 5, none and 5 give
// block 5, but blocks 5 and 7 fail. Returns null when no destination lies in a block.
FPP_CELL* FTK_MODULE_MINT::find_dqslb_for_io_clk_divider_by_fanout(FPP_CELL* io_clk_div_cell) {
    FTK_IE_UNLESS(io_clk_div_cell && io_clk_div_cell->type() == IO_CLOCK_DIVIDER);
    CDB_ATOM_NODE* io_clk_div_atom = get_atom_from_fpp_cell(io_clk_div_cell);
    FTK_IE_UNLESS(io_clk_div_atom && io_clk_div_atom->is_io_clock_divider());

    std::list<CDB_ATOM_NODE*> dsts;
    get_db_oport_dests(dsts, io_clk_div_atom, DB_OPORT_PHASE_CLKOUT, 0);
    FPP_CELL* result = nullptr;
    CDB_ATOM_NODE* result_dst = nullptr;
    for (CDB_ATOM_NODE* atom : dsts) {
        FTK_IE_UNLESS(atom);
        FPP_CELL* dqslb = get_nearest_dqslb_cell(get_cell_of_atom(atom));
        if (dqslb == nullptr) continue;
        if (result == nullptr) {
            result = dqslb;
            result_dst = atom;
        } else if (dqslb != result) {
            ftk_msg_debug(
                "Error: Can't tell if io_clk_divider atom id=%d belongs in DQSLB %d or %d (conflicting dst atoms %d "
                "and %d)",
                static_cast<int>(io_clk_div_atom->get_id()), result->id(), dqslb->id(),
                static_cast<int>(result_dst->get_id()), static_cast<int>(atom->get_id()));
            FTK_IE("io_clk_divider in inconsistent DQSLBs");
        }
    }
    return result;
}

// Dividers with a CLK source must all share one source atom. A divider without one must be fed on
// MASTERIN from an atom of this same set, and having neither input fed is an internal error. The
// scan goes on after a failure. For example, D1 and D2 clocked from P with D3 fed by D1 pass; D2
// clocked from Q instead fails.
bool FTK_MODULE_MINT::can_rewire_io_clk_dividers(const FTK_MAP<int, FPP_CELL*>& dividers,
                                                 CDB_ATOM_OTERM** group_clk_src_oterm) {
    std::vector<CDB_ATOM_NODE*> divider_atoms;
    for (const auto& entry : dividers) divider_atoms.push_back(get_atom_from_fpp_cell(entry.second));

    bool can_rewire = true;
    CDB_ATOM_NODE* group_clk_src_atom = nullptr;
    for (CDB_ATOM_NODE* io_clkdiv_atom : divider_atoms) {
        FTK_IE_UNLESS(io_clkdiv_atom && io_clkdiv_atom->is_io_clock_divider());
        CDB_ATOM_NODE* clk_src_atom = get_atom_via_atom_iterm(io_clkdiv_atom, DB_IPORT_CLK);
        CDB_ATOM_NODE* masterin_src_atom = get_atom_via_atom_iterm(io_clkdiv_atom, DB_IPORT_MASTERIN);
        if (clk_src_atom != nullptr) {
            if (group_clk_src_atom == nullptr) {
                group_clk_src_atom = clk_src_atom;
                // The reported source is the CLK driver of the first clocked divider in the map's
                // key order. When no divider is clocked it stays untouched and the method still
                // returns true.
                if (group_clk_src_oterm != nullptr) *group_clk_src_oterm = ftk_io_clkdiv_clock_source(io_clkdiv_atom);
            } else if (clk_src_atom != group_clk_src_atom) {
                can_rewire = false;
            }
            continue;
        }
        FTK_IE_UNLESS_TEXT(masterin_src_atom != NULL, "masterin_src_atom");
        bool fed_from_the_group = false;
        for (CDB_ATOM_NODE* other : divider_atoms) fed_from_the_group = fed_from_the_group || other == masterin_src_atom;
        if (!fed_from_the_group) can_rewire = false;
    }
    // On failure the caller never sees a source taken from a rejected set.
    if (!can_rewire && group_clk_src_oterm != nullptr) *group_clk_src_oterm = nullptr;
    return can_rewire;
}

// Makes the divider the head of the chain: its MASTERIN is disconnected and its slave flag is
// cleared.
void FTK_MODULE_MINT::rewire_io_clkdiv_master(FPP_CELL* master, CDB_ATOM_OTERM* group_clk_src_oterm) {
    FTK_IE_UNLESS(master && master->type() == IO_CLOCK_DIVIDER);
    FTK_IE_UNLESS_TEXT(group_clk_src_oterm != NULL, "group_clk_src_oterm");
    CDB_ATOM_NODE* master_atom = get_atom_from_fpp_cell(master);
    CDB_ATOM_ITERM* masterin = master_atom->get_input_term_by_type(DB_IPORT_MASTERIN, 0);
    // With no term or no connection there is nothing to undo, and the slave flag is then left as
    // it is.
    if (masterin == nullptr || !masterin->is_marked_connected()) return;
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_mint_lent_atom_mod_util();
    AMM_CONNECTION old_connection;
    const bool success = amm_atom_mod_util->disconnect_iterm(masterin, old_connection);
    FTK_IE_UNLESS(success);
    cut_cga_set_bool_data(master_atom, CGA_BOOL_IO_CLOCK_DIVIDER_SLAVE, false);
}

// Adds one link to the chain: the master's MASTEROUT comes to drive the slave's MASTERIN, and the
// slave is flagged as one. do_post_process_io_clk_divider_chaining calls this for each adjacent
// pair in chain order.
void FTK_MODULE_MINT::rewire_io_clkdiv_master_to_slave(FPP_CELL* master, FPP_CELL* slave) {
    FTK_IE_UNLESS(master && master->type() == IO_CLOCK_DIVIDER);
    FTK_IE_UNLESS(slave && slave->type() == IO_CLOCK_DIVIDER);
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_mint_lent_atom_mod_util();
    CDB_ATOM_NODE* master_atom = get_atom_from_fpp_cell(master);
    FTK_IE_UNLESS(master_atom && master_atom->is_io_clock_divider());
    CDB_ATOM_NODE* slave_atom = get_atom_from_fpp_cell(slave);
    FTK_IE_UNLESS(slave_atom && slave_atom->is_io_clock_divider());
    // Both dividers must see the same CLK driver; two unconnected dividers both give null and
    // pass.
    FTK_IE_UNLESS_TEXT(ftk_io_clkdiv_clock_source(master_atom) == ftk_io_clkdiv_clock_source(slave_atom),
                       "Found two I/O clock dividers in a chain with different clock sources");

    CDB_ATOM_ITERM* slave_masterin = slave_atom->get_input_term_by_type(DB_IPORT_MASTERIN, 0);
    // Whatever fed the slave's master input is cut first, so the new connection replaces it.
    if (slave_masterin != nullptr && slave_masterin->is_marked_connected()) {
        AMM_CONNECTION old_connection;
        const bool success = amm_atom_mod_util->disconnect_iterm(slave_masterin, old_connection);
        FTK_IE_UNLESS(success);
    }
    AMM_CONNECTION cnct;
    cnct.src_atom = master_atom;
    cnct.src_port_type = DB_OPORT_MASTEROUT;
    cnct.dst_atom = slave_atom;
    cnct.dst_port_type = DB_IPORT_MASTERIN;
    // The slave's master input was just freed: a refused connection would leave it unclocked.
    FTK_IE_UNLESS(amm_atom_mod_util->connect_iterm(cnct));
    cut_cga_set_bool_data(slave_atom, CGA_BOOL_IO_CLOCK_DIVIDER_SLAVE, true);
}
