// The signal an input receives, compared between inputs.
#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_term.h"
#include "host/cut/cut_signal.h"
#include "host/design/design_builder.h"
#include "tests/support/ftk_test_capture.h"

// Two physical clock buffers are paired input by input: at index 0 both take src, at index 1 they
// take different sources, at index 2 both take src but c's input is inverted, and at index 3 both
// are tied to VCC.
TEST(CutSignal, InputsAgreeOnSourceInversionAndConstant) {
    FTK_TEST_CAPTURE capture;
    DESIGN_BUILDER b("signals", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* a = b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "a");
    CDB_ATOM_NODE* c = b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "c");
    CDB_ATOM_NODE* src = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "src");
    CDB_ATOM_NODE* other = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "other");
    // Gives the clock input terminal at literal index i of an atom.
    const auto in = [](CDB_ATOM_NODE* atom, unsigned short i) {
        return atom->get_input_term_by_type(DB_IPORT_IN_CLK, i);
    };
    b.connect(src, DB_OPORT_CLOCK_OUT, 0, a, DB_IPORT_IN_CLK, 0);
    b.connect(src, DB_OPORT_CLOCK_OUT, 0, c, DB_IPORT_IN_CLK, 0);
    b.connect(src, DB_OPORT_CLOCK_OUT, 0, a, DB_IPORT_IN_CLK, 1);
    b.connect(other, DB_OPORT_CLOCK_OUT, 0, c, DB_IPORT_IN_CLK, 1);
    b.connect(src, DB_OPORT_CLOCK_OUT, 0, a, DB_IPORT_IN_CLK, 2);
    b.connect(src, DB_OPORT_CLOCK_OUT, 0, c, DB_IPORT_IN_CLK, 2);
    // The inversion goes on the terminal after connecting, so index 2 differs from index 0 only in
    // this flag.
    in(c, 2)->set_inverted(true);
    b.tie_to_vcc(a, DB_IPORT_IN_CLK, 3);
    b.tie_to_vcc(c, DB_IPORT_IN_CLK, 3);

    struct CASE {
        const char* what;
        const CDB_ATOM_ITERM* x;
        const CDB_ATOM_ITERM* y;
        bool equal;
    };
    const CASE cases[] = {
        {"one source", in(a, 0), in(c, 0), true},
        {"two sources", in(a, 1), in(c, 1), false},
        {"one inverted", in(a, 2), in(c, 2), false},
        {"both VCC", in(a, 3), in(c, 3), true},
        {"VCC and a source", in(a, 3), in(a, 0), false},
        {"unused and a source", nullptr, in(a, 0), false},
        {"both unused", nullptr, nullptr, true},
    };
    // Each pair is compared in both orders, so is_equal_to must give the same answer whichever
    // side holds the null or the VCC input.
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(CUT_SIGNAL(k.x).is_equal_to(CUT_SIGNAL(k.y)), k.equal);
        EXPECT_EQ(CUT_SIGNAL(k.y).is_equal_to(CUT_SIGNAL(k.x)), k.equal);
    }
    // A terminal unmarked after use receives nothing.
    in(c, 1)->disconnect();
    // The disconnected input, which was driven by other, now compares equal to a signal built from
    // nullptr.
    EXPECT_TRUE(CUT_SIGNAL(in(c, 1)).is_equal_to(CUT_SIGNAL(nullptr)));
    // get_source gives the output terminal that drives the input, here src's first clock output.
    EXPECT_EQ(CUT_SIGNAL(in(a, 0)).get_source(), src->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0));
}
