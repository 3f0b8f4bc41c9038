// A memory interface on a family's default part: its netlist on the stand-in memory-
// interface primitives, the periphery design the I/O module makes of its pins, and the
// memory-interface cells and links that the module's later design steps would make,
// made here by hand. For the library's tests only.
//
// The interface: a differential strobe "dqs" with its negative pad "dqs_n", whose input
// drives the DQS delay chain "dqs_delay_chain"; four bidirectional DQ pins "dq0" to
// "dq3", each capturing on the delay chain's DQS bus ("dqN~ddio_in") and driving through
// an output register "dqN~ddio_out" clocked by the clock phase select "cps0"; the output
// enable of "dq1" comes from "dq1~ddio_oe", clocked by "cps1"; the termination control of
// "dq0" from "dq0~oct_ddio", also clocked by "cps1", through the delay chain "dq0~oct_dc"
// whose delay setting comes from the DQS configuration "dqs_config".
//
// The hand-made cells, made in a design stage after the modules' own: the DQ group
// "DQ_GROUP_0" holding the pins' clusters and the DQS logic block "DQS_LOGIC_BLOCK_0"
// with its leveling-mux path (the clock phase selects the options name), its
// scan-chain path (the DQS configuration), its delay-chain path (the DQS delay chain)
// and its termination-control path (dq0's register and delay chain, and every other
// output register, output alignment and I/O delay chain that no I/O cluster holds);
// a VFIFO path (the VFIFO and its writers) when there is a "vfifo", a postamble path
// when there is a "dqs_enable_ctrl"; the links: the strobe
// cluster's DATAOUT to the block's DQSIN, the block's DQSBUS to each DQ cluster and its
// DQSSIGS to every cluster.
//
// On Dralen and Mirtel the interface has a hard PHY "hphy" whose DQ bits feed the DQ
// output registers and whose read-data-valid input comes from the LFIFO "lfifo", which
// enables the read FIFOs "dqN~userdes" of the DQ pins, and a VFIFO "vfifo" clocked by "cps0". By hand: the block's LFIFO path, the
// PHY's cell and its "hphy_HMCPHY" cell over it and the DQ group, and the links from
// the PHY's DQ bits to the DQ clusters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_enums.h"
#include "host/fpp/fpp_cell.h"
#include "tests/support/ftk_test_part_device.h"

class DESIGN_BUILDER;
class FPP_DESIGN;
class FTK_TEST_CAPTURE;
class FTK_TEST_COMPILE;
class FTK_TEST_MODULE_FIXTURE;

struct FTK_TEST_MINT_INTERFACE_OPTIONS {
    // The DQ group cell and the links; without them only the netlist's cells are there.
    bool dq_group = true;
    bool links = true;
    // The clock phase selects whose cells the block holds.
    std::vector<std::string> block_cps = {"cps0", "cps1"};
    // Without the block (and so without the group and the links) the design holds the
    // I/O module's cells and, at the top, a cell for every output register and delay
    // chain outside the clusters: the design as the memory-interface cells start.
    bool block = true;
    // The module's debug lines ("ftk_module_mint_debug").
    bool debug = false;
    // The module's own postamble, mux-path, bus-path and LFIFO-path steps; off, they
    // count as succeeding without running (the hand-made cells stand for them), except
    // the postamble and LFIFO steps without the block (the I/O checks need the DDIO
    // outputs' cells, the validation the LFIFO's). The DQ group, control-path, hard-PHY
    // and chain-copy steps always count as succeeding: a test runs them itself.
    bool module_paths = false;
    // A design build that fails (an internal error of a module step, say) is what the
    // test expects, not a fault of the fixture.
    bool may_fail = false;
    // Off, the first design step (DLL and leveling-delay-chain cells) counts as
    // succeeding without running: a test makes those cells itself.
    bool dll_and_ldc_cells = true;
    // Steps of the module's chain that count as succeeding without running, for a
    // test that runs them itself.
    std::vector<std::string> passed_steps = {};
    // Off, the output registers, alignments and I/O delay chains that no I/O cluster
    // holds get no cell (nor the block the termination-control path that would hold
    // them), and the I/O module's validation, which asks for their cells, is skipped:
    // for a test that runs the control-path steps itself.
    bool orphan_cells = true;
    // The catalogue part of the device; the family's default part when null.
    const CATALOGUE_PART_DESC* part = nullptr;
    // OWN for a test that edits the device.
    FTK_TEST_PART_DEVICE device = FTK_TEST_PART_DEVICE::SHARED;
};

