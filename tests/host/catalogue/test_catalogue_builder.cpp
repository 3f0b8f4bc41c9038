// The builder API on a hand-made device: what it builds, and the inconsistent
// devices it refuses.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_port_types.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// Short names for the port directions used in the port lists below.
constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
constexpr auto OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;

// A 4 by 4 grid, so valid x and y run from 0 to 3; the off-grid case below uses x = 4.
CATALOGUE_PART tiny_part() {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_MIRTEL;
    part.part = DEV_PART_GENERIC;
    part.device = 1;
    part.name = "TINY";
    part.nx = 4;
    part.ny = 4;
    return part;
}

// Two LABs side by side, one I/O with its pad, one wire between them.
struct TINY_DEVICE {
    // Builds two LABs at x 1 and 2 with a cell under each, an I/O at x 0 with its pad block, and
    // one horizontal wire.
    TINY_DEVICE() : builder(tiny_part()) {
        // Each LAB gets dataa with 2 routing elements and combout with 1.
        lab_impl = builder.add_phys_impl(DEV_ELEMENT_LAB, DEV_PHYS_IMPL_LAB,
                                         {{IN, DB_IPORT_DATAA, DEV_ELEMENT_LAB_DATA_IN, 0, 2, true, "dataa"},
                                          {OUT, DB_OPORT_COMBOUT, DEV_ELEMENT_LAB_DATA_OUT, 0, 1, true, "combout"}});
        io_impl = builder.add_phys_impl(DEV_ELEMENT_IO, DEV_PHYS_IMPL_DEFAULT, {});
        pad_impl = builder.add_phys_impl(DEV_ELEMENT_IO_PAD, DEV_PHYS_IMPL_DEFAULT, {});
        cell_impl = builder.add_phys_impl(DEV_ELEMENT_LAB_CELL, DEV_PHYS_IMPL_DEFAULT, {});
        lab_a = builder.add_block(lab_impl, 1, 1, 0);
        cell_a = builder.add_block(cell_impl, 1, 1, 0, lab_a);
        lab_b = builder.add_block(lab_impl, 2, 1, 0);
        builder.add_block(cell_impl, 2, 1, 0, lab_b);
        io = builder.add_block(io_impl, 0, 1, 0);
        pad_block = builder.add_block(pad_impl, 0, 1, 0, io);
        wire = builder.add_route_element(DEV_ELEMENT_CORE_H_WIRE, 1, 1, 0, 0, 1);
        // The wire runs from lab_a's combout element 0 to lab_b's dataa element 1, giving the wire
        // exactly one fanout, which has none of its own.
        builder.connect(builder.port_route_element(lab_a, OUT, DB_OPORT_COMBOUT, 0), wire);
        builder.connect(wire, builder.port_route_element(lab_b, IN, DB_IPORT_DATAA, 1));
        bank = builder.add_bank("B1");
        // The pin is left without a pad; every test that calls finish must first add a pad on it,
        // or finish refuses with pin_has_pad.
        pin = builder.add_pin("A1");
    }

    CATALOGUE_BUILDER builder;
    const DYGR_PHYS_IMPL_INFO* lab_impl;
    const DYGR_PHYS_IMPL_INFO* cell_impl;
    const DYGR_PHYS_IMPL_INFO* io_impl;
    const DYGR_PHYS_IMPL_INFO* pad_impl;
    DEV_GLOBAL_ID lab_a, cell_a, lab_b, io, pad_block, wire;
    int bank, pin;
};

