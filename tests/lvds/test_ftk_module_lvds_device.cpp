// The Torvik LVDS module's device model: receiver and transmitter locations with their
// ports, I/O clusters and periphery clock buffers, the receivers' input buffers and the
// block indexes of the engineering-sample rule, and the DPA trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_io_blocks.h"
#include "host/catalogue/catalogue_lvds_blocks.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_enums.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;

// The grid is 16 columns by 40 rows. Banks go on the right edge, in column 15, one tile per row
// starting at row 1.
constexpr int DEV_NX = 16;
constexpr int DEV_NY = 40;

// Banks of I/O tiles (positive pads only) on the right edge, or one row of tiles at
// (10.., 2) away from every edge, with the catalogue's LVDS channels on them, and a
// PLL group on the bottom edge, away from the banks' border.
struct LVDS_DEVICE_SHAPE {
    // Banks and tiles per bank. The tests expect one LVDS channel per two tiles, so the defaults
    // give one bank with one channel, and tiles = 4 gives two channels.
    int banks = 1;
    int tiles = 2;
    // Puts the tiles at x = 10 onwards on row 2 instead of on the right edge; the block-index test
    // relies on this.
    bool inner_row = false;
    // Builds the engineering-sample part instead of the generic one.
    bool engineering_sample = false;
    // Adds a PLL group at x = 3 on the bottom edge.
    bool pll_group = false;
    // Further groups at x = 7, 11, ... on the bottom edge.
    int extra_pll_groups = 0;
    // Runs on the builder after every block is added and before finish. It can therefore connect
    // or add route elements among blocks that already exist.
    std::function<void(CATALOGUE_BUILDER&)> edit;
};

// Builds the catalogue part in order: I/O and clock block types, each bank's tiles with a pin and
// a named pad, the clock divider chains, the PLL groups, the LVDS blocks over all banks, and
// finally the caller's edit.
DEV_DEVICE* build_lvds_device(const LVDS_DEVICE_SHAPE& shape) {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_TORVIK;
    part.part = shape.engineering_sample ? static_cast<DEV_PART_ENUM>(CATALOGUE_PART_TORVIK_ENGINEERING_SAMPLE)
                                        : DEV_PART_GENERIC;
    part.name = "lvdschannels";
    part.nx = DEV_NX;
    part.ny = DEV_NY;
    CATALOGUE_BUILDER b(part);
    const CATALOGUE_IO_BLOCK_TYPES io_types = catalogue_define_io_block_types(b, 1);
    catalogue_define_clock_block_types(b, DEV_FAMILY_TORVIK);
    std::vector<int> banks;
    for (int bank = 0; bank < shape.banks; ++bank) {
        b.add_bank(stl_sprintf("B%d", bank + 1));
        banks.push_back(bank);
        for (int j = 0; j < shape.tiles; ++j) {
            // Right edge: x = 15 and y = 1 + bank * tiles + j, so eight banks of two tiles fill
            // rows 1 to 16. Inner row: x = 10 + j and y = 2, so four tiles sit at x = 10 to 13.
            const int x = shape.inner_row ? 10 + j : DEV_NX - 1;
            const int y = shape.inner_row ? 2 : 1 + bank * shape.tiles + j;
            const CATALOGUE_IO_BLOCKS io = catalogue_add_io_blocks(b, io_types, x, y, 0, bank);
            // The pin is P<bank>_<j> and the pad's name string is PIN_<bank>_<j>.
            const int pin = b.add_pin(stl_sprintf("P%d_%d", bank, j));
            b.add_pad(io.pad, bank, pin)->edit_data().set_string(DEV_PAD_STRING_NAME, stl_sprintf("PIN_%d_%d", bank, j));
        }
    }
    catalogue_add_io_clock_divider_chains(b);
    if (shape.pll_group) catalogue_add_pll_group(b, DEV_FAMILY_TORVIK, 3, 0, 1, 0, 2, 64);
    // Extra group g sits at x = 7 + 4 * g, so a single extra group lands at x = 7.
    for (int g = 0; g < shape.extra_pll_groups; ++g) catalogue_add_pll_group(b, DEV_FAMILY_TORVIK, 7 + 4 * g, 0, 1, 0, 2, 64);
    catalogue_add_lvds_blocks(b, banks);
    // The edit comes last so that it sees every block, the LVDS channels included.
    if (shape.edit) shape.edit(b);
    return b.finish();
}

// What the I/O and clock modules' device stages leave for the LVDS module: each I/O's
// buffers and pad under a single-ended cluster and a differential one (input and
// output), clock buffer and PLL DPA output locations. `extra_diff_out_obufs` get a
// second differential-output cluster.
struct LVDS_DEVICE_STAND_IN {
    // Tests fill these fields by position, as in {true, {1}, false, false, {}, {}}, so reordering
    // them changes what those tests build. When false, pads stay out of the differential clusters,
    // which makes the pad lookup fail in one block-index case.
    bool pads_in_diff_clusters = true;
    // I/O indexes whose output buffer also goes under a cluster DIFF_OUT_<i> that carries only
    // DIFF_IO_OUT.
    std::vector<int> extra_diff_out_obufs;
    // The PLL groups' locations: each group holding its half groups, their PLLs and its
    // LVDS output.
    bool pll_locations = false;
    // A further location "COMMON" over every PLL LVDS output.
    bool common_lvds_parent = false;
    // I/Os whose single-ended (first) or differential cluster selects a PLL reference clock.
    std::vector<int> refclk_se_clusters;
    std::vector<int> refclk_diff_clusters;
};

// Returns a module description whose device stage builds, for each I/O, locations for its input
// buffer, output buffer and pad. It puts them under an SE_<i> cluster over all three and a
// DIFF_<i> cluster over the buffers. It then adds clock buffer and PLL DPA output locations and,
// on request, the PLL group hierarchy. `stand_in` is copied into the stage, so it outlives the
// caller's value.
FTK_TEST_MODULE_DESC dev_io_and_clock_stand_in(const LVDS_DEVICE_STAND_IN& stand_in) {
    FTK_TEST_MODULE_DESC desc;
    desc.device_stage = [stand_in](FTK_TEST_MODULE& m) {
        // The clock module makes its PLL group types whatever the device holds; a test
        // run alone finds them made by no earlier one.
        for (const char* type : {"FFPLL_GROUP", "F_PLL_GROUP"}) ftk_symbol(type);
        const FPP_SYMBOL IO_CLUSTER = ftk_symbol("IO_CLUSTER");
        const FPP_SYMBOL DIFF_IO_IN = ftk_symbol("DIFF_IO_IN");
        const FPP_SYMBOL DIFF_IO_OUT = ftk_symbol("DIFF_IO_OUT");
        const DYGR_PLACE_INFO* place = m.m_place_info;
        // Creates the location for the first child block of `element` under the I/O;
        // blocks.front() needs at least one such child.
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
            // The differential cluster offers one unit each of DIFF_IO_IN and DIFF_IO_OUT.
            for (const FPP_SYMBOL& kind : {DIFF_IO_IN, DIFF_IO_OUT})
                diff->add_resource(FPP_RESOURCE::create_constant(kind, FPP_NULL, 1), true);
            for (FPP_LOCATION* member : {ibuf, obuf, pad}) se->add_child(member);
            const FPP_SYMBOL PLL_REFCLK_SELECT = ftk_symbol("PLL_REFCLK_SELECT");
            // Both clusters get an OPORT_BUFFEROUT node; the quadrant tests look for clock pins
            // driving QUAD_CLK_IN from this port.
            for (FPP_LOCATION* cluster : {se, diff}) FPP_RR_NODE::create(cluster, ftk_symbol("OPORT_BUFFEROUT"));
            // I/O index i can select a PLL reference clock on its single-ended cluster when listed
            // in refclk_se_clusters, and on its differential one when listed in
            // refclk_diff_clusters.
            if (std::count(stand_in.refclk_se_clusters.begin(), stand_in.refclk_se_clusters.end(), i) != 0)
                se->add_resource(FPP_RESOURCE::create_constant(PLL_REFCLK_SELECT, FPP_NULL, 1), true);
            if (std::count(stand_in.refclk_diff_clusters.begin(), stand_in.refclk_diff_clusters.end(), i) != 0)
                diff->add_resource(FPP_RESOURCE::create_constant(PLL_REFCLK_SELECT, FPP_NULL, 1), true);
            // Both buffers sit in both clusters; the pad joins the differential one only with
            // pads_in_diff_clusters.
            diff->add_child(ibuf);
            diff->add_child(obuf);
            if (stand_in.pads_in_diff_clusters) diff->add_child(pad);
            // The extra cluster gives this output buffer a second differential parent.
            if (std::count(stand_in.extra_diff_out_obufs.begin(), stand_in.extra_diff_out_obufs.end(), i) != 0) {
                FPP_LOCATION* other = m.create_location(IO_CLUSTER, stl_sprintf("DIFF_OUT_%d", i), true);
                other->add_resource(FPP_RESOURCE::create_constant(DIFF_IO_OUT, FPP_NULL, 1), true);
                other->add_child(obuf);
            }
        }
        // Every clock buffer and every PLL DPA output gets a location by its gid.
        for (DEV_ELEMENT_ENUM element : {DEV_ELEMENT_CLKENA, DEV_ELEMENT_PLL_DPA_OUTPUT}) {
            const FPP_SYMBOL type = ftk_symbol(element == DEV_ELEMENT_CLKENA ? "CLKENA" : "PLL_DPA_OUTPUT");
            for (int i = 0; i < place->get_num_element(element); ++i)
                m.create_location_with_gid(type, place->get_global_id(element, i), false);
        }
        if (!stand_in.pll_locations) return true;
        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
        // Parents are listed before children, so each element's parent location already exists
        // when location_by_payload looks it up. An LVDS output hangs straight under its FFPLL
        // group.
        const std::pair<DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM> members[] = {
            {DEV_ELEMENT_FFPLL_GROUP, DEV_ELEMENT_INVALID},
            {DEV_ELEMENT_F_PLL_GROUP, DEV_ELEMENT_FFPLL_GROUP},
            {DEV_ELEMENT_FRACTIONAL_PLL, DEV_ELEMENT_F_PLL_GROUP},
            {DEV_ELEMENT_PLL_LVDS_OUTPUT, DEV_ELEMENT_FFPLL_GROUP},
        };
        for (const auto& [element, parent] : members) {
            for (int i = 0; i < place->get_num_element(element); ++i) {
                const DEV_GLOBAL_ID gid = place->get_global_id(element, i);
                FPP_LOCATION* location =
                    m.create_location_with_gid(ftk_symbol(dev_element_debug_name(element)), gid, true);
                if (parent != DEV_ELEMENT_INVALID)
                    m.m_fpp_device->location_by_payload(hierarchy->find_parent(gid, parent))->add_child(location);
            }
        }
        if (stand_in.common_lvds_parent) {
            // COMMON becomes a second parent of every PLL LVDS output.
            FPP_LOCATION* common = m.create_location(ftk_symbol("COMMON"), "COMMON", false);
            for (FPP_LOCATION* output : m.m_fpp_device->locations(ftk_symbol("PLL_LVDS_OUTPUT"))) common->add_child(output);
        }
        return true;
    };
    return desc;
}

