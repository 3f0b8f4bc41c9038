// The on-chip termination module: pairing calibration blocks with RZQ clusters, the
// clusters each logic block serves, the cells of termination atoms, the merge of logic
// atoms after placement, and whole fits of the default designs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_module_oct.h"
#include "host/catalogue/catalogue_io_blocks.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/design/design_defaults.h"
#include "host/design/design_json.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_io_pins.h"
#include "tests/support/ftk_test_module.h"

namespace {

// A pad "PIN_P<index>" on the I/O tile (x, y, z); a differential pair's positive pad is
// followed by its negative pad.
struct OCT_PAD {
    // Passed both to catalogue_add_io_blocks and to add_pad for the pad's I/O blocks.
    int bank;
    int x;
    int y;
    int z;
    // Copied into DEV_PAD_BOOL_IS_OCT_RZQ_PAD by describe_pad; only such pads can be paired with a
    // calibration block.
    bool rzq;
    // Either pair flag makes the pad differential. The complement id is index + 1 for the positive
    // pad and index - 1 for the negative one, so a positive pad must sit directly before its
    // negative pad in OCT_DEVICE_PLAN::pads.
    bool pair_pos;
    bool pair_neg;
};

// A block at (x, y); a bank below 0 gives the block no bank datum.
struct OCT_BLOCK {
    int x;
    int y;
    // Read only for logic blocks. build_oct_device ignores it for calibration blocks, which get no
    // bank datum.
    int bank;
};

// A whole fixture part: nx by ny tiles, pads whose vector index gives the names "PIN_P<index>" and
// "P<index>", and the two block lists, which are added in list order.
struct OCT_DEVICE_PLAN {
    int nx;
    int ny;
    std::vector<OCT_PAD> pads;
    std::vector<OCT_BLOCK> cal_blocks;
    std::vector<OCT_BLOCK> logic_blocks;
};

// Banks are added in this order before any pad is described.
const char* const s_bank_names[] = {"B1", "B2", "B3"};

// Gives each pad a value for every role flag, not only the ones that are set. SSTL-15 is offered
// on every pad, and LVDS only on a pad with a pair flag.
void describe_pad(DEV_PAD* pad, const OCT_PAD& plan, int index, DEV_IO_STANDARD_DESC* sstl,
                  DEV_IO_STANDARD_DESC* lvds) {
    DEV_NUMBERED_DATA& data = pad->edit_data();
    data.set_string(DEV_PAD_STRING_NAME, stl_sprintf("PIN_P%d", index));
    data.set_bool(DEV_PAD_BOOL_IS_BONDED, true);
    data.set_bool(DEV_PAD_BOOL_IS_GPIO, true);
    // Every non-GPIO role is written false explicitly, so the pad carries a stored value for each
    // of these flags.
    for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_JTAG_PAD, DEV_PAD_BOOL_IS_PROGRAMMING_PAD,
                                       DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD, DEV_PAD_BOOL_IS_HSSI_IN,
                                       DEV_PAD_BOOL_IS_HSSI_OUT, DEV_PAD_BOOL_IS_CLOCK_PAD, DEV_PAD_BOOL_IS_HSSI_POS})
        data.set_bool(key, false);
    data.set_bool(DEV_PAD_BOOL_IS_OCT_RZQ_PAD, plan.rzq);
    const bool paired = plan.pair_pos || plan.pair_neg;
    // All four differential flags follow one value, so a pad is either fully differential or not
    // differential at all.
    for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_DIFF_IN, DEV_PAD_BOOL_IS_DIFF_OUT,
                                       DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER, DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER})
        data.set_bool(key, paired);
    data.set_bool(DEV_PAD_BOOL_IS_LVDS_POS, plan.pair_pos);
    // With pads[1] positive and pads[2] negative, pad 1 names 2 as its complement and pad 2 names
    // 1.
    if (paired) data.set_int(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, plan.pair_pos ? index + 1 : index - 1);
    pad->add_io_standard_desc(sstl);
    if (paired) pad->add_io_standard_desc(lvds);
}

