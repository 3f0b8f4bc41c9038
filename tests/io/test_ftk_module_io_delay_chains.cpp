// Delay-chain kinds from implementations and from controlling atoms, the requirements
// of delay-chain cells, and the delay-chain steps of the I/O path walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_builder.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_io_device.h"

namespace {

// The fixture device with `design`, refreshed so that the I/O module and a periphery
// design exist.
struct DC_FIXTURE {
    // The path walks that would cluster the chains are not run here.
    DC_FIXTURE(DEV_FAMILY_ENUM family, DESIGN_BUILDER& b) : f(family, {}, b.take()) {
        // Validation is switched on to be skipped before refresh, because a design of bare delay
        // chains leaves I/O atoms unclustered, and unclustered I/O atoms make refresh return
        // false.
        f.compile().set_on("ftk_module_io_skip_validate_design");
        // A constructor cannot use ASSERT, so the refresh result is kept for each test to assert
        // on before it touches the module.
        ok = f.refresh();
    }

    // Scans every atom id from 0 up to and including the maximum in the environment's design and
    // returns the first atom whose name matches, or nullptr when no name matches.
    CDB_ATOM_NODE* atom(const char* name) const {
        FITCC_DESIGN* design = FITCC_ENV::get_env()->get_design();
        for (int id = 0; id <= design->get_max_atom_id(); ++id)
            if (name == std::string(design->get_atom_name(id))) return design->get_cdb_atom_node(id);
        return nullptr;
    }
    // Asks the module for a DELAY_CHAIN cell on the named atom; an unknown name passes a null atom
    // to the module.
    FPP_CELL* cell(const char* name) { return f.module()->create_cell(f.module()->DELAY_CHAIN, atom(name)); }

    FTK_TEST_IO_DEVICE_FIXTURE f;
    // Stays false until the constructor stores the refresh result.
    bool ok = false;
};

// Lists requirements as "NAME=VALUE" in the cell's order, e.g. "T1=NULL"; unlike the design tests'
// helper, it leaves out the amount.
std::vector<std::string> requirement_texts(const FPP_CELL* cell) {
    std::vector<std::string> texts;
    for (const FPP_REQUIREMENT& requirement : cell->requirements())
        texts.push_back(std::string(requirement.name().cname()) + "=" + requirement.value().cname());
    return texts;
}

// Each delay-chain implementation must map to its kind symbol through both the member lookup and
// the free function, and the lookup must reject other implementations.
TEST(FtkModuleIoDelayChains, KindOfAnImplementation) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    const struct {
        DEV_PHYS_IMPL_ENUM impl;
        const char* kind;
    } kinds[] = {{DEV_PHYS_IMPL_DELAY_CHAIN_T1, "T1"},   {DEV_PHYS_IMPL_DELAY_CHAIN_T7, "T7"},
                 {DEV_PHYS_IMPL_DELAY_CHAIN_T8, "T8"},   {DEV_PHYS_IMPL_DELAY_CHAIN_T9, "T9"},
                 {DEV_PHYS_IMPL_DELAY_CHAIN_T10, "T10"}, {DEV_PHYS_IMPL_DELAY_CHAIN_T11, "T11"},
                 {DEV_PHYS_IMPL_DELAY_CHAIN_TRF, "TRF"}};
    for (const auto& k : kinds) {
        EXPECT_EQ(FTK_MODULE_IO::get_delay_chain_symbol(k.impl), ftk_test_symbol(k.kind)) << k.kind;
        EXPECT_EQ(ftk_module_io_get_delay_chain_symbol(k.impl), ftk_test_symbol(k.kind)) << k.kind;
    }
    // Raw implementation values that the lookup rejects; only the member lookup is checked here,
    // and its message must carry the value's user string.
    for (int impl : {449, 450, 451, 453, 454, 455, 390}) {
        const DEV_PHYS_IMPL_ENUM value = static_cast<DEV_PHYS_IMPL_ENUM>(impl);
        FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_IO::get_delay_chain_symbol(value),
                                  "Illegal Delay Chain PHYS_IMPL: Type: " + dstr_get_user_string(value));
    }
}

