// After placement, control-plane-bonded chains follow where their channels landed: the
// 10G masters and compensation counts, the above/below coding of slaves, the PIPE copies
// and the chain inputs from each physical neighbour; a too long 10G group skips the deskew.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_column_env.h"
#include "tests/support/ftk_test_io_device.h"

namespace {

// Casts a bare port number to the input or output port enum, so the tests can name ports the way
// the netlist stores them.
constexpr DB_INPUT_PORT_TYPE cpfx_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE cpfx_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// Looks up an atom by name in the current fitter environment's design.
CDB_ATOM_NODE* cpfx_atom(const std::string& name) { return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str()); }

// Yields -1 when the interface reports no value, which is how the count checks tell "none written"
// from a real count of 0.
int cpfx_enum(const std::string& atom, CGA_ENUM_DATA_ENUM key) {
    int value = -1;
    if (!cga_current_interface()->get_enum_data(cpfx_atom(atom), key, &value)) return -1;
    return value;
}

// The source of an atom's input, "atom.port" or "-" when undriven.
std::string cpfx_source(const std::string& atom, DB_INPUT_PORT_TYPE port) {
    // Reads only index 0 of the port. An input reads "-" when the term is absent or has no source;
    // otherwise it reads as the driving node's path and port, e.g. "d.5598" when d's output 5598
    // drives it.
    const CDB_ATOM_ITERM* iterm = cpfx_atom(atom)->get_input_term_by_type(port, 0);
    if (iterm == nullptr || iterm->get_source() == nullptr) return "-";
    return std::string(iterm->get_source()->get_my_node()->get_string_hpath()) + "." +
           std::to_string(static_cast<int>(iterm->get_source()->get_any_usage_as()));
}

// A bonded transmitter of `names` (the first is the master), chained from one to the next
// with each bundle port, the first `up` of them up from the master and the rest down from
// it; each channel has its PCS-PMA interface and serializer, and with `cgbs` its CGB and
// a master CGB "cgb_x", clocked by LC PLL "lc", that drives their bonded clocks.
struct CPFX_GROUP {
    // Picks the 10G PCS atom type, its bonding key and its port bundles; when false, the 8G ones
    // are used.
    bool ten_g = true;
    // Holds the group's members in chain order. The first is the master, and every name also
    // prefixes the atoms made for that channel.
    std::vector<std::string> names;
    // Counts the members after the master that are chained upward, names[1..up]; the rest go
    // downward. With 0, every slave is chained down.
    size_t up = 0;
    // When set, each channel gets a CGB, plus one shared LC PLL "lc" and master CGB "cgb_x".
    bool cgbs = false;
};

