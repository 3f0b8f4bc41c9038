/*
 * Builds LVDS receivers and transmitters on pairs of pad I/Os in the listed banks, with each
 * bank's periphery clock buffer and DPA line, and with exactly two banks a system-clock network
 * per run fed by the PLLs' LVDS outputs and dedicated clock pins. A run is a share of each bank's
 * pads served by its own PLL groups; unlisted groups fall to run 0. catalogue_add_lvds_blocks
 * splits the pads into runs, places channels, creates every PLL output's IQTXRXCLK element, and
 * only then builds the networks, which look those elements up. A separate pass puts a FIFO-userdes
 * block under each I/O and bonds each LVDS pair's.
 */
#include "host/catalogue/catalogue_lvds_blocks.h"

#include <algorithm>
#include <map>
#include <set>

#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;
using catalogue_table::NOT_ROUTED;

// Above the sub-locations of the I/O and memory-interface blocks of an I/O tile.
constexpr int LVDS_CHANNEL_Z = 700;
constexpr int LVDS_PCLK_DRIVER_Z = 701;
constexpr int LVDS_PCLK_BUFFER_Z = 702;
// The bank's clock tree and the system-clock element of the network that feeds it.
constexpr int LVDS_CLOCK_TREE_Z = 703;
constexpr int LVDS_SYSCLK_Z = 704;
// Beside an input buffer, the elements its output now drives.
constexpr int LVDS_CLOCK_PIN_Z = 705;
// The DPA line's head shares the first tile with its first element.
constexpr int DPA_LINE_HEAD_INDEX = 1;
// Above every other sub-location of an I/O tile; the element bonding a pair's FIFOs
// follows the FIFO's own input bits.
constexpr int FIFO_USERDES_FIRST_Z = 800;
// Index 4 of the FIFO-userdes input element, after the indices 0 to 3 that the FIFO's own input
// ports route through.
constexpr int FIFO_BOND_INDEX = 4;

// One bank's share of pads for one run, with the elements its channels offer to the clock network
// and the DPA outputs.
struct LVDS_BANK_TILES {
    // Positive pad's composite I/O block of each pair, in pad order.
    DEV_GID_VECTOR ios;
    // First element of the bank's DPA line, at index 1 on the first pad's tile; each pair's line
    // element chains from it, and PLL DPA outputs on the bank's border drive it.
    DEV_GLOBAL_ID dpa_head = DEV_ILLEGAL_GLOBAL_ID;
    // The channels' clock inputs, which the bank's clock tree feeds.
    DEV_GID_VECTOR channel_clocks;
};

// Fails hard when the element has no block type or the type lacks that exact implementation; the
// null return follows only a failed check.
const DYGR_PHYS_IMPL_INFO* lvds_find_impl(const CATALOGUE_BUILDER& b, DEV_ELEMENT_ENUM element, DEV_PHYS_IMPL_ENUM impl) {
    const DYGR_BLK_TYPE_INFO* type = b.die()->get_place_info()->get_block_type(element);
    CATALOGUE_IE_UNLESS(type != nullptr);
    for (const DYGR_PHYS_IMPL_INFO* info : type->get_physical_implementation_list())
        if (info->get_phys_impl() == impl) return info;
    CATALOGUE_IE_UNLESS(false);
    return nullptr;
}

DEV_GLOBAL_ID lvds_child_of(const CATALOGUE_BUILDER& b, DEV_GLOBAL_ID io, DEV_ELEMENT_ENUM element) {
    const DEV_GID_VECTOR children =
        b.die()->get_place_info()->get_hierarchy_info()->get_child_blocks(io, element, false);
    CATALOGUE_IE_UNLESS(children.size() == 1);
    return children.front();
}

