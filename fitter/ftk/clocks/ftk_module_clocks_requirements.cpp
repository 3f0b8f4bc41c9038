// The requirements that tell the periphery placer where the clock cells may go: clock
// types of clock-driver groups, merge groups, fractional-PLL group resources and user
// sub-locations; and the clock-buffer merge policy.
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/gen/gen.h"

// The atom type is ignored: each overload rejects fixed enum ids for every atom type. For the
// unsigned overload, the wrap-around of the unsigned subtraction rejects only ids 3 and 4; for
// example, id 2 gives 2 - 3, which wraps to a huge value and passes, while id 4 gives 1 and fails.
bool FTK_CLOCKS_CLKENA_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_ENUM_DATA_ENUM id) const {
    (void)atom_type;
    return id != 1;
}

bool FTK_CLOCKS_CLKENA_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_HDBID_DATA_ENUM id) const {
    (void)atom_type;
    return id != 0;
}

bool FTK_CLOCKS_CLKENA_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_POINTER_DATA_ENUM id) const {
    (void)atom_type;
    return id != 1;
}

bool FTK_CLOCKS_CLKENA_MERGE_LEGALITY::is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_UINT_DATA_ENUM id) const {
    (void)atom_type;
    return static_cast<unsigned>(id) - 3u > 1u;
}

namespace {

// Builds a requirement with an FPP_NULL value, count 1 and the given kind. Callers pass kind 1 for
// GPPLL and kind 2 for the GCLK preference, and leave it 0 otherwise.
FPP_REQUIREMENT ftk_clocks_requirement(FPP_SYMBOL name, int kind = 0) { return FPP_REQUIREMENT(name, FPP_NULL, 1, kind); }

}  // namespace

// Adds requirements for each FFPLL group, then adds sub-location index requirements for fractional
// PLLs and output counters; it always returns true.
bool FTK_MODULE_CLOCKS::add_ffpll_requirements_to_cells() {
    // Gives the symbol pair for the fractional PLL's core feedback input port. The first symbol
    // finds the contained cell and the second is the link tested on it.
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> feedback = iport_enum_to_symbol(FRACTIONAL_PLL, DB_IPORT_COREFBCLK, 0);
    for (FPP_CELL* ffpll : m_fpp_design->get_cells(FFPLL_GROUP)) {
        // Groups with more than one F_PLL_GROUP child get neither HALF_FFPLL_GROUP nor GPPLL.
        if (ffpll->children(F_PLL_GROUP).size() > 1) continue;
        ffpll->add_requirement(ftk_clocks_requirement(HALF_FFPLL_GROUP));
        const FPP_CELL* contained = ffpll->contained_cell(feedback.first);
        // GPPLL is added only when the contained cell exists and actually has the feedback link.
        if (contained != NULL && contained->has_link(feedback.second)) {
            ffpll->add_requirement(ftk_clocks_requirement(GPPLL, 1));
        }
    }
    add_sub_location_index_requirements_to_cells(FRACTIONAL_PLL);
    add_sub_location_index_requirements_to_cells(PLL_OUTPUT_COUNTER);
    return true;
}

// Copies each atom's sub-location index setting onto its cell as a SUB_LOCATION_INDEX requirement;
// it always returns true.
bool FTK_MODULE_CLOCKS::add_sub_location_index_requirements_to_cells(FPP_SYMBOL type) {
    const DEV_FAMILY_ENUM family = static_cast<DEV_FAMILY_ENUM>(get_family_code());
    for (FPP_CELL* cell : m_fpp_design->get_cells(type)) {
        const CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
        // Cells without an atom have no setting to read and are skipped.
        if (atom == NULL) continue;
        const int sub_location = ftk_clocks_get_int_option(atom->get_name(), ACF_SUB_LOCATION_INDEX, family);
        // The option helper returns -1 when no index is set for the atom, so no requirement is
        // added.
        if (sub_location == -1) continue;
        const std::string text = gen_itoa(sub_location);
        // The value symbol is keyed by the decimal text: index 3 looks up "3". It is created only
        // if missing, so cells with the same index share one symbol.
        FPP_SYMBOL value = FPP_SYMBOL::lookup(text);
        if (value == FPP_NULL) value = FPP_SYMBOL::create(text, sub_location);
        cell->add_requirement(FPP_REQUIREMENT(SUB_LOCATION_INDEX, value, 1, 0));
    }
    return true;
}

