/*
 * Generates deterministic pseudo-random numbers from a 64-bit counter state. set_seed derives the
 * start state from the seed. next advances the state by a fixed step and scrambles it with the
 * same finaliser as fpp_rand_mix. rint_in_range scales that 32-bit draw into an inclusive range,
 * while keyed and key_of keep no state and depend on their arguments alone.
 */
#include "host/fpp/fpp_rand.h"

void FPP_RAND::set_seed(unsigned seed) {
    m_seed = seed;
    // Multiplying by an odd constant and then XORing are both invertible on 64 bits, so distinct
    // seeds always give distinct start states.
    m_state = 0x853c49e6748fea9bULL ^ (static_cast<uint64_t>(seed) * 0x9e3779b97f4a7c15ULL);
}

namespace {

// splitmix64's finaliser: fully specified, so runs repeat across compilers and libraries.
uint32_t fpp_rand_mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace

uint32_t FPP_RAND::keyed(unsigned seed, uint64_t a, uint64_t b) {
    const uint64_t golden = 0x9e3779b97f4a7c15ULL;
    // The first mix keeps only 32 bits, so the low half of `a` is packed beside it before `b` is
    // added and mixed again; the result then depends on the seed and both keys.
    uint64_t z = fpp_rand_mix(seed * golden + a);
    return fpp_rand_mix((z << 32 | (a & 0xffffffffULL)) * golden + b);
}

uint64_t FPP_RAND::key_of(const std::string& text) {
    // FNV-1a.
    uint64_t key = 0xcbf29ce484222325ULL;
    // Each byte is read as unsigned char so the key does not depend on whether char is signed.
    for (const char c : text) key = (key ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return key;
}

uint32_t FPP_RAND::next() {
    // The state is stepped before mixing, so the first draw after seeding comes from the start
    // state plus one step.
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int FPP_RAND::rint_in_range(int low, int high) {
    if (high <= low) return low;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    // Multiply-and-shift maps the 32-bit draw onto [0, span) without division: low 1, high 6 gives
    // span 6, and a draw of 0x80000000 gives (2^31 * 6) >> 32 = 3, so the result is 4. Span and
    // product stay within 64 bits even for the full int range.
    return static_cast<int>(low + static_cast<int64_t>((static_cast<uint64_t>(next()) * span) >> 32));
}
