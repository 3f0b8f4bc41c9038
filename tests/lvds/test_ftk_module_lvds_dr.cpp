// The Dralen and Mirtel LVDS modules: the factory, settings and the generator's seed,
// the vocabulary, the port symbols, the order of the stages and whole fits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/acf/acf_variables.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rand.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Re-exposes protected members of the Dralen module and of the shared base so tests can read
// settings, interned symbols, the generator and the DPA flag directly. It adds no behaviour, so
// constructing one runs the real module constructor and all of its setting reads and symbol
// interning.
class LDR_DR_PROBE : public FTK_MODULE_LVDS_DR {
public:
    using FTK_MODULE::m_debug;
    using FTK_MODULE_LVDS_DR::m_create_lvds_quadrant;
    using FTK_MODULE_LVDS_DR::m_enable_shared_re_handler;
    using FTK_MODULE_LVDS_DR::m_has_dpa_cells;
    using FTK_MODULE_LVDS_DR::m_jtag_pad_symbol;
    using FTK_MODULE_LVDS_DR::m_lvds_quadrant_symbol;
    using FTK_MODULE_LVDS_DR::m_verbose_debug;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_dpa_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_enable_merging;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_io_cluster_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_iport_io_re_in_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_ir_fifo_userdes_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_pll_dpa_output_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_pll_lvds_output_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_rand;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_serdes_dpa_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_test_mode;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_type_symbol;
};

// The Mirtel counterpart of the Dralen probe. Besides the shared members, it exposes the two port
// symbols that only the Mirtel vocabulary interns.
class LDR_MT_PROBE : public FTK_MODULE_LVDS_MT {
public:
    using FTK_MODULE::m_debug;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_enable_merging;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_io_cluster_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_iport_io_re_in_symbol;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_rand;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_test_mode;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_type_symbol;
    using FTK_MODULE_LVDS_MT::m_iport_loaden_symbol;
    using FTK_MODULE_LVDS_MT::m_iport_writeclk_symbol;
};

// A compile on the family's default part whose periphery placer holds only the modules a
// test adds; the host owns them.
class LVDS_DR_FIXTURE {
public:
    // Builds the compile on the family's default device, without the periphery placement utility.
    // Settings are applied before any test module is constructed, so every module a test adds
    // reads them.
    explicit LVDS_DR_FIXTURE(DEV_FAMILY_ENUM family, const std::vector<std::pair<const char*, bool>>& settings = {})
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(
              family, FTK_TEST_MODULE_DESC{}, catalogue_build_default_device(family), nullptr, false)) {
        // Each pair becomes a setting whose value is "on" for true and "off" for false.
        for (const auto& setting : settings) compile().set_setting(setting.first, setting.second ? "on" : "off");
    }
    // On the named part, after the periphery placement utility's modules but its LVDS
    // module, whose I/O clusters the channel locations need.
    LVDS_DR_FIXTURE(const char* part, const std::vector<std::pair<const char*, bool>>& settings)
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(
              DEV_FAMILY_DRALEN, FTK_TEST_MODULE_DESC{},
              catalogue_build_device(*catalogue_find_part_by_name(part)), nullptr, false)),
          m_with_util(true) {
        // The same setting mapping as the family constructor, applied before the utility below is
        // created.
        for (const auto& setting : settings) compile().set_setting(setting.first, setting.second ? "on" : "off");
        // The clock tree starts at the clock module's PLL LVDS output locations.
        compile().set_on("ftk_periphery_placement_module_clocks_enable");
        // The LVDS switch is off only while the singleton is created, so the utility builds its
        // other modules but no LVDS one.
        compile().set_off("ftk_periphery_placement_module_lvds_enable");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        // It is switched back on at once, so modules the test adds afterwards and later setting
        // reads see LVDS enabled.
        compile().set_on("ftk_periphery_placement_module_lvds_enable");
    }
    ~LVDS_DR_FIXTURE() {
        // Only the part constructor created the singleton. It is destroyed before the compile is
        // released, which reverses the order of creation.
        if (m_with_util) FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        // Releasing the fixture frees the compile, and with it the host that owns every module
        // added through add.
        m_fixture.reset();
    }
    // Copies are forbidden because each copy's destructor would destroy the singleton and the
    // compile again.
    LVDS_DR_FIXTURE(const LVDS_DR_FIXTURE&) = delete;
    LVDS_DR_FIXTURE& operator=(const LVDS_DR_FIXTURE&) = delete;

    // Ownership passes to the host environment. The same pointer comes back with the caller's
    // static type, so a test keeps probe access to what it added.
    template <typename MODULE>
    MODULE* add(MODULE* module) {
        m_fixture->fpp_env()->add_module(module);
        return module;
    }
    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    // The project options the modules read.
    CMP_PROJECT_OPTIONS* options() { return m_fixture->env()->get_cmp()->get_option_interface(); }
    // The device and design stages, through the host.
    bool refresh() {
        // The changed flag is raised on every call, so each refresh is requested the same way
        // however many ran before.
        m_fixture->fpp_env()->m_changed = true;
        return ftk_test_refresh_as_operation(m_fixture->fpp_env());
    }
    FPP_DEVICE* device() const { return m_fixture->device(); }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    // Records which constructor ran, so the destructor tears down only a singleton this fixture
    // created.
    bool m_with_util = false;
};