// Builds the part in a fixed order: regions, I/O block types, clock block types, banks and
// standards, then one pin and pad per plan pad, then the calibration blocks, then the logic
// blocks, and last the clock divider chains.
DEV_DEVICE* build_oct_device(DEV_FAMILY_ENUM family, const OCT_DEVICE_PLAN& plan) {
    CATALOGUE_PART part;
    part.family = family;
    part.part = DEV_PART_GENERIC;
    part.name = "octfixture";
    part.nx = plan.nx;
    part.ny = plan.ny;
    CATALOGUE_BUILDER b(part);
    ftk_test_add_quadrant_regions(b, part);
    const CATALOGUE_IO_BLOCK_TYPES types = catalogue_define_io_block_types(b, 1);
    ftk_test_add_clock_block_types(b, family);
    for (const char* bank : s_bank_names) b.add_bank(bank);
    // Both standards are kept so describe_pad can attach them to each pad; SSTL-15 is also made
    // the part's default.
    DEV_IO_STANDARD_DESC* sstl = b.add_io_standard(DEV_IO_STANDARD_SSTL_15, false, DEV_VOLTAGE_1V5, DEV_VOLTAGE_0V75);
    DEV_IO_STANDARD_DESC* lvds = b.add_io_standard(DEV_IO_STANDARD_LVDS, true, DEV_VOLTAGE_2V5, DEV_VOLTAGE_INVALID);
    b.set_default_io_standard(DEV_IO_STANDARD_SSTL_15);

    for (size_t i = 0; i < plan.pads.size(); ++i) {
        const OCT_PAD& pad_plan = plan.pads[i];
        const int index = static_cast<int>(i);
        const CATALOGUE_IO_BLOCKS blocks =
            catalogue_add_io_blocks(b, types, pad_plan.x, pad_plan.y, pad_plan.z, pad_plan.bank);
        // The pin index returned here is what ties the pad to its pin in add_pad below.
        const int pin = b.add_pin(stl_sprintf("P%d", index));
        b.pin_data(pin).set_bool(DEV_PIN_BOOL_HAS_VCCPD_GROUP, false);
        describe_pad(b.add_pad(blocks.pad, pad_plan.bank, pin), pad_plan, index, sstl, lvds);
    }
    const DYGR_PHYS_IMPL_INFO* cal = b.add_phys_impl(DEV_ELEMENT_OCT_CAL_BLOCK, DEV_PHYS_IMPL_DEFAULT, {});
    const DYGR_PHYS_IMPL_INFO* logic = b.add_phys_impl(DEV_ELEMENT_OCT_LOGIC_BLOCK, DEV_PHYS_IMPL_DEFAULT, {});
    // All calibration blocks sit at z 0, in plan order. The pairing test relies on the locations
    // coming back in this same order.
    for (const OCT_BLOCK& block : plan.cal_blocks) b.add_block(cal, block.x, block.y, 0);
    for (const OCT_BLOCK& block : plan.logic_blocks) {
        const DEV_GLOBAL_ID gid = b.add_block(logic, block.x, block.y, 0);
        // A negative bank leaves the datum unset, which LogicBlockWithoutItsBankIsAnInternalError
        // uses to reach the has_bank_id check.
        if (block.bank >= 0) b.gid_data(gid).set_int(DEV_DIE_INFO_INT_IO_BANK_ID, block.bank);
    }
    catalogue_add_io_clock_divider_chains(b);
    // The finished device goes straight to the module fixture's constructor.
    return b.finish();
}

// A compile whose periphery placement utility, and so the termination module, is made
// on the first refresh; destroyed before the compile goes away.
class OCT_FIXTURE {
public:
    // The family's catalogue part and `design` (the default design when null).
    OCT_FIXTURE(DEV_FAMILY_ENUM family, DESIGN* design)
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(family, FTK_TEST_MODULE_DESC{}, design)) {
        // Level 4 FTK debug output is enabled so tests can look for lines such as "Could not find
        // Rzq for calibration block 0".
        capture().enable_debug("FTK", 4);
    }
    // A device of the plan; a description with a device stage puts a module of its own
    // before the utility's.
    OCT_FIXTURE(DEV_FAMILY_ENUM family, const OCT_DEVICE_PLAN& plan, DESIGN* design,
                const FTK_TEST_MODULE_DESC& desc = {})
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(family, desc, build_oct_device(family, plan), design,
                                                              static_cast<bool>(desc.device_stage))) {
        capture().enable_debug("FTK", 4);
    }
    // The utility singleton outlives any one fixture. Tests that build several fixtures in a loop
    // would otherwise have create() find the old singleton and skip making a new one for the new
    // compile.
    ~OCT_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    // A copy would run the destructor's singleton teardown a second time.
    OCT_FIXTURE(const OCT_FIXTURE&) = delete;
    OCT_FIXTURE& operator=(const OCT_FIXTURE&) = delete;

    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    FPP_ENV* fpp_env() const { return m_fixture->fpp_env(); }
    FPP_DEVICE* device() const { return fpp_env()->get_device(); }
    FPP_DESIGN* design() const { return fpp_env()->get_design(); }

    // The utility, and so the termination module.
    void create() {
        // The existence check makes create() safe to call repeatedly, and refresh() calls it every
        // time.
        if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
    }
    bool refresh() {
        create();
        // Marks the environment changed before each refresh, whatever state earlier steps left the
        // flag in.
        fpp_env()->m_changed = true;
        return fpp_env()->refresh_fpp_env();
    }
    // Searches the environment's modules with dynamic_cast and returns the first termination
    // module found; it returns null when none is registered.
    FTK_MODULE_OCT* oct() const {
        for (FPP_MODULE* module : fpp_env()->modules())
            if (FTK_MODULE_OCT* found = dynamic_cast<FTK_MODULE_OCT*>(module)) return found;
        return nullptr;
    }
    std::vector<FPP_LOCATION*> locations(const char* type) const {
        return device()->locations(FPP_SYMBOL::lookup(type));
    }
    // A linear scan by name that returns the first match, or null if nothing matches. cell() below
    // works the same way over all the design's cells.
    FPP_LOCATION* location(const std::string& name) const {
        for (FPP_LOCATION* candidate : device()->locations())
            if (candidate->name() == name) return candidate;
        return nullptr;
    }
    FPP_CELL* cell(const std::string& name) const {
        for (FPP_CELL* candidate : design()->get_cells(FPP_NULL))
            if (candidate->name() == name) return candidate;
        return nullptr;
    }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
};