std::unique_ptr<FTK_TEST_LVDS_FIXTURE> dev_lvds_fixture(DEV_DEVICE* device, const LVDS_DEVICE_STAND_IN& stand_in,
                                                    const FTK_TEST_LVDS_FIXTURE::SETTINGS& settings = {}) {
    return std::make_unique<FTK_TEST_LVDS_FIXTURE>(device, dev_io_and_clock_stand_in(stand_in), settings);
}

// Port names come in the order of the location's rr nodes, so comparing against literal lists also
// pins down the creation order.
std::vector<std::string> dev_port_names(const FPP_LOCATION* location) {
    std::vector<std::string> names;
    for (const FPP_RR_NODE* node : location->rr_nodes()) names.push_back(FPP_SYMBOL(node->port()).name());
    return names;
}

// Counts the FTK debug lines that contain `needle` and have exactly `level`.
size_t dev_lines_with_level(const FTK_TEST_CAPTURE& capture, const std::string& needle, int level) {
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
        dev_lvds_fixture(build_lvds_device(shape), LVDS_DEVICE_STAND_IN{true, {1}, false, false, {}, {}}, {{"ftk_module_lvds_debug", true}});
    ASSERT_TRUE(f->refresh());
    FPP_DEVICE* device = f->device();
    const std::vector<FPP_LOCATION*> receivers = device->locations(FPP_SYMBOL::lookup("LVDS_RX"));
    const std::vector<FPP_LOCATION*> transmitters = device->locations(FPP_SYMBOL::lookup("LVDS_TX"));
    ASSERT_EQ(receivers.size(), 8u);
    ASSERT_EQ(transmitters.size(), 8u);
    // Both counts equal the eight banks.
    EXPECT_EQ(f->probe()->m_lvds_tx_count, 8);
    EXPECT_EQ(f->probe()->m_lvds_obuf_count, 8);

    size_t port_nodes = 0;
    std::vector<const FPP_RR_NODE*> inclks;
    for (size_t i = 0; i < receivers.size(); ++i) {
        SCOPED_TRACE(receivers[i]->name());
        const FPP_LOCATION* rx = receivers[i];
        const FPP_LOCATION* tx = transmitters[i];
        // Five rr nodes per receiver and two per transmitter, in this order.
        EXPECT_EQ(dev_port_names(rx), (std::vector<std::string>{"CLOCK0", "DPA_CLK_IN0", "DPA_CLK_IN1", "DIVFWDCLK",
                                                            "LOOPBACK_OUT"}));
        EXPECT_EQ(dev_port_names(tx), (std::vector<std::string>{"CLOCK0", "LOOPBACK_IN"}));
        // Seven nodes per channel over eight channels gives the 56 checked after the loop.
        port_nodes += rx->rr_nodes().size() + tx->rr_nodes().size();
        // Loopback partners are neighbours.
        EXPECT_EQ(rx->rr_node(ftk_symbol("LOOPBACK_OUT"))->fanout(),
                  std::vector<FPP_RR_NODE*>{tx->rr_node(ftk_symbol("LOOPBACK_IN"))});
        EXPECT_EQ(tx->x(), rx->x());
        // The transmitter sits one row above its receiver.
        EXPECT_EQ(tx->y(), rx->y() + 1);
        // The forwarded divided clock goes to exactly one clock buffer's INCLK.
        const std::vector<FPP_RR_NODE*>& forwarded = rx->rr_node(ftk_symbol("DIVFWDCLK"))->fanout();
        ASSERT_EQ(forwarded.size(), 1u);
        EXPECT_EQ(FPP_SYMBOL(forwarded.front()->port()).name(), "INCLK");
        EXPECT_EQ(forwarded.front()->location()->type(), ftk_symbol("CLKENA"));
        inclks.push_back(forwarded.front());

        // Each under the differential clusters of its buffer, with a resource of its type.
        const size_t tx_clusters = i == 0 ? 2u : 1u;
        ASSERT_EQ(rx->parents().size(), 1u);
        ASSERT_EQ(tx->parents().size(), tx_clusters);
        // The receiver's single parent must be a DIFF_ cluster holding an LVDS_RX resource, and
        // every transmitter parent must hold LVDS_TX.
        EXPECT_EQ(rx->parents().front()->name().rfind("DIFF_", 0), 0u);
        EXPECT_TRUE(rx->parents().front()->has_resource(ftk_symbol("LVDS_RX")));
        for (const FPP_LOCATION* cluster : tx->parents()) EXPECT_TRUE(cluster->has_resource(ftk_symbol("LVDS_TX")));
    }
    EXPECT_EQ(port_nodes, 56u);
    // Sorting, then unique, counts distinct INCLK nodes; eight means no two receivers share a
    // buffer.
    std::sort(inclks.begin(), inclks.end());
    EXPECT_EQ(std::unique(inclks.begin(), inclks.end()) - inclks.begin(), 8);

    // The transmitters' input buffers reach no receiver.
    EXPECT_EQ(dev_lines_with_level(f->capture(), "FTK_MODULE_LVDS      Not connecting:  ", 4), 8u);
    EXPECT_EQ(dev_lines_with_level(f->capture(), "FTK_MODULE_LVDS      connecting to ", 3), 9u);
    EXPECT_EQ(dev_lines_with_level(f->capture(), "Connecting RX to ", 3), 8u);
}

