/*
 * Checks the prime-size helpers of the YTL hash tables against the trial-division is_prime below.
 * The tests cover the next-prime lookup for every n below 5000 and at the top of the 32-bit range,
 * the two 50 percent growth functions, and the order of the two load-factor thresholds. Each
 * growth result must be prime and at least one and a half times its input.
 */
#include <climits>

#include <gtest/gtest.h>

#include "host/ytl/ytl_hash_sizing.h"

namespace {

// Trial division up to the square root; d is 64-bit so d * d cannot wrap when n is near UINT_MAX.
bool is_prime(unsigned n) {
    if (n < 2) return false;
    for (unsigned long long d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

}  // namespace

TEST(YtlHashSizing, NextPrimeIsSmallestPrimeNotBelow) {
    unsigned previous = 0;
    // For each n the result must be prime, not below n, not below the previous answer, and no
    // prime may lie in [n, p), so p is the smallest prime not below n; n = 8 must give 11 since 8,
    // 9 and 10 are composite, and n = 0 and 1 must give 2.
    for (unsigned n = 0; n < 5000; ++n) {
        unsigned p = ytl_hash_lite_get_next_prime(n);
        ASSERT_TRUE(is_prime(p)) << n;
        ASSERT_GE(p, n);
        ASSERT_GE(p, previous) << n;
        for (unsigned q = n; q < p; ++q) ASSERT_FALSE(is_prime(q)) << n;
        previous = p;
    }
}

TEST(YtlHashSizing, NextPrimeAtTheTopOfTheRange) {
    const unsigned largest = 4294967291u;
    // Both the value itself and the one below it map to it, next_prime(UINT_MAX) also returns it,
    // and the growth function stops there instead of wrapping.
    EXPECT_EQ(ytl_hash_lite_get_next_prime(largest - 1), largest);
    EXPECT_EQ(ytl_hash_lite_get_next_prime(largest), largest);
    EXPECT_EQ(ytl_hash_lite_get_next_prime(UINT_MAX), largest);
    EXPECT_EQ(ytl_hash_50_percent_increase_size(UINT_MAX), largest);
}

TEST(YtlHashSizing, LiteGrowthStrictlyIncreasesByHalf) {
    for (unsigned count : {2u, 3u, 37u, 67u}) {
        SCOPED_TRACE(count);
        // The 100000000 cap keeps count + count / 2 well inside 32 bits; from 37 the next size
        // must be a prime of at least 55.
        for (int step = 0; step < 30 && count < 100000000u; ++step) {
            unsigned next = ytl_hash_lite_50_percent_increase_size(count);
            ASSERT_TRUE(is_prime(next));
            ASSERT_GT(next, count);
            ASSERT_GE(next, count + count / 2);
            count = next;
        }
    }
}

TEST(YtlHashSizing, HashGrowthCoversWantedCount) {
    // Zero is included: the result must still be prime, hence at least 2.
    for (unsigned wanted : {0u, 1u, 65u, 80u, 1000u, 123457u}) {
        unsigned next = ytl_hash_50_percent_increase_size(wanted);
        EXPECT_TRUE(is_prime(next)) << wanted;
        EXPECT_GE(next, wanted + wanted / 2) << wanted;
    }
}

TEST(YtlHashSizing, LoadFactorIsAPositiveFraction) {
    EXPECT_GT(ytl_hash_load_factor_to_resize[0], 0);
    EXPECT_GT(ytl_hash_load_factor_to_resize[1], 0);
    // The test pins only that both thresholds are positive and index 0 is not above index 1.
    EXPECT_LE(ytl_hash_load_factor_to_resize[0], ytl_hash_load_factor_to_resize[1]);
}
