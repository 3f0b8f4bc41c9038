/*
 * Collects a netlist's memory-interface atoms into a ledger keyed by atom id and turns them into
 * placement cells. is_required probes the netlist once with probe_only set, so the ledger is
 * emptied again afterwards. create_design then scans for real and runs the table of cell steps,
 * the helper managers' design stages and the late steps, stopping at the first failure. Cell
 * creation and clustering take atoms off the ledger. process_remaining_unclustered_atoms clusters
 * leftover DQS config atoms, do_unclustered_atom_legality_check reports whatever is still left,
 * and cleanup_design empties the ledger and cell lists.
 */
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_add_cmd_ops.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_msg_location.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_util.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_design.h"

namespace {

// What the scan does with an atom of one kind.
enum FTK_MINT_SCAN_EFFECT {
    // Put on the ledger of unclustered atoms with no further work.
    FTK_MINT_SCAN_RECORD,
    // Recorded; the design scan also gives it a duplication group.
    FTK_MINT_SCAN_RECORD_CPS,
    // Recorded only on the DQS loop-back path; any other delay chain is ignored.
    FTK_MINT_SCAN_RECORD_DQS_LB_DELAY_CHAIN,
    // Not recorded, but the netlist holds a memory interface.
    FTK_MINT_SCAN_REQUIRE,
    // The same for an output buffer whose dynamic termination control is connected.
    FTK_MINT_SCAN_REQUIRE_IF_DYNAMIC_OCT,
};

// Pairs a kind test on the atom node, called through a member pointer on each scanned atom, with
// what the scan does when the test holds.
struct FTK_MINT_SCAN_KIND {
    bool (CDB_ATOM_NODE::*is_kind)() const;
    FTK_MINT_SCAN_EFFECT effect;
};

// Tested in order; the first kind that holds decides.
const FTK_MINT_SCAN_KIND s_scan_kinds[] = {
    {&CDB_ATOM_NODE::is_dll, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_dll_offset_ctrl, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_leveling_delay_chain, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_dqs_delay_chain, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_dqs_config, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_dqs_enable_ctrl, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_vfifo, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_lfifo, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_io_clock_divider, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_read_fifo_read_enable, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_mem_phy, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_hmc, FTK_MINT_SCAN_RECORD},
    {&CDB_ATOM_NODE::is_clk_phase_select, FTK_MINT_SCAN_RECORD_CPS},
    {&CDB_ATOM_NODE::is_delay_chain, FTK_MINT_SCAN_RECORD_DQS_LB_DELAY_CHAIN},
    {&CDB_ATOM_NODE::is_phy_clkbuf, FTK_MINT_SCAN_REQUIRE},
    {&CDB_ATOM_NODE::is_io_obuf, FTK_MINT_SCAN_REQUIRE_IF_DYNAMIC_OCT},
    {&CDB_ATOM_NODE::is_io_config, FTK_MINT_SCAN_REQUIRE},
};

using FTK_MINT_STEP = bool (FTK_MODULE_MINT::*)();

// A cell-building step of the design stage, named for the test hook.
struct FTK_MINT_DESIGN_STEP {
    // Passed to m_design_step_hook, which can force the step to pass or fail without running it.
    const char* name;
    FTK_MINT_STEP run;
};

// Stopped at the first step that fails.
const FTK_MINT_DESIGN_STEP s_cell_steps[] = {
    {"create_dll_and_ldc_cells", &FTK_MODULE_MINT::create_dll_and_ldc_cells},
    {"create_dqslb_postamble_sampling_path_cells", &FTK_MODULE_MINT::create_dqslb_postamble_sampling_path_cells},
    {"create_dqslb_mux_paths_cells", &FTK_MODULE_MINT::create_dqslb_mux_paths_cells},
    {"create_dqslb_bus_path_cells", &FTK_MODULE_MINT::create_dqslb_bus_path_cells},
    {"create_dqslb_lfifo_path_cells", &FTK_MODULE_MINT::create_dqslb_lfifo_path_cells},
    {"create_dqslb_fifo_control_cells", &FTK_MODULE_MINT::create_dqslb_fifo_control_cells},
    {"create_io_clock_divider_cells", &FTK_MODULE_MINT::create_io_clock_divider_cells},
    // Groups are read from the bus and strobe links: without them every block would
    // form a group of its own.
    {"create_dq_groups", &FTK_MODULE_MINT::create_dq_groups},
    {"create_dqslb_dynamic_oct_ctrl_path_cells", &FTK_MODULE_MINT::create_dqslb_dynamic_oct_ctrl_path_cells},
    {"create_dqslb_multi_rank_write_ctrl_path_cells", &FTK_MODULE_MINT::create_dqslb_multi_rank_write_ctrl_path_cells},
    {"create_config_clock_links", &FTK_MODULE_MINT::create_config_clock_links},
};

// After the managers' design stages, while everything before succeeded.
const FTK_MINT_DESIGN_STEP s_late_steps[] = {
    {"create_hmcphy_cells", &FTK_MODULE_MINT::create_hmcphy_cells},
    {"duplicate_ldc_cells", &FTK_MODULE_MINT::duplicate_ldc_cells},
};

}  // namespace