// Adds all of a group's atoms to the builder. It makes the per-channel atoms and their coding
// first, then every chain terminal, then the chain links, because the linking pass looks members
// up by name.
void cpfx_add_group(DESIGN_BUILDER& b, const CPFX_GROUP& g) {
    const CDB_ATOM_BASIC_TYPE pcs_type = g.ten_g ? CDB_ATOM_BASIC_HSSI_10G_TX_PCS : CDB_ATOM_BASIC_HSSI_8G_TX_PCS;
    const CGA_ENUM_DATA_ENUM consumption =
        g.ten_g ? CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING : CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION;
    for (size_t k = 0; k < g.names.size(); ++k) {
        const std::string& name = g.names[k];
        CDB_ATOM_NODE* pcs = b.add_atom(pcs_type, name.c_str());
        // Sets the netlist coding. The master gets 1, and every 10G slave gets 3. An 8G slave gets
        // 3 when chained up and 2 when chained down: for {"m","u","d"} with up 1, that is m=1,
        // u=3, d=2.
        b.set_enum(pcs, consumption, k == 0 ? 1 : (g.ten_g ? 3 : (k <= g.up ? 3 : 2)));
        CDB_ATOM_NODE* pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, (name + "_pma").c_str());
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, (name + "_ser").c_str());
        // The PCS-to-interface ports differ by speed, so the 10G and 8G PCS each use their own
        // pair.
        b.connect(pcs, g.ten_g ? cpfx_op(6546) : cpfx_op(5535), pma, g.ten_g ? cpfx_ip(5988) : cpfx_ip(4811));
        b.connect(pma, cpfx_op(5861), ser, cpfx_ip(4459));
        if (!g.cgbs) continue;
        // Creates "lc" and "cgb_x" only with the master. The later b.atom("cgb_x") lookups for
        // every channel depend on this having run at k == 0.
        if (k == 0) {
            b.connect(b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc"), cpfx_op(6981),
                      b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_x"), cpfx_ip(4769));
        }
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, (name + "_cgb").c_str());
        b.connect(cgb, cpfx_op(4190), ser, cpfx_ip(3071));
        b.connect(b.atom("cgb_x"), cpfx_op(5800), cgb, cpfx_ip(4774));
    }
    // Selects the four chain bundles once for the group's speed, for both the terminal pass and
    // the linking pass below.
    const auto up_out = g.ten_g ? std::span<const DB_OUTPUT_PORT_TYPE>(FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE)
                                : std::span<const DB_OUTPUT_PORT_TYPE>(FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE);
    const auto dn_out = g.ten_g ? std::span<const DB_OUTPUT_PORT_TYPE>(FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE)
                                : std::span<const DB_OUTPUT_PORT_TYPE>(FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE);
    const auto up_in = g.ten_g ? std::span<const DB_INPUT_PORT_TYPE>(FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE)
                               : std::span<const DB_INPUT_PORT_TYPE>(FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE);
    const auto dn_in = g.ten_g ? std::span<const DB_INPUT_PORT_TYPE>(FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE)
                               : std::span<const DB_INPUT_PORT_TYPE>(FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE);
    // A synthesized PCS has every chain terminal, used or not.
    for (const std::string& name : g.names) {
        // Looks up the PCS made in the first loop, since only the name was kept.
        CDB_ATOM_NODE* pcs = b.atom(name.c_str());
        for (DB_OUTPUT_PORT_TYPE port : up_out) b.output(pcs, port);
        for (DB_OUTPUT_PORT_TYPE port : dn_out) b.output(pcs, port);
        for (DB_INPUT_PORT_TYPE port : up_in) b.input(pcs, port);
        for (DB_INPUT_PORT_TYPE port : dn_in) b.input(pcs, port);
    }
    // Up from the master: each one's up outputs drive the next one's down inputs, and back.
    // Down from the master the other way round.
    for (size_t k = 1; k < g.names.size(); ++k) {
        const bool upward = k <= g.up;
        // The first upward member (k == 1) and the first downward member (k == up + 1) hang off
        // the master itself. With {"m","u","d"} and up 1, both u and d link to m, giving d - m -
        // u.
        CDB_ATOM_NODE* prev = b.atom((k == 1 || k == g.up + 1) ? g.names[0].c_str() : g.names[k - 1].c_str());
        CDB_ATOM_NODE* next = b.atom(g.names[k].c_str());
        // Normalises the pair so "lower" is always the one whose up outputs feed the other.
        // Upward, that is the predecessor; downward, it is the new member.
        CDB_ATOM_NODE* lower = upward ? prev : next;
        CDB_ATOM_NODE* upper = upward ? next : prev;
        // Pairs up outputs with down inputs position by position, and the next line pairs down
        // outputs with up inputs. Each bundle pair must therefore be the same length.
        for (size_t p = 0; p < up_out.size(); ++p) b.connect(lower, up_out[p], upper, dn_in[p]);
        for (size_t p = 0; p < dn_out.size(); ++p) b.connect(upper, dn_out[p], lower, up_in[p]);
    }
}

// Builds every group into one Torvik design. take() hands the finished design to the caller, here
// the fixture.
DESIGN* cpfx_design(const std::vector<CPFX_GROUP>& groups) {
    DESIGN_BUILDER b("cpfx", DEV_FAMILY_TORVIK);
    for (const CPFX_GROUP& g : groups) cpfx_add_group(b, g);
    return b.take();
}

