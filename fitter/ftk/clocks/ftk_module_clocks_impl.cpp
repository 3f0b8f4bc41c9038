/*
 * Builds the clock module's placement model from device data. It maps element kinds and database
 * port enums to location and port symbols, and creates clock locations (clock-driver groups, half
 * FF-PLL groups, reference-clock clusters) with their resources. It creates routing nodes keyed by
 * device global ID in m_gid_to_rr_node. Bounded walks over the routing graph, each with a
 * configured hop budget, link block outputs through RE nodes to destination input ports, sharing
 * GID and input-block caches. Order matters: CLKENA locations before clustering their groups, the
 * core routing supernode before anything feeds it, counter fanouts before LVDS outputs are marked.
 */
#include <algorithm>
#include <climits>
#include <map>
#include <unordered_set>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_clocks_walks.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_rr_search.h"
#include "host/fpp/fpp_symbol.h"
#include "host/cfg/cfg.h"
#include "host/dygr/dygr_route_info.h"
#include "host/dygr/dygr_blk_type_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/gen/gen.h"
#include "host/gen/gen_profile_bins.h"

namespace {

using SYMBOL_MEMBER = FPP_SYMBOL FTK_MODULE_CLOCKS::*;

// How an input port of a block type is modelled. `modelled` of DB_MAX_INPUT_PORT_TYPE:
// the port has no symbol of its own; SAME_PORT: it is modelled as itself.
constexpr DB_INPUT_PORT_TYPE SAME_PORT = static_cast<DB_INPUT_PORT_TYPE>(-1);

// One row of the summarized-port table. It holds the block type as a member symbol, the input port
// as an int (some rows give it by number), whether that port is summarized, and the port it is
// modelled as.
struct FTK_CLOCKS_SUMMARIZED_IPORT {
    SYMBOL_MEMBER type;
    int port;
    bool summarized;
    DB_INPUT_PORT_TYPE modelled;
};

// is_summarized_iport takes the first row matching both type and port; a row with summarized false
// still answers, returning false. Example: PLL_OUTPUT_COUNTER with DB_IPORT_VCOPH1 is summarized
// and modelled as DB_IPORT_VCOPH0, so both phase inputs resolve to one bus.
const FTK_CLOCKS_SUMMARIZED_IPORT s_summarized_iports[] = {
    {&FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT, DB_IPORT_CNTCLKIN, true, SAME_PORT},
    {&FTK_MODULE_CLOCKS::PLL_DLL_OUTPUT, DB_IPORT_CNTCLKIN, true, SAME_PORT},
    {&FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH0, true, DB_IPORT_VCOPH0},
    {&FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH1, true, DB_IPORT_VCOPH0},
    {&FTK_MODULE_CLOCKS::PLL_DPA_OUTPUT, DB_IPORT_DPA_VCOPH, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::IO_OUTPUT_BUFFER, 389, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::IO_OUTPUT_BUFFER, 567, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DELAY_CHAIN, DB_IPORT_DELAYCTRLIN, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DUTY_CYCLE_ADJUSTMENT, DB_IPORT_DELAYCTRLIN, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DUTY_CYCLE_ADJUSTMENT, DB_IPORT_PHASE_CLKIN, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_IN, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_IN, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_IN, 549, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_IN, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_IN, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_IN, 549, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, 578, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, 579, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, 580, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, 578, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, 579, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, 580, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OE, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OE, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OE, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OE, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::HALF_RATE_INPUT, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::HALF_RATE_INPUT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::FF, DB_IPORT_ALOAD, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::FF, DB_IPORT_SLOAD, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::FF, DB_IPORT_ACLR, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::FF, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::INPUT_PHASE_ALIGNMENT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::OUTPUT_ALIGNMENT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::READ_FIFO, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::READ_FIFO, 3196, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::READ_FIFO, 3200, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::READ_FIFO_READ_CLOCK_SELECT, 677, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::IR_FIFO_USERDES, 4870, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::IR_FIFO_USERDES, 4875, true, DB_MAX_INPUT_PORT_TYPE},
};

// Describes one output port: the atom type it must come from, the text of that check for the
// internal error, and the location type and port symbol the port is modelled on.
struct FTK_CLOCKS_OPORT {
    DB_OUTPUT_PORT_TYPE port;
    SYMBOL_MEMBER atom_type;
    const char* atom_type_condition;
    SYMBOL_MEMBER location_type;
    SYMBOL_MEMBER port_symbol;
};

// oport_enum_to_symbol takes the row of the port, and each output port appears once. The location
// type can differ from the atom: a CLKENA's clock out sits on its CLKMUX_GROUP, and a fractional
// PLL's VCO phase on its F_PLL_GROUP.
const FTK_CLOCKS_OPORT s_oports[] = {
    {DB_OPORT_CLOCK_OUT, &FTK_MODULE_CLOCKS::CLKENA, "atom_type == CLKENA", &FTK_MODULE_CLOCKS::CLKMUX_GROUP,
     &FTK_MODULE_CLOCKS::CLKENA_OPORT_OUTCLK},
    {DB_OPORT_BUFFER_OUT, &FTK_MODULE_CLOCKS::IO_INPUT_BUFFER, "atom_type == IO_INPUT_BUFFER",
     &FTK_MODULE_CLOCKS::IO_CLUSTER, &FTK_MODULE_CLOCKS::OPORT_BUFFEROUT},
    {DB_OPORT_DIVCLK, &FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER, "atom_type == PLL_OUTPUT_COUNTER",
     &FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER, &FTK_MODULE_CLOCKS::OPORT_DIVCLK},
    {DB_OPORT_FBCLK, &FTK_MODULE_CLOCKS::FRACTIONAL_PLL, "atom_type == FRACTIONAL_PLL",
     &FTK_MODULE_CLOCKS::FRACTIONAL_PLL, &FTK_MODULE_CLOCKS::OPORT_MCNTOUT},
    {DB_OPORT_VCOPH, &FTK_MODULE_CLOCKS::FRACTIONAL_PLL, "atom_type == FRACTIONAL_PLL",
     &FTK_MODULE_CLOCKS::F_PLL_GROUP, &FTK_MODULE_CLOCKS::OPORT_VCOPH},
    {DB_OPORT_EXTCLK, &FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT, "atom_type == PLL_EXTCLK_OUTPUT",
     &FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT, &FTK_MODULE_CLOCKS::OPORT_EXTCLK},
    {DB_OPORT_REFCLKOUT, &FTK_MODULE_CLOCKS::HSSI_REFCLK_DIVIDER, "atom_type == HSSI_REFCLK_DIVIDER",
     &FTK_MODULE_CLOCKS::HSSI_REFCLK_CLUSTER, &FTK_MODULE_CLOCKS::OPORT_REFCLKOUT},
};

// An FF's asynchronous load and load ports are found on the device as its clear ports.
struct FTK_CLOCKS_FF_PORT_REWRITE {
    DB_INPUT_PORT_TYPE from;
    DB_INPUT_PORT_TYPE to;
};

// Applied only when the type is FF, before the summarized lookup in iport_enum_to_symbol. Example:
// DB_IPORT_ALOAD is looked up as DB_IPORT_ACLR, which the summarized table marks as summarized.
const FTK_CLOCKS_FF_PORT_REWRITE s_ff_port_rewrites[] = {
    {DB_IPORT_SLOAD, DB_IPORT_SCLR},
    {DB_IPORT_ALOAD, DB_IPORT_ACLR},
};

// The clock type a clock buffer's physical implementation gives its clock-driver group.
struct FTK_CLOCKS_CLKENA_PHYS_IMPL {
    DEV_PHYS_IMPL_ENUM impl;
    SYMBOL_MEMBER clock_type;
};

// No row gives the dual-regional type. A CLKENA whose implementation has no row gets only a debug
// line and no clock-type resources.
const FTK_CLOCKS_CLKENA_PHYS_IMPL s_clkena_phys_impls[] = {
    {DEV_PHYS_IMPL_CLKENA_GCLK, &FTK_MODULE_CLOCKS::GCLK},
    {DEV_PHYS_IMPL_CLKENA_QCLK, &FTK_MODULE_CLOCKS::QCLK},
    {DEV_PHYS_IMPL_CLKENA_PCLK, &FTK_MODULE_CLOCKS::PCLK},
};

// Which side PLLs are general-purpose: positions counted from the start of the side's
// list in ascending rows, from its middle (n / 2) or from its end (n).
enum FTK_CLOCKS_GPPLL_ANCHOR { FTK_CLOCKS_GPPLL_FIRST, FTK_CLOCKS_GPPLL_MIDDLE, FTK_CLOCKS_GPPLL_END };

struct FTK_CLOCKS_GPPLL_PICK {
    FTK_CLOCKS_GPPLL_ANCHOR anchor;
    int offset;
    // Taken only when the side has more than two PLLs.
    bool beyond_two;
};

// One rule per device family. min_plls gives the fewest side PLLs for side 0 (x of 0) and side 1
// (x at the last column), with min_condition as the text of that check. picks[0..num_picks) choose
// the general-purpose PLLs of each side. totals are the two accepted final counts, with
// total_condition as their text.
struct FTK_CLOCKS_GPPLL_RULE {
    DEV_FAMILY_ENUM family;
    int min_plls[2];
    const char* min_condition;
    FTK_CLOCKS_GPPLL_PICK picks[6];
    int num_picks;
    int totals[2];
    const char* total_condition;
};

// The first rule needs 4 PLLs on side 0 and 2 on side 1. Example: a side of 8 picks positions 0,
// 3, 4 and 7, while a side of 2 skips the first and last picks and takes 0 and 1. With the 4
// interior PLLs, totals of 10 or 12 follow. The second rule picks six positions on a side of at
// least 6, such as 0, 1, 3, 4, 6 and 7 of 8, for a total of 16.
const FTK_CLOCKS_GPPLL_RULE s_gppll_rules[] = {
    {DEV_FAMILY_DRALEN,
     {4, 2},
     "iside==0 ? num_plls >= 4 : num_plls >= 2",
     {{FTK_CLOCKS_GPPLL_FIRST, 0, true},
      {FTK_CLOCKS_GPPLL_MIDDLE, -1, false},
      {FTK_CLOCKS_GPPLL_MIDDLE, 0, false},
      {FTK_CLOCKS_GPPLL_END, -1, true}},
     4,
     {10, 12},
     "gpplls.size() == 10 || gpplls.size() == 12"},
    {DEV_FAMILY_TORVIK,
     {6, 6},
     "num_plls >= 6",
     {{FTK_CLOCKS_GPPLL_FIRST, 0, false},
      {FTK_CLOCKS_GPPLL_FIRST, 1, false},
      {FTK_CLOCKS_GPPLL_MIDDLE, -1, false},
      {FTK_CLOCKS_GPPLL_MIDDLE, 0, false},
      {FTK_CLOCKS_GPPLL_END, -2, false},
      {FTK_CLOCKS_GPPLL_END, -1, false}},
     6,
     {16, 16},
     "gpplls.size() == 16"},
};

// Internal error text when the family has no GPPLL rule. The family it names beyond the table's is
// handled before any rule is looked up.
const char* const s_gppll_families_only =
    "FTK_MODULE_CLOCKS::identify_gppll_locations() only supports Mirtel, Dralen, and Torvik";

// Returns the family's first rule, or null for a family with no rule.
const FTK_CLOCKS_GPPLL_RULE* ftk_clocks_gppll_rule(DEV_FAMILY_ENUM family) {
    for (const FTK_CLOCKS_GPPLL_RULE& rule : s_gppll_rules) {
        if (rule.family == family) return &rule;
    }
    return nullptr;
}

// The location's first descendant of the type (itself excluded), or null.
FPP_LOCATION* ftk_clocks_first_descendant(const FPP_LOCATION* location, FPP_SYMBOL type) {
    for (FPP_LOCATION* descendant : location->descendants(type)) {
        if (descendant != location) return descendant;
    }
    return nullptr;
}

// A new exclusive location of `type` named after the child, holding it.
FPP_LOCATION* ftk_clocks_create_parent_location(FTK_MODULE_CLOCKS* module, FPP_LOCATION* child, FPP_SYMBOL type,
                                                const char* name_prefix) {
    // The new location is named by prefix plus child name, for example CLKMUXGROUP_ followed by
    // the CLKENA's name.
    FPP_LOCATION* parent = module->create_location(type, std::string(name_prefix) + child->name(), true);
    parent->add_child(child);
    return parent;
}

}  // namespace

// Returns FPP_NULL when the element kind has no symbol in m_dev_element_to_symbol.
FPP_SYMBOL FTK_MODULE_CLOCKS::dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const {
    const auto it = m_dev_element_to_symbol.find(element);
    return it == m_dev_element_to_symbol.end() ? FPP_NULL : it->second;
}

// Returns DEV_ELEMENT_INVALID when the symbol has no element kind; callers test for it before
// using the kind.
DEV_ELEMENT_ENUM FTK_MODULE_CLOCKS::symbol_to_dev_element_enum(FPP_SYMBOL symbol) const {
    const auto it = m_symbol_to_dev_element.find(symbol);
    return it == m_symbol_to_dev_element.end() ? DEV_ELEMENT_INVALID : it->second;
}

// The element kind of a global ID, read from the die's element description.
DEV_ELEMENT_ENUM FTK_MODULE_CLOCKS::dev_element_enum_for_gid(DEV_GLOBAL_ID gid) const {
    const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(gid);
    FTK_IE_UNLESS(desc != NULL);
    return desc->get_element_enum();
}

FPP_SYMBOL FTK_MODULE_CLOCKS::type_symbol_for_gid(DEV_GLOBAL_ID gid) const {
    return dev_element_enum_to_symbol(dev_element_enum_for_gid(gid));
}

// A location type counts as preinitialized when it is one of the IOCLK destination types; that set
// must be filled before this is asked.
bool FTK_MODULE_CLOCKS::is_preinitialized_location_type(FPP_SYMBOL type) const {
    const FTK_SYMBOL_SET& ioclk_destinations = get_ioclk_destinations();
    FTK_IE_UNLESS(!ioclk_destinations.empty());
    return ioclk_destinations.count(type) != 0;
}

