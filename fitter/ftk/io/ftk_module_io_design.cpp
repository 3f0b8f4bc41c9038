/*
 * Builds the fitter's placement cells for a design's I/O from its netlist atoms and reports the
 * I/O atoms it could not place in a cell. create_design first makes one bank cell per I/O bank
 * section that assigns a VCCIO voltage. It then scans every atom id to fill the pad hash and the
 * pool of unclustered I/O atoms, and builds one IO_CLUSTER per positive pad in ascending id order,
 * taking each member atom out of the pool as its cell is made. validate_design later reports
 * whatever stays in the pool without a cell and collects clusters that feed clocks. cleanup_design
 * empties all of this per-run state so the sequence can run again.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_io.h"
#include "host/cut/cut_atom_util.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dstr/dstr_translator.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/gen/gen_profile_bins.h"
#include "host/hdb/hdb_cmp_action_pt_instance.h"
#include "host/hdb/hdb_sections_col.h"
#include "host/msg/msg.h"

namespace {

// The same title is given to open and close, so the profile bin opened at the start of
// create_design is the one closed at its end.
const char* const FTK_CREATE_DESIGN_TITLE = "FTK_MODULE_IO::create_design";
const int FTK_CREATE_DESIGN_PROFILE_LEVEL = 0x7fffffff;

// The implementations of registers inside I/O cells.
const DEV_PHYS_IMPL_ENUM FTK_FIRST_IO_FF_IMPL = DEV_PHYS_IMPL_IO_INPUT_FF;
// scan_netlist_for_io_atoms treats an FF as an I/O atom only when its mode lies in this inclusive
// range, so the range depends on the order of the enum values from the input FF to the auxiliary
// FF.
const DEV_PHYS_IMPL_ENUM FTK_LAST_IO_FF_IMPL = DEV_PHYS_IMPL_IO_AUX_FF;

// The host's section type of I/O banks and its variable of a bank's VCCIO.
const int FTK_IO_BANK_SECTION_TYPE = 22;
const ACF_VARIABLE_TYPE_ENUM FTK_IO_BANK_VCCIO_VARIABLE = static_cast<ACF_VARIABLE_TYPE_ENUM>(542);

// add_bonded_requirements reads the locked location through this selector, the in-force source
// with index 0.
constexpr FMAIN_CONSTRAINT_SOURCE FTK_LOCKED_PART_SELECTOR(FMAIN_CONSTRAINT_SOURCE_IN_FORCE, 0);

// The standard indexes the per-standard tables: one out of range is a broken netlist.
DEV_IO_STANDARD_ENUM ftk_checked_io_std(const CUT_ATOM_IO* cut_atom_io, CDB_ATOM_NODE* pad) {
    const DEV_IO_STANDARD_ENUM io_std = cut_atom_io->get_atom_io_std_using_cga(pad);
    // The stop comes before any table lookup, so s_io_std_symbols, s_vccio_for_std, s_vref_for_std
    // and s_vccpd_for_std are never read out of range.
    if (!(io_std >= 0 && io_std < DEV_IO_STANDARD_MAX)) FTK_IE("io_std >= 0 && io_std < DEV_IO_STANDARD_MAX");
    return io_std;
}

// Voltages whose VCCPD input-only pads need not match when VCCIO checks of inputs are off.
const DEV_VOLTAGE_ENUM s_skippable_input_vccpds[] = {static_cast<DEV_VOLTAGE_ENUM>(26),
                                                     static_cast<DEV_VOLTAGE_ENUM>(25)};

// Element kinds of member cells that sit at another kind's sub-location.
struct FTK_MEMBER_ELEMENT_MAPPING {
    DEV_ELEMENT_ENUM from;
    DEV_ELEMENT_ENUM to;
};
// create_io_member_cell tests a kind against every entry and replaces it on a match; since no `to`
// value is also a `from`, a kind changes at most once.
const FTK_MEMBER_ELEMENT_MAPPING s_member_element_mappings[] = {
    {DEV_ELEMENT_DDIO_IN, DEV_ELEMENT_MP_DDIO_IN},
    {DEV_ELEMENT_DDIO_OUT, DEV_ELEMENT_MP_DDIO_OUT},
    {DEV_ELEMENT_DDIO_OE, DEV_ELEMENT_MP_DDIO_OE},
};

struct FTK_PATH_NAME {
    DEV_ELEMENT_ENUM kind;
    const char* suffix;
};
// create_io_path_cell appends the suffix to the cluster's name, so "a~CLUSTER" with the output
// path kind gives "a~CLUSTER (OUT Path)"; a kind not listed stops the run.
const FTK_PATH_NAME s_path_names[] = {
    {DEV_ELEMENT_IO_OUTPUT_PATH, " (OUT Path)"},
    {DEV_ELEMENT_IO_INPUT_PATH, " (IN Path)"},
    {DEV_ELEMENT_IO_OE_PATH, " (OE Path)"},
};

// These kinds are I/O atoms unconditionally; FFs, duty cycle adjustments and delay chains are
// judged separately by scan_netlist_for_io_atoms.
bool ftk_is_io_atom_kind(const CDB_ATOM_NODE* atom) {
    return atom->is_io_pad() || atom->is_io_ibuf() || atom->is_io_obuf() || atom->is_pseudo_diff_out() ||
           atom->is_ddio_oe() || atom->is_ddio_out() || atom->is_ddio_in() || atom->is_output_phase_alignment() ||
           atom->is_input_phase_alignment() || atom->is_half_rate_input() || atom->is_io_config() ||
           atom->is_read_fifo() || atom->is_read_fifo_read_clock_select() || atom->is_ir_fifo_userdes();
}

using FTK_ATOM_ENTRIES = std::vector<std::pair<unsigned int, CDB_ATOM_NODE*>>;

// The hash's entries in ascending atom id.
template <class HASH>
FTK_ATOM_ENTRIES ftk_entries_by_id(const HASH& hash) {
    FTK_ATOM_ENTRIES entries;
    for (auto it = hash.begin(); it != hash.end(); ++it) entries.emplace_back(it.key(), it.value());
    // Pairs sort by id first and ids are unique keys, so the result does not depend on the hash's
    // iteration order and cells are created in the same order on every run.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// With the defaults, a requirement has no value and an amount of 1, and its last argument is 0.
FPP_REQUIREMENT ftk_requirement(const FPP_SYMBOL& name, const FPP_SYMBOL& value = FPP_NULL, int amount = 1) {
    return FPP_REQUIREMENT(name, value, amount, 0);
}

}  // namespace

bool FTK_MODULE_IO::create_design() {
    GEN_PROFILE_BINS::open("FTK", FTK_CREATE_DESIGN_TITLE, FTK_CREATE_DESIGN_PROFILE_LEVEL);
    m_fio_mgr = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(m_fio_mgr != NULL);
    // A non-empty pad-to-cluster hash means an earlier run was not followed by cleanup_design, so
    // a second call without cleanup stops here.
    FTK_IE_UNLESS(m_pad_atom_id_to_cell_hash.size() == 0);
    FTK_IE_UNLESS(m_fpp_design != 0);

    // Bank cells come first, and the netlist scan must precede clustering because
    // create_io_member_cell draws atoms from the pool that the scan fills.
    create_io_bank_cells();
    scan_netlist_for_io_atoms();
    const FTK_ATOM_ENTRIES pads = ftk_entries_by_id(m_pad_atom_hash);
    // Pads rejected by load_positive_buffers are not clustered here; create_io_cluster_cell counts
    // them in m_num_skipped_pad_atoms.
    for (const auto& entry : pads) create_io_cluster_cell(entry.second);

    ftk_msg_debug("Identified %d pads; clustered %d and skipped %d", static_cast<int>(m_pad_atom_hash.size()),
                  static_cast<int>(m_pad_atom_id_to_cell_hash.size()), m_num_skipped_pad_atoms);

    std::map<std::string, int> vccio_counts;
    // Each clustered pad is tallied under the VCCIO value of its enclosing cluster; std::map keeps
    // the voltage names sorted for the summary printed below.
    for (const auto& entry : pads) {
        if (m_pad_atom_id_to_cell_hash.find(entry.first) == m_pad_atom_id_to_cell_hash.end()) {
            ftk_msg_debug("\tDidn't cluster atom id %d (%s)", static_cast<int>(entry.first),
                          get_atom_name(entry.second).c_str());
            continue;
        }
        const FPP_CELL* pad_cell = m_fpp_design->get_cell_by_payload(entry.first);
        const FPP_CELL* cluster = pad_cell ? pad_cell->ancestor(IO_CLUSTER) : nullptr;
        if (cluster != nullptr && cluster->has_requirement(VCCIO))
            ++vccio_counts[cluster->requirement(VCCIO).value().name()];
    }
    // Every pad must be either clustered or skipped: with 10 pads, 8 clusters and 1 skip, the sum
    // of 9 stops the run.
    if (m_pad_atom_id_to_cell_hash.size() + m_num_skipped_pad_atoms != m_pad_atom_hash.size())
        FTK_IE("This design contains an I/O hardware configuration that is not currently supported by Norvane");

    ftk_msg_debug("Summary of VCCIO pads:");
    ftk_msg_debug("%10s %4s", "voltage", "#");
    for (const auto& count : vccio_counts) ftk_msg_debug("%10s %4d", count.first.c_str(), count.second);
    GEN_PROFILE_BINS::close(FTK_CREATE_DESIGN_TITLE);
    return true;
}

void FTK_MODULE_IO::scan_netlist_for_io_atoms() {
    FTK_IE_UNLESS_TEXT(m_pad_atom_hash.size() == 0, "m_pad_atom_hash.empty()");
    FTK_IE_UNLESS_TEXT(m_unclustered_io_atom_hash.size() == 0, "m_unclustered_io_atom_hash.empty()");
    FTK_IE_UNLESS(m_obuf_to_dca_map.empty());
    if (m_debug) ftk_msg_debug("BIN      FTK_MODULE_IO::scan_netlist_for_io_atoms");

    // Ids run from 0 to the maximum inclusive, and ids with no atom return null and are passed
    // over.
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int id = 0; id <= max_atom_id; ++id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        bool is_io_atom = false;
        if (atom->is_ff()) {
            is_io_atom = atom->get_mode() >= FTK_FIRST_IO_FF_IMPL && atom->get_mode() <= FTK_LAST_IO_FF_IMPL;
        } else if (ftk_is_io_atom_kind(atom)) {
            is_io_atom = true;
        } else if (atom->is_duty_cycle_adjustment()) {
            CDB_ATOM_NODE* obuf = get_obuf_from_duty_cycle_adjustment(atom);
            FTK_IE_UNLESS(obuf);
            m_obuf_to_dca_map[obuf] = atom;
            is_io_atom = true;
        } else if (atom->is_delay_chain()) {
            // A delay chain counts as I/O unless is_delay_chain_part_of_dqs_lb_path reports it.
            is_io_atom = !is_delay_chain_part_of_dqs_lb_path(atom);
        }
        // Pads are recorded whatever is_io_atom says; since ftk_is_io_atom_kind accepts pads, each
        // pad also enters the unclustered pool.
        if (atom->is_io_pad()) m_pad_atom_hash[atom->get_id()] = atom;
        if (!is_io_atom) continue;
        // This pool is what create_io_member_cell removes atoms from; any atom left in it is
        // reported by validate_design.
        m_unclustered_io_atom_hash[atom->get_id()] = atom;
        if (m_debug) ftk_msg_debug("BIN         %s  %s", atom_to_string(atom).c_str(), atom_location_text(atom).c_str());
    }
}

void FTK_MODULE_IO::create_io_cluster_cell(CDB_ATOM_NODE* pad) {
    FTK_IE_UNLESS_TEXT(m_fpp_design, "m_fpp_design");
    FTK_IE_UNLESS(pad != NULL && pad->is_io_pad());
    CDB_ATOM_NODE* ibuf = nullptr;
    CDB_ATOM_NODE* obuf = nullptr;
    // A pad that is the negative side of either buffer gets no cluster of its own; it joins its
    // positive pad's cluster through add_diff_input or add_diff_output.
    if (!load_positive_buffers(pad, &ibuf, &obuf)) {
        ++m_num_skipped_pad_atoms;
        return;
    }
    FPP_CELL* cluster = create_basic_io_cluster_cell(pad, ibuf, obuf);
    CDB_ATOM_NODE* io_config = nullptr;
    // io_config is passed through each path builder and its member cell is made once, after all
    // paths, so a config atom shared by the paths is taken from the pool only once.
    if (ibuf != nullptr) create_io_input_path_cells(cluster, ibuf, &io_config);
    if (obuf != nullptr) {
        create_io_oe_path_cells(cluster, obuf, &io_config);
        create_io_output_path_cells(cluster, obuf, &io_config);
    }
    if (io_config != nullptr) create_io_member_cell(cluster, io_config);
}

// Both output parameters are always written, even when the result is false; the result is true
// only when the pad is the positive side of every buffer it has.
bool FTK_MODULE_IO::load_positive_buffers(CDB_ATOM_NODE* pad, CDB_ATOM_NODE** ibuf, CDB_ATOM_NODE** obuf) {
    FTK_IE_UNLESS_TEXT(pad != NULL, "pad_atom != NULL");
    FTK_IE_UNLESS_TEXT(obuf != NULL, "obuf_atom_ptr != NULL");
    FTK_IE_UNLESS_TEXT(ibuf != NULL, "ibuf_atom_ptr != NULL");
    if (m_debug) ftk_msg_debug("BIN            ::load_positive_buffers");

    bool neg_out = false;
    *obuf = m_cut_atom_io->get_output_buffer(pad, &neg_out);
    CDB_ATOM_NODE* neg_pad = nullptr;
    // If the pad's own output buffer sits on the complement output of a pseudo differential
    // splitter, the pair lookup returns this same pad as the negative pad, so the pad is marked
    // negative.
    if (!neg_out && load_pseudo_differential_atoms(pad, &neg_pad, nullptr, nullptr) && neg_pad == pad) neg_out = true;
    bool neg_in = false;
    *ibuf = m_cut_atom_io->get_input_buffer(pad, &neg_in);
    // Disagreement only prints a warning; either negative flag still makes the result false.
    if (*ibuf != nullptr && *obuf != nullptr && neg_in != neg_out)
        ftk_msg_debug("WARNING: FTK_MODULE_IO::load_positive_buffers: IO pad state inconsistent!");
    return !neg_in && !neg_out;
}

// Follows pad, output buffer, pseudo differential splitter, then the splitter's complement output
// to the other buffer and its pad; returns false with the outputs untouched when there is no
// output buffer, when the buffer already has a true negative pad, or when no splitter feeds it.
// Null output pointers are allowed.
bool FTK_MODULE_IO::load_pseudo_differential_atoms(CDB_ATOM_NODE* pad, CDB_ATOM_NODE** neg_pad,
                                                   CDB_ATOM_NODE** neg_obuf, CDB_ATOM_NODE** pseudo) {
    FTK_IE_UNLESS_TEXT(pad->is_io_pad(), "pad_atom->is_io_pad()");
    CDB_ATOM_NODE* obuf = m_cut_atom_io->get_output_buffer(pad);
    if (obuf == nullptr) return false;
    FTK_IE_UNLESS(obuf->is_io_obuf());
    // A buffer with its own negative pad is truly differential and is handled by add_diff_output,
    // not as a pseudo pair.
    if (m_cut_atom_io->get_pad_from_buffer(obuf, false) != nullptr) return false;

    CDB_ATOM_NODE* splitter = CUT_ATOM_UTIL::get_atom_via_atom_iterm(obuf, DB_IPORT_BUFFER_IN);
    if (splitter == nullptr || !splitter->is_pseudo_diff_out()) return false;
    CDB_ATOM_NODE* other_obuf = CUT_ATOM_UTIL::get_atom_via_atom_oterm(splitter, DB_OPORT_BUFFER_OUT_BAR);
    FTK_IE_UNLESS(other_obuf && other_obuf->is_io_obuf());
    CDB_ATOM_NODE* other_pad = m_cut_atom_io->get_pad_from_buffer(other_obuf, true);
    FTK_IE_UNLESS(other_pad && other_pad->is_io_pad());

    if (neg_pad != nullptr) *neg_pad = other_pad;
    if (neg_obuf != nullptr) *neg_obuf = other_obuf;
    if (pseudo != nullptr) *pseudo = splitter;
    return true;
}

FPP_CELL* FTK_MODULE_IO::create_basic_io_cluster_cell(CDB_ATOM_NODE* pad, CDB_ATOM_NODE* ibuf, CDB_ATOM_NODE* obuf) {
    FTK_IE_UNLESS_TEXT(pad && pad->is_io_pad(), "pad_atom && pad_atom->is_io_pad()");
    // The cluster takes the pad's name plus "~CLUSTER", so pad "d0" yields "d0~CLUSTER", and it is
    // recorded in the pad hash before any member is made.
    FPP_CELL* cluster = create_cell(IO_CLUSTER, get_atom_name(pad) + "~CLUSTER");
    FTK_IE_UNLESS_TEXT(cluster, "io_cluster");
    m_pad_atom_id_to_cell_hash[pad->get_id()] = cluster;

    create_io_member_cell(cluster, pad);
    FPP_CELL* neg_in = nullptr;
    FPP_CELL* neg_out = nullptr;
    if (ibuf != nullptr) {
        create_io_member_cell(cluster, ibuf);
        cluster->add_requirement(ftk_requirement(TYPE, IO_INPUT_BUFFER));
        neg_in = add_diff_input(cluster, pad, ibuf);
    }
    if (obuf != nullptr) {
        create_io_member_cell(cluster, obuf);
        cluster->add_requirement(ftk_requirement(TYPE, IO_OUTPUT_BUFFER));
        neg_out = add_diff_output(cluster, pad, obuf);
        // add_diff_output reuses a negative pad cell that add_diff_input already made, so both
        // sides point to one cell when they share a pad; two different cells mean two negative
        // pads.
        if (neg_in != nullptr && neg_out != nullptr && neg_in != neg_out)
            FTK_IE("Found more than one negative pad associated with an IO_CLUSTER");
    }
    // SE_IO is added only when neither direction is differential.
    if (neg_in == nullptr && neg_out == nullptr) cluster->add_requirement(ftk_requirement(SE_IO));

    add_iostd_requirements(cluster, pad);
    // Bonding is added after the differential members exist, so its count of IO_PAD children
    // includes the negative pad.
    add_bonded_requirements(cluster, pad);
    add_programming_pad_requirements(cluster, pad);
    add_jtag_pad_requirements(cluster, pad);
    // GPIO depends on the two pad-kind requirements added just above, so it must come after them.
    if (!cluster->has_requirement(PROGRAMMING_PAD) && !cluster->has_requirement(JTAG_PAD))
        cluster->add_requirement(ftk_requirement(GPIO));
    return cluster;
}

FPP_CELL* FTK_MODULE_IO::add_diff_input(FPP_CELL* cluster, CDB_ATOM_NODE* pad, CDB_ATOM_NODE* ibuf) {
    FTK_IE_UNLESS_TEXT(pad == m_cut_atom_io->get_pad_from_buffer(ibuf, true),
                       "pad_atom == m_cut_atom_io->get_pad_from_buffer(ibuf_atom, true)");
    // The assertion above shows that true selects the positive pad, so false yields the negative
    // pad, or null for a single-ended input.
    CDB_ATOM_NODE* neg = m_cut_atom_io->get_pad_from_buffer(ibuf, false);
    if (neg == nullptr) return nullptr;
    FPP_CELL* neg_pad_cell = create_io_member_cell(cluster, neg);
    FTK_IE_UNLESS(neg_pad_cell);
    neg_pad_cell->add_requirement(ftk_requirement(NEGATIVE_PAD));
    cluster->add_requirement(ftk_requirement(DIFF_IO_IN));
    return neg_pad_cell;
}

FPP_CELL* FTK_MODULE_IO::add_diff_output(FPP_CELL* cluster, CDB_ATOM_NODE* pad, CDB_ATOM_NODE* obuf) {
    FTK_IE_UNLESS_TEXT(pad == m_cut_atom_io->get_pad_from_buffer(obuf, true),
                       "pad_atom == m_cut_atom_io->get_pad_from_buffer(obuf_atom, true)");
    CDB_ATOM_NODE* neg = m_cut_atom_io->get_pad_from_buffer(obuf, false);
    CDB_ATOM_NODE* neg_obuf = nullptr;
    CDB_ATOM_NODE* pseudo = nullptr;
    bool pseudo_diff = false;
    // Without a true negative pad, a pseudo differential pair is tried; the assertion rules out
    // the case where this pad is itself the complement side.
    if (neg == nullptr) {
        pseudo_diff = load_pseudo_differential_atoms(pad, &neg, &neg_obuf, &pseudo);
        FTK_IE_UNLESS_TEXT(pad != neg, "pad_atom != neg_pad_atom");
        if (neg == nullptr) return nullptr;
    }
    // The lookup by payload finds a negative pad cell already made by add_diff_input; making a
    // second one would stop, because the atom has already left the unclustered pool.
    FPP_CELL* cell = m_fpp_design->get_cell_by_payload(neg->get_id());
    if (cell == nullptr) {
        cell = create_io_member_cell(cluster, neg);
        cell->add_requirement(ftk_requirement(NEGATIVE_PAD));
    }
    if (!pseudo_diff) {
        cluster->add_requirement(ftk_requirement(DIFF_IO_OUT));
        return cell;
    }
    // A pseudo pair adds the splitter and the complement output buffer to the cluster, the latter
    // marked NEGATIVE_OBUF.
    create_io_member_cell(cluster, pseudo);
    cluster->add_requirement(ftk_requirement(PSEUDO_DIFF_IO_OUT));
    FPP_CELL* neg_obuf_cell = create_io_member_cell(cluster, neg_obuf);
    neg_obuf_cell->add_requirement(ftk_requirement(NEGATIVE_OBUF));
    return cell;
}

CDB_ATOM_NODE* FTK_MODULE_IO::get_obuf_from_duty_cycle_adjustment(CDB_ATOM_NODE* dca) {
    FTK_IE_UNLESS_TEXT(dca && dca->is_duty_cycle_adjustment(), "dca_atom && dca_atom->is_duty_cycle_adjustment()");
    CDB_ATOM_NODE* x = nullptr;
    // Walks forward from the first fanout of the phase clock output through an optional DDIO, any
    // FFs, any delay chains and an optional pseudo differential splitter; for example, DCA to DDIO
    // out to FF to two delay chains to output buffer.
    const CUT_ATOM_VECTOR fanouts = CUT_ATOM_UTIL::get_atoms_via_atom_oterm(dca, DB_OPORT_PHASE_CLKOUT);
    if (!fanouts.empty()) x = fanouts.front();
    if (x != nullptr && (x->is_ddio_oe() || x->is_ddio_out()))
        x = CUT_ATOM_UTIL::get_atom_via_atom_oterm(x, DB_OPORT_DATAOUT);
    while (x != nullptr && x->is_ff()) x = CUT_ATOM_UTIL::get_atom_via_atom_oterm(x, DB_OPORT_Q);
    // The loop leaves x at the first atom after the last delay chain in the run, or null when the
    // chain has no successor.
    while (x != nullptr && x->is_delay_chain()) {
        CDB_ATOM_NODE* next = CUT_ATOM_UTIL::get_atom_via_atom_oterm(x, DB_OPORT_DATAOUT);
        if (next == nullptr || !next->is_delay_chain()) {
            x = next;
            break;
        }
        x = next;
    }
    // The splitter's positive output leads to the output buffer; any other end stops the run.
    if (x != nullptr && x->is_pseudo_diff_out()) x = CUT_ATOM_UTIL::get_atom_via_atom_oterm(x, DB_OPORT_BUFFER_OUT);
    if (x == nullptr || !x->is_io_obuf()) FTK_IE("Couldn't relate duty_cycle_adjustment to any IO Pad");
    return x;
}

FPP_CELL* FTK_MODULE_IO::create_io_member_cell(FPP_CELL* parent, CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS_TEXT(parent, "parent_cell");
    FTK_IE_UNLESS_TEXT(atom, "atom");
    // A kind that is invalid, or that is absent from m_io_dev_element_index_map after mapping,
    // stops the run before any cell is made.
    DEV_ELEMENT_ENUM kind = atom->get_dev_element_enum();
    for (const FTK_MEMBER_ELEMENT_MAPPING& mapping : s_member_element_mappings)
        if (kind == mapping.from) kind = mapping.to;
    if (kind == DEV_ELEMENT_INVALID || m_io_dev_element_index_map.find(kind) == m_io_dev_element_index_map.end())
        FTK_IE("Unrecognized subblk of a composite IO");

    FPP_CELL* cell = create_cell(get_symbol_by_dev_element_enum(kind), atom);
    if (atom->is_ddio_out()) {
        // DDIO output cells require HALF_RATE or FULL_RATE; other modal atoms above mode 1 stop
        // the run, while FFs are exempt because their modes are the I/O register implementations.
        cell->add_requirement(ftk_requirement(is_half_rate_ddio_out(atom) ? HALF_RATE : FULL_RATE));
    } else if (atom->is_modal() && !atom->is_ff() && atom->get_mode() > 1) {
        FTK_IE("TODO: Support for non-default impl modes doesn't exist yet.");
    }
    if (atom->is_delay_chain()) add_delay_chain_requirements(cell);

    // Each atom can be clustered only once: the first call removes it from the pool, and any later
    // call for the same atom stops here.
    const FTK_ATOM_BY_ID_MAP::ITERATOR found = m_unclustered_io_atom_hash.find(atom->get_id());
    if (found == m_unclustered_io_atom_hash.end()) {
        ftk_msg_debug(
            "Error: couldn't cluster I/O atom %d into a cell. (Maybe atom has already been processed?)",
            static_cast<int>(atom->get_id()));
        FTK_IE("I/O FPP_CELL clustering error - atom not found in m_unclustered_io_atom_hash");
    }
    m_unclustered_io_atom_hash.erase(found);
    parent->add_child(cell);
    // Only pin atoms are registered with this module.
    if (atom->is_pin()) cell->register_module(this);
    return cell;
}

FPP_CELL* FTK_MODULE_IO::create_io_path_cell(FPP_CELL* parent, DEV_ELEMENT_ENUM path_kind,
                                             const std::vector<CDB_ATOM_NODE*>& atoms) {
    // An empty atom list makes no path cell and returns null.
    if (atoms.empty()) return nullptr;
    FTK_IE_UNLESS_TEXT(parent, "parent_cell");
    FTK_IE_UNLESS_TEXT(parent->type() == IO_CLUSTER, "parent_cell->type() == IO_CLUSTER");
    const char* suffix = nullptr;
    // The kinds in the table are distinct, so at most one entry matches.
    for (const FTK_PATH_NAME& path_name : s_path_names)
        if (path_name.kind == path_kind) suffix = path_name.suffix;
    if (suffix == nullptr) {
        const std::string text = "FTK_MODULE_IO::create_io_path_cell: Illegal DEV_ELEMENT_ENUM for I/O Path: " +
                                 dstr_get_debug_string(path_kind);
        FTK_IE(text.c_str());
    }
    FPP_CELL* path = create_cell(get_symbol_by_dev_element_enum(path_kind), parent->name() + suffix);
    for (CDB_ATOM_NODE* atom : atoms) create_io_member_cell(path, atom);
    parent->add_child(path);
    return path;
}

void FTK_MODULE_IO::add_iostd_requirements(FPP_CELL* cell, CDB_ATOM_NODE* pad) {
    const DEV_IO_STANDARD_ENUM io_std = ftk_checked_io_std(m_cut_atom_io, pad);
    cell->add_requirement(ftk_requirement(IOSTD, s_io_std_symbols[io_std]));
    for (CUT_ATOM_IO_PAD_KIND kind :
         {CUT_ATOM_IO_PAD_KIND_PROGRAMMING, CUT_ATOM_IO_PAD_KIND_JTAG, CUT_ATOM_IO_PAD_KIND_DEDICATED}) {
        // The I/O standard is always added, but programming, JTAG and dedicated pads get no VCCIO,
        // VREF or VCCPD requirement.
        if (m_cut_atom_io->is_pad_of_kind(pad, kind)) return;
    }
    const FPP_SYMBOL vccio = get_vccio_requirement_for_pad(pad);
    const FPP_SYMBOL vccpd = get_vccpd_requirement_for_pad(pad);
    const FPP_SYMBOL vref = get_vref_requirement_for_pad(pad);
    const char* std_text = s_io_std_symbols[io_std].cname();
    if (vccio != FPP_NULL) {
        cell->add_requirement(ftk_requirement(VCCIO, vccio));
        if (m_debug) ftk_msg_debug("ADDING vccio %s for iostd %s pin: %s", vccio.cname(), std_text, cell->cname());
    }
    if (vref != FPP_NULL) {
        cell->add_requirement(ftk_requirement(VREF, vref));
        if (m_debug) ftk_msg_debug("Adding vref %s for iostd %s pin %s", vref.cname(), std_text, cell->cname());
    }
    if (vccpd != FPP_NULL) {
        cell->add_requirement(ftk_requirement(VCCPD, vccpd));
        if (m_debug) ftk_msg_debug("Adding vccpd %s for iostd %s pin %s", vccpd.cname(), std_text, cell->cname());
    }
}

FPP_SYMBOL FTK_MODULE_IO::get_vccio_requirement_for_pad(CDB_ATOM_NODE* pad) {
    const DEV_IO_STANDARD_ENUM io_std = ftk_checked_io_std(m_cut_atom_io, pad);
    FPP_SYMBOL result = s_vccio_for_std[io_std];
    // Input-only pads whose standard is powered by VCCPD carry no VCCIO requirement; a pad used as
    // output always keeps the table value.
    if (!pad->is_used_as_output() && is_input_powered_by_vccpd(io_std)) result = FPP_NULL;
    if (m_skip_fpp_vccio_checking_for_inputs && !pad->is_used_as_output()) result = FPP_NULL;
    return result;
}

FPP_SYMBOL FTK_MODULE_IO::get_vref_requirement_for_pad(CDB_ATOM_NODE* pad) {
    // Only pads used as inputs get a VREF requirement.
    if (!pad->is_used_as_input()) return FPP_NULL;
    return s_vref_for_std[ftk_checked_io_std(m_cut_atom_io, pad)];
}

FPP_SYMBOL FTK_MODULE_IO::get_vccpd_requirement_for_pad(CDB_ATOM_NODE* pad) {
    const FPP_SYMBOL result = s_vccpd_for_std[ftk_checked_io_std(m_cut_atom_io, pad)];
    // When input VCCIO checks are off, an input-only pad drops its VCCPD requirement if it equals
    // one of the listed voltages; other voltages are kept.
    if (m_skip_fpp_vccio_checking_for_inputs && !pad->is_used_as_output()) {
        for (DEV_VOLTAGE_ENUM voltage : s_skippable_input_vccpds)
            if (result == s_voltage_symbols[voltage]) return FPP_NULL;
    }
    return result;
}

void FTK_MODULE_IO::add_bonded_requirements(FPP_CELL* cell, CDB_ATOM_NODE* pad) {
    // Only pads with a location index of -1 reach the checks below.
    if (pad->get_location_index() != -1) return;
    FMAIN_LOCATION_CONSTRAINT constraint;
    m_fitcc_design->get_pre_or_post_fit_location_constraint(static_cast<int>(pad->get_id()), constraint);
    FMAIN_LOCKED_CONSTRAINT locked;
    // A pad locked exactly to a location that resolves to a legal global id needs no bonding
    // requirement, while an exact lock to an illegal one stops the run.
    if (constraint.get_locked_constraint(locked, FTK_LOCKED_PART_SELECTOR) && locked.is_specified_exactly()) {
        const DEV_GLOBAL_ID gid =
            m_fitcc_device->get_gid_for_atom(pad, locked.get_x(), locked.get_y(), locked.get_sub_location());
        if (gid != DEV_ILLEGAL_GLOBAL_ID) return;
        FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    }
    const std::vector<FPP_CELL*> pads = cell->children(IO_PAD);
    FTK_IE_UNLESS(pads.size() > 0);
    // The amount equals the cluster's pad count, so a differential cluster holding a positive and
    // a negative pad requires two bonded pads.
    cell->add_requirement(ftk_requirement(BONDED_IO_PAD, FPP_NULL, static_cast<int>(pads.size())));
}

void FTK_MODULE_IO::add_programming_pad_requirements(FPP_CELL* cell, CDB_ATOM_NODE* pad) {
    if (m_cut_atom_io->is_pad_of_kind(pad, CUT_ATOM_IO_PAD_KIND_PROGRAMMING))
        cell->add_requirement(ftk_requirement(PROGRAMMING_PAD));
}

void FTK_MODULE_IO::add_jtag_pad_requirements(FPP_CELL* cell, CDB_ATOM_NODE* pad) {
    if (m_cut_atom_io->is_pad_of_kind(pad, CUT_ATOM_IO_PAD_KIND_JTAG)) cell->add_requirement(ftk_requirement(JTAG_PAD));
}

bool FTK_MODULE_IO::do_io_config_conflict_check(FPP_CELL* io_parent_cell, CDB_ATOM_NODE* config1,
                                                CDB_ATOM_NODE* config2) {
    FTK_IE_UNLESS_TEXT(io_parent_cell && io_parent_cell->type() == IO_CLUSTER,
                       "io_parent_cell && io_parent_cell->type() == IO_CLUSTER");
    // Returns true or stops the run; a null on either side, or the same atom twice, passes.
    if (config1 != nullptr && config2 != nullptr && config1 != config2) {
        const std::string text = "More than one IO_CONFIG primitive is associated with I/O \"" +
                                 io_parent_cell->name() + "\".  I/O config #1=" + std::to_string(config1->get_id()) +
                                 ", #2=" + std::to_string(config2->get_id());
        FTK_IE(text.c_str());
    }
    return true;
}

bool FTK_MODULE_IO::validate_design() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip = cfg_is_on("ftk_module_io_skip_validate_design", false);
    // Every unreported atom in the pool that has no cell is reported, in ascending id order, as
    // one error with one sub-message per atom.
    if (s_skip) return true;

    MSG_POST* error = nullptr;
    int num_unclustered = 0;
    for (const auto& entry : ftk_entries_by_id(m_unclustered_io_atom_hash)) {
        // An atom that is still in this pool but already has a cell made elsewhere is not
        // reported.
        if (m_fpp_design->get_cell_by_payload(entry.first) != nullptr) continue;
        CDB_ATOM_NODE* atom = entry.second;
        if (error == nullptr) error = MSG_FTK::E::FTK_UNSUPPORTED_IO_CONFIGURATION();
        ftk_msg_debug("\t %s", atom_to_string(atom).c_str());
        MSG_POST* sub = MSG_FTK::E::FTK_UNSUPPORTED_IO_CONFIGURATION_SUBMSG(
            WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_family_enum), atom->get_string_hpath());
        sub->add_atom_location(atom->get_id(), atom->get_string_hpath());
        error->add_sub_message(sub);
        ++num_unclustered;
    }
    bool result = true;
    if (error != nullptr) {
        ftk_msg_debug("FTK_MODULE_IO::create_design: Finished with %d unclustered I/O atoms:", num_unclustered);
        error->post();
        result = false;
    }
    // Reference clock clusters are collected whether or not errors were posted.
    for (FPP_CELL* cell : m_fpp_design->get_cells(IO_CLUSTER))
        if (is_pll_or_clkbuf_refclk_io_cell(cell)) m_refclk_io_cells.insert(cell);
    return result;
}

bool FTK_MODULE_IO::is_pll_or_clkbuf_refclk_io_cell(const FPP_CELL* cell) const {
    FTK_IE_UNLESS_TEXT(cell, "io_cluster_cell");
    // Without a clock module the clock types are not interned here: made with the value 0
    // they would stop every later clock module of the process, which checks their widths.
    if (m_clocks_module == nullptr || cell->type() != IO_CLUSTER || !cell->has_link(OPORT_BUFFEROUT)) return false;
    FPP_SYMBOL gclk = FPP_SYMBOL::lookup("GCLK");
    if (gclk == FPP_NULL) gclk = FPP_SYMBOL::create("GCLK", 0);
    FPP_SYMBOL qclk = FPP_SYMBOL::lookup("QCLK");
    if (qclk == FPP_NULL) qclk = FPP_SYMBOL::create("QCLK", 0);
    bool result = false;
    for (const FPP_LINK* link : cell->links()) {
        // Only links whose source is this cluster are considered.
        if (link->src() != cell) continue;
        const FPP_CELL* dest = link->dst();
        FTK_IE_UNLESS_TEXT(dest, "dest_cell");
        if (dest == nullptr) continue;
        if (dest->type() != CLKMUX_GROUP) {
            result = true;
            continue;
        }
        const FPP_SYMBOL clock_type = m_clocks_module->get_largest_possible_clock_type(dest, false);
        // A CLKMUX_GROUP destination counts only when the largest clock type it can carry is GCLK
        // or QCLK.
        if (clock_type == gclk || clock_type == qclk) result = true;
    }
    return result;
}

bool FTK_MODULE_IO::cleanup_design() {
    // Resetting the skip counter and the pad hash is what lets the preconditions of create_design
    // and scan_netlist_for_io_atoms pass on the next run.
    m_num_skipped_pad_atoms = 0;
    m_pad_atom_id_to_cell_hash.clear();
    m_pad_atom_hash.clear(false, false);
    m_unclustered_io_atom_hash.clear(false, false);
    m_obuf_to_dca_map.clear();
    m_refclk_io_cells.clear();
    return true;
}

void FTK_MODULE_IO::create_io_bank_cells() {
    FITCC_ENV* env = FITCC_ENV::get_env();
    CMP_FACADE* cmp = env != nullptr ? env->get_cmp() : nullptr;
    const HDB_CMP_ACTION_PT_INSTANCE* action = cmp != nullptr ? cmp->get_cmp_action_pt_instance() : nullptr;
    const HDB_SECTIONS_COL* sections_col = action != nullptr ? action->get_sections_col() : nullptr;
    // A null anywhere along the environment, compiler, action and sections chain means no bank
    // cells are created.
    if (sections_col == nullptr) return;
    const std::vector<const HDB_ASGN_CONTAINER*> sections = sections_col->find_sections(FTK_IO_BANK_SECTION_TYPE);
    if (sections.empty()) return;
    DSTR_TRANSLATOR* translator = DSTR_TRANSLATOR::get_instance();
    for (const HDB_ASGN_CONTAINER* section : sections) {
        const HDB_ASSIGNMENT* assignment = section->find_assignment(FTK_IO_BANK_VCCIO_VARIABLE);
        if (assignment == nullptr) continue;
        const std::string voltage = assignment->get_value_str();
        // The assigned voltage string must name a known voltage enum, or the run stops.
        FTK_IE_UNLESS_TEXT(translator->exists_dev_voltage_enum_by_string(voltage.c_str()),
                           "DSTR_TRANSLATOR::get_instance()-> exists_dev_voltage_enum_by_string(voltage.c_str())");
        const DEV_VOLTAGE_ENUM v = translator->get_dev_voltage_enum_by_string(voltage.c_str());
        const std::string bank_name = section->get_name();
        // For bank "B1" the cell is named "B1~VCCIO_REQ" and carries that bank's VCCIO
        // requirement.
        FPP_CELL* cell = create_cell(IO_BANK, bank_name + "~VCCIO_REQ");
        cell->add_requirement(ftk_requirement(VCCIO, s_voltage_symbols[v]));
        auto iobank_it = m_io_bank_locations.begin();
        const auto end = m_io_bank_locations.end();
        while (iobank_it != end && (*iobank_it)->name() != bank_name) ++iobank_it;
        FTK_IE_UNLESS_TEXT(iobank_it != end, "iobank_it != end");
        if (iobank_it == end) continue;
        cell->set_region_constraint(new FPP_REGION_CONSTRAINT(*iobank_it, nullptr, std::string()));
    }
}
