/*
 * Unit tests for the ftk_utils netlist helpers: single-terminal walks, wire/inverter LUT
 * detection, delay chains in series, source and destination collection, atom-kind predicates, I/O
 * input registers, DQS and postamble paths, clock phase select, pseudo-differential outputs and
 * input-terminal invertability. Most tests build a small netlist with DESIGN_BUILDER and call the
 * helper on it directly. Helpers whose results depend on the device family go through
 * expect_per_family, which rebuilds each case under a scoped device for each family in turn.
 * Failing preconditions are checked with FTK_EXPECT_INTERNAL_ERROR against the text of the failed
 * check.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/expert/ftk_utils.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/design/design_builder.h"
#include "host/dev/dmgr_utility.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// Families each per-family case runs on, in this order; FAMILY_CASE holds one expected result for
// each of them.
constexpr DEV_FAMILY_ENUM s_families[] = {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL};

// Label used only in failure messages; any family other than Torvik or Dralen prints as "Mirtel".
const char* family_name(DEV_FAMILY_ENUM family) {
    return family == DEV_FAMILY_TORVIK ? "Torvik" : family == DEV_FAMILY_DRALEN ? "Dralen" : "Mirtel";
}

// One small netlist per case; `make` returns the atom the case asks about.
using MAKE_FN = std::function<CDB_ATOM_NODE*(DESIGN_BUILDER& b)>;

// A netlist recipe plus the expected predicate result on Torvik, Dralen and Mirtel; `what` names
// the case in failure output.
struct FAMILY_CASE {
    const char* what;
    MAKE_FN make;
    bool torvik;
    bool dralen;
    bool mirtel;
};

// Runs every case on a device of each family.
void expect_per_family(const std::vector<FAMILY_CASE>& cases, bool (*predicate)(CDB_ATOM_NODE*)) {
    // Every case is rebuilt from scratch for each family, so atoms made for one family never share
    // a netlist with another family's atoms.
    for (const FAMILY_CASE& c : cases) {
        for (DEV_FAMILY_ENUM family : s_families) {
            // The scoped device is created before the builder and lasts only for this iteration,
            // so the predicate runs with that family's device active.
            FTK_TEST_SCOPED_DEVICE device(family);
            DESIGN_BUILDER builder("utils", family);
            CDB_ATOM_NODE* atom = c.make(builder);
            // Picks the expectation field for the current family, e.g. for Dralen the case's
            // `dralen` value.
            const bool expected = family == DEV_FAMILY_TORVIK   ? c.torvik
                                  : family == DEV_FAMILY_DRALEN ? c.dralen
                                                                : c.mirtel;
            EXPECT_EQ(predicate(atom), expected) << c.what << " on " << family_name(family);
        }
    }
}

CDB_ATOM_NODE* add(DESIGN_BUILDER& b, CDB_ATOM_BASIC_TYPE type, const char* name) { return b.add_atom(type, name); }

// Sets the physical mode, which the I/O register predicates read: an IO_INPUT_FF register can
// count as an I/O register, a LAB one cannot.
CDB_ATOM_NODE* add_ff(DESIGN_BUILDER& b, const char* name, DEV_PHYS_IMPL_ENUM mode) {
    CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, name);
    b.set_mode(ff, mode);
    return ff;
}

// Filter for the walk helpers' optional accept callback: it accepts only output buffers.
bool accept_obuf(CDB_ATOM_NODE* atom) { return atom->is_io_obuf(); }

}  // namespace

// ibuf's BUFFER_OUT drives both lab_ff's DATAIN and obuf's OE; each call takes one step from one
// terminal and returns null when the named terminal is missing or not connected.
TEST(FtkUtilsWalks, ForwardingWalksStepThroughOneTerminal) {
    DESIGN_BUILDER b("walks", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ibuf = add(b, CDB_ATOM_BASIC_IO_IBUF, "d~input");
    CDB_ATOM_NODE* lab_ff = add_ff(b, "lab", DEV_PHYS_IMPL_LAB);
    CDB_ATOM_NODE* obuf = add(b, CDB_ATOM_BASIC_IO_OBUF, "o~output");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, lab_ff, DB_IPORT_DATAIN);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, obuf, DB_IPORT_OE);
    CDB_ATOM_OTERM* buffer_out = get_output_term_by_type(ibuf, DB_OPORT_BUFFER_OUT);
    CDB_ATOM_ITERM* oe = get_input_term_by_type(obuf, DB_IPORT_OE);

    // With two loads on BUFFER_OUT this returns lab_ff, the load connected first.
    EXPECT_EQ(get_atom_via_atom_oterm(ibuf, DB_OPORT_BUFFER_OUT), lab_ff);
    EXPECT_EQ(get_atom_via_atom_iterm(obuf, DB_IPORT_OE), ibuf);
    // obuf's BUFFER_IN was never connected, so there is no driver to return.
    EXPECT_EQ(get_atom_via_atom_iterm(obuf, DB_IPORT_BUFFER_IN), nullptr);
    // The driver is returned only if it is reached through the named output port: BUFFER_OUT
    // matches, DATAOUT does not.
    EXPECT_EQ(get_atom_via_atom_iterm_oterm(lab_ff, DB_IPORT_DATAIN, DB_OPORT_BUFFER_OUT), ibuf);
    EXPECT_EQ(get_atom_via_atom_iterm_oterm(lab_ff, DB_IPORT_DATAIN, DB_OPORT_DATAOUT), nullptr);
    // DB_MAX_INPUT_PORT_TYPE accepts a load on any input port, giving the first load; naming
    // DB_IPORT_OE selects obuf instead.
    EXPECT_EQ(get_atom_via_oterm_iterm(buffer_out, DB_MAX_INPUT_PORT_TYPE), lab_ff);
    EXPECT_EQ(get_atom_via_oterm_iterm(buffer_out, DB_IPORT_OE), obuf);
    // The accept filter skips lab_ff and yields obuf; with DATAIN as well, no load passes both
    // tests, so the result is null.
    EXPECT_EQ(get_atom_via_oterm_iterm(buffer_out, DB_MAX_INPUT_PORT_TYPE, accept_obuf), obuf);
    EXPECT_EQ(get_atom_via_oterm_iterm(buffer_out, DB_IPORT_DATAIN, accept_obuf), nullptr);
    // A null output terminal gives null rather than an internal error.
    EXPECT_EQ(get_atom_via_oterm_iterm(nullptr, DB_IPORT_DATAIN, accept_obuf), nullptr);
    EXPECT_EQ(get_atom_via_iterm(oe), ibuf);
    EXPECT_EQ(get_atom_via_iterm_oterm(oe, DB_OPORT_BUFFER_OUT), ibuf);
    EXPECT_EQ(get_atom_via_iterm_oterm(oe, DB_OPORT_Q), nullptr);
    // A LAB register has no DATAOUT terminal, so the lookup returns null.
    EXPECT_EQ(get_output_term_by_type(lab_ff, DB_OPORT_DATAOUT), nullptr);
}

// The helper returns the atom feeding a LUT whose mask makes it a wire or an inverter of one
// input, and null for any other function or for a non-LUT atom.
TEST(FtkUtilsWalks, AtomDrivingAWireOrInverterLut) {
    struct CASE {
        const char* what;
        // With dataa as bit 0 and datab as bit 1 of the row index, 0xC sets rows 2 and 3 (datab
        // high) so the output equals datab, 0x3 sets rows 0 and 1 so it inverts datab, 0x8 sets
        // only row 3 (both high), and 0xF is always 1.
        uint64_t mask;  // two inputs: dataa, datab
        bool finds_driver;
    };
    const CASE cases[] = {
        {"wire of datab", 0xC, true},
        {"inverter of datab", 0x3, true},
        {"and of dataa and datab", 0x8, false},
        {"constant", 0xF, false},
    };
    for (const CASE& c : cases) {
        DESIGN_BUILDER b("wirelut", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* ibuf = add(b, CDB_ATOM_BASIC_IO_IBUF, "d~input");
        CDB_ATOM_NODE* ff = add_ff(b, "r", DEV_PHYS_IMPL_LAB);
        CDB_ATOM_NODE* lut = add(b, CDB_ATOM_BASIC_LCELL_COMB, "lut");
        b.set_lutmask(lut, CGA_LUTMASK_SUM, 2, c.mask);
        b.connect(ff, DB_OPORT_Q, lut, DB_IPORT_DATAA);
        b.connect(ibuf, DB_OPORT_BUFFER_OUT, lut, DB_IPORT_DATAB);
        // The passing input is datab, so the driver found is ibuf, not the register on dataa.
        EXPECT_EQ(get_atom_driving_wirelut_or_inverter_lut(lut), c.finds_driver ? ibuf : nullptr) << c.what;
        // A register is not a LUT, so it never yields a driver whatever the mask case.
        EXPECT_EQ(get_atom_driving_wirelut_or_inverter_lut(ff), nullptr) << c.what;
    }
}

// The chain is ibuf -> dc_a -> dc_b -> dc_c -> ddio, but it is wired out of order, so the result
// cannot depend on connection order.
TEST(FtkUtilsWalks, DelayChainsInSeriesAreListedFirstToLastOnce) {
    DESIGN_BUILDER b("series", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ibuf = add(b, CDB_ATOM_BASIC_IO_IBUF, "d~input");
    CDB_ATOM_NODE* dc_a = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc_a");
    CDB_ATOM_NODE* dc_b = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc_b");
    CDB_ATOM_NODE* dc_c = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc_c");
    CDB_ATOM_NODE* ddio = add(b, CDB_ATOM_BASIC_DDIO_IN, "ddio");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, dc_a, DB_IPORT_DATAIN);
    b.connect(dc_b, DB_OPORT_DATAOUT, dc_c, DB_IPORT_DATAIN);
    b.connect(dc_a, DB_OPORT_DATAOUT, dc_b, DB_IPORT_DATAIN);
    b.connect(dc_c, DB_OPORT_DATAOUT, ddio, DB_IPORT_DATAIN);

    FTK_ATOM_VECTOR series;
    // Seeding in the middle still lists the whole run from its first delay chain to its last; the
    // ibuf and ddio ends are not included.
    get_delay_chains_connected_in_series(dc_b, &series);
    EXPECT_EQ(series, (FTK_ATOM_VECTOR{dc_a, dc_b, dc_c}));

    // A loop ends where it started.
    b.connect(dc_c, DB_OPORT_DATAOUT, dc_a, DB_IPORT_DATAIN);
    // The output vector is reused, so it is emptied first.
    series.clear();
    // Once dc_c feeds dc_a the chain has no first member: the listing starts after the seed, goes
    // round, ends at the seed itself and lists each chain once.
    get_delay_chains_connected_in_series(dc_a, &series);
    EXPECT_EQ(series, (FTK_ATOM_VECTOR{dc_b, dc_c, dc_a}));

    // The seed must be a delay chain; a DDIO input raises an internal error naming that check.
    FTK_EXPECT_INTERNAL_ERROR(get_delay_chains_connected_in_series(ddio, &series),
                              "seed_delay_chain && seed_delay_chain->is_delay_chain()");
}

// ff takes ibuf on DATAIN and ENA, lut on CLK and VCC on SCLR; its Q drives obuf twice (OE and
// BUFFER_IN) and lut once, so duplicates and constant ties are visible in the results.
TEST(FtkUtilsCollections, SourcesPerInputAndDestinationsOncePerAtomInIdOrder) {
    DESIGN_BUILDER b("collections", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* lut = add(b, CDB_ATOM_BASIC_LCELL_COMB, "lut");
    CDB_ATOM_NODE* ibuf = add(b, CDB_ATOM_BASIC_IO_IBUF, "d~input");
    CDB_ATOM_NODE* ff = add_ff(b, "r", DEV_PHYS_IMPL_LAB);
    CDB_ATOM_NODE* obuf = add(b, CDB_ATOM_BASIC_IO_OBUF, "o~output");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, ff, DB_IPORT_DATAIN);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, ff, DB_IPORT_ENA);
    b.connect(lut, DB_OPORT_COMBOUT, ff, DB_IPORT_CLK);
    b.tie_to_vcc(ff, DB_IPORT_SCLR);
    b.connect(ff, DB_OPORT_Q, obuf, DB_IPORT_OE);
    b.connect(ff, DB_OPORT_Q, obuf, DB_IPORT_BUFFER_IN);
    b.connect(ff, DB_OPORT_Q, lut, DB_IPORT_DATAA);

    FTK_ATOM_VECTOR srcs;
    // Sources are collected per input terminal in the atom's input order (d, clk, ena), so ibuf
    // appears twice; the VCC tie on SCLR adds nothing.
    get_src_atoms_via_iterm_oterm(ff, srcs, DB_MAX_INPUT_PORT_TYPE, DB_MAX_OUTPUT_PORT_TYPE, nullptr);
    EXPECT_EQ(srcs, (FTK_ATOM_VECTOR{ibuf, lut, ibuf}));  // the atom's input order: d, clk, ena
    srcs.clear();
    get_src_atoms_via_iterm_oterm(ff, srcs, DB_IPORT_CLK, DB_MAX_OUTPUT_PORT_TYPE, nullptr);
    EXPECT_EQ(srcs, (FTK_ATOM_VECTOR{lut}));
    srcs.clear();
    // Restricting the driver's output port to BUFFER_OUT drops lut, whose output is COMBOUT.
    get_src_atoms_via_iterm_oterm(ff, srcs, DB_MAX_INPUT_PORT_TYPE, DB_OPORT_BUFFER_OUT, nullptr);
    EXPECT_EQ(srcs, (FTK_ATOM_VECTOR{ibuf, ibuf}));

    FTK_ATOM_SET dsts;
    // Destinations go into a set, so obuf appears once despite two terminals, and iteration
    // follows atom id: lut was added before obuf, giving {lut, obuf}.
    get_dst_atoms_via_oterm_iterm(ff, dsts, DB_MAX_OUTPUT_PORT_TYPE, DB_MAX_INPUT_PORT_TYPE, nullptr);
    EXPECT_EQ(std::vector<CDB_ATOM_NODE*>(dsts.begin(), dsts.end()), (std::vector<CDB_ATOM_NODE*>{lut, obuf}));
    dsts.clear();
    get_dst_atoms_via_oterm_iterm(ff, dsts, DB_OPORT_Q, DB_MAX_INPUT_PORT_TYPE, accept_obuf);
    EXPECT_EQ(std::vector<CDB_ATOM_NODE*>(dsts.begin(), dsts.end()), (std::vector<CDB_ATOM_NODE*>{obuf}));
    dsts.clear();
    // Restricting the load's input port to DATAA leaves only lut.
    get_dst_atoms_via_oterm_iterm(ff, dsts, DB_OPORT_Q, DB_IPORT_DATAA, nullptr);
    EXPECT_EQ(std::vector<CDB_ATOM_NODE*>(dsts.begin(), dsts.end()), (std::vector<CDB_ATOM_NODE*>{lut}));

    // The list starts with ibuf to show that the call appends instead of replacing, and keeps one
    // entry per load terminal, so obuf appears twice.
    FTK_ATOM_LIST loads{ibuf};
    get_atoms_via_atom_oterm(loads, ff, DB_OPORT_Q, 0);
    EXPECT_EQ(loads, (FTK_ATOM_LIST{ibuf, lut, obuf, obuf}));
    // Nothing hangs off obuf's BUFFER_OUT, so the list stays at four entries.
    get_atoms_via_atom_oterm(loads, obuf, DB_OPORT_BUFFER_OUT, 0);
    EXPECT_EQ(loads.size(), 4u);

    // Both collectors require an empty container: srcs still holds the two ibuf entries and dsts
    // still holds lut, so each call raises an internal error.
    FTK_EXPECT_INTERNAL_ERROR(
        get_src_atoms_via_iterm_oterm(ff, srcs, DB_MAX_INPUT_PORT_TYPE, DB_MAX_OUTPUT_PORT_TYPE, nullptr),
        "atom_srcs.empty()");
    FTK_EXPECT_INTERNAL_ERROR(
        get_dst_atoms_via_oterm_iterm(ff, dsts, DB_MAX_OUTPUT_PORT_TYPE, DB_MAX_INPUT_PORT_TYPE, nullptr),
        "atom_dsts.empty()");
    // A null starting atom fails the "current_atom" check even when the containers are empty.
    FTK_ATOM_VECTOR no_srcs;
    FTK_ATOM_SET no_dsts;
    FTK_EXPECT_INTERNAL_ERROR(
        get_src_atoms_via_iterm_oterm(nullptr, no_srcs, DB_MAX_INPUT_PORT_TYPE, DB_MAX_OUTPUT_PORT_TYPE, nullptr),
        "current_atom");
    FTK_EXPECT_INTERNAL_ERROR(
        get_dst_atoms_via_oterm_iterm(nullptr, no_dsts, DB_MAX_OUTPUT_PORT_TYPE, DB_MAX_INPUT_PORT_TYPE, nullptr),
        "current_atom");
}

// Some kind predicates return false for a null atom, while others raise an internal error on the
// "atom != 0" check.
TEST(FtkUtilsPredicates, KindTestsOnNullAtomsAndIoRegisterModes) {
    bool (*const null_is_false[])(CDB_ATOM_NODE*) = {
        is_dqs_config,         is_dqs_enable_ctrl,   is_duty_cycle_adjustment, is_ir_fifo_userdes,
        is_half_rate_ddio_out, is_half_rate_ddio_oe, is_full_rate_ddio_out,    is_atom_in_postamble_or_vfifo_path,
    };
    for (auto predicate : null_is_false) EXPECT_FALSE(predicate(nullptr));
    bool (*const null_is_error[])(CDB_ATOM_NODE*) = {
        is_ddio_in,
        is_input_phase_alignment_atom,
        is_clk_phase_select_atom,
        is_dqs_delay_chain,
        is_delay_chain,
        is_io_obuf,
        is_io_ff_mode_set,
        is_ddio_in_or_io_ff,
        is_t8_inclk_delay_chain_in_io,
    };
    for (auto predicate : null_is_error) FTK_EXPECT_INTERNAL_ERROR(predicate(nullptr), "atom != 0");
    EXPECT_FALSE(is_clocked_by_clk_phase_select_atom(nullptr, DB_IPORT_CLK));
    // Null has no RAM map type and gives 0 instead of an error.
    EXPECT_EQ(find_ram_map_type(nullptr), 0);

    DESIGN_BUILDER b("kinds", DEV_FAMILY_DRALEN);
    const struct {
        DEV_PHYS_IMPL_ENUM mode;
        bool io_ff;
    } modes[] = {
        {DEV_PHYS_IMPL_IO_INPUT_FF, true},
        {DEV_PHYS_IMPL_IO_OUTPUT_FF, true},
        {DEV_PHYS_IMPL_IO_OE_FF, true},
        {DEV_PHYS_IMPL_LAB, false},
    };
    for (const auto& m : modes) {
        // Each register is named after its mode number so the names stay distinct within the one
        // builder.
        CDB_ATOM_NODE* ff = add_ff(b, std::to_string(m.mode).c_str(), m.mode);
        // Only the three I/O register modes (input, output, OE) count as I/O registers; LAB mode
        // does not.
        EXPECT_EQ(is_io_ff_mode_set(ff), m.io_ff) << m.mode;
        EXPECT_EQ(find_ram_map_type(ff), 0);
    }
    CDB_ATOM_NODE* ram = add(b, CDB_ATOM_BASIC_RAM, "ram");
    // Registers and a RAM with nothing further set all give 0.
    EXPECT_EQ(find_ram_map_type(ram), 0);
}

// Half rate holds only for a DDIO output whose half-rate flag is true; an output with the flag
// false or never set counts as full rate; a DDIO input counts as neither, even with the flag set.
TEST(FtkUtilsPredicates, DdioOutputRates) {
    DESIGN_BUILDER b("ddio", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* half = add(b, CDB_ATOM_BASIC_DDIO_OUT, "half");
    b.set_bool(half, CGA_BOOL_HALF_RATE_MODE, true);
    CDB_ATOM_NODE* full = add(b, CDB_ATOM_BASIC_DDIO_OUT, "full");
    b.set_bool(full, CGA_BOOL_HALF_RATE_MODE, false);
    CDB_ATOM_NODE* unset = add(b, CDB_ATOM_BASIC_DDIO_OUT, "unset");
    CDB_ATOM_NODE* ddio_in = add(b, CDB_ATOM_BASIC_DDIO_IN, "ddio_in");
    b.set_bool(ddio_in, CGA_BOOL_HALF_RATE_MODE, true);
    const struct {
        CDB_ATOM_NODE* atom;
        bool half_rate;
        bool full_rate;
    } cases[] = {{half, true, false}, {full, false, true}, {unset, false, true}, {ddio_in, false, false}};
    for (const auto& c : cases) {
        const char* name = c.atom->get_string_hpath();
        EXPECT_EQ(is_half_rate_ddio_out(c.atom), c.half_rate) << name;
        EXPECT_EQ(is_half_rate_ddio_oe(c.atom), c.half_rate) << name;
        EXPECT_EQ(is_full_rate_ddio_out(c.atom), c.full_rate) << name;
    }
}

// The helper looks through ibuf's loads for an I/O input register clocked on the requested edge,
// returning null when none qualifies.
TEST(FtkUtilsIoRegisters, InputRegisterFromIbufForEachClockPolarity) {
    DESIGN_BUILDER b("in_reg", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ibuf = add(b, CDB_ATOM_BASIC_IO_IBUF, "d~input");
    CDB_ATOM_NODE* clk = add(b, CDB_ATOM_BASIC_IO_IBUF, "clk~input");
    // In fan-out order, each of these misses one condition.
    CDB_ATOM_NODE* lab_reg = add_ff(b, "lab_reg", DEV_PHYS_IMPL_LAB);
    // Fed on ASDATA rather than DATAIN, so it does not count as the input register.
    CDB_ATOM_NODE* asdata_reg = add_ff(b, "asdata_reg", DEV_PHYS_IMPL_IO_INPUT_FF);
    CDB_ATOM_NODE* unclocked_reg = add_ff(b, "unclocked_reg", DEV_PHYS_IMPL_IO_INPUT_FF);
    CDB_ATOM_NODE* falling_reg = add_ff(b, "falling_reg", DEV_PHYS_IMPL_IO_INPUT_FF);
    CDB_ATOM_NODE* rising_reg = add_ff(b, "rising_reg", DEV_PHYS_IMPL_IO_INPUT_FF);
    for (CDB_ATOM_NODE* reg : {lab_reg, unclocked_reg, falling_reg, rising_reg})
        b.connect(ibuf, DB_OPORT_BUFFER_OUT, reg, DB_IPORT_DATAIN);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, asdata_reg, DB_IPORT_ASDATA);
    for (CDB_ATOM_NODE* reg : {lab_reg, asdata_reg, rising_reg}) b.connect(clk, DB_OPORT_BUFFER_OUT, reg, DB_IPORT_CLK);
    // The final argument inverts the clock connection, making falling_reg the falling-edge match.
    b.connect(clk, DB_OPORT_BUFFER_OUT, falling_reg, DB_IPORT_CLK, true);
    b.tie_to_vcc(unclocked_reg, DB_IPORT_CLK);

    // Rising edge skips lab_reg (LAB mode), asdata_reg (wrong port), unclocked_reg (clock tied to
    // VCC) and falling_reg (inverted clock), so rising_reg is found.
    EXPECT_EQ(get_in_reg_from_ibuf(ibuf, true), rising_reg);
    EXPECT_EQ(get_in_reg_from_ibuf(ibuf, false), falling_reg);
    // The clock buffer drives only CLK pins, so it has no input register.
    EXPECT_EQ(get_in_reg_from_ibuf(clk, true), nullptr);
    CDB_ATOM_NODE* lonely = add(b, CDB_ATOM_BASIC_IO_IBUF, "lonely~input");
    EXPECT_EQ(get_in_reg_from_ibuf(lonely, true), nullptr);
    // A null ibuf raises an internal error.
    FTK_EXPECT_INTERNAL_ERROR(get_in_reg_from_ibuf(nullptr, true), "ibuf != 0");
}

// A DDIO input or an I/O input register always qualifies; a LAB register qualifies only when its
// loads are input phase alignments and there are one or two of them.
TEST(FtkUtilsIoRegisters, DdioInputOrIoRegister) {
    struct CASE {
        const char* what;
        MAKE_FN make;
        bool expected;
    };
    // Builds a LAB register whose Q drives one new atom per listed type, on DATAA for logic cells
    // and DATAIN otherwise, and returns the register.
    auto lab_reg_feeding = [](DESIGN_BUILDER& b, std::vector<CDB_ATOM_BASIC_TYPE> loads) {
        CDB_ATOM_NODE* reg = add_ff(b, "reg", DEV_PHYS_IMPL_LAB);
        int n = 0;
        for (CDB_ATOM_BASIC_TYPE type : loads) {
            // Load names load0, load1, ... keep atoms distinct within one builder.
            CDB_ATOM_NODE* load = add(b, type, ("load" + std::to_string(n++)).c_str());
            b.connect(reg, DB_OPORT_Q, load, type == CDB_ATOM_BASIC_LCELL_COMB ? DB_IPORT_DATAA : DB_IPORT_DATAIN);
        }
        return reg;
    };
    constexpr CDB_ATOM_BASIC_TYPE IPA = CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT;
    const CASE cases[] = {
        {"DDIO input", [](DESIGN_BUILDER& b) { return add(b, CDB_ATOM_BASIC_DDIO_IN, "ddio"); }, true},
        {"I/O input register", [](DESIGN_BUILDER& b) { return add_ff(b, "r", DEV_PHYS_IMPL_IO_INPUT_FF); }, true},
        {"I/O output register", [](DESIGN_BUILDER& b) { return add_ff(b, "r", DEV_PHYS_IMPL_IO_OUTPUT_FF); }, false},
        {"LAB register feeding one alignment", [&](DESIGN_BUILDER& b) { return lab_reg_feeding(b, {IPA}); }, true},
        {"LAB register feeding two alignments",
         [&](DESIGN_BUILDER& b) {
             return lab_reg_feeding(b, {IPA, IPA});
         },
         true},
        {"LAB register feeding three alignments",
         [&](DESIGN_BUILDER& b) {
             // Three alignment loads are one too many, so this register does not count.
             return lab_reg_feeding(b, {IPA, IPA, IPA});
         },
         false},
        {"LAB register feeding an alignment and logic",
         [&](DESIGN_BUILDER& b) {
             // Any load other than an alignment stops the register from qualifying, even when
             // there is only one alignment.
             return lab_reg_feeding(b, {IPA, CDB_ATOM_BASIC_LCELL_COMB});
         },
         false},
        {"LAB register feeding nothing", [&](DESIGN_BUILDER& b) { return lab_reg_feeding(b, {}); }, false},
        {"logic cell", [](DESIGN_BUILDER& b) { return add(b, CDB_ATOM_BASIC_LCELL_COMB, "lut"); }, false},
    };
    for (const CASE& c : cases) {
        DESIGN_BUILDER b("ddio_in_or_io_ff", DEV_FAMILY_TORVIK);
        EXPECT_EQ(is_ddio_in_or_io_ff(c.make(b)), c.expected) << c.what;
    }
}

TEST(FtkUtilsIoRegisters, TorvikInputClockDelayChainInIo) {
    // Builds a delay chain whose DATAOUT drives one atom per listed load type and, unless the
    // control type is CDB_ATOM_BASIC_INVALID, a control atom driving bit 0 of its DELAYCTRLIN.
    auto chain = [](DESIGN_BUILDER& b, std::vector<CDB_ATOM_BASIC_TYPE> loads, CDB_ATOM_BASIC_TYPE control) {
        CDB_ATOM_NODE* dc = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
        int n = 0;
        for (CDB_ATOM_BASIC_TYPE type : loads) {
            CDB_ATOM_NODE* load = add(b, type, ("load" + std::to_string(n++)).c_str());
            b.connect(dc, DB_OPORT_DATAOUT, load, DB_IPORT_DATAIN);
        }
        if (control != CDB_ATOM_BASIC_INVALID) {
            // This connect overload takes bit indices for the output and input terminals.
            b.connect(add(b, control, "control"), DB_OPORT_DELAYCTRLOUT, 0, dc, DB_IPORT_DELAYCTRLIN, 0);
        }
        return dc;
    };
    constexpr CDB_ATOM_BASIC_TYPE DDIO = CDB_ATOM_BASIC_DDIO_IN;
    constexpr CDB_ATOM_BASIC_TYPE FIFO = CDB_ATOM_BASIC_READ_FIFO;
    constexpr CDB_ATOM_BASIC_TYPE CONFIG = CDB_ATOM_BASIC_IO_CONFIG;
    // Only Torvik ever returns true: the chain needs I/O configuration control and at most one
    // DDIO input and at most one read FIFO as loads, with no other load kind; no loads at all also
    // qualifies.
    const std::vector<FAMILY_CASE> cases = {
        {"DDIO input and read FIFO, I/O configuration",
         [&](DESIGN_BUILDER& b) {
             return chain(b, {DDIO, FIFO}, CONFIG);
         },
         true, false, false},
        {"no loads, I/O configuration", [&](DESIGN_BUILDER& b) { return chain(b, {}, CONFIG); }, true, false, false},
        {"DDIO input, no control", [&](DESIGN_BUILDER& b) { return chain(b, {DDIO}, CDB_ATOM_BASIC_INVALID); }, false,
         false, false},
        {"DDIO input, DLL control", [&](DESIGN_BUILDER& b) { return chain(b, {DDIO}, CDB_ATOM_BASIC_DLL); }, false,
         false, false},
        {"two DDIO inputs",
         [&](DESIGN_BUILDER& b) {
             return chain(b, {DDIO, DDIO}, CONFIG);
         },
         false, false, false},
        {"two read FIFOs",
         [&](DESIGN_BUILDER& b) {
             return chain(b, {FIFO, FIFO}, CONFIG);
         },
         false, false, false},
        {"three loads",
         [&](DESIGN_BUILDER& b) {
             return chain(b, {DDIO, FIFO, DDIO}, CONFIG);
         },
         false, false, false},
        {"a register load", [&](DESIGN_BUILDER& b) { return chain(b, {CDB_ATOM_BASIC_FF}, CONFIG); }, false, false,
         false},
        {"not a delay chain", [](DESIGN_BUILDER& b) { return add(b, DDIO, "ddio"); }, false, false, false},
    };
    expect_per_family(cases, is_t8_inclk_delay_chain_in_io);
}

// Each case puts 0, 1 or 2 plain delay chains between the enable control and the DQS delay chain;
// the backward walk crosses two, the forward walk only one.
TEST(FtkUtilsDqs, EnableControlAndDqsDelayChainFindEachOther) {
    struct CASE {
        const char* what;
        int delay_chains;  // between the enable control and the DQS delay chain
        bool from_delay_chain;
        bool from_enable_ctrl;
    };
    const CASE cases[] = {
        {"direct", 0, true, true},
        {"one delay chain", 1, true, true},
        {"two delay chains", 2, true, false},
    };
    for (const CASE& c : cases) {
        DESIGN_BUILDER b("dqs", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* enable_ctrl = add(b, CDB_ATOM_BASIC_DQS_ENABLE_CTRL, "ec");
        CDB_ATOM_NODE* dqs_dc = add(b, CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_dc");
        // previous and previous_port track the end of the chain built so far: DQSENABLEOUT for the
        // enable control, DATAOUT once a delay chain is added.
        CDB_ATOM_NODE* previous = enable_ctrl;
        DB_OUTPUT_PORT_TYPE previous_port = DB_OPORT_DQSENABLEOUT;
        for (int i = 0; i < c.delay_chains; ++i) {
            CDB_ATOM_NODE* dc = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, ("dc" + std::to_string(i)).c_str());
            b.connect(previous, previous_port, dc, DB_IPORT_DATAIN);
            previous = dc;
            previous_port = DB_OPORT_DATAOUT;
        }
        // The DQS delay chain is always fed on DQSIN from whatever ends the chain.
        b.connect(previous, previous_port, dqs_dc, DB_IPORT_DQSIN);
        EXPECT_EQ(get_dqs_enable_ctrl_from_dqs_delay_chain(dqs_dc), c.from_delay_chain ? enable_ctrl : nullptr)
            << c.what;
        EXPECT_EQ(get_dqs_delay_chain_from_dqs_enable_ctrl(enable_ctrl), c.from_enable_ctrl ? dqs_dc : nullptr)
            << c.what;
        // Each lookup checks the kind of its seed, so swapping the two atoms raises an internal
        // error.
        FTK_EXPECT_INTERNAL_ERROR(get_dqs_enable_ctrl_from_dqs_delay_chain(enable_ctrl),
                                  "dqs_delay_chain && dqs_delay_chain->is_dqs_delay_chain()");
        FTK_EXPECT_INTERNAL_ERROR(get_dqs_delay_chain_from_dqs_enable_ctrl(dqs_dc),
                                  "dqs_enable_ctrl && dqs_enable_ctrl->is_dqs_enable_ctrl()");
    }
}

// The backward walk returns null when it reaches a driver other than an enable control, finds no
// driver, or goes round a loop of delay chains.
TEST(FtkUtilsDqs, WalkFromADqsDelayChainEndsAtOtherDriversAndLoops) {
    DESIGN_BUILDER b("dqs_ends", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ibuf = add(b, CDB_ATOM_BASIC_IO_IBUF, "dqs~input");
    CDB_ATOM_NODE* dc = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
    CDB_ATOM_NODE* from_pin = add(b, CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "from_pin");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, dc, DB_IPORT_DATAIN);
    b.connect(dc, DB_OPORT_DATAOUT, from_pin, DB_IPORT_DQSIN);
    // ibuf -> dc -> from_pin: the walk passes dc, reaches the input buffer and gives up.
    EXPECT_EQ(get_dqs_enable_ctrl_from_dqs_delay_chain(from_pin), nullptr);

    CDB_ATOM_NODE* undriven = add(b, CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "undriven");
    EXPECT_EQ(get_dqs_enable_ctrl_from_dqs_delay_chain(undriven), nullptr);

    CDB_ATOM_NODE* loop_a = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "loop_a");
    CDB_ATOM_NODE* loop_b = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "loop_b");
    CDB_ATOM_NODE* from_loop = add(b, CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "from_loop");
    // loop_a and loop_b drive each other; the walk into from_loop must still return, with null,
    // instead of circling.
    b.connect(loop_a, DB_OPORT_DATAOUT, loop_b, DB_IPORT_DATAIN);
    b.connect(loop_b, DB_OPORT_DATAOUT, loop_a, DB_IPORT_DATAIN);
    b.connect(loop_a, DB_OPORT_DATAOUT, from_loop, DB_IPORT_DQSIN);
    EXPECT_EQ(get_dqs_enable_ctrl_from_dqs_delay_chain(from_loop), nullptr);
}

// The answer depends on family: a delay chain after a DQS delay chain, or feeding a DQS delay
// chain's DQSIN, counts everywhere; one feeding DQSIN_ALT counts only on Dralen and Mirtel.
TEST(FtkUtilsDqs, DelayChainOnTheDqsLogicBlockPath) {
    // Builds a DQS delay chain whose DQSBUSOUT drives a new delay chain, and returns that delay
    // chain.
    auto dc_after_dqs = [](DESIGN_BUILDER& b) {
        CDB_ATOM_NODE* dc = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
        b.connect(add(b, CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_dc"), DB_OPORT_DQSBUSOUT, dc, DB_IPORT_DATAIN);
        return dc;
    };
    // Builds a delay chain whose DATAOUT drives a new atom of the given type on the given port,
    // and returns the delay chain.
    auto dc_into = [](DESIGN_BUILDER& b, CDB_ATOM_BASIC_TYPE type, DB_INPUT_PORT_TYPE port) {
        CDB_ATOM_NODE* dc = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
        b.connect(dc, DB_OPORT_DATAOUT, add(b, type, "load"), port);
        return dc;
    };
    const std::vector<FAMILY_CASE> cases = {
        {"after a DQS delay chain", dc_after_dqs, true, true, true},
        {"into a DQS delay chain",
         [&](DESIGN_BUILDER& b) { return dc_into(b, CDB_ATOM_BASIC_DQS_DELAY_CHAIN, DB_IPORT_DQSIN); }, true, true,
         true},
        {"into a DQS delay chain's update enable",
         [&](DESIGN_BUILDER& b) { return dc_into(b, CDB_ATOM_BASIC_DQS_DELAY_CHAIN, DB_IPORT_DQSIN_ALT); }, false, true,
         true},
        {"into a DDIO input", [&](DESIGN_BUILDER& b) { return dc_into(b, CDB_ATOM_BASIC_DDIO_IN, DB_IPORT_DATAIN); },
         false, false, false},
        {"after another delay chain",
         [&](DESIGN_BUILDER& b) {
             // The first delay chain drives a second one; returning that second one tests a delay
             // chain that is driven by another delay chain and drives nothing.
             CDB_ATOM_NODE* first = dc_into(b, CDB_ATOM_BASIC_DELAY_CHAIN, DB_IPORT_DATAIN);
             return get_atom_via_atom_oterm(first, DB_OPORT_DATAOUT);
         },
         false, false, false},
        {"not a delay chain", [](DESIGN_BUILDER& b) { return add(b, CDB_ATOM_BASIC_DQS_DELAY_CHAIN, "dqs_dc"); }, false,
         false, false},
    };
    expect_per_family(cases, is_delay_chain_part_of_dqs_lb_path);
    // The predicate raises an internal error on a null atom rather than returning false.
    FTK_EXPECT_INTERNAL_ERROR(is_delay_chain_part_of_dqs_lb_path(nullptr), "atom != 0");
}

// The helper looks through a seed atom's inputs for a DQS configuration atom; none gives null and
// more than one distinct configuration atom is an internal error.
TEST(FtkUtilsDqs, DqsConfigurationFromInputs) {
    DESIGN_BUILDER b("dqs_config", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* config = add(b, CDB_ATOM_BASIC_DQS_CONFIG, "config");
    CDB_ATOM_NODE* other_config = add(b, CDB_ATOM_BASIC_DQS_CONFIG, "other_config");
    CDB_ATOM_NODE* ibuf = add(b, CDB_ATOM_BASIC_IO_IBUF, "d~input");
    CDB_ATOM_NODE* dc = add(b, CDB_ATOM_BASIC_DELAY_CHAIN, "dc");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, dc, DB_IPORT_DATAIN);
    // dc is driven only by an input buffer, so no configuration atom is found.
    EXPECT_EQ(get_dqs_config_from_inputs(dc), nullptr);

    b.connect(config, DB_OPORT_CONFIGOUT, 0, dc, DB_IPORT_DELAYCTRLIN, 0);
    b.connect(config, DB_OPORT_CONFIGOUT, 1, dc, DB_IPORT_DELAYCTRLIN, 1);
    // The same configuration atom on two bits counts once.
    EXPECT_EQ(get_dqs_config_from_inputs(dc), config);

    b.connect(other_config, DB_OPORT_CONFIGOUT, 0, dc, DB_IPORT_DELAYCTRLIN, 2);
    // A second configuration atom on bit 2 makes the answer ambiguous, which raises an internal
    // error.
    FTK_EXPECT_INTERNAL_ERROR(get_dqs_config_from_inputs(dc),
                              "Detected more than one DQS_CONFIG associated with the same atom");
    FTK_EXPECT_INTERNAL_ERROR(get_dqs_config_from_inputs(nullptr), "seed_atom");
}

// An enable control or VFIFO is on the path itself, and so is a DDIO output driving one of them; a
// DDIO output feeding a read-FIFO deserializer's FIFO_DATAIN counts only on Dralen; the other
// cases are false.
TEST(FtkUtilsDqs, PostambleAndVfifoPaths) {
    // Builds a DDIO output whose DATAOUT drives a new atom of the given type on the given port,
    // and returns the DDIO output.
    auto ddio_out_into = [](DESIGN_BUILDER& b, CDB_ATOM_BASIC_TYPE type, DB_INPUT_PORT_TYPE port) {
        CDB_ATOM_NODE* ddio = add(b, CDB_ATOM_BASIC_DDIO_OUT, "ddio");
        b.connect(ddio, DB_OPORT_DATAOUT, add(b, type, "load"), port);
        return ddio;
    };
    const std::vector<FAMILY_CASE> cases = {
        {"enable control", [](DESIGN_BUILDER& b) { return add(b, CDB_ATOM_BASIC_DQS_ENABLE_CTRL, "ec"); }, true, true,
         true},
        {"VFIFO", [](DESIGN_BUILDER& b) { return add(b, CDB_ATOM_BASIC_VFIFO, "vfifo"); }, true, true, true},
        {"DDIO output into an enable control",
         [&](DESIGN_BUILDER& b) { return ddio_out_into(b, CDB_ATOM_BASIC_DQS_ENABLE_CTRL, DB_IPORT_DATAIN); }, true,
         true, true},
        {"DDIO output into a VFIFO",
         [&](DESIGN_BUILDER& b) { return ddio_out_into(b, CDB_ATOM_BASIC_VFIFO, DB_IPORT_CLK); }, true, true, true},
        {"DDIO output into a read-FIFO deserializer",
         [&](DESIGN_BUILDER& b) { return ddio_out_into(b, CDB_ATOM_BASIC_IR_FIFO_USERDES, DB_IPORT_FIFO_DATAIN); },
         false, true, false},
        {"DDIO output into a read-FIFO deserializer's clock",
         [&](DESIGN_BUILDER& b) { return ddio_out_into(b, CDB_ATOM_BASIC_IR_FIFO_USERDES, DB_IPORT_CLK); }, false,
         false, false},
        {"DDIO output into a register",
         [&](DESIGN_BUILDER& b) { return ddio_out_into(b, CDB_ATOM_BASIC_FF, DB_IPORT_DATAIN); }, false, false, false},
        {"register into an enable control",
         [](DESIGN_BUILDER& b) {
             // The driver is a register, not a DDIO output, so feeding an enable control does not
             // put it on the path.
             CDB_ATOM_NODE* ff = add_ff(b, "r", DEV_PHYS_IMPL_LAB);
             b.connect(ff, DB_OPORT_Q, add(b, CDB_ATOM_BASIC_DQS_ENABLE_CTRL, "ec"), DB_IPORT_DATAIN);
             return ff;
         },
         false, false, false},
    };
    expect_per_family(cases, is_atom_in_postamble_or_vfifo_path);
}

// The check applies only to the named input port: CLK is driven by the clock phase select,
// DATAINHI by logic and DATAINLO by VCC.
TEST(FtkUtilsClocks, ClockedByClockPhaseSelect) {
    DESIGN_BUILDER b("cps", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* cps = add(b, CDB_ATOM_BASIC_CLK_PHASE_SELECT, "cps");
    CDB_ATOM_NODE* lut = add(b, CDB_ATOM_BASIC_LCELL_COMB, "lut");
    CDB_ATOM_NODE* ddio = add(b, CDB_ATOM_BASIC_DDIO_OUT, "ddio");
    b.connect(cps, DB_OPORT_PHASE_CLKOUT, ddio, DB_IPORT_CLK);
    b.connect(lut, DB_OPORT_COMBOUT, ddio, DB_IPORT_DATAINHI);
    b.tie_to_vcc(ddio, DB_IPORT_DATAINLO);
    EXPECT_TRUE(is_clocked_by_clk_phase_select_atom(ddio, DB_IPORT_CLK));
    EXPECT_FALSE(is_clocked_by_clk_phase_select_atom(ddio, DB_IPORT_DATAINHI));
    EXPECT_FALSE(is_clocked_by_clk_phase_select_atom(ddio, DB_IPORT_DATAINLO));
    // The LUT has no CLK input, so it reports false rather than an error.
    EXPECT_FALSE(is_clocked_by_clk_phase_select_atom(lut, DB_IPORT_CLK));
}

// Q of an I/O output register forms the pseudo-differential pattern only when it drives exactly
// two output buffers with opposite inversion; the pass also writes a trace to the FTK debug
// channel that the test checks line by line.
TEST(FtkUtilsPseudoDifferential, TwoOutputBuffersOfOppositeInversion) {
    struct CASE {
        const char* what;
        std::vector<CDB_ATOM_BASIC_TYPE> loads;
        std::vector<bool> inverted;
        bool expected;
    };
    constexpr CDB_ATOM_BASIC_TYPE OBUF = CDB_ATOM_BASIC_IO_OBUF;
    const CASE cases[] = {
        {"opposite inversion", {OBUF, OBUF}, {false, true}, true},
        {"same inversion", {OBUF, OBUF}, {true, true}, false},
        {"one output buffer", {OBUF}, {false}, false},
        {"a register beside the output buffer", {OBUF, CDB_ATOM_BASIC_FF}, {false, true}, false},
        {"three output buffers", {OBUF, OBUF, OBUF}, {false, true, false}, false},
    };
    for (const CASE& c : cases) {
        DESIGN_BUILDER b("pseudo_diff", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* reg = add_ff(b, "reg", DEV_PHYS_IMPL_IO_OUTPUT_FF);
        std::vector<CDB_ATOM_NODE*> loads;
        for (size_t i = 0; i < c.loads.size(); ++i) {
            loads.push_back(add(b, c.loads[i], ("load" + std::to_string(i)).c_str()));
            // Output buffers are fed on BUFFER_IN and other loads on DATAIN; the last argument
            // sets each connection's inversion from the case.
            b.connect(reg, DB_OPORT_Q, loads.back(), c.loads[i] == OBUF ? DB_IPORT_BUFFER_IN : DB_IPORT_DATAIN,
                      c.inverted[i]);
        }
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, b.take());
        // The compile is set up before the check so that its debug output can be captured
        // afterwards.
        compile.setup();
        CDB_ATOM_OTERM* q = reg->get_output_term_by_type(DB_OPORT_Q, 0);

        EXPECT_EQ(is_pseudo_differential_framework(q), c.expected) << c.what;

        // Every trace starts with a header line naming the register's Q output.
        std::vector<std::string> expected_lines = {
            "BIN            ::is_pseudo_differential_framework  [0 [0 torvik_ff]](Q)---"};
        // The line listing the loads appears only with exactly two loads; a register as the second
        // load prints as torvik_ff with its D input.
        if (c.loads.size() == 2) {
            expected_lines.push_back(
                c.loads[1] == OBUF ? "BIN               ---(I)[1 [1 torvik_io_obuf]]  ---(I)[2 [2 torvik_io_obuf]]"
                                   : "BIN               ---(I)[1 [1 torvik_io_obuf]]  ---(D)[2 [2 torvik_ff]]");
        }
        // The trace ends with Y or N matching the result, e.g. N for the case with three output
        // buffers.
        expected_lines.push_back(std::string("BIN               ") + (c.expected ? "Y" : "N") +
                                 " --::is_pseudo_differential_framework");
        EXPECT_EQ(compile.capture().debug_texts("FTK"), expected_lines) << c.what;
    }
    // A null output terminal raises an internal error.
    FTK_EXPECT_INTERNAL_ERROR(is_pseudo_differential_framework(nullptr), "reg_oterm!=0");
}

// On Mirtel the result holds when every terminal in the list is invertable: an empty list passes,
// CLK and ENA pass, and a DATAIN terminal makes it fail.
TEST(FtkUtilsPredicates, AllInputTerminalsInvertable) {
    DESIGN_BUILDER b("invertable", DEV_FAMILY_MIRTEL);
    CDB_ATOM_NODE* ibuf = add(b, CDB_ATOM_BASIC_IO_IBUF, "d~input");
    CDB_ATOM_NODE* ff = add_ff(b, "r", DEV_PHYS_IMPL_LAB);
    CDB_ATOM_ITERM* clk = b.connect(ibuf, DB_OPORT_BUFFER_OUT, ff, DB_IPORT_CLK);
    CDB_ATOM_ITERM* ena = b.connect(ibuf, DB_OPORT_BUFFER_OUT, ff, DB_IPORT_ENA);
    CDB_ATOM_ITERM* d = b.connect(ibuf, DB_OPORT_BUFFER_OUT, ff, DB_IPORT_DATAIN);

    EXPECT_TRUE(ftk_are_all_iterms_invertable(FTK_ITERM_VECTOR{}));
    EXPECT_TRUE(ftk_are_all_iterms_invertable(FTK_ITERM_VECTOR{clk, ena}));
    EXPECT_FALSE(ftk_are_all_iterms_invertable(FTK_ITERM_VECTOR{clk, d, ena}));
    // A terminal serving as a clock counts as the clock.
    d->clear_usage_as(DB_IPORT_DATAIN);
    d->set_usage_as(DB_IPORT_CLK);
    EXPECT_TRUE(ftk_are_all_iterms_invertable(FTK_ITERM_VECTOR{clk, d, ena}));
}
