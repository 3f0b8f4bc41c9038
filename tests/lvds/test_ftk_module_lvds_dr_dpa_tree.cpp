// The Dralen LVDS module's DPA clock trees from the PLL DPA outputs, and each DPA's
// divided-clock and loop-back routing, on small devices and on the catalogue's DRL8L.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_module.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;

// The module with the receiver routing cut down to the DPA clock inputs it leaves, so
// that a device needs no I/O for its DPA blocks.
class DRDPA_PROBE : public FTK_MODULE_LVDS_DR {
public:
    using FTK_MODULE::m_place_info;

protected:
    void create_channel_links() override {
        for (FPP_LOCATION* dpa : m_dpa_locations) {
            port_node(dpa, m_iport_dpa_clkin_0_symbol);
            port_node(dpa, m_iport_dpa_clkin_1_symbol);
        }
    }
};

// DPA blocks in a row, PLL DPA outputs whose phase output reaches a PLL element of its
// own, a chain of DPA clock tree elements and periphery clock buffers.
struct DRDPA_SHAPE {
    int dpas = 2;
    int outputs = 1;
    // Per chain element, the DPA whose first clock input it feeds (-1: none).
    std::vector<int> feeds;
    // Elements that begin a chain of their own: the element before does not feed them.
    std::set<int> chain_heads;
    // Per output, the chain elements its PLL element drives.
    std::vector<std::vector<int>> entries = {{0}};
    // Output 0's phase output also reaches a second PLL element.
    bool second_pll_re = false;
    // Per DPA, the buffer its divided clock reaches (-1: none); empty: all buffer 0.
    std::vector<int> buffer_of_dpa;
    int buffers = 1;
    // Buffers the clock module leaves without a location.
    std::set<int> unplaced_buffers;
    // The pads of one transmitter cluster the I/O module would leave (a name and whether
    // it is the negative pad each), with or without a FIFO; none without `tx_cluster`.
    bool tx_cluster = false;
    bool tx_fifo = true;
    std::vector<std::pair<const char*, bool>> tx_pads;
};

struct DRDPA_DEVICE {
    std::vector<DEV_GLOBAL_ID> elements;
    std::vector<DEV_GLOBAL_ID> dpas;
    std::vector<DEV_GLOBAL_ID> buffers;
};

