// The memory-interface blocks of a part: a DLL on each side, which on the high-end
// family sits in a DLL group with two offset-control blocks, and a leveling-delay-chain
// group of two chains in every bank that holds DQS pads. Each block that drives banks
// lists them in one bank row; a chain group names its bank in its die integer, on the
// low-cost family in a bank row instead (its first group serves two banks).
#pragma once

#include <string>

#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_families.h"

// The block types; the clock inputs of the DLL and the leveling delay chains have
// routing elements, and so has a clock phase select's output, added last
// (catalogue_add_addr_clock_routing).
void catalogue_define_mint_block_types(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family);

struct CATALOGUE_MINT_SIDE {
    int x, y;
    DEV_INT_VECTOR banks;
};

// Per bank with DQS pads, the tile of its first pads.
struct CATALOGUE_MINT_BANK {
    int bank;
    int x, y;
};

// The DLLs of `sides`, and their clock inputs fed by the clock output of every
// PLL-to-DLL output block of the part; the chain groups of `banks`, each of
// `ldcs_per_group` chains.
void catalogue_add_mint_blocks(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family,
                               const DEV_VECTOR<CATALOGUE_MINT_SIDE>& sides,
                               const DEV_VECTOR<CATALOGUE_MINT_BANK>& banks, int ldcs_per_group = 2);

// A primitive-mode DQS group: the tile of its first pads, its pad count (two pads a
// tile, from the tile on in the direction (dx, dy): up a side edge, along a top or
// bottom one), the package pin of its DQS pad, and the tile of the
// leveling-delay-chain group of its bank; how its DQS logic block departs from the
// pattern.
struct CATALOGUE_DQS_GROUP {
    int x, y;
    int pads;
    std::string dqs_pin;
    int ldc_group_x, ldc_group_y;
    int dx = 0;
    int dy = 1;
    CATALOGUE_DQSLB_VARIANT variant = {};
};

// A DQS logic block per group at its tile with its scan-chain path (an I/O configuration
// block per pad, whose delay-setting output reaches the pad's input delay chain over an
// I/O routing element), its DQS configuration block, its leveling-mux path of two clock
// phase selects (on the low-cost family fed from its chain group's clock output), its
// postamble path, its delay-chain path and the family's FIFO and control paths. The top/
// bottom I/O clock of the tile drives the clock inputs of the configuration blocks and
// of its bank's leveling delay chains. A full-size leveling-mux path holds more clock
// phase selects (`cps_per_block`).
void catalogue_add_dqs_logic_blocks(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family,
                                    const DEV_VECTOR<CATALOGUE_DQS_GROUP>& groups, int cps_per_block = 2);

// A hard memory controller and PHY of a part of Dralen or Mirtel: one block at (x, y, z)
// holding the controller (at z + 1) and the PHY (at z + 2). The clock outputs of the
// four chains of `ldcs` feed the PHY's three clock inputs and then the controller's;
// each DDIO output of `dq_ddios` takes four DQ bits of the PHY, each of `ck_ddios` one
// clock bit five hops away over two paths; each LFIFO of `lfifos` drives one
// read-data-valid bit.
struct CATALOGUE_HMCPHY {
    int x, y, z;
    DEV_VECTOR<DEV_GLOBAL_ID> ldcs;
    DEV_VECTOR<DEV_GLOBAL_ID> dq_ddios;
    DEV_VECTOR<DEV_GLOBAL_ID> ck_ddios;
    DEV_VECTOR<DEV_GLOBAL_ID> lfifos;
};

// Defines the block types of the controller and PHY (their bus widths follow the blocks
// of `hmcphys`, which share them) and adds the blocks in order, each with its routing.
void catalogue_add_hmcphys(CATALOGUE_BUILDER& builder, const DEV_VECTOR<CATALOGUE_HMCPHY>& hmcphys);

// A PHY clock buffer at (x, y, z): an IQTXRXCLK element on its tile, driven by the
// divided clock of `counter` and continuing to input bit `refclk_bit` of the
// transceiver-clock port of `refclk_select`, reaches the buffer's four clock inputs;
// each of its four clock outputs reaches the clock input of every chain of `ldcs`. A
// buffer without a counter has no clock-input routing at all.
struct CATALOGUE_PHY_CLKBUF {
    int x, y, z;
    DEV_GLOBAL_ID counter = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID refclk_select = DEV_ILLEGAL_GLOBAL_ID;
    int refclk_bit = 0;
    DEV_VECTOR<DEV_GLOBAL_ID> ldcs;
};

// Defines the buffer's block type when no part has yet, then adds the buffers.
void catalogue_add_phy_clkbufs(CATALOGUE_BUILDER& builder, const DEV_VECTOR<CATALOGUE_PHY_CLKBUF>& buffers);
// Two PHY clock buffers at the tile of each PLL group with an enabled LVDS output: each
// clock input is fed by both ports of the output through an IQTXRXCLK element of its own,
// each clock output reaches the clock input of every chain of `ldcs`; each port also
// reaches those chains through an element of its own, without the buffers.
void catalogue_add_lvds_phy_clkbufs(CATALOGUE_BUILDER& builder, const DEV_VECTOR<CATALOGUE_PLL_GROUP>& groups,
                                    const DEV_VECTOR<DEV_GLOBAL_ID>& ldcs);
// The leveling delay chains of the chain groups whose bank is one of `banks`.
DEV_VECTOR<DEV_GLOBAL_ID> catalogue_ldcs_of_banks(const CATALOGUE_BUILDER& builder, const DEV_INT_VECTOR& banks);
