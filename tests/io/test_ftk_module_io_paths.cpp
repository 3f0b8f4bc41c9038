// The I/O module's path walks on small netlists of the fixture device: the atoms of
// each path cell in order with their requirements, register packing and the walks'
// internal errors.
#include <gtest/gtest.h>

#include <string>
#include <algorithm>
#include <vector>

#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_location.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_checkers.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

// Each member as "name:TYPE" followed by its requirements, " REQ" each.
std::vector<std::string> members(const FPP_CELL* cell) {
    // Lists a path cell's members in child order, e.g. "dc0:DELAY_CHAIN T1 DELAY_CHAIN_LOW"; a
    // null cell gives an empty list, so a missing path compares equal to {}.
    std::vector<std::string> texts;
    if (cell == nullptr) return texts;
    for (const FPP_CELL* child : cell->children()) {
        std::string text = child->name() + ":" + child->type().cname();
        for (const FPP_REQUIREMENT& r : child->requirements()) text += std::string(" ") + r.name().cname();
        texts.push_back(text);
    }
    return texts;
}

// The path of that kind ("IN", "OUT", "OE") of a pin's cluster; null when there is none.
const FPP_CELL* path_of(const FTK_TEST_IO_DEVICE_FIXTURE& f, const std::string& pin, const std::string& kind) {
    // Path cells are named from the cluster, e.g. "in~CLUSTER (IN Path)" for pin "in" and kind
    // "IN".
    return f.cell(pin + "~CLUSTER (" + kind + " Path)");
}

// Scans atom ids 0 through the maximum, inclusive, in the design of the global environment and
// returns the first atom whose name matches, or null.
CDB_ATOM_NODE* atom_named(const std::string& name) {
    FITCC_DESIGN* design = FITCC_ENV::get_env()->get_design();
    for (int id = 0; id <= design->get_max_atom_id(); ++id)
        if (name == design->get_atom_name(id)) return design->get_cdb_atom_node(id);
    return nullptr;
}

struct PATH_FIXTURE {
    // Builds the device fixture on the given design and family, Torvik unless told otherwise, with
    // no extra options.
    explicit PATH_FIXTURE(DESIGN* design, DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : f(family, {}, design) {}
    std::vector<std::string> path(const std::string& pin, const std::string& kind) {
        return members(path_of(f, pin, kind));
    }
    FTK_TEST_IO_DEVICE_FIXTURE f;
};

// Shorthand that keeps the netlist-building code below on one line per atom.
CDB_ATOM_NODE* add(DESIGN_BUILDER& b, CDB_ATOM_BASIC_TYPE type, const char* name) { return b.add_atom(type, name); }

// An input pin "in" whose buffer output feeds a chain of `n` delay chains that one I/O
// configuration atom "cfg" controls; the last chain (or the buffer) is returned.
CDB_ATOM_NODE* input_with_delay_chains(DESIGN_BUILDER& b, int n) {
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    // The configuration atom exists only when there is at least one chain; with n = 0 the function
    // returns the input buffer, whose output port is BUFFER_OUT, not DATAOUT.
    CDB_ATOM_NODE* cfg = n > 0 ? add(b, CDB_ATOM_BASIC_IO_CONFIG, "cfg") : nullptr;
    CDB_ATOM_NODE* from = b.atom("in~input");
    DB_OUTPUT_PORT_TYPE from_port = DB_OPORT_BUFFER_OUT;
    // Chains are linked buffer to dc0 to dc1 and so on. After the first chain the driving port
    // becomes DATAOUT, and every chain's delay control comes from the same cfg output.
    for (int i = 0; i < n; ++i) {
        CDB_ATOM_NODE* dc = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, ("dc" + std::to_string(i)).c_str());
        b.connect(from, from_port, dc, DB_IPORT_DATAIN);
        b.connect(cfg, DB_OPORT_PADTOINPUTREGISTERDELAYSETTING, dc, DB_IPORT_DELAYCTRLIN);
        from = dc;
        from_port = DB_OPORT_DATAOUT;
    }
    // The last driver is made a design output so that the chain has a fanout.
    b.output(from, from_port);
    return from;
}

CDB_ATOM_NODE* core_ff(DESIGN_BUILDER& b, const char* name) {
    // The register's Q is made a design output, so it has a fanout even when nothing else reads
    // it.
    CDB_ATOM_NODE* ff = add(b, CDB_ATOM_BASIC_FF, name);
    b.output(ff, DB_OPORT_Q);
    return ff;
}

}  // namespace

