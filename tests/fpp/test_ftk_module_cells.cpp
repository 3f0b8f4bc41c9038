/*
 * Tests the cell-level helpers of FTK_MODULE: cell payloads, clone_cell, duplicate_atoms, link
 * creation and lookup, hierarchy walks, and the sub-messages for an unsatisfiable link. Each test
 * builds a CELLS_FIXTURE, which refreshes a test module from cells_desc and creates the
 * FTK_PERIPHERY_PLACEMENT_UTIL singleton. Clone and duplicate only work after the test calls
 * setup_atom_mod_util on that utility. Teardown destroys the atom-mod util and then the singleton.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_module.h"

namespace {

// din -> din~input -> reg_a, reg_b.
DESIGN* cells_design() {
    DESIGN_BUILDER b("cells", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "din");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "din~input");
    CDB_ATOM_NODE* reg_a = b.add_atom(CDB_ATOM_BASIC_FF, "reg_a");
    CDB_ATOM_NODE* reg_b = b.add_atom(CDB_ATOM_BASIC_FF, "reg_b");
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, reg_a, DB_IPORT_DATAIN);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, reg_b, DB_IPORT_DATAIN);
    return b.take();
}

// The input buffer's cell has two drivers and one load; "grp" holds the two register
// cells, the later atom first.
FTK_TEST_MODULE_DESC cells_desc() {
    // In the description, din feeds the IBUF and the IBUF feeds reg_a; reg_b has no link. aux and
    // stray carry no atom, and stray is an atomless child of grp alongside the two registers. The
    // clone test adds a second driver to the IBUF itself.
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_IO, {"IO"}},
                     {DEV_ELEMENT_IO_PAD, {"PAD"}},
                     {DEV_ELEMENT_IO_INPUT_BUFFER, {"IBUF"}},
                     {DEV_ELEMENT_IO_OUTPUT_BUFFER, {"OBUF"}}};
    desc.atom_types = {{CDB_ATOM_BASIC_IO_PAD, "PAD"}, {CDB_ATOM_BASIC_IO_IBUF, "IBUF"}};
    desc.trees = {{DEV_ELEMENT_IO, true, false, 2}};
    desc.cells = {{"din", "PAD", true, ""},      {"din~input", "IBUF", true, ""}, {"aux", "AUX", false, ""},
                  {"grp", "GRP", false, ""},     {"reg_b", "REG", true, "grp"},   {"reg_a", "REG", true, "grp"},
                  {"stray", "AUX", false, "grp"}};
    desc.links = {{"din", "OUT", "din~input", "IN"}, {"din~input", "OUT", "reg_a", "D"}};
    return desc;
}

// The module is refreshed before the singleton exists. On teardown the atom-mod util goes first,
// because util points into the singleton and dangles once it is destroyed.
struct CELLS_FIXTURE {
    CELLS_FIXTURE() : fixture(DEV_FAMILY_TORVIK, cells_desc(), cells_design()) {
        EXPECT_TRUE(fixture.refresh());
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    }
    ~CELLS_FIXTURE() {
        util->destroy_atom_mod_util();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    FTK_TEST_MODULE* module() const { return fixture.module(); }
    FPP_CELL* cell(const char* name) const { return module()->cell(name); }
    FPP_SYMBOL sym(const char* text) const { return ftk_test_symbol(text); }
    // Scans every device location and every type symbol it carries, returning the first match or
    // null when none has the type.
    FPP_LOCATION* first_location_of_type(const char* type) const {
        for (FPP_LOCATION* location : fixture.device()->locations())
            for (FPP_SYMBOL t : location->types())
                if (t == sym(type)) return location;
        return nullptr;
    }

    FTK_TEST_MODULE_FIXTURE fixture;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = nullptr;
};

// Null entries become "<null>" so a whole vector can be compared as strings.
std::vector<std::string> names(const std::vector<FPP_CELL*>& cells) {
    std::vector<std::string> result;
    for (const FPP_CELL* cell : cells) result.push_back(cell ? cell->name() : "<null>");
    return result;
}

}  // namespace

// An atom-backed cell takes the atom's name and its id as payload; the atomless aux cell keeps the
// unused payload.
TEST(FtkModuleCells, CellOfAnAtomCarriesItsNameAndId) {
    CELLS_FIXTURE f;
    CDB_ATOM_NODE* reg_a = f.module()->atom("reg_a");
    FPP_CELL* cell = f.cell("reg_a");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->name(), "reg_a");
    EXPECT_EQ(cell->type(), f.sym("REG"));
    EXPECT_EQ(cell->payload(), static_cast<int64_t>(reg_a->get_id()));
    EXPECT_EQ(FTK_MODULE::get_atom_from_fpp_cell(cell), reg_a);
    EXPECT_EQ(f.cell("aux")->payload(), FPP_UNUSED_CELL_PAYLOAD);
}

// The extra aux-to-EN link gives the IBUF two incoming links besides its outgoing one to reg_a,
// three in all, and two requirements are added so their copying can be checked.
TEST(FtkModuleCells, CloneCopiesRequirementsAndIncomingLinksOnly) {
    CELLS_FIXTURE f;
    FPP_CELL* ibuf = f.cell("din~input");
    FPP_CELL* aux = f.cell("aux");
    const std::vector<FPP_SYMBOL> carried{f.sym("SOURCE_ROTATOR")};
    FPP_LINK::create(aux, f.sym("X"), ibuf, f.sym("EN"), carried);
    ibuf->add_requirement(FPP_REQUIREMENT(f.sym("BANK"), f.sym("B1"), 1, 0));
    ibuf->add_requirement(FPP_REQUIREMENT(f.sym("SIDE"), f.sym("LEFT"), 1, 0));
    const size_t atoms_before = f.fixture.env()->get_design()->get_atom_netlist()->get_node_count();

    // Without this the clone is refused, as CloneRefusals shows.
    f.util->setup_atom_mod_util();
    FPP_CELL* clone = f.module()->clone_cell(ibuf);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, ibuf);

    CDB_ATOM_NODE* copy = FTK_MODULE::get_atom_from_fpp_cell(clone);
    CDB_ATOM_NODE* original = f.module()->atom("din~input");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->get_wysiwyg_type(), original->get_wysiwyg_type());
    // Cloning copies the atom, adding exactly one node of the same wysiwyg type to the netlist.
    // The clone is named after the new atom, keeps the type, and starts with no parent and no
    // location.
    EXPECT_EQ(f.fixture.env()->get_design()->get_atom_netlist()->get_node_count(), atoms_before + 1);
    EXPECT_EQ(clone->name(), FTK_MODULE::get_atom_name(copy));
    EXPECT_EQ(clone->type(), ibuf->type());
    EXPECT_EQ(clone->parent(), nullptr);
    EXPECT_EQ(clone->location(), nullptr);

    ASSERT_EQ(clone->requirements().size(), 2u);
    EXPECT_EQ(clone->requirements()[0].name(), f.sym("BANK"));
    EXPECT_EQ(clone->requirements()[1].value(), f.sym("LEFT"));

    // Both drivers, in the original's order, with their ports and carried symbols.
    ASSERT_EQ(clone->links().size(), 2u);
    const FPP_LINK* first = clone->links()[0];
    const FPP_LINK* second = clone->links()[1];
    EXPECT_EQ(first->src(), f.cell("din"));
    EXPECT_EQ(first->src_port(), f.sym("OUT"));
    EXPECT_EQ(first->dst(), clone);
    EXPECT_EQ(first->dst_port(), f.sym("IN"));
    EXPECT_TRUE(first->symbols().empty());
    EXPECT_EQ(second->src(), aux);
    EXPECT_EQ(second->src_port(), f.sym("X"));
    EXPECT_EQ(second->dst_port(), f.sym("EN"));
    EXPECT_EQ(second->symbols(), carried);
    // The outgoing link to reg_a is not copied onto the clone.
    EXPECT_FALSE(FTK_MODULE::link_exists(clone, f.cell("reg_a"), FPP_NULL, FPP_NULL, true));
    // The original keeps all three of its links.
    EXPECT_EQ(ibuf->links().size(), 3u);
}

// Refusals in check order: a null cell, a cell with children, a cell without payload, and finally
// an atom-backed cell while the atom-mod util is not set up.
TEST(FtkModuleCells, CloneRefusals) {
    CELLS_FIXTURE f;
    FTK_EXPECT_INTERNAL_ERROR(f.module()->clone_cell(nullptr), "cell");
    FTK_EXPECT_INTERNAL_ERROR(f.module()->clone_cell(f.cell("grp")), "Recursive cloning is not supported");
    FTK_EXPECT_INTERNAL_ERROR(f.module()->clone_cell(f.cell("aux")),
                              "Cloning a cell with no payload is not supported");
    // The atom can only be copied while a periphery operation lends its utility.
    FTK_EXPECT_INTERNAL_ERROR(
        f.module()->clone_cell(f.cell("reg_a")),
        "FPP's AMM_ATOM_MOD_UTIL is only available during FPP operations (constraint propagation & placement)");
}

// The output vector must be empty on entry. With m_debug set, the call writes only a begin and an
// end marker, and here it appends one new atom for the one input.
TEST(FtkModuleCells, DuplicateAtomsNeedsAnEmptyOutputAndWritesDebugLines) {
    CELLS_FIXTURE f;
    f.util->setup_atom_mod_util();
    CDB_ATOM_NODE* reg_a = f.module()->atom("reg_a");
    std::vector<CDB_ATOM_NODE*> dups{reg_a};
    FTK_EXPECT_INTERNAL_ERROR(f.module()->duplicate_atoms({reg_a}, {}, false, dups), "dup_atom_vec.empty()");

    dups.clear();
    f.module()->m_debug = true;
    f.fixture.capture().clear_debug_lines();
    f.module()->duplicate_atoms({reg_a}, {}, false, dups);
    ASSERT_EQ(dups.size(), 1u);
    EXPECT_NE(dups[0], reg_a);
    EXPECT_EQ(f.fixture.capture().debug_texts("FTK"),
              (std::vector<std::string>{"~~~~BEGIN FTK_MODULE::duplicate_atoms()~~~~",
                                        "~~~~END FTK_MODULE::duplicate_atoms()~~~~"}));
}

// The second create_link_unless_exists sees the first link and adds nothing. With ports given and
// the last argument false, the ports must match. With null ports and true, only the src-to-dst
// direction counts, so the reverse query fails.
TEST(FtkModuleCells, LinksAndLinkedCells) {
    CELLS_FIXTURE f;
    FPP_CELL* din = f.cell("din");
    FPP_CELL* aux = f.cell("aux");
    const size_t links_before = f.fixture.design()->links().size();
    FTK_MODULE::create_link_unless_exists(aux, f.sym("X"), din, f.sym("OE"));
    FTK_MODULE::create_link_unless_exists(aux, f.sym("X"), din, f.sym("OE"));
    EXPECT_EQ(f.fixture.design()->links().size(), links_before + 1);
    EXPECT_TRUE(FTK_MODULE::link_exists(aux, din, f.sym("X"), f.sym("OE"), false));
    EXPECT_FALSE(FTK_MODULE::link_exists(aux, din, f.sym("X"), f.sym("IN"), false));
    EXPECT_TRUE(FTK_MODULE::link_exists(aux, din, FPP_NULL, FPP_NULL, true));
    EXPECT_FALSE(FTK_MODULE::link_exists(din, aux, FPP_NULL, FPP_NULL, true));

    // A second link on the same port gives the far cell again.
    FPP_LINK::create(aux, f.sym("Y"), din, f.sym("OE"), {});
    // Results are appended after the existing grp entry, one per link on the port, so the two aux
    // links yield aux twice. The lookup also works from the source side, and an unknown port
    // yields nothing.
    std::vector<FPP_CELL*> linked{f.cell("grp")};
    f.module()->get_linked_cells_through_port(din, f.sym("OE"), linked);
    EXPECT_EQ(names(linked), (std::vector<std::string>{"grp", "aux", "aux"}));
    linked.clear();
    f.module()->get_linked_cells_through_port(aux, f.sym("X"), linked);
    EXPECT_EQ(names(linked), (std::vector<std::string>{"din"}));
    linked.clear();
    f.module()->get_linked_cells_through_port(din, f.sym("NONE"), linked);
    EXPECT_TRUE(linked.empty());
    FTK_EXPECT_INTERNAL_ERROR(f.module()->get_linked_cells_through_port(nullptr, f.sym("X"), linked), "base_cell");
}

// The assertion makes the expected order reg_b, reg_a follow grp's children rather than atom ids.
TEST(FtkModuleCells, HierarchyWalksKeepChildOrder) {
    CELLS_FIXTURE f;
    FPP_CELL* grp = f.cell("grp");
    CDB_ATOM_NODE* reg_a = f.module()->atom("reg_a");
    CDB_ATOM_NODE* reg_b = f.module()->atom("reg_b");
    ASSERT_LT(reg_a->get_id(), reg_b->get_id());

    std::vector<int64_t> payloads{7};
    // Payloads are appended after the existing 7, and stray, whose payload is unused, adds
    // nothing. A leaf cell yields just its own payload.
    f.module()->get_all_payloads(grp, payloads);
    EXPECT_EQ(payloads,
              (std::vector<int64_t>{7, static_cast<int64_t>(reg_b->get_id()), static_cast<int64_t>(reg_a->get_id())}));
    payloads.clear();
    f.module()->get_all_payloads(f.cell("reg_a"), payloads);
    EXPECT_EQ(payloads, std::vector<int64_t>{static_cast<int64_t>(reg_a->get_id())});

    std::vector<CDB_ATOM_NODE*> atoms;
    f.module()->get_all_atoms_in_hierarchy(grp, atoms);
    EXPECT_EQ(atoms, (std::vector<CDB_ATOM_NODE*>{reg_b, reg_a}));
    atoms.clear();
    f.module()->get_all_atoms_in_hierarchy(f.cell("reg_a"), atoms);
    EXPECT_EQ(atoms, std::vector<CDB_ATOM_NODE*>{reg_a});
    FTK_EXPECT_INTERNAL_ERROR(f.module()->get_all_atoms_in_hierarchy(nullptr, atoms), "cell");

    // stray's top parent is grp, and grp, having no parent, is its own top.
    EXPECT_EQ(f.module()->get_top_parent(f.cell("stray")), grp);
    EXPECT_EQ(f.module()->get_top_parent(grp), grp);
}

// din is placed on a PAD location and the IBUF is the failing cell, so the message gets a 184040
// "was placed" line for din followed by a 184041 "could not be placed" line for the IBUF.
TEST(FtkModuleCells, UnroutableLinkNamesBothEnds) {
    CELLS_FIXTURE f;
    FPP_CELL* din = f.cell("din");
    FPP_CELL* ibuf = f.cell("din~input");
    FPP_LOCATION* pad_location = f.first_location_of_type("PAD");
    ASSERT_NE(pad_location, nullptr);
    ASSERT_TRUE(din->place(pad_location));
    FPP_LINK* link = din->links().front();
    ASSERT_EQ(link->dst(), ibuf);

    MSG_E msg;
    f.module()->add_unplaced_link_error_submsg(msg, link, ibuf);
    const MSG_RECORD record = msg.to_record();
    ASSERT_EQ(record.sub_messages.size(), 2u);
    EXPECT_EQ(record.sub_messages[0].number, 184040u);
    EXPECT_EQ(record.sub_messages[0].text, "PAD din was placed into device location \"" + pad_location->name() + "\"");
    EXPECT_EQ(record.sub_messages[0].identifier, "EFTK_CANNOT_SATISFY_LINK_SUBMESSAGE1");
    EXPECT_EQ(record.sub_messages[1].number, 184041u);
    EXPECT_EQ(record.sub_messages[1].text,
              "IBUF din~input could not be placed into any device location to satisfy its connectivity requirements");

    // A link without a source stands for the failing cell at that end.
    FPP_LINK* dangling = FPP_LINK::create(nullptr, FPP_NULL, din, f.sym("OE"), {});
    MSG_E other;
    f.module()->add_unplaced_link_error_submsg(other, dangling, ibuf);
    const MSG_RECORD other_record = other.to_record();
    ASSERT_EQ(other_record.sub_messages.size(), 2u);
    EXPECT_EQ(other_record.sub_messages[0].number, 184041u);
    EXPECT_EQ(other_record.sub_messages[1].number, 184040u);

    FTK_EXPECT_INTERNAL_ERROR(f.module()->add_unplaced_link_error_submsg(msg, nullptr, ibuf),
                              "fpp_link && failing_cell");
    FTK_EXPECT_INTERNAL_ERROR(f.module()->add_unplaced_link_error_submsg(msg, link, nullptr),
                              "fpp_link && failing_cell");
}
