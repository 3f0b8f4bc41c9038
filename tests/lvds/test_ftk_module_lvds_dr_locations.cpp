// The Dralen and Mirtel LVDS modules' channel locations: the sorting of the I/O
// clusters, the bonding of each receiver's FIFO to its deserializer FIFO, the block
// walks and the channel routing they lead to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_lvds_module.h"
#include "tests/support/ftk_test_module.h"

namespace {

template <typename BASE>
class LOC_PROBE : public BASE {
public:
    using FTK_MODULE::m_debug;
    using FTK_MODULE::m_dev_die_info;
    using FTK_MODULE::m_place_info;
    using FTK_MODULE_LVDS_DR_MT_IMPL::get_dpa_from_tx_fifo;
    using FTK_MODULE_LVDS_DR_MT_IMPL::add_rx_fifo_to_io_cluster;
    using FTK_MODULE_LVDS_DR_MT_IMPL::create_lvds_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::get_dpa_from_rx_pad;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_diff_io_in_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_diff_io_out_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_dpa_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_fifo_userdes_io_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_io_cluster_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_ir_fifo_userdes_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_lvds_rx_io_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_lvds_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_lvds_tx_io_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_negative_fifo_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_negative_pad_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_pseudo_diff_io_out_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_serdes_dpa_symbol;
};
using DR_LOC_PROBE = LOC_PROBE<FTK_MODULE_LVDS_DR>;
using MT_LOC_PROBE = LOC_PROBE<FTK_MODULE_LVDS_MT>;

class DR_DPA_PROBE : public DR_LOC_PROBE {
public:
    using FTK_MODULE_LVDS_DR::create_lvds_tx_dpa_links;
};

// The walks alone, on a device whose DPA blocks drive no receiver and reach no clock buffer.
class DR_WALK_PROBE : public DR_LOC_PROBE {
protected:
    void create_channel_links() override {}
    void create_dpa_device() override {}
};

// A cluster of the I/O module's type with the resources, and a FIFO child when asked.
FPP_LOCATION* loc_make_cluster(FTK_TEST_MODULE& module, const std::vector<const char*>& resources, bool with_fifo) {
    static int s_count = 0;
    const std::string name = "cluster" + std::to_string(s_count++);
    FPP_LOCATION* io = module.create_location(ftk_test_symbol("IO_CLUSTER"), name, false);
    for (const char* resource : resources)
        io->add_resource(FPP_RESOURCE::create_constant(ftk_test_symbol(resource), FPP_NULL, 1), true);
    if (with_fifo) io->add_child(module.create_location(ftk_test_symbol("IR_FIFO_USERDES"), name + ".fifo", false));
    return io;
}

// The modules' debug lines, which the tests read.
const FTK_TEST_LVDS_FIXTURE::SETTINGS LOC_DEBUG = {{"ftk_module_lvds_debug", true}};

bool loc_holds(const std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*>>& list, const FPP_LOCATION* location) {
    return std::find(list.begin(), list.end(), location) != list.end();
}

std::vector<FPP_LOCATION*> loc_fifo_children(FPP_LOCATION* io, const FPP_SYMBOL& fifo_type) {
    return io->children_of_type(fifo_type);
}

// Each receiver cluster holds its own FIFO and the deserializer FIFO of its pair, which
// carries the negative-FIFO mark and sits in the negative pad's cluster too.
template <typename PROBE>
void loc_expect_bonded_receivers(FTK_TEST_LVDS_DR_FIXTURE<PROBE>& f, const char* debug_line) {
    SCOPED_TRACE(debug_line);
    f.capture().clear_debug_lines();
    ASSERT_TRUE(f.refresh());
    PROBE* p = f.probe();
    EXPECT_TRUE(f.capture().has_debug_line_containing(debug_line));
    EXPECT_TRUE(p->m_dpa_locations.empty());
    ASSERT_FALSE(p->m_lvds_rx_io_locations.empty());
    for (FPP_LOCATION* rx : p->m_lvds_rx_io_locations) {
        SCOPED_TRACE(rx->name());
        const std::vector<FPP_LOCATION*> fifos = loc_fifo_children(rx, p->m_ir_fifo_userdes_symbol);
        ASSERT_EQ(fifos.size(), 2u);
        EXPECT_FALSE(fifos[0]->has_resource(p->m_negative_fifo_symbol));
        FPP_LOCATION* bonded = fifos[1];
        EXPECT_TRUE(bonded->has_resource(p->m_negative_fifo_symbol));
        const std::vector<FPP_LOCATION*> parents = bonded->parent_locations(p->m_io_cluster_symbol, FPP_NULL);
        ASSERT_EQ(parents.size(), 2u);
        EXPECT_TRUE(std::find(parents.begin(), parents.end(), rx) != parents.end());
        for (FPP_LOCATION* parent : parents) {
            const std::vector<FPP_LOCATION*> children = parent->children();
            EXPECT_TRUE(std::any_of(children.begin(), children.end(), [&](FPP_LOCATION* child) {
                return child->has_resource(p->m_negative_pad_symbol);
            }));
        }
        EXPECT_FALSE(loc_holds(p->m_lvds_tx_io_locations, rx));
        EXPECT_FALSE(loc_holds(p->m_fifo_userdes_io_locations, rx));
    }
    // Without DPA blocks no channel routing node is made.
    for (const char* port : {"OPORT_DPA_ULVDSIN", "IPORT_DINFIFORX", "IPORT_DPA_CLKIN_0", "IPORT_DPA_CLKIN_1",
                             "OPORT_TXOUT", "IPORT_DPA_ULVDSOUT"}) {
        for (FPP_LOCATION* location : f.device()->locations())
            EXPECT_EQ(location->rr_node(FPP_SYMBOL::lookup(port)), nullptr) << port;
    }
}

// The sorting of clusters the parts do not hold: the receiver test comes first, a
// transmitter needs "LVDS" and a differential output, a FIFO puts any other cluster in the
// FIFO list.
struct LOC_SORT_CASE {
    const char* name;
    std::vector<const char*> resources;
    bool fifo;
    bool tx;
    bool other;
};
const std::vector<LOC_SORT_CASE>& loc_sort_cases() {
    static const std::vector<LOC_SORT_CASE> s_cases = {
        {"differential input without LVDS, FIFO", {"DIFF_IO_IN"}, true, false, true},
        {"differential input without LVDS", {"DIFF_IO_IN"}, false, false, false},
        {"LVDS and pseudo-differential output", {"LVDS", "PSEUDO_DIFF_IO_OUT"}, true, true, false},
        {"LVDS and differential output, FIFO", {"DIFF_IO_OUT", "LVDS"}, true, true, false},
        {"LVDS alone", {"LVDS"}, false, false, false},
        {"LVDS alone, FIFO", {"LVDS"}, true, false, true},
        {"differential output without LVDS", {"DIFF_IO_OUT"}, false, false, false},
        {"differential output without LVDS, FIFO", {"DIFF_IO_OUT"}, true, false, true},
    };
    return s_cases;
}

// A test module, ahead of the LVDS module, that adds a cluster of every case.
FTK_TEST_MODULE_DESC loc_sorting_desc(std::vector<FPP_LOCATION*>* clusters) {
    FTK_TEST_MODULE_DESC desc;
    desc.device_stage = [clusters](FTK_TEST_MODULE& module) {
        clusters->clear();
        for (const LOC_SORT_CASE& c : loc_sort_cases()) clusters->push_back(loc_make_cluster(module, c.resources, c.fifo));
        return true;
    };
    return desc;
}

template <typename PROBE>
void loc_expect_sorting(FTK_TEST_LVDS_DR_FIXTURE<PROBE>& f, const std::vector<FPP_LOCATION*>& clusters) {
    PROBE* p = f.probe();
    ASSERT_EQ(clusters.size(), loc_sort_cases().size());
    for (size_t i = 0; i < clusters.size(); ++i) {
        const LOC_SORT_CASE& c = loc_sort_cases()[i];
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(loc_holds(p->m_lvds_rx_io_locations, clusters[i]));
        EXPECT_EQ(loc_holds(p->m_lvds_tx_io_locations, clusters[i]), c.tx);
        EXPECT_EQ(loc_holds(p->m_fifo_userdes_io_locations, clusters[i]), c.other);
    }
}

// A receiver cluster made of the FIFO of one real receiver and `pads`.
template <typename PROBE>
FPP_LOCATION* loc_fake_receiver(FTK_TEST_LVDS_DR_FIXTURE<PROBE>& f, FPP_LOCATION* fifo, const std::vector<FPP_LOCATION*>& pads) {
    FPP_LOCATION* io = loc_make_cluster(f.module(), {"DIFF_IO_IN", "LVDS"}, false);
    io->add_child(fifo);
    for (FPP_LOCATION* pad : pads) io->add_child(pad);
    return io;
}

// The two pads of a real receiver cluster, positive first.
template <typename PROBE>
std::vector<FPP_LOCATION*> loc_pads_of(PROBE* p, FPP_LOCATION* rx) {
    std::vector<FPP_LOCATION*> pads;
    for (FPP_LOCATION* child : rx->children())
        if (child->type() == FPP_SYMBOL::lookup("IO_PAD")) pads.push_back(child);
    std::stable_sort(pads.begin(), pads.end(), [&](FPP_LOCATION* a, FPP_LOCATION* b) {
        return !a->has_resource(p->m_negative_pad_symbol) && b->has_resource(p->m_negative_pad_symbol);
    });
    return pads;
}

template <typename PROBE>
void loc_expect_bonding_errors(FTK_TEST_LVDS_DR_FIXTURE<PROBE>& f) {
    PROBE* p = f.probe();
    ASSERT_GE(p->m_lvds_rx_io_locations.size(), 2u);
    FPP_LOCATION* rx_a = p->m_lvds_rx_io_locations[0];
    FPP_LOCATION* rx_b = p->m_lvds_rx_io_locations[1];
    FPP_LOCATION* fifo_a = loc_fifo_children(rx_a, p->m_ir_fifo_userdes_symbol).front();
    const std::vector<FPP_LOCATION*> pads_a = loc_pads_of(p, rx_a);
    const std::vector<FPP_LOCATION*> pads_b = loc_pads_of(p, rx_b);
    ASSERT_EQ(pads_a.size(), 2u);
    ASSERT_EQ(pads_b.size(), 2u);

    FTK_EXPECT_INTERNAL_ERROR(p->add_rx_fifo_to_io_cluster(loc_fake_receiver(f, fifo_a, {pads_a[0]})),
                              "(children.size() == 2)  \"Expect 2 IO_PADs in every IO Cluster with DIFF_IO_IN\"");
    FTK_EXPECT_INTERNAL_ERROR(p->add_rx_fifo_to_io_cluster(loc_fake_receiver(f, fifo_a, {pads_a[0], pads_b[0]})),
                              "neg_pad_loc!=NULL  \"IO Cluster with DIFF_IO_IN is expected to have a NEGATIVE PAD\"");
    FTK_EXPECT_INTERNAL_ERROR(p->add_rx_fifo_to_io_cluster(loc_fake_receiver(f, fifo_a, {pads_b[0], pads_b[1]})),
                              "Found BSLIP-DESER FIFO pair in different differential IO location");
    FTK_EXPECT_INTERNAL_ERROR(p->add_rx_fifo_to_io_cluster(loc_make_cluster(f.module(), {"DIFF_IO_IN", "LVDS"}, false)),
                              "(children.size() == 1)  \"Expect 1 FIFO USERDES in every IO Cluster with DIFF_IO_IN\"");
    FTK_EXPECT_INTERNAL_ERROR(p->get_dpa_from_rx_pad(pads_a[1]), "!pad_loc->has_resource(NEGATIVE_PAD)");
}

}  // namespace

