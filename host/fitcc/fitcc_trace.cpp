#include "host/fitcc/fitcc_trace.h"

#include <mutex>
#include <sstream>

#include "host/cfg/cfg.h"

namespace {

struct TRACE_STATE {
    std::mutex mutex;
    std::vector<FITCC_TRACE_ENTRY> entries;
};

TRACE_STATE& trace_state() {
    static TRACE_STATE* s_state = new TRACE_STATE;
    return *s_state;
}

void record(const std::string& op, const std::string& args, bool failed) {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.entries.push_back({op, args, failed});
}

}  // namespace

bool fitcc_trace_op_fails(const std::string& op) {
    std::istringstream list(cfg_get_value("host_fail_ops"));
    std::string name;
    while (std::getline(list, name, ',')) {
        size_t b = name.find_first_not_of(" \t");
        size_t e = name.find_last_not_of(" \t");
        if (b != std::string::npos && name.substr(b, e - b + 1) == op) return true;
    }
    return false;
}

bool fitcc_trace_run(const std::string& op, const std::string& args) {
    bool failed = fitcc_trace_op_fails(op);
    record(op, args, failed);
    return !failed;
}

void fitcc_trace_note(const std::string& op, const std::string& args) { record(op, args, false); }

std::vector<FITCC_TRACE_ENTRY> fitcc_trace() {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.entries;
}

std::vector<std::string> fitcc_trace_ops() {
    std::vector<std::string> ops;
    for (const FITCC_TRACE_ENTRY& e : fitcc_trace()) ops.push_back(e.op);
    return ops;
}

void fitcc_trace_clear() {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.entries.clear();
}

std::string fitcc_trace_format() {
    std::ostringstream out;
    for (const FITCC_TRACE_ENTRY& e : fitcc_trace())
        out << e.op << "(" << e.args << ")" << (e.failed ? " FAILED" : "") << "\n";
    return out.str();
}
