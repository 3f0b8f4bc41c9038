// TRV44H with one strip of six channels in a compile's periphery placer environment, the
// clock and transceiver modules' stages run on it as inside a periphery operation.
#pragma once

#include <memory>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_env.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

class DESIGN;

struct FTK_TEST_HSSI_STRIP_ENV {
    // `disabled_channel` (0, 3 or -1) is the die's disabled channel, the first of a
    // triplet; `design` is taken over (an empty one when null); `snmm` gives the strip
    // its SNMM interface.
    explicit FTK_TEST_HSSI_STRIP_ENV(int disabled_channel = -1, DESIGN* design = nullptr, bool snmm = false)
        : device(catalogue_build_device(*catalogue_find_part_by_name("TRV44H"), 1, {}, strips(disabled_channel, snmm))),
          f(DEV_FAMILY_TORVIK, FTK_TEST_MODULE_DESC{}, device, design, false) {
        FTK_HSSI_RECONFIG_OP::reset_compile_state();
        // The fixture leaves out the modules a test does not name.
        f.compile().set_on("ftk_periphery_placement_module_clocks_enable");
        f.compile().set_on("ftk_periphery_placement_module_hssi_enable");
    }
    // A catalogue part with its own strips.
    FTK_TEST_HSSI_STRIP_ENV(const char* part, DESIGN* design)
        : device(catalogue_build_device(*catalogue_find_part_by_name(part))),
          f(DEV_FAMILY_TORVIK, FTK_TEST_MODULE_DESC{}, device, design, false) {
        FTK_HSSI_RECONFIG_OP::reset_compile_state();
        f.compile().set_on("ftk_periphery_placement_module_clocks_enable");
        f.compile().set_on("ftk_periphery_placement_module_hssi_enable");
    }
    ~FTK_TEST_HSSI_STRIP_ENV() {
        // As at the end of a fit: the design stage's operation that no post-placement stage ended.
        if (FTK_HSSI_RECONFIG_OP::get_op() != nullptr) FTK_HSSI_RECONFIG_OP::destroy_op();
        FTK_HSSI_RECONFIG_OP::reset_compile_state();
        lent.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    FTK_TEST_HSSI_STRIP_ENV(const FTK_TEST_HSSI_STRIP_ENV&) = delete;
    FTK_TEST_HSSI_STRIP_ENV& operator=(const FTK_TEST_HSSI_STRIP_ENV&) = delete;

    static std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> strips(int disabled_channel, bool snmm = false) {
        CATALOGUE_HSSI_STRIP_LAYOUT strip;
        strip.channels = 6;
        strip.snmm = snmm;
        if (disabled_channel >= 0) {
            strip.disabled_triplets = {disabled_channel / 3};
            strip.partly_disabled = true;
        }
        return {strip};
    }
    // The transceiver module after its device and design stages; null when they fail.
    FTK_MODULE_HSSI* refresh() {
        if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        // The clock module's design stage edits the netlist, as inside a periphery operation.
        if (!lent) lent = std::make_unique<FTK_TEST_LENT_ATOM_MOD_UTIL>();
        FPP_ENV* fpp_env = f.fpp_env();
        fpp_env->m_changed = true;
        if (!fpp_env->refresh_fpp_env()) return nullptr;
        for (FPP_MODULE* candidate : fpp_env->modules())
            if (FTK_MODULE_HSSI* hssi = dynamic_cast<FTK_MODULE_HSSI*>(candidate)) return hssi;
        return nullptr;
    }
    const DYGR_DIE_INFO* die() const { return device->get_die_info()->get_dygr_die_info(); }

    DEV_DEVICE* device;  // the fixture's
    FTK_TEST_MODULE_FIXTURE f;
    std::unique_ptr<FTK_TEST_LENT_ATOM_MOD_UTIL> lent;
};
