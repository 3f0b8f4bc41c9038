// The placer's failure callbacks both transceiver modules share: a failed link, an unmet
// requirement or a port signal in the module's own words. Each family passes its ports,
// hard-IP kind and supply symbols; the module gives the cell texts.
#pragma once

#include <span>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_torvik_hssi_pma_util.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/msg/msg.h"

class FITCC_ENV;

// A port is named in its check by the table entry it comes from.
struct FTK_HSSI_ERRORCALL_TABLE {
    // Read only by ftk_hssi_user_error_requirement, for the partition check.
    FITCC_ENV* env;
    // The TX channel input that a CDR PLL cluster must drive from DB_OPORT_CLKCDR.
    DB_INPUT_PORT_TYPE cgb_clkcdr_in;
    // Each *_condition text is what the matching port check shows when the link's port differs
    // from the table entry.
    const char* cgb_clkcdr_condition;
    DB_INPUT_PORT_TYPE mux_refclk_in;
    const char* mux_refclk_condition;
    DB_INPUT_PORT_TYPE bonded_clk_in;
    const char* bonded_clk_condition;
    // The element kind whose cell type a CVP_HIP failure must have.
    DEV_ELEMENT_ENUM hard_ip;
    const char* hard_ip_condition;
    // Entry i names supply i of FTK_HSSI_POWER_SUPPLY.
    std::span<const FPP_SYMBOL> supply_symbols;
};

// Whether more than one of the compile's partitions holds atoms.
bool ftk_hssi_atoms_span_partitions(FITCC_ENV* env);
// Only an SNMM interface across partitions has a text of its own.
MSG_POST* ftk_hssi_user_error_port_signal(FITCC_ENV* env, const FPP_CELL* cell);

// An unexpected code on a link the device always routes: silent with the override on.
inline void ftk_hssi_unexpected_link_code(bool overrides, const char* condition) {
    if (!overrides) FTK_IE(condition);
}

