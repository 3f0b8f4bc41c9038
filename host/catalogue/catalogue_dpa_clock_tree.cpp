/*
 * Builds the DPA clock network once the DPA blocks exist. Every PLL DPA output with a phase output
 * gets that port's element and a private IQTXRXCLK element. With trees requested, and at least one
 * such output on the bottom or top edge away from the side columns, the enabled DPAs are grouped
 * by their tile's bank. Each bank is split into runs by `catalogue_dpa_runs`. Each run gets a
 * chain of clock-tree elements, fed from the nearest PLL element among those
 * `catalogue_dpa_run_pll_outputs` allows. Each run also gets a periphery clock buffer that gathers
 * its DPAs' divided clocks.
 */
#include "host/catalogue/catalogue_dpa_clock_tree.h"

#include <climits>
#include <cstdlib>
#include <algorithm>
#include <map>

#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;

// Above the LVDS clock trees of an I/O tile.
constexpr int DPA_TREE_Z = 960;
// The driver and the buffer sit just above the tree element, on the same tile.
constexpr int DPA_PCLK_DRIVER_Z = 961;
constexpr int DPA_PCLK_BUFFER_Z = 962;

// Only an output port typed PHOUT counts. Outputs without one get no elements and cannot feed a
// tree.
bool dpa_tree_has_phout(const DYGR_PLACE_BLOCK* block) {
    for (const DYGR_BLK_PORT_INFO& port : block->get_phys_impl_info()->get_port_list())
        if (port.get_type() == OUT && port.get_port_type_index() == DB_OPORT_PHOUT) return true;
    return false;
}

// The PLL DPA output with a phase output nearest the block; the first of equals.
DEV_GLOBAL_ID dpa_tree_nearest_output(const CATALOGUE_BUILDER& b, const DEV_GID_VECTOR& outputs, DEV_GLOBAL_ID block) {
    // A candidate list that yields no enabled block is an internal error.
    const DEV_GLOBAL_ID nearest = b.nearest_enabled(outputs, block);
    CATALOGUE_IE_UNLESS(nearest != DEV_ILLEGAL_GLOBAL_ID);
    return nearest;
}

// The enabled DPA blocks by the bank of the I/O blocks on their tile.
std::map<int, DEV_GID_VECTOR> dpa_tree_banks(const CATALOGUE_BUILDER& b) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    // Keyed by tile position. `emplace` keeps the first I/O block's bank when several I/O blocks
    // share a tile.
    std::map<std::pair<int, int>, int> bank_of_tile;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IO); ++i) {
        const DEV_GLOBAL_ID io = place->get_global_id(DEV_ELEMENT_IO, i);
        int bank = -1;
        // I/O blocks without a bank ID are left out and cannot place a DPA.
        if (!b.die()->get_int_data(io, DEV_DIE_INFO_INT_IO_BANK_ID, bank)) continue;
        const DYGR_PLACE_BLOCK* tile = place->get_place_block(io);
        bank_of_tile.emplace(std::make_pair(tile->get_x(), tile->get_y()), bank);
    }
    std::map<int, DEV_GID_VECTOR> banks;
    // DPAs are added to each bank in element-index order. Disabled DPAs, such as the extra block
    // of `catalogue_add_dpa_blocks`, are skipped. The map yields banks in ascending bank ID.
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_SERDES_DPA); ++i) {
        const DEV_GLOBAL_ID dpa = place->get_global_id(DEV_ELEMENT_SERDES_DPA, i);
        if (!b.die()->is_global_id_enabled(dpa)) continue;
        const DYGR_PLACE_BLOCK* tile = place->get_place_block(dpa);
        const auto bank = bank_of_tile.find(std::make_pair(tile->get_x(), tile->get_y()));
        // Every enabled DPA must share a tile with a banked I/O block.
        CATALOGUE_IE_UNLESS(bank != bank_of_tile.end());
        banks[bank->second].push_back(dpa);
    }
    return banks;
}

