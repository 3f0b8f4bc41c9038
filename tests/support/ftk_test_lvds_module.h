// The LVDS modules opened for tests: the Torvik module on a device of its own or on a
// catalogue part, and a Dralen or Mirtel module on a catalogue part, each after the real
// modules that come before it. For the library's tests only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/h/fpp_module_export.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_module.h"
#include "tests/support/ftk_test_msg_cases.h"

// The module with the members its stages fill, for the tests to set and read.
class FTK_TEST_LVDS_PROBE : public FTK_MODULE_LVDS {
public:
    using FTK_MODULE::m_debug;
    using FTK_MODULE::m_die_info;
    using FTK_MODULE::m_place_info;
    using FTK_MODULE_LVDS::m_bottom_rx_block_id_list;
    using FTK_MODULE_LVDS::m_bottom_rx_block_ids;
    using FTK_MODULE_LVDS::m_debug_grid;
    using FTK_MODULE_LVDS::m_es_dpa_restriction;
    using FTK_MODULE_LVDS::m_insert_rr_nodes_before_quad;
    using FTK_MODULE_LVDS::m_io_cluster_symbol;
    using FTK_MODULE_LVDS::m_lvds_obuf_count;
    using FTK_MODULE_LVDS::m_lvds_quad_locations;
    using FTK_MODULE_LVDS::m_lvds_tx_count;
    using FTK_MODULE_LVDS::m_oport_bufferout_symbol;
    using FTK_MODULE_LVDS::m_pll_output_drives_two_clk_trees;
    using FTK_MODULE_LVDS::m_rotate_ports;
    using FTK_MODULE_LVDS::m_top_rx_block_id_list;
    using FTK_MODULE_LVDS::m_top_rx_block_ids;
    using FTK_MODULE_LVDS::m_all_rotators;
    using FTK_MODULE_LVDS::m_output_rotators;
    using FTK_MODULE_LVDS::m_bottom_pll_block_ids;
    using FTK_MODULE_LVDS::m_top_pll_block_ids;
    using FTK_MODULE_LVDS::pll_block_id;
    using FTK_MODULE_LVDS::m_lvds_clock_sources;
    using FTK_MODULE_LVDS::m_rx_data_rates;
    using FTK_MODULE_LVDS::m_pll_group_rx_cells;
    using FTK_MODULE_LVDS::m_dpa_rows_by_rate;
    using FTK_MODULE_LVDS::m_dpa_row_tables;
};

// A compile with the probe as the last periphery module; the host's periphery placer
// owns it. On a catalogue part the periphery placement utility's own modules come first
// (its LVDS module left out), as in a fit; on a device of a test, `desc` stands in for
// them.
class FTK_TEST_LVDS_FIXTURE {
public:
    using SETTINGS = std::vector<std::pair<const char*, bool>>;

    FTK_TEST_LVDS_FIXTURE(DEV_DEVICE* device, const FTK_TEST_MODULE_DESC& desc, const SETTINGS& settings = {})
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(DEV_FAMILY_TORVIK, desc, device, nullptr,
                                                              desc.device_stage != nullptr)) {
        compile().set_on("ftk_periphery_placement_module_lvds_enable");
        apply(settings);
        m_probe = new FTK_TEST_LVDS_PROBE();
        m_fixture->fpp_env()->add_module(m_probe);
    }
    // `design` (taken over) in place of an empty one.
    explicit FTK_TEST_LVDS_FIXTURE(const char* part_name, const SETTINGS& settings = {}, DESIGN* design = nullptr)
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(
              DEV_FAMILY_TORVIK, FTK_TEST_MODULE_DESC{},
              catalogue_build_device(*catalogue_find_part_by_name(part_name)), design, false)),
          m_with_util(true) {
        compile().set_on("ftk_periphery_placement_module_clocks_enable");
        compile().set_on("ftk_periphery_placement_module_mint_enable");
        compile().set_off("ftk_periphery_placement_module_lvds_enable");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        compile().set_on("ftk_periphery_placement_module_lvds_enable");
        apply(settings);
        m_probe = new FTK_TEST_LVDS_PROBE();
        m_fixture->fpp_env()->add_module(m_probe);
    }
    ~FTK_TEST_LVDS_FIXTURE() {
        if (m_with_util) FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    FTK_TEST_LVDS_FIXTURE(const FTK_TEST_LVDS_FIXTURE&) = delete;
    FTK_TEST_LVDS_FIXTURE& operator=(const FTK_TEST_LVDS_FIXTURE&) = delete;

    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    FTK_TEST_LVDS_PROBE* probe() const { return m_probe; }
    // Every module's device stage, the probe's last.
    bool refresh() {
        if (m_with_util) return ftk_test_refresh_as_operation(m_fixture->fpp_env());
        m_fixture->fpp_env()->m_changed = true;
        return m_fixture->refresh();
    }
    FPP_DEVICE* device() const { return m_fixture->device(); }
    FPP_DESIGN* design() const { return m_fixture->design(); }
    FPP_LOCATION* location(int x, int y, int z) {
        FPP_LOCATION* location = FPP_LOCATION::create(device());
        location->set_coordinates(x, y, z);
        return location;
    }

private:
    void apply(const SETTINGS& settings) {
        for (const auto& [key, on] : settings) compile().set_setting(key, on ? "on" : "off");
    }

    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    bool m_with_util = false;
    FTK_TEST_LVDS_PROBE* m_probe = nullptr;
};