// Sets up a transceiver column environment around the design. The constructor turns on capture and
// FTK debug at level 4, so tests can look for internal errors, records and debug lines. It then
// refreshes to get the module.
struct CPFX_FIXTURE : FTK_TEST_HSSI_COLUMN_ENV {
    CPFX_FIXTURE(const FTK_TEST_HSSI_COLUMN_OPTIONS& options, DESIGN* design)
        : FTK_TEST_HSSI_COLUMN_ENV(options, design) {
        f.compile().capture().enable_debug("FTK", 4);
        m = refresh();
    }
    // The transmit channel cluster around the PCS atom's cell.
    FPP_CELL* channel(const std::string& pcs) const {
        // Finds the cell through the atom's id and then climbs to the transmit channel cluster. It
        // yields nullptr when the atom has no cell or no such ancestor.
        FPP_CELL* cell = f.design()->get_cell_by_payload(cpfx_atom(pcs)->get_id());
        return cell == nullptr ? nullptr : cell->ancestor(m->HSSI_TX_CHANNEL_CLUSTER);
    }
    FPP_LOCATION* tx_channel(int channel) const {
        // Gives the location of the channel cluster that holds the PCS-PMA interface of the given
        // channel index.
        return cluster(DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, channel, m->HSSI_TX_CHANNEL_CLUSTER);
    }
    // Each PCS's channel cluster at its channel; -1 leaves it unplaced.
    bool place_all(const std::vector<std::pair<std::string, int>>& placement) const {
        // Stops at the first failed placement and returns false; cells placed before it stay
        // placed. Entries of -1 are skipped, leaving that channel unplaced.
        for (const auto& [pcs, at] : placement)
            if (at >= 0 && !place(channel(pcs), tx_channel(at))) return false;
        return true;
    }
    // A master CGB, its bonded clock linked to a CGB of no channel, placed in the channel.
    void add_master_cgb(int at) {
        // Resolves the CGB type and its bonded-clock ports to the module's symbols, so the link
        // matches one the module would make.
        const FPP_SYMBOL cgb_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB);
        const FPP_SYMBOL bonded_out = m->oport_enum_to_symbol(cgb_type, cpfx_op(5800), 0).second;
        const FPP_SYMBOL bonded_in = m->iport_enum_to_symbol(cgb_type, cpfx_ip(4774), 0).second;
        FPP_CELL* master_cgb = ftk_test_add_cell(f.design(), cgb_type.cname(), "master_cgb");
        FPP_CELL* far_cgb = ftk_test_add_cell(f.design(), cgb_type.cname(), "far_cgb");
        // Only a master CGB with an outgoing bonded link is treated as a master here. The "far"
        // CGB is left unplaced.
        FPP_LINK::create(master_cgb, bonded_out, far_cgb, bonded_in, {});
        FPP_PLACE_ERRORS errors;
        // Puts the master CGB at the first CGB location inside the channel cluster. This helper is
        // void because gtest's ASSERT_ macros need a void function.
        ASSERT_TRUE(fpp_place_cell_at(master_cgb, tx_channel(at)->descendants(cgb_type).at(0), &errors));
    }
    // Stays null when refresh fails, so each test asserts on it before use.
    FTK_MODULE_HSSI* m = nullptr;
};

// Reads the compensation count of each atom in order. An entry is -1 where the fixup wrote none.
std::vector<int> cpfx_counts(const std::vector<std::string>& atoms) {
    std::vector<int> counts;
    for (const std::string& atom : atoms) counts.push_back(cpfx_enum(atom, CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_COMP_CNT));
    return counts;
}

}  // namespace

