/*
 * Implements the netlist walks declared in the header. Each walk resolves one terminal on the
 * given atom, then follows its single source upstream or its fan-out list downstream from
 * get_first_fanout in order, and passes the atom it reaches through the optional CUT_ATOM_FILTER.
 * Collecting walks avoid duplicates by linear search of the result vector. The delay-chain
 * variants share one recursive helper that puts a delay chain's downstream loads in place of the
 * chain itself and records every chain visited, so a loop of chains ends. No state is kept between
 * calls.
 */
#include "host/cut/cut_atom_util.h"

#include <algorithm>

#include "host/cdb/cga_interface.h"
#include "host/cut/cut_internal_error.h"
#include "host/cut/cut_lcell_util.h"

namespace {

// A null atom is rejected even when there is no filter, so every walk below returns or collects
// only non-null atoms.
bool accepted(const CDB_ATOM_NODE* atom, const CUT_ATOM_FILTER* filter) {
    return atom && (!filter || filter->accept(atom));
}

// DB_MAX_OUTPUT_PORT_TYPE matches any terminal and is checked first. Otherwise match_usage chooses
// between the terminal's usages (is_used_as) and the single port type it is filed under.
bool oterm_matches(const CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE oport, bool match_usage) {
    if (oport == DB_MAX_OUTPUT_PORT_TYPE) return true;
    return match_usage ? oterm->is_used_as(oport) : oterm->get_port_type() == oport;
}

// The search starts at index `from`, so entries the caller had before a call can be left out of
// the duplicate check. For example, with 3 prior entries and from = 3, only entries this call
// appended are searched.
bool contains(const CUT_ATOM_VECTOR& atoms, size_t from, const CDB_ATOM_NODE* atom) {
    return std::find(atoms.begin() + static_cast<std::ptrdiff_t>(from), atoms.end(), atom) != atoms.end();
}

// The fan-outs of `oterm`, with the fan-outs of every delay chain fed on its data input
// in that chain's place, in fan-out order; `visit` sees every other input terminal.
// A loop of delay chains is walked once.
template <class VISIT>
void walk_fanouts_skipping_delay_chains(const CDB_ATOM_OTERM* oterm, std::vector<const CDB_ATOM_NODE*>& chains,
                                        const VISIT& visit) {
    // A null terminal ends this branch of the walk. This covers a null atom at the top level and a
    // delay chain with no data output at a recursive step.
    if (!oterm) return;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        const CDB_ATOM_NODE* load = fanout->get_my_node();
        if (!load) continue;
        // Only the data input passes through; a delay chain's delay setting ends there.
        if (!load->is_delay_chain() || !fanout->is_used_as(DB_IPORT_DATAIN)) {
            visit(fanout);
            continue;
        }
        // A chain already in `chains` was expanded earlier in this walk, so it is skipped rather
        // than walked again. Without this, a loop of chains would recurse without end.
        if (std::find(chains.begin(), chains.end(), load) != chains.end()) continue;
        chains.push_back(load);
        // Only bit 0 of the chain's data output is followed. Its loads are visited in place of the
        // chain and in their own fan-out order, between the fan-outs of `oterm` that come before
        // and after the chain.
        walk_fanouts_skipping_delay_chains(load->get_output_term_by_type(DB_OPORT_DATAOUT, 0), chains, visit);
    }
}

}  // namespace

CDB_ATOM_ITERM* CUT_ATOM_UTIL::get_input_term_by_type(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                      unsigned short index) {
    return atom ? atom->get_input_term_by_type(port, index) : nullptr;
}

CDB_ATOM_OTERM* CUT_ATOM_UTIL::get_output_term_by_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                       unsigned short index) {
    return atom ? atom->get_output_term_by_type(port, index) : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport,
                                                      unsigned short index, const CUT_ATOM_FILTER* filter) {
    // Any output type is accepted, so only the input, its bit and the filter narrow the result.
    return get_atom_via_atom_iterm_oterm(atom, iport, DB_MAX_OUTPUT_PORT_TYPE, index, false, filter);
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport,
                                                      unsigned short index, bool match_usage,
                                                      const CUT_ATOM_FILTER* filter) {
    return get_atom_via_atom_iterm_oterm(atom, iport, DB_MAX_OUTPUT_PORT_TYPE, index, match_usage, filter);
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport,
                                                            DB_OUTPUT_PORT_TYPE oport, unsigned short index,
                                                            bool match_usage, const CUT_ATOM_FILTER* filter) {
    const CDB_ATOM_ITERM* iterm = get_input_term_by_type(atom, iport, index);
    // The source is followed only when cdb_is_connected reports the input connected, so get_source
    // is never called on an undriven input.
    if (!cdb_is_connected(iterm)) return nullptr;
    const CDB_ATOM_OTERM* source = iterm->get_source();
    if (!oterm_matches(source, oport, match_usage)) return nullptr;
    CDB_ATOM_NODE* driver = source->get_my_node();
    // The filter sees only the driver; an input driven by a rejected atom yields null, not the
    // next candidate.
    return accepted(driver, filter) ? driver : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                      unsigned short index, const CUT_ATOM_FILTER* filter) {
    const CDB_ATOM_OTERM* oterm = get_output_term_by_type(atom, oport, index);
    if (!oterm) return nullptr;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        // Loads are tried in fan-out order, and a fan-out with a null node is skipped because
        // accepted rejects null.
        if (accepted(fanout->get_my_node(), filter)) return fanout->get_my_node();
    }
    return nullptr;
}

