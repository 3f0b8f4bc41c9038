// The Dralen and Mirtel LVDS modules' clock trees: the PLL LVDS outputs' routing to the
// channels and the Dralen LVDS quadrants, on the catalogue parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_module.h"

namespace {

template <typename BASE>
class TREE_PROBE : public BASE {
public:
    using FTK_MODULE::get_oport_re_gid_from_block_gid;
    using FTK_MODULE::m_dev_die_info;
    using FTK_MODULE::m_place_info;
};
using DR_TREE_PROBE = TREE_PROBE<FTK_MODULE_LVDS_DR>;
using MT_TREE_PROBE = TREE_PROBE<FTK_MODULE_LVDS_MT>;

// A catalogue part fitted up to the LVDS module as in a fit, the probe last.
template <typename PROBE>
class TREE_FIXTURE {
public:
    TREE_FIXTURE(DEV_FAMILY_ENUM family, const char* part, const std::vector<std::pair<const char*, bool>>& settings)
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(
              family, FTK_TEST_MODULE_DESC{}, catalogue_build_device(*catalogue_find_part_by_name(part)), nullptr,
              true)) {
        for (const auto& setting : settings) compile().set_setting(setting.first, setting.second ? "on" : "off");
        compile().set_on("ftk_periphery_placement_module_clocks_enable");
        compile().set_off("ftk_periphery_placement_module_lvds_enable");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        compile().set_on("ftk_periphery_placement_module_lvds_enable");
        m_probe = new PROBE();
        m_fixture->fpp_env()->add_module(m_probe);
    }
    ~TREE_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    TREE_FIXTURE(const TREE_FIXTURE&) = delete;
    TREE_FIXTURE& operator=(const TREE_FIXTURE&) = delete;

    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    bool refresh() { return ftk_test_refresh_as_operation(m_fixture->fpp_env()); }
    PROBE* probe() const { return m_probe; }
    FPP_DEVICE* device() const { return m_fixture->device(); }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    PROBE* m_probe = nullptr;
};

FPP_RR_NODE* tree_node(const FPP_LOCATION* location, const char* port) {
    const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(port);
    return symbol == FPP_NULL ? nullptr : location->rr_node(symbol);
}

std::vector<FPP_LOCATION*> tree_locations(const FPP_DEVICE* device, const char* type) {
    const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(type);
    return symbol == FPP_NULL ? std::vector<FPP_LOCATION*>{} : device->locations(symbol);
}

// Whether `to` is reached from `from` along fan-outs.
bool tree_reaches(FPP_RR_NODE* from, const FPP_RR_NODE* to) {
    std::vector<FPP_RR_NODE*> stack = {from};
    std::set<FPP_RR_NODE*> seen;
    while (!stack.empty()) {
        FPP_RR_NODE* node = stack.back();
        stack.pop_back();
        if (node == to) return true;
        if (!seen.insert(node).second) continue;
        for (FPP_RR_NODE* next : node->fanout()) stack.push_back(next);
    }
    return false;
}

// Each enabled PLL LVDS output's two port nodes, each standing for its port's element.
template <typename PROBE>
std::vector<std::pair<FPP_RR_NODE*, FPP_RR_NODE*>> expect_output_nodes(TREE_FIXTURE<PROBE>& f) {
    std::vector<std::pair<FPP_RR_NODE*, FPP_RR_NODE*>> outputs;
    PROBE* p = f.probe();
    for (int i = 0; i < p->m_place_info->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT); ++i) {
        const DEV_GLOBAL_ID gid = p->m_place_info->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i);
        if (!p->m_dev_die_info->is_global_id_enabled(gid)) continue;
        const FPP_LOCATION* location = f.device()->location_by_payload(gid);
        EXPECT_NE(location, nullptr);
        if (location == nullptr) continue;
        FPP_RR_NODE* lvdsclk = tree_node(location, "OPORT_LVDSCLK");
        FPP_RR_NODE* loaden = tree_node(location, "OPORT_LOADEN");
        EXPECT_NE(lvdsclk, nullptr) << location->name();
        EXPECT_NE(loaden, nullptr) << location->name();
        if (lvdsclk == nullptr || loaden == nullptr) continue;
        EXPECT_EQ(lvdsclk->payload(), static_cast<int64_t>(p->get_oport_re_gid_from_block_gid(gid, DB_OPORT_LVDSCLK)));
        EXPECT_EQ(loaden->payload(), static_cast<int64_t>(p->get_oport_re_gid_from_block_gid(gid, DB_OPORT_LOADEN)));
        outputs.emplace_back(lvdsclk, loaden);
    }
    EXPECT_FALSE(outputs.empty());
    return outputs;
}

