// The Dralen LVDS module's routing elements shared between the pads and the DPA blocks:
// their locations and DPA routing on DRL8L and on small devices, and the cells the
// design stage puts on them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design_builder.h"
#include "host/design/design_lvds.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/cdb/cdb_port_types.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_lvds_dr_design.h"
#include "tests/support/ftk_test_lvds_module.h"
#include "tests/support/ftk_test_module.h"

namespace {

class SRE_PROBE : public FTK_MODULE_LVDS_DR {
public:
    using FTK_MODULE_LVDS_DR::create_dpa_shared_core_to_io_re_locations;
    using FTK_MODULE_LVDS_DR::create_io_re_cell_for_dpa;
    using FTK_MODULE_LVDS_DR::create_io_re_cell_for_input_io;
    using FTK_MODULE_LVDS_DR::create_special_dpa_io_shared_re_locations;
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
        if (!io->has_resource(sre_sym("DIFF_IO_IN")) && !io->has_resource(sre_sym("DIFF_IO_OUT"))) ++pseudo_pairs;
    }
    EXPECT_EQ(p->m_se_io_cluster_to_io_re_loc_map.size(), se_clusters);
    EXPECT_EQ(pseudo_pairs, 1u);

    for (FPP_LOCATION* dpa : p->m_dpa_locations) {
        SCOPED_TRACE(dpa->name());
        std::vector<FPP_LOCATION*> clocked;
        p->get_tx_io_cluster_from_dpa(dpa, &clocked);
        // The pseudo-differential pair's FIFO reaches a DPA too, but its pads share no
        // element with it.
        std::vector<FPP_LOCATION*> tx_clusters;
        for (FPP_LOCATION* tx : clocked)
            if (tx->has_resource(sre_sym("DIFF_IO_OUT"))) tx_clusters.push_back(tx);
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

namespace {

// Output buffers whose BUFFER_IN element is fed by two wires or by none (each with an
// unrouted BUFFER_IN entry before it), a block with two routed BUFFER_IN ports and an
// input buffer.
struct SRE_SMALL_BLOCKS {
    DEV_GLOBAL_ID fed;
    DEV_GLOBAL_ID unfed;
    DEV_GLOBAL_ID twice;
    DEV_GLOBAL_ID ibuf;
    DEV_GLOBAL_ID first_wire;
    DEV_GLOBAL_ID second_wire;
};

DEV_DEVICE* sre_small_device(SRE_SMALL_BLOCKS* blocks) {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_DRALEN;
    part.name = "SHAREDRE";
    part.nx = 6;
    part.ny = 6;
    CATALOGUE_BUILDER b(part);
    ftk_test_add_quadrant_regions(b, part);
    const DYGR_PHYS_IMPL_INFO* obuf_impl = b.add_phys_impl(
        DEV_ELEMENT_IO_OUTPUT_BUFFER, DEV_PHYS_IMPL_DEFAULT,
        {{catalogue_table::IN, DB_IPORT_BUFFER_IN, DEV_ELEMENT_INVALID, -1, 1, true, "unrouted"},
         {catalogue_table::IN, DB_IPORT_BUFFER_IN, DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, 0, 1, true, "i"}});
    const DYGR_PHYS_IMPL_INFO* twice_impl = b.add_phys_impl(
        DEV_ELEMENT_IR_FIFO_USERDES, DEV_PHYS_IMPL_DEFAULT,
        {{catalogue_table::IN, DB_IPORT_BUFFER_IN, DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, 0, 1, true, "a"},
         {catalogue_table::IN, DB_IPORT_BUFFER_IN, DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, 1, 1, true, "b"}});
    const DYGR_PHYS_IMPL_INFO* ibuf_impl = b.add_phys_impl(DEV_ELEMENT_IO_INPUT_BUFFER, DEV_PHYS_IMPL_DEFAULT, {});
    blocks->fed = b.add_block(obuf_impl, 1, 1, 0);
    blocks->unfed = b.add_block(obuf_impl, 2, 1, 0);
    blocks->twice = b.add_block(twice_impl, 3, 1, 0);
    blocks->ibuf = b.add_block(ibuf_impl, 4, 1, 2);
    blocks->first_wire = b.add_route_element(DEV_ELEMENT_IO_WIRE, 2, 3, 5, 0, 1);
    blocks->second_wire = b.add_route_element(DEV_ELEMENT_IO_WIRE, 2, 4, 0, 1, 1);
    const DEV_GLOBAL_ID fed_in = b.find_route_element(DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, 1, 1, 0, 0);
    b.connect(blocks->second_wire, fed_in);
    b.connect(blocks->first_wire, fed_in);
    return b.finish();
}

struct SRE_SMALL_FIXTURE {
    SRE_SMALL_BLOCKS blocks{};
    SRE_PROBE* probe = nullptr;
    std::map<std::string, FPP_LOCATION*> clusters;
};

// Clusters of single pads: "n" a negative pad on the fed buffer, "p" a positive pad on
// the unfed one, "in" an input buffer alone, "diff" without SE_IO on both buffers, and
// with `pair` an output pair of the pads of "p" and "n".
FTK_TEST_MODULE_DESC sre_small_desc(SRE_SMALL_FIXTURE* fx, bool pair) {
    FTK_TEST_MODULE_DESC desc;
    desc.device_stage = [fx, pair](FTK_TEST_MODULE& module) {
        const FPP_SYMBOL pad_type = fx->probe->get_fpp_symbol(DEV_ELEMENT_IO_PAD);
        const FPP_SYMBOL obuf_type = fx->probe->get_fpp_symbol(DEV_ELEMENT_IO_OUTPUT_BUFFER);
        const FPP_SYMBOL ibuf_type = fx->probe->get_fpp_symbol(DEV_ELEMENT_IO_INPUT_BUFFER);
        const auto cluster = [&](const char* name, std::vector<const char*> resources) {
            FPP_LOCATION* io = module.create_location(sre_sym("IO_CLUSTER"), name, false);
            for (const char* resource : resources)
                io->add_resource(FPP_RESOURCE::create_constant(sre_sym(resource), FPP_NULL, 1), true);
            fx->clusters[name] = io;
            return io;
        };
        const auto pad = [&](FPP_LOCATION* io, bool negative) {
            FPP_LOCATION* made = module.create_location(pad_type, io->name() + ".pad", false);
            if (negative) made->add_resource(FPP_RESOURCE::create_constant(sre_sym("NEGATIVE_PAD"), FPP_NULL, 1), true);
            io->add_child(made);
            return made;
        };
        FPP_LOCATION* n = cluster("n", {"SE_IO"});
        FPP_LOCATION* n_pad = pad(n, true);
        n->add_child(module.create_location_with_gid(obuf_type, fx->blocks.fed, false));
        FPP_LOCATION* p = cluster("p", {"SE_IO"});
        FPP_LOCATION* p_pad = pad(p, false);
        p->add_child(module.create_location_with_gid(obuf_type, fx->blocks.unfed, false));
        FPP_LOCATION* in = cluster("in", {"SE_IO"});
        pad(in, false);
        in->add_child(module.create_location_with_gid(ibuf_type, fx->blocks.ibuf, false));
        FPP_LOCATION* diff = cluster("diff", {"DIFF_IO_IN"});
        diff->add_child(n->children_of_type(obuf_type).front());
        diff->add_child(in->children_of_type(ibuf_type).front());
        if (pair) {
            FPP_LOCATION* out = cluster("out", {"DIFF_IO_OUT"});
            out->add_child(p_pad);
            out->add_child(n_pad);
        }
        return true;
    };
    return desc;
}

}  // namespace

// The element of a block's input port and the element feeding another, on a device of
// the test's own.
TEST(FtkModuleLvdsDrSharedRe, PortAndFanInLookups) {
    SRE_SMALL_FIXTURE fx;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, sre_small_desc(&fx, false), sre_small_device(&fx.blocks),
                                    nullptr);
    fx.probe = new SRE_PROBE();
    fixture.fpp_env()->add_module(fx.probe);
    ASSERT_TRUE(fixture.refresh());
    SRE_PROBE* p = fx.probe;
    DYGR_ROUTE_INFO* route = fixture.module()->m_route_info;
    const DEV_GLOBAL_ID fed_in = route->get_global_id(DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, 1, 1, 0, 0);
    const DEV_GLOBAL_ID unfed_in = route->get_global_id(DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, 2, 1, 0, 0);
    ASSERT_NE(fed_in, DEV_ILLEGAL_GLOBAL_ID);
    // The unrouted entry before the routed one is passed over.
    EXPECT_EQ(p->get_iport_re_gid_from_block_gid(fx.blocks.fed, DB_IPORT_BUFFER_IN), fed_in);
    EXPECT_EQ(p->get_iport_re_gid_from_block_gid(fx.blocks.fed, DB_IPORT_DATAIN), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(p->get_iport_re_gid_from_block_gid(fx.blocks.ibuf, DB_IPORT_BUFFER_IN), DEV_ILLEGAL_GLOBAL_ID);
    const DEV_GLOBAL_ID a = route->get_global_id(DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, 3, 1, 0, 0);
    const DEV_GLOBAL_ID b = route->get_global_id(DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, 3, 1, 0, 1);
    FTK_EXPECT_INTERNAL_ERROR(
        p->get_iport_re_gid_from_block_gid(fx.blocks.twice, DB_IPORT_BUFFER_IN),
        stl_sprintf("MCF - More than one matching RE block for the GID=%u at X3Y1Z0, oport=b (Found RE #1=%u, RE #2=%u",
                    static_cast<unsigned>(fx.blocks.twice), static_cast<unsigned>(a), static_cast<unsigned>(b)));
    FTK_EXPECT_INTERNAL_ERROR(p->get_iport_re_gid_from_block_gid(DEV_ILLEGAL_GLOBAL_ID, DB_IPORT_BUFFER_IN),
                              "Expect a valid block GID argument.");
    // Two wires feed the fed buffer: the first of the fan-in list answers.
    EXPECT_EQ(p->find_next_rgid_from_rgid_single_fanin(fed_in),
              std::min(fx.blocks.first_wire, fx.blocks.second_wire));
    EXPECT_EQ(p->find_next_rgid_from_rgid_single_fanin(unfed_in), DEV_ILLEGAL_GLOBAL_ID);
}

// The walks on hand-made clusters: an output buffer fed from nowhere gets no element,
// an input buffer alone only its I/O-to-core one, a cluster without SE_IO none; an
// output pair whose positive cluster has no element is a broken device.
TEST(FtkModuleLvdsDrSharedRe, WalksOnHandMadeClusters) {
    for (const bool pair : {false, true}) {
        SCOPED_TRACE(pair ? "with an output pair" : "single pads");
        SRE_SMALL_FIXTURE fx;
        FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, sre_small_desc(&fx, pair), sre_small_device(&fx.blocks),
                                        nullptr);
        fx.probe = new SRE_PROBE();
        fixture.fpp_env()->add_module(fx.probe);
        ASSERT_TRUE(fixture.refresh());
        SRE_PROBE* p = fx.probe;
        if (pair) {
            FTK_EXPECT_INTERNAL_ERROR(p->create_dpa_shared_core_to_io_re_locations(),
                                      "map_query_iter != m_se_io_cluster_to_io_re_loc_map.end()");
        } else {
            p->create_special_dpa_io_shared_re_locations();
        }
        FPP_LOCATION* n = fx.clusters["n"];
        const std::vector<FPP_LOCATION*> n_out = sre_children(n, "CORE_TO_IO_RE");
        ASSERT_EQ(n_out.size(), 1u);
        EXPECT_EQ(n_out.front()->name(), "CORE_TO_IO_RE_X2_Y3_N5");
        EXPECT_TRUE(n_out.front()->has_resource(sre_sym("NEGATIVE_OBUF_IN_RE")));
        EXPECT_TRUE(sre_children(fx.clusters["p"], "CORE_TO_IO_RE").empty());
        EXPECT_TRUE(fx.clusters["diff"]->children_of_type(sre_sym("CORE_TO_IO_RE")).empty());
        if (pair) continue;
        EXPECT_TRUE(sre_children(n, "IO_TO_CORE_RE").empty());
        EXPECT_TRUE(sre_children(fx.clusters["diff"], "IO_TO_CORE_RE").empty());
        const std::vector<FPP_LOCATION*> in_res = sre_children(fx.clusters["in"], "IO_TO_CORE_RE");
        ASSERT_EQ(in_res.size(), 1u);
        EXPECT_EQ(in_res.front()->name(), "IO_TO_CORE_RE_X4_Y1_N2");
        EXPECT_TRUE(in_res.front()->resources().empty());
        EXPECT_TRUE(sre_children(fx.clusters["in"], "CORE_TO_IO_RE").empty());
        ASSERT_EQ(p->m_se_io_cluster_to_io_re_loc_map.size(), 1u);
        EXPECT_EQ(p->m_se_io_cluster_to_io_re_loc_map.begin()->first, fx.clusters["in"]);
    }
}

namespace {

// A register of the core driving `port` of `atom` at `index`.
CDB_ATOM_NODE* sre_core_register(DESIGN_BUILDER& b, const std::string& name, CDB_ATOM_NODE* atom, int port,
                                 int index) {
    CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, name.c_str());
    b.connect(reg, DB_OPORT_Q, 0, atom, static_cast<DB_INPUT_PORT_TYPE>(port), static_cast<unsigned short>(index));
    return reg;
}

// A single-ended output pin of the core.
CDB_ATOM_NODE* sre_output_pin(DESIGN_BUILDER& b, const std::string& name) {
    CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (name + "~output").c_str());
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, name.c_str());
    b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
    b.set_enum(pad, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_SSTL_15);
    sre_core_register(b, name + "~reg", obuf, DB_IPORT_BUFFER_IN, 0);
    return pad;
}

