#include "host/mem/mem.h"

#include "host/msg/msg.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define MEM_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define MEM_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#define MEM_POOLING_BY_DEFAULT false
#else
#define MEM_POISON(address, size) ((void)(address), (void)(size))
#define MEM_UNPOISON(address, size) ((void)(address), (void)(size))
#define MEM_POOLING_BY_DEFAULT true
#endif

namespace {

struct SITE_ENTRY {
    std::string segment;
    std::string name;
    std::string file;
    std::atomic<uint64_t> live_objects{0};
    std::atomic<uint64_t> live_bytes{0};
    std::atomic<uint64_t> total_objects{0};
};

constexpr uint32_t MEM_MAGIC = 0x4d454d48u;
constexpr uint32_t MEM_FREED = 0x46524545u;

// Kept ahead of every block; its size keeps the block maximally aligned. A tail guard
// follows the user bytes. Pooled blocks are found by walking the slabs; live blocks from
// malloc are linked through a MALLOC_LINKS ahead of their header, so that their guards
// can be checked. A device is millions of small blocks: every word here is one per block.
struct alignas(alignof(std::max_align_t)) BLOCK_HEADER {
    union {
        SITE_ENTRY* site;          // while live
        BLOCK_HEADER* next_free;   // while free in a pool: the next free block of its class
    };
    size_t size;
    uint32_t magic;
    uint32_t size_class;  // 0: from malloc; else the pool class it returns to
};

struct alignas(alignof(std::max_align_t)) MALLOC_LINKS {
    BLOCK_HEADER* prev;
    BLOCK_HEADER* next;
};

MALLOC_LINKS* links_of(const BLOCK_HEADER* header) {
    return reinterpret_cast<MALLOC_LINKS*>(const_cast<BLOCK_HEADER*>(header)) - 1;
}

constexpr uint64_t MEM_TAIL_GUARD = 0x5441494c47554152ull;

// Small blocks come from slabs and go back to a free list of their size class, never to
// malloc: a device is hundreds of thousands of small objects made and freed together,
// and malloc's searching, splitting and coalescing of them cost more than the objects.
constexpr size_t MEM_CLASS_GRAIN = alignof(std::max_align_t);
constexpr size_t MEM_POOLED_MAX = 1024;  // whole blocks, header and tail guard included
constexpr size_t MEM_NUM_CLASSES = MEM_POOLED_MAX / MEM_CLASS_GRAIN;
// Slabs are aligned to their size, so that a block finds its slab's count of live
// blocks from its own address.
constexpr size_t MEM_SLAB_BYTES = size_t{1} << 21;

std::atomic<bool> s_mem_small_block_pooling{MEM_POOLING_BY_DEFAULT};

struct LIVE_LIST {
    std::mutex mutex;
    BLOCK_HEADER* head = nullptr;
    BLOCK_HEADER* free_blocks[MEM_NUM_CLASSES + 1] = {};
    char* slab_next = nullptr;
    char* slab_end = nullptr;
    // Each slab's start and the end of its carved blocks, reachable for leak checkers.
    std::vector<std::pair<char*, char*>> slabs;
    size_t empty_slabs = 0;
};

// At the start of each slab (slabs are aligned to their size, so a block finds it).
struct alignas(alignof(std::max_align_t)) SLAB_HEADER {
    size_t live_blocks;
};

SLAB_HEADER* slab_of(const BLOCK_HEADER* header) {
    return reinterpret_cast<SLAB_HEADER*>(reinterpret_cast<uintptr_t>(header) & ~(MEM_SLAB_BYTES - 1));
}

// Gives the slabs without a live block back to the system once they are three quarters
// of all (and more than a few): a process that freed a large fit does not keep its
// memory, while a device freed to be built again finds its slabs still there. The free
// lists are made anew from the slabs kept. The caller holds the lock.
void release_empty_slabs(LIVE_LIST& live) {
    if (live.empty_slabs < 16 || 4 * live.empty_slabs < 3 * live.slabs.size()) return;
    for (BLOCK_HEADER*& list : live.free_blocks) list = nullptr;
    size_t kept = 0;
    for (size_t i = 0; i < live.slabs.size(); ++i) {
        const auto [start, end] = live.slabs[i];
        const bool carving = i + 1 == live.slabs.size();
        if (!carving && reinterpret_cast<SLAB_HEADER*>(start)->live_blocks == 0) {
            MEM_UNPOISON(start, MEM_SLAB_BYTES);
            std::free(start);
            continue;
        }
        for (char* at = start + sizeof(SLAB_HEADER); at < end;) {
            BLOCK_HEADER* header = reinterpret_cast<BLOCK_HEADER*>(at);
            if (header->magic == MEM_FREED) {
                header->next_free = live.free_blocks[header->size_class];
                live.free_blocks[header->size_class] = header;
            }
            at += header->size_class * MEM_CLASS_GRAIN;
        }
        live.slabs[kept++] = live.slabs[i];
    }
    live.slabs.resize(kept);
    live.empty_slabs = 0;
    for (const auto& [start, end] : live.slabs)
        if (reinterpret_cast<SLAB_HEADER*>(start)->live_blocks == 0) ++live.empty_slabs;
}

LIVE_LIST& live_list() {
    static LIVE_LIST* s_list = new LIVE_LIST;
    return *s_list;
}

void write_tail_guard(BLOCK_HEADER* header) {
    std::memcpy(reinterpret_cast<char*>(header + 1) + header->size, &MEM_TAIL_GUARD, sizeof MEM_TAIL_GUARD);
}

bool tail_guard_intact(const BLOCK_HEADER* header) {
    uint64_t tail;
    std::memcpy(&tail, reinterpret_cast<const char*>(header + 1) + header->size, sizeof tail);
    return tail == MEM_TAIL_GUARD;
}

struct REGISTRY {
    std::mutex mutex;
    std::map<std::tuple<std::string, std::string, std::string>, SITE_ENTRY*> sites;
    // Fast path by record address; dropped when a segment closes, since an unloaded
    // library's records may be reused at the same addresses.
    // The file pointer it was last interned with: a container's record serves every
    // allocation of the container's type, and comparing the pointer first spares
    // comparing the name on each of them.
    struct RECORD {
        SITE_ENTRY* entry;
        const char* file;
    };
    std::unordered_map<const MEM_ALLOC_SITE*, RECORD> by_record;
    std::map<std::string, bool> segments;
};

REGISTRY& mem_registry() {
    // Never destroyed: allocations may be freed during static destruction.
    static REGISTRY* s_registry = new REGISTRY;
    return *s_registry;
}

SITE_ENTRY* intern(const MEM_ALLOC_SITE* site, const char* file) {
    REGISTRY& reg = mem_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto cached = reg.by_record.find(site);
    if (cached != reg.by_record.end()) {
        if (cached->second.file == file) return cached->second.entry;
        if (cached->second.entry->file == (file ? file : "")) {
            cached->second.file = file;
            return cached->second.entry;
        }
    }
    auto key = std::make_tuple(std::string(site && site->segment ? site->segment : "?"),
                               std::string(site && site->name ? site->name : "?"), std::string(file ? file : ""));
    SITE_ENTRY*& entry = reg.sites[key];
    if (entry == nullptr) {
        entry = new SITE_ENTRY;
        entry->segment = std::get<0>(key);
        entry->name = std::get<1>(key);
        entry->file = std::get<2>(key);
    }
    if (site) reg.by_record[site] = REGISTRY::RECORD{entry, file};
    return entry;
}

// The sites last interned by this thread, by record: most allocations repeat a few
// sites, and the registry's lock and map cost more than the block. A closed segment
// moves the epoch, which empties every thread's cache.
std::atomic<uint64_t> s_mem_site_epoch{1};

struct SITE_CACHE_SLOT {
    const MEM_ALLOC_SITE* site = nullptr;
    const char* file = nullptr;
    SITE_ENTRY* entry = nullptr;
    uint64_t epoch = 0;
};

SITE_ENTRY* intern_cached(const MEM_ALLOC_SITE* site, const char* file) {
    thread_local SITE_CACHE_SLOT s_cache[64];
    const uint64_t epoch = s_mem_site_epoch.load(std::memory_order_acquire);
    SITE_CACHE_SLOT& slot = s_cache[(reinterpret_cast<uintptr_t>(site) >> 4) & 63];
    if (site != nullptr && slot.site == site && slot.file == file && slot.epoch == epoch) return slot.entry;
    SITE_ENTRY* entry = intern(site, file);
    if (site != nullptr) slot = SITE_CACHE_SLOT{site, file, entry, epoch};
    return entry;
}

// A block of `bytes` (a multiple of the grain) from the pools; the caller holds the lock.
BLOCK_HEADER* take_pooled(LIVE_LIST& live, size_t bytes) {
    const size_t size_class = bytes / MEM_CLASS_GRAIN;
    BLOCK_HEADER* header = live.free_blocks[size_class];
    if (header != nullptr) {
        live.free_blocks[size_class] = header->next_free;
        if (slab_of(header)->live_blocks++ == 0) --live.empty_slabs;
    } else {
        if (live.slab_end - live.slab_next < static_cast<std::ptrdiff_t>(bytes)) {
            char* slab = static_cast<char*>(std::aligned_alloc(MEM_SLAB_BYTES, MEM_SLAB_BYTES));
            if (slab == nullptr) return nullptr;
#if defined(MADV_HUGEPAGE)
            // A slab is carved and filled at once: one page fault for the slab rather
            // than one per small page. Only advice; nothing depends on it being taken.
            madvise(slab, MEM_SLAB_BYTES, MADV_HUGEPAGE);
#endif
            reinterpret_cast<SLAB_HEADER*>(slab)->live_blocks = 0;
            ++live.empty_slabs;
            live.slab_next = slab + sizeof(SLAB_HEADER);
            live.slab_end = slab + MEM_SLAB_BYTES;
            live.slabs.emplace_back(slab, live.slab_next);
        }
        header = reinterpret_cast<BLOCK_HEADER*>(live.slab_next);
        live.slab_next += bytes;
        live.slabs.back().second = live.slab_next;
        if (slab_of(header)->live_blocks++ == 0) --live.empty_slabs;
    }
    MEM_UNPOISON(header, bytes);
    header->size_class = static_cast<uint32_t>(size_class);
    return header;
}

void* allocate(size_t size, const MEM_ALLOC_SITE* site, const char* file) {
    if (size > std::numeric_limits<size_t>::max() - sizeof(MALLOC_LINKS) - sizeof(BLOCK_HEADER) -
                   sizeof(MEM_TAIL_GUARD) - MEM_CLASS_GRAIN)
        throw std::bad_alloc();
    SITE_ENTRY* entry = intern_cached(site, file);
    const size_t bytes = sizeof(BLOCK_HEADER) + size + sizeof(MEM_TAIL_GUARD);
    const size_t rounded = (bytes + MEM_CLASS_GRAIN - 1) / MEM_CLASS_GRAIN * MEM_CLASS_GRAIN;
    BLOCK_HEADER* header = nullptr;
    LIVE_LIST& live = live_list();
    if (rounded > MEM_POOLED_MAX || !s_mem_small_block_pooling.load(std::memory_order_relaxed)) {
        MALLOC_LINKS* links = static_cast<MALLOC_LINKS*>(std::malloc(sizeof(MALLOC_LINKS) + bytes));
        if (links == nullptr) throw std::bad_alloc();
        header = reinterpret_cast<BLOCK_HEADER*>(links + 1);
        header->size_class = 0;
    }
    {
        std::lock_guard<std::mutex> lock(live.mutex);
        if (header == nullptr) {
            header = take_pooled(live, rounded);
            if (header == nullptr) throw std::bad_alloc();
        }
        header->site = entry;
        header->size = size;
        header->magic = MEM_MAGIC;
        write_tail_guard(header);
        if (header->size_class == 0) {
            MALLOC_LINKS* links = links_of(header);
            links->prev = nullptr;
            links->next = live.head;
            if (live.head) links_of(live.head)->prev = header;
            live.head = header;
        }
    }
    entry->live_objects.fetch_add(1, std::memory_order_relaxed);
    entry->live_bytes.fetch_add(size, std::memory_order_relaxed);
    entry->total_objects.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
}

}  // namespace

