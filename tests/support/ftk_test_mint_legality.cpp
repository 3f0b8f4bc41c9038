/*
 * Helpers that edit an interface netlist through the design builder for the memory-interface
 * legality tests, plus a capacity fixture that drives the module directly. The fixture's
 * constructor creates the module for the fixture's device and gives it a fresh design. Every later
 * add_ call then creates locations or cells through that module or its fixture. Group cells are
 * also pushed onto the module's own DQ group list, which the checks read.
 */
#include "tests/support/ftk_test_mint_legality.h"

#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_builder.h"
#include "host/dstr/dstr_debug_string.h"
#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_mint_interface.h"

// The DLL atoms must come first, because "ldc0", "dll" and "dqs_delay_chain" are looked up by name
// right after; the delay control uses bit 0 on both ends.
void ftk_test_clock_mint_block(DESIGN_BUILDER& b) {
    ftk_test_add_mint_dll_atoms(b, false);
    for (const char* cps : {"cps0", "cps1"})
        b.connect(b.atom("ldc0"), DB_OPORT_PHASE_CLKOUT, b.atom(cps), DB_IPORT_PHASE_CLKIN);
    b.connect(b.atom("dll"), DB_OPORT_DLL_DELAYCTRLOUT, 0, b.atom("dqs_delay_chain"), DB_IPORT_DELAYCTRLIN, 0);
}

void ftk_test_set_mint_io_standard(DESIGN_BUILDER& b, const std::string& pin, DEV_IO_STANDARD_ENUM standard) {
    // The standard enum is turned into its user string, since assignments take text.
    b.set_assignment(b.atom(pin.c_str()), ACF_IO_STANDARD, dstr_get_user_string(standard).c_str());
}

void ftk_test_place_mint_strobe_pair(DESIGN_BUILDER& b, const char* pos_pin, const char* neg_pin) {
    b.set_location(b.atom("dqs"), pos_pin);
    b.set_location(b.atom("dqs_n"), neg_pin);
}

void ftk_test_separate_mint_ndqs(DESIGN_BUILDER& b) {
    // The strobe's buffer loses its negative input first, so "dqs_n" does not drive two buffers
    // once the new one is added.
    b.atom("dqs~input")->get_input_term_by_type(DB_IPORT_IBUF_INBAR)->disconnect();
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "dqs_n~input");
    b.connect(b.atom("dqs_n"), DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.output(ibuf, DB_OPORT_BUFFER_OUT);
}

void ftk_test_add_mint_oct_block(DESIGN_BUILDER& b, const std::string& rzq, const char* rzq_pad, const std::string& dq) {
    // This relies on the input pin helper creating "<rzq>~input", which the connection below looks
    // up.
    ftk_test_add_mint_input_pins(b, {rzq});
    b.set_location(b.atom(rzq.c_str()), rzq_pad);
    CDB_ATOM_NODE* cal = b.add_atom(CDB_ATOM_BASIC_TERMINATION, (rzq + "|cal").c_str());
    b.connect(b.atom((rzq + "~input").c_str()), DB_OPORT_BUFFER_OUT, cal, DB_IPORT_RZQIN);
    // The calibration output also becomes a design output, besides feeding the logic atom below.
    b.output(cal, DB_OPORT_SERDATAOUT);
    CDB_ATOM_NODE* logic = b.add_atom(CDB_ATOM_BASIC_TERMINATION_LOGIC, (dq + "|oct").c_str());
    b.connect(cal, DB_OPORT_SERDATAOUT, logic, DB_IPORT_SERDATAIN);
    b.connect(logic, DB_OPORT_SERIESTERMINATIONCONTROL, b.atom((dq + "~output").c_str()),
              DB_IPORT_SERIESTERMINATIONCONTROL);
}

void ftk_test_add_oct_cal_block_id(FPP_CELL* io_cluster, int64_t id) {
    // The id is the requirement's value, e.g. id 3 gives OCT_CAL_BLOCK_ID = 3.
    io_cluster->add_requirement(FPP_REQUIREMENT(FPP_SYMBOL::lookup("OCT_CAL_BLOCK_ID"), FPP_SYMBOL(id), 1, 0));
}

