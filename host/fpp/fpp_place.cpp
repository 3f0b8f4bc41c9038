/*
 * Places the design's cells on device locations by a backtracking search with backjumping, learned
 * nogoods and restarts. place_design reuses or runs the propagation, routes links already placed
 * at both ends, groups the top cells' trees into units, then runs the search under a base mark
 * that is committed at the end. Each decision takes one unplaced cell, with its own mark and trail
 * length; advance tries its candidate locations window by window through attempt, which rolls back
 * to the decision's mark on any refusal. backtrack gathers the causes of a dead end, learns them,
 * jumps to the latest cause and undoes its placement, and when a slice of backtracks runs out,
 * main runs and probes take turns.
 */
#include "host/fpp/fpp_place.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_placer.h"
#include "host/fpp/fpp_propagate.h"
#include "host/fpp/fpp_rand.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_symbol.h"

namespace {

// Where fpp_put stopped.
enum FPP_PUT_STAGE { FPP_PUT_FIT = 0, FPP_PUT_PLACE = 1, FPP_PUT_ROUTE = 2 };

// The counts of the last search, for the tests.
FPP_PLACE_COUNTS s_last_counts;
// Read by every placer built after fpp_place_set_backjumping or fpp_place_set_bounds changes them.
bool s_backjumping = true;
int s_max_backtracks = FPP_PLACE_MAX_BACKTRACKS;
long s_max_tries = FPP_PLACE_MAX_TRIES;

// Places the cell and routes its links to placed cells. A refusal leaves its reason in
// `errors`, where it stopped in `stage` (and the link that did not route in `failure`),
// and what was done for the caller to roll back.
bool fpp_put(FPP_CELL* cell, FPP_LOCATION* location, FPP_PLACE_ERRORS* errors, int* stage = nullptr,
             FPP_ROUTE_FAILURE* failure = nullptr) {
    int ignored = 0;
    // Callers with no use for the stage get a local one.
    if (stage == nullptr) stage = &ignored;
    *stage = FPP_PUT_FIT;
    // fpp_put stops at the first stage that fails, and nothing it did is rolled back here; the
    // caller holds the mark.
    const FPP_FIT fit = fpp_fit(cell, location);
    if (!fit.ok()) {
        errors->fit_failed(cell, location, fit);
        return false;
    }
    *stage = FPP_PUT_PLACE;
    if (!cell->place(location)) {
        // Each requirement fits alone, so two of one name asked for more than is left.
        const std::vector<FPP_REQUIREMENT>& requirements = cell->requirements();
        // Example: requirements named A, B, A: the pair at 0 and 2 matches and the second A is
        // reported; with no repeated name, the cell's type is reported as exhausted.
        for (size_t i = 0; i < requirements.size(); ++i)
            for (size_t j = i + 1; j < requirements.size(); ++j)
                if (requirements[i].name() == requirements[j].name()) {
                    errors->requirement_failed(cell, requirements[j], FPP_REQUIREMENT::CODE_EXHAUSTED, location);
                    return false;
                }
        errors->type_failed(cell, FPP_REQUIREMENT::CODE_EXHAUSTED, location);
        return false;
    }
    *stage = FPP_PUT_ROUTE;
    // Only links whose other end is placed are routed; the rest are routed when that end is
    // placed.
    for (const FPP_LINK* link : cell->links()) {
        const FPP_CELL* other = fpp_other_end(link, cell);
        if (other == nullptr || other->location() == nullptr) continue;
        // A fresh ordered set per link, so what one failed route saw is not mixed with another's.
        std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
        int code = FPP_LINK::CODE_ROUTED;
        if (fpp_route_link(link, &code, &congested)) continue;
        errors->link_failed(cell, link, code, congested);
        // link_failed has already read the set, so it can be moved out.
        if (failure != nullptr) {
            failure->link = link;
            failure->congested = std::move(congested);
        }
        return false;
    }
    return true;
}

// The modules registered with a cell hear of its moves, in the order they registered;
// a refusal takes the cell away from those that accepted.
bool fpp_tell_module(FPP_CELL* cell, FPP_LOCATION* location, FPP_PLACE_ERRORS* errors) {
    // On a refusal at i, the modules before it are told, in reverse, that the cell leaves again,
    // so no module is left holding it. Accepted calls' messages are deleted; the refusing module's
    // message goes to errors.
    const std::vector<FPP_MODULE*>& modules = cell->registered_modules();
    for (size_t i = 0; i < modules.size(); ++i) {
        MSG_POST* message = nullptr;
        if (modules[i]->move(cell, nullptr, location, &message)) {
            delete message;
            continue;
        }
        errors->module_refused(cell, modules[i], message);
        while (i-- > 0) modules[i]->move(cell, location, nullptr, nullptr);
        return false;
    }
    return true;
}

void fpp_tell_module_leaving(FPP_CELL* cell, FPP_LOCATION* location) {
    const std::vector<FPP_MODULE*>& modules = cell->registered_modules();
    // Reverse registration order, undoing the order fpp_tell_module used.
    for (size_t i = modules.size(); i-- > 0;) modules[i]->move(cell, location, nullptr, nullptr);
}

unsigned fpp_seed_of(const FPP_DESIGN* design) {
    // Without an environment the seed is 1, so runs still repeat.
    return design->env() ? design->env()->get_seed() : 1u;
}

uint64_t fpp_placement_key(int cell, int location) {
    // Example: cell 3 and location 7 give 0x0000000300000007. Casting through uint32_t keeps a
    // negative location id from sign-extending into the cell's half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(cell)) << 32) | static_cast<uint32_t>(location);
}

}  // namespace