// The name of the cluster whose routing reaches the calibration block; "" for none.
std::string paired_cluster(const FPP_LOCATION* cal_loc) {
    // The pairing shows up as routing: the cluster's node feeds the block's OCT_CAL_BLOCK_IN node.
    const FPP_RR_NODE* in = cal_loc->rr_node(FPP_SYMBOL::lookup("OCT_CAL_BLOCK_IN"));
    if (in == nullptr) return "";
    return in->fanin().size() == 1 ? in->fanin().front()->location()->name() : "several";
}

// The clusters the logic location is a child of.
std::vector<std::string> served_by(const FPP_LOCATION* logic_loc) {
    // Drops parents of any other type, so only I/O clusters are named, in the order
    // ftk_test_location_names gives them.
    std::vector<FPP_LOCATION*> clusters;
    for (FPP_LOCATION* parent : logic_loc->parents())
        if (parent->has_type(FPP_SYMBOL::lookup("IO_CLUSTER"))) clusters.push_back(parent);
    return ftk_test_location_names(clusters);
}

// A single-ended pad, with neither pair flag set.
OCT_PAD se(int bank, int x, int y, int z, bool rzq = false) { return {bank, x, y, z, rzq, false, false}; }

// An RZQ input pin "<name>" with its calibration atom "<name>|cal".
CDB_ATOM_NODE* add_rzq(DESIGN_BUILDER& b, const std::string& name) {
    ftk_test_add_input_pin(b, name, DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* cal = b.add_atom(CDB_ATOM_BASIC_TERMINATION, (name + "|cal").c_str());
    b.connect(b.atom((name + "~input").c_str()), DB_OPORT_BUFFER_OUT, cal, DB_IPORT_RZQIN);
    // Gives the calibration output a design output, so the atom is not left without a sink.
    b.output(cal, DB_OPORT_SERDATAOUT);
    return cal;
}

// An output pin "<name>" terminated by the logic atom "<name>|oct" of the calibration
// atom `cal`.
CDB_ATOM_NODE* add_terminated_output(DESIGN_BUILDER& b, const std::string& name, CDB_ATOM_NODE* cal,
                                     const char* location = nullptr) {
    CDB_ATOM_NODE* pad = ftk_test_add_output_pin(b, name, DEV_IO_STANDARD_SSTL_15);
    // A null location leaves the pin free for the fitter to place.
    if (location != nullptr) b.set_location(pad, location);
    CDB_ATOM_NODE* logic = b.add_atom(CDB_ATOM_BASIC_TERMINATION_LOGIC, (name + "|oct").c_str());
    // The logic atom is fed from the calibration atom and drives the series termination control of
    // the output buffer, so each terminated output is tied to one calibration atom.
    b.connect(cal, DB_OPORT_SERDATAOUT, logic, DB_IPORT_SERDATAIN);
    b.connect(logic, DB_OPORT_SERIESTERMINATIONCONTROL, b.atom((name + "~output").c_str()),
              DB_IPORT_SERIESTERMINATIONCONTROL);
    return logic;
}

// Returns null when the name is no longer in the netlist. The merge test uses this to count which
// logic atoms survived.
CDB_ATOM_NODE* netlist_atom_named(CDB_ATOM_NETLIST* netlist, const std::string& name) {
    const HDB_INSTANCE_NAME* found = netlist->get_name_table()->find(name.c_str());
    return found ? netlist->find_node_by_name(found) : nullptr;
}

}  // namespace

