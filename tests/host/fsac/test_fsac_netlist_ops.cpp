// The shared operations that edit the netlist for real: the ground logic cell, the
// carry-chain location propagation through the family's hooks, and the logic blocks'
// configuration records of the pre-fit adjustments.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_atom_util.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fsac/fsac_chain_loc_propagate_op.h"
#include "host/fsac/fsac_gnd_lcell_manager.h"
#include "host/fsac/fsac_io_manager.h"
#include "host/fsac/fsac_pre_fit_netlist_adjust_op.h"
#include "host/u2b/u2b_config_db.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// A compile of a design built in the test, with its environment set up.
class FsacNetlistOp : public testing::Test {
protected:
    // Every atom and connection must be added through b before this call, because the builder's
    // design is handed to a new Torvik compile here. The returned environment comes from that
    // compile's setup.
    FITCC_ENV* start() {
        m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, b.take());
        return m_compile->setup();
    }
    FITCC_DESIGN* design() const { return m_compile->env()->get_design(); }
    // Looks the name up in the netlist's name table, then finds the node with that name. It works
    // only after start() has built the compile.
    CDB_ATOM_NODE* atom(const char* name) const {
        const CDB_ATOM_NETLIST* netlist = m_compile->env()->get_atom_netlist();
        return netlist->find_node_by_name(netlist->get_name_table()->find(name));
    }

    // Collects the test's design until start() takes it.
    DESIGN_BUILDER b{"ops", DEV_FAMILY_TORVIK};
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
};

TEST_F(FsacNetlistOp, GroundCellIsCreatedOnceWhenTheNetlistHasNone) {
    CDB_ATOM_NODE* in = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "in");
    CDB_ATOM_NODE* lut = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    b.connect(in, DB_OPORT_BUFFER_OUT, lut, DB_IPORT_DATAA);
    // Taken by an atom that is no ground cell.
    b.add_atom(CDB_ATOM_BASIC_FF, "~GND");
    FITCC_ENV* env = start();
    const size_t atoms_before = env->get_atom_netlist()->get_node_count();
    // The cookie is recorded so the test can check that creating the cell marks the design as
    // changed.
    const unsigned long long cookie_before = design()->get_cookie();

    FSAC_GND_LCELL_MANAGER manager(env);
    // find_gnd_lcell only looks and creates nothing, so it returns null while the netlist has no
    // ground cell.
    EXPECT_EQ(manager.find_gnd_lcell(), nullptr);
    CDB_ATOM_NODE* gnd = manager.find_or_create_gnd_lcell();
    ASSERT_NE(gnd, nullptr);
    EXPECT_EQ(env->get_atom_netlist()->get_node_count(), atoms_before + 1);
    EXPECT_EQ(gnd->get_netlist(), env->get_atom_netlist());
    EXPECT_TRUE(gnd->is_lcell_comb());
    EXPECT_EQ(gnd->get_atom_type(), CDB_ATOM_TORVIK_LCELL_COMB_ENUM);
    EXPECT_STREQ(gnd->get_string_hpath(), "~GND~1");
    EXPECT_TRUE(FSAC_GND_LCELL_MANAGER::is_gnd_lcell(gnd));
    EXPECT_NE(design()->get_cookie(), cookie_before);

    // A second call returns the same cell and adds no atom. It is still traced, so trace_ops lists
    // the operation twice.
    EXPECT_EQ(manager.find_or_create_gnd_lcell(), gnd);
    EXPECT_EQ(env->get_atom_netlist()->get_node_count(), atoms_before + 1);
    EXPECT_EQ(m_compile->trace_ops(), (std::vector<std::string>{"FSAC_GND_LCELL_MANAGER find_or_create_gnd_lcell",
                                                                "FSAC_GND_LCELL_MANAGER find_or_create_gnd_lcell"}));
}