// The names of the design's cells of the type, each with the names of the far ends of
// its links and, for a child, its cluster's pad-free name.
std::map<std::string, std::string> sre_re_cells(const FPP_DESIGN* design, const char* type) {
    std::map<std::string, std::string> cells;
    for (FPP_CELL* cell : design->get_cells(sre_sym(type))) {
        std::string where = cell->parent() != nullptr ? "in " + fpp_symbol_text(cell->parent()->type()) : "free";
        if (cell->has_requirement(sre_sym("NEGATIVE_OBUF_IN_RE"))) where += " NEGATIVE_OBUF_IN_RE";
        if (cell->has_requirement(sre_sym("NEGATIVE_IBUF_OUT_RE"))) where += " NEGATIVE_IBUF_OUT_RE";
        for (const FPP_LINK* link : cell->links())
            where += " " + link->src()->name() + "." + fpp_symbol_text(link->src_port()) + "->" + link->dst()->name() +
                     "." + fpp_symbol_text(link->dst_port());
        cells[cell->name()] = where;
    }
    return cells;
}

}  // namespace

// The pads' cells: none without a DPA atom; with one, a cell per pad of a cluster that
// outputs or inputs, the negative pad's with its requirement and the pair's second
// buffer adding none; a JTAG or programming pad none; a transmitter's pair only when
// its serializer's data input 4874 is driven.
TEST(FtkModuleLvdsDrSharedRe, PadCellsOfTheDesign) {
    struct CASE {
        const char* name;
        bool transmitter;
        bool drive_4874;
    };
    for (const CASE& c : {CASE{"no DPA atom", false, false}, CASE{"serializer input open", true, false},
                          CASE{"serializer input driven", true, true}}) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("sre_pads", DEV_FAMILY_DRALEN);
        sre_output_pin(b, "so");
        CDB_ATOM_NODE* so_obuf = b.atom("so~output");
        CDB_ATOM_NODE* si = ftk_test_lvds_add_input(b, "si", false);
        b.connect(si, DB_OPORT_BUFFER_OUT, 0, b.add_atom(CDB_ATOM_BASIC_FF, "si~reg"), DB_IPORT_DATAIN, 0);
        CDB_ATOM_NODE* splitter = ftk_test_lvds_add_output(b, "pd", true);
        sre_core_register(b, "pd~reg", splitter, DB_IPORT_IBUF_IN, 0);
        CDB_ATOM_NODE* jtag = sre_output_pin(b, "jt");
        jtag->set_bit(CDB_ATOM_BITS_JTAG_PIN);
        b.set_location(jtag, "PIN_D3");
        CDB_ATOM_NODE* programming = sre_output_pin(b, "pg");
        programming->set_bit(CDB_ATOM_BITS_PROGRAMMING_PIN);
        b.set_location(programming, "PIN_D4");
        if (c.transmitter) {
            const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
            const FTK_TEST_LVDS_DR_TX tx = ftk_test_lvds_add_dr_tx(b, "tx0", pll, false);
            if (c.drive_4874) sre_core_register(b, "tx0~reg", tx.ser, 4874, 0);
        }
        FTK_TEST_LVDS_DR_FIXTURE<SRE_PROBE> f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
        ASSERT_TRUE(f.refresh());
        EXPECT_TRUE(f.capture().internal_errors().empty());
        std::map<std::string, std::string> expected_out;
        std::map<std::string, std::string> expected_in;
        if (c.transmitter) {
            expected_out = {{"so~CORE_TO_IO_RE", "in IO_CLUSTER"},
                            {"pd~CORE_TO_IO_RE", "in IO_CLUSTER"},
                            {"pd(n)~CORE_TO_IO_RE", "in IO_CLUSTER NEGATIVE_OBUF_IN_RE"}};
            if (c.drive_4874) {
                expected_out["tx0~CORE_TO_IO_RE"] = "in IO_CLUSTER";
                expected_out["tx0(n)~CORE_TO_IO_RE"] = "in IO_CLUSTER NEGATIVE_OBUF_IN_RE";
            }
            expected_in = {{"si~IO_TO_CORE_RE", "in IO_CLUSTER"}, {"pll0_ref~IO_TO_CORE_RE", "in IO_CLUSTER"}};
        }
        EXPECT_EQ(sre_re_cells(f.design(), "CORE_TO_IO_RE"), expected_out);
        EXPECT_EQ(sre_re_cells(f.design(), "IO_TO_CORE_RE"), expected_in);
        if (c.transmitter) {
            FPP_CELL* so = ftk_test_lvds_cell(f.design(), so_obuf);
            ASSERT_NE(so, nullptr);
            EXPECT_EQ(f.probe()->get_cell_by_name("so~CORE_TO_IO_RE")->parent(), so->ancestor(sre_sym("IO_CLUSTER")));
        }
    }
}

