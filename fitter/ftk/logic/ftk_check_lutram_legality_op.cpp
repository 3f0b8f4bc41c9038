/*
 * Checks the post-fit contents of memory LABs and reports each violation as an internal error.
 * check collects every placed LUT-RAM, combinational cell and LAB-mode register with its (x, y, z)
 * and sorts the records by position. get_ales_from_list_and_check cuts the list into one run per
 * (x, y) and passes only runs holding a LUT-RAM to check_mlab. check_mlab splits a run into ALMs
 * of six sub-locations, checks each ALM with check_ale and each LUT-RAM against the previous one
 * with check_lutram_pair. The clock and enable slots in the m_secondary_* arrays are shared state,
 * reset at construction and for every MLAB.
 */
#include "fitter/ftk/logic/ftk_check_lutram_legality_op.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"

namespace {

// Sub-locations of an MLAB: six per ALM, a LUT, two registers, the upper LUT
// and two positions without a slot.
constexpr int s_alm_sub_locations = 6;
constexpr int s_comb0_position = 0;
constexpr int s_ff0_position = 1;
constexpr int s_ff1_position = 2;
constexpr int s_comb1_position = 3;
// ALMs 0 to 4 share one byte enable, 5 to 9 the other.
constexpr int s_last_alm_of_lower_half = 4;
constexpr int s_max_shared_alm_addr_width = 5;
// Marks a free slot. It differs from the -1 that secondary_source gives an unused or constant
// input, so such an input still claims a slot and later ones can match it.
constexpr int s_free_secondary = -2;

// Single-bit inputs that successive LUT-RAM cells of one MLAB must share, in
// check order.
constexpr DB_INPUT_PORT_TYPE s_shared_control_ports[] = {DB_IPORT_CLK0, DB_IPORT_CLK1, DB_IPORT_ENA0, DB_IPORT_ENA1,
                                                         DB_IPORT_ENA2};

int lutram_addr_width(const CDB_ATOM_NODE* atom) { return cut_cga_get_int_data(atom, CGA_INT_LUTRAM_ADDRESS_WIDTH, 0); }

// The (atom id, inversion) of what drives a terminal; (-1, false) when unused.
void secondary_source(const CDB_ATOM_ITERM* iterm, int& id, bool& inverted) {
    id = -1;
    inverted = false;
    if (!cdb_is_connected(iterm)) return;
    inverted = iterm->is_inverted();
    // A tie to a constant has no source, so it keeps id -1 and only its inversion is recorded.
    if (iterm->get_source() != nullptr) id = static_cast<int>(iterm->get_source()->get_my_node()->get_id());
}

}  // namespace

FTK_CHECK_LUTRAM_LEGALITY_OP::FTK_CHECK_LUTRAM_LEGALITY_OP(FITCC_ENV* env)
    : m_env(env), m_design(nullptr), m_die_info(nullptr) {
    // Runs before the null checks, so the slot arrays are defined even when construction stops
    // early.
    reset_secondary();
    FTK_IE_UNLESS_TEXT(m_env != 0, "m_env!=0");
    // Without an environment, m_design stays null and check returns at once.
    if (m_env == nullptr) return;
    m_design = m_env->get_design();
    FTK_IE_UNLESS_TEXT(m_design != 0, "m_design!=0");
    // The die info comes from the current device, not from the environment.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    m_die_info = device != nullptr ? device->get_die_info() : nullptr;
    FTK_IE_UNLESS_TEXT(m_die_info != 0, "m_die_info!=0");
}

FTK_CHECK_LUTRAM_LEGALITY_OP::~FTK_CHECK_LUTRAM_LEGALITY_OP() = default;

void FTK_CHECK_LUTRAM_LEGALITY_OP::reset_secondary() {
    for (int i = 0; i < s_num_secondary_clks; ++i) {
        m_secondary_clk_ids[i] = s_free_secondary;
        m_secondary_clk_inverted[i] = false;
    }
    for (int i = 0; i < s_num_secondary_enas; ++i) {
        m_secondary_ena_ids[i] = s_free_secondary;
        m_secondary_ena_inverted[i] = false;
    }
}