// Runs one 10G group of four, all chained up from t0, through the 10G fixup. Each case checks
// which member becomes master and the compensation count written for each.
TEST(FtkModuleHssiCpBondingFixups, TheTenGigMasterMovesToTheMiddleAndCountsFollowTheDistance) {
    struct MASTER_CASE {
        const char* what;
        const char* part;
        bool master_cgb;
        std::vector<int> channels;  // of t0 (the netlist's master), t1, t2, t3
        const char* master;
        std::vector<int> counts;
    };
    // On "TRV44H-ES", the same placement and master CGB give every count one higher than on
    // "TRV44H": {2,3,2,1} against {1,2,1,0}.
    const MASTER_CASE cases[] = {
        {"master CGB at 11", "TRV44H", true, {10, 11, 12, 13}, "t1", {1, 2, 1, 0}},
        {"engineering sample", "TRV44H-ES", true, {10, 11, 12, 13}, "t1", {2, 3, 2, 1}},
        // 11 and 12 tie; t1 comes first in the group, wherever it sits.
        {"tie, earlier cell wins", "TRV44H", false, {10, 12, 11, 13}, "t1", {0, 2, 1, 1}},
        {"netlist master already in the middle", "TRV44H", false, {12, 10, 11, 13}, "t0", {2, 0, 1, 1}},
    };
    for (const MASTER_CASE& mc : cases) {
        SCOPED_TRACE(mc.what);
        // Chains t1, t2 and t3 upward from t0 (up = 3), so the netlist master is t0 in every case.
        CPFX_FIXTURE t({mc.part, 15}, cpfx_design({{true, {"t0", "t1", "t2", "t3"}, 3}}));
        ASSERT_NE(t.m, nullptr);
        ASSERT_TRUE(t.place_all({{"t0", mc.channels[0]}, {"t1", mc.channels[1]}, {"t2", mc.channels[2]},
                                 {"t3", mc.channels[3]}}));
        // Places the master CGB after the PCS channels and before the fixup, so the fixup can see
        // it in channel 11.
        if (mc.master_cgb) t.add_master_cgb(11);
        EXPECT_TRUE(t.m->fixup_10g_tx_pcs_atom_parameters_for_control_plane_bonding());
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        EXPECT_EQ(cpfx_counts({"t0", "t1", "t2", "t3"}), mc.counts);
        // Only the chosen master is coded 1 afterwards; every other member is re-coded 3.
        for (const char* pcs : {"t0", "t1", "t2", "t3"})
            EXPECT_EQ(cpfx_enum(pcs, CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING), std::string(pcs) == mc.master ? 1 : 3)
                << pcs;
    }
}

// Runs a three-member 10G group with CGBs through the whole post-placement pass. A span of 26
// channels from end to end gets record 178015 and no deskew; a span of 25 gets the deskew but no
// record.
TEST(FtkModuleHssiCpBondingFixups, ATenGigGroupBeyondTheCompensationKeepsItsMasterAndSkipsTheDeskew) {
    struct SPAN_CASE {
        const char* what;
        std::vector<std::pair<std::string, int>> placement;
        bool passes;
        std::vector<int> counts;  // of t0, t1, t2; -1 none written
    };
    const SPAN_CASE cases[] = {
        {"25 channels with one in the middle", {{"t0", 0}, {"t1", 12}, {"t2", 24}}, true, {0, 12, 0}},
        // Passes, but no channel is near enough both ends to be the master.
        {"25 channels, only the ends", {{"t0", 0}, {"t1", 24}, {"t2", -1}}, true, {-1, -1, -1}},
        {"26 channels", {{"t0", 0}, {"t1", 12}, {"t2", 25}}, false, {-1, -1, -1}},
    };
    for (const SPAN_CASE& sc : cases) {
        SCOPED_TRACE(sc.what);
        // Chains t1 and t2 upward from t0 (up = 2), with CGBs, so "lc" and "cgb_x" are in the
        // design too.
        CPFX_FIXTURE t({"TRV44H", 27, -1, 2}, cpfx_design({{true, {"t0", "t1", "t2"}, 2, true}}));
        ASSERT_NE(t.m, nullptr);
        ASSERT_TRUE(t.place_all(sc.placement));
        // Asks the early-silicon check first, so the expectation on post_process_legal_placement
        // tracks whatever that check answers for this part.
        const bool early_silicon_answer = t.m->check_disabled_re_usage_for_G3ES_2208C();
        // Clears the debug lines so the deskew check below only sees lines from
        // post_process_legal_placement.
        t.f.capture().clear_debug_lines();
        EXPECT_EQ(t.m->post_process_legal_placement(), early_silicon_answer);
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        EXPECT_EQ(t.f.capture().records_with_number(178015).size(), sc.passes ? 0u : 1u);
        EXPECT_EQ(t.f.capture().has_debug_line_containing("compute_tx_deskew_for_control_plane_bonding", "FTK"),
                  sc.passes);
        EXPECT_EQ(cpfx_counts({"t0", "t1", "t2"}), sc.counts);
        // t0 stays master (1) unless t1 got the count 12, as in the first case. There t1 at 12
        // lies 12 channels from both 0 and 24, becomes master, and t0 is re-coded 3.
        EXPECT_EQ(cpfx_enum("t0", CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING), sc.counts[1] == 12 ? 3 : 1);
    }
}

