// Automatic global promotion: the weight of a signal from the destinations it reaches,
// the extension of existing clock buffers, and the clock-buffer cells without atoms that
// the heaviest signals get.
#include <algorithm>
#include <climits>
#include <string>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/cut/cut_lcell_util.h"
#include "host/cut/cut_mac_unified_util.h"
#include "host/cut/cut_ram_util.h"
#include "host/cut/cut_util.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/gen/gen.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

// A DDIO output destination used as either of these ports keeps base 1 and does not advance the
// periphery count.
constexpr DB_INPUT_PORT_TYPE s_ddio_out_clock_ports[] = {static_cast<DB_INPUT_PORT_TYPE>(579),
                                                         static_cast<DB_INPUT_PORT_TYPE>(580)};
// This port gets a fixed weight of 1 when neither the clock rule nor the asynchronous-control rule
// matches its port name first.
constexpr DB_INPUT_PORT_TYPE s_ddio_out_fixed_weight_port = static_cast<DB_INPUT_PORT_TYPE>(580);
// The multiplier operands of a DSP block.
constexpr DB_INPUT_PORT_TYPE s_dsp_operand_ports[] = {
    static_cast<DB_INPUT_PORT_TYPE>(405), static_cast<DB_INPUT_PORT_TYPE>(406),
    static_cast<DB_INPUT_PORT_TYPE>(407), static_cast<DB_INPUT_PORT_TYPE>(408)};
// The boundary logic's output, bit 0.
constexpr DB_OUTPUT_PORT_TYPE s_boundary_oport = DB_OPORT_COMBOUT;

// Case-sensitive substring test on the port name.
bool ftk_clocks_contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Empty when the atom has no name for the port, so every substring test against it fails.
std::string ftk_clocks_usage_port_name(const CDB_ATOM_ITERM* iterm) {
    const char* name = iterm->get_my_node()->get_input_port_name(iterm->get_any_usage_as());
    return name != NULL ? name : "";
}

std::string ftk_clocks_oterm_port_name(const CDB_ATOM_OTERM* oterm) {
    const char* name = oterm->get_my_node()->get_output_port_name(oterm->get_any_usage_as());
    return name != NULL ? name : "";
}

// Empty for a NULL name; used only in debug messages.
std::string ftk_clocks_name_path(const HDB_INSTANCE_NAME* name) {
    return name != NULL ? name->get_short_hpath() : std::string();
}

// Without a manager, every pair of atoms counts as being in the same partition.
bool ftk_clocks_same_partition_as(const FITCC_BOUNDARY_PORT_MANAGER* manager, const CDB_ATOM_NODE* a,
                                  const CDB_ATOM_NODE* b) {
    return manager == NULL || manager->get_partition_id(a) == manager->get_partition_id(b);
}

}  // namespace

