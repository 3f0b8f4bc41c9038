// The clock module's partial-reconfiguration steps.
#include <cstdio>
#include <memory>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_io.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/cut/cut_lcell_util.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen_profile_bins.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/msg/msg.h"
#include "host/pku/pku_region_manager.h"
#include "host/ytk/ytk_pr_utility.h"

namespace {

// The configuration setting that turns on the debug echo files below; cfg_is_on is asked with a
// default of off, so no echo file is written unless the setting is given.
const char* const s_pr_debug_setting = "fitcc_pr_debug";

// Deleter for the unique_ptr below, so an echo file is closed on every return path of its owner;
// unique_ptr never calls it on a null pointer, so an unopened file needs no check.
struct FTK_PR_FILE_CLOSER {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FTK_PR_FILE = std::unique_ptr<FILE, FTK_PR_FILE_CLOSER>;

// An echo file of the dump folder, when the PR debug setting asks for it.
FTK_PR_FILE ftk_pr_open_echo_file(const char* file_name) {
    // With the setting off an empty pointer comes back, and every caller tests it against NULL
    // before each fprintf, so echoing is skipped rather than failing.
    if (!cfg_is_on(s_pr_debug_setting, false)) return FTK_PR_FILE();
    ftk_msg_debug("CLOCKS: Dumping pr rowclk usage into %s", file_name);
    // Whatever fio_open_dump_file returns is owned by the result and closed with it; callers still
    // test for NULL, so an empty result only silences the echo.
    return FTK_PR_FILE(fio_open_dump_file(file_name, false));
}

}  // namespace

// Returns the clock-buffer type of the atom owning the output term and asserts that it is the
// global, periphery or regional kind; a null term or any other kind is an internal error.
// require_usage_of_global_resources uses it to pick clock-mux locations of the same type.
CDB_CLKBUF_CLOCK_TYPE_ENUM FTK_MODULE_CLOCKS::get_global_type(const CDB_ATOM_OTERM* oterm) {
    FTK_IE_UNLESS(oterm != NULL);
    const CDB_CLKBUF_CLOCK_TYPE_ENUM atom_clkbuf_type = CUT_CLKBUF_UTIL::get_clock_type(oterm->get_my_node());
    FTK_IE_UNLESS_TEXT(atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_GLOBAL ||
                           atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_PERIPHERY ||
                           atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_REGIONAL,
                       "atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_GCLK || atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_PCLK "
                       "|| atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_LCLK");
    return atom_clkbuf_type;
}

// For a user-promoted output term, yields two answers: whether promotion is allowed and whether
// compilation may go on. Without a PR utility instance promotion is allowed. When the utility
// disallows it, the YTK exemption for already-promoted signals can still clear the refusal, so the
// compile continues with the promotion dropped instead of stopping with an error.
void FTK_MODULE_CLOCKS::can_user_promoted_oterm_be_promoted_for_pr(CDB_ATOM_OTERM* oterm, bool* allow_promotion,
                                                                   bool* continue_processing) const {
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    // refused starts as the opposite of allowed and is only cleared by the exemption branch below.
    const bool allowed = pr_util == NULL || pr_util->is_global_promotion_allowed(oterm);
    bool refused = !allowed;
    const YTK_PR_UTILITY* ytk = YTK_PR_UTILITY::get_instance(false);
    // The exemption looks at a related term: the term itself, the output of a pin's input buffer,
    // or the source of an inverter LUT's inverted input. Example: a pin whose buffer output is
    // already promoted gives refused false, so continue_processing is true and allow_promotion
    // false.
    if (!allowed && ytk != NULL && ytk->is_already_promoted_exemption_enabled()) {
        const CDB_ATOM_NODE* atom = oterm->get_my_node();
        if (is_already_promoted(oterm)) {
            refused = false;
        } else if (atom->is_pin()) {
            // A pin without an input buffer, or a buffer without output 0, keeps refused true.
            const CDB_ATOM_NODE* ibuf = CUT_ATOM_IO::get_input_buffer(atom, NULL);
            const CDB_ATOM_OTERM* ibuf_out = ibuf != NULL ? ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0) : NULL;
            if (ibuf_out != NULL) refused = !is_already_promoted(ibuf_out);
        } else if (CUT_LCELL_UTIL::atom_is_inverter_lut(atom)) {
            const CDB_ATOM_ITERM* inverter_iterm = CUT_LCELL_UTIL::get_inverter_lut_iterm(atom);
            FTK_IE_UNLESS(inverter_iterm);
            // An inverter whose input has no source keeps refused true.
            if (inverter_iterm->get_source() != NULL) refused = !is_already_promoted(inverter_iterm->get_source());
        }
    }
    // The error is posted only on refusal; both outputs are written after it in every case.
    if (refused) MSG_FTK_MODULE_CLOCKS::E::PR_DISALLOWED_GLOBAL_PROMOTION(oterm->get_string_hpath())->post();
    *continue_processing = !refused;
    *allow_promotion = allowed;
    // When allowed nothing is logged; otherwise the debug line tells whether promotion was merely
    // dropped for PR or refused as a hard error.
    if (allowed) {
        FTK_IE_UNLESS(!*allow_promotion || *continue_processing);
        return;
    }
    ftk_msg_debug(*continue_processing ? "Ignoring user-promotion of %s because of PR compile"
                                       : "Ignoring user-promotion of %s because of hard error",
                  oterm->get_string_hpath());
}

