// The Torvik transceiver module's small stages: participation, the transceiver atom
// list, the default standard of transceiver pads, the two GPIO requirement passes, the
// block-capacity check, the pre-placement checks, the even-row LC PLL advice and the
// clustering patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "host/cdb/cga_interface.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_device.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip.h"
#include "tests/support/ftk_test_hssi_strip_env.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

using STG_STRINGS = std::vector<std::string>;

// Name of the setting that, once on, makes is_required() depend on the netlist: with it on, a
// design with only core logic is not required while one with an 8G transmit PCS is, and build()
// already fills the atom list. Suites named ...Fresh set it because each of them runs in a process
// of its own.
const char STG_AUTODISABLE[] = "ftk_module_hssi_experimental_autodisable";

// A device with one transceiver strip holding a channel PLL and an 8G transmit PCS.
DEV_DEVICE* stg_strip_device() {
    // Only the three element types listed below are given to the device, each with an empty port
    // list, so the strip has a channel, a channel PLL and an 8G transmit PCS and nothing more.
    FTK_TEST_CLOCK_DEVICE d;
    for (DEV_ELEMENT_ENUM element : {DEV_ELEMENT_HSSI_CHANNEL, DEV_ELEMENT_CDR_PLL, DEV_ELEMENT_HSSI_8G_TX_PCS})
        d.ports[element] = {};
    // The channel gets a hierarchy level above the other two, so the PLL and PCS blocks, not the
    // channel, are what the atom-collection tests find as the strip's leaves.
    d.hierarchy_levels[DEV_ELEMENT_HSSI_CHANNEL] = 1;
    d.blocks = {{DEV_ELEMENT_HSSI_CHANNEL, 6, 5, 0},
                {DEV_ELEMENT_CDR_PLL, 6, 5, 1, 0},
                {DEV_ELEMENT_HSSI_8G_TX_PCS, 6, 5, 2, 0}};
    // build() hands the device to the strip fixture's constructor, which takes it in as its own
    // device.
    return d.build();
}

struct STG_STRIP_FIXTURE : FTK_TEST_HSSI_STRIP {
    // Every test built on this fixture sees the three-block device above, whatever design it
    // passes in.
    explicit STG_STRIP_FIXTURE(DESIGN* design) : FTK_TEST_HSSI_STRIP(DEV_FAMILY_TORVIK, design, stg_strip_device()) {}
};

// The Torvik G3 engineering sample, its periphery left for the test to fill.
struct STG_STRIP_FIXTURE_ES : FTK_TEST_HSSI_STRIP {
    // The part is looked up by name in the catalogue and dereferenced at once, so the name must
    // exist there; the device is built from the catalogue entry.
    explicit STG_STRIP_FIXTURE_ES(DESIGN* design)
        : FTK_TEST_HSSI_STRIP(DEV_FAMILY_TORVIK, design,
                              catalogue_build_device(*catalogue_find_part_by_name("TRV44H-ES"))) {}
};

// Turns the module's collected atoms into "hpath:type" strings in the module's own order, so a
// comparison with an expected list checks both membership and order.
STG_STRINGS stg_atom_list(const FTK_MODULE_HSSI* module) {
    STG_STRINGS entries;
    // Each entry of hssi_atoms() pairs an atom with the symbol of its device element type; cname()
    // gives that symbol's text, e.g. "cdr:CDR_PLL".
    for (const auto& [atom, type] : module->hssi_atoms())
        entries.push_back(std::string(atom->get_string_hpath()) + ":" + type.cname());
    return entries;
}

// get_or_create interns the text, so two calls with the same text give symbols that compare equal,
// which stg_count_requirements relies on.
FPP_SYMBOL stg_sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }

// Counts every requirement with the given name, duplicates included, so a pass that adds a
// requirement twice shows up as 2 instead of 1.
int stg_count_requirements(const FPP_CELL* cell, const char* name) {
    const std::vector<FPP_REQUIREMENT>& requirements = cell->requirements();
    return static_cast<int>(std::count_if(requirements.begin(), requirements.end(),
                                          [&](const FPP_REQUIREMENT& r) { return r.name() == stg_sym(name); }));
}

// A user's pins on the I/O fixture device: a plain input, a JTAG and a programming pin,
// a differential pair, a clock pin that only feeds a clock buffer, and one pin for each
// of the five transceiver clusters that own pads (without a standard of their own).
const char* const s_stg_pad_owners[] = {"HSSI_TX_CHANNEL_CLUSTER", "HSSI_RX_CHANNEL_CLUSTER",
                                    "HSSI_TX_ATT_CHANNEL_CLUSTER", "HSSI_RX_ATT_CHANNEL_CLUSTER",
                                    "HSSI_REFCLK_CLUSTER"};

DESIGN* stg_pads_design() {
    DESIGN_BUILDER b("pads", DEV_FAMILY_TORVIK);
    // Four single-ended inputs, all on SSTL_15; the user pin later shows that the standard pass
    // leaves a pin with its own standard untouched.
    for (const char* pin : {"user", "jtag", "prog", "refclk"}) ftk_test_add_input_pin(b, pin, DEV_IO_STANDARD_SSTL_15);
    // The JTAG and programming bits are set on the atoms named after the pins, which the GPIO test
    // expects to keep such pins out of both GPIO requirements.
    b.atom("jtag")->set_bit(CDB_ATOM_BITS_JTAG_PIN);
    b.atom("prog")->set_bit(CDB_ATOM_BITS_PROGRAMMING_PIN);
    // The refclk input buffer's only fanout is a clock buffer, which is what makes the GPIO test
    // expect no GPIO requirement on it.
    b.connect(b.atom("refclk~input"), DB_OPORT_BUFFER_OUT, b.add_atom(CDB_ATOM_BASIC_CLKBUF, "refclk_buf"),
              DB_IPORT_IN_CLK);
    // A differential pin built by hand: two pads feed one input buffer, the positive pad on IN and
    // the negative on INBAR, so the pair forms one cluster that the GPIO test finds under "dp".
    CDB_ATOM_NODE* p = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "dp");
    CDB_ATOM_NODE* n = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "dn");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "d~input");
    b.connect(p, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.connect(n, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_INBAR);
    b.output(ibuf, DB_OPORT_BUFFER_OUT);
    // LVDS is set on both pads of the pair, not on the buffer.
    for (CDB_ATOM_NODE* pad : {p, n}) b.set_enum(pad, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVDS);
    // No standard argument here, so these five pins start without a standard of their own; the
    // default-standard test then expects HCSL on each.
    for (int i = 0; i < 5; ++i) ftk_test_add_input_pin(b, "xcvr" + std::to_string(i));
    return b.take();
}

// The I/O fixture after one refresh, each transceiver pin's cluster put under a cluster
// of the transceiver type that owns it, as the transceiver design model will.
struct STG_PADS {
    // Builds the I/O fixture on the pads design, refreshes it once and stores whether the refresh
    // succeeded; each test checks refreshed before using anything else.
    STG_PADS() : f(DEV_FAMILY_TORVIK, {}, stg_pads_design()) {
        refreshed = f.refresh();
        // Scans the modules registered with the placement environment and keeps the one that casts
        // to the transceiver module; with several matches the last one wins.
        for (FPP_MODULE* candidate : FITCC_ENV::get_env()->get_fpp_env()->modules())
            if (FTK_MODULE_HSSI* hssi = dynamic_cast<FTK_MODULE_HSSI*>(candidate)) module = hssi;
        // Pin i goes under a new owner cell of the i-th transceiver cluster type, so xcvr0 is
        // under a transmitter channel cluster and xcvr4 under a reference-clock cluster.
        for (int i = 0; i < 5; ++i) {
            const std::string pin = "xcvr" + std::to_string(i);
            FPP_CELL* owner = ftk_test_add_cell(f.design(), s_stg_pad_owners[i], pin + "~OWNER");
            // The if skips a pin whose cluster the refresh did not create, leaving that owner cell
            // empty instead of failing.
            if (FPP_CELL* cluster = f.cell(pin + "~CLUSTER")) owner->add_child(cluster);
        }
    }
    // Clusters follow the "<pin>~CLUSTER" naming the refresh uses; returns null if no such cell
    // exists.
    FPP_CELL* cluster(const std::string& pin) const { return f.cell(pin + "~CLUSTER"); }
    // Linear search over atom ids 0 through get_max_atom_id() inclusive, returning the first atom
    // whose name matches exactly, or null if none does.
    CDB_ATOM_NODE* atom(const char* name) const {
        FITCC_DESIGN* design = FITCC_ENV::get_env()->get_design();
        for (int id = 0; id <= design->get_max_atom_id(); ++id)
            if (std::string(name) == design->get_atom_name(id)) return design->get_cdb_atom_node(id);
        return nullptr;
    }