CUT_ATOM_VECTOR CUT_ATOM_UTIL::get_atoms_via_atom_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                        unsigned short index, const CUT_ATOM_FILTER* filter) {
    CUT_ATOM_VECTOR atoms;
    const CDB_ATOM_OTERM* oterm = get_output_term_by_type(atom, oport, index);
    if (!oterm) return atoms;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        CDB_ATOM_NODE* load = fanout->get_my_node();
        // One atom can own several input terminals on the same net, for example two LUT inputs
        // tied together. It is appended only at its first fan-out.
        if (accepted(load, filter) && std::find(atoms.begin(), atoms.end(), load) == atoms.end())
            atoms.push_back(load);
    }
    return atoms;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_oterm_iterm(const CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE iport,
                                                      const CUT_ATOM_FILTER* filter) {
    if (!oterm) return nullptr;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        // An input is matched by usage, not by the port it is filed under; DB_MAX_INPUT_PORT_TYPE
        // lets every fan-out through.
        if (iport != DB_MAX_INPUT_PORT_TYPE && !fanout->is_used_as(iport)) continue;
        if (accepted(fanout->get_my_node(), filter)) return fanout->get_my_node();
    }
    return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_iterm_oterm(const CDB_ATOM_ITERM* iterm, DB_OUTPUT_PORT_TYPE oport) {
    if (!cdb_is_connected(iterm)) return nullptr;
    const CDB_ATOM_OTERM* source = iterm->get_source();
    // The output is matched by usage here, and there is no filter, so any driver whose output is
    // used as `oport` is returned.
    if (!oterm_matches(source, oport, true)) return nullptr;
    return source->get_my_node();
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_driving_wirelut_or_inverter_lut(const CDB_ATOM_NODE* atom) {
    if (!atom || !atom->is_lcell_comb()) return nullptr;
    CDB_LUTMASK mask;
    // The sum LUT mask decides the function; an atom whose mask cannot be read gives null.
    if (!cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_SUM, &mask)) return nullptr;
    // A function of exactly one input is that input or its inverse.
    int used_input = -1;
    // Counts the inputs the mask depends on, stopping at the second one. Example: a mask that
    // depends only on input 2 leaves used_input = 2, and the driver of CUT_LUT_INPUTS[2] is
    // returned. A constant mask depends on no input and gives null.
    for (unsigned i = 0; i < mask.get_num_inputs(); ++i) {
        if (mask.is_independent_of(i)) continue;
        if (used_input >= 0) return nullptr;
        used_input = static_cast<int>(i);
    }
    if (used_input < 0) return nullptr;
    return get_atom_via_atom_iterm(atom, CUT_LUT_INPUTS[used_input]);
}

void CUT_ATOM_UTIL::get_atoms_of_same_type_connected_in_series(CDB_ATOM_NODE* seed, DB_INPUT_PORT_TYPE iport,
                                                               DB_OUTPUT_PORT_TYPE oport, CUT_ATOM_VECTOR* series,
                                                               unsigned short iport_index, unsigned short oport_index,
                                                               const CUT_ATOM_FILTER* filter) {
    CUT_IE_UNLESS(seed != nullptr);
    CUT_IE_UNLESS(series != nullptr);
    // Entries the caller had before this call are neither searched nor changed; the series is
    // appended after them.
    const size_t first = series->size();
    CUT_ATOM_VECTOR upstream;
    // Walks upstream from the seed. It stops at an unconnected input, a source not filed under
    // exactly `oport` and `oport_index`, a driver that is the seed (the series is a loop), a
    // rejected driver, or a driver already seen.
    for (const CDB_ATOM_NODE* current = seed;;) {
        const CDB_ATOM_ITERM* iterm = current->get_input_term_by_type(iport, iport_index);
        if (!cdb_is_connected(iterm)) break;
        const CDB_ATOM_OTERM* source = iterm->get_source();
        if (source->get_port_type() != oport || source->get_literal_index() != oport_index) break;
        CDB_ATOM_NODE* driver = source->get_my_node();
        if (driver == seed || !accepted(driver, filter) || contains(upstream, 0, driver)) break;
        upstream.push_back(driver);
        current = driver;
    }
    // `upstream` is nearest-first, so it is reversed to list the series from its head. Example:
    // for a loop A to B to C to A with seed B, upstream is [A, C], and the series so far is C, A,
    // B.
    series->insert(series->end(), upstream.rbegin(), upstream.rend());
    series->push_back(seed);
    for (const CDB_ATOM_NODE* current = seed;;) {
        const CDB_ATOM_OTERM* oterm = current->get_output_term_by_type(oport, oport_index);
        if (!oterm) break;
        CDB_ATOM_NODE* next = nullptr;
        // Only the first fan-out filed under exactly `iport` and `iport_index` that the filter
        // accepts continues the series; other matching fan-outs are ignored.
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout && !next;
             fanout = fanout->get_next_fanout()) {
            if (fanout->get_port_type() == iport && fanout->get_literal_index() == iport_index &&
                accepted(fanout->get_my_node(), filter)) {
                next = fanout->get_my_node();
            }
        }
        // The check covers the upstream members too. In the loop example, B's next atom C is
        // already listed, so the series ends as C, A, B.
        if (!next || contains(*series, first, next)) break;
        series->push_back(next);
        current = next;
    }
}

void CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                        DB_INPUT_PORT_TYPE iport, CDB_ATOM_BASIC_TYPE type,
                                                        CUT_ATOM_VECTOR& atoms) {
    if (!atom) return;
    // Every bit of the output is walked, lowest first, and an atom reached through several bits is
    // appended once.
    const unsigned short width = atom->get_output_port_width(oport);
    for (unsigned short index = 0; index < width; ++index)
        get_atoms_via_atom_oterm_iterm_type(atom, oport, index, iport, type, atoms);
}

void CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                        unsigned short index, DB_INPUT_PORT_TYPE iport,
                                                        CDB_ATOM_BASIC_TYPE type, CUT_ATOM_VECTOR& atoms) {
    const CDB_ATOM_OTERM* oterm = get_output_term_by_type(atom, oport, index);
    if (!oterm) return;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        CDB_ATOM_NODE* load = fanout->get_my_node();
        // A null load or an input not used as `iport` is skipped; matching is by usage, not by
        // filed port.
        if (!load || (iport != DB_MAX_INPUT_PORT_TYPE && !fanout->is_used_as(iport))) continue;
        // The duplicate check scans the whole vector, so an atom the caller already had is not
        // appended again.
        if (load->get_basic_type() == type && !contains(atoms, 0, load)) atoms.push_back(load);
    }
}

void CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(const CDB_ATOM_NODE* atom,
                                                                          DB_OUTPUT_PORT_TYPE oport,
                                                                          DB_INPUT_PORT_TYPE iport,
                                                                          CDB_ATOM_BASIC_TYPE type,
                                                                          CUT_ATOM_VECTOR& atoms) {
    std::vector<const CDB_ATOM_NODE*> chains;
    const size_t first = atoms.size();
    // Only bit 0 of `oport` is walked. Delay chains reached on their data input are replaced by
    // their loads; a chain reached on any other input is visited like any other load.
    walk_fanouts_skipping_delay_chains(get_output_term_by_type(atom, oport), chains, [&](const CDB_ATOM_ITERM* fanout) {
        // The helper never visits a fan-out with a null node, so `load` can be used here without a
        // null check.
        CDB_ATOM_NODE* load = fanout->get_my_node();
        if (iport != DB_MAX_INPUT_PORT_TYPE && !fanout->is_used_as(iport)) return;
        // Duplicates are checked only among the entries appended by this call.
        if (load->get_basic_type() != type || contains(atoms, first, load)) return;
        atoms.push_back(load);
    });
}

CUT_ATOM_VECTOR CUT_ATOM_UTIL::get_atoms_via_atom_oterm_skip_delay_chains(const CDB_ATOM_NODE* atom,
                                                                          DB_OUTPUT_PORT_TYPE oport,
                                                                          unsigned short index,
                                                                          const CUT_ATOM_FILTER* filter) {
    CUT_ATOM_VECTOR atoms;
    std::vector<const CDB_ATOM_NODE*> chains;
    walk_fanouts_skipping_delay_chains(
        get_output_term_by_type(atom, oport, index), chains, [&](const CDB_ATOM_ITERM* fanout) {
            CDB_ATOM_NODE* load = fanout->get_my_node();
            // Unlike the typed walk, this one honours `index` and filters with the
            // CUT_ATOM_FILTER, and its duplicate check scans the whole vector it builds.
            if (accepted(load, filter) && !contains(atoms, 0, load)) atoms.push_back(load);
        });
    return atoms;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm_skip_delay_chains(const CDB_ATOM_NODE* atom,
                                                                        DB_INPUT_PORT_TYPE iport, unsigned short index,
                                                                        const CUT_ATOM_FILTER* filter) {
    std::vector<const CDB_ATOM_NODE*> chains;
    // Only the first hop uses `index`; every hop through a delay chain follows that chain's data
    // input, bit 0.
    CDB_ATOM_NODE* driver = get_atom_via_atom_iterm(atom, iport, index);
    while (driver && driver->is_delay_chain()) {
        // A loop of delay chains with no other driver gives null.
        if (std::find(chains.begin(), chains.end(), driver) != chains.end()) return nullptr;
        chains.push_back(driver);
        driver = get_atom_via_atom_iterm(driver, DB_IPORT_DATAIN);
    }
    // Delay chains passed through are not given to the filter; only the final non-chain driver is.
    return accepted(driver, filter) ? driver : nullptr;
}