// Runs the netlist fixup on groups m, u, d, with u chained up and d chained down from m. A slave
// placed on the other side of the master than it was chained gets the opposite coding; a slave
// that is not placed keeps its netlist coding.
TEST(FtkModuleHssiCpBondingFixups, SlavesAreCodedByWhereTheyLieFromTheirMaster) {
    using CODES = std::vector<std::pair<CGA_ENUM_DATA_ENUM, int>>;
    constexpr CGA_ENUM_DATA_ENUM TX8 = CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION;
    constexpr CGA_ENUM_DATA_ENUM TX10 = CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING;
    constexpr CGA_ENUM_DATA_ENUM DIR10 = CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_DIRECTION;
    struct CODE_CASE {
        const char* what;
        bool ten_g;
        // "m" the master, "u" chained up from it, "d" chained down, and where each is placed.
        std::vector<std::pair<std::string, int>> placement;
        CODES u;
        CODES d;
    };
    const CODE_CASE cases[] = {
        {"8G as chained", false, {{"m", 2}, {"u", 3}, {"d", 1}}, {{TX8, 3}}, {{TX8, 2}}},
        {"8G swapped", false, {{"m", 2}, {"u", 0}, {"d", 4}}, {{TX8, 2}}, {{TX8, 3}}},
        {"10G swapped", true, {{"m", 3}, {"u", 1}, {"d", 5}}, {{TX10, 3}, {DIR10, 2}}, {{TX10, 2}, {DIR10, 1}}},
        // An unplaced slave keeps the netlist's coding.
        {"8G slave unplaced", false, {{"m", 2}, {"u", -1}, {"d", 4}}, {{TX8, 3}}, {{TX8, 3}}},
    };
    for (const CODE_CASE& cc : cases) {
        SCOPED_TRACE(cc.what);
        // Builds the group with up = 1, so u was chained up and d down in the netlist.
        CPFX_FIXTURE t({"TRV44H", 6}, cpfx_design({{cc.ten_g, {"m", "u", "d"}, 1}}));
        ASSERT_NE(t.m, nullptr);
        ASSERT_TRUE(t.place_all(cc.placement));
        t.m->fixup_netlist_for_control_plane_bonding();
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        for (const auto& [key, value] : cc.u) EXPECT_EQ(cpfx_enum("u", key), value) << key;
        for (const auto& [key, value] : cc.d) EXPECT_EQ(cpfx_enum("d", key), value) << key;
        // The master's coding stays 1 in every case.
        EXPECT_EQ(cpfx_enum("m", cc.ten_g ? TX10 : TX8), 1);
    }

    // A slave in the other strip is off the master's chain; only its PCS can be put there,
    // the placer would not route the group's link.
    CPFX_FIXTURE t({"TRV44H", 6, -1, 1, true}, cpfx_design({{false, {"m", "u"}, 1}}));
    // Fails when the group's slave cannot be placed relative to its master: first with no
    // parameter utility at all, then with one, when the slave sits in the other strip.
    ASSERT_NE(t.m, nullptr);
    // Places only the master's channel; the slave's PCS is placed by hand below.
    ASSERT_TRUE(t.place_all({{"m", 2}}));
    FPP_PLACE_ERRORS errors;
    // Puts the slave's PCS cell directly on an 8G TX PCS block, bypassing place_all and its
    // channel cluster.
    ASSERT_TRUE(fpp_place_cell_at(t.f.design()->get_cell_by_payload(cpfx_atom("u")->get_id()),
                                  t.block(DEV_ELEMENT_HSSI_8G_TX_PCS, 9), &errors));
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->fixup_atom_parameters_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_TX_PCS, cpfx_op(5598), cpfx_ip(4522),
                                                             cpfx_op(5597), cpfx_ip(4523), nullptr),
        "param_util != NULL");
    // Supplies a real 8G utility, so the null check passes and the above-or-below decision is
    // reached.
    const FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx8;
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->fixup_atom_parameters_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_TX_PCS, cpfx_op(5598), cpfx_ip(4522),
                                                             cpfx_op(5597), cpfx_ip(4523), &tx8),
        "Cannot determine if slave channel location is above or below the master channel location");
}