    // Declared first so it is constructed before the other members and before the constructor
    // body, which uses it.
    FTK_TEST_IO_DEVICE_FIXTURE f;
    bool refreshed = false;
    FTK_MODULE_HSSI* module = nullptr;
};

}  // namespace

TEST(FtkModuleHssiStages, AtomListInIdOrderRequiredWithoutAutodisable) {
    DESIGN_BUILDER b("strip", DEV_FAMILY_TORVIK);
    // Core logic and the reference-clock divider surround the two strip leaves, so the test can
    // show that neither is collected.
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core");
    b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
    b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "divider");
    b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "pcs");
    STG_STRIP_FIXTURE t(b.take());
    // build() alone does not collect atoms here; the list stays empty until collect_hssi_atoms()
    // is called.
    FTK_MODULE_HSSI* m = t.build();
    // Without the setting the module takes part whatever the netlist, and collects nothing for it.
    EXPECT_TRUE(m->is_required());
    EXPECT_TRUE(m->hssi_atoms().empty());
    // The divider is no leaf of a strip.
    m->collect_hssi_atoms();
    // Atoms come out in id order, which matches the order in which the builder added them: cdr
    // before pcs.
    EXPECT_EQ(stg_atom_list(m), (STG_STRINGS{"cdr:CDR_PLL", "pcs:HSSI_8G_TX_PCS"}));
    // Built afresh each time.
    m->collect_hssi_atoms();
    // A second collection still gives two entries, so the list is rebuilt each time instead of
    // being appended to.
    EXPECT_EQ(stg_atom_list(m).size(), 2u);
    // Neither call may raise an internal error, even though the netlist holds atoms outside the
    // strip.
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
}

TEST(FtkModuleHssiStages, TheDesignStageCollectsTheAtomsItModels) {
    DESIGN_BUILDER b("strip", DEV_FAMILY_TORVIK);
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core");
    b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
    b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "divider");
    // Unlike the previous test the PCS gets its bonding-consumption enum and a connection to a PMA
    // interface atom, which the full design stage needs in order to model it.
    CDB_ATOM_NODE* pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "pcs");
    b.set_enum(pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    // Raw port numbers are cast to the port enum types; the design stage then collects the PMA
    // interface atom as well.
    b.connect(pcs, static_cast<DB_OUTPUT_PORT_TYPE>(5535), b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "pma"),
              static_cast<DB_INPUT_PORT_TYPE>(4811));
    // The strip environment runs a full refresh, so collection happens inside the design stage
    // with no explicit collect call.
    FTK_TEST_HSSI_STRIP_ENV env(-1, b.take());
    FTK_MODULE_HSSI* m = env.refresh();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(stg_atom_list(m), (STG_STRINGS{"cdr:CDR_PLL", "pcs:HSSI_8G_TX_PCS", "pma:HSSI_TX_PCS_PMA_INTERFACE"}));
    // The first collected atom's id is used as a payload lookup, checking that the design stage
    // made a cell for it.
    EXPECT_NE(env.f.design()->get_cell_by_payload(m->hssi_atoms().front().first->get_id()), nullptr);
}

TEST(FtkModuleHssiStages, AnEmptyDesignHasNoTransceiverAtoms) {
    // A design with no atoms at all; the assertion on max atom id being -1 confirms it before the
    // stages run.
    STG_STRIP_FIXTURE t(DESIGN_BUILDER("empty", DEV_FAMILY_TORVIK).take());
    FTK_MODULE_HSSI* m = t.build();
    ASSERT_EQ(t.compile.env()->get_design()->get_max_atom_id(), -1);
    m->collect_hssi_atoms();
    EXPECT_TRUE(m->hssi_atoms().empty());
    EXPECT_TRUE(m->is_required());
    // Both cleanup stages are expected to succeed even when nothing was collected.
    EXPECT_TRUE(m->cleanup_device());
    EXPECT_TRUE(m->cleanup_design());
}

// Fresh process: the setting is read once.
TEST(FtkModuleHssiStagesFresh, AutodisableRequiresATransceiverAtom) {
    {
        // The inner block destroys this fixture before the second one is built, so the two builds
        // do not overlap.
        DESIGN_BUILDER b("none", DEV_FAMILY_TORVIK);
        b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core");
        STG_STRIP_FIXTURE t(b.take());
        // The setting is turned on before build(), so the module sees it the first time it reads
        // it.
        t.compile.set_on(STG_AUTODISABLE);
        EXPECT_FALSE(t.build()->is_required());
    }
    DESIGN_BUILDER b("one", DEV_FAMILY_TORVIK);
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core");
    // One transceiver atom among core logic is enough to make the module required.
    b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "pcs");
    STG_STRIP_FIXTURE t(b.take());
    t.compile.set_on(STG_AUTODISABLE);
    FTK_MODULE_HSSI* m = t.build();
    EXPECT_TRUE(m->is_required());
    // With the setting on, build() has already collected the atom, unlike the first test where the
    // list stays empty until collect_hssi_atoms().
    EXPECT_EQ(stg_atom_list(m), (STG_STRINGS{"pcs:HSSI_8G_TX_PCS"}));
}

TEST(FtkModuleHssiStages, TransceiverPadsDefaultToHcsl) {
    STG_PADS t;
    ASSERT_TRUE(t.refreshed);
    ASSERT_NE(t.module, nullptr);
    // Debug lines from the refresh are dropped first, so the first and last FTK lines checked
    // below come from this pass alone.
    t.f.capture().clear_debug_lines();
    EXPECT_TRUE(t.module->auto_promote_io_std());
    // Each xcvr pin sits under a transceiver owner cell, so the pass gives each one HCSL; the loop
    // reads the standard back from the atom.
    int io_std = -1;
    for (int i = 0; i < 5; ++i) {
        const std::string pin = "xcvr" + std::to_string(i);
        SCOPED_TRACE(pin);
        // get_enum_data returns false if the atom has no value for the enum, so the assertion also
        // checks that the pass set one.
        ASSERT_TRUE(cga_current_interface()->get_enum_data(t.atom(pin.c_str()), CGA_ENUM_IO_STANDARD, &io_std));
        EXPECT_EQ(io_std, DEV_IO_STANDARD_HCSL);
    }
    // Pins of no transceiver cluster keep their standard.
    ASSERT_TRUE(cga_current_interface()->get_enum_data(t.atom("user"), CGA_ENUM_IO_STANDARD, &io_std));
    EXPECT_EQ(io_std, DEV_IO_STANDARD_SSTL_15);
    // The standard-change utility is torn down through a static call before the log is read, so no
    // instance of it outlives the test.
    FTK_CHANGE_IO_STD_UTIL::destroy_util();
    // The pass's own start line is the first FTK debug line and its DONE line the last, checking
    // it ran to completion with nothing logged after.
    const STG_STRINGS lines = t.f.capture().debug_texts("FTK");
    EXPECT_EQ(lines.front(), "FTK_MODULE_HSSI :: auto_promote_io_std");
    EXPECT_EQ(lines.back(), "FTK_MODULE_HSSI :: auto_promote_io_std .. DONE");
}

