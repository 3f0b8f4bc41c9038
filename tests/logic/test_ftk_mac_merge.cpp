/*
 * Tests the DSP merge operation and the family helpers it uses. The MacMerge fixture builds MAC
 * atoms, each with one logic cell per operand bit and per result bit. A test calls add_mac, then
 * compile(), then optionally changes constraints, config or device data, then run_op(). It then
 * checks which MAC atoms remain and traces every moved operand and result connection back to its
 * original cell. Other tests call FTK_YDSP_MERGE_UTIL_TK and FTK_YDSP_MERGE_UTIL_DRALEN directly
 * to check mode classification, compatibility, a three-atom merge and the per-family parameter
 * tables, and they check messages 184035 and 184036.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/logic/ftk_mac_merge_op.h"
#include "fitter/ftk/logic/ftk_mac_merge_util_dralen.h"
#include "fitter/ftk/logic/ftk_mac_merge_util_tk.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_mac_unified_util.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

// Result output ports. add_mac wires result bits only from RESULT0, and RESULT1 is used only to
// give one atom a second result connection.
constexpr auto RESULT0 = static_cast<DB_OUTPUT_PORT_TYPE>(362);
constexpr auto RESULT1 = static_cast<DB_OUTPUT_PORT_TYPE>(363);

// Records the cells wired to each bit so they can be compared with the netlist after merging; each
// vector index is the bit number.
struct MAC_FIXTURE {
    CDB_ATOM_NODE* mac;
    std::vector<CDB_ATOM_NODE*> a;       // driver of operand bit b of 405
    std::vector<CDB_ATOM_NODE*> b;       // of 406
    std::vector<CDB_ATOM_NODE*> result;  // reader of result bit b of 362
};

// DSP atoms whose operand bits are each driven by their own logic cell and whose
// result bits each feed their own logic cell, so every moved connection can be traced.
class MacMerge : public ::testing::Test {
protected:
    explicit MacMerge(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK)
        : m_family(family), m_builder(std::make_unique<DESIGN_BUILDER>("macs", family)) {
        // add_mac returns a reference into m_macs, and reserving keeps tests that hold such
        // references (upper, lower, shared) valid while at most 64 fixtures are added.
        m_macs.reserve(64);
    }

    // Names the atom "m<N>", where N is the number of fixtures so far, and drives operand bit i of
    // both DATAA0 and DATAB0 from its own cells. For example, a third call add_mac(0, 9, 18)
    // creates m2 with 18 operand cells and 18 result cells.
    MAC_FIXTURE& add_mac(int mode, int operand_bits, int result_bits) {
        MAC_FIXTURE fixture;
        const std::string name = "m" + std::to_string(m_macs.size());
        fixture.mac = m_builder->add_atom(CDB_ATOM_BASIC_MAC, name.c_str());
        m_builder->set_int(fixture.mac, CGA_INT_MAC_BASIC_MODE, mode);
        for (int bit = 0; bit < operand_bits; ++bit) {
            const auto index = static_cast<unsigned short>(bit);
            fixture.a.push_back(cell(name + "_a" + std::to_string(bit)));
            m_builder->connect(fixture.a.back(), DB_OPORT_COMBOUT, 0, fixture.mac, FTK_TEST_MAC_DATAA0, index);
            fixture.b.push_back(cell(name + "_b" + std::to_string(bit)));
            m_builder->connect(fixture.b.back(), DB_OPORT_COMBOUT, 0, fixture.mac, FTK_TEST_MAC_DATAB0, index);
        }
        for (int bit = 0; bit < result_bits; ++bit) {
            fixture.result.push_back(cell(name + "_r" + std::to_string(bit)));
            m_builder->connect(fixture.mac, RESULT0, static_cast<unsigned short>(bit), fixture.result.back(),
                               DB_IPORT_DATAA, 0);
        }
        m_macs.push_back(fixture);
        return m_macs.back();
    }
    CDB_ATOM_NODE* cell(const std::string& name) {
        return m_builder->add_atom(CDB_ATOM_BASIC_LCELL_COMB, name.c_str());
    }

    // take() hands the built design to the compile object, so adding atoms afterwards needs a new
    // builder, as UnplaceableMacs does. FTK debug level 4 is enabled so tests can search the debug
    // lines.
    FITCC_ENV* compile() {
        m_compile = std::make_unique<FTK_TEST_COMPILE>(m_family, m_builder->take());
        m_compile->capture().enable_debug("FTK", 4);
        return m_compile->setup();
    }
    // Needs compile() first; each call builds a fresh operation on the current environment.
    bool run_op() {
        FTK_MAC_MERGE_OP op(m_compile->env());
        return op.work();
    }
    // Returns atoms in node-list order, and several tests compare that order with creation order
    // directly.
    std::vector<CDB_ATOM_NODE*> netlist_macs() const {
        std::vector<CDB_ATOM_NODE*> macs;
        const CDB_ATOM_NETLIST* netlist = m_compile->env()->get_design()->get_atom_netlist();
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            if ((*it)->is_mac()) macs.push_back(*it);
        }
        return macs;
    }
    // Yields nullptr when the bit has no term or the term has no source.
    static CDB_ATOM_NODE* source_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short bit) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, bit);
        return iterm != nullptr && iterm->get_source() != nullptr ? iterm->get_source()->get_my_node() : nullptr;
    }
    // The DSP atom and result bit that drive the cell's data input.
    static std::pair<CDB_ATOM_NODE*, int> result_driver(const CDB_ATOM_NODE* cell) {
        // An unconnected cell yields {nullptr, -1}; otherwise the literal index of the source is
        // the result bit.
        const CDB_ATOM_ITERM* iterm = cell->get_input_term_by_type(DB_IPORT_DATAA, 0);
        if (iterm == nullptr || iterm->get_source() == nullptr) return {nullptr, -1};
        return {iterm->get_source()->get_my_node(), iterm->get_source()->get_literal_index()};
    }
    // Tests call this only after compile(); editing the returned description changes the block
    // count the merge operation sees.
    static DEV_ELEMENT_DESC* dsp_desc() {
        return DMGR_UTILITY::get_current_device()->get_basic_info()->get_element_by_enum(DEV_ELEMENT_DSP);
    }

    DEV_FAMILY_ENUM m_family;
    std::unique_ptr<DESIGN_BUILDER> m_builder;
    std::vector<MAC_FIXTURE> m_macs;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
};

// Atom i's operand bit b lands at merged bit 9*i+b and its result bit r at 18*i+r. For example,
// m_macs[2] operand bit 4 becomes merged bit 22, and its result bit 5 becomes merged result 41.
TEST_F(MacMerge, DensityMergesThreeNineByNinesIntoOneAndLeavesTheFourth) {
    for (int i = 0; i < 4; ++i) add_mac(0, 9, 18);
    compile();
    m_compile->set_on("ftk_mac_merge_for_density");
    ASSERT_TRUE(run_op());

    const std::vector<CDB_ATOM_NODE*> macs = netlist_macs();
    ASSERT_EQ(macs.size(), 2u);
    CDB_ATOM_NODE* merged = m_macs[0].mac;
    EXPECT_EQ(macs[0], merged);
    EXPECT_EQ(macs[1], m_macs[3].mac);
    for (int i = 0; i < 3; ++i) {
        for (unsigned short bit = 0; bit < 9; ++bit) {
            const auto merged_bit = static_cast<unsigned short>(9 * i + bit);
            EXPECT_EQ(source_of(merged, FTK_TEST_MAC_DATAA0, merged_bit), m_macs[i].a[bit]);
            EXPECT_EQ(source_of(merged, FTK_TEST_MAC_DATAB0, merged_bit), m_macs[i].b[bit]);
        }
        for (int bit = 0; bit < 18; ++bit) {
            EXPECT_EQ(result_driver(m_macs[i].result[bit]), std::make_pair(merged, 18 * i + bit));
        }
    }
    for (unsigned short bit = 0; bit < 9; ++bit) EXPECT_EQ(source_of(m_macs[3].mac, FTK_TEST_MAC_DATAA0, bit), m_macs[3].a[bit]);
    EXPECT_TRUE(m_compile->capture().has_debug_line_containing("MAC Merging finished with 2 MAC atoms (down from 4)"));
}

// Without the density option the operation spreads atoms over separate locations when at least
// four DSP blocks exist, so each atom keeps its own top result bit 17.
TEST_F(MacMerge, WithoutDensityFourNineByNinesSpreadOnePerLocation) {
    for (int i = 0; i < 4; ++i) add_mac(0, 9, 18);
    compile();
    ASSERT_GE(dsp_desc()->get_int_data(DEV_ELEMENT_DESC_INT_NUM_BLOCKS), 4);
    ASSERT_TRUE(run_op());
    EXPECT_EQ(netlist_macs().size(), 4u);
    for (const MAC_FIXTURE& fixture : m_macs) {
        EXPECT_EQ(result_driver(fixture.result[17]), std::make_pair(fixture.mac, 17));
    }
    EXPECT_TRUE(m_compile->capture().has_debug_line_containing("MAC Merging finished with 4 MAC atoms (down from 4)"));
}

// Two free blocks for four MACs: the first spread empties slot 2 and the device is
// full, so slots 0 and 1 merge and the fourth MAC sits alone.
TEST_F(MacMerge, SpreadingStopsWhenTheDeviceIsFull) {
    for (int i = 0; i < 4; ++i) add_mac(0, 9, 18);
    compile();
    // Set after compile() so that the operation sees only two blocks.
    dsp_desc()->edit_data().set_int(DEV_ELEMENT_DESC_INT_NUM_BLOCKS, 2);
    ASSERT_TRUE(run_op());
    EXPECT_EQ(netlist_macs().size(), 2u);
    // m_macs[1] operand bit 0 now sits at bit 9*1+0 of m_macs[0].
    EXPECT_EQ(source_of(m_macs[0].mac, FTK_TEST_MAC_DATAA0, 9), m_macs[1].a[0]);
}

// Two unmergeable atoms and one block: the operation returns false, posts a single 184035 naming
// both counts, and leaves the netlist unchanged.
TEST_F(MacMerge, MoreBlocksThanTheDeviceOffersIsError184035) {
    add_mac(9, 9, 18);  // 27x27: never merged
    add_mac(9, 9, 18);
    compile();
    dsp_desc()->edit_data().set_int(DEV_ELEMENT_DESC_INT_NUM_BLOCKS, 1);
    EXPECT_FALSE(run_op());
    const auto records = m_compile->capture().records_with_number(184035);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find("Design uses 2 DSP blocks, but only 1 DSP blocks are available in the device"),
              std::string::npos);
    EXPECT_EQ(netlist_macs().size(), 2u);
}

// The first compile only reads the block count. The design is then rebuilt with blocks+2 mode-9
// atoms, so two atoms cannot be placed. A single 184036 is expected, with one sub-message for each
// of those two atoms, and no 184035.
TEST_F(MacMerge, UnplaceableMacsAreError184036WithOneNodePerMac) {
    add_mac(0, 9, 18);
    compile();
    const int blocks = dsp_desc()->get_int_data(DEV_ELEMENT_DESC_INT_NUM_BLOCKS);
    m_compile.reset();
    m_builder = std::make_unique<DESIGN_BUILDER>("macs", DEV_FAMILY_TORVIK);
    m_macs.clear();
    m_macs.reserve(static_cast<size_t>(blocks) + 2);
    // The reserve above keeps m_macs from reallocating while blocks+2 fixtures are added.
    for (int i = 0; i < blocks + 2; ++i) add_mac(9, 1, 1);
    compile();
    EXPECT_FALSE(run_op());
    const auto records = m_compile->capture().records_with_number(184036);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].sub_messages.size(), 2u);
    EXPECT_EQ(m_compile->capture().count_with_number(184035), 0u);
}

// With no DSP atoms the operation succeeds and posts no records, but it still logs its final
// count.
TEST_F(MacMerge, NoDspAtomsIsNothingToDo) {
    cell("lonely");
    compile();
    EXPECT_TRUE(run_op());
    EXPECT_TRUE(m_compile->capture().records().empty());
    EXPECT_TRUE(m_compile->capture().has_debug_line_containing("MAC Merging finished with 0 MAC atoms (down from 0)"));
}

// Expected modes are 0 for 9x9 with 9-bit operands, -1 for a 10-bit operand, 1 for mode 2 with 33
// result bits, 3 for mode 2 with 32 result bits, and -1 once a RESULT1 connection is added. A
// compact atom and a partial atom are not compatible with each other.
TEST_F(MacMerge, MergeableModeOfAtoms) {
    add_mac(0, 9, 18);
    add_mac(0, 10, 18);  // a 10-bit operand
    add_mac(2, 18, 33);  // compact
    add_mac(2, 18, 32);  // partial
    MAC_FIXTURE& full_with_second_result = add_mac(2, 18, 32);
    m_builder->connect(full_with_second_result.mac, RESULT1, 0, full_with_second_result.result[0], DB_IPORT_DATAB, 0);
    FITCC_ENV* env = compile();
    FTK_YDSP_MERGE_UTIL_TK tk(env);
    const int expected[] = {0, -1, 1, 3, -1};
    for (size_t i = 0; i < m_macs.size(); ++i) {
        EXPECT_EQ(tk.get_mergeable_mode_of_atom(m_macs[i].mac), expected[i]) << i;
    }
    FTK_MAC_ATOM_VECTOR compact_and_partial{m_macs[2].mac, m_macs[3].mac};
    EXPECT_FALSE(tk.mac_atoms_are_compatible(&compact_and_partial, nullptr));
}

// Spreading moves the slot-1 MAC but not the slot-2 one, whose window is full: the
// location keeps slots 0 and 2 and must still merge, or it counts one block for two atoms.
TEST_F(MacMerge, SpreadingThatEmptiesSlotOneStillMergesTheLocation) {
    CDB_ATOM_NODE* blocker = add_mac(9, 9, 18).mac;
    CDB_ATOM_NODE* anchor = add_mac(0, 9, 18).mac;
    CDB_ATOM_NODE* movable = add_mac(0, 9, 18).mac;
    CDB_ATOM_NODE* stuck = add_mac(0, 9, 18).mac;
    FITCC_ENV* env = compile();
    int x = -1;
    std::vector<int> rows;
    // Takes the first column with at least three DSP rows; x stays at the last column scanned, so
    // the ASSERT below fails if no column within 64 qualifies.
    for (int cx = 0; cx < 64 && rows.size() < 3; ++cx) {
        rows.clear();
        for (int cy = 0; cy < 64; ++cy) {
            if (env->get_device()->get_physical_location_type(cx, cy, 0) == FITCC_PHYSICAL_LOCATION_DSP) {
                rows.push_back(cy);
            }
        }
        x = cx;
    }
    ASSERT_GE(rows.size(), 3u);
    // Adds a user location constraint keyed by the atom id.
    auto lock = [&](CDB_ATOM_NODE* mac, const FMAIN_LOCKED_CONSTRAINT& locked) {
        env->get_design()->add_atom_location_constraint(static_cast<int>(mac->get_id()),
                                                        FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
                                                        FMAIN_USER_ASSIGNMENT_SOURCE);
    };
    // blocker is mode 9 and fills rows[0] alone, and anchor is fixed at rows[1].
    lock(blocker, FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_DSP, x, rows[0], 0));
    lock(anchor, FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_DSP, x, rows[1], 0));
    // movable may spread to rows[2]. stuck's window rows[0]..rows[1] has rows[0] taken, so it
    // stays and merges into anchor at bit 9.
    lock(movable, FMAIN_LOCKED_CONSTRAINT::make_region(x, rows[1], x, rows[2]));
    lock(stuck, FMAIN_LOCKED_CONSTRAINT::make_region(x, rows[0], x, rows[1]));

    ASSERT_TRUE(run_op());
    EXPECT_EQ(netlist_macs(), (std::vector<CDB_ATOM_NODE*>{blocker, anchor, movable}));
    EXPECT_EQ(source_of(anchor, FTK_TEST_MAC_DATAA0, 9), m_macs[3].a[0]);
    EXPECT_TRUE(m_compile->capture().has_debug_line_containing("MAC Merging finished with 3 MAC atoms (down from 4)"));
}

// Runs the full compile rather than the operation alone, and expects the merged atom's id among
// the traced arguments of cut_add_observable_oterms.
TEST_F(MacMerge, WholeCompileMergesInThePrefitPipeline) {
    for (int i = 0; i < 4; ++i) add_mac(0, 9, 18);
    m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, m_builder->take());
    m_compile->set_on("ftk_mac_merge_for_density");
    m_compile->capture().enable_debug("FTK", 4);
    m_compile->run();
    EXPECT_TRUE(m_compile->capture().has_debug_line_containing("MAC Merging finished with 2 MAC atoms (down from 4)"));
    const std::vector<FITCC_TRACE_ENTRY> trace = fitcc_trace();
    const std::string merged_id = std::to_string(m_macs[0].mac->get_id());
    EXPECT_GE(std::count_if(trace.begin(), trace.end(),
                            [&](const FITCC_TRACE_ENTRY& entry) {
                                return entry.op == "cut_add_observable_oterms" && entry.args == merged_id;
                            }),
              1);
}

// Both atoms register operand 405 on clock 1, from different clock signals.
struct CLOCK_CASE {
    int basic_mode;
    // true connects clocks 0 to 3 of the first atom, false connects only clock 0.
    bool first_uses_every_clock;
    bool compatible;
};

class MacMergeClocks : public MacMerge, public ::testing::WithParamInterface<CLOCK_CASE> {};

TEST_P(MacMergeClocks, DifferentClocksNeedAFreeClockOfTheFirstAtom) {
    const CLOCK_CASE& param = GetParam();
    // Mode 0 uses 9-bit operands and other modes use 18-bit operands.
    const int bits = param.basic_mode == 0 ? 9 : 18;
    CDB_ATOM_NODE* mac1 = add_mac(param.basic_mode, bits, 18).mac;
    CDB_ATOM_NODE* mac2 = add_mac(param.basic_mode, bits, 18).mac;
    const int used_clocks = param.first_uses_every_clock ? 4 : 1;
    for (int clk = 0; clk < used_clocks; ++clk) {
        m_builder->connect(cell("clk" + std::to_string(clk)), DB_OPORT_COMBOUT, 0, mac1, DB_IPORT_CLK,
                           static_cast<unsigned short>(clk));
    }
    // The second atom's clock 0 comes from a different signal, so both atoms cannot share clock 1
    // unless the first atom has a free clock.
    m_builder->connect(cell("other_clk"), DB_OPORT_COMBOUT, 0, mac2, DB_IPORT_CLK, 0);
    for (CDB_ATOM_NODE* mac : {mac1, mac2}) {
        m_builder->set_enum(mac, static_cast<CGA_ENUM_DATA_ENUM>(161), 1);
        m_builder->set_enum(mac, static_cast<CGA_ENUM_DATA_ENUM>(150), 1);
    }
    FITCC_ENV* env = compile();
    const CUT_MAC_UNIFIED_UTIL mac_util(DEV_FAMILY_TORVIK);
    // Both atoms register DATAA0 on clock 1. Mode 2 with one used clock is compatible, mode 2 with
    // all four clocks used is not, and mode 0 is not.
    mac_util.set_input_port_clock(mac1, FTK_TEST_MAC_DATAA0, 1);
    mac_util.set_input_port_clock(mac2, FTK_TEST_MAC_DATAA0, 1);
    FTK_YDSP_MERGE_UTIL_TK tk(env);
    FTK_MAC_ATOM_VECTOR pair{mac1, mac2};
    EXPECT_EQ(tk.mac_atoms_are_compatible(&pair, nullptr), param.compatible);
}

INSTANTIATE_TEST_SUITE_P(Cases, MacMergeClocks,
                         ::testing::Values(CLOCK_CASE{2, false, true}, CLOCK_CASE{2, true, false},
                                           CLOCK_CASE{0, false, false}));

// Upper and lower locations each hold a compact 18x18; the shared one takes slot 1 of both.
TEST_F(MacMerge, TorvikCompactTrioBecomesTwoAtoms) {
    MAC_FIXTURE& upper = add_mac(2, 18, 36);
    MAC_FIXTURE& lower = add_mac(2, 18, 48);
    MAC_FIXTURE& shared = add_mac(2, 18, 48);
    CDB_ATOM_NODE* u = upper.mac;
    CDB_ATOM_NODE* l = lower.mac;
    CDB_ATOM_NODE* s = shared.mac;
    for (CDB_ATOM_NODE* mac : {u, l, s}) {
        m_builder->set_enum(mac, static_cast<CGA_ENUM_DATA_ENUM>(161), 1);
        m_builder->set_enum(mac, static_cast<CGA_ENUM_DATA_ENUM>(150), 1);
    }
    // Signedness is set after compile() so that it is checked through the merged ports.
    FITCC_ENV* env = compile();
    const CUT_MAC_UNIFIED_UTIL mac_util(DEV_FAMILY_TORVIK);
    mac_util.set_input_port_signed(s, FTK_TEST_MAC_DATAA0, true);
    mac_util.set_input_port_signed(l, FTK_TEST_MAC_DATAB0, true);
    {
        FTK_YDSP_MERGE_UTIL_TK tk(env);
        FTK_MAC_ATOM_VECTOR atoms{u, l, s};
        // tk is scoped to the merge, so the checks below run after it is destroyed.
        ASSERT_TRUE(tk.merge_mac_atoms(&atoms, 1));
    }
    const std::vector<CDB_ATOM_NODE*> macs = netlist_macs();
    // upper keeps slot 0 of u and takes shared in slot 1. lower moves to slot 1 of l, and shared
    // fills slot 0 of l.
    ASSERT_EQ(macs, (std::vector<CDB_ATOM_NODE*>{u, l}));
    for (unsigned short bit = 0; bit < 18; ++bit) {
        EXPECT_EQ(source_of(u, FTK_TEST_MAC_DATAA0, bit), upper.a[bit]);
        EXPECT_EQ(source_of(u, FTK_TEST_MAC_DATAA1, bit), shared.a[bit]);
        EXPECT_EQ(source_of(u, FTK_TEST_MAC_DATAB1, bit), shared.b[bit]);
        EXPECT_EQ(source_of(l, FTK_TEST_MAC_DATAA1, bit), lower.a[bit]);
        EXPECT_EQ(source_of(l, FTK_TEST_MAC_DATAB1, bit), lower.b[bit]);
        EXPECT_EQ(source_of(l, FTK_TEST_MAC_DATAA0, bit), shared.a[bit]);
        EXPECT_EQ(source_of(l, FTK_TEST_MAC_DATAB0, bit), shared.b[bit]);
    }
    for (int bit = 0; bit < 36; ++bit) {
        EXPECT_EQ(result_driver(upper.result[bit]), std::make_pair(u, bit));
        EXPECT_EQ(result_driver(lower.result[bit]), std::make_pair(l, bit));
    }
    // Result 363 of the lower atom drives only what its first 36 bits drove.
    for (int bit = 36; bit < 48; ++bit) EXPECT_EQ(result_driver(lower.result[bit]).first, nullptr);
    // shared's result bits 0 to 17 now read from u bits 0 to 17, and bits 18 to 47 read from l
    // bits 0 to 29.
    for (int bit = 0; bit < 18; ++bit) EXPECT_EQ(result_driver(shared.result[bit]), std::make_pair(u, bit));
    for (int bit = 18; bit < 48; ++bit) EXPECT_EQ(result_driver(shared.result[bit]), std::make_pair(l, bit - 18));
    // The lower atom's carry-in is chained from the upper atom.
    EXPECT_EQ(source_of(l, DB_IPORT_CIN, 0), u);

    const CGA_INTERFACE* cga = cga_current_interface();
    int sub_location = -1;
    ASSERT_TRUE(cga->get_int_data(u, CGA_INT_MAC_MODE_SUB_LOCATION, &sub_location));
    EXPECT_EQ(sub_location, 0);
    ASSERT_TRUE(cga->get_int_data(l, CGA_INT_MAC_MODE_SUB_LOCATION, &sub_location));
    EXPECT_EQ(sub_location, 1);
    EXPECT_EQ(mac_util.get_basic_mode(u), 1);
    EXPECT_EQ(mac_util.get_basic_mode(l), 1);
    // Signedness follows each operand to its new port: shared A is signed on u DATAA1 and l
    // DATAA0, and lower B is signed on l DATAB1.
    EXPECT_TRUE(mac_util.is_input_port_signed(u, FTK_TEST_MAC_DATAA1));
    EXPECT_FALSE(mac_util.is_input_port_signed(u, FTK_TEST_MAC_DATAB1));
    EXPECT_FALSE(mac_util.is_input_port_signed(l, FTK_TEST_MAC_DATAA1));
    EXPECT_TRUE(mac_util.is_input_port_signed(l, FTK_TEST_MAC_DATAB1));
    EXPECT_TRUE(mac_util.is_input_port_signed(l, FTK_TEST_MAC_DATAA0));
    EXPECT_FALSE(mac_util.is_input_port_signed(l, FTK_TEST_MAC_DATAB0));
}

TEST_F(MacMerge, FamilyTablesOfMergeParameters) {
    add_mac(0, 9, 18);
    FITCC_ENV* env = compile();
    int max_macs[3];
    int num_locs[3];
    int modes[3];
    FTK_YDSP_MERGE_UTIL_TK tk(env);
    // The TK tables pair up by index. Mode 0 (9x9) allows up to 3 atoms in one location, which
    // matches the density test merging three.
    tk.get_params_for_family(3, max_macs, num_locs, modes);
    EXPECT_EQ(std::vector<int>(modes, modes + 3), (std::vector<int>{1, 3, 0}));
    EXPECT_EQ(std::vector<int>(num_locs, num_locs + 3), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(std::vector<int>(max_macs, max_macs + 3), (std::vector<int>{2, 2, 3}));
    FTK_YDSP_MERGE_UTIL_DRALEN dralen(env);
    dralen.get_params_for_family(3, max_macs, num_locs, modes);
    EXPECT_EQ(std::vector<int>(modes, modes + 3), (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(std::vector<int>(max_macs, max_macs + 3), (std::vector<int>{2, 3, 2}));
    // Only 3 merge types are accepted; any other count raises HOST_INTERNAL_ERROR and records the
    // failed condition.
    try {
        tk.get_params_for_family(2, max_macs, num_locs, modes);
        FAIL();
    } catch (const HOST_INTERNAL_ERROR&) {
        ASSERT_FALSE(m_compile->capture().internal_errors().empty());
        EXPECT_EQ(m_compile->capture().internal_errors().back().condition, "num_merge_types == 3");
    }
}

}  // namespace

// The floorplan finds the DSP columns through the physical location type, which is the
// DSP block element's number.
TEST_F(MacMerge, TheFloorplanFindsEveryDspBlockByItsElementNumber) {
    FITCC_ENV* env = compile();
    const DYGR_PLACE_INFO* place_info =
        DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info()->get_place_info();
    std::set<std::pair<int, int>> blocks;
    // Collects the coordinates of every DSP block from the place info.
    for (int i = 0; i < place_info->get_num_element(DEV_ELEMENT_DSP); ++i) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(place_info->get_global_id(DEV_ELEMENT_DSP, i));
        blocks.insert({block->get_x(), block->get_y()});
    }
    std::set<std::pair<int, int>> typed;
    for (int x = 0; x < place_info->get_nx(); ++x) {
        for (int y = 0; y < place_info->get_ny(); ++y) {
            // Marks every grid position whose physical location type is the DSP element number;
            // this set must equal the block set.
            if (env->get_device()->get_physical_location_type(x, y, 0) == 262) typed.insert({x, y});
        }
    }
    EXPECT_FALSE(blocks.empty());
    EXPECT_EQ(typed, blocks);
}
