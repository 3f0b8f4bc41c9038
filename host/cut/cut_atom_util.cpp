#include "host/cut/cut_atom_util.h"

#include <algorithm>

namespace {

bool accepted(const CDB_ATOM_NODE* atom, const CUT_ATOM_FILTER* filter) {
    return atom && (!filter || filter->accept(atom));
}

bool oterm_matches(const CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE oport, bool match_usage) {
    if (oport == DB_MAX_OUTPUT_PORT_TYPE) return true;
    return match_usage ? oterm->is_used_as(oport) : oterm->get_port_type() == oport;
}

}  // namespace

CDB_ATOM_ITERM* CUT_ATOM_UTIL::get_input_term_by_type(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                      unsigned short index) {
    return atom ? atom->get_input_term_by_type(port, index) : nullptr;
}

CDB_ATOM_OTERM* CUT_ATOM_UTIL::get_output_term_by_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                       unsigned short index) {
    return atom ? atom->get_output_term_by_type(port, index) : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport,
                                                      unsigned short index, const CUT_ATOM_FILTER* filter) {
    return get_atom_via_atom_iterm_oterm(atom, iport, DB_MAX_OUTPUT_PORT_TYPE, index, false, filter);
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport,
                                                            DB_OUTPUT_PORT_TYPE oport, unsigned short index,
                                                            bool match_usage, const CUT_ATOM_FILTER* filter) {
    const CDB_ATOM_ITERM* iterm = get_input_term_by_type(atom, iport, index);
    if (!cdb_is_connected(iterm)) return nullptr;
    const CDB_ATOM_OTERM* source = iterm->get_source();
    if (!oterm_matches(source, oport, match_usage)) return nullptr;
    CDB_ATOM_NODE* driver = source->get_my_node();
    return accepted(driver, filter) ? driver : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                      unsigned short index, const CUT_ATOM_FILTER* filter) {
    const CDB_ATOM_OTERM* oterm = get_output_term_by_type(atom, oport, index);
    if (!oterm) return nullptr;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        if (accepted(fanout->get_my_node(), filter)) return fanout->get_my_node();
    }
    return nullptr;
}

CUT_ATOM_VECTOR CUT_ATOM_UTIL::get_atoms_via_atom_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                        unsigned short index, const CUT_ATOM_FILTER* filter) {
    CUT_ATOM_VECTOR atoms;
    const CDB_ATOM_OTERM* oterm = get_output_term_by_type(atom, oport, index);
    if (!oterm) return atoms;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        CDB_ATOM_NODE* load = fanout->get_my_node();
        if (accepted(load, filter) && std::find(atoms.begin(), atoms.end(), load) == atoms.end())
            atoms.push_back(load);
    }
    return atoms;
}
