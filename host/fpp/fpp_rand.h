// The periphery placer's random numbers: the same seed gives the same sequence on every
// machine.
#pragma once

#include <cstdint>
#include <string>

#include "host/mem/mem.h"

class FPP_RAND {
public:
    MEM_CLASS_NEW_DELETE(FPP_RAND)

    explicit FPP_RAND(unsigned seed = 1) { set_seed(seed); }
    void set_seed(unsigned seed);
    unsigned seed() const { return m_seed; }
    // The next number, all 32 bits.
    uint32_t next();
    // A number from `low` to `high`, both included; `low` when `high` is below it.
    int rint_in_range(int low, int high);
    // A number fixed by the seed and two keys alone, whatever was drawn before.
    static uint32_t keyed(unsigned seed, uint64_t a, uint64_t b);
    // A key from a text, the same on every machine.
    static uint64_t key_of(const std::string& text);

private:
    unsigned m_seed;
    uint64_t m_state;
};
