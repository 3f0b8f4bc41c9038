/*
 * Builds a small IO device by hand and a fixture that runs periphery placement on it.
 * ftk_test_build_io_device walks the fixed pad plan, one row per pad, adding IO blocks, a pin with
 * its VCCPD grouping, and a pad. describe_pad derives the pad's flags, complement and IO standards
 * from the pad's kind. Options change a few pads, most of them pad 11. The fixture wraps a module
 * fixture, creates the periphery placement singleton on refresh and destroys it before the module
 * fixture. It finds cells, locations and the IO module by linear scans.
 */
#include "tests/support/ftk_test_io_device.h"

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_io_blocks.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_pad_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"

namespace {

// Positive and negative kinds of a pair sit next to each other in s_pads, positive first, which is
// what the ±1 complement rule relies on.
enum FTK_TEST_PAD_KIND {
    PAD_GPIO,
    PAD_LVDS_POS,
    PAD_LVDS_NEG,
    PAD_JTAG,
    PAD_PROGRAMMING,
    PAD_DUAL_PURPOSE,
    PAD_RZQ,
    PAD_UNBONDED,
    PAD_PSEUDO_POS,
    PAD_PSEUDO_NEG,
    PAD_HSSI_POS,
    PAD_HSSI_NEG,
    PAD_REFCLK_POS,
    PAD_REFCLK_NEG,
};

struct FTK_TEST_PAD {
    int bank;
    FTK_TEST_PAD_KIND kind;
    // When false, the pad is given no name string.
    bool named;
};

// Twenty pads in index order, pad i on row i+1. The pairs are 0/1, 7/8, 9/10, 16/17 and 18/19. Pad
// 7 is unnamed, pad 6 is unbonded, and pads 16 to 19 in bank 2 are transceiver pads.
const FTK_TEST_PAD s_pads[] = {
    {0, PAD_LVDS_POS, true},   {0, PAD_LVDS_NEG, true},   {0, PAD_JTAG, true},       {0, PAD_PROGRAMMING, true},
    {0, PAD_DUAL_PURPOSE, true}, {0, PAD_RZQ, true},      {0, PAD_UNBONDED, true},   {0, PAD_LVDS_POS, false},
    {0, PAD_LVDS_NEG, true},   {1, PAD_PSEUDO_POS, true}, {1, PAD_PSEUDO_NEG, true}, {1, PAD_GPIO, true},
    {1, PAD_GPIO, true},       {1, PAD_GPIO, true},       {1, PAD_GPIO, true},       {1, PAD_GPIO, true},
    {2, PAD_HSSI_POS, true},   {2, PAD_HSSI_NEG, true},   {2, PAD_REFCLK_POS, true}, {2, PAD_REFCLK_NEG, true},
};

// Index of the pseudo-differential positive pad, which gets extra blocks.
const int FTK_TEST_PSEUDO_PAD = 9;
// Bank number of the optional extra pad; its pin is given the VCCPD8A group.
const int FTK_TEST_LONE_BANK = 3;

bool is_positive(FTK_TEST_PAD_KIND kind) {
    // The positive member of each paired kind.
    return kind == PAD_LVDS_POS || kind == PAD_PSEUDO_POS || kind == PAD_HSSI_POS || kind == PAD_REFCLK_POS;
}

bool is_paired(FTK_TEST_PAD_KIND kind) {
    // Kinds that have a complement pad.
    return is_positive(kind) || kind == PAD_LVDS_NEG || kind == PAD_PSEUDO_NEG || kind == PAD_HSSI_NEG ||
           kind == PAD_REFCLK_NEG;
}

bool is_hssi(FTK_TEST_PAD_KIND kind) {
    // Transceiver data and reference-clock pads.
    return kind == PAD_HSSI_POS || kind == PAD_HSSI_NEG || kind == PAD_REFCLK_POS || kind == PAD_REFCLK_NEG;
}

// Standards created once per device and shared by all pads.
struct FTK_TEST_STANDARDS {
    DEV_IO_STANDARD_DESC* lvttl;
    DEV_IO_STANDARD_DESC* sstl;
    DEV_IO_STANDARD_DESC* diff_sstl;
    DEV_IO_STANDARD_DESC* lvds;
    DEV_IO_STANDARD_DESC* pcml;
};

void describe_pad(DEV_PAD* pad, const FTK_TEST_PAD& pad_plan, int index, const FTK_TEST_STANDARDS& standards,
                  bool pair_flags) {
    DEV_NUMBERED_DATA& data = pad->edit_data();
    const FTK_TEST_PAD_KIND kind = pad_plan.kind;
    // A named pad is called "PIN_P<index>", for example "PIN_P3".
    if (pad_plan.named) data.set_string(DEV_PAD_STRING_NAME, stl_sprintf("PIN_P%d", index));
    data.set_bool(DEV_PAD_BOOL_IS_BONDED, kind != PAD_UNBONDED);
    // Dual-purpose and RZQ pads still count as GPIO; JTAG, programming and transceiver pads do
    // not.
    data.set_bool(DEV_PAD_BOOL_IS_GPIO, kind != PAD_JTAG && kind != PAD_PROGRAMMING && !is_hssi(kind));
    data.set_bool(DEV_PAD_BOOL_IS_JTAG_PAD, kind == PAD_JTAG);
    data.set_bool(DEV_PAD_BOOL_IS_PROGRAMMING_PAD, kind == PAD_PROGRAMMING);
    data.set_bool(DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD, kind == PAD_DUAL_PURPOSE);
    data.set_bool(DEV_PAD_BOOL_IS_OCT_RZQ_PAD, kind == PAD_RZQ);
    const bool lvds = kind == PAD_LVDS_POS || kind == PAD_LVDS_NEG;
    // The four differential flags are set only for true LVDS pads; the pseudo pair leaves them
    // false.
    for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_DIFF_IN, DEV_PAD_BOOL_IS_DIFF_OUT,
                                       DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER, DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER})
        data.set_bool(key, lvds);
    data.set_bool(DEV_PAD_BOOL_IS_HSSI_IN, is_hssi(kind));
    data.set_bool(DEV_PAD_BOOL_IS_HSSI_OUT, kind == PAD_HSSI_POS || kind == PAD_HSSI_NEG);
    data.set_bool(DEV_PAD_BOOL_IS_CLOCK_PAD, kind == PAD_REFCLK_POS || kind == PAD_REFCLK_NEG);
    // Without pair_flags, both positive flags stay unset rather than false.
    if (pair_flags) {
        data.set_bool(DEV_PAD_BOOL_IS_LVDS_POS, is_positive(kind) && !is_hssi(kind));
        data.set_bool(DEV_PAD_BOOL_IS_HSSI_POS, is_positive(kind) && is_hssi(kind));
    }
    // A positive pad points to the next pad and a negative pad to the previous one: 7 gives 8, and
    // 8 gives 7.
    if (is_paired(kind)) data.set_int(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, is_positive(kind) ? index + 1 : index - 1);

    // Transceiver pads take only PCML. Every other pad takes LVTTL and SSTL, plus LVDS or
    // differential SSTL for its pair.
    if (is_hssi(kind)) {
        pad->add_io_standard_desc(standards.pcml);
        return;
    }
    pad->add_io_standard_desc(standards.lvttl);
    pad->add_io_standard_desc(standards.sstl);
    if (lvds) pad->add_io_standard_desc(standards.lvds);
    if (kind == PAD_PSEUDO_POS || kind == PAD_PSEUDO_NEG) pad->add_io_standard_desc(standards.diff_sstl);
}

}  // namespace

