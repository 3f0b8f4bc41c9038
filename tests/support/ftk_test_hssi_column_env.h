// A Torvik transceiver part with one strip of as many channels as a test asks, in a
// compile's periphery placer environment: the clock and transceiver modules' stages run
// on it as inside a periphery operation, and cells are placed by hand.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

class DESIGN;

struct FTK_TEST_HSSI_COLUMN_OPTIONS {
    const char* part = "TRV44H";
    // A multiple of three.
    int channels = 6;
    // The first channel of a triplet whose first channel the die disables; -1 for none.
    int disabled_channel = -1;
    // The part's size: a long strip needs a taller die.
    int size = 1;
    // The part's own two strips instead of the one above.
    bool part_strips = false;
    // The strip's PMA auxiliary block has its SNMM interface.
    bool snmm = false;
};

struct FTK_TEST_HSSI_COLUMN_ENV {
    // `design` is taken over (an empty one when null).
    explicit FTK_TEST_HSSI_COLUMN_ENV(const FTK_TEST_HSSI_COLUMN_OPTIONS& options, DESIGN* design = nullptr)
        : device(catalogue_build_device(*catalogue_find_part_by_name(options.part), options.size, {}, strips(options))),
          f(DEV_FAMILY_TORVIK, FTK_TEST_MODULE_DESC{}, device, design, false) {
        f.compile().set_on("ftk_periphery_placement_module_clocks_enable");
        f.compile().set_on("ftk_periphery_placement_module_hssi_enable");
    }
    ~FTK_TEST_HSSI_COLUMN_ENV() {
        // As at the end of a fit: the design stage's operation would otherwise outlive the
        // compile it points into, and the next test's design stage would take it as built.
        if (FTK_HSSI_RECONFIG_OP::get_op() != nullptr) FTK_HSSI_RECONFIG_OP::destroy_op();
        lent.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    FTK_TEST_HSSI_COLUMN_ENV(const FTK_TEST_HSSI_COLUMN_ENV&) = delete;
    FTK_TEST_HSSI_COLUMN_ENV& operator=(const FTK_TEST_HSSI_COLUMN_ENV&) = delete;

    static std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> strips(const FTK_TEST_HSSI_COLUMN_OPTIONS& options) {
        if (options.part_strips) {
            const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> layouts =
                catalogue_part_hssi_strips(*catalogue_find_part_by_name(options.part), options.size);
            return {layouts.begin(), layouts.end()};
        }
        CATALOGUE_HSSI_STRIP_LAYOUT strip;
        strip.channels = options.channels;
        strip.snmm = options.snmm;
        if (options.disabled_channel >= 0) {
            strip.disabled_triplets = {options.disabled_channel / 3};
            strip.partly_disabled = true;
        }
        return {strip};
    }
    // The transceiver module after its device and design stages; null when they fail.
    FTK_MODULE_HSSI* refresh() {
        if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        if (!lent) lent = std::make_unique<FTK_TEST_LENT_ATOM_MOD_UTIL>();
        FPP_ENV* fpp_env = f.fpp_env();
        fpp_env->m_changed = true;
        if (!fpp_env->refresh_fpp_env()) return nullptr;
        for (FPP_MODULE* candidate : fpp_env->modules())
            if (FTK_MODULE_HSSI* hssi = dynamic_cast<FTK_MODULE_HSSI*>(candidate)) return hssi;
        return nullptr;
    }
    const DYGR_DIE_INFO* die() const { return device->get_die_info()->get_dygr_die_info(); }
    // The location of the channel's block of the kind, counted strip by strip from the
    // left and from the lowest row up; null for a disabled channel.
    FPP_LOCATION* block(DEV_ELEMENT_ENUM element, int channel) const {
        const DYGR_PLACE_INFO* place = die()->get_place_info();
        std::vector<DEV_GLOBAL_ID> gids;
        for (int i = 0; i < place->get_num_element(element); ++i) gids.push_back(place->get_global_id(element, i));
        std::stable_sort(gids.begin(), gids.end(), [place](DEV_GLOBAL_ID a, DEV_GLOBAL_ID b) {
            const auto* pa = place->get_place_block(a);
            const auto* pb = place->get_place_block(b);
            return pa->get_x() != pb->get_x() ? pa->get_x() < pb->get_x() : pa->get_y() < pb->get_y();
        });
        return f.device()->location_by_payload(static_cast<int64_t>(gids.at(static_cast<size_t>(channel))));
    }
    // The channel cluster of the type around the channel's block of the kind.
    FPP_LOCATION* cluster(DEV_ELEMENT_ENUM element, int channel, FPP_SYMBOL cluster_type) const {
        FPP_LOCATION* loc = block(element, channel);
        return loc == nullptr ? nullptr : loc->ancestors(cluster_type).at(0);
    }
    // The cell and what it holds, placed as the placer would.
    static bool place(FPP_CELL* cell, FPP_LOCATION* location) {
        return cell != nullptr && location != nullptr && fpp_std_place(cell, location, false, true);
    }

    DEV_DEVICE* device;  // the fixture's
    FTK_TEST_MODULE_FIXTURE f;
    std::unique_ptr<FTK_TEST_LENT_ATOM_MOD_UTIL> lent;
};
