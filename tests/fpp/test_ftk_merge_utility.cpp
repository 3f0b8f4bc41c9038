/*
 * Tests the atom merge groups and merge logs of the fitter on a small Torvik design, in which one
 * input pad feeds three registers. FTK_MERGE_ATOM_GROUPS takes a name, a legality checker, a table
 * of mergeable element types and a first group number. add() puts an atom into the first existing
 * group whose members the checker accepts, or else opens the next numbered group.
 * add_requirement() turns a cell's group number into a requirement on a text symbol for that
 * number. The merge logs get the cells meant for one location and then the cell kept there.
 * FTK_LOGDB_MERGE_LOG writes one database entry per cell merged away, and it checks its arguments
 * only while a database is loaded.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_logdb_merge_log.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_compare_atoms.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/logdb/logdb_database.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_checkers.h"
#include "tests/support/ftk_test_module.h"

namespace {

// pad -> ibuf -> reg_a, reg_b (same input) and reg_c (inverted input).
DESIGN* utility_merge_design() {
    DESIGN_BUILDER b("merge", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "din");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "din~input");
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    for (const char* name : {"reg_a", "reg_b", "reg_c"}) {
        CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, name);
        // The last argument inverts the data input for reg_c only, so that input is the one
        // difference between the three registers.
        b.connect(ibuf, DB_OPORT_BUFFER_OUT, 0, reg, DB_IPORT_DATAIN, 0, std::string(name) == "reg_c");
    }
    return b.take();
}

FTK_TEST_MODULE_DESC utility_merge_desc() {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_IO, {"IO"}}};
    desc.atom_types = {{CDB_ATOM_BASIC_FF, "REG"}, {CDB_ATOM_BASIC_IO_PAD, "PAD"}};
    desc.trees = {{DEV_ELEMENT_IO, true, false, 1}};
    // spare is the one cell flagged false and has no atom in the design. The log tests use it as a
    // cell without an atom payload.
    desc.cells = {{"reg_a", "REG", true, ""},
                  {"reg_b", "REG", true, ""},
                  {"reg_c", "REG", true, ""},
                  {"din", "PAD", true, ""},
                  {"spare", "REG", false, ""}};
    return desc;
}

class FtkMerge : public ::testing::Test {
protected:
    FtkMerge() : m_fixture(DEV_FAMILY_TORVIK, utility_merge_desc(), utility_merge_design()) {}
    // The module must refresh before any test reads its atoms, cells or locations.
    void SetUp() override { ASSERT_TRUE(m_fixture.refresh()); }

    CDB_ATOM_NODE* atom(const char* name) const { return m_fixture.module()->atom(name); }
    FPP_CELL* cell(const char* name) const { return m_fixture.module()->cell(name); }
    // The element types of the named atoms: a table for the grouping.
    std::vector<DEV_ELEMENT_ENUM> elements_of(std::initializer_list<const char*> names) const {
        std::vector<DEV_ELEMENT_ENUM> elements;
        for (const char* name : names) elements.push_back(atom(name)->get_dev_element_enum());
        return elements;
    }

    FTK_TEST_MODULE_FIXTURE m_fixture;
    // A comparer with no overrides. The BaseComparer test below shows that it compares every input
    // and parameter.
    CUT_COMPARE_ATOMS m_base_checker{nullptr, nullptr, nullptr, "CUT", "base", nullptr};
};

// Leaves the data input out of the comparison.
class NO_DATAIN_CHECKER : public CUT_COMPARE_ATOMS {
public:
    NO_DATAIN_CHECKER() : CUT_COMPARE_ATOMS(nullptr, nullptr, nullptr, "CUT", "no_datain", nullptr) {}
    bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE port_type, unsigned short,
                              CUT_COMPARE_CHECK_TYPE) const override {
        // Only the data port is left out; inputs on every other port are still compared.
        return port_type != DB_IPORT_DATAIN;
    }
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
};

class TAGGED_MERGE_LOG : public FTK_MERGE_LOG {
public:
    TAGGED_MERGE_LOG(std::vector<std::string>* events, std::string tag) : m_events(events), m_tag(tag) {}
    // Each call appends the tag, the call and its cell count or merged cell name, so the order in
    // which a group forwards can be read back.
    void update_cells_to_merge(const FPP_LOCATION*, const std::vector<FPP_CELL*>& cells) override {
        m_events->push_back(m_tag + " cells " + std::to_string(cells.size()));
    }
    void update_merged_cell(const FPP_LOCATION*, FPP_CELL* merged_cell) override {
        m_events->push_back(m_tag + " merged " + merged_cell->name());
    }

private:
    std::vector<std::string>* m_events;
    std::string m_tag;
};

class TYPE_DESCRIBING_MODULE : public FTK_MODULE {
public:
    // Describes any location type as its name followed by -slot. The cannot-merge message picks
    // this text up.
    bool user_type_description(FPP_SYMBOL type, std::string& text) override {
        text = type.name() + "-slot";
        return true;
    }
};

}  // namespace

TEST_F(FtkMerge, FirstAcceptingGroupWinsAndNumbersStartAfterTheReserved) {
    const std::vector<DEV_ELEMENT_ENUM> table = elements_of({"reg_a"});
    FTK_TEST_APART_CHECKER checker("reg_a", "reg_b");
    // The last argument, 3, is the first group number. reg_a opens group 3, and reg_b, which the
    // checker keeps apart from it, opens group 4.
    FTK_MERGE_ATOM_GROUPS groups("REG", &checker, table.data(), table.data() + table.size(), 3);
    EXPECT_EQ(groups.add(atom("reg_a")), 3);
    EXPECT_EQ(groups.add(atom("reg_b")), 4);
    // With the data input left out, reg_c's inverted input no longer keeps it apart;
    // the pad has another atom type.
    NO_DATAIN_CHECKER loose;
    FTK_MERGE_ATOM_GROUPS loose_groups("LOOSE", &loose, table.data(), table.data() + table.size(), 0);
    EXPECT_EQ(loose_groups.add(atom("reg_a")), 0);
    EXPECT_EQ(loose_groups.add(atom("reg_c")), 0);
    // din opens a second group, 1, rather than joining reg_a and reg_c.
    EXPECT_EQ(loose_groups.add(atom("din")), 1);

    // The same atom again is listed twice; its group number stays the first one.
    EXPECT_EQ(groups.add(atom("reg_b")), 4);
    // Adding reg_b again opens no group; group 4 now lists reg_b twice.
    ASSERT_EQ(groups.get_groups().size(), 2u);
    EXPECT_EQ(groups.get_groups()[1]->size(), 2u);

    // Earlier debug lines are cleared so that only the printed groups are compared.
    m_fixture.capture().clear_debug_lines();
    loose_groups.print_debug_msgs();
    const auto a = atom("reg_a")->get_id(), c = atom("reg_c")->get_id(), pad = atom("din")->get_id();
    // Each group prints a header with its name and number, then one indented line per atom with
    // its id and name.
    EXPECT_EQ(m_fixture.capture().debug_texts("FTK"),
              (std::vector<std::string>{"LOOSE merge group 0:", "  atom id " + std::to_string(a) + " name reg_a",
                                        "  atom id " + std::to_string(c) + " name reg_c", "LOOSE merge group 1:",
                                        "  atom id " + std::to_string(pad) + " name din"}));
}

TEST_F(FtkMerge, ThirdAtomJoinsTheFirstGroupThatAccepts) {
    // {A, C} and {B, C} may merge, {A, B} may not; A, B and C are reg_a, reg_b, and
    // reg_c with its input left out of the comparison.
    class CHECKER : public FTK_TEST_APART_CHECKER {
    public:
        CHECKER() : FTK_TEST_APART_CHECKER("reg_a", "reg_b") {}
        // With no inputs compared, only the named pair from the apart checker is kept apart.
        bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE, unsigned short,
                                  CUT_COMPARE_CHECK_TYPE) const override {
            return false;
        }
        using CUT_COMPARE_ATOMS::is_valid_for_compare;
    } checker;
    const std::vector<DEV_ELEMENT_ENUM> table = elements_of({"reg_a"});
    FTK_MERGE_ATOM_GROUPS groups("REG", &checker, table.data(), table.data() + table.size(), 2);
    EXPECT_EQ(groups.add(atom("reg_a")), 2);
    EXPECT_EQ(groups.add(atom("reg_b")), 3);
    // reg_c is tried first against group 2, which holds reg_a, is accepted there, and never
    // reaches reg_b's group 3.
    EXPECT_EQ(groups.add(atom("reg_c")), 2);
}

TEST_F(FtkMerge, BaseComparerComparesEveryInputAndParameter) {
    // The table holds the element types of both a register and the pad, so both can be grouped.
    const std::vector<DEV_ELEMENT_ENUM> table = elements_of({"reg_a", "din"});
    FTK_MERGE_ATOM_GROUPS groups("REG", &m_base_checker, table.data(), table.data() + table.size(), 1);
    groups.add_atoms_from_design(m_fixture.env()->get_design());
    // Atom ids ascending: din, reg_a, reg_b, reg_c; the input buffer is not in the table.
    EXPECT_EQ(groups.add(atom("reg_a")), 2);
    EXPECT_EQ(groups.add(atom("reg_c")), 3);
    ASSERT_EQ(groups.get_groups().size(), 3u);
    EXPECT_EQ(groups.get_groups()[0]->front(), atom("din"));

    // A parameter only one atom carries keeps it apart.
    cut_cga_set_bool_data(atom("reg_b"), CGA_BOOL_USES_LOCAL_DELAY_CHAIN, true);
    // A new group set starting from 0 sees the changed parameter from its first atom.
    FTK_MERGE_ATOM_GROUPS fresh("REG", &m_base_checker, table.data(), table.data() + table.size(), 0);
    EXPECT_EQ(fresh.add(atom("reg_a")), 0);
    EXPECT_EQ(fresh.add(atom("reg_b")), 1);
    // So does a string parameter.
    ASSERT_TRUE(cga_current_interface()->set_string_data(atom("reg_c"), CGA_STRING_MEM_INIT_FILE, "c.mif"));
    EXPECT_EQ(fresh.add(atom("reg_c")), 2);
    // A pair with a null member is not equivalent.
    EXPECT_FALSE(m_base_checker.are_atoms_equivalent({atom("reg_a"), nullptr}, CUT_COMPARE_CHECK_MERGE, nullptr));
}

TEST_F(FtkMerge, GroupsOfOtherInputsAreSkippedUnlessTheComparerPrints) {
    // reg_c (inverted input) first, then reg_a and reg_b (same input as each other).
    // Groups are the same whether only the groups of the atom's compared inputs are
    // asked or, with the comparer's debug area on, every group, whose refusals print.
    m_fixture.compile().set_setting("ftk_test_merge_inputs_debug", "on");
    class DEBUG_CHECKER : public CUT_COMPARE_ATOMS {
    public:
        explicit DEBUG_CHECKER(bool compare_inputs)
            : CUT_COMPARE_ATOMS("ftk_test_merge_inputs_debug", nullptr, nullptr, "CUT", "debugged", nullptr),
              m_compare_inputs(compare_inputs) {}
        bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE, unsigned short,
                                  CUT_COMPARE_CHECK_TYPE) const override {
            return m_compare_inputs;
        }
        using CUT_COMPARE_ATOMS::is_valid_for_compare;

    private:
        bool m_compare_inputs;
    };
    const std::vector<DEV_ELEMENT_ENUM> table = elements_of({"reg_a"});
    struct CASE {
        bool compare_inputs;
        bool debug;
        std::vector<int> groups;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> refusals = {"debugged: reg_c and reg_a differ in their inputs",
                                               "debugged: reg_c and reg_b differ in their inputs"};
    // With inputs compared, reg_c opens 0 and reg_a and reg_b share 1. With inputs left out, all
    // three share 0. Refusals print only when inputs are compared and debug is on, one line per
    // group asked, naming the group's atom and then the new one.
    for (const CASE& c : {CASE{true, false, {0, 1, 1}, {}}, CASE{true, true, {0, 1, 1}, refusals},
                          CASE{false, false, {0, 0, 0}, {}}, CASE{false, true, {0, 0, 0}, {}}}) {
        SCOPED_TRACE(std::string(c.compare_inputs ? "inputs compared" : "inputs left out") +
                     (c.debug ? ", debug on" : ", debug off"));
        // Each case gets its own capture, so lines from one case do not carry into the next.
        FTK_TEST_CAPTURE capture;
        if (c.debug) capture.enable_debug("CUT", 0);
        DEBUG_CHECKER checker(c.compare_inputs);
        FTK_MERGE_ATOM_GROUPS groups("REG", &checker, table.data(), table.data() + table.size(), 0);
        std::vector<int> numbers;
        for (const char* name : {"reg_c", "reg_a", "reg_b"}) numbers.push_back(groups.add(atom(name)));
        EXPECT_EQ(numbers, c.groups);
        EXPECT_EQ(capture.debug_texts("CUT"), c.lines);
    }
}

TEST_F(FtkMerge, RequirementsNameTheGroupSymbol) {
    const std::vector<DEV_ELEMENT_ENUM> table = elements_of({"reg_a"});
    FTK_MERGE_ATOM_GROUPS groups("REG", &m_base_checker, table.data(), table.data() + table.size(), 7);
    const FPP_SYMBOL kind = ftk_test_symbol("MERGE_GROUP");
    // reg_a has not been added yet, so it has no group and asking for its requirement is an
    // internal error.
    FTK_EXPECT_INTERNAL_ERROR(groups.add_requirement(cell("reg_a"), kind),
                              "find_result != m_atom_id_to_group_index_map.end()");
    EXPECT_EQ(groups.add(atom("reg_a")), 7);
    // The explicit form names the atom and a requirement kind, here 5.
    groups.add_requirement(cell("reg_a"), atom("reg_a"), kind, 5);
    // Neither din nor spare has a group in this set. These calls add nothing and raise no error,
    // as the checks below show.
    groups.add_requirement(cell("din"), kind);
    groups.add_requirement(cell("spare"), kind);
    FTK_EXPECT_INTERNAL_ERROR(groups.add_requirement(cell("reg_a"), nullptr, kind, 0), "atom != NULL");
    EXPECT_TRUE(cell("din")->requirements().empty());
    EXPECT_TRUE(cell("spare")->requirements().empty());

    FPP_SYMBOL seven;
    // The symbol for group 7 is the text "7". Asking again gives an equal symbol.
    FTK_MERGE_ATOM_GROUPS::find_symbol_for_group(&seven, 7);
    EXPECT_EQ(seven.name(), "7");
    FPP_SYMBOL again;
    FTK_MERGE_ATOM_GROUPS::find_symbol_for_group(&again, 7);
    EXPECT_EQ(again, seven);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MERGE_ATOM_GROUPS::find_symbol_for_group(nullptr, 7), "symbol != NULL");

    // Only the explicit call added a requirement: MERGE_GROUP as the name, the symbol for 7 as the
    // value, amount 1 and kind 5.
    ASSERT_EQ(cell("reg_a")->requirements().size(), 1u);
    const FPP_REQUIREMENT requirement = cell("reg_a")->requirements()[0];
    EXPECT_EQ(requirement.name(), kind);
    EXPECT_EQ(requirement.value(), seven);
    EXPECT_EQ(requirement.amount(), 1);
    EXPECT_EQ(requirement.kind(), 5);
}

TEST_F(FtkMerge, ElementTableAndConstructionChecks) {
    const DEV_ELEMENT_ENUM table[] = {DEV_ELEMENT_IO};
    FTK_MERGE_ATOM_GROUPS groups("IO", &m_base_checker, table, table + 1, 0);
    EXPECT_TRUE(groups.is_element_type_mergeable(DEV_ELEMENT_IO));
    EXPECT_FALSE(groups.is_element_type_mergeable(DEV_ELEMENT_IO_PAD));
    // Values outside the enum range, negative or MAX, answer false instead of failing.
    EXPECT_FALSE(groups.is_element_type_mergeable(static_cast<DEV_ELEMENT_ENUM>(-1)));
    EXPECT_FALSE(groups.is_element_type_mergeable(DEV_ELEMENT_MAX));
    FTK_EXPECT_INTERNAL_ERROR(groups.add(nullptr), "atom != NULL");
    FTK_EXPECT_INTERNAL_ERROR(groups.add_atoms_from_design(nullptr), "design != NULL");

    // A table entry equal to DEV_ELEMENT_MAX is rejected when the groups are constructed.
    const DEV_ELEMENT_ENUM bad[] = {DEV_ELEMENT_MAX};
    FTK_EXPECT_INTERNAL_ERROR(FTK_MERGE_ATOM_GROUPS("IO", &m_base_checker, bad, bad + 1, 0),
                              "element_type >= 0 && element_type < DEV_ELEMENT_MAX");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MERGE_ATOM_GROUPS(nullptr, &m_base_checker, table, table + 1, 0),
                              "name != NULL && merge_legality_checker != NULL");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MERGE_ATOM_GROUPS("IO", nullptr, table, table + 1, 0),
                              "name != NULL && merge_legality_checker != NULL");
}

TEST_F(FtkMerge, CannotMergeErrorNamesTheCellsLocationKind) {
    TYPE_DESCRIBING_MODULE module;
    // The message text uses the module's description of the location type, which is REG-slot here.
    MSG_E* message = FTK_MERGE_ATOM_GROUPS::create_error_msg(&module, cell("reg_a"), FPP_REQUIREMENT(), 0);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->get_number(), 184030u);
    EXPECT_EQ(message->text(),
              "Node is not compatible with other nodes placed at the same location either because there are too few "
              "available REG-slot locations, or the nodes have different inputs, parameters, or both.");
    EXPECT_EQ(message->identifier(), "EFTK_FTK_CANNOT_MERGE_ATOMS");
    delete message;
    // A null cell is refused by the same check that covers the module.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MERGE_ATOM_GROUPS::create_error_msg(&module, nullptr, FPP_REQUIREMENT(), 0),
                              "module != NULL && cell != NULL");
}

TEST(FtkMergeLog, GroupForwardsInListOrder) {
    std::vector<std::string> events;
    // An empty group forwards to no log and accepts null arguments.
    FTK_MERGE_LOG_GROUP empty;
    std::vector<FPP_CELL*> none;
    empty.update_cells_to_merge(nullptr, none);
    empty.update_merged_cell(nullptr, nullptr);

    TAGGED_MERGE_LOG first(&events, "first");
    TAGGED_MERGE_LOG second(&events, "second");
    FTK_MERGE_LOG_GROUP group;
    // Logs are called in list order, not in creation order: second was pushed first, so it logs
    // first.
    group.logs.push_back(&second);
    group.logs.push_back(&first);
    group.update_cells_to_merge(nullptr, none);
    EXPECT_EQ(events, (std::vector<std::string>{"second cells 0", "first cells 0"}));
}

TEST_F(FtkMerge, LogDatabaseRecordsEveryAtomMergedAway) {
    // No database is loaded at the start. Once the log is made one exists, as the check below
    // shows.
    LOGDB_DATABASE::unload_database();
    const DEV_GLOBAL_ID gid = m_fixture.module()->m_place_info->get_global_id(DEV_ELEMENT_IO, 0);
    FPP_LOCATION* location = m_fixture.module()->location_of(gid);
    ASSERT_NE(location, nullptr);
    const DEV_ELEMENT_DESC* desc = DMGR_UTILITY::get_current_device()->get_die_info()->get_element_desc(gid);
    const std::string user_name = desc->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
    ASSERT_FALSE(user_name.empty());
    {
        FTK_LOGDB_MERGE_LOG log;
        ASSERT_NE(LOGDB_DATABASE::get_database(), nullptr);
        // The names are held until update_merged_cell is called, so a second update before it is
        // an internal error.
        log.update_cells_to_merge(location, {cell("reg_a"), cell("reg_b"), cell("reg_c")});
        FTK_EXPECT_INTERNAL_ERROR(log.update_cells_to_merge(location, {cell("reg_a")}),
                                  "Multiple update_cells_to_merge() called without calling update_merged_cell()");
        // One entry is written per cell merged away. reg_b is kept, so reg_a and reg_c each get an
        // entry.
        log.update_merged_cell(location, cell("reg_b"));
        // The names were consumed: another location starts afresh.
        log.update_cells_to_merge(location, {cell("reg_c")});
        log.update_merged_cell(location, cell("reg_c"));
    }
    const std::vector<LOGDB_DATABASE_ENTRY>& entries = LOGDB_DATABASE::get_database()->get_entries();
    ASSERT_EQ(entries.size(), 2u);
    const std::string gid_text = std::to_string(gid);
    EXPECT_EQ(entries[0].get_type(), 10);
    // Each entry lists the location's user name, its global id as text, the kept cell and the cell
    // merged into it.
    EXPECT_EQ(entries[0].get_texts(), (std::vector<std::string>{user_name, gid_text, "reg_b", "reg_a"}));
    EXPECT_EQ(entries[1].get_texts(), (std::vector<std::string>{user_name, gid_text, "reg_b", "reg_c"}));
    LOGDB_DATABASE::unload_database();
}

TEST_F(FtkMerge, LogChecksItsArgumentsOnlyWithADatabase) {
    LOGDB_DATABASE::unload_database();
    const DEV_GLOBAL_ID gid = m_fixture.module()->m_place_info->get_global_id(DEV_ELEMENT_IO, 0);
    FPP_LOCATION* location = m_fixture.module()->location_of(gid);
    {
        FTK_LOGDB_MERGE_LOG log;
        // While a database is loaded, a cell without an atom and a null cell are both refused when
        // the names are taken.
        FTK_EXPECT_INTERNAL_ERROR(log.update_cells_to_merge(location, {cell("spare")}),
                                  "update_cells_to_merge(..) needs an atom payload to log the instance names");
        FTK_EXPECT_INTERNAL_ERROR(log.update_cells_to_merge(location, {nullptr}), "cell != NULL");
    }
    struct CASE {
        FPP_LOCATION* location;
        FPP_CELL* cell;
        const char* condition;
    };
    // Each case fails one check of update_merged_cell: a null location, a null cell, a cell
    // without an atom, and a location with no block and so no element descriptor.
    const CASE cases[] = {
        {nullptr, cell("reg_a"), "update_merged_cell(..) cannot find the location that the merged cell is placed in"},
        {location, nullptr, "update_merged_cell(..) needs to know the merged cell"},
        {location, cell("spare"), "update_merged_cell(..) needs to know the merged atom"},
        {m_fixture.module()->create_location(ftk_test_symbol("NO_BLOCK"), "no_block", false), cell("reg_a"),
         "update_merged_cell(..) cannot retrieve the element descriptor"},
    };
    for (const CASE& c : cases) {
        // A fresh log is made for each case, so no names held from earlier calls remain.
        FTK_LOGDB_MERGE_LOG log;
        FTK_EXPECT_INTERNAL_ERROR(log.update_merged_cell(c.location, c.cell), c.condition);
    }
    LOGDB_DATABASE::unload_database();

    // With host_logdb off, the log makes no database and ignores every call, including ones that
    // fail above.
    m_fixture.compile().set_off("host_logdb");
    FTK_LOGDB_MERGE_LOG inert;
    EXPECT_EQ(LOGDB_DATABASE::get_database(), nullptr);
    inert.update_cells_to_merge(location, {cell("spare")});
    inert.update_cells_to_merge(location, {cell("reg_a")});
    inert.update_merged_cell(nullptr, nullptr);
}
