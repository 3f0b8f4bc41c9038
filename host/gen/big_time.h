// A time value of the host's timing database: periods, delays and data rates. A
// default value is zero.
#pragma once

#include <cstdint>

class BIG_TIME {
public:
    BIG_TIME() = default;

    bool operator<(const BIG_TIME& other) const { return m_value < other.m_value; }
    bool operator==(const BIG_TIME& other) const { return m_value == other.m_value; }

private:
    int64_t m_value = 0;
};