void* mem_new_wrapper(size_t size, const MEM_ALLOC_SITE* site, const char* file) {
    return allocate(size, site, file);
}

void* mem_new_array_wrapper(size_t size, const MEM_ALLOC_SITE* site, const char* file) {
    return allocate(size, site, file);
}

void mem_delete_wrapper(void* p) {
    if (p == nullptr) return;
    BLOCK_HEADER* header = static_cast<BLOCK_HEADER*>(p) - 1;
    if (header->magic != MEM_MAGIC) {
        // Freeing foreign or already freed memory corrupts the heap: stop here.
        std::fprintf(stderr, "mem_delete_wrapper: %p was not allocated by the host allocator or was freed twice\n", p);
        std::abort();
    }
    header->site->live_objects.fetch_sub(1, std::memory_order_relaxed);
    header->site->live_bytes.fetch_sub(header->size, std::memory_order_relaxed);
    const size_t user_bytes = header->size;
    LIVE_LIST& live = live_list();
    {
        std::lock_guard<std::mutex> lock(live.mutex);
        header->magic = MEM_FREED;
        if (header->size_class != 0) {
            header->next_free = live.free_blocks[header->size_class];
            live.free_blocks[header->size_class] = header;
            // A use after free of a pooled block stays visible to the sanitizer.
            MEM_POISON(header + 1, user_bytes);
            if (--slab_of(header)->live_blocks == 0) {
                ++live.empty_slabs;
                release_empty_slabs(live);
            }
            return;
        }
        MALLOC_LINKS* links = links_of(header);
        if (links->prev) links_of(links->prev)->next = links->next;
        else live.head = links->next;
        if (links->next) links_of(links->next)->prev = links->prev;
    }
    std::free(links_of(header));
}

