/*
 * Exercises YTL_HASH_LITE, a chained map. Insert keeps the first value, and the subscript operator
 * adds a null value for a new key. Iterators made before growth fail an internal check, erased
 * nodes are reused for later keys, and copies reverse each chain. Clearing or destruction brings
 * the live-object count back to its baseline, and pointer values are left to their owner.
 */
#include <algorithm>
#include <list>

#include "h/ytl_hash_lite_sys.h"
#include "tests/h/ytl_test_util.h"

namespace {

typedef YTL_HASH_LITE<int, unsigned, YTL_OPS<int> > INT_MAP;
typedef YTL_HASH_LITE<YTL_STL_STRING, unsigned, YTL_STL_STRING_OPS> NAME_MAP;
typedef std::list<int, MEM_STL_ALLOCATOR<int> > ATOM_LIST;
typedef YTL_HASH_LITE<YTL_STL_STRING, ATOM_LIST*, YTL_STL_STRING_OPS> GROUP_MAP;

// Assertion text raised when an iterator has no map or its recorded bucket count no longer matches
// the map's.
const char* const s_stale_map = "(m_hash != 0) && (m_bucket_cnt == m_hash->bucket_count())";

// Long enough that every copy of the text is an allocation of its own.
YTL_STL_STRING long_name(int i) {
    return YTL_STL_STRING("top|memory_interface|dqs_group_with_a_long_name_") + std::to_string(i).c_str();
}

}  // namespace

TEST(YtlHashLite, InsertKeepsExistingValue) {
    INT_MAP map(48);
    EXPECT_EQ(map.bucket_count(), 67u);
    EXPECT_TRUE(map.insert(3, 30));
    EXPECT_FALSE(map.insert(3, 31));
    EXPECT_EQ(map.find(3).value(), 30u);
    EXPECT_EQ(map.find(3).key(), 3);
    EXPECT_EQ(map.find(4), map.end());
    EXPECT_EQ(map.size(), 1u);
}

TEST(YtlHashLite, SubscriptAddsNullValueAndSurvivesGrowth) {
    YTL_HASH_LITE<unsigned, const int*, YTL_OPS<unsigned> > map(24);
    EXPECT_EQ(map[5], nullptr);
    EXPECT_EQ(map.size(), 1u);
    int cells[40] = {};
    // 40 keys pass the 37-bucket limit once, so the table grows a single time.
    for (unsigned k = 0; k < 40; ++k) map[k] = &cells[k];
    EXPECT_EQ(map.bucket_count(), ytl_hash_lite_50_percent_increase_size(37));
    EXPECT_EQ(map.size(), 40u);
    for (unsigned k = 0; k < 40; ++k) EXPECT_EQ(map.find(k).value(), &cells[k]);

    // The reference returned by the insertion that grows the table stays valid.
    YTL_HASH_LITE<unsigned, const int*, YTL_OPS<unsigned> > growing(24);
    for (unsigned k = 0; k < 27; ++k) growing[k] = &cells[0];
    // Keys 0 to 26 fill 37 buckets to their limit, so this subscript for key 27 is the insert that
    // grows the table.
    const int*& grown = growing[27];
    EXPECT_EQ(growing.bucket_count(), 59u);
    grown = &cells[1];
    EXPECT_EQ(growing.find(27).value(), &cells[1]);
}

TEST(YtlHashLite, StaleIteratorAfterGrowth) {
    const std::function<void(INT_MAP&, INT_MAP::ITERATOR&)> uses[] = {
        [](INT_MAP&, INT_MAP::ITERATOR& it) { ++it; },
        [](INT_MAP&, INT_MAP::ITERATOR& it) { it++; },
        [](INT_MAP& map, INT_MAP::ITERATOR& it) { map.erase(it); },
    };
    for (const auto& use : uses) {
        INT_MAP map(24);
        map.insert(1, 10);
        INT_MAP::ITERATOR it = map.find(1);
        // Inserts fresh keys until the table leaves 37 buckets, leaving the iterator on key 1
        // behind.
        for (int k = 2; map.bucket_count() == 37; ++k) map.insert(k, 0);
        EXPECT_EQ(ytl_test_internal_error([&] { use(map, it); }), s_stale_map);
        EXPECT_EQ(map.find(1).value(), 10u);
    }
    INT_MAP::ITERATOR detached;
    // A default-built iterator has no map, so it fails the same check.
    EXPECT_EQ(ytl_test_internal_error([&] { ++detached; }), s_stale_map);
}