// The propagation is built here but runs in place_design, which may replace it with one the design
// kept.
FPP_PLACER::FPP_PLACER(FPP_DESIGN* design, FPP_PLACE_ERRORS* errors)
    : m_design(design),
      m_device(design->device()),
      m_cells(design->get_cells()),
      m_errors(errors),
      m_manager(FPP_MEMENTO_MANAGER::get_instance()),
      m_propagation(new FPP_PROPAGATION(design)),
      m_rand(fpp_seed_of(design)),
      m_use_lists(false),
      m_below_one_cell(false),
      m_backtracks(0),
      m_max_backtracks(FPP_PLACE_MAX_BACKTRACKS),
      m_tries(0),
      m_decisions(0),
      m_next_dead_end(0),
      m_culprit(nullptr) {
    m_backjump = s_backjumping;
}

// With the parent placed, the cell may go only below the parent's location: with lists, to those
// of its candidates that lie below and have its type; without, to the parent location's
// descendants of its type, the parent location excluded. With no placed parent, the list is the
// propagation's candidates with lists, and empty without.
FPP_CANDIDATES_PTR FPP_PLACER::decision_list(FPP_CELL* cell) {
    const FPP_CELL* parent = cell->parent();
    m_ids.clear();
    if (parent != nullptr && parent->location() != nullptr) {
        if (m_use_lists) {
            const FPP_CANDIDATES_PTR& list = m_propagation->candidates(cell);
            for (int below : m_propagation->below(parent->location()->id()))
                if (list->contains(below) && m_propagation->location(below)->has_type(cell->type()))
                    m_ids.push_back(below);
        } else {
            for (const FPP_LOCATION* below : parent->location()->descendants(cell->type()))
                if (below != parent->location()) m_ids.push_back(below->id());
        }
        return m_propagation->intern(m_ids);
    }
    if (m_use_lists) return m_propagation->candidates(cell);
    // An empty list makes advance report the cell as not offered.
    return m_propagation->intern(m_ids);
}

void FPP_PLACER::push_decision(size_t unit, size_t position, bool starts_unit) {
    DECISION decision;
    decision.cell = m_units[unit].cells[position];
    decision.unit = unit;
    decision.position = position;
    decision.starts_unit = starts_unit;
    // The mark is taken before the decision does anything, so rolling back to it undoes this
    // decision's placement and everything after it.
    decision.mark = m_manager->mark();
    // The trail length and the window start let restore_trail and pop_decision trim back to where
    // this decision began.
    decision.trail = m_trail.size();
    decision.list = decision_list(decision.cell);
    decision.window = m_windows.size();
    m_stack.push_back(std::move(decision));
    ++m_decisions;
}

// The unit of the last decision goes on first, from the position after it, skipping cells already
// placed. Otherwise choose_unit picks units until one has an unplaced cell, and a negative index
// means every unit is done.
bool FPP_PLACER::push_next() {
    if (!m_stack.empty()) {
        const DECISION& last = m_stack.back();
        const UNIT& unit = m_units[last.unit];
        for (size_t position = last.position + 1; position < unit.cells.size(); ++position)
            if (unit.cells[position]->location() == nullptr) {
                push_decision(last.unit, position, false);
                return true;
            }
    }
    for (;;) {
        const int index = choose_unit();
        if (index < 0) return false;
        const UNIT& unit = m_units[static_cast<size_t>(index)];
        for (size_t position = 0; position < unit.cells.size(); ++position)
            if (unit.cells[position]->location() == nullptr) {
                push_decision(static_cast<size_t>(index), position, true);
                return true;
            }
    }
}

bool FPP_PLACER::excluded(const FPP_CELL* cell, const FPP_LOCATION* location) const {
    return excluded_by(cell, location) >= 0;
}

// A cell is excluded from a location where a cell of the same equivalence class, as its handed
// module counts them, was placed and then undone by a decision still on the stack. The result is
// the stack index of the latest such decision, or -1.
int FPP_PLACER::excluded_by(const FPP_CELL* cell, const FPP_LOCATION* location) const {
    if (m_equivalent.empty() || cell->handed_module() == nullptr) return -1;
    const int klass = cell->handed_module()->get_equivalence_class(const_cast<FPP_CELL*>(cell));
    if (klass == -1) return -1;
    const auto found = m_equivalent.find(std::make_pair(klass, location->id()));
    return found == m_equivalent.end() ? -1 : found->second.back();
}