TEST(FtkModuleHssiStages, GpioRequirementPassesKeepTransceiverAndGeneralPadsApart) {
    STG_PADS t;
    ASSERT_TRUE(t.refreshed);
    ASSERT_NE(t.module, nullptr);
    // The refresh's design stage marked the transceiver pins before they had owners.
    for (int i = 0; i < 5; ++i) {
        FPP_CELL* cluster = t.cluster("xcvr" + std::to_string(i));
        EXPECT_EQ(stg_count_requirements(cluster, "GPIO_HSSI"), 1);
        // Each mark is removed here, so the counts checked below show only what the two passes add
        // or take away.
        cluster->remove_requirement(stg_sym("GPIO_HSSI"), FPP_NULL);
    }
    // Adding comes first and removal second; the expected zeros for the xcvr pins rely on the
    // removal pass running after the adding pass.
    EXPECT_TRUE(t.module->add_gpio_requirement_to_non_hssi_pads());
    EXPECT_TRUE(t.module->remove_gpio_requirement_from_hssi_pads());
    // Each row gives a pin and the expected counts of GPIO and GPIO_HSSI requirements on its
    // cluster after both passes.
    const struct {
        const char* pin;
        int gpio;
        int gpio_hssi;
    } cases[] = {
        {"user", 1, 1},
        // Two pads, one requirement.
        {"dp", 1, 1},
        // A JTAG or programming pin outside the transceivers is legal and keeps out of both.
        {"jtag", 0, 0},
        {"prog", 0, 0},
        // Placeable on a strip's reference-clock location.
        {"refclk", 0, 0},
        {"xcvr0", 0, 0},
        {"xcvr4", 0, 0},
    };
    // The cluster is looked up by pin name, so "dp" finds the differential pair's single cluster.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin);
        const FPP_CELL* cluster = t.cluster(c.pin);
        ASSERT_NE(cluster, nullptr);
        EXPECT_EQ(stg_count_requirements(cluster, "GPIO"), c.gpio);
        EXPECT_EQ(stg_count_requirements(cluster, "GPIO_HSSI"), c.gpio_hssi);
    }
    // The JTAG pin keeps its JTAG_PAD role while gaining neither GPIO requirement.
    EXPECT_EQ(stg_count_requirements(t.cluster("jtag"), "JTAG_PAD"), 1);
    // Running again adds nothing.
    EXPECT_TRUE(t.module->add_gpio_requirement_to_non_hssi_pads());
    EXPECT_EQ(stg_count_requirements(t.cluster("user"), "GPIO_HSSI"), 1);

    // Only a hand-made transceiver-pad cluster carries GPIO beside a JTAG or programming role.
    for (const char* role : {"JTAG_PAD", "PROGRAMMING_PAD"}) {
        SCOPED_TRACE(role);
        // A cluster made by hand under a transmitter channel owner, carrying GPIO next to the JTAG
        // or programming role, which the removal pass treats as an internal error.
        FPP_CELL* owner = ftk_test_add_cell(t.f.design(), "HSSI_TX_CHANNEL_CLUSTER", std::string(role) + "~OWNER");
        FPP_CELL* cluster = ftk_test_add_cell(t.f.design(), "IO_CLUSTER", std::string(role) + "~CLUSTER", owner);
        for (const char* requirement : {"GPIO", role})
            cluster->add_requirement(FPP_REQUIREMENT(stg_sym(requirement), FPP_NULL, 1, 0));
        // The expected text differs between the two roles, including its spacing, so each role is
        // checked against its own assertion text.
        FTK_EXPECT_INTERNAL_ERROR(t.module->remove_gpio_requirement_from_hssi_pads(),
                                  role == std::string("JTAG_PAD") ? "!cell->has_requirement(JTAG_PAD )"
                                                                  : "!cell->has_requirement(PROGRAMMING_PAD)");
        // GPIO is removed again, so in the next round only the new programming-pad cluster carries
        // both requirements and the JTAG cluster no longer trips the check.
        cluster->remove_requirement(stg_sym("GPIO"), FPP_NULL);
    }
}

TEST(FtkModuleHssiStages, BlockCapacityByCellsAndLocationsOfTheType) {
    STG_PADS t;
    ASSERT_TRUE(t.refreshed);
    ASSERT_NE(t.module, nullptr);
    // The messenger holds messages until post(); nothing appears in the capture before that.
    FITCC_MSGR msgr(FITCC_ENV::get_env());
    const FPP_SYMBOL tx = stg_sym("HSSI_TX_CHANNEL_CLUSTER");
    const FPP_SYMBOL refclk = stg_sym("HSSI_REFCLK_CLUSTER");
    // No cell of a type passes, even with no location of it.
    const FPP_SYMBOL hip = t.module->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP);
    EXPECT_TRUE(t.module->check_block_capacity(hip, msgr));
    // The fixture has one transmitter channel cluster (xcvr0's); two locations of it.
    for (int i = 0; i < 2; ++i) FPP_LOCATION::create(t.f.device())->set_types({tx});
    EXPECT_TRUE(t.module->check_block_capacity(tx, msgr));
    ftk_test_add_cell(t.f.design(), "HSSI_TX_CHANNEL_CLUSTER", "tx2");
    // Two cells in two locations still pass: the check fails only when cells outnumber locations.
    EXPECT_TRUE(t.module->check_block_capacity(tx, msgr));
    EXPECT_EQ(msgr.get_msg_count(), 0u);
    // A third cell makes 3 against 2, the first failure.
    ftk_test_add_cell(t.f.design(), "HSSI_TX_CHANNEL_CLUSTER", "tx3");
    // Cleared just before the failing call, so the debug line checked at the end can only come
    // from it.
    t.f.capture().clear_debug_lines();
    EXPECT_FALSE(t.module->check_block_capacity(tx, msgr));
    // The reference-clock cluster (xcvr4's) has no location at all.
    EXPECT_FALSE(t.module->check_block_capacity(refclk, msgr));
    // Five receivers (xcvr1's cluster among them) for four receiver locations.
    const FPP_SYMBOL rx = stg_sym("HSSI_RX_CHANNEL_CLUSTER");
    // Four receiver locations are added; the loop below tops the cells up from the existing count
    // to 5, so with xcvr1's one cluster it adds rx1 to rx4.
    for (int i = 0; i < 4; ++i) FPP_LOCATION::create(t.f.device())->set_types({rx});
    for (int i = static_cast<int>(t.f.design()->get_cells(rx).size()); i < 5; ++i)
        ftk_test_add_cell(t.f.design(), "HSSI_RX_CHANNEL_CLUSTER", "rx" + std::to_string(i));
    EXPECT_FALSE(t.module->check_block_capacity(rx, msgr));
    // Three failures so far and still no record: the messenger has posted nothing yet.
    EXPECT_TRUE(t.f.capture().records().empty());
    msgr.post();
    const std::vector<MSG_RECORD> errors = t.f.capture().records_with_number(178000);
    // post() turns the three failures into three messages of number 178000, in call order:
    // transmitter, reference clock, receiver.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].text,
              "Design requires 3 Transmitter channel -- too many to fit in the 2 locations available in the "
              "selected device");
    // The message names no atoms, since the cells counted are cluster cells.
    EXPECT_TRUE(errors[0].atom_ids.empty());
    // The reference-clock cluster has no text of its own and goes by its symbol.
    EXPECT_EQ(errors[1].text,
              "Design requires 1 HSSI_REFCLK_CLUSTER -- too many to fit in the 0 locations available in the selected "
              "device");
    EXPECT_EQ(errors[2].text,
              "Design requires 5 Receiver channel -- too many to fit in the 4 locations available in the selected "
              "device");
    // The debug log carries its own wording of the transmitter failure, separate from the posted
    // message.
    EXPECT_TRUE(t.f.capture().has_debug_line_containing(
        "Design requires 3 Transmitter channel but the device only has 2 locations"));
}

TEST(FtkModuleHssiStages, ClusteringPatternsExpandRotations) {
    STG_STRIP_FIXTURE t(DESIGN_BUILDER("empty", DEV_FAMILY_TORVIK).take());
    // An empty design is enough: add_to_cluster_info only builds pattern rows and does not read
    // the netlist.
    FTK_MODULE_HSSI* m = t.build();
    // The tests pass raw port numbers, so these lambdas cast them to the port enum types.
    const auto ip = [](int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); };
    const auto op = [](int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); };
    // Prints each pattern as source.port[index]->dest.port[index], with " link" or " single"
    // appended when those flags are set; indexes are printed as raw numbers here.
    const auto patterns = [](const FTK_CLUSTER_INFO& info) {
        STG_STRINGS texts;
        for (const FTK_CLUSTERING_CONNECTION& c : info.connections)
            texts.push_back(std::string(c.m_src_type.cname()) + "." + std::to_string(c.m_src_port) + "[" +
                            std::to_string(c.m_src_port_index) + "]->" + c.m_dest_type.cname() + "." +
                            std::to_string(c.m_dest_port) + "[" + std::to_string(c.m_dest_port_index) + "]" +
                            (c.m_create_link ? " link" : "") + (c.m_single_cell_cluster ? " single" : ""));
        return texts;
    };

    // A rotated reference-clock select input stands for both inputs, 3294 first; another
    // index of the same port is no rotated input.
    const FTK_HSSI_ELEMENT_INPUT_PORT_INFO dests[] = {
        {DEV_ELEMENT_PLL_REFCLK_SELECT, ip(4984), 0},
        {DEV_ELEMENT_CDR_PLL, ip(3163), 0},
        {DEV_ELEMENT_PLL_REFCLK_SELECT, ip(3294), 1},
    };
    // An info with no cluster type; only its connection list is read below.
    FTK_CLUSTER_INFO by_input{FPP_NULL, {}};
    // A single source given by symbol and port, with link set, so every row gets " link". The
    // three destinations give four rows: the rotated 4984 input expands to 3294 then 4984,
    // CDR_PLL.3163 gives one row, and 3294 at index 1 gives one row of its own.
    m->add_to_cluster_info(&by_input, stg_sym("CLKENA"), op(21), dests, true);
    // Every index prints as 65535, whatever index the destination entry carried (0 or 1).
    EXPECT_EQ(patterns(by_input), (STG_STRINGS{"CLKENA.21[65535]->PLL_REFCLK_SELECT.3294[65535] link",
                                           "CLKENA.21[65535]->PLL_REFCLK_SELECT.4984[65535] link",
                                           "CLKENA.21[65535]->CDR_PLL.3163[65535] link",
                                           "CLKENA.21[65535]->PLL_REFCLK_SELECT.3294[65535] link"}));

    // A source of the transmit rotation group stands for its three members.
    const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO sources[] = {
        {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, op(6965), 0},
        {DEV_ELEMENT_HSSI_PMA_TX_SER, op(5813), 0},
    };
    FTK_CLUSTER_INFO by_output{FPP_NULL, {}};
    // The subspan keeps only the CDR PLL destination, and link is off. The transmit PLD interface
    // source expands to its three group members (5863, 5877, 6965), while the serializer's 5813
    // gives one row, so two sources give four rows.
    m->add_to_cluster_info(&by_output, sources, std::span(dests).subspan(1, 1), false);
    EXPECT_EQ(patterns(by_output), (STG_STRINGS{"HSSI_TX_PCS_PMA_INTERFACE.5863[65535]->CDR_PLL.3163[65535]",
                                            "HSSI_TX_PLD_PCS_INTERFACE.5877[65535]->CDR_PLL.3163[65535]",
                                            "HSSI_TX_PLD_PCS_INTERFACE.6965[65535]->CDR_PLL.3163[65535]",
                                            "HSSI_PMA_TX_SER.5813[65535]->CDR_PLL.3163[65535]"}));
    // An empty source list adds nothing, even with all three destinations given: the count stays
    // at 4.
    m->add_to_cluster_info(&by_output, std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO>(), dests, false);
    EXPECT_EQ(by_output.connections.size(), 4u);
    // A null info is an internal error naming the failed condition.
    FTK_EXPECT_INTERNAL_ERROR(m->add_to_cluster_info(nullptr, stg_sym("CLKENA"), op(21), dests, false),
                              "cluster_info != NULL");
}