// While alive the host's symbol table is empty; the symbols made meanwhile die with it.
class LDR_EMPTY_SYMBOL_TABLE {
public:
    // Swaps the global table and symbol list into these members, which start empty. The statics
    // are therefore empty while this object lives.
    LDR_EMPTY_SYMBOL_TABLE() {
        // The list is swapped together with the table, so lookups and the name list stay
        // consistent with each other.
        m_table.swap(FPP_SYMBOL::s_table);
        m_symbols.swap(FPP_SYMBOL::s_symbols);
    }
    // Swapping back restores the original table and list. The ones built meanwhile, with every
    // symbol interned in this scope, end up in the members and are destroyed with them.
    ~LDR_EMPTY_SYMBOL_TABLE() {
        m_table.swap(FPP_SYMBOL::s_table);
        m_symbols.swap(FPP_SYMBOL::s_symbols);
    }
    // A copy would swap a second time and leave the statics in the wrong state.
    LDR_EMPTY_SYMBOL_TABLE(const LDR_EMPTY_SYMBOL_TABLE&) = delete;
    LDR_EMPTY_SYMBOL_TABLE& operator=(const LDR_EMPTY_SYMBOL_TABLE&) = delete;

    // Names come out in the order of s_symbols, which is the interning order the vocabulary test
    // compares against.
    static std::vector<std::string> texts() {
        std::vector<std::string> texts;
        for (const FPP_SYMBOL& symbol : FPP_SYMBOL::s_symbols) texts.push_back(symbol.name());
        return texts;
    }

private:
    FPP_SYMBOL::TABLE m_table;
    std::vector<FPP_SYMBOL> m_symbols;
};

// Sums total_objects over every usage entry whose name matches, so an object is counted however
// many entries share the name. Totals count from the last reset_totals call.
uint64_t ldr_site_total(const char* name) {
    uint64_t total = 0;
    for (const MEM_SITE_USAGE& site : MEM_MANAGER::get_default_segment().usage())
        if (site.name == name) total += site.total_objects;
    return total;
}

// Like the total, but it counts only objects still allocated at the time of the call.
uint64_t ldr_site_live(const char* name) {
    uint64_t live = 0;
    for (const MEM_SITE_USAGE& site : MEM_MANAGER::get_default_segment().usage())
        if (site.name == name) live += site.live_objects;
    return live;
}

}  // namespace

// For each family, the factory must return exactly one matching concrete class. The Dralen and
// Mirtel modules do not derive from FTK_MODULE_LVDS, since the cast to it must fail for them.
// Exactly one object must be allocated under the class's site.
TEST(FtkModuleLvdsDr, FactoryBuildsTheFamilysModule) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* site;
    };
    for (const CASE& c : {CASE{DEV_FAMILY_DRALEN, "FTK_MODULE_LVDS_DR"}, CASE{DEV_FAMILY_MIRTEL, "FTK_MODULE_LVDS_MT"},
                          CASE{DEV_FAMILY_TORVIK, "FTK_MODULE_LVDS"}}) {
        SCOPED_TRACE(c.site);
        LVDS_DR_FIXTURE f(c.family);
        // Totals are reset after the fixture is built, so only the factory's allocation is
        // counted.
        MEM_MANAGER::get_default_segment().reset_totals();
        FPP_MODULE* module = f.add(ftk_create_lvds_module(c.family));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(dynamic_cast<FTK_MODULE_LVDS_DR*>(module) != nullptr, c.family == DEV_FAMILY_DRALEN);
        EXPECT_EQ(dynamic_cast<FTK_MODULE_LVDS_MT*>(module) != nullptr, c.family == DEV_FAMILY_MIRTEL);
        EXPECT_EQ(dynamic_cast<FTK_MODULE_LVDS*>(module) != nullptr, c.family == DEV_FAMILY_TORVIK);
        EXPECT_EQ(ldr_site_total(c.site), 1u);
    }
}

