/*
 * Checks the user's location constraints on DSP (MAC) atoms, for the phase named when the object
 * is constructed. work runs the stages in order and stops at the first stage that fails. The
 * stages are an optional count of MAC atoms against the device's DSP blocks, a search for two
 * atoms exactly locked to the same DSP block, and a walk of every DSP chain from its head that
 * checks each member's lock against a row that moves down one step per member. Errors are posted
 * as messages, and internal-error checks guard the device and place data each stage reads.
 */
#include "fitter/ftk/logic/ftk_mac_location_check.h"

#include <algorithm>
#include <set>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "h/ytl_hash_lite_sys.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_mac_unified_util.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_constraint_reuse_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

// Input k of a DSP chain is fed by output k of the previous atom.
const DB_INPUT_PORT_TYPE input_chain_type[] = {static_cast<DB_INPUT_PORT_TYPE>(2), static_cast<DB_INPUT_PORT_TYPE>(241),
                                               static_cast<DB_INPUT_PORT_TYPE>(540)};
// Index-paired with input_chain_type. is_dsp_chain_head requires each pair to have the same bus
// width.
const DB_OUTPUT_PORT_TYPE output_chain_type[] = {
    static_cast<DB_OUTPUT_PORT_TYPE>(0), static_cast<DB_OUTPUT_PORT_TYPE>(222), static_cast<DB_OUTPUT_PORT_TYPE>(799)};
const int FTK_NUM_CHAIN_TYPES = 3;

// Equal to the third entries of the chain port arrays. Only bit 0 is used, when finding the next
// atom of a complex chain.
const DB_INPUT_PORT_TYPE FTK_MAC_COMPLEX_CHAIN_IPORT = static_cast<DB_INPUT_PORT_TYPE>(540);
const DB_OUTPUT_PORT_TYPE FTK_MAC_COMPLEX_CHAIN_OPORT = static_cast<DB_OUTPUT_PORT_TYPE>(799);

using FTK_MAC_BLOCK_MAP = YTL_HASH_LITE<unsigned, const CDB_ATOM_NODE*>;
using FTK_ATOM_ID_SET = std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned>>;

// Returns an empty string for an unnamed atom; the result is used only in debug text.
std::string ftk_mac_check_short_name(const CDB_ATOM_NODE* atom) {
    return atom->get_name() != nullptr ? atom->get_name()->get_short_hpath() : std::string();
}

// Returns null if any of the device, die info, DYGR die or place info is missing. Callers treat
// null as an internal error.
DYGR_PLACE_INFO* ftk_mac_place_info() {
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr || device->get_die_info() == nullptr) return nullptr;
    DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    return die != nullptr ? die->get_place_info() : nullptr;
}

}  // namespace

// The fake count comes from the ftk_fake_mac_device_count setting; the default of -1 means no
// override.
FTK_MAC_LOCATION_CHECK::FTK_MAC_LOCATION_CHECK(FITCC_ENV* env, const char* phase_name)
    : m_env(env),
      m_phase_name(phase_name != nullptr ? phase_name : ""),
      m_fake_device_count(cfg_get_int_value("ftk_fake_mac_device_count", -1)) {}

// Only resets the fields. The environment is not owned and is not released.
FTK_MAC_LOCATION_CHECK::~FTK_MAC_LOCATION_CHECK() {
    m_env = nullptr;
    m_fake_device_count = -1;
    m_phase_name.clear();
}

bool FTK_MAC_LOCATION_CHECK::work(bool check_block_count) {
    ftk_msg_debug("START Location Check: %s", m_phase_name.c_str());
    if (check_block_count && !check_mac_block_usage()) return false;
    const FITCC_CONSTRAINT_REUSE_MANAGER* reuse = m_env->get_constraint_reuse_manager();
    // The overlap check is skipped only when a reuse manager exists, supports the incremental
    // prefitter and holds reuse data.
    const bool reuses_constraints =
        reuse != nullptr && reuse->supports_incremental_prefitter() && reuse->has_constraint_reuse_data();
    if (!reuses_constraints && !check_for_constraint_overlap()) return false;
    // The chain check runs whenever the earlier stages pass.
    return check_chain_location_constraint_legality();
}

