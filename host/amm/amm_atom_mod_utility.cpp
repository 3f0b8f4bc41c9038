/*
 * Implements the atom-netlist editing utility: each public method checks that the atoms it touches
 * belong to the design's current atom netlist, edits terminals through the CDB atom calls, and
 * passes the id of every atom it created, changed or deleted to record. record sends the change to
 * the RDB table given at construction, or, without one, tells the environment that the netlist
 * changed. Helpers in the anonymous namespace find or create output terminals, copy every typed
 * parameter between atoms through the current CGA interface, and reproduce one input's connection
 * on another. Validation mostly runs before the first edit, so a refused call usually returns
 * false having changed nothing.
 */
#include "host/amm/amm_atom_mod_utility.h"

#include <algorithm>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_rdb_table.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen.h"
#include "host/msg/msg.h"

namespace {

// Null-tolerant membership test: no atom, or an atom of another netlist, fails every check that
// uses it.
bool in_netlist(const CDB_ATOM_NODE* atom, const CDB_ATOM_NETLIST* netlist) {
    return atom != nullptr && atom->get_netlist() == netlist;
}

// A bit beyond the port's width is refused; otherwise the existing terminal is returned and one is
// created only when absent, so repeated calls reuse it. Example: a port of width 2 accepts indexes
// 0 and 1, and index 2 gives null.
CDB_ATOM_OTERM* find_or_create_output(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index) {
    if (atom->get_output_port_width(port) <= index) return nullptr;
    CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, index);
    return oterm != nullptr ? oterm : atom->create_output_term(port, index);
}

// Each parameter kind is copied separately; a value is written only when its read succeeds, and
// the destination keeps any key the source does not report.
void copy_parameters(const CDB_ATOM_NODE* from, CDB_ATOM_NODE* to) {
    const CGA_INTERFACE* cga = cga_current_interface();
    for (CGA_BOOL_DATA_ENUM key : cga->get_bool_keys(from)) {
        bool value = false;
        if (cga->get_bool_data(from, key, &value)) cga->set_bool_data(to, key, value);
    }
    for (CGA_INT_DATA_ENUM key : cga->get_int_keys(from)) {
        int value = 0;
        if (cga->get_int_data(from, key, &value)) cga->set_int_data(to, key, value);
    }
    for (CGA_ENUM_DATA_ENUM key : cga->get_enum_keys(from)) {
        int value = 0;
        if (cga->get_enum_data(from, key, &value)) cga->set_enum_data(to, key, value);
    }
    for (CGA_LUTMASK_DATA_ENUM key : cga->get_lutmask_keys(from)) {
        CDB_LUTMASK value;
        if (cga->get_lutmask_data(from, key, &value)) cga->set_lutmask_data(to, key, value);
    }
    for (CGA_TIME_DATA_ENUM key : cga->get_time_keys(from)) {
        BIG_TIME value;
        if (cga->get_time_data(from, key, &value)) cga->set_time_data(to, key, value);
    }
    for (CGA_STRING_DATA_ENUM key : cga->get_string_keys(from)) {
        std::string value;
        if (cga->get_string_data(from, key, &value)) cga->set_string_data(to, key, value);
    }
}

// Connects `to` like `from`: to the same source or the same constant, with the same
// inversion and usages.
void connect_like(const CDB_ATOM_ITERM* from, CDB_ATOM_ITERM* to) {
    for (auto it = from->begin_usage(); it != from->end_usage(); ++it) to->set_usage_as(*it);
    // Only one of source, GND or VCC is applied, and the inversion is copied only with a real
    // source; an input with none of these gets just its usages.
    if (from->get_source() != nullptr) {
        to->connect(from->get_source());
        to->set_inverted(from->is_inverted());
    } else if (from->is_logical_gnd()) {
        to->set_logical_gnd();
    } else if (from->is_logical_vcc()) {
        to->set_logical_vcc();
    }
}

}  // namespace

