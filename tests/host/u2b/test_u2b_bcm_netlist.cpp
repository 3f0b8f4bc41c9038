// Translation of configuration records and the BCM netlist built from them; the
// block-RAM record; the routing of the placed design; RAM flags on atoms.
#include <gtest/gtest.h>

#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_ram_flags.h"
#include "host/cdb/cdb_re_node.h"
#include "host/cfg/cfg.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_ram_util.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/msg/msg.h"
#include "host/u2b/u2b_bcm_netlist.h"
#include "host/u2b/u2b_config_dr_m10k.h"
#include "host/u2b/u2b_config_tk_lab.h"

namespace {

class U2bBcmNetlistTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trace is cleared so that the comparison of the trace text sees only this test's
        // calls.
        fitcc_trace_clear();
        chip.set_u2b_config_db(&db);
    }
    void TearDown() override {
        // TearDown undoes the failure injection even when an ASSERT stops a test before it does so
        // itself.
        cfg_unset("host_fail_ops");
        chip.set_u2b_config_db(nullptr);
    }

    DESIGN_BUILDER builder{"bcm", DEV_FAMILY_TORVIK};
    CDB_ATOM_NODE* lut = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    CDB_ATOM_NODE* reg = builder.add_atom(CDB_ATOM_BASIC_FF, "reg");
    CDB_ATOM_NODE* mac = builder.add_atom(CDB_ATOM_BASIC_MAC, "mac");
    CDB_ATOM_NODE* lutram = builder.add_atom(CDB_ATOM_BASIC_LUTRAM, "lutram");
    CDB_ATOM_NODE* ram = builder.add_atom(CDB_ATOM_BASIC_RAM, "ram");
    CDB_ATOM_NODE* ram2 = builder.add_atom(CDB_ATOM_BASIC_RAM, "ram2");
    U2B_CONFIG_DB db;
    CDB_CHIP_DB_ENTRY chip{DEV_PART_GENERIC};
};

}  // namespace

TEST_F(U2bBcmNetlistTest, IndexesTheAtomsOfEveryRecordThatTranslates) {
    // The atom holds 1 here, and the LAB record overrides it with 3.
    builder.set_enum(lut, CGA_ENUM_TDC_PULSE_WIDTH, 1);
    lut->set_location_index(7);
    U2B_CONFIG_TK_LAB* lab = new U2B_CONFIG_TK_LAB;
    lab->add_override_attribute(CGA_ENUM_TDC_PULSE_WIDTH, 3);
    // The database takes the record; both atoms map to this one record.
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{lut, reg}, lab));
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{mac}, new U2B_CONFIG_SIMPLE));
    // A plain LUT-RAM record is left out of the draft netlist but included in the final one.
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{lutram}, new U2B_CONFIG(U2B_CONFIG_TYPE_LUTRAM)));
    // Neither translates: a LAB record does not configure RAMs, and a block-RAM record
    // whose inputs were never resolved cannot be configured.
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{ram}, new U2B_CONFIG_TK_LAB));
    U2B_CONFIG_DR_M10K* m10k = new U2B_CONFIG_DR_M10K;
    ASSERT_TRUE(m10k->add_atom_to_config(ram2, 0));
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{ram2}, m10k));

    // false builds the draft netlist and true builds the final one, and each is stored on the
    // chip.
    ASSERT_TRUE(U2B_DB_UTIL(&chip, false).generate_bcm_netlist());
    const U2B_BCM_NETLIST* draft = chip.get_bcm_netlist();
    ASSERT_NE(draft, nullptr);
    // Two entries: the LAB for lut and reg, and the simple record for mac.
    EXPECT_EQ(draft->get_bcm_info().size(), 2u);
    // get_index gives the entry holding the atom; atoms of one record share an entry, and -1 means
    // the atom is in none.
    EXPECT_EQ(draft->get_index(lut->get_id()), 0);
    EXPECT_EQ(draft->get_index(reg->get_id()), 0);
    EXPECT_EQ(draft->get_index(mac->get_id()), 1);
    EXPECT_EQ(draft->get_index(lutram->get_id()), -1);
    EXPECT_EQ(draft->get_index(ram->get_id()), -1);
    EXPECT_EQ(draft->get_index(ram2->get_id()), -1);
    // The LAB's value replaces the atom's; the node sits where the atom was placed.
    const CDB_ATOM_NODE* lut_node = draft->get_bcm_info()[0]->bcm_nodes[0];
    int pulse_width = -1;
    EXPECT_TRUE(cga_current_interface()->get_enum_data(lut_node, CGA_ENUM_TDC_PULSE_WIDTH, &pulse_width));
    EXPECT_EQ(pulse_width, 3);
    EXPECT_EQ(lut_node->get_location_index(), 7);
    EXPECT_EQ(lut_node->get_wysiwyg_type(), lut->get_wysiwyg_type());

    // The final netlist replaces the draft and holds the LUT-RAM records too.
    ASSERT_TRUE(U2B_DB_UTIL(&chip, true).generate_bcm_netlist());
    EXPECT_NE(chip.get_bcm_netlist()->get_index(lutram->get_id()), -1);
    // Each build appends one trace line naming its mode, in call order.
    EXPECT_EQ(fitcc_trace_format(), "u2b_generate_bcm_netlist(draft)\nu2b_generate_bcm_netlist(final)\n");
}

