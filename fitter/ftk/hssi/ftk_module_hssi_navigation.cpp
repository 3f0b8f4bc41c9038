/*
 * Answers questions about the placed transceiver netlist: which cluster is a channel's duplex
 * partner, who owns pads, what occupies a routing node's location, and whether every transceiver
 * cell has a location. Most of the module's answers come from read-only walks that map CDB atoms
 * to FPP cells through m_fpp_design. The module also compares the sources of two inputs and
 * follows an input port backwards through a chain of atoms. The free functions walk forward
 * through a step table that ends in a terminator, and order atoms by their channel number.
 */
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"
#include "fitter/ftk/fpp/ftk_module_yic.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"
#include "host/msg/msg.h"

// An RX cluster follows its duplex output to a TX cluster's duplex input; any other type must be
// TX and searches the opposite way, or an internal error is raised. No partner returns null, and
// more than one partner is an internal error.
FPP_CELL* FTK_MODULE_HSSI::find_duplex_cell(FPP_CELL* src_cell) const {
    CELLS partners;
    const bool is_rx = src_cell->type() == HSSI_RX_CHANNEL_CLUSTER;
    if (is_rx) {
        find_dst_cells(src_cell, OPORT_RX_DUPLEX_OUT, HSSI_TX_CHANNEL_CLUSTER, IPORT_TX_DUPLEX_IN, partners);
    } else {
        FTK_IE_UNLESS(src_cell->type() == HSSI_TX_CHANNEL_CLUSTER);
        find_dst_cells(src_cell, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN, partners);
    }
    if (partners.empty()) return nullptr;
    if (partners.size() > 1) {
        FTK_IE(is_rx ? "Unable to find unique TX from the RX of a duplex channel cell"
                     : "Unable to find unique RX from the TX of a duplex channel cell");
    }
    return partners.front();
}

// Two owner lists: five cluster types, then two ancestor types. Each list is followed by its
// length (5 and 2) and by text spelling out the same tests. The counts and text must be kept in
// step with the lists.
FTK_HSSI_PAD_OWNERS FTK_MODULE_HSSI::pad_owners() const {
    // The pads of a bonded x8 channel or of a duplex receiver belong to the enclosing cluster.
    return {{HSSI_TX_CHANNEL_CLUSTER, HSSI_RX_CHANNEL_CLUSTER, HSSI_TX_ATT_CHANNEL_CLUSTER, HSSI_RX_ATT_CHANNEL_CLUSTER,
             HSSI_REFCLK_CLUSTER},
            5,
            "channel_cell->type() == HSSI_TX_CHANNEL_CLUSTER || "
            "channel_cell->type() == HSSI_RX_CHANNEL_CLUSTER || "
            "channel_cell->type() == HSSI_TX_ATT_CHANNEL_CLUSTER || "
            "channel_cell->type() == HSSI_RX_ATT_CHANNEL_CLUSTER || "
            "channel_cell->type() == HSSI_REFCLK_CLUSTER",
            {HSSI_PCIE_HIP_X8_CLUSTER, HSSI_TX_CHANNEL_CLUSTER},
            2,
            "channel_cell->ancestor(HSSI_PCIE_HIP_X8_CLUSTER) || "
            "channel_cell->ancestor(HSSI_TX_CHANNEL_CLUSTER)",
            IO_PAD};
}

// Fills names with the hierarchical paths of all atoms under cells at the node's location, comma
// separated. Only when those cells hold no atoms does it use the cell names instead, for example
// "A, B". names is left unchanged when the node has no location.
void FTK_MODULE_HSSI::get_atom_or_cell_names_for_rr_node(const FPP_RR_NODE* rr_node, std::string& names) const {
    const FPP_LOCATION* location = rr_node->location();
    if (location == nullptr) return;
    std::vector<CDB_ATOM_NODE*> atoms;
    std::string cell_names;
    for (FPP_CELL* cell : location->get_cells()) {
        get_all_atoms_in_hierarchy(cell, atoms);
        if (!cell_names.empty()) cell_names += ", ";
        cell_names += cell->name();
    }
    if (atoms.empty()) {
        names = cell_names;
        return;
    }
    // Cleared here because the append loop below tests names.empty() to decide whether to add a
    // separator.
    names.clear();
    for (const CDB_ATOM_NODE* atom : atoms) {
        if (!names.empty()) names += ", ";
        names += atom->get_string_hpath();
    }
}

