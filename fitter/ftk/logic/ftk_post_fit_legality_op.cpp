/*
 * Verifies the fitter's final placement in two independent passes. check_labs_are_legal loads the
 * post-fit placement, gathers the register atoms of each LAB or MLAB and feeds their clock/enable,
 * asynchronous clear and synchronous clear/load signals into one reused FTK_LAB_CHECKER, which
 * merges equivalent signals and counts the distinct ones against fixed limits. check_carry_chains
 * finds every chain head among combinational cells and follows the carry-out links, checking each
 * cell's location against the previous one. A violation dumps the atom netlist and raises an
 * internal error. The LUT-mask helpers at the end let a chain head's mask be judged after inputs
 * fed by the same driver are merged.
 */
#include "fitter/ftk/logic/ftk_post_fit_legality_op.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_working_placement.h"
#include "host/fitcc/fmain_location_constraint.h"

namespace {

// The LAB's control-signal limits.
constexpr int s_max_clk_ena_pairs = 3;
// These limits also size the checker's storage arrays.
constexpr int s_max_aclrs = 2;
constexpr int s_max_sclr_sload_pairs = 1;
constexpr int s_max_clocks = 2;

// A chain fills LUT positions 0, 3, ..., 27 of a LAB, then 30, ..., 57, then
// goes on at 0 of the LAB below. Late entry and early exit let it enter or
// leave at the middle.
constexpr int s_chain_step = 3;
constexpr int s_chain_first = 0;
constexpr int s_chain_middle_last = 27;
constexpr int s_chain_middle_first = 30;
// So one LAB holds at most 20 chain cells: 10 at positions 0..27 and 10 at 30..57.
constexpr int s_chain_last = 57;

// Rows of a 4-input truth table where input i is 1.
constexpr uint64_t s_bits_affected[4] = {0xaaaa, 0xcccc, 0xf0f0, 0xff00};
// Masks the 16 rows of one 4-input table; the sum LUT mask holds two such tables, the low one in
// bits 0..15 and the high one starting at bit 16.
constexpr uint64_t s_lut4_rows = 0xffff;
constexpr unsigned s_lut4_inputs = 4;
constexpr int s_high_mask_shift = 16;

using CLOCK = std::chrono::steady_clock;

// Whole seconds, truncated.
int elapsed_seconds(CLOCK::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(CLOCK::now() - start).count());
}

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char* format, ...) {
    // Output longer than the 511 characters the buffer holds is truncated by vsnprintf.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// A null terminal counts as having no fanout.
bool has_fanout(const CDB_ATOM_OTERM* oterm) { return oterm != nullptr && oterm->get_number_of_fanout() > 0; }

// A carry or share input counts as used unless absent, unused or tied to GND.
bool chain_input_connected(const CDB_ATOM_ITERM* iterm) {
    // The GND test matches FTK_SIGNAL_SOURCE: a connected input with no driver and inverted
    // polarity.
    return iterm != nullptr && iterm->is_marked_connected() &&
           (iterm->get_source() != nullptr || !iterm->is_inverted());
}

// Returns nullptr for unconnected inputs; modify_lut_mask_with_shared_inputs never merges two
// inputs on a nullptr driver.
CDB_ATOM_OTERM* driver_of(const CDB_ATOM_ITERM* iterm) {
    return cdb_is_connected(iterm) ? iterm->get_source() : nullptr;
}

// Each lookup must succeed or raise an internal error; the chain runs it again for every
// late-entry or early-exit query.
const DYGR_PLACE_INFO* current_place_info() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(device != NULL);
    FTK_IE_UNLESS(device->get_die_info() != NULL);
    const DYGR_DIE_INFO* dygr_die_info = device->get_die_info()->get_dygr_die_info();
    FTK_IE_UNLESS(dygr_die_info != NULL);
    const DYGR_PLACE_INFO* dygr_place_info = dygr_die_info->get_place_info();
    FTK_IE_UNLESS(dygr_place_info != NULL);
    return dygr_place_info;
}

}  // namespace

// An unconnected terminal leaves the default-constructed fields. A connected one records its
// driving node and polarity, and one with no driver becomes a constant: GND when inverted, VCC
// otherwise.
FTK_SIGNAL_SOURCE::FTK_SIGNAL_SOURCE(const CDB_ATOM_ITERM* iterm) {
    if (!cdb_is_connected(iterm)) return;
    if (iterm->get_source() != nullptr) {
        m_source_id = static_cast<int>(iterm->get_source()->get_my_node()->get_id());
        m_inverted = iterm->is_inverted();
    } else {
        m_source_id = iterm->is_inverted() ? s_gnd_id : s_vcc_id;
    }
}

