// SNMM interface cells of the Torvik transceiver module on TRV44H, whose PMA triplets
// each have an SNMM interface: the controller requirement, the placement check that
// gates the post-placement work, the channel of a source's location, and the fix-up
// that rotates channel inputs into their channel's index blocks and merges them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_records.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design.h"
#include "host/dev/dev_pad_info.h"
#include "host/design/design_builder.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_column_env.h"
#include "tests/support/ftk_test_hssi_reconfig.h"

namespace {

constexpr DB_INPUT_PORT_TYPE s_snmmt_in_a = DB_IPORT_SNMMCHANNELIN_A;
constexpr DB_INPUT_PORT_TYPE s_snmmt_in_b = DB_IPORT_SNMMCHANNELIN_B;
constexpr DB_OUTPUT_PORT_TYPE s_snmmt_rx_out = static_cast<DB_OUTPUT_PORT_TYPE>(5535);
constexpr DB_OUTPUT_PORT_TYPE s_snmmt_rx_out2 = static_cast<DB_OUTPUT_PORT_TYPE>(2);
constexpr DB_OUTPUT_PORT_TYPE s_snmmt_lc_out = static_cast<DB_OUTPUT_PORT_TYPE>(6981);
constexpr DB_OUTPUT_PORT_TYPE s_snmmt_snmm_out = static_cast<DB_OUTPUT_PORT_TYPE>(4616);
constexpr DB_INPUT_PORT_TYPE s_snmmt_snmm_client_in = static_cast<DB_INPUT_PORT_TYPE>(3355);

// Receive channels behind their pins, SNMM interfaces serving them, each owned by a
// reconfiguration controller (its channel-map RAM naming the one memory file, an arbiter
// register per interface) or by none.
class SNMMT_DESIGN {
public:
    explicit SNMMT_DESIGN(const std::string& mem_file) : m_b("snmm", DEV_FAMILY_TORVIK), m_mem_file(mem_file) {}

    // "<name>|rx_buf" behind the pin "<name>|rx"; assigned to the first strip's channel
    // `channel` when it is not below 0.
    CDB_ATOM_NODE* rx(const std::string& name, int channel = -1) {
        CDB_ATOM_NODE* pad = m_b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "|rx").c_str());
        CDB_ATOM_NODE* ibuf = m_b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (name + "|rx~input").c_str());
        CDB_ATOM_NODE* buf = m_b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, (name + "|rx_buf").c_str());
        m_b.connect(pad, DB_OPORT_PAD_OUT, 0, ibuf, static_cast<DB_INPUT_PORT_TYPE>(9), 0);
        m_b.connect(ibuf, DB_OPORT_BUFFER_OUT, 0, buf, static_cast<DB_INPUT_PORT_TYPE>(4459), 0);
        if (channel >= 0) m_b.set_location(buf, ("HSSIRXBUF_X0_Y" + std::to_string(1 + channel) + "_N909").c_str());
        return buf;
    }
    // Serves the buffers; controller -1 owns it not.
    CDB_ATOM_NODE* snmm(const std::string& name, int controller, int interface,
                        const std::vector<CDB_ATOM_NODE*>& served) {
        CDB_ATOM_NODE* snmm = m_b.add_atom(CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE, name.c_str());
        for (CDB_ATOM_NODE* buf : served) m_b.connect(snmm, s_snmmt_snmm_out, buf, s_snmmt_snmm_client_in);
        if (controller < 0) return snmm;
        const std::string ctrl = "ctrl" + std::to_string(controller);
        CDB_ATOM_NODE*& ram = m_rams[controller];
        if (ram == nullptr) {
            ram = m_b.add_atom(CDB_ATOM_BASIC_RAM, (ctrl + "|tk_xrbasic_lif:lif|ram0").c_str());
            m_b.set_string(ram, CGA_STRING_MEM_INIT_FILE, m_mem_file.c_str());
            m_b.set_int(ram, CGA_INT_RAM_PORT_A_DATA_WIDTH, 32);
        }
        const std::string pif = ctrl + "|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[" +
                                std::to_string(interface) + "]|r_" + name;
        CDB_ATOM_NODE* reg = m_b.add_atom(CDB_ATOM_BASIC_FF, pif.c_str());
        CDB_ATOM_NODE* drv = m_b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, (ctrl + "|drv_" + name).c_str());
        m_b.connect(ram, DB_OPORT_PORTADATAOUT, 0, reg, DB_IPORT_DATAIN, 0);
        m_b.connect(reg, DB_OPORT_Q, 0, drv, DB_IPORT_DATAC, 0);
        m_b.connect(drv, DB_OPORT_COMBOUT, 0, snmm, DB_IPORT_SNMMADDRESS, 0);
        return snmm;
    }
    // Channel input `index` of the port driven by the source's output; an open input
    // when the source is null.
    void drive(CDB_ATOM_NODE* snmm, DB_INPUT_PORT_TYPE port, int index, CDB_ATOM_NODE* source,
               DB_OUTPUT_PORT_TYPE source_port = s_snmmt_rx_out) {
        const unsigned short bit = static_cast<unsigned short>(index);
        if (source == nullptr) m_b.input(snmm, port, bit);
        else m_b.connect(source, source_port, 0, snmm, port, bit);
    }
    DESIGN_BUILDER& b() { return m_b; }
    DESIGN* take() { return m_b.take(); }

