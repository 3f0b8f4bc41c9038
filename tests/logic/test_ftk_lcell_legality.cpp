/*
 * Tests FTK_LCELL_LEGALITY: ale_is_legal over two combinational and two register positions of an
 * ALM, hle_is_legal over one combinational node and one register, and ale_located_in_mlab. A table
 * of RULE_CASEs builds each netlist through NETLIST, names the atoms for the four positions,
 * optionally places them once the compile exists, and lists the exact reasons ale_is_legal must
 * return. A result counts as legal exactly when that list is empty. Further tests cover HLE rules,
 * the debug lines a failed rule writes, and internal errors on unexpected device or environment
 * data.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/logic/ftk_lcell_legality.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design_builder.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_blk_type_info.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/dev/dev_device.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"
#include "tests/support/ftk_test_module.h"

namespace {

// The rule reasons below are matched by whole text. comb0 and comb1 stand for ALM combinational
// positions 0 and 1, and ff0 and ff1 for register positions 0 and 1. A LUT register put in comb1
// is reported as a register node in combinational position 1.
const char* const R_COMB0_NOT_COMB = "node in ALM combinational position 0 is not a combinational node";
const char* const R_SHAREOUT =
    "shareout port of combinational node in ALM combinational position 0 does not feed sharein port of "
    "combinational node in ALM combinational position 1";
const char* const R_COUT =
    "cout port of combinational node in ALM combinational position 0 does not feed cin port of combinational node "
    "in ALM combinational position 1";
const char* const R_SHAREIN =
    "sharein port of combinational node in ALM combinational position 1 is not fed by shareout port of "
    "combinational node in ALM combinational position 0";
const char* const R_CIN =
    "cin port of combinational node in ALM combinational position 1 is not fed by cout port of combinational node "
    "in ALM combinational position 0";
const char* const R_COMB1_NOT_COMB = "node in ALM combinational position 1 is not a combinational node";
const char* const R_FF0_NOT_FF = "node in ALM register position 0 is not a register node";
const char* const R_FF0_ILLEGAL = "register node in ALM register position 0 is illegal";
const char* const R_FF1_ILLEGAL = "register node in ALM register position 1 is illegal";
const char* const R_FF0_D =
    "d port of register node in ALM register position 0 is fed by a node not in ALM combinational position 0";
const char* const R_FF1_D =
    "d port of register node in ALM register position 1 is fed by a node not in ALM combinational position 1 or in "
    "ALM register position 0";
const char* const R_FF0_ASDATA =
    "asdata port of register node in ALM register position 0 does not share signal source of either datae port of "
    "combinational node in ALM combinational position 0 or dataf port of combinational node in ALM combinational "
    "position 1";
const char* const R_FF1_ASDATA =
    "asdata port of register node in ALM register position 1 does not share signal source of either datae port of "
    "combinational node in ALM combinational position 1 or dataf port of combinational node in ALM combinational "
    "position 0";
const char* const R_EXT0 =
    "combinational node in ALM combinational position 0 is in extended_lut mode, but a second combinational node is "
    "in ALM combinational position 1";
const char* const R_ARITH_MIX =
    "combinational node in ALM combinational position 1 is in arithmetic mode, but the combinational node in ALM "
    "combinational position 0 is not in arithmetic mode";
const char* const R_DATAA =
    "dataa port of combinational node in ALM combinational position 1 has a different signal source than the dataa "
    "port of combinational node in ALM combinational position 0";
const char* const R_MAX8 = "combinational nodes require more unique inputs than the maximum number of 8 ALM LUT inputs";
const char* const R_SLM_C_D =
    "datad port of combinational node in ALM combinational position 1 has a different signal source than the datac "
    "port of combinational node in ALM combinational position 0";
const char* const R_SUMOUT0 =
    "combinational node in ALM combinational position 0 uses its sumout port, but may not do so given its "
    "configuration";
const char* const R_LUTREG_SCLR =
    "sclr port of register node in ALM combinational position 1 is connected, but combinational node is present in "
    "ALM combinational position 0";
const char* const R_LUTREG_MAX2 =
    "register node in ALM combinational position 1 is present, but combinational node in ALM combinational position "
    "0 uses more than the maximum of 2 LUT inputs";
const char* const R_LUTREG_PORTS =
    "register node in ALM combinational position 1 is present, but combinational node in ALM combinational position "
    "0 uses its dataa, datab, or datac ports";
const char* const R_LUTREG_FEED =
    "combinational node in ALM combinational position 0 does not feed register node in ALM combinational position 1";
const char* const R_SLOAD =
    "sload port of register node in ALM register position 1 has a different non-GND, non-VCC signal source than the "
    "non-GND, non-VCC signal source of the sload port of register node in ALM register position 0";
const char* const R_SCLR =
    "sclr port of register node in ALM register position 1 has a different non-GND signal source than the non-GND "
    "signal source of the sclr port of register node in ALM register position 0";
const char* const R_COMB1_ILLEGAL = "combinational node in ALM combinational position 1 is illegal";
const char* const R_LUTREG_ILLEGAL = "register node in ALM combinational position 1 is illegal";
const char* const R_FF1_NOT_FF = "node in ALM register position 1 is not a register node";
const char* const R_EXT1 =
    "combinational node in ALM combinational position 1 is in extended_lut mode, but a second combinational node is "
    "in ALM combinational position 0";
const char* const R_DATAB =
    "datab port of combinational node in ALM combinational position 1 has a different signal source than the datab "
    "port of combinational node in ALM combinational position 0";
const char* const R_SLM_D_C =
    "datac port of combinational node in ALM combinational position 1 has a different signal source than the datad "
    "port of combinational node in ALM combinational position 0";
const char* const R_SUMOUT1 =
    "combinational node in ALM combinational position 1 uses its sumout port, but may not do so given its "
    "configuration";
const char* const R_ENA =
    "ena port of register node in ALM combinational position 1 has a different signal source than the ena port of "
    "register node in ALM register position 0";
const char* const R_ACLR =
    "aclr port of register node in ALM combinational position 1 has a different signal source than the aclr port of "
    "register node in ALM register position 0";
const char* const R_CLK =
    "clk port of register node in ALM combinational position 1 has a different signal source than the clk port of "
    "register node in ALM register position 0";

// Holds the atoms for the four ALM positions, any of which may be null for an empty position.
// prefit is passed as ale_is_legal's last argument, and several cases differ only in it. For
// example, a cout from comb0 into another ALM passes prefit with comb1 empty but fails once
// placed.
struct ALM {
    CDB_ATOM_NODE* comb0 = nullptr;
    CDB_ATOM_NODE* comb1 = nullptr;
    CDB_ATOM_NODE* ff0 = nullptr;
    CDB_ATOM_NODE* ff1 = nullptr;
    bool prefit = false;
};

// Builds on a logic design and names what it adds.
class NETLIST {
public:
    // Each added atom gets its stem plus a running count that is shared across stems, giving names
    // such as sig0, cell1 and reg2, so names stay unique within one design.
    explicit NETLIST(FTK_TEST_LOGIC_DESIGN& design) : m_design(design) {}

    CDB_ATOM_NODE* signal() { return m_design.add_input(next("sig").c_str()); }
    CDB_ATOM_NODE* cell() { return m_design.add_lcell(next("cell").c_str()); }
    CDB_ATOM_NODE* reg() { return m_design.add_register(next("reg").c_str()); }
    CDB_ATOM_NODE* lut_reg() { return m_design.add_lut_register(next("lutreg").c_str()); }
    CDB_ATOM_NODE* lutram() { return m_design.add_lutram(next("lutram").c_str()); }
    // Drives the ports of `cell` from new signals, one each.
    void drive_new(CDB_ATOM_NODE* cell, std::initializer_list<DB_INPUT_PORT_TYPE> ports) {
        for (DB_INPUT_PORT_TYPE port : ports) m_design.drive(signal(), cell, port);
    }
    void drive(CDB_ATOM_NODE* source, CDB_ATOM_NODE* destination, DB_INPUT_PORT_TYPE port) {
        m_design.drive(source, destination, port);
    }
    void connect(CDB_ATOM_NODE* source, DB_OUTPUT_PORT_TYPE out, CDB_ATOM_NODE* destination, DB_INPUT_PORT_TYPE in) {
        m_design.builder().connect(source, out, destination, in);
    }
    // Gives an output a fan-out.
    void use(CDB_ATOM_NODE* cell, DB_OUTPUT_PORT_TYPE port) { connect(cell, port, reg(), DB_IPORT_DATAIN); }
    void tie_vcc(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) { m_design.builder().tie_to_vcc(atom, port); }
    void tie_gnd(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) { m_design.builder().tie_to_gnd(atom, port); }
    // An arithmetic cell: its sumout is used.
    CDB_ATOM_NODE* arith_cell() {
        CDB_ATOM_NODE* c = cell();
        use(c, DB_OPORT_SUMOUT);
        return c;
    }

private:
    std::string next(const char* stem) { return stl_sprintf("%s%d", stem, m_count++); }

    FTK_TEST_LOGIC_DESIGN& m_design;
    int m_count = 0;
};

// One row of the table. build makes the atoms and returns their positions. reasons is the exact
// ordered list that ale_is_legal must produce. place may be null. family selects both the design's
// and the compile's family.
struct RULE_CASE {
    const char* name;
    std::function<ALM(NETLIST&)> build;
    std::vector<std::string> reasons;
    // Placement after the device exists, for placed contents.
    std::function<void(const ALM&)> place = nullptr;
    DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK;
};

void place_in(CDB_ATOM_NODE* atom, bool memory_lab) {
    // Places the atom in a LAB cell by location index, choosing a memory LAB when memory_lab is
    // true and an ordinary LAB otherwise.
    atom->set_location_index(static_cast<int>(ftk_test_lab_cell_gid(ftk_test_lab_gid(memory_lab))));
}

// In cases named with Stops, a position holds the wrong node kind. The check adds that one reason
// and then ends, even where later rules would fail: RegisterInComb0Stops also puts a cell in ff0
// yet gets only the comb0 reason.
const RULE_CASE s_rule_cases[] = {
    {"AllPositionsEmpty", [](NETLIST&) { return ALM{}; }, {}},
    {"LutRamAloneInComb0", [](NETLIST& n) { return ALM{.comb0 = n.lutram()}; }, {}},
    {"RegisterInComb0Stops", [](NETLIST& n) { return ALM{.comb0 = n.reg(), .ff0 = n.cell()}; }, {R_COMB0_NOT_COMB}},
    {"PrefitCoutIntoNextAlmWithComb1Empty",
     [](NETLIST& n) {
         // comb0's cout leaves the ALM for an outside cell. Prefit with comb1 empty this passes,
         // while the same netlist checked as placed, in the next case, gets R_COUT.
         CDB_ATOM_NODE* c = n.arith_cell();
         n.connect(c, DB_OPORT_COUT, n.cell(), DB_IPORT_CIN);
         return ALM{.comb0 = c, .prefit = true};
     },
     {}},
    {"PlacedCoutIntoNextAlm",
     [](NETLIST& n) {
         CDB_ATOM_NODE* c = n.arith_cell();
         n.connect(c, DB_OPORT_COUT, n.cell(), DB_IPORT_CIN);
         return ALM{.comb0 = c};
     },
     {R_COUT}},
    {"ShareoutIntoAnotherCell",
     [](NETLIST& n) {
         // Both cells are shared-arithmetic, so the shareout link itself is valid. The only fault
         // is that its destination is not the cell in comb1.
         CDB_ATOM_NODE* c0 = n.cell();
         CDB_ATOM_NODE* other = n.cell();
         c0->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
         other->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
         n.connect(c0, DB_OPORT_SHAREOUT, other, DB_IPORT_SHAREIN);
         return ALM{.comb0 = c0, .comb1 = n.cell()};
     },
     {R_SHAREOUT}},
    {"Comb1CinFromAnotherCell",
     [](NETLIST& n) {
         // comb1's cin comes from an arithmetic cell outside the ALM rather than from comb0.
         CDB_ATOM_NODE* c1 = n.cell();
         n.connect(n.arith_cell(), DB_OPORT_COUT, c1, DB_IPORT_CIN);
         return ALM{.comb0 = n.cell(), .comb1 = c1};
     },
     {R_CIN}},
    {"Comb1CinRuleSkippedInPrefitWithComb0Empty",
     [](NETLIST& n) {
         // The same cin source as the case above, but prefit with comb0 empty the cin rule is not
         // applied.
         CDB_ATOM_NODE* c1 = n.cell();
         n.connect(n.arith_cell(), DB_OPORT_COUT, c1, DB_IPORT_CIN);
         return ALM{.comb1 = c1, .prefit = true};
     },
     {}},
    {"Comb1ShareinFromAnotherCell",
     [](NETLIST& n) {
         // comb1's sharein is fed by a cell outside the ALM, which mirrors the shareout case for
         // position 1.
         CDB_ATOM_NODE* c1 = n.cell();
         CDB_ATOM_NODE* other = n.cell();
         c1->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
         other->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
         n.connect(other, DB_OPORT_SHAREOUT, c1, DB_IPORT_SHAREIN);
         return ALM{.comb0 = n.cell(), .comb1 = c1};
     },
     {R_SHAREIN}},
    {"InputBufferInComb1Stops",
     [](NETLIST& n) { return ALM{.comb1 = n.signal(), .ff0 = n.cell()}; },
     {R_COMB1_NOT_COMB}},
    {"NonRegisterInFf0KeepsEarlierReasonsAndStops",
     [](NETLIST& n) {
         // datag outside extended-LUT mode makes the cell illegal by itself.
         CDB_ATOM_NODE* c0 = n.cell();
         // The comb0 reason comes first. The check then stops at the cell in ff0, so the cell in
         // ff1 adds no reason.
         n.drive_new(c0, {DB_IPORT_DATAG});
         return ALM{.comb0 = c0, .ff0 = n.cell(), .ff1 = n.cell()};
     },
     {FTK_TEST_LCELL_R_COMB0_ILLEGAL, R_FF0_NOT_FF}},
    {"LutRegisterInFf1Stops", [](NETLIST& n) { return ALM{.ff1 = n.lut_reg()}; }, {R_FF1_ILLEGAL}},
    {"Ff0FedByAnotherCell",
     [](NETLIST& n) {
         // ff0's data comes from a combinational cell other than comb0.
         CDB_ATOM_NODE* ff0 = n.reg();
         n.drive(n.cell(), ff0, DB_IPORT_DATAIN);
         return ALM{.comb0 = n.cell(), .ff0 = ff0};
     },
     {R_FF0_D}},
    {"Ff0FedByAnyLabRegister",
     [](NETLIST& n) {
         // A register feeding ff0 is accepted wherever it sits, so this gives no reason.
         CDB_ATOM_NODE* ff0 = n.reg();
         n.drive(n.reg(), ff0, DB_IPORT_DATAIN);
         return ALM{.comb0 = n.cell(), .ff0 = ff0};
     },
     {}},
    {"Ff1FedByALabRegisterOtherThanFf0",
     [](NETLIST& n) {
         // ff1 may take a register's output only from ff0, and this one comes from a different
         // register.
         CDB_ATOM_NODE* ff1 = n.reg();
         n.drive(n.reg(), ff1, DB_IPORT_DATAIN);
         return ALM{.comb1 = n.cell(), .ff0 = n.reg(), .ff1 = ff1};
     },
     {R_FF1_D}},
    {"Ff0TiedToVccInMemoryLabFeedingItsLutRam",
     [](NETLIST& n) {
         // A VCC-tied ff0 feeding the LUT RAM in comb0 passes only when ff0 sits in a memory LAB.
         // The next case, identical except for an ordinary LAB, gets R_FF0_D.
         CDB_ATOM_NODE* ff0 = n.reg();
         CDB_ATOM_NODE* ram = n.lutram();
         n.tie_vcc(ff0, DB_IPORT_DATAIN);
         n.drive(ff0, ram, DB_IPORT_PORTADATAIN);
         return ALM{.comb0 = ram, .ff0 = ff0};
     },
     {},
     [](const ALM& alm) { place_in(alm.ff0, true); }},
    {"Ff0TiedToVccInOrdinaryLabFeedingALutRam",
     [](NETLIST& n) {
         CDB_ATOM_NODE* ff0 = n.reg();
         CDB_ATOM_NODE* ram = n.lutram();
         n.tie_vcc(ff0, DB_IPORT_DATAIN);
         n.drive(ff0, ram, DB_IPORT_PORTADATAIN);
         return ALM{.comb0 = ram, .ff0 = ff0};
     },
     {R_FF0_D},
     [](const ALM& alm) { place_in(alm.ff0, false); }},
    {"Ff0AsdataSharesNeitherLoadInput",
     [](NETLIST& n) {
         // comb0 datae, comb1 dataf and ff0 asdata each get their own new signal, so asdata shares
         // neither load input.
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell(), .ff0 = n.reg()};
         n.drive_new(alm.comb0, {DB_IPORT_DATAE});
         n.drive_new(alm.comb1, {DB_IPORT_DATAF});
         n.drive_new(alm.ff0, {DB_IPORT_ASDATA});
         return alm;
     },
     {R_FF0_ASDATA}},
    {"Ff0AsdataSharesComb1Dataf",
     [](NETLIST& n) {
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell(), .ff0 = n.reg()};
         // One signal drives both comb1 dataf and ff0 asdata, which satisfies the asdata rule.
         CDB_ATOM_NODE* load = n.signal();
         n.drive_new(alm.comb0, {DB_IPORT_DATAE});
         n.drive(load, alm.comb1, DB_IPORT_DATAF);
         n.drive(load, alm.ff0, DB_IPORT_ASDATA);
         return alm;
     },
     {}},
    {"Ff1AsdataThroughTheLutCascadeOfAnOrdinaryLab",
     [](NETLIST& n) {
         // comb1 is set fractured and takes comb0 on datad. In an ordinary LAB this cascade lets
         // ff1's unrelated asdata pass, while the next case, differing only in placing comb1 in a
         // memory LAB, gets R_FF1_ASDATA.
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell(), .ff1 = n.reg()};
         cut_cga_set_bool_data(alm.comb1, CGA_BOOL_ALM_FRACTURED_MODE, true);
         n.drive(alm.comb0, alm.comb1, DB_IPORT_DATAD);
         n.drive_new(alm.comb0, {DB_IPORT_DATAF});
         n.drive_new(alm.ff1, {DB_IPORT_ASDATA});
         return alm;
     },
     {},
     [](const ALM& alm) { place_in(alm.comb1, false); }},
    {"Ff1AsdataHasNoLutCascadeInAMemoryLab",
     [](NETLIST& n) {
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell(), .ff1 = n.reg()};
         cut_cga_set_bool_data(alm.comb1, CGA_BOOL_ALM_FRACTURED_MODE, true);
         n.drive(alm.comb0, alm.comb1, DB_IPORT_DATAD);
         n.drive_new(alm.comb0, {DB_IPORT_DATAF});
         n.drive_new(alm.ff1, {DB_IPORT_ASDATA});
         return alm;
     },
     {R_FF1_ASDATA},
     [](const ALM& alm) { place_in(alm.comb1, true); }},
    {"TwoCombsOneInExtendedLutMode",
     [](NETLIST& n) {
         // comb0 in extended-LUT mode cannot share the ALM with a second combinational node.
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell(), .prefit = true};
         alm.comb0->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
         return alm;
     },
     {R_EXT0}},
    {"Comb1ArithmeticAfterNonArithmeticComb0",
     [](NETLIST& n) { return ALM{.comb0 = n.cell(), .comb1 = n.arith_cell(), .prefit = true}; },
     {R_ARITH_MIX}},
    {"Comb0ArithmeticBeforeNonArithmeticComb1",
     [](NETLIST& n) { return ALM{.comb0 = n.arith_cell(), .comb1 = n.cell(), .prefit = true}; },
     {}},
    {"PlacedCombsWithDifferentDataa",
     [](NETLIST& n) {
         // Placed cells must share their dataa source, and two new signals differ.
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell()};
         n.drive_new(alm.comb0, {DB_IPORT_DATAA});
         n.drive_new(alm.comb1, {DB_IPORT_DATAA});
         return alm;
     },
     {R_DATAA}},
    {"PrefitNineUniqueInputs",
     [](NETLIST& n) {
         // Five distinct signals on comb0 and four on comb1 make 9 unique inputs, which is over
         // the maximum of 8. The next case, with 5 + 3 = 8, passes.
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell(), .prefit = true};
         n.drive_new(alm.comb0, {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD, DB_IPORT_DATAE});
         n.drive_new(alm.comb1, {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD});
         return alm;
     },
     {R_MAX8}},
    {"PrefitEightUniqueInputs",
     [](NETLIST& n) {
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell(), .prefit = true};
         n.drive_new(alm.comb0, {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD, DB_IPORT_DATAE});
         n.drive_new(alm.comb1, {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC});
         return alm;
     },
     {}},
    {"PlacedSlmWithDifferentDatacAndDatad",
     [](NETLIST& n) {
         // Placed with comb0 driving datae and dataf, the check pairs comb0's datac with comb1's
         // datad. Here the two have different sources.
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell()};
         n.drive_new(alm.comb0, {DB_IPORT_DATAC, DB_IPORT_DATAE, DB_IPORT_DATAF});
         n.drive_new(alm.comb1, {DB_IPORT_DATAD});
         return alm;
     },
     {R_SLM_C_D}},
    {"PlacedSlmComb0UsesItsAdder",
     [](NETLIST& n) {
         // comb0's sumout is used while its datae and dataf are driven in a placed pair, which
         // gives R_SUMOUT0.
         ALM alm{.comb0 = n.arith_cell(), .comb1 = n.cell()};
         n.drive_new(alm.comb0, {DB_IPORT_DATAE, DB_IPORT_DATAF});
         return alm;
     },
     {R_SUMOUT0}},
    {"ArithmeticCellsInDifferentSharedArithmeticModes",
     [](NETLIST& n) {
         // Only comb0 has the shared-arithmetic bit, so the two arithmetic cells are in different
         // modes.
         ALM alm{.comb0 = n.arith_cell(), .comb1 = n.arith_cell(), .prefit = true};
         alm.comb0->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
         return alm;
     },
     {FTK_TEST_LCELL_R_SHARED_ARITH}},
    {"ArithmeticCellsWithFiveSignalsOnDataaToDatac",
     [](NETLIST& n) {
         // Three new signals on comb0 and two on comb1 make five distinct signals on dataa to
         // datac.
         ALM alm{.comb0 = n.arith_cell(), .comb1 = n.arith_cell(), .prefit = true};
         n.drive_new(alm.comb0, {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC});
         n.drive_new(alm.comb1, {DB_IPORT_DATAA, DB_IPORT_DATAB});
         return alm;
     },
     {FTK_TEST_LCELL_R_ARITH4}},
    {"ArithmeticSignalOnBothCellsCountsOnce",
     [](NETLIST& n) {
         // The signal shared on both dataa ports counts once, giving 1 + 2 + 1 = 4 distinct
         // signals, which passes.
         ALM alm{.comb0 = n.arith_cell(), .comb1 = n.arith_cell(), .prefit = true};
         CDB_ATOM_NODE* shared = n.signal();
         n.drive(shared, alm.comb0, DB_IPORT_DATAA);
         n.drive(shared, alm.comb1, DB_IPORT_DATAA);
         n.drive_new(alm.comb0, {DB_IPORT_DATAB, DB_IPORT_DATAC});
         n.drive_new(alm.comb1, {DB_IPORT_DATAB});
         return alm;
     },
     {}},
    {"ArithmeticSignalTwiceOnOneCellCountsTwice",
     [](NETLIST& n) {
         // A signal on two ports of the same cell counts twice, giving 2 + 1 + 2 = 5, which fails
         // like the five-signal case.
         ALM alm{.comb0 = n.arith_cell(), .comb1 = n.arith_cell(), .prefit = true};
         CDB_ATOM_NODE* twice = n.signal();
         n.drive(twice, alm.comb0, DB_IPORT_DATAA);
         n.drive(twice, alm.comb0, DB_IPORT_DATAB);
         n.drive_new(alm.comb0, {DB_IPORT_DATAC});
         n.drive_new(alm.comb1, {DB_IPORT_DATAA, DB_IPORT_DATAB});
         return alm;
     },
     {FTK_TEST_LCELL_R_ARITH4}},
    {"LutRegisterWithSclrBesideComb0",
     [](NETLIST& n) {
         // A LUT register in comb1 with a driven sclr cannot sit beside a combinational comb0.
         ALM alm{.comb0 = n.cell(), .comb1 = n.lut_reg()};
         n.drive_new(alm.comb1, {DB_IPORT_SCLR});
         return alm;
     },
     {R_LUTREG_SCLR}},
    {"LutRegisterSclrTiedToGndCountsAsNone",
     [](NETLIST& n) {
         // A GND-tied sclr counts as unconnected, so the sclr rule passes and the next rule fails.
         // comb0, made extended-LUT so that datag is allowed, uses datac, dataf and datag, which
         // is three inputs against the maximum of 2.
         ALM alm{.comb0 = n.cell(), .comb1 = n.lut_reg()};
         n.tie_gnd(alm.comb1, DB_IPORT_SCLR);
         alm.comb0->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
         n.drive_new(alm.comb0, {DB_IPORT_DATAC, DB_IPORT_DATAF, DB_IPORT_DATAG});
         return alm;
     },
     {R_LUTREG_MAX2}},
    {"LutRegisterBesideComb0UsingDataa",
     [](NETLIST& n) {
         ALM alm{.comb0 = n.cell(), .comb1 = n.lut_reg()};
         // comb0 uses dataa, one of the ports a LUT register in comb1 forbids.
         n.drive_new(alm.comb0, {DB_IPORT_DATAA});
         return alm;
     },
     {R_LUTREG_PORTS}},
    {"LutRegisterNotFedByComb0",
     [](NETLIST& n) {
         ALM alm{.comb0 = n.cell(), .comb1 = n.lut_reg()};
         // The LUT register takes its data from a new signal, and comb0's combout goes only to a
         // fresh register, so comb0 does not feed it.
         n.drive_new(alm.comb1, {DB_IPORT_DATAIN});
         n.use(alm.comb0, DB_OPORT_COMBOUT);
         return alm;
     },
     {R_LUTREG_FEED}},
    {"RegistersWithSloadsFromDifferentSignals",
     [](NETLIST& n) {
         ALM alm{.ff0 = n.reg(), .ff1 = n.reg()};
         // Two different driven signals on sload break the rule.
         n.drive_new(alm.ff0, {DB_IPORT_SLOAD});
         n.drive_new(alm.ff1, {DB_IPORT_SLOAD});
         return alm;
     },
     {R_SLOAD}},
    {"RegistersWithOneSloadTiedToVcc",
     [](NETLIST& n) {
         ALM alm{.ff0 = n.reg(), .ff1 = n.reg()};
         // A VCC-tied sload is not counted as a source, so only ff1's signal remains and nothing
         // conflicts.
         n.tie_vcc(alm.ff0, DB_IPORT_SLOAD);
         n.drive_new(alm.ff1, {DB_IPORT_SLOAD});
         return alm;
     },
     {}},
    {"RegistersWithSclrTiedToVccAndDriven",
     [](NETLIST& n) {
         ALM alm{.ff0 = n.reg(), .ff1 = n.reg()};
         // For sclr only GND is ignored, so a VCC tie counts as a source that differs from ff1's
         // driven signal. The next case shows that a GND tie passes.
         n.tie_vcc(alm.ff0, DB_IPORT_SCLR);
         n.drive_new(alm.ff1, {DB_IPORT_SCLR});
         return alm;
     },
     {R_SCLR}},
    {"RegistersWithSclrTiedToGndAndDriven",
     [](NETLIST& n) {
         ALM alm{.ff0 = n.reg(), .ff1 = n.reg()};
         n.tie_gnd(alm.ff0, DB_IPORT_SCLR);
         n.drive_new(alm.ff1, {DB_IPORT_SCLR});
         return alm;
     },
     {}},
    {"LutRegisterClockedWhileFf0IsNot",
     [](NETLIST& n) {
         ALM alm{.comb1 = n.lut_reg(), .ff0 = n.reg()};
         // The LUT register's clock is driven while ff0 has none, so their clock sources differ.
         n.drive_new(alm.comb1, {DB_IPORT_CLK});
         return alm;
     },
     {R_CLK}},
    {"Comb1IllegalByItself",
     [](NETLIST& n) {
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell(), .prefit = true};
         // datag outside extended-LUT mode makes comb1 illegal by itself.
         n.drive_new(alm.comb1, {DB_IPORT_DATAG});
         return alm;
     },
     {R_COMB1_ILLEGAL}},
    {"LutRegisterOnAFamilyWithoutThem",
     [](NETLIST& n) { return ALM{.comb1 = n.lut_reg(), .prefit = true}; },
     {R_LUTREG_ILLEGAL},
     nullptr,
     DEV_FAMILY_MIRTEL},
    {"LutRegisterInFf0Stops", [](NETLIST& n) { return ALM{.ff0 = n.lut_reg(), .ff1 = n.cell()}; }, {R_FF0_ILLEGAL}},
    {"CellInFf1Stops", [](NETLIST& n) { return ALM{.ff0 = n.reg(), .ff1 = n.cell()}; }, {R_FF1_NOT_FF}},
    {"Comb1InExtendedLutMode",
     [](NETLIST& n) {
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell(), .prefit = true};
         alm.comb1->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
         return alm;
     },
     {R_EXT1}},
    {"PlacedCombsWithDifferentDatab",
     [](NETLIST& n) {
         // A VCC tie on comb1's datab still differs from comb0's driven datab.
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell()};
         n.drive_new(alm.comb0, {DB_IPORT_DATAB});
         n.tie_vcc(alm.comb1, DB_IPORT_DATAB);
         return alm;
     },
     {R_DATAB}},
    {"PlacedSlmWithDifferentDatadAndDatac",
     [](NETLIST& n) {
         ALM alm{.comb0 = n.cell(), .comb1 = n.cell()};
         // The mirror of the earlier SLM case: comb1 drives datae and dataf, and its datac is
         // checked against comb0's datad.
         n.drive_new(alm.comb0, {DB_IPORT_DATAD});
         n.drive_new(alm.comb1, {DB_IPORT_DATAC, DB_IPORT_DATAE, DB_IPORT_DATAF});
         return alm;
     },
     {R_SLM_D_C}},
    {"PlacedSlmComb1UsesItsAdder",
     [](NETLIST& n) {
         // Both cells are arithmetic and comb1 drives datae and dataf, so both sumout reasons
         // appear, comb0's first.
         ALM alm{.comb0 = n.arith_cell(), .comb1 = n.arith_cell()};
         n.drive_new(alm.comb1, {DB_IPORT_DATAE, DB_IPORT_DATAF});
         return alm;
     },
     {R_SUMOUT0, R_SUMOUT1}},
    {"SlmRulesAreSkippedInPrefit",
     [](NETLIST& n) {
         // The same inputs that give an SLM reason when placed give no reason prefit, even with
         // both adders used.
         ALM alm{.comb0 = n.arith_cell(), .comb1 = n.arith_cell(), .prefit = true};
         n.drive_new(alm.comb0, {DB_IPORT_DATAC, DB_IPORT_DATAE, DB_IPORT_DATAF});
         n.drive_new(alm.comb1, {DB_IPORT_DATAD});
         return alm;
     },
     {}},
    {"LutRegisterAndFf0WithDifferentEnablesAndClears",
     [](NETLIST& n) {
         ALM alm{.comb1 = n.lut_reg(), .ff0 = n.reg()};
         n.drive_new(alm.comb1, {DB_IPORT_ENA});
         n.drive_new(alm.ff0, {DB_IPORT_ENA});
         // The enables are different signals, and the GND-tied aclr on the LUT register differs
         // from ff0, which has no aclr set. Both reasons appear, with ena first.
         n.tie_gnd(alm.comb1, DB_IPORT_ACLR);
         return alm;
     },
     {R_ENA, R_ACLR}},
    {"ExtendedLutCellOnAFamilyWithoutIt",
     [](NETLIST& n) {
         // On DRALEN an extended-LUT cell is illegal by itself, so it gets the comb0 illegal
         // reason.
         ALM alm{.comb0 = n.cell(), .prefit = true};
         alm.comb0->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
         return alm;
     },
     {FTK_TEST_LCELL_R_COMB0_ILLEGAL},
     nullptr,
     DEV_FAMILY_DRALEN},
};

class AlmRules : public ::testing::TestWithParam<RULE_CASE> {};

TEST_P(AlmRules, GiveTheRulesReasonsInOrder) {
    const RULE_CASE& rule = GetParam();
    FTK_TEST_LOGIC_DESIGN design(rule.family);
    NETLIST netlist(design);
    const ALM alm = rule.build(netlist);
    FTK_TEST_COMPILE compile(rule.family, design.take());
    // place runs after the compile is built, because the location indices it sets refer to the
    // compiled device.
    if (rule.place) rule.place(alm);
    FTK_LCELL_LEGALITY legality(compile.setup());

    // The stale entry must disappear, because got has to equal rule.reasons exactly. This shows
    // that ale_is_legal clears the list before adding reasons.
    FTK_STRING_LIST reasons{"left over from an earlier call"};
    const bool legal = legality.ale_is_legal(alm.comb0, alm.comb1, alm.ff0, alm.ff1, reasons,
                                             compile.device()->get_die_info(), alm.prefit);
    std::vector<std::string> got;
    for (const YTL_STL_STRING& reason : reasons) got.emplace_back(reason.c_str());
    EXPECT_EQ(got, rule.reasons);
    EXPECT_EQ(legal, rule.reasons.empty());
    // No case may raise an internal error, including those that stop early.
    EXPECT_TRUE(compile.capture().internal_errors().empty());
}

INSTANTIATE_TEST_SUITE_P(LcellLegality, AlmRules, ::testing::ValuesIn(s_rule_cases),
                         [](const ::testing::TestParamInfo<RULE_CASE>& info) { return info.param.name; });

class LcellLegality : public ::testing::Test {
protected:
    FTK_TEST_LOGIC_DESIGN m_design;
    // m_netlist is declared after m_design, so the design it refers to is already constructed when
    // m_netlist is initialised.
    NETLIST m_netlist{m_design};
};

TEST_F(LcellLegality, HleCombinationalPortRulesStopBeforeTheRegister) {
    CDB_ATOM_NODE* comb = m_netlist.cell();
    comb->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
    comb->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
    // datag and shareout are both barred in an HLE. Each failure appends the same comb-position-0
    // reason, giving two copies.
    m_netlist.drive_new(comb, {DB_IPORT_DATAG});
    m_netlist.use(comb, DB_OPORT_SHAREOUT);
    // Would fail its own rule: a LUT register in the register position.
    CDB_ATOM_NODE* ff = m_netlist.lut_reg();
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, m_design.take());
    FTK_LCELL_LEGALITY legality(compile.setup());

    FTK_STRING_LIST reasons;
    EXPECT_FALSE(legality.hle_is_legal(comb, ff, reasons, compile.device()->get_die_info(), true));
    EXPECT_EQ(std::vector<YTL_STL_STRING>(reasons.begin(), reasons.end()),
              std::vector<YTL_STL_STRING>(2, FTK_TEST_LCELL_R_COMB0_ILLEGAL));
    EXPECT_TRUE(compile.capture().has_debug_line_containing("HLE Legality Check: DATAG Port cannot be used in HLE"));
    EXPECT_TRUE(compile.capture().has_debug_line_containing("HLE Legality Check: SHAREOUT Port cannot be used"));
}

TEST_F(LcellLegality, HleRegisterMayBeFedByALutRegister) {
    CDB_ATOM_NODE* ff = m_netlist.reg();
    m_netlist.drive(m_netlist.lut_reg(), ff, DB_IPORT_DATAIN);
    CDB_ATOM_NODE* comb = m_netlist.cell();
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, m_design.take());
    FTK_LCELL_LEGALITY legality(compile.setup());

    FTK_STRING_LIST reasons;
    // A LUT register may drive the HLE register's datain in a placed check (false), so the result
    // is legal and no reason is added.
    EXPECT_TRUE(legality.hle_is_legal(comb, ff, reasons, compile.device()->get_die_info(), false));
    EXPECT_TRUE(reasons.empty());
}

TEST_F(LcellLegality, RuleLinesCarrySixTabsAndTheSourcesOfAFailedLoadRule) {
    ALM alm{.comb0 = m_netlist.cell(), .comb1 = m_netlist.cell(), .ff0 = m_netlist.reg()};
    m_netlist.drive_new(alm.comb0, {DB_IPORT_DATAE});
    m_netlist.drive_new(alm.comb1, {DB_IPORT_DATAF});
    m_netlist.drive_new(alm.ff0, {DB_IPORT_ASDATA});
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, m_design.take());
    FTK_LCELL_LEGALITY legality(compile.setup());

    FTK_STRING_LIST reasons;
    // Passing nullptr for ff1 leaves its position empty, so only the ff0 asdata rule fails.
    EXPECT_FALSE(legality.ale_is_legal(alm.comb0, alm.comb1, alm.ff0, nullptr, reasons,
                                       compile.device()->get_die_info(), false));
    const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
    const auto rule_line = std::find(lines.begin(), lines.end(),
                                     "\t\t\t\t\t\tALM Legality Check: ff0 adatasdata shares signal source with neither "
                                     "comb0 datae nor comb1 dataf, and no QFBK to comb0 datae is detected. ALM is in "
                                     "normal 6-LUT or SLM mode.");
    // The rule line is indented by six tabs. The lines after it, and no others, give the atom ids
    // of the ff0 asdata, comb0 datae and comb1 dataf sources.
    ASSERT_NE(rule_line, lines.end());
    auto source_id = [](CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
        // Follows the port's term to its source node and returns that node's id. All three ports
        // used here are driven.
        return static_cast<int>(atom->get_input_term_by_type(port)->get_source()->get_my_node()->get_id());
    };
    EXPECT_EQ(std::vector<std::string>(rule_line + 1, lines.end()),
              (std::vector<std::string>{
                  stl_sprintf("f0_adatasdata source atom id = %d", source_id(alm.ff0, DB_IPORT_ASDATA)),
                  stl_sprintf("comb0 datae source atom id = %d", source_id(alm.comb0, DB_IPORT_DATAE)),
                  stl_sprintf("comb1 dataf source atom id = %d", source_id(alm.comb1, DB_IPORT_DATAF))}));
}

TEST_F(LcellLegality, PrefitMemoryLabQueryNeedsALockedConstraint) {
    CDB_ATOM_NODE* ff = m_netlist.reg();
    CDB_ATOM_NODE* constrained = m_netlist.reg();
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, m_design.take());
    const DEV_GLOBAL_ID mlab = ftk_test_lab_gid(true);
    compile.design()->set_location_assignment(constrained->get_name(), ftk_test_lab_location_name(mlab).c_str());
    FTK_LCELL_LEGALITY legality(compile.setup());
    DEV_DIE_INFO* die_info = compile.device()->get_die_info();

    // Prefit, the query reads the atom's locked location constraint, and the register constrained
    // to the memory LAB yields true.
    EXPECT_TRUE(legality.ale_located_in_mlab(constrained, die_info, true));
    // ff has no location constraint, so the prefit lookup fails its global id check.
    FTK_EXPECT_INTERNAL_ERROR(legality.ale_located_in_mlab(ff, die_info, true), "gid!=DEV_ILLEGAL_GLOBAL_ID");
    ff->set_location_index(static_cast<int>(ftk_test_lab_cell_gid(ftk_test_lab_gid(false), 1)));
    // Placed (false), the query reads ff's location index, which is cell 1 of an ordinary LAB, so
    // the result is false.
    EXPECT_FALSE(legality.ale_located_in_mlab(ff, die_info, false));
    // A null die_info is an internal error even in placed mode.
    FTK_EXPECT_INTERNAL_ERROR(legality.ale_located_in_mlab(ff, nullptr, false), "die_info != 0");
}

}  // namespace

TEST_F(LcellLegality, PlacedMemoryLabQueryAsksTheCellsLabParent) {
    CDB_ATOM_NODE* in_mlab = m_netlist.cell();
    CDB_ATOM_NODE* in_lab = m_netlist.cell();
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, m_design.take());
    FTK_LCELL_LEGALITY legality(compile.setup());
    DEV_DIE_INFO* die_info = compile.device()->get_die_info();
    const DEV_GLOBAL_ID mlab = ftk_test_lab_gid(true);
    in_mlab->set_location_index(static_cast<int>(ftk_test_lab_cell_gid(mlab, 3)));
    in_lab->set_location_index(static_cast<int>(ftk_test_lab_cell_gid(ftk_test_lab_gid(false), 9)));

    // Cell 3 of the memory LAB resolves to that LAB through its parent and yields true. Cell 9 of
    // an ordinary LAB yields false.
    EXPECT_TRUE(legality.ale_located_in_mlab(in_mlab, die_info, false));
    EXPECT_FALSE(legality.ale_located_in_mlab(in_lab, die_info, false));
    // A LAB is no cell: it has no parent at the LAB's level.
    in_lab->set_location_index(static_cast<int>(mlab));
    FTK_EXPECT_INTERNAL_ERROR(legality.ale_located_in_mlab(in_lab, die_info, false), "has_parent");
}

TEST(LcellLegalityDevice, ACellUnderAnotherBlockKindIsAnUnexpectedLab) {
    // Builds a device whose DSP element is composite and sits at the LAB hierarchy level, with a
    // LAB cell block placed under a DSP block.
    CATALOGUE_BUILDER builder(CATALOGUE_PART{DEV_FAMILY_TORVIK, DEV_PART_GENERIC, 1, "dsp_cells", 2, 2});
    builder.element(DEV_ELEMENT_DSP)->edit_data().set_bool(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE, true);
    const DEV_GLOBAL_ID dsp =
        builder.add_block(builder.add_phys_impl(DEV_ELEMENT_DSP, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0);
    builder.set_hierarchy_level(DEV_ELEMENT_DSP, DYGR_HIERARCHY_LEVEL_LAB);
    const DEV_GLOBAL_ID cell =
        builder.add_block(builder.add_phys_impl(DEV_ELEMENT_LAB_CELL, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0, dsp);
    DESIGN_BUILDER design("dsp_cells", DEV_FAMILY_TORVIK);
    const unsigned id = design.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut")->get_id();
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, {}, builder.finish(), design.take(), false);
    CDB_ATOM_NODE* lut = fixture.env()->get_design()->get_cdb_atom_node(static_cast<int>(id));
    // The lcell is placed on that cell, whose LAB-level parent is a DSP block and not any kind of
    // LAB, so the query reports an unexpected LAB type.
    lut->set_location_index(static_cast<int>(cell));
    FTK_LCELL_LEGALITY legality(fixture.env());
    FTK_EXPECT_INTERNAL_ERROR(
        legality.ale_located_in_mlab(lut, DMGR_UTILITY::get_current_device()->get_die_info(), false),
        "Unexpected LAB type");
}

TEST_F(LcellLegality, AFacadeWithoutCompileActionInstanceIsAnInternalError) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, m_design.take());
    FITCC_ENV* env = compile.setup();
    // Clearing the facade's compile-action instance after setup makes the FTK_LCELL_LEGALITY
    // constructor fail its cap check.
    compile.facade()->set_cmp_action_pt_instance(nullptr);
    FTK_EXPECT_INTERNAL_ERROR(FTK_LCELL_LEGALITY legality(env), "cap!=0");
}