// Weight one destination adds to its signal: a base that depends on the kind of destination,
// multiplied by a member weight chosen by the port's role. num_periphery_iterms counts the
// periphery destinations already seen in the current walk and is advanced here. NULL gives 0, and
// callers skip any destination that weighs 0.
unsigned FTK_MODULE_CLOCKS::get_global_promotion_weight_of_iterm(CDB_ATOM_ITERM* iterm,
                                                                 int* num_periphery_iterms) const {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_enable_override =
        cfg_is_on("ftk_module_clocks_enable_global_promotion_weight_override", false);
    static const bool s_debug = cfg_is_on("ftk_module_clocks_debug_global_promotion_weight", false);
    if (iterm == NULL) return 0;
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    const std::string port_name = ftk_clocks_usage_port_name(iterm);

    // Base for core destinations that are neither memories nor DSPs.
    unsigned base = 1;
    if (!ftk_clocks_atom_is_in_core(atom)) {
        const bool ddio_clock = atom->is_ddio_out() && std::any_of(std::begin(s_ddio_out_clock_ports),
                                                                   std::end(s_ddio_out_clock_ports),
                                                                   [iterm](DB_INPUT_PORT_TYPE port) {
                                                                       return iterm->is_used_as(port);
                                                                   });
        // Each further periphery destination of one signal weighs more than the last.
        if (!ddio_clock) base = 2 * static_cast<unsigned>((*num_periphery_iterms)++) + 1;
    } else if (atom->is_ram() || atom->is_lutram()) {
        // A memory's base is the wider of its two ports' data widths; widths 16 and 32 give 32.
        base = static_cast<unsigned>(std::max(CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A),
                                              CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_B)));
    } else if (atom->is_mac()) {
        const CUT_MAC_UNIFIED_UTIL mac_util(DEV_FAMILY_TORVIK);
        base = 0;
        // DSP base is the sum of the four operand widths.
        for (DB_INPUT_PORT_TYPE port : s_dsp_operand_ports) base += mac_util.get_input_port_width(atom, port);
    }

    unsigned weight = 0;
    // "CLK0" is treated as a clock port; "CLKENA" is not, because it contains CLKEN.
    if (ftk_clocks_contains(port_name, "CLK") && !ftk_clocks_contains(port_name, "CLKEN")) {
        const bool clock_driver = atom->is_clkbuf() || get_atom_symbol(const_cast<CDB_ATOM_NODE*>(atom)) == CLKSELECT;
        // The clock input of a clock buffer or clock select weighs 0, so such a destination is
        // never listed for promotion.
        weight = clock_driver ? 0 : base * static_cast<unsigned>(m_global_promotion_clk_weight);
    } else if ((ftk_clocks_contains(port_name, "CLR") && !ftk_clocks_contains(port_name, "SCLR")) ||
               (ftk_clocks_contains(port_name, "RESET") && !ftk_clocks_contains(port_name, "SRESET")) ||
               iterm->is_used_as(DB_IPORT_ALOAD) || iterm->is_used_as(DB_IPORT_ADATA)) {
        // Asynchronous controls: CLR but not SCLR, RESET but not SRESET, or use as ALOAD or ADATA.
        weight = base * static_cast<unsigned>(m_global_promotion_async_weight);
    } else if (atom->is_ddio_out() && iterm->is_used_as(s_ddio_out_fixed_weight_port)) {
        weight = 1;
    } else if (atom->is_io_obuf()) {
        // An output buffer is weighted like a clock destination.
        weight = base * static_cast<unsigned>(m_global_promotion_clk_weight);
    } else {
        // Other destinations get the synchronous weight, which is not multiplied by base.
        weight = static_cast<unsigned>(m_global_promotion_sync_weight);
    }

    if (s_enable_override || s_debug) {
        const std::string type_text = astr_get_debug_string(atom->get_basic_type());
        if (s_enable_override) {
            // The option name is built from the atom type's debug string and the port name; the
            // computed weight is the default, and the result is kept within 0..INT_MAX.
            weight = static_cast<unsigned>(
                ftk_cfg_get_int_in_range(stl_sprintf("ftk_module_clocks_%s_%s_global_promotion_weight_override",
                                                     type_text.c_str(), port_name.c_str())
                                             .c_str(),
                                         static_cast<int>(weight), 0, INT_MAX));
        }
        if (s_debug) {
            ftk_msg_debug("CLOCKS: Clock destination %s.%s (clock_iterm_weight is %d)", type_text.c_str(),
                          port_name.c_str(), static_cast<int>(weight));
        }
    }
    return weight;
}