private:
    DESIGN_BUILDER m_b;
    std::string m_mem_file;
    std::map<int, CDB_ATOM_NODE*> m_rams;
};

// The memory files live in a fresh working folder, which also takes the copies.
struct SNMMT_FILES {
    SNMMT_FILES() : mem_file(files.write_mem_file("map.mif", std::vector<std::string>(16, std::string(32, '0')))) {}
    FTK_TEST_HSSI_RECONFIG files;
    std::string mem_file;
};

CDB_ATOM_NODE* snmmt_atom(const std::string& name) { return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str()); }

// The channel inputs of the atom that have a source: index to "source.port".
std::map<int, std::string> snmmt_driven(const std::string& atom, DB_INPUT_PORT_TYPE port) {
    std::map<int, std::string> driven;
    for (const CDB_ATOM_ITERM* iterm : snmmt_atom(atom)->get_input_terms()) {
        if (!iterm->is_used_as(port) || iterm->get_source() == nullptr) continue;
        driven[iterm->get_literal_index()] = std::string(iterm->get_source()->get_my_node()->get_string_hpath()) +
                                             "." + std::to_string(static_cast<int>(iterm->get_source()->get_any_usage_as()));
    }
    return driven;
}

int snmmt_group_id(const FTK_HSSI_RECONFIG_OP* op, const std::string& snmm) {
    const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group = op->get_reconfig_controller_group_from_snmm_atom(snmmt_atom(snmm)->get_id());
    return group == nullptr ? -1 : group->get_id();
}

// TRV44H's own strips in a periphery operation's environment, after the transceiver
// module's device and design stages; cells placed by hand.
struct SNMMT_FIXTURE : FTK_TEST_HSSI_COLUMN_ENV {
    explicit SNMMT_FIXTURE(DESIGN* design, bool merging = true)
        : FTK_TEST_HSSI_COLUMN_ENV({"TRV44H", 6, -1, 1, true, false}, design) {
        f.capture().enable_debug("FTK", 4);
        if (!merging) f.compile().set_off("ftk_module_hssi_enable_merging");
        m = refresh();
    }
    FPP_CELL* cell(const std::string& atom) const {
        CDB_ATOM_NODE* node = snmmt_atom(atom);
        return node == nullptr ? nullptr : f.design()->get_cell_by_payload(node->get_id());
    }
    // The receive channel's cluster at the channel's cluster, its buffer at the buffer;
    // the pin stays out, as its standard is the I/O module's to promote.
    bool place_rx(const std::string& name, int channel) const {
        FPP_CELL* buf = cell(name + "|rx_buf");
        if (buf == nullptr) return false;
        FPP_PLACE_ERRORS errors;
        return fpp_place_cell_at(buf->ancestor(m->HSSI_RX_CHANNEL_CLUSTER),
                                 cluster(DEV_ELEMENT_HSSI_PMA_RX_BUF, channel, m->HSSI_RX_CHANNEL_CLUSTER), &errors) &&
               fpp_place_cell_at(buf, block(DEV_ELEMENT_HSSI_PMA_RX_BUF, channel), &errors);
    }
    bool place_at(const std::string& atom, DEV_ELEMENT_ENUM element, int index) const {
        return place(cell(atom), block(element, index));
    }
    FPP_SYMBOL requirement_value(const std::string& atom) const {
        for (const FPP_REQUIREMENT& requirement : cell(atom)->requirements())
            if (requirement.name() == m->HSSI_SNMM_INTERFACE_GROUP) return requirement.value();
        return FPP_NULL;
    }
    FTK_MODULE_HSSI* m = nullptr;
};

