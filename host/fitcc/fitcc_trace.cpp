/*
 * Keeps a process-wide trace of host operations and decides which of them fail, going by the
 * comma-separated setting host_fail_ops. fitcc_trace_run records one entry per call with its
 * arguments and failure flag, while fitcc_trace_op_fails records only the first forced failure of
 * each name. Both go through trace_op_listed, which checks the name against the table of known
 * operations, marks it consulted and counts a failure when the setting names it. All state sits in
 * one mutex-guarded TRACE_STATE; the readers return copies, and fitcc_trace_clear resets every
 * part of it.
 */
#include "host/fitcc/fitcc_trace.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>

#include "host/cfg/cfg.h"
#include "host/msg/msg.h"

namespace {

// Every name under which an operation of the host asks whether it fails, in name order: the
// recording stand-ins, their steps, and the operations that consult "host_fail_ops"
// themselves. A name in "host_fail_ops" that is none of these is the user's mistake.
const char* const s_host_ops[] = {
    "AMM_ATOM_MOD_UTILITY::change_iterms_source",
    "AMM_ATOM_MOD_UTILITY::connect_iterm",
    "CGA_INTERFACE::set_int_data",
    "CUT_ATOM_IO::check_legality_for_pseudo_diff_out",
    "CUT_ATOM_IO::check_legality_for_true_diff",
    "CUT_ATOM_IO_ASSIGNMENT_LEGALITY",
    "CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY",
    "CUT_TORVIK_HSSI_PMA_UTIL::process_hssi_pma_acf_parameters",
    "FIOMGR_IO_MANAGER::fix_io_std_for_programming_pins",
    "FIOMGR_IO_MANAGER::is_all_io_atom_legal",
    "FIOMGR_IO_MANAGER::legality_check",
    "FIOMGR_IO_MANAGER::post_fit_legality_check",
    "FIOMGR_IO_MANAGER::read_all_user_assigned_io_settings",
    "FIOMGR_IO_MANAGER::warnings_check",
    "FIOMGR_RESERVE_PIN_OP",
    "FIOMGR_RESERVE_PIN_OP reserve_configure_as_input_pins",
    "FOCT_OCT_MGR::initialize",
    "FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP",
    "FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP",
    "FSAC_CHAIN_LOC_PROPAGATE_OP",
    "FSAC_CLKBUF_FIX_ATOM_NETLIST record_sideclk_clkena",
    "FSAC_CLKBUF_FIX_ATOM_NETLIST record_sideclk_pair",
    "FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP",
    "FSAC_CLOCK_REGION_CHECKER_OP::says_ok",
    "FSAC_CONFIG_PLACE_OP",
    "FSAC_DELAY_CHAIN_OP step 0",
    "FSAC_DELAY_CHAIN_OP step 1",
    "FSAC_DELAY_CHAIN_OP step 2",
    "FSAC_DELAY_CHAIN_OP step 3",
    "FSAC_DELAY_CHAIN_OP step 4",
    "FSAC_DELAY_CHAIN_OP step 6",
    "FSAC_DEVICE_OPT_OP",
    "FSAC_FF_POWER_UP_OP",
    "FSAC_FF_REGISTER_PACKER_OP initialize_and_sweep_netlist",
    "FSAC_FF_REGISTER_PACKER_OP pack_registers_due_to_device_family_migration",
    "FSAC_FF_REGISTER_PACKER_OP pack_registers_due_to_location_assignments",
    "FSAC_FF_REGISTER_PACKER_OP pack_registers_opportunistically",
    "FSAC_GLOBAL_ASGN_CHECK_OP convert_global_asgn_only",
    "FSAC_GLOBAL_ASGN_OP",
    "FSAC_GND_LCELL_MANAGER find_or_create_gnd_lcell",
    "FSAC_GND_LCELL_MANAGER post_fit_processing",
    "FSAC_HRAM_CONVERSION_UTIL create_new_hram_atom_from_ram_slice",
    "FSAC_JTAG_PLACE_OP",
    "FSAC_LUT_RAM_CONVERSION_UTIL create_new_lutram_atom_from_ram_slice",
    "FSAC_LUT_RAM_CONVERSION_UTIL duplicate_lutram_datain_register",
    "FSAC_LUT_RAM_CONVERSION_UTIL perform_prefit_lutram_netlist_checks",
    "FSAC_MERGE_RAM_OP_BODY",
    "FSAC_METASTABLE_FF_CONVERSION_OP",
    "FSAC_NETLIST_CHECK_OP",
    "FSAC_OMBREL_VESKO_MERGE_RAM_OP_BODY",
    "FSAC_PIN_ASSIGNMENT_CHECK",
    "FSAC_PLL_COUNTER_REMAP_LUT_OP configure_all_plls",
    "FSAC_PLL_DELAY_CHAIN_OP",
    "FSAC_PLL_FIXED_DELAY_CHAIN_OP",
    "FSAC_POST_FIT_CLOCK_SKEW_CHECKER_OP",
    "FSAC_POST_FIT_GLOBAL_CHECKER_OP",
    "FSAC_POST_FIT_SLM_ADJUST",
    "FSAC_POWER_OPT_DSP::optimize_power_in_dsp_after_regpacking",
    "FSAC_POWER_OPT_DSP::optimize_power_in_dsp_before_normal_regpacking",
    "FSAC_PRE_FIT_NETLIST_ADJUST_OP",
    "FSAC_RAM_BREAKUP_OP",
    "FSAC_RAM_DUP_DATA_OP",
    "FSAC_RAM_ENABLE_CONVERSION_UTIL do_dual_conversion",
    "FSAC_RAM_ENABLE_CONVERSION_UTIL do_rden_conversion",
    "FSAC_RAM_ENABLE_CONVERSION_UTIL do_wren_conversion",
    "FSAC_RAM_ENABLE_CONVERSION_UTIL perform_ram_enable_conversion",
    "FSAC_RAM_LOCATION_CHECK",
    "FSAC_RP_UTIL::rectify_dsp_control_signals",
    "FSAC_RP_UTIL::sweep_inverters_and_wire_luts_at_packable_boundaries",
    "FSAC_TBORROW_OP",
    "FSAC_VANTEL_OP",
    "PDC load signal activity",
    "PR check assignments",
    "PR insert boundary logic",
    "PR post fit operations",
    "SIN_LEGALITY_CHECKER",
    "core placer",
    "create postfit rcf",
    "cut_add_observable_oterms",
    "cut_hssi_parameter_solver",
    "fsac_dll_adjust_dynamic_add_and_dynamic_sub_to_dynamic_addnsub",
    "fsda check periphery group",
    "fsyn stage 1",
    "fsyn stage 3",
    "tdc_create_utility",
    "u2b_generate_bcm_netlist",
};

struct TRACE_STATE {
    // Guards every field below; each access here takes it for the whole read or update.
    std::mutex mutex;
    std::vector<FITCC_TRACE_ENTRY> entries;
    // Every operation name asked whether it fails, run or not.
    std::set<std::string> consulted;
    // The operations that are not recording stand-ins and were made to fail: the trace
    // holds the first failure of each.
    std::set<std::string> forced;
    // The forced failures, each time (a parameter write may fail thousands of times), and
    // the operation of the last.
    size_t failures = 0;
    std::string last_failed;
};

// Allocated on first use and never destroyed, so it stays valid for any call made during static
// destruction.
TRACE_STATE& trace_state() {
    static TRACE_STATE* s_state = new TRACE_STATE;
    return *s_state;
}

void record(const std::string& op, const std::string& args, bool failed) {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Entries keep call order, which fitcc_trace_format and fitcc_trace_ops reproduce.
    st.entries.push_back({op, args, failed});
}

bool trace_op_listed(const std::string& op) {
    // A name missing from the known table is reported as an internal error, then handled like any
    // other name.
    if (!fitcc_trace_op_is_known(op)) {
        const std::string condition = "operation '" + op + "' is among the host's operations";
        MSG_INTERNAL_ERROR::report(condition.c_str(), "FITCC", __FILE__, __LINE__);
    }
    bool listed = false;
    // The setting is read and split on every call, outside the lock, so a change to host_fail_ops
    // takes effect on the next consultation.
    for (const std::string& name : fitcc_trace_fail_op_names()) listed = listed || name == op;
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Every consultation marks the name, failing or not; a listed name adds one to the failure
    // count each time, so 1000 forced writes give 1000.
    st.consulted.insert(op);
    if (listed) {
        ++st.failures;
        st.last_failed = op;
    }
    return listed;
}

}  // namespace