// When `a` stands in the left or right column, `b` must share its x; otherwise `a` must lie on the
// bottom or top row and `b` must share its y. A corner counts as a column: with nx 40, `a` at (39,
// 0) matches only blocks at x 39.
bool lvds_on_same_border(const DYGR_PLACE_BLOCK* a, const DYGR_PLACE_BLOCK* b, int nx, int ny) {
    const bool vertical = a->get_x() == 0 || a->get_x() == nx - 1;
    if (vertical) return b->get_x() == a->get_x();
    CATALOGUE_IE_UNLESS(a->get_y() == 0 || a->get_y() == ny - 1);
    return b->get_y() == a->get_y();
}

// The channels, periphery clock buffer and DPA line of every bank.
void lvds_add_bank_channels(CATALOGUE_BUILDER& b, DEV_VECTOR<LVDS_BANK_TILES>& banks) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PHYS_IMPL_INFO* rx = b.add_phys_impl(
        DEV_ELEMENT_LVDS_RX, DEV_PHYS_IMPL_DEFAULT,
        {{IN, DB_IPORT_DATAIN, DEV_ELEMENT_LVDS_RX_INPUT, 0, 1, true, "datain"},
         {IN, DB_IPORT_CLK0, DEV_ELEMENT_LVDS_RX_INPUT, 1, 1, true, "clk0"},
         {IN, DB_IPORT_DPACLKIN, DEV_ELEMENT_LVDS_RX_INPUT, 2, 1, true, "dpaclkin"},
         {OUT, DB_OPORT_DATAOUT, NOT_ROUTED, 0, 1, true, "dataout"},
         {OUT, DB_OPORT_DIVFWDCLK, DEV_ELEMENT_IO_RE, 0, 1, true, "divfwdclk"}});
    const DYGR_PHYS_IMPL_INFO* tx =
        b.add_phys_impl(DEV_ELEMENT_LVDS_TX, DEV_PHYS_IMPL_DEFAULT,
                        {{IN, DB_IPORT_DATAIN, NOT_ROUTED, 0, 1, true, "datain"},
                         {IN, DB_IPORT_CLK0, DEV_ELEMENT_LVDS_TX_INPUT, 0, 1, true, "clk0"},
                         {OUT, DB_OPORT_DATAOUT, DEV_ELEMENT_IO_RE, 0, 1, true, "dataout"}});
    const DYGR_PHYS_IMPL_INFO* driver = catalogue_first_impl(b, DEV_ELEMENT_CLOCK_DRIVER);
    const DYGR_PHYS_IMPL_INFO* pclk = lvds_find_impl(b, DEV_ELEMENT_CLKENA, DEV_PHYS_IMPL_CLKENA_PCLK);

    // Every share needs at least two I/Os, so each run must get at least two pads of every bank.
    for (LVDS_BANK_TILES& bank : banks) {
        CATALOGUE_IE_UNLESS(bank.ios.size() >= 2);
        const DYGR_PLACE_BLOCK* first = place->get_place_block(bank.ios.front());
        const int x0 = first->get_x();
        const int y0 = first->get_y();
        // Driver at 701 and PCLK buffer under it at 702, on the first pad's tile; the buffer's
        // input element is what every receiver of the bank drives with its divided forward clock.
        const DEV_GLOBAL_ID clock_driver = b.add_block(driver, x0, y0, LVDS_PCLK_DRIVER_Z);
        const DEV_GLOBAL_ID buffer = b.add_block(pclk, x0, y0, LVDS_PCLK_BUFFER_Z, clock_driver);
        const DEV_GLOBAL_ID buffer_input =
            b.add_route_element(DEV_ELEMENT_CLKBUFBLOCK_INPUT, x0, y0, LVDS_PCLK_BUFFER_Z, 0, 1);
        b.connect(buffer_input, b.port_route_element(buffer, IN, DB_IPORT_IN_CLK, 0));
        bank.dpa_head = b.add_route_element(DEV_ELEMENT_DPA_RE, x0, y0, LVDS_CHANNEL_Z, DPA_LINE_HEAD_INDEX, 1);

        DEV_GLOBAL_ID previous = bank.dpa_head;
        // Pads go two at a time, the first as a receiver and the second as a transmitter, each on
        // its own tile; an odd last pad gets no channel.
        for (size_t pair = 0; pair + 1 < bank.ios.size(); pair += 2) {
            const DYGR_PLACE_BLOCK* rx_tile = place->get_place_block(bank.ios[pair]);
            const DYGR_PLACE_BLOCK* tx_tile = place->get_place_block(bank.ios[pair + 1]);
            const DEV_GLOBAL_ID receiver = b.add_block(rx, rx_tile->get_x(), rx_tile->get_y(), LVDS_CHANNEL_Z);
            const DEV_GLOBAL_ID transmitter = b.add_block(tx, tx_tile->get_x(), tx_tile->get_y(), LVDS_CHANNEL_Z);
            // The receiver reads the first pad's input buffer; the transmitter drives the second
            // pad's output buffer.
            b.connect(b.port_route_element(lvds_child_of(b, bank.ios[pair], DEV_ELEMENT_IO_INPUT_BUFFER), OUT,
                                           DB_OPORT_BUFFER_OUT, 0),
                      b.port_route_element(receiver, IN, DB_IPORT_DATAIN, 0));
            b.connect(b.port_route_element(receiver, OUT, DB_OPORT_DIVFWDCLK, 0), buffer_input);
            bank.channel_clocks.push_back(b.port_route_element(transmitter, IN, DB_IPORT_CLK0, 0));
            bank.channel_clocks.push_back(b.port_route_element(receiver, IN, DB_IPORT_CLK0, 0));
            b.connect(b.port_route_element(transmitter, OUT, DB_OPORT_DATAOUT, 0),
                      b.port_route_element(lvds_child_of(b, bank.ios[pair + 1], DEV_ELEMENT_IO_OUTPUT_BUFFER), IN,
                                           DB_IPORT_BUFFER_IN, 0));
            // Each pair's DPA element, at index 0 on its receiver's tile, chains from the previous
            // one and feeds that receiver; for pair 0 this is the head's tile, which is why the
            // head takes index 1. Six I/Os give the head and then three line elements in order.
            const DEV_GLOBAL_ID line =
                b.add_route_element(DEV_ELEMENT_DPA_RE, rx_tile->get_x(), rx_tile->get_y(), LVDS_CHANNEL_Z, 0, 1);
            b.connect(previous, line);
            b.connect(line, b.port_route_element(receiver, IN, DB_IPORT_DPACLKIN, 0));
            previous = line;
        }
    }
}

