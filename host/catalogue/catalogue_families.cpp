/*
 * Holds the static tables of families and parts and the lookups over them. A namespace-scope
 * initialiser registers every family and part with the family and part managers during static
 * initialisation. A family row gives layout sizes and basic-data limits. A part row picks a family
 * and variant flags. Registration derives each part's device, pin count and traits from both rows.
 */
#include "host/catalogue/catalogue_families.h"

#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/catalogue/catalogue_mint_parts.h"
#include "host/dev/dev_family_manager.h"
#include "host/dev/dev_part_manager.h"
#include "host/gen/gen.h"

namespace {

// Trait lists are referenced by span from the family rows and copied into a vector when the family
// is defined.
constexpr DEV_FAMILY_TRAIT_ENUM s_torvik_traits[] = {
    DEV_FAMILY_TRAIT_HAS_SIGNAL_ROUTING_DEBUG,
    DEV_FAMILY_TRAIT_HAS_VPR_IO_MOVES,
    DEV_FAMILY_TRAIT_HAS_POST_FIT_CLOCK_SKEW_CHECK,
    DEV_FAMILY_TRAIT_HAS_PLL_DELAY_CHAIN_TIMING,
    DEV_FAMILY_TRAIT_HAS_LUT_RAM,
    DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT,
};

constexpr DEV_FAMILY_TRAIT_ENUM s_dralen_traits[] = {
    DEV_FAMILY_TRAIT_HAS_VPR_IO_MOVES,
    DEV_FAMILY_TRAIT_HAS_PLL_DELAY_CHAIN_TIMING,
    DEV_FAMILY_TRAIT_HAS_LUT_RAM,
    DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT,
    DEV_FAMILY_TRAIT_SKIPS_ECO_PREFIT_LCELL_CHECK,
};

constexpr DEV_FAMILY_TRAIT_ENUM s_mirtel_traits[] = {
    DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT,
    DEV_FAMILY_TRAIT_SKIPS_ECO_PREFIT_LCELL_CHECK,
};

// Positional fields follow `CATALOGUE_FAMILY_DESC`. Example, Dralen: device 120, 4 banks of 12
// pads, columns "LLRDL", 4 clocks, 2 PLL output counters, LVDS outputs, speed class 2, then limits
// 3, 3, 4 and paired clocks sharing a global.
constexpr CATALOGUE_FAMILY_DESC s_families[] = {
    {DEV_FAMILY_DRALEN, "Dralen", s_dralen_traits, 120, 4, 12, "LLRDL", 4, 2, true, 2, 3, 3, 4, true},
    {DEV_FAMILY_MIRTEL, "Mirtel", s_mirtel_traits, 60, 4, 12, "LRLDL", 2, 2, false, 1, 3, 2, 4, true},
    {DEV_FAMILY_TORVIK, "Torvik", s_torvik_traits, 336, 6, 12, "LLRLDL", 4, 4, true, 3, 3, 4, 6, false},
};

// Fields after the engineering-sample flag are positional in struct order: memory interface,
// device, unconnected PHY clock buffer, LVDS DPA channels, strips, quarter spine regions, early
// silicon, package pins. Row order matters: the first matching row wins both lookups below.
constexpr CATALOGUE_PART_DESC s_parts[] = {
    {CATALOGUE_PART_DRALEN_DEFAULT, "DRL8A", DEV_FAMILY_DRALEN, "u24", false},
    {CATALOGUE_PART_MIRTEL_DEFAULT, "MRT15A", DEV_FAMILY_MIRTEL, "u16", false},
    {CATALOGUE_PART_DRALEN_LVDS, "DRL8L", DEV_FAMILY_DRALEN, "u24", false, false, 0, false, true, false, true},
    {CATALOGUE_PART_TORVIK_DEFAULT, "TRV44A", DEV_FAMILY_TORVIK, "f36", false, false, 0, false, false, false, true},
    {CATALOGUE_PART_TORVIK_ENGINEERING_SAMPLE, "TRV44A-ES", DEV_FAMILY_TORVIK, "f36", true, false, 0, false, false, false, true},
    // A part of the w8 devices, whose PHY clock buffers need not all be wired.
    {CATALOGUE_PART_TORVIK_W8, "TRV44W8", DEV_FAMILY_TORVIK, "f36", false, false, 345, true, false, false, true},
    {CATALOGUE_PART_DRALEN_MEMORY_INTERFACE, "DRL8M", DEV_FAMILY_DRALEN, "f48", false, true},
    {CATALOGUE_PART_MIRTEL_MEMORY_INTERFACE, "MRT15M", DEV_FAMILY_MIRTEL, "f48", false, true},
    {CATALOGUE_PART_DRALEN_MEMORY_CONTROLLER, "DRL8MC", DEV_FAMILY_DRALEN, "f48", false, true},
    {CATALOGUE_PART_MIRTEL_MEMORY_CONTROLLER, "MRT15MC", DEV_FAMILY_MIRTEL, "f48", false, true},
    {CATALOGUE_PART_TORVIK_MEMORY_INTERFACE, "TRV44M", DEV_FAMILY_TORVIK, "f48", false, true},
    {CATALOGUE_PART_TORVIK_MEMORY_INTERFACE_ENGINEERING_SAMPLE, "TRV44M-ES", DEV_FAMILY_TORVIK, "f48", true, true},
    {CATALOGUE_PART_TORVIK_TRANSCEIVER, "TRV44H", DEV_FAMILY_TORVIK, "f36", false, false, 0, false, false, true, true},
    {CATALOGUE_PART_TORVIK_TRANSCEIVER_ENGINEERING_SAMPLE, "TRV44H-ES", DEV_FAMILY_TORVIK, "f36", true, false, 0, false,
     false, true, true},
    {CATALOGUE_PART_DRALEN_TRANSCEIVER, "DRL8H", DEV_FAMILY_DRALEN, "u24", false, false, 0, false, false, true},
    {CATALOGUE_PART_MIRTEL_TRANSCEIVER, "MRT15H", DEV_FAMILY_MIRTEL, "u16", false, false, 0, false, false, true},
    // A G3 engineering sample in the 2208-pin "C" package.
    {CATALOGUE_PART_TORVIK_TRANSCEIVER_EARLY_SILICON, "TRV44HC-ES", DEV_FAMILY_TORVIK, "C", true, false, 0, false,
     false, true, true, true, 2208},
};

// The library reads family traits from its own static initialisation on.
const bool s_defined = (catalogue_define_families_and_parts(), true);

}  // namespace

