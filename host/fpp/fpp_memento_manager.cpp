#include "host/fpp/fpp_memento_manager.h"

#include <algorithm>

uint64_t FPP_MEMENTO_MANAGER::s_edits = 0;

FPP_MEMENTO_MANAGER* FPP_MEMENTO_MANAGER::get_instance() {
    static FPP_MEMENTO_MANAGER s_instance;
    return &s_instance;
}

FPP_MEMENTO_MANAGER::~FPP_MEMENTO_MANAGER() {
    for (ENTRY& entry : m_journal) delete entry.saved;
}

void FPP_MEMENTO_MANAGER::register_memento(FPP_MEMENTO* memento) {
    if (memento == nullptr) MSG_INTERNAL_ERROR::report("memento != NULL", "FPP", __FILE__, __LINE__);
    note_edit();
    if (!m_registered.insert(memento)) return;
    memento->m_tracked = true;
    memento->m_generation = m_generation;
    memento->m_saved_at = -1;
    memento->m_num_saved = 0;
    memento->listen(this);
}

void FPP_MEMENTO_MANAGER::unregister_memento(FPP_MEMENTO* memento) {
    note_edit();
    if (!m_registered.erase(memento)) return;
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
    memento->m_tracked = false;
    memento->m_saved_at = -1;
    memento->m_num_saved = 0;
}

bool FPP_MEMENTO_MANAGER::is_registered(const FPP_MEMENTO* memento) const {
    return m_registered.contains(memento);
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
        --entry.memento->m_num_saved;
        entry.memento->m_saved_at = entry.previous;
        entry.memento->restore(entry.saved);
    }
    m_rolling_back = false;
    while (m_marks.back() != mark) m_marks.pop_back();
}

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
        m_generation = 1;
        m_registered.for_each([this](const FPP_MEMENTO* each) {
            FPP_MEMENTO* memento = const_cast<FPP_MEMENTO*>(each);
            memento->m_generation = m_generation;
            memento->m_saved_at = -1;
            memento->m_num_saved = 0;
        });
    }
}

void FPP_MEMENTO_MANAGER::memento_changing(FPP_MEMENTO* memento) {
    note_edit();
    if (m_marks.empty() || m_rolling_back || !memento->m_tracked) return;
    refresh(memento);
    const int mark = latest_mark();
    if (memento->m_saved_at == mark) return;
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

size_t FPP_MEMENTO_MANAGER::REGISTRY::home(const FPP_MEMENTO* memento) const {
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(memento)) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(key >> (64 - m_bits));
}

size_t FPP_MEMENTO_MANAGER::REGISTRY::slot_of(const FPP_MEMENTO* memento) const {
    const size_t mask = m_slots.size() - 1;
    size_t i = home(memento);
    while (m_slots[i] != nullptr && m_slots[i] != memento) i = (i + 1) & mask;
    return i;
}

bool FPP_MEMENTO_MANAGER::REGISTRY::contains(const FPP_MEMENTO* memento) const {
    return memento != nullptr && !m_slots.empty() && m_slots[slot_of(memento)] == memento;
}

bool FPP_MEMENTO_MANAGER::REGISTRY::insert(const FPP_MEMENTO* memento) {
    if (2 * (m_size + 1) > m_slots.size()) grow();
    const FPP_MEMENTO*& slot = m_slots[slot_of(memento)];
    if (slot == memento) return false;
    slot = memento;
    ++m_size;
    return true;
}

bool FPP_MEMENTO_MANAGER::REGISTRY::erase(const FPP_MEMENTO* memento) {
    if (!contains(memento)) return false;
    const size_t mask = m_slots.size() - 1;
    size_t hole = slot_of(memento);
    // Backward shift: a later entry of the run moves into the hole unless its home lies
    // cyclically after the hole, so that every entry stays reachable from its home.
    for (size_t next = (hole + 1) & mask; m_slots[next] != nullptr; next = (next + 1) & mask) {
        const size_t at = home(m_slots[next]);
        if (((next - at) & mask) >= ((next - hole) & mask)) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = nullptr;
    --m_size;
    return true;
}

void FPP_MEMENTO_MANAGER::REGISTRY::grow() {
    std::vector<const FPP_MEMENTO*> old(m_slots.empty() ? 256 : 2 * m_slots.size(), nullptr);
    old.swap(m_slots);
    m_bits = 0;
    while ((size_t{1} << m_bits) < m_slots.size()) ++m_bits;
    for (const FPP_MEMENTO* memento : old)
        if (memento != nullptr) m_slots[slot_of(memento)] = memento;
}