// The enumerators index the `types` table of the next test, so their order must match that
// table's.
enum CONTROLLER { BY_IO_CONFIG, BY_DQS_CONFIG, BY_DQS_ENABLE_CTRL, BY_REGISTER };

// One controller-to-chain connection; `error` decides whether `result` is compared as a kind or
// formatted into the expected internal-error text.
struct KIND_CASE {
    DEV_FAMILY_ENUM family;
    CONTROLLER controller;
    DB_OUTPUT_PORT_TYPE port;
    // The kind, or the internal error's format with the port name and the two atom ids.
    const char* result;
    bool error;
};

// A chain's kind comes from which atom type drives its DELAYCTRLIN and through which port, and the
// legal ports differ by family.
TEST(FtkModuleIoDelayChains, KindOfAnAtomFromItsController) {
    // Same order as CONTROLLER: IO_CONFIG, DQS_CONFIG, DQS_ENABLE_CTRL, then a plain register.
    const CDB_ATOM_BASIC_TYPE types[] = {CDB_ATOM_BASIC_IO_CONFIG, CDB_ATOM_BASIC_DQS_CONFIG,
                                         CDB_ATOM_BASIC_DQS_ENABLE_CTRL, CDB_ATOM_BASIC_FF};
    const KIND_CASE cases[] = {
        {DEV_FAMILY_TORVIK, BY_IO_CONFIG, DB_OPORT_PADTOINPUTREGISTERRISEFALLDELAY, "T1", false},
        {DEV_FAMILY_TORVIK, BY_IO_CONFIG, DB_OPORT_INCLKRISEFALLDELAY, "T8", false},
        {DEV_FAMILY_TORVIK, BY_IO_CONFIG, DB_OPORT_OUTPUTDELAYSETTING2, "T9", false},
        {DEV_FAMILY_TORVIK, BY_DQS_CONFIG, DB_OPORT_DQSBUSOUTDELAYSETTING2, "T7", false},
        {DEV_FAMILY_TORVIK, BY_DQS_ENABLE_CTRL, DB_OPORT_DELAYCHAINSETTING2, "T11", false},
        {DEV_FAMILY_DRALEN, BY_IO_CONFIG, DB_OPORT_OUTPUTENABLEDELAYSETTING, "T9", false},
        {DEV_FAMILY_MIRTEL, BY_IO_CONFIG, DB_OPORT_OUTPUTDELAYSETTING, "T9", false},
        {DEV_FAMILY_MIRTEL, BY_DQS_CONFIG, DB_OPORT_DQSDISABLEDELAYSETTING, "T11", false},
        {DEV_FAMILY_DRALEN, BY_IO_CONFIG, DB_OPORT_PADTOINPUTREGISTERRISEFALLDELAY,
         "Illegal IO_CONFIG port %s driving from IO_CONFIG atom %d to DELAY_CHAIN atom %d", true},
        {DEV_FAMILY_MIRTEL, BY_IO_CONFIG, DB_OPORT_INCLKRISEFALLDELAY,
         "Illegal IO_CONFIG port %s driving from IO_CONFIG atom %d to DELAY_CHAIN atom %d", true},
        {DEV_FAMILY_TORVIK, BY_DQS_CONFIG, DB_OPORT_CONFIGOUT,
         "Illegal DQS_CONFIG port %s driving from DQS_CONFIG atom %d to DELAY_CHAIN atom %d", true},
        {DEV_FAMILY_TORVIK, BY_DQS_ENABLE_CTRL, DB_OPORT_DQSENABLEOUT,
         "Illegal DQS_CONFIG port %s driving from DQS_ENABLE_CTRL atom %d to DELAY_CHAIN atom %d", true},
        {DEV_FAMILY_DRALEN, BY_DQS_ENABLE_CTRL, DB_OPORT_DELAYCHAINSETTING0,
         "Found illegal atom %d driving delay chain atom %d.", true},
        {DEV_FAMILY_TORVIK, BY_REGISTER, DB_OPORT_Q, "Found illegal atom %d driving delay chain atom %d.", true},
    };
    // Each case builds a fresh two-atom design, with the controller's port driving the chain's
    // DELAYCTRLIN, and a fresh fixture.
    for (const KIND_CASE& c : cases) {
        // The family is traced as its number, since only the port has a string table here.
        SCOPED_TRACE(std::string(DB_OUTPUT_PORT_TYPE_STRING[c.port]) + " family " + std::to_string(c.family));
        DESIGN_BUILDER b("dc", c.family);
        CDB_ATOM_NODE* ctl = b.add_atom(types[c.controller], "ctl");
        CDB_ATOM_NODE* dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
        b.connect(ctl, c.port, dc, DB_IPORT_DELAYCTRLIN);
        DC_FIXTURE t(c.family, b);
        ASSERT_TRUE(t.ok);
        CDB_ATOM_NODE* atom = t.atom("dc");
        // A legal port only needs its kind symbol checked; the ids are needed only to format error
        // texts.
        if (!c.error) {
            EXPECT_EQ(FTK_MODULE_IO::get_delay_chain_symbol(atom), ftk_test_symbol(c.result));
            continue;
        }
        const int ctl_id = static_cast<int>(t.atom("ctl")->get_id());
        const int dc_id = static_cast<int>(atom->get_id());
        // Two message shapes exist: the "illegal atom" one, with only the two ids, applies to
        // register controllers and to enable controls outside TORVIK; e.g. DRALEN with
        // DELAYCHAINSETTING0 expects "Found illegal atom <ctl> driving delay chain atom <dc>.".
        // Every other error carries the port name first.
        const bool illegal_atom = c.controller == BY_REGISTER ||
                                  (c.controller == BY_DQS_ENABLE_CTRL && c.family != DEV_FAMILY_TORVIK);
        // The arguments must follow each format's own placeholder order: ctl id then chain id,
        // with the port name in front only for the port-error formats.
        const std::string condition = illegal_atom
                                          ? stl_sprintf(c.result, ctl_id, dc_id)
                                          : stl_sprintf(c.result, DB_OUTPUT_PORT_TYPE_STRING[c.port], ctl_id, dc_id);
        FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_IO::get_delay_chain_symbol(atom), condition);
    }
}

