/*
 * Places every core atom of the design on a site that can hold it, in a fixed order. RAM and DSP
 * atoms each get their own enabled block, LUT-RAM cells go into memory LABs, carry chains go into
 * empty LABs stacked down one column, other logic takes one free ALM each, and registers go
 * wherever a LAB's control-signal limits still allow them. FMAIN_CORE_PLACER builds the sorted LAB
 * list and groups atoms by site kind when it is constructed. Each step records its choices in
 * m_placed and in the LAB's occupancy, and nothing reaches the design until every step has
 * succeeded. commit then writes location indexes and fitter-placement constraints, and adds the
 * LAB configuration records that are missing.
 */
#include "host/fitcc/fmain_vpr_facade.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgs.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/gen/gen.h"
#include "host/u2b/u2b_config_tk_lab.h"

namespace {

template <class T>
using PLACER_VECTOR = std::vector<T, MEM_STL_ALLOCATOR<T>>;

// Consecutive cells of a carry chain take consecutive LUT positions, two per ALM: the
// k-th LUT position of a LAB is sub-location 3 * k.
constexpr int s_lut_positions = 2 * FITCC_LAB_NUM_ALMS;
// LUT position k thus lands in ALM k / 2: on its first LUT for even k, and on sub-location
// s_lut_position_step of that ALM for odd k. first_free_alm checks exactly these two
// sub-locations.
constexpr int s_lut_position_step = FITCC_ALM_NUM_SUB_LOCATIONS / 2;
// The sub-locations of an ALM's first LUT and of its two registers.
constexpr int s_alm_lut0 = 0;
constexpr int s_alm_registers[] = {1, 2};

// What a LAB's secondary signals allow its registers.
struct LAB_CONTROL_LIMITS {
    size_t m_clk_ena_pairs;
    size_t m_clocks;
    size_t m_aclrs;
    size_t m_sclr_sload_pairs;
};

// In field order: three clock/enable pairs, two clocks, two asynchronous clears and one
// synchronous clear/load pair per LAB.
constexpr LAB_CONTROL_LIMITS s_lab_control_limits = {3, 2, 2, 1};

// What drives a control input: an atom (its id) or a constant, with the input's
// inversion; "none" for an input that is absent or unused.
constexpr long long s_signal_none = -1;
// These are negative codes, so SIGNAL::m_source tells them apart from the atom id it holds for an
// input that is driven.
constexpr long long s_signal_gnd = -2;
constexpr long long s_signal_vcc = -3;

// The defaulted equality compares both source and inversion; LAB_CONTROLS::add_once relies on it
// to tell signals apart.
struct SIGNAL {
    long long m_source = s_signal_none;
    bool m_inverted = false;

    bool is_none() const { return m_source == s_signal_none; }
    bool operator==(const SIGNAL& other) const = default;
};

// An absent or unconnected input gives none, and a driven input gives its source atom's id and
// inversion. A connected input with no source is a tied constant: it reads as VCC, or as GND when
// inverted, with the inversion folded in so m_inverted stays false.
SIGNAL signal_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    if (iterm == nullptr || !iterm->is_marked_connected()) return {};
    if (iterm->get_source() != nullptr) return {iterm->get_source()->get_my_node()->get_id(), iterm->is_inverted()};
    return {iterm->is_inverted() ? s_signal_gnd : s_signal_vcc, false};
}

SIGNAL constant_signal(bool vcc) { return {vcc ? s_signal_vcc : s_signal_gnd, false}; }

// The secondary signals one register takes from its LAB. An unused input counts as
// the constant the LAB then feeds it; a register whose output is unused needs none.
struct REGISTER_CONTROLS {
    // Set when the register needs one of the LAB's clock/enable pairs; m_clock and m_ena are then
    // never none.
    bool m_uses_clock = false;
    SIGNAL m_clock;
    SIGNAL m_ena;
    bool m_uses_aclr = false;
    SIGNAL m_aclr;
    bool m_uses_sync = false;
    SIGNAL m_sclr;
    SIGNAL m_sload;
};