// Tells whether a port of a block type is summarized, and reports through modelled_port which port
// models it. That is the port itself by default, or the row's modelled port unless it is
// SAME_PORT. CLKSELECT ports and ports with no row are never summarized.
bool FTK_MODULE_CLOCKS::is_summarized_iport(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port,
                                            DB_INPUT_PORT_TYPE* modelled_port) const {
    if (modelled_port != nullptr) *modelled_port = port;
    if (type == CLKSELECT) return false;
    for (const FTK_CLOCKS_SUMMARIZED_IPORT& entry : s_summarized_iports) {
        if (this->*entry.type != type || entry.port != port) continue;
        if (modelled_port != nullptr && entry.modelled != SAME_PORT) *modelled_port = entry.modelled;
        return entry.summarized;
    }
    return false;
}

// Maps an atom's input port to the (location type, port symbol) pair the placer routes to.
// Row-clock regions have one fixed port. Preinitialized I/O types keep their own location unless
// summarized into the I/O cluster's IOCLK port. Clock-driver and PLL atom types move onto their
// group locations.
std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_CLOCKS::iport_enum_to_symbol(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port,
                                                                          unsigned short index) const {
    std::pair<FPP_SYMBOL, FPP_SYMBOL> result(FPP_NULL, FPP_NULL);
    if (type == ROWCLK_REGION) {
        result = {ROWCLK_REGION, IPORT_ROWCLK};
    } else if (is_preinitialized_location_type(type)) {
        if (type == FF) {
            for (const FTK_CLOCKS_FF_PORT_REWRITE& rewrite : s_ff_port_rewrites) {
                if (port == rewrite.from) {
                    port = rewrite.to;
                    break;
                }
            }
        }
        DB_INPUT_PORT_TYPE summarized_iport_type = DB_MAX_INPUT_PORT_TYPE;
        // The modelled port starts as the port itself, so the check below holds only when the
        // port's row names DB_MAX_INPUT_PORT_TYPE. Example: FF with DB_IPORT_CLK becomes
        // IO_CLUSTER and IPORT_IOCLK.
        if (is_summarized_iport(type, port, &summarized_iport_type)) {
            FTK_IE_UNLESS_TEXT(summarized_iport_type == DB_MAX_INPUT_PORT_TYPE,
                               "summarized_iport_type == DB_MAX_INPUT_PORT_TYPE");
            result = {IO_CLUSTER, IPORT_IOCLK};
        } else {
            result = {type, iport_enum_to_symbol_helper(type, port, index)};
        }
    } else {
        // Every clock-driver atom type lands on CLKMUX_GROUP. PLL types stay on their own
        // location, or move to F_PLL_GROUP or FFPLL_GROUP, depending on whether
        // ftk_clocks_get_pll_refclk_select_clkin_src_enum gives -1 for the port. Any other type is
        // an internal error.
        if (m_clkmux_atom_cell_types.count(type) != 0) {
            result.first = CLKMUX_GROUP;
        } else if (type == PLL_DLL_OUTPUT && port == DB_IPORT_CLKIN) {
            result.first = type;
        } else if (m_pll_atom_cell_types.count(type) == 0) {
            FTK_IE(stl_sprintf("CLOCKS: Atom type %s is not a CLKMUX or PLL type", type.cname()).c_str());
        } else if (ftk_clocks_get_pll_refclk_select_clkin_src_enum(port, 0) == -1) {
            result.first = type;
        } else {
            result.first = type == PLL_REFCLK_SELECT ? F_PLL_GROUP : FFPLL_GROUP;
        }
        DB_INPUT_PORT_TYPE modelled = DB_MAX_INPUT_PORT_TYPE;
        const bool summarized = is_summarized_iport(type, port, &modelled);
        // A summarized port uses bit 0, so every bit of the bus shares one symbol; the modelled
        // port chooses which bus is looked up. Example: PLL_OUTPUT_COUNTER VCOPH1 bit 3 resolves
        // to the VCOPH0 bus at bit 0.
        result.second = iport_enum_to_symbol_helper(type, modelled, summarized ? 0 : index);
    }
    // A half left null means no rule covered the port; each half is reported on its own.
    if (result.first == FPP_NULL) {
        FTK_IE(stl_sprintf("Unknown dest block for iport %s.%s", type.cname(), DB_INPUT_PORT_TYPE_STRING[port]).c_str());
    }
    if (result.second == FPP_NULL) {
        FTK_IE(stl_sprintf("Unknown dest iport for iport %s.%s", type.cname(), DB_INPUT_PORT_TYPE_STRING[port]).c_str());
    }
    return result;
}

// Two-level lookup in IPORT_SYMBOLS, by block type and then by port, giving one symbol per bus
// bit. A miss at either level raises an internal error naming what was missing.
const FTK_MODULE_CLOCKS::FTK_SYMBOL_VECTOR& FTK_MODULE_CLOCKS::get_iport_bus_symbols(FPP_SYMBOL type,
                                                                                DB_INPUT_PORT_TYPE port) const {
    const auto block = IPORT_SYMBOLS.find(type);
    if (block == IPORT_SYMBOLS.end()) {
        FTK_IE(stl_sprintf("CLOCKS: Unknown atom type %s", type.cname()).c_str());
    }
    const auto bus = block->second.find(port);
    if (bus == block->second.end()) {
        FTK_IE(stl_sprintf("CLOCKS: Unknown iport type %s for atom type %s", DB_INPUT_PORT_TYPE_STRING[port],
                           type.cname())
                   .c_str());
    }
    return bus->second;
}

FPP_SYMBOL FTK_MODULE_CLOCKS::iport_enum_to_symbol_helper(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port,
                                                          unsigned short index) const {
    const FTK_SYMBOL_VECTOR& bus_symbols = get_iport_bus_symbols(type, port);
    // The bit index must be inside the bus; example: a 4-bit bus accepts 0 to 3.
    FTK_IE_UNLESS(index < bus_symbols.size());
    return bus_symbols[index];
}

// The bus width is the number of per-bit symbols.
int FTK_MODULE_CLOCKS::iport_max_width(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port) const {
    return static_cast<int>(get_iport_bus_symbols(type, port).size());
}

// Output counterpart of iport_enum_to_symbol, driven by s_oports, where only bit 0 exists for each
// port. The atom type must be the one the row expects.
std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_CLOCKS::oport_enum_to_symbol(FPP_SYMBOL type, DB_OUTPUT_PORT_TYPE oport,
                                                                          unsigned short index) const {
    std::pair<FPP_SYMBOL, FPP_SYMBOL> result(FPP_NULL, FPP_NULL);
    bool known = false;
    for (const FTK_CLOCKS_OPORT& entry : s_oports) {
        if (entry.port != oport) continue;
        known = true;
        FTK_IE_UNLESS_TEXT(type == this->*entry.atom_type, entry.atom_type_condition);
        FTK_IE_UNLESS(index == 0);
        result = {this->*entry.location_type, this->*entry.port_symbol};
        break;
    }
    // An unknown port is only logged when m_allow_unsupported_oport_types is set. It still leaves
    // both symbols null, which the checks below report in either case.
    if (!known) {
        const std::string text = stl_sprintf("CLOCKS: Unknown oport type %s", DB_OUTPUT_PORT_TYPE_STRING[oport]);
        if (m_allow_unsupported_oport_types) {
            ftk_msg_debug("%s", text.c_str());
        } else {
            FTK_IE(text.c_str());
        }
    }
    FTK_IE_UNLESS(result.first != FPP_NULL);
    FTK_IE_UNLESS(result.second != FPP_NULL);
    return result;
}

// Accepts an input bus that matches a database port, has an element kind and a positive width, and
// whose bit 0 routes as NORMAL. Bits that differ from bit 0 are logged as warnings; bit 0 alone
// decides for the whole bus.
bool FTK_MODULE_CLOCKS::is_input_blk_port_info(const DYGR_BLK_PORT_INFO& port) const {
    const int width = port.get_bus_width();
    if (port.get_type() != DYGR_BLK_PORT_INFO::TYPE_INPUT || !port.matches_wysiwyg_port() ||
        port.get_element_enum() == DEV_ELEMENT_INVALID || width <= 0)
        return false;
    const bool normal = port.get_route_type(0) == DEV_ROUTE_TYPE_NORMAL;
    const char* name = DB_INPUT_PORT_TYPE_STRING[port.get_port_type_index()];
    for (int i = 1; i < width; ++i) {
        const bool bit_normal = port.get_route_type(i) == DEV_ROUTE_TYPE_NORMAL;
        if (bit_normal == normal) continue;
        const std::string text =
            normal ? stl_sprintf("Inconsistent bus connectivity between %s[%d] and %s[0] (expected %s, got non-NORMAL %d)",
                                 name, i, name, dstr_get_debug_string(port.get_route_type(0)).c_str(),
                                 static_cast<int>(port.get_route_type(i)))
                   : stl_sprintf("Inconsistent bus connectivity between %s[%d] and %s[0] (expected %d, got NORMAL)", name,
                                 i, name, static_cast<int>(port.get_route_type(0)));
        ftk_msg_debug("WARNING: %s", text.c_str());
    }
    return normal;
}

// Same filter for outputs. Here the warning compares every bit's route type with bit 0's, and the
// bus counts when bit 0 is NORMAL.
bool FTK_MODULE_CLOCKS::is_output_blk_port_info(const DYGR_BLK_PORT_INFO& port) const {
    const int width = port.get_bus_width();
    if (port.get_type() != DYGR_BLK_PORT_INFO::TYPE_OUTPUT || !port.matches_wysiwyg_port() ||
        port.get_element_enum() == DEV_ELEMENT_INVALID || width <= 0)
        return false;
    const std::string element = dstr_get_debug_string(port.get_element_enum());
    for (int i = 1; i < width; ++i) {
        if (port.get_route_type(i) == port.get_route_type(0)) continue;
        const std::string text = stl_sprintf("Inconsistent bus connectivity between %s[%d] and %s[0] (%s != %s)",
                                             element.c_str(), i, element.c_str(),
                                             dstr_get_debug_string(port.get_route_type(i)).c_str(),
                                             dstr_get_debug_string(port.get_route_type(0)).c_str());
        ftk_msg_debug("WARNING: %s", text.c_str());
    }
    return port.get_route_type(0) == DEV_ROUTE_TYPE_NORMAL;
}

// Collects into m_preinitialized_location_types the types of every leaf location that has
// coordinates and a payload and sits below an I/O cluster. It runs once, on an empty set.
void FTK_MODULE_CLOCKS::load_preinitialized_locations() {
    const std::vector<FPP_LOCATION*> locations = m_fpp_device->locations(FPP_NULL);
    FTK_IE_UNLESS(!locations.empty());
    FTK_IE_UNLESS(this->m_preinitialized_location_types.empty());
    for (auto loc_iter = locations.begin(); loc_iter != locations.end(); ++loc_iter) {
        const FPP_LOCATION* loc = *loc_iter;
        // Negative coordinates or payload, or any child, exclude the location.
        if (loc->x() < 0 || loc->y() < 0 || !loc->children().empty() || loc->payload() < 0) continue;
        bool under_io_cluster = false;
        // ancestors(IO_CLUSTER) may include the location itself; only a proper ancestor counts.
        for (const FPP_LOCATION* ancestor : loc->ancestors(IO_CLUSTER)) under_io_cluster |= ancestor != loc;
        if (!under_io_cluster) continue;
        // Each kept location's id must equal its position in the device's location list.
        FTK_IE_UNLESS(loc->id() == static_cast<int>(loc_iter - locations.begin()));
        for (const FPP_SYMBOL& type : loc->types()) m_preinitialized_location_types.insert(type);
    }
}

// Creates a location for every block of the element behind symbol, passing the block index to the
// optional member callback. A symbol without an element kind is an internal error.
void FTK_MODULE_CLOCKS::create_locations_from_blocks(FPP_SYMBOL symbol, bool exclusive,
                                                     FTK_LOCATION_CALLBACK callback) {
    const DEV_ELEMENT_ENUM dev_element_enum = symbol_to_dev_element_enum(symbol);
    FTK_IE_UNLESS(dev_element_enum != DEV_ELEMENT_INVALID);
    const int num_blocks = m_place_info->get_num_element(dev_element_enum);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID gid = m_place_info->get_global_id(dev_element_enum, i);
        FPP_LOCATION* loc = create_location_recursively(gid, exclusive, true, true);
        if (loc == NULL) {
            FTK_IE("loc != NULL");
            continue;
        }
        if (callback != nullptr) (this->*callback)(loc, i);
    }
}