// Sums the weights of destinations reachable from oterm, passing through boundary cells and
// through wire or inverter LUTs in the source's partition, and lists each direct destination.
// inverted is true after an odd number of inverters; such destinations go to the second list. Each
// wire or inverter LUT passed adds 1 on top of its subtree.
unsigned FTK_MODULE_CLOCKS::get_global_promotion_iterms_thru_wires(CDB_ATOM_OTERM* oterm,
                                                                   CDB_ATOM_ITERM* unpromotable_iterm,
                                                                   FTK_ITERM_VECTOR* promotable_iterms,
                                                                   FTK_ITERM_VECTOR* promotable_if_inverted_iterms,
                                                                   int* num_periphery_iterms, bool inverted) {
    FTK_IE_UNLESS(num_periphery_iterms != NULL);
    const DEV_FAMILY_ENUM family = static_cast<DEV_FAMILY_ENUM>(get_family_code());
    const bool register_controls = ftk_clocks_get_bool_option(oterm, ACF_AUTO_GLOBAL_REGISTER_CONTROL, family);
    const bool memory_controls = ftk_clocks_get_bool_option(oterm, ACF_MEMORY_CONTROL_GLOBAL, family);
    const FITCC_BOUNDARY_PORT_MANAGER* boundary_ports = FITCC_ENV::s_env->get_boundary_port_manager();
    const CUT_ATOM_MOD_MANAGER* atom_mod_manager = CUT_UTIL::get_atom_mod_manager();
    const CDB_ATOM_NODE* source_atom = oterm->get_my_node();

    unsigned weight = 0;
    for (CDB_ATOM_ITERM* iterm = oterm->get_first_fanout(); iterm != NULL; iterm = iterm->get_next_fanout()) {
        CDB_ATOM_NODE* dest = iterm->get_my_node();
        // unpromotable_iterm only has effect at the top level, because every recursive call passes
        // NULL.
        if (iterm == unpromotable_iterm || !ftk_clocks_is_valid_global_dest(m_place_info, iterm)) continue;
        CDB_ATOM_OTERM* alternate = pr_get_alternate_oterm(dest);
        // With the check on, a destination on a recorded clock path is left out unless it is a
        // boundary cell.
        if (m_check_clock_path_iterms && alternate == NULL && m_clock_path_iterms.find(iterm) != m_clock_path_iterms.end())
            continue;
        if (!register_controls && (ftk_clocks_is_asynchronous_register_control(iterm) ||
                                   ftk_clocks_is_synchronous_register_control(iterm) || ftk_clocks_is_output_enable(iterm)))
            continue;
        if (!memory_controls && ftk_clocks_is_memory_control(iterm)) continue;
        // A destination that is the source atom itself is not counted.
        if (dest == source_atom) continue;

        const bool through_boundary = alternate != NULL;
        // The three cases are exclusive: boundary first, then wire, then inverter.
        const bool through_wire = !through_boundary && CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(dest) &&
                                  ftk_clocks_same_partition_as(boundary_ports, dest, source_atom);
        const bool through_inverter = !through_boundary && !through_wire && CUT_LCELL_UTIL::atom_is_inverter_lut(dest) &&
                                      ftk_clocks_same_partition_as(boundary_ports, dest, source_atom);
        if (through_boundary || through_wire || through_inverter) {
            // A loop of LUTs or boundary cells ends where the walk has been already.
            if (!m_promotion_walk_atoms.insert(dest->get_id()).second) continue;
            if (through_boundary) {
                // The walk continues from the boundary's far output with polarity unchanged;
                // unlike a LUT, a boundary cell adds no 1 for itself.
                weight += get_global_promotion_iterms_thru_wires(alternate, NULL, promotable_iterms,
                                                                 promotable_if_inverted_iterms, num_periphery_iterms,
                                                                 inverted);
                continue;
            }
            for (CDB_ATOM_OTERM* dest_oterm : dest->get_output_terms()) {
                if (dest_oterm == NULL) continue;
                weight += get_global_promotion_iterms_thru_wires(dest_oterm, NULL, promotable_iterms,
                                                                 promotable_if_inverted_iterms, num_periphery_iterms,
                                                                 through_inverter ? !inverted : inverted);
            }
            // The wire or inverter LUT itself counts 1.
            weight += 1;
            continue;
        }

        // Behind an odd number of inverters, only ports with programmable inversion can take the
        // signal.
        if (inverted && !dest->has_programmable_invert(iterm->get_any_usage_as())) continue;
        if (atom_mod_manager != NULL && atom_mod_manager->is_iterm_marked(iterm)) continue;
        // Destinations already mapped to a fitter-created clock buffer are neither counted nor
        // listed again.
        if (m_atom_iterm_to_non_atom_clkena_map.find(iterm) != m_atom_iterm_to_non_atom_clkena_map.end()) continue;
        const unsigned iterm_weight = get_global_promotion_weight_of_iterm(iterm, num_periphery_iterms);
        if (iterm_weight == 0) continue;
        FTK_ITERM_VECTOR* list = inverted ? promotable_if_inverted_iterms : promotable_iterms;
        // Either list may be NULL when only the weight is wanted.
        if (list != NULL) list->push_back(iterm);
        weight += iterm_weight;
    }
    return weight;
}

// Checks that unpromotable_iterm is driven by oterm and that both lists start empty, then resets
// the periphery count and the walk set. The set is cleared again afterwards, so the next call
// starts fresh.
unsigned FTK_MODULE_CLOCKS::get_global_promotion_iterms(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* unpromotable_iterm,
                                                        FTK_ITERM_VECTOR* promotable_iterms,
                                                        FTK_ITERM_VECTOR* promotable_if_inverted_iterms) {
    FTK_IE_UNLESS(oterm != NULL);
    if (unpromotable_iterm != NULL) FTK_IE_UNLESS(unpromotable_iterm->get_source() == oterm);
    if (promotable_iterms != NULL) FTK_IE_UNLESS(promotable_iterms->empty());
    if (promotable_if_inverted_iterms != NULL) FTK_IE_UNLESS(promotable_if_inverted_iterms->empty());
    int num_periphery_iterms = 0;
    m_promotion_walk_atoms.clear();
    m_promotion_walk_atoms.insert(oterm->get_my_node()->get_id());
    const unsigned weight = get_global_promotion_iterms_thru_wires(oterm, unpromotable_iterm, promotable_iterms,
                                                                   promotable_if_inverted_iterms,
                                                                   &num_periphery_iterms, false);
    m_promotion_walk_atoms.clear();
    return weight;
}

