// The Torvik LVDS module's device model: receiver and transmitter locations with their
// ports, I/O clusters and periphery clock buffers, the receivers' input buffers and the
// block indexes of the engineering-sample rule, and the DPA trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_io_blocks.h"
#include "host/catalogue/catalogue_lvds_blocks.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;

constexpr int NX = 16;
constexpr int NY = 40;

// Banks of I/O tiles (positive pads only) on the right edge, or one row of tiles at
// (10.., 2) away from every edge, with the catalogue's LVDS channels on them, and a
// PLL group on the bottom edge, away from the banks' border.
struct LVDS_DEVICE_SHAPE {
    int banks = 1;
    int tiles = 2;
    bool inner_row = false;
    bool engineering_sample = false;
    bool pll_group = false;
    std::function<void(CATALOGUE_BUILDER&)> edit;
};

DEV_DEVICE* build_lvds_device(const LVDS_DEVICE_SHAPE& shape) {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_TORVIK;
    part.part = shape.engineering_sample ? static_cast<DEV_PART_ENUM>(CATALOGUE_PART_TORVIK_ENGINEERING_SAMPLE)
                                        : DEV_PART_GENERIC;
    part.name = "lvdschannels";
    part.nx = NX;
    part.ny = NY;
    CATALOGUE_BUILDER b(part);
    const CATALOGUE_IO_BLOCK_TYPES io_types = catalogue_define_io_block_types(b, 1);
    catalogue_define_clock_block_types(b, DEV_FAMILY_TORVIK);
    std::vector<int> banks;
    for (int bank = 0; bank < shape.banks; ++bank) {
        b.add_bank(stl_sprintf("B%d", bank + 1));
        banks.push_back(bank);
        for (int j = 0; j < shape.tiles; ++j) {
            const int x = shape.inner_row ? 10 + j : NX - 1;
            const int y = shape.inner_row ? 2 : 1 + bank * shape.tiles + j;
            const CATALOGUE_IO_BLOCKS io = catalogue_add_io_blocks(b, io_types, x, y, 0, bank);
            const int pin = b.add_pin(stl_sprintf("P%d_%d", bank, j));
            b.add_pad(io.pad, bank, pin)->edit_data().set_string(DEV_PAD_STRING_NAME, stl_sprintf("PIN_%d_%d", bank, j));
        }
    }
    catalogue_add_io_clock_divider_chains(b);
    if (shape.pll_group) catalogue_add_pll_group(b, DEV_FAMILY_TORVIK, 3, 0, 1, 0, 2, 64);
    catalogue_add_lvds_blocks(b, banks);
    if (shape.edit) shape.edit(b);
    return b.finish();
}

// What the I/O and clock modules' device stages leave for the LVDS module: each I/O's
// buffers and pad under a single-ended cluster and a differential one (input and
// output), clock buffer and PLL DPA output locations. `extra_diff_out_obufs` get a
// second differential-output cluster.
struct STAND_IN {
    bool pads_in_diff_clusters = true;
    std::vector<int> extra_diff_out_obufs;
};

