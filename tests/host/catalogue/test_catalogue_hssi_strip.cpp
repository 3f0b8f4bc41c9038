// The transceiver strips of the TRV44H catalogue part: what their pads take and the clock
// routes a bonded transmit group needs.
#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_blk_port_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"

namespace {

// Test fixture that builds and owns TRV44H at the default size. Its helpers read the place and
// route info through the device on each call, so they stay valid while the fixture lives.
struct CHS_STRIP {
    std::unique_ptr<DEV_DEVICE> device{catalogue_build_device(*catalogue_find_part_by_name("TRV44H"))};
    const DYGR_DIE_INFO* die() const { return device->get_die_info()->get_dygr_die_info(); }

    // The strip's block of the element on the row of the channel counted from the
    // first strip's lowest one.
    DEV_GLOBAL_ID block(DEV_ELEMENT_ENUM element, int channel) const {
        const DYGR_PLACE_INFO* place = die()->get_place_info();
        std::vector<DEV_GLOBAL_ID> gids;
        // The strip column is taken from TX CGB 0. Only blocks in that column count, so channel
        // numbers refer to that one strip.
        const int x = place->get_place_block(place->get_global_id(DEV_ELEMENT_HSSI_PMA_TX_CGB, 0))->get_x();
        for (int i = 0; i < place->get_num_element(element); ++i) {
            const DEV_GLOBAL_ID gid = place->get_global_id(element, i);
            if (place->get_place_block(gid)->get_x() == x) gids.push_back(gid);
        }
        // stable_sort orders by row and keeps GID order among blocks on the same row, so a channel
        // index picks the same block every run.
        std::stable_sort(gids.begin(), gids.end(), [place](DEV_GLOBAL_ID a, DEV_GLOBAL_ID b) {
            return place->get_place_block(a)->get_y() < place->get_place_block(b)->get_y();
        });
        // at() throws for a channel past the strip's last block instead of reading out of range.
        return gids.at(static_cast<size_t>(channel));
    }
    // The routing element of the block's port.
    DEV_GLOBAL_ID port(DEV_GLOBAL_ID block_gid, DYGR_BLK_PORT_INFO::TYPE direction, int port_type) const {
        const DYGR_PLACE_BLOCK* b = die()->get_place_info()->get_place_block(block_gid);
        // Returns the routing element of the first port that matches both direction and type
        // index, keyed by the port's element kind and base index at the block's x, y and z. It
        // returns DEV_ILLEGAL_GLOBAL_ID when no port matches.
        for (const DYGR_BLK_PORT_INFO& info : b->get_phys_impl_info()->get_port_list())
            if (info.get_type() == direction && info.get_port_type_index() == port_type)
                return die()->get_route_info()->get_global_id(info.get_element_enum(), b->get_x(), b->get_y(),
                                                              b->get_z(), info.get_element_base_index());
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    // Whether a walk over the routing graph leads from one element to the other.
    bool reaches(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const {
        // A depth-first walk with an explicit stack. The target is tested before the seen check,
        // so from == to returns true at once.
        std::vector<DEV_GLOBAL_ID> todo{from};
        std::vector<DEV_GLOBAL_ID> seen;
        while (!todo.empty()) {
            const DEV_GLOBAL_ID gid = todo.back();
            todo.pop_back();
            if (gid == to) return true;
            // seen is a vector searched linearly, so an element reached again by another path is
            // skipped when popped rather than walked twice.
            if (std::find(seen.begin(), seen.end(), gid) != seen.end()) continue;
            seen.push_back(gid);
            // Fanouts are pushed even when already seen; the seen check on pop discards them.
            for (DEV_GLOBAL_ID next : die()->get_fanouts(gid)) todo.push_back(next);
        }
        return false;
    }
};

}  // namespace

// Transceiver pads must have true differential buffers only in their own direction, must not be
// general-purpose differential pins, and must list HCSL.
TEST(CatalogueHssiStrip, PadsTakeHcslAndAreTrulyDifferentialInTheirDirection) {
    CHS_STRIP strip;
    const DEV_PAD_INFO* pads = strip.device->get_pad_info();
    ASSERT_NE(pads->get_default_desc_for_io_standard(DEV_IO_STANDARD_HCSL), nullptr);
    int inputs = 0;
    int outputs = 0;
    for (int i = 0; i < pads->get_number_of_pads(); ++i) {
        const DEV_PAD* pad = pads->get_pad(i);
        // A pad index without a pad is skipped, as is any pad that is neither an HSSI input nor an
        // HSSI output.
        if (pad == nullptr) continue;
        const bool in = pad->get_bool_data(DEV_PAD_BOOL_IS_HSSI_IN);
        const bool out = pad->get_bool_data(DEV_PAD_BOOL_IS_HSSI_OUT);
        if (!in && !out) continue;
        inputs += in;
        outputs += out;
        // The true-differential input buffer is set exactly when the pad is an HSSI input, and the
        // output buffer exactly when it is an HSSI output.
        EXPECT_EQ(pad->get_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER), in) << i;
        EXPECT_EQ(pad->get_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER), out) << i;
        // No general-purpose differential pin lands on a transceiver pad.
        EXPECT_FALSE(pad->get_bool_data(DEV_PAD_BOOL_IS_DIFF_IN)) << i;
        EXPECT_FALSE(pad->get_bool_data(DEV_PAD_BOOL_IS_DIFF_OUT)) << i;
        bool hcsl = false;
        // Any one of the pad's I/O standard descriptions being HCSL is enough.
        for (const DEV_IO_STANDARD_DESC* desc : pad->get_io_standard_descs())
            hcsl = hcsl || desc->get_io_standard() == DEV_IO_STANDARD_HCSL;
        EXPECT_TRUE(hcsl) << i;
    }
    EXPECT_GT(inputs, 0);
    EXPECT_GT(outputs, 0);
    // A part without strips describes no HCSL.
    std::unique_ptr<DEV_DEVICE> plain(catalogue_build_device(*catalogue_find_part_by_name("TRV44A")));
    EXPECT_EQ(plain->get_pad_info()->get_default_desc_for_io_standard(DEV_IO_STANDARD_HCSL), nullptr);
}

