/*
 * Tests how FTK_MODULE copies and merges the atoms of periphery cells. It covers duplicate_atoms,
 * which hands chosen destinations to the copies, and merge_atoms and merge_custom_compared_iterms,
 * which pick the surviving cell and rewire the inputs the checker leaves out of the comparison. It
 * also covers merge_atoms_with_custom_checker, a pass over placed locations that reports to merge
 * logs. MERGE_FIXTURE compiles a small design of three input buffers and registers with a test
 * module, then lets tests place cells by hand. PLACED_MERGE_FIXTURE lets the placer put two
 * constrained cells on one location, and the MERGING_MODULE post-placement hook runs the merge
 * there. Helpers read connections back as strings and check that every fan-out list stays
 * consistent after rewiring.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_logdb_merge_log.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cut/cut_compare_atoms.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/logdb/logdb_database.h"
#include "tests/support/ftk_test_checkers.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Names of the input buffer atoms every test design gets. Tests wire them to registers by these
// names through drive.
const char* const s_sources[] = {"s1", "s2", "s3"};

// Input buffers s1, s2 and s3 and a register for each name; `wiring` connects them.
DESIGN* merge_design(const std::vector<std::string>& regs, const std::function<void(DESIGN_BUILDER&)>& wiring) {
    DESIGN_BUILDER b("merge", DEV_FAMILY_TORVIK);
    for (const char* source : s_sources) b.add_atom(CDB_ATOM_BASIC_IO_IBUF, source);
    for (const std::string& reg : regs) b.add_atom(CDB_ATOM_BASIC_FF, reg.c_str());
    // Wiring is optional: a null function leaves every register unconnected.
    if (wiring) wiring(b);
    return b.take();
}

void drive(DESIGN_BUILDER& b, const char* source, const char* reg, DB_INPUT_PORT_TYPE port, bool inverted = false) {
    // Always uses output and input index 0. An inverted connection later reads back through
    // MERGE_FIXTURE::input as "~" followed by the source name.
    b.connect(b.atom(source), DB_OPORT_BUFFER_OUT, 0, b.atom(reg), port, 0, inverted);
}

// Shareable I/O locations that take cells of type "SHARED".
FTK_TEST_MODULE_DESC merge_desc(const std::vector<FTK_TEST_CELL>& cells) {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_IO, {"IO", "SHARED"}}};
    // The pass test places cells at location indexes 0, 1 and 2, so this tree must supply at least
    // three SHARED locations.
    desc.trees = {{DEV_ELEMENT_IO, false, false, 3}};
    desc.cells = cells;
    return desc;
}

std::vector<FTK_TEST_CELL> shared_cells(const std::vector<std::string>& regs) {
    std::vector<FTK_TEST_CELL> cells;
    // Each register becomes its own cell of type SHARED with no parent. The true flag is what
    // gives a cell an atom payload; the "empty" cell in the merge test has false and is refused
    // for lacking one.
    for (const std::string& reg : regs) cells.push_back({reg, "SHARED", true, ""});
    return cells;
}

CDB_ATOM_NODE* find_atom(FITCC_DESIGN* design, const std::string& name) {
    // Linear scan over every id up to and including the maximum. A null result is how tests see
    // that a merge deleted an atom.
    for (int id = 0; id <= design->get_max_atom_id(); ++id)
        if (name == design->get_atom_name(id)) return design->get_cdb_atom_node(id);
    return nullptr;
}

// Every input's source lists it among its fan-outs, and every fan-out is a live input
// that names that output as its source.
void expect_no_orphan_terminal(FITCC_DESIGN* design) {
    std::set<const CDB_ATOM_ITERM*> live;
    // First pass: gather the inputs of live atoms, so the second pass can tell when a fan-out
    // points at the input of a deleted atom.
    for (int id = 0; id <= design->get_max_atom_id(); ++id)
        if (const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id))
            live.insert(atom->get_input_terms().begin(), atom->get_input_terms().end());
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (!atom) continue;
        for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source();
            if (!source) continue;
            // The source's node must still be registered under its own id, which rules out inputs
            // still sourced by a removed atom.
            EXPECT_EQ(design->get_cdb_atom_node(static_cast<int>(source->get_my_node()->get_id())),
                      source->get_my_node())
                << atom->get_string_hpath();
            bool listed = false;
            for (const CDB_ATOM_ITERM* f = source->get_first_fanout(); f; f = f->get_next_fanout())
                listed |= f == iterm;
            EXPECT_TRUE(listed) << atom->get_string_hpath();
        }
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            for (const CDB_ATOM_ITERM* f = oterm->get_first_fanout(); f; f = f->get_next_fanout()) {
                // ASSERT returns from this helper on the first stale fan-out, so get_source is
                // never called on a terminal that no live atom owns.
                ASSERT_TRUE(live.count(f)) << "fan-out of " << atom->get_string_hpath() << " is no live input";
                EXPECT_EQ(f->get_source(), oterm);
            }
        }
    }
}

// Leaves the listed input ports out of the comparison.
class EXCLUDING_CHECKER : public CUT_COMPARE_ATOMS {
public:
    // Only the port filter is overridden. The base is built with null pointers, which the tests
    // here never use.
    explicit EXCLUDING_CHECKER(std::set<DB_INPUT_PORT_TYPE> excluded)
        : CUT_COMPARE_ATOMS(nullptr, nullptr, nullptr, "CUT", "excluding", nullptr), m_excluded(excluded) {}
    // Records every check type it is asked about. Returning false keeps a port out of the
    // comparison; ExcludedInputsBecomeIdentical shows the merge then makes such ports identical
    // across atoms.
    bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE port_type, unsigned short,
                              CUT_COMPARE_CHECK_TYPE check_type) const override {
        m_check_types.insert(check_type);
        return m_excluded.count(port_type) == 0;
    }
    using CUT_COMPARE_ATOMS::is_valid_for_compare;

    // Mutable, since the const filter writes it. Public, so tests can check which kinds of checks
    // the merge made.
    mutable std::set<int> m_check_types;

private:
    std::set<DB_INPUT_PORT_TYPE> m_excluded;
};

// Turns each merge-log callback into one string, in call order, so a test can compare the whole
// sequence. Example: "cells at L: rc rd" then "merged at L: rc".
class RECORDING_LOG : public FTK_MERGE_LOG {
public:
    void update_cells_to_merge(const FPP_LOCATION* location, const std::vector<FPP_CELL*>& cells) override {
        std::string event = "cells at " + location->name() + ":";
        for (const FPP_CELL* cell : cells) event += " " + cell->name();
        m_events.push_back(event);
    }
    void update_merged_cell(const FPP_LOCATION* location, FPP_CELL* merged_cell) override {
        m_events.push_back("merged at " + location->name() + ": " + merged_cell->name());
    }

    std::vector<std::string> m_events;
};

// A compile with the test module, placed by hand, and the atom-modification utility
// lent as in a periphery operation.
class MERGE_FIXTURE {
public:
    MERGE_FIXTURE(const std::vector<std::string>& regs, const std::function<void(DESIGN_BUILDER&)>& wiring,
                  const std::vector<FTK_TEST_CELL>& cells,
                  const std::vector<std::pair<const char*, const char*>>& settings = {})
        : m_fixture(DEV_FAMILY_TORVIK, merge_desc(cells), merge_design(regs, wiring)) {
        // Settings are applied before refresh, so the refreshed compile already sees them.
        for (const auto& setting : settings) m_fixture.compile().set_setting(setting.first, setting.second);
        EXPECT_TRUE(m_fixture.refresh());
        // The atom-modification utility is set up here and torn down in the destructor, in reverse
        // order, around every test that uses this fixture.
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        m_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
        m_util->setup_atom_mod_util();
    }
    ~MERGE_FIXTURE() {
        m_util->destroy_atom_mod_util();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    // Copying is deleted because each copy's destructor would destroy the shared singleton again.
    MERGE_FIXTURE(const MERGE_FIXTURE&) = delete;
    MERGE_FIXTURE& operator=(const MERGE_FIXTURE&) = delete;

    FTK_TEST_MODULE* module() const { return m_fixture.module(); }
    FTK_TEST_MODULE_FIXTURE& fixture() { return m_fixture; }
    FITCC_DESIGN* design() const { return m_fixture.env()->get_design(); }
    FPP_CELL* cell(const std::string& name) const {
        FPP_CELL* found = module()->cell(name);
        // EXPECT rather than ASSERT: gtest's fatal assertions only work in functions returning
        // void. A missing cell fails the test and yields null.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::vector<FPP_CELL*> cells(const std::vector<std::string>& names) const {
        std::vector<FPP_CELL*> result;
        for (const std::string& name : names) result.push_back(cell(name));
        return result;
    }
    CDB_ATOM_NODE* atom(const std::string& name) const { return find_atom(design(), name); }
    FPP_LOCATION* location(size_t index) const {
        // The location list is fetched again on every call. An index outside it fails the test and
        // gives null.
        const std::vector<FPP_LOCATION*> locations = m_fixture.device()->locations(ftk_test_symbol("SHARED"));
        EXPECT_LT(index, locations.size());
        return index < locations.size() ? locations[index] : nullptr;
    }
    void place(const std::vector<std::string>& names, size_t index) {
        // The ASSERT returns from place on the first refused placement, not from the calling test.
        for (const std::string& name : names) ASSERT_TRUE(cell(name)->place(location(index))) << name;
    }
    // The source atom's name and the inversion of an input; "" for none, "VCC"/"GND"
    // for a tie.
    std::string input(const std::string& reg, DB_INPUT_PORT_TYPE port) const {
        // Only input index 0 of the port is read.
        const CDB_ATOM_ITERM* iterm = atom(reg)->get_input_term_by_type(port, 0);
        if (!iterm || !iterm->is_marked_connected()) return "";
        // A connected input without a source is a tie. Inverted reads as "GND", otherwise "VCC";
        // for example, tie_to_gnd on rc's SCLR reads back as "GND".
        if (!iterm->get_source()) return iterm->is_inverted() ? "GND" : "VCC";
        return std::string(iterm->is_inverted() ? "~" : "") + iterm->get_source()->get_my_node()->get_string_hpath();
    }

private:
    FTK_TEST_MODULE_FIXTURE m_fixture;
    FTK_PERIPHERY_PLACEMENT_UTIL* m_util = nullptr;
};

}  // namespace

// The first call copies s1 for ra alone: ra's data input moves to the copy while rb stays on s1.
TEST(FtkModuleMerge, DuplicateCellHandsTheDestinationsToTheCopies) {
    MERGE_FIXTURE f({"ra", "rb"},
                    [](DESIGN_BUILDER& b) {
                        drive(b, "s1", "ra", DB_IPORT_DATAIN);
                        drive(b, "s1", "rb", DB_IPORT_DATAIN);
                        drive(b, "s2", "ra", DB_IPORT_ENA);
                    },
                    {{"grp", "GRP", false, ""},
                     {"s1", "SRC", true, "grp"},
                     {"s2", "SRC", true, "grp"},
                     {"ra", "SHARED", true, ""},
                     {"rb", "SHARED", true, ""}});
    CDB_ATOM_NODE* s1 = f.atom("s1");
    std::vector<FPP_CELL*> to_ra{f.cell("ra")};
    std::vector<CDB_ATOM_NODE*> dups;
    // A single destination cell. ra's data input is the only one moved to the copy.
    f.module()->duplicate_atoms(f.cell("s1"), &to_ra, false, false, dups);
    ASSERT_EQ(dups.size(), 1u);
    EXPECT_EQ(dups[0]->get_wysiwyg_type(), s1->get_wysiwyg_type());
    EXPECT_EQ(f.input("ra", DB_IPORT_DATAIN), dups[0]->get_string_hpath());
    EXPECT_EQ(f.input("rb", DB_IPORT_DATAIN), "s1");

    // The whole cluster for rb: only s1 drives it, so only s1 is copied.
    std::vector<FPP_CELL*> to_rb{f.cell("rb")};
    dups.clear();
    // The third argument (ignore_atoms_not_driving_dst, per the refusal message below) skips s2 in
    // grp, since s2 drives nothing in rb. So exactly one copy is made.
    f.module()->duplicate_atoms(f.cell("grp"), &to_rb, true, true, dups);
    ASSERT_EQ(dups.size(), 1u);
    EXPECT_EQ(f.input("rb", DB_IPORT_DATAIN), dups[0]->get_string_hpath());
    EXPECT_EQ(f.input("ra", DB_IPORT_ENA), "s2");
    // s1 has no fan-out left: the first call moved ra off it and this call moved rb.
    EXPECT_EQ(s1->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0)->get_first_fanout(), nullptr);

    // Without destinations the copy drives nothing.
    dups.clear();
    // With the ignore flag off, a null destination list is accepted: one copy is made, and ra's
    // enable stays on s2.
    f.module()->duplicate_atoms(f.cell("s2"), nullptr, false, false, dups);
    ASSERT_EQ(dups.size(), 1u);
    EXPECT_EQ(f.input("ra", DB_IPORT_ENA), "s2");
    expect_no_orphan_terminal(f.design());
}

TEST(FtkModuleMerge, DuplicateCellRefusals) {
    MERGE_FIXTURE f({"ra", "rb"}, [](DESIGN_BUILDER& b) { drive(b, "s1", "ra", DB_IPORT_DATAIN); },
                    {{"s1", "SRC", true, ""},
                     {"grp", "GRP", false, ""},
                     {"ra", "SHARED", true, "grp"},
                     {"rb", "SHARED", true, ""}});
    std::vector<CDB_ATOM_NODE*> full{f.atom("ra")};
    std::vector<CDB_ATOM_NODE*> dups;
    std::vector<FPP_CELL*> with_null{f.cell("rb"), nullptr};
    std::vector<FPP_CELL*> sharing{f.cell("grp"), f.cell("rb"), f.cell("ra")};
    FPP_CELL* s1 = f.cell("s1");
    // The output vector must be empty on entry; full already holds an atom.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->duplicate_atoms(s1, nullptr, false, false, full), "dup_atom_vec.empty()");
    FTK_EXPECT_INTERNAL_ERROR(f.module()->duplicate_atoms(nullptr, nullptr, false, false, dups), "orig_cell");
    // Skipping atoms that drive no destination needs destinations to check against.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->duplicate_atoms(s1, nullptr, true, false, dups),
                              "ignore_atoms_not_driving_dst=true, then dup_dest_cells can not be NULL");
    FTK_EXPECT_INTERNAL_ERROR(f.module()->duplicate_atoms(s1, &with_null, false, false, dups), "cell");
    // ra is listed directly and again through its parent grp, so its atom would be a destination
    // twice.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->duplicate_atoms(s1, &sharing, false, false, dups),
                              "dst_atom_hash.find(atom) == dst_atom_hash.end()");
    // Each refusal leaves no copies behind and leaves ra's wiring untouched.
    EXPECT_TRUE(dups.empty());
    EXPECT_EQ(f.input("ra", DB_IPORT_DATAIN), "s1");
}

TEST(FtkModuleMerge, MergeCellsChecksItsCellsAndReturnsTheSurvivorsCell) {
    MERGE_FIXTURE f({"ra", "rb", "rc"}, nullptr,
                    {{"ra", "SHARED", true, ""},
                     {"rb", "SHARED", true, ""},
                     {"rc", "OTHER", true, ""},
                     {"cluster", "SHARED", false, ""},
                     {"leaf", "X", false, "cluster"},
                     {"empty", "SHARED", false, ""}});
    // Each case pairs the cells to merge and an optional preferred cell with the internal-error
    // condition it must raise.
    struct CASE {
        std::vector<std::string> cells;
        const char* preferred;
        const char* condition;
    };
    const CASE cases[] = {
        {{"ra"}, nullptr, "cells_to_merge.size() > 1"},
        {{"ra", "rc"}, nullptr, "Trying to merge FPP_CELLs with different types"},
        {{"ra", "cluster"}, nullptr, "FTK_MODULE::merge_cells(..) only supports merging leaf cells"},
        {{"ra", "empty"}, nullptr, "FTK_MODULE::merge_cells(..) cannot merge a cell that doesn't have an atom payload"},
        {{"ra", "rb"}, "empty", "FTK_MODULE::merge_cells(..) cannot find atom for the preferred cell"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.condition);
        FPP_CELL* preferred = c.preferred ? f.cell(c.preferred) : nullptr;
        FTK_EXPECT_INTERNAL_ERROR(f.module()->merge_atoms(f.cells(c.cells), preferred), c.condition);
    }
    FTK_EXPECT_INTERNAL_ERROR(f.module()->merge_atoms(std::vector<FPP_CELL*>{f.cell("ra"), nullptr}, nullptr), "cell");
    // The host refuses a preferred atom outside the list.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->merge_atoms(std::vector<CDB_ATOM_NODE*>{f.atom("ra")}, f.atom("rb")), "ret");
    ASSERT_NE(f.atom("ra"), nullptr);
    ASSERT_NE(f.atom("rb"), nullptr);

    // Without a preferred cell the host keeps the first atom.
    f.module()->m_debug = true;
    f.fixture().capture().clear_debug_lines();
    // rb comes first and survives; ra's atom is deleted.
    EXPECT_EQ(f.module()->merge_atoms(f.cells({"rb", "ra"}), nullptr), f.cell("rb"));
    EXPECT_EQ(f.atom("ra"), nullptr);
    EXPECT_NE(f.atom("rb"), nullptr);
    EXPECT_EQ(f.fixture().capture().debug_texts("FTK"),
              (std::vector<std::string>{"~~~~BEGIN FTK_MODULE::merge_atoms()~~~~",
                                        "~~~~END FTK_MODULE::merge_atoms()~~~~"}));
}

TEST(FtkModuleMerge, PreferredCellHasTheSmallestShortName) {
    // Names chosen to test the tie-breaks: equal short names, a prefix (ra and ra1), and case
    // (Rz).
    const std::vector<std::string> regs = {"rb", "ra", "ea:u0|r", "eb:u0|r", "ra1", "Rz"};
    MERGE_FIXTURE f(regs, nullptr, shared_cells(regs));
    CUT_COMPARE_ATOMS checker(nullptr, nullptr, nullptr, "CUT", "base", nullptr);
    struct CASE {
        std::vector<std::string> cells;
        const char* preferred;
    };
    const CASE cases[] = {
        {{"rb", "ra"}, "ra"},
        // The same short name: the earlier cell.
        {{"ea:u0|r", "eb:u0|r"}, "ea:u0|r"},
        {{"eb:u0|r", "ea:u0|r"}, "eb:u0|r"},
        // Equal over the shorter length: the shorter name.
        {{"ra1", "ra"}, "ra"},
        {{"rb", "Rz", "ra"}, "Rz"},
    };
    // The survivor has the smallest short name. Rz beats ra and rb because the comparison is
    // case-sensitive and 'R' sorts before 'r'.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.preferred);
        EXPECT_EQ(f.module()->merge_custom_compared_iterms(f.cells(c.cells), &checker), f.cell(c.preferred));
    }
    // Both a null checker and a null cell in the list raise internal errors.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->merge_custom_compared_iterms(f.cells({"ra"}), nullptr),
                              "merge_checker != NULL");
    FTK_EXPECT_INTERNAL_ERROR(f.module()->merge_custom_compared_iterms({f.cell("ra"), nullptr}, &checker),
                              "cell != NULL");
}

TEST(FtkModuleMerge, PreferenceDebugLines) {
    const std::vector<std::string> regs = {"rb", "ra", "rc"};
    MERGE_FIXTURE f(regs, nullptr, shared_cells(regs), {{"ftk_merge_custom_deterministic_by_name_debug", "on"}});
    CUT_COMPARE_ATOMS checker(nullptr, nullptr, nullptr, "CUT", "base", nullptr);
    f.fixture().capture().clear_debug_lines();
    // With the debug setting on, each cell seen logs the currently preferred cell. The expected
    // list shows rb's line twice, then ra once ra is seen, and ra stays preferred after rc.
    EXPECT_EQ(f.module()->merge_custom_compared_iterms(f.cells(regs), &checker), f.cell("ra"));
    EXPECT_EQ(f.fixture().capture().debug_texts("FTK"),
              (std::vector<std::string>{"PREFER_CELL: rb after seeing cell rb", "PREFER_CELL: rb after seeing cell rb",
                                        "PREFER_CELL: ra after seeing cell ra",
                                        "PREFER_CELL: ra after seeing cell rc"}));
}

// ra is preferred; rb and rc are rewired to it on the data and enable inputs, the
// clock is compared and stays.
TEST(FtkModuleMerge, ExcludedInputsBecomeIdentical) {
    const std::vector<std::string> regs = {"rb", "ra", "rc"};
    MERGE_FIXTURE f(regs,
                    [](DESIGN_BUILDER& b) {
                        drive(b, "s1", "ra", DB_IPORT_DATAIN, true);
                        drive(b, "s2", "rb", DB_IPORT_DATAIN);
                        drive(b, "s3", "rb", DB_IPORT_ENA);
                        drive(b, "s1", "rc", DB_IPORT_ENA, true);
                        drive(b, "s2", "rc", DB_IPORT_CLK);
                        b.tie_to_gnd(b.atom("rc"), DB_IPORT_SCLR);
                    },
                    shared_cells(regs));
    // DATAIN, ENA and SCLR are excluded and get rewired. CLK stays compared, so each atom keeps
    // its own clock.
    EXCLUDING_CHECKER checker({DB_IPORT_DATAIN, DB_IPORT_ENA, DB_IPORT_SCLR});
    EXPECT_EQ(f.module()->merge_custom_compared_iterms(f.cells(regs), &checker), f.cell("ra"));
    // The merge asked the filter only about rewiring, never about any other kind of check.
    EXPECT_EQ(checker.m_check_types, std::set<int>{CUT_COMPARE_CHECK_MERGE_REWIRE});

    struct EXPECTED {
        const char* reg;
        DB_INPUT_PORT_TYPE port;
        const char* input;
    };
    // Trace for ENA: ra has none, rb has s3, rc has ~s1. rb is the first other atom in list order,
    // so s3 replaces rc's ~s1 and is added to ra.
    const EXPECTED expected[] = {
        // Only the preferred atom used it: every other atom gets it.
        {"ra", DB_IPORT_DATAIN, "~s1"},
        {"rb", DB_IPORT_DATAIN, "~s1"},
        {"rc", DB_IPORT_DATAIN, "~s1"},
        // Only others used it: the first of them (in list order) gives it to all.
        {"ra", DB_IPORT_ENA, "s3"},
        {"rb", DB_IPORT_ENA, "s3"},
        {"rc", DB_IPORT_ENA, "s3"},
        // A tie is copied like a connection.
        {"ra", DB_IPORT_SCLR, "GND"},
        {"rb", DB_IPORT_SCLR, "GND"},
        {"rc", DB_IPORT_SCLR, "GND"},
        {"rc", DB_IPORT_CLK, "s2"},
        {"ra", DB_IPORT_CLK, ""},
    };
    for (const EXPECTED& e : expected) {
        SCOPED_TRACE(std::string(e.reg) + " " + std::to_string(e.port));
        EXPECT_EQ(f.input(e.reg, e.port), e.input);
    }
    expect_no_orphan_terminal(f.design());
}

TEST(FtkModuleMerge, ConstantAgainstASourceIsAnInternalError) {
    const std::vector<std::string> regs = {"ra", "rb", "rc"};
    MERGE_FIXTURE f(regs,
                    [](DESIGN_BUILDER& b) {
                        b.tie_to_vcc(b.atom("ra"), DB_IPORT_DATAIN);
                        b.tie_to_gnd(b.atom("rb"), DB_IPORT_DATAIN);
                        drive(b, "s1", "rc", DB_IPORT_DATAIN);
                        // Gives rb an unconnected ADATA input that ra does not have.
                        b.input(b.atom("rb"), DB_IPORT_ADATA);
                    },
                    shared_cells(regs));
    EXCLUDING_CHECKER data_only({DB_IPORT_DATAIN});
    // Two constants: nothing changes.
    EXPECT_EQ(f.module()->merge_custom_compared_iterms(f.cells({"ra", "rb"}), &data_only), f.cell("ra"));
    EXPECT_EQ(f.input("rb", DB_IPORT_DATAIN), "GND");
    // A tie on the preferred atom against a real source on the other atom is refused.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->merge_custom_compared_iterms(f.cells({"ra", "rc"}), &data_only),
                              "iterm_b->get_source() == NULL");
    // An unused input that the preferred atom lacks altogether.
    EXCLUDING_CHECKER adata({DB_IPORT_ADATA});
    // Excluding ADATA makes the merge look for the preferred atom's ADATA input, which ra lacks.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->merge_custom_compared_iterms(f.cells({"ra", "rb"}), &adata),
                              "iterm_a != NULL");
}

TEST(FtkModuleMerge, NameOrderSwitchedOffPrefersTheFirstCell) {
    const std::vector<std::string> regs = {"rb", "ra"};
    MERGE_FIXTURE f(regs,
                    [](DESIGN_BUILDER& b) {
                        drive(b, "s1", "ra", DB_IPORT_DATAIN);
                        drive(b, "s2", "rb", DB_IPORT_DATAIN);
                    },
                    shared_cells(regs), {{"ftk_merge_custom_deterministic_by_name", "off"}});
    EXCLUDING_CHECKER checker({DB_IPORT_DATAIN});
    // With name ordering off, rb wins just by coming first, so ra's data input is rewired to s2.
    EXPECT_EQ(f.module()->merge_custom_compared_iterms(f.cells(regs), &checker), f.cell("rb"));
    EXPECT_EQ(f.input("ra", DB_IPORT_DATAIN), "s2");
}

// A rewired input joins the preferred atom's boundary port, not the one its own
// partition would give it.
TEST(FtkModuleMerge, RewiredInputTakesThePreferredInputsBoundaryPort) {
    const std::vector<std::string> regs = {"a|r", "u1|r"};
    MERGE_FIXTURE f(regs,
                    [](DESIGN_BUILDER& b) {
                        drive(b, "s1", "a|r", DB_IPORT_DATAIN);
                        drive(b, "s2", "u1|r", DB_IPORT_DATAIN);
                        // s3 drives nothing at first; its buffer output becomes a new source
                        // further down.
                        b.output(b.atom("s3"), DB_OPORT_BUFFER_OUT);
                    },
                    shared_cells(regs), {{"fitcc_design_partitions", "p1=u1"}});
    FITCC_BOUNDARY_PORT_MANAGER* manager = f.fixture().env()->get_boundary_port_manager();
    ASSERT_NE(manager, nullptr);
    const CDB_ATOM_ITERM* rewired = f.atom("u1|r")->get_input_term_by_type(DB_IPORT_DATAIN, 0);
    EXPECT_EQ(manager->get_boundary_port_id(rewired), 1);

    EXCLUDING_CHECKER checker({DB_IPORT_DATAIN});
    // a|r has the smaller name and survives. u1|r's data input takes a|r's source s1, and its
    // boundary port becomes BPM_OPEN.
    EXPECT_EQ(f.module()->merge_custom_compared_iterms(f.cells({"u1|r", "a|r"}), &checker), f.cell("a|r"));
    EXPECT_EQ(f.input("u1|r", DB_IPORT_DATAIN), "s1");
    EXPECT_EQ(manager->get_boundary_port_id(rewired), BPM_OPEN);
    // Another source drops what was set.
    f.design()->insert_fanout(const_cast<CDB_ATOM_ITERM*>(rewired),
                              f.atom("s3")->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0));
    EXPECT_EQ(manager->get_boundary_port_id(rewired), 2);
}

TEST(FtkModuleMerge, PassSkipsPartlyPlacedClustersSmallLocationsAndTheSkipLocation) {
    const std::vector<std::string> regs = {"ra", "rb", "rc", "rd", "re"};
    MERGE_FIXTURE f(regs, nullptr,
                    {{"grp", "GRP", false, ""},
                     {"ra", "SHARED", true, "grp"},
                     {"rb", "SHARED", true, ""},
                     {"rc", "SHARED", true, ""},
                     {"rd", "SHARED", true, ""},
                     {"re", "SHARED", true, ""}});
    // ra belongs to grp, whose parent is not placed, so location 0 holds a partly placed cluster.
    f.place({"ra", "rb"}, 0);
    f.place({"rc", "rd"}, 1);
    // Location 2 holds a single cell, so there is nothing to merge there.
    f.place({"re"}, 2);
    const FPP_SYMBOL shared = ftk_test_symbol("SHARED");
    RECORDING_LOG log;
    // Skipping location 1, the only mergeable one, leaves the log empty. This also shows locations
    // 0 and 2 are skipped on their own.
    f.module()->merge_atoms_with_custom_checker(shared, nullptr, &log, f.location(1), true);
    EXPECT_TRUE(log.m_events.empty());

    // Without a skip location only location 1 merges: rc survives and rd's atom is deleted.
    f.module()->merge_atoms_with_custom_checker(shared, nullptr, &log, nullptr, true);
    const std::string at = f.location(1)->name() + ":";
    EXPECT_EQ(log.m_events, (std::vector<std::string>{"cells at " + at + " rc rd", "merged at " + at + " rc"}));
    for (const char* kept : {"ra", "rb", "rc", "re"}) EXPECT_NE(f.atom(kept), nullptr) << kept;
    EXPECT_EQ(f.atom("rd"), nullptr);
}

namespace {

// The test module with the slots a merging module fills: its post-placement pass and
// the explanation of an unmet merge-group requirement.
class MERGING_MODULE : public FTK_TEST_MODULE {
public:
    using FTK_TEST_MODULE::FTK_TEST_MODULE;
    using FTK_TEST_MODULE::user_error_requirement;

    // With no hook set, post-placement processing succeeds without doing anything.
    bool post_process_legal_placement() override { return m_post_process ? m_post_process(*this) : true; }
    bool user_type_description(FPP_SYMBOL type, std::string& text) override {
        // This text shows up in the merge error as "shared SHARED locations".
        text = "shared " + type.name();
        return true;
    }
    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) override {
        (void)handled;
        // Only MERGE_GROUP requirements are explained; any other requirement gets no message from
        // this override.
        if (requirement.name() != ftk_test_symbol("MERGE_GROUP")) return nullptr;
        return FTK_MERGE_ATOM_GROUPS::create_error_msg(this, cell, requirement, code);
    }

    std::function<bool(MERGING_MODULE&)> m_post_process;
};

// rb then ra, both constrained to the first of two shareable I/O locations; rb's data
// input comes from s1, ra's from s2 inverted; each drives its own sink.
class PLACED_MERGE_FIXTURE {
public:
    explicit PLACED_MERGE_FIXTURE(const FTK_TEST_STAGE_FN& design_stage = nullptr) {
        FTK_TEST_MODULE_DESC desc = merge_desc({{"rb", "SHARED", true, ""}, {"ra", "SHARED", true, ""}});
        // Two SHARED locations this time.
        desc.trees = {{DEV_ELEMENT_IO, false, false, 2}};
        desc.device_stage = [](FTK_TEST_MODULE& module) {
            // Every SHARED location gets a MERGE_GROUP resource option. The unmergeable test
            // attaches requirements on it to both cells.
            for (FPP_LOCATION* location : module.m_fpp_device->locations(ftk_test_symbol("SHARED")))
                location->add_resource(FPP_RESOURCE::create_range_option(ftk_test_symbol("MERGE_GROUP"), 0, 99, 0, 1),
                                       true);
            return true;
        };
        // Both cells are constrained to the first location, which forces the placer to put them
        // together. The optional extra stage runs after the constraints are set.
        desc.design_stage = [design_stage](FTK_TEST_MODULE& module) {
            FPP_LOCATION* first = module.m_fpp_device->locations(ftk_test_symbol("SHARED")).front();
            for (const char* name : {"rb", "ra"})
                module.cell(name)->set_region_constraint(new FPP_REGION_CONSTRAINT(first, nullptr, "test"));
            return design_stage ? design_stage(module) : true;
        };
        // Both registers share clock source s3 but have different data sources, and each drives
        // its own sink, so the merge must rewire data and move fan-outs.
        DESIGN* design = merge_design({"rb", "ra", "sink_b", "sink_a"}, [](DESIGN_BUILDER& b) {
            drive(b, "s1", "rb", DB_IPORT_DATAIN);
            drive(b, "s2", "ra", DB_IPORT_DATAIN, true);
            drive(b, "s3", "ra", DB_IPORT_CLK);
            drive(b, "s3", "rb", DB_IPORT_CLK);
            b.connect(b.atom("rb"), DB_OPORT_Q, b.atom("sink_b"), DB_IPORT_DATAIN);
            b.connect(b.atom("ra"), DB_OPORT_Q, b.atom("sink_a"), DB_IPORT_DATAIN);
        });
        m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(
            DEV_FAMILY_TORVIK, desc, catalogue_build_default_device(DEV_FAMILY_TORVIK), design, false);
        // The module is built from the same description and added to the environment alongside the
        // fixture's setup.
        m_module = new MERGING_MODULE(desc);
        m_fixture->fpp_env()->add_module(m_module);
        m_fixture->compile().set_off("ftk_periphery_placement_module_yic_enable");
        // The sources are input buffers without pads, which the I/O module cannot cluster.
        // The module reads the switch once per process: the tests of this fixture run in
        // a process of their own.
        m_fixture->compile().set_on("ftk_module_io_skip_validate_design");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        m_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    }
    // The singleton is destroyed before the fixture that was built ahead of it.
    ~PLACED_MERGE_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    PLACED_MERGE_FIXTURE(const PLACED_MERGE_FIXTURE&) = delete;
    PLACED_MERGE_FIXTURE& operator=(const PLACED_MERGE_FIXTURE&) = delete;

    MERGING_MODULE* module() const { return m_module; }
    FTK_PERIPHERY_PLACEMENT_UTIL* util() const { return m_util; }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    FITCC_DESIGN* design() const { return m_fixture->env()->get_design(); }
    CDB_ATOM_NODE* atom(const std::string& name) const { return find_atom(design(), name); }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    MERGING_MODULE* m_module = nullptr;
    FTK_PERIPHERY_PLACEMENT_UTIL* m_util = nullptr;
};

struct PLACED_CASE {
    bool use_preferred_cell;
    const char* survivor;
    const char* merged_away;
};

// gtest finds this through argument-dependent lookup and uses it to name each parameter in test
// output.
void PrintTo(const PLACED_CASE& c, std::ostream* out) { *out << (c.use_preferred_cell ? "preferred" : "host"); }

}  // namespace

class FtkModuleMergePlaced : public ::testing::TestWithParam<PLACED_CASE> {};

// With the preferred cell the name decides the survivor (ra); without it the host
// keeps the first atom (rb). Either way the data input is ra's.
TEST_P(FtkModuleMergePlaced, PlacerPutsTwoCellsTogetherAndTheModuleMergesThem) {
    const PLACED_CASE& c = GetParam();
    // Starts from no database, so the single entry checked later comes from this merge alone.
    LOGDB_DATABASE::unload_database();
    PLACED_MERGE_FIXTURE f;
    EXCLUDING_CHECKER checker({DB_IPORT_DATAIN});
    RECORDING_LOG recording;
    FTK_LOGDB_MERGE_LOG logdb;
    ASSERT_NE(LOGDB_DATABASE::get_database(), nullptr);
    // The group forwards each merge event to both the recording log and the database log.
    FTK_MERGE_LOG_GROUP logs;
    logs.logs.push_back(&recording);
    logs.logs.push_back(&logdb);
    std::string location_name;
    int64_t gid = -1;
    // Runs after legal placement. It records the location's name and payload, the payload being
    // read later as a device global id, and checks both cells share the location before merging
    // them.
    f.module()->m_post_process = [&](MERGING_MODULE& module) {
        FPP_LOCATION* location = module.m_fpp_device->locations(ftk_test_symbol("SHARED")).front();
        location_name = location->name();
        gid = location->payload();
        EXPECT_EQ(location->get_cells().size(), 2u);
        module.merge_atoms_with_custom_checker(ftk_test_symbol("SHARED"), &checker, &logs, nullptr,
                                               c.use_preferred_cell);
        return true;
    };
    EXPECT_TRUE(f.util()->do_placement());

    const std::string at = location_name + ":";
    EXPECT_EQ(recording.m_events,
              (std::vector<std::string>{"cells at " + at + " rb ra", "merged at " + at + " " + c.survivor}));
    EXPECT_EQ(f.atom(c.merged_away), nullptr);
    CDB_ATOM_NODE* survivor = f.atom(c.survivor);
    ASSERT_NE(survivor, nullptr);
    const CDB_ATOM_ITERM* data = survivor->get_input_term_by_type(DB_IPORT_DATAIN, 0);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->get_source(), nullptr);
    // The survivor always carries ra's inverted s2 data input. When rb survives, this is the
    // excluded DATAIN being rewired to ra's.
    EXPECT_EQ(data->get_source()->get_my_node(), f.atom("s2"));
    EXPECT_TRUE(data->is_inverted());
    const CDB_ATOM_OTERM* q = survivor->get_output_term_by_type(DB_OPORT_Q, 0);
    // The merged-away atom's sink now reads from the survivor's Q.
    for (const char* sink : {"sink_a", "sink_b"})
        EXPECT_EQ(f.atom(sink)->get_input_term_by_type(DB_IPORT_DATAIN, 0)->get_source(), q) << sink;
    // s1 drove only rb's data input, which the merge replaced.
    EXPECT_EQ(f.atom("s1")->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0)->get_first_fanout(), nullptr);
    // The shared clock leaves s3 with exactly one fan-out, the survivor's clock.
    EXPECT_EQ(f.atom("s3")->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0)->get_number_of_fanout(), 1u);
    expect_no_orphan_terminal(f.design());

    const DEV_ELEMENT_DESC* desc =
        DMGR_UTILITY::get_current_device()->get_die_info()->get_element_desc(static_cast<DEV_GLOBAL_ID>(gid));
    ASSERT_NE(desc, nullptr);
    const std::vector<LOGDB_DATABASE_ENTRY>& entries = LOGDB_DATABASE::get_database()->get_entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].get_type(), 10);
    // The entry holds the location element's user name, its global id, then the survivor and the
    // atom merged into it.
    EXPECT_EQ(entries[0].get_texts(),
              (std::vector<std::string>{desc->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME), std::to_string(gid),
                                        c.survivor, c.merged_away}));
    // Unloads again so the next parameter starts with no database.
    LOGDB_DATABASE::unload_database();
}

// The preferred cell picks ra by name; the host choice keeps rb, the first cell.
INSTANTIATE_TEST_SUITE_P(Cases, FtkModuleMergePlaced,
                         ::testing::Values(PLACED_CASE{true, "ra", "rb"}, PLACED_CASE{false, "rb", "ra"}));

// Merge groups keep two atoms that may not merge off the one location both are
// constrained to: the placement fails and the module explains it with error 184030.
TEST(FtkModuleMerge, UnmergeableAtomsFailThePlacementWithTheMergeError) {
    FTK_TEST_APART_CHECKER checker("ra", "rb");
    PLACED_MERGE_FIXTURE f([&checker](FTK_TEST_MODULE& module) {
        // A one-element table handed to the merge groups together with the checker.
        const DEV_ELEMENT_ENUM table[] = {DEV_ELEMENT_LAB};
        FTK_MERGE_ATOM_GROUPS groups("SHARED", &checker, table, table + 1, 1);
        for (const char* name : {"rb", "ra"}) {
            // Both atoms join the groups, and both cells get the MERGE_GROUP requirement that the
            // location's resource has to meet.
            groups.add(module.atom(name));
            groups.add_requirement(module.cell(name), ftk_test_symbol("MERGE_GROUP"));
        }
        return true;
    });
    bool post_processed = false;
    // The assignment yields true, so the hook would report success if it ever ran.
    f.module()->m_post_process = [&](MERGING_MODULE&) { return post_processed = true; };
    EXPECT_FALSE(f.util()->do_placement());
    // Placement fails before post-processing, so no merge is attempted.
    EXPECT_FALSE(post_processed);
    const std::vector<MSG_RECORD> errors = f.capture().records_with_number(184030);
    ASSERT_EQ(errors.size(), 1u);
    // "shared SHARED" comes from MERGING_MODULE::user_type_description.
    EXPECT_EQ(errors[0].text,
              "Node is not compatible with other nodes placed at the same location either because there are too few "
              "available shared SHARED locations, or the nodes have different inputs, parameters, or both.");
    EXPECT_EQ(errors[0].identifier, "EFTK_FTK_CANNOT_MERGE_ATOMS");
    // The failed placement leaves both atoms in the design.
    EXPECT_NE(f.atom("ra"), nullptr);
    EXPECT_NE(f.atom("rb"), nullptr);
}