// True when any fractional PLL under the group, at any depth, has the die's top-bottom flag set; a
// PLL without the flag counts as false.
bool lvds_in_top_bottom_group(const CATALOGUE_BUILDER& b, DEV_GLOBAL_ID group) {
    bool top_bottom = false;
    for (DEV_GLOBAL_ID pll : b.die()->get_place_info()->get_hierarchy_info()->get_child_blocks(
             group, DEV_ELEMENT_FRACTIONAL_PLL, true))
        if (b.die()->get_bool_data(pll, DEV_DIE_INFO_BOOL_IS_TOP_BOTTOM_PLL, top_bottom) && top_bottom) return true;
    return false;
}

// A second LVDS output in the first group on the banks' border, fed by the group's first
// counters, so that one group has two outputs to rotate.
void lvds_add_second_pll_output(CATALOGUE_BUILDER& b, const DYGR_PLACE_BLOCK* bank_tile) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    const int nx = place->get_nx();
    const int ny = place->get_ny();
    // Only the first LVDS output on the bank's border, in element order, gets a companion; with
    // none there nothing is added.
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT); ++i) {
        const DEV_GLOBAL_ID output = place->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i);
        if (!lvds_on_same_border(bank_tile, place->get_place_block(output), nx, ny)) continue;
        const DEV_GLOBAL_ID group = hierarchy->get_parent(output);
        // One past the highest z among the group's listed blocks, 0 for an empty list, so the new
        // output meets none of them: children at z 0, 1 and 3 give z 4.
        int z = 0;
        for (DEV_GLOBAL_ID child : hierarchy->get_child_blocks(group, DEV_ELEMENT_INVALID, false))
            z = std::max(z, place->get_place_block(child)->get_z() + 1);
        const DYGR_PLACE_BLOCK* block = place->get_place_block(output);
        const DEV_GLOBAL_ID second = b.add_block(catalogue_first_impl(b, DEV_ELEMENT_PLL_LVDS_OUTPUT), block->get_x(),
                                                 block->get_y(), z, group);
        // Counter `bit` drives input `bit` of the new output for the first
        // CATALOGUE_LVDS_OUTPUT_COUNTERS counters; the group must hold at least that many.
        const DEV_GID_VECTOR counters = hierarchy->get_child_blocks(group, DEV_ELEMENT_PLL_OUTPUT_COUNTER, false);
        CATALOGUE_IE_UNLESS(static_cast<int>(counters.size()) >= CATALOGUE_LVDS_OUTPUT_COUNTERS);
        for (int bit = 0; bit < CATALOGUE_LVDS_OUTPUT_COUNTERS; ++bit)
            b.connect(b.port_route_element(counters[static_cast<size_t>(bit)], OUT, DB_OPORT_DIVCLK, 0),
                      b.port_route_element(second, IN, DB_IPORT_LVDS_COUNTER_IN, bit));
        // Returning at once also keeps the loop from reaching the output it has just added, which
        // raised the element count.
        return;
    }
}

