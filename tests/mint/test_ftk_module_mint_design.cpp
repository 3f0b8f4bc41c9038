// The memory-interface module's design stage: the netlist scan and the module's
// requirement, the ledger of unclustered atoms with its leftover check and late
// clustering, the DLL and leveling-delay-chain cells, the chain of cell-building steps
// and the module's stages in whole fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/wys_info.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_module.h"

namespace {

using STRINGS = std::vector<std::string>;
using EDIT = std::function<void(DESIGN_BUILDER&)>;
using SETTINGS = std::vector<std::pair<const char*, bool>>;

// This line is written once when the requirement check finds no memory-interface atoms.
const char* const DISABLED_LINE = "FTK_MODULE_MINT will be disabled -- found no memory interface atoms on the netlist!";
// This exact line marks a requirement probe. Design scans write it with a ": Found N MINT atoms"
// suffix, which makes it a different line, so the two are counted apart.
const char* const SCAN_LINE = "FTK_MODULE_LVDS_MT   FTK_MODULE_MINT::scan_netlist_for_mint_atoms";

// A design on the family's default part with the modules a fit makes, the clock and
// memory-interface modules on; refresh() rebuilds the periphery device and design as a
// periphery operation does. `after`, a design stage after every module's, sees what
// the memory-interface stage left, even when it failed.
class MINT_DESIGN {
public:
    // `edit` may be empty, giving a design with no atoms. `settings` are applied after the two
    // modules are enabled, so they can also switch those modules off.
    MINT_DESIGN(DEV_FAMILY_ENUM family, const EDIT& edit, const SETTINGS& settings = {},
                const FTK_TEST_STAGE_FN& after = {}) {
        DESIGN_BUILDER b("mint_design", family);
        if (edit) edit(b);
        m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(family, FTK_TEST_MODULE_DESC{},
                                                              catalogue_build_default_device(family), b.take(), false);
        compile().set_on("ftk_periphery_placement_module_mint_enable");
        compile().set_on("ftk_periphery_placement_module_clocks_enable");
        for (const auto& [key, on] : settings) on ? compile().set_on(key) : compile().set_off(key);
        // The placement utility singleton is created per design. The destructor destroys it.
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        // The module is found by type among the environment's modules. If none matches, `m_mint`
        // stays null, which is why the tests assert on it.
        for (FPP_MODULE* candidate : fpp_env()->modules())
            if (FTK_MODULE_MINT* mint = dynamic_cast<FTK_MODULE_MINT*>(candidate)) m_mint = mint;
        // The test module is added after the fixture's modules, so its design stage runs after the
        // memory-interface stage.
        if (after) {
            FTK_TEST_MODULE_DESC desc;
            desc.design_stage = after;
            fpp_env()->add_module(new FTK_TEST_MODULE(desc));
        }
    }
    // The atom-modification utility is destroyed before the singleton, and both before the
    // fixture's design goes away.
    ~MINT_DESIGN() {
        // A refresh ended by an internal error leaves the utility's atom-modification utility.
        FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->destroy_atom_mod_util();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    MINT_DESIGN(const MINT_DESIGN&) = delete;
    MINT_DESIGN& operator=(const MINT_DESIGN&) = delete;

    // Rebuilds the device and design as a periphery operation would. It returns false when a
    // module's design stage fails.
    bool refresh() { return ftk_test_refresh_as_operation(fpp_env()); }
    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    FPP_ENV* fpp_env() const { return m_fixture->fpp_env(); }
    FTK_MODULE_MINT* mint() const { return m_mint; }
    CDB_ATOM_NODE* atom(const std::string& name) const {
        FITCC_DESIGN* design = m_fixture->env()->get_design();
        // Ids run from 0 up to the maximum inclusive. The first atom whose name matches is
        // returned, or null if none does.
        for (int id = 0; id <= design->get_max_atom_id(); ++id)
            if (name == design->get_atom_name(id)) return design->get_cdb_atom_node(id);
        return nullptr;
    }
    FPP_CELL* cell(const std::string& name) const {
        for (FPP_CELL* c : fpp_env()->get_design()->get_cells())
            if (c->name() == name) return c;
        return nullptr;
    }
    // The atom names in the ledger, in its order.
    STRINGS ledger() const {
        STRINGS names;
        for (const auto& entry : m_mint->m_unclustered_mint_atom_map)
            names.push_back(FTK_MODULE::get_atom_name(entry.second));
        return names;
    }
    // Only whole-line matches are counted.
    int count_debug(const std::string& line) {
        const STRINGS texts = capture().debug_texts("FTK");
        return static_cast<int>(std::count(texts.begin(), texts.end(), line));
    }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    FTK_MODULE_MINT* m_mint = nullptr;
};

// A pin "io" driven through its output buffer "io~output".
CDB_ATOM_NODE* add_output_pin(DESIGN_BUILDER& b) {
    // The output buffer is returned so that callers can drive its termination control or its
    // input.
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "io");
    CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "io~output");
    b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
    return obuf;
}

