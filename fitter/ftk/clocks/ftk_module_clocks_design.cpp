// The clock module's clock-type rules, atom cell types and the clock drivers of atoms.
#include <string>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"

namespace {

using FTK_CLOCKS_ATOM_KIND = bool (CDB_ATOM_NODE::*)() const;
using SYMBOL_MEMBER = FPP_SYMBOL FTK_MODULE_CLOCKS::*;

// The first kind an atom answers to gives its cell type.
struct FTK_CLOCKS_ATOM_SYMBOL {
    FTK_CLOCKS_ATOM_KIND kind;
    SYMBOL_MEMBER symbol;
};

const FTK_CLOCKS_ATOM_SYMBOL s_atom_symbols[] = {
    {&CDB_ATOM_NODE::is_clkbuf, &FTK_MODULE_CLOCKS::CLKENA},
    {&CDB_ATOM_NODE::is_clkselect, &FTK_MODULE_CLOCKS::CLKSELECT},
    {&CDB_ATOM_NODE::is_clkburst, &FTK_MODULE_CLOCKS::CLKBURST},
    {&CDB_ATOM_NODE::is_pll_output_counter, &FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER},
    {&CDB_ATOM_NODE::is_pll_extclk_output, &FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT},
    {&CDB_ATOM_NODE::is_pll_lvds_output, &FTK_MODULE_CLOCKS::PLL_LVDS_OUTPUT},
    {&CDB_ATOM_NODE::is_pll_dpa_output, &FTK_MODULE_CLOCKS::PLL_DPA_OUTPUT},
    {&CDB_ATOM_NODE::is_pll_dll_output, &FTK_MODULE_CLOCKS::PLL_DLL_OUTPUT},
    {&CDB_ATOM_NODE::is_fractional_pll, &FTK_MODULE_CLOCKS::FRACTIONAL_PLL},
    {&CDB_ATOM_NODE::is_pll_reconfig, &FTK_MODULE_CLOCKS::PLL_RECONFIG},
    {&CDB_ATOM_NODE::is_pll_refclk_select, &FTK_MODULE_CLOCKS::PLL_REFCLK_SELECT},
    {&CDB_ATOM_NODE::is_io_ibuf, &FTK_MODULE_CLOCKS::IO_INPUT_BUFFER},
    {&CDB_ATOM_NODE::is_io_obuf, &FTK_MODULE_CLOCKS::IO_OUTPUT_BUFFER},
    {&CDB_ATOM_NODE::is_hssi_refclk_divider, &FTK_MODULE_CLOCKS::HSSI_REFCLK_DIVIDER},
};

// The locked constraint in force says where the atom stands now.
constexpr FMAIN_CONSTRAINT_SOURCE s_clkbuf_site_source(FMAIN_CONSTRAINT_SOURCE_IN_FORCE, 0);

}  // namespace

FPP_SYMBOL FTK_MODULE_CLOCKS::get_atom_symbol(CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(atom != NULL);
    for (const FTK_CLOCKS_ATOM_SYMBOL& entry : s_atom_symbols) {
        if ((atom->*entry.kind)()) return this->*entry.symbol;
    }
    return FPP_NULL;
}

bool FTK_MODULE_CLOCKS::is_own_atom_cell_type(FPP_SYMBOL type) const {
    return is_clkmux_atom_cell_type(type) || is_pll_atom_cell_type(type) || type == HSSI_REFCLK_DIVIDER;
}

FPP_SYMBOL FTK_MODULE_CLOCKS::get_largest_possible_clock_type(const FPP_CELL* clkmux_group, bool skip_fakeclk) const {
    FTK_IE_UNLESS(clkmux_group != NULL);
    FTK_IE_UNLESS(clkmux_group->type() == CLKMUX_GROUP);
    FPP_SYMBOL max_clock_type = FPP_NULL;
    for (const FPP_SYMBOL& clock_type : AUTO_CLOCK_PREFERENCES) {
        if (skip_fakeclk && clock_type == FAKECLK) continue;
        if (clkmux_group->has_requirement(get_not_clock_type(clock_type))) continue;
        max_clock_type = clock_type;
        break;
    }
    FTK_IE_UNLESS(max_clock_type != FPP_NULL);
    return max_clock_type;
}

FPP_SYMBOL FTK_MODULE_CLOCKS::get_smallest_possible_clock_type(const FPP_CELL* clkmux_group, bool skip_fakeclk) const {
    FTK_IE_UNLESS(clkmux_group != NULL);
    FTK_IE_UNLESS(clkmux_group->type() == CLKMUX_GROUP);
    FPP_SYMBOL min_clock_type = FPP_NULL;
    for (auto it = AUTO_CLOCK_PREFERENCES.rbegin(); it != AUTO_CLOCK_PREFERENCES.rend(); ++it) {
        if (skip_fakeclk && *it == FAKECLK) continue;
        if (clkmux_group->has_requirement(get_not_clock_type(*it))) continue;
        min_clock_type = *it;
        break;
    }
    FTK_IE_UNLESS(min_clock_type != FPP_NULL);
    return min_clock_type;
}

bool FTK_MODULE_CLOCKS::is_location_of_clock_type(const FPP_LOCATION* location, FPP_SYMBOL clock_type) const {
    FTK_IE_UNLESS(location->has_type(CLKMUX_GROUP) || location->has_type(CLK_REGION));
    return !location->has_resource(get_not_clock_type(clock_type));
}