// The run of pads a PLL block serves: that of its group in `run_of_group`, else the first.
int lvds_run_of(const CATALOGUE_BUILDER& b, DEV_GLOBAL_ID block, const std::map<DEV_GLOBAL_ID, int>& run_of_group) {
    // A block in no PLL group, or in a group listed in no run after the first, falls to run 0.
    const DEV_GLOBAL_ID group =
        b.die()->get_place_info()->get_hierarchy_info()->find_parent(block, DEV_ELEMENT_FFPLL_GROUP);
    const auto found = run_of_group.find(group);
    return found == run_of_group.end() ? 0 : found->second;
}

// The blocks each run's clock network reads, in index order, gathered once: a walk over
// all of them per run grew with the square of the device.
struct LVDS_RUN_BLOCKS {
    DEV_VECTOR<DEV_GID_VECTOR> lvds_outputs;
    DEV_VECTOR<DEV_GID_VECTOR> refclk_selects;
    // The input buffers driving a reference-clock selector's clock input, under the first
    // run whose selector they drive: that run's network takes their whole fan-out.
    DEV_VECTOR<DEV_GID_VECTOR> clock_pins;
};

// Buckets LVDS outputs and reference-clock selectors by run, each run checked below `runs`, and
// files each input buffer under the lowest run whose selector clock inputs its output drives.
LVDS_RUN_BLOCKS lvds_run_blocks(const CATALOGUE_BUILDER& b, size_t runs, const std::map<DEV_GLOBAL_ID, int>& run_of_group) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    LVDS_RUN_BLOCKS blocks;
    blocks.lvds_outputs.resize(runs);
    blocks.refclk_selects.resize(runs);
    blocks.clock_pins.resize(runs);
    const auto run_index = [&](DEV_GLOBAL_ID block) {
        const size_t run = static_cast<size_t>(lvds_run_of(b, block, run_of_group));
        CATALOGUE_IE_UNLESS(run < runs);
        return run;
    };
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT); ++i) {
        const DEV_GLOBAL_ID output = place->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i);
        blocks.lvds_outputs[run_index(output)].push_back(output);
    }
    std::map<DEV_GLOBAL_ID, size_t> run_of_refclk_input;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_PLL_REFCLK_SELECT); ++i) {
        const DEV_GLOBAL_ID select = place->get_global_id(DEV_ELEMENT_PLL_REFCLK_SELECT, i);
        const size_t run = run_index(select);
        blocks.refclk_selects[run].push_back(select);
        for (int bit = 0; bit < CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS; ++bit)
            run_of_refclk_input.emplace(b.port_route_element(select, IN, DB_IPORT_CLKIN, bit), run);
    }
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IO_INPUT_BUFFER); ++i) {
        const DEV_GLOBAL_ID ibuf = place->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, i);
        const DEV_GLOBAL_ID out = b.port_route_element(ibuf, OUT, DB_OPORT_BUFFER_OUT, 0);
        // `runs` means no run, so a buffer driving no selector clock input is left out; one
        // driving selectors of runs 2 and 1 lands under run 1.
        size_t first_run = runs;
        for (DEV_GLOBAL_ID fanout : b.die()->get_route_info()->get_route_element(out)->get_fanouts()) {
            const auto found = run_of_refclk_input.find(fanout);
            if (found != run_of_refclk_input.end()) first_run = std::min(first_run, found->second);
        }
        if (first_run < runs) blocks.clock_pins[first_run].push_back(ibuf);
    }
    return blocks;
}