// A nogood applies when every other placement in it is in force now and was made by a decision of
// this search; placements from before the search do not count, since no decision can undo them.
// With causes, the decisions behind those placements are added as the reason.
bool FPP_PLACER::refuted(const FPP_CELL* cell, const FPP_LOCATION* location, FPP_CAUSES* causes) {
    if (m_nogoods.empty()) return false;
    const auto found = m_nogoods_by_placement.find(fpp_placement_key(cell->id(), location->id()));
    if (found == m_nogoods_by_placement.end()) return false;
    for (int index : found->second) {
        const std::vector<std::pair<int, int>>& nogood = m_nogoods[static_cast<size_t>(index)];
        bool holds = true;
        for (const std::pair<int, int>& placement : nogood) {
            if (placement.first == cell->id()) continue;
            const FPP_CELL* other = m_cells[static_cast<size_t>(placement.first)];
            if (other->location() == nullptr || other->location()->id() != placement.second ||
                m_decision_of_cell[static_cast<size_t>(placement.first)] < 0) {
                holds = false;
                break;
            }
        }
        if (!holds) continue;
        if (causes == nullptr) return true;
        for (const std::pair<int, int>& placement : nogood)
            if (placement.first != cell->id()) causes->add(m_decision_of_cell[static_cast<size_t>(placement.first)]);
        return true;
    }
    return false;
}

// A nogood lists the cell and location of each cause decision and is indexed under every pair, so
// refuted finds it from the placement being tried. A cause with nothing placed leaves nothing
// learnt.
void FPP_PLACER::learn(const FPP_CAUSES& causes) {
    // A long combination seldom comes back; every earlier decision never does.
    if (causes.prefix != 0 || causes.ids.size() > FPP_PLACE_MAX_LEARNT_SIZE) return;
    std::vector<std::pair<int, int>> nogood;
    for (int index : causes.ids) {
        const DECISION& decision = m_stack[static_cast<size_t>(index)];
        if (decision.placed == nullptr) return;
        nogood.push_back(std::make_pair(decision.cell->id(), decision.placed->id()));
    }
    const int number = static_cast<int>(m_nogoods.size());
    for (const std::pair<int, int>& placement : nogood)
        m_nogoods_by_placement[fpp_placement_key(placement.first, placement.second)].push_back(number);
    m_nogoods.push_back(std::move(nogood));
}

void FPP_PLACER::start_search() {
    // Per-cell tables indexed by cell id, where -1 or 0 means none.
    m_decision_of_cell.assign(m_cells.size(), -1);
    m_placed_before.assign(m_cells.size(), 0);
    m_trail_head.assign(m_cells.size(), -1);
    for (const FPP_CELL* cell : m_cells)
        if (cell->location() != nullptr) m_placed_before[static_cast<size_t>(cell->id())] = 1;
}

// Scans the decision's list from where it stopped, takes up to FPP_PLACE_WINDOW locations that
// pass the checks, orders them and appends their ids to m_windows, the decision's window starting
// at its window index.
void FPP_PLACER::fill_window(DECISION& decision) {
    // The decision is the last on the stack: its window is the top of m_windows.
    m_windows.resize(decision.window);
    decision.window_size = 0;
    decision.next = 0;
    m_entries.clear();
    FPP_CELL* cell = decision.cell;
    const int key_at = key_slot(cell);
    const uint64_t cell_key = key_at >= 0 ? m_cell_key[static_cast<size_t>(key_at)] : 0;
    // As in the propagation: the core placer's refresh restores what the modules accepted.
    const bool vpr = m_design->env() != nullptr && m_design->env()->get_context() == FPP_ENV::FPP_CONTEXT_VPR;
    FPP_MODULE* module = vpr ? nullptr : cell->module();
    const FPP_ID_SPAN& ids = decision.list->ids;
    const size_t serial = static_cast<size_t>(decision.list->serial);
    // Hints are shared by every decision that uses the same list, indexed by the list's serial.
    if (serial >= m_hints.size()) m_hints.resize(serial + 1);
    HINT& slot = m_hints[serial];
    // A hint from an older epoch is reset to 0: placements undone since then may have freed
    // locations it skipped.
    if (slot.epoch != m_hint_epoch) {
        slot.epoch = m_hint_epoch;
        slot.at = 0;
    }
    size_t& hint = slot.at;
    // A decision never rescans what the hint has already passed.
    if (decision.scan < hint) decision.scan = hint;
    while (m_entries.size() < FPP_PLACE_WINDOW && decision.scan < ids.size()) {
        const size_t at = decision.scan++;
        FPP_LOCATION* location = m_propagation->location(ids[at]);
        if (!location->is_shareable() && !location->get_cells().empty()) {
            // The hint moves only across a leading run of full locations. Example: positions 0 and
            // 1 full, 2 free, 3 full: the hint ends at 2, and position 3 does not move it.
            if (hint == at) hint = at + 1;
            continue;
        }
        // A location with room was seen, even if it is then excluded, refuted or unfit; advance
        // then keeps the reasons already recorded instead of reporting the type.
        decision.saw_room = true;
        // Exclusion and nogoods are lookups, checked before the fuller fpp_fit.
        if (excluded(cell, location) || refuted(cell, location, nullptr)) continue;
        const FPP_FIT fit = fpp_fit(cell, location);
        if (!fit.ok()) {
            m_errors->fit_failed(cell, location, fit);
            continue;
        }
        int cost = fit.cost;
        if (module != nullptr) {
            int extra = 0;
            MSG_POST* message = nullptr;
            if (!module->can_likely_place(cell, location, &extra, &message)) {
                // What the module weighs is not known here.
                decision.causes.add_below(top_index());
                m_errors->module_refused(cell, module, message);
                m_errors->type_failed(cell, FPP_REQUIREMENT::CODE_NOT_OFFERED, location);
                continue;
            }
            delete message;
            // The module's extra cost is added to the fit's own.
            cost += extra;
        }
        // A tie depends on the cell's key and the location's name alone, so blocks or
        // cells added elsewhere do not move this one.
        m_entries.push_back(ENTRY{location, cost, fit.joins, FPP_RAND::keyed(tie_seed(), cell_key, FPP_RAND::key_of(location->name()))});
    }
    // A restarted main run fills the device from one end as the probes do: copies then
    // pack their strips in turn instead of scattering over them as the names' ties do.
    const bool by_id = m_restarted || m_restarts > 0;
    const bool from_last = m_from_last;
    // Order: cost, then joins, then on restarted runs the location id (descending when
    // m_from_last), otherwise the keyed tie and then the id, so the order is total and repeats
    // from run to run.
    std::sort(m_entries.begin(), m_entries.end(), [by_id, from_last](const ENTRY& a, const ENTRY& b) {
        if (a.cost != b.cost) return a.cost < b.cost;
        if (a.joins != b.joins) return a.joins < b.joins;
        if (by_id) return from_last ? a.location->id() > b.location->id() : a.location->id() < b.location->id();
        if (a.tie != b.tie) return a.tie < b.tie;
        return a.location->id() < b.location->id();
    });
    decision.window_size = m_entries.size();
    // The module reorders only in main runs; on probes (m_restarted) and without a module the
    // sorted order stands.
    if (module == nullptr || m_entries.empty() || m_restarted) {
        for (const ENTRY& entry : m_entries) m_windows.push_back(entry.location->id());
        return;
    }
    std::vector<FPP_LOCATION*> order;
    for (const ENTRY& entry : m_entries) order.push_back(entry.location);
    module->sort_locations(cell, order);
    // The module reorders; anything it adds is ignored, anything it drops goes last.
    std::vector<char> used(m_entries.size(), 0);
    // Example: entries L1, L2, L3, and the module returns L3, L1: the window is L3, L1, L2.
    for (const FPP_LOCATION* location : order)
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (!used[i] && m_entries[i].location == location) {
                used[i] = 1;
                m_windows.push_back(location->id());
                break;
            }
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!used[i]) m_windows.push_back(m_entries[i].location->id());
}