namespace {

std::string stg_pattern_text(const FTK_CLUSTERING_CONNECTION& c) {
    // An index of 0xFFFF, i.e. 65535, prints as "*", so rows with that index read apart from rows
    // pinned to index 0.
    const auto index = [](unsigned short i) { return i == 0xFFFF ? std::string("*") : std::to_string(i); };
    return std::string(c.m_src_type.cname()) + "." + std::to_string(c.m_src_port) + "[" + index(c.m_src_port_index) +
           "]->" + c.m_dest_type.cname() + "." + std::to_string(c.m_dest_port) + "[" + index(c.m_dest_port_index) +
           "]" + (c.m_create_link ? " link" : "") + (c.m_single_cell_cluster ? " single" : "");
}

// Returns up to count patterns starting at first, stopping at the end of the list, so a rule
// shorter than expected yields a shorter vector instead of reading past its end.
STG_STRINGS stg_rule_patterns(const FTK_CLUSTER_INFO& info, size_t first, size_t count) {
    STG_STRINGS texts;
    for (size_t i = first; i < first + count && i < info.connections.size(); ++i)
        texts.push_back(stg_pattern_text(info.connections[i]));
    return texts;
}

}  // namespace

TEST(FtkModuleHssiStages, ClusteringTableFollowsTheClockBufferSettings) {
    struct CASE {
        const char* hssi_to_clkbuf;
        const char* all_clkbuf_to_hssi;
        size_t rules;
        size_t patterns;
        size_t clkbuf_to_hssi_patterns;
    };
    // Turning hssi_to_clkbuf on adds one rule of 10 patterns (17 to 18 rules, 170 to 180
    // patterns); turning all_clkbuf_to_hssi off cuts the clock-buffer rule from 9 to 4 patterns,
    // so 170 drops to 165, and with both changes 180 drops to 175.
    const CASE cases[] = {
        {nullptr, nullptr, 17, 170, 9},
        {"on", nullptr, 18, 180, 9},
        {nullptr, "off", 17, 165, 4},
        {"on", "off", 18, 175, 4},
    };
    for (const CASE& c : cases) {
        // The trace label names which settings the case changed, e.g. "to_clkbuf no_all" when both
        // are set.
        SCOPED_TRACE(std::string(c.hssi_to_clkbuf ? "to_clkbuf " : "") + (c.all_clkbuf_to_hssi ? "no_all" : ""));
        // A fresh fixture for each case, since the settings are applied before build().
        STG_STRIP_FIXTURE t(DESIGN_BUILDER("empty", DEV_FAMILY_TORVIK).take());
        if (c.hssi_to_clkbuf) t.compile.set_setting("ftk_module_hssi_enable_hssi_to_clkbuf", c.hssi_to_clkbuf);
        if (c.all_clkbuf_to_hssi)
            t.compile.set_setting("ftk_module_hssi_enable_all_clkbuf_to_hssi", c.all_clkbuf_to_hssi);
        FTK_MODULE_HSSI* m = t.build();
        std::vector<FTK_CLUSTER_INFO> infos;
        // The vector is filled with one info per rule; the call must return true.
        EXPECT_TRUE(m->initialize_cell_clusterer(&infos));
        ASSERT_EQ(infos.size(), c.rules);
        size_t patterns = 0;
        for (const FTK_CLUSTER_INFO& info : infos) patterns += info.connections.size();
        EXPECT_EQ(patterns, c.patterns);

        // Only the channel rules cluster, and they never link.
        STG_STRINGS cluster_types;
        for (const FTK_CLUSTER_INFO& info : infos) {
            // Rules without a cluster type show as "-" in the list compared below.
            cluster_types.push_back(info.cluster_type == FPP_NULL ? "-" : info.cluster_type.cname());
            for (const FTK_CLUSTERING_CONNECTION& conn : info.connections) {
                // A pattern is a link exactly when its rule has no cluster type, and no pattern is
                // a single-cell cluster.
                EXPECT_EQ(conn.m_create_link, info.cluster_type == FPP_NULL) << stg_pattern_text(conn);
                EXPECT_FALSE(conn.m_single_cell_cluster);
            }
        }
        STG_STRINGS expected_types = {"CDR_PLL_MUX_CLUSTER", "HSSI_RX_CHANNEL_CLUSTER", "HSSI_TX_CHANNEL_CLUSTER",
                                      "HSSI_RX_ATT_CHANNEL_CLUSTER", "HSSI_TX_ATT_CHANNEL_CLUSTER"};
        // resize pads the five cluster rules with "-" up to the rule count, so the comparison also
        // checks that every later rule is a link rule.
        expected_types.resize(c.rules, "-");
        EXPECT_EQ(cluster_types, expected_types);

        // The clock-buffer rule sits between the divider-to-mux rule and the counter rule.
        const size_t counter_rule = c.rules == 18 ? 10 : 9;
        EXPECT_EQ(stg_rule_patterns(infos[counter_rule], 0, 1),
                  STG_STRINGS{"PLL_OUTPUT_COUNTER.4423[*]->HSSI_PMA_CDR_REFCLK_SELECT_MUX.4698[*] link"});
        if (c.rules == 18) {
            // The extra rule's 10 patterns all end at CLKENA port 68; its last two come from the
            // attenuator serializer and deserializer.
            ASSERT_EQ(infos[9].connections.size(), 10u);
            for (const FTK_CLUSTERING_CONNECTION& conn : infos[9].connections)
                EXPECT_EQ(std::string(conn.m_dest_type.cname()) + "." + std::to_string(conn.m_dest_port), "CLKENA.68");
            EXPECT_EQ(stg_rule_patterns(infos[9], 8, 2),
                      (STG_STRINGS{"HSSI_PMA_TX_ATT_SER.6878[*]->CLKENA.68[*] link",
                                   "HSSI_PMA_RX_ATT_DESER.5793[*]->CLKENA.68[*] link"}));
        }
        // The clock-buffer-to-transceiver rule sits four after the counter rule, i.e. at 13 or 14.
        const FTK_CLUSTER_INFO& clkbuf_rule = infos[counter_rule + 4];
        EXPECT_EQ(clkbuf_rule.connections.size(), c.clkbuf_to_hssi_patterns);
        // With 4 patterns only index 3 exists, so the slice gives one entry; with 9 it gives the
        // entries at 3 and 4, the second one ending at HSSI_PMA_AUX.
        EXPECT_EQ(stg_rule_patterns(clkbuf_rule, 3, 2),
                  (c.clkbuf_to_hssi_patterns == 4
                       ? STG_STRINGS{"CLKENA.21[*]->HSSI_RX_PLD_PCS_INTERFACE.6025[*] link"}
                       : STG_STRINGS{"CLKENA.21[*]->HSSI_RX_PLD_PCS_INTERFACE.6025[*] link",
                                     "CLKENA.21[*]->HSSI_PMA_AUX.4692[*] link"}));
    }
}