TEST(FtkModuleLvdsDrLocations, DralenDefaultPart) {
    std::vector<FPP_LOCATION*> clusters;
    FTK_TEST_LVDS_DR_FIXTURE<DR_LOC_PROBE> f(DEV_FAMILY_DRALEN, "DRL8A", loc_sorting_desc(&clusters), LOC_DEBUG);
    loc_expect_bonded_receivers(f, "FTK_MODULE_LVDS_DR   ::create_lvds_locations");
    loc_expect_sorting(f, clusters);
    loc_expect_bonding_errors(f);
}

TEST(FtkModuleLvdsDrLocations, MirtelDefaultPart) {
    std::vector<FPP_LOCATION*> clusters;
    FTK_TEST_LVDS_DR_FIXTURE<MT_LOC_PROBE> f(DEV_FAMILY_MIRTEL, "MRT15A", loc_sorting_desc(&clusters), LOC_DEBUG);
    loc_expect_bonded_receivers(f, "FTK_MODULE_LVDS_MT   ::create_lvds_locations");
    loc_expect_sorting(f, clusters);
    loc_expect_bonding_errors(f);
}

namespace {

// The node of a port at a location, or null.
FPP_RR_NODE* loc_dpa_node(const FPP_LOCATION* location, const char* port) {
    return location->rr_node(FPP_SYMBOL::lookup(port));
}

}  // namespace