// Counts the try, then puts the cell and checks narrowing, matching and the modules in turn. On
// success the placement stands; on any refusal the causes found join the decision's, and its mark
// and trail are rolled back, undoing whatever was placed or narrowed.
bool FPP_PLACER::attempt(DECISION& decision, FPP_LOCATION* location) {
    ++m_tries;
    if (m_probing)
        ++m_probe_tries;
    else
        ++m_main_tries;
    FPP_CELL* cell = decision.cell;
    m_failure.clear();
    int stage = FPP_PUT_FIT;
    FPP_ROUTE_FAILURE route_failure;
    if (!fpp_put(cell, location, m_errors, &stage, &route_failure)) {
        if (stage == FPP_PUT_PLACE) {
            ++m_walk;
            FPP_FIT fit;
            fit.result = FPP_FIT::FIT_REQUIREMENT;
            location_causes(cell, location, fit, m_failure, top_index());
        } else if (stage == FPP_PUT_ROUTE) {
            route_causes(route_failure, m_failure, top_index());
        }
        // A location that does not fit is explained at the dead end, as things then stand.
    } else if (m_use_lists && !narrow_linked_cells(cell, location)) {
    } else if (!keep_matching(decision, location)) {
        wait_for_match(cell->id());
    } else if (!tell_module(cell, location)) {
        // The module's reasons are unknown, so every decision below may be the cause.
        m_failure.add_below(top_index());
        wait_for_match(cell->id());
    } else {
        return true;
    }
    decision.causes.merge(m_failure);
    m_manager->rollback(decision.mark);
    restore_trail(decision.trail);
    return false;
}

bool FPP_PLACER::tell_module(FPP_CELL* cell, FPP_LOCATION* location) {
    const uint64_t costs = FPP_RR_NODE::cost_edits();
    const bool told = fpp_tell_module(cell, location, m_errors);
    // A module that changed routing node costs sets m_graph_edited.
    if (FPP_RR_NODE::cost_edits() != costs) m_graph_edited = true;
    return told;
}

// Takes the next window entry, refilling the window when it is used up; an empty refill ends the
// decision with false. Exclusion is checked again, since undoing a placement may have added
// exclusions after the window was filled.
bool FPP_PLACER::advance(DECISION& decision) {
    for (;;) {
        if (decision.next >= decision.window_size) {
            fill_window(decision);
            if (decision.window_size == 0) {
                // With no room seen, the cell's type is reported: not offered when the list was
                // empty, exhausted otherwise.
                if (!decision.saw_room)
                    m_errors->type_failed(decision.cell,
                                          decision.list->ids.empty() ? FPP_REQUIREMENT::CODE_NOT_OFFERED
                                                                     : FPP_REQUIREMENT::CODE_EXHAUSTED,
                                          nullptr);
                return false;
            }
        }
        FPP_LOCATION* location = m_propagation->location(m_windows[decision.window + decision.next++]);
        if (excluded(decision.cell, location)) continue;
        if (!attempt(decision, location)) continue;
        decision.placed = location;
        // Records which decision placed the cell; refuted and the cause lists read it.
        m_decision_of_cell[static_cast<size_t>(decision.cell->id())] = static_cast<int>(top_index());
        refresh_linked_units(decision.cell);
        return true;
    }
}

