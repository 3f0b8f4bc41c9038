// The Dralen and Mirtel transceiver supplies: a power location per supply and strip whose
// one resource the powered locations of its power region share, the single-voltage
// requirements of the cells, and the voltages written after placement, on the transceiver
// parts and on a device with two strips on one side.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_voltage_util.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/design/design_hssi.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

FPP_SYMBOL dpw_sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }

const char* const dpw_supplies[] = {"HSSI_RX_BUFFER", "HSSI_PLL", "HSSI_AUX", "HSSI_DIGITAL", "HSSI_TX_BUFFER"};

// A part (or the part with other strips) in a compile's periphery placer environment
// whose refresh runs the I/O, clock and transceiver modules' device and design stages.
struct DPW_FIXTURE {
    explicit DPW_FIXTURE(DESIGN* design, const char* part = "DRL8H",
                         const std::vector<CATALOGUE_HSSI_STRIP_LAYOUT>& strips = {})
        : device(catalogue_build_device(*catalogue_find_part_by_name(part), 1, {}, strips)),
          f(catalogue_find_part_by_name(part)->family, FTK_TEST_MODULE_DESC{}, device, design, false),
          compile(f.compile()) {
        compile.set_on("ftk_periphery_placement_module_clocks_enable");
        compile.set_on("ftk_periphery_placement_module_hssi_enable");
        compile.set_on("ftk_module_hssi_debug");
    }
    ~DPW_FIXTURE() {
        lent.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    DPW_FIXTURE(const DPW_FIXTURE&) = delete;
    DPW_FIXTURE& operator=(const DPW_FIXTURE&) = delete;

    FTK_MODULE_HSSI_DR* refresh() {
        if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        if (!lent) lent = std::make_unique<FTK_TEST_LENT_ATOM_MOD_UTIL>();
        FPP_ENV* fpp_env = f.fpp_env();
        fpp_env->m_changed = true;
        if (!fpp_env->refresh_fpp_env()) return nullptr;
        for (FPP_MODULE* candidate : fpp_env->modules())
            if (FTK_MODULE_HSSI_DR* hssi = dynamic_cast<FTK_MODULE_HSSI_DR*>(candidate)) return hssi;
        return nullptr;
    }
    const DYGR_DIE_INFO* die() const { return device->get_die_info()->get_dygr_die_info(); }
    DEV_GLOBAL_ID strip(int index) const {
        return die()->get_place_info()->get_global_id(DEV_ELEMENT_HSSI_CHANNEL, index);
    }
    // The locations of the kind in the strip, by id.
    std::vector<FPP_LOCATION*> in_strip(FTK_MODULE_HSSI_DR* m, DEV_ELEMENT_ENUM element, int index) const {
        std::vector<FPP_LOCATION*> out;
        for (FPP_LOCATION* l : f.device()->locations(m->dev_element_enum_to_symbol(element)))
            if (die()->get_place_info()->get_hierarchy_info()->find_parent(FTK_MODULE::get_gid_from_fpp_location(l),
                                                                           DEV_ELEMENT_HSSI_CHANNEL) == strip(index))
                out.push_back(l);
        return out;
    }
    FPP_LOCATION* power_loc(const char* supply, int index) const {
        for (FPP_LOCATION* l : f.device()->locations(dpw_sym(supply)))
            if (l->name() == std::string(supply) + "_" + std::to_string(index)) return l;
        return nullptr;
    }
    FPP_CELL* cell_of(const std::string& atom_name) const {
        for (FPP_CELL* c : f.design()->get_cells(FPP_NULL)) {
            CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(c);
            if (atom != nullptr && atom->get_name()->get_full_hpath() == atom_name) return c;
        }
        return nullptr;
    }
    CDB_CHIP_DB_ENTRY* chip() const { return f.env()->get_chip_db_entry(); }

    DEV_DEVICE* device;  // the fixture's
    FTK_TEST_MODULE_FIXTURE f;
    FTK_TEST_COMPILE& compile;
    std::unique_ptr<FTK_TEST_LENT_ATOM_MOD_UTIL> lent;
};

FPP_RESOURCE* dpw_resource(const FPP_LOCATION* l, const char* supply) {
    return l->resource(dpw_sym(supply), FPP_NULL);
}

std::string dpw_requirement(const FPP_CELL* cell, const char* supply) {
    return cell->has_requirement(dpw_sym(supply)) ? cell->requirement(dpw_sym(supply)).value().cname() : "";
}

CDB_ATOM_NODE* dpw_atom(DESIGN* design, const std::string& name) {
    const CDB_ATOM_NETLIST* netlist = design->get_netlist();
    for (unsigned id = 0; id < netlist->get_id_bound(); ++id) {
        CDB_ATOM_NODE* atom = netlist->get_node(id);
        if (atom != nullptr && atom->get_name()->get_full_hpath() == name) return atom;
    }
    return nullptr;
}

}  // namespace

