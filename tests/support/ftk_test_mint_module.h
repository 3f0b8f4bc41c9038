// A compile ready for the memory-interface module: the host's I/O manager and the I/O
// module, which the placement utility builds before it. For the library's tests only
// (the modules are the library's).
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_pkg_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fsac/fsac_io_manager.h"
#include "tests/support/ftk_test_compile.h"

struct FTK_TEST_MINT_MODULE_FIXTURE {
    explicit FTK_TEST_MINT_MODULE_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : compile(family) {
        FSAC_IO_MANAGER::create_manager(compile.setup());
    }
    // On `device` (of `family`, made with the catalogue builder), which it takes over.
    FTK_TEST_MINT_MODULE_FIXTURE(DEV_FAMILY_ENUM family, DEV_DEVICE* device) : compile(family, device) {
        FSAC_IO_MANAGER::create_manager(compile.setup());
    }
    ~FTK_TEST_MINT_MODULE_FIXTURE() {
        module.reset();
        fpp_device.reset();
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
    // The module on a new, empty periphery device, as its device stage starts it.
    FTK_MODULE_MINT* create_for_device() {
        FTK_MODULE_MINT* mint = create();
        fpp_device.reset(new FPP_DEVICE());
        mint->set_device(fpp_device.get());
        return mint;
    }
    // A location of the type standing for the block `gid` (-1: none), under `parent`
    // when one is given.
    FPP_LOCATION* location(FPP_SYMBOL type, DEV_GLOBAL_ID gid, FPP_LOCATION* parent = nullptr) {
        FPP_LOCATION* loc = FPP_LOCATION::create(fpp_device.get());
        loc->set_types({type});
        loc->set_name(type.name() + "_" + std::to_string(loc->id()));
        if (gid != DEV_ILLEGAL_GLOBAL_ID) loc->set_payload(gid);
        if (parent != nullptr) parent->add_child(loc);
        return loc;
    }
    std::vector<std::string> debug_texts() { return compile.capture().debug_texts("FTK"); }
    bool has_debug_line(const std::string& text) {
        const std::vector<std::string> lines = debug_texts();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    DEV_PAD* pad(int id) { return compile.device()->get_pad_info()->get_pad(id); }
    DEV_NUMBERED_DATA& pin_of_pad(int pad_id) {
        return compile.device()->get_pkg_info()->edit_pin_data(pad(pad_id)->get_int_data(DEV_PAD_INT_PACKAGE_PIN_INDEX));
    }
    DYGR_DIE_INFO* die() { return compile.device()->get_die_info()->get_dygr_die_info(); }
    // The GID of the i-th block of an element kind, for tests that give a block die data.
    DEV_GLOBAL_ID block_gid(DEV_ELEMENT_ENUM element, int i) { return die()->get_place_info()->get_global_id(element, i); }

    FTK_TEST_COMPILE compile;
    std::unique_ptr<FTK_MODULE_IO> io_module;
    std::unique_ptr<FPP_DEVICE> fpp_device;
    std::unique_ptr<FTK_MODULE_MINT> module;
};