// Wraps each new CLKENA location in its own CLKMUX_GROUP. The group takes a consumable
// UNMERGEABLE_CLKENA resource, an FF-PLL merge range when merging is on, and the clock-type
// resources its physical implementation selects.
void FTK_MODULE_CLOCKS::on_create_clkena_location_callback(FPP_LOCATION* new_location, int index) {
    (void)index;
    FTK_IE_UNLESS(new_location->type() == CLKENA);
    FPP_LOCATION* clkmux_group = ftk_clocks_create_parent_location(this, new_location, CLKMUX_GROUP, "CLKMUXGROUP_");
    clkmux_group->add_resource(FPP_RESOURCE::create_consumable(UNMERGEABLE_CLKENA, FPP_NULL, 1, 1), true);

    const DEV_GLOBAL_ID clkena_gid = get_gid_from_fpp_location(new_location);
    FTK_IE_UNLESS(clkena_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(clkena_gid);
    if (block == NULL || block->get_phys_impl_info() == NULL) {
        FTK_IE("block != NULL");
        return;
    }
    const DEV_PHYS_IMPL_ENUM phys_impl = block->get_phys_impl_info()->get_phys_impl();
    // Added before the implementation is matched, so a group whose implementation has no row still
    // gets the merge range.
    if (m_enable_merging) {
        clkmux_group->add_resource(FPP_RESOURCE::create_range_option(FFPLL_MERGE_GROUP, 0, INT_MAX, 0, 1), true);
    }
    for (const FTK_CLOCKS_CLKENA_PHYS_IMPL& entry : s_clkena_phys_impls) {
        if (entry.impl != phys_impl) continue;
        add_clkmux_resources_for_clock_type(clkmux_group, this->*entry.clock_type);
        return;
    }
    ftk_msg_debug("CLOCKS: CLKENA Phys impl %s currently not supported for %s", dstr_get_debug_string(phys_impl).c_str(),
                  new_location->cname());
}

// Pins a clock-driver group to one clock type by adding a NOT_ constant for every other type in
// AUTO_CLOCK_PREFERENCES; a type not in that list gets every NOT_ constant. With the refclk I/O
// preference on, global groups also get a GCLK constant.
void FTK_MODULE_CLOCKS::add_clkmux_resources_for_clock_type(FPP_LOCATION* clkmux_group, FPP_SYMBOL clock_type) {
    if (clkmux_group == NULL) {
        FTK_IE("clkmux_group != NULL");
        return;
    }
    for (const FPP_SYMBOL& other : AUTO_CLOCK_PREFERENCES) {
        if (other == clock_type) continue;
        clkmux_group->add_resource(FPP_RESOURCE::create_constant(get_not_clock_type(other), FPP_NULL, 1), true);
    }
    if (m_enable_clkbuf_refclk_io_preference && clock_type == GCLK) {
        clkmux_group->add_resource(FPP_RESOURCE::create_constant(GCLK, FPP_NULL, 1), true);
    }
}

// For each clock-driver block, finds its single CLKENA child and takes the CLKMUX_GROUP the CLKENA
// callback put above it. It then creates the block's other children and adds them under that
// group. The CLKENA locations and their groups must exist first.
void FTK_MODULE_CLOCKS::cluster_clkmux_group_locations() {
    const int num_drivers = m_place_info->get_num_element(DEV_ELEMENT_CLOCK_DRIVER);
    for (int i = 0; i < num_drivers; ++i) {
        const DEV_GLOBAL_ID driver_gid = m_place_info->get_global_id(DEV_ELEMENT_CLOCK_DRIVER, i);
        DEV_GLOBAL_ID clkena_gid = DEV_ILLEGAL_GLOBAL_ID;
        std::vector<DEV_GLOBAL_ID> other_children;
        for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(driver_gid); child != DEV_ILLEGAL_GLOBAL_ID;
             child = m_block_hierarchy_info->get_next_sibling(child)) {
            const DEV_ELEMENT_DESC* child_dev_element_desc = m_die_info->get_element_desc(child);
            if (child_dev_element_desc == NULL) {
                FTK_IE("child_dev_element_desc");
                continue;
            }
            const DEV_ELEMENT_ENUM child_dev_element_enum = child_dev_element_desc->get_element_enum();
            FTK_IE_UNLESS(child_dev_element_enum != DEV_ELEMENT_INVALID);
            if (child_dev_element_enum == DEV_ELEMENT_CLKENA) {
                // A second CLKENA child under one driver is an internal error.
                FTK_IE_UNLESS(clkena_gid == DEV_ILLEGAL_GLOBAL_ID);
                clkena_gid = child;
            } else {
                other_children.push_back(child);
            }
        }
        if (clkena_gid == DEV_ILLEGAL_GLOBAL_ID) {
            FTK_IE("clkena_gid != DEV_ILLEGAL_GLOBAL_ID");
            continue;
        }
        FPP_LOCATION* clkena_loc = m_fpp_device->location_by_payload(clkena_gid);
        if (clkena_loc == NULL) {
            FTK_IE("clkena_loc != NULL");
            continue;
        }
        // The group is the CLKENA location's first parent.
        FPP_LOCATION* clkmux_group_loc = clkena_loc->parents().empty() ? NULL : clkena_loc->parents().front();
        if (clkmux_group_loc == NULL) {
            FTK_IE("clkmux_group_loc != NULL");
            continue;
        }
        FTK_IE_UNLESS(clkmux_group_loc->has_type(CLKMUX_GROUP));
        for (DEV_GLOBAL_ID child : other_children) {
            FPP_LOCATION* child_loc = create_location_recursively(child, true, true);
            if (child_loc != NULL) clkmux_group_loc->add_child(child_loc);
        }
    }
}

// Splits an FF-PLL group into half groups, one per F_PLL_GROUP below it, each marked
// HALF_FFPLL_GROUP. Each half group holds all non-F_PLL_GROUP children of the whole group plus its
// own F_PLL_GROUP. Fractional PLLs and output counters get a SUB_LOCATION_INDEX range fixed to
// their device index.
void FTK_MODULE_CLOCKS::on_create_ffpll_location_callback(FPP_LOCATION* ffpll_location, int index) {
    (void)index;
    FTK_IE_UNLESS(ffpll_location->type() == FFPLL_GROUP);
    std::vector<FPP_LOCATION*> f_pll_groups;
    for (FPP_LOCATION* descendant : ffpll_location->descendants(F_PLL_GROUP)) {
        if (descendant != ffpll_location) f_pll_groups.push_back(descendant);
    }
    FTK_IE_UNLESS(f_pll_groups.size() == static_cast<size_t>(ftk_get_f_pll_groups_size()));
    // The child list is copied before any half group takes children. The shared children end up
    // under every half group as well as under the whole group.
    const std::vector<FPP_LOCATION*> group_children = ffpll_location->children();
    for (FPP_LOCATION* f_pll_group : f_pll_groups) {
        FPP_LOCATION* fpll = ftk_clocks_first_descendant(f_pll_group, FRACTIONAL_PLL);
        if (fpll == NULL) {
            FTK_IE("fpll");
            continue;
        }
        const int fpll_index = CUT_FFPLL_LOC_INFO::get_fractional_pll_index(m_die_info, get_gid_from_fpp_location(fpll));
        // A range of [index, index] pins the PLL to its own sub-location index.
        fpll->add_resource(FPP_RESOURCE::create_range_option(SUB_LOCATION_INDEX, fpll_index, fpll_index, 0, 1), true);
        // Example: group FFPLL_3 with PLL index 1 gives the half group FFPLL_3_FPLL1.
        FPP_LOCATION* half_group = create_location(
            FFPLL_GROUP, stl_sprintf("%s_FPLL%u", ffpll_location->cname(), static_cast<unsigned>(fpll_index)), true);
        half_group->add_resource(FPP_RESOURCE::create_constant(HALF_FFPLL_GROUP, FPP_NULL, 1), true);
        for (FPP_LOCATION* child : group_children) {
            if (!child->has_type(F_PLL_GROUP)) half_group->add_child(child);
        }
        half_group->add_child(f_pll_group);
    }
    for (FPP_LOCATION* child : group_children) {
        if (!child->has_type(PLL_OUTPUT_COUNTER)) continue;
        const int counter_index =
            CUT_FFPLL_LOC_INFO::get_pll_output_counter_index(m_die_info, get_gid_from_fpp_location(child));
        child->add_resource(FPP_RESOURCE::create_range_option(SUB_LOCATION_INDEX, counter_index, counter_index, 0, 1),
                            true);
    }
}

// Marks the general-purpose PLL half groups with a GPPLL constant. One family marks every half
// group. For the others, half groups whose PLL lies off the left and right edges are taken
// outright, and each edge side adds the positions its family rule picks.
void FTK_MODULE_CLOCKS::identify_gppll_locations() {
    const DEV_FAMILY_ENUM family = m_env->get_internal_family_code();
    const std::vector<FPP_LOCATION*> ffpll_groups = m_fpp_device->locations(FFPLL_GROUP);
    if (family == DEV_FAMILY_MIRTEL) {
        for (FPP_LOCATION* group : ffpll_groups) {
            if (group->has_resource(HALF_FFPLL_GROUP)) {
                group->add_resource(FPP_RESOURCE::create_constant(GPPLL, FPP_NULL, 1), true);
            }
        }
        return;
    }
    // The rule is looked up by the internal family code, while this check uses the base family.
    const DEV_FAMILY_ENUM base_family = m_env->get_base_family_code();
    if (base_family != DEV_FAMILY_TORVIK && base_family != DEV_FAMILY_DRALEN) FTK_IE(s_gppll_families_only);

    // Side PLLs have an x of 0 or of the last column.
    const int max_x = m_place_info->get_nx() - 1;
    std::vector<FPP_LOCATION*> gpplls;
    std::map<int, FPP_LOCATION*> sides[2];
    for (FPP_LOCATION* half_group : ffpll_groups) {
        if (!half_group->has_resource(HALF_FFPLL_GROUP)) continue;
        const FPP_LOCATION* fpll = ftk_clocks_first_descendant(half_group, FRACTIONAL_PLL);
        if (fpll == NULL) {
            FTK_IE("fpll");
            continue;
        }
        if (fpll->x() != 0 && fpll->x() != max_x) {
            gpplls.push_back(half_group);
        } else {
            // Keyed by row, so each side's map lists its half groups in ascending y.
            sides[fpll->x() == 0 ? 0 : 1][fpll->y()] = half_group;
        }
    }
    FTK_IE_UNLESS(gpplls.size() == 4);

    const FTK_CLOCKS_GPPLL_RULE* rule = ftk_clocks_gppll_rule(family);
    for (int iside = 0; iside < 2; ++iside) {
        std::vector<FPP_LOCATION*> plls;
        int max_y = -1;
        for (auto it = sides[iside].begin(); it != sides[iside].end(); ++it) {
            FTK_IE_UNLESS(it->first > max_y);
            max_y = it->first;
            plls.push_back(it->second);
        }
        if (rule == nullptr) FTK_IE(s_gppll_families_only);
        const int num_plls = static_cast<int>(plls.size());
        // Each side must hold an even number of PLLs.
        FTK_IE_UNLESS(num_plls % 2 == 0);
        FTK_IE_UNLESS_TEXT(num_plls >= rule->min_plls[iside], rule->min_condition);
        for (int p = 0; p < rule->num_picks; ++p) {
            const FTK_CLOCKS_GPPLL_PICK& pick = rule->picks[p];
            // Picks marked beyond_two are skipped on a side of two or fewer.
            if (pick.beyond_two && num_plls <= 2) continue;
            // Positions count from 0, from num_plls / 2 or from num_plls, plus the offset.
            // Example: 8 PLLs with an end pick of -2 take position 6.
            const int base = pick.anchor == FTK_CLOCKS_GPPLL_FIRST    ? 0
                             : pick.anchor == FTK_CLOCKS_GPPLL_MIDDLE ? num_plls / 2
                                                                      : num_plls;
            gpplls.push_back(plls[static_cast<size_t>(base + pick.offset)]);
        }
    }
    const int num_gpplls = static_cast<int>(gpplls.size());
    // The final count, interior PLLs included, must equal one of the rule's totals.
    FTK_IE_UNLESS_TEXT(num_gpplls == rule->totals[0] || num_gpplls == rule->totals[1], rule->total_condition);

    // Listed in push order: interior PLLs, then side 0, then side 1.
    ftk_msg_debug("Identified the following GPPLLs (t/b first, then left, then right):");
    for (FPP_LOCATION* gppll : gpplls) {
        gppll->add_resource(FPP_RESOURCE::create_constant(GPPLL, FPP_NULL, 1), true);
        ftk_msg_debug("   %s", gppll->cname());
    }
}

// Wraps each new HSSI reference clock divider in its own HSSI_REFCLK_CLUSTER.
void FTK_MODULE_CLOCKS::on_create_hssi_refclk_divider_location_callback(FPP_LOCATION* new_location, int index) {
    (void)index;
    FTK_IE_UNLESS(new_location->type() == HSSI_REFCLK_DIVIDER);
    ftk_clocks_create_parent_location(this, new_location, HSSI_REFCLK_CLUSTER, "HSSI_REFCLK_CLUSTER_");
}

// Lets core routing reach the fake clock driver: an inclk node of unlimited capacity is made on
// the fake group and fed by the core routing supernode. The supernode and the fake group's
// clock-out node must exist.
void FTK_MODULE_CLOCKS::connect_fake_clkena_fanins() {
    FTK_IE_UNLESS(this->m_core_routing_supernode != NULL);
    FTK_IE_UNLESS(this->fake_clkmux_group_exists());
    FTK_IE_UNLESS_TEXT(m_fake_clkmux_group_clkout != NULL, "m_fake_clkmux_group_clkout");
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> inclk_type_port = iport_enum_to_symbol(CLKENA, DB_IPORT_IN_CLK, 0);
    FPP_LOCATION* fake_clkmux_group_location = m_fake_clkmux_group_clkout->location();
    if (fake_clkmux_group_location == NULL) {
        FTK_IE("fake_clkmux_group_location != NULL");
        return;
    }
    FTK_IE_UNLESS(fake_clkmux_group_location->has_type(inclk_type_port.first));
    FPP_RR_NODE* inclk = FPP_RR_NODE::create(fake_clkmux_group_location, inclk_type_port.second);
    inclk->set_capacity(INT_MAX);
    inclk->set_name("CLKENA_FAKE.inclk");
    m_core_routing_supernode->add_fanout(inclk);
}

