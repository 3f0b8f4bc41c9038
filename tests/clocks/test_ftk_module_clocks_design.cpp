/*
 * Checks the clocks module's design-side rules: which clock types a clock-driver cell or location
 * allows, which cell type symbol each atom kind maps to, and how global-signal assignments and
 * project options are read. It also covers which transceiver outputs count as channel clocks, how
 * registers are grouped into clock-region descriptions, and how many signals may be promoted
 * automatically. Two atom rewrites are tested too: external clock buffers become PLL external
 * clock outputs, and reference clock dividers are inserted. Each fixture adds its atoms with a
 * DESIGN_BUILDER first and only then creates the module, because creating it takes the built
 * design. Failing checks inside the module are caught with FTK_EXPECT_INTERNAL_ERROR and matched
 * by their text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/design/design_builder.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_device.h"

namespace {

using CLOCK_FIXTURE = FTK_TEST_CLOCK_MODULE_FIXTURE;

// Clock-driver cells and clock-driver locations of one module.
struct TYPES {
    // Members are built in declaration order: the fixture comes before the module taken from it,
    // and the device comes before the design that points at it. Cells and locations made below
    // belong to this device and design, not to the fixture's.
    TYPES() : m(f.create()), design(&device) {}

    // Each symbol becomes a requirement with FPP_NULL and the counts 1 and 0. The clock type
    // queries read these requirements, the NOT_ markers, PHYSICAL_CLKENA and AUTOCLK among them.
    FPP_CELL* cell(FPP_SYMBOL type, const std::string& name, const std::vector<FPP_SYMBOL>& requirements) {
        FPP_CELL* c = FPP_CELL::create(&design, m);
        c->set_type(type);
        c->set_name(name);
        for (const FPP_SYMBOL& requirement : requirements) c->add_requirement(FPP_REQUIREMENT(requirement, FPP_NULL, 1, 0));
        return c;
    }
    // One constant resource of count 1 per symbol, so a location can be marked the same way a cell
    // is marked by its requirements.
    FPP_LOCATION* location(FPP_SYMBOL type, const std::string& name, const std::vector<FPP_SYMBOL>& resources) {
        FPP_LOCATION* l = FPP_LOCATION::create(&device);
        l->add_type(type);
        l->set_name(name);
        for (const FPP_SYMBOL& resource : resources)
            l->add_resource(FPP_RESOURCE::create_constant(resource, FPP_NULL, 1), true);
        return l;
    }

    // The constructor relies on this order: f before m, and device before design.
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
    FPP_DEVICE device;
    FPP_DESIGN design;
};

}  // namespace

TEST(FtkModuleClocksTypes, CellsTakeTheTypesTheirRequirementsLeave) {
    TYPES t;
    FTK_MODULE_CLOCKS* m = t.m;
    struct CASE {
        const char* name;
        std::vector<FPP_SYMBOL> requirements;
        FPP_SYMBOL largest;
        FPP_SYMBOL smallest;
        FPP_SYMBOL smallest_physical;
        FPP_SYMBOL type;
    };
    // Trace of the cases: with no requirement, a cell ranges from GCLK down to FAKECLK, and PCLK
    // is its smallest physical type. Forbidding GCLK and SIDECLK lowers the top to QCLK. Also
    // forbidding PCLK and requiring a physical driver leaves only QCLK, which then becomes the
    // cell's type; without PHYSICAL_CLKENA the type stays AUTOCLK. Forbidding all four physical
    // types leaves FAKECLK alone.
    const CASE cases[] = {
        {"open", {}, m->GCLK, m->FAKECLK, m->PCLK, m->AUTOCLK},
        {"no gclk or sideclk", {m->NOT_GCLK, m->NOT_SIDECLK}, m->QCLK, m->FAKECLK, m->PCLK, m->AUTOCLK},
        {"physical qclk", {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_PCLK, m->PHYSICAL_CLKENA}, m->QCLK, m->QCLK, m->QCLK,
         m->QCLK},
        {"fake", {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK}, m->FAKECLK, m->FAKECLK, FPP_NULL,
         m->FAKECLK},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const FPP_CELL* cell = t.cell(m->CLKMUX_GROUP, c.name, c.requirements);
        EXPECT_EQ(m->get_largest_possible_clock_type(cell, false), c.largest);
        EXPECT_EQ(m->get_smallest_possible_clock_type(cell, false), c.smallest);
        // FPP_NULL marks a case whose physical minimum is not checked; the fake-only cell has no
        // physical type.
        if (c.smallest_physical != FPP_NULL) {
            EXPECT_EQ(m->get_smallest_possible_clock_type(cell, true), c.smallest_physical);
        }
        EXPECT_EQ(m->get_clock_type_of_cell(cell), c.type);
        // For a clock-driver group, being automatic matches lacking the PHYSICAL_CLKENA
        // requirement in each case above.
        EXPECT_EQ(m->is_auto_clk_cell(cell), !cell->has_requirement(m->PHYSICAL_CLKENA));
    }

    // A driver forbidden every type has none.
    const FPP_CELL* none = t.cell(m->CLKMUX_GROUP, "none",
                                  {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA});
    // With every type forbidden and a physical driver required, each query fails its own check
    // instead of returning FPP_NULL.
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_of_cell(none), "Did not find clock type for cell none");
    FTK_EXPECT_INTERNAL_ERROR(m->get_largest_possible_clock_type(none, false), "max_clock_type != FPP_NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->get_smallest_possible_clock_type(none, true), "min_clock_type != FPP_NULL");
    const FPP_CELL* fake = t.cell(m->CLKMUX_GROUP, "fake2", {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK});
    // A fake-only cell works without the physical flag, but asking for its largest physical type
    // fails.
    FTK_EXPECT_INTERNAL_ERROR(m->get_largest_possible_clock_type(fake, true), "max_clock_type != FPP_NULL");

    // Clock-region cells are automatic only with the marker.
    EXPECT_TRUE(m->is_auto_clk_cell(t.cell(m->CLK_REGION, "auto region", {m->AUTOCLK})));
    // A clock-region cell without the AUTOCLK marker is not automatic, and neither is a plain
    // buffer cell.
    EXPECT_FALSE(m->is_auto_clk_cell(t.cell(m->CLK_REGION, "region", {})));
    EXPECT_FALSE(m->is_auto_clk_cell(t.cell(m->CLKENA, "clkena", {})));
    // Yet a clock-region cell's clock type is AUTOCLK even without the marker, when only GCLK and
    // SIDECLK are forbidden.
    EXPECT_EQ(m->get_clock_type_of_cell(t.cell(m->CLK_REGION, "qclk region", {m->NOT_GCLK, m->NOT_SIDECLK})),
              m->AUTOCLK);
    const FPP_CELL* clkena = t.cell(m->CLKENA, "buffer", {});
    // The type query accepts clock-driver groups and clock regions, while the largest-type query
    // accepts only groups; a buffer cell fails both.
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_of_cell(clkena),
                              "cell->type() == CLKMUX_GROUP || cell->type() == CLK_REGION");
    FTK_EXPECT_INTERNAL_ERROR(m->get_largest_possible_clock_type(clkena, false),
                              "clkmux_group->type() == CLKMUX_GROUP");
}

TEST(FtkModuleClocksTypes, LocationsProvideTheWidestTypeTheirResourcesLeave) {
    TYPES t;
    FTK_MODULE_CLOCKS* m = t.m;
    struct CASE {
        const char* name;
        FPP_SYMBOL own_type;
        std::vector<FPP_SYMBOL> resources;
        FPP_SYMBOL type;
        CDB_CLKBUF_CLOCK_TYPE_ENUM clkbuf_type;
    };
    // A physical location with no NOT_ resource is GCLK, which maps to the global buffer type.
    // Forbidding GCLK and QCLK leaves SIDECLK, which maps to the dual-regional type.
    const CASE cases[] = {
        {"gclk", FPP_NULL, {m->PHYSICAL_CLKENA}, m->GCLK, CDB_CLKBUF_CLOCK_TYPE_GLOBAL},
        {"no gclk or qclk", FPP_NULL, {m->NOT_GCLK, m->NOT_QCLK}, m->SIDECLK, CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL},
        // The location steps give a driver every other type's forbidding resource.
        {"qclk driver", m->QCLK, {}, m->QCLK, CDB_CLKBUF_CLOCK_TYPE_REGIONAL},
        {"pclk driver", m->PCLK, {}, m->PCLK, CDB_CLKBUF_CLOCK_TYPE_PERIPHERY},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FPP_LOCATION* location = t.location(m->CLKMUX_GROUP, c.name, c.resources);
        // A location given a type's resources by the module's own step reports that type and its
        // buffer type.
        if (c.own_type != FPP_NULL) m->add_clkmux_resources_for_clock_type(location, c.own_type);
        EXPECT_EQ(m->get_clock_type_of_location(location), c.type);
        EXPECT_EQ(m->get_clock_type_enum_of_location(location), c.clkbuf_type);
        // Every location reports that it is of the type it was found to have.
        EXPECT_TRUE(m->is_location_of_clock_type(location, c.type));
    }

    // A fake driver reports FAKECLK and is not a PCLK location. It has no buffer clock type to map
    // to, so that query fails.
    FPP_LOCATION* fake = t.location(m->CLKMUX_GROUP, "fake", {});
    m->add_clkmux_resources_for_clock_type(fake, m->FAKECLK);
    EXPECT_EQ(m->get_clock_type_of_location(fake), m->FAKECLK);
    EXPECT_FALSE(m->is_location_of_clock_type(fake, m->PCLK));
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_enum_of_location(fake), "Unknown clock type for location fake");

    // A clock-region location with every type forbidden has no type, and the buffer-type query
    // accepts only clock-driver groups.
    FPP_LOCATION* none = t.location(m->CLK_REGION, "none",
                                    {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA});
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_of_location(none), "Unknown clock type for location none");
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_enum_of_location(none), "location->has_type(CLKMUX_GROUP)");
    // Only clock-driver groups and clock regions can be asked about a type.
    FPP_LOCATION* other = t.location(m->CLKENA, "other", {});
    FTK_EXPECT_INTERNAL_ERROR(m->is_location_of_clock_type(other, m->GCLK),
                              "location->has_type(CLKMUX_GROUP) || location->has_type(CLK_REGION)");
}

TEST(FtkModuleClocksTypes, OnlyTheMinimumComparesTypesByValue) {
    TYPES t;
    FTK_MODULE_CLOCKS* m = t.m;
    // The minimum compares the symbols' integer values: QCLK comes out below GCLK, and PCLK below
    // SIDECLK.
    EXPECT_EQ(ftk_clocks_min_clock_type(m->GCLK, m->QCLK), m->QCLK);
    EXPECT_EQ(ftk_clocks_min_clock_type(m->PCLK, m->SIDECLK), m->PCLK);
    // On equal width the second argument wins.
    const FPP_SYMBOL same_width = FPP_SYMBOL::create("SAME_WIDTH_AS_QCLK", m->QCLK.value().i);
    // A new symbol sharing QCLK's value ties with QCLK, and whichever is passed second is
    // returned.
    EXPECT_EQ(ftk_clocks_min_clock_type(m->QCLK, same_width), same_width);
    EXPECT_EQ(ftk_clocks_min_clock_type(same_width, m->QCLK), m->QCLK);
    // AUTOCLK's value is 0, and it is refused in either position.
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_min_clock_type(m->AUTOCLK, m->QCLK), "clock_type1.value().i != 0");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_min_clock_type(m->QCLK, m->AUTOCLK), "clock_type2.value().i != 0");
    // The check holds for clock buffers, fractional PLLs and refclk dividers, but not for input
    // buffers or clock-driver groups.
    EXPECT_TRUE(m->is_own_atom_cell_type(m->CLKENA));
    EXPECT_TRUE(m->is_own_atom_cell_type(m->FRACTIONAL_PLL));
    EXPECT_TRUE(m->is_own_atom_cell_type(m->HSSI_REFCLK_DIVIDER));
    EXPECT_FALSE(m->is_own_atom_cell_type(m->IO_INPUT_BUFFER));
    EXPECT_FALSE(m->is_own_atom_cell_type(m->CLKMUX_GROUP));
}

namespace {

// A design on a test device with one clock driver of each implementation, the
// compile's environment set up.
struct ATOMS {
    // The builder is named after the fixture and shares its family with the test device.
    explicit ATOMS(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : b("atoms", family) { device.family = family; }

    // Three clock drivers with GCLK, QCLK and PCLK implementations, at (1, 7), (2, 7) and (3, 7);
    // the lock constraints below refer to these positions. take() hands the built design to the
    // fixture, so every atom must be added before create(), and each test calls it once.
    FTK_MODULE_CLOCKS* create() {
        device.clock_drivers = {{1, 7, 1, DEV_PHYS_IMPL_CLKENA_GCLK}, {2, 7, 1, DEV_PHYS_IMPL_CLKENA_QCLK},
                                {3, 7, 1, DEV_PHYS_IMPL_CLKENA_PCLK}};
        f = std::make_unique<CLOCK_FIXTURE>(device, b.take());
        return f->create();
    }
    // Valid only after create(), since the fixture that owns the compile is made there.
    FITCC_DESIGN* fitcc_design() const { return f->compile.env()->get_design(); }

    DESIGN_BUILDER b;
    FTK_TEST_CLOCK_DEVICE device;
    std::unique_ptr<CLOCK_FIXTURE> f;
};

}  // namespace

TEST(FtkModuleClocksAtoms, AtomKindsGiveCellTypesInTableOrder) {
    ATOMS a;
    struct CASE {
        CDB_ATOM_BASIC_TYPE kind;
        FPP_SYMBOL FTK_MODULE_CLOCKS::*symbol;
    };
    const CASE cases[] = {
        {CDB_ATOM_BASIC_CLKBUF, &FTK_MODULE_CLOCKS::CLKENA},
        {CDB_ATOM_BASIC_CLKSELECT, &FTK_MODULE_CLOCKS::CLKSELECT},
        {CDB_ATOM_BASIC_CLKBURST, &FTK_MODULE_CLOCKS::CLKBURST},
        {CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, &FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER},
        {CDB_ATOM_BASIC_PLL_EXTCLK_OUTPUT, &FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT},
        {CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, &FTK_MODULE_CLOCKS::PLL_LVDS_OUTPUT},
        {CDB_ATOM_BASIC_PLL_DPA_OUTPUT, &FTK_MODULE_CLOCKS::PLL_DPA_OUTPUT},
        {CDB_ATOM_BASIC_PLL_DLL_OUTPUT, &FTK_MODULE_CLOCKS::PLL_DLL_OUTPUT},
        {CDB_ATOM_BASIC_FRACTIONAL_PLL, &FTK_MODULE_CLOCKS::FRACTIONAL_PLL},
        {CDB_ATOM_BASIC_PLL_RECONFIG, &FTK_MODULE_CLOCKS::PLL_RECONFIG},
        {CDB_ATOM_BASIC_PLL_REFCLK_SELECT, &FTK_MODULE_CLOCKS::PLL_REFCLK_SELECT},
        {CDB_ATOM_BASIC_IO_IBUF, &FTK_MODULE_CLOCKS::IO_INPUT_BUFFER},
        {CDB_ATOM_BASIC_IO_OBUF, &FTK_MODULE_CLOCKS::IO_OUTPUT_BUFFER},
        {CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, &FTK_MODULE_CLOCKS::HSSI_REFCLK_DIVIDER},
    };
    std::vector<CDB_ATOM_NODE*> atoms;
    // Atom names carry their index, and atoms[i] matches cases[i] because both are filled in table
    // order.
    for (const CASE& c : cases) atoms.push_back(a.b.add_atom(c.kind, ("atom" + std::to_string(atoms.size())).c_str()));
    CDB_ATOM_NODE* reg = a.b.add_atom(CDB_ATOM_BASIC_FF, "reg");
    FTK_MODULE_CLOCKS* m = a.create();
    for (size_t i = 0; i < atoms.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m->get_atom_symbol(atoms[i]), m->*cases[i].symbol);
    }
    // A register kind has no clock cell type and maps to FPP_NULL; a null atom fails the check.
    EXPECT_EQ(m->get_atom_symbol(reg), FPP_NULL);
    FTK_EXPECT_INTERNAL_ERROR(m->get_atom_symbol(nullptr), "atom != NULL");
}

TEST(FtkModuleClocksAtoms, AnAutomaticBufferLockedToOneSiteTakesTheSitesType) {
    ATOMS a;
    CDB_ATOM_NODE* exact = a.b.add_atom(CDB_ATOM_BASIC_CLKBUF, "exact");
    CDB_ATOM_NODE* region = a.b.add_atom(CDB_ATOM_BASIC_CLKBUF, "region");
    CDB_ATOM_NODE* other_element = a.b.add_atom(CDB_ATOM_BASIC_CLKBUF, "other_element");
    CDB_ATOM_NODE* typed = a.b.add_atom(CDB_ATOM_BASIC_CLKBUF, "typed");
    CDB_ATOM_NODE* free = a.b.add_atom(CDB_ATOM_BASIC_CLKBUF, "free");
    CDB_ATOM_NODE* pll = a.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    CUT_CLKBUF_UTIL::set_clock_type(typed, CDB_CLKBUF_CLOCK_TYPE_PERIPHERY);
    CDB_ATOM_OTERM* typed_out = a.b.output(typed, DB_OPORT_CLOCK_OUT);
    CDB_ATOM_OTERM* free_out = a.b.output(free, DB_OPORT_CLOCK_OUT);
    FTK_MODULE_CLOCKS* m = a.create();
    // Adds a user location constraint, keyed by the atom's id, to the compile's design; this needs
    // create() to have run.
    const auto lock = [&](CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& locked) {
        a.fitcc_design()->add_atom_location_constraint(
            static_cast<int>(atom->get_id()), FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
            FMAIN_USER_ASSIGNMENT_SOURCE);
    };
    // The regional driver's buffer site.
    lock(exact, FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_CLKENA, 2, 7, 0));
    // The same spot locked as a region, a clock-select element at that spot, and a buffer with its
    // own type locked to the global driver's buffer site.
    lock(region, FMAIN_LOCKED_CONSTRAINT::make_region(2, 7, 2, 7));
    lock(other_element, FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_CLKSELECT, 2, 7, 0));
    lock(typed, FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_CLKENA, 1, 7, 0));
    // Only a buffer locked to a driver's exact buffer element takes that driver's type, here
    // regional; the region lock and the other element stay automatic.
    EXPECT_EQ(m->get_clock_type_enum(exact), CDB_CLKBUF_CLOCK_TYPE_REGIONAL);
    EXPECT_EQ(m->get_clock_type_enum(region), CDB_CLKBUF_CLOCK_TYPE_AUTO);
    EXPECT_EQ(m->get_clock_type_enum(other_element), CDB_CLKBUF_CLOCK_TYPE_AUTO);
    // A buffer whose own type is set keeps it, periphery, even though it is locked to the global
    // driver's site.
    EXPECT_EQ(m->get_clock_type_enum(typed), CDB_CLKBUF_CLOCK_TYPE_PERIPHERY);
    EXPECT_EQ(m->get_clock_type_enum(free), CDB_CLKBUF_CLOCK_TYPE_AUTO);
    // Only clock buffers may be asked; a PLL fails the check.
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_enum(pll), "this->get_atom_symbol(atom) == CLKENA");

    // get_global_type is static and reads the buffer's set type through its output. An automatic
    // buffer is not among the accepted types, so asking about it fails.
    EXPECT_EQ(FTK_MODULE_CLOCKS::get_global_type(typed_out), CDB_CLKBUF_CLOCK_TYPE_PERIPHERY);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_CLOCKS::get_global_type(free_out),
                              "atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_GCLK || atom_clkbuf_type == "
                              "CDB_CLKBUF_CLOCK_TYPE_PCLK || atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_LCLK");
}

TEST(FtkModuleClocksAtoms, GlobalSignalAssignmentsBecomeClockBufferTypes) {
    ATOMS a;
    CDB_ATOM_OTERM* signal = a.b.output(a.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "sig"), DB_OPORT_COMBOUT);
    CDB_ATOM_NODE* pad = a.b.add_atom(CDB_ATOM_BASIC_IO_PAD, "pin");
    CDB_ATOM_NODE* ibuf = a.b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "pin~input");
    a.b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    CDB_ATOM_OTERM* ibuf_out = a.b.output(ibuf, DB_OPORT_BUFFER_OUT);
    a.create();
    const DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK;
    struct CASE {
        const char* value;
        int clock_type;
        bool warns;
    };
    // Each value gives the listed type. 0 and 3 give -1 silently, while 152 and 7 give -1 with one
    // critical warning each.
    const CASE cases[] = {
        {"2", 1, false},   {"150", 1, false}, {"151", 2, false}, {"154", 4, false}, {"155", 6, false},
        {"0", -1, false},  {"3", -1, false},  {"152", -1, true}, {"7", -1, true},
    };
    const char* path = signal->get_name()->get_full_hpath();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.value);
        HDB_INSTANCE_ASSIGNMENTS::set_value(path, ACF_GLOBAL_SIGNAL, c.value);
        // Counting the debug lines before each call shows that exactly the warning cases add one
        // line.
        const size_t lines_before = a.f->debug_texts().size();
        EXPECT_EQ(ftk_clocks_get_global_signal_clock_type(signal, family), c.clock_type);
        EXPECT_EQ(a.f->debug_texts().size(), lines_before + (c.warns ? 1 : 0));
    }
    EXPECT_TRUE(a.f->compile.capture().has_debug_line_containing(
        "CLOCKS: critical warning: Unsupported GLOBAL_SIGNAL YSF value Quadrant Clock on oterm sig!"));
    EXPECT_TRUE(a.f->compile.capture().has_debug_line_containing(
        "CLOCKS: critical warning: Unsupported GLOBAL_SIGNAL YSF value 7 on oterm sig!"));

    // An input buffer without an assignment of its own takes its pad's.
    EXPECT_EQ(ftk_clocks_get_global_signal_clock_type(ibuf_out, family), -1);
    // Trace: the pad's 151 gives 2, the same result as 151 on a plain signal.
    HDB_INSTANCE_ASSIGNMENTS::set_value(pad->get_name()->get_full_hpath(), ACF_GLOBAL_SIGNAL, "151");
    EXPECT_EQ(ftk_clocks_get_global_signal_clock_type(ibuf_out, family), 2);
    // The buffer output's own 155 then wins over the pad's value and gives 6.
    HDB_INSTANCE_ASSIGNMENTS::set_value(ibuf_out->get_name()->get_full_hpath(), ACF_GLOBAL_SIGNAL, "155");
    EXPECT_EQ(ftk_clocks_get_global_signal_clock_type(ibuf_out, family), 6);
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_global_signal_clock_type(static_cast<const CDB_ATOM_OTERM*>(nullptr), family),
                              "oterm != NULL");

    // The readers ask only for variables the family takes.
    HDB_INSTANCE_ASSIGNMENTS::set_value(path, ACF_SUB_LOCATION_INDEX, "12");
    // These assignments are set on the signal's path and read back below under different families.
    HDB_INSTANCE_ASSIGNMENTS::set_value(path, ACF_AUTO_GLOBAL_PROMOTION, "on");
    HDB_INSTANCE_ASSIGNMENTS::set_value(path, ACF_SLEW_RATE, "2");
    // The sub-location index reads back as 12, and an unset integer variable gives -1. The slew
    // rate is set, yet under Torvik it reads as -1 as an integer and as 0 as an enum.
    EXPECT_EQ(ftk_clocks_get_int_option(signal->get_name(), ACF_SUB_LOCATION_INDEX, family), 12);
    EXPECT_EQ(ftk_clocks_get_int_option(signal->get_name(), ACF_MEMORY_CONTROL_GLOBAL, family), -1);
    EXPECT_EQ(ftk_clocks_get_int_option(signal->get_name(), ACF_SLEW_RATE, family), -1);
    EXPECT_EQ(ftk_clocks_get_enum_option(signal->get_name(), ACF_SLEW_RATE, family), 0);
    // Under the Mirtel family, the enum reader returns 7 for the global signal variable, whose
    // last value set above was "7".
    EXPECT_EQ(ftk_clocks_get_enum_option(signal->get_name(), ACF_GLOBAL_SIGNAL, DEV_FAMILY_MIRTEL), 7);
    // The bool reader takes the output term itself. "on" reads true under Dralen; an unset
    // variable and an invalid family read false.
    EXPECT_TRUE(ftk_clocks_get_bool_option(signal, ACF_AUTO_GLOBAL_PROMOTION, DEV_FAMILY_DRALEN));
    EXPECT_FALSE(ftk_clocks_get_bool_option(signal, ACF_AUTO_GLOBAL_REGISTER_CONTROL, family));
    EXPECT_FALSE(ftk_clocks_get_bool_option(signal, ACF_AUTO_GLOBAL_PROMOTION, DEV_FAMILY_INVALID));
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_bool_option(nullptr, ACF_AUTO_GLOBAL_PROMOTION, family), "oterm != NULL");
}

TEST(FtkModuleClocksAtoms, TransceiverChannelClockOutputs) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_TORVIK}) {
        SCOPED_TRACE(family);
        ATOMS a(family);
        DESIGN_BUILDER& b = a.b;
        // A fresh fixture per family, since the design is taken by create().
        CDB_ATOM_NODE* rx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx_pld");
        CDB_ATOM_NODE* tx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, "tx_pld");
        CDB_ATOM_NODE* deser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, "deser");
        CDB_ATOM_NODE* inside = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, "inside");
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser");
        CDB_ATOM_NODE* tx_pcs_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "tx_pcs_pma");
        CDB_ATOM_NODE* rx_pcs_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, "rx_pcs_pma");
        CDB_ATOM_NODE* refclk_select = b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, "refclk_select");
        CDB_ATOM_NODE* fpll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "fpll");
        CDB_ATOM_NODE* cdr = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
        CDB_ATOM_NODE* core = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core");
        // Fan-outs that stay in the transceiver, then (for `deser`) one into the core.
        for (CDB_ATOM_NODE* source : {deser, inside}) {
            b.connect(source, DB_OPORT_RX_PARALLEL_CLK, tx_pcs_pma, DB_IPORT_IN_CLK);
            b.connect(source, DB_OPORT_RX_PARALLEL_CLK, rx_pcs_pma, DB_IPORT_IN_CLK);
            // Each source feeds its own index of the refclk select's input, 0 for deser and 1 for
            // inside. deser also feeds the fractional PLL, while inside feeds the CDR.
            b.connect(source, DB_OPORT_RX_PARALLEL_CLK, 0, refclk_select, DB_IPORT_IQTXRXCLK,
                      source == deser ? 0 : 1);
            b.connect(source, DB_OPORT_RX_PARALLEL_CLK, source == deser ? fpll : cdr,
                      source == deser ? DB_IPORT_IQTXRXCLK_FPLL : DB_IPORT_CDR_REFCLK);
        }
        // Only the parallel clocks of deser and ser reach the core; inside's stays within the
        // transceiver.
        b.connect(deser, DB_OPORT_RX_PARALLEL_CLK, core, DB_IPORT_DATAA);
        b.connect(ser, DB_OPORT_TX_PARALLEL_CLK, core, DB_IPORT_DATAB);
        // The PLD-PCS outputs count on their own, whatever they drive.
        CDB_ATOM_OTERM* rx_clk = b.output(rx_pld, DB_OPORT_RX_PLD_CLK);
        CDB_ATOM_OTERM* rx_pma_clk = b.output(rx_pld, DB_OPORT_RX_PMA_CLK);
        CDB_ATOM_OTERM* tx_clk = b.output(tx_pld, DB_OPORT_TX_PLD_CLK);
        CDB_ATOM_OTERM* tx_pma_clk = b.output(tx_pld, DB_OPORT_TX_PMA_CLK);
        CDB_ATOM_OTERM* deser_data = b.output(deser, DB_OPORT_DATAOUT);
        b.connect(deser, DB_OPORT_DATAOUT, core, DB_IPORT_DATAC);
        a.create();

        // Parallel clocks that reach the core count as channel clock outputs only under Dralen,
        // while the PLD-PCS outputs count under both families.
        const bool parallel_clocks_count = family == DEV_FAMILY_DRALEN;
        EXPECT_TRUE(ftk_clocks_is_oterm_hssi_channel_clkout(rx_clk));
        EXPECT_TRUE(ftk_clocks_is_oterm_hssi_channel_clkout(rx_pma_clk));
        EXPECT_TRUE(ftk_clocks_is_oterm_hssi_channel_clkout(tx_clk));
        EXPECT_TRUE(ftk_clocks_is_oterm_hssi_channel_clkout(tx_pma_clk));
        EXPECT_EQ(ftk_clocks_is_oterm_hssi_channel_clkout(deser->get_output_term_by_type(DB_OPORT_RX_PARALLEL_CLK)),
                  parallel_clocks_count);
        EXPECT_EQ(ftk_clocks_is_oterm_hssi_channel_clkout(ser->get_output_term_by_type(DB_OPORT_TX_PARALLEL_CLK)),
                  parallel_clocks_count);
        // A parallel clock that stays in the transceiver does not count, and neither does a data
        // output or null.
        EXPECT_FALSE(ftk_clocks_is_oterm_hssi_channel_clkout(inside->get_output_term_by_type(DB_OPORT_RX_PARALLEL_CLK)));
        EXPECT_FALSE(ftk_clocks_is_oterm_hssi_channel_clkout(deser_data));
        EXPECT_FALSE(ftk_clocks_is_oterm_hssi_channel_clkout(nullptr));
    }
}

TEST(FtkModuleClocksAtoms, ClearsOfRegistersThatResetTransceiverPlls) {
    ATOMS a;
    DESIGN_BUILDER& b = a.b;
    struct CASE {
        const char* name;
        CDB_ATOM_BASIC_TYPE target;
        DB_INPUT_PORT_TYPE target_port;
        DB_INPUT_PORT_TYPE register_port;
        bool resets;
    };
    // Trace: a register whose clear is driven by the source, and whose output resets or powers
    // down an LC PLL or resets a CDR, makes the source true. Driving the CDR's clock instead, or
    // feeding the register's data port, gives false.
    const CASE cases[] = {
        {"lc reset", CDB_ATOM_BASIC_HSSI_LC_PLL, DB_IPORT_LC_PLL_RESET, DB_IPORT_ACLR, true},
        {"lc power-down", CDB_ATOM_BASIC_HSSI_LC_PLL, DB_IPORT_LC_PLL_POWERDOWN, DB_IPORT_ACLR, true},
        {"cdr reset", CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, DB_IPORT_PLL_RESET, DB_IPORT_ACLR, true},
        {"cdr clock", CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, DB_IPORT_CDR_REFCLK, DB_IPORT_ACLR, false},
        {"register data", CDB_ATOM_BASIC_HSSI_LC_PLL, DB_IPORT_LC_PLL_RESET, DB_IPORT_DATAIN, false},
    };
    std::vector<CDB_ATOM_OTERM*> sources;
    for (const CASE& c : cases) {
        const std::string name = c.name;
        CDB_ATOM_NODE* source = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, (name + " src").c_str());
        CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, (name + " reg").c_str());
        CDB_ATOM_NODE* target = b.add_atom(c.target, (name + " pll").c_str());
        // Source into the register's port, then register output into the PLL's port.
        b.connect(source, DB_OPORT_COMBOUT, reg, c.register_port);
        b.connect(reg, DB_OPORT_Q, target, c.target_port);
        sources.push_back(source->get_output_term_by_type(DB_OPORT_COMBOUT));
    }
    a.create();
    // The indices match because the sources were pushed in table order.
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(ftk_clocks_is_oterm_hssi_pll_reset_reg_clear_input(sources[i]), cases[i].resets);
    }
    EXPECT_FALSE(ftk_clocks_is_oterm_hssi_pll_reset_reg_clear_input(nullptr));
}

TEST(FtkModuleClocksAtoms, CoreAtomsVirtualPinsAndGlobalSettings) {
    ATOMS a;
    DESIGN_BUILDER& b = a.b;
    CDB_ATOM_NODE* lab_reg = b.add_atom(CDB_ATOM_BASIC_FF, "lab_reg");
    CDB_ATOM_NODE* lut_reg = b.add_atom(CDB_ATOM_BASIC_FF, "lut_reg");
    // A register in LUT-register mode is not counted as core, unlike a plain register.
    b.set_mode(lut_reg, CDB_FF_MODE_LUT_REGISTER);
    CDB_ATOM_NODE* lcell = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell");
    CDB_ATOM_NODE* virtual_pin = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "virtual_pin");
    // The virtual pin flag is set both on a logic cell and on an input buffer.
    virtual_pin->set_bit(CDB_ATOM_BITS_VIRTUAL_PIN);
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "ibuf");
    ibuf->set_bit(CDB_ATOM_BITS_VIRTUAL_PIN);
    const struct {
        CDB_ATOM_NODE* atom;
        bool in_core;
    } atoms[] = {
        {lab_reg, true},
        {lut_reg, false},
        {lcell, true},
        {b.add_atom(CDB_ATOM_BASIC_MAC, "mac"), true},
        {b.add_atom(CDB_ATOM_BASIC_RAM, "ram"), true},
        {b.add_atom(CDB_ATOM_BASIC_LUTRAM, "lutram"), true},
        {ibuf, false},
        {b.add_atom(CDB_ATOM_BASIC_CLKBUF, "clkbuf"), false},
    };
    // Memory, MAC and logic atoms are core; the input buffer and the clock buffer are not.
    a.create();
    for (const auto& entry : atoms) {
        SCOPED_TRACE(entry.atom->get_string_hpath());
        EXPECT_EQ(ftk_clocks_atom_is_in_core(entry.atom), entry.in_core);
    }
    EXPECT_TRUE(ftk_clocks_atom_is_virtual_pin(virtual_pin));
    EXPECT_FALSE(ftk_clocks_atom_is_virtual_pin(lcell));
    // The flag means nothing on an atom kind that does not carry it.
    EXPECT_FALSE(ftk_clocks_atom_is_virtual_pin(ibuf));
    // A register's clock and clear carry no data.
    CDB_ATOM_ITERM* clock = lab_reg->create_input_term(DB_IPORT_CLK);
    CDB_ATOM_ITERM* clear = lab_reg->create_input_term(DB_IPORT_ACLR);
    CDB_ATOM_ITERM* enable = lab_reg->create_input_term(DB_IPORT_ENA);
    CDB_ATOM_ITERM* data = lab_reg->create_input_term(DB_IPORT_DATAIN);
    // A register's clock and clear are not data, while its enable and data-in are. Only register
    // terms are accepted.
    EXPECT_FALSE(ftk_clocks_check_if_lcell_iterm_is_data(clock));
    EXPECT_FALSE(ftk_clocks_check_if_lcell_iterm_is_data(clear));
    EXPECT_TRUE(ftk_clocks_check_if_lcell_iterm_is_data(enable));
    EXPECT_TRUE(ftk_clocks_check_if_lcell_iterm_is_data(data));
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_check_if_lcell_iterm_is_data(lcell->create_input_term(DB_IPORT_DATAA)),
                              "atom->is_ff()");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_check_if_lcell_iterm_is_data(nullptr), "iterm != NULL");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_atom_is_in_core(nullptr), "atom != NULL");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_atom_is_virtual_pin(nullptr), "atom != NULL");

    // The table is not in numeric order. Each integer is cast to the iterm global type and must
    // give its listed buffer type, with 2, 3 and 7 giving INVALID.
    const struct {
        int global_type;
        CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type;
    } settings[] = {
        {0, CDB_CLKBUF_CLOCK_TYPE_AUTO},    {1, CDB_CLKBUF_CLOCK_TYPE_AUTO},
        {2, CDB_CLKBUF_CLOCK_TYPE_INVALID}, {3, CDB_CLKBUF_CLOCK_TYPE_INVALID},
        {7, CDB_CLKBUF_CLOCK_TYPE_INVALID}, {4, CDB_CLKBUF_CLOCK_TYPE_GLOBAL},
        {5, CDB_CLKBUF_CLOCK_TYPE_REGIONAL}, {6, CDB_CLKBUF_CLOCK_TYPE_PERIPHERY},
        {8, CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.global_type);
        EXPECT_EQ(ftk_clocks_convert_iterm_global_to_clkbuf_clock_type(
                      static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(s.global_type)),
                  s.clock_type);
    }
}

namespace {

// Clock buffers a, b, c in clock-driver groups A (regional at most), B (open) and F
// (fake only), a clock-buffer cell without an atom in group N, and registers.
struct CLKREG {
    // Atoms are added before create(). After that, the module is pointed at a design on a separate
    // device before any cell is made.
    CLKREG() {
        for (const char* name : {"a", "b", "c", "nobuf"}) atoms.b.add_atom(CDB_ATOM_BASIC_CLKBUF, name);
        for (const char* name : {"r1", "r2", "r3", "r4", "r5"}) atoms.b.add_atom(CDB_ATOM_BASIC_FF, name);
        atoms.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "logic");
        m = atoms.create();
        fpp_design = std::make_unique<FPP_DESIGN>(&device);
        m->set_design(fpp_design.get());
        group_a = group("A", find("a"), {m->NOT_GCLK, m->NOT_SIDECLK});
        group_b = group("B", find("b"), {});
        group_f = group("F", find("c"), {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK});
        // N holds a buffer cell with no atom, named auto; that cell is kept in non_atom_clkena for
        // the map tests.
        group_n = group("N", nullptr, {});
    }
    // The destructor body runs before fpp_design is destroyed, so clearing the module's design
    // pointer here keeps the module from pointing at a freed design.
    ~CLKREG() { m->set_design(nullptr); }

    // A linear scan over every atom id up to and including the largest; it returns null when no
    // atom has the name.
    CDB_ATOM_NODE* find(const char* name) const {
        const FITCC_DESIGN* d = atoms.fitcc_design();
        for (int id = 0; id <= d->get_max_atom_id(); ++id) {
            if (std::string(d->get_atom_name(id)) == name) return d->get_atom(id);
        }
        return nullptr;
    }
    // Each group gets exactly one buffer cell as its child, made from the atom when there is one
    // and otherwise named auto.
    FPP_CELL* group(const char* name, CDB_ATOM_NODE* clkbuf, const std::vector<FPP_SYMBOL>& requirements) {
        FPP_CELL* g = m->create_cell(m->CLKMUX_GROUP, std::string(name));
        for (const FPP_SYMBOL& r : requirements) g->add_requirement(FPP_REQUIREMENT(r, FPP_NULL, 1, 0));
        FPP_CELL* clkena = clkbuf != nullptr ? m->create_cell(m->CLKENA, clkbuf) : m->create_cell(m->CLKENA, "auto");
        g->add_child(clkena);
        if (clkbuf == nullptr) non_atom_clkena = clkena;
        return g;
    }
    // Terms are reused when they exist, so one source feeding several registers shares one output.
    // The returned input term is what the map tests key on.
    CDB_ATOM_ITERM* feed(const char* source, const char* reg, DB_INPUT_PORT_TYPE port,
                         DB_OUTPUT_PORT_TYPE source_port = DB_OPORT_CLOCK_OUT) {
        CDB_ATOM_NODE* dst = find(reg);
        CDB_ATOM_ITERM* iterm = dst->get_input_term_by_type(port);
        if (iterm == nullptr) iterm = dst->create_input_term(port);
        CDB_ATOM_NODE* src = find(source);
        CDB_ATOM_OTERM* oterm = src->get_output_term_by_type(source_port);
        if (oterm == nullptr) oterm = src->create_output_term(source_port);
        iterm->connect(oterm);
        return iterm;
    }
    // A fresh description for each call, since filling a description that already holds drivers
    // fails.
    std::string name_of(const char* reg) {
        FTK_CLOCKS_CLKREG_CELL_DESCRIPTION description;
        m->get_clkmuxes(find(reg), description);
        std::string name;
        description.create_clk_region_name(name);
        return name;
    }

    ATOMS atoms;
    FTK_MODULE_CLOCKS* m = nullptr;
    FPP_DEVICE device;
    std::unique_ptr<FPP_DESIGN> fpp_design;
    FPP_CELL* group_a = nullptr;
    FPP_CELL* group_b = nullptr;
    FPP_CELL* group_f = nullptr;
    FPP_CELL* group_n = nullptr;
    FPP_CELL* non_atom_clkena = nullptr;
};

}  // namespace

TEST(FtkClocksClkregCellDesc, NamesDependOnTheTypeAndTheSetOfDrivers) {
    CLKREG c;
    FTK_MODULE_CLOCKS* m = c.m;
    // r1 meets A through two terminals; r2 meets the same groups in the other order.
    c.feed("a", "r1", DB_IPORT_CLK);
    // r1 also meets B, through its enable.
    c.feed("b", "r1", DB_IPORT_ENA);
    c.feed("a", "r1", DB_IPORT_ACLR);
    c.feed("b", "r2", DB_IPORT_CLK);
    c.feed("a", "r2", DB_IPORT_SCLR);
    // A limits the region to QCLK, so both registers get the same name: A counts once, and the
    // groups are listed as A then B whatever the order of the terminals.
    EXPECT_EQ(c.name_of("r1"), "QCLK_OR_SMALLER_REGION~A~B");
    EXPECT_EQ(c.name_of("r2"), "QCLK_OR_SMALLER_REGION~A~B");
    // r1's description holds two groups, not three, because A's second terminal adds nothing.
    FTK_CLOCKS_CLKREG_CELL_DESCRIPTION r1;
    m->get_clkmuxes(c.find("r1"), r1);
    EXPECT_EQ(r1.clkmuxes().size(), 2u);
    EXPECT_EQ(r1.largest_possible_clk_region_type(), m->QCLK);

    // A driver that can only be fake makes the region fake, without "_OR_SMALLER".
    c.feed("b", "r3", DB_IPORT_CLK);
    // c lives in F, which allows only FAKECLK.
    c.feed("c", "r3", DB_IPORT_ENA);
    EXPECT_EQ(c.name_of("r3"), "FAKECLK_REGION~B~F");

    // A terminal fed by an ordinary atom counts only through the map of buffers
    // without atoms.
    CDB_ATOM_ITERM* mapped = c.feed("logic", "r4", DB_IPORT_CLK, DB_OPORT_COMBOUT);
    CDB_ATOM_ITERM* unmapped = c.feed("logic", "r4", DB_IPORT_ENA, DB_OPORT_COMBOUT);
    // Before there is a map entry, a logic-fed terminal has no driver group.
    EXPECT_EQ(m->get_clkmux_source_for_iterm(mapped), nullptr);
    // Mapping one terminal to the atomless buffer yields its group N, while the unmapped enable
    // still yields none. N is open, so r4's region is GCLK_OR_SMALLER.
    m->m_atom_iterm_to_non_atom_clkena_map[mapped] = c.non_atom_clkena;
    EXPECT_EQ(m->get_clkmux_source_for_iterm(mapped), c.group_n);
    EXPECT_EQ(m->get_clkmux_source_for_iterm(unmapped), nullptr);
    EXPECT_EQ(c.name_of("r4"), "GCLK_OR_SMALLER_REGION~N");

    // Without clock-driver terminals the description stays empty and global.
    FTK_CLOCKS_CLKREG_CELL_DESCRIPTION empty;
    // r5 has no clock-driver terminal.
    m->get_clkmuxes(c.find("r5"), empty);
    EXPECT_TRUE(empty.clkmuxes_empty());
    EXPECT_EQ(empty.largest_possible_clk_region_type(), m->GCLK);
    std::string name;
    // Naming needs at least one driver, and filling a description that is not empty fails.
    FTK_EXPECT_INTERNAL_ERROR(empty.create_clk_region_name(name), "!this->clkmuxes_empty()");
    FTK_EXPECT_INTERNAL_ERROR(m->get_clkmuxes(c.find("r1"), r1), "clkreg_cell_desc.clkmuxes_empty()");
    // add_clkmux does not set the largest type, so a description filled only through it cannot be
    // named.
    FTK_CLOCKS_CLKREG_CELL_DESCRIPTION untyped;
    untyped.add_clkmux(c.group_b);
    FTK_EXPECT_INTERNAL_ERROR(untyped.create_clk_region_name(name),
                              "this->largest_possible_clk_region_type().value().i > 0");
}

TEST(FtkClocksClkregCellDesc, CellsAndFanOutOfCopiedDescriptions) {
    CLKREG c;
    FTK_MODULE_CLOCKS* m = c.m;
    c.feed("a", "r1", DB_IPORT_CLK);
    FTK_CLOCKS_CLKREG_CELL_DESCRIPTION description;
    m->get_clkmuxes(c.find("r1"), description);
    FPP_CELL* region = m->create_cell(m->CLK_REGION, std::string("QCLK_OR_SMALLER_REGION~A"));
    // The region cell can be set once; a second set fails.
    description.set_clk_region_cell(region);
    FTK_EXPECT_INTERNAL_ERROR(description.set_clk_region_cell(region), "m_clk_region_cell == NULL");

    // The lookup takes a vector with the module's allocator, so the test uses the same type.
    std::vector<FTK_CLOCKS_CLKREG_CELL_DESCRIPTION, MEM_STL_ALLOCATOR<FTK_CLOCKS_CLKREG_CELL_DESCRIPTION>> descriptions;
    // push_back copies the description, so fan-out added to the copy does not reach the original.
    descriptions.push_back(description);
    // Adding r1 twice and r2 once leaves two fan-out atoms, as checked below.
    descriptions.back().add_fanout(c.find("r1"));
    descriptions.back().add_fanout(c.find("r1"));
    descriptions.back().add_fanout(c.find("r2"));
    // The copy holds atoms of its own; the original keeps none.
    EXPECT_EQ(descriptions.back().num_fanout(), 2u);
    EXPECT_TRUE(description.fanout_empty());
    EXPECT_EQ(descriptions.back().clk_region_cell(), region);
    EXPECT_EQ(descriptions.back().clkmuxes(), description.clkmuxes());

    // The lookup returns the description holding that region cell, or null for a region that no
    // description holds.
    EXPECT_EQ(ftk_clocks_find_clkreg_cell_description(descriptions, region), &descriptions.back());
    FPP_CELL* global_region = m->create_cell(m->CLK_REGION, std::string("GCLK_REGION"));
    // A region cell that no description was given is not found.
    EXPECT_EQ(ftk_clocks_find_clkreg_cell_description(descriptions, global_region), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_find_clkreg_cell_description(descriptions, c.group_a),
                              "clk_region->type() == CLK_REGION");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_find_clkreg_cell_description(descriptions, nullptr), "clk_region != NULL");
    // Each setter checks its argument's cell type or that it is not null.
    FTK_EXPECT_INTERNAL_ERROR(description.add_clkmux(region), "clkmux->type() == CLKMUX_GROUP");
    FTK_EXPECT_INTERNAL_ERROR(description.add_fanout(nullptr), "atom != NULL");
    FTK_CLOCKS_CLKREG_CELL_DESCRIPTION other;
    FTK_EXPECT_INTERNAL_ERROR(other.set_clk_region_cell(c.group_a), "cell->type() == CLK_REGION");
}

TEST(FtkClocksClkregCellDesc, DriversMustBeGroupedBufferCells) {
    CLKREG c;
    FTK_MODULE_CLOCKS* m = c.m;
    // nobuf has no buffer cell yet, so the lookup fails at the buffer cell.
    CDB_ATOM_ITERM* from_nobuf = c.feed("nobuf", "r1", DB_IPORT_CLK);
    FTK_EXPECT_INTERNAL_ERROR(m->get_clkmux_source_for_iterm(from_nobuf), "clkena_cell != NULL");
    // With a buffer cell outside any group, the lookup fails at the group instead.
    m->create_cell(m->CLKENA, c.find("nobuf"));
    FTK_EXPECT_INTERNAL_ERROR(m->get_clkmux_source_for_iterm(from_nobuf), "clkmux_cell != NULL");
    CDB_ATOM_ITERM* from_logic = c.feed("logic", "r2", DB_IPORT_CLK, DB_OPORT_COMBOUT);
    // A map entry holding null fails the same way a buffer without a cell does.
    m->m_atom_iterm_to_non_atom_clkena_map[from_logic] = nullptr;
    FTK_EXPECT_INTERNAL_ERROR(m->get_clkmux_source_for_iterm(from_logic), "clkena_cell != NULL");
    // An atomless buffer cell whose parent is a clock region, not a group, fails the group type
    // check.
    FPP_CELL* loose = m->create_cell(m->CLKENA, std::string("loose"));
    FPP_CELL* wrong_parent = m->create_cell(m->CLK_REGION, std::string("wrong"));
    wrong_parent->add_child(loose);
    m->m_atom_iterm_to_non_atom_clkena_map[from_logic] = loose;
    FTK_EXPECT_INTERNAL_ERROR(m->get_clkmux_source_for_iterm(from_logic), "clkmux_cell->type() == CLKMUX_GROUP");
    FTK_EXPECT_INTERNAL_ERROR(m->get_clkmux_source_for_iterm(nullptr), "iterm != NULL");
}

namespace {

// A module on a device of `sclk_regions` spine-clock regions with `sclk_wires`
// spine-clock wires, clock-driver locations of the given types, and a design.
struct BUDGET {
    // Each of the sclk_wires spine-clock wires becomes a route element. The defaults of 128 wires
    // over 16 regions give the 8 per region that the promotion test's debug line reports.
    explicit BUDGET(int sclk_regions = 16, int sclk_wires = 128) : b("budget", DEV_FAMILY_TORVIK) {
        device.sclk_regions = sclk_regions;
        for (int i = 0; i < sclk_wires; ++i) device.route_elements.push_back({DEV_ELEMENT_SCLK, i % 8, i / 8 % 8, 1, i, 1});
    }
    // Clock-driver locations are added after the module exists, named by type and index, and each
    // is given its type's resources by the module's own step. The fixture takes the built design
    // here, so clock buffers must be added before this call.
    FTK_MODULE_CLOCKS* create(int gclks, int qclks = 0, int sideclks = 0) {
        f = std::make_unique<CLOCK_FIXTURE>(device, b.take());
        m = f->create_for_device();
        const auto add = [&](FPP_SYMBOL type, int count) {
            for (int i = 0; i < count; ++i) {
                FPP_LOCATION* location = FPP_LOCATION::create(f->fpp_device.get());
                location->add_type(m->CLKMUX_GROUP);
                location->set_name(type.name() + std::to_string(i));
                m->add_clkmux_resources_for_clock_type(location, type);
            }
        };
        add(m->GCLK, gclks);
        add(m->QCLK, qclks);
        add(m->SIDECLK, sideclks);
        return m;
    }
    // A clock buffer with its clock type set, to be added before create().
    CDB_ATOM_NODE* clkbuf(const char* name, CDB_CLKBUF_CLOCK_TYPE_ENUM type) {
        CDB_ATOM_NODE* atom = b.add_atom(CDB_ATOM_BASIC_CLKBUF, name);
        CUT_CLKBUF_UTIL::set_clock_type(atom, type);
        return atom;
    }

    DESIGN_BUILDER b;
    FTK_TEST_CLOCK_DEVICE device;
    std::unique_ptr<CLOCK_FIXTURE> f;
    FTK_MODULE_CLOCKS* m = nullptr;
};

}  // namespace

TEST(FtkModuleClocksBudgets, LimitsComeFromTheProjectOptionOrTheIniKey) {
    BUDGET t;
    FTK_MODULE_CLOCKS* m = t.create(1);
    // With no option or setting, every type queried is unlimited.
    EXPECT_EQ(m->find_max_clocks_of_type_allowed(m->GCLK), INT_MAX);
    EXPECT_EQ(m->find_max_clocks_of_type_allowed(m->PHYSICAL_CLKENA), INT_MAX);
    CMP_PROJECT_OPTIONS* options = t.f->compile.options();
    // A negative global limit is ignored and GCLK stays unlimited; the other options set the QCLK,
    // PCLK and all-physical limits.
    options->set_int_option(ACF_MAX_GLOBAL_CLOCKS, -3);
    options->set_int_option(ACF_MAX_QUADRANT_CLOCKS, 7);
    options->set_int_option(ACF_MAX_PERIPHERY_CLOCKS, 5);
    options->set_int_option(ACF_MAX_CLOCKS, 20);
    EXPECT_EQ(m->find_max_clocks_of_type_allowed(m->GCLK), INT_MAX);
    EXPECT_EQ(m->find_max_clocks_of_type_allowed(m->QCLK), 7);
    EXPECT_EQ(m->find_max_clocks_of_type_allowed(m->PCLK), 5);
    EXPECT_EQ(m->find_max_clocks_of_type_allowed(m->PHYSICAL_CLKENA), 20);
    // The settings are read at query time and override the options for QCLK, GCLK and all physical
    // clocks.
    t.f->compile.set_setting("fsac_clock_manager_max_lclks_allowed", "2");
    t.f->compile.set_setting("fsac_clock_manager_max_gclks_allowed", "4");
    t.f->compile.set_setting("fsac_clock_manager_max_clocks_allowed", "9");
    EXPECT_EQ(m->find_max_clocks_of_type_allowed(m->QCLK), 2);
    EXPECT_EQ(m->find_max_clocks_of_type_allowed(m->GCLK), 4);
    EXPECT_EQ(m->find_max_clocks_of_type_allowed(m->PHYSICAL_CLKENA), 9);
    // SIDECLK has no limit of its own, so the query fails.
    FTK_EXPECT_INTERNAL_ERROR(m->find_max_clocks_of_type_allowed(m->SIDECLK), "Unknown clock resource type SIDECLK");
}

TEST(FtkModuleClocksBudgets, DriversOfEachTypeAndPhysicalNonSideDrivers) {
    BUDGET t;
    FTK_MODULE_CLOCKS* m = t.create(3, 2, 1);
    FPP_LOCATION* fake = FPP_LOCATION::create(t.f->fpp_device.get());
    fake->add_type(m->CLKMUX_GROUP);
    // One fake driver beside three global, two regional and one side driver.
    m->add_clkmux_resources_for_clock_type(fake, m->FAKECLK);
    EXPECT_EQ(m->get_num_clocks_of_type_available(m->GCLK), 3);
    EXPECT_EQ(m->get_num_clocks_of_type_available(m->QCLK), 2);
    EXPECT_EQ(m->get_num_clocks_of_type_available(m->FAKECLK), 1);
    // The physical count is global plus regional, 3 + 2 = 5; side and fake drivers are left out.
    EXPECT_EQ(m->get_num_clocks_of_type_available(m->PHYSICAL_CLKENA), 5);
    // Side drivers cannot be counted on their own.
    FTK_EXPECT_INTERNAL_ERROR(m->get_num_clocks_of_type_available(m->SIDECLK), "clk_resource_type != SIDECLK");
}

TEST(FtkModuleClocksBudgets, SpineClockWiresBoundAutomaticPromotion) {
    // Eight global buffers use the quarter budget of 32 up.
    {
        BUDGET t;
        for (int i = 0; i < 8; ++i)
            t.clkbuf(("g" + std::to_string(i)).c_str(), CDB_CLKBUF_CLOCK_TYPE_GLOBAL);
        // Ten global drivers. The debug lines report 8 spine-clock elements per region, 0 signals
        // to promote, and a max of 10.
        t.create(10);
        EXPECT_EQ(t.m->get_max_to_auto_promote(), 0);
        EXPECT_TRUE(t.f->compile.capture().has_debug_line_containing(
            "CLOCKS: Device has 8 SCLK elements in each SCLK region"));
        EXPECT_TRUE(t.f->compile.capture().has_debug_line_containing(
            "CLOCKS: Can automatically promote up to 0 signals (max 10)"));
    }
    // Without buffers the device and the cap bound it.
    {
        BUDGET t;
        t.create(10);
        // Without buffers the result is 8, below the ten drivers.
        EXPECT_EQ(t.m->get_max_to_auto_promote(), 8);
    }
    // No spine-clock regions: nothing to share out, and no division by zero.
    {
        // Zero regions and zero wires.
        BUDGET t(0, 0);
        t.create(2);
        EXPECT_EQ(t.m->get_max_to_auto_promote(), 0);
        EXPECT_TRUE(t.f->compile.capture().has_debug_line_containing(
            "CLOCKS: Device has 0 SCLK elements in each SCLK region"));
    }
    // A device without global drivers cannot promote automatically.
    {
        BUDGET t;
        t.create(0, 4);
        // With regional drivers only, the promotion limit is 0 and the query fails its check.
        FTK_EXPECT_INTERNAL_ERROR(t.m->get_max_to_auto_promote(), "max_clks_to_promote > 0");
    }
}

TEST(FtkModuleClocksBudgets, AutomaticBuffersCountByTheirSource) {
    // Two spine-clock wires per region: quarter budget 8, eighth budget 16. Five buffers
    // of one kind tell the kinds apart.
    enum SOURCE { CHANNEL_CLOCK, LOGIC, UNCONNECTED };
    struct CASE {
        const char* name;
        SOURCE source;
        int result;
    };
    const CASE cases[] = {
        {"channel clock: eighth budget only", CHANNEL_CLOCK, 1},
        {"logic: both budgets", LOGIC, 0},
        {"unconnected: a network only", UNCONNECTED, 2},
    };
    // Each case builds its own fixture, since create() takes the built design.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        BUDGET t(16, 32);
        CDB_ATOM_NODE* channel = t.b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "channel");
        CDB_ATOM_NODE* logic = t.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "logic");
        for (int i = 0; i < 5; ++i) {
            CDB_ATOM_NODE* buffer = t.b.add_atom(CDB_ATOM_BASIC_CLKBUF, ("auto" + std::to_string(i)).c_str());
            // All five buffers take their clock from the same source: a channel's PLD clock, a
            // logic cell, or an open input.
            if (c.source == CHANNEL_CLOCK) t.b.connect(channel, DB_OPORT_RX_PLD_CLK, buffer, DB_IPORT_IN_CLK);
            if (c.source == LOGIC) t.b.connect(logic, DB_OPORT_COMBOUT, buffer, DB_IPORT_IN_CLK);
            if (c.source == UNCONNECTED) t.b.input(buffer, DB_IPORT_IN_CLK);
        }
        // Ten global drivers in every case; the results 1, 0 and 2 tell the source kinds apart.
        t.create(10);
        EXPECT_EQ(t.m->get_max_to_auto_promote(), c.result);
    }
    // The networks count against the user's limit of all clocks.
    BUDGET t(16, 32);
    // Five unconnected buffers plus one dual-regional buffer, with the all-clocks limit set to 7
    // after create(), leave no room to promote.
    for (int i = 0; i < 5; ++i) t.b.input(t.b.add_atom(CDB_ATOM_BASIC_CLKBUF, ("auto" + std::to_string(i)).c_str()), DB_IPORT_IN_CLK);
    t.clkbuf("dual", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL);
    t.create(10);
    t.f->compile.set_setting("fsac_clock_manager_max_clocks_allowed", "7");
    EXPECT_EQ(t.m->get_max_to_auto_promote(), 0);
}

TEST(FtkModuleClocksBudgets, TheSettingCapsPromotionAtGlobalAndRegionalDrivers) {
    BUDGET t;
    t.create(10, 20);
    // The setting caps the result at 5, and the debug line reports 5 as the max as well.
    t.f->compile.set_setting("ftk_module_clocks_max_clks_to_promote", "5");
    EXPECT_EQ(t.m->get_max_to_auto_promote(), 5);
    EXPECT_TRUE(t.f->compile.capture().has_debug_line_containing(
        "CLOCKS: Can automatically promote up to 5 signals (max 5)"));
}

namespace {

// External clock buffers fed by `clk`, each enabled by `ena` in a mode, and each driving
// a register; the atom-modification utility lent as in a periphery operation.
struct EXTCLK {
    // clock_type and mode are written as the buffer's clock type and ENA register mode enums;
    // enable decides whether ena drives the buffer.
    struct BUFFER {
        const char* name;
        int clock_type;
        bool enable;
        int mode;
    };
    // Atoms are added in order: clk, ena, then each buffer followed by its register. The first
    // buffer therefore has id 2, as the rising-edge test's debug line expects.
    explicit EXTCLK(const std::vector<BUFFER>& buffers) {
        DESIGN_BUILDER& b = atoms.b;
        CDB_ATOM_NODE* clk = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "clk");
        CDB_ATOM_NODE* ena = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "ena");
        for (const BUFFER& buffer : buffers) {
            CDB_ATOM_NODE* atom = b.add_atom(CDB_ATOM_BASIC_CLKBUF, buffer.name);
            b.set_enum(atom, CGA_ENUM_CLKBUF_CLOCK_TYPE, buffer.clock_type);
            b.set_enum(atom, CGA_ENUM_CLKBUF_ENA_REGISTER_MODE, buffer.mode);
            b.connect(clk, DB_OPORT_COMBOUT, atom, DB_IPORT_IN_CLK);
            if (buffer.enable) b.connect(ena, DB_OPORT_COMBOUT, atom, DB_IPORT_ENA);
            b.connect(atom, DB_OPORT_CLOCK_OUT, b.add_atom(CDB_ATOM_BASIC_FF, (std::string(buffer.name) + "_reg").c_str()),
                      DB_IPORT_CLK);
        }
        // A single clock driver, at (1, 7).
        atoms.device.clock_drivers = {{1, 7}};
        // The fixture is built directly, and the module comes from the periphery placement
        // singleton instead of the fixture's create().
        atoms.f = std::make_unique<CLOCK_FIXTURE>(atoms.device, b.take());
        // The utility makes the modules, as for a periphery operation.
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        FTK_PERIPHERY_PLACEMENT_UTIL* util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
        m = dynamic_cast<FTK_MODULE_CLOCKS*>(util->get_clocks_module());
        // The atom-modification utility is set up before any conversion; the destructor tears it
        // down first and then the singleton, in reverse order.
        util->setup_atom_mod_util();
    }
    ~EXTCLK() {
        FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->destroy_atom_mod_util();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    CDB_ATOM_NODE* find(const std::string& name) const {
        const FITCC_DESIGN* d = atoms.fitcc_design();
        for (int id = 0; id <= d->get_max_atom_id(); ++id) {
            // Atoms removed by a conversion leave empty ids, hence the null check; a converted
            // buffer is no longer found by name.
            if (d->get_atom(id) != nullptr && d->get_atom_name(id) == name) return d->get_atom(id);
        }
        return nullptr;
    }
    // The atom that now clocks the buffer's register.
    CDB_ATOM_NODE* driver_of(const std::string& buffer) const {
        // Null when the register's clock input has no source.
        const CDB_ATOM_ITERM* clock = find(buffer + "_reg")->get_input_term_by_type(DB_IPORT_CLK);
        return clock->get_source() != nullptr ? clock->get_source()->get_my_node() : nullptr;
    }

    ATOMS atoms;
    FTK_MODULE_CLOCKS* m = nullptr;
};

}  // namespace

TEST(FtkModuleClocksExtclk, ExternalClockBuffersBecomeExternalClockOutputs) {
    EXTCLK t({{"global", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, true, CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE},
              {"falling", CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, true, CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE},
              {"always", CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, true, CDB_CLKBUF_REGISTER_MODE_ALWAYS_ENABLED},
              {"no_enable", CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, false, CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE}});
    // The verbose switch is turned on both as a setting and on the module, before the pass runs.
    t.atoms.f->compile.set_on("ftk_module_clocks_verbose_pre_proc");
    t.m->m_verbose_pre_proc = true;
    // The id is read before the pass, since the buffer atom is gone afterwards.
    const unsigned falling_id = t.find("falling")->get_id();
    EXPECT_TRUE(t.m->insert_extclkout_atoms());
    // A clean pass adds no message records.
    EXPECT_TRUE(t.atoms.f->compile.capture().records().empty());

    // A global buffer is not external, so it keeps driving its register.
    EXPECT_EQ(t.driver_of("global"), t.find("global"));
    const struct {
        const char* buffer;
        bool falling_edge_enable;
        bool enable_moved;
    } cases[] = {{"falling", true, true}, {"always", false, true}, {"no_enable", false, false}};
    EXPECT_TRUE(t.atoms.f->compile.capture().has_debug_line_containing(
        "CLOCKS Preproc: Converting CLKBUF atom " + std::to_string(falling_id) + " to PLL_EXTCLK_OUTPUT atom " +
        std::to_string(t.driver_of("falling")->get_id())));
    const CGA_INTERFACE* cga = cga_current_interface();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buffer);
        // Each external buffer is removed, and its register is now clocked by a PLL external clock
        // output whose counter clock input comes from clk.
        EXPECT_EQ(t.find(c.buffer), nullptr);
        CDB_ATOM_NODE* extclk = t.driver_of(c.buffer);
        ASSERT_NE(extclk, nullptr);
        EXPECT_TRUE(extclk->is_pll_extclk_output());
        EXPECT_EQ(extclk->get_input_term_by_type(DB_IPORT_CNTCLKIN)->get_source()->get_my_node(), t.find("clk"));
        const CDB_ATOM_ITERM* enable = extclk->get_input_term_by_type(DB_IPORT_EXTCLKENA);
        // The enable moves to the new output only when the buffer had one.
        EXPECT_EQ(enable != nullptr && enable->get_source() != nullptr, c.enable_moved);
        // Seeded with the opposite of the expected value, so the check shows the flag was written:
        // the falling edge is on only for the falling mode.
        bool falling_edge = !c.falling_edge_enable;
        EXPECT_TRUE(cga->get_bool_data(extclk, CGA_BOOL_EXTCLK_FALLING_EDGE_ENA, &falling_edge));
        EXPECT_EQ(falling_edge, c.falling_edge_enable);
        // The counter select reads 0 for each converted buffer.
        int counter_select = -1;
        EXPECT_TRUE(cga->get_enum_data(extclk, CGA_ENUM_EXTCLK_COUNTER_SELECT, &counter_select));
        EXPECT_EQ(counter_select, 0);
    }
}

TEST(FtkModuleClocksExtclk, AnUnsupportedEnableModeStopsThePassAfterItsBuffer) {
    EXTCLK t({{"first", CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, true, CDB_CLKBUF_REGISTER_MODE_RISING_EDGE},
              {"second", CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, true, CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE}});
    // The pass returns false at the rising-edge buffer and reports exactly one message, with the
    // number and text below.
    EXPECT_FALSE(t.m->insert_extclkout_atoms());
    const std::vector<MSG_RECORD>& records = t.atoms.f->compile.capture().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 177021u);
    EXPECT_EQ(records[0].text,
              "The external clock driver first cannot have an ENA_REGISTER_MODE setting of rising edge. The only valid "
              "settings for external clock drivers are 'always enabled' or 'falling edge'");
    EXPECT_TRUE(t.atoms.f->compile.capture().has_debug_line_containing(
        "extclk clkena atom first (id 2) has unsupported ena_register_mode setting rising edge"));
    // That buffer is still converted, the later one is not.
    EXPECT_TRUE(t.driver_of("first")->is_pll_extclk_output());
    // The second buffer still drives its register itself.
    EXPECT_EQ(t.driver_of("second"), t.find("second"));
    bool falling_edge = true;
    EXPECT_TRUE(cga_current_interface()->get_bool_data(t.driver_of("first"), CGA_BOOL_EXTCLK_FALLING_EDGE_ENA,
                                                       &falling_edge));
    EXPECT_TRUE(falling_edge);
}

namespace {

// Pins with input buffers and the transceiver inputs they feed.
struct DIVIDERS {
    // The input buffer is named after the pin with ~input and gets an output term; with_pad false
    // leaves it without a pad.
    CDB_ATOM_NODE* pin(const char* name, bool with_pad = true) {
        CDB_ATOM_NODE* ibuf = atoms.b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (std::string(name) + "~input").c_str());
        if (with_pad) atoms.b.connect(atoms.b.add_atom(CDB_ATOM_BASIC_IO_PAD, name), DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
        atoms.b.output(ibuf, DB_OPORT_BUFFER_OUT);
        return ibuf;
    }
    CDB_ATOM_ITERM* feed(CDB_ATOM_NODE* ibuf, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
        return atoms.b.connect(ibuf, DB_OPORT_BUFFER_OUT, atom, port);
    }
    // A refclk divider fed by the buffer, with its in-use value and an output term.
    CDB_ATOM_NODE* divider(const char* name, CDB_ATOM_NODE* ibuf, int in_use) {
        CDB_ATOM_NODE* d = atoms.b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, name);
        atoms.b.set_enum(d, CGA_ENUM_HSSI_REFCLK_DIVIDER_IN_USE, in_use);
        atoms.b.output(d, DB_OPORT_REFCLKOUT);
        feed(ibuf, d, DB_IPORT_REFCLKIN);
        return d;
    }
    FTK_MODULE_CLOCKS* create() {
        m = atoms.create();
        return m;
    }
    // Null when the input term has no source.
    static const CDB_ATOM_NODE* source_of(const CDB_ATOM_ITERM* iterm) {
        return iterm->get_source() != nullptr ? iterm->get_source()->get_my_node() : nullptr;
    }
    // Returns -1 when no in-use value can be read.
    static int in_use(const CDB_ATOM_NODE* divider) {
        int value = -1;
        cga_current_interface()->get_enum_data(divider, CGA_ENUM_HSSI_REFCLK_DIVIDER_IN_USE, &value);
        return value;
    }

    ATOMS atoms;
    FTK_MODULE_CLOCKS* m = nullptr;
};

}  // namespace

TEST(FtkModuleClocksRefclkDividers, PinsFeedingReferenceClockInputsGetADivider) {
    DIVIDERS t;
    DESIGN_BUILDER& b = t.atoms.b;
    CDB_ATOM_NODE* cdr = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "cdr");
    CDB_ATOM_NODE* lc_pll = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc_pll");
    CDB_ATOM_NODE* logic = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "logic");
    // A pin that drives a divider in use keeps it; its other destinations move behind it.
    CDB_ATOM_NODE* kept_pin = t.pin("kept");
    // A divider in use on the kept pin.
    CDB_ATOM_NODE* kept = t.divider("kept_divider", kept_pin, 1);
    CDB_ATOM_ITERM* to_cdr = t.feed(kept_pin, cdr, DB_IPORT_CDR_REFCLK_SELECT_IN2);
    CDB_ATOM_ITERM* to_logic = t.feed(kept_pin, logic, DB_IPORT_DATAA);
    // Inputs 4696 and 4697 of the select mux need no divider.
    CDB_ATOM_NODE* plain_pin = t.pin("plain");
    CDB_ATOM_ITERM* to_in0 = t.feed(plain_pin, cdr, DB_IPORT_CDR_REFCLK_SELECT_IN0);
    CDB_ATOM_ITERM* to_in1 = t.feed(plain_pin, cdr, DB_IPORT_CDR_REFCLK_SELECT_IN1);
    // The LC PLL's PLD clock input needs one while the switch is off, whatever its setting.
    CDB_ATOM_NODE* lc_pin = t.pin("lc");
    // The PLD clock input is marked regional, which the switch test shows matters only when the
    // switch is on.
    CDB_ATOM_ITERM* to_pldclk = t.feed(lc_pin, lc_pll, DB_IPORT_LC_PLL_PLDCLK);
    to_pldclk->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL);
    // A second pin feeds the LC PLL's alternate reference clock.
    CDB_ATOM_ITERM* to_refclk = t.feed(t.pin("lc_ref"), lc_pll, DB_IPORT_LC_PLL_REFCLK_ALT);
    FTK_MODULE_CLOCKS* m = t.create();

    // The pass succeeds; the kept pin's other destinations now hang off kept_divider, while the
    // divider itself stays on the pin.
    EXPECT_TRUE(m->insert_missing_hssi_refclk_dividers());
    EXPECT_EQ(DIVIDERS::source_of(to_cdr), kept);
    EXPECT_EQ(DIVIDERS::source_of(to_logic), kept);
    EXPECT_EQ(DIVIDERS::source_of(kept->get_input_term_by_type(DB_IPORT_REFCLKIN)), kept_pin);
    EXPECT_TRUE(t.atoms.f->compile.capture().has_debug_line_containing(
        "CLOCKS: For HSSI refclk divider atom, moving fanout to pre-existing atom kept_divider (id " +
        std::to_string(kept->get_id()) + ")"));
    // The select mux's inputs 0 and 1 stay on the plain pin.
    EXPECT_EQ(DIVIDERS::source_of(to_in0), plain_pin);
    EXPECT_EQ(DIVIDERS::source_of(to_in1), plain_pin);

    // Both LC PLL inputs get a new divider, marked in use.
    for (CDB_ATOM_ITERM* iterm : {to_pldclk, to_refclk}) {
        const CDB_ATOM_NODE* inserted = DIVIDERS::source_of(iterm);
        ASSERT_NE(inserted, nullptr);
        EXPECT_TRUE(inserted->is_hssi_refclk_divider());
        EXPECT_EQ(DIVIDERS::in_use(inserted), 1);
    }
    const CDB_ATOM_NODE* inserted = DIVIDERS::source_of(to_pldclk);
    // The inserted divider is named after the buffer with ~FITTER_INSERTED appended, and it is fed
    // from the lc pin.
    EXPECT_EQ(std::string(inserted->get_string_hpath()), "lc~input~FITTER_INSERTED");
    EXPECT_EQ(DIVIDERS::source_of(inserted->get_input_term_by_type(DB_IPORT_REFCLKIN)), lc_pin);
    EXPECT_TRUE(t.atoms.f->compile.capture().has_debug_line_containing(
        "CLOCKS: Created REFCLK_DIVIDER atom lc~input~FITTER_INSERTED (id " + std::to_string(inserted->get_id()) + ")"));
}

TEST(FtkModuleClocksRefclkDividers, EveryDividerInUseIsCompleted) {
    DIVIDERS t;
    // No destination needs it, yet the divider in use is completed: without a pad behind
    // its buffer it cannot be, and the pass fails.
    CDB_ATOM_NODE* padless = t.pin("padless", false);
    CDB_ATOM_NODE* divider = t.divider("divider", padless, 1);
    // A second divider, not in use, on another padless pin.
    CDB_ATOM_NODE* idle = t.divider("idle", t.pin("idle_pin", false), 0);
    FTK_MODULE_CLOCKS* m = t.create();
    // The pass fails on the padless divider in use, and that divider's input stays on its buffer.
    EXPECT_FALSE(m->insert_missing_hssi_refclk_dividers());
    EXPECT_EQ(DIVIDERS::source_of(divider->get_input_term_by_type(DB_IPORT_REFCLKIN)), padless);
    // A divider not in use is left alone.
    EXPECT_EQ(DIVIDERS::in_use(idle), 0);
}

TEST(FtkModuleClocksRefclkDividers, TheLcPllPldClockSwitchLeavesClockNetworkInputsOnThePin) {
    DIVIDERS t;
    CDB_ATOM_NODE* lc_pll = t.atoms.b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc_pll");
    CDB_ATOM_NODE* regional_pin = t.pin("regional");
    CDB_ATOM_ITERM* regional = t.feed(regional_pin, lc_pll, DB_IPORT_LC_PLL_PLDCLK);
    regional->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL);
    CDB_ATOM_NODE* other_pll = t.atoms.b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "other_pll");
    // A second PLD clock input, with no global type set.
    CDB_ATOM_ITERM* automatic = t.feed(t.pin("automatic"), other_pll, DB_IPORT_LC_PLL_PLDCLK);
    FTK_MODULE_CLOCKS* m = t.create();
    // The switch is read by the pass, so turning it on after create() takes effect.
    t.atoms.f->compile.set_on("ftk_module_clocks_enable_lc_pll_pldclk");
    EXPECT_TRUE(m->insert_missing_hssi_refclk_dividers());
    // With the switch on, the regional input stays on its pin, while the input with no global type
    // still gets a divider.
    EXPECT_EQ(DIVIDERS::source_of(regional), regional_pin);
    EXPECT_TRUE(DIVIDERS::source_of(automatic)->is_hssi_refclk_divider());
}

TEST(FtkModuleClocksAtoms, RecommendedCoreClockTypes) {
    ATOMS a;
    DESIGN_BUILDER& b = a.b;
    CDB_ATOM_NODE* rx = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx");
    // A channel's PLD clock drives a register's clock.
    b.connect(rx, DB_OPORT_RX_PLD_CLK, b.add_atom(CDB_ATOM_BASIC_FF, "rx_reg"), DB_IPORT_CLK);
    CDB_ATOM_NODE* refsel = b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, "refsel");
    CDB_ATOM_NODE* core = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core");
    // One logic cell feeds a refclk select's core clock input, and another only clocks a register.
    b.connect(core, DB_OPORT_COMBOUT, refsel, DB_IPORT_CORECLKIN);
    CDB_ATOM_NODE* other = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "other");
    b.connect(other, DB_OPORT_COMBOUT, b.add_atom(CDB_ATOM_BASIC_FF, "reg"), DB_IPORT_CLK);
    // The hard IP's core clock is recommended automatic; its other outputs are not.
    CDB_ATOM_NODE* hip = b.add_atom(CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP, "hip");
    b.connect(hip, static_cast<DB_OUTPUT_PORT_TYPE>(5132), b.add_atom(CDB_ATOM_BASIC_FF, "hip_reg"), DB_IPORT_CLK);
    b.connect(hip, static_cast<DB_OUTPUT_PORT_TYPE>(5264), b.add_atom(CDB_ATOM_BASIC_FF, "hip_reg2"), DB_IPORT_CLK);
    FTK_MODULE_CLOCKS* m = a.create();
    // The channel clock and the logic cell feeding the refclk select are both recommended AUTO,
    // while a logic cell that only clocks a register gets -1.
    EXPECT_EQ(m->get_oterm_recommended_core_clock_type(rx->get_output_term_by_type(DB_OPORT_RX_PLD_CLK)),
              CDB_CLKBUF_CLOCK_TYPE_AUTO);
    EXPECT_EQ(m->get_oterm_recommended_core_clock_type(core->get_output_term_by_type(DB_OPORT_COMBOUT)),
              CDB_CLKBUF_CLOCK_TYPE_AUTO);
    EXPECT_EQ(m->get_oterm_recommended_core_clock_type(other->get_output_term_by_type(DB_OPORT_COMBOUT)), -1);
    EXPECT_EQ(m->get_oterm_recommended_core_clock_type(
                  hip->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(5132))),
              CDB_CLKBUF_CLOCK_TYPE_AUTO);
    // Of the two hard IP outputs, only the first is recommended AUTO.
    EXPECT_EQ(m->get_oterm_recommended_core_clock_type(
                  hip->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(5264))),
              -1);
    // The query logs no line about the hard IP.
    EXPECT_FALSE(a.f->compile.capture().has_debug_line_containing("PCIe hard IP"));
}
