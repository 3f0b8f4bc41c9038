/*
 * Counts how many of a logic cell's seven data inputs, dataa through datag, are connected, so the
 * result lies between 0 and 7.
 */
#include "host/cut/cut_rpt_utility.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_internal_error.h"

namespace {

constexpr DB_INPUT_PORT_TYPE s_data_ports[] = {
    DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD, DB_IPORT_DATAE, DB_IPORT_DATAF, DB_IPORT_DATAG,
};

}  // namespace

int CUT_RPT_UTILITY::count_num_data_inputs(const CDB_ATOM_NODE* atom) {
    CUT_IE_UNLESS(atom != nullptr);
    int count = 0;
    for (DB_INPUT_PORT_TYPE port : s_data_ports) {
        if (cdb_is_connected(atom->get_input_term_by_type(port))) ++count;
    }
    return count;
}