void FPP_PLACER::restore_trail(size_t size) {
    // Newest first, so each cell ends with the list it had when the trail was at size.
    while (m_trail.size() > size) {
        const NARROWED& last = m_trail.back();
        m_propagation->set_candidates(m_cells[static_cast<size_t>(last.cell)], last.list);
        m_trail_head[static_cast<size_t>(last.cell)] = last.previous;
        m_trail.pop_back();
    }
}

void FPP_PLACER::narrowed_list(int cell, FPP_CANDIDATES_PTR list, int from, int signal) {
    // The entry holds the list to restore and the cell's previous trail head, chaining each cell's
    // entries through the trail, newest first.
    NARROWED entry;
    entry.cell = cell;
    entry.list = list;
    entry.decision = static_cast<int>(top_index());
    entry.previous = m_trail_head[static_cast<size_t>(cell)];
    entry.from = from;
    entry.signal = signal;
    m_trail_head[static_cast<size_t>(cell)] = static_cast<int>(m_trail.size());
    m_trail.push_back(entry);
}

void FPP_PLACER::undo_placement(DECISION& decision) {
    FPP_LOCATION* location = decision.placed;
    // Modules hear of the leave before the rollback, while the cell is still placed.
    fpp_tell_module_leaving(decision.cell, location);
    m_manager->rollback(decision.mark);
    restore_trail(decision.trail);
    // The location is free again, so every list's hint is voided.
    ++m_hint_epoch;
    decision.placed = nullptr;
    m_decision_of_cell[static_cast<size_t>(decision.cell->id())] = -1;
    wait_for_match(decision.cell->id());
    FPP_MODULE* module = decision.cell->handed_module();
    const int klass = module ? module->get_equivalence_class(decision.cell) : -1;
    if (klass != -1) {
        const std::pair<int, int> key(klass, location->id());
        decision.equivalent.push_back(key);
        // The decision's index, found from its address; the stack is reserved so it never
        // reallocates. Cells of the class avoid this location while this decision stays on the
        // stack.
        m_equivalent[key].push_back(static_cast<int>(&decision - m_stack.data()));
    }
    refresh_linked_units(decision.cell);
}

void FPP_PLACER::pop_decision() {
    DECISION& decision = m_stack.back();
    restore_trail(decision.trail);
    // Each key's vector ends with this decision's index, pushed last, so popping its keys in
    // reverse removes exactly its entries; an emptied key is erased.
    for (size_t i = decision.equivalent.size(); i-- > 0;) {
        const std::map<std::pair<int, int>, std::vector<int>>::iterator found = m_equivalent.find(decision.equivalent[i]);
        found->second.pop_back();
        if (found->second.empty()) m_equivalent.erase(found);
    }
    const bool starts_unit = decision.starts_unit;
    const size_t unit = decision.unit;
    m_windows.resize(decision.window);
    m_stack.pop_back();
    // A decision that began its unit queues the unit again so choose_unit can pick it later.
    if (starts_unit) queue_unit(unit);
}

void FPP_PLACER::abandon_top() {
    DECISION& top = m_stack.back();
    if (top.placed != nullptr) {
        fpp_tell_module_leaving(top.cell, top.placed);
        m_manager->rollback(top.mark);
        restore_trail(top.trail);
        ++m_hint_epoch;
        m_decision_of_cell[static_cast<size_t>(top.cell->id())] = -1;
        wait_for_match(top.cell->id());
        top.placed = nullptr;
        refresh_linked_units(top.cell);
    }
    pop_decision();
}

void FPP_PLACER::abandon_all() {
    // What the search placed goes again, its modules told in reverse order.
    while (!m_stack.empty()) {
        DECISION& last = m_stack.back();
        if (last.placed != nullptr) {
            fpp_tell_module_leaving(last.cell, last.placed);
            m_manager->rollback(last.mark);
            m_decision_of_cell[static_cast<size_t>(last.cell->id())] = -1;
        }
        restore_trail(last.trail);
        m_windows.resize(last.window);
        m_stack.pop_back();
    }
}

