/*
 * Gathers, for each cell, the reasons its placement tries were refused, and turns the strongest of
 * them into one posted message. Every recording call goes through reason(), which keys reasons by
 * cell id and merges repeats of the same kind, asked cell, link and requirement into one REASON
 * whose count, codes, locations and nodes grow with each try. failures() and
 * failures_beyond_tree() let the placer rank cells, the latter leaving out refusals caused only by
 * the cell's own tree. post() orders the reasons and asks modules in turn for a message, falling
 * back to post_own_error() when none answers.
 */
#include "host/fpp/fpp_place_errors.h"

#include <algorithm>
#include <string>

#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_msgs.h"
#include "host/fpp/fpp_symbol.h"

namespace {

// Type failures are filed as a requirement under this one symbol, created on first use, so post()
// can tell them apart as general reasons.
FPP_SYMBOL fpp_type_requirement_name() {
    FPP_SYMBOL name = FPP_SYMBOL::lookup("TYPE");
    if (name.is_null()) name = FPP_SYMBOL::create("TYPE", 0);
    return name;
}

// Two requirements make the same reason only if name, value, amount and kind all match.
bool fpp_same_requirement(const FPP_REQUIREMENT& a, const FPP_REQUIREMENT& b) {
    return a.name() == b.name() && a.value() == b.value() && a.amount() == b.amount() && a.kind() == b.kind();
}

// An out-of-range code, such as -1 or a code equal to size, reads as "unknown failure" rather than
// indexing past the table.
const char* fpp_code_text(const char* const* table, int size, int code) {
    return code >= 0 && code < size ? table[code] : "unknown failure";
}

// Uses the module's description of the cell when it has a module, and the cell's own name
// otherwise.
std::string fpp_user_cell_name(FPP_CELL* cell) {
    return cell->module() ? cell->module()->user_cell_description(cell) : cell->name();
}

// Whether only cells of `cell`'s tree stand at `location`.
bool fpp_held_by_own_tree(const FPP_CELL* cell, const FPP_LOCATION* location) {
    // A null location, or one where no other cell stands, is not held; a single cell from another
    // tree is enough to make it false.
    if (location == nullptr) return false;
    const FPP_CELL* top = fpp_top_cell(cell);
    bool held = false;
    for (const FPP_CELL* there : location->get_cells()) {
        if (there == cell) continue;
        if (fpp_top_cell(there) != top) return false;
        held = true;
    }
    return held;
}

// Whether every signal through the full nodes comes from cells of `cell`'s tree.
bool fpp_congested_by_own_tree(const FPP_CELL* cell, const std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>& congested) {
    // An empty set never counts as own-tree, nor does a node with no routed sources or a source
    // with no route naming a source cell, so doubt counts the failure as beyond the tree.
    if (congested.empty()) return false;
    const FPP_CELL* top = fpp_top_cell(cell);
    for (const FPP_RR_NODE* node : congested) {
        if (node->routed_sources().empty()) return false;
        for (const FPP_RR_NODE* source : node->routed_sources()) {
            bool known = false;
            for (const FPP_ROUTE& route : source->routes()) {
                if (route.link == nullptr || route.link->src() == nullptr) continue;
                if (fpp_top_cell(route.link->src()) != top) return false;
                known = true;
            }
            if (!known) return false;
        }
    }
    return true;
}

}  // namespace

// post() clears the pointer of a message it posts, so only messages never posted are freed here.
FPP_PLACE_ERRORS::~FPP_PLACE_ERRORS() {
    for (std::pair<const int, std::vector<REASON>>& entry : m_reasons)
        for (REASON& reason : entry.second) delete reason.message;
}