// Four tiles in one bank give two channels. Both forwarded clocks reach the bank's only clock
// buffer, so its INCLK has two fanins.
TEST(FtkModuleLvdsChannels, TwoReceiversShareTheirBuffersInclk) {
    LVDS_DEVICE_SHAPE shape;
    shape.tiles = 4;
    std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f = dev_lvds_fixture(build_lvds_device(shape), LVDS_DEVICE_STAND_IN{});
    ASSERT_TRUE(f->refresh());
    const std::vector<FPP_LOCATION*> buffers = f->device()->locations(ftk_symbol("CLKENA"));
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(dev_port_names(buffers.front()), std::vector<std::string>{"INCLK"});
    EXPECT_EQ(buffers.front()->rr_node(ftk_symbol("INCLK"))->fanin().size(), 2u);
}

TEST(FtkModuleLvdsChannels, BrokenDevicesAreInternalErrors) {
    // The first transmitter also drives the output buffer of the first receiver's pair.
    const auto fork = [](CATALOGUE_BUILDER& b) {
        const DYGR_PLACE_INFO* place = b.die()->get_place_info();
        b.connect(b.port_route_element(place->get_global_id(DEV_ELEMENT_LVDS_TX, 0), OUT, DB_OPORT_DATAOUT, 0),
                  b.port_route_element(place->get_global_id(DEV_ELEMENT_IO_OUTPUT_BUFFER, 0), IN,
                                       DB_IPORT_BUFFER_IN, 0));
    };
    LVDS_DEVICE_SHAPE shape;
    shape.edit = fork;
    std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f = dev_lvds_fixture(build_lvds_device(shape), LVDS_DEVICE_STAND_IN{});
    // The refresh must end in an internal error with the quoted condition text.
    FTK_EXPECT_INTERNAL_ERROR(f->refresh(), "gid_vec.size()==1  \"Expect output_buffer input GID count to be 1\"");
}

// A walk of no hops finds no channel: the user's setting, refused, and the default used.
TEST(FtkModuleLvdsChannels, DepthLimitsBelowOneAreRefused) {
    // Each depth-limit setting is set to 0 on its own fixture. The refresh still succeeds without
    // internal errors, the range message is captured verbatim, and receiver locations still
    // appear.
    for (const char* setting : {"ftk_module_create_lvds_rx_tx_locations_depth_limit",
                                "ftk_module_connect_rx_buffers_to_lvds_rx_depth_limit"}) {
        SCOPED_TRACE(setting);
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f =
            dev_lvds_fixture(build_lvds_device(LVDS_DEVICE_SHAPE{}), LVDS_DEVICE_STAND_IN{});
        f->compile().set_setting(setting, "0");
        EXPECT_TRUE(f->refresh());
        EXPECT_TRUE(f->compile().capture().internal_errors().empty());
        const std::string text =
            std::string("Setting ") + setting + " has the value 0, outside the range 1 to 2147483647 that it accepts";
        const std::vector<std::string> texts = f->compile().capture().texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end());
        EXPECT_FALSE(f->device()->locations(ftk_symbol("LVDS_RX")).empty());
    }
}

