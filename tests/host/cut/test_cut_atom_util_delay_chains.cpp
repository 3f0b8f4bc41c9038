// The compiler utilities' walks that look through delay chains on the data path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cut/cut_atom_util.h"
#include "host/design/design_builder.h"
#include "tests/support/ftk_test_capture.h"

namespace {

class IS_DDIO_IN : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_ddio_in(); }
};

// Tries the names the tests use; the builder knows only those it made.
std::vector<std::string> names(const DESIGN_BUILDER& b, const CUT_ATOM_VECTOR& atoms,
                               const std::vector<std::string>& candidates) {
    std::vector<std::string> result;
    for (const CDB_ATOM_NODE* atom : atoms)
        for (const std::string& name : candidates)
            if (b.atom(name.c_str()) == atom) result.push_back(name);
    return result;
}

}  // namespace

// The graph below exercises each case of the downstream walk: loads reached directly, loads
// reached through two chained delay chains, a load on an input port other than the one asked for,
// and a chain that is entered on its delay-control input. Only DATAIN entries into a chain are
// walked through in these expectations.
TEST(CutAtomUtilDelayChains, DownstreamWalksLookThroughChainsOnTheDataPathOnly) {
    FTK_TEST_CAPTURE capture;
    DESIGN_BUILDER b("skip", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ddio = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, "ddio");
    CDB_ATOM_NODE* cfg = b.add_atom(CDB_ATOM_BASIC_DQS_CONFIG, "cfg");
    CDB_ATOM_NODE* dc0 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc0");
    CDB_ATOM_NODE* dc1 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc1");
    CDB_ATOM_NODE* dc2 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc2");
    CDB_ATOM_NODE* obuf[4];
    // The four output buffers are named obuf0 to obuf3 so that the names helper can find them by
    // index.
    for (int i = 0; i < 4; ++i) obuf[i] = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, ("obuf" + std::to_string(i)).c_str());
    CDB_ATOM_NODE* in0 = b.add_atom(CDB_ATOM_BASIC_DDIO_IN, "in0");
    CDB_ATOM_NODE* in1 = b.add_atom(CDB_ATOM_BASIC_DDIO_IN, "in1");
    // ddio -> obuf1 directly; ddio -> dc0 -> dc1 -> obuf0 and in0; ddio -> dc0 -> obuf2 on
    // its data input, which is not the termination control asked for; ddio also sets
    // dc2's delay, so dc2 is a load but no way through to obuf3.
    b.connect(ddio, DB_OPORT_DATAOUT, dc0, DB_IPORT_DATAIN);
    // This direct load comes after dc0 in ddio's fan-out, which fixes where obuf1 lands in the
    // expected orders below.
    b.connect(ddio, DB_OPORT_DATAOUT, obuf[1], DB_IPORT_DYNAMICTERMINATIONCONTROL);
    b.connect(dc0, DB_OPORT_DATAOUT, dc1, DB_IPORT_DATAIN);
    b.connect(dc0, DB_OPORT_DATAOUT, obuf[2], DB_IPORT_BUFFER_IN);
    b.connect(dc1, DB_OPORT_DATAOUT, obuf[0], DB_IPORT_DYNAMICTERMINATIONCONTROL);
    b.connect(dc1, DB_OPORT_DATAOUT, in0, DB_IPORT_DATAIN);
    // dc2 is entered on DELAYCTRLIN rather than DATAIN, so the walk stops at dc2 and never reaches
    // obuf3.
    b.connect(ddio, DB_OPORT_DATAOUT, dc2, DB_IPORT_DELAYCTRLIN);
    b.connect(dc2, DB_OPORT_DATAOUT, obuf[3], DB_IPORT_DYNAMICTERMINATIONCONTROL);
    b.connect(ddio, DB_OPORT_DATAOUT, in1, DB_IPORT_DATAIN);
    // cfg drives dc1's delay control, so the walk from cfg reaches dc1 but does not pass through
    // it.
    b.connect(cfg, DB_OPORT_CONFIGOUT, dc1, DB_IPORT_DELAYCTRLIN);

    const std::vector<std::string> all = {"ddio", "dc0", "dc1", "dc2", "obuf0", "obuf1", "obuf2", "obuf3", "in0", "in1"};
    const auto names = [&](const CUT_ATOM_VECTOR& atoms) { return ::names(b, atoms, all); };
    // found starts out holding in1, which shows that the call appends to the vector rather than
    // replacing its contents.
    CUT_ATOM_VECTOR found{in1};
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(
        ddio, DB_OPORT_DATAOUT, DB_IPORT_DYNAMICTERMINATIONCONTROL, CDB_ATOM_BASIC_IO_OBUF, found);
    // Appended after what the vector held, in fan-out order with the chains' loads in place.
    EXPECT_EQ(names(found), (std::vector<std::string>{"in1", "obuf0", "obuf1"}));
    found.clear();
    // With DB_MAX_INPUT_PORT_TYPE as the input type, a load on any input port matches, so obuf2's
    // BUFFER_IN now counts. The order obuf0, obuf2, obuf1 shows depth-first order: dc0's loads
    // (dc1 then obuf0, then obuf2) are finished before ddio's next load, obuf1.
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(
        ddio, DB_OPORT_DATAOUT, DB_MAX_INPUT_PORT_TYPE, CDB_ATOM_BASIC_IO_OBUF, found);
    EXPECT_EQ(names(found), (std::vector<std::string>{"obuf0", "obuf2", "obuf1"}));
    found.clear();
    // Asking for delay chains themselves returns only dc2: dc0 and dc1 are entered on DATAIN and
    // are walked through, not returned, while dc2 is a plain load.
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(
        ddio, DB_OPORT_DATAOUT, DB_MAX_INPUT_PORT_TYPE, CDB_ATOM_BASIC_DELAY_CHAIN, found);
    EXPECT_EQ(names(found), (std::vector<std::string>{"dc2"}));
    // A configuration setting a chain's delay reaches the chain, not past it.
    found.clear();
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(
        cfg, DB_OPORT_CONFIGOUT, DB_MAX_INPUT_PORT_TYPE, CDB_ATOM_BASIC_IO_OBUF, found);
    EXPECT_TRUE(found.empty());

    IS_DDIO_IN is_ddio_in;
    // With a filter in place of a type, in0 (reached through dc0 and dc1) comes before in1 (driven
    // directly), again following ddio's fan-out order.
    EXPECT_EQ(names(CUT_ATOM_UTIL::get_atoms_via_atom_oterm_skip_delay_chains(ddio, DB_OPORT_DATAOUT, 0,
                                                                                 &is_ddio_in)),
              (std::vector<std::string>{"in0", "in1"}));
    // dc2's only load is obuf3, so the walk returns exactly one atom.
    EXPECT_EQ(CUT_ATOM_UTIL::get_atoms_via_atom_oterm_skip_delay_chains(dc2, DB_OPORT_DATAOUT).size(), 1u);
    // obuf0 drives nothing on DATAOUT, so the walk returns an empty vector.
    EXPECT_TRUE(CUT_ATOM_UTIL::get_atoms_via_atom_oterm_skip_delay_chains(obuf[0], DB_OPORT_DATAOUT).empty());
    // None of the walks above may raise an internal error, including the ones that return nothing.
    EXPECT_TRUE(capture.internal_errors().empty());
}

