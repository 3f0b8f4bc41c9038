/*
 * Tests the DLL input op. When a DLL's clock comes straight from an input pin's buffer, the op
 * inserts a PLL/DLL output atom named after the DLL plus "~INPUT" between the buffer and the DLL,
 * and marks its clock source as the DLL input. `make_dll_design` builds a pin-fed DLL, a DLL fed
 * through a clock buffer, or both. `clock_source` reads which atom drives a DLL's clock. The tests
 * also check the op's trace, its before and after netlist dumps, and that a netlist without a
 * pin-fed DLL keeps its atom count.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "fitter/ftk/expert/ftk_dll_input_op.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// The PLL/DLL output's clock-source parameter, and the source value that says the
// clock comes from a DLL's input pin.
constexpr CGA_ENUM_DATA_ENUM s_pll_dll_src = static_cast<CGA_ENUM_DATA_ENUM>(175);
// The tests compare the inserted atom's clock-source parameter with this value.
constexpr int s_pll_dll_src_dll_input = 18;

// "dll" is clocked by the input pin "clk"; with `second_dll_from_clock_buffer`,
// "dll_gclk" is clocked by a clock buffer that the same pin drives.
DESIGN* make_dll_design(bool dll_from_pin, bool second_dll_from_clock_buffer) {
    // Pad to input buffer is the pin path every variant shares; only the DLL sinks differ.
    DESIGN_BUILDER builder("dll_input", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* pad = builder.add_atom(CDB_ATOM_BASIC_IO_PAD, "clk");
    CDB_ATOM_NODE* ibuf = builder.add_atom(CDB_ATOM_BASIC_IO_IBUF, "clk~input");
    builder.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    if (dll_from_pin) {
        CDB_ATOM_NODE* dll = builder.add_atom(CDB_ATOM_BASIC_DLL, "dll");
        // The buffer output drives the DLL directly; this is the connection the op rewrites.
        builder.connect(ibuf, DB_OPORT_BUFFER_OUT, dll, DB_IPORT_CLK);
    }
    if (second_dll_from_clock_buffer) {
        CDB_ATOM_NODE* clkbuf = builder.add_atom(CDB_ATOM_BASIC_CLKBUF, "gclk");
        builder.connect(ibuf, DB_OPORT_BUFFER_OUT, clkbuf, DB_IPORT_IN_CLK);
        CDB_ATOM_NODE* dll = builder.add_atom(CDB_ATOM_BASIC_DLL, "dll_gclk");
        // Here the DLL is reached through a clock buffer, a path the op leaves unchanged.
        builder.connect(clkbuf, DB_OPORT_CLOCK_OUT, dll, DB_IPORT_CLK);
    }
    return builder.take();
}

CDB_ATOM_NODE* clock_source(const CDB_ATOM_NODE* atom) {
    // Reads the first CLK input and returns the atom behind its source, or nullptr if the port is
    // missing or undriven.
    const CDB_ATOM_ITERM* clk = atom->get_input_term_by_type(DB_IPORT_CLK, 0);
    return clk && clk->get_source() ? clk->get_source()->get_my_node() : nullptr;
}

}  // namespace

TEST(FtkDllInputOp, InsertsAPllDllOutputBetweenThePinAndItsDll) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, make_dll_design(true, true));
    // The dump directory is cleared first, so dump files from an earlier run cannot satisfy the
    // `find` checks below.
    const std::filesystem::path dump_dir = std::filesystem::path(testing::TempDir()) / "ftk_dll_input_op";
    std::filesystem::remove_all(dump_dir);
    compile.set_setting("dump_dir", dump_dir.c_str());
    compile.set_on("ftk_dll_input_op_dump");
    FITCC_ENV* env = compile.setup();

    EXPECT_TRUE(ftk_dll_input_op(env));

    CDB_ATOM_NODE* ibuf = ftk_test_env_atom(env, "clk~input");
    CDB_ATOM_NODE* dll = ftk_test_env_atom(env, "dll");
    // After the op, the atom driving the DLL's clock should be the inserted one, not the input
    // buffer.
    CDB_ATOM_NODE* inserted = clock_source(dll);
    ASSERT_NE(inserted, nullptr);
    ASSERT_TRUE(inserted->is_pll_dll_output());
    EXPECT_STREQ(inserted->get_string_hpath(), "dll~INPUT");
    const CDB_ATOM_ITERM* inserted_clock = inserted->get_input_term_by_type(DB_IPORT_CLKIN, 0);
    ASSERT_NE(inserted_clock, nullptr);
    ASSERT_NE(inserted_clock->get_source(), nullptr);
    // The inserted atom takes its clock from the same buffer output that used to feed the DLL, and
    // its CLKOUT now feeds the DLL.
    EXPECT_EQ(inserted_clock->get_source(), ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0));
    EXPECT_EQ(dll->get_input_term_by_type(DB_IPORT_CLK, 0)->get_source(),
              inserted->get_output_term_by_type(DB_OPORT_CLKOUT, 0));
    int source = -1;
    // `get_enum_data` returns true once it has read the parameter into `source`, which starts at
    // -1 so that an unread value fails the next check.
    EXPECT_TRUE(cga_current_interface()->get_enum_data(inserted, s_pll_dll_src, &source));
    EXPECT_EQ(source, s_pll_dll_src_dll_input);

    // A DLL the pin reaches through a clock buffer keeps its clock.
    EXPECT_EQ(clock_source(ftk_test_env_atom(env, "dll_gclk")), ftk_test_env_atom(env, "gclk"));
    // The atom-mod utility must be created before it is freed, so the free must come later in the
    // trace.
    const int created = ftk_trace_index_of(compile.trace_ops(), "create atom mod utility");
    EXPECT_GE(created, 0);
    EXPECT_GT(ftk_trace_index_of(compile.trace_ops(), "free atom mod utility"), created);

    const std::string before = ftk_test_read_file(dump_dir / "ftk_dll_input_op.netlist_before.dump");
    const std::string after = ftk_test_read_file(dump_dir / "ftk_dll_input_op.netlist_after.dump");
    // The before-dump has the untouched `dll_gclk` but no `dll~INPUT`; the after-dump has the
    // inserted atom.
    EXPECT_NE(before.find("dll_gclk"), std::string::npos);
    EXPECT_EQ(before.find("dll~INPUT"), std::string::npos);
    EXPECT_NE(after.find("dll~INPUT"), std::string::npos);
    // Removes the dumps so the temporary directory starts empty for any later test.
    std::filesystem::remove_all(dump_dir);
}

TEST(FtkDllInputOp, LeavesANetlistWithoutPinFedDllsAlone) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, make_dll_design(false, true));
    FITCC_ENV* env = compile.setup();
    // The op still succeeds on this netlist, and an unchanged node count shows that it inserted
    // nothing.
    const size_t atoms = env->get_atom_netlist()->get_node_count();

    EXPECT_TRUE(ftk_dll_input_op(env));

    EXPECT_EQ(env->get_atom_netlist()->get_node_count(), atoms);
    EXPECT_EQ(clock_source(ftk_test_env_atom(env, "dll_gclk")), ftk_test_env_atom(env, "gclk"));
    // An index of -1 means the utility was never created when there was nothing to insert.
    EXPECT_EQ(ftk_trace_index_of(compile.trace_ops(), "create atom mod utility"), -1);
    // A null environment raises an internal error whose message names `env`.
    FTK_EXPECT_INTERNAL_ERROR(ftk_dll_input_op(nullptr), "env");
}