// Returns the clock type a PR compile forces on an output term, or CDB_CLKBUF_CLOCK_TYPE_INVALID.
// There are two routes: the term has a global-signal clock type of its own and YTK marks it
// forced, or the term is a wire LUT on an output boundary port of a reconfigurable partition whose
// instance name has such a type. Either route asks can_user_promoted_oterm_be_promoted_for_pr,
// which sets continue_processing.
int FTK_MODULE_CLOCKS::get_pr_required_signal_type_for_oterm(CDB_ATOM_OTERM* oterm, bool* continue_processing) const {
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    // Outside a PR compile continue_processing is left as the caller set it.
    if (pr_util == NULL || !pr_util->is_pr_compile()) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    const DEV_FAMILY_ENUM family = static_cast<DEV_FAMILY_ENUM>(get_family_code());
    const int clock_type = ftk_clocks_get_global_signal_clock_type(oterm, family);
    if (clock_type != CDB_CLKBUF_CLOCK_TYPE_INVALID) {
        bool allow_promotion = false;
        can_user_promoted_oterm_be_promoted_for_pr(oterm, &allow_promotion, continue_processing);
        const YTK_PR_UTILITY* ytk = YTK_PR_UTILITY::get_instance(false);
        // A valid type with permission is still returned only when YTK reports forced promotion
        // for this term.
        if (!allow_promotion || ytk == NULL || !ytk->is_forced_promotion(oterm)) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
        ftk_msg_debug("Forcing user-promotion of %s with no fanout due to partial reconfiguration",
                      oterm->get_string_hpath());
        return clock_type;
    }
    // A term without its own clock type can only inherit one as a wire LUT, through its boundary
    // port.
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    if (!CUT_LCELL_UTIL::atom_is_wire_lut(atom)) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    const CDB_ATOM_ITERM* wire_lut_iterm = CUT_LCELL_UTIL::get_wire_lut_iterm(atom);
    FTK_IE_UNLESS(wire_lut_iterm);
    FITCC_BOUNDARY_PORT_MANAGER* boundary_ports = FITCC_ENV::s_env->get_boundary_port_manager();
    // Without a boundary port manager the port counts as open, so invalid is returned.
    const int bp = boundary_ports != NULL ? boundary_ports->get_boundary_port_id(wire_lut_iterm) : BPM_OPEN;
    if (bp == BPM_OPEN) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    // Only an output boundary port of a reconfigurable partition qualifies.
    if (!pr_util->is_partition_reconfigurable(boundary_ports->get_boundary_port_partition_id(bp)) ||
        boundary_ports->get_boundary_port_direction(bp) != FITCC_PR_BOUNDARY_OUTPUT)
        return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    const HDB_INSTANCE_NAME* bp_iname = HDB_NAME_MGR::get_iname(boundary_ports->get_boundary_port_iname_id(bp));
    FTK_IE_UNLESS(bp_iname);
    // This clock type is read from the boundary port's instance name, not from the term.
    const int bp_clock_type = ftk_clocks_get_global_signal_clock_type(bp_iname, family);
    if (bp_clock_type == CDB_CLKBUF_CLOCK_TYPE_INVALID) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    bool allow_promotion = false;
    can_user_promoted_oterm_be_promoted_for_pr(oterm, &allow_promotion, continue_processing);
    // continue_processing has been set by the call above even when invalid is returned here.
    if (!allow_promotion) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    ftk_msg_debug("Forcing user-promotion of %s with due to user assignment on its boundary port",
                  oterm->get_string_hpath());
    return bp_clock_type;
}

// Strict weak ordering of clock regions: lower-left corners first, then upper-right, each compared
// as a pair of first and then second coordinate. Example: (0,2)-(5,5) sorts before (1,0)-(2,2)
// because 0 < 1. Regions with equal corners compare equivalent.
bool FTK_MODULE_CLOCKS::FTK_PR_CLOCK_REGION_LESS::operator()(const DYGR_CLOCK_REGION* a,
                                                             const DYGR_CLOCK_REGION* b) const {
    const std::pair<int, int> a0 = a->get_lower_left_corner();
    const std::pair<int, int> b0 = b->get_lower_left_corner();
    if (a0 != b0) return a0 < b0;
    return a->get_upper_right_corner() < b->get_upper_right_corner();
}

// A PR utility instance must exist; its absence is an internal error.
bool FTK_MODULE_CLOCKS::is_global_wire_element(DEV_ELEMENT_ENUM element) const {
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    FTK_IE_UNLESS(pr_util != NULL);
    return pr_util->is_global_wire_element(element);
}

// False when there is no YTK utility instance.
bool FTK_MODULE_CLOCKS::get_needs_pr_routing_constraints() const {
    const YTK_PR_UTILITY* ytk = YTK_PR_UTILITY::get_instance(false);
    return ytk != NULL && ytk->needs_routing_constraints_for_global_signals();
}

// Entry step of PR clock allocation, returning true at once outside a PR compile. Otherwise it
// indexes the global-capable atoms, collects which partitions use which clock buffers, links
// buffers to the row-clock regions of their users, reserves routing nodes, and checks region
// occupancy. It returns false only when some region exceeds its signal capacity.
bool FTK_MODULE_CLOCKS::create_rowclock_cell_for_pr_regions() {
    static const char* const s_title = "FTK_MODULE_CLOCKS::create_rowclock_cell_for_pr_regions";
    // The profile bin is closed on both return paths.
    GEN_PROFILE_BINS::open("FTK", s_title, 0x7fffffff);
    FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    if (pr_util == NULL || !pr_util->is_pr_compile()) {
        GEN_PROFILE_BINS::close(s_title);
        return true;
    }
    // When the current instance does not record static destinations, the instance from
    // get_instance(true) is used instead, and the static-destination test below is asked of that
    // one.
    if (!pr_util->records_static_destinations()) pr_util = FITCC_PR_UTILITY::get_instance(true);
    // Both settings default to off, so placement-aware behaviour is on unless disabled.
    const bool placement_aware = !cfg_is_on("fitcc_pr_disable_pr_aware_placement", false);
    const bool disable_placement_aware_clk_alloc = cfg_is_on("fitcc_pr_disable_placement_aware_clk_alloc", false);
    // Called before any PR or static destination is recorded below.
    pr_util->prepare_clock_allocation();

    FTK_PR_CLKBUF_INDEX_MAP atom_id_to_clkbuf_id_map;
    FTK_PR_CLKBUF_ATOM_LIST clkbuf_atoms;
    FTK_PR_GLOBAL_SIGNAL_NAMES names;
    // This must run first: usage is built from the index map made here, and both destination steps
    // turn indices back into atom ids through clkbuf_atoms.
    create_mappings_for_clkbuf_atoms(&atom_id_to_clkbuf_id_map, &clkbuf_atoms, &names);
    FTK_PR_PARTITION_USAGE usage;
    create_mappings_for_usage_of_clkbufs_by_parititons(&usage, atom_id_to_clkbuf_id_map);

    FTK_PR_REGION_OCCUPANCY occupancy;
    add_all_rowclk_pr_destinations(&occupancy, usage, clkbuf_atoms, placement_aware);
    // Static destinations need both the recording utility and placement-aware allocation left
    // enabled.
    if (pr_util->records_static_destinations() && !disable_placement_aware_clk_alloc)
        add_all_rowclk_static_destinations(&occupancy, clkbuf_atoms);
    // Reserved nodes are set up before the occupancy check and whatever its result, so routing
    // constraints exist even when the capacity error is posted.
    setup_reserved_rr_nodes(names);
    const bool result = do_error_handling_and_debug_dumps(occupancy);
    GEN_PROFILE_BINS::close(s_title);
    return result;
}