// Marks every location of the FF-PLL mergeable element types shareable, with an FFPLL_MERGE_GROUP
// range. It then walks up level by level: a parent with a shareable child becomes shareable and
// gets a 0 to INT_MAX range if it has none. A parent with no shareable child ends the walk on its
// branch.
void FTK_MODULE_CLOCKS::create_resources_on_mergeable_locations() {
    static const char* const s_title = "FTK_MODULE_CLOCKS::create_resources_on_mergeable_locations";
    GEN_PROFILE_BINS::open("FTK", s_title, 0x7fffffff);
    std::vector<FPP_LOCATION*> work_list;
    for (const DEV_ELEMENT_ENUM* it = FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES;
         it != FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES_END; ++it) {
        const FPP_SYMBOL location_symbol = dev_element_enum_to_symbol(*it);
        if (location_symbol == FPP_NULL) {
            FTK_IE("location_symbol != FPP_NULL");
            continue;
        }
        // CLKENA locations may take group 0; other mergeable locations start at 1.
        const int low = *it == DEV_ELEMENT_CLKENA ? 0 : 1;
        for (FPP_LOCATION* location : m_fpp_device->locations(location_symbol)) {
            location->set_shareable(true);
            location->add_resource(FPP_RESOURCE::create_range_option(FFPLL_MERGE_GROUP, low, INT_MAX, 0, 1), true);
            // All parents go on the next level, even ones already queued; a repeated visit finds
            // the flag and resource already set and changes neither.
            work_list.insert(work_list.end(), location->parents().begin(), location->parents().end());
        }
    }
    while (!work_list.empty()) {
        std::vector<FPP_LOCATION*> next_list;
        for (FPP_LOCATION* parent : work_list) {
            if (!parent->is_shareable()) {
                for (const FPP_LOCATION* child : parent->children()) {
                    if (child->is_shareable()) {
                        parent->set_shareable(true);
                        break;
                    }
                }
            }
            if (!parent->is_shareable()) continue;
            if (!parent->has_resource(FFPLL_MERGE_GROUP)) {
                parent->add_resource(FPP_RESOURCE::create_range_option(FFPLL_MERGE_GROUP, 0, INT_MAX, 0, 1), true);
            }
            next_list.insert(next_list.end(), parent->parents().begin(), parent->parents().end());
        }
        work_list.swap(next_list);
    }
    GEN_PROFILE_BINS::close(s_title);
}

// Returns null for a global ID with no registered node; the invalid ID is an internal error.
FPP_RR_NODE* FTK_MODULE_CLOCKS::get_rr_node_for_gid(DEV_GLOBAL_ID gid) const {
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        FTK_IE("gid != DEV_ILLEGAL_GLOBAL_ID");
        return NULL;
    }
    const auto it = m_gid_to_rr_node.find(static_cast<unsigned int>(gid));
    return it == m_gid_to_rr_node.end() ? NULL : it.value();
}

// Registers node as the one for gid: the payload keeps the ID and the map points back, replacing
// any earlier node for that ID.
void FTK_MODULE_CLOCKS::set_rr_node_gid(FPP_RR_NODE* node, DEV_GLOBAL_ID gid) {
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        FTK_IE("gid != DEV_ILLEGAL_GLOBAL_ID");
        return;
    }
    node->set_payload(static_cast<int64_t>(static_cast<unsigned int>(gid)));
    m_gid_to_rr_node[static_cast<unsigned int>(gid)] = node;
}

// Creates a location-less node for a routing element, named after the die's name for the ID. A
// second node for one ID is reported only when m_verify_rr_nodes is set.
FPP_RR_NODE* FTK_MODULE_CLOCKS::create_rr_node(DEV_GLOBAL_ID gid) {
    if (m_verify_rr_nodes && get_rr_node_for_gid(gid) != NULL) {
        FTK_IE(stl_sprintf("RR node for RE GID %u already created!", static_cast<unsigned>(gid)).c_str());
    }
    FPP_RR_NODE* node = FPP_RR_NODE::create(m_fpp_device);
    set_rr_node_gid(node, gid);
    node->set_name(m_die_info->get_name(gid));
    return node;
}

// Same, but the node is a port node of a location, so it takes no die name.
FPP_RR_NODE* FTK_MODULE_CLOCKS::create_rr_node(DEV_GLOBAL_ID gid, FPP_LOCATION* location, FPP_SYMBOL port) {
    if (m_verify_rr_nodes && get_rr_node_for_gid(gid) != NULL) {
        FTK_IE(stl_sprintf("RR node for RE GID %u already created! (RR node for location %s port %s)",
                           static_cast<unsigned>(gid), location->cname(), fpp_symbol_text(port).c_str())
                   .c_str());
    }
    FPP_RR_NODE* node = FPP_RR_NODE::create(location, port);
    set_rr_node_gid(node, gid);
    return node;
}

// Returns the registered node or creates one, so repeated calls give the same node.
FPP_RR_NODE* FTK_MODULE_CLOCKS::create_rr_node_if_needed(DEV_GLOBAL_ID gid) {
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        FTK_IE("gid != DEV_ILLEGAL_GLOBAL_ID");
        return NULL;
    }
    FPP_RR_NODE* node = get_rr_node_for_gid(gid);
    return node != NULL ? node : create_rr_node(gid);
}

