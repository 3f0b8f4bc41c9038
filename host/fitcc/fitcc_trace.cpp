#include "host/fitcc/fitcc_trace.h"

#include <mutex>
#include <set>
#include <sstream>

#include "host/cfg/cfg.h"

namespace {

struct TRACE_STATE {
    std::mutex mutex;
    std::vector<FITCC_TRACE_ENTRY> entries;
    // Every operation name asked whether it fails, run or not.
    std::set<std::string> consulted;
    // The operations that are not recording stand-ins and were made to fail: the trace
    // holds the first failure of each.
    std::set<std::string> forced;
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

bool trace_op_listed(const std::string& op) {
    {
        TRACE_STATE& st = trace_state();
        std::lock_guard<std::mutex> lock(st.mutex);
        st.consulted.insert(op);
    }
    for (const std::string& name : fitcc_trace_fail_op_names())
        if (name == op) return true;
    return false;
}

}  // namespace

bool fitcc_trace_op_fails(const std::string& op) {
    if (!trace_op_listed(op)) return false;
    // Once is enough to name it: an operation such as a parameter write may run thousands of times.
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.forced.insert(op).second) st.entries.push_back({op, "forced", true});
    return true;
}

bool fitcc_trace_run(const std::string& op, const std::string& args) {
    const bool failed = trace_op_listed(op);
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
    st.consulted.clear();
    st.forced.clear();
}

bool fitcc_trace_op_was_consulted(const std::string& op) {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.consulted.count(op) != 0;
}

std::vector<std::string> fitcc_trace_consulted_ops() {
    TRACE_STATE& st = trace_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return std::vector<std::string>(st.consulted.begin(), st.consulted.end());
}

std::vector<std::string> fitcc_trace_fail_op_names() {
    std::vector<std::string> names;
    std::istringstream list(cfg_get_value("host_fail_ops"));
    std::string name;
    while (std::getline(list, name, ',')) {
        size_t b = name.find_first_not_of(" \t");
        size_t e = name.find_last_not_of(" \t");
        if (b != std::string::npos) names.push_back(name.substr(b, e - b + 1));
    }
    return names;
}

std::string fitcc_trace_format() {
    std::ostringstream out;
    for (const FITCC_TRACE_ENTRY& e : fitcc_trace())
        out << e.op << "(" << e.args << ")" << (e.failed ? " FAILED" : "") << "\n";
    return out.str();
}