DEV_DEVICE* drdpa_build(const DRDPA_SHAPE& shape, DRDPA_DEVICE* out) {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_DRALEN;
    part.part = DEV_PART_GENERIC;
    part.name = "dpatrees";
    part.nx = 12;
    part.ny = 12;
    CATALOGUE_BUILDER b(part);
    catalogue_define_clock_block_types(b, DEV_FAMILY_DRALEN);
    const DYGR_PHYS_IMPL_INFO* dpa_impl =
        b.add_phys_impl(DEV_ELEMENT_SERDES_DPA, DEV_PHYS_IMPL_DEFAULT,
                        {{IN, DB_IPORT_DPA_CLKIN, DEV_ELEMENT_SERDES_DPA_INPUT, 0, 2, true, "clkin"},
                         {OUT, DB_OPORT_DPA_DIVFWDCLK, DEV_ELEMENT_IO_RE, 0, 1, true, "divfwdclk"}});
    const DYGR_PHYS_IMPL_INFO* pclk = nullptr;
    for (const DYGR_PHYS_IMPL_INFO* info :
         b.die()->get_place_info()->get_block_type(DEV_ELEMENT_CLKENA)->get_physical_implementation_list())
        if (info->get_phys_impl() == DEV_PHYS_IMPL_CLKENA_PCLK) pclk = info;
    for (int i = 0; i < shape.dpas; ++i) out->dpas.push_back(b.add_block(dpa_impl, 11, 2 + i, 0));
    std::vector<DEV_GLOBAL_ID> buffer_inputs;
    for (int k = 0; k < shape.buffers; ++k) {
        const DEV_GLOBAL_ID driver = b.add_block(catalogue_first_impl(b, DEV_ELEMENT_CLOCK_DRIVER), 11, 2 + k, 1);
        out->buffers.push_back(b.add_block(pclk, 11, 2 + k, 2, driver));
        buffer_inputs.push_back(b.add_route_element(DEV_ELEMENT_CLKBUFBLOCK_INPUT, 11, 2 + k, 2, 0, 1));
        b.connect(buffer_inputs.back(), b.port_route_element(out->buffers.back(), IN, DB_IPORT_IN_CLK, 0));
    }
    for (int i = 0; i < shape.dpas; ++i) {
        const int buffer = shape.buffer_of_dpa.empty() ? 0 : shape.buffer_of_dpa[static_cast<size_t>(i)];
        if (buffer < 0) continue;
        // Through a wire, within the walk's three levels.
        const DEV_GLOBAL_ID wire = b.add_route_element(DEV_ELEMENT_IO_RE, 11, 2 + i, 3, 0, 1);
        b.connect(b.port_route_element(out->dpas[static_cast<size_t>(i)], OUT, DB_OPORT_DPA_DIVFWDCLK, 0), wire);
        b.connect(wire, buffer_inputs[static_cast<size_t>(buffer)]);
    }
    for (size_t k = 0; k < shape.feeds.size(); ++k) {
        out->elements.push_back(
            b.add_route_element(DEV_ELEMENT_DPA_CLOCK_TREE_RE, 10, 2 + static_cast<int>(k), 0, 0, 1));
        if (k > 0 && shape.chain_heads.count(static_cast<int>(k)) == 0) b.connect(out->elements[k - 1], out->elements[k]);
        if (shape.feeds[k] >= 0)
            b.connect(out->elements[k],
                      b.port_route_element(out->dpas[static_cast<size_t>(shape.feeds[k])], IN, DB_IPORT_DPA_CLKIN, 0));
    }
    const DYGR_PHYS_IMPL_INFO* output_impl = catalogue_first_impl(b, DEV_ELEMENT_PLL_DPA_OUTPUT);
    for (int o = 0; o < shape.outputs; ++o) {
        const DEV_GLOBAL_ID output = b.add_block(output_impl, 2 + 2 * o, 0, 0);
        b.add_port_route_elements(output, OUT, DB_OPORT_PHOUT);
        const DEV_GLOBAL_ID pll_re = b.add_route_element(DEV_ELEMENT_IQTXRXCLK, 2 + 2 * o, 0, 0, 0, 1);
        b.connect(b.port_route_element(output, OUT, DB_OPORT_PHOUT, 0), pll_re);
        if (o == 0 && shape.second_pll_re) {
            const DEV_GLOBAL_ID other = b.add_route_element(DEV_ELEMENT_IQTXRXCLK, 2, 0, 0, 1, 1);
            b.connect(b.port_route_element(output, OUT, DB_OPORT_PHOUT, 0), other);
        }
        if (static_cast<size_t>(o) < shape.entries.size())
            for (int entry : shape.entries[static_cast<size_t>(o)])
                b.connect(pll_re, out->elements[static_cast<size_t>(entry)]);
    }
    return b.finish();
}

// What the clock module leaves for the LVDS module: the PLL DPA output and periphery
// clock buffer locations.
FTK_TEST_MODULE_DESC drdpa_clock_stand_in(const DRDPA_SHAPE& shape, const DRDPA_DEVICE& device) {
    FTK_TEST_MODULE_DESC desc;
    desc.device_stage = [shape, device](FTK_TEST_MODULE& m) {
        const DYGR_PLACE_INFO* place = m.m_place_info;
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_PLL_DPA_OUTPUT); ++i)
            m.create_location_with_gid(ftk_test_symbol("PLL_DPA_OUTPUT"), place->get_global_id(DEV_ELEMENT_PLL_DPA_OUTPUT, i),
                                       false);
        for (size_t k = 0; k < device.buffers.size(); ++k)
            if (shape.unplaced_buffers.count(static_cast<int>(k)) == 0)
                m.create_location_with_gid(ftk_test_symbol("CLKENA"), device.buffers[k], false);
        if (!shape.tx_cluster) return true;
        FPP_LOCATION* cluster = m.create_location(ftk_test_symbol("IO_CLUSTER"), "TX", false);
        for (const char* resource : {"LVDS", "DIFF_IO_OUT"})
            cluster->add_resource(FPP_RESOURCE::create_constant(ftk_test_symbol(resource), FPP_NULL, 1), true);
        int payload = 100;
        if (shape.tx_fifo) {
            FPP_LOCATION* fifo = m.create_location(ftk_test_symbol("IR_FIFO_USERDES"), "FIFO", false);
            fifo->set_payload(payload++);
            cluster->add_child(fifo);
        }
        for (const auto& [name, negative] : shape.tx_pads) {
            FPP_LOCATION* pad = m.create_location(ftk_test_symbol("IO_PAD"), name, false);
            pad->set_payload(payload++);
            if (negative) pad->add_resource(FPP_RESOURCE::create_constant(ftk_test_symbol("NEGATIVE_PAD"), FPP_NULL, 1), true);
            cluster->add_child(pad);
        }
        return true;
    };
    return desc;
}

