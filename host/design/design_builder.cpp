/*
 * Builds a DESIGN in steps: the constructor makes an empty design, add_atom names each new atom
 * and gives it its type's default mode, output and input find or create the terminals that connect
 * and the tie calls use, and the setters write parameters through the current CGA interface and
 * assignments into the design. Each step first checks its name or atom and reports a failed check
 * as an internal error. After take hands the design over, every check that needs the design fails.
 */
#include "host/design/design_builder.h"

#include "host/hdb/hdb_instance_name.h"
#include "host/msg/msg.h"

// The do/while(false) makes a use followed by a semicolon one statement, even as the body of an
// unbraced if/else; the failed condition's text becomes the report's message.
#define DESIGN_IE_UNLESS(CONDITION)                                                         \
    do {                                                                                   \
        if (!(CONDITION)) MSG_INTERNAL_ERROR::report(#CONDITION, "DESIGN", __FILE__, __LINE__); \
    } while (false)

DESIGN_BUILDER::DESIGN_BUILDER(const char* design_name, DEV_FAMILY_ENUM family)
    : m_design(new DESIGN(design_name, family)) {}

// Deleting null does nothing, so a builder whose design was taken destroys nothing.
DESIGN_BUILDER::~DESIGN_BUILDER() { delete m_design; }

DESIGN* DESIGN_BUILDER::take() {
    DESIGN* design = m_design;
    m_design = nullptr;
    return design;
}

// The && short-circuits, so a null name is reported without being looked up; otherwise the name
// must not yet name a node of this netlist.
void DESIGN_BUILDER::check_new_name(const char* name) const {
    DESIGN_IE_UNLESS(m_design != nullptr);
    const HDB_INSTANCE_NAME_TABLE* names = m_design->get_netlist()->get_name_table();
    DESIGN_IE_UNLESS(name != nullptr && m_design->get_netlist()->find_node_by_name(names->find(name)) == nullptr);
}

// Callers check the name first, so by here the design exists and no node has the name;
// get_or_create finds or makes the table entry that the atom then carries.
CDB_ATOM_NODE* DESIGN_BUILDER::adopt(CDB_ATOM_NODE* atom, const char* name) {
    DESIGN_IE_UNLESS(atom != nullptr);
    HDB_INSTANCE_NAME_TABLE* names = m_design->get_netlist()->get_name_table();
    m_design->get_netlist()->add_node(atom);
    atom->set_name(names->get_or_create(name));
    atom->set_mode(atom->get_type_desc()->default_mode);
    return atom;
}

// Both overloads check the name before creating the node, so a null or duplicate name is reported
// before anything is added to the netlist.
CDB_ATOM_NODE* DESIGN_BUILDER::add_atom(CDB_ATOM_BASIC_TYPE basic_type, const char* name) {
    check_new_name(name);
    return adopt(CDB_ATOM_NODE::create_node(m_design->get_family(), basic_type, false, false), name);
}

CDB_ATOM_NODE* DESIGN_BUILDER::add_atom(CDB_WYSIWYG_TYPE type, const char* name) {
    check_new_name(name);
    return adopt(CDB_ATOM_NODE::create_node(m_design->get_family(), type, false, false), name);
}

// Unlike add_atom, an unknown name here is the error: a missing atom is reported, never created.
CDB_ATOM_NODE* DESIGN_BUILDER::atom(const char* name) const {
    DESIGN_IE_UNLESS(m_design != nullptr);
    const CDB_ATOM_NETLIST* netlist = m_design->get_netlist();
    CDB_ATOM_NODE* found = netlist->find_node_by_name(netlist->get_name_table()->find(name));
    DESIGN_IE_UNLESS(found != nullptr);
    return found;
}

// An atom made by another builder belongs to another netlist and fails the second check.
void DESIGN_BUILDER::check_atom(const CDB_ATOM_NODE* atom) const {
    DESIGN_IE_UNLESS(m_design != nullptr);
    DESIGN_IE_UNLESS(atom != nullptr && atom->get_netlist() == m_design->get_netlist());
}

// Reusing an existing terminal lets several destinations share one output terminal instead of each
// call adding one.
CDB_ATOM_OTERM* DESIGN_BUILDER::output(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index) {
    check_atom(atom);
    CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, index);
    return oterm ? oterm : atom->create_output_term(port, index);
}

