// The clock module's design stage, its clock-type rules, atom cell types and the clock
// drivers of atoms.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_io.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/cut/cut_torvik_pll_merge_legality.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"
#include "host/gen/gen_profile_bins.h"
#include "host/hdb/hdb_option.h"
#include "host/hdb/hdb_section.h"

namespace {

using FTK_CLOCKS_ATOM_KIND = bool (CDB_ATOM_NODE::*)() const;
using SYMBOL_MEMBER = FPP_SYMBOL FTK_MODULE_CLOCKS::*;

// The first kind an atom answers to gives its cell type.
struct FTK_CLOCKS_ATOM_SYMBOL {
    FTK_CLOCKS_ATOM_KIND kind;
    SYMBOL_MEMBER symbol;
};

// Order matters: get_atom_symbol returns the first entry whose predicate holds. For example, an
// atom for which is_clkbuf holds gets CLKENA whatever the later entries would say.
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

// Calls each predicate through its member pointer in table order and returns this module's symbol
// member for the first match. An atom that matches no entry gets FPP_NULL.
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

// An entry of AUTO_CLOCK_PREFERENCES is allowed unless the group carries the matching "not"
// requirement. The result is the first allowed entry in preference order, and the search raises an
// internal error if none is allowed.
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

// Mirrors get_largest_possible_clock_type, but walks the preferences from the end, so it returns
// the last allowed entry.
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

// The location is of the type exactly when it lacks the matching "not" resource. Locations are
// checked for resources, while cells are checked for requirements.
bool FTK_MODULE_CLOCKS::is_location_of_clock_type(const FPP_LOCATION* location, FPP_SYMBOL clock_type) const {
    FTK_IE_UNLESS(location->has_type(CLKMUX_GROUP) || location->has_type(CLK_REGION));
    return !location->has_resource(get_not_clock_type(clock_type));
}

// Returns the single allowed type. As soon as a second allowed type is found it returns AUTOCLK
// instead. For example, a cell that forbids every type but one gets that one, and a cell that
// forbids none gets AUTOCLK.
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

// Returns the first type in preference order that the location allows. Unlike the cell version, it
// never answers AUTOCLK.
FPP_SYMBOL FTK_MODULE_CLOCKS::get_clock_type_of_location(const FPP_LOCATION* location) const {
    for (const FPP_SYMBOL& clock_type : AUTO_CLOCK_PREFERENCES) {
        if (is_location_of_clock_type(location, clock_type)) return clock_type;
    }
    const std::string text = "Unknown clock type for location " + location->name();
    FTK_IE(text.c_str());
    return FPP_NULL;
}

// Finds the type symbol, then searches m_clkbuf_clock_type_to_symbol linearly for an entry with
// that symbol; the first entry found wins. If none matches, it raises an internal error and
// returns AUTO.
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

// An explicit netlist type wins. An AUTO buffer takes the type of its exactly locked CLKENA site,
// and stays AUTO when there is no such site.
CDB_CLKBUF_CLOCK_TYPE_ENUM FTK_MODULE_CLOCKS::get_clock_type_enum(CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(this->get_atom_symbol(atom) == CLKENA);
    const CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type = CUT_CLKBUF_UTIL::get_clock_type(atom);
    if (clock_type != CDB_CLKBUF_CLOCK_TYPE_AUTO) return clock_type;
    const DEV_GLOBAL_ID site = get_exact_clkbuf_site(atom);
    if (site == DEV_ILLEGAL_GLOBAL_ID) return CDB_CLKBUF_CLOCK_TYPE_AUTO;
    return CUT_CLKBUF_UTIL::find_clock_type_for_gid(site);
}

// Reads the locked constraint in force for the atom. A site is returned only when that constraint
// names a CLKENA element exactly; otherwise the result is DEV_ILLEGAL_GLOBAL_ID.
DEV_GLOBAL_ID FTK_MODULE_CLOCKS::get_exact_clkbuf_site(const CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(FITCC_ENV::s_env != NULL && FITCC_ENV::s_env->get_design() != NULL);
    const FMAIN_LOCATION_CONSTRAINT& constraint =
        FITCC_ENV::s_env->get_design()->get_atom_location_constraint(static_cast<int>(atom->get_id()));
    FMAIN_LOCKED_CONSTRAINT locked;
    if (!constraint.get_locked_constraint(locked, s_clkbuf_site_source)) return DEV_ILLEGAL_GLOBAL_ID;
    if (!locked.is_specified_exactly() || locked.get_element() != DEV_ELEMENT_CLKENA) return DEV_ILLEGAL_GLOBAL_ID;
    FTK_IE_UNLESS(this->m_place_info != NULL);
    return m_place_info->get_global_id(locked.get_element(), locked.get_x(), locked.get_y(), locked.get_sub_location());
}

bool FTK_MODULE_CLOCKS::is_auto_clk_cell(const FPP_CELL* cell) const {
    FTK_IE_UNLESS(cell != NULL);
    // A clock-mux group is automatic unless it requires a PHYSICAL_CLKENA. A clock region is
    // automatic only when it requires AUTOCLK. Any other cell type is never automatic.
    if (cell->type() == CLKMUX_GROUP) return !cell->has_requirement(PHYSICAL_CLKENA);
    if (cell->type() == CLK_REGION) return cell->has_requirement(AUTOCLK);
    return false;
}

// When the source is a clock buffer's clock output, the CLKENA cell is found by using the atom id
// as the cell's payload. Any other source is looked up in the map of iterms to non-atom CLKENA
// cells, and an iterm in neither place gives NULL. The result is the CLKENA cell's parent, which
// must be a clock-mux group.
FPP_CELL* FTK_MODULE_CLOCKS::get_clkmux_source_for_iterm(CDB_ATOM_ITERM* iterm) const {
    FTK_IE_UNLESS(iterm != NULL);
    CDB_ATOM_OTERM* source = iterm->get_source();
    CDB_ATOM_NODE* source_atom = source != NULL ? source->get_my_node() : NULL;
    FPP_CELL* clkena_cell = NULL;
    // A clock buffer that drives through some other output port falls through to the map lookup.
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

// Starts from GCLK and narrows it by each clock-mux-fed input's largest possible type. An atom
// with no such inputs keeps GCLK and gets no clock muxes. The description must be empty on entry.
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

namespace {

// The user's limits: project option and the word of the INI key that overrides it.
struct FTK_CLOCKS_CLOCK_LIMIT {
    SYMBOL_MEMBER clock_type;
    ACF_VARIABLE_TYPE_ENUM option;
    const char* word;
};

// Each word forms the INI key; for example "gclk" gives fsac_clock_manager_max_gclks_allowed.
const FTK_CLOCKS_CLOCK_LIMIT s_clock_limits[] = {
    {&FTK_MODULE_CLOCKS::GCLK, ACF_MAX_GLOBAL_CLOCKS, "gclk"},
    {&FTK_MODULE_CLOCKS::QCLK, ACF_MAX_QUADRANT_CLOCKS, "lclk"},
    {&FTK_MODULE_CLOCKS::PCLK, ACF_MAX_PERIPHERY_CLOCKS, "pclk"},
    {&FTK_MODULE_CLOCKS::PHYSICAL_CLKENA, ACF_MAX_CLOCKS, "clock"},
};

// What one clock buffer of a netlist type uses: global clocks, clock networks, and the
// quarter and eighth spine-clock budgets.
struct FTK_CLOCKS_BUDGET_USE {
    int clkbuf_type;
    int global_clocks;
    int networks;
    int quarter;
    int eighth;
};

// Per buffer, a global buffer costs one global clock, one network, 4 quarter units and 8 eighth
// units. A periphery buffer costs one network and 1 eighth unit. get_max_to_auto_promote subtracts
// these from its budgets.
const FTK_CLOCKS_BUDGET_USE s_budget_uses[] = {
    {CDB_CLKBUF_CLOCK_TYPE_GLOBAL, 1, 1, 4, 8},
    {CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, 0, 2, 2, 4},
    {CDB_CLKBUF_CLOCK_TYPE_REGIONAL, 0, 1, 1, 2},
    {CDB_CLKBUF_CLOCK_TYPE_PERIPHERY, 0, 1, 0, 1},
};
// Any type not in the table, including an AUTO buffer with no connected source, costs one network
// only.
const FTK_CLOCKS_BUDGET_USE s_other_budget_use = {CDB_CLKBUF_CLOCK_TYPE_INVALID, 0, 1, 0, 0};

// Without spine-clock regions a device has no spine-clock wires to share out.
int ftk_clocks_per_region(int count, int num_regions) { return num_regions > 0 ? count / num_regions : 0; }

}  // namespace

// The loop does not stop at a match, so the last entry that matches sets the option and the key
// word. An unknown type raises an internal error and falls back to the global-clock option.
int FTK_MODULE_CLOCKS::find_max_clocks_of_type_allowed(FPP_SYMBOL clk_resource_type) const {
    const FTK_CLOCKS_CLOCK_LIMIT* limit = NULL;
    for (const FTK_CLOCKS_CLOCK_LIMIT& entry : s_clock_limits) {
        if (this->*entry.clock_type == clk_resource_type) limit = &entry;
    }
    ACF_VARIABLE_TYPE_ENUM option = ACF_MAX_GLOBAL_CLOCKS;
    const char* word = "";
    if (limit != NULL) {
        option = limit->option;
        word = limit->word;
    } else {
        const std::string text = "Unknown clock resource type " + clk_resource_type.name();
        FTK_IE(text.c_str());
    }
    int default_value = INT_MAX;
    const CMP_PROJECT_OPTIONS* section =
        HDB_SECTION::find_section(FITCC_ENV::s_env != NULL ? FITCC_ENV::s_env->get_cmp() : NULL,
                                  HDB_SECTION_COMPILER_SETTINGS);
    const HDB_INT_OPTION* value = section != NULL ? HDB_INT_OPTION::get_int_option(section, option) : NULL;
    if (value != NULL) {
        // The option text is parsed in base 10. A negative number leaves the default at INT_MAX,
        // meaning no limit.
        const int number = static_cast<int>(std::strtol(value->get_value_str(), nullptr, 10));
        if (number >= 0) default_value = number;
    }
    // The key overrides the project option and reads a negative value as the option does:
    // no limit.
    const int allowed =
        cfg_get_int_value(stl_sprintf("fsac_clock_manager_max_%ss_allowed", word).c_str(), default_value);
    return allowed >= 0 ? allowed : INT_MAX;
}

// Builds the same INI key name that find_max_clocks_of_type_allowed reads, from the first matching
// entry. An unknown type gets an empty string.
std::string FTK_MODULE_CLOCKS::clock_limit_setting(FPP_SYMBOL clk_resource_type) const {
    for (const FTK_CLOCKS_CLOCK_LIMIT& entry : s_clock_limits) {
        if (this->*entry.clock_type == clk_resource_type)
            return stl_sprintf("fsac_clock_manager_max_%ss_allowed", entry.word);
    }
    return "";
}

// Counts clock-mux-group locations, adding each bool as 0 or 1. For PHYSICAL_CLKENA a location
// counts when it has the resource and is not a SIDECLK location; for any other type it counts when
// it allows that type.
int FTK_MODULE_CLOCKS::get_num_clocks_of_type_available(FPP_SYMBOL clk_resource_type) const {
    FTK_IE_UNLESS(clk_resource_type != SIDECLK);
    FTK_IE_UNLESS(this->m_fpp_device != NULL);
    int count = 0;
    for (const FPP_LOCATION* location : m_fpp_device->locations(CLKMUX_GROUP)) {
        if (clk_resource_type == PHYSICAL_CLKENA) {
            count += location->has_resource(PHYSICAL_CLKENA) && !is_location_of_clock_type(location, SIDECLK);
        } else {
            count += is_location_of_clock_type(location, clk_resource_type);
        }
    }
    return count;
}

int FTK_MODULE_CLOCKS::get_max_to_auto_promote() const {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int s_max_clks_to_promote =
        ftk_cfg_get_int_in_range("ftk_module_clocks_max_clks_to_promote", -1, -1, INT_MAX);
    const int num_gclks = get_num_clocks_of_type_available(GCLK);
    const int num_qclks = get_num_clocks_of_type_available(QCLK);
    const int num_sclk_regions = get_num_clk_regions(DYGR_CLOCK_REGION_INFO::REGION_SPINE_CLOCK);
    FTK_IE_UNLESS(this->m_route_info != NULL);
    // The total SCLK element count is split evenly over the spine-clock regions, with integer
    // division.
    const int sclks_per_region = ftk_clocks_per_region(m_route_info->get_num_element(DEV_ELEMENT_SCLK), num_sclk_regions);

    int max_clks_to_promote = 0;
    // With the default of -1 the cap is the number of GCLK locations, which must be positive. Any
    // other setting is capped by the number of GCLK plus QCLK locations.
    if (s_max_clks_to_promote == -1) {
        max_clks_to_promote = num_gclks;
        FTK_IE_UNLESS(max_clks_to_promote > 0);
    } else {
        max_clks_to_promote = std::min(num_gclks + num_qclks, s_max_clks_to_promote);
    }
    // Eighths are tracked separately from quarters because their per-buffer costs are not in a
    // fixed 1:2 ratio: a periphery buffer costs 0 quarter units but 1 eighth unit.
    int quarter_budget = 4 * sclks_per_region;
    int eighth_budget = 8 * sclks_per_region;
    ftk_msg_debug("CLOCKS: Device has %d SCLK elements in each SCLK region", sclks_per_region);
    ftk_msg_debug("CLOCKS: Device has up to %d PCLKs in each SCLK region",
                  std::max(ftk_clocks_per_region(m_route_info->get_num_element(DEV_ELEMENT_PCLK_LEFT), num_sclk_regions),
                           ftk_clocks_per_region(m_route_info->get_num_element(DEV_ELEMENT_PCLK_RIGHT),
                                                 num_sclk_regions)));

    int num_global_clocks = 0;
    int num_clocks = 0;
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    // Atom ids are dense up to get_max_atom_id, and deleted ids give NULL, which is skipped.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == NULL || !atom->is_clkbuf()) continue;
        int clkbuf_type = CUT_CLKBUF_UTIL::get_clock_type(atom);
        const CDB_ATOM_ITERM* clock_input = atom->get_input_term_by_type(DB_IPORT_IN_CLK, 0);
        // An automatic buffer will be as narrow as its source allows.
        if (clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_AUTO && clock_input != NULL && clock_input->is_marked_connected() &&
            clock_input->get_source() != NULL) {
            // AUTO buffers with a connected source are costed as the narrowest type they will get:
            // periphery for an HSSI channel clock output, regional otherwise.
            clkbuf_type = ftk_clocks_is_oterm_hssi_channel_clkout(clock_input->get_source())
                              ? CDB_CLKBUF_CLOCK_TYPE_PERIPHERY
                              : CDB_CLKBUF_CLOCK_TYPE_REGIONAL;
        }
        const FTK_CLOCKS_BUDGET_USE* use = &s_other_budget_use;
        for (const FTK_CLOCKS_BUDGET_USE& entry : s_budget_uses) {
            if (entry.clkbuf_type == clkbuf_type) use = &entry;
        }
        num_global_clocks += use->global_clocks;
        num_clocks += use->networks;
        quarter_budget -= use->quarter;
        eighth_budget -= use->eighth;
    }

    const int max_gclks = find_max_clocks_of_type_allowed(GCLK);
    const int max_clocks = find_max_clocks_of_type_allowed(PHYSICAL_CLKENA);
    // Takes the tightest of five limits. For example, with 6 SCLKs per region the budgets start at
    // 24 quarter and 48 eighth units. Two global buffers and one regional buffer leave 24-8-1=15
    // quarter units and 48-16-2=30 eighth units, and 15/4=3 and 30/8=3. With 16 GCLKs the cap term
    // is 16-2=14, so, absent tighter user limits, the result is 3.
    int result = std::min({max_clks_to_promote - num_global_clocks, quarter_budget / 4, eighth_budget / 8,
                           max_gclks - num_global_clocks, max_clocks - num_clocks});
    // Existing buffers can exceed a budget, which makes a term negative, so the result is clamped
    // to zero.
    if (result < 0) result = 0;
    ftk_msg_debug("CLOCKS: Can automatically promote up to %d signals (max %d)", result, max_clks_to_promote);
    return result;
}

namespace {

// An enable that is missing, left unused or tied to VCC does not gate the clock.
bool ftk_clocks_is_enable_unused(const CDB_ATOM_NODE* clkbuf, const CDB_ATOM_ITERM* enable) {
    // A missing enable counts as unused. An enable not marked connected counts as unused only when
    // the atom declares a nonzero ENA port width. A connected enable counts as unused only when it
    // has no source and is not inverted.
    if (enable == NULL) return true;
    if (!enable->is_marked_connected()) return clkbuf->get_input_port_width(DB_IPORT_ENA) > 0;
    return enable->get_source() == NULL && !enable->is_inverted();
}

}  // namespace

// HSSI channel clock outputs, and the two hard-IP core clock ports named below, are left AUTO.
// Every other output gets the clock type that ftk_clocks_get_oterm_required_clock_type requires
// for it.
int FTK_MODULE_CLOCKS::get_oterm_recommended_core_clock_type(CDB_ATOM_OTERM* oterm) {
    FTK_IE_UNLESS(oterm != NULL);
    const CDB_ATOM_NODE* src_atom = oterm->get_my_node();
    FTK_IE_UNLESS(src_atom != NULL);
    // The receive PLD-PCS interface's and the PCI Express hard IP's clocks to the core.
    constexpr DB_OUTPUT_PORT_TYPE s_rx_pld_pcs_core_clock = static_cast<DB_OUTPUT_PORT_TYPE>(6944);
    constexpr DB_OUTPUT_PORT_TYPE s_pcie_hip_core_clock = static_cast<DB_OUTPUT_PORT_TYPE>(5132);
    if (ftk_clocks_is_oterm_hssi_channel_clkout(oterm) ||
        (src_atom->is_hssi_gen3_pcie_hip() && oterm->is_used_as(s_pcie_hip_core_clock)) ||
        (src_atom->is_hssi_rx_pld_pcs_interface() && oterm->is_used_as(s_rx_pld_pcs_core_clock))) {
        return CDB_CLKBUF_CLOCK_TYPE_AUTO;
    }
    return ftk_clocks_get_oterm_required_clock_type(m_place_info, oterm);
}

// Replaces each clock buffer of EXTERNAL type with a new PLL_EXTCLK_OUTPUT atom. The clock input
// moves to CNTCLKIN with counter select 0, a used enable moves to EXTCLKENA, the clock output
// moves to EXTCLK, and the buffer is deleted.
bool FTK_MODULE_CLOCKS::insert_extclkout_atoms() {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::insert_extclkout_atoms");
    AMM_ATOM_MOD_UTILITY* amu = util()->get_amm_atom_mod_utility();
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    const CGA_INTERFACE* cga = cga_current_interface();
    bool result = true;
    // Once any step fails, the loop converts no further buffers, although the buffer in hand is
    // finished first. The new atoms are not clock buffers, so the loop skips them.
    for (int id = 0; result && id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* clkbuf = design->get_atom(id);
        if (clkbuf == NULL || !clkbuf->is_clkbuf()) continue;
        int clock_type = CDB_CLKBUF_CLOCK_TYPE_AUTO;
        bool success = cga->get_enum_data(clkbuf, CGA_ENUM_CLKBUF_CLOCK_TYPE, &clock_type);
        FTK_IE_UNLESS(success);
        if (clock_type != CDB_CLKBUF_CLOCK_TYPE_EXTERNAL) continue;

        CDB_ATOM_NODE* extclk = amu->create_atom(CDB_ATOM_BASIC_PLL_EXTCLK_OUTPUT, DB_OPORT_EXTCLK, clkbuf,
                                                 astr_get_debug_string(CDB_ATOM_BASIC_PLL_EXTCLK_OUTPUT).c_str());
        FTK_IE_UNLESS(extclk != NULL);
        if (m_verbose_pre_proc) {
            ftk_msg_debug("CLOCKS Preproc: Converting CLKBUF atom %d to PLL_EXTCLK_OUTPUT atom %d", id,
                          static_cast<int>(extclk->get_id()));
        }
        if (clkbuf->get_input_term_by_type(DB_IPORT_IN_CLK, 0) != NULL) {
            // The call is to the left of &&, so the move still runs when result is already false.
            result = amu->move_iterm(clkbuf, DB_IPORT_IN_CLK, 0, extclk, DB_IPORT_CNTCLKIN, 0) && result;
            cga->set_enum_data(extclk, CGA_ENUM_EXTCLK_COUNTER_SELECT, 0);
        }

        bool always_enabled = true;
        const CDB_ATOM_ITERM* enable = clkbuf->get_input_term_by_type(DB_IPORT_ENA, 0);
        if (!ftk_clocks_is_enable_unused(clkbuf, enable)) {
            result = amu->move_iterm(clkbuf, DB_IPORT_ENA, 0, extclk, DB_IPORT_EXTCLKENA, 0) && result;
            int mode = 0;
            success = cga->get_enum_data(clkbuf, CGA_ENUM_CLKBUF_ENA_REGISTER_MODE, &mode);
            FTK_IE_UNLESS(success);
            // Falling-edge mode and always-enabled mode are the only supported modes. Any other
            // mode posts an error, fails the pass and also sets the falling-edge flag.
            if (mode == CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE) {
                always_enabled = false;
            } else if (mode != CDB_CLKBUF_REGISTER_MODE_ALWAYS_ENABLED) {
                const std::string mode_text = CUT_CLKBUF_UTIL::get_ena_register_mode_user_string(mode);
                const std::string name = get_atom_name(clkbuf);
                ftk_msg_debug("extclk clkena atom %s (id %d) has unsupported ena_register_mode setting %s", name.c_str(),
                              id, mode_text.c_str());
                MSG_FTK_MODULE_CLOCKS::E::ILLEGAL_EXTCLK_CLKBUF_ENA_REGISTER_MODE(name.c_str(), mode_text.c_str())
                    ->post();
                result = false;
                always_enabled = false;
            }
        }
        // When the enable is unused, always_enabled stays true, so the falling-edge flag is
        // cleared.
        cga->set_bool_data(extclk, CGA_BOOL_EXTCLK_FALLING_EDGE_ENA, !always_enabled);

        if (clkbuf->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0) != NULL) {
            result = amu->move_oterm(clkbuf, DB_OPORT_CLOCK_OUT, 0, extclk, DB_OPORT_EXTCLK, 0) && result;
        }
        result = amu->delete_atom(clkbuf) && result;
    }
    return result;
}

