// The user's two-ended assignments of the running compile, read as the terminals they join.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cut/cut_acf_assignment_util.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// Renders each entry as "source=value", using the source's hierarchical path or "(none)" for a
// null source, so that whole lists can be compared as strings and in their order.
std::vector<std::string> sources_and_values(const CUT_ACF_SOURCE_VALUE_LIST& list) {
    std::vector<std::string> result;
    for (const CUT_ACF_SOURCE_VALUE& entry : list)
        result.push_back((entry.first ? entry.first->get_string_hpath() : std::string("(none)")) + "=" +
                         std::to_string(entry.second));
    return result;
}

}  // namespace

TEST(CutAcfAssignmentUtil, AssignmentsMadeToATerminalComeWithTheirCandidateSources) {
    DESIGN_BUILDER b("groups", DEV_FAMILY_TORVIK);
    const char* names[] = {"lead", "a", "b", "outsider"};
    for (const char* name : names) b.output(b.add_atom(CDB_ATOM_BASIC_IO_PAD, name), DB_OPORT_PAD_OUT);
    b.set_assignment(b.atom("lead"), b.atom("a"), ACF_DQ_GROUP, "9");
    b.set_assignment(b.atom("outsider"), b.atom("a"), ACF_DQ_GROUP, "18");
    b.set_assignment(b.atom("b"), b.atom("a"), ACF_DQ_GROUP, "x9");
    b.set_assignment(b.atom("lead"), b.atom("a"), ACF_IO_STANDARD, "7");
    // A one-ended assignment to "a" has no source terminal, and the DQ group results below leave
    // it out.
    b.set_assignment(b.atom("a"), ACF_DQ_GROUP, "4");
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, b.take());
    FITCC_DESIGN* design = compile.setup()->get_design();
    // Scans every atom id up to and including the largest one, matching by name, and returns that
    // atom's primary output; a name with no atom gives null.
    auto oterm = [&](const char* name) {
        for (int id = 0; id <= design->get_max_atom_id(); ++id)
            if (std::string(design->get_atom_name(id)) == name)
                return design->get_cdb_atom_node(id)->get_primary_output_term();
        return static_cast<CDB_ATOM_OTERM*>(nullptr);
    };
    // "outsider" is left out of the candidates, so its assignment to "a" comes back with a null
    // source.
    const std::vector<CDB_ATOM_OTERM*> candidates = {oterm("a"), oterm("b"), oterm("lead")};

    // The stale entry shows that the call replaces the list's contents rather than adding to them.
    CUT_ACF_SOURCE_VALUE_LIST result = {{nullptr, 1}};
    CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_DQ_GROUP, true, candidates, oterm("a"), result);
    // In the order set; a source outside the candidates is none, a value that is no number 0.
    EXPECT_EQ(sources_and_values(result), (std::vector<std::string>{"lead=9", "(none)=18", "b=0"}));
    // Only assignments of the asked variable come back, so the three DQ group assignments to "a"
    // are skipped here.
    CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_IO_STANDARD, true, candidates, oterm("a"), result);
    EXPECT_EQ(sources_and_values(result), (std::vector<std::string>{"lead=7"}));
    // "lead" is only ever the source of these assignments, never the terminal they are made to, so
    // nothing comes back.
    CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_DQ_GROUP, true, candidates, oterm("lead"), result);
    EXPECT_TRUE(result.empty());

    FTK_TEST_CAPTURE capture;
    // With the flag false, the same call raises an internal error whose text names
    // sources_from_candidates.
    FTK_EXPECT_INTERNAL_ERROR(
        CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_DQ_GROUP, false, candidates, oterm("a"), result),
        "sources_from_candidates");
}
