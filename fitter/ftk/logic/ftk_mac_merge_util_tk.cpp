/*
 * Classifies DSP multiply atoms (MACs) into mergeable modes, tests whether two of them may share
 * one DSP block, and rewires the netlist to merge a group into fewer atoms, with the per-family
 * differences taken from a FTK_YDSP_MERGE_FAMILY_TABLE. The constructor builds an RDB table and an
 * atom-mod utility through which every netlist edit here is made, and the destructor flushes and
 * frees them. The mode from get_mergeable_mode_of_atom feeds mac_atoms_are_compatible, which runs
 * the clock mapping in check-only mode. merge_mac_atoms then reruns that mapping to apply it,
 * moves the data and result bits onto the surviving atoms and deletes the rest.
 */
#include "fitter/ftk/logic/ftk_mac_merge_util_tk.h"

#include <algorithm>
#include <utility>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_add_observable_oterms.h"
#include "host/cut/cut_mac_unified_util.h"
#include "host/fitcc/fitcc_atom_mod_drc.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_rdb_table.h"
#include "host/fsac/fsac_register_packer.h"

namespace {

// Ports ending in 0 carry an atom's own product. Ports ending in 1 are the second half of a block,
// where the merge code places a second 18x18 product.
constexpr DB_INPUT_PORT_TYPE FTK_MAC_IPORT_DATAA0 = static_cast<DB_INPUT_PORT_TYPE>(405);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_IPORT_DATAB0 = static_cast<DB_INPUT_PORT_TYPE>(406);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_IPORT_DATAA1 = static_cast<DB_INPUT_PORT_TYPE>(407);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_IPORT_DATAB1 = static_cast<DB_INPUT_PORT_TYPE>(408);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_IPORT_COEFSELA = static_cast<DB_INPUT_PORT_TYPE>(3039);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_IPORT_CHAIN0 = DB_IPORT_CIN;
constexpr DB_INPUT_PORT_TYPE FTK_MAC_IPORT_ACLR = DB_IPORT_ACLR;
constexpr DB_INPUT_PORT_TYPE FTK_MAC_IPORT_CLK = DB_IPORT_CLK;
constexpr DB_INPUT_PORT_TYPE FTK_MAC_IPORT_ENA = DB_IPORT_ENA;
constexpr DB_OUTPUT_PORT_TYPE FTK_MAC_OPORT_RESULT0 = static_cast<DB_OUTPUT_PORT_TYPE>(362);
constexpr DB_OUTPUT_PORT_TYPE FTK_MAC_OPORT_RESULT1 = static_cast<DB_OUTPUT_PORT_TYPE>(363);
constexpr DB_OUTPUT_PORT_TYPE FTK_MAC_OPORT_CHAIN0 = DB_OPORT_COUT;
constexpr DB_OUTPUT_PORT_TYPE FTK_MAC_OPORT_CHAIN1 = static_cast<DB_OUTPUT_PORT_TYPE>(222);

// Inputs and outputs whose use keeps an atom out of every merge.
const DB_INPUT_PORT_TYPE s_unsupported_iports[] = {
    static_cast<DB_INPUT_PORT_TYPE>(3041), static_cast<DB_INPUT_PORT_TYPE>(3042), static_cast<DB_INPUT_PORT_TYPE>(3190),
    static_cast<DB_INPUT_PORT_TYPE>(3191), static_cast<DB_INPUT_PORT_TYPE>(3192), static_cast<DB_INPUT_PORT_TYPE>(540),
    static_cast<DB_INPUT_PORT_TYPE>(241)};
// Unlike the cascade lists below, these two lists are checked for every family table.
const DB_OUTPUT_PORT_TYPE s_unsupported_oports[] = {static_cast<DB_OUTPUT_PORT_TYPE>(799), FTK_MAC_OPORT_CHAIN1};
// Checked only when the table's checks_cascade_ports flag is set.
const DB_INPUT_PORT_TYPE s_unsupported_cascade_iports[] = {static_cast<DB_INPUT_PORT_TYPE>(3193), FTK_MAC_IPORT_CHAIN0};
const DB_OUTPUT_PORT_TYPE s_unsupported_cascade_oports[] = {FTK_MAC_OPORT_CHAIN0};

// A per-atom flag read through the CGA interface. When checks_cascade_ports is set, an atom with
// this flag cannot be merged.
constexpr CGA_BOOL_DATA_ENUM FTK_CGA_BOOL_TK_UNMERGEABLE = static_cast<CGA_BOOL_DATA_ENUM>(478);

// -1 marks an atom that cannot be merged. Clock values are 1-based: 0 means unclocked, and clock n
// uses bit n-1 of the CLK and ENA ports. CDB_MAC_CLK_MAX sizes the clock map arrays.
constexpr int FTK_MAC_MODE_NON_MERGEABLE = -1;
constexpr int CDB_MAC_MODE_M9X9 = 0;
constexpr int CDB_MAC_MODE_M18X18_COMPACT = 1;
constexpr int CDB_MAC_MODE_M18X18_FULL = 2;
constexpr int CDB_MAC_MODE_M18X18_PARTIAL = 3;
constexpr int CDB_MAC_CLK_NO_CLK = 0;
constexpr int CDB_MAC_CLK_CLK0 = 1;
constexpr int CDB_MAC_CLK_MAX = 5;
// The operation under which the host decides whether an atom may be merged.
constexpr int FTK_MAC_MERGE_ATOM_MOD_OPERATION = 36;
// These values configure the RDB table and the atom-mod utility in the constructor.
constexpr int FTK_MAC_MERGE_ALGORITHM = 5;
constexpr int FTK_MAC_MERGE_REASON = 1;
constexpr int FTK_MAC_MERGE_ATOM_MOD_ALGORITHM = 4;

// Three merge types, each with a MAC count, a location count and a mode. Both flags are set, so
// full-mode atoms are split into compact and partial, and cascade ports and the unmergeable flag
// are checked.
const FTK_YDSP_MERGE_FAMILY_TABLE s_torvik_table = {
    {2, 2, 3}, {2, 1, 1}, {CDB_MAC_MODE_M18X18_COMPACT, CDB_MAC_MODE_M18X18_PARTIAL, CDB_MAC_MODE_M9X9},
    true,      true,      "merge_mode == CDB_MAC_MODE_M18X18_PARTIAL || merge_mode == CDB_MAC_MODE_M18X18_COMPACT",
};

// A mode can be merged under a family only if it appears among the table's merge-type modes. Only
// membership is tested, so a repeated mode is harmless, and -1 never matches these tables.
bool ftk_mode_in_table(const FTK_YDSP_MERGE_FAMILY_TABLE& table, int mode) {
    return std::find(std::begin(table.mac_mode_per_merge_type), std::end(table.mac_mode_per_merge_type), mode) !=
           std::end(table.mac_mode_per_merge_type);
}

}  // namespace

