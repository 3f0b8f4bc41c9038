/*
 * Keeps one process-wide tree of profiling bins behind a single mutex. open pushes a bin onto the
 * calling thread's stack, and close pops it, adding the elapsed wall time and one to its count.
 * Bins are keyed by title under their parent, so repeated opens of a title in the same place
 * accumulate into one node. bins walks the tree in pre-order into plain records and report formats
 * them; reset drops the tree and every thread's stack. Each open must be paired with a close of
 * the same title on the same thread, innermost first.
 */
#include "host/gen/gen_profile_bins.h"

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "host/gen/gen.h"
#include "host/msg/msg.h"

namespace {

struct GEN_PROFILE_BIN {
    std::string area;
    std::string title;
    int level = 0;
    uint64_t count = 0;
    double seconds = 0;
    int open_count = 0;  // more than one only when threads share a top-level title
    std::vector<std::unique_ptr<GEN_PROFILE_BIN>> children;
};

struct GEN_PROFILE_OPEN_BIN {
    // start holds the wall-clock seconds read when the bin was opened.
    GEN_PROFILE_BIN* bin;
    double start;
};

struct GEN_PROFILE_STATE {
    std::mutex mutex;
    GEN_PROFILE_BIN root;
    // Nesting follows each thread's own calls, so parallel workers cannot cross them.
    std::map<std::thread::id, std::vector<GEN_PROFILE_OPEN_BIN>> open_bins;
};

// Built on first use, whatever the order of static initialization.
GEN_PROFILE_STATE& gen_profile_state() {
    static GEN_PROFILE_STATE s_state;
    return s_state;
}

// Pre-order: each child's record comes before its descendants' records, at one more depth; the
// root itself is never listed.
void gen_profile_collect(const GEN_PROFILE_BIN& bin, int depth, std::vector<GEN_PROFILE_BIN_INFO>& out) {
    for (const auto& child : bin.children) {
        GEN_PROFILE_BIN_INFO info;
        info.area = child->area;
        info.title = child->title;
        info.level = child->level;
        info.depth = depth;
        info.count = child->count;
        info.seconds = child->seconds;
        info.is_open = child->open_count > 0;
        out.push_back(std::move(info));
        gen_profile_collect(*child, depth + 1, out);
    }
}

}  // namespace

void GEN_PROFILE_BINS::open(const char* area, const char* title, int level) {
    if (title == nullptr) MSG_INTERNAL_ERROR::report("title != NULL", "GEN", __FILE__, __LINE__);
    double now = gen_get_sec_wallclock();
    GEN_PROFILE_STATE& state = gen_profile_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    // operator[] creates an empty stack for a thread's first open.
    std::vector<GEN_PROFILE_OPEN_BIN>& stack = state.open_bins[std::this_thread::get_id()];
    GEN_PROFILE_BIN* parent = stack.empty() ? &state.root : stack.back().bin;
    GEN_PROFILE_BIN* bin = nullptr;
    for (const auto& child : parent->children) {
        // Matching is by title alone; a later open with the same title but another area or level
        // reuses this bin unchanged.
        if (child->title == title) {
            bin = child.get();
            break;
        }
    }
    if (bin == nullptr) {
        parent->children.push_back(std::make_unique<GEN_PROFILE_BIN>());
        bin = parent->children.back().get();
        bin->area = area != nullptr ? area : "";
        bin->title = title;
        bin->level = level;
    }
    // open_count counts opens not yet closed, so a bin opened by two threads at once shows 2.
    ++bin->open_count;
    stack.push_back({bin, now});
}

void GEN_PROFILE_BINS::close(const char* title) {
    if (title == nullptr) MSG_INTERNAL_ERROR::report("title != NULL", "GEN", __FILE__, __LINE__);
    double now = gen_get_sec_wallclock();
    std::string problem;
    {
        GEN_PROFILE_STATE& state = gen_profile_state();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.open_bins.find(std::this_thread::get_id());
        // While an exception unwinds, bins opened inside this one may have lost their
        // close: they end here with it. A report now would throw a second exception.
        if (std::uncaught_exceptions() > 0 && it != state.open_bins.end()) {
            std::vector<GEN_PROFILE_OPEN_BIN>& stack = it->second;
            size_t depth = stack.size();
            while (depth > 0 && stack[depth - 1].bin->title != title) --depth;
            // When no open bin has the title, nothing changes.
            if (depth == 0) return;
            // Pops that bin and every bin above it, each credited with its own elapsed time.
            // Example: with A, B, C open, closing "A" gives depth 1 and closes C, B, then A.
            while (stack.size() >= depth) {
                GEN_PROFILE_OPEN_BIN top = stack.back();
                stack.pop_back();
                double elapsed = now - top.start;
                // A negative elapsed time counts as zero.
                top.bin->seconds += elapsed > 0 ? elapsed : 0;
                ++top.bin->count;
                --top.bin->open_count;
            }
            // An emptied stack is removed, so the map keeps only threads that have open bins.
            if (stack.empty()) state.open_bins.erase(it);
            return;
        }
        // The error branches only build the message and leave the state untouched.
        if (it == state.open_bins.end() || it->second.empty()) {
            problem = stl_sprintf("profile bin \"%s\" closed while no bin is open", title);
        } else if (it->second.back().bin->title != title) {
            problem = stl_sprintf("profile bin \"%s\" closed while \"%s\" is the innermost open bin", title,
                                  it->second.back().bin->title.c_str());
        } else {
            GEN_PROFILE_OPEN_BIN top = it->second.back();
            it->second.pop_back();
            if (it->second.empty()) state.open_bins.erase(it);
            double elapsed = now - top.start;
            top.bin->seconds += elapsed > 0 ? elapsed : 0;
            ++top.bin->count;
            --top.bin->open_count;
            return;
        }
    }
    // The report runs after the lock guard's scope has ended, so the mutex is not held while it
    // runs.
    MSG_INTERNAL_ERROR::report(problem.c_str(), "GEN", __FILE__, __LINE__);
}

std::vector<GEN_PROFILE_BIN_INFO> GEN_PROFILE_BINS::bins() {
    GEN_PROFILE_STATE& state = gen_profile_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<GEN_PROFILE_BIN_INFO> out;
    gen_profile_collect(state.root, 0, out);
    return out;
}

std::string GEN_PROFILE_BINS::report() {
    std::string text;
    // bins() copies the tree under the lock, so formatting runs without holding it.
    for (const GEN_PROFILE_BIN_INFO& bin : bins()) {
        text += std::string(static_cast<size_t>(bin.depth) * 2, ' ');
        text += bin.title;
        text += stl_sprintf("  %.3f s  %llu call%s", bin.seconds, static_cast<unsigned long long>(bin.count),
                            bin.count == 1 ? "" : "s");
        if (bin.is_open) text += "  (open)";
        text += '\n';
    }
    return text;
}

void GEN_PROFILE_BINS::reset() {
    GEN_PROFILE_STATE& state = gen_profile_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.open_bins.clear();
    // Clearing the children destroys every bin. A later close of a bin opened before the reset
    // finds no open bin and, outside exception unwinding, is reported.
    state.root.children.clear();
}