bool FTK_CHECK_LUTRAM_LEGALITY_OP::check() {
    ftk_msg_debug("Checking netlist LUTRAM legality postfit...");
    FTK_IE_UNLESS_TEXT(m_design != 0, "m_design!=0");
    if (m_design == nullptr) return true;

    FTK_LUTRAM_BLE_LIST list;
    fill_ble_list(list);
    if (!list.empty()) {
        ftk_msg_debug("\t\tSorting list of BLEs by location...");
        list.sort();  // stable: records of one position keep their order
        ftk_msg_debug("\t\t...Done sorting.");
        // Its findings surface only as internal errors; check returns true either way.
        get_ales_from_list_and_check(list);
    }
    ftk_msg_debug("Done with postfit netlist LUTRAM legality check.");
    return true;
}

void FTK_CHECK_LUTRAM_LEGALITY_OP::fill_ble_list(FTK_LUTRAM_BLE_LIST& list) {
    ftk_msg_debug("\t\tBuilding list of %s BLEs...", "placed");
    list.clear();
    for (int id = 0; id <= m_design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = m_design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        // Registers count only in LAB mode; LUT registers and other modes are left out of the
        // check.
        const bool qualifies =
            atom->is_lutram() || atom->is_lcell_comb() || (atom->is_ff() && atom->get_mode() == DEV_PHYS_IMPL_LAB);
        if (!qualifies) continue;
        ATOM_LOC_LUTRAM location;
        // Every qualifying atom is expected at a legal placed location; get_location_constraint
        // raises an internal error otherwise, and the atom is left out.
        if (get_location_constraint(atom, location)) list.push_back(location);
    }
    ftk_msg_debug("\t\t...Done. %i such BLEs.", static_cast<int>(list.size()));
}

// Reads the atom's placed location index, not a user constraint; z is the coordinate the device
// names as its sub-location index.
bool FTK_CHECK_LUTRAM_LEGALITY_OP::get_location_constraint(CDB_ATOM_NODE* atom, ATOM_LOC_LUTRAM& location) {
    const DEV_GLOBAL_ID gid = atom->get_location_index();
    FTK_IE_UNLESS_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "gid!=DEV_ILLEGAL_GLOBAL_ID");
    DEV_LOCATION dev_location;
    if (gid == DEV_ILLEGAL_GLOBAL_ID || !m_die_info->get_location(gid, dev_location)) return false;
    location.x = dev_location[DEV_LOCATION_X];
    location.y = dev_location[DEV_LOCATION_Y];
    location.z = dev_location[m_env->get_device()->get_sub_location_index()];
    location.atom_id = static_cast<int>(atom->get_id());

    if (location_is_legal_for_atom_type_and_mode(atom, location.x, location.y, location.z)) return true;
    ftk_msg_debug("Atom ID %d placed at location (x,y,z) = (%d,%d,%d) which cannot support atom type and mode",
                  location.atom_id, location.x, location.y, location.z);
    FTK_IE("result");
    return false;
}

