// A small device for the clock module's tests: the catalogue's PLL and clock-driver
// block types of a family (less the ones left out, with the ports of `ports` in place of
// theirs; other kinds of `ports` are added), a global clock region and a chosen number
// of spine-clock regions; no blocks. Built into
// a compile whose I/O module can be created first.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/catalogue/catalogue_builder.h"
#include "tests/support/ftk_test_io_module.h"

struct FTK_TEST_CLOCK_DEVICE {
    DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK;
    // The family's default part instead; the fields below are then unused.
    bool default_part = false;
    int sclk_regions = 4;
    std::set<DEV_ELEMENT_ENUM> left_out;
    std::map<DEV_ELEMENT_ENUM, DEV_VECTOR<CATALOGUE_PORT>> ports;

    DEV_DEVICE* build() const;
};

// A compile on such a device with the host's I/O manager; create() builds the I/O
// module (unless told not to) and then the clock module through its factory. For the
// library's tests only (the modules are the library's).
struct FTK_TEST_CLOCK_MODULE_FIXTURE {
    explicit FTK_TEST_CLOCK_MODULE_FIXTURE(const FTK_TEST_CLOCK_DEVICE& device = FTK_TEST_CLOCK_DEVICE())
        : compile(device.family, device.build()) {
        FSAC_IO_MANAGER::create_manager(compile.setup());
    }
    ~FTK_TEST_CLOCK_MODULE_FIXTURE() {
        modules.clear();
        io_module.reset();
        FSAC_IO_MANAGER::destroy_manager();
    }
    FTK_TEST_CLOCK_MODULE_FIXTURE(const FTK_TEST_CLOCK_MODULE_FIXTURE&) = delete;
    FTK_TEST_CLOCK_MODULE_FIXTURE& operator=(const FTK_TEST_CLOCK_MODULE_FIXTURE&) = delete;

    FTK_MODULE_CLOCKS* create(bool with_io_module = true) {
        if (with_io_module && io_module == nullptr) io_module.reset(ftk_create_io_module());
        modules.emplace_back(ftk_create_clocks_module());
        return modules.back().get();
    }
    std::vector<std::string> debug_texts() { return compile.capture().debug_texts("FTK"); }

    FTK_TEST_COMPILE compile;
    std::unique_ptr<FTK_MODULE_IO> io_module;
    std::vector<std::unique_ptr<FTK_MODULE_CLOCKS>> modules;
};