// Returns false at the first transceiver-typed cell that has no location, and true when none lacks
// one, including when there are no cells.
bool FTK_MODULE_HSSI::all_hssi_cells_placed() {
    FTK_IE_UNLESS(m_fpp_design != NULL);
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        if (is_hssi_type(cell->type()) && cell->location() == nullptr) return false;
    }
    return true;
}

// True when any of the cells has a parent of either PLL channel cluster type.
bool FTK_MODULE_HSSI::check_if_any_cell_with_pll_channel_as_parent(const CELLS& cells) const {
    const FPP_SYMBOL pll_channel_types[] = {CDR_PLL_CHANNEL_CLUSTER, LC_PLL_CHANNEL_CLUSTER};
    return ftk_hssi_any_cell_with_parent_of_types(cells, pll_channel_types);
}

// True only when both inputs are connected, their sources share a usage and literal index, and the
// source atoms have the same atom type. Both source atoms must also map to cells at the same
// shareable location. A source atom without a cell gives false.
bool FTK_MODULE_HSSI::check_if_input_sources_are_similar_and_same_location(CDB_ATOM_ITERM* iterm1,
                                                                           CDB_ATOM_ITERM* iterm2) const {
    if (!cdb_is_connected(iterm1) || !cdb_is_connected(iterm2)) return false;
    const CDB_ATOM_OTERM* source1 = iterm1->get_source();
    const CDB_ATOM_OTERM* source2 = iterm2->get_source();
    // Compares by one usage of the first source; the second source only has to be used as that
    // usage too.
    if (!source2->is_used_as(source1->get_any_usage_as())) return false;
    if (source1->get_literal_index() != source2->get_literal_index()) return false;
    const CDB_ATOM_NODE* atom1 = source1->get_my_node();
    const CDB_ATOM_NODE* atom2 = source2->get_my_node();
    if (atom1->get_atom_type() != atom2->get_atom_type()) return false;
    FTK_IE_UNLESS(m_fpp_design != NULL);
    const FPP_CELL* cell1 = m_fpp_design->get_cell_by_payload(atom1->get_id());
    const FPP_CELL* cell2 = m_fpp_design->get_cell_by_payload(atom2->get_id());
    if (cell1 == nullptr || cell2 == nullptr) return false;
    const FPP_LOCATION* location = cell1->location();
    // A shareable location is where the placer merges cells.
    return location != nullptr && location == cell2->location() && location->is_shareable();
}

// Follows index 0 of the given input port backwards, from each atom to the atom driving it. It
// returns the atom whose input is unconnected, or the first atom met twice when the chain loops.
// For example, A fed by B fed by unconnected C returns C, while A fed by B fed by A returns A.
CDB_ATOM_NODE* FTK_MODULE_HSSI::scan_atom_chain_through_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                              FPP_SYMBOL cluster_type, CELLS* cluster_cells) const {
    FTK_IE_UNLESS_TEXT(atom != NULL, "Expect valid atom");
    std::vector<const CDB_ATOM_NODE*> visited;
    for (;;) {
        // When cluster_cells is given, the cluster ancestor of every visited atom is appended in
        // visit order, including the starting atom. The atom that closes a loop is not appended
        // again. A missing cell or ancestor is an internal error.
        if (cluster_cells != nullptr) {
            FTK_IE_UNLESS(m_fpp_design != NULL);
            const FPP_CELL* cell = m_fpp_design->get_cell_by_payload(atom->get_id());
            FTK_IE_UNLESS_TEXT(cell != NULL, "Expect PCS atom to have a corresponding FPP_CELL");
            FPP_CELL* cluster_cell = cell->ancestor(cluster_type);
            if (cluster_cell == nullptr) {
                const std::string text =
                    std::string("Expect PCS atom to have a ancestor FPP_CELL of type ") + cluster_type.cname();
                FTK_IE(text.c_str());
            }
            cluster_cells->push_back(cluster_cell);
        }
        visited.push_back(atom);
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
        if (iterm == nullptr || iterm->get_source() == nullptr) return atom;
        CDB_ATOM_NODE* next = iterm->get_source()->get_my_node();
        if (next == nullptr) return atom;
        // Linear search over the visited atoms, so the cost grows with the square of the chain
        // length.
        for (const CDB_ATOM_NODE* seen : visited)
            if (seen == next) return next;
        atom = next;
    }
}

