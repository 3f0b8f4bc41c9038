// The Torvik transceiver module's answers to the placer when a cell cannot be placed,
// and the texts that name transceiver cells to the user.
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_torvik_hssi_pma_util.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/msg/msg.h"

namespace {

constexpr DEV_ELEMENT_ENUM s_ec_snmm_interface = static_cast<DEV_ELEMENT_ENUM>(1058);
constexpr DB_OUTPUT_PORT_TYPE s_ec_bonded_clock_output = static_cast<DB_OUTPUT_PORT_TYPE>(5800);

struct FTK_HSSI_TYPE_TEXT {
    FPP_SYMBOL FTK_MODULE_HSSI::*type;
    const char* text;
};

// First match wins.
const FTK_HSSI_TYPE_TEXT s_ec_type_texts[] = {
    {&FTK_MODULE_HSSI::HSSI_TX_CHANNEL_CLUSTER, "Transmitter channel"},
    {&FTK_MODULE_HSSI::HSSI_RX_CHANNEL_CLUSTER, "Receiver channel"},
    {&FTK_MODULE_HSSI::HSSI_TX_ATT_CHANNEL_CLUSTER, "ATT Transmitter channel"},
    {&FTK_MODULE_HSSI::HSSI_RX_ATT_CHANNEL_CLUSTER, "ATT Receiver channel"},
    {&FTK_MODULE_HSSI::HSSI_SIX_PACK_CLUSTER, "Bonded channel group"},
    {&FTK_MODULE_HSSI::CDR_PLL_MUX_CLUSTER, "Channel PLL"},
    {&FTK_MODULE_HSSI::CDR_PLL_CHANNEL_CLUSTER, "Channel PLL"},
    {&FTK_MODULE_HSSI::HSSI_PCIE_HIP_X1_CLUSTER, "PCI Express HIP (in x1 mode)"},
    {&FTK_MODULE_HSSI::HSSI_PCIE_HIP_X2_CLUSTER, "PCI Express HIP (in x2 mode)"},
    {&FTK_MODULE_HSSI::HSSI_PCIE_HIP_X4_CLUSTER, "PCI Express HIP (in x4 mode)"},
    {&FTK_MODULE_HSSI::HSSI_PCIE_HIP_X8_CLUSTER, "PCI Express HIP (in x8 mode)"},
};

const char s_ec_snmm_text[] = "HSSI SNMM Interface";

// An unexpected code on a link the device always routes: silent with the override on.
void ec_unexpected_link_code(bool overrides, const char* condition) {
    if (!overrides) FTK_IE(condition);
}

}  // namespace

bool FTK_MODULE_HSSI::atoms_span_partitions() const {
    if (m_env == nullptr) return false;
    const FITCC_BOUNDARY_PORT_MANAGER* manager = m_env->get_boundary_port_manager();
    if (manager == nullptr) return false;
    const int num_partitions = manager->get_num_partitions();
    if (num_partitions <= 0) return false;
    int used = 0;
    for (int partition = 0; partition < num_partitions; ++partition) used += !manager->is_partition_empty(partition);
    return used > 1;
}

MSG_POST* FTK_MODULE_HSSI::user_error_port_signal(FPP_CELL* cell, int code, bool* handled) {
    (void)code;
    (void)handled;
    if (m_env == nullptr || cell == nullptr || cell->type() != m_symbol_table->lookup(s_ec_snmm_interface))
        return nullptr;
    if (!atoms_span_partitions()) return nullptr;
    return MSG_FTK_MODULE_HSSI::E::FTK_YIC_CANNOT_MERGE_ACROSS_PARTITIONS();
}

