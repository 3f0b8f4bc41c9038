/*
 * Builds the cells of hard memory controllers and hard PHYs and ties them together under HMCPHY
 * cells. create_hmcphy_cells makes one HMCPHY cell per hard PHY atom, links the PHY's clock inputs
 * to leveling delay chain cells and its output buses to I/O cluster cells, then adopts every DQ
 * group those data bits reach. Controllers are handled after every PHY, so a controller wired to a
 * PHY can join that PHY's HMCPHY cell, while a lone controller gets its own. The link helpers find
 * their far ends through get_cell_of_atom and ancestor lookups, so the LDC, I/O and DQ group cells
 * must already exist. create_config_clock_links asks cluster_cells to join clock outputs to the
 * config cells' clock inputs.
 */
#include <iterator>
#include <set>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/fpp/fpp_design.h"

namespace {

using FTK_CELL_ID_SET = std::set<FPP_CELL*, FPP_LESS_PTR_BY_ID<FPP_CELL>, MEM_STL_ALLOCATOR<FPP_CELL*>>;

}  // namespace

// Returns true at once when the architecture has neither hard block, and false when it has only
// one of them. Otherwise it returns false if any link step fails or any PHY data bit reaches an
// I/O cluster outside every DQ group; that case posts a user error.
bool FTK_MODULE_MINT::create_hmcphy_cells() {
    const bool has_hard_phy = m_arch->has_hard_phy();
    const bool has_hard_controller = m_arch->has_hard_controller();
    if (!has_hard_phy && !has_hard_controller) return true;
    if (has_hard_phy != has_hard_controller) {
        FTK_IE("Expected either both HARD controller and HARD PHY");
        return false;
    }
    // Pairs a PHY output port with the per-bit link symbols of that bus and the bus width.
    // create_hphy_links_to_io uses the width to bound the bit index.
    struct FTK_HPHY_IO_PORT {
        DB_OUTPUT_PORT_TYPE port;
        FPP_SYMBOL* symbols;
        size_t width;
    };
    const FTK_HPHY_IO_PORT io_ports[] = {
        {DB_OPORT_HPHY_CK, HPHY_CK, std::size(HPHY_CK)},       {DB_OPORT_HPHY_CKN, HPHY_CKN, std::size(HPHY_CKN)},
        {DB_OPORT_HPHY_CKE, HPHY_CKE, std::size(HPHY_CKE)},    {DB_OPORT_HPHY_CS, HPHY_CS, std::size(HPHY_CS)},
        {DB_OPORT_HPHY_CAS, HPHY_CAS, std::size(HPHY_CAS)},    {DB_OPORT_HPHY_RAS, HPHY_RAS, std::size(HPHY_RAS)},
        {DB_OPORT_HPHY_WE, HPHY_WE, std::size(HPHY_WE)},       {DB_OPORT_HPHY_BA, HPHY_BA, std::size(HPHY_BA)},
        {DB_OPORT_HPHY_A, HPHY_A, std::size(HPHY_A)},          {DB_OPORT_HPHY_ODT, HPHY_ODT, std::size(HPHY_ODT)},
        {DB_OPORT_HPHY_RESET, HPHY_RESET, std::size(HPHY_RESET)}, {DB_OPORT_HPHY_DQS, HPHY_DQS, std::size(HPHY_DQS)},
        {DB_OPORT_HPHY_DQSN, HPHY_DQSN, std::size(HPHY_DQSN)}, {DB_OPORT_HPHY_DQ, HPHY_DQ, std::size(HPHY_DQ)},
        {DB_OPORT_HPHY_DM, HPHY_DM, std::size(HPHY_DM)},
    };

    // All PHY and controller atoms are sorted out in one pass before any cell is made. Every PHY
    // is then processed before any controller, which the controller loop relies on to find a PHY's
    // HMCPHY cell.
    std::vector<CDB_ATOM_NODE*> hphy_atoms;
    std::vector<CDB_ATOM_NODE*> hmc_atoms;
    for (const auto& entry : m_unclustered_mint_atom_map) {
        CDB_ATOM_NODE* atom = entry.second;
        FTK_IE_UNLESS(atom);
        if (atom == nullptr) continue;
        if (atom->is_mem_phy())
            hphy_atoms.push_back(atom);
        else if (atom->is_hmc())
            hmc_atoms.push_back(atom);
    }

    bool result = true;
    int num_hphys = 0;
    for (CDB_ATOM_NODE* hphy_atom : hphy_atoms) {
        FTK_IE_UNLESS(hphy_atom);
        FTK_IE_UNLESS(hphy_atom->is_mem_phy());
        ++num_hphys;
        FPP_CELL* hphy_cell = create_cell(HPHY, hphy_atom);
        // The HMCPHY cell takes the PHY cell's name with _HMCPHY appended; the PHY cell becomes
        // its first child.
        FPP_CELL* hmcphy_cell = create_cell(HMCPHY, hphy_cell->name() + "_HMCPHY");
        hmcphy_cell->add_child(hphy_cell);
        // The form "result = step() && result" calls the step first, so every clock and bus link
        // is tried even after an earlier failure, and any single failure still makes the whole
        // call return false.
        for (DB_INPUT_PORT_TYPE port : {DB_IPORT_HPHY_CLKIN0, DB_IPORT_HPHY_CLKIN1, DB_IPORT_HPHY_CLKIN2})
            result = create_hphy_links_to_ldc(hphy_cell, port) && result;
        for (const FTK_HPHY_IO_PORT& io_port : io_ports)
            result = create_hphy_links_to_io(hphy_cell, io_port.port, io_port.symbols, static_cast<unsigned>(io_port.width)) && result;

        // The set is ordered by cell id, so a DQ group that several data bits reach is adopted
        // once and groups are added in a fixed order.
        FTK_CELL_ID_SET dq_groups;
        for (size_t bit = 0; bit < std::size(HPHY_DQ); ++bit) {
            // Each link made from an HPHY_DQ bit symbol goes to the HPHY_SIG port of an I/O
            // cluster cell; the checks below hold create_hphy_links_to_io to that.
            for (const FPP_LINK& hphy_dq_link : hphy_cell->links(HPHY_DQ[bit])) {
                FTK_IE_UNLESS(hphy_dq_link.src() == hphy_cell);
                FTK_IE_UNLESS(hphy_dq_link.dst_port() == HPHY_SIG);
                FPP_CELL* io_cluster_cell = hphy_dq_link.dst();
                FTK_IE_UNLESS(io_cluster_cell->type() == IO_CLUSTER);
                FPP_CELL* dq_group = io_cluster_cell->ancestor(DQ_GROUP);
                // A data pin the design clocks from outside every DQS group, without a
                // DQ_GROUP assignment, is the user's to place in one.
                if (dq_group == nullptr) {
                    // The error is posted once per unassigned link, and the loop goes on so every
                    // such pin is reported in one run.
                    post_hphy_dq_pin_without_group(hphy_atom, static_cast<int>(bit), io_cluster_cell);
                    result = false;
                    continue;
                }
                dq_groups.insert(dq_group);
            }
        }
        for (FPP_CELL* dq_group : dq_groups) {
            FTK_IE_UNLESS(dq_group->type() == DQ_GROUP);
            hmcphy_cell->add_child(dq_group);
        }
    }

    // Second pass: each controller gets a cell and its clock link, then is placed under an HMCPHY
    // cell.
    int num_hmcs = 0;
    for (CDB_ATOM_NODE* hmc_atom : hmc_atoms) {
        FTK_IE_UNLESS(hmc_atom);
        FTK_IE_UNLESS(hmc_atom->is_hmc());
        ++num_hmcs;
        FPP_CELL* hmc_cell = create_cell(HMC, hmc_atom);
        result = create_hphy_links_to_ldc(hmc_cell, DB_IPORT_HMC_CLKIN) && result;

        // The neighbours are every atom on any input and any output of the controller. At most one
        // of them may be a hard PHY, and that one decides which HMCPHY cell the controller joins.
        FTK_ATOM_SET neighbours;
        FTK_ATOM_VECTOR sources;
        get_src_atoms_via_iterm_oterm(hmc_atom, sources, DB_MAX_INPUT_PORT_TYPE, DB_MAX_OUTPUT_PORT_TYPE, nullptr);
        neighbours.insert(sources.begin(), sources.end());
        FTK_ATOM_SET destinations;
        get_dst_atoms_via_oterm_iterm(hmc_atom, destinations, DB_MAX_OUTPUT_PORT_TYPE, DB_MAX_INPUT_PORT_TYPE, nullptr);
        neighbours.insert(destinations.begin(), destinations.end());
        CDB_ATOM_NODE* hphy_atom = nullptr;
        for (CDB_ATOM_NODE* test_hphy_atom : neighbours) {
            FTK_IE_UNLESS(test_hphy_atom);
            if (!test_hphy_atom->is_mem_phy()) continue;
            FTK_IE_UNLESS(hphy_atom == NULL || hphy_atom == test_hphy_atom);
            hphy_atom = test_hphy_atom;
        }
        FPP_CELL* hmcphy_cell = nullptr;
        // A controller next to a PHY joins the HMCPHY cell made for that PHY in the first pass. A
        // controller with no PHY neighbour gets a new HMCPHY cell named after its own cell.
        if (hphy_atom != nullptr) {
            FPP_CELL* hphy_cell = get_cell_of_atom(hphy_atom);
            hmcphy_cell = hphy_cell != nullptr ? hphy_cell->ancestor(HMCPHY) : nullptr;
            FTK_IE_UNLESS(hmcphy_cell);
        } else {
            hmcphy_cell = create_cell(HMCPHY, hmc_cell->name() + "_HMCPHY");
            FTK_IE_UNLESS(hmcphy_cell);
        }
        if (hmcphy_cell != nullptr) hmcphy_cell->add_child(hmc_cell);
    }
    ftk_msg_debug("MINT: Created %d HPHY cells and %d HMC cells", num_hphys, num_hmcs);
    return result;
}