// NULL entries in the term vectors are not counted.
void FTK_MODULE_CLOCKS::count_num_iterms_and_oterms(const CDB_ATOM_NODE* atom, int* num_iterms,
                                                    int* num_oterms) const {
    *num_iterms = static_cast<int>(std::count_if(atom->get_input_terms().begin(), atom->get_input_terms().end(),
                                                 [](const CDB_ATOM_ITERM* iterm) { return iterm != NULL; }));
    *num_oterms = static_cast<int>(std::count_if(atom->get_output_terms().begin(), atom->get_output_terms().end(),
                                                 [](const CDB_ATOM_OTERM* oterm) { return oterm != NULL; }));
}

// For a boundary cell, returns the output the walk should continue from; NULL outside a
// partial-reconfiguration compile or when the atom is not a boundary cell of the mode in use.
CDB_ATOM_OTERM* FTK_MODULE_CLOCKS::pr_get_alternate_oterm(const CDB_ATOM_NODE* atom) const {
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    if (pr_util == NULL || !pr_util->is_pr_compile()) return NULL;
    return pr_util->uses_or_gate_boundary_logic() ? pr_get_alternate_oterm_or_gate_and_wirelut(atom)
                                                  : pr_get_alternate_oterm_wirelut_only(atom);
}

// Accepts only a combinational cell with exactly one input and one output that the utility calls a
// boundary wire, and returns its output bit 0. The caller pr_get_alternate_oterm has already
// checked the utility.
CDB_ATOM_OTERM* FTK_MODULE_CLOCKS::pr_get_alternate_oterm_wirelut_only(const CDB_ATOM_NODE* atom) const {
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    if (atom == NULL || !atom->is_lcell_comb()) return NULL;
    int num_iterms = 0;
    int num_oterms = 0;
    count_num_iterms_and_oterms(atom, &num_iterms, &num_oterms);
    if (num_iterms != 1 || num_oterms != 1 || !pr_util->is_boundary_wire(atom)) return NULL;
    CDB_ATOM_OTERM* return_oterm = atom->get_output_term_by_type(s_boundary_oport, 0);
    FTK_IE_UNLESS_TEXT(return_oterm != NULL, "return_oterm");
    return return_oterm;
}

// Accepts a combinational cell with two inputs and one output, named with the suffix "~PR_OR",
// whose output drives exactly one boundary wire LUT; it returns that LUT's output, so the walk
// skips both cells. For example, "top|x~PR_OR" matches, but "top|x~PR_ORa" does not.
CDB_ATOM_OTERM* FTK_MODULE_CLOCKS::pr_get_alternate_oterm_or_gate_and_wirelut(const CDB_ATOM_NODE* atom) const {
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    if (atom == NULL || !atom->is_lcell_comb()) return NULL;
    int num_iterms = 0;
    int num_oterms = 0;
    count_num_iterms_and_oterms(atom, &num_iterms, &num_oterms);
    const std::string name = atom->get_string_hpath();
    const std::string suffix = "~PR_OR";
    // The size check comes first, so compare never starts before the beginning of the name.
    if (num_iterms != 2 || num_oterms != 1 || name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return NULL;
    }
    const CDB_ATOM_OTERM* or_out = atom->get_output_term_by_type(s_boundary_oport, 0);
    if (or_out == NULL || or_out->get_number_of_fanout() != 1) return NULL;
    const CDB_ATOM_ITERM* iterm = or_out->get_first_fanout();
    FTK_IE_UNLESS_TEXT(iterm != NULL, "iterm");
    const CDB_ATOM_NODE* potential_wire_node = iterm->get_my_node();
    FTK_IE_UNLESS_TEXT(potential_wire_node != NULL, "potential_wire_node");
    if (!potential_wire_node->is_lcell_comb()) return NULL;
    count_num_iterms_and_oterms(potential_wire_node, &num_iterms, &num_oterms);
    if (num_iterms != 1 || num_oterms != 1 || !pr_util->is_boundary_wire(potential_wire_node)) return NULL;
    CDB_ATOM_OTERM* return_oterm = potential_wire_node->get_output_term_by_type(s_boundary_oport, 0);
    FTK_IE_UNLESS_TEXT(return_oterm != NULL, "return_oterm");
    return return_oterm;
}