// Sets the clock-type requirements of every CLKMUX_GROUP from its first CLKENA child. When merging
// is enabled, the merge groups object must be non-null.
bool FTK_MODULE_CLOCKS::add_clkena_requirements_to_cells(FTK_MERGE_ATOM_GROUPS* mergeable_atom_groups) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_only_auto_promote_to_gclks = cfg_is_on("ftk_module_clocks_only_auto_promote_to_gclks", false);
    FTK_IE_UNLESS(mergeable_atom_groups != NULL || !m_enable_merging);
    for (FPP_CELL* clkmux_group : m_fpp_design->get_cells(CLKMUX_GROUP)) {
        const std::vector<FPP_CELL*> clkenas = clkmux_group->children(CLKENA);
        // A clock-mux group must hold one or two clock buffers. With two, both atoms must exist
        // and have the same clock type, so the first one can speak for the group.
        FTK_IE_UNLESS(!clkenas.empty());
        FTK_IE_UNLESS(clkenas.size() <= 2);
        FPP_CELL* clkena = clkenas.front();
        CDB_ATOM_NODE* clkena_atom = get_atom_from_fpp_cell(clkena);
        if (clkena_atom != NULL) {
            const CDB_CLKBUF_CLOCK_TYPE_ENUM clkbuf_type = get_clock_type_enum(clkena_atom);
            if (clkenas.size() == 2) {
                CDB_ATOM_NODE* other_clkena_atom = get_atom_from_fpp_cell(clkenas[1]);
                FTK_IE_UNLESS(other_clkena_atom);
                FTK_IE_UNLESS(clkbuf_type == this->get_clock_type_enum(other_clkena_atom));
            }
            add_clock_requirements_to_cell(mergeable_atom_groups, clkena_atom, clkmux_group, clkena, clkbuf_type);
        } else if (s_only_auto_promote_to_gclks) {
            add_clock_requirements_to_cell(mergeable_atom_groups, NULL, clkmux_group, clkena,
                                           CDB_CLKBUF_CLOCK_TYPE_GLOBAL);
        } else {
            add_clock_requirements_to_cell(mergeable_atom_groups, NULL, clkmux_group, clkena, CDB_CLKBUF_CLOCK_TYPE_AUTO);
            clkmux_group->add_requirement(ftk_clocks_requirement(NOT_PCLK));
        }
    }
    // This loop adds no requirements; it only logs each FFPLL group's promotion weight.
    for (FPP_CELL* ffpll : m_fpp_design->get_cells(FFPLL_GROUP)) {
        FTK_IE_UNLESS(ffpll->type() == FFPLL_GROUP);
        ftk_msg_debug("FFPLL_GROUP cell %d has weight %d (name %s)", ffpll->id(),
                      static_cast<int>(get_global_promotion_weight(ffpll)), ffpll->cname());
    }
    return true;
}