TEST(FtkModuleOct, CalibrationBlocksTakeTheNearestFreeRzqClusterInBlockOrder) {
    // Pads: P0 RZQ at (0, 6), P1 a plain pad at (0, 4), P2 RZQ at (0, 2), P3 RZQ at (9, 4).
    // C0 at (0, 4) is 2 from both P0 and P2: the tie goes to P0, first in the list. C1 at
    // (1, 6) has P0 nearest, but C0 took it: P2. C2 at (1, 2) finds only P3 left.
    OCT_DEVICE_PLAN plan{10, 8, {se(0, 0, 6, 0, true), se(0, 0, 4, 0), se(0, 0, 2, 0, true), se(1, 9, 4, 0, true)},
                         {{0, 4, -1}, {1, 6, -1}, {1, 2, -1}}, {}};
    OCT_FIXTURE f(DEV_FAMILY_TORVIK, plan, nullptr);
    ASSERT_TRUE(f.refresh());
    const std::vector<FPP_LOCATION*> cals = f.locations("OCT_CAL_BLOCK");
    // One calibration block location is expected per plan entry, and it comes back in plan order.
    ASSERT_EQ(cals.size(), 3u);
    EXPECT_EQ(paired_cluster(cals[0]), "PIN_P0");
    EXPECT_EQ(paired_cluster(cals[1]), "PIN_P2");
    EXPECT_EQ(paired_cluster(cals[2]), "PIN_P3");
    // The paired clusters offer the block; the plain pad's does not.
    for (const char* name : {"PIN_P0", "PIN_P2", "PIN_P3"}) {
        SCOPED_TRACE(name);
        // Pairing gives each chosen RZQ cluster an OCT_CAL_BLOCK resource and an OCT_ZQ_OUT
        // routing node.
        EXPECT_NE(f.location(name)->resource(FPP_SYMBOL::lookup("OCT_CAL_BLOCK"), FPP_NULL), nullptr);
        EXPECT_NE(f.location(name)->rr_node(FPP_SYMBOL::lookup("OCT_ZQ_OUT")), nullptr);
    }
    EXPECT_FALSE(f.location("PIN_P1")->has_resource(FPP_SYMBOL::lookup("OCT_CAL_BLOCK")));
}

TEST(FtkModuleOct, RzqClustersFartherThanTheLimitPairNothing) {
    // The calibration block lies 1000002 columns from the only RZQ pad.
    OCT_DEVICE_PLAN plan{1000003, 8, {se(0, 0, 2, 0, true)}, {{1000002, 2, -1}}, {}};
    DESIGN_BUILDER b("far", DEV_FAMILY_DRALEN);
    add_rzq(b, "rzq");
    OCT_FIXTURE f(DEV_FAMILY_DRALEN, plan, b.take());
    // The refresh fails because the design's single termination atom finds no paired block.
    EXPECT_FALSE(f.refresh());
    ASSERT_EQ(f.locations("OCT_CAL_BLOCK").size(), 1u);
    EXPECT_EQ(paired_cluster(f.locations("OCT_CAL_BLOCK")[0]), "");
    EXPECT_TRUE(f.capture().has_debug_line_containing("Could not find Rzq for calibration block 0"));
    // The unpaired block does not count: the one termination atom is one too many.
    const std::vector<MSG_RECORD> errors = f.capture().records_with_number(182000);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "Design requires minimum of 1 OCT Calibration Blocks -- selected device contains only 0 OCT "
              "Calibration Block resources");
}

