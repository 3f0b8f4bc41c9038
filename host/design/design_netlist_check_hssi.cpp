#include "host/design/design_netlist_check_hssi.h"

#include <string>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/gen/gen.h"

namespace {

// The serial data a channel PLL recovers a clock from.
constexpr DB_INPUT_PORT_TYPE DNCH_CDR_SERIAL_DATA_IN = static_cast<DB_INPUT_PORT_TYPE>(2891);

std::string dnch_atom_text(const DESIGN& design, const CDB_ATOM_NODE* atom) {
    return stl_sprintf("'%s' (atoms[%u]), a %s", atom->get_string_hpath(), atom->get_id(),
                       WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), design.get_family()));
}

const CDB_ATOM_NODE* dnch_source(const CDB_ATOM_ITERM* iterm) {
    const CDB_ATOM_OTERM* source = cdb_is_connected(iterm) ? iterm->get_source() : nullptr;
    return source != nullptr ? source->get_my_node() : nullptr;
}

// The receiver buffer whose data the channel PLL recovers; null for a PLL that serves as
// a transmit PLL only.
const CDB_ATOM_NODE* dnch_recovered_receiver(const CDB_ATOM_NODE* pll) {
    for (const CDB_ATOM_ITERM* iterm : pll->get_input_terms()) {
        if (iterm->get_port_type() != DNCH_CDR_SERIAL_DATA_IN) continue;
        const CDB_ATOM_NODE* source = dnch_source(iterm);
        if (source != nullptr && source->is_hssi_pma_rx_buf()) return source;
    }
    return nullptr;
}

}  // namespace

bool design_check_netlist_hssi(const DESIGN& design, DESIGN_NETLIST_FAULT* fault) {
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* cgb = *it;
        if (!cgb->is_hssi_pma_tx_cgb()) continue;
        const CDB_ATOM_ITERM* recovered_clock = nullptr;
        const CDB_ATOM_NODE* receiver = nullptr;
        const CDB_ATOM_ITERM* other_clock = nullptr;
        for (const CDB_ATOM_ITERM* iterm : cgb->get_input_terms()) {
            const CDB_ATOM_NODE* source = dnch_source(iterm);
            if (source == nullptr || (!source->is_hssi_channel_pll() && !source->is_hssi_lc_pll())) continue;
            const CDB_ATOM_NODE* served = source->is_hssi_channel_pll() ? dnch_recovered_receiver(source) : nullptr;
            if (served != nullptr && recovered_clock == nullptr) {
                recovered_clock = iterm;
                receiver = served;
            } else if (served == nullptr && other_clock == nullptr) {
                other_clock = iterm;
            }
        }
        if (recovered_clock == nullptr) continue;
        std::string message = stl_sprintf("input %d is driven by ", static_cast<int>(recovered_clock->get_port_type())) +
                              dnch_atom_text(design, dnch_source(recovered_clock)) + " that recovers the data of " +
                              dnch_atom_text(design, receiver);
        if (other_clock != nullptr)
            message += stl_sprintf(", besides input %d driven by ", static_cast<int>(other_clock->get_port_type())) +
                       dnch_atom_text(design, dnch_source(other_clock));
        message += ": a receiver's clock data recovery PLL cannot also clock a transmitter clock generation block";
        fault->atom_id = cgb->get_id();
        fault->field = "inputs";
        fault->message = message;
        return false;
    }
    return true;
}