// Turns one clock type into NOT_* exclusions and an optional GCLK preference on the cell, then
// decides how the buffer takes part in merging.
void FTK_MODULE_CLOCKS::add_clock_requirements_to_cell(FTK_MERGE_ATOM_GROUPS* mergeable_atom_groups,
                                                       CDB_ATOM_NODE* clkena_atom, FPP_CELL* cell, FPP_CELL* clkena,
                                                       CDB_CLKBUF_CLOCK_TYPE_ENUM clkbuf_type) {
    FTK_IE_UNLESS(cell != NULL);
    FTK_IE_UNLESS_TEXT(cell->type() != FPP_NULL, "cell->type()");
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_core_signal_to_gclk = cfg_is_on("ftk_only_autopromote_core_signal_to_gclk", true);
    static const bool s_pin_clock_to_gclk = cfg_is_on("ftk_only_autopromote_pin_clock_to_gclk", true);
    const auto require = [cell](FPP_SYMBOL name) { cell->add_requirement(ftk_clocks_requirement(name)); };
    // Adds the requirement only if the cell lacks it, so no second copy is made.
    const auto require_unless_present = [cell, &require](FPP_SYMBOL name) {
        if (!cell->has_requirement(name)) require(name);
    };
    const auto prefer_gclk = [this, cell]() {
        // The GCLK preference uses kind 2 and is added only when the refclk/IO preference flag is
        // set.
        if (m_enable_clkbuf_refclk_io_preference) cell->add_requirement(ftk_clocks_requirement(GCLK, 2));
    };
    if (clkena_atom != NULL) require(PHYSICAL_CLKENA);

    // Only the dual-regional case with merging enabled clears this flag, because it registers its
    // merge group itself with index 1.
    bool merge_marking = true;
    switch (clkbuf_type) {
        case CDB_CLKBUF_CLOCK_TYPE_AUTO: {
            const CDB_ATOM_ITERM* clock_in =
                clkena_atom != NULL ? clkena_atom->get_input_term_by_type(DB_IPORT_IN_CLK, 0) : NULL;
            // An auto buffer whose connected clock input is driven by a PLL output counter is kept
            // off PCLK.
            if (clock_in != NULL && clock_in->is_marked_connected() && clock_in->get_source() != NULL &&
                clock_in->get_source()->get_my_node()->is_pll_output_counter()) {
                require(NOT_PCLK);
            }
            // For an auto-promoted buffer, the recorded source decides QCLK. A source in the core,
            // or an IO input buffer, excludes QCLK, but only while the matching option is on.
            const auto promoted = m_auto_promoted_clkenas.find(clkena);
            if (promoted != m_auto_promoted_clkenas.end()) {
                const CDB_ATOM_NODE* source = promoted->second.source_oterm->get_my_node();
                if ((s_core_signal_to_gclk && ftk_clocks_atom_is_in_core(source)) ||
                    (s_pin_clock_to_gclk && source->is_io_ibuf())) {
                    require(NOT_QCLK);
                }
            }
            prefer_gclk();
            require(NOT_SIDECLK);
            break;
        }
        case CDB_CLKBUF_CLOCK_TYPE_GLOBAL:
            prefer_gclk();
            require(NOT_SIDECLK);
            require(NOT_QCLK);
            require(NOT_PCLK);
            break;
        case CDB_CLKBUF_CLOCK_TYPE_REGIONAL:
            require(NOT_GCLK);
            require(NOT_SIDECLK);
            require(NOT_PCLK);
            break;
        case CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL:
            // These use the unless-present form because the cell may already carry the same
            // exclusions.
            require_unless_present(NOT_GCLK);
            require_unless_present(NOT_QCLK);
            require_unless_present(NOT_PCLK);
            // Without merging there are no groups: the buffer is unmergeable like any other.
            if (m_enable_merging) {
                mergeable_atom_groups->add_requirement(cell, clkena_atom, FFPLL_MERGE_GROUP, 0);
                add_merge_group_requirement(cell, 1);
                merge_marking = false;
            }
            break;
        case CDB_CLKBUF_CLOCK_TYPE_PERIPHERY:
            require(NOT_GCLK);
            require(NOT_SIDECLK);
            require(NOT_QCLK);
            break;
        default:
            // Any other clock type is an internal error.
            FTK_IE("Unknown clkena clock type");
            break;
    }
    if (merge_marking) {
        // With merging on, a buffer with an atom joins the atom-based merge groups. One without an
        // atom is marked unmergeable and gets merge group index 2. With merging off, only the
        // unmergeable marker is added.
        if (m_enable_merging && clkena_atom != NULL) {
            mergeable_atom_groups->add_requirement(cell, clkena_atom, FFPLL_MERGE_GROUP, 0);
        } else if (m_enable_merging) {
            require(UNMERGEABLE_CLKENA);
            add_merge_group_requirement(cell, 2);
        } else {
            require(UNMERGEABLE_CLKENA);
        }
    }
    ftk_msg_debug("CLKMUX_GROUP cell %d has weight %d (name %s)", cell->id(),
                  static_cast<int>(get_global_promotion_weight(cell)), cell->cname());
}

// Gives every cell of the FFPLL-mergeable element types an FFPLL_MERGE_GROUP requirement, then
// copies the PLL's group onto single-PLL FFPLL groups.
void FTK_MODULE_CLOCKS::add_requirements_on_mergeable_cells(FTK_MERGE_ATOM_GROUPS* mergeable_atom_groups) {
    for (const DEV_ELEMENT_ENUM* element = FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES;
         element != FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES_END; ++element) {
        for (FPP_CELL* cell : m_fpp_design->get_cells(dev_element_enum_to_symbol(*element))) {
            mergeable_atom_groups->add_requirement(cell, FFPLL_MERGE_GROUP);
        }
    }
    // This second pass over the same element types runs only after all cells have been given a
    // requirement. Any cell still lacking one is an internal error.
    for (const DEV_ELEMENT_ENUM* element = FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES;
         element != FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES_END; ++element) {
        for (FPP_CELL* cell : m_fpp_design->get_cells(dev_element_enum_to_symbol(*element))) {
            if (cell->has_requirement(FFPLL_MERGE_GROUP)) continue;
            const std::string text = stl_sprintf("Mergeable cell %d is missing an FFPLL_MERGE_GROUP requirement! (%s)",
                                                 cell->id(), cell->cname());
            FTK_IE(text.c_str());
        }
    }
    for (FPP_CELL* ffpll : m_fpp_design->get_cells(FFPLL_GROUP)) {
        const std::vector<FPP_CELL*> plls = ffpll->descendants(FRACTIONAL_PLL);
        // Only FFPLL groups with exactly one fractional PLL descendant inherit its merge group;
        // groups with none or several get none.
        if (plls.size() == 1) ffpll->add_requirement(plls.front()->requirement(FFPLL_MERGE_GROUP));
    }
    // Logs the merge groups only when verbose pre-processing is enabled.
    if (m_verbose_pre_proc) {
        ftk_msg_debug("In creating requirements");
        mergeable_atom_groups->print_debug_msgs();
    }
}