// Tells whether an atom may drive global clock resources and, through optional outputs, gives its
// source routing node and output term. Clock buffers qualify with the OUTCLK node of their CLKMUX
// group ancestor and clock output 0. Fractional PLLs qualify only with a connected feedback
// output, the node being the counter output the mimic feedback type selects. Null output pointers
// skip those lookups.
bool FTK_MODULE_CLOCKS::could_atom_use_global_resources(const CDB_ATOM_NODE* atom, FPP_RR_NODE** source_node,
                                                        CDB_ATOM_OTERM** oterm) const {
    FTK_IE_UNLESS_TEXT(atom != NULL, "node");
    if (atom->is_clkbuf()) {
        FPP_CELL* atom_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(atom->get_id()));
        FTK_IE_UNLESS(atom_cell);
        // The source node is looked up only when asked for; a missing group, location or node is
        // then an internal error.
        if (source_node != NULL) {
            const FPP_CELL* clkmux = atom_cell->ancestor(CLKMUX_GROUP);
            FPP_LOCATION* location = clkmux != NULL ? clkmux->location() : NULL;
            FPP_RR_NODE* src_node = location != NULL ? location->rr_node(CLKENA_OPORT_OUTCLK) : NULL;
            FTK_IE_UNLESS(src_node != NULL);
            *source_node = src_node;
        }
        if (oterm != NULL) *oterm = atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0);
        return true;
    }
    if (!atom->is_fractional_pll()) return false;
    FPP_CELL* atom_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(atom->get_id()));
    FTK_IE_UNLESS(atom_cell);
    CDB_ATOM_OTERM* fbclk = atom->get_output_term_by_type(DB_OPORT_FBCLK, 0);
    // A PLL whose feedback output is absent or has no fanout cannot drive globals, and neither
    // output is written.
    if (fbclk == NULL || fbclk->get_number_of_fanout() == 0) {
        ftk_msg_debug("Atom %d is pll with no fbclk", static_cast<int>(atom->get_id()));
        return false;
    }
    if (oterm != NULL) *oterm = fbclk;
    if (source_node != NULL) {
        int mimic_fbclk_type = -1;
        // The mimic type must be readable; 0 selects the GCLK counter output and 1 the QCLK one,
        // and any other value leaves the node null, an internal error.
        const bool mimic_fbclk_type_valid =
            cga_current_interface()->get_enum_data(atom, CGA_ENUM_MIMIC_FBCLK_TYPE, &mimic_fbclk_type);
        FTK_IE_UNLESS(mimic_fbclk_type_valid);
        FPP_LOCATION* location = atom_cell->location();
        FPP_RR_NODE* src_node = NULL;
        if (location != NULL && mimic_fbclk_type == 0) src_node = location->rr_node(OPORT_GCLK_MCNTOUT);
        if (location != NULL && mimic_fbclk_type == 1) src_node = location->rr_node(OPORT_QCLK_MCNTOUT);
        FTK_IE_UNLESS(src_node != NULL);
        *source_node = src_node;
    }
    return true;
}

// Scans atom ids from 0 to the design's maximum and gives each global-capable atom the next dense
// index in id order; clkbuf_atoms is the inverse array. Example: qualifying ids 4, 9 and 12 map to
// 0, 1 and 2, and clkbuf_atoms becomes {4, 9, 12}. Each output term with fanout is also put into
// names under its hierarchical path, for matching reserved routing nodes by net name.
void FTK_MODULE_CLOCKS::create_mappings_for_clkbuf_atoms(FTK_PR_CLKBUF_INDEX_MAP* atom_id_to_clkbuf_id_map,
                                                         FTK_PR_CLKBUF_ATOM_LIST* clkbuf_atoms,
                                                         FTK_PR_GLOBAL_SIGNAL_NAMES* names) const {
    const FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    int next_index = 0;
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_atom(id);
        // The predicate is asked with null outputs, so no routing lookups happen during the scan.
        if (atom == NULL || !could_atom_use_global_resources(atom, NULL, NULL)) continue;
        (*atom_id_to_clkbuf_id_map)[id] = next_index++;
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            if (oterm == NULL || oterm->get_number_of_fanout() == 0) continue;
            // Terms without fanout stay out of names, so a reserved node carrying such a net finds
            // no match later.
            names->insert(YTL_PAIR<YTL_STL_STRING, const CDB_ATOM_OTERM*>(YTL_STL_STRING(oterm->get_string_hpath()), oterm));
            ftk_msg_debug("FTK_PR - found name %s as global", oterm->get_string_hpath());
        }
    }
    // The -1 fill is always overwritten, since the indices are dense from 0 to size minus 1.
    clkbuf_atoms->assign(atom_id_to_clkbuf_id_map->size(), -1);
    for (const auto& entry : *atom_id_to_clkbuf_id_map) (*clkbuf_atoms)[static_cast<size_t>(entry.second)] = entry.first;
}

