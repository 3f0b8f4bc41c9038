/*
 * Tests how the reconfiguration operation traces back from an SNMM atom's inputs to find its
 * logical interface number and its channel-map RAM slices. fill_map_ram_cell_from_snmm_atom walks
 * drivers backwards from the SNMM address and write ports, through logic cells and registers. It
 * reads the interface number from a register's name and collects a RAM only at limited depths. The
 * cases cover the name patterns for the number, the depth limits, disagreements between inputs,
 * and a reconvergent netlist that must be traced once per atom to finish in time.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "host/cdb/cdb_atom_node.h"
#include "tests/support/ftk_test_hssi_reconfig.h"

namespace {

// Prepend the fixture's name constants, so register and RAM names match what the trace looks for.
std::string pif_name(const std::string& suffix) { return std::string(FTK_TEST_HSSI_RECONFIG::PIF) + suffix; }
std::string lif_name(const std::string& suffix) { return std::string(FTK_TEST_HSSI_RECONFIG::LIF) + suffix; }

// What one SNMM atom's trace found: its number and the RAM slices collected.
struct TRACE_RESULT {
    // -2 stays only if the trace never writes the number; a trace that finds none writes -1.
    int number = -2;
    std::vector<unsigned> rams;
};

// Runs the trace for one SNMM atom into a RAM cell local to the call and copies out the RAM ids it
// collected.
TRACE_RESULT trace_snmm(FTK_TEST_HSSI_RECONFIG& r, const char* snmm_name = "xcvr|snmm") {
    TRACE_RESULT result;
    FTK_HSSI_RECONFIG_RAM_CELL cell;
    r.op()->fill_map_ram_cell_from_snmm_atom(r.atom(snmm_name), &result.number, &cell);
    result.rams.assign(cell.get_atom_ids().begin(), cell.get_atom_ids().end());
    return result;
}

struct NUMBER_CASE {
    const char* name;
    // The bracketed part holds decimal digits. An empty pair gives 0, and any other character,
    // other brackets, no brackets, or ten digits give -1.
    const char* suffix;  // after the arbiter fragment
    int number;
};

const NUMBER_CASE s_number_cases[] = {
    {"Seven", "[7]|req", 7},         {"Twelve", "[12]", 12},       {"EmptyBrackets", "[]", 0},
    {"LetterInside", "[7a]", -1},    {"Parentheses", "(7)", -1},   {"Nothing", "", -1},
    {"TenDigits", "[1234567890]", -1}, {"NineDigits", "[123456789]", 123456789},
};

class FtkHssiReconfigTraceNumber : public ::testing::TestWithParam<NUMBER_CASE> {};

// SNMMADDRESS[0] <- driver <- arbiter register <- channel-map RAM.
TEST_P(FtkHssiReconfigTraceNumber, ArbiterRegisterNameGivesTheInterface) {
    const NUMBER_CASE& c = GetParam();
    FTK_TEST_HSSI_RECONFIG r;
    CDB_ATOM_NODE* snmm = r.snmm("xcvr|snmm");
    CDB_ATOM_NODE* driver = r.lcell("ctrl|drv");
    // The register's name carries the interface number; it is fed by the RAM and feeds the driver
    // of SNMMADDRESS bit 0.
    CDB_ATOM_NODE* reg = r.ff(pif_name(c.suffix));
    CDB_ATOM_NODE* ram = r.ram(lif_name("|ram0"), "map.mif");
    r.drive(driver, snmm, DB_IPORT_SNMMADDRESS, 0);
    r.drive(reg, driver, DB_IPORT_DATAC);
    r.drive(ram, reg, DB_IPORT_DATAIN);
    r.start();
    // The name parse alone and the full trace must agree; in every case the RAM behind the
    // register is still collected.
    EXPECT_EQ(r.op()->find_reconfig_ip_logical_if_number(r.atom(pif_name(c.suffix))), c.number);
    const TRACE_RESULT result = trace_snmm(r);
    EXPECT_EQ(result.number, c.number);
    EXPECT_EQ(result.rams, std::vector<unsigned>{r.id(lif_name("|ram0"))});
}

INSTANTIATE_TEST_SUITE_P(Names, FtkHssiReconfigTraceNumber, ::testing::ValuesIn(s_number_cases),
                         [](const ::testing::TestParamInfo<NUMBER_CASE>& info) { return info.param.name; });

TEST(FtkHssiReconfigTrace, OnlyRegistersAndNamedRamsCount) {
    FTK_TEST_HSSI_RECONFIG r;
    // A logic cell named like an arbiter register yields -1, since only registers count.
    r.lcell(pif_name("[3]"));
    r.ram(lif_name("|ram0"), "map.mif");
    r.ram("ctrl|other_ram", "map.mif");
    r.start();
    EXPECT_EQ(r.op()->find_reconfig_ip_logical_if_number(r.atom(pif_name("[3]"))), -1);
    // Only a RAM named with the map fragment is taken as a channel-map RAM.
    EXPECT_TRUE(r.op()->matches_channel_ram_signature(r.atom(lif_name("|ram0"))));
    EXPECT_FALSE(r.op()->matches_channel_ram_signature(r.atom("ctrl|other_ram")));
    DB_INPUT_PORT_TYPE port = DB_MAX_INPUT_PORT_TYPE;
    // Input index 6 of a logic cell is CIN, and index 7 is past its inputs.
    get_iport_type(r.atom(pif_name("[3]")), 6, &port);
    EXPECT_EQ(port, DB_IPORT_CIN);
    FTK_EXPECT_INTERNAL_ERROR(get_iport_type(r.atom(pif_name("[3]")), 7, &port), "iport_num_index < num_elements");
    // Port numbering is defined only for logic cells and registers, so asking it for a RAM is an
    // internal error.
    FTK_EXPECT_INTERNAL_ERROR(get_iport_num_for_atom(r.atom("ctrl|other_ram")), "node->is_lcell_comb() || node->is_ff()");
}

// The path from SNMMADDRESS[0] back to a RAM: 'c' a logic cell, 'r' a register, the
// direct driver first; the RAM drives the last atom (or the SNMM input itself).
struct DEPTH_CASE {
    const char* name;
    std::string path;
    const char* ram_name;  // null: a channel-map RAM slice
    bool collected;
};

// A RAM is collected behind one logic cell or register and one register, or behind up to 20 logic
// cells. It is not collected when it drives the SNMM input directly, behind a second register, at
// 21 logic cells, or when its name lacks the map fragment.
const DEPTH_CASE s_depth_cases[] = {
    {"RamDrivesTheSnmmInput", "", nullptr, false},
    {"BehindDriverAndOneRegister", "cr", nullptr, true},
    {"BehindRegisterDriverAndOneRegister", "rr", nullptr, true},
    {"BehindDriverAndTwoRegisters", "crr", nullptr, false},
    {"BehindTwentyLogicCells", std::string(20, 'c'), nullptr, true},
    {"BehindTwentyOneLogicCells", std::string(21, 'c'), nullptr, false},
    {"RamWithoutTheMapName", "c", "ctrl|tk_xrbasic_other:lif", false},
};

class FtkHssiReconfigTraceDepth : public ::testing::TestWithParam<DEPTH_CASE> {};

TEST_P(FtkHssiReconfigTraceDepth, RamIsCollectedOnlyAsTheSourceOfAnExpandedAtom) {
    const DEPTH_CASE& c = GetParam();
    FTK_TEST_HSSI_RECONFIG r;
    CDB_ATOM_NODE* sink = r.snmm("xcvr|snmm");
    DB_INPUT_PORT_TYPE port = DB_IPORT_SNMMADDRESS;
    // Builds the chain outward from the SNMM input; each new atom drives the previous one,
    // registers through DATAIN and logic cells through DATAA.
    for (size_t i = 0; i < c.path.size(); ++i) {
        const std::string name = "ctrl|path" + std::to_string(i);
        CDB_ATOM_NODE* atom = c.path[i] == 'r' ? r.ff(name) : r.lcell(name);
        r.drive(atom, sink, port);
        sink = atom;
        port = c.path[i] == 'r' ? DB_IPORT_DATAIN : DB_IPORT_DATAA;
    }
    const std::string ram_name = c.ram_name ? c.ram_name : lif_name("|ram0");
    r.drive(r.ram(ram_name, "map.mif"), sink, port);
    r.start();
    const TRACE_RESULT result = trace_snmm(r);
    EXPECT_EQ(result.rams.size(), c.collected ? 1u : 0u);
    if (c.collected) {
        EXPECT_EQ(result.rams[0], r.id(ram_name));
    }
    // No register on these paths carries a number, so the trace reports -1.
    EXPECT_EQ(result.number, -1);
}

INSTANTIATE_TEST_SUITE_P(Paths, FtkHssiReconfigTraceDepth, ::testing::ValuesIn(s_depth_cases),
                         [](const ::testing::TestParamInfo<DEPTH_CASE>& info) { return info.param.name; });

// Arbiter registers behind inputs of one SNMM atom: (port, bit, interface), -1 none.
struct CONFLICT_CASE {
    const char* name;
    std::vector<std::pair<int, int>> address_numbers;  // (address bit, interface)
    int write_number;
    int write_data_number;
    int expected;  // -2: the internal error
};

// Address bits must agree with each other and with the write port. Write data is ignored, so 9
// there does not clash with 4. A write number with no address number is still a conflict.
const CONFLICT_CASE s_conflict_cases[] = {
    {"AddressBitsAgree", {{0, 4}, {3, 4}}, 4, -1, 4},
    {"WriteDataIsNotRead", {{0, 4}}, -1, 9, 4},
    {"AddressBitsDiffer", {{0, 4}, {1, 5}}, -1, -1, -2},
    {"WriteNamesAnotherNumber", {{0, 4}}, 5, -1, -2},
    {"WriteNamesOneTheAddressLacks", {}, 5, -1, -2},
};

class FtkHssiReconfigTraceConflict : public ::testing::TestWithParam<CONFLICT_CASE> {};

TEST_P(FtkHssiReconfigTraceConflict, OneSnmmAtomHasOneInterface) {
    const CONFLICT_CASE& c = GetParam();
    FTK_TEST_HSSI_RECONFIG r;
    CDB_ATOM_NODE* snmm = r.snmm("xcvr|snmm");
    CDB_ATOM_NODE* ram = r.ram(lif_name("|ram0"), "map.mif");
    int serial = 0;
    // SNMM input <- logic cell <- register named for the interface <- the RAM.
    auto feed = [&](DB_INPUT_PORT_TYPE port, unsigned short bit, int number) {
        // The serial tag keeps each driver and register name distinct when two feeds use the same
        // number.
        const std::string tag = std::to_string(serial++);
        CDB_ATOM_NODE* driver = r.lcell("ctrl|drv" + tag);
        CDB_ATOM_NODE* reg = r.ff(pif_name("[" + std::to_string(number) + "]|r" + tag));
        r.drive(driver, snmm, port, bit);
        r.drive(reg, driver, DB_IPORT_DATAB);
        r.drive(ram, reg, DB_IPORT_DATAIN);
    };
    for (const auto& [bit, number] : c.address_numbers)
        feed(DB_IPORT_SNMMADDRESS, static_cast<unsigned short>(bit), number);
    if (c.write_number != -1) feed(DB_IPORT_SNMMWRITE, 0, c.write_number);
    if (c.write_data_number != -1) feed(DB_IPORT_SNMMWRITEDATA, 5, c.write_data_number);
    r.start();
    if (c.expected == -2) {
        FTK_EXPECT_INTERNAL_ERROR(trace_snmm(r), "current_logical_if_number == found_logical_if_number");
        return;
    }
    EXPECT_EQ(trace_snmm(r).number, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FtkHssiReconfigTraceConflict, ::testing::ValuesIn(s_conflict_cases),
                         [](const ::testing::TestParamInfo<CONFLICT_CASE>& info) { return info.param.name; });

// Twenty layers of seven-input cells, each fed by the whole layer below: every path
// reaches the bottom, and each atom's expansion is reused instead of redone.
TEST(FtkHssiReconfigTrace, ReconvergentLogicTracesQuickly) {
    constexpr int layers = 20;
    constexpr DB_INPUT_PORT_TYPE inputs[] = {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD,
                                             DB_IPORT_DATAE, DB_IPORT_DATAF, DB_IPORT_CIN};
    FTK_TEST_HSSI_RECONFIG r;
    CDB_ATOM_NODE* snmm = r.snmm("xcvr|snmm");
    std::vector<std::vector<CDB_ATOM_NODE*>> cells(layers);
    for (int layer = 0; layer < layers; ++layer)
        for (int i = 0; i < 7; ++i)
            cells[layer].push_back(r.lcell("ctrl|l" + std::to_string(layer) + "_" + std::to_string(i)));
    r.drive(cells[0][0], snmm, DB_IPORT_SNMMADDRESS, 0);
    for (int layer = 0; layer + 1 < layers; ++layer)
        for (CDB_ATOM_NODE* cell : cells[layer])
            for (int i = 0; i < 7; ++i) r.drive(cells[layer + 1][i], cell, inputs[i]);
    CDB_ATOM_NODE* reg = r.ff(pif_name("[6]"));
    CDB_ATOM_NODE* ram = r.ram(lif_name("|ram0"), "map.mif");
    for (CDB_ATOM_NODE* cell : cells[layers - 1]) {
        r.drive(reg, cell, DB_IPORT_DATAA);
        r.drive(ram, cell, DB_IPORT_DATAB);
    }
    r.start({{"ftk_hssi_reconfig_deep_debug_mode", "on"}});

    const auto begin = std::chrono::steady_clock::now();
    const TRACE_RESULT result = trace_snmm(r);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Without reuse of each atom's expansion, 20 layers of 7-way fan-in would mean about 7^19
    // paths; the one-second limit catches that.
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(result.number, 6);
    EXPECT_EQ(result.rams, std::vector<unsigned>{r.id(lif_name("|ram0"))});
    // Each atom is expanded once at its depth: one line per input it has.
    EXPECT_EQ(r.capture().debug_lines_containing("TRAV found atom id").size(), static_cast<size_t>(7 + 18 * 7 * 7 + 7 * 2));
    EXPECT_TRUE(r.capture().has_debug_line_containing(
        "FTK_HSSI_RECONFIG_OP: Found logical if number 6 from SNMMADDRESS[0] port of SNMM atom"));
}

}  // namespace