FPP_PLACE_ERRORS::REASON& FPP_PLACE_ERRORS::reason(FPP_CELL* cell, int kind, FPP_CELL* asked,
                                                   const FPP_REQUIREMENT* requirement, const FPP_LINK* link) {
    // The first reason for a cell creates its empty list.
    std::vector<REASON>& reasons = m_reasons[cell->id()];
    for (REASON& known : reasons) {
        if (known.kind != kind || known.asked != asked || known.link != link) continue;
        // When no requirement is given, as for link, port-signal and module reasons, kind, asked
        // cell and link alone decide the match.
        if (requirement != nullptr && !fpp_same_requirement(known.requirement, *requirement)) continue;
        ++known.count;
        return known;
    }
    // The global order counter breaks ties later, so among equal counts the reason seen first
    // sorts first.
    REASON added;
    added.kind = kind;
    added.asked = asked;
    if (requirement != nullptr) added.requirement = *requirement;
    added.link = link;
    added.count = 1;
    added.order = m_next_order++;
    reasons.push_back(added);
    // The reference stays valid only until another reason is added for the same cell, so callers
    // update it at once.
    return reasons.back();
}

void FPP_PLACE_ERRORS::requirement_failed(FPP_CELL* cell, const FPP_REQUIREMENT& requirement, int code,
                                          FPP_LOCATION* location) {
    REASON& known = reason(cell, KIND_REQUIREMENT, cell, &requirement, nullptr);
    ++known.codes[code];
    if (location != nullptr) known.locations.insert(location);
}

void FPP_PLACE_ERRORS::type_failed(FPP_CELL* cell, int code, FPP_LOCATION* location) {
    // asked is the tree's top cell, so a module is asked about the whole cluster rather than the
    // member that failed.
    const FPP_REQUIREMENT requirement(fpp_type_requirement_name(), cell->type(), 1, 0);
    REASON& known = reason(cell, KIND_REQUIREMENT, fpp_top_cell(cell), &requirement, nullptr);
    ++known.codes[code];
    // own_tree is counted only for exhausted locations that cells of this cell's own tree alone
    // fill; failures_beyond_tree() subtracts it.
    if (code == FPP_REQUIREMENT::CODE_EXHAUSTED && fpp_held_by_own_tree(cell, location)) ++known.own_tree;
    if (location != nullptr) known.locations.insert(location);
}

void FPP_PLACE_ERRORS::link_failed(FPP_CELL* cell, const FPP_LINK* link, int code,
                                   const std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>& congested) {
    REASON& known = reason(cell, KIND_LINK, cell, nullptr, link);
    ++known.codes[code];
    // The full nodes accumulate across every try of this link.
    if (fpp_congested_by_own_tree(cell, congested)) ++known.own_tree;
    known.nodes.insert(congested.begin(), congested.end());
}

void FPP_PLACE_ERRORS::port_signal_failed(FPP_CELL* cell, int code) {
    REASON& known = reason(cell, KIND_PORT_SIGNAL, cell, nullptr, nullptr);
    ++known.codes[code];
}

void FPP_PLACE_ERRORS::module_refused(FPP_CELL* cell, FPP_MODULE* module, MSG_POST* message) {
    // The first refusal with a message speaks for the others.
    REASON& known = reason(cell, KIND_MODULE, cell, nullptr, nullptr);
    // The first module to refuse stays the refuser even if it gave no message; the first non-null
    // message is the one kept.
    if (known.refuser == nullptr) known.refuser = module;
    if (known.message == nullptr)
        known.message = message;
    else
        delete message;
}

void FPP_PLACE_ERRORS::fit_failed(FPP_CELL* cell, FPP_LOCATION* location, const FPP_FIT& fit) {
    // FIT_NO_ROOM becomes an exhausted type; every other unlisted result, such as wrong type or
    // outside region, becomes a type not offered.
    switch (fit.result) {
    case FPP_FIT::FIT_OK:
        return;
    case FPP_FIT::FIT_REQUIREMENT:
        // fit.requirement indexes the cell's own requirement list.
        requirement_failed(cell, cell->requirements()[static_cast<size_t>(fit.requirement)], fit.code, location);
        return;
    case FPP_FIT::FIT_PORT_SIGNAL:
        port_signal_failed(cell, fit.code);
        return;
    case FPP_FIT::FIT_NO_ROOM:
        type_failed(cell, FPP_REQUIREMENT::CODE_EXHAUSTED, location);
        return;
    default:
        type_failed(cell, FPP_REQUIREMENT::CODE_NOT_OFFERED, location);
        return;
    }
}