// Keyed by the output's unique pin id. The first request walks with no lists and no excluded
// destination, and each later request returns the stored value.
unsigned FTK_MODULE_CLOCKS::get_global_promotion_weight(CDB_ATOM_OTERM* oterm) {
    FTK_IE_UNLESS(oterm != NULL);
    const int pin_id = FITCC_ENV::s_env->get_design()->get_unique_pin_id(oterm);
    const auto cached = m_oterm_promotion_weights.find(pin_id);
    if (cached != m_oterm_promotion_weights.end()) return cached.value();
    const unsigned weight = get_global_promotion_iterms(oterm, NULL, NULL, NULL);
    m_oterm_promotion_weights.insert(pin_id, weight);
    return weight;
}

// For a clock mux group, sums the weight of each CLKENA child: an atom child contributes the
// weight of its clock output, and a fitter-created child the weight of its recorded source. For a
// PLL group, sums the weight of each clock mux group linked from its output counters, once per
// link. Results are stored by cell id; any other cell type is an error.
unsigned FTK_MODULE_CLOCKS::get_global_promotion_weight(FPP_CELL* cell) {
    const auto cached = m_cell_promotion_weights.find(cell->id());
    if (cached != m_cell_promotion_weights.end()) return cached.value();
    unsigned weight = 0;
    if (cell->type() == CLKMUX_GROUP) {
        const std::vector<FPP_CELL*> clkenas = cell->children(CLKENA);
        FTK_IE_UNLESS(clkenas.size() > 0);
        for (FPP_CELL* clkena : clkenas) {
            CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(clkena);
            if (atom != NULL) {
                CDB_ATOM_OTERM* clkout = atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0);
                FTK_IE_UNLESS_TEXT(clkout != NULL, "clkout");
                weight += get_global_promotion_weight(clkout);
                continue;
            }
            // A child without an atom counts only if create_auto_promoted_clkena_cell recorded it;
            // otherwise it adds nothing.
            const auto record = m_auto_promoted_clkenas.find(clkena);
            if (record != m_auto_promoted_clkenas.end()) weight += get_global_promotion_weight(record->second.source_oterm);
        }
    } else if (cell->type() == FFPLL_GROUP) {
        for (FPP_CELL* pll_counter : cell->children(PLL_OUTPUT_COUNTER)) {
            for (const FPP_LINK* link : pll_counter->links()) {
                if (link->dst() == NULL || link->dst()->type() != CLKMUX_GROUP) continue;
                FTK_IE_UNLESS(link->src() == pll_counter);
                weight += get_global_promotion_weight(link->dst());
            }
        }
    } else {
        FTK_IE("must be clkmux or PLL");
    }
    m_cell_promotion_weights.insert(cell->id(), weight);
    return weight;
}

// Candidates are input-buffer outputs, virtual pins, and non-constant core outputs with more than
// the minimum fanout. They must not be on a clock path when the per-destination check is off, and
// the utility must allow promotion. With filtering on, at least one fanout count must reach its
// threshold; defaults are 2 clock, 128 asynchronous-control and 128 memory-control fanouts.
bool FTK_MODULE_CLOCKS::is_oterm_auto_promotable(CDB_ATOM_OTERM* oterm) const {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const int s_min_core_fanout =
        ftk_cfg_get_int_in_range("ftk_clocks_min_core_autopromote_fanout", 2, 0, INT_MAX);
    static const bool s_filter_by_type = cfg_is_on("ftk_clocks_filter_auto_promotion_candidates_by_type", true);
    static const int s_min_clock_fanout = ftk_cfg_get_int_in_range("ftk_clocks_min_fanout_for_clocks", 2, 0, INT_MAX);
    static const int s_min_async_fanout =
        ftk_cfg_get_int_in_range("ftk_clocks_min_fanout_for_async_reg_ctrl", 128, 0, INT_MAX);
    static const int s_min_mem_fanout = ftk_cfg_get_int_in_range("ftk_clocks_min_fanout_for_mem_ctrl", 128, 0, INT_MAX);
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    const bool input_buffer = atom->is_io_ibuf() && oterm->get_port_type() == DB_OPORT_BUFFER_OUT;
    // The comparison is strict, so with the default of 2 a core output needs at least 3 fanouts.
    const bool core_source = ftk_clocks_atom_is_in_core(atom) && !CUT_LCELL_UTIL::oterm_is_comb_vcc(oterm) &&
                             !CUT_LCELL_UTIL::oterm_is_comb_gnd(oterm) &&
                             static_cast<int>(oterm->get_number_of_fanout()) > s_min_core_fanout;
    if (!input_buffer && !ftk_clocks_atom_is_virtual_pin(atom) && !core_source) return false;
    // With the per-destination check off, an atom on a clock path is excluded whole; with it on,
    // get_global_promotion_iterms_thru_wires filters its destinations one by one instead.
    if (!m_check_clock_path_iterms &&
        m_clock_path_atoms.find(const_cast<CDB_ATOM_NODE*>(atom)) != m_clock_path_atoms.end()) {
        return false;
    }
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    if (pr_util != NULL && !pr_util->is_global_promotion_allowed(oterm)) return false;
    if (!s_filter_by_type) return true;
    // Any one threshold is enough; 2 clock fanouts pass even with no control fanouts.
    return ftk_clocks_number_of_clock_fanouts(oterm) >= s_min_clock_fanout ||
           ftk_clocks_number_of_asynchronous_register_control_fanouts(oterm) >= s_min_async_fanout ||
           ftk_clocks_number_of_memory_control_fanouts(oterm) >= s_min_mem_fanout;
}

