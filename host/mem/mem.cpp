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

namespace {

struct SITE_ENTRY {
    std::string segment;
    std::string name;
    std::string file;
    std::atomic<uint64_t> live_objects{0};
    std::atomic<uint64_t> live_bytes{0};
    std::atomic<uint64_t> total_objects{0};
};

constexpr uint64_t MEM_MAGIC = 0x46544b4d454d4844ull;
constexpr uint64_t MEM_FREED = 0x46524545444d454dull;

// Kept ahead of every block; its size keeps the block maximally aligned. Live blocks
// are linked so that their guards can be checked; a tail guard follows the user bytes.
struct alignas(alignof(std::max_align_t)) BLOCK_HEADER {
    SITE_ENTRY* site;
    size_t size;
    BLOCK_HEADER* prev;
    BLOCK_HEADER* next;
    uint64_t magic;
};

constexpr uint64_t MEM_TAIL_GUARD = 0x5441494c47554152ull;

struct LIVE_LIST {
    std::mutex mutex;
    BLOCK_HEADER* head = nullptr;
};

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

void* allocate(size_t size, const MEM_ALLOC_SITE* site, const char* file) {
    if (size > std::numeric_limits<size_t>::max() - sizeof(BLOCK_HEADER) - sizeof(MEM_TAIL_GUARD))
        throw std::bad_alloc();
    SITE_ENTRY* entry = intern(site, file);
    void* raw = std::malloc(sizeof(BLOCK_HEADER) + size + sizeof(MEM_TAIL_GUARD));
    if (raw == nullptr) throw std::bad_alloc();
    auto* header = static_cast<BLOCK_HEADER*>(raw);
    header->site = entry;
    header->size = size;
    header->magic = MEM_MAGIC;
    header->prev = nullptr;
    write_tail_guard(header);
    {
        LIVE_LIST& live = live_list();
        std::lock_guard<std::mutex> lock(live.mutex);
        header->next = live.head;
        if (live.head) live.head->prev = header;
        live.head = header;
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
    {
        LIVE_LIST& live = live_list();
        std::lock_guard<std::mutex> lock(live.mutex);
        if (header->prev) header->prev->next = header->next;
        else live.head = header->next;
        if (header->next) header->next->prev = header->prev;
    }
    header->magic = MEM_FREED;
    header->site->live_objects.fetch_sub(1, std::memory_order_relaxed);
    header->site->live_bytes.fetch_sub(header->size, std::memory_order_relaxed);
    std::free(header);
}

bool MEM_MANAGER::check_memory_guards() {
    std::string broken;
    {
        LIVE_LIST& live = live_list();
        std::lock_guard<std::mutex> lock(live.mutex);
        for (const BLOCK_HEADER* header = live.head; header != nullptr && broken.empty(); header = header->next)
            if (header->magic != MEM_MAGIC || !tail_guard_intact(header))
                broken = "memory guard overwritten: " + header->site->segment + " " + header->site->name + " (" +
                         header->site->file + ")";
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
}

MEM_INITIALIZER::MEM_INITIALIZER(const char* segment) : m_segment(segment ? segment : "") {
    MEM_MANAGER::get_default_segment().open_segment(m_segment);
}

MEM_INITIALIZER::~MEM_INITIALIZER() { MEM_MANAGER::get_default_segment().close_segment(m_segment); }
