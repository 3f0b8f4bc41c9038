// What a removed connection's record carries back into a reconnection: its source
// output, the partition boundary port it crossed and how its inversion was made.
#include <gtest/gtest.h>

#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_rdb_table.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// "src" drives a register of the core's partition inverted at its clock, and a LUT.
DESIGN* amm_record_design() {
    DESIGN_BUILDER b("amm_record", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* src = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "src");
    // The trailing true makes the register's clock input inverted; the register's name puts it in
    // the partition set up in the fixture.
    b.connect(src, DB_OPORT_COMBOUT, b.add_atom(CDB_ATOM_BASIC_FF, "u_core|reg"), DB_IPORT_CLK, true);
    b.connect(src, DB_OPORT_COMBOUT, b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut"), DB_IPORT_DATAA);
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "other");
    return b.take();
}

class AmmRecordTest : public ::testing::Test {
protected:
    AmmRecordTest() { compile.set_setting("fitcc_design_partitions", "core=u_core"); }
    void TearDown() override { env->free_atom_mod_utility_for_algorithm(amm); }
    CDB_ATOM_NODE* atom(const char* name) const {
        const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
        return netlist->find_node_by_name(netlist->get_name_table()->find(name));
    }

    FTK_TEST_COMPILE compile{DEV_FAMILY_TORVIK, amm_record_design()};
    FITCC_ENV* env = compile.setup();
    FITCC_RDB_TABLE table{env};
    AMM_ATOM_MOD_UTILITY* amm = env->create_atom_mod_utility_for_algorithm(AMM_ALGORITHM_FITTER, &table, false);
};

}  // namespace

TEST_F(AmmRecordTest, ARecordTellsItsBoundaryPortAndInversion) {
    FITCC_BOUNDARY_PORT_MANAGER* bpm = env->get_boundary_port_manager();
    ASSERT_NE(bpm, nullptr);
    CDB_ATOM_ITERM* clk = atom("u_core|reg")->get_input_term_by_type(DB_IPORT_CLK);
    // The clock connection crosses into the partition, so it has a boundary port, which the record
    // must carry.
    const int port = bpm->get_boundary_port_id(clk);
    ASSERT_NE(port, BPM_OPEN);

    AMM_CONNECTION record;
    ASSERT_TRUE(amm->disconnect_iterm(clk, record));
    EXPECT_EQ(record.src_oterm, atom("src")->get_output_term_by_type(DB_OPORT_COMBOUT));
    EXPECT_EQ(record.boundary_port_id, port);
    // The inversion is reported as present and as made by a programmable inverter, so it is not
    // marked as required.
    EXPECT_TRUE(record.inverted && record.programmable_invert);
    EXPECT_FALSE(record.inversion_required);

    // Where the inverter is required, a LUT input cannot take the signal over.
    AMM_CONNECTION onto_lut = record;
    onto_lut.dst_atom = atom("other");
    onto_lut.dst_port_type = DB_IPORT_DATAA;
    onto_lut.inversion_required = true;
    EXPECT_FALSE(amm->connect_iterm(onto_lut));
    EXPECT_EQ(atom("other")->get_input_term_by_type(DB_IPORT_DATAA), nullptr);

    // Back from "other"'s output: inverted, on the port that source implies.
    record.src_oterm = amm->create_oterm(atom("other"), DB_OPORT_COMBOUT, 0);
    ASSERT_NE(record.src_oterm, nullptr);
    record.src_atom = atom("other");
    // With the inversion required, the reconnected clock is inverted again and gets a boundary
    // port different from the old one, because the source changed.
    record.inversion_required = true;
    ASSERT_TRUE(amm->connect_iterm(record));
    EXPECT_EQ(clk->get_source(), record.src_oterm);
    EXPECT_TRUE(clk->is_inverted());
    const int new_port = bpm->get_boundary_port_id(clk);
    EXPECT_NE(new_port, BPM_OPEN);
    EXPECT_NE(new_port, port);

    // A plain LUT input: no inverter, no boundary.
    AMM_CONNECTION plain;
    // A LUT input outside the partition: the record has no boundary port and none of the inversion
    // flags set.
    ASSERT_TRUE(amm->disconnect_iterm(atom("lut")->get_input_term_by_type(DB_IPORT_DATAA), plain));
    EXPECT_EQ(plain.boundary_port_id, BPM_OPEN);
    EXPECT_FALSE(plain.inverted || plain.programmable_invert || plain.inversion_required);
}

