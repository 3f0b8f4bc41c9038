/*
 * Builds the trees that carry the fast clock and load enable of the PLL LVDS outputs to FIFO
 * USERDES and DPA blocks. The public entry first adds the LVDSCLK and LOADEN port elements of
 * every PLL LVDS output. It then optionally builds one pair of tree elements per I/O bank for its
 * FIFOs and one pair per two DPAs. Each pair takes its source from lvds_tree_nearest_output and is
 * created by lvds_tree_element. Last it hands over to catalogue_add_dpa_clock_trees.
 * catalogue_add_input_path_fifos must run afterwards, because it reads back the fan-ins these
 * trees gave each FIFO.
 */
#include "host/catalogue/catalogue_lvds_clock_tree.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "host/catalogue/catalogue_dpa_clock_tree.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;

// Above the DPA blocks of an I/O tile.
constexpr int LVDS_TREE_ROOT_Z = 950;
constexpr int LVDS_TREE_LOADEN_Z = 951;
constexpr int LVDS_TREE_FIFO_Z = 952;
// Number of consecutive enabled DPAs, in GID order, that share one quadrant root and one
// load-enable element.
constexpr size_t LVDS_TREE_DPAS_PER_QUADRANT = 2;
// Above the FIFO USERDES blocks below the I/O block.
constexpr int LVDS_TREE_PATH_FIFO_FIRST_Z = 860;

// The PLL LVDS output nearest the block, of the edge ones for a DPA; the first of equals.
// A DPA's outputs are those of its run of pads (`run`, catalogue_dpa_run_pll_outputs).
DEV_GLOBAL_ID lvds_tree_nearest_output(const CATALOGUE_BUILDER& b, DEV_GLOBAL_ID block, bool dpa,
                                       const DEV_VECTOR<DEV_GID_VECTOR>& run_groups = {}, int run = 0) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    DEV_GID_VECTOR outputs;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT); ++i)
        outputs.push_back(place->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i));
    // A DPA may only use the outputs of its own run. A FIFO keeps only outputs whose FFPLL group
    // appears in no entry of run_groups, so with empty run_groups every output stays a candidate.
    if (dpa) {
        outputs = catalogue_dpa_run_pll_outputs(b, outputs, run_groups, run);
    } else {
        // A bank's FIFO tree serves all its runs, from an output of the groups every part has.
        DEV_GID_VECTOR first_run;
        for (DEV_GLOBAL_ID output : outputs) {
            const DEV_GLOBAL_ID group = place->get_hierarchy_info()->find_parent(output, DEV_ELEMENT_FFPLL_GROUP);
            bool of_run = false;
            for (const DEV_GID_VECTOR& groups : run_groups)
                of_run = of_run || std::find(groups.begin(), groups.end(), group) != groups.end();
            if (!of_run) first_run.push_back(output);
        }
        outputs = first_run;
    }
    // If nearest_enabled finds no candidate it returns the illegal GID, and that is treated as an
    // internal error.
    const DEV_GLOBAL_ID nearest = b.nearest_enabled(outputs, block);
    CATALOGUE_IE_UNLESS(nearest != DEV_ILLEGAL_GLOBAL_ID);
    return nearest;
}

// A tree element at the block's tile fed by the output's port.
DEV_GLOBAL_ID lvds_tree_element(CATALOGUE_BUILDER& b, DEV_ELEMENT_ENUM kind, DEV_GLOBAL_ID at, int z, int index,
                                DEV_GLOBAL_ID output, int port) {
    const DYGR_PLACE_BLOCK* tile = b.die()->get_place_info()->get_place_block(at);
    // Each call creates a new element, even at a tile that already has one. The caller keeps
    // elements at the same tile and z apart by their index.
    const DEV_GLOBAL_ID tree = b.add_route_element(kind, tile->get_x(), tile->get_y(), z, index, 1);
    b.connect(b.port_route_element(output, OUT, port, 0), tree);
    return tree;
}

