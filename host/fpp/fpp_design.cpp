/*
 * Owns the periphery design's cells and links and keeps three indexes over the cells: by type, by
 * payload in a hash, and, for payloads below 2^24, a vector slot holding the lowest-id cell of
 * each payload. The private add, remove and *_changed methods, open to the friend classes FPP_CELL
 * and FPP_LINK, keep those indexes in step with edits. Cell ids are positions in m_cells, so every
 * list here stays in id order. A propagation can be parked together with the edit count, and it is
 * handed back only while that count is unchanged.
 */
#include "host/fpp/fpp_design.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <ostream>

#include "host/fpp/fpp_cell.h"
#include "host/fio/fio_dump.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_order.h"
#include "host/fpp/fpp_propagate.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_symbol.h"

FPP_DESIGN::FPP_DESIGN(FPP_DEVICE* device) : m_device(device), m_env(nullptr) {
    if (device == nullptr) MSG_INTERNAL_ERROR::report("device != NULL", "FPP", __FILE__, __LINE__);
}

FPP_DESIGN::~FPP_DESIGN() {
    // Released before any cell or link below is touched.
    m_kept_propagation.reset();
    // Undoing past the design's end would bring back cells that no longer exist.
    FPP_MEMENTO_MANAGER::get_instance()->forget_marks();
    // Routes come off while every link still points at live cells; then the cells leave their
    // locations, newest first, and only after that are links and cells deleted.
    for (const FPP_LINK* link : m_links) fpp_unroute_link(link);
    for (std::vector<FPP_CELL*>::reverse_iterator it = m_cells.rbegin(); it != m_cells.rend(); ++it) (*it)->unplace();
    mem_stl_delete_all_pointers(m_links);
    mem_stl_delete_all_pointers(m_cells);
}

void FPP_DESIGN::keep_propagation(std::unique_ptr<FPP_PROPAGATION> propagation) {
    m_kept_propagation = std::move(propagation);
    // take_propagation compares the edit count recorded here with the current one.
    m_kept_at = FPP_MEMENTO_MANAGER::edits();
}

std::unique_ptr<FPP_PROPAGATION> FPP_DESIGN::take_propagation() {
    std::unique_ptr<FPP_PROPAGATION> kept = std::move(m_kept_propagation);
    // The member is emptied either way, so a second take returns null; if edits() has moved from
    // the count recorded at keeping, the stale propagation is destroyed here instead of returned.
    if (kept != nullptr && m_kept_at != FPP_MEMENTO_MANAGER::edits()) kept.reset();
    return kept;
}

std::vector<FPP_CELL*> FPP_DESIGN::get_cells(FPP_SYMBOL type) const {
    // Each id is its cell's index, so m_cells needs no sort; find, unlike operator[], adds no
    // entry for an unknown type.
    if (type.is_null()) return m_cells;
    std::map<FPP_SYMBOL, std::vector<FPP_CELL*>>::const_iterator it = m_cells_by_type.find(type);
    return it == m_cells_by_type.end() ? std::vector<FPP_CELL*>() : it->second;
}

FPP_CELL* FPP_DESIGN::get_cell_by_payload(int64_t payload) const {
    // The direct slot mirrors the front of the hashed list; payloads past the vector and negative
    // ones use the hash, where -1 is never stored, so it yields null.
    if (payload >= 0 && payload < static_cast<int64_t>(m_first_by_payload.size()))
        return m_first_by_payload[static_cast<size_t>(payload)];
    const auto it = m_cells_by_payload.find(payload);
    // An entry can remain with an empty list after its last cell leaves.
    return it == m_cells_by_payload.end() || it->second.empty() ? nullptr : it->second.front();
}

FPP_CELL* FPP_DESIGN::add_cell(FPP_MODULE* module) {
    FPP_CELL* cell = new FPP_CELL(this, module, static_cast<int>(m_cells.size()));
    m_cells.push_back(cell);
    return cell;
}

void FPP_DESIGN::add_link(FPP_LINK* link) {
    FPP_MEMENTO_MANAGER::note_edit();
    m_links.push_back(link);
}

void FPP_DESIGN::remove_link(FPP_LINK* link) {
    FPP_MEMENTO_MANAGER::note_edit();
    // Unrouted while the link is still listed on its cells and in the design.
    fpp_unroute_link(link);
    // A missing end is skipped; when both ends are one cell, the second erase finds nothing.
    for (FPP_CELL* cell : {link->src(), link->dst()}) {
        if (cell == nullptr) continue;
        std::vector<FPP_LINK*>& links = cell->m_links;
        links.erase(std::remove(links.begin(), links.end(), link), links.end());
    }
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
    delete link;
}