AMM_ATOM_MOD_UTILITY::AMM_ATOM_MOD_UTILITY(FITCC_ENV* env, int algorithm, FITCC_RDB_TABLE* table)
    : m_env(env), m_algorithm(algorithm), m_table(table) {
    // The check only reports through MSG_INTERNAL_ERROR; the methods below use m_env and its
    // design without testing them again.
    if (env == nullptr || env->get_design() == nullptr) {
        MSG_INTERNAL_ERROR::report("env && env->get_design()", "AMM", __FILE__, __LINE__);
    }
}

void AMM_ATOM_MOD_UTILITY::record(unsigned atom_id, int change) {
    // The int change is cast to FITCC_RDB_CHANGE for the table; without a table only the atom id
    // reaches the environment and the kind of change is dropped.
    if (m_table != nullptr)
        m_table->record(atom_id, static_cast<FITCC_RDB_CHANGE>(change));
    else
        m_env->indicate_that_atom_netlist_is_modified(atom_id);
}

CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY::create_atom(CDB_ATOM_BASIC_TYPE type, DB_OUTPUT_PORT_TYPE port,
                                                 const CDB_ATOM_NODE* related_atom, const char* name_suffix) {
    // The node is made outside the netlist, checked for the port, given every output bit of that
    // port, named, and only then inserted; the id insert_atom returns is what gets recorded.
    CDB_ATOM_NODE* atom = CDB_ATOM_NODE::create_node(m_env->get_internal_family_code(), type, false, true);
    if (atom == nullptr) return nullptr;
    const unsigned short width = atom->get_output_port_width(port);
    // Zero width means the primitive lacks the port; the node is deleted here because it was never
    // inserted.
    if (width == 0) {
        delete atom;
        return nullptr;
    }
    for (unsigned short bit = 0; bit < width; ++bit) atom->create_output_term(port, bit);
    FITCC_DESIGN* design = m_env->get_design();
    // A null or empty suffix becomes "NEW".
    const char* suffix = name_suffix != nullptr && *name_suffix ? name_suffix : "NEW";
    HDB_INSTANCE_NAME* name = nullptr;
    if (related_atom != nullptr && related_atom->get_name() != nullptr) {
        name = design->create_unique_synthesized_name(related_atom->get_name(), suffix, false);
    } else {
        HDB_INSTANCE_NAME_TABLE* table = design->get_atom_netlist()->get_name_table();
        std::string path = suffix;
        // Probes the suffix, then suffix~1, suffix~2 and so on until the name table has no such
        // entry: with "NEW" and "NEW~1" taken, the atom gets "NEW~2".
        for (int n = 1; table->find(path.c_str()) != nullptr; ++n) path = stl_sprintf("%s~%d", suffix, n);
        name = table->get_or_create(path.c_str());
    }
    atom->set_name(name);
    record(design->insert_atom(atom, false), FITCC_RDB_ATOM_CREATED);
    return atom;
}

bool AMM_ATOM_MOD_UTILITY::disconnect_iterm(CDB_ATOM_ITERM* iterm) {
    // With no record wanted, an input that is already unused is as asked.
    if (iterm != nullptr && !iterm->is_marked_connected()) return true;
    AMM_CONNECTION ignored;
    return disconnect_iterm(iterm, ignored);
}

bool AMM_ATOM_MOD_UTILITY::get_connection(const CDB_ATOM_ITERM* iterm, AMM_CONNECTION& connection) const {
    // A local copy is filled and assigned at the end, so `connection` is untouched when false is
    // returned.
    if (iterm == nullptr || !iterm->is_marked_connected()) return false;
    AMM_CONNECTION found;
    if (CDB_ATOM_OTERM* source = iterm->get_source()) {
        found.src_atom = source->get_my_node();
        found.src_port_type = source->get_port_type();
        found.src_port_index = source->get_literal_index();
        found.src_oterm = source;
        // The boundary port is looked up only for a driven input and only when the environment has
        // a boundary port manager; a tied input keeps -1 and the default source fields.
        if (FITCC_BOUNDARY_PORT_MANAGER* bpm = m_env->get_boundary_port_manager())
            found.boundary_port_id = bpm->get_boundary_port_id(iterm);
    }
    found.dst_atom = iterm->get_my_node();
    found.dst_port_type = iterm->get_port_type();
    found.dst_port_index = iterm->get_literal_index();
    found.inverted = iterm->is_inverted();
    // programmable_invert is set only for an inverted input whose destination port has a
    // programmable inverter.
    found.programmable_invert = found.inverted && found.dst_atom->has_programmable_invert(found.dst_port_type);
    connection = found;
    return true;
}