// A cell with no recorded reasons has zero failures.
int FPP_PLACE_ERRORS::failures(const FPP_CELL* cell) const {
    std::map<int, std::vector<REASON>>::const_iterator it = m_reasons.find(cell->id());
    int count = 0;
    if (it != m_reasons.end())
        for (const REASON& reason : it->second) count += reason.count;
    return count;
}

// For example, reasons with counts 3 and 2 and own_tree 1 and 0 give 4.
int FPP_PLACE_ERRORS::failures_beyond_tree(const FPP_CELL* cell) const {
    std::map<int, std::vector<REASON>>::const_iterator it = m_reasons.find(cell->id());
    int count = 0;
    if (it != m_reasons.end())
        for (const REASON& reason : it->second) count += reason.count - reason.own_tree;
    return count;
}

// Only a strictly greater count replaces the choice and the map runs in ascending code order, so a
// tie keeps the lowest code; a reason with no codes yields 0.
int FPP_PLACE_ERRORS::most_frequent_code(const REASON& reason) {
    int code = 0;
    int count = -1;
    for (const std::pair<const int, int>& seen : reason.codes)
        if (seen.second > count) {
            code = seen.first;
            count = seen.second;
        }
    return code;
}

MSG_POST* FPP_PLACE_ERRORS::ask(const REASON& reason, FPP_MODULE* module, bool* handled) const {
    const int code = most_frequent_code(reason);
    switch (reason.kind) {
    case KIND_REQUIREMENT:
        return module->user_error_requirement(reason.asked, reason.requirement, code, reason.locations, handled);
    case KIND_LINK: {
        // The module takes a non-const set, so it is given a copy and the stored nodes stay as
        // they are.
        std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> nodes = reason.nodes;
        return module->user_error_link(reason.asked, *reason.link, code, &nodes, handled);
    }
    case KIND_PORT_SIGNAL:
        return module->user_error_port_signal(reason.asked, code, handled);
    // Module refusals and unknown kinds have no question to ask; they are handled in post() and
    // post_own_error().
    default:
        return nullptr;
    }
}

void FPP_PLACE_ERRORS::post(FPP_CELL* cell, const std::vector<FPP_MODULE*>& modules) {
    std::map<int, std::vector<REASON>>::iterator it = m_reasons.find(cell->id());
    std::vector<REASON*> ordered;
    if (it != m_reasons.end())
        for (REASON& reason : it->second) ordered.push_back(&reason);
    // A location without room says least about the cell: such reasons come last.
    const FPP_SYMBOL type_name = fpp_type_requirement_name();
    const auto general = [&type_name](const REASON* reason) {
        return reason->kind == KIND_REQUIREMENT && reason->requirement.name() == type_name;
    };
    // A cell that only ever found its locations full was crowded out by what its cluster
    // could not have: the other cells of its cluster that failed on a requirement of
    // their own say why (a buffer's supply voltage for a pad of its channel).
    if (std::all_of(ordered.begin(), ordered.end(), general)) {
        for (FPP_CELL* mate : fpp_top_cell(cell)->descendants(FPP_NULL)) {
            // The cell's own reasons are already in the list, so only its mates are searched.
            std::map<int, std::vector<REASON>>::iterator found = mate == cell ? m_reasons.end() : m_reasons.find(mate->id());
            if (found == m_reasons.end()) continue;
            for (REASON& reason : found->second)
                if (reason.kind == KIND_REQUIREMENT && !general(&reason)) ordered.push_back(&reason);
        }
    }
    // Specific reasons come before TYPE ones, then higher counts, then earlier order: a link
    // refused twice comes before a TYPE failure seen five times.
    std::stable_sort(ordered.begin(), ordered.end(), [&general](const REASON* a, const REASON* b) {
        if (general(a) != general(b)) return !general(a);
        return a->count != b->count ? a->count > b->count : a->order < b->order;
    });

    // The first reason that yields a message posts it and ends the search.
    for (REASON* reason : ordered) {
        if (reason->kind == KIND_MODULE) {
            // A silent refusal explains nothing yet; the placer names the module if
            // nothing else does.
            if (reason->message == nullptr) continue;
            MSG_POST* message = reason->message;
            reason->message = nullptr;
            message->post();
            return;
        }
        // The asked cell's module is asked first, then every other non-null module in the order
        // given.
        std::vector<FPP_MODULE*> asked;
        if (reason->asked->module() != nullptr) asked.push_back(reason->asked->module());
        for (FPP_MODULE* module : modules)
            if (module != nullptr && module != reason->asked->module()) asked.push_back(module);
        for (FPP_MODULE* module : asked) {
            bool handled = false;
            MSG_POST* message = ask(*reason, module, &handled);
            if (message != nullptr) {
                message->post();
                return;
            }
            // A module that handled the reason without a message stops the asking for this reason,
            // and the loop moves to the next one.
            if (handled) break;
        }
    }
    // After the merge above, the front reason may belong to a mate cell rather than to this one.
    post_own_error(cell, ordered.empty() ? nullptr : ordered.front());
}

