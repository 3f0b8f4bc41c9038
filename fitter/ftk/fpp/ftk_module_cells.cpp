/*
 * Creates placement cells for a module, either bound to one atom through the payload or as named
 * cells without one, and clones an atom-backed leaf cell by duplicating its atom. A clone gets the
 * original's requirements and incoming links. The remaining helpers query links and the cell
 * hierarchy, collect atoms and payloads, and add sub-messages for a link that could not be
 * satisfied. duplicate_atoms forwards to the atom-modification utility reached through util(), and
 * its output vector must be empty on entry.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/msg/msg.h"

FPP_CELL* FTK_MODULE::create_cell(FPP_SYMBOL type, CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS_TEXT(atom != NULL, "atom");
    const int atom_id = static_cast<int>(atom->get_id());
    // Each atom may own at most one cell, so a second request for the same atom dumps the existing
    // cell to the debug log and raises an internal error.
    FPP_CELL* existing = m_fpp_design->get_cell_by_payload(atom_id);
    if (existing) {
        ftk_msg_debug("Error: Can't create a cell for atom %d because it already has a cell", atom_id);
        ftk_msg_debug("Printing exsting cell:");
        write_fpp_to_vdebug(existing);
        FTK_IE("FPP_CELL clustering error - Trying to cluster atom into more than one cell");
    }
    FPP_CELL* cell = FPP_CELL::create(m_fpp_design, this);
    cell->set_type(type);
    cell->set_name(get_atom_name(atom_id));
    // Going through uint32_t keeps the payload non-negative: an id whose int value is -2 becomes
    // 4294967294, not -2. Negative payloads are how other code recognises cells without an atom.
    cell->set_payload(static_cast<int64_t>(static_cast<uint32_t>(atom_id)));
    return cell;
}

// This overload has no payload and no uniqueness check, so repeated names or types give separate
// cells.
FPP_CELL* FTK_MODULE::create_cell(FPP_SYMBOL type, std::string name) {
    FPP_CELL* cell = FPP_CELL::create(m_fpp_design, this);
    cell->set_type(type);
    cell->set_name(name);
    return cell;
}

FPP_CELL* FTK_MODULE::clone_cell(FPP_CELL* cell) {
    FTK_IE_UNLESS_TEXT(cell != NULL, "cell");
    // Only leaf cells that carry an atom can be cloned, because just one atom is duplicated and
    // children would be left behind.
    if (!cell->children().empty()) FTK_IE("Recursive cloning is not supported");
    CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
    if (atom == nullptr) FTK_IE("Cloning a cell with no payload is not supported");

    std::vector<CDB_ATOM_NODE*> dup_atoms;
    // One source atom, no destination atoms and false for ignore_atoms_not_driving_dst: the whole
    // atom is duplicated, with no filtering by what it drives.
    duplicate_atoms(std::vector<CDB_ATOM_NODE*>(1, atom), std::vector<CDB_ATOM_NODE*>(), false, dup_atoms);
    FTK_IE_UNLESS(dup_atoms.size() == 1);

    // The duplicate atom has no cell yet, so the uniqueness check in create_cell passes for it.
    FPP_CELL* clone_cell = create_cell(cell->type(), dup_atoms.front());
    FTK_IE_UNLESS_TEXT(clone_cell != NULL, "clone_cell");

    // A freshly created cell should hold none of these names, so a clash means the requirement
    // list itself repeats a name.
    for (const FPP_REQUIREMENT& req : cell->requirements()) {
        FTK_IE_UNLESS(!clone_cell->has_requirement(req.name()));
        clone_cell->add_requirement(req);
    }

    // The clone serves the same consumers' placement apart from the original, so it
    // needs the original's drivers; what the original drives stays with the original.
    // Copied by value first: creating links grows the source cells' link lists.
    std::vector<FPP_LINK> incoming;
    for (const FPP_LINK* link : cell->links())
        if (link->dst() == cell) incoming.push_back(*link);
    // Each copied link keeps its source, both port symbols and its symbol list; only the
    // destination changes to the clone.
    for (const FPP_LINK& link : incoming)
        FPP_LINK::create(link.src(), link.src_port(), clone_cell, link.dst_port(), link.symbols());
    return clone_cell;
}

bool FTK_MODULE::link_exists(FPP_CELL* src, FPP_CELL* dst, FPP_SYMBOL src_port, FPP_SYMBOL dst_port,
                             bool any_ports) {
    return FPP_LINK::exists(src, dst, src_port, dst_port, any_ports);
}

void FTK_MODULE::create_link_unless_exists(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port) {
    // Links made here carry no symbols, unlike the rotator links made during clustering.
    FPP_LINK::create_unless_exists(src, src_port, dst, dst_port, std::vector<FPP_SYMBOL>());
}

void FTK_MODULE::get_linked_cells_through_port(FPP_CELL* cell, FPP_SYMBOL port,
                                               std::vector<FPP_CELL*>& linked_cells) {
    FTK_IE_UNLESS_TEXT(cell != NULL, "base_cell");
    // The other end is taken whatever the link's direction, and results are appended to
    // linked_cells without clearing it first.
    for (const FPP_LINK& link : cell->links(port))
        linked_cells.push_back(link.src() == cell ? link.dst() : link.src());
}

void FTK_MODULE::get_all_atoms_in_hierarchy(FPP_CELL* cell, std::vector<CDB_ATOM_NODE*>& atoms) const {
    FTK_IE_UNLESS_TEXT(cell != NULL, "cell");
    // Descendants without an atom payload are skipped, so atoms only holds atom-backed cells.
    for (FPP_CELL* descendant : cell->descendants(FPP_NULL)) {
        FTK_IE_UNLESS_TEXT(descendant != NULL, "descendant");
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(descendant);
        if (atom) atoms.push_back(atom);
    }
}

// Pre-order recursion adds the cell's own payload first, then each child's subtree in order. The
// vector is appended to, not cleared.
void FTK_MODULE::get_all_payloads(const FPP_CELL* cell, std::vector<int64_t>& payloads) {
    if (cell->payload() != FPP_UNUSED_CELL_PAYLOAD) payloads.push_back(cell->payload());
    for (const FPP_CELL* child : cell->children()) get_all_payloads(child, payloads);
}

// A cell with no parent is returned unchanged.
FPP_CELL* FTK_MODULE::get_top_parent(FPP_CELL* cell) {
    while (cell->parent() != nullptr) cell = cell->parent();
    return cell;
}

void FTK_MODULE::add_unplaced_link_error_submsg(MSG_POST& msg, FPP_LINK* link, FPP_CELL* failing_cell) {
    FTK_IE_UNLESS_TEXT(link && failing_cell, "fpp_link && failing_cell");
    // A missing end is replaced by failing_cell, so exactly two sub-messages are always added. If
    // both ends are missing, failing_cell is described twice.
    FPP_CELL* const ends[] = {link->src() ? link->src() : failing_cell, link->dst() ? link->dst() : failing_cell};
    for (FPP_CELL* end : ends) {
        const std::string cell_text = user_cell_description(end);
        FPP_LOCATION* location = end->location();
        // Cells that already have a location get the sub-message that names it; unplaced cells get
        // the cell-only form.
        if (location) {
            const std::string location_text = user_location_description(location);
            msg.add_sub_message(MSG_FTK::E::CANNOT_SATISFY_LINK_SUBMESSAGE1(cell_text.c_str(), location_text.c_str()));
        } else {
            msg.add_sub_message(MSG_FTK::E::CANNOT_SATISFY_LINK_SUBMESSAGE2(cell_text.c_str()));
        }
    }
}

void FTK_MODULE::duplicate_atoms(const std::vector<CDB_ATOM_NODE*>& src_atoms,
                                 const std::vector<CDB_ATOM_NODE*>& dst_atoms, bool ignore_atoms_not_driving_dst,
                                 std::vector<CDB_ATOM_NODE*>& dup_atom_vec) {
    // The results are assigned rather than appended, and a non-empty vector is rejected up front.
    FTK_IE_UNLESS(dup_atom_vec.empty());
    if (m_debug) ftk_msg_debug("~~~~BEGIN FTK_MODULE::duplicate_atoms()~~~~");
    FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util = util();
    FTK_IE_UNLESS_TEXT(ftk_pp_util != NULL, "ftk_pp_util");
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_pp_util->get_amm_atom_mod_utility();
    FTK_IE_UNLESS_TEXT(amm_atom_mod_util != NULL, "amm_atom_mod_util");

    const AMM_ATOM_VECTOR sources(src_atoms.begin(), src_atoms.end());
    const AMM_ATOM_VECTOR destinations(dst_atoms.begin(), dst_atoms.end());
    AMM_ATOM_VECTOR dups;
    const bool ret = amm_atom_mod_util->duplicate_atoms(sources, dups, destinations, ignore_atoms_not_driving_dst);
    // The output is filled and the debug end marker written before ret is checked, so a failed
    // duplication still closes the debug bracket before the internal error.
    dup_atom_vec.assign(dups.begin(), dups.end());
    if (m_debug) ftk_msg_debug("~~~~END FTK_MODULE::duplicate_atoms()~~~~");
    FTK_IE_UNLESS(ret);
}