TEST(FtkModuleHssiStages, ClusteringTableRowsExpandPortsAndRotations) {
    STG_STRIP_FIXTURE t(DESIGN_BUILDER("empty", DEV_FAMILY_TORVIK).take());
    FTK_MODULE_HSSI* m = t.build();
    std::vector<FTK_CLUSTER_INFO> infos;
    // Default settings, so the table has 17 rules.
    m->initialize_cell_clusterer(&infos);
    ASSERT_EQ(infos.size(), 17u);

    struct CASE {
        size_t rule;
        size_t first;
        STG_STRINGS patterns;
    };
    // Each row names a rule index, the index of its first pattern to check, and the expected run
    // of patterns from there.
    const CASE cases[] = {
        {0, 0, {"HSSI_PMA_CDR_REFCLK_SELECT_MUX.4509[*]->CDR_PLL.3150[*]"}},
        {1, 0, {"IO_INPUT_BUFFER.113[*]->HSSI_PMA_RX_BUF.4459[*]", "HSSI_PMA_RX_BUF.5535[*]->CDR_PLL.2891[*]"}},
        {2, 0, {"HSSI_PMA_TX_BUF.5535[*]->IO_OUTPUT_BUFFER.8[*]"}},
        {2, 8, {"HSSI_PMA_TX_CGB.4190[*]->HSSI_PMA_TX_SER.3071[*]",
                "HSSI_GEN3_TX_PCS.5535[*]->HSSI_TX_PCS_PMA_INTERFACE.6031[*]"}},
        {4, 1, {"HSSI_PMA_TX_ATT.6887[*]->IO_OUTPUT_BUFFER.8[*]"}},
        // Loopback links join the first bits only.
        {5, 2, {"HSSI_PMA_TX_SER.5814[*]->HSSI_PMA_RX_BUF.4751[*] link",
                "HSSI_10G_TX_PCS.6535[0]->HSSI_10G_RX_PCS.5626[0] link"}},
        {5, 7, {"HSSI_GEN3_RX_PCS.6800[0]->HSSI_GEN3_TX_PCS.5626[0] link"}},
        {7, 11, {"HSSI_REFCLK_DIVIDER.5816[*]->HSSI_PMA_CDR_REFCLK_SELECT_MUX.4696[*] link",
                 "HSSI_REFCLK_DIVIDER.5816[*]->HSSI_PMA_CDR_REFCLK_SELECT_MUX.4697[*] link"}},
        // A rotated reference-clock select input gives 3294 then 4984; a rotation group's
        // member stands for the whole group.
        {8, 0, {"HSSI_TX_PCS_PMA_INTERFACE.5863[*]->PLL_REFCLK_SELECT.3294[*] link",
                "HSSI_TX_PCS_PMA_INTERFACE.5863[*]->PLL_REFCLK_SELECT.4984[*] link",
                "HSSI_TX_PCS_PMA_INTERFACE.5863[*]->FRACTIONAL_PLL.4060[*] link"}},
        {8, 5, {"HSSI_TX_PLD_PCS_INTERFACE.5877[*]->PLL_REFCLK_SELECT.3294[*] link"}},
        // A source outside the rotation groups gives one row per destination.
        {8, 30, {"HSSI_PMA_TX_SER.5813[*]->PLL_REFCLK_SELECT.3294[*] link",
                 "HSSI_PMA_TX_SER.5813[*]->PLL_REFCLK_SELECT.4984[*] link",
                 "HSSI_PMA_TX_SER.5813[*]->FRACTIONAL_PLL.4060[*] link",
                 "HSSI_PMA_TX_SER.5813[*]->CDR_PLL.3163[*] link", "HSSI_PMA_TX_SER.5813[*]->LC_PLL.3560[*] link",
                 "HSSI_PMA_RX_DESER.5793[*]->PLL_REFCLK_SELECT.3294[*] link"}},
        {8, 44, {"HSSI_PMA_TX_CGB.6888[*]->LC_PLL.3560[*] link"}},
        {10, 4, {"CDR_PLL.5106[*]->HSSI_PMA_TX_CGB.5978[*] link"}},
        {11, 0, {"HSSI_PMA_TX_CGB.5800[*]->HSSI_PMA_TX_CGB.4774[*] link",
                 "HSSI_PMA_TX_CGB.5800[*]->HSSI_PMA_TX_CGB.4773[*] link",
                 "HSSI_PMA_TX_CGB.5800[*]->HSSI_PMA_TX_CGB.4775[*] link",
                 "HSSI_PMA_TX_CGB.5800[*]->HSSI_PMA_TX_CGB.4776[*] link"}},
        {12, 7, {"HSSI_RX_PLD_PCS_INTERFACE.5827[0]->HSSI_GEN3_PCIE_HIP.4148[0] link",
                 "HSSI_GEN3_PCIE_HIP.5264[0]->HSSI_TX_PLD_PCS_INTERFACE.4851[0] link"}},
        {12, 15, {"HSSI_GEN3_PCIE_HIP.5271[0]->HSSI_TX_PLD_PCS_INTERFACE.4851[0] link"}},
        {14, 5, {"PLL_OUTPUT_COUNTER.4423[*]->LC_PLL.6065[*] link", "LC_PLL.6981[*]->HSSI_PMA_TX_CGB.4769[*] link"}},
        {14, 11, {"LC_PLL.6982[*]->HSSI_PMA_TX_ATT_SER.5959[*] link"}},
        {15, 4, {"HSSI_PMA_AUX.5759[*]->HSSI_REFCLK_DIVIDER.4752[*] link"}},
        {16, 7, {"HSSI_SNMM_INTERFACE.4616[*]->HSSI_PMA_RX_ATT_DESER.3355[*] link"}},
    };
    for (const CASE& c : cases) {
        // The trace names the rule and start index, so a failure points at the row that differs.
        SCOPED_TRACE("list entry " + std::to_string(c.rule) + " pattern " + std::to_string(c.first));
        EXPECT_EQ(stg_rule_patterns(infos[c.rule], c.first, c.patterns.size()), c.patterns);
    }
    // The last rule has exactly 8 patterns, so the table ends where expected.
    EXPECT_EQ(infos[16].connections.size(), 8u);
    // A null output vector is an internal error naming the failed condition.
    FTK_EXPECT_INTERNAL_ERROR(m->initialize_cell_clusterer(nullptr), "cluster_infos != NULL");
}

TEST(FtkHssiCpBondingUtil, AColumnNamesEachChannelLocationOnce) {
    FTK_TEST_CAPTURE capture;
    // Three distinct channel locations; the util counts one channel for each.
    const std::vector<int, MEM_STL_ALLOCATOR<int>> column = {7, 3, 9};
    FTK_HSSI_CP_BONDING_UTIL util(column);
    EXPECT_EQ(util.get_num_channels(), 3);
    // Clearing location usage keeps the channel count.
    util.clear_location_usage();
    EXPECT_EQ(util.get_num_channels(), 3);
    // Location 7 appears twice, which construction rejects with an internal error.
    const std::vector<int, MEM_STL_ALLOCATOR<int>> repeated = {7, 3, 7};
    FTK_EXPECT_INTERNAL_ERROR(FTK_HSSI_CP_BONDING_UTIL{repeated},
                              "Duplicate location entries found during FTK_HSSI_CP_BONDING_UTIL initialization");
}

namespace {

// Casts a raw port number to the input port enum, as the connections below need.
DB_INPUT_PORT_TYPE stg_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }

// A CDR PLL behind its reference-clock mux, the mux fed by a core signal on two inputs
// and by a counter's DIVCLK on a third; an LC PLL fed by a counter's DIVCLK and,
// with `bad_lc_source`, by another output of that counter too.
DESIGN* stg_refclk_design(bool bad_lc_source) {
    DESIGN_BUILDER b("refclk_sources", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* core = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "core");
    CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "counter");
    CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "mux");
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
    CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
    // Core logic feeds two of the mux's inputs and the counter's DIVCLK a third; the checks then
    // report core twice and the DIVCLK not at all.
    b.connect(core, DB_OPORT_COMBOUT, mux, stg_ip(4698));
    b.connect(core, DB_OPORT_COMBOUT, mux, stg_ip(4699));
    b.connect(counter, DB_OPORT_DIVCLK, mux, stg_ip(4701));
    // The mux output feeds the CDR PLL, and the PLL feeds a transmit clock generator, so the mux
    // lies in the CDR PLL's cluster and its messages name the PLL.
    b.connect(mux, DB_OPORT_CLKOUT, pll, stg_ip(3150));
    b.connect(pll, DB_OPORT_CLKCDR, cgb, stg_ip(4769));
    CDB_ATOM_NODE* lc = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc");
    // DIVCLK into the LC PLL raises no message by itself.
    b.connect(counter, DB_OPORT_DIVCLK, lc, stg_ip(6068));
    // A second counter output into the LC PLL, reported as source "counter~CNTOUT0" when the check
    // runs.
    if (bad_lc_source) b.connect(counter, DB_OPORT_FPLL0_CNTOUT, lc, stg_ip(6064));
    return b.take();
}

}  // namespace