MSG_POST* FTK_MODULE_HSSI::user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) {
    static const bool s_overrides = cfg_is_on("fpp_verify_error_overrides", false);
    FPP_CELL* src = link.src() != nullptr ? link.src() : cell;
    FPP_CELL* dst = link.dst() != nullptr ? link.dst() : cell;
    if (src == nullptr || dst == nullptr) {
        FTK_IE("src && dst");
        return nullptr;
    }
    const FPP_SYMBOL src_type = src->type();
    const FPP_SYMBOL dst_type = dst->type();
    const bool src_is_cdr_pll = src_type == CDR_PLL_MUX_CLUSTER || src_type == CDR_PLL_CHANNEL_CLUSTER;
    const bool dst_is_cdr_pll = dst_type == CDR_PLL_MUX_CLUSTER || dst_type == CDR_PLL_CHANNEL_CLUSTER;
    const bool src_is_channel = src_type == HSSI_TX_CHANNEL_CLUSTER || src_type == HSSI_RX_CHANNEL_CLUSTER;
    const bool dst_is_channel = dst_type == HSSI_TX_CHANNEL_CLUSTER || dst_type == HSSI_RX_CHANNEL_CLUSTER;
    const FPP_SYMBOL cdr_pll_type = m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL);

    if (src_is_cdr_pll && dst_type == HSSI_TX_CHANNEL_CLUSTER) {
        FTK_IE_UNLESS_TEXT(link.src_port() == m_symbol_table->lookup(DB_OPORT_CLKCDR),
                           "link.src_port() == m_symbol_table->lookup(DB_OPORT_CLKCDR)");
        FTK_IE_UNLESS_TEXT(link.dst_port() == m_symbol_table->lookup(FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0]),
                           "link.dst_port() == m_symbol_table->lookup(FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0])");
        if (code == FPP_LINK::CODE_NO_PATH || code == FPP_LINK::CODE_OUTSIDE_REGION) {
            MSG_E* message = MSG_FTK_MODULE_HSSI::E::X1_CLOCK_NO_ROUTE(user_cell_description(src).c_str(),
                                                                     user_cell_description(dst).c_str());
            FPP_CELL* cdr_pll_cell = get_single_descendant_cell(src, cdr_pll_type);
            FTK_IE_UNLESS(cdr_pll_cell != NULL);
            if (cdr_pll_cell->location() != nullptr)
                message->add_sub_message(MSG_FTK_MODULE_HSSI::I::CELL_LOCATION(
                    user_cell_description(cdr_pll_cell).c_str(), cdr_pll_cell->location()->cname()));
            add_io_cell_pad_location_for_cluster_to_msg(message, dst);
            return message;
        }
        if (code == FPP_LINK::CODE_CONGESTED || code == 6)
            ec_unexpected_link_code(s_overrides, "Unexpected routing failure from TX-PLL");
        return nullptr;
    }

    if (src_type == HSSI_REFCLK_CLUSTER && dst_is_cdr_pll) {
        FTK_IE_UNLESS_TEXT(link.src_port() == m_symbol_table->lookup(DB_OPORT_REFCLKOUT),
                           "link.src_port() == m_symbol_table->lookup(DB_OPORT_REFCLKOUT)");
        FTK_IE_UNLESS_TEXT(
            link.dst_port() == m_symbol_table->lookup(FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[0]),
            "link.dst_port() == m_symbol_table->lookup(FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[0])");
        if (code == FPP_LINK::CODE_CONGESTED || code == FPP_LINK::CODE_NO_PATH ||
            code == FPP_LINK::CODE_OUTSIDE_REGION) {
            MSG_E* message = MSG_FTK_MODULE_HSSI::E::REF_IQCLK_NO_ROUTE(user_cell_description(src).c_str(),
                                                                      user_cell_description(dst).c_str());
            add_io_cell_pad_location_for_cluster_to_msg(message, src);
            FPP_CELL* cdr_pll_cell = get_single_descendant_cell(dst, cdr_pll_type);
            FTK_IE_UNLESS(cdr_pll_cell != NULL);
            if (cdr_pll_cell->location() != nullptr)
                message->add_sub_message(MSG_FTK_MODULE_HSSI::I::CELL_LOCATION(
                    user_cell_description(cdr_pll_cell).c_str(), cdr_pll_cell->location()->cname()));
            return message;
        }
        if (code == FPP_LINK::CODE_INVALID_PORT) {
            // Not the network's fault: the placer goes on to the cell's next reason.
            if (handled != nullptr) *handled = true;
            return nullptr;
        }
        if (code == 6) ec_unexpected_link_code(s_overrides, "Unexpected routing failure from REF_IQCLK");
        return nullptr;
    }

    if ((src_type == HSSI_TX_CHANNEL_CLUSTER && link.src_port() == OPORT_TX_DUPLEX_OUT) ||
        (src_type == HSSI_RX_CHANNEL_CLUSTER && link.src_port() == OPORT_RX_DUPLEX_OUT)) {
        FTK_IE_UNLESS_TEXT(dst_is_channel,
                           "dst->type() == HSSI_TX_CHANNEL_CLUSTER || dst->type() == HSSI_RX_CHANNEL_CLUSTER");
        FTK_IE_UNLESS_TEXT(link.dst_port() == IPORT_TX_DUPLEX_IN || link.dst_port() == IPORT_RX_DUPLEX_IN,
                           "link.dst_port() == IPORT_TX_DUPLEX_IN || link.dst_port() == IPORT_RX_DUPLEX_IN");
        if (code == FPP_LINK::CODE_NO_PATH || code == FPP_LINK::CODE_OUTSIDE_REGION) {
            MSG_E* message = MSG_FTK_MODULE_HSSI::E::DUPLEX_NO_ROUTE(user_cell_description(src).c_str(),
                                                                   user_cell_description(dst).c_str());
            add_io_cell_pad_location_for_cluster_to_msg(message, src);
            add_io_cell_pad_location_for_cluster_to_msg(message, dst);
            return message;
        }
        if (code == FPP_LINK::CODE_CONGESTED || code == 6)
            ec_unexpected_link_code(s_overrides, "Unexpected routing failure for duplex channels");
        return nullptr;
    }

    const bool bonding_code = code == FPP_LINK::CODE_CONGESTED || code == FPP_LINK::CODE_NO_PATH ||
                              code == FPP_LINK::CODE_OUTSIDE_REGION || code == 6;
    if (link.src_port() == m_symbol_table->lookup(s_ec_bonded_clock_output)) {
        FTK_IE_UNLESS_TEXT(link.dst_port() == m_symbol_table->lookup(FTK_HSSI_BONDED_CLK_IPORTS[0][0]),
                           "link.dst_port() == m_symbol_table->lookup(FTK_HSSI_BONDED_CLK_IPORTS[0][0])");
        if (!bonding_code) return nullptr;
        return MSG_FTK_MODULE_HSSI::E::BONDING_CLK_NO_ROUTE(user_cell_description(dst).c_str());
    }

    if (link.src_port() == OPORT_CP_BONDING) {
        FTK_IE_UNLESS_TEXT(src_is_channel,
                           "src->type() == HSSI_TX_CHANNEL_CLUSTER || src->type() == HSSI_RX_CHANNEL_CLUSTER");
        FTK_IE_UNLESS_TEXT(dst_is_channel,
                           "dst->type() == HSSI_TX_CHANNEL_CLUSTER || dst->type() == HSSI_RX_CHANNEL_CLUSTER");
        FTK_IE_UNLESS_TEXT(link.dst_port() == IPORT_CP_BONDING, "link.dst_port() == IPORT_CP_BONDING");
        if (!bonding_code) return nullptr;
        if (src == dst) {
            MSG_E* message = MSG_FTK_MODULE_HSSI::E::CP_BONDING_NO_ROUTE_ONE_ARG(user_cell_description(src).c_str());
            add_io_cell_pad_location_for_cluster_to_msg(message, src);
            return message;
        }
        MSG_E* message = MSG_FTK_MODULE_HSSI::E::CP_BONDING_NO_ROUTE_TWO_ARGS(user_cell_description(src).c_str(),
                                                                            user_cell_description(dst).c_str());
        add_io_cell_pad_location_for_cluster_to_msg(message, src);
        add_io_cell_pad_location_for_cluster_to_msg(message, dst);
        return message;
    }
    return nullptr;
}

