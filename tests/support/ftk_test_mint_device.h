// The memory-interface device model on a family's default part (edited first when a
// test asks), built by hand after the other modules' device stages (I/O clusters,
// clocks), step by step or as the module's device stage builds it. For the library's
// tests only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_pkg_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_module.h"
#include "tests/support/ftk_test_part_device.h"

using FTK_TEST_DEVICE_EDIT = std::function<void(DEV_DEVICE*)>;

class FTK_TEST_MINT_DEVICE_FIXTURE {
public:
    explicit FTK_TEST_MINT_DEVICE_FIXTURE(DEV_FAMILY_ENUM family, const FTK_TEST_DEVICE_EDIT& edit = {},
                                          const std::vector<std::pair<const char*, bool>>& settings = {})
        : FTK_TEST_MINT_DEVICE_FIXTURE(family, catalogue_build_default_device(family), edit, settings) {}
    // On a catalogue part instead of the family's default part; shared unless the test
    // edits it.
    explicit FTK_TEST_MINT_DEVICE_FIXTURE(const CATALOGUE_PART_DESC& part,
                                          const std::vector<std::pair<const char*, bool>>& settings = {},
                                          FTK_TEST_PART_DEVICE kind = FTK_TEST_PART_DEVICE::SHARED)
        : FTK_TEST_MINT_DEVICE_FIXTURE(part.family, ftk_test_part_device(part.family, &part, kind), {}, settings) {}
    FTK_TEST_MINT_DEVICE_FIXTURE(DEV_FAMILY_ENUM family, DEV_DEVICE* device, const FTK_TEST_DEVICE_EDIT& edit,
                                 const std::vector<std::pair<const char*, bool>>& settings)
        : m_device(device) {
        if (edit) edit(m_device);
        m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(family, FTK_TEST_MODULE_DESC{}, m_device, nullptr, false);
        compile().set_on("ftk_periphery_placement_module_clocks_enable");
        for (const auto& [key, on] : settings) on ? compile().set_on(key) : compile().set_off(key);
        // The memory-interface module joins after the first device build, so that a test
        // builds its model step by step; the next refresh runs its device stage last.
        compile().set_off("ftk_periphery_placement_module_mint_enable");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        compile().set_on("ftk_periphery_placement_module_mint_enable");
        FPP_ENV* fpp_env = m_fixture->fpp_env();
        EXPECT_TRUE(ftk_test_refresh_as_operation(fpp_env));
        m_mint = ftk_create_mint_module();
        fpp_env->add_module(m_mint);
        m_mint->set_device(fpp_env->get_device());
    }
    ~FTK_TEST_MINT_DEVICE_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    FTK_TEST_MINT_DEVICE_FIXTURE(const FTK_TEST_MINT_DEVICE_FIXTURE&) = delete;
    FTK_TEST_MINT_DEVICE_FIXTURE& operator=(const FTK_TEST_MINT_DEVICE_FIXTURE&) = delete;

    // The bank hubs, the leveling delay chains, then the DQS logic blocks with the DQ
    // groups. The fake clock-driver group, unless told not to, is what the clock
    // module's device stage leaves for the memory blocks' clocks.
    void build(bool with_fake_clock_driver_group = true) {
        if (with_fake_clock_driver_group) add_fake_clock_driver_group();
        m_mint->create_bank_locations();
        m_mint->create_ldc_locations();
        m_mint->create_dqslb_locations();
    }
    // The module's device stage on what the clock module's device stage left: its PLL
    // group, fractional PLL group and PLL-to-DLL output locations (made here when the
    // clock module is left out) and its fake clock-driver group.
    void build_model() {
        if (device()->locations(m_mint->PLL_DLL_OUTPUT).empty()) add_pll_locations();
        add_fake_clock_driver_group();
        m_mint->create_device();
    }
    FTK_MODULE_CLOCKS* clocks() const {
        return dynamic_cast<FTK_MODULE_CLOCKS*>(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_clocks_module());
    }
    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    FTK_MODULE_MINT* mint() const { return m_mint; }
    DEV_DEVICE* dev_device() const { return m_device; }
    FPP_DEVICE* device() const { return m_fixture->fpp_env()->get_device(); }
    FPP_ENV* fpp_env() const { return m_fixture->fpp_env(); }
    FPP_LOCATION* location_of_pad(int pad_id) const {
        const DEV_PAD* pad = m_device->get_pad_info()->get_pad(pad_id);
        return device()->location_by_payload(m_mint->get_gid_of_pad(pad));
    }
    // The clusters above a pad's location, nearest first.
    std::vector<FPP_LOCATION*> clusters_of_pad(int pad_id) const {
        return location_of_pad(pad_id)->ancestors(m_mint->IO_CLUSTER);
    }

private:
    void add_fake_clock_driver_group() {
        if (clocks() != nullptr && !clocks()->fake_clkmux_group_exists()) clocks()->create_fake_clkena_location();
    }
    void add_pll_locations() {
        const DYGR_PLACE_INFO* place = m_device->get_die_info()->get_dygr_die_info()->get_place_info();
        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
        const auto location = [&](FPP_SYMBOL type, DEV_GLOBAL_ID gid, FPP_LOCATION* parent) {
            FPP_LOCATION* loc = FPP_LOCATION::create(device());
            loc->set_types({type});
            loc->set_name(type.name() + "_" + std::to_string(loc->id()));
            loc->set_payload(gid);
            if (parent != nullptr) parent->add_child(loc);
            return loc;
        };
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_FFPLL_GROUP); ++i) {
            const DEV_GLOBAL_ID group_gid = place->get_global_id(DEV_ELEMENT_FFPLL_GROUP, i);
            FPP_LOCATION* group = location(m_mint->FFPLL_GROUP, group_gid, nullptr);
            for (DEV_GLOBAL_ID child = hierarchy->get_first_child(group_gid); child != DEV_ILLEGAL_GLOBAL_ID;
                 child = hierarchy->get_next_sibling(child)) {
                const DEV_ELEMENT_ENUM element = m_device->get_die_info()->get_dygr_die_info()->get_element_enum(child);
                if (element == DEV_ELEMENT_F_PLL_GROUP) location(m_mint->F_PLL_GROUP, child, group);
                if (element == DEV_ELEMENT_PLL_DLL_OUTPUT) location(m_mint->PLL_DLL_OUTPUT, child, group);
            }
        }
    }

    DEV_DEVICE* m_device;
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    FTK_MODULE_MINT* m_mint = nullptr;
};

inline DEV_NUMBERED_DATA& ftk_test_pin_data_of_pad(DEV_DEVICE* device, int pad_id) {
    return device->get_pkg_info()->edit_pin_data(
        device->get_pad_info()->get_pad(pad_id)->get_int_data(DEV_PAD_INT_PACKAGE_PIN_INDEX));
}