// With the autodisable setting off, the module is always required. Otherwise the first call probes
// the netlist, and later calls return the cached answer without scanning again.
bool FTK_MODULE_MINT::is_required() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_autodisable = cfg_is_on("ftk_module_mint_autodisable", true);
    if (!s_autodisable) return true;
    if (!m_netlist_scanned) {
        m_is_required = scan_netlist_for_mint_atoms(true);
        m_netlist_scanned = true;
        if (!m_is_required) {
            ftk_msg_debug("FTK_MODULE_MINT will be disabled -- found no memory interface atoms on the netlist!");
        }
    }
    return m_is_required;
}

// Walks every atom id up to the maximum and classifies each atom by the first matching entry of
// s_scan_kinds. Atoms whose effect allows it are recorded in m_unclustered_mint_atom_map. Returns
// true when anything was recorded or a REQUIRE kind was seen; for example, a netlist whose only
// such atom is a phy clock buffer records nothing yet returns true.
bool FTK_MODULE_MINT::scan_netlist_for_mint_atoms(bool probe_only) {
    // The ledger must be empty on entry. A probe clears it again before returning, so is_required
    // leaves it empty for the full scan in create_design.
    FTK_IE_UNLESS(m_unclustered_mint_atom_map.size() == 0);
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    if (m_debug) ftk_msg_debug("FTK_MODULE_LVDS_MT   FTK_MODULE_MINT::scan_netlist_for_mint_atoms");
    bool required_without_record = false;
    // The bound is inclusive; ids with no atom come back null and are skipped.
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr) continue;
        const FTK_MINT_SCAN_KIND* kind = nullptr;
        for (const FTK_MINT_SCAN_KIND& candidate : s_scan_kinds) {
            if ((atom->*candidate.is_kind)()) {
                kind = &candidate;
                break;
            }
        }
        if (kind == nullptr) continue;
        bool record = true;
        switch (kind->effect) {
            case FTK_MINT_SCAN_RECORD:
                break;
            case FTK_MINT_SCAN_RECORD_CPS:
                // A probe creates no groups. A full scan creates one duplication group per clock
                // phase select atom, keyed by its id, and keeps any group that already exists.
                if (!probe_only && m_cps_atom_to_dup_group.find(atom->get_id()) == m_cps_atom_to_dup_group.end()) {
                    m_cps_atom_to_dup_group[atom->get_id()] = new FTK_DUP_ATOM_GROUP(atom->get_id());
                }
                break;
            case FTK_MINT_SCAN_RECORD_DQS_LB_DELAY_CHAIN:
                // A delay chain off the DQS loop-back path is neither recorded nor counted as a
                // reason to require the module.
                record = is_delay_chain_part_of_dqs_lb_path(atom);
                break;
            case FTK_MINT_SCAN_REQUIRE:
                record = false;
                required_without_record = true;
                break;
            case FTK_MINT_SCAN_REQUIRE_IF_DYNAMIC_OCT: {
                record = false;
                // Only the first dynamic termination control input, index 0, is checked.
                const CDB_ATOM_ITERM* oct =
                    CUT_ATOM_UTIL::get_input_term_by_type(atom, DB_IPORT_DYNAMICTERMINATIONCONTROL, 0);
                if (cdb_is_connected(oct)) required_without_record = true;
                break;
            }
        }
        if (!record) continue;
        m_unclustered_mint_atom_map[atom->get_id()] = atom;
        if (m_debug) {
            ftk_msg_debug("FTK_MODULE_LVDS_MT      %s\t%s", atom_to_string(atom).c_str(), atom_location_text(atom).c_str());
        }
    }
    if (m_debug) {
        ftk_msg_debug("FTK_MODULE_LVDS_MT   FTK_MODULE_MINT::scan_netlist_for_mint_atoms: Found %d MINT atoms",
                      static_cast<int>(m_unclustered_mint_atom_map.size()));
    }
    // Taken before a probe clears the ledger, so the return value still reflects what was found.
    const bool recorded = !m_unclustered_mint_atom_map.empty();
    if (probe_only) m_unclustered_mint_atom_map.clear();
    return recorded || required_without_record;
}

