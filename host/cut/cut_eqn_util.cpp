/*
 * Builds logic equations by recursion: fill_in_eqn makes one EQN_BUILDER per call and hands it the
 * output, output writes a LUT output's function through lut_function, lut_function writes each
 * input through signal, and signal calls output again for a driving LUT output that expands
 * allows, nesting it as a sub-equation. m_expanding is the stack of cells being written, pushed
 * and popped around each LUT output, so a combinational loop ends in a plain reference instead of
 * endless recursion.
 */
#include "host/cut/cut_eqn_util.h"

#include <cstdint>
#include <string>
#include <vector>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_eqn.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_internal_error.h"
#include "host/cut/cut_lcell_util.h"

namespace {

class EQN_BUILDER {
public:
    // A negative max_depth means no depth limit; last_port bounds which inputs count as connected.
    EQN_BUILDER(DB_INPUT_PORT_TYPE last_port, int max_depth) : m_last_port(last_port), m_max_depth(max_depth) {}

    void output(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO& equation, int depth);

private:
    bool expands(const CDB_ATOM_OTERM* oterm, int depth) const;
    void signal(const CDB_ATOM_ITERM* iterm, bool negate, CDB_EQN_INFO& equation, int depth);
    void lut_function(const CDB_ATOM_NODE* cell, CDB_EQN_INFO& equation, int depth);

    DB_INPUT_PORT_TYPE m_last_port;
    int m_max_depth;
    // Cells whose output is being written, outermost first; a source on one of them is written as
    // a reference, not expanded again.
    std::vector<const CDB_ATOM_NODE*> m_expanding;
};

// Only combout, sumout and cout of a logic cell are expanded; every other output is written as a
// plain reference.
bool is_lut_output(const CDB_ATOM_OTERM* oterm) {
    const DB_OUTPUT_PORT_TYPE port = oterm->get_port_type();
    return oterm->get_my_node()->is_lcell_comb() &&
           (port == DB_OPORT_COMBOUT || port == DB_OPORT_SUMOUT || port == DB_OPORT_COUT);
}

bool EQN_BUILDER::expands(const CDB_ATOM_OTERM* oterm, int depth) const {
    if (!is_lut_output(oterm)) return false;
    // With max_depth 2, a source reached at depth 2 or deeper stays a reference.
    if (m_max_depth >= 0 && depth >= m_max_depth) return false;
    for (const CDB_ATOM_NODE* cell : m_expanding) {
        if (cell == oterm->get_my_node()) return false;
    }
    return true;
}

void EQN_BUILDER::signal(const CDB_ATOM_ITERM* iterm, bool negate, CDB_EQN_INFO& equation, int depth) {
    // An input counts as connected only when it exists, lies below last_port and is marked
    // connected; otherwise it has no source.
    const bool connected = iterm && iterm->get_port_type() < m_last_port && iterm->is_marked_connected();
    const CDB_ATOM_OTERM* source = connected ? iterm->get_source() : nullptr;
    if (!source) {
        // A connected input without a driver is a tie, VCC unless inverted; an unconnected one is
        // GND. negate flips the result, so a negated unconnected input reads VCC.
        const bool vcc = connected && !iterm->is_inverted();
        equation.append_string(vcc != negate ? "VCC" : "GND");
        return;
    }
    // The input's own inversion and the term's negation cancel when both hold.
    if (iterm->is_inverted() != negate) equation.append_string("!");
    if (!expands(source, depth + 1)) {
        equation.append_oterm(source);
        return;
    }
    // The sub-equation is handed to append_subeq and not freed here.
    CDB_EQN_INFO* sub = new CDB_EQN_INFO;
    output(source, *sub, depth + 1);
    equation.append_subeq(source->get_very_short_string_name().c_str(), sub);
}

void EQN_BUILDER::lut_function(const CDB_ATOM_NODE* cell, CDB_EQN_INFO& equation, int depth) {
    CDB_LUTMASK mask;
    // A cell without a sum mask reads as GND.
    if (!cga_current_interface()->get_lutmask_data(cell, CGA_LUTMASK_SUM, &mask)) {
        equation.append_string("GND");
        return;
    }
    std::vector<unsigned> inputs;
    for (unsigned i = 0; i < mask.get_num_inputs(); ++i) {
        if (!mask.is_independent_of(i)) inputs.push_back(i);
    }
    // Bit i of a row is the value of input i: four inputs give 16 rows.
    const uint64_t rows = uint64_t(1) << mask.get_num_inputs();
    bool first_term = true;
    for (uint64_t row = 0; row < rows; ++row) {
        if (((mask.get_value() >> row) & 1u) == 0) continue;
        // Rows that differ only in inputs the mask ignores give the same term once.
        bool duplicate = false;
        for (unsigned i = 0; i < mask.get_num_inputs() && !duplicate; ++i) {
            // Only the row with every ignored input at 0 is kept: with input 1 ignored, rows 0b01
            // and 0b11 give the same term and only 0b01 is written.
            duplicate = mask.is_independent_of(i) && ((row >> i) & 1u);
        }
        if (duplicate) continue;
        if (!first_term) equation.append_string(" # ");
        first_term = false;
        // With no input the mask depends on, the first kept row makes the whole function VCC and
        // writing stops.
        if (inputs.empty()) {
            equation.append_string("VCC");
            return;
        }
        if (inputs.size() > 1) equation.append_string("(");
        for (size_t k = 0; k < inputs.size(); ++k) {
            if (k > 0) equation.append_string(" & ");
            const unsigned i = inputs[k];
            // An input appears negated where the row has it at 0: row 0b10 over inputs 0 and 1
            // gives (!input0 & input1).
            signal(cell->get_input_term_by_type(CUT_LUT_INPUTS[i]), ((row >> i) & 1u) == 0, equation, depth);
        }
        if (inputs.size() > 1) equation.append_string(")");
    }
    // No kept row: the function is constant 0.
    if (first_term) equation.append_string("GND");
}

void EQN_BUILDER::output(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO& equation, int depth) {
    if (!is_lut_output(oterm)) {
        equation.append_oterm(oterm);
        return;
    }
    const CDB_ATOM_NODE* cell = oterm->get_my_node();
    // Pushed before writing so that a loop back to this cell through its inputs ends at a
    // reference.
    m_expanding.push_back(cell);
    if (oterm->get_port_type() == DB_OPORT_COMBOUT) {
        lut_function(cell, equation, depth);
    } else {
        equation.append_string("(");
        lut_function(cell, equation, depth);
        // The sumout is the LUT function exclusive-or carry in; the cout is the two and-ed.
        equation.append_string(oterm->get_port_type() == DB_OPORT_SUMOUT ? ") $ " : ") & ");
        signal(cell->get_input_term_by_type(DB_IPORT_CIN), false, equation, depth);
    }
    m_expanding.pop_back();
}

}  // namespace

void CUT_EQN_UTIL::fill_in_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO& equation, DB_INPUT_PORT_TYPE last_port,
                               int max_depth, int depth) {
    CUT_IE_UNLESS(oterm != nullptr);
    // A fresh builder per call starts with an empty expansion stack.
    EQN_BUILDER(last_port, max_depth).output(oterm, equation, depth);
}