FTK_LAB_CHECKER::FTK_LAB_CHECKER()
    : m_clk_ena_pairs(nullptr),
      m_sclr_sload_pairs(nullptr),
      m_aclr_sources(nullptr),
      m_num_clk_ena_pairs(0),
      m_num_stored_clk_ena_pairs(0),
      m_num_clocks(0),
      m_num_aclrs(0),
      m_num_stored_aclrs(0),
      m_num_sclr_sload_pairs(0),
      m_num_stored_sclr_sload_pairs(0),
      m_max_clk_ena_pairs(s_max_clk_ena_pairs),
      m_max_aclrs(s_max_aclrs),
      m_max_sclr_sload_pairs(s_max_sclr_sload_pairs),
      m_max_clocks(s_max_clocks) {
    // Storage arrays are sized by the limits; reset then clears them together with every count.
    m_clk_ena_pairs = new FTK_SIGNAL_SOURCE_PAIR[m_max_clk_ena_pairs];
    m_sclr_sload_pairs = new FTK_SIGNAL_SOURCE_PAIR[m_max_sclr_sload_pairs];
    m_aclr_sources = new FTK_SIGNAL_SOURCE[m_max_aclrs];
    reset();
}

FTK_LAB_CHECKER::~FTK_LAB_CHECKER() {
    delete[] m_clk_ena_pairs;
    delete[] m_sclr_sload_pairs;
    delete[] m_aclr_sources;
}

// Called once per LAB before its atoms are reported, so one checker serves the whole grid.
void FTK_LAB_CHECKER::reset() {
    m_num_clk_ena_pairs = 0;
    m_num_stored_clk_ena_pairs = 0;
    m_num_clocks = 0;
    m_num_aclrs = 0;
    m_num_stored_aclrs = 0;
    m_num_sclr_sload_pairs = 0;
    m_num_stored_sclr_sload_pairs = 0;
    for (int i = 0; i < m_max_clk_ena_pairs; ++i) m_clk_ena_pairs[i] = FTK_SIGNAL_SOURCE_PAIR();
    for (int i = 0; i < m_max_sclr_sload_pairs; ++i) m_sclr_sload_pairs[i] = FTK_SIGNAL_SOURCE_PAIR();
    for (int i = 0; i < m_max_aclrs; ++i) m_aclr_sources[i] = FTK_SIGNAL_SOURCE();
    m_dual_polarity_clock = FTK_SIGNAL_SOURCE();
}

// A register with no clock still occupies a clock/enable pair when it has an enable or drives its
// Q output; it is then counted with a GND clock. A missing enable becomes the constant that keeps
// the register enabled (VCC when active-high, GND otherwise), so it matches registers whose enable
// is tied that way.
void FTK_LAB_CHECKER::report_clk_ena_pair_usage(const CDB_ATOM_NODE* atom, bool has_fanout) {
    FTK_SIGNAL_SOURCE clock(atom->get_input_term_by_type(DB_IPORT_CLK));
    FTK_SIGNAL_SOURCE enable(atom->get_input_term_by_type(DB_IPORT_ENA));
    if (clock.is_empty()) {
        if (enable.is_empty() && !has_fanout) return;
        clock = FTK_SIGNAL_SOURCE(FTK_SIGNAL_SOURCE::s_gnd_id, false);
    }
    if (enable.is_empty()) {
        enable = FTK_SIGNAL_SOURCE(
            atom->is_active_high(DB_IPORT_ENA) ? FTK_SIGNAL_SOURCE::s_vcc_id : FTK_SIGNAL_SOURCE::s_gnd_id, false);
    }
    report_clk_ena_pair_by_src(&clock, &enable);
}

// A missing clear is skipped on a register whose Q is unused; on a used register it counts as the
// constant that never clears: GND when active-high, VCC when active-low.
void FTK_LAB_CHECKER::report_aclr_usage(const CDB_ATOM_NODE* atom, bool has_fanout) {
    FTK_SIGNAL_SOURCE clear(atom->get_input_term_by_type(DB_IPORT_ACLR));
    if (clear.is_empty()) {
        if (!has_fanout) return;
        clear = FTK_SIGNAL_SOURCE(
            atom->is_active_high(DB_IPORT_ACLR) ? FTK_SIGNAL_SOURCE::s_gnd_id : FTK_SIGNAL_SOURCE::s_vcc_id, false);
    }
    report_aclr_by_src(&clear);
}

