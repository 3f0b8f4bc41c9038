/*
 * A bump allocator over a linked list of raw chunks. Each allocation advances a cursor inside the
 * newest chunk. When a block does not fit, a new chunk is linked at the head and the rest of the
 * old one is abandoned. The destructor frees the chunks by walking that list.
 */
#include "host/ytl/ytl_mem_pool.h"

#include <algorithm>

struct YTL_MEM_POOL::CHUNK {
    CHUNK* m_next;
};

namespace {

const MEM_ALLOC_SITE s_chunk_site = {MEM_SEGMENT_NAME, "YTL_MEM_POOL"};

// Works for any nonzero alignment: (13 + 15) / 16 * 16 = 16.
size_t ytl_round_up(size_t n, size_t alignment) { return (n + alignment - 1) / alignment * alignment; }

}  // namespace

// Zero sizes, factors and counts are raised to 1, and the maximum is never below the first size,
// so the growth step stays defined.
YTL_MEM_POOL::YTL_MEM_POOL(const YTL_MEM_POOL_SETUP_TABLE& setup)
    : m_alignment(std::max<size_t>(setup.m_alignment, alignof(std::max_align_t))),
      m_chunk_size(std::max<size_t>(setup.m_first_chunk_size, 1)),
      m_max_chunk_size(std::max<size_t>(setup.m_max_chunk_size, m_chunk_size)),
      m_growth_factor(std::max<uint32_t>(setup.m_growth_factor, 1)),
      m_chunks_per_size(std::max<uint32_t>(setup.m_chunks_per_size, 1)) {
    // A table alignment that is not a power of two would break the rounding.
    if ((m_alignment & (m_alignment - 1)) != 0) m_alignment = alignof(std::max_align_t);
}

YTL_MEM_POOL::~YTL_MEM_POOL() {
    while (m_chunks != nullptr) {
        CHUNK* next = m_chunks->m_next;
        mem_delete_wrapper(m_chunks);
        m_chunks = next;
    }
}

void* YTL_MEM_POOL::allocate(unsigned bytes) {
    // A zero-byte request still takes one aligned block, so each call returns a distinct address.
    size_t size = ytl_round_up(std::max(bytes, 1u), m_alignment);
    uintptr_t at = ytl_round_up(reinterpret_cast<uintptr_t>(m_next), m_alignment);
    // The first call has no chunk at all and always takes one.
    if (m_next == nullptr || at + size > reinterpret_cast<uintptr_t>(m_end)) {
        // After m_chunks_per_size chunks of one size the size grows, capped at the maximum: 4096
        // with factor 2 and cap 16384 goes 4096, 8192, 16384, 16384.
        if (m_chunks_at_size == m_chunks_per_size) {
            m_chunk_size = std::min(m_chunk_size * m_growth_factor, m_max_chunk_size);
            m_chunks_at_size = 0;
        }
        // Room for the chunk link and for aligning the first block, whatever
        // alignment the allocator gives.
        size_t payload = std::max(size, m_chunk_size);
        size_t bytes_needed = sizeof(CHUNK) + m_alignment + payload;
        char* raw = static_cast<char*>(mem_new_array_wrapper(bytes_needed, &s_chunk_site, __FILE__));
        CHUNK* chunk = reinterpret_cast<CHUNK*>(raw);
        chunk->m_next = m_chunks;
        m_chunks = chunk;
        ++m_chunks_at_size;
        // The cursor starts past the link, so the link is never handed out.
        m_next = raw + sizeof(CHUNK);
        m_end = raw + bytes_needed;
        at = ytl_round_up(reinterpret_cast<uintptr_t>(m_next), m_alignment);
    }
    // Bytes skipped to reach alignment are not reused.
    m_next = reinterpret_cast<char*>(at + size);
    return reinterpret_cast<void*>(at);
}