// Shared checks of get_input_re_gids and get_output_re_gids: a valid block and port, and a
// non-null, empty output vector. It returns the block's physical implementation and its place
// block, or null when the ID or vector is unusable.
const DYGR_PHYS_IMPL_INFO* FTK_MODULE_CLOCKS::re_gids_block(DEV_GLOBAL_ID block_gid, bool port_valid,
                                                            const char* port_condition, const FTK_GID_VECTOR* re_gids,
                                                            const DYGR_PLACE_BLOCK** place_block) const {
    FTK_IE_UNLESS_TEXT(block_gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    FTK_IE_UNLESS_TEXT(port_valid, port_condition);
    FTK_IE_UNLESS_TEXT(re_gids != NULL, "re_gids != NULL");
    if (re_gids == NULL || block_gid == DEV_ILLEGAL_GLOBAL_ID) return NULL;
    FTK_IE_UNLESS_TEXT(re_gids->empty(), "re_gids->empty()");
    return get_blk_phys_impl(block_gid, place_block);
}

// Fills re_gids with the global ID of each bit of the block's routed input bus of iport_type, in
// bit order. A second matching bus is an internal error, because the vector must still be empty at
// each match.
void FTK_MODULE_CLOCKS::get_input_re_gids(DEV_GLOBAL_ID block_gid, DB_INPUT_PORT_TYPE iport_type,
                                          FTK_GID_VECTOR* re_gids) const {
    const DYGR_PLACE_BLOCK* place_block = NULL;
    const DYGR_PHYS_IMPL_INFO* phys_impl = re_gids_block(block_gid, iport_type != DB_MAX_INPUT_PORT_TYPE,
                                                         "iport_type != DB_MAX_INPUT_PORT_TYPE", re_gids, &place_block);
    if (phys_impl == NULL) return;
    for (const DYGR_BLK_PORT_INFO& port_info : phys_impl->get_port_list()) {
        if (!is_input_blk_port_info(port_info)) continue;
        const DEV_ELEMENT_ENUM port_dev_enum = port_info.get_element_enum();
        FTK_IE_UNLESS(port_dev_enum != DEV_ELEMENT_INVALID);
        if (port_info.get_port_type_index() != iport_type) continue;
        FTK_IE_UNLESS(re_gids->empty());
        const int port_index = port_info.get_element_base_index();
        // A bus with a negative element base index is skipped with an internal error.
        if (port_index < 0) {
            FTK_IE("port_index >= 0");
            continue;
        }
        for (int bit = 0; bit < port_info.get_bus_width(); ++bit)
            re_gids->push_back(static_cast<unsigned int>(get_blk_port_bit_re_gid(place_block, port_info, bit)));
    }
}

// Output counterpart; buses without an element kind or with a negative base index are skipped
// silently.
void FTK_MODULE_CLOCKS::get_output_re_gids(DEV_GLOBAL_ID block_gid, DB_OUTPUT_PORT_TYPE oport_type,
                                           FTK_GID_VECTOR* re_gids) const {
    const DYGR_PLACE_BLOCK* place_block = NULL;
    const DYGR_PHYS_IMPL_INFO* phys_impl = re_gids_block(block_gid, oport_type != DB_MAX_OUTPUT_PORT_TYPE,
                                                         "oport_type != DB_MAX_OUTPUT_PORT_TYPE", re_gids, &place_block);
    if (phys_impl == NULL) return;
    for (const DYGR_BLK_PORT_INFO& port_info : phys_impl->get_port_list()) {
        if (!is_output_blk_port_info(port_info)) continue;
        if (port_info.get_element_enum() == DEV_ELEMENT_INVALID || port_info.get_element_base_index() < 0) continue;
        if (port_info.get_port_type_index() != oport_type) continue;
        FTK_IE_UNLESS(re_gids->empty());
        for (int bit = 0; bit < port_info.get_bus_width(); ++bit)
            re_gids->push_back(static_cast<unsigned int>(get_blk_port_bit_re_gid(place_block, port_info, bit)));
    }
}

// True only for core horizontal and vertical wires; an ID without a description gives false.
bool FTK_MODULE_CLOCKS::does_re_go_to_core_routing(DEV_GLOBAL_ID gid) const {
    const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(gid);
    if (desc == NULL) return false;
    const DEV_ELEMENT_ENUM element = desc->get_element_enum();
    return element == DEV_ELEMENT_CORE_H_WIRE || element == DEV_ELEMENT_CORE_V_WIRE;
}

// Row-clock elements are the LABC and TBIOC kinds.
bool FTK_MODULE_CLOCKS::is_rowclk_re(DEV_GLOBAL_ID gid) const {
    const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(gid);
    if (desc == NULL) return false;
    const DEV_ELEMENT_ENUM element = desc->get_element_enum();
    return element == DEV_ELEMENT_LABC || element == DEV_ELEMENT_TBIOC;
}

// Interior pruning applies only while m_check_re_pruning is off.
bool FTK_MODULE_CLOCKS::can_feed_periphery(DEV_GLOBAL_ID gid) const { return re_feeds_periphery(gid, !m_check_re_pruning); }

// True unless the element is a core wire, or prune_interior is set and it is a zero-length element
// strictly inside the die that is not a core or periphery clock feed. Example: in a 10-column die,
// x of 1 to 8 is interior, while x of 0 or 9 is an edge.
bool FTK_MODULE_CLOCKS::re_feeds_periphery(DEV_GLOBAL_ID gid, bool prune_interior) const {
    const DYGR_ROUTE_ELEMENT* re = m_die_info->get_route_info()->get_route_element(gid);
    if (re == NULL) {
        FTK_IE("re != NULL");
        return false;
    }
    const DEV_ELEMENT_DESC* re_desc = m_die_info->get_element_desc(gid);
    if (re_desc == NULL) {
        FTK_IE("re_desc != NULL");
        return false;
    }
    const DEV_ELEMENT_ENUM element = re_desc->get_element_enum();
    const bool interior = re->get_y() != 0 && re->get_y() != m_place_info->get_ny() - 1 && re->get_x() != 0 &&
                          re->get_x() != m_place_info->get_nx() - 1;
    if (re->get_length() == 0 && element != DEV_ELEMENT_CORE_CLOCK_FEED &&
        element != DEV_ELEMENT_PERIPHERY_CLOCK_FEED && interior && prune_interior)
        return false;
    return !does_re_go_to_core_routing(gid);
}

// Walks from each RE to elements of type within max_hops. Each node found joins src's fanouts
// once, so two REs reaching one node give one edge.
void FTK_MODULE_CLOCKS::connect_routing_res_to_res_of_type_by_mcf(FPP_RR_NODE* src, const FTK_GID_VECTOR& re_gids,
                                                                  DEV_ELEMENT_ENUM type, int max_hops) {
    for (const unsigned int gid : re_gids) {
        FPP_RR_NODE* rr = connect_re_to_res_of_type_by_mcf(gid, type, max_hops);
        if (rr != NULL && !src->has_fanout(rr)) src->add_fanout(rr);
    }
}

void FTK_MODULE_CLOCKS::get_sclk_sources(std::vector<FTK_SCLK_SOURCE, MEM_STL_ALLOCATOR<FTK_SCLK_SOURCE> >* out) const {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int max_clkena_to_rowclk_region_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_clkena_to_rowclk_region_re_hops", 8, 1);
    // The only source of core-region drivers: CLKENA clock outputs, with the configured hop
    // budget.
    out->push_back(FTK_SCLK_SOURCE{CLKENA, DB_OPORT_CLOCK_OUT, max_clkena_to_rowclk_region_re_hops});
}

bool ftk_clocks_rr_fanout_exists(const FPP_RR_NODE* src_rr, const FPP_RR_NODE* dest_rr) {
    return src_rr->has_fanout(dest_rr);
}

// Gives the node a block output bit drives. The port lives on the ancestor locations of the port's
// location type. With no RE, the port node itself is returned; with an RE, each ancestor's port
// node fans out to the RE node. Only single-type locations are accepted.
FPP_RR_NODE* FTK_MODULE_CLOCKS::create_rr_node_for_output_gid_if_needed(FPP_LOCATION* location,
                                                                        DB_OUTPUT_PORT_TYPE oport_type,
                                                                        unsigned short index, DEV_GLOBAL_ID re_gid) {
    if (location == NULL) {
        FTK_IE("location != NULL");
        return NULL;
    }
    if (location->types().size() != 1) {
        FTK_IE("location->types().size() == 1");
        return NULL;
    }
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> port = oport_enum_to_symbol(location->type(), oport_type, index);
    const std::vector<FPP_LOCATION*> link_src_locations = location->ancestors(port.first);
    if (link_src_locations.empty()) {
        FTK_IE("!link_src_locations.empty()");
        return NULL;
    }
    FPP_RR_NODE* port_rr = link_src_locations.front()->rr_node(port.second);
    if (re_gid == DEV_ILLEGAL_GLOBAL_ID) {
        if (link_src_locations.size() != 1) {
            FTK_IE("link_src_locations.size() == 1");
            return NULL;
        }
        // With no RE, the result is the sole ancestor's existing port node, or a new one.
        return port_rr != NULL ? port_rr : FPP_RR_NODE::create(link_src_locations.front(), port.second);
    }
    // An existing port node means its RE node was made with it, so the RE node is only looked up;
    // otherwise both are created.
    FPP_RR_NODE* re_rr = port_rr != NULL ? get_rr_node_for_gid(re_gid) : create_rr_node_if_needed(re_gid);
    if (re_rr == NULL) {
        FTK_IE("re_rr != NULL");
        return NULL;
    }
    for (FPP_LOCATION* source : link_src_locations) {
        FPP_RR_NODE* source_rr = port_rr != NULL ? source->rr_node(port.second) : FPP_RR_NODE::create(source, port.second);
        if (source_rr != NULL) source_rr->add_fanout(re_rr);
    }
    return re_rr;
}

// Gives the node that feeds a block input bit, once for each location type that maps or summarizes
// the port. Shared inputs (FF-PLL group ports, summarized ports, multi-type locations) get one RE
// node under re_gid, fanning out to the port node on each destination ancestor. A plain input uses
// the destination's port node itself as the RE's node.
FPP_RR_NODE* FTK_MODULE_CLOCKS::create_rr_node_for_input_gid_if_needed(FPP_LOCATION* location,
                                                                       DB_INPUT_PORT_TYPE iport_type,
                                                                       unsigned short index, DEV_GLOBAL_ID re_gid) {
    if (location == NULL) {
        FTK_IE("location != NULL");
        return NULL;
    }
    FPP_RR_NODE* re_rr = NULL;
    for (const FPP_SYMBOL type : location->types()) {
        DB_INPUT_PORT_TYPE port_type = iport_type;
        unsigned short port_index = index;
        const bool summarized = is_summarized_iport(type, iport_type, NULL);
        // Types that neither map nor summarize the port are skipped.
        if (!ftk_clocks_get_mapped_iport(type, &port_type, &port_index) && !summarized) continue;
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> port = iport_enum_to_symbol(type, port_type, port_index);
        const std::vector<FPP_LOCATION*> link_dest_locations = location->ancestors(port.first);
        if (link_dest_locations.empty()) {
            FTK_IE(stl_sprintf("Cannot find ancestor of type %s for locations %s", fpp_symbol_text(port.first).c_str(),
                               location->cname())
                       .c_str());
            return NULL;
        }
        if (port.first == FFPLL_GROUP || summarized || location->types().size() >= 2) {
            if (re_gid == DEV_ILLEGAL_GLOBAL_ID) {
                FTK_IE("port_gid != DEV_ILLEGAL_GLOBAL_ID");
                return NULL;
            }
            // All types of the location must resolve to the same RE node.
            if (re_rr != NULL) {
                FTK_IE_UNLESS_TEXT(get_rr_node_for_gid(re_gid) == re_rr, "this->get_rr_node_for_gid(port_gid) == re_rr");
            } else {
                re_rr = create_rr_node_if_needed(re_gid);
                if (re_rr == NULL) return NULL;
            }
            for (FPP_LOCATION* destination : link_dest_locations) {
                FPP_RR_NODE* port_rr = destination->rr_node(port.second);
                if (port_rr == NULL) {
                    re_rr->add_fanout(FPP_RR_NODE::create(destination, port.second));
                } else if (!ftk_clocks_rr_fanout_exists(re_rr, port_rr)) {
                    // An existing port node gains one unit of capacity for each new RE fanned into
                    // it.
                    port_rr->set_capacity(port_rr->capacity() + 1);
                    re_rr->add_fanout(port_rr);
                }
            }
            // Shared ports are done at this point; the plain-port checks below do not apply to
            // them.
            continue;
        }
        if (link_dest_locations.size() != 1) {
            FTK_IE("link_dest_locations.size() == 1");
            return NULL;
        }
        if (location->types().size() != 1) {
            FTK_IE("location->types().size() == 1");
            return NULL;
        }
        FPP_LOCATION* destination = link_dest_locations.front();
        FPP_RR_NODE* port_rr = destination->rr_node(port.second);
        if (port_rr == NULL) {
            // A new port node takes the RE's ID when there is one; an existing one must not
            // conflict with a node already registered for that ID.
            port_rr = re_gid != DEV_ILLEGAL_GLOBAL_ID ? create_rr_node(re_gid, destination, port.second)
                                                      : FPP_RR_NODE::create(destination, port.second);
        } else if (re_gid != DEV_ILLEGAL_GLOBAL_ID && m_verify_rr_nodes) {
            FPP_RR_NODE* registered = get_rr_node_for_gid(re_gid);
            FTK_IE_UNLESS_TEXT(registered == NULL || registered == port_rr, "port_rr == re_rr");
        }
        re_rr = port_rr;
    }
    return re_rr;
}

// Fans src_rr out to the matching input port on every destination ancestor, for each type of the
// location. Port nodes made here get unlimited capacity, and an existing one must already have it.
// src_rr must be a location-less node; one with a location is an internal error.
void FTK_MODULE_CLOCKS::connect_rr_node_to_iports(FPP_RR_NODE* src_rr, FPP_LOCATION* location,
                                                  DB_INPUT_PORT_TYPE iport_type, unsigned short index) {
    if (src_rr == NULL) {
        FTK_IE("src_rr != NULL");
        return;
    }
    if (location == NULL) {
        FTK_IE("location != NULL");
        return;
    }
    for (const FPP_SYMBOL type : location->types()) {
        DB_INPUT_PORT_TYPE port_type = iport_type;
        unsigned short port_index = index;
        if (!ftk_clocks_get_mapped_iport(type, &port_type, &port_index) && !is_summarized_iport(type, iport_type, NULL))
            continue;
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> port = iport_enum_to_symbol(type, port_type, port_index);
        const std::vector<FPP_LOCATION*> link_dest_locations = location->ancestors(port.first);
        if (link_dest_locations.empty()) {
            FTK_IE(stl_sprintf("Cannot find ancestor of type %s for locations %s", fpp_symbol_text(port.first).c_str(),
                               location->cname())
                       .c_str());
            return;
        }
        for (FPP_LOCATION* destination : link_dest_locations) {
            FPP_RR_NODE* iport_rr = destination->rr_node(port.second);
            if (iport_rr == NULL) {
                iport_rr = FPP_RR_NODE::create(destination, port.second);
                if (iport_rr == NULL) {
                    FTK_IE("iport_rr");
                    return;
                }
                iport_rr->set_capacity(INT_MAX);
            }
            // A port already fed by src_rr, or src_rr itself, is skipped, so repeated calls add no
            // duplicate edges.
            if (iport_rr == src_rr || ftk_clocks_rr_fanout_exists(src_rr, iport_rr)) continue;
            if (src_rr->location() != NULL) {
                FTK_IE(stl_sprintf("CLOCKS: src_rr %d gid %u has fanout!", src_rr->id(),
                                   static_cast<unsigned>(src_rr->payload()))
                           .c_str());
                return;
            }
            FTK_IE_UNLESS(iport_rr->capacity() == INT_MAX);
            src_rr->add_fanout(iport_rr);
        }
    }
}

// Walks from each bit of the source output to inputs of dest_type within max_hops, collecting
// destination locations in the returned vector. Only bits whose walk returned a node are hooked to
// the source location's port.
std::vector<FPP_LOCATION*> FTK_MODULE_CLOCKS::connect_to_locations_by_mcf(FPP_LOCATION* src_location,
                                                                          DB_OUTPUT_PORT_TYPE src_port,
                                                                          FPP_SYMBOL dest_type,
                                                                          DB_INPUT_PORT_TYPE dest_port, int max_hops) {
    std::vector<FPP_LOCATION*> dest_locations;
    const DEV_ELEMENT_ENUM dest_element_enum = symbol_to_dev_element_enum(dest_type);
    if (dest_element_enum == DEV_ELEMENT_INVALID) {
        FTK_IE("dest_element_enum != DEV_ELEMENT_INVALID");
        return dest_locations;
    }
    if (src_location == NULL) {
        FTK_IE("src_location != NULL");
        return dest_locations;
    }
    const DEV_GLOBAL_ID src_gid = get_gid_from_fpp_location(src_location);
    FTK_GID_VECTOR re_gids;
    get_output_re_gids(src_gid, src_port, &re_gids);
    if (re_gids.empty()) {
        FTK_IE(stl_sprintf("Cannot find RE GIDs mapped to block GID %u (%s[%d]) output port %s",
                           static_cast<unsigned>(src_gid), dev_element_debug_name(m_die_info->get_element_enum(src_gid)),
                           m_die_info->get_index(src_gid), DB_OUTPUT_PORT_TYPE_STRING[src_port])
                   .c_str());
        return dest_locations;
    }
    for (size_t i = 0; i < re_gids.size(); ++i) {
        if (connect_re_to_destinations_by_mcf(re_gids[i], dest_element_enum, dest_port, max_hops, &dest_locations) ==
            NULL)
            continue;
        // The bit's position in re_gids is the port index.
        create_rr_node_for_output_gid_if_needed(src_location, src_port, static_cast<unsigned short>(i), re_gids[i]);
    }
    return dest_locations;
}

// Joins source and destination into one cluster when re_gid is among the block's inputs on
// dest_port. If the source is already in a cluster, the destination (or its inner_type ancestor)
// joins it. Otherwise the destination's cluster takes the source, its inner_type ancestor, or its
// only parent location.
void FTK_MODULE_CLOCKS::add_block_to_cluster_by_mcf(FPP_LOCATION* src, FPP_SYMBOL cluster_type, DEV_GLOBAL_ID block,
                                                    DEV_GLOBAL_ID re_gid, DB_INPUT_PORT_TYPE dest_port,
                                                    FPP_SYMBOL inner_type) {
    FTK_GID_VECTOR port_gids;
    get_input_re_gids(block, dest_port, &port_gids);
    if (std::find(port_gids.begin(), port_gids.end(), static_cast<unsigned int>(re_gid)) == port_gids.end()) return;
    FPP_LOCATION* dest_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(block));
    if (dest_loc == NULL) {
        FTK_IE("dest_loc != NULL");
        return;
    }
    const std::vector<FPP_LOCATION*> src_clusters = src->ancestors(cluster_type);
    FPP_LOCATION* cluster = NULL;
    FPP_LOCATION* sub_cluster = NULL;
    if (!src_clusters.empty()) {
        cluster = src_clusters.front();
        // The destination may not already be in a cluster of this type.
        if (!dest_loc->ancestors(cluster_type).empty()) {
            FTK_IE("!dest_loc->has_ancestor(cluster_type)");
            return;
        }
        sub_cluster = dest_loc;
        if (inner_type != FPP_NULL) {
            const std::vector<FPP_LOCATION*> inner = dest_loc->ancestors(inner_type);
            sub_cluster = inner.empty() ? NULL : inner.front();
        }
    } else {
        const std::vector<FPP_LOCATION*> dest_clusters = dest_loc->ancestors(cluster_type);
        if (dest_clusters.empty()) {
            FTK_IE("cluster != NULL");
            return;
        }
        cluster = dest_clusters.front();
        sub_cluster = src;
        if (inner_type != FPP_NULL) {
            const std::vector<FPP_LOCATION*> inner = src->ancestors(inner_type);
            sub_cluster = inner.empty() ? NULL : inner.front();
        }
        if (sub_cluster == NULL) {
            const std::vector<FPP_LOCATION*> parent_locs = src->parent_locations(inner_type, FPP_NULL);
            // More than one candidate parent is ambiguous and is an internal error.
            if (parent_locs.size() > 1) {
                FTK_IE("parent_locs.size() == 1");
                return;
            }
            if (!parent_locs.empty()) sub_cluster = parent_locs.front();
        }
    }
    if (sub_cluster == NULL) {
        FTK_IE("sub_cluster != NULL");
        return;
    }
    cluster->add_child(sub_cluster);
}

// Fills reaching with every RE from which a dest_type input on dest_port can be reached. It starts
// from the input bits themselves and walks fan-ins.
void FTK_MODULE_CLOCKS::collect_res_reaching_inputs(DEV_ELEMENT_ENUM dest_type, DB_INPUT_PORT_TYPE dest_port,
                                                    FTK_GID_HASH_SET* reaching) const {
    const DYGR_ROUTE_INFO* route_info = m_die_info->get_route_info();
    FTK_GID_VECTOR work;
    const int num_blocks = m_place_info->get_num_element(dest_type);
    for (int i = 0; i < num_blocks; ++i) {
        FTK_GID_VECTOR port_gids;
        get_input_re_gids(m_place_info->get_global_id(dest_type, i), dest_port, &port_gids);
        for (const unsigned int gid : port_gids)
            if (reaching->insert(gid).second) work.push_back(gid);
    }
    // Backwards from the inputs; an RE where a block of the type stands ends every walk.
    while (!work.empty()) {
        const DYGR_ROUTE_ELEMENT* re = route_info->get_route_element(static_cast<DEV_GLOBAL_ID>(work.back()));
        work.pop_back();
        if (re == NULL) continue;
        for (const DEV_GLOBAL_ID fanin : re->get_fanins()) {
            const DYGR_ROUTE_ELEMENT* fanin_re = route_info->get_route_element(fanin);
            // Each RE enters the set once, so the walk ends even on cyclic routing.
            if (fanin_re == NULL || reaching->count(static_cast<unsigned int>(fanin)) != 0) continue;
            if (m_place_info->get_global_id(dest_type, fanin_re->get_x(), fanin_re->get_y(), fanin_re->get_z()) !=
                DEV_ILLEGAL_GLOBAL_ID)
                continue;
            reaching->insert(static_cast<unsigned int>(fanin));
            work.push_back(static_cast<unsigned int>(fanin));
        }
    }
}

// Clusters one source location with the destinations each of its output bits reaches, passing the
// reaching set through to each bit's walk.
void FTK_MODULE_CLOCKS::cluster_to_locations_by_mcf(FPP_SYMBOL cluster_type, FPP_LOCATION* src,
                                                    DB_OUTPUT_PORT_TYPE src_port, FPP_SYMBOL dest_type,
                                                    DB_INPUT_PORT_TYPE dest_port, FPP_SYMBOL inner_type, int max_hops,
                                                    const FTK_GID_HASH_SET* reaching) {
    const DEV_ELEMENT_ENUM dest_element_enum = symbol_to_dev_element_enum(dest_type);
    if (dest_element_enum == DEV_ELEMENT_INVALID) {
        FTK_IE("dest_element_enum != DEV_ELEMENT_INVALID");
        return;
    }
    FTK_GID_VECTOR re_gids;
    get_output_re_gids(get_gid_from_fpp_location(src), src_port, &re_gids);
    if (re_gids.empty()) {
        FTK_IE("!re_gids.empty()");
        return;
    }
    for (const unsigned int re_gid : re_gids) {
        add_destinations_to_cluster_by_mcf(src, cluster_type, re_gid, dest_element_enum, dest_port, inner_type,
                                           max_hops, reaching);
    }
}