bool MEM_MANAGER::set_small_block_pooling(bool on) {
    return s_mem_small_block_pooling.exchange(on, std::memory_order_relaxed);
}

bool MEM_MANAGER::check_memory_guards() {
    std::string broken;
    {
        LIVE_LIST& live = live_list();
        std::lock_guard<std::mutex> lock(live.mutex);
        const auto check = [&broken](const BLOCK_HEADER* header) {
            if (broken.empty() && !tail_guard_intact(header))
                broken = "memory guard overwritten: " + header->site->segment + " " + header->site->name + " (" +
                         header->site->file + ")";
        };
        for (const BLOCK_HEADER* header = live.head; header != nullptr && broken.empty();
             header = links_of(header)->next) {
            if (header->magic != MEM_MAGIC) {
                broken = "memory guard overwritten: " + header->site->segment + " " + header->site->name + " (" +
                         header->site->file + ")";
                break;
            }
            check(header);
        }
        // In address order, so the walk reads memory ahead of it rather than a list's
        // jumps; a free block keeps its class, so every block's end is known.
        for (const auto& [start, end] : live.slabs) {
            for (const char* at = start + sizeof(SLAB_HEADER); at < end && broken.empty();) {
                const BLOCK_HEADER* header = reinterpret_cast<const BLOCK_HEADER*>(at);
                if ((header->magic != MEM_MAGIC && header->magic != MEM_FREED) || header->size_class == 0 ||
                    header->size_class > MEM_NUM_CLASSES) {
                    broken = "memory guard overwritten: pooled block";
                    break;
                }
                if (header->magic == MEM_MAGIC) check(header);
                at += header->size_class * MEM_CLASS_GRAIN;
            }
        }
    }
    if (!broken.empty()) MSG_INTERNAL_ERROR::report(broken.c_str(), "MEM", __FILE__, __LINE__);
    return true;
}

