/*
 * Exercises YTL_HASH with int and text keys: the 61-bucket start and the insert that first grows
 * it, and insert returning an iterator plus a flag that is false when the key is already present.
 * Also covers lookups that miss, and the release of every allocation when a table is destroyed,
 * directly or through a pointer.
 */
#include <vector>

#include "h/ytl_hash_sys.h"
#include "tests/h/ytl_test_util.h"

namespace {

typedef YTL_HASH<int, int, YTL_OPS<int> > INT_HASH;
typedef std::vector<int, MEM_STL_ALLOCATOR<int> > RULES;

}  // namespace

// 61 buckets hold until (size div 4) * 5 exceeds 61, at size 52.
TEST(YtlHash, GrowsAtSize52) {
    INT_HASH hash;
    EXPECT_EQ(hash.bucket_count(), 61u);
    for (int k = 0; k < 51; ++k) hash.insert(YTL_PAIR<int, int>(k, k * 2));
    EXPECT_EQ(hash.bucket_count(), 61u);
    YTL_PAIR<INT_HASH::ITERATOR, bool> added = hash.insert(YTL_PAIR<int, int>(51, 102));
    EXPECT_TRUE(added.second);
    EXPECT_EQ(added.first.key(), 51);
    // Growth is sized from the 65 that the formula reached, not from 61, so the new count is at
    // least 65.
    EXPECT_EQ(hash.bucket_count(), ytl_hash_50_percent_increase_size(65));
    EXPECT_GE(hash.bucket_count(), 65u);
    EXPECT_EQ(hash.size(), 52u);
    for (int k = 0; k < 52; ++k) EXPECT_EQ(hash.find(k).value(), k * 2);
    EXPECT_EQ(hash.find(52), hash.end());
}

TEST(YtlHash, InsertKeepsExistingValue) {
    INT_HASH hash;
    // -1 and 56 share bucket (2^32 - 1) mod 61 = 56, so the chain has two links.
    EXPECT_TRUE(hash.insert(YTL_PAIR<int, int>(56, 1)).second);
    EXPECT_TRUE(hash.insert(YTL_PAIR<int, int>(-1, 2)).second);
    // A duplicate key leaves the first value in place and returns an iterator to it.
    YTL_PAIR<INT_HASH::ITERATOR, bool> again = hash.insert(YTL_PAIR<int, int>(56, 3));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first.value(), 1);
    EXPECT_EQ(again.first, hash.find(56));
    EXPECT_EQ(hash.find(-1).value(), 2);
    EXPECT_EQ(hash.size(), 2u);
}

TEST(YtlHash, TextKeys) {
    int terminals[3] = {};
    YTL_HASH<YTL_STL_STRING, const int*, YTL_STL_STRING_OPS> names;
    EXPECT_TRUE(names.insert(YTL_PAIR<YTL_STL_STRING, const int*>("pll|outclk[0]", &terminals[0])).second);
    EXPECT_TRUE(names.insert(YTL_PAIR<YTL_STL_STRING, const int*>("clkbuf|outclk", &terminals[1])).second);
    // A repeated text key is refused; the find below still yields the first pointer.
    EXPECT_FALSE(names.insert(YTL_PAIR<YTL_STL_STRING, const int*>("pll|outclk[0]", &terminals[2])).second);
    EXPECT_EQ(names.find("pll|outclk[0]").value(), &terminals[0]);
    EXPECT_EQ(names.find("clkbuf|outclk").value(), &terminals[1]);
    EXPECT_EQ(names.find("pll|outclk[1]"), names.end());
}

TEST(YtlHash, DestructionFreesNodesKeysAndValues) {
    uint64_t live = ytl_test_live_objects();
    {
        YTL_HASH<YTL_STL_STRING, RULES, YTL_STL_STRING_OPS> hash;
        for (int i = 0; i < 200; ++i) {
            // Long keys and vector values give the table allocations of its own, so the
            // live-object count shows that destruction releases them.
            YTL_STL_STRING key = "a_rather_long_signal_name_to_leave_the_inline_buffer_";
            key += std::to_string(i).c_str();
            hash.insert(YTL_PAIR<YTL_STL_STRING, RULES>(key, RULES(3, i)));
        }
        EXPECT_GT(ytl_test_live_objects(), live);
    }
    INT_HASH* owned = new INT_HASH;
    owned->insert(YTL_PAIR<int, int>(1, 1));
    delete owned;
    EXPECT_EQ(ytl_test_live_objects(), live);
}
