// A transceiver module (the Torvik one unless named) on a compile of a transceiver
// device, building into a periphery device and design of its own, as a refresh hands them.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_compile.h"

template <typename MODULE>
struct FTK_TEST_HSSI_STRIP_OF {
    // The arguments of the compile; settings apply to the module made by build().
    template <typename... ARGS>
    explicit FTK_TEST_HSSI_STRIP_OF(ARGS&&... args) : compile(std::forward<ARGS>(args)...) {}
    // The module goes before the design and device it points into.
    ~FTK_TEST_HSSI_STRIP_OF() {
        // As at the end of a fit: the design stage's operation that no post-placement stage ended.
        if (FTK_HSSI_RECONFIG_OP::get_op() != nullptr) FTK_HSSI_RECONFIG_OP::destroy_op();
        module.reset();
        fpp_design.reset();
    }
    FTK_TEST_HSSI_STRIP_OF(const FTK_TEST_HSSI_STRIP_OF&) = delete;
    FTK_TEST_HSSI_STRIP_OF& operator=(const FTK_TEST_HSSI_STRIP_OF&) = delete;

    MODULE* build() {
        compile.setup();
        module.reset(new MODULE());
        fpp_device.reset(new FPP_DEVICE());
        fpp_design.reset(new FPP_DESIGN(fpp_device.get()));
        module->set_device(fpp_device.get());
        module->set_design(fpp_design.get());
        return module.get();
    }
    const DYGR_DIE_INFO* die() const { return compile.device()->get_die_info()->get_dygr_die_info(); }
    std::vector<DEV_GLOBAL_ID> blocks(DEV_ELEMENT_ENUM element) const {
        std::vector<DEV_GLOBAL_ID> gids;
        for (int i = 0; i < die()->get_place_info()->get_num_element(element); ++i)
            gids.push_back(die()->get_place_info()->get_global_id(element, i));
        return gids;
    }
    bool enabled(DEV_GLOBAL_ID gid) const { return compile.device()->get_die_info()->is_global_id_enabled(gid); }
    FPP_LOCATION* loc(DEV_GLOBAL_ID gid) const { return fpp_device->location_by_payload(static_cast<int64_t>(gid)); }

    FTK_TEST_COMPILE compile;
    std::unique_ptr<FPP_DEVICE> fpp_device;
    std::unique_ptr<FPP_DESIGN> fpp_design;
    std::unique_ptr<MODULE> module;
};

using FTK_TEST_HSSI_STRIP = FTK_TEST_HSSI_STRIP_OF<FTK_MODULE_HSSI>;