// The logic block at (0, 2) should take in the pair's two clusters and the pair's "~DIFF" cluster.
// The plain pads on the neighbouring rows stay out. The block at (5, 5) has no I/O beside it.
TEST(FtkModuleOct, TorvikLogicBlockServesTheClustersOfItsTileAndTheirPartners) {
    // P1/P2 a differential pair on tile (0, 2), between plain pads on (0, 1) and (0, 3).
    OCT_DEVICE_PLAN plan{8, 8,
                         {se(0, 0, 1, 0), {0, 0, 2, 0, false, true, false}, {0, 0, 2, 1, false, false, true},
                          se(0, 0, 3, 0)},
                         {},
                         {{0, 2, -1}, {5, 5, -1}}};
    OCT_FIXTURE f(DEV_FAMILY_TORVIK, plan, nullptr);
    ASSERT_TRUE(f.refresh());
    const std::vector<FPP_LOCATION*> logic = f.locations("OCT_LOGIC_BLOCK");
    ASSERT_EQ(logic.size(), 2u);
    EXPECT_EQ(served_by(logic[0]), (std::vector<std::string>{"PIN_P1", "PIN_P1~DIFF", "PIN_P2"}));
    const FPP_SYMBOL id = FPP_SYMBOL::lookup("OCT_CAL_BLOCK_ID");
    // Each served cluster must hold the very same OCT_CAL_BLOCK_ID resource object as the logic
    // block, not just an equal one.
    ASSERT_EQ(logic[0]->resources(id).size(), 1u);
    for (const char* name : {"PIN_P1", "PIN_P2", "PIN_P1~DIFF"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(f.location(name)->resources(id).size(), 1u);
        EXPECT_EQ(f.location(name)->resources(id)[0], logic[0]->resources(id)[0]);
    }
    EXPECT_FALSE(f.location("PIN_P0")->has_resource(id));
    EXPECT_FALSE(f.location("PIN_P3")->has_resource(id));
    // A logic block beside no I/O serves nothing and offers nothing.
    EXPECT_TRUE(served_by(logic[1]).empty());
    EXPECT_FALSE(logic[1]->has_resource(id));
}

// The logic block at (0, 1) carries bank 1. It should serve P1, P2 and P3 even on tiles (0, 4) and
// (7, 3), and not P0, which shares its tile but sits in bank 0.
TEST(FtkModuleOct, BankLogicBlockServesEveryClusterOfItsBank) {
    // Bank 1's pads are spread over two tiles; bank 0's pad shares one of them.
    const OCT_DEVICE_PLAN plan{8, 8, {se(0, 0, 1, 0), se(1, 0, 1, 1), se(1, 0, 4, 0), se(1, 7, 3, 0)}, {},
                               {{0, 1, 1}}};
    struct CASE {
        const char* name;
        DEV_FAMILY_ENUM family;
        bool location_before_banks;
    };
    const CASE cases[] = {
        {"dralen", DEV_FAMILY_DRALEN, false},
        {"mirtel", DEV_FAMILY_MIRTEL, false},
        {"a location before the banks", DEV_FAMILY_DRALEN, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FTK_TEST_MODULE_DESC early;
        if (c.location_before_banks) {
            // The extra location gets id 0, so every location made later has a higher id. The same
            // served set must still come out.
            early.device_stage = [](FTK_TEST_MODULE& module) {
                return module.create_location(ftk_test_symbol("EARLY"), "early", false) != nullptr;
            };
        }
        OCT_FIXTURE f(c.family, plan, nullptr, early);
        ASSERT_TRUE(f.refresh());
        if (c.location_before_banks) {
            EXPECT_EQ(f.location("early")->id(), 0);
        }
        const std::vector<FPP_LOCATION*> logic = f.locations("OCT_LOGIC_BLOCK");
        ASSERT_EQ(logic.size(), 1u);
        EXPECT_EQ(served_by(logic[0]), (std::vector<std::string>{"PIN_P1", "PIN_P2", "PIN_P3"}));
    }
}

TEST(FtkModuleOct, LogicBlockWithoutItsBankIsAnInternalError) {
    struct CASE {
        int bank;
        const char* condition;
    };
    // A bank of -1 leaves the datum unset. A bank of 7 gives a datum whose value finds no bank.
    // Each case hits a different check.
    for (const CASE& c : {CASE{-1, "has_bank_id"}, CASE{7, "bank_for_oct_block"}}) {
        SCOPED_TRACE(c.condition);
        OCT_FIXTURE f(DEV_FAMILY_DRALEN, OCT_DEVICE_PLAN{8, 8, {se(0, 0, 1, 0)}, {}, {{0, 1, c.bank}}}, nullptr);
        FTK_EXPECT_INTERNAL_ERROR(f.refresh(), c.condition);
    }
}

TEST(FtkModuleOct, TerminationAtomsUpToThePairedBlocks) {
    // The Dralen part has one calibration block, paired with its RZQ pad.
    struct CASE {
        const char* name;
        int rzq_pins;
        bool skip;
        bool ok;
        size_t cal_cells;
    };
    // The "one more, skipped" case turns the design stage off, so the atom that is one too many
    // builds no cells and the refresh succeeds with zero calibration cells.
    const CASE cases[] = {
        {"none", 0, false, true, 0},
        {"as many as blocks", 1, false, true, 1},
        {"one more", 2, false, false, 0},
        {"one more, skipped", 2, true, true, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("cal", DEV_FAMILY_DRALEN);
        for (int i = 0; i < c.rzq_pins; ++i) add_rzq(b, stl_sprintf("rzq%d", i));
        OCT_FIXTURE f(DEV_FAMILY_DRALEN, b.take());
        f.create();
        // The flag is cleared first so the next check proves that setting the skip marks the
        // environment changed.
        f.fpp_env()->m_changed = false;
        ftk_module_oct_set_skip_create_design(f.fpp_env(), c.skip);
        EXPECT_TRUE(f.fpp_env()->m_changed);
        EXPECT_EQ(f.oct()->skips_create_design(), c.skip);
        EXPECT_EQ(f.refresh(), c.ok);
        const std::vector<MSG_RECORD> errors = f.capture().records_with_number(182000);
        if (c.ok) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(f.design()->get_cells(FPP_SYMBOL::lookup("OCT_CAL_BLOCK")).size(), c.cal_cells);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].text,
                      "Design requires minimum of 2 OCT Calibration Blocks -- selected device contains only 1 OCT "
                      "Calibration Block resources");
            EXPECT_EQ(errors[0].identifier, "EFTK_MODULE_OCT_OCT_CAL_BLOCK_LOCATIONS_EXCEEDED");
        }
    }
}