TEST(FtkModuleHssiDrPower, RelevanceBySupply) {
    DPW_FIXTURE t(design_create_hssi(DEV_FAMILY_DRALEN));
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    const FPP_SYMBOL types[] = {m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_BUF),
                                m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_RX_BUF),
                                m->dev_element_enum_to_symbol(DEV_ELEMENT_CDR_PLL),
                                m->dev_element_enum_to_symbol(DEV_ELEMENT_HD_BXLPE2_HIP_TOP),
                                m->HSSI_REFCLK_CLUSTER,
                                m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP),
                                m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB)};
    struct {
        int supply;
        std::vector<bool> relevant;  // in the order of `types`
    } const cases[] = {
        {9, {true, true, false, false, false, false, false}},
        {18, {false, false, false, true, false, false, false}},
        {21, {true, true, true, false, true, false, false}},
        {22, {true, true, true, false, true, false, false}},
        {23, {true, true, true, false, true, false, false}},
    };
    for (const auto& c : cases)
        for (size_t k = 0; k < std::size(types); ++k)
            EXPECT_EQ(m->is_power_relevant_to_location_type(static_cast<DEV_POWER_SUPPLY_ENUM>(c.supply), types[k]),
                      c.relevant[k])
                << c.supply << " " << types[k].cname();
    FTK_EXPECT_INTERNAL_ERROR(m->is_power_relevant_to_location_type(DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, types[0]),
                              "Unknown power_type");
    FTK_EXPECT_INTERNAL_ERROR(m->is_power_relevant_to_location_type(DEV_POWER_SUPPLY_INVALID, types[0]),
                              "power_supply != DEV_POWER_SUPPLY_INVALID");
}