// Buffers with nothing on their path ports get no IN, OUT or OE path cells.
TEST(FtkModuleIoPaths, BuffersWithoutTheirPathPortsMakeNoPathCell) {
    DESIGN_BUILDER b("no_paths", DEV_FAMILY_TORVIK);
    // The input buffer has no output, the output buffer neither data nor output enable.
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_SSTL_15);
    // Tied inputs drive nothing either.
    ftk_test_add_output_pin(b, "tied", DEV_IO_STANDARD_SSTL_15);
    // Tying output enable to VCC and data to GND gives constants, which create no path either.
    b.tie_to_vcc(b.atom("tied~output"), DB_IPORT_OE);
    b.tie_to_gnd(b.atom("tied~output"), DB_IPORT_BUFFER_IN);
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    for (const char* pin : {"in", "out", "tied"}) {
        for (const char* kind : {"IN", "OUT", "OE"}) EXPECT_EQ(path_of(t.f, pin, kind), nullptr) << pin << kind;
        const FPP_CELL* cluster = t.f.cell(std::string(pin) + "~CLUSTER");
        ASSERT_NE(cluster, nullptr);
        // Two children: the pad and its one buffer, with no path cells.
        EXPECT_EQ(cluster->children().size(), 2u) << pin;
    }
}

// Each family has a limit on input delay chains. Torvik accepts two (see the next test) and fails
// at three, while Dralen and Mirtel fail at two; the condition text carries the limit.
TEST(FtkModuleIoPaths, InputDelayChainsBeyondTheFamilysLimit) {
    const struct {
        DEV_FAMILY_ENUM family;
        int chains;
        const char* condition;
    } cases[] = {
        {DEV_FAMILY_TORVIK, 3, "delay_chain_num < 3"},
        {DEV_FAMILY_DRALEN, 2, "delay_chain_num < 2"},
        {DEV_FAMILY_MIRTEL, 2, "delay_chain_num < 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        DESIGN_BUILDER b("chains", c.family);
        input_with_delay_chains(b, c.chains);
        PATH_FIXTURE t(b.take(), c.family);
        // The walk runs inside refresh, so refresh itself raises the internal error.
        FTK_EXPECT_INTERNAL_ERROR(t.f.refresh(), c.condition);
    }
}

TEST(FtkModuleIoPaths, TwoInputDelayChainsOnTorvikJoinTheInputPathWithTheirConfiguration) {
    DESIGN_BUILDER b("chains", DEV_FAMILY_TORVIK);
    input_with_delay_chains(b, 2);
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    // In walk order from the buffer, the first chain takes DELAY_CHAIN_LOW and the second
    // DELAY_CHAIN_HIGH, both as T1 chains.
    EXPECT_EQ(t.path("in", "IN"),
              (std::vector<std::string>{"dc0:DELAY_CHAIN T1 DELAY_CHAIN_LOW", "dc1:DELAY_CHAIN T1 DELAY_CHAIN_HIGH"}));
    const FPP_CELL* cluster = t.f.cell("in~CLUSTER");
    ASSERT_NE(cluster, nullptr);
    // The configuration atom joins the cluster as its last child rather than joining the path.
    EXPECT_EQ(members(cluster).back(), "cfg:IO_CONFIG");
}

namespace {

// An input pin captured by a DDIO input whose high and low outputs feed input
// phase-alignment atoms, each followed by the half-rate input `high_hri`/`low_hri`
// (null: none).
DESIGN* ddio_in_design(const char* high_hri, const char* low_hri) {
    DESIGN_BUILDER b("ddio_in", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* ddio = add(b, CDB_ATOM_BASIC_DDIO_IN, "ddio");
    b.connect(b.atom("in~input"), DB_OPORT_BUFFER_OUT, ddio, DB_IPORT_DATAIN);
    CDB_ATOM_NODE* high = add(b, CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, "ipa_h");
    CDB_ATOM_NODE* low = add(b, CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, "ipa_l");
    b.connect(ddio, DB_OPORT_REGOUTHI, high, DB_IPORT_DATAIN);
    b.connect(ddio, DB_OPORT_REGOUTLO, low, DB_IPORT_DATAIN);
    // When both names are equal the name-table lookup skips the second add. One half-rate input
    // then takes the high side on DATAINHI and the low side on DATAINLO.
    for (const char* name : {high_hri, low_hri})
        if (name != nullptr && b.design()->get_netlist()->get_name_table()->find(name) == nullptr)
            add(b, CDB_ATOM_BASIC_HALF_RATE_INPUT, name);
    if (high_hri != nullptr) b.connect(high, DB_OPORT_DATAOUT, b.atom(high_hri), DB_IPORT_DATAINHI);
    if (low_hri != nullptr) b.connect(low, DB_OPORT_DATAOUT, b.atom(low_hri), DB_IPORT_DATAINLO);
    return b.take();
}

}  // namespace

TEST(FtkModuleIoPaths, DdioInputWithPhaseAlignmentHighAndLow) {
    PATH_FIXTURE t(ddio_in_design("hri", "hri"));
    ASSERT_TRUE(t.f.refresh());
    // Members follow the walk: the DDIO input, then the high and low phase alignments, then the
    // half-rate input.
    EXPECT_EQ(t.path("in", "IN"),
              (std::vector<std::string>{"ddio:MP_DDIO_IN", "ipa_h:INPUT_PHASE_ALIGNMENT INPUT_PHASE_ALIGNMENT_HIGH",
                                        "ipa_l:INPUT_PHASE_ALIGNMENT INPUT_PHASE_ALIGNMENT_LOW",
                                        "hri:HALF_RATE_INPUT"}));
}

TEST(FtkModuleIoPaths, TwoDifferentHalfRateInputsAreAnInternalError) {
    PATH_FIXTURE t(ddio_in_design("hri_h", "hri_l"));
    // Two half-rate inputs behind one DDIO input are rejected during refresh.
    FTK_EXPECT_INTERNAL_ERROR(t.f.refresh(), "Half Rate Input not driven by same DDIO_IN atom.");
}

TEST(FtkModuleIoPaths, DralenHasNoInputPhaseAlignment) {
    DESIGN_BUILDER b("ddio_in", DEV_FAMILY_DRALEN);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* ddio = add(b, CDB_ATOM_BASIC_DDIO_IN, "ddio");
    b.connect(b.atom("in~input"), DB_OPORT_BUFFER_OUT, ddio, DB_IPORT_DATAIN);
    b.connect(ddio, DB_OPORT_REGOUTHI, add(b, CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, "ipa_h"), DB_IPORT_DATAIN);
    PATH_FIXTURE t(b.take(), DEV_FAMILY_DRALEN);
    // On Dralen a phase-alignment atom behind a DDIO input is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(t.f.refresh(), "input_phase_alignment_high_atom == NULL");
}

namespace {

// out~output <- [x2] <- r <- `front` on the output pin "out"; `front` drives r's data
// input through its output 2.
struct OUTPUT_CHAIN {
    CDB_ATOM_NODE* front;
    CDB_ATOM_NODE* r;
    CDB_ATOM_NODE* x2;
};

OUTPUT_CHAIN output_chain(DESIGN_BUILDER& b, CDB_ATOM_BASIC_TYPE front_type, bool half_rate, bool with_x2) {
    ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_SSTL_15);
    // Value-initialization leaves x2 null when with_x2 is false.
    OUTPUT_CHAIN chain{};
    chain.front = add(b, front_type, "front");
    // The half-rate mode is set only on a DDIO output front; other front types ignore half_rate.
    if (front_type == CDB_ATOM_BASIC_DDIO_OUT) b.set_bool(chain.front, CGA_BOOL_HALF_RATE_MODE, half_rate);
    chain.r = core_ff(b, "r");
    b.connect(chain.front, DB_OPORT_DATAOUT, chain.r, DB_IPORT_DATAIN);
    // Whatever is last, x2 if present and otherwise r, drives the output buffer's data input.
    CDB_ATOM_NODE* last = chain.r;
    if (with_x2) {
        chain.x2 = core_ff(b, "x2");
        b.connect(chain.r, DB_OPORT_Q, chain.x2, DB_IPORT_DATAIN);
        last = chain.x2;
    }
    b.connect(last, DB_OPORT_Q, b.atom("out~output"), DB_IPORT_BUFFER_IN);
    return chain;
}

}  // namespace

// A core register driven by output phase alignment is pulled into the output path as OUT_FF, and
// its mode is changed in the netlist.
TEST(FtkModuleIoPaths, ACoreRegisterBehindOutputPhaseAlignmentIsPacked) {
    DESIGN_BUILDER b("packed", DEV_FAMILY_TORVIK);
    output_chain(b, CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, false, false);
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    EXPECT_EQ(t.path("out", "OUT"),
              (std::vector<std::string>{"r:FF OUT_FF", "front:OUTPUT_ALIGNMENT OUTPUT_ALIGNMENT_HIGH"}));
    CDB_ATOM_NODE* r = atom_named("r");
    EXPECT_EQ(r->get_mode(), DEV_PHYS_IMPL_IO_OUTPUT_FF);
    // The debug line carries the atom id, so the expected text is built from r's id.
    EXPECT_TRUE(t.f.capture().has_debug_line_containing(
        "FTK_MODULE_IO: Automatically packing FF " + std::to_string(r->get_id()) +
        " into an IO_OUT_FF because it is driven by DDR hardware"));

    // The packing stays in the netlist, and the next operation's scan takes the
    // register as an I/O atom.
    ASSERT_TRUE(t.f.refresh());
    EXPECT_EQ(t.path("out", "OUT"),
              (std::vector<std::string>{"r:FF OUT_FF", "front:OUTPUT_ALIGNMENT OUTPUT_ALIGNMENT_HIGH"}));
}

// Without DDR hardware in front of it or a phase-select clock, r gets no OUT path and keeps its
// LAB mode.
TEST(FtkModuleIoPaths, ACoreRegisterWithoutDdrHardwareOrPhaseSelectClockIsLeftOut) {
    DESIGN_BUILDER b("left_out", DEV_FAMILY_TORVIK);
    ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* r = core_ff(b, "r");
    b.connect(r, DB_OPORT_Q, b.atom("out~output"), DB_IPORT_BUFFER_IN);
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    EXPECT_EQ(path_of(t.f, "out", "OUT"), nullptr);
    EXPECT_EQ(atom_named("r")->get_mode(), DEV_PHYS_IMPL_LAB);
}

TEST(FtkModuleIoPaths, AClockPhaseSelectClockPacksTheRegisterAlone) {
    DESIGN_BUILDER b("cps", DEV_FAMILY_TORVIK);
    ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* r = core_ff(b, "r");
    b.connect(r, DB_OPORT_Q, b.atom("out~output"), DB_IPORT_BUFFER_IN);
    // A clock-phase-select output on r's clock is enough to pack r even with nothing in front of
    // it.
    b.connect(add(b, CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps"), DB_OPORT_PHASE_CLKOUT, r, DB_IPORT_CLK);
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    EXPECT_EQ(t.path("out", "OUT"), (std::vector<std::string>{"r:FF OUT_FF"}));
}

TEST(FtkModuleIoPaths, HalfRateDdioOutputRegisterAndTwoXRegister) {
    DESIGN_BUILDER b("half_rate", DEV_FAMILY_TORVIK);
    output_chain(b, CDB_ATOM_BASIC_DDIO_OUT, true, true);
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    // In half rate both registers are packed with output-register mode: r as OUT_FF and x2 as
    // OUT_2X_FF, with the DDIO output between them marked HALF_RATE and MP_DDIO_OUT_HIGH.
    EXPECT_EQ(t.path("out", "OUT"),
              (std::vector<std::string>{"r:FF OUT_FF", "front:MP_DDIO_OUT HALF_RATE MP_DDIO_OUT_HIGH", "x2:FF OUT_2X_FF"}));
    EXPECT_EQ(atom_named("r")->get_mode(), DEV_PHYS_IMPL_IO_OUTPUT_FF);
    EXPECT_EQ(atom_named("x2")->get_mode(), DEV_PHYS_IMPL_IO_OUTPUT_FF);
}

// Reads the skip setting once for the process.
TEST(FtkModuleIoPaths, BehindAFullRateDdioOutputTheRegisterIsDroppedAndTheTwoXRegisterKept) {
    DESIGN_BUILDER b("full_rate", DEV_FAMILY_TORVIK);
    output_chain(b, CDB_ATOM_BASIC_DDIO_OUT, false, true);
    PATH_FIXTURE t(b.take());
    // The setting is switched on before the first refresh that reads it.
    t.f.compile().set_on("ftk_module_io_skip_validate_design");
    ASSERT_TRUE(t.f.refresh());
    // Only x2 stays in the path: r keeps its LAB mode, and the DDIO output is not listed as a
    // member.
    EXPECT_EQ(t.path("out", "OUT"), (std::vector<std::string>{"x2:FF OUT_2X_FF"}));
    EXPECT_EQ(atom_named("r")->get_mode(), DEV_PHYS_IMPL_LAB);
    EXPECT_EQ(atom_named("x2")->get_mode(), DEV_PHYS_IMPL_IO_OUTPUT_FF);
}

TEST(FtkModuleIoPaths, APackedRegisterAndTheRegisterDrivingATwoXRegisterMustHaveOneFanout) {
    for (const bool with_x2 : {false, true}) {
        SCOPED_TRACE(with_x2);
        DESIGN_BUILDER b("fanout", DEV_FAMILY_TORVIK);
        OUTPUT_CHAIN chain = output_chain(b, CDB_ATOM_BASIC_DDIO_OUT, true, with_x2);
        // An extra register on r's output gives r two fanouts. The failed condition depends on
        // whether r feeds a 2X register or is packed directly.
        b.connect(chain.r, DB_OPORT_Q, core_ff(b, "other"), DB_IPORT_DATAIN);
        PATH_FIXTURE t(b.take());
        const char* condition = with_x2 ? "FF driving 2X FF must have fanout=1"
                                        : "Can't pack register into an IO_OUT_FF because it has fanout > 1";
        FTK_EXPECT_INTERNAL_ERROR(t.f.refresh(), condition);
    }
}

// The register chain feeds the output buffer's output enable instead of its data, so it forms an
// OE path and no OUT path.
TEST(FtkModuleIoPaths, OutputEnableRegisterAndItsTwoXRegister) {
    DESIGN_BUILDER b("oe", DEV_FAMILY_TORVIK);
    ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* opa = add(b, CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, "oea");
    CDB_ATOM_NODE* r = core_ff(b, "r");
    CDB_ATOM_NODE* x2 = core_ff(b, "x2");
    b.connect(opa, DB_OPORT_DATAOUT, r, DB_IPORT_DATAIN);
    b.connect(r, DB_OPORT_Q, x2, DB_IPORT_DATAIN);
    b.connect(x2, DB_OPORT_Q, b.atom("out~output"), DB_IPORT_OE);
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    // On this path the output alignment has no HIGH requirement. x2 is OE_2X_FF yet takes the
    // output-register mode, while r takes the OE-register mode.
    EXPECT_EQ(t.path("out", "OE"), (std::vector<std::string>{"r:FF OE_FF", "oea:OUTPUT_ALIGNMENT", "x2:FF OE_2X_FF"}));
    EXPECT_EQ(atom_named("r")->get_mode(), DEV_PHYS_IMPL_IO_OE_FF);
    EXPECT_EQ(atom_named("x2")->get_mode(), DEV_PHYS_IMPL_IO_OUTPUT_FF);
    EXPECT_EQ(path_of(t.f, "out", "OUT"), nullptr);
}

// With a DDIO output enable directly in front, the only register becomes the OE 2X register and
// there is no OE_FF.
TEST(FtkModuleIoPaths, ADdioOutputEnableInFrontOfARegisterMakesItTheTwoXRegister) {
    DESIGN_BUILDER b("oe_2x", DEV_FAMILY_TORVIK);
    ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* x2 = core_ff(b, "x2");
    b.connect(add(b, CDB_ATOM_BASIC_DDIO_OE, "ddio_oe"), DB_OPORT_DATAOUT, x2, DB_IPORT_DATAIN);
    b.connect(x2, DB_OPORT_Q, b.atom("out~output"), DB_IPORT_OE);
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    EXPECT_EQ(t.path("out", "OE"), (std::vector<std::string>{"ddio_oe:MP_DDIO_OE", "x2:FF OE_2X_FF"}));
    EXPECT_EQ(atom_named("x2")->get_mode(), DEV_PHYS_IMPL_IO_OUTPUT_FF);
}

// A pseudo-differential split drives both pins' output buffers, and its front DDIO atom is walked
// through the split onto pin "q".
TEST(FtkModuleIoPaths, APseudoDifferentialOutputIsWalkedThrough) {
    for (const bool oe : {false, true}) {
        SCOPED_TRACE(oe);
        DESIGN_BUILDER b("pseudo", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* q = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "q");
        CDB_ATOM_NODE* qn = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "qn");
        CDB_ATOM_NODE* split = add(b, CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, "q~split");
        CDB_ATOM_NODE* qobuf = add(b, CDB_ATOM_BASIC_IO_OBUF, "q~output");
        CDB_ATOM_NODE* qnobuf = add(b, CDB_ATOM_BASIC_IO_OBUF, "qn~output");
        b.connect(split, DB_OPORT_BUFFER_OUT, qobuf, DB_IPORT_BUFFER_IN);
        // In the OE case the split's output also drives q's output enable, and the DDIO output
        // enable enters the split through OEIN.
        if (oe) b.connect(split, DB_OPORT_BUFFER_OUT, qobuf, DB_IPORT_OE);
        b.connect(split, DB_OPORT_BUFFER_OUT_BAR, qnobuf, DB_IPORT_BUFFER_IN);
        b.connect(qobuf, DB_OPORT_BUFFER_OUT, q, DB_IPORT_PAD_IN);
        b.connect(qnobuf, DB_OPORT_BUFFER_OUT, qn, DB_IPORT_PAD_IN);
        CDB_ATOM_NODE* ddio = add(b, oe ? CDB_ATOM_BASIC_DDIO_OE : CDB_ATOM_BASIC_DDIO_OUT, "ddio");
        b.connect(ddio, DB_OPORT_DATAOUT, split, oe ? DB_IPORT_OEIN : DB_IPORT_IBUF_IN);
        PATH_FIXTURE t(b.take());
        ASSERT_TRUE(t.f.refresh());
        EXPECT_EQ(t.path("q", oe ? "OE" : "OUT"),
                  (std::vector<std::string>{oe ? "ddio:MP_DDIO_OE" : "ddio:MP_DDIO_OUT FULL_RATE"}));
        EXPECT_EQ(path_of(t.f, "q", oe ? "OUT" : "OE"), nullptr);
        const FPP_CELL* cluster = t.f.cell("q~CLUSTER");
        ASSERT_NE(cluster, nullptr);
        int pseudo_cells = 0;
        // The comparison adds 1 for each child named "q~split"; the split must land in q's cluster
        // exactly once.
        for (const FPP_CELL* child : cluster->children()) pseudo_cells += child->name() == "q~split";
        EXPECT_EQ(pseudo_cells, 1);
    }
}

// The walks accept only atoms that refresh's scan recorded as unclustered I/O atoms.
TEST(FtkModuleIoPaths, AnAtomTheScanDidNotTakeCannotBecomeAMember) {
    DESIGN_BUILDER b("not_scanned", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    core_ff(b, "core_reg");
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    FPP_CELL* cluster = t.f.cell("in~CLUSTER");
    ASSERT_NE(cluster, nullptr);
    // An I/O register now, but not when the scan ran.
    atom_named("core_reg")->set_mode(DEV_PHYS_IMPL_IO_OUTPUT_FF);
    FTK_EXPECT_INTERNAL_ERROR(t.f.module()->create_io_member_cell(cluster, atom_named("core_reg")),
                              "I/O FPP_CELL clustering error - atom not found in m_unclustered_io_atom_hash");
    // Besides the internal error, a debug line names the atom's id.
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("Error: couldn't cluster I/O atom " +
                                                        std::to_string(atom_named("core_reg")->get_id()) +
                                                        " into a cell. (Maybe atom has already been processed?)"));
}

// The pad cell registers the I/O module as its only module, while the buffer cell registers none.
TEST(FtkModuleIoPaths, PinMemberCellsRegisterTheIoModule) {
    DESIGN_BUILDER b("registered", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_SSTL_15);
    PATH_FIXTURE t(b.take());
    ASSERT_TRUE(t.f.refresh());
    const FPP_CELL* pad = t.f.cell("in");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->registered_modules(), std::vector<FPP_MODULE*>{t.f.module()});
    EXPECT_TRUE(t.f.cell("in~input")->registered_modules().empty());
}

TEST(FtkModuleIoPaths, DralenAndMirtelLackTheOutputAlignmentAndDutyCycleAtoms) {
    enum FRONT { OUTPUT_ALIGNMENT, OE_ALIGNMENT, DUTY_CYCLE };
    const struct {
        FRONT front;
        const char* condition;
    } cases[] = {
        {OUTPUT_ALIGNMENT, "output_alignment_high_atom == NULL"},
        {OE_ALIGNMENT, "oe_alignment_atom == NULL"},
        {DUTY_CYCLE, "duty_cycle_adj_atom == NULL"},
    };
    // Dralen and Mirtel both reject output alignment on data or output enable and a duty-cycle
    // adjustment on the buffer's data, each with its own condition.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.condition);
            DESIGN_BUILDER b("lacking", family);
            ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_SSTL_15);
            CDB_ATOM_NODE* obuf = b.atom("out~output");
            if (c.front == DUTY_CYCLE) {
                b.connect(add(b, CDB_ATOM_BASIC_DUTY_CYCLE_ADJUSTMENT, "dca"), DB_OPORT_PHASE_CLKOUT, obuf,
                          DB_IPORT_BUFFER_IN);
            } else {
                b.connect(add(b, CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, "opa"), DB_OPORT_DATAOUT, obuf,
                          c.front == OE_ALIGNMENT ? DB_IPORT_OE : DB_IPORT_BUFFER_IN);
            }
            PATH_FIXTURE t(b.take(), family);
            FTK_EXPECT_INTERNAL_ERROR(t.f.refresh(), c.condition);
        }
    }
}