// Runs the netlist fixup and reads where each member's chain inputs now come from. Each member's
// down input is driven by its placed neighbour below and its up input by its neighbour above; an
// input with no placed neighbour there is left undriven.
TEST(FtkModuleHssiCpBondingFixups, ChainInputsComeFromThePhysicalNeighbours) {
    struct WIRE_CASE {
        const char* what;
        std::vector<std::pair<std::string, int>> placement;
        // Sources of the first down input and the first up input of m, u and d.
        std::vector<std::string> sources;
    };
    const WIRE_CASE cases[] = {
        {"as chained", {{"d", 1}, {"m", 2}, {"u", 3}}, {"d.5598", "u.5597", "m.5598", "-", "-", "m.5597"}},
        {"u below, d above", {{"u", 1}, {"m", 2}, {"d", 3}}, {"u.5598", "d.5597", "-", "m.5597", "m.5598", "-"}},
        {"a member unplaced", {{"u", 1}, {"m", 2}, {"d", -1}}, {"d.5598", "u.5597", "m.5598", "-", "-", "m.5597"}},
    };
    for (const WIRE_CASE& wc : cases) {
        SCOPED_TRACE(wc.what);
        // Builds an 8G group with up = 1, so the netlist chain is d - m - u.
        CPFX_FIXTURE t({"TRV44H", 6}, cpfx_design({{false, {"m", "u", "d"}, 1}}));
        ASSERT_NE(t.m, nullptr);
        ASSERT_TRUE(t.place_all(wc.placement));
        t.m->fixup_netlist_for_control_plane_bonding();
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        std::vector<std::string> sources;
        for (const char* pcs : {"m", "u", "d"}) {
            sources.push_back(cpfx_source(pcs, cpfx_ip(4522)));
            sources.push_back(cpfx_source(pcs, cpfx_ip(4523)));
        }
        EXPECT_EQ(sources, wc.sources);
        // The whole bundle moves with its first port.
        EXPECT_EQ(cpfx_source("m", cpfx_ip(4548)) == "-", wc.sources[0] == "-");
    }

    // Inputs already driven from the right neighbour are never reconnected: with every
    // new connection refused they all stay.
    CPFX_FIXTURE t({"TRV44H", 6}, cpfx_design({{false, {"m", "u", "d"}, 1}}));
    ASSERT_NE(t.m, nullptr);
    ASSERT_TRUE(t.place_all({{"d", 1}, {"m", 2}, {"u", 3}}));
    // Makes every input connection the host tries fail, so any reconnection attempt would leave an
    // input undriven.
    t.f.compile().set_setting("host_fail_ops", "AMM_ATOM_MOD_UTILITY::connect_iterm");
    t.m->fixup_netlist_for_control_plane_bonding();
    // u is the top member, so only its up inputs are undriven. Every other up input keeps its
    // original driver.
    for (const char* pcs : {"m", "u", "d"})
        for (DB_INPUT_PORT_TYPE port : FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE)
            EXPECT_EQ(cpfx_source(pcs, port) == "-", std::string(pcs) == "u") << pcs << " " << port;
}

// Builds four receive channels, each a receive PCS feeding a PIPE datapath and a PLD interface.
// After the fixup, each PIPE atom's bonding coding follows its receive PCS.
TEST(FtkModuleHssiCpBondingFixups, PipeAtomsTakeTheReceiveCodingOfTheirChannel) {
    struct PIPE_CASE {
        int pipe;
        int rx;
        int expected;
    };
    // Each case is {pipe, rx, expected}. A PIPE coded 0 keeps 0 even beside rx 3; a nonzero PIPE
    // takes the receive PCS's value, 3 or 2. A receive coding of 0 gives 0.
    const PIPE_CASE cases[] = {{0, 3, 0}, {1, 3, 3}, {2, 0, 0}, {1, 2, 2}};
    DESIGN_BUILDER b("pipe", DEV_FAMILY_TORVIK);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string n = std::to_string(k);
        CDB_ATOM_NODE* rx = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_RX_PCS, ("rx" + n).c_str());
        b.set_enum(rx, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, cases[k].rx);
        CDB_ATOM_NODE* pipe = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PCS_DATAPATH, ("pipe" + n).c_str());
        b.set_enum(pipe, CGA_ENUM_HD_PCS8G_PIPE_INTERFACE_TOP_CTRL_PLANE_BONDING_CONSUMPTION, cases[k].pipe);
        // This link ties each PIPE atom to its own receive PCS, which is where the fixup reads the
        // coding from.
        b.connect(rx, cpfx_op(5555), pipe, cpfx_ip(4677));
        b.connect(rx, cpfx_op(5535), b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, ("pld" + n).c_str()),
                  cpfx_ip(4811));
    }
    CPFX_FIXTURE t({"TRV44H", 6}, b.take());
    ASSERT_NE(t.m, nullptr);
    t.m->fixup_pipe_atom_parameters_for_control_plane_bonding();
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(cpfx_enum("pipe" + std::to_string(k), CGA_ENUM_HD_PCS8G_PIPE_INTERFACE_TOP_CTRL_PLANE_BONDING_CONSUMPTION),
                  cases[k].expected)
            << k;

    // A receive coding of 7 is not one the fixup maps, so a second run raises an internal error.
    cga_current_interface()->set_enum_data(cpfx_atom("rx1"), CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 7);
    FTK_EXPECT_INTERNAL_ERROR(t.m->fixup_pipe_atom_parameters_for_control_plane_bonding(),
                              "Unknown 8G RX PCS control plane bonding consumption");
}

