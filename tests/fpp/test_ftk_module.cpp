/*
 * Exercises FTK_MODULE against small test devices and designs built by FTK_TEST_MODULE_FIXTURE.
 * The tests cover several areas: the pointers the constructor caches for each supported family,
 * and the internal errors it raises when the environment, device or family is missing or wrong.
 * They also cover the default virtual slots of a bare FTK_MODULE and the location trees and atom
 * cells that FTK_TEST_MODULE builds from an FTK_TEST_MODULE_DESC. The remaining tests check the
 * static atom, port, global-id, bank and printf helpers. Tests that inspect cells or locations
 * call refresh() first; fixtures given an empty description only query the device and atoms.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <memory>
#include <ostream>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/wys_info.h"
#include "host/design/design_builder.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_module.h"

namespace {

// pad -> ibuf -> two registers; a named cluster holds the ibuf's cell.
DESIGN* io_design(DEV_FAMILY_ENUM family) {
    // The ibuf's output fans out to both registers, so its BUFFER_OUT port has two destinations,
    // in connection order reg_a then reg_b.
    DESIGN_BUILDER b("module", family);
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "din");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "din~input");
    CDB_ATOM_NODE* reg_a = b.add_atom(CDB_ATOM_BASIC_FF, "reg_a");
    CDB_ATOM_NODE* reg_b = b.add_atom(CDB_ATOM_BASIC_FF, "reg_b");
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, reg_a, DB_IPORT_DATAIN);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, reg_b, DB_IPORT_DATAIN);
    return b.take();
}

// The input buffer element has two type names, so tests can see an element map to more than one
// symbol. The cluster cell has no atom and no parent, while the pad and ibuf cells are atom-backed
// and parented to it. The IO tree asks for two IO locations, which
// TestModuleBuildsLocationTreesAndCells counts.
FTK_TEST_MODULE_DESC io_desc() {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_IO, {"IO"}},
                     {DEV_ELEMENT_IO_PAD, {"PAD"}},
                     {DEV_ELEMENT_IO_INPUT_BUFFER, {"IBUF", "BUFFER"}},
                     {DEV_ELEMENT_IO_OUTPUT_BUFFER, {"OBUF"}}};
    desc.atom_types = {{CDB_ATOM_BASIC_IO_PAD, "PAD"}, {CDB_ATOM_BASIC_IO_IBUF, "IBUF"}};
    desc.trees = {{DEV_ELEMENT_IO, true, false, 2}};
    desc.cells = {{"IO_CLUSTER_0", "IO_CLUSTER", false, ""},
                  {"din", "PAD", true, "IO_CLUSTER_0"},
                  {"din~input", "IBUF", true, "IO_CLUSTER_0"}};
    return desc;
}

}  // namespace

// Pairs a family with the value expected in m_is_dralen_or_mirtel for it.
struct FAMILY_CASE {
    DEV_FAMILY_ENUM family;
    bool is_dralen_or_mirtel;
};

// Lets gtest print a parameter as the family's integer value instead of raw bytes.
void PrintTo(const FAMILY_CASE& c, std::ostream* out) { *out << static_cast<int>(c.family); }

class FtkModuleFamily : public ::testing::TestWithParam<FAMILY_CASE> {};

// Each cached pointer is compared with what the host accessors return at that moment, so the
// module must hold the same objects rather than its own. The derived ones chain device, then die
// info, then place, route and hierarchy info.
TEST_P(FtkModuleFamily, ConstructorCachesTheHostDatabases) {
    FTK_TEST_MODULE_FIXTURE fixture(GetParam().family, {});
    FTK_TEST_MODULE* module = fixture.module();
    EXPECT_EQ(module->m_env, FITCC_ENV::s_env);
    EXPECT_EQ(module->m_fpp_env, fixture.fpp_env());
    EXPECT_EQ(module->m_dev_device, DMGR_UTILITY::get_current_device());
    EXPECT_EQ(module->m_die_info, module->m_dev_device->get_die_info()->get_dygr_die_info());
    EXPECT_EQ(module->m_place_info, module->m_die_info->get_place_info());
    EXPECT_EQ(module->m_route_info, module->m_die_info->get_route_info());
    EXPECT_EQ(module->m_block_hierarchy_info, module->m_place_info->get_hierarchy_info());
    EXPECT_EQ(module->m_chip_entry, fixture.env()->get_chip_db_entry());
    EXPECT_EQ(module->m_fitcc_design, fixture.env()->get_design());
    EXPECT_NE(module->m_fitcc_msgr, nullptr);
    EXPECT_NE(module->m_cut_atom_io, nullptr);
    // The catalogue's parts have translators.
    EXPECT_NE(module->m_loc_translator, nullptr);
    EXPECT_EQ(module->m_family_enum, GetParam().family);
    EXPECT_EQ(module->m_is_dralen_or_mirtel, GetParam().is_dralen_or_mirtel);
    EXPECT_FALSE(module->m_debug);
    EXPECT_EQ(FTK_MODULE::get_family_code(), static_cast<int>(GetParam().family));
}

// The name generator turns each case into "family" followed by the enum's integer, so each
// instance gets a distinct, stable test name.
INSTANTIATE_TEST_SUITE_P(Families, FtkModuleFamily,
                         ::testing::Values(FAMILY_CASE{DEV_FAMILY_TORVIK, false}, FAMILY_CASE{DEV_FAMILY_DRALEN, true},
                                           FAMILY_CASE{DEV_FAMILY_MIRTEL, true}),
                         [](const ::testing::TestParamInfo<FAMILY_CASE>& info) {
                             return "family" + std::to_string(static_cast<int>(info.param.family));
                         });

// Before setup() there is no environment, so construction fails on the first check.
TEST(FtkModule, ConstructorNeedsAnEnvironmentAndADevice) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE module, "m_env != NULL");

    // With setup done the environment exists, so clearing the current device moves the failure to
    // the device check.
    compile.setup();
    DMGR_UTILITY::set_current_device(nullptr);
    // The collector made before the failure must not be left behind.
    const uint64_t objects_before = MEM_MANAGER::get_default_segment().live_objects("FTK");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE module, "m_dev_device != NULL");
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("FTK"), objects_before);
    // Restores the compile's device so whatever runs next sees a current device again.
    DMGR_UTILITY::set_current_device(compile.device());
}

namespace {

// The LAB block is created first, because it is the inner argument, and its handle is passed as
// the last argument when the LAB_CELL block is added. Family and part come from the caller so
// tests can build a generic part or one of an unsupported family.
DEV_DEVICE* one_lab_device(DEV_FAMILY_ENUM family, DEV_PART_ENUM part_enum) {
    CATALOGUE_PART part;
    part.family = family;
    part.part = part_enum;
    part.name = "one_lab";
    part.nx = 2;
    part.ny = 2;
    CATALOGUE_BUILDER builder(part);
    builder.add_block(builder.add_phys_impl(DEV_ELEMENT_LAB_CELL, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0,
                      builder.add_block(builder.add_phys_impl(DEV_ELEMENT_LAB, DEV_PHYS_IMPL_LAB, {}), 1, 1, 0));
    return builder.finish();
}

}  // namespace

// The fixture gets this hand-built device and no design; unlike the catalogue parts in the family
// suite, a generic part yields a null translator.
TEST(FtkModule, GenericPartHasNoTranslator) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, {}, one_lab_device(DEV_FAMILY_TORVIK, DEV_PART_GENERIC), nullptr);
    EXPECT_EQ(fixture.module()->m_loc_translator, nullptr);
}

// The family value is one outside the three used by the parameterised suite. The fixture is given
// a final false, and the standalone FTK_MODULE built afterwards is what must hit the family check.
TEST(FtkModule, OnlyTheThreeFamiliesAreSupported) {
    const DEV_FAMILY_ENUM other = static_cast<DEV_FAMILY_ENUM>(20);
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, {}, one_lab_device(other, DEV_PART_GENERIC), nullptr, false);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE module, "Unsupported family");
}

// Checks the defaults of a bare FTK_MODULE. Location descriptions quote the location's name, a
// null location raises an error, and lock_placed_cells reports success even for null. The
// element-to-symbol slots give FPP_NULL or leave the output vector untouched, while the symbol
// slots a subclass must supply raise "Missing ..." internal errors.
TEST(FtkModule, AppendedSlotDefaults) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, io_desc(), io_design(DEV_FAMILY_TORVIK));
    ASSERT_TRUE(fixture.refresh());
    // A module that overrides nothing.
    FTK_MODULE base;
    FPP_LOCATION* location = fixture.device()->locations().front();
    EXPECT_EQ(base.user_location_description(location), "device location \"" + location->name() + "\"");
    FTK_EXPECT_INTERNAL_ERROR(base.user_location_description(nullptr), "location");
    EXPECT_TRUE(base.lock_placed_cells(nullptr));
    EXPECT_EQ(base.dev_element_enum_to_symbol(DEV_ELEMENT_IO), FPP_NULL);
    std::vector<FPP_SYMBOL> types{ftk_test_symbol("KEEP")};
    base.get_cell_type_symbols_from_dev_element(DEV_ELEMENT_IO, types);
    // The base slot adds nothing, so only the pre-existing KEEP entry remains.
    EXPECT_EQ(types.size(), 1u);
    CDB_ATOM_NODE* pad = fixture.module()->atom("din");
    FTK_EXPECT_INTERNAL_ERROR(base.get_atom_symbol(pad), "Missing get_atom_symbol virtual function");
    FTK_EXPECT_INTERNAL_ERROR(base.iport_enum_to_symbol(FPP_NULL, DB_IPORT_DATAIN, 0),
                              "Missing iport_enum_to_symbol virtual function");
    FTK_EXPECT_INTERNAL_ERROR(base.oport_enum_to_symbol(FPP_NULL, DB_OPORT_Q, 0),
                              "Missing oport_enum_to_symbol virtual function");
    FTK_NON_ATOM_CELL_MAP non_atom_cells;
    base.get_non_atom_cells(&non_atom_cells);
    EXPECT_TRUE(non_atom_cells.empty());
    FPP_CELL* cluster = fixture.module()->cell("IO_CLUSTER_0");
    // The default description is the type name, a space, then the cell name.
    EXPECT_EQ(base.user_cell_description(cluster), "IO_CLUSTER IO_CLUSTER_0");
    // The cluster has the pad and ibuf cells as children, so the base clone refuses it as
    // recursive.
    FTK_EXPECT_INTERNAL_ERROR(base.clone_cell(cluster), "Recursive cloning is not supported");
    // The refined slot of the test module: every type symbol of the element.
    types.clear();
    fixture.module()->get_cell_type_symbols_from_dev_element(DEV_ELEMENT_IO_INPUT_BUFFER, types);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].name(), "BUFFER");
}

namespace {

// Rewrites the type part of a cell's description.
class FTK_DESCRIBING_MODULE : public FTK_MODULE {
public:
    // Replaces the text and returns true. user_cell_description then puts this text where the
    // plain type name would go, followed by a space and the cell name.
    bool user_type_description(FPP_SYMBOL type, std::string& text) override {
        text = "an " + type.name() + " cluster";
        return true;
    }
};

}  // namespace

TEST(FtkModule, UserCellDescriptionAsksTheTypeDescription) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, io_desc(), io_design(DEV_FAMILY_TORVIK));
    ASSERT_TRUE(fixture.refresh());
    FTK_DESCRIBING_MODULE module;
    EXPECT_EQ(module.user_cell_description(fixture.module()->cell("IO_CLUSTER_0")),
              "an IO_CLUSTER cluster IO_CLUSTER_0");
}

// IO locations come back in element-index order, so the i-th location's gid equals the place
// info's global id for IO index i.
TEST(FtkModule, TestModuleBuildsLocationTreesAndCells) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, io_desc(), io_design(DEV_FAMILY_TORVIK));
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const std::vector<FPP_LOCATION*> ios = fixture.device()->locations(ftk_test_symbol("IO"));
    ASSERT_EQ(ios.size(), 2u);
    for (int index = 0; index < 2; ++index) {
        FPP_LOCATION* io = ios[static_cast<size_t>(index)];
        const DEV_GLOBAL_ID io_gid = module->m_place_info->get_global_id(DEV_ELEMENT_IO, index);
        // Only the IO locations are checked here; the IO parent itself is not shareable.
        EXPECT_EQ(FTK_MODULE::get_gid_from_fpp_location(io), io_gid);
        EXPECT_FALSE(io->is_shareable());
        // The paths are not modelled, so the pad and the two buffers remain, in
        // sibling order, shareable as their tree asked.
        ASSERT_EQ(io->children().size(), 3u);
        EXPECT_EQ(ftk_test_type_names(io->children()[0]), std::vector<std::string>{"PAD"});
        EXPECT_EQ(ftk_test_type_names(io->children()[1]), (std::vector<std::string>{"IBUF", "BUFFER"}));
        EXPECT_EQ(ftk_test_type_names(io->children()[2]), std::vector<std::string>{"OBUF"});
        for (FPP_LOCATION* child : io->children()) EXPECT_TRUE(child->is_shareable());
    }

    CDB_ATOM_NODE* ibuf = module->atom("din~input");
    FPP_CELL* ibuf_cell = module->cell("din~input");
    ASSERT_NE(ibuf_cell, nullptr);
    // An atom-backed cell's payload is the atom id, and get_atom_from_fpp_cell maps it back. The
    // atomless cluster carries FPP_UNUSED_CELL_PAYLOAD and maps to null, while a null cell raises
    // an error.
    EXPECT_EQ(ibuf_cell->payload(), static_cast<int64_t>(ibuf->get_id()));
    EXPECT_EQ(FTK_MODULE::get_atom_from_fpp_cell(ibuf_cell), ibuf);
    EXPECT_EQ(module->user_cell_description(ibuf_cell), "IBUF din~input");
    FPP_CELL* cluster = module->cell("IO_CLUSTER_0");
    EXPECT_EQ(cluster->payload(), FPP_UNUSED_CELL_PAYLOAD);
    EXPECT_EQ(FTK_MODULE::get_atom_from_fpp_cell(cluster), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::get_atom_from_fpp_cell(nullptr), "fpp_cell");

    // get_io_cluster returns the cluster that parents the atom's cell. reg_a has no cell in the
    // description, so it gets null.
    EXPECT_EQ(module->get_io_cluster(ibuf), cluster);
    EXPECT_EQ(module->get_io_cluster(module->atom("reg_a")), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(module->get_io_cluster(nullptr), "atom != NULL");
}

// din already got a cell from the description, so a second create_cell for it must fail. Debug
// lines are cleared first so exactly the three lines from this failure are counted: the error, a
// heading and a dump of the existing cell.
TEST(FtkModule, SecondCellForAnAtomIsAClusteringError) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, io_desc(), io_design(DEV_FAMILY_TORVIK));
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    CDB_ATOM_NODE* pad = module->atom("din");
    fixture.capture().clear_debug_lines();
    FTK_EXPECT_INTERNAL_ERROR(module->create_cell(ftk_test_symbol("PAD"), pad),
                              "FPP_CELL clustering error - Trying to cluster atom into more than one cell");
    const std::vector<std::string> lines = fixture.capture().debug_texts("FTK");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Error: Can't create a cell for atom " + std::to_string(pad->get_id()) +
                            " because it already has a cell");
    EXPECT_EQ(lines[1], "Printing exsting cell:");
    EXPECT_NE(lines[2].find("din"), std::string::npos);
    // A null atom is rejected by its own check, before any duplicate test.
    FTK_EXPECT_INTERNAL_ERROR(module->create_cell(ftk_test_symbol("PAD"), static_cast<CDB_ATOM_NODE*>(nullptr)),
                              "atom");
}

// Runs on DRALEN without refresh(), since only atoms and their terminals are queried.
TEST(FtkModule, AtomQueries) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, io_desc(), io_design(DEV_FAMILY_DRALEN));
    FTK_TEST_MODULE* module = fixture.module();
    CDB_ATOM_NODE* pad = module->atom("din");
    CDB_ATOM_NODE* ibuf = module->atom("din~input");
    CDB_ATOM_NODE* reg_a = module->atom("reg_a");
    CDB_ATOM_NODE* reg_b = module->atom("reg_b");
    const int ibuf_id = static_cast<int>(ibuf->get_id());

    // A negative id that is not a real atom gives null rather than an error, while get_atom_name
    // and atom_to_string reject -1 with an internal error.
    EXPECT_EQ(FTK_MODULE::atom_node_from_id(-5), nullptr);
    EXPECT_EQ(FTK_MODULE::atom_node_from_id(ibuf_id), ibuf);
    EXPECT_EQ(FTK_MODULE::get_atom_name(ibuf_id), "din~input");
    EXPECT_EQ(FTK_MODULE::get_atom_name(ibuf), "din~input");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::get_atom_name(-1), "atom_id != FTK_ILLEGAL_ATOM_ID");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::get_atom_name(static_cast<CDB_ATOM_NODE*>(nullptr)), "atom != NULL");
    const std::string type_name = WYS_INFO::get_wysiwyg_string_name(ibuf->get_wysiwyg_type(), DEV_FAMILY_DRALEN);
    // The text is the id and the family's wysiwyg type name in brackets, and the id overload
    // produces the same string as the node overload.
    EXPECT_EQ(FTK_MODULE::atom_to_string(ibuf), "[" + std::to_string(ibuf_id) + " " + type_name + "]");
    EXPECT_EQ(FTK_MODULE::atom_to_string(ibuf_id), FTK_MODULE::atom_to_string(ibuf));
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::atom_to_string(-1), "atom_id != FTK_ILLEGAL_ATOM_ID");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::atom_to_string(static_cast<CDB_ATOM_NODE*>(nullptr)), "atom != 0");

    // The IBUF's input terminal prints as "I" and its output as "O"; null terminals of either kind
    // raise an error.
    EXPECT_EQ(FTK_MODULE::get_port_str(ibuf->get_input_term_by_type(DB_IPORT_IBUF_IN)), "I");
    EXPECT_EQ(FTK_MODULE::get_port_str(ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT)), "O");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::get_port_str(static_cast<CDB_ATOM_ITERM*>(nullptr)), "iterm != 0");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::get_port_str(static_cast<CDB_ATOM_OTERM*>(nullptr)), "oterm != 0");

    // The pad drives the IBUF's input, while the pad's own PAD_IN is unconnected and gives null.
    EXPECT_EQ(FTK_MODULE::get_db_iport_source(ibuf, DB_IPORT_IBUF_IN), pad);
    EXPECT_EQ(FTK_MODULE::get_db_iport_source(pad, DB_IPORT_PAD_IN), nullptr);
    // Destinations are appended after the existing pad entry, in connection order.
    std::list<CDB_ATOM_NODE*> dests{pad};
    FTK_MODULE::get_db_oport_dests(dests, ibuf, DB_OPORT_BUFFER_OUT, 0);
    EXPECT_EQ(dests, (std::list<CDB_ATOM_NODE*>{pad, reg_a, reg_b}));
}

// The format is "|gid  ELEMENT  SECOND  'name'|" with two spaces between fields. SECOND is LAB for
// the LAB and DEFAULT for the IO, and it is empty for the wire, giving four spaces there. The
// illegal id prints fixed "? ? ?" placeholders.
TEST(FtkModule, GidText) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, {});
    FTK_TEST_MODULE* module = fixture.module();
    EXPECT_EQ(FTK_MODULE::gid_to_string(DEV_ILLEGAL_GLOBAL_ID), "|DEV_ILLEGAL_GLOBAL_ID ? ? ?|");
    const DEV_GLOBAL_ID lab = module->m_place_info->get_global_id(DEV_ELEMENT_LAB, 0);
    EXPECT_EQ(FTK_MODULE::gid_to_string(lab),
              "|" + std::to_string(lab) + "  LAB  LAB  '" + module->m_die_info->get_name(lab) + "'|");
    const DEV_GLOBAL_ID io = module->m_place_info->get_global_id(DEV_ELEMENT_IO, 0);
    EXPECT_EQ(FTK_MODULE::gid_to_string(io),
              "|" + std::to_string(io) + "  IO  DEFAULT  '" + module->m_die_info->get_name(io) + "'|");
    const DEV_GLOBAL_ID wire = module->m_route_info->get_global_id(DEV_ELEMENT_CORE_H_WIRE, 0);
    EXPECT_EQ(FTK_MODULE::gid_to_string(wire),
              "|" + std::to_string(wire) + "  CORE_H_WIRE    '" + module->m_die_info->get_name(wire) + "'|");
}

// B1 and B2 map to ids 0 and 1. The lookup is case sensitive, so "b1" fails the ILLEGAL_BANK_ID
// check, and the macro hands back the captured error.
TEST(FtkModule, IoBankIdsComeFromTheFirstDevice) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, {});
    FTK_TEST_MODULE* module = fixture.module();
    EXPECT_EQ(module->get_io_bank_id_from_name("B1"), 0);
    EXPECT_EQ(module->get_io_bank_id_from_name("B2"), 1);
    std::optional<HOST_INTERNAL_ERROR> error =
        FTK_EXPECT_INTERNAL_ERROR(module->get_io_bank_id_from_name("b1"), "bank_id != ILLEGAL_BANK_ID");
    EXPECT_TRUE(error.has_value());
}

// get_user_string overwrites the text and returns true either way. When the device has no user
// string for an element, it falls back to that element's debug name.
TEST(FtkModule, UserStringsAndPrintf) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, {});
    FTK_TEST_MODULE* module = fixture.module();
    std::string text = "unchanged";
    EXPECT_TRUE(module->get_user_string(DEV_ELEMENT_IO_PAD, text));
    EXPECT_EQ(text, "I/O pad");
    // An element the device does not describe gets its debug name.
    EXPECT_TRUE(module->get_user_string(DEV_ELEMENT_DQS_LOGIC_BLOCK, text));
    EXPECT_EQ(text, "DQS_LOGIC_BLOCK");

    // A null file writes nothing and returns 0. Otherwise the return is the number of characters
    // written: "x=42" is 4.
    EXPECT_EQ(FTK_MODULE::my_fprintf(nullptr, "%d", 7), 0);
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FTK_MODULE::my_fprintf(file, "%s=%d", "x", 42), 4);
    fclose(file);
}