// Covers the failures that occur before any kind is looked up: a chain with no control, a null
// atom, a cell of the wrong type, and no I/O module.
TEST(FtkModuleIoDelayChains, UncontrolledChainAndMissingModule) {
    {
        DESIGN_BUILDER b("dc", DEV_FAMILY_TORVIK);
        b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
        DC_FIXTURE t(DEV_FAMILY_TORVIK, b);
        ASSERT_TRUE(t.ok);
        // The chain has no DELAYCTRLIN connection at all, so no controller can give it a kind.
        FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_IO::get_delay_chain_symbol(t.atom("dc")),
                                  "Delay chain doesn't have DELAY_CTRL_IN connected");
        // A null atom fails the precondition itself, and the expected text is that condition.
        FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_IO::get_delay_chain_symbol(nullptr),
                                  "delay_chain_atom && delay_chain_atom->is_delay_chain()");
        // An IO_PAD cell built on a delay-chain atom is refused by the cell-type check, not by the
        // atom's type.
        FPP_CELL* wrong = t.f.module()->create_cell(t.f.module()->IO_PAD, t.atom("dc"));
        FTK_EXPECT_INTERNAL_ERROR(ftk_module_add_delay_chain_requirements(wrong),
                                  "delay_chain_cell && delay_chain_cell->type() == DELAY_CHAIN");
    }
    // The fixture has ended with its block, and the assertion confirms that no I/O module remains
    // for the call below.
    FTK_TEST_CAPTURE capture;
    ASSERT_EQ(ftk_get_io_module(), nullptr);
    // With no module, the free function stops at its module check before it looks at the cell, so
    // even nullptr reaches that check.
    FTK_EXPECT_INTERNAL_ERROR(ftk_module_add_delay_chain_requirements(nullptr), "s_ftk_module_io != NULL");
}