// Two strips give ten locations named by supply and strip; each one's resource lists the
// family's legal voltages and is the very resource of the strip's powered locations,
// reference-clock clusters included through their pads.
TEST(FtkModuleHssiDrPower, PowerLocationsShareOneResourcePerStrip) {
    DPW_FIXTURE t(design_create_hssi(DEV_FAMILY_DRALEN));
    FTK_MODULE_HSSI_DR* m = t.refresh();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    size_t power_locations = 0;
    for (const char* supply : dpw_supplies) {
        const std::vector<FPP_LOCATION*> locs = t.f.device()->locations(dpw_sym(supply));
        power_locations += locs.size();
        ASSERT_EQ(locs.size(), 2u) << supply;
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(locs[j]->name(), std::string(supply) + "_" + std::to_string(j));
            EXPECT_EQ(FTK_MODULE::get_gid_from_fpp_location(locs[j]), t.strip(j));
        }
    }
    EXPECT_EQ(power_locations, 10u);
    std::vector<std::string> values;
    for (const FPP_SYMBOL& v : dpw_resource(t.power_loc("HSSI_TX_BUFFER", 0), "HSSI_TX_BUFFER")->values())
        values.push_back(v.cname());
    EXPECT_EQ(values, (std::vector<std::string>{"1V1", "1V2"}));

    struct {
        DEV_ELEMENT_ENUM element;
        const char* supply;
        bool powered;
    } const cases[] = {
        {DEV_ELEMENT_HSSI_PMA_TX_BUF, "HSSI_TX_BUFFER", true}, {DEV_ELEMENT_HSSI_PMA_RX_BUF, "HSSI_PLL", true},
        {DEV_ELEMENT_CDR_PLL, "HSSI_AUX", true},               {DEV_ELEMENT_CDR_PLL, "HSSI_PLL", false},
        {DEV_ELEMENT_HSSI_PMA_TX_CGB, "HSSI_TX_BUFFER", false}, {DEV_ELEMENT_HSSI_PMA_TX_BUF, "HSSI_RX_BUFFER", false},
    };
    for (const auto& c : cases)
        for (int j = 0; j < 2; ++j) {
            const std::vector<FPP_LOCATION*> locs = t.in_strip(m, c.element, j);
            ASSERT_FALSE(locs.empty()) << c.element << " " << j;
            for (FPP_LOCATION* l : locs)
                EXPECT_EQ(dpw_resource(l, c.supply),
                          c.powered ? dpw_resource(t.power_loc(c.supply, j), c.supply) : nullptr)
                    << l->name() << " " << c.supply;
        }
    // The hard IP sits beside the strip, in none: no strip's supply 18 restricts it.
    for (FPP_LOCATION* hip : t.f.device()->locations(m->dev_element_enum_to_symbol(DEV_ELEMENT_HD_BXLPE2_HIP_TOP)))
        EXPECT_EQ(dpw_resource(hip, "HSSI_RX_BUFFER"), nullptr);
    // A reference clock draws the supplies of the strip of its first pad; one whose
    // pads lie outside the strips draws none.
    size_t refclks = 0;
    for (FPP_LOCATION* refclk : t.f.device()->locations(m->HSSI_REFCLK_CLUSTER)) {
        const std::vector<FPP_LOCATION*> pads = refclk->descendants(m->IO_PAD);
        int strip = -1;
        for (int j = 0; j < 2 && !pads.empty(); ++j)
            if (t.die()->get_place_info()->get_hierarchy_info()->find_parent(
                    FTK_MODULE::get_gid_from_fpp_location(pads.front()), DEV_ELEMENT_HSSI_CHANNEL) == t.strip(j))
                strip = j;
        refclks += strip >= 0;
        EXPECT_EQ(dpw_resource(refclk, "HSSI_DIGITAL"),
                  strip < 0 ? nullptr : dpw_resource(t.power_loc("HSSI_DIGITAL", strip), "HSSI_DIGITAL"))
            << refclk->name();
        EXPECT_EQ(dpw_resource(refclk, "HSSI_PLL"), nullptr);
    }
    EXPECT_GT(refclks, 0u);
}