bool FTK_MAC_LOCATION_CHECK::check_mac_block_usage() const {
    const CDB_ATOM_NETLIST* netlist = m_env->get_design()->get_atom_netlist();
    int used = 0;
    // Every MAC atom in the netlist counts as one block, whatever its mode.
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        if ((*it)->is_mac()) ++used;
    }

    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_BASIC_INFO* dev_info = device != nullptr ? device->get_basic_info() : nullptr;
    FTK_IE_UNLESS_TEXT(dev_info != nullptr, "dev_info != 0");
    int available = 0;
    const DEV_ELEMENT_DESC* dsp = dev_info->get_element_by_enum(DEV_ELEMENT_DSP);
    // A missing DSP element or block count leaves 0 available, and a negative count is clamped to
    // 0.
    if (dsp != nullptr && dsp->is_valid_int_enum(DEV_ELEMENT_DESC_INT_NUM_BLOCKS)) {
        available = std::max(0, dsp->get_int_data(DEV_ELEMENT_DESC_INT_NUM_BLOCKS));
    }
    if (m_fake_device_count != -1) {
        ftk_msg_debug("Fake device count INI is enabled so changing MAC device count from %d to %d", available,
                      m_fake_device_count);
        available = m_fake_device_count;
    }
    ftk_msg_debug("Using %d MAC blocks out of %d available", used, available);

    // Unsigned, so that a negative fake count lets every design through.
    if (static_cast<unsigned>(available) >= static_cast<unsigned>(used)) return true;
    // For example, 10 MAC atoms against 8 blocks reach here and post the error.
    ftk_msg_debug("Error: design uses too many MAC blocks: %d of %d", used, available);
    FITCC_MSGR msgr(m_env);
    msgr.add_msg(MSG_FTK::E::FTK_MAC_TOO_MANY_MAC_BLOCKS(used, available));
    msgr.post();
    return false;
}

bool FTK_MAC_LOCATION_CHECK::check_for_constraint_overlap() const {
    // Maps a DSP block's global id to the MAC atom already found locked there.
    FTK_MAC_BLOCK_MAP blocks(48);
    const DYGR_PLACE_INFO* place_info = ftk_mac_place_info();
    FTK_IE_UNLESS_TEXT(place_info != nullptr, "place_info != 0");

    const FITCC_DESIGN* design = m_env->get_design();
    const CDB_ATOM_NETLIST* netlist = design->get_atom_netlist();
    bool ok = true;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* atom = *it;
        if (!atom->is_mac()) continue;
        int x = -1;
        int y = -1;
        get_x_y_locked_constraint_of_mac(atom, x, y, nullptr);
        // MACs without an exact x and y lock cannot collide and are skipped.
        if (x == -1 || y == -1) continue;
        const unsigned gid = static_cast<unsigned>(place_info->get_global_id(DEV_ELEMENT_DSP, x, y, 0));
        auto found = blocks.find(gid);
        // Each collision is reported and the scan continues, so every overlap in the design is
        // reported before false is returned.
        if (found != blocks.end()) {
            print_illegal_mac_overlap(atom, found.value(),
                                      design->get_atom_location_constraint(static_cast<int>(atom->get_id())));
            ok = false;
        }
        blocks.insert(gid, atom);
    }
    return ok;
}

void FTK_MAC_LOCATION_CHECK::print_illegal_mac_overlap(const CDB_ATOM_NODE* atom_node1, const CDB_ATOM_NODE* atom_node2,
                                                       const FMAIN_LOCATION_CONSTRAINT& constraint) const {
    FTK_IE_UNLESS_TEXT(atom_node1 != nullptr && atom_node2 != nullptr, "atom_node1 != 0 && atom_node2 != 0");
    ftk_msg_debug("Error: found two MAC blocks are locked to same location: %s and %s",
                  ftk_mac_check_short_name(atom_node1).c_str(), ftk_mac_check_short_name(atom_node2).c_str());
    // The location shown is the current atom's constraint, and the type name is the current atom's
    // type.
    const std::string location = constraint.get_descriptive_location_string();
    MSG_FTK::E::FTK_MAC_DUPLICATE_CONSTRAINTS(
        atom_node1->get_string_hpath(), atom_node2->get_string_hpath(),
        WYS_INFO::get_wysiwyg_string_name(atom_node1->get_wysiwyg_type(), m_env->get_internal_family_code()),
        location.c_str())
        ->post();
}

