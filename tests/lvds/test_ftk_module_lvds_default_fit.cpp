// Whole fits of the Torvik default design, whose LVDS interface the LVDS module places
// on the default parts' channels.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_atom_io.h"
#include "host/design/design.h"
#include "host/design/design_defaults.h"
#include "host/design/design_json.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

const char* const s_default_fit_parts[] = {"TRV44A", "TRV44A-ES", "TRV44W8"};

DEV_DEVICE* default_fit_device(const char* part) { return catalogue_build_device(*catalogue_find_part_by_name(part)); }

using DEFAULT_FIT_EDITS = std::vector<std::pair<std::string, std::string>>;

// The default design with texts of it replaced, each where it first occurs.
DESIGN* default_fit_design_with(const DEFAULT_FIT_EDITS& edits) {
    std::string text = design_default_json_text(DEV_FAMILY_TORVIK);
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    std::string error;
    DESIGN* design = design_read_json_text(text, "torvik_default.json", &error);
    EXPECT_NE(design, nullptr) << error;
    return design;
}

const CDB_ATOM_NODE* default_fit_atom(const FTK_TEST_COMPILE& compile, const std::string& name) {
    const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name.c_str()));
}

// The block an atom was placed on, checked to be of `element`.
const DYGR_PLACE_BLOCK* default_fit_block(const FTK_TEST_COMPILE& compile, const std::string& name,
                                          DEV_ELEMENT_ENUM element) {
    const CDB_ATOM_NODE* atom = default_fit_atom(compile, name);
    if (atom == nullptr || atom->get_location_index() == -1) {
        ADD_FAILURE() << name << " is missing or has no location";
        return nullptr;
    }
    const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
    const auto gid = static_cast<DEV_GLOBAL_ID>(atom->get_location_index());
    EXPECT_EQ(die->get_element_desc(gid)->get_element_enum(), element) << name;
    return die->get_place_info()->get_place_block(gid);
}

std::pair<int, int> default_fit_tile(const DYGR_PLACE_BLOCK* block) { return {block->get_x(), block->get_y()}; }

// The routing element of the first bit of a block's port.
DEV_GLOBAL_ID default_fit_port_bit(const DYGR_DIE_INFO* die, const DYGR_PLACE_BLOCK* block,
                                   DYGR_BLK_PORT_INFO::TYPE direction, int port_type) {
    for (const DYGR_BLK_PORT_INFO& port : block->get_phys_impl_info()->get_port_list())
        if (port.get_type() == direction && port.get_port_type_index() == port_type)
            return die->get_route_info()->get_global_id(port.get_element_enum(), block->get_x(), block->get_y(),
                                                         block->get_z(), port.get_element_base_index());
    return DEV_ILLEGAL_GLOBAL_ID;
}

std::set<DEV_GLOBAL_ID> default_fit_reachable(const DYGR_DIE_INFO* die, DEV_GLOBAL_ID start) {
    std::set<DEV_GLOBAL_ID> seen;
    std::vector<DEV_GLOBAL_ID> open;
    if (start != DEV_ILLEGAL_GLOBAL_ID) open.push_back(start);
    while (!open.empty()) {
        const DEV_GLOBAL_ID gid = open.back();
        open.pop_back();
        if (!seen.insert(gid).second) continue;
        for (DEV_GLOBAL_ID fanout : die->get_route_info()->get_route_element(gid)->get_fanouts())
            if (fanout != DEV_ILLEGAL_GLOBAL_ID) open.push_back(fanout);
    }
    return seen;
}