void FPP_DESIGN::type_changed(FPP_CELL* cell, FPP_SYMBOL old_type) {
    // Null types are never indexed; get_cells(FPP_NULL) reads m_cells instead.
    if (!old_type.is_null()) fpp_erase_from(m_cells_by_type[old_type], cell);
    if (!cell->type().is_null()) fpp_insert_by_id(m_cells_by_type[cell->type()], cell);
}

void FPP_DESIGN::payload_changed(FPP_CELL* cell, int64_t old_payload) {
    // The old payload's slot is refreshed after the erase, so it names the next lowest-id holder
    // or null.
    if (old_payload != FPP_UNUSED_CELL_PAYLOAD) {
        fpp_erase_from(m_cells_by_payload[old_payload], cell);
        index_first_by_payload(old_payload);
    }
    if (cell->payload() != FPP_UNUSED_CELL_PAYLOAD) {
        fpp_insert_by_id(m_cells_by_payload[cell->payload()], cell);
        index_first_by_payload(cell->payload());
    }
}

void FPP_DESIGN::index_first_by_payload(int64_t payload) {
    // Payloads beyond atom ids go by hash alone.
    const int64_t indexed = int64_t{1} << 24;
    // Only payloads in [0, 16777216) get a slot: payload 5 with a vector of size 3 grows it to 6,
    // leaving slots 3 and 4 null until indexed.
    if (payload < 0 || payload >= indexed) return;
    const std::vector<FPP_CELL*>& holders = m_cells_by_payload[payload];
    const size_t at = static_cast<size_t>(payload);
    if (at >= m_first_by_payload.size()) m_first_by_payload.resize(at + 1, nullptr);
    m_first_by_payload[at] = holders.empty() ? nullptr : holders.front();
}

void FPP_DESIGN::write(std::ostream& out) const {
    out << "periphery design: " << m_cells.size() << " cells, " << m_links.size() << " links\n";
    for (const FPP_CELL* cell : m_cells) {
        cell->print(out);
        out << "\n  children";
        for (const FPP_CELL* child : cell->children()) out << " " << child->id();
        out << "\n";
        for (const FPP_REQUIREMENT& requirement : cell->requirements())
            out << "  requirement " << fpp_symbol_text(requirement.name()) << " "
                << fpp_symbol_text(requirement.value()) << " amount " << requirement.amount() << " kind "
                << requirement.kind() << "\n";
        for (const std::pair<const FPP_SYMBOL, int>& signal : cell->port_signals())
            out << "  port_signal " << fpp_symbol_text(signal.first) << " " << signal.second << "\n";
        if (const FPP_REGION_CONSTRAINT* region = cell->region_constraint()) {
            const FPP_BBOX box = region->bbox();
            out << "  region";
            if (region->location()) out << " location " << region->location()->id();
            out << " box " << box.x0() << " " << box.y0() << " " << box.x1() << " " << box.y1() << " \""
                << region->description() << "\"\n";
        }
    }
    for (const FPP_LINK* link : m_links) {
        // A missing end prints as -1.
        out << "link " << (link->src() ? link->src()->id() : -1) << "." << fpp_symbol_text(link->src_port())
            << " -> " << (link->dst() ? link->dst()->id() : -1) << "." << fpp_symbol_text(link->dst_port());
        for (const FPP_SYMBOL& symbol : link->symbols()) out << " " << fpp_symbol_text(symbol);
        out << "\n";
    }
}

void FPP_DESIGN::write_placement(std::ostream& out) const {
    for (const FPP_CELL* cell : m_cells) {
        const FPP_LOCATION* location = cell->location();
        out << cell->id() << " \"" << cell->name() << "\" -> ";
        if (location)
            out << location->id() << " \"" << location->name() << "\"\n";
        else
            out << "unplaced\n";
    }
}

static bool fpp_write_file(const std::string& file_name, const FPP_DESIGN& design, bool placement) {
    std::ostringstream out;
    if (placement)
        design.write_placement(out);
    else
        design.write(out);
    return fio_write_dump_file(file_name, out.str(), false);
}

bool FPP_DESIGN::write_to_file(const std::string& file_name) const {
    return fpp_write_file(file_name, *this, false);
}

bool FPP_DESIGN::write_placement_to_file(const std::string& file_name) const {
    return fpp_write_file(file_name, *this, true);
}