TEST(FtkModuleHssiStages, PrePlacementChecksNameIllegalReferenceClockSources) {
    struct CASE {
        bool bad_lc_source;
        bool pldclk;
        // Set when the test adds receiver clusters until they outnumber the device's receiver
        // locations by one.
        bool rx_shortage;  // one receiver cluster more than the device has
        bool expected;
        STG_STRINGS sources;
    };
    // Rows: without the extra LC source two messages name core; with it a third names the counter
    // output; the pldclk row only asks the source check directly; the shortage row fails on
    // capacity and posts no source message.
    const CASE cases[] = {
        {false, false, false, false, {"core", "core"}},
        {true, false, false, false, {"core", "core", "counter~CNTOUT0"}},
        {true, true, false, true, {}},
        // A capacity failure stops the stage before the sources are looked at.
        {true, false, true, false, {}},
    };
    for (const CASE& c : cases) {
        // The three flags print as digits, e.g. "101" for the shortage row.
        SCOPED_TRACE(std::to_string(c.bad_lc_source) + std::to_string(c.pldclk) + std::to_string(c.rx_shortage));
        FTK_TEST_HSSI_STRIP_ENV env(-1, stg_refclk_design(c.bad_lc_source));
        FTK_MODULE_HSSI* m = env.refresh();
        ASSERT_NE(m, nullptr);
        const FPP_SYMBOL rx = stg_sym("HSSI_RX_CHANNEL_CLUSTER");
        // The number of receiver locations comes from the device, so the shortage row does not
        // depend on how many the strip has.
        const int rx_locations = static_cast<int>(env.f.device()->locations(rx).size());
        if (c.rx_shortage) {
            // Starts from the receiver clusters already in the design and adds up to rx_locations
            // inclusive, so there are rx_locations + 1 in all; each gets an IO_PAD child so the
            // clustering check does not report it as having no IOs.
            for (int i = static_cast<int>(env.f.design()->get_cells(rx).size()); i <= rx_locations; ++i) {
                FPP_CELL* cell = ftk_test_add_cell(env.f.design(), "HSSI_RX_CHANNEL_CLUSTER", "rx" + std::to_string(i));
                ftk_test_add_cell(env.f.design(), "IO_PAD", "rx_pad" + std::to_string(i), cell);
            }
        }
        if (c.pldclk) {
            // The setting is read once per process: ask the check with its messages off.
            EXPECT_FALSE(m->check_cdr_lc_pll_pld_clk_input(nullptr, DEV_ELEMENT_LC_PLL,
                                                           FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY,
                                                           FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_COUNT));
            EXPECT_TRUE(env.f.compile().capture().records_with_number(178008).empty());
            // The pldclk row stops here and never runs the stage.
            continue;
        }
        // Cleared so the DONE line checked at the end comes from this call.
        env.f.compile().capture().clear_debug_lines();
        // The stage result must match the row; false in every row that runs it.
        EXPECT_EQ(m->pre_placement_legality_checks(), c.expected);
        EXPECT_TRUE(env.f.compile().capture().internal_errors().empty());
        const std::vector<MSG_RECORD> errors = env.f.compile().capture().records_with_number(178008);
        STG_STRINGS sources;
        for (const MSG_RECORD& e : errors) {
            // Cuts out the word after "source ", up to the next space: "Illegal connection from
            // source core to ..." gives "core".
            sources.push_back(e.text.substr(e.text.find("source ") + 7, e.text.find(' ', e.text.find("source ") + 7) -
                                                                            e.text.find("source ") - 7));
            // Each message names two atoms: the source first, then the PLL whose input it drives.
            ASSERT_EQ(e.atom_ids.size(), 2u);
            // The mux's messages name the CDR PLL of its cluster, never the mux.
            EXPECT_EQ(e.text.find("mux"), std::string::npos) << e.text;
            // The second atom being the LC PLL decides which PLL name the text must contain.
            const bool from_lc = e.atom_ids[1] == ftk_test_env_atom(FITCC_ENV::get_env(), "lc")->get_id();
            EXPECT_NE(e.text.find(from_lc ? "lc" : "cdr"), std::string::npos) << e.text;
        }
        EXPECT_EQ(sources, c.sources);
        if (c.sources.size() > 0) {
            // The first message always concerns core and the CDR PLL, whose name appears in place
            // of the mux's.
            EXPECT_EQ(errors[0].text,
                      "Illegal connection from source core to the reference clock input of channel PLL cdr - source is "
                      "not a HSSI reference clock pin or a ff-PLL counter clock output");
            EXPECT_EQ(errors[0].atom_ids[0], ftk_test_env_atom(FITCC_ENV::get_env(), "core")->get_id());
        }
        const std::vector<MSG_RECORD> shortages = env.f.compile().capture().records_with_number(178000);
        // Exactly one capacity message in the shortage row, none otherwise.
        ASSERT_EQ(shortages.size(), c.rx_shortage ? 1u : 0u);
        if (c.rx_shortage) {
            // With N receiver locations the message says N + 1 required and N available, e.g. 25
            // and 24.
            EXPECT_EQ(shortages[0].text, "Design requires " + std::to_string(rx_locations + 1) +
                                             " Receiver channel -- too many to fit in the " +
                                             std::to_string(rx_locations) + " locations available in the selected device");
        }
        EXPECT_TRUE(env.f.compile().capture().has_debug_line_containing("pre_placement_legality_checks .. DONE"));
    }
}

TEST(FtkModuleHssiStagesFresh, PldClockSettingTurnsTheSourceChecksOffForTheProcess) {
    FTK_TEST_HSSI_STRIP_ENV env(-1, stg_refclk_design(true));
    FTK_MODULE_HSSI* m = env.refresh();
    ASSERT_NE(m, nullptr);
    FTK_TEST_CAPTURE& capture = env.f.compile().capture();
    // The first stage call reads the setting; switching it off later changes nothing.
    env.f.compile().set_on("ftk_module_hssi_enable_cdr_lc_pll_pldclk");
    EXPECT_TRUE(m->pre_placement_legality_checks());
    // Switched off again, yet the second run still passes and posts nothing, so the value read
    // first stays in force.
    env.f.compile().set_off("ftk_module_hssi_enable_cdr_lc_pll_pldclk");
    EXPECT_TRUE(m->pre_placement_legality_checks());
    // The design has the extra LC source, which would otherwise give 178008 messages.
    EXPECT_TRUE(capture.records_with_number(178008).empty());
    EXPECT_TRUE(capture.internal_errors().empty());
    // The capacity part of the stage still runs with the source checks off.
    EXPECT_TRUE(capture.has_debug_line_containing("check_block_capacities .. DONE"));
}

TEST(FtkModuleHssiStages, PrePlacementChecksListUnclusteredCellsThenFailOnce) {
    STG_STRIP_FIXTURE t(DESIGN_BUILDER("empty", DEV_FAMILY_TORVIK).take());
    FTK_MODULE_HSSI* m = t.build();
    FTK_TEST_CAPTURE& capture = t.compile.capture();
    // Nothing of the transceivers: the stage passes without a message.
    EXPECT_TRUE(m->pre_placement_legality_checks());
    EXPECT_TRUE(capture.records().empty());
    EXPECT_TRUE(capture.internal_errors().empty());

    // The type name of the 8G transmit PCS, used for the leaf cells added below.
    const std::string pcs_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_TX_PCS).name();
    FPP_CELL* tx = ftk_test_add_cell(t.fpp_design.get(), "HSSI_TX_CHANNEL_CLUSTER", "tx");
    // A transmitter cluster with a pad and a PCS inside it counts as properly clustered.
    ftk_test_add_cell(t.fpp_design.get(), "IO_PAD", "tx_pad", tx);
    ftk_test_add_cell(t.fpp_design.get(), pcs_type.c_str(), "pcs_in_tx", tx);
    // A transmitter's receive half reaches its pads through the transmitter.
    ftk_test_add_cell(t.fpp_design.get(), "HSSI_RX_CHANNEL_CLUSTER", "rx_in_tx", tx);
    // An LC PLL on its own is not reported as unclustered.
    ftk_test_add_cell(t.fpp_design.get(), "LC_PLL", "lc_alone");
    // Everything so far passes the clustering check alone.
    EXPECT_TRUE(m->check_for_unclustered_cells());
    // The skip setting leaves only the unclustered check, and posts nothing.
    t.compile.set_on("ftk_module_hssi_skip_pre_placement_legality_checks");
    capture.clear_debug_lines();
    EXPECT_TRUE(m->pre_placement_legality_checks());
    EXPECT_TRUE(capture.has_debug_line_containing("check_for_unclustered_cells .. DONE"));
    EXPECT_TRUE(capture.has_debug_line_containing("pre_placement_legality_checks .. SKIPPED"));
    EXPECT_FALSE(capture.has_debug_line_containing("check_block_capacities"));
    EXPECT_TRUE(capture.records().empty());

    // A PCS with no parent, a receiver cluster without a pad, and a PCS inside that receiver:
    // three offenders.
    const FPP_CELL* loose = ftk_test_add_cell(t.fpp_design.get(), pcs_type.c_str(), "pcs_loose");
    FPP_CELL* rx = ftk_test_add_cell(t.fpp_design.get(), "HSSI_RX_CHANNEL_CLUSTER", "rx_no_pad");
    const FPP_CELL* child = ftk_test_add_cell(t.fpp_design.get(), pcs_type.c_str(), "pcs_in_rx", rx);
    capture.clear_debug_lines();
    // Every offender is listed before the one report.
    FTK_EXPECT_INTERNAL_ERROR(m->pre_placement_legality_checks(),
                              "Unclustered or incorrectly clustered HSSI cells in design");
    EXPECT_EQ(capture.internal_errors().size(), 1u);
    EXPECT_TRUE(capture.records().empty());
    // The PCS inside the padless receiver is reported by name and id, as is the receiver itself.
    for (const std::string& line :
         {pcs_type + " cell pcs_loose (ID " + std::to_string(loose->id()) + ") is not clustered",
          "HSSI_RX_CHANNEL_CLUSTER cell rx_no_pad (ID " + std::to_string(rx->id()) + ") has no HSSI IOs !!",
          pcs_type + " cell pcs_in_rx (ID " + std::to_string(child->id()) + ")"})
        EXPECT_TRUE(capture.has_debug_line_containing(line)) << line;
    // The transmitter, its nested receiver, the lone LC PLL and the clustered PCS stay out of the
    // log.
    for (const char* quiet : {"rx_in_tx", "lc_alone", "pcs_in_tx"})
        EXPECT_FALSE(capture.has_debug_line_containing(quiet)) << quiet;
}