MSG_POST* FTK_MODULE_HSSI::user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code,
                                                  bool* handled) {
    (void)handled;
    const FPP_SYMBOL name = requirement.name();
    MSG_POST* message = nullptr;
    bool partition_rule = false;
    if (name == HSSI_MERGE_GROUP) {
        message = FTK_MERGE_ATOM_GROUPS::create_error_msg(this, cell, requirement, code);
        partition_rule = true;
    } else if (name == HSSI_SNMM_INTERFACE_GROUP) {
        if (cell == nullptr) {
            FTK_IE("cell != NULL");
            return nullptr;
        }
        std::string type_text;
        user_type_description(cell->type(), type_text);
        message = MSG_FTK_MODULE_HSSI::E::FTK_CANNOT_MERGE_SNMM_ATOMS(type_text.c_str());
        partition_rule = true;
    } else if (name == CVP_HIP) {
        FTK_IE_UNLESS_TEXT(cell != nullptr && cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP),
                           "cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP)");
        if (code != FPP_REQUIREMENT::CODE_NOT_OFFERED) {
            FTK_IE("Unexpected resource failure for CVP_HIP");
            return nullptr;
        }
        message = MSG_FTK_MODULE_HSSI::E::CVP_HIP_NOT_AVAILABLE(user_cell_description(cell).c_str());
    } else {
        for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i) {
            if (FTK_HSSI_POWER_SUPPLY_SYMBOL[i] != name) continue;
            const DEV_POWER_SUPPLY_ENUM power_supply = FTK_HSSI_POWER_SUPPLY[i];
            FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
            const std::string supply_text =
                CUT_TORVIK_HSSI_PMA_UTIL::get_util()->get_user_string_for_power_supply(power_supply);
            message = MSG_FTK_MODULE_HSSI::E::POWER_REQUIREMENT_NOT_MET(
                user_cell_description(cell).c_str(), supply_text.c_str(), requirement.value().cname());
            break;
        }
    }
    if (partition_rule && message != nullptr && atoms_span_partitions()) {
        MSG_POST* partitions = MSG_FTK_MODULE_HSSI::E::FTK_YIC_CANNOT_MERGE_ACROSS_PARTITIONS();
        if (partitions != nullptr) message->add_sub_message(partitions);
    }
    return message;
}