// True as soon as any fanout enters a clock buffer; an output with no fanout gives false.
bool FTK_MODULE_CLOCKS::is_already_promoted(const CDB_ATOM_OTERM* oterm) const {
    for (const CDB_ATOM_ITERM* iterm = oterm->get_first_fanout(); iterm != NULL; iterm = iterm->get_next_fanout()) {
        if (iterm->get_my_node()->is_clkbuf()) return true;
    }
    return false;
}

// For each pure CLKENA buffer whose clock input is driven by a non-buffer source in the same
// partition with auto promotion enabled, moves that source's other promotable destinations onto
// the buffer's output. The buffer's own input is passed as unpromotable, so it is not moved onto
// itself.
bool FTK_MODULE_CLOCKS::auto_promote_iterms() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip = cfg_is_on("ftk_module_clocks_skip_auto_promote_iterms", false);
    if (s_skip) {
        ftk_msg_debug("CLOCKS: skipped auto-promotion of iterms via INI");
        return true;
    }
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    const FITCC_BOUNDARY_PORT_MANAGER* boundary_ports = FITCC_ENV::s_env->get_boundary_port_manager();
    const DEV_FAMILY_ENUM family = static_cast<DEV_FAMILY_ENUM>(get_family_code());
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* clkbuf = design->get_atom(id);
        if (clkbuf == NULL || get_atom_symbol(clkbuf) != CLKENA || !CUT_CLKBUF_UTIL::is_pure_clkbuf(clkbuf)) continue;
        CDB_ATOM_ITERM* clock_in = clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK, 0);
        // Unconnected or undriven clock inputs are skipped.
        if (clock_in == NULL || !clock_in->is_marked_connected() || clock_in->get_source() == NULL) continue;
        CDB_ATOM_OTERM* source = clock_in->get_source();
        const CDB_ATOM_NODE* source_atom = source->get_my_node();
        if (source_atom == NULL || source_atom->is_clkbuf() ||
            !ftk_clocks_get_bool_option(source, ACF_AUTO_GLOBAL_PROMOTION, family) ||
            !ftk_clocks_same_partition_as(boundary_ports, source_atom, clkbuf)) {
            continue;
        }
        FTK_ITERM_VECTOR promotable_iterms;
        FTK_ITERM_VECTOR promotable_if_inverted_iterms;
        get_global_promotion_iterms(source, clock_in, &promotable_iterms, &promotable_if_inverted_iterms);
        if (promotable_iterms.empty() && promotable_if_inverted_iterms.empty()) continue;
        CDB_ATOM_OTERM* clkbuf_oterm = clkbuf->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0);
        FTK_IE_UNLESS(clkbuf_oterm != NULL);
        ftk_msg_debug("CLOCKS: For pre-existing clkbuf atom, moving %u fanout and %u inverted fanout to oterm %s (atom %d)",
                      static_cast<unsigned>(promotable_iterms.size()),
                      static_cast<unsigned>(promotable_if_inverted_iterms.size()),
                      ftk_clocks_name_path(clkbuf_oterm->get_name()).c_str(), id);
        move_iterms_to_clkbuf_oterm(clkbuf_oterm, promotable_iterms, promotable_if_inverted_iterms);
    }
    return true;
}

