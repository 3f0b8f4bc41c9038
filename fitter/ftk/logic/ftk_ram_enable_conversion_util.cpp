/*
 * Builds combinational LUT cells that carry RAM enable logic beside a RAM atom. create_utility
 * must run once; it publishes one instance both as the FSAC static and to FMAIN_ENV. Each gate
 * request goes through create_gate, which asks create_lcell_comb for a cell and then writes a
 * six-input LUT mask into it. create_lcell_comb picks the cell constructor by device family from a
 * static table, names the cell after the RAM, inserts it into the design and records the creation.
 */
#include "fitter/ftk/logic/ftk_ram_enable_conversion_util.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_lcell_atoms.h"
#include "host/cdb/cdb_lutmask.h"
#include "host/cdb/cga_interface.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_env.h"

namespace {

// Pairs a device family with a function that allocates a fresh combinational cell of the type that
// family uses.
struct FTK_RAM_ENABLE_LCELL_FACTORY {
    DEV_FAMILY_ENUM m_family;
    CDB_ATOM_NODE* (*m_create)();
};

// Two families share one cell type; a family absent from this table makes cell creation raise an
// internal error.
const FTK_RAM_ENABLE_LCELL_FACTORY s_lcell_factories[] = {
    {DEV_FAMILY_DRALEN, []() -> CDB_ATOM_NODE* { return new CDB_ATOM_DRALEN_LCELL_COMB(false); }},
    {DEV_FAMILY_MIRTEL, []() -> CDB_ATOM_NODE* { return new CDB_ATOM_DRALEN_LCELL_COMB(false); }},
    {DEV_FAMILY_TORVIK, []() -> CDB_ATOM_NODE* { return new CDB_ATOM_TORVIK_LCELL_COMB(false); }},
};

const unsigned FTK_RAM_ENABLE_LUT_INPUTS = 6;
// Inputs 0 and 1 both low.
const uint64_t FTK_RAM_ENABLE_AND_MASK = 0x1111111111111111ull;
// Not both inputs 0 and 1 high.
const uint64_t FTK_RAM_ENABLE_OR_MASK = 0x7777777777777777ull;
// Input 2 low and not both inputs 0 and 1 high.
const uint64_t FTK_RAM_ENABLE_DUAL_MASK = 0x0707070707070707ull;

// Linear scan that returns the first matching entry, or null so callers can raise an internal
// error.
const FTK_RAM_ENABLE_LCELL_FACTORY* ftk_ram_enable_factory(DEV_FAMILY_ENUM family) {
    for (const FTK_RAM_ENABLE_LCELL_FACTORY& factory : s_lcell_factories) {
        if (factory.m_family == family) return &factory;
    }
    return nullptr;
}

}  // namespace

// A second call trips the internal error, because the static pointer is already set by the first.
void FTK_RAM_ENABLE_CONVERSION_UTIL::create_utility() {
    FTK_IE_UNLESS_TEXT(FSAC_RAM_ENABLE_CONVERSION_UTIL::s_utility == nullptr, "s_utility == NULL");
    FTK_RAM_ENABLE_CONVERSION_UTIL* utility = new FTK_RAM_ENABLE_CONVERSION_UTIL();
    FSAC_RAM_ENABLE_CONVERSION_UTIL::s_utility = utility;
    FMAIN_ENV::set_ram_enable_conversion_util(utility);
}

CDB_ATOM_NODE* FTK_RAM_ENABLE_CONVERSION_UTIL::create_lcell_comb(CDB_ATOM_NODE* ram, const char* suffix) {
    HDB_INSTANCE_NAME* name = m_design->create_unique_synthesized_name(ram->get_name(), suffix, true);

    // This family lookup runs only after the unique name above has been made.
    const FTK_RAM_ENABLE_LCELL_FACTORY* factory = ftk_ram_enable_factory(m_env->get_internal_family_code());
    if (factory == nullptr) {
        FTK_IE("Unsupported family");
        return nullptr;
    }
    CDB_ATOM_NODE* atom = factory->m_create();
    // The name lies under the RAM's path, which keeps the cell in the RAM's partition.
    atom->set_name(name);
    atom->initialize();
    atom->create_output_term(DB_OPORT_COMBOUT);

    // With a boundary port manager, the RAM must belong to a partition other than BPM_OPEN, and
    // after insertion the new cell must report that same partition.
    if (FITCC_BOUNDARY_PORT_MANAGER* bpm = m_env->get_boundary_port_manager()) {
        const int pid = bpm->get_partition_id(ram);
        FTK_IE_UNLESS(pid != BPM_OPEN);
        m_design->insert_atom(atom, true);
        FTK_IE_UNLESS(bpm->get_partition_id(atom) == pid);
    } else {
        m_design->insert_atom(atom, true);
    }
    // The host's table keys its records by atom id, which the insertion gives.
    m_netlist_mod_table.record(atom->get_id(), FITCC_RDB_ATOM_CREATED);
    return atom;
}

CDB_ATOM_NODE* FTK_RAM_ENABLE_CONVERSION_UTIL::create_gate(CDB_ATOM_NODE* ram, const char* suffix, uint64_t mask,
                                                           bool family_checked) {
    FTK_IE_UNLESS_TEXT(ram != nullptr, "atom != NULL");
    if (family_checked && ftk_ram_enable_factory(m_env->get_internal_family_code()) == nullptr) {
        FTK_IE("Unsupported family");
        return nullptr;
    }
    CDB_ATOM_NODE* atom = create_lcell_comb(ram, suffix);
    // The mask goes in as the SUM lutmask, set through the current CGA interface once the cell is
    // in the design.
    cga_current_interface()->set_lutmask_data(atom, CGA_LUTMASK_SUM, CDB_LUTMASK(FTK_RAM_ENABLE_LUT_INPUTS, mask));
    return atom;
}

// Passing true makes create_gate check the family before create_lcell_comb makes a name.
CDB_ATOM_NODE* FTK_RAM_ENABLE_CONVERSION_UTIL::create_2_input_and_gate_atom(CDB_ATOM_NODE* ram) {
    return create_gate(ram, "RAM_ENABLE_AND", FTK_RAM_ENABLE_AND_MASK, true);
}

CDB_ATOM_NODE* FTK_RAM_ENABLE_CONVERSION_UTIL::create_2_input_or_gate_atom(CDB_ATOM_NODE* ram) {
    return create_gate(ram, "RAM_ENABLE_OR", FTK_RAM_ENABLE_OR_MASK, true);
}

// Passing false leaves the family check to create_lcell_comb, after the name has been made.
CDB_ATOM_NODE* FTK_RAM_ENABLE_CONVERSION_UTIL::create_dual_gate_atom(CDB_ATOM_NODE* ram) {
    return create_gate(ram, "RAM_ENABLE_DUAL", FTK_RAM_ENABLE_DUAL_MASK, false);
}

CDB_ATOM_NODE* FTK_RAM_ENABLE_CONVERSION_UTIL::create_1_input_inverter_atom(CDB_ATOM_NODE*) { return nullptr; }
CDB_ATOM_NODE* FTK_RAM_ENABLE_CONVERSION_UTIL::create_4_input_or_gate_atom(CDB_ATOM_NODE*) { return nullptr; }
CDB_ATOM_NODE* FTK_RAM_ENABLE_CONVERSION_UTIL::create_dff_atom(CDB_ATOM_NODE*) { return nullptr; }
CDB_ATOM_NODE* FTK_RAM_ENABLE_CONVERSION_UTIL::create_dffe_atom(CDB_ATOM_NODE*) { return nullptr; }