// The dedicated clock pins (input buffers driving a PLL reference-clock selector's
// clock input) of the run `run` reach the network's input through an element of their
// own; what they drove hangs one element further on.
void lvds_add_clock_pin_paths(CATALOGUE_BUILDER& b, DEV_GLOBAL_ID network_input, int run,
                              const LVDS_RUN_BLOCKS& run_blocks) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    std::set<DEV_GLOBAL_ID> refclk_inputs;
    for (DEV_GLOBAL_ID select : run_blocks.refclk_selects[static_cast<size_t>(run)]) {
        for (int bit = 0; bit < CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS; ++bit)
            refclk_inputs.insert(b.port_route_element(select, IN, DB_IPORT_CLKIN, bit));
    }
    // A pin none of whose fanouts is a clock input of this run's selectors is skipped.
    for (DEV_GLOBAL_ID ibuf : run_blocks.clock_pins[static_cast<size_t>(run)]) {
        const DEV_GLOBAL_ID out = b.port_route_element(ibuf, OUT, DB_OPORT_BUFFER_OUT, 0);
        const DEV_GID_VECTOR& fanouts = b.die()->get_route_info()->get_route_element(out)->get_fanouts();
        if (std::none_of(fanouts.begin(), fanouts.end(),
                         [&refclk_inputs](DEV_GLOBAL_ID gid) { return refclk_inputs.count(gid) != 0; }))
            continue;
        const DYGR_PLACE_BLOCK* block = place->get_place_block(ibuf);
        const int x = block->get_x();
        const int y = block->get_y();
        // Both new elements sit beside the buffer at 705 with the buffer's z as index, so each pad
        // of a tile gets elements of its own.
        const DEV_GLOBAL_ID onward = b.add_route_element(DEV_ELEMENT_IO_WIRE, x, y, LVDS_CLOCK_PIN_Z, block->get_z(), 1);
        // The buffer's loads move to `onward` before `to_lvds` is connected; in the other order
        // `to_lvds` would move along with them. The buffer then drives both new elements, and only
        // `to_lvds` reaches the network.
        b.move_fanouts(out, onward);
        const DEV_GLOBAL_ID to_lvds = b.add_route_element(DEV_ELEMENT_IO_RE, x, y, LVDS_CLOCK_PIN_Z, block->get_z(), 1);
        b.connect(out, to_lvds);
        b.connect(out, onward);
        b.connect(to_lvds, network_input);
    }
}

