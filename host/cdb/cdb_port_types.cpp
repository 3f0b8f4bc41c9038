/*
 * Builds the printable port-type names from the two X-macro lists. Compile-time checks make every
 * listed number unique and below its maximum. Each table is built on its first lookup: every
 * number gets a generated "IPORT_<n>" or "OPORT_<n>", then the listed names overwrite their own
 * numbers. The public table objects hold only an input/output flag, and operator[] dispatches to
 * the matching lookup.
 */
#include "host/cdb/cdb_port_types.h"

#include <cstdio>

namespace {

struct PORT_NAME {
    int number;
    const char* name;
};

constexpr PORT_NAME s_input_names[] = {
#define DB_PORT_TYPE_NAME(NAME, NUMBER) {NUMBER, "IPORT_" #NAME},
    DB_INPUT_PORT_TYPE_LIST(DB_PORT_TYPE_NAME)
#undef DB_PORT_TYPE_NAME
};

constexpr PORT_NAME s_output_names[] = {
#define DB_PORT_TYPE_NAME(NAME, NUMBER) {NUMBER, "OPORT_" #NAME},
    DB_OUTPUT_PORT_TYPE_LIST(DB_PORT_TYPE_NAME)
#undef DB_PORT_TYPE_NAME
};

// Compares each pair once, so it is quadratic, which is harmless at compile time. A duplicate
// would let a later name silently replace an earlier one, and an out-of-range number would index
// past the table in the NAME_TABLE constructor.
constexpr bool numbers_are_valid(const PORT_NAME* names, int count, int maximum) {
    for (int i = 0; i < count; ++i) {
        if (names[i].number < 0 || names[i].number >= maximum) return false;
        for (int j = 0; j < i; ++j) {
            if (names[j].number == names[i].number) return false;
        }
    }
    return true;
}

static_assert(numbers_are_valid(s_input_names, sizeof(s_input_names) / sizeof(s_input_names[0]),
                                DB_MAX_INPUT_PORT_TYPE),
              "input port numbers must be unique and below DB_MAX_INPUT_PORT_TYPE");
static_assert(numbers_are_valid(s_output_names, sizeof(s_output_names) / sizeof(s_output_names[0]),
                                DB_MAX_OUTPUT_PORT_TYPE),
              "output port numbers must be unique and below DB_MAX_OUTPUT_PORT_TYPE");

// "IPORT_6068" needs 11 characters and the terminator.
constexpr int PORT_NAME_CAPACITY = 16;

// Built on first use, without the heap, so that the tables serve static initialisers
// and leave nothing in the allocator's books.
template <int COUNT>
struct NAME_TABLE {
    const char* names[COUNT];
    char generated[COUNT][PORT_NAME_CAPACITY];

    NAME_TABLE(const char* prefix, const PORT_NAME* known, int num_known) {
        for (int i = 0; i < COUNT; ++i) {
            // Output longer than the buffer is cut to 15 characters plus the terminator. For
            // example, prefix "OPORT" and i 538 give "OPORT_538".
            std::snprintf(generated[i], PORT_NAME_CAPACITY, "%s_%d", prefix, i);
            names[i] = generated[i];
        }
        // Listed names overwrite the generated ones. The index is in range only because of the
        // static_asserts above.
        for (int k = 0; k < num_known; ++k) names[known[k].number] = known[k].name;
    }
};

const char* input_name(int port_type) {
    // Being a function-local static, the table is built once, on the first call, and C++ makes
    // that initialisation thread-safe.
    static const NAME_TABLE<DB_MAX_INPUT_PORT_TYPE> s_table(
        "IPORT", s_input_names, static_cast<int>(sizeof(s_input_names) / sizeof(s_input_names[0])));
    // The maximum itself and any negative number both land here.
    if (port_type < 0 || port_type >= DB_MAX_INPUT_PORT_TYPE) return "DB_MAX_INPUT_PORT_TYPE";
    return s_table.names[port_type];
}

const char* output_name(int port_type) {
    static const NAME_TABLE<DB_MAX_OUTPUT_PORT_TYPE> s_table(
        "OPORT", s_output_names, static_cast<int>(sizeof(s_output_names) / sizeof(s_output_names[0])));
    if (port_type < 0 || port_type >= DB_MAX_OUTPUT_PORT_TYPE) return "DB_MAX_OUTPUT_PORT_TYPE";
    return s_table.names[port_type];
}

}  // namespace

const char* DB_PORT_TYPE_NAME_TABLE::operator[](int port_type) const {
    return m_is_input ? input_name(port_type) : output_name(port_type);
}

constinit const DB_PORT_TYPE_NAME_TABLE DB_INPUT_PORT_TYPE_STRING(true);
constinit const DB_PORT_TYPE_NAME_TABLE DB_OUTPUT_PORT_TYPE_STRING(false);
