/*
 * Turns an atom netlist, or a list of atoms, into line-based text and writes it out through the
 * dump-file writer. Each atom gives one header line. With terminals it also gives its CGA
 * parameters, one line per input and one per output; parameter keys and enum values print as
 * numbers. The format_ functions only build text, and each dump_ member passes their result to
 * write_dump, so a written dump matches the formatted text exactly.
 */
#include "host/cut/cut_atom_dumper.h"

#include <cstdio>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fitcc_env.h"
#include "host/gen/gen.h"

namespace {

void append_iterm(std::string& text, const CDB_ATOM_ITERM* iterm) {
    text += stl_sprintf("  in %s[%u] ", DB_INPUT_PORT_TYPE_STRING[iterm->get_port_type()],
                        static_cast<unsigned>(iterm->get_literal_index()));
    // An input not marked connected prints as unused. A connected input with no source is tied to
    // a constant, GND when inverted and VCC otherwise. Any other input shows its source atom's id,
    // port and index.
    if (!iterm->is_marked_connected()) {
        text += "unused";
    } else if (!iterm->get_source()) {
        text += iterm->is_inverted() ? "GND" : "VCC";
    } else {
        const CDB_ATOM_OTERM* source = iterm->get_source();
        text += stl_sprintf("<- %u %s[%u]%s", source->get_my_node()->get_id(),
                            DB_OUTPUT_PORT_TYPE_STRING[source->get_port_type()],
                            static_cast<unsigned>(source->get_literal_index()), iterm->is_inverted() ? " inverted" : "");
    }
    text += "\n";
}

void append_parameters(std::string& text, const CDB_ATOM_NODE* atom) {
    // Parameters print in four groups (bools, ints, enums, lutmasks), each in the order the CGA
    // interface lists its keys; a bool or int the getter leaves unwritten prints its initial false
    // or 0.
    const CGA_INTERFACE* cga = cga_current_interface();
    for (CGA_BOOL_DATA_ENUM key : cga->get_bool_keys(atom)) {
        bool value = false;
        cga->get_bool_data(atom, key, &value);
        text += stl_sprintf("  bool %d = %d\n", static_cast<int>(key), value ? 1 : 0);
    }
    for (CGA_INT_DATA_ENUM key : cga->get_int_keys(atom)) {
        int value = 0;
        cga->get_int_data(atom, key, &value);
        text += stl_sprintf("  int %d = %d\n", static_cast<int>(key), value);
    }
    for (CGA_ENUM_DATA_ENUM key : cga->get_enum_keys(atom)) {
        int value = 0;
        cga->get_enum_data(atom, key, &value);
        text += stl_sprintf("  enum %d = %d\n", static_cast<int>(key), value);
    }
    for (CGA_LUTMASK_DATA_ENUM key : cga->get_lutmask_keys(atom)) {
        CDB_LUTMASK mask;
        cga->get_lutmask_data(atom, key, &mask);
        // A lutmask prints as its input count, a colon and its value in hex; for example, a
        // 4-input mask with value 0x8000 prints as 4:8000.
        text += stl_sprintf("  lutmask %d = %u:%llx\n", static_cast<int>(key), mask.get_num_inputs(),
                            static_cast<unsigned long long>(mask.get_value()));
    }
}

void append_atom(std::string& text, const CDB_ATOM_NODE* atom, bool with_terminals) {
    text += stl_sprintf("atom %u %s type %d mode %d location %d name \"%s\"\n", atom->get_id(),
                        atom->get_type_desc()->stem, static_cast<int>(atom->get_atom_type()),
                        static_cast<int>(atom->get_mode()), atom->get_location_index(), atom->get_string_hpath());
    if (!with_terminals) return;
    append_parameters(text, atom);
    for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) append_iterm(text, iterm);
    for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
        text += stl_sprintf("  out %s[%u] fanout %u\n", DB_OUTPUT_PORT_TYPE_STRING[oterm->get_port_type()],
                            static_cast<unsigned>(oterm->get_literal_index()), oterm->get_number_of_fanout());
    }
}

}  // namespace

std::string CUT_ATOM_DUMPER::format_atom_netlist(const CDB_ATOM_NETLIST* netlist, bool with_terminals) {
    std::string text;
    // A null netlist gives empty text, without even the count line.
    if (!netlist) return text;
    text += stl_sprintf("atoms %zu\n", netlist->get_node_count());
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        append_atom(text, *it, with_terminals);
    }
    return text;
}

std::string CUT_ATOM_DUMPER::format_atom_list(std::span<CDB_ATOM_NODE* const> atoms, bool with_terminals) {
    // The count is the span's size with null entries included, but null entries print no atom
    // line, so the count can exceed the number of atom lines.
    std::string text = stl_sprintf("atoms %zu\n", atoms.size());
    for (const CDB_ATOM_NODE* atom : atoms) {
        if (atom) append_atom(text, atom, with_terminals);
    }
    return text;
}

bool CUT_ATOM_DUMPER::write_dump(const std::string& file_name, const std::string& text) {
    return fio_write_dump_file(file_name, text, false);
}

bool CUT_ATOM_DUMPER::dump_atom_netlist(const CDB_ATOM_NETLIST* netlist, const std::string& file_name,
                                        bool with_terminals) const {
    // A null netlist fails here, before any file is written.
    return netlist && write_dump(file_name, format_atom_netlist(netlist, with_terminals));
}

bool CUT_ATOM_DUMPER::dump_atom_list(std::span<CDB_ATOM_NODE* const> atoms, const std::string& file_name,
                                     bool with_terminals) const {
    // An empty span still writes a file, holding only the count line "atoms 0".
    return write_dump(file_name, format_atom_list(atoms, with_terminals));
}

bool CUT_ATOM_DUMPER::dump_current_atom_netlist(const std::string& file_name, bool with_terminals) const {
    const FITCC_ENV* env = FITCC_ENV::get_env();
    // With no environment, or a null netlist in it, the call returns false without writing
    // anything.
    return env && dump_atom_netlist(env->get_atom_netlist(), file_name, with_terminals);
}
