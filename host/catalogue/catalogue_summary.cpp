/*
 * Counts what a built device holds into a CATALOGUE_SUMMARY and renders that summary as text.
 * catalogue_summarize reads the device's basic, pad and package info, then the die's placement
 * grid, routing graph and clock regions. catalogue_format_summary only formats the filled struct,
 * so it can print a summary after the device is gone.
 */
#include "host/catalogue/catalogue_summary.h"

#include "host/dev/dev_family_manager.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/gen/gen.h"

namespace {

// Elements without a debug name still get a label, "ELEMENT" followed by the enum's number, so no
// count is dropped from the summary.
std::string element_name(DEV_ELEMENT_ENUM element) {
    const char* name = dev_element_debug_name(element);
    return name != nullptr ? std::string(name) : stl_sprintf("ELEMENT%d", static_cast<int>(element));
}

// Joins entries as "name count" with ", " between them, for example {{"LAB", 4}, {"IO", 2}} gives
// "LAB 4, IO 2"; an empty list gives empty text.
std::string format_counts(const DEV_VECTOR<std::pair<std::string, int>>& counts) {
    std::string text;
    for (const auto& entry : counts) {
        text += stl_sprintf("%s%s %d", text.empty() ? "" : ", ", entry.first.c_str(), entry.second);
    }
    return text;
}

}  // namespace

CATALOGUE_SUMMARY catalogue_summarize(const DEV_DEVICE& device) {
    CATALOGUE_SUMMARY summary;
    const DEV_BASIC_INFO* basic_info = device.get_basic_info();
    summary.device_name = basic_info->get_device_name();
    summary.family = basic_info->get_family_enum();
    summary.family_name = DEV_FAMILY_MANAGER().get_family_name(summary.family);
    summary.device = basic_info->get_device_enum();

    const DEV_PAD_INFO* pad_info = device.get_pad_info();
    summary.pads = pad_info->get_number_of_pads();
    for (int i = 0; i < summary.pads; ++i) {
        const DEV_PAD* pad = pad_info->get_pad(i);
        // A pad counts as bonded only when its bonded flag is valid and true; a pad without the
        // flag is left out.
        if (pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_BONDED) && pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED)) {
            ++summary.bonded_pads;
        }
    }
    // The bank count stays 0 when the pad info carries no bank count.
    if (pad_info->is_valid_int_enum(DEV_PAD_INFO_INT_IO_BANK_COUNT)) {
        summary.banks = pad_info->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT);
    }
    summary.pins = device.get_pkg_info()->get_number_of_pins();

    const DYGR_DIE_INFO* die = device.get_die_info()->get_dygr_die_info();
    const DYGR_PLACE_INFO* place_info = die->get_place_info();
    summary.nx = place_info->get_nx();
    summary.ny = place_info->get_ny();
    summary.blocks = place_info->get_num_blocks();
    // The pairs follow the order returned by get_block_element_enums, each with its own count,
    // beside the total in blocks.
    for (DEV_ELEMENT_ENUM element : place_info->get_block_element_enums()) {
        summary.blocks_by_element.emplace_back(element_name(element), place_info->get_num_element(element));
    }
    const DYGR_ROUTE_INFO* route_info = die->get_route_info();
    summary.routing_elements = route_info->get_num_route_elements();
    summary.routing_edges = route_info->get_num_edges();
    for (DEV_ELEMENT_ENUM element : route_info->get_route_element_enums()) {
        summary.routing_elements_by_element.emplace_back(element_name(element), route_info->get_num_element(element));
    }
    const DYGR_CLOCK_REGION_INFO* regions = place_info->get_clock_region_info();
    // Only a total over every region type is kept; the per-type sizes are summed and not stored.
    for (int type = 0; type < DYGR_CLOCK_REGION_INFO::REGION_TYPES_MAX; ++type) {
        summary.clock_regions += static_cast<int>(
            regions->get_clock_region_list(static_cast<DYGR_CLOCK_REGION_INFO::REGION_TYPES>(type)).size());
    }
    return summary;
}

// Gives five lines: the name with the family and grid, then pads, blocks, routing and clock
// regions.
std::string catalogue_format_summary(const CATALOGUE_SUMMARY& summary) {
    std::string text;
    text += stl_sprintf("Device %s: family %s (%d), die %d, grid %d x %d\n", summary.device_name.c_str(),
                        summary.family_name.c_str(), static_cast<int>(summary.family), summary.device, summary.nx,
                        summary.ny);
    text += stl_sprintf("  pads %d (%d bonded), banks %d, package pins %d\n", summary.pads, summary.bonded_pads,
                        summary.banks, summary.pins);
    text += stl_sprintf("  blocks %d: %s\n", summary.blocks, format_counts(summary.blocks_by_element).c_str());
    text += stl_sprintf("  routing elements %d, edges %d: %s\n", summary.routing_elements, summary.routing_edges,
                        format_counts(summary.routing_elements_by_element).c_str());
    text += stl_sprintf("  clock regions %d\n", summary.clock_regions);
    return text;
}