bool fitcc_trace_op_fails(const std::string& op) {
    if (!trace_op_listed(op)) return false;
    // Once is enough to name it: an operation such as a parameter write may run thousands of times.
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // The set insert reports whether the name is new, so only its first failure adds a trace
    // entry, with arguments "forced"; later failures only raise the count.
    if (st.forced.insert(op).second) st.entries.push_back({op, "forced", true});
    return true;
}

bool fitcc_trace_run(const std::string& op, const std::string& args) {
    const bool failed = trace_op_listed(op);
    // The entry is added whether or not the run fails, and the return is the inverse: true means
    // the operation goes ahead.
    record(op, args, failed);
    return !failed;
}

// Notes are never failures and do not consult host_fail_ops, so they cannot be forced to fail.
void fitcc_trace_note(const std::string& op, const std::string& args) { record(op, args, false); }

std::vector<FITCC_TRACE_ENTRY> fitcc_trace() {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // A copy is returned, so the caller can read it while other threads keep recording.
    return st.entries;
}

std::vector<std::string> fitcc_trace_ops() {
    std::vector<std::string> ops;
    // Built from a snapshot, so entries recorded meanwhile are not included.
    for (const FITCC_TRACE_ENTRY& e : fitcc_trace()) ops.push_back(e.op);
    return ops;
}

