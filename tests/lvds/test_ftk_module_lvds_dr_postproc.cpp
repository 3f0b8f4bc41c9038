// The Dralen and Mirtel LVDS modules' netlist edits after placement: a receiver's and a
// transmitter's DPA atoms placed on one block become one atom, and a pseudo-differential
// transmitter's FIFO drives its buffer past the DPA. The cells are placed by hand on the
// part's DPA locations, as the placer would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design.h"
#include "host/cut/cut_atom_io.h"
#include "host/design/design_builder.h"
#include "host/design/design_defaults.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/design/design_lvds.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_lvds_dr_design.h"
#include "tests/support/ftk_test_lvds_module.h"
#include "tests/support/ftk_test_mint_placement.h"

namespace {

// Probe of the Dralen module whose using-declarations make the listed FTK_MODULE_LVDS_DR_MT_IMPL
// members public, so the tests can run each post-placement step on its own and read the DPA
// location list the placement helper uses.
class LPP_DR_PROBE : public FTK_MODULE_LVDS_DR {
public:
    using FTK_MODULE_LVDS_DR_MT_IMPL::are_dpa_atoms_mergeable;
    using FTK_MODULE_LVDS_DR_MT_IMPL::copy_parameter_from_src_to_dst_atom;
    using FTK_MODULE_LVDS_DR_MT_IMPL::fix_lvds_pseudo_diff_buffer_connection;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_dpa_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::merge_atoms_after_placement;
    using FTK_MODULE_LVDS_DR_MT_IMPL::merge_dpa_atoms;
    using FTK_MODULE_LVDS_DR_MT_IMPL::move_dpa_atom_input_ports;
};

// Mirtel counterpart that exposes only the two steps its tests call: the bypass repair and the
// merge of one block's cells.
class LPP_MT_PROBE : public FTK_MODULE_LVDS_MT {
public:
    using FTK_MODULE_LVDS_DR_MT_IMPL::fix_lvds_pseudo_diff_buffer_connection;
    using FTK_MODULE_LVDS_DR_MT_IMPL::merge_dpa_atoms;
};

using LPP_DR_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LPP_DR_PROBE>;
using LPP_MT_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LPP_MT_PROBE>;

// Keys that, per the mergeability test, the two atoms must agree on. After a merge the survivor
// must read true for even keys and false for odd ones, the same parity the mergeability edits use
// to mend a pair.
constexpr int s_lpp_shared_bools[] = {43, 560, 561, 562, 563, 564};
// Keys that the merged receiver must read as true, which the test takes to come from the
// transmitter's parameters.
constexpr int s_lpp_tx_bools[] = {49, 50, 51};
// After a merge, each of these keys must read key + 1000 on the survivor; for example, key 96
// reads 1096.
constexpr int s_lpp_tx_ints[] = {96, 402, 403, 404};

// These casts let the tables above stay plain ints; nothing checks the range, so each key must
// name a real member of the enum.
CGA_BOOL_DATA_ENUM lpp_bool(int key) { return static_cast<CGA_BOOL_DATA_ENUM>(key); }
CGA_INT_DATA_ENUM lpp_int(int key) { return static_cast<CGA_INT_DATA_ENUM>(key); }

// Every receiver in these tests gets its DPA's fast clock and load enable from pll.lvds_out and
// its phase clock from pll.dpa_out. The input-move tests rely on these receive-side drivers
// already being on the receiver's DPA.
FTK_TEST_LVDS_DR_RX lpp_add_rx(DESIGN_BUILDER& b, const std::string& name, const FTK_TEST_LVDS_PLL& pll) {
    const FTK_TEST_LVDS_DR_RX rx = ftk_test_lvds_add_dr_rx(b, name, true);
    ftk_test_lvds_set_dpa_parameters(b, rx.dpa, 1);
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, rx.dpa, DB_IPORT_DPA_RX_FCLK);
    b.connect(pll.lvds_out, DB_OPORT_LOADEN, rx.dpa, DB_IPORT_DPA_RX_LOADEN);
    b.connect(pll.dpa_out, DB_OPORT_PHOUT, rx.dpa, DB_IPORT_DPA_CLKIN);
    return rx;
}

// A merge removes an atom from the current design, and the lookup then yields null. Callers take
// the id before merging, so this check needs no call on the removed node.
bool lpp_alive(unsigned id) {
    return FITCC_ENV::get_env()->get_design()->get_cdb_atom_node(static_cast<int>(id)) != nullptr;
}

// Returns the atom driving the given bit of an input, bit 0 by default. The whole-fit test expects
// null here for an input left open.
CDB_ATOM_NODE* lpp_source(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0) {
    return ftk_test_source_atom(atom, port, index);
}

// The fan-out atoms of an atom's output.
std::vector<CDB_ATOM_NODE*> lpp_loads(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
    // The loads come in fan-out order, which matters where a test compares against an exact
    // vector.
    std::vector<CDB_ATOM_NODE*> loads;
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, 0);
    // If the output term is missing, the loop starts at null and the result is empty rather than a
    // crash.
    for (CDB_ATOM_ITERM* i = oterm ? oterm->get_first_fanout() : nullptr; i != nullptr; i = i->get_next_fanout())
        loads.push_back(i->get_my_node());
    return loads;
}

