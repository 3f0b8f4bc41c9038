/*
 * Tests the counting allocator. Every allocation is charged to a site given by segment, name and
 * file, and MEM_MANAGER keeps live counts, live bytes and a running total for each site. The
 * manager also reports the sites still holding memory, and check_memory_guards verifies the guard
 * byte after each block. Classes reach it through MEM_CLASS_NEW_DELETE, raw blocks through
 * mem_new_wrapper, mem_new_array_wrapper and mem_delete_wrapper, and containers through
 * MEM_STL_ALLOCATOR. Counts are process-wide, so most tests take a snapshot first and compare
 * differences. Tests that change small-block pooling keep the previous setting and restore it at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/mem/mem.h"
#include "host/msg/msg.h"

namespace {

// Allocations of this class are charged under the name "MEM_TEST_OBJECT", which usage_of queries,
// and each adds sizeof(MEM_TEST_OBJECT) to live bytes.
class MEM_TEST_OBJECT {
public:
    MEM_CLASS_NEW_DELETE(MEM_TEST_OBJECT)
    explicit MEM_TEST_OBJECT(int value = 0) : m_value(value) {}
    int m_value;
    char m_payload[40] = {};
};

// Created and deleted at once in the report test, so its site must be absent from the report.
class MEM_TEST_FREED_OBJECT {
public:
    MEM_CLASS_NEW_DELETE(MEM_TEST_FREED_OBJECT)
    double m_value = 0;
};

// Usage of the sites with this name, summed over files.
MEM_SITE_USAGE usage_of(const std::string& name, const std::string& segment = "HOST") {
    MEM_SITE_USAGE total;
    total.segment = segment;
    total.name = name;
    for (const MEM_SITE_USAGE& u : MEM_MANAGER::get_default_segment().usage()) {
        // Entries with the same name in another segment are skipped.
        if (u.segment != segment || u.name != name) continue;
        total.live_objects += u.live_objects;
        total.live_bytes += u.live_bytes;
        // total_objects counts every allocation ever made and does not drop on delete.
        total.total_objects += u.total_objects;
    }
    return total;
}

TEST(Mem, ClassAllocationsAreCountedPerSiteUpAndDown) {
    MEM_SITE_USAGE before = usage_of("MEM_TEST_OBJECT");
    std::vector<MEM_TEST_OBJECT*> objects;
    for (int i = 0; i < 3; ++i) objects.push_back(new MEM_TEST_OBJECT(i));
    MEM_SITE_USAGE live = usage_of("MEM_TEST_OBJECT");
    EXPECT_EQ(live.live_objects, before.live_objects + 3);
    // Live bytes grow by exactly the requested sizes.
    EXPECT_EQ(live.live_bytes, before.live_bytes + 3 * sizeof(MEM_TEST_OBJECT));
    EXPECT_EQ(live.total_objects, before.total_objects + 3);
    EXPECT_EQ(objects[2]->m_value, 2);

    delete objects[1];
    EXPECT_EQ(usage_of("MEM_TEST_OBJECT").live_objects, before.live_objects + 2);
    delete objects[0];
    delete objects[2];
    MEM_SITE_USAGE after = usage_of("MEM_TEST_OBJECT");
    EXPECT_EQ(after.live_objects, before.live_objects);
    EXPECT_EQ(after.live_bytes, before.live_bytes);
    // The running total keeps all three allocations after the deletes.
    EXPECT_EQ(after.total_objects, before.total_objects + 3);
}

// The same name "RECORD" in UNIT and UNIT2 is counted apart, and one site used from two files
// gives two usage entries. UNIT's live bytes are 10 + 20 = 30. Scalar and array blocks are counted
// alike, and mem_delete_wrapper frees both kinds.
TEST(Mem, SitesAreKeptApartBySegmentNameAndFile) {
    static const MEM_ALLOC_SITE site_a = {"UNIT", "RECORD"};
    static const MEM_ALLOC_SITE site_b = {"UNIT2", "RECORD"};
    void* a1 = mem_new_wrapper(10, &site_a, "one.cpp");
    void* a2 = mem_new_wrapper(20, &site_a, "two.cpp");
    void* b = mem_new_array_wrapper(30, &site_b, "one.cpp");
    MEM_MANAGER& manager = MEM_MANAGER::get_default_segment();
    EXPECT_EQ(manager.live_objects("UNIT"), 2u);
    EXPECT_EQ(manager.live_bytes("UNIT"), 30u);
    EXPECT_EQ(manager.live_objects("UNIT2"), 1u);
    EXPECT_EQ(manager.live_bytes("UNIT2"), 30u);

    std::vector<std::string> unit_files;
    for (const MEM_SITE_USAGE& u : manager.usage()) {
        if (u.segment == "UNIT") unit_files.push_back(u.name + "@" + u.file);
    }
    EXPECT_EQ(unit_files, (std::vector<std::string>{"RECORD@one.cpp", "RECORD@two.cpp"}));

    mem_delete_wrapper(a1);
    mem_delete_wrapper(b);
    mem_delete_wrapper(a2);
    // Deleting null leaves every count as it was.
    mem_delete_wrapper(nullptr);
    EXPECT_EQ(manager.live_objects("UNIT"), 0u);
    EXPECT_EQ(manager.live_bytes("UNIT"), 0u);
    EXPECT_EQ(manager.live_objects("UNIT2"), 0u);
}

// Segment, name and file texts are copied at allocation. All four owners are freed before the
// lookup and the report, which still show the names in "name (file)" form.
TEST(Mem, SiteTextsAreCopied) {
    auto segment = std::make_unique<std::string>("COPYSEG");
    auto name = std::make_unique<std::string>("COPIED_NAME");
    auto file = std::make_unique<std::string>("copied.cpp");
    auto site = std::make_unique<MEM_ALLOC_SITE>(MEM_ALLOC_SITE{segment->c_str(), name->c_str()});
    void* p = mem_new_wrapper(8, site.get(), file->c_str());
    site.reset();
    segment.reset();
    name.reset();
    file.reset();
    MEM_SITE_USAGE u = usage_of("COPIED_NAME", "COPYSEG");
    EXPECT_EQ(u.live_objects, 1u);
    EXPECT_NE(MEM_MANAGER::get_default_segment().report().find("COPIED_NAME (copied.cpp)"), std::string::npos);
    mem_delete_wrapper(p);
}

// Every block, even of size 0, must be non-null, aligned to max_align_t and distinct, so two
// zero-size requests give different pointers. The memset writes each full requested size, which is
// nothing for size 0.
TEST(Mem, BlocksAreAlignedAndDistinctEvenWhenEmpty) {
    static const MEM_ALLOC_SITE site = {"UNIT", "ALIGNED"};
    std::vector<void*> blocks;
    for (size_t size : {0, 0, 1, 3, 17, 64, 1000}) {
        void* p = mem_new_wrapper(size, &site, "f");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
        std::memset(p, 0xAB, size);
        blocks.push_back(p);
    }
    EXPECT_NE(blocks[0], blocks[1]);
    for (void* p : blocks) mem_delete_wrapper(p);
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("UNIT"), 0u);
}

// Sizes near SIZE_MAX must throw std::bad_alloc rather than wrap into a small block. When a call
// throws, p is never assigned, so mem_delete_wrapper gets null.
TEST(Mem, SizesThatCannotBeAllocatedThrowBadAlloc) {
    static const MEM_ALLOC_SITE site = {"UNIT", "HUGE"};
    for (size_t size : {SIZE_MAX, SIZE_MAX - 8}) {
        void* p = nullptr;
        EXPECT_THROW(p = mem_new_wrapper(size, &site, "f"), std::bad_alloc) << size;
        mem_delete_wrapper(p);
        EXPECT_THROW(p = mem_new_array_wrapper(size, &site, "f"), std::bad_alloc) << size;
        mem_delete_wrapper(p);
    }
    EXPECT_EQ(usage_of("HUGE", "UNIT").live_objects, 0u);
}

// reserve(100) makes one allocation of 100 ints, so the pushes within that capacity add none. The
// map adds one allocation per node, giving 1 + 5 = 6, and leaving the scope frees them all.
TEST(Mem, StlAllocatorCountsContainerMemory) {
    MEM_SITE_USAGE before = usage_of("MEM_STL_ALLOCATOR");
    {
        std::vector<int, MEM_STL_ALLOCATOR<int>> numbers;
        numbers.reserve(100);
        for (int i = 0; i < 100; ++i) numbers.push_back(i);
        MEM_SITE_USAGE during = usage_of("MEM_STL_ALLOCATOR");
        EXPECT_EQ(during.live_objects, before.live_objects + 1);
        EXPECT_EQ(during.live_bytes, before.live_bytes + 100 * sizeof(int));
        EXPECT_EQ(numbers[99], 99);

        std::map<int, int, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, int>>> nodes;
        for (int i = 0; i < 5; ++i) nodes[i] = i;
        EXPECT_EQ(usage_of("MEM_STL_ALLOCATOR").live_objects, before.live_objects + 6);
    }
    MEM_SITE_USAGE after = usage_of("MEM_STL_ALLOCATOR");
    EXPECT_EQ(after.live_objects, before.live_objects);
    EXPECT_EQ(after.live_bytes, before.live_bytes);
}

TEST(Mem, StlAllocatorRejectsCountsWhoseSizeOverflows) {
    MEM_STL_ALLOCATOR<uint64_t> allocator;
    // SIZE_MAX / 4 elements of 8 bytes each exceed size_t, so allocate must throw
    // std::bad_array_new_length.
    EXPECT_THROW(allocator.allocate(SIZE_MAX / 4), std::bad_array_new_length);
}

TEST(Mem, DeleteAllPointersEmptiesTheContainer) {
    MEM_SITE_USAGE before = usage_of("MEM_TEST_OBJECT");
    std::vector<MEM_TEST_OBJECT*, MEM_STL_ALLOCATOR<MEM_TEST_OBJECT*>> owned;
    for (int i = 0; i < 4; ++i) owned.push_back(new MEM_TEST_OBJECT(i));
    EXPECT_EQ(usage_of("MEM_TEST_OBJECT").live_objects, before.live_objects + 4);
    // Deletes every pointed-to object and then clears the vector.
    mem_stl_delete_all_pointers(owned);
    EXPECT_TRUE(owned.empty());
    EXPECT_EQ(usage_of("MEM_TEST_OBJECT").live_objects, before.live_objects);
}

// A site is listed while it holds memory, with "N objects, B bytes". A site whose objects were all
// freed is left out, even though it allocated before.
TEST(Mem, ReportListsOnlySitesThatStillHoldMemory) {
    MEM_TEST_OBJECT* kept = new MEM_TEST_OBJECT();
    delete new MEM_TEST_FREED_OBJECT();
    std::string report = MEM_MANAGER::get_default_segment().report();
    EXPECT_NE(report.find("MEM_TEST_OBJECT ("), std::string::npos) << report;
    EXPECT_NE(report.find("1 objects, " + std::to_string(sizeof(MEM_TEST_OBJECT)) + " bytes"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("MEM_TEST_FREED_OBJECT"), std::string::npos) << report;
    delete kept;
    report = MEM_MANAGER::get_default_segment().report();
    EXPECT_EQ(report.find("MEM_TEST_OBJECT"), std::string::npos) << report;
}

TEST(Mem, InitializerNamesItsSegmentForItsLifetime) {
    // Returns 1 for a segment listed as open, 0 for one listed closed and -1 for one not listed.
    auto state_of = [](const std::string& segment) {
        for (const auto& [name, open] : MEM_MANAGER::get_default_segment().segments()) {
            if (name == segment) return open ? 1 : 0;
        }
        return -1;
    };
    EXPECT_EQ(state_of("LIFESEG"), -1);
    {
        MEM_INITIALIZER initializer("LIFESEG");
        EXPECT_EQ(state_of("LIFESEG"), 1);
    }
    // The segment stays listed after the initializer ends, but as closed.
    EXPECT_EQ(state_of("LIFESEG"), 0);
}

// Four threads × 500 allocations = 2000, with every third freed at once and the rest at the end.
// The counts must come out exact under concurrent allocation and freeing.
TEST(Mem, ConcurrentAllocationsKeepExactCounts) {
    MEM_SITE_USAGE before = usage_of("MEM_TEST_OBJECT");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            std::vector<MEM_TEST_OBJECT*> objects;
            for (int i = 0; i < 500; ++i) {
                objects.push_back(new MEM_TEST_OBJECT(i));
                if (i % 3 == 0) {
                    delete objects.back();
                    objects.pop_back();
                }
            }
            for (MEM_TEST_OBJECT* object : objects) delete object;
        });
    }
    for (auto& thread : threads) thread.join();
    MEM_SITE_USAGE after = usage_of("MEM_TEST_OBJECT");
    EXPECT_EQ(after.live_objects, before.live_objects);
    EXPECT_EQ(after.live_bytes, before.live_bytes);
    EXPECT_EQ(after.total_objects, before.total_objects + 2000);
}

}  // namespace

// check_memory_guards returns true while every guard holds. It throws HOST_INTERNAL_ERROR naming
// segment, site and file when one is changed, and after the byte is restored it passes again.
TEST(Mem, OverwrittenGuardIsAnInternalErrorNamingTheSite) {
    static const MEM_ALLOC_SITE s_site = {"HOST", "guard_test"};
    char* block = static_cast<char*>(mem_new_wrapper(8, &s_site, "guard_file"));
    EXPECT_TRUE(MEM_MANAGER::check_memory_guards());
    char saved = block[8];
    // XOR with a nonzero mask always changes the byte.
    block[8] = static_cast<char>(saved ^ 0x5a);  // one byte past the end: the tail guard
    try {
        MEM_MANAGER::check_memory_guards();
        ADD_FAILURE() << "no internal error";
    } catch (const HOST_INTERNAL_ERROR& e) {
        EXPECT_EQ(e.condition(), "memory guard overwritten: HOST guard_test (guard_file)");
    }
    block[8] = saved;
    EXPECT_TRUE(MEM_MANAGER::check_memory_guards());
    mem_delete_wrapper(block);
}

// Small blocks share slabs with freed ones and large ones come from malloc: a broken
// tail guard is found and named in either, and freed neighbours are no false alarm.
TEST(Mem, OverwrittenGuardIsFoundWhateverTheBlockSize) {
    // Returns the previous setting, which is restored at the end.
    const bool pooling = MEM_MANAGER::set_small_block_pooling(true);
    static const MEM_ALLOC_SITE s_site = {"HOST", "guard_sizes"};
    static const MEM_ALLOC_SITE s_other = {"HOST", "guard_neighbour"};
    // The sizes run from small blocks to large ones. Freeing "before" leaves a freed neighbour
    // next to the checked block, which must not count as a broken guard.
    for (size_t size : {size_t{8}, size_t{200}, size_t{900}, size_t{5000}}) {
        void* before = mem_new_wrapper(size, &s_other, "f");
        char* block = static_cast<char*>(mem_new_wrapper(size, &s_site, "guard_sizes_file"));
        void* after = mem_new_wrapper(size, &s_other, "f");
        mem_delete_wrapper(before);
        EXPECT_TRUE(MEM_MANAGER::check_memory_guards()) << size;
        const char saved = block[size];
        block[size] = static_cast<char>(saved ^ 0x5a);
        try {
            MEM_MANAGER::check_memory_guards();
            ADD_FAILURE() << "no internal error at " << size;
        } catch (const HOST_INTERNAL_ERROR& e) {
            EXPECT_EQ(e.condition(), "memory guard overwritten: HOST guard_sizes (guard_sizes_file)") << size;
        }
        block[size] = saved;
        EXPECT_TRUE(MEM_MANAGER::check_memory_guards()) << size;
        mem_delete_wrapper(block);
        mem_delete_wrapper(after);
    }
    EXPECT_EQ(usage_of("guard_sizes").live_objects, 0u);
    EXPECT_EQ(usage_of("guard_neighbour").live_objects, 0u);
    MEM_MANAGER::set_small_block_pooling(pooling);
}

// Enough small blocks to fill dozens of slabs, freed in an interleaved order so that
// whole slabs empty while others keep live blocks: the emptied ones are given back,
// and what stays live keeps its contents, guards and counts.
TEST(Mem, FreeingMostOfManyBlocksKeepsTheRestIntact) {
    const bool pooling = MEM_MANAGER::set_small_block_pooling(true);
    static const MEM_ALLOC_SITE s_site = {"UNIT", "MANY"};
    std::vector<int*> blocks;
    // 200000 blocks of 400 bytes give 80,000,000 bytes.
    for (int i = 0; i < 200000; ++i) {
        int* block = static_cast<int*>(mem_new_wrapper(400, &s_site, "many"));
        block[0] = i;
        blocks.push_back(block);
    }
    EXPECT_EQ(usage_of("MANY", "UNIT").live_objects, 200000u);
    // Keeps one block in 600 of the first tenth (several per slab) and the last 6 000:
    // the slabs between hold none.
    const auto kept = [](int i) { return (i < 12000 && i % 600 == 0) || i >= 194000; };
    // Frees all but 6020 blocks: 20 from the first 12000 and the last 6000.
    for (int i = 0; i < 200000; ++i)
        if (!kept(i)) mem_delete_wrapper(blocks[i]);
    EXPECT_TRUE(MEM_MANAGER::check_memory_guards());
    for (int i = 0; i < 200000; ++i) {
        if (kept(i)) {
            // ASSERT stops at the first changed block instead of reporting thousands of failures.
            ASSERT_EQ(blocks[i][0], i);
        }
    }
    std::vector<void*> again;
    // The 50000 new blocks reuse the freed space while the kept blocks are still live, and every
    // guard must still hold.
    for (int i = 0; i < 50000; ++i) again.push_back(mem_new_wrapper(400, &s_site, "many"));
    EXPECT_TRUE(MEM_MANAGER::check_memory_guards());
    for (void* block : again) mem_delete_wrapper(block);
    for (int i = 0; i < 200000; ++i)
        if (kept(i)) mem_delete_wrapper(blocks[i]);
    EXPECT_EQ(usage_of("MANY", "UNIT").live_objects, 0u);
    EXPECT_EQ(usage_of("MANY", "UNIT").live_bytes, 0u);
    MEM_MANAGER::set_small_block_pooling(pooling);
}

// Blocks too large for the slabs, and small ones while pooling is off, are linked for the
// guard check: freeing the newest, the oldest and one between keeps the others linked,
// and a broken guard in any of them is still found.
TEST(Mem, UnpooledBlocksFreedInAnyOrderStayChecked) {
    static const MEM_ALLOC_SITE s_site = {"HOST", "unpooled_order"};
    for (bool pooling : {true, false}) {
        const bool was = MEM_MANAGER::set_small_block_pooling(pooling);
        // With pooling on, 3000 bytes is too large for the slabs. With pooling off, 24-byte blocks
        // are unpooled.
        const size_t size = pooling ? 3000 : 24;
        std::vector<char*> blocks;
        for (int i = 0; i < 5; ++i) blocks.push_back(static_cast<char*>(mem_new_wrapper(size, &s_site, "order")));
        // Frees the newest, then the oldest, then a middle block, leaving blocks 1 and 3.
        for (int i : {4, 0, 2}) {
            mem_delete_wrapper(blocks[static_cast<size_t>(i)]);
            blocks[static_cast<size_t>(i)] = nullptr;
        }
        EXPECT_EQ(usage_of("unpooled_order").live_objects, 2u);
        // Each survivor in turn gets its guard broken, detected and restored.
        for (char* block : blocks) {
            if (block == nullptr) continue;
            EXPECT_TRUE(MEM_MANAGER::check_memory_guards());
            const char saved = block[size];
            block[size] = static_cast<char>(saved ^ 0x5a);
            try {
                MEM_MANAGER::check_memory_guards();
                ADD_FAILURE() << "no internal error, pooling " << pooling;
            } catch (const HOST_INTERNAL_ERROR& e) {
                EXPECT_EQ(e.condition(), "memory guard overwritten: HOST unpooled_order (order)");
            }
            block[size] = saved;
        }
        // The slots freed above hold null, which mem_delete_wrapper passes over.
        for (char* block : blocks) mem_delete_wrapper(block);
        EXPECT_EQ(usage_of("unpooled_order").live_objects, 0u);
        EXPECT_TRUE(MEM_MANAGER::check_memory_guards());
        MEM_MANAGER::set_small_block_pooling(was);
    }
}