// FIFOs are grouped by the bank ID of their I/O ancestor, and a FIFO with no I/O ancestor or no
// bank ID is skipped. The std::map visits banks in ascending bank ID, which fixes the order in
// which tree elements are added.
void lvds_tree_fifos(CATALOGUE_BUILDER& b, const DEV_VECTOR<DEV_GID_VECTOR>& run_groups) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    std::map<int, DEV_GID_VECTOR> fifos_of_bank;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IR_FIFO_USERDES); ++i) {
        const DEV_GLOBAL_ID fifo = place->get_global_id(DEV_ELEMENT_IR_FIFO_USERDES, i);
        int bank = -1;
        const DEV_GLOBAL_ID io = hierarchy->find_parent(fifo, DEV_ELEMENT_IO);
        if (io == DEV_ILLEGAL_GLOBAL_ID || !b.die()->get_int_data(io, DEV_DIE_INFO_INT_IO_BANK_ID, bank)) continue;
        fifos_of_bank[bank].push_back(fifo);
    }
    for (const auto& [bank, fifos] : fifos_of_bank) {
        // The bank's first FIFO in GID order both picks the source output and hosts both elements:
        // index 0 for the write clock and index 1 for the load enable. Every FIFO of the bank is
        // then fed from these two.
        const DEV_GLOBAL_ID output = lvds_tree_nearest_output(b, fifos.front(), false, run_groups);
        const DEV_GLOBAL_ID clock =
            lvds_tree_element(b, DEV_ELEMENT_LVDS_CLOCK_TREE_RE, fifos.front(), LVDS_TREE_FIFO_Z, 0, output,
                              DB_OPORT_LVDSCLK);
        const DEV_GLOBAL_ID loaden =
            lvds_tree_element(b, DEV_ELEMENT_LVDS_CLOCK_TREE_RE, fifos.front(), LVDS_TREE_FIFO_Z, 1, output,
                              DB_OPORT_LOADEN);
        for (DEV_GLOBAL_ID fifo : fifos) {
            b.connect(clock, b.port_route_element(fifo, IN, DB_IPORT_FIFO_WRITECLK, 0));
            b.connect(loaden, b.port_route_element(fifo, IN, DB_IPORT_FIFO_LOADEN, 0));
        }
    }
}

// Only enabled DPAs take part. run_of gives each DPA its run of pads, and counts at least one run
// when run_groups is empty.
void lvds_tree_dpa_quadrants(CATALOGUE_BUILDER& b, const DEV_VECTOR<DEV_GID_VECTOR>& run_groups) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    DEV_GID_VECTOR dpas;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_SERDES_DPA); ++i) {
        const DEV_GLOBAL_ID dpa = place->get_global_id(DEV_ELEMENT_SERDES_DPA, i);
        if (b.die()->is_global_id_enabled(dpa)) dpas.push_back(dpa);
    }
    const std::map<DEV_GLOBAL_ID, int> run_of =
        catalogue_dpa_runs(b, std::max<int>(1, static_cast<int>(run_groups.size())));
    // Each step takes up to two DPAs. With five DPAs the groups are 0–1, 2–3 and a lone 4, whose
    // root feeds only itself. The source is chosen for the first DPA's run and position, and its
    // partner shares it.
    for (size_t first = 0; first < dpas.size(); first += LVDS_TREE_DPAS_PER_QUADRANT) {
        const DEV_GLOBAL_ID output = lvds_tree_nearest_output(b, dpas[first], true, run_groups, run_of.at(dpas[first]));
        const DEV_GLOBAL_ID root = lvds_tree_element(b, DEV_ELEMENT_LDC_GROUP_CLK_OUT, dpas[first], LVDS_TREE_ROOT_Z,
                                                     0, output, DB_OPORT_LVDSCLK);
        const DEV_GLOBAL_ID loaden = lvds_tree_element(b, DEV_ELEMENT_LVDS_CLOCK_TREE_RE, dpas[first],
                                                       LVDS_TREE_LOADEN_Z, 0, output, DB_OPORT_LOADEN);
        for (size_t k = first; k < dpas.size() && k < first + LVDS_TREE_DPAS_PER_QUADRANT; ++k) {
            b.connect(root, b.port_route_element(dpas[k], IN, DB_IPORT_DPA_TX_FCLK, 0));
            b.connect(root, b.port_route_element(dpas[k], IN, DB_IPORT_DPA_RX_FCLK, 0));
            b.connect(loaden, b.port_route_element(dpas[k], IN, DB_IPORT_DPA_TX_LOADEN, 0));
            b.connect(loaden, b.port_route_element(dpas[k], IN, DB_IPORT_DPA_RX_LOADEN, 0));
        }
    }
}

}  // namespace