// Links bit N of a PHY output port to the single I/O cluster cell its fan-out reaches, using
// port_symbol[N] as the link's source port and HPHY_SIG as its destination. Fan-outs with no cell
// or outside any I/O cluster are ignored, and a bit that reaches no cluster gets no link. It
// always returns true, so it never lowers the caller's result.
bool FTK_MODULE_MINT::create_hphy_links_to_io(FPP_CELL* hphy_cell, DB_OUTPUT_PORT_TYPE port, FPP_SYMBOL* port_symbol,
                                              unsigned max_port_width) {
    CDB_ATOM_NODE* hphy_atom = get_atom_from_fpp_cell(hphy_cell);
    FTK_IE_UNLESS(hphy_atom);
    if (hphy_atom == nullptr) return true;
    for (CDB_ATOM_OTERM* oterm : hphy_atom->get_output_terms()) {
        if (oterm == nullptr || oterm->get_port_type() != port) continue;
        const unsigned literal_index = oterm->get_literal_index();
        // The bit index must fit the symbol array: bit 3 of a four-bit bus selects port_symbol[3].
        FTK_IE_UNLESS(literal_index < max_port_width);
        FPP_CELL* io_cluster = nullptr;
        for (CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr; fanout = fanout->get_next_fanout()) {
            CDB_ATOM_NODE* dst_atom = fanout->get_my_node();
            FTK_IE_UNLESS(dst_atom);
            // A DDIO output on no pin's path has no cell; the I/O module reports it when
            // the design is validated.
            FPP_CELL* dst_cell = get_cell_of_atom(dst_atom);
            if (dst_cell == nullptr) continue;
            FPP_CELL* test_io_cluster = dst_cell->ancestor(IO_CLUSTER);
            if (test_io_cluster == nullptr) continue;
            // All fan-outs of one bit must land in the same I/O cluster; the first one found is
            // kept.
            FTK_IE_UNLESS(io_cluster == NULL || io_cluster == test_io_cluster);
            io_cluster = test_io_cluster;
        }
        if (io_cluster == nullptr) continue;
        // Each bit symbol is linked at most once.
        FTK_IE_UNLESS(!hphy_cell->has_link(port_symbol[literal_index]));
        FPP_LINK::create(hphy_cell, port_symbol[literal_index], io_cluster, HPHY_SIG, std::vector<FPP_SYMBOL>());
    }
    return true;
}