// Runs once with no settings and once with all six flipped. Three enable flags default to on and
// the three debug or test flags default to off. m_has_dpa_cells starts false either way.
TEST(FtkModuleLvdsDr, SettingsLandInTheirMembers) {
    // Each setting against its default.
    const std::vector<std::pair<const char*, bool>> flipped = {
        {"ftk_module_lvds_enable_merging", false},       {"ftk_module_lvds_enable_shared_re_handler", false},
        {"ftk_module_lvds_create_lvds_quadrant", false}, {"ftk_module_lvds_debug", true},
        {"ftk_module_lvds_verbose_debug", true},         {"ftk_module_lvds_test_mode", true},
    };
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "defaults");
        // An empty vector of the same type, so the first pass leaves every setting at its default.
        const std::vector<std::pair<const char*, bool>> settings = flip ? flipped : decltype(flipped){};
        LVDS_DR_FIXTURE f(DEV_FAMILY_DRALEN, settings);
        const LDR_DR_PROBE* dr = f.add(new LDR_DR_PROBE());
        // The Mirtel probe is built in a Dralen compile and must still read the same settings.
        const LDR_MT_PROBE* mt = f.add(new LDR_MT_PROBE());
        EXPECT_EQ(dr->m_enable_merging, !flip);
        EXPECT_EQ(dr->m_enable_shared_re_handler, !flip);
        EXPECT_EQ(dr->m_create_lvds_quadrant, !flip);
        EXPECT_EQ(dr->m_debug, flip);
        EXPECT_EQ(dr->m_verbose_debug, flip);
        EXPECT_EQ(dr->m_test_mode, flip);
        EXPECT_FALSE(dr->m_has_dpa_cells);
        EXPECT_EQ(mt->m_enable_merging, !flip);
        EXPECT_EQ(mt->m_debug, flip);
        EXPECT_EQ(mt->m_test_mode, flip);
    }
}

