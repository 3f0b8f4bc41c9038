// Node pool of the hash containers: memory handed out in small blocks and given back only
// all at once, when the pool is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/mem/mem.h"

// How a pool carves its chunks: each allocation is rounded up to a multiple of
// m_alignment (never less than the platform's fundamental alignment); the first
// m_chunks_per_size chunks are m_first_chunk_size bytes, and every m_chunks_per_size
// chunks the size is multiplied by m_growth_factor, up to m_max_chunk_size. A request
// larger than the current chunk size gets a chunk of its own.
struct YTL_MEM_POOL_SETUP_TABLE {
    uint8_t m_alignment;
    uint32_t m_first_chunk_size;
    uint32_t m_max_chunk_size;
    uint32_t m_growth_factor;
    uint32_t m_chunks_per_size;
};

class YTL_MEM_POOL {
public:
    MEM_CLASS_NEW_DELETE(YTL_MEM_POOL)

    explicit YTL_MEM_POOL(const YTL_MEM_POOL_SETUP_TABLE& setup);
    ~YTL_MEM_POOL();
    YTL_MEM_POOL(const YTL_MEM_POOL&) = delete;
    YTL_MEM_POOL& operator=(const YTL_MEM_POOL&) = delete;

    // Valid until the pool is destroyed.
    void* allocate(unsigned bytes);

private:
    struct CHUNK;

    size_t m_alignment;
    size_t m_chunk_size;
    size_t m_max_chunk_size;
    unsigned m_growth_factor;
    unsigned m_chunks_per_size;
    unsigned m_chunks_at_size = 0;
    CHUNK* m_chunks = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
};