namespace {

// Only these CDR select inputs, from IN2 through IN12, need a divider between them and a pin.
const DB_INPUT_PORT_TYPE s_cdr_refclk_select_divider_inputs[] = {
    DB_IPORT_CDR_REFCLK_SELECT_IN2,  DB_IPORT_CDR_REFCLK_SELECT_IN3,  DB_IPORT_CDR_REFCLK_SELECT_IN4,
    DB_IPORT_CDR_REFCLK_SELECT_IN5,  DB_IPORT_CDR_REFCLK_SELECT_IN6,  DB_IPORT_CDR_REFCLK_SELECT_IN7,
    DB_IPORT_CDR_REFCLK_SELECT_IN8,  DB_IPORT_CDR_REFCLK_SELECT_IN9,  DB_IPORT_CDR_REFCLK_SELECT_IN10,
    DB_IPORT_CDR_REFCLK_SELECT_IN11, DB_IPORT_CDR_REFCLK_SELECT_IN12,
};

const DB_INPUT_PORT_TYPE s_lc_pll_divider_inputs[] = {DB_IPORT_LC_PLL_REFCLK_ALT, DB_IPORT_LC_PLL_REFCLK};

template <size_t N>
bool ftk_clocks_is_used_as_any(const CDB_ATOM_ITERM* iterm, const DB_INPUT_PORT_TYPE (&ports)[N]) {
    return std::any_of(std::begin(ports), std::end(ports), [iterm](DB_INPUT_PORT_TYPE port) {
        return iterm->is_used_as(port);
    });
}

// A reference-clock input of the transceiver that only a divider may drive from a pin.
bool ftk_clocks_iterm_needs_refclk_divider(const CDB_ATOM_ITERM* iterm, bool enable_lc_pll_pldclk) {
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    if (atom->is_hssi_cdr_refclk_select_mux()) return ftk_clocks_is_used_as_any(iterm, s_cdr_refclk_select_divider_inputs);
    if (!atom->is_hssi_lc_pll()) return false;
    // For example, with the config flag off an LC PLL's PLDCLK input always needs a divider. With
    // the flag on, it needs one only when its global type is AUTO or GLOBAL.
    if (ftk_clocks_is_used_as_any(iterm, s_lc_pll_divider_inputs)) return true;
    if (!iterm->is_used_as(DB_IPORT_LC_PLL_PLDCLK)) return false;
    // The PLD clock input takes the pin directly when the user left it on a clock network.
    const CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type = iterm->get_global_type();
    return !enable_lc_pll_pldclk || global_type == CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO ||
           global_type == CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL;
}

}  // namespace

