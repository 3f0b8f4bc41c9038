// Atoms that share a location after placement become one: first the clock generation
// blocks and PLL feedback are made to agree, then each mergeable kind is merged.
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_logdb_merge_log.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/hssi/ftk_hssi_merge_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_merge_log.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/cut/cut_torvik_hssi_merge_legality.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"

namespace {

// Output port a PLL feedback input must be driven from before fixup_pll_feedback_before_merging
// rewires it; the same port is the one the feedback is moved onto on the chosen serializer atom.
constexpr DB_OUTPUT_PORT_TYPE s_mrg_serializer_feedback_out = static_cast<DB_OUTPUT_PORT_TYPE>(5813);
// Feedback input port checked on CDR PLL atoms; it is passed as feedback_iport by the first PLL
// fixup call.
constexpr DB_INPUT_PORT_TYPE s_mrg_cdr_pll_feedback_in = static_cast<DB_INPUT_PORT_TYPE>(3163);
// Feedback input port checked on LC PLL atoms, passed by the second PLL fixup call.
constexpr DB_INPUT_PORT_TYPE s_mrg_lc_pll_feedback_in = static_cast<DB_INPUT_PORT_TYPE>(3560);

}  // namespace

// reconfig_merged may be null; when given, it receives whether the reconfiguration merge log
// recorded any merge during this call. The fixups must finish before
// ftk_hssi_merge_mergeable_kinds runs, because the merge reads the connections they rewrite.
void FTK_MODULE_HSSI::merge_atoms_after_placement(bool* reconfig_merged) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_dump_netlist = cfg_is_on("ftk_module_hssi_merge_dump_netlist", false);
    // Shared by every call, so dump indexes keep rising across compiles: the first call writes
    // dumps 1 and 2, the second writes 3 and 4.
    static int s_number_of_dumps = 0;
    ftk_msg_debug("%s merge_atoms_after_placement", ftk_hssi_prefix.c_str());
    // The legality checker and both logs live on this stack frame. merge_log_group holds raw
    // pointers to the logs, so it must not outlive this call.
    CUT_TORVIK_HSSI_MERGE_LEGALITY merge_legality;
    FTK_LOGDB_MERGE_LOG logdb_merge_log;
    FTK_HSSI_RECONFIG_MERGE_LOG reconfig_merge_log;
    FTK_MERGE_LOG_GROUP merge_log_group;
    if (s_dump_netlist) dump_netlist("hssi_before_merge_atoms", ++s_number_of_dumps);
    // Both logs sit in one group, so the merge step reports to the logdb log and the
    // reconfiguration log together.
    merge_log_group.logs.push_back(&logdb_merge_log);
    merge_log_group.logs.push_back(&reconfig_merge_log);

    fixup_tx_cgb_before_merging();
    fixup_pll_feedback_before_merging(CDR_PLL_CHANNEL_CLUSTER, DEV_ELEMENT_CDR_PLL, s_mrg_cdr_pll_feedback_in);
    fixup_pll_feedback_before_merging(LC_PLL_CHANNEL_CLUSTER, DEV_ELEMENT_LC_PLL, s_mrg_lc_pll_feedback_in);

    // The span length comes from FTK_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT, not from the table itself,
    // so adding a mergeable kind means updating both.
    ftk_hssi_merge_mergeable_kinds(*this, std::span<const DEV_ELEMENT_ENUM>(FTK_HSSI_MERGEABLE_ELEMENT_TYPES,
                                                                           FTK_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT),
                                   &merge_legality, &merge_log_group);
    if (reconfig_merged != nullptr) *reconfig_merged = reconfig_merge_log.has_merged();
    if (s_dump_netlist) dump_netlist("hssi_after_merge_atoms", ++s_number_of_dumps);
    ftk_msg_debug("%s merge_atoms_after_placement .. DONE", ftk_hssi_prefix.c_str());
}

// Builds the context for the shared CGB fixup: the TX CGB element inside TX channel clusters, fed
// from either PLL channel cluster type through the clkcdr mux input ports. The array is local, so
// the context is used only within this call.
void FTK_MODULE_HSSI::fixup_tx_cgb_before_merging() {
    const FPP_SYMBOL pll_channel_types[] = {CDR_PLL_CHANNEL_CLUSTER, LC_PLL_CHANNEL_CLUSTER};
    const FTK_HSSI_CGB_MERGE_CONTEXT context{m_fpp_device,
                                             ftk_hssi_get_atom_mod_util(),
                                             dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB),
                                             HSSI_TX_CHANNEL_CLUSTER,
                                             pll_channel_types,
                                             FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY,
                                             true};
    ftk_hssi_fixup_tx_cgb_before_merging(context, FTK_HSSI_TX_CGB_X1_CLOCK_MAPPING_ENUMS);
}

// Handles each placed PLL channel cluster whose PLL atom takes its feedback from a TX serializer's
// feedback output. It moves that feedback onto the serializer atom placed at the cluster's first
// serializer location, so the PLL is fed by the serializer sharing its location.
void FTK_MODULE_HSSI::fixup_pll_feedback_before_merging(const FPP_SYMBOL& pll_channel_cluster_type,
                                                        DEV_ELEMENT_ENUM pll_type, DB_INPUT_PORT_TYPE feedback_iport) {
    // The edits below go through it; a stage without one is broken.
    ftk_hssi_get_atom_mod_util();
    const FPP_SYMBOL pll_symbol = dev_element_enum_to_symbol(pll_type);
    const FPP_SYMBOL serializer_symbol = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_SER);
    for (FPP_CELL* cell : m_fpp_design->get_cells(pll_channel_cluster_type)) {
        FPP_LOCATION* location = cell->location();
        // An unplaced cluster has no location to search for serializers, so it is left as it is.
        if (location == nullptr) continue;
        const CELLS pll_cells = cell->descendants(pll_symbol);
        // Clusters with no PLL descendant are skipped before get_single_descendant_cell is asked
        // for one.
        if (pll_cells.empty()) continue;
        FPP_CELL* pll_cell = get_single_descendant_cell(cell, pll_symbol);
        CDB_ATOM_NODE* pll_atom = get_atom_from_fpp_cell(pll_cell);
        if (pll_atom == nullptr) continue;
        CDB_ATOM_ITERM* feedback = pll_atom->get_input_term_by_type(feedback_iport, 0);
        const CDB_ATOM_OTERM* source = feedback != nullptr ? feedback->get_source() : nullptr;
        // Only a feedback input connected to the named output of a TX serializer atom is rewired.
        // Unconnected inputs and any other source are left untouched.
        if (source == nullptr || !source->is_used_as(s_mrg_serializer_feedback_out) ||
            source->get_my_node()->get_dev_element_enum() != DEV_ELEMENT_HSSI_PMA_TX_SER)
            continue;
        const std::vector<FPP_LOCATION*> serializer_locations = location->descendants(serializer_symbol);
        if (serializer_locations.empty()) continue;
        // Only the first serializer location is searched. The first cell there that has an atom
        // receives the fanout, and the break ensures at most one move per cluster.
        for (FPP_CELL* serializer_cell : serializer_locations.front()->get_cells()) {
            CDB_ATOM_NODE* serializer_atom = get_atom_from_fpp_cell(serializer_cell);
            if (serializer_atom == nullptr) continue;
            move_fanout_to(feedback, serializer_atom, s_mrg_serializer_feedback_out, 0);
            break;
        }
    }
}
