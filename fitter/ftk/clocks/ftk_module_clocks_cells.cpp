// The clock module's cells and links: one cell per clock atom, the groups of
// dual-regional clock buffers, internal global sources, PLL feedback links, the ties of
// dedicated clock pins to their drivers, and the cells without atoms.
#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_tdc_utility.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/gen/gen.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/tdb/tdb_graph.h"
#include "host/tdc/tdc_accessories.h"

namespace {

// A dual-regional clock drives two regional networks, one buffer for each.
constexpr int MAX_QCLK_MUXES_PER_SIDECLK = 2;

// Empty symbol list handed to every link created here.
const std::vector<FPP_SYMBOL> s_no_symbols;

// A null name yields an empty path.
std::string ftk_clocks_instance_path(const HDB_INSTANCE_NAME* name) {
    return name != NULL ? name->get_short_hpath(HDB_HPATH_FORMAT_INSTANCES) : std::string();
}

}  // namespace

// Visits atom ids 0 through the maximum inclusive, skipping gaps, and creates a cell only for atom
// types this module owns. It always returns true.
bool FTK_MODULE_CLOCKS::create_atom_cells() {
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    int num_cells = 0;
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == NULL) continue;
        const FPP_SYMBOL type = get_atom_symbol(atom);
        if (!is_own_atom_cell_type(type)) continue;
        create_cell(type, atom);
        ++num_cells;
    }
    ftk_msg_debug("CLOCKS: Created %d cells from atoms", num_cells);
    return true;
}

// The result must be non-null and empty on entry. Null entries in the design's cell list are
// skipped.
void FTK_MODULE_CLOCKS::get_cells_of_type(FTK_CELL_VECTOR* result, FPP_SYMBOL type) const {
    FTK_IE_UNLESS(result != NULL);
    FTK_IE_UNLESS(result->empty());
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        if (cell != NULL && cell->type() == type) result->push_back(cell);
    }
}

// Marks the atoms and input terms at the head of intermediate clock paths. It reads the default
// skew analysis and takes each edge that carries the first mark and lacks the second. Those edges
// count only if they land on a core atom or an input buffer, and each of those two cases has its
// own switch.
void FTK_MODULE_CLOCKS::find_intermediate_clock_paths() {
    FTK_CLOCKS_PROFILE_BIN bin("find_intermediate_clock_paths");
    m_env->get_tdc_utility_or_create_if_necessary(0, &m_tdc_utility, false, false, false, true, true, true);
    FTK_IE_UNLESS(this->m_tdc_utility != NULL);
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_enable_default_skew_analysis = !cfg_is_on("tdc_accessories_disable_default_skew_analysis", false);
    static const bool s_enable_double_buffer_check = cfg_is_on("ftk_enable_double_buffer_check", true);
    static const bool s_enable_double_buffer_check_core = cfg_is_on("ftk_enable_double_buffer_check_core", true);
    static const bool s_enable_double_buffer_check_pin = cfg_is_on("ftk_enable_double_buffer_check_pin", true);
    // Cleared before the early returns so that a disabled check leaves no entries from an earlier
    // call.
    m_clock_path_atoms.clear(false, false);
    m_clock_path_iterms.clear(false, false);
    if (!s_enable_default_skew_analysis || !s_enable_double_buffer_check) return;

    TDC_ACCESSORIES* tdc_accessories = tdc_get_accessories();
    FTK_IE_UNLESS(tdc_accessories);
    const TDC_SKEW_ANALYSIS* skew_analysis = tdc_accessories->get_default_skew_analysis();
    if (skew_analysis == NULL) return;
    ftk_msg_debug("CLOCKS: Finding all intermediate clock paths to help restrict autopromotion candidates");
    TDC_CLOCK_PATH_MARKS* marks = tdc_accessories->get_clock_path_marks();
    // The marks pointer is taken before preparation and must be released at the end.
    tdc_accessories->prepare_clock_path_marks();
    for (const TDB_NODE* node : skew_analysis->get_nodes()) {
        for (TDB_EDGE_ITER it(node->get_first_edge()); it.valid(); it.next()) {
            const size_t edge_id = static_cast<size_t>(it.get()->get_id());
            if (!marks->first[edge_id] || marks->second[edge_id]) continue;
            CDB_ATOM_ITERM* iterm = it.get()->get_dst_node()->get_atom_iterm();
            if (iterm == NULL) continue;
            CDB_ATOM_NODE* atom = iterm->get_my_node();
            if ((s_enable_double_buffer_check_core && ftk_clocks_atom_is_in_core(atom)) ||
                (s_enable_double_buffer_check_pin && atom->is_io_ibuf())) {
                m_clock_path_atoms.insert(atom);
                m_clock_path_iterms.insert(iterm);
            }
        }
    }
    tdc_accessories->release_clock_path_marks(marks);
}

