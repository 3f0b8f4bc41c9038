#include "tests/support/ftk_test_clock_device.h"

#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/gen/gen.h"

DEV_DEVICE* FTK_TEST_CLOCK_DEVICE::build() const {
    if (default_part) return catalogue_build_default_device(family);
    CATALOGUE_PART part;
    part.family = family;
    part.part = DEV_PART_GENERIC;
    part.name = "CLOCKS";
    part.nx = 8;
    part.ny = 8;
    CATALOGUE_BUILDER builder(part);
    std::map<DEV_ELEMENT_ENUM, DEV_VECTOR<CATALOGUE_PORT>> extra = ports;
    for (const CATALOGUE_CLOCK_BLOCK& block : catalogue_clock_blocks(family)) {
        const auto replaced = extra.find(block.element);
        const DEV_VECTOR<CATALOGUE_PORT> block_ports = replaced != extra.end() ? replaced->second : block.ports;
        if (replaced != extra.end()) extra.erase(replaced);
        if (left_out.count(block.element) == 0) builder.add_phys_impl(block.element, block.impl, block_ports);
    }
    for (const auto& entry : extra) builder.add_phys_impl(entry.first, DEV_PHYS_IMPL_DEFAULT, entry.second);
    builder.add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_GLOBAL, "GLOBAL", 0, 0, 7, 7, 16);
    for (int i = 0; i < sclk_regions; ++i) {
        builder.add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_SPINE_CLOCK, stl_sprintf("SCLK_%d", i), 0, 0, 7, 7,
                                 16);
    }
    return builder.finish();
}