// Turns a failed link into a user message by trying five cases in a fixed order: CDR PLL cluster
// to TX channel, reference clock to CDR PLL cluster, duplex output, one fixed source port that
// must feed the bonded clock input, and CP bonding. The first case that matches returns, so a link
// fitting an earlier case never reaches a later one. No-route codes give a message; other codes,
// and links matching no case, return nullptr. *handled is set only for an invalid port in the
// reference-clock case.
template <class MODULE>
MSG_POST* ftk_hssi_user_error_link(MODULE& m, const FTK_HSSI_ERRORCALL_TABLE& t, FPP_CELL* cell, FPP_LINK link,
                                   int code, bool* handled) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_overrides = cfg_is_on("fpp_verify_error_overrides", false);
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    // A link end left null is the failing cell itself.
    FPP_CELL* src = link.src() != nullptr ? link.src() : cell;
    FPP_CELL* dst = link.dst() != nullptr ? link.dst() : cell;
    if (src == nullptr || dst == nullptr) {
        FTK_IE("src && dst");
        return nullptr;
    }
    const FPP_SYMBOL src_type = src->type();
    const FPP_SYMBOL dst_type = dst->type();
    const bool src_is_cdr_pll = src_type == m.CDR_PLL_MUX_CLUSTER || src_type == m.CDR_PLL_CHANNEL_CLUSTER;
    const bool dst_is_cdr_pll = dst_type == m.CDR_PLL_MUX_CLUSTER || dst_type == m.CDR_PLL_CHANNEL_CLUSTER;
    const bool src_is_channel = src_type == m.HSSI_TX_CHANNEL_CLUSTER || src_type == m.HSSI_RX_CHANNEL_CLUSTER;
    const bool dst_is_channel = dst_type == m.HSSI_TX_CHANNEL_CLUSTER || dst_type == m.HSSI_RX_CHANNEL_CLUSTER;
    // Used to pick the one CDR PLL cell inside a PLL cluster, whose placed location goes into the
    // message.
    const FPP_SYMBOL cdr_pll_type = table->lookup(DEV_ELEMENT_CDR_PLL);

    // Both CDR PLL cluster types count as a source here.
    if (src_is_cdr_pll && dst_type == m.HSSI_TX_CHANNEL_CLUSTER) {
        FTK_IE_UNLESS_TEXT(link.src_port() == table->lookup(DB_OPORT_CLKCDR),
                           "link.src_port() == m_symbol_table->lookup(DB_OPORT_CLKCDR)");
        FTK_IE_UNLESS_TEXT(link.dst_port() == table->lookup(t.cgb_clkcdr_in), t.cgb_clkcdr_condition);
        if (code == FPP_LINK::CODE_NO_PATH || code == FPP_LINK::CODE_OUTSIDE_REGION) {
            MSG_E* message = MSG_FTK_MODULE_HSSI::E::X1_CLOCK_NO_ROUTE(m.user_cell_description(src).c_str(),
                                                                     m.user_cell_description(dst).c_str());
            FPP_CELL* cdr_pll_cell = m.get_single_descendant_cell(src, cdr_pll_type);
            FTK_IE_UNLESS(cdr_pll_cell != NULL);
            // The location sub-message is added only once the CDR PLL cell is placed.
            if (cdr_pll_cell->location() != nullptr)
                message->add_sub_message(MSG_FTK_MODULE_HSSI::I::CELL_LOCATION(
                    m.user_cell_description(cdr_pll_cell).c_str(), cdr_pll_cell->location()->cname()));
            m.add_io_cell_pad_location_for_cluster_to_msg(message, dst);
            return message;
        }
        // Here congestion is an internal error rather than a user message; any other code returns
        // nullptr quietly.
        if (code == FPP_LINK::CODE_CONGESTED || code == 6)
            ftk_hssi_unexpected_link_code(s_overrides, "Unexpected routing failure from TX-PLL");
        return nullptr;
    }

    if (src_type == m.HSSI_REFCLK_CLUSTER && dst_is_cdr_pll) {
        FTK_IE_UNLESS_TEXT(link.src_port() == table->lookup(DB_OPORT_REFCLKOUT),
                           "link.src_port() == m_symbol_table->lookup(DB_OPORT_REFCLKOUT)");
        FTK_IE_UNLESS_TEXT(link.dst_port() == table->lookup(t.mux_refclk_in), t.mux_refclk_condition);
        // Unlike the TX-PLL case, congestion here is reported to the user.
        if (code == FPP_LINK::CODE_CONGESTED || code == FPP_LINK::CODE_NO_PATH ||
            code == FPP_LINK::CODE_OUTSIDE_REGION) {
            MSG_E* message = MSG_FTK_MODULE_HSSI::E::REF_IQCLK_NO_ROUTE(m.user_cell_description(src).c_str(),
                                                                      m.user_cell_description(dst).c_str());
            m.add_io_cell_pad_location_for_cluster_to_msg(message, src);
            FPP_CELL* cdr_pll_cell = m.get_single_descendant_cell(dst, cdr_pll_type);
            FTK_IE_UNLESS(cdr_pll_cell != NULL);
            if (cdr_pll_cell->location() != nullptr)
                message->add_sub_message(MSG_FTK_MODULE_HSSI::I::CELL_LOCATION(
                    m.user_cell_description(cdr_pll_cell).c_str(), cdr_pll_cell->location()->cname()));
            return message;
        }
        if (code == FPP_LINK::CODE_INVALID_PORT) {
            // Not the network's fault: the placer goes on to the cell's next reason.
            if (handled != nullptr) *handled = true;
            return nullptr;
        }
        // Any remaining code returns nullptr without a check.
        if (code == 6) ftk_hssi_unexpected_link_code(s_overrides, "Unexpected routing failure from REF_IQCLK");
        return nullptr;
    }

    // Chosen by the source's type and duplex port whatever the destination is; the checks below
    // then require a channel at the other end.
    if ((src_type == m.HSSI_TX_CHANNEL_CLUSTER && link.src_port() == m.OPORT_TX_DUPLEX_OUT) ||
        (src_type == m.HSSI_RX_CHANNEL_CLUSTER && link.src_port() == m.OPORT_RX_DUPLEX_OUT)) {
        FTK_IE_UNLESS_TEXT(dst_is_channel,
                           "dst->type() == HSSI_TX_CHANNEL_CLUSTER || dst->type() == HSSI_RX_CHANNEL_CLUSTER");
        FTK_IE_UNLESS_TEXT(link.dst_port() == m.IPORT_TX_DUPLEX_IN || link.dst_port() == m.IPORT_RX_DUPLEX_IN,
                           "link.dst_port() == IPORT_TX_DUPLEX_IN || link.dst_port() == IPORT_RX_DUPLEX_IN");
        if (code == FPP_LINK::CODE_NO_PATH || code == FPP_LINK::CODE_OUTSIDE_REGION) {
            MSG_E* message = MSG_FTK_MODULE_HSSI::E::DUPLEX_NO_ROUTE(m.user_cell_description(src).c_str(),
                                                                   m.user_cell_description(dst).c_str());
            m.add_io_cell_pad_location_for_cluster_to_msg(message, src);
            m.add_io_cell_pad_location_for_cluster_to_msg(message, dst);
            return message;
        }
        if (code == FPP_LINK::CODE_CONGESTED || code == 6)
            ftk_hssi_unexpected_link_code(s_overrides, "Unexpected routing failure for duplex channels");
        return nullptr;
    }

    // Shared by both bonding cases: congestion, no path, outside region and code 6 give a message,
    // and any other code returns nullptr with no check.
    const bool bonding_code = code == FPP_LINK::CODE_CONGESTED || code == FPP_LINK::CODE_NO_PATH ||
                              code == FPP_LINK::CODE_OUTSIDE_REGION || code == 6;
    // Matched on the source port alone, before any type test; the message names only the
    // destination.
    if (link.src_port() == table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(5800))) {
        FTK_IE_UNLESS_TEXT(link.dst_port() == table->lookup(t.bonded_clk_in), t.bonded_clk_condition);
        if (!bonding_code) return nullptr;
        return MSG_FTK_MODULE_HSSI::E::BONDING_CLK_NO_ROUTE(m.user_cell_description(dst).c_str());
    }

    if (link.src_port() == m.OPORT_CP_BONDING) {
        FTK_IE_UNLESS_TEXT(src_is_channel,
                           "src->type() == HSSI_TX_CHANNEL_CLUSTER || src->type() == HSSI_RX_CHANNEL_CLUSTER");
        FTK_IE_UNLESS_TEXT(dst_is_channel,
                           "dst->type() == HSSI_TX_CHANNEL_CLUSTER || dst->type() == HSSI_RX_CHANNEL_CLUSTER");
        FTK_IE_UNLESS_TEXT(link.dst_port() == m.IPORT_CP_BONDING, "link.dst_port() == IPORT_CP_BONDING");
        if (!bonding_code) return nullptr;
        // A channel bonded to itself gets the one-argument text and a single pad location.
        if (src == dst) {
            MSG_E* message =
                MSG_FTK_MODULE_HSSI::E::CP_BONDING_NO_ROUTE_ONE_ARG(m.user_cell_description(src).c_str());
            m.add_io_cell_pad_location_for_cluster_to_msg(message, src);
            return message;
        }
        MSG_E* message = MSG_FTK_MODULE_HSSI::E::CP_BONDING_NO_ROUTE_TWO_ARGS(m.user_cell_description(src).c_str(),
                                                                            m.user_cell_description(dst).c_str());
        m.add_io_cell_pad_location_for_cluster_to_msg(message, src);
        m.add_io_cell_pad_location_for_cluster_to_msg(message, dst);
        return message;
    }
    return nullptr;
}