FTK_TEST_MODULE_DESC io_and_clock_stand_in(const STAND_IN& stand_in) {
    FTK_TEST_MODULE_DESC desc;
    desc.device_stage = [stand_in](FTK_TEST_MODULE& m) {
        const FPP_SYMBOL IO_CLUSTER = ftk_symbol("IO_CLUSTER");
        const FPP_SYMBOL DIFF_IO_IN = ftk_symbol("DIFF_IO_IN");
        const FPP_SYMBOL DIFF_IO_OUT = ftk_symbol("DIFF_IO_OUT");
        const DYGR_PLACE_INFO* place = m.m_place_info;
        const auto child = [&](DEV_GLOBAL_ID io, DEV_ELEMENT_ENUM element, const char* type) {
            const DEV_GID_VECTOR blocks = place->get_hierarchy_info()->get_child_blocks(io, element, false);
            return m.create_location_with_gid(ftk_symbol(type), blocks.front(), true);
        };
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IO); ++i) {
            const DEV_GLOBAL_ID io = place->get_global_id(DEV_ELEMENT_IO, i);
            FPP_LOCATION* ibuf = child(io, DEV_ELEMENT_IO_INPUT_BUFFER, "IO_INPUT_BUFFER");
            FPP_LOCATION* obuf = child(io, DEV_ELEMENT_IO_OUTPUT_BUFFER, "IO_OUTPUT_BUFFER");
            FPP_LOCATION* pad = child(io, DEV_ELEMENT_IO_PAD, "IO_PAD");
            FPP_LOCATION* se = m.create_location(IO_CLUSTER, stl_sprintf("SE_%d", i), true);
            FPP_LOCATION* diff = m.create_location(IO_CLUSTER, stl_sprintf("DIFF_%d", i), true);
            for (const FPP_SYMBOL& kind : {DIFF_IO_IN, DIFF_IO_OUT})
                diff->add_resource(FPP_RESOURCE::create_constant(kind, FPP_NULL, 1), true);
            for (FPP_LOCATION* member : {ibuf, obuf, pad}) se->add_child(member);
            diff->add_child(ibuf);
            diff->add_child(obuf);
            if (stand_in.pads_in_diff_clusters) diff->add_child(pad);
            if (std::count(stand_in.extra_diff_out_obufs.begin(), stand_in.extra_diff_out_obufs.end(), i) != 0) {
                FPP_LOCATION* other = m.create_location(IO_CLUSTER, stl_sprintf("DIFF_OUT_%d", i), true);
                other->add_resource(FPP_RESOURCE::create_constant(DIFF_IO_OUT, FPP_NULL, 1), true);
                other->add_child(obuf);
            }
        }
        for (DEV_ELEMENT_ENUM element : {DEV_ELEMENT_CLKENA, DEV_ELEMENT_PLL_DPA_OUTPUT}) {
            const FPP_SYMBOL type = ftk_symbol(element == DEV_ELEMENT_CLKENA ? "CLKENA" : "PLL_DPA_OUTPUT");
            for (int i = 0; i < place->get_num_element(element); ++i)
                m.create_location_with_gid(type, place->get_global_id(element, i), false);
        }
        return true;
    };
    return desc;
}

std::unique_ptr<FTK_TEST_LVDS_FIXTURE> lvds_fixture(DEV_DEVICE* device, const STAND_IN& stand_in,
                                                    const FTK_TEST_LVDS_FIXTURE::SETTINGS& settings = {}) {
    return std::make_unique<FTK_TEST_LVDS_FIXTURE>(device, io_and_clock_stand_in(stand_in), settings);
}

std::vector<std::string> port_names(const FPP_LOCATION* location) {
    std::vector<std::string> names;
    for (const FPP_RR_NODE* node : location->rr_nodes()) names.push_back(FPP_SYMBOL(node->port()).name());
    return names;
}

size_t lines_with_level(const FTK_TEST_CAPTURE& capture, const std::string& needle, int level) {
    const std::vector<FTK_TEST_DEBUG_LINE> lines = capture.debug_lines_containing(needle, "FTK");
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [level](const FTK_TEST_DEBUG_LINE& line) { return line.level == level; }));
}

}  // namespace

