/*
 * Interns text symbols for the periphery placer and prints any symbol. create keeps each distinct
 * text once. s_table maps the text to an id counted from 1, and s_symbols holds the symbol with
 * that id at index id - 1, so a lookup by text costs one map search and one vector index.
 * fpp_symbol_text reads a symbol's text back through the pointer the symbol keeps to its table
 * key.
 */
#include "host/fpp/fpp_symbol.h"

#include <cstdio>

FPP_SYMBOL::TABLE FPP_SYMBOL::s_table;
std::vector<FPP_SYMBOL> FPP_SYMBOL::s_symbols;

// Sets and reads a symbol's fields directly for the table; only text symbols are built here.
struct FPP_SYMBOL_HOST_ACCESS {
    static FPP_SYMBOL text_symbol(int id, const std::string* text, FPP_SYMBOL::value_type_t value) {
        FPP_SYMBOL symbol;
        symbol.m_id = id;
        symbol.m_name = text;
        // The C string is taken from the table key itself, so it stays valid as long as the key
        // does.
        symbol.m_cname = text->c_str();
        symbol.m_value.i = value;
        symbol.m_type = FPP_SYMBOL::TYPE_TEXT;
        return symbol;
    }
    static const std::string* text(const FPP_SYMBOL& symbol) { return symbol.m_name; }
};

FPP_SYMBOL FPP_SYMBOL::create(const std::string& text, value_type_t value) {
    // "NULL" always names the null symbol, as lookup says.
    if (text == "NULL") return FPP_NULL;
    TABLE::iterator it = s_table.find(text);
    // A repeated text returns the symbol first made for it, and the value passed now is ignored;
    // ids start at 1, so id 3 sits at index 2.
    if (it != s_table.end()) return s_symbols[static_cast<size_t>(it->second - 1)];
    // The first symbol gets id 1, the next id 2, and so on.
    const int id = static_cast<int>(s_symbols.size()) + 1;
    it = s_table.emplace(text, id).first;
    // Table keys never move, so symbols may point at them.
    s_symbols.push_back(FPP_SYMBOL_HOST_ACCESS::text_symbol(id, &it->first, value));
    return s_symbols.back();
}

std::string fpp_symbol_text(const FPP_SYMBOL& symbol) {
    // 64 characters hold any long long, its sign included, and any "%g" output.
    char buffer[64];
    switch (symbol.type()) {
    case FPP_SYMBOL::TYPE_TEXT: {
        const std::string* text = FPP_SYMBOL_HOST_ACCESS::text(symbol);
        // A symbol without a text pointer prints as an empty string.
        return text ? *text : std::string();
    }
    case FPP_SYMBOL::TYPE_INTEGER:
        snprintf(buffer, sizeof buffer, "%lli", static_cast<long long>(symbol.value().i));
        return buffer;
    case FPP_SYMBOL::TYPE_REAL:
        snprintf(buffer, sizeof buffer, "%g", symbol.value().r);
        return buffer;
    case FPP_SYMBOL::TYPE_NULL:
        return "NULL";
    default:
        // No other type value is expected, so reaching this branch means the symbol's type field
        // is corrupted.
        MSG_INTERNAL_ERROR::report("Data corruption in the FPP subsystem.", "FPP", __FILE__, __LINE__);
    }
}
