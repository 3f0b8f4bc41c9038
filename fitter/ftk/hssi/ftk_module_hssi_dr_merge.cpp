// Transceiver atoms that share a location after placement become one: the transmit CGBs
// first agree with their PLL channel's, then each mergeable kind is merged.
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_logdb_merge_log.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/hssi/ftk_hssi_merge_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_merge_log.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_dralen_hssi_merge_legality.h"

// Sets up one legality checker and two merge logs, grouped so that every merge step reports to
// both logs, then fixes the transmit CGBs and merges every mergeable kind. The result comes back
// only from the reconfiguration log's has_merged(), and only when the caller passes a non-null
// pointer.
void FTK_MODULE_HSSI_DR::merge_atoms_after_placement(bool* reconfig_merged) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_dump_netlist = cfg_is_on("ftk_module_hssi_merge_dump_netlist", false);
    // This counter is shared by every call in the process, so dump numbers keep rising across
    // calls: the first call writes dumps 1 and 2, the next call 3 and 4.
    static int s_number_of_dumps = 0;
    CUT_DRALEN_HSSI_MERGE_LEGALITY merge_legality;
    FTK_LOGDB_MERGE_LOG logdb_merge_log;
    FTK_HSSI_RECONFIG_MERGE_LOG reconfig_merge_log;
    FTK_MERGE_LOG_GROUP merge_log_group;
    // The group holds pointers to the two local logs, so it is valid only for the length of this
    // call.
    merge_log_group.logs.push_back(&logdb_merge_log);
    merge_log_group.logs.push_back(&reconfig_merge_log);
    if (s_dump_netlist) dump_netlist("hssi_before_merge_atoms", ++s_number_of_dumps);

    // The CGB fixup runs before the merge call so that the CGB atoms are already adjusted when
    // merge legality is checked.
    fixup_tx_cgb_before_merging();
    ftk_hssi_merge_mergeable_kinds(*this, FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES, &merge_legality, &merge_log_group);
    if (reconfig_merged != nullptr) *reconfig_merged = reconfig_merge_log.has_merged();
    if (s_dump_netlist) dump_netlist("hssi_after_merge_atoms", ++s_number_of_dumps);
}

void FTK_MODULE_HSSI_DR::fixup_tx_cgb_before_merging() {
    const FPP_SYMBOL pll_channel_types[] = {CDR_PLL_CHANNEL_CLUSTER};
    // The CDR PLL channel cluster is the only PLL channel type given, and the candidate CGB inputs
    // are the three clkcdr ports from the routing tables.
    const FTK_HSSI_CGB_MERGE_CONTEXT context{m_fpp_device,
                                             ftk_dr_hssi_get_atom_mod_util(),
                                             dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB),
                                             HSSI_TX_CHANNEL_CLUSTER,
                                             pll_channel_types,
                                             FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY,
                                             false};
    ftk_hssi_fixup_tx_cgb_before_merging(context, FTK_HSSI_TX_CGB_X1_CLOCK_MAPPING_ENUMS);
}