CDB_ATOM_ITERM* DESIGN_BUILDER::input(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
    check_atom(atom);
    CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
    return iterm ? iterm : atom->create_input_term(port, index);
}

// Both terminals are made before the wire. The inversion flag is written on every call, so
// connecting an input again with the default clears an earlier inversion.
CDB_ATOM_ITERM* DESIGN_BUILDER::connect(CDB_ATOM_NODE* source, DB_OUTPUT_PORT_TYPE source_port,
                                        unsigned short source_index, CDB_ATOM_NODE* destination,
                                        DB_INPUT_PORT_TYPE destination_port, unsigned short destination_index,
                                        bool inverted) {
    CDB_ATOM_OTERM* oterm = output(source, source_port, source_index);
    CDB_ATOM_ITERM* iterm = input(destination, destination_port, destination_index);
    iterm->connect(oterm);
    iterm->set_inverted(inverted);
    return iterm;
}

CDB_ATOM_ITERM* DESIGN_BUILDER::tie_to_vcc(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
    CDB_ATOM_ITERM* iterm = input(atom, port, index);
    iterm->set_logical_vcc();
    return iterm;
}

CDB_ATOM_ITERM* DESIGN_BUILDER::tie_to_gnd(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
    CDB_ATOM_ITERM* iterm = input(atom, port, index);
    iterm->set_logical_gnd();
    return iterm;
}

// Each setter turns a false return from the current CGA interface into an internal error instead
// of dropping it.
void DESIGN_BUILDER::set_bool(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool value) {
    check_atom(atom);
    DESIGN_IE_UNLESS(cga_current_interface()->set_bool_data(atom, key, value));
}

void DESIGN_BUILDER::set_int(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM key, int value) {
    check_atom(atom);
    DESIGN_IE_UNLESS(cga_current_interface()->set_int_data(atom, key, value));
}

void DESIGN_BUILDER::set_enum(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, int value) {
    check_atom(atom);
    DESIGN_IE_UNLESS(cga_current_interface()->set_enum_data(atom, key, value));
}

// The input count is checked before the CDB_LUTMASK is built, so a count above MAX_INPUTS is
// reported before the mask exists.
void DESIGN_BUILDER::set_lutmask(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM key, unsigned num_inputs, uint64_t mask) {
    check_atom(atom);
    DESIGN_IE_UNLESS(num_inputs <= CDB_LUTMASK::MAX_INPUTS);
    DESIGN_IE_UNLESS(cga_current_interface()->set_lutmask_data(atom, key, CDB_LUTMASK(num_inputs, mask)));
}

void DESIGN_BUILDER::set_string(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM key, const char* value) {
    check_atom(atom);
    DESIGN_IE_UNLESS(value != nullptr);
    DESIGN_IE_UNLESS(cga_current_interface()->set_string_data(atom, key, value));
}

void DESIGN_BUILDER::set_mode(CDB_ATOM_NODE* atom, DEV_PHYS_IMPL_ENUM mode) {
    check_atom(atom);
    atom->set_mode(mode);
}

// Keyed by the atom's name object; the design removes the assignment when the location is empty.
void DESIGN_BUILDER::set_location(CDB_ATOM_NODE* atom, const char* location) {
    check_atom(atom);
    m_design->set_location_assignment(atom->get_name(), location);
}

// Keyed by the full hierarchical path string, not by the name object that set_location uses.
void DESIGN_BUILDER::set_assignment(CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
    check_atom(atom);
    m_design->get_instance_assignments()->set_value(atom->get_name()->get_full_hpath(), variable, value);
}

// Both ends are checked, so the two atoms must belong to this builder's design.
void DESIGN_BUILDER::set_assignment(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, ACF_VARIABLE_TYPE_ENUM variable,
                                    const char* value) {
    check_atom(from);
    check_atom(to);
    m_design->get_instance_assignments()->set_two_ended_value(from->get_name()->get_full_hpath(),
                                                              to->get_name()->get_full_hpath(), variable, value);
}