// Both classes seed the generator the same way. A numeric fitter seed such as "42" gives seed 42,
// a non-numeric one gives 0, and an absent option gives 1. With fpp_randomize off the seed is 1
// even when the option says 42.
TEST(FtkModuleLvdsDr, GeneratorSeededFromTheProjectOption) {
    struct CASE {
        const char* name;
        bool randomize;
        const char* option;
        unsigned seed;
    };
    const CASE cases[] = {
        {"42", true, "42", 42},
        {"no number", true, "x", 0},
        {"absent", true, nullptr, 1},
        {"randomize off", false, "42", 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        LVDS_DR_FIXTURE f(DEV_FAMILY_MIRTEL, {{"fpp_randomize", c.randomize}});
        // The option is set only when the case has one; the absent case leaves it unset.
        if (c.option) f.options()->set_string_option(ACF_FITTER_SEED, c.option);
        LDR_DR_PROBE* dr = f.add(new LDR_DR_PROBE());
        LDR_MT_PROBE* mt = f.add(new LDR_MT_PROBE());
        // A fresh reference generator with the expected seed. Its first three draws must match
        // both modules' first three draws in step.
        FPP_RAND expected(c.seed);
        for (int draw = 0; draw < 3; ++draw) {
            const uint32_t number = expected.next();
            EXPECT_EQ(dr->m_rand->next(), number);
            EXPECT_EQ(mt->m_rand->next(), number);
        }
    }
}

// The table tags each name as shared (B), Dralen-only (D) or Mirtel-only (M). There are 51 shared
// rows, 8 Dralen rows and 2 Mirtel rows, giving 59 names for Dralen and 53 for Mirtel.
TEST(FtkModuleLvdsDr, VocabularyInterningOrderAndSharing) {
    // Rows of both classes, Dralen's only (D) and Mirtel's only (M), in interning order.
    const std::vector<std::pair<const char*, char>> vocabulary = {
        {"TYPE", 'B'}, {"IO_CLUSTER", 'B'}, {"NEGATIVE_PAD", 'B'}, {"DIFF_IO_IN", 'B'}, {"DIFF_IO_OUT", 'B'},
        {"PSEUDO_DIFF_IO_OUT", 'B'}, {"IO_INPUT_PATH", 'B'}, {"SE_IO", 'B'}, {"LVDS", 'B'},
        {"PROGRAMMING_PAD", 'D'}, {"JTAG_PAD", 'D'}, {"IR_FIFO_USERDES", 'B'}, {"NEGATIVE_FIFO", 'B'},
        {"SERDES_DPA", 'B'}, {"DPA_CLOCK_TREE", 'B'}, {"CORE_TO_IO_RE", 'B'}, {"IO_TO_CORE_RE", 'B'},
        {"LVDS_QUADRANT", 'D'}, {"LVDS_QUAD_INCLK", 'D'}, {"LVDS_QUAD_FCLK", 'D'}, {"LVDS_FCLK", 'D'},
        {"FRACTIONAL_PLL", 'B'}, {"F_PLL_GROUP", 'B'}, {"FPLL_GROUP", 'B'}, {"FFPLL_GROUP", 'B'},
        {"LVDS_HIGH_SPEED_PLL", 'D'}, {"PLL_OUTPUT_COUNTER", 'D'}, {"PLL_LVDS_OUTPUT", 'B'}, {"PLL_DPA_OUTPUT", 'B'},
        {"DIVFWDCLK", 'B'}, {"INCLK", 'B'}, {"LOOPBACK_IN", 'B'}, {"LOOPBACK_OUT", 'B'}, {"IPORT_BSLIPIN", 'B'},
        {"IPORT_DINFIFORX", 'B'}, {"OPORT_BSLIPOUT", 'B'}, {"OPORT_TXOUT", 'B'}, {"IPORT_WRITECLK", 'M'},
        {"IPORT_LOADEN", 'M'}, {"OPORT_DPA_ULVDSIN", 'B'}, {"IPORT_DPA_ULVDSOUT", 'B'}, {"OPORT_LVDSCLK", 'B'},
        {"OPORT_LOADEN", 'B'}, {"IPORT_RX_FCLK", 'B'}, {"IPORT_TX_FCLK", 'B'}, {"IPORT_RX_LOADEN", 'B'},
        {"IPORT_TX_LOADEN", 'B'}, {"IPORT_DPA_CLKIN_0", 'B'}, {"IPORT_DPA_CLKIN_1", 'B'}, {"OPORT_PH_OUT", 'B'},
        {"NEGATIVE_OBUF_IN_RE", 'B'}, {"NEGATIVE_IBUF_OUT_RE", 'B'}, {"IPORT_DPA_TXDATA0", 'B'},
        {"IPORT_DPA_TXDATA1", 'B'}, {"IPORT_DPA_TXDATA2", 'B'}, {"OPORT_IO_RE_OUT", 'B'},
        {"OPORT_DPA_RXDATA0", 'B'}, {"OPORT_DPA_RXDATA1", 'B'}, {"OPORT_DPA_RXDATA2", 'B'},
        {"OPORT_DPA_RXDATA3", 'B'}, {"IPORT_IO_RE_IN", 'B'},
    };
    // Keeps the shared rows plus the given family's rows, in table order.
    const auto texts_of = [&](char family) {
        std::vector<std::string> texts;
        for (const auto& row : vocabulary)
            if (row.second == 'B' || row.second == family) texts.push_back(row.first);
        return texts;
    };
    // These asserts check the table itself before it is compared with the modules.
    ASSERT_EQ(texts_of('D').size(), 59u);
    ASSERT_EQ(texts_of('M').size(), 53u);

    LVDS_DR_FIXTURE f(DEV_FAMILY_DRALEN);
    {
        // Within this empty scope, constructing the first probe interns exactly Dralen's names in
        // table order. The second probe finds them all already present, so the count stays at 59.
        LDR_EMPTY_SYMBOL_TABLE empty;
        std::unique_ptr<LDR_DR_PROBE> dr(new LDR_DR_PROBE());
        EXPECT_EQ(LDR_EMPTY_SYMBOL_TABLE::texts(), texts_of('D'));
        std::unique_ptr<LDR_DR_PROBE> second(new LDR_DR_PROBE());
        EXPECT_EQ(FPP_SYMBOL::s_symbols.size(), 59u);
        // The first and last rows, and Dralen's own ones, are filled.
        EXPECT_EQ(dr->m_type_symbol.name(), "TYPE");
        EXPECT_EQ(dr->m_iport_io_re_in_symbol.name(), "IPORT_IO_RE_IN");
        EXPECT_EQ(dr->m_jtag_pad_symbol.name(), "JTAG_PAD");
        // A Dralen-only symbol is the same in both instances, because re-interning an existing
        // name returns the existing symbol.
        EXPECT_EQ(second->m_lvds_quadrant_symbol, dr->m_lvds_quadrant_symbol);
    }
    {
        // The same check for Mirtel, on a fresh empty table, since the Dralen symbols were dropped
        // when the previous scope ended.
        LDR_EMPTY_SYMBOL_TABLE empty;
        std::unique_ptr<LDR_MT_PROBE> mt(new LDR_MT_PROBE());
        EXPECT_EQ(LDR_EMPTY_SYMBOL_TABLE::texts(), texts_of('M'));
        std::unique_ptr<LDR_MT_PROBE> second(new LDR_MT_PROBE());
        EXPECT_EQ(FPP_SYMBOL::s_symbols.size(), 53u);
        EXPECT_EQ(mt->m_type_symbol.name(), "TYPE");
        EXPECT_EQ(mt->m_iport_io_re_in_symbol.name(), "IPORT_IO_RE_IN");
        EXPECT_EQ(mt->m_iport_writeclk_symbol.name(), "IPORT_WRITECLK");
        EXPECT_EQ(second->m_iport_loaden_symbol, mt->m_iport_loaden_symbol);
    }

    // Built after the I/O module, the module shares its symbols.
    f.add(ftk_create_io_module());
    // Back in the real table, the I/O module has already interned IO_CLUSTER, so the lookup must
    // find it.
    const FPP_SYMBOL io_cluster = FPP_SYMBOL::lookup("IO_CLUSTER");
    ASSERT_NE(io_cluster, FPP_NULL);
    // A module built afterwards holds that existing symbol rather than a new one.
    EXPECT_EQ(f.add(new LDR_DR_PROBE())->m_io_cluster_symbol, io_cluster);
    EXPECT_EQ(f.add(new LDR_MT_PROBE())->m_io_cluster_symbol, io_cluster);
}

// Four element kinds map to the symbols the module stored at construction. Invalid input raises
// internal errors: the enum value and the integer -1 reach checks with different wording. Numeric
// GIDs are named after their block's element.
TEST(FtkModuleLvdsDr, SymbolsOfElementKindsAndBlocks) {
    LVDS_DR_FIXTURE f(DEV_FAMILY_DRALEN);
    const LDR_DR_PROBE* dr = f.add(new LDR_DR_PROBE());
    EXPECT_EQ(dr->get_fpp_symbol(DEV_ELEMENT_PLL_LVDS_OUTPUT), dr->m_pll_lvds_output_symbol);
    EXPECT_EQ(dr->get_fpp_symbol(DEV_ELEMENT_SERDES_DPA), dr->m_serdes_dpa_symbol);
    EXPECT_EQ(dr->get_fpp_symbol(DEV_ELEMENT_IR_FIFO_USERDES), dr->m_ir_fifo_userdes_symbol);
    EXPECT_EQ(dr->get_fpp_symbol(DEV_ELEMENT_PLL_DPA_OUTPUT), dr->m_pll_dpa_output_symbol);
    FTK_EXPECT_INTERNAL_ERROR(dr->get_fpp_symbol(DEV_ELEMENT_INVALID), "dev_element != DEV_ELEMENT_INVALID");
    FTK_EXPECT_INTERNAL_ERROR(dr->get_fpp_symbol(-1), "gid != DEV_ELEMENT_INVALID");

    // GID 0 is a block like any other.
    const DEV_ELEMENT_DESC* desc =
        f.compile().device()->get_die_info()->get_dygr_die_info()->get_element_desc(0);
    ASSERT_NE(desc, nullptr);
    // For a numeric GID, the symbol's name equals the debug string of the element enum in the
    // die's element description. Here that holds for GID 0.
    EXPECT_EQ(dr->get_fpp_symbol(0).name(), dstr_get_debug_string(desc->get_element_enum()));
}

TEST(FtkModuleLvdsDr, PortSymbolsOfBothClasses) {
    enum CLASSES { BOTH, DR_ONLY, MT_ONLY };
    struct CASE {
        CLASSES classes;
        bool input;
        DEV_ELEMENT_ENUM atom_type;
        int port_type;
        unsigned short index;
        const char* carrier;  // null: the null pair
        const char* port;
        const char* error;  // the internal error; nothing more is observed after one
    };
    // The expected message ends with the port type's entry in the string table, read at the same
    // index as the case's number, so the text follows whatever that table holds.
    const std::string unknown_writeclk = std::string("MINT: Unknown iport type ") + DB_INPUT_PORT_TYPE_STRING[4875];
    const std::string unknown_oport = std::string("DR_LVDS: Unknown oport type ") + DB_OUTPUT_PORT_TYPE_STRING[4356];
    // The cases show the index mattering only for the DPA clock input: index 0 gives _0, 1 gives
    // _1, and 2 fails. Indexes 5 and 7 on other ports still give their single names. Some ports
    // demand a particular atom type and fail on any other.
    const CASE cases[] = {
        {BOTH, true, DEV_ELEMENT_SERDES_DPA, 3372, 0, "SERDES_DPA", "IPORT_DPA_CLKIN_0", nullptr},
        {BOTH, true, DEV_ELEMENT_SERDES_DPA, 3372, 1, "SERDES_DPA", "IPORT_DPA_CLKIN_1", nullptr},
        {BOTH, true, DEV_ELEMENT_SERDES_DPA, 3372, 2, nullptr, nullptr, "index <= 1"},
        {BOTH, true, DEV_ELEMENT_SERDES_DPA, 3374, 5, "SERDES_DPA", "IPORT_RX_LOADEN", nullptr},
        {BOTH, true, DEV_ELEMENT_IR_FIFO_USERDES, 3362, 0, nullptr, nullptr, "atom_type == SERDES_DPA"},
        {BOTH, true, DEV_ELEMENT_IR_FIFO_USERDES, 4867, 0, "IR_FIFO_USERDES", "IPORT_DINFIFORX", nullptr},
        {MT_ONLY, true, DEV_ELEMENT_IR_FIFO_USERDES, 4875, 0, "IR_FIFO_USERDES", "IPORT_WRITECLK", nullptr},
        {MT_ONLY, true, DEV_ELEMENT_IR_FIFO_USERDES, 4869, 3, "IR_FIFO_USERDES", "IPORT_LOADEN", nullptr},
        {MT_ONLY, true, DEV_ELEMENT_SERDES_DPA, 4875, 0, nullptr, nullptr, "atom_type == IR_FIFO_USERDES"},
        {DR_ONLY, true, DEV_ELEMENT_IR_FIFO_USERDES, 4875, 0, nullptr, nullptr, unknown_writeclk.c_str()},
        {BOTH, false, DEV_ELEMENT_PLL_LVDS_OUTPUT, DB_OPORT_LVDSCLK, 0, "PLL_LVDS_OUTPUT", "OPORT_LVDSCLK", nullptr},
        {BOTH, false, DEV_ELEMENT_SERDES_DPA, 4604, 0, "SERDES_DPA", "DIVFWDCLK", nullptr},
        {BOTH, false, DEV_ELEMENT_IR_FIFO_USERDES, 5889, 7, "IR_FIFO_USERDES", "OPORT_TXOUT", nullptr},
        {BOTH, false, DEV_ELEMENT_SERDES_DPA, 4425, 0, nullptr, nullptr, "atom_type == PLL_DPA_OUTPUT"},
        {BOTH, false, DEV_ELEMENT_PLL_LVDS_OUTPUT, 4356, 0, nullptr, nullptr, unknown_oport.c_str()},
    };
    // Both probes are added to one Mirtel compile, and the same case table runs against each.
    LVDS_DR_FIXTURE f(DEV_FAMILY_MIRTEL);
    const FTK_MODULE_LVDS_DR_MT_IMPL* modules[] = {f.add(new LDR_DR_PROBE()), f.add(new LDR_MT_PROBE())};
    for (const CASE& c : cases) {
        for (int m = 0; m < 2; ++m) {
            // Skips the probe a one-class case is not meant for. For example, the Dralen-only
            // writeclk case runs on m == 0 alone.
            if ((c.classes == DR_ONLY && m == 1) || (c.classes == MT_ONLY && m == 0)) continue;
            const FTK_MODULE_LVDS_DR_MT_IMPL* module = modules[m];
            SCOPED_TRACE(std::string(m == 0 ? "DR " : "MT ") + (c.input ? "iport " : "oport ") +
                         std::to_string(c.port_type) + " index " + std::to_string(c.index));
            // The carrier symbol comes from the module itself, so each module is asked with a
            // symbol it interned.
            const FPP_SYMBOL type = module->get_fpp_symbol(c.atom_type);
            // Wrapped in a lambda so the identical call runs inside the error macro and on the
            // normal path.
            const auto ask = [&]() {
                return c.input ? module->iport_enum_to_symbol(type, DB_INPUT_PORT_TYPE(c.port_type), c.index)
                               : module->oport_enum_to_symbol(type, DB_OUTPUT_PORT_TYPE(c.port_type), c.index);
            };
            if (c.error != nullptr) {
                FTK_EXPECT_INTERNAL_ERROR(ask(), c.error);
                // After an internal error nothing else from the call is inspected.
                continue;
            }
            const std::pair<FPP_SYMBOL, FPP_SYMBOL> pair = ask();
            EXPECT_EQ(pair.first.name(), c.carrier);
            EXPECT_EQ(pair.second.name(), c.port);
        }
    }
}

// Each step a later change builds writes its line; the conditional ones follow their
// conditions.
TEST(FtkModuleLvdsDr, StagesRunTheirStepsInOrder) {
    // Each case fixes the part, the shared-RE setting, the value the DPA flag is preset to, and
    // the merging setting.
    struct CASE {
        const char* name;
        DEV_FAMILY_ENUM family;
        // A part with SERDES DPA blocks, else the family's default part.
        const char* dpa_part;
        bool shared_re;
        bool dpa_cells;
        bool merging;
    };
    const CASE cases[] = {
        {"Dralen", DEV_FAMILY_DRALEN, nullptr, true, false, true},
        {"Dralen with DPA locations and cells", DEV_FAMILY_DRALEN, "DRL8L", true, true, true},
        {"Dralen, shared elements off", DEV_FAMILY_DRALEN, "DRL8L", false, true, true},
        {"Dralen, merging off", DEV_FAMILY_DRALEN, nullptr, true, false, false},
        {"Mirtel", DEV_FAMILY_MIRTEL, nullptr, true, false, true},
        {"Mirtel, merging off", DEV_FAMILY_MIRTEL, nullptr, true, false, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const bool dralen = c.family == DEV_FAMILY_DRALEN;
        const char* class_name = dralen ? "FTK_MODULE_LVDS_DR" : "FTK_MODULE_LVDS_MT";
        const std::string prefix = std::string(class_name) + " :: ";
        const std::vector<std::pair<const char*, bool>> settings = {
            {"ftk_module_lvds_enable_shared_re_handler", c.shared_re}, {"ftk_module_lvds_enable_merging", c.merging}};
        // Cases without a DPA part use the family's named default part. Every case goes through
        // the part constructor, so the utility's modules exist.
        const char* part = c.dpa_part != nullptr ? c.dpa_part : (dralen ? "DRL8A" : "MRT15A");
        LVDS_DR_FIXTURE f(part, settings);
        FTK_MODULE_LVDS_DR_MT_IMPL* module = nullptr;
        // Only the Dralen probe exposes m_has_dpa_cells, so the design-stage flag checks run only
        // when this is set.
        LDR_DR_PROBE* dr = nullptr;
        if (dralen) {
            module = dr = f.add(new LDR_DR_PROBE());
        } else {
            module = f.add(new LDR_MT_PROBE());
        }
        // The I/O clusters and PLL outputs the device stage reads exist only in a whole refresh.
        std::vector<std::string> device_lines;
        // Cleared so that the captured lines come only from this refresh.
        f.capture().clear_debug_lines();
        ASSERT_TRUE(f.refresh());
        // The refresh runs both stages. Lines are collected only up to the first create_design
        // line and only when they start with this class's name, so other modules' lines are
        // dropped.
        for (const std::string& line : f.capture().debug_texts("FTK")) {
            if (line == prefix + "create_design") break;
            if (line.rfind(class_name, 0) == 0) device_lines.push_back(line);
        }
        std::vector<std::string> expected = {prefix + "create_device"};
        // In every case the device stage writes just its one line. DPA parts, the shared-RE
        // setting and merging add none.
        EXPECT_EQ(device_lines, expected);

        // The leaf-cell pass clears the flag: a design without DPA atoms has no DPA cells.
        if (dr != nullptr) dr->m_has_dpa_cells = c.dpa_cells;
        f.capture().clear_debug_lines();
        EXPECT_TRUE(module->create_design());
        // The design stage writes the same two lines in every case, the leaf-cell pass after the
        // stage's own line.
        expected = {prefix + "create_design", prefix + "create_leaf_cells_from_netlist"};
        if (dr != nullptr) {
            EXPECT_FALSE(dr->m_has_dpa_cells);
        }
        EXPECT_EQ(f.capture().debug_texts("FTK"), expected);

        // The rotator stages have no rotator to ask.
        f.capture().clear_debug_lines();
        EXPECT_TRUE(module->pre_placement_legality_checks());
        EXPECT_TRUE(module->modify_placement());
        EXPECT_TRUE(module->post_process_legal_placement());
        // Across the three calls: one line for the legality checks, none for modify_placement,
        // then two post-process lines and its DONE line.
        expected = {prefix + "pre_placement_legality_checks", prefix + "post_process_legal_placement",
                    prefix + "post_process_legal_placement"};
        expected.push_back(prefix + "post_process_legal_placement .. DONE");
        EXPECT_EQ(f.capture().debug_texts("FTK"), expected);
    }
}

// A whole fit of each family's default design holds one module, which the periphery
// placer frees; with the module's setting off there is none.
TEST(FtkModuleLvdsDrWholeFit, OneModulePerCompile) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        bool enabled;
        const char* site;
        const char* prefix;
    };
    const CASE cases[] = {
        {DEV_FAMILY_DRALEN, true, "FTK_MODULE_LVDS_DR", "FTK_MODULE_LVDS_DR :: "},
        {DEV_FAMILY_MIRTEL, true, "FTK_MODULE_LVDS_MT", "FTK_MODULE_LVDS_MT :: "},
        {DEV_FAMILY_DRALEN, false, "FTK_MODULE_LVDS_DR", "FTK_MODULE_LVDS_DR :: "},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.site) + (c.enabled ? "" : " switched off"));
        // Each case runs a whole compile of the family's default design.
        FTK_TEST_COMPILE compile(c.family);
        if (!c.enabled) compile.set_off("ftk_periphery_placement_module_lvds_enable");
        // Reset just before the run, so only allocations made by the fit are counted.
        MEM_MANAGER::get_default_segment().reset_totals();
        ASSERT_TRUE(compile.run());
        // Enabled, the fit allocates exactly one module; disabled, it allocates none.
        EXPECT_EQ(ldr_site_total(c.site), c.enabled ? 1u : 0u);
        // No module object is still live once the run returns, so the one that was made has been
        // freed.
        EXPECT_EQ(ldr_site_live(c.site), 0u);
        EXPECT_EQ(compile.library_objects_left(), 0u);
        const FTK_TEST_CAPTURE& capture = compile.capture();
        // Each stage's line is present exactly when the module is enabled; the last entry checks
        // for the final post-process line.
        for (const char* stage : {"create_device", "create_design", "post_process_legal_placement .. DONE"})
            EXPECT_EQ(capture.has_debug_line_containing(std::string(c.prefix) + stage), c.enabled) << stage;
        // Neither class reports itself unavailable, whether the module is enabled or switched off.
        EXPECT_FALSE(capture.has_debug_line_containing("FTK_MODULE_LVDS_DR not available"));
        EXPECT_FALSE(capture.has_debug_line_containing("FTK_MODULE_LVDS_MT not available"));
    }
}

