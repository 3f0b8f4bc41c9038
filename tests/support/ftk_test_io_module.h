// A compile ready for the I/O module: its environment and the host's I/O manager, which
// the expert creates before the periphery modules. For the library's tests only (the
// module is the library's).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/io/ftk_module_io.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/fsac/fsac_io_manager.h"
#include "tests/support/ftk_test_compile.h"

struct FTK_TEST_IO_MODULE_FIXTURE {
    explicit FTK_TEST_IO_MODULE_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : compile(family) {
        FSAC_IO_MANAGER::create_manager(compile.setup());
    }
    ~FTK_TEST_IO_MODULE_FIXTURE() {
        module.reset();
        FSAC_IO_MANAGER::destroy_manager();
    }
    FTK_TEST_IO_MODULE_FIXTURE(const FTK_TEST_IO_MODULE_FIXTURE&) = delete;
    FTK_TEST_IO_MODULE_FIXTURE& operator=(const FTK_TEST_IO_MODULE_FIXTURE&) = delete;

    // Through the factory; the fixture owns the module.
    FTK_MODULE_IO* create() {
        module.reset(ftk_create_io_module());
        return module.get();
    }
    // A default description of the standard on the compile's device, before create().
    void describe(DEV_IO_STANDARD_ENUM io_std, DEV_VOLTAGE_ENUM voltage, DEV_VOLTAGE_ENUM vref,
                  DEV_VOLTAGE_ENUM vio = DEV_VOLTAGE_INVALID) {
        compile.device()->get_pad_info()->add_io_standard_desc(io_std, "fixture")->set_voltages(voltage, vio, vref);
    }
    std::vector<std::string> debug_texts() { return compile.capture().debug_texts("FTK"); }

    FTK_TEST_COMPILE compile;
    std::unique_ptr<FTK_MODULE_IO> module;
};