class DRDPA_FIXTURE {
public:
    DRDPA_FIXTURE(const DRDPA_SHAPE& shape, bool debug) {
        DEV_DEVICE* device = drdpa_build(shape, &m_device);
        m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(DEV_FAMILY_DRALEN, drdpa_clock_stand_in(shape, m_device),
                                                              device, nullptr, true);
        compile().set_on("ftk_periphery_placement_module_lvds_enable");
        compile().set_setting("ftk_module_lvds_debug", debug ? "on" : "off");
        // The debug setting's dumps go to a folder of the test's own.
        compile().set_setting("dump_dir", m_dump_dir.string().c_str());
        m_probe = new DRDPA_PROBE();
        m_fixture->fpp_env()->add_module(m_probe);
    }
    ~DRDPA_FIXTURE() {
        m_fixture.reset();
        std::filesystem::remove_all(m_dump_dir);
    }
    DRDPA_FIXTURE(const DRDPA_FIXTURE&) = delete;
    DRDPA_FIXTURE& operator=(const DRDPA_FIXTURE&) = delete;

    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    bool refresh() {
        m_fixture->fpp_env()->m_changed = true;
        return m_fixture->refresh();
    }
    FPP_DEVICE* device() const { return m_fixture->device(); }
    const DRDPA_DEVICE& blocks() const { return m_device; }
    std::string read_dump(const char* file) const { return ftk_test_read_file(m_dump_dir / file); }

    // Every edge leaving a tree node, a PLL DPA output's phase node or a DPA's
    // divided-clock or loop-back node, as "from>to": tree nodes "E<k>", phase nodes
    // "PH<o>", DPA ports "D<i>.<port>", buffer inputs "B<k>.<port>".
    std::vector<std::string> links() const {
        std::vector<std::string> result;
        for (const FPP_RR_NODE* node : device()->rr_nodes()) {
            const std::string from = name(node);
            if (from.empty() || from.find("CLKIN") != std::string::npos || from.find("LOOPBACK_IN") != std::string::npos)
                continue;
            for (const FPP_RR_NODE* to : node->fanout()) result.push_back(from + ">" + name(to));
        }
        std::sort(result.begin(), result.end());
        return result;
    }
    // Free nodes standing for a tree element.
    size_t tree_nodes() const {
        size_t count = 0;
        for (const FPP_RR_NODE* node : device()->rr_nodes())
            if (node->location() == nullptr && name(node)[0] == 'E') ++count;
        return count;
    }

private:
    std::string name(const FPP_RR_NODE* node) const {
        const FPP_LOCATION* location = node->location();
        if (location == nullptr) {
            for (size_t k = 0; k < m_device.elements.size(); ++k)
                if (node->payload() == static_cast<int64_t>(m_device.elements[k])) return stl_sprintf("E%zu", k);
            return "?";
        }
        const std::string port = FPP_SYMBOL(node->port()).name();
        const auto index_of = [location](const std::vector<DEV_GLOBAL_ID>& gids) {
            const auto it = std::find(gids.begin(), gids.end(), static_cast<DEV_GLOBAL_ID>(location->payload()));
            return it == gids.end() ? -1 : static_cast<int>(it - gids.begin());
        };
        if (index_of(m_device.dpas) >= 0) return stl_sprintf("D%d.%s", index_of(m_device.dpas), port.c_str());
        if (index_of(m_device.buffers) >= 0) return stl_sprintf("B%d.%s", index_of(m_device.buffers), port.c_str());
        if (port == "OPORT_PH_OUT") {
            const std::vector<FPP_LOCATION*> outputs = device()->locations(ftk_test_symbol("PLL_DPA_OUTPUT"));
            const auto it = std::find(outputs.begin(), outputs.end(), location);
            return stl_sprintf("PH%d", static_cast<int>(it - outputs.begin()));
        }
        return "";
    }