// The receiver and transmitter pairs of a part with DPA blocks: a location for every
// enabled block, each receiver's DPA routed to its cluster, each transmitter's FIFO to the
// DPA it feeds, two transmitters sharing one DPA's input node.
TEST(FtkModuleLvdsDrLocations, DpaPartRoutesItsChannels) {
    FTK_TEST_LVDS_DR_FIXTURE<DR_DPA_PROBE> f(DEV_FAMILY_DRALEN, "DRL8L", FTK_TEST_MODULE_DESC{}, LOC_DEBUG);
    ASSERT_TRUE(f.refresh());
    DR_DPA_PROBE* p = f.probe();

    std::vector<DEV_GLOBAL_ID> enabled;
    int disabled = 0;
    for (int i = 0; i < p->m_place_info->get_num_element(DEV_ELEMENT_SERDES_DPA); ++i) {
        const DEV_GLOBAL_ID gid = p->m_place_info->get_global_id(DEV_ELEMENT_SERDES_DPA, i);
        if (p->m_dev_die_info->is_global_id_enabled(gid)) enabled.push_back(gid);
        else ++disabled;
    }
    EXPECT_EQ(disabled, 1);
    ASSERT_EQ(p->m_dpa_locations.size(), enabled.size());
    ASSERT_EQ(p->m_dpa_locations.size(), p->m_lvds_rx_io_locations.size());
    for (size_t k = 0; k < enabled.size(); ++k) {
        const FPP_LOCATION* dpa = p->m_dpa_locations[k];
        const DYGR_PLACE_BLOCK* block = p->m_place_info->get_place_block(enabled[k]);
        EXPECT_EQ(dpa->payload(), static_cast<int64_t>(enabled[k]));
        EXPECT_EQ(dpa->type(), p->m_serdes_dpa_symbol);
        EXPECT_EQ(std::vector<int>({dpa->x(), dpa->y(), dpa->z()}),
                  std::vector<int>({block->get_x(), block->get_y(), block->get_z()}));
        EXPECT_TRUE(dpa->parents().empty());
    }

    // Each receiver's positive pad leads to its DPA, whose receive output feeds the cluster.
    for (FPP_LOCATION* rx : p->m_lvds_rx_io_locations) {
        SCOPED_TRACE(rx->name());
        const std::vector<FPP_LOCATION*> pads = loc_pads_of(p, rx);
        ASSERT_EQ(pads.size(), 2u);
        FPP_LOCATION* dpa = p->get_dpa_from_rx_pad(pads[0]);
        ASSERT_NE(dpa, nullptr);
        EXPECT_TRUE(loc_holds(p->m_dpa_locations, dpa));
        EXPECT_EQ(p->get_rx_fifo_from_dpa(dpa), loc_fifo_children(rx, p->m_ir_fifo_userdes_symbol).front());
        FPP_RR_NODE* dinfiforx = loc_dpa_node(rx, "IPORT_DINFIFORX");
        ASSERT_NE(dinfiforx, nullptr);
        EXPECT_EQ(loc_dpa_node(dpa, "OPORT_DPA_ULVDSIN")->fanout(), std::vector<FPP_RR_NODE*>{dinfiforx});
        for (const char* clkin : {"IPORT_DPA_CLKIN_0", "IPORT_DPA_CLKIN_1"}) {
            FPP_RR_NODE* node = loc_dpa_node(dpa, clkin);
            ASSERT_NE(node, nullptr) << clkin;
            // The DPA clock trees feed them; nothing leaves them.
            EXPECT_FALSE(node->fanin().empty()) << clkin;
            EXPECT_TRUE(node->fanout().empty()) << clkin;
        }
        // The FIFO's nodes stand at the cluster.
        EXPECT_TRUE(loc_fifo_children(rx, p->m_ir_fifo_userdes_symbol).front()->rr_nodes().empty());
    }

    // Transmitters: twelve true pairs, then the pseudo-differential pair, feed nine DPAs in
    // turn, so the first four DPAs take two each.
    ASSERT_EQ(p->m_lvds_tx_io_locations.size(), 13u);
    std::vector<FPP_LOCATION*> first_dpa_clusters = {p->m_lvds_rx_io_locations.front()};
    p->get_tx_io_cluster_from_dpa(p->m_dpa_locations.front(), &first_dpa_clusters);
    const std::vector<FPP_LOCATION*> expected_clusters = {
        p->m_lvds_rx_io_locations.front(), p->m_lvds_tx_io_locations[0], p->m_lvds_tx_io_locations[9]};
    EXPECT_EQ(ftk_test_location_names(first_dpa_clusters), ftk_test_location_names(expected_clusters));
    for (size_t k = 0; k < p->m_lvds_tx_io_locations.size(); ++k) {
        FPP_LOCATION* tx = p->m_lvds_tx_io_locations[k];
        SCOPED_TRACE(tx->name());
        FPP_LOCATION* dpa = p->get_dpa_from_tx_fifo(loc_fifo_children(tx, p->m_ir_fifo_userdes_symbol).front());
        ASSERT_EQ(dpa, p->m_dpa_locations[k % p->m_dpa_locations.size()]);
        FPP_RR_NODE* ulvdsout = loc_dpa_node(dpa, "IPORT_DPA_ULVDSOUT");
        ASSERT_NE(ulvdsout, nullptr);
        EXPECT_EQ(loc_dpa_node(tx, "OPORT_TXOUT")->fanout(), std::vector<FPP_RR_NODE*>{ulvdsout});
        EXPECT_EQ(ulvdsout->fanin().size(), k < 4 || k >= 9 ? 2u : 1u);
        // A transmitter's input buffer drives no DPA.
        EXPECT_EQ(p->get_dpa_from_rx_pad(loc_pads_of(p, tx).front()), nullptr);
    }

    // A transmitter cluster whose FIFO drives no DPA gets no node: a receiver's FIFO.
    FPP_LOCATION* lone = loc_make_cluster(f.module(), {"DIFF_IO_OUT", "LVDS"}, false);
    FPP_LOCATION* rx_fifo = loc_fifo_children(p->m_lvds_rx_io_locations.front(), p->m_ir_fifo_userdes_symbol).front();
    lone->add_child(rx_fifo);
    f.capture().clear_debug_lines();
    p->create_lvds_tx_dpa_links(lone);
    EXPECT_TRUE(lone->rr_nodes().empty());
    EXPECT_TRUE(f.capture().has_debug_line_containing("Can't find DPA attached to TX FIFO " + rx_fifo->name() +
                                                      " (GID=" + std::to_string(rx_fifo->payload()) + ")"));
}

