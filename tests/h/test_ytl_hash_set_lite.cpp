/*
 * Exercises YTL_HASH_SET_LITE, a chained hash set. New keys go to the head of their bucket's chain
 * and iteration runs bucket by bucket, so each expected order follows from bucket index and
 * insertion order. Growth and copying rebuild chains by pushing nodes to the front, which reverses
 * them. Iterators fail an internal check once their set or recorded bucket count no longer
 * matches. Erased nodes are reused, and clearing, assignment and destruction are checked against
 * the live-object count.
 */
#include <algorithm>
#include <thread>

#include "h/ytl_hash_set_lite_sys.h"
#include "tests/h/ytl_test_util.h"

namespace {

typedef YTL_HASH_SET_LITE<int, YTL_OPS<int> > INT_SET;

const char* const s_stale_set = "(m_set != 0) && (m_bucket_cnt == m_set->bucket_count())";

// Keys that share a bucket both at 37 buckets and at 59 (the first growth from 37).
const int s_a = 5;
// 2183 is 37 * 59, so each of these keys leaves remainder 5 at both sizes.
const int s_b = 5 + 2183;
const int s_c = 5 + 2 * 2183;

// Keeps the keys that appear in wanted, in their order within keys, so one chain can be checked
// apart from the rest.
std::vector<int> only(const std::vector<int>& keys, const std::vector<int>& wanted) {
    std::vector<int> out;
    for (int k : keys)
        if (std::find(wanted.begin(), wanted.end(), k) != wanted.end()) out.push_back(k);
    return out;
}

// Inserts distinct filler keys until the bucket count changes.
void grow(INT_SET& set) {
    unsigned before = set.bucket_count();
    // Fillers start at 100000 to stay clear of the small keys the tests use.
    for (int k = 100000; set.bucket_count() == before; ++k) set.insert(k);
}

}  // namespace

// The host's load factor is 3/4: n elements want ceil(4n/3) buckets, rounded up to a prime.
TEST(YtlHashSetLite, SizingAndGrowthPoint) {
    struct CASE {
        unsigned requested;
        unsigned buckets;
        unsigned threshold;
    };
    // Worked cases: 24 wants 32, giving 37; 48 wants 64, giving 67; 100 wants 134, giving 137; 0
    // also gets 37. Each grows on the insert past three quarters of its buckets, rounded down: 27
    // of 37, 50 of 67, 102 of 137.
    const CASE cases[] = {{0, 37, 27}, {24, 37, 27}, {48, 67, 50}, {100, 137, 102}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.requested);
        uint64_t live = ytl_test_live_objects();
        INT_SET set(c.requested);
        EXPECT_EQ(set.bucket_count(), c.buckets);
        EXPECT_EQ(ytl_test_live_objects(), live);
        for (unsigned k = 0; k < c.threshold; ++k) ASSERT_TRUE(set.insert(int(k)));
        EXPECT_EQ(set.bucket_count(), c.buckets);
        ASSERT_TRUE(set.insert(int(c.threshold)));
        EXPECT_EQ(set.bucket_count(), ytl_hash_lite_50_percent_increase_size(c.buckets));
        EXPECT_EQ(set.size(), c.threshold + 1);
        for (unsigned k = 0; k <= c.threshold; ++k) EXPECT_NE(set.find(int(k)), set.end());
    }
}

TEST(YtlHashSetLite, IteratesByBucketNewestFirst) {
    INT_SET set(24);
    for (int k : {38, 2, 1, 75, 0}) set.insert(k);
    // With 37 buckets, 0 lands in bucket 0; 38, 1 and 75 share bucket 1; 2 lands in bucket 2.
    // Bucket 1 lists newest first: 75, 1, 38.
    EXPECT_EQ(ytl_test_set_keys(set), (std::vector<int>{0, 75, 1, 38, 2}));

    std::vector<int> postfix;
    for (INT_SET::CONST_ITERATOR it = set.begin(); it != set.end();) postfix.push_back(*it++);
    EXPECT_EQ(postfix, ytl_test_set_keys(set));
}