TEST(CatalogueHssiStrip, BondedClocksAndFeedbackReachTheirBlocks) {
    CHS_STRIP strip;
    constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
    constexpr auto OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;
    // The output port with type index 5800 of the CGB on the given channel, counting from the
    // strip's lowest channel.
    const auto bonded_out = [&](int channel) { return strip.port(strip.block(DEV_ELEMENT_HSSI_PMA_TX_CGB, channel), OUT, 5800); };
    // The first two of a CGB's bonded-clock inputs, which the fitter rotates.
    const auto bonded_reaches = [&](int from, int to) {
        const DEV_GLOBAL_ID cgb = strip.block(DEV_ELEMENT_HSSI_PMA_TX_CGB, to);
        return strip.reaches(bonded_out(from), strip.port(cgb, IN, 4774)) ||
               strip.reaches(bonded_out(from), strip.port(cgb, IN, 4773));
    };
    struct CASE {
        int from;
        int to;
        bool reaches;
    };
    // The middle CGB of a triplet bonds its own channel, its triplet and the neighbouring
    // one; the others bond nothing.
    const CASE cases[] = {{1, 1, true}, {1, 0, true}, {1, 2, true}, {1, 3, true},  {1, 5, true},
                          {4, 4, true}, {4, 0, true}, {4, 2, true}, {0, 0, false}, {3, 4, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        ASSERT_NE(bonded_out(c.from), DEV_ILLEGAL_GLOBAL_ID);
        EXPECT_EQ(bonded_reaches(c.from, c.to), c.reaches);
    }
    // Each serializer feeds its own triplet's LC PLL back, and the divider reaches it.
    for (int channel = 0; channel < 6; ++channel) {
        SCOPED_TRACE(channel);
        const DEV_GLOBAL_ID feedback = strip.port(strip.block(DEV_ELEMENT_HSSI_PMA_TX_SER, channel), OUT, 5813);
        ASSERT_NE(feedback, DEV_ILLEGAL_GLOBAL_ID);
        // channel / 3 names the serializer's triplet. Channels 0 to 2 must reach only LC PLL 0 and
        // channels 3 to 5 only LC PLL 1; reaching the other PLL also fails.
        for (int triplet = 0; triplet < 2; ++triplet)
            EXPECT_EQ(strip.reaches(feedback, strip.port(strip.block(DEV_ELEMENT_LC_PLL, triplet), IN, 3560)),
                      triplet == channel / 3);
    }
    // The first refclk divider's output must reach the input with type index 6068 of the first LC
    // PLL.
    EXPECT_TRUE(strip.reaches(strip.port(strip.block(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, 0), OUT, DB_OPORT_REFCLKOUT),
                              strip.port(strip.block(DEV_ELEMENT_LC_PLL, 0), IN, 6068)));
}

// The triplets' SNMM interfaces come after every other block and routing element, so the
// parts keep every GID they had without them, and each reaches its own triplet's buffers
// and PLLs only.
TEST(CatalogueHssiStrip, EachTripletGetsAnSnmmInterfaceAfterEverythingElse) {
    // Compares each part built with and without SNMM interfaces, then checks which inputs each
    // interface's control output drives.
    constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
    constexpr auto OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;
    for (const char* name : {"TRV44H", "TRV44H-ES"}) {
        SCOPED_TRACE(name);
        const CATALOGUE_PART_DESC& part = *catalogue_find_part_by_name(name);
        DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> strips = catalogue_part_hssi_strips(part);
        // Clearing triplet_snmm in every strip layout and building with those layouts gives the
        // same part without SNMM interfaces, as the base for comparison.
        for (CATALOGUE_HSSI_STRIP_LAYOUT& strip : strips) strip.triplet_snmm = false;
        const std::unique_ptr<DEV_DEVICE> base{catalogue_build_device(part, 1, {}, strips)};
        const std::unique_ptr<DEV_DEVICE> device{catalogue_build_device(part)};
        const DYGR_DIE_INFO* base_die = base->get_die_info()->get_dygr_die_info();
        const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
        const DYGR_PLACE_INFO* base_place = base_die->get_place_info();
        const DYGR_PLACE_INFO* place = die->get_place_info();
        // Four more blocks, one SNMM interface per triplet; the count of four is asserted again
        // below.
        ASSERT_EQ(place->get_num_blocks(), base_place->get_num_blocks() + 4);
        // Block GIDs here are plain indexes from 0. Each base GID must hold the same element at
        // the same x, y and z in the full part.
        for (int i = 0; i < base_place->get_num_blocks(); ++i) {
            const DYGR_PLACE_BLOCK* a = base_place->get_place_block(static_cast<DEV_GLOBAL_ID>(i));
            const DYGR_PLACE_BLOCK* b = place->get_place_block(static_cast<DEV_GLOBAL_ID>(i));
            ASSERT_EQ(b->get_element_enum(), a->get_element_enum()) << i;
            ASSERT_EQ(std::tuple(b->get_x(), b->get_y(), b->get_z()), std::tuple(a->get_x(), a->get_y(), a->get_z()))
                << i;
        }
        const DYGR_ROUTE_INFO* base_route = base_die->get_route_info();
        const DYGR_ROUTE_INFO* route = die->get_route_info();
        ASSERT_EQ(route->get_num_route_elements(), base_route->get_num_route_elements() + 4);
        // Every routing element keeps its GID but the dividers' auxiliary-clock inputs, which
        // close the strips after the SNMM interfaces' outputs.
        const auto where = [](const DYGR_ROUTE_ELEMENT* e) {
            return std::tuple(e->get_element_enum(), e->get_x(), e->get_y(), e->get_z(), e->get_index());
        };
        // The GID shift for route elements. It stays 0 until the first base element whose slot
        // differs, which must lie on a refclk divider's tile, and then becomes 4. From there on,
        // base GID g is expected at g + 4 in the full part.
        DEV_GLOBAL_ID moved = 0;
        for (int i = 0; i < base_route->get_num_route_elements(); ++i) {
            // Route element GIDs start at DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID, not at 0.
            const DEV_GLOBAL_ID gid = DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID + static_cast<DEV_GLOBAL_ID>(i);
            const DYGR_ROUTE_ELEMENT* a = base_route->get_route_element(gid);
            if (moved == 0 && where(route->get_route_element(gid)) != where(a)) {
                ASSERT_NE(base_place->get_global_id(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, a->get_x(), a->get_y(), a->get_z()),
                          DEV_ILLEGAL_GLOBAL_ID)
                    << i;
                moved = 4;
            }
            ASSERT_EQ(where(route->get_route_element(gid + moved)), where(a)) << i;
        }

        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
        ASSERT_EQ(place->get_num_element(DEV_ELEMENT_HSSI_SNMM_INTERFACE), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const DEV_GLOBAL_ID snmm = place->get_global_id(DEV_ELEMENT_HSSI_SNMM_INTERFACE, i);
            // Every SNMM GID must fall past the base's last block, so no earlier block is
            // renumbered.
            EXPECT_GE(snmm, static_cast<DEV_GLOBAL_ID>(base_place->get_num_blocks()));
            const DEV_GLOBAL_ID triplet = hierarchy->get_parent(snmm);
            ASSERT_NE(triplet, DEV_ILLEGAL_GLOBAL_ID);
            ASSERT_EQ(place->get_place_block(triplet)->get_element_enum(), DEV_ELEMENT_HSSI_PMA_TRIPLET);
            const DYGR_PLACE_BLOCK* at = place->get_place_block(triplet);
            std::vector<DEV_GLOBAL_ID> expected;
            // Collects the routing GID of every input with type index 3355 on blocks of the given
            // kind in the triplet's column at row y.
            const auto input_of = [&](DEV_ELEMENT_ENUM element, int y) {
                for (int k = 0; k < place->get_num_element(element); ++k) {
                    const DYGR_PLACE_BLOCK* b = place->get_place_block(place->get_global_id(element, k));
                    if (b->get_x() != at->get_x() || b->get_y() != y) continue;
                    for (const DYGR_BLK_PORT_INFO& port : b->get_phys_impl_info()->get_port_list())
                        if (port.get_type() == IN && port.get_port_type_index() == 3355)
                            expected.push_back(route->get_global_id(port.get_element_enum(), b->get_x(), b->get_y(),
                                                                    b->get_z(), port.get_element_base_index()));
                }
            };
            input_of(DEV_ELEMENT_LC_PLL, at->get_y());
            // A triplet spans its first row and the two rows above it, one channel per row.
            for (int k = 0; k < 3; ++k)
                for (DEV_ELEMENT_ENUM element :
                     {DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF, DEV_ELEMENT_CDR_PLL})
                    input_of(element, at->get_y() + k);
            // 10 = 1 + 3 * 3 when each block has one such input: the LC PLL, plus three kinds on
            // each of three rows.
            ASSERT_EQ(expected.size(), 10u);
            const DYGR_PLACE_BLOCK* b = place->get_place_block(snmm);
            DEV_GLOBAL_ID control = DEV_ILLEGAL_GLOBAL_ID;
            for (const DYGR_BLK_PORT_INFO& port : b->get_phys_impl_info()->get_port_list())
                if (port.get_type() == OUT && port.get_port_type_index() == 4616)
                    control = route->get_global_id(port.get_element_enum(), b->get_x(), b->get_y(), b->get_z(),
                                                   port.get_element_base_index());
            ASSERT_NE(control, DEV_ILLEGAL_GLOBAL_ID);
            // Both lists are sorted before the comparison, so order is ignored. Duplicates and
            // extra or missing targets still fail.
            std::vector<DEV_GLOBAL_ID> fanouts(die->get_fanouts(control).begin(), die->get_fanouts(control).end());
            std::sort(fanouts.begin(), fanouts.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(fanouts, expected);
        }
    }
}

// The size-4 layout of TRV44H maps a tile to its triplet's reference-clock pin, and that pin must
// name exactly one clock pad on the triplet's first row.
TEST(CatalogueHssiStrip, TripletReferenceClockPinsNameThePadBesideTheTriplet) {
    const CATALOGUE_PART_DESC& part = *catalogue_find_part_by_name("TRV44H");
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> strips = catalogue_part_hssi_strips(part, 4);
    std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(part, 4));
    const DYGR_PLACE_INFO* place = device->get_die_info()->get_dygr_die_info()->get_place_info();
    // The right column's x comes from strip 1, the first right strip in the layout.
    const int right = strips.at(1).x;
    // A row of a column, its triplet's first row and the pin; strips stack column by
    // column, so the right column's second strip is bank GXB3.
    const struct {
        int x;
        int y;
        int triplet_y;
        const char* pin;
    } cases[] = {{0, 1, 1, "PIN_GXB0_13"}, {0, 6, 4, "PIN_GXB0_27"}, {0, 24, 22, "PIN_GXB6_27"},
                 {right, 8, 7, "PIN_GXB3_13"}, {0, 25, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        const std::string pin = catalogue_hssi_triplet_refclk_pin(strips, c.x, c.y);
        EXPECT_EQ(pin, c.pin);
        if (pin.empty()) continue;
        int found = 0;
        // Searches every I/O pad block for the pin name. found must end at exactly 1, so the name
        // is unique among pads.
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IO_PAD); ++i) {
            const DEV_GLOBAL_ID gid = place->get_global_id(DEV_ELEMENT_IO_PAD, i);
            // A pad block may have no pad description; such blocks are skipped.
            const DEV_PAD* pad = device->get_pad_info()->get_pad_by_global_id(gid);
            if (pad == nullptr || pad->get_string_data(DEV_PAD_STRING_NAME) != pin) continue;
            ++found;
            EXPECT_TRUE(pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD));
            EXPECT_EQ(place->get_place_block(gid)->get_x(), c.x);
            EXPECT_EQ(place->get_place_block(gid)->get_y(), c.triplet_y);
        }
        EXPECT_EQ(found, 1);
    }
    // The Dralen form has no triplets.
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> dralen =
        catalogue_part_hssi_strips(*catalogue_find_part_by_name("DRL8H"));
    // A Dralen strip layout gives an empty pin even for a row that yields a pin on TRV44H.
    EXPECT_EQ(catalogue_hssi_triplet_refclk_pin(dralen, 0, 1), "");
}
