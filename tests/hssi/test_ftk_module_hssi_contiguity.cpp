// The contiguity of control-plane-bonded transmit chains after placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_hssi_strip_env.h"
#include "tests/support/ftk_test_io_device.h"

namespace {

using CTG_IN = DB_INPUT_PORT_TYPE;
using CTG_OUT = DB_OUTPUT_PORT_TYPE;

// A bonded 8G transmitter of four channels, p0 its master; each PCS reads the one below
// on its walk input and the one above on its end input, or, wired as the design of a fit
// is, the one above on its walk input and the one below on its end input, which is how
// the module finds the master's slaves. "solo" is not bonded.
DESIGN* ctg_design(bool wired_as_a_fit) {
    DESIGN_BUILDER b("ctg", DEV_FAMILY_TORVIK);
    const std::pair<const char*, int> tx[] = {{"p0", 1}, {"p1", 3}, {"p2", 3}, {"p3", 3}, {"solo", 0}};
    for (const auto& [name, consumption] : tx) {
        CDB_ATOM_NODE* pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, name);
        b.set_enum(pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, consumption);
        const std::string channel(name);
        CDB_ATOM_NODE* pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, (channel + "_pma").c_str());
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, (channel + "_ser").c_str());
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, (channel + "_cgb").c_str());
        b.connect(pcs, CTG_OUT(5535), pma, CTG_IN(4811));
        b.connect(pma, CTG_OUT(5861), ser, CTG_IN(4459));
        b.connect(cgb, CTG_OUT(4190), ser, CTG_IN(3071));
    }
    const char* chain[] = {"p0", "p1", "p2", "p3"};
    for (int k = 0; k + 1 < 4; ++k) {
        const CTG_IN walk = wired_as_a_fit ? CTG_IN(4522) : CTG_IN(4523);
        const CTG_IN end = wired_as_a_fit ? CTG_IN(4523) : CTG_IN(4522);
        b.connect(b.atom(chain[k]), CTG_OUT(5598), b.atom(chain[k + 1]), walk);
        b.connect(b.atom(chain[k + 1]), CTG_OUT(5597), b.atom(chain[k]), end);
    }
    return b.take();
}

struct CTG_FIXTURE : FTK_TEST_HSSI_STRIP_ENV {
    explicit CTG_FIXTURE(bool wired_as_a_fit = false) : FTK_TEST_HSSI_STRIP_ENV(-1, ctg_design(wired_as_a_fit)) {
        m = refresh();
    }
    // The transmit channel clusters from the lowest row up.
    std::vector<FPP_LOCATION*> channels() const {
        std::vector<DEV_GLOBAL_ID> gids;
        const DYGR_PLACE_INFO* place = die()->get_place_info();
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_HSSI_8G_TX_PCS); ++i)
            gids.push_back(place->get_global_id(DEV_ELEMENT_HSSI_8G_TX_PCS, i));
        std::stable_sort(gids.begin(), gids.end(), [place](DEV_GLOBAL_ID a, DEV_GLOBAL_ID b) {
            return place->get_place_block(a)->get_y() < place->get_place_block(b)->get_y();
        });
        std::vector<FPP_LOCATION*> result;
        for (DEV_GLOBAL_ID gid : gids) {
            FPP_LOCATION* loc = f.device()->location_by_payload(static_cast<int64_t>(gid));
            result.push_back(loc->ancestors(m->HSSI_TX_CHANNEL_CLUSTER).at(0));
        }
        return result;
    }
    FPP_CELL* channel(const char* pcs) const {
        FPP_CELL* cell = f.design()->get_cell_by_payload(ftk_test_env_atom(FITCC_ENV::get_env(), pcs)->get_id());
        return cell == nullptr ? nullptr : cell->ancestor(m->HSSI_TX_CHANNEL_CLUSTER);
    }
    // Places p0..p3 on the channels given, each cluster with a pad as a fit has.
    void place(const std::vector<int>& at) {
        const std::vector<FPP_LOCATION*> tx = channels();
        const char* chain[] = {"p0", "p1", "p2", "p3"};
        for (int k = 0; k < 4; ++k) {
            FPP_CELL* cell = channel(chain[k]);
            ASSERT_NE(cell, nullptr);
            cell->unplace();
        }
        for (int k = 0; k < 4; ++k) {
            FPP_PLACE_ERRORS errors;
            ASSERT_TRUE(fpp_place_cell_at(channel(chain[k]), tx.at(static_cast<size_t>(at[static_cast<size_t>(k)])),
                                          &errors));
        }
    }
    // Only the named chain members placed, each on its channel.
    void place_only(const std::vector<std::pair<const char*, int>>& at) {
        const std::vector<FPP_LOCATION*> tx = channels();
        for (const char* pcs : {"p0", "p1", "p2", "p3"}) channel(pcs)->unplace();
        for (const auto& [pcs, index] : at) {
            FPP_PLACE_ERRORS errors;
            ASSERT_TRUE(fpp_place_cell_at(channel(pcs), tx.at(static_cast<size_t>(index)), &errors)) << pcs;
        }
    }
    // The channels on which the module lets the placer try the cell.
    std::vector<int> accepted(const char* pcs) {
        std::vector<int> result;
        const std::vector<FPP_LOCATION*> tx = channels();
        for (size_t k = 0; k < tx.size(); ++k)
            if (m->can_likely_place(channel(pcs), tx[k], nullptr, nullptr)) result.push_back(static_cast<int>(k));
        return result;
    }
    FTK_MODULE_HSSI* m = nullptr;
};

}  // namespace

