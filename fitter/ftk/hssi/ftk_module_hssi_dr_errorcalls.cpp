// The Dralen and Mirtel checks before placement and the texts the placer shows the user.
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_errorcall_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// Supplies the checks run before placement and the wording of placement messages for these
// transceivers. check_for_unclustered_cells and check_block_capacities pass this family's cell
// types to shared checks. user_type_description maps a cell type to a user-facing name.
// user_cell_description builds on that name by appending a pad, PLL, clock divider or hard-IP name
// found by searching the cell's neighbours. errorcall_table bundles the ports, element and power
// symbol that user_error_requirement passes to the shared error reporter.
constexpr int s_dec_snmm_interface = 1058;
constexpr int s_dec_cgb_bonded_clock_output = 5800;
constexpr int s_dec_cgb_bonded_clock_input = 4774;

// Ties a module member symbol, held as a pointer to member, to its user text. This lets one static
// table serve every module object, with each object's own symbols read through this at lookup
// time.
struct FTK_DR_HSSI_TYPE_TEXT {
    FPP_SYMBOL FTK_MODULE_HSSI_DR::*type;
    const char* text;
};
}

// Unlike the design-model steps, its debug lines print whether or not m_debug is set. It gives the
// shared check the exempt leaf types, the cluster types, and the pad owner and holder types, with
// is_hssi_type as the type test.
bool FTK_MODULE_HSSI_DR::check_for_unclustered_cells() {
    ftk_msg_debug("%s check_for_unclustered_cells", ftk_dr_hssi_prefix.c_str());
    // SNMM interfaces sit on shareable leaves and merge after placement: no rule clusters them.
    const FPP_SYMBOL exempt_types[] = {
        dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_AUX),
        dev_element_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(s_dec_snmm_interface)),
        dev_element_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(1052)),
        dev_element_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(1234))};
    // These six types are the ones the check counts as clusters.
    const FPP_SYMBOL cluster_types[] = {HSSI_TX_CHANNEL_CLUSTER,
                                        HSSI_RX_CHANNEL_CLUSTER,
                                        CDR_PLL_MUX_CLUSTER,
                                        HSSI_REFCLK_CLUSTER,
                                        dev_element_enum_to_symbol(DEV_ELEMENT_HD_BXLPE2_HIP_TOP),
                                        CDR_PLL_CHANNEL_CLUSTER};
    const FPP_SYMBOL pad_owning_types[] = {HSSI_TX_CHANNEL_CLUSTER, HSSI_RX_CHANNEL_CLUSTER, HSSI_REFCLK_CLUSTER};
    const FPP_SYMBOL pad_holder_types[] = {HSSI_PCIE_HIP_X8_CLUSTER};
    const FTK_HSSI_CLUSTER_CHECK check{m_fpp_design,  &ftk_dr_hssi_prefix, ftk_dr_hssi_indent_up, ftk_dr_hssi_indent_dn,
                                      exempt_types,  cluster_types,       pad_owning_types,      pad_holder_types,
                                      IO_PAD};
    const bool result =
        ftk_hssi_check_for_unclustered_cells(check, [this](const FPP_SYMBOL& type) { return is_hssi_type(type); });
    ftk_msg_debug("%s check_for_unclustered_cells .. DONE", ftk_dr_hssi_prefix.c_str());
    return result;
}

bool FTK_MODULE_HSSI_DR::check_block_capacities(FITCC_MSGR& msgr) {
    ftk_msg_debug("%s check_block_capacities", ftk_dr_hssi_prefix.c_str());
    const FPP_SYMBOL types[] = {dev_element_enum_to_symbol(DEV_ELEMENT_HD_BXLPE2_HIP_TOP), HSSI_RX_CHANNEL_CLUSTER,
                                HSSI_TX_CHANNEL_CLUSTER, HSSI_REFCLK_CLUSTER};
    bool result = true;
    // The check call comes before && result so that every type is checked and reported even after
    // one fails; with the operands swapped, the first failure would skip the rest. For example, if
    // the hard-IP check fails, the receiver, transmitter and refclk checks still run and the
    // result stays false.
    for (const FPP_SYMBOL& type : types) result = check_block_capacity(type, msgr) && result;
    ftk_msg_debug("%s check_block_capacities .. DONE", ftk_dr_hssi_prefix.c_str());
    return result;
}