// Missing inputs are filled with the constant that leaves the register running. For example, a
// register with a driven clock, no enable and an active-high enable gets m_ena = VCC. It then
// shares a clock/enable pair with every other always-enabled register on that clock.
REGISTER_CONTROLS register_controls(const CDB_ATOM_NODE* reg) {
    REGISTER_CONTROLS controls;
    const bool has_fanout = cdb_is_connected(reg->get_output_term_by_type(DB_OPORT_Q));
    controls.m_clock = signal_of(reg, DB_IPORT_CLK);
    controls.m_ena = signal_of(reg, DB_IPORT_ENA);
    // A register with fanout needs a clock even when clock and enable are both unconnected. It
    // then takes a GND clock and the enable level that keeps it enabled: VCC when active high, GND
    // when active low.
    if (!controls.m_clock.is_none() || !controls.m_ena.is_none() || has_fanout) {
        controls.m_uses_clock = true;
        if (controls.m_clock.is_none()) controls.m_clock = constant_signal(false);
        if (controls.m_ena.is_none()) controls.m_ena = constant_signal(reg->is_active_high(DB_IPORT_ENA));
    }
    controls.m_aclr = signal_of(reg, DB_IPORT_ACLR);
    // The default clear is its inactive level: GND for an active-high clear, VCC for an active-low
    // one.
    if (!controls.m_aclr.is_none() || has_fanout) {
        controls.m_uses_aclr = true;
        if (controls.m_aclr.is_none()) controls.m_aclr = constant_signal(!reg->is_active_high(DB_IPORT_ACLR));
    }
    controls.m_sclr = signal_of(reg, DB_IPORT_SCLR);
    controls.m_sload = signal_of(reg, DB_IPORT_SLOAD);
    // The synchronous pair is needed unless the clear is absent or held at GND and the load is
    // absent or tied to either constant. For example, sclr = GND with sload = VCC needs no pair,
    // while a driven sclr or sload does.
    const bool inactive_clear = controls.m_sclr.is_none() || controls.m_sclr.m_source == s_signal_gnd;
    const bool any_load = controls.m_sload.is_none() || controls.m_sload.m_source == s_signal_gnd ||
                          controls.m_sload.m_source == s_signal_vcc;
    controls.m_uses_sync = !(inactive_clear && any_load);
    return controls;
}

// The distinct secondary signals of a LAB's registers. Signals that differ in source or
// inversion count apart, which never counts fewer than the LAB really needs.
class LAB_CONTROLS {
public:
    // The register is tried on a copy, so a refusal leaves this LAB's lists untouched. For
    // example, registers on (A, VCC), (A, E) and (B, VCC) fill the three clock/enable pairs. A
    // fourth register on (A, F) is then refused, while another on (A, E) still fits.
    bool accepts(const REGISTER_CONTROLS& reg) const {
        LAB_CONTROLS with = *this;
        with.add(reg);
        return with.m_clk_ena_pairs.size() <= s_lab_control_limits.m_clk_ena_pairs &&
               with.m_clocks.size() <= s_lab_control_limits.m_clocks &&
               with.m_aclrs.size() <= s_lab_control_limits.m_aclrs &&
               with.m_sclr_sload_pairs.size() <= s_lab_control_limits.m_sclr_sload_pairs;
    }

    // Only the groups the register uses are counted. Each signal or pair is stored once, so
    // further registers with identical controls add nothing.
    void add(const REGISTER_CONTROLS& reg) {
        if (reg.m_uses_clock) {
            add_once(m_clocks, reg.m_clock);
            add_once(m_clk_ena_pairs, std::make_pair(reg.m_clock, reg.m_ena));
        }
        if (reg.m_uses_aclr) add_once(m_aclrs, reg.m_aclr);
        if (reg.m_uses_sync) add_once(m_sclr_sload_pairs, std::make_pair(reg.m_sclr, reg.m_sload));
    }

private:
    template <class T>
    static void add_once(PLACER_VECTOR<T>& values, const T& value) {
        // place_registers adds only what accepts allowed, so each list stays within
        // s_lab_control_limits and a linear search stays short.
        if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    }

