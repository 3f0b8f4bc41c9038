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
// on its walk input and the one above on its end input. "solo" is not bonded.
DESIGN* ctg_design() {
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
        b.connect(b.atom(chain[k]), CTG_OUT(5598), b.atom(chain[k + 1]), CTG_IN(4523));
        b.connect(b.atom(chain[k + 1]), CTG_OUT(5597), b.atom(chain[k]), CTG_IN(4522));
    }
    return b.take();
}

struct CTG_FIXTURE : FTK_TEST_HSSI_STRIP_ENV {
    CTG_FIXTURE() : FTK_TEST_HSSI_STRIP_ENV(-1, ctg_design()) { m = refresh(); }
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