void catalogue_add_lvds_clock_trees(CATALOGUE_BUILDER& b, bool fifo_trees, bool dpa_quadrants,
                                    const DEV_VECTOR<DEV_GID_VECTOR>& run_groups) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    // Added for every output, enabled or not, before any tree is built, because the trees connect
    // from these port elements.
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT); ++i) {
        const DEV_GLOBAL_ID output = place->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i);
        b.add_port_route_elements(output, OUT, DB_OPORT_LVDSCLK);
        b.add_port_route_elements(output, OUT, DB_OPORT_LOADEN);
    }
    if (fifo_trees) lvds_tree_fifos(b, run_groups);
    if (dpa_quadrants) lvds_tree_dpa_quadrants(b, run_groups);
    // Called even when both flags are false, with dpa_quadrants passed on.
    catalogue_add_dpa_clock_trees(b, dpa_quadrants, run_groups);
}

void catalogue_add_input_path_fifos(CATALOGUE_BUILDER& b) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    const DYGR_ROUTE_INFO* routes = b.die()->get_route_info();
    const DYGR_PHYS_IMPL_INFO* fifo_impl = catalogue_first_impl(b, DEV_ELEMENT_IR_FIFO_USERDES);
    DEV_GID_VECTOR fifos;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IR_FIFO_USERDES); ++i)
        fifos.push_back(place->get_global_id(DEV_ELEMENT_IR_FIFO_USERDES, i));
    // The list is taken before any block is added, so the FIFO blocks added below with the same
    // implementation are not visited themselves.
    for (DEV_GLOBAL_ID fifo : fifos) {
        const DEV_GLOBAL_ID io = hierarchy->get_parent(fifo);
        // Only FIFOs whose direct parent is an I/O block are considered.
        if (io == DEV_ILLEGAL_GLOBAL_ID || place->get_place_block(io)->get_element_enum() != DEV_ELEMENT_IO) continue;
        const DEV_GLOBAL_ID clock = b.port_route_element(fifo, IN, DB_IPORT_FIFO_WRITECLK, 0);
        const DEV_GLOBAL_ID loaden = b.port_route_element(fifo, IN, DB_IPORT_FIFO_LOADEN, 0);
        // The tree elements are recovered from the fan-ins of the FIFO's inputs. A FIFO with no
        // clock fan-in is on no bank tree and gets no copy.
        const DEV_GID_VECTOR clock_trees = routes->get_route_element(clock)->get_fanins();
        const DEV_GID_VECTOR loaden_trees = routes->get_route_element(loaden)->get_fanins();
        if (clock_trees.empty()) continue;
        const DEV_GID_VECTOR paths = hierarchy->get_child_blocks(io, DEV_ELEMENT_IO_INPUT_PATH, false);
        CATALOGUE_IE_UNLESS(paths.size() == 1);
        const DYGR_PLACE_BLOCK* tile = place->get_place_block(io);
        // The copy sits at the I/O block's tile, and its z is 860 plus the I/O block's own z, so
        // each pad's copy gets its own sub-location. It is made a child of the I/O block's only
        // input path.
        const DEV_GLOBAL_ID path_fifo = b.add_block(fifo_impl, tile->get_x(), tile->get_y(),
                                                    LVDS_TREE_PATH_FIFO_FIRST_Z + tile->get_z(), paths.front());
        for (DEV_GLOBAL_ID tree : clock_trees)
            b.connect(tree, b.port_route_element(path_fifo, IN, DB_IPORT_FIFO_WRITECLK, 0));
        for (DEV_GLOBAL_ID tree : loaden_trees)
            b.connect(tree, b.port_route_element(path_fifo, IN, DB_IPORT_FIFO_LOADEN, 0));
    }
}