// Needs the I/O manager. It scans in full, which creates the duplication groups, and fixes up the
// clock phase select atoms before any step runs. Returns false as soon as any step or manager
// stage fails. Summary requirements and placement callbacks are added only when everything
// succeeded.
bool FTK_MODULE_MINT::create_design() {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT::create_design");
    m_fio_mgr = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(m_fio_mgr != NULL);
    scan_netlist_for_mint_atoms(false);
    fixup_clk_phase_select_atoms();

    // When a hook is installed, its FAIL or PASS answer replaces running the step; any other
    // answer runs the step itself.
    const auto run_step = [this](const FTK_MINT_DESIGN_STEP& step) {
        if (m_design_step_hook) {
            const FTK_MINT_STEP_HOOK_ANSWER answer = m_design_step_hook(step.name);
            if (answer == FTK_MINT_STEP_FAIL) return false;
            if (answer == FTK_MINT_STEP_PASS) return true;
        }
        return (this->*step.run)();
    };
    bool ok = true;
    for (const FTK_MINT_DESIGN_STEP& step : s_cell_steps) {
        ok = run_step(step);
        if (!ok) break;
    }
    // Manager stages run only after every cell step succeeded, and are skipped when their manager
    // is absent.
    if (ok && m_add_cmd_mgr != nullptr) ok = m_add_cmd_mgr->create_design(m_fpp_design);
    if (ok && m_lvl_mux_mgr != nullptr) ok = m_lvl_mux_mgr->create_design(m_fpp_design);
    // Checking ok before each late step means an earlier failure skips both late steps.
    for (const FTK_MINT_DESIGN_STEP& step : s_late_steps) {
        if (!ok) break;
        ok = run_step(step);
    }
    if (!ok) return false;
    add_summary_requirements(m_fpp_design, DQ_GROUP, IO_CLUSTER, BONDED_IO_PAD);
    return setup_placement_callbacks();
}