bool AMM_ATOM_MOD_UTILITY::disconnect_iterm(CDB_ATOM_ITERM* iterm, AMM_CONNECTION& old_connection) {
    AMM_CONNECTION old;
    // get_connection does all the checking, so a null or unused input returns false with
    // old_connection unchanged; only the destination atom is recorded, not the old source.
    if (!get_connection(iterm, old)) return false;
    iterm->disconnect();
    old_connection = old;
    record(old.dst_atom->get_id(), FITCC_RDB_ATOM_MODIFIED);
    return true;
}

bool AMM_ATOM_MOD_UTILITY::connect_iterm(const AMM_CONNECTION& connection, bool replace_existing) {
    // Tests refuse connections through the host's failure switch.
    if (fitcc_trace_op_fails("AMM_ATOM_MOD_UTILITY::connect_iterm")) return false;
    const CDB_ATOM_NETLIST* netlist = m_env->get_design()->get_atom_netlist();
    CDB_ATOM_NODE* dst = connection.dst_atom;
    // The destination must be in this netlist and the index inside its input width; e.g. index 4
    // on a port of width 4 is refused.
    if (!in_netlist(dst, netlist) || dst->get_input_port_width(connection.dst_port_type) <= connection.dst_port_index) {
        return false;
    }
    CDB_ATOM_ITERM* iterm = dst->get_input_term_by_type(connection.dst_port_type, connection.dst_port_index);
    // An input counts as taken only when marked connected, so an existing unused terminal is
    // reused even without replace_existing.
    if (iterm != nullptr && iterm->is_marked_connected() && !replace_existing) return false;
    // The inverter check applies only when the caller set inversion_required; otherwise an
    // inverted connection is made on any port.
    if (connection.inverted && connection.inversion_required && !dst->has_programmable_invert(connection.dst_port_type))
        return false;
    CDB_ATOM_OTERM* source = nullptr;
    if (connection.src_atom != nullptr) {
        // Every refusal happens before the input terminal is created, and find_or_create_output
        // creates nothing when it returns null.
        if (!in_netlist(connection.src_atom, netlist)) return false;
        source = find_or_create_output(connection.src_atom, connection.src_port_type, connection.src_port_index);
        if (source == nullptr) return false;
    }
    if (iterm == nullptr) iterm = dst->create_input_term(connection.dst_port_type, connection.dst_port_index);
    // With no source the inverted flag picks the tie: inverted gives GND, otherwise VCC. The
    // source atom is recorded only when there is one.
    if (source != nullptr) {
        iterm->connect(source);
        iterm->set_inverted(connection.inverted);
        record(source->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
    } else if (connection.inverted) {
        iterm->set_logical_gnd();
    } else {
        iterm->set_logical_vcc();
    }
    record(dst->get_id(), FITCC_RDB_ATOM_MODIFIED);
    return true;
}

bool AMM_ATOM_MOD_UTILITY::connect_oterm_to_iterm(CDB_ATOM_NODE* src_atom, DB_OUTPUT_PORT_TYPE src_port,
                                                  unsigned short src_index, CDB_ATOM_NODE* dst_atom,
                                                  DB_INPUT_PORT_TYPE dst_port, unsigned short dst_index) {
    if (src_atom == nullptr) return false;
    AMM_CONNECTION connection;
    connection.src_atom = src_atom;
    connection.src_port_type = src_port;
    connection.src_port_index = src_index;
    connection.dst_atom = dst_atom;
    connection.dst_port_type = dst_port;
    connection.dst_port_index = dst_index;
    // The connection is non-inverted, and replace_existing takes its default of true, so whatever
    // the input had is replaced.
    return connect_iterm(connection);
}

CDB_ATOM_OTERM* AMM_ATOM_MOD_UTILITY::create_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                   unsigned short index) {
    if (!in_netlist(atom, m_env->get_design()->get_atom_netlist())) return nullptr;
    CDB_ATOM_OTERM* oterm = find_or_create_output(atom, port, index);
    // The atom is recorded as modified even when the terminal already existed.
    if (oterm != nullptr) record(atom->get_id(), FITCC_RDB_ATOM_MODIFIED);
    return oterm;
}