// For each reconfigurable partition, collects the set of clock-buffer indices that reach it
// through input boundary ports. Each port is traced back through connected_from links to its root
// and then to the output term driving that root; an inverter LUT in front may be looked through to
// its source. Only clock buffers are kept, and without a boundary port manager usage ends empty.
void FTK_MODULE_CLOCKS::create_mappings_for_usage_of_clkbufs_by_parititons(
    FTK_PR_PARTITION_USAGE* usage, const FTK_PR_CLKBUF_INDEX_MAP& atom_id_to_clkbuf_id_map) const {
    // Read by each compile: a later one in the process may set it otherwise.
    const bool disable_promotion_through_inverter_luts =
        cfg_is_on("ftk_pr_disable_promotion_through_inverter_luts", false);
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    FITCC_BOUNDARY_PORT_MANAGER* boundary_ports = FITCC_ENV::s_env->get_boundary_port_manager();
    if (boundary_ports == NULL) {
        usage->clear();
        return;
    }
    usage->resize(static_cast<size_t>(boundary_ports->get_num_partitions()));
    for (int p = 0; p < boundary_ports->get_num_boundary_ports(); ++p) {
        const int partition_id = boundary_ports->get_boundary_port_partition_id(p);
        if (boundary_ports->get_boundary_port_direction(p) != FITCC_PR_BOUNDARY_INPUT ||
            !pr_util->is_partition_reconfigurable(partition_id))
            continue;
        // The walk stops only at a port whose connected_from is -1.
        int root = p;
        while (boundary_ports->get_boundary_port_connected_from(root) != -1)
            root = boundary_ports->get_boundary_port_connected_from(root);
        const CDB_ATOM_OTERM* oterm = pr_util->get_oterm_driving_boundary_port(root);
        if (oterm == NULL) continue;
        const CDB_ATOM_NODE* atom = oterm->get_my_node();
        // With the setting off, its default, an inverter LUT is looked through so that a clock
        // buffer behind it still counts for the partition.
        if (!disable_promotion_through_inverter_luts) {
            const CDB_ATOM_ITERM* inverted = my_get_inverter_lut_iterm(atom);
            if (inverted != NULL && inverted->get_source() != NULL) {
                const CDB_ATOM_NODE* source_atom = inverted->get_source()->get_my_node();
                // The source replaces the inverter only within the same partition; otherwise the
                // inverter atom itself is tested and, not being a clock buffer, dropped.
                if (boundary_ports->get_partition_id(source_atom) == boundary_ports->get_partition_id(atom))
                    atom = source_atom;
            }
        }
        if (!atom->is_clkbuf()) continue;
        const auto clkbuf_id_iter = atom_id_to_clkbuf_id_map.find(static_cast<int>(atom->get_id()));
        // Every clock buffer is global-capable and so was indexed by
        // create_mappings_for_clkbuf_atoms; a miss is an internal error.
        FTK_IE_UNLESS(clkbuf_id_iter != atom_id_to_clkbuf_id_map.end());
        // A partition outside the manager's count owns no set.
        if (partition_id < 0 || static_cast<size_t>(partition_id) >= usage->size()) continue;
        // The set's insert reports new entries, so the debug line appears once per partition and
        // buffer even when several ports carry the same buffer.
        if ((*usage)[static_cast<size_t>(partition_id)].insert(clkbuf_id_iter->second).second)
            ftk_msg_debug("PR:  PID %d uses clkbuf %s", partition_id, atom->get_string_hpath());
    }
}

// Returns the data input of a combinational cell that acts as an inverter of one input, or null. A
// non-combinational cell, an unused combinational output, a used carry-out or a connected carry-in
// never qualify. The SUM mask is set as a six-input mask and compared with CDB_LUTMASK::imask(6,
// k) for each connected input DATAA to DATAF, returning the first match.
CDB_ATOM_ITERM* FTK_MODULE_CLOCKS::my_get_inverter_lut_iterm(const CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS_TEXT(atom != NULL, "CUT_LCELL_UTIL::atom_is_inverter_lut(..) was passed a null atom pointer");
    if (!atom->is_lcell_comb()) return NULL;
    FTK_IE_UNLESS_TEXT(atom->get_wysiwyg_type() == CDB_TORVIK_LCELL_COMB_ENUM,
                       "atom->get_wysiwyg_type()==CDB_TORVIK_LCELL_COMB_ENUM");
    if (atom->get_output_term_by_type(DB_OPORT_COMBOUT, 0) == NULL) return NULL;
    if (cdb_is_connected(atom->get_output_term_by_type(DB_OPORT_COUT, 0))) return NULL;
    const CDB_ATOM_ITERM* cin = atom->get_input_term_by_type(DB_IPORT_CIN, 0);
    if (cin != NULL && cdb_is_connected(cin)) return NULL;
    CDB_LUTMASK atom_mask;
    // A cell whose SUM mask cannot be read is not treated as an inverter.
    if (!cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_SUM, &atom_mask)) return NULL;
    CDB_LUTMASK mask;
    mask.set_value(6, atom_mask.get_full_value());
    static const DB_INPUT_PORT_TYPE s_data_inputs[] = {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC,
                                                       DB_IPORT_DATAD, DB_IPORT_DATAE, DB_IPORT_DATAF};
    // k indexes s_data_inputs, so mask k pairs with DATAA to DATAF in that order.
    for (unsigned k = 0; k < 6; ++k) {
        CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(s_data_inputs[k], 0);
        if (iterm != NULL && cdb_is_connected(iterm) && mask == CDB_LUTMASK::imask(6, k)) return iterm;
    }
    return NULL;
}