// Two receivers at (10, 2) and (12, 2) whose pads say bottom edge, block indexes 7 and 9.
TEST(FtkModuleLvdsChannels, ReceiverBlockIndexesOfTheEngineeringSampleRule) {
    // Per case: whether the ES DPA restriction setting is on, whether pad debugging is on, whether
    // pads go in differential clusters, and the expected internal-error condition or null.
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
        // Every pad is marked bonded and on the bottom edge, with block index 7 + id and name
        // DIFFIO_B<7 + id>. The receivers sit on pads 0 and 2, so they get 7 and 9.
        for (int id = 0; id < pads->get_number_of_pads(); ++id) {
            DEV_NUMBERED_DATA& data = pads->get_pad(id)->edit_data();
            data.set_bool(DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE, true);
            data.set_bool(DEV_PAD_BOOL_IS_BONDED, true);
            data.set_int(DEV_PAD_INT_EDGE_IO_BLOCK_INDEX, 7 + id);
            data.set_string(DEV_PAD_STRING_DIFF_IO_NAME, stl_sprintf("DIFFIO_B%d", 7 + id));
        }
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f =
            dev_lvds_fixture(device, LVDS_DEVICE_STAND_IN{c.pads, {}, false, false, {}, {}},
                         {{"ftk_module_lvds_enable_es_dpa_placement_restriction", c.rule},
                          {"ftk_module_connect_rx_buffers_to_lvds_rx_debug", c.pad_debug}});
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(f->refresh(), c.condition);
            continue;
        }
        ASSERT_TRUE(f->refresh());
        FTK_TEST_LVDS_PROBE* p = f->probe();
        // Copied into ordered containers for comparison with literals.
        const std::map<int, int> bottom(p->m_bottom_rx_block_ids.begin(), p->m_bottom_rx_block_ids.end());
        const std::vector<int> bottom_list(p->m_bottom_rx_block_id_list.begin(), p->m_bottom_rx_block_id_list.end());
        EXPECT_TRUE(p->m_top_rx_block_ids.empty());
        EXPECT_TRUE(p->m_top_rx_block_id_list.empty());
        if (c.rule) {
            // Keys are x * 4096 + y, so (10, 2) gives 40962 and (12, 2) gives 49154. The list
            // holds the indexes in the same order.
            EXPECT_EQ(bottom, (std::map<int, int>{{10 * 4096 + 2, 7}, {12 * 4096 + 2, 9}}));
            EXPECT_EQ(bottom_list, (std::vector<int>{7, 9}));
        } else {
            // With the rule off, nothing is recorded even though the pads carry indexes.
            EXPECT_TRUE(bottom.empty());
            EXPECT_TRUE(bottom_list.empty());
        }
        // Pad and location-constraint debug lines appear once per receiver, and only with pad
        // debugging on.
        const std::vector<FTK_TEST_DEBUG_LINE> io_pads = f->capture().debug_lines_containing("BF: io_pad  is_bonded:1  gid ");
        ASSERT_EQ(io_pads.size(), c.pad_debug ? 2u : 0u);
        const std::vector<FTK_TEST_DEBUG_LINE> constraints = f->capture().debug_lines_containing("BF: loc_constr name ");
        ASSERT_EQ(constraints.size(), c.pad_debug ? 2u : 0u);
        if (c.pad_debug) {
            // The pad by its id, which two runs share, never by its address.
            EXPECT_NE(io_pads[0].text.find("   pad 0  "), std::string::npos) << io_pads[0].text;
            EXPECT_NE(io_pads[1].text.find("   pad 2  "), std::string::npos) << io_pads[1].text;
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
        // For each DPA element k, the index of the receiver it feeds, or -1 for none.
        std::vector<int> feeds;
        // The elements that the PLL DPA output's element connects to.
        std::vector<int> entries;
        // Value given to the bidirectional DPA tree setting.
        bool bidirectional;
        std::vector<std::string> links;
        const char* condition;
    };
    // Traced from feeds {-1, 0, -1, 1}: E1 feeds R0 and E3 feeds R1. Each receiver takes
    // DPA_CLK_IN1 from its feeder and DPA_CLK_IN0 from the element kept before it. E2 feeds
    // nothing and is left out, so E1 links to E3 and feeds R1.DPA_CLK_IN0. Kept elements link both
    // ways.
    const std::vector<std::string> chain_links = {
        "E0>E1", "E0>R0.DPA_CLK_IN0", "E1>E0", "E1>E3", "E1>R0.DPA_CLK_IN1", "E1>R1.DPA_CLK_IN0",
        "E3>E1", "E3>R1.DPA_CLK_IN1", "PH>E0"};
    // "one way" keeps only the forward links. In "reversed", the lone E2 leads, then E0, with E1
    // left out. In "two entries", PH reaches both entries. Two feeding ends, or three entries, are
    // internal errors. No elements give no links.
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
        // Captures the case and `elements` by reference. The lambda runs inside build_lvds_device
        // during this iteration and fills `elements` for name_of below.
        shape.edit = [&c, &elements](CATALOGUE_BUILDER& b) {
            const DYGR_PLACE_INFO* place = b.die()->get_place_info();
            const DYGR_PLACE_BLOCK* dpa = place->get_place_block(place->get_global_id(DEV_ELEMENT_PLL_DPA_OUTPUT, 0));
            // The PLL-side element sits at the DPA output's own x, y and z.
            const DEV_GLOBAL_ID pll_re =
                b.find_route_element(DEV_ELEMENT_IQTXRXCLK, dpa->get_x(), dpa->get_y(), dpa->get_z(), 0);
            for (size_t k = 0; k < c.feeds.size(); ++k) {
                // All DPA elements sit at (5, 5, 0) with index k, each chained only forward to the
                // next. Any backward links in the expected lists come from the module.
                elements.push_back(b.add_route_element(DEV_ELEMENT_DPA_RE, 5, 5, 0, static_cast<int>(k), 1));
                if (k > 0) b.connect(elements[k - 1], elements[k]);
            }
            for (size_t k = 0; k < c.feeds.size(); ++k) {
                if (c.feeds[k] < 0) continue;
                // Element k drives the DPACLKIN port element of receiver feeds[k].
                b.connect(elements[k], b.port_route_element(place->get_global_id(DEV_ELEMENT_LVDS_RX, c.feeds[k]), IN,
                                                            DB_IPORT_DPACLKIN, 0));
            }
            for (int entry : c.entries) b.connect(pll_re, elements[static_cast<size_t>(entry)]);
        };
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f =
            dev_lvds_fixture(build_lvds_device(shape), LVDS_DEVICE_STAND_IN{true, {}, true, false, {}, {}},
                         {{"ftk_module_dpa_tree_bidirectional", c.bidirectional}, {"ftk_module_lvds_debug", true}});
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(f->refresh(), c.condition);
            continue;
        }
        ASSERT_TRUE(f->refresh());
        const std::vector<FPP_LOCATION*> receivers = f->device()->locations(ftk_symbol("LVDS_RX"));
        // Free nodes, those without a location, are named by matching their payload to an element
        // gid. Receiver port nodes are named by receiver index and port. Anything else becomes "?"
        // plus its name, so a stray node shows up in the comparison.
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
        // Only free nodes and PH_OUT nodes contribute links; sorting removes any dependence on
        // creation order.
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
// the DPA lines that the right-edge PLL DPA outputs drive, and the banks' clock trees.
TEST(FtkModuleLvdsWholePart, ChannelsAndDpaLinesOfTheDefaultPart) {
    FTK_TEST_LVDS_FIXTURE f("TRV44A");
    ASSERT_TRUE(f.refresh());
    FPP_DEVICE* device = f.device();
    const std::vector<FPP_LOCATION*> receivers = device->locations(ftk_symbol("LVDS_RX"));
    const std::vector<FPP_LOCATION*> transmitters = device->locations(ftk_symbol("LVDS_TX"));
    // Three channels on each of the two banks.
    EXPECT_EQ(receivers.size(), 6u);
    EXPECT_EQ(transmitters.size(), 6u);
    for (const std::vector<FPP_LOCATION*>* channels : {&receivers, &transmitters}) {
        for (const FPP_LOCATION* channel : *channels) {
            ASSERT_EQ(channel->parents().size(), 1u) << channel->name();
            const std::string cluster = channel->parents().front()->name();
            // Each channel has a single parent cluster whose name ends in "~DIFF", its last five
            // characters.
            EXPECT_EQ(cluster.substr(cluster.size() - 5), "~DIFF") << channel->name();
        }
    }
    std::vector<size_t> inclk_fanins;
    for (const FPP_LOCATION* buffer : device->locations(ftk_symbol("CLKENA")))
        if (const FPP_RR_NODE* inclk = buffer->rr_node(ftk_symbol("INCLK"))) inclk_fanins.push_back(inclk->fanin().size());
    // One INCLK per bank, each reached by that bank's three receivers.
    EXPECT_EQ(inclk_fanins, (std::vector<size_t>{3, 3}));

    // Both lines' heads and the element of every receiver.
    size_t tree_nodes = 0;
    // Counts free nodes whose payload gid prints with DPA_RE; negative payloads are skipped before
    // the cast.
    for (const FPP_RR_NODE* node : device->rr_nodes())
        if (node->location() == nullptr && node->payload() >= 0 &&
            FTK_MODULE::gid_to_string(static_cast<DEV_GLOBAL_ID>(node->payload())).find("DPA_RE") != std::string::npos)
            ++tree_nodes;
    EXPECT_EQ(tree_nodes, 8u);
    size_t ph_outs = 0;
    // Only PLL DPA outputs with a PH_OUT node count. Each of the three must sit at x = 7 and drive
    // two nodes.
    for (const FPP_LOCATION* output : device->locations(ftk_symbol("PLL_DPA_OUTPUT"))) {
        const FPP_RR_NODE* ph_out = output->rr_node(ftk_symbol("PH_OUT"));
        if (ph_out == nullptr) continue;
        ++ph_outs;
        EXPECT_EQ(output->x(), 7);
        EXPECT_EQ(ph_out->fanout().size(), 2u);
    }
    EXPECT_EQ(ph_outs, 3u);

    // The PLL elements of the right-edge, bottom and top groups feed the network's input;
    // those of the left edge end there.
    const DYGR_DIE_INFO* die = f.probe()->m_die_info;
    std::vector<std::string> lvdsclk_outputs;
    for (const FPP_LOCATION* output : device->locations(ftk_symbol("PLL_LVDS_OUTPUT"))) {
        SCOPED_TRACE(output->name());
        // From each LVDS output block, its LVDSCLK port element must be a PLL LVDS clock output
        // feeding a single IQTXRXCLK element.
        const DEV_GLOBAL_ID port_re = f.probe()->get_oport_re_gid_from_block_gid(
            static_cast<DEV_GLOBAL_ID>(output->payload()), DB_OPORT_LVDSCLK);
        ASSERT_NE(port_re, DEV_ILLEGAL_GLOBAL_ID);
        EXPECT_EQ(die->get_element_enum(port_re), DEV_ELEMENT_PLL_LVDS_CLK_OUT);
        ASSERT_EQ(die->get_fanouts(port_re).size(), 1u);
        const DEV_GLOBAL_ID pll_re = die->get_fanouts(port_re).front();
        EXPECT_EQ(die->get_element_enum(pll_re), DEV_ELEMENT_IQTXRXCLK);
        // A left-edge output's PLL element has no fanout, and that output gets no LVDSCLK node;
        // every other output has both.
        const bool left = output->x() == 0;
        EXPECT_EQ(die->get_fanouts(pll_re).size(), left ? 0u : 1u);
        EXPECT_EQ(output->rr_node(ftk_symbol("LVDSCLK")) != nullptr, !left);
        if (!left) lvdsclk_outputs.push_back(output->name());
    }
    // Expected in device location order.
    EXPECT_EQ(lvdsclk_outputs, (std::vector<std::string>{"PLL_LVDS_OUTPUT_X7_Y0_N74", "PLL_LVDS_OUTPUT_X7_Y0_N77",
                                                         "PLL_LVDS_OUTPUT_X7_Y2_N74", "PLL_LVDS_OUTPUT_X7_Y4_N74",
                                                         "PLL_LVDS_OUTPUT_X1_Y0_N74", "PLL_LVDS_OUTPUT_X5_Y19_N74"}));
    // Collects every FFPLL group above an output with LVDSCLK; exactly these groups must carry an
    // LVDSCLK resource.
    std::set<const FPP_LOCATION*> lvdsclk_groups;
    for (const FPP_LOCATION* output : device->locations(ftk_symbol("PLL_LVDS_OUTPUT")))
        if (output->rr_node(ftk_symbol("LVDSCLK")) != nullptr)
            for (const FPP_LOCATION* group : output->ancestors(ftk_symbol("FFPLL_GROUP"))) lvdsclk_groups.insert(group);
    for (const FPP_LOCATION* group : device->locations(ftk_symbol("FFPLL_GROUP")))
        EXPECT_EQ(group->has_resource(ftk_symbol("LVDSCLK")), lvdsclk_groups.count(group) != 0) << group->name();
    EXPECT_FALSE(lvdsclk_groups.empty());

    // One quadrant per bank, each fed through its tree node by every such output and by
    // the dedicated clock pins' clusters, and feeding its bank's channels.
    std::vector<std::string> quadrants;
    for (const FPP_LOCATION* quad : f.probe()->m_lvds_quad_locations) {
        SCOPED_TRACE(quad->name());
        quadrants.push_back(quad->name());
        const FPP_RR_NODE* in = quad->rr_node(ftk_symbol("QUAD_CLK_IN"));
        ASSERT_NE(in, nullptr);
        size_t tree_nodes_in = 0;
        std::vector<std::string> clock_pins;
        // A fanin without a location is the tree node in front of the quadrant, and all six
        // LVDSCLK outputs must feed it. Every other fanin must be an OPORT_BUFFEROUT port on a
        // cluster that can select a PLL reference clock.
        for (const FPP_RR_NODE* from : in->fanin()) {
            if (from->location() == nullptr) {
                ++tree_nodes_in;
                EXPECT_EQ(from->fanin().size(), lvdsclk_outputs.size());
            } else {
                EXPECT_EQ(FPP_SYMBOL(from->port()).name(), "OPORT_BUFFEROUT");
                EXPECT_TRUE(from->location()->has_resource(ftk_symbol("PLL_REFCLK_SELECT")));
                clock_pins.push_back(from->location()->name());
            }
        }
        EXPECT_EQ(tree_nodes_in, 1u);
        // Four clock pins, each through both its single-ended and its ~DIFF cluster, hence eight.
        EXPECT_EQ(clock_pins, (std::vector<std::string>{"PIN_A1", "PIN_A1~DIFF", "PIN_B1", "PIN_B1~DIFF", "PIN_C1",
                                                        "PIN_C1~DIFF", "PIN_D1", "PIN_D1~DIFF"}));
        const FPP_RR_NODE* out = quad->rr_node(ftk_symbol("QUAD_CLK_OUT"));
        ASSERT_NE(out, nullptr);
        // Six CLOCK0 inputs, the three receivers and three transmitters of the quadrant's bank,
        // all in its column.
        EXPECT_EQ(out->fanout().size(), 6u);
        for (const FPP_RR_NODE* clock : out->fanout()) {
            EXPECT_EQ(FPP_SYMBOL(clock->port()).name(), "CLOCK0");
            EXPECT_EQ(clock->location()->x(), quad->x());
        }
    }
    EXPECT_EQ(quadrants, (std::vector<std::string>{"LVDS_CLK_TREE_X7_Y1_N703", "LVDS_CLK_TREE_X7_Y7_N703"}));
    // The right-edge group on the corner row holds the second output.
    ASSERT_EQ(f.probe()->m_all_rotators.size(), 1u);
    EXPECT_EQ(f.probe()->m_output_rotators, f.probe()->m_all_rotators);

    // The device dump shows the same: both quadrants, the groups' resources, the clock
    // pins' links and the rotator's two marked sources.
    std::ostringstream dump;
    device->write(dump);
    size_t quadrant_lines = 0;
    size_t lvdsclk_resources = 0;
    size_t pin_links = 0;
    size_t rotator_sources = 0;
    // The two QUAD_CLK_IN ids joined by spaces in quadrant order. A pin's dump line counts only if
    // it lists them together in that order.
    const std::string quad_in_ids =
        " " + std::to_string(f.probe()->m_lvds_quad_locations[0]->rr_node(ftk_symbol("QUAD_CLK_IN"))->id()) + " " +
        std::to_string(f.probe()->m_lvds_quad_locations[1]->rr_node(ftk_symbol("QUAD_CLK_IN"))->id());
    std::istringstream lines(dump.str());
    // Scans the text dump line by line for the same facts checked through the API above.
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"LVDS_CLK_TREE_X") != std::string::npos && line.find(" types LVDS_QUADRANT ") != std::string::npos)
            ++quadrant_lines;
        if (line.find("resource LVDSCLK ") != std::string::npos) ++lvdsclk_resources;
        if (line.find(".OPORT_BUFFEROUT\"") != std::string::npos && line.find(quad_in_ids) != std::string::npos)
            ++pin_links;
        if (line.find(".LVDSCLK~") != std::string::npos && line.find("mark SOURCE_ROTATOR") != std::string::npos)
            ++rotator_sources;
    }
    EXPECT_EQ(quadrant_lines, 2u);
    // One LVDSCLK resource line per group collected above.
    EXPECT_EQ(lvdsclk_resources, lvdsclk_groups.size());
    EXPECT_EQ(pin_links, 8u);
    EXPECT_EQ(rotator_sources, 2u);
    const DYGR_PLACE_INFO* place = f.probe()->m_place_info;
    std::vector<std::pair<int, int>> top_bottom;
    // is_top_bottom_pll must match geometry: a PLL on the first or last row that lies in neither
    // the first nor the last column. For example, (x, 0) with 0 < x < nx - 1.
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_FRACTIONAL_PLL); ++i) {
        const DEV_GLOBAL_ID pll = place->get_global_id(DEV_ELEMENT_FRACTIONAL_PLL, i);
        const DYGR_PLACE_BLOCK* block = place->get_place_block(pll);
        const bool on_side = block->get_x() == 0 || block->get_x() == place->get_nx() - 1;
        const bool on_edge_row = block->get_y() == 0 || block->get_y() == place->get_ny() - 1;
        EXPECT_EQ(CUT_FFPLL_LOC_INFO::is_top_bottom_pll(f.probe()->m_die_info, pll), on_edge_row && !on_side)
            << block->get_x() << "," << block->get_y();
        if (on_edge_row && !on_side) top_bottom.emplace_back(block->get_x(), block->get_y());
    }
    EXPECT_FALSE(top_bottom.empty());
    EXPECT_TRUE(f.capture().internal_errors().empty());
}