// Combinational cells are queried with mode 0 and must be non-modal. Registers must be modal and
// are queried with their own mode. LUT-RAM uses mode 0 and reports its atom id. Any other atom
// type is an internal error but counts as legal.
bool FTK_CHECK_LUTRAM_LEGALITY_OP::location_is_legal_for_atom_type_and_mode(CDB_ATOM_NODE* atom, int x, int y, int z) {
    const FITCC_DEVICE* fit_device = m_env->get_device();
    FTK_IE_UNLESS(fit_device != 0);
    FTK_IE_UNLESS(atom != 0);
    if (fit_device == nullptr || atom == nullptr) return false;

    DEV_PHYS_IMPL_ENUM mode = static_cast<DEV_PHYS_IMPL_ENUM>(0);
    const char* failure = nullptr;
    if (atom->is_lcell_comb()) {
        FTK_IE_UNLESS(!atom->is_modal());
        failure = "lcell comb atom assigned to location which cannot support that atom type!";
    } else if (atom->is_ff()) {
        FTK_IE_UNLESS(atom->is_modal());
        mode = atom->get_mode();
        failure = "ff atom assigned to location which cannot support that atom type!";
    } else if (atom->is_lutram()) {
        if (fit_device->can_atom_type_and_mode_be_placed_at_location(atom->get_atom_type(), mode, x, y, z)) return true;
        ftk_msg_debug("LUTRAM atom %d assigned to location which cannot support that atom type!",
                      static_cast<int>(atom->get_id()));
        return false;
    } else {
        FTK_IE("Unexpected atom type");
        return true;
    }
    if (fit_device->can_atom_type_and_mode_be_placed_at_location(atom->get_atom_type(), mode, x, y, z)) return true;
    ftk_msg_debug("%s", failure);
    return false;
}

void FTK_CHECK_LUTRAM_LEGALITY_OP::get_ales_from_list_and_check(FTK_LUTRAM_BLE_LIST& list) {
    ftk_msg_debug("\t\t\t\tChecking LUTRAM legality...");
    int x = -1;
    int y = -1;
    FTK_LUTRAM_BLE_LIST group;
    bool has_lutram = false;
    int num_mlabs = 0;
    // Captures x, y and group by reference, so it must run before they are overwritten for the
    // next run; a run without LUT-RAM is skipped and not counted.
    auto finish_group = [&]() {
        if (!has_lutram) return;
        ftk_msg_debug("Legality checking MLAB %d, %d", x, y);
        check_mlab(group);
        ++num_mlabs;
    };
    for (const ATOM_LOC_LUTRAM& record : list) {
        // The list is sorted, so every (x, y) forms one contiguous run. Example: (1,2,0) comb,
        // (1,2,6) LUT-RAM and (3,4,1) register give two runs; only (1,2) is checked and the count
        // is 1.
        if (record.x != x || record.y != y) {
            finish_group();
            group.clear();
            x = record.x;
            y = record.y;
            has_lutram = false;
        }
        const CDB_ATOM_NODE* atom = m_design->get_cdb_atom_node(record.atom_id);
        FTK_IE_UNLESS_TEXT(atom != 0, "atom!=0");
        if (atom != nullptr && atom->is_lutram()) has_lutram = true;
        group.push_back(record);
    }
    // Flushes the last run, which no position change follows.
    finish_group();
    ftk_msg_debug("\t\t\t\t...Done - checked %i MLABs.", num_mlabs);
}