// For each input buffer, scans the fanouts of its output. If any fanout needs a divider, the pass
// reuses an in-use divider already fed by the pin (the last one seen) or creates one named from
// the pin's output with "~FITTER_INSERTED". Every other fanout is then rewired to the divider's
// output. At the end, every divider collected gets process_hssi_refclk_divider.
bool FTK_MODULE_CLOCKS::insert_missing_hssi_refclk_dividers() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_enable_lc_pll_pldclk = cfg_is_on("ftk_module_clocks_enable_lc_pll_pldclk", false);
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::insert_missing_hssi_refclk_dividers");
    FITCC_ENV* env = FITCC_ENV::s_env;
    FITCC_DESIGN* design = env->get_design();
    FITCC_BOUNDARY_PORT_MANAGER* boundary_ports = env->get_boundary_port_manager();
    const CGA_INTERFACE* cga = cga_current_interface();
    std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int> > divider_ids;

    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* ibuf = design->get_atom(id);
        if (ibuf == NULL || !ibuf->is_io_ibuf()) continue;
        CDB_ATOM_OTERM* ibuf_oterm = ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0);
        if (ibuf_oterm == NULL) continue;

        bool divider_needed = false;
        CDB_ATOM_NODE* existing_divider = NULL;
        std::vector<CDB_ATOM_ITERM*, MEM_STL_ALLOCATOR<CDB_ATOM_ITERM*> > dst_iterms;
        for (CDB_ATOM_ITERM* iterm = ibuf_oterm->get_first_fanout(); iterm != NULL; iterm = iterm->get_next_fanout()) {
            CDB_ATOM_NODE* dst_atom = iterm->get_my_node();
            FTK_IE_UNLESS(dst_atom != NULL);
            if (ftk_clocks_iterm_needs_refclk_divider(iterm, s_enable_lc_pll_pldclk)) divider_needed = true;
            // Fanouts into a divider's REFCLKIN are never rewired. A divider that is not in use is
            // neither reused nor recorded.
            if (iterm->is_used_as(DB_IPORT_REFCLKIN) && get_atom_symbol(dst_atom) == HSSI_REFCLK_DIVIDER) {
                int in_use = 0;
                const bool divider_valid = cga->get_enum_data(dst_atom, CGA_ENUM_HSSI_REFCLK_DIVIDER_IN_USE, &in_use);
                FTK_IE_UNLESS(divider_valid);
                if (in_use == 1) {
                    // In-use dividers are recorded even for pins that need no new divider, so all
                    // of them are processed at the end.
                    divider_ids.insert(static_cast<int>(dst_atom->get_id()));
                    existing_divider = dst_atom;
                }
                continue;
            }
            // Once a divider is needed, all other fanouts move to it, including those that did not
            // need it.
            dst_iterms.push_back(iterm);
        }
        if (!divider_needed) continue;

        CDB_ATOM_NODE* refclk_divider_atom = existing_divider;
        if (refclk_divider_atom != NULL) {
            ftk_msg_debug("CLOCKS: For HSSI refclk divider atom, moving fanout to pre-existing atom %s (id %d)",
                          get_atom_name(refclk_divider_atom).c_str(), static_cast<int>(refclk_divider_atom->get_id()));
        } else {
            refclk_divider_atom = CDB_ATOM_NODE::create_node(env->get_internal_family_code(),
                                                             CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, false, true);
            FTK_IE_UNLESS(refclk_divider_atom != NULL);
            CDB_ATOM_ITERM* refclk_in = refclk_divider_atom->create_input_term(DB_IPORT_REFCLKIN, 0);
            refclk_divider_atom->create_output_term(DB_OPORT_REFCLKOUT, 0);
            HDB_INSTANCE_NAME* iname =
                design->create_unique_synthesized_name(ibuf_oterm->get_name(), "~FITTER_INSERTED", true);
            FTK_IE_UNLESS(iname != NULL);
            refclk_divider_atom->set_name(iname);
            const int divider_id = static_cast<int>(design->insert_atom(refclk_divider_atom, true));
            divider_ids.insert(divider_id);
            ftk_msg_debug("CLOCKS: Created REFCLK_DIVIDER atom %s (id %d)", get_atom_name(refclk_divider_atom).c_str(),
                          divider_id);
            refclk_in->connect(ibuf_oterm);
        }
        FTK_IE_UNLESS(refclk_divider_atom->is_hssi_refclk_divider());
        CDB_ATOM_OTERM* refclkout_oterm = refclk_divider_atom->get_output_term_by_type(DB_OPORT_REFCLKOUT, 0);
        // A reused divider may lack its output term, so one is created here on demand.
        if (refclkout_oterm == NULL) refclkout_oterm = refclk_divider_atom->create_output_term(DB_OPORT_REFCLKOUT, 0);
        FTK_IE_UNLESS(refclkout_oterm->is_used_as(::DB_OPORT_REFCLKOUT));
        // At least one fanout must be moved, since a divider was needed for some fanout that is
        // not itself a divider input.
        FTK_IE_UNLESS(!dst_iterms.empty());
        for (CDB_ATOM_ITERM* iterm : dst_iterms) {
            FTK_IE_UNLESS(iterm->get_source() == ibuf_oterm);
            FTK_IE_UNLESS(iterm->get_my_node() != refclkout_oterm->get_my_node());
            // The boundary port the pin's signal crossed now carries the divider's output.
            const int boundary_port = boundary_ports != NULL ? boundary_ports->get_boundary_port_id(iterm) : -1;
            iterm->connect(refclkout_oterm);
            if (boundary_ports != NULL) boundary_ports->set_boundary_port_id(iterm, boundary_port);
        }
    }

    // Released at the end of the pass; the utility is this pass's alone.
    CUT_ATOM_IO* io_util = CUT_ATOM_IO::create_util(env->get_base_family_code());
    bool result = true;
    // The set gives ascending id order. An id whose atom is gone, or is no longer a divider, is
    // skipped.
    for (int divider_id : divider_ids) {
        CDB_ATOM_NODE* divider = design->get_atom(divider_id);
        if (divider == NULL || !divider->is_hssi_refclk_divider()) continue;
        result = io_util->process_hssi_refclk_divider(divider) && result;
    }
    delete io_util;
    return result;
}