FTK_YDSP_MERGE_UTIL_BASE::FTK_YDSP_MERGE_UTIL_BASE(FITCC_ENV* env, const FTK_YDSP_MERGE_FAMILY_TABLE& table)
    : m_env(env),
      m_atom_mod_util(nullptr),
      m_rdb_table(nullptr),
      m_cga_interface(nullptr),
      m_mac_util(nullptr),
      m_table(table) {
    // The table is given its algorithm and reason before the atom-mod utility is created, because
    // the utility is handed this table. The reason pushed here is popped in the destructor.
    m_rdb_table = new FITCC_RDB_TABLE(m_env);
    m_rdb_table->set_algorithm(FTK_MAC_MERGE_ALGORITHM);
    m_rdb_table->push_reason(FTK_MAC_MERGE_REASON);
    m_atom_mod_util = m_env->create_atom_mod_utility_for_algorithm(FTK_MAC_MERGE_ATOM_MOD_ALGORITHM, m_rdb_table, true);
    // The current CGA interface is cached once and used for every sub-location and operand-source
    // lookup.
    m_cga_interface = cga_current_interface();
    // Port widths, clocks, signedness and modes are read through this helper, which is built for
    // DEV_FAMILY_TORVIK whatever table is passed in.
    m_mac_util = new CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_TORVIK);
}

// The atom-mod utility is released first. Only then is the table it writes to flushed, its reason
// popped, and the table deleted.
FTK_YDSP_MERGE_UTIL_BASE::~FTK_YDSP_MERGE_UTIL_BASE() {
    m_env->free_atom_mod_utility_for_algorithm(m_atom_mod_util);
    m_atom_mod_util = nullptr;
    m_rdb_table->flush();
    m_rdb_table->pop_reason();
    delete m_rdb_table;
    m_rdb_table = nullptr;
    delete m_mac_util;
    m_mac_util = nullptr;
}

FTK_YDSP_MERGE_UTIL_TK::FTK_YDSP_MERGE_UTIL_TK(FITCC_ENV* env) : FTK_YDSP_MERGE_UTIL_BASE(env, s_torvik_table) {}

void FTK_YDSP_MERGE_UTIL_BASE::get_params_for_family(int num_merge_types, int* max_macs_per_dsp_loc,
                                                     int* num_dsp_locs_per_merge_type, int* mac_mode_per_merge_type) {
    // Callers must pass three-element arrays, because every family table has exactly three merge
    // types.
    FTK_IE_UNLESS(num_merge_types == 3);
    for (int i = 0; i < num_merge_types; ++i) {
        max_macs_per_dsp_loc[i] = m_table.max_macs_per_dsp_loc[i];
        num_dsp_locs_per_merge_type[i] = m_table.num_dsp_locs_per_merge_type[i];
        mac_mode_per_merge_type[i] = m_table.mac_mode_per_merge_type[i];
    }
}

// Reports the width as the highest connected bit plus one, with gaps counted. For example, bits 0
// to 31 and bit 35 connected give a width of 36. A width of 0 means the port is unused.
bool FTK_YDSP_MERGE_UTIL_BASE::is_output_port_used(const CDB_ATOM_NODE* mac_atom, DB_OUTPUT_PORT_TYPE port,
                                                   int* width) const {
    *width = 0;
    const unsigned short bits = m_mac_util->get_output_port_width(mac_atom, port);
    for (unsigned short bit = 0; bit < bits; ++bit) {
        if (cdb_is_connected(mac_atom->get_output_term_by_type(port, bit))) *width = bit + 1;
    }
    return *width > 0;
}

// Reports the highest bit that is driven by a source or tied to the port's active level. It
// returns -1 if there is none. On an active-high port, a VCC tie counts but a GND tie does not.
bool FTK_YDSP_MERGE_UTIL_BASE::is_input_port_used(const CDB_ATOM_NODE* mac_atom, DB_INPUT_PORT_TYPE port,
                                                  int* index) const {
    *index = -1;
    const unsigned short bits = m_mac_util->get_input_port_width(mac_atom, port);
    for (unsigned short bit = 0; bit < bits; ++bit) {
        const CDB_ATOM_ITERM* iterm = mac_atom->get_input_term_by_type(port, bit);
        if (iterm == nullptr || !iterm->is_marked_connected()) continue;
        // A tie to the port's inactive level is no use.
        const bool active_high = mac_atom->is_active_high(port);
        if (iterm->get_source() != nullptr || (iterm->is_logical_vcc() && active_high) ||
            (iterm->is_logical_gnd() && !active_high)) {
            *index = bit;
        }
    }
    return *index >= 0;
}