// Tells whether a destination at (x, y) takes its clock from the row clock. Core atoms always do.
// Otherwise each placement block at (x, y) is climbed to its outermost ancestor, and an HSSI
// channel or superblock there gives false; a position with no blocks gives true.
bool FTK_MODULE_CLOCKS::is_rowclk_interface_at_atom_location(int x, int y, const CDB_ATOM_NODE* atom) const {
    if (ftk_clocks_atom_is_in_core(atom)) return true;
    FTK_IE_UNLESS(m_die_info != 0);
    const DYGR_PLACE_INFO* place_info = m_die_info->get_place_info();
    FTK_IE_UNLESS(place_info);
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hier_info = place_info->get_hierarchy_info();
    FTK_IE_UNLESS(hier_info);
    // Blocks whose clocks come from their own network, not the row clocks.
    static const DEV_ELEMENT_ENUM s_no_rowclk_interface[] = {DEV_ELEMENT_HSSI_CHANNEL, DEV_ELEMENT_HSSI_SUPERBLOCK};
    for (DEV_GLOBAL_ID gid : place_info->get_global_ids_at(x, y)) {
        // The climb follows parent links until the illegal id, so the kind test is made on the
        // outermost block.
        DEV_GLOBAL_ID top = gid;
        while (hier_info->get_parent(top) != DEV_ILLEGAL_GLOBAL_ID) top = hier_info->get_parent(top);
        const DYGR_PLACE_BLOCK* place_block = place_info->get_place_block(top);
        FTK_IE_UNLESS(place_block);
        for (DEV_ELEMENT_ENUM element : s_no_rowclk_interface) {
            if (place_block->get_element_enum() == element) return false;
        }
    }
    return true;
}

// Walks every (x, y) of the placement grid and, for each partition whose PR region's polygon
// bounds it, links each clock buffer that partition uses to the row-clock region there. The links
// made new at a position are added to its clock region's occupancy. Because many positions share
// one region cell, a buffer adds to that region once, at the first position that links it; with
// placement_aware set, a PR destination is recorded only there too.
void FTK_MODULE_CLOCKS::add_all_rowclk_pr_destinations(FTK_PR_REGION_OCCUPANCY* occupancy,
                                                       const FTK_PR_PARTITION_USAGE& usage,
                                                       const FTK_PR_CLKBUF_ATOM_LIST& clkbuf_atoms,
                                                       bool placement_aware) {
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkout_type_port = oport_enum_to_symbol(CLKENA, DB_OPORT_CLOCK_OUT, 0);
    FTK_IE_UNLESS_TEXT(m_place_info->is_data_loaded(), "place_info->is_data_loaded()");
    FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    const PKU_REGION_MANAGER* regions = PKU_REGION_MANAGER::get_instance(2, false, false);
    const FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    for (int x = 0; x < m_place_info->get_nx(); ++x) {
        for (int y = 0; y < m_place_info->get_ny(); ++y) {
            int num_new_links = 0;
            for (size_t k = 0; k < usage.size(); ++k) {
                // usage is indexed by partition id, so k names the partition.
                const int region_id = pr_util->get_region_id_of_partition(static_cast<int>(k));
                if (region_id == -1) continue;
                const PKU_REGION* region = regions != NULL ? regions->get_region_by_id(region_id) : NULL;
                const PKU_POLYGON* polygon = region != NULL ? region->get_polygon(0) : NULL;
                // Only polygon 0 of the region is tested; a missing manager, region or polygon
                // skips the partition at this position.
                if (polygon == NULL || !polygon->is_bounded(x, y)) continue;
                FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper = m_core_locations->rowclk_region_for_xy(x, y);
                if (wrapper == NULL) continue;
                FPP_CELL* rowclk_region = get_rowclk_region_cell(wrapper);
                FTK_IE_UNLESS(rowclk_region);
                for (int clkbuf_index : usage[k]) {
                    const CDB_ATOM_NODE* atom = design->get_atom(clkbuf_atoms[static_cast<size_t>(clkbuf_index)]);
                    FPP_CELL* atom_cell =
                        atom != NULL ? m_fpp_design->get_cell_by_payload(static_cast<int64_t>(atom->get_id())) : NULL;
                    if (atom_cell == NULL) continue;
                    FPP_CELL* clkbuf_parent_cell = atom_cell->parent();
                    // The link starts from the OUTCLK port of the buffer's parent, so that parent
                    // must be the clock-enable cell type.
                    FTK_IE_UNLESS_TEXT(clkbuf_parent_cell != NULL && clkbuf_parent_cell->type() == clkout_type_port.first,
                           "clkbuf_parent_cell->type() == clkout_type_port.first");
                    // An existing link is neither recreated nor counted and records no
                    // destination.
                    if (FPP_LINK::exists(clkbuf_parent_cell, rowclk_region, CLKENA_OPORT_OUTCLK, IPORT_ROWCLK, false))
                        continue;
                    FPP_LINK::create_unless_exists(clkbuf_parent_cell, CLKENA_OPORT_OUTCLK, rowclk_region, IPORT_ROWCLK,
                                                   std::vector<FPP_SYMBOL>());
                    ++num_new_links;
                    if (placement_aware)
                        pr_util->record_pr_destination(x, y, atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0));
                }
            }
            // A link is made only after a non-null wrapper at this position, so the second lookup
            // must succeed.
            if (num_new_links > 0) {
                const FTK_CLOCKS_CLK_REGION_WRAPPER* rowclk_region_wrapper = m_core_locations->rowclk_region_for_xy(x, y);
                FTK_IE_UNLESS(rowclk_region_wrapper != NULL);
                const DYGR_CLOCK_REGION* dygr_clk_region = rowclk_region_wrapper->m_dygr_clk_region;
                FTK_IE_UNLESS(dygr_clk_region != NULL);
                (*occupancy)[dygr_clk_region] += num_new_links;
            }
        }
    }
}

