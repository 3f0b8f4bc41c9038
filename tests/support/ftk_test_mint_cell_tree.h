// A memory-interface cell and its descendants as one line, for the path tests.
#pragma once

#include <string>

#include "host/fpp/fpp_cell.h"

// "name[child,child[...]]", children in order; a DDIO output's HIGH/LOW requirement
// and a FIFO-control register's requirement follow the cell's name after a colon.
inline std::string ftk_test_mint_cell_tree(const FPP_CELL* cell) {
    std::string text = cell->name();
    for (const FPP_REQUIREMENT& requirement : cell->requirements()) {
        const std::string name = requirement.name().name();
        if (name == "DDIO_OUT_LOW" || name == "DDIO_OUT_HIGH" || name == "FIFO_CTRL_FF") text += ":" + name;
    }
    if (cell->children().empty()) return text;
    text += "[";
    for (size_t i = 0; i < cell->children().size(); ++i)
        text += (i ? "," : "") + ftk_test_mint_cell_tree(cell->children()[i]);
    return text + "]";
}
