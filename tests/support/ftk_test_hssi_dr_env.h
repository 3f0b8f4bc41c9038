// A Dralen or Mirtel transceiver part with a design in a compile's periphery placer
// environment: the clock and transceiver modules' stages run on it as inside a periphery
// operation, and cells are placed by hand.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

class DESIGN;

struct FTK_TEST_HSSI_DR_ENV {
    // `design` is taken over; `settings` are set before the stages run.
    FTK_TEST_HSSI_DR_ENV(const char* part, DESIGN* design, std::vector<std::pair<const char*, bool>> settings = {})
        : desc(catalogue_find_part_by_name(part)),
          device(catalogue_build_device(*desc)),
          f(desc->family, FTK_TEST_MODULE_DESC{}, device, design, false) {
        f.compile().set_on("ftk_periphery_placement_module_clocks_enable");
        f.compile().set_on("ftk_periphery_placement_module_hssi_enable");
        for (const auto& [key, on] : settings) {
            if (on)
                f.compile().set_on(key);
            else
                f.compile().set_off(key);
        }
        if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        lent = std::make_unique<FTK_TEST_LENT_ATOM_MOD_UTIL>();
        FPP_ENV* fpp_env = f.fpp_env();
        fpp_env->m_changed = true;
        if (fpp_env->refresh_fpp_env())
            for (FPP_MODULE* candidate : fpp_env->modules())
                if (auto* hssi = dynamic_cast<FTK_MODULE_HSSI_DR*>(candidate)) m = hssi;
    }
    ~FTK_TEST_HSSI_DR_ENV() {
        lent.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    FTK_TEST_HSSI_DR_ENV(const FTK_TEST_HSSI_DR_ENV&) = delete;
    FTK_TEST_HSSI_DR_ENV& operator=(const FTK_TEST_HSSI_DR_ENV&) = delete;

    // The location of the channel's block of the kind, strip by strip from the left and
    // from the lowest row up.
    FPP_LOCATION* block(DEV_ELEMENT_ENUM element, int channel) const {
        const DYGR_PLACE_INFO* place = device->get_die_info()->get_dygr_die_info()->get_place_info();
        std::vector<DEV_GLOBAL_ID> gids;
        for (int i = 0; i < place->get_num_element(element); ++i) gids.push_back(place->get_global_id(element, i));
        std::stable_sort(gids.begin(), gids.end(), [place](DEV_GLOBAL_ID a, DEV_GLOBAL_ID b) {
            const auto* pa = place->get_place_block(a);
            const auto* pb = place->get_place_block(b);
            return pa->get_x() != pb->get_x() ? pa->get_x() < pb->get_x() : pa->get_y() < pb->get_y();
        });
        return f.device()->location_by_payload(static_cast<int64_t>(gids.at(static_cast<size_t>(channel))));
    }

    const CATALOGUE_PART_DESC* desc;
    DEV_DEVICE* device;  // the fixture's
    FTK_TEST_MODULE_FIXTURE f;
    std::unique_ptr<FTK_TEST_LENT_ATOM_MOD_UTIL> lent;
    // Null when the stages failed.
    FTK_MODULE_HSSI_DR* m = nullptr;
};