// The block with its clock phase selects and links, outside any DQ group cell.
inline const FTK_TEST_MINT_INTERFACE_OPTIONS FTK_TEST_MINT_UNGROUPED = {false, true, {"cps0", "cps1"}};

// The default interface with the module's debug lines.
inline FTK_TEST_MINT_INTERFACE_OPTIONS ftk_test_mint_debug_options() {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.debug = true;
    return options;
}

// DQ_GROUP assignments from the first pin to each of the others, all with one value.
void ftk_test_mint_assign_dq_group(DESIGN_BUILDER& b, const std::string& leader,
                                   const std::vector<std::string>& members, const char* value);

class FTK_TEST_MINT_INTERFACE {
public:
    static constexpr int NUM_DQ = 4;

    // `edit`, when given, changes the netlist before the periphery design is built.
    explicit FTK_TEST_MINT_INTERFACE(DEV_FAMILY_ENUM family, const FTK_TEST_MINT_INTERFACE_OPTIONS& options = {},
                                     const std::function<void(DESIGN_BUILDER&)>& edit = {});
    ~FTK_TEST_MINT_INTERFACE();
    FTK_TEST_MINT_INTERFACE(const FTK_TEST_MINT_INTERFACE&) = delete;
    FTK_TEST_MINT_INTERFACE& operator=(const FTK_TEST_MINT_INTERFACE&) = delete;

    FTK_TEST_COMPILE& compile();
    FTK_TEST_CAPTURE& capture();
    FTK_MODULE_MINT* mint() const { return m_mint; }
    FPP_DESIGN* design() const;

    // The atom of that name; null when there is none.
    CDB_ATOM_NODE* atom(const std::string& name) const;
    // The cell of that name, of the atom of that name, or the cluster of the pin of
    // that name ("dq0" gives "dq0~CLUSTER"); null when there is none.
    FPP_CELL* cell(const std::string& name) const;
    FPP_CELL* cluster(const std::string& pin) const { return cell(pin + "~CLUSTER"); }
    FPP_CELL* block() const { return m_block; }
    // Whether the periphery design was built.
    bool built() const { return m_built; }
    // Builds the periphery device and design again, as the next periphery operation does
    // (the hand-made cells with them); the atom-modification utility is lent meanwhile.
    bool rebuild();
    FPP_CELL* group() const { return m_group; }
    // Null on Torvik.
    FPP_CELL* hmcphy() const { return m_hmcphy; }

    // A memory-interface cell of the atom below `parent`, as the module's cell building makes it.
    FPP_CELL* add_atom_cell(FPP_SYMBOL type, const std::string& atom_name, FPP_CELL* parent);
    // A cell without an atom below `parent` (none when null).
    FPP_CELL* add_cell(FPP_SYMBOL type, const std::string& name, FPP_CELL* parent);
    void link(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port);

    // Names of the cells, in order.
    static std::vector<std::string> names(const std::vector<FPP_CELL*>& cells);

private:
    void add_hand_made_cells(const FTK_TEST_MINT_INTERFACE_OPTIONS& options, bool hard_phy);
    // A cell for every output register and delay chain outside the clusters, below the
    // given paths (none when null).
    void add_orphan_io_cells(FPP_CELL* oct_path, FPP_CELL* vfifo_path);

    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    FTK_MODULE_MINT* m_mint = nullptr;
    FPP_CELL* m_block = nullptr;
    FPP_CELL* m_group = nullptr;
    FPP_CELL* m_hmcphy = nullptr;
    bool m_built = false;
    // True while the fixture builds a design (hand-made cells need not pass validation).
    std::shared_ptr<bool> m_building = std::make_shared<bool>(true);
};