namespace {

// The LVDS clock network behind one PLL LVDS output: its PLL element feeds a system-clock
// input with `outputs` outputs; output k drives tree element k (at (5, 5 + k, 3)) when
// k is listed in `trees`, whose second element feeds the channels' clock inputs.
struct LVDS_CLOCK_NET {
    // Outputs of the system-clock input; the walk expects exactly two, and the three-output case
    // fails.
    int outputs = 2;
    // Output k is connected to tree k for each k listed here.
    std::vector<int> trees = {0};
    // The second element reaches the receiver through a DPA element.
    bool through_dpa = false;
};

// The first element of tree k; the second feeds the first transmitter's and the first
// receiver's clock inputs.
DEV_GLOBAL_ID lvds_tree_element(CATALOGUE_BUILDER& b, int k, bool through_dpa = false) {
    // Reuses tree k when an earlier net made it, so nets listing the same k share its elements,
    // and the first net's through_dpa choice stands.
    const DEV_GLOBAL_ID tree = b.find_route_element(DEV_ELEMENT_LVDS_CLOCK_TREE_RE, 5, 5 + k, 3, 0);
    if (tree != DEV_ILLEGAL_GLOBAL_ID) return tree;
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DEV_GLOBAL_ID first = b.add_route_element(DEV_ELEMENT_LVDS_CLOCK_TREE_RE, 5, 5 + k, 3, 0, 1);
    const DEV_GLOBAL_ID second = b.add_route_element(DEV_ELEMENT_LVDS_CLOCK_TREE_RE, 5, 5 + k, 3, 1, 1);
    b.connect(first, second);
    // The transmitter's clock is connected before the receiver's, the order dev_channel_clocks
    // expects among the fanouts.
    b.connect(second, b.port_route_element(place->get_global_id(DEV_ELEMENT_LVDS_TX, 0), IN, DB_IPORT_CLK0, 0));
    const DEV_GLOBAL_ID rx_clk = b.port_route_element(place->get_global_id(DEV_ELEMENT_LVDS_RX, 0), IN, DB_IPORT_CLK0, 0);
    // With through_dpa, the second element reaches the receiver's CLK0 through a DPA element at
    // index 2.
    if (through_dpa) {
        const DEV_GLOBAL_ID dpa = b.add_route_element(DEV_ELEMENT_DPA_RE, 5, 5 + k, 3, 2, 1);
        b.connect(second, dpa);
        b.connect(dpa, rx_clk);
    } else {
        b.connect(second, rx_clk);
    }
    return first;
}

// Hangs a system-clock input on the PLL element of LVDS output `lvds_output` and gives it
// net.outputs outputs, tree-linked as listed.
void add_lvds_clock_net(CATALOGUE_BUILDER& b, int lvds_output, const LVDS_CLOCK_NET& net) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PLACE_BLOCK* output =
        place->get_place_block(place->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, lvds_output));
    const DEV_GLOBAL_ID pll_re =
        b.find_route_element(DEV_ELEMENT_IQTXRXCLK, output->get_x(), output->get_y(), output->get_z(), 0);
    // The input sits at (3 + lvds_output, 1, 0) with index 0 and its outputs at indexes 1 onwards,
    // so output 1's net lands at x = 4, apart from output 0's.
    const DEV_GLOBAL_ID input = b.add_route_element(DEV_ELEMENT_IM_SYSCLK_RE, 3 + lvds_output, 1, 0, 0, 1);
    b.connect(pll_re, input);
    for (int k = 0; k < net.outputs; ++k) {
        const DEV_GLOBAL_ID out = b.add_route_element(DEV_ELEMENT_IM_SYSCLK_RE, 3 + lvds_output, 1, 0, 1 + k, 1);
        b.connect(input, out);
        if (std::count(net.trees.begin(), net.trees.end(), k) != 0) b.connect(out, lvds_tree_element(b, k, net.through_dpa));
    }
}