TEST_F(FsacNetlistOp, AnExistingGroundCellIsFoundAndAFailedRunCreatesNothing) {
    CDB_ATOM_NODE* in = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "in");
    CDB_ATOM_NODE* used = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "used");
    // "used" has an all-zero mask but is driven by "in", and "vcc" has mask 0xf. Of the three
    // cells, only "zero", with a zero mask and no inputs, is taken as the existing ground cell.
    b.set_lutmask(used, CGA_LUTMASK_SUM, 2, 0);
    b.connect(in, DB_OPORT_BUFFER_OUT, used, DB_IPORT_DATAA);
    CDB_ATOM_NODE* vcc = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "vcc");
    b.set_lutmask(vcc, CGA_LUTMASK_SUM, 2, 0xf);
    b.output(vcc, DB_OPORT_COMBOUT);
    CDB_ATOM_NODE* zero = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "zero");
    b.set_lutmask(zero, CGA_LUTMASK_SUM, 2, 0);
    b.output(zero, DB_OPORT_COMBOUT);
    FITCC_ENV* env = start();

    FSAC_GND_LCELL_MANAGER manager(env);
    EXPECT_FALSE(FSAC_GND_LCELL_MANAGER::is_gnd_lcell(atom("used")));
    EXPECT_FALSE(FSAC_GND_LCELL_MANAGER::is_gnd_lcell(atom("vcc")));
    EXPECT_EQ(manager.find_or_create_gnd_lcell(), atom("zero"));

    // With host_fail_ops naming this operation, the call returns null and the node count stays the
    // same.
    m_compile->set_setting("host_fail_ops", "FSAC_GND_LCELL_MANAGER find_or_create_gnd_lcell");
    const size_t atoms = env->get_atom_netlist()->get_node_count();
    EXPECT_EQ(manager.find_or_create_gnd_lcell(), nullptr);
    EXPECT_EQ(env->get_atom_netlist()->get_node_count(), atoms);
}

// Chains of a toy family: heads are named "head*", links run from cout to cin.
class TOY_CHAIN_OP : public FSAC_CHAIN_LOC_PROPAGATE_OP {
public:
    using FSAC_CHAIN_LOC_PROPAGATE_OP::FSAC_CHAIN_LOC_PROPAGATE_OP;
    // Only atoms whose hierarchical path begins with "head" start a chain.
    bool carry_chain_is_head(CDB_ATOM_NODE* atom) override {
        return std::strncmp(atom->get_string_hpath(), "head", 4) == 0;
    }
    // The next member is the atom reached through the current atom's cout output.
    CDB_ATOM_NODE* carry_chain_get_next_atom(CDB_ATOM_NODE* atom) override {
        return CUT_ATOM_UTIL::get_atom_via_atom_oterm(atom, DB_OPORT_COUT);
    }
};

class FsacChainLocPropagate : public FsacNetlistOp {
protected:
    // head -> a -> b; each cell's cout drives the next one's cin.
    void chain(const char* head, const char* a, const char* c) {
        CDB_ATOM_NODE* h = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, head);
        CDB_ATOM_NODE* m1 = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, a);
        CDB_ATOM_NODE* m2 = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, c);
        b.connect(h, DB_OPORT_COUT, m1, DB_IPORT_CIN);
        b.connect(m1, DB_OPORT_COUT, m2, DB_IPORT_CIN);
    }
    const FMAIN_LOCATION_CONSTRAINT& constraint(const char* name) const {
        // Location constraints are keyed by the atom's id cast to int.
        return design()->get_atom_location_constraint(static_cast<int>(atom(name)->get_id()));
    }
    void lock(const char* name, const FMAIN_LOCKED_CONSTRAINT& locked) {
        // Stores the given locked constraint as a user assignment.
        design()->add_atom_location_constraint(static_cast<int>(atom(name)->get_id()),
                                               FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
                                               FMAIN_USER_ASSIGNMENT_SOURCE);
    }
    // Returns the locked part of a constraint under the user-assignment source, or a
    // default-constructed one if there is none.
    static FMAIN_LOCKED_CONSTRAINT locked_part(const FMAIN_LOCATION_CONSTRAINT& c) {
        FMAIN_LOCKED_CONSTRAINT locked;
        c.get_locked_constraint(locked, FMAIN_USER_ASSIGNMENT_SOURCE);
        return locked;
    }
};