TEST_F(U2bBcmNetlistTest, FailsCleanly) {
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{mac}, new U2B_CONFIG_SIMPLE));
    // Naming the operation in host_fail_ops makes it fail, and no netlist is left on the chip.
    cfg_set_value("host_fail_ops", "u2b_generate_bcm_netlist");
    EXPECT_FALSE(U2B_DB_UTIL(&chip, false).generate_bcm_netlist());
    EXPECT_EQ(chip.get_bcm_netlist(), nullptr);
    cfg_unset("host_fail_ops");
    chip.set_u2b_config_db(nullptr);
    // Without a config database, or without a chip, generation returns false.
    EXPECT_FALSE(U2B_DB_UTIL(&chip, false).generate_bcm_netlist());
    EXPECT_FALSE(U2B_DB_UTIL(nullptr, false).generate_bcm_netlist());
    EXPECT_EQ(chip.get_bcm_netlist(), nullptr);
}

TEST_F(U2bBcmNetlistTest, BlockRamRecordKeepsItsAtomsInSliceOrder) {
    U2B_CONFIG_DR_M10K* record = new U2B_CONFIG_DR_M10K;
    // Atoms can be added in any slice order; the list comes back sorted by slice.
    EXPECT_TRUE(record->add_atom_to_config(ram2, 1));
    EXPECT_TRUE(record->add_atom_to_config(ram, 0));
    // Refused: a slice already taken, a non-RAM atom, and slice 2.
    EXPECT_FALSE(record->add_atom_to_config(ram, 0));
    EXPECT_FALSE(record->add_atom_to_config(lut, 0));
    EXPECT_FALSE(record->add_atom_to_config(ram, 2));
    EXPECT_EQ(record->get_atom_list(), (U2B_ATOM_LIST{ram, ram2}));
    // No input port has been resolved yet for slice 0.
    EXPECT_EQ(record->get_slice_port_info(0)->get_input_port(DB_IPORT_CLK0),
              U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_INVALID);
    // An empty atom list is accepted because the record already carries its atoms.
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{}, record));

    builder.design()->get_netlist()->delete_node(ram);
    // Synching empties the slice of the deleted atom and keeps the other slice where it was.
    db.synch_database_to_atom_netlist(builder.design()->get_netlist());
    EXPECT_EQ(record->get_slice_atom(0), nullptr);
    EXPECT_EQ(record->get_slice_atom(1), ram2);
    EXPECT_EQ(record->get_atom_list(), U2B_ATOM_LIST{ram2});
}