// Posts the user error for a PHY data bit whose I/O cluster lies in no DQ group. The pin is named
// by its pad atom's hierarchical path, or by the cluster cell's name when no pad atom is found.
// Both the PHY atom and the pad atom, when present, are given as locations.
void FTK_MODULE_MINT::post_hphy_dq_pin_without_group(CDB_ATOM_NODE* hphy_atom, int bit, FPP_CELL* io_cluster) {
    FPP_CELL* pad_cell = nullptr;
    get_pad_cells_from_io_cluster(io_cluster, &pad_cell, nullptr);
    CDB_ATOM_NODE* pad_atom = pad_cell != nullptr ? get_atom_from_fpp_cell(pad_cell) : nullptr;
    const std::string pin = pad_atom != nullptr ? pad_atom->get_string_hpath() : io_cluster->name();
    MSG_E* error = MSG_FTK_MODULE_MINT::E::HPHY_DQ_PIN_WITHOUT_GROUP(bit, hphy_atom->get_string_hpath(), pin.c_str());
    error->add_atom_location(hphy_atom->get_id(), hphy_atom->get_string_hpath());
    if (pad_atom != nullptr) error->add_atom_location(pad_atom->get_id(), pad_atom->get_string_hpath());
    error->post();
}

// Links the leveling delay chain cell that drives input index 0 of the given clock port to this
// cell's CLKIN. An unconnected clock input is not an error. The driver must be a leveling delay
// chain that already has a cell. It always returns true.
bool FTK_MODULE_MINT::create_hphy_links_to_ldc(FPP_CELL* cell, DB_INPUT_PORT_TYPE port) {
    CDB_ATOM_NODE* hphy_atom = get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS(hphy_atom);
    if (hphy_atom == nullptr) return true;
    CDB_ATOM_ITERM* clk_iterm = hphy_atom->get_input_term_by_type(port, 0);
    if (clk_iterm == nullptr || clk_iterm->get_source() == nullptr) return true;
    CDB_ATOM_NODE* ldc_atom = clk_iterm->get_source()->get_my_node();
    FTK_IE_UNLESS(ldc_atom);
    FTK_IE_UNLESS(ldc_atom->is_leveling_delay_chain());
    FPP_CELL* ldc_cell = get_cell_of_atom(ldc_atom);
    FTK_IE_UNLESS_TEXT(ldc_cell, "ldc_cell");
    FPP_LINK::create(ldc_cell, CLKOUT, cell, CLKIN, std::vector<FPP_SYMBOL>());
    return true;
}

// Describes one connection per config type, from the CLKENA clock output to the clock input of
// IO_CONFIG and of DQS_CONFIG cells, with no cluster type. cluster_cells then makes the links, and
// its result is returned.
bool FTK_MODULE_MINT::create_config_clock_links() {
    FTK_CLUSTER_INFO clock_links;
    clock_links.cluster_type = FPP_NULL;
    for (FPP_SYMBOL config : {IO_CONFIG, DQS_CONFIG}) {
        clock_links.connections.emplace_back(CLKENA, DB_OPORT_CLOCK_OUT, 0xFFFF, config, DB_IPORT_CLK, 0xFFFF, true,
                                             false);
    }
    return cluster_cells(clock_links);
}
