/*
 * Answers false at the first difference, checking cheap facts (nulls, inversion, same register,
 * type, output port) before comparing the registers' inputs one by one.
 */
#include "host/cdb/cdb_atom_node.h"
#include "host/fsac/fsac_register_packer.h"

bool FSAC_IO_REGISTER_PACKER_OP::iterms_are_from_different_but_equivalent_registers(const CDB_ATOM_ITERM* iterm1,
                                                                                    const CDB_ATOM_ITERM* iterm2) {
    if (iterm1 == nullptr || iterm2 == nullptr) return false;
    const CDB_ATOM_OTERM* source1 = iterm1->get_source();
    const CDB_ATOM_OTERM* source2 = iterm2->get_source();
    if (source1 == nullptr || source2 == nullptr || iterm1->is_inverted() != iterm2->is_inverted()) return false;
    const CDB_ATOM_NODE* reg1 = source1->get_my_node();
    const CDB_ATOM_NODE* reg2 = source2->get_my_node();
    // A register is never equivalent to itself, so two inputs fed by one output answer false.
    if (reg1 == reg2 || !reg1->is_ff() || !reg2->is_ff()) return false;
    // The sources must be the same output of each register, e.g. both literal 0 of the same port
    // type.
    if (reg1->get_wysiwyg_type() != reg2->get_wysiwyg_type() || source1->get_port_type() != source2->get_port_type() ||
        source1->get_literal_index() != source2->get_literal_index()) {
        return false;
    }
    const CDB_ATOM_NODE::ITERM_VECTOR& inputs1 = reg1->get_input_terms();
    const CDB_ATOM_NODE::ITERM_VECTOR& inputs2 = reg2->get_input_terms();
    // Equal counts, plus a counterpart on reg2 at the same port type and literal index for each
    // input of reg1; iterms_are_identical decides each pair.
    if (inputs1.size() != inputs2.size()) return false;
    for (const CDB_ATOM_ITERM* input1 : inputs1) {
        const CDB_ATOM_ITERM* input2 = reg2->get_input_term_by_type(input1->get_port_type(), input1->get_literal_index());
        if (input2 == nullptr || !iterms_are_identical(input1, input2)) return false;
    }
    return true;
}
