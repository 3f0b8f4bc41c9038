/*
 * Checks YTL_BOOL_VECTOR on the host: construction, assign, resize, copy, comparison, text output,
 * bounds-checked writes, and the return of its storage to the memory manager. from_text turns a
 * string of '0' and '1' into a vector of the same length, so each case reads as a bit string that
 * to_string gives back. Lengths of 33 to 40 bits are chosen to reach past 32 bits.
 * live_host_objects lets a test compare the memory manager's live object count before and after a
 * scope.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "h/ytl_bool_vector_sys.h"

namespace {

// Builds a vector of strlen(text) bits and sets bit i to whether text[i] is '1', so any other
// character gives 0; "0110" gives bits 0, 1, 1, 0.
YTL_BOOL_VECTOR from_text(const char* text) {
    YTL_BOOL_VECTOR bits(unsigned(std::strlen(text)));
    for (int i = 0; text[i] != '\0'; ++i) bits[i] = text[i] == '1';
    return bits;
}

// Counts the live objects the default segment files under "HOST"; WordsAreFreed compares it before
// and after a scope.
uint64_t live_host_objects() { return MEM_MANAGER::get_default_segment().live_objects("HOST"); }

}  // namespace

TEST(YtlBoolVectorHost, ConstructAssignAndText) {
    EXPECT_EQ(YTL_BOOL_VECTOR().to_string(), "");
    EXPECT_EQ(YTL_BOOL_VECTOR(5).to_string(), "00000");
    EXPECT_EQ(YTL_BOOL_VECTOR(35, true).to_string(), YTL_STL_STRING(35, '1'));
    // 34 bits with only the first and last set, so both ends of a vector longer than 32 bits must
    // print.
    EXPECT_EQ(from_text("1000000000000000000000000000000001").to_string(), "1000000000000000000000000000000001");

    YTL_BOOL_VECTOR bits = from_text("0110");
    // assign replaces both size and contents: the four bits of "0110" become three set bits.
    bits.assign(3, true);
    EXPECT_EQ(bits.to_string(), "111");
    bits.assign(40, false);
    EXPECT_EQ(bits, YTL_BOOL_VECTOR(40));
}

TEST(YtlBoolVectorHost, ResizeKeepsBitsAndFillsNewOnes) {
    struct CASE {
        const char* start;
        unsigned size;
        bool value;
        const char* expected;
    };
    // Shrinking keeps the leading bits and ignores the fill value ("1011" to 2 gives "10");
    // growing keeps the old bits and fills only the new ones, from empty to 33 set bits.
    const CASE cases[] = {
        {"101", 6, true, "101111"},
        {"101", 6, false, "101000"},
        {"1011", 2, true, "10"},
        {"", 33, true, "111111111111111111111111111111111"},
        {"1111111111111111111111111111111111", 0, false, ""},
    };
    for (const CASE& c : cases) {
        YTL_BOOL_VECTOR bits = from_text(c.start);
        bits.resize(c.size, c.value);
        EXPECT_EQ(bits.to_string(), c.expected) << c.start << " -> " << c.size;
    }
    // Bits cut off and grown back come back with the new value, not the old one.
    YTL_BOOL_VECTOR bits(40, true);
    // Cut from 40 set bits to 33, then grown back to 40 with false: the test expects 33 ones
    // followed by 7 zeros.
    bits.resize(33);
    bits.resize(40, false);
    EXPECT_EQ(bits, from_text("1111111111111111111111111111111110000000"));
}

TEST(YtlBoolVectorHost, CopyAndCompare) {
    YTL_BOOL_VECTOR a = from_text("1001");
    YTL_BOOL_VECTOR b(a);
    EXPECT_TRUE(a == b);
    b[3] = false;
    EXPECT_FALSE(a == b);
    // Equal leading bits but different sizes compare unequal.
    EXPECT_FALSE(a == from_text("10010"));
    b = a;
    EXPECT_TRUE(a == b);
    // Self-assignment must leave the contents as they were.
    b = b;
    EXPECT_EQ(b.to_string(), "1001");
    // Reads through one element reference and writes through another of the same vector.
    b[1] = b[0];
    EXPECT_EQ(b.to_string(), "1101");
}

TEST(YtlBoolVectorHost, WritesAreBoundsChecked) {
    YTL_BOOL_VECTOR bits(8);
    // One below and one past the range are both rejected by a HOST_INTERNAL_ERROR whose condition
    // text names the check; ADD_FAILURE records any write that gets through.
    for (int index : {-1, 8}) {
        try {
            bits[index] = true;
            ADD_FAILURE() << index;
        } catch (const HOST_INTERNAL_ERROR& error) {
            EXPECT_EQ(error.condition(), "index >= 0 && (YTL_BOOL_VECTOR::size_type)index < this->m_size");
        }
    }
    // A rejected write leaves every bit unchanged.
    EXPECT_EQ(bits.to_string(), "00000000");
}

TEST(YtlBoolVectorHost, WordsAreFreed) {
    uint64_t live = live_host_objects();
    {
        // Copy, growth, copy-assignment and a shrinking assign all run inside the scope; once it
        // ends, the live count must be back to where it started.
        YTL_BOOL_VECTOR a(100, true);
        YTL_BOOL_VECTOR b(a);
        b.resize(1000);
        a = b;
        a.assign(10, false);
    }
    EXPECT_EQ(live_host_objects(), live);
}