// The return value of get_enum_data is ignored. If the read does not write the value, -1 comes
// back, which fails any comparison against a real mode.
int lpp_enum(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key) {
    int value = -1;
    cga_current_interface()->get_enum_data(atom, key, &value);
    return value;
}

// Places the cells of the atoms, in this order, on the first DPA location.
void lpp_place_on_one_block(LPP_DR_FIXTURE& f, const std::vector<CDB_ATOM_NODE*>& atoms) {
    // An ASSERT in a void helper ends only this helper; the calling test goes on with whatever was
    // placed before the failure.
    ASSERT_FALSE(f.probe()->m_dpa_locations.empty());
    // Every cell goes onto the same front location, so the vector's order is the order of
    // placement, which the merge test varies.
    FPP_LOCATION* block = f.probe()->m_dpa_locations.front();
    for (CDB_ATOM_NODE* atom : atoms) {
        FPP_CELL* cell = ftk_test_lvds_cell(f.design(), atom);
        ASSERT_NE(cell, nullptr) << atom->get_id();
        int code = 0;
        // place reports its reason through code, which is printed so a refused placement can be
        // told apart from a missing cell.
        ASSERT_TRUE(cell->place(block, &code)) << cell->name() << ": code " << code;
    }
}

}  // namespace

// The receiver survives whichever of the two cells the block lists first; it takes the
// transceiver mode, the transmitter's own parameters, inputs and fan-out.
TEST(FtkModuleLvdsDrPostproc, ReceiverAndTransmitterOnOneBlockBecomeOneAtom) {
    // Running the scenario in both placement orders shows the receiver survives the merge
    // whichever cell reached the block first.
    for (const bool receiver_first : {true, false}) {
        SCOPED_TRACE(receiver_first ? "receiver first" : "receiver second");
        DESIGN_BUILDER b("lpp_merge", DEV_FAMILY_DRALEN);
        const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
        const FTK_TEST_LVDS_DR_RX rx = lpp_add_rx(b, "rx0", pll);
        const FTK_TEST_LVDS_DR_TX tx = ftk_test_lvds_add_dr_tx(b, "tx0", pll, false);
        // b.take() hands the built netlist to the fixture; the builder's atom pointers are then
        // used to inspect that netlist.
        LPP_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
        // Refresh runs before any cell is placed; placement reads the probe's DPA locations
        // afterwards.
        ASSERT_TRUE(f.refresh());
        if (receiver_first) {
            lpp_place_on_one_block(f, {rx.dpa, tx.dpa});
        } else {
            lpp_place_on_one_block(f, {tx.dpa, rx.dpa});
        }
        // The id is saved now because tx.dpa is the atom the merge is expected to remove.
        const unsigned tx_dpa_id = tx.dpa->get_id();
        {
            // The merge runs while the lent atom-mod utility exists; the inner scope ends that
            // loan as soon as the call returns.
            const FTK_TEST_LENT_ATOM_MOD_UTIL lent;
            f.probe()->merge_atoms_after_placement();
        }
        EXPECT_TRUE(f.capture().internal_errors().empty());
        EXPECT_FALSE(lpp_alive(tx_dpa_id));
        ASSERT_TRUE(lpp_alive(rx.dpa->get_id()));
        // The surviving receiver's DPA mode changes from receiver to transceiver.
        EXPECT_EQ(lpp_enum(rx.dpa, CGA_ENUM_SERDES_DPA_MODE), CDB_ATOM_SERDES_DPA_MODE_TRANSCEIVER);
        for (int key : s_lpp_tx_bools) EXPECT_TRUE(cut_cga_get_bool_data(rx.dpa, lpp_bool(key), false)) << key;
        // The default of 0 never equals key + 1000, so a key that was not copied fails.
        for (int key : s_lpp_tx_ints) EXPECT_EQ(cut_cga_get_int_data(rx.dpa, lpp_int(key), 0), key + 1000) << key;
        for (int key : s_lpp_shared_bools)
            EXPECT_EQ(cut_cga_get_bool_data(rx.dpa, lpp_bool(key), key % 2 != 0), key % 2 == 0) << key;
        // Both channels' inputs and the transmitter's buffer.
        EXPECT_EQ(lpp_source(rx.dpa, DB_IPORT_DPA_DATAIN), rx.ibuf);
        // The transmitter's serializer data, once on tx.dpa, now enters the survivor.
        EXPECT_EQ(lpp_source(rx.dpa, DB_IPORT_DPA_ULVDSOUT), tx.ser);
        EXPECT_EQ(lpp_source(rx.dpa, DB_IPORT_DPA_RX_FCLK), pll.lvds_out);
        EXPECT_EQ(lpp_source(rx.dpa, DB_IPORT_DPA_TX_FCLK), pll.lvds_out);
        EXPECT_EQ(lpp_source(rx.dpa, DB_IPORT_DPA_TX_LOADEN), pll.lvds_out);
        // The transmitter buffer's input moved from the removed DPA to the survivor.
        EXPECT_EQ(lpp_source(tx.buffer, DB_IPORT_BUFFER_IN), rx.dpa);
        // The receiver's own fan-out is kept through the merge.
        EXPECT_EQ(lpp_source(rx.bslip, DB_IPORT_DINFIFORX), rx.dpa);
    }
}

