// A LUT's truth table: the number of inputs k and a 64-bit value whose bit r is the
// output for input row r. Only the low 2^k bits are meaningful and kept.
#pragma once

#include <cstdint>

class CDB_LUTMASK {
public:
    static constexpr unsigned MAX_INPUTS = 6;

    CDB_LUTMASK() = default;
    CDB_LUTMASK(unsigned num_inputs, uint64_t value) { set_value(num_inputs, value); }

    // More than MAX_INPUTS inputs is an internal error.
    void set_value(unsigned num_inputs, uint64_t value);
    unsigned get_num_inputs() const { return m_num_inputs; }
    uint64_t get_value() const { return m_value; }
    // The same function as a mask of MAX_INPUTS inputs: the rows repeat over the
    // inputs beyond the mask's count, which it ignores.
    uint64_t get_full_value() const;

    // True when flipping input `input` never changes the output; an input beyond the
    // mask's count is never read, so the mask is independent of it.
    bool is_independent_of(unsigned input) const;
    // The mask that reads input `a` where this one reads `b` and the reverse: the same
    // function once the two inputs' signals are exchanged. It has enough inputs for
    // both; an input beyond MAX_INPUTS is an internal error.
    CDB_LUTMASK with_inputs_swapped(unsigned a, unsigned b) const;

    // The mask of `num_inputs` inputs whose output is the inverse of input `input`; an
    // input beyond the count is an internal error.
    static CDB_LUTMASK imask(unsigned num_inputs, unsigned input);
    static CDB_LUTMASK get_vcc_mask(unsigned num_inputs);
    static CDB_LUTMASK get_gnd_mask(unsigned num_inputs);
    // The bits that a mask of `num_inputs` inputs uses.
    static uint64_t row_bits(unsigned num_inputs);

    bool operator==(const CDB_LUTMASK& other) const {
        return m_num_inputs == other.m_num_inputs && m_value == other.m_value;
    }
    bool operator!=(const CDB_LUTMASK& other) const { return !(*this == other); }

private:
    unsigned m_num_inputs = 0;
    uint64_t m_value = 0;
};
