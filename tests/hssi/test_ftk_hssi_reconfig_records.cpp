/*
 * Tests the records that the HSSI reconfiguration operation builds: SNMM cell groups made from the
 * cells an SNMM atom is linked to, RAM cells that hold a controller's channel-map RAM slices, and
 * controller groups that gather both and read the memory file. Each test builds a netlist in
 * FTK_TEST_HSSI_RECONFIG and then calls start(). Only after that does it call op(), atom() or id()
 * and drive the operation's methods directly. Controller groups pushed into the operation's own
 * vector are left to it, while groups and cells made outside it are deleted by the test. Failures
 * are checked in three ways: as a false return, as a user message read back through capture(), or
 * as an internal error matched by the text of its failed condition.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_msgr.h"
#include "tests/support/ftk_test_hssi_reconfig.h"

namespace {

// One row of the link table: the cells linked to the SNMM atom, and what create_snmm_cell_group
// should then build or report.
struct SNMM_LINK_CASE {
    const char* name;
    // Cells the SNMM atom "xcvr|snmm" is linked to, in link order.
    std::vector<std::string> links;
    // The expected return of create_snmm_cell_group; when false, the out pointer must stay null
    // and the remaining fields are not checked.
    bool accepted;
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE type;
    // Expected channel atoms of the group, in the order the group stores them; they are resolved
    // to ids through r.id().
    std::vector<std::string> channel_atoms;
    const char* refclk_atom;  // null: no reference-clock cell
    const char* cgb_atom;     // null: no CGB cell
    const char* internal_error;  // null: none
};

// The condition text of the internal error raised when an LC PLL is linked first and a regular
// channel cell follows it.
const char* const s_regular_condition = "snmm_cell_group_type == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR";
// The condition text of the internal error raised when none of the links gives the group a channel
// atom.
const char* const s_no_channel_condition = "(*snmm_cell_group)->get_channel_atom_id_vec_size() > 0";

// Lists accepted link orders first and rejected ones after. For example, RxTxAndCdr keeps only the
// RX and TX buffers as channels, yet still gets the a_ reference-clock mux and CGB cell. In
// contrast, two RX buffers, or a CDR PLL after an LC PLL, give false with no group, and an RX
// buffer after an LC PLL is an internal error.
const SNMM_LINK_CASE s_snmm_link_cases[] = {
    {"RxTxAndCdr", {"a_rx_buf", "a_tx_buf", "a_cdr_pll"}, true, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR,
     {"a_rx_buf", "a_tx_buf"}, "a_refclk_mux", "a_cgb", nullptr},
    {"LcPllAlone", {"lc_pll"}, true, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_LC_PLL, {"lc_pll"}, nullptr, nullptr, nullptr},
    {"CdrTxPll", {"t_cdr_pll"}, true, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL, {"t_cdr_pll"}, "t_refclk_mux",
     nullptr, nullptr},
    {"CdrInTxChannel", {"u_cdr_pll"}, true, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL, {"u_cdr_pll"},
     "u_refclk_mux", nullptr, nullptr},
    {"AttTx", {"tx_att"}, true, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_TX, {"tx_att"}, nullptr, nullptr, nullptr},
    {"AttRxTwice", {"rx_att", "rx_att2"}, true, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_RX, {"rx_att", "rx_att2"},
     nullptr, nullptr, nullptr},
    {"TwoRxBuffers", {"a_rx_buf", "b_rx_buf"}, false, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID, {}, nullptr, nullptr,
     nullptr},
    {"LcPllAfterRxBuffer", {"a_rx_buf", "lc_pll"}, false, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID, {}, nullptr,
     nullptr, nullptr},
    {"CdrTxPllAfterLcPll", {"lc_pll", "t_cdr_pll"}, false, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID, {}, nullptr,
     nullptr, nullptr},
    {"RxBufferAfterLcPll", {"lc_pll", "a_rx_buf"}, false, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID, {}, nullptr,
     nullptr, s_regular_condition},
    {"OnlyAtomlessOrUnlisted", {"a_rx_ch", "other"}, false, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID, {},
     nullptr, nullptr, s_no_channel_condition},
    {"NoLinks", {}, false, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID, {}, nullptr, nullptr, s_no_channel_condition},
};

// Every kind of cell an SNMM atom may serve, and a cell of an unlisted type.
void add_channel_cells(FTK_TEST_HSSI_RECONFIG& r) {
    // Creates cells by prefix; the cases refer to the results, such as a_rx_buf, a_tx_buf,
    // a_cdr_pll, a_refclk_mux and a_cgb.
    r.rx_channel("a_");
    r.tx_channel("a_");
    r.rx_channel("b_");
    r.cdr_tx_pll("t_");
    // Puts the u_ CDR PLL inside a TX channel cluster; CdrInTxChannel expects this to give the
    // same CDR_TX_PLL type as the plain t_ one.
    r.cluster("u_tx_ch", "HSSI_TX_CHANNEL_CLUSTER");
    r.cdr_tx_pll("u_", "u_tx_ch");
    r.channel_cell("lc_pll", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL");
    r.channel_cell("tx_att", CDB_ATOM_BASIC_HSSI_PMA_TX_ATT, "HSSI_PMA_TX_ATT");
    r.channel_cell("rx_att", CDB_ATOM_BASIC_HSSI_PMA_RX_ATT, "HSSI_PMA_RX_ATT");
    r.channel_cell("rx_att2", CDB_ATOM_BASIC_HSSI_PMA_RX_ATT, "HSSI_PMA_RX_ATT");
    // A deserializer cell of a type the group does not take; linking it alone with a_rx_ch gives
    // no channel, which is the internal error case.
    r.channel_cell("other", CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, "HSSI_PMA_RX_DESER");
}

// Runs the same construction checks for every row of s_snmm_link_cases.
class FtkHssiReconfigSnmmLinks : public ::testing::TestWithParam<SNMM_LINK_CASE> {};

TEST_P(FtkHssiReconfigSnmmLinks, DecidesTypeChannelsAndWordCells) {
    const SNMM_LINK_CASE& c = GetParam();
    FTK_TEST_HSSI_RECONFIG r;
    // The first SNMM node is not used after start(); the pointer passed to the operation is the
    // one looked up again below.
    CDB_ATOM_NODE* snmm = r.snmm("xcvr|snmm");
    add_channel_cells(r);
    // Links are added in table order, since the accepted type and channel order depend on it.
    for (const std::string& cell : c.links) r.link("xcvr|snmm", cell);
    FTK_HSSI_RECONFIG_OP* op = r.start();
    snmm = r.atom("xcvr|snmm");

    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = nullptr;
    if (c.internal_error != nullptr) {
        // Logical interface 6 is used for every case; the group is deleted in case the out pointer
        // was set before the error.
        FTK_EXPECT_INTERNAL_ERROR(op->create_snmm_cell_group(snmm, 6, &group), c.internal_error);
        delete group;
        return;
    }
    // 6 is the logical interface id, which the group must report back unchanged.
    const bool accepted = op->create_snmm_cell_group(snmm, 6, &group);
    ASSERT_EQ(accepted, c.accepted);
    if (!accepted) {
        EXPECT_EQ(group, nullptr);
        return;
    }
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->get_type(), c.type);
    EXPECT_EQ(group->get_snmm_atom_id(), snmm->get_id());
    EXPECT_EQ(group->get_logical_interface_id(), 6u);
    std::vector<unsigned> channels;
    // Collects the channel ids in stored order, so a swap of RX and TX would fail the compare.
    for (int i = 0; i < group->get_channel_atom_id_vec_size(); ++i) channels.push_back(group->get_channel_atom_id(i));
    std::vector<unsigned> expected;
    for (const std::string& name : c.channel_atoms) expected.push_back(r.id(name));
    EXPECT_EQ(channels, expected);
    // A reference-clock cell must exist exactly when the row names one, and it must hold just that
    // one atom and point back to this group.
    ASSERT_EQ(group->get_refclk_cell() != nullptr, c.refclk_atom != nullptr);
    if (c.refclk_atom) {
        EXPECT_EQ(group->get_refclk_cell()->get_atom_id_vec().size(), 1u);
        EXPECT_EQ(group->get_refclk_cell()->get_atom_id_vec().front(), r.id(c.refclk_atom));
        EXPECT_EQ(group->get_refclk_cell()->get_parent_snmm_cell_group(), group);
    }
    // The CGB cell follows the same rule, with its first atom compared against the named CGB cell.
    ASSERT_EQ(group->get_cgb_cell() != nullptr, c.cgb_atom != nullptr);
    if (c.cgb_atom) {
        EXPECT_EQ(group->get_cgb_cell()->get_atom_id_vec().front(), r.id(c.cgb_atom));
        EXPECT_EQ(group->get_cgb_cell()->get_parent_snmm_cell_group(), group);
    }
    EXPECT_EQ(group->get_location_cell()->get_parent_snmm_cell_group(), group);
    // Without a transceiver symbol table the channel types are taken by name.
    EXPECT_EQ(group->get_symbol(3), FPP_SYMBOL::lookup("HSSI_PMA_RX_BUF"));
    // The location cell's symbol slot 6 resolves to IO_PAD.
    EXPECT_EQ(group->get_location_cell()->get_symbol(6), FPP_SYMBOL::lookup("IO_PAD"));
    delete group;
}

// Names each instance by the row's name field, so a failing case reads as Links/…/RxTxAndCdr and
// so on.
INSTANTIATE_TEST_SUITE_P(Links, FtkHssiReconfigSnmmLinks, ::testing::ValuesIn(s_snmm_link_cases),
                         [](const ::testing::TestParamInfo<SNMM_LINK_CASE>& info) { return info.param.name; });

// Two channel-map RAMs: the same controller when the same slices name the same file.
TEST(FtkHssiReconfigRamCell, SameSlicesAndFileAreOneController) {
    // Three RAM slices name map.mif and one names other.mif; ids are read only after start().
    FTK_TEST_HSSI_RECONFIG r;
    r.ram(std::string(r.LIF) + "|ram0", "map.mif");
    r.ram(std::string(r.LIF) + "|ram1", "map.mif");
    r.ram(std::string(r.LIF) + "|ram2", "map.mif");
    r.ram(std::string(r.LIF) + "|ram3", "other.mif");
    r.start();
    const unsigned ram0 = r.id(std::string(r.LIF) + "|ram0");
    const unsigned ram1 = r.id(std::string(r.LIF) + "|ram1");
    const unsigned ram2 = r.id(std::string(r.LIF) + "|ram2");
    const unsigned ram3 = r.id(std::string(r.LIF) + "|ram3");
    // Builds a RAM cell by inserting the ids in the given order; the test owns and deletes each
    // one.
    auto cell_of = [](std::vector<unsigned> ids) {
        auto* cell = new FTK_HSSI_RECONFIG_RAM_CELL();
        for (unsigned id : ids) cell->insert_atom_id(id);
        return cell;
    };
    FTK_HSSI_RECONFIG_RAM_CELL* a = cell_of({ram0, ram1});
    FTK_HSSI_RECONFIG_RAM_CELL* b = cell_of({ram1, ram0});
    FTK_HSSI_RECONFIG_RAM_CELL* partial = cell_of({ram1, ram2});
    FTK_HSSI_RECONFIG_RAM_CELL* disjoint = cell_of({ram2});
    FTK_HSSI_RECONFIG_RAM_CELL* renamed = cell_of({ram0, ram1, ram3});
    FTK_HSSI_RECONFIG_RAM_CELL* same_atoms_other_file = cell_of({ram0, ram1});
    same_atoms_other_file->insert_atom_id(ram3);
    // Inserting the same two ids in reverse order still gives a size of 2.
    EXPECT_EQ(b->size(), 2);
    EXPECT_TRUE(a->atom_id_exists_in_set(ram1));
    // The file is the one the last slice names.
    EXPECT_EQ(std::string(renamed->get_mem_file()->get_file_name()), (r.folder() / "other.mif").string());
    // Equality ignores insertion order: {ram0, ram1} equals {ram1, ram0}, while a cell sharing no
    // slice, {ram2}, is simply unequal.
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *disjoint);
    // A partial overlap, where ram1 is shared and ram2 is not, is an internal error rather than
    // false. The same holds for an overlap whose extra slice names another file.
    FTK_EXPECT_INTERNAL_ERROR((void)(*a == *partial), "num_matches == 0");
    FTK_EXPECT_INTERNAL_ERROR((void)(*a == *renamed), "num_matches == 0");
    for (auto* cell : {a, b, partial, disjoint, renamed, same_atoms_other_file}) delete cell;
}

// Looks up which controller group in the operation's vector owns a RAM cell equal to a probe.
TEST(FtkHssiReconfigRamCell, ControllerLookupFindsTheEqualCell) {
    FTK_TEST_HSSI_RECONFIG r;
    r.ram(std::string(r.LIF) + "|ram0", "map.mif");
    r.ram(std::string(r.LIF) + "|ram1", "map.mif");
    FTK_HSSI_RECONFIG_OP* op = r.start();
    auto* first = new FTK_HSSI_RECONFIG_CONTROLLER_GROUP();
    first->set_ram_cell(new FTK_HSSI_RECONFIG_RAM_CELL());
    first->get_ram_cell()->insert_atom_id(r.id(std::string(r.LIF) + "|ram0"));
    auto* second = new FTK_HSSI_RECONFIG_CONTROLLER_GROUP();
    second->set_ram_cell(new FTK_HSSI_RECONFIG_RAM_CELL());
    second->get_ram_cell()->insert_atom_id(r.id(std::string(r.LIF) + "|ram1"));
    op->get_controller_group_vec()->push_back(first);
    op->get_controller_group_vec()->push_back(second);
    // Controller ids rise with construction order.
    EXPECT_GT(second->get_id(), first->get_id());

    FTK_HSSI_RECONFIG_RAM_CELL probe;
    probe.insert_atom_id(r.id(std::string(r.LIF) + "|ram1"));
    // A probe holding only ram1 matches the second group's RAM cell, not the first's.
    EXPECT_EQ(op->get_reconfig_controller_group_for_map_ram_cell(&probe), second);
    // A broken build that filed one RAM twice.
    auto* twin = new FTK_HSSI_RECONFIG_CONTROLLER_GROUP();
    twin->set_ram_cell(new FTK_HSSI_RECONFIG_RAM_CELL());
    twin->get_ram_cell()->insert_atom_id(r.id(std::string(r.LIF) + "|ram1"));
    op->get_controller_group_vec()->push_back(twin);
    // Once two groups hold equal RAM cells, the lookup raises an internal error instead of picking
    // one.
    FTK_EXPECT_INTERNAL_ERROR(op->get_reconfig_controller_group_for_map_ram_cell(&probe), "found_controller_group == 0");
}

// Interface 3 filed twice on one controller.
TEST(FtkHssiReconfigControllerGroup, SecondGroupOfAnInterfaceIsReportedNewFirst) {
    // Two SNMM atoms, each with its own RX channel, are given the same logical interface 3.
    FTK_TEST_HSSI_RECONFIG r;
    r.snmm("xcvr0|snmm");
    r.snmm("xcvr1|snmm");
    r.rx_channel("a_");
    r.rx_channel("b_");
    r.link("xcvr0|snmm", "a_rx_buf");
    r.link("xcvr1|snmm", "b_rx_buf");
    FTK_HSSI_RECONFIG_OP* op = r.start();
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* filed = nullptr;
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* twin = nullptr;
    ASSERT_TRUE(op->create_snmm_cell_group(r.atom("xcvr0|snmm"), 3, &filed));
    ASSERT_TRUE(op->create_snmm_cell_group(r.atom("xcvr1|snmm"), 3, &twin));
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP controller;
    // A successful add sets the group's parent controller.
    ASSERT_TRUE(controller.add_snmm_cell_group(filed, nullptr));
    EXPECT_EQ(filed->get_parent_controller_group(), &controller);

    // A rejected add with no messenger returns false and posts nothing.
    EXPECT_FALSE(controller.add_snmm_cell_group(twin, nullptr));
    EXPECT_TRUE(r.capture().records().empty());

    FITCC_MSGR msgr(r.fixture().env());
    // With a messenger the add still fails and leaves the twin without a parent, and the
    // controller keeps one group.
    EXPECT_FALSE(controller.add_snmm_cell_group(twin, &msgr));
    EXPECT_EQ(twin->get_parent_controller_group(), nullptr);
    EXPECT_EQ(controller.get_snmm_cell_groups().size(), 1u);
    // Messages reach the capture only after post(); error 184045 carries no atoms and has two
    // sub-messages of type 184046.
    msgr.post();
    const std::vector<MSG_RECORD> errors = r.capture().records_with_number(184045);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "Fitter found two XCVR PHY IP component blocks associated with the Transceiver Reconfiguration "
              "Controller interface id: 3");
    EXPECT_TRUE(errors[0].atom_ids.empty());
    ASSERT_EQ(errors[0].sub_messages.size(), 2u);
    EXPECT_EQ(errors[0].sub_messages[0].number, 184046u);
    // The rejected twin, xcvr1, is listed first and the already filed xcvr0 second.
    EXPECT_EQ(errors[0].sub_messages[0].text,
              "Sennet Memory Map block xcvr1|snmm (associated with channel block b_rx_buf) has Transceiver "
              "Reconfiguration Controller interface id: 3");
    EXPECT_EQ(errors[0].sub_messages[1].text,
              "Sennet Memory Map block xcvr0|snmm (associated with channel block a_rx_buf) has Transceiver "
              "Reconfiguration Controller interface id: 3");
    EXPECT_TRUE(r.capture().has_debug_line_containing("Found 2 channels with logical interface id (3)"));
    // The twin was never adopted, so the test deletes it; the filed group's ownership is not freed
    // here.
    delete twin;
}

// The words of a controller's memory file, read at build.
struct LOCATION_WORD_FIXTURE {
    // Builds one SNMM atom linked to a_rx_buf, plus one map RAM naming file. It writes the words
    // only when some are given, so an empty list leaves the file absent. Then it creates the group
    // for logical_interface and adds it to a controller that the operation owns.
    explicit LOCATION_WORD_FIXTURE(const std::vector<std::string>& words, unsigned logical_interface,
                                   const char* file = "map.mif") {
        r.snmm("xcvr|snmm");
        r.rx_channel("a_");
        r.link("xcvr|snmm", "a_rx_buf");
        r.ram(std::string(r.LIF) + "|ram0", file);
        if (!words.empty()) r.write_mem_file(file, words);
        op = r.start();
        controller = new FTK_HSSI_RECONFIG_CONTROLLER_GROUP();
        op->get_controller_group_vec()->push_back(controller);
        controller->set_ram_cell(new FTK_HSSI_RECONFIG_RAM_CELL());
        controller->get_ram_cell()->insert_atom_id(r.id(std::string(r.LIF) + "|ram0"));
        EXPECT_TRUE(op->create_snmm_cell_group(r.atom("xcvr|snmm"), static_cast<int>(logical_interface), &group));
        EXPECT_TRUE(controller->add_snmm_cell_group(group, nullptr));
    }

    FTK_TEST_HSSI_RECONFIG r;
    FTK_HSSI_RECONFIG_OP* op = nullptr;
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller = nullptr;
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = nullptr;
};

// Builds a 32-character bit string: 29 bits of interface id, most significant first, then 3 bits
// of channel. For example, word_of(7, 6) ends in "00111" followed by "110".
std::string word_of(unsigned interface_id, unsigned channel) {
    std::string word;
    for (int bit = 28; bit >= 0; --bit) word += (interface_id >> bit) & 1u ? '1' : '0';
    for (int bit = 2; bit >= 0; --bit) word += (channel >> bit) & 1u ? '1' : '0';
    return word;
}

TEST(FtkHssiReconfigMemWords, LocationWordGivesInterfaceAndChannel) {
    const std::string zero(32, '0');
    // Interface 1's block starts at word 4.
    LOCATION_WORD_FIXTURE f({zero, zero, zero, zero, word_of(0x12345, 5), zero, zero, zero}, 1);
    // Reads the file into 32-bit words, 8 of them; this must run before
    // get_physical_if_and_channel_ids.
    EXPECT_TRUE(f.controller->setup_mem_word_attributes(nullptr));
    EXPECT_EQ(f.controller->get_ram_cell()->get_word_size(), 32);
    EXPECT_EQ(f.controller->get_ram_cell()->get_mem_word_vec()->size(), 8u);
    f.controller->get_physical_if_and_channel_ids();
    EXPECT_EQ(f.group->get_physical_channel_id(), 5u);
    EXPECT_EQ(f.group->get_physical_interface_id(), 0x12345u);
    EXPECT_EQ(f.group->get_location_cell()->get_index_in_mem_word_vec(), 4);
    EXPECT_TRUE(f.r.capture().has_debug_line_containing(
        "FTK_HSSI_RECONFIG_OP: logical interface: 1, word: " + word_of(0x12345, 5)));

    unsigned interface_id = 99;
    unsigned channel = 99;
    // A word of 29 zeros plus "101" decodes to channel 5 and interface 0; the outputs start at 99
    // to show that both are written.
    extract_channel_info_from_mem_word(32, zero.substr(3) + "101", &interface_id, &channel);
    EXPECT_EQ(channel, 5u);
    EXPECT_EQ(interface_id, 0u);
    // The word must be exactly word_size characters long; a 3-character word with size 32 is an
    // internal error.
    FTK_EXPECT_INTERNAL_ERROR(extract_channel_info_from_mem_word(32, "101", &interface_id, &channel),
                              "word_size == word_str.size()");
}

TEST(FtkHssiReconfigMemWords, ShortFilePassingTheIdCheckKeepsZeroIds) {
    const std::string word = word_of(7, 6);
    // Five words with interface 2: the id check (2 < 5) passes, but no location word is read, so
    // both ids stay 0 and only a debug line is logged.
    LOCATION_WORD_FIXTURE f({word, word, word, word, word}, 2);
    EXPECT_TRUE(f.controller->setup_mem_word_attributes(nullptr));
    f.controller->get_physical_if_and_channel_ids();
    EXPECT_EQ(f.group->get_physical_interface_id(), 0u);
    EXPECT_EQ(f.group->get_physical_channel_id(), 0u);
    EXPECT_TRUE(f.r.capture().has_debug_line_containing(
        "FTK_HSSI_RECONFIG_OP: invalid mem_word vec size!! Expecting error later in flow!"));
}

TEST(FtkHssiReconfigMemWords, InterfaceBeyondTheWordCountIsAnInternalError) {
    // Two words with interface 2 fail the check 2 < 2, which is an internal error rather than a
    // debug line.
    LOCATION_WORD_FIXTURE f({word_of(1, 1), word_of(1, 1)}, 2);
    EXPECT_TRUE(f.controller->setup_mem_word_attributes(nullptr));
    FTK_EXPECT_INTERNAL_ERROR(f.controller->get_physical_if_and_channel_ids(),
                              "this->get_logical_interface_id() < mem_word_vec->size()");
}

// A file that went or broke before the words are read again is the user's error naming
// it and why, told once.
TEST(FtkHssiReconfigMemWords, AFileThatCannotBeReadAgainIsTheUsersError) {
    // One case has no file at all. In the other, the second character line holds a '2' where only
    // 0 and 1 may appear.
    const struct {
        std::vector<std::string> words;
        const char* file;
        const char* reason;
    } cases[] = {
        {{}, "missing.mif", "the file does not exist"},
        {{std::string(31, '0') + "2"}, "map.mif", "line 2 holds a character other than 0 and 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LOCATION_WORD_FIXTURE f(c.words, 0, c.file);
        // The second read also fails, yet error 184054 must appear just once; the case name and
        // reason go in its text, and no internal error is raised.
        EXPECT_FALSE(f.controller->setup_mem_word_attributes(nullptr));
        EXPECT_FALSE(f.controller->setup_mem_word_attributes(nullptr));
        const std::vector<MSG_RECORD> errors = f.r.capture().records_with_number(184054);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find(std::string(c.file) + "\" of the transceiver"), std::string::npos)
            << errors[0].text;
        EXPECT_NE(errors[0].text.find(std::string(" -- ") + c.reason), std::string::npos) << errors[0].text;
        EXPECT_TRUE(f.r.capture().internal_errors().empty());
        // The RAM cell keeps a fault flag once the file cannot be read.
        EXPECT_TRUE(f.controller->get_ram_cell()->has_mem_file_fault());
    }
}

// The reference-clock and CGB lists, and their switches read once per process.
void expect_cell_lists(bool refclk_on, bool cgb_on) {
    // xcvr0 gets the RX, TX and CDR cells and so a regular group; xcvr1 gets only the LC PLL.
    FTK_TEST_HSSI_RECONFIG r;
    r.snmm("xcvr0|snmm");
    r.snmm("xcvr1|snmm");
    r.rx_channel("a_");
    r.tx_channel("a_");
    r.channel_cell("lc_pll", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL");
    r.link("xcvr0|snmm", "a_rx_buf");
    r.link("xcvr0|snmm", "a_tx_buf");
    r.link("xcvr0|snmm", "a_cdr_pll");
    r.link("xcvr1|snmm", "lc_pll");
    FTK_HSSI_RECONFIG_OP* op = r.start({{"ftk_hssi_reconfig_enable_refclk_mapping", refclk_on ? "on" : "off"},
                                        {"ftk_hssi_reconfig_enable_cgb_mapping", cgb_on ? "on" : "off"}});
    auto* controller = new FTK_HSSI_RECONFIG_CONTROLLER_GROUP();
    op->get_controller_group_vec()->push_back(controller);
    for (int i = 0; i < 2; ++i) {
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = nullptr;
        // i = 0 gives xcvr0 interface 1 and i = 1 gives xcvr1 interface 0, both on one controller.
        ASSERT_TRUE(op->create_snmm_cell_group(r.atom(i ? "xcvr1|snmm" : "xcvr0|snmm"), 1 - i, &group));
        ASSERT_TRUE(controller->add_snmm_cell_group(group, nullptr));
    }
    op->setup_refclk_cell_vecs();
    op->setup_cgb_cell_vecs();
    // The checks expect the regular group, though added first, at position 1 of the controller's
    // list.
    const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* regular = controller->get_snmm_cell_groups().at(1);
    // Only the regular group has reference-clock and CGB cells, so each list holds one entry when
    // its switch is on and none when it is off.
    ASSERT_EQ(controller->get_refclk_cell_vec().size(), refclk_on ? 1u : 0u);
    if (refclk_on) {
        EXPECT_EQ(controller->get_refclk_cell_vec()[0], regular->get_refclk_cell());
    }
    ASSERT_EQ(controller->get_cgb_cell_vec().size(), cgb_on ? 1u : 0u);
    if (cgb_on) {
        EXPECT_EQ(controller->get_cgb_cell_vec()[0], regular->get_cgb_cell());
        // 4 + 2: the block of interface 1 begins at word 4, and the CGB cell is expected at offset
        // 2 within it.
        EXPECT_EQ(controller->get_cgb_cell_vec()[0]->get_index_in_mem_word_vec(), 4 + 2);
    }
}

TEST(FtkHssiReconfigCellLists, BothSwitchesOn) { expect_cell_lists(true, true); }
TEST(FtkHssiReconfigCellListsFresh, RefclkSwitchOffKeepsItsListEmpty) { expect_cell_lists(false, true); }
TEST(FtkHssiReconfigCellListsFresh, CgbSwitchOffKeepsItsListEmpty) { expect_cell_lists(true, false); }

// Ids come from per-class counters that no compile resets.
TEST(FtkHssiReconfigIdsFresh, RecordIdsCountFromZeroAcrossCompiles) {
    // Each round builds a new fixture, yet the ids must equal the round: 0 in the first round and
    // 1 in the second.
    for (int round = 0; round < 2; ++round) {
        FTK_TEST_HSSI_RECONFIG r;
        r.start();
        FTK_HSSI_RECONFIG_CONTROLLER_GROUP controller;
        FTK_HSSI_RECONFIG_RAM_CELL cell;
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP group;
        EXPECT_EQ(controller.get_id(), round);
        EXPECT_EQ(cell.get_id(), round);
        EXPECT_EQ(group.get_id(), round);
    }
}

TEST(FtkHssiReconfigOp, CreateKeepsOneOperationAndDestroyClearsIt) {
    FTK_TEST_HSSI_RECONFIG r;
    // The step-size option set to 8 must be read back as the step between memory-vector blocks.
    FTK_HSSI_RECONFIG_OP* op = r.start({{"ftk_hssi_reconfig_mem_file_step_size", "8"}});
    // create() while an operation exists keeps the one that start() made.
    FTK_HSSI_RECONFIG_OP::create();
    EXPECT_EQ(FTK_HSSI_RECONFIG_OP::get_op(), op);
    EXPECT_EQ(op->get_step_size_in_mem_vec(), 8);
    EXPECT_EQ(op->get_symbol(FTK_HSSI_RECONFIG_OP::SYM_HSSI_PMA_TX_CGB), FPP_SYMBOL::lookup("HSSI_PMA_TX_CGB"));
    FTK_HSSI_RECONFIG_OP::destroy_op();
    EXPECT_EQ(FTK_HSSI_RECONFIG_OP::get_op(), nullptr);
    // A second destroy_op() with none alive is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(FTK_HSSI_RECONFIG_OP::destroy_op(), "FTK_HSSI_RECONFIG_OP::s_reconfig_op != 0");
    FTK_HSSI_RECONFIG_OP::create();
    // A fresh operation must be given an environment; initialize(nullptr) fails its check.
    FTK_EXPECT_INTERNAL_ERROR(FTK_HSSI_RECONFIG_OP::get_op()->initialize(nullptr), "env != 0");
}

}  // namespace
