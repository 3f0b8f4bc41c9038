// Profiler: a tree of nested, timed bins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One bin as the tree reports it, in pre-order.
struct GEN_PROFILE_BIN_INFO {
    std::string area;
    std::string title;
    int level = 0;
    int depth = 0;          // 0 for a top-level bin
    uint64_t count = 0;     // completed open/close pairs
    double seconds = 0;     // wall-clock time of the completed pairs
    bool is_open = false;
};

class GEN_PROFILE_BINS {
public:
    // Opens a bin under the calling thread's innermost open bin (a top-level bin when
    // none is open). Opening a title again under the same parent reuses its bin, which
    // then accumulates time and count. Area and level are those of the first open.
    static void open(const char* area, const char* title, int level);
    // Closes the calling thread's innermost open bin, which must carry `title`;
    // anything else is an internal error and changes nothing. While an exception
    // unwinds, it also closes the bins opened inside `title` and never reports.
    static void close(const char* title);

    static std::vector<GEN_PROFILE_BIN_INFO> bins();
    // One line per bin, indented two spaces per depth, children in first-open order.
    static std::string report();
    // Forgets every bin, open or not, on every thread.
    static void reset();
};