// Every LVDS atom has a block of its kind; each channel shares its tile with both pads of
// its pin, and the PLL's outputs share the PLL's group tile.
void expect_default_lvds_placed(const FTK_TEST_COMPILE& compile) {
    const struct {
        const char* channel;
        DEV_ELEMENT_ENUM element;
        const char* pin;
    } channels[] = {{"lvds:u_lvds|tx", DEV_ELEMENT_LVDS_TX, "lvds_tx"},
                    {"lvds:u_lvds|rx", DEV_ELEMENT_LVDS_RX, "lvds_rx"},
                    {"lvds:u_lvds|dpa_rx", DEV_ELEMENT_LVDS_RX, "lvds_dpa_rx"},
                    {"lvds:u_lvds|cdr_rx", DEV_ELEMENT_LVDS_RX, "lvds_cdr_rx"}};
    for (const auto& c : channels) {
        SCOPED_TRACE(c.channel);
        const DYGR_PLACE_BLOCK* channel = default_fit_block(compile, c.channel, c.element);
        const DYGR_PLACE_BLOCK* pad = default_fit_block(compile, c.pin, DEV_ELEMENT_IO_PAD);
        const DYGR_PLACE_BLOCK* negative = default_fit_block(compile, std::string(c.pin) + "(n)", DEV_ELEMENT_IO_PAD);
        ASSERT_TRUE(channel && pad && negative);
        EXPECT_EQ(default_fit_tile(channel), default_fit_tile(pad));
        EXPECT_EQ(default_fit_tile(negative), default_fit_tile(pad));
        EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(default_fit_atom(compile, c.pin)),
                  DEV_IO_STANDARD_LVDS);
    }
    const DYGR_PLACE_BLOCK* lvds_out = default_fit_block(compile, "lvds:u_lvds|pll~lvds", DEV_ELEMENT_PLL_LVDS_OUTPUT);
    const DYGR_PLACE_BLOCK* dpa_out = default_fit_block(compile, "lvds:u_lvds|pll~dpa", DEV_ELEMENT_PLL_DPA_OUTPUT);
    const DYGR_PLACE_BLOCK* fast = default_fit_block(compile, "lvds:u_lvds|pll~fast", DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    const DYGR_PLACE_BLOCK* load = default_fit_block(compile, "lvds:u_lvds|pll~load", DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    ASSERT_TRUE(lvds_out && dpa_out && fast && load);
    EXPECT_EQ(default_fit_tile(dpa_out), default_fit_tile(lvds_out));
    EXPECT_EQ(default_fit_tile(fast), default_fit_tile(lvds_out));
    EXPECT_EQ(default_fit_tile(load), default_fit_tile(lvds_out));
    // The soft-CDR receiver's clock enable takes the periphery clock buffer its
    // recovered clock reaches.
    const DYGR_PLACE_BLOCK* cdr = default_fit_block(compile, "lvds:u_lvds|cdr_rx", DEV_ELEMENT_LVDS_RX);
    const DYGR_PLACE_BLOCK* cdr_clk = default_fit_block(compile, "lvds:u_lvds|cdr_clk", DEV_ELEMENT_CLKENA);
    ASSERT_TRUE(cdr && cdr_clk);
    EXPECT_EQ(cdr_clk->get_phys_impl_info()->get_phys_impl(), DEV_PHYS_IMPL_CLKENA_PCLK);
    const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
    const std::set<DEV_GLOBAL_ID> reached =
        default_fit_reachable(die, default_fit_port_bit(die, cdr, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_DIVFWDCLK));
    EXPECT_EQ(reached.count(default_fit_port_bit(die, cdr_clk, DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_IN_CLK)), 1u);
}

// The cell's id in a design dump, "?" when the dump has no cell of that name.
std::string default_fit_cell_id(const std::string& dump, const std::string& name) {
    const size_t at = dump.find("\"" + name + "\" type ");
    if (at == std::string::npos) return "?";
    const size_t start = dump.rfind("cell ", at) + 5;
    return dump.substr(start, at - 1 - start);
}

// The line of the dump that describes the named cell.
std::string default_fit_cell_line(const std::string& dump, const std::string& name) {
    const size_t at = dump.find("\"" + name + "\" type ");
    if (at == std::string::npos) return {};
    const size_t start = dump.rfind("cell ", at);
    return dump.substr(start, dump.find('\n', at) - start);
}

}  // namespace

