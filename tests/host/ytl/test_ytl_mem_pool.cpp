/*
 * Checks YTL_MEM_POOL: blocks of mixed small sizes are aligned for any standard type and never
 * overlap, and the default memory segment counts the pool's chunks from the first allocation until
 * the pool is destroyed. pool_usage sums the live objects and bytes of every usage site named
 * "YTL_MEM_POOL". The tests compare those sums with values taken before the pool exists, so pools
 * alive elsewhere do not skew the counts. s_set_setup gives the chunk sizes the growth test relies
 * on.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "host/ytl/ytl_mem_pool.h"

namespace {

struct POOL_USAGE {
    uint64_t chunks = 0;
    uint64_t bytes = 0;
};

POOL_USAGE pool_usage() {
    POOL_USAGE total;
    for (const MEM_SITE_USAGE& u : MEM_MANAGER::get_default_segment().usage()) {
        if (u.name != "YTL_MEM_POOL") continue;
        total.chunks += u.live_objects;
        total.bytes += u.live_bytes;
    }
    return total;
}

const YTL_MEM_POOL_SETUP_TABLE s_set_setup = {4, 256, 4096, 4, 3};

}  // namespace

TEST(YtlMemPool, BlocksAreAlignedAndDisjoint) {
    YTL_MEM_POOL pool(s_set_setup);
    std::vector<unsigned char*> blocks;
    // Sizes cycle through 1 to 40 bytes; each block is filled with the low byte of its index and
    // checked only after all 600 exist, so any overlap would show up as another block's byte.
    for (unsigned i = 0; i < 600; ++i) {
        unsigned size = 1 + i % 40;
        auto* p = static_cast<unsigned char*>(pool.allocate(size));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, int(i & 0xff), size);
        blocks.push_back(p);
    }
    for (unsigned i = 0; i < blocks.size(); ++i) {
        unsigned size = 1 + i % 40;
        for (unsigned j = 0; j < size; ++j) ASSERT_EQ(blocks[i][j], i & 0xff) << i;
    }
}

// Three chunks of 256 bytes, three of 1024, then chunks of 4096.
TEST(YtlMemPool, ChunksGrowAndAreCountedUntilDestroyed) {
    POOL_USAGE before = pool_usage();
    {
        YTL_MEM_POOL pool(s_set_setup);
        // Constructing the pool allocates no chunk.
        EXPECT_EQ(pool_usage().chunks, before.chunks);
        for (int i = 0; i < 1000; ++i) pool.allocate(16);
        // 1000 blocks of 16 bytes need 16000 bytes; the nine chunks 3 × 256 + 3 × 1024 + 3 × 4096
        // = 16128 bytes cover that.
        EXPECT_EQ(pool_usage().chunks - before.chunks, 9u);
        EXPECT_GE(pool_usage().bytes - before.bytes, 16000u);

        // A 10000-byte request is larger than any chunk size so far and adds exactly one chunk;
        // the memset shows all of it is writable.
        void* big = pool.allocate(10000);
        std::memset(big, 0, 10000);
        EXPECT_EQ(pool_usage().chunks - before.chunks, 10u);
    }
    // After the pool is destroyed both counts return to their starting values.
    EXPECT_EQ(pool_usage().chunks, before.chunks);
    EXPECT_EQ(pool_usage().bytes, before.bytes);
}
