// The Dralen and Mirtel LVDS modules' channel locations: the sorting of the I/O
// clusters, the bonding of each receiver's FIFO to its deserializer FIFO, the block
// walks and the channel routing they lead to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_module.h"

namespace {

template <typename BASE>
class LOC_PROBE : public BASE {
public:
    using FTK_MODULE::m_debug;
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
};
using DR_LOC_PROBE = LOC_PROBE<FTK_MODULE_LVDS_DR>;
using MT_LOC_PROBE = LOC_PROBE<FTK_MODULE_LVDS_MT>;

// A cluster of the I/O module's type with the resources, and a FIFO child when asked.
FPP_LOCATION* make_cluster(FTK_TEST_MODULE& module, const std::vector<const char*>& resources, bool with_fifo) {
    static int s_count = 0;
    const std::string name = "cluster" + std::to_string(s_count++);
    FPP_LOCATION* io = module.create_location(ftk_test_symbol("IO_CLUSTER"), name, false);
    for (const char* resource : resources)
        io->add_resource(FPP_RESOURCE::create_constant(ftk_test_symbol(resource), FPP_NULL, 1), true);
    if (with_fifo) io->add_child(module.create_location(ftk_test_symbol("IR_FIFO_USERDES"), name + ".fifo", false));
    return io;
}

// A compile on a catalogue part whose periphery placement utility made the modules
// before the LVDS module, as in a fit, and the probe as the last module.
template <typename PROBE>
class LOC_FIXTURE {
public:
    LOC_FIXTURE(DEV_FAMILY_ENUM family, const char* part_name, const FTK_TEST_MODULE_DESC& desc)
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(
              family, desc, catalogue_build_device(*catalogue_find_part_by_name(part_name)), nullptr, true)) {
        compile().set_off("ftk_periphery_placement_module_lvds_enable");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        compile().set_on("ftk_periphery_placement_module_lvds_enable");
        m_probe = new PROBE();
        m_probe->m_debug = true;
        m_fixture->fpp_env()->add_module(m_probe);
    }
    ~LOC_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    LOC_FIXTURE(const LOC_FIXTURE&) = delete;
    LOC_FIXTURE& operator=(const LOC_FIXTURE&) = delete;

    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    PROBE* probe() const { return m_probe; }
    bool refresh() { return ftk_test_refresh_as_operation(m_fixture->fpp_env()); }
    FPP_DEVICE* device() const { return m_fixture->device(); }

    // A cluster of the I/O module's type with the resources, and a FIFO child when asked.
    FPP_LOCATION* cluster(const std::vector<const char*>& resources, bool with_fifo) {
        return make_cluster(*m_fixture->module(), resources, with_fifo);
    }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    PROBE* m_probe = nullptr;
};

bool holds(const std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*>>& list, const FPP_LOCATION* location) {
    return std::find(list.begin(), list.end(), location) != list.end();
}

std::vector<FPP_LOCATION*> fifo_children(FPP_LOCATION* io, const FPP_SYMBOL& fifo_type) {
    return io->children_of_type(fifo_type);
}