void FTK_CHECK_LUTRAM_LEGALITY_OP::check_mlab(FTK_LUTRAM_BLE_LIST& list) {
    // Clears the slots so that clocks and enables of another MLAB don't occupy this one's slots.
    reset_secondary();
    if (list.empty()) return;

    CDB_ATOM_NODE* previous_lutram = nullptr;
    int previous_base = -1;
    int current_base = -1;
    CDB_ATOM_NODE* comb0 = nullptr;
    CDB_ATOM_NODE* comb1 = nullptr;
    CDB_ATOM_NODE* ff0 = nullptr;
    CDB_ATOM_NODE* ff1 = nullptr;
    int ble_count = 0;

    for (const ATOM_LOC_LUTRAM& record : list) {
        // Rounds z down to its ALM's first sub-location. Example: z = 14 gives base 12, which is
        // ALM 2, and 14 % 6 = 2 is the ff1 position.
        const int base = (record.z / s_alm_sub_locations) * s_alm_sub_locations;
        if (current_base < 0) current_base = base;
        CDB_ATOM_NODE* atom = m_design->get_cdb_atom_node(record.atom_id);
        FTK_IE_UNLESS_TEXT(atom != 0, "atom!=0");
        if (atom == nullptr) continue;

        if (atom->is_lutram()) {
            // Each LUT-RAM is compared only with the one before it. The comparisons test equality,
            // so a run of n LUT-RAMs needs n - 1 of them to tie all together.
            if (previous_lutram != nullptr) {
                check_lutram_pair(previous_lutram, atom, previous_base / s_alm_sub_locations,
                                  base / s_alm_sub_locations);
            }
            previous_lutram = atom;
            previous_base = base;
        } else {
            // Anything else in a LUT-RAM LAB must be a LAB-mode register; check_ale then rejects
            // one found in a register position.
            FTK_IE_UNLESS(atom->is_ff());
            FTK_IE_UNLESS(atom->get_mode() == DEV_PHYS_IMPL_LAB);
        }

        // A new base closes the previous ALM before the current record is stored; current_base was
        // set from the first record, so no empty ALM is flushed.
        if (base != current_base) {
            FTK_IE_UNLESS(ble_count > 0);
            check_ale(comb0, comb1, ff0, ff1);
            comb0 = comb1 = ff0 = ff1 = nullptr;
            ble_count = 0;
        }

        ++ble_count;
        // Sub-locations 4 and 5 have no slot here and are only counted.
        switch (record.z % s_alm_sub_locations) {
            case s_comb0_position:
                // Two records at one position are an internal error.
                FTK_IE_UNLESS_TEXT(comb0 == 0, "comb0==0");
                comb0 = atom;
                break;
            case s_ff0_position:
                FTK_IE_UNLESS_TEXT(ff0 == 0, "ff0==0");
                ff0 = atom;
                break;
            case s_ff1_position:
                FTK_IE_UNLESS_TEXT(ff1 == 0, "ff1==0");
                ff1 = atom;
                break;
            case s_comb1_position:
                FTK_IE_UNLESS_TEXT(comb1 == 0, "comb1==0");
                comb1 = atom;
                break;
            default:
                break;
        }
        current_base = base;
    }
    if (ble_count > 0) check_ale(comb0, comb1, ff0, ff1);
}

// Both register positions must be empty. A LUT-RAM alone in comb0 has no width limit. With a comb1
// LUT-RAM the limit of 5 is read from comb0, and a comb1 LUT-RAM alone is limited by its own
// width. Example: a lone comb0 of width 6 passes, but the same cell beside a comb1 LUT-RAM fails.
void FTK_CHECK_LUTRAM_LEGALITY_OP::check_ale(CDB_ATOM_NODE* comb0, CDB_ATOM_NODE* comb1, CDB_ATOM_NODE* ff0,
                                             CDB_ATOM_NODE* ff1) {
    FTK_IE_UNLESS(ff0 == 0 && ff1 == 0);
    if (comb0 != nullptr) {
        FTK_IE_UNLESS(comb0->is_lutram());
        if (comb1 != nullptr) {
            FTK_IE_UNLESS(comb1->is_lutram());
            const int addr_width = lutram_addr_width(comb0);
            FTK_IE_UNLESS_TEXT(addr_width <= s_max_shared_alm_addr_width, "addr_width <= 5");
        }
        return;
    }
    FTK_IE_UNLESS(ff0 == 0);
    if (comb1 != nullptr) {
        FTK_IE_UNLESS(comb1->is_lutram());
        const int addr_width = lutram_addr_width(comb1);
        FTK_IE_UNLESS_TEXT(addr_width <= s_max_shared_alm_addr_width, "addr_width <= 5");
    }
}