// An atom with no chain input driven by a MAC, and at least one chain output feeding a MAC, is a
// head. A MAC with no chain links in either direction is not a head.
bool FTK_MAC_LOCATION_CHECK::is_dsp_chain_head(const CDB_ATOM_NODE* atom_node) const {
    const CDB_WYSIWYG_TYPE type = atom_node->get_wysiwyg_type();
    for (int ichain_type = 0; ichain_type < FTK_NUM_CHAIN_TYPES; ++ichain_type) {
        const unsigned short chain_bus_size =
            WYS_INFO::get_input_port_map_value(type, input_chain_type[ichain_type], 0).size;
        // Each chain type's input and output buses must have the same width on this atom type.
        FTK_IE_UNLESS_TEXT(
            chain_bus_size == WYS_INFO::get_output_port_map_value(type, output_chain_type[ichain_type], 0).size,
            "chain_bus_size == WYS_INFO::get_output_port_map_value( atom_node->get_wysiwyg_type(), "
            "output_chain_type[ichain_type]).size");
        for (unsigned short bit = 0; bit < chain_bus_size; ++bit) {
            const CDB_ATOM_ITERM* iterm = atom_node->get_input_term_by_type(input_chain_type[ichain_type], bit);
            // Only the driving node is tested, so a chain input fed by non-MAC logic does not
            // disqualify a head.
            if (cdb_is_connected(iterm) && iterm->get_source()->get_my_node()->is_mac()) return false;
        }
    }
    for (int ichain_type = 0; ichain_type < FTK_NUM_CHAIN_TYPES; ++ichain_type) {
        const unsigned short chain_bus_size =
            WYS_INFO::get_output_port_map_value(type, output_chain_type[ichain_type], 0).size;
        for (unsigned short bit = 0; bit < chain_bus_size; ++bit) {
            const CDB_ATOM_OTERM* oterm = atom_node->get_output_term_by_type(output_chain_type[ichain_type], bit);
            if (cdb_is_connected(oterm) && oterm->get_first_fanout()->get_my_node()->is_mac()) return true;
        }
    }
    return false;
}

CDB_ATOM_NODE* FTK_MAC_LOCATION_CHECK::get_next_atom_in_dsp_chain(const CDB_ATOM_NODE* atom_node) const {
    // Chained-mode atoms first try the sibling found through the shared complex-chain net. If none
    // is found, the code falls back to the plain chain outputs.
    if (CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_TORVIK).get_basic_mode(atom_node) == CUT_MAC_BASIC_MODE_CHAINED) {
        if (CDB_ATOM_NODE* next = get_next_atom_in_complex_chain_mode(atom_node)) return next;
    }
    const CDB_WYSIWYG_TYPE type = atom_node->get_wysiwyg_type();
    for (DB_OUTPUT_PORT_TYPE chain_port : output_chain_type) {
        const unsigned short width = WYS_INFO::get_output_port_map_value(type, chain_port, 0).size;
        for (unsigned short bit = 0; bit < width; ++bit) {
            const CDB_ATOM_OTERM* chain_oterm = atom_node->get_output_term_by_type(chain_port, bit);
            if (!cdb_is_connected(chain_oterm)) continue;
            // A connected chain output must have exactly one fanout, and that fanout is the next
            // atom if it is a MAC.
            FTK_IE_UNLESS(chain_oterm->get_number_of_fanout() == 1);
            CDB_ATOM_NODE* fanout_node = chain_oterm->get_first_fanout()->get_my_node();
            if (fanout_node != nullptr && fanout_node->is_mac()) return fanout_node;
        }
    }
    return nullptr;
}

CDB_ATOM_NODE* FTK_MAC_LOCATION_CHECK::get_next_atom_in_complex_chain_mode(const CDB_ATOM_NODE* atom_node) const {
    const CUT_MAC_UNIFIED_UTIL mac_util(DEV_FAMILY_TORVIK);
    const int sub_location = mac_util.get_mode_sub_location(atom_node);
    const CDB_ATOM_ITERM* chain_iterm = atom_node->get_input_term_by_type(FTK_MAC_COMPLEX_CHAIN_IPORT, 0);
    // The shared net is the net driving chain input bit 0 when the atom has that input, and
    // otherwise the atom's own complex-chain output bit 0.
    const CDB_ATOM_OTERM* shared = chain_iterm != nullptr
                                       ? chain_iterm->get_source()
                                       : atom_node->get_output_term_by_type(FTK_MAC_COMPLEX_CHAIN_OPORT, 0);
    // With one fanout or fewer there is no sibling to step to.
    if (shared == nullptr || shared->get_number_of_fanout() <= 1) return nullptr;
    for (const CDB_ATOM_ITERM* fanout = shared->get_first_fanout(); fanout != nullptr;
         fanout = fanout->get_next_fanout()) {
        CDB_ATOM_NODE* fanout_node = fanout->get_my_node();
        FTK_IE_UNLESS(fanout_node);
        // The next atom is the fanout whose mode sub-location is one higher; an atom at
        // sub-location 1 looks for 2.
        if (mac_util.get_mode_sub_location(fanout_node) == sub_location + 1) return fanout_node;
    }
    return nullptr;
}