// The mode argument is ignored. Plain unsupported ports are checked first, then coefficient and
// pre-adder use, then the cascade ports if the table asks for them.
bool FTK_YDSP_MERGE_UTIL_BASE::check_for_unsupported_mac_features(CDB_ATOM_NODE* mac_atom, int) const {
    int index = -1;
    int width = 0;
    for (DB_INPUT_PORT_TYPE port : s_unsupported_iports) {
        if (is_input_port_used(mac_atom, port, &index)) return false;
    }
    for (DB_OUTPUT_PORT_TYPE port : s_unsupported_oports) {
        if (is_output_port_used(mac_atom, port, &width)) return false;
    }
    if (m_mac_util->is_coef_used(mac_atom) || m_mac_util->is_preadder_used(mac_atom)) return false;
    if (m_table.checks_cascade_ports) {
        for (DB_INPUT_PORT_TYPE port : s_unsupported_cascade_iports) {
            if (is_input_port_used(mac_atom, port, &index)) return false;
        }
        for (DB_OUTPUT_PORT_TYPE port : s_unsupported_cascade_oports) {
            if (is_output_port_used(mac_atom, port, &width)) return false;
        }
    }
    return true;
}

// The atom-mod DRC must allow the merge operation before the atom is classified, and only an atom
// in full 18x18 or 9x9 basic mode can get a mode. The resulting mode must still pass the
// unsupported-feature checks.
int FTK_YDSP_MERGE_UTIL_BASE::get_mergeable_mode_of_atom(CDB_ATOM_NODE* mac_atom) {
    FTK_IE_UNLESS_TEXT(mac_atom != nullptr, "mac_atom");
    const FITCC_ATOM_MOD_DRC* atom_mod = m_env->get_atom_mod_drc();
    FTK_IE_UNLESS_TEXT(atom_mod != nullptr, "atom_mod != 0");
    if (!atom_mod->atom_mod_allowed_for_operation(static_cast<int>(mac_atom->get_id()),
                                                  FTK_MAC_MERGE_ATOM_MOD_OPERATION, "MAC merge", 0, nullptr, false)) {
        return FTK_MAC_MODE_NON_MERGEABLE;
    }
    int mode = FTK_MAC_MODE_NON_MERGEABLE;
    const int basic_mode = m_mac_util->get_basic_mode(mac_atom);
    int used = 0;
    // When the table splits full mode, the atom is classified only if RESULT1 is unused, and then
    // by RESULT0 width. For example, 36 used bits give compact and 30 give partial. If RESULT1 is
    // used, the atom stays non-mergeable.
    if (basic_mode == CDB_MAC_MODE_M18X18_FULL) {
        if (!m_table.splits_full_mode) {
            mode = CDB_MAC_MODE_M18X18_FULL;
        } else if (!is_output_port_used(mac_atom, FTK_MAC_OPORT_RESULT1, &used)) {
            is_output_port_used(mac_atom, FTK_MAC_OPORT_RESULT0, &used);
            mode = used > 32 ? CDB_MAC_MODE_M18X18_COMPACT : CDB_MAC_MODE_M18X18_PARTIAL;
        }
    } else if (basic_mode == CDB_MAC_MODE_M9X9) {
        int index_a = -1;
        int index_b = -1;
        is_input_port_used(mac_atom, FTK_MAC_IPORT_DATAA0, &index_a);
        is_input_port_used(mac_atom, FTK_MAC_IPORT_DATAB0, &index_b);
        // An index of -1 (input unused) gives 0, which still passes. For example, highest used
        // bits 8 and 5 qualify as 9x9, but a highest bit of 9 does not.
        if (index_a + 1 <= 9 && index_b + 1 <= 9) mode = CDB_MAC_MODE_M9X9;
    }
    if (mode == FTK_MAC_MODE_NON_MERGEABLE || !check_for_unsupported_mac_features(mac_atom, mode)) {
        return FTK_MAC_MODE_NON_MERGEABLE;
    }
    // An atom accepted so far must not have chainout adder or accumulator capability; this is
    // enforced as an internal error.
    FTK_IE_UNLESS(!m_mac_util->can_have_chainout_adder(mac_atom));
    FTK_IE_UNLESS(!m_mac_util->can_have_chainout_accum(mac_atom));
    return mode;
}

// The clock port width must stay below CDB_MAC_CLK_MAX, so that clock numbers 1 to 4 index clk_map
// safely.
int FTK_YDSP_MERGE_UTIL_BASE::num_clocks(const CDB_ATOM_NODE* mac_atom) const {
    const int num_clocks = m_mac_util->get_input_port_width(mac_atom, FTK_MAC_IPORT_CLK);
    FTK_IE_UNLESS(num_clocks < CDB_MAC_CLK_MAX);
    return num_clocks;
}

// Two unclocked ports match, and an unclocked port never matches a clocked one. Otherwise the CLK
// terms and the ENA terms at bit clk-1 must both be identical.
bool FTK_YDSP_MERGE_UTIL_BASE::do_clocks_match(CDB_ATOM_NODE* mac1, int clk1, CDB_ATOM_NODE* mac2, int clk2) const {
    FTK_IE_UNLESS(mac1 && mac2);
    FTK_IE_UNLESS(clk1 >= 0 && clk2 >= 0);
    if (clk1 == CDB_MAC_CLK_NO_CLK && clk2 == CDB_MAC_CLK_NO_CLK) return true;
    if (clk1 == CDB_MAC_CLK_NO_CLK || clk2 == CDB_MAC_CLK_NO_CLK) return false;
    const auto bit1 = static_cast<unsigned short>(clk1 - 1);
    const auto bit2 = static_cast<unsigned short>(clk2 - 1);
    return FSAC_IO_REGISTER_PACKER_OP::iterms_are_identical(mac1->get_input_term_by_type(FTK_MAC_IPORT_CLK, bit1),
                                                            mac2->get_input_term_by_type(FTK_MAC_IPORT_CLK, bit2)) &&
           FSAC_IO_REGISTER_PACKER_OP::iterms_are_identical(mac1->get_input_term_by_type(FTK_MAC_IPORT_ENA, bit1),
                                                            mac2->get_input_term_by_type(FTK_MAC_IPORT_ENA, bit2));
}