// Only an atom that accepts one voltage of a supply, and not every legal one, makes its
// cell require it; the embedded Dralen design's transmit buffer asks for 1V2.
TEST(FtkModuleHssiDrPower, RequirementsOnlyForSingleVoltageAtoms) {
    struct {
        const char* name;
        int value;  // of the transmit buffer's supply-21 parameter; 0: as embedded
        const char* required;
    } const cases[] = {
        {"embedded", 0, "1V2"},
        {"every legal voltage", DEV_VOLTAGE_AUTO, ""},
        {"the lower one", DEV_VOLTAGE_1V1, "1V1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN* design = design_create_hssi(DEV_FAMILY_DRALEN);
        if (c.value != 0) {
            ASSERT_TRUE(cga_current_interface()->set_enum_data(dpw_atom(design, "xcvr:u_duplex|tx_buf"),
                                                               CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, c.value));
        }
        DPW_FIXTURE t(design);
        ASSERT_NE(t.refresh(), nullptr);
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        FPP_CELL* tx_buf = t.cell_of("xcvr:u_duplex|tx_buf");
        ASSERT_NE(tx_buf, nullptr);
        EXPECT_EQ(dpw_requirement(tx_buf, "HSSI_TX_BUFFER"), c.required);
        EXPECT_EQ(tx_buf->requirements().size(), *c.required ? 1u : 0u);
        for (const char* other : {"xcvr:u_duplex|rx_buf", "xcvr:u_duplex|cdr"})
            EXPECT_EQ(dpw_requirement(t.cell_of(other), "HSSI_TX_BUFFER"), "") << other;
        EXPECT_TRUE(t.compile.capture().has_debug_line_containing("create_special_cells_for_power_restrictions .. DONE"));
    }
}

namespace {

// Three strips of six channels: two on the left side, one on the right.
std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> dpw_three_strips() {
    std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> strips(3);
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> sides =
        catalogue_part_hssi_strips(*catalogue_find_part_by_name("DRL8H"));
    for (CATALOGUE_HSSI_STRIP_LAYOUT& strip : strips) {
        strip = sides.back();
        strip.channels = 6;
    }
    strips[0].x = strips[1].x = sides.front().x;
    strips[1].first_y = strips[0].first_y + 6;
    return strips;
}

}  // namespace

// After placement each strip in use writes its supplies' voltages into its region: the
// one a placed cell requires, for supply 21 also as 19, else the default. Receive buffers
// follow a required voltage only. One strip that requires nothing never overrides one
// that does, whichever comes first; the strips of a region share the supply's resource,
// so a cell that needs another voltage than the region holds is refused a place there.
TEST(FtkModuleHssiDrPower, VoltagesOfInUseStripsIntoTheirRegions) {
    struct PLACED {
        int strip;
        bool rx;      // a receive buffer, else a transmit buffer
        int voltage;  // of supply 21; 0: none required
    };
    struct {
        const char* name;
        std::vector<PLACED> placed;
        int left;  // supply 21's voltage of each region; -1: not written
        int right;
        int refused;  // the placed cell the region's resource refuses; -1: none
    } const cases[] = {
        {"nothing placed", {}, -1, -1, -1},
        {"default on the right", {{2, true, 0}}, -1, 1100, -1},
        {"required by the transmit buffer", {{0, false, DEV_VOLTAGE_1V2}, {0, true, 0}}, 1200, -1, -1},
        {"required then free", {{0, false, DEV_VOLTAGE_1V2}, {1, true, 0}}, 1200, -1, -1},
        {"free then required", {{0, true, 0}, {1, false, DEV_VOLTAGE_1V2}}, 1200, -1, -1},
        {"one per side", {{0, true, DEV_VOLTAGE_1V2}, {2, false, DEV_VOLTAGE_1V1}}, 1200, 1100, -1},
        {"conflict in a region", {{0, false, DEV_VOLTAGE_1V1}, {1, false, DEV_VOLTAGE_1V2}}, 1100, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("power", DEV_FAMILY_DRALEN);
        std::vector<CDB_ATOM_NODE*> atoms;
        for (const PLACED& p : c.placed) {
            atoms.push_back(b.add_atom(p.rx ? CDB_ATOM_BASIC_HSSI_PMA_RX_BUF : CDB_ATOM_BASIC_HSSI_PMA_TX_BUF,
                                       ("buf_" + std::to_string(atoms.size())).c_str()));
            if (p.voltage != 0)
                b.set_enum(atoms.back(), CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, p.voltage);
        }
        DPW_FIXTURE t(b.take(), "DRL8H", dpw_three_strips());
        FTK_MODULE_HSSI_DR* m = t.refresh();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        // Cells of their own, placed where the case puts them.
        std::vector<FPP_CELL*> cells;
        std::vector<int> next_in_strip(3, 0);
        for (size_t k = 0; k < atoms.size(); ++k) {
            const PLACED& p = c.placed[k];
            FPP_LOCATION* l = t.in_strip(m, p.rx ? DEV_ELEMENT_HSSI_PMA_RX_BUF : DEV_ELEMENT_HSSI_PMA_TX_BUF,
                                         p.strip)[next_in_strip[p.strip]++];
            FPP_CELL* cell = FPP_CELL::create(t.f.design(), m);
            cell->set_type(l->type());
            cell->set_payload(static_cast<int64_t>(atoms[k]->get_id()));
            cells.push_back(cell);
        }
        ASSERT_TRUE(m->create_special_cells_for_power_restrictions());
        for (size_t k = 0; k < cells.size(); ++k) {
            const PLACED& p = c.placed[k];
            const std::string required =
                p.voltage == 0 ? "" : dstr_get_debug_string(static_cast<DEV_VOLTAGE_ENUM>(p.voltage));
            EXPECT_EQ(dpw_requirement(cells[k], "HSSI_TX_BUFFER"), required) << k;
        }
        next_in_strip.assign(3, 0);
        for (size_t k = 0; k < cells.size(); ++k) {
            const PLACED& p = c.placed[k];
            const bool refused = static_cast<int>(k) == c.refused;
            int code = FPP_CELL::PLACE_OK;
            EXPECT_EQ(cells[k]->place(t.in_strip(m, p.rx ? DEV_ELEMENT_HSSI_PMA_RX_BUF : DEV_ELEMENT_HSSI_PMA_TX_BUF,
                                                 p.strip)[next_in_strip[p.strip]++],
                                      &code),
                      !refused)
                << k;
            EXPECT_EQ(code, refused ? FPP_CELL::PLACE_REQUIREMENT : FPP_CELL::PLACE_OK) << k;
        }
        m->set_voltage_database_entries();
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        const int expected[] = {c.left, c.right};
        for (int region : {1, 2}) {
            const int tx = expected[region - 1];
            EXPECT_EQ(t.chip()->get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, region, 0), tx) << region;
            EXPECT_EQ(t.chip()->get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, region, 0), tx);
            // A buffer draws supplies 9, 22 and 23 at their defaults, never the hard IP's.
            EXPECT_EQ(t.chip()->get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_DIGITAL, region, 0), tx < 0 ? -1 : 1100);
            EXPECT_EQ(t.chip()->get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_PLL, region, 0), tx < 0 ? -1 : 2500);
            EXPECT_FALSE(t.chip()->has_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, region, 0));
        }
        // Receive buffers take their region's voltage when one is required there; transmit
        // buffers keep theirs.
        bool left_required = false;
        bool right_required = false;
        for (const PLACED& p : c.placed) (p.strip == 2 ? right_required : left_required) |= p.voltage != 0;
        for (size_t k = 0; k < atoms.size(); ++k) {
            const PLACED& p = c.placed[k];
            const bool required = p.strip == 2 ? right_required : left_required;
            int setting = 0;
            const bool written = cga_current_interface()->get_enum_data(
                atoms[k], CGA_ENUM_HSSI_PMA_BUF_SUPPLY_VOLTAGE_SETTING, &setting);
            EXPECT_EQ(written, p.rx && required) << k;
            if (!written) continue;
            int millivolts = 0;
            ASSERT_TRUE(CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(static_cast<DEV_VOLTAGE_ENUM>(setting),
                                                                        &millivolts));
            EXPECT_EQ(millivolts, p.strip == 2 ? c.right : c.left) << k;
        }
        EXPECT_EQ(t.compile.capture().has_debug_line_containing("Power supply HSSI_TX_BUFFER_2 <HSSI_RIGHT> OFF"),
                  c.right < 0);
        EXPECT_TRUE(t.compile.capture().has_debug_line_containing("set_voltage_database_entries .. DONE"));
    }
}