TEST(YtlHashLite, EraseRecyclesNodeForNextKey) {
    INT_MAP map(24);
    for (int k = 0; k < 5; ++k) map.insert(k, unsigned(k * 10));
    const unsigned* erased = &map.find(2).value();
    map.erase(map.find(2));
    // Erasing through the end iterator of a missed find does nothing.
    map.erase(map.find(99));
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.find(2), map.end());
    uint64_t live = ytl_test_live_objects();
    map.insert(77, 770);
    // The new key takes the erased node, so its value sits at the old address and nothing is
    // allocated.
    EXPECT_EQ(&map.find(77).value(), erased);
    EXPECT_EQ(map.find(77).value(), 770u);
    EXPECT_EQ(ytl_test_live_objects(), live);
}

TEST(YtlHashLite, CopyReversesChainsWithValues) {
    INT_MAP source(24);
    // 5, 42 and 79 share bucket 5 of 37.
    for (int k : {5, 42, 79}) source.insert(k, unsigned(k + 1));
    INT_MAP copy(source);
    // The source chain lists the newest key first; the copy pushes each node it reads to the front
    // of its own chain, which reverses the order.
    EXPECT_EQ(ytl_test_map_keys(source), (std::vector<int>{79, 42, 5}));
    EXPECT_EQ(ytl_test_map_keys(copy), (std::vector<int>{5, 42, 79}));
    for (int k : {5, 42, 79}) EXPECT_EQ(copy.find(k).value(), unsigned(k + 1));
}

TEST(YtlHashLite, TextKeys) {
    uint64_t live = ytl_test_live_objects();
    {
        NAME_MAP map(48);
        for (int i = 0; i < 100; ++i) EXPECT_TRUE(map.insert(long_name(i), unsigned(i)));
        EXPECT_FALSE(map.insert(long_name(7), 0));
        for (int i = 0; i < 100; ++i) EXPECT_EQ(map.find(long_name(i)).value(), unsigned(i));
        EXPECT_EQ(map.find(long_name(100)), map.end());
        EXPECT_EQ(map.find(YTL_STL_STRING("top|memory_interface")), map.end());

        {
            std::vector<YTL_STL_STRING> prefix, postfix;
            for (NAME_MAP::ITERATOR it = map.begin(); it != map.end(); ++it) prefix.push_back(it.key());
            // Post-increment must yield the position before the step, so both walks visit the same
            // 100 distinct keys in the same order.
            for (NAME_MAP::ITERATOR it = map.begin(); it != map.end();) postfix.push_back((it++).key());
            EXPECT_EQ(prefix, postfix);
            EXPECT_EQ(prefix.size(), 100u);
            std::sort(prefix.begin(), prefix.end());
            EXPECT_EQ(std::unique(prefix.begin(), prefix.end()), prefix.end());
        }

        map.erase(map.find(long_name(3)));
        // Clearing without keeping buckets or nodes releases everything, the erased node included.
        map.clear(false, false);
        EXPECT_EQ(ytl_test_live_objects(), live);
        map.insert(long_name(1), 1);
        // Keeping buckets and nodes still empties the map, so the earlier key is gone.
        map.clear(true, true);
        map.insert(long_name(2), 2);
        EXPECT_EQ(map.find(long_name(1)), map.end());
        EXPECT_EQ(map.find(long_name(2)).value(), 2u);
    }
    EXPECT_EQ(ytl_test_live_objects(), live);
}

// The map does not own the lists its values point to.
TEST(YtlHashLite, GroupingTableLeavesListsToOwner) {
    std::vector<ATOM_LIST*> lists;
    {
        GROUP_MAP groups(48);
        const char* blocks[] = {"dqs_0", "dqs_1", "dqs_0", "dqs_2", "dqs_1"};
        int atom = 0;
        for (const char* block : blocks) {
            // A block seen for the first time gets a null slot, so a list is created only then;
            // repeated blocks append to the existing list.
            ATOM_LIST*& list = groups[YTL_STL_STRING(block)];
            if (list == nullptr) {
                list = new ATOM_LIST;
                lists.push_back(list);
            }
            list->push_back(atom++);
        }
        EXPECT_EQ(groups.size(), 3u);
        EXPECT_EQ(*groups.find(YTL_STL_STRING("dqs_1")).value(), (ATOM_LIST{1, 4}));
    }
    ASSERT_EQ(lists.size(), 3u);
    // dqs_0 came first and holds atoms 0 and 2; the lists outlive the map and are freed here.
    EXPECT_EQ(*lists[0], (ATOM_LIST{0, 2}));
    for (ATOM_LIST* list : lists) delete list;
}
