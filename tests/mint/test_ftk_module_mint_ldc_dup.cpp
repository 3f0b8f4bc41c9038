// Copies of the leveling delay chains of DQ groups that may span two sub-banks: made in
// the first design build, linked again from the saved duplicate groups in later ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/h/fpp_module_export.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_ctrl_paths.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;

// Options with dq_group turned off, so the interface is built without a DQ group and each test
// adds its group itself through publish_dup_group.
FTK_TEST_MINT_INTERFACE_OPTIONS ungrouped() {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.dq_group = false;
    return options;
}

// The DLL side, its chains clocking the interface's clock phase selects.
std::function<void(DESIGN_BUILDER&)> chains(bool one_chain) {
    // The lambda captures one_chain by value because it runs later, when the interface builds its
    // design, long after chains() has returned.
    return [one_chain](DESIGN_BUILDER& b) {
        ftk_test_add_mint_dll_atoms(b, false);
        ftk_test_add_mint_cps_chains(b, one_chain);
    };
}

// What the DQ group step would publish: the block and the DQ clusters (the strobe's with
// `with_dqs`, last), the size requirement, and a link from every chain that clocks one
// of the group's clock phase selects.
FPP_CELL* publish_dup_group(INTERFACE& t, FPP_SYMBOL size, bool with_dqs) {
    FTK_MODULE_MINT* mint = t.mint();
    FPP_CELL* group = t.add_cell(mint->DQ_GROUP, "GROUP", nullptr);
    // The size symbol decides whether the step copies anything: in the cases below, DQ_X9 leads to
    // no copy while DQ_X18 and DQ_X36 do.
    group->add_requirement(FPP_REQUIREMENT(size, FPP_NULL, 1, 0));
    group->add_child(t.block());
    // Adds the clusters dq0 up to dq(NUM_DQ - 1) in order, and the strobe cluster last; without
    // the strobe, the duplicate group is keyed by the pad of dq0.
    for (int i = 0; i < INTERFACE::NUM_DQ; ++i) group->add_child(t.cluster("dq" + std::to_string(i)));
    if (with_dqs) group->add_child(t.cluster("dqs"));
    // For each clock phase select under the group, links the cell of the chain feeding that
    // select's PHASE_CLKIN into the group's CLKIN. create_unless_exists makes one link when
    // several selects share a chain, as in the one_chain case.
    for (FPP_CELL* cps : group->descendants(mint->CLK_PHASE_SELECT)) {
        CDB_ATOM_NODE* ldc = FTK_MODULE::get_db_iport_source(FTK_MODULE::get_atom_from_fpp_cell(cps),
                                                             DB_IPORT_PHASE_CLKIN);
        FPP_LINK::create_unless_exists(mint->get_cell_of_atom(ldc), mint->CLKOUT, group, mint->CLKIN, {});
    }
    return group;
}

// Runs the step with the utility lent, as inside a design build.
bool duplicate(INTERFACE& t) {
    // The atom-mod utility is set up only for the duration of duplicate_ldc_cells and is destroyed
    // after the call returns normally.
    FTK_PERIPHERY_PLACEMENT_UTIL* util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    util->setup_atom_mod_util();
    const bool result = t.mint()->duplicate_ldc_cells();
    util->destroy_atom_mod_util();
    return result;
}

// New atoms get ids above this maximum. For example, with a maximum of N before the step, two
// copies raise it to N + 2 and take the ids N + 1 and N + 2.
int max_atom_id() { return FITCC_ENV::s_env->get_design()->get_max_atom_id(); }

int count_prefix(INTERFACE& t, const std::string& prefix) {
    int n = 0;
    // rfind(prefix, 0) == 0 tests for a line starting with prefix, and the bool adds 0 or 1 to the
    // count.
    for (const std::string& line : t.capture().debug_texts("FTK")) n += line.rfind(prefix, 0) == 0;
    return n;
}