    PLACER_VECTOR<std::pair<SIGNAL, SIGNAL>> m_clk_ena_pairs;
    PLACER_VECTOR<SIGNAL> m_clocks;
    PLACER_VECTOR<SIGNAL> m_aclrs;
    PLACER_VECTOR<std::pair<SIGNAL, SIGNAL>> m_sclr_sload_pairs;
};

// Occupancy and control state of one enabled LAB as the placer fills it. m_taken is indexed by
// sub-location, one group of FITCC_ALM_NUM_SUB_LOCATIONS per ALM.
struct LAB_SITE {
    DEV_GLOBAL_ID m_gid = DEV_ILLEGAL_GLOBAL_ID;
    int m_x = -1;
    int m_y = -1;
    // Taken from the physical location type of sub-location 0; only these LABs are considered for
    // LUT-RAM.
    bool m_memory = false;
    // Counts every atom taken here, of any kind; carry chains accept only LABs where it is zero.
    int m_num_atoms = 0;
    // A LAB that holds LUT-RAM holds nothing else; its LUT-RAM cells are addressed and
    // controlled like this one.
    const CDB_ATOM_NODE* m_lutram_model = nullptr;
    std::array<bool, FITCC_LAB_NUM_SUB_LOCATIONS> m_taken{};
    LAB_CONTROLS m_controls;

    bool is_empty() const { return m_num_atoms == 0; }
    // Logic cells and registers skip any LAB that has taken a LUT-RAM cell.
    bool takes_logic() const { return m_lutram_model == nullptr; }
    // A free ALM: both LUT positions unused.
    int first_free_alm() const {
        // Returns an ALM index, not a sub-location, so callers multiply it by
        // FITCC_ALM_NUM_SUB_LOCATIONS. It returns -1 when no ALM has both LUT positions free.
        for (int alm = 0; alm < FITCC_LAB_NUM_ALMS; ++alm) {
            const int base = alm * FITCC_ALM_NUM_SUB_LOCATIONS;
            if (!m_taken[base + s_alm_lut0] && !m_taken[base + s_alm_lut0 + s_lut_position_step]) return alm;
        }
        return -1;
    }
    // Unlike first_free_alm, this returns a sub-location. It scans ALMs in order and tries
    // register position 1 before 2, returning -1 when all are taken.
    int first_free_register() const {
        for (int alm = 0; alm < FITCC_LAB_NUM_ALMS; ++alm) {
            for (int position : s_alm_registers) {
                const int sub = alm * FITCC_ALM_NUM_SUB_LOCATIONS + position;
                if (!m_taken[sub]) return sub;
            }
        }
        return -1;
    }
};

// One placement decision: m_gid becomes the atom's location index, and element, x, y and
// sub-location form its locked constraint. For LAB atoms m_gid is the logic cell, while m_element
// is DEV_ELEMENT_LAB.
struct PLACED_ATOM {
    DEV_GLOBAL_ID m_gid;
    DEV_ELEMENT_ENUM m_element;
    int m_x;
    int m_y;
    int m_sub_location;
};

