// The periphery placer's memento manager: records the state of registered mementos as it
// was at each mark, so that the placer can undo an attempt or learn whether anything
// changed since a mark.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "fitter/h/fpp_mementos_export.h"

class FPP_MEMENTO_MANAGER : public FPP_MEMENTO_LISTENER {
public:
    static FPP_MEMENTO_MANAGER* get_instance();

    // Starts listening to `memento`; a memento registered twice is tracked once.
    void register_memento(FPP_MEMENTO* memento);
    // Stops tracking `memento` and drops what was saved of it; its owner calls this
    // before the memento goes away.
    void unregister_memento(FPP_MEMENTO* memento);
    // A check for tests and assertions, not for a hot path: `memento` may be gone, so its
    // own record cannot answer and the registered ones are walked.
    bool is_registered(const FPP_MEMENTO* memento) const;
    // Whether `memento` (a live one) is registered: its own record answers.
    static bool is_tracked(const FPP_MEMENTO* memento) { return memento->m_slot != UINT_MAX; }

    // A new mark; marks grow in the order they are taken.
    int mark();
    // Whether a registered memento changed since `mark` was taken.
    bool changed_since(int mark) const;
    // Puts every registered memento back to its state at `mark`. The mark stays usable;
    // later marks are dropped. Rolling back to a mark that was dropped or never taken is
    // an internal error.
    void rollback(int mark);
    // Keeps what changed since `mark`: drops it and the later marks. What was saved under
    // them now belongs to the mark before, or is let go when no mark is left in force.
    // Committing a mark that was dropped or never taken is an internal error.
    void commit(int mark);

    // Drops every mark and everything saved; the mementos stay registered.
    void forget_marks();

    // A count that every change of the placer's objects moves: their tracked state
    // (through the mementos, undoing included) and their make-up (note_edit()). Equal
    // counts mean nothing changed in between.
    static uint64_t edits() { return s_edits; }
    static void note_edit() { ++s_edits; }

    void memento_changing(FPP_MEMENTO* memento) override;
    void memento_restored(FPP_MEMENTO* memento, FPP_MEMENTO* saved) override;

    ~FPP_MEMENTO_MANAGER() override;

private:
    FPP_MEMENTO_MANAGER() = default;
    FPP_MEMENTO_MANAGER(const FPP_MEMENTO_MANAGER&) = delete;
    FPP_MEMENTO_MANAGER& operator=(const FPP_MEMENTO_MANAGER&) = delete;

    struct ENTRY {
        int mark;
        int previous;  // the mark of the memento's entry before this one, -1 if none
        FPP_MEMENTO* memento;
        FPP_MEMENTO* saved;
    };

    int latest_mark() const { return m_marks.empty() ? -1 : m_marks.back(); }
    // Brings the memento's record up to the current generation: a record of an earlier one
    // has nothing saved.
    void refresh(FPP_MEMENTO* memento) const {
        if (memento->m_generation == m_generation) return;
        memento->m_generation = m_generation;
        memento->m_saved_at = -1;
        memento->m_num_saved = 0;
    }
    // Lets go of every saved state; the journal is empty after.
    void drop_journal();

    // The registered mementos, each at the slot its record names: registering and letting
    // go cost no look-up by address (a device registers and unregisters every object's
    // memento). The order means nothing.
    std::vector<FPP_MEMENTO*> m_registered;
    std::vector<ENTRY> m_journal;
    std::vector<int> m_marks;  // the marks in force, ascending
    int m_next_mark = 0;
    unsigned m_generation = 1;
    static uint64_t s_edits;
    bool m_rolling_back = false;
};
