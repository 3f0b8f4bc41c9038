// The Dralen LVDS module's routing elements shared between the pads and the DPA blocks:
// their locations and DPA routing on DRL8L and on small devices, and the cells the
// design stage puts on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_port_types.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_lvds_module.h"
#include "tests/support/ftk_test_module.h"

namespace {

class SRE_PROBE : public FTK_MODULE_LVDS_DR {
public:
    using FTK_MODULE_LVDS_DR::create_dpa_shared_core_to_io_re_locations;
    using FTK_MODULE_LVDS_DR::find_next_rgid_from_rgid_single_fanin;
    using FTK_MODULE_LVDS_DR::get_iport_re_gid_from_block_gid;
    using FTK_MODULE_LVDS_DR::m_se_io_cluster_to_io_re_loc_map;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_dpa_locations;
};

FPP_SYMBOL sre_sym(const char* text) { return ftk_test_symbol(text); }

std::vector<FPP_LOCATION*> sre_children(FPP_LOCATION* location, const char* type) {
    return location->children_of_type(sre_sym(type));
}

std::set<FPP_LOCATION*> sre_as_set(const std::vector<FPP_LOCATION*>& locations) {
    return std::set<FPP_LOCATION*>(locations.begin(), locations.end());
}

// The single-ended clusters of a differential cluster's pads.
std::vector<FPP_LOCATION*> sre_pad_clusters(FPP_LOCATION* diff, const FPP_SYMBOL& pad_type) {
    std::vector<FPP_LOCATION*> clusters;
    for (FPP_LOCATION* pad : diff->children_of_type(pad_type))
        for (FPP_LOCATION* parent : pad->parent_locations(sre_sym("IO_CLUSTER"), FPP_NULL))
            if (parent->has_resource(sre_sym("SE_IO"))) clusters.push_back(parent);
    return clusters;
}

std::map<std::string, int> sre_node_counts(FPP_LOCATION* location) {
    std::map<std::string, int> counts;
    for (FPP_RR_NODE* node : location->rr_nodes()) ++counts[fpp_symbol_text(node->port())];
    return counts;
}

bool sre_feeds(FPP_RR_NODE* from, FPP_RR_NODE* to) {
    const std::vector<FPP_RR_NODE*>& fanout = from->fanout();
    return std::find(fanout.begin(), fanout.end(), to) != fanout.end();
}

// The one node of the port on the DPA that the RE location's node of `re_port` joins.
FPP_RR_NODE* sre_dpa_node_joined(FPP_LOCATION* dpa, const char* dpa_port, FPP_LOCATION* re, const char* re_port,
                                 bool re_is_source) {
    FPP_RR_NODE* re_node = re->rr_node(sre_sym(re_port));
    if (re_node == nullptr) return nullptr;
    for (FPP_RR_NODE* node : dpa->rr_nodes()) {
        if (node->port() != sre_sym(dpa_port)) continue;
        if (re_is_source ? sre_feeds(re_node, node) : sre_feeds(node, re_node)) return node;
    }
    return nullptr;
}

}  // namespace