// The dump switch of each stage is read on its first call of the process.
TEST(FtkModuleLvdsDrFresh, DumpSwitchReadOnce) {
    // Dumping is on when the module is constructed; only later is it switched off.
    LVDS_DR_FIXTURE f(DEV_FAMILY_DRALEN, {{"ftk_module_lvds_dump_netlist", true}});
    // The process id keeps concurrent runs from sharing one dump directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ftk_lvds_dr_read_once_" + std::to_string(::getpid()));
    f.compile().set_setting("dump_dir", dir.string().c_str());
    LDR_DR_PROBE* dr = f.add(new LDR_DR_PROBE());
    // The design stage runs on the periphery design the placer hands it.
    FPP_DEVICE fpp_device;
    FPP_DESIGN fpp_design(&fpp_device);
    dr->set_design(&fpp_design);
    // Counts the dump lines written by one call of either stage. The design stage writes one and
    // the post-process stage two.
    const auto dumps_of = [&](bool design) {
        f.capture().clear_debug_lines();
        EXPECT_TRUE(design ? dr->create_design() : dr->post_process_legal_placement());
        return f.capture().debug_lines_containing("Dumping atom netlist for ftk_lvds_", "FTK").size();
    };
    EXPECT_EQ(dumps_of(true), 1u);
    EXPECT_EQ(dumps_of(false), 2u);
    // The counts stay at one and two after the switch goes off, because each stage read it on its
    // first call, before this line.
    f.compile().set_off("ftk_module_lvds_dump_netlist");
    EXPECT_EQ(dumps_of(true), 1u);
    EXPECT_EQ(dumps_of(false), 2u);
    // Detaches the design before the locals it points to go out of scope.
    dr->set_design(nullptr);
    // Removes whatever the dumps wrote into the temporary directory.
    std::filesystem::remove_all(dir);
}
