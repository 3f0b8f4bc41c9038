// A small device for the I/O module's tests: banks "3A", "3B" and "4A" with one pad of
// every kind the I/O device model tells apart, and a compile around it whose periphery
// placement utility (and so the I/O module) is made on the first refresh.
//
// Pads by index: 3A: 0/1 an LVDS pair, 2 JTAG, 3 programming, 4 dual-purpose
// programming, 5 RZQ, 6 unbonded, 7/8 an LVDS pair whose positive pad has no name;
// 3B: 9/10 a pair that is only a pseudo-differential output, 11 to 15 general purpose;
// 4A: 16/17 a transceiver pair, 18/19 a transceiver reference-clock pair. The package
// pins of 3A and 3B belong to the VCCPD group "VCCPD3", which lists both banks; 4A is
// in no group. Pad 9's composite block also holds a half-rate DDIO output outside its
// output path, and its input path a DQS configuration block and a block of the
// implementation that the periphery model leaves out. Four quadrant regions quarter the
// grid, and the clock module's block types are there.
#pragma once

#include <memory>
#include <string>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/dev/dev_device.h"
#include "tests/support/ftk_test_module.h"

class FPP_DESIGN;
class FPP_DEVICE;
class FPP_LOCATION;

struct FTK_TEST_IO_DEVICE_OPTIONS {
    // When not empty, the pins of 3B name this VCCPD group and list no bank.
    std::string vccpd_group_without_bank_ids;
    // A third input phase-alignment block in pad 0's input path.
    bool third_phase_alignment = false;
    // Pad 11 says neither whether it is the positive pad of an LVDS pair nor of a
    // transceiver pair.
    bool pad_without_pair_flags = false;
    // Pad 11 is the positive pad of an LVDS pair whose negative pad is pad 1, which
    // pad 0's pair already holds.
    bool shared_negative_pad = false;
    // Bank "8A" with one pad, alone in its VCCPD group.
    bool lone_pad_bank = false;
};

// What the periphery placement utility reads of any device besides its I/O: four
// quadrant regions quartering the grid (at least 6 by 6), and the block types the clock
// module's construction looks up.
void ftk_test_add_quadrant_regions(CATALOGUE_BUILDER& b, const CATALOGUE_PART& part);
void ftk_test_add_clock_block_types(CATALOGUE_BUILDER& b, DEV_FAMILY_ENUM family);

// A cell of the type and name without an atom or module, below `parent` when given.
FPP_CELL* ftk_test_add_cell(FPP_DESIGN* design, const char* type, const std::string& name,
                            FPP_CELL* parent = nullptr);

// The fixture device of `family`; the caller owns it.
DEV_DEVICE* ftk_test_build_io_device(DEV_FAMILY_ENUM family, const FTK_TEST_IO_DEVICE_OPTIONS& options = {});

// The I/O module's members that only its own stages fill, for the tests to read.
struct FTK_TEST_IO_MODULE_PEER {
    // Null when the pad has no entry.
    static FPP_LOCATION* io_location_of_pad(const FTK_MODULE_IO* module, unsigned int pad_index);
    static size_t pad_entries(const FTK_MODULE_IO* module) { return module->m_pad_to_io_loc_map.size(); }
    static FTK_MODULE_CLOCKS* clocks_module(const FTK_MODULE_IO* module) { return module->m_clocks_module; }
    static void set_clocks_module(FTK_MODULE_IO* module, FTK_MODULE_CLOCKS* clocks) { module->m_clocks_module = clocks; }
    static const std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> >& banks(const FTK_MODULE_IO* module) {
        return module->m_io_bank_locations;
    }
    static const std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> >& vccpd_groups(
        const FTK_MODULE_IO* module) {
        return module->m_vccpd_group_locations;
    }
    static void add_refclk_io_cell(FTK_MODULE_IO* module, FPP_CELL* cell) { module->m_refclk_io_cells.insert(cell); }
    static void set_vpr_io_moves_enabled(FTK_MODULE_IO* module, bool enabled) {
        module->m_vpr_io_moves_enabled = enabled;
    }
    // Place calls, place failures and unplace calls of `move`.
    static std::vector<int> move_counts(const FTK_MODULE_IO* module) {
        return {module->m_num_move_place_calls, module->m_num_move_place_failures, module->m_num_move_unplace_calls};
    }
};

class FTK_TEST_IO_DEVICE_FIXTURE {
public:
    // Takes `design` over (an empty design when null).
    explicit FTK_TEST_IO_DEVICE_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK,
                                        const FTK_TEST_IO_DEVICE_OPTIONS& options = {}, DESIGN* design = nullptr);
    ~FTK_TEST_IO_DEVICE_FIXTURE();
    FTK_TEST_IO_DEVICE_FIXTURE(const FTK_TEST_IO_DEVICE_FIXTURE&) = delete;
    FTK_TEST_IO_DEVICE_FIXTURE& operator=(const FTK_TEST_IO_DEVICE_FIXTURE&) = delete;

    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    // Makes the periphery placement utility on the first call, then rebuilds the
    // periphery device and design.
    bool refresh();
    FTK_MODULE_IO* module() const;
    FPP_DEVICE* device() const { return m_fixture->device(); }
    FPP_DESIGN* design() const { return m_fixture->design(); }
    // The periphery design's cell of that name; null when there is none.
    FPP_CELL* cell(const std::string& name) const;
    const DEV_DEVICE* dev_device() const { return m_device; }
    // The first location of that name; null when there is none.
    FPP_LOCATION* location(const std::string& name) const;
    FPP_LOCATION* io_location_of_pad(unsigned int pad_index) const {
        return FTK_TEST_IO_MODULE_PEER::io_location_of_pad(module(), pad_index);
    }

private:
    DEV_DEVICE* m_device;
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
};

// The fixture device whose placement utility makes no clock module (its setting is off),
// so no clock device stage runs, and a clock module of the fixture's own on the periphery
// device the I/O module built: for tests that run the device stage's steps one by one.
// The device stays until the next refresh.
struct FTK_TEST_IO_CLOCKS_FIXTURE {
    explicit FTK_TEST_IO_CLOCKS_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : f(family) {
        f.compile().set_off("ftk_periphery_placement_module_clocks_enable");
        f.compile().set_off("ftk_periphery_placement_module_mint_enable");
        refreshed = f.refresh();
        module.reset(ftk_create_clocks_module());
        module->set_device(f.device());
    }

    FTK_TEST_IO_DEVICE_FIXTURE f;
    bool refreshed = false;
    // Destroyed before the fixture device.
    std::unique_ptr<FTK_MODULE_CLOCKS> module;
};
