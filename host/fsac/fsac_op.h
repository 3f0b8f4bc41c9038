// The shared fitter operations that are out of scope here are recording stand-ins:
// each notes in the operation trace that it ran, under its class or operation name,
// does the least its callers rely on and fails when named in "host_fail_ops".
#pragma once

#include <string>

#include "host/mem/mem.h"

class FITCC_ENV;

// Formats a trace entry's arguments: the values joined by ", ".
std::string fsac_trace_args();
template <class FIRST, class... REST>
std::string fsac_trace_args(const FIRST& first, const REST&... rest);

// Records `op` with its arguments; false when the operation is made to fail.
bool fsac_record(const std::string& op, const std::string& args = std::string());

class FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_OP)
    virtual ~FSAC_OP() = default;
    FSAC_OP(const FSAC_OP&) = delete;
    FSAC_OP& operator=(const FSAC_OP&) = delete;

    FITCC_ENV* get_env() const { return m_env; }
    const char* get_trace_name() const { return m_trace_name; }

protected:
    // A null environment stands for the compile's (FITCC_ENV::s_env) where it is used.
    FSAC_OP(FITCC_ENV* env, const char* trace_name) : m_env(env), m_trace_name(trace_name) {}

    // Records the operation under its name, or under "<name> <what>" for one of its
    // steps or members.
    bool record(const std::string& args = std::string()) const;
    bool record_step(const std::string& what, const std::string& args = std::string()) const;

private:
    FITCC_ENV* m_env;
    const char* m_trace_name;
};

namespace fsac_detail {
std::string to_trace_text(const std::string& value);
std::string to_trace_text(const char* value);
std::string to_trace_text(bool value);
std::string to_trace_text(long long value);
template <class T>
std::string to_trace_text(const T& value) {
    return to_trace_text(static_cast<long long>(value));
}
}  // namespace fsac_detail

template <class FIRST, class... REST>
std::string fsac_trace_args(const FIRST& first, const REST&... rest) {
    std::string text = fsac_detail::to_trace_text(first);
    ((text += ", ", text += fsac_detail::to_trace_text(rest)), ...);
    return text;
}
