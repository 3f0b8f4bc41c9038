/*
 * Parses data-rate text into a whole number of bits per second and prints it back in the largest
 * unit that divides it evenly. The constructor splits the text at its first blank and matches the
 * unit exactly against the rate table. It then reads the digits itself, rejecting any result that
 * is not a whole number of bps or that passes the cap, before anything is stored.
 */
#include "host/gen/big_time.h"

#include <cctype>
#include <cstddef>

namespace {

struct BIG_TIME_RATE_UNIT {
    const char* name;
    int64_t bps;
};

constexpr BIG_TIME_RATE_UNIT s_big_time_rate_units[] = {
    {"Gbps", 1000000000LL}, {"Mbps", 1000000LL}, {"Kbps", 1000LL}, {"bps", 1LL}};

// Up to 1000 Gbps, so no sum below can overflow.
constexpr int64_t s_big_time_max_bps = 1000000000000LL;

}  // namespace

BIG_TIME::BIG_TIME(const std::string& text, bool is_rate) : m_valid(false) {
    // Only rates are read; any other text leaves the object invalid with value zero.
    if (!is_rate) return;
    const size_t blank = text.find(' ');
    if (blank == std::string::npos || blank == 0) return;
    const std::string number = text.substr(0, blank);
    const std::string unit = text.substr(blank + 1);
    const BIG_TIME_RATE_UNIT* found = nullptr;
    for (const BIG_TIME_RATE_UNIT& candidate : s_big_time_rate_units)
        if (unit == candidate.name) found = &candidate;
    if (found == nullptr) return;
    // Whole and fractional digits; the value must come to a whole number of bps.
    int64_t whole = 0;
    int64_t fraction = 0;
    int64_t scale = 1;
    bool in_fraction = false;
    bool any_digit = false;
    for (char c : number) {
        if (c == '.' && !in_fraction) {
            in_fraction = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) return;
        any_digit = true;
        if (in_fraction) {
            // Fractional digits may not go finer than one bps of the unit: "1.5 Kbps" passes, but
            // "1.0005 Kbps" fails on its fourth fractional digit.
            if (scale >= found->bps) return;
            fraction = fraction * 10 + (c - '0');
            scale *= 10;
        } else {
            whole = whole * 10 + (c - '0');
            if (whole > s_big_time_max_bps) return;
        }
    }
    // Text with no digit fails, and so does a trailing point with nothing after it: "5." ends with
    // in_fraction set and scale still 1.
    if (!any_digit || (in_fraction && scale == 1)) return;
    if (found->bps % scale != 0) return;
    // Example: "2.25 Mbps" reads whole 2, fraction 25 and scale 100, so bps is 2*1000000 +
    // 25*10000 = 2250000.
    const int64_t bps = whole * found->bps + fraction * (found->bps / scale);
    if (bps > s_big_time_max_bps) return;
    m_value = bps;
    m_valid = true;
}

std::string BIG_TIME::to_rate_string() const {
    for (const BIG_TIME_RATE_UNIT& unit : s_big_time_rate_units)
        if (m_value != 0 && m_value % unit.bps == 0) return std::to_string(m_value / unit.bps) + " " + unit.name;
    return std::to_string(m_value) + " bps";
}