// Returns the first clock of mac_to whose CLK and ENA equal clock clk of mac_from, or -1 if there
// is none.
int FTK_YDSP_MERGE_UTIL_BASE::find_clk_match(CDB_ATOM_NODE* mac_to, CDB_ATOM_NODE* mac_from, int clk) const {
    const int clocks = num_clocks(mac_to);
    for (int n = CDB_MAC_CLK_CLK0; n <= clocks; ++n) {
        if (do_clocks_match(mac_to, n, mac_from, clk)) return n;
    }
    return -1;
}

// Returns the first clock of mac_to whose CLK and ENA are both unconnected and that no clk_map
// entry already targets. For example, with clk_map {0,2,-1,-1,-1} and three clocks, where clock 1
// is connected and clock 2 is claimed, the result is 3. Entry 0 holds 0, so it never claims a real
// clock.
int FTK_YDSP_MERGE_UTIL_BASE::find_unused_and_unclaimed_clk(CDB_ATOM_NODE* mac_to, const int* clk_map) const {
    const int clocks = num_clocks(mac_to);
    for (int n = CDB_MAC_CLK_CLK0; n <= clocks; ++n) {
        const auto bit = static_cast<unsigned short>(n - 1);
        if (cdb_is_connected(mac_to->get_input_term_by_type(FTK_MAC_IPORT_CLK, bit)) ||
            cdb_is_connected(mac_to->get_input_term_by_type(FTK_MAC_IPORT_ENA, bit))) {
            continue;
        }
        bool claimed = false;
        for (int c = CDB_MAC_CLK_CLK0; c <= clocks; ++c) claimed = claimed || clk_map[c] == n;
        if (!claimed) return n;
    }
    return -1;
}

// Copies only the connected CLK and ENA terms of mac_from's clock onto bit mac_to_clk-1. Nothing
// is done when the clocks already match or when the source port is unclocked.
void FTK_YDSP_MERGE_UTIL_BASE::copy_clk(CDB_ATOM_NODE* mac_to, CDB_ATOM_NODE* mac_from, int mac_to_clk,
                                        int mac_from_clk) {
    if (mac_from_clk == CDB_MAC_CLK_NO_CLK) {
        FTK_IE_UNLESS(mac_to_clk == CDB_MAC_CLK_NO_CLK);
        return;
    }
    FTK_IE_UNLESS(mac_to_clk >= CDB_MAC_CLK_CLK0 && mac_to_clk < CDB_MAC_CLK_MAX);
    FTK_IE_UNLESS(mac_from_clk >= CDB_MAC_CLK_CLK0 && mac_from_clk < CDB_MAC_CLK_MAX);
    if (do_clocks_match(mac_to, mac_to_clk, mac_from, mac_from_clk)) return;
    for (DB_INPUT_PORT_TYPE port : {FTK_MAC_IPORT_CLK, FTK_MAC_IPORT_ENA}) {
        const CDB_ATOM_ITERM* from =
            mac_from->get_input_term_by_type(port, static_cast<unsigned short>(mac_from_clk - 1));
        if (from == nullptr || !from->is_marked_connected()) continue;
        FTK_IE_UNLESS(m_atom_mod_util->copy_iterm(from, mac_to, port, static_cast<unsigned short>(mac_to_clk - 1)));
    }
}