// For each clock buffer, visits every fanout of every output term outside the reconfigurable
// partitions, finds the row-clock region at the destination's coordinates, records its bounding
// box as a static destination, and links the buffer to that region unless already linked, adding
// one to occupancy per new link. Destinations without a row-clock interface are skipped before
// recording; with the debug setting on they are echoed as skipped.
void FTK_MODULE_CLOCKS::add_all_rowclk_static_destinations(FTK_PR_REGION_OCCUPANCY* occupancy,
                                                           const FTK_PR_CLKBUF_ATOM_LIST& clkbuf_atoms) {
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkout_type_port = oport_enum_to_symbol(CLKENA, DB_OPORT_CLOCK_OUT, 0);
    FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    const FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    FTK_PR_FILE echo = ftk_pr_open_echo_file("ftk_pr_static_rowclk_usage.echo");
    if (echo != NULL)
        std::fprintf(echo.get(), "src_atom, dst_atom, dst_x, dst_y, bbox_x0, bbox_y0, bbox_x1, bbox_y1, skipped\n");
    for (int atom_id : clkbuf_atoms) {
        const CDB_ATOM_NODE* clkbuf_node = design->get_atom(atom_id);
        FTK_IE_UNLESS(clkbuf_node);
        // clkbuf_atoms also holds fractional PLLs, which are passed over here.
        if (!clkbuf_node->is_clkbuf()) continue;
        FPP_CELL* clkbuf_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(atom_id));
        FTK_IE_UNLESS(clkbuf_cell);
        FPP_CELL* clkbuf_parent_cell = clkbuf_cell->parent();
        FTK_IE_UNLESS_TEXT(clkbuf_parent_cell != NULL && clkbuf_parent_cell->type() == clkout_type_port.first,
                           "clkbuf_parent_cell->type() == clkout_type_port.first");
        for (const CDB_ATOM_OTERM* oterm : clkbuf_node->get_output_terms()) {
            if (oterm == NULL) continue;
            for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != NULL;
                 fanout = fanout->get_next_fanout()) {
                const CDB_ATOM_NODE* dst_atom = fanout->get_my_node();
                if (pr_util->is_atom_in_reconfigurable_partition(dst_atom)) continue;
                int x = -1;
                int y = -1;
                // x and y start at -1, and whatever get_atom_coordinates leaves goes to the region
                // lookup; a null wrapper skips the destination.
                pr_util->get_atom_coordinates(static_cast<int>(dst_atom->get_id()), &x, &y);
                FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper = m_core_locations->rowclk_region_for_xy(x, y);
                if (wrapper == NULL) continue;
                const FPP_BBOX bbox = wrapper->bbox();
                if (!is_rowclk_interface_at_atom_location(x, y, dst_atom)) {
                    if (echo != NULL)
                        std::fprintf(echo.get(), "%d,%d,%d,%d,%d,%d,%d,%d,skipped\n", atom_id,
                                     static_cast<int>(dst_atom->get_id()), x, y, bbox.x0(), bbox.y0(), bbox.x1(),
                                     bbox.y1());
                    continue;
                }
                // The static destination is recorded for every qualifying fanout, even when the
                // link already exists; only link creation and counting are deduplicated.
                pr_util->record_static_destination(oterm, bbox.x0(), bbox.y0(), bbox.x1(), bbox.y1());
                FPP_CELL* rowclk_region = get_rowclk_region_cell(wrapper);
                FTK_IE_UNLESS(rowclk_region);
                // A destination whose link already exists is not echoed at all, so the echo file
                // lists only skipped and newly linked destinations.
                if (FPP_LINK::exists(clkbuf_parent_cell, rowclk_region, CLKENA_OPORT_OUTCLK, IPORT_ROWCLK, false))
                    continue;
                if (echo != NULL)
                    std::fprintf(echo.get(), "%d,%d,%d,%d,%d,%d,%d,%d,added\n", atom_id,
                                 static_cast<int>(dst_atom->get_id()), x, y, bbox.x0(), bbox.y0(), bbox.x1(),
                                 bbox.y1());
                FPP_LINK::create_unless_exists(clkbuf_parent_cell, CLKENA_OPORT_OUTCLK, rowclk_region, IPORT_ROWCLK,
                                               std::vector<FPP_SYMBOL>());
                const DYGR_CLOCK_REGION* dygr_clk_region = wrapper->m_dygr_clk_region;
                FTK_IE_UNLESS(dygr_clk_region != NULL);
                // A region filled past its capacity is left to the occupancy check, which
                // reports it to the user.
                (*occupancy)[dygr_clk_region] += 1;
            }
        }
    }
}

// Posts one error with a sub-message for each clock region whose occupancy exceeds its signal
// capacity, and returns false; with none, the unposted message is deleted here and true is
// returned. Example: occupancy 34 against capacity 32 adds a sub-message with 34 and 32, while 32
// against 32 passes. Every region is echoed when the debug setting is on.
bool FTK_MODULE_CLOCKS::do_error_handling_and_debug_dumps(const FTK_PR_REGION_OCCUPANCY& occupancy) const {
    MSG_E* error = MSG_FTK_MODULE_CLOCKS::E::PR_TOO_MANY_GLOBAL_SIGNALS();
    FTK_PR_FILE echo = ftk_pr_open_echo_file("ftk_pr_rowclk_usage.echo");
    bool has_sub_messages = false;
    for (const auto& entry : occupancy) {
        const DYGR_CLOCK_REGION* region = entry.first;
        const int occ = entry.second;
        const int capacity = region->get_signal_capacity();
        const std::pair<int, int> lower_left = region->get_lower_left_corner();
        const std::pair<int, int> upper_right = region->get_upper_right_corner();
        if (echo != NULL)
            std::fprintf(echo.get(), "PR: Rowclk (%d,%d)-->(%d,%d) - Occ: %d  Cap: %d\n", lower_left.first,
                         lower_left.second, upper_right.first, upper_right.second, occ, capacity);
        if (occ > capacity) {
            error->add_sub_message(MSG_FTK_MODULE_CLOCKS::E::PR_TOO_MANY_GLOBAL_SIGNALS_SUB(
                lower_left.first, lower_left.second, upper_right.first, upper_right.second, occ, capacity));
            has_sub_messages = true;
        }
    }
    if (has_sub_messages) {
        error->post();
    } else {
        delete error;
    }
    return !has_sub_messages;
}