// The setting is read once per process.
TEST(FtkModuleOct, PromotionWithTheSwitchBuildsNoTerminationCells) {
    // One termination atom too many would fail the design stage.
    DESIGN_BUILDER b("promotion", DEV_FAMILY_DRALEN);
    add_rzq(b, "rzq0");
    add_rzq(b, "rzq1");
    OCT_FIXTURE f(DEV_FAMILY_DRALEN, b.take());
    // The switch is turned on before create(), so the utility is built with it in place.
    f.compile().set_on("ftk_auto_promote_io_std_disable_module_oct_create_design");
    f.create();
    FTK_PERIPHERY_PLACEMENT_UTIL* util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    EXPECT_TRUE(util->do_auto_promote_io_std(true, true));
    // Two termination atoms on a part with one calibration block would otherwise raise this error.
    EXPECT_EQ(f.capture().count_with_number(182000), 0u);
    ASSERT_NE(f.design(), nullptr);
    EXPECT_TRUE(f.design()->get_cells(FPP_SYMBOL::lookup("OCT_CAL_BLOCK")).empty());
    // Switched back and marked for a rebuild once the pass is over.
    EXPECT_FALSE(f.oct()->skips_create_design());
    EXPECT_TRUE(f.fpp_env()->m_changed);
}

namespace {

// The family's default design (null: the fixture's own). This fixture has no LVDS module,
// which alone clusters the Mirtel design's channel FIFOs, so the channel is left out.
DESIGN* oct_default_design(DEV_FAMILY_ENUM family) {
    // Only the Mirtel design needs filtering. For the other families null is returned, so the
    // fixture loads its own default.
    if (family != DEV_FAMILY_MIRTEL) return nullptr;
    nlohmann::ordered_json design = nlohmann::ordered_json::parse(design_default_json_text(family));
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (const nlohmann::ordered_json& atom : design["atoms"]) {
        const std::string name = atom["name"];
        // rfind(prefix, 0) == 0 is a starts-with test: "rx_in" or "rx_in_x" is dropped, while
        // "x_rx_in" is kept.
        const bool channel = name.rfind("lvds:", 0) == 0 || name.rfind("rx_in", 0) == 0 ||
                             name.rfind("tx_out", 0) == 0 || name == "core:u_core|rx_data";
        if (!channel) kept.push_back(atom);
    }
    design["atoms"] = kept;
    std::string error;
    // A parse failure is reported through the expectation together with the reader's error text.
    DESIGN* read = design_read_json_text(design.dump(), "mirtel_default.json", &error);
    EXPECT_NE(read, nullptr) << error;
    return read;
}

}  // namespace