// One system-clock input splits into one output per bank, each feeding the bank's
// clock tree: a first element, the quadrant, and a second that reaches the channels.
// The PLL elements of the LVDS outputs of the run `run` on the banks' border and, for
// the first run, of the bottom and top groups drive the input.
void lvds_add_clock_network(CATALOGUE_BUILDER& b, std::span<const LVDS_BANK_TILES> banks, int run,
                            const LVDS_RUN_BLOCKS& run_blocks) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    // The network's single input stands on the first pad of the run's first bank, index 0 of the
    // system-clock element at 704.
    const DYGR_PLACE_BLOCK* head = place->get_place_block(banks.front().ios.front());
    const DEV_GLOBAL_ID input =
        b.add_route_element(DEV_ELEMENT_IM_SYSCLK_RE, head->get_x(), head->get_y(), LVDS_SYSCLK_Z, 0, 1);
    for (const LVDS_BANK_TILES& bank : banks) {
        const DYGR_PLACE_BLOCK* tile = place->get_place_block(bank.ios.front());
        const int x = tile->get_x();
        const int y = tile->get_y();
        // All on the bank's first tile: output at index 1 of the system-clock element, tree
        // elements at indices 0 and 1 at 703, chained input to output to tree to spread, the last
        // feeding every channel clock of the bank.
        const DEV_GLOBAL_ID output = b.add_route_element(DEV_ELEMENT_IM_SYSCLK_RE, x, y, LVDS_SYSCLK_Z, 1, 1);
        const DEV_GLOBAL_ID tree = b.add_route_element(DEV_ELEMENT_LVDS_CLOCK_TREE_RE, x, y, LVDS_CLOCK_TREE_Z, 0, 1);
        const DEV_GLOBAL_ID spread = b.add_route_element(DEV_ELEMENT_LVDS_CLOCK_TREE_RE, x, y, LVDS_CLOCK_TREE_Z, 1, 1);
        b.connect(input, output);
        b.connect(output, tree);
        b.connect(tree, spread);
        for (DEV_GLOBAL_ID clock : bank.channel_clocks) b.connect(spread, clock);
    }
    const int nx = place->get_nx();
    const int ny = place->get_ny();
    // An LVDS output of this run drives the input when it shares the head's border or its group
    // holds a top-bottom PLL; its IQTXRXCLK element must already exist, which
    // catalogue_add_lvds_blocks ensures before any network.
    for (DEV_GLOBAL_ID output : run_blocks.lvds_outputs[static_cast<size_t>(run)]) {
        const DYGR_PLACE_BLOCK* block = place->get_place_block(output);
        if (!lvds_on_same_border(head, block, nx, ny) &&
            !lvds_in_top_bottom_group(b, place->get_hierarchy_info()->get_parent(output)))
            continue;
        b.connect(b.find_route_element(DEV_ELEMENT_IQTXRXCLK, block->get_x(), block->get_y(), block->get_z(), 0),
                  input);
    }
    lvds_add_clock_pin_paths(b, input, run, run_blocks);
}

}  // namespace