bool FTK_MODULE_HSSI_DR::user_type_description(FPP_SYMBOL type, std::string& text) {
    // Static, so built only once; the member pointers in it are read against the calling object on
    // each call.
    static const FTK_DR_HSSI_TYPE_TEXT s_dec_type_texts[] = {
        {&FTK_MODULE_HSSI_DR::HSSI_TX_CHANNEL_CLUSTER, "Transmitter channel"},
        {&FTK_MODULE_HSSI_DR::HSSI_RX_CHANNEL_CLUSTER, "Receiver channel"},
        {&FTK_MODULE_HSSI_DR::HSSI_SIX_PACK_CLUSTER, "Bonded channel group"},
        {&FTK_MODULE_HSSI_DR::CDR_PLL_MUX_CLUSTER, "Channel PLL"},
        {&FTK_MODULE_HSSI_DR::CDR_PLL_CHANNEL_CLUSTER, "Channel PLL"},
        {&FTK_MODULE_HSSI_DR::HSSI_PCIE_HIP_X1_CLUSTER, "PCI Express HIP (in x1 mode)"},
        {&FTK_MODULE_HSSI_DR::HSSI_PCIE_HIP_X2_CLUSTER, "PCI Express HIP (in x2 mode)"},
        {&FTK_MODULE_HSSI_DR::HSSI_PCIE_HIP_X4_CLUSTER, "PCI Express HIP (in x4 mode)"},
        {&FTK_MODULE_HSSI_DR::HSSI_PCIE_HIP_X8_CLUSTER, "PCI Express HIP (in x8 mode)"}};
    // The table is searched first, so these cluster types always get its fixed text. The two CDR
    // PLL cluster types share one text.
    for (const FTK_DR_HSSI_TYPE_TEXT& entry : s_dec_type_texts) {
        if (this->*entry.type != type) continue;
        text = entry.text;
        return true;
    }
    const DEV_ELEMENT_ENUM element = m_symbol_table->convert_to_element(type);
    // An element of 0, or a type that is not HSSI, gives false and leaves text as it was.
    if (element == 0 || !is_hssi_type(type)) return false;
    // The SNMM interface gets its own text ahead of the shared user-name lookup.
    if (element == static_cast<DEV_ELEMENT_ENUM>(s_dec_snmm_interface)) {
        text = "HSSI SNMM Interface";
        return true;
    }
    return ftk_dr_hssi_get_user_name(&text, element);
}

