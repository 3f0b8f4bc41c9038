// The Torvik transceiver module's answers to the placer when a cell cannot be placed,
// and the texts that name transceiver cells to the user.
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/hssi/ftk_hssi_errorcall_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_torvik_hssi_pma_util.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_order.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/msg/msg.h"

namespace {

// Element of the SNMM interface cell. Its symbol is looked up for the partition error and for the
// user text.
constexpr DEV_ELEMENT_ENUM s_ec_snmm_interface = static_cast<DEV_ELEMENT_ENUM>(1058);

// Pairs a module cluster-symbol member, read through this->*, with the text shown to the user.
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

// Text for the SNMM interface, which has no entry in the table above.
const char s_ec_snmm_text[] = "HSSI SNMM Interface";

// Whether a route of `link`'s signal from `source` could reach the link's port on a
// location of the destination's type (its location once placed), over nodes not marked
// with the link's symbols; closed nodes count only with `through_closed`.
bool ftk_hssi_route_reaches(FPP_RR_NODE* source, const FPP_LINK& link, bool through_closed) {
    const FPP_CELL* dst = link.dst();
    // A node whose cost is INT_MAX counts as closed and is refused unless through_closed is set. A
    // node marked with any of the link's symbols is always refused.
    const auto passable = [&](const FPP_RR_NODE* node) {
        if (node->cost() == INT_MAX && !through_closed) return false;
        for (const FPP_SYMBOL symbol : link.symbols())
            if (node->is_marked(symbol)) return false;
        return true;
    };
    // Breadth-first search. reached serves as the queue, indexed by next as it grows, and seen
    // stops any node id from being visited twice. The source itself is never tested as a target.
    std::set<int> seen{source->id()};
    std::vector<const FPP_RR_NODE*> reached{source};
    for (size_t next = 0; next < reached.size(); ++next)
        for (const FPP_RR_NODE* node : reached[next]->fanout()) {
            if (!seen.insert(node->id()).second || !passable(node)) continue;
            const FPP_LOCATION* at = node->location();
            // A hit needs the link's destination port on a location of the destination cell's
            // type. If the destination is placed, it must be that very location. Passable nodes
            // that are not hits are queued, including those with no location.
            if (at != nullptr && node->port() == link.dst_port() && at->type() == dst->type() &&
                (dst->location() == nullptr || dst->location() == at))
                return true;
            reached.push_back(node);
        }
    return false;
}

}  // namespace

// Counts partitions that are not empty and returns true only for more than one; for example, three
// partitions with two in use give true. A null environment, a null manager or no partitions give
// false.
bool ftk_hssi_atoms_span_partitions(FITCC_ENV* env) {
    if (env == nullptr) return false;
    const FITCC_BOUNDARY_PORT_MANAGER* manager = env->get_boundary_port_manager();
    if (manager == nullptr) return false;
    const int num_partitions = manager->get_num_partitions();
    if (num_partitions <= 0) return false;
    int used = 0;
    for (int partition = 0; partition < num_partitions; ++partition) used += !manager->is_partition_empty(partition);
    return used > 1;
}

// Only an SNMM interface cell in a design that spans several partitions gets the cross-partition
// error. Null means there is no message for this cell.
MSG_POST* ftk_hssi_user_error_port_signal(FITCC_ENV* env, const FPP_CELL* cell) {
    if (env == nullptr || cell == nullptr ||
        cell->type() != FTK_MODULE_HSSI_SYMBOL_TABLE::get_current()->lookup(s_ec_snmm_interface))
        return nullptr;
    if (!ftk_hssi_atoms_span_partitions(env)) return nullptr;
    return MSG_FTK_MODULE_HSSI::E::FTK_YIC_CANNOT_MERGE_ACROSS_PARTITIONS();
}

// Rebuilt on each call from fixed members: the first element of each port array, paired with the
// condition text the shared code reports when that check fails.
FTK_HSSI_ERRORCALL_TABLE FTK_MODULE_HSSI::errorcall_table() const {
    return FTK_HSSI_ERRORCALL_TABLE{
        m_env,
        FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0],
        "link.dst_port() == m_symbol_table->lookup(FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0])",
        FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[0],
        "link.dst_port() == m_symbol_table->lookup(FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[0])",
        static_cast<DB_INPUT_PORT_TYPE>(FTK_HSSI_BONDED_CLK_IPORTS[0][0]),
        "link.dst_port() == m_symbol_table->lookup(FTK_HSSI_BONDED_CLK_IPORTS[0][0])",
        DEV_ELEMENT_HSSI_GEN3_PCIE_HIP,
        "cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP)",
        FTK_HSSI_POWER_SUPPLY_SYMBOL};
}

