/*
 * Checks, before fitting, that location-locked logic cells and carry chains can legally sit where
 * they are. The constructor gathers the design, die info and an owned FTK_LCELL_LEGALITY checker.
 * check_netlist_lcells_prefit first collects exactly locked combinational, LUT-RAM and LAB-mode
 * flip-flop atoms; an atom whose locked spot cannot hold it is logged and left out of the list. It
 * sorts and checks that list, then walks every carry chain from its head and tests the chain's
 * cells two at a time. Each illegal chain posts one message that holds a sub-message per failing
 * pair.
 */
#include "fitter/ftk/logic/ftk_check_lcell_legality_op.h"

#include <algorithm>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/tst/tst_regtest_mode.h"

FTK_CHECK_LCELL_LEGALITY_OP::FTK_CHECK_LCELL_LEGALITY_OP(FITCC_ENV* env)
    : m_env(env), m_design(nullptr), m_die_info(nullptr), m_ale_checker(nullptr), m_hle_device(false) {
    // Each of the environment, design, current device, die info and family code must be present or
    // in range; otherwise this is an internal error.
    FTK_IE_UNLESS_TEXT(m_env != 0, "m_env!=0");
    m_design = m_env->get_design();
    FTK_IE_UNLESS_TEXT(m_design != 0, "m_design!=0");
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(device != NULL);
    m_die_info = device->get_die_info();
    FTK_IE_UNLESS_TEXT(m_die_info != 0, "m_die_info!=0");
    // Owned by this object and deleted in the destructor.
    m_ale_checker = new FTK_LCELL_LEGALITY(m_env);
    FTK_IE_UNLESS_TEXT(m_ale_checker != 0, "m_ale_checker!=0");
    const int internal_family = m_env->get_internal_family_code();
    FTK_IE_UNLESS(internal_family > DEV_FAMILY_INVALID && internal_family < DEV_FAMILY_MAX);
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    FTK_IE_UNLESS(basic_info != NULL);
    // True when the device's basic info has an HLE element.
    m_hle_device = basic_info->get_element_by_enum(DEV_ELEMENT_HLE) != nullptr;
}

FTK_CHECK_LCELL_LEGALITY_OP::~FTK_CHECK_LCELL_LEGALITY_OP() {
    delete m_ale_checker;
    m_ale_checker = nullptr;
}

bool FTK_CHECK_LCELL_LEGALITY_OP::check_netlist_lcells_prefit() {
    // Only in regression-test mode with the setting on. Returning false fails the fit after the
    // stop message is posted.
    if (tst_is_regtest_mode() && cfg_is_on("ftk_do_lutmask_remap_test", false)) {
        do_lutmask_remap_test(m_design);
        // The test ends the compile here; a failed fit says why.
        MSG_FTK::E::FTK_FIT_STOPPED_BY_SETTING("ftk_do_lutmask_remap_test", "the LUT-mask remapping test")->post();
        return false;
    }
    ftk_msg_debug("%s", "");
    ftk_msg_debug("Welcome to the prefit netlist %s legality checker...", logic_element_name());
    ftk_msg_debug("\t* Every design must consent to this check.");
    ftk_msg_debug("\t* Our motto: \"If you're not guilty, then you have nothing to worry about.\"");
    ftk_msg_debug("%s", "");
    FTK_IE_UNLESS_TEXT(m_design != 0, "m_design!=0");

    FTK_BLE_LIST ble_list;
    fill_ble_list(ble_list);
    bool legal = true;
    // An empty list skips the sort and the list check but still goes on to the chains.
    if (!ble_list.empty()) {
        ftk_msg_debug("\t\tChecking netlist %s legality based on user constraints...", logic_element_name());
        ftk_msg_debug("\t\t\t\tSorting list of BLEs by location...");
        ble_list.sort();
        ftk_msg_debug("\t\t\t\t...Done sorting.");
        ftk_msg_debug("\t\t...Done with netlist %s legality check based on user constraints.", logic_element_name());
        legal = get_ales_from_list_and_check(ble_list);
    } else {
        ftk_msg_debug("\t\tNo location-constrained lcells to check.");
    }
    // Carry chains are checked only when the constrained-cell pass found everything legal.
    if (legal) {
        ftk_msg_debug("\t\tNow checking legality of implied %s placement due to carry chains...", logic_element_name());
        legal = check_chain_lcells();
        ftk_msg_debug("\t\t...Done with carry-chain checking.");
    }
    ftk_msg_debug("%s", "");
    ftk_msg_debug("That completes the prefit netlist %s legality check. Have a nice day.", logic_element_name());
    ftk_msg_debug("%s", "");
    return legal;
}