// Two LUT-RAM cells may share a memory LAB when every input but the data input is
// driven alike: the same address, clocks, enables and byte enables.
bool same_lutram_control(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) {
    // Atoms of different types never share. The check runs in both directions, so an input
    // connected on one cell but missing or unused on the other also fails. Ports are matched
    // together with their literal index.
    if (a->get_atom_type() != b->get_atom_type()) return false;
    auto driven_alike = [](const CDB_ATOM_NODE* from, const CDB_ATOM_NODE* to) {
        for (const CDB_ATOM_ITERM* iterm : from->get_input_terms()) {
            if (iterm->get_port_type() == DB_IPORT_PORTADATAIN) continue;
            const CDB_ATOM_ITERM* other = to->get_input_term_by_type(iterm->get_port_type(), iterm->get_literal_index());
            const bool used = iterm->is_marked_connected();
            const bool other_used = other != nullptr && other->is_marked_connected();
            if (used != other_used) return false;
            if (used && (iterm->get_source() != other->get_source() || iterm->is_inverted() != other->is_inverted()))
                return false;
        }
        return true;
    };
    return driven_alike(a, b) && driven_alike(b, a);
}

// The next cell of a carry chain: the logic cell whose carry or share input the cell's
// carry or share output drives; null at the end of a chain.
const CDB_ATOM_NODE* next_in_chain(const CDB_ATOM_NODE* atom) {
    // The carry output is tried before the share output. The first fanout that reaches a logic
    // cell's carry or share input is the one taken.
    for (DB_OUTPUT_PORT_TYPE port : {DB_OPORT_COUT, DB_OPORT_SHAREOUT}) {
        const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port);
        if (oterm == nullptr) continue;
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
            const DB_INPUT_PORT_TYPE input = fanout->get_port_type();
            if (fanout->get_my_node()->is_lcell_comb() && (input == DB_IPORT_CIN || input == DB_IPORT_SHAREIN))
                return fanout->get_my_node();
        }
    }
    return nullptr;
}

class FMAIN_CORE_PLACER {
public:
    explicit FMAIN_CORE_PLACER(FITCC_ENV* env);
    // False, with a message posted, when the device cannot hold the design's core.
    bool place();

private:
    bool place_blocks(FITCC_CORE_SITE_KIND kind, DEV_ELEMENT_ENUM element, const char* what);
    bool place_lutrams();
    bool place_carry_chains();
    bool place_logic();
    bool place_registers();
    void keep_periphery_placement();
    void commit() const;

    bool no_room(const char* what, const CDB_ATOM_NODE* atom) const;
    void take(const CDB_ATOM_NODE* atom, LAB_SITE& lab, int sub_location);
    // The LAB right below, in the same column; null when there is none.
    LAB_SITE* lab_below(const LAB_SITE& lab);

    FITCC_ENV* m_env;
    FITCC_DESIGN* m_design;
    const FITCC_DEVICE* m_device;
    const DYGR_PLACE_INFO* m_place_info;
    // In filling order: by column from the left, each column from the top down, so that
    // a chain that leaves a LAB goes on in the next one.
    PLACER_VECTOR<LAB_SITE> m_labs;
    // Maps (x, y) to an index into the sorted m_labs; lab_below uses it to step one row down.
    std::map<std::pair<int, int>, size_t, std::less<std::pair<int, int>>,
             MEM_STL_ALLOCATOR<std::pair<const std::pair<int, int>, size_t>>>
        m_lab_at;
    // The core atoms of each kind, in id order.
    std::map<FITCC_CORE_SITE_KIND, PLACER_VECTOR<const CDB_ATOM_NODE*>, std::less<FITCC_CORE_SITE_KIND>,
             MEM_STL_ALLOCATOR<std::pair<const FITCC_CORE_SITE_KIND, PLACER_VECTOR<const CDB_ATOM_NODE*>>>>
        m_atoms;
    // Every decision so far, keyed by atom id, from all steps and from kept periphery atoms. The
    // steps use count() to skip atoms already placed. Being a std::map, it makes commit write
    // atoms in id order.
    std::map<unsigned, PLACED_ATOM, std::less<unsigned>, MEM_STL_ALLOCATOR<std::pair<const unsigned, PLACED_ATOM>>>
        m_placed;
};