// A node without a location is named "free." plus its port.
std::vector<std::string> dev_fanout_names(const FPP_RR_NODE* node) {
    std::vector<std::string> names;
    for (const FPP_RR_NODE* to : node->fanout()) {
        const FPP_LOCATION* location = to->location();
        names.push_back((location != nullptr ? location->name() + "." : std::string("free.")) +
                        FPP_SYMBOL(to->port()).name());
    }
    return names;
}

// The "CLOCK0" nodes that the trees of the clock net feed, in the order fed.
std::vector<std::string> dev_channel_clocks(FTK_TEST_LVDS_FIXTURE& f) {
    // Transmitter first, then receiver, as lvds_tree_element connects them.
    return {f.device()->locations(ftk_symbol("LVDS_TX")).front()->name() + ".CLOCK0",
            f.device()->locations(ftk_symbol("LVDS_RX")).front()->name() + ".CLOCK0"};
}

// True when `to` is among the fanouts of `from`.
bool dev_does_drive(const FPP_RR_NODE* from, const FPP_RR_NODE* to) {
    return std::count(from->fanout().begin(), from->fanout().end(), to) != 0;
}

// The location whose payload is the gid of PLL LVDS output i.
FPP_LOCATION* dev_lvds_output_location(FTK_TEST_LVDS_FIXTURE& f, int i) {
    return f.device()->location_by_payload(f.probe()->m_place_info->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i));
}

}  // namespace

// Two PLL groups whose LVDS outputs share tree 0; the first also drives tree 1. Both
// outputs also sit under one further location, which gets one feedback link.
TEST(FtkModuleLvdsQuadrants, SharedTreesAndTheirLinks) {
    struct CASE {
        const char* name;
        bool insert_node;
        bool two_trees;
    };
    // The cases vary the InsertRRNodesBeforeQuad and PllOutputDrivesTwoClkTrees settings.
    const CASE cases[] = {{"default", true, false}, {"direct", false, false}, {"two trees", true, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        LVDS_DEVICE_SHAPE dev_shape;
        dev_shape.pll_group = true;
        dev_shape.extra_pll_groups = 1;
        // Output 0 drives trees 0 and 1 and output 1 only tree 0, so tree 0 has two LVDS outputs
        // driving it.
        dev_shape.edit = [](CATALOGUE_BUILDER& b) {
            add_lvds_clock_net(b, 0, LVDS_CLOCK_NET{2, {0, 1}});
            add_lvds_clock_net(b, 1, LVDS_CLOCK_NET{2, {0}});
        };
        LVDS_DEVICE_STAND_IN stand_in;
        stand_in.pll_locations = true;
        stand_in.common_lvds_parent = true;
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f =
            dev_lvds_fixture(build_lvds_device(dev_shape), stand_in,
                         {{"ftk_module_lvds_InsertRRNodesBeforeQuad", c.insert_node},
                          {"ftk_module_lvds_PllOutputDrivesTwoClkTrees", c.two_trees},
                          {"ftk_module_lvds_debug", true}});
        ASSERT_TRUE(f->refresh());
        FTK_TEST_LVDS_PROBE* p = f->probe();
        FPP_LOCATION* outputs[] = {dev_lvds_output_location(*f, 0), dev_lvds_output_location(*f, 1)};

        // Tree k lies at (5, 5 + k, 3), hence the names with Y5 and Y6.
        ASSERT_EQ(p->m_lvds_quad_locations.size(), 2u);
        FPP_LOCATION* quad = p->m_lvds_quad_locations[0];
        EXPECT_EQ(quad->name(), "LVDS_CLK_TREE_X5_Y5_N3");
        EXPECT_EQ(p->m_lvds_quad_locations[1]->name(), "LVDS_CLK_TREE_X5_Y6_N3");
        EXPECT_EQ(quad->type(), ftk_symbol("LVDS_QUADRANT"));
        EXPECT_TRUE(quad->is_shareable());
        EXPECT_EQ((std::vector<int>{quad->x(), quad->y(), quad->z()}), (std::vector<int>{5, 5, 3}));
        EXPECT_EQ(dev_port_names(quad), (std::vector<std::string>{"QUAD_FDBK_OUT", "QUAD_CLK_IN", "QUAD_CLK_OUT"}));
        FPP_RR_NODE* clk_in = quad->rr_node(ftk_symbol("QUAD_CLK_IN"));
        EXPECT_EQ(clk_in->capacity(), 4);
        const FPP_RR_NODE* clk_out = quad->rr_node(ftk_symbol("QUAD_CLK_OUT"));
        const DYGR_ROUTE_INFO* routes = p->m_die_info->get_route_info();
        // The quadrant's QUAD_CLK_OUT carries the gid of the tree's first element as payload.
        const DEV_GLOBAL_ID tree0 = static_cast<DEV_GLOBAL_ID>(clk_out->payload());
        EXPECT_EQ(routes->get_route_element(tree0)->get_element_enum(), DEV_ELEMENT_LVDS_CLOCK_TREE_RE);
        EXPECT_EQ(dev_fanout_names(clk_out), dev_channel_clocks(*f));

        const FPP_RR_NODE* lvdsclk0 = outputs[0]->rr_node(ftk_symbol("LVDSCLK"));
        const FPP_RR_NODE* lvdsclk1 = outputs[1]->rr_node(ftk_symbol("LVDSCLK"));
        ASSERT_NE(lvdsclk0, nullptr);
        ASSERT_NE(lvdsclk1, nullptr);
        ASSERT_EQ(lvdsclk1->fanout().size(), 1u);
        // With the inserted node, both outputs' LVDSCLK reach a free node whose payload is the
        // tree's second element, the first element's fanout. Only that node feeds QUAD_CLK_IN. The
        // second output to arrive logs one debug line naming the tree's gid.
        if (c.insert_node) {
            const FPP_RR_NODE* tree_node = lvdsclk1->fanout().front();
            EXPECT_EQ(tree_node->location(), nullptr);
            EXPECT_EQ(tree_node->payload(), static_cast<int64_t>(p->m_die_info->get_fanouts(tree0).front()));
            EXPECT_EQ(lvdsclk0->fanout().front(), tree_node);
            EXPECT_EQ(tree_node->fanout(), std::vector<FPP_RR_NODE*>{clk_in});
            EXPECT_EQ(f->capture()
                          .debug_lines_containing(stl_sprintf("FTK_MODULE_LVDS: Found another PLL_LVDS_OUTPUT driving "
                                                              "existing LVDS_CLK_TREE %u...",
                                                              static_cast<unsigned>(tree0)))
                          .size(),
                      1u);
        } else {
            // Without the inserted node, both outputs feed QUAD_CLK_IN directly.
            EXPECT_EQ(lvdsclk1->fanout(), std::vector<FPP_RR_NODE*>{clk_in});
            EXPECT_EQ(lvdsclk0->fanout().front(), clk_in);
        }
        // Output 0 drives tree 0 and tree 1, one fanout each.
        EXPECT_EQ(lvdsclk0->fanout().size(), 2u);

        const std::vector<FPP_LOCATION*> groups = f->device()->locations(ftk_symbol("FFPLL_GROUP"));
        ASSERT_EQ(groups.size(), 2u);
        // Each group carries one LVDSCLK resource.
        for (const FPP_LOCATION* group : groups)
            EXPECT_EQ(group->resources(ftk_symbol("LVDSCLK")).size(), 1u) << group->name();
        // In one-tree mode, feedback goes to each group and to COMMON in this order; in two-tree
        // mode there is none.
        const std::vector<std::string> feedback =
            c.two_trees ? std::vector<std::string>{}
                        : std::vector<std::string>{groups[0]->name() + ".QUAD_FDBK_IN", "COMMON.QUAD_FDBK_IN",
                                                   groups[1]->name() + ".QUAD_FDBK_IN"};
        EXPECT_EQ(dev_fanout_names(quad->rr_node(ftk_symbol("QUAD_FDBK_OUT"))), feedback);
        EXPECT_EQ(f->capture().debug_lines_containing("FTK_MODULE_LVDS         Found lvds_clock_tree \"LVDS_CLK_TREE_X5_Y5_N3\"").size(),
                  1u);
    }
}

// What the walk from a PLL LVDS output meets on its way to the trees.
TEST(FtkModuleLvdsQuadrants, WalkFromThePllOutput) {
    struct CASE {
        const char* name;
        bool net;
        LVDS_CLOCK_NET shape;
        bool quadrant;
        const char* condition;
    };
    // With no net, the walk stops at the PLL element and makes neither a quadrant nor LVDSCLK.
    // Through a DPA element, the quadrant still feeds both channel clocks. With three outputs, the
    // check on the input's fanout count raises an internal error.
    const CASE cases[] = {
        {"PLL element ends", false, {}, false, nullptr},
        {"through a DPA element", true, {2, {0}, true}, true, nullptr},
        {"three outputs", true, {3, {0}}, false, "imsysclk_input_fanouts.size()==2  \"Expect IM_SYSCLK_RE to fanout to two REs.\""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        LVDS_DEVICE_SHAPE dev_shape;
        dev_shape.pll_group = true;
        // The edit captures the case by reference and runs inside build_lvds_device during this
        // iteration.
        if (c.net) dev_shape.edit = [&c](CATALOGUE_BUILDER& b) { add_lvds_clock_net(b, 0, c.shape); };
        LVDS_DEVICE_STAND_IN stand_in;
        stand_in.pll_locations = true;
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f = dev_lvds_fixture(build_lvds_device(dev_shape), stand_in);
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(f->refresh(), c.condition);
            continue;
        }
        ASSERT_TRUE(f->refresh());
        FTK_TEST_LVDS_PROBE* p = f->probe();
        if (!c.quadrant) {
            EXPECT_TRUE(p->m_lvds_quad_locations.empty());
            EXPECT_EQ(dev_lvds_output_location(*f, 0)->rr_node(ftk_symbol("LVDSCLK")), nullptr);
            continue;
        }
        ASSERT_EQ(p->m_lvds_quad_locations.size(), 1u);
        EXPECT_EQ(dev_fanout_names(p->m_lvds_quad_locations[0]->rr_node(ftk_symbol("QUAD_CLK_OUT"))), dev_channel_clocks(*f));
    }
}

// The I/O of the first receiver's pair is a dedicated clock pin: its buffer output feeds
// an I/O element that reaches tree 0 over a system-clock element.
TEST(FtkModuleLvdsQuadrants, ExternalClockToTheQuadrants) {
    struct CASE {
        const char* name;
        bool pll_net;
        std::vector<int> se_refclk;
        std::vector<int> diff_refclk;
        std::vector<std::string> clusters_driving;
        const char* condition;
    };
    // "reference clock": I/O 0's single-ended cluster can select a reference clock, and both its
    // clusters then drive QUAD_CLK_IN. "second cluster only": the differential clusters of I/Os 0
    // and 1 hold the resource, and no cluster drives it. "no quadrant": without the PLL net, no
    // quadrant location exists.
    const CASE cases[] = {
        {"reference clock", true, {0}, {}, {"SE_0", "DIFF_0"}, nullptr},
        {"second cluster only", true, {}, {0, 1}, {}, nullptr},
        {"no quadrant", false, {0}, {}, {}, "lvds_quad_location"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        LVDS_DEVICE_SHAPE dev_shape;
        dev_shape.pll_group = true;
        dev_shape.edit = [&c](CATALOGUE_BUILDER& b) {
            const DYGR_PLACE_INFO* place = b.die()->get_place_info();
            const DEV_GLOBAL_ID ibuf_out =
                b.port_route_element(place->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, 0), OUT, DB_OPORT_BUFFER_OUT, 0);
            // The pin's route runs from the buffer output to an I/O element, then to a
            // system-clock element. That element fans out to a dead end and to an output element
            // reaching tree 0, the two fanouts the walk expects.
            const DEV_GLOBAL_ID io_re = b.add_route_element(DEV_ELEMENT_IO_RE, 15, 1, 900, 0, 1);
            const DEV_GLOBAL_ID sysclk = b.add_route_element(DEV_ELEMENT_IM_SYSCLK_RE, 15, 1, 900, 0, 1);
            const DEV_GLOBAL_ID sysclk_out = b.add_route_element(DEV_ELEMENT_IM_SYSCLK_RE, 15, 1, 900, 1, 1);
            const DEV_GLOBAL_ID sysclk_end = b.add_route_element(DEV_ELEMENT_IM_SYSCLK_RE, 15, 1, 900, 2, 1);
            b.connect(ibuf_out, io_re);
            b.connect(io_re, sysclk);
            b.connect(sysclk, sysclk_end);
            b.connect(sysclk, sysclk_out);
            b.connect(sysclk_out, lvds_tree_element(b, 0));
            // The PLL net is what makes the quadrant on tree 0; without it, the case expects the
            // internal error.
            if (c.pll_net) add_lvds_clock_net(b, 0, LVDS_CLOCK_NET{});
        };
        LVDS_DEVICE_STAND_IN stand_in;
        stand_in.pll_locations = true;
        stand_in.refclk_se_clusters = c.se_refclk;
        stand_in.refclk_diff_clusters = c.diff_refclk;
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f = dev_lvds_fixture(build_lvds_device(dev_shape), stand_in);
        // The device stage runs the step.
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(f->refresh(), c.condition);
            continue;
        }
        ASSERT_TRUE(f->refresh());
        FTK_TEST_LVDS_PROBE* p = f->probe();
        ASSERT_EQ(p->m_lvds_quad_locations.size(), 1u);
        const FPP_RR_NODE* clk_in = p->m_lvds_quad_locations[0]->rr_node(ftk_symbol("QUAD_CLK_IN"));
        std::vector<std::string> driving;
        for (const FPP_LOCATION* cluster : f->device()->locations(ftk_symbol("IO_CLUSTER")))
            if (dev_does_drive(cluster->rr_node(ftk_symbol("OPORT_BUFFEROUT")), clk_in)) driving.push_back(cluster->name());
        EXPECT_EQ(driving, c.clusters_driving);
    }
}

