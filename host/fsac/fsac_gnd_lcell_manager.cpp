/*
 * Finds or makes the ground cell: a combinational cell with a combinational output, no connected
 * input and a summed LUT mask of zero. find_gnd_lcell scans the netlist's node list and returns
 * the first match. find_or_create_gnd_lcell tries that search first, and only when it fails
 * creates a cell, names it with the first free ground name and inserts it into the design. Both
 * fall back to the current compile's environment when the operation has none.
 */
#include "host/fsac/fsac_gnd_lcell_manager.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/gen/gen.h"

namespace {

FITCC_ENV* env_or_current(FITCC_ENV* env) { return env ? env : FITCC_ENV::get_env(); }

// "~GND", or the first free "~GND~<n>".
HDB_INSTANCE_NAME* unused_gnd_name(CDB_ATOM_NETLIST* netlist) {
    HDB_INSTANCE_NAME_TABLE* names = netlist->get_name_table();
    std::string candidate = "~GND";
    // With "~GND" and "~GND~1" taken, the loop tries "~GND~1", then "~GND~2", and stops at the
    // first name the table lacks.
    for (int n = 1; names->find(candidate.c_str()); ++n) candidate = stl_sprintf("~GND~%d", n);
    return names->get_or_create(candidate.c_str());
}

}  // namespace

bool FSAC_GND_LCELL_MANAGER::is_gnd_lcell(const CDB_ATOM_NODE* atom) {
    // A cell without a combinational output has nothing that inputs could be tied to.
    if (!atom || !atom->is_lcell_comb() || !atom->get_output_term_by_type(DB_OPORT_COMBOUT)) return false;
    for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        // A connected input makes the output depend on a signal, so the cell is not ground.
        if (iterm->is_marked_connected()) return false;
    }
    CDB_LUTMASK mask;
    // A mask the interface cannot supply counts as not ground.
    return cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_SUM, &mask) && mask.get_value() == 0;
}

CDB_ATOM_NODE* FSAC_GND_LCELL_MANAGER::find_gnd_lcell() const {
    const FITCC_ENV* env = env_or_current(get_env());
    const CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    if (!netlist) return nullptr;
    // The match returned is the first one in node-list order.
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        if (is_gnd_lcell(*it)) return *it;
    }
    return nullptr;
}

bool FSAC_GND_LCELL_MANAGER::post_fit_processing() { return record_step("post_fit_processing"); }

CDB_ATOM_NODE* FSAC_GND_LCELL_MANAGER::find_or_create_gnd_lcell() {
    // A failing record stops the call before the netlist is searched or changed.
    if (!record_step("find_or_create_gnd_lcell")) return nullptr;
    FITCC_ENV* env = env_or_current(get_env());
    FITCC_DESIGN* design = env ? env->get_design() : nullptr;
    if (!design || !design->get_atom_netlist()) return nullptr;
    if (CDB_ATOM_NODE* existing = find_gnd_lcell()) return existing;

    // The host's own allocation: the cell belongs to the design and outlives the
    // family back end, so it must not come from the back end's factory.
    CDB_ATOM_NODE* atom =
        CDB_ATOM_NODE::create_node(env->get_internal_family_code(), CDB_ATOM_BASIC_LCELL_COMB, false, true);
    if (!atom) return nullptr;
    atom->create_output_term(DB_OPORT_COMBOUT);
    atom->set_name(unused_gnd_name(design->get_atom_netlist()));
    design->insert_atom(atom, true);
    return atom;
}