TEST(YtlHashSetLite, GrowthReversesEachChain) {
    INT_SET set(24);
    for (int k : {s_a, s_b, s_c}) set.insert(k);
    EXPECT_EQ(only(ytl_test_set_keys(set), {s_a, s_b, s_c}), (std::vector<int>{s_c, s_b, s_a}));
    grow(set);
    EXPECT_EQ(set.bucket_count(), 59u);
    // Rehashing into 59 buckets moves each node to the front of its new chain, so the three keys
    // come out oldest first.
    EXPECT_EQ(only(ytl_test_set_keys(set), {s_a, s_b, s_c}), (std::vector<int>{s_a, s_b, s_c}));
    EXPECT_EQ(ytl_test_set_keys(set).size(), set.size());
}

TEST(YtlHashSetLite, NegativeKeyLandsWhereItsUnsignedValueDoes) {
    INT_SET set(24);
    // 4294967295 mod 37 is 6, the bucket -1 lands in when taken as unsigned.
    const int same_bucket = int(0xffffffffu % 37u);
    ASSERT_TRUE(same_bucket > 0 && same_bucket < 36);
    for (int k : {36, same_bucket, 0, -1}) set.insert(k);
    // Bucket 6 holds -1 ahead of the older 6, while 0 and 36 sit in the first and last buckets.
    EXPECT_EQ(ytl_test_set_keys(set), (std::vector<int>{0, -1, same_bucket, 36}));
    EXPECT_NE(set.find(-1), set.end());
}

TEST(YtlHashSetLite, InsertTwiceAndFind) {
    INT_SET set(24);
    EXPECT_TRUE(set.insert(7));
    EXPECT_FALSE(set.insert(7));
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(*set.find(7), 7);
    // 44 shares 7's bucket but is a different key, so the find walks the chain and misses.
    EXPECT_EQ(set.find(7 + 37), set.end());

    int cells[3] = {};
    YTL_HASH_SET_LITE<const int*, YTL_OPS<const int*> > pointers(48);
    EXPECT_TRUE(pointers.insert(&cells[1]));
    EXPECT_FALSE(pointers.insert(&cells[1]));
    EXPECT_NE(pointers.find(&cells[1]), pointers.end());
    EXPECT_EQ(pointers.find(&cells[2]), pointers.end());
}

TEST(YtlHashSetLite, FindOnEmptyTouchesNothing) {
    uint64_t live = ytl_test_live_objects();
    INT_SET set(24);
    EXPECT_EQ(set.find(3), set.end());
    EXPECT_EQ(set.begin(), set.end());
    // Neither a missed find nor begin on an empty set allocates anything.
    EXPECT_EQ(ytl_test_live_objects(), live);

    set.insert(3);
    // Clearing without keeping anything releases the buckets and node again.
    set.clear(false, false);
    EXPECT_EQ(set.find(3), set.end());
    EXPECT_EQ(set.begin(), set.end());
    EXPECT_EQ(ytl_test_live_objects(), live);
}

TEST(YtlHashSetLite, IteratorIsStaleAfterGrowth) {
    const std::function<void(INT_SET&, INT_SET::ITERATOR&)> uses[] = {
        [](INT_SET&, INT_SET::ITERATOR& it) { ++it; },
        [](INT_SET&, INT_SET::ITERATOR& it) { it++; },
        [](INT_SET& set, INT_SET::ITERATOR& it) { set.erase(it); },
    };
    for (const auto& use : uses) {
        INT_SET set(24);
        set.insert(1);
        INT_SET::ITERATOR it = set.find(1);
        grow(set);
        EXPECT_EQ(ytl_test_internal_error([&] { use(set, it); }), s_stale_set);
        EXPECT_NE(set.find(1), set.end());
    }
    INT_SET::CONST_ITERATOR detached;
    EXPECT_EQ(ytl_test_internal_error([&] { ++detached; }), s_stale_set);
}