// Four T1 chains in series under one I/O configuration atom: low, high, index 2, and
// no place for the fourth.
TEST(FtkModuleIoDelayChains, ChainsOfOneKindInSeries) {
    // Every chain is controlled through the same configuration port, and each chain's DATAOUT
    // feeds the next one's DATAIN.
    DESIGN_BUILDER b("series", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* cfg = b.add_atom(CDB_ATOM_BASIC_IO_CONFIG, "cfg");
    CDB_ATOM_NODE* previous = nullptr;
    for (const char* name : {"dc1", "dc2", "dc3", "dc4"}) {
        CDB_ATOM_NODE* dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, name);
        b.connect(cfg, DB_OPORT_PADTOINPUTREGISTERDELAYSETTING, dc, DB_IPORT_DELAYCTRLIN);
        // The first chain has no predecessor, so only dc2 to dc4 get a data input.
        if (previous) b.connect(previous, DB_OPORT_DATAOUT, dc, DB_IPORT_DATAIN);
        previous = dc;
    }
    DC_FIXTURE t(DEV_FAMILY_TORVIK, b);
    ASSERT_TRUE(t.ok);
    // The first three chains in series take LOW, HIGH and then location index 2; this test uses
    // the free function, and the next test uses the member.
    const std::vector<std::vector<std::string>> expected = {
        {"T1=NULL", "DELAY_CHAIN_LOW=NULL"}, {"T1=NULL", "DELAY_CHAIN_HIGH=NULL"}, {"T1=NULL", "LOC_INDEX=2"}};
    const char* names[] = {"dc1", "dc2", "dc3"};
    for (int i = 0; i < 3; ++i) {
        FPP_CELL* cell = t.cell(names[i]);
        ftk_module_add_delay_chain_requirements(cell);
        EXPECT_EQ(requirement_texts(cell), expected[i]) << names[i];
    }
    // A fourth chain of the same kind in the same series has no position left and raises the
    // internal error.
    FTK_EXPECT_INTERNAL_ERROR(ftk_module_add_delay_chain_requirements(t.cell("dc4")),
                              "Found more than 2 delay chains of the same type connected in series");
}