// This test walks upstream from an input through a chain of two delay chains to the first atom
// that is not a chain. It also checks that a pair of chains feeding each other in a loop ends both
// walks.
TEST(CutAtomUtilDelayChains, UpstreamWalkAndLoopsOfChains) {
    FTK_TEST_CAPTURE capture;
    DESIGN_BUILDER b("skip_up", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* ddio = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, "ddio");
    CDB_ATOM_NODE* dc0 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc0");
    CDB_ATOM_NODE* dc1 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc1");
    CDB_ATOM_NODE* obuf0 = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "obuf0");
    CDB_ATOM_NODE* obuf1 = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "obuf1");
    CDB_ATOM_NODE* dcl0 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dcl0");
    CDB_ATOM_NODE* dcl1 = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dcl1");
    CDB_ATOM_NODE* in0 = b.add_atom(CDB_ATOM_BASIC_DDIO_IN, "in0");
    b.connect(ddio, DB_OPORT_DATAOUT, dc0, DB_IPORT_DATAIN);
    b.connect(dc0, DB_OPORT_DATAOUT, dc1, DB_IPORT_DATAIN);
    b.connect(dc1, DB_OPORT_DATAOUT, obuf0, DB_IPORT_DYNAMICTERMINATIONCONTROL);
    // obuf1's termination-control input is declared with b.input and is not connected to any atom,
    // so walking back from it finds no driver.
    b.input(obuf1, DB_IPORT_DYNAMICTERMINATIONCONTROL);
    // Two chains feeding each other: neither walk goes round for ever.
    b.connect(dcl0, DB_OPORT_DATAOUT, dcl1, DB_IPORT_DATAIN);
    b.connect(dcl1, DB_OPORT_DATAOUT, dcl0, DB_IPORT_DATAIN);
    b.connect(dcl1, DB_OPORT_DATAOUT, in0, DB_IPORT_DATAIN);

    const std::vector<std::string> all = {"ddio", "dc0", "dc1", "obuf0", "obuf1", "dcl0", "dcl1", "in0"};
    const auto names = [&](const CUT_ATOM_VECTOR& atoms) { return ::names(b, atoms, all); };
    // The walk goes back from obuf0 through dc1 and dc0 and stops at ddio, the first driver that
    // is not a delay chain.
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_skip_delay_chains(obuf0, DB_IPORT_DYNAMICTERMINATIONCONTROL), ddio);
    IS_DDIO_IN is_ddio_in;
    // With a filter that accepts only DDIO inputs, the driver ddio is rejected and the result is
    // null; the walk does not look past it.
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_skip_delay_chains(obuf0, DB_IPORT_DYNAMICTERMINATIONCONTROL, 0,
                                                                       &is_ddio_in),
              nullptr);
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_skip_delay_chains(obuf1, DB_IPORT_DYNAMICTERMINATIONCONTROL),
              nullptr);
    // in0 is driven only by the dcl0/dcl1 loop, which has no driver outside the chains, so the
    // upstream walk returns null instead of circling forever.
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_skip_delay_chains(in0, DB_IPORT_DATAIN), nullptr);
    // Starting at dcl0, the walk passes through dcl1, returns in0 once, and does not report dcl0
    // again when the loop leads back to it.
    EXPECT_EQ(names(CUT_ATOM_UTIL::get_atoms_via_atom_oterm_skip_delay_chains(dcl0, DB_OPORT_DATAOUT)),
              (std::vector<std::string>{"in0"}));
    EXPECT_TRUE(capture.internal_errors().empty());
}