// Only in a PR compile does this set both promotion weight thresholds to -1; the return value says
// whether that happened.
bool FTK_MODULE_CLOCKS::pr_disable_auto_global_promotion_if_neccessary() {
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    if (pr_util == NULL || !pr_util->is_pr_compile()) return false;
    m_min_weight_for_global_promotion = -1;
    m_min_weight_for_hssi_pll_reset_reg_clear_input_global_promotion = -1;
    return true;
}

// Returns true at once when there is no clock device model. Otherwise it runs the netlist edits,
// builds the atom cells and, only if both succeed, creates the clock-mux cells, clustering, links,
// requirements and non-atom cells. The result is the AND of the requirement and non-atom results.
bool FTK_MODULE_CLOCKS::create_design() {
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::create_design", 0x7fffffff);
    // Clock cells place only on the clock locations of the device stage.
    if (m_core_locations == NULL) {
        ftk_msg_debug("CLOCKS: clock device model not available: design stage skipped");
        return true;
    }
    // cleanup_design empties these cells, so it must run between two calls to create_design.
    FTK_IE_UNLESS_TEXT(this->m_fixed_rowclk_region_cells.empty(), "this->m_fixed_rowclk_region_cells.empty()");
    pr_disable_auto_global_promotion_if_neccessary();
    find_intermediate_clock_paths();

    // Each edit call is to the left of &&, so every edit runs even after an earlier one fails. The
    // order matters: for example, external buffers are converted before missing CLKENAs are
    // inserted and before promotion.
    if (!m_netlist_edits_done) {
        bool edits_result = insert_user_clkena_atoms();
        edits_result = insert_extclkout_atoms() && edits_result;
        edits_result = insert_missing_hssi_refclk_dividers() && edits_result;
        edits_result = insert_missing_clkena_atoms() && edits_result;
        edits_result = auto_promote_iterms() && edits_result;
        edits_result = adjust_clkena_clock_types_for_clkbuf_location_asgs() && edits_result;
        edits_result = insert_required_clkena_atoms_for_ff_lab_legality() && edits_result;
        m_netlist_edits_done = true;
        // Failed edits are not tried again, so every later run fails as this one does.
        m_netlist_edits_result = edits_result;
    }
    const bool atom_cells_result = create_atom_cells();
    bool result = false;
    m_design_clustered = m_netlist_edits_result && atom_cells_result;
    if (!m_design_clustered) {
        ftk_msg_debug("CLOCKS: create_design failed!");
    } else {
        create_sideclk_clkmux_cells();
        // When auto promotion was already done, the insertion is skipped and counts as success.
        bool requirement_result = m_auto_promotion_done || insert_auto_promoted_clkena_cells();

        std::vector<FTK_CLUSTER_INFO> requests;
        initialize_cell_clusterer(&requests);
        for (const FTK_CLUSTER_INFO& request : requests) cluster_cells(request);

        create_fpll_feedback_links();
        create_gclk_region_cell();
        create_internal_global_links();

        // The merge groups hold the comparer's raw pointer, so the groups are released before the
        // comparer, both here and at scope exit.
        std::unique_ptr<CUT_TORVIK_PLL_MERGE_LEGALITY> comparer;
        std::unique_ptr<FTK_MERGE_ATOM_GROUPS> mergeable_atom_groups;
        if (m_enable_merging) {
            comparer.reset(new CUT_TORVIK_PLL_MERGE_LEGALITY());
            mergeable_atom_groups.reset(new FTK_MERGE_ATOM_GROUPS("FFPLL", comparer.get(),
                                                                  FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES,
                                                                  FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES_END, 3));
            mergeable_atom_groups->add_atoms_from_design(m_fitcc_design);
        }

        requirement_result = add_ffpll_requirements_to_cells() && requirement_result;
        // When merging is off, NULL is passed for the merge groups.
        requirement_result = add_clkena_requirements_to_cells(mergeable_atom_groups.get()) && requirement_result;
        requirement_result = identify_dedicated_clk_pin_cell_pairs() && requirement_result;
        duplicate_sideclk_clkmux_inputs();
        const bool non_atom_result = create_non_atom_cells();

        if (m_enable_merging) {
            FTK_IE_UNLESS_TEXT(mergeable_atom_groups != nullptr, "mergeable_atom_groups != NULL");
            add_requirements_on_mergeable_cells(mergeable_atom_groups.get());
            mergeable_atom_groups.reset();
            comparer.reset();
        }

        // In the VPR context, links from CLKENA outputs to IO clocks and to output enables are
        // removed from every IO cluster and from each output buffer inside it.
        if (m_fpp_env != NULL && m_fpp_env->get_context() == FPP_ENV::FPP_CONTEXT_VPR) {
            ftk_msg_debug("CLOCKS: Removing CLKENA to IOCLK links for VPR");
            const FPP_SYMBOL output_enable = iport_enum_to_symbol(IO_OUTPUT_BUFFER, DB_IPORT_OE, 0).second;
            FTK_CELL_VECTOR io_clusters;
            get_cells_of_type(&io_clusters, IO_CLUSTER);
            for (FPP_CELL* io : io_clusters) {
                io->remove_links(CLKENA_OPORT_OUTCLK, IPORT_IOCLK);
                io->remove_links(CLKENA_OPORT_OUTCLK, output_enable);
                // The clustering links a clock into the output buffer's own cell.
                for (FPP_CELL* obuf : io->descendants(IO_OUTPUT_BUFFER))
                    obuf->remove_links(CLKENA_OPORT_OUTCLK, output_enable);
            }
        }

        ftk_msg_debug("CLOCKS: Done clustering");
        result = non_atom_result && requirement_result;
        if (!result) ftk_msg_debug("CLOCKS: create_design failed!");
    }
    // The design is dumped whether or not the stage succeeded.
    debug_dump_design("");
    return result;
}