void FTK_LAB_CHECKER::report_sclr_sload_pair_usage(const CDB_ATOM_NODE* atom) {
    const FTK_SIGNAL_SOURCE sclr(atom->get_input_term_by_type(DB_IPORT_SCLR));
    const FTK_SIGNAL_SOURCE sload(atom->get_input_term_by_type(DB_IPORT_SLOAD));
    // Both terminals are passed as read; no default constants are filled in for this pair.
    report_sclr_sload_pair_by_src(&sclr, &sload);
}

void FTK_LAB_CHECKER::report_aclr_by_src(const FTK_SIGNAL_SOURCE* aclr) {
    // Empty sources are ignored, and a clear already stored is not counted twice.
    if (aclr->is_empty()) return;
    for (int i = 0; i < m_num_stored_aclrs; ++i) {
        if (aclr->is_equal_to(m_aclr_sources[i])) return;
    }
    // Every new source is counted, but only the first m_max_aclrs are stored; once storage is
    // full, a repeat of an unstored source is counted again, which only happens after the limit
    // has already been passed.
    ++m_num_aclrs;
    if (m_num_stored_aclrs < m_max_aclrs) m_aclr_sources[m_num_stored_aclrs++] = *aclr;
}

// Counts distinct clocks and distinct clock/enable pairs. A single clock used in both polarities
// counts once, but only for the first such clock, which is kept in m_dual_polarity_clock.
void FTK_LAB_CHECKER::report_clk_ena_pair_by_src(const FTK_SIGNAL_SOURCE* clk, const FTK_SIGNAL_SOURCE* ena) {
    if (clk->is_empty()) {
        ++m_num_clocks;
    } else {
        bool stored = false;
        for (int i = 0; i < m_num_stored_clk_ena_pairs && !stored; ++i) {
            stored = clk->is_equal_to(m_clk_ena_pairs[i].m_first);
        }
        // Example: pairs (C, E) then (~C, E) leave one clock and one pair, because ~C becomes the
        // dual-polarity clock and the pair loop below matches it by its enable.
        if (!stored) {
            if (!m_dual_polarity_clock.is_empty()) {
                if (!clk->is_equal_to(m_dual_polarity_clock)) ++m_num_clocks;
            } else {
                bool other_polarity = false;
                for (int i = 0; i < m_num_stored_clk_ena_pairs && !other_polarity; ++i) {
                    const FTK_SIGNAL_SOURCE& stored_clock = m_clk_ena_pairs[i].m_first;
                    other_polarity = stored_clock.get_source_id() == clk->get_source_id() &&
                                     stored_clock.is_inverted() != clk->is_inverted();
                }
                if (other_polarity) {
                    m_dual_polarity_clock = *clk;
                } else {
                    ++m_num_clocks;
                }
            }
        }
    }

    // A pair with neither a clock nor an enable is not stored.
    if (clk->is_empty() && ena->is_empty()) return;
    const FTK_SIGNAL_SOURCE_PAIR pair(*clk, *ena);
    for (int i = 0; i < m_num_stored_clk_ena_pairs; ++i) {
        const FTK_SIGNAL_SOURCE_PAIR& stored = m_clk_ena_pairs[i];
        if (pair.is_equal_to(stored)) return;
        // A pair on the dual-polarity clock matches any stored pair that has the same enable,
        // whatever that pair's clock.
        if (clk->is_equal_to(m_dual_polarity_clock) && ena->is_equal_to(stored.m_second)) return;
    }
    ++m_num_clk_ena_pairs;
    if (m_num_stored_clk_ena_pairs < m_max_clk_ena_pairs) m_clk_ena_pairs[m_num_stored_clk_ena_pairs++] = pair;
}

