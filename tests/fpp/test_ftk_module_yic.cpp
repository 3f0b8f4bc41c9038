/*
 * Tests the soft partition resource, the boundary port manager and the YIC module as they are
 * driven through a test fixture. The first tests drive FTK_SOFT_YIC_RESOURCE directly: its costs
 * come from per-partition usage counts, it refuses foreign requirements, a memento rolls it back,
 * and it writes a single line. The FtkModuleYic fixture builds a small design of partitioned
 * buffers and five locations, adds the module, and calls refresh() to run the device and design
 * stages. The tests then read back resources, requirements, port signals and debug lines.
 * Internal-error tests match the text of the failed check.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module_yic.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_place.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Partition values used as symbols. P_OPEN (-1) is the open value and comes first in every value
// list, which is why written lines start with "-1(-1)".
const FPP_SYMBOL P_OPEN(-1), P0(0), P1(1), P2(2), P3(3);

// Builds a soft partition requirement. Every test passes the same trailing 1 and 0, so only the
// partition varies.
FPP_REQUIREMENT soft(FPP_SYMBOL partition) {
    return FPP_REQUIREMENT(ftk_test_symbol("YIC_PARTITION_SOFT"), partition, 1, 0);
}

// The listed order of the values is what values() and value(i) report back in the second test.
std::unique_ptr<FTK_SOFT_YIC_RESOURCE> make_soft_resource() {
    return std::make_unique<FTK_SOFT_YIC_RESOURCE>(ftk_test_symbol("YIC_PARTITION_SOFT"),
                                                   std::vector<FPP_SYMBOL>{P_OPEN, P0, P1, P2, P3});
}

// Seeding cost and status with -7 exposes a satisfies() call that writes nothing. Because EXPECT
// does not stop the test, a failed call returns -7 here.
int cost_of(FTK_SOFT_YIC_RESOURCE& resource, FPP_SYMBOL partition) {
    int cost = -7, status = -7;
    EXPECT_TRUE(resource.satisfies(soft(partition), &cost, &status));
    EXPECT_EQ(status, FPP_REQUIREMENT::CODE_SATISFIED);
    return cost;
}

}  // namespace

// An unused location costs 1 for any partition. A partition already using it costs 0, and any
// other partition costs 1000. Each partition is costed separately, so P2 and P3 both reach 0 once
// both use it.
TEST(FtkSoftYicResource, CostsFollowWhichPartitionsUseTheLocation) {
    FTK_TEST_CAPTURE capture;
    std::unique_ptr<FTK_SOFT_YIC_RESOURCE> resource = make_soft_resource();
    EXPECT_EQ(cost_of(*resource, P2), 1);
    resource->use(soft(P2));
    EXPECT_EQ(cost_of(*resource, P2), 0);
    EXPECT_EQ(cost_of(*resource, P3), 1000);
    resource->use(soft(P3));
    EXPECT_EQ(cost_of(*resource, P2), 0);
    EXPECT_EQ(cost_of(*resource, P3), 0);
    EXPECT_EQ(cost_of(*resource, P1), 1000);
    resource->use(soft(P2));
    resource->unuse(soft(P2));
    // Two uses and one unuse leave 1, which shows usage is a count rather than a flag.
    EXPECT_EQ(resource->usage().at(P2), 1);
    resource->unuse(soft(P2));
    resource->unuse(soft(P3));
    // A count that drops to zero is erased from the map, so the cost falls back to the unused 1.
    EXPECT_TRUE(resource->usage().empty());
    EXPECT_EQ(cost_of(*resource, P3), 1);
}

TEST(FtkSoftYicResource, RefusesOtherNamesAndValuesAndAnswersTheFixedQueries) {
    FTK_TEST_CAPTURE capture;
    std::unique_ptr<FTK_SOFT_YIC_RESOURCE> resource = make_soft_resource();
    // A hard requirement, the value 4 (not in the list), and a symbol made from the text "1" are
    // all refused, even though P1 is in the list.
    const std::vector<FPP_REQUIREMENT> refused = {
        FPP_REQUIREMENT(ftk_test_symbol("YIC_PARTITION_HARD"), P1, 1, 0),
        soft(FPP_SYMBOL(4)),
        soft(ftk_test_symbol("1")),
    };
    for (const FPP_REQUIREMENT& requirement : refused) {
        int cost = -7, status = -7;
        EXPECT_FALSE(resource->satisfies(requirement, &cost, &status));
        EXPECT_EQ(status, FPP_REQUIREMENT::CODE_NOT_OFFERED);
        // A refusal writes only the status and leaves the cost untouched.
        EXPECT_EQ(cost, -7);
        // Null out-pointers are accepted on both the refusing path and the accepting path.
        EXPECT_FALSE(resource->satisfies(requirement, nullptr, nullptr));
    }
    EXPECT_TRUE(resource->satisfies(soft(P_OPEN), nullptr, nullptr));

    const std::vector<FPP_SYMBOL> expected = {P_OPEN, P0, P1, P2, P3};
    EXPECT_EQ(resource->values(), expected);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(resource->value(i), expected[static_cast<size_t>(i)]);
        // The soft resource reports 0 remaining for every value. Its cost() is 1, and its owner is
        // null until a location adopts it.
        EXPECT_EQ(resource->get_remaining(expected[static_cast<size_t>(i)]), 0);
    }
    EXPECT_EQ(resource->name(), ftk_test_symbol("YIC_PARTITION_SOFT"));
    EXPECT_EQ(resource->cost(), 1);
    EXPECT_EQ(resource->owner(), nullptr);
}

TEST(FtkSoftYicResource, UnmatchedUseAndUnuseAreInternalErrors) {
    FTK_TEST_CAPTURE capture;
    std::unique_ptr<FTK_SOFT_YIC_RESOURCE> resource = make_soft_resource();
    // Using a value the resource does not offer trips the satisfies check. Unusing a partition
    // that holds no count trips the usage lookup.
    FTK_EXPECT_INTERNAL_ERROR(resource->use(soft(FPP_SYMBOL(9))), "satisfies(req)");
    FTK_EXPECT_INTERNAL_ERROR(resource->unuse(soft(P1)), "values[req.value()]");
    // The failed unuse leaves no zero count that would read as a partition in use.
    EXPECT_TRUE(resource->usage().empty());
    EXPECT_EQ(cost_of(*resource, P1), 1);
}

// Usage recorded before mark() is part of the baseline. The use of P2 and the unuse of P1 made
// after the mark are undone by rollback.
TEST(FtkSoftYicResource, TheMementoManagerRollsTheUsageBack) {
    FTK_TEST_CAPTURE capture;
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    {
        std::unique_ptr<FTK_SOFT_YIC_RESOURCE> resource = make_soft_resource();
        manager->register_memento(resource->usage_memento());
        resource->use(soft(P1));
        const int mark = manager->mark();
        EXPECT_FALSE(manager->changed_since(mark));
        resource->use(soft(P2));
        resource->unuse(soft(P1));
        EXPECT_TRUE(manager->changed_since(mark));
        manager->rollback(mark);
        EXPECT_EQ(resource->usage(), (FTK_SOFT_YIC_RESOURCE::USAGE_MAP{{P1, 1}}));
        // After rollback only P1 holds the location again, so P2 is back to the foreign cost.
        EXPECT_EQ(cost_of(*resource, P2), 1000);
        EXPECT_TRUE(manager->is_registered(resource->usage_memento()));
        // The pointer is kept only to compare it after the resource is destroyed. Destruction
        // unregisters the memento.
        const FPP_MEMENTO* memento = resource->usage_memento();
        resource.reset();
        EXPECT_FALSE(manager->is_registered(memento));
    }
    // The manager is a singleton, so its marks are cleared here to keep them out of later tests.
    manager->forget_marks();
}

// The line lists each value and leaves out the usage: P1's use does not appear. An empty value
// list still ends with a space and a newline.
TEST(FtkSoftYicResource, WritesOneCommentLineWithoutTheUsage) {
    FTK_TEST_CAPTURE capture;
    FTK_SOFT_YIC_RESOURCE resource(ftk_test_symbol("YIC_PARTITION_SOFT"), {P_OPEN, P0, P1});
    resource.use(soft(P1));
    std::ostringstream out;
    resource.write(out);
    EXPECT_EQ(out.str(), "end_resource # cannot read FTK_SOFT_YIC_RESOURCE with partitions -1(-1) 0(0) 1(1) \n");

    FTK_SOFT_YIC_RESOURCE empty(ftk_test_symbol("YIC_PARTITION_SOFT"), {});
    std::ostringstream empty_out;
    empty.write(empty_out);
    EXPECT_EQ(empty_out.str(), "end_resource # cannot read FTK_SOFT_YIC_RESOURCE with partitions \n");
}

TEST(FitccBoundaryPortManager, ReadsPartitionsAndNumbersCrossingSignals) {
    // Items with an empty name or an empty path are dropped, and empty items are skipped. A path
    // may contain '|' separators.
    EXPECT_EQ(FITCC_BOUNDARY_PORT_MANAGER::parse_partition_list("a=u_a,,=u_x,b=,c=u_top|u_c"),
              (FITCC_BOUNDARY_PORT_MANAGER::PARTITION_LIST{{"a", "u_a"}, {"c", "u_top|u_c"}}));

    DESIGN_BUILDER builder("bpm", DEV_FAMILY_MIRTEL);
    CDB_ATOM_NODE* top = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "drv");
    CDB_ATOM_NODE* in_a = builder.add_atom(CDB_ATOM_BASIC_IO_OBUF, "ent:u_a|buf");
    CDB_ATOM_NODE* in_c = builder.add_atom(CDB_ATOM_BASIC_IO_OBUF, "u_top|u_c|buf");
    CDB_ATOM_NODE* in_top = builder.add_atom(CDB_ATOM_BASIC_IO_OBUF, "u_top|other");
    CDB_ATOM_NODE* near_a = builder.add_atom(CDB_ATOM_BASIC_IO_OBUF, "u_ab|buf");
    // Partitions are numbered from 1 in list order, and Top is 0, so three entries give 4.
    FITCC_BOUNDARY_PORT_MANAGER manager({{"a", "u_a"}, {"top", "u_top"}, {"c", "u_top|u_c"}});
    EXPECT_EQ(manager.get_num_partitions(), 4);
    EXPECT_EQ(manager.get_partition_id(top), 0);
    // The "ent:" prefix on the atom name does not stop the match with u_a.
    EXPECT_EQ(manager.get_partition_id(in_a), 1);
    EXPECT_EQ(manager.get_partition_id(in_top), 2);
    // u_top|u_c|buf matches both u_top and u_top|u_c and goes to c (3). The more specific path
    // wins over the earlier entry.
    EXPECT_EQ(manager.get_partition_id(in_c), 3);
    // u_ab|buf stays in Top, so a path must match a whole hierarchy level, not just a string
    // prefix.
    EXPECT_EQ(manager.get_partition_id(near_a), 0);
    EXPECT_EQ(manager.get_partition_name(0), "Top");
    EXPECT_EQ(manager.get_partition_name(3), "c");
    EXPECT_EQ(manager.get_partition_name(BPM_OPEN), "(no partition)");
    EXPECT_EQ(manager.get_partition_name(4), "(no partition)");

    CDB_ATOM_ITERM* crossing_a = builder.connect(top, DB_OPORT_COMBOUT, in_a, DB_IPORT_BUFFER_IN);
    CDB_ATOM_ITERM* crossing_c = builder.connect(top, DB_OPORT_COMBOUT, in_c, DB_IPORT_BUFFER_IN);
    CDB_ATOM_ITERM* inside = builder.connect(top, DB_OPORT_COMBOUT, near_a, DB_IPORT_BUFFER_IN);
    CDB_ATOM_ITERM* tied = builder.tie_to_vcc(in_a, DB_IPORT_OE);
    // drv feeds two partitions yet both connections get id 1, even when queried in this order. The
    // id follows the driving signal, not the destination.
    EXPECT_EQ(manager.get_boundary_port_id(crossing_c), 1);
    EXPECT_EQ(manager.get_boundary_port_id(crossing_a), 1);
    // A connection within one partition, and a tie to VCC, both get no boundary port.
    EXPECT_EQ(manager.get_boundary_port_id(inside), BPM_OPEN);
    EXPECT_EQ(manager.get_boundary_port_id(tied), BPM_OPEN);
    EXPECT_NE(manager.get_default_signal(), 1);
}

namespace {

// Partitions Top (0), pa (1), pb (2) and pc (3). Locations: m0 (BUF) and m1 (BUF and
// MUX) shareable, r0 (CLK_REGION) shareable, r1 (CLK_REGION and BUF) exclusive, p0
// (PAD) exclusive.
class FtkModuleYic : public ::testing::Test {
protected:
    void build(const std::vector<FTK_TEST_CELL>& cells, bool with_partitions = true) {
        DESIGN_BUILDER builder("yic", DEV_FAMILY_MIRTEL);
        CDB_ATOM_NODE* drv = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "drv");
        CDB_ATOM_NODE* drv_a = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "u_a|drv");
        for (const char* name : {"u_a|x", "u_a|y", "u_b|x", "u_b|y", "u_c|x", "u_c|y", "top_x"})
            builder.add_atom(CDB_ATOM_BASIC_IO_OBUF, name);
        builder.connect(drv, DB_OPORT_COMBOUT, builder.atom("u_a|x"), DB_IPORT_BUFFER_IN);
        builder.connect(drv_a, DB_OPORT_COMBOUT, builder.atom("u_a|x"), DB_IPORT_OE);
        builder.connect(drv, DB_OPORT_COMBOUT, builder.atom("u_a|y"), DB_IPORT_BUFFER_IN);
        builder.connect(drv_a, DB_OPORT_COMBOUT, builder.atom("u_a|y"), DB_IPORT_OE);

        FTK_TEST_MODULE_DESC desc;
        desc.device_stage = [](FTK_TEST_MODULE& module) {
            const FPP_SYMBOL BUF = ftk_test_symbol("BUF"), MUX = ftk_test_symbol("MUX");
            const FPP_SYMBOL CLK = ftk_test_symbol("CLK_REGION"), PAD = ftk_test_symbol("PAD");
            module.create_location(BUF, "m0", false);
            module.create_location({BUF, MUX}, "m1", false);
            module.create_location(CLK, "r0", false);
            // The third argument true makes the location exclusive, matching r1 and p0 in the
            // fixture's description.
            module.create_location({CLK, BUF}, "r1", true);
            module.create_location(PAD, "p0", true);
            return true;
        };
        desc.design_stage = [this](FTK_TEST_MODULE& module) {
            for (const std::string& name : m_ignored_cells) m_yic->ignore_cell(module.cell(name));
            return true;
        };
        desc.cells = cells;
        m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(DEV_FAMILY_MIRTEL, desc, builder.take());
        // Without this setting the module sees no partitions, as the test at 281 relies on.
        if (with_partitions) m_fixture->compile().set_setting("fitcc_design_partitions", "pa=u_a,pb=u_b,pc=u_c");
        // The cast gives access to the implementation's ignore and count methods used by the
        // tests.
        m_yic = static_cast<FTK_MODULE_YIC_IMPL*>(ftk_create_yic_module());
        m_fixture->fpp_env()->add_module(m_yic);
    }

    // Linear search by name. ADD_FAILURE does not stop the test, so callers receive null for an
    // unknown name.
    FPP_LOCATION* location(const std::string& name) const {
        for (FPP_LOCATION* location : m_fixture->device()->locations())
            if (location->name() == name) return location;
        ADD_FAILURE() << "no location " << name;
        return nullptr;
    }

    // "HARD=1 SOFT=3", the cell's partition requirements in order.
    std::string requirements(const std::string& cell) const {
        std::string text;
        for (const FPP_REQUIREMENT& requirement : m_fixture->module()->cell(cell)->requirements()) {
            std::string name = requirement.name().name();
            // Keeps the text after the last underscore, so YIC_PARTITION_HARD becomes HARD. A name
            // without '_' gives npos+1 = 0 and is kept whole.
            name = name.substr(name.rfind('_') + 1);
            text += (text.empty() ? "" : " ") + name + "=" + requirement.value().name();
        }
        return text;
    }

    // The module's own debug lines.
    std::vector<std::string> yic_debug_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : m_fixture->capture().debug_texts("FTK"))
            if (line.rfind("YIC: ", 0) == 0 || line.rfind("Monitoring ", 0) == 0) lines.push_back(line);
        return lines;
    }

    // Lists the location's resource names in order, separated by spaces, or returns "" if it has
    // none.
    std::string resources(const std::string& loc) const {
        std::string text;
        for (FPP_RESOURCE* resource : location(loc)->resources())
            text += (text.empty() ? "" : " ") + resource->name().name();
        return text;
    }

    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    FTK_MODULE_YIC_IMPL* m_yic = nullptr;
    std::vector<std::string> m_ignored_cells;
};

}  // namespace

// Only BUF and MUX are monitored; CLK_REGION and PAD are not. Every location offering BUF or MUX,
// the exclusive r1 included, gets the hard resource then the soft one. r0 and p0 get none.
TEST_F(FtkModuleYic, DeviceStageMonitorsSharedTypesAndGivesEachLocationOnePair) {
    build({});
    ASSERT_TRUE(m_fixture->refresh());
    EXPECT_EQ(yic_debug_lines(),
              (std::vector<std::string>{"YIC: monitoring merges for type BUF", "YIC: monitoring merges for type MUX",
                                        "Monitoring 0/0 hard/soft partition constraints and 0 BPs in 0 port types"}));
    const std::map<std::string, std::string> expected = {{"m0", "YIC_PARTITION_HARD YIC_PARTITION_SOFT"},
                                                         {"m1", "YIC_PARTITION_HARD YIC_PARTITION_SOFT"},
                                                         {"r0", ""},
                                                         {"r1", "YIC_PARTITION_HARD YIC_PARTITION_SOFT"},
                                                         {"p0", ""}};
    for (const auto& [loc, names] : expected) EXPECT_EQ(resources(loc), names) << loc;

    const std::vector<FPP_SYMBOL> values = {P_OPEN, P0, P1, P2, P3};
    EXPECT_EQ(location("m1")->resources()[0]->values(), values);
    // Unlike the soft resource, the hard resource reports one unit remaining for a partition.
    EXPECT_EQ(location("m1")->resources()[0]->get_remaining(P2), 1);
    FTK_SOFT_YIC_RESOURCE* soft_resource = dynamic_cast<FTK_SOFT_YIC_RESOURCE*>(location("m1")->resources()[1]);
    ASSERT_NE(soft_resource, nullptr);
    EXPECT_EQ(soft_resource->values(), values);
    // Once attached, the soft resource's owner is its location, and the module has registered its
    // memento.
    EXPECT_EQ(soft_resource->owner(), location("m1"));
    EXPECT_TRUE(FPP_MEMENTO_MANAGER::get_instance()->is_registered(soft_resource->usage_memento()));

    std::ostringstream dump;
    m_fixture->device()->write(dump);
    EXPECT_NE(dump.str().find("end_resource # cannot read FTK_SOFT_YIC_RESOURCE with partitions -1(-1) 0(0) 1(1) "
                              "2(2) 3(3) \n"),
              std::string::npos);
}

// Without the partition setting there are no resources, requirements, port signals or debug lines,
// and no explanation for a hard requirement.
TEST_F(FtkModuleYic, WithoutPartitionsNothingIsAnnotated) {
    build({{"u_a|x", "BUF", true, ""}}, false);
    ASSERT_TRUE(m_fixture->refresh());
    EXPECT_EQ(resources("m0"), "");
    EXPECT_EQ(requirements("u_a|x"), "");
    EXPECT_TRUE(m_fixture->module()->cell("u_a|x")->port_signals().empty());
    EXPECT_TRUE(yic_debug_lines().empty());
    EXPECT_EQ(m_yic->user_error_requirement(m_fixture->module()->cell("u_a|x"),
                                            FPP_REQUIREMENT(ftk_test_symbol("YIC_PARTITION_HARD"), P1, 1, 0), 3,
                                            nullptr),
              nullptr);
}

TEST_F(FtkModuleYic, CellsTakeTheirAtomsOrTheirChildrensPartition) {
    // Set before build() because the design stage reads the list during refresh().
    m_ignored_cells = {"u_c|y"};
    build({
        {"u_a|x", "BUF", true, ""},
        {"u_b|x", "PAD", true, ""},
        {"K3", "MUX", false, ""},
        {"u_b|y", "PAD", true, "K3"},
        {"top_x", "PAD", true, "K3"},
        {"K2", "BUF", false, ""},
        {"K0", "MUX", false, ""},
        {"KI", "BUF", false, ""},
        {"u_a|y", "PAD", true, "KI"},
        {"u_c|y", "BUF", true, "KI"},
        {"u_c|x", "PAD", true, "KI"},
    });
    ASSERT_TRUE(m_fixture->refresh());
    const std::map<std::string, std::string> expected = {
        {"u_a|x", "HARD=1"},           // an atom cell of a monitored type
        {"u_b|x", ""},                 // of a type no shared location has
        {"K3", "SOFT=2 HARD=-1"},      // children 2 and 0: the tie keeps the first
        {"K2", "SOFT=0 HARD=-1"},      // no children
        {"K0", "SOFT=0 HARD=-1"},
        {"KI", "SOFT=1 HARD=-1"},      // children 1, ignored (votes 1), 3
        {"u_c|y", ""},                 // ignored
    };
    for (const auto& [cell, text] : expected) EXPECT_EQ(requirements(cell), text) << cell;
    // The count 1 hard is u_a|x, and the 4 soft are the clusters K3, K2, K0 and KI.
    EXPECT_EQ(yic_debug_lines().back(), "Monitoring 1/4 hard/soft partition constraints and 1 BPs in 2 port types");
}

TEST_F(FtkModuleYic, TheMajorityOfChildrenDecidesAClustersPartition) {
    build({
        {"K", "BUF", false, ""},
        {"u_b|x", "PAD", true, "K"},
        {"u_c|x", "PAD", true, "K"},
        {"u_c|y", "PAD", true, "K"},
    });
    ASSERT_TRUE(m_fixture->refresh());
    // Children in pb, pc and pc: pc wins two votes to one.
    EXPECT_EQ(requirements("K"), "SOFT=3 HARD=-1");
}

TEST_F(FtkModuleYic, InputsOfMonitoredAtomCellsCarryBoundaryPortSignals) {
    build({{"u_a|x", "BUF", true, ""}, {"u_a|y", "MUX", true, ""}, {"u_b|x", "BUF", true, ""}});
    const FPP_SYMBOL MUX = ftk_test_symbol("MUX");
    m_yic->ignore_port(MUX, DB_IPORT_OE);
    // Registering the same ignored port twice is accepted. u_a|y (a MUX) then carries no OE entry,
    // while the BUF u_a|x does.
    m_yic->ignore_port(MUX, DB_IPORT_OE);
    ASSERT_TRUE(m_fixture->refresh());

    // Port symbols are named after the port with a "~0" suffix, and their integer value holds the
    // port type.
    const FPP_SYMBOL data = FPP_SYMBOL::lookup("yicbp-IPORT_BUFFER_IN~0");
    const FPP_SYMBOL oe = FPP_SYMBOL::lookup("yicbp-IPORT_OE~0");
    ASSERT_NE(data, FPP_NULL);
    ASSERT_NE(oe, FPP_NULL);
    EXPECT_EQ(data.value().i, DB_IPORT_BUFFER_IN);
    EXPECT_EQ(oe.value().i, DB_IPORT_OE);
    // drv crosses into pa on both cells; u_a|drv stays inside pa.
    const std::map<FPP_SYMBOL, int> x_signals = {{data, 1}, {oe, 0}};
    const std::map<FPP_SYMBOL, int> y_signals = {{data, 1}};
    EXPECT_EQ(m_fixture->module()->cell("u_a|x")->port_signals(), x_signals);
    EXPECT_EQ(m_fixture->module()->cell("u_a|y")->port_signals(), y_signals);
    // u_b|x has no connections, so it gets no signals.
    EXPECT_TRUE(m_fixture->module()->cell("u_b|x")->port_signals().empty());
    EXPECT_EQ(yic_debug_lines().back(),
              "Monitoring 3/0 hard/soft partition constraints and 2 BPs in 2 port types");

    // A new design finds the port symbols interned already and does not count them again.
    m_fixture->fpp_env()->delete_design();
    ASSERT_TRUE(m_fixture->refresh());
    // The boundary port and hard constraint counts repeat the first run's 2 and 3 rather than
    // doubling.
    EXPECT_EQ(m_yic->num_port_types(), 0);
    EXPECT_EQ(m_yic->num_boundary_ports(), 2);
    EXPECT_EQ(m_yic->num_hard_constraints(), 3);
}

TEST_F(FtkModuleYic, BrokenInvariantsAreInternalErrors) {
    // The atom u_a|x is in pa but its child u_b|x is in pb, which breaks the check that a child
    // shares its parent's partition.
    build({{"u_a|x", "BUF", true, ""}, {"u_b|x", "PAD", true, "u_a|x"}});
    FTK_EXPECT_INTERNAL_ERROR(m_fixture->refresh(), "partition == child_partition");
}

TEST_F(FtkModuleYic, CustomerBuildsDoNotCheckAtomSubtrees) {
    build({{"u_a|x", "BUF", true, ""}, {"u_b|x", "PAD", true, "u_a|x"}});
    // With gen_customer_build on, that subtree check is skipped and the atom keeps its own
    // partition.
    m_fixture->compile().set_on("gen_customer_build");
    ASSERT_TRUE(m_fixture->refresh());
    EXPECT_EQ(requirements("u_a|x"), "HARD=1");
}

TEST_F(FtkModuleYic, APortSymbolOfAnotherPortTypeIsAnInternalError) {
    build({{"u_a|x", "BUF", true, ""}});
    // Interning the port symbol in advance with the OE type makes the module find a symbol whose
    // value does not match its port type.
    FPP_SYMBOL::create("yicbp-IPORT_BUFFER_IN~0", static_cast<FPP_SYMBOL::value_type_t>(DB_IPORT_OE));
    FTK_EXPECT_INTERNAL_ERROR(m_fixture->refresh(), "port.value().i == type");
}

TEST_F(FtkModuleYic, ThePlacerKeepsPartitionsApartAndExplainsAMixedPartition) {
    build({{"top_x", "BUF", true, ""}, {"u_b|x", "BUF", true, ""}, {"u_b|y", "BUF", true, ""}});
    ASSERT_TRUE(m_fixture->refresh());
    FPP_DESIGN* design = m_fixture->design();
    FTK_TEST_MODULE* module = m_fixture->module();
    // With Top on the exclusive r1, pb's cells share the buffers m0 and m1 between them.
    ASSERT_TRUE(module->cell("top_x")->place(location("r1")));
    ASSERT_TRUE(fpp_std_place(design, m_fixture->device(), true));
    for (const char* name : {"u_b|x", "u_b|y"}) {
        const FPP_LOCATION* at = module->cell(name)->location();
        EXPECT_TRUE(at == location("m0") || at == location("m1")) << name;
    }
    EXPECT_TRUE(m_fixture->capture().records().empty());

    // Every cell is unplaced so the second scenario starts from an empty device.
    for (FPP_CELL* cell : design->get_cells()) cell->unplace();
    ASSERT_TRUE(module->cell("top_x")->place(location("m0")));
    ASSERT_TRUE(module->cell("u_b|x")->place(location("m1")));
    ASSERT_TRUE(module->cell("u_b|y")->place(location("r1")));
    // Every BUF location is now held by Top or pb, so the cell added late with a hard pa
    // requirement cannot be placed. The single message names pa.
    FPP_CELL* late = module->create_cell(ftk_test_symbol("BUF"), module->atom("u_a|x"));
    late->add_requirement(FPP_REQUIREMENT(ftk_test_symbol("YIC_PARTITION_HARD"), P1, 1, 0));
    EXPECT_FALSE(fpp_std_place(design, m_fixture->device(), true));
    ASSERT_EQ(m_fixture->capture().records().size(), 1u);
    const MSG_RECORD record = m_fixture->capture().records()[0];
    EXPECT_EQ(record.number, 184031u);
    EXPECT_EQ(record.text, "Atom can only be merged with other logic from partition pa");
    EXPECT_EQ(record.identifier, "EFTK_FTK_WRONG_PARTITION");

    // For a soft requirement the module returns no explanation.
    EXPECT_EQ(m_yic->user_error_requirement(late, soft(P1), 3, nullptr), nullptr);
}