// No pair, no merge; with merging off the stage leaves a shared block's two atoms.
TEST(FtkModuleLvdsDrPostproc, NothingToMergeWithoutAPairOrWithMergingOff) {
    // placed selects how many of {rx.dpa, tx.dpa}, in that order, go on the block.
    const struct {
        const char* what;
        int placed;
        bool merging;
    } cases[] = {
        {"no cell on the block", 0, true},
        {"one cell on the block", 1, true},
        {"merging off", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DESIGN_BUILDER b("lpp_none", DEV_FAMILY_DRALEN);
        const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
        const FTK_TEST_LVDS_DR_RX rx = lpp_add_rx(b, "rx0", pll);
        const FTK_TEST_LVDS_DR_TX tx = ftk_test_lvds_add_dr_tx(b, "tx0", pll, false);
        // The fourth argument carries settings; here it switches the merging stage on or off per
        // case.
        LPP_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {{"ftk_module_lvds_enable_merging", c.merging}}, b.take());
        ASSERT_TRUE(f.refresh());
        const std::vector<CDB_ATOM_NODE*> order = {rx.dpa, tx.dpa};
        // Slicing gives no cells for 0 and only the receiver for 1; both DPAs are placed only in
        // the merging-off case.
        lpp_place_on_one_block(f, std::vector<CDB_ATOM_NODE*>(order.begin(), order.begin() + c.placed));
        {
            const FTK_TEST_LENT_ATOM_MOD_UTIL lent;
            // The whole post-placement stage reports success even when it has nothing to merge.
            EXPECT_TRUE(f.probe()->post_process_legal_placement());
        }
        EXPECT_TRUE(f.capture().internal_errors().empty());
        // The transmitter atom survives in all three cases, with neither mode changed and its
        // buffer still driven by it.
        ASSERT_TRUE(lpp_alive(tx.dpa->get_id()));
        EXPECT_EQ(lpp_enum(rx.dpa, CGA_ENUM_SERDES_DPA_MODE), CDB_ATOM_SERDES_DPA_MODE_RECEIVER);
        EXPECT_EQ(lpp_enum(tx.dpa, CGA_ENUM_SERDES_DPA_MODE), CDB_ATOM_SERDES_DPA_MODE_TRANSMITTER);
        EXPECT_EQ(lpp_source(tx.buffer, DB_IPORT_BUFFER_IN), tx.dpa);
    }
}

