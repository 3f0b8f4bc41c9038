// The port queries of the transceiver modules as rows: each family lists which atom
// type a port needs, how its index is checked and which cell and port symbol it lands
// on; one walker answers for every family.
#pragma once

#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"

// Which atom type a row asks for: one element kind, or one of the module's symbols.
enum FTK_HSSI_PORT_REQUIRED_KIND { FTK_HSSI_PORT_REQUIRES_ELEMENT, FTK_HSSI_PORT_REQUIRES_MEMBER };

// How a row checks the index, and how its failure reads.
enum FTK_HSSI_PORT_INDEX_RULE {
    FTK_HSSI_PORT_INDEX_APART,      // "index == 0" on its own
    FTK_HSSI_PORT_INDEX_JOINED,     // " && index == 0" after the type test
    FTK_HSSI_PORT_INDEX_ANY,        // the index is part of the symbol
    FTK_HSSI_PORT_INDEX_REF_IQCLKS, // " && index < <family's IQ clock count>"
};

enum FTK_HSSI_PORT_NAMING {
    FTK_HSSI_PORT_NAMED_MEMBER,    // one of the module's port symbols
    FTK_HSSI_PORT_NAMED_TABLE,     // the shared table's symbol of `symbol_port`
    FTK_HSSI_PORT_COMPOSED,        // "type.port"
    FTK_HSSI_PORT_COMPOSED_INDEX,  // "type.port[index]"
};

// The family's count of reference IQ clock inputs, with the name its check text uses.
struct FTK_HSSI_REF_IQCLK_LIMIT {
    unsigned count;
    const char* name;
};

template <class MODULE>
struct FTK_HSSI_PORT_ROW {
    using MEMBER = FPP_SYMBOL MODULE::*;
    int first_port;  // a range of ports, both ends included
    int last_port;
    FTK_HSSI_PORT_REQUIRED_KIND required_kind;
    DEV_ELEMENT_ENUM required_element;
    MEMBER required_member;
    const char* type_text;  // what follows "atom_type == "
    FTK_HSSI_PORT_INDEX_RULE index_rule;
    MEMBER cell_type;  // null: the atom type itself
    FTK_HSSI_PORT_NAMING port_naming;
    MEMBER port_member;
    int symbol_port;
};

inline void ftk_hssi_check_port_row(bool type_ok, const char* type_text, FTK_HSSI_PORT_INDEX_RULE rule,
                                    unsigned short index, const FTK_HSSI_REF_IQCLK_LIMIT& limit) {
    const std::string type_condition = std::string("atom_type == ") + type_text;
    switch (rule) {
    case FTK_HSSI_PORT_INDEX_APART:
        if (!type_ok) FTK_IE(type_condition.c_str());
        if (index != 0) FTK_IE("index == 0");
        break;
    case FTK_HSSI_PORT_INDEX_JOINED:
        if (!type_ok || index != 0) FTK_IE((type_condition + " && index == 0").c_str());
        break;
    case FTK_HSSI_PORT_INDEX_REF_IQCLKS:
        if (!type_ok || index >= limit.count) FTK_IE((type_condition + " && index < " + limit.name).c_str());
        break;
    case FTK_HSSI_PORT_INDEX_ANY:
        if (!type_ok) FTK_IE(type_condition.c_str());
        break;
    }
}

// A port without a row passes through: the atom type and the table's symbol of the port.
template <class MODULE, class PORT>
std::pair<FPP_SYMBOL, FPP_SYMBOL> ftk_hssi_port_symbol_from_rows(const MODULE& m,
                                                                 std::span<const FTK_HSSI_PORT_ROW<MODULE>> rows,
                                                                 FPP_SYMBOL atom_type, PORT port, unsigned short index,
                                                                 const FTK_HSSI_REF_IQCLK_LIMIT& limit) {
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    FTK_IE_UNLESS(table != NULL);
    const FTK_HSSI_PORT_ROW<MODULE>* row = nullptr;
    for (const FTK_HSSI_PORT_ROW<MODULE>& candidate : rows) {
        if (static_cast<int>(port) >= candidate.first_port && static_cast<int>(port) <= candidate.last_port) {
            row = &candidate;
            break;
        }
    }
    if (row == nullptr) {
        FTK_IE_UNLESS(index == 0);
        return {atom_type, table->lookup(port)};
    }
    const bool type_ok = row->required_kind == FTK_HSSI_PORT_REQUIRES_ELEMENT
                             ? atom_type == table->lookup(row->required_element)
                             : atom_type == m.*(row->required_member);
    ftk_hssi_check_port_row(type_ok, row->type_text, row->index_rule, index, limit);
    const FPP_SYMBOL cell_type = row->cell_type != nullptr ? m.*(row->cell_type) : atom_type;
    switch (row->port_naming) {
    case FTK_HSSI_PORT_NAMED_MEMBER:
        return {cell_type, m.*(row->port_member)};
    case FTK_HSSI_PORT_NAMED_TABLE:
        return {cell_type, table->lookup(static_cast<PORT>(row->symbol_port))};
    case FTK_HSSI_PORT_COMPOSED:
    case FTK_HSSI_PORT_COMPOSED_INDEX:
        break;
    }
    if constexpr (std::is_same_v<PORT, DB_INPUT_PORT_TYPE>) {
        return m.iport_enum_to_symbol_for_ffpll(atom_type, cell_type, port, index,
                                                row->port_naming == FTK_HSSI_PORT_COMPOSED_INDEX);
    } else {
        // No output row composes its symbol.
        return {cell_type, FPP_NULL};
    }
}
