// Lookup of a block or routing element by element type, position and index. Only ever
// searched, never walked, so its order does not matter. Open addressing in one array:
// a device build makes hundreds of thousands of lookups, and a node per entry (with the
// host allocator's accounting) and a rehash of each node's key on every probe made the
// lookups grow faster than the device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/dev/dev_types.h"

struct DYGR_POSITION_KEY {
    int element;
    int x;
    int y;
    int z;
    int index;
    bool operator==(const DYGR_POSITION_KEY&) const = default;
};

// Each slot holds a GID and its key's hash, eight bytes: the key itself is read back
// from the block or element through `key_of`, so a large die's tables take a third of
// the memory to build and grow, and a grow rehashes without reading the elements.
class DYGR_POSITION_MAP {
public:
    // DEV_ILLEGAL_GLOBAL_ID when the key is absent.
    template <class KEY_OF>
    DEV_GLOBAL_ID find(const DYGR_POSITION_KEY& key, const KEY_OF& key_of) const {
        if (m_slots.empty()) return DEV_ILLEGAL_GLOBAL_ID;
        return m_slots[slot_of(key, hash(key), key_of)].gid;
    }
    template <class KEY_OF>
    bool contains(const DYGR_POSITION_KEY& key, const KEY_OF& key_of) const {
        return find(key, key_of) != DEV_ILLEGAL_GLOBAL_ID;
    }
    // Keeps the first GID given for a key; false when the key was there already.
    // `key_of(gid)` must give `key` already.
    template <class KEY_OF>
    bool insert(const DYGR_POSITION_KEY& key, DEV_GLOBAL_ID gid, const KEY_OF& key_of) {
        DEV_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
        if (2 * (m_size + 1) > m_slots.size()) grow();
        const uint32_t h = hash(key);
        SLOT& slot = m_slots[slot_of(key, h, key_of)];
        if (slot.gid != DEV_ILLEGAL_GLOBAL_ID) return false;
        slot.hash = h;
        slot.gid = gid;
        ++m_size;
        return true;
    }
    size_t size() const { return m_size; }

private:
    struct SLOT {
        uint32_t hash = 0;
        DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
    };

    static uint64_t mix(uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h;
    }
    static uint32_t hash(const DYGR_POSITION_KEY& key) {
        const uint64_t a = (static_cast<uint64_t>(static_cast<uint32_t>(key.element)) << 32) | static_cast<uint32_t>(key.x);
        const uint64_t b = (static_cast<uint64_t>(static_cast<uint32_t>(key.y)) << 32) | static_cast<uint32_t>(key.z);
        return static_cast<uint32_t>(mix(mix(a ^ mix(b)) ^ static_cast<uint32_t>(key.index)));
    }
    // The key's slot, or the empty slot where it would go.
    template <class KEY_OF>
    size_t slot_of(const DYGR_POSITION_KEY& key, uint32_t h, const KEY_OF& key_of) const {
        const size_t mask = m_slots.size() - 1;
        size_t i = h & mask;
        while (m_slots[i].gid != DEV_ILLEGAL_GLOBAL_ID && !(m_slots[i].hash == h && key_of(m_slots[i].gid) == key))
            i = (i + 1) & mask;
        return i;
    }
    // Slots move by their hashes alone; no two stored keys are equal.
    void grow() {
        DEV_VECTOR<SLOT> old(m_slots.empty() ? 64 : 2 * m_slots.size());
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const SLOT& slot : old) {
            if (slot.gid == DEV_ILLEGAL_GLOBAL_ID) continue;
            size_t i = slot.hash & mask;
            while (m_slots[i].gid != DEV_ILLEGAL_GLOBAL_ID) i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    DEV_VECTOR<SLOT> m_slots;
    size_t m_size = 0;
};