// Example: decisions 0 to 5, dead end at 5 with causes {1, 3}: keep_below(5) leaves {1, 3}, 5 is
// popped, 4 is abandoned, keep_below(3) leaves {1}, which joins decision 3's causes, and 3's
// placement is undone so advance tries its next location.
bool FPP_PLACER::backtrack() {
    DECISION& dead = m_stack.back();
    FPP_CELL* dead_cell = dead.cell;
    std::pair<int, int>& count = m_dead_ends[dead.cell->id()];
    // A cell's first dead end also gives it its place in the order of dead cells.
    if (count.first++ == 0) count.second = m_next_dead_end++;
    const size_t k = top_index();
    FPP_CAUSES causes = std::move(dead.causes);
    if (m_backjump)
        dead_end_causes(dead, causes);
    else
        causes.add_below(k);
    causes.keep_below(k);
    pop_decision();
    // The dead end was at the first decision, so nothing is left to change.
    if (m_stack.empty()) return false;
    if (causes.empty()) {
        // No decision made so far took the cell's locations: no other will give it one.
        msg_local_debug("FPP", 2, "FPP: placement stopped: no decision leaves cell %s (%d) a location",
                        dead_cell->cname(), dead_cell->id());
        abandon_all();
        return false;
    }
    ++m_backtracks;
    // Only main-run backtracks count toward the bound; probes are held by their slice.
    if (!m_probing && ++m_main_backtracks > m_max_backtracks) {
        msg_local_debug("FPP", 2, "FPP: placement gave up after %d backtracks", m_backtracks);
        // Giving up is recorded only when no cell was found unmatchable.
        m_gave_up = m_unmatchable < 0;
        m_stopped_at = dead_cell;
        abandon_all();
        return false;
    }
    learn(causes);
    // A probe ends once it has used its slice.
    if (m_probing && ++m_probe_backtracks >= m_slice) {
        m_run_over = true;
        abandon_all();
        return false;
    }
    const size_t target = static_cast<size_t>(causes.latest());
    while (top_index() > target) {
        ++m_skipped;
        abandon_top();
    }
    DECISION& back = m_stack.back();
    causes.keep_below(target);
    back.causes.merge(causes);
    undo_placement(back);
    // At a slice's end, the main run stops if some cell was shown unmatchable, or hands over to a
    // probe if it learnt since the last one; otherwise the slice doubles. Example: a slice of 100
    // reached at 100 becomes 200, ending at 300.
    if (!m_probing && m_slice > 0 && m_main_backtracks >= m_slice_end) {
        if (m_unmatchable >= 0) {
            // What the search could still find is only a better explanation: the dead ends
            // of a slice show which cells run out, as far as the modules can tell why.
            const FPP_CELL* cell = m_cells[static_cast<size_t>(m_unmatchable)];
            msg_local_debug("FPP", 2,
                            "FPP: placement stopped after %d backtracks: no placement leaves cell %s (%d) a location of "
                            "its own",
                            m_backtracks, cell->cname(), cell->id());
            abandon_all();
            return false;
        }
        if (learnt_since_probe()) {
            m_run_over = true;
            abandon_all();
            return false;
        }
        m_slice *= 2;
        m_slice_end = m_main_backtracks + m_slice;
    }
    return true;
}

bool FPP_PLACER::learnt_since_probe() const {
    // New nogoods, or new cells with dead ends, since the probe started.
    return m_nogoods.size() > m_learnt_at_probe || m_dead_ends.size() > m_dead_cells_at_probe;
}

bool FPP_PLACER::search_kept() {
    const int base = m_manager->mark();
    const bool done = search();
    // Committing the base mark keeps the placements; with no earlier mark in force it also empties
    // the journal.
    m_manager->commit(base);
    return done;
}

// Example: a probe with 100 main tries behind it and 50 cells may try max(100, 200) = 200 times.
bool FPP_PLACER::out_of_work() {
    if (m_probing) {
        // A probe may go as far as the main run has, and at least place every cell a few times.
        if (m_probe_tries < std::max(m_main_tries, 4 * static_cast<long>(m_cells.size()))) return false;
        m_run_over = true;
    } else {
        // m_main_tries counts only main-run tries, against a bound set from the cell count.
        if (m_main_tries <= m_max_tries) return false;
        msg_local_debug("FPP", 2, "FPP: placement gave up after %d tries", m_tries);
        // Where no placement exists the bound leaves nothing open.
        m_gave_up = m_unmatchable < 0;
        if (!m_stack.empty()) m_stopped_at = m_stack.back().cell;
    }
    abandon_all();
    return true;
}

bool FPP_PLACER::search() {
    for (;;) {
        // Each turn checks the budget, then tries the top decision if it has no placement,
        // backtracking on failure, else pushes the next cell; no cell left means success.
        if (out_of_work()) return false;
        if (!m_stack.empty() && m_stack.back().placed == nullptr) {
            if (advance(m_stack.back())) continue;
            if (!backtrack()) return false;
            continue;
        }
        if (!push_next()) return true;
    }
}