// The test: modes 0 and 1, one test-select mode, the six shared bools, and no input
// bit driven on both.
TEST(FtkModuleLvdsDrPostproc, MergeableOnlyWhenBothAtomsAgree) {
    DESIGN_BUILDER b("lpp_test", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    const FTK_TEST_LVDS_DR_RX rx = lpp_add_rx(b, "rx0", pll);
    const FTK_TEST_LVDS_DR_TX tx = ftk_test_lvds_add_dr_tx(b, "tx0", pll, false);
    LPP_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    LPP_DR_PROBE* probe = f.probe();
    const CGA_INTERFACE* cga = cga_current_interface();
    // Argument order matters: the transmitter comes first as the source and the receiver second.
    // Swapping them gives false with the same two atoms.
    EXPECT_TRUE(probe->are_dpa_atoms_mergeable(tx.dpa, rx.dpa));
    EXPECT_FALSE(probe->are_dpa_atoms_mergeable(rx.dpa, tx.dpa));

    // A value of the transmitter's that spoils the pair, and the one that mends it.
    const struct {
        const char* what;
        bool is_enum;
        int key;
        int spoil;
        int mend;
    } edits[] = {
        {"test-select modes differ", true, CGA_ENUM_DPA_TEST_SELECT_MODE, 2, 1},
        {"both receivers", true, CGA_ENUM_SERDES_DPA_MODE, 1, 0},
        {"bool 43 differs", false, 43, 1, 0},
        {"bool 560 differs", false, 560, 0, 1},
        {"bool 564 differs", false, 564, 0, 1},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        // Enum keys go through set_enum_data and bool keys through set_bool_data, where any
        // non-zero value means true.
        const auto set = [&](int value) {
            if (e.is_enum) {
                cga->set_enum_data(tx.dpa, static_cast<CGA_ENUM_DATA_ENUM>(e.key), value);
            } else {
                cga->set_bool_data(tx.dpa, lpp_bool(e.key), value != 0);
            }
        };
        set(e.spoil);
        EXPECT_FALSE(probe->are_dpa_atoms_mergeable(tx.dpa, rx.dpa));
        set(e.mend);
        EXPECT_TRUE(probe->are_dpa_atoms_mergeable(tx.dpa, rx.dpa));
    }

    // One input bit driven on both; moving the inputs would refuse it.
    {
        const FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        // lpp_add_rx already drives bit 0 of the receiver's fast-clock input. Driving the same bit
        // on the transmitter makes one input bit connected on both atoms.
        ASSERT_TRUE(lent.get()->connect_oterm_to_iterm(pll.lvds_out, DB_OPORT_LVDSCLK, 0, tx.dpa,
                                                       DB_IPORT_DPA_RX_FCLK, 0));
        EXPECT_FALSE(probe->are_dpa_atoms_mergeable(tx.dpa, rx.dpa));
        // Moving the inputs checks that each destination bit is still unconnected, so the
        // overlapping bit raises this internal error.
        FTK_EXPECT_INTERNAL_ERROR(probe->move_dpa_atom_input_ports(tx.dpa, rx.dpa), "!::cdb_is_connected(dst_iterm)");
    }
    // An unreadable shared bool is reported.
    bool value = false;
    // This confirms the receiver's shared bool is readable, so the error below can come only from
    // the cleared transmitter.
    ASSERT_TRUE(cga->get_bool_data(rx.dpa, lpp_bool(562), &value));
    // Clearing every parameter also removes the transmitter's DPA mode. The first read in the
    // check, the source's mode, then fails and is reported.
    cga->clear_all_data(tx.dpa);
    FTK_EXPECT_INTERNAL_ERROR(probe->are_dpa_atoms_mergeable(tx.dpa, rx.dpa),
                              "cga_iface->get_enum_data(src_atom, CGA_ENUM_SERDES_DPA_MODE, &autil_dpa_mode)");
}

// Inputs driven on one atom only reach the other, in both directions; nothing is
// disconnected.
TEST(FtkModuleLvdsDrPostproc, InputsOfEitherAtomReachTheOther) {
    DESIGN_BUILDER b("lpp_inputs", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    const FTK_TEST_LVDS_DR_RX rx = lpp_add_rx(b, "rx0", pll);
    const FTK_TEST_LVDS_DR_TX tx = ftk_test_lvds_add_dr_tx(b, "tx0", pll, false);
    LPP_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    {
        const FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        // The transmitter is the source and the receiver the destination. Afterwards the loop
        // expects all six inputs on both atoms, which shows inputs are copied rather than moved.
        f.probe()->move_dpa_atom_input_ports(tx.dpa, rx.dpa);
    }
    for (CDB_ATOM_NODE* atom : {tx.dpa, rx.dpa}) {
        SCOPED_TRACE(atom == tx.dpa ? "source" : "destination");
        EXPECT_EQ(lpp_source(atom, DB_IPORT_DPA_DATAIN), rx.ibuf);
        // Bit 0 is named explicitly for the phase clock, the only multi-bit input checked here.
        EXPECT_EQ(lpp_source(atom, DB_IPORT_DPA_CLKIN, 0), pll.dpa_out);
        EXPECT_EQ(lpp_source(atom, DB_IPORT_DPA_RX_FCLK), pll.lvds_out);
        EXPECT_EQ(lpp_source(atom, DB_IPORT_DPA_ULVDSOUT), tx.ser);
        EXPECT_EQ(lpp_source(atom, DB_IPORT_DPA_TX_FCLK), pll.lvds_out);
        EXPECT_EQ(lpp_source(atom, DB_IPORT_DPA_TX_LOADEN), pll.lvds_out);
    }
    // The outputs stay where they were until the host merge.
    EXPECT_EQ(lpp_source(tx.buffer, DB_IPORT_BUFFER_IN), tx.dpa);
}

// The full copy passes over refusals the host may make on the optional keys; the listed
// copy reports an unreadable key.
TEST(FtkModuleLvdsDrPostproc, ParameterCopies) {
    DESIGN_BUILDER b("lpp_copy", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    const FTK_TEST_LVDS_DR_RX rx = lpp_add_rx(b, "rx0", pll);
    const FTK_TEST_LVDS_DR_TX tx = ftk_test_lvds_add_dr_tx(b, "tx0", pll, false);
    // These two values are set here on the receiver, so finding them on the transmitter shows the
    // copy reached them.
    b.set_bool(rx.dpa, lpp_bool(150), true);
    b.set_int(rx.dpa, lpp_int(7), 77);
    LPP_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    // With no key list, every parameter of the source (rx) is copied onto the destination (tx).
    f.probe()->copy_parameter_from_src_to_dst_atom(rx.dpa, tx.dpa);
    EXPECT_TRUE(cut_cga_get_bool_data(tx.dpa, lpp_bool(150), false));
    EXPECT_EQ(cut_cga_get_int_data(tx.dpa, lpp_int(7), 0), 77);
    // The DPA mode is copied too, so after a full copy the transmitter reads receiver mode.
    EXPECT_EQ(lpp_enum(tx.dpa, CGA_ENUM_SERDES_DPA_MODE), CDB_ATOM_SERDES_DPA_MODE_RECEIVER);
    // The copy overwrites the destination's own values: key 49 now reads false, against a default
    // of true that an unreadable key would return.
    EXPECT_FALSE(cut_cga_get_bool_data(tx.dpa, lpp_bool(49), true));

    // Key 405 is outside s_lpp_tx_ints. The listed copy reports the failed read of a listed key
    // instead of passing over it the way the full copy does.
    std::vector<CGA_INT_DATA_ENUM> keys = {lpp_int(96), lpp_int(405)};
    FTK_EXPECT_INTERNAL_ERROR(f.probe()->copy_parameter_from_src_to_dst_atom(tx.dpa, rx.dpa, keys),
                              "cga_iface->get_int_data(src_atom, cga_enum, &src_data)");
}

// Two receivers on one block: the Dralen module reports the pair to the user and keeps
// both atoms, the Mirtel module leaves it.
TEST(FtkModuleLvdsDrPostproc, TwoReceiversOnOneBlock) {
    DESIGN_BUILDER b("lpp_two_rx", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    const FTK_TEST_LVDS_DR_RX rx0 = lpp_add_rx(b, "rx0", pll);
    const FTK_TEST_LVDS_DR_RX rx1 = lpp_add_rx(b, "rx1", pll);
    LPP_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    lpp_place_on_one_block(f, {rx0.dpa, rx1.dpa});
    // The cells and block name are read before the merge attempt; the Mirtel call reuses these
    // cells and the message check needs the name.
    const std::vector<FPP_CELL*> cells = f.probe()->m_dpa_locations.front()->get_cells();
    const std::string block = f.probe()->m_dpa_locations.front()->name();
    {
        const FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        // For two receivers, the Dralen merge returns false rather than keeping them silently.
        EXPECT_FALSE(f.probe()->merge_atoms_after_placement());
    }
    // Exactly one user message 180005 is posted, naming both atoms and the block.
    const std::vector<MSG_RECORD> errors = f.capture().records_with_number(180005);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().text, "Can't place SERDES DPA rx0~dpa and SERDES DPA rx1~dpa into one DPA block " + block +
                                       " because they cannot share it: the block serves one receiver (DPA mode 1) "
                                       "and one transmitter (DPA mode 0) with the same test-select mode and shared "
                                       "DPA settings");
    EXPECT_EQ(errors.front().atom_names, (std::vector<std::string>{"rx0~dpa", "rx1~dpa"}));

    // The Mirtel module, handed the same cells.
    LPP_MT_PROBE* mt = new LPP_MT_PROBE();
    // The Mirtel module is registered with the FPP environment before its merge is called on the
    // same cells.
    FITCC_ENV::get_env()->get_fpp_env()->add_module(mt);
    {
        const FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        // Mirtel returns true for the same pair, and the count check below shows it adds no second
        // 180005 message.
        EXPECT_TRUE(mt->merge_dpa_atoms(cells));
    }
    EXPECT_EQ(f.capture().count_with_number(180005), 1u);
    EXPECT_TRUE(f.capture().internal_errors().empty());
    // Both receivers survive and keep receiver mode after both modules have run.
    EXPECT_TRUE(lpp_alive(rx0.dpa->get_id()));
    EXPECT_TRUE(lpp_alive(rx1.dpa->get_id()));
    EXPECT_EQ(lpp_enum(rx1.dpa, CGA_ENUM_SERDES_DPA_MODE), CDB_ATOM_SERDES_DPA_MODE_RECEIVER);
    EXPECT_EQ(lpp_enum(rx0.dpa, CGA_ENUM_SERDES_DPA_MODE), CDB_ATOM_SERDES_DPA_MODE_RECEIVER);
}

// Only a DPA driving a pseudo-differential buffer is taken out of the data path; the
// DPA atom stays.
TEST(FtkModuleLvdsDrPostproc, PseudoDifferentialTransmitterBypassesItsDpa) {
    DESIGN_BUILDER b("lpp_pseudo", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    // The last argument selects a pseudo-differential output, so this transmitter's DPA drives a
    // pseudo-differential buffer.
    const FTK_TEST_LVDS_DR_TX pseudo = ftk_test_lvds_add_dr_tx(b, "txp", pll, true);
    const FTK_TEST_LVDS_DR_TX true_diff = ftk_test_lvds_add_dr_tx(b, "txt", pll, false);
    // A DPA whose output drives nothing.
    CDB_ATOM_NODE* idle_ser = ftk_test_lvds_add_fifo(b, "txi~ser", 4);
    CDB_ATOM_NODE* idle_dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "txi~dpa");
    // idle_dpa receives serializer data but its output drives nothing, so the repair has no buffer
    // to reconnect.
    b.connect(idle_ser, DB_OPORT_TXOUT, idle_dpa, DB_IPORT_DPA_ULVDSOUT);
    // The repair walks the netlist only; the design stage would refuse the idle DPA.
    LPP_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    {
        const FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        f.probe()->fix_lvds_pseudo_diff_buffer_connection();
    }
    EXPECT_TRUE(f.capture().internal_errors().empty());
    EXPECT_TRUE(lpp_alive(pseudo.dpa->get_id()));
    const CDB_ATOM_ITERM* data_in = pseudo.dpa->get_input_term_by_type(DB_IPORT_DPA_ULVDSOUT, 0);
    // After the bypass, the DPA's data input is either absent or not connected.
    EXPECT_FALSE(data_in != nullptr && data_in->is_marked_connected());
    // The serializer now drives the pseudo-differential buffer directly.
    EXPECT_EQ(lpp_source(pseudo.buffer, DB_IPORT_IBUF_IN), pseudo.ser);
    EXPECT_TRUE(lpp_loads(pseudo.dpa, DB_OPORT_DPA_TXOUT).empty());
    // The serializer's only load is the buffer, so the DPA lost both its data input and its output
    // load.
    EXPECT_EQ(lpp_loads(pseudo.ser, DB_OPORT_TXOUT), std::vector<CDB_ATOM_NODE*>{pseudo.buffer});
    // The DPA's clock inputs are kept, so only the data path changes.
    EXPECT_EQ(lpp_source(pseudo.dpa, DB_IPORT_DPA_TX_FCLK), pll.lvds_out);

    // The true-differential DPA and the idle DPA keep their data connections.
    EXPECT_EQ(lpp_source(true_diff.dpa, DB_IPORT_DPA_ULVDSOUT), true_diff.ser);
    EXPECT_EQ(lpp_source(true_diff.buffer, DB_IPORT_BUFFER_IN), true_diff.dpa);
    EXPECT_EQ(lpp_source(idle_dpa, DB_IPORT_DPA_ULVDSOUT), idle_ser);
}

// A DPA whose data input is tied to a constant cannot be bypassed.
TEST(FtkModuleLvdsDrPostproc, TiedDataInputOfAPseudoDifferentialDpaIsReported) {
    DESIGN_BUILDER b("lpp_tied", DEV_FAMILY_MIRTEL);
    CDB_ATOM_NODE* dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "txp~dpa");
    CDB_ATOM_NODE* splitter = ftk_test_lvds_add_output(b, "txp", true);
    b.connect(dpa, DB_OPORT_DPA_TXOUT, splitter, DB_IPORT_IBUF_IN);
    // The DPA drives a pseudo-differential splitter, as in the bypass case, but its data input is
    // tied to ground, so there is no serializer to reconnect.
    b.tie_to_gnd(dpa, DB_IPORT_DPA_ULVDSOUT);
    LPP_MT_FIXTURE f(DEV_FAMILY_MIRTEL, "MRT15A", {}, {}, b.take());
    // The lent utility stays alive for the rest of the test, covering the repair call.
    const FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    // The repair needs a real driver on the data input and raises this internal error when it
    // finds a constant.
    FTK_EXPECT_INTERNAL_ERROR(f.probe()->fix_lvds_pseudo_diff_buffer_connection(),
                              "::cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
}

namespace {

// Looks up a fitted atom by name. The merged case relies on this giving null for the removed
// tx2~dpa.
const CDB_ATOM_NODE* lpp_fitted(const FTK_TEST_COMPILE& compile, const char* name) {
    const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name));
}

// The block a fitted atom sits on and the element of that block's parent block.
struct LPP_PLACED {
    // The fields start out illegal or invalid, so an unfound or unplaced atom returns these
    // defaults.
    DEV_GLOBAL_ID block = DEV_ILLEGAL_GLOBAL_ID;
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    DEV_GLOBAL_ID parent = DEV_ILLEGAL_GLOBAL_ID;
    DEV_ELEMENT_ENUM parent_element = DEV_ELEMENT_INVALID;
};

LPP_PLACED lpp_placed(const FTK_TEST_COMPILE& compile, const char* name) {
    LPP_PLACED placed;
    const CDB_ATOM_NODE* atom = lpp_fitted(compile, name);
    // A location index of -1 means unplaced; callers catch that through the illegal block id.
    if (atom == nullptr || atom->get_location_index() == -1) return placed;
    const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
    // The atom's location index serves as the device's global block id.
    placed.block = static_cast<DEV_GLOBAL_ID>(atom->get_location_index());
    placed.element = die->get_element_desc(placed.block)->get_element_enum();
    placed.parent = die->get_place_info()->get_hierarchy_info()->get_parent(placed.block);
    // A block with no parent leaves parent_element invalid.
    if (placed.parent != DEV_ILLEGAL_GLOBAL_ID)
        placed.parent_element = die->get_element_desc(placed.parent)->get_element_enum();
    return placed;
}

}  // namespace

// The LVDS part's embedded design: the second transmitter's DPA shares the receiver's
// block through the loopback and is merged into it, unless merging is off; the
// pseudo-differential transmitter's DPA is taken out of its data path either way; the
// receiver's pin without a standard becomes LVDS.
TEST(FtkModuleLvdsDrPostprocWholeFit, EmbeddedDesignMergesTheSharedBlock) {
    for (const bool merging : {true, false}) {
        SCOPED_TRACE(merging ? "merging" : "merging off");
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design_create_lvds(DEV_FAMILY_DRALEN),
                                 catalogue_build_device(*catalogue_find_part_by_name("DRL8L")));
        // Turning the setting off lets the same fit show both outcomes for the block the second
        // transmitter shares.
        if (!merging) compile.set_off("ftk_module_lvds_enable_merging");
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        // The fit must leave no library objects behind.
        EXPECT_EQ(compile.library_objects_left(), 0u);

        const CDB_ATOM_NODE* rx_dpa = lpp_fitted(compile, "lvds:u_lvds|rx~dpa");
        const CDB_ATOM_NODE* tx2_dpa = lpp_fitted(compile, "lvds:u_lvds|tx2~dpa");
        const CDB_ATOM_NODE* tx2_ser = lpp_fitted(compile, "lvds:u_lvds|tx2~ser");
        const CDB_ATOM_NODE* tx2_obuf = lpp_fitted(compile, "tx2_out~output");
        ASSERT_NE(rx_dpa, nullptr);
        ASSERT_NE(tx2_obuf, nullptr);
        EXPECT_NE(rx_dpa->get_location_index(), -1);
        if (merging) {
            EXPECT_EQ(tx2_dpa, nullptr);
            EXPECT_EQ(lpp_enum(rx_dpa, CGA_ENUM_SERDES_DPA_MODE), CDB_ATOM_SERDES_DPA_MODE_TRANSCEIVER);
            // The survivor carries the embedded design's value 4 for key 96, which it received
            // from tx2.
            EXPECT_EQ(cut_cga_get_int_data(rx_dpa, lpp_int(96), 0), 4);
            EXPECT_EQ(lpp_source(tx2_obuf, DB_IPORT_BUFFER_IN), rx_dpa);
            EXPECT_EQ(lpp_source(rx_dpa, DB_IPORT_DPA_ULVDSOUT), tx2_ser);
            // The serializer's write clock also moved to the survivor, not only the buffer and the
            // data input.
            EXPECT_EQ(lpp_source(tx2_ser, DB_IPORT_FIFO_WRITECLK), rx_dpa);
        } else {
            ASSERT_NE(tx2_dpa, nullptr);
            // Without merging, the two DPAs still share one block, which is what the merge would
            // have acted on.
            EXPECT_EQ(tx2_dpa->get_location_index(), rx_dpa->get_location_index());
            EXPECT_EQ(lpp_enum(rx_dpa, CGA_ENUM_SERDES_DPA_MODE), CDB_ATOM_SERDES_DPA_MODE_RECEIVER);
            EXPECT_EQ(lpp_source(tx2_obuf, DB_IPORT_BUFFER_IN), tx2_dpa);
        }
        // The first transmitter's DPA drives a true output buffer and keeps its FIFO.
        const CDB_ATOM_NODE* tx_dpa = lpp_fitted(compile, "lvds:u_lvds|tx~dpa");
        ASSERT_NE(tx_dpa, nullptr);
        EXPECT_EQ(lpp_source(tx_dpa, DB_IPORT_DPA_ULVDSOUT), lpp_fitted(compile, "lvds:u_lvds|tx~ser"));

        // The pseudo-differential transmitter's DPA, placed, leaves the data path whatever
        // the merge setting: its FIFO drives the buffer, the DPA's data input is open and
        // its output drives nothing.
        const CDB_ATOM_NODE* ptx_dpa = lpp_fitted(compile, "lvds:u_lvds|ptx~dpa");
        const CDB_ATOM_NODE* ptx_ser = lpp_fitted(compile, "lvds:u_lvds|ptx~ser");
        const CDB_ATOM_NODE* splitter = lpp_fitted(compile, "ptx_out~splitter");
        ASSERT_NE(ptx_dpa, nullptr);
        ASSERT_NE(ptx_ser, nullptr);
        ASSERT_NE(splitter, nullptr);
        // The bypassed DPA and its FIFO both stay placed; only their connections change.
        EXPECT_NE(ptx_dpa->get_location_index(), -1);
        EXPECT_NE(ptx_ser->get_location_index(), -1);
        EXPECT_EQ(lpp_source(splitter, DB_IPORT_IBUF_IN), ptx_ser);
        EXPECT_EQ(lpp_source(ptx_dpa, DB_IPORT_DPA_ULVDSOUT), nullptr);
        EXPECT_TRUE(lpp_loads(ptx_dpa, DB_OPORT_DPA_TXOUT).empty());
        // The FIFO keeps its write clock from the bypassed DPA.
        EXPECT_EQ(lpp_source(ptx_ser, DB_IPORT_FIFO_WRITECLK), ptx_dpa);

        // Only the unassigned receiver pin is promoted; the PLL's compensation warning is the
        // design's own and not this step's.
        std::vector<std::string> warnings;
        for (const MSG_RECORD& record : compile.capture().records()) {
            // Warning 177007 is left out as the PLL's own warning, so only the pin promotion
            // should remain.
            if (record.type == MSG_POST_TYPE_WARNING && record.number != 177007)
                warnings.push_back(std::to_string(record.number) + " " + record.text);
        }
        EXPECT_EQ(warnings, std::vector<std::string>{"184027 Pin rx_in(n) must use differential I/O standard -- the "
                                                     "Fitter will automatically assign LVDS differential I/O "
                                                     "standard to pin"});
        EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(lpp_fitted(compile, "rx_in(n)")), DEV_IO_STANDARD_LVDS);
        // Pins that have a standard keep it; only rx_in(n) becomes LVDS.
        EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(lpp_fitted(compile, "refclk")), DEV_IO_STANDARD_SSTL_15);
        EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(lpp_fitted(compile, "ptx_out(n)")),
                  DEV_IO_STANDARD_DIFF_SSTL_15);
    }
}