// Whole fits: DRL8H's duplex transmit buffer requires 1V2 of supply 21, which its strip's
// region takes for 21 and 19 and its receive buffer follows; MRT15H's strip defaults.
TEST(FtkModuleHssiDrPower, TransceiverPartsWriteTheirStripsVoltages) {
    struct {
        const char* part;
        DEV_FAMILY_ENUM family;
        const char* line;
        int rx_setting;  // 0: not written
    } const cases[] = {
        {"DRL8H", DEV_FAMILY_DRALEN, "FTK_MODULE_HSSI :: --> USER-SET to 1V2", DEV_VOLTAGE_1V2},
        {"MRT15H", DEV_FAMILY_MIRTEL, "FTK_MODULE_HSSI :: --> DEFAULT to 1V1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        FTK_TEST_COMPILE compile(c.family, design_create_hssi(c.family),
                                 catalogue_build_device(*catalogue_find_part_by_name(c.part)));
        compile.set_on("ftk_module_hssi_debug");
        EXPECT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_TRUE(compile.capture().has_debug_line_containing(c.line));
        EXPECT_TRUE(compile.capture().has_debug_line_containing("Power supply HSSI_TX_BUFFER_0 <HSSI_LEFT> ON") ||
                    compile.capture().has_debug_line_containing("Power supply HSSI_TX_BUFFER_1 <HSSI_RIGHT> ON"));
        int setting = 0;
        EXPECT_EQ(cga_current_interface()->get_enum_data(dpw_atom(compile.design(), "xcvr:u_duplex|rx_buf"),
                                                         CGA_ENUM_HSSI_PMA_BUF_SUPPLY_VOLTAGE_SETTING, &setting),
                  c.rx_setting != 0);
        if (c.rx_setting != 0) {
            EXPECT_EQ(setting, c.rx_setting);
        }
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}
