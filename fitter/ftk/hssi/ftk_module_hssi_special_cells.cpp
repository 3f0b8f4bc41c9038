// Hard-IP and six-pack cluster cells: the design side of the hard-IP and xN locations.
#include <iterator>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_hssi_enums.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_atom_io.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// Passed through sc_ip both to read the HIP atom's reset input and to look up its symbol for the
// link.
constexpr int s_sc_hip_hard_reset_input = 5721;

constexpr DB_INPUT_PORT_TYPE sc_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }

}  // namespace

bool FTK_MODULE_HSSI::create_special_cells_for_pcie_hip() {
    // Runs create_pcie_hip_special_cells on each GEN3 PCIe HIP cell through the shared per-HIP
    // helper.
    return create_special_cells_for_each_pcie_hip(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP,
                                                  &FTK_MODULE_HSSI::create_pcie_hip_special_cells);
}

bool FTK_MODULE_HSSI::create_pcie_hip_special_cells(FPP_CELL* cell, int index) {
    // The && chain stops at the first step that returns false, so a failed cluster cell skips the
    // CVP requirement and the reset link.
    return create_pcie_hip_cluster_cell(cell, index) && add_cvp_requirement_to_pcie_hip(cell) &&
           add_pcie_hip_hard_reset_link(cell);
}

bool FTK_MODULE_HSSI::create_pcie_hip_cluster_cell(FPP_CELL* cell, int index) {
    // Built once per process and shared by every call.
    static const FTK_HSSI_HIP_FAMILY s_family = {
        DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, "cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP)",
        false, &ftk_hssi_prefix};
    // The two lambdas let the helper use this module's master-CGB and TX-PLL searches for the
    // cells it clusters.
    return ftk_hssi_create_pcie_hip_cluster_cell(
        *this, cell, index, s_family, [this](FPP_CELL* slave_cgb) { return find_master_cgb(slave_cgb); },
        [this](FPP_CELL* master_cgb, CELLS* plls) { find_tx_plls(master_cgb, plls); });
}

bool FTK_MODULE_HSSI::add_cvp_requirement_to_pcie_hip(FPP_CELL* cell) {
    FTK_IE_UNLESS(cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP));
    CDB_ATOM_NODE* pcie_hip_atom = get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS(pcie_hip_atom != 0 && pcie_hip_atom->is_hssi_gen3_pcie_hip());
    // Starts as NOT_CVP and is overwritten by get_enum_data, whose failure is an internal error.
    YTL_ENUM_TYPE<CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_ENUM> cvp_mode(CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_NOT_CVP);
    FTK_IE_UNLESS_TEXT(
        cga_current_interface()->get_enum_data(pcie_hip_atom, CGA_ENUM_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE, &cvp_mode),
        "cga_iface->get_enum_data(pcie_hip_atom, CGA_ENUM_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE, &cvp_mode)");
    // Only CVP mode adds a CVP_HIP requirement; every other mode leaves the cell unchanged.
    if (cvp_mode.get_value() == CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_CVP)
        cell->add_requirement(FPP_REQUIREMENT(CVP_HIP, FPP_NULL, 1, 0));
    return true;
}

// Links the pad to the HIP only when the reset input is driven by an input buffer. A missing term,
// an undriven term or a non-buffer source return true with no link.
bool FTK_MODULE_HSSI::add_pcie_hip_hard_reset_link(FPP_CELL* cell) {
    FTK_IE_UNLESS(cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP));
    CDB_ATOM_NODE* pcie_hip_atom = get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS(pcie_hip_atom != 0 && pcie_hip_atom->is_hssi_gen3_pcie_hip());
    CDB_ATOM_ITERM* iterm = pcie_hip_atom->get_input_term_by_type(sc_ip(s_sc_hip_hard_reset_input), 0);
    if (iterm == nullptr || iterm->get_source() == nullptr) return true;
    CDB_ATOM_OTERM* oterm = iterm->get_source();
    FTK_IE_UNLESS(oterm != 0);
    CDB_ATOM_NODE* src_atom = oterm->get_my_node();
    FTK_IE_UNLESS(src_atom != 0);
    if (!src_atom->is_io_ibuf()) return true;
    CDB_ATOM_NODE* pad_atom = CUT_ATOM_IO::get_pad_from_buffer(src_atom, true);
    FTK_IE_UNLESS(pad_atom != 0);
    // The pad found from the buffer must have an FPP cell of type IO_PAD.
    FPP_CELL* pad_cell = m_fpp_design->get_cell_by_payload(pad_atom->get_id());
    FTK_IE_UNLESS_TEXT(pad_cell != 0 && pad_cell->type() == IO_PAD, "pad_cell != 0 && pad_cell->type() == IO_PAD");
    // The link runs from the pad's OPORT_HIPHARDRESET to the HIP's reset-input symbol, with an
    // empty final argument.
    FPP_LINK::create(pad_cell, OPORT_HIPHARDRESET, cell, m_symbol_table->lookup(sc_ip(s_sc_hip_hard_reset_input)),
                     {});
    return true;
}
