/*
 * Derives each RAM atom's physical port flags from its logical flags and writes them back to the
 * netlist. process_ram_physical_mode reads both ports' logical and physical flag vectors and uses
 * copy_ram_flags to route logical flags to one or both physical ports. It then decides, from the
 * logical flags alone, which clock and clear sides to exchange, and applies those exchanges to the
 * physical vectors. The tables in the anonymous namespace fix which logical index feeds which
 * physical index and which physical indices each exchange moves.
 */
#include <iterator>

#include "fitter/ftk/expert/ftk_expert.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_ram_flags.h"
#include "host/cut/cut_ram_util.h"
#include "host/fitcc/fitcc_env.h"

namespace {

using FTK_RAM_LOGICAL_FLAGS = YTL_ENUM_FLAG<CDB_RAM_FLAG_ENUM, 87u>;
using FTK_RAM_PHYSICAL_FLAGS = YTL_ENUM_FLAG<CDB_RAM_PHYSICAL_MODE_ENUM, 18u>;

// Logical flags the port assignment and the exchanges look at. Under the port-A modes
// 1 and 4, flag 54 makes port A's flags configure port B as well.
enum FTK_RAM_LOGICAL_FLAG : int {
    FTK_RAM_LF_MODE_1 = 1,
    FTK_RAM_LF_MODE_4 = 4,
    FTK_RAM_LF_INPUT_CLEAR_USED = 20,
    FTK_RAM_LF_INPUT_CLOCK = 24,
    FTK_RAM_LF_INPUT_CLEAR = 25,
    FTK_RAM_LF_OUTPUT_CLOCK = 26,
    FTK_RAM_LF_OUTPUT_CLEAR = 27,
    FTK_RAM_LF_SINGLE_PORT = CDB_RAM_FLAG_SINGLE_PORT,
    FTK_RAM_LF_ALSO_PORT_B = 54,
    FTK_RAM_LF_CLOCK_EXCHANGE = 59,
    FTK_RAM_LF_CLOCK_HOLD = 60,
    FTK_RAM_LF_CLEAR_EXCHANGE = 62,
    FTK_RAM_LF_CLEAR_HOLD = 63,
};

// Physical flags that a set logical flag sets; they are never cleared.
struct FTK_RAM_SET_ONLY_FLAG {
    int logical;
    int physical;
};
// Logical 69 and 70 each appear twice, so each sets two physical flags; for example, a set 69 sets
// physical 8 and 12.
constexpr FTK_RAM_SET_ONLY_FLAG s_set_only_flags[] = {
    {65, 4}, {66, 5}, {67, 6}, {68, 7}, {69, 8}, {70, 9}, {71, 10}, {72, 11}, {69, 12}, {70, 13},
};

// Two complementary physical flags encoding one logical flag.
struct FTK_RAM_FLAG_PAIR {
    int logical;
    int when_set;
    int when_clear;
};
// Both physical flags of a pair are always written, so afterwards exactly one of them is set; with
// logical 24 clear, physical 1 becomes false and 0 true.
constexpr FTK_RAM_FLAG_PAIR s_flag_pairs[] = {
    {FTK_RAM_LF_INPUT_CLOCK, 1, 0},
    {FTK_RAM_LF_OUTPUT_CLOCK, 3, 2},
    {FTK_RAM_LF_INPUT_CLEAR, 15, 14},
    {FTK_RAM_LF_OUTPUT_CLEAR, 17, 16},
};

// The exchanges: independent couples, first-named first, then one pair.
constexpr int s_input_clock_couples[][2] = {{4, 5}, {6, 7}, {8, 9}, {10, 11}};
// The clock tables touch physical indices 0 to 13 and the clear tables 14 to 17, so the clock and
// clear exchanges can run in either order.
constexpr int s_input_clock_pair[2] = {0, 1};
constexpr int s_output_clock_couples[][2] = {{13, 12}};
constexpr int s_output_clock_pair[2] = {2, 3};
constexpr int s_input_clear_pair[2] = {14, 15};
constexpr int s_output_clear_pair[2] = {16, 17};

// Moves a set first flag to the second, or else a set second flag to the first.
void exchange_couple(YTL_BOOL_VECTOR& flags, int first, int second) {
    // If both flags are set, the first is cleared and only the second stays set; if neither is
    // set, nothing changes.
    if (flags.test(first)) {
        flags[first] = false;
        flags[second] = true;
    } else if (flags.test(second)) {
        flags[second] = false;
        flags[first] = true;
    }
}

// Swaps the two flags unconditionally, so applying it twice restores the original values.
void exchange_pair(YTL_BOOL_VECTOR& flags, const int (&pair)[2]) {
    const bool first = flags.test(pair[0]);
    flags[pair[0]] = flags.test(pair[1]);
    flags[pair[1]] = first;
}

template <size_t N>
void exchange_clock_side(YTL_BOOL_VECTOR& flags, const int (&couples)[N][2], const int (&pair)[2]) {
    for (const auto& couple : couples) exchange_couple(flags, couple[0], couple[1]);
    exchange_pair(flags, pair);
}

// The exchange of one side of a port: `select` says to exchange when the port's own
// flag is clear, `hold` not to exchange when it is set.
bool side_exchanges(const YTL_BOOL_VECTOR& flags, int select, int hold, int own) {
    // With own clear only select matters, and with own set only hold matters: select set and own
    // clear gives true, while own set and hold set gives false.
    return (flags.test(select) && !flags.test(own)) || (!flags.test(hold) && flags.test(own));
}

struct FTK_RAM_SIDES {
    bool input = false;
    bool output = false;
};

// Port B's exchanges; when port A's flags also configure port B, they follow port A's.
FTK_RAM_SIDES port_b_clock_sides(const YTL_BOOL_VECTOR& a, const YTL_BOOL_VECTOR& b) {
    FTK_RAM_SIDES sides;
    // B's own flags decide only when A is not single-port and A is not in mode 4 with B
    // multi-port; otherwise both sides stay false unless the next test applies.
    if (!(a.test(FTK_RAM_LF_SINGLE_PORT) || (a.test(FTK_RAM_LF_MODE_4) && !b.test(FTK_RAM_LF_SINGLE_PORT)))) {
        sides.input = side_exchanges(b, FTK_RAM_LF_CLOCK_EXCHANGE, FTK_RAM_LF_CLOCK_HOLD, FTK_RAM_LF_INPUT_CLOCK);
        sides.output = side_exchanges(b, FTK_RAM_LF_CLOCK_EXCHANGE, FTK_RAM_LF_CLOCK_HOLD, FTK_RAM_LF_OUTPUT_CLOCK);
    }
    // Runs second so that, when A has mode 4 and flag 54, A's decision replaces whatever B's own
    // flags gave.
    if (a.test(FTK_RAM_LF_MODE_4) && a.test(FTK_RAM_LF_ALSO_PORT_B)) {
        sides.input = side_exchanges(a, FTK_RAM_LF_CLOCK_EXCHANGE, FTK_RAM_LF_CLOCK_HOLD, FTK_RAM_LF_INPUT_CLOCK);
        sides.output = side_exchanges(a, FTK_RAM_LF_CLOCK_EXCHANGE, FTK_RAM_LF_CLOCK_HOLD, FTK_RAM_LF_OUTPUT_CLOCK);
    }
    return sides;
}

FTK_RAM_SIDES clear_sides_of(const YTL_BOOL_VECTOR& flags) {
    FTK_RAM_SIDES sides;
    // The input side can exchange only when flag 20 is set; the output side has no such gate.
    sides.input = flags.test(FTK_RAM_LF_INPUT_CLEAR_USED) &&
                  side_exchanges(flags, FTK_RAM_LF_CLEAR_EXCHANGE, FTK_RAM_LF_CLEAR_HOLD, FTK_RAM_LF_INPUT_CLEAR);
    sides.output = side_exchanges(flags, FTK_RAM_LF_CLEAR_EXCHANGE, FTK_RAM_LF_CLEAR_HOLD, FTK_RAM_LF_OUTPUT_CLEAR);
    return sides;
}

FTK_RAM_SIDES port_b_clear_sides(const YTL_BOOL_VECTOR& a, const YTL_BOOL_VECTOR& b) {
    FTK_RAM_SIDES sides;
    if (!(a.test(FTK_RAM_LF_SINGLE_PORT) || (a.test(FTK_RAM_LF_MODE_4) && !b.test(FTK_RAM_LF_SINGLE_PORT)))) {
        sides = clear_sides_of(b);
    }
    if (a.test(FTK_RAM_LF_MODE_4) && a.test(FTK_RAM_LF_ALSO_PORT_B)) sides = clear_sides_of(a);
    return sides;
}

}  // namespace