// Groups dual-regional CLKENA cells into side-clock CLKMUX_GROUP cells. Each group starts from one
// buffer and adds any other CLKENA that reads the same clock source and passes the merge-legality
// check.
void FTK_MODULE_CLOCKS::create_sideclk_clkmux_cells() {
    FTK_CELL_VECTOR clkenas;
    get_cells_of_type(&clkenas, CLKENA);
    // By name: which buffer starts a group, and the group's number, do not follow the
    // file's order of atoms.
    std::stable_sort(clkenas.begin(), clkenas.end(),
                     [](const FPP_CELL* a, const FPP_CELL* b) { return a->name() < b->name(); });
    int num_groups = 0;
    for (FPP_CELL* cell : clkenas) {
        // A buffer already placed in a group as a partner is skipped. Sorting by name means it is
        // met after the group was made.
        if (cell->parent() != NULL) {
            FTK_IE_UNLESS(cell->parent()->type() == CLKMUX_GROUP);
            continue;
        }
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(atom != NULL);
        if (get_clock_type_enum(atom) != CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL) continue;

        const CDB_ATOM_ITERM* clk_iterm = atom->get_input_term_by_type(DB_IPORT_IN_CLK, 0);
        if (clk_iterm == NULL) {
            ftk_msg_debug("CLOCKS: WARNING: Missing DB_IN_CLK on CLKENA atom %d (%s)", static_cast<int>(atom->get_id()),
                          ftk_clocks_instance_path(atom->get_name()).c_str());
        }
        // Groups are numbered in name order, for example SIDECLKMUXGROUP0~<cell name>.
        FPP_CELL* group = create_cell(CLKMUX_GROUP, stl_sprintf("SIDECLKMUXGROUP%d~%s", num_groups, cell->cname()));
        ++num_groups;
        for (FPP_SYMBOL forbidden : {NOT_GCLK, NOT_QCLK, NOT_PCLK}) {
            group->add_requirement(FPP_REQUIREMENT(forbidden, FPP_NULL, 1, 0));
        }
        group->add_child(cell);
        // Without a clock input there is no source to share: the buffer keeps its group alone.
        if (clk_iterm == NULL) continue;

        CDB_ATOM_OTERM* clk_source = clk_iterm->get_source();
        FTK_IE_UNLESS(clk_source != NULL);
        // Counts this buffer itself; one equivalent partner reaches the limit of two, and a second
        // partner trips the check.
        int num_qclk_muxes = 1;
        for (CDB_ATOM_ITERM* fanout = clk_source->get_first_fanout(); fanout != NULL;
             fanout = fanout->get_next_fanout()) {
            CDB_ATOM_NODE* other = fanout->get_my_node();
            // Only other CLKENA atoms whose term is used as a clock input count as partners.
            if (fanout == clk_iterm || other == atom || !fanout->is_used_as(DB_IPORT_IN_CLK) ||
                get_atom_symbol(other) != CLKENA) {
                continue;
            }
            if (!m_clkena_merge_legality.are_atoms_equivalent({atom, other}, CUT_COMPARE_CHECK_MERGE, nullptr)) continue;
            ++num_qclk_muxes;
            FTK_IE_UNLESS(num_qclk_muxes <= MAX_QCLK_MUXES_PER_SIDECLK);
            // Cells are looked up by payload equal to the atom id.
            FPP_CELL* other_clkena_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(other->get_id()));
            FTK_IE_UNLESS(other_clkena_cell != NULL);
            group->add_child(other_clkena_cell);
        }
    }
    ftk_msg_debug("Created %d sideclock clkmuxes", num_groups);
}