// Collects the enabled LAB blocks and groups the netlist's atoms by core site kind. Atoms of kind
// FITCC_CORE_SITE_NONE are not placed here.
FMAIN_CORE_PLACER::FMAIN_CORE_PLACER(FITCC_ENV* env)
    : m_env(env),
      m_design(env->get_design()),
      m_device(env->get_device()),
      m_place_info(env->get_device()->get_dev_device()->get_die_info()->get_dygr_die_info()->get_place_info()) {
    for (int i = 0; i < m_place_info->get_num_element(DEV_ELEMENT_LAB); ++i) {
        const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(m_place_info->get_global_id(DEV_ELEMENT_LAB, i));
        if (block == nullptr || !block->is_enabled()) continue;
        LAB_SITE lab;
        lab.m_gid = block->get_global_id();
        lab.m_x = block->get_x();
        lab.m_y = block->get_y();
        lab.m_memory = m_device->get_physical_location_type(lab.m_x, lab.m_y, s_alm_lut0) ==
                       FITCC_PHYSICAL_LOCATION_MLAB_LOGIC;
        m_labs.push_back(lab);
    }
    std::sort(m_labs.begin(), m_labs.end(), [](const LAB_SITE& a, const LAB_SITE& b) {
        // Sorts by x ascending, then y descending, so each column is read from its top. The LAB at
        // y - 1, which lab_below returns, is the next one down the same column.
        return a.m_x != b.m_x ? a.m_x < b.m_x : a.m_y > b.m_y;
    });
    // Built after the sort, because it stores indexes into the sorted vector.
    for (size_t i = 0; i < m_labs.size(); ++i) m_lab_at[{m_labs[i].m_x, m_labs[i].m_y}] = i;

    const CDB_ATOM_NETLIST* netlist = m_design->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const FITCC_CORE_SITE_KIND kind = FITCC_DEVICE::get_core_site_kind((*it)->get_atom_type(), (*it)->get_mode());
        if (kind != FITCC_CORE_SITE_NONE) m_atoms[kind].push_back(*it);
    }
}

// The steps run in this order and stop at the first failure, whose message is already posted.
// LUT-RAM claims memory LABs before chains look for empty LABs, and chains take whole empty LABs
// before single logic cells break them up. Registers come last and fit around the LUTs. Only a
// full success writes anything.
bool FMAIN_CORE_PLACER::place() {
    const bool placed = place_blocks(FITCC_CORE_SITE_M10K, DEV_ELEMENT_M10K, "RAM block") &&
                        place_blocks(FITCC_CORE_SITE_DSP, DEV_ELEMENT_DSP, "DSP block") && place_lutrams() &&
                        place_carry_chains() && place_logic() && place_registers();
    if (placed) {
        keep_periphery_placement();
        commit();
    }
    return placed;
}

// The periphery placement leaves some atoms free for this placer to move (pins where I/O
// moves are allowed): it never moves them, so it records them where they stand.
void FMAIN_CORE_PLACER::keep_periphery_placement() {
    // Skips atoms this placer placed, atoms without a location, and atoms locked exactly by an
    // in-force constraint. Each remaining atom is recorded at its current block, so commit gives
    // it a fitter-placement constraint as well.
    for (int id = 0; id <= m_design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = m_design->get_cdb_atom_node(id);
        if (atom == nullptr || atom->get_location_index() < 0 || m_placed.count(static_cast<unsigned>(id)) != 0) continue;
        FMAIN_LOCKED_CONSTRAINT locked;
        if (m_design->get_atom_location_constraint(id).get_locked_constraint(locked, FMAIN_IN_FORCE_SOURCE) &&
            locked.is_specified_exactly())
            continue;
        const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(atom->get_location_index());
        const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid);
        if (block == nullptr) continue;
        m_placed[static_cast<unsigned>(id)] = {gid, block->get_element_enum(), block->get_x(), block->get_y(),
                                               block->get_z()};
    }
}

