// The I/O module's location queries on the fixture device: the clusters of a pad, the
// pads and clusters of a pair, the pad roles and which I/Os may use a transceiver
// strip's reference-clock location.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/io/ftk_module_io.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_io_pins.h"
#include "tests/support/ftk_test_module.h"

namespace {

// The single-ended cluster of pad `index` and the pad location below it.
FPP_LOCATION* se_cluster(const FTK_TEST_IO_DEVICE_FIXTURE& f, int index) {
    // Builds the location name from the index, so index 16 looks up "PIN_P16"; pads and their
    // clusters share one index throughout the tests.
    return f.location("PIN_P" + std::to_string(index));
}
FPP_LOCATION* pad(const FTK_TEST_IO_DEVICE_FIXTURE& f, int index) {
    // The pad is the first IO_PAD child of that cluster, so every pad query below goes through the
    // cluster lookup first.
    return se_cluster(f, index)->children_of_type(ftk_test_symbol("IO_PAD")).front();
}

// Pads 0 and 1 form one differential pair whose cluster is named after the positive pin. Pad 11
// has no pair, and pad 9 pairs only pseudo-differentially.
TEST(FtkModuleIoLocations, ClustersOfPadsAndPairs) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    // Every query below reads locations that refresh builds, so the test stops here if it fails.
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(FTK_MODULE_IO::get_se_io_cluster_location(pad(f, 1)), se_cluster(f, 1));
    // The free function and the static member are both used; pad 1 and pad 0 resolve to the same
    // cluster, PIN_P0~DIFF.
    EXPECT_EQ(ftk_module_io_get_diff_io_cluster_location(pad(f, 1)), f.location("PIN_P0~DIFF"));
    EXPECT_EQ(FTK_MODULE_IO::get_diff_io_cluster_location(pad(f, 0)), f.location("PIN_P0~DIFF"));
    // A pad outside any pair gives null rather than an internal error.
    EXPECT_EQ(FTK_MODULE_IO::get_diff_io_cluster_location(pad(f, 11)), nullptr);
    // Only pseudo-differential: no differential cluster.
    EXPECT_EQ(FTK_MODULE_IO::get_diff_io_cluster_location(pad(f, 9)), nullptr);

    // Both out-parameters start null, so one that is never written fails its comparison.
    FPP_LOCATION* pos = nullptr;
    FPP_LOCATION* neg = nullptr;
    // The negative side is the next index: PIN_P16~DIFF splits into the clusters of pins 16 and
    // 17.
    ftk_module_io_get_se_io_cluster_locs_from_diff_cluster(f.location("PIN_P16~DIFF"), &pos, &neg);
    EXPECT_EQ(pos, se_cluster(f, 16));
    EXPECT_EQ(neg, se_cluster(f, 17));
    // The pad-level split also accepts a pseudo-differential cluster and gives pads 9 and 10, even
    // though pad 9 has no differential cluster above.
    FTK_MODULE_IO::get_diff_pad_locs_from_diff_cluster(f.location("PIN_P9~PSEUDO_DIFF"), &pos, &neg);
    EXPECT_EQ(pos, pad(f, 9));
    EXPECT_EQ(neg, pad(f, 10));

    // The macro matches the text of the failed internal check; here a single-ended cluster is
    // given where a differential or pseudo-differential one is required.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_IO::get_diff_pad_locs_from_diff_cluster(se_cluster(f, 11), &pos, &neg),
                              "is_diff_in || is_diff_out || is_pdiff_out");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_IO::get_se_io_cluster_locs_from_diff_cluster(nullptr, &pos, &neg),
                              "diff_io_cluster_loc");
    // This query wants a pad, so passing a cluster fails its IO_PAD type check.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_IO::get_se_io_cluster_location(se_cluster(f, 11)),
                              "pad_loc && pad_loc->type() == IO_PAD");
}