// MRT15A's default design with its LVDS channels: the module places every FIFO and the PLL
// LVDS output; the receiver's BSLIP FIFO and the serializer sit on the FIFO of an input
// path, which the bank's clock tree reaches, the DESER FIFO on the negative pad's own FIFO;
// the serializer drives the pseudo-differential pair; only the receiver's pin without a
// standard is promoted.
TEST(FtkModuleLvdsDrPostprocWholeFit, MirtelDefaultDesignPlacesItsChannels) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_MIRTEL, design_create_default(DEV_FAMILY_MIRTEL),
                             catalogue_build_device(*catalogue_find_part_by_name("MRT15A")));
    ASSERT_TRUE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);

    // Each case gives the element an atom must sit on and, where it is not invalid, the element of
    // that block's parent.
    const struct {
        const char* atom;
        DEV_ELEMENT_ENUM element;
        DEV_ELEMENT_ENUM parent;
    } cases[] = {
        {"lvds:u_lvds|pll~lvds", DEV_ELEMENT_PLL_LVDS_OUTPUT, DEV_ELEMENT_INVALID},
        {"lvds:u_lvds|rx~bslip", DEV_ELEMENT_IR_FIFO_USERDES, DEV_ELEMENT_IO_INPUT_PATH},
        {"lvds:u_lvds|rx~deser", DEV_ELEMENT_IR_FIFO_USERDES, DEV_ELEMENT_IO},
        {"lvds:u_lvds|tx~ser", DEV_ELEMENT_IR_FIFO_USERDES, DEV_ELEMENT_IO_INPUT_PATH},
        {"tx_out~splitter", DEV_ELEMENT_PSEUDO_DIFF_OUT, DEV_ELEMENT_IO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atom);
        const LPP_PLACED placed = lpp_placed(compile, c.atom);
        ASSERT_NE(placed.block, DEV_ILLEGAL_GLOBAL_ID);
        EXPECT_EQ(placed.element, c.element);
        // The PLL LVDS output's parent is not checked.
        if (c.parent != DEV_ELEMENT_INVALID) {
            EXPECT_EQ(placed.parent_element, c.parent);
        }
    }
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy =
        compile.device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_hierarchy_info();
    // The input path holding rx~bslip has as its parent the same block that rx_in's pad sits
    // under.
    EXPECT_EQ(hierarchy->get_parent(lpp_placed(compile, "lvds:u_lvds|rx~bslip").parent),
              lpp_placed(compile, "rx_in").parent);
    // rx~deser shares its parent I/O block with the negative pad rx_in(n).
    EXPECT_EQ(lpp_placed(compile, "lvds:u_lvds|rx~deser").parent, lpp_placed(compile, "rx_in(n)").parent);
    EXPECT_EQ(lpp_source(lpp_fitted(compile, "tx_out~splitter"), DB_IPORT_IBUF_IN),
              lpp_fitted(compile, "lvds:u_lvds|tx~ser"));

    std::vector<std::string> promoted;
    for (const MSG_RECORD& record : compile.capture().records())
        if (record.number == 184027) promoted.push_back(record.text);
    EXPECT_EQ(promoted, std::vector<std::string>{"Pin rx_in(n) must use differential I/O standard -- the Fitter will "
                                                 "automatically assign LVDS differential I/O standard to pin"});
    EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(lpp_fitted(compile, "rx_in(n)")), DEV_IO_STANDARD_LVDS);
    // rx_in reads LVDS without being reported as promoted.
    EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(lpp_fitted(compile, "rx_in")), DEV_IO_STANDARD_LVDS);
    EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(lpp_fitted(compile, "tx_out(n)")),
              DEV_IO_STANDARD_DIFF_SSTL_15);
    EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(lpp_fitted(compile, "clk")), DEV_IO_STANDARD_SSTL_15);
}
