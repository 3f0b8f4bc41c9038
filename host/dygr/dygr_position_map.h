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

class DYGR_POSITION_MAP {
public:
    // DEV_ILLEGAL_GLOBAL_ID when the key is absent.
    DEV_GLOBAL_ID find(const DYGR_POSITION_KEY& key) const {
        if (m_slots.empty()) return DEV_ILLEGAL_GLOBAL_ID;
        return m_slots[slot_of(key)].gid;
    }
    bool contains(const DYGR_POSITION_KEY& key) const { return find(key) != DEV_ILLEGAL_GLOBAL_ID; }
    // Keeps the first GID given for a key; false when the key was there already.
    bool insert(const DYGR_POSITION_KEY& key, DEV_GLOBAL_ID gid) {
        DEV_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
        if (2 * (m_size + 1) > m_slots.size()) grow();
        SLOT& slot = m_slots[slot_of(key)];
        if (slot.gid != DEV_ILLEGAL_GLOBAL_ID) return false;
        slot.key = key;
        slot.gid = gid;
        ++m_size;
        return true;
    }
    size_t size() const { return m_size; }

private:
    struct SLOT {
        DYGR_POSITION_KEY key;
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
    static uint64_t hash(const DYGR_POSITION_KEY& key) {
        const uint64_t a = (static_cast<uint64_t>(static_cast<uint32_t>(key.element)) << 32) | static_cast<uint32_t>(key.x);
        const uint64_t b = (static_cast<uint64_t>(static_cast<uint32_t>(key.y)) << 32) | static_cast<uint32_t>(key.z);
        return mix(mix(a ^ mix(b)) ^ static_cast<uint32_t>(key.index));
    }
    // The key's slot, or the empty slot where it would go.
    size_t slot_of(const DYGR_POSITION_KEY& key) const {
        const size_t mask = m_slots.size() - 1;
        size_t i = static_cast<size_t>(hash(key)) & mask;
        while (m_slots[i].gid != DEV_ILLEGAL_GLOBAL_ID && !(m_slots[i].key == key)) i = (i + 1) & mask;
        return i;
    }
    void grow() {
        DEV_VECTOR<SLOT> old(m_slots.empty() ? 64 : 2 * m_slots.size());
        old.swap(m_slots);
        for (const SLOT& slot : old)
            if (slot.gid != DEV_ILLEGAL_GLOBAL_ID) m_slots[slot_of(slot.key)] = slot;
    }

    DEV_VECTOR<SLOT> m_slots;
    size_t m_size = 0;
};