// Eight banks of one channel each: every receiver has a periphery clock buffer of its
// own; the output buffer of the first transmitter has a second differential cluster.
TEST(FtkModuleLvdsChannels, LocationsPortsClustersAndBuffers) {
    LVDS_DEVICE_SHAPE shape;
    shape.banks = 8;
    std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f =
        lvds_fixture(build_lvds_device(shape), STAND_IN{true, {1}}, {{"ftk_module_lvds_debug", true}});
    ASSERT_TRUE(f->refresh());
    FPP_DEVICE* device = f->device();
    const std::vector<FPP_LOCATION*> receivers = device->locations(FPP_SYMBOL::lookup("LVDS_RX"));
    const std::vector<FPP_LOCATION*> transmitters = device->locations(FPP_SYMBOL::lookup("LVDS_TX"));
    ASSERT_EQ(receivers.size(), 8u);
    ASSERT_EQ(transmitters.size(), 8u);
    EXPECT_EQ(f->probe()->m_lvds_tx_count, 8);
    EXPECT_EQ(f->probe()->m_lvds_obuf_count, 8);

    size_t port_nodes = 0;
    std::vector<const FPP_RR_NODE*> inclks;
    for (size_t i = 0; i < receivers.size(); ++i) {
        SCOPED_TRACE(receivers[i]->name());
        const FPP_LOCATION* rx = receivers[i];
        const FPP_LOCATION* tx = transmitters[i];
        EXPECT_EQ(port_names(rx), (std::vector<std::string>{"CLOCK0", "DPA_CLK_IN0", "DPA_CLK_IN1", "DIVFWDCLK",
                                                            "LOOPBACK_OUT"}));
        EXPECT_EQ(port_names(tx), (std::vector<std::string>{"CLOCK0", "LOOPBACK_IN"}));
        port_nodes += rx->rr_nodes().size() + tx->rr_nodes().size();
        // Loopback partners are neighbours.
        EXPECT_EQ(rx->rr_node(ftk_symbol("LOOPBACK_OUT"))->fanout(),
                  std::vector<FPP_RR_NODE*>{tx->rr_node(ftk_symbol("LOOPBACK_IN"))});
        EXPECT_EQ(tx->x(), rx->x());
        EXPECT_EQ(tx->y(), rx->y() + 1);
        const std::vector<FPP_RR_NODE*>& forwarded = rx->rr_node(ftk_symbol("DIVFWDCLK"))->fanout();
        ASSERT_EQ(forwarded.size(), 1u);
        EXPECT_EQ(FPP_SYMBOL(forwarded.front()->port()).name(), "INCLK");
        EXPECT_EQ(forwarded.front()->location()->type(), ftk_symbol("CLKENA"));
        inclks.push_back(forwarded.front());

        // Each under the differential clusters of its buffer, with a resource of its type.
        const size_t tx_clusters = i == 0 ? 2u : 1u;
        ASSERT_EQ(rx->parents().size(), 1u);
        ASSERT_EQ(tx->parents().size(), tx_clusters);
        EXPECT_EQ(rx->parents().front()->name().rfind("DIFF_", 0), 0u);
        EXPECT_TRUE(rx->parents().front()->has_resource(ftk_symbol("LVDS_RX")));
        for (const FPP_LOCATION* cluster : tx->parents()) EXPECT_TRUE(cluster->has_resource(ftk_symbol("LVDS_TX")));
    }
    EXPECT_EQ(port_nodes, 56u);
    std::sort(inclks.begin(), inclks.end());
    EXPECT_EQ(std::unique(inclks.begin(), inclks.end()) - inclks.begin(), 8);

    // The transmitters' input buffers reach no receiver.
    EXPECT_EQ(lines_with_level(f->capture(), "FTK_MODULE_LVDS      Not connecting:  ", 4), 8u);
    EXPECT_EQ(lines_with_level(f->capture(), "FTK_MODULE_LVDS      connecting to ", 3), 9u);
    EXPECT_EQ(lines_with_level(f->capture(), "Connecting RX to ", 3), 8u);
}

TEST(FtkModuleLvdsChannels, TwoReceiversShareTheirBuffersInclk) {
    LVDS_DEVICE_SHAPE shape;
    shape.tiles = 4;
    std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f = lvds_fixture(build_lvds_device(shape), STAND_IN{});
    ASSERT_TRUE(f->refresh());
    const std::vector<FPP_LOCATION*> buffers = f->device()->locations(ftk_symbol("CLKENA"));
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(port_names(buffers.front()), std::vector<std::string>{"INCLK"});
    EXPECT_EQ(buffers.front()->rr_node(ftk_symbol("INCLK"))->fanin().size(), 2u);
}