bool FTK_MODULE_HSSI::user_type_description(FPP_SYMBOL type, std::string& text) {
    for (const FTK_HSSI_TYPE_TEXT& entry : s_ec_type_texts) {
        if (this->*entry.type != type) continue;
        text = entry.text;
        return true;
    }
    if (type == m_symbol_table->lookup(s_ec_snmm_interface)) {
        text = s_ec_snmm_text;
        return true;
    }
    const DEV_ELEMENT_ENUM element = m_symbol_table->convert_to_element(type);
    if (element == 0 || !is_hssi_type(type)) return false;
    return ftk_hssi_get_user_name(&text, element);
}

std::string FTK_MODULE_HSSI::user_cell_description(const FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    const FPP_SYMBOL type = cell->type();
    const bool channel = type == HSSI_TX_CHANNEL_CLUSTER || type == HSSI_RX_CHANNEL_CLUSTER ||
                         type == HSSI_TX_ATT_CHANNEL_CLUSTER || type == HSSI_RX_ATT_CHANNEL_CLUSTER;
    const bool cdr_pll = type == CDR_PLL_MUX_CLUSTER || type == CDR_PLL_CHANNEL_CLUSTER;
    const bool six_pack = type == HSSI_SIX_PACK_CLUSTER;
    const bool pcie_hip = type == HSSI_PCIE_HIP_X1_CLUSTER || type == HSSI_PCIE_HIP_X2_CLUSTER ||
                          type == HSSI_PCIE_HIP_X4_CLUSTER || type == HSSI_PCIE_HIP_X8_CLUSTER;
    if (!channel && !cdr_pll && !six_pack && !pcie_hip) return FTK_MODULE::user_cell_description(cell);

    std::string type_name;
    FTK_IE_UNLESS_TEXT(user_type_description(type, type_name), "user_type_description(type, type_name)");
    // The navigation helpers take non-const cells; nothing here changes one.
    FPP_CELL* mutable_cell = const_cast<FPP_CELL*>(cell);
    if (channel) {
        const FPP_CELL* pad = get_positive_io_pad_cell(mutable_cell);
        if (pad == nullptr) return FTK_MODULE::user_cell_description(cell);
        return type_name + " for I/O " + pad->name();
    }
    if (cdr_pll) {
        const CELLS cdr_pll_cells = cell->descendants(m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL));
        FTK_IE_UNLESS(cdr_pll_cells.size() == 1);
        CELLS cgb_cells;
        find_dst_cells(mutable_cell, m_symbol_table->lookup(DB_OPORT_CLKCDR),
                       m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB),
                       m_symbol_table->lookup(FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0]), cgb_cells);
        return type_name + (cgb_cells.empty() ? " (CDR) " : " (CMU) ") + cdr_pll_cells.front()->name();
    }
    if (six_pack) {
        const CELLS tx_channel_cells = cell->descendants(HSSI_TX_CHANNEL_CLUSTER);
        FTK_IE_UNLESS(tx_channel_cells.size() > 0);
        const CELLS slave_cgb_cells = tx_channel_cells.front()->descendants(
            m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB));
        const FPP_CELL* slave_cgb_cell = slave_cgb_cells.size() == 1 ? slave_cgb_cells.front() : nullptr;
        FTK_IE_UNLESS(slave_cgb_cell != NULL);
        const FPP_CELL* master_cgb_cell = find_master_cgb(slave_cgb_cell);
        FTK_IE_UNLESS(master_cgb_cell != NULL);
        return type_name + " with Central Clock Divider " + master_cgb_cell->name();
    }
    const CELLS pcie_hip_cells = cell->descendants(m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP));
    FTK_IE_UNLESS(pcie_hip_cells.size() == 1);
    return type_name + " " + pcie_hip_cells.front()->name();
}
