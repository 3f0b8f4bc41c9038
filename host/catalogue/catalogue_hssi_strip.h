// Transceiver strips: a column of PMA triplets (three channels and an LC PLL each) with
// the PCS channels beside them, their pads and reference-clock dividers, and where asked
// a PMA auxiliary block's SNMM interface, ATT blocks and a PCI Express hard IP.
#pragma once

#include <span>
#include <string>

#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_io_blocks.h"

struct CATALOGUE_HSSI_STRIP_LAYOUT {
    // The strip's column and the row of its first channel; one channel a row.
    int x = 0;
    int first_y = 1;
    // A multiple of three: the channels fill PMA triplets.
    int channels = 6;
    bool lc_plls = true;
    bool snmm = false;
    // An SNMM interface block under each PMA triplet serving that triplet's buffers and
    // PLLs, made after every other block and routing element of the part.
    bool triplet_snmm = false;
    bool att = false;
    bool hard_ip = false;
    // Die data of the hard IP: configuration via PCI Express, and the IC design name of
    // the pad driving its hard reset (none when empty).
    bool hard_ip_cvp = true;
    // The die may disable the hard IP.
    bool hard_ip_enabled = true;
    std::string hard_ip_reset_pad;
    // Triplets, by index in the strip, whose channels the die disables; `partly_disabled`
    // disables only the first channel of those triplets.
    DEV_INT_VECTOR disabled_triplets;
    bool partly_disabled = false;
    // The first three PLL output counters of the device clock every CDR reference-clock
    // select of the strip, the first also the LC PLLs' core clock inputs.
    bool counter_refclks = false;
    // Each triplet's divider also reaches the CDR reference-clock selects of the
    // neighbouring triplets (input 1 of the one above, input 0 of the one below), over an
    // IQCLK element at its own triplet's position.
    bool iqclk_lines = false;
    // Each six channels' CDR PLLs reach the six transmit clock-generation blocks over an x1
    // line (their input 4768): the device's bonded channel groups.
    bool x1_lines = false;
    // The Dralen and Mirtel form: no triplets, LC PLLs or ATT blocks, 8G PCS only, two
    // reference-clock dividers a strip, the pads inside the strip, and the hard IP (when
    // asked) a block of its own beside the strip.
    bool dralen_form = false;
};

// The layouts of `count` strips of `channels` channels, the first at x 0, the others on
// the right edge (x `nx` - 1), all from row 1, as a part's columns.
DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> catalogue_hssi_columns(int count, int channels, int nx);

struct CATALOGUE_PART_DESC;
// The strips of a part with `hssi_strips`: two columns on the family's default layout,
// at x 0 and on the right edge; Torvik's of six channels each, Dralen's of twelve and six,
// Mirtel's of six and six, these two in their own form with a hard IP by the left strip.
// A part of a greater size stacks that many strips in each column (the early-silicon
// part keeps its two), each copy of the left strip with a hard IP of its own.
DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> catalogue_part_hssi_strips(const CATALOGUE_PART_DESC& part, int size = 1);

// Package pins (pads) of a strip.
int catalogue_hssi_strip_pin_count(const CATALOGUE_HSSI_STRIP_LAYOUT& strip);

// The pin ("PIN_GXB<n>_<m>") of the positive reference-clock pad of the PMA triplet
// holding row `y` of column `x` in `strips` (a part's, in their bank order); empty when no
// strip of the Torvik form holds that row.
std::string catalogue_hssi_triplet_refclk_pin(std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips, int x, int y);

// The pin ("PIN_GXB<n>_<m>") of the positive pad of reference-clock divider `divider` (0 or
// 1, bottom first) of strip `strip` of `strips` (a part's, in their bank order); empty when
// that strip is not of the Dralen form or has no such divider.
std::string catalogue_hssi_divider_refclk_pin(std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips, size_t strip,
                                              int divider);

// Adds the strips after every other block and routing element. Each strip gets an I/O
// bank of its own named "GXB<n>" (n counting the strips from 0) whose pads carry
// `standards`; a pad's channel id counts the strip's channels from 0.
void catalogue_add_hssi_strips(CATALOGUE_BUILDER& builder, const CATALOGUE_IO_BLOCK_TYPES& io_types,
                               std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips,
                               std::span<DEV_IO_STANDARD_DESC* const> standards);

// The strips' routing made last of all, so that every element before it keeps its GID:
// the serializers' feedback clocks to their triplet's LC PLL, the bonded clock of a
// triplet's middle CGB to its own channel and its x6 lines to the neighbouring triplets;
// then the triplets' SNMM interface blocks where the layout asks for them.
void catalogue_add_hssi_strip_late_routing(CATALOGUE_BUILDER& builder,
                                           std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips);