// Every side-clock group with a link on the CLKENA clock port gets a second link from the same
// source on CLKENA_IPORT_INCLK2. create_unless_exists keeps repeated calls from adding it twice.
void FTK_MODULE_CLOCKS::duplicate_sideclk_clkmux_inputs() {
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkena_in = iport_enum_to_symbol(CLKENA, DB_IPORT_IN_CLK, 0);
    // The CLKENA clock input is resolved to a port on the CLKMUX_GROUP, so links are looked up on
    // the group.
    FTK_IE_UNLESS(clkena_in.first == CLKMUX_GROUP);
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        if (cell == NULL || cell->type() != CLKMUX_GROUP || get_clock_type_of_cell(cell) != SIDECLK) continue;
        const std::vector<FPP_LINK> links = cell->links(clkena_in.second);
        if (links.empty()) continue;
        FTK_IE_UNLESS(links.size() == 1);
        const FPP_LINK& link = links.front();
        FTK_IE_UNLESS(link.dst() == cell);
        FPP_LINK::create_unless_exists(link.src(), link.src_port(), cell, CLKENA_IPORT_INCLK2, s_no_symbols);
    }
}

// True when the source is an input buffer's buffer output, has a required core clock type other
// than -1, or when the HSSI utility reports a dedicated path.
bool FTK_MODULE_CLOCKS::has_dedicated_path_to_clkena(CDB_ATOM_OTERM* oterm) const {
    FTK_IE_UNLESS(oterm != NULL);
    CDB_ATOM_NODE* atom = oterm->get_my_node();
    FTK_IE_UNLESS(atom != NULL);
    if (get_atom_symbol(atom) == IO_INPUT_BUFFER && oterm->is_used_as(DB_OPORT_BUFFER_OUT)) return true;
    if (CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(oterm) != -1) return true;
    return FTK_HSSI_UTIL::get_util()->has_dedicated_path_to_clkena(oterm);
}

FPP_CELL* FTK_MODULE_CLOCKS::create_internal_global_source_cell(const std::string& name) {
    return create_cell(INTERNAL_GLOBAL_SOURCE, name);
}

