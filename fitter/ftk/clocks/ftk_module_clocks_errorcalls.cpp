// Clock cells and locations in user words, and the clock module's explanations of the
// placements and routes the periphery placer could not make.
#include "fitter/ftk/clocks/ftk_module_clocks_errorcalls.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"
#include "host/gen/gen.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

using FTK_CLOCKS_SYMBOL_MEMBER = FPP_SYMBOL FTK_MODULE_CLOCKS::*;

// Ties a clock-module symbol to the words users read. The symbol is held as a pointer to a member
// of FTK_MODULE_CLOCKS. The table can therefore be a constant, while each lookup reads the
// symbol's value from the module doing it through this->*type.
struct FTK_CLOCKS_TYPE_TEXT {
    FTK_CLOCKS_SYMBOL_MEMBER type;
    const char* text;
};

// Searched in order by user_type_description, so the first row whose member equals the type
// supplies the text. Several types share one text: CLK_REGION and ROWCLK_REGION both read "core
// region", and F_PLL_GROUP and FRACTIONAL_PLL both read "fractional PLL".
const FTK_CLOCKS_TYPE_TEXT s_type_texts[] = {
    {&FTK_MODULE_CLOCKS::CLKMUX_GROUP, "clock driver"},
    {&FTK_MODULE_CLOCKS::CLKENA, "clock buffer"},
    {&FTK_MODULE_CLOCKS::CLKSELECT, "clock select"},
    {&FTK_MODULE_CLOCKS::CLKBURST, "clock burst"},
    {&FTK_MODULE_CLOCKS::FFPLL_GROUP, "FF-PLL"},
    {&FTK_MODULE_CLOCKS::F_PLL_GROUP, "fractional PLL"},
    {&FTK_MODULE_CLOCKS::PLL_REFCLK_SELECT, "PLL reference clock selector"},
    {&FTK_MODULE_CLOCKS::FRACTIONAL_PLL, "fractional PLL"},
    {&FTK_MODULE_CLOCKS::PLL_RECONFIG, "PLL reconfig"},
    {&FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT, "PLL external clock output"},
    {&FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER, "PLL counter"},
    {&FTK_MODULE_CLOCKS::PLL_LVDS_OUTPUT, "PLL LVDS output"},
    {&FTK_MODULE_CLOCKS::PLL_DPA_OUTPUT, "PLL DPA output"},
    {&FTK_MODULE_CLOCKS::PLL_DLL_OUTPUT, "PLL DLL output"},
    {&FTK_MODULE_CLOCKS::HSSI_REFCLK_DIVIDER, "HSSI REFCLK Divider"},
    {&FTK_MODULE_CLOCKS::HSSI_REFCLK_CLUSTER, "HSSI reference clock input"},
    {&FTK_MODULE_CLOCKS::CLK_REGION, "core region"},
    {&FTK_MODULE_CLOCKS::ROWCLK_REGION, "core region"},
};

// The texts of the single clock types.
const FTK_CLOCKS_TYPE_TEXT s_clock_type_texts[] = {
    {&FTK_MODULE_CLOCKS::GCLK, "global"},
    {&FTK_MODULE_CLOCKS::SIDECLK, "dual-regional"},
    {&FTK_MODULE_CLOCKS::QCLK, "regional"},
    {&FTK_MODULE_CLOCKS::PCLK, "periphery"},
};

// What an automatic cell may still become, by the types it forbids: the first row whose
// forbidden types the cell all forbids applies.
enum : unsigned {
    // One bit per clock type an automatic cell may not become. user_clock_type_description ORs
    // them into one mask from the cell's NOT_GCLK, NOT_SIDECLK, NOT_QCLK and NOT_PCLK
    // requirements.
    FTK_CLOCKS_NO_G = 1u,
    FTK_CLOCKS_NO_S = 2u,
    FTK_CLOCKS_NO_Q = 4u,
    FTK_CLOCKS_NO_P = 8u,
};

struct FTK_CLOCKS_AUTO_TEXT {
    unsigned forbidden;
    const char* text;
};