// For 9x9 the data is packed into the same ports, so every relevant port clock must already match
// and nothing is remapped. The other modes map mac_from's clocks onto matching or free clocks of
// mac_to.
bool FTK_YDSP_MERGE_UTIL_BASE::check_or_modify_clock_usage_on_mac(CDB_ATOM_NODE* mac_to, CDB_ATOM_NODE* mac_from,
                                                                  int merge_mode, bool check_only) {
    const CUT_MAC_UNIFIED_UTIL& mac = *m_mac_util;
    if (merge_mode == CDB_MAC_MODE_M9X9) {
        for (DB_INPUT_PORT_TYPE port : {FTK_MAC_IPORT_DATAA0, FTK_MAC_IPORT_DATAB0}) {
            if (!do_clocks_match(mac_to, mac.get_input_port_clock(mac_to, port), mac_from,
                                 mac.get_input_port_clock(mac_from, port))) {
                return false;
            }
        }
        if (!do_clocks_match(mac_to, mac.get_output_port_clock(mac_to, FTK_MAC_OPORT_CHAIN1), mac_from,
                             mac.get_output_port_clock(mac_from, FTK_MAC_OPORT_CHAIN1))) {
            return false;
        }
        if (!do_clocks_match(mac_to, mac.get_input_port_clock(mac_to, FTK_MAC_IPORT_COEFSELA), mac_from,
                             mac.get_input_port_clock(mac_from, FTK_MAC_IPORT_COEFSELA))) {
            return false;
        }
        return do_clocks_match(mac_to, mac.get_output_port_clock(mac_to, FTK_MAC_OPORT_RESULT0), mac_from,
                               mac.get_output_port_clock(mac_from, FTK_MAC_OPORT_RESULT0));
    }
    FTK_IE_UNLESS_TEXT(ftk_mode_in_table(m_table, merge_mode), m_table.mode_clock_ie_text);

    // Entry 0 maps unclocked to unclocked. An entry of -1 means that source clock is not yet
    // mapped.
    int clk_map[CDB_MAC_CLK_MAX] = {CDB_MAC_CLK_NO_CLK, -1, -1, -1, -1};
    // The coefficient-select clocks are not remapped, so they must match directly. The result
    // seeds ok.
    bool ok = do_clocks_match(mac_to, mac.get_input_port_clock(mac_to, FTK_MAC_IPORT_COEFSELA), mac_from,
                              mac.get_input_port_clock(mac_from, FTK_MAC_IPORT_COEFSELA));
    // Each source clock is mapped once. A clock with identical CLK and ENA is preferred, then a
    // free unclaimed one. A failure clears ok but mapping continues.
    auto map_clock = [&](int clk) {
        if (clk_map[clk] == -1) {
            clk_map[clk] = find_clk_match(mac_to, mac_from, clk);
            if (clk_map[clk] == -1) clk_map[clk] = find_unused_and_unclaimed_clk(mac_to, clk_map);
        }
        ok = ok && clk_map[clk] != -1;
    };
    for (DB_INPUT_PORT_TYPE port : {FTK_MAC_IPORT_DATAA0, FTK_MAC_IPORT_DATAB0}) {
        const int clk = mac.get_input_port_clock(mac_from, port);
        FTK_IE_UNLESS(clk >= 0 && clk < CDB_MAC_CLK_MAX);
        if (clk > 0) map_clock(clk);
    }
    const int result_clk = mac.get_output_port_clock(mac_from, FTK_MAC_OPORT_RESULT0);
    FTK_IE_UNLESS(result_clk >= 0 && result_clk < CDB_MAC_CLK_MAX);
    // If mac_to's result is already clocked, mac_from's result clock must map exactly onto that
    // clock. Otherwise it is mapped like the data clocks.
    if (result_clk > 0) {
        const int to_clk = mac.get_output_port_clock(mac_to, FTK_MAC_OPORT_RESULT0);
        if (to_clk == CDB_MAC_CLK_NO_CLK) {
            map_clock(result_clk);
        } else if (to_clk == find_clk_match(mac_to, mac_from, result_clk)) {
            clk_map[result_clk] = to_clk;
        } else {
            ok = false;
        }
    }
    // Check-only callers such as mac_atoms_are_compatible return here, before any netlist change.
    if (check_only) return ok;
    // In modify mode the same checks must already have passed for these atoms.
    FTK_IE_UNLESS_TEXT(ok, "clocks_ok");
    const std::pair<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE> inputs[] = {{FTK_MAC_IPORT_DATAA1, FTK_MAC_IPORT_DATAA0},
                                                                        {FTK_MAC_IPORT_DATAB1, FTK_MAC_IPORT_DATAB0}};
    // mac_from's clocks on its 0 data ports are assigned to mac_to's 1 ports, where the 18x18 data
    // moves put its bits. copy_clk then brings the CLK and ENA nets along when the mapped clock is
    // not already identical.
    for (const auto& [to_port, from_port] : inputs) {
        const int from_clk = mac.get_input_port_clock(mac_from, from_port);
        mac.set_input_port_clock(mac_to, to_port, clk_map[from_clk]);
        copy_clk(mac_to, mac_from, clk_map[from_clk], from_clk);
    }
    // mac_from's result clock goes onto RESULT1, which is where its result bits land.
    mac.set_output_port_clock(mac_to, FTK_MAC_OPORT_RESULT1, clk_map[result_clk]);
    copy_clk(mac_to, mac_from, clk_map[result_clk], result_clk);
    return true;
}

// Compares every bit up to the wider of the two widths, so an extra bit on one atom is compared as
// well.
bool FTK_YDSP_MERGE_UTIL_BASE::do_all_iterms_on_bus_match(CDB_ATOM_NODE* mac1, CDB_ATOM_NODE* mac2,
                                                          DB_INPUT_PORT_TYPE port) const {
    const unsigned short bits =
        std::max(m_mac_util->get_input_port_width(mac1, port), m_mac_util->get_input_port_width(mac2, port));
    for (unsigned short bit = 0; bit < bits; ++bit) {
        if (!FSAC_IO_REGISTER_PACKER_OP::iterms_are_identical(mac1->get_input_term_by_type(port, bit),
                                                              mac2->get_input_term_by_type(port, bit))) {
            return false;
        }
    }
    return true;
}

// 9x9 merges only require the listed signedness settings to agree. The other modes require both
// atoms to report value 1 for both operand-source enums. A missing enum is an internal error.
bool FTK_YDSP_MERGE_UTIL_BASE::check_misc_mac_settings(CDB_ATOM_NODE* mac1, CDB_ATOM_NODE* mac2, int merge_mode) const {
    if (merge_mode == CDB_MAC_MODE_M9X9) {
        return m_mac_util->is_input_port_signed(mac1, FTK_MAC_IPORT_DATAA0) ==
                   m_mac_util->is_input_port_signed(mac2, FTK_MAC_IPORT_DATAB0) &&
               m_mac_util->is_input_port_signed(mac1, FTK_MAC_IPORT_DATAA1) ==
                   m_mac_util->is_input_port_signed(mac2, FTK_MAC_IPORT_DATAB1);
    }
    int op_max_1 = 0;
    int op_may_1 = 0;
    int op_max_2 = 0;
    int op_may_2 = 0;
    FTK_IE_UNLESS_TEXT(m_cga_interface->get_enum_data(mac1, CGA_ENUM_OPERAND_SOURCE_MAX, &op_max_1),
                       "m_cga_interface->get_enum_data(mac1, CGA_ENUM_OPERAND_SOURCE_MAX, &op_max_1)");
    FTK_IE_UNLESS_TEXT(m_cga_interface->get_enum_data(mac1, CGA_ENUM_OPERAND_SOURCE_MAY, &op_may_1),
                       "m_cga_interface->get_enum_data(mac1, CGA_ENUM_OPERAND_SOURCE_MAY, &op_may_1)");
    FTK_IE_UNLESS_TEXT(m_cga_interface->get_enum_data(mac2, CGA_ENUM_OPERAND_SOURCE_MAX, &op_max_2),
                       "m_cga_interface->get_enum_data(mac2, CGA_ENUM_OPERAND_SOURCE_MAX, &op_max_2)");
    FTK_IE_UNLESS_TEXT(m_cga_interface->get_enum_data(mac2, CGA_ENUM_OPERAND_SOURCE_MAY, &op_may_2),
                       "m_cga_interface->get_enum_data(mac2, CGA_ENUM_OPERAND_SOURCE_MAY, &op_may_2)");
    return op_max_1 == 1 && op_may_1 == 1 && op_max_2 == 1 && op_may_2 == 1;
}

