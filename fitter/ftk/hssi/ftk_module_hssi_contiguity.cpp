// After the last placement pass: every control-plane-bonded chain of transmit PCS
// blocks must sit on an unbroken run of channels of one column.
#include <set>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/msg/msg.h"

// Rejects a placement in which a control-plane-bonded chain of 8G or 10G transmit PCS blocks
// covers a column span that differs from its channel count. The public overload runs the per-type
// check once per PCS kind, collects the head atom of every failing chain into one list, posts a
// single error with one sub-message per head, and returns whether the list stayed empty. The
// per-type overload walks each bonded PCS atom to its chain head and gathers the chain's channel
// clusters from there. It then marks their locations in the column's bonding util and compares the
// util's total distance with the number of cells.
bool FTK_MODULE_HSSI::check_contiguity_of_bonded_channels() {
    // With the override on, nothing is checked or posted and the fit passes.
    if (cfg_is_on("ftk_module_hssi_allow_non_contiguous_bonded_channels", false)) return true;
    // The counter is shared by every call in the process, so the begin and end debug lines of one
    // run carry the same number.
    static int s_number_of_checks = 0;
    const int n = ++s_number_of_checks;
    ftk_msg_debug("%s check_contiguity_of_bonded_channels begin (%d)", ftk_hssi_prefix.c_str(), n);
    FTK_ATOM_LIST representatives;
    // Both per-type passes append to the same list, so 8G and 10G failures end up in one error.
    check_contiguity_of_bonded_channels(&representatives, HSSI_TX_CHANNEL_CLUSTER,
                                        FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL(), DEV_ELEMENT_HSSI_8G_TX_PCS,
                                        static_cast<DB_INPUT_PORT_TYPE>(4523), static_cast<DB_INPUT_PORT_TYPE>(4522));
    check_contiguity_of_bonded_channels(&representatives, HSSI_TX_CHANNEL_CLUSTER,
                                        FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL(),
                                        DEV_ELEMENT_HSSI_10G_TX_PCS, static_cast<DB_INPUT_PORT_TYPE>(5650),
                                        static_cast<DB_INPUT_PORT_TYPE>(5645));
    if (!representatives.empty()) {
        MSG_E* error = MSG_FTK_MODULE_HSSI::E::ENFORCE_CONTIGUITY_OF_BONDED_CHANNELS();
        for (CDB_ATOM_NODE* atom : representatives) {
            const std::string path = atom->get_name()->get_short_hpath(HDB_HPATH_FORMAT_INSTANCES);
            error->add_sub_message(
                MSG_FTK_MODULE_HSSI::I::REPRESENTATIVE_ATOM_IN_DISCONTIGUOUS_BONDED_CHANNEL_GROUP(path.c_str()));
        }
        error->post();
    }
    ftk_msg_debug("%s check_contiguity_of_bonded_channels end (%d)", ftk_hssi_prefix.c_str(), n);
    return representatives.empty();
}

void FTK_MODULE_HSSI::check_contiguity_of_bonded_channels(FTK_ATOM_LIST* representatives,
                                                         const FPP_SYMBOL& channel_type,
                                                         const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL& param_util,
                                                         DEV_ELEMENT_ENUM pcs_type, DB_INPUT_PORT_TYPE walk_port,
                                                         DB_INPUT_PORT_TYPE end_port) {
    // Holds the ids of chain heads already judged: the loop visits every member of a chain, but
    // each chain is measured once.
    std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>> examined_heads;
    for (FPP_CELL* pcs_cell : m_fpp_design->get_cells(dev_element_enum_to_symbol(pcs_type))) {
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(pcs_cell);
        FTK_IE_UNLESS_TEXT(atom != NULL, "Expect to find a ATOM for pcs_cell");
        if (!param_util.is_bonded(atom)) continue;
        // The head is reached by following end_port from this atom; the chain is then collected
        // forward from that head.
        CDB_ATOM_NODE* head = scan_atom_chain_through_iterm(atom, end_port, FPP_NULL, nullptr);
        if (examined_heads.count(static_cast<int>(head->get_id())) != 0) continue;
        CELLS cells;
        // Collects the channel_type cells along the chain, starting at the head and following
        // walk_port.
        scan_atom_chain_through_iterm(head, walk_port, channel_type, &cells);
        FTK_HSSI_CP_BONDING_UTIL* util = find_any_cp_bonding_util(cells);
        // A chain with no placed cell in a known column is skipped without recording its head, so
        // another member of it repeats the scan.
        if (util == nullptr) continue;
        // Marks left in this column by an earlier chain must be cleared first, or the distance
        // would span both chains.
        util->clear_location_usage();
        set_cp_bonding_util_location_used_for(cells);
        const int distance = util->find_total_distance();
        // For example, 3 cells with a reported distance of 4 put the head on the list.
        if (distance != static_cast<int>(cells.size())) {
            ftk_msg_debug("BONDED CHANNEL COUNT Netlist %d, Device %d", static_cast<int>(cells.size()), distance);
            representatives->push_back(head);
        }
        examined_heads.insert(static_cast<int>(head->get_id()));
    }
}