// Order matters: rows naming two types come before rows naming one, and the zero row, which every
// mask passes, comes last. Example: a cell forbidding dual-regional and periphery has mask 2|8 =
// 10. The rows with masks 3, 5, 9, 1 and 6 fail (10&6 = 2, for instance), and the row with mask 10
// matches, giving "global or regional". A cell forbidding nothing reaches "auto".
const FTK_CLOCKS_AUTO_TEXT s_auto_clock_texts[] = {
    {FTK_CLOCKS_NO_G | FTK_CLOCKS_NO_S, "regional or periphery"},
    {FTK_CLOCKS_NO_G | FTK_CLOCKS_NO_Q, "dual-regional or periphery"},
    {FTK_CLOCKS_NO_G | FTK_CLOCKS_NO_P, "dual-regional or regional"},
    {FTK_CLOCKS_NO_G, "dual-regional, regional, or periphery"},
    {FTK_CLOCKS_NO_S | FTK_CLOCKS_NO_Q, "global or periphery"},
    {FTK_CLOCKS_NO_S | FTK_CLOCKS_NO_P, "global or regional"},
    {FTK_CLOCKS_NO_S, "global, regional, or periphery"},
    {FTK_CLOCKS_NO_Q | FTK_CLOCKS_NO_P, "global or dual-regional"},
    {FTK_CLOCKS_NO_Q, "global, dual-regional, or periphery"},
    {FTK_CLOCKS_NO_P, "global, dual-regional, or regional"},
    {0u, "auto"},
};

// Source texts by the link's source port; any other port gives the source's user text.
struct FTK_CLOCKS_SOURCE_TEXT {
    // The member symbol of the output port a failed link leaves from; it is compared with the
    // link's source port through this->*port.
    FTK_CLOCKS_SYMBOL_MEMBER port;
    // A printf format with one %s. It is filled with the source's name, or with its user
    // description when described is set.
    const char* format;
    // The source's user description instead of its name.
    bool described;
};

// Read by user_error_link, where the first row whose port matches gives the text. Example: a link
// leaving OPORT_DIVCLK of a cell named C reads "PLL output counter output C". A link leaving
// OPORT_BUFFEROUT reads "input " followed by user_cell_description of the source.
const FTK_CLOCKS_SOURCE_TEXT s_source_texts[] = {
    {&FTK_MODULE_CLOCKS::OPORT_DIVCLK, "PLL output counter output %s", false},
    {&FTK_MODULE_CLOCKS::OPORT_MCNTOUT, "fractional PLL feedback output %s", false},
    {&FTK_MODULE_CLOCKS::OPORT_GCLK_MCNTOUT, "fractional PLL feedback output %s", false},
    {&FTK_MODULE_CLOCKS::OPORT_QCLK_MCNTOUT, "fractional PLL feedback output %s", false},
    {&FTK_MODULE_CLOCKS::OPORT_VCOPH, "fractional PLL VCO output %s", false},
    {&FTK_MODULE_CLOCKS::OPORT_EXTCLK, "PLL external clock output %s", false},
    {&FTK_MODULE_CLOCKS::OPORT_REFCLKOUT, "HSSI reference clock divider output %s", false},
    {&FTK_MODULE_CLOCKS::OPORT_BUFFEROUT, "input %s", true},
};

// The elements ftk_clocks_find_congestion_kind knows, searched in order. Both LEIM elements read
// "LEIM" to users but parse names with different literal prefixes, LEIM: and LEIMC:. sscanf stops
// at a prefix that does not match, so such a name yields no index.
const FTK_CLOCKS_CONGESTION_KIND s_congestion_kinds[] = {
    {DEV_ELEMENT_LABC, "row clock", "LABC:X%*dY%*dZ%*dI%d"},
    {DEV_ELEMENT_TBIOC, "column I/O clock", "TBIOC:X%*dY%*dZ%*dI%d"},
    {DEV_ELEMENT_LEIM_ROW, "LEIM", "LEIM:X%*dY%*dZ%*dI%d"},
    {DEV_ELEMENT_SCLK, "spine clock", "SCLK:X%*dY%*dZ%*dI%d"},
    {DEV_ELEMENT_LEIM_COLUMN, "LEIM", "LEIMC:X%*dY%*dZ%*dI%d"},
};

// The atom's short hierarchical path in instance form, or an empty string for an atom with no
// name.
std::string l_ftk_clocks_atom_name(const CDB_ATOM_NODE* atom) {
    return atom->get_name() != NULL ? atom->get_name()->get_short_hpath(HDB_HPATH_FORMAT_INSTANCES) : std::string();
}

// "node %s", or "node %s and %u other node(s)" when there are more.
std::string l_ftk_clocks_nodes_text(const CDB_ATOM_NODE* first, unsigned count) {
    const std::string name = l_ftk_clocks_atom_name(first);
    // Both callers pass a count that includes the first atom. Example: first atom a/b with count 3
    // reads "node a/b and 2 other node(s)".
    if (count == 1) return stl_sprintf("node %s", name.c_str());
    return stl_sprintf("node %s and %u other node(s)", name.c_str(), count - 1);
}

