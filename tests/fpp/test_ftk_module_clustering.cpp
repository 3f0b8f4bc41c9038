/*
 * Tests how FTK cells are clustered and linked. A small netlist of input buffers and registers
 * becomes a module whose cells have types "SRC" and "DST". cluster_cells then groups or links
 * those cells by connection rules. CLUSTERING_FIXTURE refreshes the module, switches the clock and
 * mint module options on unless told not to, and creates the periphery placement singleton that
 * clustering requires; its destructor destroys that singleton. Each test reads back the clusters
 * of a type, the design's links and the captured messages. It also checks the internal errors
 * raised by cluster_pair, the cluster list helpers and the non-atom terminal map builder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_design.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_module.h"

namespace {

// a -> b.DATAIN, c -> d.DATAIN, a -> d.ENA; e drives nothing; orphan -> f.DATAIN, and
// neither of those two gets a cell unless a test asks for one.
DESIGN* clustering_design(DEV_FAMILY_ENUM family) {
    DESIGN_BUILDER b("clustering", family);
    CDB_ATOM_NODE* a = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "a");
    CDB_ATOM_NODE* reg_b = b.add_atom(CDB_ATOM_BASIC_FF, "b");
    CDB_ATOM_NODE* c = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "c");
    CDB_ATOM_NODE* d = b.add_atom(CDB_ATOM_BASIC_FF, "d");
    b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "e");
    CDB_ATOM_NODE* orphan = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "orphan");
    CDB_ATOM_NODE* reg_f = b.add_atom(CDB_ATOM_BASIC_FF, "f");
    b.connect(a, DB_OPORT_BUFFER_OUT, reg_b, DB_IPORT_DATAIN);
    b.connect(c, DB_OPORT_BUFFER_OUT, d, DB_IPORT_DATAIN);
    // a drives both b and d, so a rule over every DST input reaches d from c and from a; the first
    // test relies on this to merge two clusters.
    b.connect(a, DB_OPORT_BUFFER_OUT, d, DB_IPORT_ENA);
    b.connect(orphan, DB_OPORT_BUFFER_OUT, reg_f, DB_IPORT_DATAIN);
    // The returned design goes straight into FTK_TEST_MODULE_FIXTURE in the fixture constructor.
    return b.take();
}

// Input buffers are "SRC" cells, registers "DST" cells; `extra` adds cells after them.
FTK_TEST_MODULE_DESC clustering_desc(const std::vector<FTK_TEST_CELL>& extra = {}) {
    FTK_TEST_MODULE_DESC desc;
    desc.atom_types = {{CDB_ATOM_BASIC_IO_IBUF, "SRC"}, {CDB_ATOM_BASIC_FF, "DST"}};
    // The fifth field names the cell type that carries the port. The sixth is the port symbol that
    // links report ("O", "D", "EN"). The enable input sits on a "GRP" cell, so links on it end at
    // that ancestor, not at the register.
    desc.ports = {{"SRC", DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_BUFFER_OUT, 0, "SRC", "O"},
                  {"DST", DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_DATAIN, 0, "DST", "D"},
                  {"DST", DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_ENA, 0, "GRP", "EN"}};
    // The boolean ties a cell to the atom of the same name. Cells added with false, such as "x" or
    // "grp", have no atom id. "orphan" and "f" get no cell here.
    desc.cells = {{"a", "SRC", true, ""},
                  {"b", "DST", true, ""},
                  {"c", "SRC", true, ""},
                  {"d", "DST", true, ""},
                  {"e", "SRC", true, ""}};
    // Extra cells come after the five base cells, so get_cells lists them last.
    desc.cells.insert(desc.cells.end(), extra.begin(), extra.end());
    return desc;
}

// Rule from each SRC buffer output to the given DST input; passing DB_MAX_INPUT_PORT_TYPE makes it
// follow every DST input, which is how a reaches d through ENA in the first test. create_link asks
// for an FPP_LINK between the ends.
FTK_CLUSTERING_CONNECTION src_to_dst(DB_INPUT_PORT_TYPE dest_port, bool create_link = false) {
    return FTK_CLUSTERING_CONNECTION(ftk_test_symbol("SRC"), DB_OPORT_BUFFER_OUT, 0xFFFF, ftk_test_symbol("DST"), dest_port, 0xFFFF,
                                     create_link);
}

// Rule with no destination type and its last flag set: each cell of `type` not yet clustered
// becomes a cluster of its own, as "K2~e: e" shows.
FTK_CLUSTERING_CONNECTION single(const char* type) {
    return FTK_CLUSTERING_CONNECTION(ftk_test_symbol(type), DB_OPORT_BUFFER_OUT, 0xFFFF, FPP_NULL, DB_MAX_INPUT_PORT_TYPE, 0xFFFF,
                                     false, true);
}

class CLUSTERING_FIXTURE {
public:
    explicit CLUSTERING_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK,
                                const FTK_TEST_MODULE_DESC& desc = clustering_desc(), bool clocks = true)
        : m_fixture(family, desc, clustering_design(family)) {
        // The module must be refreshed before the options are set.
        EXPECT_TRUE(m_fixture.refresh());
        // The clock module is made, not built: the periphery model was refreshed before.
        if (clocks) {
            m_fixture.compile().set_on("ftk_periphery_placement_module_clocks_enable");
            m_fixture.compile().set_on("ftk_periphery_placement_module_mint_enable");
        }
        // cluster_cells fails with "peri_util != NULL" without this singleton, as the last test
        // shows.
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        // Drops messages from setup, so tests see only what clustering printed.
        m_fixture.capture().clear_debug_lines();
    }
    ~CLUSTERING_FIXTURE() { FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton(); }
    // A copy's destructor would destroy the shared singleton a second time.
    CLUSTERING_FIXTURE(const CLUSTERING_FIXTURE&) = delete;
    CLUSTERING_FIXTURE& operator=(const CLUSTERING_FIXTURE&) = delete;

    FTK_TEST_MODULE* module() const { return m_fixture.module(); }
    FPP_CELL* cell(const char* name) const { return module()->cell(name); }
    FTK_TEST_CAPTURE& capture() { return m_fixture.capture(); }
    FPP_DESIGN* design() const { return m_fixture.design(); }

    // Every cell of the type, as "name: child child ...".
    std::vector<std::string> clusters_of(const char* type) const {
        std::vector<std::string> result;
        // Clusters come in get_cells order. A cluster's name joins its type, a running index, "~"
        // and its first member's name, e.g. "CLU0~a".
        for (const FPP_CELL* cluster : design()->get_cells(ftk_test_symbol(type))) {
            std::string text = cluster->name() + ":";
            for (const FPP_CELL* child : cluster->children()) text += " " + child->name();
            result.push_back(text);
        }
        return result;
    }

private:
    FTK_TEST_MODULE_FIXTURE m_fixture;
};

}  // namespace

TEST(FtkModuleClustering, ClustersJoinedLaterTakeTheirMembersInNameOrder) {
    CLUSTERING_FIXTURE f;
    // Taken first so the test can prove exactly one cluster cell is added.
    const size_t cells_before = f.design()->get_cells().size();
    EXPECT_TRUE(f.module()->cluster_cells({ftk_test_symbol("CLU"), {src_to_dst(DB_MAX_INPUT_PORT_TYPE)}}));

    // b forms {b, a}, d's first input {d, c}; d's second input, from a, then joins
    // cluster 1 into cluster 0 and leaves it empty. The members go by name, which the
    // order they were found in does not change.
    EXPECT_EQ(f.clusters_of("CLU"), std::vector<std::string>{"CLU0~a: a b c d"});
    // The emptied cluster 1 gets no cell, so only one cell is added.
    EXPECT_EQ(f.design()->get_cells().size(), cells_before + 1);
    // e drives no DST input, so no rule reaches it and it stays top-level.
    EXPECT_EQ(f.cell("e")->parent(), nullptr);
    // The rule did not set create_link, so nothing is linked.
    EXPECT_TRUE(f.design()->links().empty());
    // The count skips the empty cluster: 1, not 2.
    EXPECT_EQ(f.capture().debug_texts("FTK"), (std::vector<std::string>{"Created 1 clusters of CLU"}));
}

TEST(FtkModuleClustering, NullClusterTypeOnlyLinks) {
    CLUSTERING_FIXTURE f;
    const size_t cells_before = f.design()->get_cells().size();
    // A null cluster type makes no cluster cells and only creates links.
    f.module()->cluster_cells({FPP_NULL, {src_to_dst(DB_IPORT_DATAIN, true)}});

    EXPECT_EQ(f.design()->get_cells().size(), cells_before);
    for (const char* name : {"a", "b", "c", "d"}) EXPECT_EQ(f.cell(name)->parent(), nullptr) << name;
    const std::vector<FPP_LINK*>& links = f.design()->links();
    // Only a->b and c->d match a DATAIN rule: a->d uses ENA, e drives nothing, and orphan has no
    // cell.
    ASSERT_EQ(links.size(), 2u);
    const char* const expected[][2] = {{"a", "b"}, {"c", "d"}};
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i]->src(), f.cell(expected[i][0]));
        EXPECT_EQ(links[i]->src_port(), ftk_test_symbol("O"));
        EXPECT_EQ(links[i]->dst(), f.cell(expected[i][1]));
        EXPECT_EQ(links[i]->dst_port(), ftk_test_symbol("D"));
        // Neither end is refused, so no rotator symbol is attached.
        EXPECT_TRUE(links[i]->symbols().empty());
    }
    // A null cluster type prints as "NULL".
    EXPECT_TRUE(f.capture().has_debug_line_containing("Created 0 clusters of NULL", "FTK"));

    // A single-cell rule needs a cluster type as soon as a cell of its type exists.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->cluster_cells({FPP_NULL, {single("SRC")}}),
                              "cluster_info.cluster_type != FPP_NULL");
    // No cell of type NOSUCH exists, so the null cluster type raises no error.
    f.module()->cluster_cells({FPP_NULL, {single("NOSUCH")}});
}

TEST(FtkModuleClustering, LinkEndsAreTheCarrierAncestors) {
    // "grp" has no atom and starts with no children.
    CLUSTERING_FIXTURE f(DEV_FAMILY_TORVIK, clustering_desc({{"grp", "GRP", false, ""}}));
    // The enable port of a register sits on its "GRP" ancestor, which d lacks at first.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->cluster_cells({ftk_test_symbol("CLU"), {src_to_dst(DB_IPORT_ENA, true)}}),
                              "Cannot find ancestor of cell d of type GRP while clustering connections SRC -> DST "
                              "for CLU");
    // The failure happens before any link is made.
    EXPECT_TRUE(f.design()->links().empty());

    // With a GRP parent, d's enable port has a carrier.
    f.cell("grp")->add_child(f.cell("d"));
    // Only a reaches d through ENA, so exactly one link results.
    f.module()->cluster_cells({FPP_NULL, {src_to_dst(DB_IPORT_ENA, true)}});
    ASSERT_EQ(f.design()->links().size(), 1u);
    const FPP_LINK* link = f.design()->links().front();
    EXPECT_EQ(link->src(), f.cell("a"));
    EXPECT_EQ(link->src_port(), ftk_test_symbol("O"));
    // The link ends at the carrier grp on port EN, not at d.
    EXPECT_EQ(link->dst(), f.cell("grp"));
    EXPECT_EQ(link->dst_port(), ftk_test_symbol("EN"));
}

TEST(FtkModuleClustering, RefusedAtomsKeepTheirLinksOffTheRotators) {
    struct CASE {
        bool source_refused;
        bool dest_refused;
        std::vector<FPP_SYMBOL> symbols;
    };
    // A refused source adds SOURCE_ROTATOR and a refused destination adds DEST_ROTATOR, in that
    // order when both apply.
    const CASE cases[] = {{false, false, {}},
                          {true, false, {ftk_test_symbol("SOURCE_ROTATOR")}},
                          {false, true, {ftk_test_symbol("DEST_ROTATOR")}},
                          {true, true, {ftk_test_symbol("SOURCE_ROTATOR"), ftk_test_symbol("DEST_ROTATOR")}}};
    for (const CASE& c : cases) {
        // The trace reads e.g. "10" for a refused source only.
        SCOPED_TRACE(std::to_string(c.source_refused) + std::to_string(c.dest_refused));
        CLUSTERING_FIXTURE f;
        FPP_CELL* source = f.cell("a");
        FPP_CELL* dest = f.cell("b");
        // A payload naming no atom of the netlist is what the check refuses.
        const int64_t gone = 100000;
        if (c.source_refused) source->set_payload(gone);
        // The offset keeps the two bogus payloads distinct.
        if (c.dest_refused) dest->set_payload(gone + 1);

        FTK_CLUSTER_VECTOR clusters;
        FTK_CELL_CLUSTER_MAP map;
        // With a null cluster type the pair only makes a link, so the cluster list stays empty.
        f.module()->cluster_pair(source, DB_OPORT_BUFFER_OUT, 0, dest, DB_IPORT_DATAIN, 0, FPP_NULL,
                                 src_to_dst(DB_IPORT_DATAIN, true), &clusters, &map);
        EXPECT_TRUE(clusters.empty());
        ASSERT_EQ(f.design()->links().size(), 1u);
        EXPECT_EQ(f.design()->links().front()->symbols(), c.symbols);
        // A refusal tags the link without recording any message.
        EXPECT_TRUE(f.capture().records().empty());
    }
}

TEST(FtkModuleClustering, SingleCellRuleBeforeOrAfterPairs) {
    for (const bool rule_first : {false, true}) {
        SCOPED_TRACE(rule_first);
        CLUSTERING_FIXTURE f;
        FTK_CLUSTER_INFO info{ftk_test_symbol("K"), {src_to_dst(DB_IPORT_DATAIN)}};
        // The single-cell rule goes before or after the pair rule; the result is the same either
        // way.
        info.connections.insert(rule_first ? info.connections.begin() : info.connections.end(), single("SRC"));
        f.module()->cluster_cells(info);
        // a and c are clustered with their registers whichever rule runs first, and only e, left
        // over, becomes a cluster on its own.
        EXPECT_EQ(f.clusters_of("K"), (std::vector<std::string>{"K0~a: a b", "K1~c: c d", "K2~e: e"}));
    }
}

TEST(FtkModuleClustering, SecondRequestNestsOrRefusesClusteredCells) {
    {
        // A different type clusters the first request's cluster cells.
        CLUSTERING_FIXTURE f;
        // Makes K10~a with a and b, and K11~c with c and d.
        f.module()->cluster_cells({ftk_test_symbol("K1"), {src_to_dst(DB_IPORT_DATAIN)}});
        f.module()->cluster_cells({ftk_test_symbol("K2"), {src_to_dst(DB_IPORT_ENA)}});
        // a->d on ENA joins the two K1 clusters, so K2's children are the K1 cluster cells
        // themselves, not the atoms' cells.
        EXPECT_EQ(f.clusters_of("K2"), std::vector<std::string>{"K20~K10~a: K10~a K11~c"});
    }
    struct CASE {
        const char* first_rule_type;
        const char* condition;
    };
    const CASE cases[] = {{"SRC", "source_cell->ancestor(cluster_type) == NULL"},
                          {"DST", "dest_cell->ancestor(cluster_type) == NULL"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.first_rule_type);
        CLUSTERING_FIXTURE f;
        // Puts every cell of the given type into its own K cluster, so the pair rule below then
        // finds an end already under a K ancestor.
        f.module()->cluster_cells({ftk_test_symbol("K"), {single(c.first_rule_type)}});
        FTK_EXPECT_INTERNAL_ERROR(f.module()->cluster_cells({ftk_test_symbol("K"), {src_to_dst(DB_IPORT_DATAIN)}}), c.condition);
    }
}

// Clustering always asks the clock module for its cells without atoms.
TEST(FtkModuleClustering, ClockModuleSwitchedOffIsAnInternalError) {
    // The third argument leaves the clock and mint options off.
    CLUSTERING_FIXTURE f(DEV_FAMILY_TORVIK, clustering_desc(), false);
    FTK_EXPECT_INTERNAL_ERROR(f.module()->cluster_cells({ftk_test_symbol("CLU"), {src_to_dst(DB_MAX_INPUT_PORT_TYPE)}}),
                              "clocks_module != NULL");
}

TEST(FtkModuleClustering, DestinationWithoutAtomIsAHackOnlyForTheSmallerFamilies) {
    const FTK_TEST_MODULE_DESC desc = clustering_desc({{"x", "DST", false, ""}});
    // The banner shows once per process: the second family passes silently.
    bool banner_expected = true;
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        CLUSTERING_FIXTURE f(family, desc);
        // Dralen and Mirtel only warn about x and skip it, so both requests succeed.
        f.module()->cluster_cells({ftk_test_symbol("K"), {src_to_dst(DB_IPORT_DATAIN)}});
        f.module()->cluster_cells({ftk_test_symbol("L"), {src_to_dst(DB_IPORT_DATAIN)}});
        std::vector<std::string> lines = f.capture().debug_texts("FTK");
        if (banner_expected) {
            // Four banner lines followed by the two "Created" lines.
            ASSERT_EQ(lines.size(), 6u);
            EXPECT_EQ(lines[0], "****** HACK WARNING ******");
            // rfind at position 0 checks that the line starts with a tab and the source file name.
            // lines[2] is left unchecked.
            EXPECT_EQ(lines[1].rfind("\tftk_module_clustering.cpp(", 0), 0u) << lines[1];
            EXPECT_EQ(lines[3], "**** END HACK WARNING ****");
            lines.erase(lines.begin(), lines.begin() + 4);
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"Created 2 clusters of K", "Created 2 clusters of L"}));
        // x is skipped, so it stays without a parent.
        EXPECT_EQ(f.cell("x")->parent(), nullptr);
        banner_expected = false;
    }

    CLUSTERING_FIXTURE f(DEV_FAMILY_TORVIK, desc);
    // On Torvik the same atomless destination is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(
        f.module()->cluster_cells({ftk_test_symbol("K"), {src_to_dst(DB_MAX_INPUT_PORT_TYPE)}}),
        "Found destination cell x that has no atom id while clustering SRC.OPORT_BUFFER_OUT -> "
        "DST.DB_MAX_INPUT_PORT_TYPE!  cluster_cells can only cluster cells based on atom connectivity");
}

TEST(FtkModuleClustering, SourceAtomOfTheTypeNeedsACell) {
    // Gives f a cell while orphan, its driver, still has none.
    CLUSTERING_FIXTURE f(DEV_FAMILY_TORVIK, clustering_desc({{"f", "DST", true, ""}}));
    const unsigned orphan_id = f.module()->atom("orphan")->get_id();
    // The message names the SRC-typed atom by its numeric id.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->cluster_cells({ftk_test_symbol("K"), {src_to_dst(DB_MAX_INPUT_PORT_TYPE)}}),
                              "Cannot find cell (type SRC) for atom " + std::to_string(orphan_id));
}

TEST(FtkModuleClustering, NonAtomOutputsInvertToTheirAtomInputs) {
    CLUSTERING_FIXTURE f(DEV_FAMILY_TORVIK, clustering_desc({{"ce1", "CE", false, ""}, {"ce0", "CE", false, ""}}));
    FPP_CELL* ce0 = f.cell("ce0");
    FPP_CELL* ce1 = f.cell("ce1");
    CDB_ATOM_ITERM* b0 = f.module()->atom("b")->get_input_terms().at(0);
    CDB_ATOM_ITERM* d0 = f.module()->atom("d")->get_input_terms().at(0);
    CDB_ATOM_ITERM* d1 = f.module()->atom("d")->get_input_terms().at(1);

    FTK_NON_ATOM_CELL_MAP cells;
    // ce1 output 0 drives b0 and d1, and output 1 drives d0. ce0's output drives nothing, so it
    // adds no entry and the map holds 3.
    cells[ce1].oterms = {{DB_OPORT_CLKOUT, 0, {b0, d1}}, {DB_OPORT_CLKOUT, 1, {d0}}};
    cells[ce0].oterms = {{DB_OPORT_CLKOUT, 0, {}}};
    FTK_ATOM_ITERM_TO_NON_ATOM_OTERM_MAP map;
    ftk_build_atom_iterm_to_non_atom_oterm_map(cells, &map);
    ASSERT_EQ(map.size(), 3u);
    // Each entry stores the cell and a pointer into that cell's oterm vector, so the test compares
    // against the same addresses.
    const std::vector<FTK_NON_ATOM_OTERM>& ce1_oterms = cells[ce1].oterms;
    EXPECT_EQ(map[b0], FTK_NON_ATOM_OTERM_SOURCE(ce1, &ce1_oterms[0]));
    EXPECT_EQ(map[d1], FTK_NON_ATOM_OTERM_SOURCE(ce1, &ce1_oterms[0]));
    EXPECT_EQ(map[d0], FTK_NON_ATOM_OTERM_SOURCE(ce1, &ce1_oterms[1]));

    // The output map must be empty on entry; it still holds the three entries from the last call.
    FTK_EXPECT_INTERNAL_ERROR(ftk_build_atom_iterm_to_non_atom_oterm_map(cells, &map),
                              "atom_iterm_to_non_atom_oterm_map->empty()");
    FTK_EXPECT_INTERNAL_ERROR(ftk_build_atom_iterm_to_non_atom_oterm_map(cells, nullptr),
                              "atom_iterm_to_non_atom_oterm_map != NULL");
    // An atom input has at most one non-atom driver.
    cells[ce0].oterms[0].dest_iterms.push_back(d0);
    map.clear();
    FTK_EXPECT_INTERNAL_ERROR(
        ftk_build_atom_iterm_to_non_atom_oterm_map(cells, &map),
        "atom_iterm_to_non_atom_oterm_map->find(dest_iterm) == atom_iterm_to_non_atom_oterm_map->end()");
    // A null destination terminal is rejected.
    cells[ce0].oterms[0].dest_iterms.back() = nullptr;
    map.clear();
    FTK_EXPECT_INTERNAL_ERROR(ftk_build_atom_iterm_to_non_atom_oterm_map(cells, &map), "dest_iterm != NULL");
    FTK_NON_ATOM_CELL_MAP null_cell;
    // operator[] inserts an entry keyed by a null cell, which the builder rejects.
    null_cell[nullptr];
    map.clear();
    FTK_EXPECT_INTERNAL_ERROR(ftk_build_atom_iterm_to_non_atom_oterm_map(null_cell, &map), "src_cell != NULL");
}

TEST(FtkModuleClustering, ClusterListsAndTheirChecks) {
    CLUSTERING_FIXTURE f;
    FPP_CELL* a = f.cell("a");
    FPP_CELL* b = f.cell("b");
    FTK_CLUSTER_VECTOR clusters;
    FTK_CELL_CLUSTER_MAP map;
    // Both ends under one top-level cell: it is listed once.
    ftk_add_cells_to_clusters(&clusters, &map, a, a);
    // a is already mapped, so no new cluster is added for it; b adds {b}, giving {a}, {b}.
    ftk_add_single_cell_cluster(&clusters, &map, a);
    ftk_add_single_cell_cluster(&clusters, &map, b);
    ASSERT_EQ(clusters, (FTK_CLUSTER_VECTOR{{a}, {b}}));
    // Both mapped: the destination's cluster moves into the source's and stays empty.
    ftk_add_cells_to_clusters(&clusters, &map, b, a);
    EXPECT_EQ(clusters, (FTK_CLUSTER_VECTOR{{}, {b, a}}));
    // a now maps to index 1, the cluster it moved into.
    EXPECT_EQ(map[a->id()], 1u);
    // Both cells already share a cluster, so nothing changes.
    ftk_add_cells_to_clusters(&clusters, &map, a, b);
    EXPECT_EQ(clusters, (FTK_CLUSTER_VECTOR{{}, {b, a}}));

    FTK_EXPECT_INTERNAL_ERROR(ftk_add_cells_to_clusters(nullptr, &map, a, b), "clusters != NULL");
    FTK_EXPECT_INTERNAL_ERROR(ftk_add_cells_to_clusters(&clusters, &map, a, nullptr), "cell2 != NULL");
    FTK_EXPECT_INTERNAL_ERROR(ftk_add_single_cell_cluster(&clusters, nullptr, a), "cell_cluster_map != NULL");
    // a is an SRC cell, so passing it as the destination fails the type check.
    FTK_EXPECT_INTERNAL_ERROR(f.module()->cluster_pair(a, DB_OPORT_BUFFER_OUT, 0, a, DB_IPORT_DATAIN, 0, ftk_test_symbol("K"),
                                                       src_to_dst(DB_IPORT_DATAIN), &clusters, &map),
                              "dest_cell->type() == conn_info.dest_type()");

    // Destroyed early so cluster_cells hits its singleton check; an empty rule list still makes
    // that check.
    FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    FTK_EXPECT_INTERNAL_ERROR(f.module()->cluster_cells({ftk_test_symbol("K"), {}}), "peri_util != NULL");
}