FTK_TEST_MINT_CAPACITY::FTK_TEST_MINT_CAPACITY(DEV_FAMILY_ENUM family) : m_fixture(family) {
    m_mint = m_fixture.create_for_device();
    m_design.reset(new FPP_DESIGN(m_fixture.fpp_device.get()));
    m_mint->set_design(m_design.get());
}

FTK_TEST_MINT_CAPACITY::~FTK_TEST_MINT_CAPACITY() {
    // The module drops its design's cells before it lets go of the design, and only then is the
    // design freed.
    m_mint->cleanup_design();
    m_mint->set_design(nullptr);
    m_design.reset();
}

void FTK_TEST_MINT_CAPACITY::add_dll_locations(int count) {
    for (int i = 0; i < count; ++i) m_fixture.location(m_mint->DLL, DEV_ILLEGAL_GLOBAL_ID);
}

void FTK_TEST_MINT_CAPACITY::add_group_locations(FTK_DQS_MODE mode, int count) {
    for (int i = 0; i < count; ++i) {
        FPP_LOCATION* group = m_fixture.location(m_mint->DQ_GROUP, DEV_ILLEGAL_GLOBAL_ID);
        group->add_resource(
            FPP_RESOURCE::create_consumable(m_mint->get_dqs_cell_type_from_dqs_enum(mode), FPP_NULL, 1, 1), true);
    }
}

void FTK_TEST_MINT_CAPACITY::add_dll_cells(int count) {
    for (int i = 0; i < count; ++i)
        m_mint->m_dll_cells.push_back(m_mint->create_cell(m_mint->DLL, "DLL_" + std::to_string(i)));
}

void FTK_TEST_MINT_CAPACITY::add_group_cells(FTK_DQS_MODE mode, int count) {
    for (int i = 0; i < count; ++i) add_group_with_pads(mode, 0, 0);
}

FPP_CELL* FTK_TEST_MINT_CAPACITY::add_group_with_pads(FTK_DQS_MODE mode, int strobe_pads, int dq_pads) {
    // The name is numbered by the group count before the push below, so successive calls give
    // "DQ_GROUP_0", "DQ_GROUP_1" and so on.
    const std::string name = "DQ_GROUP_" + std::to_string(m_mint->m_dqs_xn_cells.size());
    FPP_CELL* group = m_mint->create_cell(m_mint->DQ_GROUP, name);
    group->add_requirement(FPP_REQUIREMENT(m_mint->get_dqs_cell_type_from_dqs_enum(mode), FPP_NULL, 1, 0));
    m_mint->m_dqs_xn_cells.push_back(group);
    const auto add_cluster = [this, group, &name](const std::string& pin, int pads) {
        FPP_CELL* cluster = m_mint->create_cell(m_mint->IO_CLUSTER, name + "_" + pin + "~CLUSTER");
        group->add_child(cluster);
        for (int p = 0; p < pads; ++p) {
            FPP_CELL* pad = m_mint->create_cell(m_mint->IO_PAD, name + "_" + pin + "~pad" + std::to_string(p));
            // Only the second pad is negative: with strobe_pads = 2, "DQ_GROUP_0_dqs~pad0" stays
            // positive and "~pad1" must sit on a negative pad.
            if (p == 1) pad->add_requirement(FPP_REQUIREMENT(m_mint->NEGATIVE_PAD, FPP_NULL, 1, 0));
            cluster->add_child(pad);
        }
        return cluster;
    };
    // A group without strobe pads gets no DQS logic block and no link.
    if (strobe_pads > 0) {
        FPP_CELL* strobe = add_cluster("dqs", strobe_pads);
        FPP_CELL* block = m_mint->create_cell(m_mint->DQS_LOGIC_BLOCK, name + "_DQS_LOGIC_BLOCK");
        group->add_child(block);
        FPP_LINK::create(strobe, m_mint->DATAOUT, block, m_mint->DQSIN, {});
    }
    for (int i = 0; i < dq_pads; ++i) add_cluster("dq" + std::to_string(i), 1);
    return group;
}