// The pins carry the user's standard, so no pin is promoted and the fit warns of nothing;
// on the engineering sample the DPA rule is asked about the PLL group and the receiver.
TEST(FtkModuleLvdsDefaultFit, TheDefaultPartsPlaceEveryLvdsAtom) {
    for (const char* part : s_default_fit_parts) {
        SCOPED_TRACE(part);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, nullptr, default_fit_device(part));
        compile.set_on("ftk_module_lvds_debug");
        ASSERT_TRUE(compile.run()) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        for (const MSG_RECORD& record : compile.capture().records())
            EXPECT_NE(record.type, MSG_POST_TYPE_WARNING) << record.number << " " << record.text;
        expect_default_lvds_placed(compile);
        const bool es = std::string(part) == "TRV44A-ES";
        EXPECT_EQ(compile.capture().has_debug_line_containing("FTK_MODULE_LVDS      Can likely place PLL"), es);
        EXPECT_EQ(compile.capture().has_debug_line_containing("FTK_MODULE_LVDS      Can likely place IO"), es);
        // The soft-CDR receiver allows no PLL in the middle of its edge.
        const DYGR_PLACE_BLOCK* pll = default_fit_block(compile, "lvds:u_lvds|pll", DEV_ELEMENT_FRACTIONAL_PLL);
        ASSERT_NE(pll, nullptr);
        const int nx = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_nx();
        if (es) {
            EXPECT_TRUE(pll->get_x() < nx / 4 || pll->get_x() > 3 * nx / 4) << pll->get_x();
        }
    }
}

// The module's switches change how the clock trees and ports are modelled, never whether
// the interface places.
TEST(FtkModuleLvdsDefaultFit, EachModuleSwitchStillPlacesTheInterface) {
    const std::pair<const char*, const char*> switches[] = {
        {"ftk_module_lvds_PllOutputDrivesTwoClkTrees", "on"},
        {"ftk_module_lvds_InsertRRNodesBeforeQuad", "off"},
        {"ftk_module_lvds_rotate_ports", "off"},
    };
    for (const auto& [key, value] : switches) {
        for (const char* part : {"TRV44A", "TRV44A-ES"}) {
            SCOPED_TRACE(std::string(key) + "=" + value + " on " + part);
            FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, nullptr, default_fit_device(part));
            compile.set_setting(key, value);
            ASSERT_TRUE(compile.run()) << ::testing::PrintToString(compile.capture().texts());
            EXPECT_TRUE(compile.capture().internal_errors().empty());
            EXPECT_EQ(compile.library_objects_left(), 0u);
            expect_default_lvds_placed(compile);
        }
    }
}

// Above the engineering sample's highest rate band the DPA receiver may sit on no row
// of any PLL: the fit fails in placement there and only there.
TEST(FtkModuleLvdsDefaultFit, AFastDpaRateFailsOnlyOnTheEngineeringSample) {
    const struct {
        const char* part;
        bool fits;
    } cases[] = {{"TRV44A", true}, {"TRV44A-ES", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, default_fit_design_with({{"1 Gbps", "1500 Mbps"}}),
                                 default_fit_device(c.part));
        EXPECT_EQ(compile.run(), c.fits) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        if (c.fits) {
            expect_default_lvds_placed(compile);
            continue;
        }
        const std::vector<MSG_RECORD> failed = compile.capture().records_with_number(172001);
        ASSERT_EQ(failed.size(), 1u) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_NE(failed.front().text.find("lvds_dpa_rx~CLUSTER"), std::string::npos) << failed.front().text;
        const CDB_ATOM_NODE* receiver = default_fit_atom(compile, "lvds:u_lvds|dpa_rx");
        ASSERT_NE(receiver, nullptr);
        EXPECT_EQ(receiver->get_location_index(), -1);
    }
}

namespace {

// The receiver's loopback output into the transmitter's loopback input.
const DEFAULT_FIT_EDITS s_default_fit_loopback = {
    {"\"name\": \"lvds:u_lvds|rx\",\n      \"type\": \"torvik_lvds_rx\",\n      \"outputs\": [{\"port\":2}],",
     "\"name\": \"lvds:u_lvds|rx\", \"type\": \"torvik_lvds_rx\", \"outputs\": [{\"port\":2},{\"port\":243}],"},
    {R"j({"port":18,"source":"lvds:u_lvds|tx_data","output":9},)j",
     R"j({"port":18,"source":"lvds:u_lvds|tx_data","output":9},{"port":225,"source":"lvds:u_lvds|rx","output":243},)j"},
};

// The receiver leaves the bank's dedicated clock pin to a clock input there, which
// clocks it in place of the PLL.
const DEFAULT_FIT_EDITS s_default_fit_external_clock = {
    {R"j("location": "PIN_D1")j", R"j("location": "PIN_D9")j"},
    {"\"name\": \"lvds_rx\",",
     R"j("name": "lvds_clk", "type": "torvik_io_pad", "location": "PIN_D1", "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]},
    {"name": "lvds_clk~input", "type": "torvik_io_ibuf", "outputs": [{"port":113}],
     "inputs": [{"port":9,"source":"lvds_clk","output":115}]},
    {"name": "lvds_rx",)j"},
    {"{\"port\":18,\"source\":\"lvds_rx~input\",\"output\":113},\n"
     "        {\"port\":32,\"source\":\"lvds:u_lvds|pll~lvds\",\"output\":4355}\n      ]",
     R"j({"port":18,"source":"lvds_rx~input","output":113},{"port":32,"source":"lvds_clk~input","output":113}],
      "parameters": {"bool":{"565":true}})j"},
};

