/*
 * Counts every connected input of every netlist atom that the atom utility says needs global
 * muxing, and copies the utility's tentative reservations. Each load starts from zero and an empty
 * list, so repeated loads do not add up. Without a utility, both stay empty. The result is noted
 * in the operation trace.
 */
#include "host/fitcc/fitcc_clock_region_checker.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen.h"

void FITCC_CLOCK_REGION_CHECKER::load() {
    m_num_global_muxed_inputs = 0;
    m_reservations.clear();
    const FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* util = FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::get_atom_util();
    if (util != nullptr) {
        const CDB_ATOM_NETLIST* netlist = m_env->get_design()->get_atom_netlist();
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            const CDB_ATOM_NODE* atom = *it;
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                // Unconnected inputs are never counted, whatever their port type.
                if (cdb_is_connected(iterm) && util->atom_input_requires_global_muxing(atom, iterm->get_port_type())) {
                    ++m_num_global_muxed_inputs;
                }
            }
        }
        m_reservations = util->get_tentative_reservations();
    }
    fitcc_trace_note("load clock region checker",
                     stl_sprintf("%d muxed, %zu reserved", m_num_global_muxed_inputs, m_reservations.size()));
}