TEST(FtkModuleHssiCpBondingFixups, TheDriverChecksContiguityOnlyOnceEveryCellIsPlaced) {
    // Builds a two-member 10G group and places only t0 at first.
    CPFX_FIXTURE t({"TRV44H", 6}, cpfx_design({{true, {"t0", "t1"}, 1}}));
    ASSERT_NE(t.m, nullptr);
    ASSERT_TRUE(t.place_all({{"t0", 2}}));
    // While t1 is unplaced, the driver still succeeds and inserts dummy channels, but holds the
    // contiguity check back.
    EXPECT_TRUE(t.m->fixup_netlist_for_control_plane_bonding());
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("insert_dummy_channels begin", "FTK"));
    // A cell is still unplaced, so the contiguity check waits.
    EXPECT_FALSE(t.f.capture().has_debug_line_containing("check_contiguity_of_bonded_channels begin", "FTK"));
    ASSERT_TRUE(t.place_all({{"t1", 3}}));
    // The second run, with both placed, reaches the contiguity check.
    EXPECT_TRUE(t.m->fixup_netlist_for_control_plane_bonding());
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("check_contiguity_of_bonded_channels begin", "FTK"));

    // Out-value for the distance to the edge; the call with a null pointer must fail, the call
    // with a real one must not.
    int edge = 0;
    FTK_EXPECT_INTERNAL_ERROR(t.m->find_best_cell_for_10g_tx_pcs_control_plane_bonding(
                                  nullptr, {}, *t.m->cp_bonding_utils().front(), 2, 24),
                              "cell_distance_to_edge != NULL");
    // An empty cell list yields no best cell.
    EXPECT_EQ(t.m->find_best_cell_for_10g_tx_pcs_control_plane_bonding(&edge, {}, *t.m->cp_bonding_utils().front(), 2, 24),
              nullptr);
    FTK_EXPECT_INTERNAL_ERROR(t.m->check_if_master_cgb_placed_in_channel_cluster(nullptr),
                              "channel_cluster_location != NULL");
    // A one-port bundle, shared by both sides, so each call below fails on only one precondition.
    const std::vector<DB_INPUT_PORT_TYPE> ports = {cpfx_ip(4522)};
    const FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx8;
    // A down bundle of size 0 fails the size check before any pointer is read.
    FTK_EXPECT_INTERNAL_ERROR(t.m->rewire_atom_inputs_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_TX_PCS,
                                                                                 cpfx_op(5598), 0, ports.data(),
                                                                                 cpfx_op(5597), 1, ports.data(), &tx8),
                              "dn_iport_bundle_size > 0 && up_iport_bundle_size > 0");
    // A null down bundle with a non-zero size fails the pointer check instead.
    FTK_EXPECT_INTERNAL_ERROR(t.m->rewire_atom_inputs_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_TX_PCS,
                                                                                 cpfx_op(5598), 1, nullptr,
                                                                                 cpfx_op(5597), 1, ports.data(), &tx8),
                              "dn_iport_bundle != NULL && up_iport_bundle != NULL");
}