// Makes one cell per DLL atom, owned by this module and kept in m_dll_cells, and one per leveling
// delay chain atom. It then clusters clock-enable outputs into the leveling chains and links
// offset controls, leveling chains and PLL DLL outputs to their DLL cells. Returns the clustering
// result, so a failed cluster fails the step even though the links are still made.
bool FTK_MODULE_MINT::create_dll_and_ldc_cells() {
    int num_dlls = 0;
    int num_offsets = 0;
    int num_ldcs = 0;
    std::vector<FPP_CELL*> ldc_cells;
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr) continue;
        if (atom->is_dll()) {
            FPP_CELL* dll_cell = create_cell(DLL, atom);
            dll_cell->set_module(this);
            m_dll_cells.push_back(dll_cell);
            ++num_dlls;
        } else if (atom->is_leveling_delay_chain()) {
            ldc_cells.push_back(create_cell(LEVELING_DELAY_CHAIN, atom));
            ++num_ldcs;
        }
    }

    // One connection with no enclosing cluster type: the CLKENA clock output into the leveling
    // delay chain's phase clock input.
    FTK_CLUSTER_INFO clkena_to_ldc;
    clkena_to_ldc.cluster_type = FPP_NULL;
    clkena_to_ldc.connections.emplace_back(CLKENA, DB_OPORT_CLOCK_OUT, 0, LEVELING_DELAY_CHAIN, DB_IPORT_PHASE_CLKIN, 0,
                                           true, false);
    const bool clustered = cluster_cells(clkena_to_ldc);

    // Cell creation takes atoms off the ledger while it is walked.
    const FTK_MAP<unsigned, CDB_ATOM_NODE*> unclustered = m_unclustered_mint_atom_map;
    for (const auto& entry : unclustered) {
        CDB_ATOM_NODE* atom = entry.second;
        FTK_IE_UNLESS_TEXT(atom != NULL, "atom");
        if (atom == nullptr || !atom->is_dll_offset_ctrl()) continue;
        FPP_CELL* offset_cell = create_cell(DLL_OFFSET_CTRL, atom);
        CDB_ATOM_ITERM* dll_offset_clk_iterm = get_input_term_by_type(atom, DB_IPORT_DLL_OFFSETCTRLIN);
        FTK_IE_UNLESS(dll_offset_clk_iterm);
        // The DLL is found by following the offset control's input back to the driver's offset
        // delay control output. It must be a DLL that already has a cell, which the first loop
        // ensures.
        CDB_ATOM_NODE* dll_atom = get_atom_via_iterm_oterm(dll_offset_clk_iterm, DB_OPORT_DLL_OFFSETDELAYCTRLOUT);
        FTK_IE_UNLESS(dll_atom && dll_atom->is_dll());
        FPP_CELL* dll = get_cell_of_atom(dll_atom);
        FTK_IE_UNLESS(dll);
        FPP_LINK::create(dll, OFFSETCTRLOUT, offset_cell, DLLIN, {});
        ++num_offsets;
    }
    // On an architecture without offset controls, finding any offset control is an internal error.
    if (!m_arch->has_dll_offset_ctrl()) FTK_IE_UNLESS_TEXT(num_offsets == 0, "num_dll_offsets == 0");

    for (FPP_CELL* ldc_cell : ldc_cells) {
        CDB_ATOM_NODE* ldc_atom = get_atom_from_fpp_cell(ldc_cell);
        FTK_IE_UNLESS(ldc_atom && ldc_atom->is_leveling_delay_chain());
        CDB_ATOM_NODE* dll_atom = get_db_iport_source(ldc_atom, DB_IPORT_DELAYCTRLIN);
        // A leveling chain with no driver on its delay control input is left unlinked.
        if (dll_atom == nullptr) continue;
        FTK_IE_UNLESS(dll_atom->is_dll());
        FPP_CELL* dll_cell = get_cell_of_atom(dll_atom);
        FTK_IE_UNLESS(dll_cell);
        // The existence check keeps a second visit of the same pair from adding a duplicate link.
        if (!link_exists(dll_cell, ldc_cell, DELAYCTRL, DELAYCTRL, true)) {
            FPP_LINK::create(dll_cell, DELAYCTRL, ldc_cell, DELAYCTRL, {});
        }
    }

    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip_pll_dll_output_connections =
        cfg_is_on("ftk_module_mint_skip_pll_dll_connections", false);
    if (!s_skip_pll_dll_output_connections) {
        // For each PLL DLL output cell, its parent PLL group gets a DLLOUT link to the CLKIN of
        // every DLL fed by the output's CLKOUT. Loads that are not DLLs are skipped.
        for (FPP_CELL* output_cell : m_fpp_design->get_cells(FPP_NULL)) {
            if (output_cell->type() != PLL_DLL_OUTPUT) continue;
            FPP_CELL* pll_cell = output_cell->parent();
            FTK_IE_UNLESS(pll_cell && pll_cell->type() == FFPLL_GROUP);
            CDB_ATOM_NODE* pll_dll_output_atom = get_atom_from_fpp_cell(output_cell);
            FTK_IE_UNLESS(pll_dll_output_atom && pll_dll_output_atom->is_pll_dll_output());
            for (CDB_ATOM_NODE* load : CUT_ATOM_UTIL::get_atoms_via_atom_oterm(pll_dll_output_atom, DB_OPORT_CLKOUT, 0)) {
                if (load == nullptr || !load->is_dll()) continue;
                FPP_CELL* dll_cell = get_cell_of_atom(load);
                FTK_IE_UNLESS(dll_cell && dll_cell->type() == DLL);
                if (!link_exists(pll_cell, dll_cell, DLLOUT, CLKIN, true)) {
                    FPP_LINK::create(pll_cell, DLLOUT, dll_cell, CLKIN, {});
                }
            }
        }
    }

    if (m_debug) ftk_msg_debug("MINT: Created %d DLL, %d offset and %d LDC cells", num_dlls, num_offsets, num_ldcs);
    return clustered;
}