namespace {

// Rows shared by the LC PLL atoms, the locations and the cells, so each name lc_<x>_<y> matches
// its location.
const int s_stg_lc_rows[] = {2, 5, 9, 12};

// LC PLL atoms lc_<x>_<y> on the engineering sample, with the VCO setting of the row:
// rows 2 and 5 use the 14G VCO, rows 9 and 12 the other one.
DESIGN* stg_lc_pll_design() {
    DESIGN_BUILDER b("lc_rows", DEV_FAMILY_TORVIK);
    for (int x : {0, 40})
        for (int y : s_stg_lc_rows) {
            // Eight atoms: x 0 and 40 crossed with the four rows.
            CDB_ATOM_NODE* lc = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, ("lc_" + std::to_string(x) + "_" +
                                                                         std::to_string(y)).c_str());
            // Rows below 9 (2 and 5) get VCO select 0, rows 9 and 12 get 1.
            b.set_enum(lc, CGA_ENUM_LCVCO_SEL, y < 9 ? 0 : 1);
        }
    return b.take();
}

}  // namespace

TEST(FtkModuleHssiStagesFresh, LcPllsOnEvenRowsWarnOncePerProcess) {
    STG_STRIP_FIXTURE_ES t(stg_lc_pll_design());
    FTK_MODULE_HSSI* m = t.build();
    const FPP_SYMBOL lc_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_LC_PLL);
    std::vector<FPP_LOCATION*> locations;
    for (int x : {0, 40})
        for (int y : s_stg_lc_rows) {
            // One LC PLL location at each (x, y), made on the fixture's device.
            FPP_LOCATION* location = FPP_LOCATION::create(t.fpp_device.get());
            location->set_types({lc_type});
            location->set_coordinates(x, y, 0);
            locations.push_back(location);
        }
    std::vector<FPP_CELL*> cells;
    for (const FPP_LOCATION* location : locations) {
        const std::string name = "lc_" + std::to_string(location->x()) + "_" + std::to_string(location->y());
        FPP_CELL* cell = ftk_test_add_cell(t.fpp_design.get(), lc_type.cname(), name);
        // The cell's payload is the id of the atom of the same name, so the pass can read that
        // atom's VCO setting.
        cell->set_payload(ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str())->get_id());
        cells.push_back(cell);
    }
    FTK_TEST_CAPTURE& capture = t.compile.capture();
    // One LC PLL unplaced: no pass yet.
    for (size_t i = 1; i < cells.size(); ++i) ASSERT_TRUE(cells[i]->place(locations[i]));
    m->warn_for_lc_plls_placed_on_even_locations();
    EXPECT_TRUE(capture.records_with_number(178016).empty());

    // Edges whose rows differ break the device's rule; the pass stays open.
    FPP_LOCATION* odd = FPP_LOCATION::create(t.fpp_device.get());
    odd->set_types({lc_type});
    odd->set_coordinates(40, 7, 0);
    ASSERT_TRUE(cells[0]->place(locations[0]));
    FTK_EXPECT_INTERNAL_ERROR(m->warn_for_lc_plls_placed_on_even_locations(), "loc1_y_vec[i] == loc2_y_vec[i]");
    // The extra location loses its type, so the next pass sees only the eight locations again.
    odd->set_types({});

    // All eight are now placed. Of the rows with VCO select 0, only row 2 warns, once for x 0 and
    // once for x 40; rows 9 and 12, with select 1, never do.
    m->warn_for_lc_plls_placed_on_even_locations();
    STG_STRINGS warnings;
    for (const MSG_RECORD& r : capture.records_with_number(178016)) warnings.push_back(r.text);
    // Row 2 is even and uses the 14G VCO; row 9 is even without it; 5 and 12 are odd.
    const std::string tail = ", which uses 14G VCO, may not function well in ES parts. For more information, refer to "
                             "the Release Notes.";
    EXPECT_EQ(warnings, (STG_STRINGS{"The LC PLL \"lc_0_2\" at the location <0, 2>" + tail,
                                     "The LC PLL \"lc_40_2\" at the location <40, 2>" + tail}));
    // Done for the process: later placements warn nothing.
    m->warn_for_lc_plls_placed_on_even_locations();
    EXPECT_EQ(capture.records_with_number(178016).size(), 2u);
}

TEST(FtkModuleHssiStages, EarlySiliconRoutingCheckAnswersTrueElsewhere) {
    // Neither the production part nor its engineering sample carries the designation.
    for (const char* part : {"TRV44H", "TRV44H-ES"}) {
        SCOPED_TRACE(part);
        // Each part's device is built from the catalogue by name.
        FTK_TEST_HSSI_STRIP t(DEV_FAMILY_TORVIK, DESIGN_BUILDER("empty", DEV_FAMILY_TORVIK).take(),
                              catalogue_build_device(*catalogue_find_part_by_name(part)));
        FTK_MODULE_HSSI* m = t.build();
        // On these parts the check answers true at once: no message is posted and its "PMA 6 and
        // 7" debug line never appears.
        EXPECT_TRUE(m->check_disabled_re_usage_for_G3ES_2208C());
        EXPECT_TRUE(t.compile.capture().records().empty());
        EXPECT_FALSE(t.compile.capture().has_debug_line_containing("PMA 6 and 7"));
    }
}

namespace {

// Compile-time casts from raw port numbers to the port enums used by the connections below.
constexpr DB_INPUT_PORT_TYPE stg_ipt(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE stg_opt(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// A receive channel whose CDR PLL takes its reference clock from a differential
// reference-clock pin's divider.
DESIGN* stg_rx_refclk_design() {
    DESIGN_BUILDER b("rx_refclk", DEV_FAMILY_TORVIK);
    // A differential reference-clock pin: two HCSL pads into one input buffer, which feeds the
    // divider.
    CDB_ATOM_NODE* p = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "refclk");
    CDB_ATOM_NODE* n = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "refclk(n)");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "refclk~input");
    b.connect(p, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.connect(n, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_INBAR);
    for (CDB_ATOM_NODE* pad : {p, n}) b.set_enum(pad, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_HCSL);
    CDB_ATOM_NODE* divider = b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, "refclk_div");
    CDB_ATOM_NODE* rx_buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, "rx_buf");
    CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "cdr_mux");
    CDB_ATOM_NODE* cdr = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
    CDB_ATOM_NODE* deser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER, "rx_deser");
    CDB_ATOM_NODE* rx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE, "rx_pma");
    CDB_ATOM_NODE* rx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_RX_PCS, "rx_pcs");
    CDB_ATOM_NODE* rx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx_pld");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, divider, stg_ipt(3255));
    // The divider's output enters the CDR mux on IN2, and the mux drives the CDR PLL.
    b.connect(divider, DB_OPORT_REFCLKOUT, mux, DB_IPORT_CDR_REFCLK_SELECT_IN2);
    b.connect(mux, stg_opt(4509), cdr, stg_ipt(3150));
    // The receive buffer feeds the same CDR PLL, which then drives the deserializer, PMA
    // interface, 8G receive PCS and PLD interface in turn.
    b.connect(rx_buf, stg_opt(5535), cdr, stg_ipt(2891));
    b.connect(cdr, stg_opt(4266), deser, stg_ipt(3073));
    b.connect(deser, stg_opt(4194), rx_pma, stg_ipt(4802));
    b.connect(rx_pma, stg_opt(5818), rx_pcs, stg_ipt(4459));
    b.connect(rx_pcs, stg_opt(5535), rx_pld, stg_ipt(4811));
    // The receive PCS gets its bonding-consumption enum, as the transmit PCS did in the
    // design-stage test.
    b.set_enum(rx_pcs, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    return b.take();
}