TEST(YtlHashSetLite, EraseUnlinksAnyChainPosition) {
    for (int victim : {s_a, s_b, s_c}) {
        SCOPED_TRACE(victim);
        INT_SET set(24);
        // Key 1 sits in another bucket, and the three shared keys chain as s_c, s_b, s_a, so the
        // loop removes the head, the middle and the tail in turn.
        for (int k : {s_a, s_b, s_c, 1}) set.insert(k);
        set.erase(set.find(victim));
        EXPECT_EQ(set.size(), 3u);
        EXPECT_EQ(set.find(victim), set.end());
        std::vector<int> left = {s_c, s_b, s_a};
        left.erase(std::find(left.begin(), left.end(), victim));
        EXPECT_EQ(only(ytl_test_set_keys(set), {s_a, s_b, s_c}), left);
    }
}

TEST(YtlHashSetLite, EraseThroughEndDoesNothing) {
    INT_SET set(24);
    set.insert(4);
    // Erasing end, whether from a missed find or directly, leaves the set as it was.
    set.erase(set.find(5));
    set.erase(set.end());
    EXPECT_EQ(ytl_test_set_keys(set), std::vector<int>{4});
}

TEST(YtlHashSetLite, ErasedNodeIsReused) {
    INT_SET set(24);
    for (int k = 0; k < 10; ++k) set.insert(k);
    const int* erased_node = &*set.find(4);
    set.erase(set.find(4));
    uint64_t live = ytl_test_live_objects();
    set.insert(40);
    // Key 40 takes over the erased node: same address, no new allocation.
    EXPECT_EQ(&*set.find(40), erased_node);
    EXPECT_EQ(ytl_test_live_objects(), live);
}

// An insertion into the erased key's bucket after its iterator was made must not be
// lost by the unlinking.
TEST(YtlHashSetLite, EraseAfterInsertIntoSameBucketKeepsNewHead) {
    INT_SET set(24);
    set.insert(s_a);
    INT_SET::ITERATOR it = set.find(s_a);
    set.insert(s_b);
    // The iterator was made while s_a headed the chain; s_b is the head now.
    set.erase(it);
    EXPECT_EQ(ytl_test_set_keys(set), std::vector<int>{s_b});
}

TEST(YtlHashSetLite, ClearVariants) {
    struct CASE {
        bool keep_buckets;
        bool keep_nodes;
        unsigned buckets_after;
        bool refill_allocates;
    };
    // Filled past the first growth, to 59 buckets; the sizing for 48 is 67.
    const CASE cases[] = {
        {false, false, 67, true},
        {false, true, 67, false},
        {true, false, 59, true},
        {true, true, 59, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keep_buckets << c.keep_nodes);
        uint64_t empty_live = ytl_test_live_objects();
        INT_SET set(24);
        // 40 keys grow the table from 37 to 59 on the 28th insert; 59 buckets hold 44 keys, so
        // there is no second growth.
        for (int k = 0; k < 40; ++k) set.insert(k);
        ASSERT_EQ(set.bucket_count(), 59u);
        INT_SET::ITERATOR before = set.begin();

        set.clear(c.keep_buckets, c.keep_nodes);
        EXPECT_EQ(set.size(), 0u);
        EXPECT_EQ(set.begin(), set.end());
        EXPECT_EQ(set.find(3), set.end());
        EXPECT_EQ(set.bucket_count(), c.buckets_after);
        if (!c.keep_buckets) {
            // Dropping the buckets makes iterators from before the clear stale.
            EXPECT_EQ(ytl_test_internal_error([&] { ++before; }), s_stale_set);
        }
        if (!c.keep_buckets && !c.keep_nodes) {
            EXPECT_EQ(ytl_test_live_objects(), empty_live);
        } else {
            // Kept buckets or kept nodes stay allocated, so the count stays above the empty
            // baseline.
            EXPECT_GT(ytl_test_live_objects(), empty_live);
        }

        uint64_t live = ytl_test_live_objects();
        for (int k = 0; k < 40; ++k) ASSERT_TRUE(set.insert(k));
        // Refilling allocates only when the nodes were released; 40 keys fit under both 59 and 67
        // buckets (limits 44 and 50), so the bucket count does not change.
        EXPECT_EQ(ytl_test_live_objects() > live, c.refill_allocates);
        EXPECT_EQ(set.bucket_count(), c.buckets_after);
        EXPECT_EQ(ytl_test_set_keys(set).size(), 40u);
    }
}