bool FPP_PLACER::place_design() {
    // In debug builds a kept propagation is checked against a fresh run, list by list.
    std::unique_ptr<FPP_PROPAGATION> kept = m_design->take_propagation();
    if (kept != nullptr) {
#ifndef NDEBUG
        FPP_PLACE_ERRORS scratch;
        FPP_PROPAGATION fresh(m_design);
        bool same = fresh.run(&scratch);
        for (const FPP_CELL* cell : m_cells)
            if (same && !(fresh.candidates(cell)->ids == kept->candidates(cell)->ids)) same = false;
        if (!same) MSG_INTERNAL_ERROR::report("kept propagation == fresh propagation", "FPP", __FILE__, __LINE__);
#endif
        m_propagation = std::move(kept);
    } else if (!m_propagation->run(m_errors)) {
        // m_culprit names the cell the propagation failed on, for fpp_std_place to report.
        m_culprit = m_propagation->failed_cell();
        return false;
    }
    m_use_lists = true;
    // Links placed at both ends before the search but not yet routed are routed first; a failure
    // blames the link's destination.
    for (const FPP_LINK* link : m_design->links()) {
        if (link->src() == nullptr || link->dst() == nullptr || link->src()->location() == nullptr ||
            link->dst()->location() == nullptr || fpp_is_link_routed(link))
            continue;
        std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
        int code = FPP_LINK::CODE_ROUTED;
        if (fpp_route_link(link, &code, &congested)) continue;
        m_culprit = link->dst();
        m_errors->link_failed(link->dst(), link, code, congested);
        return false;
    }
    m_unit_of_cell.assign(m_cells.size(), -1);
    std::vector<FPP_CELL*> tops;
    for (FPP_CELL* cell : m_cells)
        if (cell->parent() == nullptr) tops.push_back(cell);
    key_cells(tops);
    rank_trees(tops);
    for (FPP_CELL* cell : tops) add_unit(cell);
    // Example: 100 cells raise the bounds by 1000 backtracks and 2000 tries above the ones set.
    m_max_backtracks = s_max_backtracks + 10 * static_cast<int>(m_cells.size());
    m_max_tries = s_max_tries + 20 * static_cast<long>(m_cells.size());
    // A decision per cell at most: the stack never moves its decisions.
    m_stack.reserve(m_cells.size() + 1);
    start_search();
    start_matching();
    // A run that meets many dead ends has mostly gone wrong early, in a way its causes are
    // too many to learn. A probe takes first the trees that ran out of locations (and the
    // trees alike), keeps what was learnt and looks further ahead. The plain search does
    // not start again.
    m_slice = m_backjump ? FPP_PLACE_RUN_BACKTRACKS : 0;
    // Without backjumping m_slice is 0, so no slice ends and no probe starts.
    m_slice_end = m_slice;
    bool placed = search_kept();
    // Runs alternate: a main run that ends its slice hands over to a probe, and a probe that runs
    // over hands back to the main run, whose slice doubles. The loop ends at success or at a run
    // that stops for another reason.
    while (!placed && m_run_over) {
        m_run_over = false;
        m_probing = !m_probing;
        m_restarted = m_probing;
        if (m_probing) {
            msg_local_debug("FPP", 2, "FPP: placement starts again after %d backtracks", m_backtracks);
            m_probe_backtracks = 0;
            m_probe_tries = 0;
            // Each probe fills from the other end of the device than the one before.
            m_from_last = !m_from_last;
            // What was learnt and which cells hit dead ends are counted at the probe's start, for
            // learnt_since_probe.
            m_learnt_at_probe = m_nogoods.size();
            m_dead_cells_at_probe = m_dead_ends.size();
        } else {
            ++m_restarts;
            msg_local_debug("FPP", 2, "FPP: placement starts its main run again after %d backtracks", m_backtracks);
            m_slice *= 2;
            m_slice_end = m_main_backtracks + m_slice;
        }
        restart();
        placed = search_kept();
    }
    if (!placed) return false;
    // Routing nodes with default destinations but no routes take their defaults.
    for (FPP_RR_NODE* node : m_device->rr_nodes_with_default_dests())
        if (node->routes().empty()) fpp_route_default(node);
    return true;
}

void FPP_PLACER::restart() {
    // Copies of one instance meet the same conflicts: what one tree learnt, its like take
    // first too.
    m_shape_weights.clear();
    // Only when a probe starts are weights taken from the units just run, each tree shape keeping
    // its heaviest; otherwise they stay empty.
    if (m_probing)
        for (const UNIT& unit : m_units) {
            int& weight = m_shape_weights[tree_shape(unit.cells)];
            weight = std::max(weight, tree_weight(unit.cells));
        }
    m_units.clear();
    m_queue.clear();
    m_remaining.clear();
    m_remaining_changes.clear();
    m_equivalent.clear();
    // Every placement of the last run was abandoned, so the hints are voided.
    ++m_hint_epoch;
    m_unit_of_cell.assign(m_cells.size(), -1);
    std::vector<FPP_CELL*> tops;
    for (FPP_CELL* cell : m_cells)
        if (cell->parent() == nullptr) tops.push_back(cell);
    rank_trees(tops);
    for (FPP_CELL* cell : tops) add_unit(cell);
    if (m_matching) {
        m_matching = false;
        start_matching();
    }
}

bool FPP_PLACER::place_below(FPP_CELL* cell) {
    // Searches only the tree under cell, with bounds scaled to its size; no other unit is built.
    m_below_one_cell = true;
    m_unit_of_cell.assign(m_cells.size(), -1);
    key_cells(std::vector<FPP_CELL*>{cell});
    rank_trees(std::vector<FPP_CELL*>{cell});
    add_unit(cell);
    m_max_backtracks = s_max_backtracks + 10 * static_cast<int>(m_units.front().cells.size());
    m_max_tries = s_max_tries + 20 * static_cast<long>(m_units.front().cells.size());
    m_stack.reserve(m_units.front().cells.size() + 1);
    start_search();
    return search_kept();
}

FPP_PLACE_COUNTS fpp_last_place_counts() { return s_last_counts; }

void fpp_place_set_backjumping(bool on) { s_backjumping = on; }

void fpp_place_set_bounds(int backtracks, long tries) {
    // A negative value restores the default.
    s_max_backtracks = backtracks < 0 ? FPP_PLACE_MAX_BACKTRACKS : backtracks;
    s_max_tries = tries < 0 ? FPP_PLACE_MAX_TRIES : tries;
}

