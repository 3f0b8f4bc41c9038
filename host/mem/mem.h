// Host allocator: every object and container node is counted per allocation site,
// so that what a library leaves behind can be reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

// Each target names its segment at compile time; the library builds with "FTK".
#ifndef MEM_SEGMENT_NAME
#define MEM_SEGMENT_NAME "HOST"
#endif

// Where an allocation comes from: the segment and the allocated type's name.
// The host copies the texts, so the record may live in memory that is unloaded later.
struct MEM_ALLOC_SITE {
    const char* segment;
    const char* name;
};

void* mem_new_wrapper(size_t size, const MEM_ALLOC_SITE* site, const char* file);
void* mem_new_array_wrapper(size_t size, const MEM_ALLOC_SITE* site, const char* file);
// Accepts null. Works for memory from either wrapper.
void mem_delete_wrapper(void* p);

// Class-level operator new and delete through the host allocator.
#define MEM_CLASS_NEW_DELETE(CLS)                                                        \
    static void* operator new(size_t size) {                                            \
        static const MEM_ALLOC_SITE s_mem_site = {MEM_SEGMENT_NAME, #CLS};               \
        return mem_new_wrapper(size, &s_mem_site, __FILE__);                             \
    }                                                                                   \
    static void* operator new(size_t, void* where) noexcept { return where; }           \
    static void operator delete(void* p) { mem_delete_wrapper(p); }                     \
    static void operator delete(void*, void*) noexcept {}

struct MEM_SITE_USAGE {
    std::string segment;
    std::string name;
    std::string file;
    uint64_t live_objects = 0;
    uint64_t live_bytes = 0;
    uint64_t total_objects = 0;
};

class MEM_MANAGER {
public:
    static MEM_MANAGER& get_default_segment();

    // Checks the guard words around every live block: a write past a block's ends is an
    // internal error naming the block's site.
    static bool check_memory_guards();

    // Whether blocks of up to a kibibyte come from the host's slabs (true) or each from
    // malloc; answers the previous setting. Off by default under the address sanitizer,
    // whose checks of the library's objects a pool would blunt (a freed block is reused
    // at once, a neighbour's header is no red zone). Blocks keep where they came from.
    static bool set_small_block_pooling(bool on);

    // Usage per site, ordered by segment, name and file.
    std::vector<MEM_SITE_USAGE> usage() const;
    uint64_t live_objects(const std::string& segment) const;
    uint64_t live_bytes(const std::string& segment) const;
    // Starts every site's count of objects ever allocated again from zero (live counts
    // stay), so that a test counts its own allocations.
    void reset_totals();
    // Segments named by a MEM_INITIALIZER, with whether that initializer still lives.
    std::vector<std::pair<std::string, bool>> segments() const;
    // Printable report of the sites that still hold memory.
    std::string report() const;

    void open_segment(const std::string& segment);
    void close_segment(const std::string& segment);

private:
    MEM_MANAGER() = default;
};

// Names a library's segment for the life of the library.
class MEM_INITIALIZER {
public:
    explicit MEM_INITIALIZER(const char* segment);
    ~MEM_INITIALIZER();
    MEM_INITIALIZER(const MEM_INITIALIZER&) = delete;
    MEM_INITIALIZER& operator=(const MEM_INITIALIZER&) = delete;

private:
    std::string m_segment;
};

// Standard-container allocator through the host allocator.
template <class T>
class MEM_STL_ALLOCATOR {
public:
    using value_type = T;
    MEM_STL_ALLOCATOR() noexcept = default;
    template <class U>
    MEM_STL_ALLOCATOR(const MEM_STL_ALLOCATOR<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        static const MEM_ALLOC_SITE s_site = {MEM_SEGMENT_NAME, "MEM_STL_ALLOCATOR"};
        return static_cast<T*>(mem_new_array_wrapper(n * sizeof(T), &s_site, __FILE__));
    }
    void deallocate(T* p, size_t) noexcept { mem_delete_wrapper(p); }

    template <class U>
    bool operator==(const MEM_STL_ALLOCATOR<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const MEM_STL_ALLOCATOR<U>&) const noexcept { return false; }
};

// Deletes every owned pointer of a container and empties it.
template <class CONTAINER>
void mem_stl_delete_all_pointers(CONTAINER& container) {
    for (auto* p : container) delete p;
    container.clear();
}

// The pointer form: deletes every element and nulls its slot, keeping the size;
// a null container is ignored.
template <class CONTAINER>
void mem_stl_delete_all_pointers(CONTAINER* container) {
    if (container == nullptr) return;
    for (auto& p : *container) {
        delete p;
        p = nullptr;
    }
}