// The early-silicon part with the receive channel's design modelled.
struct STG_EARLY_SILICON {
    // The environment is built on the early-silicon part and refreshed at once; m is null if the
    // refresh gives no module.
    STG_EARLY_SILICON() : env("TRV44HC-ES", stg_rx_refclk_design()) { m = env.refresh(); }
    // Finds the last cell named leaf and walks up to its root cluster; returns null when no cell
    // has that name.
    FPP_CELL* top(const char* leaf) const {
        FPP_CELL* cell = nullptr;
        for (FPP_CELL* c : env.f.design()->get_cells(FPP_NULL))
            if (c->name() == leaf) cell = c;
        while (cell != nullptr && cell->parent() != nullptr) cell = cell->parent();
        return cell;
    }
    // The location of the cluster whose `leaf` block lies at x, y.
    FPP_LOCATION* location_at(const FPP_CELL* cluster, const char* leaf, int x, int y) const {
        FPP_CELL* leaf_cell = nullptr;
        for (FPP_CELL* c : env.f.design()->get_cells(FPP_NULL))
            if (c->name() == leaf) leaf_cell = c;
        for (FPP_LOCATION* loc : env.f.device()->locations(cluster->type()))
            for (const FPP_LOCATION* block : loc->descendants(leaf_cell->type()))
                if (block->x() == x && block->y() == y) return loc;
        return nullptr;
    }
    // Takes the cell and everything below it off the device.
    static bool unplace_tree(FPP_CELL* cell) {
        for (FPP_CELL* child : cell->children())
            if (!unplace_tree(child)) return false;
        return cell->location() == nullptr || fpp_std_unplace(cell, cell->location());
    }
    // True if any routed link starts at the divider's root cluster.
    bool refclk_routed() const {
        for (const FPP_LINK* link : env.f.design()->links())
            if (link->src() == top("refclk_div") && fpp_is_link_routed(link)) return true;
        return false;
    }
    FTK_TEST_HSSI_STRIP_ENV env;
    FTK_MODULE_HSSI* m = nullptr;
};

}  // namespace

// The device stage closes exactly the IQCLK lines that the check after placement refuses:
// those of the disabled triplets (rows 7 and 10 of each strip), no other.
TEST(FtkModuleHssiStages, EarlySiliconClosesTheIqclkLinesOfItsDisabledTriplets) {
    STG_EARLY_SILICON t;
    ASSERT_NE(t.m, nullptr);
    // Coordinates come from each disabled line's global id; sorting puts x 0 first.
    const std::vector<DEV_GLOBAL_ID> disabled = t.m->get_disabled_iqclk_re_gids();
    std::vector<std::pair<int, int>> places;
    for (DEV_GLOBAL_ID gid : disabled) {
        int x = 0;
        int y = 0;
        int sub_loc = 0;
        FTK_MODULE::get_coordinates_from_gid(gid, &x, &y, &sub_loc);
        places.emplace_back(x, y);
    }
    std::sort(places.begin(), places.end());
    // Four disabled lines: rows 7 and 10 at x 0 and the same rows at the other strip's x.
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0], std::make_pair(0, 7));
    EXPECT_EQ(places[1], std::make_pair(0, 10));
    EXPECT_EQ(places[2].second, 7);
    EXPECT_EQ(places[3].second, 10);

    const DYGR_ROUTE_INFO* route_info = t.env.die()->get_route_info();
    const int lines = route_info->get_num_element(DEV_ELEMENT_HSSI_IQCLK_RE);
    // Eight IQCLK lines in the routing info in all.
    ASSERT_EQ(lines, 8);
    // A line that reaches no enabled channel has no node at all.
    int closed_nodes = 0;
    int open_nodes = 0;
    for (int index = 0; index < lines; ++index) {
        const DEV_GLOBAL_ID gid = route_info->get_global_id(DEV_ELEMENT_HSSI_IQCLK_RE, index);
        // Lines without a routing node are skipped; only lines with a node are counted as closed
        // or open.
        const FPP_RR_NODE* node = t.env.f.device()->rr_node_by_payload(static_cast<int64_t>(gid));
        if (node == nullptr) continue;
        const bool closed = std::find(disabled.begin(), disabled.end(), gid) != disabled.end();
        // A node is closed exactly when its cost is INT_MAX, and that happens only for the
        // disabled ids.
        EXPECT_EQ(node->cost() == INT_MAX, closed) << index;
        ++(closed ? closed_nodes : open_nodes);
    }
    // Both kinds must exist, so the test cannot pass with every node closed or every node open.
    EXPECT_GT(closed_nodes, 0);
    EXPECT_GT(open_nodes, 0);
    EXPECT_TRUE(t.env.f.capture().internal_errors().empty());
}

TEST(FtkModuleHssiStages, EarlySiliconRoutingThroughADisabledTripletIsAnError) {
    // Rows 7 to 12 of the left strip are its disabled triplets; the divider at row 7
    // reaches the channels below them only over the IQCLK line of its own triplet.
    STG_EARLY_SILICON t;
    ASSERT_NE(t.m, nullptr);
    FPP_CELL* refclk = t.top("refclk_div");
    FPP_CELL* channel = t.top("rx_buf");
    ASSERT_NE(refclk, nullptr);
    ASSERT_NE(channel, nullptr);
    // Two candidate places for the divider's cluster: with the divider at row 4, and at the
    // disabled row 7.
    FPP_LOCATION* below = t.location_at(refclk, "refclk_div", 0, 4);
    FPP_LOCATION* disabled = t.location_at(refclk, "refclk_div", 0, 7);
    FTK_TEST_CAPTURE& capture = t.env.f.capture();
    // Nothing placed yet: the check waits for a complete placement.
    EXPECT_TRUE(t.m->check_disabled_re_usage_for_G3ES_2208C());
    // The placement at the disabled row succeeds now, since the channel is not yet placed.
    ASSERT_TRUE(fpp_std_place(refclk, disabled, false, true));
    // The cluster's receive channel is still unplaced.
    EXPECT_TRUE(t.m->check_disabled_re_usage_for_G3ES_2208C());
    EXPECT_FALSE(capture.has_debug_line_containing("PMA 6 and 7"));

    // Below the disabled triplets the divider reaches the channel over its own line.
    ASSERT_TRUE(t.unplace_tree(refclk));
    ASSERT_TRUE(fpp_std_place(refclk, below, false, true));
    // The channel goes where its receive buffer sits at row 6 of x 0.
    ASSERT_TRUE(fpp_std_place(channel, t.location_at(channel, "rx_buf", 0, 6), false, true));
    ASSERT_TRUE(t.refclk_routed());
    EXPECT_TRUE(t.m->check_disabled_re_usage_for_G3ES_2208C());
    // The debug line shows the check ran over the placement and found nothing to report.
    EXPECT_TRUE(capture.has_debug_line_containing("PMA 6 and 7"));
    EXPECT_TRUE(capture.records_with_number(178017).empty());

    // The device stage closed the disabled triplet's line: the divider at row 7 is
    // refused, and the check finds nothing.
    ASSERT_TRUE(t.unplace_tree(refclk));
    // With the channel placed the route would need the closed line, so placement fails and the
    // divider stays unplaced.
    EXPECT_FALSE(fpp_std_place(refclk, disabled, false, true));
    EXPECT_FALSE(t.refclk_routed());
    EXPECT_EQ(refclk->location(), nullptr);
    EXPECT_TRUE(capture.records_with_number(178017).empty());

    // Open again, as a routing graph built without the closure: the check still catches it.
    for (DEV_GLOBAL_ID gid : t.m->get_disabled_iqclk_re_gids())
        if (FPP_RR_NODE* node = t.env.f.device()->rr_node_by_payload(static_cast<int64_t>(gid)))
            node->set_base_cost(0);
    // With the lines open the divider places at row 7 and routes through its triplet's line.
    ASSERT_TRUE(fpp_std_place(refclk, disabled, false, true));
    ASSERT_TRUE(t.refclk_routed());
    // The check now fails and posts one message naming the cells at the source and at the
    // destination.
    EXPECT_FALSE(t.m->check_disabled_re_usage_for_G3ES_2208C());
    const std::vector<MSG_RECORD> errors = capture.records_with_number(178017);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "Routing path from source to the destination will require non-functional IQCLK network. The source "
              "place contains: refclk_div, refclk, refclk~input, refclk(n). The destination place contains: cdr, "
              "cdr_mux. Change the assignments for the source and sink instances may solve the issue. For more "
              "information, refer to the Release Notes.");
    // The post-placement stage answers with the check.
    EXPECT_FALSE(t.m->post_process_legal_placement());
    EXPECT_EQ(capture.records_with_number(178017).size(), 2u);
    EXPECT_TRUE(capture.internal_errors().empty());
}