// Runs the full default compile for each family. No 184018 message may appear, and each DDIO atom
// must sit at its pin's X and Y.
TEST(FtkModuleIoPaths, TheDefaultDesignsDdioAtomsArePlacedOnTheirPinsDdioBlocks) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        ASSERT_TRUE(compile.run());
        EXPECT_EQ(compile.capture().count_with_number(184018), 0u);
        const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        const DEV_DIE_INFO* die = compile.device()->get_die_info();
        // Gives an atom's placed location index, or -1 when the name is not found, which the
        // assertions below catch.
        auto gid_of = [&](const char* name) {
            const CDB_ATOM_NODE* atom = netlist->find_node_by_name(netlist->get_name_table()->find(name));
            return atom != nullptr ? atom->get_location_index() : -1;
        };
        // A full-rate output may take the output path's multi-purpose register as well.
        const struct {
            const char* atom;
            const char* pin;
            std::vector<DEV_ELEMENT_ENUM> elements;
        } ddio[] = {
            {"core:u_core|ddr_capture", "ddr_in", {DEV_ELEMENT_DDIO_IN}},
            {"core:u_core|ddr_launch", "ddr_out", {DEV_ELEMENT_DDIO_OUT, DEV_ELEMENT_MP_DDIO_OUT}},
        };
        for (const auto& d : ddio) {
            SCOPED_TRACE(d.atom);
            const int gid = gid_of(d.atom);
            const int pin_gid = gid_of(d.pin);
            ASSERT_GE(gid, 0);
            ASSERT_GE(pin_gid, 0);
            // The placed element's kind must be one of the atom's accepted kinds.
            EXPECT_NE(std::find(d.elements.begin(), d.elements.end(), die->get_element_desc(gid)->get_element_enum()),
                      d.elements.end());
            DEV_LOCATION at;
            DEV_LOCATION pin_at;
            ASSERT_TRUE(die->get_location(gid, at));
            ASSERT_TRUE(die->get_location(pin_gid, pin_at));
            EXPECT_EQ(at[DEV_LOCATION_X], pin_at[DEV_LOCATION_X]);
            EXPECT_EQ(at[DEV_LOCATION_Y], pin_at[DEV_LOCATION_Y]);
        }
    }
}

