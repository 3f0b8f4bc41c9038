// The design of a scaled catalogue part, for benchmarks: the part's embedded design
// fills the first pads of each bank as at size 1, and every further run of a bank's
// pads gets a copy of the I/O paths the embedded design has in that bank's first run
// (same standards, differential pairs, memory-interface groups and bank voltages), with
// the core logic, RAM and DSP blocks around them; each copy also gets the embedded
// design's transceiver instances, for the strips the part stacks (the hard IP too where
// each stacked strip has one), and on Torvik and Dralen its LVDS interface with the PLL,
// fed by the copy's own clock pin. What a part holds once whatever its size (the clock
// buffers and enables and so the PLL and clock pins that clock the core, the RZQ
// calibration block, a hard IP the strips do not stack) stays in the first copy, and the
// copies share its signals.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "host/design/design.h"

// A transceiver strip column of a part at size 1: its x and the rows (channels) of a
// strip, which a part of a greater size stacks.
struct SCALED_STRIP_COLUMN {
    int x = 0;
    int rows = 0;
    // The pin of the reference-clock pad of each row's PMA triplet in the column, on the
    // part's stacked strips, by row; empty where the strips have no triplets.
    std::map<int, std::string> refclk_pins;
    // Each stacked strip of the column has a hard IP of its own.
    bool hard_ip = false;
    // The pins of the reference-clock dividers of the column's strip in each copy, by copy
    // and divider; empty where the strips are not of the Dralen form.
    std::vector<std::vector<std::string>> divider_pins;
};

// A new design scaled `size` times from `base`, for a part whose `banks` banks hold
// `pads_per_bank` pads each at size 1 (pins "PIN_<bank letter><number>") and whose
// transceiver strips are `strips`; null with `error` when `base` cannot be written or
// read back. With `dpa_pll_groups_low` (a part whose DPA receivers need a PLL on their
// own half, while its PLL groups all stand in the lower half) a copy's DPA receiver pin
// of the upper half is left free. With `free_transceivers` no copy (the first neither)
// gets a reference-clock pin for its transceiver instances: what the base leaves free
// stays free in every copy, as a user's design would leave it; `left_free`, when given,
// tells whether that left a pin free that a copy would otherwise have taken.
DESIGN* design_create_scaled(const DESIGN& base, int size, int banks, int pads_per_bank, std::string* error,
                             std::span<const SCALED_STRIP_COLUMN> strips = {}, bool dpa_pll_groups_low = false,
                             bool free_transceivers = false, bool* left_free = nullptr);

// A memory-interface part's design scaled `size` times from `base`, an interface on the
// left-edge banks of the part's first section: each further section of the part gets a
// copy of the whole interface (pins, PLL, DLL, PHY clock buffer, chains, DQ group) on the
// same banks of its own, whose voltages it takes; the copies share the clock buffers,
// which the part does not multiply. Every section's first right-edge bank gets general
// I/O through the core (design_create_mint_section_io). Null with `error` when `base`
// cannot be written or read back.
DESIGN* design_create_scaled_mint(const DESIGN& base, int size, std::string* error);

struct CATALOGUE_PART_DESC;
// The part's embedded design (the one `ftk-fit` fits on it without `--design`), scaled
// when `size` is above 1 for the part of that size; `free_transceivers` and `left_free`
// as above.
DESIGN* design_create_for_part(const CATALOGUE_PART_DESC& part, int size, std::string* error,
                               bool free_transceivers = false, bool* left_free = nullptr);
