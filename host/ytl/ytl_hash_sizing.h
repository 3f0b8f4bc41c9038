// Bucket sizing of the hash containers.
#pragma once

// The smallest prime not below n (2 for n below 2); saturates at the largest 32-bit
// prime. Never 0.
unsigned ytl_hash_lite_get_next_prime(unsigned n);

// The next bucket count of a growing lite container: the prime for half as many
// buckets again, so always larger than count (up to the saturation above).
unsigned ytl_hash_lite_50_percent_increase_size(unsigned count);

// The bucket count a growing YTL_HASH takes when it wants n buckets: the prime for
// half as many again, so that the next few insertions do not grow it again.
unsigned ytl_hash_50_percent_increase_size(unsigned n);

// The load factor at which a lite container grows, as {numerator, denominator}: 3/4.
// Both are positive; callers compute with them in signed 32-bit arithmetic.
extern const int ytl_hash_load_factor_to_resize[2];