// The texts joined by ", ", with " and " before the last.
std::string l_ftk_clocks_join(const std::vector<std::string>& texts) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        // The separator goes before every text but the first: " and " before the last, ", " before
        // the others. Example: {a, b, c} gives "a, b and c" and {a, b} gives "a and b". A single
        // text stands alone, and an empty list gives an empty string.
        if (i > 0) joined += i + 1 == texts.size() ? " and " : ", ";
        joined += texts[i];
    }
    return joined;
}

const char* l_ftk_clocks_code_text(const char* const* table, int size, int code) {
    // Codes below zero, or at or beyond size, read "unknown" instead of indexing past the table,
    // so a bad code still yields a debug line.
    return code >= 0 && code < size ? table[code] : "unknown";
}

}  // namespace

const FTK_CLOCKS_CONGESTION_KIND* ftk_clocks_find_congestion_kind(DEV_ELEMENT_ENUM element) {
    // Linear search over the five kinds; the first with the same element wins.
    for (const FTK_CLOCKS_CONGESTION_KIND& kind : s_congestion_kinds) {
        if (kind.element == element) return &kind;
    }
    return NULL;
}

// On a miss it returns false and leaves text as it was, so the caller can fall back to its own
// wording.
bool FTK_MODULE_CLOCKS::user_type_description(FPP_SYMBOL type, std::string& text) {
    for (const FTK_CLOCKS_TYPE_TEXT& entry : s_type_texts) {
        if (this->*entry.type != type) continue;
        text = entry.text;
        return true;
    }
    return false;
}

// Fixed clock types map straight to their word. An automatic (AUTOCLK) cell is described by what
// its NOT_ requirements still allow. A null cell reads "unknown" after an internal error.
const char* FTK_MODULE_CLOCKS::user_clock_type_description(const FPP_CELL* cell) const {
    if (cell == NULL) {
        FTK_IE("cell != NULL");
        return "unknown";
    }
    FTK_IE_UNLESS(cell->type() == CLK_REGION || cell->type() == CLKMUX_GROUP);
    const FPP_SYMBOL clock_type = get_clock_type_of_cell(cell);
    for (const FTK_CLOCKS_TYPE_TEXT& entry : s_clock_type_texts) {
        if (this->*entry.type == clock_type) return entry.text;
    }
    // Example: a cell carrying NOT_GCLK and NOT_PCLK builds mask 1|8 = 9.
    if (clock_type == AUTOCLK) {
        const unsigned forbidden = (cell->has_requirement(NOT_GCLK) ? FTK_CLOCKS_NO_G : 0u) |
                                   (cell->has_requirement(NOT_SIDECLK) ? FTK_CLOCKS_NO_S : 0u) |
                                   (cell->has_requirement(NOT_QCLK) ? FTK_CLOCKS_NO_Q : 0u) |
                                   (cell->has_requirement(NOT_PCLK) ? FTK_CLOCKS_NO_P : 0u);
        // With mask 9 the rows with masks 3 and 5 fail (9&3 = 1, 9&5 = 1), and the row with mask 9
        // matches, giving "dual-regional or regional".
        for (const FTK_CLOCKS_AUTO_TEXT& entry : s_auto_clock_texts) {
            if ((forbidden & entry.forbidden) == entry.forbidden) return entry.text;
        }
    }
    // Reached only by a clock type that is neither one of the four fixed ones nor AUTOCLK, since
    // the zero row matches every automatic mask.
    FTK_IE("bad clock type");
    return "unknown";
}

// Location counterpart of the cell overload. Locations have no automatic case, so after the null
// check anything but the four fixed types reads "unknown" with no internal error.
const char* FTK_MODULE_CLOCKS::user_clock_type_description(const FPP_LOCATION* location) const {
    if (location == NULL) {
        FTK_IE("location != NULL");
        return "unknown";
    }
    FTK_IE_UNLESS(location->has_type(CLKMUX_GROUP) || location->has_type(CLK_REGION));
    const FPP_SYMBOL clock_type = get_clock_type_of_location(location);
    for (const FTK_CLOCKS_TYPE_TEXT& entry : s_clock_type_texts) {
        if (this->*entry.type == clock_type) return entry.text;
    }
    return "unknown";
}

