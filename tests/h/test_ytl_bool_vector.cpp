/*
 * Checks that YTL_BOOL_VECTOR reports an internal error for any index outside [0, size) and keeps
 * each bit at its own position. It also checks the enumeration holders built on it: YTL_ENUM_FLAG
 * is a bool vector of a fixed count indexed by enumerators, YTL_ENUM_TYPE keeps one value, and
 * both are deleted through base pointers.
 */
#include "h/ytl_bool_vector_sys.h"
#include "tests/h/ytl_test_util.h"

namespace {

const char* const s_out_of_range = "index >= 0 && (YTL_BOOL_VECTOR::size_type)index < this->m_size";

enum RAM_FLAG { RAM_FLAG_FIRST = 0, RAM_FLAG_CLOCK = 24, RAM_FLAG_LAST = 86 };
enum MUX_SELECT { MUX_SELECT_NONE = 0, MUX_SELECT_CLKIN_3 = 7 };

}  // namespace

TEST(YtlBoolVector, TestIsBoundsChecked) {
    YTL_BOOL_VECTOR bits(40);
    struct CASE {
        int index;
        bool in_range;
    };
    // Both sides just outside 0 and 40, the most negative index, and the first and last valid
    // index; an empty error text means no error was raised.
    const CASE cases[] = {{-1, false}, {40, false}, {INT32_MIN, false}, {0, true}, {39, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ytl_test_internal_error([&] { (void)bits.test(c.index); }), c.in_range ? "" : s_out_of_range);
    }
    YTL_BOOL_VECTOR empty;
    // A default-built vector has size zero, so even index 0 fails.
    EXPECT_EQ(ytl_test_internal_error([&] { (void)empty.test(0); }), s_out_of_range);
}

TEST(YtlBoolVector, TestReadsLeastSignificantBitFirst) {
    YTL_BOOL_VECTOR bits(70);
    bits[0] = true;
    bits[33] = true;
    for (int i = 0; i < 70; ++i) EXPECT_EQ(bits.test(i), i == 0 || i == 33) << i;
}

TEST(YtlEnumHolders, FlagsIndexedByEnumeration) {
    // 87 slots reach RAM_FLAG_LAST, which is 86; index 87 is the first one out of range.
    YTL_ENUM_FLAG<RAM_FLAG, 87u> flags;
    EXPECT_EQ(flags.size(), 87u);
    flags[RAM_FLAG_CLOCK] = true;
    flags[RAM_FLAG_LAST] = true;
    const YTL_BOOL_VECTOR& as_vector = flags;
    EXPECT_TRUE(as_vector.test(24));
    EXPECT_TRUE(flags.test(RAM_FLAG_LAST));
    EXPECT_FALSE(flags.test(RAM_FLAG_FIRST));
    EXPECT_EQ(ytl_test_internal_error([&] { (void)flags.test(87); }), s_out_of_range);

    uint64_t live = ytl_test_live_objects();
    // Deleting through the bool vector pointer must return the live-object count to where it was.
    YTL_BOOL_VECTOR* owned = new YTL_ENUM_FLAG<RAM_FLAG, 18u>;
    EXPECT_GT(ytl_test_live_objects(), live);
    delete owned;
    EXPECT_EQ(ytl_test_live_objects(), live);
}

TEST(YtlEnumHolders, TypeHoldsOneValue) {
    YTL_ENUM_TYPE<MUX_SELECT> holder;
    EXPECT_EQ(holder.get_value(), MUX_SELECT_NONE);
    holder.set_value(MUX_SELECT_CLKIN_3);
    EXPECT_EQ(holder.get_value(), MUX_SELECT_CLKIN_3);
    YTL_ENUM_BASE* base = new YTL_ENUM_TYPE<MUX_SELECT>(MUX_SELECT_CLKIN_3);
    delete base;
}