void FTK_LAB_CHECKER::report_sclr_sload_pair_by_src(const FTK_SIGNAL_SOURCE* sclr, const FTK_SIGNAL_SOURCE* sload) {
    // A clear that is absent or GND never fires; a load that is absent or constant carries no
    // signal.
    auto inactive_clear = [](const FTK_SIGNAL_SOURCE& s) { return s.is_empty() || s.is_gnd(); };
    auto any_load = [](const FTK_SIGNAL_SOURCE& s) { return s.is_empty() || s.is_gnd() || s.is_vcc(); };
    // A register with neither an active clear nor a signal load uses no pair.
    if (inactive_clear(*sclr) && any_load(*sload)) return;

    const FTK_SIGNAL_SOURCE_PAIR pair(*sclr, *sload);
    for (int i = 0; i < m_num_stored_sclr_sload_pairs; ++i) {
        FTK_SIGNAL_SOURCE_PAIR& stored = m_sclr_sload_pairs[i];
        if (pair.is_equal_to(stored)) return;
        if (any_load(*sload) && inactive_clear(stored.m_first) && sclr->is_equal_to(stored.m_second)) return;
        if (inactive_clear(*sclr) && any_load(stored.m_second) && sload->is_equal_to(stored.m_first)) return;
        // Pairs with the same clear are merged when either of their loads is VCC.
        if ((sload->is_vcc() || stored.m_second.is_vcc()) && sclr->is_equal_to(stored.m_first)) {
            // A load that is always on says nothing the new pair does not.
            if (stored.m_second.is_vcc()) stored = pair;
            return;
        }
    }
    // Same counting rule as the clear sources: counted always, stored only while space remains.
    ++m_num_sclr_sload_pairs;
    if (m_num_stored_sclr_sload_pairs < m_max_sclr_sload_pairs)
        m_sclr_sload_pairs[m_num_stored_sclr_sload_pairs++] = pair;
}

FTK_POST_FIT_CHECKER::FTK_POST_FIT_CHECKER(FITCC_ENV* env) : m_env(env) {}

bool FTK_POST_FIT_CHECKER::check_labs_are_legal() const {
    // Returns true at once when ftk_skip_postfit_lab_check is on; check_carry_chains is skipped by
    // the same switch.
    if (cfg_is_on("ftk_skip_postfit_lab_check", false)) return true;
    const CLOCK::time_point start = CLOCK::now();
    ftk_msg_debug("FTK_POST_FIT_CHECKER::check_labs_are_legal()");

    FITCC_WORKING_PLACEMENT placement(m_env, FMAIN_IN_FORCE_SOURCE);
    // Locations are read from the post-fitter placement loaded here.
    placement.load_post_fitter_placement();
    const FITCC_DEVICE* device = m_env->get_device();
    const FITCC_DESIGN* design = m_env->get_design();
    const int nx = device->get_nx();
    const int ny = device->get_ny();
    FTK_LAB_CHECKER lab_checker;
    FTK_LAB_ATOM_VECTOR atoms;
    bool result = true;

    for (int x = 0; x < nx; ++x) {
        for (int y = 0; y < ny; ++y) {
            const int num_sub_locations = device->get_num_sub_locations(x, y);
            if (num_sub_locations == 0) continue;
            // A grid location counts as a LAB when its sub-location 0 is LAB or MLAB logic; only
            // its register sub-locations are then inspected.
            const FITCC_PHYSICAL_LOCATION_TYPE lab_type = device->get_physical_location_type(x, y, 0);
            if (lab_type != FITCC_PHYSICAL_LOCATION_LAB_LOGIC && lab_type != FITCC_PHYSICAL_LOCATION_MLAB_LOGIC)
                continue;

            lab_checker.reset();
            atoms.clear();
            for (int sub = 0; sub < num_sub_locations; ++sub) {
                if (device->get_physical_location_type(x, y, sub) != FITCC_PHYSICAL_LOCATION_LAB_REGISTER) continue;
                const int atom_id = placement.get_atom_at_loc(x, y, sub);
                if (atom_id < 0) continue;
                CDB_ATOM_NODE* atom = design->get_cdb_atom_node(atom_id);
                if (atom == nullptr) continue;
                atoms.push_back(atom);
                // A register whose Q drives nothing still reports the signals it has connected;
                // the fanout flag only decides whether a missing clock, enable or clear is charged
                // as a constant.
                const bool used = has_fanout(atom->get_output_term_by_type(DB_OPORT_Q));
                lab_checker.report_clk_ena_pair_usage(atom, used);
                lab_checker.report_aclr_usage(atom, used);
                lab_checker.report_sclr_sload_pair_usage(atom);
            }

            // Each of the four limits is checked and reported on its own, and any one of them
            // clears the result.
            if (lab_checker.is_clock_pair_limit_exceeded()) {
                issue_too_many_signals_error(x, y, &atoms, "clk/ena", lab_checker.get_num_clk_ena_pairs(),
                                             lab_checker.get_max_clk_ena_pairs());
                result = false;
            }
            if (lab_checker.is_clock_limit_exceeded()) {
                issue_too_many_signals_error(x, y, &atoms, "clk", lab_checker.get_num_clocks(),
                                             lab_checker.get_max_clocks());
                result = false;
            }
            if (lab_checker.is_aclr_limit_exceeded()) {
                issue_too_many_signals_error(x, y, &atoms, "aload/aclr", lab_checker.get_num_aclrs(),
                                             lab_checker.get_max_aclrs());
                result = false;
            }
            if (lab_checker.is_sload_sclr_pair_limit_exceeded()) {
                issue_too_many_signals_error(x, y, &atoms, "sload/sclr", lab_checker.get_num_sclr_sload_pairs(),
                                             lab_checker.get_max_sclr_sload_pairs());
                result = false;
            }
        }
    }

    ftk_msg_debug("End check_labs_are_legal(): %d seconds", elapsed_seconds(start));
    return result;
}