namespace {

// "out" with two output delay chains and one output-enable delay chain on Torvik, in
// front of a DDIO output and a DDIO output enable; the chains' configuration atoms
// are `output_config` and `oe_config`.
DESIGN* delayed_output_design(const char* output_config, const char* oe_config) {
    DESIGN_BUILDER b("delayed", DEV_FAMILY_TORVIK);
    ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* obuf = b.atom("out~output");
    CDB_ATOM_NODE* cfg_out = add(b, CDB_ATOM_BASIC_IO_CONFIG, output_config);
    // When both names match, the name-table lookup reuses the output configuration atom, so one
    // atom controls all three chains.
    CDB_ATOM_NODE* cfg_oe = b.design()->get_netlist()->get_name_table()->find(oe_config) != nullptr
                                ? b.atom(oe_config)
                                : add(b, CDB_ATOM_BASIC_IO_CONFIG, oe_config);
    CDB_ATOM_NODE* dc0 = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc0");
    CDB_ATOM_NODE* dc1 = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc1");
    CDB_ATOM_NODE* dc_oe = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc_oe");
    // The data chain runs from ddio to dc1 to dc0 and then to the buffer, so the walk from the
    // buffer meets dc0 first.
    b.connect(dc0, DB_OPORT_DATAOUT, obuf, DB_IPORT_BUFFER_IN);
    b.connect(dc1, DB_OPORT_DATAOUT, dc0, DB_IPORT_DATAIN);
    b.connect(add(b, CDB_ATOM_BASIC_DDIO_OUT, "ddio"), DB_OPORT_DATAOUT, dc1, DB_IPORT_DATAIN);
    b.connect(cfg_out, DB_OPORT_OUTPUTDELAYSETTING1, dc0, DB_IPORT_DELAYCTRLIN);
    b.connect(cfg_out, DB_OPORT_OUTPUTDELAYSETTING2, dc1, DB_IPORT_DELAYCTRLIN);
    b.connect(dc_oe, DB_OPORT_DATAOUT, obuf, DB_IPORT_OE);
    b.connect(add(b, CDB_ATOM_BASIC_DDIO_OE, "ddio_oe"), DB_OPORT_DATAOUT, dc_oe, DB_IPORT_DATAIN);
    b.connect(cfg_oe, DB_OPORT_OUTPUTDELAYSETTING1, dc_oe, DB_IPORT_DELAYCTRLIN);
    return b.take();
}

// Names of a cell's children in order; a null cell gives an empty list.
std::vector<std::string> child_names(const FPP_CELL* cell) {
    std::vector<std::string> texts;
    if (cell != nullptr)
        for (const FPP_CELL* child : cell->children()) texts.push_back(child->name());
    return texts;
}

}  // namespace