// Whether some output's node of the pair's kind reaches the node.
bool tree_fed(const std::vector<std::pair<FPP_RR_NODE*, FPP_RR_NODE*>>& outputs, bool fast_clock,
              const FPP_RR_NODE* node) {
    return node != nullptr && std::any_of(outputs.begin(), outputs.end(), [&](const auto& output) {
               return tree_reaches(fast_clock ? output.first : output.second, node);
           });
}

}  // namespace

TEST(FtkModuleLvdsDrClockTree, DpaPartRoutesEveryDpaThroughItsQuadrant) {
    TREE_FIXTURE<DR_TREE_PROBE> f(DEV_FAMILY_DRALEN, "DRL8L", {});
    ASSERT_TRUE(f.refresh());
    const auto outputs = expect_output_nodes(f);
    const std::vector<FPP_LOCATION*> quads = tree_locations(f.device(), "LVDS_QUADRANT");
    ASSERT_FALSE(quads.empty());
    std::set<std::tuple<int, int, int>> places;
    for (const FPP_LOCATION* quad : quads) {
        SCOPED_TRACE(quad->name());
        EXPECT_EQ(quad->name(), "LVDS_QUADRANT_X" + std::to_string(quad->x()) + "_Y" + std::to_string(quad->y()) +
                                    "_N" + std::to_string(quad->z()));
        EXPECT_TRUE(places.insert({quad->x(), quad->y(), quad->z()}).second);
        const FPP_RR_NODE* inclk = tree_node(quad, "LVDS_QUAD_INCLK");
        const FPP_RR_NODE* fclk = tree_node(quad, "LVDS_QUAD_FCLK");
        ASSERT_NE(inclk, nullptr);
        ASSERT_NE(fclk, nullptr);
        EXPECT_EQ(inclk->capacity(), 2);
        EXPECT_EQ(fclk->capacity(), INT_MAX);
        EXPECT_TRUE(tree_fed(outputs, true, inclk));
        EXPECT_FALSE(fclk->fanout().empty());
    }
    const std::vector<FPP_LOCATION*> dpas = tree_locations(f.device(), "SERDES_DPA");
    ASSERT_FALSE(dpas.empty());
    for (FPP_LOCATION* dpa : dpas) {
        SCOPED_TRACE(dpa->name());
        for (const char* port : {"IPORT_TX_FCLK", "IPORT_RX_FCLK"}) EXPECT_TRUE(tree_fed(outputs, true, tree_node(dpa, port)));
        for (const char* port : {"IPORT_TX_LOADEN", "IPORT_RX_LOADEN"})
            EXPECT_TRUE(tree_fed(outputs, false, tree_node(dpa, port)));
        // Fed by exactly one quadrant, whose input the DPA's fast-clock feeds also reach.
        const FPP_RR_NODE* fclk = tree_node(dpa, "LVDS_FCLK");
        ASSERT_NE(fclk, nullptr);
        ASSERT_EQ(fclk->fanin().size(), 1u);
        const FPP_LOCATION* quad = fclk->fanin().front()->location();
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->type(), FPP_SYMBOL::lookup("LVDS_QUADRANT"));
        const FPP_RR_NODE* inclk = tree_node(quad, "LVDS_QUAD_INCLK");
        for (const FPP_RR_NODE* feed : tree_node(dpa, "IPORT_TX_FCLK")->fanin()) EXPECT_TRUE(feed->has_fanout(inclk));
        // The receiver's cluster and the transmitters' clusters are fed by the same quadrant.
        std::vector<FPP_LOCATION*> clusters;
        f.probe()->get_tx_io_cluster_from_dpa(dpa, &clusters);
        for (FPP_LOCATION* rx : f.probe()->get_rx_fifo_from_dpa(dpa)->ancestors_with_resource(
                 FPP_SYMBOL::lookup("DIFF_IO_IN"), FPP_NULL))
            clusters.push_back(rx);
        ASSERT_GE(clusters.size(), 2u);
        for (const FPP_LOCATION* cluster : clusters) {
            const FPP_RR_NODE* cluster_fclk = tree_node(cluster, "LVDS_FCLK");
            ASSERT_NE(cluster_fclk, nullptr) << cluster->name();
            EXPECT_TRUE(fclk->fanin().front()->has_fanout(cluster_fclk)) << cluster->name();
        }
    }
}