// Exactly two atoms are compared. Passing modes skips recomputing them. The cheap checks run
// first, the clock check runs in check-only mode, and the DRC has the final say.
bool FTK_YDSP_MERGE_UTIL_BASE::mac_atoms_are_compatible(FTK_MAC_ATOM_VECTOR* mac_atoms, FTK_MAC_MODE_VECTOR* modes) {
    FTK_IE_UNLESS(mac_atoms->size() == 2);
    CDB_ATOM_NODE* mac1 = (*mac_atoms)[0];
    CDB_ATOM_NODE* mac2 = (*mac_atoms)[1];
    const int mode1 = modes != nullptr ? (*modes)[0] : get_mergeable_mode_of_atom(mac1);
    const int mode2 = modes != nullptr ? (*modes)[1] : get_mergeable_mode_of_atom(mac2);
    if (mode1 != mode2 || mode1 == FTK_MAC_MODE_NON_MERGEABLE || !ftk_mode_in_table(m_table, mode1)) return false;
    if (!do_all_iterms_on_bus_match(mac1, mac2, FTK_MAC_IPORT_ACLR)) return false;
    if (!check_or_modify_clock_usage_on_mac(mac1, mac2, mode1, true)) return false;
    if (!check_misc_mac_settings(mac1, mac2, mode1)) return false;
    if (m_table.checks_cascade_ports && (cut_cga_get_bool_data(mac1, FTK_CGA_BOOL_TK_UNMERGEABLE, false) ||
                                         cut_cga_get_bool_data(mac2, FTK_CGA_BOOL_TK_UNMERGEABLE, false))) {
        return false;
    }
    const FITCC_ATOM_MOD_DRC* atom_mod = m_env->get_atom_mod_drc();
    FTK_IE_UNLESS_TEXT(atom_mod != nullptr, "atom_mod != 0");
    return atom_mod->atoms_are_compatible_for_merge(*mac_atoms);
}

// Unconnected source bits are skipped, so the matching target bits are left as they were.
void FTK_YDSP_MERGE_UTIL_BASE::move_bits(CDB_ATOM_NODE* from, DB_INPUT_PORT_TYPE from_port, CDB_ATOM_NODE* to,
                                         DB_INPUT_PORT_TYPE to_port, int from_bit, int to_bit, int count) {
    for (int i = 0; i < count; ++i) {
        const auto from_index = static_cast<unsigned short>(from_bit + i);
        if (!cdb_is_connected(from->get_input_term_by_type(from_port, from_index))) continue;
        FTK_IE_UNLESS(m_atom_mod_util->move_iterm(from, from_port, from_index, to, to_port,
                                                  static_cast<unsigned short>(to_bit + i)));
    }
}

// Source bits without an output term are skipped.
void FTK_YDSP_MERGE_UTIL_BASE::move_bits(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE from_port, CDB_ATOM_NODE* to,
                                         DB_OUTPUT_PORT_TYPE to_port, int from_bit, int to_bit, int count) {
    for (int i = 0; i < count; ++i) {
        const auto from_index = static_cast<unsigned short>(from_bit + i);
        if (from->get_output_term_by_type(from_port, from_index) == nullptr) continue;
        FTK_IE_UNLESS(m_atom_mod_util->move_oterm(from, from_port, from_index, to, to_port,
                                                  static_cast<unsigned short>(to_bit + i)));
    }
}

// Atom 0 keeps its bits. Atom i's A0 and B0 bits 0 to 8 move to bits 9i to 9i+8, and its result
// bits 0 to 17 move to 18i to 18i+17. For example, the third atom's A bits land at 18 to 26 and
// its result at 36 to 53.
void FTK_YDSP_MERGE_UTIL_BASE::move_mac_data_input_and_output_for_9x9(FTK_MAC_ATOM_VECTOR* mac_atoms) {
    FTK_IE_UNLESS(mac_atoms->size() <= 3);
    CDB_ATOM_NODE* target = (*mac_atoms)[0];
    for (size_t i = 1; i < mac_atoms->size(); ++i) {
        CDB_ATOM_NODE* mac = (*mac_atoms)[i];
        const int slot = static_cast<int>(i);
        move_bits(mac, FTK_MAC_IPORT_DATAA0, target, FTK_MAC_IPORT_DATAA0, 0, 9 * slot, 9);
        move_bits(mac, FTK_MAC_IPORT_DATAB0, target, FTK_MAC_IPORT_DATAB0, 0, 9 * slot, 9);
        move_bits(mac, FTK_MAC_OPORT_RESULT0, target, FTK_MAC_OPORT_RESULT0, 0, 18 * slot, 18);
    }
}

