// Orders of the periphery placer's objects. Sets and maps of cells, locations and
// routing nodes are ordered by id, never by address, so that runs repeat exactly.
#pragma once

#include <algorithm>
#include <vector>

template <class T>
struct FPP_LESS_PTR_BY_ID {
    // A null pointer sorts first.
    bool operator()(const T* a, const T* b) const {
        if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
        return a->id() < b->id();
    }
};

// Inserts `object` into a list kept in id order; an object already there stays once.
template <class T>
void fpp_insert_by_id(std::vector<T*>& list, T* object) {
    // Objects mostly come in id order: the last one is then the only one read.
    if (object != nullptr && (list.empty() || (list.back() != nullptr && list.back()->id() < object->id()))) {
        list.push_back(object);
        return;
    }
    typename std::vector<T*>::iterator it = std::lower_bound(list.begin(), list.end(), object, FPP_LESS_PTR_BY_ID<T>());
    if (it == list.end() || *it != object) list.insert(it, object);
}

template <class T>
void fpp_erase_from(std::vector<T*>& list, T* object) {
    typename std::vector<T*>::iterator it = std::find(list.begin(), list.end(), object);
    if (it != list.end()) list.erase(it);
}
