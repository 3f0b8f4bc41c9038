/*
 * work zeroes the count, records the run and builds the records only if recording succeeded; the
 * build returns false if any add failed, or if there is no netlist or config database.
 */
#include "host/fsac/fsac_pre_fit_netlist_adjust_op.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/fitcc/fitcc_env.h"
#include "host/u2b/u2b_config_tk_lab.h"

namespace {

// Flip-flops in other modes are not LAB registers here.
bool is_lab_register(const CDB_ATOM_NODE* atom) { return atom->is_ff() && atom->get_mode() == DEV_PHYS_IMPL_LAB; }

}  // namespace

bool FSAC_PRE_FIT_NETLIST_ADJUST_OP::work() {
    m_num_created_configs = 0;
    if (!record()) return false;
    return create_logic_block_configs();
}

bool FSAC_PRE_FIT_NETLIST_ADJUST_OP::create_logic_block_configs() {
    FITCC_ENV* env = get_env() ? get_env() : FITCC_ENV::get_env();
    const CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    U2B_CONFIG_DB* config_db = env ? env->get_u2b_config_db() : nullptr;
    if (!netlist || !config_db) return false;

    bool ok = true;
    // A rejected add clears ok but the passes go on, so later cells still get records and the
    // count covers only successful adds.
    auto add_record = [&](const U2B_ATOM_LIST& atoms) {
        if (config_db->add_config(atoms, new U2B_CONFIG_TK_LAB))
            ++m_num_created_configs;
        else
            ok = false;
    };

    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* cell = *it;
        // Cells that already have a record are skipped, so rerunning work adds nothing for them.
        if (!cell->is_lcell_comb() || config_db->lookup_config(cell)) continue;
        U2B_ATOM_LIST atoms = {cell};
        const CDB_ATOM_OTERM* combout = cell->get_output_term_by_type(DB_OPORT_COMBOUT);
        for (const CDB_ATOM_ITERM* fanout = combout ? combout->get_first_fanout() : nullptr; fanout;
             fanout = fanout->get_next_fanout()) {
            CDB_ATOM_NODE* load = fanout->get_my_node();
            // Only loads on a data input count; a register that already has a record stays out of
            // this group.
            if (fanout->get_port_type() != DB_IPORT_DATAIN || !is_lab_register(load) ||
                config_db->lookup_config(load))
                continue;
            // A register driven twice by the cell is listed once.
            bool listed = false;
            // Example: a cell driving register R through two DATAIN fanouts gives the list {cell,
            // R}.
            for (const CDB_ATOM_NODE* atom : atoms) listed = listed || atom == load;
            if (!listed) atoms.push_back(load);
        }
        add_record(atoms);
    }
    // Runs after the grouping pass, over LAB registers still without a record.
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        if (is_lab_register(atom) && !config_db->lookup_config(atom)) add_record(U2B_ATOM_LIST{atom});
    }
    return ok;
}
