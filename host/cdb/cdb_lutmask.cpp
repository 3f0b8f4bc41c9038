#include "host/cdb/cdb_lutmask.h"

#include <algorithm>

#include "host/cdb/cdb_internal_error.h"

// Six inputs give 64 rows, and shifting a 64-bit one by 64 is undefined, so that case is handled
// on its own. Two inputs give 4 rows and a result of 0xF.
uint64_t CDB_LUTMASK::row_bits(unsigned num_inputs) {
    CDB_IE_UNLESS(num_inputs <= MAX_INPUTS);
    unsigned rows = 1u << num_inputs;
    return rows == 64 ? ~uint64_t(0) : (uint64_t(1) << rows) - 1;
}

void CDB_LUTMASK::set_value(unsigned num_inputs, uint64_t value) {
    m_value = value & row_bits(num_inputs);
    m_num_inputs = num_inputs;
}

uint64_t CDB_LUTMASK::get_full_value() const {
    uint64_t value = m_value;
    // Each pass doubles the copied block. A 2-input value of 0x8 becomes 0x88, then 0x8888, and so
    // on until it fills 64 bits.
    for (unsigned rows = 1u << m_num_inputs; rows < 64; rows *= 2) value |= value << rows;
    return value;
}

bool CDB_LUTMASK::is_independent_of(unsigned input) const {
    if (input >= m_num_inputs) return true;
    unsigned rows = 1u << m_num_inputs;
    for (unsigned row = 0; row < rows; ++row) {
        // Pairs each row that has the input clear with the same row with the input set.
        if (row & (1u << input)) continue;
        bool low = (m_value >> row) & 1u;
        bool high = (m_value >> (row | (1u << input))) & 1u;
        if (low != high) return false;
    }
    return true;
}

CDB_LUTMASK CDB_LUTMASK::imask(unsigned num_inputs, unsigned input) {
    CDB_IE_UNLESS(input < num_inputs);
    uint64_t value = 0;
    // For example, imask(2, 0) sets rows 0 and 2, where input 0 is clear, giving 0b0101.
    for (unsigned row = 0; row < (1u << num_inputs); ++row) {
        if (((row >> input) & 1u) == 0) value |= uint64_t(1) << row;
    }
    return CDB_LUTMASK(num_inputs, value);
}

CDB_LUTMASK CDB_LUTMASK::get_vcc_mask(unsigned num_inputs) { return CDB_LUTMASK(num_inputs, ~uint64_t(0)); }

CDB_LUTMASK CDB_LUTMASK::get_gnd_mask(unsigned num_inputs) { return CDB_LUTMASK(num_inputs, 0); }

CDB_LUTMASK CDB_LUTMASK::with_inputs_swapped(unsigned a, unsigned b) const {
    CDB_IE_UNLESS(a < MAX_INPUTS && b < MAX_INPUTS);
    // The result gets enough inputs for both a and b. Reading from the full value lets rows beyond
    // this mask's own count repeat its function.
    const unsigned num_inputs = std::max({m_num_inputs, a + 1, b + 1});
    const uint64_t full = get_full_value();
    uint64_t value = 0;
    for (unsigned row = 0; row < (1u << num_inputs); ++row) {
        // The source row is this row with bits a and b exchanged.
        unsigned from = row & ~((1u << a) | (1u << b));
        if (row & (1u << a)) from |= 1u << b;
        if (row & (1u << b)) from |= 1u << a;
        if ((full >> from) & 1u) value |= uint64_t(1) << row;
    }
    return CDB_LUTMASK(num_inputs, value);
}