    std::filesystem::path m_dump_dir =
        std::filesystem::temp_directory_path() / ("ftk_lvds_dr_dpa_tree_" + std::to_string(::getpid()));
    DRDPA_DEVICE m_device;
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    DRDPA_PROBE* m_probe = nullptr;
};

// The divided-clock and loop-back links of two DPAs on buffer 0, for the tree cases.
const std::vector<std::string> s_drdpa_two_dpa_links = {
    "D0.DIVFWDCLK>B0.INCLK", "D0.LOOPBACK_OUT>D0.LOOPBACK_IN", "D1.DIVFWDCLK>B0.INCLK",
    "D1.LOOPBACK_OUT>D1.LOOPBACK_IN"};

std::vector<std::string> drdpa_with_dpa_links(std::vector<std::string> tree_links) {
    tree_links.insert(tree_links.end(), s_drdpa_two_dpa_links.begin(), s_drdpa_two_dpa_links.end());
    std::sort(tree_links.begin(), tree_links.end());
    return tree_links;
}

}  // namespace

// The trees each PLL DPA output builds along its chains, or the internal error of a
// device the trees cannot be read from.
TEST(FtkModuleLvdsDrDpaTree, TreesAlongTheChains) {
    struct CASE {
        const char* name;
        DRDPA_SHAPE shape;
        std::vector<std::string> tree_links;
        const char* condition;
        bool reversed;
        size_t already_scanned;
    };
    const auto shape = [](std::vector<int> feeds, std::vector<std::vector<int>> entries, int outputs = 1,
                          std::set<int> chain_heads = {}) {
        DRDPA_SHAPE s;
        s.feeds = std::move(feeds);
        s.entries = std::move(entries);
        s.outputs = outputs;
        s.chain_heads = std::move(chain_heads);
        return s;
    };
    DRDPA_SHAPE two_pll_res = shape({-1, 0}, {{0}});
    two_pll_res.second_pll_re = true;
    const std::vector<CASE> cases = {
        {"chain with a lone element between the DPAs",
         shape({-1, 0, -1, 1}, {{0}}),
         {"E0>D0.IPORT_DPA_CLKIN_0", "E0>E1", "E1>D0.IPORT_DPA_CLKIN_1", "E1>D1.IPORT_DPA_CLKIN_0", "E1>E0", "E1>E3",
          "E3>D1.IPORT_DPA_CLKIN_1", "E3>E1", "PH0>E0"},
         nullptr, false, 0},
        {"no tree element behind the PLL element", shape({}, {{}}), {}, nullptr, false, 0},
        {"two starts of one output",
         shape({-1, 0, -1, 1}, {{0, 2}}, 1, {2}),
         {"E0>D0.IPORT_DPA_CLKIN_0", "E0>E1", "E1>D0.IPORT_DPA_CLKIN_1", "E1>E0", "E2>D1.IPORT_DPA_CLKIN_0", "E2>E3",
          "E3>D1.IPORT_DPA_CLKIN_1", "E3>E2", "PH0>E0", "PH0>E2"},
         nullptr, false, 0},
        {"start feeding a DPA is reversed",
         shape({0, -1, -1}, {{0}}),
         {"E0>D0.IPORT_DPA_CLKIN_1", "E0>E2", "E2>D0.IPORT_DPA_CLKIN_0", "E2>E0", "PH0>E0"},
         nullptr, true, 0},
        {"second output reaching the same start",
         shape({-1, 0, 1}, {{0}, {0}}, 2),
         {"E0>D0.IPORT_DPA_CLKIN_0", "E0>E1", "E1>D0.IPORT_DPA_CLKIN_1", "E1>D1.IPORT_DPA_CLKIN_0", "E1>E0", "E1>E2",
          "E2>D1.IPORT_DPA_CLKIN_1", "E2>E1", "PH0>E0", "PH1>E0"},
         nullptr, false, 1},
        {"both ends feed DPAs", shape({0, 1}, {{0}}), {},
         "dpa_in_re_vec.size()==0  \"DPA RE clock tree does not begin nor end with a lone RE.\"", true, 0},
        {"two PLL elements", two_pll_res, {},
         "1==gid_vec.size()  \"Expect 1 FF_PLL_RE driven from a PLL_DPA_OUTPUT block\"", false, 0},
        {"three starts", shape({-1, -1, -1}, {{0, 1, 2}}), {},
         "count <= 2  \"Expect only 1 or 2 DPA_REs from a PLL_DPA_OUTPUT block.\"", false, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool debug : {false, true}) {
            SCOPED_TRACE(debug);
            DRDPA_FIXTURE f(c.shape, debug);
            if (c.condition != nullptr) {
                FTK_EXPECT_INTERNAL_ERROR(f.refresh(), c.condition);
            } else {
                ASSERT_TRUE(f.refresh());
                EXPECT_EQ(f.links(), drdpa_with_dpa_links(c.tree_links));
                if (c.tree_links.empty()) {
                    EXPECT_EQ(f.tree_nodes(), 0u);
                }
                const std::vector<FTK_TEST_DEBUG_LINE> scanned =
                    f.capture().debug_lines_containing("DPA tree already scanned.  Ignoring connecting.", "FTK");
                EXPECT_EQ(scanned.size(), debug ? c.already_scanned : 0u);
            }
            // Written whatever the debug setting.
            const std::vector<FTK_TEST_DEBUG_LINE> reversing =
                f.capture().debug_lines_containing("FTK_MODULE_LVDS_DR            Reversing DPA RE list.", "FTK");
            EXPECT_EQ(reversing.size(), c.reversed ? 1u : 0u);
            for (const FTK_TEST_DEBUG_LINE& line : reversing) EXPECT_EQ(line.level, 0);
        }
    }
}