// T11 and T8 chains choose by what they feed; a T11 under an enable control takes the
// third place, which only the memory-interface module's locations offer.
TEST(FtkModuleIoDelayChains, HighLowAndIndexByFanOut) {
    // Builds chains whose position depends on the sink fed by their DATAOUT or on their
    // controller, plus the sink atoms they feed.
    DESIGN_BUILDER b("fanout", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* dqs = b.add_atom(CDB_ATOM_BASIC_DQS_CONFIG, "dqs");
    CDB_ATOM_NODE* enable = b.add_atom(CDB_ATOM_BASIC_DQS_ENABLE_CTRL, "enable");
    CDB_ATOM_NODE* cfg = b.add_atom(CDB_ATOM_BASIC_IO_CONFIG, "cfg");
    CDB_ATOM_NODE* dqs_sink = b.add_atom(CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_sink");
    CDB_ATOM_NODE* enable_sink = b.add_atom(CDB_ATOM_BASIC_DQS_ENABLE_CTRL, "enable_sink");
    CDB_ATOM_NODE* ddio_high = b.add_atom(CDB_ATOM_BASIC_DDIO_IN, "ddio_high");
    CDB_ATOM_NODE* ddio_low = b.add_atom(CDB_ATOM_BASIC_DDIO_IN, "ddio_low");
    // Adds a chain controlled through `port` of `control` and returns it, so the caller can wire
    // its DATAOUT to a sink.
    auto chain = [&](const char* name, CDB_ATOM_NODE* control, DB_OUTPUT_PORT_TYPE port) {
        CDB_ATOM_NODE* dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, name);
        b.connect(control, port, dc, DB_IPORT_DELAYCTRLIN);
        return dc;
    };
    // A T11 feeding a DQS delay chain's DQSIN_ALT input takes the HIGH position.
    b.connect(chain("t11_dqsin_alt", dqs, DB_OPORT_DQSENABLECTRLDELAYSETTING), DB_OPORT_DATAOUT, dqs_sink,
              DB_IPORT_DQSIN_ALT);
    // A T11 feeding an enable control's DQSENABLEIN also takes HIGH.
    b.connect(chain("t11_dqsenable", dqs, DB_OPORT_DQSENABLECTRLFINEDELAYSETTING), DB_OPORT_DATAOUT, enable_sink,
              DB_IPORT_DQSENABLEIN);
    // A T11 with no fan-out falls back to LOW.
    chain("t11_alone", dqs, DB_OPORT_DQSENABLECTRLDELAYSETTING);
    // Under an enable-control controller, the T11 gets location index 2 rather than HIGH or LOW.
    chain("t11_enable", enable, DB_OPORT_DELAYCHAINSETTING0);
    // A T8 clocking a DDIO input through CLKN is HIGH, and one through CLK, on the next line, is
    // LOW.
    b.connect(chain("t8_high", cfg, DB_OPORT_INCLKDELAYSETTING), DB_OPORT_DATAOUT, ddio_high, DB_IPORT_CLKN);
    b.connect(chain("t8_low", cfg, DB_OPORT_INCLKRISEFALLDELAY), DB_OPORT_DATAOUT, ddio_low, DB_IPORT_CLK);
    DC_FIXTURE t(DEV_FAMILY_TORVIK, b);
    ASSERT_TRUE(t.ok);
    const struct {
        const char* chain;
        std::vector<std::string> requirements;
    } cases[] = {
        {"t11_dqsin_alt", {"T11=NULL", "DELAY_CHAIN_HIGH=NULL"}},
        {"t11_dqsenable", {"T11=NULL", "DELAY_CHAIN_HIGH=NULL"}},
        {"t11_alone", {"T11=NULL", "DELAY_CHAIN_LOW=NULL"}},
        {"t11_enable", {"T11=NULL", "LOC_INDEX=2"}},
        {"t8_high", {"T8=NULL", "DELAY_CHAIN_HIGH=NULL"}},
        {"t8_low", {"T8=NULL", "DELAY_CHAIN_LOW=NULL"}},
    };
    for (const auto& c : cases) {
        FPP_CELL* cell = t.cell(c.chain);
        // Each case gets its own new cell, so requirements never carry over from one case to the
        // next.
        t.f.module()->add_delay_chain_requirements(cell);
        EXPECT_EQ(requirement_texts(cell), c.requirements) << c.chain;
    }
}

// One step of the input walk: from the buffer's output, the walk takes a chain controlled through
// an input-path port, reports the chain and its configuration atom, and advances the cursor past
// it.
TEST(FtkModuleIoDelayChains, InputPathStep) {
    DESIGN_BUILDER b("input", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "ibuf");
    CDB_ATOM_NODE* cfg = b.add_atom(CDB_ATOM_BASIC_IO_CONFIG, "cfg");
    CDB_ATOM_NODE* dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
    CDB_ATOM_NODE* other = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "other");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, dc, DB_IPORT_DATAIN);
    b.connect(cfg, DB_OPORT_PADTOINPUTREGISTERRISEFALLDELAY, dc, DB_IPORT_DELAYCTRLIN);
    // Controlled through an output that no input-path chain uses: not on the path.
    b.connect(dc, DB_OPORT_DATAOUT, other, DB_IPORT_DATAIN);
    b.connect(cfg, DB_OPORT_INCLKDELAYSETTING, other, DB_IPORT_DELAYCTRLIN);
    DC_FIXTURE t(DEV_FAMILY_TORVIK, b);
    ASSERT_TRUE(t.ok);
    FTK_MODULE_IO* io = t.f.module();

    // The cursor is an output term that the walk moves forward by one chain per successful call.
    CDB_ATOM_OTERM* cursor = get_output_term_by_type(t.atom("ibuf"), DB_OPORT_BUFFER_OUT);
    CDB_ATOM_NODE* found = nullptr;
    CDB_ATOM_NODE* config = nullptr;
    // The walk must take `dc`, because `cfg` drives it through PADTOINPUTREGISTERRISEFALLDELAY.
    ASSERT_TRUE(io->parse_input_delay_chain(&cursor, &found, &config));
    EXPECT_EQ(found, t.atom("dc"));
    EXPECT_EQ(config, t.atom("cfg"));
    // After the step, the cursor sits on the taken chain's DATAOUT, so a next call starts from
    // there.
    EXPECT_EQ(cursor, get_output_term_by_type(t.atom("dc"), DB_OPORT_DATAOUT));
    // The next chain, `other`, is controlled through INCLKDELAYSETTING, so the second step
    // declines it and returns false.
    EXPECT_FALSE(io->parse_input_delay_chain(&cursor, nullptr, nullptr));
}