// Logs the message and the ids of the LAB's register atoms, then dumps the netlist before raising
// the internal error with the same text.
void FTK_POST_FIT_CHECKER::issue_too_many_signals_error(int x, int y, const FTK_LAB_ATOM_VECTOR* atoms,
                                                        const char* signal_name, int count, int limit) const {
    FTK_IE_UNLESS(signal_name != 0);
    FTK_IE_UNLESS_TEXT(atoms != 0, "lab_atom_vec != 0");
    const std::string text = format_text("LAB at location X_%d_Y_%d has %d %s signals, but only %d are allowed.", x, y,
                                         count, signal_name, limit);
    ftk_msg_debug("Error: Post-fit check failed: %s", text.c_str());
    for (const CDB_ATOM_NODE* atom : *atoms) {
        FTK_IE_UNLESS(atom != 0);
        ftk_msg_debug("\tAtom ID: %d", static_cast<int>(atom->get_id()));
    }
    output_post_fit_netlist();
    FTK_IE(text.c_str());
}

void FTK_POST_FIT_CHECKER::output_post_fit_netlist() const {
    // The dumper reduces the name to the safe alphabet and writes into the dump folder.
    const std::string file_name = std::string(m_env->get_cmp()->get_compile_name()) + ".post_fit_error";
    const CUT_ATOM_DUMPER dumper(m_env->get_chip_db_entry());
    // A failed dump is only logged.
    if (!dumper.dump_current_atom_netlist(file_name, true)) {
        ftk_msg_debug("Could not write the post-fit netlist to %s", file_name.c_str());
    }
}

// Fails when the atom has no location index or the die cannot resolve it; x, y and sub_location
// are written only on success.
bool FTK_POST_FIT_CHECKER::get_cell_location(const CDB_ATOM_NODE* atom, int& x, int& y, int& sub_location) const {
    const DEV_GLOBAL_ID dev_id = atom->get_location_index();
    if (dev_id == DEV_ILLEGAL_GLOBAL_ID) return false;
    const DEV_DEVICE* device = m_env->get_device()->get_dev_device();
    DEV_LOCATION location;
    if (!device->get_die_info()->get_location(dev_id, location)) return false;
    x = location[DEV_LOCATION_X];
    y = location[DEV_LOCATION_Y];
    sub_location = location[DEV_LOCATION_SUB_LOCATION];
    return true;
}

