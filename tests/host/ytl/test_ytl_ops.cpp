/*
 * Checks the hash and equality operators of YTL_OPS. Strings compare and hash by their full
 * length, embedded NUL bytes included, and 1000 similar keys must get nearly all-distinct hashes.
 * Integers and pointers hash to their own value cast to unsigned.
 */
#include <set>

#include <gtest/gtest.h>

#include "host/ytl/ytl_ops.h"

TEST(YtlOps, StringHashAndEquality) {
    YTL_STL_STRING_OPS ops;
    YTL_STL_STRING a("pll_inst|outclk[0]");
    YTL_STL_STRING b(a.c_str());
    EXPECT_EQ(ops.hash(a), ops.hash(b));
    EXPECT_TRUE(ops.equal(a, b));

    // Lengths are given explicitly so the NUL stays inside the string; "ab" and "ab\0" differ only
    // in length and must not be equal.
    const YTL_STL_STRING with_nul_c("ab\0c", 4), with_nul_d("ab\0d", 4), shorter("ab");
    EXPECT_FALSE(ops.equal(with_nul_c, with_nul_d));
    EXPECT_FALSE(ops.equal(shorter, YTL_STL_STRING("ab\0", 3)));
    EXPECT_NE(ops.hash(with_nul_c), ops.hash(with_nul_d));

    std::set<unsigned> hashes;
    for (int i = 0; i < 1000; ++i) hashes.insert(ops.hash(YTL_STL_STRING("dqs_group_") + std::to_string(i).c_str()));
    // At most five collisions among 1000 keys that differ only in a numeric suffix.
    EXPECT_GE(hashes.size(), 995u);
}

TEST(YtlOps, IntegersAndPointersAreTheirOwnHash) {
    // -1 hashes to its unsigned bit pattern.
    EXPECT_EQ(YTL_OPS<int>().hash(-1), 0xffffffffu);
    EXPECT_EQ(YTL_OPS<unsigned>().hash(42u), 42u);
    int cell = 0;
    EXPECT_EQ(YTL_OPS<int*>().hash(&cell), unsigned(reinterpret_cast<uintptr_t>(&cell)));
    EXPECT_TRUE(YTL_OPS<int*>().equal(&cell, &cell));
}