FPP_LOCATION* snmmt_location(FPP_DEVICE* device, const char* type) {
    FPP_LOCATION* location = FPP_LOCATION::create(device);
    location->set_types({FPP_SYMBOL::get_or_create(type)});
    return location;
}

std::filesystem::path snmmt_dump_dir() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ftk_hssi_snmm_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

// The requirement's value is the text of the owning controller group's id (ids count on
// through the process); atoms of no controller get INT_MAX. With merging off there is
// neither operation nor requirement.
TEST(FtkModuleHssiSnmm, TheRequirementNamesTheControllerGroup) {
    for (const bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        SNMMT_FILES files;
        SNMMT_DESIGN d(files.mem_file);
        d.snmm("s0", 0, 0, {d.rx("c0")});
        d.snmm("s1", 1, 0, {d.rx("c1")});
        d.snmm("s2", -1, 0, {d.rx("c2")});
        SNMMT_FIXTURE t(d.take(), merging);
        ASSERT_NE(t.m, nullptr);
        EXPECT_TRUE(t.f.capture().internal_errors().empty());
        const FTK_HSSI_RECONFIG_OP* op = FTK_HSSI_RECONFIG_OP::get_op();
        ASSERT_EQ(op != nullptr, merging);
        std::map<std::string, std::string> expected = {{"s0", "(none)"}, {"s1", "(none)"}, {"s2", "(none)"}};
        if (merging) {
            const int first = snmmt_group_id(op, "s0");
            const int second = snmmt_group_id(op, "s1");
            EXPECT_EQ(second, first + 1);
            expected = {{"s0", std::to_string(first)}, {"s1", std::to_string(second)}, {"s2", "2147483647"}};
        }
        for (const auto& [atom, text] : expected) {
            const FPP_SYMBOL value = t.requirement_value(atom);
            EXPECT_EQ(value == FPP_NULL ? std::string("(none)") : std::string(value.cname()), text) << atom;
        }
        if (!merging) continue;
        for (const FPP_REQUIREMENT& requirement : t.cell("s2")->requirements()) {
            if (requirement.name() != t.m->HSSI_SNMM_INTERFACE_GROUP) continue;
            EXPECT_EQ(requirement.amount(), 1);
            EXPECT_EQ(requirement.kind(), 0);
        }
        FTK_HSSI_RECONFIG_OP::destroy_op();
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_snmm_interface_requirements(), "reconfig_op != NULL");
    }
}

// Whole fits: the SNMM atoms of two controllers go to different triplets' interfaces;
// with their buffers assigned into one triplet they cannot, which is error 178013.
TEST(FtkModuleHssiSnmm, AtomsOfTwoControllersNeverShareALocation) {
    struct CASE {
        const char* what;
        int second_channel;
        bool fits;
    };
    const CASE cases[] = {{"the second buffer free", -1, true}, {"both buffers in triplet 0", 1, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        SNMMT_FILES files;
        SNMMT_DESIGN d(files.mem_file);
        d.snmm("s0", 0, 0, {d.rx("c0", 0)});
        d.snmm("s1", 1, 0, {d.rx("c1", c.second_channel)});
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, d.take(),
                                 catalogue_build_device(*catalogue_find_part_by_name("TRV44H")));
        EXPECT_EQ(compile.run(), c.fits);
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.capture().count_with_number(178013), c.fits ? 0u : 1u);
        std::map<std::string, std::string> placed;
        for (const FITCC_PLACED_ATOM& atom : fitcc_fit_report().periphery_placed) placed[atom.name] = atom.location;
        if (!c.fits) continue;
        ASSERT_EQ(placed.count("s0"), 1u);
        ASSERT_EQ(placed.count("s1"), 1u);
        EXPECT_NE(placed["s0"], placed["s1"]);
    }
}