void fitcc_trace_clear() {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.entries.clear();
    st.consulted.clear();
    st.forced.clear();
    // The failure count and last failure are reset too, so positions saved earlier for
    // fitcc_trace_last_failure no longer apply.
    st.failures = 0;
    st.last_failed.clear();
}

bool fitcc_trace_op_was_consulted(const std::string& op) {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.consulted.count(op) != 0;
}

std::vector<std::string> fitcc_trace_consulted_ops() {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // The names come out in ascending order, as the set keeps them.
    return std::vector<std::string>(st.consulted.begin(), st.consulted.end());
}

std::vector<std::string> fitcc_trace_fail_op_names() {
    std::vector<std::string> names;
    std::istringstream list(cfg_get_value("host_fail_ops"));
    std::string name;
    // Items are split on commas and trimmed of spaces and tabs; blank items are dropped: " a , ,b"
    // gives "a" and "b".
    while (std::getline(list, name, ',')) {
        size_t b = name.find_first_not_of(" \t");
        size_t e = name.find_last_not_of(" \t");
        // When b is found, e is found too, since both look for the same characters, so the length
        // e - b + 1 is at least 1.
        if (b != std::string::npos) names.push_back(name.substr(b, e - b + 1));
    }
    return names;
}

bool fitcc_trace_op_is_known(const std::string& op) {
    // binary_search needs s_host_ops in ascending order under std::string comparison, so a new
    // name must be inserted in its sorted place or lookups may miss it.
    return std::binary_search(std::begin(s_host_ops), std::end(s_host_ops), op,
                              [](const std::string& a, const std::string& b) { return a < b; });
}

size_t fitcc_trace_failure_count() {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.failures;
}

std::string fitcc_trace_last_failure(size_t first) {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // `first` is a count saved earlier from fitcc_trace_failure_count: with 3 saved and one forced
    // failure since, 4 > 3 gives that operation's name; with none since, the result is empty.
    return st.failures > first ? st.last_failed : std::string();
}

std::string fitcc_trace_format() {
    std::ostringstream out;
    for (const FITCC_TRACE_ENTRY& e : fitcc_trace())
        out << e.op << "(" << e.args << ")" << (e.failed ? " FAILED" : "") << "\n";
    return out.str();
}
