// Symbols of the host's periphery placer: interned texts, integers, reals and the null
// symbol. The host owns the table and `create`; the lookups and printing are inline.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "host/msg/msg.h"

// Case-sensitive text hash of the symbol table: h = 17 * h + c over the characters.
struct STL_CASE_SENSITIVE_HASH_COMPARE {
    size_t operator()(const std::string& text) const {
        size_t h = 0;
        for (unsigned char c : text) h = 17 * h + c;
        return h;
    }
};

class FPP_SYMBOL {
public:
    typedef int64_t value_type_t;

    enum TYPE { TYPE_TEXT = 0, TYPE_INTEGER = 1, TYPE_REAL = 2, TYPE_NULL = 3 };

    union VALUE {
        value_type_t i;
        double r;
    };

    typedef std::unordered_map<std::string, int, STL_CASE_SENSITIVE_HASH_COMPARE> TABLE;

    // The null symbol.
    constexpr FPP_SYMBOL() : m_id(0), m_name(nullptr), m_cname("NULL"), m_value{0}, m_type(TYPE_NULL) {}
    // An integer symbol: no identity, no text. Any integer type, so that no call is
    // ambiguous with the real form.
    template <class INTEGER, typename std::enable_if<std::is_integral<INTEGER>::value, int>::type = 0>
    explicit constexpr FPP_SYMBOL(INTEGER integer)
        : m_id(-1), m_name(nullptr), m_cname(nullptr), m_value{static_cast<value_type_t>(integer)}, m_type(TYPE_INTEGER) {}
    // A real symbol: no identity, no text; its value is the bits of the double.
    explicit FPP_SYMBOL(double real) : m_id(-1), m_name(nullptr), m_cname(nullptr), m_value{0}, m_type(TYPE_REAL) {
        m_value.r = real;
    }

    // Interns `text` with `value` (an existing text keeps its symbol); the host's part.
    static FPP_SYMBOL create(const std::string& text, value_type_t value);
    static FPP_SYMBOL create(const std::string& text, int value) {
        return create(text, static_cast<value_type_t>(value));
    }

    static FPP_SYMBOL lookup(const std::string& text);
    // The text symbol of `text`, created with the value 0 when missing; a symbol of that
    // text must carry the value 0.
    static FPP_SYMBOL get_or_create(const std::string& text);

    std::string name() const;
    // The name as C text, valid for the next 49 calls.
    const char* cname() const;

    int id() const { return m_id; }
    int type() const { return m_type; }
    VALUE value() const { return m_value; }
    bool is_null() const { return m_type == TYPE_NULL; }

    bool operator==(const FPP_SYMBOL& other) const {
        return m_id == other.m_id && m_value.i == other.m_value.i;
    }
    bool operator!=(const FPP_SYMBOL& other) const { return !(*this == other); }
    // Identity first, then value: the order of ordered containers of symbols.
    bool operator<(const FPP_SYMBOL& other) const {
        return m_id != other.m_id ? m_id < other.m_id : m_value.i < other.m_value.i;
    }

    static TABLE s_table;
    static std::vector<FPP_SYMBOL> s_symbols;

private:
    friend struct FPP_SYMBOL_HOST_ACCESS;

    int m_id;
    const std::string* m_name;
    const char* m_cname;
    VALUE m_value;
    int m_type;
};

inline constexpr FPP_SYMBOL FPP_NULL{};

struct FPP_SYMBOL_HASH {
    size_t operator()(const FPP_SYMBOL& symbol) const {
        const uint64_t bits = static_cast<uint64_t>(symbol.value().i);
        return static_cast<size_t>(static_cast<uint32_t>(symbol.id()) * 31u) ^ static_cast<size_t>(bits ^ (bits >> 32));
    }
};

inline FPP_SYMBOL FPP_SYMBOL::lookup(const std::string& text) {
    if (text == "NULL") return FPP_NULL;
    TABLE::const_iterator it = s_table.find(text);
    if (it == s_table.end()) return FPP_NULL;
    const int id = it->second;
    if (id < 1) MSG_INTERNAL_ERROR::report("id>=1", "FPP", __FILE__, __LINE__);
    return s_symbols[static_cast<size_t>(id - 1)];
}

inline FPP_SYMBOL FPP_SYMBOL::get_or_create(const std::string& text) {
    const FPP_SYMBOL s = lookup(text);
    if (s == FPP_NULL) return create(text, 0);
    if (s.value().i != 0) MSG_INTERNAL_ERROR::report("s.value().i == 0", "FPP", __FILE__, __LINE__);
    return s;
}

inline std::string FPP_SYMBOL::name() const {
    char buffer[64];
    switch (m_type) {
    case TYPE_TEXT:
        return m_name ? *m_name : std::string();
    case TYPE_INTEGER:
        snprintf(buffer, sizeof buffer, "%lli", static_cast<long long>(m_value.i));
        return buffer;
    case TYPE_REAL:
        snprintf(buffer, sizeof buffer, "%g", m_value.r);
        return buffer;
    case TYPE_NULL:
        return "NULL";
    default:
        MSG_INTERNAL_ERROR::report("Data corruption in the FPP subsystem.", "FPP", __FILE__, __LINE__);
    }
}

inline const char* FPP_SYMBOL::cname() const {
    static std::string s_ring[50];
    static int s_next = 0;
    s_next = (s_next + 1) % 50;
    s_ring[s_next] = name();
    return s_ring[s_next].c_str();
}