TEST(CatalogueBuilder, BuildsWhatItIsGiven) {
    TINY_DEVICE t;
    t.builder.add_pad(t.pad_block, t.bank, t.pin)->edit_data().set_bool(DEV_PAD_BOOL_IS_BONDED, false);
    // A disabled block still counts among the 6 placed blocks: 2 LABs, 2 cells, the I/O and its
    // pad.
    t.builder.disable_block(t.lab_b);
    t.builder.gid_data(t.io).set_2d_int(DEV_DIE_INFO_2D_INT_IO_BANK_IDS, DEV_INT_2D_VECTOR{DEV_INT_VECTOR{0}});
    t.builder.add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_GLOBAL, "ALL", 0, 0, 3, 3, 2);
    std::unique_ptr<DEV_DEVICE> device(t.builder.finish());

    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    EXPECT_EQ(die->get_place_info()->get_num_blocks(), 6);
    // Per LAB, 2 dataa elements and 1 combout element, twice, plus the wire, for 7.
    EXPECT_EQ(die->get_route_info()->get_num_route_elements(), 2 + 1 + 2 + 1 + 1);
    EXPECT_TRUE(die->is_global_id_enabled(t.lab_a));
    EXPECT_FALSE(die->is_global_id_enabled(t.lab_b));
    EXPECT_EQ(die->get_fanouts(t.wire).size(), 1u);
    EXPECT_EQ(die->get_fanouts(die->get_fanouts(t.wire)[0]).size(), 0u);
    EXPECT_TRUE(die->get_gid_info_database()->is_2d_int_data_valid(t.io, DEV_DIE_INFO_2D_INT_IO_BANK_IDS));
    // The data was set on the I/O block only, so the LAB reports it as invalid.
    EXPECT_FALSE(die->get_gid_info_database()->is_2d_int_data_valid(t.lab_a, DEV_DIE_INFO_2D_INT_IO_BANK_IDS));
    EXPECT_EQ(die->get_gid_info_database()->get_2d_int_data(t.io, DEV_DIE_INFO_2D_INT_IO_BANK_IDS).size(), 1u);
    // The only pad added, so it has index 0.
    const DEV_PAD* pad = device->get_pad_info()->get_pad(0);
    EXPECT_FALSE(pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED));
    EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID), static_cast<int>(t.pad_block));
    EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN_INDEX), t.pin);
    EXPECT_EQ(device->get_pad_info()->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT), 1);
    EXPECT_EQ(die->get_place_info()
                  ->get_clock_region_info()
                  ->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_GLOBAL)[0]
                  .get_name(),
              "ALL");
}

TEST(CatalogueBuilder, RefusesInconsistentDevices) {
    struct CASE {
        const char* what;
        std::function<void(TINY_DEVICE&)> misuse;
        const char* condition;
    };
    // Each entry pairs a misuse with the condition text of the internal error it must raise.
    const CASE cases[] = {
        {"two blocks of a type at one position", [](TINY_DEVICE& t) { t.builder.add_block(t.lab_impl, 1, 1, 0); },
         "is_free_position"},
        {"a block off the grid", [](TINY_DEVICE& t) { t.builder.add_block(t.lab_impl, 4, 1, 0); },
         "x >= 0 && x < m_nx && y >= 0 && y < m_ny && z >= 0"},
        {"a routing element twice",
         [](TINY_DEVICE& t) { t.builder.add_route_element(DEV_ELEMENT_CORE_H_WIRE, 1, 1, 0, 0, 1); }, "is_new_element"},
        {"an edge twice",
         [](TINY_DEVICE& t) {
             // This edge is already added by TINY_DEVICE, so it is a duplicate.
             t.builder.connect(t.builder.port_route_element(t.lab_a, OUT, DB_OPORT_COMBOUT, 0), t.wire);
         },
         "is_new_edge"},
        {"an edge to itself", [](TINY_DEVICE& t) { t.builder.connect(t.wire, t.wire); }, "from != to"},
        {"two routed ports on the same elements",
         [](TINY_DEVICE& t) {
             // Both routed ports use the same element kind, with ranges of 2 starting at 0 and at
             // 1, so they share index 1.
             t.builder.add_phys_impl(DEV_ELEMENT_DSP, DEV_PHYS_IMPL_DEFAULT,
                                     {{IN, DB_IPORT_AX, DEV_ELEMENT_DSP_DATA_IN, 0, 2, true, "ax"},
                                      {IN, DB_IPORT_AY, DEV_ELEMENT_DSP_DATA_IN, 1, 2, true, "ay"}});
         },
         "!routed || !overlap"},
        {"a pad on a block that is no pad", [](TINY_DEVICE& t) { t.builder.add_pad(t.lab_a, t.bank, t.pin); },
         "m_die->get_element_enum(pad_block) == DEV_ELEMENT_IO_PAD"},
        {"two pads on one pin",
         [](TINY_DEVICE& t) {
             t.builder.add_pad(t.pad_block, t.bank, t.pin);
             const DEV_GLOBAL_ID other = t.builder.add_block(t.pad_impl, 0, 2, 0);
             t.builder.add_pad(other, t.bank, t.pin);
         },
         "pin_is_free"},
        {"a pin without a pad", [](TINY_DEVICE& t) { t.builder.finish(); }, "pin_has_pad"},
        {"children under a block that is no composite",
         [](TINY_DEVICE& t) {
             t.builder.add_pad(t.pad_block, t.bank, t.pin);
             // A block placed under a cell, which is not a composite block; the builder checks
             // this only at finish, so a pad is added first so that finish reaches the check.
             t.builder.add_block(t.pad_impl, 1, 1, 0, t.cell_a);
             t.builder.finish();
         },
         "!has_children || is_composite"},
        {"a bank name twice", [](TINY_DEVICE& t) { t.builder.add_bank("B1"); }, "existing != name"},
    };
    // A fresh device for each case, so one misuse leaves no state behind for the next.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        FTK_TEST_CAPTURE capture;
        TINY_DEVICE t;
        FTK_EXPECT_INTERNAL_ERROR(c.misuse(t), c.condition);
    }
}