// For each family this checks the descriptions of the two cells, the RZQ cluster's demand for one
// calibration block linked to the cal cell, the output cluster's block id, and the lookup from
// cluster to calibration cell.
TEST(FtkModuleOct, CellsOfTheDefaultDesign) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        OCT_FIXTURE f(family, oct_default_design(family));
        ASSERT_TRUE(f.refresh());
        FPP_CELL* cal = f.cell("oct:u_oct|cal");
        FPP_CELL* logic = f.cell("oct:u_oct|logic");
        ASSERT_NE(cal, nullptr);
        ASSERT_NE(logic, nullptr);
        FTK_MODULE_OCT* oct = f.oct();
        EXPECT_EQ(oct->user_cell_description(cal), "OCT calibration block oct:u_oct|cal");
        EXPECT_EQ(oct->user_cell_description(logic), "OCT logic block oct:u_oct|logic");

        const FPP_SYMBOL io_cluster = FPP_SYMBOL::lookup("IO_CLUSTER");
        FPP_CELL* rzq_io = f.cell("rzq")->ancestor(io_cluster);
        ASSERT_NE(rzq_io, nullptr);
        const FPP_REQUIREMENT needs_block = rzq_io->requirement(FPP_SYMBOL::lookup("OCT_CAL_BLOCK"));
        // A value of FPP_NULL with amount 1 asks for one calibration block without naming which
        // one.
        EXPECT_EQ(needs_block.value(), FPP_NULL);
        EXPECT_EQ(needs_block.amount(), 1);
        ASSERT_EQ(rzq_io->links().size(), 1u);
        EXPECT_EQ(rzq_io->links().front()->dst(), cal);

        FPP_CELL* out_io = f.cell("term_out")->ancestor(io_cluster);
        ASSERT_NE(out_io, nullptr);
        // The output cluster asks for block id symbol 1, the same id resource that a logic block
        // shares with its served clusters.
        EXPECT_EQ(out_io->requirement(FPP_SYMBOL::lookup("OCT_CAL_BLOCK_ID")).value(), FPP_SYMBOL(1));
        EXPECT_EQ(logic->parent(), out_io);
        EXPECT_EQ(ftk_get_oct_cal_block_for_io(out_io), cal);
        // An RZQ cluster drives a calibration block but is not terminated by one, so the lookup
        // gives null; a cell that is not an I/O cluster is an internal error.
        EXPECT_EQ(ftk_get_oct_cal_block_for_io(rzq_io), nullptr);
        FTK_EXPECT_INTERNAL_ERROR(ftk_get_oct_cal_block_for_io(cal),
                                  "io_cluster && io_cluster->type() == IO_CLUSTER");
    }
}

TEST(FtkModuleOct, WholeFitPlacesTheDefaultDesignsTermination) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        ASSERT_TRUE(compile.run());
        CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
        const DYGR_PLACE_INFO* place = die->get_place_info();

        // The calibration atom on the block paired with the RZQ pad the pin took.
        const int rzq_pad = netlist_atom_named(netlist, "rzq")->get_location_index();
        const DEV_PAD_INFO* pads = compile.device()->get_pad_info();
        bool on_rzq_pad = false;
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            const DEV_PAD* pad = pads->get_pad(i);
            if (pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID) == rzq_pad)
                on_rzq_pad = pad->get_bool_data(DEV_PAD_BOOL_IS_OCT_RZQ_PAD);
        }
        EXPECT_TRUE(on_rzq_pad);
        const int cal = netlist_atom_named(netlist, "oct:u_oct|cal")->get_location_index();
        // The part's first calibration block, index 0, must be the one holding the calibration
        // atom.
        EXPECT_EQ(cal, static_cast<int>(place->get_global_id(DEV_ELEMENT_OCT_CAL_BLOCK, 0)));

        // The logic atom on a logic block of the output pin's bank, on its very tile for
        // Torvik.
        const DEV_GLOBAL_ID out_pad = static_cast<DEV_GLOBAL_ID>(netlist_atom_named(netlist, "term_out")->get_location_index());
        const DEV_GLOBAL_ID logic =
            static_cast<DEV_GLOBAL_ID>(netlist_atom_named(netlist, "oct:u_oct|logic")->get_location_index());
        ASSERT_NE(out_pad, DEV_ILLEGAL_GLOBAL_ID);
        ASSERT_NE(logic, DEV_ILLEGAL_GLOBAL_ID);
        EXPECT_EQ(die->get_element_enum(logic), DEV_ELEMENT_OCT_LOGIC_BLOCK);
        // The two start values differ, so if neither lookup writes, the bank comparison fails
        // instead of passing on equal defaults.
        int pad_bank = -1;
        int logic_bank = -2;
        // The output pad's own element has no bank datum read here; the bank comes from its parent
        // in the placement hierarchy.
        die->get_int_data(place->get_hierarchy_info()->get_parent(out_pad), DEV_DIE_INFO_INT_IO_BANK_ID, pad_bank);
        die->get_int_data(logic, DEV_DIE_INFO_INT_IO_BANK_ID, logic_bank);
        EXPECT_EQ(logic_bank, pad_bank);
        if (family == DEV_FAMILY_TORVIK) {
            EXPECT_EQ(place->get_place_block(logic)->get_x(), place->get_place_block(out_pad)->get_x());
            EXPECT_EQ(place->get_place_block(logic)->get_y(), place->get_place_block(out_pad)->get_y());
        }
        // A full fit must release every library object it took.
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