// Every single-ended cluster of DRL8L has both buffers, so each gets one location of
// each direction, named after its element; only a negative pad's carry a resource; the
// differential clusters adopt their pads' locations and each DPA is joined to those of
// its receiver pair and of every transmitter pair its FIFOs reach.
TEST(FtkModuleLvdsDrSharedRe, DpaPartSharesThePadElementsWithItsDpas) {
    FTK_TEST_LVDS_DR_FIXTURE<SRE_PROBE> f(DEV_FAMILY_DRALEN, "DRL8L");
    ASSERT_TRUE(f.refresh());
    SRE_PROBE* p = f.probe();
    ASSERT_FALSE(p->m_dpa_locations.empty());
    const FPP_SYMBOL pad_type = p->get_fpp_symbol(DEV_ELEMENT_IO_PAD);
    const FPP_SYMBOL ibuf_type = p->get_fpp_symbol(DEV_ELEMENT_IO_INPUT_BUFFER);
    size_t se_clusters = 0;
    size_t pseudo_pairs = 0;
    for (FPP_LOCATION* io : f.device()->locations(sre_sym("IO_CLUSTER"))) {
        SCOPED_TRACE(io->name());
        const std::vector<FPP_LOCATION*> out_res = sre_children(io, "CORE_TO_IO_RE");
        const std::vector<FPP_LOCATION*> in_res = sre_children(io, "IO_TO_CORE_RE");
        if (io->has_resource(sre_sym("SE_IO"))) {
            ++se_clusters;
            ASSERT_EQ(out_res.size(), 1u);
            ASSERT_EQ(in_res.size(), 1u);
            FPP_LOCATION* out_re = out_res.front();
            FPP_LOCATION* in_re = in_res.front();
            EXPECT_EQ(out_re->name(), stl_sprintf("CORE_TO_IO_RE_X%d_Y%d_N%d", out_re->x(), out_re->y(), out_re->z()));
            FPP_LOCATION* ibuf = io->children_of_type(ibuf_type).front();
            EXPECT_EQ(in_re->name(), stl_sprintf("IO_TO_CORE_RE_X%d_Y%d_N%d", ibuf->x(), ibuf->y(), ibuf->z()));
            EXPECT_EQ(std::vector<int>({in_re->x(), in_re->y(), in_re->z()}),
                      std::vector<int>({ibuf->x(), ibuf->y(), ibuf->z()}));
            const bool negative = io->children_of_type(pad_type).front()->has_resource(sre_sym("NEGATIVE_PAD"));
            EXPECT_EQ(out_re->resources().size(), negative ? 1u : 0u);
            EXPECT_EQ(in_re->resources().size(), negative ? 1u : 0u);
            EXPECT_EQ(out_re->has_resource(sre_sym("NEGATIVE_OBUF_IN_RE")), negative);
            EXPECT_EQ(in_re->has_resource(sre_sym("NEGATIVE_IBUF_OUT_RE")), negative);
            // The map keeps the last walk's entries.
            const auto entry = p->m_se_io_cluster_to_io_re_loc_map.find(io);
            ASSERT_NE(entry, p->m_se_io_cluster_to_io_re_loc_map.end());
            EXPECT_EQ(entry->second, in_re);
            continue;
        }
        std::set<FPP_LOCATION*> pad_out_res;
        std::set<FPP_LOCATION*> pad_in_res;
        for (FPP_LOCATION* se : sre_pad_clusters(io, pad_type)) {
            pad_out_res.insert(sre_children(se, "CORE_TO_IO_RE").front());
            pad_in_res.insert(sre_children(se, "IO_TO_CORE_RE").front());
        }
        ASSERT_EQ(pad_out_res.size(), 2u);
        // Every differential cluster of the part can drive a pseudo-differential pair.
        EXPECT_EQ(sre_as_set(out_res), pad_out_res);
        if (io->has_resource(sre_sym("DIFF_IO_IN")))
            EXPECT_EQ(sre_as_set(in_res), pad_in_res);
        else
            EXPECT_TRUE(in_res.empty());
        if (!io->has_resource(sre_sym("LVDS"))) ++pseudo_pairs;
    }
    EXPECT_EQ(p->m_se_io_cluster_to_io_re_loc_map.size(), se_clusters);
    EXPECT_EQ(pseudo_pairs, 1u);

    for (FPP_LOCATION* dpa : p->m_dpa_locations) {
        SCOPED_TRACE(dpa->name());
        std::vector<FPP_LOCATION*> tx_clusters;
        p->get_tx_io_cluster_from_dpa(dpa, &tx_clusters);
        const int tx_pairs = static_cast<int>(tx_clusters.size());
        ASSERT_GE(tx_pairs, 1);
        const std::map<std::string, int> counts = sre_node_counts(dpa);
        const std::map<std::string, int> expected = {
            {"IPORT_DPA_TXDATA0", 1}, {"IPORT_DPA_TXDATA1", 1}, {"IPORT_DPA_TXDATA2", tx_pairs},
            {"OPORT_DPA_RXDATA0", 1}, {"OPORT_DPA_RXDATA1", 1}, {"OPORT_DPA_RXDATA2", tx_pairs},
            {"OPORT_DPA_RXDATA3", tx_pairs}};
        for (const auto& [port, count] : expected) {
            const auto found = counts.find(port);
            EXPECT_EQ(found == counts.end() ? 0 : found->second, count) << port;
        }
        // The receiver pair's elements: positive to data 0, negative to data 1.
        FPP_LOCATION* rx = p->get_rx_fifo_from_dpa(dpa)->ancestors_with_resource(sre_sym("DIFF_IO_IN"), FPP_NULL).front();
        for (FPP_LOCATION* se : sre_pad_clusters(rx, pad_type)) {
            const bool negative = se->children_of_type(pad_type).front()->has_resource(sre_sym("NEGATIVE_PAD"));
            FPP_LOCATION* out_re = sre_children(se, "CORE_TO_IO_RE").front();
            FPP_LOCATION* in_re = sre_children(se, "IO_TO_CORE_RE").front();
            EXPECT_NE(sre_dpa_node_joined(dpa, negative ? "IPORT_DPA_TXDATA1" : "IPORT_DPA_TXDATA0", out_re,
                                          "OPORT_IO_RE_OUT", true),
                      nullptr);
            EXPECT_NE(sre_dpa_node_joined(dpa, negative ? "OPORT_DPA_RXDATA1" : "OPORT_DPA_RXDATA0", in_re,
                                          "IPORT_IO_RE_IN", false),
                      nullptr);
        }
        // A transmitter pair's: positive to transmit data 2 and receive data 2, negative to receive data 3.
        for (FPP_LOCATION* tx : tx_clusters) {
            for (FPP_LOCATION* se : sre_pad_clusters(tx, pad_type)) {
                const bool negative = se->children_of_type(pad_type).front()->has_resource(sre_sym("NEGATIVE_PAD"));
                FPP_LOCATION* out_re = sre_children(se, "CORE_TO_IO_RE").front();
                FPP_LOCATION* in_re = sre_children(se, "IO_TO_CORE_RE").front();
                EXPECT_EQ(sre_dpa_node_joined(dpa, "IPORT_DPA_TXDATA2", out_re, "OPORT_IO_RE_OUT", true) != nullptr,
                          !negative);
                EXPECT_NE(sre_dpa_node_joined(dpa, negative ? "OPORT_DPA_RXDATA3" : "OPORT_DPA_RXDATA2", in_re,
                                              "IPORT_IO_RE_IN", false),
                          nullptr);
            }
        }
    }
}

// Without enabled DPA blocks, or with the setting off, no pad gets a shared element.
TEST(FtkModuleLvdsDrSharedRe, NoDpaOrSettingOffMakesNoElement) {
    struct CASE {
        const char* part;
        bool shared_re;
    };
    for (const CASE& c : {CASE{"DRL8L", false}, CASE{"DRL8A", true}}) {
        SCOPED_TRACE(c.part);
        FTK_TEST_LVDS_DR_FIXTURE<SRE_PROBE> f(DEV_FAMILY_DRALEN, c.part, FTK_TEST_MODULE_DESC{},
                                              {{"ftk_module_lvds_enable_shared_re_handler", c.shared_re}});
        ASSERT_TRUE(f.refresh());
        EXPECT_TRUE(f.device()->locations(sre_sym("CORE_TO_IO_RE")).empty());
        EXPECT_TRUE(f.device()->locations(sre_sym("IO_TO_CORE_RE")).empty());
        EXPECT_TRUE(f.probe()->m_se_io_cluster_to_io_re_loc_map.empty());
    }
}