// `chain` is the chain number passed to the walk, `oe_path` picks the buffer's OE input over
// BUFFER_IN, `by_dqs_config` makes the controller a DQS_CONFIG, and `taken` is the expected return
// value.
struct OUTPUT_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    int chain;
    bool oe_path;
    bool by_dqs_config;
    DB_OUTPUT_PORT_TYPE port;
    bool taken;
};

// The output walk goes upstream from an output buffer's input and accepts a chain only when its
// controller type, port and chain number fit the path and the family.
TEST(FtkModuleIoDelayChains, OutputPathStep) {
    const OUTPUT_CASE cases[] = {
        {"next to the buffer through 529", DEV_FAMILY_TORVIK, 0, false, false, DB_OPORT_OUTPUTDELAYSETTING1, true},
        {"next to the buffer through 528", DEV_FAMILY_TORVIK, 0, true, false, DB_OPORT_OUTPUTDELAYSETTING2, true},
        {"a DQS configuration is no I/O configuration", DEV_FAMILY_TORVIK, 0, false, true, DB_OPORT_OCTDELAYSETTING1,
         false},
        {"second chain through 528", DEV_FAMILY_TORVIK, 1, false, false, DB_OPORT_OUTPUTDELAYSETTING2, true},
        {"second chain not through 529", DEV_FAMILY_TORVIK, 1, false, false, DB_OPORT_OUTPUTDELAYSETTING1, false},
        {"output path", DEV_FAMILY_DRALEN, 0, false, false, DB_OPORT_OUTPUTDELAYSETTING, true},
        {"output-enable path", DEV_FAMILY_MIRTEL, 0, true, false, DB_OPORT_OUTPUTENABLEDELAYSETTING, true},
        {"output port on the output-enable path", DEV_FAMILY_DRALEN, 0, true, false, DB_OPORT_OUTPUTDELAYSETTING,
         false},
    };
    // Each case wires one chain's DATAOUT into the buffer input that the case names and drives its
    // DELAYCTRLIN from the case's controller and port.
    for (const OUTPUT_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("output", c.family);
        CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "obuf");
        CDB_ATOM_NODE* control = b.add_atom(c.by_dqs_config ? CDB_ATOM_BASIC_DQS_CONFIG : CDB_ATOM_BASIC_IO_CONFIG, "ctl");
        CDB_ATOM_NODE* dc = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
        b.connect(dc, DB_OPORT_DATAOUT, obuf, c.oe_path ? DB_IPORT_OE : DB_IPORT_BUFFER_IN);
        b.connect(control, c.port, dc, DB_IPORT_DELAYCTRLIN);
        DC_FIXTURE t(c.family, b);
        ASSERT_TRUE(t.ok);
        // The cursor starts on the buffer's input term, on the same input the chain feeds, so the
        // walk sees that chain first.
        CDB_ATOM_ITERM* cursor = get_input_term_by_type(t.atom("obuf"), c.oe_path ? DB_IPORT_OE : DB_IPORT_BUFFER_IN);
        CDB_ATOM_NODE* found = nullptr;
        EXPECT_EQ(t.f.module()->parse_output_delay_chain(c.chain, &cursor, &found, nullptr, c.oe_path), c.taken);
        // When a chain is taken, the cursor moves to that chain's DATAIN, so the walk can go on
        // upstream.
        if (c.taken) {
            EXPECT_EQ(found, t.atom("dc"));
            EXPECT_EQ(cursor, get_input_term_by_type(t.atom("dc"), DB_IPORT_DATAIN));
        }
    }
    // On DRALEN, a chain number of 1 fails the walk's precondition that the number be 0, even with
    // no chain on the path; on TORVIK, number 1 was accepted above.
    DESIGN_BUILDER b("output", DEV_FAMILY_DRALEN);
    b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "obuf");
    DC_FIXTURE t(DEV_FAMILY_DRALEN, b);
    ASSERT_TRUE(t.ok);
    CDB_ATOM_ITERM* cursor = get_input_term_by_type(t.atom("obuf"), DB_IPORT_BUFFER_IN);
    FTK_EXPECT_INTERNAL_ERROR(t.f.module()->parse_output_delay_chain(1, &cursor, nullptr, nullptr, false),
                              "delay_chain_number == 0");
}

}  // namespace