// The second atom's own 0 ports move onto the target's 1 ports. result_bits sets how many result
// bits move.
void FTK_YDSP_MERGE_UTIL_BASE::move_mac_data_input_and_output_for_18x18_two(FTK_MAC_ATOM_VECTOR* mac_atoms,
                                                                            int result_bits) {
    FTK_IE_UNLESS(mac_atoms->size() == 2);
    CDB_ATOM_NODE* target = (*mac_atoms)[0];
    CDB_ATOM_NODE* mac = (*mac_atoms)[1];
    move_bits(mac, FTK_MAC_IPORT_DATAA0, target, FTK_MAC_IPORT_DATAA1, 0, 0, 18);
    move_bits(mac, FTK_MAC_IPORT_DATAB0, target, FTK_MAC_IPORT_DATAB1, 0, 0, 18);
    move_bits(mac, FTK_MAC_OPORT_RESULT0, target, FTK_MAC_OPORT_RESULT1, 0, 0, result_bits);
}

// The signedness follows the data that was moved onto the 1 ports.
void FTK_YDSP_MERGE_UTIL_BASE::set_mac_params_for_18x18_two(FTK_MAC_ATOM_VECTOR* mac_atoms) {
    CDB_ATOM_NODE* target = (*mac_atoms)[0];
    CDB_ATOM_NODE* mac = (*mac_atoms)[1];
    m_mac_util->set_input_port_signed(target, FTK_MAC_IPORT_DATAA1,
                                      m_mac_util->is_input_port_signed(mac, FTK_MAC_IPORT_DATAA0));
    m_mac_util->set_input_port_signed(target, FTK_MAC_IPORT_DATAB1,
                                      m_mac_util->is_input_port_signed(mac, FTK_MAC_IPORT_DATAB0));
}

// Merges three atoms into two. The lower atom moves its own product onto its 1 ports. The shared
// product's inputs are copied into both atoms, and its result is split across them and linked by
// the cascade.
void FTK_YDSP_MERGE_UTIL_BASE::move_mac_data_input_and_output_for_18x18_compact(FTK_MAC_ATOM_VECTOR* mac_atoms) {
    FTK_IE_UNLESS(mac_atoms->size() == 3);
    CDB_ATOM_NODE* upper = (*mac_atoms)[0];
    CDB_ATOM_NODE* lower = (*mac_atoms)[1];
    CDB_ATOM_NODE* shared = (*mac_atoms)[2];

    move_bits(lower, FTK_MAC_IPORT_DATAA0, lower, FTK_MAC_IPORT_DATAA1, 0, 0, 18);
    move_bits(lower, FTK_MAC_IPORT_DATAB0, lower, FTK_MAC_IPORT_DATAB1, 0, 0, 18);
    move_bits(lower, FTK_MAC_OPORT_RESULT0, lower, FTK_MAC_OPORT_RESULT1, 0, 0, 36);
    for (unsigned short bit = 36; bit < 64; ++bit) {
        if (CDB_ATOM_OTERM* oterm = lower->get_output_term_by_type(FTK_MAC_OPORT_RESULT0, bit)) {
            oterm->disconnect_all_fanouts();
            lower->delete_output_term(oterm);
        }
    }

    // Each connected shared data bit is copied rather than moved, because it must feed both the
    // upper atom's 1 port and the lower atom's 0 port.
    for (unsigned short bit = 0; bit < 18; ++bit) {
        const std::pair<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE> copies[] = {
            {FTK_MAC_IPORT_DATAA0, FTK_MAC_IPORT_DATAA1}, {FTK_MAC_IPORT_DATAB0, FTK_MAC_IPORT_DATAB1}};
        for (const auto& [from_port, upper_port] : copies) {
            const CDB_ATOM_ITERM* iterm = shared->get_input_term_by_type(from_port, bit);
            if (!cdb_is_connected(iterm)) continue;
            FTK_IE_UNLESS(m_atom_mod_util->copy_iterm(iterm, upper, upper_port, bit));
            FTK_IE_UNLESS(m_atom_mod_util->copy_iterm(iterm, lower, from_port, bit));
        }
    }

    // The shared result's low 18 bits go to upper RESULT1. The remaining 46 bits, from 18 to 63,
    // go to lower RESULT0 bits 0 to 45.
    move_bits(shared, FTK_MAC_OPORT_RESULT0, upper, FTK_MAC_OPORT_RESULT1, 0, 0, 18);
    move_bits(shared, FTK_MAC_OPORT_RESULT0, lower, FTK_MAC_OPORT_RESULT0, 18, 0, 46);

    // The upper block's cascade output carries the shared product into the lower block.
    FTK_IE_UNLESS(
        m_atom_mod_util->connect_oterm_to_iterm(upper, FTK_MAC_OPORT_CHAIN0, 0, lower, FTK_MAC_IPORT_CHAIN0, 0));

    // merge_mac_atoms has already set lower's 1-port clocks to the shared atom's mapped clocks,
    // while lower's own clocks sit on its 0 ports. Swapping puts each clock back with its data,
    // since lower's own data is now on the 1 ports and shared's copies are on the 0 ports.
    const std::pair<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE> swapped[] = {{FTK_MAC_IPORT_DATAA0, FTK_MAC_IPORT_DATAA1},
                                                                         {FTK_MAC_IPORT_DATAB0, FTK_MAC_IPORT_DATAB1}};
    for (const auto& [port1, port2] : swapped) {
        const int clk1 = m_mac_util->get_input_port_clock(lower, port1);
        m_mac_util->set_input_port_clock(lower, port1, m_mac_util->get_input_port_clock(lower, port2));
        m_mac_util->set_input_port_clock(lower, port2, clk1);
    }
    // The result clocks are swapped for the same reason: lower's own result moved to RESULT1 and
    // shared's high bits now use RESULT0.
    const int result_clk = m_mac_util->get_output_port_clock(lower, FTK_MAC_OPORT_RESULT0);
    m_mac_util->set_output_port_clock(lower, FTK_MAC_OPORT_RESULT0,
                                      m_mac_util->get_output_port_clock(lower, FTK_MAC_OPORT_RESULT1));
    m_mac_util->set_output_port_clock(lower, FTK_MAC_OPORT_RESULT1, result_clk);
}