// Describes the cell by its topmost ancestor, so any cell inside a clock-driver group, FF-PLL
// group or core region is named after that whole structure. Other cells fall back to the
// internal-global-source wording or to FTK_MODULE's description of the cell itself.
std::string FTK_MODULE_CLOCKS::user_cell_description(const FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    // The walk climbs to the root; a cell without a parent is its own top.
    const FPP_CELL* top = cell;
    while (top->parent() != NULL) top = top->parent();

    if (top->type() == CLKMUX_GROUP) {
        const std::vector<FPP_CELL*> clkenas = top->children(CLKENA);
        FTK_IE_UNLESS(!clkenas.empty());
        // The first CLKENA child names the driver unless the dual-regional rule below finds a
        // shorter name.
        const FPP_CELL* named = clkenas.front();
        // A dual-regional driver is a pair of buffers; the shorter name reads better.
        if (get_clock_type_of_cell(top) == SIDECLK) {
            for (const FPP_CELL* clkena : clkenas) {
                // Strict less-than keeps the earlier buffer when two names have the same length.
                if (clkena->name().size() < named->name().size()) named = clkena;
            }
        }
        // Example: a global driver whose buffer is named clkbuf0 reads "global clock driver
        // clkbuf0".
        return stl_sprintf("%s clock driver %s", user_clock_type_description(top), named->cname());
    }
    // An FF-PLL group with no fractional PLL descendant falls through to the checks below.
    if (top->type() == FFPLL_GROUP) {
        const std::vector<FPP_CELL*> fplls = top->descendants(FRACTIONAL_PLL);
        if (!fplls.empty()) return stl_sprintf("fractional PLL %s", fplls.front()->cname());
    }
    if (top->type() == CLK_REGION || top->type() == ROWCLK_REGION) {
        // Example: "node a and 2 other node(s) fed by clock driver: global clock driver clkbuf0".
        return user_clk_region_atoms_description(top) + " fed by " + user_clk_region_srcs_description(top);
    }
    // Tested on the original cell, not on top, so an internal global source is reported by its own
    // name.
    if (cell->type() == INTERNAL_GLOBAL_SOURCE) return stl_sprintf("internal global signal source %s", cell->cname());
    return FTK_MODULE::user_cell_description(cell);
}

// A CLK_REGION is described by the fanout kept in its stored clock-region description. A
// ROWCLK_REGION is described by scanning every design atom for the ones assigned to its wrapper.
// The first atom found is named and the count covers the rest.
std::string FTK_MODULE_CLOCKS::user_clk_region_atoms_description(const FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    FTK_IE_UNLESS(cell->type() == CLK_REGION || cell->type() == ROWCLK_REGION);
    if (cell->type() == CLK_REGION) {
        const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION* description =
            ftk_clocks_find_clkreg_cell_description(m_clkreg_descriptions, cell);
        // A region without a stored description, or with an empty fanout, reads "unknown core
        // logic". The row-region case instead reads "core logic" when no atom is found.
        if (description == NULL || description->fanout_empty()) return "unknown core logic";
        return l_ftk_clocks_nodes_text(*description->fanout().begin(), description->num_fanout());
    }

    FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper = NULL;
    // Reverse lookup: m_fixed_rowclk_region_cells maps wrappers to cells, so the wrapper is found
    // by a linear scan for the cell.
    for (const auto& entry : m_fixed_rowclk_region_cells) {
        if (entry.second == cell) {
            wrapper = entry.first;
            break;
        }
    }
    FTK_IE_UNLESS(wrapper != NULL);
    const FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    const CDB_ATOM_NODE* first = NULL;
    unsigned count = 0;
    // Atom ids run from 0 to get_max_atom_id inclusive, and some ids have no atom. The lowest-id
    // match becomes the named atom.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (atom == NULL || get_rowclk_region_for_atom(atom) != wrapper) continue;
        if (first == NULL) first = atom;
        ++count;
    }
    if (first == NULL) return "core logic";
    return l_ftk_clocks_nodes_text(first, count);
}

std::string FTK_MODULE_CLOCKS::user_clk_region_srcs_description(const FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    FTK_IE_UNLESS(cell->type() == CLK_REGION || cell->type() == ROWCLK_REGION);
    // A set keyed by FPP_CELL_SORTER drops a driver linked to the region more than once and fixes
    // the order in which drivers are listed.
    std::set<FPP_CELL*, FPP_CELL_SORTER, MEM_STL_ALLOCATOR<FPP_CELL*> > drivers;
    for (const FPP_LINK* link : cell->links()) {
        // Only links whose source is a clock-driver group count; other fan-ins of the region are
        // ignored.
        if (link->src() != NULL && link->src()->type() == CLKMUX_GROUP) drivers.insert(link->src());
    }
    if (drivers.empty()) return "unknown clocks";
    std::vector<std::string> texts;
    for (const FPP_CELL* driver : drivers) texts.push_back(user_cell_description(driver));
    // Example: three drivers read "3 clock drivers: A, B and C", while one reads "clock driver:
    // A".
    const std::string head =
        drivers.size() == 1 ? std::string("clock driver: ")
                            : stl_sprintf("%u clock drivers: ", static_cast<unsigned>(drivers.size()));
    return head + l_ftk_clocks_join(texts);
}