// Both cells must address the same number of bits. Each port A and port B address bit, both clocks
// and all three enables must come from the same source with the same inversion. Only atom1's clock
// and enable are booked into the slots. The byte enable is compared only within one half of the
// MLAB.
void FTK_CHECK_LUTRAM_LEGALITY_OP::check_lutram_pair(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2, int alm1, int alm2) {
    FTK_IE_UNLESS(atom1);
    FTK_IE_UNLESS(atom2);
    if (atom1 == nullptr || atom2 == nullptr) return;

    const int addr_width1 = lutram_addr_width(atom1);
    const int addr_width2 = lutram_addr_width(atom2);
    FTK_IE_UNLESS(addr_width1 == addr_width2);
    // Uses atom1's width even when the widths differ and the check above failed.
    for (unsigned short i = 0; i < static_cast<unsigned short>(addr_width1); ++i) {
        check_iterm_pair(atom1->get_input_term_by_type(DB_IPORT_PORTAADDR, i),
                         atom2->get_input_term_by_type(DB_IPORT_PORTAADDR, i));
        check_iterm_pair(atom1->get_input_term_by_type(DB_IPORT_PORTBADDR, i),
                         atom2->get_input_term_by_type(DB_IPORT_PORTBADDR, i));
    }
    for (DB_INPUT_PORT_TYPE port : s_shared_control_ports) {
        check_iterm_pair(atom1->get_input_term_by_type(port, 0), atom2->get_input_term_by_type(port, 0));
    }
    check_lutram_secondary(atom1);

    // Example: ALMs 3 and 6 lie in different halves, so their byte enables may differ; ALMs 5 and
    // 9 must share one.
    const bool same_half = (alm1 <= s_last_alm_of_lower_half && alm2 <= s_last_alm_of_lower_half) ||
                           (alm1 > s_last_alm_of_lower_half && alm2 > s_last_alm_of_lower_half);
    if (same_half) {
        check_iterm_pair(atom1->get_input_term_by_type(DB_IPORT_BYTEENA, 0),
                         atom2->get_input_term_by_type(DB_IPORT_BYTEENA, 0));
    }
}

void FTK_CHECK_LUTRAM_LEGALITY_OP::check_iterm_pair(CDB_ATOM_ITERM* iterm1, CDB_ATOM_ITERM* iterm2) {
    // A tie to a constant counts as connected: its inversion names the constant.
    const bool connected1 = iterm1 != nullptr && iterm1->is_marked_connected();
    const bool connected2 = iterm2 != nullptr && iterm2->is_marked_connected();
    // Both unused is fine and one used alone is an internal error; otherwise source and inversion
    // must match.
    if (!connected1 && !connected2) return;
    if (!connected1) {
        FTK_IE("cdb_is_connected (iterm1)");
        return;
    }
    if (!connected2) {
        FTK_IE("cdb_is_connected (iterm2)");
        return;
    }
    FTK_IE_UNLESS(iterm1->get_source() == iterm2->get_source());
    FTK_IE_UNLESS(iterm1->is_inverted() == iterm2->is_inverted());
}

// Books only clk0 and ena0: enables go into three slots, clocks into two.
void FTK_CHECK_LUTRAM_LEGALITY_OP::check_lutram_secondary(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom);
    if (atom == nullptr) return;
    int id = -1;
    bool inverted = false;
    secondary_source(atom->get_input_term_by_type(DB_IPORT_ENA0, 0), id, inverted);
    assign_secondary(id, inverted, s_num_secondary_enas, m_secondary_ena_ids, m_secondary_ena_inverted);
    secondary_source(atom->get_input_term_by_type(DB_IPORT_CLK0, 0), id, inverted);
    assign_secondary(id, inverted, s_num_secondary_clks, m_secondary_clk_ids, m_secondary_clk_inverted);
}

// Slots fill from the front, so an existing match is met before the first free slot and a repeated
// signal never takes a second slot. Example: with the clock slots holding A and B, a third clock C
// finds neither a match nor a free slot and is an internal error.
void FTK_CHECK_LUTRAM_LEGALITY_OP::assign_secondary(int id, bool inverted, int count, int* ids, bool* inverted_flags) {
    bool done = false;
    for (int i = 0; i < count && !done; ++i) {
        if (ids[i] == s_free_secondary) {
            ids[i] = id;
            inverted_flags[i] = inverted;
            done = true;
        } else if (ids[i] == id && inverted_flags[i] == inverted) {
            done = true;
        }
    }
    FTK_IE_UNLESS(done);
}