const CATALOGUE_FAMILY_DESC* catalogue_find_family(DEV_FAMILY_ENUM family) {
    for (const CATALOGUE_FAMILY_DESC& desc : s_families) {
        if (desc.family == family) return &desc;
    }
    return nullptr;
}

std::span<const CATALOGUE_FAMILY_DESC> catalogue_families() { return s_families; }

std::span<const CATALOGUE_PART_DESC> catalogue_parts() { return s_parts; }

const CATALOGUE_PART_DESC* catalogue_find_part_by_name(const std::string& name) {
    for (const CATALOGUE_PART_DESC& desc : s_parts) {
        if (gen_stricmp(desc.name, name.c_str()) == 0) return &desc;
    }
    return nullptr;
}

DEV_DEVICE_ENUM catalogue_device_of(const CATALOGUE_PART_DESC& part) {
    // A device of 0 means "use the family's"; a family missing from the table yields 0.
    if (part.device != 0) return part.device;
    const CATALOGUE_FAMILY_DESC* family = catalogue_find_family(part.family);
    return family == nullptr ? 0 : family->device;
}

// Ignores the PHY-clock-buffer and spine-region flags. TRV44A, with quarter spine regions, is
// therefore Torvik's default, being its first row.
const CATALOGUE_PART_DESC* catalogue_default_part_of(DEV_FAMILY_ENUM family) {
    for (const CATALOGUE_PART_DESC& desc : s_parts) {
        if (desc.family == family && !desc.engineering_sample && !desc.memory_interface && !desc.lvds_dpa_channels &&
            !desc.hssi_strips)
            return &desc;
    }
    return nullptr;
}

void catalogue_define_families_and_parts() {
    // Families are defined before any part, and each part's record names its family.
    for (const CATALOGUE_FAMILY_DESC& family : s_families) {
        DEV_FAMILY_MANAGER::define_family(
            family.family, family.name, DEV_VECTOR<DEV_FAMILY_TRAIT_ENUM>(family.traits.begin(), family.traits.end()));
    }
    for (const CATALOGUE_PART_DESC& part : s_parts) {
        const CATALOGUE_FAMILY_DESC* family = catalogue_find_family(part.family);
        DEV_PART_RECORD record;
        record.part = static_cast<DEV_PART_ENUM>(part.part);
        record.name = part.name;
        record.family = part.family;
        record.device = catalogue_device_of(part);
        // Memory-interface parts take their own pin count; other parts take banks × pads per bank,
        // e.g. Dralen 4 × 12 = 48. Strips then add their pads.
        record.pin_count = part.memory_interface ? catalogue_mint_part_pin_count(part.family)
                                                 : family->banks * family->pads_per_bank;
        if (part.hssi_strips) {
            for (const CATALOGUE_HSSI_STRIP_LAYOUT& strip : catalogue_part_hssi_strips(part))
                record.pin_count += catalogue_hssi_strip_pin_count(strip);
        }
        // A package pin count replaces everything computed above, e.g. 2208 for TRV44HC-ES.
        if (part.package_pins != 0) record.pin_count = part.package_pins;
        record.package_file_suffix = part.package_file_suffix;
        if (part.engineering_sample) record.traits.push_back(DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE);
        DEV_PART_MANAGER::define_part(record);
    }
}

// Copies the four limits of the family row into the device's basic data.
void catalogue_set_family_basic_data(DEV_NUMBERED_DATA& basic_data, const CATALOGUE_FAMILY_DESC& family) {
    basic_data.set_int(DEV_BASIC_INFO_INT_MAX_NON_GLOBAL_FF_CONTROL_SIGNALS, family.lab_ff_control_signals);
    basic_data.set_int(DEV_BASIC_INFO_INT_LAB_MAX_GLOBALS, family.lab_globals);
    basic_data.set_int(DEV_BASIC_INFO_INT_RAM_MAX_GLOBALS, family.ram_globals);
    basic_data.set_bool(DEV_BASIC_INFO_BOOL_RAM_PAIRED_CLOCKS_SHARE_GLOBAL, family.ram_paired_clocks_share_global);
}
