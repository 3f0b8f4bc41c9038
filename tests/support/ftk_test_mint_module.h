// A compile ready for the memory-interface module: the host's I/O manager and the I/O
// module, which the placement utility builds before it. For the library's tests only
// (the modules are the library's).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/fsac/fsac_io_manager.h"
#include "tests/support/ftk_test_compile.h"

struct FTK_TEST_MINT_MODULE_FIXTURE {
    explicit FTK_TEST_MINT_MODULE_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : compile(family) {
        FSAC_IO_MANAGER::create_manager(compile.setup());
    }
    ~FTK_TEST_MINT_MODULE_FIXTURE() {
        module.reset();
        io_module.reset();
        FSAC_IO_MANAGER::destroy_manager();
    }
    FTK_TEST_MINT_MODULE_FIXTURE(const FTK_TEST_MINT_MODULE_FIXTURE&) = delete;
    FTK_TEST_MINT_MODULE_FIXTURE& operator=(const FTK_TEST_MINT_MODULE_FIXTURE&) = delete;

    // Through the factory, after the I/O module; the fixture owns both.
    FTK_MODULE_MINT* create() {
        if (io_module == nullptr) io_module.reset(ftk_create_io_module());
        module.reset(ftk_create_mint_module());
        return module.get();
    }
    std::vector<std::string> debug_texts() { return compile.capture().debug_texts("FTK"); }

    FTK_TEST_COMPILE compile;
    std::unique_ptr<FTK_MODULE_IO> io_module;
    std::unique_ptr<FTK_MODULE_MINT> module;
};
