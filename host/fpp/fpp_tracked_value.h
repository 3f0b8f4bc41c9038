// State of a placer object that the memento manager checkpoints: the owner reads it
// with get() and changes it only through modify(), which first tells the manager.
#pragma once

#include "host/fpp/fpp_memento_manager.h"

template <class T>
class FPP_TRACKED_VALUE : public FPP_MEMENTO {
public:
    MEM_CLASS_NEW_DELETE(FPP_TRACKED_VALUE)

    FPP_TRACKED_VALUE() { FPP_MEMENTO_MANAGER::get_instance()->register_memento(this); }
    ~FPP_TRACKED_VALUE() override {
        if (FPP_MEMENTO_MANAGER::is_tracked(this)) FPP_MEMENTO_MANAGER::get_instance()->unregister_memento(this);
        delete m_more_listeners;
    }
    FPP_TRACKED_VALUE(const FPP_TRACKED_VALUE&) = delete;
    FPP_TRACKED_VALUE& operator=(const FPP_TRACKED_VALUE&) = delete;

    const T& get() const { return m_value; }
    T& modify() {
        if (m_listener != nullptr) m_listener->memento_changing(this);
        if (m_more_listeners != nullptr)
            for (FPP_MEMENTO_LISTENER* listener : *m_more_listeners) listener->memento_changing(this);
        return m_value;
    }

    void listen(FPP_MEMENTO_LISTENER* listener) override {
        if (m_listener == nullptr) {
            m_listener = listener;
            return;
        }
        if (m_more_listeners == nullptr) m_more_listeners = new std::vector<FPP_MEMENTO_LISTENER*>;
        m_more_listeners->push_back(listener);
    }
    FPP_MEMENTO* clone() override { return new FPP_TRACKED_VALUE<T>(m_value); }
    void restore(FPP_MEMENTO* saved) override {
        FPP_TRACKED_VALUE<T>* other = dynamic_cast<FPP_TRACKED_VALUE<T>*>(saved);
        if (other == nullptr) MSG_INTERNAL_ERROR::report("saved memento of the same kind", "FPP", __FILE__, __LINE__);
        if (m_listener != nullptr) m_listener->memento_restored(this, saved);
        if (m_more_listeners != nullptr)
            for (FPP_MEMENTO_LISTENER* listener : *m_more_listeners) listener->memento_restored(this, saved);
        if (other == this) return;
        m_value = other->m_value;
        delete other;
    }

private:
    // A saved copy: not registered, nobody listens.
    explicit FPP_TRACKED_VALUE(const T& value) : m_value(value) {}

    // The first listener in the object; the rare others out of line. Every location,
    // resource and node has a tracked value, so each word here is one per object.
    FPP_MEMENTO_LISTENER* m_listener = nullptr;
    std::vector<FPP_MEMENTO_LISTENER*>* m_more_listeners = nullptr;
    T m_value;
};