// Always returns false, so a step can return its result directly after naming the atom that found
// no room.
bool FMAIN_CORE_PLACER::no_room(const char* what, const CDB_ATOM_NODE* atom) const {
    MSG_E* msg = fitcc_msg_core_placement_no_room(what, atom->get_string_hpath());
    msg->add_atom_location(atom->get_id(), atom->get_string_hpath());
    msg->post();
    return false;
}

// Marks the sub-location and records the atom, without checking that the position was free.
// Callers therefore take it from first_free_alm, first_free_register or an empty LAB.
void FMAIN_CORE_PLACER::take(const CDB_ATOM_NODE* atom, LAB_SITE& lab, int sub_location) {
    lab.m_taken[sub_location] = true;
    ++lab.m_num_atoms;
    // The atom's location is its logic cell; its constraint names the LAB position.
    const DEV_GLOBAL_ID cell = m_place_info->get_global_id(DEV_ELEMENT_LAB_CELL, lab.m_x, lab.m_y, sub_location);
    m_placed[atom->get_id()] = {cell, DEV_ELEMENT_LAB, lab.m_x, lab.m_y, sub_location};
}

LAB_SITE* FMAIN_CORE_PLACER::lab_below(const LAB_SITE& lab) {
    // Because of the constructor's sort, y - 1 is the next LAB down. A gap in the column, such as
    // a disabled block, ends the column here.
    const auto it = m_lab_at.find({lab.m_x, lab.m_y - 1});
    return it != m_lab_at.end() ? &m_labs[it->second] : nullptr;
}

bool FMAIN_CORE_PLACER::place_blocks(FITCC_CORE_SITE_KIND kind, DEV_ELEMENT_ENUM element, const char* what) {
    // next is shared by all atoms of the kind, so each block takes at most one atom, and null or
    // disabled blocks are skipped. For example, with blocks 0 and 2 enabled and block 1 disabled,
    // the first atom gets 0, the second gets 2 and a third fails.
    int next = 0;
    for (const CDB_ATOM_NODE* atom : m_atoms[kind]) {
        const DYGR_PLACE_BLOCK* block = nullptr;
        while (block == nullptr && next < m_place_info->get_num_element(element)) {
            block = m_place_info->get_place_block(m_place_info->get_global_id(element, next++));
            if (block != nullptr && !block->is_enabled()) block = nullptr;
        }
        if (block == nullptr) return no_room(what, atom);
        m_placed[atom->get_id()] = {block->get_global_id(), element, block->get_x(), block->get_y(), block->get_z()};
    }
    return true;
}

bool FMAIN_CORE_PLACER::place_lutrams() {
    for (const CDB_ATOM_NODE* atom : m_atoms[FITCC_CORE_SITE_LUTRAM]) {
        LAB_SITE* chosen = nullptr;
        for (LAB_SITE& lab : m_labs) {
            if (!lab.m_memory || lab.first_free_alm() < 0) continue;
            // A LAB that already has LUT-RAM takes only cells that match its model. One without
            // LUT-RAM takes a cell only while it is empty, and that first cell becomes its model.
            if (lab.m_lutram_model != nullptr ? same_lutram_control(lab.m_lutram_model, atom) : lab.is_empty()) {
                chosen = &lab;
                break;
            }
        }
        if (chosen == nullptr) return no_room("LUT-RAM cell", atom);
        if (chosen->m_lutram_model == nullptr) chosen->m_lutram_model = atom;
        // Each LUT-RAM cell takes a whole free ALM, placed at its first LUT.
        take(atom, *chosen, chosen->first_free_alm() * FITCC_ALM_NUM_SUB_LOCATIONS + s_alm_lut0);
    }
    return true;
}