void ftk_test_add_quadrant_regions(CATALOGUE_BUILDER& b, const CATALOGUE_PART& part) {
    // Splits at the half. With nx 8 and ny 22, mx is 4 and my is 11, so SW spans x 0 to 3 and y 0
    // to 10.
    const int mx = part.nx / 2;
    const int my = part.ny / 2;
    b.add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_QUADRANT, "SW", 0, 0, mx - 1, my - 1, 1);
    b.add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_QUADRANT, "SE", mx, 0, part.nx - 1, my - 1, 1);
    b.add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_QUADRANT, "NW", 0, my, mx - 1, part.ny - 1, 1);
    b.add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_QUADRANT, "NE", mx, my, part.nx - 1, part.ny - 1, 1);
}

void ftk_test_add_clock_block_types(CATALOGUE_BUILDER& b, DEV_FAMILY_ENUM family) {
    // Adds a physical implementation for each catalogue clock block of the family.
    for (const CATALOGUE_CLOCK_BLOCK& block : catalogue_clock_blocks(family))
        b.add_phys_impl(block.element, block.impl, block.ports);
}

DEV_DEVICE* ftk_test_build_io_device(DEV_FAMILY_ENUM family, const FTK_TEST_IO_DEVICE_OPTIONS& options) {
    // 20 pads, or 21 with the lone pad bank.
    const int num_pads = static_cast<int>(std::size(s_pads)) + (options.lone_pad_bank ? 1 : 0);
    CATALOGUE_PART part;
    part.family = family;
    part.part = DEV_PART_GENERIC;
    part.name = "iofixture";
    // Wide enough for four quadrants that their corners tell apart.
    part.nx = 8;
    // Pads sit on rows 1 to num_pads, leaving row 0 and the top row free.
    part.ny = num_pads + 2;
    CATALOGUE_BUILDER b(part);
    ftk_test_add_quadrant_regions(b, part);
    const CATALOGUE_IO_BLOCK_TYPES types = catalogue_define_io_block_types(b, 1);
    const DYGR_PHYS_IMPL_INFO* dqs_config = b.add_phys_impl(DEV_ELEMENT_DQS_CONFIG, DEV_PHYS_IMPL_DEFAULT, {});
    // The clock module needs every clock block type, placed or not.
    ftk_test_add_clock_block_types(b, family);
    // Three banks are always added; "8A" is added only with the lone pad option.
    for (const char* bank : {"3A", "3B", "4A"}) b.add_bank(bank);
    if (options.lone_pad_bank) b.add_bank("8A");

    FTK_TEST_STANDARDS standards;
    standards.lvttl = b.add_io_standard(DEV_IO_STANDARD_LVTTL_3V3, false, DEV_VOLTAGE_3V3, DEV_VOLTAGE_INVALID);
    standards.sstl = b.add_io_standard(DEV_IO_STANDARD_SSTL_15, false, DEV_VOLTAGE_1V5, DEV_VOLTAGE_0V75);
    standards.diff_sstl = b.add_io_standard(DEV_IO_STANDARD_DIFF_SSTL_15, true, DEV_VOLTAGE_1V5, DEV_VOLTAGE_INVALID);
    standards.lvds = b.add_io_standard(DEV_IO_STANDARD_LVDS, true, DEV_VOLTAGE_2V5, DEV_VOLTAGE_INVALID);
    standards.pcml = b.add_io_standard(DEV_IO_STANDARD_PCML_1V2, true, DEV_VOLTAGE_1V2, DEV_VOLTAGE_INVALID);

    for (int index = 0; index < num_pads; ++index) {
        // Only the extra row past the plan, index 20, is the lone pad.
        const bool lone = index == static_cast<int>(std::size(s_pads));
        const FTK_TEST_PAD pad_plan = lone ? FTK_TEST_PAD{FTK_TEST_LONE_BANK, PAD_GPIO, true} : s_pads[index];
        const CATALOGUE_IO_BLOCKS blocks = catalogue_add_io_blocks(b, types, 0, index + 1, 0, pad_plan.bank);
        // Adds a second phase-alignment block on row 1, at sub-location 2.
        if (index == 0 && options.third_phase_alignment)
            b.add_block(types.phase_alignment, 0, index + 1, 2, blocks.input_path);
        // The pseudo pad's row also gets a DQS config block, a reserved block and a half-rate DDIO
        // output block.
        if (index == FTK_TEST_PSEUDO_PAD) {
            b.add_block(dqs_config, 0, index + 1, 0, blocks.input_path);
            b.add_block(types.reserved, 0, index + 1, 0, blocks.input_path);
            b.add_block(types.half_rate_ddio_out, 0, index + 1, 2, blocks.io);
        }

        const int pin = b.add_pin(stl_sprintf("P%d", index));
        DEV_NUMBERED_DATA& pin_data = b.pin_data(pin);
        // Banks 0 and 1 share VCCPD3 with bank ids {0, 1}. When a group name is given, bank 1 uses
        // it and gets no bank ids. Bank 3 uses VCCPD8A, and bank 2 has no group.
        if (pad_plan.bank == 0 || pad_plan.bank == 1) {
            const bool own_group = pad_plan.bank == 1 && !options.vccpd_group_without_bank_ids.empty();
            pin_data.set_bool(DEV_PIN_BOOL_HAS_VCCPD_GROUP, true);
            pin_data.set_string(DEV_PIN_STRING_VCCPD_GROUP,
                                own_group ? options.vccpd_group_without_bank_ids : std::string("VCCPD3"));
            if (!own_group) pin_data.set_vec_int(DEV_PIN_VEC_INT_BANK_IDS, DEV_INT_VECTOR{0, 1});
        } else if (pad_plan.bank == FTK_TEST_LONE_BANK) {
            pin_data.set_bool(DEV_PIN_BOOL_HAS_VCCPD_GROUP, true);
            pin_data.set_string(DEV_PIN_STRING_VCCPD_GROUP, "VCCPD8A");
            pin_data.set_vec_int(DEV_PIN_VEC_INT_BANK_IDS, DEV_INT_VECTOR{FTK_TEST_LONE_BANK});
        } else {
            pin_data.set_bool(DEV_PIN_BOOL_HAS_VCCPD_GROUP, false);
        }
        DEV_PAD* pad = b.add_pad(blocks.pad, pad_plan.bank, pin);
        // Pad 11 is described as an LVDS positive pad, then its complement is overwritten from 12
        // to 1. Pad 1 is already pad 0's negative, so two positives point at it. This case skips
        // the pair-flags option.
        if (options.shared_negative_pad && index == 11) {
            describe_pad(pad, FTK_TEST_PAD{pad_plan.bank, PAD_LVDS_POS, true}, index, standards, true);
            pad->edit_data().set_int(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, 1);
            continue;
        }
        // Only pad 11 can lose its pair flags.
        describe_pad(pad, pad_plan, index, standards, !(options.pad_without_pair_flags && index == 11));
    }
    // Added after all IO blocks exist.
    catalogue_add_io_clock_divider_chains(b);
    return b.finish();
}