TEST_F(AmmRecordTest, MovesOneFanoutOntoAGivenOutput) {
    CDB_ATOM_ITERM* data = atom("lut")->get_input_term_by_type(DB_IPORT_DATAA);
    CDB_ATOM_OTERM* other = amm->create_oterm(atom("other"), DB_OPORT_COMBOUT, 0);
    // Asking again returns the output already made; a port the LUT lacks gives null.
    EXPECT_EQ(amm->create_oterm(atom("other"), DB_OPORT_COMBOUT, 0), other);
    EXPECT_EQ(amm->create_oterm(atom("other"), DB_OPORT_VCOPH, 0), nullptr);
    // Moves only this one input; src keeps exactly its other load, the register clock.
    ASSERT_TRUE(amm->move_fanout(data, other));
    EXPECT_EQ(data->get_source(), other);
    EXPECT_TRUE(atom("src")->get_output_term_by_type(DB_OPORT_COMBOUT)->has_fanout_exactly(1));
    // "other" has no DATAA input, so the call receives null and is refused, as is a null target
    // output.
    EXPECT_FALSE(amm->move_fanout(atom("other")->get_input_term_by_type(DB_IPORT_DATAA), other));
    EXPECT_FALSE(amm->move_fanout(data, nullptr));
}

// The query gives the record a disconnection would, and leaves the input connected; a
// copy of it re-pointed at another input connects that one the same way.
TEST_F(AmmRecordTest, TheQueryReadsARecordWithoutDisconnecting) {
    CDB_ATOM_ITERM* clk = atom("u_core|reg")->get_input_term_by_type(DB_IPORT_CLK);
    AMM_CONNECTION queried;
    // Fills the record as a disconnection would, but the clock stays driven by src.
    ASSERT_TRUE(amm->get_connection(clk, queried));
    EXPECT_EQ(clk->get_source(), atom("src")->get_output_term_by_type(DB_OPORT_COMBOUT));
    EXPECT_EQ(queried.src_atom, atom("src"));
    EXPECT_EQ(queried.src_port_type, DB_OPORT_COMBOUT);
    EXPECT_EQ(queried.dst_atom, atom("u_core|reg"));
    EXPECT_EQ(queried.dst_port_type, DB_IPORT_CLK);
    EXPECT_EQ(queried.boundary_port_id, env->get_boundary_port_manager()->get_boundary_port_id(clk));
    EXPECT_TRUE(queried.inverted && queried.programmable_invert);
    AMM_CONNECTION disconnected;
    ASSERT_TRUE(amm->disconnect_iterm(clk, disconnected));
    // The later disconnection reports the same source output and boundary port as the query did.
    EXPECT_EQ(disconnected.src_oterm, queried.src_oterm);
    EXPECT_EQ(disconnected.boundary_port_id, queried.boundary_port_id);

    AMM_CONNECTION copy;
    ASSERT_TRUE(amm->get_connection(atom("lut")->get_input_term_by_type(DB_IPORT_DATAA), copy));
    // Only the destination atom changes; the port and source fields copied from lut's record
    // connect other's DATAA to src, and lut stays connected.
    copy.dst_atom = atom("other");
    ASSERT_TRUE(amm->connect_iterm(copy));
    EXPECT_EQ(atom("other")->get_input_term_by_type(DB_IPORT_DATAA)->get_source(),
              atom("src")->get_output_term_by_type(DB_OPORT_COMBOUT));
    EXPECT_NE(atom("lut")->get_input_term_by_type(DB_IPORT_DATAA)->get_source(), nullptr);

    AMM_CONNECTION untouched;
    // A failed query leaves the record as it was: a null input fails, and so does clk, which was
    // disconnected above; the preset 7 shows no field was written.
    untouched.src_port_index = 7;
    EXPECT_FALSE(amm->get_connection(nullptr, untouched));
    EXPECT_FALSE(amm->get_connection(clk, untouched));
    EXPECT_EQ(untouched.src_port_index, 7);
}