// Three chains are built: head_a is locked, head_b floats in region 7, and head_c has no
// constraint.
TEST_F(FsacChainLocPropagate, MembersShareTheHeadsBlockAndRegion) {
    chain("head_a", "a1", "a2");
    chain("head_b", "b1", "b2");
    chain("head_c", "c1", "c2");
    FITCC_ENV* env = start();
    // Members later get the first three values, LAB 2 1, with the last value replaced by -1.
    lock("head_a", FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, 2, 1, 0));
    // A member's own assignment stays.
    lock("a2", FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, 4, 3, 5));
    design()->add_atom_location_constraint(static_cast<int>(atom("head_b")->get_id()),
                                           FMAIN_LOCATION_CONSTRAINT(FMAIN_FLOATING_CONSTRAINT(7), FMAIN_REGION_SOURCE),
                                           FMAIN_REGION_SOURCE);

    TOY_CHAIN_OP op(env);
    EXPECT_TRUE(op.work());
    // Three members gain a constraint: a1, b1 and b2. a2 keeps its own, and c1 and c2 have no head
    // constraint to take.
    EXPECT_EQ(op.get_num_propagated(), 3u);
    EXPECT_EQ(locked_part(constraint("a1")), FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, 2, 1, -1));
    EXPECT_EQ(locked_part(constraint("a2")), FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, 4, 3, 5));
    EXPECT_EQ(locked_part(constraint("head_a")), FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, 2, 1, 0));
    for (const char* member : {"b1", "b2"}) {
        FMAIN_FLOATING_CONSTRAINT floating;
        // A floating region constraint on the head is copied to the members under the region
        // source, with no user-assignment lock added.
        EXPECT_TRUE(constraint(member).get_floating_constraint(floating, FMAIN_REGION_SOURCE)) << member;
        EXPECT_EQ(floating.get_pennark_id(), 7) << member;
        EXPECT_FALSE(constraint(member).has_locked_constraint(FMAIN_USER_ASSIGNMENT_SOURCE)) << member;
    }
    for (const char* unconstrained : {"c1", "c2"}) EXPECT_TRUE(constraint(unconstrained).is_empty()) << unconstrained;
    // The whole run is traced as a single entry.
    EXPECT_EQ(m_compile->trace_ops(), std::vector<std::string>{"FSAC_CHAIN_LOC_PROPAGATE_OP"});
}

TEST_F(FsacChainLocPropagate, AChainThatRunsIntoItselfFailsAndIsLeftAlone) {
    chain("head_loop", "l1", "l2");
    chain("head_ok", "k1", "k2");
    // l2's cout feeds l1: the walk comes back to l1.
    b.connect(b.atom("l2"), DB_OPORT_COUT, b.atom("l1"), DB_IPORT_DATAA);
    FITCC_ENV* env = start();
    lock("head_loop", FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, 1, 1, 0));
    lock("head_ok", FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, 3, 1, 0));

    TOY_CHAIN_OP op(env);
    // work() reports failure because the loop chain revisits l1. The loop's members stay
    // unconstrained, yet the other chain is still propagated, as k2 shows.
    EXPECT_FALSE(op.work());
    EXPECT_TRUE(constraint("l1").is_empty());
    EXPECT_TRUE(constraint("l2").is_empty());
    EXPECT_EQ(locked_part(constraint("k2")), FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, 3, 1, -1));
}

TEST_F(FsacChainLocPropagate, AFailedRunChangesNothing) {
    chain("head_a", "a1", "a2");
    FITCC_ENV* env = start();
    lock("head_a", FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, 2, 1, 0));
    // Forcing the operation to fail leaves a1 without the head's constraint.
    m_compile->set_setting("host_fail_ops", "FSAC_CHAIN_LOC_PROPAGATE_OP");
    TOY_CHAIN_OP op(env);
    EXPECT_FALSE(op.work());
    EXPECT_TRUE(constraint("a1").is_empty());
}