// The phase output node takes every tree the output starts; its capacity is unbounded.
TEST(FtkModuleLvdsDrDpaTree, PhaseOutputNodeIsUnbounded) {
    DRDPA_SHAPE shape;
    shape.feeds = {-1, 0, 1};
    DRDPA_FIXTURE f(shape, false);
    ASSERT_TRUE(f.refresh());
    const std::vector<FPP_LOCATION*> outputs = f.device()->locations(ftk_test_symbol("PLL_DPA_OUTPUT"));
    ASSERT_EQ(outputs.size(), 1u);
    const FPP_RR_NODE* ph_out = outputs.front()->rr_node(ftk_test_symbol("OPORT_PH_OUT"));
    ASSERT_NE(ph_out, nullptr);
    EXPECT_EQ(ph_out->capacity(), INT_MAX);
}

// Each DPA's divided clock reaches its buffer's one input node; a DPA or a buffer the
// device does not connect is an internal error.
TEST(FtkModuleLvdsDrDpaTree, DividedClockAndLoopbackLinks) {
    struct CASE {
        const char* name;
        std::vector<int> buffer_of_dpa;
        int buffers;
        std::set<int> unplaced;
        std::vector<std::string> links;
        const char* condition;
    };
    const std::vector<CASE> cases = {
        {"two DPAs share a buffer, a third has its own",
         {0, 0, 1},
         2,
         {},
         {"D0.DIVFWDCLK>B0.INCLK", "D0.LOOPBACK_OUT>D0.LOOPBACK_IN", "D1.DIVFWDCLK>B0.INCLK",
          "D1.LOOPBACK_OUT>D1.LOOPBACK_IN", "D2.DIVFWDCLK>B1.INCLK", "D2.LOOPBACK_OUT>D2.LOOPBACK_IN"},
         nullptr},
        {"a DPA reaching no buffer", {0, -1}, 1, {}, {},
         "(gid_vec.size() == 1)  \"Expect 1 CLKBUFBLOCK_INPUT driven from a DPA block\""},
        {"a buffer without location", {0, 1}, 2, {1}, {},
         "clkbuf_location!=NULL  \"Expect an LVDS PCLK buffer FPP location to exist.\""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DRDPA_SHAPE shape;
        shape.dpas = static_cast<int>(c.buffer_of_dpa.size());
        shape.buffer_of_dpa = c.buffer_of_dpa;
        shape.buffers = c.buffers;
        shape.unplaced_buffers = c.unplaced;
        shape.entries = {};
        DRDPA_FIXTURE f(shape, true);
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(f.refresh(), c.condition);
            continue;
        }
        ASSERT_TRUE(f.refresh());
        EXPECT_EQ(f.links(), c.links);
        // One input node per buffer, whatever the number of DPAs on it.
        for (const FPP_LOCATION* buffer : f.device()->locations(ftk_test_symbol("CLKENA"))) {
            const FPP_RR_NODE* inclk = buffer->rr_node(ftk_test_symbol("INCLK"));
            ASSERT_NE(inclk, nullptr);
            EXPECT_EQ(inclk->fanin().size(), static_cast<size_t>(std::count(
                                                 c.buffer_of_dpa.begin(), c.buffer_of_dpa.end(),
                                                 buffer == f.device()->locations(ftk_test_symbol("CLKENA")).front() ? 0 : 1)));
        }
        EXPECT_EQ(f.capture().debug_lines_containing("Connecting DPA to ", "FTK").size(), c.buffer_of_dpa.size());
    }
}

