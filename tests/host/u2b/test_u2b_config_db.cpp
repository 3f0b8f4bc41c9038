// Configuration records: one record per block, found through any of its atoms, and
// kept in step with the netlist.
#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/design/design_builder.h"
#include "host/mem/mem.h"
#include "host/u2b/u2b_config_db.h"

namespace {

class U2bConfigDbTest : public ::testing::Test {
protected:
    DESIGN_BUILDER builder{"u2b", DEV_FAMILY_DRALEN};
    CDB_ATOM_NODE* lut = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    CDB_ATOM_NODE* reg = builder.add_atom(CDB_ATOM_BASIC_FF, "reg");
    CDB_ATOM_NODE* other = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "other");
    U2B_CONFIG_DB db;
};

TEST_F(U2bConfigDbTest, RecordsAreFoundThroughTheirAtoms) {
    U2B_CONFIG* lab = new U2B_CONFIG(U2B_CONFIG_TYPE_LAB);
    // The record is found through each atom in its list.
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{lut, reg}, lab));
    U2B_CONFIG_SIMPLE* simple = new U2B_CONFIG_SIMPLE;
    simple->add_atom(other);
    // An empty list is accepted here because the simple record carries its own atom.
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{}, simple));

    EXPECT_EQ(db.lookup_config(lut), lab);
    // Lookup works by atom or by atom id.
    EXPECT_EQ(db.lookup_config(reg->get_id()), lab);
    EXPECT_EQ(db.lookup_config(other), simple);
    EXPECT_EQ(db.get_num_configs(), 2u);
    EXPECT_EQ(db.count_configs_of_type(U2B_CONFIG_TYPE_LAB), 1u);
    U2B_ATOM_LIST atoms;
    // collect_atoms gives the atoms in the order they were added.
    ASSERT_TRUE(lab->collect_atoms(atoms));
    EXPECT_EQ(atoms, (U2B_ATOM_LIST{lut, reg}));
}

TEST_F(U2bConfigDbTest, AnAtomBelongsToOneRecord) {
    const uint64_t before = MEM_MANAGER::get_default_segment().live_objects("HOST");
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{lut}, new U2B_CONFIG(U2B_CONFIG_TYPE_LAB)));
    const uint64_t with_one = MEM_MANAGER::get_default_segment().live_objects("HOST");
    // Refused records are deleted.
    EXPECT_FALSE(db.add_config(U2B_ATOM_LIST{reg, lut}, new U2B_CONFIG(U2B_CONFIG_TYPE_LAB)));
    EXPECT_FALSE(db.add_config(U2B_ATOM_LIST{reg, reg}, new U2B_CONFIG(U2B_CONFIG_TYPE_LAB)));
    EXPECT_FALSE(db.add_config(U2B_ATOM_LIST{}, new U2B_CONFIG_SIMPLE));
    EXPECT_FALSE(db.add_config(U2B_ATOM_LIST{reg}, nullptr));
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("HOST"), with_one);
    EXPECT_EQ(db.lookup_config(reg), nullptr);
    // The accepted record raised the HOST count, so the unchanged count above shows that refused
    // records were freed.
    EXPECT_GT(with_one, before);
}

TEST_F(U2bConfigDbTest, SynchDropsDeletedAtomsAndEmptyRecords) {
    U2B_CONFIG* lab = new U2B_CONFIG(U2B_CONFIG_TYPE_LAB);
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{lut, reg}, lab));
    ASSERT_TRUE(db.add_config(U2B_ATOM_LIST{other}, new U2B_CONFIG(U2B_CONFIG_TYPE_LUTRAM)));
    CDB_ATOM_NETLIST* netlist = builder.design()->get_netlist();
    const unsigned reg_id = reg->get_id();
    netlist->delete_node(reg);
    netlist->delete_node(other);
    // Synching removes deleted atoms from records and drops any record left empty: the LAB keeps
    // lut, and the LUT-RAM record is gone.
    db.synch_database_to_atom_netlist(netlist);
    EXPECT_EQ(db.get_num_configs(), 1u);
    // The id of a deleted atom no longer finds a record.
    EXPECT_EQ(db.lookup_config(reg_id), nullptr);
    EXPECT_EQ(lab->get_atom_list(), U2B_ATOM_LIST{lut});
    EXPECT_EQ(db.count_configs_of_type(U2B_CONFIG_TYPE_LUTRAM), 0u);
}

}  // namespace