// Links CLKENA groups that still lack a clock input to INTERNAL_GLOBAL_SOURCE cells. The source is
// the atom's connected clock input, or the recorded source for an auto-promoted, atom-less CLKENA.
// Sources with a dedicated path get no link.
void FTK_MODULE_CLOCKS::create_internal_global_links() {
    FTK_IE_UNLESS(this->m_gclk_region_cell != NULL);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> clkena_inclk_type_port = iport_enum_to_symbol(CLKENA, DB_IPORT_IN_CLK, 0);
    FTK_IE_UNLESS(clkena_inclk_type_port.first == CLKMUX_GROUP);
    YTL_HASH_LITE<CDB_ATOM_OTERM*, FPP_CELL*> internal_global_sources;
    FTK_CELL_VECTOR clkenas;
    get_cells_of_type(&clkenas, CLKENA);
    for (FPP_CELL* clkena : clkenas) {
        FTK_IE_UNLESS(clkena != NULL);
        FPP_CELL* group = clkena->ancestor(CLKMUX_GROUP);
        // Once one buffer of a group is linked, the group's other buffers are skipped here.
        if (group->has_link(clkena_inclk_type_port.second)) continue;

        CDB_ATOM_OTERM* source = NULL;
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(clkena);
        if (atom != NULL) {
            const CDB_ATOM_ITERM* clk_iterm = atom->get_input_term_by_type(DB_IPORT_IN_CLK, 0);
            if (clk_iterm == NULL || !clk_iterm->is_marked_connected() || clk_iterm->get_source() == NULL) continue;
            source = clk_iterm->get_source();
        } else {
            const auto record = m_auto_promoted_clkenas.find(clkena);
            if (record == m_auto_promoted_clkenas.end()) continue;
            CDB_ATOM_OTERM* internal_global_source = record->second.source_oterm;
            FTK_IE_UNLESS(internal_global_source != NULL);
            source = internal_global_source;
        }
        if (has_dedicated_path_to_clkena(source)) continue;

        FPP_CELL* source_cell = NULL;
        // One source cell per distinct output term; for example, two groups driven by the same
        // term share one source cell with two links.
        const auto found = internal_global_sources.find(source);
        if (found != internal_global_sources.end()) {
            source_cell = found.value();
        } else {
            source_cell = create_internal_global_source_cell(ftk_clocks_instance_path(source->get_name()));
            internal_global_sources.insert(source, source_cell);
        }
        FPP_LINK::create(source_cell, OPORT_CORE_ROUTING, group, clkena_inclk_type_port.second, s_no_symbols);
    }
}

// Links each fractional PLL's core feedback input to the cell that produces its FBCLK source. The
// mimic feedback type picks the output port: 0 selects OPORT_GCLK_MCNTOUT and 1 selects
// OPORT_QCLK_MCNTOUT; any other value gets no link.
void FTK_MODULE_CLOCKS::create_fpll_feedback_links() {
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> fpll_mcntout_type_port =
        oport_enum_to_symbol(FRACTIONAL_PLL, DB_OPORT_FBCLK, 0);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> fpll_coreclkfb_type_port =
        iport_enum_to_symbol(FRACTIONAL_PLL, DB_IPORT_COREFBCLK, 0);
    const CGA_INTERFACE* cga = cga_current_interface();
    FTK_CELL_VECTOR fplls;
    get_cells_of_type(&fplls, FRACTIONAL_PLL);
    for (FPP_CELL* fpll : fplls) {
        FTK_IE_UNLESS(fpll != NULL);
        CDB_ATOM_NODE* fpll_atom = get_atom_from_fpp_cell(fpll);
        FTK_IE_UNLESS(fpll_atom != NULL);
        FTK_IE_UNLESS(fpll_atom->is_fractional_pll());
        int mimic_fbclk_type = -1;
        const bool mimic_fbclk_type_valid = cga->get_enum_data(fpll_atom, CGA_ENUM_MIMIC_FBCLK_TYPE, &mimic_fbclk_type);
        // The type must be readable for every PLL, including ones skipped below.
        FTK_IE_UNLESS(mimic_fbclk_type_valid);

        const CDB_ATOM_ITERM* coreclkfb = fpll_atom->get_input_term_by_type(DB_IPORT_COREFBCLK, 0);
        if (coreclkfb == NULL || !coreclkfb->is_marked_connected()) continue;
        if (mimic_fbclk_type != 0 && mimic_fbclk_type != 1) continue;
        const CDB_ATOM_OTERM* source = coreclkfb->get_source();
        if (source == NULL || !source->is_used_as(DB_OPORT_FBCLK)) continue;

        FPP_CELL* coreclkfb_source_cell =
            m_fpp_design->get_cell_by_payload(static_cast<int64_t>(source->get_my_node()->get_id()));
        FTK_IE_UNLESS(coreclkfb_source_cell != NULL);
        FTK_IE_UNLESS_TEXT(coreclkfb_source_cell->type() == fpll_mcntout_type_port.first,
                           "coreclkfb_source_cell->type() == fpll_mcntout_type_port.first");
        // The link lands on the PLL's ancestor that owns the feedback input port, not on the PLL
        // cell.
        FPP_CELL* dest_cell = fpll->ancestor(fpll_coreclkfb_type_port.first);
        FTK_IE_UNLESS(dest_cell != NULL);
        FTK_IE_UNLESS_TEXT(dest_cell->type() == fpll_coreclkfb_type_port.first,
                           "dest_cell->type() == fpll_coreclkfb_type_port.first");
        FPP_LINK::create_unless_exists(coreclkfb_source_cell, mimic_fbclk_type == 0 ? OPORT_GCLK_MCNTOUT : OPORT_QCLK_MCNTOUT,
                                       dest_cell, fpll_coreclkfb_type_port.second, s_no_symbols);
    }
}