// An unplaced SNMM cell or an unplaced source of a channel input fails the check; the
// post-placement stage then leaves the netlist, the merge and the operation's work
// alone, and the next periphery operation keeps the operation as built.
TEST(FtkModuleHssiSnmm, TheCheckGatesTheFixUpMergeAndReconfigurationWork) {
    SNMMT_FILES files;
    SNMMT_DESIGN d(files.mem_file);
    CDB_ATOM_NODE* buf0 = d.rx("c0");
    CDB_ATOM_NODE* buf1 = d.rx("c1");
    CDB_ATOM_NODE* s0 = d.snmm("s0", 0, 0, {buf0});
    // Sourced in channel 1, index 0 moves to 54 when the fix-up runs.
    d.drive(s0, s_snmmt_in_a, 0, buf1);
    SNMMT_FIXTURE t(d.take());
    ASSERT_NE(t.m, nullptr);
    FTK_HSSI_RECONFIG_OP* op = FTK_HSSI_RECONFIG_OP::get_op();
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(t.m->check_if_all_snmm_related_cells_are_placed());
    ASSERT_TRUE(t.place_rx("c0", 0));
    ASSERT_TRUE(t.place_at("s0", DEV_ELEMENT_HSSI_SNMM_INTERFACE, 0));
    EXPECT_FALSE(t.m->check_if_all_snmm_related_cells_are_placed());

    EXPECT_TRUE(t.m->post_process_legal_placement());
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_EQ(snmmt_driven("s0", s_snmmt_in_a), (std::map<int, std::string>{{0, "c1|rx_buf.5535"}}));
    EXPECT_FALSE(t.f.capture().has_debug_line_containing("merge_atoms_after_placement"));
    EXPECT_FALSE(t.f.capture().has_debug_line_containing("FTK_HSSI_RECONFIG_OP: Completed reconfiguration mappings"));
    EXPECT_EQ(FTK_HSSI_RECONFIG_OP::get_op(), op);

    // The next operation's design stage still gives the new cells their requirement.
    t.m = t.refresh();
    ASSERT_NE(t.m, nullptr);
    EXPECT_EQ(FTK_HSSI_RECONFIG_OP::get_op(), op);
    EXPECT_EQ(t.f.capture().count_with_number(184042), 1u);
    EXPECT_EQ(std::string(t.requirement_value("s0").cname()), std::to_string(snmmt_group_id(op, "s0")));
    ASSERT_TRUE(t.place_rx("c0", 0));
    ASSERT_TRUE(t.place_rx("c1", 1));
    ASSERT_TRUE(t.place_at("s0", DEV_ELEMENT_HSSI_SNMM_INTERFACE, 0));
    EXPECT_TRUE(t.m->check_if_all_snmm_related_cells_are_placed());
    EXPECT_TRUE(t.m->post_process_legal_placement());
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_EQ(snmmt_driven("s0", s_snmmt_in_a), (std::map<int, std::string>{{54, "c1|rx_buf.5535"}}));
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("merge_atoms_after_placement .. DONE"));
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("FTK_HSSI_RECONFIG_OP: Completed reconfiguration mappings"));
    EXPECT_EQ(FTK_HSSI_RECONFIG_OP::get_op(), nullptr);
}

TEST(FtkModuleHssiSnmm, ADesignWithoutSnmmCellsPassesTheCheck) {
    SNMMT_FIXTURE t(DESIGN_BUILDER("none", DEV_FAMILY_TORVIK).take());
    ASSERT_NE(t.m, nullptr);
    EXPECT_TRUE(t.m->check_if_all_snmm_related_cells_are_placed());
}