// Runs cluster_to_locations_by_mcf for every source location of src_type. The reaching set is
// built once and shared; if dest_type has no element kind, it stays empty.
void FTK_MODULE_CLOCKS::cluster_locations_by_mcf(FPP_SYMBOL cluster_type, FPP_SYMBOL src_type,
                                                 DB_OUTPUT_PORT_TYPE src_port, FPP_SYMBOL dest_type,
                                                 DB_INPUT_PORT_TYPE dest_port, FPP_SYMBOL inner_type, int max_hops) {
    if (symbol_to_dev_element_enum(src_type) == DEV_ELEMENT_INVALID) {
        FTK_IE("src_element_enum != DEV_ELEMENT_INVALID");
        return;
    }
    FTK_GID_HASH_SET reaching;
    const DEV_ELEMENT_ENUM dest_element_enum = symbol_to_dev_element_enum(dest_type);
    if (dest_element_enum != DEV_ELEMENT_INVALID) collect_res_reaching_inputs(dest_element_enum, dest_port, &reaching);
    for (FPP_LOCATION* src_location : m_fpp_device->locations(src_type)) {
        if (src_location == NULL) {
            FTK_IE("src_location != NULL");
            return;
        }
        cluster_to_locations_by_mcf(cluster_type, src_location, src_port, dest_type, dest_port, inner_type, max_hops,
                                    &reaching);
    }
}

// Links a row-clock RE to the IPORT_ROWCLK node of the row-clock region at the RE's x and y. The
// region's port node must already exist; the RE node is made if needed and returned.
FPP_RR_NODE* FTK_MODULE_CLOCKS::connect_rowclk_re_to_destinations_by_mcf(DEV_GLOBAL_ID re_gid) {
    FTK_IE_UNLESS_TEXT(is_rowclk_re(re_gid), "this->is_rowclk_re(re_gid)");
    FPP_RR_NODE* re_gid_rr = create_rr_node_if_needed(re_gid);
    if (re_gid_rr == NULL) {
        FTK_IE("re_gid_rr != NULL");
        return NULL;
    }
    const DYGR_ROUTE_ELEMENT* re = m_die_info->get_route_info()->get_route_element(re_gid);
    FTK_CLOCKS_CLK_REGION_WRAPPER* rowclk_region_wrapper =
        re != NULL && m_core_locations != NULL ? m_core_locations->rowclk_region_for_xy(re->get_x(), re->get_y())
                                               : NULL;
    if (rowclk_region_wrapper == NULL) {
        FTK_IE("rowclk_region_wrapper != NULL");
        return NULL;
    }
    FTK_IE_UNLESS(rowclk_region_wrapper->clk_region_type() == ROWCLK_REGION);
    FPP_LOCATION* location = rowclk_region_wrapper->m_location;
    if (location == NULL) {
        FTK_IE("location != NULL");
        return NULL;
    }
    FPP_RR_NODE* region_iport_rr = location->rr_node(IPORT_ROWCLK);
    if (region_iport_rr == NULL) {
        FTK_IE("region_iport_rr != NULL");
        return NULL;
    }
    re_gid_rr->add_fanout(region_iport_rr);
    return re_gid_rr;
}

// Fills an empty cache with every block of each type, then sorts all IDs in ascending order.
void FTK_CLOCKS_GID_CACHE::set_block_gids(const FTK_MODULE_CLOCKS* module,
                                          const FTK_MODULE_CLOCKS::FTK_SYMBOL_SET& types) {
    if (module == NULL) {
        FTK_IE("module != NULL");
        return;
    }
    FTK_IE_UNLESS_TEXT(num_gids() == 0, "this->num_gids() == 0");
    for (const FPP_SYMBOL type : types) {
        insert_dest_gids(module->m_place_info, module->symbol_to_dev_element_enum(type));
    }
    std::stable_sort(m_gids.begin(), m_gids.end());
}

// Appends every block ID of the element, without sorting or removing duplicates.
void FTK_CLOCKS_GID_CACHE::insert_dest_gids(const DYGR_PLACE_INFO* place_info, DEV_ELEMENT_ENUM block_enum) {
    if (block_enum == DEV_ELEMENT_INVALID) {
        FTK_IE("block_enum != DEV_ELEMENT_INVALID");
        return;
    }
    const int num_blocks = place_info->get_num_element(block_enum);
    if (num_blocks < 0) {
        FTK_IE("num_blocks >= 0");
        return;
    }
    m_gids.reserve(m_gids.size() + static_cast<size_t>(num_blocks));
    for (int i = 0; i < num_blocks; ++i) {
        m_gids.push_back(static_cast<unsigned int>(place_info->get_global_id(block_enum, i)));
    }
}

// Appends the leaf blocks under every block of the element, then sorts the whole cache; duplicates
// are kept.
void FTK_CLOCKS_GID_CACHE::insert_dest_gids_recursively(const DYGR_PLACE_INFO* place_info,
                                                        DEV_ELEMENT_ENUM block_enum) {
    if (block_enum == DEV_ELEMENT_INVALID) {
        FTK_IE("block_enum != DEV_ELEMENT_INVALID");
        return;
    }
    const int num_blocks = place_info->get_num_element(block_enum);
    if (num_blocks < 0) {
        FTK_IE("num_blocks >= 0");
        return;
    }
    for (int i = 0; i < num_blocks; ++i) insert_leaf_gids(place_info, place_info->get_global_id(block_enum, i));
    std::stable_sort(m_gids.begin(), m_gids.end());
    ftk_msg_debug("CLOCKS: %u dest GIDs for block type %s", num_gids(), dev_element_debug_name(block_enum));
}

// A block whose type has a hierarchy level other than 0 is replaced by its children, recursively.
// A level-0 block, or one without type data, is kept.
void FTK_CLOCKS_GID_CACHE::insert_leaf_gids(const DYGR_PLACE_INFO* place_info, DEV_GLOBAL_ID gid) {
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        FTK_IE("gid != DEV_ILLEGAL_GLOBAL_ID");
        return;
    }
    const DYGR_PLACE_BLOCK* block = place_info->get_place_block(gid);
    const DYGR_BLK_TYPE_INFO* block_type = block != NULL ? place_info->get_block_type(block->get_element_enum()) : NULL;
    if (block_type != NULL && block_type->get_hierarchy_level() != 0) {
        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place_info->get_hierarchy_info();
        for (DEV_GLOBAL_ID child = hierarchy->get_first_child(gid); child != DEV_ILLEGAL_GLOBAL_ID;
             child = hierarchy->get_next_sibling(child))
            insert_leaf_gids(place_info, child);
        return;
    }
    m_gids.push_back(static_cast<unsigned int>(gid));
}

namespace {

const char* const s_connect_res_directly_title = "FTK_MODULE_CLOCKS::connect_res_directly_to_dests";
const char* const s_connect_core_region_drivers_title = "FTK_MODULE_CLOCKS::connect_core_region_drivers";
const char* const s_connect_counters_title = "FTK_MODULE_CLOCKS::connect_pll_output_counter_locations_fanouts";
const char* const s_connect_dividers_title = "FTK_MODULE_CLOCKS::connect_hssi_refclk_divider_locations_fanouts";
// Profiling bin level shared by the connect routines below.
constexpr int FTK_CLOCKS_CALLED_BIN_LEVEL = 0x7ffffeff;

}  // namespace

