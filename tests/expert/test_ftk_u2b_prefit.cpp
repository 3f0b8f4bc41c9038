/*
 * Checks that the U2B prefit pass turns a register's delay-chain instance assignments into atom
 * data. Each parameter case builds a one-register Torvik design, writes the chosen assignments
 * into the static HDB_INSTANCE_ASSIGNMENTS store, sets up the compile, runs FTK_U2B_PREFIT, and
 * then reads the register's local-delay-chain flag and TDC pulse-width enum through the current
 * CGA interface. The store is shared by every case, so it is cleared both before the assignments
 * are written and after the checks.
 */
#include <gtest/gtest.h>

#include "fitter/ftk/expert/ftk_u2b_prefit.h"
#include "host/acf/acf_variables.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/fitcc/fitcc_env.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

// One parameter case: the assignment strings to write (null skips the write) and the atom data the
// pass is expected to leave on "reg".
struct DELAY_CHAIN_CASE {
    const char* local_line;   // option 676; null: not assigned
    const char* pulse_width;  // option 675
    bool uses_local_delay_chain;
    int tdc_pulse_width;  // -1: left unset
};

// Gives gtest a readable name for each parameter case, printing "-" in place of an assignment that
// is not written.
void PrintTo(const DELAY_CHAIN_CASE& c, std::ostream* out) {
    *out << "local line " << (c.local_line ? c.local_line : "-") << ", pulse width "
         << (c.pulse_width ? c.pulse_width : "-");
}

class FtkU2bPrefit : public testing::TestWithParam<DELAY_CHAIN_CASE> {};

}  // namespace

// Expected behaviour across the cases: local line "2" sets the flag and logs a debug line, "1"
// does not; pulse width "176" maps to 1, "177" maps to 2, and "175" records nothing.
TEST_P(FtkU2bPrefit, MarksRegistersFromTheirDelayChainAssignments) {
    const DELAY_CHAIN_CASE& c = GetParam();
    FTK_TEST_LOGIC_DESIGN logic(DEV_FAMILY_TORVIK, "delay_chains");
    logic.add_register("reg", logic.add_lcell("comb"));
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, logic.take());
    // Removes assignments left over from any earlier case, so only this case's values are in the
    // store when setup and the pass run.
    HDB_INSTANCE_ASSIGNMENTS::clear();
    if (c.local_line) HDB_INSTANCE_ASSIGNMENTS::set_value("reg", ACF_LOCAL_LINE_DELAY_CHAIN, c.local_line);
    if (c.pulse_width) HDB_INSTANCE_ASSIGNMENTS::set_value("reg", ACF_DELAY_CHAIN_PULSE_WIDTH, c.pulse_width);
    FITCC_ENV* env = compile.setup();
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    CDB_ATOM_NODE* reg = netlist->find_node_by_name(netlist->get_name_table()->find("reg"));
    ASSERT_NE(reg, nullptr);

    // The pass works on the netlist that setup just built, so it runs only after reg has been
    // found and checked non-null.
    FTK_U2B_PREFIT(env).work();

    const CGA_INTERFACE* cga = cga_current_interface();
    bool uses_local_delay_chain = false;
    // The return value of get_bool_data must match the expected flag as well, so a register the
    // pass leaves unmarked reports no data and keeps the false default.
    EXPECT_EQ(cga->get_bool_data(reg, CGA_BOOL_USES_LOCAL_DELAY_CHAIN, &uses_local_delay_chain),
              c.uses_local_delay_chain);
    EXPECT_EQ(uses_local_delay_chain, c.uses_local_delay_chain);
    // Starts at -1 so that a case where the enum is never written compares equal to the -1 in its
    // expectation.
    int pulse_width = -1;
    cga->get_enum_data(reg, CGA_ENUM_TDC_PULSE_WIDTH, &pulse_width);
    EXPECT_EQ(pulse_width, c.tdc_pulse_width);
    // The debug line is expected exactly when the local-chain flag is set, e.g. present for local
    // line "2" and absent for "1".
    EXPECT_EQ(compile.capture().has_debug_line_containing("is a local line delay chain atom"),
              c.uses_local_delay_chain);
    // Clears the store again so the next case starts with no assignments.
    HDB_INSTANCE_ASSIGNMENTS::clear();
}

INSTANTIATE_TEST_SUITE_P(Assignments, FtkU2bPrefit,
                         testing::Values(DELAY_CHAIN_CASE{nullptr, nullptr, false, -1},
                                         DELAY_CHAIN_CASE{"2", nullptr, true, -1},
                                         DELAY_CHAIN_CASE{"1", nullptr, false, -1},
                                         DELAY_CHAIN_CASE{nullptr, "176", false, 1},
                                         DELAY_CHAIN_CASE{nullptr, "177", false, 2},
                                         // Another pulse width leaves the atom, local chain or not.
                                         DELAY_CHAIN_CASE{"2", "175", true, -1}));