// Each receiver cluster holds its own FIFO and the deserializer FIFO of its pair, which
// carries the negative-FIFO mark and sits in the negative pad's cluster too.
template <typename PROBE>
void expect_bonded_receivers(LOC_FIXTURE<PROBE>& f, const char* debug_line) {
    SCOPED_TRACE(debug_line);
    f.capture().clear_debug_lines();
    ASSERT_TRUE(f.refresh());
    PROBE* p = f.probe();
    EXPECT_TRUE(f.capture().has_debug_line_containing(debug_line));
    EXPECT_TRUE(p->m_dpa_locations.empty());
    ASSERT_FALSE(p->m_lvds_rx_io_locations.empty());
    for (FPP_LOCATION* rx : p->m_lvds_rx_io_locations) {
        SCOPED_TRACE(rx->name());
        const std::vector<FPP_LOCATION*> fifos = fifo_children(rx, p->m_ir_fifo_userdes_symbol);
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
        EXPECT_FALSE(holds(p->m_lvds_tx_io_locations, rx));
        EXPECT_FALSE(holds(p->m_fifo_userdes_io_locations, rx));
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
struct SORT_CASE {
    const char* name;
    std::vector<const char*> resources;
    bool fifo;
    bool tx;
    bool other;
};
const std::vector<SORT_CASE>& sort_cases() {
    static const std::vector<SORT_CASE> s_cases = {
        {"differential input without LVDS, FIFO", {"DIFF_IO_IN"}, true, false, true},
        {"differential input without LVDS", {"DIFF_IO_IN"}, false, false, false},
        {"LVDS and pseudo-differential output", {"LVDS", "PSEUDO_DIFF_IO_OUT"}, true, true, false},
        {"LVDS and differential output", {"DIFF_IO_OUT", "LVDS"}, false, true, false},
        {"LVDS alone", {"LVDS"}, false, false, false},
        {"LVDS alone, FIFO", {"LVDS"}, true, false, true},
        {"differential output without LVDS", {"DIFF_IO_OUT"}, false, false, false},
        {"differential output without LVDS, FIFO", {"DIFF_IO_OUT"}, true, false, true},
    };
    return s_cases;
}

// A test module, ahead of the LVDS module, that adds a cluster of every case.
FTK_TEST_MODULE_DESC sorting_desc(std::vector<FPP_LOCATION*>* clusters) {
    FTK_TEST_MODULE_DESC desc;
    desc.device_stage = [clusters](FTK_TEST_MODULE& module) {
        clusters->clear();
        for (const SORT_CASE& c : sort_cases()) clusters->push_back(make_cluster(module, c.resources, c.fifo));
        return true;
    };
    return desc;
}

template <typename PROBE>
void expect_sorting(LOC_FIXTURE<PROBE>& f, const std::vector<FPP_LOCATION*>& clusters) {
    PROBE* p = f.probe();
    ASSERT_EQ(clusters.size(), sort_cases().size());
    for (size_t i = 0; i < clusters.size(); ++i) {
        const SORT_CASE& c = sort_cases()[i];
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(holds(p->m_lvds_rx_io_locations, clusters[i]));
        EXPECT_EQ(holds(p->m_lvds_tx_io_locations, clusters[i]), c.tx);
        EXPECT_EQ(holds(p->m_fifo_userdes_io_locations, clusters[i]), c.other);
    }
}

// A receiver cluster made of the FIFO of one real receiver and `pads`.
template <typename PROBE>
FPP_LOCATION* fake_receiver(LOC_FIXTURE<PROBE>& f, FPP_LOCATION* fifo, const std::vector<FPP_LOCATION*>& pads) {
    FPP_LOCATION* io = f.cluster({"DIFF_IO_IN", "LVDS"}, false);
    io->add_child(fifo);
    for (FPP_LOCATION* pad : pads) io->add_child(pad);
    return io;
}

// The two pads of a real receiver cluster, positive first.
template <typename PROBE>
std::vector<FPP_LOCATION*> pads_of(PROBE* p, FPP_LOCATION* rx) {
    std::vector<FPP_LOCATION*> pads;
    for (FPP_LOCATION* child : rx->children())
        if (child->type() == FPP_SYMBOL::lookup("IO_PAD")) pads.push_back(child);
    std::stable_sort(pads.begin(), pads.end(), [&](FPP_LOCATION* a, FPP_LOCATION* b) {
        return !a->has_resource(p->m_negative_pad_symbol) && b->has_resource(p->m_negative_pad_symbol);
    });
    return pads;
}

template <typename PROBE>
void expect_bonding_errors(LOC_FIXTURE<PROBE>& f) {
    PROBE* p = f.probe();
    ASSERT_GE(p->m_lvds_rx_io_locations.size(), 2u);
    FPP_LOCATION* rx_a = p->m_lvds_rx_io_locations[0];
    FPP_LOCATION* rx_b = p->m_lvds_rx_io_locations[1];
    FPP_LOCATION* fifo_a = fifo_children(rx_a, p->m_ir_fifo_userdes_symbol).front();
    const std::vector<FPP_LOCATION*> pads_a = pads_of(p, rx_a);
    const std::vector<FPP_LOCATION*> pads_b = pads_of(p, rx_b);
    ASSERT_EQ(pads_a.size(), 2u);
    ASSERT_EQ(pads_b.size(), 2u);

    FTK_EXPECT_INTERNAL_ERROR(p->add_rx_fifo_to_io_cluster(fake_receiver(f, fifo_a, {pads_a[0]})),
                              "(children.size() == 2)  \"Expect 2 IO_PADs in every IO Cluster with DIFF_IO_IN\"");
    FTK_EXPECT_INTERNAL_ERROR(p->add_rx_fifo_to_io_cluster(fake_receiver(f, fifo_a, {pads_a[0], pads_b[0]})),
                              "neg_pad_loc!=NULL  \"IO Cluster with DIFF_IO_IN is expected to have a NEGATIVE PAD\"");
    FTK_EXPECT_INTERNAL_ERROR(p->add_rx_fifo_to_io_cluster(fake_receiver(f, fifo_a, {pads_b[0], pads_b[1]})),
                              "Found BSLIP-DESER FIFO pair in different differential IO location");
    FTK_EXPECT_INTERNAL_ERROR(p->add_rx_fifo_to_io_cluster(f.cluster({"DIFF_IO_IN", "LVDS"}, false)),
                              "(children.size() == 1)  \"Expect 1 FIFO USERDES in every IO Cluster with DIFF_IO_IN\"");
    FTK_EXPECT_INTERNAL_ERROR(p->get_dpa_from_rx_pad(pads_a[1]), "!pad_loc->has_resource(NEGATIVE_PAD)");
}

}  // namespace

TEST(FtkModuleLvdsDrLocations, DralenDefaultPart) {
    std::vector<FPP_LOCATION*> clusters;
    LOC_FIXTURE<DR_LOC_PROBE> f(DEV_FAMILY_DRALEN, "DRL8A", sorting_desc(&clusters));
    expect_bonded_receivers(f, "FTK_MODULE_LVDS_DR   ::create_lvds_locations");
    expect_sorting(f, clusters);
    expect_bonding_errors(f);
}

TEST(FtkModuleLvdsDrLocations, MirtelDefaultPart) {
    std::vector<FPP_LOCATION*> clusters;
    LOC_FIXTURE<MT_LOC_PROBE> f(DEV_FAMILY_MIRTEL, "MRT15A", sorting_desc(&clusters));
    expect_bonded_receivers(f, "FTK_MODULE_LVDS_MT   ::create_lvds_locations");
    expect_sorting(f, clusters);
    expect_bonding_errors(f);
}