bool AMM_ATOM_MOD_UTILITY::move_fanout(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* new_src_oterm) {
    if (!cdb_is_connected(iterm) || new_src_oterm == nullptr) return false;
    if (!in_netlist(new_src_oterm->get_my_node(), m_env->get_design()->get_atom_netlist())) return false;
    // The old source's id is read before connect replaces the source; the old source, the new
    // source and the destination atom are all recorded.
    const unsigned old_src_id = iterm->get_source()->get_my_node()->get_id();
    iterm->connect(new_src_oterm);
    record(old_src_id, FITCC_RDB_ATOM_MODIFIED);
    record(new_src_oterm->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
    record(iterm->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
    return true;
}

bool AMM_ATOM_MOD_UTILITY::copy_iterm(const CDB_ATOM_ITERM* iterm, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                      unsigned short index) {
    if (iterm == nullptr || !iterm->is_marked_connected()) return false;
    if (!in_netlist(atom, m_env->get_design()->get_atom_netlist()) || atom->get_input_port_width(port) <= index) {
        return false;
    }
    // An existing terminal is reused, so connect_like overwrites whatever connection it had.
    CDB_ATOM_ITERM* copy = atom->get_input_term_by_type(port, index);
    if (copy == nullptr) copy = atom->create_input_term(port, index);
    connect_like(iterm, copy);
    record(atom->get_id(), FITCC_RDB_ATOM_MODIFIED);
    return true;
}

CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY::copy_atom(const CDB_ATOM_NODE* source, const char* suffix) {
    // The copy is built outside the netlist with the source's primitive, mode, parameters, output
    // terminals and usages, and inputs connected like the source's, so it reads the same signals
    // but has no fan-out yet; it is named only when the source has a name, then inserted and
    // recorded as created.
    CDB_ATOM_NODE* copy =
        CDB_ATOM_NODE::create_node(m_env->get_internal_family_code(), source->get_wysiwyg_type(), false, false);
    if (copy == nullptr) return nullptr;
    copy->set_mode(source->get_mode());
    copy_parameters(source, copy);
    for (const CDB_ATOM_OTERM* oterm : source->get_output_terms()) {
        CDB_ATOM_OTERM* out = copy->create_output_term(oterm->get_port_type(), oterm->get_literal_index());
        for (auto it = oterm->begin_usage(); it != oterm->end_usage(); ++it) out->set_usage_as(*it);
    }
    for (const CDB_ATOM_ITERM* iterm : source->get_input_terms()) {
        connect_like(iterm, copy->create_input_term(iterm->get_port_type(), iterm->get_literal_index()));
    }
    FITCC_DESIGN* design = m_env->get_design();
    if (source->get_name() != nullptr)
        copy->set_name(design->create_unique_synthesized_name(source->get_name(), suffix, false));
    record(design->insert_atom(copy, false), FITCC_RDB_ATOM_CREATED);
    return copy;
}

bool AMM_ATOM_MOD_UTILITY::duplicate_atoms(const AMM_ATOM_VECTOR& src_atoms, AMM_ATOM_VECTOR& dup_atoms,
                                           const AMM_ATOM_VECTOR& dst_atoms, bool only_driving_dst) {
    const CDB_ATOM_NETLIST* netlist = m_env->get_design()->get_atom_netlist();
    // Both lists are checked before any copy is made.
    for (const CDB_ATOM_NODE* atom : src_atoms) {
        if (!in_netlist(atom, netlist)) return false;
    }
    for (const CDB_ATOM_NODE* atom : dst_atoms) {
        if (!in_netlist(atom, netlist)) return false;
    }
    AMM_ATOM_VECTOR copied;
    for (CDB_ATOM_NODE* source : src_atoms) {
        // The inputs to take over, found before the copy adds fan-out of its own.
        std::vector<CDB_ATOM_ITERM*, MEM_STL_ALLOCATOR<CDB_ATOM_ITERM*>> moved;
        // Collects every destination input driven by any output of this source.
        for (CDB_ATOM_NODE* dst : dst_atoms) {
            for (CDB_ATOM_ITERM* iterm : dst->get_input_terms()) {
                if (iterm->get_source() != nullptr && iterm->get_source()->get_my_node() == source)
                    moved.push_back(iterm);
            }
        }
        if (only_driving_dst && moved.empty()) continue;
        // The number in the suffix is dup_atoms' size at this point, so successive copies get
        // ~DUP0, ~DUP1 and so on in the order made.
        CDB_ATOM_NODE* copy = copy_atom(source, stl_sprintf("~DUP%zu", dup_atoms.size()).c_str());
        if (copy == nullptr) return false;
        // copied lists the sources in the order their copies are appended; the rewiring pass below
        // matches a driver against it by index.
        copied.push_back(source);
        for (CDB_ATOM_ITERM* iterm : moved) {
            const CDB_ATOM_OTERM* old = iterm->get_source();
            // The copy has this output because copy_atom recreated every output of the source, and
            // this input was driven by one of them.
            iterm->connect(copy->get_output_term_by_type(old->get_port_type(), old->get_literal_index()));
            record(iterm->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
        }
        // The source is recorded only when it lost fan-out to its copy.
        if (!moved.empty()) record(source->get_id(), FITCC_RDB_ATOM_MODIFIED);
        dup_atoms.push_back(copy);
    }
    // The sources are copied together, as one subnetwork: a copy reads the copy of a source
    // that drove its original.
    for (CDB_ATOM_NODE* copy : dup_atoms) {
        // copy_atom left each copy reading the originals; an input whose driver is a copied source
        // is switched to that source's copy on the same port and bit. With sources A and B where A
        // feeds B, B's copy then reads A's copy.
        for (CDB_ATOM_ITERM* iterm : copy->get_input_terms()) {
            const CDB_ATOM_OTERM* old = iterm->get_source();
            if (old == nullptr) continue;
            for (size_t k = 0; k < dup_atoms.size(); ++k) {
                if (copied[k] != old->get_my_node()) continue;
                iterm->connect(dup_atoms[k]->get_output_term_by_type(old->get_port_type(), old->get_literal_index()));
                break;
            }
        }
    }
    return true;
}

bool AMM_ATOM_MOD_UTILITY::merge_atoms(const AMM_ATOM_VECTOR& atoms, CDB_ATOM_NODE* preferred_atom,
                                       const void* reserved, CDB_ATOM_NODE** merged_atom) {
    (void)reserved;
    const CDB_ATOM_NETLIST* netlist = m_env->get_design()->get_atom_netlist();
    // All checks come before any edit: no atoms or no result pointer, an atom outside the netlist
    // or of a primitive other than the first's, or a preferred atom not in the list.
    if (atoms.empty() || merged_atom == nullptr) return false;
    for (const CDB_ATOM_NODE* atom : atoms) {
        if (!in_netlist(atom, netlist) || atom->get_wysiwyg_type() != atoms.front()->get_wysiwyg_type()) return false;
    }
    if (preferred_atom != nullptr && std::find(atoms.begin(), atoms.end(), preferred_atom) == atoms.end()) return false;
    CDB_ATOM_NODE* survivor = preferred_atom != nullptr ? preferred_atom : atoms.front();
    AMM_ATOM_VECTOR others;
    for (CDB_ATOM_NODE* atom : atoms) {
        // The survivor and repeated entries are skipped, so each other atom is merged and deleted
        // once.
        if (atom != survivor && std::find(others.begin(), others.end(), atom) == others.end()) others.push_back(atom);
    }
    for (CDB_ATOM_NODE* other : others) {
        for (CDB_ATOM_OTERM* oterm : other->get_output_terms()) {
            CDB_ATOM_OTERM* target = nullptr;
            // The loop repeats until the output reports no first fan-out, each pass moving one
            // input onto the survivor.
            while (CDB_ATOM_ITERM* fanout = oterm->get_first_fanout()) {
                // The survivor's matching output is found or created only when there is fan-out to
                // move, and once per output.
                if (target == nullptr) {
                    target = find_or_create_output(survivor, oterm->get_port_type(), oterm->get_literal_index());
                }
                fanout->connect(target);
                record(fanout->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
            }
        }
        // The id is read before deletion and recorded as deleted afterwards.
        const unsigned id = other->get_id();
        m_env->get_design()->delete_atom(other);
        record(id, FITCC_RDB_ATOM_DELETED);
    }
    record(survivor->get_id(), FITCC_RDB_ATOM_MODIFIED);
    *merged_atom = survivor;
    return true;
}

bool AMM_ATOM_MOD_UTILITY::change_iterms_source(
    const std::vector<CDB_ATOM_ITERM*, MEM_STL_ALLOCATOR<CDB_ATOM_ITERM*>>& iterms, CDB_ATOM_NODE* new_src_atom) {
    if (fitcc_trace_op_fails("AMM_ATOM_MOD_UTILITY::change_iterms_source")) return false;
    if (!in_netlist(new_src_atom, m_env->get_design()->get_atom_netlist())) return false;
    // The first pass checks every input and the new source's port widths, so a refusal leaves all
    // inputs as they were.
    for (const CDB_ATOM_ITERM* iterm : iterms) {
        if (iterm == nullptr || !iterm->is_marked_connected() || iterm->get_source() == nullptr) return false;
        const CDB_ATOM_OTERM* source = iterm->get_source();
        if (new_src_atom->get_output_port_width(source->get_port_type()) <= source->get_literal_index()) return false;
    }
    for (CDB_ATOM_ITERM* iterm : iterms) {
        const CDB_ATOM_OTERM* old_source = iterm->get_source();
        CDB_ATOM_OTERM* source =
            find_or_create_output(new_src_atom, old_source->get_port_type(), old_source->get_literal_index());
        const unsigned old_src_id = old_source->get_my_node()->get_id();
        // The inversion is saved before connect and set again afterwards.
        const bool inverted = iterm->is_inverted();
        iterm->connect(source);
        iterm->set_inverted(inverted);
        // Each input's old source and destination are recorded per input; the new source is
        // recorded once, after the loop.
        record(old_src_id, FITCC_RDB_ATOM_MODIFIED);
        record(iterm->get_my_node()->get_id(), FITCC_RDB_ATOM_MODIFIED);
    }
    record(new_src_atom->get_id(), FITCC_RDB_ATOM_MODIFIED);
    return true;
}

bool AMM_ATOM_MOD_UTILITY::delete_atom(CDB_ATOM_NODE* atom) {
    if (!in_netlist(atom, m_env->get_design()->get_atom_netlist())) return false;
    // The id is read first, then the deleted atom is recorded by that id.
    const unsigned id = atom->get_id();
    m_env->get_design()->delete_atom(atom);
    record(id, FITCC_RDB_ATOM_DELETED);
    return true;
}