TEST(YtlHashSetLite, CopyReversesChains) {
    INT_SET source(24);
    for (int k : {s_a, s_b, s_c, 1, 2}) source.insert(k);
    // Growing first leaves the shared chain in the source oldest first: s_a, s_b, s_c.
    grow(source);

    INT_SET copied(source);
    INT_SET assigned(100);
    assigned.insert(9);
    assigned = source;
    for (const INT_SET* copy : {&copied, &assigned}) {
        EXPECT_EQ(copy->bucket_count(), source.bucket_count());
        EXPECT_EQ(copy->size(), source.size());
        EXPECT_EQ(only(ytl_test_set_keys(source), {s_a, s_b, s_c}), (std::vector<int>{s_a, s_b, s_c}));
        // Copy construction and assignment each push nodes to the front, so the chain flips to
        // s_c, s_b, s_a while the full key set still matches.
        EXPECT_EQ(only(ytl_test_set_keys(*copy), {s_a, s_b, s_c}), (std::vector<int>{s_c, s_b, s_a}));
        std::vector<int> a = ytl_test_set_keys(source), b = ytl_test_set_keys(*copy);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(assigned.find(9), assigned.end());
    copied.insert(-5);
    // The copy has nodes of its own, so adding to it leaves the source unchanged.
    EXPECT_EQ(source.find(-5), source.end());

    assigned = assigned;
    EXPECT_EQ(assigned.size(), source.size());
}

TEST(YtlHashSetLite, CopyOfEmptyAllocatesNothing) {
    INT_SET empty(100);
    uint64_t live = ytl_test_live_objects();
    INT_SET copied(empty);
    // Copying an empty set keeps its 137 buckets and allocates nothing.
    EXPECT_EQ(copied.bucket_count(), 137u);
    EXPECT_EQ(ytl_test_live_objects(), live);

    INT_SET assigned(24);
    for (int k = 0; k < 40; ++k) assigned.insert(k);
    assigned = empty;
    EXPECT_EQ(assigned.size(), 0u);
    // Assigning an empty set leaves the target holding no allocation and at 67 buckets, not the
    // source's 137.
    EXPECT_EQ(assigned.bucket_count(), 67u);
    EXPECT_EQ(ytl_test_live_objects(), live);
}

TEST(YtlHashSetLite, DestructionFreesEverything) {
    uint64_t live = ytl_test_live_objects();
    {
        INT_SET set(24);
        for (int k = 0; k < 500; ++k) set.insert(k);
        // Every third key is erased, so erased nodes awaiting reuse are present when the set is
        // destroyed.
        for (int k = 0; k < 500; k += 3) set.erase(set.find(k));
    }
    {
        INT_SET* owned = new INT_SET(48);
        owned->insert(1);
        delete owned;
    }
    EXPECT_EQ(ytl_test_live_objects(), live);
}

// Each worker has its own set; the insertion scratch must not be shared between them.
TEST(YtlHashSetLite, SetsOnParallelWorkers) {
    std::vector<std::vector<int>> results(4);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([w, &results] {
            INT_SET set(48);
            // Worker w inserts only keys congruent to w mod 4, so no two workers share a key, then
            // erases the ones with even k.
            for (int k = 0; k < 20000; ++k) set.insert(k * 4 + w);
            for (int k = 0; k < 20000; k += 2) set.erase(set.find(k * 4 + w));
            results[w] = ytl_test_set_keys(set);
        });
    }
    for (std::thread& t : workers) t.join();
    for (int w = 0; w < 4; ++w) {
        std::vector<int> keys = results[w];
        std::sort(keys.begin(), keys.end());
        ASSERT_EQ(keys.size(), 10000u);
        // Only odd k survive, so the i-th remaining key is (2i + 1) * 4 + w, 10000 per worker.
        for (int i = 0; i < 10000; ++i) ASSERT_EQ(keys[i], (2 * i + 1) * 4 + w);
    }
}