TEST(FtkModuleHssiContiguity, AGapInTheChainIsReportedOnceByItsHead) {
    CTG_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    t.place({0, 1, 3, 4});
    t.f.capture().clear_debug_lines();
    EXPECT_FALSE(t.m->check_contiguity_of_bonded_channels());
    const std::vector<MSG_RECORD> errors = t.f.capture().records_with_number(178018);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "All channels in the bonded channel sets containing the following must be placed in contiguous "
              "locations. If CMU PLLs are used gaps must be left for the Tx PLL channel. For more information, "
              "refer to the Release Notes.");
    ASSERT_EQ(errors[0].sub_messages.size(), 1u);
    EXPECT_EQ(errors[0].sub_messages[0].number, 178019u);
    EXPECT_EQ(errors[0].sub_messages[0].text, "p3");
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("BONDED CHANNEL COUNT Netlist 4, Device 5"));
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("check_contiguity_of_bonded_channels end"));

    // Placed without a gap the chain passes.
    t.place({1, 2, 3, 4});
    EXPECT_TRUE(t.m->check_contiguity_of_bonded_channels());
    EXPECT_EQ(t.f.capture().records_with_number(178018).size(), 1u);

    // Allowed gaps skip the check whole.
    t.place({0, 1, 3, 4});
    t.f.compile().set_on("ftk_module_hssi_allow_non_contiguous_bonded_channels");
    t.f.capture().clear_debug_lines();
    EXPECT_TRUE(t.m->check_contiguity_of_bonded_channels());
    EXPECT_EQ(t.f.capture().records_with_number(178018).size(), 1u);
    EXPECT_FALSE(t.f.capture().has_debug_line_containing("check_contiguity_of_bonded_channels"));
}

TEST(FtkModuleHssiContiguity, ThePlacerMayTryABondedChannelOnlyWhereTheChainCanStayUnbroken) {
    CTG_FIXTURE t(true);
    ASSERT_NE(t.m, nullptr);
    ASSERT_NE(t.m->cp_bonded_group_of(t.channel("p3")), nullptr);
    ASSERT_EQ(t.m->cp_bonded_group_of(t.channel("p3"))->size(), 4u);
    ASSERT_EQ(t.channels().size(), 6u);
    // Four channels in a column of six; the unplaced members must fill every gap.
    const struct {
        std::vector<std::pair<const char*, int>> placed;
        const char* cell;
        std::vector<int> accepted;
    } cases[] = {
        {{}, "p1", {0, 1, 2, 3, 4, 5}},
        {{{"p0", 1}}, "p1", {0, 1, 2, 3, 4}},
        {{{"p0", 1}, {"p3", 4}}, "p2", {1, 2, 3, 4}},
        {{{"p0", 2}, {"p3", 3}}, "p1", {0, 1, 2, 3, 4, 5}},
        {{{"p1", 0}, {"p2", 1}, {"p3", 2}}, "p0", {0, 1, 2, 3}},
        // Already broken: no channel mends it.
        {{{"p0", 0}, {"p3", 4}}, "p2", {}},
        {{{"p0", 0}, {"p3", 4}}, "solo", {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " after " + std::to_string(c.placed.size()) + " placed");
        t.place_only(c.placed);
        EXPECT_EQ(t.accepted(c.cell), c.accepted);
    }
    t.f.compile().set_on("ftk_module_hssi_allow_non_contiguous_bonded_channels");
    EXPECT_EQ(t.accepted("p2"), std::vector<int>({0, 1, 2, 3, 4, 5}));
}