// Greedy loop: each round scans every output, takes the heaviest eligible one and creates a CLKENA
// cell for its destinations. The loop ends when no candidate remains or when the maximum count is
// reached. All three auto-promotion records must be empty on entry.
bool FTK_MODULE_CLOCKS::insert_auto_promoted_clkena_cells() {
    FTK_IE_UNLESS_TEXT(this->m_auto_promoted_oterms.size() == 0, "this->m_auto_promoted_oterms.empty()");
    FTK_IE_UNLESS_TEXT(this->m_atom_iterm_to_non_atom_clkena_map.size() == 0,
                       "this->m_atom_iterm_to_non_atom_clkena_map.empty()");
    FTK_IE_UNLESS(this->m_auto_promoted_clkenas.empty());
    const unsigned max_to_promote = static_cast<unsigned>(get_max_to_auto_promote());
    // A maximum of 0 turns automatic promotion off.
    if (max_to_promote == 0) return true;

    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::insert_auto_promoted_clkena_atoms");
    const unsigned min_weight = static_cast<unsigned>(m_min_weight_for_global_promotion);
    const unsigned min_hssi_weight =
        static_cast<unsigned>(m_min_weight_for_hssi_pll_reset_reg_clear_input_global_promotion);
    ftk_msg_debug("CLOCKS: Automatically promoting oterms with at least %u weight", min_weight);
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    const DEV_FAMILY_ENUM family = static_cast<DEV_FAMILY_ENUM>(get_family_code());
    unsigned num_created = 0;
    // A signal whose chosen destinations lie beyond a LUT or boundary logic gives its
    // buffer another source, so it is left out of the later choices itself.
    YTL_HASH_SET_LITE<CDB_ATOM_OTERM*> chosen;
    for (;;) {
        unsigned best_weight = 0;
        CDB_ATOM_OTERM* best = NULL;
        FTK_ITERM_VECTOR promotable_iterms;
        FTK_ITERM_VECTOR promotable_if_inverted_iterms;
        for (int id = 0; id <= design->get_max_atom_id(); ++id) {
            const CDB_ATOM_NODE* atom = design->get_atom(id);
            if (atom == NULL) continue;
            for (CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
                // Outputs with a single fanout, with promotion disabled, already promoted, or
                // already chosen are skipped.
                if (oterm == NULL || oterm->get_number_of_fanout() <= 1 ||
                    !ftk_clocks_get_bool_option(oterm, ACF_AUTO_GLOBAL_PROMOTION, family) ||
                    m_auto_promoted_oterms.find(oterm) != m_auto_promoted_oterms.end() ||
                    chosen.find(oterm) != chosen.end() || !is_oterm_auto_promotable(oterm)) {
                    continue;
                }
                const unsigned weight = get_global_promotion_weight(oterm);
                if (weight < min_weight) continue;
                // Outputs that drive HSSI PLL reset or register-clear inputs must also reach the
                // higher threshold.
                if (weight < min_hssi_weight && ftk_clocks_is_oterm_hssi_pll_reset_reg_clear_input(oterm)) continue;
                // The comparison is strict, so among equal weights the first output found stays
                // the best.
                if (weight <= best_weight) continue;
                best = oterm;
                best_weight = weight;
                promotable_iterms.clear();
                promotable_if_inverted_iterms.clear();
                // The lists are rebuilt for each new best, so after the scan they belong to the
                // final best.
                get_global_promotion_iterms(oterm, NULL, &promotable_iterms, &promotable_if_inverted_iterms);
            }
        }
        // Also ends the loop when the best output's walk lists no destination, which can happen
        // when its weight comes only from the LUTs it passes through.
        if (promotable_iterms.empty() && promotable_if_inverted_iterms.empty()) break;
        chosen.insert(best);

        CDB_ATOM_ITERM* random_iterm =
            !promotable_iterms.empty() ? promotable_iterms.front() : promotable_if_inverted_iterms.front();
        FTK_IE_UNLESS(random_iterm != NULL);
        // Taken from the listed destination's driver: if best drives a wire LUT that feeds every
        // listed destination, oterm is that LUT's output, and the new cell is sourced there.
        CDB_ATOM_OTERM* oterm = random_iterm->get_source();
        FTK_IE_UNLESS(oterm != NULL);
        const CDB_ATOM_NODE* source_atom = oterm->get_my_node();
        FTK_IE_UNLESS(source_atom != NULL);
        if (m_verbose_pre_proc) {
            ftk_msg_debug("CLOCKS: Potentially promoting %s (%s.%s %u weight, %d fan-outs total)",
                          ftk_clocks_name_path(oterm->get_name()).c_str(),
                          astr_get_debug_string(source_atom->get_basic_type()).c_str(),
                          ftk_clocks_oterm_port_name(oterm).c_str(), best_weight,
                          static_cast<int>(promotable_iterms.size()));
            for (const CDB_ATOM_ITERM* iterm : promotable_iterms) {
                const CDB_ATOM_NODE* dest = iterm->get_my_node();
                ftk_msg_debug("CLOCKS:   Potentially promoting iterm %s.%s (global=%s atom=%d %s)",
                              astr_get_debug_string(dest->get_basic_type()).c_str(),
                              ftk_clocks_usage_port_name(iterm).c_str(),
                              std::to_string(static_cast<int>(iterm->get_global_type())).c_str(),
                              static_cast<int>(dest->get_id()), ftk_clocks_name_path(dest->get_name()).c_str());
            }
        }
        create_auto_promoted_clkena_cell(oterm, promotable_iterms, promotable_if_inverted_iterms, &num_created);
        // The count rises by exactly one per created cell, so equality is enough to stop.
        if (num_created == max_to_promote) break;
    }
    ftk_msg_debug("CLOCKS: Potentially created %u clkbufs", num_created);
    return true;
}