FPP_CELL* ftk_test_add_cell(FPP_DESIGN* design, const char* type, const std::string& name, FPP_CELL* parent) {
    // Created with no payload.
    FPP_CELL* cell = FPP_CELL::create(design, nullptr);
    cell->set_type(ftk_test_symbol(type));
    cell->set_name(name);
    if (parent != nullptr) parent->add_child(cell);
    return cell;
}

FPP_LOCATION* FTK_TEST_IO_MODULE_PEER::io_location_of_pad(const FTK_MODULE_IO* module, unsigned int pad_index) {
    // Reads the module's private pad-to-location map; returns null when the pad has no location.
    const auto it = module->m_pad_to_io_loc_map.find(pad_index);
    return it == module->m_pad_to_io_loc_map.end() ? nullptr : it->second;
}

FTK_TEST_IO_DEVICE_FIXTURE::FTK_TEST_IO_DEVICE_FIXTURE(DEV_FAMILY_ENUM family,
                                                       const FTK_TEST_IO_DEVICE_OPTIONS& options, DESIGN* design)
    : m_device(ftk_test_build_io_device(family, options)),
      m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(family, FTK_TEST_MODULE_DESC{}, m_device, design, false)) {}

FTK_TEST_IO_DEVICE_FIXTURE::~FTK_TEST_IO_DEVICE_FIXTURE() {
    // The singleton goes before the module fixture is reset.
    FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    m_fixture.reset();
}