// Finds which block input a zero-length RE is. It returns the block's ID and sets the port and
// bit, or returns an illegal ID with the port at DB_MAX_INPUT_PORT_TYPE. Each block's bit map is
// built once into input_cache, and the last block's map is kept aside for repeated queries.
DEV_GLOBAL_ID FTK_MODULE_CLOCKS::get_re_input_block(FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache, DEV_GLOBAL_ID re_gid,
                                                    DB_INPUT_PORT_TYPE* iport_type,
                                                    unsigned short* iport_index) const {
    if (iport_type == NULL) {
        FTK_IE("iport_type != NULL");
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    if (iport_index == NULL) {
        FTK_IE("iport_index != NULL");
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    *iport_type = DB_MAX_INPUT_PORT_TYPE;
    const DYGR_ROUTE_ELEMENT* re = m_die_info->get_route_info()->get_route_element(re_gid);
    if (re == NULL) {
        FTK_IE("re != NULL");
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    // REs with length, or with a purely redundant edge, are never treated as block inputs.
    if (re->get_length() != 0 || re->get_first_purely_redundant_edge() != DEV_ILLEGAL_GLOBAL_ID)
        return DEV_ILLEGAL_GLOBAL_ID;
    // DEV_ELEMENT_INVALID asks for whatever block stands at the RE's x, y and z.
    const DEV_GLOBAL_ID block_gid = m_place_info->get_global_id(DEV_ELEMENT_INVALID, re->get_x(), re->get_y(), re->get_z());
    if (block_gid == DEV_ILLEGAL_GLOBAL_ID) return DEV_ILLEGAL_GLOBAL_ID;
    FTK_CLOCKS_RE_INPUT_BLOCK_CACHE::FTK_RE_PORT_MAP* block_iports = NULL;
    if (static_cast<unsigned int>(block_gid) == input_cache.m_last_block_gid && input_cache.m_last_block_iports != NULL) {
        block_iports = input_cache.m_last_block_iports;
    } else {
        const auto it = input_cache.m_block_iports.find(static_cast<unsigned int>(block_gid));
        if (it != input_cache.m_block_iports.end()) block_iports = &it->second;
    }
    if (block_iports == NULL) {
        const DYGR_PLACE_BLOCK* place_block = NULL;
        const DYGR_PHYS_IMPL_INFO* phys_impl = get_blk_phys_impl(block_gid, &place_block);
        // A block without a physical implementation has no inputs.
        if (phys_impl == NULL) return DEV_ILLEGAL_GLOBAL_ID;
        // Every routed input of the block, of whatever element: an entry built for the
        // first element looked up must still answer for the block's other inputs.
        for (const DYGR_BLK_PORT_INFO& port_info : phys_impl->get_port_list()) {
            if (port_info.get_type() != DYGR_BLK_PORT_INFO::TYPE_INPUT || !port_info.matches_wysiwyg_port() ||
                port_info.get_element_enum() == DEV_ELEMENT_INVALID)
                continue;
            const int base = port_info.get_element_base_index();
            for (int blk_port_i = base; blk_port_i < base + port_info.get_bus_width(); ++blk_port_i) {
                // Bit indexes are stored as unsigned short, so positions from USHRT_MAX up are
                // refused.
                if (blk_port_i >= static_cast<int>(USHRT_MAX)) {
                    FTK_IE("blk_port_i < static_cast<int>(USHRT_MAX)");
                    return DEV_ILLEGAL_GLOBAL_ID;
                }
                // The map entry is made only when the block has a routed input bit, so a block
                // with none leaves no entry.
                if (block_iports == NULL) block_iports = &input_cache.m_block_iports[static_cast<unsigned int>(block_gid)];
                const DEV_GLOBAL_ID bit_gid = m_die_info->get_route_info()->get_global_id(
                    port_info.get_element_enum(), place_block->get_x(), place_block->get_y(), place_block->get_z(),
                    blk_port_i);
                (*block_iports)[static_cast<unsigned int>(bit_gid)] = FTK_CLOCKS_RE_INPUT_BLOCK_CACHE::FTK_PORT_BIT(
                    static_cast<DB_INPUT_PORT_TYPE>(port_info.get_port_type_index()),
                    static_cast<unsigned short>(blk_port_i - base));
            }
        }
    }
    input_cache.m_last_block_gid = static_cast<unsigned int>(block_gid);
    input_cache.m_last_block_iports = block_iports;
    if (block_iports != NULL) {
        const auto bit = block_iports->find(static_cast<unsigned int>(re_gid));
        if (bit != block_iports->end()) {
            *iport_type = bit->second.first;
            *iport_index = bit->second.second;
        }
    }
    return *iport_type != DB_MAX_INPUT_PORT_TYPE ? block_gid : DEV_ILLEGAL_GLOBAL_ID;
}

// For every RE of re_type, walks directly to destination blocks from the RE's existing node. An RE
// with no node gets a critical warning and is skipped.
void FTK_MODULE_CLOCKS::connect_res_directly_to_dests(DEV_ELEMENT_ENUM re_type, FTK_CLOCKS_GID_CACHE* gid_cache,
                                                      FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache, int max_hops) {
    GEN_PROFILE_BINS::open("FTK", s_connect_res_directly_title, FTK_CLOCKS_CALLED_BIN_LEVEL);
    const DYGR_ROUTE_INFO* route_info = m_die_info->get_route_info();
    const int num_res = route_info->get_num_element(re_type);
    for (int i = 0; i < num_res; ++i) {
        const DEV_GLOBAL_ID re_gid = route_info->get_global_id(re_type, i);
        FPP_RR_NODE* re_rr = get_rr_node_for_gid(re_gid);
        if (re_rr == NULL) {
            l_ftk_module_clocks_critical_warning("missing FPP RR node for GID %u", static_cast<unsigned>(re_gid));
            continue;
        }
        connect_re_directly_to_dests_by_mcf(re_rr, gid_cache, input_cache, re_gid, max_hops);
    }
    GEN_PROFILE_BINS::close(s_connect_res_directly_title);
}

// Walks from every output bit of every block of block_type with walk, hooking the block's port to
// the RE of each bit whose walk returned a node. Returns the number of blocks, skipped ones
// included.
template <class WALK>
int FTK_MODULE_CLOCKS::connect_oports_by_mcf(FPP_SYMBOL block_type, DB_OUTPUT_PORT_TYPE oport_type, WALK walk) {
    const DEV_ELEMENT_ENUM block_enum = symbol_to_dev_element_enum(block_type);
    const int num_blocks = m_place_info->get_num_element(block_enum);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID block_gid = m_place_info->get_global_id(block_enum, i);
        FPP_LOCATION* block_location = m_fpp_device->location_by_payload(static_cast<int64_t>(block_gid));
        if (block_location == NULL) {
            FTK_IE("block_location != NULL");
            continue;
        }
        FTK_GID_VECTOR re_gids;
        get_output_re_gids(block_gid, oport_type, &re_gids);
        if (re_gids.empty()) {
            FTK_IE("!re_gids.empty()");
            continue;
        }
        for (size_t bit = 0; bit < re_gids.size(); ++bit) {
            if (walk(re_gids[bit]) == NULL) continue;
            create_rr_node_for_output_gid_if_needed(block_location, oport_type, static_cast<unsigned short>(bit),
                                                    re_gids[bit]);
        }
    }
    return num_blocks;
}

// Each bit walks to destinations found through xy and gid_cache.
int FTK_MODULE_CLOCKS::connect_oports_to_destinations_by_mcf(const FTK_CLOCKS_XY_TO_LOCATIONS* xy,
                                                             FTK_CLOCKS_GID_CACHE* gid_cache,
                                                             FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache,
                                                             FPP_SYMBOL block_type, DB_OUTPUT_PORT_TYPE oport_type,
                                                             int max_hops) {
    return connect_oports_by_mcf(block_type, oport_type, [&](DEV_GLOBAL_ID re_gid) {
        return connect_re_to_xy_destinations_by_mcf(xy, re_gid, gid_cache, input_cache, max_hops);
    });
}

// Same loop, but each bit walks to core regions.
int FTK_MODULE_CLOCKS::connect_oports_to_core_regions_by_mcf(const FTK_CLOCKS_XY_TO_LOCATIONS& xy,
                                                             FTK_CLOCKS_GID_CACHE* gid_cache,
                                                             FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache,
                                                             FPP_SYMBOL block_type, DB_OUTPUT_PORT_TYPE oport_type,
                                                             int max_hops) {
    return connect_oports_by_mcf(block_type, oport_type, [&](DEV_GLOBAL_ID re_gid) {
        return connect_re_to_core_regions_by_mcf(xy, gid_cache, input_cache, re_gid, max_hops);
    });
}

// Connects each clock source that drives core regions, using that source's hop budget.
void FTK_MODULE_CLOCKS::connect_core_region_drivers(const FTK_CLOCKS_XY_TO_LOCATIONS& xy,
                                                    FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache,
                                                    FTK_CLOCKS_GID_CACHE* gid_cache) {
    GEN_PROFILE_BINS::open("FTK", s_connect_core_region_drivers_title, FTK_CLOCKS_CALLED_BIN_LEVEL);
    std::vector<FTK_SCLK_SOURCE, MEM_STL_ALLOCATOR<FTK_SCLK_SOURCE> > sources;
    get_sclk_sources(&sources);
    for (const FTK_SCLK_SOURCE& source : sources) {
        connect_oports_to_core_regions_by_mcf(xy, gid_cache, input_cache, source.source_type, source.output_port,
                                              source.max_hops);
    }
    GEN_PROFILE_BINS::close(s_connect_core_region_drivers_title);
}

// PLL external clock outputs reach the leaf blocks of I/O elements.
void FTK_MODULE_CLOCKS::connect_pll_extclk_output_locations_fanouts(const FTK_CLOCKS_XY_TO_LOCATIONS& xy,
                                                                    FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int max_pll_extclk_output_to_io_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_pll_extclk_output_to_io_re_hops", 6, 1);
    FTK_CLOCKS_GID_CACHE io_gids;
    io_gids.insert_dest_gids_recursively(m_place_info, DEV_ELEMENT_IO);
    connect_oports_to_destinations_by_mcf(&xy, &io_gids, input_cache, PLL_EXTCLK_OUTPUT, DB_OPORT_EXTCLK,
                                          max_pll_extclk_output_to_io_re_hops);
}

// PLL output counters reach PLL reference selects, LVDS outputs and the leaves of counter
// destination blocks. set_block_gids needs an empty cache, so it runs before the recursive insert,
// whose sort also orders the earlier IDs.
void FTK_MODULE_CLOCKS::connect_pll_output_counter_locations_fanouts(const FTK_CLOCKS_XY_TO_LOCATIONS& xy,
                                                                     FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int max_pll_output_counter_to_clkbuf_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_pll_output_counter_to_clkbuf_re_hops", 19, 1);
    GEN_PROFILE_BINS::open("FTK", s_connect_counters_title, FTK_CLOCKS_CALLED_BIN_LEVEL);
    FTK_CLOCKS_GID_CACHE dest_gids;
    dest_gids.set_block_gids(this, FTK_SYMBOL_SET{PLL_REFCLK_SELECT, PLL_LVDS_OUTPUT});
    dest_gids.insert_dest_gids_recursively(m_place_info, DEV_ELEMENT_PLL_COUNTER_DEST);
    connect_oports_to_destinations_by_mcf(&xy, &dest_gids, input_cache, PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK,
                                          max_pll_output_counter_to_clkbuf_re_hops);
    // Runs after the counter fanouts exist, since it reads them.
    if (m_disable_gclk_lvds_output_sharing) mark_lvds_outputs_with_shared_gclk_counters();
    GEN_PROFILE_BINS::close(s_connect_counters_title);
}

// Marks each PLL LVDS output fed by exactly two output counters with a HAS_SHARED_GCLK_COUNTER
// constant when either counter reaches a global clock-driver group. Outputs with a source that is
// not a counter, or sources using differing ports, are skipped with an internal error.
void FTK_MODULE_CLOCKS::mark_lvds_outputs_with_shared_gclk_counters() {
    std::map<int, bool, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, bool> > > drives_gclk_by_counter_id;
    // Memoized per counter id, since one counter can feed several LVDS outputs.
    auto drives_gclk = [&](FPP_LOCATION* counter, FPP_SYMBOL counter_oport_type) {
        auto found = drives_gclk_by_counter_id.find(counter->id());
        if (found != drives_gclk_by_counter_id.end()) return found->second;
        bool result = false;
        FPP_RR_NODE* oport = counter->rr_node(counter_oport_type);
        if (oport == NULL) {
            FTK_IE("oport");
        } else {
            std::vector<FPP_RR_NODE*> dsts;
            // Collects every destination node of the counter's output, with both limits at
            // INT_MAX.
            fpp_get_destinations(oport, &dsts, INT_MAX, INT_MAX);
            for (const FPP_RR_NODE* dst_node : dsts) {
                const FPP_LOCATION* dst = dst_node->location();
                if (dst == NULL) {
                    FTK_IE("dst");
                    continue;
                }
                if (dst->has_type(CLKMUX_GROUP) && get_clock_type_of_location(dst) == GCLK) {
                    result = true;
                    break;
                }
            }
        }
        drives_gclk_by_counter_id[counter->id()] = result;
        return result;
    };
    for (FPP_LOCATION* lvds_output : m_fpp_device->locations(PLL_LVDS_OUTPUT)) {
        std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> > counters;
        FPP_SYMBOL counter_oport_type = FPP_NULL;
        bool broken = false;
        for (const FPP_RR_NODE* rr_node : lvds_output->rr_nodes()) {
            std::vector<FPP_RR_NODE*> sources;
            fpp_get_sources(rr_node, &sources, INT_MAX, INT_MAX, false);
            for (FPP_RR_NODE* source : sources) {
                // The first source's port becomes the one every later source must use.
                if (counter_oport_type == FPP_NULL) counter_oport_type = source->port();
                FPP_LOCATION* driver = source->location();
                if (counter_oport_type != source->port()) {
                    FTK_IE("counter_oport_type == source->port()");
                    broken = true;
                } else if (driver == NULL || !driver->has_type(PLL_OUTPUT_COUNTER)) {
                    FTK_IE("driver && driver->has_type(PLL_OUTPUT_COUNTER)");
                    broken = true;
                } else {
                    counters.push_back(driver);
                }
            }
        }
        if (broken) continue;
        // An LVDS output is considered only with exactly two counters.
        if (counters.size() != 2) {
            FTK_IE("counters.size() == 2");
            continue;
        }
        for (FPP_LOCATION* counter : counters) {
            if (!drives_gclk(counter, counter_oport_type)) continue;
            lvds_output->add_resource(FPP_RESOURCE::create_constant(HAS_SHARED_GCLK_COUNTER, FPP_NULL, 100), true);
            break;
        }
    }
}

// HSSI reference clock dividers reach PLL reference selects, clock buffers and clock selects; no
// xy table is passed.
void FTK_MODULE_CLOCKS::connect_hssi_refclk_divider_locations_fanouts(FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int max_hssi_refclk_divider_to_clkbuf_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_hssi_refclk_divider_to_clkbuf_re_hops", 50, 1);
    GEN_PROFILE_BINS::open("FTK", s_connect_dividers_title, FTK_CLOCKS_CALLED_BIN_LEVEL);
    FTK_CLOCKS_GID_CACHE dest_gids;
    dest_gids.set_block_gids(this, FTK_SYMBOL_SET{PLL_REFCLK_SELECT, CLKENA, CLKSELECT});
    connect_oports_to_destinations_by_mcf(NULL, &dest_gids, input_cache, HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT,
                                          max_hssi_refclk_divider_to_clkbuf_re_hops);
    GEN_PROFILE_BINS::close(s_connect_dividers_title);
}

namespace {

// Every destination port (a location's node without fan-outs) reachable from `rr_nodes`
// becomes a fan-out of `rr_node`. A node's bit is set before its fan-outs are walked, so
// a cycle ends the walk and each node is handled once per bit vector.
void l_ftk_module_clocks_add_dst_ports_as_fanouts(FPP_RR_NODE* rr_node, const std::vector<FPP_RR_NODE*>& rr_nodes,
                                                  YTL_BOOL_VECTOR* visited) {
    for (FPP_RR_NODE* dst : rr_nodes) {
        // Skipping visited nodes also keeps a port reached along two paths from being added twice.
        if (visited->test(dst->id())) continue;
        (*visited)[dst->id()] = true;
        if (dst->location() != NULL && dst->fanout().empty()) rr_node->add_fanout(dst);
        l_ftk_module_clocks_add_dst_ports_as_fanouts(rr_node, dst->fanout(), visited);
    }
}

// True only when the pad's GPIO and bonded flags are both defined and set.
bool l_ftk_clocks_pad_reaches_core(const DEV_PAD* pad) {
    for (const DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_GPIO, DEV_PAD_BOOL_IS_BONDED}) {
        if (!pad->is_valid_bool_enum(key) || !pad->get_bool_data(key)) return false;
    }
    return true;
}

}  // namespace

// Links each fractional PLL's feedback output to spine clocks in two steps. First it finds global
// and regional feedback REs from the output, then SCLK elements from those. A first budget of 0
// turns the feature off.
void FTK_MODULE_CLOCKS::connect_pll_mcntout_to_sclks() {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const int max_pll_mcntout_to_global_feedback_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_pll_mcntout_to_global_feedback_re_hops", 7, 0);
    static const int max_pll_global_feedback_to_sclk_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_pll_global_feedback_to_sclk_re_hops", 2, 1);
    if (max_pll_mcntout_to_global_feedback_re_hops == 0) {
        ftk_msg_debug("CLOCKS: PLL feedback support disabled!");
        return;
    }
    const FPP_SYMBOL pll_type = FRACTIONAL_PLL;
    const DEV_ELEMENT_ENUM pll_element_enum = symbol_to_dev_element_enum(pll_type);
    if (pll_element_enum == DEV_ELEMENT_INVALID) {
        FTK_IE("pll_element_enum != DEV_ELEMENT_INVALID");
        return;
    }
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_type_symbol_pair = oport_enum_to_symbol(pll_type, DB_OPORT_FBCLK, 0);
    FTK_IE_UNLESS(oport_type_symbol_pair.first == pll_type);
    struct FEEDBACK {
        DEV_ELEMENT_ENUM element;
        FPP_SYMBOL port;
    };
    const FEEDBACK feedbacks[] = {{DEV_ELEMENT_GCLK_FEEDBACK, OPORT_GCLK_MCNTOUT},
                                  {DEV_ELEMENT_QCLK_FEEDBACK, OPORT_QCLK_MCNTOUT}};
    // One barren-walk record per feedback kind, kept across all PLLs.
    FTK_CLOCKS_BARREN_WALKS barren[2];
    // The loop below runs over exactly two kinds.
    static_assert(sizeof(feedbacks) / sizeof(feedbacks[0]) == 2);
    const DYGR_ROUTE_INFO* route_info = m_die_info->get_route_info();
    for (FPP_LOCATION* src_location : m_fpp_device->locations(pll_type)) {
        if (src_location == NULL) {
            FTK_IE("src_location != NULL");
            return;
        }
        const DEV_GLOBAL_ID pll_gid = get_gid_from_fpp_location(src_location);
        FTK_GID_VECTOR re_gids;
        get_output_re_gids(pll_gid, DB_OPORT_FBCLK, &re_gids);
        if (re_gids.empty()) {
            FTK_IE(stl_sprintf("Cannot find RE GIDs mapped to block GID %u (%s[%d]) output port %s",
                               static_cast<unsigned>(pll_gid), dev_element_debug_name(pll_element_enum),
                               m_die_info->get_index(pll_gid), DB_OUTPUT_PORT_TYPE_STRING[DB_OPORT_FBCLK])
                       .c_str());
            continue;
        }
        for (const unsigned int re_gid : re_gids) {
            for (int f = 0; f < 2; ++f) {
                const FEEDBACK& feedback = feedbacks[f];
                FTK_GID_VECTOR feedback_gids;
                ftk_clocks_collect_re_destinations(route_info, &feedback_gids, re_gid, feedback.element,
                                                   max_pll_mcntout_to_global_feedback_re_hops, &barren[f]);
                // A kind that finds no feedback RE makes no port node.
                if (feedback_gids.empty()) continue;
                // The host keeps one node per port of a location: an earlier output's
                // node serves the later ones.
                FPP_RR_NODE* port_rr = src_location->rr_node(feedback.port);
                if (port_rr == NULL) port_rr = FPP_RR_NODE::create(src_location, feedback.port);
                connect_routing_res_to_res_of_type_by_mcf(port_rr, feedback_gids, DEV_ELEMENT_SCLK,
                                                          max_pll_global_feedback_to_sclk_re_hops);
            }
        }
    }
}

// Walks from every LEIM RE to CLKENA clock inputs; each LEIM whose walk returned a node is added
// to clkmux_inputs.
void FTK_MODULE_CLOCKS::connect_leims_to_clkmux_inclks(FTK_RR_NODE_VECTOR* clkmux_inputs) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const int max_leim_to_clkena_re_hops =
        ftk_cfg_get_walk_budget("ftk_module_clocks_max_leim_to_clkena_re_hops", 6, 1);
    const DEV_ELEMENT_ENUM clkena_enum = symbol_to_dev_element_enum(CLKENA);
    const DYGR_ROUTE_INFO* route_info = m_die_info->get_route_info();
    const int num_leims = route_info->get_num_element(DEV_ELEMENT_LEIM);
    for (int i = 0; i < num_leims; ++i) {
        std::vector<FPP_LOCATION*> dest_locations;
        FPP_RR_NODE* leim_rr = connect_re_to_destinations_by_mcf(route_info->get_global_id(DEV_ELEMENT_LEIM, i),
                                                                 clkena_enum, DB_IPORT_IN_CLK,
                                                                 max_leim_to_clkena_re_hops, &dest_locations);
        if (leim_rr != NULL) clkmux_inputs->push_back(leim_rr);
    }
}