// Turns a placement location into user words. A clock-driver location is named by its buffer
// names, a core region by its bounding box, and a PLL group by its single PLL when there is one.
// Anything else gets FTK_MODULE's wording.
std::string FTK_MODULE_CLOCKS::user_location_description(FPP_LOCATION* location) {
    FTK_IE_UNLESS_TEXT(location != NULL, "loc != NULL");
    ftk_msg_debug("CLOCKS: user_location_description(%s)", location->cname());

    if (location->has_type(CLKMUX_GROUP)) {
        const std::vector<FPP_LOCATION*> clkenas = location->children_of_type(CLKENA);
        if (clkenas.empty()) {
            ftk_msg_debug("CLOCKS warning: No CLKENAs in CLKMUX_GROUP %s", location->cname());
            return FTK_MODULE::user_location_description(location);
        }
        std::vector<std::string> names;
        // Each buffer name is quoted. Example: buffers B0 and B1 of a global driver give: global
        // clock driver locations "B0" and "B1".
        for (const FPP_LOCATION* clkena : clkenas) names.push_back("\"" + clkena->name() + "\"");
        const char* format = clkenas.size() == 1 ? "%s clock driver location " : "%s clock driver locations ";
        return stl_sprintf(format, user_clock_type_description(location)) + l_ftk_clocks_join(names);
    }
    if (location->has_type(ROWCLK_REGION) || location->has_type(CLK_REGION)) {
        // With no core-location table, or no wrapper for this location, the base description is
        // used.
        FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper =
            m_core_locations != NULL ? m_core_locations->find_clk_region_wrapper_for_location(location) : NULL;
        if (wrapper == NULL) return FTK_MODULE::user_location_description(location);
        const FPP_BBOX box = wrapper->bbox();
        // Full clock regions also name the clock type spanning them; row regions give only their
        // extent.
        if (location->has_type(CLK_REGION)) {
            return stl_sprintf("the core fabric from (%d, %d) to (%d, %d) (spanned by a %s clock)", box.x0(),
                               box.y0(), box.x1(), box.y1(), user_clock_type_description(location));
        }
        // A single-row box reads as a row. Example: (2, 5) to (40, 5) gives "the core fabric row 5
        // (between columns 2 and 40)".
        if (box.y0() == box.y1()) {
            return stl_sprintf("the core fabric row %d (between columns %d and %d)", box.y0(), box.x0(), box.x1());
        }
        return stl_sprintf("the core fabric from (%d, %d) to (%d, %d)", box.x0(), box.y0(), box.x1(), box.y1());
    }
    // Of the FF-PLL groups, only half groups, which hold one F_PLL_GROUP each, take this path;
    // whole FF-PLL groups fall to the base description.
    if (location->has_type(F_PLL_GROUP) || (location->has_type(FFPLL_GROUP) && location->has_resource(HALF_FFPLL_GROUP))) {
        std::vector<FPP_LOCATION*> fplls = location->descendants(FRACTIONAL_PLL);
        // descendants can list the location itself first; it is dropped so that only PLLs below it
        // are counted.
        if (!fplls.empty() && fplls.front() == location) fplls.erase(fplls.begin());
        // With exactly one PLL below, the location is named after that PLL; none or several keep
        // the group's own description.
        if (fplls.size() == 1) return FTK_MODULE::user_location_description(fplls.front());
        return FTK_MODULE::user_location_description(location);
    }
    if (location->has_type(INTERNAL_GLOBAL_SOURCE)) return "the core fabric";
    return FTK_MODULE::user_location_description(location);
}

// Posts the kept-limit errors once per module. The flag is set before posting, so later calls from
// either error callback do nothing.
void FTK_MODULE_CLOCKS::tell_limits_kept() {
    if (m_limits_kept_told) return;
    m_limits_kept_told = true;
    // One FTK_CLOCK_LIMIT_SETTING_IN_FAILED_PLACEMENT error is posted per entry of m_limits_kept,
    // in its order.
    for (const FTK_CLOCKS_LIMIT_KEPT& kept : m_limits_kept) {
        MSG_FTK::E::FTK_CLOCK_LIMIT_SETTING_IN_FAILED_PLACEMENT(kept.setting.c_str(), kept.limit, kept.kept,
                                                                kept.available, kept.drivers)
            ->post();
    }
}