// Input pins beside the interface's own, each in a cluster of its own.
void ftk_test_add_mint_input_pins(DESIGN_BUILDER& b, const std::vector<std::string>& pins);

// The interface's netlist; the atoms are named as the header says.
void ftk_test_add_mint_interface_atoms(DESIGN_BUILDER& b);
// What Dralen and Mirtel add to it.
void ftk_test_add_mint_hard_phy_atoms(DESIGN_BUILDER& b);

// The clustering cases, added to the interface's netlist by an edit.
// A clock phase select "cps_zero" whose output alignment "zero_align" feeds the core
// register "zero_ff", clocked by cps0: cps0 is its zero-phase partner.
void ftk_test_add_mint_zero_phase_pair(DESIGN_BUILDER& b);
// The complementary strobe's DQS delay chain "dqs_b_delay_chain", set by dqs_config
// like dqs_delay_chain and clocking dq3's DDIO input on its negative clock.
void ftk_test_add_mint_ndqs_delay_chain(DESIGN_BUILDER& b);
// After the hard PHY's atoms: the DQS enable control "dqs_enable_ctrl" clocked by
// "cps_en", and the VFIFO's writer "vfifo~ddio_out" clocked by "cps_wr". The block's
// postamble path holds the enable control and its VFIFO path the writer.
void ftk_test_add_mint_postamble_atoms(DESIGN_BUILDER& b);

// A DQS enable control `name` driving the DQS delay chain `dqs_delay_chain`: straight
// on its enable input, or, with `t11_chains`, through the enable chain "<name>~t11_en"
// (its enable input) and the disable chain "<name>~t11_dis" (its tracking input), and
// then also the output chain "<name>~out_dc" on the delayed enable output; the three
// chains' delays set by "dqs_config" as on Dralen and Mirtel.
void ftk_test_add_mint_enable_ctrl(DESIGN_BUILDER& b, const std::string& name, const std::string& dqs_delay_chain,
                                   bool t11_chains);
// A DDIO output `name` writing the input of the atom `dst`.
void ftk_test_add_mint_postamble_ddio(DESIGN_BUILDER& b, const std::string& name, const std::string& dst,
                                      DB_INPUT_PORT_TYPE port);
// A register `name` clocked by the output `port` of `src` (a DQS tracking register).
void ftk_test_add_mint_clocked_ff(DESIGN_BUILDER& b, const std::string& name, const std::string& src,
                                  DB_OUTPUT_PORT_TYPE port);

// The DQS bus of "dqs_delay_chain" reaches the DQ capture registers through the delay
// chain "bus_dc1" and, with `two`, then "bus_dc2"; both set by "dqs_config".
void ftk_test_add_mint_bus_delay_chains(DESIGN_BUILDER& b, bool two);

// The DLL side of an interface, on the reference clock pin "dll_refclk" at PIN_A1: the
// PLL "dll_pll" whose counter "dll_pll~counter" feeds the PLL DLL output "dll_output" and
// the clock buffer "ldc_clk"; the DLL "dll" clocked by "dll_output"; the leveling delay
// chains "ldc0", clocked by "ldc_clk" and delay-controlled by the DLL, and "ldc1",
// clocked alike without delay control. With `offset_ctrl`, the DLL offset control
// "dll_offset" on the DLL's offset output. The clock module makes the clock cells: the
// buffer's CLKENA and the DLL output's cell in its PLL group.
void ftk_test_add_mint_dll_atoms(DESIGN_BUILDER& b, bool offset_ctrl);