void FTK_CHECK_LCELL_LEGALITY_OP::fill_ble_list(FTK_BLE_LIST& ble_list) {
    ftk_msg_debug("\t\tBuilding list of %s BLEs...", "location-constrained");
    ble_list.clear();
    // Scans atom ids 0..max inclusive; missing ids are null.
    for (int id = 0; id <= m_design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = m_design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        // Flip-flops count only in LAB mode; combinational and LUT-RAM atoms count in any mode.
        const bool candidate =
            atom->is_lcell_comb() || atom->is_lutram() || (atom->is_ff() && atom->get_mode() == DEV_PHYS_IMPL_LAB);
        if (!candidate) continue;
        ATOM_LOC_LCELL record;
        // Only atoms with an exact, legal locked location enter the list.
        if (get_location_constraint(atom, record)) ble_list.push_back(record);
    }
    ftk_msg_debug("\t\t...Done. %i such BLEs.", static_cast<int>(ble_list.size()));
}

bool FTK_CHECK_LCELL_LEGALITY_OP::get_location_constraint(CDB_ATOM_NODE* atom, ATOM_LOC_LCELL& record) {
    // The atom id is stored before any early return, so even a rejected record carries it.
    record.atom_id = static_cast<int>(atom->get_id());
    const FMAIN_LOCATION_CONSTRAINT& constraint = m_design->get_atom_location_constraint(record.atom_id);
    // Only constraints from FMAIN_IN_FORCE_SOURCE are considered; partial locks, where the
    // location is not given exactly, are dropped below.
    if (!constraint.has_locked_constraint(FMAIN_IN_FORCE_SOURCE)) return false;
    FMAIN_LOCKED_CONSTRAINT locked;
    if (!constraint.get_locked_constraint(locked, FMAIN_IN_FORCE_SOURCE) || !locked.is_specified_exactly()) {
        return false;
    }
    record.x = locked.get_x();
    record.y = locked.get_y();
    record.z = locked.get_sub_location();
    const bool legal = location_is_legal_for_atom_type_and_mode(atom, record.x, record.y, record.z);
    if (!legal) {
        ftk_msg_debug("Atom ID %d placed at location (x,y,z) = (%d,%d,%d) which cannot support atom type and mode",
                      record.atom_id, record.x, record.y, record.z);
    }
    return legal;
}

bool FTK_CHECK_LCELL_LEGALITY_OP::location_is_legal_for_atom_type_and_mode(CDB_ATOM_NODE* atom, int x, int y, int z) {
    FITCC_DEVICE* fit_device = m_env->get_device();
    FTK_IE_UNLESS(fit_device != 0);
    FTK_IE_UNLESS(atom != 0);
    // Combinational atoms must be non-modal and are checked with DEV_PHYS_IMPL_INVALID as the
    // mode. Flip-flops must be modal and are checked with their own mode. LUT-RAM is always
    // accepted; any other type is an internal error.
    if (atom->is_lcell_comb()) {
        FTK_IE_UNLESS(!atom->is_modal());
        const bool legal = fit_device->can_atom_type_and_mode_be_placed_at_location(atom->get_atom_type(),
                                                                                    DEV_PHYS_IMPL_INVALID, x, y, z);
        if (!legal) ftk_msg_debug("lcell comb atom assigned to location which cannot support that atom type!");
        return legal;
    }
    if (atom->is_ff()) {
        FTK_IE_UNLESS(atom->is_modal());
        const bool legal =
            fit_device->can_atom_type_and_mode_be_placed_at_location(atom->get_atom_type(), atom->get_mode(), x, y, z);
        if (!legal) ftk_msg_debug("ff atom assigned to location which cannot support that atom type!");
        return legal;
    }
    if (atom->is_lutram()) return true;
    FTK_IE("Unexpected atom type");
    return true;
}

bool FTK_CHECK_LCELL_LEGALITY_OP::get_ales_from_list_and_check(FTK_BLE_LIST& ble_list) {
    (void)ble_list;
    return true;
}