// Marking the environment changed makes refresh_fpp_env rebuild. The singleton is created only
// when it is missing, so a repeated refresh reuses it.
bool FTK_TEST_IO_DEVICE_FIXTURE::refresh() {
    if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
    FPP_ENV* fpp_env = m_fixture->fpp_env();
    fpp_env->m_changed = true;
    return fpp_env->refresh_fpp_env();
}

FPP_CELL* FTK_TEST_IO_DEVICE_FIXTURE::cell(const std::string& name) const {
    // First cell with the name; null when there is none.
    for (FPP_CELL* candidate : design()->get_cells(FPP_NULL))
        if (candidate->name() == name) return candidate;
    return nullptr;
}

FTK_MODULE_IO* FTK_TEST_IO_DEVICE_FIXTURE::module() const {
    // First IO module among the environment's modules; null before a successful refresh.
    for (FPP_MODULE* candidate : m_fixture->fpp_env()->modules())
        if (FTK_MODULE_IO* io = dynamic_cast<FTK_MODULE_IO*>(candidate)) return io;
    return nullptr;
}

FPP_LOCATION* FTK_TEST_IO_DEVICE_FIXTURE::location(const std::string& name) const {
    // First location with the name; null when there is none.
    for (FPP_LOCATION* candidate : device()->locations())
        if (candidate->name() == name) return candidate;
    return nullptr;
}