// The chains linked into the group's clock input, by atom id.
std::vector<unsigned> linked_chain_ids(INTERFACE& t, FPP_CELL* group) {
    std::vector<FPP_CELL*> linked;
    t.mint()->get_linked_cells_through_port(group, t.mint()->CLKIN, linked);
    std::vector<unsigned> ids;
    for (FPP_CELL* cell : linked) {
        EXPECT_EQ(cell->type(), t.mint()->LEVELING_DELAY_CHAIN);
        // The chain cell's payload holds its atom id. The ids are sorted so that comparisons do
        // not depend on link order.
        ids.push_back(static_cast<unsigned>(cell->payload()));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

// On Torvik, even an x36 group gets no copy, no saved group, no log line and no done flag,
// although the call still succeeds.
TEST(FtkModuleMintLdcDup, TorvikCopiesNothing) {
    INTERFACE t(DEV_FAMILY_TORVIK, ungrouped(), chains(false));
    ASSERT_TRUE(t.built());
    publish_dup_group(t, t.mint()->DQ_X36, true);
    const int atoms = max_atom_id();
    EXPECT_TRUE(duplicate(t));
    EXPECT_EQ(max_atom_id(), atoms);
    EXPECT_TRUE(t.mint()->m_ldc_atom_to_dup_group.empty());
    EXPECT_FALSE(t.mint()->m_ldc_duplication_done);
    EXPECT_EQ(count_prefix(t, "LDC_DUP:"), 0);
}

TEST(FtkModuleMintLdcDup, TheFirstBuildCopiesTheChainsOfWideGroups) {
    struct CASE {
        const char* name;
        DEV_FAMILY_ENUM family;
        // A pointer to member, so each case can pick its size symbol from the mint instance built
        // for it.
        FPP_SYMBOL FTK_MODULE_MINT::*size;
        bool one_chain;
        bool with_dqs;
        // The pin whose pad keys the duplicate group; none for no group.
        const char* key_pin;
        std::vector<const char*> sources;
    };
    // The four cases cover an x9 group (no copies), two chains (two copies), one chain shared by
    // both selects on Mirtel (one copy of ldc1), and a group with no strobe cluster, keyed by dq0.
    const CASE cases[] = {
        {"x8/x9 stays in one sub-bank", DEV_FAMILY_DRALEN, &FTK_MODULE_MINT::DQ_X9, false, true, nullptr, {}},
        {"x16/x18 fed by two chains", DEV_FAMILY_DRALEN, &FTK_MODULE_MINT::DQ_X18, false, true, "dqs",
         {"ldc0", "ldc1"}},
        {"several selects on one chain", DEV_FAMILY_MIRTEL, &FTK_MODULE_MINT::DQ_X18, true, true, "dqs", {"ldc1"}},
        {"no strobe cluster: the first pad keys", DEV_FAMILY_DRALEN, &FTK_MODULE_MINT::DQ_X36, false, false, "dq0",
         {"ldc0", "ldc1"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(c.family, ungrouped(), chains(c.one_chain));
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        FPP_CELL* group = publish_dup_group(t, mint->*c.size, c.with_dqs);
        const int atoms = max_atom_id();
        EXPECT_TRUE(duplicate(t));
        // The done flag is set on Dralen and Mirtel even when, as for x9, nothing is copied.
        EXPECT_TRUE(mint->m_ldc_duplication_done);
        const int copies = static_cast<int>(c.sources.size());
        // Each source chain gets exactly one new atom, so the atom maximum grows by the number of
        // sources.
        EXPECT_EQ(max_atom_id(), atoms + copies);
        // Each copy writes two lines starting with "LDC_DUP: Pad ".
        EXPECT_EQ(count_prefix(t, "LDC_DUP: Pad "), 2 * copies);
        if (c.key_pin == nullptr) {
            EXPECT_TRUE(mint->m_ldc_atom_to_dup_group.empty());
            continue;
        }
        ASSERT_EQ(mint->m_ldc_atom_to_dup_group.size(), 1u);
        const unsigned key = t.atom(c.key_pin)->get_id();
        ASSERT_EQ(mint->m_ldc_atom_to_dup_group.count(key), 1u);
        const FTK_DUP_ATOM_GROUP* dup = mint->m_ldc_atom_to_dup_group.at(key);
        std::vector<unsigned> expected;
        for (const char* source : c.sources) expected.push_back(t.atom(source)->get_id());
        // Assumes that the copies took consecutive ids directly above the old maximum.
        for (int i = 1; i <= copies; ++i) expected.push_back(static_cast<unsigned>(atoms + i));
        std::sort(expected.begin(), expected.end());
        // The saved group holds the originals and the copies together, and the comparison expects
        // its ids in ascending order.
        EXPECT_EQ(std::vector<unsigned>(dup->m_atom_ids.begin(), dup->m_atom_ids.end()), expected);
        // The original id is the smaller of the first and last source ids. With one source, both
        // are the same atom.
        EXPECT_EQ(dup->m_orig_atom_id, t.atom(c.sources.front())->get_id() < t.atom(c.sources.back())->get_id()
                                           ? t.atom(c.sources.front())->get_id()
                                           : t.atom(c.sources.back())->get_id());
        // Every chain of the group, copies included, clocks the group.
        EXPECT_EQ(linked_chain_ids(t, group), expected);
        // Each copy has a cell of its own, typed as a leveling delay chain, over an atom that is a
        // leveling delay chain.
        for (int i = 1; i <= copies; ++i) {
            FPP_CELL* copy = mint->get_cell_of_atom(FITCC_ENV::s_env->get_design()->get_cdb_atom_node(atoms + i));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->type(), mint->LEVELING_DELAY_CHAIN);
            EXPECT_TRUE(FTK_MODULE::get_atom_from_fpp_cell(copy)->is_leveling_delay_chain());
        }
        // snprintf cuts the text at 127 characters, and the expected line pairs the original atom
        // id with the cell of the first source.
        char line[128];
        std::snprintf(line, sizeof(line), "LDC_DUP: Pad %u (DQ group %d): Original LDC atom %u (cell %d)", key,
                      group->id(), dup->m_orig_atom_id, mint->get_cell_of_atom(t.atom(c.sources.front()))->id());
        EXPECT_TRUE(t.capture().has_debug_line_containing(line)) << line;
    }
}

TEST(FtkModuleMintLdcDup, LaterBuildsLinkTheCopiesAgain) {
    INTERFACE t(DEV_FAMILY_DRALEN, ungrouped(), chains(false));
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    publish_dup_group(t, mint->DQ_X18, true);
    ASSERT_TRUE(duplicate(t));
    // Taken after the first run, so it already counts the copies. The second run must leave it
    // unchanged.
    const int atoms = max_atom_id();
    // The ids of the originals and copies are saved before the rebuild, as the set of chains the
    // rebuilt group must be linked to.
    const std::vector<unsigned> ids(mint->m_ldc_atom_to_dup_group.begin()->second->m_atom_ids.begin(),
                                    mint->m_ldc_atom_to_dup_group.begin()->second->m_atom_ids.end());

    // The next operation's design: the copies have cells of their own but no link.
    ASSERT_TRUE(t.rebuild());
    FPP_CELL* group = publish_dup_group(t, mint->DQ_X18, true);
    // Before the second run, only the two original chains feed the group.
    EXPECT_EQ(linked_chain_ids(t, group).size(), 2u);
    EXPECT_TRUE(duplicate(t));
    EXPECT_EQ(max_atom_id(), atoms);
    EXPECT_EQ(linked_chain_ids(t, group), ids);
    // Four pad lines from the first run and four from the second.
    EXPECT_EQ(count_prefix(t, "LDC_DUP: Pad "), 4 + 4);
    int discovered = 0;
    int reconnected = 0;
    for (const std::string& line : t.capture().debug_texts("FTK")) {
        discovered += line.find("is discovered from netlist connections") != std::string::npos;
        reconnected += line.find("is reconnected using saved information") != std::string::npos;
    }
    // Over both runs, the log reports two chains found from netlist connections and two relinked
    // from the saved groups.
    EXPECT_EQ(discovered, 2);
    EXPECT_EQ(reconnected, 2);
}

TEST(FtkModuleMintLdcDup, APadGoneBetweenBuildsIsAnInternalError) {
    INTERFACE t(DEV_FAMILY_MIRTEL, ungrouped(), chains(false));
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    publish_dup_group(t, mint->DQ_X18, true);
    ASSERT_TRUE(duplicate(t));
    // Saved under a pad atom that the next design no longer holds.
    FTK_DUP_ATOM_GROUP* dup = mint->m_ldc_atom_to_dup_group.begin()->second;
    // Rekeys the saved group under an id 100 past the highest atom id, which no atom of the
    // rebuilt design holds.
    mint->m_ldc_atom_to_dup_group.clear();
    const unsigned gone = static_cast<unsigned>(max_atom_id() + 100);
    mint->m_ldc_atom_to_dup_group[gone] = dup;
    ASSERT_TRUE(t.rebuild());
    publish_dup_group(t, mint->DQ_X18, true);
    // The missing pad ends the step in an internal error and logs the pad id it could not find.
    FTK_EXPECT_INTERNAL_ERROR(duplicate(t), "I/O pad atom is removed during FPP placement");
    EXPECT_TRUE(t.capture().has_debug_line_containing("LDC_DUP: Pad " + std::to_string(gone) +
                                                      " is removed during FPP placement"));
    // Releases the utility that duplicate() set up, since the internal error ends that call before
    // its own release.
    FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->destroy_atom_mod_util();
}