// x and y are set to -1 first, so any failure leaves both at -1. atom_id is written only when an
// exact lock from assignment checking exists.
void FTK_MAC_LOCATION_CHECK::get_x_y_locked_constraint_of_mac(const CDB_ATOM_NODE* atom_node, int& x, int& y,
                                                              int* atom_id) const {
    FTK_IE_UNLESS_TEXT(atom_node != nullptr, "atom_node != 0");
    x = -1;
    y = -1;
    const int id = static_cast<int>(atom_node->get_id());
    FMAIN_LOCKED_CONSTRAINT locked;
    if (!m_env->get_design()->get_atom_location_constraint(id).get_locked_constraint(
            locked, CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING) ||
        !locked.is_specified_exactly()) {
        return;
    }
    x = locked.get_x();
    y = locked.get_y();
    if (atom_id != nullptr) *atom_id = id;
}

bool FTK_MAC_LOCATION_CHECK::check_chain_location_constraint_legality() const {
    const DYGR_PLACE_INFO* place_info = ftk_mac_place_info();
    FTK_IE_UNLESS_TEXT(place_info != nullptr, "place_info != 0");
    const int ny = place_info->get_ny();
    const CDB_ATOM_NETLIST* netlist = m_env->get_design()->get_atom_netlist();

    bool ok = true;
    int num_chains = 0;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* head = *it;
        if (!head->is_mac() || !is_dsp_chain_head(head)) continue;
        ++num_chains;

        int anchor_x = -1;
        int anchor_y = -1;
        int reported_id = -1;
        // The head's exact lock, if any, becomes the anchor, and reported_id starts at the head's
        // id.
        get_x_y_locked_constraint_of_mac(head, anchor_x, anchor_y, &reported_id);

        // A ring behind the head would otherwise be walked for ever.
        FTK_ATOM_ID_SET visited;
        visited.insert(head->get_id());
        int k = 0;
        // The loop stops when the chain ends or revisits an atom already in the set.
        for (const CDB_ATOM_NODE* atom = get_next_atom_in_dsp_chain(head);
             atom != nullptr && visited.insert(atom->get_id()).second; atom = get_next_atom_in_dsp_chain(atom)) {
            ++k;
            int xk = -1;
            int yk = -1;
            // reported_id ends up as the latest chain atom, head included, found with an exact
            // lock.
            get_x_y_locked_constraint_of_mac(atom, xk, yk, &reported_id);

            bool illegal = false;
            // A locked member whose row plus its distance k from the head reaches ny - 1 is
            // illegal. With ny 10, k 3 and yk 6, the sum is 9, which is illegal.
            if (yk != -1 && yk + k >= ny - 1) {
                illegal = true;
            } else if (anchor_y == -1) {
                anchor_x = xk;
                anchor_y = yk;
                continue;
            } else {
                // The expected row drops by one per member. A member is flagged when it is locked
                // and both its x and y differ from the anchor, or when the expected row leaves the
                // range 1 to ny - 2. With a head at row 8, the seventh unlocked member reaches row
                // 1 and the eighth reaches row 0, which is illegal.
                --anchor_y;
                illegal =
                    (xk != -1 && yk != -1 && xk != anchor_x && yk != anchor_y) || anchor_y <= 0 || anchor_y >= ny - 1;
            }
            if (illegal) {
                print_illegal_chain_message(reported_id);
                ok = false;
                // Only the first violation of a chain is reported, but the remaining chains are
                // still checked.
                break;
            }
        }
    }
    ftk_msg_debug("Number of dsp chains checked: %d", num_chains);
    return ok;
}

void FTK_MAC_LOCATION_CHECK::print_illegal_chain_message(int atom_node_id) const {
    // The id must name a locked atom, since the message quotes its locked location.
    FTK_IE_UNLESS(atom_node_id != -1);
    const FITCC_DESIGN* design = m_env->get_design();
    const CDB_ATOM_NODE* atom_node = design->get_cdb_atom_node(atom_node_id);
    FTK_IE_UNLESS_TEXT(atom_node != nullptr, "atom_node != 0");
    const FMAIN_LOCATION_CONSTRAINT& locked_loc = design->get_atom_location_constraint(atom_node_id);
    FTK_IE_UNLESS(locked_loc.has_locked_constraint(CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING));
    ftk_msg_debug("Error: found an illegal chain constraint on atom %s", ftk_mac_check_short_name(atom_node).c_str());
    const std::string location = locked_loc.get_descriptive_location_string();
    MSG_FTK::E::FTK_MAC_RELATIVE_ILLEGAL(
        atom_node->get_string_hpath(),
        WYS_INFO::get_wysiwyg_string_name(atom_node->get_wysiwyg_type(), m_env->get_internal_family_code()),
        location.c_str())
        ->post();
}