void FTK_POST_FIT_CHECKER::check_carry_chains() const {
    if (cfg_is_on("ftk_skip_postfit_lab_check", false)) return;
    const CLOCK::time_point start = CLOCK::now();
    ftk_msg_debug("FTK_POST_FIT_CHECKER::check_carry_chains()");
    int num_chains = 0;
    int num_bypass_chains = 0;
    int num_dummy_heads = 0;
    int num_gnd_heads = 0;
    int num_vcc_heads = 0;

    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* head = *it;
        if (!head->is_lcell_comb()) continue;
        if (!is_carry_chain_head(head, &num_dummy_heads, &num_gnd_heads, &num_vcc_heads)) continue;

        ++num_chains;
        CDB_ATOM_NODE* current = get_next_atom_in_carry_chain(head);
        int prev_x = -1;
        int prev_y = -1;
        int prev_sub = -1;
        // Every chain cell must have a location; a missing one is an internal error.
        FTK_IE_UNLESS_TEXT(get_cell_location(head, prev_x, prev_y, prev_sub), "dev_id != DEV_ILLEGAL_GLOBAL_ID");
        bool uses_bypass = false;
        while (current != nullptr) {
            int x = -1;
            int y = -1;
            int sub = -1;
            FTK_IE_UNLESS_TEXT(get_cell_location(current, x, y, sub), "dev_id != DEV_ILLEGAL_GLOBAL_ID");
            const int id = static_cast<int>(current->get_id());
            // After position 57 the chain must move to the LAB directly below (y - 1) in the same
            // column and land at 0, or at 30 when that LAB allows late entry; landing at 30 counts
            // as bypass.
            if (prev_sub == s_chain_last) {
                const bool late_entry = is_late_entry(x, y);
                const bool legal = x == prev_x && y == prev_y - 1 &&
                                   (sub == s_chain_first || (sub == s_chain_middle_first && late_entry));
                if (!legal) {
                    ftk_msg_debug(
                        "Error:  Atom %d was placed in the wrong position for the carry chain it is a part of.  The "
                        "previous atom was at (%d, %d, %d) but this atom is at (%d, %d, %d).  LAB column %d "
                        "is_late_entry = %d.",
                        id, prev_x, prev_y, prev_sub, x, y, sub, x, late_entry ? 1 : 0);
                    output_post_fit_netlist();
                    FTK_IE("Problem in function ::check_carry_chains");
                }
                if (sub == s_chain_middle_first) uses_bypass = true;
            } else if (prev_sub == s_chain_middle_last) {
                // From 27 the chain either goes on at 30 in the same LAB or, when the LAB below
                // reports early exit, drops to its position 0, which counts as bypass.
                const bool early_exit = is_early_exit(x, y);
                // Leaving early still goes down the same column.
                const bool legal = (x == prev_x && y == prev_y && sub == s_chain_middle_first) ||
                                   (early_exit && x == prev_x && y == prev_y - 1 && sub == s_chain_first);
                if (!legal) {
                    ftk_msg_debug(
                        "Error:  Atom %d was placed in the wrong position for the carry chain it is a part of.  The "
                        "previous atom was at (%d, %d, %d) but this atom is at (%d, %d, %d).Lab column %d "
                        "is_early_exit = %d.",
                        id, prev_x, prev_y, prev_sub, x, y, sub, x, early_exit ? 1 : 0);
                    output_post_fit_netlist();
                    FTK_IE("Problem in function ::check_carry_chains");
                }
                if (sub == s_chain_first) uses_bypass = true;
            } else if (!(x == prev_x && y == prev_y && sub == prev_sub + s_chain_step)) {
                ftk_msg_debug(
                    "Error:  Atom %d was placed in the wrong position for the carry chain it is a part of.  The "
                    "previous atom was at (%d, %d, %d) but this atom is at (%d, %d, %d).",
                    id, prev_x, prev_y, prev_sub, x, y, sub);
                output_post_fit_netlist();
                FTK_IE("Problem in function ::check_carry_chains");
            }
            prev_x = x;
            prev_y = y;
            prev_sub = sub;
            current = get_next_atom_in_carry_chain(current);
        }
        if (uses_bypass) ++num_bypass_chains;
    }

    ftk_msg_debug("Number of carry chains checked: %d", num_chains);
    ftk_msg_debug("Number of carry chains using bypass: %d", num_bypass_chains);
    ftk_msg_debug("Number of carry chains that start with a dummy head: %d", num_dummy_heads);
    ftk_msg_debug("%d GND dummy heads and %d VCC dummy heads", num_gnd_heads, num_vcc_heads);
    ftk_msg_debug("End check_carry_chains(): %d seconds", elapsed_seconds(start));
}