// The dumped design after placement, of the one fit whose dump folder is `folder` (the
// number in the file's name counts the process's fits).
std::string default_fit_placed_dump(const std::filesystem::path& folder) {
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("fpp_design.after_placement.", 0) == 0)
            return ftk_test_read_file(entry.path());
    ADD_FAILURE() << "no design dumped after placement in " << folder;
    return {};
}

}  // namespace

// A loopback link routes only between a receiver and the transmitter of its own pair:
// on the neighbouring pad pairs it is placed, a pair further on it cannot be routed.
TEST(FtkModuleLvdsDefaultFit, ALoopbackRoutesOnlyBetweenPairedChannels) {
    const struct {
        const char* tx_pin;
        bool fits;
    } cases[] = {{"PIN_D3", true}, {"PIN_D7", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tx_pin);
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / (std::string("ftk_lvds_default_loopback_") + c.tx_pin);
        std::filesystem::remove_all(folder);
        DEFAULT_FIT_EDITS edits = s_default_fit_loopback;
        edits.push_back({R"j("location": "PIN_D3")j", std::string(R"j("location": ")j") + c.tx_pin + "\""});
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, default_fit_design_with(edits), default_fit_device("TRV44A"));
        compile.set_setting("dump_dir", folder.string().c_str());
        compile.set_on("ftk_dump_netlists");
        EXPECT_EQ(compile.run(), c.fits) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        if (c.fits) {
            expect_default_lvds_placed(compile);
            const std::string dump = default_fit_placed_dump(folder);
            EXPECT_NE(dump.find(".LOOPBACK_OUT -> "), std::string::npos) << dump;
            continue;
        }
        const std::vector<MSG_RECORD> failed = compile.capture().records_with_number(177015);
        ASSERT_EQ(failed.size(), 1u) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_EQ(failed.front().text, "No paths exist from LVDS_RX lvds:u_lvds|rx to destination lvds:u_lvds|tx");
    }
}

// A receiver in external-clock mode is clocked over a quadrant cell of its own, named
// after the clock pin's input buffer and fed from that pin's cluster.
TEST(FtkModuleLvdsDefaultFit, AnExternallyClockedReceiverPlacesTheClockPinsQuadrant) {
    for (const char* part : {"TRV44A", "TRV44A-ES"}) {
        SCOPED_TRACE(part);
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / (std::string("ftk_lvds_default_external_clock_") + part);
        std::filesystem::remove_all(folder);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, default_fit_design_with(s_default_fit_external_clock),
                                 default_fit_device(part));
        compile.set_setting("dump_dir", folder.string().c_str());
        compile.set_on("ftk_dump_netlists");
        ASSERT_TRUE(compile.run()) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        expect_default_lvds_placed(compile);

        const CDB_ATOM_NODE* ibuf = default_fit_atom(compile, "lvds_clk~input");
        ASSERT_NE(ibuf, nullptr);
        const std::string quadrant = "lvds_clk~input~quadrant" + std::to_string(ibuf->get_id());
        const std::string dump = default_fit_placed_dump(folder);
        const size_t cell = dump.find("\"" + quadrant + "\" type LVDS_QUADRANT");
        ASSERT_NE(cell, std::string::npos) << dump;
        const std::string line = dump.substr(cell, dump.find('\n', cell) - cell);
        EXPECT_NE(line.find("\"LVDS_CLK_TREE_X"), std::string::npos) << line;
        // The link names cells by id.
        const std::string link = "link " + default_fit_cell_id(dump, "lvds_clk~CLUSTER") + ".OPORT_BUFFEROUT -> " +
                                 default_fit_cell_id(dump, quadrant) + ".";
        EXPECT_NE(dump.find(link), std::string::npos) << link << "\n" << dump;
    }
}