// A PLL group location holding `fplls` half groups and one PLL LVDS output per entry of
// `with_port` (true: it has its "LVDSCLK" node); held-location order is the listed one.
TEST(FtkModuleLvdsRotators, OneRotatorPerGroupOfTwoPlls) {
    struct CASE {
        const char* name;
        int fplls;
        std::vector<bool> with_port;
        // Value given to the rotate-ports setting.
        bool rotate;
        // Indexes into `outputs` that the single rotator should hold, in order; empty means no
        // rotator.
        std::vector<int> rotated;
        const char* condition;
    };
    // With two half groups, the outputs with an LVDSCLK node, 0 and 2, form the rotator. One half
    // group, a single port or rotation off make none. No half group fails the fplls.size() == 1
    // condition.
    const CASE cases[] = {
        {"one PLL", 1, {true, true}, true, {}, nullptr},
        {"two PLLs", 2, {true, false, true}, true, {0, 2}, nullptr},
        {"one port", 2, {false, true}, true, {}, nullptr},
        {"rotation off", 2, {true, true}, false, {}, nullptr},
        {"no PLL", 0, {true, true}, true, {}, "fplls.size() == 1"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f = dev_lvds_fixture(build_lvds_device(LVDS_DEVICE_SHAPE{}), LVDS_DEVICE_STAND_IN{},
                                                                {{"ftk_module_lvds_rotate_ports", c.rotate}});
        ASSERT_TRUE(f->refresh());
        // After the refresh, locations are fetched by position and given types and children by
        // hand; create_port_rotators then runs directly on them.
        FPP_LOCATION* group = f->location(3, 0, 0);
        group->add_type(ftk_symbol("FFPLL_GROUP"));
        for (int i = 0; i < c.fplls; ++i) {
            FPP_LOCATION* half = f->location(3 + i, 0, 1);
            half->add_type(ftk_symbol("F_PLL_GROUP"));
            group->add_child(half);
        }
        std::vector<FPP_LOCATION*> outputs;
        for (size_t i = 0; i < c.with_port.size(); ++i) {
            FPP_LOCATION* output = f->location(3, 0, 10 + static_cast<int>(i));
            output->add_type(ftk_symbol("PLL_LVDS_OUTPUT"));
            if (c.with_port[i]) FPP_RR_NODE::create(output, ftk_symbol("LVDSCLK"));
            group->add_child(output);
            outputs.push_back(output);
        }
        FTK_TEST_LVDS_PROBE* p = f->probe();
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(p->create_port_rotators(), c.condition);
            continue;
        }
        p->create_port_rotators();
        // Every rotator made is also an output rotator.
        EXPECT_EQ(p->m_output_rotators, p->m_all_rotators);
        if (c.rotated.empty()) {
            EXPECT_TRUE(p->m_all_rotators.empty());
            continue;
        }
        ASSERT_EQ(p->m_all_rotators.size(), 1u);
        // The rotator must be of the cells kind, hold exactly the expected outputs in order and
        // report itself as an output.
        const auto* rotator = dynamic_cast<const FTK_PORT_ROTATION_UTIL_CELLS*>(p->m_all_rotators.front());
        ASSERT_NE(rotator, nullptr);
        std::vector<FPP_LOCATION*> expected;
        for (int i : c.rotated) expected.push_back(outputs[static_cast<size_t>(i)]);
        EXPECT_EQ(std::vector<FPP_LOCATION*>(rotator->locations().begin(), rotator->locations().end()), expected);
        EXPECT_TRUE(rotator->is_output());
    }
}

