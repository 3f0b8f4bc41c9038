#include "host/fpp/fpp_rand.h"

void FPP_RAND::set_seed(unsigned seed) {
    m_seed = seed;
    m_state = 0x853c49e6748fea9bULL ^ (static_cast<uint64_t>(seed) * 0x9e3779b97f4a7c15ULL);
}

uint32_t FPP_RAND::next() {
    // splitmix64: fully specified, so runs repeat across compilers and libraries.
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int FPP_RAND::rint_in_range(int low, int high) {
    if (high <= low) return low;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<int64_t>((static_cast<uint64_t>(next()) * span) >> 32));
}
