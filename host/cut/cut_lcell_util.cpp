/*
 * Recognises logic-cell LUTs by their sum mask and builds new ones. A wire LUT's full 64-row mask
 * equals one input's identity mask, an inverter's its complement, and a constant combout's all
 * ones or all zeros; the wire and inverter predicates and iterm getters all go through
 * cut_passed_input, which tries inputs in order and takes the first match.
 * create_specified_lcell_atom makes a combout-only LUT cell, sets its mask, optionally adds its
 * data inputs and can copy one input's connection onto dataa.
 */
#include "host/cut/cut_lcell_util.h"

#include <cstdint>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/mem/mem.h"

namespace {

// The full-width mask that reads input `input` unchanged.
uint64_t cut_identity_mask(unsigned input) {
    // Row r is set when bit `input` of r is 1, so input 0 sets every odd row and input 1 rows 2,
    // 3, 6, 7 and so on.
    uint64_t mask = 0;
    for (unsigned row = 0; row < 64; ++row) {
        if ((row >> input) & 1u) mask |= uint64_t(1) << row;
    }
    return mask;
}

bool cut_lut_mask(const CDB_ATOM_NODE* atom, CDB_LUTMASK* mask) {
    // Null atoms and cells that are no logic-cell LUT give false, and so does a missing sum mask.
    if (atom == nullptr || !atom->is_lcell_comb()) return false;
    return cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_SUM, mask);
}

// The input the LUT passes on (inverted or not); -1 when it is no such LUT.
int cut_passed_input(const CDB_ATOM_NODE* atom, bool inverted) {
    CDB_LUTMASK mask;
    if (!cut_lut_mask(atom, &mask)) return -1;
    // The comparison uses the full 64-row value, and only inputs below both the mask's count and
    // MAX_INPUTS are tried.
    for (unsigned input = 0; input < mask.get_num_inputs() && input < CDB_LUTMASK::MAX_INPUTS; ++input) {
        const uint64_t identity = cut_identity_mask(input);
        // An inverter's mask is the identity complemented in all 64 rows.
        if (mask.get_full_value() == (inverted ? ~identity : identity)) return static_cast<int>(input);
    }
    return -1;
}

CDB_ATOM_ITERM* cut_passed_iterm(const CDB_ATOM_NODE* atom, bool inverted) {
    const int input = cut_passed_input(atom, inverted);
    return input < 0 ? nullptr : atom->get_input_term_by_type(CUT_LUT_INPUTS[input]);
}

bool cut_oterm_is_constant(const CDB_ATOM_OTERM* oterm, bool vcc) {
    // Only a combout can be constant here; sumout and cout always give false.
    if (oterm == nullptr || oterm->get_port_type() != DB_OPORT_COMBOUT) return false;
    CDB_LUTMASK mask;
    if (!cut_lut_mask(oterm->get_my_node(), &mask)) return false;
    // VCC needs all 64 rows set, GND none.
    return mask.get_full_value() == (vcc ? ~uint64_t(0) : uint64_t(0));
}

}  // namespace

bool CUT_LCELL_UTIL::atom_is_wire_lut(const CDB_ATOM_NODE* atom) { return cut_passed_input(atom, false) >= 0; }

bool CUT_LCELL_UTIL::atom_is_inverter_lut(const CDB_ATOM_NODE* atom) { return cut_passed_input(atom, true) >= 0; }

bool CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(const CDB_ATOM_NODE* atom) {
    if (!atom_is_wire_lut(atom)) return false;
    for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
        // A wire LUT counts as used for routing only while no output other than combout is
        // connected.
        if (oterm != nullptr && oterm->get_port_type() != DB_OPORT_COMBOUT && cdb_is_connected(oterm)) return false;
    }
    return true;
}

CDB_ATOM_ITERM* CUT_LCELL_UTIL::get_wire_lut_iterm(const CDB_ATOM_NODE* atom) { return cut_passed_iterm(atom, false); }

CDB_ATOM_ITERM* CUT_LCELL_UTIL::get_inverter_lut_iterm(const CDB_ATOM_NODE* atom) {
    return cut_passed_iterm(atom, true);
}

bool CUT_LCELL_UTIL::oterm_is_comb_vcc(const CDB_ATOM_OTERM* oterm) { return cut_oterm_is_constant(oterm, true); }

bool CUT_LCELL_UTIL::oterm_is_comb_gnd(const CDB_ATOM_OTERM* oterm) { return cut_oterm_is_constant(oterm, false); }

bool CUT_LCELL_UTIL::get_latch_info(const CDB_ATOM_NODE* atom, CUT_LCELL_LATCH_INFO* info) {
    if (atom == nullptr || !atom->is_lcell_comb()) return false;
    // Looks for the first input driven by one of the cell's own outputs; info then gets the
    // feedback flag and that input's port, and is left untouched when there is none.
    for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        const CDB_ATOM_OTERM* source = iterm != nullptr ? iterm->get_source() : nullptr;
        if (source == nullptr || source->get_my_node() != atom) continue;
        info->flags = CUT_LCELL_LATCH_FEEDBACK;
        info->port = iterm->get_port_type();
        return true;
    }
    return false;
}

CDB_ATOM_NODE* CUT_LCELL_UTIL::create_specified_lcell_atom(MEM_MANAGER& segment, DEV_FAMILY_ENUM family,
                                                           HDB_INSTANCE_NAME* name, const HDB_INSTANCE_NAME* hierarchy,
                                                           unsigned num_inputs, uint64_t lut_mask, bool create_iterms,
                                                           const CDB_ATOM_ITERM* first_input) {
    (void)segment;
    (void)hierarchy;
    // More inputs than a mask holds gives null before any atom is made.
    if (num_inputs > CDB_LUTMASK::MAX_INPUTS) return nullptr;
    CDB_ATOM_NODE* atom = CDB_ATOM_NODE::create_node(family, CDB_ATOM_BASIC_LCELL_COMB, false, true);
    if (atom == nullptr) return nullptr;
    atom->create_output_term(DB_OPORT_COMBOUT);
    if (name != nullptr) atom->set_name(name);
    cga_current_interface()->set_lutmask_data(atom, CGA_LUTMASK_SUM, CDB_LUTMASK(num_inputs, lut_mask));
    // Only the first num_inputs LUT inputs are created, in CUT_LUT_INPUTS order.
    if (create_iterms) {
        for (unsigned input = 0; input < num_inputs; ++input) atom->create_input_term(CUT_LUT_INPUTS[input]);
    }
    // first_input's driver, or its GND or VCC tie when it has none, and its inversion are copied
    // onto dataa, which is made here if create_iterms left it out; an unconnected first_input or
    // zero inputs leaves dataa alone.
    if (first_input != nullptr && num_inputs > 0 && first_input->is_marked_connected()) {
        CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_IPORT_DATAA);
        if (iterm == nullptr) iterm = atom->create_input_term(DB_IPORT_DATAA);
        if (first_input->get_source() != nullptr) iterm->connect(first_input->get_source());
        else if (first_input->is_logical_gnd()) iterm->set_logical_gnd();
        else iterm->set_logical_vcc();
        iterm->set_inverted(first_input->is_inverted());
    }
    return atom;
}