// For each CLKMUX_GROUP, finds the IO_CLUSTER cells linking straight into it. It copies the
// group's forbidden-clock-type requirements onto each pin and records the pin's id on the group.
// Always returns true.
bool FTK_MODULE_CLOCKS::identify_dedicated_clk_pin_cell_pairs() {
    for (FPP_CELL* clkmux : m_fpp_design->get_cells(FPP_NULL)) {
        if (clkmux == NULL || clkmux->type() != CLKMUX_GROUP) continue;
        // The pins that feed the driver directly; the list grows while requirements are added.
        std::vector<FPP_CELL*> ios;
        for (const FPP_LINK* link : clkmux->links()) {
            if (link->dst() == clkmux && link->src() != NULL && link->src()->type() == IO_CLUSTER)
                ios.push_back(link->src());
        }
        for (FPP_CELL* io : ios) {
            for (const FPP_SYMBOL& clock_type : AUTO_CLOCK_PREFERENCES) {
                const FPP_SYMBOL not_clock_type = get_not_clock_type(clock_type);
                if (!clkmux->has_requirement(not_clock_type)) continue;
                const FPP_SYMBOL value =
                    m_enable_merging ? clkmux->requirement(not_clock_type).value() : FPP_SYMBOL(clkmux->id());
                io->add_requirement(FPP_REQUIREMENT(not_clock_type, value, 1, 1));
            }
            FTK_IE_UNLESS(io->has_requirement(SE_IO) || io->has_requirement(DIFF_IO_IN));
            // The pin must be single-ended or differential input, and the group records which kind
            // with the pin's id.
            clkmux->add_requirement(FPP_REQUIREMENT(io->has_requirement(SE_IO) ? SE_IO : DIFF_IO_IN,
                                                    FPP_SYMBOL(io->id()), 1, 1));
            if (m_enable_clkbuf_refclk_io_preference && is_auto_clk_cell(clkmux)) {
                io->add_requirement(FPP_REQUIREMENT(GCLK, FPP_SYMBOL(clkmux->id()), 1, 2));
            }
        }
    }
    return true;
}

// Both creation steps run before the result is checked, so a failure in one does not skip the
// other. On failure, the limit state is left untouched and no reservations are made.
bool FTK_MODULE_CLOCKS::create_non_atom_cells() {
    const bool core_result = create_cells_for_core_atoms();
    const bool result = create_rowclock_cell_for_pr_regions();
    if (!result || !core_result) return false;
    m_limits_kept.clear();
    m_limits_kept_told = false;
    int num_reserved = 0;
    // Reservations for GCLK, QCLK and PCLK are summed and passed as the second argument when the
    // PHYSICAL_CLKENA reservations are created.
    for (FPP_SYMBOL clock_type : {GCLK, QCLK, PCLK}) num_reserved += create_reservation_clkena_cells(clock_type, 0);
    create_reservation_clkena_cells(PHYSICAL_CLKENA, num_reserved);
    return true;
}
