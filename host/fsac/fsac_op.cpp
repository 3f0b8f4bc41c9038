#include "host/fsac/fsac_op.h"

#include "host/fitcc/fitcc_trace.h"

std::string fsac_trace_args() { return std::string(); }

bool fsac_record(const std::string& op, const std::string& args) { return fitcc_trace_run(op, args); }

bool FSAC_OP::record(const std::string& args) const { return fsac_record(m_trace_name, args); }

bool FSAC_OP::record_step(const std::string& what, const std::string& args) const {
    // Steps are traced as "<name> <what>", e.g. "FSAC_PLL_COUNTER_REMAP_LUT_OP
    // configure_all_plls".
    return fsac_record(std::string(m_trace_name) + " " + what, args);
}

namespace fsac_detail {

std::string to_trace_text(const std::string& value) { return value; }
// A null pointer is written as "(null)", since building a std::string from null is undefined.
std::string to_trace_text(const char* value) { return value ? std::string(value) : std::string("(null)"); }
std::string to_trace_text(bool value) { return value ? "true" : "false"; }
std::string to_trace_text(long long value) { return std::to_string(value); }

}  // namespace fsac_detail