// A receiver DPA's own cells, by the ports the design drives: group A (3367) excludes
// group B (3364), group C makes one cell whichever of its ports are driven, group D
// (output 4598) makes both receive cells however many indices are used. Each cell is
// free and linked to its DPA port.
TEST(FtkModuleLvdsDrSharedRe, DpaCellsByDrivenPorts) {
    struct CASE {
        const char* name;
        std::vector<std::pair<int, int>> inputs;
        std::vector<int> outputs_4598;
        std::map<std::string, std::string> out_cells;
        std::map<std::string, std::string> in_cells;
    };
    const std::string d = "rx0~dpa";
    const auto to_dpa = [&](const std::string& cell, const char* port) {
        return "free " + cell + ".OPORT_IO_RE_OUT->" + d + "." + port;
    };
    const auto from_dpa = [&](const std::string& cell, const char* port) {
        return "free " + d + "." + port + "->" + cell + ".IPORT_IO_RE_IN";
    };
    const CASE cases[] = {
        {"nothing driven", {}, {}, {}, {}},
        {"3367 and 3364",
         {{3367, 0}, {3364, 0}},
         {},
         {{d + "_CORE_TO_IO_RE_1", to_dpa(d + "_CORE_TO_IO_RE_1", "IPORT_DPA_TXDATA1")},
          {d + "~CORE_TO_IO_RE_2", to_dpa(d + "~CORE_TO_IO_RE_2", "IPORT_DPA_TXDATA2")}},
         {}},
        {"3364 alone",
         {{3364, 0}},
         {},
         {{d + "~CORE_TO_IO_RE_1", to_dpa(d + "~CORE_TO_IO_RE_1", "IPORT_DPA_TXDATA1")}},
         {}},
        {"3361 alone",
         {{3361, 0}},
         {},
         {{d + "~CORE_TO_IO_RE_0", to_dpa(d + "~CORE_TO_IO_RE_0", "IPORT_DPA_TXDATA0")}},
         {}},
        {"423 and 3373",
         {{423, 0}, {3373, 0}},
         {},
         {{d + "~CORE_TO_IO_RE_0", to_dpa(d + "~CORE_TO_IO_RE_0", "IPORT_DPA_TXDATA0")}},
         {}},
        {"4598 on both indices",
         {},
         {0, 1},
         {},
         {{d + "_IO_TO_CORE_RE_0", from_dpa(d + "_IO_TO_CORE_RE_0", "OPORT_DPA_RXDATA0")},
          {d + "_IO_TO_CORE_RE_1", from_dpa(d + "_IO_TO_CORE_RE_1", "OPORT_DPA_RXDATA1")}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("sre_dpa", DEV_FAMILY_DRALEN);
        const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
        const FTK_TEST_LVDS_DR_RX rx = ftk_test_lvds_add_dr_rx(b, "rx0", true);
        b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, rx.dpa, DB_IPORT_DPA_RX_FCLK);
        for (const auto& [port, index] : c.inputs)
            sre_core_register(b, "rx0~reg" + std::to_string(port), rx.dpa, port, index);
        for (int index : c.outputs_4598)
            b.connect(rx.dpa, static_cast<DB_OUTPUT_PORT_TYPE>(4598), static_cast<unsigned short>(index),
                      b.add_atom(CDB_ATOM_BASIC_FF, ("rx0~hold" + std::to_string(index)).c_str()), DB_IPORT_DATAIN,
                      0);
        FTK_TEST_LVDS_DR_FIXTURE<SRE_PROBE> f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
        ASSERT_TRUE(f.refresh());
        EXPECT_TRUE(f.capture().internal_errors().empty());
        // The receiver's pads keep their own input cells whatever the DPA uses.
        std::map<std::string, std::string> in_cells = c.in_cells;
        in_cells["rx0~IO_TO_CORE_RE"] = "in IO_CLUSTER";
        in_cells["rx0(n)~IO_TO_CORE_RE"] = "in IO_CLUSTER NEGATIVE_IBUF_OUT_RE";
        in_cells["pll0_ref~IO_TO_CORE_RE"] = "in IO_CLUSTER";
        EXPECT_EQ(sre_re_cells(f.design(), "CORE_TO_IO_RE"), c.out_cells);
        EXPECT_EQ(sre_re_cells(f.design(), "IO_TO_CORE_RE"), in_cells);
    }
}

// An atom whose type lacks the DPA's ports, or one outside every I/O cluster, is a broken
// netlist for these steps.
TEST(FtkModuleLvdsDrSharedRe, CellStepsReportAtomsTheyCannotHandle) {
    DESIGN_BUILDER b("sre_broken", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    const FTK_TEST_LVDS_DR_RX rx = ftk_test_lvds_add_dr_rx(b, "rx0", true);
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, rx.dpa, DB_IPORT_DPA_RX_FCLK);
    CDB_ATOM_NODE* dpa_output = pll.dpa_out;
    FTK_TEST_LVDS_DR_FIXTURE<SRE_PROBE> f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    ASSERT_NE(ftk_test_lvds_cell(f.design(), dpa_output), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(f.probe()->create_io_re_cell_for_dpa(dpa_output), "max_port_width > 0");
    FTK_EXPECT_INTERNAL_ERROR(f.probe()->create_io_re_cell_for_input_io(dpa_output), "io_cluster_cell != NULL");
}

namespace {

// Cell name to location name, from a placement dump's lines `<id> "<cell>" -> <id> "<location>"`.
std::map<std::string, std::string> sre_placement(const std::string& text) {
    std::map<std::string, std::string> placed;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t arrow = line.find("\" -> ");
        const size_t open = line.find('"');
        if (arrow == std::string::npos || open == std::string::npos || open >= arrow) continue;
        const size_t loc_open = line.find('"', arrow + 4);
        const size_t loc_close = line.rfind('"');
        if (loc_open == std::string::npos || loc_close <= loc_open) continue;
        placed[line.substr(open + 1, arrow - open - 1)] = line.substr(loc_open + 1, loc_close - loc_open - 1);
    }
    return placed;
}

// The id a placement dump gives the cell.
std::string sre_cell_id(const std::string& placement_text, const std::string& cell) {
    const size_t at = placement_text.find(" \"" + cell + "\" -> ");
    if (at == std::string::npos) return "?";
    const size_t start = placement_text.rfind('\n', at);
    return placement_text.substr(start == std::string::npos ? 0 : start + 1,
                                 at - (start == std::string::npos ? 0 : start + 1));
}

}  // namespace

// DRL8L's embedded design fitted whole, with the periphery dumps: the pins' cells sit on
// their own pads' elements, and the receiver DPA's cell on the element the device wires
// to the DPA's transmit data 0; with the setting off there is neither side, and both fit.
TEST(FtkModuleLvdsDrSharedRe, EmbeddedDesignFitsWithItsSharedElements) {
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "on" : "off");
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("ftk_lvds_shared_re_" + std::to_string(::getpid()) + (shared ? "_on" : "_off"));
        std::filesystem::remove_all(dir);
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design_create_lvds(DEV_FAMILY_DRALEN),
                                 catalogue_build_device(*catalogue_find_part_by_name("DRL8L")));
        compile.set_setting("dump_dir", dir.string().c_str());
        compile.set_on("fpp_dump_netlists");
        compile.set_setting("ftk_module_lvds_enable_shared_re_handler", shared ? "on" : "off");
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        // The dumps are numbered through the process.
        std::string placement_text;
        std::string design_text;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind("fpp_placement.after_placement.", 0) == 0) placement_text = ftk_test_read_file(entry.path());
            if (file.rfind("fpp_design.after_placement.", 0) == 0) design_text = ftk_test_read_file(entry.path());
        }
        std::filesystem::remove_all(dir);
        const std::map<std::string, std::string> placed = sre_placement(placement_text);
        ASSERT_FALSE(placed.empty());
        const std::string dpa_cell = "lvds:u_lvds|rx~dpa~CORE_TO_IO_RE_0";
        if (!shared) {
            for (const auto& [cell, location] : placed) EXPECT_EQ(location.find("_RE_X"), std::string::npos) << cell;
            EXPECT_EQ(design_text.find("_RE "), std::string::npos);
            continue;
        }
        // An input pin's element stands at its input buffer; the negative pad's beside it.
        for (const char* pin : {"refclk", "rx_in"}) {
            SCOPED_TRACE(pin);
            const auto cell = placed.find(std::string(pin) + "~IO_TO_CORE_RE");
            ASSERT_NE(cell, placed.end());
            const std::string ibuf = placed.at(std::string(pin) + "~input");
            ASSERT_EQ(ibuf.rfind("IOIBUF_", 0), 0u);
            EXPECT_EQ(cell->second, "IO_TO_CORE_RE_" + ibuf.substr(7));
        }
        const std::string positive = placed.at("rx_in~IO_TO_CORE_RE");
        const std::string negative = placed.at("rx_in(n)~IO_TO_CORE_RE");
        EXPECT_NE(negative, positive);
        EXPECT_EQ(negative.substr(0, negative.rfind('N')), positive.substr(0, positive.rfind('N')));
        // The DPA's element is placed on a core-to-I/O element and its link into the DPA's
        // transmit data 0 routed, or the fit would have failed.
        ASSERT_NE(placed.find(dpa_cell), placed.end());
        EXPECT_EQ(placed.at(dpa_cell).rfind("CORE_TO_IO_RE_X", 0), 0u);
        const std::string link = "link " + sre_cell_id(placement_text, dpa_cell) + ".OPORT_IO_RE_OUT -> " +
                                 sre_cell_id(placement_text, "lvds:u_lvds|rx~dpa") + ".IPORT_DPA_TXDATA0";
        EXPECT_NE(design_text.find(link), std::string::npos) << link;
    }
}