// A head has no connected carry-in or share-in but drives carry-out or share-out. Heads at 0 or 30
// are accepted as they are; anywhere else the cell is a dummy head, which is counted and checked
// further.
bool FTK_POST_FIT_CHECKER::is_carry_chain_head(CDB_ATOM_NODE* atom, int* dummy_heads, int* gnd_heads,
                                               int* vcc_heads) const {
    const bool cin_connected = chain_input_connected(atom->get_input_term_by_type(DB_IPORT_CIN));
    const bool sharein_connected = chain_input_connected(atom->get_input_term_by_type(DB_IPORT_SHAREIN));
    const bool cout_connected = has_fanout(atom->get_output_term_by_type(DB_OPORT_COUT));
    const bool shareout_connected = has_fanout(atom->get_output_term_by_type(DB_OPORT_SHAREOUT));
    if (sharein_connected || cin_connected) return false;
    if (!shareout_connected && !cout_connected) return false;

    int x = -1;
    int y = -1;
    int sub = -1;
    FTK_IE_UNLESS_TEXT(get_cell_location(atom, x, y, sub), "dev_id != DEV_ILLEGAL_GLOBAL_ID");
    if (sub == s_chain_first || sub == s_chain_middle_first) return true;

    ++*dummy_heads;
    const int id = static_cast<int>(atom->get_id());
    // A dummy head must not use its sum output.
    if (has_fanout(atom->get_output_term_by_type(DB_OPORT_SUMOUT))) {
        ftk_msg_debug("Arithmetic carry chain with sumout must start at sublocation %d or %d. Node id: %d.",
                      s_chain_first, s_chain_middle_first, id);
        output_post_fit_netlist();
        FTK_IE(format_text("Arithmetic carry chain with sumout must start at sublocation %d or %d.", s_chain_first,
                           s_chain_middle_first)
                   .c_str());
    }
    // Shared-arithmetic dummy heads are rejected the same way and return before any mask is
    // examined.
    if (atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH)) {
        ftk_msg_debug("Shared arithmetic carry chain must start at sublocation %d or %d. Node id: %d.", s_chain_first,
                      s_chain_middle_first, id);
        output_post_fit_netlist();
        FTK_IE(format_text("Shared arithmetic carry chain must start at sublocation %d or %d.", s_chain_first,
                           s_chain_middle_first)
                   .c_str());
        return true;
    }

    // The sum mask packs two 4-input tables, and the high one takes DATAF as its fourth input in
    // place of DATAD; each table is first collapsed over inputs that share a driver.
    CDB_LUTMASK mask;
    cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_SUM, &mask);
    const uint64_t value = mask.get_full_value();
    const CDB_ATOM_ITERM* data_a = atom->get_input_term_by_type(DB_IPORT_DATAA);
    const CDB_ATOM_ITERM* data_b = atom->get_input_term_by_type(DB_IPORT_DATAB);
    const CDB_ATOM_ITERM* data_c = atom->get_input_term_by_type(DB_IPORT_DATAC);
    const CDB_ATOM_ITERM* data_d = atom->get_input_term_by_type(DB_IPORT_DATAD);
    const CDB_ATOM_ITERM* data_f = atom->get_input_term_by_type(DB_IPORT_DATAF);
    CDB_ATOM_OTERM* low_sources[4] = {driver_of(data_a), driver_of(data_b), driver_of(data_c), driver_of(data_d)};
    CDB_ATOM_OTERM* high_sources[4] = {driver_of(data_a), driver_of(data_b), driver_of(data_c), driver_of(data_f)};
    const CDB_LUTMASK low_mask =
        modify_lut_mask_with_shared_inputs(CDB_LUTMASK(s_lut4_inputs, value & s_lut4_rows), low_sources);
    const CDB_LUTMASK high_mask = modify_lut_mask_with_shared_inputs(
        CDB_LUTMASK(s_lut4_inputs, (value >> s_high_mask_shift) & s_lut4_rows), high_sources);

    // A head that drives share-out needs a high table that does not depend on any index whose
    // input among DATAA..DATAD is connected.
    if (shareout_connected) {
        const CDB_ATOM_ITERM* inputs[4] = {data_a, data_b, data_c, data_d};
        bool independent = true;
        for (unsigned i = 0; i < s_lut4_inputs; ++i) {
            if (cdb_is_connected(inputs[i]) && !high_mask.is_independent_of(i)) independent = false;
        }
        if (!independent) {
            ftk_msg_debug("F2 mask is not independent of inputs. Node id: %d.", id);
            output_post_fit_netlist();
            FTK_IE("F2 mask is not independent of connected inputs.");
        }
    }

    // An all-ones low table with an all-zeros high table counts as a VCC head, the reverse as a
    // GND head; any other dummy head is still accepted as a head.
    if (low_mask == CDB_LUTMASK::get_vcc_mask(s_lut4_inputs) && high_mask == CDB_LUTMASK::get_gnd_mask(s_lut4_inputs)) {
        ++*vcc_heads;
    } else if (low_mask == CDB_LUTMASK::get_gnd_mask(s_lut4_inputs) &&
               high_mask == CDB_LUTMASK::get_vcc_mask(s_lut4_inputs)) {
        ++*gnd_heads;
        ftk_msg_debug(
            "CAREFULL: Found GND dummy lut head.  Possibly inserted by fitter.  Synthesis should not create GND dummy "
            "lut heads.  Check the .abo for node %d.  ",
            id);
    }
    return true;
}