TEST(FtkModuleLvdsDrClockTree, PartsWithoutQuadrants) {
    struct CASE {
        const char* name;
        DEV_FAMILY_ENUM family;
        const char* part;
        bool quadrant_setting;
    };
    const CASE cases[] = {
        {"Dralen without roots", DEV_FAMILY_DRALEN, "DRL8A", true},
        {"quadrant setting off", DEV_FAMILY_DRALEN, "DRL8L", false},
        {"Mirtel", DEV_FAMILY_MIRTEL, "MRT15A", true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::pair<const char*, bool>> settings = {
            {"ftk_module_lvds_create_lvds_quadrant", c.quadrant_setting}};
        if (c.family == DEV_FAMILY_DRALEN) {
            TREE_FIXTURE<DR_TREE_PROBE> f(c.family, c.part, settings);
            ASSERT_TRUE(f.refresh());
            const auto outputs = expect_output_nodes(f);
            EXPECT_TRUE(tree_locations(f.device(), "LVDS_QUADRANT").empty());
            // The routing does not depend on the quadrants.
            for (FPP_LOCATION* dpa : tree_locations(f.device(), "SERDES_DPA")) {
                EXPECT_TRUE(tree_fed(outputs, true, tree_node(dpa, "IPORT_RX_FCLK")));
                EXPECT_EQ(tree_node(dpa, "LVDS_FCLK"), nullptr);
            }
            continue;
        }
        TREE_FIXTURE<MT_TREE_PROBE> f(c.family, c.part, settings);
        ASSERT_TRUE(f.refresh());
        const auto outputs = expect_output_nodes(f);
        EXPECT_TRUE(tree_locations(f.device(), "LVDS_QUADRANT").empty());
        int fifos = 0;
        for (FPP_LOCATION* fifo : tree_locations(f.device(), "IR_FIFO_USERDES")) {
            const FPP_RR_NODE* writeclk = tree_node(fifo, "IPORT_WRITECLK");
            if (writeclk == nullptr) continue;
            ++fifos;
            EXPECT_TRUE(tree_fed(outputs, true, writeclk)) << fifo->name();
            EXPECT_TRUE(tree_fed(outputs, false, tree_node(fifo, "IPORT_LOADEN"))) << fifo->name();
        }
        EXPECT_GT(fifos, 0);
    }
}

// Run on its own: the hop limit is read once per process.
TEST(FtkModuleLvdsDrClockTreeFresh, HopLimitOfZeroStops) {
    TREE_FIXTURE<MT_TREE_PROBE> f(DEV_FAMILY_MIRTEL, "MRT15A", {});
    f.compile().set_setting("ftk_module_lvds_max_pll_lvds_output_to_dpa_re_hops", "0");
    FTK_EXPECT_INTERNAL_ERROR(f.refresh(), "max_rr_depth > 0");
}