TEST(FtkModuleIoLocations, PadRoles) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    const FTK_MODULE_IO* io = f.module();

    // The dual-purpose flag is an out-parameter: pad 4 is a dual-purpose programming I/O, while
    // cluster 3 is a programming I/O that is not dual-purpose, so clusters and pads are both
    // accepted.
    bool dual = false;
    EXPECT_TRUE(io->is_programming_io(pad(f, 4), &dual));
    EXPECT_TRUE(dual);
    EXPECT_TRUE(io->is_programming_io(se_cluster(f, 3), &dual));
    EXPECT_FALSE(dual);
    // The flag is preset to true so the test can show that a false result leaves it unwritten.
    dual = true;
    EXPECT_FALSE(io->is_programming_io(pad(f, 11), &dual));
    EXPECT_TRUE(dual);
    // The dual-purpose out-parameter may be left out.
    EXPECT_TRUE(io->is_programming_io(pad(f, 3)));

    EXPECT_TRUE(io->is_jtag_io(pad(f, 2)));
    EXPECT_FALSE(io->is_jtag_io(se_cluster(f, 11)));
    // "3A" is neither an I/O cluster nor a pad, so the check on the location fails.
    FTK_EXPECT_INTERNAL_ERROR(io->is_jtag_io(f.location("3A")), "io_cluster_loc");
    FTK_EXPECT_INTERNAL_ERROR(io->is_gpio_io(nullptr), "io_cluster_or_pad_loc");

    // Pad 11 is general purpose; pad 2, a JTAG pad, is not.
    EXPECT_TRUE(io->is_gpio_io(pad(f, 11)));
    EXPECT_FALSE(io->is_gpio_io(pad(f, 2)));
    // No transceiver channel holds the fixture's transceiver pair, so the transceiver
    // module's device stage marks its cluster as an ordinary pad's.
    EXPECT_EQ(se_cluster(f, 16)->resources(ftk_test_symbol("GPIO_HSSI")).size(), 1u);
    EXPECT_TRUE(io->is_gpio_io(pad(f, 16)));

    // Pads 16 and 17 are the transceiver pair, so both answer true even though they also count as
    // general-purpose above. Pad 19 is the reference-clock pad.
    EXPECT_TRUE(io->is_hssi_io(pad(f, 16)));
    EXPECT_TRUE(io->is_hssi_io(pad(f, 17)));
    EXPECT_FALSE(io->is_hssi_io(pad(f, 18)));
    EXPECT_TRUE(io->is_hssi_refclk_io(pad(f, 19)));
    EXPECT_FALSE(io->is_hssi_refclk_io(pad(f, 0)));
    EXPECT_FALSE(io->is_hssi_io(pad(f, 0)));
    // The transceiver queries look up the pad's differential IO_CLUSTER, so pad 9
    // (pseudo-differential only) and pad 11 (unpaired) fail that check instead of returning false.
    FTK_EXPECT_INTERNAL_ERROR(io->is_hssi_io(pad(f, 9)), "diff_cluster_loc && diff_cluster_loc->type() == IO_CLUSTER");
    FTK_EXPECT_INTERNAL_ERROR(io->is_hssi_refclk_io(pad(f, 11)),
                              "diff_cluster_loc && diff_cluster_loc->type() == IO_CLUSTER");
    FTK_EXPECT_INTERNAL_ERROR(io->is_hssi_io(se_cluster(f, 16)), "io_pad_loc && io_pad_loc->type() == IO_PAD");

    // With the cross-check on, a transceiver pad must lie in a transceiver cluster,
    // which no module builds here.
    f.compile().set_on("ftk_periphery_placement_module_hssi_enable");
    f.compile().set_on("ftk_periphery_placement_module_check_gpio_hssi_assertion");
    // Pad 0 is not a transceiver pad, so the cross-check has nothing to reject and the query still
    // returns false.
    EXPECT_FALSE(io->is_hssi_io(pad(f, 0)));
    // Pad 18 fails the rule that an enabled pad is a reference-clock I/O exactly when it lies
    // under an HSSI_REFCLK_CLUSTER.
    FTK_EXPECT_INTERNAL_ERROR(io->is_hssi_refclk_io(pad(f, 18)),
                              "!(pad_enabled) || (is_hssi_refclk == (io_pad_loc->ancestor(HSSI_REFCLK_CLUSTER) != "
                              "__null))");
}

// What the input buffer of pin "in" feeds, by case.
enum STRIP_FANOUT { CLKBUF_ONLY, CLKBUF_AND_REGISTER, REFCLK_SELECT, CLKSELECT, CLKBUF_ENABLE, NOTHING };

// The name becomes the gtest parameter suffix, fanout selects the netlist, and placeable is the
// result the strip query must give.
struct STRIP_CASE {
    const char* name;
    STRIP_FANOUT fanout;
    bool placeable;
};

class FtkModuleIoStripRefclk : public ::testing::TestWithParam<STRIP_CASE> {};