// Expects `dpas` non-empty. The head element (index 0) sits at the first DPA's tile and is driven
// by `pll_re`.
void dpa_tree_bank(CATALOGUE_BUILDER& b, DEV_GLOBAL_ID pll_re, const DEV_GID_VECTOR& dpas) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PLACE_BLOCK* first = place->get_place_block(dpas.front());
    const int x0 = first->get_x();
    const int y0 = first->get_y();
    DEV_GLOBAL_ID previous = b.add_route_element(DEV_ELEMENT_DPA_CLOCK_TREE_RE, x0, y0, DPA_TREE_Z, 0, 1);
    b.connect(pll_re, previous);

    const DYGR_PHYS_IMPL_INFO* pclk = nullptr;
    // Keeps the last PCLK implementation if the clock-enable type lists several; finding none is
    // an internal error.
    for (const DYGR_PHYS_IMPL_INFO* info : place->get_block_type(DEV_ELEMENT_CLKENA)->get_physical_implementation_list())
        if (info->get_phys_impl() == DEV_PHYS_IMPL_CLKENA_PCLK) pclk = info;
    CATALOGUE_IE_UNLESS(pclk != nullptr);
    const DEV_GLOBAL_ID driver = b.add_block(catalogue_first_impl(b, DEV_ELEMENT_CLOCK_DRIVER), x0, y0, DPA_PCLK_DRIVER_Z);
    // The buffer is created as a child of the driver, on the first DPA's tile.
    const DEV_GLOBAL_ID buffer = b.add_block(pclk, x0, y0, DPA_PCLK_BUFFER_Z, driver);
    // One input element for the buffer: every DPA's divided clock converges on it.
    const DEV_GLOBAL_ID buffer_input = b.add_route_element(DEV_ELEMENT_CLKBUFBLOCK_INPUT, x0, y0, DPA_PCLK_BUFFER_Z, 0, 1);
    b.connect(buffer_input, b.port_route_element(buffer, IN, DB_IPORT_IN_CLK, 0));

    // Builds a chain, each element driven by the one before. For 3 DPAs: head → e0 → e1 → e2, and
    // e_i feeds bit 0 of DPA i's clock input.
    for (DEV_GLOBAL_ID dpa : dpas) {
        const DYGR_PLACE_BLOCK* tile = place->get_place_block(dpa);
        const DEV_GLOBAL_ID element =
            b.add_route_element(DEV_ELEMENT_DPA_CLOCK_TREE_RE, tile->get_x(), tile->get_y(), DPA_TREE_Z, 1, 1);
        b.connect(previous, element);
        b.connect(element, b.port_route_element(dpa, IN, DB_IPORT_DPA_CLKIN, 0));
        b.connect(b.port_route_element(dpa, OUT, DB_OPORT_DPA_DIVFWDCLK, 0), buffer_input);
        previous = element;
    }
}

}  // namespace

DEV_GID_VECTOR catalogue_dpa_edge_pll_outputs(const CATALOGUE_BUILDER& b, const DEV_GID_VECTOR& outputs) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    DEV_GID_VECTOR edge;
    for (DEV_GLOBAL_ID output : outputs) {
        const DYGR_PLACE_BLOCK* block = place->get_place_block(output);
        // Example with ny = 10: y = 0 or y = 9 qualifies.
        const bool bottom_top = block->get_y() == 0 || block->get_y() == place->get_ny() - 1;
        // "Corner" here means the outermost columns, x = 0 or x = nx − 1; those outputs are
        // excluded even on the bottom or top row.
        const bool corner = block->get_x() == 0 || block->get_x() == place->get_nx() - 1;
        if (bottom_top && !corner) edge.push_back(output);
    }
    return edge;
}

std::map<DEV_GLOBAL_ID, int> catalogue_dpa_runs(const CATALOGUE_BUILDER& b, int runs) {
    CATALOGUE_IE_UNLESS(runs >= 1);
    std::map<DEV_GLOBAL_ID, int> run_of;
    for (const auto& [bank, dpas] : dpa_tree_banks(b)) {
        // Example: a bank of 10 DPAs in 3 runs gives per_run = 3; k = 0..8 fall into runs 0, 1 and
        // 2, and k = 9 is clamped into run 2. With 2 DPAs and 3 runs, per_run = 1 and run 2 stays
        // empty.
        const size_t per_run = std::max<size_t>(1, dpas.size() / static_cast<size_t>(runs));
        for (size_t k = 0; k < dpas.size(); ++k)
            run_of[dpas[k]] = std::min(static_cast<int>(k / per_run), runs - 1);
    }
    return run_of;
}

