/*
 * Decides whether an atom can be built on the utility's device family. check_atom first rejects
 * atom types not made for the family. It then hands combinational cells to check_lcell_comb and
 * registers to check_ff, and decides LUT RAM by a family trait; every other atom passes.
 * Per-family limits come from a table, and the constructor requires the family to be in it.
 */
#include "host/cut/cut_atom_legality.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_internal_error.h"
#include "host/dev/dev_family_manager.h"

namespace {

struct CUT_LOGIC_FAMILY_RULES {
    DEV_FAMILY_ENUM family;
    bool has_extended_lut;
    bool has_lut_registers;
};

// Each row gives whether the family allows extended LUTs and whether it allows LUT registers.
constexpr CUT_LOGIC_FAMILY_RULES s_logic_rules[] = {
    {DEV_FAMILY_TORVIK, true, true},
    {DEV_FAMILY_DRALEN, false, true},
    {DEV_FAMILY_MIRTEL, false, false},
};

// Register modes every family has; the LUT register comes with the family's rules.
constexpr DEV_PHYS_IMPL_ENUM s_register_modes[] = {
    DEV_PHYS_IMPL_LAB,
    DEV_PHYS_IMPL_IO_INPUT_FF,
    DEV_PHYS_IMPL_IO_OUTPUT_FF,
    DEV_PHYS_IMPL_IO_OE_FF,
};

const CUT_LOGIC_FAMILY_RULES* rules_of(DEV_FAMILY_ENUM family) {
    for (const CUT_LOGIC_FAMILY_RULES& rules : s_logic_rules) {
        if (rules.family == family) return &rules;
    }
    return nullptr;
}

// Reads only the input's connected mark; a missing term counts as unmarked.
bool is_marked(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    return iterm && iterm->is_marked_connected();
}

// A constant on a LUT input folds into the mask, so only a signal uses the input.
bool is_driven(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    return cdb_is_connected(atom->get_input_term_by_type(port));
}

bool is_used(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
    return cdb_is_connected(atom->get_output_term_by_type(port));
}

}  // namespace

CUT_ATOM_LEGALITY::CUT_ATOM_LEGALITY(HDB_CMP_ACTION_PT_INSTANCE* instance, DEV_FAMILY_ENUM family)
    : m_instance(instance), m_family(family) {
    // Guarantees rules_of is non-null where check_lcell_comb and check_ff dereference it.
    CUT_IE_UNLESS(rules_of(family) != nullptr);
}

bool CUT_ATOM_LEGALITY::check_atom(const CDB_ATOM_NODE* atom, CUT_ATOM_LEGALITY_FLOW flow) const {
    CUT_IE_UNLESS(atom != nullptr);
    (void)flow;
    if (!atom->get_type_desc()->is_for_family(m_family)) return false;
    if (atom->is_lcell_comb()) return check_lcell_comb(atom);
    if (atom->is_ff()) return check_ff(atom);
    if (atom->is_lutram()) return DEV_FAMILY_MANAGER().test_trait_of(m_family, DEV_FAMILY_TRAIT_HAS_LUT_RAM);
    return true;
}

bool CUT_ATOM_LEGALITY::check_lcell_comb(const CDB_ATOM_NODE* atom) const {
    const bool extended = atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT);
    const bool arithmetic = is_used(atom, DB_OPORT_SUMOUT) || is_used(atom, DB_OPORT_COUT);
    // An extended LUT needs family support and must leave sum and carry unused. For example, every
    // extended LUT fails on DEV_FAMILY_DRALEN.
    if (extended && (!rules_of(m_family)->has_extended_lut || arithmetic)) return false;
    // The DATAG input may carry a signal only in extended mode.
    if (is_driven(atom, DB_IPORT_DATAG) && !extended) return false;
    const bool shares = is_driven(atom, DB_IPORT_SHAREIN) || is_used(atom, DB_OPORT_SHAREOUT);
    // Either shared-chain port in use needs the shared-arithmetic bit; a cell using neither
    // passes.
    return !shares || atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH);
}

bool CUT_ATOM_LEGALITY::check_ff(const CDB_ATOM_NODE* atom) const {
    // Both asynchronous load-data inputs marked at once is refused, whatever the mode.
    if (is_marked(atom, DB_IPORT_ADATA) && is_marked(atom, DB_IPORT_ASDATA)) return false;
    const DEV_PHYS_IMPL_ENUM mode = atom->get_mode();
    // Allowed on TORVIK and DRALEN, refused on MIRTEL.
    if (mode == CDB_FF_MODE_LUT_REGISTER) return rules_of(m_family)->has_lut_registers;
    for (DEV_PHYS_IMPL_ENUM allowed : s_register_modes) {
        if (mode == allowed) return true;
    }
    return false;
}