void FTK_EXPERT::copy_ram_flags(const YTL_BOOL_VECTOR& logical_flags, YTL_BOOL_VECTOR& physical_flags) const {
    for (const FTK_RAM_SET_ONLY_FLAG& flag : s_set_only_flags) {
        // A clear logical flag leaves the physical flag as it was, so set-only flags from an
        // earlier copy into the same vector are kept.
        if (logical_flags.test(flag.logical)) physical_flags[flag.physical] = true;
    }
    for (const FTK_RAM_FLAG_PAIR& pair : s_flag_pairs) {
        const bool set = logical_flags.test(pair.logical);
        physical_flags[pair.when_set] = set;
        physical_flags[pair.when_clear] = !set;
    }
}

void FTK_EXPERT::process_ram_physical_mode() const {
    FTK_PROFILE_BIN profile("Process RAM physical flags");
    FTK_IE_UNLESS_TEXT(m_env != nullptr, "m_env not instantiated");
    FTK_IE_UNLESS_TEXT(m_env->get_design() != nullptr, "cannot get current design from DEV");
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    FTK_IE_UNLESS_TEXT(netlist != nullptr, "cannot get atom netlist");
    const CGA_INTERFACE* cga = cga_current_interface();

    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        FTK_IE_UNLESS_TEXT(atom != nullptr, "cannot get atom from netlist");
        if (!atom->is_ram()) continue;

        FTK_RAM_PHYSICAL_FLAGS pa;
        FTK_RAM_PHYSICAL_FLAGS pb;
        FTK_RAM_LOGICAL_FLAGS a;
        FTK_RAM_LOGICAL_FLAGS b;
        // The physical vectors start from the stored values, so only indices named in the tables
        // can change before the write-back.
        cga_get_ram_flags(cga, atom, true, CDB_RAM_PORT_A, pa);
        cga_get_ram_flags(cga, atom, true, CDB_RAM_PORT_B, pb);
        cga_get_ram_flags(cga, atom, false, CDB_RAM_PORT_A, a);
        cga_get_ram_flags(cga, atom, false, CDB_RAM_PORT_B, b);

        // With neither port single-port, each port's logical flags configure its own physical
        // port.
        if (!a.test(FTK_RAM_LF_SINGLE_PORT) && !b.test(FTK_RAM_LF_SINGLE_PORT)) {
            copy_ram_flags(a, pa);
            copy_ram_flags(b, pb);
        } else {
            const CDB_RAM_PORT_ENUM ram_port_enum = CUT_RAM_UTIL::get_physical_port(atom);
            if (ram_port_enum == CDB_RAM_PORT_A) {
                copy_ram_flags(a, pa);
            } else {
                FTK_IE_UNLESS_TEXT(ram_port_enum == CDB_RAM_PORT_B, "ram_port_enum==CDB_RAM_PORT_B");
                // A's logical flags move to B and A's are cleared, so every later test of a is
                // false. This means no copy of a into pb and no port A exchange, and port B's
                // exchanges come from b alone.
                b = a;
                a.assign(CDB_RAM_FLAG_MAX, false);
                copy_ram_flags(b, pb);
            }
        }
        // Runs after the per-port copies, so pb keeps the set-only flags b set and adds a's, while
        // a's values overwrite the paired flags.
        if ((a.test(FTK_RAM_LF_MODE_4) || a.test(FTK_RAM_LF_MODE_1)) && a.test(FTK_RAM_LF_ALSO_PORT_B)) {
            copy_ram_flags(a, pb);
        }

        const bool b_single_port = b.test(FTK_RAM_LF_SINGLE_PORT);
        // Port A's input clock side tests only flag 59, without the hold test used on the output
        // side; any port A exchange is suppressed when b is single-port.
        const bool a_clock_in = !b_single_port && a.test(FTK_RAM_LF_CLOCK_EXCHANGE);
        const bool a_clock_out = !b_single_port && side_exchanges(a, FTK_RAM_LF_CLOCK_EXCHANGE, FTK_RAM_LF_CLOCK_HOLD,
                                                                  FTK_RAM_LF_OUTPUT_CLOCK);
        // Every decision reads the logical flags, so it is unaffected by the exchanges applied to
        // the physical vectors.
        const FTK_RAM_SIDES b_clock = port_b_clock_sides(a, b);
        if (a_clock_in) exchange_clock_side(pa, s_input_clock_couples, s_input_clock_pair);
        if (a_clock_out) exchange_clock_side(pa, s_output_clock_couples, s_output_clock_pair);
        if (b_clock.input) exchange_clock_side(pb, s_input_clock_couples, s_input_clock_pair);
        if (b_clock.output) exchange_clock_side(pb, s_output_clock_couples, s_output_clock_pair);

        const bool a_clear_in =
            !b_single_port && a.test(FTK_RAM_LF_CLEAR_EXCHANGE) && !a.test(FTK_RAM_LF_INPUT_CLEAR);
        const bool a_clear_out = !b_single_port && side_exchanges(a, FTK_RAM_LF_CLEAR_EXCHANGE, FTK_RAM_LF_CLEAR_HOLD,
                                                                  FTK_RAM_LF_OUTPUT_CLEAR);
        const FTK_RAM_SIDES b_clear = port_b_clear_sides(a, b);
        if (a_clear_in) exchange_pair(pa, s_input_clear_pair);
        if (a_clear_out) exchange_pair(pa, s_output_clear_pair);
        if (b_clear.input) exchange_pair(pb, s_input_clear_pair);
        if (b_clear.output) exchange_pair(pb, s_output_clear_pair);

        // Both ports are written back even when nothing changed.
        cga_set_ram_flags(cga, atom, true, CDB_RAM_PORT_A, pa);
        cga_set_ram_flags(cga, atom, true, CDB_RAM_PORT_B, pb);
    }
}