TEST(FtkModuleLvdsChannels, BrokenDevicesAreInternalErrors) {
    struct CASE {
        const char* name;
        std::function<void(CATALOGUE_BUILDER&)> edit;
        const char* setting;
        const char* condition;
    };
    // The first transmitter also drives the output buffer of the first receiver's pair.
    const auto fork = [](CATALOGUE_BUILDER& b) {
        const DYGR_PLACE_INFO* place = b.die()->get_place_info();
        b.connect(b.port_route_element(place->get_global_id(DEV_ELEMENT_LVDS_TX, 0), OUT, DB_OPORT_DATAOUT, 0),
                  b.port_route_element(place->get_global_id(DEV_ELEMENT_IO_OUTPUT_BUFFER, 0), IN,
                                       DB_IPORT_BUFFER_IN, 0));
    };
    const CASE cases[] = {
        {"fork", fork, nullptr, "gid_vec.size()==1  \"Expect output_buffer input GID count to be 1\""},
        {"tx hops", nullptr, "ftk_module_create_lvds_rx_tx_locations_depth_limit", "max_depth > 0"},
        {"rx hops", nullptr, "ftk_module_connect_rx_buffers_to_lvds_rx_depth_limit", "max_depth > 0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        LVDS_DEVICE_SHAPE shape;
        shape.edit = c.edit;
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f = lvds_fixture(build_lvds_device(shape), STAND_IN{});
        if (c.setting != nullptr) f->compile().set_setting(c.setting, "0");
        FTK_EXPECT_INTERNAL_ERROR(f->refresh(), c.condition);
    }
}

// Two receivers at (10, 2) and (12, 2) whose pads say bottom edge, block indexes 7 and 9.
TEST(FtkModuleLvdsChannels, ReceiverBlockIndexesOfTheEngineeringSampleRule) {
    struct CASE {
        const char* name;
        bool rule;
        bool pad_debug;
        bool pads;
        const char* condition;
    };
    const CASE cases[] = {
        {"rule", true, false, true, nullptr},
        {"neither, clusters without pads", false, false, false, nullptr},
        {"pad lines", false, true, true, nullptr},
        {"pad lines, clusters without pads", false, true, false,
         "io_pad  \"Expect to find an IO pad given an IO cluster.\""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        LVDS_DEVICE_SHAPE shape;
        shape.tiles = 4;
        shape.inner_row = true;
        shape.engineering_sample = true;
        DEV_DEVICE* device = build_lvds_device(shape);
        const DEV_PAD_INFO* pads = device->get_pad_info();
        for (int id = 0; id < pads->get_number_of_pads(); ++id) {
            DEV_NUMBERED_DATA& data = pads->get_pad(id)->edit_data();
            data.set_bool(DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE, true);
            data.set_bool(DEV_PAD_BOOL_IS_BONDED, true);
            data.set_int(DEV_PAD_INT_EDGE_IO_BLOCK_INDEX, 7 + id);
            data.set_string(DEV_PAD_STRING_DIFF_IO_NAME, stl_sprintf("DIFFIO_B%d", 7 + id));
        }
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f =
            lvds_fixture(device, STAND_IN{c.pads, {}},
                         {{"ftk_module_lvds_enable_es_dpa_placement_restriction", c.rule},
                          {"ftk_module_connect_rx_buffers_to_lvds_rx_debug", c.pad_debug}});
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(f->refresh(), c.condition);
            continue;
        }
        ASSERT_TRUE(f->refresh());
        FTK_TEST_LVDS_PROBE* p = f->probe();
        const std::map<int, int> bottom(p->m_bottom_rx_block_ids.begin(), p->m_bottom_rx_block_ids.end());
        const std::vector<int> bottom_list(p->m_bottom_rx_block_id_list.begin(), p->m_bottom_rx_block_id_list.end());
        EXPECT_TRUE(p->m_top_rx_block_ids.empty());
        EXPECT_TRUE(p->m_top_rx_block_id_list.empty());
        if (c.rule) {
            EXPECT_EQ(bottom, (std::map<int, int>{{10 * 4096 + 2, 7}, {12 * 4096 + 2, 9}}));
            EXPECT_EQ(bottom_list, (std::vector<int>{7, 9}));
        } else {
            EXPECT_TRUE(bottom.empty());
            EXPECT_TRUE(bottom_list.empty());
        }
        EXPECT_EQ(f->capture().debug_lines_containing("BF: io_pad  is_bonded:1  gid ").size(), c.pad_debug ? 2u : 0u);
        const std::vector<FTK_TEST_DEBUG_LINE> constraints = f->capture().debug_lines_containing("BF: loc_constr name ");
        ASSERT_EQ(constraints.size(), c.pad_debug ? 2u : 0u);
        if (c.pad_debug) {
            EXPECT_NE(constraints[0].text.find("  block id 7"), std::string::npos) << constraints[0].text;
            EXPECT_NE(constraints[1].text.find("  block id 9"), std::string::npos) << constraints[1].text;
        }
    }
}

// A DPA chain E0, E1, ... hung on the PLL DPA output's IQTXRXCLK element (at the
// entries), each element feeding the next and, where given, a receiver's DPA input.
// Links are read as "E<k>>E<j>", "E<k>>R<i>.<port>" and "PH>E<k>".
TEST(FtkModuleLvdsDpa, TreesAlongTheirChains) {
    struct CASE {
        const char* name;
        std::vector<int> feeds;
        std::vector<int> entries;
        bool bidirectional;
        std::vector<std::string> links;
        const char* condition;
    };
    const std::vector<std::string> chain_links = {
        "E0>E1", "E0>R0.DPA_CLK_IN0", "E1>E0", "E1>E3", "E1>R0.DPA_CLK_IN1", "E1>R1.DPA_CLK_IN0",
        "E3>E1", "E3>R1.DPA_CLK_IN1", "PH>E0"};
    const CASE cases[] = {
        {"chain", {-1, 0, -1, 1}, {0}, true, chain_links, nullptr},
        {"one way",
         {-1, 0, -1, 1},
         {0},
         false,
         {"E0>E1", "E0>R0.DPA_CLK_IN0", "E1>E3", "E1>R0.DPA_CLK_IN1", "E1>R1.DPA_CLK_IN0", "E3>R1.DPA_CLK_IN1",
          "PH>E0"},
         nullptr},
        {"reversed", {0, -1, -1}, {0}, true, {"E0>E2", "E0>R0.DPA_CLK_IN1", "E2>E0", "E2>R0.DPA_CLK_IN0", "PH>E0"},
         nullptr},
        {"both ends", {0, 1}, {0}, true, {}, "vec.size()==0  \"DPA RE clock tree does not begin nor end with a lone RE.\""},
        {"two entries",
         {-1, 0, 1},
         {0, 1},
         true,
         {"E0>E1", "E0>R0.DPA_CLK_IN0", "E1>E0", "E1>E2", "E1>R0.DPA_CLK_IN1", "E1>R1.DPA_CLK_IN0", "E2>E1",
          "E2>R1.DPA_CLK_IN1", "PH>E0", "PH>E1"},
         nullptr},
        {"three entries", {-1, -1, -1}, {0, 1, 2}, true, {}, "count <= 2  \"Expect only 1 or 2 DPA_REs from a PLL_DPA_OUTPUT block.\""},
        {"none", {}, {}, true, {}, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DEV_GLOBAL_ID> elements;
        LVDS_DEVICE_SHAPE shape;
        shape.tiles = 4;
        shape.pll_group = true;
        shape.edit = [&c, &elements](CATALOGUE_BUILDER& b) {
            const DYGR_PLACE_INFO* place = b.die()->get_place_info();
            const DYGR_PLACE_BLOCK* dpa = place->get_place_block(place->get_global_id(DEV_ELEMENT_PLL_DPA_OUTPUT, 0));
            const DEV_GLOBAL_ID pll_re =
                b.find_route_element(DEV_ELEMENT_IQTXRXCLK, dpa->get_x(), dpa->get_y(), dpa->get_z(), 0);
            for (size_t k = 0; k < c.feeds.size(); ++k) {
                elements.push_back(b.add_route_element(DEV_ELEMENT_DPA_RE, 5, 5, 0, static_cast<int>(k), 1));
                if (k > 0) b.connect(elements[k - 1], elements[k]);
            }
            for (size_t k = 0; k < c.feeds.size(); ++k) {
                if (c.feeds[k] < 0) continue;
                b.connect(elements[k], b.port_route_element(place->get_global_id(DEV_ELEMENT_LVDS_RX, c.feeds[k]), IN,
                                                            DB_IPORT_DPACLKIN, 0));
            }
            for (int entry : c.entries) b.connect(pll_re, elements[static_cast<size_t>(entry)]);
        };
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f =
            lvds_fixture(build_lvds_device(shape), STAND_IN{},
                         {{"ftk_module_dpa_tree_bidirectional", c.bidirectional}, {"ftk_module_lvds_debug", true}});
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(f->refresh(), c.condition);
            continue;
        }
        ASSERT_TRUE(f->refresh());
        const std::vector<FPP_LOCATION*> receivers = f->device()->locations(ftk_symbol("LVDS_RX"));
        const auto name_of = [&](const FPP_RR_NODE* node) -> std::string {
            for (size_t k = 0; k < elements.size(); ++k)
                if (node->location() == nullptr && node->payload() == static_cast<int64_t>(elements[k]))
                    return stl_sprintf("E%d", static_cast<int>(k));
            for (size_t i = 0; i < receivers.size(); ++i)
                if (node->location() == receivers[i])
                    return stl_sprintf("R%d.%s", static_cast<int>(i), FPP_SYMBOL(node->port()).name().c_str());
            return "?" + node->name();
        };
        std::vector<std::string> links;
        for (const FPP_RR_NODE* node : f->device()->rr_nodes()) {
            const bool ph_out = node->port() == ftk_symbol("PH_OUT");
            if (!ph_out && node->location() != nullptr) continue;
            for (const FPP_RR_NODE* to : node->fanout()) links.push_back((ph_out ? "PH" : name_of(node)) + ">" + name_of(to));
        }
        std::sort(links.begin(), links.end());
        EXPECT_EQ(links, c.links);
        // The tree is built once, by the first entry.
        EXPECT_EQ(f->capture().debug_lines_containing("DPA tree already scanned.  Ignoring connecting.").size(),
                  c.entries.size() > 1 ? 1u : 0u);
        EXPECT_EQ(f->capture().has_debug_line_containing("FTK_MODULE_LVDS            Reversing DPA RE list."),
                  std::string(c.name) == "reversed");
    }
}

// The catalogue's TRV44A after the real modules before it: three channels on each of B4
// and B5, in their pairs' differential clusters, with a periphery clock buffer per bank,
// and the DPA lines that the right-edge PLL DPA outputs drive.
TEST(FtkModuleLvdsWholePart, ChannelsAndDpaLinesOfTheDefaultPart) {
    FTK_TEST_LVDS_FIXTURE f("TRV44A");
    ASSERT_TRUE(f.refresh());
    FPP_DEVICE* device = f.device();
    const std::vector<FPP_LOCATION*> receivers = device->locations(ftk_symbol("LVDS_RX"));
    const std::vector<FPP_LOCATION*> transmitters = device->locations(ftk_symbol("LVDS_TX"));
    EXPECT_EQ(receivers.size(), 6u);
    EXPECT_EQ(transmitters.size(), 6u);
    for (const std::vector<FPP_LOCATION*>* channels : {&receivers, &transmitters}) {
        for (const FPP_LOCATION* channel : *channels) {
            ASSERT_EQ(channel->parents().size(), 1u) << channel->name();
            const std::string cluster = channel->parents().front()->name();
            EXPECT_EQ(cluster.substr(cluster.size() - 5), "~DIFF") << channel->name();
        }
    }
    std::vector<size_t> inclk_fanins;
    for (const FPP_LOCATION* buffer : device->locations(ftk_symbol("CLKENA")))
        if (const FPP_RR_NODE* inclk = buffer->rr_node(ftk_symbol("INCLK"))) inclk_fanins.push_back(inclk->fanin().size());
    EXPECT_EQ(inclk_fanins, (std::vector<size_t>{3, 3}));

    // Both lines' heads and the element of every receiver.
    size_t tree_nodes = 0;
    for (const FPP_RR_NODE* node : device->rr_nodes())
        if (node->location() == nullptr && node->payload() >= 0 &&
            FTK_MODULE::gid_to_string(static_cast<DEV_GLOBAL_ID>(node->payload())).find("DPA_RE") != std::string::npos)
            ++tree_nodes;
    EXPECT_EQ(tree_nodes, 8u);
    size_t ph_outs = 0;
    for (const FPP_LOCATION* output : device->locations(ftk_symbol("PLL_DPA_OUTPUT"))) {
        const FPP_RR_NODE* ph_out = output->rr_node(ftk_symbol("PH_OUT"));
        if (ph_out == nullptr) continue;
        ++ph_outs;
        EXPECT_EQ(output->x(), 7);
        EXPECT_EQ(ph_out->fanout().size(), 2u);
    }
    EXPECT_EQ(ph_outs, 3u);
    EXPECT_TRUE(f.capture().internal_errors().empty());
}