// The upper and lower atoms get sub-locations 0 and 1.
void FTK_YDSP_MERGE_UTIL_BASE::set_mac_params_for_18x18_compact(FTK_MAC_ATOM_VECTOR* mac_atoms) {
    CDB_ATOM_NODE* upper = (*mac_atoms)[0];
    CDB_ATOM_NODE* lower = (*mac_atoms)[1];
    CDB_ATOM_NODE* shared = (*mac_atoms)[2];
    const CUT_MAC_UNIFIED_UTIL& mac = *m_mac_util;
    m_cga_interface->set_int_data(upper, CGA_INT_MAC_MODE_SUB_LOCATION, 0);
    m_cga_interface->set_int_data(lower, CGA_INT_MAC_MODE_SUB_LOCATION, 1);
    const bool shared_a = mac.is_input_port_signed(shared, FTK_MAC_IPORT_DATAA0);
    const bool shared_b = mac.is_input_port_signed(shared, FTK_MAC_IPORT_DATAB0);
    mac.set_input_port_signed(upper, FTK_MAC_IPORT_DATAA1, shared_a);
    mac.set_input_port_signed(upper, FTK_MAC_IPORT_DATAB1, shared_b);
    mac.set_input_port_signed(lower, FTK_MAC_IPORT_DATAA1, mac.is_input_port_signed(lower, FTK_MAC_IPORT_DATAA0));
    mac.set_input_port_signed(lower, FTK_MAC_IPORT_DATAB1, mac.is_input_port_signed(lower, FTK_MAC_IPORT_DATAB0));
    mac.set_input_port_signed(lower, FTK_MAC_IPORT_DATAA0, shared_a);
    mac.set_input_port_signed(lower, FTK_MAC_IPORT_DATAB0, shared_b);
}

// The survivor count follows from the mode: compact turns 3 atoms into 2, 9x9 turns 2 or 3 into 1,
// and the other modes turn 2 into 1. Survivors are the first entries and the rest are deleted.
bool FTK_YDSP_MERGE_UTIL_BASE::merge_mac_atoms(FTK_MAC_ATOM_VECTOR* mac_atoms, int merge_mode) {
    const size_t old_atom_size = mac_atoms->size();
    size_t new_atom_size = 0;
    if (!ftk_mode_in_table(m_table, merge_mode)) {
        FTK_IE("unsupported MAC merge mode");
    } else if (merge_mode == CDB_MAC_MODE_M18X18_COMPACT) {
        FTK_IE_UNLESS(old_atom_size == 3);
        new_atom_size = 2;
    } else if (merge_mode == CDB_MAC_MODE_M9X9) {
        FTK_IE_UNLESS(old_atom_size == 2 || old_atom_size == 3);
        new_atom_size = 1;
    } else {
        FTK_IE_UNLESS(old_atom_size == 2);
        new_atom_size = 1;
    }
    FTK_IE_UNLESS(new_atom_size <= old_atom_size);

    // Every atom is flagged as modified before any edit is made, including the atoms about to be
    // deleted.
    for (const CDB_ATOM_NODE* atom : *mac_atoms) m_env->indicate_that_atom_netlist_is_modified(atom->get_id());
    // The last atom's clocks are mapped onto each survivor. That is the absorbed atom in a 2-atom
    // merge and the shared atom in compact mode.
    CDB_ATOM_NODE* last = mac_atoms->back();
    for (size_t k = 0; k < new_atom_size; ++k) {
        check_or_modify_clock_usage_on_mac((*mac_atoms)[k], last, merge_mode, false);
    }
    // Each survivor gets the merged mode before its data is moved.
    for (size_t k = 0; k < new_atom_size; ++k) m_mac_util->set_basic_mode((*mac_atoms)[k], merge_mode);

    switch (merge_mode) {
        case CDB_MAC_MODE_M9X9:
            move_mac_data_input_and_output_for_9x9(mac_atoms);
            break;
        case CDB_MAC_MODE_M18X18_COMPACT:
            move_mac_data_input_and_output_for_18x18_compact(mac_atoms);
            set_mac_params_for_18x18_compact(mac_atoms);
            break;
        case CDB_MAC_MODE_M18X18_PARTIAL:
            // Partial moves 32 result bits, matching the at most 32 RESULT0 bits that classify an
            // atom as partial. Full moves 37.
            move_mac_data_input_and_output_for_18x18_two(mac_atoms, 32);
            set_mac_params_for_18x18_two(mac_atoms);
            break;
        case CDB_MAC_MODE_M18X18_FULL:
            move_mac_data_input_and_output_for_18x18_two(mac_atoms, 37);
            set_mac_params_for_18x18_two(mac_atoms);
            break;
        default:
            break;
    }

    // Only the survivors get observable output terms, after all bits have been moved.
    for (size_t k = 0; k < new_atom_size; ++k) cut_add_observable_oterms((*mac_atoms)[k]);
    // The atoms from new_atom_size on are deleted. Their connected terms have already been moved
    // or copied onto the survivors.
    for (size_t k = new_atom_size; k < old_atom_size; ++k) m_atom_mod_util->delete_atom((*mac_atoms)[k]);
    // Returns true whenever it gets here.
    return true;
}