FPP_SYMBOL FTK_MODULE_CLOCKS::get_clock_type_of_cell(const FPP_CELL* cell) const {
    FTK_IE_UNLESS(cell->type() == CLKMUX_GROUP || cell->type() == CLK_REGION);
    FPP_SYMBOL result = FPP_NULL;
    for (const FPP_SYMBOL& clock_type : AUTO_CLOCK_PREFERENCES) {
        if (cell->has_requirement(get_not_clock_type(clock_type))) continue;
        if (result != FPP_NULL) return AUTOCLK;
        result = clock_type;
    }
    if (result == FPP_NULL) {
        const std::string text = "Did not find clock type for cell " + cell->name();
        FTK_IE(text.c_str());
    }
    return result;
}

FPP_SYMBOL FTK_MODULE_CLOCKS::get_clock_type_of_location(const FPP_LOCATION* location) const {
    for (const FPP_SYMBOL& clock_type : AUTO_CLOCK_PREFERENCES) {
        if (is_location_of_clock_type(location, clock_type)) return clock_type;
    }
    const std::string text = "Unknown clock type for location " + location->name();
    FTK_IE(text.c_str());
    return FPP_NULL;
}

CDB_CLKBUF_CLOCK_TYPE_ENUM FTK_MODULE_CLOCKS::get_clock_type_enum_of_location(const FPP_LOCATION* location) const {
    FTK_IE_UNLESS(location != NULL);
    FTK_IE_UNLESS(location->has_type(CLKMUX_GROUP));
    const FPP_SYMBOL clock_type = get_clock_type_of_location(location);
    for (const auto& entry : m_clkbuf_clock_type_to_symbol) {
        if (entry.second == clock_type) return entry.first;
    }
    const std::string text = "Unknown clock type for location " + location->name();
    FTK_IE(text.c_str());
    return CDB_CLKBUF_CLOCK_TYPE_AUTO;
}

CDB_CLKBUF_CLOCK_TYPE_ENUM FTK_MODULE_CLOCKS::get_clock_type_enum(CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(this->get_atom_symbol(atom) == CLKENA);
    const CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type = CUT_CLKBUF_UTIL::get_clock_type(atom);
    if (clock_type != CDB_CLKBUF_CLOCK_TYPE_AUTO) return clock_type;
    FTK_IE_UNLESS(FITCC_ENV::s_env != NULL && FITCC_ENV::s_env->get_design() != NULL);
    const FMAIN_LOCATION_CONSTRAINT& constraint =
        FITCC_ENV::s_env->get_design()->get_atom_location_constraint(static_cast<int>(atom->get_id()));
    FMAIN_LOCKED_CONSTRAINT locked;
    if (!constraint.get_locked_constraint(locked, s_clkbuf_site_source)) return CDB_CLKBUF_CLOCK_TYPE_AUTO;
    if (!locked.is_specified_exactly() || locked.get_element() != DEV_ELEMENT_CLKENA) return CDB_CLKBUF_CLOCK_TYPE_AUTO;
    FTK_IE_UNLESS(this->m_place_info != NULL);
    const DEV_GLOBAL_ID site = m_place_info->get_global_id(locked.get_element(), locked.get_x(), locked.get_y(),
                                                           locked.get_sub_location());
    return CUT_CLKBUF_UTIL::find_clock_type_for_gid(site);
}

bool FTK_MODULE_CLOCKS::is_auto_clk_cell(const FPP_CELL* cell) const {
    FTK_IE_UNLESS(cell != NULL);
    if (cell->type() == CLKMUX_GROUP) return !cell->has_requirement(PHYSICAL_CLKENA);
    if (cell->type() == CLK_REGION) return cell->has_requirement(AUTOCLK);
    return false;
}

FPP_CELL* FTK_MODULE_CLOCKS::get_clkmux_source_for_iterm(CDB_ATOM_ITERM* iterm) const {
    FTK_IE_UNLESS(iterm != NULL);
    CDB_ATOM_OTERM* source = iterm->get_source();
    CDB_ATOM_NODE* source_atom = source != NULL ? source->get_my_node() : NULL;
    FPP_CELL* clkena_cell = NULL;
    if (source_atom != NULL && source_atom->is_clkbuf() && source->is_used_as(DB_OPORT_CLOCK_OUT)) {
        clkena_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(source_atom->get_id()));
    } else {
        const auto mapped = m_atom_iterm_to_non_atom_clkena_map.find(iterm);
        if (mapped == m_atom_iterm_to_non_atom_clkena_map.end()) return NULL;
        clkena_cell = mapped.value();
    }
    FTK_IE_UNLESS(clkena_cell != NULL);
    FPP_CELL* clkmux_cell = clkena_cell->parent();
    FTK_IE_UNLESS(clkmux_cell != NULL);
    FTK_IE_UNLESS(clkmux_cell->type() == CLKMUX_GROUP);
    return clkmux_cell;
}

void FTK_MODULE_CLOCKS::get_clkmuxes(CDB_ATOM_NODE* atom, FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& clkreg_cell_desc) const {
    FTK_IE_UNLESS(clkreg_cell_desc.clkmuxes_empty());
    FPP_SYMBOL clock_type = GCLK;
    for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        if (iterm == NULL) continue;
        FPP_CELL* source_group = get_clkmux_source_for_iterm(iterm);
        if (source_group == NULL) continue;
        // A driver clustered into a larger group is represented by that group.
        FPP_CELL* clkmux = source_group->ancestor(CLKMUX_GROUP);
        clkreg_cell_desc.add_clkmux(clkmux);
        clock_type = ftk_clocks_min_clock_type(clock_type, get_largest_possible_clock_type(clkmux, false));
    }
    clkreg_cell_desc.set_largest_possible_clk_region_type(clock_type);
}