// A channel block's position among the like blocks of its triplet, whatever sits
// between them; blocks outside every channel block have none.
TEST(FtkModuleHssiSnmm, TheChannelIdIsThePositionAmongLikeBlocksOfTheTriplet) {
    SNMMT_FIXTURE t(DESIGN_BUILDER("none", DEV_FAMILY_TORVIK).take());
    ASSERT_NE(t.m, nullptr);
    struct CASE {
        DEV_ELEMENT_ENUM element;
        int index;  // counted strip by strip from the lowest row
        int channel_id;
    };
    const CASE cases[] = {
        {DEV_ELEMENT_HSSI_PMA_RX_BUF, 0, 0},  {DEV_ELEMENT_HSSI_PMA_RX_BUF, 2, 2}, {DEV_ELEMENT_HSSI_PMA_RX_BUF, 4, 1},
        {DEV_ELEMENT_HSSI_PMA_TX_BUF, 8, 2},  {DEV_ELEMENT_HSSI_8G_RX_PCS, 2, 2},  {DEV_ELEMENT_HSSI_8G_TX_PCS, 5, 2},
        {DEV_ELEMENT_LC_PLL, 0, -1},          {DEV_ELEMENT_HSSI_SNMM_INTERFACE, 1, -1},
    };
    for (const CASE& c : cases) {
        FPP_LOCATION* location = t.block(c.element, c.index);
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(t.m->find_snmm_channel_id_for_location(location, 3), c.channel_id)
            << c.element << " " << c.index;
    }
    EXPECT_EQ(t.m->find_snmm_channel_id_for_location(nullptr, 3), -1);
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

// Needs a fresh process: the setting is read once.
TEST(FtkModuleHssiSnmmFresh, WithThePadSettingTheChannelIsThePadsNumberModuloTheCount) {
    SNMMT_FIXTURE t(DESIGN_BUILDER("none", DEV_FAMILY_TORVIK).take());
    ASSERT_NE(t.m, nullptr);
    t.f.compile().set_on("ftk_module_hssi_snmm_use_pad_hssi_channel_id");
    // Pads count the strip's channels from 0.
    EXPECT_EQ(t.m->find_snmm_channel_id_for_location(t.block(DEV_ELEMENT_HSSI_PMA_RX_BUF, 4), 3), 1);
    EXPECT_EQ(t.m->find_snmm_channel_id_for_location(t.block(DEV_ELEMENT_HSSI_PMA_TX_BUF, 5), 3), 2);
    EXPECT_EQ(t.m->find_snmm_channel_id_for_location(t.block(DEV_ELEMENT_HSSI_PMA_TX_BUF, 5), 4), 1);
    EXPECT_EQ(t.m->find_snmm_channel_id_for_location(t.block(DEV_ELEMENT_LC_PLL, 0), 3), -1);
    // A channel cluster without a pad, and one whose pad has no channel number.
    const DEV_PAD_INFO* pads = t.device->get_pad_info();
    int unnumbered = -1;
    for (int i = 0; i < pads->get_number_of_pads() && unnumbered < 0; ++i)
        if (!pads->get_pad(i)->is_valid_int_enum(DEV_PAD_INT_HSSI_CHANNEL_ID)) unnumbered = i;
    ASSERT_GE(unnumbered, 0);
    for (const bool with_pad : {false, true}) {
        FPP_LOCATION* cluster = snmmt_location(t.f.device(), "HSSI_RX_CHANNEL_CLUSTER");
        FPP_LOCATION* buffer = snmmt_location(t.f.device(), "HSSI_PMA_RX_BUF");
        cluster->add_child(buffer);
        if (with_pad) {
            FPP_LOCATION* pad = snmmt_location(t.f.device(), "IO_PAD");
            pad->set_payload(static_cast<int64_t>(pads->get_global_id_of_pad(unnumbered)));
            cluster->add_child(pad);
        }
        EXPECT_EQ(t.m->find_snmm_channel_id_for_location(buffer, 3), -1) << with_pad;
    }
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

// Width 180 in 90 blocks, 27 a channel: a stride of 54. Both moves happen although the
// first reorders the atom's terms; a source outside every channel block stays.
TEST(FtkModuleHssiSnmm, TheFixUpRotatesChannelInputsIntoTheirSourcesChannel) {
    SNMMT_FILES files;
    SNMMT_DESIGN d(files.mem_file);
    CDB_ATOM_NODE* buf0 = d.rx("c0");
    CDB_ATOM_NODE* buf2 = d.rx("c2");
    CDB_ATOM_NODE* lc = d.b().add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc");
    CDB_ATOM_NODE* s0 = d.snmm("s0", -1, 0, {buf0});
    d.drive(s0, s_snmmt_in_a, 5, buf2);
    d.drive(s0, s_snmmt_in_a, 60, buf0);
    d.drive(s0, s_snmmt_in_b, 7, lc, s_snmmt_lc_out);
    d.drive(s0, s_snmmt_in_b, 110, buf2);
    SNMMT_FIXTURE t(d.take());
    ASSERT_NE(t.m, nullptr);
    ASSERT_TRUE(t.place_rx("c0", 0));
    ASSERT_TRUE(t.place_rx("c2", 2));
    ASSERT_TRUE(t.place_at("lc", DEV_ELEMENT_LC_PLL, 0));
    ASSERT_TRUE(t.place_at("s0", DEV_ELEMENT_HSSI_SNMM_INTERFACE, 0));
    ASSERT_TRUE(t.m->check_if_all_snmm_related_cells_are_placed());
    t.m->fixup_netlist_for_snmm_interface();
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_EQ(snmmt_driven("s0", s_snmmt_in_a),
              (std::map<int, std::string>{{6, "c0|rx_buf.5535"}, {113, "c2|rx_buf.5535"}}));
    EXPECT_EQ(snmmt_driven("s0", s_snmmt_in_b), (std::map<int, std::string>{{7, "lc.6981"}, {110, "c2|rx_buf.5535"}}));
}

// Two atoms at one location, each driven where the other is open, end alike; sources
// of different output ports at one index cannot be merged.
TEST(FtkModuleHssiSnmm, TheMergeGivesEveryAtomOfALocationTheSameChannelInputs) {
    for (const bool conflict : {false, true}) {
        SCOPED_TRACE(conflict);
        SNMMT_FILES files;
        SNMMT_DESIGN d(files.mem_file);
        CDB_ATOM_NODE* buf0 = d.rx("c0");
        CDB_ATOM_NODE* buf1 = d.rx("c1");
        CDB_ATOM_NODE* s0 = d.snmm("s0", -1, 0, {buf0});
        CDB_ATOM_NODE* s1 = d.snmm("s1", -1, 0, {buf1});
        d.drive(s0, s_snmmt_in_a, 3, buf0);
        d.drive(s0, s_snmmt_in_a, 7, nullptr);
        if (conflict) {
            d.drive(s1, s_snmmt_in_a, 3, buf0, s_snmmt_rx_out2);
        } else {
            d.drive(s1, s_snmmt_in_a, 7, buf1);
            d.drive(s1, s_snmmt_in_a, 3, nullptr);
        }
        SNMMT_FIXTURE t(d.take());
        ASSERT_NE(t.m, nullptr);
        ASSERT_TRUE(t.place_at("s0", DEV_ELEMENT_HSSI_SNMM_INTERFACE, 0));
        ASSERT_TRUE(t.place_at("s1", DEV_ELEMENT_HSSI_SNMM_INTERFACE, 0));
        const std::vector<FPP_CELL*> cells = t.block(DEV_ELEMENT_HSSI_SNMM_INTERFACE, 0)->get_cells();
        ASSERT_EQ(cells.size(), 2u);
        if (conflict) {
            FTK_EXPECT_INTERNAL_ERROR(t.m->merge_snmm_channel_input(cells, s_snmmt_in_a),
                                      "Multiple sources are mapped to the same input of an SNMM interface atom");
            continue;
        }
        t.m->merge_snmm_channel_input(cells, s_snmmt_in_a);
        EXPECT_TRUE(t.f.capture().internal_errors().empty());
        const std::map<int, std::string> both = {{3, "c0|rx_buf.5535"}, {7, "c1|rx_buf.5535"}};
        EXPECT_EQ(snmmt_driven("s0", s_snmmt_in_a), both);
        EXPECT_EQ(snmmt_driven("s1", s_snmmt_in_a), both);
        // No term is made where neither atom had one.
        EXPECT_EQ(snmmt_atom("s0")->get_input_term_by_type(s_snmmt_in_a, 4), nullptr);
    }
}

// Needs a fresh process: the switch is read once and the dumps are numbered on.
TEST(FtkModuleHssiSnmmFresh, TwoFixUpsWriteDumpsOneToFour) {
    SNMMT_FIXTURE t(DESIGN_BUILDER("none", DEV_FAMILY_TORVIK).take());
    ASSERT_NE(t.m, nullptr);
    const std::filesystem::path dir = snmmt_dump_dir();
    t.f.compile().set_setting("dump_dir", dir.string().c_str());
    t.f.compile().set_on("ftk_module_hssi_fixup_snmm_interface_dump_netlist");
    t.m->fixup_netlist_for_snmm_interface();
    t.m->fixup_netlist_for_snmm_interface();
    const std::string revision = FITCC_ENV::get_env()->get_cmp()->get_compile_name();
    int id = 0;
    for (int call = 0; call < 2; ++call) {
        for (const char* tag : {"hssi_before_fixup_snmm_interface", "hssi_after_fixup_snmm_interface"}) {
            const std::string file = fio_safe_file_name(revision + "_" + tag + "_" + std::to_string(++id) + ".abo");
            EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
        }
    }
    EXPECT_FALSE(t.f.capture().has_debug_line_containing(" with id 5 "));
    std::filesystem::remove_all(dir);
}