namespace {

struct LOC_DPA_WALK_BLOCKS {
    DEV_GLOBAL_ID lone;
    DEV_GLOBAL_ID forked;
    DEV_GLOBAL_ID twice;
    DEV_GLOBAL_ID too_far;
};

// Transmitter FIFOs and two DPA blocks: one FIFO drives nothing, one both DPAs, one the
// first DPA along two paths ending at the walk's last level, one the first DPA a level
// beyond.
DEV_DEVICE* loc_dpa_walk_device(DEV_FAMILY_ENUM family, LOC_DPA_WALK_BLOCKS* blocks) {
    CATALOGUE_PART part;
    part.family = family;
    part.name = "DPAWALK";
    part.nx = 6;
    part.ny = 6;
    CATALOGUE_BUILDER b(part);
    ftk_test_add_quadrant_regions(b, part);
    const DYGR_PHYS_IMPL_INFO* fifo_impl = b.add_phys_impl(
        DEV_ELEMENT_IR_FIFO_USERDES, DEV_PHYS_IMPL_DEFAULT,
        {{catalogue_table::OUT, DB_OPORT_TXOUT, DEV_ELEMENT_IO_RE, 0, 1, true, "txout"}});
    const DYGR_PHYS_IMPL_INFO* dpa_impl = b.add_phys_impl(
        DEV_ELEMENT_SERDES_DPA, DEV_PHYS_IMPL_DEFAULT,
        {{catalogue_table::IN, DB_IPORT_DPA_ULVDSOUT, DEV_ELEMENT_SERDES_DPA_INPUT, 0, 1, true, "ulvdsout"}});
    blocks->lone = b.add_block(fifo_impl, 1, 1, 0);
    blocks->forked = b.add_block(fifo_impl, 2, 1, 0);
    blocks->twice = b.add_block(fifo_impl, 3, 1, 0);
    blocks->too_far = b.add_block(fifo_impl, 4, 1, 0);
    const DEV_GLOBAL_ID dpa_a = b.add_block(dpa_impl, 1, 2, 0);
    const DEV_GLOBAL_ID dpa_b = b.add_block(dpa_impl, 2, 2, 0);
    const auto txout = [&](DEV_GLOBAL_ID fifo) {
        return b.port_route_element(fifo, catalogue_table::OUT, DB_OPORT_TXOUT, 0);
    };
    const auto ulvdsout = [&](DEV_GLOBAL_ID dpa) {
        return b.port_route_element(dpa, catalogue_table::IN, DB_IPORT_DPA_ULVDSOUT, 0);
    };
    b.connect(txout(blocks->forked), ulvdsout(dpa_a));
    b.connect(txout(blocks->forked), ulvdsout(dpa_b));
    int wire_index = 0;
    const auto chain = [&](DEV_GLOBAL_ID fifo, int wires) {
        DEV_GLOBAL_ID previous = txout(fifo);
        for (int i = 0; i < wires; ++i) {
            const DEV_GLOBAL_ID wire = b.add_route_element(DEV_ELEMENT_IO_WIRE, 3, 3, 0, wire_index++, 1);
            b.connect(previous, wire);
            previous = wire;
        }
        b.connect(previous, ulvdsout(dpa_a));
    };
    // The walk takes twelve levels: the DPA input is the twelfth.
    chain(blocks->twice, 11);
    chain(blocks->twice, 11);
    chain(blocks->too_far, 12);
    return b.finish();
}

FTK_TEST_MODULE_DESC loc_dpa_walk_desc() {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_IR_FIFO_USERDES, {"IR_FIFO_USERDES"}}};
    desc.trees = {{DEV_ELEMENT_IR_FIFO_USERDES, false, false, -1}};
    return desc;
}

}  // namespace