TEST(FtkModuleOct, LogicAtomsPlacedOnOneBlockAreMergedAfterPlacement) {
    // Three terminated outputs in bank B2 of the Dralen part, which one logic block
    // serves, and one in bank B3.
    DESIGN_BUILDER b("merge", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* cal = add_rzq(b, "rzq");
    // Each output is fixed to the pin named in its atom name, for example "oPIN_B3" on PIN_B3.
    for (const char* pin : {"PIN_B3", "PIN_B5", "PIN_B7"}) add_terminated_output(b, std::string("o") + pin, cal, pin);
    add_terminated_output(b, "alone", cal, "PIN_C3");
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, b.take());
    ASSERT_TRUE(compile.run());

    CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
    std::vector<CDB_ATOM_NODE*> survivors;
    for (const char* name : {"oPIN_B3|oct", "oPIN_B5|oct", "oPIN_B7|oct"})
        if (CDB_ATOM_NODE* atom = netlist_atom_named(netlist, name)) survivors.push_back(atom);
    // After the fit, exactly one of the three logic atoms may be left; the others are merged into
    // it.
    ASSERT_EQ(survivors.size(), 1u);
    for (const char* obuf : {"oPIN_B3~output", "oPIN_B5~output", "oPIN_B7~output"}) {
        SCOPED_TRACE(obuf);
        CDB_ATOM_ITERM* term = netlist_atom_named(netlist, obuf)->get_input_term_by_type(DB_IPORT_SERIESTERMINATIONCONTROL);
        ASSERT_NE(term, nullptr);
        ASSERT_NE(term->get_source(), nullptr);
        // Every output buffer in the group must now take its termination control from the
        // survivor.
        EXPECT_EQ(term->get_source()->get_my_node(), survivors[0]);
    }
    CDB_ATOM_NODE* alone = netlist_atom_named(netlist, "alone|oct");
    ASSERT_NE(alone, nullptr);
    // The B3 output keeps a logic atom of its own, on a different block from the merged one.
    EXPECT_NE(alone->get_location_index(), survivors[0]->get_location_index());
}

TEST(FtkModuleOct, FactoryAndModuleTexts) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.setup();
    // With no module created yet, the lookup trips the module-existence check rather than a
    // null-argument check.
    FTK_EXPECT_INTERNAL_ERROR(ftk_get_oct_cal_block_for_io(nullptr), "s_ftk_oct_module");
    // Without a module the switch reaches nothing.
    ftk_module_oct_set_skip_create_design(nullptr, true);

    std::unique_ptr<FTK_MODULE_OCT> oct(ftk_create_oct_module());
    EXPECT_EQ(oct->name(), "FTK_MODULE_OCT");
    EXPECT_FALSE(oct->skips_create_design());
    // Only one module may exist at a time; a second create while this one lives is an internal
    // error.
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_oct_module(), "s_ftk_oct_module == NULL");

    std::string text = "untouched";
    EXPECT_TRUE(oct->user_type_description(FPP_SYMBOL::lookup("OCT_CAL_BLOCK"), text));
    EXPECT_EQ(text, "OCT calibration block");
    EXPECT_TRUE(oct->user_type_description(FPP_SYMBOL::lookup("OCT_LOGIC_BLOCK"), text));
    EXPECT_EQ(text, "OCT logic block");
    // On false the output text is left unchanged, so it still holds the previous description.
    EXPECT_FALSE(oct->user_type_description(FPP_SYMBOL::lookup("IO_CLUSTER"), text));
    EXPECT_EQ(text, "OCT logic block");

    std::vector<FPP_SYMBOL> types;
    oct->get_cell_type_symbols_from_dev_element(DEV_ELEMENT_OCT_CAL_BLOCK, types);
    EXPECT_EQ(types, std::vector<FPP_SYMBOL>{FPP_SYMBOL::lookup("OCT_CAL_BLOCK")});
    // types still holds the calibration symbol from the previous call, which fails the check that
    // the output vector starts empty.
    FTK_EXPECT_INTERNAL_ERROR(oct->get_cell_type_symbols_from_dev_element(DEV_ELEMENT_OCT_LOGIC_BLOCK, types),
                              "symbols.empty()");
    types.clear();
    compile.capture().enable_debug("FTK", 4);
    FTK_EXPECT_INTERNAL_ERROR(oct->get_cell_type_symbols_from_dev_element(DEV_ELEMENT_IO, types),
                              "unknown dev_element element");
    EXPECT_TRUE(types.empty());
    // The unknown element also leaves a debug line at level 4, which is why debug output was
    // enabled just before.
    EXPECT_TRUE(compile.capture().has_debug_line_containing("Unknown dev_element element 163"));

    // A module gone makes room for the next compile's.
    oct.reset();
    // Destroying the module frees the single slot, so creating another no longer counts as a
    // second module.
    oct.reset(ftk_create_oct_module());
    EXPECT_NE(oct, nullptr);
}