// Turns YTK's reserved routing nodes into routing constraints: global wire nodes not on the list
// are marked for no source, and listed global wire nodes carrying a known net are marked for that
// net's source node. Nothing happens without a YTK instance, when it asks to skip, or when route
// data is not loaded.
void FTK_MODULE_CLOCKS::setup_reserved_rr_nodes(const FTK_PR_GLOBAL_SIGNAL_NAMES& names) {
    YTK_PR_UTILITY* ytk = YTK_PR_UTILITY::get_instance(false);
    if (ytk == NULL || ytk->skip_reserved_rr_nodes()) return;
    FTK_IE_UNLESS(m_die_info != 0);
    const DYGR_PLACE_INFO* place_info = m_die_info->get_place_info();
    FTK_IE_UNLESS(place_info);
    const DYGR_ROUTE_INFO* dygr_route_info = m_die_info->get_route_info();
    FTK_IE_UNLESS(dygr_route_info != 0);
    FTK_IE_UNLESS_TEXT(m_fpp_env != NULL, "env");
    FTK_IE_UNLESS_TEXT(m_fpp_device != NULL, "device");
    if (!dygr_route_info->is_data_loaded()) return;
    YTK_RESERVED_RR_NODE_VECTOR* node_vec = ytk->get_reserved_rr_nodes();
    FTK_IE_UNLESS(node_vec);
    // An empty list is filled once from the PR utility; still empty means there are no global
    // signals, and nothing is constrained.
    if (node_vec->empty()) FITCC_PR_UTILITY::get_instance(false)->fill_reserved_rr_nodes(node_vec);
    if (node_vec->empty()) {
        ftk_msg_debug("PR - require_usage_of_global_resources - there must not be any global signals!");
        return;
    }
    // The two calls write disjoint nodes: the first skips every reserved id, and the second writes
    // only reserved ones.
    disallow_usage_of_all_global_resources(m_fpp_device, dygr_route_info, *node_vec);
    require_usage_of_global_resources(m_fpp_device, dygr_route_info, place_info, names, *node_vec);
}

namespace {

// Unpacks a reserved node's kind, coordinates, sub-location and index, returns the kind through
// element and the device global id for them.
DEV_GLOBAL_ID ftk_pr_reserved_node_gid(const DYGR_ROUTE_INFO* route_info, const YTK_EMPTY_UTIL_RESERVED_RR_NODE* r,
                                       DEV_ELEMENT_ENUM* element) {
    unsigned short x = 0, y = 0, sub_location = 0, index = 0;
    r->get_data(element, &x, &y, &sub_location, &index);
    return route_info->get_global_id(*element, x, y, sub_location, index);
}

}  // namespace

// Builds the set of global ids of reserved nodes that are global wires, then sweeps every element
// of each global-wire kind and marks each routing node outside that set with
// FPP_RESERVED_FOR_NONE. Reserved nodes of other kinds add nothing to the set.
void FTK_MODULE_CLOCKS::disallow_usage_of_all_global_resources(FPP_DEVICE* device, const DYGR_ROUTE_INFO* route_info,
                                                               const YTK_RESERVED_RR_NODE_VECTOR& reserved_nodes) const {
    std::set<DEV_GLOBAL_ID, std::less<DEV_GLOBAL_ID>, MEM_STL_ALLOCATOR<DEV_GLOBAL_ID> > reserved_gids;
    for (const YTK_EMPTY_UTIL_RESERVED_RR_NODE* r : reserved_nodes) {
        FTK_IE_UNLESS(r);
        DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
        const DEV_GLOBAL_ID dst_gid = ftk_pr_reserved_node_gid(route_info, r, &element);
        if (!is_global_wire_element(element)) continue;
        FTK_IE_UNLESS(dst_gid != DEV_ILLEGAL_GLOBAL_ID);
        reserved_gids.insert(dst_gid);
    }
    // The kinds below 1279 are every routing element kind the device database knows.
    for (int kind = 0; kind <= 1278; ++kind) {
        const DEV_ELEMENT_ENUM element = static_cast<DEV_ELEMENT_ENUM>(kind);
        if (!is_global_wire_element(element)) continue;
        for (int i = 0; i < route_info->get_num_element(element); ++i) {
            const DEV_GLOBAL_ID gid = route_info->get_global_id(element, i);
            if (reserved_gids.count(gid) != 0) continue;
            FPP_RR_NODE* rr_node = device->rr_node_by_payload(static_cast<int64_t>(gid));
            // Ids with no routing node in the device graph are passed over.
            if (rr_node != NULL) rr_node->reserve_for_source(FPP_RESERVED_FOR_NONE);
        }
    }
}