// A transmitter FIFO's walk to its DPA: none reached is no DPA, one reached along two
// paths at the walk's last level is one DPA, two DPAs are an error. Mirtel walks alike
// but makes no DPA location.
TEST(FtkModuleLvdsDrLocations, TxFifoWalkCountsDistinctDpas) {
    const char* two_dpas = "(gid_vec.size() == 1)  \"Expect only one DPA SERDES connected to TX FIFO\"";
    {
        LOC_DPA_WALK_BLOCKS blocks;
        FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, loc_dpa_walk_desc(), loc_dpa_walk_device(DEV_FAMILY_DRALEN, &blocks),
                                        nullptr);
        DR_WALK_PROBE* p = new DR_WALK_PROBE();
        fixture.fpp_env()->add_module(p);
        ASSERT_TRUE(fixture.refresh());
        FTK_TEST_MODULE* module = fixture.module();
        ASSERT_EQ(p->m_dpa_locations.size(), 2u);
        EXPECT_EQ(p->get_dpa_from_tx_fifo(module->location_of(blocks.lone)), nullptr);
        EXPECT_EQ(p->get_dpa_from_tx_fifo(module->location_of(blocks.twice)), p->m_dpa_locations.front());
        EXPECT_EQ(p->get_dpa_from_tx_fifo(module->location_of(blocks.too_far)), nullptr);
        FTK_EXPECT_INTERNAL_ERROR(p->get_dpa_from_tx_fifo(module->location_of(blocks.forked)), two_dpas);
    }
    LOC_DPA_WALK_BLOCKS blocks;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, loc_dpa_walk_desc(), loc_dpa_walk_device(DEV_FAMILY_MIRTEL, &blocks),
                                    nullptr);
    MT_LOC_PROBE* p = new MT_LOC_PROBE();
    fixture.fpp_env()->add_module(p);
    ASSERT_TRUE(fixture.refresh());
    EXPECT_TRUE(p->m_dpa_locations.empty());
    EXPECT_EQ(p->get_dpa_from_tx_fifo(fixture.module()->location_of(blocks.lone)), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(p->get_dpa_from_tx_fifo(fixture.module()->location_of(blocks.forked)), two_dpas);
}