void FPP_PLACE_ERRORS::post_stopped(FPP_CELL* cell, long tries) {
    const std::string who = fpp_user_cell_name(cell);
    const std::string why =
        "the search for a placement stopped at its bound after " + std::to_string(tries) + " tries, while placing it";
    fpp_msg_cannot_place_cell(who.c_str(), why.c_str())->post();
}

void FPP_PLACE_ERRORS::post_own_error(FPP_CELL* cell, const REASON* reason) const {
    const std::string who = fpp_user_cell_name(cell);
    // This text stands when there is no reason or its kind has no description of its own.
    std::string why = "no location is left for it";
    if (reason != nullptr) {
        const int code = most_frequent_code(*reason);
        switch (reason->kind) {
        case KIND_REQUIREMENT:
            why = "requirement " + fpp_symbol_text(reason->requirement.name()) + " " +
                  fpp_symbol_text(reason->requirement.value()) + " of " + reason->asked->name() + ": " +
                  fpp_code_text(FPP_REQUIREMENT::code_desc, FPP_REQUIREMENT::CODE_MAX, code);
            break;
        case KIND_LINK:
            // "?" stands for a link end with no cell.
            why = "link from " + (reason->link->src() ? reason->link->src()->name() : std::string("?")) + "." +
                  fpp_symbol_text(reason->link->src_port()) + " to " +
                  (reason->link->dst() ? reason->link->dst()->name() : std::string("?")) + "." +
                  fpp_symbol_text(reason->link->dst_port()) + ": " +
                  fpp_code_text(FPP_LINK::code_desc, FPP_LINK::CODE_MAX, code);
            break;
        case KIND_PORT_SIGNAL:
            why = "its port signals disagree with the cells at the location";
            break;
        case KIND_MODULE:
            // A module refusal with a known refuser gets its own message naming that module
            // instead of the generic one.
            if (reason->refuser != nullptr) {
                fpp_msg_module_refused_locations(who.c_str(), reason->refuser->name().c_str())->post();
                return;
            }
            break;
        default:
            break;
        }
    }
    fpp_msg_cannot_place_cell(who.c_str(), why.c_str())->post();
}

// Uses the environment's modules when there is an environment; otherwise each distinct module of
// the design's cells, in cell order.
std::vector<FPP_MODULE*> fpp_error_modules(const FPP_DESIGN* design) {
    if (design->env() != nullptr) return design->env()->modules();
    std::vector<FPP_MODULE*> modules;
    for (const FPP_CELL* cell : design->get_cells())
        if (cell->module() != nullptr && std::find(modules.begin(), modules.end(), cell->module()) == modules.end())
            modules.push_back(cell->module());
    return modules;
}