// The DPA output's phases reach both DPA receivers, each inside its pin's cluster; the
// soft-CDR receiver's recovered clock enters its clock enable, placed on its bank's
// periphery clock buffer, whose clock region is the bank's periphery-clock region.
TEST(FtkModuleLvdsDefaultFit, TheDumpShowsTheDpaLinksAndTheSoftCdrPeripheryClock) {
    for (const char* part : {"TRV44A", "TRV44A-ES"}) {
        SCOPED_TRACE(part);
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / (std::string("ftk_lvds_default_soft_cdr_") + part);
        std::filesystem::remove_all(folder);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, nullptr, default_fit_device(part));
        compile.set_setting("dump_dir", folder.string().c_str());
        compile.set_on("ftk_dump_netlists");
        ASSERT_TRUE(compile.run()) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        const std::string dump = default_fit_placed_dump(folder);

        const std::string dpa = default_fit_cell_id(dump, "lvds:u_lvds|pll~dpa");
        for (const char* rx : {"lvds:u_lvds|dpa_rx", "lvds:u_lvds|cdr_rx"}) {
            SCOPED_TRACE(rx);
            const std::string id = default_fit_cell_id(dump, rx);
            for (const char* input : {"DPA_CLK_IN0", "DPA_CLK_IN1"})
                EXPECT_NE(dump.find("link " + dpa + ".PH_OUT -> " + id + "." + input + "\n"), std::string::npos);
            const std::string pin = std::string(rx) == "lvds:u_lvds|dpa_rx" ? "lvds_dpa_rx" : "lvds_cdr_rx";
            const std::string line = default_fit_cell_line(dump, rx);
            EXPECT_NE(line.find(" parent " + default_fit_cell_id(dump, pin + "~CLUSTER") + " "), std::string::npos)
                << line;
        }
        const std::string clk = default_fit_cell_id(dump, "lvds:u_lvds|cdr_clk");
        EXPECT_NE(dump.find("link " + default_fit_cell_id(dump, "lvds:u_lvds|cdr_rx") + ".DIVFWDCLK -> " + clk +
                            ".INCLK\n"),
                  std::string::npos);
        const std::string region =
            default_fit_cell_line(dump, "PCLK_OR_SMALLER_REGION~CLKMUX_GROUP2~lvds:u_lvds|cdr_clk");
        ASSERT_FALSE(region.empty()) << dump;

        // The region's location is the periphery-clock region of the buffer's wire.
        const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
        const DYGR_CLOCK_REGION_LIST& periphery =
            die->get_place_info()->get_clock_region_info()->get_clock_region_list(
                DYGR_CLOCK_REGION_INFO::REGION_PERIPHERY_CLOCK);
        const DYGR_PLACE_BLOCK* buffer = default_fit_block(compile, "lvds:u_lvds|cdr_clk", DEV_ELEMENT_CLKENA);
        ASSERT_NE(buffer, nullptr);
        std::string expected = "?";
        const DEV_GLOBAL_ID out = default_fit_port_bit(die, buffer, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_CLOCK_OUT);
        for (DEV_GLOBAL_ID fanout : die->get_route_info()->get_route_element(out)->get_fanouts()) {
            const DYGR_ROUTE_ELEMENT* wire = die->get_route_info()->get_route_element(fanout);
            if (wire->get_element_enum() != DEV_ELEMENT_PCLK_LEFT && wire->get_element_enum() != DEV_ELEMENT_PCLK_RIGHT)
                continue;
            const DYGR_CLOCK_REGION& r = periphery.at(static_cast<size_t>(wire->get_index()));
            const auto [x0, y0] = r.get_lower_left_corner();
            const auto [x1, y1] = r.get_upper_right_corner();
            expected = "\"CLK_REGION_X" + std::to_string(x0) + "Y" + std::to_string(y0) + "_TO_X" + std::to_string(x1) +
                       "Y" + std::to_string(y1) + "\"";
        }
        EXPECT_NE(region.find(expected), std::string::npos) << region << " " << expected;
    }
}