TEST(FtkModuleIoPaths, OutputAndOutputEnableDelayChainsShareTheClustersConfiguration) {
    PATH_FIXTURE t(delayed_output_design("cfg", "cfg"));
    ASSERT_TRUE(t.f.refresh());
    EXPECT_EQ(child_names(path_of(t.f, "out", "OUT")), (std::vector<std::string>{"dc0", "dc1", "ddio"}));
    EXPECT_EQ(child_names(path_of(t.f, "out", "OE")), (std::vector<std::string>{"dc_oe", "ddio_oe"}));
    // The cluster holds, in order, the pad, the buffer, the OE path, the OUT path and then the one
    // shared configuration atom.
    EXPECT_EQ(child_names(t.f.cell("out~CLUSTER")), (std::vector<std::string>{"out", "out~output", "out~CLUSTER (OE Path)",
                                                                        "out~CLUSTER (OUT Path)", "cfg"}));
}

TEST(FtkModuleIoPaths, TwoConfigurationAtomsOnOneClustersPathsAreAnInternalError) {
    PATH_FIXTURE t(delayed_output_design("cfg_out", "cfg_oe"));
    // With separate configuration atoms the refresh fails; the message numbers cfg_oe first and
    // cfg_out second by their ids.
    FTK_EXPECT_INTERNAL_ERROR(
        t.f.refresh(), "More than one IO_CONFIG primitive is associated with I/O \"out~CLUSTER\".  I/O config #1=" +
                           std::to_string(atom_named("cfg_oe")->get_id()) + ", #2=" +
                           std::to_string(atom_named("cfg_out")->get_id()));
}

