// The operation trace: every recording stand-in of a host algorithm that is out of
// scope here (core placer, register packer, timing, ...) notes that it ran, and can be
// made to fail by the setting "host_fail_ops" (a comma-separated list of names).
#pragma once

#include <string>
#include <vector>

struct FITCC_TRACE_ENTRY {
    std::string op;
    std::string args;
    bool failed = false;
};

// Records the run of `op` and returns its success: false when `op` is listed in
// "host_fail_ops". Thread-safe.
bool fitcc_trace_run(const std::string& op, const std::string& args = std::string());
// Records without a result (set-up and clean-up calls that cannot fail).
void fitcc_trace_note(const std::string& op, const std::string& args = std::string());
// Whether `op` is listed in "host_fail_ops", for an operation that is not a recording
// stand-in; the first failure of each such operation since the last clear is recorded
// as a failed entry (arguments "forced"). Thread-safe.
bool fitcc_trace_op_fails(const std::string& op);
// True once fitcc_trace_op_fails was asked about `op` since the last clear.
bool fitcc_trace_op_was_consulted(const std::string& op);
// Every name asked about since the last clear, in name order: the operations that
// "host_fail_ops" can make fail.
std::vector<std::string> fitcc_trace_consulted_ops();
// The names listed in "host_fail_ops", trimmed.
std::vector<std::string> fitcc_trace_fail_op_names();
// Whether `op` names an operation of the host that "host_fail_ops" can make fail; asking
// any other name whether it fails is an internal error of the host.
bool fitcc_trace_op_is_known(const std::string& op);

// The number of forced failures since the last clear (an operation the trace holds once
// counts each time it failed).
size_t fitcc_trace_failure_count();
// The operation of the last forced failure, when there were more than `first`; else empty.
std::string fitcc_trace_last_failure(size_t first);

std::vector<FITCC_TRACE_ENTRY> fitcc_trace();
// The names of the recorded operations, in order.
std::vector<std::string> fitcc_trace_ops();
void fitcc_trace_clear();
// One line per entry: "op(args)" with " FAILED" when it failed.
std::string fitcc_trace_format();