TEST(CatalogueBuilder, SpentBuilderRefusesMoreWork) {
    FTK_TEST_CAPTURE capture;
    TINY_DEVICE t;
    t.builder.add_pad(t.pad_block, t.bank, t.pin);
    std::unique_ptr<DEV_DEVICE> device(t.builder.finish());
    // After finish every further call on the builder raises an internal error.
    FTK_EXPECT_INTERNAL_ERROR(t.builder.add_bank("B2"), "!m_finished");
}

TEST(CatalogueBuilder, DevicesGiveBackAllTheirMemory) {
    // The count of live HOST objects before building must be the same after the default device is
    // deleted and an unfinished builder is destroyed.
    const uint64_t before = MEM_MANAGER::get_default_segment().live_objects("HOST");
    delete catalogue_build_default_device(DEV_FAMILY_TORVIK, 2);
    {
        // An abandoned builder frees its half-built device.
        TINY_DEVICE t;
    }
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("HOST"), before);
}

// A DSP at (2, 2) whose output is routed later, beside its routed input.
struct LATE_PORT_DEVICE : TINY_DEVICE {
    LATE_PORT_DEVICE() {
        builder.add_pad(pad_block, bank, pin);
        const CATALOGUE_PORT input = {IN, DB_IPORT_AX, DEV_ELEMENT_DSP_DATA_IN, 0, 1, true, "ax"};
        // The last field marks the output as routed later; with 2 elements, adding them raises the
        // route element count by 2.
        const CATALOGUE_PORT late_output = {
            OUT, DB_OPORT_RESULTA, DEV_ELEMENT_DSP_DATA_OUT, 0, 2, true, "resulta", std::nullopt, true};
        const DYGR_PHYS_IMPL_INFO* dsp_impl =
            builder.add_phys_impl(DEV_ELEMENT_DSP, DEV_PHYS_IMPL_DEFAULT, {input, late_output});
        dsp = builder.add_block(dsp_impl, 2, 2, 0);
    }
    DEV_GLOBAL_ID dsp;
};

TEST(CatalogueBuilder, PortRoutedLaterHasItsElementsOnlyOnceAdded) {
    FTK_TEST_CAPTURE capture;
    {
        LATE_PORT_DEVICE t;
        const int before = t.builder.die()->get_route_info()->get_num_route_elements();
        EXPECT_NE(t.builder.port_route_element(t.dsp, IN, DB_IPORT_AX, 0), DEV_ILLEGAL_GLOBAL_ID);
        // Before the later call the late port has no elements, so its lookup gives the illegal id.
        EXPECT_EQ(t.builder.port_route_element(t.dsp, OUT, DB_OPORT_RESULTA, 1), DEV_ILLEGAL_GLOBAL_ID);
        t.builder.add_port_route_elements(t.dsp, OUT, DB_OPORT_RESULTA);
        EXPECT_EQ(t.builder.die()->get_route_info()->get_num_route_elements(), before + 2);
        const DEV_GLOBAL_ID bit1 = t.builder.port_route_element(t.dsp, OUT, DB_OPORT_RESULTA, 1);
        EXPECT_EQ(bit1, t.builder.find_route_element(DEV_ELEMENT_DSP_DATA_OUT, 2, 2, 0, 1));
        // Adding the elements twice is refused, and so is adding them for a port not marked as
        // routed later.
        FTK_EXPECT_INTERNAL_ERROR(t.builder.add_port_route_elements(t.dsp, OUT, DB_OPORT_RESULTA), "!made");
        FTK_EXPECT_INTERNAL_ERROR(t.builder.add_port_route_elements(t.dsp, IN, DB_IPORT_AX),
                                  "is_routed_later(impl, i)");
        std::unique_ptr<DEV_DEVICE> device(t.builder.finish());
        EXPECT_NE(device, nullptr);
    }
    // This builder never adds the late port's elements, so finish refuses.
    LATE_PORT_DEVICE forgotten;
    FTK_EXPECT_INTERNAL_ERROR(forgotten.builder.finish(), "routed");
    // Only a port with routing elements can have them later.
    const CATALOGUE_PORT unrouted = {
        OUT, DB_OPORT_PORTADATAOUT, DEV_ELEMENT_INVALID, 0, 1, true, "q", std::nullopt, true};
    FTK_EXPECT_INTERNAL_ERROR(forgotten.builder.add_phys_impl(DEV_ELEMENT_M10K, DEV_PHYS_IMPL_DEFAULT, {unrouted}),
                              "!port.routed_later || (routed && port.base_index >= 0)");
}

}  // namespace