// Each used carry or share output must have exactly one fanout. The next cell is the one fed by
// carry-out; share-out without carry-out, or share-out reaching a different cell, is an error, and
// nullptr ends the chain.
CDB_ATOM_NODE* FTK_POST_FIT_CHECKER::get_next_atom_in_carry_chain(CDB_ATOM_NODE* atom_node) const {
    FTK_IE_UNLESS(atom_node != 0);
    const CDB_ATOM_OTERM* cout_oterm = atom_node->get_output_term_by_type(DB_OPORT_COUT);
    const CDB_ATOM_OTERM* shareout_oterm = atom_node->get_output_term_by_type(DB_OPORT_SHAREOUT);
    const bool cout_used = has_fanout(cout_oterm);
    const bool shareout_used = has_fanout(shareout_oterm);
    if (cout_used) FTK_IE_UNLESS(cout_oterm->get_number_of_fanout() == 1);
    if (shareout_used) FTK_IE_UNLESS(shareout_oterm->get_number_of_fanout() == 1);

    const int id = static_cast<int>(atom_node->get_id());
    if (!cout_used && !shareout_used) return nullptr;
    if (!cout_used) {
        ftk_msg_debug("Share out is connected but not carry out.  Atom ID: %d.", id);
        output_post_fit_netlist();
        FTK_IE("Share out is connected but not carry out.");
    }
    CDB_ATOM_NODE* next = cout_oterm->get_first_fanout()->get_my_node();
    if (shareout_used && shareout_oterm->get_first_fanout()->get_my_node()->get_id() != next->get_id()) {
        ftk_msg_debug("Carry out and Share out go to two different atoms.  Atom ID: %d.", id);
        output_post_fit_netlist();
        FTK_IE("Carry out and Share out go to two different atoms.");
    }
    return next;
}

bool is_late_entry(int x, int y) {
    // Both this and is_early_exit are queried at the location of the cell that enters the new
    // position.
    return current_place_info()->test_property(DYGR_LOCATION_PROPERTY_LATE_ENTRY, x, y);
}

bool is_early_exit(int x, int y) {
    return current_place_info()->test_property(DYGR_LOCATION_PROPERTY_EARLY_EXIT, x, y);
}

// Requires remove above share, both in 0..3. Example: remove 1 and share 0 give a shift of 2, so
// row 3 (both inputs 1) is copied into row 1 and row 0 (both 0) into row 2, and likewise in each
// group of four rows; the final check enforces that input 1 no longer matters.
CDB_LUTMASK make_lut_mask_independent_of_shared_input(CDB_LUTMASK mask, int pin_idx_remove, int pin_idx_share) {
    FTK_IE_UNLESS_TEXT(pin_idx_remove >= 0 && pin_idx_remove <= 3,
                       "pin_idx_remove >= INPUT_DATA_A && pin_idx_remove <= INPUT_DATA_D");
    FTK_IE_UNLESS_TEXT(pin_idx_share >= 0 && pin_idx_share <= 3,
                       "pin_idx_share >= INPUT_DATA_A && pin_idx_share <= INPUT_DATA_D");
    FTK_IE_UNLESS(pin_idx_remove > pin_idx_share);
    const uint64_t value = mask.get_value();
    const uint64_t both = s_bits_affected[pin_idx_remove] & s_bits_affected[pin_idx_share];
    const uint64_t either = s_bits_affected[pin_idx_remove] | s_bits_affected[pin_idx_share];
    // Rows where both inputs agree keep their value and are copied to the rows
    // that differ only in the removed input.
    const uint64_t ones = value & both;
    const uint64_t zeros = (value & s_lut4_rows) & ~either;
    const unsigned shift = 1u << pin_idx_remove;
    const CDB_LUTMASK new_lutmask(mask.get_num_inputs(), ones | (ones >> shift) | zeros | (zeros << shift));
    FTK_IE_UNLESS(new_lutmask.is_independent_of(pin_idx_remove));
    return new_lutmask;
}

// Walks the inputs from index 3 down to 1; each one whose driver also feeds a lower input is
// collapsed onto the nearest such input. Example: drivers (p, q, p, none) skip index 3 and
// collapse index 2 onto index 0. Unconnected inputs are never merged.
CDB_LUTMASK modify_lut_mask_with_shared_inputs(CDB_LUTMASK mask, CDB_ATOM_OTERM* sources[4]) {
    FTK_IE_UNLESS_TEXT(sources != 0, "input_src_oterms != 0");
    for (int remove = 3; remove >= 1; --remove) {
        if (sources[remove] == nullptr) continue;
        for (int share = remove - 1; share >= 0; --share) {
            if (sources[share] == sources[remove]) {
                mask = make_lut_mask_independent_of_shared_input(mask, remove, share);
                break;
            }
        }
    }
    return mask;
}