// What follows a DDIO input differs by family: a read FIFO and clock delay chains on Torvik, and a
// deserializer FIFO with its read-clock select elsewhere.
TEST(FtkModuleIoPaths, FifoAndClockDelayChainsBehindADdioInput) {
    const struct {
        const char* name;
        DEV_FAMILY_ENUM family;
        std::vector<std::string> path;
    } cases[] = {
        // Torvik: the read FIFO and the clock delay chains that the input delay chain's
        // configuration atom also sets.
        {"torvik", DEV_FAMILY_TORVIK, {"dc0", "ddio", "fifo", "t8_pos", "t8_neg"}},
        // Dralen and Mirtel: the user deserializer FIFO and its read-clock select.
        {"dralen", DEV_FAMILY_DRALEN, {"ddio", "userdes", "read_clock"}},
        {"mirtel", DEV_FAMILY_MIRTEL, {"ddio", "userdes", "read_clock"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("fifo", c.family);
        const bool torvik = c.family == DEV_FAMILY_TORVIK;
        // Torvik's input delay chain: the cluster's configuration atom.
        CDB_ATOM_NODE* data = input_with_delay_chains(b, torvik ? 1 : 0);
        CDB_ATOM_NODE* ddio = add(b, CDB_ATOM_BASIC_DDIO_IN, "ddio");
        b.connect(data, torvik ? DB_OPORT_DATAOUT : DB_OPORT_BUFFER_OUT, ddio, DB_IPORT_DATAIN);
        if (torvik) {
            b.connect(ddio, DB_OPORT_REGOUTHI, add(b, CDB_ATOM_BASIC_READ_FIFO, "fifo"), DB_IPORT_DATAIN);
            CDB_ATOM_NODE* cfg = b.atom("cfg");
            // Both clock delay chains take their setting from cfg's input-clock delay output and
            // drive the DDIO input's CLK and CLKN, so they join the IN path after the FIFO.
            for (const auto& [name, port] : {std::pair{"t8_pos", DB_IPORT_CLK}, std::pair{"t8_neg", DB_IPORT_CLKN}}) {
                CDB_ATOM_NODE* dc = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, name);
                b.connect(cfg, DB_OPORT_INCLKDELAYSETTING, dc, DB_IPORT_DELAYCTRLIN);
                b.connect(dc, DB_OPORT_DATAOUT, ddio, port);
            }
        } else {
            CDB_ATOM_NODE* userdes = add(b, CDB_ATOM_BASIC_IR_FIFO_USERDES, "userdes");
            b.connect(ddio, DB_OPORT_REGOUTHI, userdes, DB_IPORT_FIFO_DATAIN);
            b.connect(add(b, CDB_ATOM_BASIC_READ_FIFO_READ_CLOCK_SELECT, "read_clock"), DB_OPORT_PHASE_CLKOUT, userdes,
                      DB_IPORT_READCLK);
        }
        PATH_FIXTURE t(b.take(), c.family);
        ASSERT_TRUE(t.f.refresh());
        // The expected order is the order of the path cell's children.
        EXPECT_EQ(child_names(path_of(t.f, "in", "IN")), c.path);
    }
}