bool FMAIN_CORE_PLACER::place_carry_chains() {
    const PLACER_VECTOR<const CDB_ATOM_NODE*>& logic = m_atoms[FITCC_CORE_SITE_LOGIC];
    // Ids of the cells that some logic cell's chain output feeds. A cell outside this set that has
    // a successor is the head of a chain.
    std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned>> followed;
    for (const CDB_ATOM_NODE* atom : logic) {
        if (!atom->is_lcell_comb()) continue;
        if (const CDB_ATOM_NODE* next = next_in_chain(atom)) followed.insert(next->get_id());
    }
    // Heads first; cells of a chain that closes on itself start from their lowest id.
    PLACER_VECTOR<const CDB_ATOM_NODE*> starts;
    for (const CDB_ATOM_NODE* atom : logic) {
        if (atom->is_lcell_comb() && !followed.count(atom->get_id()) && next_in_chain(atom)) starts.push_back(atom);
    }
    // Followed cells come after every head, so a chain reached from its head is placed whole from
    // there. Only cells still unplaced when their turn comes, which are those on a loop, start a
    // chain here.
    for (const CDB_ATOM_NODE* atom : logic) {
        if (followed.count(atom->get_id())) starts.push_back(atom);
    }

    for (const CDB_ATOM_NODE* start : starts) {
        if (m_placed.count(start->get_id())) continue;
        PLACER_VECTOR<const CDB_ATOM_NODE*> chain;
        // Stops at the chain's end or at a cell already placed; the repeat check below ends a loop
        // after one pass.
        for (const CDB_ATOM_NODE* cell = start; cell != nullptr && !m_placed.count(cell->get_id());
             cell = next_in_chain(cell)) {
            if (std::find(chain.begin(), chain.end(), cell) != chain.end()) break;
            chain.push_back(cell);
        }
        // Rounds up. For example, with 20 LUT positions per LAB, a 45-cell chain needs (45 + 19) /
        // 20 = 3 LABs.
        const size_t labs_needed = (chain.size() + s_lut_positions - 1) / s_lut_positions;
        PLACER_VECTOR<LAB_SITE*> column;
        // Takes the first LAB, in column order, that starts a run of labs_needed empty LABs
        // straight down; column holds that run from the top.
        for (LAB_SITE& top : m_labs) {
            column.clear();
            for (LAB_SITE* lab = &top; lab != nullptr && lab->is_empty() && column.size() < labs_needed;
                 lab = lab_below(*lab)) {
                column.push_back(lab);
            }
            if (column.size() == labs_needed) break;
        }
        if (column.size() != labs_needed) return no_room("carry chain", chain.front());
        for (size_t i = 0; i < chain.size(); ++i) {
            // Cell i goes to LAB i / s_lut_positions at LUT position i % s_lut_positions. For
            // example, with 20 positions, cell 21 goes to the second LAB at position 1, which is
            // the second LUT of its first ALM.
            take(chain[i], *column[i / s_lut_positions], static_cast<int>(i % s_lut_positions) * s_lut_position_step);
        }
    }
    return true;
}

bool FMAIN_CORE_PLACER::place_logic() {
    // Index of the first LAB that may still take a logic cell. Each cell goes to the first LUT of
    // that LAB's first free ALM, one cell per ALM; cells already placed in a chain are skipped.
    size_t first_open = 0;
    for (const CDB_ATOM_NODE* atom : m_atoms[FITCC_CORE_SITE_LOGIC]) {
        if (m_placed.count(atom->get_id())) continue;
        // LABs fill up and never open again.
        while (first_open < m_labs.size() &&
               (!m_labs[first_open].takes_logic() || m_labs[first_open].first_free_alm() < 0)) {
            ++first_open;
        }
        // The message calls the atom a register when it is a flip-flop, and a logic cell
        // otherwise.
        if (first_open == m_labs.size()) return no_room(atom->is_ff() ? "register" : "logic cell", atom);
        LAB_SITE& lab = m_labs[first_open];
        take(atom, lab, lab.first_free_alm() * FITCC_ALM_NUM_SUB_LOCATIONS + s_alm_lut0);
    }
    return true;
}

