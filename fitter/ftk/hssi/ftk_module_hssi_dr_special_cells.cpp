// Hard-IP, six-pack and CPRI cells of the Dralen and Mirtel transceivers: the design side
// of the special locations.
#include <iterator>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// Output port on a master CGB. Inside find_master it is the source port of the bonded clock that
// reaches a slave CGB's bonded clock input.
constexpr int s_dsc_cgb_bonded_clock_output = 5800;
constexpr int s_dsc_cgb_bonded_clock_input = 4774;
constexpr int s_dsc_cgb_cdr_clock_input = 4769;

// Casts a raw port number to the input-port enum, so the symbol-table lookup overload for input
// ports is chosen. dsc_op does the same for output ports.
constexpr DB_INPUT_PORT_TYPE dsc_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE dsc_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// The PCS parameters whose values 2 and 3 are CPRI modes, and the channel each PCS sits in.
struct FTK_DR_HSSI_CPRI_PCS {
    // Cells whose type matches this element are the only ones the row checks.
    DEV_ELEMENT_ENUM pcs;
    // CGA enum parameter that is read from the cell's atom and compared with the CPRI values.
    CGA_ENUM_DATA_ENUM mode;
    // Pointer to the module member that holds the cluster symbol the PCS's parent must have. It is
    // read through this->* so that it takes the current module's symbol.
    FPP_SYMBOL FTK_MODULE_HSSI_DR::*channel;
    // Text passed to the assertion when the parent check fails.
    const char* channel_condition;
};
// Each design cell is tested against every row. A receive PCS can only match the first row and a
// transmit PCS only the second.
const FTK_DR_HSSI_CPRI_PCS s_dsc_cpri_pcs[] = {
    {DEV_ELEMENT_HSSI_8G_RX_PCS, CGA_ENUM_HSSI_8G_RX_PROT_MODE, &FTK_MODULE_HSSI_DR::HSSI_RX_CHANNEL_CLUSTER,
     "channel_cluster_cell->type() == HSSI_RX_CHANNEL_CLUSTER"},
    {DEV_ELEMENT_HSSI_8G_TX_PCS, CGA_ENUM_HSSI_8G_TX_PROT_MODE, &FTK_MODULE_HSSI_DR::HSSI_TX_CHANNEL_CLUSTER,
     "channel_cluster_cell->type() == HSSI_TX_CHANNEL_CLUSTER"},
};

}  // namespace

// Hands the HIP element type and this class's cluster builder to the shared walker, which calls
// the builder once per HIP cell it finds.
bool FTK_MODULE_HSSI_DR::create_special_cells_for_pcie_hip() {
    return create_special_cells_for_each_pcie_hip(DEV_ELEMENT_HD_BXLPE2_HIP_TOP,
                                                  &FTK_MODULE_HSSI_DR::create_pcie_hip_cluster_cell);
}

bool FTK_MODULE_HSSI_DR::create_pcie_hip_cluster_cell(FPP_CELL* cell, int index) {
    // Built once per process on first call. It pairs the HIP element with the condition text the
    // shared code reports and the prefix used in its messages.
    static const FTK_HSSI_HIP_FAMILY s_family = {
        DEV_ELEMENT_HD_BXLPE2_HIP_TOP, "cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HD_BXLPE2_HIP_TOP)", true,
        &ftk_dr_hssi_prefix};
    const FPP_SYMBOL cgb_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    // Collects the CGB cells whose bonded clock output drives the slave's bonded clock input. Zero
    // or several sources raise an internal error, so front() is reached only with exactly one.
    const auto find_master = [&](FPP_CELL* slave_cgb) {
        CELLS sources;
        find_src_cells(slave_cgb, m_symbol_table->lookup(dsc_ip(s_dsc_cgb_bonded_clock_input)), cgb_type,
                       m_symbol_table->lookup(dsc_op(s_dsc_cgb_bonded_clock_output)), sources);
        if (sources.size() != 1) FTK_IE("Unable to find distinct bonded clock source");
        return sources.front();
    };
    // Collects the CDR PLL cells that drive the master CGB's CDR clock input from their CLKCDR
    // output. It then passes the list through convert_to_cluster_cells with CDR_PLL_MUX_CLUSTER
    // before the shared code uses it.
    const auto find_tx_plls = [&](FPP_CELL* master_cgb, CELLS* plls) {
        find_src_cells(master_cgb, m_symbol_table->lookup(dsc_ip(s_dsc_cgb_cdr_clock_input)),
                       m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL), m_symbol_table->lookup(DB_OPORT_CLKCDR), *plls);
        convert_to_cluster_cells(plls, CDR_PLL_MUX_CLUSTER);
    };
    return ftk_hssi_create_pcie_hip_cluster_cell(*this, cell, index, s_family, find_master, find_tx_plls);
}

bool FTK_MODULE_HSSI_DR::create_special_cells_for_cpri() {
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_cpri", ftk_dr_hssi_prefix.c_str());
    // Snapshot of the design's cells. Adding requirements below does not change the list being
    // walked.
    const std::vector<FPP_CELL*> cells = m_fpp_design->get_cells(FPP_NULL);
    for (FPP_CELL* cell : cells) {
        FTK_IE_UNLESS(cell != NULL);
        for (const FTK_DR_HSSI_CPRI_PCS& row : s_dsc_cpri_pcs) {
            if (cell->type() != m_symbol_table->lookup(row.pcs)) continue;
            int mode = 0;
            // A PCS whose atom has no value for the mode parameter is skipped rather than treated
            // as an error.
            if (!cga_current_interface()->get_enum_data(get_atom_from_fpp_cell(cell), row.mode, &mode)) continue;
            // Only the two CPRI values mark the channel. For example, mode 0 or 1 leaves the cell
            // untouched.
            if (mode != 2 && mode != 3) continue;
            FPP_CELL* channel_cluster_cell = cell->parent();
            // The PCS must sit directly in the channel cluster of its own direction. For example,
            // a transmit PCS whose parent is a receive cluster stops the fit with that row's
            // condition text.
            FTK_IE_UNLESS_TEXT(channel_cluster_cell != nullptr && channel_cluster_cell->type() == this->*row.channel,
                               row.channel_condition);
            channel_cluster_cell->add_requirement(FPP_REQUIREMENT(CPRI_CHANNEL, FPP_NULL, 1, 0));
        }
    }
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_cpri .. DONE", ftk_dr_hssi_prefix.c_str());
    // Always returns true; every failure is raised through the internal-error macros instead.
    return true;
}