// Each case gives the input buffer of pin "in" a different fanout on Torvik; the switch builds it.
TEST_P(FtkModuleIoStripRefclk, OnlyALoneInputBufferFeedingClockInputs) {
    DESIGN_BUILDER b("strip", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* ibuf = b.atom("in~input");
    switch (GetParam().fanout) {
        // A register is hung on the buffer output first, and then the case falls through so a
        // clock buffer is added as well, giving the buffer two fanouts.
        case CLKBUF_AND_REGISTER: {
            CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, "ff");
            b.connect(ibuf, DB_OPORT_BUFFER_OUT, ff, DB_IPORT_DATAIN);
            b.output(ff, DB_OPORT_Q);
        }
            [[fallthrough]];
        case CLKBUF_ONLY:
            b.connect(ibuf, DB_OPORT_BUFFER_OUT, b.add_atom(CDB_ATOM_BASIC_CLKBUF, "cb"), DB_IPORT_IN_CLK);
            break;
        case CLKBUF_ENABLE:
            // The buffer drives the clock buffer's enable port rather than its clock input.
            b.connect(ibuf, DB_OPORT_BUFFER_OUT, b.add_atom(CDB_ATOM_BASIC_CLKBUF, "cb"), DB_IPORT_ENA);
            break;
        // This connect form names port indices: output 0 of the buffer drives input 1 of the
        // reference-clock select's CLKIN.
        case REFCLK_SELECT:
            b.connect(ibuf, DB_OPORT_BUFFER_OUT, 0, b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, "sel"),
                      DB_IPORT_CLKIN, 1);
            break;
        case CLKSELECT:
            b.connect(ibuf, DB_OPORT_BUFFER_OUT, b.add_atom(CDB_ATOM_BASIC_CLKSELECT, "cs"), DB_IPORT_IN_CLK);
            break;
        // The buffer is left with no fanout at all.
        case NOTHING:
            break;
    }
    // The fixture is built on the design taken from the builder; its family must match the
    // builder's.
    FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, {}, b.take());
    ASSERT_TRUE(f.refresh());
    FPP_CELL* cluster = f.cell("in~CLUSTER");
    ASSERT_NE(cluster, nullptr);
    // The cases expect true only when the buffer's single fanout is a clock input of a clock
    // buffer, reference-clock select or clock select. An enable port, an extra register or no
    // fanout gives false.
    EXPECT_EQ(ftk_module_io_is_io_placeable_in_hssi_strip_refclk_location(cluster), GetParam().placeable);
}

INSTANTIATE_TEST_SUITE_P(Cases, FtkModuleIoStripRefclk,
                         ::testing::Values(STRIP_CASE{"ClockBufferOnly", CLKBUF_ONLY, true},
                                           STRIP_CASE{"AlsoARegister", CLKBUF_AND_REGISTER, false},
                                           STRIP_CASE{"ReferenceClockSelect", REFCLK_SELECT, true},
                                           STRIP_CASE{"ClockSelect", CLKSELECT, true},
                                           STRIP_CASE{"ClockBufferEnable", CLKBUF_ENABLE, false},
                                           STRIP_CASE{"NoFanout", NOTHING, false}),
                         [](const ::testing::TestParamInfo<STRIP_CASE>& info) { return info.param.name; });

TEST(FtkModuleIoLocations, StripRefclkNeedsExactlyOneInputBufferAndNoGeneralPurposeTransceiverPin) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    // Builds a bare IO_CLUSTER cell with the given number of IO_INPUT_BUFFER children and no atoms
    // behind them.
    const auto cluster_with_buffers = [&](int buffers) {
        FPP_CELL* cluster = FPP_CELL::create(f.design(), f.module());
        cluster->set_type(ftk_test_symbol("IO_CLUSTER"));
        for (int i = 0; i < buffers; ++i) {
            FPP_CELL* ibuf = FPP_CELL::create(f.design(), f.module());
            ibuf->set_type(ftk_test_symbol("IO_INPUT_BUFFER"));
            cluster->add_child(ibuf);
        }
        return cluster;
    };
    // Zero or two buffers give false without the atom check firing, so the buffer count is tested
    // before any atom is looked up.
    EXPECT_FALSE(FTK_MODULE_IO::is_io_placeable_in_hssi_strip_refclk_location(cluster_with_buffers(0)));
    EXPECT_FALSE(FTK_MODULE_IO::is_io_placeable_in_hssi_strip_refclk_location(cluster_with_buffers(2)));
    FPP_CELL* gpio_hssi = cluster_with_buffers(1);
    // A GPIO_HSSI requirement on the cluster also gives false before the atom check.
    gpio_hssi->add_requirement(FPP_REQUIREMENT(ftk_test_symbol("GPIO_HSSI"), FPP_NULL, 1, 0));
    EXPECT_FALSE(FTK_MODULE_IO::is_io_placeable_in_hssi_strip_refclk_location(gpio_hssi));
    // One buffer cell without its atom.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_IO::is_io_placeable_in_hssi_strip_refclk_location(cluster_with_buffers(1)),
                              "ibuf_atom != NULL && ibuf_atom->is_io_ibuf()");
    // A null cluster fails the type check.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_IO::is_io_placeable_in_hssi_strip_refclk_location(nullptr),
                              "io_cluster && io_cluster->type() == IO_CLUSTER");
}

}  // namespace