bool fpp_std_place(FPP_DESIGN* design, FPP_DEVICE* device, bool report_errors) {
    if (design == nullptr) MSG_INTERNAL_ERROR::report("design != NULL", "FPP", __FILE__, __LINE__);
    if (design->device() != device) MSG_INTERNAL_ERROR::report("design->device() == device", "FPP", __FILE__, __LINE__);
    FPP_PLACE_ERRORS errors;
    FPP_PLACER placer(design, &errors);
    const bool placed = placer.place_design();
    s_last_counts = placer.counts();
    if (!placed) {
        FPP_CELL* const stopped = placer.stopped_at();
        // A cell where a bound stopped the search is named before the culprit.
        FPP_CELL* culprit = stopped != nullptr ? stopped : placer.culprit();
        if (culprit != nullptr) {
            msg_local_debug("FPP", 2, "FPP: placement failed: cell %s (%d) has no location", culprit->cname(),
                            culprit->id());
            // A stopped search posts how many tries it made; otherwise the collected errors are
            // posted for the culprit.
            if (report_errors && stopped != nullptr)
                FPP_PLACE_ERRORS::post_stopped(stopped, placer.tries());
            else if (report_errors)
                errors.post(culprit, fpp_error_modules(design));
        }
        return false;
    }
    msg_local_debug("FPP", 2, "FPP: placement done: %d cells decided, %d tries, %d backtracks", placer.decisions(),
                    placer.tries(), placer.backtracks());
    return true;
}

// Places one cell without its children: fpp_put and the modules run under one mark, committed on
// success and rolled back otherwise.
bool fpp_place_cell_at(FPP_CELL* cell, FPP_LOCATION* location, FPP_PLACE_ERRORS* errors) {
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    const int mark = manager->mark();
    if (fpp_put(cell, location, errors) && fpp_tell_module(cell, location, errors)) {
        manager->commit(mark);
        return true;
    }
    manager->rollback(mark);
    return false;
}

bool fpp_std_place(FPP_CELL* cell, FPP_LOCATION* location, bool report_errors, bool with_children) {
    if (cell == nullptr) MSG_INTERNAL_ERROR::report("cell != NULL", "FPP", __FILE__, __LINE__);
    // A null location leaves nothing to place.
    if (location == nullptr) return false;
    if (cell->location() != nullptr && cell->location() != location) {
        msg_local_debug("FPP", 2, "FPP: cell %s (%d) is placed at %s already", cell->cname(), cell->id(),
                        cell->location()->cname());
        return false;
    }
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    FPP_PLACE_ERRORS errors;
    const int mark = manager->mark();
    // A cell already at location skips fpp_put and the modules; only its children are placed.
    const bool arrives = cell->location() == nullptr;
    bool ok = !arrives || (fpp_put(cell, location, &errors) && fpp_tell_module(cell, location, &errors));
    FPP_CELL* culprit = cell;
    long stopped_after = -1;
    if (ok && with_children) {
        FPP_PLACER placer(cell->design(), &errors);
        ok = placer.place_below(cell);
        s_last_counts = placer.counts();
        if (!ok) {
            if (placer.culprit() != nullptr) culprit = placer.culprit();
            if (placer.stopped_at() != nullptr) {
                culprit = placer.stopped_at();
                stopped_after = placer.tries();
            }
            // Modules hear the cell leave before the rollback undoes fpp_put.
            if (arrives) fpp_tell_module_leaving(cell, location);
        }
    }
    if (ok) {
        manager->commit(mark);
        return true;
    }
    manager->rollback(mark);
    msg_local_debug("FPP", 2, "FPP: cell %s (%d) cannot be placed at %s", cell->cname(), cell->id(), location->cname());
    if (report_errors && stopped_after >= 0)
        FPP_PLACE_ERRORS::post_stopped(culprit, stopped_after);
    else if (report_errors)
        errors.post(culprit, fpp_error_modules(cell->design()));
    return false;
}

// Returns true if the cell leaves, or if it was not placed and no location was named. Modules are
// told in registration order; a refusal sends the cell back to the modules that let it go and
// leaves it placed.
bool fpp_std_unplace(FPP_CELL* cell, FPP_LOCATION* location) {
    if (cell == nullptr) MSG_INTERNAL_ERROR::report("cell != NULL", "FPP", __FILE__, __LINE__);
    FPP_LOCATION* from = cell->location();
    if (from == nullptr) return location == nullptr;
    if (location != nullptr && location != from) return false;
    const std::vector<FPP_MODULE*>& modules = cell->registered_modules();
    for (size_t i = 0; i < modules.size(); ++i) {
        MSG_POST* message = nullptr;
        const bool left = modules[i]->move(cell, from, nullptr, &message);
        delete message;
        if (left) continue;
        while (i-- > 0) modules[i]->move(cell, nullptr, from, nullptr);
        return false;
    }
    // Sources are collected before unplace, while the links still count as routed.
    std::vector<FPP_RR_NODE*> sources;
    for (const FPP_LINK* link : cell->links())
        if (fpp_is_link_routed(link)) sources.push_back(fpp_link_source_node(*link));
    cell->unplace();
    for (FPP_RR_NODE* source : sources)
        if (source->routes().empty() && !source->default_dests().empty()) fpp_route_default(source);
    return true;
}
