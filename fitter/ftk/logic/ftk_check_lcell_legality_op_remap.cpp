/*
 * Exercises LUT-input remapping on one cell and records the result as text. do_lutmask_remap_test
 * picks the lowest-id combinational cell and writes its output's equation. It then swaps pairs of
 * the cell's data inputs in the design and writes the equation again after each swap, so each line
 * shows all swaps made so far. output_equations prints an equation after the sub-equations it
 * names, recursing through them.
 */
#include <sstream>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/logic/ftk_check_lcell_legality_op.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_eqn.h"
#include "host/cut/cut_eqn_util.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fitcc_design.h"

namespace {

// With dataa to dataf in ascending enum order, as the loop needs: (dataa, datac) stays in the
// shared half and is swapped, while (datac, datad) crosses halves and (datad, datae) uses datae,
// so both are skipped. Only a-b, a-c, b-c and d-f remain.
bool is_swapped_in_sumout_mode(int i, int j) {
    // The adder halves share dataa to datac and own datad and dataf; datae is unused.
    const bool uses_datae = i == DB_IPORT_DATAE || j == DB_IPORT_DATAE;
    const bool crosses_halves = i <= DB_IPORT_DATAC && j > DB_IPORT_DATAC;
    return !uses_datae && !crosses_halves;
}

void write_equation(std::ostream& out, const CDB_ATOM_OTERM* oterm, const std::string& name) {
    CDB_EQN_INFO equation;
    // Builds the equation afresh from the oterm's current connections, so it reflects every swap
    // made before the call.
    CUT_EQN_UTIL::fill_in_eqn(oterm, equation, DB_MAX_INPUT_PORT_TYPE, -1, 0);
    output_equations(out, equation, name);
}

}  // namespace

void do_lutmask_remap_test(FITCC_DESIGN* design) {
    CDB_ATOM_NODE* atom = nullptr;
    // Stops at the first combinational cell, so the smallest qualifying id is tested; a design
    // without one hits the internal error below.
    for (int id = 0; id <= design->get_max_atom_id() && atom == nullptr; ++id) {
        CDB_ATOM_NODE* candidate = design->get_cdb_atom_node(id);
        if (candidate != nullptr && candidate->is_lcell_comb()) atom = candidate;
    }
    FTK_IE_UNLESS_TEXT(atom != 0 && atom->is_lcell_comb(), "atom!=0 && atom->is_lcell_comb()");

    const CDB_ATOM_OTERM* sumout = atom->get_output_term_by_type(DB_OPORT_SUMOUT);
    const bool sumout_mode = cdb_is_connected(sumout);
    const CDB_ATOM_OTERM* atom_oterm = sumout_mode ? sumout : atom->get_output_term_by_type(DB_OPORT_COMBOUT);
    FTK_IE_UNLESS_TEXT(atom_oterm != 0, "atom_oterm!=0");
    const std::string name = atom_oterm->get_very_short_string_name();

    std::ostringstream out;

    write_equation(out, atom_oterm, name);
    for (int i = DB_IPORT_DATAA; i <= DB_IPORT_DATAF; ++i) {
        for (int j = i + 1; j <= DB_IPORT_DATAF; ++j) {
            if (sumout_mode && !is_swapped_in_sumout_mode(i, j)) continue;
            // The swap is never undone, so each later pair is swapped on top of the earlier ones.
            design->swap_iterms_connected_to_ports(atom, static_cast<DB_INPUT_PORT_TYPE>(i),
                                                   static_cast<DB_INPUT_PORT_TYPE>(j));
            write_equation(out, atom_oterm, name);
        }
    }
    // Appended: every regression run of the process adds its equations to the file.
    fio_write_dump_file(sumout_mode ? "regtest_eqn_sumout.txt" : "regtest_eqn_combout.txt", out.str(), true);
}

// written only spans this call's cells: a sub-equation named twice here is printed once, but one
// reached through two different sub-equations is printed by each of them.
void output_equations(std::ostream& out, CDB_EQN_INFO& equation, std::string name) {
    std::vector<std::string> written;
    for (const CDB_EQN_CELL* cell : equation.get_cells()) {
        if (cell->get_type() != CDB_EQN_CELL_SUBEQ) continue;
        const std::string sub_name = cell->get_collapsed_name();
        bool seen = false;
        for (const std::string& done : written) seen = seen || done == sub_name;
        if (seen) continue;
        // A sub-equation cell's pointer is read as the nested CDB_EQN_INFO.
        output_equations(out, *static_cast<CDB_EQN_INFO*>(const_cast<void*>(cell->get_ptr())), sub_name);
        written.push_back(sub_name);
    }
    out << name << " = ";
    for (const CDB_EQN_CELL* cell : equation.get_cells()) {
        switch (cell->get_type()) {
            case CDB_EQN_CELL_STRING:
                out << cell->get_string();
                break;
            case CDB_EQN_CELL_SUBEQ:
                out << cell->get_collapsed_name();
                break;
            case CDB_EQN_CELL_ATOM_OTERM:
                out << static_cast<const CDB_ATOM_OTERM*>(cell->get_ptr())->get_very_short_string_name();
                break;
            default:
                FTK_IE("Tried to generate tdo file.  Equation should only contain string, subeq, and atom references!");
        }
    }
    out << ";\n";
}