// A transmitter cluster's line in the debug list: six columns for a pair with one
// negative pad, else four with the first pad; a cluster without its FIFO or with more
// than two pads is an internal error.
TEST(FtkModuleLvdsDrDpaTree, TransmitterListLineByItsPads) {
    struct CASE {
        const char* name;
        bool fifo;
        std::vector<std::pair<const char*, bool>> pads;
        const char* line;
        const char* condition;
    };
    const std::vector<CASE> cases = {
        {"negative pad second", true, {{"P", false}, {"N", true}}, "FIFO\t100\tP\t101\tN\t102", nullptr},
        {"negative pad first", true, {{"N", true}, {"P", false}}, "FIFO\t100\tP\t102\tN\t101", nullptr},
        {"no negative pad", true, {{"A", false}, {"B", false}}, "FIFO\t100\tA\t101", nullptr},
        {"two negative pads", true, {{"A", true}, {"B", true}}, "FIFO\t100\tA\t101", nullptr},
        {"single pad", true, {{"A", false}}, "FIFO\t100\tA\t101", nullptr},
        {"three pads", true, {{"A", false}, {"B", true}, {"C", false}}, nullptr,
         "(children.size() <= 2)  \"Expect 2 IO_PADs in every IO Cluster with DIFF_IO_OUT\""},
        {"no FIFO", false, {{"P", false}, {"N", true}}, nullptr,
         "(children.size() == 1)  \"Expect 1 FIFO USERDES in every IO Cluster with DIFF_IO_OUT\""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DRDPA_SHAPE shape;
        shape.entries = {};
        shape.tx_cluster = true;
        shape.tx_fifo = c.fifo;
        shape.tx_pads = c.pads;
        DRDPA_FIXTURE f(shape, true);
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(f.refresh(), c.condition);
            continue;
        }
        ASSERT_TRUE(f.refresh());
        EXPECT_EQ(f.read_dump("ftk_module_lvds_dr_lvds_tx_io_location_debug.dump"),
                  std::string("Element\tGID\tPAD\tPAD_GID\tNEG_PAD\tNEG_PAD_GID\n") + c.line + "\n");
    }
}
