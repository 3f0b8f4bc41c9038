/*
 * Journals the states of registered mementos under marks so that they can be rolled back or
 * committed. When a registered memento is about to change, memento_changing clones it at most once
 * per mark in force; rollback pops journal entries back to a mark and restores each clone, and
 * commit folds entries under the dropped marks into the mark before. Each memento keeps its own
 * record of slot, generation, saved_at and num_saved, and a generation counter lets drop_journal
 * void every record without visiting it. The static s_edits count moves on every change, whether
 * tracked or not.
 */
#include "host/fpp/fpp_memento_manager.h"

#include <algorithm>

uint64_t FPP_MEMENTO_MANAGER::s_edits = 0;

FPP_MEMENTO_MANAGER* FPP_MEMENTO_MANAGER::get_instance() {
    // Built on the first call and destroyed at exit, when its destructor deletes any saved states
    // still in the journal.
    static FPP_MEMENTO_MANAGER s_instance;
    return &s_instance;
}

FPP_MEMENTO_MANAGER::~FPP_MEMENTO_MANAGER() {
    for (ENTRY& entry : m_journal) delete entry.saved;
}

void FPP_MEMENTO_MANAGER::register_memento(FPP_MEMENTO* memento) {
    if (memento == nullptr) MSG_INTERNAL_ERROR::report("memento != NULL", "FPP", __FILE__, __LINE__);
    note_edit();
    // A memento that already has a slot is tracked; only the edit count moves.
    if (memento->m_slot != UINT_MAX) return;
    memento->m_slot = static_cast<unsigned>(m_registered.size());
    m_registered.push_back(memento);
    memento->m_generation = m_generation;
    memento->m_saved_at = -1;
    memento->m_num_saved = 0;
    memento->listen(this);
}

void FPP_MEMENTO_MANAGER::unregister_memento(FPP_MEMENTO* memento) {
    note_edit();
    if (memento == nullptr || memento->m_slot == UINT_MAX) return;
    // A record from an older generation has nothing saved, so refreshing it first spares a walk of
    // the journal.
    refresh(memento);
    if (memento->m_num_saved > 0) {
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
    // The last one takes the freed slot.
    FPP_MEMENTO* last = m_registered.back();
    m_registered[memento->m_slot] = last;
    last->m_slot = memento->m_slot;
    m_registered.pop_back();
    memento->m_slot = UINT_MAX;
    memento->m_saved_at = -1;
    memento->m_num_saved = 0;
}

bool FPP_MEMENTO_MANAGER::is_registered(const FPP_MEMENTO* memento) const {
    return memento != nullptr && std::find(m_registered.begin(), m_registered.end(), memento) != m_registered.end();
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
    // m_marks is ascending, so a binary search finds whether the mark is in force.
    if (!std::binary_search(m_marks.begin(), m_marks.end(), mark))
        MSG_INTERNAL_ERROR::report("rollback to a mark in force", "FPP", __FILE__, __LINE__);
    // restore() makes the memento notify again; the flag keeps memento_changing from journaling
    // those changes.
    m_rolling_back = true;
    // Newest entries first, so a memento changed under several marks ends in its oldest state
    // since mark, and saved_at goes back to the mark each entry replaced.
    while (!m_journal.empty() && m_journal.back().mark >= mark) {
        ENTRY entry = m_journal.back();
        m_journal.pop_back();
        --entry.memento->m_num_saved;
        entry.memento->m_saved_at = entry.previous;
        entry.memento->restore(entry.saved);
    }
    m_rolling_back = false;
    while (m_marks.back() != mark) m_marks.pop_back();
}

// Example: marks [2, 5, 7], commit 5: before is 2 and the marks become [2]. Entries under 5 or 7
// whose memento already has an entry at 2 or later (previous >= 2) are deleted; the rest are
// re-tagged 2.
void FPP_MEMENTO_MANAGER::commit(int mark) {
    const std::vector<int>::iterator at = std::lower_bound(m_marks.begin(), m_marks.end(), mark);
    if (at == m_marks.end() || *at != mark)
        MSG_INTERNAL_ERROR::report("commit of a mark in force", "FPP", __FILE__, __LINE__);
    const int before = at == m_marks.begin() ? -1 : *(at - 1);
    m_marks.erase(at, m_marks.end());
    if (before < 0) {
        // No mark is left in force, so every saved state is let go.
        drop_journal();
        return;
    }
    // The journal is ordered by mark, so the entries to fold form its tail.
    size_t first = m_journal.size();
    while (first > 0 && m_journal[first - 1].mark >= mark) --first;
    size_t kept = first;
    for (size_t i = first; i < m_journal.size(); ++i) {
        ENTRY entry = m_journal[i];
        // The state at `before` is the oldest one saved since: a memento that has it
        // already needs no later one.
        if (entry.previous >= before) {
            delete entry.saved;
            --entry.memento->m_num_saved;
            entry.memento->m_saved_at = before;
            continue;
        }
        entry.mark = before;
        entry.memento->m_saved_at = before;
        m_journal[kept++] = entry;
    }
    m_journal.resize(kept);
}

void FPP_MEMENTO_MANAGER::forget_marks() {
    drop_journal();
    m_marks.clear();
}

void FPP_MEMENTO_MANAGER::drop_journal() {
    for (ENTRY& entry : m_journal) delete entry.saved;
    m_journal.clear();
    // A new generation clears every memento's record without visiting it. Should the
    // count come round, every record is cleared by hand (the order does not matter).
    if (++m_generation == 0) {
        // 0 is skipped as a generation, so every record is cleared by hand and set to 1.
        m_generation = 1;
        for (FPP_MEMENTO* memento : m_registered) {
            memento->m_generation = m_generation;
            memento->m_saved_at = -1;
            memento->m_num_saved = 0;
        }
    }
}

void FPP_MEMENTO_MANAGER::memento_changing(FPP_MEMENTO* memento) {
    note_edit();
    // Nothing is saved without a mark in force, during a rollback, or for an unregistered memento.
    if (m_marks.empty() || m_rolling_back || memento->m_slot == UINT_MAX) return;
    refresh(memento);
    const int mark = latest_mark();
    // Saved once per mark: the first change under a mark holds the state to return to.
    if (memento->m_saved_at == mark) return;
    // clone() runs before the change is made, so the entry holds the state as it was at the mark.
    ENTRY entry = {mark, memento->m_saved_at, memento, memento->clone()};
    m_journal.push_back(entry);
    memento->m_saved_at = mark;
    ++memento->m_num_saved;
}

void FPP_MEMENTO_MANAGER::memento_restored(FPP_MEMENTO* memento, FPP_MEMENTO* saved) {
    (void)memento;
    (void)saved;
    note_edit();
}