// Creates a CLKENA cell named for oterm, optionally adding merge-group requirement 1, and marks
// oterm as promoted so it can be promoted only once. It maps every listed destination to the cell
// and stores the record that get_global_promotion_weight(FPP_CELL*) reads back.
void FTK_MODULE_CLOCKS::create_auto_promoted_clkena_cell(CDB_ATOM_OTERM* oterm,
                                                         const FTK_ITERM_VECTOR& promotable_iterms,
                                                         const FTK_ITERM_VECTOR& promotable_if_inverted_iterms,
                                                         unsigned* num_created) {
    FTK_IE_UNLESS(oterm != NULL);
    const HDB_INSTANCE_NAME* cell_iname = ftk_clocks_get_fitter_created_clkena_iname(oterm, true);
    FTK_IE_UNLESS(cell_iname != NULL);
    // The fitter-created name must not carry a location constraint.
    FTK_IE_UNLESS(!::ftk_clocks_is_iname_location_constrained(cell_iname));
    ++*num_created;
    FPP_CELL* cell = create_cell(CLKENA, cell_iname->get_short_hpath());
    if (m_enable_merging) add_merge_group_requirement(cell, 1);
    FTK_IE_UNLESS(this->m_auto_promoted_oterms.find(oterm) == this->m_auto_promoted_oterms.end());
    m_auto_promoted_oterms.insert(oterm);
    map_iterms_to_non_atom_clkena_cell(cell, promotable_iterms);
    map_iterms_to_non_atom_clkena_cell(cell, promotable_if_inverted_iterms);
    // operator[] creates the record for the new cell.
    FTK_CLOCKS_NON_ATOM_CLKENA_CONNECTIONS& record = m_auto_promoted_clkenas[cell];
    record.source_oterm = oterm;
    record.promotable_iterms.assign(promotable_iterms.begin(), promotable_iterms.end());
    record.promotable_if_inverted_iterms.assign(promotable_if_inverted_iterms.begin(),
                                                promotable_if_inverted_iterms.end());
}

// Each destination may map to at most one fitter-created cell; a second mapping fails. The cell
// must be a CLKENA with no payload.
void FTK_MODULE_CLOCKS::map_iterms_to_non_atom_clkena_cell(FPP_CELL* cell, const FTK_ITERM_VECTOR& iterms) {
    FTK_IE_UNLESS(cell != NULL);
    FTK_IE_UNLESS(cell->type() == CLKENA);
    FTK_IE_UNLESS(cell->payload() == FPP_UNUSED_CELL_PAYLOAD);
    for (CDB_ATOM_ITERM* dest_iterm : iterms) {
        FTK_IE_UNLESS(dest_iterm != NULL);
        FTK_IE_UNLESS(this->m_atom_iterm_to_non_atom_clkena_map.find(dest_iterm) ==
                      this->m_atom_iterm_to_non_atom_clkena_map.end());
        m_atom_iterm_to_non_atom_clkena_map.insert(dest_iterm, cell);
    }
}

// The group must have a merge symbol; the cell then gets an FFPLL_MERGE_GROUP requirement on that
// symbol.
void FTK_MODULE_CLOCKS::add_merge_group_requirement(FPP_CELL* cell, int group) const {
    FTK_IE_UNLESS(cell != NULL);
    FPP_SYMBOL merge_group_symbol = FPP_NULL;
    FTK_MERGE_ATOM_GROUPS::find_symbol_for_group(&merge_group_symbol, group);
    FTK_IE_UNLESS(merge_group_symbol != FPP_NULL);
    cell->add_requirement(FPP_REQUIREMENT(FFPLL_MERGE_GROUP, merge_group_symbol, 1, 0));
}