void catalogue_add_lvds_blocks(CATALOGUE_BUILDER& b, std::span<const int> lvds_banks,
                               const DEV_VECTOR<DEV_GID_VECTOR>& run_groups) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const int nx = place->get_nx();
    const int ny = place->get_ny();
    // At least one run even without run groups; only groups of runs 1 onward enter the map, so run
    // 0's groups and unlisted ones resolve to 0.
    const size_t runs = std::max<size_t>(1, run_groups.size());
    std::map<DEV_GLOBAL_ID, int> run_of_group;
    for (size_t r = 1; r < run_groups.size(); ++r)
        for (DEV_GLOBAL_ID group : run_groups[r]) run_of_group[group] = static_cast<int>(r);

    DEV_VECTOR<DEV_GID_VECTOR> bank_ios(lvds_banks.size());
    const int ios = place->get_num_element(DEV_ELEMENT_IO);
    // Keeps the I/Os at z 0 of each listed bank, in element order; an I/O without a bank ID is
    // skipped.
    for (int i = 0; i < ios; ++i) {
        const DEV_GLOBAL_ID io = place->get_global_id(DEV_ELEMENT_IO, i);
        int bank = -1;
        if (!b.die()->get_int_data(io, DEV_DIE_INFO_INT_IO_BANK_ID, bank)) continue;
        for (size_t k = 0; k < lvds_banks.size(); ++k)
            if (lvds_banks[k] == bank && place->get_place_block(io)->get_z() == 0) bank_ios[k].push_back(io);
    }
    // Run by run, each run's banks in the order given.
    DEV_VECTOR<LVDS_BANK_TILES> banks(lvds_banks.size() * runs);
    for (size_t k = 0; k < bank_ios.size(); ++k) {
        // Each bank's pads split into shares of size / runs, at least one, the remainder going to
        // the last run; share r of bank k lands at r × banks + k. Ten pads over three runs: pads
        // 0–2 to run 0, 3–5 to run 1, 6–9 to run 2.
        const size_t per_run = std::max<size_t>(1, bank_ios[k].size() / runs);
        for (size_t i = 0; i < bank_ios[k].size(); ++i)
            banks[std::min(i / per_run, runs - 1) * lvds_banks.size() + k].ios.push_back(bank_ios[k][i]);
    }

    if (!banks.empty()) lvds_add_bank_channels(b, banks);
    // The network's input feeds two trees, one per bank.
    const bool clock_network = lvds_banks.size() == 2;
    // Made before the IQTXRXCLK loop, whose count is read afterwards, so the new output gets its
    // element too.
    if (clock_network) lvds_add_second_pll_output(b, place->get_place_block(banks.front().ios.front()));

    // Each LVDS output's clock reaches a PLL element of its own, where the LVDS clock
    // network begins.
    const int lvds_outputs = place->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT);
    // Each LVDS output's clock port drives an IQTXRXCLK element at the output's own position and
    // index 0, where lvds_add_clock_network finds it.
    for (int i = 0; i < lvds_outputs; ++i) {
        const DEV_GLOBAL_ID output = place->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i);
        const DYGR_PLACE_BLOCK* block = place->get_place_block(output);
        b.add_port_route_elements(output, OUT, DB_OPORT_LVDSCLK);
        const DEV_GLOBAL_ID pll_re =
            b.add_route_element(DEV_ELEMENT_IQTXRXCLK, block->get_x(), block->get_y(), block->get_z(), 0, 1);
        b.connect(b.port_route_element(output, OUT, DB_OPORT_LVDSCLK, 0), pll_re);
    }
    if (clock_network) {
        // Gathered once the second output and the IQTXRXCLK elements exist, so the buckets include
        // them.
        const LVDS_RUN_BLOCKS run_blocks = lvds_run_blocks(b, runs, run_of_group);
        for (size_t r = 0; r < runs; ++r) {
            const std::span<const LVDS_BANK_TILES> run_banks(banks.data() + r * lvds_banks.size(), lvds_banks.size());
            lvds_add_clock_network(b, run_banks, static_cast<int>(r), run_blocks);
        }
    }

    const int dpa_outputs = place->get_num_element(DEV_ELEMENT_PLL_DPA_OUTPUT);
    for (int i = 0; i < dpa_outputs; ++i) {
        const DEV_GLOBAL_ID dpa = place->get_global_id(DEV_ELEMENT_PLL_DPA_OUTPUT, i);
        const DYGR_PLACE_BLOCK* block = place->get_place_block(dpa);
        b.add_port_route_elements(dpa, OUT, DB_OPORT_PHOUT);
        // A DPA output must not share its position with an LVDS output, whose IQTXRXCLK element
        // would already stand there at index 0.
        CATALOGUE_IE_UNLESS(b.find_route_element(DEV_ELEMENT_IQTXRXCLK, block->get_x(), block->get_y(),
                                                 block->get_z(), 0) == DEV_ILLEGAL_GLOBAL_ID);
        const DEV_GLOBAL_ID pll_re =
            b.add_route_element(DEV_ELEMENT_IQTXRXCLK, block->get_x(), block->get_y(), block->get_z(), 0, 1);
        b.connect(b.port_route_element(dpa, OUT, DB_OPORT_PHOUT, 0), pll_re);
        // The run's own banks only, not a walk over every run's.
        const size_t run = static_cast<size_t>(lvds_run_of(b, dpa, run_of_group));
        // Width of one run's slice of `banks`; the DPA element drives the head of each bank in its
        // own run's slice that lies on its border.
        const size_t per_run = std::max<size_t>(1, lvds_banks.size());
        for (size_t k = run * per_run; k < std::min(banks.size(), (run + 1) * per_run); ++k) {
            const LVDS_BANK_TILES& bank = banks[k];
            if (lvds_on_same_border(place->get_place_block(bank.ios.front()), block, nx, ny))
                b.connect(pll_re, bank.dpa_head);
        }
    }
}