MEM_MANAGER& MEM_MANAGER::get_default_segment() {
    static MEM_MANAGER* s_manager = new MEM_MANAGER;
    return *s_manager;
}

std::vector<MEM_SITE_USAGE> MEM_MANAGER::usage() const {
    REGISTRY& reg = mem_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    std::vector<MEM_SITE_USAGE> result;
    for (const auto& [key, entry] : reg.sites) {
        MEM_SITE_USAGE u;
        u.segment = entry->segment;
        u.name = entry->name;
        u.file = entry->file;
        u.live_objects = entry->live_objects.load();
        u.live_bytes = entry->live_bytes.load();
        u.total_objects = entry->total_objects.load();
        result.push_back(std::move(u));
    }
    return result;
}

void MEM_MANAGER::reset_totals() {
    REGISTRY& reg = mem_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    for (auto& entry : reg.sites) entry.second->total_objects.store(0);
}

uint64_t MEM_MANAGER::live_objects(const std::string& segment) const {
    uint64_t total = 0;
    for (const MEM_SITE_USAGE& u : usage())
        if (u.segment == segment) total += u.live_objects;
    return total;
}

uint64_t MEM_MANAGER::live_bytes(const std::string& segment) const {
    uint64_t total = 0;
    for (const MEM_SITE_USAGE& u : usage())
        if (u.segment == segment) total += u.live_bytes;
    return total;
}

