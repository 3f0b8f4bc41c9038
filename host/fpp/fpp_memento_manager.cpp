#include "host/fpp/fpp_memento_manager.h"

#include <algorithm>

FPP_MEMENTO_MANAGER* FPP_MEMENTO_MANAGER::get_instance() {
    static FPP_MEMENTO_MANAGER s_instance;
    return &s_instance;
}

FPP_MEMENTO_MANAGER::~FPP_MEMENTO_MANAGER() {
    for (ENTRY& entry : m_journal) delete entry.saved;
}

void FPP_MEMENTO_MANAGER::register_memento(FPP_MEMENTO* memento) {
    if (memento == nullptr) MSG_INTERNAL_ERROR::report("memento != NULL", "FPP", __FILE__, __LINE__);
    if (m_tracks.count(memento) != 0) return;
    m_tracks[memento] = TRACK();
    memento->listen(this);
}

void FPP_MEMENTO_MANAGER::unregister_memento(FPP_MEMENTO* memento) {
    std::unordered_map<const FPP_MEMENTO*, TRACK>::iterator it = m_tracks.find(memento);
    if (it == m_tracks.end()) return;
    if (it->second.num_entries > 0) {
        std::vector<ENTRY> kept;
        kept.reserve(m_journal.size());
        for (ENTRY& entry : m_journal) {
            if (entry.memento == memento)
                delete entry.saved;
            else
                kept.push_back(entry);
        }
        m_journal.swap(kept);
    }
    m_tracks.erase(it);
}

bool FPP_MEMENTO_MANAGER::is_registered(const FPP_MEMENTO* memento) const {
    return m_tracks.count(memento) != 0;
}

int FPP_MEMENTO_MANAGER::mark() {
    const int mark = m_next_mark++;
    m_marks.push_back(mark);
    return mark;
}

bool FPP_MEMENTO_MANAGER::changed_since(int mark) const {
    // Entries are appended under non-decreasing marks, so the last one has the latest.
    return !m_journal.empty() && m_journal.back().mark >= mark;
}

void FPP_MEMENTO_MANAGER::rollback(int mark) {
    if (!std::binary_search(m_marks.begin(), m_marks.end(), mark))
        MSG_INTERNAL_ERROR::report("rollback to a mark in force", "FPP", __FILE__, __LINE__);
    m_rolling_back = true;
    while (!m_journal.empty() && m_journal.back().mark >= mark) {
        ENTRY entry = m_journal.back();
        m_journal.pop_back();
        TRACK& track = m_tracks[entry.memento];
        --track.num_entries;
        track.saved_at = -1;
        entry.memento->restore(entry.saved);
    }
    m_rolling_back = false;
    while (m_marks.back() != mark) m_marks.pop_back();
}

void FPP_MEMENTO_MANAGER::forget_marks() {
    for (ENTRY& entry : m_journal) {
        TRACK& track = m_tracks[entry.memento];
        track.saved_at = -1;
        track.num_entries = 0;
        delete entry.saved;
    }
    m_journal.clear();
    m_marks.clear();
}

void FPP_MEMENTO_MANAGER::memento_changing(FPP_MEMENTO* memento) {
    if (m_marks.empty() || m_rolling_back) return;
    std::unordered_map<const FPP_MEMENTO*, TRACK>::iterator it = m_tracks.find(memento);
    if (it == m_tracks.end()) return;
    const int mark = latest_mark();
    if (it->second.saved_at == mark) return;
    ENTRY entry = {mark, memento, memento->clone()};
    m_journal.push_back(entry);
    it->second.saved_at = mark;
    ++it->second.num_entries;
}

void FPP_MEMENTO_MANAGER::memento_restored(FPP_MEMENTO* memento, FPP_MEMENTO* saved) {
    (void)memento;
    (void)saved;
}
