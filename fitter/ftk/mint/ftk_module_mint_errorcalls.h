// Problems the memory-interface self-checks find: each goes to the debug channel as it
// is found, and the check ends with one internal error naming the count and the first.
#pragma once

#include <string>

#include "host/mem/mem.h"

class FPP_CELL;

class FTK_MINT_PROBLEM_LOG {
public:
    // Writes the separator and the text.
    void record(const std::string& text);
    int count() const { return m_count; }
    const std::string& first() const { return m_first; }

private:
    int m_count = 0;
    std::string m_first;
};

// The words the user sees for a cell: its module's description, else its plain name.
std::string ftk_mint_user_name(const FPP_CELL* cell);
