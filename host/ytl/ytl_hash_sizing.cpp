/*
 * Chooses prime bucket counts for the hash containers by trial division, and holds the 3/4 load
 * factor at which lite containers grow.
 */
#include "host/ytl/ytl_hash_sizing.h"

#include <cstdint>

const int ytl_hash_load_factor_to_resize[2] = {3, 4};

namespace {

const uint32_t s_largest_prime = 4294967291u;

bool ytl_is_prime(uint32_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    // Only odd divisors up to the square root are tried. The square is taken in 64 bits so it
    // cannot wrap near the top of the range.
    for (uint32_t d = 3; uint64_t(d) * d <= n; d += 2) {
        if (n % d == 0) return false;
    }
    return true;
}

// Requests at or past the largest 32-bit prime return that prime, since no larger one fits.
unsigned ytl_prime_not_below(uint64_t n) {
    if (n >= s_largest_prime) return s_largest_prime;
    uint32_t p = n < 2 ? 2 : static_cast<uint32_t>(n);
    while (!ytl_is_prime(p)) ++p;
    return p;
}

}  // namespace

unsigned ytl_hash_lite_get_next_prime(unsigned n) { return ytl_prime_not_below(n); }

unsigned ytl_hash_lite_50_percent_increase_size(unsigned count) {
    // For 10 the target is 10+5+1 = 16, which gives 17. The sum is 64-bit, so very large counts
    // saturate instead of wrapping.
    return ytl_prime_not_below(uint64_t(count) + count / 2 + 1);
}

unsigned ytl_hash_50_percent_increase_size(unsigned n) {
    return ytl_prime_not_below(uint64_t(n) + n / 2);
}