DEV_GID_VECTOR catalogue_dpa_run_pll_outputs(const CATALOGUE_BUILDER& b, const DEV_GID_VECTOR& outputs,
                                             const DEV_VECTOR<DEV_GID_VECTOR>& run_groups, int run) {
    // Run 0 ignores `run_groups`, so its entry 0 is never read.
    if (run == 0) return catalogue_dpa_edge_pll_outputs(b, outputs);
    CATALOGUE_IE_UNLESS(run > 0 && run < static_cast<int>(run_groups.size()));
    const DEV_GID_VECTOR& groups = run_groups[static_cast<size_t>(run)];
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = b.die()->get_place_info()->get_hierarchy_info();
    DEV_GID_VECTOR result;
    for (DEV_GLOBAL_ID output : outputs) {
        // Keeps an output only if its FFPLL group is listed for this run.
        const DEV_GLOBAL_ID group = hierarchy->find_parent(output, DEV_ELEMENT_FFPLL_GROUP);
        if (std::find(groups.begin(), groups.end(), group) != groups.end()) result.push_back(output);
    }
    return result;
}

void catalogue_add_dpa_clock_trees(CATALOGUE_BUILDER& b, bool dpa_trees, const DEV_VECTOR<DEV_GID_VECTOR>& run_groups) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    DEV_GID_VECTOR outputs;
    std::map<DEV_GLOBAL_ID, DEV_GLOBAL_ID> pll_re_of;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_PLL_DPA_OUTPUT); ++i) {
        const DEV_GLOBAL_ID output = place->get_global_id(DEV_ELEMENT_PLL_DPA_OUTPUT, i);
        const DYGR_PLACE_BLOCK* block = place->get_place_block(output);
        if (!dpa_tree_has_phout(block)) continue;
        // The port element and PLL element are made even when no tree is requested.
        b.add_port_route_elements(output, OUT, DB_OPORT_PHOUT);
        const DEV_GLOBAL_ID pll_re =
            b.add_route_element(DEV_ELEMENT_IQTXRXCLK, block->get_x(), block->get_y(), block->get_z(), 0, 1);
        b.connect(b.port_route_element(output, OUT, DB_OPORT_PHOUT, 0), pll_re);
        outputs.push_back(output);
        pll_re_of[output] = pll_re;
    }
    // Without trees the function ends here, after the PLL elements.
    if (!dpa_trees) return;
    // Without an edge output, no run gets a tree, not even runs whose group outputs exist. This
    // spares run 0 an internal error in the nearest-output search.
    if (catalogue_dpa_edge_pll_outputs(b, outputs).empty()) return;
    // An empty `run_groups` means a single run.
    const int runs = std::max<int>(1, static_cast<int>(run_groups.size()));
    const std::map<DEV_GLOBAL_ID, int> run_of = catalogue_dpa_runs(b, runs);
    for (const auto& [bank, dpas] : dpa_tree_banks(b)) {
        // One chain per run of the bank's pads, from an output beside that run.
        std::map<int, DEV_GID_VECTOR> by_run;
        // `at` cannot miss: `catalogue_dpa_runs` walked the same enabled DPAs.
        for (DEV_GLOBAL_ID dpa : dpas) by_run[run_of.at(dpa)].push_back(dpa);
        for (const auto& [run, chain] : by_run) {
            const DEV_GID_VECTOR candidates = catalogue_dpa_run_pll_outputs(b, outputs, run_groups, run);
            // Each candidate came from `outputs`, so it is in `pll_re_of`. Each run gets its own
            // call, so its own chain and buffer.
            dpa_tree_bank(b, pll_re_of[dpa_tree_nearest_output(b, candidates, chain.front())], chain);
        }
    }
}