// Explains a requirement the placer could not meet on a cell, returning the message to post or
// null. Setting *handled marks a failure that needs no explanation from this module. Requirements
// not named below return null and leave *handled as it was.
MSG_POST* FTK_MODULE_CLOCKS::user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code,
                                                    bool* handled) {
    // Kept limits are told before the first explanation is built.
    tell_limits_kept();
    // The partition symbols are looked up by name and created if absent, so the comparisons below
    // always have symbols to compare against.
    FPP_SYMBOL yic_hard = FPP_SYMBOL::lookup("YIC_PARTITION_HARD");
    if (yic_hard == FPP_NULL) yic_hard = FPP_SYMBOL::create("YIC_PARTITION_HARD", 0);
    FPP_SYMBOL yic_soft = FPP_SYMBOL::lookup("YIC_PARTITION_SOFT");
    if (yic_soft == FPP_NULL) yic_soft = FPP_SYMBOL::create("YIC_PARTITION_SOFT", 0);

    const FPP_SYMBOL name = requirement.name();
    MSG_POST* message = NULL;
    // A forbidden clock type is explained only on a clock-driver group; on any other cell it is
    // marked handled.
    if (name == NOT_GCLK || name == NOT_SIDECLK || name == NOT_QCLK || name == NOT_PCLK) {
        if (cell != NULL && cell->type() == CLKMUX_GROUP) {
            message = MSG_FTK_MODULE_CLOCKS::E::NO_CLKBUF(user_clock_type_description(cell));
        } else {
            *handled = true;
        }
    } else if (name == TYPE) {
        // A type failure on any cell within a clock-driver group is reported against the group's
        // clock type.
        const FPP_CELL* clkmux = cell != NULL ? cell->ancestor(CLKMUX_GROUP) : NULL;
        if (clkmux != NULL) {
            message = MSG_FTK_MODULE_CLOCKS::E::NO_CLKBUF(user_clock_type_description(clkmux));
        } else if (cell != NULL && cell->type() == INTERNAL_GLOBAL_SOURCE) {
            // An internal global source names the first clock-driver group it links to; with no
            // such link no message is built.
            for (const FPP_LINK* link : cell->links()) {
                if (link->src() == NULL || link->dst() == NULL || link->dst()->type() != CLKMUX_GROUP) continue;
                const std::string clkbuf = user_cell_description(link->dst());
                message = MSG_FTK_MODULE_CLOCKS::E::INTERNAL_GLOBAL_LEIM_CONGESTION_TO_CLKBUF(cell->cname(), clkbuf.c_str());
                break;
            }
        }
    } else if (name == HALF_FFPLL_GROUP) {
        // A failed HALF_FFPLL_GROUP requirement is explained as no compatible fractional PLL for
        // the cell.
        message = MSG_FTK_MODULE_CLOCKS::E::CANNOT_FIND_COMPATIBLE_FPLL(user_cell_description(cell).c_str());
    } else if (name == yic_hard) {
        const int partition = static_cast<int>(requirement.value().value().i);
        // Only a value conflict on a partition other than -1 is explained, naming the partition
        // the boundary port manager gives for that number. Otherwise null is returned and handled
        // stays unset.
        if (partition != -1 && code == FPP_REQUIREMENT::CODE_VALUE_CONFLICT) {
            const std::string partition_name =
                FITCC_ENV::s_env->get_boundary_port_manager()->get_partition_name(partition);
            message = MSG_FTK_MODULE_CLOCKS::E::WRONG_PARTITION(user_cell_description(cell).c_str(),
                                                               partition_name.c_str());
        }
    } else if (name == yic_soft || name == UNMERGEABLE_CLKENA || name == PHYSICAL_CLKENA) {
        *handled = true;
    } else if (name == FFPLL_MERGE_GROUP) {
        // FF-PLL merge failures are explained by the merge utility, which receives this module so
        // it can describe cells.
        message = FTK_MERGE_ATOM_GROUPS::create_error_msg(this, cell, requirement, code);
    }

    ftk_msg_debug("CLOCKS: user_error_requirement(cell %s (%d), requirement %s, code %s)",
                  cell != NULL ? cell->cname() : "", cell != NULL ? cell->id() : -1, fpp_symbol_text(name).c_str(),
                  l_ftk_clocks_code_text(FPP_REQUIREMENT::code_desc, FPP_REQUIREMENT::CODE_MAX, code));
    return message;
}