// A device rebuild drops the rotators of the build before; the module frees the last
// ones (the harness counts what stays allocated).
TEST(FtkModuleLvdsRotators, RebuildKeepsOnlyTheNewRotators) {
    std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f = dev_lvds_fixture(build_lvds_device(LVDS_DEVICE_SHAPE{}), LVDS_DEVICE_STAND_IN{});
    FTK_TEST_LVDS_PROBE* p = f->probe();
    std::vector<const FTK_PORT_ROTATION_UTIL*> built;
    // Each build refreshes, which must leave no rotator from before, then rebuilds the same group
    // with two half groups and two outputs with ports.
    for (int build = 0; build < 2; ++build) {
        ASSERT_TRUE(f->refresh());
        EXPECT_TRUE(p->m_all_rotators.empty());
        FPP_LOCATION* group = f->location(3, 0, 0);
        group->add_type(ftk_symbol("FFPLL_GROUP"));
        for (int i = 0; i < 2; ++i) {
            FPP_LOCATION* half = f->location(3 + i, 0, 1);
            half->add_type(ftk_symbol("F_PLL_GROUP"));
            group->add_child(half);
            FPP_LOCATION* output = f->location(3, 0, 10 + i);
            output->add_type(ftk_symbol("PLL_LVDS_OUTPUT"));
            FPP_RR_NODE::create(output, ftk_symbol("LVDSCLK"));
            group->add_child(output);
        }
        p->create_port_rotators();
        ASSERT_EQ(p->m_all_rotators.size(), 1u);
        EXPECT_EQ(p->m_output_rotators.size(), 1u);
        const auto* rotator = dynamic_cast<const FTK_PORT_ROTATION_UTIL_CELLS*>(p->m_all_rotators.front());
        ASSERT_NE(rotator, nullptr);
        // The rotator's first location hangs under this build's group, not the previous one.
        EXPECT_EQ(rotator->locations().front()->parents().front(), group);
    }
}

// The block index of a top or bottom PLL, from the receivers of its edge: of the bottom
// group's PLLs the one at x = 3 lies in the left quarter, the one at x = 4 in the middle.
TEST(FtkModuleLvdsQuadrants, PllBlockIndexes) {
    LVDS_DEVICE_SHAPE dev_shape;
    dev_shape.pll_group = true;
    LVDS_DEVICE_STAND_IN stand_in;
    stand_in.pll_locations = true;
    std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f = dev_lvds_fixture(build_lvds_device(dev_shape), stand_in);
    ASSERT_TRUE(f->refresh());
    FTK_TEST_LVDS_PROBE* p = f->probe();
    // The probe's receiver block indexes are overwritten by hand before the PLL locations are
    // made; keys are (x << 12) | y, the same x * 4096 + y as in the engineering-sample test.
    p->m_es_dpa_restriction = true;
    p->m_top_rx_block_id_list = {4, 9, 2};
    p->m_bottom_rx_block_id_list = {5, 1, 8};
    p->m_top_rx_block_ids = {{(30 << 12) | 0, 11}, {(30 << 12) | 3, 12}, {(31 << 12) | 1, 13}};
    p->m_bottom_rx_block_ids = {{(29 << 12) | 7, 21}, {(32 << 12) | 2, 22}};
    p->create_pll_lvds_output_and_quad_locations();
    // The bottom group's PLLs at x = 3 and x = 4 get 1 and 21. The top list comes back sorted.
    EXPECT_EQ(p->m_bottom_pll_block_ids, (decltype(p->m_bottom_pll_block_ids){{3, 1}, {4, 21}}));
    EXPECT_TRUE(p->m_top_pll_block_ids.empty());
    EXPECT_EQ(p->m_top_rx_block_id_list, (decltype(p->m_top_rx_block_id_list){2, 4, 9}));

    struct CASE {
        int x;
        int pll_class;
        bool top;
        int block_id;
    };
    // Classes 0 and 2 take the ends of the sorted lists, in opposite order on the two edges: top
    // {2, 4, 9} gives 9 and 2, bottom {1, 5, 8} gives 1 and 8. Class 1 reads the keyed receivers:
    // 12 at top x = 30, 22 at bottom x = 30, and -1 at top x = 32 and bottom x = 40. Class 3 gives
    // -1.
    const CASE cases[] = {
        {1, 0, true, 9},  {90, 2, true, 2},  {30, 1, true, 12}, {32, 1, true, -1}, {1, 0, false, 1},
        {90, 2, false, 8}, {30, 1, false, 22}, {40, 1, false, -1}, {30, 3, true, -1},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(p->pll_block_id(c.x, c.pll_class, c.top), c.block_id) << c.x << " " << c.pll_class << " " << c.top;
    // An empty list leaves classes 0 and 2 on that edge at -1.
    p->m_top_rx_block_id_list.clear();
    EXPECT_EQ(p->pll_block_id(1, 0, true), -1);
    EXPECT_EQ(p->pll_block_id(90, 2, true), -1);
}

// Each Torvik part's dedicated clock pins reach the LVDS clock network through an
// element of their own beside what they drove before, and its device stage builds both
// trees and the one rotator.
TEST(FtkModuleLvdsWholePart, ClockPinsAndTreesOnEveryTorvikPart) {
    // Runs over further catalogue parts, engineering samples included.
    for (const char* part : {"TRV44A-ES", "TRV44W8", "TRV44M", "TRV44M-ES"}) {
        SCOPED_TRACE(part);
        FTK_TEST_LVDS_FIXTURE f(part);
        ASSERT_TRUE(f.refresh());
        EXPECT_TRUE(f.capture().internal_errors().empty());
        const DYGR_DIE_INFO* die = f.probe()->m_die_info;
        const DYGR_PLACE_INFO* place = f.probe()->m_place_info;
        size_t clock_pins = 0;
        // Only input buffers whose first I/O cluster ancestor can select a PLL reference clock
        // count as clock pins.
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IO_INPUT_BUFFER); ++i) {
            const DEV_GLOBAL_ID ibuf = place->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, i);
            const FPP_LOCATION* location = f.device()->location_by_payload(ibuf);
            ASSERT_NE(location, nullptr);
            if (!location->ancestors(ftk_symbol("IO_CLUSTER")).front()->has_resource(ftk_symbol("PLL_REFCLK_SELECT")))
                continue;
            ++clock_pins;
            // Such a buffer's output drives two elements: first an I/O element leading to a single
            // system-clock element, then one of another kind.
            const DEV_GID_VECTOR& fanouts =
                die->get_fanouts(f.probe()->get_oport_re_gid_from_block_gid(ibuf, DB_OPORT_BUFFER_OUT));
            ASSERT_EQ(fanouts.size(), 2u);
            EXPECT_EQ(die->get_element_enum(fanouts[0]), DEV_ELEMENT_IO_RE);
            EXPECT_NE(die->get_element_enum(fanouts[1]), DEV_ELEMENT_IO_RE);
            ASSERT_EQ(die->get_fanouts(fanouts[0]).size(), 1u);
            EXPECT_EQ(die->get_element_enum(die->get_fanouts(fanouts[0]).front()), DEV_ELEMENT_IM_SYSCLK_RE);
        }
        // Each part needs at least one clock pin, two quadrants and one rotator.
        EXPECT_GT(clock_pins, 0u);
        EXPECT_EQ(f.probe()->m_lvds_quad_locations.size(), 2u);
        EXPECT_EQ(f.probe()->m_all_rotators.size(), 1u);
    }
}