// lut1 drives ff1 and io_ff. lut2 reaches ff_clocked only through its clock input. io_ff is in IO
// input flip-flop mode.
TEST_F(FsacNetlistOp, PreFitAdjustmentsGiveEveryLogicCellItsRecord) {
    CDB_ATOM_NODE* lut1 = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut1");
    CDB_ATOM_NODE* lut2 = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut2");
    CDB_ATOM_NODE* ff1 = b.add_atom(CDB_ATOM_BASIC_FF, "ff1");
    b.add_atom(CDB_ATOM_BASIC_FF, "ff2");
    CDB_ATOM_NODE* ff_clocked = b.add_atom(CDB_ATOM_BASIC_FF, "ff_clocked");
    CDB_ATOM_NODE* io_ff = b.add_atom(CDB_ATOM_BASIC_FF, "io_ff");
    b.set_mode(io_ff, DEV_PHYS_IMPL_IO_INPUT_FF);
    b.connect(lut1, DB_OPORT_COMBOUT, ff1, DB_IPORT_DATAIN);
    b.connect(lut1, DB_OPORT_COMBOUT, io_ff, DB_IPORT_DATAIN);
    b.connect(lut2, DB_OPORT_COMBOUT, ff_clocked, DB_IPORT_CLK);
    FITCC_ENV* env = start();
    U2B_CONFIG_DB* db = env->get_u2b_config_db();
    ASSERT_NE(db, nullptr);

    FSAC_PRE_FIT_NETLIST_ADJUST_OP op(env);
    EXPECT_TRUE(op.work());
    // Four LAB records are made: lut1 with ff1, lut2 alone, ff2 alone and ff_clocked alone. io_ff
    // gets none, and neither does a flip-flop fed only on its clock join its driver's record.
    EXPECT_EQ(op.get_num_created_configs(), 4u);
    EXPECT_EQ(db->count_configs_of_type(U2B_CONFIG_TYPE_LAB), 4u);
    const U2B_CONFIG* first = db->lookup_config(atom("lut1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_atom_list(), (U2B_ATOM_LIST{atom("lut1"), atom("ff1")}));
    EXPECT_EQ(db->lookup_config(atom("lut2"))->get_atom_list(), U2B_ATOM_LIST{atom("lut2")});
    EXPECT_EQ(db->lookup_config(atom("ff2"))->get_atom_list(), U2B_ATOM_LIST{atom("ff2")});
    EXPECT_EQ(db->lookup_config(atom("ff_clocked"))->get_atom_list(), U2B_ATOM_LIST{atom("ff_clocked")});
    EXPECT_EQ(db->lookup_config(atom("io_ff")), nullptr);

    // A second run finds every cell configured.
    EXPECT_TRUE(op.work());
    // The second run creates no record, and the database still holds the four from the first run.
    EXPECT_EQ(op.get_num_created_configs(), 0u);
    EXPECT_EQ(db->get_num_configs(), 4u);
}

TEST_F(FsacNetlistOp, AFailedPreFitAdjustmentCreatesNoRecord) {
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    FITCC_ENV* env = start();
    m_compile->set_setting("host_fail_ops", "FSAC_PRE_FIT_NETLIST_ADJUST_OP");
    EXPECT_FALSE(FSAC_PRE_FIT_NETLIST_ADJUST_OP(env).work());
    // With the operation forced to fail, the database ends up with no records.
    EXPECT_EQ(env->get_u2b_config_db()->get_num_configs(), 0u);
}

TEST_F(FsacNetlistOp, TheIoManagerReadsThePinsIoAssignments) {
    b.set_assignment(b.add_atom(CDB_ATOM_BASIC_IO_PAD, "p_std"), ACF_IO_STANDARD, "LVDS");
    b.add_atom(CDB_ATOM_BASIC_IO_PAD, "p_plain");
    b.set_assignment(b.add_atom(CDB_ATOM_BASIC_IO_PAD, "p_other"), ACF_FITTER_SEED, "3");
    FITCC_ENV* env = start();
    FIOMGR_IO_MANAGER* manager = FSAC_IO_MANAGER::create_manager(env);
    // Only p_std counts as a pin with IO settings. A fitter-seed assignment, as on p_other, does
    // not make an IO standard assignment.
    EXPECT_TRUE(manager->read_all_user_assigned_io_settings(nullptr));
    EXPECT_EQ(manager->get_num_pins_with_io_settings(), 1u);
    EXPECT_TRUE(manager->is_io_standard_asgn_specified(atom("p_std")));
    EXPECT_FALSE(manager->is_io_standard_asgn_specified(atom("p_other")));

    // A pin placed on the device's third pad.
    DEV_PAD* pad = m_compile->device()->get_pad_info()->get_pad(2);
    ASSERT_NE(pad, nullptr);
    // The pin's location index is set to the pad's element global id. get_io_id_at_atom maps it
    // back to pad index 2, and get_dev_pad maps 2 back to the same pad.
    atom("p_plain")->set_location_index(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    EXPECT_EQ(manager->get_io_id_at_atom(atom("p_plain")), 2);
    EXPECT_EQ(manager->get_dev_pad(2), pad);
    // A pin with no location gives -1, and get_dev_pad(-1) returns null.
    EXPECT_EQ(manager->get_io_id_at_atom(atom("p_std")), -1);
    EXPECT_EQ(manager->get_dev_pad(-1), nullptr);
    // The manager from create_manager is released through the static destroy_manager, which takes
    // no argument.
    FSAC_IO_MANAGER::destroy_manager();
}

}  // namespace