void catalogue_add_fifo_userdes_blocks(CATALOGUE_BUILDER& b) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    const DYGR_PHYS_IMPL_INFO* fifo_impl = catalogue_first_impl(b, DEV_ELEMENT_IR_FIFO_USERDES);

    std::map<DEV_GLOBAL_ID, DEV_GLOBAL_ID> fifo_of_io;
    const int ios = place->get_num_element(DEV_ELEMENT_IO);
    // Every I/O, at any z, gets a FIFO-userdes block at 800 + its z under it, keyed by I/O for the
    // bonding below.
    for (int i = 0; i < ios; ++i) {
        const DEV_GLOBAL_ID io = place->get_global_id(DEV_ELEMENT_IO, i);
        const DYGR_PLACE_BLOCK* tile = place->get_place_block(io);
        // Directly below the I/O block, not in its input path: a read FIFO placed below an
        // input-path cell keeps to the path's read FIFO.
        fifo_of_io[io] = b.add_block(fifo_impl, tile->get_x(), tile->get_y(), FIFO_USERDES_FIRST_Z + tile->get_z(), io);
    }

    const DEV_PAD_INFO* pads = b.pads();
    for (int i = 0; i < pads->get_number_of_pads(); ++i) {
        const DEV_PAD* pad = pads->get_pad(i);
        if (!pad->get_bool_data(DEV_PAD_BOOL_IS_LVDS_POS) ||
            !pad->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID))
            continue;
        const DEV_PAD* negative = pads->get_pad(pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID));
        CATALOGUE_IE_UNLESS(negative != nullptr);
        // Each pad's element is walked up to its composite I/O, and both I/Os must hold a FIFO
        // from the loop above.
        const DEV_GLOBAL_ID pos_io = hierarchy->find_parent(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID),
                                                            DEV_ELEMENT_IO);
        const DEV_GLOBAL_ID neg_io = hierarchy->find_parent(negative->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID),
                                                            DEV_ELEMENT_IO);
        CATALOGUE_IE_UNLESS(fifo_of_io.count(pos_io) == 1 && fifo_of_io.count(neg_io) == 1);
        const DEV_GLOBAL_ID pos_fifo = fifo_of_io[pos_io];
        const DYGR_PLACE_BLOCK* block = place->get_place_block(pos_fifo);
        // The bond, at index 4 on the positive FIFO's position, carries that FIFO's bit-slip
        // output to the negative FIFO's bit-slip input.
        const DEV_GLOBAL_ID bond = b.add_route_element(DEV_ELEMENT_IR_FIFO_USERDES_INPUT, block->get_x(),
                                                       block->get_y(), block->get_z(), FIFO_BOND_INDEX, 1);
        b.connect(b.port_route_element(pos_fifo, OUT, DB_OPORT_BSLIPOUT, 0), bond);
        b.connect(bond, b.port_route_element(fifo_of_io[neg_io], IN, DB_IPORT_BSLIPIN, 0));
    }
}