// Sorts every clock-mux group into the automatic or user list by is_auto_clk_cell. It appends
// without clearing; cleanup_design empties both lists.
bool FTK_MODULE_CLOCKS::alter_design() {
    for (FPP_CELL* cell : m_fpp_design->get_cells(CLKMUX_GROUP)) {
        (is_auto_clk_cell(cell) ? m_auto_clkmux_group_cells : m_user_clkmux_group_cells).push_back(cell);
    }
    return true;
}

bool FTK_MODULE_CLOCKS::cleanup_design() {
    m_gclk_region_cell = NULL;
    m_fixed_rowclk_region_cells.clear();
    // Swapping with an empty container releases the storage as well as the elements.
    decltype(m_clkreg_descriptions)().swap(m_clkreg_descriptions);
    m_oterm_promotion_weights.clear(false, false);
    m_cell_promotion_weights.clear(false, false);
    m_auto_promoted_oterms.clear(false, false);
    m_clock_path_atoms.clear(false, false);
    m_clock_path_iterms.clear(false, false);
    m_atom_iterm_to_non_atom_clkena_map.clear(false, false);
    m_auto_promoted_clkenas.clear();
    FTK_CELL_VECTOR().swap(m_user_clkmux_group_cells);
    FTK_CELL_VECTOR().swap(m_auto_clkmux_group_cells);
    return true;
}

void FTK_MODULE_CLOCKS::debug_dump_design(const char* tag) const {
    // This counter is separate from the device dump counter, so the des_ and dev_ files are
    // numbered independently.
    static int dump_num = 0;
    if (!m_dump) return;
    const std::string file_name = stl_sprintf("des_%s%d.txt", tag, dump_num);
    ftk_msg_debug("CLOCKS: Dumping design into %s", file_name.c_str());
    m_fpp_design->write_to_file(file_name);
    ++dump_num;
}