bool FMAIN_CORE_PLACER::place_registers() {
    // Each register goes to the first LAB, in order, that holds no LUT-RAM, has a free register
    // position and stays within its control limits with this register added. The register's
    // controls are then added to that LAB.
    for (const CDB_ATOM_NODE* atom : m_atoms[FITCC_CORE_SITE_REGISTER]) {
        const REGISTER_CONTROLS controls = register_controls(atom);
        LAB_SITE* chosen = nullptr;
        for (LAB_SITE& lab : m_labs) {
            if (lab.takes_logic() && lab.first_free_register() >= 0 && lab.m_controls.accepts(controls)) {
                chosen = &lab;
                break;
            }
        }
        if (chosen == nullptr) return no_room("register", atom);
        chosen->m_controls.add(controls);
        take(atom, *chosen, chosen->first_free_register());
    }
    return true;
}

// Writes each decision as the atom's location index and as a locked constraint from the fitter
// placement source. LAB logic and register atoms with no record in the configuration database are
// grouped by their LAB, and each group gets one new U2B_CONFIG_TK_LAB record.
void FMAIN_CORE_PLACER::commit() const {
    U2B_CONFIG_DB* config_db = m_env->get_u2b_config_db();
    std::map<DEV_GLOBAL_ID, U2B_ATOM_LIST, std::less<DEV_GLOBAL_ID>,
             MEM_STL_ALLOCATOR<std::pair<const DEV_GLOBAL_ID, U2B_ATOM_LIST>>>
        unrecorded;
    for (const auto& [id, placed] : m_placed) {
        CDB_ATOM_NODE* atom = m_design->get_cdb_atom_node(static_cast<int>(id));
        atom->set_location_index(placed.m_gid);
        const FMAIN_LOCATION_CONSTRAINT constraint(
            FMAIN_LOCKED_CONSTRAINT(placed.m_element, placed.m_x, placed.m_y, placed.m_sub_location),
            FMAIN_FITTER_PLACEMENT_SOURCE);
        m_design->add_atom_location_constraint(static_cast<int>(id), constraint, FMAIN_FITTER_PLACEMENT_SOURCE);
        const FITCC_CORE_SITE_KIND kind = FITCC_DEVICE::get_core_site_kind(atom->get_atom_type(), atom->get_mode());
        const bool lab_logic = kind == FITCC_CORE_SITE_LOGIC || kind == FITCC_CORE_SITE_REGISTER;
        // unrecorded is filled only when config_db exists, so the loop below never runs without
        // it.
        if (config_db != nullptr && lab_logic && config_db->lookup_config(atom) == nullptr) {
            // The key is the LAB's global id at sub-location 0, so all the cells of one LAB fall
            // into one group.
            unrecorded[m_place_info->get_global_id(DEV_ELEMENT_LAB, placed.m_x, placed.m_y, 0)].push_back(atom);
        }
    }
    // Cells made after the pre-fit records (the ground cell), or kept from an earlier
    // compile, get one record per LAB.
    for (const auto& [lab, atoms] : unrecorded) config_db->add_config(atoms, new U2B_CONFIG_TK_LAB);
}

}  // namespace

// The trace run comes first and may refuse the operation, in which case nothing is placed. The
// atom count it reports is 0 when there is no environment or design.
bool FMAIN_VPR_FACADE::place(FITCC_ENV* env) {
    const int atoms = env != nullptr && env->get_design() != nullptr ? env->get_design()->get_num_atoms() : 0;
    if (!fitcc_trace_run("core placer", stl_sprintf("%d atoms", atoms))) return false;
    if (env == nullptr || env->get_design() == nullptr || env->get_device() == nullptr) return false;
    FMAIN_CORE_PLACER placer(env);
    return placer.place();
}
