// Mementos of the host's periphery placer: state that the host's memento manager can
// checkpoint and put back when the placer rolls back.
#pragma once

#include <climits>
#include <unordered_map>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/mem/mem.h"
#include "host/msg/msg.h"

class FPP_MEMENTO;

class FPP_MEMENTO_LISTENER {
public:
    virtual ~FPP_MEMENTO_LISTENER() {}
    // Called before `memento` changes.
    virtual void memento_changing(FPP_MEMENTO* memento) = 0;
    // Called when `memento` takes back the state of `saved`, before `saved` is deleted.
    virtual void memento_restored(FPP_MEMENTO* memento, FPP_MEMENTO* saved) = 0;
};

class FPP_MEMENTO {
public:
    FPP_MEMENTO() {}
    // A copy starts untracked: the manager's record belongs to the original.
    FPP_MEMENTO(const FPP_MEMENTO&) {}
    FPP_MEMENTO& operator=(const FPP_MEMENTO&) { return *this; }
    virtual ~FPP_MEMENTO() {}
    virtual void listen(FPP_MEMENTO_LISTENER* listener) = 0;
    // A copy of the state, with no listeners.
    virtual FPP_MEMENTO* clone() = 0;
    // Takes back the state of `saved` and deletes it.
    virtual void restore(FPP_MEMENTO* saved) = 0;

private:
    friend class FPP_MEMENTO_MANAGER;
    // The memento manager's record of this memento, kept here so that a change costs no
    // look-up: its place among the registered ones (UINT_MAX: not tracked), the mark of
    // its latest saved state, how many it has. The last two count only while m_generation
    // is the manager's: letting go of every saved state then need not visit the mementos.
    unsigned m_slot = UINT_MAX;
    unsigned m_generation = 0;
    int m_saved_at = -1;
    int m_num_saved = 0;
};

// A memento whose state is one copyable value.
template <class T>
class FPP_SIMPLE_MEMENTO : public FPP_MEMENTO {
public:
    MEM_CLASS_NEW_DELETE(FPP_SIMPLE_MEMENTO)

    FPP_SIMPLE_MEMENTO() {}
    explicit FPP_SIMPLE_MEMENTO(const T& value) : m_value(value) {}
    ~FPP_SIMPLE_MEMENTO() override {}

    void listen(FPP_MEMENTO_LISTENER* listener) override { m_listeners.push_back(listener); }

    FPP_MEMENTO* clone() override { return new FPP_SIMPLE_MEMENTO<T>(m_value); }

    void restore(FPP_MEMENTO* saved) override {
        FPP_SIMPLE_MEMENTO<T>* other = dynamic_cast<FPP_SIMPLE_MEMENTO<T>*>(saved);
        if (other == nullptr) MSG_INTERNAL_ERROR::report("b_cast", "FPP", __FILE__, __LINE__);
        for (FPP_MEMENTO_LISTENER* listener : m_listeners) listener->memento_restored(this, saved);
        if (other != this) {
            m_value = other->m_value;
            delete other;
        }
    }

    T& value() { return m_value; }
    const T& value() const { return m_value; }
    const std::vector<FPP_MEMENTO_LISTENER*>& listeners() const { return m_listeners; }

private:
    T m_value;
    std::vector<FPP_MEMENTO_LISTENER*> m_listeners;
};

typedef std::unordered_map<FPP_SYMBOL, int, FPP_SYMBOL_HASH> FPP_SYMBOL_INT_MAP;