TEST_F(U2bBcmNetlistTest, RoutingOfAtomInputs) {
    CDB_ATOM_NETLIST* netlist = builder.design()->get_netlist();
    const CDB_ATOM_ITERM* clock = builder.connect(lut, DB_OPORT_COMBOUT, ram, DB_IPORT_CLK0);
    const CDB_ATOM_ITERM* other = builder.connect(lut, DB_OPORT_COMBOUT, ram2, DB_IPORT_CLK0);
    {
        // The routing netlist is attached to the atom netlist for its lifetime: a second one
        // raises an internal error, and once it is destroyed the atom terms have no equivalent.
        CDB_RE_NETLIST routing(netlist);
        CDB_RE_NODE* far = routing.add_node(CDB_RE_ROWCLKSEL, 5);
        CDB_RE_NODE* near = routing.add_node(CDB_RE_M10K_INPUT, DEV_ILLEGAL_GLOBAL_ID);
        routing.connect(far, near);
        // Links the clock input term to near, which is fed from far.
        routing.route_atom_input(clock, near);

        const CDB_RE_ITERM* re_iterm = cdb_get_equivalent_re_iterm(clock);
        ASSERT_NE(re_iterm, nullptr);
        EXPECT_EQ(re_iterm->get_source(), near);
        EXPECT_EQ(near->get_single_iterm()->get_source(), far);
        // far has no source, so it is the end of the chain.
        EXPECT_EQ(far->get_single_iterm()->get_source(), nullptr);
        EXPECT_EQ(cdb_get_equivalent_re_iterm(other), nullptr);
        EXPECT_THROW({ CDB_RE_NETLIST second(netlist); }, HOST_INTERNAL_ERROR);
        // Clears the deliberate report so that it does not remain in the process-wide list.
        MSG_INTERNAL_ERROR::clear_reports();
    }
    EXPECT_EQ(cdb_get_equivalent_re_iterm(clock), nullptr);
}

TEST_F(U2bBcmNetlistTest, RamFlagsLiveOnRamAtomsOnly) {
    const CGA_INTERFACE* cga = cga_current_interface();
    // The logical flag vector is CDB_RAM_FLAG_MAX entries long.
    YTL_BOOL_VECTOR logical(CDB_RAM_FLAG_MAX, false);
    logical[CDB_RAM_FLAG_SINGLE_PORT] = true;
    logical[86] = true;
    EXPECT_TRUE(cga_set_ram_flags(cga, ram, false, CDB_RAM_PORT_B, logical));
    // Refused: a non-RAM atom, the set selected by true, and CDB_RAM_PORT_MAX as a port.
    EXPECT_FALSE(cga_set_ram_flags(cga, lut, false, CDB_RAM_PORT_B, logical));
    EXPECT_FALSE(cga_set_ram_flags(cga, ram, true, CDB_RAM_PORT_B, logical));
    EXPECT_FALSE(cga_set_ram_flags(cga, ram, false, CDB_RAM_PORT_MAX, logical));

    YTL_BOOL_VECTOR read;
    ASSERT_TRUE(cga_get_ram_flags(cga, ram, false, CDB_RAM_PORT_B, read));
    EXPECT_EQ(read, logical);
    ASSERT_TRUE(cga_get_ram_flags(cga, ram, true, CDB_RAM_PORT_B, read));
    // With true the call reads a separate set of CDB_RAM_PHYSICAL_MODE_MAX entries, and the
    // logical write left it all false.
    EXPECT_EQ(read, YTL_BOOL_VECTOR(CDB_RAM_PHYSICAL_MODE_MAX, false));
    // ram_mode_is reads the logical flag of one port; port A was never set.
    EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(ram, CDB_RAM_PORT_B, CDB_RAM_FLAG_SINGLE_PORT));
    EXPECT_FALSE(CUT_RAM_UTIL::ram_mode_is(ram, CDB_RAM_PORT_A, CDB_RAM_FLAG_SINGLE_PORT));

    // A RAM starts on port A. Setting the port fails on a non-RAM atom, which still reads A.
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port(ram), CDB_RAM_PORT_A);
    EXPECT_TRUE(CUT_RAM_UTIL::set_physical_port(ram, CDB_RAM_PORT_B));
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port(ram), CDB_RAM_PORT_B);
    EXPECT_FALSE(CUT_RAM_UTIL::set_physical_port(lut, CDB_RAM_PORT_B));
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port(lut), CDB_RAM_PORT_A);
}