// Explains a link the placer could not route. Source and destination texts are built first.
// Specific cases are tried next: a clock driver's fanout, a PLL feedback input, and an input
// buffer feeding a PLL reference select. Otherwise the failure code picks a generic message.
MSG_POST* FTK_MODULE_CLOCKS::user_error_link(FPP_CELL* cell, FPP_LINK link, int code,
                                             std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* nodes, bool* handled) {
    tell_limits_kept();
    // A link end left null is taken to be the cell the error is about.
    FPP_CELL* src = link.src() != NULL ? link.src() : cell;
    FPP_CELL* dst = link.dst() != NULL ? link.dst() : cell;
    if (src == NULL || dst == NULL) {
        FTK_IE("src && dst");
        return NULL;
    }

    std::string source_text;
    // The first table row for the link's source port gives the text; with none, the source's own
    // user description is used.
    for (const FTK_CLOCKS_SOURCE_TEXT& entry : s_source_texts) {
        if (this->*entry.port != link.src_port()) continue;
        const std::string what = entry.described ? user_cell_description(src) : src->name();
        source_text = stl_sprintf(entry.format, what.c_str());
        break;
    }
    if (source_text.empty()) source_text = user_cell_description(src);
    std::string dest_text;
    // Clock-driver groups, I/O clusters and F_PLL groups are described in user words; any other
    // destination is named raw.
    if (dst->type() == CLKMUX_GROUP || dst->type() == IO_CLUSTER || dst->type() == F_PLL_GROUP) {
        dest_text = user_cell_description(dst);
    } else {
        dest_text = stl_sprintf("destination %s", dst->cname());
    }

    // The port pairs for the special cases are resolved through the module's own port tables on
    // every call.
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> pll_feedback = iport_enum_to_symbol(FRACTIONAL_PLL, DB_IPORT_COREFBCLK, 0);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> ibuf_out = oport_enum_to_symbol(IO_INPUT_BUFFER, DB_OPORT_BUFFER_OUT, 0);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> refclk_in = iport_enum_to_symbol(PLL_REFCLK_SELECT, DB_IPORT_CLKIN, 0);
    // Points into source_text, which is not changed again, so S stays valid to the end.
    const char* const S = source_text.c_str();

    MSG_POST* message = NULL;
    if (src->type() == CLKMUX_GROUP) {
        // For a clock driver's link the destination is described again. A core region is described
        // by the logic it holds rather than by its drivers.
        dest_text = dst->type() == CLK_REGION || dst->type() == ROWCLK_REGION ? user_clk_region_atoms_description(dst)
                                                                              : user_cell_description(dst);
        if (code == FPP_LINK::CODE_CONGESTED || code == FPP_LINK::CODE_OVER_CAPACITY) {
            message = MSG_FTK_MODULE_CLOCKS::E::CLOCK_CONGESTION(dest_text.c_str(), S);
            // Adds the used routing resources of the congested region under the message.
            user_error_congested_clock_link(message, nodes);
        } else if (code == FPP_LINK::CODE_NO_PATH || code == FPP_LINK::CODE_OUTSIDE_REGION) {
            // A global clock that cannot reach its destination is only logged as a broken routing
            // graph and marked handled.
            if (get_clock_type_of_cell(src) == GCLK) {
                *handled = true;
                ftk_msg_debug(">>> Error! GCLK has disconnected RR graph! <<<");
            } else {
                message = MSG_FTK_MODULE_CLOCKS::E::WRONG_CLOCK_REGION(dest_text.c_str(), S);
            }
        }
    } else if (dst->type() == pll_feedback.first && link.dst_port() == pll_feedback.second) {
        // Only congestion of the PLL feedback input is explained. A missing path is handled with a
        // debug line, and any other code falls to the generic messages.
        if (code == FPP_LINK::CODE_CONGESTED) {
            message = MSG_FTK_MODULE_CLOCKS::E::PLL_FEEDBACK_CLOCK_CONGESTION(dest_text.c_str());
        } else if (code == FPP_LINK::CODE_NO_PATH || code == FPP_LINK::CODE_OUTSIDE_REGION) {
            *handled = true;
            ftk_msg_debug(">>> Error! PLL feedback has disconnected RR graph! <<<");
        }
    } else if (code == FPP_LINK::CODE_NO_PATH && src->type() == ibuf_out.first && link.src_port() == ibuf_out.second &&
               dst->type() == refclk_in.first) {
        message = MSG_FTK_MODULE_CLOCKS::E::PLL_CLKIN_NOT_PLACED_IN_DEDICATED_INPUT(S, dest_text.c_str());
    }

    // Generic messages cover anything not explained above. Links leaving a PLL LVDS output get
    // none and return null, and codes not listed also give null.
    if (message == NULL && src->type() != PLL_LVDS_OUTPUT) {
        const char* const D = dest_text.c_str();
        switch (code) {
        case FPP_LINK::CODE_CONGESTED:
            message = MSG_FTK_MODULE_CLOCKS::E::CONGESTED_PATH(S, D);
            break;
        case FPP_LINK::CODE_OVER_CAPACITY:
            message = MSG_FTK_MODULE_CLOCKS::E::CLOCK_CONGESTION(D, S);
            user_error_congested_clock_link(message, nodes);
            break;
        case FPP_LINK::CODE_NO_PATH:
            ftk_msg_debug(">>> Error! disconnected RR graph! <<<");
            message = MSG_FTK_MODULE_CLOCKS::E::IMPOSSIBLE_PATH(S, D);
            break;
        case FPP_LINK::CODE_OUTSIDE_REGION:
            message = MSG_FTK_MODULE_CLOCKS::E::DEST_OUTSIDE_SRC_BBOX(S, D);
            break;
        case FPP_LINK::CODE_INVALID_PORT:
            message = MSG_FTK_MODULE_CLOCKS::E::INVALID_PORT(S, D);
            break;
        default:
            break;
        }
        // Generic messages get the link detail submessage; the special cases above do not.
        if (message != NULL) add_unplaced_link_error_submsg(*message, &link, cell);
    }

    ftk_msg_debug("CLOCKS: user_error_link(cell %s (%d), link src %s.%s link dst %s.%s, code %s)",
                  cell != NULL ? cell->cname() : "", cell != NULL ? cell->id() : -1, src->cname(),
                  fpp_symbol_text(link.src_port()).c_str(), dst->cname(), fpp_symbol_text(link.dst_port()).c_str(),
                  l_ftk_clocks_code_text(FPP_LINK::code_desc, FPP_LINK::CODE_MAX, code));
    return message;
}