// Turns an unmet requirement into a user message, chosen by the requirement's name. The merge
// group and SNMM group give merge messages, CVP_HIP gives the not-available message, and a supply
// symbol gives the power message. Merge and SNMM messages also get the partition sub-message when
// atoms span partitions. A name that matches none of these returns nullptr.
template <class MODULE>
MSG_POST* ftk_hssi_user_error_requirement(MODULE& m, const FTK_HSSI_ERRORCALL_TABLE& t, FPP_CELL* cell,
                                          FPP_REQUIREMENT requirement, int code) {
    const FPP_SYMBOL name = requirement.name();
    MSG_POST* message = nullptr;
    bool partition_rule = false;
    if (name == m.HSSI_MERGE_GROUP) {
        message = FTK_MERGE_ATOM_GROUPS::create_error_msg(&m, cell, requirement, code);
        partition_rule = true;
    } else if (name == m.HSSI_SNMM_INTERFACE_GROUP) {
        // The SNMM text needs the cell's type, so a null cell is an internal error with no
        // message.
        if (cell == nullptr) {
            FTK_IE("cell != NULL");
            return nullptr;
        }
        std::string type_text;
        m.user_type_description(cell->type(), type_text);
        message = MSG_FTK_MODULE_HSSI::E::FTK_CANNOT_MERGE_SNMM_ATOMS(type_text.c_str());
        partition_rule = true;
    } else if (name == m.CVP_HIP) {
        FTK_IE_UNLESS_TEXT(
            cell != nullptr && cell->type() == FTK_MODULE_HSSI_SYMBOL_TABLE::get_current()->lookup(t.hard_ip),
            t.hard_ip_condition);
        // Only the not-offered code is expected; any other code is an internal error and returns
        // nullptr.
        if (code != FPP_REQUIREMENT::CODE_NOT_OFFERED) {
            FTK_IE("Unexpected resource failure for CVP_HIP");
            return nullptr;
        }
        message = MSG_FTK_MODULE_HSSI::E::CVP_HIP_NOT_AVAILABLE(m.user_cell_description(cell).c_str());
    } else {
        // The first index whose symbol equals the name picks the FTK_HSSI_POWER_SUPPLY entry at
        // the same index; a name equal to supply_symbols[2] uses supply 2. The span is read by
        // index up to FTK_HSSI_POWER_SUPPLY_COUNT, so it needs at least that many entries.
        for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i) {
            if (t.supply_symbols[i] != name) continue;
            const DEV_POWER_SUPPLY_ENUM power_supply = FTK_HSSI_POWER_SUPPLY[i];
            FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
            const std::string supply_text =
                CUT_TORVIK_HSSI_PMA_UTIL::get_util()->get_user_string_for_power_supply(power_supply);
            message = MSG_FTK_MODULE_HSSI::E::POWER_REQUIREMENT_NOT_MET(
                m.user_cell_description(cell).c_str(), supply_text.c_str(), requirement.value().cname());
            break;
        }
    }
    // The partition check runs only after a merge or SNMM message was made, so other failures
    // never query partitions.
    if (partition_rule && message != nullptr && ftk_hssi_atoms_span_partitions(t.env)) {
        MSG_POST* partitions = MSG_FTK_MODULE_HSSI::E::FTK_YIC_CANNOT_MERGE_ACROSS_PARTITIONS();
        // A null sub-message is skipped and the main message is still returned.
        if (partitions != nullptr) message->add_sub_message(partitions);
    }
    return message;
}