// Two passes over the reserved nodes whose net name matches a known global term. The first finds
// each term's source node: for a clock-driver node, the CLKMUX OUTCLK fanin of the term's clock
// type; for a GCLK or QCLK feedback node, the matching PLL counter output. The second marks each
// matching global-wire node for that source. The first pass must finish first, since a wire node
// may come before its driver entry in the list.
void FTK_MODULE_CLOCKS::require_usage_of_global_resources(FPP_DEVICE* device, const DYGR_ROUTE_INFO* route_info,
                                                          const DYGR_PLACE_INFO* place_info,
                                                          const FTK_PR_GLOBAL_SIGNAL_NAMES& names,
                                                          const YTK_RESERVED_RR_NODE_VECTOR& reserved_nodes) const {
    (void)place_info;
    FTK_PR_FIRST_NODE_MAP oterm_to_first_node_map;
    for (const YTK_EMPTY_UTIL_RESERVED_RR_NODE* r : reserved_nodes) {
        FTK_IE_UNLESS(r);
        const auto named = names.find(YTL_STL_STRING(r->get_net_name().c_str()));
        if (named == names.end()) continue;
        const CDB_ATOM_OTERM* oterm = named.value();
        DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
        const DEV_GLOBAL_ID node_gid = ftk_pr_reserved_node_gid(route_info, r, &element);
        if (element == DEV_ELEMENT_CLOCK_DRIVER_OUT) {
            FTK_IE_UNLESS(oterm);
            FTK_IE_UNLESS(node_gid != DEV_ILLEGAL_GLOBAL_ID);
            FPP_RR_NODE* rr_node = device->rr_node_by_payload(static_cast<int64_t>(node_gid));
            FTK_IE_UNLESS(rr_node);
            const CDB_CLKBUF_CLOCK_TYPE_ENUM clkbuf_type = get_global_type(oterm);
            // Every fanin of a clock driver must be a CLKMUX OUTCLK node; several matching fanins
            // are allowed only if they are the same node, as insert_rr_node_as_related_to_oterm
            // enforces.
            for (FPP_RR_NODE* fanin_rr : rr_node->fanin()) {
                FTK_IE_UNLESS(fanin_rr);
                FPP_LOCATION* fanin_loc = fanin_rr->location();
                FTK_IE_UNLESS(fanin_loc && fanin_loc->has_type(CLKMUX_GROUP));
                FTK_IE_UNLESS(fanin_loc->rr_node(CLKENA_OPORT_OUTCLK) == fanin_rr);
                if (get_clock_type_enum_of_location(fanin_loc) == clkbuf_type)
                    insert_rr_node_as_related_to_oterm(&oterm_to_first_node_map, oterm, fanin_rr);
            }
            // At least one fanin must match the term's clock type.
            FTK_IE_UNLESS(oterm_to_first_node_map.find(oterm) != oterm_to_first_node_map.end());
        } else if (element == DEV_ELEMENT_GCLK_FEEDBACK || element == DEV_ELEMENT_QCLK_FEEDBACK) {
            FTK_IE_UNLESS(oterm);
            FTK_IE_UNLESS(node_gid != DEV_ILLEGAL_GLOBAL_ID);
            // GCLK feedback maps to the GCLK counter output and QCLK feedback to the QCLK one, as
            // in could_atom_use_global_resources.
            handle_reserved_rr_node_for_port(device, node_gid, oterm,
                                             element == DEV_ELEMENT_GCLK_FEEDBACK ? OPORT_GCLK_MCNTOUT
                                                                                  : OPORT_QCLK_MCNTOUT,
                                             &oterm_to_first_node_map);
        }
    }
    for (const YTK_EMPTY_UTIL_RESERVED_RR_NODE* r : reserved_nodes) {
        FTK_IE_UNLESS(r);
        const auto named = names.find(YTL_STL_STRING(r->get_net_name().c_str()));
        if (named == names.end()) continue;
        DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
        const DEV_GLOBAL_ID dst_gid = ftk_pr_reserved_node_gid(route_info, r, &element);
        if (!is_global_wire_element(element)) continue;
        FTK_IE_UNLESS(dst_gid != DEV_ILLEGAL_GLOBAL_ID);
        FPP_RR_NODE* dst_rr_node = device->rr_node_by_payload(static_cast<int64_t>(dst_gid));
        FTK_IE_UNLESS(dst_rr_node);
        const CDB_ATOM_OTERM* oterm = named.value();
        FTK_IE_UNLESS(oterm);
        const auto first_node_it = oterm_to_first_node_map.find(oterm);
        // A global-wire node whose net got no source in the first pass is an internal error.
        FTK_IE_UNLESS(first_node_it != oterm_to_first_node_map.end());
        const FPP_RR_NODE* src_rr = first_node_it->second;
        FTK_IE_UNLESS(src_rr);
        // The wire node is reserved for the source node by its id.
        dst_rr_node->reserve_for_source(src_rr->id());
    }
}

// Finds, among the fanins of the reserved node, the one that is the given port of the PLL block
// holding the term's atom, and records it as the term's source. Each fanin must be a fractional
// PLL location, and exactly one must match both the block id and the port, or it is an internal
// error.
void FTK_MODULE_CLOCKS::handle_reserved_rr_node_for_port(FPP_DEVICE* device, DEV_GLOBAL_ID gid,
                                                         const CDB_ATOM_OTERM* oterm, FPP_SYMBOL port,
                                                         FTK_PR_FIRST_NODE_MAP* oterm_to_first_node_map) const {
    const CDB_ATOM_NODE* node = oterm->get_my_node();
    FTK_IE_UNLESS(node);
    const DEV_GLOBAL_ID atom_block_gid = FITCC_PR_UTILITY::get_instance(false)->get_atom_block_gid(node);
    FPP_RR_NODE* rr_node = device->rr_node_by_payload(static_cast<int64_t>(gid));
    FTK_IE_UNLESS(rr_node);
    bool inserted = false;
    for (FPP_RR_NODE* fanin_rr : rr_node->fanin()) {
        FTK_IE_UNLESS(fanin_rr);
        FPP_LOCATION* fanin_loc = fanin_rr->location();
        FTK_IE_UNLESS(fanin_loc && fanin_loc->has_type(FRACTIONAL_PLL));
        if (fanin_loc->payload() != static_cast<int64_t>(atom_block_gid) || fanin_loc->rr_node(port) != fanin_rr)
            continue;
        FTK_IE_UNLESS(!inserted);
        insert_rr_node_as_related_to_oterm(oterm_to_first_node_map, oterm, fanin_rr);
        inserted = true;
    }
    FTK_IE_UNLESS(inserted);
}

// Records the node as the term's source on first sight; any later call must give the same node, so
// each term keeps one source.
void FTK_MODULE_CLOCKS::insert_rr_node_as_related_to_oterm(FTK_PR_FIRST_NODE_MAP* oterm_to_first_node_map,
                                                           const CDB_ATOM_OTERM* oterm, FPP_RR_NODE* node) {
    const auto cur_mapping = oterm_to_first_node_map->find(oterm);
    if (cur_mapping == oterm_to_first_node_map->end()) {
        (*oterm_to_first_node_map)[oterm] = node;
        return;
    }
    FTK_IE_UNLESS(cur_mapping->second == node);
}