// Only channel, CDR PLL, bonded-group and PCIe hard-IP clusters get their own description; every
// other type uses the base module's. Each case starts from the user type text and appends a name
// found in the design.
std::string FTK_MODULE_HSSI_DR::user_cell_description(const FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    const FPP_SYMBOL type = cell->type();
    const bool channel = type == HSSI_TX_CHANNEL_CLUSTER || type == HSSI_RX_CHANNEL_CLUSTER;
    const bool cdr_pll = type == CDR_PLL_MUX_CLUSTER || type == CDR_PLL_CHANNEL_CLUSTER;
    const bool six_pack = type == HSSI_SIX_PACK_CLUSTER;
    const bool pcie_hip = type == HSSI_PCIE_HIP_X1_CLUSTER || type == HSSI_PCIE_HIP_X2_CLUSTER ||
                          type == HSSI_PCIE_HIP_X4_CLUSTER || type == HSSI_PCIE_HIP_X8_CLUSTER;
    if (!channel && !cdr_pll && !six_pack && !pcie_hip) return FTK_MODULE::user_cell_description(cell);

    std::string type_name;
    // All these types are in the table above, so a failed lookup is an internal error.
    FTK_IE_UNLESS_TEXT(user_type_description(type, type_name), "user_type_description(type, type_name)");
    // The navigation helpers take non-const cells; nothing here changes one.
    FPP_CELL* nonconst_cell = const_cast<FPP_CELL*>(cell);
    if (channel) {
        // A channel with a positive I/O pad is named after that pad, giving Receiver channel for
        // I/O followed by the pad's name. A channel without one must sit inside an x8 hard IP and
        // falls back to the base description.
        const FPP_CELL* pad = get_positive_io_pad_cell(nonconst_cell);
        if (pad != nullptr) return type_name + " for I/O " + pad->name();
        FTK_IE_UNLESS(nonconst_cell->ancestor(HSSI_PCIE_HIP_X8_CLUSTER) != NULL);
        return FTK_MODULE::user_cell_description(cell);
    }
    if (cdr_pll) {
        const CELLS cdr_pll_cells = cell->descendants(m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL));
        // A CDR PLL cluster must hold exactly one CDR PLL.
        FTK_IE_UNLESS(cdr_pll_cells.size() == 1);
        // The clustering rule links the PLL itself, not its cluster, to the clock generation block.
        CELLS cgb_cells;
        // The search starts from both the cluster and the PLL. Any CGB reached on its CLKCDR mux
        // input marks the PLL as CMU; none marks it as CDR. The result reads, for example, Channel
        // PLL (CMU) followed by the PLL's name.
        find_dst_cells(CELLS{nonconst_cell, cdr_pll_cells.front()}, m_symbol_table->lookup(DB_OPORT_CLKCDR),
                       m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB),
                       m_symbol_table->lookup(FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0]), cgb_cells);
        return type_name + (cgb_cells.empty() ? " (CDR) " : " (CMU) ") + cdr_pll_cells.front()->name();
    }
    if (six_pack) {
        const CELLS tx_channel_cells = cell->descendants(HSSI_TX_CHANNEL_CLUSTER);
        // Only the first TX channel in the group is used. Its CGB must have exactly one source CGB
        // on the bonded clock input, and that source CGB's name is appended.
        FTK_IE_UNLESS(tx_channel_cells.size() > 0);
        // The bonded clock lands on the channel's own clock generation block, not on the channel.
        const FPP_SYMBOL cgb_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
        CELLS src_cells;
        find_src_cells(get_single_descendant_cell(tx_channel_cells.front(), cgb_type),
                       m_symbol_table->lookup(static_cast<DB_INPUT_PORT_TYPE>(s_dec_cgb_bonded_clock_input)),
                       cgb_type, m_symbol_table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(s_dec_cgb_bonded_clock_output)),
                       src_cells);
        FTK_IE_UNLESS(src_cells.size() == 1);
        return type_name + " with Central Clock Divider " + src_cells.front()->name();
    }
    // Only the PCIe hard-IP types reach this point, and each must hold exactly one hard-IP top
    // cell.
    const CELLS pcie_hip_cells = cell->descendants(m_symbol_table->lookup(DEV_ELEMENT_HD_BXLPE2_HIP_TOP));
    FTK_IE_UNLESS(pcie_hip_cells.size() == 1);
    return type_name + " " + pcie_hip_cells.front()->name();
}

// Each port or element is paired with a string that spells out its matching test as text; keep the
// two in step when either one changes.
FTK_HSSI_ERRORCALL_TABLE FTK_MODULE_HSSI_DR::errorcall_table() const {
    return FTK_HSSI_ERRORCALL_TABLE{
        m_env,
        FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0],
        "link.dst_port() == m_symbol_table->lookup(FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0])",
        FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[0],
        "link.dst_port() == m_symbol_table->lookup(FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[0])",
        static_cast<DB_INPUT_PORT_TYPE>(FTK_DR_HSSI_BONDED_CLK_IPORTS[0][0]),
        "link.dst_port() == m_symbol_table->lookup(FTK_DR_HSSI_BONDED_CLK_IPORTS[0][0])",
        DEV_ELEMENT_HD_BXLPE2_HIP_TOP,
        "cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HD_BXLPE2_HIP_TOP)",
        FTK_DR_HSSI_POWER_SUPPLY_SYMBOL};
}

// handled is never written here. The shared reporter gets the cell, the requirement, the code and
// this family's table.
MSG_POST* FTK_MODULE_HSSI_DR::user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code,
                                                     bool* handled) {
    (void)handled;
    return ftk_hssi_user_error_requirement(*this, errorcall_table(), cell, requirement, code);
}