bool FTK_MODULE_MINT::alter_design() {
    add_mint_optimization_group_requirements();
    return true;
}

// Does nothing unless group placement optimization is allowed; when it is, the optimization group
// manager must exist.
void FTK_MODULE_MINT::add_mint_optimization_group_requirements() {
    if (!m_allow_memint_group_placement_optimization) return;
    FTK_IE_UNLESS(m_optimization_group_mgr);
    m_optimization_group_mgr->do_grouping();
}

// Returns true when the ledger is empty. Otherwise it posts one unsupported-configuration error
// with a sub-message per leftover atom, naming the atom's wysiwyg type and hierarchy path and
// attaching its location, and returns false.
bool FTK_MODULE_MINT::do_unclustered_atom_legality_check(FITCC_MSGR& msgr) {
    // The error is posted at once, not through the stage's collector.
    (void)msgr;
    if (m_unclustered_mint_atom_map.empty()) return true;
    MSG_POST* error = MSG_FTK::E::FTK_UNSUPPORTED_MINT_CONFIGURATION();
    ftk_msg_debug("FTK_MODULE_MINT::create_design: Finished with %d unclustered MINT atoms:",
                  static_cast<int>(m_unclustered_mint_atom_map.size()));
    for (const auto& entry : m_unclustered_mint_atom_map) {
        CDB_ATOM_NODE* atom = entry.second;
        ftk_msg_debug("\t %s", atom_to_string(atom).c_str());
        MSG_POST* sub = MSG_FTK::E::FTK_UNSUPPORTED_MINT_CONFIGURATION_SUBMSG(
            WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_family_enum), atom->get_string_hpath());
        cdb_add_msg_location(sub, atom, false);
        error->add_sub_message(sub);
    }
    error->post();
    return false;
}

// Each leftover DQS config atom whose related DQS logic block can be found is clustered into it
// when needed. Atoms without such a block stay on the ledger for the legality check. Always
// returns true.
bool FTK_MODULE_MINT::process_remaining_unclustered_atoms() {
    // Clustering takes atoms off the ledger, so the list comes first.
    std::vector<CDB_ATOM_NODE*> dqs_configs;
    for (const auto& entry : m_unclustered_mint_atom_map) {
        if (entry.second != nullptr && entry.second->is_dqs_config()) dqs_configs.push_back(entry.second);
    }
    for (CDB_ATOM_NODE* dqs_config : dqs_configs) {
        FPP_CELL* dqslb = nullptr;
        get_related_dqslb_cells_from_dqs_config(dqs_config, &dqslb, nullptr);
        if (dqslb != nullptr) cluster_dqs_config_if_necessary(dqs_config, dqslb);
    }
    return true;
}

// Swapping with an empty vector releases the vectors' storage as well as their contents.
bool FTK_MODULE_MINT::cleanup_design() {
    m_unclustered_mint_atom_map.clear();
    FTK_VECTOR<FPP_CELL*>().swap(m_dqslb_cells);
    FTK_VECTOR<FPP_CELL*>().swap(m_dqs_xn_cells);
    FTK_VECTOR<FPP_CELL*>().swap(m_dll_cells);
    return true;
}
