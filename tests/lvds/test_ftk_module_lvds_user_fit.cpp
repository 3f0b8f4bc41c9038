// Whole fits of LVDS designs as users write them: only the positive pin of each
// channel, whose negative pad the fitter makes, and DPA receivers fed by the PLL's DPA
// output.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_lvds_design.h"

// On the engineering sample the LVDS module answers for the PLL group and the DPA
// receiver's cluster, which must place all the same.
TEST(FtkModuleLvdsUserFit, PositivePinsAndADpaReceiverPlaceOnThePartsChannels) {
    // The same fit runs on the production part and on the engineering sample, and SCOPED_TRACE
    // tags each failure with its part, so a mismatch on only one part can be told apart.
    for (const char* part : {"TRV44A", "TRV44A-ES"}) {
        SCOPED_TRACE(part);
        FTK_TEST_LVDS_CHANNELS options;
        // Giving the DPA receiver its own input pin is why three channels, and three auto-created
        // complementary pins, are expected below: tx_out, rx_in and dpa_in.
        options.dpa_rx_on_own_pin = true;
        DESIGN* design = ftk_test_lvds_channels_design(options);
        ASSERT_NE(design, nullptr);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design, catalogue_build_device(*catalogue_find_part_by_name(part)));
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        // A nonzero count means the compile finished with library objects still alive, so this
        // catches leaks across the whole fit.
        EXPECT_EQ(compile.library_objects_left(), 0u);
        // Exactly one record with this number must appear. It carries one sub-message per pin that
        // lacks a complement, and the comparison below is order-sensitive: tx_out, then rx_in,
        // then dpa_in.
        const std::vector<MSG_RECORD> created = compile.capture().records_with_number(184025);
        ASSERT_EQ(created.size(), 1u);
        std::vector<std::string> complements;
        for (const MSG_RECORD& sub : created.front().sub_messages) complements.push_back(sub.text);
        std::vector<std::string> expected;
        for (const char* pin : {"tx_out", "rx_in", "dpa_in"})
            expected.push_back(std::string("differential I/O pin \"") + pin +
                               "\" does not have a complementary pin. As a result, the Fitter automatically creates "
                               "the complementary pin \"" +
                               pin + "(n)\".");
        EXPECT_EQ(complements, expected);

        const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
        const DYGR_PLACE_INFO* place = die->get_place_info();
        const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        // The lambda finds an atom by name, requires a location, and checks that the device
        // element at that location is of the given kind. It then returns the place block. Any miss
        // records a failure and returns nullptr, so the caller's ASSERT stops before any
        // dereference.
        const auto placed_at = [&](const char* name, DEV_ELEMENT_ENUM element) -> const DYGR_PLACE_BLOCK* {
            const CDB_ATOM_NODE* atom = netlist->find_node_by_name(netlist->get_name_table()->find(name));
            EXPECT_NE(atom, nullptr) << name;
            if (atom == nullptr || atom->get_location_index() == -1) {
                ADD_FAILURE() << name << " has no location";
                return nullptr;
            }
            // An index of -1 means unplaced and is rejected above, so only real locations reach
            // this cast to a device global id.
            const auto gid = static_cast<DEV_GLOBAL_ID>(atom->get_location_index());
            EXPECT_EQ(die->get_element_desc(gid)->get_element_enum(), element) << name;
            return place->get_place_block(gid);
        };
        // Each channel sits on the tile of its pin, whose two pads both place.
        const struct {
            const char* channel;
            DEV_ELEMENT_ENUM element;
            const char* pin;
        } channels[] = {{"tx", DEV_ELEMENT_LVDS_TX, "tx_out"},
                        {"rx", DEV_ELEMENT_LVDS_RX, "rx_in"},
                        {"dpa_rx", DEV_ELEMENT_LVDS_RX, "dpa_in"}};
        for (const auto& c : channels) {
            SCOPED_TRACE(c.channel);
            const DYGR_PLACE_BLOCK* channel = placed_at(c.channel, c.element);
            const DYGR_PLACE_BLOCK* pad = placed_at(c.pin, DEV_ELEMENT_IO_PAD);
            // The negative pad's name is the pin name with "(n)" appended, the same name the
            // message above says the fitter creates.
            const DYGR_PLACE_BLOCK* negative = placed_at((std::string(c.pin) + "(n)").c_str(), DEV_ELEMENT_IO_PAD);
            ASSERT_TRUE(channel && pad && negative);
            // Blocks are compared by x and y only. For the pin "tx_out", the channel, its pad and
            // "tx_out(n)" must all report the same coordinates, meaning the same tile.
            EXPECT_EQ(std::make_pair(channel->get_x(), channel->get_y()), std::make_pair(pad->get_x(), pad->get_y()));
            EXPECT_EQ(std::make_pair(negative->get_x(), negative->get_y()), std::make_pair(pad->get_x(), pad->get_y()));
        }
        // Both PLL outputs come from the one PLL group.
        const DYGR_PLACE_BLOCK* lvds_out = placed_at("pll~lvds", DEV_ELEMENT_PLL_LVDS_OUTPUT);
        const DYGR_PLACE_BLOCK* dpa_out = placed_at("pll~dpa", DEV_ELEMENT_PLL_DPA_OUTPUT);
        ASSERT_TRUE(lvds_out && dpa_out);
        // Equal coordinates for the LVDS and DPA outputs show that both were placed in the one PLL
        // group.
        EXPECT_EQ(std::make_pair(lvds_out->get_x(), lvds_out->get_y()), std::make_pair(dpa_out->get_x(), dpa_out->get_y()));
    }
}
