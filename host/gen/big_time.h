// A time value of the host's timing database: periods, delays and data rates. A
// default value is zero.
#pragma once

#include <cstdint>
#include <string>

class BIG_TIME {
public:
    BIG_TIME() = default;
    // "<number> <unit>", a data rate in bps, Kbps, Mbps or Gbps when `is_rate`; text that
    // does not read leaves zero and `is_valid()` false.
    BIG_TIME(const std::string& text, bool is_rate);

    bool operator<(const BIG_TIME& other) const { return m_value < other.m_value; }
    bool operator==(const BIG_TIME& other) const { return m_value == other.m_value; }

    bool is_valid() const { return m_valid; }
    int64_t get_bps() const { return m_value; }
    // In the largest unit that keeps the number whole: "1100 Mbps".
    std::string to_rate_string() const;

private:
    int64_t m_value = 0;
    bool m_valid = true;
};
