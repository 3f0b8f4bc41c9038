// The families and parts of the catalogue. The families differ only through this
// table; one layout (catalogue_default_part) builds every part from its row.
#pragma once

#include <span>
#include <string>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_numbered_data.h"

enum CATALOGUE_PART_ENUM : int {
    CATALOGUE_PART_TORVIK_DEFAULT = 4401,
    CATALOGUE_PART_TORVIK_ENGINEERING_SAMPLE = 4402,
    CATALOGUE_PART_TORVIK_W8 = 4403,
    CATALOGUE_PART_DRALEN_DEFAULT = 801,
    CATALOGUE_PART_DRALEN_LVDS = 821,
    CATALOGUE_PART_MIRTEL_DEFAULT = 1501,
    CATALOGUE_PART_TORVIK_MEMORY_INTERFACE = 4411,
    CATALOGUE_PART_TORVIK_MEMORY_INTERFACE_ENGINEERING_SAMPLE = 4412,
    CATALOGUE_PART_TORVIK_TRANSCEIVER = 4421,
    CATALOGUE_PART_TORVIK_TRANSCEIVER_ENGINEERING_SAMPLE = 4422,
    CATALOGUE_PART_DRALEN_MEMORY_INTERFACE = 811,
    CATALOGUE_PART_MIRTEL_MEMORY_INTERFACE = 1511,
    // The memory-interface parts again, whose embedded interface runs on the hard
    // controller and PHY.
    CATALOGUE_PART_DRALEN_MEMORY_CONTROLLER = 812,
    CATALOGUE_PART_MIRTEL_MEMORY_CONTROLLER = 1512,
    CATALOGUE_PART_DRALEN_TRANSCEIVER = 831,
    CATALOGUE_PART_MIRTEL_TRANSCEIVER = 1531,
    CATALOGUE_PART_TORVIK_TRANSCEIVER_EARLY_SILICON = 4423,
};

struct CATALOGUE_FAMILY_DESC {
    DEV_FAMILY_ENUM family;
    const char* name;
    std::span<const DEV_FAMILY_TRAIT_ENUM> traits;
    DEV_DEVICE_ENUM device;
    // I/O banks, half of them on the left edge and half on the right, bottom to top.
    int banks;
    // Pads of a bank at size 1, two per I/O tile; the pads of a tile form a pair. Twelve
    // hold two x4 or one x8/x9 memory-interface group.
    int pads_per_bank;
    // Core columns from left to right at size 1: 'L' LAB, 'R' M10K, 'D' DSP.
    const char* core_columns;
    // Clock buffers, each with its clock driver, global clock and spine clocks.
    int clocks;
    int pll_output_counters;
    // Pairs with true-differential output buffers, not only inputs.
    bool lvds_outputs;
    // Speed class of every pad: 1 slow, 2 medium, 3 fast.
    int io_speed_class;
    // Control signals the registers of a logic block take off the clock networks; global
    // signals a logic block and a RAM block take; whether a RAM block's paired clock
    // inputs share one global signal.
    int lab_ff_control_signals;
    int lab_globals;
    int ram_globals;
    bool ram_paired_clocks_share_global;
};

struct CATALOGUE_PART_DESC {
    CATALOGUE_PART_ENUM part;
    const char* name;
    DEV_FAMILY_ENUM family;
    const char* package_file_suffix;
    bool engineering_sample;
    // A part of its own layout (catalogue_mint_parts), chosen only by name.
    bool memory_interface = false;
    // The device enumeration when it is not the family's.
    DEV_DEVICE_ENUM device = 0;
    // One more PHY clock buffer, which no PLL counter reaches (the default layout's).
    bool unconnected_phy_clkbuf = false;
    // Dralen LVDS channels: the pairs of the right edge receive only, those of the left
    // edge transmit only, and SERDES DPA blocks serve them (catalogue_add_dpa_blocks).
    bool lvds_dpa_channels = false;
    // Two transceiver strips of six channels on the default layout, chosen only by name.
    bool hssi_strips = false;
    // Four spine-clock regions per quadrant, in bands of rows;
    // periphery clocks need them.
    bool quarter_spine_regions = false;
    // The early-silicon transceiver part: strips of twelve channels whose upper two
    // triplets the die disables, with IQCLK lines between triplets (catalogue_hssi_strip).
    bool early_silicon = false;
    // The package's pins when it has more than the die's pads bond out; 0: the pads.
    int package_pins = 0;
};

// The device of a part: its own when it names one, else its family's.
DEV_DEVICE_ENUM catalogue_device_of(const CATALOGUE_PART_DESC& part);

// How a part's first DQS logic block departs from the usual pattern, for devices whose
// data a fitter must cope with or refuse.
struct CATALOGUE_DQSLB_VARIANT {
    // Its clock phase selects take no clock from a leveling-delay-chain group (the
    // low-cost family's are fed from one).
    bool unclocked_phase_selects = false;
    // Delay chains of these implementations after the usual ones of its delay-chain path.
    DEV_VECTOR<DEV_PHYS_IMPL_ENUM> extra_delay_chains;
    // I/O configuration blocks after the usual ones, each reaching an I/O routing element
    // that leads to no delay chain.
    int io_configs_without_delay_chain = 0;
};

// Null for a family the catalogue does not make.
const CATALOGUE_FAMILY_DESC* catalogue_find_family(DEV_FAMILY_ENUM family);
// The family's limits every part of it records in its basic data.
void catalogue_set_family_basic_data(DEV_NUMBERED_DATA& basic_data, const CATALOGUE_FAMILY_DESC& family);
std::span<const CATALOGUE_FAMILY_DESC> catalogue_families();
std::span<const CATALOGUE_PART_DESC> catalogue_parts();
// Null when no part has that name (compared without letter case).
const CATALOGUE_PART_DESC* catalogue_find_part_by_name(const std::string& name);
const CATALOGUE_PART_DESC* catalogue_default_part_of(DEV_FAMILY_ENUM family);

// Defines the catalogue's families (with their traits) and parts in the device
// database; the library's static initialisation already finds them defined.
void catalogue_define_families_and_parts();