bool FTK_MODULE_HSSI::on_any_atom(const CDB_ATOM_OTERM* oterm, const std::vector<CDB_ATOM_NODE*>& atoms) {
    for (const CDB_ATOM_NODE* atom : atoms)
        if (atom == oterm->get_my_node()) return true;
    return false;
}

// The port symbol is built from its text name, for example cell type "C", port "P" and index 2
// give "C.P[2]", or "C.P" without the index. The group symbol is returned unchanged as the first
// member.
std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_HSSI::iport_enum_to_symbol_for_ffpll(FPP_SYMBOL cell_type,
                                                                                  FPP_SYMBOL group,
                                                                                  DB_INPUT_PORT_TYPE port,
                                                                                  unsigned short index,
                                                                                  bool with_index) const {
    const std::string text =
        with_index ? stl_sprintf("%s.%s[%d]", cell_type.cname(), DB_INPUT_PORT_TYPE_STRING[port], index)
                   : stl_sprintf("%s.%s", cell_type.cname(), DB_INPUT_PORT_TYPE_STRING[port]);
    return {group, get_fpp_symbol(text.c_str())};
}

// walk[0] must name the starting atom's element. At each step the previous entry's output port is
// followed to the first fanout whose atom has that step's element and is used as that step's input
// port. The walk ends at the entry whose output port is DB_MAX_OUTPUT_PORT_TYPE and returns the
// last input term reached. It returns null on a start mismatch, when walk[0] is already the
// terminator, or when no fanout matches a step.
CDB_ATOM_ITERM* ftk_hssi_traverse_netlist(CDB_ATOM_NODE* atom, const FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION* walk) {
    FTK_IE_UNLESS(atom != NULL);
    if (atom->get_dev_element_enum() != walk[0].element || walk[0].oport == DB_MAX_OUTPUT_PORT_TYPE) return nullptr;
    CDB_ATOM_NODE* current = atom;
    CDB_ATOM_ITERM* result = nullptr;
    for (size_t k = 1;; ++k) {
        const FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION& step = walk[k];
        // A missing output passes over the step: optional blocks of a path may be absent.
        if (const CDB_ATOM_OTERM* oterm = current->get_output_term_by_type(walk[k - 1].oport, 0)) {
            CDB_ATOM_ITERM* next = nullptr;
            for (CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                 fanout = fanout->get_next_fanout()) {
                if (fanout->get_my_node()->get_dev_element_enum() == step.element && fanout->is_used_as(step.iport)) {
                    next = fanout;
                    break;
                }
            }
            if (next == nullptr) return nullptr;
            result = next;
            current = next->get_my_node();
        }
        if (step.oport == DB_MAX_OUTPUT_PORT_TYPE) return result;
    }
}

// A missing channel number on the atom is an internal error rather than a default of 0.
unsigned ftk_hssi_get_channel_number(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    int value = 0;
    if (!cga_current_interface()->get_int_data(atom, CGA_INT_HSSI_CHANNEL_NUMBER, &value)) {
        FTK_IE(stl_sprintf("Channel number not defined on atom %d", static_cast<int>(atom->get_id())).c_str());
    }
    return static_cast<unsigned>(value);
}

// Strict less-than on channel numbers, for use as a sort comparator. Each comparison reads both
// atoms' data again.
bool ftk_hssi_less_atom_channel_number(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
    return ftk_hssi_get_channel_number(a) < ftk_hssi_get_channel_number(b);
}