const FPP_LINK* FTK_MODULE_HSSI::refclk_link_only_closed_routing_reaches(FPP_CELL* cell) const {
    // Answers only for a reference-clock cluster on the one device this check applies to; in every
    // other case it returns null.
    if (cell == nullptr || cell->type() != HSSI_REFCLK_CLUSTER || !is_g3es_2208c_device()) return nullptr;
    // Where the cell's own placement or its pins' location assignments hold it.
    std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>> places;
    // Walks the cell and all its descendants with a stack. For each, it takes the placed location,
    // or else the location of its region constraint, and keeps the reference-clock cluster
    // locations found at or above it.
    std::vector<const FPP_CELL*> pending{cell};
    while (!pending.empty()) {
        const FPP_CELL* held = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), held->children().begin(), held->children().end());
        FPP_LOCATION* at = held->location();
        if (at == nullptr && held->region_constraint() != nullptr) at = held->region_constraint()->location();
        if (at == nullptr) continue;
        if (at->type() == HSSI_REFCLK_CLUSTER) places.insert(at);
        for (FPP_LOCATION* above : at->ancestors(HSSI_REFCLK_CLUSTER)) places.insert(above);
    }
    // Zero or conflicting locations give no single place to route from.
    if (places.size() != 1) return nullptr;
    FPP_LOCATION* place = *places.begin();
    // Only this cell's outgoing links to CDR PLL clusters are checked.
    for (const FPP_LINK* link : cell->links()) {
        const FPP_CELL* dst = link->dst();
        if (link->src() != cell || dst == nullptr ||
            (dst->type() != CDR_PLL_MUX_CLUSTER && dst->type() != CDR_PLL_CHANNEL_CLUSTER))
            continue;
        FPP_RR_NODE* source = place->rr_node(link->src_port());
        if (source == nullptr) continue;
        // A link is chosen when it is reachable through closed nodes but not over open ones alone.
        // The first such link is returned.
        if (!ftk_hssi_route_reaches(source, *link, false) && ftk_hssi_route_reaches(source, *link, true)) return link;
    }
    return nullptr;
}

MSG_POST* FTK_MODULE_HSSI::user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code,
                                                  bool* handled) {
    // Reports the link as having no path. The user's pin is added to the message, since its
    // assignment fixes the place.
    if (const FPP_LINK* link = refclk_link_only_closed_routing_reaches(cell)) {
        MSG_POST* message = user_error_link(cell, *link, FPP_LINK::CODE_NO_PATH, handled);
        // The pin is what the user assigned.
        FPP_CELL* pad = get_positive_io_pad_cell(cell);
        CDB_ATOM_NODE* pin = pad != nullptr ? get_atom_from_fpp_cell(pad) : nullptr;
        if (message != nullptr && pin != nullptr) message->add_atom_location(pin->get_id(), pin->get_string_hpath());
        return message;
    }
    // All other cases go to the shared requirement reporting with this module's table.
    return ftk_hssi_user_error_requirement(*this, errorcall_table(), cell, requirement, code);
}

// Looks the type up in the table first, then checks for the SNMM interface, then asks for an
// element name for transceiver types. Element 0 or a non-transceiver type returns false.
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
    // Types other than channels, CDR PLLs, six-packs and PCIe HIPs take the base description.
    if (!channel && !cdr_pll && !six_pack && !pcie_hip) return FTK_MODULE::user_cell_description(cell);

    std::string type_name;
    FTK_IE_UNLESS_TEXT(user_type_description(type, type_name), "user_type_description(type, type_name)");
    // The navigation helpers take non-const cells; nothing here changes one.
    FPP_CELL* mutable_cell = const_cast<FPP_CELL*>(cell);
    // For example, "Transmitter channel for I/O " followed by the positive pad's name. A channel
    // with no pad falls back to the base text.
    if (channel) {
        const FPP_CELL* pad = get_positive_io_pad_cell(mutable_cell);
        if (pad == nullptr) return FTK_MODULE::user_cell_description(cell);
        return type_name + " for I/O " + pad->name();
    }
    if (cdr_pll) {
        const CELLS cdr_pll_cells = cell->descendants(m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL));
        FTK_IE_UNLESS(cdr_pll_cells.size() == 1);
        CELLS cgb_cells;
        // A CDR PLL cluster that drives any CGB's CLKCDR mux input is called CMU, otherwise CDR.
        // For example, "Channel PLL (CMU) " followed by the PLL name.
        find_dst_cells(mutable_cell, m_symbol_table->lookup(DB_OPORT_CLKCDR),
                       m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB),
                       m_symbol_table->lookup(FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0]), cgb_cells);
        return type_name + (cgb_cells.empty() ? " (CDR) " : " (CMU) ") + cdr_pll_cells.front()->name();
    }
    if (six_pack) {
        const CELLS tx_channel_cells = cell->descendants(HSSI_TX_CHANNEL_CLUSTER);
        FTK_IE_UNLESS(tx_channel_cells.size() > 0);
        // A six-pack is named after the master CGB, reached from the single CGB of its first
        // transmit channel.
        const CELLS slave_cgb_cells = tx_channel_cells.front()->descendants(
            m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB));
        const FPP_CELL* slave_cgb_cell = slave_cgb_cells.size() == 1 ? slave_cgb_cells.front() : nullptr;
        FTK_IE_UNLESS(slave_cgb_cell != NULL);
        const FPP_CELL* master_cgb_cell = find_master_cgb(slave_cgb_cell);
        FTK_IE_UNLESS(master_cgb_cell != NULL);
        return type_name + " with Central Clock Divider " + master_cgb_cell->name();
    }
    // The remaining case is a PCIe HIP cluster, which must hold exactly one HIP cell.
    const CELLS pcie_hip_cells = cell->descendants(m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP));
    FTK_IE_UNLESS(pcie_hip_cells.size() == 1);
    return type_name + " " + pcie_hip_cells.front()->name();
}