// The flip-flop's Q is passed to `b.output`, then the flip-flop is returned for connecting.
CDB_ATOM_NODE* add_ff(DESIGN_BUILDER& b, const char* name) {
    CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, name);
    b.output(ff, DB_OPORT_Q);
    return ff;
}

// `links` on a port includes the links that leave the cell. Only those whose destination is `cell`
// are kept.
std::vector<FPP_LINK> links_into(FPP_CELL* cell, FPP_SYMBOL port) {
    std::vector<FPP_LINK> into;
    for (const FPP_LINK& link : cell->links(port))
        if (link.dst() == cell) into.push_back(link);
    return into;
}

}  // namespace

// Each case's netlist decides whether the module is required and which atoms the design scan
// records. The cheaper requirement probe must record none of them.
TEST(FtkModuleMintRequirement, TheNetlistDecidesWhatIsRecordedAndWhatIsRequired) {
    struct CASE {
        const char* name;
        EDIT edit;
        bool required;
        STRINGS recorded;
    };
    const CASE cases[] = {
        {"an output pin", [](DESIGN_BUILDER& b) { add_output_pin(b); }, false, {}},
        {"a PHY clock buffer",
         [](DESIGN_BUILDER& b) { b.add_atom(CDB_ATOM_BASIC_PHY_CLKBUF, "phy_clkbuf"); }, true, {}},
        {"an output buffer with its termination control connected",
         [](DESIGN_BUILDER& b) {
             // A flip-flop drives the buffer's termination control, which is enough to make the
             // module required.
             b.connect(add_ff(b, "oct_ff"), DB_OPORT_Q, add_output_pin(b), DB_IPORT_DYNAMICTERMINATIONCONTROL);
         },
         true, {}},
        {"an I/O configuration", [](DESIGN_BUILDER& b) { b.add_atom(CDB_ATOM_BASIC_IO_CONFIG, "io_config"); }, true,
         {}},
        {"a delay chain off the DQS loop-back path",
         [](DESIGN_BUILDER& b) {
             CDB_ATOM_NODE* chain = b.add_atom(CDB_ATOM_BASIC_DELAY_CHAIN, "chain");
             b.connect(add_ff(b, "ff"), DB_OPORT_Q, chain, DB_IPORT_DATAIN);
             b.connect(chain, DB_OPORT_DATAOUT, add_output_pin(b), DB_IPORT_BUFFER_IN);
         },
         false, {}},
        {"a DLL and a leveling delay chain",
         [](DESIGN_BUILDER& b) {
             b.add_atom(CDB_ATOM_BASIC_DLL, "dll");
             b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, "ldc");
         },
         true, STRINGS{"dll", "ldc"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        MINT_DESIGN t(DEV_FAMILY_TORVIK, c.edit);
        FTK_MODULE_MINT* mint = t.mint();
        ASSERT_NE(mint, nullptr);
        EXPECT_EQ(mint->is_required(), c.required);
        // The disabled line appears exactly when the module is not required.
        EXPECT_EQ(t.count_debug(DISABLED_LINE), c.required ? 0 : 1);
        EXPECT_TRUE(mint->m_unclustered_mint_atom_map.empty());
        // The design scan answers alike and records what the probe left out.
        EXPECT_EQ(mint->scan_netlist_for_mint_atoms(false), c.required);
        EXPECT_EQ(t.ledger(), c.recorded);
        // The clean-up empties the ledger before the case's design is torn down.
        mint->cleanup_design();
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

// The requirement probe runs once. A second query and a later device build reuse its answer
// without writing the scan line again.
TEST(FtkModuleMintRequirement, TheFirstAnswerHolds) {
    MINT_DESIGN t(DEV_FAMILY_DRALEN, [](DESIGN_BUILDER& b) { add_output_pin(b); }, {{"ftk_module_mint_debug", true}});
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    EXPECT_FALSE(mint->is_required());
    EXPECT_FALSE(mint->is_required());
    EXPECT_EQ(t.count_debug(SCAN_LINE), 1);
    EXPECT_EQ(t.count_debug(DISABLED_LINE), 1);
    // A device build asks again and runs none of the module's stages.
    ASSERT_TRUE(t.refresh());
    EXPECT_FALSE(t.fpp_env()->is_module_required(mint));
    EXPECT_EQ(t.count_debug(SCAN_LINE), 1);
    // The module is not required, so even the "skipped" line of its dq-group step is absent.
    EXPECT_EQ(t.count_debug("create_dq_groups not available: skipped"), 0);
}

// With autodisable off, the module is required without any scan. `m_netlist_scanned` stays false
// and neither line is written.
TEST(FtkModuleMintRequirement, WithoutAutodisableTheModuleIsRequiredUnscanned) {
    MINT_DESIGN t(DEV_FAMILY_MIRTEL, [](DESIGN_BUILDER& b) { add_output_pin(b); },
                  {{"ftk_module_mint_autodisable", false}, {"ftk_module_mint_debug", true}});
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    EXPECT_TRUE(mint->is_required());
    EXPECT_FALSE(mint->m_netlist_scanned);
    EXPECT_EQ(t.count_debug(SCAN_LINE), 0);
    EXPECT_EQ(t.count_debug(DISABLED_LINE), 0);
    // Its design stage then runs and finds nothing.
    ASSERT_TRUE(t.refresh());
    // After the refresh, the design stage writes its own scan line with a count of zero, and the
    // DLL step runs over nothing.
    EXPECT_EQ(t.count_debug(SCAN_LINE + std::string(": Found 0 MINT atoms")), 1);
    EXPECT_EQ(t.count_debug("MINT: Created 0 DLL, 0 offset and 0 LDC cells"), 1);
}

TEST(FtkModuleMintScan, ProbeDesignScanAndCleanUp) {
    MINT_DESIGN t(DEV_FAMILY_TORVIK, ftk_test_add_mint_interface_atoms, {{"ftk_module_mint_debug", true}});
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // The probe leaves nothing behind.
    EXPECT_TRUE(mint->is_required());
    EXPECT_TRUE(mint->m_unclustered_mint_atom_map.empty());
    EXPECT_TRUE(mint->m_cps_atom_to_dup_group.empty());

    // The DQS configuration's termination delay chain is off the loop-back path.
    const STRINGS recorded{"cps0", "cps1", "dqs_config", "dqs_delay_chain"};
    EXPECT_TRUE(mint->scan_netlist_for_mint_atoms(false));
    EXPECT_EQ(t.ledger(), recorded);
    // Both cps atoms get a duplicate group keyed by their own id, holding only that id.
    ASSERT_EQ(mint->m_cps_atom_to_dup_group.size(), 2u);
    for (const char* name : {"cps0", "cps1"}) {
        const unsigned id = t.atom(name)->get_id();
        const FTK_DUP_ATOM_GROUP* group = mint->m_cps_atom_to_dup_group.at(id);
        EXPECT_EQ(group->m_orig_atom_id, id);
        EXPECT_EQ(group->m_atom_ids, FTK_DUP_ATOM_GROUP::ATOM_ID_SET{id});
    }
    // Each scan, the probe too, lists what it records.
    for (const std::string& name : recorded) {
        // The probe and the design scan each write one line per recorded atom, so every name
        // appears twice.
        EXPECT_EQ(t.count_debug("FTK_MODULE_LVDS_MT      " + FTK_MODULE::atom_to_string(t.atom(name)) + "\tNO LOCATION"),
                  2)
            << name;
    }
    EXPECT_EQ(t.count_debug(SCAN_LINE + std::string(": Found 4 MINT atoms")), 2);

    // A second design stage without the clean-up between.
    FTK_EXPECT_INTERNAL_ERROR(mint->scan_netlist_for_mint_atoms(false), "m_unclustered_mint_atom_map.size() == 0");

    // The groups are copied so the test can show that the clean-up and the rescan keep them
    // intact.
    const FTK_MODULE_MINT::FTK_DUP_GROUP_MAP groups = mint->m_cps_atom_to_dup_group;
    EXPECT_TRUE(mint->cleanup_design());
    // The clean-up empties the ledger only. The duplicate groups survive it, and the rescan
    // rebuilds the same ledger.
    EXPECT_TRUE(mint->m_unclustered_mint_atom_map.empty());
    EXPECT_EQ(mint->m_cps_atom_to_dup_group, groups);
    EXPECT_TRUE(mint->scan_netlist_for_mint_atoms(false));
    EXPECT_EQ(t.ledger(), recorded);
    EXPECT_EQ(mint->m_cps_atom_to_dup_group, groups);
}

TEST(FtkModuleMintLeftovers, EveryAtomLeftIsOneSubMessageInIdOrder) {
    MINT_DESIGN t(DEV_FAMILY_DRALEN, [](DESIGN_BUILDER& b) {
        b.add_atom(CDB_ATOM_BASIC_DLL, "dll");
        b.add_atom(CDB_ATOM_BASIC_DQS_CONFIG, "cfg");
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FITCC_MSGR msgr(FITCC_ENV::s_env);
    // Before any scan the ledger is empty, so the check passes and reports nothing.
    EXPECT_TRUE(mint->do_unclustered_atom_legality_check(msgr));
    EXPECT_TRUE(t.capture().records().empty());

    ASSERT_TRUE(mint->scan_netlist_for_mint_atoms(false));
    // After the scan both atoms are left unclustered, so the check fails with one record.
    EXPECT_FALSE(mint->do_unclustered_atom_legality_check(msgr));
    const std::vector<MSG_RECORD> records = t.capture().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 184023u);
    EXPECT_EQ(records[0].text, "Fitter detected an unsupported memory interface hardware configuration");
    EXPECT_EQ(records[0].identifier, "EFTK_FTK_UNSUPPORTED_MINT_CONFIGURATION");
    ASSERT_EQ(records[0].sub_messages.size(), 2u);
    // `dll` is added before `cfg`, so it has the lower id and comes first.
    const char* const names[] = {"dll", "cfg"};
    for (size_t i = 0; i < 2; ++i) {
        const MSG_RECORD& sub = records[0].sub_messages[i];
        CDB_ATOM_NODE* atom = t.atom(names[i]);
        EXPECT_EQ(sub.number, 184024u);
        // Each sub-message names the atom's wysiwyg type for the family and its name.
        EXPECT_EQ(sub.text, std::string(WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), DEV_FAMILY_DRALEN)) +
                                " node \"" + names[i] + "\" has an illegal configuration");
        EXPECT_EQ(sub.atom_ids, std::vector<unsigned>{atom->get_id()});
        // Each leftover also writes one tab-prefixed debug line.
        EXPECT_EQ(t.count_debug("\t " + FTK_MODULE::atom_to_string(atom)), 1);
    }
    EXPECT_EQ(t.count_debug("FTK_MODULE_MINT::create_design: Finished with 2 unclustered MINT atoms:"), 1);
}

TEST(FtkModuleMintLeftovers, LateClusteringTakesOnlyConfigurationsThatReachABlock) {
    // With no block, the design stage can cluster none of the interface's atoms.
    FTK_TEST_MINT_INTERFACE_OPTIONS bare;
    bare.block = false;
    FTK_TEST_MINT_INTERFACE t(DEV_FAMILY_TORVIK, bare, [](DESIGN_BUILDER& b) {
        // `lone_config` drives nothing but a design output, so no block can ever reach it.
        CDB_ATOM_NODE* lone = b.add_atom(CDB_ATOM_BASIC_DQS_CONFIG, "lone_config");
        b.output(lone, DB_OPORT_CONFIGOUT);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // The design stage's scan left the interface's atoms: no step takes them yet.
    const auto ledger = [mint]() {
        STRINGS names;
        for (const auto& entry : mint->m_unclustered_mint_atom_map)
            names.push_back(FTK_MODULE::get_atom_name(entry.second));
        return names;
    };
    ASSERT_EQ(ledger(), (STRINGS{"cps0", "cps1", "dqs_config", "dqs_delay_chain", "lone_config"}));
    // dqs_config sets the delay of dq0's termination chain, which a block now holds.
    FPP_CELL* block = mint->create_new_dqslb_cell();
    block->add_child(t.cell("dq0~oct_dc"));
    // Late clustering takes only `dqs_config` and leaves the other four in the ledger.
    EXPECT_TRUE(mint->process_remaining_unclustered_atoms());
    EXPECT_EQ(ledger(), (STRINGS{"cps0", "cps1", "dqs_delay_chain", "lone_config"}));
    ASSERT_NE(t.cell("dqs_config"), nullptr);
    EXPECT_EQ(t.cell("dqs_config")->ancestor(mint->DQS_LOGIC_BLOCK), block);

    FITCC_MSGR msgr(FITCC_ENV::s_env);
    EXPECT_FALSE(mint->do_unclustered_atom_legality_check(msgr));
    const std::vector<MSG_RECORD> records = t.capture().records();
    ASSERT_EQ(records.size(), 1u);
    STRINGS reported;
    for (const MSG_RECORD& sub : records[0].sub_messages) reported.push_back(sub.atom_names.at(0));
    // The check reports the remaining atoms in ledger order, one sub-message each.
    EXPECT_EQ(reported, (STRINGS{"cps0", "cps1", "dqs_delay_chain", "lone_config"}));
}

namespace {

// The DLL side on the family's part, with a flip-flop on the PLL DLL output besides the
// DLL.
EDIT dll_side(bool offset_ctrl) {
    // `offset_ctrl` decides whether the helper adds the DLL offset control. The flip-flop clocked
    // by `dll_output` is a load that must get no link.
    return [offset_ctrl](DESIGN_BUILDER& b) {
        ftk_test_add_mint_dll_atoms(b, offset_ctrl);
        b.connect(b.atom("dll_output"), DB_OPORT_CLKOUT, add_ff(b, "dll_output_ff"), DB_IPORT_CLK);
    };
}

}  // namespace

// A full refresh builds the DLL, its offset control, two leveling chains and the links among them
// and the clock cells.
TEST(FtkModuleMintDllCells, CellsAndLinksOfTheDllSide) {
    MINT_DESIGN t(DEV_FAMILY_TORVIK, dll_side(true), {{"ftk_module_mint_debug", true}});
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    ASSERT_TRUE(t.refresh());
    EXPECT_TRUE(t.capture().internal_errors().empty());

    FPP_CELL* dll = t.cell("dll");
    ASSERT_NE(dll, nullptr);
    // The DLL cell is owned by the module and is the only entry in `m_dll_cells`.
    EXPECT_EQ(dll->type(), mint->DLL);
    EXPECT_EQ(dll->module(), mint);
    EXPECT_EQ(std::vector<FPP_CELL*>(mint->m_dll_cells.begin(), mint->m_dll_cells.end()),
              std::vector<FPP_CELL*>{dll});
    FPP_CELL* ldc0 = t.cell("ldc0");
    FPP_CELL* ldc1 = t.cell("ldc1");
    ASSERT_NE(ldc0, nullptr);
    ASSERT_NE(ldc1, nullptr);
    EXPECT_EQ(ldc0->type(), mint->LEVELING_DELAY_CHAIN);
    EXPECT_EQ(ldc1->type(), mint->LEVELING_DELAY_CHAIN);

    // Delay control from the DLL where the netlist has it.
    const std::vector<FPP_LINK> delay0 = links_into(ldc0, mint->DELAYCTRL);
    ASSERT_EQ(delay0.size(), 1u);
    EXPECT_EQ(delay0[0].src(), dll);
    EXPECT_EQ(delay0[0].src_port(), mint->DELAYCTRL);
    // `ldc1` has no DLL delay control in the netlist, so it gets no DELAYCTRL link.
    EXPECT_TRUE(links_into(ldc1, mint->DELAYCTRL).empty());

    // Both chains' clocks from the clock buffer's multiplexer group.
    FPP_CELL* clkena = t.cell("ldc_clk");
    ASSERT_NE(clkena, nullptr);
    EXPECT_EQ(clkena->type(), mint->CLKENA);
    for (FPP_CELL* ldc : {ldc0, ldc1}) {
        const std::vector<FPP_LINK> clocks = links_into(ldc, mint->IPORT_LEVELING_DELAY_CLKIN);
        ASSERT_EQ(clocks.size(), 1u) << ldc->name();
        // The link comes from the clock-enable cell's multiplexer-group ancestor, not from the
        // clock-enable cell itself.
        EXPECT_EQ(clocks[0].src(), clkena->ancestor(mint->CLKMUX_GROUP));
        EXPECT_EQ(clocks[0].src_port(), mint->CLKENA_OPORT_OUTCLK);
    }

    // One link from the PLL group of the DLL output; its flip-flop load gets none.
    FPP_CELL* output = t.cell("dll_output");
    ASSERT_NE(output, nullptr);
    ASSERT_NE(output->parent(), nullptr);
    const std::vector<FPP_LINK> clock = links_into(dll, mint->CLKIN);
    ASSERT_EQ(clock.size(), 1u);
    // The DLL's clock comes from the PLL group holding `dll_output`, through its DLLOUT port.
    EXPECT_EQ(clock[0].src(), output->parent());
    EXPECT_EQ(clock[0].src()->type(), mint->FFPLL_GROUP);
    EXPECT_EQ(clock[0].src_port(), mint->DLLOUT);

    FPP_CELL* offset = t.cell("dll_offset");
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->type(), mint->DLL_OFFSET_CTRL);
    const std::vector<FPP_LINK> offset_links = links_into(offset, mint->DLLIN);
    ASSERT_EQ(offset_links.size(), 1u);
    EXPECT_EQ(offset_links[0].src(), dll);
    EXPECT_EQ(offset_links[0].src_port(), mint->OFFSETCTRLOUT);

    // Every DLL-side atom was clustered, so the ledger is empty after the stage.
    EXPECT_TRUE(mint->m_unclustered_mint_atom_map.empty());
    EXPECT_EQ(t.count_debug("MINT: Created 1 DLL, 1 offset and 2 LDC cells"), 1);

    // The placement set-up: the module steers the DLL side and the PLL group feeding the
    // DLL, which prefers a high-speed PLL location.
    FPP_CELL* pll_group = output->parent();
    for (FPP_CELL* steered : {dll, ldc0, ldc1, pll_group}) EXPECT_EQ(steered->module(), mint) << steered->name();
    const FPP_REQUIREMENT high_speed = pll_group->requirement(mint->MINT_HIGH_SPEED_PLL);
    EXPECT_EQ(high_speed.name(), mint->MINT_HIGH_SPEED_PLL);
    EXPECT_EQ(high_speed.value(), FPP_NULL);
    EXPECT_EQ(high_speed.amount(), 1);
    // The requirement carries no value and an amount of 1. The test pins its kind as well.
    EXPECT_EQ(high_speed.kind(), 2);
    // The whole-group requirement is present exactly when the merge-group requirement is.
    EXPECT_EQ(pll_group->has_requirement(mint->MINT_WHOLE_FFPLL_GROUP),
              pll_group->has_requirement(mint->FFPLL_MERGE_GROUP));

    // The design's clean-up forgets the DLL cells.
    t.fpp_env()->delete_design();
    EXPECT_TRUE(mint->m_dll_cells.empty());
}

TEST(FtkModuleMintDllCells, AnOffsetControlOnAFamilyWithoutThemIsAnInternalError) {
    MINT_DESIGN t(DEV_FAMILY_DRALEN, dll_side(true));
    ASSERT_NE(t.mint(), nullptr);
    // DEV_FAMILY_DRALEN has no DLL offset resources, so the offset control raises an internal
    // error during the refresh.
    FTK_EXPECT_INTERNAL_ERROR(t.refresh(), "num_dll_offsets == 0");
    // Every offset cell was made before the report.
    ASSERT_NE(t.cell("dll_offset"), nullptr);
    EXPECT_EQ(t.cell("dll_offset")->type(), t.mint()->DLL_OFFSET_CTRL);
}

TEST(FtkModuleMintDllCells, TheSkipSettingLeavesTheDllWithoutItsPllLink) {
    // With the skip setting on, the DLL gets no CLKIN link from the PLL group, while the leveling
    // chain still gets its delay control.
    MINT_DESIGN t(DEV_FAMILY_MIRTEL, dll_side(false), {{"ftk_module_mint_skip_pll_dll_connections", true}});
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    ASSERT_TRUE(t.refresh());
    ASSERT_NE(t.cell("dll"), nullptr);
    EXPECT_TRUE(links_into(t.cell("dll"), mint->CLKIN).empty());
    EXPECT_EQ(links_into(t.cell("ldc0"), mint->DELAYCTRL).size(), 1u);
}

// Each case makes one step fail through the hook. The refresh fails, the steps before it have run,
// and the later steps have not.
TEST(FtkModuleMintDesignStage, AFailedStepEndsTheChain) {
    struct CASE {
        const char* failing;
        // Lines of steps that still ran, and the first of those that must not.
        STRINGS ran;
        const char* not_run;
    };
    const CASE cases[] = {
        {"create_dqslb_fifo_control_cells", {"MINT: Created 0 CPS cells and 0 new DQSLBs"},
         "MINT: Created 0 IO_CLK_DIV cells and 0 new DQSLBs"},
        // The later steps write no line of their own here: the steps asked tell.
        {"create_dq_groups", {"MINT: Created 0 IO_CLK_DIV cells and 0 new DQSLBs"}, nullptr},
        {"create_dqslb_dynamic_oct_ctrl_path_cells", {}, nullptr},
        {"create_hmcphy_cells", {}, nullptr},
        {"duplicate_ldc_cells", {}, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.failing);
        // -1 stays only if the later design stage never ran. It is reset to 0 before counting DLL
        // cells.
        int dll_cells_left = -1;
        MINT_DESIGN t(DEV_FAMILY_TORVIK, dll_side(false), {}, [&dll_cells_left](FTK_TEST_MODULE& module) {
            dll_cells_left = 0;
            for (FPP_CELL* cell : module.m_fpp_design->get_cells())
                if (cell->type().name() == "DLL") ++dll_cells_left;
            return true;
        });
        FTK_MODULE_MINT* mint = t.mint();
        ASSERT_NE(mint, nullptr);
        STRINGS asked;
        // The hook captures `c` and `asked` by reference. Both outlive the refresh within this
        // iteration.
        mint->m_design_step_hook = [&asked, &c](const char* step) {
            asked.push_back(step);
            return std::string(step) != c.failing ? FTK_MODULE_MINT::FTK_MINT_STEP_RUN
                                                  : FTK_MODULE_MINT::FTK_MINT_STEP_FAIL;
        };
        EXPECT_FALSE(t.refresh());
        // The failing step is the last one asked, and it is asked only once.
        EXPECT_EQ(asked.back(), c.failing);
        for (const std::string& line : c.ran) EXPECT_EQ(t.count_debug(line), 1) << line;
        if (c.not_run != nullptr) {
            EXPECT_EQ(t.count_debug(c.not_run), 0);
        }
        EXPECT_EQ(std::count(asked.begin(), asked.end(), std::string(c.failing)), 1);
        EXPECT_EQ(t.count_debug("setup_placement_callbacks not available: skipped"), 0);
        // Exactly one DLL cell is still in the design for the later stage, so a failed chain keeps
        // the cells already made.
        EXPECT_EQ(dll_cells_left, 1);
        // A step that reports failure is not an internal error.
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

namespace {

// Every step the design stage asks for runs, and is noted.
void note_steps(FTK_MODULE_MINT* mint, STRINGS& asked) {
    // `asked` is captured by reference, so the caller's vector must outlive every refresh that
    // uses this hook.
    mint->m_design_step_hook = [&asked](const char* step) {
        asked.push_back(step);
        return FTK_MODULE_MINT::FTK_MINT_STEP_RUN;
    };
}

}  // namespace

TEST(FtkModuleMintDesignStage, AnIoOutsideEveryGroupEndsTheChainAfterTheControlPaths) {
    // An output buffer with termination control connected but outside any DQ_GROUP.
    MINT_DESIGN t(DEV_FAMILY_MIRTEL, [](DESIGN_BUILDER& b) {
        b.connect(add_ff(b, "oct_ff"), DB_OPORT_Q, add_output_pin(b), DB_IPORT_DYNAMICTERMINATIONCONTROL);
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    STRINGS asked;
    note_steps(mint, asked);
    EXPECT_FALSE(t.refresh());
    ASSERT_FALSE(asked.empty());
    // The termination step fails with its user message, and no step after it is asked.
    EXPECT_EQ(asked.back(), "create_dqslb_dynamic_oct_ctrl_path_cells");
    ASSERT_EQ(t.capture().records().size(), 1u);
    EXPECT_EQ(t.capture().records().front().number, 184022u);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintDesignStage, EveryStepOfTheChainRunsInOrder) {
    MINT_DESIGN t(DEV_FAMILY_DRALEN, dll_side(false));
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    STRINGS asked;
    note_steps(mint, asked);
    ASSERT_TRUE(t.refresh());
    // These are all fourteen steps in the order the design stage asks for them. The chain ends
    // with the validation step.
    EXPECT_EQ(asked, (STRINGS{"create_dll_and_ldc_cells", "create_dqslb_postamble_sampling_path_cells",
                              "create_dqslb_mux_paths_cells", "create_dqslb_bus_path_cells",
                              "create_dqslb_lfifo_path_cells", "create_dqslb_fifo_control_cells",
                              "create_io_clock_divider_cells", "create_dq_groups",
                              "create_dqslb_dynamic_oct_ctrl_path_cells",
                              "create_dqslb_multi_rank_write_ctrl_path_cells", "create_config_clock_links",
                              "create_hmcphy_cells", "duplicate_ldc_cells", "validate_design"}));
    // A completed chain writes its op-group count line once.
    EXPECT_EQ(t.count_debug("MINT: Identified 0 MEMINT_OP_GROUPs"), 1);
}

namespace {

class FtkModuleMintStagesWholeFit : public ::testing::TestWithParam<DEV_FAMILY_ENUM> {};

// Counts whole-line matches in a captured list of debug lines.
int count_lines(const STRINGS& texts, const std::string& line) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), line));
}

}  // namespace

// The default design has no memory-interface atoms. Only the probe runs, so none of the module's
// stage lines appear.
TEST_P(FtkModuleMintStagesWholeFit, TheDefaultDesignRunsNoStageOfTheModule) {
    FTK_TEST_COMPILE compile(GetParam());
    compile.set_on("ftk_module_mint_debug");
    ASSERT_TRUE(compile.run());
    const STRINGS texts = compile.capture().debug_texts("FTK");
    EXPECT_EQ(count_lines(texts, DISABLED_LINE), 1);
    EXPECT_EQ(count_lines(texts, SCAN_LINE), 1);
    EXPECT_EQ(count_lines(texts, "MINT: Created 0 DLL, 0 offset and 0 LDC cells"), 0);
    EXPECT_EQ(count_lines(texts, "setup_placement_callbacks not available: skipped"), 0);
    EXPECT_EQ(count_lines(texts, "add_mint_pll_resources not available: skipped"), 0);
    EXPECT_TRUE(compile.capture().internal_errors().empty());
}

TEST_P(FtkModuleMintStagesWholeFit, WithoutAutodisableTheStagesRunInEveryPeripheryOperation) {
    FTK_TEST_COMPILE compile(GetParam());
    compile.set_on("ftk_module_mint_debug");
    compile.set_off("ftk_module_mint_autodisable");
    ASSERT_TRUE(compile.run());
    const STRINGS texts = compile.capture().debug_texts("FTK");
    EXPECT_EQ(count_lines(texts, DISABLED_LINE), 0);
    // With autodisable off, the design stage runs in each periphery operation. A whole fit runs at
    // least two of them.
    const int scans = count_lines(texts, SCAN_LINE + std::string(": Found 0 MINT atoms"));
    EXPECT_GE(scans, 2);
    // Each operation that scans also finishes the chain, so the op-group line count equals the
    // scan count.
    EXPECT_EQ(count_lines(texts, "MINT: Identified 0 MEMINT_OP_GROUPs"), scans);
    EXPECT_TRUE(compile.capture().internal_errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Families, FtkModuleMintStagesWholeFit,
                         ::testing::Values(DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL),
                         [](const ::testing::TestParamInfo<DEV_FAMILY_ENUM>& info) {
                             // The test names come from the family. Any family other than the
                             // first two is named "Mirtel".
                             return std::string(info.param == DEV_FAMILY_TORVIK   ? "Torvik"
                                                : info.param == DEV_FAMILY_DRALEN ? "Dralen"
                                                                                  : "Mirtel");
                         });
