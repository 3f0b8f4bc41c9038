// Text dumps of atom netlists, written into the dump folder only.
#pragma once

#include <span>
#include <string>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;

class CUT_ATOM_DUMPER {
public:
    explicit CUT_ATOM_DUMPER(CDB_CHIP_DB_ENTRY* chip_entry) : m_chip_entry(chip_entry) {}

    // Writes the netlist to the file of that name (made safe) in the dump folder, one
    // line per atom in id order and, with `with_terminals`, one line per terminal.
    // False when the file cannot be written or the netlist is null.
    bool dump_atom_netlist(const CDB_ATOM_NETLIST* netlist, const std::string& file_name, bool with_terminals) const;
    // The same for the netlist of the current compile.
    bool dump_current_atom_netlist(const std::string& file_name, bool with_terminals) const;

    // The same for atoms of one or several netlists, or of none, in the order given:
    // a netlist owns its atoms, so a passing selection of them is dumped as a list.
    bool dump_atom_list(std::span<CDB_ATOM_NODE* const> atoms, const std::string& file_name,
                        bool with_terminals) const;

    // The dump's text.
    static std::string format_atom_netlist(const CDB_ATOM_NETLIST* netlist, bool with_terminals);
    static std::string format_atom_list(std::span<CDB_ATOM_NODE* const> atoms, bool with_terminals);

private:
    static bool write_dump(const std::string& file_name, const std::string& text);

    CDB_CHIP_DB_ENTRY* m_chip_entry;
};
