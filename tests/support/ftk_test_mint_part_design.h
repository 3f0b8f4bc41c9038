// A memory-interface part's device model with the placement utility's bank data, and a
// periphery design of cells made by hand on it. For the library's tests only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/catalogue/catalogue_families.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_mint_device.h"

// Builds a memory-interface part's device model on construction and keeps what a test needs to
// hand-make a periphery design on it: the module from the device fixture, the placement utility's
// I/O bank utility set up for that device, and an empty FPP_DESIGN on the device. cell() adds
// typed, named cells for the module to that design, and dll_location_at() adds a DLL location at
// the given coordinates.
class FTK_TEST_MINT_PART_DESIGN {
public:
    explicit FTK_TEST_MINT_PART_DESIGN(const char* part,
                                       const std::vector<std::pair<const char*, bool>>& settings = {},
                                       FTK_TEST_PART_DEVICE kind = FTK_TEST_PART_DEVICE::SHARED)
        : f(*catalogue_find_part_by_name(part), settings, kind) {
        f.build_model();
        mint = f.mint();
        banks = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_io_bank_util();
        // The bank utility comes from the placement utility's singleton and may still hold another
        // device's data, so it is cleaned up before it is set up for this one.
        banks->cleanup();
        banks->initalize(f.device());
        design = std::make_unique<FPP_DESIGN>(f.device());
    }
    FPP_CELL* cell(FPP_SYMBOL type, const std::string& name) {
        FPP_CELL* c = FPP_CELL::create(design.get(), mint);
        c->set_type(type);
        c->set_name(name);
        return c;
    }
    FPP_LOCATION* dll_location_at(int x, int y) {
        FPP_LOCATION* loc = FPP_LOCATION::create(f.device());
        loc->set_types({mint->DLL});
        loc->set_name("DLL_X" + std::to_string(x) + "_Y" + std::to_string(y));
        loc->set_coordinates(x, y, 0);
        return loc;
    }

    FTK_TEST_MINT_DEVICE_FIXTURE f;
    FTK_MODULE_MINT* mint = nullptr;
    FTK_IO_BANK_UTIL* banks = nullptr;
    std::unique_ptr<FPP_DESIGN> design;
};