// Walks each IQTXRXCLK RE to PLL reference selects and to F_PLL groups, with a fixed budget of 8
// hops rather than a configured one. Each node returned joins the set of nodes allowed to have no
// fanin.
void FTK_MODULE_CLOCKS::connect_iqtxrxclk_fanouts_to_ffpll(FTK_RR_NODE_SET* allowed_rr_nodes_with_no_fanin_set) {
    if (allowed_rr_nodes_with_no_fanin_set == NULL) {
        FTK_IE("allowed_rr_nodes_with_no_fanin_set != NULL");
        return;
    }
    static const int max_iqtxrxclk_to_pll_re_hops = 8;
    const DEV_ELEMENT_ENUM refclk_select_enum = symbol_to_dev_element_enum(PLL_REFCLK_SELECT);
    const DEV_ELEMENT_ENUM f_pll_group_enum = symbol_to_dev_element_enum(F_PLL_GROUP);
    const DYGR_ROUTE_INFO* route_info = m_die_info->get_route_info();
    const int num_res = route_info->get_num_element(DEV_ELEMENT_IQTXRXCLK);
    for (int i = 0; i < num_res; ++i) {
        const DEV_GLOBAL_ID re_gid = route_info->get_global_id(DEV_ELEMENT_IQTXRXCLK, i);
        std::vector<FPP_LOCATION*> refclk_select_locations;
        FPP_RR_NODE* rr = connect_re_to_destinations_by_mcf(re_gid, refclk_select_enum, DB_IPORT_IQTXRXCLK,
                                                            max_iqtxrxclk_to_pll_re_hops, &refclk_select_locations);
        if (rr != NULL) allowed_rr_nodes_with_no_fanin_set->insert(rr);
        std::vector<FPP_LOCATION*> f_pll_group_locations;
        rr = connect_re_to_destinations_by_mcf(re_gid, f_pll_group_enum, DB_IPORT_IQTXRXCLK_FPLL,
                                               max_iqtxrxclk_to_pll_re_hops, &f_pll_group_locations);
        if (rr != NULL) allowed_rr_nodes_with_no_fanin_set->insert(rr);
    }
}

// Creates the single node that stands for all core routing, with unlimited capacity and the
// configured base cost. A second call is an internal error.
void FTK_MODULE_CLOCKS::create_core_routing_supernode() {
    if (m_core_routing_supernode != NULL) {
        FTK_IE("this->m_core_routing_supernode == NULL");
        return;
    }
    FPP_RR_NODE* supernode = FPP_RR_NODE::create(m_fpp_device);
    supernode->set_name("core routing node");
    supernode->set_cost(m_core_supernode_base_cost);
    supernode->set_capacity(INT_MAX);
    m_core_routing_supernode = supernode;
}

void FTK_MODULE_CLOCKS::add_fanouts(FPP_RR_NODE* src, const FTK_RR_NODE_VECTOR& dests) {
    for (FPP_RR_NODE* dest : dests) src->add_fanout(dest);
}

// With three or more on both sides, a hub node replaces the full crossbar. Example: 4 sources and
// 5 destinations need 9 edges instead of 20. Smaller sides are connected directly.
void FTK_MODULE_CLOCKS::crossbar_fanouts(const FTK_RR_NODE_VECTOR& srcs, const FTK_RR_NODE_VECTOR& dests) {
    if (srcs.size() >= 3 && dests.size() >= 3) {
        FPP_RR_NODE* hub = FPP_RR_NODE::create(m_fpp_device);
        hub->set_capacity(INT_MAX);
        hub->set_name("<crossbar>");
        for (FPP_RR_NODE* src : srcs) src->add_fanout(hub);
        add_fanouts(hub, dests);
        return;
    }
    for (FPP_RR_NODE* src : srcs) add_fanouts(src, dests);
}

// Lets I/O inputs and internal global sources reach clock-driver inputs through core routing. The
// buffer outputs of eligible I/O clusters, and one new INTERNAL_GLOBAL_SOURCE per CLKENA location,
// feed the supernode, which fans out to clkmux_inputs. The supernode must exist, and an INI switch
// turns the whole step off.
void FTK_MODULE_CLOCKS::connect_io_to_clkmux_through_core(const FTK_RR_NODE_VECTOR& clkmux_inputs) {
    if (m_do_not_connect_io_to_clkmux_through_core) {
        ftk_msg_debug("CLOCKS: did not connect IO to CLKMUX through core via INI");
        return;
    }
    FPP_RR_NODE* supernode = m_core_routing_supernode;
    if (supernode == NULL) {
        FTK_IE("supernode");
        return;
    }
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_type_symbol_pair =
        oport_enum_to_symbol(IO_INPUT_BUFFER, DB_OPORT_BUFFER_OUT, 0);
    FTK_IE_UNLESS(oport_type_symbol_pair.first == IO_CLUSTER);
    for (FPP_LOCATION* cluster : m_fpp_device->locations(IO_CLUSTER)) {
        // A cluster reaches the core only if all its pads are GPIO and bonded; a cluster with no
        // pads counts as reaching it.
        bool reaches_core = true;
        for (FPP_LOCATION* pad : cluster->descendants(IO_PAD)) {
            const DEV_GLOBAL_ID pad_gid = get_gid_from_fpp_location(pad);
            if (pad_gid == DEV_ILLEGAL_GLOBAL_ID) {
                FTK_IE("pad_gid != DEV_ILLEGAL_GLOBAL_ID");
                return;
            }
            const DEV_PAD* dev_pad = m_pad_info->get_pad_by_global_id(pad_gid);
            if (dev_pad == NULL) {
                FTK_IE("dev_pad != NULL");
                return;
            }
            reaches_core = reaches_core && l_ftk_clocks_pad_reaches_core(dev_pad);
        }
        if (!reaches_core) continue;
        FPP_RR_NODE* src_rr = cluster->rr_node(oport_type_symbol_pair.second);
        if (src_rr == NULL) src_rr = FPP_RR_NODE::create(cluster, oport_type_symbol_pair.second);
        if (src_rr == NULL) {
            FTK_IE("src_rr != NULL");
            return;
        }
        if (m_verify_rr_nodes) {
            FTK_IE_UNLESS_TEXT(!ftk_clocks_rr_fanout_exists(src_rr, supernode),
                               "!::ftk_clocks_rr_fanout_exists(src_rr, supernode)");
        }
        src_rr->add_fanout(supernode);
    }
    // One internal source is made for each CLKENA location existing at this point, and there must
    // be at least one.
    const int end_i = static_cast<int>(m_fpp_device->locations(CLKENA).size());
    FTK_IE_UNLESS(end_i > 0);
    for (int i = 0; i < end_i; ++i) {
        FPP_LOCATION* loc = create_location(INTERNAL_GLOBAL_SOURCE, stl_sprintf("INTERNALGLOBAL%d", i), true);
        if (loc == NULL) {
            FTK_IE("loc != NULL");
            return;
        }
        // Sources differ by z: source i stands at (0, 0, i).
        loc->set_coordinates(0, 0, i);
        FPP_RR_NODE* core_source_rr = FPP_RR_NODE::create(loc, OPORT_CORE_ROUTING);
        if (core_source_rr == NULL) {
            FTK_IE("core_source_rr != NULL");
            return;
        }
        core_source_rr->set_capacity(INT_MAX);
        core_source_rr->add_fanout(supernode);
    }
    add_fanouts(supernode, clkmux_inputs);
}

// Creates a fake clock-driver group holding one fake CLKENA, then connects it. The group gets
// FAKECLK resources, an UNMERGEABLE_CLKENA constant, and a merge range when merging is on. A
// configuration switch skips the whole step.
void FTK_MODULE_CLOCKS::create_fake_clkena_location() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool dont_create_fake_clkena_location =
        cfg_is_on("ftk_module_clocks_dont_create_fake_clkena_location", false);
    if (dont_create_fake_clkena_location) return;
    if (fake_clkmux_group_exists()) {
        FTK_IE("!this->fake_clkmux_group_exists()");
        return;
    }
    FPP_LOCATION* clkmux_group = create_location(CLKMUX_GROUP, "CLKMUXGROUP_FAKE", false);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> outclk_type_port = oport_enum_to_symbol(CLKENA, DB_OPORT_CLOCK_OUT, 0);
    if (!clkmux_group->has_type(outclk_type_port.first)) {
        FTK_IE("clkmux_group->has_type(outclk_type_port.first)");
        return;
    }
    m_fake_clkmux_group_clkout = FPP_RR_NODE::create(clkmux_group, outclk_type_port.second);
    clkmux_group->add_child(create_location(CLKENA, "CLKENA_FAKE", false));
    add_clkmux_resources_for_clock_type(clkmux_group, FAKECLK);
    clkmux_group->add_resource(FPP_RESOURCE::create_constant(UNMERGEABLE_CLKENA, FPP_NULL, 1), true);
    if (m_enable_merging) {
        clkmux_group->add_resource(FPP_RESOURCE::create_range_option(FFPLL_MERGE_GROUP, 0, INT_MAX, 0, 1), true);
    }
    // Fanins are connected here only when the supernode already exists.
    if (m_core_routing_supernode != NULL) connect_fake_clkena_fanins();
    connect_fake_clkena_fanouts();
}

// Gives the fake group's clock out a fanout to every destination port reachable from any real
// group's clock out. One visited vector covers all groups, so a port reached from several groups
// is added once.
void FTK_MODULE_CLOCKS::connect_fake_clkena_fanouts() {
    FTK_IE_UNLESS(this->fake_clkmux_group_exists());
    if (m_fake_clkmux_group_clkout == NULL) {
        FTK_IE("m_fake_clkmux_group_clkout");
        return;
    }
    const FPP_SYMBOL outclk_port = oport_enum_to_symbol(CLKENA, DB_OPORT_CLOCK_OUT, 0).second;
    const FPP_LOCATION* fake_location = m_fake_clkmux_group_clkout->location();
    // Sized one past the largest node id, since node ids index it.
    YTL_BOOL_VECTOR visited(static_cast<size_t>(FPP_RR_NODE::s_max_id + 1), false);
    for (FPP_LOCATION* clkmux_group : m_fpp_device->locations(CLKMUX_GROUP)) {
        // The fake group itself is skipped.
        if (clkmux_group == fake_location) continue;
        FPP_RR_NODE* outclk = clkmux_group->rr_node(outclk_port);
        if (outclk == NULL) {
            l_ftk_module_clocks_critical_warning("CLKMUX_GROUP %s has no DB_CLOCK_OUT port!\n", clkmux_group->cname());
            continue;
        }
        l_ftk_module_clocks_add_dst_ports_as_fanouts(m_fake_clkmux_group_clkout, outclk->fanout(), &visited);
    }
}

// Feeds rr_node into the clock module's core routing supernode; returns false when the module is
// null or has no supernode. module is cast without a check, so it must be the clock module.
bool ftk_clocks_module_add_fanin_to_core_routing_supernode(FTK_MODULE* module, FPP_RR_NODE* rr_node) {
    FTK_MODULE_CLOCKS* clocks = static_cast<FTK_MODULE_CLOCKS*>(module);
    if (clocks == NULL || clocks->m_core_routing_supernode == NULL) return false;
    rr_node->add_fanout(clocks->m_core_routing_supernode);
    return true;
}

// Adds rr_node as a fanout of the fake clock-driver output. Returns false when the module is null
// or has no fake group output, and uses the same unchecked cast as above.
bool ftk_clocks_module_add_fanout_to_fake_clkmux_group_clkout(FTK_MODULE* module, FPP_RR_NODE* rr_node) {
    FTK_MODULE_CLOCKS* clocks = static_cast<FTK_MODULE_CLOCKS*>(module);
    if (clocks == NULL || clocks->m_fake_clkmux_group_clkout == NULL) return false;
    clocks->m_fake_clkmux_group_clkout->add_fanout(rr_node);
    return true;
}