// A compile on a Dralen or Mirtel catalogue part whose periphery placement utility made
// the modules before the LVDS module, as in a fit (the clock module among them: the clock
// tree starts at its PLL LVDS output locations), and `PROBE` as the last module. `desc`
// adds a test module of its own before the probe.
template <typename PROBE>
class FTK_TEST_LVDS_DR_FIXTURE {
public:
    using SETTINGS = FTK_TEST_LVDS_FIXTURE::SETTINGS;

    // `design` (taken over) in place of an empty one.
    FTK_TEST_LVDS_DR_FIXTURE(DEV_FAMILY_ENUM family, const char* part_name, const FTK_TEST_MODULE_DESC& desc = {},
                             const SETTINGS& settings = {}, DESIGN* design = nullptr)
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(
              family, desc, catalogue_build_device(*catalogue_find_part_by_name(part_name)), design, true)) {
        // Before the modules are made: they read their settings when constructed.
        for (const auto& [key, on] : settings) compile().set_setting(key, on ? "on" : "off");
        compile().set_on("ftk_periphery_placement_module_clocks_enable");
        compile().set_off("ftk_periphery_placement_module_lvds_enable");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        compile().set_on("ftk_periphery_placement_module_lvds_enable");
        m_probe = new PROBE();
        m_fixture->fpp_env()->add_module(m_probe);
    }
    ~FTK_TEST_LVDS_DR_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    FTK_TEST_LVDS_DR_FIXTURE(const FTK_TEST_LVDS_DR_FIXTURE&) = delete;
    FTK_TEST_LVDS_DR_FIXTURE& operator=(const FTK_TEST_LVDS_DR_FIXTURE&) = delete;

    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    PROBE* probe() const { return m_probe; }
    // Every module's device stage as the placement operation runs it, the probe's last.
    bool refresh() { return ftk_test_refresh_as_operation(m_fixture->fpp_env()); }
    FPP_DEVICE* device() const { return m_fixture->device(); }
    FPP_DESIGN* design() const { return m_fixture->design(); }
    // The test module `desc` describes.
    FTK_TEST_MODULE& module() const { return *m_fixture->module(); }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    PROBE* m_probe = nullptr;
};

// What an LVDS module answers for an unroutable link from src to dst while placing
// `placing`: no message where it leaves the link to the placer's own text (number 0),
// else an error with that number and text.
template <typename MODULE>
void ftk_test_expect_lvds_link_error(MODULE* module, FPP_CELL* placing, FPP_CELL* src, FPP_CELL* dst,
                                     unsigned number, const char* text) {
    const FPP_LINK link(src, ftk_symbol("OUT"), dst, ftk_symbol("IN"), {});
    bool handled = false;
    MSG_POST* message = module->user_error_link(placing, link, FPP_LINK::CODE_NO_PATH, &handled);
    EXPECT_FALSE(handled);
    if (number == 0) {
        EXPECT_EQ(message, nullptr);
        delete message;
        return;
    }
    ASSERT_NE(message, nullptr);
    const MSG_RECORD record = ftk_test_record_of(message);
    EXPECT_EQ(record.number, number);
    EXPECT_EQ(record.type, MSG_POST_TYPE_ERROR);
    EXPECT_EQ(record.text, text);
}