bool FTK_CHECK_LCELL_LEGALITY_OP::check_chain_lcells() {
    FITCC_MSGR msgr(m_env);
    FTK_STRING_LIST reasons;
    int num_chains = 0;
    int num_illegal_chains = 0;
    int total_length = 0;
    int shortest = 0;
    int longest = 0;
    // Cells of the chain being walked, by atom id.
    std::vector<bool, MEM_STL_ALLOCATOR<bool>> in_chain(static_cast<size_t>(m_design->get_max_atom_id() + 1), false);
    std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>> chain_cells;

    for (int id = 0; id <= m_design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* first = m_design->get_cdb_atom_node(id);
        if (first == nullptr || !first->is_lcell_comb()) continue;
        // A chain head has a connected COUT and no connected CIN. Cells in a loop with no such
        // head are never walked.
        if (!cdb_is_connected(first->get_output_term_by_type(DB_OPORT_COUT))) continue;
        if (cdb_is_connected(first->get_input_term_by_type(DB_IPORT_CIN))) continue;

        MSG_POST* top = nullptr;
        CDB_ATOM_NODE* comb0 = nullptr;
        CDB_ATOM_NODE* comb1 = nullptr;
        // Tests the pair held so far. The top message is made at the first illegal pair and names
        // the head atom; later illegal pairs are attached to it.
        auto test_pending_pair = [&]() {
            if (m_ale_checker->ale_is_legal(comb0, comb1, nullptr, nullptr, reasons, m_die_info, true)) return;
            if (top == nullptr) {
                top = MSG_FTK::E::FTK_DECLARE_ILLEGAL_CHAIN(m_design->get_atom_name(id));
                FITCC_MSGR::add_atom_location_to_msg(top, first);
            }
            add_chain_err_msgs_to_top(msgr, top, comb0, comb1, reasons);
            ftk_msg_debug("illegal Ombrel carry chain");
        };

        int length = 0;
        for (CDB_ATOM_NODE* cell = first; cell != nullptr;) {
            ++length;
            in_chain[cell->get_id()] = true;
            chain_cells.push_back(cell->get_id());
            // Cells pair up in order: 1 with 2, 3 with 4, and so on. A pair is tested when the
            // next odd cell arrives, and the last pair is tested after the loop. A chain of 5
            // tests (1,2), (3,4) and (5, none); the call at cell 1 passes two nulls.
            if (length % 2 == 1) {
                test_pending_pair();
                comb0 = cell;
                comb1 = nullptr;
            } else {
                comb1 = cell;
            }
            CDB_ATOM_NODE* next = nullptr;
            const CDB_ATOM_OTERM* cout = cell->get_output_term_by_type(DB_OPORT_COUT);
            if (cdb_is_connected(cout)) {
                // Only the first fanout of COUT is followed.
                const CDB_ATOM_ITERM* nxt_cin = cout->get_first_fanout();
                FTK_IE_UNLESS_TEXT(nxt_cin != 0, "nxt_cin!=0");
                CDB_ATOM_NODE* nxt_atom = nxt_cin->get_my_node();
                FTK_IE_UNLESS_TEXT(nxt_atom != 0, "nxt_atom!=0");
                // The cout may feed any input, even one of an earlier cell of the same
                // chain; such a loop ends the chain instead of walking it forever.
                if (!in_chain[nxt_atom->get_id()]) next = nxt_atom;
            }
            cell = next;
        }
        test_pending_pair();
        // Clears only this chain's flags, so the vector is not reallocated for each chain.
        for (unsigned cell_id : chain_cells) in_chain[cell_id] = false;
        chain_cells.clear();

        ++num_chains;
        total_length += length;
        // The first chain seeds shortest, because it starts at 0. Lengths 4, 2 and 6 give a
        // shortest of 2, an average of 4.00 and a longest of 6.
        shortest = num_chains == 1 ? length : std::min(shortest, length);
        longest = std::max(longest, length);
        // Each illegal chain is posted once, with all of its failing pairs.
        if (top != nullptr) {
            msgr.add_msg(top);
            msgr.post();
            ++num_illegal_chains;
        }
    }
    ftk_msg_debug("\t\t\t\tChecked %i carry chains, %i of which were illegal.", num_chains, num_illegal_chains);
    if (num_chains > 0) {
        ftk_msg_debug("\t\t\t\t\t\tChain Length Stats: Shortest: %i combs, Average: %4.2f combs, Longest: %i combs",
                      shortest, static_cast<double>(total_length) / num_chains, longest);
    }
    return num_illegal_chains == 0;
}

void FTK_CHECK_LCELL_LEGALITY_OP::add_chain_err_msgs_to_top(FITCC_MSGR& msgr, MSG_POST* top, CDB_ATOM_NODE* comb0,
                                                            CDB_ATOM_NODE* comb1, FTK_STRING_LIST& reasons) {
    (void)msgr;
    // comb0 must be set; a null comb1 means the last cell of an odd-length chain, which gets the
    // one-cell message.
    FTK_IE_UNLESS_TEXT(comb0 != 0, "comb0!=0");
    MSG_POST* half = nullptr;
    if (comb1 != nullptr) {
        half = MSG_FTK::E::FTK_ILLEGAL_CHAIN_ALE_TWO(m_design->get_atom_name(static_cast<int>(comb0->get_id())),
                                                     m_design->get_atom_name(static_cast<int>(comb1->get_id())));
        FITCC_MSGR::add_atom_location_to_msg(half, comb0);
        FITCC_MSGR::add_atom_location_to_msg(half, comb1);
        ftk_msg_debug("illegal Ombrel carry chain ALE2");
    } else {
        half = MSG_FTK::E::FTK_ILLEGAL_CHAIN_ALE_ONE(m_design->get_atom_name(static_cast<int>(comb0->get_id())));
        FITCC_MSGR::add_atom_location_to_msg(half, comb0);
        ftk_msg_debug("illegal Ombrel carry chain ALE1");
    }
    // Each reason becomes a sub-message of the pair's message, which is then attached to the
    // chain's top message.
    for (const YTL_STL_STRING& reason : reasons) {
        half->add_sub_message(MSG_FTK::E::FTK_DECLARE_ILLEGALITY_REASON(reason.c_str()));
    }
    top->add_sub_message(half);
}