// Appends to message the usage of the first congested routing group it can describe, then stops. A
// node is skipped when its group is empty, it has no global ID, or its element kind has no
// congestion kind.
void FTK_MODULE_CLOCKS::user_error_congested_clock_link(MSG_POST* message,
                                                        const std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* nodes) {
    FTK_IE_UNLESS_TEXT(nodes, "nodes");
    ftk_msg_debug("Detected clock congestion with %d node(s)", static_cast<int>(nodes->size()));
    // Element kinds come from route data, which is loaded here only if not yet loaded.
    if (!m_die_info->is_data_loaded(DYGR_DIE_INFO::DATA_ROUTE)) m_die_info->load_data(DYGR_DIE_INFO::DATA_ROUTE);

    for (FPP_RR_NODE* node : *nodes) {
        const std::vector<FPP_RR_NODE*>& group = node->device()->rr_node_group(node);
        if (group.empty()) continue;
        const DEV_GLOBAL_ID gid = get_gid_from_fpp_rr_node(node);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        const FTK_CLOCKS_CONGESTION_KIND* kind = ftk_clocks_find_congestion_kind(m_die_info->get_element_enum(gid));
        if (kind == NULL) continue;

        // One line per used resource; two nodes of one index keep the later one.
        std::map<int, MSG_POST*, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, MSG_POST*> > > used;
        int num_used = 0;
        for (const FPP_RR_NODE* member : group) {
            const std::string occupant = member->occupant_name();
            if (occupant.empty()) continue;
            ++num_used;
            int index = 0;
            // A name the format cannot parse counts as index 0, so such members share one line.
            if (std::sscanf(member->cname(), kind->name_format, &index) != 1) index = 0;
            MSG_POST*& line = used[index];
            // A fresh map entry starts null, so deleting it does nothing; a replaced line is freed
            // before being overwritten.
            delete line;
            line = MSG_FTK_MODULE_CLOCKS::I::CLOCK_CONGESTION_CLOCK_INFO(kind->kind, member->cname(), occupant.c_str());
        }
        // Available is the group size, and used counts the occupied members. Example: 16 members
        // with 12 occupied read as congested with 16 available and 12 used. With all 16 occupied,
        // the region reads as overused.
        const int available = static_cast<int>(group.size());
        const FPP_BBOX box = node->bbox();
        MSG_POST* region =
            num_used < available
                ? MSG_FTK_MODULE_CLOCKS::E::CLOCK_CONGESTION_REGION_CONGESTED(kind->kind, box.x0(), box.y0(), box.x1(),
                                                                             box.y1(), available, num_used)
                : MSG_FTK_MODULE_CLOCKS::E::CLOCK_CONGESTION_REGION_OVERUSED(kind->kind, box.x0(), box.y0(), box.x1(),
                                                                            box.y1(), available);
        // The lines pass to the region message and the region to message, in index order.
        for (const std::pair<const int, MSG_POST*>& line : used) region->add_sub_message(line.second);
        message->add_sub_message(region);
        // Returns after one region, so later nodes in the set are not reported.
        return;
    }
}