std::vector<std::pair<std::string, bool>> MEM_MANAGER::segments() const {
    REGISTRY& reg = mem_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    return {reg.segments.begin(), reg.segments.end()};
}

std::string MEM_MANAGER::report() const {
    std::ostringstream out;
    std::set<std::string> seen;
    for (const auto& [segment, open] : segments()) seen.insert(segment);
    std::vector<MEM_SITE_USAGE> all = usage();
    for (const MEM_SITE_USAGE& u : all) seen.insert(u.segment);
    for (const std::string& segment : seen) {
        uint64_t objects = 0, bytes = 0;
        for (const MEM_SITE_USAGE& u : all)
            if (u.segment == segment) {
                objects += u.live_objects;
                bytes += u.live_bytes;
            }
        out << "segment " << segment << ": " << objects << " live objects, " << bytes << " bytes\n";
        for (const MEM_SITE_USAGE& u : all)
            if (u.segment == segment && u.live_objects != 0)
                out << "  " << u.name << " (" << u.file << "): " << u.live_objects << " objects, " << u.live_bytes
                    << " bytes\n";
    }
    return out.str();
}

void MEM_MANAGER::open_segment(const std::string& segment) {
    REGISTRY& reg = mem_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.segments[segment] = true;
}

void MEM_MANAGER::close_segment(const std::string& segment) {
    REGISTRY& reg = mem_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.segments[segment] = false;
    reg.by_record.clear();
    s_mem_site_epoch.fetch_add(1, std::memory_order_acq_rel);
}

MEM_INITIALIZER::MEM_INITIALIZER(const char* segment) : m_segment(segment ? segment : "") {
    MEM_MANAGER::get_default_segment().open_segment(m_segment);
}

MEM_INITIALIZER::~MEM_INITIALIZER() { MEM_MANAGER::get_default_segment().close_segment(m_segment); }
